#pragma once

// What the payroll keeps for the taxes while it runs: the reference and the
// periods of the year for the period, the amounts and the stored tax data
// for the card, and the tax data the card's calculations leave to store.

#include "salary/payroll/SalaryCalculation.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Reference rows are walked in the order of their ids as texts.
struct ByText {
    bool operator()(int A, int B) const { return std::to_string(A) < std::to_string(B); }
};
template <class V>
using IdMap = std::map<int, V, ByText>;

struct TTaxRef {
    int Id = 0, TaxType = 0, TypeRecord1 = 0, TypeRecord2 = 0, IdIOTableIn = 0, IdIncomeDiscount = 0, IncomeType = 0,
        IdSocialFund = 0;
    std::string Code;
    Currency Income1, Income2, Summa;
};

// The reference of one tax sorted by the kind of its rows.
struct TTaxLists {
    bool Read = false;
    IdMap<int> IncomeBase, IncomeDiscount, IncomeClass; // the class: income type, or the fund
    IdMap<int> DeductionBase;
    IdMap<TTaxRef> Privileges;
    IdMap<Currency> Discounts;
    IdMap<int> TaxKinds; // income type of the tax kind (income tax)
    int TypeOf(int Id) const {
        if (IncomeBase.count(Id)) return 1;
        if (DeductionBase.count(Id)) return 2;
        if (Privileges.count(Id)) return 3;
        if (Discounts.count(Id)) return 4;
        if (TaxKinds.count(Id)) return 5;
        return 0;
    }
};

struct TSalaryTaxState {
    // Per period.
    std::map<int, int> SeasonMonth;
    std::set<int> Archived;
    std::string YearToEnd;
    bool RefOpen = false;
    std::vector<TTaxRef> Refs;
    std::map<int, std::string> Codes;
    TTaxLists Income, Social;
    bool RatesRead = false;
    std::map<std::string, Currency> Surtax;
    std::map<int, std::vector<int>> BaseKinds;

    // Per card.
    bool YearRead = false, FirmRead = false, OtherRead = false, DataRead = false;
    std::map<std::pair<int, int>, Currency> Own, Firm;
    std::map<int, Currency> Other;
    std::string TNums;
    IdMap<Currency> PrevWork, EarlierSumma, EarlierInTax, NotTaken, OtherCards;
    std::map<std::string, Currency> SocialPrev, SocialEarlier;
    std::map<int, std::vector<TSalaryCalculation::TSocialRateLine>> Rates;

    // What the card's calculations leave to store, by reference row.
    IdMap<std::array<Currency, 4>> SocialValues;
    IdMap<std::array<Currency, 3>> SocialPercents;
    IdMap<std::pair<Currency, Currency>> IncomeValues;
    IdMap<Currency> IncomeRates;

    // Privileges of the card's social tax granted.
    IdMap<Currency> SocialPrivileges;
    // Privileges of the card's income tax: granted and applied.
    IdMap<std::pair<Currency, Currency>> Privileges;
};

