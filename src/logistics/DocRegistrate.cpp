/*
 * Runs a registration station where waybills, alone or as a whole route sheet, are moved one stage
 * on. A login picks the way of working, bar codes or typing fill the inputs, Check compares them
 * with the database, and Register repeats the state checks under row locks before it writes. Mode
 * ties it together: a station in mode 1, 2 or 3 takes documents in state Mode - 1 and leaves them
 * in state Mode. After each registration the loop at the end returns to the login, until that
 * dialog is cancelled.
 */
#include "logistics/DocRegistrate.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/csScaner.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "users/Rights.h"
#include "users/User.h"
#include "users/UserPassword.h"

#include <algorithm>

using namespace qx::ui;
using qx::db::Value;

namespace {

// Also compared with the edit's text in showInputs, so that the hint is not taken for a sheet
// number.
constexpr const char* kDeliveryNumberHint = "Введите номер";
constexpr const char* kDeliveryNotRecognised = "Штрихкод не распознан";
constexpr Color kDeliveryLime = 0x00FF00;
constexpr Color kDeliverySkyBlue = 0xF0CAA6;

std::string deliveryText(const Value& V) { return V.isEmpty() ? std::string() : Trim(V.asString()); }
// No row, an empty row and a null cell all count as 0, so callers can compare the result without
// looking at the rows first.
int64_t deliveryCount(const TSelectedRows& R) { return R.Empty() || R.Rows[0].empty() || R.Rows[0][0].isEmpty() ? 0 : R.Rows[0][0].asInt64(); }

// Whole positive numbers only: anything else is no id.
int64_t deliveryNumber(const std::string& S) {
    const std::string t = Trim(S);
    // Nine digits at most, so the largest result, 999999999, also fits the int that
    // RouteSheetNumber returns. ' 00123 ' gives 123, while '12a', '-5' and '' give 0; callers
    // treat 0 as no id.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(t);
}

// The listed numbers after a refusal's text: each on a line of its own,
// all but the last followed by ",".
std::string deliveryWithNumbers(std::string Text, const TSelectedRows& R) {
    // Two rows A1 and A2 give the text, then 'A1,' and 'A2' on lines of their own. With no rows
    // the text comes back unchanged.
    for (size_t i = 0; i < R.Rows.size(); ++i) Text += "\n" + deliveryText(R.Rows[i][0]) + (i + 1 < R.Rows.size() ? "," : "");
    return Text;
}

// The font is changed as a copy and set back whole, which keeps its other properties.
void deliveryFontSize(Control& C, int Size) {
    Font f = C.font();
    f.size = Size;
    C.setFont(f);
}

} // namespace

std::string DeliveryModeName(int Mode) {
    switch (Mode) {
    case 1: return "Регистрация на складе";
    case 2: return "Регистрация на КПП";
    case 3: return "Регистрация в бухгалтерии";
    default: return "Не определен";
    }
}

// A state outside 0 to 4 gives an empty string, so a message with an unexpected state from the
// database still gets built and the array is not read past its end.
std::string DeliveryStateName(int State) {
    static const char* names[] = {"Создан", "Собирается", "Доставляется", "Доставлен", "Переделка"};
    return State >= 0 && State <= 4 ? names[State] : std::string();
}

// A right is granted when 2 is among the comma-separated values stored under its code. The added
// commas give the first and the last value the same borders as the others: '1,2' is searched as
// ',1,2,'.
bool DeliveryRightGranted(const std::string& RightsText, int Code) {
    const TRights rights(RightsText);
    return CodeInCommaText("," + rights.Value(std::to_string(Code)) + ",", "2");
}

// ------------------------------------------------------------------ login

TfrmDocRegistrateLogin::TfrmDocRegistrateLogin(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(300, 420);
    deliveryFontSize(*this, 16);
    auto* codeLabel = add<Label>("lblCode");
    codeLabel->setCaption("Код сотрудника");
    codeLabel->setBounds(10, 6, 280, 26);
    edtCode = add<Edit>("edtCode");
    edtCode->setBounds(10, 34, 280, 30);
    auto* passLabel = add<Label>("lblPassword");
    passLabel->setCaption("Введите пароль");
    passLabel->setBounds(10, 68, 280, 26);
    edtPassword = add<Edit>("edtPassword");
    edtPassword->setPasswordChar(U'*');
    edtPassword->setBounds(10, 96, 280, 30);
    // The six buttons are stacked in the order of the calls below, 46 apart: the first starts at
    // 136, the last at 366 and ends at 406, within the height of 420. A seventh needs a taller
    // form.
    int top = 136;
    auto button = [&](const char* Name, const char* Caption) {
        auto* b = add<Button>(Name);
        b->setCaption(Caption);
        b->setBounds(10, top, 280, 40);
        deliveryFontSize(*b, 16);
        top += 46;
        return b;
    };
    btnDelivery = button("btnDelivery", "Сводная накладная");
    btnDocs = button("btnDocs", "Отдельные накладные");
    btnReportML = button("btnReportML", "Отчет по МЛ");
    btnReportPeriod = button("btnReportPeriod", "Отчет за период");
    btnMLToShip = button("btnMLToShip", "МЛ для отгрузки");
    btnExit = button("btnExit", "Выход");
    for (Control* c : std::initializer_list<Control*>{codeLabel, edtCode, passLabel, edtPassword}) deliveryFontSize(*c, 16);
    // Choice tells Login which of the two buttons closed the dialog, since both give the same
    // modal result.
    btnDelivery->OnClick = [this](Component*) {
        Choice = 1;
        setModalResult(mr::Ok);
    };
    btnDocs->OnClick = [this](Component*) {
        Choice = 2;
        setModalResult(mr::Ok);
    };
    // The three report buttons set no modal result, so the dialog stays open for the login.
    btnReportML->OnClick = [this](Component*) { runScriptNamed("OTGRBYONEML"); };
    btnReportPeriod->OnClick = [this](Component*) { runScriptNamed("OTGRBYML"); };
    btnMLToShip->OnClick = [this](Component*) { runScriptNamed("NOTOTGRML"); };
    btnExit->setCancel(true);
    // Any result but Ok makes Login set IsExit, and that ends the station's loop.
    btnExit->setModalResult(mr::Cancel);
}

void TfrmDocRegistrateLogin::runScriptNamed(const char* Name) {
    // Nothing happens when no runner was set, when ListScripts has no script of that name, or when
    // its id is not positive; the button then stays silent.
    if (!RunScript) return;
    const Value id = SelectOneValue(MainConnectionName, "select Id from ListScripts where name = :Name",
                                    {{"Name", Value(std::string(Name))}});
    if (!id.isEmpty() && id.asInt64() > 0) RunScript(static_cast<int>(id.asInt64()));
}

// ---------------------------------------------------------------- station

TfrmDocRegistrate::TfrmDocRegistrate(Component* owner) : TFormKart(owner) {
    setCaption("Регистрация документов");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setFormStyle(FormStyle::StayOnTop);
    setClientSize(520, 470);
    // A starting value; ShowDocRegistrateForm replaces it with the shop's database.
    DatabaseName = MainConnectionName;

    Panel1 = add<Panel>("Panel1");
    Panel1->setBounds(0, 0, 520, 96);
    lblMode = Panel1->add<Label>("lblMode");
    lblMode->setBounds(10, 6, 500, 26);
    deliveryFontSize(*lblMode, 14);
    auto* dateCaption = Panel1->add<Label>("Label1");
    dateCaption->setCaption("Дата:");
    dateCaption->setBounds(10, 38, 90, 22);
    lblDate = Panel1->add<Label>("lblDate");
    lblDate->setBounds(100, 38, 200, 22);
    auto* userCaption = Panel1->add<Label>("Label2");
    userCaption->setCaption("Сотрудник:");
    userCaption->setBounds(10, 64, 90, 22);
    lblUserName = Panel1->add<Label>("lblUserName");
    lblUserName->setBounds(100, 64, 410, 22);

    lblDelivery = add<Label>("lblDelivery");
    lblDelivery->setCaption("Номер сводной накладной");
    lblDelivery->setBounds(10, 106, 240, 22);
    edtNDocDelivery = add<Edit>("edtNDocDelivery");
    edtNDocDelivery->setBounds(260, 104, 250, 26);
    edtNDocDelivery->setHint(kDeliveryNumberHint);
    edtNDocDelivery->OnExit = [this](Component*) {
        // A route sheet's bar code typed or scanned into the edit.
        const std::string t = Trim(edtNDocDelivery->text());
        // The prefix is compared in upper case, so 'dv15' works too. BarCode leaves the bare
        // number in the edit, so leaving the edit a second time does not match again.
        const std::string head = UpperCaseRus(SubStr(t, 1, 2));
        if (head == "DV" || head == "DL" || head == "ВД") BarCode(t);
        showInputs();
    };
    edtNDocDelivery->OnChange = [this](Component*) { showInputs(); };
    lblNDocs = add<Label>("lblNDocs");
    lblNDocs->setCaption("Номера накладных");
    lblNDocs->setBounds(10, 138, 240, 22);
    memNDocs = add<Memo>("memNDocs");
    memNDocs->setBounds(10, 162, 500, 220);
    lblError = add<Label>("lblError");
    lblError->setBounds(10, 388, 500, 40);
    Font red = lblError->font();
    red.color = color::Red;
    lblError->setFont(red);
    Button1 = add<Button>("Button1");
    Button1->setCaption("Зарегистрировать");
    Button1->setBounds(250, 434, 160, 28);
    Button1->OnClick = [this](Component*) { Register(); };
    Button2 = add<Button>("Button2");
    Button2->setCaption("Выход");
    Button2->setCancel(true);
    Button2->setModalResult(mr::Cancel);
    Button2->setBounds(418, 434, 92, 28);

    Timer1 = make<Timer>("Timer1");
    // The label shows minutes, so a tick every six seconds keeps it at most about that far behind.
    Timer1->setInterval(6000);
    // The clock runs only while the form is shown: FormShow starts it and FormClose stops it.
    Timer1->setEnabled(false);
    Timer1->OnTimer = [this](Component*) { ShowClock(); };
    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) { FormClose(); };
    // Must stay last: it sets colours, captions and visibility on controls created above.
    SetMode(0);
}

void TfrmDocRegistrate::SetMode(int Value) {
    // Values outside 1 to 3 become 0, the mode without a name or a right of its own.
    Mode = Value >= 1 && Value <= 3 ? Value : 0;
    Panel1->setColor(Mode == 1 ? kDeliveryLime : Mode == 2 ? kDeliverySkyBlue : color::BtnFace);
    // The caption joins the mode with the way of working, so it is rebuilt here although
    // IsByDelivery has not changed.
    SetByDelivery(IsByDelivery);
}

void TfrmDocRegistrate::SetByDelivery(bool Value) {
    IsByDelivery = Value;
    lblMode->setCaption(DeliveryModeName(Mode) + (IsByDelivery ? " по сводной накладной" : " по накладным"));
    showInputs();
}

// With a route sheet the waybill list stays hidden until a sheet number is entered. BarCode
// refuses waybills while the list is hidden, so this also forces the order: first the sheet, then
// its waybills.
void TfrmDocRegistrate::showInputs() {
    lblDelivery->setVisible(IsByDelivery);
    edtNDocDelivery->setVisible(IsByDelivery);
    const std::string sheet = Trim(edtNDocDelivery->text());
    const bool memo = !IsByDelivery || (!sheet.empty() && sheet != kDeliveryNumberHint);
    lblNDocs->setVisible(memo);
    memNDocs->setVisible(memo);
}

void TfrmDocRegistrate::ShowClock() { lblDate->setCaption(FormatDateTime("dd.mm.yyyy hh:nn", TDateTime::now())); }

// One form serves all logins of a station, so the inputs of the previous user are cleared at each
// showing. The focus is set after showInputs, when it is settled which edits are visible.
void TfrmDocRegistrate::FormShow() {
    edtNDocDelivery->setText("");
    memNDocs->setLines({});
    lblError->setCaption("");
    lblUserName->setCaption(UserName);
    ShowClock();
    Timer1->setEnabled(true);
    showInputs();
    if (IsByDelivery) {
        if (edtNDocDelivery->canFocus()) edtNDocDelivery->setFocus();
    } else if (memNDocs->canFocus()) {
        memNDocs->setFocus();
    }
}

void TfrmDocRegistrate::FormClose() { Timer1->setEnabled(false); }

// Finds the user by code and password and checks the right for the current mode. IdUser and
// UserName are set only after all checks have passed, so a refused attempt leaves both as they
// were.
bool TfrmDocRegistrate::CheckUser(const std::string& Code, const std::string& Password) {
    if (Trim(Code).empty() || Password.empty()) {
        // An empty code or password goes through the same dummy check as an unknown code further
        // down.
        SpendUserPasswordCheck(Password);
        return false;
    }
    // A code may belong to more than one row, so all its rows are read and the first one whose
    // hash fits the password is taken. The join brings the rights of the main group along in the
    // same query.
    const TSelectedRows users = SelectRows(DatabaseName,
                                           "select u.Id, u.UserName, u.UserRight, u.PassHash, u.Status, u.IdUserGroup, "
                                           "u.ListIdUserGroup, ug.UserRight as GUserRight from Users u "
                                           "left outer join Users ug on ug.Id = u.IdUserGroup where u.UserCode = :Code",
                                           {{"Code", Value(Trim(Code))}});
    int found = -1;
    bool checked = false;
    for (size_t i = 0; i < users.Rows.size() && found < 0; ++i) {
        const std::string hash = deliveryText(users.Field(i, "PassHash"));
        // A user without a stored hash can never be matched, so an account without a password
        // cannot log in here.
        if (hash.empty()) continue;
        checked = true;
        if (VerifyUserPassword(Password, hash)) found = static_cast<int>(i);
    }
    // An unknown code takes as long as a wrong password.
    if (!checked) SpendUserPasswordCheck(Password);
    if (found < 0) return false;
    const size_t row = static_cast<size_t>(found);
    // A null status counts as active; a negative one refuses the login even with the right
    // password.
    const Value& status = users.Field(row, "Status");
    if (!status.isEmpty() && status.asInt64() < 0) return false;
    // The right follows the station: 335 for the warehouse, 336 for the checkpoint, 337 for
    // accounting. A right for one gives no access to another.
    const int code = Mode == 1 ? 335 : Mode == 2 ? 336 : Mode == 3 ? 337 : 0;
    // One grant is enough: the user's own rights come first, then the main group's, then those of
    // the further groups in the list. Each further group costs a query, so the loop stops at the
    // first grant.
    bool granted = DeliveryRightGranted(deliveryText(users.Field(row, "UserRight")), code) ||
                   DeliveryRightGranted(deliveryText(users.Field(row, "GUserRight")), code);
    for (int64_t group : IdList::Parse(deliveryText(users.Field(row, "ListIdUserGroup")))) {
        if (granted) break;
        if (group <= 0) continue;
        granted = DeliveryRightGranted(
            deliveryText(SelectOneValue(DatabaseName, "select UserRight from Users where Id = :Id", {{"Id", Value(group)}})), code);
    }
    if (!granted) return false;
    IdUser = static_cast<int>(users.Field(row, "Id").asInt64());
    UserName = deliveryText(users.Field(row, "UserName"));
    return true;
}

// Shows a fresh dialog until a login succeeds or the dialog is cancelled. The failure count and
// the end of the pause are kept in the station form, not in the dialog, so they carry over to the
// next round.
bool TfrmDocRegistrate::Login() {
    IsLogged = false;
    for (;;) {
        auto* d = app().createForm<TfrmDocRegistrateLogin>("frmDocRegistrateLogin");
        Watch<TfrmDocRegistrateLogin> held(d);
        d->setCaption(DeliveryModeName(Mode));
        d->RunScript = RunScript;
        const ModalResult result = d->showModal();
        std::string code, password;
        int choice = 0;
        // The dialog may be gone when showModal returns, so it is reached through the watch. Code
        // and password are copied out and the edit emptied before it is freed.
        if (TfrmDocRegistrateLogin* f = held.get()) {
            code = f->edtCode->text();
            password = f->edtPassword->text();
            choice = f->Choice;
            f->edtPassword->setText("");
            f->free();
        }
        if (result != mr::Ok) {
            IsExit = true;
            return false;
        }
        // Tested before CheckUser: during the pause even a right password is not tried, and the
        // attempt does not count as a failure. Cancelling still works, as it was handled above.
        if (Now() < pausedUntil_) {
            ShowInfo("Слишком много неудачных попыток входа. Повторите вход через " +
                     std::to_string(LoginPause.count()) + " секунд");
            continue;
        }
        if (CheckUser(code, password)) {
            failures_ = 0;
            IsLogged = true;
            // Choice 2 means separate waybills. This decides which inputs FormShow makes visible,
            // so it has to happen before the station form is shown.
            SetByDelivery(choice != 2);
            lblUserName->setCaption(UserName);
            return true;
        }
        // The code is logged, never the password.
        LogErrorToFile(className(), "Login",
                       "Отказ во входе на станции регистрации (" + DeliveryModeName(Mode) + "), код сотрудника: " +
                           Trim(code) + ", рабочее место: " + ComputerName,
                       false);
        if (++failures_ >= MaxLoginFailures) {
            // The count starts again with the pause, so after it the user has the full number of
            // attempts once more.
            failures_ = 0;
            pausedUntil_ = Now() + LoginPause;
        }
    }
}

void TfrmDocRegistrate::BarCode(std::string Code) {
    Code = Trim(Code);
    const std::string head = UpperCaseRus(SubStr(Code, 1, 2));
    if (head == "DV" || head == "DL" || head == "ВД") {
        // The sheet edit is hidden when separate waybills are registered, and a sheet's code is
        // refused then.
        if (!edtNDocDelivery->visible()) {
            lblError->setCaption(kDeliveryNotRecognised);
            return;
        }
        // Positions are counted in characters, as 'ВД' is two characters but four bytes. The full
        // length is more than what is left after the prefix, so the whole rest is taken.
        edtNDocDelivery->setText(SubStr(Code, 3, Utf8Length(Code)));
        lblError->setCaption("");
        showInputs();
        if (memNDocs->canFocus()) memNDocs->setFocus();
        return;
    }
    const int64_t id = deliveryNumber(Code);
    if (id <= 0 || !memNDocs->visible()) {
        lblError->setCaption(kDeliveryNotRecognised);
        return;
    }
    std::vector<std::string> lines = memNDocs->lines();
    const std::string line = std::to_string(id);
    // A waybill scanned twice is listed once, and the second scan is no error.
    if (std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return Trim(l) == line; })) {
        lines.push_back(line);
        memNDocs->setLines(lines);
    }
    lblError->setCaption("");
}

// Lines that hold no valid number are skipped without a message, and the order of the list is
// kept. A number typed by hand on two lines comes back twice.
std::vector<int64_t> TfrmDocRegistrate::WaybillIds() const {
    std::vector<int64_t> ids;
    for (const std::string& l : memNDocs->lines())
        if (const int64_t id = deliveryNumber(l); id > 0) ids.push_back(id);
    return ids;
}

int TfrmDocRegistrate::RouteSheetNumber() const {
    return static_cast<int>(deliveryNumber(edtNDocDelivery->text()));
}

// Returns code 0 when the documents may be registered. An empty list (-1) and unknown waybills
// (14) end the check early and are not logged; refusals from the two detailed checks are.
TDeliveryCheck TfrmDocRegistrate::Check() {
    const std::vector<int64_t> ids = WaybillIds();
    if (ids.empty()) return {-1, "Не введены номера накладных"};
    // Only whole numbers make the list.
    std::string list;
    // The list becomes part of the SQL text itself, not a parameter. That is possible because each
    // entry is printed from an integer and not copied from the input.
    for (int64_t id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    const int64_t known = deliveryCount(SelectRows(DatabaseName, "select count(*) as kolInReestr from\nmain m \nwhere m.id in (" + list + ")"));
    // The count is of rows in main, so a number entered twice makes the list longer than the count
    // and is refused here as well.
    if (known != static_cast<int64_t>(ids.size())) {
        std::string text = "Накладные отсутствуют в системе";
        for (int64_t id : ids)
            if (SelectRows(DatabaseName, "select m.id from main m where m.id = :Id", {{"Id", Value(id)}}).Empty())
                text += "\nId=" + std::to_string(id);
        return {14, text};
    }
    TDeliveryCheck c = IsByDelivery ? checkRouteSheet(list, ids.size()) : checkWaybills(list, ids.size());
    if (c.Code > 0) writeMessage(c);
    return c;
}

// The order of the tests decides which message the user sees: first the sheet itself, then
// waybills foreign to it, then wrong states, and missing waybills last. With 1, 2 and 3 in the
// sheet, entering 1, 2 and 4 gives code 3 for waybill 4, and entering just 1 and 2 gives code 4
// for waybill 3.
TDeliveryCheck TfrmDocRegistrate::checkRouteSheet(const std::string& Ids, size_t Count) {
    const int sheet = RouteSheetNumber();
    const TSelectedRows found = SelectRows(DatabaseName, "select * from deliverydocs d where d.id=:IdDoc and d.Id > 0",
                                           {{"IdDoc", Value(sheet)}});
    if (found.Empty()) return {1, "Нет путевого листа с ID=" + Trim(edtNDocDelivery->text())};
    const int state = static_cast<int>(found.Field(0, "IdState").isEmpty() ? 0 : found.Field(0, "IdState").asInt64());
    // For example, the checkpoint (mode 2) takes a sheet in state 1, 'Собирается', and refuses one
    // still in state 0.
    if (state != Mode - 1) return {2, "Этот путевой лист в состоянии " + DeliveryStateName(state)};
    const TSqlParamValues bySheet{{"IdDelivery", Value(sheet)}};
    const TSelectedRows strangers = SelectRows(DatabaseName,
                                               "select m.NDoc from main m\nwhere m.id in (" + Ids +
                                                   ")\nand not exists (select * from deliverydocrows dr\n"
                                                   "where dr.iddeliverydocs = :IdDelivery and m.id = dr.idmain)",
                                               bySheet);
    if (!strangers.Empty()) return {3, deliveryWithNumbers("Ввведены номера накладных не из этого путевого листа: ", strangers)};
    // A waybill without a row of its state is in the first state.
    const std::string fits = Mode == 1 ? "((coalesce(ma.idstate, 0) = :IdState) or (ma.idstate = :IdState2 and ma.isweightgoods = 1))"
                                       : "coalesce(ma.idstate, 0) = :IdState";
    // Two parameter sets, because only the warehouse's condition contains :IdState2.
    const TSqlParamValues states{{"IdState", Value(Mode - 1)}, {"IdState2", Value(1)}};
    const TSqlParamValues state1{{"IdState", Value(Mode - 1)}};
    const TSelectedRows ready =
        SelectRows(DatabaseName,
                   "select count(*) as KolDoc from main m\nleft outer join main_addinfo ma on ma.id = m.id\nwhere m.id in (" +
                       Ids + ") and " + fits,
                   Mode == 1 ? states : state1);
    if (deliveryCount(ready) != static_cast<int64_t>(Count)) {
        // Asked only after the counts differ: the same condition negated names the waybills that
        // did not fit.
        const TSelectedRows late = SelectRows(DatabaseName,
                                              "select m.NDoc from main m\nleft outer join main_addinfo ma on ma.id = m.id\n"
                                              "where m.id in (" + Ids + ") and not " + fits,
                                              Mode == 1 ? states : state1);
        return {5, deliveryWithNumbers("Накладные уже зарегистрированы или находятся не в состоянии " + DeliveryStateName(Mode - 1), late)};
    }
    // Together with the test for foreign waybills this makes the entered list equal to the
    // sheet's: a sheet moves on as a whole.
    const TSelectedRows missing = SelectRows(DatabaseName,
                                             "select m.NDoc \nfrom deliverydocrows dr\nleft outer join main m on m.id = dr.idmain\n"
                                             "where dr.iddeliverydocs = :IdDelivery\nand not m.id in (" + Ids + ")",
                                             bySheet);
    if (!missing.Empty()) return {4, deliveryWithNumbers("Ввведены не все номера накладных ", missing)};
    return {0, ""};
}

// Checks waybills registered without a sheet. The exception for weight goods does not apply here:
// the state has to be exactly Mode - 1.
TDeliveryCheck TfrmDocRegistrate::checkWaybills(const std::string& Ids, size_t Count) {
    const TSelectedRows inSheets = SelectRows(DatabaseName, "select count(*) as KolInList from main m\nwhere m.id in (" + Ids +
                                                                ")\nand exists (select * from deliverydocrows dr\n"
                                                                "where m.id = dr.idmain)");
    // A waybill that is in some sheet has to be registered through that sheet, otherwise the
    // states of the two would part.
    if (deliveryCount(inSheets) > 0) return {10, "Накладные включены в маршрутный лист"};
    const int64_t known = deliveryCount(SelectRows(DatabaseName, "select count(*) as kolInReestr from\nmain m \nwhere m.id in (" + Ids + ")"));
    if (known != static_cast<int64_t>(Count)) return {14, "Накладные отсутствуют в системе"};
    const TSelectedRows ready = SelectRows(DatabaseName,
                                           "select count(*) as KolDoc from main m\nleft outer join main_addinfo ma on ma.id = m.id\n"
                                           "where m.id in (" + Ids + ") and coalesce(ma.idstate, 0) = :IdState",
                                           {{"IdState", Value(Mode - 1)}});
    if (deliveryCount(ready) != static_cast<int64_t>(Count))
        return {15, "Накладные уже зарегистрированы или находятся не в состоянии " + DeliveryStateName(Mode - 1)};
    return {0, ""};
}

// Stores the refusal with the inputs as they were entered, sheet text included, so that it can be
// traced later. A failed insert is caught and shown, and Check still returns its refusal.
void TfrmDocRegistrate::writeMessage(const TDeliveryCheck& C) {
    std::string ids;
    for (int64_t id : WaybillIds()) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    const std::string description = "Код ошибки=" + std::to_string(C.Code) + "\r\nТекст ошибки=" + C.Text +
                                    "\r\nПутевой лист=" + Trim(edtNDocDelivery->text()) + "\r\nНакладные=" + ids;
    try {
        // A statement of its own: the refusal stays logged whatever follows.
        ExecStatement(DatabaseName,
                      "insert into DELIVERYDOCSMESSAGES (isbydelivery, idDelivery, IdError, idstate, iduser, computername, "
                      "description) values (:isbydelivery, :idDelivery, :IdError, :idstate, :iduser, :computername, "
                      ":description)",
                      {{"isbydelivery", Value(IsByDelivery ? 1 : 0)},
                       {"idDelivery", Value(IsByDelivery ? RouteSheetNumber() : 0)},
                       {"IdError", Value(C.Code)},
                       {"idstate", Value(Mode)},
                       {"iduser", Value(IdUser)},
                       {"computername", Value(ComputerName)},
                       {"description", Value(description)}});
    } catch (const std::exception& e) {
        lblError->setCaption(C.Text + "\n" + e.what());
    }
}

// Returns true and closes the form only when everything was written. On a refusal or an error the
// form stays open with its inputs, and ErrorText holds the reason.
bool TfrmDocRegistrate::Register() {
    TDeliveryCheck c = Check();
    ErrorText = c.Text;
    lblError->setCaption(c.Text);
    // Accounting may register what is not in its state, once asked.
    bool forced = false;
    // Accounting is asked for codes 3, 4, 5, 10 and 15. A missing sheet, a sheet in the wrong
    // state and unknown waybills cannot be overruled, nor can an empty list, whose code is
    // negative.
    if (Mode == 3 && c.Code > 0 && c.Code != 1 && c.Code != 2 && c.Code != 14 &&
        ShowQuest(c.Text + "\r" + "Зарегистрировать документы?") == 1) {
        c = {0, ""};
        forced = true;
    }
    if (c.Code != 0) return false;
    // When set, it is called in the gap between the check and the locked reads, the moment at
    // which another station can still change the states.
    if (StepProbe) StepProbe("checked");
    const std::vector<int64_t> ids = WaybillIds();
    const int sheet = IsByDelivery ? RouteSheetNumber() : 0;
    try {
        TqxSqlConnection& conn = ConnectionByName(DatabaseName);
        // All writes below depend on the one commit at the end: an exception on the way skips it,
        // so the list is not registered in part.
        OwnGlobalTransaction tx(conn);
        // The states were checked before; another station may have moved
        // the sheet or a waybill on since. Read again with the rows held,
        // so that two stations never register one stage twice, nor one
        // write a state back over the next stage's.
        const auto held = [&](const char* Table, int64_t Id, const char* Columns) {
            return LockStateRow(conn,
                                {.Table = Table, .KeyColumn = "Id", .Key = Value(Id), .Columns = Columns,
                                 .Allows = {}, .Refusal = {}, .Busy = {}});
        };
        if (sheet > 0) {
            const TSelectedRows stored = held("DeliveryDocs", sheet, "IdState");
            const int state = stored.Empty() ? 0 : static_cast<int>(stored.First("IDSTATE").asIntOr(0));
            // A sheet's own state is never what accounting may pass over.
            if (state != Mode - 1) throw TStateRefused("Этот путевой лист в состоянии " + DeliveryStateName(state));
        }
        for (int64_t id : ids) {
            // The row in Main is locked, not the one in main_addinfo, since a waybill in its first
            // state may have no row there to hold.
            held("Main", id, "Id");
            // After accounting's consent the waybill is still locked, but its state is no longer
            // compared.
            if (forced) continue;
            // Read after the lock on the waybill: a state read earlier could have been changed by
            // a station that held the row until then.
            const TSelectedRows info = SelectRows(DatabaseName, "select idstate, isweightgoods from main_addinfo where id = :Id",
                                                  {{"Id", Value(id)}});
            const int state = info.Empty() ? 0 : static_cast<int>(info.First("IDSTATE").asIntOr(0));
            const bool weight = !info.Empty() && info.First("ISWEIGHTGOODS").asIntOr(0) == 1;
            // Weight goods of a sheet are weighed at the warehouse again.
            if (!(state == Mode - 1 || (sheet > 0 && Mode == 1 && state == 1 && weight)))
                throw TStateRefused("Накладные уже зарегистрированы или находятся не в состоянии " +
                                    DeliveryStateName(Mode - 1));
        }
        // Writing starts only after every waybill has passed, so a refusal for the last one comes
        // before the first insert. At the checkpoint, for example, each waybill gets a
        // registration with idstate 2 and moves from state 1 to 2.
        for (int64_t id : ids) {
            ExecStatement(DatabaseName,
                          "insert into DELIVERYDOCSREGISTRATION \n (isbydelivery,idDelivery, idmain, idstate,iduser,computername) "
                          "values\n(:isbydelivery,:idDelivery, :idmain, :idstate,:iduser,:computername) ",
                          {{"isbydelivery", Value(IsByDelivery ? 1 : 0)},
                           {"idDelivery", Value(sheet)},
                           {"idmain", Value(id)},
                           {"idstate", Value(Mode)},
                           {"iduser", Value(IdUser)},
                           {"computername", Value(ComputerName)}});
            // The waybill moves on with its registration.
            ExecStatement(DatabaseName, "update or insert into main_addinfo (id, idstate) values (:Id, :IdState) matching (id)",
                          {{"Id", Value(id)}, {"IdState", Value(Mode)}});
        }
        // The sheet follows its waybills to the same state, within the same transaction.
        if (sheet > 0)
            ExecStatement(DatabaseName, "update deliverydocs set idstate = :idstate where id = :IdDelivery",
                          {{"idstate", Value(Mode)}, {"IdDelivery", Value(sheet)}});
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = std::string("Ошибка при регистрации документов: ") + e.what();
        lblError->setCaption(ErrorText);
        return false;
    }
    ErrorText.clear();
    lblError->setCaption("");
    // Closes the station form; the loop in ShowDocRegistrateForm then asks for the next login.
    setModalResult(mr::Ok);
    return true;
}

// ------------------------------------------------------------ the station

void ShowDocRegistrateForm(TShop& Shop, int SectionCode) {
    // The two print forms of the registration are allowed to everyone who
    // reaches a station.
    if (TUser* user = Shop.User)
        for (const char* report : {"810851", "810852"})
            if (!CodeInCommaText(user->ReportRights.Text(), report)) user->ReportRights.Add("," + std::string(report) + ",");
    // One form is created for the whole stay at the station and reused for each login, which also
    // keeps the count of failed logins.
    auto* f = app().createForm<TfrmDocRegistrate>("frmDocRegistrate");
    Watch<TfrmDocRegistrate> held(f);
    // The user's computer name goes first, the shop's is the fallback; it is written to
    // registrations, refusals and the login log.
    f->ComputerName = Shop.User && !Shop.User->ComputerName.empty() ? Shop.User->ComputerName : Shop.ComputerName;
    f->DatabaseName = Shop.DatabaseName();
    // Shop is captured by reference, which holds because the form is used only within this call. A
    // script that fails without giving a reason shows nothing.
    f->RunScript = [&Shop](int IdScript) {
        std::string why;
        if (!Shop.scripter().RunScriptByIdEx(IdScript, false, why) && !why.empty()) ShowError(why);
    };
    // Sections 335, 336 and 337 become modes 1, 2 and 3, the same numbers as the rights tested in
    // CheckUser. Any other section becomes mode 0.
    f->SetMode(SectionCode - 334);
    // Ends when the login is cancelled or the form is gone. Leaving the station form by its own
    // exit button just leads back to the login, as its result is not looked at.
    while (held.get() && !f->IsExit) {
        if (!f->Login()) continue;
        TcsEquipment* devices = Shop.Devices;
        // The scanner is taken for the time the station form is open and not during the login. The
        // handler holds a bare pointer to the form, so it has to be released before the form is
        // freed, also when showModal throws.
        if (devices) devices->TakeScaner([f](std::string& Code) { f->BarCode(Code); }, f);
        try {
            f->showModal();
        } catch (...) {
            if (devices) devices->ReleaseScaner(f);
            throw;
        }
        if (devices) devices->ReleaseScaner(f);
        f->IsLogged = false;
    }
    // The watch tells whether the form still exists, so it is not freed twice.
    if (TfrmDocRegistrate* g = held.get()) g->free();
}
