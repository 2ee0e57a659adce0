// The period closing dialog "Закрытие периода бухгалтерии" opened from its
// menu item, and the dates of actuality of a book's accounts opened from
// the book's task of the rights tree, driven as the user does.

#include "bookkeeping/forms/BuhClosingFixture.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/csTreeView.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

using BuhClosingWindowsTest = BuhClosingFixture;

// The script is queued before openClosing(), because the dialog is answered while that call is
// still running. The first action collects the two refusals, the second gives valid input to the
// same dialog.
TEST_F(BuhClosingWindowsTest, TheMenuItemClosesTheTickedBookAfterTheDialogsChecks) {
    bool seen = false;
    app().responder()
        .whenShown("frmBuhCloseOperKart")
        .action([&](Form& f) {
            auto& w = dynamic_cast<TfrmBuhCloseOperKart&>(f);
            seen = true;
            EXPECT_EQ(w.caption(), "Закрытие периода бухгалтерии");
            EXPECT_TRUE(w.chbWriteToArc->checked());
            ASSERT_NE(w.tvBooks, nullptr);
            EXPECT_EQ(w.Books.size(), 2u);
            // With nothing ticked the id list is a lone comma, not an empty string.
            EXPECT_EQ(w.tvBooks->GetCheckedIdList(), ",");
            // No book ticked: the dialog says so and stays.
            w.BtnOk->click();
            // The whole vector is compared, so an extra box would fail too; it is cleared after
            // each check to keep the next one independent.
            EXPECT_EQ(boxes, (std::vector<std::string>{"Не найдено списка бухгалтерских книг для закрытия периода"}));
            boxes.clear();
            // The book's own start is refused.
            w.tvBooks->CheckIdList("1");
            // This is DateBegin of book 1 in the fixture, so the new period would begin exactly
            // where the current one does.
            typeDate(w, "01.01.2024");
            w.BtnOk->click();
            EXPECT_EQ(boxes, (std::vector<std::string>{
                                 "Дата начала периода бухгалтерской книги <Основная книга>: 01.01.2024"}));
            boxes.clear();
            // No modal result means the refusals left the dialog open, which the second action
            // depends on.
            EXPECT_EQ(w.modalResult(), mr::None);
        })
        .action([](Form& f) {
            auto& w = dynamic_cast<TfrmBuhCloseOperKart&>(f);
            // Book 1 is still ticked from the first action; only the date and the archive choice
            // change here.
            typeDate(w, "01.02.2024");
            w.chbWriteToArc->setChecked(false);
            w.BtnOk->click();
        });
    openClosing();
    ASSERT_TRUE(seen);
    // The first action emptied the boxes, so anything found here came from the closing itself. The
    // message after << is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo[0].first, "Закрытие периода в бухгалтерии");
    EXPECT_EQ(memo[0].second,
              (std::vector<std::string>{"Книга <Основная книга>: период закрыт, начало нового периода 01.02.2024"}));
    // Closing moves both DateBegin and DateActual of the ticked book to the new date; book 2, left
    // unticked, keeps its two different dates.
    EXPECT_EQ(bookDates(1), "01.02.2024 01.02.2024");
    EXPECT_EQ(bookDates(2), "01.01.2024 01.12.2023");
    // Opening balances are dated the day before the new period, 31.01.2024 for a start on
    // 01.02.2024. The single entry of 1500 debits account 50 and credits account 80, which gives
    // two balance rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE IdBook = 1 AND Name = 'Вступительное сальдо' AND "
                    "DateOper = '31.01.2024'")
                  .asInt64(),
              2);
    // The archive box was unticked, so the closed period leaves no copy.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Arc_BuhOper").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE IdBook = 2").asInt64(), 1);
}

// With a single book there is nothing to choose: tvBooks stays null and must not be touched, and
// the closing goes ahead without a tick.
TEST_F(BuhClosingWindowsTest, WithOneBookTheDialogShowsNoTreeAndClosesIt) {
    exec("DELETE FROM BuhBooks WHERE Id = 2");
    app().responder().whenShown("frmBuhCloseOperKart").action([](Form& f) {
        auto& w = dynamic_cast<TfrmBuhCloseOperKart&>(f);
        EXPECT_EQ(w.tvBooks, nullptr);
        typeDate(w, "01.02.2024");
        w.BtnOk->click();
    });
    openClosing();
    EXPECT_EQ(bookDates(1), "01.02.2024 01.02.2024");
    // With the archive ticked the period's entry was copied.
    EXPECT_EQ(value("SELECT IdBeforeArc FROM Arc_BuhOper").asInt64(), 1);
}

// What the progress window says at each step of the check and the closing.
TEST_F(BuhClosingWindowsTest, TheCheckAndTheClosingShowTheirStepsInAProgressWindowEach) {
    exec("DELETE FROM BuhBooks WHERE Id = 2");
    std::vector<std::string> seen;
    // Finds the visible progress window among the open forms, or gives null. The cast on the last
    // return is needed because both returns of a lambda must deduce the same type, and a bare
    // nullptr would not.
    auto shownProgress = [] {
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrmProgress*>(f); p && p->visible()) return p;
        return static_cast<TfrmProgress*>(nullptr);
    };
    TBuhOperWindows& windows = BuhOperWindows();
    // A copy, not a reference: the member is replaced just below, and a reference would make the
    // wrapper call itself without end.
    const auto withWindows = windows.ClosingProgress;
    ASSERT_TRUE(withWindows);
    // The wrapper still runs the real presenter but hands it a longer piece of work, which hooks
    // the step handler first and then does the original work.
    windows.ClosingProgress = [&](TBuhOper& Entries, const std::function<void()>& Work) {
        withWindows(Entries, [&] {
            // Read inside the work rather than before withWindows, so that it is the handler in
            // force while the steps are reported.
            const auto toWindow = Entries.OnClosingStep;
            Entries.OnClosingStep = [&](const std::string& Line) {
                // The window gets the line first; recorded the other way round, the memo's last
                // line would belong to the step before.
                toWindow(Line);
                TfrmProgress* p = shownProgress();
                // A step reported without a window is recorded as "no window | ..." instead of
                // dereferencing null, and then shows up in the comparison below.
                seen.push_back(p ? p->caption() + " | " + p->Memo->lines().back() : "no window | " + Line);
            };
            Work();
        });
    };
    app().responder().whenShown("frmBuhCloseOperKart").action([](Form& f) {
        auto& w = dynamic_cast<TfrmBuhCloseOperKart&>(f);
        typeDate(w, "01.02.2024");
        w.BtnOk->click();
    });
    // Replaces the fixture's presenter to check that no progress window is left on screen when the
    // result memo appears; it still fills memo for the checks at the end.
    const InfoMemoPresenter fixtures = SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string& Caption) {
        EXPECT_EQ(shownProgress(), nullptr) << Caption;
        memo.push_back({Caption, Lines});
    });
    openClosing();
    // Both hooks outlive the test while the lambdas refer to its locals, so they are put back
    // before the expectations.
    windows.ClosingProgress = withWindows;
    SetInfoMemoPresenter(fixtures);
    // Five steps run under the caption of the check and twelve under that of the closing. The
    // order matters: the balance at 01.02.2024 is calculated and the entries are copied to the
    // archive before they are deleted. The trailing space in the last line is part of the text.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Проверка проводок | Проверка проводок",
                        "Проверка проводок | Чтение плана счетов",
                        "Проверка проводок | Чтение аналитического справочника",
                        "Проверка проводок | Подготовка запросов",
                        "Проверка проводок | Проверка базы проводок",
                        "Закрытие периода | Закрытие периода",
                        "Закрытие периода | Чтение плана счетов",
                        "Закрытие периода | Подготовка запросов",
                        "Закрытие периода | Подсчет сальдо по архивному периоду",
                        "Закрытие периода | Расчет сальдо на 01.01.2024 по текущему периоду",
                        "Закрытие периода | Сравнение сальдо текущего периода и архива",
                        "Закрытие периода | Расчет сальдо на 01.02.2024 по текущему периоду",
                        "Закрытие периода | Запись проводок, корректирующих сальдо на начало периода",
                        "Закрытие периода | Запись проводок в архив",
                        "Закрытие периода | Удаление проводок из текущей базы",
                        "Закрытие периода | Запись проводок - вступительного сальдо на 01.02.2024",
                        "Закрытие периода | Обновление даты начала периода бухгалтерской книги ",
                    }));
    EXPECT_EQ(shownProgress(), nullptr);
    EXPECT_EQ(bookDates(1), "01.02.2024 01.02.2024");
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo[0].first, "Закрытие периода в бухгалтерии");
}

TEST_F(BuhClosingWindowsTest, WithoutItsRightTheClosingShowsNoDialog) {
    // Task 325 is still listed under 82, but its own list has lost right 1, so the opener runs and
    // the refusal comes from the closing.
    user.Rights.SetText("82=,325,\r\n325=,\r\n");
    openClosing();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Нет прав на закрытие периода бухгалтерии"}));
    EXPECT_TRUE(memo.empty());
}

// One window is taken through a refused date and an accepted one; the effects in the tables are
// checked after it has closed.
TEST_F(BuhClosingWindowsTest, TheDatesWindowCreatesTheAccountsRowAndRefusesADateBeforeTheBooks) {
    bool seen = false;
    app().responder().whenShown("frmBuhDateActual").action([&](Form& f) {
        auto& w = dynamic_cast<TfrmBuhDateActual&>(f);
        seen = true;
        EXPECT_EQ(w.caption(), "Основная книга");
        // The open accounts only, without a date of their own yet.
        EXPECT_EQ(w.qSchet.recordCount(), 2);
        EXPECT_TRUE(w.itemSetDate->enabled());
        w.setActiveControl(w.edtSearch);
        // The typed digit goes to the search box and moves the focused row, which cell() then
        // reads.
        w.typeText("8");
        EXPECT_EQ(cell(w, 0), "80");
        w.setActiveControl(w.grd);
        EXPECT_EQ(cell(w, 2), "");
        // Before the book's own date: refused, nothing written.
        app().responder().whenShown("frmGetDate").action([](Form& d) {
            EXPECT_EQ(d.caption(), "Дата актуальности по счету 80");
            auto* edit = dynamic_cast<TcsDateTimeEdit*>(d.findControl("DateEdit"));
            // Account 80 has no date yet, so the dialog proposes DateActual of the book.
            EXPECT_EQ(edit->text(), "01.12.2023");
            // One day before the book's date, the nearest value that has to be refused.
            edit->SetTextDate(::Variant(TDateTime::fromDate(2023, 11, 30)));
        }).result(mr::Ok);
        // Return opens the date dialog, so its script has to be queued before the key is pressed.
        w.pressKey(vk::Return);
        EXPECT_EQ(boxes, (std::vector<std::string>{"Дата актуальности по счету не может быть меньше даты актуальности "
                                                   "бухгалтерской книги 01.12.2023\rДата не будет изменена"}));
        boxes.clear();
        // The refusal must not leave an empty row for the account behind.
        EXPECT_EQ(value("SELECT COUNT(*) FROM BuhActualBySchet").asInt64(), 0);
        // A later date: the account's row is made and shown.
        app().responder().whenShown("frmGetDate").action([](Form& d) {
            dynamic_cast<TcsDateTimeEdit*>(d.findControl("DateEdit"))
                ->SetTextDate(::Variant(TDateTime::fromDate(2024, 1, 15)));
        }).result(mr::Ok);
        w.pressKey(vk::Return);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(cell(w, 0), "80");
        EXPECT_EQ(cell(w, 2), "15.01.2024");
        w.close();
    });
    openDates(32601, 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhActualBySchet WHERE IdBook = 1 AND IdSchet = 80 AND DateActual = "
                    "'15.01.2024'")
                  .asInt64(),
              1);
    // Nothing follows the colon because the account had no earlier date to log.
    EXPECT_EQ(Trim(value("SELECT Prim FROM DocAction WHERE TableName = 'BUHACTUALBYSCHET'").asString()),
              "До изменения дата актуальности:");
    // The window closed, the entry of 10.01 on the account is closed at once.
    std::string error;
    // Entry 1 is dated 10.01.2024 and credits account 80, now actual from 15.01.2024, so it is
    // refused. Its debit account 50 has no date of its own, which is why the message names the
    // credit side.
    EXPECT_FALSE(shop->Service<TBuhOper>().CheckOperById(1, error, false));
    EXPECT_EQ(error, "Дата проводки \"10.01.2024\" меньше даты актуальности счета по кредиту \"15.01.2024\"");
}

// The window still opens without right 1, but Return on the grid must neither ask for a date nor
// write one; no script is queued for a date dialog.
TEST_F(BuhClosingWindowsTest, WithoutRightOneTheDatesWindowOnlyShows) {
    user.Rights.SetText("82=,32601,\r\n32601=,\r\n");
    app().responder().whenShown("frmBuhDateActual").action([](Form& f) {
        auto& w = dynamic_cast<TfrmBuhDateActual&>(f);
        EXPECT_FALSE(w.itemSetDate->enabled());
        w.setActiveControl(w.grd);
        w.pressKey(vk::Return);
        w.close();
    });
    openDates(32601, 1);
    // There is no flag to show that the window appeared; an empty queue proves that its script,
    // and the checks in it, ran.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhActualBySchet").asInt64(), 0);
}

}  // namespace
