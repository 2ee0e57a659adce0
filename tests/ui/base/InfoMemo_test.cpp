#include "ui/base/InfoMemo.h"

#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "ui/base/WindowHelpers.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class InfoMemoTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }

    // Answers the next memo window and records what it showed.
    void answer(ModalResult r, std::function<void(TfrmInfoMemo&)> inside = {}) {
        app().responder().whenShown("TfrmInfoMemo").action([this, r, inside](Form& f) {
            auto& m = static_cast<TfrmInfoMemo&>(f);
            shownText = m.Memo->lines();
            shownHeight = m.height();
            cancelShown = m.BtnCancel1->visible();
            readOnly = m.Memo->readOnly();
            focused = m.activeControl();
            okButton = m.BtnOk1;
            caption = m.caption();
            if (inside) inside(m);
            m.setModalResult(r);
        });
    }

    std::vector<std::string> shownText;
    int shownHeight = 0;
    bool cancelShown = false, readOnly = false;
    Control* focused = nullptr;
    Control* okButton = nullptr;
    std::string caption;
};

std::vector<std::string> linesWithTabs(size_t n) {
    std::vector<std::string> lines(n, "a\tb");
    return lines;
}

TEST_F(InfoMemoTest, ShortListsLoseTheirTabsLongOnesKeepThem) {
    auto lines = linesWithTabs(499);
    answer(mr::Ok);
    EXPECT_EQ(ShowInfoMemoLines(lines, "Проверка"), mr::Ok);
    EXPECT_EQ(lines[0], "a  b");
    EXPECT_EQ(shownText[498], "a  b");
    EXPECT_EQ(caption, "Проверка");
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(cancelShown);
    EXPECT_EQ(focused, okButton);

    auto many = linesWithTabs(500);
    answer(mr::Ok);
    ShowInfoMemoLines(many, "Проверка");
    EXPECT_EQ(many[0], "a\tb");
}

TEST_F(InfoMemoTest, FewLinesGiveAShortWindow) {
    std::vector<std::string> three{"1", "2", "3"};
    answer(mr::Ok);
    ShowInfoMemoLines(three, "x");
    EXPECT_EQ(shownHeight, 200);
    std::vector<std::string> four{"1", "2", "3", "4"};
    answer(mr::Ok);
    ShowInfoMemoLines(four, "x");
    EXPECT_EQ(shownHeight, 420);
}

TEST_F(InfoMemoTest, ALongTitleWidensTheWindowAsFarAsTheScreen) {
    std::vector<std::string> lines{"1", "2", "3", "4"};
    int width = 0;
    const auto shownWidth = [&width](TfrmInfoMemo& m) { width = m.width(); };
    answer(mr::Ok, shownWidth);
    ShowInfoMemoLines(lines, "Протокол");
    EXPECT_EQ(width, 640);
    const std::string path = "Импорт из TXT файла: /home/магазин/обмен/из головного офиса/Поставка.TXT. ";
    answer(mr::Ok, shownWidth);
    ShowInfoMemoLines(lines, path);
    EXPECT_GT(width, 640);
    TfrmInfoMemo* probe = app().createForm<TfrmInfoMemo>();
    EXPECT_EQ(width, TitleBarWidth(*probe, path));
    probe->free();
    answer(mr::Ok, shownWidth);
    ShowInfoMemoLines(lines, path + path + path + path + path);
    EXPECT_EQ(width, app().screen().width);
}

TEST_F(InfoMemoTest, EditingWithCancelKeepsTheLinesButTheirTabs) {
    std::vector<std::string> lines{"a\tb", "c"};
    answer(mr::Cancel, [](TfrmInfoMemo& m) { m.Memo->setLines({"changed"}); });
    EXPECT_EQ(EditInfoMemo(lines, "Правка"), mr::Cancel);
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(lines, (std::vector<std::string>{"a  b", "c"}));

    answer(mr::Ok, [](TfrmInfoMemo& m) { m.Memo->setLines({"new", "text"}); });
    EXPECT_EQ(EditInfoMemo(lines, "Правка"), mr::Ok);
    EXPECT_EQ(lines, (std::vector<std::string>{"new", "text"}));
    EXPECT_TRUE(app().forms().empty());  // the windows are freed
}

TEST_F(InfoMemoTest, TheToolBarOffersEditingCommandsOnlyWhileTheWindowEdits) {
    struct Seen {
        bool paste = false, clear = false, save = false, variables = true, popup = false;
    };
    auto look = [](Seen& into) {
        return [&into](TfrmInfoMemo& m) {
            into.paste = m.ToolBar->btnPaste->enabled();
            into.clear = m.ToolBar->miClear->enabled();
            into.save = m.ToolBar->btnSave->enabled();
            into.variables = m.ToolBar->btnVar->visible();
            into.popup = m.Memo->popupMenu() == m.ToolBar->Menu;
        };
    };
    std::vector<std::string> lines{"x"};
    Seen shown, edited;
    answer(mr::Ok, look(shown));
    ShowInfoMemoLines(lines, "Протокол");
    answer(mr::Ok, look(edited));
    EditInfoMemo(lines, "Правка");
    EXPECT_FALSE(shown.paste);
    EXPECT_FALSE(shown.clear);
    EXPECT_TRUE(shown.save);
    EXPECT_FALSE(shown.variables);
    EXPECT_TRUE(shown.popup);
    EXPECT_TRUE(edited.paste);
    EXPECT_TRUE(edited.clear);
    EXPECT_FALSE(edited.variables);
}

TEST_F(InfoMemoTest, CtrlTabGoesRoundMemoOkAndCancel) {
    std::vector<std::string> lines{"x"};
    std::vector<std::string> visited;
    answer(mr::Ok, [&](TfrmInfoMemo& m) {
        m.Memo->setFocus();
        for (int i = 0; i < 3; ++i) {
            m.pressKey(vk::Tab, shift::Ctrl);
            visited.push_back(m.activeControl()->name());
        }
    });
    EditInfoMemo(lines, "x");
    EXPECT_EQ(visited, (std::vector<std::string>{"BtnOk1", "BtnCancel1", "Memo"}));
}

TEST_F(InfoMemoTest, EscClosesAShownWindowAndCancelsAnEditedOne) {
    // Shown: from the memo and from OK alike.
    for (const bool fromMemo : {true, false}) {
        std::vector<std::string> lines{"протокол"};
        app().responder().whenShown("TfrmInfoMemo").action([fromMemo](Form& f) {
            auto& m = static_cast<TfrmInfoMemo&>(f);
            if (fromMemo) m.setActiveControl(m.Memo);
            m.pressKey(vk::Escape);
        });
        EXPECT_EQ(ShowInfoMemoLines(lines, "Протокол"), mr::Cancel) << fromMemo;
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
    }
    // Edited: Esc is its Cancel, and the lines stay as they were.
    std::vector<std::string> lines{"a"};
    app().responder().whenShown("TfrmInfoMemo").action([](Form& f) {
        auto& m = static_cast<TfrmInfoMemo&>(f);
        m.Memo->setLines({"b"});
        m.pressKey(vk::Escape);
    });
    EXPECT_EQ(EditInfoMemo(lines, "Правка"), mr::Cancel);
    EXPECT_EQ(lines, std::vector<std::string>{"a"});
    EXPECT_TRUE(app().forms().empty());
}

TEST_F(InfoMemoTest, AFileIsShownAndAMissingOneReported) {
    qx::test::TempDir dir;
    std::string path = (dir.path() / "log.txt").string();
    std::ofstream(path) << "первая\r\nвторая\n";
    answer(mr::Ok);
    ShowInfoMemoFile(path, "Журнал");
    EXPECT_EQ(shownText, (std::vector<std::string>{"первая", "вторая"}));

    std::vector<std::string> boxes;
    auto old = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    EXPECT_EQ(ShowInfoMemoFile("/nonexistent/x.txt", "Журнал"), mr::None);
    SetMessageHandler(old);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Файл \"/nonexistent/x.txt\""}));
}

TEST_F(InfoMemoTest, TheProgramWideRoutineShowsTheWindowAndGivesItsResult) {
    auto old = SetInfoMemoPresenter({});
    InstallInfoMemoWindow();
    answer(mr::Ok);
    EXPECT_EQ(ShowInfoMemo({"строка"}, "Итог"), mr::Ok);
    EXPECT_EQ(shownText, (std::vector<std::string>{"строка"}));
    // The caller's own list loses its tabs, as with the window's routine.
    std::vector<std::string> lines{"a\tb"};
    answer(mr::Cancel);
    EXPECT_EQ(ShowInfoMemo(lines, "Итог"), mr::Cancel);
    EXPECT_EQ(lines, std::vector<std::string>{"a  b"});
    SetInfoMemoPresenter(old);
}

TEST_F(InfoMemoTest, TheCaretPositionIsShownWhenTheWindowIsActivated) {
    std::vector<std::string> lines{"первая", "вторая"};
    std::string atShow, afterReturn;
    answer(mr::Ok, [&](TfrmInfoMemo& m) {
        atShow = m.dxStatusBar2->panels()[0].text;
        m.Memo->setCaret(3, 1);
        // Another window comes and goes; coming back shows where the caret is.
        Form* other = app().createForm<Form>("frmOther");
        other->show();
        m.show();
        afterReturn = m.dxStatusBar2->panels()[0].text;
        other->free();
    });
    ShowInfoMemoLines(lines, "x");
    EXPECT_EQ(atShow, "0:0");
    EXPECT_EQ(afterReturn, "3:1");
}

TEST(IntMax, GivesTheLarger) {
    EXPECT_EQ(IntMax(3, 7), 7);
    EXPECT_EQ(IntMax(-1, -5), -1);
}

} // namespace
