#pragma once

// The goods module as the goods panels see it: the settings of bar codes and
// packs, and the cached category look-up.

#include "core/data/csDBQuery.h"
#include "core/data/MainConnectionName.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::db {
class Field;
}

// Display texts of stock and price fields in goods lists: a stock as
// "0.####" and a price as money, both empty for 0.
std::string KoltekGetText(const qx::db::Field& Field, bool DisplayText);
std::string CenaGetText(const qx::db::Field& Field, bool DisplayText);

class TShopLabel {
public:
    explicit TShopLabel(std::string DatabaseName = MainConnectionName) : DatabaseName(std::move(DatabaseName)) {}

    std::string DatabaseName;
    // Settings ("ШТРИХКОД", "НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК"), with their defaults.
    bool UseBarCode = false;
    std::string BarCodeName = "Штрих код";
    bool IsSomeBarCodeOnLabel = false;  // several bar codes per item (table LabelBarCode), with UseBarCode
    bool UseLargeEd = false;
    std::string LargeKoefName = "Стандарт";

    bool SeveralBarCodes() const { return UseBarCode && IsSomeBarCodeOnLabel; }

    // Replaces the formula editors' shared variable list with what price
    // formulas may use: the goods columns, the price columns of group IdShop
    // (the current price list for 0), the last purchase and the accounting
    // price, and the exchange rates of the currencies.
    void FillPriceFormulaVariables(int IdShop);
    // The business object's lines NAME=description of a table kind; the
    // main window sets it.
    std::function<void(std::vector<std::string>& List, const std::string& TableKind)> FormulaVariables;
    // The category's row (LabelCategory), read again only when the id changes.
    TcsQuery& GetCategory(int IdCategory);

private:
    std::unique_ptr<TcsQuery> category_;
    int categoryId_ = -1;
};
