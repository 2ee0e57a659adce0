// The privileges grid over the installed salary set: who is listed, a cell
// typed through the set's input form, packet input over the marked rows,
// clearing, the save question and a save that fails as a whole.

#include "SalaryInstallFixture.h"

#include "salary/accounts/forms/EmployeePrivilege.h"

#include "platform/db/Field.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

namespace {

using namespace qx::ui;

// Drives the privileges grid end to end: SetUp seeds a small fixed world of one division, two
// worker statuses, three employees and three privilege kinds, and the tests open the window over
// it, press keys on a focused cell and compare grid and tables. Edits stay in the window until
// WriteData puts them into sl_EmployeePrivilege, so cell() reads the pending state and rows() the
// stored one. Dialogs run through scripted responders, which have to be registered before the key
// that opens the form. Message boxes collect in boxes and take their reply from answer, so both
// are set before the step they belong to.
class SalaryEmployeePrivilegeWindowTest : public SalaryInstallFixture {
protected:
    void SetUp() override {
        SalaryInstallFixture::SetUp();
        installForCards();
        // The task number of the input card is known once the set is installed, so the right is
        // added after installForCards. The new line is appended to the rights already there, which
        // stay valid.
        std::string rights = user.Rights.Text();
        rights += std::to_string(GetAnyTableTask("POCKETPRIVILEGE")) + "=,1,2,3,4,\r\n";
        user.Rights.SetText(rights);
        // The tests compare exact lists and counts, so rows from the installation must not remain.
        // Privileges and cards go before the employees, kinds, statuses and divisions they refer
        // to.
        for (const char* t : {"sl_EmployeePrivilege", "sl_EmployeeKart", "sl_EmployeeList", "sl_TaxDataList", "sl_WorkerStatusList",
                              "sl_DivisionList"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO sl_DivisionList (Id, Code, Name, Status) VALUES (7531, '1', 'Администрация', 0)");
        exec("INSERT INTO sl_WorkerStatusList (Id, Name, IsRestrictPrivilege, Status) VALUES (7501, 'Штатный', 0, 0)");
        // IsRestrictPrivilege is what tells the two statuses apart: a card with status 7502 does
        // not bring its employee into the grid, a card with 7501 does.
        exec("INSERT INTO sl_WorkerStatusList (Id, Name, IsRestrictPrivilege, Status) VALUES (7502, 'Совместитель', 1, 0)");
        exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7511, '1', 'Иванов', 0)");
        exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7512, '2', 'Петров', 0)");
        exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7513, '3', 'Сидоров', 0)");
        // Петров has only a restricted card; Сидоров a restricted and a plain one.
        for (const auto& [id, employee, tnum, status] :
             {std::tuple{7521, 7511, "0001", 7501}, std::tuple{7522, 7512, "0002", 7502}, std::tuple{7523, 7513, "0003", 7502},
              std::tuple{7524, 7513, "0004", 7501}})
            exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, IdWorkerStatus, Status) VALUES (:I, :E, :T, "
                 "7531, :S, 0)",
                 {{"I", id}, {"E", employee}, {"T", std::string(tnum)}, {"S", status}});
        exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord1, Status) VALUES (7541, '103', 'На себя', 1, 3, 0)");
        exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord1, Status) VALUES (7542, '114', 'На ребенка', 1, 3, 0)");
        // A kind the grid does not show.
        exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord1, Status) VALUES (7543, '500', 'Иное', 1, 2, 0)");
        // Row 7551 is the one the grid can show and change. Row 7552 has the kind without a column
        // and 7553 belongs to Петров, who is not listed, so both serve as rows that a save must
        // leave alone.
        for (const auto& [id, employee, kind] : {std::tuple{7551, 7511, 7541}, std::tuple{7552, 7511, 7543}, std::tuple{7553, 7512, 7541}})
            exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, IdRelative, DateBegin, Status) VALUES (:I, :E, "
                 ":K, 0, '2026-01-01', 0)",
                 {{"I", id}, {"E", employee}, {"K", kind}});
    }
    TfrmEmployeePrivilege* open() {
        auto* w = app().createForm<TfrmEmployeePrivilege>();
        // Division ids are passed with a comma on both sides. The field is set before FormShow,
        // where the rows and the caption are built from it.
        w->DivisionList = ",7531,";
        w->FormShow();
        return w;
    }
    // The input form gets Count and the dates typed and saved.
    void typeInto(int Count, const std::string& Begin) {
        // The action runs when the card opens, after this helper has returned, so Count and Begin
        // are captured by value.
        app().responder().whenShown("TfrmAnyTableSprKart").action([Count, Begin](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            if (auto* e = dynamic_cast<TEditNumber*>(control(kart, "COUNT"))) {
                // Setting the value from code is followed by FieldValueChanged, so that the card
                // treats it as an entry of the user.
                e->SetValue(Count);
                kart.Controls->FieldValueChanged(e);
            }
            type(kart, "DATEBEGIN", Begin);
            EXPECT_TRUE(kart.BtnOkClick());
        });
    }
    // The key handlers work on the current record and the focused column, so both are set here. A
    // failed ASSERT leaves this helper, not the calling test.
    static void focus(TfrmEmployeePrivilege& W, int IdEmployee, const char* Column) {
        ASSERT_TRUE(W.qPrivilege.locate("ID", qx::db::Value(IdEmployee)));
        GridColumn* c = W.grd->ColumnByField(Column);
        ASSERT_TRUE(c) << Column;
        W.grd->setFocusedColumn(c->index());
    }
    // Three outcomes are kept apart: "?" for an employee who is not in the grid, an empty string
    // for a cell without rows, and otherwise the number of rows. The call also moves the grid's
    // current record to that employee.
    static std::string cell(TfrmEmployeePrivilege& W, int IdEmployee, const char* Column) {
        if (!W.qPrivilege.locate("ID", qx::db::Value(IdEmployee))) return "?";
        const qx::db::Field& f = W.qPrivilege.fieldByName(Column);
        return f.isNull() ? std::string() : std::to_string(f.asInteger());
    }
    static int64_t rows(const std::string& Where) {
        return value("SELECT COUNT(*) FROM sl_EmployeePrivilege WHERE " + Where).asInt64();
    }
};

TEST_F(SalaryEmployeePrivilegeWindowTest, AnEmployeeWithOnlyRestrictedCardsIsNotListed) {
    TfrmEmployeePrivilege* w = open();
    std::vector<std::string> listed;
    for (w->qPrivilege.first(); !w->qPrivilege.eof(); w->qPrivilege.next())
        listed.push_back(w->qPrivilege.fieldByName("FIO").asString() + " " + w->qPrivilege.fieldByName("TNUM").asString());
    // The order is compared too. Сидоров has cards 0003 and 0004 and appears with 0004, the one
    // whose status is not restricted.
    EXPECT_EQ(listed, (std::vector<std::string>{"Иванов 0001", "Сидоров 0004"}));
    EXPECT_EQ(w->grd->ColumnByField("L_7541")->title(), "103 На себя");
    // Columns are named L_ plus the id of the kind. Kind 7543 has TypeRecord1 = 2, not 3, and gets
    // no column, so Иванов's row 7552 is not counted in the cell below either.
    EXPECT_EQ(w->grd->ColumnByField("L_7543"), nullptr);
    EXPECT_EQ(cell(*w, 7511, "L_7541"), "1");
    EXPECT_EQ(w->caption(), "Ввод льгот по сотрудникам. Администрация");
    w->IsWritten = true;
    w->close();
}

TEST_F(SalaryEmployeePrivilegeWindowTest, WithoutADivisionListAnEmployeeWithoutACardIsNeitherListedNorTouched) {
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7514, '4', 'Без карточки', 0)");
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, IdRelative, DateBegin, Status) VALUES (7554, 7514, "
         "7541, 0, '2026-01-01', 0)");
    auto* w = app().createForm<TfrmEmployeePrivilege>();
    w->FormShow();
    // Four employees exist by now. Петров drops out through his restricted card and 7514 through
    // having none, which leaves Иванов and Сидоров.
    EXPECT_EQ(w->qPrivilege.recordCount(), 2);
    EXPECT_EQ(w->caption(), "Ввод льгот по сотрудникам");
    focus(*w, 7511, "L_7541");
    answer = 1;
    w->pressKey(vk::Delete, shift::Ctrl);
    ASSERT_TRUE(w->WriteData());
    // Of the two rows one remains: 7551 was cleared in the grid, while 7553 belongs to an employee
    // the grid does not list.
    EXPECT_EQ(rows("Id IN (7551, 7553)"), 1);
    EXPECT_EQ(rows("Id = 7554"), 1);
    w->close();
}

TEST_F(SalaryEmployeePrivilegeWindowTest, CountThreeMakesThreeRowsAndTheNextEnterOpensTheList) {
    TfrmEmployeePrivilege* w = open();
    focus(*w, 7513, "L_7542");
    typeInto(3, "01.02.2026");
    w->pressKey(vk::Return);
    EXPECT_EQ(memos, std::vector<std::string>{});
    EXPECT_EQ(cell(*w, 7513, "L_7542"), "3");
    // The start value -1 makes the later comparison fail if the list form never opens.
    int listed = -1;
    app().responder().whenShown("TfrmEmployeePrivilege2").action([&](Form& F) {
        auto& list = dynamic_cast<TfrmEmployeePrivilege2&>(F);
        listed = list.qList.recordCount();
        list.BtnOkClick();
    });
    // The cell now holds 3, so Enter leads to the list of its rows and not to the input form as it
    // did for the empty cell. The list already shows three rows although nothing has been written
    // yet.
    focus(*w, 7513, "L_7542");
    w->pressKey(vk::Return);
    EXPECT_EQ(listed, 3);
    ASSERT_TRUE(w->WriteData());
    // Dates are typed day first: 01.02.2026 is stored as 2026-02-01.
    EXPECT_EQ(rows("IdEmployee = 7513 AND IdPrivilege = 7542 AND DateBegin = '2026-02-01'"), 3);
    w->close();
}

TEST_F(SalaryEmployeePrivilegeWindowTest, PacketInputReplacesTheMarkedEmployeesRowsOfTheKind) {
    TfrmEmployeePrivilege* w = open();
    // Marks are kept by employee id. Иванов already has a row of kind 7541 and Сидоров has none,
    // so one packet covers both replacing and adding.
    w->InsertRecord->MarkRecord(7511);
    w->InsertRecord->MarkRecord(7513);
    focus(*w, 7511, "L_7541");
    typeInto(1, "01.03.2026");
    // With Shift the entry goes to the marked rows. Both cells read 1 afterwards: Иванов's old row
    // is replaced, not added to.
    w->pressKey(vk::Return, shift::Shift);
    EXPECT_EQ(cell(*w, 7511, "L_7541"), "1");
    EXPECT_EQ(cell(*w, 7513, "L_7541"), "1");
    ASSERT_TRUE(w->WriteData());
    // The old row went, the new ones came; the other kind's row and the
    // restricted employee's stay.
    EXPECT_EQ(rows("Id = 7551"), 0);
    EXPECT_EQ(rows("IdPrivilege = 7541 AND DateBegin = '2026-03-01' AND IdEmployee IN (7511, 7513)"), 2);
    // Row 7552 has the same employee but another kind, and 7553 the same kind but an employee who
    // was not marked.
    EXPECT_EQ(rows("Id IN (7552, 7553)"), 2);
    w->close();
}

TEST_F(SalaryEmployeePrivilegeWindowTest, ClearingAColumnWithoutMarksOnlySaysSo) {
    TfrmEmployeePrivilege* w = open();
    focus(*w, 7511, "L_7541");
    // Emptied so that the exact comparison below sees just the boxes of this key press.
    boxes.clear();
    w->pressKey(vk::Delete, shift::Shift);
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено отмеченных записей"});
    EXPECT_EQ(cell(*w, 7511, "L_7541"), "1");
    // Ctrl+Del clears the row, after its question.
    w->pressKey(vk::Delete, shift::Ctrl);
    EXPECT_EQ(cell(*w, 7511, "L_7541"), "");
    // "Отмена" of the save question keeps the window and the change.
    answer = 3;
    boxes.clear();
    EXPECT_FALSE(w->closeQuery());
    EXPECT_EQ(boxes, std::vector<std::string>{"Сохранить изменения в списке льгот ?"});
    EXPECT_EQ(cell(*w, 7511, "L_7541"), "");
    // "Нет" closes it without writing.
    answer = 2;
    EXPECT_TRUE(w->closeQuery());
    w->close();
    // The clearing lived in the window alone, so the stored row is still there after leaving with
    // answer 2.
    EXPECT_EQ(rows("Id = 7551"), 1);
}

TEST_F(SalaryEmployeePrivilegeWindowTest, AFailedSaveLeavesTheDatabaseAsItWas) {
    TfrmEmployeePrivilege* w = open();
    focus(*w, 7511, "L_7541");
    answer = 1;
    w->pressKey(vk::Delete, shift::Ctrl);
    // The test needs a deletion and an insertion pending together, so that the save can fail
    // halfway.
    focus(*w, 7513, "L_7542");
    typeInto(1, "01.02.2026");
    w->pressKey(vk::Return);
    exec("CREATE EXCEPTION E_PRIVILEGE_TEST 'no room'");
    // The trigger fires on inserts alone, so the deletion passes and the insertion raises the
    // exception. The trigger uses the exception, which is therefore created first and dropped
    // last.
    exec("CREATE TRIGGER T_PRIVILEGE_TEST FOR sl_EmployeePrivilege BEFORE INSERT AS BEGIN EXCEPTION E_PRIVILEGE_TEST; END");
    boxes.clear();
    EXPECT_FALSE(w->WriteData());
    exec("DROP TRIGGER T_PRIVILEGE_TEST");
    exec("DROP EXCEPTION E_PRIVILEGE_TEST");
    EXPECT_FALSE(boxes.empty());
    EXPECT_FALSE(w->IsWritten);
    // The deletion before the failed insert is undone.
    EXPECT_EQ(rows("Id = 7551"), 1);
    EXPECT_EQ(rows("IdEmployee = 7513"), 0);
    // The failed save kept the pending changes, and with the trigger gone the same call stores
    // them: 7551 goes and Сидоров's row arrives.
    ASSERT_TRUE(w->WriteData());
    EXPECT_EQ(rows("Id = 7551"), 0);
    EXPECT_EQ(rows("IdEmployee = 7513"), 1);
    w->close();
}

} // namespace
