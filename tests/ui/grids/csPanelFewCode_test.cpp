/*
 * Checks a panel that keeps a set of record ids and shows the names belonging to them, along with
 * the windows in which a user picks such ids. One Label table is filled for the whole suite, while
 * the form and the panel are made anew for each test of the fixture. The ids go in as a comma list
 * and are read back in the form ",5,7,". Windows are modal, so their keys and closing result are
 * scripted through the responder before the call that opens them. Choosers are global functions:
 * the tests that install one take it out again before they end.
 */
#include "ui/grids/csPanelFewCode.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "goods/GoodsSchema.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/base/csDbTreeView.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// The attribute picker of the references adds the status condition.
class TShopSprAttrPanelFewCode : public TcsPanelFewCode {
public:
    using TcsPanelFewCode::TcsPanelFewCode;
    // The reported name is all that sets this class apart from its base; the last row of the
    // statement table below expects a status condition from it that the base panel doesn't get.
    std::string className() const override { return "TShopSprAttrPanelFewCode"; }
};

// The records behind the base pointer are shared by the tests of this fixture, so a test that
// wrote to Label would change what later ones read. The panel and the event counter start afresh
// each time.
class PanelFewCodeTest : public ::testing::Test {
protected:
    // Each row has a part to play. By name the order is Масло (9), Молоко (5), Хлеб (7), which
    // differs from the order of the ids; 9 has a negative status and so fails "Status >= 0"; 11
    // has no name. Codes differ from ids, so mixing up the two fields would show in the results.
    static void SetUpTestSuite() {
        // Goods items of the program's Label table; IdCategory serves as a number column.
        base = new MainConnectionDatabase(
            {"INSERT INTO Label (Id, Code, FullName, Status, IdCategory, IdParent) VALUES (5, '105', 'Молоко', 0, 3, 0)",
             "INSERT INTO Label (Id, Code, FullName, Status, IdCategory, IdParent) VALUES (7, '107', 'Хлеб', 0, 1, 0)",
             "INSERT INTO Label (Id, Code, FullName, Status, IdCategory, IdParent) VALUES (9, '109', 'Масло', -1, 2, 5)",
             "INSERT INTO Label (Id, Code, FullName, Status, IdCategory, IdParent) VALUES (11, '111', NULL, 0, 2, 5)"},
            {schema::goodsSchema()});
    }
    // Runs once, after the last TearDown has already reset the application, so the panels are gone
    // before the database is.
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        // A global that other tests may change. The patterns expected below, such as "М%КО%", are
        // spelled with this sign, so it is set here and not taken as found.
        GlobalLikeSymbol = "%";
        form = app().createForm<Form>("frmCard");
        panel = form->add<TcsPanelFewCode>("pfcGroups");
        panel->setBounds(0, 0, 300, 23);
        panel->TableName = "Label";
        panel->SetFieldCode("Code");
        panel->SetFieldName("FullName");
        // Counts how often the panel reports a new choice; the tests zero the counter just before
        // the call they measure.
        panel->AfterUserSetCode = [this](Component*) { ++afterEvents; };
    }
    void TearDown() override { app().reset(); }

    static inline MainConnectionDatabase* base = nullptr;
    Form* form = nullptr;
    TcsPanelFewCode* panel = nullptr;
    int afterEvents = 0;
};

TEST_F(PanelFewCodeTest, IdsKeepTheFoundNumbersInOrderAndTheFilterDropsOthers) {
    // The second row traced: "7" and " 5" are kept, the space being ignored; "-3" is not positive,
    // "5x" is not a number and 404 has no record, so the answer is ",7,5,". The order is that of
    // the input, not of the table or the names.
    struct Case {
        const char* filter;
        const char* list;
        const char* ids;
        const char* text;
    } cases[] = {
        {"", "5,abc,0,7", ",5,7,", "Молоко, Хлеб"},
        {"", "7, 5,-3,5x,404", ",7,5,", "Хлеб, Молоко"},
        {"", "11", ",11,", ""},  // no name: nothing shown, the id kept
        {"", "", "", ""},
        {"Status >= 0", "9,5", ",5,", "Молоко"},
    };
    for (const Case& c : cases) {
        panel->SetFilterText(c.filter);
        // Zeroed after the filter has been set, because the filter setter sets the ids again and
        // could raise the event itself. What is counted is SetIdList alone.
        afterEvents = 0;
        panel->SetIdList(c.list);
        EXPECT_EQ(panel->GetIdList(), c.ids) << c.list;
        EXPECT_EQ(panel->Edit()->text(), c.text) << c.list;
        EXPECT_EQ(afterEvents, 1) << c.list;
    }
    panel->SetFilterText("");
    // Without a filter both ids are held. The status of 9 is -1, so setting the filter is enough
    // to drop it, with no new call of SetIdList.
    panel->SetIdList("5,9");
    panel->SetFilterText("Status >= 0");  // the filter setter sets the ids again
    EXPECT_EQ(panel->GetIdList(), ",5,");
    EXPECT_EQ(panel->Edit()->hint(), panel->hint());
}

TEST_F(PanelFewCodeTest, ListStatementFallsBackOnTheOrderAndBindsTheSearch) {
    // Global flag, off while the table runs because the last row expects the status condition; it
    // is turned on again after the loop.
    ShowClosedAttrRecords = false;
    auto* attr = form->add<TShopSprAttrPanelFewCode>("pfcAttr");
    attr->TableName = "Label";
    attr->SetFieldName("FullName");
    // The order passed to InitQuery wins over DefaultOrder, and DefaultOrder over the name field:
    // with "Code" as default and "IdCategory desc, FullName" passed, the statement sorts by the
    // latter. The upper flag decides whether the column is wrapped in Upper(); the pattern is in
    // capitals either way. In a pattern "*" becomes "%", and one "%" is added at the end unless it
    // is there already: "м*ко" gives "М%КО%", "хл%" gives "ХЛ%".
    struct Case {
        TcsPanelFewCode* p;
        bool upper;
        const char* defaultOrder;
        const char* order;
        const char* search;
        const char* sql;
        const char* pattern;
    } cases[] = {
        {panel, true, "", "", "", "SELECT * FROM LABEL\nORDER BY FULLNAME", ""},
        {panel, true, "Code", "", "", "SELECT * FROM LABEL\nORDER BY CODE", ""},
        {panel, true, "Code", "IdCategory desc, FullName", "", "SELECT * FROM LABEL\nORDER BY IDCATEGORY DESC,FULLNAME", ""},
        {panel, true, "", "", "м*ко",
         "SELECT * FROM LABEL\nWHERE  Upper(FULLNAME) LIKE CAST(:SearchText AS VARCHAR(250))\nORDER BY FULLNAME", "М%КО%"},
        // A search in a number field searches the name instead.
        {panel, false, "", "IdCategory", "хл%",
         "SELECT * FROM LABEL\nWHERE FULLNAME LIKE CAST(:SearchText AS VARCHAR(250))\nORDER BY IDCATEGORY", "ХЛ%"},
        {attr, true, "", "", "", "SELECT * FROM LABEL\nWHERE  (STATUS >=0) \nORDER BY FULLNAME", ""},
    };
    for (const Case& c : cases) {
        c.p->DoUpperSearch = c.upper;
        c.p->DefaultOrder = c.defaultOrder;
        c.p->InitQuery(c.order, c.search);
        ASSERT_NE(c.p->ListQuery(), nullptr);
        EXPECT_EQ(c.p->ListQuery()->SqlText(), c.sql) << c.order << c.search;
        EXPECT_EQ(c.p->SearchPattern(), c.pattern) << c.search;
    }
    ShowClosedAttrRecords = true;
    // The typed text is a bound value: a quote finds nothing and breaks nothing.
    panel->DefaultOrder = "";
    panel->InitQuery("", "O'Brien");
    panel->ListQuery()->open();
    EXPECT_EQ(panel->ListQuery()->recordCount(), 0);
    // A name that is not a field never reaches the statement.
    const std::string before = panel->ListQuery()->SqlText();
    // The refused order leaves the earlier statement whole: its search condition stays too,
    // although this call passes an empty search.
    panel->InitQuery("FullName; drop table Label", "");
    EXPECT_EQ(panel->ListQuery()->SqlText(), before);
}

TEST_F(PanelFewCodeTest, TheListChoosesTheMarkedRecordsOrTheCurrentOne) {
    struct Case {
        const char* before;
        std::vector<std::pair<KeyCode, ShiftState>> keys;
        ModalResult result;
        const char* ids;
    } cases[] = {
        // By name: Масло (9), Молоко (5), Хлеб (7). OK with nothing marked
        // takes the current row.
        {"", {{vk::Down, shift::None}}, mr::Ok, ",5,"},
        // The marks start from the panel's ids; Space on "Хлеб" adds 7.
        {"5", {{vk::Down, shift::None}, {vk::Down, shift::None}, {vk::Space, shift::None}}, mr::Ok, ",5,7,"},
        // Ctrl+D clears the marks: the current record alone.
        {"5,7", {{'D', shift::Ctrl}}, mr::Ok, ",9,"},
        {"5", {{vk::Space, shift::None}}, mr::Cancel, ",5,"},
    };
    panel->DefaultOrder = "FullName";
    // Takes out record 11. Where a row without a name sorts depends on the database, and the key
    // counts below need a known order of exactly three rows.
    panel->SetFilterText("FullName is not null");
    for (const Case& c : cases) {
        panel->SetIdList(c.before);
        afterEvents = 0;
        // The query can stay open from one case to the next with its current row wherever the last
        // keys left it. The key counts assume a start on Масло, so it is moved back. In the first
        // case there may be no open query yet, hence the two checks.
        if (panel->ListQuery() && panel->ListQuery()->active()) panel->ListQuery()->first();
        // The script has to be laid down before ChooseDialog, which comes back with the choice
        // already made.
        Responder::Script& s = app().responder().whenShown("*");
        for (auto [k, sh] : c.keys) s.key(k, sh);
        s.result(c.result);
        panel->ChooseDialog();
        EXPECT_EQ(panel->GetIdList(), c.ids) << c.before;
        // Holds for the cancelled case as well: the event is expected even when the ids stay as
        // they were.
        EXPECT_GE(afterEvents, 1) << c.before;
    }
    ASSERT_NE(panel->List(), nullptr);
    EXPECT_EQ(panel->List()->Grid->Columns(1)->title(), "Код");
    EXPECT_EQ(panel->List()->Grid->Columns(2)->title(), "Наименование");
}

TEST_F(PanelFewCodeTest, EditKeysClearOnlyAWholeSelectionAndReadOnlyLocksTheButtons) {
    // The ids go when the whole text is selected and the key comes without modifiers. A selection
    // of two characters out of "Молоко, Хлеб", or Ctrl held, leaves them alone.
    struct Case {
        KeyCode key;
        ShiftState shift;
        bool selectAll;
        const char* ids;
    } cases[] = {
        {vk::Delete, shift::None, true, ""},
        {vk::Back, shift::None, true, ""},
        {vk::Delete, shift::None, false, ",5,7,"},
        {vk::Delete, shift::Ctrl, true, ",5,7,"},
    };
    for (const Case& c : cases) {
        panel->SetIdList("5,7");
        if (c.selectAll) panel->Edit()->selectAll();
        else panel->Edit()->setSelection(0, 2);
        // A copy, since the table is const and the handler gets a key it could change.
        KeyCode k = c.key;
        panel->EditKeyDown(k, c.shift);
        EXPECT_EQ(panel->GetIdList(), c.ids) << c.key << " " << c.selectAll;
    }
    panel->SetReadOnly(true);
    EXPECT_FALSE(panel->ChooseButton()->enabled());
    EXPECT_FALSE(panel->Edit()->buttons()[0].enabled);
    // Read-only is lifted first, so that the disabled button checked below can come from
    // SetEnabled alone. Unlike read-only, that state is also expected to disable the edit.
    panel->SetReadOnly(false);
    panel->SetEnabled(false);
    EXPECT_FALSE(panel->Edit()->enabled());
    EXPECT_FALSE(panel->ChooseButton()->enabled());
}

TEST_F(PanelFewCodeTest, CheckedIdsOkGivesTheTickedOnesCancelNothing) {
    // The text "unchanged" is put in the answer before each call, which shows that Cancel doesn't
    // write to it. The leading comma of the input is not carried over: ",5,7" comes back as "5,7".
    // An empty answer with OK still counts as chosen.
    struct Case {
        ModalResult result;
        bool tickFirst;
        const char* input;
        bool chosen;
        const char* answer;
    } cases[] = {
        {mr::Cancel, false, ",5,7", false, "unchanged"},
        {mr::Ok, false, ",5,7", true, "5,7"},
        {mr::Ok, true, ",5", true, ""},  // the first item (5) is unticked
    };
    const CheckedIdsChooser previous = SetCheckedIdsChooser(ShowCheckedListWindow);
    for (const Case& c : cases) {
        Responder::Script& s = app().responder().whenShown("frmCheckedList");
        if (c.tickFirst)
            s.action([](Form& f) {
                // The cast is to a reference, so a form of another type throws and the test fails
                // at once.
                auto& t = dynamic_cast<TfrmCheckedList&>(f);
                t.DbCheckTree->SetItemChecked(0, false);
            });
        s.result(c.result);
        std::string result = "unchanged";
        EXPECT_EQ(ChooseCheckedIds({c.input, MainConnectionName, "Группы", "", "IdParent", "FullName", "Id", "Label"}, result),
                  c.chosen);
        EXPECT_EQ(result, c.answer) << c.input;
    }
    SetCheckedIdsChooser(previous);
}

TEST_F(PanelFewCodeTest, FixedListPanelsChooseInTheListWindow) {
    InstallFewCodeListChooser();
    auto* colours = form->add<TcsPanelFewCodeFromList>("pnlColours");
    colours->Items = {"Красный", "Зеленый", "Синий"};
    colours->SetSelectedNumbers("3");
    // The cases build on each other, as the numbers aren't set again in the loop. Numbers are
    // positions in Items counted from 1: the start is 3, Space on the first row adds 1, Ctrl+D
    // leaves the current row 1, and Cancel keeps that.
    struct Case {
        std::vector<KeyCode> keys;
        ModalResult result;
        const char* numbers;
    } cases[] = {
        {{vk::Space}, mr::Ok, ",1,3,"},     // the first row marked too
        {{'D' /*Ctrl*/}, mr::Ok, ",1,"},     // no marks: the current row
        {{vk::Down, vk::Space}, mr::Cancel, ",1,"},
    };
    for (const Case& c : cases) {
        Responder::Script& s = app().responder().whenShown("*");
        for (KeyCode k : c.keys) s.key(k, k == 'D' ? shift::Ctrl : shift::None);
        s.result(c.result);
        colours->ChooseDialog();
        EXPECT_EQ(colours->GetSelectedNumbers(), c.numbers);
    }
    SetFewCodeListChooser(nullptr);
}

// The main window's form of the choice always works on the main connection.
TEST(ChooseCheckedIdsMainTest, AsksOnTheMainConnection) {
    std::string asked;
    const CheckedIdsChooser previous = SetCheckedIdsChooser([&](const CheckedIdsRequest& r, std::string& result) {
        asked = r.DatabaseName;
        result = "4,9";
        return true;
    });
    std::string result;
    EXPECT_TRUE(ChooseCheckedIdsMain({",4,", "Other", "Группы", "", "IdParent", "FullName", "Id", "Label"}, result));
    EXPECT_EQ(asked, MainConnectionName);
    EXPECT_EQ(result, "4,9");
    SetCheckedIdsChooser(previous);
}

}  // namespace
