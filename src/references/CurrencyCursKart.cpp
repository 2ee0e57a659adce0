/*
 * Three forms for looking after the currency rates kept in CurrencyCurs: a card for one rate, a
 * card that takes a currency and a period, and a register that lists the rates. The register
 * builds its query from IdCurrency, Date1 and Date2, so these have to be set before OpenQuery
 * runs. Adding and editing go through the rate card, which writes nothing itself: its modal result
 * tells the caller whether to store. Once a card closes, or a deletion is confirmed, the register
 * runs its query again so that the grid shows what the database holds.
 */
#include "references/CurrencyCursKart.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/value/DateTime.h"
#include "references/CurrencyPanel.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

// The base currency is never given a rate.
const char* const kNotMainCurrency = "(ISMAINCURRENCY = 0 or ISMAINCURRENCY is null)";

// Drops the time of day, so the period's bounds are bound to the query as whole days.
qx::db::Value cursDateValue(TDateTime Date) {
    return qx::db::Value::date(Date.datePart(), DatePart::Date);
}

// Reads the number of decimals of a currency's rates from the database on each call; 2 is used
// when the currency has no row or its ExactCurs is null.
int cursExactOf(int IdCurrency) {
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT ExactCurs FROM CurrencyList WHERE Id = :Id", {{"Id", IdCurrency}});
    return r.Empty() || r.Rows[0][0].isNull() ? 2 : int(r.Rows[0][0].asInt64());
}

} // namespace

// With SaveButton false the rate-setting button is hidden and disabled, which leaves BtnOk to
// confirm. Neither confirming button has a fixed modal result: their handlers run CheckInput
// first, so incomplete input keeps the card open. BtnCancel closes the card without that check.
TfrmCurrencyCursKart::TfrmCurrencyCursKart(Component* owner, bool SaveButtonFlag)
    : TFormKart(owner), SaveButton(SaveButtonFlag) {
    setCaption("Установка курса валюты");
    setHelpContext(*this, 358);
    setClientSize(520, 170);
    auto label = [this](const char* name, const char* text, int top) {
        auto* l = add<Label>(name);
        l->setCaption(text);
        l->setBounds(10, top + 4, 100, 16);
    };
    label("lblCurrency", "Валюта", 10);
    pcCurrency = add<TCurrencyPanel>("pcCurrency");
    pcCurrency->setBounds(110, 10, 400, pcCurrency->height());
    pcCurrency->SetFilterText(kNotMainCurrency);
    pcCurrency->AfterUserSetCode = [this](Component*) { CurrencyChanged(); };
    label("lblDate", "Дата курса", 45);
    edtDate = add<TcsDateTimeEdit>("edtDate");
    edtDate->setBounds(110, 45, 100, 22);
    // Leaving the field parses the text and writes it back as dd.mm.yyyy, so the date ends up in
    // one layout however it was typed.
    edtDate->OnExit = [this](Component*) { SetDate(Date()); };
    label("lblCurs", "Курс", 80);
    edtCurs = add<TEditNumber>("edtCurs");
    edtCurs->setBounds(110, 80, 100, 22);
    edtCurs->SetMaxLength(10);
    edtCurs->SetLetMinus(false);
    // Four decimals hold until the user picks a currency; CurrencyChanged then sets that
    // currency's own count.
    edtCurs->SetDecimalCount(4);
    btnSetRate = add<Button>("btnSetRate");
    btnSetRate->setCaption("Установить курс на дату");
    btnSetRate->setBounds(10, 130, 180, 25);
    btnSetRate->setVisible(SaveButton);
    btnSetRate->setEnabled(SaveButton);
    btnSetRate->setTabStop(false);
    btnSetRate->OnClick = [this](Component*) { btnSetRateClick(); };
    BtnOk = add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(320, 130, 90, 25);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel = add<Button>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setBounds(420, 130, 90, 25);
    BtnCancel->setModalResult(mr::Cancel);
    BtnCancel->setCancel(true);
    OkButton = BtnOk;
    OnShow = [this](Component*) { FormShow(); };
}

// Text that cannot be parsed gives a default TDateTime instead of an error; a parsed value loses
// its time part.
TDateTime TfrmCurrencyCursKart::Date() const {
    const auto d = ParseDateTime(Trim(edtDate->text()));
    return d ? TDateTime{d->datePart().Value} : TDateTime{};
}

void TfrmCurrencyCursKart::SetDate(TDateTime D) { edtDate->setText(FormatDateTime("dd.mm.yyyy", D.datePart())); }

double TfrmCurrencyCursKart::Rate() const { return edtCurs->GetValue(); }

void TfrmCurrencyCursKart::SetRate(double R) { edtCurs->SetValue(R); }

// Fits the rate already typed to the chosen currency: with ExactCurs 2, a rate of 3.4567 becomes
// 3.46. Without a currency the field keeps its decimals.
void TfrmCurrencyCursKart::CurrencyChanged() {
    if (pcCurrency->IdValue() <= 0) return;
    // Taken before the decimal count changes, so the rounding starts from the value as it was
    // typed.
    const double rate = Rate();
    edtCurs->SetDecimalCount(cursExactOf(pcCurrency->IdValue()));
    SetRate(RoundToDigits(cursExactOf(pcCurrency->IdValue()), rate));
}

void TfrmCurrencyCursKart::FormShow() {
    // Focus goes to the first field that accepts it. When EditRate has disabled the currency and
    // the date, that is the rate. The casts give the list's elements one common type.
    for (Control* c : {static_cast<Control*>(pcCurrency), static_cast<Control*>(edtDate), static_cast<Control*>(edtCurs)})
        if (c->enabled() && c->canFocus()) {
            c->setFocus();
            break;
        }
}

// Shared by both confirming buttons. It stops at the first missing value, warns and moves the
// focus there. A rate of 0 counts as missing, so the 0 that InsertRate starts with has to be
// replaced before the card can be confirmed.
bool TfrmCurrencyCursKart::CheckInput() {
    if (pcCurrency->IdValue() <= 0) {
        ShowWarning("Укажите валюту");
        if (pcCurrency->canFocus()) pcCurrency->setFocus();
        return false;
    }
    if (Rate() <= 0) {
        ShowWarning("Укажите курс валюты");
        if (edtCurs->canFocus()) edtCurs->setFocus();
        return false;
    }
    return true;
}

void TfrmCurrencyCursKart::btnSetRateClick() {
    if (CheckInput()) setModalResult(mr::Ok);
}

void TfrmCurrencyCursKart::BtnOkClick() {
    // Yes lets a caller that shows both buttons tell this one from btnSetRate, which gives Ok. The
    // register creates the card without the second button and therefore tests for Ok alone.
    if (CheckInput()) setModalResult(SaveButton ? mr::Yes : mr::Ok);
}

TfrmCurrencyCursFiltr::TfrmCurrencyCursFiltr(Component* owner) : TFormKart(owner) {
    setCaption("Справочник курсов валют");
    setHelpContext(*this, 358);
    setClientSize(520, 130);
    auto* l1 = add<Label>("lblCurrency");
    l1->setCaption("Валюта");
    l1->setBounds(10, 14, 100, 16);
    pcCurrency = add<TCurrencyPanel>("pcCurrency");
    pcCurrency->setBounds(110, 10, 400, pcCurrency->height());
    pcCurrency->SetFilterText(kNotMainCurrency);
    auto* l2 = add<Label>("lblDate");
    l2->setCaption("Дата/ период");
    l2->setBounds(10, 49, 100, 16);
    edtDate1 = add<TcsDateTimeEdit>("edtDate1");
    edtDate1->setBounds(110, 45, 100, 22);
    edtDate1->SetAllowNullValue(true);
    edtDate1->setHint("Дата начала периода (по дате документа)");
    edtDate2 = add<TcsDateTimeEdit>("edtDate2");
    edtDate2->setBounds(220, 45, 100, 22);
    edtDate2->SetAllowNullValue(true);
    edtDate2->setHint("Дата конца периода (по дате документа)");
    auto* ok = add<Button>("BtnOk");
    ok->setCaption("Ok");
    ok->setBounds(320, 95, 90, 25);
    ok->setModalResult(mr::Ok);
    auto* cancel = add<Button>("BtnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(420, 95, 90, 25);
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    OkButton = ok;
    OnShow = [this](Component*) {
        if (pcCurrency->canFocus()) pcCurrency->setFocus();
    };
}

// The flags decide which placeholders appear, and the caller must bind exactly those. Currency 5
// with only a start date gives "WHERE C.IdCurrency = :IdCurrency AND DateCurs >= :Dat1 AND
// C.IdCurrency = V.Id". The last condition closes the chain of ANDs, and also drops rates whose
// currency has no row in CurrencyList, in spite of the outer join.
std::string CurrencyCursQueryText(int IdCurrency, bool HasDate1, bool HasDate2) {
    std::string where = "WHERE ";
    if (IdCurrency > 0) where += "C.IdCurrency = :IdCurrency AND ";
    if (HasDate1) where += "DateCurs >= :Dat1 AND ";
    if (HasDate2) where += "DateCurs <= :Dat2 AND ";
    where += "C.IdCurrency = V.Id";
    return "SELECT c.Id, C.DateCurs, C.Curs, C.IdCurrency, V.ExactCurs, V.Code\n"
           "FROM CurrencyCurs C left outer join CurrencyList V on v.Id=c.IdCurrency\n" +
           where + "\nORDER BY V.Code, C.DateCurs";
}

TfrmCurrencyCursList::TfrmCurrencyCursList(Component* owner) : Form(owner) {
    setCaption("Справочник курсов валют");
    setClientSize(520, 420);
    qCurs.SetDatabaseName(MainConnectionName);
    datCurs.setDataSet(&qCurs);
    tbMain = add<ToolBar>("TDBNavigator1");
    tbMain->setAlign(Align::Top);
    tbMain->setShowCaptions(true);
    tbMain->setButtonSize(100, 24);
    tbMain->setBounds(0, 0, 520, 30);
    ToolButton* insert = tbMain->addButton("nbInsert1", "Добавить");
    insert->OnClick = [this](Component*) { InsertRate(); };
    ToolButton* edit = tbMain->addButton("nbEdit1", "Изменить");
    edit->OnClick = [this](Component*) { EditRate(); };
    ToolButton* remove = tbMain->addButton("nbDelete1", "Удалить");
    remove->OnClick = [this](Component*) { DeleteRate(); };
    ToolButton* exit = tbMain->addButton("nbExit1", "Выход");
    exit->OnClick = [this](Component*) { close(); };
    grd = add<TqxDBGrid>("grd");
    // The bar's commands with their hot keys (Ins, F4, Del, Esc).
    auto* popup = make<TToolButtonsPopup>("ppp");
    popup->SetButtons({{npEdit, edit}, {npInsert, insert}, {npDelete, remove}, {npExit, exit}});
    grd->setPopupMenu(popup);
    grd->setAlign(Align::Client);
    grd->setDataSource(&datCurs);
    // Cells are not edited in place; changes go through the card and the commands of the bar.
    grd->setReadOnly(true);
    for (const auto& [field, title] : {std::pair{"CODE", "Код валюты"}, {"DATECURS", "Дата курса"}, {"CURS", "Курс"}})
        grd->addColumn(field, title, 70)->setTitleAlignment(Alignment::Center);
    grd->SetOnDblClick([this](Component*) { EditRate(); });
    // Closing frees the form, so a pointer to it must not be used afterwards.
    OnClose = [](Component*, CloseAction& action) { action = CloseAction::Free; };
}

// The grid belongs to the base form and outlives the members declared here, so the data source
// lets go of qCurs while both still exist.
TfrmCurrencyCursList::~TfrmCurrencyCursList() { datCurs.setDataSet(nullptr); }

void TfrmCurrencyCursList::OpenQuery() {
    if (qCurs.active()) qCurs.close();
    TSqlCondition q;
    // The same tests choose the conditions here and the parameters below; change them together, or
    // a placeholder is left without its value.
    q.Text = CurrencyCursQueryText(IdCurrency, Date1.Value > 0, Date2.Value > 0);
    if (IdCurrency > 0) q.Params.emplace_back("IdCurrency", qx::db::Value(IdCurrency));
    if (Date1.Value > 0) q.Params.emplace_back("Dat1", cursDateValue(Date1));
    if (Date2.Value > 0) q.Params.emplace_back("Dat2", cursDateValue(Date2));
    qCurs.SetSqlText(q.Text);
    q.ApplyTo(qCurs.params());
    qCurs.open();
    // Each rate with the decimals of its currency.
    if (qx::db::Field* f = qCurs.findField("CURS")) {
        qx::db::Field* exact = qCurs.findField("EXACTCURS");
        const int n = exact && !exact->isNull() ? int(exact->asInteger()) : 2;
        f->setDisplayFormat(n < 1 ? "0" : "0." + std::string(size_t(n), '0'));
    }
}

// 0 means that no row is selected: the query is closed, the list is empty or the id is null.
// EditRate and DeleteRate do nothing then.
int TfrmCurrencyCursList::CurrentId() const {
    if (!qCurs.active() || qCurs.isEmpty()) return 0;
    qx::db::Field* f = qCurs.findField("ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

void TfrmCurrencyCursList::InsertRate() {
    auto* kart = make<TfrmCurrencyCursKart>("", false);
    kart->SetDate(TDateTime::today());
    kart->SetRate(0);
    if (kart->showModal() == mr::Ok && MainShop && MainShop->csCurrency) {
        const int id = kart->pcCurrency->IdValue();
        // A new rate is stored through the program's currency service, not by an INSERT here; a
        // false result is shown as an error.
        if (!MainShop->csCurrency->SetRate(id, kart->Date(), kart->Rate())) ShowError("Ошибка при записи курса валюты");
    }
    // The card is freed only after its values have been read. The query then runs again even if
    // the card was cancelled.
    kart->free();
    OpenQuery();
}

void TfrmCurrencyCursList::EditRate() {
    // Kept from before the reload, which reopens the query, so that the same row can be found
    // again at the end.
    const int id = CurrentId();
    if (id <= 0) return;
    auto* kart = make<TfrmCurrencyCursKart>("", false);
    kart->pcCurrency->SetIdValue(int(qCurs.fieldByName("IDCURRENCY").asInteger()));
    // Currency and date are fixed because the UPDATE below writes Curs alone; a change to either
    // would be lost.
    kart->pcCurrency->SetEnabled(false);
    kart->SetDate(qCurs.fieldByName("DATECURS").asDateTime());
    kart->edtDate->setEnabled(false);
    kart->SetRate(qCurs.fieldByName("CURS").asFloat());
    // The UPDATE runs only after Ok, since && stops at any other result; the error message
    // therefore means a failed write, not a cancelled card.
    if (kart->showModal() == mr::Ok &&
        !CommonQuery(MainConnectionName, "UPDATE CurrencyCurs SET Curs = :Curs WHERE Id = :Id",
                     {{"Curs", qx::db::Value(kart->Rate())}, {"Id", qx::db::Value(id)}}))
        ShowError("Ошибка при записи курса валюты");
    kart->free();
    OpenQuery();
    qCurs.locate("ID", qx::db::Value(id));
}

void TfrmCurrencyCursList::DeleteRate() {
    const int id = CurrentId();
    // The id is tested first, so an empty list never brings up the question.
    if (id <= 0 || !AskQuestion("Курсы валют", "Удалить запись ?")) return;
    if (!CommonQuery(MainConnectionName, "DELETE FROM CurrencyCurs WHERE Id = :Id", {{"Id", qx::db::Value(id)}}))
        ShowError("Ошибка при удалении курса валюты");
    OpenQuery();
}
