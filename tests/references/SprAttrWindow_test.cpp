/*
 * Drives the window of attribute kinds and their entries through its commands and checks the rows,
 * buttons and titles that result. The fixture seeds one kind with three entries; its message
 * handler and name prompt answer from reply and typedName, so a test sets these before it calls a
 * command. Rights are a text held by user, and a test that changes them while the window is open
 * calls FormShow where the buttons have to follow.
 */
#include "references/SprAttrWindow.h"

#include "CharacteristicsFixture.h"
#include "platform/ui/Application.h"
#include "core/report/PreviewGrid.h"
#include "platform/ui/Containers.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;

class SprAttrWindowTest : public CharacteristicsFixture {
protected:
    void SetUp() override {
        CharacteristicsFixture::SetUp();
        for (const char* t : {"SprAttr", "DefineSprAttr", "DocAction"}) exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO DefineSprAttr (Id, Name, Status) VALUES (1, 'Страховые компании', 0)");
        exec("INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status, IdParent) VALUES (11, 1, 'Альфа', 0, 0)");
        exec("INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status, IdParent) VALUES (12, 1, 'Бета', -1, 11)");
        exec("INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status, IdParent) VALUES (13, 1, 'Гамма', 0, 0)");
        // Entries 11 to 13 are written with fixed ids, so a generator standing below 100 is moved
        // on first; the copy test counts on new ids being above 100.
        if (gen.CurrentId("SprAttr") < 100) gen.GetNextId("SprAttr", 100);
        // A line holds a section number and that section's rights between commas. In these tests 1
        // goes with editing, 2 with adding and copying, 4 with the status change.
        user.Rights.SetText("364=,1,2,3,4,\r\n");
        user.WriteAction = true;
        // The handler captures this, so TearDown has to put the former one back before the fixture
        // is destroyed.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return reply;
        });
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        CharacteristicsFixture::TearDown();
    }
    TfrmSprAttr* open() {
        auto* w = ShowSprAttrWindow();
        // typedName is read when the prompt runs, not when the window opens, so one window can add
        // entries under several names.
        w->AskName = [this](const std::string&, std::string& name) {
            name = typedName;
            return true;
        };
        return w;
    }
    static int64_t status(int id) { return count("SELECT Status FROM SprAttr WHERE Id = :Id", {{"Id", id}}); }

    MessageHandler previousHandler;
    int reply = 1;
    std::string typedName;
};

TEST_F(SprAttrWindowTest, TheStatusOfEveryMarkedEntrySwapsOnItsOwn) {
    TfrmSprAttr* w = open();
    EXPECT_EQ(w->qSprAttr.recordCount(), 3);
    w->grdSpr->InsertRecord()->MarkRecord(11);
    w->grdSpr->InsertRecord()->MarkRecord(12);
    reply = 2;  // "Отмеченные"
    // Each marked entry gets the opposite of its own status: 11 goes from 0 to -1 and 12 from -1
    // to 0, while the unmarked 13 keeps 0.
    w->miChangeStatusClick();
    EXPECT_EQ(status(11), -1);
    EXPECT_EQ(status(12), 0);
    EXPECT_EQ(status(13), 0);
    EXPECT_EQ(w->grdSpr->InsertRecord()->GetMarkedCount(), 0);
    // Without right 4 nothing changes.
    user.Rights.SetText("364=,1,2,3,\r\n");
    // The marks were cleared by the first run, so the current row is what the command would work
    // on here.
    w->qSprAttr.locate("Id", qx::db::Value(13));
    w->miChangeStatusClick();
    EXPECT_EQ(status(13), 0);
}

TEST_F(SprAttrWindowTest, EntriesAreAddedCopiedAndSearchedInTheChosenKind) {
    TfrmSprAttr* w = open();
    typedName = "Дельта";
    w->navBtnInsert();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SprAttr WHERE Name = 'Дельта' AND IdTypeSpr = 1 AND IdParent = 0"), 1);
    ASSERT_TRUE(w->qSprAttr.locate("Id", qx::db::Value(12)));
    typedName = "Бета 2";
    // The copy of 12 has to keep its parent 11, unlike the plain insert above, which writes parent
    // 0.
    w->navBtnCopy();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SprAttr WHERE Name = 'Бета 2' AND IdParent = 11 AND Id > 100"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE Upper(TableName) = 'SPRATTR' AND IdAction = 2"), 2);
    w->edtIncrSearch->setText("бе");
    EXPECT_EQ(w->qSprAttr.recordCount(), 2);
    // Without right 2 the window adds nothing and shows no button for it.
    user.Rights.SetText("364=,1,\r\n");
    w->FormShow();
    // The record buttons depend on the focused grid as well, so the entries must have the focus
    // before a hidden button says anything about rights.
    ASSERT_TRUE(w->setActiveControl(w->grdSpr));
    EXPECT_FALSE(w->btnInsert->visible());
    EXPECT_TRUE(w->btnEdit->visible());
    EXPECT_EQ(w->edtIncrSearch->text(), "");
    typedName = "Эпсилон";
    w->navBtnInsert();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SprAttr WHERE Name = 'Эпсилон'"), 0);
    w->close();
}

TEST_F(SprAttrWindowTest, TheRecordCommandsShowOnlyOnTheEntriesAndAsTheRightsAllow) {
    user.Rights.SetText("364=,2,3,\r\n");
    TfrmSprAttr* w = open();
    auto* status = dynamic_cast<TcsColumn*>(w->grdSpr->ColumnByField("Status"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->GetIsImageComboBox());
    struct Step {
        Control* grid;
        bool insert, edit;
    };
    // The window starts on the kinds.
    EXPECT_EQ(w->activeControl(), w->grdDefinespr);
    EXPECT_FALSE(w->btnInsert->visible());
    // Focus goes back and forth to show that the buttons return as well as disappear. Rights 2 and
    // 3 without 1 leave editing hidden on both grids.
    for (const Step& s : {Step{w->grdSpr, true, false}, Step{w->grdDefinespr, false, false}, Step{w->grdSpr, true, false},
                          Step{w->grdDefinespr, false, false}, Step{w->grdSpr, true, false}}) {
        ASSERT_TRUE(w->setActiveControl(s.grid));
        EXPECT_EQ(w->btnInsert->visible(), s.insert) << s.grid->name();
        EXPECT_EQ(w->btnCopy->visible(), s.insert) << s.grid->name();
        EXPECT_EQ(w->btnDelete->visible(), s.insert) << s.grid->name();
        EXPECT_EQ(w->btnEdit->visible(), s.edit) << s.grid->name();
    }
    w->close();
}

// The list in front prints and exports: the kinds under the window's
// caption, the entries under the caption and the chosen kind's name; both
// commands are locked without right 24 where rights on printing are used.
TEST_F(SprAttrWindowTest, TheListInFrontIsPrintedAndExported) {
    TfrmSprAttr* w = open();
    std::vector<Control*> exported;
    // The hook is static and the lambda holds a reference to a local, so the saved hook is put
    // back at the end.
    auto savedExport = TDBNavigator1::ExportGridHook;
    TDBNavigator1::ExportGridHook = [&](Control& Grid) { exported.push_back(&Grid); };

    w->setActiveControl(w->grdSpr);
    std::string title;
    EXPECT_EQ(&w->PrintTarget(title), w->grdSpr);
    EXPECT_EQ(title, "Справочники атрибутов: Страховые компании");
    std::unique_ptr<qx::report::TfrReport> report = qx::report::MakeGridReport(*w->grdSpr, title);
    ASSERT_TRUE(report->PrepareReport());
    const std::string page = report->Prepared.PageText(0);
    for (const char* text : {"Справочники атрибутов: Страховые компании", "Альфа", "Бета", "Гамма"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    w->btnExcel->click();

    w->setActiveControl(w->grdDefinespr);
    EXPECT_EQ(&w->PrintTarget(title), w->grdDefinespr);
    EXPECT_EQ(title, "Справочники атрибутов");
    w->btnExcel->click();
    EXPECT_EQ(exported, (std::vector<Control*>{w->grdSpr, w->grdDefinespr}));

    const struct {
        bool useRights;
        const char* rights;
        bool allowed;
    } cases[] = {
        {false, "364=,1,\r\n", true},
        {true, "364=,1,2,3,4,\r\n", false},
        {true, "364=,24,\r\n", true},
    };
    for (const auto& c : cases) {
        shop.UseRightsOnPrint = c.useRights;
        user.Rights.SetText(c.rights);
        w->FormShow();
        EXPECT_EQ(w->btnPrint->enabled(), c.allowed) << c.rights;
        EXPECT_EQ(w->btnExcel->enabled(), c.allowed) << c.rights;
        exported.clear();
        // Called directly, past the disabled button, to show that the command checks the right
        // itself.
        w->navBtnExcel();
        EXPECT_EQ(exported.size(), c.allowed ? 1u : 0u) << c.rights;
    }
    shop.UseRightsOnPrint = false;
    TDBNavigator1::ExportGridHook = savedExport;
    w->close();
}

} // namespace
