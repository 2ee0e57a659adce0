/*
 * Logs an administrator in with his card, then reads, burns or binds personal cards in a second
 * window, both windows sharing one card connector. The burn window's constructor opens the reader;
 * AdminLogin then runs the login window and keeps the administrator key, and from then on inserted
 * cards are read into Card and shown. Burn and Assign close the window with OK, which lets the
 * installed callback return Guid to its caller. The database hands out its keys enciphered under
 * the administrator key, so that key is put into Card before a card is read or written.
 */
#include "shell/SmartCardAdmin.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "shell/MakeUser.h"

using namespace qx::ui;

namespace {

TBytes bytes(std::string_view t) { return TBytes(t.begin(), t.end()); }



// Values are bound by parameter name and never become part of the SQL text.
TSelectedRows select(TqxSqlConnection& conn, const std::string& sql, const TSqlParamValues& params) {
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL(sql);
    for (const auto& [n, v] : params) q.ParamByName(n) = v;
    return OpenRows(q);
}

Edit* edit(Control* parent, const char* name, int x, int y, int w, bool secret = false) {
    auto* e = parent->add<Edit>(name);
    e->setBounds(x, y, w, 24);
    if (secret) e->setPasswordChar(U'*');
    return e;
}

Button* button(Control* parent, const char* name, const char* caption, int x, int y) {
    auto* b = parent->add<Button>(name);
    b->setCaption(caption);
    b->setBounds(x, y, 100, 28);
    return b;
}

} // namespace

// The order is fixed: PIN, two-step challenge, application code, key file; the first refusal ends
// it. AdminKey is assigned only on full success. ErrorText is filled for a failed connection or a
// refused PIN and stays empty for later refusals.
bool AdminCardLogin(TPCSCConnector& pc, TqxSqlConnection& conn, const std::string& Pin, std::string& AdminKey,
                    std::string& ErrorText) {
    if (!pc.Connect()) {
        ErrorText = "не удалось подкючиться к карте";
        return false;
    }
    int status = 0, tries = -1;
    if (!pc.SubmitPIN(bytes(Pin), status, tries)) {
        ErrorText = "неверный PIN";
        return false;
    }
    ErrorText.clear();
    TBytes random;
    pc.StartSession(status, random);
    // The card's random travels as hexadecimal text: 8 bytes become the 16 digits the server's
    // cipher demands, and another length brings no row. The row needs both columns: the card's
    // random enciphered under the card key, and a new terminal random for the card to answer.
    const TSelectedRows first =
        OpenCardLoginStep(conn, "select * from sys_admin_login(1, :Data)", {{"Data", qx::db::Value(BinToHex(random))}});
    if (first.Empty() || first.Rows[0].size() < 2) return false;
    TBytes answer;
    if (!pc.Authenticate(HexToBin(first.Rows[0][0].asString()), HexToBin(first.Rows[0][1].asString()), status, tries,
                         answer))
        return false;
    // The server deletes its stored challenge whether or not the answer is right, so another
    // attempt has to begin at step 1 again. A right answer brings the application code, which is
    // presented to the card before the key file is read; a wrong one brings no row.
    const TSelectedRows second =
        OpenCardLoginStep(conn, "select * from sys_admin_login(2, :Data)", {{"Data", qx::db::Value(BinToHex(answer))}});
    if (second.Empty() || !pc.SubmitAC1(HexToBin(second.Rows[0][0].asString()), status, tries)) return false;
    TBytes key;
    if (!pc.ReadUserFile(0, key, status)) return false;
    // The file's bytes are taken as characters, not converted: a valid key is 32 bytes, one for
    // each hexadecimal digit. Upper case gives the key a single spelling.
    const std::string k(key.begin(), key.end());
    if (!IsCardUserKey(k)) return false;
    AdminKey = UpperCaseRus(k);
    return true;
}

// ---------------------------------------------------------------------------

TfCSAdminBurnLogin::TfCSAdminBurnLogin(Component* owner, TPCSCConnector& Connector, TqxSqlConnection& Connection)
    : TFormKart(owner), pc_(Connector), conn_(Connection) {
    setCaption("вход администратора");
    setBounds(0, 0, 340, 250);
    setPosition(FormPosition::ScreenCenter);
    auto* l1 = add<Label>("Label1");
    l1->setCaption("вставьте карту администратора и введите PIN");
    l1->setBounds(8, 8, 320, 20);
    edPIN = edit(this, "edPIN", 8, 32, 200, true);
    Button1 = button(this, "Button1", "войти", 8, 64);
    Button1->setDefault(true);
    Button1->OnClick = [this](Component*) { Login(); };
    Button2 = button(this, "Button2", "выход", 116, 64);
    Button2->setModalResult(mr::Cancel);
    auto* g = add<GroupBox>("GroupBox1");
    g->setCaption("смена PIN-кода");
    g->setBounds(8, 100, 320, 110);
    auto* l2 = g->add<Label>("Label2");
    l2->setCaption("новый PIN:");
    l2->setBounds(8, 24, 110, 20);
    edNewPIN1 = edit(g, "edNewPIN1", 120, 22, 120, true);
    auto* l3 = g->add<Label>("Label3");
    l3->setCaption("подтверждение:");
    l3->setBounds(8, 52, 110, 20);
    edNewPIN2 = edit(g, "edNewPIN2", 120, 50, 120, true);
    Button3 = button(g, "Button3", "сменить", 120, 78);
    Button3->OnClick = [this](Component*) { ChangePin(); };
}

// The field is emptied before the PIN is tried, so each attempt has to be typed anew. An empty
// error text means the refusal came after the PIN step; the window then stays open without a
// message.
void TfCSAdminBurnLogin::Login() {
    std::string error;
    const std::string pin = edPIN->text();
    edPIN->setText("");
    if (AdminCardLogin(pc_, conn_, pin, AdminKey, error)) {
        setModalResult(mr::Ok);
    } else if (!error.empty()) {
        ShowInfo(error);
    }
}

// The old PIN comes from the same field that Login uses, and the card must accept it before the
// new one is written.
void TfCSAdminBurnLogin::ChangePin() {
    if (!pc_.Connect()) {
        ShowInfo("не удалось подкючиться к карте");
        return;
    }
    if (!AskQuestion("смена PIN-кода карты администратора", "Вы уверены, что хотите сменить PIN-код?")) return;
    int status = 0, tries = -1;
    if (!pc_.SubmitPIN(bytes(edPIN->text()), status, tries)) {
        ShowInfo("неверный старый PIN\n\rлибо ошибка доступа к карте");
        return;
    }
    // A mismatch returns with the fields still filled, so the entry can be corrected; they are
    // cleared once a change has been attempted.
    if (edNewPIN1->text() != edNewPIN2->text()) {
        ShowInfo("PIN коды не совпадают");
        return;
    }
    ShowInfo(pc_.ChangePIN(bytes(edNewPIN1->text()), status) ? "PIN-код изменен" : "ошибка смены PIN-кода");
    edPIN->setText("");
    edNewPIN1->setText("");
    edNewPIN2->setText("");
}

// ---------------------------------------------------------------------------

TfCSAdminBurn::TfCSAdminBurn(Component* owner, TqxSqlConnection& Connection,
                             std::shared_ptr<qx::devices::CardReaderSystem> System)
    : TFormKart(owner), pc(std::move(System)), conn_(Connection) {
    setCaption("Администрирование смарт-карт");
    setBounds(0, 0, 520, 430);
    setPosition(FormPosition::ScreenCenter);
    GroupBox1 = add<GroupBox>("GroupBox1");
    GroupBox1->setCaption("информация о карте (не вставлена)");
    GroupBox1->setBounds(8, 8, 500, 150);
    lbNewCard = GroupBox1->add<Label>("lbNewCard");
    lbNewCard->setBounds(8, 20, 300, 20);
    auto* l9 = GroupBox1->add<Label>("Label9");
    l9->setCaption("личная информация");
    l9->setBounds(8, 44, 140, 20);
    memoUserInfo_ = GroupBox1->add<Memo>("memoUserInfo_");
    memoUserInfo_->setReadOnly(true);
    memoUserInfo_->setBounds(150, 44, 340, 60);
    auto* l7 = GroupBox1->add<Label>("Label7");
    l7->setCaption("USER_KEY");
    l7->setBounds(8, 112, 140, 20);
    edGUID_ = edit(GroupBox1, "edGUID_", 150, 110, 340);
    edGUID_->setReadOnly(true);
    auto* g3 = add<GroupBox>("GroupBox3");
    g3->setCaption("данные для записи на карту");
    g3->setBounds(8, 164, 500, 140);
    auto* l6 = g3->add<Label>("Label6");
    l6->setCaption("личная информация");
    l6->setBounds(8, 24, 140, 20);
    memoUserInfo = g3->add<Memo>("memoUserInfo");
    memoUserInfo->setBounds(150, 22, 340, 70);
    auto* l2 = g3->add<Label>("Label2");
    l2->setCaption("PIN");
    l2->setBounds(8, 102, 140, 20);
    edPIN = edit(g3, "edPIN", 150, 100, 120, true);
    bResetPIN = button(g3, "bResetPIN", "сбросить PIN", 290, 98);
    bResetPIN->OnClick = [this](Component*) { ResetPin(); };
    auto* g4 = add<GroupBox>("GroupBox4");
    g4->setCaption("прожиг и привязка карты");
    g4->setBounds(8, 310, 500, 70);
    bAssign = button(g4, "bAssign", "привязать", 8, 28);
    bAssign->OnClick = [this](Component*) { Assign(); };
    bBurn = button(g4, "bBurn", "прожечь", 116, 28);
    bBurn->OnClick = [this](Component*) { Burn(); };
    bClose = button(g4, "bClose", "отмена", 224, 28);
    bClose->setModalResult(mr::Cancel);

    // The handlers change controls, so card events are queued and handed over by the timer every
    // 200 ms from the message loop. They are connected before Init and Open so that an event
    // raised there finds its handler.
    pc.OnCardInserted = [this](TPCSCConnector&) { CardInserted(); };
    pc.OnCardRemoved = [this](TPCSCConnector&) { CardRemoved(); };
    pc.QueueNotifications = true;
    auto* t = make<Timer>("tmrCard");
    t->setInterval(200);
    t->OnTimer = [this](Component*) { pc.ProcessNotifications(); };
    if (!pc.Init()) {
        ShowInfo("не удалось инициализировать кард-ридер");
        return;
    }
    pc.SetUseReaderNum(0);
    if (!pc.Open()) ShowInfo("ошибка доступа к кард-ридеру");
}

// The key is copied out while the login window still exists. AdminLogged is what makes
// CardInserted start reading cards.
bool TfCSAdminBurn::AdminLogin() {
    auto f = makeForm<TfCSAdminBurnLogin>(nullptr, pc, conn_);
    if (f->showModal() == mr::Ok) {
        AdminLogged = true;
        AdminKey = f->AdminKey;
    }
    return AdminLogged;
}

// No row, no column and NULL all give an empty string, so callers cannot tell them apart.
std::string TfCSAdminBurn::serverValue(const std::string& Sql, const std::string& Argument) {
    const TSelectedRows r = select(conn_, Sql, {{"A", qx::db::Value(Argument)}});
    return r.Empty() || r.Rows[0].empty() || r.Rows[0][0].isNull() ? std::string() : Trim(r.Rows[0][0].asString());
}

void TfCSAdminBurn::CardInserted() {
    // Before the login succeeds the card in the reader may be the administrator's own, which must
    // not be shown as a personal card.
    if (!AdminLogged) return;
    // Both the shown data and the data typed for writing are dropped, so nothing entered for one
    // card carries over to the next.
    memoUserInfo_->setText("");
    memoUserInfo->setText("");
    edGUID_->setText("");
    edPIN->setText("");
    Card.Pin.clear();
    Card.AdminKey = AdminKey;
    Card.CheckString.clear();
    Card.CheckStringEnc.clear();
    // Needed before ReadCardData: with the PIN cleared above, the identifier is read through the
    // issuer code. The argument is a mere template that the server function does not use; the
    // result is the issuer code enciphered under the administrator key.
    Card.IssuerCode = serverValue("select udf_XGetIC(:A) from setting", "0000000000000000");
    if (!pc.Connect()) {
        GroupBox1->setCaption("информация о карте (ошибка подключения)");
        return;
    }
    GroupBox1->setCaption("информация о карте (карта вставлена)");
    Card.ReadCardData();
    if (Card.IsNewCard()) {
        lbNewCard->setCaption("новая карта");
    } else {
        lbNewCard->setCaption("карта имеет владельца");
        memoUserInfo_->setText(Card.UserInfo);
        edGUID_->setText(Card.UserKey);
    }
}

// Only the caption changes; the fields keep the last card's data until another card is inserted.
void TfCSAdminBurn::CardRemoved() { GroupBox1->setCaption("информация о карте (не вставлена)"); }

// Writes nothing to the card: the account takes over the identifier read from it, and the caller
// receives it through Guid.
void TfCSAdminBurn::Assign() {
    if (!AskQuestion("подтверждение", "привязать карту к пользователю \n\r" + UserName + " ?")) return;
    if (!IsCardUserKey(Card.UserKey)) {
        ShowInfo("USER_KEY неправильный");
        return;
    }
    Guid = UpperCaseRus(Card.UserKey);
    setModalResult(mr::Ok);
}

void TfCSAdminBurn::Burn() {
    if (!AskQuestion("подтверждение", "записать данные на карту?")) return;
    Card.AdminKey = AdminKey;
    if (edPIN->text().empty()) {
        ShowInfo("введите PIN");
        return;
    }
    if (Trim(memoUserInfo->text()).empty()) {
        ShowInfo("заполните личную информацию");
        return;
    }
    Card.Pin = edPIN->text();
    edPIN->setText("");
    // Each burn gets a new 16-digit check string. The server enciphers it under the administrator
    // key stored in the database, giving a pair against which the key from the administrator's
    // card can be checked.
    Card.CheckString = RandomHex16("0000000000000000");
    Card.CheckStringEnc = serverValue("select udf_XGetCheckStringDES(:A) from setting", Card.CheckString);
    Card.IssuerCode = serverValue("select udf_XGetIC(:A) from setting", "0000000000000000");
    Card.TermKey = serverValue("select udf_XGetTermKey(:A) from setting", std::string(32, '0'));
    Card.CardKey = serverValue("select udf_XGetCardKey(:A) from setting", std::string(32, '0'));
    // The account's identifier takes precedence over the one read from the card, so rewriting
    // another owner's card binds it to this account. With an empty Guid the card's own identifier
    // is kept.
    if (!Guid.empty()) Card.UserKey = Guid;
    if (!IsCardUserKey(Card.UserKey)) {
        ShowInfo("USER_KEY неправильный");
        return;
    }
    Card.UserInfo = memoUserInfo->text();
    // The card is asked again here instead of relying on the label set at insertion.
    const bool ok = Card.IsNewCard() ? Card.Burn() : Card.Rewrite();
    Card.Pin.clear();
    if (!ok) {
        ShowInfo("ошибка " + TPCSCConnector::StatusText(Card.Status));
        return;
    }
    ShowMessage("успешно");
    setModalResult(mr::Ok);
}

void TfCSAdminBurn::ResetPin() {
    if (edPIN->text().empty()) {
        ShowInfo("введите PIN");
        return;
    }
    Card.AdminKey = AdminKey;
    int status = 0;
    // The order matters: a new card ends the chain at once, and the PIN is written only after the
    // card has accepted the issuer code, which stands in for the old PIN.
    const bool ok = !Card.IsNewCard() && Card.SubmitIssuerCode() && pc.WritePIN(bytes(edPIN->text()), status);
    edPIN->setText("");
    ShowInfo(ok ? "PIN-код изменен" : "ошибка смены PIN-кода");
}

void InstallSmartCardAdministration() {
    // The connection is looked up at each call, not at installation. Result is written only when
    // the window closes with OK, so a failed login or a cancelled window leaves the caller's value
    // untouched.
    SetBurnSmartCardWindow([](const std::string& Guid, const std::string& UserName, std::string& Result) {
        auto f = makeForm<TfCSAdminBurn>(nullptr, ConnectionByName(MainConnectionName));
        f->Guid = Guid;
        f->UserName = UserName;
        if (!f->AdminLogin()) return false;
        if (f->showModal() != mr::Ok) return false;
        Result = f->Guid;
        return true;
    });
}
