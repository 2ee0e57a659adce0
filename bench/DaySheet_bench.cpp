// The time sheet by days of a month for 1,000 employees (one work-hours
// entry and its work-days entry each, 20 day rows of 8 hours). Saved, one day
// of each row changed to 4 hours, through TWorkTimeSheetByDay::WriteData
// against its raw path: the same two entries and one day row of each card
// written by prepared UPDATEs in one transaction; the sheet is read and the
// days changed untimed before each save. Opened as its window opens it (the
// caches, the reads, the rows made and written to the local table) against
// its raw reads: the period's cards with their entries and the entries' day
// rows, each by one statement led by the period's cards. The pairs run
// interleaved and the ratio ours/raw is printed. Runs against a fresh
// embedded database with the program's schema.

#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "salary/accounts/timesheet/WorkTimeSheetByDay.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace qx::db;

namespace {

// The seeding script below repeats this number as a literal in its loop (e <= 1000), so both must
// change together, or the row checks throw.
constexpr int kCards = 1000;

// One instance serves both benchmarks, so each must leave it ready for a save: seeded values in
// the database and a sheet whose 4th is changed but not yet written. BenchUser stands first among
// the bases and is therefore fully constructed before ShopBench receives &user.
struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        // Any request reaching this handler is answered with 1 at once, so nothing waits for a
        // person during a timed run.
        SetMessageHandler([](const MessageRequest&) { return 1; });
        // The ids are computed, and raw() relies on them: card e owns hours entry e * 2 and days
        // entry e * 2 + 1, so card 1 has 2 and 3. Day rows hang on the hours entry only, 20 of 8
        // hours, which gives its 160. The sequences restart at 100000, far above the seeded ids
        // (2001 entries, 20000 day rows), so generated ids can't collide with them.
        base.db.exec({
            "INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')",
            "INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март 2024', "
            "'01.03.2024', '31.03.2024', 1, 0)",
            "INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, Status) VALUES (1, '1', 'Рабочие дни', 1, 0)",
            "INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, Status) VALUES (2, '2', 'Рабочие часы', 2, 0)",
            "INSERT INTO sl_WTNormList (Id, Code, Name, NHour, Status) VALUES (1, '1', 'Пятидневка', 8, 0)",
            // The 21 work days of March: weekdays but the 8th.
            "EXECUTE BLOCK AS DECLARE d DATE = '01.03.2024'; DECLARE n INTEGER = 1; DECLARE t INTEGER; BEGIN "
            "WHILE (d <= '31.03.2024') DO BEGIN t = 0; IF (EXTRACT(WEEKDAY FROM d) IN (0, 6) OR d = '08.03.2024') "
            "THEN t = 1; INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (:n, :d, "
            "8 - 8 * :t, :t, 1, 0); d = d + 1; n = n + 1; END END",
            "EXECUTE BLOCK AS DECLARE e INTEGER = 1; DECLARE d DATE; DECLARE n INTEGER = 1; BEGIN WHILE (e <= 1000) "
            "DO BEGIN "
            "INSERT INTO sl_EmployeeList (Id, FIO) VALUES (:e, 'Сотрудник ' || :e); "
            "INSERT INTO sl_EmployeeKart (Id, IdEmployee, IdEmployeeKart0, TNum, IdWTNorm, SummaRate, "
            "DateOfEmployment, Status) VALUES (:e, :e, :e, :e, 1, 42000, '01.01.2020', 0); "
            "INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:e, 1, :e, 0); "
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSheetColumn, IdInOut, DateBegin, DateEnd, "
            "SheetTime, SheetTypeTime, Summa, Percent, Percent1, Status) VALUES (:e * 2, :e, 2, 0, '01.03.2024', "
            "'31.03.2024', 160, 2, 0, 0, 0, 0); "
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSheetColumn, IdInOut, DateBegin, DateEnd, "
            "SheetTime, SheetTypeTime, Summa, Percent, Percent1, Status) VALUES (:e * 2 + 1, :e, 1, 0, "
            "'01.03.2024', '31.03.2024', 20, 1, 0, 0, 0, 0); "
            "d = '01.03.2024'; WHILE (d <= '31.03.2024') DO BEGIN "
            "IF (EXTRACT(WEEKDAY FROM d) NOT IN (0, 6) AND d <> '08.03.2024') THEN BEGIN "
            "INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, NDayNight, "
            "NHourOutWork, NDayOutWork) VALUES (:n, :e * 2, :d, 8, 1, 0, 0, 0, 0); n = n + 1; END "
            "d = d + 1; END "
            "e = e + 1; END END",
            "ALTER SEQUENCE sl_PersonalAccount RESTART WITH 100000",
            "ALTER SEQUENCE sl_PASheetByDays RESTART WITH 100000",
        });
        // The three settings are added under group 7, the SettingGroup row inserted above; the id
        // goes back to 0 before the shop loads its settings.
        settings.IdSettingGroup = 7;
        settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsSheetByDays", nullptr, skBool, "Да", "x");
        // The values "1" and "2" are ids of the sl_SheetColumnList rows inserted above, the same
        // ones the seeded entries carry in IdSheetColumn.
        settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkDaySheetColumn", nullptr, skTableValue, "1", "x");
        settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkHourSheetColumn", nullptr, skTableValue, "2", "x");
        settings.IdSettingGroup = 0;
        shop.LoadSettingsAndModules();
        salary = ShopSalary(shop);
        if (!salary) throw std::runtime_error("no salary");
        local = std::make_unique<LocalDatabase>(dir.path() / "DBTEMP");
        prepare();
    }

    // A sheet read, the 4th of every row set to 4 hours.
    void prepare() {
        // Destroys the old sheet first; assigning alone would construct the new one while the old
        // still existed over the same local database.
        sheet.reset();
        sheet = std::make_unique<TWorkTimeSheetByDay>(*salary, local.get(), 1, false, "");
        sheet->InitSeasonQuery();
        sheet->CacheLetterKey();
        sheet->OpenSheet();
        if (sheet->Rows.size() != size_t(kCards)) throw std::runtime_error("rows read");
        for (const TDaySheetRow& r : sheet->Rows) {
            // Days are keyed by year, month and day as eight digits.
            std::string& v = sheet->RowDayMaps[r.Id]["20240304"];
            // Only the text before the first comma is replaced: "8," and its tail become "4," and
            // the same tail. If the day is missing, the value is empty, find returns npos and
            // substr throws std::out_of_range, so an unexpected sheet stops the run.
            v = "4" + v.substr(v.find(','));
            // The map is edited directly here, so the changed flag is set by hand.
            sheet->IsSheetChanged = true;
        }
    }

    void ours() {
        // A refused save throws with its message rather than being timed as a quick one.
        std::string error;
        if (!sheet->WriteData(error)) throw std::runtime_error(error);
    }

    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        // Both statements are prepared once and only rebound in the loop, which runs three updates
        // per card, 3,000 in all.
        Statement entry(att, "UPDATE sl_PersonalAccount SET SheetTime = :T, Status = 0 WHERE Id = :Id");
        Statement days(att, "UPDATE sl_PASheetByDays SET NHour = :H, NDay = :D WHERE IdPersonalAccount = :P AND "
                            "Dat = :Dat");
        for (int e = 1; e <= kCards; ++e) {
            // 160 hours less the 4 taken from the 4th.
            entry.set("T", Currency(156));
            entry.set("Id", e * 2);
            entry.execute(tx);
            // Raw amounts are scaled by 10,000, so this is 19.5 days: 20 less the half day lost.
            entry.set("T", Currency::fromRaw(195000));
            entry.set("Id", e * 2 + 1);
            entry.execute(tx);
            days.set("H", Currency(4));
            // Half a day, 4 hours of the 8-hour norm.
            days.set("D", Currency::fromRaw(5000));
            days.set("P", e * 2);
            days.set("Dat", TDateTime::fromDate(2024, 3, 4));
            days.execute(tx);
        }
        // The commit belongs to the timed work, so this side also pays for making its updates
        // permanent.
        tx.commit();
    }

    // The sheet opened over the period.
    void opened() {
        // Dropping the previous sheet falls inside the timed part. The calls after it keep the
        // order used in prepare(), but the days stay unchanged.
        sheet.reset();
        sheet = std::make_unique<TWorkTimeSheetByDay>(*salary, local.get(), 1, false, "");
        sheet->InitSeasonQuery();
        sheet->CacheLetterKey();
        sheet->OpenSheet();
        if (sheet->Rows.size() != size_t(kCards)) throw std::runtime_error("rows read");
    }

    // The same cards, entries and day rows read into plain values.
    void rawOpened() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        // Gives one row per card and entry, with the card's columns repeated; the left join would
        // keep a card that had no entries.
        Statement cards(att, "SELECT eks.Id, eks.IdEmployeeKart, ek.IdEmployee, ek.TNum, el.FIO, ek.IdWTNorm, "
                             "ek.SummaRate, ek.DateOfEmployment, ek.DateOfDismissal, pa.Id, pa.IdSheetColumn, "
                             "pa.IdInOut, pa.DateBegin, pa.DateEnd, pa.SheetTime, pa.SheetTypeTime FROM "
                             "sl_EmpKartBySeason eks JOIN sl_EmployeeKart ek ON ek.Id = eks.IdEmployeeKart LEFT JOIN "
                             "sl_EmployeeList el ON el.Id = ek.IdEmployee LEFT JOIN sl_PersonalAccount pa ON "
                             "pa.IdEmpKartBySeason = eks.Id AND pa.IdSheetColumn >= 1 WHERE eks.IdSeason = :S ORDER BY "
                             "eks.Id, pa.DateBegin, pa.Id");
        Statement days(att, "SELECT pas.Id, pas.IdPersonalAccount, pas.Dat, pas.NHour, pas.NDay FROM "
                            "sl_EmpKartBySeason eks JOIN sl_PersonalAccount pa ON pa.IdEmpKartBySeason = eks.Id JOIN "
                            "sl_PASheetByDays pas ON pas.IdPersonalAccount = pa.Id WHERE eks.IdSeason = :S ORDER BY "
                            "pas.IdPersonalAccount, pas.Dat");
        std::vector<std::vector<Value>> cardRows, dayRows;
        cards.set("S", 1);
        for (Cursor c = cards.open(tx); c.next();) cardRows.push_back(c.row());
        days.set("S", 1);
        for (Cursor c = days.open(tx); c.next();) dayRows.push_back(c.row());
        tx.commit();
        // Two entries per card make 2,000 rows, and 20 day rows per card make 20,000.
        if (cardRows.size() != size_t(kCards) * 2 || dayRows.size() != size_t(kCards) * 20)
            throw std::runtime_error("raw rows read");
    }

    // Both sides wrote the same: 156 hours, 19.5 days, the 4th at 4 hours.
    void reset() {
        const Value hours = SelectOneValue(MainConnectionName, "SELECT SUM(SheetTime) FROM sl_PersonalAccount");
        // Each card must hold 156 + 19.5 = 175.5 (raw 1755000), so 1,000 cards total 175,500. The
        // query has no filter and adds hours and days together, so any other entry in the table
        // would break the check.
        if (hours.toMoney() != Currency(kCards) * Currency::fromRaw(1755000))
            throw std::runtime_error("time written: " + hours.asString());
        // Puts back the seeded values, telling hours from days by the sheet column.
        base.db.exec({"UPDATE sl_PersonalAccount SET SheetTime = 160 WHERE IdSheetColumn = 2",
                      "UPDATE sl_PersonalAccount SET SheetTime = 20 WHERE IdSheetColumn = 1",
                      "UPDATE sl_PASheetByDays SET NHour = 8, NDay = 1 WHERE Dat = '04.03.2024'"});
        // Must follow the updates: the new sheet has to read 8 hours on the 4th before changing
        // them to 4.
        prepare();
    }

    qx::test::TempDir dir;
    TShopSalary* salary = nullptr;
    std::unique_ptr<LocalDatabase> local;
    std::unique_ptr<TWorkTimeSheetByDay> sheet;
};

void SavingADaySheetVsPreparedStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    // Each save uses up the prepared change, so reset() checks the result, restores the rows and
    // reads a new sheet.
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(SavingADaySheetVsPreparedStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void OpeningADaySheetVsItsRawReads(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    // No reset is needed: the raw side only reads, and opened() starts by dropping the earlier
    // sheet.
    qx::bench::RunInterleaved(state, {[&] { b.opened(); }, [&] { b.rawOpened(); }, {}}, 5);
    // The last opened() left an unchanged sheet in the shared Bench; a later save needs one with
    // the 4th changed.
    b.prepare();
}
BENCHMARK(OpeningADaySheetVsItsRawReads)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
