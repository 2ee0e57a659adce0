/*
 * Checks grids that hold a choice of records as a comma-framed list of ids, such as ,3,1, and show
 * those records from a database table. The suite shares one database, while each test gets its own
 * form and grid. The list is changed by keys, by SelectAll and by ChooseList, which goes through a
 * list window, a replaceable chooser function or the host's own handler. Answers to a window are
 * queued in the responder before the call that opens it. Derived grids take their table or filter
 * from a reference number.
 */
#include "ui/grids/csListIdGrid.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/IdListField.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/FormSpr.h"
#include "references/ReferencesSchema.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class ListIdGridTest : public ::testing::Test {
protected:
    // Built once for the suite, as the tests only read the tables.
    static void SetUpTestSuite() {
        // The stores are records of the common reference (Id_Type 1 and 2)
        // next to two other kinds of it; the user-table definition 7 lists
        // them under a filter of their own.
        base = new MainConnectionDatabase(
            {"INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (1, 1, '01', 'Основной')",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (2, 1, '02', 'Магазин')",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (3, 2, '03', 'Брак')",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (4, 1, '04', 'Кафе')",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 5, 'A', 'Опт')",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (11, 5, 'B', 'Розница')",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (12, 6, 'C', 'Прочее')",
             "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, AliasName, FieldCode, FieldName, FilterText, "
             "ReportForms, IsRestrictAdd, IsRestrictDelete, IsRestrictEdit) VALUES (7, 'Склады', 'commonspr', '', "
             "'code', 'name', ' Id_Type = 1 ', '', 1, 0, 1)"},
            {schema::referencesSchema()});
    }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        GlobalLikeSymbol = "%";
        form = app().createForm<Form>("frmSetting");
        grid = form->add<TcsListIdGrid>("grdSklad");
        grid->setBounds(0, 0, 400, 200);
        grid->DatabaseName = MainConnectionName;
        grid->TableName = "CommonSpr";
        grid->FieldCode = "Code";
        grid->FieldName = "Name";
        grid->Caption = "Склады";
        grid->OnChangeListId = [this](Component*) { ++changes; };
    }
    void TearDown() override { app().reset(); }

    // Walks the grid's query to its end, so a test that needs a current row has to position the
    // query again.
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (grid->Query().first(); !grid->Query().eof(); grid->Query().next())
            out.push_back(grid->Query()["NAME"].asString());
        return out;
    }

    static inline MainConnectionDatabase* base = nullptr;
    Form* form = nullptr;
    TcsListIdGrid* grid = nullptr;
    int changes = 0;
};

TEST_F(ListIdGridTest, ShowsTheRecordsOfTheListWithCodeAndNameColumns) {
    // The rows come by code, not in list order: id 1 has code 01 and id 3 has code 03.
    grid->SetListId(",3,1,");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Основной", "Брак"}));  // by code
    ASSERT_EQ(grid->ColumnCount(), 2);
    EXPECT_EQ(grid->Columns(0)->fieldName(), "Code");
    EXPECT_EQ(grid->Columns(0)->title(), "Код");
    EXPECT_EQ(grid->Columns(1)->title(), "Склады");
    EXPECT_EQ(grid->hint(), "Склады (<Enter> или двойное клик мышкой открывает список для редактирования)");
    // Separators alone count as an empty list.
    grid->SetListId(",,");
    EXPECT_EQ(grid->GetListId(), "");
    EXPECT_TRUE(shownNames().empty());
    EXPECT_EQ(grid->ColumnCount(), 2);  // no columns added twice
}

TEST_F(ListIdGridTest, DeleteAndCtrlDeleteChangeTheListUnlessItIsReadOnly) {
    struct Case {
        bool readOnly;
        ShiftState shift;
        const char* list;
        int changes;
    } cases[] = {
        {false, 0, ",2,4,", 1},            // the current row (code 01) is gone
        {false, shift::Ctrl, "", 1},       // emptied
        {true, 0, ",1,2,4,", 0},
        {true, shift::Ctrl, ",1,2,4,", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        changes = 0;
        grid->ListIdReadOnly = c.readOnly;
        // Setting the list from code raises no OnChangeListId: the read-only cases still expect 0
        // changes after it.
        grid->SetListId(",1,2,4,");
        // The first row by code is id 1, so a plain Delete turns ,1,2,4, into ,2,4, and leaves the
        // rest.
        grid->Query().first();
        KeyCode key = vk::Delete;
        grid->keyDown(key, c.shift);
        EXPECT_EQ(grid->GetListId(), c.list);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(ListIdGridTest, TheListWindowMarksTheListAndOkTakesTheMarkedOrTheCurrentRow) {
    grid->UseListWindow = true;
    grid->FilterText = "Id_Type = 1";
    // Id 2 opens marked, so the first Space takes its mark off; with id 1 marked by the second,
    // the result is ,1, and one change event.
    grid->SetListId(",2,");
    // Down to Магазин (sorted by name: Кафе, Магазин, Основной), Space unmarks it and
    // moves on, Space marks Основной.
    app().responder().whenShown("TcsFormSpr").key(vk::Down).key(vk::Space).key(vk::Space).key(vk::Return);
    KeyCode enter = vk::Return;
    grid->keyDown(enter, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->GetListId(), ",1,");
    EXPECT_EQ(grid->ListWindow()->Form->caption(), "Склады");
    EXPECT_FALSE(grid->ListWindow()->Navigator->Buttons(nbInsert1)->visible());

    // Nothing marked: OK takes the current row.
    grid->SetListId("");
    app().responder()
        .whenShown("TcsFormSpr")
        .action([&](Form&) { grid->ListQuery()->first(); })
        .key(vk::Return);
    // The queued action puts the list on its first row by name, Кафе with id 4, before Return
    // accepts it.
    grid->dblClick();
    EXPECT_EQ(grid->GetListId(), ",4,");

    // Cancel keeps the list.
    app().responder().whenShown("TcsFormSpr").key(vk::Escape);
    grid->ChooseList();
    EXPECT_EQ(grid->GetListId(), ",4,");

    // Takes the rows that pass FilterText in name order: Кафе 4, Магазин 2, Основной 1. Id 3 is
    // left out by its Id_Type of 2.
    grid->SelectAll();
    EXPECT_EQ(grid->GetListId(), ",4,2,1,");
}

TEST_F(ListIdGridTest, TheCheckTreeChoiceOrTheHostChooses) {
    CheckedIdsRequest asked;
    // The chooser is set by a free function, not on the grid, and this one refers to the local
    // variable asked, so the previous one must be put back before the test ends.
    auto previous = SetCheckedIdsChooser([&](const CheckedIdsRequest& r, std::string& result) {
        asked = r;
        result = "3,4";
        return true;
    });
    grid->FilterText = "Id_Type > 0";
    grid->SetListId(",1,");
    grid->ChooseList();
    // The chooser answered 3,4 without outer commas; the grid adds them.
    EXPECT_EQ(grid->GetListId(), ",3,4,");
    EXPECT_EQ(asked.CheckedIds, ",1,");
    EXPECT_EQ(asked.Filter, "Id_Type > 0");
    EXPECT_EQ(asked.TableName, "CommonSpr");
    SetCheckedIdsChooser(previous);

    // The handler sets the list itself, which raises no event; the change event comes from
    // ChooseList, one for each of the two calls.
    grid->OnGetListReport = [this](Component*) { grid->SetListId(",2,"); };
    grid->ChooseList();
    EXPECT_EQ(grid->GetListId(), ",2,");
    EXPECT_EQ(changes, 2);
}

TEST_F(ListIdGridTest, TheReferenceGridsChooseFromTheirReferenceOrTable) {
    auto* spr = form->add<TShopCommonSprListIdGrid>("grdSpr");
    spr->DatabaseName = MainConnectionName;
    spr->Caption = "Виды цен";
    spr->SetIdTypeSpr(5);
    spr->SetListId("");
    // Id_Type 5 leaves two rows, ids 10 and 11; Down goes to the second, so Space marks 11.
    app().responder().whenShown("TcsFormSpr").key(vk::Down).key(vk::Space).key(vk::Return);
    spr->ChooseList();
    EXPECT_EQ(spr->GetListId(), ",11,");  // only kind 5: Опт, Розница
    spr->SelectAll();
    EXPECT_EQ(spr->GetListId(), ",10,11,");

    auto* any = form->add<TShopAnyTableListIdGrid>("grdAny");
    any->DatabaseName = MainConnectionName;
    // Set before SetIdTypeSpr, which joins it in brackets to the filter of definition 7, trimmed
    // of its outer spaces.
    any->AddFilterText = "Id <> 4";
    any->SetIdTypeSpr(7);
    EXPECT_EQ(any->TableName, "COMMONSPR");
    // The definition's alias is empty, so the upper-cased table name serves as alias too.
    EXPECT_EQ(any->AliasName, "COMMONSPR");
    EXPECT_EQ(any->Caption, "Склады");
    EXPECT_EQ(any->FilterText, "Id_Type = 1 and (Id <> 4)");
    EXPECT_EQ(any->DefaultOrder, "NAME");
    EXPECT_TRUE(any->IsRestrictAdd && !any->IsRestrictDelete && any->IsRestrictEdit);
    any->SelectAll();
    // Of ids 1, 2 and 4 the added filter drops 4, and by name Магазин comes before Основной.
    EXPECT_EQ(any->GetListId(), ",2,1,");
    // No definition has the number 99, which is reported by an exception.
    EXPECT_THROW(any->SetIdTypeSpr(99), std::runtime_error);
}

}  // namespace
