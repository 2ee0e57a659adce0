// Preparing a list report against the bare work it stands on: walking the
// same 10,000 rows of the settings store and formatting the same texts. The
// report adds the bands, the pages, the totals and the positioned objects;
// the ratio ours/raw shows what that costs. Runs interleaved against a fresh
// embedded database with the program's schema.

#include "core/data/Schema.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldText.h"
#include "platform/db/Value.h"
#include "platform/report/Report.h"
#include "support/FirebirdDatabase.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace qx::report;

namespace {

constexpr int kRows = 10000;

qx::test::FirebirdDatabase& database() {
    static std::unique_ptr<qx::test::FirebirdDatabase> db = [] {
        auto d = std::make_unique<qx::test::FirebirdDatabase>("report-bench.fdb");
        schema::ensureSchema(d->attachment(), {schema::coreDataSchema()});
        d->exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10000) DO BEGIN "
                 "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (:I, "
                 "'РАЗДЕЛ ' || (:I / 500), 'Настройка ' || :I, MOD(:I * 7, 11) + 1, 'Значение ' || :I); "
                 "I = I + 1; END END"});
        return d;
    }();
    return *db;
}

struct Fixture {
    qx::db::FbQuerySource src{database().attachment()};
    qx::db::ClientDataSet q{&src};
    TfrDBDataSet data{"Q", &q};
    TfrReport report;

    Fixture() {
        q.setSql("SELECT Id, Section, VarName, VarType FROM CommonSetting ORDER BY Section, Id");
        q.setPacketRecords(0);
        q.open();
        if (q.recordCount() != kRows) throw std::runtime_error("wrong row count");
        report.AddDataset(&data);
        report.ShowProgress = false;
        TfrPage& p = report.AddPage();
        auto band = [&](const char* name, BandType t, double y, double h) {
            auto* b = p.Add<TfrBandView>(name);
            b->Type = t;
            b->SetBounds(0, y, p.Width, h);
            return b;
        };
        auto memo = [&](const char* name, double x, double y, double w, const char* text) {
            auto* m = p.Add<TfrMemoView>(name);
            m->SetBounds(x, y, w, 18);
            m->SetMemoText(text);
        };
        band("Header", BandType::PageHeader, 0, 20);
        memo("PageNo", 40, 0, 200, "Страница [PAGE#]");
        band("Group", BandType::GroupHeader, 30, 20)->GroupCondition = "Q.Section";
        memo("Section", 40, 30, 300, "[Q.Section]");
        band("Data", BandType::MasterData, 60, 18)->DataSetName = "Q";
        memo("Id", 40, 60, 60, "[Q.Id]");
        memo("Name", 110, 60, 300, "[Q.VarName]");
        memo("Type", 420, 60, 100, "[Q.VarType #N0.00]");
        band("GroupFooter", BandType::GroupFooter, 90, 20);
        memo("Total", 420, 90, 100, "[SUM(Q.VarType) #N0.00]");
    }

    void prepare() {
        report.PrepareReport();
        benchmark::DoNotOptimize(report.Prepared.PageCount());
    }

    // The same texts, one after another, from the same rows.
    void walk() {
        std::vector<std::string> texts;
        texts.reserve(4 * kRows);
        std::string section;
        double total = 0;
        qx::db::Field& id = q.fieldByName("Id");
        qx::db::Field& sec = q.fieldByName("Section");
        qx::db::Field& name = q.fieldByName("VarName");
        qx::db::Field& type = q.fieldByName("VarType");
        for (q.first(); !q.eof(); q.next()) {
            const std::string s = qx::db::toVariant(sec.value()).toString();
            if (s != section) {
                if (!section.empty()) texts.push_back(qx::db::formatNumber("0.00", total));
                texts.push_back(s);
                section = s;
                total = 0;
            }
            texts.push_back(qx::db::toVariant(id.value()).toString());
            texts.push_back(qx::db::toVariant(name.value()).toString());
            const double t = qx::db::toVariant(type.value()).toFloat();
            texts.push_back(qx::db::formatNumber("0.00", t));
            total += t;
        }
        texts.push_back(qx::db::formatNumber("0.00", total));
        benchmark::DoNotOptimize(texts.data());
    }
};

void BM_PrepareListReport(benchmark::State& state) {
    static Fixture f;
    qx::bench::RunInterleaved(state, {[] { f.prepare(); }, [] { f.walk(); }, {}}, 5);
}
BENCHMARK(BM_PrepareListReport)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
