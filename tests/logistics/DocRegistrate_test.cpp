// The registration station over the program's database: the check of an
// entry with its codes, texts and logged refusals per mode, the input by
// scanner and keyboard, the registration, and the logins one employee after
// the other.

#include "logistics/DocRegistrate.h"

#include "trade/core/TradeCoreFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "users/UserPassword.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;
using qx::db::Value;

// Waybills 1001..1004 (numbers "Н1001"...); route sheet 50 (created) holds
// 1001 and 1002, sheet 51 (collecting) holds 1003; 1004 stands alone.
// Employees: K1 may register at the warehouse, K2 at the check point
// through its group 203.
class DocRegistrateTest : public TradeCoreFixture {
protected:
    // The base set-up runs first because the inserts need its database. Waybills and users are
    // written once for the suite, while the states that tests change are reset in SetUp.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        for (int id : {1001, 1002, 1003, 1004})
            CommonQuery(MainConnectionName, "INSERT INTO Main (Id, NDoc, Status) VALUES (:Id, :N, 1)",
                        {{"Id", Value(id)}, {"N", Value("Н" + std::to_string(id))}});
        // Only the hashes are stored with the users; the login tests type "secret" and "pw2"
        // themselves.
        const std::string k1 = HashUserPassword("secret", 1000), k2 = HashUserPassword("pw2", 1000);
        // Rights are kept as text, one "number=,value," line for each. K1 has value 2 for 335 but
        // only 1 for 336.
        CommonQuery(MainConnectionName,
                    "INSERT INTO Users (Id, UserCode, UserName, PassHash, UserRight) VALUES (201, 'K1', 'Кладовщик', :H, :R)",
                    {{"H", Value(k1)}, {"R", Value(std::string("335=,2,\r\n336=,1,"))}});
        CommonQuery(MainConnectionName, "INSERT INTO Users (Id, UserCode, UserName, IsGroup, UserRight) VALUES (203, 'G', 'КПП', 1, :R)",
                    {{"R", Value(std::string("336=,2,"))}});
        // K2 gets no UserRight of its own, so whatever lets it in at 336 has to come from group
        // 203, inserted just before.
        CommonQuery(MainConnectionName,
                    "INSERT INTO Users (Id, UserCode, UserName, PassHash, IdUserGroup) VALUES (202, 'K2', 'Охранник', :H, 203)",
                    {{"H", Value(k2)}});
    }
    // These tables are emptied and filled again for each test, so a registration made in one test
    // cannot change the states the next one starts from.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"DeliveryDocs", "DeliveryDocRows", "Main_AddInfo", "DeliveryDocsRegistration", "DeliveryDocsMessages"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO DeliveryDocs (Id, IdState) VALUES (50, 0)");
        exec("INSERT INTO DeliveryDocs (Id, IdState) VALUES (51, 1)");
        exec("INSERT INTO DeliveryDocRows (Id, IdDeliveryDocs, IdMain) VALUES (1, 50, 1001)");
        exec("INSERT INTO DeliveryDocRows (Id, IdDeliveryDocs, IdMain) VALUES (2, 50, 1002)");
        exec("INSERT INTO DeliveryDocRows (Id, IdDeliveryDocs, IdMain) VALUES (3, 51, 1003)");
        // MainShop only borrows the fixture's shop, which is why TearDown sets it back to null
        // before the base class cleans up.
        MainShop = shop.get();
    }
    void TearDown() override {
        // The loop walks a copy of the form list because freeing a form changes the application's
        // own list.
        for (Form* f : std::vector<Form*>(app().forms()))
            if (dynamic_cast<TfrmDocRegistrate*>(f) || dynamic_cast<TfrmDocRegistrateLogin*>(f)) f->free();
        // Scripts that were never used are dropped here, or they would answer the dialogs of the
        // next test.
        app().responder().clear();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Opens a station for user 201 without a login. Mode and kind of entry are set before
    // FormShow, which prepares the form from them. The caller may free the form; TearDown frees
    // the ones left.
    TfrmDocRegistrate& station(int Mode, bool ByDelivery) {
        // The counter gives each form its own name, so several stations can be open at the same
        // time.
        auto* f = app().createForm<TfrmDocRegistrate>("frmDocRegistrate" + std::to_string(++made_));
        f->ComputerName = "WS1";
        f->IdUser = 201;
        f->SetMode(Mode);
        f->SetByDelivery(ByDelivery);
        f->FormShow();
        return *f;
    }
    // Writes straight into the controls, past the scanner's filtering, so a test can enter unknown
    // or repeated waybills that BarCode() would not put in the list.
    static void enter(TfrmDocRegistrate& F, const std::string& Sheet, const std::vector<std::string>& Ids) {
        F.edtNDocDelivery->setText(Sheet);
        F.memNDocs->setLines(Ids);
    }
    // Returns the first value of the query as a number, so it also serves to read a single
    // IdState, not just counts.
    static int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    // Logs in through the dialog: code, password and the choice's button.
    static void login(const std::string& Code, const std::string& Password, bool Sheets = true) {
        // The values are captured by copy because the action runs later, when the dialog opens and
        // this function has long returned. Each call queues one script, and the scripts are used
        // in the order they were queued.
        app().responder().whenShown("frmDocRegistrateLogin").action([=](Form& f) {
            auto& d = static_cast<TfrmDocRegistrateLogin&>(f);
            d.edtCode->setText(Code);
            d.edtPassword->setText(Password);
            (Sheets ? d.btnDelivery : d.btnDocs)->click();
        });
    }
    int made_ = 0;
    // Queued after the logins to end the station's loop: once a user is refused or done, the login
    // dialog comes back and needs someone to leave it.
    static void leaveLogin() {
        app().responder().whenShown("frmDocRegistrateLogin").action([](Form& f) {
            static_cast<TfrmDocRegistrateLogin&>(f).btnExit->click();
        });
    }
};

TEST_F(DocRegistrateTest, TheCheckGivesItsCodeAndTextAndLogsTheRefusals) {
    // One entry with its expected answer; before is a statement run ahead of the check, or null.
    // Two cases give code 14: an id that is not in the system, which is listed in the text, and
    // 1004 typed twice, which exists, so the text names no id.
    struct Case {
        const char* name;
        int mode;
        bool sheets;
        std::string sheet;
        std::vector<std::string> ids;
        const char* before;
        int code;
        std::string text;
    } cases[] = {
        {"no waybills", 1, true, "50", {}, nullptr, -1, "Не введены номера накладных"},
        {"unknown waybill", 1, true, "50", {"1001", "9999"}, nullptr, 14, "Накладные отсутствуют в системе\nId=9999"},
        {"waybill typed twice", 1, false, "", {"1004", "1004"}, nullptr, 14, "Накладные отсутствуют в системе"},
        {"no such route sheet", 1, true, "77", {"1001"}, nullptr, 1, "Нет путевого листа с ID=77"},
        {"route sheet in another state", 2, true, "50", {"1001", "1002"}, nullptr, 2, "Этот путевой лист в состоянии Создан"},
        {"waybill of another sheet", 1, true, "50", {"1001", "1003"}, nullptr, 3,
         "Ввведены номера накладных не из этого путевого листа: \nН1003"},
        {"waybill registered already", 1, true, "50", {"1001", "1002"}, "UPDATE OR INSERT INTO Main_AddInfo (Id, IdState) VALUES (1002, 2) MATCHING (Id)",
         5, "Накладные уже зарегистрированы или находятся не в состоянии Создан\nН1002"},
        {"weight goods pass the warehouse again", 1, true, "50", {"1001", "1002"},
         "UPDATE OR INSERT INTO Main_AddInfo (Id, IdState, IsWeightGoods) VALUES (1002, 1, 1) MATCHING (Id)", 0, ""},
        {"waybill of the sheet missing", 1, true, "50", {"1001"}, nullptr, 4, "Ввведены не все номера накладных \nН1002"},
        {"the whole sheet", 1, true, "50", {"1001", "1002"}, nullptr, 0, ""},
        {"separate waybill of a sheet", 1, false, "", {"1001"}, nullptr, 10, "Накладные включены в маршрутный лист"},
        {"separate waybill in another state", 2, false, "", {"1004"}, nullptr, 15,
         "Накладные уже зарегистрированы или находятся не в состоянии Собирается"},
        {"separate waybill", 1, false, "", {"1004"}, nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are cleared for each case, so a state set by an earlier before statement or
        // an earlier refusal does not count in this one.
        exec("DELETE FROM Main_AddInfo");
        exec("DELETE FROM DeliveryDocsMessages");
        if (c.before) exec(c.before);
        TfrmDocRegistrate& f = station(c.mode, c.sheets);
        enter(f, c.sheet, c.ids);
        // Check() registers nothing: sheet 50 stays in state 0 even after an accepted case, and
        // the cases that follow rely on that.
        const TDeliveryCheck r = f.Check();
        EXPECT_EQ(r.Code, c.code);
        EXPECT_EQ(r.Text, c.text);
        // Refusals of the route sheet's and the waybills' own checks are kept.
        const bool logged = c.code > 0 && !(c.code == 14 && c.ids.size() == 2);
        // Code 0 and the negative -1 leave no message, nor do the two cases with code 14. A code
        // such as 3 leaves exactly one row.
        EXPECT_EQ(count("SELECT Count(*) FROM DeliveryDocsMessages"), logged ? 1 : 0);
        if (logged) {
            const TSelectedRows m = SelectRows(MainConnectionName,
                                               "SELECT IdError, IdState, IsByDelivery, IdUser, ComputerName, Description "
                                               "FROM DeliveryDocsMessages");
            EXPECT_EQ(m.Field(0, "IdError").asInt64(), c.code);
            // The message's IdState is the station's mode, not the sheet's state: for the sheet
            // refused in mode 2 the row holds 2, while the sheet itself is still at 0.
            EXPECT_EQ(m.Field(0, "IdState").asInt64(), c.mode);
            EXPECT_EQ(m.Field(0, "IsByDelivery").asInt64(), c.sheets ? 1 : 0);
            EXPECT_EQ(m.Field(0, "IdUser").asInt64(), 201);
            EXPECT_EQ(Trim(m.Field(0, "ComputerName").asString()), "WS1");
            std::string ids;
            // Joins the ids as the log does, with commas and no spaces: 1001 and 1003 give
            // "1001,1003".
            for (const std::string& i : c.ids) ids += (ids.empty() ? "" : ",") + i;
            // The parts are separated by CR LF, while the error text may hold a bare line feed of
            // its own. For separate waybills the sheet's part stays, with nothing after the equals
            // sign.
            EXPECT_EQ(m.Field(0, "Description").asString(), "Код ошибки=" + std::to_string(c.code) + "\r\nТекст ошибки=" +
                                                                c.text + "\r\nПутевой лист=" + c.sheet + "\r\nНакладные=" + ids);
        }
        f.free();
    }
}

TEST_F(DocRegistrateTest, ScannedAndTypedCodesGoWhereTheyBelong) {
    TfrmDocRegistrate& sheets = station(1, true);
    // Before a route sheet there is no list of waybills.
    EXPECT_FALSE(sheets.memNDocs->visible());
    // A plain number is a waybill, and with no route sheet entered yet it is refused instead of
    // being kept for later.
    sheets.BarCode("1001");
    EXPECT_EQ(sheets.lblError->caption(), "Штрихкод не распознан");
    // The prefix is cut off and the rest goes into the edit. No sheet 1234 exists in the data, so
    // scanning does not look it up; that is left to the check.
    sheets.BarCode("DV1234");
    EXPECT_EQ(sheets.edtNDocDelivery->text(), "1234");
    EXPECT_TRUE(sheets.memNDocs->visible());
    EXPECT_EQ(sheets.lblError->caption(), "");
    // These are the letters the D and L keys give in the Russian keyboard layout, here in lower
    // case. The new sheet replaces the one scanned before.
    sheets.BarCode("вд50");
    EXPECT_EQ(sheets.edtNDocDelivery->text(), "50");
    // Scanning the same waybill twice adds it once, so three scans leave two lines.
    sheets.BarCode("1001");
    sheets.BarCode("1001");
    sheets.BarCode("1002");
    EXPECT_EQ(sheets.memNDocs->lines(), (std::vector<std::string>{"1001", "1002"}));
    // A waybill's code must be a whole positive number: mixed letters, a minus sign and zero are
    // each refused.
    for (const char* bad : {"12ab", "-5", "0"}) {
        sheets.BarCode(bad);
        EXPECT_EQ(sheets.lblError->caption(), "Штрихкод не распознан") << bad;
    }
    // The route sheet's code typed into its edit.
    sheets.edtNDocDelivery->setText("DL77");
    // Setting the text does not move the focus, so the exit handler that cuts off the prefix is
    // called by hand.
    sheets.edtNDocDelivery->OnExit(sheets.edtNDocDelivery);
    EXPECT_EQ(sheets.edtNDocDelivery->text(), "77");

    TfrmDocRegistrate& waybills = station(1, false);
    EXPECT_FALSE(waybills.edtNDocDelivery->visible());
    EXPECT_TRUE(waybills.memNDocs->visible());
    // A station for separate waybills has no field for a sheet, so the code accepted by the other
    // station is unknown here.
    waybills.BarCode("DV1234");
    EXPECT_EQ(waybills.lblError->caption(), "Штрихкод не распознан");
    waybills.BarCode("1004");
    EXPECT_EQ(waybills.memNDocs->lines(), std::vector<std::string>{"1004"});
    EXPECT_EQ(waybills.lblMode->caption(), "Регистрация на складе по накладным");
    // Both stations are in mode 1; the caption differs by the kind of entry, and opening the
    // second station has not changed the first.
    EXPECT_EQ(sheets.lblMode->caption(), "Регистрация на складе по сводной накладной");
}

TEST_F(DocRegistrateTest, ARegistrationMovesTheSheetAndItsWaybillsOn) {
    TfrmDocRegistrate& f = station(1, true);
    // The waybills are entered in the reverse of their order on the sheet. The registrations must
    // follow the entry: 1002 first, then 1001.
    enter(f, "50", {"1002", "1001"});
    EXPECT_TRUE(f.Register());
    EXPECT_EQ(f.modalResult(), mr::Ok);
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT IsByDelivery, IdDelivery, IdMain, IdState, IdUser, ComputerName "
                                       "FROM DeliveryDocsRegistration ORDER BY Id");
    // A fatal check, because the lines below read rows 0 and 1 directly.
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_EQ(r.Field(0, "IdMain").asInt64(), 1002);
    EXPECT_EQ(r.Field(1, "IdMain").asInt64(), 1001);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.Field(i, "IsByDelivery").asInt64(), 1);
        EXPECT_EQ(r.Field(i, "IdDelivery").asInt64(), 50);
        // The state written is the station's mode: mode 1 takes the sheet from 0 to 1.
        EXPECT_EQ(r.Field(i, "IdState").asInt64(), 1);
        EXPECT_EQ(r.Field(i, "IdUser").asInt64(), 201);
    }
    EXPECT_EQ(count("SELECT IdState FROM DeliveryDocs WHERE Id = 50"), 1);
    // SetUp left Main_AddInfo empty, so the registration has to create these rows, not just update
    // them.
    EXPECT_EQ(count("SELECT Count(*) FROM Main_AddInfo WHERE IdState = 1 AND Id IN (1001, 1002)"), 2);
    f.free();

    // Separate waybills move on one by one.
    TfrmDocRegistrate& g = station(1, false);
    enter(g, "", {"1004"});
    EXPECT_TRUE(g.Register());
    EXPECT_EQ(count("SELECT IdState FROM Main_AddInfo WHERE Id = 1004"), 1);
    g.free();

    // Accounting may register a route sheet with a waybill missing after
    // confirming; the warehouse may not.
    exec("UPDATE DeliveryDocs SET IdState = 2 WHERE Id = 50");
    // Everything is put into state 2, the one a station in mode 3 accepts: as in the other modes,
    // the state before its own.
    exec("UPDATE Main_AddInfo SET IdState = 2");
    TfrmDocRegistrate& a = station(3, true);
    enter(a, "50", {"1001"});
    // The reply to the confirmation has to be set before Register(), which asks the question while
    // it runs.
    answer = 1;
    EXPECT_TRUE(a.Register());
    // The question begins with the text that the check gives for a missing waybill.
    EXPECT_EQ(boxes.back(), "Ввведены не все номера накладных \nН1002\rЗарегистрировать документы?");
    // The sheet moves from 2 to 3 although only 1001 was entered.
    EXPECT_EQ(count("SELECT IdState FROM DeliveryDocs WHERE Id = 50"), 3);
    a.free();
}

// Other stations register the same sheet between this one's check and its
// write: at the same stage (two warehouse stations scanning one sheet), and
// at this stage and the next (another check point, then accounting). The
// sheet and its waybills are registered at a stage once and never put back.
TEST_F(DocRegistrateTest, ASheetRegisteredOnAnotherStationMeanwhileIsNotRegisteredAgainNorPutBack) {
    // others holds the modes of the stations that get in between, in the order they register;
    // endState is where they leave the sheet.
    struct Case {
        int mode, startState;
        std::vector<int> others;
        int endState;
    };
    // In the first case another mode 1 station takes the sheet from 0 to 1. In the second the
    // sheet goes from 1 through 2 to 3, so a late write in mode 2 would put it back.
    for (const Case& c : {Case{1, 0, {1}, 1}, Case{2, 1, {2, 3}, 3}}) {
        SCOPED_TRACE(c.mode);
        exec("DELETE FROM DeliveryDocsRegistration");
        exec("DELETE FROM Main_AddInfo");
        exec("UPDATE DeliveryDocs SET IdState = :S WHERE Id = 50", {{"S", Value(c.startState)}});
        // In state 0 the waybills need no Main_AddInfo row; for a later stage they must stand at
        // the same state as the sheet or the check would refuse them.
        if (c.startState > 0)
            for (int id : {1001, 1002})
                exec("INSERT INTO Main_AddInfo (Id, IdState) VALUES (:Id, :S)", {{"Id", Value(id)}, {"S", Value(c.startState)}});
        TfrmDocRegistrate& here = station(c.mode, true);
        enter(here, "50", {"1001", "1002"});
        std::vector<bool> registered;
        // The probe runs inside Register(), after the check has passed. Registering the other
        // stations there makes the clash happen on every run, with no threads or timing.
        here.StepProbe = [&](const char* Step) {
            // Comparing through string_view compares the text; comparing the bare pointers would
            // not.
            if (std::string_view(Step) != "checked") return;
            for (int mode : c.others) {
                TfrmDocRegistrate& there = station(mode, true);
                enter(there, "50", {"1001", "1002"});
                registered.push_back(there.Register());
                there.free();
            }
        };
        EXPECT_FALSE(here.Register());
        // The others must all have succeeded, or the refusal here would prove nothing.
        EXPECT_EQ(registered, std::vector<bool>(c.others.size(), true));
        EXPECT_NE(here.ErrorText.find("Этот путевой лист в состоянии"), std::string::npos) << here.ErrorText;
        EXPECT_EQ(count("SELECT IdState FROM DeliveryDocs WHERE Id = 50"), c.endState);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Main_AddInfo WHERE IdState = " + std::to_string(c.endState)), 2);
        // Two rows for this mode, one for each waybill, both from the other station. A second
        // registration here would make four.
        EXPECT_EQ(count("SELECT COUNT(*) FROM DeliveryDocsRegistration WHERE IdState = " + std::to_string(c.mode)), 2);
        here.free();
    }
}

// Employees log in one after the other: a wrong password or a missing right
// brings the login back; the program's user keeps the rights it had.
TEST_F(DocRegistrateTest, TheStationServesEmployeesWithTheirOwnRights) {
    // The program's user has neither 335 nor 336, so the station can open only on the employee's
    // rights, and any change left in these would show in the text compared later.
    user.Rights.SetText("1=,101,\r\n96=,1,");
    const std::string rightsBefore = user.Rights.Text();
    // The scripts answer three login dialogs in a row: a wrong password, a right that does not
    // cover mode 335, and the login that works.
    login("K1", "wrong");
    login("K2", "pw2");  // the check point's right only
    login("K1", "secret");
    std::string shownUser;
    app().responder().whenShown("frmDocRegistrate").action([&](Form& f) {
        auto& s = static_cast<TfrmDocRegistrate&>(f);
        shownUser = s.lblUserName->caption();
        s.BarCode("DV50");
        s.BarCode("1001");
        s.BarCode("1002");
        s.Button1->click();
    });
    leaveLogin();
    ShowDocRegistrateForm(*shop, 335);
    // No script may be left over: this proves that each refused login brought the dialog back and
    // that it returned after the registration.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(shownUser, "Кладовщик");
    EXPECT_EQ(count("SELECT Count(*) FROM DeliveryDocsRegistration WHERE IdUser = 201 AND IdState = 1"), 2);
    // Compared as text, so even a changed order of the program user's rights would be noticed.
    EXPECT_EQ(user.Rights.Text(), rightsBefore);

    // At the check point the group's right lets K2 in.
    login("K2", "pw2");
    app().responder().whenShown("frmDocRegistrate").action([&](Form& f) {
        shownUser = static_cast<TfrmDocRegistrate&>(f).lblUserName->caption();
        static_cast<TfrmDocRegistrate&>(f).Button2->click();
    });
    leaveLogin();
    ShowDocRegistrateForm(*shop, 336);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(shownUser, "Охранник");
    EXPECT_EQ(user.Rights.Text(), rightsBefore);
    // The registration's two print forms are allowed to the program's user,
    // once however often a station opens.
    EXPECT_EQ(user.ReportRights.Text(), ",810851,\r\n,810852,\r\n");
}

TEST_F(DocRegistrateTest, FiveFailedLoginsMakeTheStationWait) {
    auto* f = app().createForm<TfrmDocRegistrate>("frmDocRegistrate");
    f->SetMode(1);
    auto clock = std::chrono::steady_clock::now();
    // The station asks this function for the time, so the test can move the clock forward without
    // waiting.
    f->Now = [&] { return clock; };
    for (int i = 0; i < 5; ++i) login("K1", "wrong");
    login("K1", "secret");  // refused: the station waits
    leaveLogin();
    // A single Login() call goes through all seven dialogs: five wrong passwords, the right one
    // during the wait, and the exit that makes it return false.
    EXPECT_FALSE(f->Login());
    // Exactly one box: the five wrong passwords show none, and the message comes at the sixth
    // attempt even though its password is right.
    EXPECT_EQ(boxes, std::vector<std::string>{"Слишком много неудачных попыток входа. Повторите вход через 30 секунд"});
    // One second more than the 30 the message names, so the wait is over.
    clock += std::chrono::seconds(31);
    // Leaving the dialog has set IsExit; it is cleared by hand before the same form logs in again.
    f->IsExit = false;
    login("K1", "secret");
    EXPECT_TRUE(f->Login());
    EXPECT_EQ(f->IdUser, 201);
    f->free();
}

// The station's clock, the colour of its mode, and the login dialog's
// report buttons, which run their stored scripts and leave the dialog open.
TEST_F(DocRegistrateTest, TheClockTheModeAndTheReportButtons) {
    TfrmDocRegistrate& f = station(2, true);
    // "dd.mm.yyyy hh:nn"
    EXPECT_EQ(f.lblDate->caption().size(), 16u);
    // The first ten characters are the date; a space and five for the time make up the 16 checked
    // above.
    EXPECT_EQ(f.lblDate->caption().substr(0, 10), FormatDateTime("dd.mm.yyyy", TDateTime::today()));
    EXPECT_TRUE(f.Timer1->enabled());
    EXPECT_EQ(f.Timer1->interval(), 6000);
    // The handler is called directly, so the form still exists and its timer and colour can be
    // checked afterwards.
    f.FormClose();
    EXPECT_FALSE(f.Timer1->enabled());
    EXPECT_EQ(f.Panel1->color(), Color(0xF0CAA6));

    // Ids 71 and 72 are freed first so that the inserts cannot collide with stored scripts. Only
    // two of the three report buttons get a script.
    exec("DELETE FROM ListScripts WHERE Id IN (71, 72)");
    exec("INSERT INTO ListScripts (Id, Name) VALUES (71, 'OTGRBYONEML')");
    exec("INSERT INTO ListScripts (Id, Name) VALUES (72, 'NOTOTGRML')");
    std::vector<int> ran;
    // Replaces the running of a script with a note of its id, so the test sees which ones were
    // asked for and in what order.
    f.RunScript = [&](int Id) { ran.push_back(Id); };
    app().responder().whenShown("frmDocRegistrateLogin").action([](Form& d) {
        auto& l = static_cast<TfrmDocRegistrateLogin&>(d);
        l.btnReportML->click();
        l.btnReportPeriod->click();  // no such script: nothing runs
        l.btnMLToShip->click();
        // No result is set after three clicks, which means the dialog is still open; only the exit
        // button below closes it.
        EXPECT_EQ(l.modalResult(), mr::None);
        l.btnExit->click();
    });
    EXPECT_FALSE(f.Login());
    EXPECT_TRUE(f.IsExit);
    // The buttons find their scripts by name and pass on the id: OTGRBYONEML gives 71 and
    // NOTOTGRML gives 72. The button in between adds nothing.
    EXPECT_EQ(ran, (std::vector<int>{71, 72}));
    // SetUp does not clear ListScripts, so the test removes its own rows.
    exec("DELETE FROM ListScripts WHERE Id IN (71, 72)");
}

} // namespace
