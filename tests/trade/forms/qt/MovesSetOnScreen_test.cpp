// The kinds-of-movement window shown through the Qt presenter on the
// offscreen platform: the default section of a kind is typed by its code
// into its picker, looked up among the allowed warehouses as the picker is
// left, and written to the kind's settings.

#include "trade/forms/MovesSet.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/ReadQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Prepares one goods object with two warehouses and one kind of movement, and keeps a Qt presenter
// alive for the length of each test.
class MovesSetOnScreen : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        exec("DELETE FROM Main");
        exec("DELETE FROM Moves");
        // Row 5 may already exist, so it is updated or inserted by its Id rather than deleted
        // first.
        exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (5, 'SKL', 'Склад', 1, 77) "
             "MATCHING (Id)");
        exec("DELETE FROM CommonSpr WHERE Id_Type = 77");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (7001, 77, 'S1', 'Главный', 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (7002, 77, 'S2', 'Дальний', 0)");
        // The kind allows only warehouse 7002 (S2), which makes S1 an existing code that the
        // picker must still reject.
        exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdTypeSection, IsInvoice, SettingValues) "
             "VALUES (1, 'Приход', 0, '+', 5, 0, 'SECTIONLIST=,7002,')");
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        // Forms are dropped before the presenter that shows them, and MainShop is cleared before
        // the base fixture ends.
        app().reset();
        presenter.reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    static Application& app() { return Application::instance(); }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(MovesSetOnScreen, TheDefaultSectionIsTypedByItsCodeAmongTheAllowedWarehouses) {
    auto* set = app().createForm<TfrmMovesSet>("frmMovesSet");
    set->Shop = shop.get();
    set->SetEnabledControl(false);
    set->InitQuery();
    set->show();
    ASSERT_TRUE(set->qMoves.locate("Id", qx::db::Value(1)));
    set->navBtnEdit();
    set->pgc->setActivePage(set->Page("Интерфейс"));
    auto* section = dynamic_cast<TcsPanelCode*>(set->OptionControl("SECTIONCODEDEFAULT"));
    ASSERT_NE(section, nullptr);
    // The list is stored as ids but shown by name: ,7002, appears as "Дальний".
    EXPECT_EQ(static_cast<TcsPanelFewCode*>(set->OptionControl("SECTIONLIST"))->Edit()->text(), "Дальний");
    struct Case {
        const char* typed;
        const char* stored;  // "" for none
    } cases[] = {
        {"S1", ""},   // a warehouse that is not allowed is not found
        {"S2", "S2"},
    };
    for (const Case& c : cases) {
        section->CodeEdit()->setText("");
        section->CodeEdit()->setFocus();
        // Tab takes the focus out of the picker, and leaving it is what starts the lookup; the
        // typed characters alone would not store an option.
        strokeOnScreen(*presenter, *set, typed(c.typed) + stroke(Qt::Key_Tab, vk::Tab));
        // Read from the options still being edited, before anything is saved; the table is checked
        // after btnOkClick.
        EXPECT_EQ(set->Options.Read("SECTIONCODEDEFAULT"), c.stored) << c.typed;
    }
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(TOptionLines(value("SELECT SettingValues FROM Moves WHERE Id = 1").asString()).Read("SECTIONCODEDEFAULT"),
              "S2");
    set->close();
}

// Typed into the tool bar's search, the text narrows the list once the
// typing pauses; the toggle hides the closed kinds.
TEST_F(MovesSetOnScreen, TheToolBarSearchNarrowsTheListAsTheUserTypes) {
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdTypeSection, IsInvoice) VALUES (2, 'Расход', 0, '-', 5, 0)");
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdTypeSection, IsInvoice) VALUES (3, 'Возврат', -1, '+', 5, 0)");
    // With the manual clock the typing pause passes only when the test advances it, so the result
    // does not depend on the machine's speed. It is switched on before any typing.
    app().useManualClock(true);
    auto* set = app().createForm<TfrmMovesSet>("frmMovesSet");
    set->Shop = shop.get();
    set->SetEnabledControl(false);
    set->InitQuery();
    set->show();
    EXPECT_EQ(set->qMoves.recordCount(), 3);
    set->Bar.Search->setFocus();
    strokeOnScreen(*presenter, *set, typed("Рас"));
    app().advanceClock(400);
    EXPECT_EQ(UpperCaseRus(set->Bar.Search->text()), "РАС");
    // Of Приход, Расход and Возврат only the second matches "Рас".
    EXPECT_EQ(set->qMoves.recordCount(), 1);
    EXPECT_EQ(TrimRight(set->qMoves["Name"].asString()), "Расход");
    set->Bar.Search->setText("");
    // Clearing the text also takes effect after the pause, so the clock is advanced again before
    // the full count is expected.
    app().advanceClock(400);
    EXPECT_EQ(set->qMoves.recordCount(), 3);
    set->Bar.HideClosed->click();
    // Возврат has Status -1 and drops out, leaving two of the three.
    EXPECT_EQ(set->qMoves.recordCount(), 2);
    set->close();
    // The application object is shared between tests, so the real clock is given back.
    app().useManualClock(false);
}

} // namespace
