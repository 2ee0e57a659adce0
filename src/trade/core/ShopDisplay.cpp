// Display handlers of statuses and numbers: lists attach them to their
// fields, so statuses, amounts and quantities look the same everywhere.
// Editing always gets the field's own value: a handler that gave an editor
// empty text would lose the value when the row is posted.

#include "trade/core/Shop.h"

#include "core/data/CommonUtil.h"
#include "core/data/GridSymbols.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"

namespace {

// Whether the field stands on a record (an inactive or empty dataset has no value at all).
bool hasRecord(const qx::db::Field& F) { return F.dataSet().active() && !F.dataSet().isEmpty(); }

bool isZero(const qx::db::Field& F) {
    if (F.isNull()) return true;
    if (F.type() == qx::db::FieldType::Currency) return F.asCurrency() == 0;
    return F.asFloat() == 0;
}

// The value by a number pattern; money exactly.
std::string formatted(const qx::db::Field& F, std::string_view Pattern) {
    if (F.type() == qx::db::FieldType::Currency) return qx::db::formatScaled4(Pattern, F.asCurrency());
    return qx::db::formatNumber(Pattern, F.asFloat());
}

} // namespace

std::string TShop::GetStatusName(int Status) {
    switch (Status) {
    case 0: return "Черновик";
    case 1: return "Чистовик";
    case 2: return "Закрыт";
    case 3: return "(Закрыт)";
    default: return "(?\?\?)";
    }
}

TGridSymbols& TShop::symbols() {
    if (SymbolInGrid) return *SymbolInGrid;
    if (!ownSymbols_) ownSymbols_ = std::make_unique<TGridSymbols>();
    return *ownSymbols_;
}

std::string TShop::StatusGetText(const qx::db::Field& Sender, bool DisplayText) {
    if (!DisplayText) return Sender.asString();
    if (!Sender.isNull() && Sender.asInteger() < 0) return symbols().GetDeletedSymbol();
    return {};
}

std::string TShop::DocStatusGetText(const qx::db::Field& Sender, bool DisplayText) {
    if (!DisplayText) return Sender.asString();
    if (!hasRecord(Sender)) return "(...)";
    const int status = Sender.isNull() ? 0 : Sender.asInteger();
    // A posted document is the usual case: its cell stays empty.
    return status == 1 ? std::string() : GetStatusName(status);
}

std::string TShop::MoneyGetText(const qx::db::Field& Sender, bool DisplayText) {
    if (!DisplayText) return Sender.asString();
    if (Sender.isNull()) return {};
    Currency value;
    if (Sender.type() == qx::db::FieldType::Currency) value = Currency::fromRaw(Sender.asCurrency());
    else value = RoundMoney4(Sender.asFloat());
    return FormatMoneyOrEmpty(value);
}

std::string TShop::SummaGetText(const qx::db::Field& Sender, bool DisplayText) {
    if (!DisplayText) return Sender.asString();
    return isZero(Sender) ? std::string() : formatted(Sender, "#,##0.00###");
}

std::string TShop::KolGetText(const qx::db::Field& Sender, bool DisplayText) {
    if (!DisplayText) return Sender.asString();
    return isZero(Sender) ? std::string() : formatted(Sender, "0.####");
}

std::string TShop::NumberGetText(const qx::db::Field& Sender, bool DisplayText) {
    if (!DisplayText) return Sender.asString();
    if (isZero(Sender)) return {};
    return Sender.displayFormat().empty() ? Sender.asString() : formatted(Sender, Sender.displayFormat());
}

void TShop::SetGetText(qx::db::Field& Field, TShopGetText Handler) {
    Field.setOnGetText([this, Handler](const qx::db::Field& F, bool DisplayText) { return (this->*Handler)(F, DisplayText); });
}
