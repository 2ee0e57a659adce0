// The time sheet by sheet columns of a month for 1,000 employees and three
// columns (TfrmWorkTimeSheet: page 1 passed, the period's 3,000 entries read
// into the sheet's local table, one cell changed, "Сохранить" comparing every
// cell and writing the one change in one transaction) against one SELECT of
// the same entries and one UPDATE. The two run interleaved, the changed
// entry set back between rounds, and the ratio ours/raw is printed. Runs
// against a fresh embedded database with the program's schema.

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "salary/accounts/timesheet/WorkTimeSheet.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Makes the same one-cell change, 21 days to 20, through the time sheet form and through plain
// SQL. The form works on a local table under the name DBTEMP and saves from there to the main
// database, while raw() goes to the main database directly; reset() checks the outcome and
// restores it. TempFiles comes first among the bases of Bench so that the local database outlives
// the shop, and temp is declared before local so that the database object is destroyed before its
// directory object.
struct TempFiles {
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

struct Bench : TempFiles, qx::bench::BenchUser, qx::bench::ShopBench {
    // The form is created by name and handed no shop, so the shop is made the MainShop.
    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // The registry gets a plain pointer and local keeps the ownership, hence the
        // deregistration in the destructor.
        RegisterLocalDatabase("DBTEMP", local.get());
        qx::ui::app().setMode(qx::ui::InteractionMode::Scripted);
        // Answers 1 to every message, so that no question waits for a person during the run.
        SetMessageHandler([](const MessageRequest&) { return 1; });
        // Employee e gets the entries 3e-2, 3e-1 and 3e for columns 1, 2 and 3: employee 1 has 1
        // to 3, employee 1000 has 2998 to 3000. Entry 1 is thus the first employee's days, the
        // cell both sides change. The sequence restarts far above these Ids, so generated ones do
        // not collide with them.
        base.db.exec({
            "INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')",
            "INSERT INTO sl_DivisionList (Id, Name, Status) VALUES (3, 'Цех', 0)",
            "INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, IsInArchive, Status) "
            "VALUES (1, 'Март', '01.03.2024', '31.03.2024', 1, 0, 0)",
            "INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, LetWithoutIO, Status) VALUES (1, '1', "
            "'Рабочие дни', 1, 1, 0)",
            "INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, LetWithoutIO, Status) VALUES (2, '2', "
            "'Рабочие часы', 2, 1, 0)",
            "INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, LetWithoutIO, Status) VALUES (3, '3', "
            "'Больничный', 1, 1, 0)",
            "EXECUTE BLOCK AS DECLARE e INTEGER = 1; BEGIN WHILE (e <= 1000) DO BEGIN "
            "INSERT INTO sl_EmployeeList (Id, Code, Fio, Status) VALUES (:e, :e, 'Сотрудник ' || :e, 0); "
            "INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, SummaRate, DateOfEmployment, Status) "
            "VALUES (:e, :e, :e, 3, 42000, '01.01.2024', 0); "
            "INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:e, 1, :e, 1); "
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, SheetTypeTime, "
            "Summa, Percent, Status) VALUES (:e * 3 - 2, :e, 0, 1, 21, 1, 0, 0, 1); "
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, SheetTypeTime, "
            "Summa, Percent, Status) VALUES (:e * 3 - 1, :e, 0, 2, 168, 2, 0, 0, 1); "
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, SheetTypeTime, "
            "Summa, Percent, Status) VALUES (:e * 3, :e, 0, 3, 2, 1, 0, 0, 1); "
            "e = e + 1; END END",
            "ALTER SEQUENCE sl_PersonalAccount RESTART WITH 100000",
        });
        shop.LoadSettingsAndModules();
        if (!ShopSalary(shop)) throw std::runtime_error("no salary services");
    }
    // A destructor's body runs before the bases are destroyed, so the name is withdrawn while the
    // local database still exists.
    ~Bench() { RegisterLocalDatabase("DBTEMP", nullptr); }

    // The first card's days back to 21, its account not marked; each side
    // must have made them 20.
    void reset() {
        // Read before the update below, which would hide a lost save. A value of 21 here means
        // that the change never reached the main database. For the same reason reset() throws on
        // untouched data and can only follow ours() or raw().
        const Currency days = SelectOneValue(MainConnectionName, "SELECT SheetTime FROM sl_PersonalAccount WHERE Id = 1")
                                  .toMoney();
        if (days != Currency(20)) throw std::runtime_error("days: " + days.toFixed(2));
        base.db.exec({"UPDATE sl_PersonalAccount SET SheetTime = 21 WHERE Id = 1",
                      "UPDATE sl_EmpKartBySeason SET Status = 1 WHERE Id = 1"});
    }

    // The same button is clicked twice: the first click leaves page 1 and loads the entries, the
    // second saves. The cell has to be changed between the two.
    void ours() {
        auto* w = qx::ui::app().createForm<TfrmWorkTimeSheet>("frmWorkTimeSheet");
        w->IdSeason = 1;
        w->show();
        w->BtnOk1->click();
        // The local table has one row per employee with the columns side by side, so 3,000 entries
        // give 1,000 rows. A missing local database yields -1, which the error text tells apart
        // from an empty table's 0.
        const int64_t read = w->Local() ? w->Local()->selectValue("SELECT COUNT(*) FROM \"" + w->LocalTableName + "\"").asInt64() : -1;
        if (read != 1000) throw std::runtime_error("rows read: " + std::to_string(read));
        qx::db::Params p;
        p.set("Id", qx::db::Value(1));
        // Edits the local table behind the form, so the save has to find the change by comparing.
        w->Local()->execSql("UPDATE \"" + w->LocalTableName + "\" SET S_1 = 20 WHERE IdEmpKartBySeason = :Id", p);
        w->BtnOk1->click();
        // Messages still queued after the save are handled here and so count towards this side's
        // time.
        qx::ui::app().processMessages();
    }

    // The same entries read once and the one change written.
    void raw() {
        // The column condition stands in the ON clause, so an employee without entries would still
        // give one row, with nulls. Here 1,000 employees with three entries each give exactly
        // 3,000.
        const TSelectedRows rows = SelectRows(
            MainConnectionName,
            "SELECT pa.Id, pa.IdEmpKartBySeason, pa.IdSheetColumn, pa.IdInOut, pa.Summa, pa.Percent, pa.SheetTime, "
            "pa.SheetTypeTime, ek.TNum, e.Fio FROM sl_EmployeeKart ek JOIN sl_EmployeeList e ON e.Id = ek.IdEmployee "
            "JOIN sl_EmpKartBySeason eks ON eks.IdEmployeeKart = ek.Id AND eks.IdSeason = 1 LEFT JOIN "
            "sl_PersonalAccount pa ON pa.IdEmpKartBySeason = eks.Id AND pa.IdSheetColumn >= 1 ORDER BY eks.Id, pa.Id");
        if (rows.Rows.size() != 3000) throw std::runtime_error("entries read");
        RawStatements({"UPDATE sl_PersonalAccount SET SheetTime = 20, Status = 0 WHERE Id = 1"});
    }
};

void SheetOfAMonthVsOneSelectAndUpdate(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(SheetOfAMonthVsOneSelectAndUpdate)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
