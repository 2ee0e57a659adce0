// Two workstations (two processes of this program) on one database: two
// imports of one exchange file at once, one after the other, one killed
// half-way, and an import while the exporter appends to the file. Each round
// ends with the invariants of the database as SQL: no origin twice (of a
// document, a goods item or an accounting entry), every document with all
// its rows, the stock equal to the posted rows.

#include "exchange/ImportTextProcess.h"
#include "exchange/ImportTextUnit.h"
#include "ImportWorkstation.h"

#include "core/data/DeadLockMessage.h"
#include "core/data/FileUtils.h"
#include "exchange/ImportSettings.h"
#include "platform/os/CodePage.h"
#include "shell/ProcessRunner.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using I = TcsImportFromTextFile;

namespace {

constexpr int kRows = 5;

// A receipt of the other base (7): kRows rows of its own goods item into a
// warehouse section of its own (8300 + N), posted on import. (Documents of
// one section would wait for each other's balance while both imports run:
// that is the posting's race, not the import's.) Goods items are imported
// by their origin: an item of this base (1) is named by its own id.
std::vector<std::string> document(int N) {
    std::vector<std::string> lines = {"MAIN.ID=7_" + std::to_string(N) +
                                      ";MAIN.DATEDOC=15.01.2026;MAIN.IDTYPE1=831;MAIN.IDSPR1=" + std::to_string(8300 + N) +
                                      ";MAIN.IDTYPE2=833;MAIN.IDMOVES=831;MAIN.STATUS=1;MAIN.NDOC=" + std::to_string(N) + ";"};
    for (int r = 1; r <= kRows; ++r)
        lines.push_back("DOC.IDLABEL=1_" + std::to_string(8300 + N) + ";DOC.KOL=" + std::to_string(r) +
                        ";DOC.CENA=2;DOC.IDINOWNER=" + std::to_string(N * 10 + r) + ";");
    return lines;
}
constexpr int kLinesPerDocument = 1 + kRows;

// Before the documents, records of the other base that no document holds:
// a new goods item and an accounting entry.
const std::vector<std::string> kRecords = {
    "LABEL.ID=7_900;LABEL.IDCATEGORY=831;LABEL.CODE=R900;LABEL.FULLNAME=RACE ITEM;",
    "BUHOPER.ID=7_500;BUHOPER.IDBOOK=0;BUHOPER.SUMMA=10;BUHOPER.NAME=RACE ENTRY;"};

class ImportRaceTest : public TradeCoreFixture {
protected:
    static constexpr int kDocuments = 6;
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        std::vector<std::string> setup = {
            "INSERT INTO DefineSpr (Id, Name, Status) VALUES (832, 'Склады гонок', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (831, 'RSKL', 'Склад', 1, 832, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (833, 'RPOST', 'Поставщики', 0, 0, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (831, 'Приход', '+', 0, 831)",
            "INSERT INTO LabelCategory (Id, Name, Status) VALUES (831, 'Товары гонок', 0)",
        };
        for (int n = 1; n <= 12; ++n)
            setup.push_back("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (" +
                            std::to_string(8300 + n) + ", 'G" + std::to_string(n) + "', 'Товар " + std::to_string(n) +
                            "', 'ТОВАР', 'шт', 0)");
        for (int n = 1; n <= 12; ++n)
            setup.push_back("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (" + std::to_string(8300 + n) +
                            ", 832, 'S" + std::to_string(n) + "', 'Склад " + std::to_string(n) + "', 0)");
        for (const std::string& sql : setup) EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        shop->TempDir = (dir.path() / "tmp").string() + "/";
        fs::create_directories(dir.path() / "tmp");
        shop->IdOwnerBase = 1;
        user.Rights.SetText("3=,393,\r\n");
        // Stored (in this suite's own database), so that the other
        // workstation reads it too. Read first: the read makes the
        // setting's row that the write then changes.
        std::string made;
        settings.ReadString("ИМПОРТ", "ImportLabelByKey", made, "", "");
        settings.WriteValue("ИМПОРТ", "ImportLabelByKey", "0", "");
        ReadImportSettings(*shop);
        for (const char* sql : {"DELETE FROM Doc WHERE IdDoc IN (SELECT Id FROM Main WHERE IdOwnerDoc = 7)",
                                "DELETE FROM Main WHERE IdOwnerDoc = 7", "DELETE FROM Kart WHERE IdSection BETWEEN 8301 AND 8312",
                                "DELETE FROM Label WHERE IdOwner = 7", "DELETE FROM BuhOper WHERE IdOwner = 7",
                                "DELETE FROM EditedRecord"})
            exec(sql);
    }

    fs::path file(const std::string& Name, int Documents) {
        const fs::path p = dir.path() / Name;
        std::ofstream out(p, std::ios::binary);
        for (const std::string& l : kRecords) out << l << "\r\n";
        for (int n = 1; n <= Documents; ++n)
            for (const std::string& l : document(n)) out << l << "\r\n";
        return p;
    }
    std::unique_ptr<I> import(const fs::path& File) {
        auto i = std::make_unique<I>(*shop);
        i->ImportFiles(File.string(), false);
        return i;
    }
    bool runProcess(const std::vector<std::string>& Words, std::vector<std::string>& Protocol,
                    std::function<bool()> Cancelled = {}) {
        static const qx::modules::Process process = ImportTextProcess();
        return RunProcess(process, ProcessValuesFromWords(process, Words), *shop, user, {.Cancelled = Cancelled}, Protocol);
    }
    static int64_t number(const std::string& Sql) { return value(Sql).isNull() ? 0 : value(Sql).asInt64(); }

    // The invariants of the database after a round, for the documents
    // 1..Documents of the other base.
    void expectInvariants(int Documents, bool AllPosted) {
        // No origin twice.
        EXPECT_EQ(number("SELECT COUNT(*) FROM (SELECT IdOwnerDoc, IdInOwner FROM Main WHERE IdOwnerDoc = 7 "
                         "GROUP BY IdOwnerDoc, IdInOwner HAVING COUNT(*) > 1)"),
                  0);
        for (const char* table : {"Label", "BuhOper"})
            EXPECT_EQ(number(std::string("SELECT COUNT(*) FROM (SELECT IdOwner, IdInOwner FROM ") + table +
                             " WHERE IdOwner = 7 GROUP BY IdOwner, IdInOwner HAVING COUNT(*) > 1)"),
                      0)
                << table;
        EXPECT_EQ(number("SELECT COUNT(*) FROM Main WHERE IdOwnerDoc = 7"), Documents);
        // Every document with all its rows, and no row without its document.
        EXPECT_EQ(number("SELECT COUNT(*) FROM Main m WHERE m.IdOwnerDoc = 7 AND (SELECT COUNT(*) FROM Doc d WHERE "
                         "d.IdDoc = m.Id) <> " + std::to_string(kRows)),
                  0);
        EXPECT_EQ(number("SELECT COUNT(*) FROM Doc d WHERE d.IdLabel BETWEEN 8301 AND 8312 AND NOT EXISTS "
                         "(SELECT 1 FROM Main m WHERE m.Id = d.IdDoc)"),
                  0);
        // The stock of each goods item in each section is its posted rows.
        EXPECT_EQ(number("SELECT COUNT(*) FROM Label l CROSS JOIN CommonSpr s WHERE l.Id BETWEEN 8301 AND 8312 AND "
                         "s.Id BETWEEN 8301 AND 8312 AND "
                         "COALESCE((SELECT SUM(k.KolTek) FROM Kart k WHERE k.IdLabel = l.Id AND k.IdSection = s.Id), 0) <> "
                         "COALESCE((SELECT SUM(d.Kol) FROM Doc d JOIN Main m ON m.Id = d.IdDoc WHERE d.IdLabel = l.Id AND "
                         "m.Status >= 1 AND m.IdSpr1 = s.Id), 0)"),
                  0);
        if (AllPosted) {
            EXPECT_EQ(number("SELECT COUNT(*) FROM Main WHERE IdOwnerDoc = 7 AND Status = 1"), Documents);
        }
    }
    static std::string joined(const std::vector<std::string>& Lines) {
        std::string s;
        for (const std::string& l : Lines) s += l + "\n";
        return s;
    }

    qx::test::TempDir dir{"quaxel-import-race"};
};

// The other workstation stops with the file's new goods item, its entry and
// its first documents written, not yet committed; this one imports the same
// file meanwhile, then the other goes on. This one finds those records
// taken, says so and keeps the file; the other finds the rest committed and
// rewrites them. Nobody writes a record twice, and a third import, after
// both, finds them all.
TEST_F(ImportRaceTest, TwoImportsOfOneFileAtOnceWriteEachDocumentOnceAndAThirdCompletesIt) {
    const fs::path f = file("same.txt", kDocuments);
    // Paused before the first row of the fourth document: the item, the
    // entry, three documents and the fourth's header written.
    import_race::Workstation other(dir.path() / "other", conn->Params, "import", f.string(),
                                   int(kRecords.size()) + 3 * kLinesPerDocument + 2);
    ASSERT_TRUE(other.waitFor("paused")) << other.output();

    auto here = import(f);
    EXPECT_FALSE(here->FullyImported());
    const std::string protocol = joined(here->Protocol);
    for (const char* record : {"Карточка ТМЦ 7_900", "Проводка 7_500"})
        EXPECT_NE(protocol.find(std::string("***** ") + record +
                                " в это время импортируется другим рабочим местом: здесь пропущена, файл нужно "
                                "импортировать повторно"),
                  std::string::npos)
            << protocol;
    for (int n = 1; n <= 4; ++n)
        EXPECT_NE(protocol.find("***** Документ 7_" + std::to_string(n) +
                                " в это время импортируется другим рабочим местом: здесь пропущен, файл нужно "
                                "импортировать повторно"),
                  std::string::npos)
            << protocol;

    other.signal("go");
    ASSERT_TRUE(other.waitFor("done")) << other.output();
    // The other finds the documents this one committed meanwhile and
    // rewrites them as a second import of the file does.
    const std::vector<std::string> done = other.lines("done");
    ASSERT_FALSE(done.empty()) << other.output();
    EXPECT_EQ(done.front(), "1") << joined(done);
    expectInvariants(kDocuments, true);

    // One after the other: the kept file goes in whole now.
    auto again = import(f);
    EXPECT_TRUE(again->FullyImported()) << joined(again->Protocol);
    expectInvariants(kDocuments, true);
    EXPECT_EQ(number("SELECT COUNT(*) FROM Label WHERE IdOwner = 7 AND IdInOwner = 900"), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM BuhOper WHERE IdOwner = 7 AND IdInOwner = 500"), 1);
}

// The other workstation dies (SIGKILL) with its first documents written and
// not committed: nothing of them stays, and the import here takes them all.
TEST_F(ImportRaceTest, AnImportKilledHalfWayLeavesNothingAndTheNextTakesTheWholeFile) {
    const fs::path f = file("killed.txt", kDocuments);
    {
        import_race::Workstation other(dir.path() / "other", conn->Params, "import", f.string(),
                                   int(kRecords.size()) + 3 * kLinesPerDocument + 2);
        ASSERT_TRUE(other.waitFor("paused")) << other.output();
        other.kill();
    }
    expectInvariants(0, false);
    auto here = import(f);
    EXPECT_TRUE(here->FullyImported()) << joined(here->Protocol);
    expectInvariants(kDocuments, true);
}

// The exporter appends documents while an import with /DELETEAFTERIMPORT
// runs: a document appended after the file was read keeps the file (it is
// the next import's), and a document the exporter is writing under the
// file's lock is read whole, never in part. In the end every document is
// there once with all its rows, and the file is gone.
TEST_F(ImportRaceTest, AFileTheExporterAppendsToIsNeitherDeletedUnreadNorReadInPart) {
    const fs::path f = dir.path() / "export.txt";
    import_race::Workstation exporter(dir.path() / "exporter", conn->Params, "export", f.string());
    auto append = [&](int N) {
        exporter.signal("append-" + std::to_string(N), joined(document(N)));
        ASSERT_TRUE(exporter.waitFor("appended-" + std::to_string(N))) << exporter.output();
    };
    for (int n = 1; n <= 3; ++n) append(n);

    // Halfway through the import the exporter adds a fourth document.
    int polled = 0;
    std::vector<std::string> protocol;
    const bool first = runProcess({"IMPORTFROMTEXTFILE", f.string(), "/NOSHOW", "/DELETEAFTERIMPORT"}, protocol, [&] {
        if (++polled == kLinesPerDocument + 2) append(4);
        return false;
    });
    EXPECT_TRUE(first) << joined(protocol);
    ASSERT_TRUE(fs::exists(f)) << joined(protocol);
    EXPECT_NE(joined(protocol).find("Файл <" + f.string() + "> оставлен на месте: файл изменился после чтения"),
              std::string::npos)
        << joined(protocol);
    expectInvariants(3, true);

    // The exporter is writing the fifth document, its lock held, when the
    // next import starts: the import waits and reads it whole.
    exporter.signal("hold-5", joined(document(5)));
    ASSERT_TRUE(exporter.waitFor("holding-5")) << exporter.output();
    protocol.clear();
    EXPECT_TRUE(runProcess({"IMPORTFROMTEXTFILE", f.string(), "/NOSHOW", "/DELETEAFTERIMPORT"}, protocol))
        << joined(protocol);
    EXPECT_FALSE(fs::exists(f)) << joined(protocol);
    expectInvariants(5, true);
}

// A posting that fails half-way, its section's balance held by another
// workstation, takes back what it did: the stock stays the posted rows, the
// document a draft, and the file is not taken as imported. Once the other
// lets go, the file goes in whole.
TEST_F(ImportRaceTest, APostingThatFailsHalfWayLeavesNoStockBehindAndKeepsTheFile) {
    const fs::path f = file("held.txt", 1);
    const int retries = DeadLockRetryCount;
    DeadLockRetryCount = 1;
    {
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction holding(other);
        other.executeImmediate(holding, "UPDATE CommonSpr SET CurrentSaldo = CurrentSaldo WHERE Id = 8301");
        auto here = import(f);
        EXPECT_FALSE(here->FullyImported());
        EXPECT_NE(joined(here->Protocol).find("***** Документ не проведен при импорте: "), std::string::npos)
            << joined(here->Protocol);
        EXPECT_EQ(number("SELECT Status FROM Main WHERE IdOwnerDoc = 7 AND IdInOwner = 1"), 0);
        holding.rollback();
    }
    DeadLockRetryCount = retries;
    expectInvariants(1, false);
    auto again = import(f);
    EXPECT_TRUE(again->FullyImported()) << joined(again->Protocol);
    expectInvariants(1, true);
}

// The other workstation's side of the races above: skipped unless one of
// them started this program as that workstation.
TEST(ImportWorkstationProcess, Runs) {
    const char* folderText = std::getenv("QX_IMPORT_DIR");
    if (!folderText) GTEST_SKIP() << "the import races run it as their second workstation";
    const fs::path folder = folderText;
    const std::string mode = std::getenv("QX_IMPORT_MODE"), target = std::getenv("QX_IMPORT_FILE");
    if (mode == "export") {
        // The document save's text copy: each document one block under the
        // file's lock.
        for (int n = 1;; ++n) {
            const std::string name = std::to_string(n);
            while (!fs::exists(folder / ("append-" + name)) && !fs::exists(folder / ("hold-" + name)))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const bool hold = fs::exists(folder / ("hold-" + name));
            std::ifstream in(folder / ((hold ? "hold-" : "append-") + name), std::ios::binary);
            std::vector<std::string> lines;
            for (std::string l; std::getline(in, l);) lines.push_back(l + "\r");
            if (!hold) {
                ASSERT_TRUE(AppendBlockToLog(target, lines));
                std::ofstream(folder / ("appended-" + name)) << "1";
                continue;
            }
            const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            auto write = [&](size_t From, size_t To) {
                for (size_t i = From; i < To; ++i) {
                    const std::string l = lines[i] + "\n";
                    ASSERT_EQ(::write(fd, l.data(), l.size()), ssize_t(l.size()));
                }
            };
            write(0, lines.size() / 2);
            std::ofstream(folder / ("holding-" + name)) << "1";
            // The importer started after "holding" meets the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            write(lines.size() / 2, lines.size());
            ::close(fd);
        }
    }
    TqxSqlConnection c{MainConnectionName};
    c.Params.database = std::getenv("QX_IMPORT_DB");
    c.Params.user = std::getenv("QX_IMPORT_USER");
    c.Params.password = std::getenv("QX_IMPORT_PASSWORD");
    c.IsROSupported = true;
    c.IsCustomSupported = true;
    c.Open();
    MainConnection = &c;
    const MessageHandler previous = SetMessageHandler([](const MessageRequest&) { return 1; });
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    settings.GenId = &gen;
    csCommonSetting = &settings;
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 1;
    user.ComputerName = "SKLAD9";
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = &c;
    shop.GenId = &gen;
    shop.User = &user;
    shop.csCommonSetting = &settings;
    shop.ComputerName = "SKLAD9";
    shop.IdOwnerBase = 1;
    shop.TempDir = folder.string() + "/";
    ReadImportSettings(shop);
    {
        I import(shop);
        const int pauseAt = std::atoi(std::getenv("QX_IMPORT_PAUSE"));
        int polled = 0;
        import.Cancelled = [&] {
            if (++polled == pauseAt) {
                std::ofstream(folder / "paused") << "1";
                while (!fs::exists(folder / "go")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return false;
        };
        import.ImportFiles(target, false);
        std::ofstream out(folder / "done.part");
        out << (import.FullyImported() ? "1" : "0") << "\n";
        for (const std::string& l : import.Protocol) out << l << "\n";
        out.close();
        fs::rename(folder / "done.part", folder / "done");
    }
    SetMessageHandler(previous);
    csCommonSetting = nullptr;
    MainConnection = nullptr;
}

} // namespace
