#include "RaceHarness.h"

#include "core/data/SelectRows.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/Folders.h"
#include "shell/QuaxelProcess.h"
#include "support/BuildPaths.h"
#include "support/FirebirdServer.h"
#include "support/WorkstationMeeting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qx::test::Meeting;
using qx::test::QuaxelProcess;

namespace qx::races {

namespace {

// A run that takes longer than this is taken for hung.
constexpr auto kRunLimit = 90s;

int envInt(const char* Name, int Default) {
    const char* v = std::getenv(Name);
    return v && *v ? std::atoi(v) : Default;
}

// The engine's lock folder of this process, which every program started
// here is given too: processes meet on an embedded database only through
// one lock folder.
const std::string& lockFolder() {
    static const std::string folder = [] {
        if (const char* set = std::getenv("FIREBIRD_LOCK"); set && *set) return std::string(set);
        const std::string own = qx::os::privateRuntimeFolder("firebird");
        ::setenv("FIREBIRD_LOCK", own.c_str(), 1);
        return own;
    }();
    return folder;
}

// The last lines of a run's output, without the lines of its start-up.
std::string tail(const std::string& Output, size_t Lines) {
    std::string Text;
    std::istringstream in(Output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("start: ", 0) != 0) Text += line + "\n";
    size_t at = Text.size();
    for (size_t n = 0; n <= Lines && at > 0; ++n) {
        const size_t nl = Text.rfind('\n', at - 1);
        if (nl == std::string::npos) return Text;
        at = nl;
        if (n == Lines) return Text.substr(at + 1);
    }
    return Text;
}

// A process of the embedded engine that dies while one of its threads
// holds a mutex the engine keeps in shared memory (the lock table's, or an
// owner's wake-up event's, in the files of the lock folder) leaves every
// other process of that database waiting for it for ever: the engine as
// installed makes those mutexes without the robust attribute (its build
// found no robust mutexes in the C library), so a dead holder's mutex is
// never handed on. No setting changes that, and no program on the engine
// survives it; the program's own death anywhere else the others do survive
// (the engine finds the dead owner of a lock and takes its work back). So
// the harness kills a writer only at a moment none of its threads holds
// one: it stops the process, looks, and lets it run on a moment when one is
// held. A writer on a server maps none of those files: the server holds
// them, and a client's death is a connection gone.

std::vector<pid_t> threadsOf(pid_t Pid) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/" + std::to_string(Pid) + "/task", ec))
        out.push_back(static_cast<pid_t>(std::atoi(e.path().filename().c_str())));
    return out;
}

// Every thread stopped (or the process gone).
bool stopped(pid_t Pid) {
    for (const pid_t tid : threadsOf(Pid)) {
        std::ifstream in("/proc/" + std::to_string(Pid) + "/task/" + std::to_string(tid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t end = text.rfind(')');  // the name in parentheses may hold anything
        if (end == std::string::npos || end + 2 >= text.size()) continue;
        const char state = text[end + 2];
        if (state != 'T' && state != 't' && state != 'Z' && state != 'X') return false;
    }
    return true;
}

// Whether one of the process's threads holds (or is taking or letting go
// of) a process-shared mutex in a file of the lock folder it maps. A mutex
// is found by the C library's layout: the lock word (1 locked, 2 locked
// with waiters), the owner's thread id (0 for a moment while it is taken
// or let go), the kind with the library's process-shared bit.
bool holdsAnEngineMutex(pid_t Pid, const std::string& LockFolder) {
    const std::string folder = fs::path(LockFolder).lexically_normal().string();
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    std::set<std::string> files;
    {
        std::ifstream maps("/proc/" + std::to_string(Pid) + "/maps");
        for (std::string line; std::getline(maps, line);)
            if (const size_t at = line.find(prefix); at != std::string::npos) files.insert(line.substr(at));
    }
    const std::vector<pid_t> tids = threadsOf(Pid);
    constexpr int kProcessShared = 0x80;
    constexpr size_t kLock = offsetof(pthread_mutex_t, __data.__lock);
    constexpr size_t kOwner = offsetof(pthread_mutex_t, __data.__owner);
    constexpr size_t kKind = offsetof(pthread_mutex_t, __data.__kind);
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto word = [&](size_t At) {
            int32_t v;
            std::memcpy(&v, bytes.data() + At, sizeof v);
            return v;
        };
        for (size_t at = 0; at + sizeof(pthread_mutex_t) <= bytes.size(); at += alignof(int32_t)) {
            const int32_t lock = word(at + kLock);
            if (lock != 1 && lock != 2) continue;
            const int32_t kind = word(at + kKind);
            if ((kind & ~3) != kProcessShared) continue;
            const int32_t owner = word(at + kOwner);
            if (owner == 0 || std::find(tids.begin(), tids.end(), owner) != tids.end()) return true;
        }
    }
    return false;
}

std::string randomPassword() {
    std::random_device r;
    std::string s;
    for (int i = 0; i < 16; ++i) s += "abcdefghijkmnopqrstuvwxyz23456789"[r() % 33];
    return s;
}

} // namespace

bool RunReport::Succeeded() const { return !Killed && Exit && *Exit == 0; }

struct RaceEnterprise::Connection {
    TqxSqlConnection conn{kRaceConnection};
};

RaceEnterprise::RaceEnterprise(DatabasePlace Place) : sandbox_(std::make_unique<qx::test::ProcessSandbox>()) {
    lockFolder_ = lockFolder();
    home_ = sandbox_->root() / "home";
    credentials_ = sandbox_->root() / "service-account";
    fs::create_directories(home_);
    fs::create_directories(sandbox_->root() / "config");
    std::string out;
    if (Place == DatabasePlace::Server) {
        // The program's own empty enterprise database put on the server (as
        // a database moved there is) and named in the configuration with
        // the server's login; the program's making it there is tested by
        // the shell's tests.
        server_ = std::make_unique<qx::test::FirebirdServer>();
        serverDatabase_ = server_->copyOfDatabase("race.fdb", qx::test::enterpriseDatabaseFile());
        if (runProgram({"--add-enterprise", "Race", serverDatabase_, "--user", "SYSDBA", "--password-stdin"},
                       server_->adminPassword() + "\n", &out) != 0)
            throw std::runtime_error("the enterprise on the server was not added: " + out);
    } else if (runProgram({"--create-enterprise", "Race"}, "", &out) != 0) {
        throw std::runtime_error("the enterprise was not made: " + out);
    }
    const std::string password = randomPassword();
    if (runProgram({"--set-password", "ADMIN", "--password-stdin", "--enterprise", "Race"}, password + "\n", &out) != 0)
        throw std::runtime_error("the service account's password was not set: " + out);
    {
        std::ofstream f(credentials_);
        f << "code=ADMIN\npassword=" << password << "\n";
    }
    ::chmod(credentials_.c_str(), 0600);
}

RaceEnterprise::~RaceEnterprise() { detach(); }

fs::path RaceEnterprise::Database() const {
    return server_ ? server_->dataFolder() / "race.fdb" : home_ / "Race.fdb";
}

void RaceEnterprise::copyDatabase(const fs::path& From, const fs::path& To) {
    // A server keeps a database it serves open: it is stopped for the copy
    // (what was committed is in the file) and started again.
    if (server_) server_->stop();
    fs::copy_file(From, To, fs::copy_options::overwrite_existing);
    if (server_) server_->start();
}

int RaceEnterprise::runProgram(const std::vector<std::string>& Args, const std::string& Input, std::string* Output) {
    QuaxelProcess::Options o;
    o.args = Args;
    o.stdinText = Input;
    o.env = {{"QUAXEL_HOME", home_.string()},
             {"HOME", (sandbox_->root() / "user").string()},
             {"XDG_CONFIG_HOME", (sandbox_->root() / "config").string()},
             {"FIREBIRD_LOCK", lockFolder_}};
    QuaxelProcess p(*sandbox_, o);
    const std::optional<int> code = p.wait(kRunLimit);
    if (Output) *Output = p.out() + p.err();
    return code.value_or(-1000);
}

void RaceEnterprise::attach() {
    if (conn_) return;
    conn_ = std::make_unique<Connection>();
    if (server_) conn_->conn.Params = server_->admin(serverDatabase_);
    else conn_->conn.Params.database = Database().string();
    conn_->conn.IsROSupported = true;
    conn_->conn.IsCustomSupported = true;
    conn_->conn.Open();
}

void RaceEnterprise::detach() {
    if (!conn_) return;
    conn_->conn.Close();
    conn_.reset();
}

void RaceEnterprise::Prepare(const std::function<void(RaceEnterprise&)>& SetUp) {
    attach();
    if (SetUp) SetUp(*this);
    detach();
    std::string out;
    if (runProgram({"--credentials", credentials_.string(), "--enterprise", "Race", "--check"}, "", &out) != 0)
        throw std::runtime_error("the program does not start on the prepared enterprise: " + out);
    copyDatabase(Database(), home_ / "Prepared.fdb");
}

void RaceEnterprise::Restore() {
    detach();
    copyDatabase(home_ / "Prepared.fdb", Database());
}

void RaceEnterprise::LetGo() { detach(); }

void RaceEnterprise::Exec(const std::string& Sql, const TSqlParamValues& Params) {
    attach();
    ExecStatement(kRaceConnection, Sql, Params);
}

TSelectedRows RaceEnterprise::Rows(const std::string& Sql, const TSqlParamValues& Params) {
    attach();
    return SelectRows(kRaceConnection, Sql, Params);
}

int64_t RaceEnterprise::Count(const std::string& Sql, const TSqlParamValues& Params) {
    const TSelectedRows r = Rows(Sql, Params);
    return r.Empty() || r.Rows[0][0].isNull() ? 0 : r.Rows[0][0].asInt64();
}

void RaceEnterprise::Setting(const std::string& Section, const std::string& Name, const std::string& Value) {
    const TSqlParamValues p = {{"S", qx::db::Value(Section)}, {"N", qx::db::Value(Name)}, {"V", qx::db::Value(Value)}};
    Exec("UPDATE CommonSetting SET VarValue = :V WHERE Section = :S AND VarName = :N", p);
    Exec("INSERT INTO CommonSetting (Id, Section, VarName, VarValue) SELECT GEN_ID(COMMONSETTING, 1), :S, :N, :V FROM "
         "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM CommonSetting WHERE Section = :S AND VarName = :N)",
         p);
}

std::unique_ptr<QuaxelProcess> RaceEnterprise::Start(const Writer& W) {
    QuaxelProcess::Options o;
    o.args = {"--credentials", credentials_.string(), "--enterprise", "Race"};
    // "{home}" in a word is the enterprise's home folder (a file the set-up
    // wrote there).
    for (std::string w : W.Words) {
        for (size_t at; (at = w.find("{home}")) != std::string::npos;) w.replace(at, 6, home_.string());
        o.args.push_back(w);
    }
    o.env = {{"QUAXEL_HOME", home_.string()},
             {"HOME", (sandbox_->root() / "user").string()},
             {"XDG_CONFIG_HOME", (sandbox_->root() / "config").string()},
             {"FIREBIRD_LOCK", lockFolder_}};
    return std::make_unique<QuaxelProcess>(*sandbox_, o);
}

RunReport RaceEnterprise::ReportOf(const Writer& W, QuaxelProcess& P, bool Killed) {
    RunReport r;
    r.Writer = W.Name;
    r.Words = W.Words;
    r.Killed = Killed;
    r.Exit = P.wait(Killed ? 10s : std::chrono::duration_cast<std::chrono::milliseconds>(kRunLimit));
    if (!r.Exit) {
        // Hung: it goes, and says so in its report.
        P.signal(SIGKILL);
        P.wait(10s);
    }
    r.Output = P.out() + P.err();
    return r;
}

bool RaceEnterprise::Kill(QuaxelProcess& P, int* Tries) {
    // Stopped and let go on this often at most (about two seconds); a
    // thread that holds such a mutex holds it for microseconds.
    constexpr int kMostTries = 1000;
    const pid_t pid = P.pid();
    int tries = 0;
    for (;; ++tries) {
        if (!P.running()) return false;
        ::kill(pid, SIGSTOP);
        for (int i = 0; i < 10000 && !stopped(pid); ++i) std::this_thread::sleep_for(100us);
        if (tries >= kMostTries || !holdsAnEngineMutex(pid, lockFolder_)) break;
        ::kill(pid, SIGCONT);
        std::this_thread::sleep_for(1ms);
    }
    ::kill(pid, SIGKILL);
    if (Tries) *Tries = tries;
    // Taken at once: until its parent has taken it, a dead process looks
    // alive to the engine, which waits for its locks to go.
    return P.wait(10s) == -SIGKILL;
}

RunReport RaceEnterprise::Run(const Writer& W) {
    std::unique_ptr<QuaxelProcess> p = Start(W);
    return ReportOf(W, *p, false);
}

std::vector<std::string> ViolationsOf(RaceEnterprise& E, const Invariant& I) {
    std::vector<std::string> out;
    const TSelectedRows rows = E.Rows(I.Sql);
    for (size_t i = 0; i < rows.Rows.size() && i < 5; ++i) {
        std::string line;
        for (const auto& v : rows.Rows[i]) line += (line.empty() ? "" : " ") + (v.isNull() ? "NULL" : v.asString());
        out.push_back(I.Text + ": " + line);
    }
    if (rows.Rows.size() > 5) out.push_back(I.Text + ": ... " + std::to_string(rows.Rows.size()) + " rows in all");
    return out;
}

std::vector<std::string> NoneHung(const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    for (const RunReport& r : Runs)
        if (!r.Killed && !r.Exit) out.push_back(r.Writer + ": did not end within its time");
    return out;
}

namespace {

const char* meetingTestName(Meeting M) {
    return M == Meeting::AtOnce ? "AtOnce" : M == Meeting::OneAfterTheOther ? "OneAfterTheOther" : "KilledHalfWay";
}

class RaceTest : public ::testing::Test {
public:
    RaceTest(const RaceRow& Row, Meeting M, DatabasePlace Place) : row_(Row), meeting_(M), place_(Place) {}

    void TestBody() override {
        ASSERT_GE(row_.Writers.size(), 2u) << "a race takes two writers at least";
        if (!row_.Fault.empty()) std::printf("known fault, not fixed yet: %s\n", row_.Fault.c_str());
        RaceEnterprise e(place_);
        e.Prepare(row_.SetUp);
        // A round over the server takes several times a round on a file:
        // one is the default there.
        const int rounds = std::max(1, envInt("QX_RACE_ROUNDS", place_ == DatabasePlace::Server ? 1 : 2));
        const unsigned seed = std::getenv("QX_RACE_SEED") ? static_cast<unsigned>(envInt("QX_RACE_SEED", 0))
                                                          : std::random_device{}();
        std::mt19937 rng(seed);
        auto draw = [&](std::chrono::milliseconds Upto) {
            return std::chrono::milliseconds(
                std::uniform_int_distribution<long>(0, std::max<long>(0, Upto.count()))(rng));
        };
        // Each writer's time alone, over which its kill is spread, measured
        // (on the prepared data) the first time it is the one killed.
        std::vector<std::chrono::milliseconds> alone(row_.Writers.size(), 0ms);
        bool restored = true;
        for (int round = 1; round <= rounds; ++round) {
            // Which writer is killed this round.
            size_t killed = row_.Writers.size();
            if (meeting_ == Meeting::StoppedHalfWay) {
                const size_t choices = row_.Killable.empty() ? row_.Writers.size() : row_.Killable.size();
                const size_t drawn = std::uniform_int_distribution<size_t>(0, choices - 1)(rng);
                killed = row_.Killable.empty() ? drawn : row_.Killable[drawn];
            }
            if (killed < alone.size() && alone[killed] == 0ms) {
                if (!restored) e.Restore();
                if (row_.BeforeRound) row_.BeforeRound(e, true);
                const auto t0 = std::chrono::steady_clock::now();
                const RunReport r = e.Run(row_.Writers[killed]);
                alone[killed] =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
                ASSERT_TRUE(r.Succeeded()) << "alone, " << r.Writer << " fails:\n" << tail(r.Output, 30);
                restored = false;
            }
            if (!restored) e.Restore();
            restored = false;
            if (row_.BeforeRound) row_.BeforeRound(e, false);
            std::ostringstream how;
            how << "round " << round << " of " << rounds << " (QX_RACE_SEED=" << seed << "), "
                << qx::test::meetingName(meeting_) << ": ";
            // The harness's own attachment is away while the writers run: a
            // process killed there leaves the engine's locks to the others.
            e.LetGo();
            std::vector<RunReport> reports;
            std::vector<size_t> order(row_.Writers.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            if (meeting_ != Meeting::OneAfterTheOther) std::shuffle(order.begin(), order.end(), rng);
            else if (round % 2 == 0) std::reverse(order.begin(), order.end());
            if (meeting_ == Meeting::OneAfterTheOther) {
                for (size_t i : order) {
                    how << row_.Writers[i].Name << "; ";
                    reports.push_back(e.Run(row_.Writers[i]));
                }
            } else {
                // The first starts at once, each next one a random while later.
                std::vector<std::unique_ptr<QuaxelProcess>> running(order.size());
                std::vector<std::chrono::milliseconds> offsets(order.size());
                for (size_t k = 1; k < order.size(); ++k) offsets[k] = draw(row_.Spread);
                std::sort(offsets.begin(), offsets.end());
                // The one killed, at a random moment of its run.
                const std::chrono::milliseconds killAt =
                    killed < alone.size() ? alone[killed] / 5 + draw(alone[killed] * 7 / 10) : 0ms;
                const size_t victim = static_cast<size_t>(std::find(order.begin(), order.end(), killed) - order.begin());
                const auto t0 = std::chrono::steady_clock::now();
                auto at = [&] {
                    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                        .count();
                };
                size_t started = 0;
                bool killDone = false;
                while (started < order.size() || (victim < order.size() && !killDone)) {
                    const bool killNext = victim < started && !killDone &&
                                          (started == order.size() || offsets[victim] + killAt <= offsets[started]);
                    if (!killNext) {
                        std::this_thread::sleep_until(t0 + offsets[started]);
                        running[started] = e.Start(row_.Writers[order[started]]);
                        how << row_.Writers[order[started]].Name << " at +" << at() << " ms; ";
                        ++started;
                        continue;
                    }
                    killDone = true;
                    std::this_thread::sleep_until(t0 + offsets[victim] + killAt);
                    // One that had ended by itself gave a true report.
                    int tries = 0;
                    const bool died = e.Kill(*running[victim], &tries);
                    how << row_.Writers[killed].Name << (died ? " killed" : " had ended before its kill") << " at +"
                        << at() << " ms" << (tries > 0 ? " (stopped " + std::to_string(tries) + " times first)" : "")
                        << "; ";
                }
                const bool victimKilled = victim < order.size() && running[victim]->wait(0ms) == -SIGKILL;
                for (size_t k = 0; k < order.size(); ++k) {
                    const bool wasKilled = victimKilled && k == victim;
                    reports.push_back(RaceEnterprise::ReportOf(row_.Writers[order[k]], *running[k], wasKilled));
                    if (!wasKilled) how << row_.Writers[order[k]].Name << " ended by +" << at() << " ms; ";
                }
                if (victimKilled && row_.RerunKilled) {
                    how << row_.Writers[killed].Name << " started again; ";
                    reports.push_back(e.Run(row_.Writers[killed]));
                }
            }
            std::vector<std::string> problems = NoneHung(reports);
            for (const Invariant& i : row_.Invariants)
                for (std::string& v : ViolationsOf(e, i)) problems.push_back(std::move(v));
            if (row_.Reports)
                for (std::string& p : row_.Reports(e, reports)) problems.push_back(std::move(p));
            // QX_RACE_VERBOSE=1 shows every round, as a failed one is shown.
            if (problems.empty() && envInt("QX_RACE_VERBOSE", 0) == 0) continue;
            std::ostringstream text;
            text << how.str() << "\n";
            for (const std::string& p : problems) text << "  " << p << "\n";
            for (const RunReport& r : reports)
                text << "--- " << r.Writer << (r.Killed ? " (killed)" : "") << ", exit "
                     << (r.Exit ? std::to_string(*r.Exit) : std::string("none")) << ":\n"
                     << tail(r.Output, 25) << "\n";
            if (problems.empty()) {
                std::printf("%s\n", text.str().c_str());
                continue;
            }
            // QX_RACE_KEEP=folder keeps the database of a failed round there.
            if (const char* keep = std::getenv("QX_RACE_KEEP"); keep && *keep) {
                e.LetGo();
                const fs::path kept = fs::path(keep) / (row_.Name + "_" + meetingTestName(meeting_) + "_round" +
                                                        std::to_string(round) + ".fdb");
                fs::create_directories(kept.parent_path());
                fs::copy_file(e.Database(), kept, fs::copy_options::overwrite_existing);
                // And the error logs of the home.
                std::error_code ec;
                fs::copy(e.Home(), fs::path(kept).replace_extension(".home"),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
                text << "the database is kept as " << kept.string() << "\n";
            }
            ADD_FAILURE() << text.str();
        }
    }

private:
    const RaceRow& row_;
    Meeting meeting_;
    DatabasePlace place_;
};

// Every row of the table, three tests each, on a file and on a server.
const bool gRegistered = [] {
    for (const DatabasePlace place : {DatabasePlace::File, DatabasePlace::Server})
        for (const RaceRow& row : RaceTable())
            for (Meeting m : qx::test::kMeetings) {
                const std::string name = (row.Fault.empty() ? "" : "DISABLED_") + row.Name + "_" + meetingTestName(m);
                ::testing::RegisterTest(place == DatabasePlace::File ? "Races" : "RacesOnServer", name.c_str(), nullptr,
                                        nullptr, __FILE__, __LINE__,
                                        [&row, m, place]() -> ::testing::Test* { return new RaceTest(row, m, place); });
            }
    return true;
}();

} // namespace

} // namespace qx::races
