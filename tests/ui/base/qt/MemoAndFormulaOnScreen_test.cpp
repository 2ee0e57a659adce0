// The memo panel, the formula field and the formula panel on screen: text
// typed key by key, then the tool bars' commands reached by their buttons and keys.

#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/csCalcFormula.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csEditToolBar.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/base/csPanelEditMemo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Puts a file dialog runner in place for the length of a scope and gives the former one back at
// the end. It needs a named variable, since a temporary would restore the old runner at once.
// Scopes may overlap in one block: they end in reverse order, so each puts back the runner it
// found.
struct RunnerScope {
    explicit RunnerScope(FileDialogRunner r) : old(setFileDialogRunner(std::move(r))) {}
    ~RunnerScope() { setFileDialogRunner(std::move(old)); }
    FileDialogRunner old;
};

class MemoAndFormulaOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        LoadCommonBitmaps();
        presenter = std::make_unique<qt::QtPresenter>();
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("memo-onscreen-" + std::to_string(QCoreApplication::applicationPid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The application is cleared while the presenter still exists; the folder goes last, when
        // the forms are done with it.
        app().reset();
        presenter.reset();
        std::filesystem::remove_all(folder);
    }
    // Clicks the widget behind a control. Qt ignores a click on a disabled button, so the state is
    // checked first and a dead button fails here by name, not later as a missing result. A failed
    // check leaves this helper, not the test that called it.
    void clickOn(Control* c) {
        auto* b = qobject_cast<QAbstractButton*>(presenter->widgetOf(*c));
        ASSERT_NE(b, nullptr) << c->name();
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << c->name();
        b->click();
    }
    // What the memo's widget shows.
    std::string shownText(Memo* memo) {
        QWidget* w = presenter->widgetOf(*memo);
        // The memo may be backed by a plain or a rich text widget, so both are tried.
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().toStdString();
        if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText().toStdString();
        return "<no memo widget>";
    }
    TcsPanelEditMemo* memoPanel(Form* form, const char* name, int top) {
        auto* panel = form->add<TcsPanelEditMemo>(name);
        panel->setBounds(8, top, 520, 150);
        // The memo and the tool bar buttons are made by this call, so callers can use them as soon
        // as the panel is returned.
        panel->CreateControls();
        return panel;
    }
    static std::string fileText(const std::filesystem::path& p) {
        // Binary mode keeps the line ends as they are in the file.
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<qt::QtPresenter> presenter;
    std::filesystem::path folder;
};


TEST_F(MemoAndFormulaOnScreen, TheMemoPanelsToolBarSavesTheTypedTextAndLoadsItBack) {
    Form* form = app().createForm<Form>("frmCard");
    form->setClientSize(540, 340);
    TcsPanelEditMemo* panel = memoPanel(form, "pnlPrim", 8);
    form->show();
    QApplication::processEvents();
    panel->SetFocus();
    // The panel passes the focus on to its memo, which is what makes the typing below land there.
    ASSERT_EQ(form->activeControl(), panel->Memo);
    strokeOnScreen(*presenter, *form,
                   typed("Срок 5") + stroke(Qt::Key_Return, vk::Return) + typed("дней"));
    EXPECT_EQ(shownText(panel->Memo), "Срок 5\nдней");

    // Save: the name the person gives gets ".txt".
    std::string filter;
    // The runner plays the person in the dialog: it fills in a file name, here without an
    // extension, and returns true for OK.
    RunnerScope scope([&](FileDialogRequest& r) {
        filter = r.filter;
        r.fileName = (folder / "notes").string();
        return true;
    });
    clickOn(panel->btnSave);
    EXPECT_EQ(filter, "Текстовый файл (*.TXT)|*.TXT");
    ASSERT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    // The two lines are looked for one by one, so the kind of line end in the file does not
    // matter.
    EXPECT_NE(fileText(folder / "notes.txt").find("Срок 5"), std::string::npos);
    EXPECT_NE(fileText(folder / "notes.txt").find("дней"), std::string::npos);

    // The text typed away, then loaded back from the file.
    strokeOnScreen(*presenter, *form,
                   {stroke(Qt::Key_A, KeyCode('A'), Qt::ControlModifier), stroke(Qt::Key_Backspace, vk::Back)});
    EXPECT_EQ(shownText(panel->Memo), "");
    // This runner takes over from the saving one, which is still in scope, and checks that the
    // button asks for a file to open.
    RunnerScope load([&](FileDialogRequest& r) {
        EXPECT_EQ(r.kind, FileDialogRequest::Kind::Open);
        r.fileName = (folder / "notes.txt").string();
        return true;
    });
    clickOn(panel->btnLoad);
    EXPECT_EQ(shownText(panel->Memo), "Срок 5\nдней");
    EXPECT_EQ(panel->Values, (std::vector<std::string>{"Срок 5", "дней"}));

    // Word wrap follows its button.
    clickOn(panel->btnWordWrap);
    EXPECT_TRUE(panel->WordWrap());
    auto* shown = qobject_cast<QPlainTextEdit*>(presenter->widgetOf(*panel->Memo));
    // The wrap mode is compared only if the memo is shown by a plain text widget.
    if (shown) {
        EXPECT_NE(shown->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // Print goes to the host.
    int prints = 0;
    panel->OnPrint = [&](Component*) { ++prints; };
    clickOn(panel->btnPrint);
    EXPECT_EQ(prints, 1);

    // A read-only panel still saves and prints, but loads nothing.
    panel->SetReadOnly(true);
    QApplication::processEvents();
    EXPECT_FALSE(presenter->widgetOf(*panel->btnLoad)->isEnabled());
    EXPECT_TRUE(presenter->widgetOf(*panel->btnSave)->isEnabled());
}

TEST_F(MemoAndFormulaOnScreen, TheBuilderPutsATypedFormulaWithAPickedVariableIntoTheField) {
    // The list is shared, so it is emptied to keep entries from an earlier test out of this one.
    FormulaVariablesList().clear();
    Form* form = app().createForm<Form>("frmCard");
    form->setClientSize(420, 60);
    auto* field = form->add<TcsEditFormula>("efPrice");
    field->setBounds(8, 8, 400, 21);
    form->show();
    QApplication::processEvents();

    std::string picked, first, inEditor, askCaption, replaced;
    // A click that opens a window returns only after that window is closed, so the work to do
    // inside is posted before the click. The steps nest the same way: the editor's step posts the
    // picker's before pressing the variable button, and later the replace window's before pressing
    // replace. The strings above outlive these steps, and are compared once the windows are
    // closed.
    app().post([&] {
        auto* editor = dynamic_cast<TfrmEditFormula*>(app().findForm("frmEditFormula"));
        ASSERT_NE(editor, nullptr);
        editor->Memo->setFocus();
        strokeOnScreen(*presenter, *editor, typed("2*"));
        app().post([&] {
            auto* picker = dynamic_cast<TfrmVarForm*>(app().findForm("frmVarForm"));
            ASSERT_NE(picker, nullptr);
            picker->Tree1->setSelected(picker->Tree1->root(0)->child(1));
            first = picker->FuncLabel->caption();
            picker->FuncLB->setFocus();
            strokeOnScreen(*presenter, *picker, {stroke(Qt::Key_Down, vk::Down)});
            picked = picker->FuncLabel->caption();
            clickOn(picker->Button1);
        });
        // The picked name goes in after the typed "2*", where the cursor was left.
        clickOn(editor->ToolBar->btnVar);
        inEditor = shownText(editor->Memo);
        // Replace: what to find, Enter to the next edit, what to put, Ctrl+Enter.
        app().post([&] {
            Form* ask = app().findForm("frmMemoFind");
            ASSERT_NE(ask, nullptr);
            askCaption = ask->caption();
            strokeOnScreen(*presenter, *ask,
                           typed("2*") + stroke(Qt::Key_Return, vk::Return) + typed("3*") +
                               stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier));
        });
        clickOn(editor->ToolBar->btnReplace);
        replaced = shownText(editor->Memo);
        // OK closes the editor, which lets the outer click on the builder button return with the
        // formula in the field.
        clickOn(editor->BtnOk1);
    });
    clickOn(field->BuilderButton);
    EXPECT_EQ(first, "LABELCENA.CENAPRICE1");
    EXPECT_FALSE(picked.empty());
    EXPECT_NE(picked, first);  // Down moved to the next variable
    EXPECT_EQ(inEditor, "2*" + picked);
    EXPECT_EQ(askCaption, "Заменить");
    EXPECT_EQ(replaced, "3*" + picked);
    EXPECT_EQ(field->GetText(), "3*" + picked);
}

// The formula panel, read-only as it is made: its tool bar's find asks the text,
// F3 in the memo finds it again further on, and nothing there changes the text.
TEST_F(MemoAndFormulaOnScreen, TheFormulaPanelsFindAndFindNextWalkThroughAReadOnlyText) {
    Form* form = app().createForm<Form>("frmCard");
    form->setClientSize(540, 220);
    auto* panel = form->add<TcsPanelMemoFormula>("pnlScript");
    panel->setBounds(8, 8, 520, 200);
    panel->Memo->setLines({"Result := LabelCena.CenaPrice1;", "Result := Result * 2;"});
    // Kept to show at the end that neither the searches nor the typing changed the text.
    const std::string text = panel->Memo->text();
    form->show();
    QApplication::processEvents();
    auto* shown = qobject_cast<QPlainTextEdit*>(presenter->widgetOf(*panel->Memo));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_FALSE(presenter->widgetOf(*panel->ToolBar->btnReplace)->isEnabled());

    std::string askCaption;
    app().post([&] {
        Form* ask = app().findForm("frmMemoFind");
        ASSERT_NE(ask, nullptr);
        askCaption = ask->caption();
        strokeOnScreen(*presenter, *ask, typed("result") + stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier));
    });
    clickOn(panel->ToolBar->btnFind);
    EXPECT_EQ(askCaption, "Найти");
    // The typed "result" finds "Result", so the search does not look at case. Its first hit is the
    // one in the first line, block 0.
    EXPECT_EQ(shown->textCursor().selectedText().toStdString(), "Result");
    EXPECT_EQ(shown->textCursor().blockNumber(), 0);

    panel->Memo->setFocus();
    std::vector<int> lines;
    // The word stands once in the first line and twice in the second. The find window took the
    // first hit, so two presses of F3 must both land in block 1.
    for (int i = 0; i < 2; ++i) {
        strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F3, vk::F3)});
        EXPECT_EQ(shown->textCursor().selectedText().toStdString(), "Result") << i;
        lines.push_back(shown->textCursor().blockNumber());
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 1}));  // the second line's two, in turn
    // The last hit is still selected, so a memo that took these keys would lose the word "Result"
    // and the comparison would show it.
    strokeOnScreen(*presenter, *form, typed("x") + stroke(Qt::Key_Backspace, vk::Back));
    EXPECT_EQ(panel->Memo->text(), text);
}

// A font size typed into one memo panel's tool bar holds for the memo panels
// opened after it.
TEST_F(MemoAndFormulaOnScreen, AFontSizeTypedIntoTheToolBarHoldsForTheNextMemoPanel) {
    // The font settings are global and the typed size changes them, so they are kept here and put
    // back at the end for the other tests.
    const std::string oldName = MemoFontName;
    const int oldSize = MemoFontSize;
    Form* form = app().createForm<Form>("frmCard");
    form->setClientSize(540, 340);
    TcsPanelEditMemo* first = memoPanel(form, "pnlPrim", 8);
    form->show();
    QApplication::processEvents();
    first->seFontSize->setFocus();
    ASSERT_EQ(form->activeControl(), first->seFontSize);
    // Select all and Backspace empty the size box first, or 14 would be added to the digits
    // already there.
    strokeOnScreen(*presenter, *form,
                   {stroke(Qt::Key_A, KeyCode('A'), Qt::ControlModifier), stroke(Qt::Key_Backspace, vk::Back)});
    // Tab leaves the box, and the memo's font is checked after that.
    strokeOnScreen(*presenter, *form, typed("14") + stroke(Qt::Key_Tab, vk::Tab));
    EXPECT_EQ(first->Memo->font().size, 14);
    const QFont before = presenter->widgetOf(*first->seFontSize)->font();
    // The size box keeps its own font and serves as the measure: the memo at 14 must be shown
    // larger.
    EXPECT_GT(presenter->widgetOf(*first->Memo)->font().pointSizeF(), before.pointSizeF());
    // Made only now, on a form already shown, so it has to pick up the new size by itself, both in
    // its memo and in its size box.
    TcsPanelEditMemo* next = memoPanel(form, "pnlNote", 170);
    EXPECT_EQ(next->Memo->font().size, 14);
    EXPECT_EQ(next->seFontSize->value(), 14);
    QApplication::processEvents();
    EXPECT_EQ(presenter->widgetOf(*next->Memo)->font().pointSizeF(),
              presenter->widgetOf(*first->Memo)->font().pointSizeF());
    MemoFontName = oldName;
    MemoFontSize = oldSize;
}

}  // namespace
