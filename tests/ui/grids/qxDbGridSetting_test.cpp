/*
 * Checks how a grid's layout is written as an XML document, stored per user, form and grid, and
 * applied to a grid again. The fixture tests share one Firebird database but start with empty
 * layout tables and a new three-column grid. Most change a grid or write a document, then build
 * another grid under the same names, because the names and the user id are what a stored row is
 * found by. Several process-wide values, such as GridProfileUserId and csCommonSetting, steer
 * loading and saving and must be put back afterwards. The font text test needs neither grid nor
 * database.
 */
#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/qxZip.h"
#include "platform/db/ClientDataSet.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Form.h"
#include "platform/ui/UiTestSupport.h"
#include "support/FirebirdDatabase.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/GridsSchema.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/base/qxDropBox.h"
#include "ui/grids/qxDbGrid.h"

#include "GridsDatabase.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The database is opened once for the suite and reached through conn, while the data set, its
// source and the grid are new for each test. Tests can therefore affect each other only through
// tables and global values, and SetUp and TearDown deal with those the layouts use.
class GridLayoutTest : public GridsDatabaseTest<GridLayoutTest> {
protected:
    static void SetUpTestSuite() {
        open("layouts.fdb", [](db::Attachment& att) { schema::ensureSchema(att, {schema::coreDataSchema()}); });
    }
    void SetUp() override {
        UiTest::SetUp();
        // The database outlives the single test, so a row left by an earlier one would be loaded
        // as this user's layout or counted by rowsOf.
        db::executeSql(conn->Attachment(), "delete from UsersGridSetting");
        db::executeSql(conn->Attachment(), "delete from UsersGridColumnSetting");
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("CODE", db::FieldType::String, 20);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("KOL", db::FieldType::Float);
        // The fields have to exist before the grid is bound. ID gets no grid column, so the grid
        // shows only CODE, NAME and KOL.
        ds.createDataSet();
        grid = makeGrid("frmList", "grdMain");
    }
    void TearDown() override {
        // Reset here and not in the test that sets it, since TearDown also runs after a failed
        // ASSERT has left the test early.
        GridProfileUserId = 0;
        // Destroys the forms while ds and src still exist, because the grids on them point to src.
        app().reset();
        UiTest::TearDown();
    }
    // Makes a form with one grid of three 80-wide columns. Calling it again after app().reset()
    // with the same names imitates the user opening the window anew, and another form name gives a
    // grid with a layout row of its own.
    TqxDBGrid* makeGrid(const char* formName, const char* gridName) {
        Form* form = app().createForm<Form>(formName);
        auto* g = form->add<TqxDBGrid>(gridName);
        g->InitSetting();
        // Drops whatever columns the grid has by now, so that the order checks deal with just the
        // three added next.
        g->ClearColumns();
        for (const char* f : {"CODE", "NAME", "KOL"}) {
            TcsColumn* c = g->CreateColumn();
            c->SetFieldName(f);
            // The Cyrillic letter in the title is there to make the code page of the written
            // document matter.
            c->setTitle(std::string("Т_") + f);
            c->setWidth(80);
        }
        g->setDataSource(&src);
        return g;
    }
    // The argument is the whole condition with the word "where" in front, as it is joined directly
    // to the select.
    static int rowsOf(const char* where) {
        db::Transaction tx(conn->Attachment(), {.readOnly = true});
        return int(db::selectValue(conn->Attachment(), tx, std::string("select count(*) from UsersGridSetting ") + where)
                       .asInt64());
    }
    // Returns the document exactly as stored, which may be compressed. An empty string means
    // either no row or an emptied document, so rowsOf is needed to tell them apart. The form and
    // grid names are in upper case in the key, though the controls are named frmList and grdMain.
    static std::string settingsOf(int user) {
        auto row = ReadGridSetting({user, "FRMLIST", "GRDMAIN"});
        return row ? row->Settings : std::string();
    }
    // Lists the visible columns from left to right. A hidden column is simply absent, so one
    // comparison checks both order and visibility.
    std::vector<std::string> order(TqxDBGrid* g) {
        std::vector<std::string> out;
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Columns(i)->visible()) out.push_back(g->Columns(i)->fieldName());
        return out;
    }

    // ds is declared before src, which holds its address, so it is built first and destroyed last.
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    TqxDBGrid* grid = nullptr;
};

TEST_F(GridLayoutTest, ADocumentCarriesTheGridStateAcross) {
    // Moving NAME to the front gives NAME, CODE, KOL. With CODE hidden two lines below, the
    // visible order becomes NAME, KOL.
    grid->ColumnByField("NAME")->setIndex(0);
    grid->ColumnByField("KOL")->setWidth(140);
    grid->ColumnByField("CODE")->setVisible(false);
    grid->SetFixedColumn(1);
    grid->SetGridMode(false);
    grid->HighlightAlternationRows = true;
    grid->SearchFieldName = "NAME";
    grid->SetSortFieldNameFew("KOL");
    grid->SetSortFieldNameFew("NAME");
    grid->SetGridFont(Font{"Liberation Sans", 11, true});
    std::string xml = grid->BuildUserSettingXml();
    // With a start position of 0, rfind can match only at the very beginning of the text, so this
    // checks how the document starts.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n", 0), 0u);
    // Captions are kept in code page 1251.
    EXPECT_NE(xml.find(qx::os::utf8ToCp1251("Т_NAME")), std::string::npos);

    TqxDBGrid* other = makeGrid("frmOther", "grdMain");
    other->setShowGroupBox(false);
    // A layout naming a field the grid lacks skips it.
    std::string withMissing = xml;
    size_t cols = withMissing.find("<Columns>");
    // "<Columns>" is 9 characters long, so the extra column goes in right after it, ahead of the
    // real ones. If the unknown field took up a position, the columns after it would shift.
    withMissing.insert(cols + 9, "<Column FieldName=\"GONE\" Index=\"0\" BandIndex=\"1\" Width=\"5\" Visible=\"True\"/>");
    other->ApplyUserSettingXml(withMissing);
    EXPECT_EQ(order(other), (std::vector<std::string>{"NAME", "KOL"}));
    EXPECT_EQ(other->ColumnByField("KOL")->width(), 140);
    // With one fixed column, the first column moves to band 0, so NAME must be found there.
    EXPECT_EQ(other->ColumnByField("NAME")->band(), 0);
    EXPECT_EQ(other->FixedColumn(), 1);
    EXPECT_FALSE(other->GridMode());
    EXPECT_TRUE(other->HighlightAlternationRows);
    EXPECT_EQ(other->SearchFieldName, "NAME");
    // The stored sort is the last field given (a multi-column sort is the
    // text a Shift click builds).
    EXPECT_EQ(other->SortFieldList, (std::vector<std::string>{"NAME"}));
    EXPECT_EQ(other->ColumnByField("NAME")->sortOrder(), SortOrder::Ascending);
    EXPECT_EQ(other->ColumnByField("KOL")->sortOrder(), SortOrder::None);
    EXPECT_EQ(other->ColumnByField("CODE")->sortOrder(), SortOrder::None);
    EXPECT_TRUE(other->font().bold);
    EXPECT_EQ(other->font().size, 11);
    // Comparing the whole text covers the attributes not checked one by one, and shows that the
    // unknown column is not written out again.
    EXPECT_EQ(other->BuildUserSettingXml(), xml);
}

TEST_F(GridLayoutTest, StoredValuesThatCannotStandAreDropped) {
    const char* doc = "<?xml version=\"1.0\"?><UserSettings FixedColumn=\"-2\" "
                      "SortFieldName=\"NAME, CODE desc;drop table X, NOPE\" SearchFieldName=\"GONE\">"
                      "<Columns/></UserSettings>";
    // The fixed count -2 becomes 0. The sort text is cut at its commas, and each part is reduced
    // to a field the grid has: "CODE desc;drop table X" leaves CODE, and NOPE is dropped. The
    // search field GONE is unknown and becomes empty.
    grid->ApplyUserSettingXml(doc);
    EXPECT_EQ(grid->FixedColumn(), 0);
    EXPECT_EQ(grid->SortFieldList, (std::vector<std::string>{"NAME", "CODE"}));
    EXPECT_EQ(grid->SortFieldNameFew(), "NAME, CODE");
    EXPECT_EQ(grid->SearchFieldName, "");
}

TEST_F(GridLayoutTest, LoadSaveAndTheCasesThatWriteNothing) {
    // No row: the form's layout stays and the first save inserts.
    grid->LoadUserSetting(5);
    EXPECT_EQ(grid->LastSavedSettings, "");
    EXPECT_EQ(order(grid), (std::vector<std::string>{"CODE", "NAME", "KOL"}));
    grid->ColumnByField("CODE")->setVisible(false);
    // The second argument is the user id of a profile, and 0 means that the user works without
    // one.
    grid->SaveUserSetting(5, 0);
    ASSERT_EQ(rowsOf("where IdUser = 5"), 1);
    // The row holds the document in compressed form, so it is unpacked before being compared with
    // the grid's own text.
    EXPECT_EQ(DecompressString(settingsOf(5), 16u << 20), grid->BuildUserSettingXml());

    // An unchanged layout writes nothing.
    db::executeSql(conn->Attachment(), "update UsersGridSetting set SearchFieldName = 'marker'");
    grid->SaveUserSetting(5, 0);
    {
        auto row = ReadGridSetting({5, "FRMLIST", "GRDMAIN"});
        EXPECT_EQ(row->SearchFieldName, "marker");
    }

    // Another window loads it.
    app().reset();
    grid = makeGrid("frmList", "grdMain");
    grid->LoadUserSetting(5);
    EXPECT_EQ(order(grid), (std::vector<std::string>{"NAME", "KOL"}));
    EXPECT_NE(grid->LastSavedSettings, "");

    // A user working under a profile reads its layouts and never writes.
    app().reset();
    grid = makeGrid("frmList", "grdMain");
    GridProfileUserId = 5;
    // User 9 has no row, so the columns seen here can only come from the layout of profile 5.
    grid->LoadUserSetting(9);
    EXPECT_EQ(order(grid), (std::vector<std::string>{"NAME", "KOL"}));
    // The layout is changed first, so that the save below is held back by the profile and not
    // because there is nothing new.
    grid->ColumnByField("CODE")->setVisible(true);
    grid->SaveUserSetting(9, 5);
    EXPECT_EQ(rowsOf("where IdUser = 9"), 0);

    // Clearing asks, then empties the document.
    EXPECT_TRUE(grid->ClearUserSetting(5, false));
    EXPECT_EQ(settingsOf(5), "");
}

TEST_F(GridLayoutTest, PlainAndDamagedDocumentsAndTheOlderRows) {
    // Plain text is applied as it is.
    TqxDBGrid* source = makeGrid("frmSrc", "grd");
    source->ColumnByField("KOL")->setVisible(false);
    std::string plain = source->BuildUserSettingXml();
    // The document comes from a grid on another form but is stored under this one's key. Applying
    // it depends on the field names, not on where it was made.
    WriteGridSettingDocument({1, "FRMLIST", "GRDMAIN"}, plain, {});
    grid->LoadUserSetting(1);
    EXPECT_EQ(order(grid), (std::vector<std::string>{"CODE", "NAME"}));
    EXPECT_EQ(grid->LastSavedSettings, plain);

    // A damaged blob falls back to the older column rows, reported once.
    std::vector<std::string> log;
    // The writer is global and this one refers to the local log, so the previous writer has to be
    // restored before the test ends.
    auto previous = SetErrorLogWriter([&](const std::string& line) { log.push_back(line); });
    WriteGridSettingDocument({2, "FRMLIST", "GRDMAIN"}, "\x01\x02 not a document", {});
    // The older rows name only NAME, at width 150, and GONE, which the grid lacks. CODE and KOL
    // are not listed and end up hidden, so NAME alone remains.
    WriteGridColumnSettings({2, "FRMLIST", "GRDMAIN"}, {{"NAME", 0, 150}, {"GONE", 1, 10}});
    // Two grids load the same damaged row, so the single log line expected below means once for
    // the row and not once for each window.
    for (int i = 0; i < 2; ++i) {
        app().reset();
        grid = makeGrid("frmList", "grdMain");
        grid->LoadUserSetting(2);
        EXPECT_EQ(order(grid), (std::vector<std::string>{"NAME"}));
        EXPECT_EQ(grid->ColumnByField("NAME")->width(), 150);
    }
    SetErrorLogWriter(previous);
    EXPECT_EQ(log.size(), 1u);

    // Without older rows the form's layout stays.
    WriteGridSettingDocument({3, "FRMLIST", "GRDMAIN"}, "garbage", {});
    app().reset();
    grid = makeGrid("frmList", "grdMain");
    grid->LoadUserSetting(3);
    EXPECT_EQ(order(grid), (std::vector<std::string>{"CODE", "NAME", "KOL"}));

    // A damaged plain document opens the window with the form's layout too.
    WriteGridSettingDocument({4, "FRMLIST", "GRDMAIN"}, "<?xml version=\"1.0\"?><UserSettings><Columns>", {});
    app().reset();
    grid = makeGrid("frmList", "grdMain");
    EXPECT_NO_THROW(grid->LoadUserSetting(4));
    EXPECT_EQ(order(grid), (std::vector<std::string>{"CODE", "NAME", "KOL"}));
}

// A panel docked beside the grid is stored with its site and comes back
// docked there, shown or hidden as it was; a site the window no longer has
// leaves the panel hidden.
TEST_F(GridLayoutTest, DockedPanelsComeBackIntoTheirSite) {
    // Destroys all forms and opens the same window again, with or without the dock site. Pointers
    // to the panels or the site of the previous window must not be used after a call.
    auto build = [&](bool withSite) {
        app().reset();
        grid = makeGrid("frmList", "grdMain");
        if (withSite) grid->parent()->add<DockSite>("DockSiteRight");
        return grid;
    };
    build(true);
    auto* site = static_cast<DockSite*>(grid->parent()->findControl("DockSiteRight"));
    // The first panel stays floating and the second is docked, so the load has to keep the two
    // kinds apart and in this order.
    TqxDropBox* floating = grid->CreateFloatPanel();
    floating->setBounds(120, 130, 240, 150);
    TqxDropBox* docked = grid->CreateFloatPanel();
    docked->AddItem(0);
    docked->SetItemFieldName(0, "NAME");
    docked->DockInto(site, 3);
    docked->setPanelVisible(true);
    // The height is set on the dock panel and not on the box, since a docked box shows its
    // contents there.
    docked->dockedPanel()->setHeight(90);
    EXPECT_FALSE(docked->visible());  // its own window stays hidden
    const std::string dockedName = docked->name();
    grid->SaveUserSetting(7, 0);
    const std::string xml = grid->BuildUserSettingXml();
    EXPECT_NE(xml.find("DockParentName=\"DockSiteRight\""), std::string::npos);

    build(true);
    grid->LoadUserSetting(7);
    ASSERT_EQ(grid->FloatPanels.size(), 2u);
    // The grid owns the boxes through smart pointers, so this raw pointer is good only until
    // FreeFloatPanels.
    TqxDropBox* back = grid->FloatPanels[1].get();
    ASSERT_NE(back->dockedPanel(), nullptr);
    EXPECT_EQ(back->dockSite()->name(), "DockSiteRight");
    EXPECT_EQ(back->dockType(), 3);
    EXPECT_EQ(back->dockIndex(), 0);
    EXPECT_TRUE(back->panelVisible());
    EXPECT_EQ(back->dockedPanel()->height(), 90);
    EXPECT_EQ(back->name(), dockedName);
    EXPECT_EQ(back->GetItemFieldName(0), "NAME");
    EXPECT_EQ(grid->FloatPanels[0]->dockedPanel(), nullptr);
    EXPECT_EQ(grid->FloatPanels[0]->left(), 120);
    // Cuts out the opening tag of the first docked panel: from the found attribute back to
    // "<FloatPanel" and on up to the next ">". The comparison below is then limited to that one
    // panel. Without a docked panel the result is empty.
    auto dockedLine = [](const std::string& doc) {
        size_t at = doc.find("DockParentName");
        return at == std::string::npos ? std::string() : doc.substr(doc.rfind("<FloatPanel", at), doc.find('>', at) - doc.rfind("<FloatPanel", at));
    };
    // Two empty strings would also be equal, so the tag is first shown to exist.
    EXPECT_NE(dockedLine(xml), "");
    EXPECT_EQ(dockedLine(grid->BuildUserSettingXml()), dockedLine(xml));
    // The grid hides and shows its docked panels with the floating ones.
    grid->HideFloatPanels();
    EXPECT_FALSE(back->panelVisible());
    grid->ShowFloatPanels();
    EXPECT_TRUE(back->panelVisible());
    // Freed, the box takes its dock panel with it.
    grid->FreeFloatPanels();
    EXPECT_TRUE(grid->parent()->findControl("DockSiteRight")->children().empty());

    // The window now has no DockSiteRight. Both boxes are still created, but the second gets no
    // dock panel and stays hidden instead of turning up as a floating window.
    build(false);
    grid->LoadUserSetting(7);
    ASSERT_EQ(grid->FloatPanels.size(), 2u);
    EXPECT_EQ(grid->FloatPanels[1]->dockedPanel(), nullptr);
    EXPECT_FALSE(grid->FloatPanels[1]->panelVisible());
}

TEST_F(GridLayoutTest, StoredNumbersAreHeldToWhatTheGridCanHave) {
    // 2147483647 is the largest 32-bit signed integer, so even adding 1 to it would overflow. The
    // fixed count has to come down to at most the number of columns, and the width to at most
    // 10000.
    grid->ApplyUserSettingXml("<?xml version=\"1.0\"?><UserSettings FixedColumn=\"2147483647\"><Columns>"
                              "<Column FieldName=\"NAME\" Index=\"2147483647\" Width=\"2147483647\" Visible=\"True\"/>"
                              "</Columns></UserSettings>");
    EXPECT_LE(grid->FixedColumn(), grid->columnCount());
    EXPECT_LE(grid->ColumnByField("NAME")->width(), 10000);
}

TEST(FontText, WritesAndReadsTheStyles) {
    Font f{"Arial", 10, true, false, true, false};
    // A letter is written only for a style that is set: bold gives B and underline gives U, while
    // italic leaves no empty place between them.
    EXPECT_EQ(FontToText(f), "Arial;10;B;U;");
    Font back = TextToFont("Arial;10;B;U;");
    // The name comes back in upper case, so a font does not return from its text letter for
    // letter.
    EXPECT_EQ(back.name, "ARIAL");
    EXPECT_EQ(back.size, 10);
    EXPECT_TRUE(back.bold);
    EXPECT_TRUE(back.underline);
    EXPECT_FALSE(back.italic);
    // A size that is not a number leaves the default size of Font.
    EXPECT_EQ(TextToFont("Arial;x;B;").size, Font{}.size);
}

// A named pick list keeps the logged-in user's layout, but only while the
// common setting asks for it.
TEST_F(GridLayoutTest, APickListKeepsTheUsersLayoutOnlyWithTheCommonSetting) {
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    // The global points to a local object, so it has to be cleared before the test returns.
    csCommonSetting = &settings;
    GridUserId = 7;
    ds.append();
    ds["CODE"].setAsString("101");
    ds["NAME"].setAsString("Молоко");
    ds.post();
    // Opens the list once and returns whether CODE was visible on opening. The value is taken
    // before the column is hidden, so it tells what was loaded and not what this call changed.
    auto pick = [&](bool hideCode) {
        TFormSprList list(nullptr);
        list.setName("PanelGoods_FORM");
        list.SetCodeField("CODE");
        list.SetNameField("NAME");
        list.SetDataSet(&ds);
        bool codeShown = false;
        // The answer is prepared before Execute, which returns only when the list has been closed,
        // here by the Escape key. Any layout is saved by then, so the rows can be counted straight
        // after pick.
        app().responder().whenShown("TcsFormSpr").action([&](Form&) {
            codeShown = list.Grid->ColumnByField("CODE")->visible();
            if (hideCode) list.Grid->ColumnByField("CODE")->setVisible(false);
        }).key(vk::Escape);
        list.Execute();
        return codeShown;
    };
    EXPECT_FALSE(TqxDBGrid::UseGridSetting());  // off by default, and the setting now exists
    const std::string where = "where IdUser = 7 and FormName = 'PANELGOODS_FORM' and GridName = 'GRID'";
    // Off comes before on: the first pass hides CODE but stores nothing, so the second still opens
    // with CODE visible. Only that second pass leaves a row.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(
            settings.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", on ? "Да" : "Нет", "Настраивать внешний вид реестров"));
        EXPECT_TRUE(pick(true));
        EXPECT_EQ(rowsOf(where.c_str()), on ? 1 : 0);
    }
    // The next list of that name shows what the user left.
    EXPECT_FALSE(pick(false));
    csCommonSetting = nullptr;
    GridUserId = 0;
}

} // namespace
