// The prompts and small controls on screen, driven by keys and clicks sent
// to their widgets.

#include "platform/db/ClientDataSet.h"
#include "platform/ui/qt/QtPresenter.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/PanelOkCancel.h"
#include "ui/base/Prompts.h"
#include "ui/base/csCalcFormula.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csEditToolBar.h"
#include "ui/base/uListButtons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// sendEvent delivers at once and does not take ownership, so the events can live on the stack and
// the widget has handled press and release when this returns.
void typeKey(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}

class PromptsOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        LoadCommonBitmaps();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    // The forms go first, while the presenter that made their widgets still exists.
    void TearDown() override {
        app().reset();
        presenter.reset();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(PromptsOnScreen, TypingTheNumberAndEnterConfirmTheWholeNumberPrompt) {
    bool typed = false;
    // The prompt blocks until it is closed, so the typing is posted beforehand and runs from the
    // prompt's own loop, when its form can be found by name. A failing ASSERT leaves only the
    // lambda; "typed" shows that it got past them.
    app().post([&] {
        Form* f = app().findForm("frmMsgInputInteger");
        ASSERT_NE(f, nullptr);
        QWidget* edit = presenter->widgetOf(*f->findControl("edtQuantity"));
        ASSERT_NE(edit, nullptr);
        typeKey(edit, Qt::Key_7, "7");
        typed = true;
        // Enter moves on to "Ok", which confirms as soon as it has the focus.
        typeKey(edit, Qt::Key_Return, "\r");
    });
    // The prompt opens with 1. The result is 7, not 17 or 71, so the typed digit replaces the
    // offered number.
    EXPECT_EQ(InputIntegerDialog("Печать этикеток", "Количество этикеток:", 1), 7);
    EXPECT_TRUE(typed);
}

TEST_F(PromptsOnScreen, TheButtonListPagesByItsArrowButtons) {
    auto* form = app().createForm<Form>("frmTouch");
    form->setBounds(0, 0, 220, 520);
    auto* list = form->add<TcsListButtons>("lbTables");
    list->setBounds(0, 0, 200, 500);
    std::vector<std::string> lines;
    // The text after "=" becomes the button's tag: "Стол 10=10" is the line at index 9, and
    // clicking its button below reports 10.
    for (int i = 1; i <= 12; ++i) lines.push_back("Стол " + std::to_string(i) + "=" + std::to_string(i));
    list->SetListButtons(lines);
    form->show();
    QApplication::processEvents();
    auto* down = qobject_cast<QAbstractButton*>(presenter->widgetOf(*list->btnDown));
    auto* up = presenter->widgetOf(*list->btnUp);
    ASSERT_TRUE(down && up);
    EXPECT_FALSE(up->isEnabled());
    // The first page ends with button 6. One step down brings the last button, 11, into view, so
    // "down" has nowhere left to go and is disabled while "up" becomes enabled.
    EXPECT_TRUE(presenter->widgetOf(*list->Buttons()[6])->isVisible());
    EXPECT_FALSE(presenter->widgetOf(*list->Buttons()[7])->isVisible());
    down->click();
    EXPECT_FALSE(presenter->widgetOf(*list->Buttons()[0])->isVisible());
    EXPECT_TRUE(presenter->widgetOf(*list->Buttons()[11])->isVisible());
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    int64_t clicked = -1;
    list->OnButtonClick = [&](Component* b) { clicked = b->tag(); };
    qobject_cast<QAbstractButton*>(presenter->widgetOf(*list->Buttons()[9]))->click();
    EXPECT_EQ(clicked, 10);
}

TEST_F(PromptsOnScreen, TheOkCancelButtonsAppearWhileTheRowIsEdited) {
    qx::db::ClientDataSet ds;
    ds.addFieldDef("NAME", qx::db::FieldType::String, 20);
    ds.createDataSet();
    ds.appendRecord({"Молоко"});
    qx::db::DataSource src(&ds);
    auto* form = app().createForm<Form>("frmCard");
    form->setBounds(0, 0, 200, 80);
    auto* panel = form->add<TPanelOkCancel>("pnlOkCancel");
    panel->setBounds(10, 10, 40, 18);
    panel->SetDataSource(&src);
    form->show();
    QApplication::processEvents();
    QWidget* ok = presenter->widgetOf(*panel->BtnOk);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isVisible());
    ds.edit();
    // No events are processed between edit() and this check, so the panel has to follow the
    // dataset's state change at once.
    EXPECT_TRUE(ok->isVisible());
    ds["NAME"].setAsString("Кефир");
    qobject_cast<QAbstractButton*>(ok)->click();
    EXPECT_EQ(ds.state(), qx::db::DataSetState::Browse);
    EXPECT_FALSE(ok->isVisible());
    // The panel refers to src and ds, which are locals of this test, so the form has to be gone
    // before they leave scope; TearDown would come too late.
    app().reset();
}

TEST_F(PromptsOnScreen, TheFormulaEditorsToolBarButtonInsertsTheVariableChosenInThePicker) {
    FormulaVariablesList().clear();
    auto* editor = app().createForm<TfrmEditFormula>();
    std::string text;
    bool pickerShown = false;
    app().post([&] {
        auto* var = qobject_cast<QAbstractButton*>(presenter->widgetOf(*editor->ToolBar->btnVar));
        ASSERT_NE(var, nullptr);
        EXPECT_TRUE(var->isVisible());
        // The picker's function is queued before the button is clicked, because the click returns
        // only after the picker has closed. It then runs inside the picker's loop.
        app().post([&] {
            auto* picker = dynamic_cast<TfrmVarForm*>(app().findForm("frmVarForm"));
            ASSERT_NE(picker, nullptr);
            pickerShown = true;
            picker->Tree1->setSelected(picker->Tree1->root(0)->child(1));
            qobject_cast<QAbstractButton*>(presenter->widgetOf(*picker->Button1))->click();
        });
        var->click();
        // Read after the picker has put its variable in and before "Ok" closes the editor.
        text = editor->GetFormulaText();
        qobject_cast<QAbstractButton*>(presenter->widgetOf(*editor->BtnOk1))->click();
    });
    editor->showModal();
    EXPECT_TRUE(pickerShown);
    EXPECT_EQ(text, "LABELCENA.CENAPRICE1");
}

} // namespace

