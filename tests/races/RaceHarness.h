#pragma once

// The race harness: two (or three) copies of the real program, started as
// processes of their own on one enterprise database (the embedded engine,
// shared by the processes of one machine), each running one unattended
// command, meet in every way two workstations meet: at once with a random
// start offset, one after the other, and one killed (SIGKILL) half-way and
// started again. After each round the whole database is checked against
// rules stated as SQL (sums equal, no key twice, no row without its parent,
// every closed period's totals equal to its rows), and what each command
// said against what it did.
//
// A pair of writers is a row of the table (RaceTable_test.cpp); its data,
// rules and report checks go in the subsystem's own file beside it
// (ShopRaceData.cpp for the documents and the shop's closing):
//
//   {.Name = "TwoClosingsOfTheSamePeriod",
//    .SetUp = shop::Basics,
//    .Writers = {command("closing 1", {"SEASONCLOSING", "01.04.2024"}),
//                command("closing 2", {"SEASONCLOSING", "01.04.2024"})},
//    .Invariants = {shop::NoDocumentOfTheClosedDays(), ...},
//    .Reports = shop::ClosingAndNewDocumentsSayTrue}
//
// A writer is the program's unattended command (quaxel HELP lists them);
// a writer the program runs only from a window is reached through a stored
// script the RUNSCRIPT command runs, which works through the same objects
// as the window. Each row becomes three tests, Races.<Name>_AtOnce,
// _OneAfterTheOther and _KilledHalfWay. A row whose fault is not fixed yet
// names it in Fault and is registered disabled (run it with
// --gtest_also_run_disabled_tests).
//
// Each test runs on the embedded database of one machine (suite Races) and
// again with the enterprise's database on a Firebird server of the test's
// own (suite RacesOnServer, support/FirebirdServer.h), the workstations
// reaching it over the network as a shop's cash desks and office do.
//
// QX_RACE_ROUNDS sets the rounds of each test (default 2, 1 on the server), QX_RACE_SEED
// the seed of the offsets (a failed round prints its seed), QX_RACE_VERBOSE=1
// prints every round as a failed one is printed, QX_RACE_KEEP=folder keeps
// the database of a failed round there.

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx::test {
class FirebirdServer;
class ProcessSandbox;
class QuaxelProcess;
}

namespace qx::races {

// One writer: the program's unattended command (the words after the
// program's options; "{home}" in a word stands for the enterprise's home
// folder) and the name the reports give it.
struct Writer {
    std::string Name;
    std::vector<std::string> Words;
};

inline Writer command(std::string Name, std::vector<std::string> Words) { return {std::move(Name), std::move(Words)}; }

// A rule the whole database keeps: a query whose rows are what breaks it.
struct Invariant {
    std::string Text;
    std::string Sql;
};

// How one run of a writer ended.
struct RunReport {
    std::string Writer;
    std::vector<std::string> Words;  // the writer's command
    std::optional<int> Exit;  // none: still running at the time limit (hung)
    bool Killed = false;      // killed by the harness (its rerun is a report of its own)
    std::string Output;       // standard output and error
    // Ended by itself with status 0 and said so.
    bool Succeeded() const;
    bool Said(const std::string& Part) const { return Output.find(Part) != std::string::npos; }
};

class RaceEnterprise;

// What the runs of a round said, checked against the database: the
// problems found, none when every report is true.
using ReportCheck = std::function<std::vector<std::string>(RaceEnterprise&, const std::vector<RunReport>&)>;

struct RaceRow {
    std::string Name{};   // the tests' name, CamelCase
    std::string Fault{};  // a known fault not fixed yet: the row's tests are registered disabled
    // The data of the round (run once; each round starts from a copy).
    std::function<void(RaceEnterprise&)> SetUp{};
    // Two or three writers; the one killed half-way is drawn each round.
    std::vector<Writer> Writers{};
    std::vector<Invariant> Invariants{};
    ReportCheck Reports{};
    // The later writer starts up to this long after the earlier one.
    std::chrono::milliseconds Spread{400};
    // The killed writer is started again after the others ended, as its
    // user would; false where a second run has nothing left to do.
    bool RerunKilled = true;
    // The writers that may be the one killed (by their place in Writers);
    // empty: any. A writer that can run alone only after another one (an
    // import of what an exporter writes) is no victim of its own.
    std::vector<size_t> Killable{};
    // Before every round (the database restored), and before the killed
    // writer's run alone (Alone; it must succeed): what lies outside the
    // database starts afresh (a bonus server the writers talk to, the files
    // of the home a round changes: the copy holds only the database).
    std::function<void(RaceEnterprise&, bool Alone)> BeforeRound{};
};

// The whole table.
const std::vector<RaceRow>& RaceTable();

// The enterprise of one test: a home folder with the enterprise the program
// made (quaxel --create-enterprise), its service account, and the harness's
// own attachment for set-up and checks (named kRaceConnection). Its
// database is a file of this computer, or a database the program made on a
// Firebird server started for the test.
inline constexpr const char* kRaceConnection = "RaceCheck";

enum class DatabasePlace { File, Server };

class RaceEnterprise {
public:
    explicit RaceEnterprise(DatabasePlace Place = DatabasePlace::File);
    ~RaceEnterprise();
    RaceEnterprise(const RaceEnterprise&) = delete;
    RaceEnterprise& operator=(const RaceEnterprise&) = delete;

    // Runs the set-up on the database, then one start of the program (so
    // that what a first start writes is written before the races), and
    // keeps a copy that every round starts from.
    void Prepare(const std::function<void(RaceEnterprise&)>& SetUp);
    // The database as Prepare left it.
    void Restore();
    // The harness's attachment goes (the next read or statement attaches again).
    void LetGo();

    // Statements and reads on the harness's attachment.
    void Exec(const std::string& Sql, const TSqlParamValues& Params = {});
    TSelectedRows Rows(const std::string& Sql, const TSqlParamValues& Params = {});
    int64_t Count(const std::string& Sql, const TSqlParamValues& Params = {});
    // A stored setting of the enterprise (CommonSetting), made when missing.
    void Setting(const std::string& Section, const std::string& Name, const std::string& Value);

    // A writer's process, started now.
    std::unique_ptr<qx::test::QuaxelProcess> Start(const Writer& W);
    // A writer run to its end.
    RunReport Run(const Writer& W);
    // A writer's process killed (SIGKILL), as when it dies, at a moment
    // none of its threads holds a mutex the embedded engine keeps in the
    // shared files of its lock folder (RaceHarness.cpp says why); false
    // when it had ended by itself. Tries is how often it was stopped and
    // let go on first.
    bool Kill(qx::test::QuaxelProcess& P, int* Tries = nullptr);
    static RunReport ReportOf(const Writer& W, qx::test::QuaxelProcess& P, bool Killed);

    const std::filesystem::path& Home() const { return home_; }
    // The database's file on this computer (the server's file for a
    // database on the server).
    std::filesystem::path Database() const;

private:
    void attach();
    void detach();
    // Copies the database's file while nobody has it open (the server is
    // stopped meanwhile).
    void copyDatabase(const std::filesystem::path& From, const std::filesystem::path& To);
    int runProgram(const std::vector<std::string>& Args, const std::string& Input, std::string* Output);

    std::unique_ptr<qx::test::ProcessSandbox> sandbox_;
    std::filesystem::path home_;
    std::filesystem::path credentials_;
    std::string lockFolder_;
    std::unique_ptr<qx::test::FirebirdServer> server_;
    std::string serverDatabase_;  // as the program names it
    struct Connection;
    std::unique_ptr<Connection> conn_;
};

// The numbers 1 to :Count as rows n(i), before the SELECT of an INSERT that
// makes many rows of a set-up in one statement (up to 1000). The database
// speaks dialect 1: a sum of integers there is turned into text as a
// floating-point number unless it is cast to INTEGER first.
inline constexpr const char* kNumbers =
    "WITH RECURSIVE n (i) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT i + 1 FROM n WHERE i < CAST(:Count AS "
    "INTEGER)) ";

// Invariants and report checks that many rows share.
std::vector<std::string> ViolationsOf(RaceEnterprise& E, const Invariant& I);
// Every run ended by itself (none hung); a killed run is not asked.
std::vector<std::string> NoneHung(const std::vector<RunReport>& Runs);

} // namespace qx::races
