/*
 * Checks panels that turn a typed code into a record's id and name, using a real local table in a
 * temporary directory. The fixture fills the table and makes panels that share it; the tests then
 * type codes or choose from the pop-up list. Since both kinds of panel work on the same table
 * object, the index a lookup leaves on it is checked too.
 */
#include "ui/grids/PanelCode.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Members are ordered by dependency: the database lives in the directory and the table in the
// database, so destruction in reverse order closes each before what it stands on.
struct LocalPanelCodeTest : ::testing::Test {
    qx::test::TempDir dir{"quaxel-panelcode"};
    std::unique_ptr<db::LocalDatabase> local;
    std::unique_ptr<TcsTable> units;
    Form* form = nullptr;
    int afterEvents = 0;

    void SetUp() override {
        app().reset();
        local = std::make_unique<db::LocalDatabase>(dir.path() / "DBTEMP");
        local->execSql("CREATE TABLE Unit (Id INTEGER PRIMARY KEY, Grp VARCHAR(4), Code VARCHAR(6), Name VARCHAR(30))");
        units = std::make_unique<TcsTable>(*local, "Unit");
        units->open();
        // Code 12 occurs in both groups, so a lookup that ignores the group can be told from one
        // that respects it.
        struct Row { int id; const char* grp; const char* code; const char* name; } rows[] = {
            {1, "A", "12", "Штука"}, {2, "A", "AB", "Ящик"}, {3, "B", "12", "Килограмм"},
            {4, "A", "7", "Банка"}, {5, "B", "30", "Литр"}};
        for (const Row& r : rows) units->appendRecord({db::Value(r.id), db::Value(r.grp), db::Value(r.code), db::Value(r.name)});
        units->close();
        form = app().createForm<Form>("frmReport");
    }
    void TearDown() override {
        // The form goes first because its panels hold a plain pointer to the table.
        app().reset();
        units.reset();
    }
    template <class P>
    P* panel(const char* name) {
        P* p = form->add<P>(name);
        p->setBounds(0, 0, 300, 22);
        p->SetTable(units.get());
        p->SetFieldCode("Code");
        p->SetFieldName("Name");
        p->AfterUserSetCode = [this](Component*) { ++afterEvents; };
        return p;
    }
};

TEST_F(LocalPanelCodeTest, TypedCodesGiveTheirIdOrNothing) {
    TPanelCode* p = panel<TPanelCode>("pcUnit");
    // A blank code gives id 0 and an unknown one -1, and in both the name box is disabled. "12 "
    // and "ab" show that trailing blanks and letter case do not matter.
    struct Case { const char* code; int id; const char* name; } cases[] = {
        {"", 0, TPanelCode::NoValue}, {"12 ", 1, "Штука"}, {"ab", 2, "Ящик"}, {"99", -1, TPanelCode::NoValue}};
    for (const Case& c : cases) {
        p->SetCodeText(c.code);
        EXPECT_EQ(p->GetIdValue(), c.id) << c.code;
        EXPECT_EQ(p->NameEdit()->text(), c.name) << c.code;
        EXPECT_EQ(p->NameEdit()->enabled(), c.id > 0) << c.code;
    }
    // The same code again looks it up again.
    const int events = afterEvents;
    p->SetCodeText("99");
    EXPECT_EQ(afterEvents, events + 1);
}

TEST_F(LocalPanelCodeTest, TheGroupPanelFindsOnlyItsGroupsRows) {
    TPanelCode2* p = panel<TPanelCode2>("pcUnit2");
    p->FieldCode1 = "Grp";
    p->Code1 = "B";
    p->SetCodeText("12");
    EXPECT_EQ(p->NameEdit()->text(), "Килограмм");
    p->SetCodeText("7");  // group A's code
    EXPECT_EQ(p->NameEdit()->text(), TPanelCode::NoValue);
    // The host sets the group before every lookup.
    p->BeforeButtonClick = [p](Component*) { p->Code1 = "A"; };
    p->SetCodeText("12");
    EXPECT_EQ(p->NameEdit()->text(), "Штука");
}

TEST_F(LocalPanelCodeTest, TheListChoosesByNameAndLeavesTheCodeIndex) {
    TPanelCode* p = panel<TPanelCode>("pcUnit");
    p->SetCodeText("12");
    // The list is ordered by name (Банка, Килограмм, Литр, Штука, Ящик) and stands on the typed code.
    std::string standing;
    // The answer has to be queued before F2 opens the list. The action notes the row before any
    // key is sent; Up then moves from Штука to Литр, whose code is 30.
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        standing = units->fieldByName("NAME").asString();
    }).key(vk::Up).key(vk::Return);
    KeyCode f2 = vk::F2;
    p->CodeEdit()->keyDown(f2, shift::None);
    EXPECT_EQ(standing, "Штука");
    EXPECT_EQ(p->CodeText(), "30");
    EXPECT_EQ(p->NameEdit()->text(), "Литр");
    // Browsing orders the table by name, so the panel must put its code index back for later
    // lookups.
    EXPECT_EQ(units->indexFieldNames(), "Code");

    TPanelCode2* g = panel<TPanelCode2>("pcUnit2");
    g->FieldCode1 = "Grp";
    g->Code1 = "A";
    int rows = 0;
    app().responder().whenShown("TcsFormSpr").action([&](Form&) { rows = units->recordCount(); })
        .key(vk::Home).key(vk::Return);
    g->ListButton()->click();
    // Group A owns three of the five rows: Банка, Штука and Ящик.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(g->CodeText(), "7");  // Банка, first of group A by name
    EXPECT_EQ(g->NameEdit()->text(), "Банка");
    // The group panel searches by group and code together, so its index starts with the group
    // field.
    EXPECT_EQ(units->indexFieldNames(), "Grp;Code");
}

}  // namespace
