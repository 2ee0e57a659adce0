// The list of a period's personal accounts: its statement and caption as
// pure functions, and the window in the forms model opened from the
// register of pay periods, its commands by their keys.

#include "salary/accounts/forms/PersonalAccountList.h"

#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/ReferenceSettings.h"
#include "references/ShopAnyTableSprInfo.h"
#include "core/data/ReportVariables.h"
#include "salary/accounts/forms/EmployeePrivilege.h"
#include "salary/accounts/forms/TaxData.h"
#include "support/UsersGridLayouts.h"
#include "ui/base/FormLayout.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/payroll/ShopSalary.h"
#include "script/library/csScripter.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// The match is byte for byte and case-sensitive, so the SQL checks below depend on the statement's
// exact case: one join is expected as "LEFT OUTER JOIN", another as "left outer join". An empty
// Part is found in any text.
bool has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// The window layouts of the test's user, kept in the test's own folder
// while it lives.
struct ProfileIn : TLayoutUser {
    // The initializer reads FormLayoutDefaultUser into kept_ before the body overwrites it, so the
    // destructor can put the earlier user back. Two of these must end in the reverse order of
    // their making, or the pointer is left on a dead object.
    explicit ProfileIn(std::string Path) : Folder(std::move(Path)), kept_(FormLayoutDefaultUser) {
        FormLayoutDefaultUser = this;
    }
    ~ProfileIn() override { FormLayoutDefaultUser = kept_; }
    // A copy would restore the earlier user when it ends, while the original is still meant to be
    // installed, so copying is ruled out.
    ProfileIn(const ProfileIn&) = delete;
    ProfileIn& operator=(const ProfileIn&) = delete;
    int LayoutUserId() const override { return 1; }
    std::string LayoutProfilePath() const override { return Folder; }
    std::string Folder;

private:
    // Not owned: the user that was installed before, possibly null, held until the destructor
    // hands it back.
    TLayoutUser* kept_;
};

TEST(PersonalAccountListSql, OrderFilterAndSearchGoIntoTheStatementWithTheirValuesBound) {
    TPersonalAccountListQuery q;
    q.IdSeason = 7;
    // Each entry reads name=caption;width. A bare name belongs to the employee's card and gets the
    // alias EmpKart_ plus the name; a dotted one has its dot turned into an underscore and brings
    // a join of its own table, so sl_Extra.Note becomes sl_Extra_Note.
    q.SelectFields = {"TNum=Табельный номер;60", "IdEmployee=Сотрудник;100", "sl_Extra.Note=Примечание;80"};
    TSqlCondition s = PersonalAccountListSql(q);
    // By name when nothing is sorted; the employee's own field left out.
    EXPECT_TRUE(s.Text.ends_with("\nORDER BY sl_EmployeeList.Fio")) << s.Text;
    EXPECT_TRUE(has(s.Text, ", sl_EmployeeKart.TNum AS EmpKart_TNum")) << s.Text;
    EXPECT_FALSE(has(s.Text, "EmpKart_IdEmployee")) << s.Text;
    EXPECT_TRUE(has(s.Text, ", sl_Extra.Note AS sl_Extra_Note")) << s.Text;
    EXPECT_TRUE(has(s.Text, "LEFT OUTER JOIN SL_EXTRA ON SL_EXTRA.Id = sl_EmployeeKart.Id")) << s.Text;
    EXPECT_TRUE(has(s.Text, "WHERE sl_EmpKartBySeason.IdSeason = :IdSeason")) << s.Text;
    // Without a filter or a search the period's id is the one value bound.
    ASSERT_EQ(s.Params.size(), 1u);

    // An archived period reads its archive; the filter's and the search's
    // values stay bound, a quote among them.
    q.ArcPrefix = "Arc";
    // The same query object is changed and built again, so the period 7 and the three selected
    // fields still apply. The sort by code now replaces the default order by name.
    q.SortFields = "sl_EmployeeList.Code";
    // The condition and its value travel together: the text holds the placeholder :F0 and the list
    // beside it holds 3, so the names in both must agree.
    q.Filter = {"sl_EmployeeKart.IdDivision = :F0", {{"F0", qx::db::Value(3)}}};
    // Mixes the cases that could break a statement or a pattern: a quote, a star used as a
    // wildcard inside the text, and a percent sign already at the end.
    q.SearchText = "о'ко*в%";
    q.SearchField = "sl_EmployeeList.Code";
    s = PersonalAccountListSql(q);
    EXPECT_TRUE(has(s.Text, "left outer join sl_ArcEmpKartBySeason on sl_ArcEmpKartBySeason.IdEmployeeKart")) << s.Text;
    EXPECT_TRUE(has(s.Text, "sl_ArcEmpKartBySeason.Balance0 as EmpKartBySeason_Balance0")) << s.Text;
    EXPECT_TRUE(has(s.Text, "\nand sl_EmployeeKart.IdDivision = :F0\nand UPPER(sl_EmployeeList.Code) LIKE :Pattern "
                            "ESCAPE '\\'\nORDER BY sl_EmployeeList.Code"))
        << s.Text;
    // The upper-cased search text must not show up in the statement itself; it may travel in
    // Params alone.
    EXPECT_FALSE(has(s.Text, "О'КО"));
    // Three values in the order of their placeholders: IdSeason, F0, Pattern. The next check
    // relies on that order when it takes index 2 for the pattern.
    ASSERT_EQ(s.Params.size(), 3u);
    // Upper-cased, the inner star turned into a percent sign, and the percent sign at the end kept
    // single: "о'ко*в%" gives "О'КО%В%". The quote stays as typed because the value is bound, not
    // pasted into the text.
    EXPECT_EQ(s.Params[2].second.asString(), "О'КО%В%");
}

TEST(PersonalAccountListSql, ThePatternEndsInOneLikeSymbol) {
    // Each row is the typed text, the database's like symbol and the pattern expected. Spaces
    // around the text and a like symbol at its end go away before one symbol is added. A backslash
    // is doubled, since the statement names it as the ESCAPE character. With "*" as the like
    // symbol a typed star stays a star.
    for (const auto& [text, like, pattern] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"иванов", "%", "ИВАНОВ%"}, {" иванов% ", "%", "ИВАНОВ%"}, {"*нов", "%", "%НОВ%"},
             {"a\\b", "%", "A\\\\B%"}, {"ив*ов", "*", "ИВ*ОВ*"}})
        EXPECT_EQ(PersonalAccountSearchPattern(text, like), pattern) << text;
}

TEST(PersonalAccountListSql, TheCaptionNamesTheFilterAndTheSearch) {
    // With both flags false the title comes back unchanged, without a trailing space.
    EXPECT_EQ(PersonalAccountListCaption("Лицевые счета", false, "", false, "", ""), "Лицевые счета");
    EXPECT_EQ(PersonalAccountListCaption("Л", true, "Отдел", false, "", ""), "Л Фильтр: Отдел");
    // When both apply, "И" and two spaces join them; the exact spacing is part of the expected
    // text here and in the window test of the filter.
    EXPECT_EQ(PersonalAccountListCaption("Л", true, "Отдел", true, "ФИО", "ив"),
              "Л Фильтр: Отдел И  Контекстный фильтр по полю ФИО: \"ив\"");
    // An empty field name drops the words "по полю" and leaves just the searched text.
    EXPECT_EQ(PersonalAccountListCaption("Л", false, "", true, "", "ив"), "Л Контекстный фильтр: \"ив\"");
}

// Puts a small payroll into the database that the tests count on. Period 1 (Март) is open and
// period 2 (Февраль) is closed. Employees 1 to 4 have the cards 10 to 40; cards 10 and 20 have the
// accounts 101 and 102 in period 1, and card 10 has 201 in period 2. Changing these rows changes
// the counts, sums and ids expected in nearly every test. It also swaps the message handler and
// the process hook and gives both back in TearDown().
class PersonalAccountListTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        app().setMode(InteractionMode::Scripted);
        // A plain pointer to the shop the fixture holds, so it has to be cleared before that shop
        // goes away; TearDown() does so ahead of the base class.
        MainShop = shop.get();
        // The rows below are inserted with fixed ids, so rows already in these tables would clash
        // with them or upset the counts.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmployeeList", "sl_EmployeeKart",
                              "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_InOutList", "ProcessesList",
                              "DefineSprFields", "DefineSprInAnyTable", "TreeTask", "sl_WTNormContents"})
            exec(std::string("DELETE FROM ") + t);
        // Just this one script is removed, as the rest of the table is not the test's own.
        exec("DELETE FROM ListScripts WHERE Id = 9501");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        definition("Список периодов расчета зарплаты.", "sl_SeasonList", "SL_SEASONLIST", {"Name", "SeasonState"});
        definition("Картотека сотрудников", "sl_EmployeeKart", "SL_EMPLOYEEKART", {"TNum"});
        user.ProfilePath = dir.path().string();
        user.Rights.SetText("3=,4203,4503,\r\n4203=,1,2,3,24,\r\n4503=,1,2,3,24,4221,\r\n");
        exec("INSERT INTO sl_SeasonList (Id, Name, Prim, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март', "
             "'основной', '01.03.2024', '31.03.2024', 1, 0)");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (2, 'Февраль', "
             "'01.02.2024', '29.02.2024', 2, 0)");
        // The script sets the line's sum to 100 whatever the account holds. A calculated account
        // therefore shows SumIn = 100 instead of the 42000 inserted below, which is how a test can
        // tell that the calculation ran.
        exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9501, 0, 'CALC', "
             "'CALC', 'begin SalaryCalculation.EndSum := 100; end.', 0, 0)");
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, IdScript, Status) VALUES (1, 'K1', 'Оклад', "
             "'+', 1, 9501, 0)");
        // Employees come out by name, not by id, in the list: Иванов, Козлов, Петров, Сидоров.
        // With accounts for the first two ids alone, period 1 shows Иванов and then Петров.
        for (const auto& [id, fio] : std::vector<std::pair<int, std::string>>{
                 {1, "Иванов Иван"}, {2, "Петров Петр"}, {3, "Сидоров Сидор"}, {4, "Козлов Кирилл"}}) {
            exec("INSERT INTO sl_EmployeeList (Id, Code, Fio, Status) VALUES (:Id, :C, :F, 0)",
                 {{"Id", id}, {"C", std::to_string(id)}, {"F", fio}});
            // The card's id is ten times the employee's, so a check for 10 cannot pass by
            // mistaking the employee's id 1 for the card's.
            exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, Status) VALUES (:K, "
                 ":Id, :T, 0, '01.01.2024', 0)",
                 {{"K", id * 10}, {"Id", id}, {"T", std::to_string(id)}});
        }
        for (int k : {1, 2}) {
            // The sums agree with each other: 0 + 42000 - 5460 - 0 = 36540. The test of Ctrl+S
            // relies on this when it changes the opening balance and expects a new closing one.
            exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven, "
                 "BalanceEnd, Status) VALUES (:Id, 1, :K, 0, 42000, 5460, 0, 36540, 1)",
                 {{"Id", 100 + k}, {"K", k * 10}});
            exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum, Status) VALUES (:Id, :A, 1, 0, "
                 "0)",
                 {{"Id", 1000 + k}, {"A", 100 + k}});
        }
        // The same card 10 as in account 101, so the closing balance of this account can be
        // carried into the opening balance of that one.
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (201, 2, 10, 1)");
        qx::modules::InstallModuleWindowHooks(true);
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        app().responder().answerBox(1);
        shop->LoadSettingsAndModules();
        shop->scripter().Scripts.Clear();
        // Processes run right here, inside the call that starts them, so a test may read the
        // database as soon as the key press returns. An exception becomes the error text and false
        // instead of leaving the hook. The hook in force before is kept for TearDown().
        runner = qx::modules::SetProcessRunHook([](const qx::modules::Process& P, qx::modules::ProcessValues V,
                                                   TShop& Shop, std::string& Error) {
            qx::modules::ProcessContext c{.Shop = Shop, .Values = V};
            try {
                P.Run(c);
            } catch (const std::exception& e) {
                Error = e.what();
                return false;
            }
            return true;
        });
        // The boxes are seen here; a question gets the button asked for.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            // Recorded before any answer is given, so that a failed check can print the message
            // that stopped the command.
            boxes.push_back(r.text);
            // Buttons are compared by their caption, and a caption that matches none leaves the
            // answer waiting for a later question.
            for (const DialogButton& b : r.buttons)
                if (!answer.empty() && b.caption == answer) {
                    // Good for one question: the next one falls through to the default answer
                    // unless the test sets the text again.
                    answer.clear();
                    return b.result;
                }
            return DefaultAnswer(r);
        });
        boxes.clear();
    }
    void TearDown() override {
        // The handler installed in SetUp() holds this fixture's address, so it must be out of use
        // before the object is gone.
        SetMessageHandler(handler);
        qx::modules::SetProcessRunHook(runner);
        for (Form* f : app().openForms()) f->close();
        // The global may still point at a register window that has just been closed.
        AnyTableSprListWindow = nullptr;
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Writes what makes a table known to the reference windows: first one row for the table
    // itself, then one row for each field, tied to it by the id that WriteTable() returns. For
    // sl_SeasonList with Name and SeasonState that is one table row and two field rows. Fields
    // must hold at least one name, because the first is read without a check.
    void definition(const std::string& Name, const std::string& Table, const std::string& Key,
                    const std::vector<const char*>& Fields) {
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = Name;
        info.SetTableName(Table);
        info.SetFieldName(Fields.front());
        const int id = info.WriteTable();
        // The same object serves for both kinds of row, so what was set for the table is dropped
        // before the fields are described. Inside the loop it is not cleared, so the table's id
        // stays set for each field.
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, Key);
        for (const char* f : Fields) {
            info.SetFieldName(f);
            info.FieldNote = f;
            // Marks the field to be shown in the register; the list of accounts picks up the
            // card's TNum from this.
            info.ShowInReestr = 1;
            info.WriteField();
        }
    }
    // Gives the first list among the open forms, or null. With two lists open it does not say
    // which one, so the F2 test gathers them itself.
    TfrmPersonalAccountList* shownList() {
        for (Form* f : app().openForms())
            if (auto* l = dynamic_cast<TfrmPersonalAccountList*>(f)) return l;
        return nullptr;
    }
    // The period register of its section on the period's row.
    TfrmAnyTableSprList* periods(int Id) {
        // Goes through the sections of the modules until it meets code 4203 with a way to open it,
        // and opens it as the program would. Null means that no such section exists or that its
        // window did not come up.
        for (const auto& [module, section] : qx::modules::ModuleSections())
            if (section->Code == 4203 && section->Open) {
                // Cleared first, so that a window left from an earlier opening cannot be taken for
                // the new one.
                AnyTableSprListWindow = nullptr;
                TSectionRequest request;
                request.Code = 4203;
                section->Open(request);
                TfrmAnyTableSprList* l = AnyTableSprListWindow;
                if (!l) return nullptr;
                // Keys are pressed on the grid, with the period's row current, so that the command
                // acts on that period.
                l->setActiveControl(l->grd);
                // A period that is not found is reported as a failure here, but the window is
                // still returned and the test goes on.
                EXPECT_TRUE(l->qSpr.locate(l->Model.Def.FieldPrefix + "ID", qx::db::Value(Id)));
                return l;
            }
        return nullptr;
    }
    // Compares what the user sees, not what is stored: 42000 reads "42 000.00". A missing field
    // gives "?", so a wrong name fails the check instead of reading through a null pointer.
    std::string cell(TfrmPersonalAccountList& L, const char* Field) {
        qx::db::Field* f = L.qPersonalAccount.findField(Field);
        return f ? f->displayText() : std::string("?");
    }

    qx::modules::ProcessRunHook runner;
    MessageHandler handler;
    // The caption of the button to press at the next question that has one; empty means the
    // default answer.
    std::string answer;
    qx::test::TempDir dir;
};

TEST_F(PersonalAccountListTest, CtrlF4OpensTheListAndCtrlF10CalculatesTheMarkedAccounts) {
    TfrmAnyTableSprList* register_ = periods(1);
    ASSERT_TRUE(register_) << (boxes.empty() ? "" : boxes[0]);
    register_->pressKey(vk::F4, shift::Ctrl);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list) << (boxes.empty() ? "" : boxes[0]);
    // Put together from the period's Name and, in brackets, its Prim. Февраль has no Prim, so its
    // caption further down ends without brackets.
    EXPECT_EQ(list->caption(), "Лицевые счета за период Март (основной)");
    ASSERT_EQ(list->qPersonalAccount.recordCount(), 2);
    EXPECT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Иванов Иван");
    EXPECT_EQ(cell(*list, "EMPKARTBYSEASON_SUMIN"), "42 000.00");
    EXPECT_EQ(cell(*list, "EMPKARTBYSEASON_BALANCEEND"), "36 540.00");
    EXPECT_EQ(cell(*list, "EMPKARTBYSEASON_STATUS"), "Рассчитан");
    ASSERT_TRUE(list->grd->ColumnByField("EMPKARTBYSEASON_STATUS"));
    // The state is stored as the number 1 but shown as a word, so the column must be aligned as
    // text.
    EXPECT_EQ(list->grd->ColumnByField("EMPKARTBYSEASON_STATUS")->alignment(), qx::ui::Alignment::Left);
    // The card's user field shown in the register follows.
    EXPECT_EQ(cell(*list, "EMPKART_TNUM"), "1");
    for (MenuItem* i : {list->itemRecalc, list->itemCtrlIns, list->itemUpdateDataFromKart}) EXPECT_TRUE(i->enabled());
    // Letters typed in the grid search by name, the caption says so;
    // Backspace takes them back.
    list->setActiveControl(list->grd);
    // The three letters become a pattern that begins with them, which leaves Петров Петр. The keys
    // go to the grid, yet the text ends up in the search box.
    list->typeText("пет");
    EXPECT_EQ(list->edtIncrSearch->text(), "пет");
    ASSERT_EQ(list->qPersonalAccount.recordCount(), 1);
    EXPECT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Петров Петр");
    EXPECT_EQ(list->caption(), "Лицевые счета за период Март (основной) Контекстный фильтр по полю ФИО: \"пет\"");
    // One Backspace for each typed letter; with the last one the search is empty, and both the
    // rows and the plain caption return.
    for (int i = 0; i < 3; ++i) list->pressKey(vk::Back);
    EXPECT_EQ(list->qPersonalAccount.recordCount(), 2);
    EXPECT_EQ(list->caption(), "Лицевые счета за период Март (основной)");

    // Both rows marked, "Отмеченные": both calculated.
    list->setActiveControl(list->grd);
    list->pressKey(vk::Space);
    list->pressKey(vk::Down);
    list->pressKey(vk::Space);
    ASSERT_EQ(list->InsertRecord->GetMarkedCount(), 2);
    // Set before the key press, because the question is asked and answered while pressKey() runs.
    answer = "Отмеченные";
    boxes.clear();
    list->pressKey(vk::F10, shift::Ctrl);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // 100 is the sum set by the script, and a count of 2 shows that both marked accounts were
    // calculated and not just the current one.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE IdSeason = 1 AND SumIn = 100").asInt64(), 2)
        << (boxes.empty() ? "" : boxes[0]);

    // Ctrl+Ins: two cards marked in their list become accounts.
    int marked = 0;
    // Has to be arranged before the key is pressed, since the card window opens and ends with Ok
    // within that press. The number of marks is copied out here because the window is not there to
    // ask afterwards.
    app().responder().whenShown("TfrmAnyTableSprList").action([&marked](Form& f) {
        auto& cards = dynamic_cast<TfrmAnyTableSprList&>(f);
        // Cards 30 and 40: the cards 10 and 20 already have accounts in this period and are not
        // offered again.
        EXPECT_EQ(cards.qSpr.recordCount(), 2);
        cards.setActiveControl(cards.grd);
        cards.pressKey('A', shift::Ctrl);
        marked = cards.InsertRecord->GetMarkedCount();
    }).result(mr::Ok);
    list->setActiveControl(list->grd);
    list->pressKey(vk::Insert, shift::Ctrl);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // Two accounts from SetUp() and two new ones.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE IdSeason = 1").asInt64(), 4)
        << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(list->qPersonalAccount.recordCount(), 4);

    // F2 with no other period to choose: the one shown.
    exec("UPDATE sl_SeasonList SET SeasonState = 0 WHERE Id = 2");
    // The check below compares the whole list of messages, so those of the earlier steps must go
    // first.
    boxes.clear();
    list->pressKey(vk::F2);
    EXPECT_EQ(boxes, std::vector<std::string>{"Мы этот период и смотрим :)"});
}

// The filter of the card table, and a search within it or instead of it.
TEST_F(PersonalAccountListTest, TheFilterStaysForASearchOnlyWhenAskedTo) {
    // Stands in for the filter dialog: it picks the card number 1 and returns true, as if the user
    // had confirmed. Number 1 belongs to Иванов, so a later row of Петров proves that the filter
    // is gone.
    SetAnyTableFilterDialog([](const std::vector<TUserFieldDefinition>&, int, const std::string&,
                               TAnyTableFilterValues& Values) {
        Values.Set("TNUM", "1");
        return true;
    });
    ShowPersonalAccountListWindow(1, 4503, false);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list);
    list->btnFilter->click();
    SetAnyTableFilterDialog({});
    ASSERT_EQ(list->qPersonalAccount.recordCount(), 1);
    EXPECT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Иванов Иван");
    EXPECT_TRUE(list->caption().starts_with("Лицевые счета за период Март (основной) Фильтр: ")) << list->caption();
    // "Искать в отфильтрованном списке" down: the search joins the filter.
    list->btnSearchInFilter->setDown(true);
    list->setActiveControl(list->grd);
    list->typeText("ив");
    EXPECT_EQ(list->qPersonalAccount.recordCount(), 1);
    EXPECT_TRUE(has(list->caption(), " И  Контекстный фильтр по полю ФИО: \"ив\"")) << list->caption();
    // The search is now "ивш", which fits no name, so the list may become empty without the filter
    // or the search being lost.
    list->typeText("ш");
    EXPECT_EQ(list->qPersonalAccount.recordCount(), 0);
    // Up: typing drops the filter.
    list->btnSearchInFilter->setDown(false);
    // Three presses take back "ивш"; the next letter then starts a new search instead of
    // lengthening the old one.
    list->pressKey(vk::Back);
    list->pressKey(vk::Back);
    list->pressKey(vk::Back);
    list->typeText("п");
    EXPECT_EQ(list->qPersonalAccount.recordCount(), 1);
    EXPECT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Петров Петр");
    EXPECT_FALSE(has(list->caption(), "Фильтр: ")) << list->caption();
    // Switching the filter off also drops the typed "п", as both accounts are back, and hides the
    // button that joins a search to the filter.
    list->btnFilterOff->click();
    EXPECT_EQ(list->qPersonalAccount.recordCount(), 2);
    EXPECT_FALSE(list->btnSearchInFilter->visible());
}

TEST_F(PersonalAccountListTest, AClosedPeriodsListIsReadOnly) {
    ShowPersonalAccountListWindow(2, 4503, false);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list);
    // Follows from the period's own SeasonState of 2; the call that opens the window is the same
    // as for the open period.
    EXPECT_TRUE(list->IsReadOnly);
    for (MenuItem* i : {list->itemRecalc, list->itemRecalcWithOper, list->itemRecalcSaldo, list->itemKartAdd,
                        list->itemCtrlIns, list->itemEditSaldo, list->itemUpdateDataFromKart})
        EXPECT_FALSE(i->enabled()) << i->caption();
    for (ToolButton* b : {list->btnInsert, list->btnDelete, list->btnEdit}) EXPECT_FALSE(b->visible());
    EXPECT_TRUE(list->btnFilter->visible());
    EXPECT_EQ(list->qPersonalAccount.recordCount(), 1);
    // The keys of the disabled commands change nothing.
    list->setActiveControl(list->grd);
    list->pressKey(vk::F10, shift::Ctrl);
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 201").asInt64(), 1);
}

// The employee's windows under "Справочные данные" by their keys: the tax
// data of the card, those of the previous workplace, and the privileges of
// the period's employees in one grid.
TEST_F(PersonalAccountListTest, TheTaxDataAndThePrivilegesOpenByTheirKeys) {
    ShowPersonalAccountListWindow(1, 4503, false);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list);
    list->setActiveControl(list->grd);
    ASSERT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Иванов Иван");
    // Reads the open forms anew at each call, because the tax windows stay open and their number
    // grows during the test.
    auto taxWindows = [] {
        std::vector<TfrmTaxData*> out;
        for (Form* f : app().openForms())
            if (auto* t = dynamic_cast<TfrmTaxData*>(f)) out.push_back(t);
        return out;
    };
    list->pressKey('N', shift::Ctrl);
    ASSERT_EQ(taxWindows().size(), 1u) << (boxes.empty() ? "" : boxes.back());
    TfrmTaxData* tax = taxWindows()[0];
    // Card 10 of employee 1: the window is given the card's id, not that of the employee or of the
    // account.
    EXPECT_EQ(tax->IdEmployeeKart, 10);
    EXPECT_EQ(tax->IdSeason, 1);
    EXPECT_FALSE(tax->IsLastWork);
    EXPECT_TRUE(tax->caption().starts_with("1 Иванов Иван")) << tax->caption();
    // Modeless: the previous workplace opens beside it.
    list->setActiveControl(list->grd);
    list->pressKey('N', shift::Shift);
    ASSERT_EQ(taxWindows().size(), 2u);
    // The order of the open forms is not relied on: the new window is whichever of the two is not
    // the first one found.
    TfrmTaxData* last = taxWindows()[0] == tax ? taxWindows()[1] : taxWindows()[0];
    EXPECT_TRUE(last->IsLastWork);
    EXPECT_TRUE(last->caption().starts_with("Данные с предыдущего места работы. 1 Иванов Иван")) << last->caption();

    // Starts at -1, so a window that was never shown cannot pass for one with no rows.
    int rows = -1;
    app().responder().whenShown("TfrmEmployeePrivilege").action([&rows](Form& f) {
        rows = dynamic_cast<TfrmEmployeePrivilege&>(f).qPrivilege.recordCount();
    }).result(mr::Cancel);
    list->setActiveControl(list->grd);
    list->pressKey('L', shift::Shift);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // Every employee with a card: the period names no division.
    EXPECT_EQ(rows, 4) << (boxes.empty() ? "" : boxes.back());
}

// Preview hands the report the period, the current account and the marks.
TEST_F(PersonalAccountListTest, PreviewSetsTheReportVariables) {
    ShowPersonalAccountListWindow(1, 4503, false);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list);
    list->setActiveControl(list->grd);
    // Moves off the first row, so that the variables below must come from the current account and
    // not from the top of the list.
    list->pressKey(vk::Down);
    list->pressKey(vk::Space);
    list->btnPreview->click();
    TReportVariables& v = ReportVariables();
    EXPECT_EQ(v.Get("TableName").toString(), "sl_EmpKartBySeason");
    EXPECT_EQ(v.Get("IdSeason").toString(), "1");
    EXPECT_EQ(v.Get("IsReadOnly").toString(), "0");
    EXPECT_EQ(v.Get("IsInArchive").toString(), "0");
    EXPECT_EQ(v.Get("IdDoc").toString(), std::to_string(list->CurrentId()));
    // Each marked id is followed by a comma, the last one too, so a single mark gives the id and
    // one comma.
    EXPECT_EQ(v.Get("InsertRecordList").toString(), std::to_string(list->CurrentId()) + ",");
    EXPECT_EQ(v.Get("DateBeginSeason").asDateTime(), list->DateBegin);
}

// The window's place and the grid's columns come back for the user, kept
// in the test's folder and database.
TEST_F(PersonalAccountListTest, ThePlaceAndTheColumnsComeBackForTheUser) {
    // A known screen on which the window fits wherever the test runs: 211 + 800 = 1011 of 1920
    // across and 107 + 500 = 607 of 1080 down.
    app().setScreen({1920, 1080, 96});
    const ProfileIn profile(dir.path().string());
    const qx::test::UsersGridLayoutsOn on(settings);
    ASSERT_TRUE(on.Switched);
    ShowPersonalAccountListWindow(1, 4503, false);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list);
    list->setBounds(211, 107, 800, 500);
    list->grd->ColumnByField("EMPLOYEELIST_FIO")->setWidth(333);
    list->close();
    // Lets the closing finish. Otherwise shownList() could find the old window, whose place and
    // column width would match without anything having been saved.
    app().processMessages();
    ASSERT_FALSE(shownList());
    ShowPersonalAccountListWindow(1, 4503, false);
    list = shownList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->left(), 211);
    EXPECT_EQ(list->top(), 107);
    EXPECT_EQ(list->grd->ColumnByField("EMPLOYEELIST_FIO")->width(), 333);
    EXPECT_EQ(list->qPersonalAccount.recordCount(), 2);
    // The privileges' grid (Shift+L) keeps its place and size too.
    app().responder().whenShown("TfrmEmployeePrivilege").action([](Form& f) {
        f.setBounds(150, 90, 700, 450);
    }).result(mr::Cancel);
    list->setActiveControl(list->grd);
    // The first opening moves the window and closes it; the second, below, just reads the place it
    // came up in.
    list->pressKey('L', shift::Shift);
    app().processMessages();
    std::vector<int> place;
    app().responder().whenShown("TfrmEmployeePrivilege").action([&place](Form& f) {
        place = {f.left(), f.top(), f.width(), f.height()};
    }).result(mr::Cancel);
    list->pressKey('L', shift::Shift);
    EXPECT_EQ(place, (std::vector<int>{150, 90, 700, 450}));
    // Closed while the profile of this test is still installed: the local objects end with the
    // test body, before TearDown() closes the remaining forms.
    list->close();
    app().processMessages();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "User_1.prf"));
}

// F2 opens the chosen period's list beside this one; there F2 changes the
// period in place.
TEST_F(PersonalAccountListTest, F2OpensAnotherPeriodsListBesideAndThenInPlace) {
    TSalarySeasonSelector previous = SalarySeasonSelector();
    int chosen = 2;
    // Reads the variable at the time of the call, so changing it later steers the next F2 without
    // installing the selector again.
    SalarySeasonSelector() = [&chosen](TShopSalary&, int, bool) { return chosen; };
    ShowPersonalAccountListWindow(1, 4503, false);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list);
    list->setActiveControl(list->grd);
    list->pressKey(vk::F2);
    std::vector<TfrmPersonalAccountList*> lists;
    for (Form* f : app().openForms())
        if (auto* l = dynamic_cast<TfrmPersonalAccountList*>(f)) lists.push_back(l);
    ASSERT_EQ(lists.size(), 2u) << (boxes.empty() ? "" : boxes.back());
    TfrmPersonalAccountList* other = lists[0] == list ? lists[1] : lists[0];
    EXPECT_EQ(other->caption(), "Лицевые счета за период Февраль");
    // This mark sets the second window apart: F2 in the first list opened another window, while F2
    // here reloads the same one.
    EXPECT_TRUE(other->OtherSeason);
    EXPECT_TRUE(other->IsReadOnly);
    EXPECT_EQ(other->qPersonalAccount.recordCount(), 1);
    chosen = 1;
    other->setActiveControl(other->grd);
    other->pressKey(vk::F2);
    // The window object is the same as before, now with the other period's id, caption and two
    // accounts.
    EXPECT_EQ(other->IdSeason, 1);
    EXPECT_EQ(other->caption(), "Лицевые счета за период Март (основной)");
    EXPECT_EQ(other->qPersonalAccount.recordCount(), 2);
    SalarySeasonSelector() = previous;
}

// The packet commands of the list start with the entry card; cancelled, it
// leaves the accounts as they were.
TEST_F(PersonalAccountListTest, ThePacketCommandsStartWithTheEntryCard) {
    exec("INSERT INTO DefineSprInAnyTable (Id, TableName, Name) VALUES (9901, 'POCKETIOINPUT', 'Пакет')");
    ShowPersonalAccountListWindow(1, 4503, false);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list);
    // Both items are pointers that may be null, so they are checked before their captions are
    // read.
    ASSERT_TRUE(list->itemPocketIOInput && list->itemPocketIODelete);
    EXPECT_EQ(list->itemPocketIOInput->caption(), "Пакетный ввод начислений/удержаний");
    EXPECT_EQ(list->itemPocketIODelete->caption(), "Пакетное удаление начислений/удержаний");
    list->setActiveControl(list->grd);
    list->pressKey(vk::Space);
    bool card = false;
    app().responder().whenShown("frmPersonalAccountKart").action([&card](Form&) { card = true; }).result(mr::Cancel);
    list->itemPocketIOInput->click();
    EXPECT_TRUE(card);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // The two pay lines of SetUp(), none added, although an account was marked and the command was
    // started.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount").asInt64(), 2);
}

// The day time sheets the list asks for, as the screen is asked.
class SheetByDayScreen : public TSalaryAccountsScreen {
public:
    // Keeps a reference to the screen it covers, so that screen must live as long as this object
    // does.
    explicit SheetByDayScreen(const TSalaryAccountsScreen& Beneath) : beneath_(Beneath) {}
    // Claims the day time sheet for itself and asks the covered screen about every other window.
    bool Has(TSalaryAccountsWindow Window) const override {
        return Window == TSalaryAccountsWindow::WorkTimeSheetByDay || beneath_.Has(Window);
    }
    // Opens nothing, but notes the request as one text: period 1 for input without a table prefix
    // gives "1 ввод". True reports the window as shown.
    bool ShowWorkTimeSheetByDay(int IdSeason, bool ReadOnly, const std::string& TablePrefix, bool) override {
        Shown.push_back(std::to_string(IdSeason) + (ReadOnly ? " только просмотр" : " ввод") + TablePrefix);
        return true;
    }
    std::vector<std::string> Shown;

private:
    const TSalaryAccountsScreen& beneath_;
};

// The navigator moves over the list; Ctrl+S carries the
// balances again and the list shows them; Shift+F5 opens the day time
// sheet for input, Ctrl+F5 for viewing; the employee's card reads the list
// again only where references are edited from their cards.
TEST_F(PersonalAccountListTest, TheNavigatorAndTheBalanceAndTimeSheetKeysDoTheirWork) {
    // Installing null takes the current screen out and hands it to the test, which must hold it
    // while the covering object refers to it.
    auto previous = SetSalaryAccountsScreen(nullptr);
    auto screen = std::make_unique<SheetByDayScreen>(*previous);
    // Taken before the move, after which the smart pointer is empty; it is valid until the screen
    // is replaced at the end of the test.
    SheetByDayScreen* sheets = screen.get();
    SetSalaryAccountsScreen(std::move(screen));
    ShowPersonalAccountListWindow(1, 4503, false);
    TfrmPersonalAccountList* list = shownList();
    ASSERT_TRUE(list);
    std::vector<std::string> buttons;
    for (ToolButton* b : list->tbMain->buttons())
        if (b->visible()) buttons.push_back(b->name());
    EXPECT_EQ(buttons, (std::vector<std::string>{"navBtnFirst", "navBtnPrior", "navBtnNext", "navBtnLast",
                                                 "navSeparator", "navBtnDelete", "navBtnEdit", "navBtnRefresh",
                                                 "navBtnFilter", "navBtnFilterOff", "navBtnPrint", "navBtnPreview",
                                                 "navBtnExit", "btnSearchInFilter"}));
    list->btnLast->click();
    EXPECT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Петров Петр");
    list->btnPrior->click();
    EXPECT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Иванов Иван");
    list->btnNext->click();
    EXPECT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Петров Петр");
    list->btnFirst->click();
    EXPECT_EQ(cell(*list, "EMPLOYEELIST_FIO"), "Иванов Иван");

    // Ctrl+S: February closed at 500 for Иванов.
    exec("UPDATE sl_EmpKartBySeason SET BalanceEnd = 500 WHERE Id = 201");
    list->setActiveControl(list->grd);
    answer = "Да";
    list->pressKey('S', shift::Ctrl);
    // Card 10 has account 201 in Февраль and 101 in Март, so the closing 500 of the first becomes
    // the opening balance of the second.
    EXPECT_EQ(value("SELECT Balance0 FROM sl_EmpKartBySeason WHERE Id = 101").asInt64(), 500)
        << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(cell(*list, "EMPKARTBYSEASON_BALANCE0"), "500.00");
    // The closing balance is worked out again with it: 500 + 42000 - 5460 - 0 = 37040.
    EXPECT_EQ(cell(*list, "EMPKARTBYSEASON_BALANCEEND"), "37 040.00");

    list->setActiveControl(list->grd);
    list->pressKey(vk::F5, shift::Shift);
    list->pressKey(vk::F5, shift::Ctrl);
    EXPECT_EQ(sheets->Shown, (std::vector<std::string>{"1 ввод", "1 только просмотр"}));

    // A popup's separator stands before the packet input.
    const std::vector<MenuItem*>& items = list->ppp->items().items();
    const auto packet = std::find(items.begin(), items.end(), list->itemPocketIOInput);
    if (list->itemPocketIOInput) {
        // These two checks make the step back to the item before it valid: the packet item is in
        // the menu and is not the first there.
        ASSERT_NE(packet, items.end());
        ASSERT_NE(packet, items.begin());
        EXPECT_TRUE((*(packet - 1))->isSeparator());
    }

    // The card's window changes a value behind the list: read again only
    // where references are edited from their cards.
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit);
        // The setting is changed in the shop's own service object, so it takes effect for the list
        // that is already open.
        MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 = edit;
        // Writes past the window: 2 in the first pass, where the old 42 000.00 must stay on
        // screen, and 3 in the second, where it must appear. The order matters, since a list
        // already read again could not show the old sum.
        exec("UPDATE sl_EmpKartBySeason SET SumIn = :S WHERE Id = 101", {{"S", edit ? 3 : 2}});
        list->setActiveControl(list->grd);
        // Back to Иванов, whose account 101 is the one changed.
        list->qPersonalAccount.first();
        app().responder().whenShown("TfrmAnyTableSprKart").result(mr::Cancel);
        list->pressKey('K', shift::Ctrl);
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        EXPECT_EQ(cell(*list, "EMPKARTBYSEASON_SUMIN"), edit ? "3.00" : "42 000.00");
    }
    // The list goes before the screen is exchanged, so no open window is left that asked the
    // covering one.
    list->close();
    SetSalaryAccountsScreen(std::move(previous));
}

} // namespace
