// Preparing a list report against the bare work it stands on: walking the
// same 10,000 rows of the settings store and formatting the same texts. The
// report adds the bands, the pages, the totals and the positioned objects;
// the ratio ours/raw shows what that costs. Then drawing the prepared pages
// into a PDF file against drawing their texts with cairo directly. Runs
// interleaved against a fresh embedded database with the program's schema.

#include "core/data/Schema.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "platform/db/Value.h"
#include "core/report/Report.h"
#include "core/report/ReportRender.h"
#include "support/FirebirdDatabase.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

using namespace qx::report;

namespace {

// Must match the literal 10000 in the seeding block below, because the fixture throws when the
// dataset opens with any other count.
constexpr int kRows = 10000;

// Built on the first call and shared by both fixtures. The first fixture makes this call while it
// is being constructed, so the database is finished first and, as a static, destroyed after the
// fixtures that use its attachment.
qx::test::FirebirdDatabase& database() {
    static std::unique_ptr<qx::test::FirebirdDatabase> db = [] {
        auto d = std::make_unique<qx::test::FirebirdDatabase>("report-bench.fdb");
        schema::ensureSchema(d->attachment(), {schema::coreDataSchema()});
        // Integer division cuts the rows into 21 sections: rows 1 to 499 give 0, 500 to 999 give
        // 1, and row 10000 alone gives 20. VarType stays within 1 to 11; row 1 gives 7 + 1 = 8,
        // row 11 gives 0 + 1 = 1.
        d->exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10000) DO BEGIN "
                 "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (:I, "
                 "'РАЗДЕЛ ' || (:I / 500), 'Настройка ' || :I, MOD(:I * 7, 11) + 1, 'Значение ' || :I); "
                 "I = I + 1; END END"});
        return d;
    }();
    return *db;
}

// Member order matters: the dataset takes the address of the source and the report's dataset that
// of the client dataset, so each must be constructed before its user and destroyed after it.
struct Fixture {
    qx::db::FbQuerySource src{database().attachment()};
    qx::db::ClientDataSet q{&src};
    TfrDBDataSet data{"Q", &q};
    TfrReport report;

    Fixture() {
        // Sorting by Section keeps equal sections adjacent, which walk() relies on to see a group
        // end when the value changes.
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
        // No call ties a memo to a band; only its y matches, as with the Section memo at 30 and
        // the group header that starts at 30.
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
        // Enough to avoid regrowth: three texts a row make 30,000, and 21 section names with 21
        // totals bring it to 30,042, below the 40,000 reserved.
        texts.reserve(4 * kRows);
        std::string section;
        double total = 0;
        qx::db::Field& id = q.fieldByName("Id");
        qx::db::Field& sec = q.fieldByName("Section");
        qx::db::Field& name = q.fieldByName("VarName");
        qx::db::Field& type = q.fieldByName("VarType");
        // Both sides move the same dataset and the previous walk left it at the end, so each walk
        // has to rewind first.
        for (q.first(); !q.eof(); q.next()) {
            const std::string s = sec.value().toString();
            if (s != section) {
                // A total belongs to the section just finished, so the first row writes none; the
                // last section's total is added after the loop.
                if (!section.empty()) texts.push_back(qx::db::formatNumber("0.00", total));
                texts.push_back(s);
                section = s;
                total = 0;
            }
            texts.push_back(id.value().toString());
            texts.push_back(name.value().toString());
            const double t = type.value().toFloat();
            texts.push_back(qx::db::formatNumber("0.00", t));
            total += t;
        }
        texts.push_back(qx::db::formatNumber("0.00", total));
        benchmark::DoNotOptimize(texts.data());
    }
};

void BM_PrepareListReport(benchmark::State& state) {
    static Fixture f;
    qx::bench::RunInterleaved(state, {[] { f.prepare(); }, [] { f.walk(); }, {}}, 11);
}
// One iteration is enough, since the rounds are repeated inside RunInterleaved.
BENCHMARK(BM_PrepareListReport)->Iterations(1)->Unit(benchmark::kMillisecond);

// Drawing 200 prepared pages into a PDF file against drawing the same text
// runs at the same places with cairo and pango directly: what the page
// model, the styles and the frames cost on top of the drawing itself.
void BM_RenderPdf(benchmark::State& state) {
    static Fixture f;
    // Prepares the pages once, outside the timed part; the raw side reads Pages[0] and needs them
    // to exist.
    static const bool prepared = (f.prepare(), true);
    (void)prepared;
    const TfrPreparedReport& r = f.report.Prepared;
    // Index of the last page drawn, inclusive: 250 prepared pages give 199, 120 give 119.
    const int last = std::min(r.PageCount(), 200) - 1;
    const std::string file = (std::filesystem::temp_directory_path() / "quaxel-render-bench.pdf").string();
    auto raw = [&] {
        // Cairo measures PDF surfaces in points, 72 to the inch, while the prepared objects are
        // placed in pixels.
        constexpr double k = 72.0 / kPixelsPerInch;
        cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), r.Pages[0].width * k, r.Pages[0].height * k);
        cairo_t* cr = cairo_create(surface);
        PangoFontDescription* d = pango_font_description_new();
        for (int i = 0; i <= last; ++i) {
            // Saved and restored around each page, otherwise the scale would multiply up: k on the
            // first page, k * k on the second.
            cairo_save(cr);
            cairo_scale(cr, k, k);
            for (const PreparedObject& o : r.Pages[size_t(i)].objects) {
                const Font& font = r.StyleOf(o).font;
                pango_font_description_set_family(d, font.name.c_str());
                // An absolute size is taken in the already scaled pixel units, so Pango applies no
                // resolution of its own on top.
                pango_font_description_set_absolute_size(d, pointsToPixels(font.size) * PANGO_SCALE);
                PangoLayout* layout = pango_cairo_create_layout(cr);
                pango_layout_set_font_description(layout, d);
                pango_layout_set_text(layout, o.text.c_str(), int(o.text.size()));
                pango_layout_set_width(layout, int(o.w * PANGO_SCALE));
                cairo_move_to(cr, o.x + 2, o.y);
                pango_cairo_show_layout(cr, layout);
                g_object_unref(layout);
            }
            cairo_restore(cr);
            cairo_show_page(cr);
        }
        pango_font_description_free(d);
        cairo_destroy(cr);
        // Finishing the surface writes out the rest of the PDF, so the raw time includes
        // completing the file.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    };
    // Both sides write to the same path, each replacing the other's file.
    qx::bench::RunInterleaved(state, {[&] { RenderToPdf(r, file, 0, last); }, raw, {}}, 5);
    state.counters["pages"] = last + 1;
    std::filesystem::remove(file);
}
BENCHMARK(BM_RenderPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
