/*
 * Fills a small chart of accounts, two books and one entry per book, and opens the two windows the
 * way the program does, by resolving a section code and running its opener. SetUp also replaces
 * the presenter of result memos with one that collects them in memo, and TearDown puts the
 * previous one back. Scripts for the dialogs have to be queued before openClosing or openDates is
 * called. The remaining helpers type into the closing dialog and read the dates window and the
 * book dates.
 */
#pragma once

// Books, a chart and entries for the period closing dialog and the dates of
// actuality window, shared by their tests with and without a screen.

#include "bookkeeping/forms/BuhCloseOperKart.h"
#include "bookkeeping/forms/BuhDateActual.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Chart 1 with cash 50, capital 80 and the closed 99; books 1 "Основная
// книга" and 2 "Вторая книга" from 01.01.2024, both with entries.
class BuhClosingFixture : public DocumentsFixture {
protected:
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        qx::ui::app().reset();
        user.ProfilePath = profile.path().string();
        // Tasks 325 and 32601 stand under 82 and each holds right 1; tests overwrite this text to
        // take the right away.
        user.Rights.SetText("82=,325,32601,\r\n325=,1,\r\n32601=,1,\r\n");
        RegisterModuleSectionOpeners();
        // The generators restart at 1000, so rows made by the program cannot collide with entries
        // 1 and 2 inserted by hand.
        for (const char* sql :
             {"DELETE FROM BuhOper", "DELETE FROM Arc_BuhOper", "DELETE FROM BuhBooks", "DELETE FROM BuhPlanSchet",
              "DELETE FROM BuhPlan", "DELETE FROM BuhActualBySchet", "DELETE FROM DocAction",
              "SET GENERATOR BuhOper TO 1000", "SET GENERATOR Arc_BuhOper TO 1000"})
            exec(sql);
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)");
        // Each account's id equals its number, so 50 and 80 in an entry can be read either way.
        for (auto [id, schet, name, open] :
             {std::tuple{50, "50", "Касса", 1}, {80, "80", "Уставный капитал", 1}, {99, "99", "Закрытый", 0}})
            exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, Status) "
                 "VALUES (:Id, 1, :S, :N, :O, 1, 0)",
                 {{"Id", id}, {"S", std::string(schet)}, {"N", std::string(name)}, {"O", open}});
        // DateActual lies a month before DateBegin, so a test can tell which of the two dates a
        // check uses.
        for (auto [id, name] : {std::pair{1, "Основная книга"}, {2, "Вторая книга"}})
            exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, Status) "
                 "VALUES (:Id, :N, 1, '01.01.2024', '01.12.2023', 0)",
                 {{"Id", id}, {"N", std::string(name)}});
        // Both entries debit 50 and credit 80 inside January, so closing at 01.02.2024 covers
        // them.
        for (auto [id, book, date, sum] : {std::tuple{1, 1, "10.01.2024", "1500"}, {2, 2, "11.01.2024", "70"}})
            exec("INSERT INTO BuhOper (Id, IdBook, IdMain, DateOper, DtSchet, DtAnalitic, KtSchet, KtAnalitic, Summa, "
                 "Name) VALUES (:Id, :B, 0, :D, 50, 0, 80, 0, :S, 'Взнос')",
                 {{"Id", id}, {"B", book}, {"D", qx::db::Value(StrToDateSafe(date))}, {"S", *Currency::parse(sum)}});
        // The lambda holds this, so the former presenter has to return before the fixture object
        // is gone.
        memoBefore = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memo.push_back({Caption, Lines});
        });
    }
    void TearDown() override {
        SetInfoMemoPresenter(memoBefore);
        qx::ui::app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // A true result says only that the opener ran: it is true as well when the closing is then
    // refused for lack of a right.
    static void openClosing() {
        const TSectionTarget t = ResolveSection(325, "Закрытие периода бухгалтерии", "itemBuhClosePeriod",
                                                TSectionModules{}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "ClosePeriod");
        EXPECT_TRUE(RunSectionOpener(t.Request));
    }
    static void openDates(int Code, int Book) {
        TSectionLookups lookups;
        // Stands in for the rights tree: whatever task is asked about, it answers with the given
        // book, which is how the book's id gets into the request.
        lookups.TreeTaskIds = [Book](int) { return std::pair{Book, 0}; };
        const TSectionTarget t =
            ResolveSection(Code, "Установка даты актуальности счетов по книге", "", TSectionModules{}, lookups);
        EXPECT_EQ(t.Opener, "ShowBuhDateActual");
        EXPECT_TRUE(RunSectionOpener(t.Request));
    }
    // Gives "DateBegin DateActual", for example "01.01.2024 01.12.2023" for an untouched book. The
    // book must exist, since the first row is read unchecked.
    static std::string bookDates(int Book) {
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT DateBegin, DateActual FROM BuhBooks WHERE Id = :Id",
                                           {{"Id", Book}});
        return FormatDateTime("dd.mm.yyyy", r.Rows[0][0].asDateTime()) + " " +
               FormatDateTime("dd.mm.yyyy", r.Rows[0][1].asDateTime());
    }
    static void typeDate(TfrmBuhCloseOperKart& w, const char* Date) {
        w.setActiveControl(w.dtpNewDate);
        // The editor is emptied first so that the typed date does not mix with the one already
        // there.
        w.dtpNewDate->setText("");
        w.typeText(Date);
    }
    // Reads from the focused row, so the result depends on the last search or key press in the
    // window.
    static std::string cell(TfrmBuhDateActual& w, int Column) { return w.grd->cellText(w.grd->focusedRow(), Column); }

    qx::test::TempDir profile;
    std::vector<std::pair<std::string, std::vector<std::string>>> memo;
    InfoMemoPresenter memoBefore;
};
