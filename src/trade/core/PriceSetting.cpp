/*
 * Answers questions about one group's price columns from parallel vectors that are filled
 * elsewhere. Column N sits at index N - 1, and each getter checks the vectors it reads, since
 * their lengths may differ.
 */
#include "trade/core/PriceSetting.h"

#include "core/data/CommonUtil.h"

// ---------------------------------------------------------------------------
// Price columns

std::string TPriceListSetting::GetCenaFieldName(int16_t Kind) const {
    switch (Kind) {
    case 0: return "Cena_R";
    case 1: return "LastCena_P";
    case 2: return {};
    default:
        // With NPrice = 2, kind 3 gives "CenaPrice1", kind 4 "CenaPrice2" and kind 5 an empty
        // name.
        if (Kind >= 3 && Kind - 2 <= NPrice) return "CenaPrice" + std::to_string(Kind - 2);
        return {};
    }
}

std::string TPriceListSetting::GetCenaFieldNameByColumn(int16_t Kind, int16_t Column) const {
    switch (Kind) {
    case 0: return "Cena_R";
    case 1: return "LastCena_P";
    // Here kind 3 stands for all numbered columns and Column picks one; it is not compared with
    // NPrice.
    case 3: return "CenaPrice" + std::to_string(Column);
    default: return {};
    }
}

void TPriceListSetting::FillPriceKindList(std::vector<std::string>& List) const {
    // These three take indexes 0 to 2, so the name of column 1 lands at index 3, its kind in
    // GetCenaFieldName. Adding an entry here would shift that match.
    List = {"Учетная цена", "Цена последнего прихода", "Не показывать"};
    List.insert(List.end(), PriceNames.begin(), PriceNames.end());
}

std::string TPriceListSetting::GetPriceColumnName(int N) const {
    if (N <= 0 || static_cast<int>(PriceRounds.size()) < N || static_cast<int>(PriceNames.size()) < N) return {};
    return PriceNames[N - 1];
}

int TPriceListSetting::GetPriceColumnRound(int N) const {
    if (N <= 0 || N > static_cast<int>(PriceRounds.size())) return 2;
    return StrToIntSafe(PriceRounds[N - 1]);
}

int TPriceListSetting::GetPriceColumnRoundScheme(int N) const {
    if (N <= 0 || N > static_cast<int>(PriceRounds.size()) || N > static_cast<int>(PriceRoundSchemes.size()))
        return 0;
    return StrToIntSafe(PriceRoundSchemes[N - 1]);
}

const std::vector<std::string>* TPriceListSetting::GetPriceColumnFormula(int N) const {
    if (N <= 0 || N > static_cast<int>(PriceFormulas.size())) return nullptr;
    // Points into PriceFormulas, so it is valid only until that vector changes or the setting is
    // destroyed.
    return &PriceFormulas[N - 1].second;
}

int TPriceListSetting::GetPriceColumnCurrency(int N) const {
    if (N <= 0 || N > static_cast<int>(PriceCurrencies.size())) return 0;
    return StrToIntSafe(PriceCurrencies[N - 1]);
}

std::string PriceListSection(int IdShop, bool PriceByIdShop) {
    return PriceByIdShop ? "ПРАЙС_IDSHOP" + std::to_string(IdShop) : std::string("ПРАЙС");
}
