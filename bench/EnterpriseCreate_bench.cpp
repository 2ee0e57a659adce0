// Making the database of a new enterprise (the demo of the first start) with
// the program's own code, from the finished empty database the build leaves
// beside the program and statement by statement, each against copying a
// finished database of the same size to a new name and waiting until the
// copy and its folder are on the disk (what the making promises as well: a
// finished file under its name), interleaved, the ratio ours/raw printed.
// Each round's file is removed untimed. The steps of each making are timed
// once and printed, so that what dominates shows.

#include "platform/db/Firebird.h"
#include "shell/DatabaseSchema.h"
#include "shell/EnterpriseDatabase.h"
#include "support/TempDir.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

void syncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    ::fsync(fd);
    ::close(fd);
}

void copyDurably(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to);
    syncPath(to.string());
    syncPath(to.parent_path().string());
}

// The making split at its steps, each timed (one run, for the print).
void printPhases(const fs::path& dir) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    qx::db::ConnectParams p;
    p.database = (dir / "phases.fdb").string();
    const auto t0 = Clock::now();
    qx::db::CreateOptions options;
    options.forcedWrites = false;
    qx::db::Attachment att = qx::db::Attachment::create(p, options);
    const auto t1 = Clock::now();
    const schema::Report report = schema::ensureSchema(att, allSchemaUnits());
    const auto t2 = Clock::now();
    std::map<std::string, int> kinds;  // what the schema made, by kind
    for (const std::string& made : report.created) ++kinds[made.substr(0, made.find(' '))];
    std::string counts;
    for (const auto& [kind, count] : kinds) counts += " " + std::to_string(count) + " " + kind;
    att.detach();
    const auto t3 = Clock::now();
    qx::db::Attachment::setForcedWrites(p, true);
    const auto t4 = Clock::now();
    syncPath(p.database);
    const auto t5 = Clock::now();
    std::fprintf(stderr, "made:%s\n", counts.c_str());
    std::fprintf(stderr, "create %.1f ms, schema %.1f ms, detach %.1f ms, forced writes on %.1f ms, sync %.1f ms; %.1f MB\n",
                 ms(t0, t1), ms(t1, t2), ms(t2, t3), ms(t3, t4), ms(t4, t5), double(fs::file_size(p.database)) / 1e6);
    fs::remove(p.database);
}

// Argument 1: the making starts from a copy of the finished empty database
// the build left beside the program, stamped with this schema (taken as it
// stands); 0: statement by statement.
// The steps of a making from a template without its stamp (the copy checked
// against the schema and switched to forced writes).
void printTemplatePhases(const fs::path& dir, const fs::path& finished) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    qx::db::ConnectParams p;
    p.database = (dir / "phases.fdb").string();
    const auto t0 = Clock::now();
    fs::copy_file(finished, p.database);
    const auto t1 = Clock::now();
    qx::db::Attachment att = qx::db::Attachment::attach(p);
    const auto t2 = Clock::now();
    const schema::Report report = schema::ensureSchema(att, allSchemaUnits());
    const auto t3 = Clock::now();
    att.detach();
    const auto t4 = Clock::now();
    qx::db::Attachment::setForcedWrites(p, true);
    const auto t5 = Clock::now();
    syncPath(p.database);
    const auto t6 = Clock::now();
    std::fprintf(stderr,
                 "from an unstamped template: copy %.1f ms, attach %.1f ms, schema check %.1f ms (%zu made), detach %.1f ms, "
                 "forced writes on %.1f ms, sync %.1f ms\n",
                 ms(t0, t1), ms(t1, t2), ms(t2, t3), report.created.size(), ms(t3, t4), ms(t4, t5), ms(t5, t6));
    fs::remove(p.database);
}

void NewEnterpriseDatabaseVsCopyingAFinishedOne(benchmark::State& state) {
    const bool fromTemplate = state.range(0) != 0;
    qx::test::TempDir dir("quaxel-bench");
    const fs::path finished = dir / "finished.fdb";
    {
        qx::db::ConnectParams p;
        p.database = finished.string();
        createEnterpriseDatabase(p, {});
        finishDatabaseTemplate(p);  // as the build leaves it
    }
    if (fromTemplate) printTemplatePhases(dir.path(), finished);
    else printPhases(dir.path());
    const fs::path made = dir / "Демо.fdb", copied = dir / "copy.fdb";
    auto ours = [&] {
        qx::db::ConnectParams p;
        p.database = made.string();
        benchmark::DoNotOptimize(createEnterpriseDatabase(p, fromTemplate ? finished.string() : std::string()));
    };
    auto raw = [&] { copyDurably(finished, copied); };
    auto reset = [&] {
        std::error_code ignored;
        fs::remove(made, ignored);
        fs::remove(copied, ignored);
    };
    qx::bench::RunInterleaved(state, {ours, raw, reset}, fromTemplate ? 9 : 5);
    state.counters["MB"] = double(fs::file_size(finished)) / 1e6;
}
BENCHMARK(NewEnterpriseDatabaseVsCopyingAFinishedOne)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
