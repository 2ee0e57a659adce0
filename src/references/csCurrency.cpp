/*
 * Converts sums between currencies and finds, edits and stores the daily rates behind them.
 * LoadMainCurrency sets the base currency id and the code table that GetRate and GetCodeText rely
 * on, so it comes first. The other settings of a currency are read on first use and kept until the
 * next LoadMainCurrency. A conversion by date takes the rate from GetRate and then runs the
 * currency's formula in the script engine; a rate of 0 stands for "none" and ends in
 * ENoCurrencyRate.
 */
#include "references/csCurrency.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Expression.h"
#include "platform/ui/Application.h"
#include "references/AnyTableList.h"
#include "references/CurrencyCursKart.h"
#include "references/CurrencyPanel.h"
#include "ui/base/csMaskEdit.h"
#include "platform/value/DateTime.h"
#include "platform/db/FieldReaders.h"

#include <cmath>

namespace {

// Drops the time of day, so that a rate is stored and looked up by whole days.
qx::db::Value dateValue(TDateTime Date) {
    return qx::db::Value::date(Date.datePart(), DatePart::Date);
}

// A null becomes an empty string and blanks are trimmed, so a formula of spaces counts as empty
// and the default one is used.
std::string text(const qx::db::Value& v) { return v.isNull() ? std::string() : Trim(v.asString()); }

} // namespace

TcsCurrency::TcsCurrency(std::string DataBaseName) : dataBaseName_(std::move(DataBaseName)) {}

// Also empties the cache of currency(), so that changed formulas and decimals are read again.
// References got from currency() do not survive this call.
void TcsCurrency::LoadMainCurrency() {
    TReadQuery q;
    q.SetSQLConnection(&ConnectionByName(dataBaseName_));
    q.SetSQL("SELECT Id, Code, IsMainCurrency FROM CurrencyList ORDER BY Id");
    const TSelectedRows rows = q.OpenRows();
    IdMainCurrency = 0;
    int marked = 0;
    codes_.clear();
    rows_.clear();
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = qx::db::intOf(rows.Field(i, "Id"));
        codes_[id] = text(rows.Field(i, "Code"));
        // The count grows at marked rows alone. With ids 2 and 5 marked, id 2 is taken at count 1,
        // and id 5 raises the count to 2, which brings the message below.
        if (qx::db::intOf(rows.Field(i, "IsMainCurrency")) == 1 && ++marked == 1) IdMainCurrency = id;
    }
    if (marked > 1) ShowInfo("Проверьте настройку <Основная валюта> в справочнике валют (\"Справочники\" > \"Справочник "
                             "валют\" > \"Основная валюта\": она отмечена у нескольких валют)");
    // Id 0 stands for the base currency, as in GetRate.
    if (IdMainCurrency) codes_[0] = codes_[IdMainCurrency];
}

// An id without a row is cached too, as a default Row: no code, no formulas, 2 decimals. The
// returned reference stays valid while further currencies are added, since a std::map does not
// move its elements.
const TcsCurrency::Row& TcsCurrency::currency(int IdCurrency) {
    auto it = rows_.find(IdCurrency);
    if (it != rows_.end()) return it->second;
    TReadQuery q;
    q.SetSQLConnection(&ConnectionByName(dataBaseName_));
    q.SetSQL("SELECT * FROM CurrencyList WHERE Id = :IdCurrency");
    q.ParamByName("IdCurrency") = qx::db::Value(IdCurrency);
    const TSelectedRows r = q.OpenRows();
    Row row;
    if (!r.Empty()) {
        row.Code = text(r.Field(0, "Code"));
        row.Formula = text(r.Field(0, "Formula"));
        row.FormulaV = text(r.Field(0, "FormulaV"));
        row.ExactSum = qx::db::intOf(r.Field(0, "ExactSum"));
        row.ExactCurs = qx::db::intOf(r.Field(0, "ExactCurs"));
    }
    return rows_[IdCurrency] = row;
}

// Until LoadMainCurrency has run, IdMainCurrency is 0 and the base currency is looked up like any
// other.
double TcsCurrency::GetRate(int IdCurrency, TDateTime Date) {
    if (IdCurrency == 0 || IdCurrency == IdMainCurrency) return 1;
    const Row& row = currency(IdCurrency);
    // The newest day comes first, so its value is the one taken: with rates on the 1st and the
    // 10th, a request for the 7th gives that of the 1st.
    const qx::db::Value v = SelectOneValue(
        dataBaseName_, "SELECT Curs FROM CurrencyCurs WHERE IdCurrency = :IdCurrency AND DateCurs <= :DateCurs ORDER BY DateCurs DESC",
        {{"IdCurrency", qx::db::Value(IdCurrency)}, {"DateCurs", dateValue(Date)}});
    if (v.isNull()) return 0;
    return RoundToDigits(row.ExactCurs, v.asNumber());
}

double TcsCurrency::evaluate(int IdCurrency, const std::string& Formula, double Sum, double Rate) {
    // Catches the 0 that GetRate returns for a missing rate, before the default formula could
    // divide by it.
    if (Rate <= 0) throw ENoCurrencyRate("Нет курса валюты <" + currency(IdCurrency).Code + ">");
    // The sum and the rate are values of the names S and CURS, not text put
    // into the formula: a negative sum or a function such as ABS stays intact.
    qx::script::Resolver resolver;
    // Names are compared in upper case, so "curs" in a formula works as well; for other names
    // false reports that they are unknown here.
    resolver.value = [&](const std::string& name, Variant& value) {
        const std::string n = UpperCaseRus(name);
        if (n == "S") value = Variant(Sum);
        else if (n == "CURS") value = Variant(Rate);
        else return false;
        return true;
    };
    const Variant result = qx::script::Expression::calculate(Formula, resolver);
    return result.toFloat();
}

// Without a formula of its own, 100 at a rate of 90 gives 9000.
double TcsCurrency::ToBaseSum(int IdCurrency, double Sum, double Rate) {
    const std::string formula = currency(IdCurrency).Formula;
    return evaluate(IdCurrency, formula.empty() ? "S* CURS" : formula, Sum, Rate);
}

// Without a formula of its own, 100 at a rate of 90 gives 1.111..., which becomes 1.11 with 2
// decimals.
double TcsCurrency::ToCurrencySum(int IdCurrency, double Sum, double Rate) {
    const std::string formula = currency(IdCurrency).FormulaV;
    return RoundSum(IdCurrency, evaluate(IdCurrency, formula.empty() ? "S/ CURS" : formula, Sum, Rate));
}

double TcsCurrency::ToBaseSumByDate(int IdCurrency, double Sum, TDateTime Date) {
    return ToBaseSum(IdCurrency, Sum, GetRate(IdCurrency, Date));
}

double TcsCurrency::ToCurrencySumByDate(int IdCurrency, double Sum, TDateTime Date) {
    return ToCurrencySum(IdCurrency, Sum, GetRate(IdCurrency, Date));
}

double TcsCurrency::RoundSum(int IdCurrency, double Value) {
    return RoundToDigits(currency(IdCurrency).ExactSum, Value);
}

int TcsCurrency::GetExactSum(int IdCurrency) { return currency(IdCurrency).ExactSum; }

// 4 decimals give "0.0000". The test for n <= 0 also keeps a negative number from turning into a
// huge string length.
std::string TcsCurrency::GetRateFormat(int IdCurrency) {
    const int n = currency(IdCurrency).ExactCurs;
    return n <= 0 ? "0" : "0." + std::string(static_cast<size_t>(n), '0');
}

std::string TcsCurrency::GetCodeText(int IdCurrency) const {
    const auto it = codes_.find(IdCurrency);
    return it == codes_.end() ? std::string() : it->second;
}

// The rate is written as given; rounding to ExactCurs happens when GetRate reads it.
bool TcsCurrency::SetRate(int IdCurrency, TDateTime Date, double Rate) {
    // One row per currency and day (a unique key): a second rate of the day replaces the first.
    return CommonQuery(dataBaseName_,
                       "UPDATE OR INSERT INTO CurrencyCurs (IdCurrency, DateCurs, Curs) VALUES (:IdCurrency, :DateCurs, "
                       ":Curs) MATCHING (IdCurrency, DateCurs)",
                       {{"IdCurrency", qx::db::Value(IdCurrency)}, {"DateCurs", dateValue(Date)}, {"Curs", qx::db::Value(Rate)}});
}

double TcsCurrency::EditRate(int IdCurrency, bool SaveButton, TDateTime Date) {
    auto* kart = qx::ui::app().createForm<TfrmCurrencyCursKart>("", SaveButton);
    kart->pcCurrency->SetIdValue(IdCurrency);
    kart->pcCurrency->SetEnabled(false);
    kart->SetDate(Date);
    kart->edtDate->setEnabled(false);
    kart->SetRate(GetRate(IdCurrency, Date));
    const qx::ui::ModalResult r = kart->showModal();
    // The rate is read before free(), as the card must not be used afterwards.
    const double rate = kart->Rate();
    kart->free();
    // Yes hands the rate back unsaved, leaving it to the caller to use or store; Ok goes on to
    // SetRate.
    if (r == qx::ui::mr::Yes) return rate;
    if (r != qx::ui::mr::Ok) return 0;
    return SetRate(IdCurrency, Date, rate) ? rate : 0;
}

void TcsCurrency::ShowCurrencyList() { ShowAnyTableSprList(0, "CurrencyList", 357); }

void TcsCurrency::ShowRates() {
    auto* filter = qx::ui::app().createForm<TfrmCurrencyCursFiltr>("");
    const bool ok = filter->showModal() == qx::ui::mr::Ok;
    // The filter's values are copied out before it is freed, whatever the answer was.
    const int id = filter->pcCurrency->IdValue();
    const auto d1 = ParseDateTime(Trim(filter->edtDate1->text()));
    const auto d2 = ParseDateTime(Trim(filter->edtDate2->text()));
    filter->free();
    if (!ok) return;
    auto* list = qx::ui::app().createForm<TfrmCurrencyCursList>("");
    list->IdCurrency = id;
    // A date that is empty or cannot be parsed leaves the list's own default in place.
    if (d1 && !d1->isEmptyDate()) list->Date1 = TDateTime{d1->datePart().Value};
    if (d2 && !d2->isEmptyDate()) list->Date2 = TDateTime{d2->datePart().Value};
    list->OpenQuery();
    list->show();
}
