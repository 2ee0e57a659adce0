// F10 of the quick interface in a register's new document: the document is
// saved and the form goes on with the next new one, each under its own id
// and lock; the kind's AUTOEXITINQUICKINPUT ends after the first.

#include "ReestrCommandsFixture.h"

#include "core/data/csDialog.h"
#include "documents/csDocument.h"
#include "documents/forms/FrmDoc.h"
#include "documents/ReestrNavigator.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/LocalDatabase.h"
#include "platform/value/Keys.h"
#include "support/TempDir.h"

#include <memory>
#include <vector>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class DocFormQuickSaveTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        shop->UseQuickInterface = true;
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }
    void TearDown() override {
        exec("UPDATE Moves SET IdRights = NULL, SettingValues = NULL, CorrOper = NULL WHERE Id = 1");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(DocFormQuickSaveTest, F10SavesTheNewDocumentAndStartsTheNextUnderItsOwnLock) {
    const struct {
        const char* settings;  // of the kind
        int forms;             // shown before the entry ends
    } cases[] = {{"", 2}, {"AUTOEXITINQUICKINPUT=1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        exec("DELETE FROM Main");
        exec("UPDATE Moves SET SettingValues = :S WHERE Id = 1", {{"S", std::string(c.settings)}});
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        ASSERT_NE(w, nullptr);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        std::vector<int> ids;
        std::vector<int64_t> locks;
        app().responder().whenShown("frmDoc").action([this, &ids, &locks](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ids.push_back(f.Document->IdDocument);
            locks.push_back(value("SELECT COUNT(*) FROM EditedRecord").asInt64());
            f.pnlAnalit->SetCodeText("10");
            f.pnlKontrAgent->SetCodeText("30");
            f.pressKey(vk::F10);
        });
        if (c.forms == 2)
            app().responder().whenShown("frmDoc").action([this, &ids, &locks](Form& form) {
                ids.push_back(dynamic_cast<TfrmDoc&>(form).Document->IdDocument);
                // Only the new document is held: the saved one was let go.
                locks.push_back(value("SELECT COUNT(*) FROM EditedRecord").asInt64());
            }).result(mr::Cancel);
        // "Новый" on the register's navigator: open to a user with the right,
        // though the list itself is never edited.
        ASSERT_TRUE(w->nav->Buttons(nbInsert1)->enabled());
        w->nav->Buttons(nbInsert1)->click();
        std::string shownBoxes;
        for (const std::string& b : boxes) shownBoxes += b + " | ";
        EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), 1) << shownBoxes;
        ASSERT_EQ(ids.size(), static_cast<size_t>(c.forms));
        EXPECT_EQ(value("SELECT MAX(Id) FROM Main").asInt64(), ids[0]);
        if (c.forms == 2) {
            EXPECT_GT(ids[1], ids[0]);
        }
        EXPECT_EQ(locks, std::vector<int64_t>(static_cast<size_t>(c.forms), 1));
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
        w->free();
    }
}

// The next document of a quick entry takes the next id; a header already
// there under that id stops the entry with the id named.
TEST_F(DocFormQuickSaveTest, TheNextDocumentOnAnIdAlreadyTakenStopsTheEntry) {
    exec("DELETE FROM Main");
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    int first = 0;
    int forms = 0;
    app().responder().whenShown("frmDoc").action([this, &first, &forms](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ++forms;
        first = f.Document->IdDocument;
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdMoves, Status) VALUES (:Id, 0, '01.03.2024', 1, 0)",
             {{"Id", qx::db::Value(first + 1)}});
        f.pnlAnalit->SetCodeText("10");
        f.pnlKontrAgent->SetCodeText("30");
        f.pressKey(vk::F10);
    });
    boxes.clear();
    w->nav->Buttons(nbInsert1)->click();
    EXPECT_EQ(forms, 1);
    ASSERT_GT(first, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Внимание !!! Серьезная ошибка при получении уникального ID для таблицы 'Main' ID = " +
                                std::to_string(first + 1) + " Обратитесь к программисту !!!");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    w->free();
}

// F10 with Ctrl or Shift still ends the quick entry; with Alt it is left to
// the menus and nothing is written.
TEST_F(DocFormQuickSaveTest, F10WithAltWritesNothing) {
    exec("UPDATE Moves SET SettingValues = 'AUTOEXITINQUICKINPUT=1' WHERE Id = 1");
    const struct {
        qx::ui::ShiftState Shift;
        int64_t Saved;
    } cases[] = {{shift::Ctrl, 1}, {shift::Shift, 1}, {shift::Alt, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shift);
        exec("DELETE FROM Main");
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        ASSERT_NE(w, nullptr);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        bool stillShown = false;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            f.pnlAnalit->SetCodeText("10");
            f.pnlKontrAgent->SetCodeText("30");
            f.pressKey(vk::F10, c.Shift);
            stillShown = f.modalResult() == mr::None;
            if (stillShown) f.setModalResult(mr::Cancel);
        });
        w->nav->Buttons(nbInsert1)->click();
        EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), c.Saved);
        EXPECT_EQ(stillShown, c.Saved == 0);
        w->free();
    }
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 1");
}

} // namespace
