// The register of a period's documents of accruals and deductions: its
// statement, and the window opened from the register of pay periods with
// its commands by their keys.

#include "salary/accounts/forms/IODocumentList.h"

#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/EditControls.h"
#include "salary/accounts/forms/IODocument.h"
#include "salary/accounts/forms/IODocumentPacketInput.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csPanelCode.h"

#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ReestrNavigator.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/payroll/ShopSalary.h"
#include "support/OtherWorkstation.h"
#include "support/TempDir.h"
#include "support/UsersGridLayouts.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace qx::ui;

namespace {

// The match is case-sensitive and takes line breaks literally, so a part that starts or ends with
// \n also pins where a clause of the statement begins or ends.
bool contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// The row card's sum typed over what it shows, and Ctrl+Enter.
void typeCardSum(TfrmPersonalAccountKart& Card, const std::string& Sum) {
    // Focus goes to the sum first because typeText and pressKey take no control of their own. With
    // the old sum selected, typing replaces it; otherwise 700 typed into a card showing 5000 would
    // join the digits already there. Tab leaves the edit before Ctrl+Enter. The callers give the
    // card mr::Cancel as its scripted result, so the sum reaches the document through this
    // Ctrl+Enter.
    Card.setActiveControl(Card.edtSumma);
    Card.edtSumma->selectAll();
    Card.typeText(Sum);
    Card.pressKey(vk::Tab);
    Card.pressKey(vk::Return, shift::Ctrl);
}

// A zero period or group means no condition on it. With both zero the statement falls back to the
// periods whose SeasonState is 1. A period given by id brings its own condition, and a group is
// joined to it with "and".
TEST(IODocumentListSql, ThePeriodTheGroupAndTheArchiveMakeTheStatement) {
    std::string s = IODocumentListSql(0, 0, "");
    // The line breaks on both sides of the clause make this the whole where: one more condition
    // before "order by" would break the match.
    EXPECT_TRUE(contains(s, "\nwhere sl_SeasonList.SeasonState = 1\norder by sl_SeasonList.DateBegin, sl_IODocument.DateDoc"))
        << s;
    EXPECT_TRUE(contains(s, "select sl_IODocument.*, sl_IODocument.status as Doc_Status")) << s;
    s = IODocumentListSql(7, 3, "");
    EXPECT_TRUE(contains(s, "where sl_IODocument.IdSeason = 7 and sl_IODocument.IdInOutGroup = 3\n")) << s;
    // The prefix changes the table name everywhere it qualifies a column: in the from clause and
    // in the join condition alike. A place left without it would name a table that the statement
    // does not select from.
    s = IODocumentListSql(7, 0, "Arc");
    EXPECT_TRUE(contains(s, "\nfrom sl_ArcIODocument\nleft outer join sl_SeasonList on sl_SeasonList.Id = "
                       "sl_ArcIODocument.IdSeason"))
        << s;
    EXPECT_FALSE(contains(s, "IdInOutGroup")) << s;
    // Nothing but the two prefixes reaches the statement.
    EXPECT_FALSE(contains(IODocumentListSql(7, 0, "x; drop"), "drop"));
}

TEST(IODocumentListSql, TheChosenColumnsOrderTheStatementBySources) {
    using Columns = std::vector<std::string>;
    // The list's field names come in and qualified source columns come out, in the order given,
    // with letter case ignored: NDOC becomes NDoc of the table the prefix selects. One unknown
    // name voids the whole order, so {"NDOC", "NDOC; drop table x"} below gives an empty string
    // and not the order by NDoc alone.
    EXPECT_EQ(IODocumentListOrder({"NDOC", "Prim"}, "Arc"), "sl_ArcIODocument.NDoc, sl_ArcIODocument.Prim");
    // These two are aliases of the select. INOUT_NAME comes from the joined table of kinds, and
    // DOC_STATUS is the document's own Status under another name.
    EXPECT_EQ(IODocumentListOrder({"INOUT_NAME", "DOC_STATUS"}, ""), "sl_InOutList.Name, sl_IODocument.Status");
    // A name that is no column of the list orders nothing: the default order.
    for (const Columns& c : {Columns{"NDOC", "NDOC; drop table x"}, Columns{"IdSeason"}, Columns{}})
        EXPECT_EQ(IODocumentListOrder(c, ""), "") << (c.empty() ? "" : c.back());
    const std::string s = IODocumentListSql(7, 0, "", {"TYPE_IO", "ID"});
    EXPECT_TRUE(s.ends_with("\norder by sl_IODocument.Type_IO, sl_IODocument.Id")) << s;
    // An empty result of IODocumentListOrder does not leave the statement unordered: it ends with
    // the period's begin date and then the document's date.
    EXPECT_TRUE(IODocumentListSql(7, 0, "", {"x"}).ends_with("order by sl_SeasonList.DateBegin, sl_IODocument.DateDoc"));
}

// Each test starts from the same small set: period 1, employee card 10 with its account 101 in
// that period, kind 1, and two documents of that kind. Document 5 is open and has the single row
// 1001; document 6 is closed and has no rows. The windows run scripted, so a test registers its
// answer to a window before the key or click that opens it.
class IODocumentListTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        app().setMode(InteractionMode::Scripted);
        MainShop = shop.get();
        // The tables are emptied because the rows below have fixed ids, and the tests count rows
        // and accounts over whole tables.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmployeeList", "sl_EmployeeKart",
                              "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_InOutList", "sl_IODocument",
                              "DefineSprFields", "DefineSprInAnyTable", "TreeTask", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
        // This table is not emptied like the others; just the id that is inserted below is freed.
        exec("DELETE FROM ListScripts WHERE Id = 9501");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        definition("Список периодов расчета зарплаты.", "sl_SeasonList", "SL_SEASONLIST", {"Name", "SeasonState"});
        definition("Картотека сотрудников", "sl_EmployeeKart", "SL_EMPLOYEEKART", {"TNum"});
        user.ProfilePath = dir.path().string();
        // The first line lists the sections, the following ones the rights within each. Section
        // 4502 has right 5 but not 6, so a document can be closed in these tests and the reopening
        // is refused. A test that needs other rights replaces the text before it calls open().
        user.Rights.SetText("3=,4203,4502,\r\n4203=,1,2,3,24,\r\n4502=,1,2,3,5,24,\r\n");
        exec("INSERT INTO sl_SeasonList (Id, Name, Prim, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март', "
             "'основной', '01.03.2024', '31.03.2024', 1, 0)");
        // The script copies Summa to EndSum, so a calculated row ends with exactly the sum typed
        // in it. That makes the expected totals readable: 5000 in, 5000 out.
        exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9501, 0, 'CALC', "
             "'CALC', 'begin SalaryCalculation.EndSum := SalaryCalculation.Summa; end.', 0, 0)");
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, IsInputSumma, IdScript, Status) VALUES (1, 'П1', "
             "'Премия', '+', 1, 1, 9501, 0)");
        exec("INSERT INTO sl_EmployeeList (Id, Code, Fio, Status) VALUES (1, '1', 'Иванов Иван', 0)");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, Status) VALUES (10, 1, "
             "'1', 0, '01.01.2024', 0)");
        // Account 101 ties card 10 to period 1. Rows of a document point to the account and not to
        // the employee, and it is the account's Status that the saves reset to 0 to mark it.
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (101, 1, 10, 0)");
        // Status 0 is shown as "Черновик" and 2 as "Закрыт". Both documents carry the same date
        // and kind, so tests tell them apart by id or by number: document 5 has number 7, document
        // 6 has number 8.
        for (const auto& [id, number, status] : std::vector<std::tuple<int, const char*, int>>{{5, "7", 0}, {6, "8", 2}})
            exec("INSERT INTO sl_IODocument (Id, NDoc, DateDoc, IdSeason, IdInOut, Type_IO, Prim, Status) VALUES (:Id, "
                 ":N, '15.03.2024', 1, 1, '+', 'премия', :S)",
                 {{"Id", id}, {"N", std::string(number)}, {"S", status}});
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdDoc, Summa, EndSum, Status) VALUES "
             "(1001, 101, 1, 5, 5000, 0, 0)");
        qx::modules::InstallModuleWindowHooks(true);
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        shop->LoadSettingsAndModules();
        shop->scripter().Scripts.Clear();
        // Every message box comes here instead of waiting for a user. Its text is kept in boxes
        // for the test to compare, and the handler that was set before is saved for TearDown to
        // put back.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            for (const DialogButton& b : r.buttons)
                if (!answer.empty() && b.caption == answer) {
                    // An answer serves one box: once a button with its caption is found it is
                    // cleared, and the next box gets the default answer. A box without such a
                    // button leaves it waiting for a later one, so the moment at which a test sets
                    // it matters.
                    answer.clear();
                    return b.result;
                }
            return DefaultAnswer(r);
        });
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
        // Messages raised while the fixture was being built are dropped, so a test counts just its
        // own.
        boxes.clear();
    }
    void TearDown() override {
        // The registration holds a raw pointer to the database owned by local, so it is withdrawn
        // while that object still exists.
        RegisterLocalDatabase("DBTEMP", nullptr);
        SetMessageHandler(handler);
        for (Form* f : app().openForms()) f->close();
        // The global pointer to the register of periods is dropped together with the windows
        // closed above, so the next test does not start with a pointer to one of them.
        AnyTableSprListWindow = nullptr;
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Stores the definition of one reference table: first its header, whose new id WriteTable
    // returns, then a row per field bound to that id by SetIdTypeSpr. Clear between the two keeps
    // the header's values out of the field rows. Fields must not be empty, because its first entry
    // also goes into the header.
    void definition(const std::string& Name, const std::string& Table, const std::string& Key,
                    const std::vector<const char*>& Fields) {
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = Name;
        info.SetTableName(Table);
        info.SetFieldName(Fields.front());
        const int id = info.WriteTable();
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, Key);
        for (const char* f : Fields) {
            info.SetFieldName(f);
            info.FieldNote = f;
            info.ShowInReestr = 1;
            info.WriteField();
        }
    }
    // Returns the first open register found, or null. With two of them open it cannot tell which
    // was opened last, so tests that open the register in a loop close it at the end of every
    // round.
    TfrmIODocumentList* shownList() {
        for (Form* f : app().openForms())
            if (auto* l = dynamic_cast<TfrmIODocumentList*>(f)) return l;
        return nullptr;
    }
    // The documents' register from the pay periods' one, on the March row.
    TfrmIODocumentList* open() {
        for (const auto& [module, section] : qx::modules::ModuleSections())
            if (section->Code == 4203 && section->Open) {
                // Cleared before the section opens, so a window left from an earlier call is not
                // taken for the new one. If the section opens nothing, the pointer stays null and
                // the caller's ASSERT stops the test.
                AnyTableSprListWindow = nullptr;
                TSectionRequest request;
                request.Code = 4203;
                section->Open(request);
                TfrmAnyTableSprList* l = AnyTableSprListWindow;
                if (!l) return nullptr;
                l->setActiveControl(l->grd);
                // The cursor must stand on period 1 before Ctrl+F7, because the documents'
                // register is opened for the current row. The column carries the prefix of the
                // table's definition, hence the name put together here.
                EXPECT_TRUE(l->qSpr.locate(l->Model.Def.FieldPrefix + "ID", qx::db::Value(1)));
                l->pressKey(vk::F7, shift::Ctrl);
                return shownList();
            }
        return nullptr;
    }
    // Gives the text as the grid shows it and not the stored value, for example "Закрыт" for a
    // status of 2. A missing field gives "?", which fails the comparison instead of dereferencing
    // null.
    std::string cell(TfrmIODocumentList& L, const char* Field) {
        qx::db::Field* f = L.qDocumentIO.findField(Field);
        return f ? f->displayText() : std::string("?");
    }

    MessageHandler handler;
    // The caption of the button to press in the next box that has one; empty means the default
    // answer.
    std::string answer;
    // The order of these two members matters: members are destroyed in reverse, so the database is
    // released before the directory that holds its files.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(IODocumentListTest, CtrlF7ListsThePeriodsDocumentsAndTheirCommandsRunByKeys) {
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list) << (boxes.empty() ? "" : boxes[0]);
    // The caption joins the period's Name with its Prim in brackets.
    EXPECT_EQ(list->caption(), "Документы на начисления (удержания) за период Март (основной)");
    ASSERT_EQ(list->qDocumentIO.recordCount(), 2);
    EXPECT_EQ(cell(*list, "SEASON_NAME"), "Март");
    EXPECT_EQ(cell(*list, "INOUT_NAME"), "Премия");
    EXPECT_EQ(cell(*list, "DOC_STATUS"), "Черновик");
    EXPECT_TRUE(list->btnDelete->enabled());
    list->setActiveControl(list->grd);

    // Ctrl+F10: the document's account calculated.
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
    // Document 5 has one row of 5000 on account 101. The kind's script sets EndSum to that same
    // 5000, and as the kind is of type "+", it lands in the account's SumIn.
    list->pressKey(vk::F10, shift::Ctrl);
    EXPECT_EQ(value("SELECT SumIn FROM sl_EmpKartBySeason WHERE Id = 101").asInt64(), 5000)
        << (boxes.empty() ? "" : boxes[0]);

    // Shift+Enter closes it (right 5); the closed one is not reopened
    // without right 6, nor edited or deleted.
    list->pressKey(vk::Return, shift::Shift);
    EXPECT_EQ(value("SELECT Status FROM sl_IODocument WHERE Id = 5").asInt64(), 2) << (boxes.empty() ? "" : boxes[0]);
    // The text comes from the list's own query, so this also shows that the command reread the row
    // after closing the document.
    EXPECT_EQ(cell(*list, "DOC_STATUS"), "Закрыт");
    boxes.clear();
    list->pressKey(vk::Return, shift::Shift);
    // The count is asserted before the text is read, because boxes[0] on an empty vector is
    // undefined. It also shows that the refusal came alone.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "У вас нет прав на открытие документа.");
    boxes.clear();
    list->navBtnDelete();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Документ закрыт");

    // Delete on the open one asks with its number and date.
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(6)));
    // The document is opened by SQL because the user lacks the right to do it from the list. The
    // list still holds the old status until the refresh, and the row is located again afterwards
    // so that the deletion surely concerns document 6.
    exec("UPDATE sl_IODocument SET Status = 0 WHERE Id = 6");
    list->navBtnRefresh();
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(6)));
    boxes.clear();
    answer = "Да";
    list->navBtnDelete();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Удалить документ № 8 от 15.03.2024?");
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_IODocument WHERE Id = 6").asInt64(), 0);
    EXPECT_EQ(list->qDocumentIO.recordCount(), 1);
}

// The navigator brings the movement, print and preview buttons; its keys
// reach the list's commands through the popup: F4 and Del on a closed
// document say so, Del on an open one asks, F9 is the preview.
TEST_F(IODocumentListTest, TheNavigatorsKeysRunTheListsCommands) {
    // The buttons are checked one by one so that a failure prints which of them is hidden.
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    for (TNavigateBtn1 b : {nbFirst1, nbPrior1, nbNext1, nbLast1, nbInsert1, nbDelete1, nbEdit1, nbRefresh1, nbPrint1,
                            nbPreview1, nbExit1})
        EXPECT_TRUE(list->nav->Buttons(int(b))->visible()) << int(b);
    list->setActiveControl(list->grd);
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(6)));
    boxes.clear();
    list->pressKey(vk::F4);
    list->pressKey(vk::Delete);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Документ закрыт", "Документ закрыт"}));
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
    boxes.clear();
    answer = "Нет";
    list->pressKey(vk::Delete);
    EXPECT_EQ(boxes, std::vector<std::string>{"Удалить документ № 7 от 15.03.2024?"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_IODocument WHERE Id = 5").asInt64(), 1);
    // The cursor stood on document 5, so arriving at 6 proves that the navigator's button moved
    // the list. The preview then hands the id of the current row to the report through the shared
    // report variables.
    list->nav->BtnClick(nbLast1);
    EXPECT_EQ(list->CurrentId(), 6);
    list->pressKey(vk::F9);
    EXPECT_EQ(ReportVariables().Get("IdDoc").toString(), "6");
}

// F3 offers the shown columns; the one chosen orders the statement, also
// one whose name several joined tables have.
TEST_F(IODocumentListTest, F3SortsTheListByTheChosenColumn) {
    // The values make the two orders opposite: by number 8 comes before 9, which gives 6 and then
    // 5, while by note "а" comes before "б", which gives 5 and then 6. The period gets a note too,
    // because its table is joined and has a Prim of its own; sorting by that one could not
    // separate two documents of the same period.
    exec("UPDATE sl_IODocument SET NDoc = '9', Prim = 'а' WHERE Id = 5");
    exec("UPDATE sl_IODocument SET Prim = 'б' WHERE Id = 6");
    exec("UPDATE sl_SeasonList SET Prim = 'я' WHERE Id = 1");
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    list->setActiveControl(list->grd);
    boxes.clear();
    // Walks the query from the first row to the end, so the cursor is left past the last row
    // afterwards.
    auto ids = [list] {
        std::vector<int> out;
        for (list->qDocumentIO.first(); !list->qDocumentIO.eof(); list->qDocumentIO.next())
            out.push_back(int(list->qDocumentIO.fieldByName("ID").asInteger()));
        return out;
    };
    auto choose = [list](const std::string& Title) {
        // The empty hook stands in for showing the popup, so F3 returns at once and the item can
        // be clicked directly. The search is by the caption the user sees; a title not in the menu
        // returns false and fails the ASSERT at the call.
        list->grd->SortMenu()->showHook = [](PopupMenu&, int, int) {};
        list->pressKey(vk::F3);
        for (MenuItem* i : list->grd->SortMenu()->items().items())
            if (i->caption() == Title) {
                i->click();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(choose("Номер документа"));
    EXPECT_TRUE(list->qDocumentIO.SqlText().ends_with("\norder by sl_IODocument.NDoc")) << list->qDocumentIO.SqlText();
    EXPECT_EQ(ids(), (std::vector<int>{6, 5}));
    // The second choice replaces the first one. The line break in front of "order by" and the end
    // of the text leave room for this one column and nothing else.
    ASSERT_TRUE(choose("Примечание"));
    EXPECT_TRUE(list->qDocumentIO.SqlText().ends_with("\norder by sl_IODocument.Prim")) << list->qDocumentIO.SqlText();
    EXPECT_EQ(ids(), (std::vector<int>{5, 6}));
    // The streamed text is evaluated just when the check fails, that is when there is a box, so
    // back() is not called on an empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    // A second register of the period opens beside this one.
    ShowIODocumentListWindow(1, 0, 4502);
    int registers = 0;
    for (Form* f : app().openForms()) registers += dynamic_cast<TfrmIODocumentList*>(f) ? 1 : 0;
    EXPECT_EQ(registers, 2);
}

// With the users' own layouts on, the document's columns come back with the
// next document.
TEST_F(IODocumentListTest, TheDocumentsColumnsComeBackForTheUser) {
    // The object must live to the end of the test, since both openings of the document need the
    // setting switched on.
    const qx::test::UsersGridLayoutsOn on(settings);
    ASSERT_TRUE(on.Switched);
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
    list->setActiveControl(list->grd);
    int width = 0, rows = 0;
    // The window is left with Cancel, so the column's width has to be kept independently of saving
    // the document.
    app().responder().whenShown("frmIODocument").action([](Form& f) {
        dynamic_cast<TfrmIODocument&>(f).grd->ColumnByField("FIO")->setWidth(333);
    }).result(mr::Cancel);
    list->pressKey(vk::Return);
    // Lets the first window finish its pending work before the same document is opened again.
    app().processMessages();
    app().responder().whenShown("frmIODocument").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmIODocument&>(f);
        width = d.grd->ColumnByField("FIO")->width();
        rows = d.qDocumentIO.recordCount();
    }).result(mr::Cancel);
    list->pressKey(vk::Return);
    // The variable starts at 0, so the check also fails if the second window was not shown. The
    // row count makes sure that the restored columns still come with the document's data.
    EXPECT_EQ(width, 333);
    EXPECT_EQ(rows, 1);
}

TEST_F(IODocumentListTest, TheRightsLockTheButtonsAndTheCloseCommand) {
    // The rights must be replaced before the list opens. Section 4203 keeps enough for the way in
    // through the register of periods, while 4502 loses 1, 3 and 5: adding stays possible, but
    // editing, deleting and closing do not.
    user.Rights.SetText("3=,4203,4502,\r\n4203=,1,24,\r\n4502=,2,24,\r\n");
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->btnEdit->enabled());
    EXPECT_TRUE(list->btnInsert->enabled());
    EXPECT_FALSE(list->btnDelete->enabled());
    list->setActiveControl(list->grd);
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
    boxes.clear();
    list->pressKey(vk::Return, shift::Shift);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "У вас нет прав на закрытие документа.");
    EXPECT_EQ(value("SELECT Status FROM sl_IODocument WHERE Id = 5").asInt64(), 0);
}

TEST_F(IODocumentListTest, InsertTypesANewDocumentWithItsRowThroughTheEntryCard) {
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->btnInsert->visible());
    // The flags show that the scripted actions ran at all. Checks inside an action of a window
    // that did not open would be skipped silently, and an ASSERT inside a lambda leaves just the
    // lambda, not the test.
    bool document = false, card = false;
    app().responder().whenShown("frmIODocument").action([&](Form& f) {
        document = true;
        auto& d = dynamic_cast<TfrmIODocument&>(f);
        // Without a kind OK warns and stays.
        boxes.clear();
        d.BtnOk->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Укажите вид начисления/удержания");
        d.setActiveControl(d.edtNDoc);
        d.typeText("12");
        d.cmbType_IO->setItemIndex(0);
        // The handler is called explicitly after the index is set, so that the window knows the
        // type before the kind's code is entered.
        d.cmbType_IOChange();
        d.setActiveControl(d.pnlIO->CodeEdit());
        d.typeText("П1");
        // Leaving the code edit turns the typed code into an id: "П1" becomes kind 1.
        d.pressKey(vk::Tab);
        EXPECT_EQ(d.pnlIO->IdValue(), 1);
        // The card opens inside the handling of the Insert key below, so its answer has to be
        // registered first. Card 10 is chosen by id, and the period's account 101 belongs to it.
        app().responder().whenShown("frmPersonalAccountKart").action([&](Form& c) {
            card = true;
            auto& k = dynamic_cast<TfrmPersonalAccountKart&>(c);
            k.pnlTNum->SetIdValue(10);
            typeCardSum(k, "5000");
        }).result(mr::Cancel);
        d.setActiveControl(d.grd);
        d.pressKey(vk::Insert);
        EXPECT_EQ(d.qDocumentIO.recordCount(), 1);
        d.BtnOk->click();
    }).result(mr::Cancel);
    list->setActiveControl(list->grd);
    list->btnInsert->click();
    EXPECT_TRUE(document);
    EXPECT_TRUE(card) << (boxes.empty() ? "" : boxes.back());
    // The new document's id is not known beforehand, so it is looked up by the number typed above.
    // A null id means that nothing was saved, and the last message box is printed as the likely
    // reason.
    const qx::db::Value id = value("SELECT Id FROM sl_IODocument WHERE NDoc = '12'");
    ASSERT_FALSE(id.isNull()) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(value("SELECT Summa FROM sl_PersonalAccount WHERE IdDoc = :D", {{"D", id}}).asInt64(), 5000);
    // A new document is logged as action 2, whereas saving an existing one again is logged as
    // action 1.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = :D AND IdAction = 2", {{"D", id}}).asInt64(), 1);
    // The two documents of the fixture and the new one make three, and the list stands on the one
    // just added.
    EXPECT_EQ(list->qDocumentIO.recordCount(), 3);
    EXPECT_EQ(list->qDocumentIO.fieldByName("ID").asInteger(), id.asInt64());
}

// The save against the stored rows of document 5 (one row, account 101).
TEST_F(IODocumentListTest, TheSaveWritesOnlyWhatChangedAndMarksItsAccounts) {
    // The accounts start with Status 1 so that marking, which sets 0, can be seen. The count of
    // zeros is 0 until a save touches an account.
    exec("UPDATE sl_EmpKartBySeason SET Status = 1");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (102, 1, 20, 1)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdDoc, Summa, EndSum, Status) VALUES "
         "(1002, 102, 1, 5, 300, 0, 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, Status) VALUES (2, 'П2', 'Бонус', '+', 0, 0)");
    // This table plays the window's working copy of the rows. Its ids are those of the stored
    // rows, and by them the save matches the copy with what was read and with what is stored.
    local->execSql("CREATE TABLE rows5 (Id Integer PRIMARY KEY, IdEmpKartBySeason Integer, Summa Numeric(19,4), "
                   "Percent Numeric(19,4), Percent1 Numeric(19,4), DateCalc Date, SheetTime Numeric(19,4), TypeOfTime "
                   "Char(5), EndSum Numeric(19,4))");
    local->execSql("INSERT INTO rows5 (Id, IdEmpKartBySeason, Summa, Percent, Percent1, SheetTime, TypeOfTime, EndSum) "
                   "VALUES (1001, 101, 5000, 0, 0, 0, '', 0)");
    local->execSql("INSERT INTO rows5 (Id, IdEmpKartBySeason, Summa, Percent, Percent1, SheetTime, TypeOfTime, EndSum) "
                   "VALUES (1002, 102, 300, 0, 0, 0, '', 0)");
    TIODocumentHeader h;
    h.IdDoc = 5;
    h.IdSeason = 1;
    h.NDoc = "7";
    h.IdInOut = 1;
    // The header and the two rows as the window read them.
    TIODocumentHeader was = h;
    was.Prim = "премия";
    was.DateDoc = TDateTime::fromDate(2024, 3, 15);
    TIODocumentRowsRead read;
    for (const auto& [id, account, sum] : std::vector<std::tuple<int, int, int>>{{1001, 101, 5000}, {1002, 102, 300}}) {
        read[id].IdInOut = 1;
        read[id].IdEmpKartBySeason = account;
        read[id].Summa = Currency(sum);
    }
    std::string error;
    auto marked = [this] { return value("SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE Status = 0").asInt64(); };
    // No change: the header again, action 1, no row touched.
    ASSERT_TRUE(SaveIODocument(h, was, read, *local, "rows5", 4502, error)) << error;
    // The save stored h, so from here on h is the state to compare with. Without this line the
    // next save would find a header that differs from the one it was told had been read.
    was = h;
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 5 AND IdAction = 1").asInt64(), 1);
    // The highest id gone: its row deleted, its account marked.
    local->execSql("DELETE FROM rows5 WHERE Id = 1002");
    // Row 1002 is known from read but is missing in the copy, and that is what makes it a
    // deletion. Account 102 goes from 1 to 0, while 101, whose row is unchanged, keeps 1.
    ASSERT_TRUE(SaveIODocument(h, was, read, *local, "rows5", 4502, error)) << error;
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdDoc = 5").asInt64(), 1);
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 102").asInt64(), 0);
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 101").asInt64(), 1);
    // Another kind: every row rewritten, its account marked.
    h.IdInOut = 2;
    // The kind belongs to the header but is also stored in each row, so row 1001 is rewritten
    // although its copy did not change. The map read still names 1002, which is by now in neither
    // table, and the save accepts that.
    ASSERT_TRUE(SaveIODocument(h, was, read, *local, "rows5", 4502, error)) << error;
    was = h;
    EXPECT_EQ(value("SELECT IdInOut FROM sl_PersonalAccount WHERE Id = 1001").asInt64(), 2);
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 101").asInt64(), 0);
    // A failure writes nothing, the header neither.
    h.NDoc = "99";
    // The local table does not exist, so reading the rows fails. The number stays 7 and does not
    // become 99, which shows that the header is stored together with the rows or not at all.
    EXPECT_FALSE(SaveIODocument(h, was, read, *local, "nosuchrows", 4502, error));
    EXPECT_EQ(value("SELECT NDoc FROM sl_IODocument WHERE Id = 5").asString(), "7");
}

// Another workstation writes document 5 while it is open here: what it
// wrote to a row left alone here stays, a row it added too; a row changed
// here that it changed too, or its closing of the document, refuses the
// save, and nothing of it is written.
TEST_F(IODocumentListTest, TheSaveKeepsWhatAnotherWorkstationWroteOrIsRefused) {
    qx::test::OtherWorkstation other(*conn);
    // Puts the stored state into one string: Id:Summa:Status for each row by id, then the
    // document's status. The fixture's own state reads "1001:5000:0 doc 0".
    const auto rows = [this] {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT Id, Summa, Status FROM sl_PersonalAccount WHERE "
                                                            "IdDoc = 5 ORDER BY Id")
                                 .Rows)
            out += r[0].asString() + ":" + r[1].toMoney().toString() + ":" + r[2].asString() + " ";
        return out + "doc " + value("SELECT Status FROM sl_IODocument WHERE Id = 5").asString();
    };
    struct Case {
        // What the other workstation commits, statements split by ";".
        const char* Other;
        // The sum typed here into the row of 1001; none: the row left alone.
        const char* Typed;
        // The refusal shown; none: saved.
        const char* Refusal;
        // The expected result of rows() after the window is left. In the refused cases it is
        // exactly what the other workstation wrote.
        const char* Left;
    };
    // The first three cases change nothing here, so the other side's added row, its 7000 and its
    // deletion all survive the save. In the fourth, 7000 there meets 6000 here on the same row,
    // and the save is refused. In the last one the other side closes the document, which is
    // reported as such even though row 1001 was changed on both sides.
    for (const Case& c : std::vector<Case>{
             {"INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdDoc, Summa, EndSum, Status) VALUES "
              "(1002, 101, 1, 5, 300, 0, 0)",
              nullptr, nullptr, "1001:5000:0 1002:300:0 doc 0"},
             {"UPDATE sl_PersonalAccount SET Summa = 7000 WHERE Id = 1001", nullptr, nullptr, "1001:7000:0 doc 0"},
             {"DELETE FROM sl_PersonalAccount WHERE Id = 1001", nullptr, nullptr, "doc 0"},
             {"UPDATE sl_PersonalAccount SET Summa = 7000 WHERE Id = 1001", "6000",
              "Документ изменен на другой рабочей станции", "1001:7000:0 doc 0"},
             {"UPDATE sl_PersonalAccount SET StatusBeforeClose = Status, Status = 3 WHERE IdDoc = 5;"
              "UPDATE sl_IODocument SET Status = 2 WHERE Id = 5",
              "6000", "Документ закрыт", "1001:5000:3 doc 2"}}) {
        // Every round starts from the same row and an open document, since the previous round may
        // have added, changed or deleted rows or closed the document.
        exec("DELETE FROM sl_PersonalAccount WHERE IdDoc = 5");
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdDoc, Summa, EndSum, Status) VALUES "
             "(1001, 101, 1, 5, 5000, 0, 0)");
        exec("UPDATE sl_IODocument SET Status = 0 WHERE Id = 5");
        TfrmIODocumentList* list = open();
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
        boxes.clear();
        app().responder().whenShown("frmIODocument").action([&](Form& f) {
            auto& d = dynamic_cast<TfrmIODocument&>(f);
            {
                // The foreign changes are committed while the window is already open with its rows
                // read, and before OK is pressed. This order creates the conflict; written any
                // earlier, they would simply be read by the window.
                OwnGlobalTransaction writes(other.connection);
                for (const std::string& sql : SplitText(c.Other, ';')) ExecStatement("OtherWorkstation", sql);
                writes.commit();
            }
            if (c.Typed) {
                app().responder().whenShown("frmPersonalAccountKart").action([&](Form& k) {
                    auto& card = dynamic_cast<TfrmPersonalAccountKart&>(k);
                    typeCardSum(card, c.Typed);
                }).result(mr::Cancel);
                d.setActiveControl(d.grd);
                d.pressKey(vk::F4);
            }
            d.BtnOk->click();
            // Refused, the window stays with its rows: the user leaves it.
            if (c.Refusal) answer = "Нет";
        }).result(mr::Cancel);
        list->btnEdit->click();
        // The refusal is searched for among all boxes instead of being compared with the first
        // one, because leaving the window afterwards can add a question of its own.
        const bool shown = std::find(boxes.begin(), boxes.end(), c.Refusal ? c.Refusal : "") != boxes.end();
        EXPECT_EQ(shown, c.Refusal != nullptr) << c.Other << (boxes.empty() ? "" : " | " + boxes[0]);
        EXPECT_EQ(rows(), c.Left) << c.Other;
        // The list is closed so that the next round's open() returns a fresh window and not this
        // one.
        list->close();
        app().processMessages();
    }
}

// Another workstation saves the header of document 5 while it is open here:
// the save here is refused, whatever it changed, and writes nothing, its
// header and its rows neither.
TEST_F(IODocumentListTest, AHeaderSavedOnAnotherWorkstationMeanwhileRefusesTheSave) {
    qx::test::OtherWorkstation other(*conn);
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, Status) VALUES (2, 'П2', 'Бонус', '+', 0, 0)");
    // Joins the header's columns and the sum of row 1001 into one string, so a single comparison
    // covers header and rows. A null is written as "-" to keep it distinct from an empty text.
    const auto stored = [this] {
        const TSelectedRows d = SelectRows(MainConnectionName, "SELECT NDoc, Prim, DateDoc, IdInOut, DivisionList FROM "
                                                               "sl_IODocument WHERE Id = 5");
        std::string out;
        for (const qx::db::Value& v : d.Rows.at(0)) out += (v.isNull() ? std::string("-") : Trim(v.asString())) + " ";
        return out + value("SELECT Summa FROM sl_PersonalAccount WHERE Id = 1001").toMoney().toString();
    };
    // Every round changes a single header column from the other connection, so each of the five
    // has to be noticed by itself. None of them is a value that the window here edits, apart from
    // the note.
    for (const char* write : {"NDoc = '70'", "Prim = 'другое'", "DateDoc = '16.03.2024'", "IdInOut = 2",
                              "DivisionList = '3'"}) {
        exec("UPDATE sl_IODocument SET NDoc = '7', Prim = 'премия', DateDoc = '15.03.2024', IdInOut = 1, DivisionList "
             "= NULL WHERE Id = 5");
        exec("UPDATE sl_PersonalAccount SET Summa = 5000 WHERE Id = 1001");
        TfrmIODocumentList* list = open();
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
        std::string left;
        boxes.clear();
        app().responder().whenShown("frmIODocument").action([&](Form& f) {
            auto& d = dynamic_cast<TfrmIODocument&>(f);
            ExecStatement("OtherWorkstation", std::string("UPDATE sl_IODocument SET ") + write + " WHERE Id = 5");
            // The snapshot is taken after the other workstation's write and before any change
            // here. Equality at the end therefore means that its value stayed and that neither
            // "моё" nor 6000 got through.
            left = stored();
            d.edtPrim->setText("моё");
            app().responder().whenShown("frmPersonalAccountKart").action([&](Form& k) {
                auto& card = dynamic_cast<TfrmPersonalAccountKart&>(k);
                typeCardSum(card, "6000");
            }).result(mr::Cancel);
            d.setActiveControl(d.grd);
            d.pressKey(vk::F4);
            d.BtnOk->click();
            // Set after the OK click, so that it serves the question on leaving the window. Set
            // earlier, it could be used up by a box with such a button during the save.
            answer = "Нет";
        }).result(mr::Cancel);
        list->btnEdit->click();
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Документ изменен на другой рабочей станции"), boxes.end())
            << write << (boxes.empty() ? "" : " | " + boxes[0]);
        EXPECT_EQ(stored(), left) << write;
        list->close();
        app().processMessages();
    }
}

// A register shown before another workstation closed the document does not
// delete it.
TEST_F(IODocumentListTest, DeletingADocumentClosedOnAnotherWorkstationIsRefused) {
    qx::test::OtherWorkstation other(*conn);
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    list->setActiveControl(list->grd);
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
    // The list is deliberately not refreshed. Its row still says the document is open, so the
    // question is asked first, unlike for a document the list knows to be closed. The refusal then
    // comes from the deletion itself, which looks at the stored status.
    ExecStatement("OtherWorkstation", "UPDATE sl_IODocument SET Status = 2 WHERE Id = 5");
    boxes.clear();
    answer = "Да";
    list->pressKey(vk::Delete);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Удалить документ № 7 от 15.03.2024?",
                                               "Ошибка при удалении документа № 7 от 15.03.2024: Документ закрыт"}));
    // The rows are checked as well as the document, since a refusal halfway could have removed the
    // rows and left their header.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdDoc = 5").asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_IODocument WHERE Id = 5").asInt64(), 1);
}

// A second account with Status 1 and a row with its own DateCalc are added to the fixture. The
// first shows at the end whether the save marked the account; the second shows whether one sum
// given to several rows leaves their dates alone.
TEST_F(IODocumentListTest, PacketChangeAndDeletionWorkOnTheMarkedRows) {
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, Status) VALUES (20, 1, "
         "'2', 0, '01.01.2024', 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (102, 1, 20, 1)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdDoc, Summa, DateCalc, EndSum, Status) "
         "VALUES (1002, 102, 1, 5, 300, '10.03.2024', 0, 0)");
    // The kind names its sum column; the bottom boxes show the row's card.
    exec("UPDATE sl_InOutList SET InputSummaNote = 'Сумма премии' WHERE Id = 1");
    // Both accounts get the same rates, so the boxes show the same whichever row is current:
    // 42000.5 appears as 42000.50 and zero as 0.00.
    exec("UPDATE sl_EmpKartBySeason SET SummaRate = 42000.5, TariffRate = 0");
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
    bool document = false;
    app().responder().whenShown("frmIODocument").action([&](Form& f) {
        document = true;
        auto& d = dynamic_cast<TfrmIODocument&>(f);
        ASSERT_EQ(d.qDocumentIO.recordCount(), 2);
        std::string sumTitle;
        for (int c = 0; c < d.grd->ColumnCount(); ++c)
            if (d.grd->Columns(c)->fieldName() == "SUMMA") sumTitle = d.grd->Columns(c)->title();
        EXPECT_EQ(sumTitle, "Сумма премии");
        EXPECT_EQ(d.edtRate->text(), "42000.50");
        EXPECT_EQ(d.edtTariff->text(), "0.00");
        EXPECT_TRUE(d.edtRate->readOnly());
        d.setActiveControl(d.grd);
        boxes.clear();
        // In the document this key changes the marked rows, unlike in the list, where it closes
        // the document. With nothing marked it just says so, and no card opens.
        d.pressKey(vk::Return, shift::Shift);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Не найдено отмеченных записей");
        // Both marked, one sum for both; the date edit hidden keeps the dates.
        d.pressKey('A', shift::Ctrl);
        ASSERT_EQ(d.InsertRecord->GetMarkedCount(), 2);
        // The marks show beside the rows, in the first column " ".
        EXPECT_GT(d.grd->indicatorImageIndex(d.grd->focusedRow()), 0);
        ASSERT_GT(d.grd->ColumnCount(), 0);
        EXPECT_EQ(d.grd->Columns(0)->fieldName(), "ID");
        EXPECT_EQ(d.grd->Columns(0)->title(), " ");
        // One card serves all the marked rows, so it hides the employee. The 700 typed in it goes
        // to both rows in place of 5000 and 300.
        app().responder().whenShown("frmPersonalAccountKart").action([](Form& c) {
            auto& k = dynamic_cast<TfrmPersonalAccountKart&>(c);
            EXPECT_FALSE(k.pnlTNum->visible());
            typeCardSum(k, "700");
        }).result(mr::Cancel);
        d.pressKey(vk::Return, shift::Shift);
        // Ctrl+Del takes the marked rows after the question.
        d.InsertRecord->UnmarkRecord(1002);
        answer = "Да";
        // The marks outlive the packet change. With 1002 unmarked, 1001 is the one still marked,
        // so it is deleted and 1002 remains with its 700.
        d.pressKey(vk::Delete, shift::Ctrl);
        EXPECT_EQ(d.qDocumentIO.recordCount(), 1);
        d.BtnOk->click();
    }).result(mr::Cancel);
    list->btnEdit->click();
    EXPECT_TRUE(document);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdDoc = 5").asInt64(), 1);
    EXPECT_EQ(value("SELECT Summa FROM sl_PersonalAccount WHERE Id = 1002").asInt64(), 700);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 1002 AND DateCalc = '10.03.2024'").asInt64(), 1);
    // Account 102 went from 1 to 0 because the sum of its row changed from 300 to 700.
    EXPECT_EQ(value("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 102").asInt64(), 0);
}

// The document's navigator brings movement, refresh and print; F4 edits the
// current row through the row card, Del asks and deletes it from the copy.
TEST_F(IODocumentListTest, TheDocumentsNavigatorKeysEditAndDeleteTheCurrentRow) {
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
    bool card = false;
    app().responder().whenShown("frmIODocument").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmIODocument&>(f);
        for (TNavigateBtn1 b : {nbFirst1, nbPrior1, nbNext1, nbLast1, nbInsert1, nbDelete1, nbEdit1, nbRefresh1,
                                nbPrint1, nbPreview1, nbExit1})
            EXPECT_TRUE(d.nav->Buttons(int(b))->visible()) << int(b);
        EXPECT_TRUE(d.btnEdit->enabled());
        d.setActiveControl(d.grd);
        app().responder().whenShown("frmPersonalAccountKart").action([&](Form& c) {
            // The card is left with Cancel and nothing is typed, so this part checks that it
            // opened on the current row's employee without changing the row.
            card = true;
            EXPECT_EQ(dynamic_cast<TfrmPersonalAccountKart&>(c).pnlTNum->IdValue(), 10);
        }).result(mr::Cancel);
        d.pressKey(vk::F4);
        boxes.clear();
        answer = "Нет";
        d.pressKey(vk::Delete);
        EXPECT_EQ(boxes, std::vector<std::string>{"Удалить текущую запись?"});
        EXPECT_EQ(d.qDocumentIO.recordCount(), 1);
        answer = "Да";
        // The first answer was used up by the earlier question, so the second deletion needs one
        // of its own. The same question is now confirmed, and the copy goes from one row to none.
        d.pressKey(vk::Delete);
        EXPECT_EQ(d.qDocumentIO.recordCount(), 0);
        // No kind chosen: nothing to insert or edit.
        d.pnlIO->SetIdValue(0);
        // The buttons depend on the chosen kind; the form is refreshed after the id is set to 0 so
        // that they are worked out again.
        d.RefreshForm();
        EXPECT_FALSE(d.btnInsert->enabled());
        EXPECT_FALSE(d.btnEdit->enabled());
        // Leaving drops the changes.
        answer = "Нет";
    }).result(mr::Cancel);
    list->btnEdit->click();
    EXPECT_TRUE(card);
    // The row was deleted in the window's copy and the changes were dropped, so the stored row
    // 1001 is still there.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdDoc = 5").asInt64(), 1);
}

TEST_F(IODocumentListTest, PacketAdditionTakesThePeriodsEmployeesInAndOutOfTheDocument) {
    exec("INSERT INTO sl_EmployeeList (Id, Code, Fio, Status) VALUES (2, '2', 'Петров Петр', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, Status) VALUES (20, 2, "
         "'2', 0, '01.01.2024', 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (102, 1, 20, 1)");
    // A default that differs from the stored 5000 makes it visible that a row was created anew and
    // not brought back.
    exec("UPDATE sl_InOutList SET InputSummaDefault = 250 WHERE Id = 1");
    TfrmIODocumentList* list = open();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->qDocumentIO.locate("ID", qx::db::Value(5)));
    bool shown = false;
    app().responder().whenShown("frmIODocument").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmIODocument&>(f);
        d.setActiveControl(d.grd);
        app().responder().whenShown("frmIODocPacketInput").action([&](Form& p) {
            shown = true;
            auto& w = dynamic_cast<TfrmIODocumentPacketInput&>(p);
            EXPECT_EQ(w.caption(), "Пакетный ввод в документы на Н/У");
            // The window lists the period's accounts, 101 and 102, whether or not they are in the
            // document. LocalRowOf takes such an account and returns the id of its row in the
            // document's copy, or 0 when it has none.
            ASSERT_EQ(w.qPersonalAccount.recordCount(), 2);
            w.setActiveControl(w.grd);
            // Иванов is in the document: Space takes him out and goes on to Петров.
            EXPECT_EQ(w.LocalRowOf(101), 1001);
            w.pressKey(vk::Space);
            EXPECT_EQ(w.LocalRowOf(101), 0);
            EXPECT_EQ(w.qPersonalAccount.fieldByName("ID").asInteger(), 102);
            // Back on him, Space takes him in again: a new row with the kind's sum.
            w.pressKey(vk::Up);
            w.pressKey(vk::Space);
            // The row gets a new id instead of 1001, so for the save this is a deletion of the old
            // row and an insertion of another.
            const int again = w.LocalRowOf(101);
            EXPECT_GT(again, 0);
            EXPECT_NE(again, 1001);
            // Ctrl+A takes in everyone missing, a second time nobody.
            w.pressKey('A', shift::Ctrl);
            EXPECT_GT(w.LocalRowOf(102), 0);
            // The ids are kept to show that the second Ctrl+A leaves existing rows as they are;
            // rows taken out and added again would get other ids.
            const int petrov = w.LocalRowOf(102);
            w.pressKey('A', shift::Ctrl);
            EXPECT_EQ(w.LocalRowOf(102), petrov);
            EXPECT_EQ(w.LocalRowOf(101), again);
            // Letters typed search by name, and the caption says so.
            w.typeText("пет");
            EXPECT_EQ(w.qPersonalAccount.recordCount(), 1);
            EXPECT_EQ(w.caption(), "Пакетный ввод в документы на Н/У Контекстный фильтр по полю ФИО: \"пет\"");
            // Ctrl+F6, the navigator's filter off, drops the search.
            for (TNavigateBtn1 b : {nbFirst1, nbLast1, nbRefresh1, nbFilter1, nbFilterOff1, nbPrint1, nbExit1})
                EXPECT_TRUE(w.nav->Buttons(int(b))->visible()) << int(b);
            w.pressKey(vk::F6, shift::Ctrl);
            EXPECT_EQ(w.qPersonalAccount.recordCount(), 2);
            EXPECT_EQ(w.caption(), "Пакетный ввод в документы на Н/У");
            w.btnExit->click();
        });
        d.pressKey(vk::Insert, shift::Ctrl);
        // One row for Иванов, taken out and in again, and one for Петров, taken in by Ctrl+A. Both
        // carry the kind's default sum, hence the two rows of 250 after saving.
        EXPECT_EQ(d.qDocumentIO.recordCount(), 2);
        d.BtnOk->click();
    }).result(mr::Cancel);
    list->btnEdit->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdDoc = 5 AND Summa = 250").asInt64(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 1001").asInt64(), 0);
}

} // namespace
