// The window of one personal account, driven headless key by key over the
// salary tables of the enterprise database and the workstation's local
// table of its rows: opened from the list of the period's accounts for
// viewing and for editing, its pages, row corrections, days and hours,
// calculation notes, another period, the lock and the question on closing.

#include "salary/accounts/forms/PersonalAccount.h"

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/StrProc.h"
#include "core/script/Registry.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Menus.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/PASheetByDays.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/PersonalAccountList.h"
#include "salary/payroll/ShopSalary.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "references/ReferenceSettings.h"
#include "references/ShopAnyTableSprInfo.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "support/OtherWorkstation.h"
#include "support/UsersGridLayouts.h"
#include "ui/base/qxInsertRecord.h"
#include "script/library/csScripter.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/InfoMemo.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Each test runs on the same small enterprise: one employee with an account in March (101) and one
// in February (201), filled by SetUp before the shop loads its settings. Tests register what a
// modal window is to do before the key or call that shows it, since that call returns only after
// the window has closed. Message boxes go through one handler, which collects their texts in boxes
// and answers from reply.
class PersonalAccountTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The application object is shared between tests, so it is reset before use. In scripted
        // mode windows are driven by the responder and not by a user.
        app().reset();
        app().setMode(InteractionMode::Scripted);
        MainShop = shop.get();
        // The window's local table is created in this directory, where one test counts its files.
        shop->TempDir = dir.path().string();
        // The rows below have fixed ids, so the tables are emptied first. A row left from before
        // would collide with them or change the record counts the tests compare.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmployeeList", "sl_EmployeeKart",
                              "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_PABuhSchets", "sl_InOutList",
                              "sl_SheetColumnList", "sl_WTNormList", "sl_PARecordSource", "sl_WTNormContents", "sl_DivisionList",
                              "BuhPlanSchet", "DefineSprFields", "DefineSprInAnyTable"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The rights are text, a task number followed by its list of allowed actions. Task 4503 is
        // the one the list of accounts is opened with.
        user.Rights.SetText("3=,4503,\r\n4503=,1,2,3,24,4221,\r\n");
        // Season 1, March, is the period of the account under test. Season 2, February, serves the
        // tests that look into another period. Both list division 5, the division of the
        // employee's card.
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status, DivisionList) VALUES (1, "
             "'Март', '01.03.2024', '31.03.2024', 1, 0, '5,')");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status, DivisionList) VALUES (2, "
             "'Февраль', '01.02.2024', '29.02.2024', 2, 0, '5,')");
        exec("INSERT INTO sl_DivisionList (Id, Code, Name) VALUES (5, '5', 'Бухгалтерия')");
        exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (100, '100', 'Петров Петр Петрович', 0)");
        // The card (1) belongs to employee 100. The two ids differ on purpose of the checks: the
        // windows opened from the account must receive the right one of them.
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWTNorm, IdDivision, Status) VALUES (1, 100, '17', 3, "
             "5, 0)");
        // NHour 8 is what turns hours into days when days and hours are entered, and IdIONight 26
        // is the accrual that night hours are put under.
        exec("INSERT INTO sl_WTNormList (Id, Code, Name, NHour, IdIONight) VALUES (3, '1', 'Пятидневка', 8, 26)");
        // The March norm of 21 days and 168 hours is 21 times 8. The same figures stand in the
        // time rows that row() writes.
        exec("INSERT INTO sl_WTNormContents (Id, IdWTNorm, IdSeason, QDays, QHours) VALUES (1, 3, 1, 21, 168)");
        // Type 1 is a column counted in days and type 2 one counted in hours, the same coding as
        // SheetTypeTime in the account's rows.
        for (const auto& [id, code, name, type] :
             std::vector<std::tuple<int, const char*, const char*, int>>{{11, "РД", "Рабочие дни", 1},
                                                                         {12, "РЧ", "Рабочие часы", 2},
                                                                         {14, "НЧ", "Ночные часы", 2}})
            exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, LetWithoutIO) VALUES (:Id, :C, :N, :T, "
                 "2)",
                 {{"Id", id}, {"C", std::string(code)}, {"N", std::string(name)}, {"T", type}});
        // The sign in Type_IO tells an accrual from a deduction. Kind 26 alone has a sheet column,
        // 14, so a row of this kind also carries time in hours.
        for (const auto& [id, code, name, type, column] :
             std::vector<std::tuple<int, const char*, const char*, const char*, int>>{
                 {21, "100", "Оклад", "+", 0}, {22, "200", "НДФЛ", "-", 0}, {26, "600", "Ночные", "+", 14}})
            exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, IsSummary, Status) VALUES (:Id, :C, "
                 ":N, :T, :S, 1, 0)",
                 {{"Id", id}, {"C", std::string(code)}, {"N", std::string(name)}, {"T", std::string(type)},
                  {"S", column}});
        exec("INSERT INTO BuhPlanSchet (Id, Schet, Name) VALUES (31, '26', 'Общехозяйственные')");
        exec("INSERT INTO BuhPlanSchet (Id, Schet, Name) VALUES (32, '44', 'Расходы на продажу')");
        // The figures agree with the rows below: 100 + 42000 - 5460 - 0 = 36640. Status 1 marks
        // the account as calculated; tests look for it to stay 1 or to fall to 0.
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, IdWTNorm, SummaRate, Balance0, SumIn, "
             "SumOut, SumGiven, BalanceEnd, Status) VALUES (101, 1, 1, 3, 42000, 100, 42000, 5460, 0, 36640, 1)");
        // The February account belongs to the same card and has no rows of its own. Tests that
        // need some insert them.
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (201, 2, 1, 1)");
        // Two rows with sums and two with time: 1001 and 1002 are listed on the first page, 1003
        // and 1004 on the sheet page. The tax is 13 % of 42000, which is 5460.
        row(1001, 21, 0, 0, "42000", 1, "");
        row(1002, 22, 0, 0, "5460", 1, "Облагаемый доход 42000.00\r\nСтавка налога 13 %");
        row(1003, 0, 11, 1, "0", 0, "");
        row(1004, 0, 12, 2, "0", 0, "");
        // Loading comes after the inserts, so that the services start from the tables as filled
        // here. The two services can be asked for only once the modules are loaded.
        shop->LoadSettingsAndModules();
        auto* salary = ShopSalary(*shop);
        ASSERT_NE(salary, nullptr);
        sheet = salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
        accounts = salary->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
        ASSERT_TRUE(sheet && accounts);
        // The flags are set after loading so that every test starts from the same mode: time is
        // not kept by days and cost accounts are in use. Tests of days and hours switch the first
        // one on themselves.
        sheet->IsSheetByDays = false;
        accounts->UseBuhSchet = true;
        qx::modules::InstallModuleWindowHooks(true);
        // The previous handler is kept for TearDown. The new one captures this, so it must not
        // outlive the test object.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            for (const DialogButton& b : r.buttons)
                if (!reply.empty() && b.caption == reply) {
                    reply.clear();
                    return b.result;
                }
            return DefaultAnswer(r);
        });
        // Texts gathered while the enterprise was being set up are dropped, so a test can compare
        // boxes with an exact list.
        boxes.clear();
    }
    void TearDown() override {
        // The handler goes back first, so that a question raised while the leftover windows close
        // no longer reaches this test's lambda.
        SetMessageHandler(handler);
        for (Form* f : app().openForms()) f->close();
        app().reset();
        // MainShop is a plain pointer to the fixture's shop and is cleared before the base class
        // tears down.
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Writes a row of account 101 dated to the whole of March. TimeKind decides the time as well:
    // 1 gives 21 days, 2 gives 168 hours and any other value gives 0. IdRecordSource 0 means that
    // no document made the row, so it may be edited and deleted.
    static void row(int Id, int IdInOut, int Column, int TimeKind, const char* EndSum, int Status, const char* Prim) {
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, SheetTypeTime, "
             "EndSum, Status, IdRecordSource, IdConstInOut, DateBegin, DateEnd, IOPrim) VALUES (:Id, 101, :IO, :C, :T, "
             ":K, :S, :St, 0, 0, '01.03.2024', '31.03.2024', :P)",
             {{"Id", Id}, {"IO", IdInOut}, {"C", Column}, {"T", TimeKind == 1 ? 21 : TimeKind == 2 ? 168 : 0},
              {"K", TimeKind}, {"S", std::string(EndSum)}, {"St", Status}, {"P", std::string(Prim)}});
    }
    // Opens account 101 modally and runs Visit on the shown window; the
    // window is then closed with Result.
    void open(bool ReadOnly, const std::function<void(TfrmPersonalAccount&)>& Visit, ModalResult Result = mr::Cancel) {
        // Without this flag a window that never opened would let the test pass, because none of
        // the checks inside Visit would have run. An ASSERT that fails inside Visit leaves just
        // the lambda; the window is still closed and the test body goes on.
        bool visited = false;
        app().responder().whenShown("frmPersonalAccount").action([&](Form& f) {
            visited = true;
            Visit(dynamic_cast<TfrmPersonalAccount&>(f));
        }).result(Result);
        // Blocks until the window is closed. A Visit that ends with Ctrl+Enter closes the window
        // itself and passes mr::None; one that leaves it open relies on mr::Cancel, which in an
        // editable window brings up the closing question.
        ShowPersonalAccountWindow(101, ReadOnly, "", false);
        EXPECT_TRUE(visited);
    }
    // Gives the text as the grid shows it, for example "Рассчитана" for status 1, and not the
    // stored value. It reads the current row, so locate comes first.
    static std::string cell(TfrmPersonalAccount& W, const char* Field) {
        return W.qPersonalAccount.fieldByName(Field).displayText();
    }
    // Moves the window's cursor, and the keys pressed next act on that row. Rows of the page not
    // shown are not found.
    static bool locate(TfrmPersonalAccount& W, int Id) {
        return W.qPersonalAccount.locate("Id", qx::db::Value(Id));
    }
    // A user-defined table over one of the program's tables, its fields
    // listed.
    void definition(const std::string& Name, const std::string& Table, const std::vector<const char*>& Fields) {
        // The same object writes first the table and then its fields. The id returned by
        // WriteTable ties the fields to the table, so the table has to be written first.
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = Name;
        info.SetTableName(Table);
        info.SetFieldName(Fields.front());
        const int id = info.WriteTable();
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, UpperCaseRus(Table));
        // The settings made before the loop hold for every field; the loop changes the name and
        // the note. ShowInReestr is set so that the field appears as a column of the reference's
        // list.
        for (const char* f : Fields) {
            info.SetFieldName(f);
            info.FieldNote = f;
            info.ShowInReestr = 1;
            info.WriteField();
        }
    }
    // Reads the row from the enterprise table and not from the open window, so it shows what was
    // really saved. Field goes into the statement as text and has to be a column name; the id is a
    // parameter.
    qx::db::Value stored(const std::string& Field, int Id) {
        return value("SELECT " + Field + " FROM sl_PersonalAccount WHERE Id = :Id", {{"Id", Id}});
    }

    // Both services belong to the shop and are fetched anew for each test.
    TSalaryWorkTimeSheet* sheet = nullptr;
    TSalaryPersonalAccounts* accounts = nullptr;
    MessageHandler handler;
    // The caption of the button to press in the next box that has one. Empty means the default
    // answer, and the handler empties it after use.
    std::string reply;
    qx::test::TempDir dir;
};

// Enter in the list opens the account to look at: "Ok" hidden, "Выход",
// the changing commands hidden and no question on closing.
TEST_F(PersonalAccountTest, EnterInTheListOpensTheAccountViewOnly) {
    ShowPersonalAccountListWindow(1, 4503, false);
    TfrmPersonalAccountList* list = nullptr;
    // The list is not modal: the call above returns with it open, and it is found among the open
    // forms by its type.
    for (Form* f : app().openForms())
        if (auto* l = dynamic_cast<TfrmPersonalAccountList*>(f)) list = l;
    ASSERT_TRUE(list);
    // This enterprise has no reference definition of the cards.
    boxes.clear();
    EXPECT_TRUE(list->itemEnter->visible());
    EXPECT_TRUE(list->btnEdit->visible());
    bool visited = false;
    app().responder().whenShown("frmPersonalAccount").action([&](Form& f) {
        visited = true;
        auto& w = dynamic_cast<TfrmPersonalAccount&>(f);
        EXPECT_EQ(w.caption(), "Лицевой счет. 17 Петров Петр Петрович. Март");
        EXPECT_TRUE(w.IsReadOnly);
        EXPECT_FALSE(w.BtnOk->visible());
        EXPECT_EQ(w.BtnCancel1->caption(), "Выход");
        // Buttons are looked up by the value of their enumerator. Insert, delete and edit have to
        // be gone, not merely greyed.
        for (TNavigateBtn1 b : {nbInsert1, nbDelete1, nbEdit1}) EXPECT_FALSE(w.nav->Buttons(int(b))->visible());
        for (MenuItem* i : {w.itemEditSumma, w.itemEditSaldo, w.itemShiftIns}) EXPECT_FALSE(i->visible());
        // Recalculation stays in the menu but is disabled, unlike the commands above, which are
        // hidden.
        EXPECT_FALSE(w.itemRecalc->enabled());
        EXPECT_EQ(w.itemEditSchets->caption(), "Просмотр счетов затрат");
        EXPECT_EQ(w.lblDivision->caption(), "Бухгалтерия");
        EXPECT_EQ(w.lblWTNorm->caption(), "Пятидневка");
        EXPECT_EQ(w.lblWTNormDay->caption(), "21");
        // The expected text goes through FormatMoney as well, so the check does not depend on the
        // separators in use.
        EXPECT_EQ(w.lblBalanceEnd->caption(), FormatMoney(*Currency::parse("36640")));
        // Two of the account's four rows: the first page leaves out the time rows 1003 and 1004.
        EXPECT_EQ(w.qPersonalAccount.recordCount(), 2);
        ASSERT_TRUE(locate(w, 1001));
        EXPECT_EQ(cell(w, "Status"), "Рассчитана");
        // Ctrl+M on the tax row: its calculation notes, line by line.
        std::vector<std::string> notes;
        app().responder().whenShown("TfrmInfoMemo").action([&notes](Form& m) {
            notes = static_cast<TfrmInfoMemo&>(m).Memo->lines();
        }).result(mr::Ok);
        // The responder is registered before the key is pressed, since the memo is modal. The
        // notes are the row's IOPrim, broken at its line ends into two lines.
        ASSERT_TRUE(locate(w, 1002));
        w.setActiveControl(w.grd1);
        w.pressKey('M', shift::Ctrl);
        EXPECT_EQ(notes, (std::vector<std::string>{"Облагаемый доход 42000.00", "Ставка налога 13 %"}));
        // Shift+F4 changes nothing here.
        w.pressKey(vk::F4, shift::Shift);
        EXPECT_EQ(cell(w, "Status"), "Рассчитана");
    }).result(mr::Cancel);
    // March has one account, so the list stands on 101 and Enter opens that one.
    list->setActiveControl(list->grd);
    list->pressKey(vk::Return);
    EXPECT_TRUE(visited);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 101").asInt64(), 1);
}

// The page "Табель" (Ctrl+F3) lists only time rows and offers no insert or
// edit; "Ok" with no change writes nothing and keeps the account's status.
TEST_F(PersonalAccountTest, TheSheetPageAndOkWithNoChange) {
    open(false, [&](TfrmPersonalAccount& w) {
        EXPECT_TRUE(w.BtnOk->visible());
        EXPECT_TRUE(w.nav->Buttons(int(nbInsert1))->visible());
        // The bar's refresh, print and export stand beside the preview.
        for (TNavigateBtn1 b : {nbRefresh1, nbPrint1, nbExcel1, nbSeparate2, nbPreview1})
            EXPECT_TRUE(w.nav->Buttons(int(b))->visible()) << int(b);
        ASSERT_TRUE(w.grd1->columnByField("Status"));
        EXPECT_EQ(w.grd1->columnByField("Status")->alignment(), Alignment::Left);
        w.setActiveControl(w.grd1);
        // Ctrl+F3 switches between the two pages. The same key brings the first page back further
        // down.
        w.pressKey(vk::F3, shift::Ctrl);
        EXPECT_EQ(w.pgc->activePage(), w.tsSheet);
        // These are now the two time rows, 1003 and 1004. Both pages use the same dataset, which
        // is why the count and locate are repeated after the switch.
        EXPECT_EQ(w.qPersonalAccount.recordCount(), 2);
        ASSERT_TRUE(locate(w, 1003));
        EXPECT_EQ(cell(w, "NameSheet"), "Рабочие дни");
        EXPECT_EQ(cell(w, "SheetTime"), "21");
        EXPECT_FALSE(w.nav->Buttons(int(nbInsert1))->visible());
        EXPECT_FALSE(w.nav->Buttons(int(nbEdit1))->visible());
        w.pressKey(vk::F3, shift::Ctrl);
        EXPECT_EQ(w.pgc->activePage(), w.tsIO);
        // Ctrl+Enter is "Ok" from the keyboard and closes the window, hence mr::None below.
        w.pressKey(vk::Return, shift::Ctrl);
    }, mr::None);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // Saving a change sets this status to 0, as the correction test shows, so 1 proves that "Ok"
    // found nothing to write.
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 101").asInt64(), 1);
    EXPECT_EQ(stored("Status", 1001).asInt64(), 1);
    // The lock went with the window.
    EXPECT_TRUE(shop->LockDoc("sl_EmpKartBySeason", 101, false, 0));
    // The check above took the lock itself and has to give it back.
    shop->UnLockDoc("sl_EmpKartBySeason", 101);
}

// Closing an editable window asks; "Отмена" keeps it, "Нет" closes it
// without writing.
TEST_F(PersonalAccountTest, TheCloseQuestionsCancelKeepsTheWindow) {
    open(false, [&](TfrmPersonalAccount& w) {
        ASSERT_TRUE(locate(w, 1002));
        reply = "Отмена";
        // The close question is called directly, as closing the window would call it. False means
        // that the window must stay.
        EXPECT_FALSE(w.FormCloseQuery());
        EXPECT_EQ(boxes, std::vector<std::string>{"Сохранить изменения в лицевом счете ?"});
        // This reply is for the second question, raised when open() closes the window with
        // mr::Cancel after this lambda. Together with the first that makes the two boxes counted
        // below.
        reply = "Нет";
    });
    EXPECT_EQ(boxes.size(), 2u);
}

// Shift+F4 on a deduction corrects its sum: "Исправлена", written on "Ok";
// the account is to be calculated again.
TEST_F(PersonalAccountTest, ADeductionCorrectedByShiftF4IsMarkedCorrected) {
    open(false, [&](TfrmPersonalAccount& w) {
        ASSERT_TRUE(locate(w, 1002));
        w.setActiveControl(w.grd1);
        app().responder().whenShown("frmPersonalAccountKart").action([](Form& f) {
            auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
            // The card names the sum by the kind of the row: 1002 is a deduction, and its kind
            // cannot be switched to an accrual.
            EXPECT_EQ(k.Label3->caption(), "Сумма удержано");
            EXPECT_FALSE(k.cmbType_IO->enabled());
            EXPECT_EQ(k.edtSumma->Exact(), Currency(5460));
            k.setActiveControl(k.edtSumma);
            // The old 5460 is selected so that typing replaces it, and Tab leaves the field so
            // that the new sum is taken over before the card closes.
            k.edtSumma->selectAll();
            k.typeText("5000");
            k.pressKey(vk::Tab);
        }).result(mr::Ok);
        w.pressKey(vk::F4, shift::Shift);
        EXPECT_EQ(w.itemEditSumma->caption(), "Корректировка суммы удержано");
        EXPECT_EQ(cell(w, "Status"), "Исправлена");
        // Deductions show their sum in EndSumOut and accruals in EndSumIn. Both are stored in the
        // one column EndSum, which is checked after saving.
        EXPECT_EQ(Currency::fromRaw(w.qPersonalAccount.fieldByName("EndSumOut").asCurrency()), Currency(5000));
        w.pressKey(vk::Return, shift::Ctrl);
    }, mr::None);
    EXPECT_EQ(stored("Status", 1002).asInt64(), 2);
    EXPECT_EQ(stored("EndSum", 1002).toMoney(), Currency(5000));
    // The account falls from 1 to 0 because its totals no longer follow from its rows.
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 101").asInt64(), 0);
}

// A refused write keeps the window and its rows: the user removes the row
// at fault and saves again.
TEST_F(PersonalAccountTest, AFailedSaveKeepsTheWindowAndItsRows) {
    // Another account's row holds the id the new row takes.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum, Status) VALUES (5001, 201, 21, 0, 0)");
    open(false, [&](TfrmPersonalAccount& w) {
        // The new row is written straight into the window's dataset so that its id can be chosen.
        // 5001 is taken in the enterprise table by account 201, and the insert on saving must fail
        // on it.
        w.qPersonalAccount.append();
        w.qPersonalAccount.fieldByName("Id").setValue(qx::db::Value(5001));
        w.qPersonalAccount.fieldByName("IdInOut").setValue(qx::db::Value(21));
        w.qPersonalAccount.fieldByName("Type_IO").setValue(qx::db::Value(std::string("+")));
        w.qPersonalAccount.Post();
        ASSERT_TRUE(locate(w, 1002));
        // A second, valid change waits beside the faulty one. It shows below that the failed save
        // did not lose it.
        w.qPersonalAccount.edit();
        w.qPersonalAccount.fieldByName("Status").setValue(qx::db::Value(2));
        w.qPersonalAccount.Post();
        w.setActiveControl(w.grd1);
        w.pressKey(vk::Return, shift::Ctrl);
        ASSERT_EQ(boxes.size(), 1u);
        // No modal result means that "Ok" did not close the window. All three rows are still
        // there: 1001, 1002 and 5001.
        EXPECT_EQ(w.modalResult(), mr::None);
        EXPECT_EQ(w.qPersonalAccount.recordCount(), 3);
        ASSERT_TRUE(locate(w, 5001));
        // Answers the question asked before a row is deleted. With the faulty row gone the second
        // Ctrl+Enter saves and closes.
        reply = "Да";
        w.navBtnDelete();
        w.pressKey(vk::Return, shift::Ctrl);
    }, mr::None);
    EXPECT_EQ(stored("Status", 1002).asInt64(), 2);
    // Removing the row here must not delete the row with the same id that belongs to account 201.
    EXPECT_EQ(stored("IdEmpKartBySeason", 5001).asInt64(), 201);
}

// A row made by a source is refused with the source named; another row
// goes after the question, and "Ok" deletes it; the window's local table
// goes with the window.
TEST_F(PersonalAccountTest, ARowWithASourceIsRefusedAnotherIsDeletedAfterTheQuestion) {
    exec("INSERT INTO sl_PARecordSource (Id, Name) VALUES (2, 'Импорт из табеля')");
    // The row gets its source before the window is opened, because the window works on a copy of
    // the rows made when it opens.
    exec("UPDATE sl_PersonalAccount SET IdRecordSource = 2 WHERE Id = 1001");
    // Counts the files whose name contains SLPA_, whatever the case. A local table may consist of
    // more than one file, so inside the window at least one is expected and afterwards none.
    const auto localTables = [this] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (UpperCaseRus(entry.path().filename().string()).find("SLPA_") != std::string::npos) ++n;
        return n;
    };
    open(false, [&](TfrmPersonalAccount& w) {
        EXPECT_GE(localTables(), 1);
        ASSERT_TRUE(locate(w, 1001));
        w.nav->Buttons(int(nbDelete1))->click();
        EXPECT_EQ(boxes, std::vector<std::string>{"Операция запрещена. Все изменения производятся через документ: "
                                                  "Импорт из табеля"});
        // Editing is refused just like deleting. The second box is counted, and the row count
        // shows that nothing was removed.
        w.nav->Buttons(int(nbEdit1))->click();
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_EQ(w.qPersonalAccount.recordCount(), 2);
        ASSERT_TRUE(locate(w, 1002));
        // Row 1002 has no source, so the question is asked instead of a refusal, and "Да" answers
        // it.
        reply = "Да";
        w.nav->Buttons(int(nbDelete1))->click();
        EXPECT_EQ(boxes.back(), "Удалить запись из лицевого счета?");
        EXPECT_EQ(w.qPersonalAccount.recordCount(), 1);
        // Up to here the deletion exists only in the window. "Ok" carries it over to the
        // enterprise table.
        w.pressKey(vk::Return, shift::Ctrl);
    }, mr::None);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 1002").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 1001").asInt64(), 1);
    EXPECT_EQ(localTables(), 0);
}

// A bonus document's row of the account written on another workstation
// while the window is open: left alone here, it keeps what was written
// there (a new sum, the closing, its deletion); corrected or deleted here,
// it refuses the save and nothing is written.
TEST_F(PersonalAccountTest, ARowWrittenOnAnotherWorkstationStaysOrRefusesTheSave) {
    // A second connection to the same database, used below under the name OtherWorkstation. It has
    // to live as long as the statements run through it.
    qx::test::OtherWorkstation other(*conn);
    const std::string refusal =
        "Запись лицевого счета изменена на другой рабочей станции. Обновите данные на Вашем экране.";
    // What the user of this window does with row 1005 after the other workstation has changed it.
    enum class Here { Leaves, Corrects, Deletes };
    struct Case {
        const char* Other;
        Here Does;
        // Summa/EndSum/Status of the row after the save, "-" when gone.
        const char* Left;
    };
    // In the first three cases the row is left alone, and the other workstation's write must
    // survive the save. In the fourth the 700 typed here must not replace the 5000 written there;
    // in the fifth the row deleted here must still exist with status 3.
    for (const Case& c : std::vector<Case>{
             {"UPDATE sl_PersonalAccount SET Summa = 5000 WHERE Id = 1005", Here::Leaves, "5000/1000/0"},
             {"UPDATE sl_PersonalAccount SET StatusBeforeClose = Status, Status = 3 WHERE Id = 1005", Here::Leaves,
              "1000/1000/3"},
             {"DELETE FROM sl_PersonalAccount WHERE Id = 1005", Here::Leaves, "-"},
             {"UPDATE sl_PersonalAccount SET Summa = 5000 WHERE Id = 1005", Here::Corrects, "5000/1000/0"},
             {"UPDATE sl_PersonalAccount SET Status = 3 WHERE Id = 1005", Here::Deletes, "1000/1000/3"}}) {
        // The row is built afresh for every case, since the case before may have changed or
        // deleted it. The account's status goes back to 1 so that the check at the end of the loop
        // means something.
        exec("DELETE FROM sl_PersonalAccount WHERE Id = 1005");
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdDoc, Summa, EndSum, Status, "
             "IdRecordSource, IdConstInOut) VALUES (1005, 101, 21, 5, 1000, 1000, 0, 0, 0)");
        exec("UPDATE sl_EmpKartBySeason SET Status = 1 WHERE Id = 101");
        boxes.clear();
        open(false, [&](TfrmPersonalAccount& w) {
            // Runs after the window has read its rows, so from here on the window holds the old
            // values of row 1005.
            ExecStatement("OtherWorkstation", c.Other);
            // Found even in the case where the other workstation has deleted it, because the
            // window looks into its local table.
            ASSERT_TRUE(locate(w, 1005));
            w.setActiveControl(w.grd1);
            if (c.Does == Here::Corrects) {
                app().responder().whenShown("frmPersonalAccountKart").action([](Form& f) {
                    auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
                    k.setActiveControl(k.edtSumma);
                    k.edtSumma->selectAll();
                    k.typeText("700");
                    k.pressKey(vk::Tab);
                }).result(mr::Ok);
                w.pressKey(vk::F4, shift::Shift);
            } else if (c.Does == Here::Deletes) {
                // Answers the delete question. Row 1005 has no source, so the deletion is not
                // refused here; the conflict shows up only on saving.
                reply = "Да";
                w.navBtnDelete();
            }
            w.pressKey(vk::Return, shift::Ctrl);
            // Refused, the window stays: the user leaves it.
            if (c.Does != Here::Leaves) reply = "Нет";
        }, c.Does == Here::Leaves ? mr::None : mr::Cancel);
        // The refusal is searched for, because the delete and close questions may stand in the
        // same list.
        const bool refused = std::find(boxes.begin(), boxes.end(), refusal) != boxes.end();
        EXPECT_EQ(refused, c.Does != Here::Leaves) << c.Other;
        // Puts sum, final sum and status into one text, for example "5000/1000/0" when the other
        // workstation changed Summa alone. The existence check comes first, as there are no values
        // to read from a deleted row.
        const std::string left =
            value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 1005").asInt64() == 0
                ? "-"
                : stored("Summa", 1005).toMoney().toString() + "/" + stored("EndSum", 1005).toMoney().toString() + "/" +
                      stored("Status", 1005).asString();
        EXPECT_EQ(left, c.Left) << c.Other;
        // Refused, nothing of the window is written.
        if (c.Does != Here::Leaves) {
            EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 101").asInt64(), 1) << c.Other;
        }
    }
}

// Ctrl+F10 writes the account, calculates it and reads it again; the
// kind without a script is among the calculation's errors.
TEST_F(PersonalAccountTest, CtrlF10WritesCalculatesAndReadsTheAccountAgain) {
    exec("DELETE FROM ListScripts WHERE Id = 9501");
    // The script sets the final sum to 100, a figure quite unlike the 42000 stored, so a changed
    // sum proves that it ran.
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9501, 0, 'CALC', "
         "'CALC', 'begin SalaryCalculation.EndSum := 100; end.', 0, 0)");
    // Kind 21 gets the script and kind 22 stays without one. The account has one row of each,
    // which gives one calculated sum and one error.
    exec("UPDATE sl_InOutList SET IdScript = 9501 WHERE Id = 21");
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    // SetUp loaded the settings before the kind had its script, so they are loaded again, and the
    // scripter's list of scripts is emptied to make it read the new one.
    shop->LoadSettingsAndModules();
    shop->scripter().Scripts.Clear();
    std::vector<std::string> errors;
    std::string errorsCaption;
    open(false, [&](TfrmPersonalAccount& w) {
        app().responder().whenShown("TfrmInfoMemo").action([&](Form& m) {
            errors = static_cast<TfrmInfoMemo&>(m).Memo->lines();
            errorsCaption = m.caption();
        }).result(mr::Ok);
        ASSERT_TRUE(locate(w, 1002));
        w.qPersonalAccount.edit();
        // This change is posted in the window but not saved. It reaches the enterprise table only
        // if Ctrl+F10 writes before it calculates.
        w.qPersonalAccount.fieldByName("Summa").setAsCurrency(Currency(7).raw());
        w.qPersonalAccount.Post();
        w.setActiveControl(w.grd1);
        w.pressKey(vk::F10, shift::Ctrl);
        // The rows have been read again, so the cursor is placed anew before the result is read.
        ASSERT_TRUE(locate(w, 1001));
        EXPECT_EQ(Currency::fromRaw(w.qPersonalAccount.fieldByName("EndSumIn").asCurrency()), Currency(100));
        // Closing without saving shows that the sums checked below were written by Ctrl+F10 and
        // not by "Ok".
        reply = "Нет";
    });
    EXPECT_EQ(errorsCaption, "Ошибки расчета зарплаты");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("не найден скрипт"), std::string::npos) << errors[0];
    EXPECT_EQ(stored("Summa", 1002).toMoney(), Currency(7));
    EXPECT_EQ(stored("EndSum", 1001).toMoney(), Currency(100));
}

// The split screen answers as the user would; one account stays on the
// row, two leave "..." and the split texts.
class SplitScreen : public TSalaryAccountsScreen {
public:
    // The text handed back on the next call: parts ended by a semicolon, each beginning with the
    // id of a cost account and carrying its share, its sum and its number.
    std::string Answer;
    // True stands for a user who confirmed the split. The text passed in is overwritten and the
    // other two arguments are ignored.
    bool EditPABuhSchets(std::string& AccountsText, bool, Currency) override {
        AccountsText = Answer;
        return true;
    }
};

TEST_F(PersonalAccountTest, ASplitOverOneAccountStaysOnTheRowOverTwoShowsDots) {
    auto screen = std::make_unique<SplitScreen>();
    // Ownership passes to SetSalaryAccountsScreen in the next statement. The plain pointer is kept
    // to change the answer while the window is open and must not be used once the previous screen
    // is back.
    SplitScreen* split = screen.get();
    auto previous = SetSalaryAccountsScreen(std::move(screen));
    bool visited = false;
    app().responder().whenShown("frmPersonalAccount").action([&](Form& f) {
        visited = true;
        auto& w = dynamic_cast<TfrmPersonalAccount&>(f);
        ASSERT_TRUE(locate(w, 1001));
        w.setActiveControl(w.grd1);
        // One account with the full 42000: the row itself takes its id, 31, and shows its number,
        // 26.
        split->Answer = "31,0,100,42000.00,0,26,,;";
        w.pressKey('B', shift::Ctrl);
        EXPECT_EQ(cell(w, "BuhSchet"), "26");
        EXPECT_EQ(w.qPersonalAccount.fieldByName("IdBuhSchet").asInteger(), 31);
        // The sum is split 60 to 40: 25200 + 16800 = 42000. With two accounts the cell cannot show
        // one number.
        split->Answer = "31,0,60,25200.00,0,26, ;32,0,40,16800.00,0,44, ;";
        w.pressKey('B', shift::Ctrl);
        EXPECT_EQ(cell(w, "BuhSchet"), "...");
        // The window keeps the split text under the id of the row until "Ok" writes it.
        EXPECT_EQ(w.SplitTexts.GetString("1001"), "31,0,60,25200.00,0,26, ;32,0,40,16800.00,0,44, ;");
        w.pressKey(vk::Return, shift::Ctrl);
    }).result(mr::None);
    // The window is created here directly and not through open(). The account's id has to be set
    // before showModal, which reads the account.
    auto* w = app().createForm<TfrmPersonalAccount>("frmPersonalAccount");
    w->IdEmpKartBySeason = 101;
    w->showModal();
    SetSalaryAccountsScreen(std::move(previous));
    EXPECT_TRUE(visited);
    // Each part of the split becomes a row of its own. The row of the account then points to no
    // single account: the 31 set by the first answer is back to 0.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PABuhSchets WHERE IdPersonalAccount = 1001").asInt64(), 2);
    EXPECT_EQ(stored("IdBuhSchet", 1001).asInt64(), 0);
}

// Ctrl+D: the work-days row points to the hours row; on the hours row with
// night hours the night accrual's row is added with the period's dates.
TEST_F(PersonalAccountTest, DaysAndHoursOfTheHoursRowAddTheNightRow) {
    // These settings tell which columns take part: 11 holds work days, 12 work hours and 14 night
    // hours. The lists are texts with a comma after each id.
    sheet->IsSheetByDays = true;
    sheet->IsNightHours = true;
    sheet->WorkDaySheetColumn = 11;
    sheet->WorkHourSheetColumn = 12;
    sheet->NightSheetColumnList = "14,";
    open(false, [&](TfrmPersonalAccount& w) {
        ASSERT_TRUE(w.itemDays->visible());
        w.setActiveControl(w.grd1);
        w.pressKey(vk::F3, shift::Ctrl);
        ASSERT_TRUE(locate(w, 1003));
        w.pressKey('D', shift::Ctrl);
        // Days are not entered on their own row but follow from the hours, so the row of column 11
        // answers with the name of the column to use.
        EXPECT_EQ(boxes, std::vector<std::string>{"Информация о рабочих днях указывается в колонке <Рабочие часы>"});
        ASSERT_TRUE(locate(w, 1004));
        app().responder().whenShown("frmPASheetByDays").action([](Form& f) {
            auto& d = dynamic_cast<TfrmPASheetByDays&>(f);
            EXPECT_TRUE(d.ShowNightHours);
            // Entries are date=hours, and a leading N marks night hours. The first of March has 8
            // hours and 2 at night, the fourth has 4.
            d.DayValues = {"01.03.2024=8", "N01.03.2024=2", "04.03.2024=4"};
        }).result(mr::Ok);
        w.pressKey('D', shift::Ctrl);
        // The rows are looked up by sheet column, since the night row is new and its id is not
        // known here.
        ASSERT_TRUE(w.qPersonalAccount.locate("IdSheetColumn", qx::db::Value(12)));
        // 8 + 4 = 12. The 2 night hours are not added to the work hours.
        EXPECT_EQ(Currency::fromRaw(w.qPersonalAccount.fieldByName("SheetTime").asCurrency()), Currency(12));
        ASSERT_TRUE(w.qPersonalAccount.locate("IdSheetColumn", qx::db::Value(11)));
        // With a norm of 8 hours a day, 8 / 8 + 4 / 8 = 1.5 days. The row of days is updated
        // together with the row of hours.
        EXPECT_EQ(Currency::fromRaw(w.qPersonalAccount.fieldByName("SheetTime").asCurrency()), *Currency::parse("1.5"));
        ASSERT_TRUE(w.qPersonalAccount.locate("IdSheetColumn", qx::db::Value(14)));
        // Kind 26 is the night accrual named in the employee's norm and has column 14 as its own.
        EXPECT_EQ(w.qPersonalAccount.fieldByName("IdInOut").asInteger(), 26);
        EXPECT_EQ(cell(w, "TypeOfTime"), "часов");
        EXPECT_EQ(Currency::fromRaw(w.qPersonalAccount.fieldByName("SheetTime").asCurrency()), Currency(2));
        EXPECT_EQ(w.qPersonalAccount.fieldByName("DateBegin").asDateTime().datePart(), TDateTime::fromDate(2024, 3, 1));
        EXPECT_EQ(w.qPersonalAccount.fieldByName("DateEnd").asDateTime().datePart(), TDateTime::fromDate(2024, 3, 31));
    });
}

// Ctrl+D refuses each row it cannot count with its own message; a day with
// hours (or night hours only) and no norm hours counts as a whole day.
TEST_F(PersonalAccountTest, DaysAndHoursRefusalsAndDaysWithoutNormHours) {
    sheet->IsSheetByDays = true;
    sheet->IsNightHours = true;
    sheet->WorkDaySheetColumn = 11;
    sheet->WorkHourSheetColumn = 12;
    sheet->NightSheetColumnList = "14,";
    sheet->OutWorkSheetColumnList = "15,";
    // Column 15 is in the list of holiday columns set above. Column 16 is in no list, so its row
    // passes the column checks and can fail on its period.
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, LetWithoutIO) VALUES (15, 'ПЧ', "
         "'Праздничные часы', 2, 2)");
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, LetWithoutIO) VALUES (16, 'СЧ', "
         "'Сверхурочные', 2, 2)");
    row(1005, 0, 14, 2, "0", 0, "");
    row(1006, 0, 15, 2, "0", 0, "");
    row(1007, 0, 16, 2, "0", 0, "");
    // Without a begin date there is no period whose days could be offered.
    exec("UPDATE sl_PersonalAccount SET DateBegin = NULL WHERE Id = 1007");
    // With a norm of 0 hours a day can't be got by division, which is the case checked at the end
    // of the test.
    exec("UPDATE sl_WTNormList SET NHour = 0 WHERE Id = 3");
    open(false, [&](TfrmPersonalAccount& w) {
        w.setActiveControl(w.grd1);
        // Row 1001 belongs to no sheet column, which gives the first of the four messages. The
        // other three come from the sheet page in the order of the loop.
        ASSERT_TRUE(locate(w, 1001));
        w.pressKey('D', shift::Ctrl);
        w.pressKey(vk::F3, shift::Ctrl);
        for (int id : {1005, 1006, 1007}) {
            ASSERT_TRUE(locate(w, id));
            w.pressKey('D', shift::Ctrl);
        }
        EXPECT_EQ(boxes, (std::vector<std::string>{"Не указана колонка табеля",
                                                   "Информация о ночных часах указывается в колонке <Рабочие часы>",
                                                   "Информация о праздничных часах указывается в колонке <Рабочие часы>",
                                                   "Некорректно указан период"}));
        ASSERT_TRUE(locate(w, 1004));
        app().responder().whenShown("frmPASheetByDays").action([](Form& f) {
            // Two days with work hours and one with night hours alone.
            dynamic_cast<TfrmPASheetByDays&>(f).DayValues = {"01.03.2024=8", "04.03.2024=4", "N05.03.2024=3"};
        }).result(mr::Ok);
        w.pressKey('D', shift::Ctrl);
        // Moves the cursor to the row before reading its time, so each call stands on its own.
        const auto time = [&](int Id) {
            EXPECT_TRUE(locate(w, Id));
            return Currency::fromRaw(w.qPersonalAccount.fieldByName("SheetTime").asCurrency());
        };
        EXPECT_EQ(time(1004), Currency(12));
        // Three days, one for each date, including the short one of 4 hours and the one with night
        // hours alone. By a norm of 8 hours the first two would have made 1.5.
        EXPECT_EQ(time(1003), Currency(3));
        // The night row already existed here, so its time is replaced and stays on id 1005.
        EXPECT_EQ(time(1005), Currency(3));
    });
}

// F2 to a period where the employee has no account says so; a second
// editor of the account gets it view-only.
TEST_F(PersonalAccountTest, AnotherPeriodWithoutAccountAndASecondEditor) {
    exec("DELETE FROM sl_EmpKartBySeason WHERE Id = 201");
    TSalarySeasonSelector previous = SalarySeasonSelector();
    // The choice of a period is replaced by a function that returns February at once. The previous
    // function is put back after the window has closed, as it is shared by the whole program.
    SalarySeasonSelector() = [](TShopSalary&, int, bool) { return 2; };
    open(false, [&](TfrmPersonalAccount& w) {
        w.setActiveControl(w.grd1);
        w.pressKey(vk::F2);
        EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено информации о сотруднике за указанный период"});
        // After the refusal the window still stands on the March account.
        EXPECT_EQ(w.IdEmpKartBySeason, 101);
        reply = "Нет";
    });
    SalarySeasonSelector() = previous;
    reply = "Нет";
    boxes.clear();
    // The test takes the lock first, so the window finds the account held and opens for viewing
    // although editing was asked for. The lock is not the window's own, and the test releases it
    // at the end.
    ASSERT_TRUE(shop->LockDoc("sl_EmpKartBySeason", 101, false, 0));
    open(false, [&](TfrmPersonalAccount& w) {
        EXPECT_TRUE(w.IsReadOnly);
        EXPECT_FALSE(w.BtnOk->visible());
        EXPECT_EQ(boxes.size(), 1u);
    });
    shop->UnLockDoc("sl_EmpKartBySeason", 101);
}

// Ctrl+Ins puts the kinds marked in their list into the account, the time
// column of a kind with one; Shift+Ins a row of another period of the
// division; "Ok" writes them.
TEST_F(PersonalAccountTest, CtrlInsAddsTheMarkedKindsShiftInsARowOfAnotherPeriod) {
    // The list of kinds is a general reference window that takes its columns from a definition,
    // which the basic enterprise lacks.
    definition("Виды начислений/удержаний", "sl_InOutList", {"Code", "Name"});
    open(false, [&](TfrmPersonalAccount& w) {
        ASSERT_TRUE(w.itemCtrlIns->visible());
        int offered = 0;
        app().responder().whenShown("TfrmAnyTableSprList").action([&offered](Form& f) {
            auto& kinds = dynamic_cast<TfrmAnyTableSprList&>(f);
            EXPECT_EQ(kinds.caption(), "Ввод начислений/удержаний в лицевой счет");
            offered = kinds.qSpr.recordCount();
            kinds.setActiveControl(kinds.grd);
            // Ctrl+A marks every kind in the list, and closing with Ok hands the marked ones over.
            kinds.pressKey('A', shift::Ctrl);
        }).result(mr::Ok);
        w.setActiveControl(w.grd1);
        w.pressKey(vk::Insert, shift::Ctrl);
        // No script left waiting means that the list was really shown. Otherwise the counts below
        // would fail without telling why.
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        EXPECT_EQ(offered, 3);
        // Two rows plus the three kinds offered. Kinds 21 and 22 are added although the account
        // already has a row of each.
        EXPECT_EQ(w.qPersonalAccount.recordCount(), 5) << (boxes.empty() ? "" : boxes.back());
        ASSERT_TRUE(w.qPersonalAccount.locate("IdInOut", qx::db::Value(26)));
        EXPECT_EQ(cell(w, "NameSheet"), "Ночные часы");
        EXPECT_EQ(cell(w, "TypeOfTime"), "часов");

        std::vector<std::string> periods;
        app().responder().whenShown("frmPersonalAccountKart").action([&periods](Form& f) {
            auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
            ASSERT_TRUE(k.cmbSeason->visible());
            // Gathers the periods the card offers. March, the account's own period, must not be
            // among them.
            for (k.qSeason.first(); !k.qSeason.eof(); k.qSeason.next())
                periods.push_back(Trim(k.qSeason.fieldByName("Name").asString()));
            // The kind is chosen by typing its code, 100, and leaving the field, which is kind 21.
            ASSERT_TRUE(k.setActiveControl(k.pnlIO->CodeEdit()));
            k.typeText("100");
            k.pressKey(vk::Tab);
            if (k.cmbTypeOfSheet->visible()) k.cmbTypeOfSheet->setItemIndex(0);
            k.cmbSeason->SetKeyValue(Variant(2));
            // This key adds the row. The Cancel given to the responder adds nothing more, so the
            // count goes from 5 to 6.
            k.pressKey(vk::Return, shift::Ctrl);
        }).result(mr::Cancel);
        w.setActiveControl(w.grd1);
        w.pressKey(vk::Insert, shift::Shift);
        EXPECT_EQ(periods, std::vector<std::string>{"Февраль"});
        EXPECT_EQ(w.qPersonalAccount.recordCount(), 6) << (boxes.empty() ? "" : boxes.back());
        // The row belongs to the March account and merely names February as its period.
        ASSERT_TRUE(w.qPersonalAccount.locate("NameSeason", qx::db::Value(std::string("Февраль"))));
        EXPECT_EQ(cell(w, "IdSeason"), "2");
        EXPECT_EQ(cell(w, "CodeInOut"), "100");
        w.pressKey(vk::Return, shift::Ctrl);
    }, mr::None);
    // The six rows of the first page and the two time rows 1003 and 1004, which the page did not
    // list.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 101").asInt64(), 8)
        << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 101 AND IdSeason = 2").asInt64(), 1);
}

// The card, the personal information and the privileges of the employee by
// Ctrl+K, Ctrl+I and Ctrl+L; what the card changed shows in the head at once.
TEST_F(PersonalAccountTest, CtrlKIAndLOpenTheEmployeesWindows) {
    // The three windows are general reference windows, and each needs a definition of its table.
    definition("Картотека сотрудников", "sl_EmployeeKart", {"TNum"});
    definition("Сотрудники", "sl_EmployeeList", {"FIO"});
    definition("Льготы сотрудников", "sl_EmployeePrivilege", {"DateBegin"});
    // Rights to the employees and the privileges are added under the task number of each table, in
    // the same form as in SetUp.
    for (const char* t : {"SL_EMPLOYEELIST", "SL_EMPLOYEEPRIVILEGE"})
        user.Rights.Add(std::to_string(GetAnyTableTask(t)) + "=,1,2,3,24,");
    open(false, [&](TfrmPersonalAccount& w) {
        std::vector<int> records;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&records](Form& f) {
            records.push_back(dynamic_cast<TfrmAnyTableSprKart&>(f).RecordId);
            // Changes the personnel number from 17 to 18 in the enterprise table, as saving the
            // card would, while the account window still shows 17.
            exec("UPDATE sl_EmployeeKart SET TNum = '18' WHERE Id = 1");
        }).result(mr::Cancel);
        w.setActiveControl(w.grd1);
        // Where references are only viewed from their cards, the head is
        // not read again.
        MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 = false;
        w.pressKey('K', shift::Ctrl);
        // The number is already 18 in the table. The caption stays as it was, because this setting
        // keeps the window from reading the head again.
        EXPECT_NE(w.caption(), "Лицевой счет. 18 Петров Петр Петрович. Март");
        MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 = true;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&records](Form& f) {
            records.push_back(dynamic_cast<TfrmAnyTableSprKart&>(f).RecordId);
        }).result(mr::Cancel);
        // The second card changes nothing. The caption becomes 18 because the head is read again
        // after the card closes.
        w.pressKey('K', shift::Ctrl);
        EXPECT_EQ(w.caption(), "Лицевой счет. 18 Петров Петр Петрович. Март");
        app().responder().whenShown("TfrmAnyTableSprKart").action([&records](Form& f) {
            records.push_back(dynamic_cast<TfrmAnyTableSprKart&>(f).RecordId);
        }).result(mr::Cancel);
        w.pressKey('I', shift::Ctrl);
        EXPECT_EQ(records, (std::vector<int>{1, 1, 100})) << (boxes.empty() ? "" : boxes.back());
        std::string privileges;
        app().responder().whenShown("TfrmAnyTableSprList").action([&privileges](Form& f) {
            privileges = f.caption();
        }).result(mr::Cancel);
        w.pressKey('L', shift::Ctrl);
        EXPECT_EQ(privileges, "Петров Петр Петрович. Список льгот.");
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        reply = "Нет";
    });
}

// F2 opens the other period's account view-only over the window; there F2
// again reads the chosen account in place.
TEST_F(PersonalAccountTest, F2OpensTheOtherPeriodAndThenChangesInPlace) {
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum, Status) VALUES (2001, 201, 21, 40000, 1)");
    TSalarySeasonSelector previous = SalarySeasonSelector();
    // The function below captures this variable by reference, so one selector can answer February
    // first and March later.
    int chosen = 2;
    SalarySeasonSelector() = [&chosen](TShopSalary&, int, bool) { return chosen; };
    bool other = false;
    open(false, [&](TfrmPersonalAccount& w) {
        // The second account window beside the first.
        app().responder().whenShown("TfrmPersonalAccount").action([&](Form& f) {
            other = true;
            auto& o = dynamic_cast<TfrmPersonalAccount&>(f);
            // ChangeInPlace is what tells this second window to read another account itself on F2
            // instead of opening one more window over it.
            EXPECT_TRUE(o.ChangeInPlace);
            EXPECT_TRUE(o.IsReadOnly);
            EXPECT_EQ(o.caption(), "Лицевой счет. 17 Петров Петр Петрович. Февраль");
            EXPECT_EQ(o.qPersonalAccount.recordCount(), 1);
            // From now on the selector answers March, the period the first window shows.
            chosen = 1;
            o.setActiveControl(o.grd1);
            o.pressKey(vk::F2);
            // The same window is still on top, so F2 opened no third one. It now shows the two
            // rows of the March account in place of the one February row.
            EXPECT_EQ(&o, app().openForms().back());
            EXPECT_EQ(o.IdEmpKartBySeason, 101);
            EXPECT_EQ(o.caption(), "Лицевой счет. 17 Петров Петр Петрович. Март");
            EXPECT_EQ(o.qPersonalAccount.recordCount(), 2);
            // Being view-only does not end with the change of account, even for one that the first
            // window has open for editing.
            EXPECT_FALSE(o.BtnOk->visible());
        }).result(mr::Cancel);
        w.setActiveControl(w.grd1);
        w.pressKey(vk::F2);
        // The first window kept its own account while the second one moved from period to period.
        EXPECT_EQ(w.IdEmpKartBySeason, 101);
        reply = "Нет";
    });
    SalarySeasonSelector() = previous;
    EXPECT_TRUE(other);
    // The only box allowed is the question on closing the first window. A message from either F2
    // would be the last one or stand alone.
    EXPECT_TRUE(boxes.empty() || boxes.back() == "Сохранить изменения в лицевом счете ?") << boxes.back();
}

// Preview hands the report the account, its period and the current row.
TEST_F(PersonalAccountTest, PreviewSetsTheReportVariables) {
    open(true, [&](TfrmPersonalAccount& w) {
        ASSERT_TRUE(locate(w, 1002));
        // The variables are filled when the preview is asked for, from the row the cursor is on.
        // That is why 1002 and its kind 22 are expected below.
        w.nav->Buttons(int(nbPreview1))->click();
        TReportVariables& v = ReportVariables();
        // The report gets two table names: the shared table and the window's local one, whose name
        // belongs to this window.
        EXPECT_EQ(v.Get("TableName").toString(), "sl_PersonalAccount");
        EXPECT_EQ(v.Get("LocalTableName").toString(), w.TableName);
        EXPECT_EQ(v.Get("IdEmpKartBySeason").toString(), "101");
        EXPECT_EQ(v.Get("IdEmployee").toString(), "100");
        EXPECT_EQ(v.Get("IdEmployeeKart").toString(), "1");
        EXPECT_EQ(v.Get("IdSeason").toString(), "1");
        EXPECT_EQ(v.Get("IdPersonalAccount").toString(), "1002");
        EXPECT_EQ(v.Get("IdInOut").toString(), "22");
        // Flags are passed as 1 and 0. The window is open for viewing, and its first page is
        // shown, not the sheet.
        EXPECT_EQ(v.Get("IsReadOnly").toString(), "1");
        EXPECT_EQ(v.Get("IsSheetShow").toString(), "0");
    });
}

// With the users' own layouts on, the columns of both pages come back.
TEST_F(PersonalAccountTest, TheColumnsOfBothPagesComeBackForTheUser) {
    // The users' own layouts are switched on through this object, which has to stay alive while
    // both windows are opened.
    const qx::test::UsersGridLayoutsOn on(settings);
    ASSERT_TRUE(on.Switched);
    open(true, [&](TfrmPersonalAccount& w) {
        w.grd1->columnByField("NameInOut")->setWidth(321);
        // A width set from code is not a user's drag, so the grid is told by hand that its layout
        // changed and is to be saved.
        w.grd1->ColumnLayoutChanged = true;
        w.grd2->columnByField("NameSheet")->setWidth(123);
        w.grd2->ColumnLayoutChanged = true;
    });
    // This is a new window, so the widths can come only from the saved layout. The two grids have
    // different widths, which would show if one page's layout were given to the other.
    open(true, [&](TfrmPersonalAccount& w) {
        EXPECT_EQ(w.grd1->columnByField("NameInOut")->width(), 321);
        EXPECT_EQ(w.grd2->columnByField("NameSheet")->width(), 123);
    });
}

} // namespace
