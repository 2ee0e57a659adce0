/*
 * Turns the values typed in a filter dialog into one SQL condition with bound parameters, and
 * holds the dialog itself. The condition starts with the book, so each further part can be added
 * with a leading "and". The register shows the dialog modally after SetPlan has limited the
 * account pickers to a chart, takes Values when the user presses Ok, and passes them to
 * BuhOperFilterCondition. Inside the dialog the accounts chosen on a side decide whether its
 * analytic picker is shown and which records it offers.
 */
#include "bookkeeping/forms/BuhOperFilter.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelFewCode.h"

#include <chrono>

using namespace qx::ui;

namespace {

// A LIKE fragment of typed text: the text upper-cased, its own "%", "_"
// and "\" taken literally, "*" the wildcard, found anywhere in the value.
std::string fragmentPattern(const std::string& Typed, std::string_view Like) {
    // The wildcards around the text are added after the typed part has been escaped, so they stay
    // wildcards: "ндс " with "%" gives "%НДС%". The upper case matches the Upper(...) put round
    // the column in the condition.
    return std::string(Like) + LikePatternOf(UpperCaseRus(Trim(Typed))) + std::string(Like);
}

// Adds a period on one date column, with either end open. From and To serve both as the names in
// the SQL text and as the names of the parameters, so the two calls must use different ones.
void addDates(TSqlCondition& c, const char* Column, const char* From, const char* To,
              const std::optional<TDateTime>& D1, const std::optional<TDateTime>& D2) {
    const std::string col = std::string("B.") + Column;
    // With 1 March and 31 March given, both days are inside the period. With one date the other
    // side stays open, and with none nothing is added.
    if (D1 && D2) c.Text += " and " + col + " >=:" + From + " and " + col + " <=:" + To;
    else if (D1) c.Text += " and " + col + " >= :" + From;
    else if (D2) c.Text += " and " + col + " <= :" + To;
    // The time of day is cut off, so that the bound is the day itself. A parameter is added under
    // the same test as its text, which keeps the two in step.
    if (D1) c.Params.emplace_back(From, qx::db::Value(D1->datePart()));
    if (D2) c.Params.emplace_back(To, qx::db::Value(D2->datePart()));
}

// Adds the condition for a comma list of chosen ids, and nothing for an empty list. Each call
// passes its own Prefix for the parameter names, because the four lists end up in one statement.
void addIds(TSqlCondition& c, const std::string& List, const char* Column, const char* Prefix) {
    const TSqlCondition ids = SQLWhereFromCommaString(List, Column, Prefix);
    if (ids.Empty()) return;
    c.Text += " and " + ids.Text;
    c.Params.insert(c.Params.end(), ids.Params.begin(), ids.Params.end());
}

}  // namespace

// The result names :IdBook but carries no value for it: the caller must bind the book itself. Its
// remaining parameters come back in Params. Unset values add no text, so an empty dialog gives the
// condition of the whole book.
TSqlCondition BuhOperFilterCondition(const TBuhOperFilterValues& V, std::string_view LikeSymbol) {
    TSqlCondition c;
    c.Text = "b.IdBook =:IdBook";
    // The columns carry the entries' alias: the accounts and the analytic
    // records joined to them have a Name of their own.
    addDates(c, "DateOper", "DateOper1", "DateOper2", V.DateOper1, V.DateOper2);
    // The entry's date and the document's date are independent: when both periods are given, an
    // entry must lie in both.
    addDates(c, "DateDoc", "DateDoc1", "DateDoc2", V.DateDoc1, V.DateDoc2);
    // One hundredth of a unit. It widens the strict comparisons below so that the bounds
    // themselves are included: a lower bound of 100.00 becomes "> 99.99", and an upper bound of
    // 200.00 becomes "< 200.01".
    const Currency kopeck = Currency::fromRaw(Currency::Scale / 100);
    // Only a zero sum means "no bound"; a negative one is a bound like any other.
    if (V.Summa1 != Currency()) {
        c.Text += " and B.Summa > :Summa1";
        c.Params.emplace_back("Summa1", qx::db::Value(V.Summa1 - kopeck));
    }
    if (V.Summa2 != Currency()) {
        c.Text += " and B.Summa < :Summa2";
        c.Params.emplace_back("Summa2", qx::db::Value(V.Summa2 + kopeck));
    }
    // An empty symbol would turn the fragment search into an exact match, so "%" stands in for it.
    const std::string like = LikeSymbol.empty() ? std::string("%") : std::string(LikeSymbol);
    if (!Trim(V.NDoc).empty()) {
        // The SQL text gets a single backslash as the escape character, the one LikePatternOf puts
        // before literal signs. The register upper-cases the condition's text, which leaves the
        // pattern alone because it travels as a parameter.
        c.Text += " and Upper(B.NDoc) like :NDocPattern escape '\\'";
        c.Params.emplace_back("NDocPattern", qx::db::Value(fragmentPattern(V.NDoc, like)));
    }
    if (V.IdMain != 0) {
        c.Text += " and B.IdMain = :NOper";
        c.Params.emplace_back("NOper", qx::db::Value(V.IdMain));
    }
    // The columns are written with the table's name here; BuhOperReestrSql later replaces
    // "BuhOper." by the alias "B.".
    addIds(c, V.DtSchet, "BuhOper.DtSchet", "DtSchet");
    addIds(c, V.KtSchet, "BuhOper.KtSchet", "KtSchet");
    addIds(c, V.KtAnalitic, "BuhOper.KtAnalitic", "KtAnalitic");
    addIds(c, V.DtAnalitic, "BuhOper.DtAnalitic", "DtAnalitic");
    if (!Trim(V.Name).empty()) {
        c.Text += " and Upper(B.Name) like :NamePattern escape '\\'";
        c.Params.emplace_back("NamePattern", qx::db::Value(fragmentPattern(V.Name, like)));
    }
    return c;
}

// ------------------------------------------------------------------ dialog

TfrmBuhOperFilter::TfrmBuhOperFilter(Component* owner) : TFormKart(owner) {
    setName("frmBuhOperFilter");
    setCaption("Условие фильтра");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(560, 400);
    // Puts a caption three pixels below the given top, so that its text lines up with the edit
    // field placed at the same top.
    auto label = [this](const char* caption, int left, int top, int width) {
        auto* l = add<Label>("");
        l->setCaption(caption);
        l->setBounds(left, top + 3, width, 18);
    };
    auto dateEdit = [this](const char* name, int left, int top) {
        auto* e = add<DateTimeEdit>(name);
        e->setBounds(left, top, 110, 22);
        return e;
    };
    label("Дата проводки", 10, 10, 140);
    edtDateOper1 = dateEdit("edtDateOper1", 160, 10);
    label("до", 280, 10, 30);
    edtDateOper2 = dateEdit("edtDateOper2", 310, 10);
    label("Дата документа", 10, 40, 140);
    edtDateDoc1 = dateEdit("edtDateDoc1", 160, 40);
    label("до", 280, 40, 30);
    edtDateDoc2 = dateEdit("edtDateDoc2", 310, 40);
    label("Номер документа", 10, 70, 140);
    edtNDoc = add<Edit>("edtNDoc");
    edtNDoc->setBounds(160, 70, 150, 22);
    edtNDoc->setHint("Номер документа");
    label("Номер проводки", 10, 100, 140);
    edtIdMain = add<Edit>("edtIdMain");
    edtIdMain->setBounds(160, 100, 150, 22);
    edtIdMain->setHint("Номер проводки (Числовое ID документа, по которому сформированы проводки)");
    label("Сумма           от", 10, 130, 140);
    edtSumma1 = add<TEditNumber>("edtSumma1");
    edtSumma1->setBounds(160, 130, 110, 22);
    edtSumma1->SetDecimalCount(2);
    edtSumma1->setHint("Сумма проводки");
    label("до", 280, 130, 30);
    edtSumma2 = add<TEditNumber>("edtSumma2");
    edtSumma2->setBounds(310, 130, 110, 22);
    edtSumma2->SetDecimalCount(2);
    edtSumma2->setHint("Сумма проводки");
    label("Наименование", 10, 160, 140);
    edtName = add<Edit>("edtName");
    edtName->setBounds(160, 160, 380, 22);
    edtName->setHint("Наименование проводки (для поиска по частям слов можно использовать символ <*>. Н-р: НДС*зач)");
    // Builds one caption and picker row for either the chart of accounts or the analytic records.
    // Neither kind has its filter yet: SetPlan gives it to the account pickers and ShowAnaliticOf
    // to the analytic ones.
    auto picker = [this](const char* name, const char* caption, int top, bool accounts) {
        auto* l = add<Label>("");
        l->setCaption(caption);
        l->setBounds(10, top + 3, 140, 18);
        auto* p = add<TcsPanelFewCode>(name);
        p->setBounds(160, top, 380, 24);
        p->DoUpperSearch = true;
        if (accounts) {
            p->TableName = "BuhPlanSchet";
            p->SetFieldCode("Schet");
            p->SetFieldName("Name");
            p->DefaultOrder = "Schet";
        } else {
            p->TableName = "CommonSpr";
            p->SetFieldCode("Code");
            p->SetFieldName("Name");
            p->DefaultOrder = "Name";
            p->setHint("Аналитический справочник  F2 - вызов справочника");
        }
        return p;
    };
    pfcDtSchet = picker("pfcDtSchet", "ДТ счет", 190, true);
    pfcDtAnalitic = picker("pfcDtAnalitic", "ДТ аналитика", 220, false);
    pfcKtSchet = picker("pfcKtSchet", "КТ счет", 250, true);
    pfcKtAnalitic = picker("pfcKtAnalitic", "КТ аналитика", 280, false);
    // A change of the accounts on one side touches only the analytic picker of that side.
    pfcDtSchet->AfterUserSetCode = [this](Component*) { ShowAnaliticOf(pfcDtSchet, pfcDtAnalitic); };
    pfcKtSchet->AfterUserSetCode = [this](Component*) { ShowAnaliticOf(pfcKtSchet, pfcKtAnalitic); };
    // No account is chosen yet, so these two calls hide both analytic pickers at the start.
    ShowAnaliticOf(pfcDtSchet, pfcDtAnalitic);
    ShowAnaliticOf(pfcKtSchet, pfcKtAnalitic);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(340, 360, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(445, 360, 95, 28);
    OkButton = BtnOk1;
    BtnOk1->OnClick = [this](Component*) {
        // An analytic side that is not offered says nothing.
        if (!pfcDtAnalitic->visible()) pfcDtAnalitic->SetIdList("");
        if (!pfcKtAnalitic->visible()) pfcKtAnalitic->SetIdList("");
        setModalResult(mr::Ok);
    };
    SetShowHintBar(true);
    setActiveControl(edtDateOper1);
}

// Must run before each showing, since the dialog is kept between showings while the register's
// book may change. With an unchanged chart the pickers are left alone. The focus goes back to the
// first date either way.
void TfrmBuhOperFilter::SetPlan(int IdBuhPlan) {
    const std::string filter = "IsOpen=1 and IdBuhPlan=" + std::to_string(IdBuhPlan);
    for (TcsPanelFewCode* p : {pfcDtSchet, pfcKtSchet})
        if (p->FilterText() != filter) p->SetFilterText(filter);
    setActiveControl(edtDateOper1);
}

// Reads the kinds of analytic record kept by the chosen accounts, without repeats, and lets the
// picker offer records of those kinds. Two accounts of kinds 3 and 7 give "Id_Type IN (3,7)".
void TfrmBuhOperFilter::ShowAnaliticOf(TcsPanelFewCode* Accounts, TcsPanelFewCode* Analitic) {
    std::string kinds;
    const TSqlCondition chosen = SQLWhereFromCommaString(Accounts->GetIdList(), "BuhPlanSchet.Id", "Schet");
    if (!chosen.Empty()) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT BuhPlanSchet.Analitic FROM BuhPlanSchet WHERE BuhPlanSchet.Analitic > 0 "
                                           "AND " + chosen.Text + " GROUP BY BuhPlanSchet.Analitic",
                                           chosen.Params);
        for (size_t i = 0; i < r.Rows.size(); ++i)
            kinds += (kinds.empty() ? "" : ",") + std::to_string(qx::db::intOf(r.Field(i, "ANALITIC")));
    }
    // Either no account is chosen or none of the chosen ones keeps analytic records; an empty "IN
    // ()" would not be valid SQL either.
    if (kinds.empty()) {
        Analitic->setVisible(false);
        return;
    }
    // The kinds are integers the database gave.
    Analitic->SetFilterText("Id_Type IN (" + kinds + ")");
    Analitic->setVisible(true);
}

// Reads the fields as they stand and changes nothing. Emptied dates come back without a value,
// which leaves that end of the period open.
TBuhOperFilterValues TfrmBuhOperFilter::Values() const {
    TBuhOperFilterValues v;
    v.DateOper1 = DayOfEdit(edtDateOper1);
    v.DateOper2 = DayOfEdit(edtDateOper2);
    v.DateDoc1 = DayOfEdit(edtDateDoc1);
    v.DateDoc2 = DayOfEdit(edtDateDoc2);
    v.Summa1 = edtSumma1->GetCurrencyValue();
    v.Summa2 = edtSumma2->GetCurrencyValue();
    v.NDoc = Trim(edtNDoc->text());
    v.IdMain = StrToIntSafe(Trim(edtIdMain->text()));
    v.DtSchet = pfcDtSchet->GetIdList();
    v.KtSchet = pfcKtSchet->GetIdList();
    // A hidden picker may still hold ids from accounts chosen earlier, so visibility is tested
    // here too and does not depend on the Ok handler having run.
    v.DtAnalitic = pfcDtAnalitic->visible() ? pfcDtAnalitic->GetIdList() : std::string();
    v.KtAnalitic = pfcKtAnalitic->visible() ? pfcKtAnalitic->GetIdList() : std::string();
    v.Name = Trim(edtName->text());
    return v;
}
