// The commissions of a section, opened from the menu through the section
// dialog: names typed in place, deletion refused while counted rows name
// the commission.

#include "warehouse/RevKomSet.h"

#include "WarehouseFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "goods/AskSection.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "shell/SectionDispatcher.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/qxDbGrid.h"
#include "documents/ReestrNavigator.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Scripts are queued on the responder before the call that opens a form, because that call comes
// back only after the modal forms have closed. Everything a test does inside a dialog therefore
// sits in a script, and what follows the call sees the finished result.
class RevKomSetTest : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        user.Rights.SetText("3=,353,\r\n353=,1,2,3,\r\n");
        RegisterModuleSectionOpeners();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
    // checks still run and may fail as a consequence.
    static void openFromMenu() {
        const TSectionTarget t = ResolveSection(353, "Ревизионные комиссии", "itemSprRevKomission",
                                                TSectionModules{}, TSectionLookups{});
        ASSERT_EQ(t.Opener, "itemSprRevKomissionClick");
        ASSERT_TRUE(RunSectionOpener(t.Request));
    }
    // Moves the focus without a mouse event; the type and key steps that follow in a script go to
    // the focused control, so this has to come first.
    static void clickInto(Form& f, const char* name) {
        Control* c = f.findControl(name);
        ASSERT_TRUE(c) << name;
        f.setActiveControl(c);
    }
    // Casting to a reference throws std::bad_cast if the form is of another class, so no null
    // check is needed.
    static TfrmRevKomSet& window(Form& f) { return dynamic_cast<TfrmRevKomSet&>(f); }
    // The text of the wait window open now, empty without one.
    static std::string waitText() {
        // Hidden forms are skipped, so a wait window that exists but is not shown counts as none.
        // The pointer cast gives null both for a missing control and for one that is not a Panel.
        for (Form* f : app().forms())
            if (f->visible())
                if (auto* p = dynamic_cast<Panel*>(f->findControl("TextPanel"))) return p->caption();
        return {};
    }
};

TEST_F(RevKomSetTest, ACommissionTypedInTheSectionsListIsSaved) {
    app().responder()
        .whenShown("frmAskSection")
        .action([](Form& f) {
            // Any object may be chosen; the first one stands in the list.
            auto& d = dynamic_cast<TfrmAskSection&>(f);
            EXPECT_EQ(waitText(), "Открытие данных");
            EXPECT_TRUE(d.pnlSection->cbObjects->enabled());
            EXPECT_EQ(d.pnlSection->IdTypeOper(), 1);
            clickInto(f, "CodeEdit");
        })
        .type("10")
        .key(vk::Tab)
        .action([](Form& f) { dynamic_cast<TfrmAskSection&>(f).btnOk->click(); });
    app().responder()
        .whenShown("frmRevKomSet")
        .action([](Form& f) {
            TfrmRevKomSet& w = window(f);
            EXPECT_EQ(w.caption(), "Настройка ревизионных комиссий. Склад А");
            EXPECT_EQ(waitText(), "Открытие данных");
            ASSERT_TRUE(w.dbNavigator11->Buttons(nbInsert1)->visible());
            // The row is inserted before the grid gets the focus, so that the typed name lands in
            // a new record.
            w.dbNavigator11->Buttons(nbInsert1)->click();
            f.setActiveControl(w.grd);
        })
        .type("Первая")
        .key(vk::Return)
        .key(vk::Return)
        .action([this](Form& f) {
            TfrmRevKomSet& w = window(f);
            EXPECT_EQ(w.qSpr.fieldByName("NAME").asString(), "Первая");
            // The name alone would also match while the record was still being edited; Browse
            // shows that it has been posted.
            EXPECT_EQ(int(w.qSpr.state()), int(qx::db::DataSetState::Browse));
            EXPECT_TRUE(boxes.empty()) << boxes.back();
        })
        .result(mr::Cancel);
    openFromMenu();
    // A script whose form never appeared would take its checks with it unnoticed; zero pending
    // proves that both windows came up.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(waitText(), "");
    // Reads the table by a separate query, so the row must have reached the database and not just
    // the window's dataset.
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id, IdSection, Name FROM RevKomissionSprList");
    // Must be an ASSERT, since the lines below read row 0. The condition keeps back() from being
    // called on an empty list.
    ASSERT_EQ(r.Rows.size(), 1u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_GT(r.Field(0, "Id").asInt64(), 0);
    EXPECT_EQ(r.Field(0, "IdSection").asInt64(), 10);
    EXPECT_EQ(Trim(r.Field(0, "Name").asString()), "Первая");
}

// Both commissions belong to section 11. Pass 0 tries to delete 5, which a Revision_R row names,
// and is refused; pass 1 deletes 6, which only a RevKomSet row names.
TEST_F(RevKomSetTest, ACommissionThatCountedRowsStaysAndAnotherGoesWithItsCategorySettings) {
    exec("INSERT INTO RevKomissionSprList (Id, IdSection, Name) VALUES (5, 11, 'Считала')");
    exec("INSERT INTO RevKomissionSprList (Id, IdSection, Name) VALUES (6, 11, 'Новая')");
    exec("INSERT INTO RevKomSet (Id, IdRevKom, IdLabelCategory) VALUES (1, 6, 3)");
    revision(1, 11, "15.01.2024", 0);
    shop->RebuildSprConstraints();
    // IdRevKom 5 makes this the counted row that holds commission 5; nothing in Revision_R names
    // 6.
    exec("INSERT INTO Revision_R (Id, IdRev, IdRevKom, IdLabel, KolReal) VALUES (1, 1, 5, 1, 2)");
    for (int pass = 0; pass < 2; ++pass) {
        app().responder()
            .whenShown("frmAskSection")
            .action([pass](Form& f) {
                if (pass == 1) {
                    // The dialog keeps the last choice.
                    EXPECT_EQ(dynamic_cast<TfrmAskSection&>(f).pnlSection->IdSection(), 11);
                    return;
                }
                clickInto(f, "CodeEdit");
            })
            .type(pass == 0 ? "11" : "")
            .key(vk::Tab)
            .action([](Form& f) { dynamic_cast<TfrmAskSection&>(f).btnOk->click(); });
        app().responder()
            .whenShown("frmRevKomSet")
            .action([this, pass](Form& f) {
                TfrmRevKomSet& w = window(f);
                // Two rows are expected in both passes: in the second this also shows that the
                // refused deletion removed nothing.
                ASSERT_EQ(w.qSpr.recordCount(), 2);
                ASSERT_TRUE(w.qSpr.locate("NAME", qx::db::Value(pass == 0 ? "Считала" : "Новая")));
                // Cleared just before the click, so front, back and size below concern this
                // deletion alone.
                boxes.clear();
                w.dbNavigator11->Buttons(nbDelete1)->click();
                ASSERT_FALSE(boxes.empty());
                // rfind with position 0 returns 0 only if the message starts with the prefix; the
                // rest of the text is left open.
                if (pass == 0)
                    EXPECT_EQ(boxes.back().rfind("Нельзя удалять запись: ", 0), 0u) << boxes.back();
                else {
                    EXPECT_EQ(boxes.front(), "Удалить комиссию из справочника? ");
                    // One box means the question was not followed by an error message.
                    EXPECT_EQ(boxes.size(), 1u) << boxes.back();
                    EXPECT_EQ(w.qSpr.recordCount(), 1);
                }
            })
            .result(mr::Cancel);
        openFromMenu();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM RevKomissionSprList WHERE Id = 5"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RevKomissionSprList WHERE Id = 6"), 0);
    // The only settings row named commission 6, so zero here shows that it went along with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RevKomSet"), 0);
}

TEST_F(RevKomSetTest, TheSectionDialogOpensAgainOnTheLastChoice) {
    app().responder()
        .whenShown("frmAskSection")
        .action([](Form& f) { clickInto(f, "CodeEdit"); })
        .type("11")
        .key(vk::Tab)
        .action([](Form& f) { dynamic_cast<TfrmAskSection&>(f).btnOk->click(); });
    ASSERT_TRUE(AskSection(*shop, 0));
    EXPECT_EQ(AskSectionChoice().IdSection, 11);
    // Starts as {0, 0}, so the final comparison fails if the second script never runs. Capturing
    // it by reference works because the script runs while AskSection is still on the stack.
    std::pair<int, int> shown;
    app().responder()
        .whenShown("frmAskSection")
        .action([&shown](Form& f) {
            auto& d = dynamic_cast<TfrmAskSection&>(f);
            shown = {d.pnlSection->IdTypeOper(), d.pnlSection->IdSection()};
        })
        .result(mr::Cancel);
    EXPECT_FALSE(AskSection(*shop, 0));
    EXPECT_EQ(shown, (std::pair<int, int>{1, 11}));
}

TEST_F(RevKomSetTest, TheSectionDialogWantsASection) {
    app().responder()
        .whenShown("frmAskSection")
        .action([this](Form& f) {
            auto& d = dynamic_cast<TfrmAskSection&>(f);
            // The section is emptied explicitly because the dialog can open with an earlier choice
            // already filled in.
            d.pnlSection->SectionPanel->ClearClick();
            boxes.clear();
            d.btnOk->click();
            // A result of None keeps the dialog open after OK; it is the script's Cancel that ends
            // it and makes AskSection return false.
            EXPECT_EQ(d.modalResult(), mr::None);
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), "Укажите код секции");
        })
        .result(mr::Cancel);
    EXPECT_FALSE(AskSection(*shop, 1));
    // A fixed object is shown and cannot be changed.
    EXPECT_FALSE(AskSectionDialog()->pnlSection->cbObjects->enabled());
}

} // namespace
