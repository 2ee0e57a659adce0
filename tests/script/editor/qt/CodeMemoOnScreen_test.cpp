// The code memo on screen through the Qt presenter (offscreen platform):
// drawn with its colours, gutter and message bar, typed into key by key,
// clicked, dragged over and scrolled with real mouse events, and placed by
// the program's formula and SQL editors once the script editor's module
// installed its maker.

#include "script/editor/csSyntaxMemo.h"

#include "core/data/Module.h"
#include "script/editor/csFR_Srch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "ui/base/ExecSQL.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/csCalcFormula.h"
#include "ui/base/csCommonBitmap.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

std::string pos(TextPos p) { return std::to_string(p.Line) + ":" + std::to_string(p.Column); }

class CodeMemoOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        LoadCommonBitmaps();
        // As the program's start does: the script editor's module installs
        // the code memo for every editor that asks for one.
        qx::modules::InstallModuleWindowHooks(true);
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        SetCodeMemoMaker({});
    }

    // A form with a code memo filling it above a status bar.
    TcsSyntaxMemo* showMemo(const std::string& text) {
        form = app().createForm<Form>("frmCode");
        form->setClientSize(420, 240);
        bar = form->add<StatusBar>("sb");
        bar->setAlign(Align::Bottom);
        auto* memo = dynamic_cast<TcsSyntaxMemo*>(MakeCodeMemo(*form));
        EXPECT_NE(memo, nullptr) << "the module's maker makes the code memo";
        if (!memo) return nullptr;
        memo->setText(text);
        form->show();
        QApplication::processEvents();
        memo->setFocus();
        QApplication::processEvents();
        return memo;
    }
    QWidget* widget(Control& c) { return presenter->widgetOf(c); }
    QImage picture(Control& c) {
        QApplication::processEvents();
        return widget(c)->grab().toImage();
    }
    // The cell of a character in the widget.
    static QRect cellOf(TfrSyntaxMemo& m, int line, int column) {
        const MemoCellMetrics cell = m.CellMetrics();
        return QRect(m.GutterWidth() + (column - m.LeftColumn() - 1) * cell.Width,
                     (line - m.TopLine() - 1) * cell.Height, cell.Width, cell.Height);
    }
    static QPoint centreOf(TfrSyntaxMemo& m, int line, int column) { return cellOf(m, line, column).center(); }
    // Whether some pixel of the rectangle passes the test.
    static bool anyPixel(const QImage& img, QRect r, const std::function<bool(QColor)>& test) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.valid(x, y) && test(img.pixelColor(x, y))) return true;
        return false;
    }
    static bool navy(QColor c) { return c.blue() - c.red() > 60 && c.blue() - c.green() > 60; }
    static bool dark(QColor c) { return c.red() < 110 && c.green() < 110 && c.blue() < 110 && !navy(c); }
    static bool green(QColor c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; }

    // Each event its own moment, as the mouse gives them (the presenter
    // hears an event a child passes on to its parent only once).
    void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        e.setTimestamp(++stamp);
        QCoreApplication::sendEvent(w, &e);
    }
    void clickAt(QWidget* w, QPoint at) {
        mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    quint64 stamp = 1000;
    void wheel(QWidget* w, QPoint at, int delta) {
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        e.setTimestamp(++stamp);
        QCoreApplication::sendEvent(w, &e);
    }

    std::unique_ptr<qt::QtPresenter> presenter;
    Form* form = nullptr;
    StatusBar* bar = nullptr;
};

TEST_F(CodeMemoOnScreen, KeywordsStringsAndCommentsAreDrawnInTheirColours) {
    TcsSyntaxMemo* memo = showMemo("begin x := 'abc'; // note\nend;");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->SyntaxType(), stPascal);
    const QImage img = picture(*memo);
    const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "code_memo.png";
    EXPECT_TRUE(img.save(QString::fromStdString(file.string())));

    // "begin" black and bold, 'abc' and the comment navy, "x" black.
    for (int col : {1, 2, 3})
        EXPECT_TRUE(anyPixel(img, cellOf(*memo, 1, col), dark)) << "keyword column " << col;
    EXPECT_FALSE(anyPixel(img, cellOf(*memo, 1, 2), navy));
    for (int col : {13, 14, 15})
        EXPECT_TRUE(anyPixel(img, cellOf(*memo, 1, col), navy)) << "string column " << col;
    for (int col : {20, 22, 23})
        EXPECT_TRUE(anyPixel(img, cellOf(*memo, 1, col), navy)) << "comment column " << col;
    EXPECT_TRUE(anyPixel(img, cellOf(*memo, 1, 7), dark));
    EXPECT_FALSE(anyPixel(img, cellOf(*memo, 1, 7), navy));
    // The gutter is the button face, the text's background the window's.
    const QColor face = img.pixelColor(5, 5), back = img.pixelColor(cellOf(*memo, 2, 20).center());
    EXPECT_NE(face, back);
    // The caret of the focused memo stands at 1:1, two pixels wide.
    const QRect caret = cellOf(*memo, 1, 1);
    EXPECT_TRUE(dark(img.pixelColor(caret.left(), caret.bottom() - 1)));
}

TEST_F(CodeMemoOnScreen, AProportionalFontKeepsEveryCharacterInItsColumn) {
    TcsSyntaxMemo* memo = showMemo("iiiiii\nWWWWWW");
    ASSERT_NE(memo, nullptr);
    Font f = memo->font();
    f.name = "DejaVu Sans";
    f.size = 10;
    memo->setFont(f);
    // The caret goes below, out of the cells of the "i"s.
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Down, vk::Down)});
    const QImage img = picture(*memo);
    for (int col = 1; col <= 6; ++col) {
        EXPECT_TRUE(anyPixel(img, cellOf(*memo, 1, col), dark)) << "i in column " << col;
        EXPECT_TRUE(anyPixel(img, cellOf(*memo, 2, col), dark)) << "W in column " << col;
    }
}

TEST_F(CodeMemoOnScreen, KeysTypedOnScreenReachTheModelAndRepaint) {
    TcsSyntaxMemo* memo = showMemo("");
    ASSERT_NE(memo, nullptr);
    const QRect cell = cellOf(*memo, 1, 2);
    EXPECT_FALSE(anyPixel(picture(*memo), cell, dark));
    strokeOnScreen(*presenter, *form,
                   typed("if x then") + stroke(Qt::Key_Return, vk::Return) + typed("  y") +
                       stroke(Qt::Key_Return, vk::Return) + typed("z"));
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"if x then", "  y", "  z"}));
    EXPECT_EQ(pos(memo->CaretPos()), "3:4");
    EXPECT_EQ(memo->HighlightMap().at(0).substr(0, 2), "kk");
    const QImage img = picture(*memo);
    EXPECT_TRUE(anyPixel(img, cell, dark)) << "the typed \"f\" is drawn";
    EXPECT_TRUE(anyPixel(img, cellOf(*memo, 3, 3), dark)) << "the indented \"z\"";
    // The caret stands in the status bar while the memo has the focus.
    EXPECT_EQ(bar->panels().at(0).text, "   3:   4");

    // Shift+Home selects back to the line's start, drawn on the highlight colour.
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Home, vk::Home, Qt::ShiftModifier)});
    EXPECT_EQ(memo->GetSelText(), "  z");
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(picture(*memo).pixelColor(cellOf(*memo, 3, 1).topLeft() + QPoint(4, 1)), highlight);
    // Ctrl+Z takes the last step back.
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Z, KeyCode('Z'), Qt::ControlModifier)});
    EXPECT_EQ(memo->Line(3), "  ");
}

TEST_F(CodeMemoOnScreen, TheGutterShowsBookmarkThreeAfterCtrlShift3) {
    TcsSyntaxMemo* memo = showMemo("a\nb\nc");
    ASSERT_NE(memo, nullptr);
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Down, vk::Down), stroke(Qt::Key_Down, vk::Down)});
    const MemoCellMetrics cell = memo->CellMetrics();
    const QRect gutterRow(0, 2 * cell.Height, memo->GutterWidth() - 4, cell.Height);
    EXPECT_FALSE(anyPixel(picture(*memo), gutterRow, green));
    // Shift makes the 3 key a "#", as the keyboard gives it.
    strokeOnScreen(*presenter, *form,
                   {stroke(Qt::Key_NumberSign, KeyCode('3'), Qt::ControlModifier | Qt::ShiftModifier)});
    EXPECT_EQ(memo->Bookmark(3), 3);
    EXPECT_TRUE(anyPixel(picture(*memo), gutterRow, green));
    EXPECT_FALSE(anyPixel(picture(*memo), gutterRow.translated(0, -2 * cell.Height), green));
    // Ctrl+3 from another line comes back to it.
    strokeOnScreen(*presenter, *form,
                   {stroke(Qt::Key_Home, vk::Home, Qt::ControlModifier), stroke(Qt::Key_3, KeyCode('3'), Qt::ControlModifier)});
    EXPECT_EQ(pos(memo->CaretPos()), "3:1");
}

TEST_F(CodeMemoOnScreen, TheMouseClicksDragsDoubleClicksAndScrolls) {
    std::string text = "begin\n  total := price * count;\nend";
    for (int i = 0; i < 40; ++i) text += "\n// line " + std::to_string(i + 4);
    TcsSyntaxMemo* memo = showMemo(text);
    ASSERT_NE(memo, nullptr);
    QWidget* w = widget(*memo);
    clickAt(w, centreOf(*memo, 2, 5));
    EXPECT_EQ(pos(memo->CaretPos()), "2:5");
    // A drag from "total" to the end of "price".
    mouse(w, QEvent::MouseButtonPress, centreOf(*memo, 2, 3), Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, centreOf(*memo, 2, 10), Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, centreOf(*memo, 2, 17), Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, centreOf(*memo, 2, 17), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(memo->GetSelText(), "total := price");
    // Moving without the button selects nothing more.
    mouse(w, QEvent::MouseMove, centreOf(*memo, 3, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(memo->GetSelText(), "total := price");
    // A double click on "count" selects the word.
    clickAt(w, centreOf(*memo, 2, 22));
    mouse(w, QEvent::MouseButtonDblClick, centreOf(*memo, 2, 22), Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, centreOf(*memo, 2, 22), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(memo->GetSelText(), "count");

    // The scroll bar shows when the lines do not fit; the wheel moves one line a notch.
    QApplication::processEvents();
    auto* scroll = w->findChild<QScrollBar*>("memoScrollBar");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isVisible());
    wheel(w, centreOf(*memo, 2, 5), -360);
    EXPECT_EQ(memo->TopLine(), 3);
    QApplication::processEvents();
    EXPECT_EQ(scroll->value(), 3);
    // A click now lands on the line drawn there.
    clickAt(w, centreOf(*memo, 4, 1));
    EXPECT_EQ(memo->CaretPos().Line, 4);
    // The scroll bar moved by the person scrolls the text.
    scroll->setValue(10);
    EXPECT_EQ(memo->TopLine(), 10);
    EXPECT_EQ(form->activeControl(), memo) << "the memo keeps the focus";
}

TEST_F(CodeMemoOnScreen, ANodeDraggedFromATreeIsTypedWhereItIsDropped) {
    form = app().createForm<Form>("frmCode");
    form->setClientSize(420, 300);
    auto* tree = form->add<TreeView>("tvVars");
    tree->setAlign(Align::Bottom);
    tree->setHeight(90);
    tree->setDragMode(DragMode::Automatic);
    TreeNode* node = tree->add(nullptr, "Сумма");
    auto* memo = dynamic_cast<TcsSyntaxMemo*>(MakeCodeMemo(*form));
    ASSERT_NE(memo, nullptr);
    memo->setText("x := ;");
    form->show();
    QApplication::processEvents();
    tree->setSelected(node);
    QApplication::processEvents();
    auto* tw = qobject_cast<QTreeWidget*>(widget(*tree));
    ASSERT_NE(tw, nullptr);
    QWidget* vp = tw->viewport();
    const QPoint from = tw->visualItemRect(tw->topLevelItem(0)).center();
    // The pointer goes from the node to the ";" of the text, the button held.
    const QPoint drop = vp->mapFromGlobal(widget(*memo)->mapToGlobal(centreOf(*memo, 1, 6)));
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(vp, from + QPoint(0, -30));
    EXPECT_TRUE(app().dragging());
    QTest::mouseMove(vp, drop);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, drop);
    EXPECT_FALSE(app().dragging());
    EXPECT_EQ(memo->Line(1), "x := Сумма;");
    EXPECT_EQ(pos(memo->CaretPos()), "1:11");
}

TEST_F(CodeMemoOnScreen, TheFormulaEditorOpenedFromItsFieldHoldsTheCodeMemo) {
    FormulaVariablesList().clear();
    Form* card = app().createForm<Form>("frmCard");
    card->setClientSize(420, 60);
    auto* field = card->add<TcsEditFormula>("efPrice");
    field->setBounds(8, 8, 400, 21);
    field->SetText("Цена*2");
    card->show();
    QApplication::processEvents();

    std::string className, panel, typed1;
    TSyntaxType syntax = stText;
    app().post([&] {
        auto* editor = dynamic_cast<TfrmEditFormula*>(app().findForm("frmEditFormula"));
        ASSERT_NE(editor, nullptr);
        className = editor->Memo->className();
        auto* memo = dynamic_cast<TcsSyntaxMemo*>(editor->Memo);
        ASSERT_NE(memo, nullptr);
        syntax = memo->SyntaxType();
        memo->setFocus();
        strokeOnScreen(*presenter, *editor, std::vector<KeyStroke>{stroke(Qt::Key_End, vk::End)} + typed("+1"));
        typed1 = memo->Line(1);
        panel = editor->dxStatusBar1->panels().empty() ? "" : editor->dxStatusBar1->panels()[0].text;
        auto* ok = qobject_cast<QAbstractButton*>(presenter->widgetOf(*editor->BtnOk1));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    auto* builder = qobject_cast<QAbstractButton*>(presenter->widgetOf(*field->BuilderButton));
    ASSERT_NE(builder, nullptr);
    builder->click();
    EXPECT_EQ(className, "TcsSyntaxMemo");
    EXPECT_EQ(syntax, stPascal);
    EXPECT_EQ(typed1, "Цена*2+1");
    EXPECT_EQ(panel, "   1:   9");
    EXPECT_EQ(field->GetText(), "Цена*2+1");
}

TEST_F(CodeMemoOnScreen, TheFormulaCheckShowsTheFirstErrorInTheMessageBar) {
    auto editor = makeForm<TfrmEditFormula>(nullptr);
    editor->CheckScript = true;
    editor->SetFormulaText("x := ;");
    auto* memo = dynamic_cast<TcsSyntaxMemo*>(editor->Memo);
    ASSERT_NE(memo, nullptr);
    app().post([&] {
        auto* ok = qobject_cast<QAbstractButton*>(presenter->widgetOf(*editor->BtnOk1));
        ASSERT_NE(ok, nullptr);
        ok->click();
        QApplication::processEvents();
        EXPECT_FALSE(memo->FoundText().empty());
        EXPECT_EQ(memo->FoundText(), editor->MarkedText);
        // The maroon bar across the bottom.
        const QImage img = picture(*memo);
        const QColor bottom = img.pixelColor(img.width() / 2, img.height() - 3);
        EXPECT_GT(bottom.red(), 100);
        EXPECT_LT(bottom.green(), 40);
        // The next caret move takes the message away.
        strokeOnScreen(*presenter, *editor, {stroke(Qt::Key_Right, vk::Right)});
        EXPECT_TRUE(memo->FoundText().empty());
        editor->setModalResult(mr::Cancel);
    });
    editor->showModal();
}

TEST_F(CodeMemoOnScreen, TheSqlWindowEditsItsStatementInTheSqlCodeMemo) {
    auto window = makeForm<TfrmExecSQL>(nullptr);
    auto* memo = dynamic_cast<TcsSyntaxMemo*>(window->mem);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->SyntaxType(), stSQL);
    EXPECT_EQ(memo->name(), "mem");
    memo->setText("select Name from Goods -- all");
    EXPECT_EQ(memo->HighlightMap().at(0), "kkkkkkttttttkkkktttttttcccccc");
}

TEST_F(CodeMemoOnScreen, CtrlFSaysInTheMessageBarWhatWasNotFoundAndSelectsWhatWas) {
    TcsSyntaxMemo* memo = showMemo("begin\n  total := price;\nend");
    ASSERT_NE(memo, nullptr);
    // The find dialog as the person fills it: the text typed, OK.
    auto answer = [this](const QString& text) {
        app().post([this, text] {
            auto* dlg = shownForm<TfrmSearchText>("frmSearchText");
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->caption(), "Поиск текста");
            strokeOnScreen(*presenter, *dlg, {stroke(Qt::Key_Home, vk::Home), stroke(Qt::Key_End, vk::End, Qt::ShiftModifier)});
            strokeOnScreen(*presenter, *dlg, typed(text));
            auto* ok = qobject_cast<QAbstractButton*>(presenter->widgetOf(*dlg->BtnOk1));
            ASSERT_NE(ok, nullptr);
            ok->click();
        });
    };
    answer(QStringLiteral("итог"));
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F, KeyCode('F'), Qt::ControlModifier)});
    cancelOpenForms();
    EXPECT_EQ(memo->FoundText(), "Строка итог не найдена");
    EXPECT_FALSE(memo->HasSelection());
    QImage img = picture(*memo);
    const QColor bottom = img.pixelColor(img.width() / 2, img.height() - 3);
    EXPECT_GT(bottom.red(), 100);
    EXPECT_LT(bottom.green(), 40);

    answer(QStringLiteral("price"));
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F, KeyCode('F'), Qt::ControlModifier)});
    cancelOpenForms();
    EXPECT_TRUE(memo->FoundText().empty());
    EXPECT_EQ(memo->GetSelText(), "price");
    EXPECT_EQ(pos(memo->CaretPos()), "2:12");
    img = picture(*memo);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(img.pixelColor(cellOf(*memo, 2, 13).topLeft() + QPoint(1, 1)), highlight);
    EXPECT_NE(img.pixelColor(img.width() / 2, img.height() - 3), bottom) << "the message bar is gone";
}

TEST_F(CodeMemoOnScreen, ARightClickShowsTheMemosOwnMenuAloneAndItsItemsWork) {
    // The formula editor gives its window the tool bar's menu; a right click
    // on the memo still opens only the memo's own one.
    auto editor = makeForm<TfrmEditFormula>(nullptr);
    editor->SetFormulaText("alpha beta");
    auto* memo = dynamic_cast<TcsSyntaxMemo*>(editor->Memo);
    ASSERT_NE(memo, nullptr);
    editor->show();
    QApplication::processEvents();
    memo->setFocus();
    QApplication::processEvents();
    QWidget* w = widget(*memo);
    // Double click on "beta" selects it.
    mouse(w, QEvent::MouseButtonPress, centreOf(*memo, 1, 8), Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, centreOf(*memo, 1, 8), Qt::LeftButton, Qt::NoButton);
    mouse(w, QEvent::MouseButtonDblClick, centreOf(*memo, 1, 8), Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, centreOf(*memo, 1, 8), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(memo->GetSelText(), "beta");

    // Every menu that opens is noted and closed; the first one's item is chosen.
    std::vector<QStringList> menus;
    QString choose;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QStringList items;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            items << a->text();
            if (a->text() == choose && !choose.isEmpty()) pick = a;
        }
        menus.push_back(items);
        choose.clear();
        if (pick) pick->trigger();
        menu->close();
    });
    closer.start();
    auto rightClick = [&](int column) {
        // Through the window, as the desktop delivers it: that is where the
        // window's own context-menu request comes from.
        QWindow* window = w->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint at = w->mapTo(w->window(), centreOf(*memo, 1, column));
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at);
        QApplication::processEvents();
    };
    choose = QStringLiteral("Copy");
    rightClick(3);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (QStringList{"Cut", "Copy", "Paste"}));
    EXPECT_EQ(app().clipboardText(), "beta");
    EXPECT_EQ(memo->GetSelText(), "beta") << "the right click leaves the selection";

    // Paste at the end of the line.
    strokeOnScreen(*presenter, *editor, {stroke(Qt::Key_End, vk::End)});
    choose = QStringLiteral("Paste");
    rightClick(2);
    EXPECT_EQ(menus.size(), 2u);
    EXPECT_EQ(memo->Line(1), "alpha betabeta");
    editor->close();

    // A code panel gives its memo the tool bar's menu: that one opens, once.
    Form* f = app().createForm<Form>("frmPanel");
    f->setClientSize(420, 240);
    auto* panel = f->add<TcsPanelMemoFormula>("pnlScript");
    panel->setAlign(Align::Client);
    memo = dynamic_cast<TcsSyntaxMemo*>(panel->Memo);
    ASSERT_NE(memo, nullptr);
    memo->setText("x := 1;");
    f->show();
    QApplication::processEvents();
    w = widget(*memo);
    menus.clear();
    rightClick(2);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(menus[0].contains(QStringLiteral("Вставить переменную"))) << menus[0].join(",").toStdString();
    closer.stop();
}

TEST_F(CodeMemoOnScreen, CodeIsShownInTheDesktopsFixedPitchFace) {
    TcsSyntaxMemo* memo = showMemo("x");
    ASSERT_NE(memo, nullptr);
    const QFontInfo shown(qt::toQFont(memo->displayFont()));
    EXPECT_TRUE(shown.fixedPitch()) << shown.family().toStdString();
    EXPECT_EQ(memo->displayFont().size, 10);
}

} // namespace
