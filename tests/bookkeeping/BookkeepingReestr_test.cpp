// The document register's entries commands.

#include "bookkeeping/BookkeepingReestr.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrCommandsFixture.h"
#include "documents/Reestr.h"
#include "documents/ReestrCommands.h"
#include "documents/ReestrFiltr.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace qx::ui;

namespace {

// A register of the incoming documents of a stock (its book 3) from a
// supplier (no book).
class BookkeepingReestrTest : public reestr_commands_test::StockIncomingReestrFixture {};

TEST_F(BookkeepingReestrTest, EntryBookFollowsTheBooksOfBothSides) {
    const struct {
        int b1, b2;
        bool many;
        std::optional<int> book;
    } cases[] = {
        {3, 0, false, 3}, {0, 3, false, 3}, {3, 3, false, 3}, {3, 4, false, std::nullopt},
        {0, 0, false, std::nullopt}, {3, 4, true, 0}, {3, 3, true, 3}, {3, 0, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReestrEntryBook(c.b1, c.b2, c.many), c.book) << c.b1 << " " << c.b2 << " " << c.many;
}

TEST_F(BookkeepingReestrTest, EntriesOfADocumentAskTheBookAndTheTypicalOperation) {
    addDoc(1, 1);
    TfrmReestr* w = open();
    ASSERT_NE(w, nullptr);
    TBookkeepingReestrServices s;
    std::vector<std::string> calls;
    s.FindTypicalOper = [&](const std::string& d, const std::string& k, TDateTime, int& manual, std::string&) {
        calls.push_back("find " + d + " " + k);
        manual = 1;
        return 7;
    };
    s.ShowDocOpers = [&](int id, int book, int mode) {
        calls.push_back("show " + std::to_string(id) + " " + std::to_string(book) + " " + std::to_string(mode));
        return true;
    };
    ReestrOperByDoc(*w, s);
    EXPECT_EQ(calls, (std::vector<std::string>{"find 41 60", "show 1 3 320"}));

    // Books 3 and 4: an error, unless entries may go to several books (book 0).
    exec("UPDATE Type_oper SET IdBuhBook = 4 WHERE Id = 4");
    calls.clear();
    boxes.clear();
    ReestrOperByDoc(*w, s);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при определении кода бухгалтерской книги");
    settings.ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "ManualOperInManyBook", false, "x");
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "ManualOperInManyBook", "1", "");
    ReestrOperByDoc(*w, s);
    EXPECT_EQ(calls.back(), "show 1 0 320");

    // The least status "Закрыт": a posted document gets the warning naming both.
    settings.ReadChoice("ГЕНЕРАЦИЯ_ПРОВОДОК", "MinStatusForGenOper", "Черновик;Чистовик;Закрыт", 1, "x");
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "MinStatusForGenOper", "2", "");
    calls.clear();
    boxes.clear();
    ReestrOperByDoc(*w, s);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Минимальный статус для формирования проводок по документу: <Закрыт> \rCтатус документа: <Чистовик>");
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "MinStatusForGenOper", "1", "");
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "ManualOperInManyBook", "0", "");
}

TEST_F(BookkeepingReestrTest, AnEntryRunTakesAtMost1500Documents) {
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Status, IdMoves) "
         "SELECT FIRST 1501 ROW_NUMBER() OVER (), '10.03.2024', 'n', 3, 4, 1, 0 FROM RDB$TYPES a CROSS JOIN RDB$TYPES b");
    TfrmReestr* w = open();
    ASSERT_NE(w, nullptr);
    w->Commands->ProtocolFolder = dir.path().string();
    TBookkeepingReestrServices s;
    std::vector<size_t> runs;
    s.GenOper = [&](const std::vector<int>& ids, const std::string&, const std::string&, std::vector<int>& done) {
        runs.push_back(ids.size());
        done = ids;
        return true;
    };
    w->Marks->MarkAll();
    ASSERT_EQ(w->Marks->GetMarkedCount(), 1501);
    answer = 2;  // the marked documents
    ReestrGenOper(*w, s);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(boxes.back(), "Для генерация проводок можно отметить не более 1500 документов");
    w->Marks->UnmarkRecord(1501);
    ReestrGenOper(*w, s);
    EXPECT_EQ(runs, (std::vector<size_t>{1500}));
    // The documents done lose their marks.
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
}

TEST_F(BookkeepingReestrTest, TheProtocolIsShownOnlyAfterAFailedRun) {
    addDoc(1);
    TfrmReestr* w = open();
    TReestrCommands& c = *w->Commands;
    c.ProtocolFolder = dir.path().string();
    std::vector<std::string> shown;
    c.ShowProtocolFile = [&](const std::string&, const std::string& caption) { shown.push_back(caption); };
    for (bool fail : {false, true}) {
        TBookkeepingReestrServices s;
        s.GenOper = [&](const std::vector<int>& ids, const std::string& file, const std::string& title,
                        std::vector<int>&) {
            EXPECT_EQ(ids, std::vector<int>{1});
            EXPECT_EQ(title, "Генерация проводок из реестра документов");
            std::ofstream(file) << "протокол\n";
            return !fail;
        };
        const std::filesystem::path p = ReestrGenOper(*w, s);
        EXPECT_EQ(p.parent_path(), dir.path());
        EXPECT_EQ(p.filename().string().rfind("GO_", 0), 0u);
        EXPECT_EQ(p.extension(), ".prt");
    }
    EXPECT_EQ(shown, std::vector<std::string>{"Генерация проводок по документам)"});
}

// The commands stand in the register's menu, shown by the sections of the
// entries and the budget right; the entries window answers that it is not
// part of the program yet.
TEST_F(BookkeepingReestrTest, TheEntriesCommandsStandInTheRegistersMenu) {
    addDoc(1);
    // A typical operation that lets entries be made by hand.
    exec("DELETE FROM Codop");
    exec("INSERT INTO Codop (Id, Name, LetManualOperByDoc) VALUES (1, 'Приход', 1)");
    for (const bool rights : {false, true}) {
        TfrmReestr* w = open(rights ? std::vector<int>{1, 320, 322} : std::vector<int>{1});
        TReestrCommands& c = *w->Commands;
        w->Rights.Budget = rights;
        c.ReadMenuItemVisible();
        for (const char* name : {"itemGenOper", "itemOperByDoc", "miBudgetInfo"})
            EXPECT_EQ(c.IsVisible(name), rights) << name;
        if (rights) {
            boxes.clear();
            c.Items.at("miBudgetInfo")->click();
            EXPECT_EQ(boxes, std::vector<std::string>{"Модуль <Бюджетирование> в системе не подключен"});
            // The document's lock is given back.
            EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
        }
        w->free();
    }
    exec("DELETE FROM Codop");
}

// "Проводки по документу" is offered only while some typical operation
// lets entries of a document be made by hand.
TEST_F(BookkeepingReestrTest, EntriesByHandAreOfferedOnlyWhereATypicalOperationAllowsThem) {
    addDoc(1);
    exec("DELETE FROM Codop");
    exec("INSERT INTO Codop (Id, Name, LetManualOperByDoc) VALUES (1, 'Приход', 0)");
    TfrmReestr* w = open(std::vector<int>{1, 320, 322});
    w->Commands->ReadMenuItemVisible();
    EXPECT_FALSE(w->Commands->IsVisible("itemOperByDoc"));
    EXPECT_TRUE(w->Commands->IsVisible("itemGenOper"));
    w->free();
    exec("DELETE FROM Codop");
}

// "Проводки по документу" on a document whose objects of accounting have
// no typical operation, two of them, or one that forbids entries by hand:
// each says why, and the register of entries does not open.
TEST_F(BookkeepingReestrTest, EntriesByHandOfADocumentWithoutItsTypicalOperationSayWhy) {
    addDoc(1);
    exec("DELETE FROM Codop");
    // Some operation allows entries by hand, so the command is offered.
    exec("INSERT INTO Codop (Id, Name, Dt_Schet, Kt_Schet, DateBegin, DateEnd, LetManualOperByDoc) "
         "VALUES (1, 'Касса', '50', '51', '01.01.2024', '31.12.2024', 1)");
    const struct {
        const char* name;
        std::vector<int> codop;  // 41/60 operations: their LetManualOperByDoc
        const char* box;
    } cases[] = {
        {"none", {}, "Для корреспонденции 41  60 не найдена типовая бухгалтерская операция. "},
        {"two", {1, 1},
         "Для корреспонденции 41  60 не найдена типовая бухгалтерская операция. Невозможно однозначно определить "
         "типовую операцию проводок по дебету <41>, по кредиту <60> c датой документа 10.03.2024. Типовые операции: "
         "2, 3"},
        {"no entries by hand", {0}, "Для типовой бухгалтерской операции запрещен ввод произвольных проводок по документу"},
    };
    TfrmReestr* w = open(std::vector<int>{1, 320, 322});
    w->Commands->ReadMenuItemVisible();
    ASSERT_TRUE(w->Commands->IsVisible("itemOperByDoc"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Codop WHERE Id > 1");
        int id = 1;
        for (int manual : c.codop)
            exec("INSERT INTO Codop (Id, Name, Dt_Schet, Kt_Schet, DateBegin, DateEnd, LetManualOperByDoc) "
                 "VALUES (:Id, 'Приход', '41', '60', '01.01.2024', '31.12.2024', :M)",
                 {{"Id", ++id}, {"M", manual}});
        boxes.clear();
        w->Commands->Items.at("itemOperByDoc")->click();
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    }
    w->free();
    exec("DELETE FROM Codop");
}

// With the flag of actual entries in use, a register of documents shows the
// flag and the time it last changed; without it, neither.
TEST_F(BookkeepingReestrTest, TheRegisterShowsTheEntriesFlagWhereItIsUsed) {
    addDoc(1);
    settings.ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", false, "x");
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used);
        settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", used ? "1" : "0", "");
        TfrmReestr* w = open();
        std::vector<std::string> shown;
        for (const qx::ui::GridColumn* col : w->grd->visibleColumns())
            if (UpperCaseRus(col->fieldName()).rfind("BUHSTATE", 0) == 0)
                shown.push_back(UpperCaseRus(col->fieldName()) + "|" + Trim(col->caption()) + "|" +
                                std::to_string(col->width()));
        const std::vector<std::string> expected{"BUHSTATE||20", "BUHSTATE_DATE|Дата смены актуальности проводок|100"};
        EXPECT_EQ(shown, used ? expected : std::vector<std::string>());
        w->free();
    }
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", "0", "");
}

// The budget information of a document another workstation holds is
// refused, and nothing opens.
TEST_F(BookkeepingReestrTest, TheBudgetInformationOfADocumentHeldElsewhereIsRefused) {
    addDoc(1);
    TfrmReestr* w = open(std::vector<int>{1, 320, 322});
    w->Rights.Budget = true;
    w->Commands->ReadMenuItemVisible();
    ASSERT_TRUE(w->Commands->IsVisible("miBudgetInfo"));
    TShop other;
    other.SetDatabaseName(MainConnectionName);
    other.MainDatabase = conn;
    other.GenId = &gen;
    other.User = &user;
    other.csCommonSetting = &settings;
    other.ComputerName = "other";
    ASSERT_TRUE(other.LockDoc("Main", 1, false, 0));
    boxes.clear();
    w->Commands->Items.at("miBudgetInfo")->click();
    // Who holds it, then the refusal.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Документ открыт пользователем", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1], "Документ заблокирован");
    other.UnLockDoc("Main", 1);
    w->free();
}

} // namespace
