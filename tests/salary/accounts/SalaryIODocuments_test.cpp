// The operations on a whole document of accruals and deductions: closing
// and reopening with its rows, deletion, the calculation's refusals.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "core/data/csDialog.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Runs closing, reopening, deletion and calculation of whole documents against the database and
// reads the outcome back from the tables. SetUp lays out three periods in different states with a
// document in each; document 5, in the period being worked on, has three rows with different
// marks. Closing, reopening and deletion report a refusal through an error string, the calculation
// through message boxes, which the fixture records. Besides the result, the tests check that
// neighbouring rows stay as they were and that DocAction has the right number of entries.
class SalaryIODocumentsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmpKartBySeason",
                              "sl_PersonalAccount", "sl_IODocument", "sl_PASheetByDays", "sl_PABuhSchets", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // Period 10 is in state 1, period 11 in state 2 and period 12 in state 0. Documents 5, 6
        // and 7 belong to them in that order, so the choice of a document is also the choice of a
        // period state.
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (10, 'Март', '01.03.2024', "
             "'31.03.2024', 1)");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (11, 'Февраль', "
             "'01.02.2024', '29.02.2024', 2)");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (12, 'Апрель', "
             "'01.04.2024', '30.04.2024', 0)");
        // Document 5 of March with three rows: not calculated, calculated,
        // corrected; another document's row on the same account.
        exec("INSERT INTO sl_IODocument (Id, NDoc, DateDoc, IdSeason, IdInOut, Type_IO, Status) VALUES (5, '7', "
             "'15.03.2024', 10, 1, '+', 0)");
        exec("INSERT INTO sl_IODocument (Id, NDoc, DateDoc, IdSeason, IdInOut, Type_IO, Status) VALUES (6, '8', "
             "'15.02.2024', 11, 1, '+', 0)");
        exec("INSERT INTO sl_IODocument (Id, NDoc, DateDoc, IdSeason, IdInOut, Type_IO, Status) VALUES (7, '9', "
             "'15.04.2024', 12, 1, '+', 0)");
        // The accounts start with status 1, so that a change to 0 by the deletion can be seen.
        for (int a : {100, 101, 102})
            exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:A, 10, :K, 1)",
                 {{"A", a}, {"K", a - 99}});
        // One row for each mark: 0, 1 and 2, each on an account of its own.
        for (const auto& [id, account, status] :
             std::vector<std::tuple<int, int, int>>{{1000, 100, 0}, {1001, 101, 1}, {1002, 102, 2}})
            exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdDoc, Summa, Status) VALUES (:Id, "
                 ":A, 1, 5, 100, :S)",
                 {{"Id", id}, {"A", account}, {"S", status}});
        // The control row: it shares account 100 with row 1000 but has document 0, so operations
        // on document 5 must pass it by.
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdDoc, Status) VALUES (1003, 100, 1, 0, "
             "1)");
        // Row 1000 has a day and row 1001 a split; the second split hangs on the control row and
        // must outlive the deletion.
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, NDay) VALUES (1, 1000, 1)");
        exec("INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, Summa) VALUES (1, 1001, 100)");
        exec("INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, Summa) VALUES (2, 1003, 100)");
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
        shop->LoadSettingsAndModules();
        accounts();
        // Whatever was shown while the shop was loading does not count.
        shown.clear();
    }
    void TearDown() override {
        SetMessageHandler(handler);
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    TSalaryPersonalAccounts& accounts() {
        return *ShopSalary(*shop)->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
    }
    int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    // The marks of the document's three rows as one text in the order of their ids: "012" as SetUp
    // leaves them.
    std::string statuses() {
        std::string s;
        for (int id : {1000, 1001, 1002})
            s += std::to_string(value("SELECT Status FROM sl_PersonalAccount WHERE Id = :Id", {{"Id", id}}).asInt64());
        return s;
    }

    MessageHandler handler;
    std::vector<std::string> shown;
};

TEST_F(SalaryIODocumentsTest, ClosingAndReopeningKeepEachRowsMarkWithOneLogRowEach) {
    std::string error;
    ASSERT_TRUE(accounts().CloseIODocument(5, 4502, error)) << error;
    EXPECT_EQ(count("SELECT Status FROM sl_IODocument WHERE Id = 5"), 2);
    // All three rows take mark 3 whatever they had before, while the control row below keeps its
    // 1.
    EXPECT_EQ(statuses(), "333");
    EXPECT_EQ(count("SELECT Status FROM sl_PersonalAccount WHERE Id = 1003"), 1);
    // Action 5 is the closing, and the section code given to the call lands in IdReestr. The
    // table's name is compared without regard to case.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 4502 AND IdDoc = 5 AND IdAction = 5 AND "
                    "UPPER(TableName) = 'SL_IODOCUMENT'"),
              1);
    // A closed document is not closed again; nothing is logged.
    EXPECT_FALSE(accounts().CloseIODocument(5, 4502, error));
    EXPECT_EQ(error, "Документ не может быть закрыт - несоответствие статуса в заголовке");
    // The same string serves for the next call, so the refusal's text is removed first.
    error.clear();
    ASSERT_TRUE(accounts().OpenIODocument(5, 4502, error)) << error;
    EXPECT_EQ(count("SELECT Status FROM sl_IODocument WHERE Id = 5"), 0);
    // The corrected row is corrected again.
    EXPECT_EQ(statuses(), "012");
    // One entry for the closing and one for the reopening; the refused second closing has added
    // none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 5"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 5 AND IdAction = 6"), 1);
}

TEST_F(SalaryIODocumentsTest, RefusalsChangeNothingAndLogNothing) {
    // Each case gives the document, whether to close or reopen it, and the expected text. Document
    // 5 is open, so it cannot be reopened. Documents 6 and 7 show that closing needs a period in
    // state 1: both state 2 and state 0 are refused.
    for (const auto& [id, close, text] : std::vector<std::tuple<int, bool, std::string>>{
             {0, true, "Документ не найден (IdIODocument=0)"},
             {99, false, "Документ не найден (IdIODocument=99)"},
             {5, false, "Документ не может быть открыт - несоответствие статуса в заголовке"},
             {6, true, "Период <Февраль> не в статусе <В работе>"},
             {7, true, "Период <Апрель> не в статусе <В работе>"}}) {
        std::string error;
        EXPECT_FALSE(close ? accounts().CloseIODocument(id, 4502, error) : accounts().OpenIODocument(id, 4502, error));
        EXPECT_EQ(error, text) << id;
    }
    EXPECT_EQ(statuses(), "012");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 0);
}

TEST_F(SalaryIODocumentsTest, AFailureBeforeTheHeaderTakesTheRowsBackAndIsLogged) {
    // The hook throws in the middle of the closing, before the header is changed, which stands for
    // a failure halfway through.
    accounts().BeforeIODocumentHeader = [] { throw std::runtime_error("нет связи"); };
    std::string error;
    EXPECT_FALSE(accounts().CloseIODocument(5, 4502, error));
    // Cleared at once, so that later calls do not throw.
    accounts().BeforeIODocumentHeader = nullptr;
    EXPECT_EQ(error, "нет связи");
    // The rows are back at their old marks and the header is still 0: rows and header change
    // together or not at all.
    EXPECT_EQ(statuses(), "012");
    EXPECT_EQ(count("SELECT Status FROM sl_IODocument WHERE Id = 5"), 0);
    // The log entry has to survive the undoing of the rows, and it carries the text of the failure
    // in Prim.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 5 AND IdAction = 5 AND Prim = 'Ошибка при "
                    "закрытии: нет связи'"),
              1);
}

TEST_F(SalaryIODocumentsTest, DeletionTakesTheRowsWithTheirDaysAndSplitsAndMarksTheAccounts) {
    std::string error;
    ASSERT_TRUE(accounts().DeleteIODocument(5, error, 4502)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_IODocument WHERE Id = 5"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdDoc = 5"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 1003"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PASheetByDays"), 0);
    // Of the two splits only the control row's is left.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABuhSchets"), 1);
    // All three accounts went from 1 to 0, including account 100, which still has the control row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE Status = 0"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 4502 AND IdDoc = 5 AND IdAction = 3"), 1);
    // A period in state 0 lets its document go; a closed one keeps it.
    EXPECT_TRUE(accounts().DeleteIODocument(7, error, 4502)) << error;
    EXPECT_FALSE(accounts().DeleteIODocument(6, error, 4502));
    EXPECT_EQ(error, "Период <Февраль> закрыт . Изменение данных запрещено");
    EXPECT_FALSE(accounts().DeleteIODocument(99, error, 4502));
    EXPECT_EQ(error, "Не найден документ (IdDocument=99");
}

TEST_F(SalaryIODocumentsTest, TheCalculationRefusesAMissingDocumentAndAClosedPeriod) {
    // Document 6 lies in period 11, which is in state 2. The calculation gives its refusals as
    // messages, so they are read from the recorded boxes in the order of the calls.
    accounts().CalcByDocument(6);
    accounts().CalcByDocument(99);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Период <Февраль> (IdSeason=11) закрыт. Расчет запрещен");
    EXPECT_EQ(shown[1], "Документ (IdDocument=99) не найден");
}

} // namespace
