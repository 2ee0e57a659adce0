#include "goods/ShopLabel.h"

#include "core/data/CommonUtil.h"
#include "core/data/Currency.h"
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
