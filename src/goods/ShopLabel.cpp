#include "goods/ShopLabel.h"
#include "platform/os/NameValue.h"

#include "core/data/CommonUtil.h"
#include "core/data/Currency.h"
#include "core/data/ReadQuery.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/csCalcFormula.h"
#include "platform/db/Field.h"
#include "platform/db/FieldText.h"

std::string KoltekGetText(const qx::db::Field& Field, bool DisplayText) {
    if (!DisplayText) return Field.asString();
    const double v = Field.isNull() ? 0 : Field.asFloat();
    return v == 0 ? std::string() : qx::db::formatNumber("0.####", v);
}

std::string CenaGetText(const qx::db::Field& Field, bool DisplayText) {
    if (!DisplayText) return Field.asString();
    return Field.isNull() ? std::string() : FormatMoneyOrEmpty(Currency::fromRaw(Field.asCurrency()));
}

TcsQuery& TShopLabel::GetCategory(int IdCategory) {
    if (!category_) {
        category_ = std::make_unique<TcsQuery>();
        category_->SetDatabaseName(DatabaseName);
        category_->SetSqlText("SELECT * FROM LabelCategory WHERE Id = :IdCategory");
    }
    if (IdCategory != categoryId_ || !category_->active()) {
        category_->close();
        category_->ParamByName("IdCategory")->set(IdCategory);
        category_->open();
        categoryId_ = IdCategory;
    }
    return *category_;
}

void TShopLabel::FillPriceFormulaVariables(int IdShop) {
    std::vector<std::string>& list = FormulaVariablesList();
    list.clear();
    if (FormulaVariables) {
        std::vector<std::string> goods;
        FormulaVariables(goods, "LABEL");
        for (const std::string& line : goods) {
            list.push_back(qx::os::nameOf(line) + ";Номенклатурный справочник;" + qx::os::valueOf(line));
        }
    }
    const std::vector<std::string> columns = PriceColumnNames(IdShop > 0 ? IdShop : 0);
    for (size_t n = 0; n < columns.size(); ++n)
        list.push_back("LabelCena.CenaPrice" + std::to_string(n + 1) + ";Прайс;" + columns[n]);
    list.push_back("LabelCena.LastCena_P;Прайс;Цена последнего прихода");
    list.push_back("LabelCena.Cena_R;Прайс;Учетная цена");
    // Rates of the currencies other than the base one (id 0).
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL("SELECT * FROM CurrencyList");
    const TSelectedRows rows = q.OpenRows();
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const int64_t id = rows.Field(r, "ID").asInt64();
        if (id == 0) continue;
        list.push_back("Curs(" + std::to_string(id) + ");Курсы валют;Курс валюты: " + rows.Field(r, "NAME").asString());
    }
}
