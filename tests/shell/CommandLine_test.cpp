// Command-line mode: the task-file lines, the CALCSUM0 period, the report
// argument, and the real program running command words unattended.

#include "shell/CommandLine.h"
#include "core/data/MainConnectionName.h"
#include "platform/os/CodePage.h"

#include "QuaxelProcess.h"
#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/qxSqlConnection.h"
#include "users/UserPassword.h"
#include "shell/DatabaseSchema.h"
#include "shell/ProcessRunner.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <utility>

namespace fs = std::filesystem;
using qx::test::ProcessSandbox;
using qx::test::QuaxelProcess;
using qx::test::runQuaxel;

namespace {

// The test process's main connection on the demo database that a first
// `--check` made in Home, put back as it was however the test ends; Close
// and Open leave the database to the program's own runs in between.
class DemoConnection {
public:
    explicit DemoConnection(const fs::path& Home) : conn(MainConnectionName) {
        conn.Params.database = (Home / "Demo.fdb").string();
        conn.Open();
        previous = std::exchange(MainConnection, &conn);
    }
    ~DemoConnection() { MainConnection = previous; }
    void Open() { conn.Open(); }
    void Close() { conn.Close(); }

private:
    TqxSqlConnection conn;
    TqxSqlConnection* previous = nullptr;
};

TEST(CommandLine, TaskFileLines) {
    using K = TTaskLine::Kind;
    const struct {
        const char* line;
        K kind;
        std::string name, value;
        std::vector<std::string> args;
    } cases[] = {
        {"fr.dat1=01.02.2002", K::Variable, "dat1", "01.02.2002", {}},
        {"FR.Period = 2024", K::Variable, "Period", "2024", {}},
        {"FR.Filter=Status = 1", K::Variable, "Filter", "Status=1", {}},
        {"  FR.Period = 2024", K::Command, "", "", {"FR.Period", "=", "2024"}},
        {"FR. = 2024", K::Command, "", "", {"FR.", "=", "2024"}},
        {"// a comment", K::Skip, "", "", {}},
        {"   ", K::Skip, "", "", {}},
        {"REM not run", K::Skip, "", "", {}},
        {"GenOper  01.01.2002 31.03.2002 /Filter=BuhState=0", K::Command, "", "",
         {"GenOper", "01.01.2002", "31.03.2002", "/Filter=BuhState=0"}},
        {"GENOPER 01.01.2002 31.03.2002 /FILTER=\"BuhState = 0\"", K::Command, "", "",
         {"GENOPER", "01.01.2002", "31.03.2002", "/FILTER=\"BuhState = 0\""}},
        {"fr_savereport 9784 /home/Отчеты/rr.txt", K::Command, "", "",
         {"fr_savereport", "9784", "/home/Отчеты/rr.txt"}},
        // Two blanks part two words; a third leaves an empty argument in its
        // place, and an empty quoted one is kept too.
        {"GenOper 01.01.2002   31.03.2002", K::Command, "", "", {"GenOper", "01.01.2002", "", "31.03.2002"}},
        {"GenOper 01.01.2002 31.03.2002 \"\"", K::Command, "", "", {"GenOper", "01.01.2002", "31.03.2002", "\"\""}},
        // Single quotes group words as the help writes a file name with
        // blanks (the blank after a quoted word ends an empty one, as after
        // double quotes); an apostrophe inside a word stays a letter.
        {"IMPORTFROMTEXTFILE '/home/shop/Продажи магазина январь.TXT' /NoShow", K::Command, "", "",
         {"IMPORTFROMTEXTFILE", "'/home/shop/Продажи магазина январь.TXT'", "", "/NoShow"}},
        {"RUNSCRIPT O'Brien's /F='a \"b\" c'", K::Command, "", "", {"RUNSCRIPT", "O'Brien's", "/F='a \"b\" c'"}},
    };
    for (const auto& c : cases) {
        const TTaskLine t = ParseTaskFileLine(c.line);
        EXPECT_EQ(t.kind, c.kind) << c.line;
        EXPECT_EQ(t.Name, c.name) << c.line;
        EXPECT_EQ(t.Value, c.value) << c.line;
        EXPECT_EQ(t.Args, c.args) << c.line;
    }
}

// A word grouped by either quotes reaches a process without them.
TEST(CommandLine, QuotedWordsReachAProcessWithoutTheirQuotes) {
    qx::modules::Process p;
    p.Name = "IMPORTFROMTEXTFILE";
    p.Params.push_back({.Name = "FILE", .Caption = "Файл", .Positional = true});
    for (const char* line : {"IMPORTFROMTEXTFILE '/home/shop/Продажи январь.TXT'", "IMPORTFROMTEXTFILE \"/home/shop/Продажи январь.TXT\"",
                             "IMPORTFROMTEXTFILE /FILE='/home/shop/Продажи январь.TXT'"})
        EXPECT_EQ(ProcessValuesFromWords(p, ParseTaskFileLine(line).Args).Describe(), "FILE=/home/shop/Продажи январь.TXT")
            << line;
}

// A task file's commands run with the service account's rights: a file
// someone else could have written is not read.
TEST(CommandLine, ATaskFileIsReadOnlyWhenNobodyElseMayChangeIt) {
    qx::test::TempDir dir;
    const fs::path own = dir / "own.qx", shared = dir / "shared.qx", open = dir / "open.qx", link = dir / "link.qx",
                   large = dir / "large.qx", foreign = dir / "foreign.qx";
    for (const fs::path& f : {own, shared, open, foreign}) std::ofstream(f) << "RunScript 5\n";
    std::ofstream(large) << std::string(kMaxTaskFileBytes + 1, '\n');
    ::chmod(own.c_str(), 0644);
    ::chmod(shared.c_str(), 0664);
    ::chmod(open.c_str(), 0646);
    ::chmod(large.c_str(), 0600);
    fs::create_symlink(own, link);
    std::string text, why;
    EXPECT_TRUE(ReadTaskFile(own.string(), text, why)) << why;
    EXPECT_EQ(text, "RunScript 5\n");
    const std::pair<fs::path, const char*> refused[] = {
        {shared, "могут изменять другие пользователи"}, {open, "могут изменять другие пользователи"},
        {link, "является ссылкой"}, {large, "файл больше 4194304 байт"}, {dir / "none.qx", "No such file"}};
    for (const auto& [file, reason] : refused) {
        EXPECT_FALSE(ReadTaskFile(file.string(), text, why)) << file;
        EXPECT_NE(why.find(reason), std::string::npos) << file << ": " << why;
        EXPECT_TRUE(text.empty());
    }
    // Another user's file (only root can make one here).
    if (::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0) {
        EXPECT_FALSE(ReadTaskFile(foreign.string(), text, why));
        EXPECT_NE(why.find("принадлежит другому пользователю"), std::string::npos) << why;
    }
}

// Nor is a file in a folder someone else could change: each folder up the
// path as resolved, and the one holding a link of the path as given, belongs
// to the user or root and only a sticky one may be written by others.
TEST(CommandLine, ATaskFileIsReadOnlyWhenNobodyElseMayChangeItsFolders) {
    qx::test::TempDir temp;
    const fs::path dir = fs::canonical(temp.path());  // the folders as the refusals name them
    const fs::path safe = dir / "safe", open = dir / "open", shared = dir / "shared", sticky = dir / "sticky",
                   foreign = dir / "foreign";
    for (const fs::path& d : {safe, open, shared, sticky, foreign}) {
        fs::create_directory(d);
        std::ofstream(d / "task.qx") << "RunScript 5\n";
        ::chmod((d / "task.qx").c_str(), 0644);
    }
    ::chmod(safe.c_str(), 0755);
    ::chmod(open.c_str(), 0777);
    ::chmod(shared.c_str(), 0775);
    ::chmod(sticky.c_str(), 01777);
    fs::create_directory_symlink(open, dir / "to-open");
    fs::create_directory_symlink(safe, dir / "to-safe");
    fs::create_directory_symlink(safe, open / "to-safe");
    std::string text, why;
    for (const fs::path& file : {safe / "task.qx", sticky / "task.qx", dir / "to-safe" / "task.qx"}) {
        EXPECT_TRUE(ReadTaskFile(file.string(), text, why)) << file << ": " << why;
        EXPECT_EQ(text, "RunScript 5\n");
    }
    const std::string others = "> могут изменять другие пользователи (снимите право записи: chmod go-w ";
    const std::pair<fs::path, std::string> refused[] = {
        {open / "task.qx", "папку <" + open.string() + others + open.string() + ")"},
        {shared / "task.qx", "папку <" + shared.string() + others + shared.string() + ")"},
        // The link leads into a folder others may change.
        {dir / "to-open" / "task.qx", "папку <" + open.string() + others + open.string() + ")"},
        // The link leads to a sound folder, but others may put another link in its place.
        {open / "to-safe" / "task.qx",
         "папку <" + open.string() + others + open.string() + "), в ней ссылка <" + (open / "to-safe").string() + ">"}};
    for (const auto& [file, reason] : refused) {
        EXPECT_FALSE(ReadTaskFile(file.string(), text, why)) << file;
        EXPECT_EQ(why, reason) << file;
        EXPECT_TRUE(text.empty());
    }
    // Another user's folder (only root can make one here).
    if (::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0) {
        EXPECT_FALSE(ReadTaskFile((foreign / "task.qx").string(), text, why));
        EXPECT_EQ(why, "папка <" + foreign.string() + "> принадлежит другому пользователю (65534)");
    }
}

TEST(CommandLine, CalcSum0Periods) {
    const TDateTime today = TDateTime::fromDate(2024, 6, 15);
    const struct {
        std::vector<std::string> args;
        std::optional<TDateTime> check;
        TDateTime begin, end;
    } cases[] = {
        {{"-200+100"}, std::nullopt, today - 200, today + 100},
        {{"-30"}, std::nullopt, today - 30, today},
        {{"01.03.2002"}, std::nullopt, TDateTime::fromDate(2002, 3, 1), today},
        {{"01.03.2002", "31.03.2002"}, std::nullopt, TDateTime::fromDate(2002, 3, 1), TDateTime::fromDate(2002, 3, 31)},
        {{}, std::nullopt, TDateTime(), TDateTime()},
        // An empty period table keeps the period given; a filled one decides.
        {{"-10"}, TDateTime(), today - 10, today},
        {{"-10"}, TDateTime::fromDate(2024, 1, 1), TDateTime::fromDate(2024, 1, 1), today},
    };
    for (const auto& c : cases) {
        const TCalcPeriod p = CalcSum0Period(c.args, today, c.check);
        EXPECT_EQ(p.Begin.Value, c.begin.Value) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(p.End.Value, c.end.Value) << (c.args.empty() ? "" : c.args[0]);
    }
    for (const char* bad : {"-abc", "-5+", "-5+x", "-"})
        EXPECT_THROW(
            {
                try {
                    CalcSum0Period({bad}, today);
                } catch (const std::invalid_argument& e) {
                    EXPECT_NE(std::string(e.what()).find(std::string("Аргумент \"") + bad + "\""), std::string::npos);
                    throw;
                }
            },
            std::invalid_argument)
            << bad;
}

TEST(CommandLine, ReportArgumentsResolveThroughBoundParameters) {
    MainConnectionDatabase base("test.fdb", [](qx::db::Attachment& att) { schema::ensureSchema(att, allSchemaUnits()); });
    base.db.exec({"INSERT INTO ListReports (Id, FileName) VALUES (7, 'Export.frf')",
                  "INSERT INTO ListReports (Id, FileName) VALUES (8, 'O''Brien.frf')"});
    EXPECT_EQ(ResolveReportArg("REPORTFILENAME=Export.frf"), 7);
    EXPECT_EQ(ResolveReportArg("ReportFileName=EXPORT.FRF"), 7);
    EXPECT_EQ(ResolveReportArg("ReportFileName=EXPORT.FRF", false), 0);
    EXPECT_EQ(ResolveReportArg("reportfilename=o'brien.frf"), 8);
    EXPECT_EQ(ResolveReportArg("4566"), 4566);
    EXPECT_EQ(ResolveReportArg("Отчет"), 0);
}

// The real program with command words: the service account logs in, a task
// file of lines that all pass ends with 0, a command that fails is named in
// the protocol and ends nonzero, and nothing runs without credentials.
TEST(CommandLine, TheProgramRunsTaskFilesUnattended) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "дом";
    const std::map<std::string, std::string> env = {{"QUAXEL_HOME", home.string()},
                                                    {"XDG_CONFIG_HOME", (sandbox.root() / "config").string()}};
    ASSERT_EQ(runQuaxel(sandbox, {{"--check"}, env, {}, {}}), 0);
    {
        DemoConnection conn(home);
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserRight) VALUES (77, "
                                "'SERVICE', 'Служба', :Hash, 0, '3=,375,377,')",
                                {{"Hash", qx::db::Value(HashUserPassword("ночь", 2000))}}));
        // A stored script that leaves a file behind.
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO ListScripts (Id, Name, Description, Lang, Script) VALUES (5, 'Nightly', "
                                "'Ночной скрипт', 0, :Text)",
                                {{"Text", qx::db::Value("var L: TStringList; begin L := TStringList.Create; "
                                                        "L.Add('сделано'); L.SaveToFile('" +
                                                        (sandbox.root() / "ночью.txt").string() +
                                                        "'); L.Free; end.")}}));
        // A draft whose kind keeps its reservations, without them.
        for (const char* sql : {"INSERT INTO Moves (Id, RememberTempKartByExit, TypeKart) VALUES (901, 1, 1)",
                                "INSERT INTO Main (Id, DateDoc, Status, IdMoves, IdSpr2) VALUES (901, '05.03.2024', 0, "
                                "901, 7)",
                                "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (901, 901, 5, 3)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    const fs::path credentials = sandbox.root() / "service-account";
    std::ofstream(credentials) << "code=SERVICE\npassword=ночь\n";
    ::chmod(credentials.c_str(), 0600);
    const fs::path passing = sandbox.root() / "ночные задачи.qx";
    std::ofstream(passing) << "// every night\nfr.dat1=01.02.2002\nREM the stored script\nRunScript 5\n";
    const fs::path failing = sandbox.root() / "failing.qx";
    std::ofstream(failing) << "fr.dat1=01.02.2002\nCalcSum0 -200+100\n";

    std::string out, err;
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTE", passing.string()}, env, {}, {}},
                        &out, &err),
              0)
        << out << err;

    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "execute", failing.string()}, env, {}, {}},
                        &out, &err),
              1);
    EXPECT_NE(out.find("не выполнено: строка 2: CalcSum0 -200+100"), std::string::npos) << out << err;
    EXPECT_TRUE(fs::exists(sandbox.root() / "ночью.txt"));

    // A script that is not stored fails the run with the reason.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "RUNSCRIPT", "999"}, env, {}, {}}, &out, &err),
              1);
    EXPECT_NE(out.find("Нет описания скрипта с Id = 999"), std::string::npos) << out << err;

    // A single unknown command: the help text and a failure.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "NOSUCH"}, env, {}, {}}, &out, &err), 1);
    EXPECT_NE(out.find("EXECUTE -  выполнение файла задач"), std::string::npos) << out;
    // The diagnostics steps whose work is built run; the others say so.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTETEST", "GENERATORS"}, env, {}, {}},
                        &out, &err),
              0)
        << out << err;
    // The check of the parallel card index runs unattended.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTETEST", "KARTBYBATCHKOLTEK"}, env, {}, {}},
                        &out, &err),
              0)
        << out << err;
    // A step that a subsystem registers: the draft's reservations come back.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTETEST", "TEMPKART"}, env, {}, {}},
                        &out, &err),
              0)
        << out << err;
    {
        DemoConnection conn(home);
        EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SUM(Kol) FROM TempKart WHERE IdDoc = 901").asInt64(), 3);
    }
    // The goods' summary of receipts is rebuilt unattended.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTETEST", "LABELIN"}, env, {}, {}},
                        &out, &err),
              0)
        << out << err;
    // The shipped quantities of the cost price are checked unattended.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTETEST", "CALCSUM0KOL"}, env, {}, {}},
                        &out, &err),
              0)
        << out << err;
    // A step the command does not name is refused.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTETEST", "NOSUCHSTEP"}, env, {}, {}},
                        &out, &err),
              1);
    EXPECT_NE(out.find("NOSUCHSTEP"), std::string::npos) << out;
    // HELP lists the commands and succeeds.
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "help"}, env, {}, {}}, &out, &err), 0)
        << out << err;
    EXPECT_NE(out.find("EXECUTE -  выполнение файла задач"), std::string::npos) << out;
    EXPECT_EQ(out.find("неизвестная команда"), std::string::npos) << out;
    // In a task file an unknown command is one line naming it, without the help.
    const fs::path unknown = sandbox.root() / "unknown.qx";
    std::ofstream(unknown) << "NOSUCH  1\n";
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTE", unknown.string()}, env, {}, {}},
                        &out, &err),
              1);
    EXPECT_NE(out.find("ОШИБКА: NOSUCH 1: неизвестная команда"), std::string::npos) << out;
    EXPECT_EQ(out.find("EXECUTE -  выполнение файла задач"), std::string::npos) << out;
    // A task file that cannot be read fails with the reason.
    ::chmod(unknown.c_str(), 0);
    if (::access(unknown.c_str(), R_OK) != 0) {
        EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTE", unknown.string()}, env, {}, {}},
                            &out, &err),
                  1);
        EXPECT_NE(out.find("не читается"), std::string::npos) << out;
    }

    // A task file others may change runs nothing.
    const fs::path shared = sandbox.root() / "shared.qx";
    std::ofstream(shared) << "RunScript 5\n";
    ::chmod(shared.c_str(), 0666);
    fs::remove(sandbox.root() / "ночью.txt");
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTE", shared.string()}, env, {}, {}},
                        &out, &err),
              1);
    EXPECT_NE(out.find("не читается: файл могут изменять другие пользователи"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(sandbox.root() / "ночью.txt"));

    // Without valid credentials nothing runs.
    std::ofstream(credentials) << "code=SERVICE\npassword=день\n";
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "EXECUTE", passing.string()}, env, {}, {}},
                        &out, &err),
              1);
    EXPECT_NE(out.find("ОШИБКА: not logged in"), std::string::npos) << out << err;
}

// What goes wrong in an unattended run, at its start or in its commands, is
// on standard error (the journal of a systemd unit keeps it) as well as in
// the home's error log: a task file that is not there, credentials that do
// not log in, an enterprise whose database cannot be opened.
TEST(CommandLine, FailuresOfUnattendedRunsGoToStandardErrorAndTheErrorLog) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "дом";
    const std::map<std::string, std::string> env = {{"QUAXEL_HOME", home.string()},
                                                    {"XDG_CONFIG_HOME", (sandbox.root() / "config").string()}};
    ASSERT_EQ(runQuaxel(sandbox, {{"--check"}, env, {}, {}}), 0);
    ASSERT_EQ(runQuaxel(sandbox, {{"--set-password", "ADMIN", "--password-stdin"}, env, "ночь\n", {}}), 0);
    const fs::path credentials = sandbox.root() / "service-account";
    std::ofstream(credentials) << "code=ADMIN\npassword=ночь\n";
    ::chmod(credentials.c_str(), 0600);
    const fs::path wrong = sandbox.root() / "wrong-account";
    std::ofstream(wrong) << "code=ADMIN\npassword=день\n";
    ::chmod(wrong.c_str(), 0600);
    const fs::path missing = sandbox.root() / "нет такого.qx";
    // An enterprise whose database went away.
    ASSERT_EQ(runQuaxel(sandbox, {{"--create-enterprise", "Broken"}, env, {}, {}}), 0);
    ASSERT_TRUE(fs::remove(home / "Broken.fdb"));
    const struct {
        std::vector<std::string> args;
        std::string error;  // on standard error and in Err.Prt
    } cases[] = {
        {{"--credentials", credentials.string(), "--enterprise", "Demo", "EXECUTE", missing.string()},
         "ОШИБКА: Файл <" + missing.string() + "> не найден"},
        {{"--credentials", wrong.string(), "--enterprise", "Demo", "EXECUTETEST", "GENERATORS"}, "ОШИБКА: not logged in"},
        {{"--credentials", credentials.string(), "--enterprise", "Broken", "EXECUTETEST", "GENERATORS"},
         "Запуск не выполнен: "},
    };
    for (const auto& c : cases) {
        fs::remove(home / "Err.Prt");
        std::string out, err;
        EXPECT_EQ(runQuaxel(sandbox, {c.args, env, {}, {}}, &out, &err), 1) << c.error;
        std::ifstream log(home / "Err.Prt");
        const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(logged.find(c.error), std::string::npos) << c.error << "\n" << logged;
        if (c.error.starts_with("ОШИБКА")) {
            EXPECT_NE(err.find("quaxel: " + c.error), std::string::npos) << c.error << "\n" << err;
        } else {
            // The start's failure: its text, as the log has it, on standard error.
            const size_t at = logged.find(c.error);
            ASSERT_NE(at, std::string::npos);
            const std::string text = logged.substr(at + c.error.size(), 40);
            EXPECT_NE(err.find(text), std::string::npos) << text << "\n" << err;
        }
    }
}

// APPLYALLDOCPRICE applies the approved price-change documents whose moment
// has come and ends with 0 only when every one of them was applied.
TEST(CommandLine, ApplyAllDocPriceAppliesTheDueDocuments) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "дом";
    const std::map<std::string, std::string> env = {{"QUAXEL_HOME", home.string()},
                                                    {"XDG_CONFIG_HOME", (sandbox.root() / "config").string()}};
    ASSERT_EQ(runQuaxel(sandbox, {{"--check"}, env, {}, {}}), 0);
    DemoConnection conn(home);
    auto run = [](const std::string& sql) { EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql; };
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserRight) VALUES (78, "
                            "'PRICES', 'Цены', :Hash, 0, '3=,315,')",
                            {{"Hash", qx::db::Value(HashUserPassword("цены", 2000))}}));
    for (const char* sql : {"ALTER TABLE LabelCena ADD CenaPrice1 NMONEY", "ALTER TABLE DocPriceRow ADD CenaPrice1 NMONEY",
                            "ALTER TABLE DocPriceRow ADD OldCenaPrice1 NMONEY"}) {
        std::string error;  // a column the new enterprise has already is as good
        CommonQueryErr(MainConnectionName, sql, error);
    }
    for (const char* sql :
         {"UPDATE OR INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (GEN_ID(CommonSetting, "
          "1), 'ПРАЙС', 'NPRICE', 2, '1') MATCHING (Section, VarName)",
          "INSERT INTO Label (Id, Code, FullName) VALUES (901, 'P1', 'Персики')",
          "UPDATE OR INSERT INTO Shops (Id, Name) VALUES (9, 'Цены') MATCHING (Id)",
          "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1) VALUES (901, 9, 10)",
          "INSERT INTO DocPrice (Id, NDoc, VidDoc, Status, ListIdShops, DateDoc, DateApply) "
          "VALUES (1, '1', 1, 1, ',9,', '01.01.2020', '01.01.2020')",
          "INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel, CenaPrice1, OldCenaPrice1) VALUES (1, 1, 901, 12, 10)",
          "INSERT INTO DocPrice (Id, NDoc, VidDoc, Status, ListIdShops, DateDoc, DateApply) "
          "VALUES (2, '2', 1, 1, ',9,', '01.01.2020', '01.01.2099')"})
        run(sql);
    auto stored = [] { return SelectOneValue(MainConnectionName, "SELECT CenaPrice1 FROM LabelCena WHERE IdLabel = 901").asDouble(); };
    const fs::path credentials = sandbox.root() / "prices-account";
    std::ofstream(credentials) << "code=PRICES\npassword=цены\n";
    ::chmod(credentials.c_str(), 0600);
    conn.Close();
    std::string out, err;
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "APPLYALLDOCPRICE"}, env, {}, {}}, &out, &err), 0)
        << out << err;
    conn.Open();
    EXPECT_EQ(stored(), 12);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT LIST(Status) FROM (SELECT Status FROM DocPrice ORDER BY Id)")
                  .asString(),
              "2,1");
    // A due document that cannot be applied fails the run and stays approved.
    run("UPDATE DocPrice SET DateApply = '01.01.2021' WHERE Id = 2");
    run("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel, CenaPrice1, OldCenaPrice1) VALUES (2, 2, 901, 13, 12)");
    run("CREATE EXCEPTION PricesCommandFail 'no prices today'");
    run("CREATE TRIGGER PricesCommandFail FOR LabelCena BEFORE UPDATE AS BEGIN EXCEPTION PricesCommandFail; END");
    conn.Close();
    EXPECT_EQ(runQuaxel(sandbox, {{"--credentials", credentials.string(), "APPLYALLDOCPRICE"}, env, {}, {}}, &out, &err), 1)
        << out << err;
    EXPECT_NE(out.find("no prices today"), std::string::npos) << out;
    conn.Open();
    EXPECT_EQ(stored(), 12);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM DocPrice WHERE Id = 2").asInt64(), 1);
    conn.Close();
}

// The runs that a module declares as processes run unattended as their
// windows do: entries for a period, a text import whose files are moved
// once imported; a refusal (missing values, a condition without the right)
// and a failure end nonzero with the reason, and every run that started is
// a line of the action log.
TEST(CommandLine, DeclaredProcessesRunUnattended) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "дом";
    const std::map<std::string, std::string> env = {{"QUAXEL_HOME", home.string()},
                                                    {"XDG_CONFIG_HOME", (sandbox.root() / "config").string()}};
    ASSERT_EQ(runQuaxel(sandbox, {{"--check"}, env, {}, {}}), 0);
    DemoConnection conn(home);
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserRight) VALUES (79, "
                            "'NIGHT', 'Ночь', :Hash, 0, '3=,308,322,393,')",
                            {{"Hash", qx::db::Value(HashUserPassword("ночь", 2000))}}));
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "UPDATE OR INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES "
                            "(GEN_ID(CommonSetting, 1), 'ПРОТОКОЛЫ', 'DOWRITETEXTPROTOKOLTOBASE', 0, 'Да') "
                            "MATCHING (Section, VarName)"));
    conn.Close();
    const fs::path credentials = sandbox.root() / "night-account";
    std::ofstream(credentials) << "code=NIGHT\npassword=ночь\n";
    ::chmod(credentials.c_str(), 0600);
    const fs::path in = sandbox.root() / "in", done = sandbox.root() / "done";
    fs::create_directories(in);
    fs::create_directories(done);
    // Exchange files are single-byte text (a file in UTF-8 is refused).
    std::ofstream(in / "b.txt") << qx::os::utf8ToCp1251("REM ночная выгрузка\r\n");
    std::ofstream(in / "a.TXT") << qx::os::utf8ToCp1251("REM ночная выгрузка\r\n");
    std::ofstream(done / "a.TXT") << qx::os::utf8ToCp1251("старый\r\n");

    std::string out, err;
    auto run = [&](std::vector<std::string> words) {
        words.insert(words.begin(), {"--credentials", credentials.string()});
        return runQuaxel(sandbox, {words, env, {}, {}}, &out, &err);
    };
    EXPECT_EQ(run({"GENOPER", "01.03.2024", "31.03.2024", "/TypeOperList=35,435"}), 0) << out << err;
    EXPECT_NE(out.find("Документов: 0"), std::string::npos) << out;
    EXPECT_EQ(run({"IMPORTFROMTEXTFILE", (in / "*.txt").string(), "/NOSHOW", "/MOVEAFTERIMPORT", done.string(),
                   "REPLACE"}),
              0)
        << out << err;
    EXPECT_TRUE(fs::is_empty(in));
    std::ifstream moved(done / "a.TXT");
    std::string first;
    std::getline(moved, first);
    EXPECT_EQ(qx::os::cp1251ToUtf8(first), "REM ночная выгрузка\r");
    EXPECT_TRUE(fs::exists(done / "b.txt"));

    const struct {
        std::vector<std::string> words;
        std::string why;
    } refused[] = {
        {{"GENOPER"}, "ОШИБКА: GENOPER: не указан параметр <Период>"},
        {{"GENOPER", "01.03.2024", "31.03.2024", "/FILTER=BuhState=0"},
         "ОШИБКА: GENOPER: параметр <Дополнительный фильтр> разрешен только с правом на раздел 379"},
        {{"GENOPER", "31.03.2024", "01.03.2024"}, "начало периода позже его конца"},
        {{"IMPORTFROMTEXTFILE", (in / "*.txt").string()}, "ОШИБКА: IMPORTFROMTEXTFILE: Файл <"},
        {{"CALCSUM0", "-30", "SHOPS=1,x"}, "ОШИБКА: CALCSUM0: параметр <Группы объектов учета>"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(run(r.words), 1) << r.why;
        EXPECT_NE(out.find(r.why), std::string::npos) << out << err;
    }
    // The cost price prints its protocol; a group the enterprise does not
    // have is skipped.
    EXPECT_EQ(run({"CALCSUM0", "-30+1", "SHOPS=1"}), 0) << out << err;
    EXPECT_NE(out.find("  ************  Завершена программа расчета себестоимости:  "), std::string::npos) << out;
    conn.Open();
    const qx::db::Value runs =
        SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM BaseAction WHERE IdAction IN (308, 322, 393)");
    // The runs that started: two that did their work, the failed import and
    // the calculation, which also stores its protocol when it starts and
    // when it ends.
    EXPECT_EQ(runs.asInt64(), 6);
    // With "Разрешен  вызов  из  командной  строки" off the cost price is
    // refused unattended.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "UPDATE OR INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES "
                            "(GEN_ID(CommonSetting, 1), 'СЕБЕСТОИМОСТЬ', 'UseCommandLine', 0, 'Нет') "
                            "MATCHING (Section, VarName)"));
    conn.Close();
    EXPECT_EQ(run({"CALCSUM0", "-30+1", "SHOPS=1"}), 1) << out << err;
    EXPECT_NE(out.find("Запрещен запуск расчета себестоимости из командной строки"), std::string::npos) << out << err;
}

} // namespace
