#pragma once

// The price list of a group of objects of accounting: its number of price
// columns and, per column, its name, rounding, rounding scheme, formula and
// currency, as the common settings describe them (section "ПРАЙС", or
// "ПРАЙС_IDSHOP<group>" when every group has a price list of its own).
//
// Each group's list is an object of its own: a window of one group keeps
// its list while another window reads another group's.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TPriceListSetting {
    // The settings section of the list; empty before it is loaded.
    std::string PriceSection;
    int NPrice = 0;
    // The base column: 0 none, else a column number.
    int NPriceBasic = 0;
    std::vector<std::string> PriceNames;
    std::vector<std::string> PriceRounds;
    std::vector<std::string> PriceRoundSchemes;
    // Per column: its number as text and its calculation formula.
    std::vector<std::pair<std::string, std::vector<std::string>>> PriceFormulas;
    std::vector<std::string> PriceCurrencies;

    // The price field of a kind of price: 0 "Cena_R", 1 "LastCena_P", 2 none,
    // 3.. "CenaPrice" + (Kind - 2) while that column exists.
    std::string GetCenaFieldName(int16_t Kind) const;
    std::string GetCenaFieldNameByColumn(int16_t Kind, int16_t Column) const;
    // The kinds of price in the order of GetCenaFieldName.
    void FillPriceKindList(std::vector<std::string>& List) const;
    // Column N (from 1); the defaults for 0 and for a column beyond the list:
    // "", 2, 0, nullptr, 0.
    std::string GetPriceColumnName(int N) const;
    int GetPriceColumnRound(int N) const;
    int GetPriceColumnRoundScheme(int N) const;
    const std::vector<std::string>* GetPriceColumnFormula(int N) const;
    int GetPriceColumnCurrency(int N) const;
};

// The settings section of a group's price list.
std::string PriceListSection(int IdShop, bool PriceByIdShop);
