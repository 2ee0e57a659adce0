/*
 * Runs TcsReport from a row of ListReports to what comes out of it: a preview window, a print
 * file, an exported file, a table row or a message box. The fixture fills the list, writes
 * templates into a temporary folder and replaces the message handler, the print backend and the
 * print dialog, so results can be counted without a user or a printer. Tests steer the manager
 * through ReportVariables(), MainShop and the user's rights; the first two are global and some
 * values in them are used up by a run. A second fixture adds clicks in the preview, common
 * variables and the manager's own functions, while a few tests call static parsers directly.
 */
#include "reports/csReport.h"
#include "reports/SmtpSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/report/ReportPrint.h"
#include "core/report/ReportFunctions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Printing.h"
#include "reports/ReportUserFunctions.h"
#include "core/report/ReportMail.h"
#include "core/report/ReportStyles.h"
#include "reports/SelReport.h"
#include "reports/ReportClickMarkup.h"
#include "reports/PrintFormSetting.h"
#include "reports/ReportBatchCommands.h"
#include "core/data/ModifySettingU.h"
#include "references/SystemAnyTables.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "ui/base/FormQuery.h"
#include "core/data/Module.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FileDialog.h"
#include "ui/base/InfoMemo.h"
#include "core/data/GenId.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/SmtpSink.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::report;
using namespace qx::ui;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the \r\n pairs that several tests compare. A file that cannot be opened gives
// an empty text.
std::string fileText(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the first value of the first row, so it also serves to fetch a single Id and not just a
// COUNT.
int count(const std::string& sql) {
    return int(SelectOneValue(MainConnectionName, sql).asInt64());
}

// Section 80 holds reports of every output method over two templates of
// one and two pages.
class csReportTest : public EnterpriseDatabaseFixture {
protected:
    // Database rows come first, then templates, report variables, user and shop, the manager, and
    // last the handlers that catch boxes and printing. A test changes what it needs after this.
    void SetUp() override {
        app().reset();
        // TypeReport picks the default output: 0 previews, 1 prints, 2 writes a file, 3 is a
        // batch, 4 and 5 are a dialog and a script whose id stands inside FileName, 10 is a
        // second-layer template. Row 85 names a template that is not written below, and row 89 has
        // Status -1.
        for (const char* sql :
             {"DELETE FROM ListReports", "DELETE FROM DocAction", "DELETE FROM USEROPERATION",
              "DELETE FROM PreviewReportList", "DELETE FROM REPORTPRINTACTION",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (80, 0, 'Склад', '', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (81, 80, 'Остатки', 'one.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, ReportExpr) VALUES (82, 80, 'Акт', "
              "'one.frf', 1, 0, 'WRITEDOCACTION=TRUE\nWRITEPRINTACTION=TRUE')",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (83, 80, 'Файл', 'two.frf', 2, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, ReportExpr) VALUES (84, 80, "
              "'Кэш', 'cached.frf', 0, 0, 'ISCASHED=TRUE')",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (85, 80, 'Нет файла', 'none.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (86, 80, 'Скрипт', 'Скрипт (Id=17)', 5, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (87, 80, 'Диалог', "
              "'Диалоговая форма (Id=9)', 4, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (88, 80, 'Чужой', "
              "'/etc/passwd', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (89, 80, 'Закрытый', "
              "'one.frf', 0, -1)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, ReportExpr) VALUES (90, 80, "
              "'Накладная', 'two.frf', 0, 0, 'WRITEDOCACTION=TRUE\nWRITEPRINTACTION=TRUE')",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (91, 80, 'Пакет', "
              "'batch.frf', 3, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (92, 80, 'Стили', "
              "'styled.frf', 10, 0)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        writeTemplate("one.frf", 1, "Первый");
        writeTemplate("two.frf", 2, "Второй");
        writeTemplate("cached.frf", 1, "Старый");
        ReportVariables().Set("ReportPath", ::Variant(dir.path().string()));
        // With an empty TableName the print history is written under MAIN, with the id taken from
        // IdDoc; the history tests count on both values.
        ReportVariables().Set("TableName", ::Variant(std::string()));
        ReportVariables().Set("IdDoc", ::Variant(std::string("512")));
        user.DataBaseName = MainConnectionName;
        user.UserId = 3;
        // The ids stand between commas, the first and last included. Tests narrow this list to
        // take a right away.
        user.ReportRights.SetText(",80,81,82,83,84,85,86,87,88,89,90,91,92,");
        shop.User = &user;
        MainShop = &shop;
        manager.DataBaseName = MainConnectionName;
        manager.SetSysReportPath(dir.path().string());
        manager.UserId = 3;
        manager.ComputerName = "kassa1";
        manager.TempDir = dir.path().string();
        // The handler keeps the text and gives the default answer, so no test waits for a click
        // and the boxes can be compared as a list.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        // The backend writes its jobs into the print folder and offers two printer names, which
        // the queue settings of the tests refer to.
        previousBackend = SetPrintBackend(MakeFolderBackend((dir / "print").string(), {"Склад", "Бухгалтерия"}));
        previousRunner = setPrintDialogRunner([](PrintDialogRequest&) { return true; });
    }
    // Windows are dropped while the manager, shop and user still exist, since the fixture's
    // members are destroyed after TearDown. The global handlers go back before that, because the
    // message handler captures this object.
    void TearDown() override {
        setPrintDialogRunner(previousRunner);
        SetPrintBackend(previousBackend);
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        app().reset();
    }
    // A template of `pages` pages, each with one memo of the text.
    void writeTemplate(const std::string& name, int pages, const std::string& text,
                       const std::function<void(TfrReport&)>& change = {}) {
        TfrReport r;
        for (int i = 0; i < pages; ++i) {
            TfrPage& p = r.AddPage();
            // Names are numbered from 0 and texts from 1: page two of "Второй" holds Title1 and
            // Caption1 with the text "Второй 2". Tests find the memo by the name Caption0.
            auto* b = p.Add<TfrBandView>("Title" + std::to_string(i));
            b->Type = BandType::ReportTitle;
            b->SetBounds(0, 0, 500, 20);
            auto* m = p.Add<TfrMemoView>("Caption" + std::to_string(i));
            m->SetBounds(0, 0, 300, 20);
            m->Memo = {text + " " + std::to_string(i + 1)};
        }
        // The callback sees the finished report just before saving, so it can alter objects
        // created above. An empty function is the default and is skipped.
        if (change) change(r);
        r.SaveToFile((dir / name).string());
    }
    // A one-page template whose lines are memos one under the other.
    void writeLines(const std::string& name, const std::vector<std::string>& lines) {
        TfrReport r;
        TfrPage& p = r.AddPage();
        auto* b = p.Add<TfrBandView>("Title");
        b->Type = BandType::ReportTitle;
        // The band takes 30 units a line and the memos are 20 high, so they stay inside it: with
        // four lines the band is 120 high and the last memo spans 90 to 110.
        b->SetBounds(0, 0, 700, 30.0 * double(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            auto* m = p.Add<TfrMemoView>("Line" + std::to_string(i));
            m->SetBounds(0, 30.0 * double(i), 650, 20);
            m->Memo = {lines[i]};
        }
        r.SaveToFile((dir / name).string());
    }
    // Gives nullptr when no preview is open. The window belongs to the application, so the pointer
    // must be fetched anew after app().reset() or another run.
    static TfrPreviewForm* firstPreview() {
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrPreviewForm*>(f)) return p;
        return nullptr;
    }
    // The folder need not exist while nothing has been printed; that counts as 0 files.
    int printedFiles() const {
        int n = 0;
        if (fs::exists(dir / "print"))
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "print")) ++n;
        return n;
    }
    // Title and page count together tell which report is shown and with how many copies, so tests
    // compare whole lists of these pairs.
    static std::vector<std::pair<std::string, int>> previews() {
        std::vector<std::pair<std::string, int>> shown;
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrPreviewForm*>(f)) shown.push_back({p->Title(), p->Prepared().PageCount()});
        return shown;
    }

    // Declared first and therefore destroyed last: the folder outlasts the manager and the print
    // backend that use paths in it.
    qx::test::TempDir dir;
    TUser user;
    TShop shop;
    TcsReport manager;
    MessageHandler previousHandler;
    std::shared_ptr<PrintBackend> previousBackend;
    PrintDialogRunner previousRunner;
    std::vector<std::string> boxes;
};

TEST_F(csReportTest, ActionFollowsTheOutputMethodUnlessKeptOrOnTheCommandLine) {
    struct Case {
        int requested, type;
        bool commandLine;
        int action;
    };
    // The output method replaces a preview request: type 1 turns 2 into 0, type 2 turns it into 3.
    // Types 11 and 14 act like 1 and 4. Requests 1, 3 and 12 stay as asked for with types 0 and 1,
    // whereas 4 and 6 stay on the command line and otherwise count as 2. Types 5 and 6 win even
    // over a kept request: 1 with type 5 gives 10, and 7 with type 6 gives 11 on the command line
    // too.
    for (const Case& c : {Case{2, 0, false, 2}, Case{2, 1, false, 0}, Case{2, 2, false, 3}, Case{2, 3, false, 5},
                          Case{2, 4, false, 9}, Case{2, 5, false, 10}, Case{2, 6, false, 11}, Case{2, 11, false, 0},
                          Case{2, 14, false, 9}, Case{1, 1, false, 1}, Case{1, 5, false, 10}, Case{3, 0, false, 3},
                          Case{12, 1, false, 12}, Case{4, 0, false, 2}, Case{6, 1, false, 0}, Case{6, 1, true, 6},
                          Case{4, 0, true, 4}, Case{7, 6, true, 11}}) {
        manager.CommandLine = c.commandLine;
        EXPECT_EQ(manager.ChooseAction(c.requested, c.type), c.action)
            << c.requested << " " << c.type << " " << c.commandLine;
    }
    // The number is read from the "(Id=...)" part of the stored name; text that is no number gives
    // 0.
    EXPECT_EQ(TcsReport::IdOfFileName("Диалоговая форма (Id=9)"), 9);
    EXPECT_EQ(TcsReport::IdOfFileName("Скрипт (Id=12)"), 12);
    EXPECT_EQ(TcsReport::IdOfFileName("Скрипт (Id=x)"), 0);
}

TEST_F(csReportTest, PreviewShowsTheReportAndLogsTheRun) {
    manager.WriteReportUses = true;
    EXPECT_TRUE(manager.PreviewReport(81));
    EXPECT_EQ(previews(), (std::vector<std::pair<std::string, int>>{{"Остатки", 1}}));
    // DATEEND is filled as well, so the row is completed and not just opened when the run starts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM USEROPERATION WHERE IDDOC = 81 AND USERID = 3 AND COMPUTERNAME = 'kassa1' "
                    "AND NAME = 'ПОЛУЧЕНИЕ ОТЧЕТА' AND DATEEND IS NOT NULL"),
              1);
    // The run leaves the report's name in the global variables, where templates can read it.
    EXPECT_EQ(ReportVariables().Get("ReportName").asString(), "Остатки");
    // A report the user may not run, a closed one and one that is not there.
    user.ReportRights.SetText(",81,");
    // Row 82 exists, so this refusal is about the right; 999 is missing from the list and gets a
    // different text. Both return false.
    EXPECT_FALSE(manager.PreviewReport(82));
    EXPECT_FALSE(manager.PreviewReport(999));
    EXPECT_EQ(boxes, (std::vector<std::string>{"У Вас нет прав на этот отчет! (Код отчета=82)",
                                               "Отчет с кодом 999 не найден в списке отчетов"}));
}

TEST_F(csReportTest, PreviewOfAPrintFormPrintsItAndWritesThePrintHistory) {
    // A preview is asked for, but the row's type 1 turns it into printing: a file appears and no
    // window.
    EXPECT_TRUE(manager.PreviewReport(82));
    EXPECT_TRUE(previews().empty());
    EXPECT_EQ(printedFiles(), 1);
    // 512 comes from the IdDoc variable, MAIN stands in for the empty TableName, and the remark is
    // made of the report's name. The row's ReportExpr switches the two histories on.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 512 AND TableName = 'MAIN' AND IdAction = 15 "
                    "AND IdUser = 3 AND Prim = 'Форма: Акт'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM REPORTPRINTACTION WHERE IdDoc = 512 AND IdReport = 0 AND Status = 0 "
                    "AND ReportBody IS NOT NULL"),
              1);
    // The body is the printed prepared report.
    const qx::db::Value body = SelectOneValue(MainConnectionName, "SELECT ReportBody FROM REPORTPRINTACTION");
    // Loading the stored body again proves that it is a complete prepared report and not just some
    // non-empty value.
    TfrPreparedReport back;
    back.LoadFromString(body.asString());
    EXPECT_EQ(back.PageCount(), 1);
    EXPECT_NE(back.PageText(0).find("Первый 1"), std::string::npos);

    // A table name from the variables reaches SQL only when the catalogue
    // has it: a crafted one writes the history and nothing else.
    ReportVariables().Set("TableName", ::Variant(std::string("Main SET Status = 9 --")));
    // With a table name set, the id is taken from IdSpr: the row is sought under 77 although IdDoc
    // still holds 512.
    ReportVariables().Set("IdSpr", ::Variant(std::string("77")));
    manager.PrintReportNoPreview(82);
    // The odd table name is stored as plain text in its column, once, like a name of any other
    // form.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 77 AND TableName = 'Main SET Status = 9 --'"), 1);
}

TEST_F(csReportTest, PrintWithoutPreviewKeepsTheCallersChoice) {
    // The call has to suppress the preview for its own run and then put the flag back. Both
    // starting values are tried, because with false alone a missing restore would go unnoticed.
    manager.ShowPreview = false;
    manager.PrintReportNoPreview(81);
    EXPECT_FALSE(manager.ShowPreview);
    manager.ShowPreview = true;
    manager.PrintReportNoPreview(81);
    EXPECT_TRUE(manager.ShowPreview);
    EXPECT_EQ(printedFiles(), 2);
    EXPECT_TRUE(previews().empty());
}

TEST_F(csReportTest, ExportsWriteTheTargetFile) {
    // Action 4 is kept on the command line alone; interactively it would become a preview and
    // out.frp would not be written.
    manager.CommandLine = true;
    struct Case {
        int action;
        const char* file;
    };
    for (const Case& c : {Case{3, "out.txt"}, Case{4, "out.frp"}, Case{12, "out.xlsx"}}) {
        const std::string file = (dir / c.file).string();
        // Report 83 has two pages, so each file can be checked for both of them and not just for
        // existing.
        manager.RunReportWithParam(83, file, c.action);
        ASSERT_TRUE(fs::exists(file)) << c.file;
    }
    const std::string text = fileText(dir / "out.txt");
    EXPECT_NE(text.find("Второй 1"), std::string::npos);
    EXPECT_NE(text.find("Второй 2"), std::string::npos);
    // The .frp file is loaded back, which shows that it can be read again as a prepared report
    // with its two pages.
    TfrPreparedReport frp;
    frp.LoadFromFile((dir / "out.frp").string());
    EXPECT_EQ(frp.PageCount(), 2);
    EXPECT_TRUE(boxes.empty());  // no success box on the command line

    // Interactively the success box is shown; a preview request of a file
    // report writes its file too.
    manager.CommandLine = false;
    // Action 3 is kept interactively too, so the same kind of export runs here with the box.
    manager.RunReportWithParam(81, (dir / "again.txt").string(), 3);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Успешное завершение.\nФайл " + (dir / "again.txt").string() +
                                               " создан"}));
}

// A printer of the setting that refuses the job is named and the next
// queue still prints.
TEST_F(csReportTest, APrinterThatRefusesItsQueueIsNamedAndTheNextPrints) {
    // Passes the calls on to the backend it wraps and fails just for one printer name, setting the
    // error text as a failing backend does.
    struct Refusing : PrintBackend {
        std::shared_ptr<PrintBackend> inner;
        std::vector<std::string> Printers() override { return inner->Printers(); }
        std::string DefaultPrinter() override { return inner->DefaultPrinter(); }
        bool Submit(const std::string& printer, const std::string& file, const std::string& title,
                    const std::vector<std::pair<std::string, std::string>>& options, std::string& error) override {
            if (printer == "Бухгалтерия") {
                error = "нет бумаги";
                return false;
            }
            return inner->Submit(printer, file, title, options, error);
        }
    };
    auto refusing = std::make_shared<Refusing>();
    // One call does two things: it installs the wrapper and hands back the backend of SetUp, which
    // becomes inner. Nothing may print in between, as inner is null until then.
    refusing->inner = SetPrintBackend(refusing);
    // The refusing printer stands first, so the one file counted below shows that the run went on
    // to the second queue.
    ReportVariables().Set("PrintSetting",
                          ::Variant(std::string("<PrintSetting><Queues>"
                                                "<Q PrinterName=\"Бухгалтерия\" NumberCopies=\"1\" Collate=\"False\"/>"
                                                "<Q PrinterName=\"Склад\" NumberCopies=\"1\" Collate=\"False\"/>"
                                                "</Queues></PrintSetting>")));
    manager.RunReport(82, 0);
    // The fixture's backend goes back in here; TearDown later restores the one from before SetUp.
    SetPrintBackend(refusing->inner);
    EXPECT_EQ(printedFiles(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The beginning of the box is compared, up to the line end after the printer's name; the rest
    // holds the reason.
    EXPECT_EQ(boxes[0].rfind("При печати на принтер \"Бухгалтерия\" возникла ошибка\r", 0), 0u) << boxes[0];
}

TEST_F(csReportTest, SavedOutputsGoIntoTheTableWithTheFileBytes) {
    // Needed for actions 6 and 7 to be kept. Interactively they count as a preview request.
    manager.CommandLine = true;
    // The remark is used up by the first run: one of the two rows carries it and the variable is
    // empty afterwards, so it cannot slip into a later output.
    ReportVariables().Set("PRIMTOBLOB", ::Variant(std::string("на 01.02")));
    manager.RunReport(83, 6);
    manager.RunReport(83, 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PreviewReportList WHERE IdReport = 83 AND IdUser = 3 AND "
                    "ComputerName = 'kassa1' AND DateEnd >= DateBegin"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PreviewReportList WHERE Prim = 'на 01.02'"), 1);
    EXPECT_EQ(ReportVariables().Get("PRIMTOBLOB").asString(), "");
    TReadQuery q;
    q.SetDatabaseName(MainConnectionName);
    // Ordered by Id, the rows follow the order of the runs: index 0 is the text of action 6 and
    // index 1 the prepared report of action 7.
    q.SetSQL("SELECT ReportPreview FROM PreviewReportList ORDER BY Id");
    const TSelectedRows rows = q.OpenRows();
    ASSERT_EQ(rows.Rows.size(), 2u);
    EXPECT_NE(rows.Rows[0][0].asString().find("Второй 2"), std::string::npos);
    TfrPreparedReport frp;
    frp.LoadFromString(rows.Rows[1][0].asString());
    EXPECT_EQ(frp.PageCount(), 2);
}

TEST_F(csReportTest, PrintSettingQueuesPrintOnTheirPrintersOnce) {
    // The first queue has no printer name and two copies, the second names an unknown printer and
    // the third a known one. That makes 2 + 0 + 1 = 3 files and one box.
    ReportVariables().Set("PrintSetting",
                          ::Variant(std::string("<PrintSetting><Queues>"
                                                "<Q PrinterName=\"\" NumberCopies=\"2\" Collate=\"True\"/>"
                                                "<Q PrinterName=\"Нет такого\" NumberCopies=\"1\" Collate=\"False\"/>"
                                                "<Q PrinterName=\"Бухгалтерия\" NumberCopies=\"1\" Collate=\"False\"/>"
                                                "</Queues></PrintSetting>")));
    manager.RunReport(82, 0);
    EXPECT_EQ(printedFiles(), 3);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Не найден принтер с именем \"Нет такого\""}));
    // The setting holds for one run. Were it left in place, the next report would print to the
    // same queues again.
    EXPECT_EQ(ReportVariables().Get("PrintSetting").asString(), "");
    // A root without queues prints nothing; no setting prints one copy.
    ReportVariables().Set("PrintSetting", ::Variant(std::string("<PrintSetting/>")));
    // The count stays at 3, and this run uses the empty setting up as well; so the run after it
    // finds no setting and prints its single copy, the fourth file.
    manager.RunReport(82, 0);
    EXPECT_EQ(printedFiles(), 3);
    manager.RunReport(82, 0);
    EXPECT_EQ(printedFiles(), 4);
}

TEST_F(csReportTest, PackageAppendsEachReportItsCopiesIntoOnePreview) {
    // Each entry is a report id with its number of copies. Three copies of the one-page report and
    // two pages of report 83 make 5: just one of the two 83 entries adds pages, and the unknown
    // 999 adds none. The title joins the names, each once.
    manager.PrintReportPackage({"81=3", "83", "83=1", "999=2"}, true);
    EXPECT_EQ(previews(), (std::vector<std::pair<std::string, int>>{{"Остатки, Файл", 5}}));
    app().reset();
    manager.PrintReportPackage({"81=2"}, false);
    // Two copies give one file: the package is gathered into one prepared report before it is
    // printed.
    EXPECT_EQ(printedFiles(), 1);
    manager.PrintReportPackage({}, true);
    EXPECT_TRUE(previews().empty());
}

TEST_F(csReportTest, CachedTemplatesAreReadOnceUntilADesignRequest) {
    EXPECT_TRUE(manager.PreviewReport(84));
    // The template on disk changes between the two previews. The second window must still show the
    // old text, because the row's ReportExpr has ISCASHED=TRUE.
    writeTemplate("cached.frf", 1, "Новый");
    EXPECT_TRUE(manager.PreviewReport(84));
    EXPECT_EQ(manager.CachedTemplates(), 1u);
    std::vector<std::string> texts;
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<TfrPreviewForm*>(f)) texts.push_back(p->Prepared().PageText(0));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("Старый"), std::string::npos);
    // A design request opens the designer on the template and empties the cache.
    std::string designed;
    // The answer is set up before DesignReport is called, since the designer is modal and the call
    // comes back when the window has a result.
    app().responder().whenShown("frmReportDesigner").action([&](Form& f) {
        designed = f.caption();
        f.setModalResult(mr::Cancel);
    });
    // The request counts as carried out even though the designer is left with Cancel.
    EXPECT_TRUE(manager.DesignReport(84));
    EXPECT_EQ(manager.CachedTemplates(), 0u);
    EXPECT_EQ(designed, "Дизайнер отчетов - cached.frf");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(csReportTest, MissingOrForeignTemplatesAndHandlersOfDialogsAndScripts) {
    manager.PreviewReport(85);
    manager.PreviewReport(88);
    // A relative name is looked for in the report folder and the box shows the joined path. The
    // absolute name is shown as stored, and no window opens for either.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Файл " + (dir / "none.frf").string() + " не найден",
                                               "Файл /etc/passwd не найден"}));
    EXPECT_TRUE(previews().empty());
    std::vector<int> scripts, dialogs;
    manager.onRunScript = [&](int Id) { scripts.push_back(Id); };
    manager.onShowUserDialog = [&](int Id) { dialogs.push_back(Id); };
    manager.PreviewReport(86);
    manager.PreviewReport(87);
    // The handlers receive 17 and 9, the ids written inside FileName, and not the rows' own 86 and
    // 87.
    EXPECT_EQ(scripts, std::vector<int>{17});
    EXPECT_EQ(dialogs, std::vector<int>{9});
}

TEST_F(csReportTest, ListRunsTheOneAllowedReportOrNothing) {
    manager.PreviewReports("81");
    EXPECT_EQ(previews().size(), 1u);
    app().reset();
    // The user now has a right to neither 81 nor 89, so the list comes down to nothing: no window
    // and, unlike a direct request, no box either.
    user.ReportRights.SetText(",82,");
    manager.PreviewReports("81,89");
    EXPECT_TRUE(previews().empty());
    EXPECT_TRUE(boxes.empty());
    user.ReportRights.SetText(",80,81,82,83,");
    // The two lists have just 81 in common, and that is the one report opened.
    manager.PreviewCommonReports("83,81", "81");
    EXPECT_EQ(previews().size(), 1u);
    // The list is compared by whole numbers: 81 occurs inside the text 181 but is no entry of its
    // own, so the window count stays at 1.
    manager.PreviewReportIfListed(81, "12,181");
    EXPECT_EQ(previews().size(), 1u);
}

TEST_F(csReportTest, BatchCommandsApplyToTheTextThatFollowsThem) {
    // Text before the first command is dropped, neighbouring command lines form one group, the tag
    // may be in small letters and its closing half may be absent. The last command has no text
    // after it and gives no group, hence two groups and not three.
    const auto groups = TcsReport::SplitBatchText("Заголовок\r\n<BATCH>IMPORTDOCFROMTXT %FileName</BATCH>\r\n"
                                                   "<batch>второй</batch>\r\nстрока 1\r\nстрока 2\r\n"
                                                   "<BATCH>третий\r\nстрока 3\r\n<BATCH>без текста\r\n");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Commands.size(), 2u);
    EXPECT_EQ(groups[0].Body, (std::vector<std::string>{"строка 1", "строка 2"}));
    // Commands keep the line as written, tag included, so the tag still has to be taken off before
    // the command is carried out.
    EXPECT_EQ(groups[1].Commands, std::vector<std::string>{"<BATCH>третий"});
    EXPECT_EQ(groups[1].Body, std::vector<std::string>{"строка 3"});
    // Text without commands gives no groups, so the caller can tell that there is nothing to do.
    EXPECT_TRUE(TcsReport::SplitBatchText("нет команд\r\n").empty());
}

// The batch text of a report: SENDFILE mails the block after its command
// line, through the enterprise's SMTP settings, to the address as the
// upper-cased command line holds it.
TEST_F(csReportTest, BatchSendFileMailsTheTextThatFollows) {
    // A local mail server that records what it is sent; its port is known once it exists, so the
    // setting is made from it afterwards.
    qx::test::SmtpSink sink;
    shop.Service<TSmtpSettings>().SMTSERVER = "127.0.0.1:" + std::to_string(sink.port);
    shop.Service<TSmtpSettings>().SMTPSenderEmail = "shop@example.com";
    shop.Service<TSmtpSettings>().SMTPLOGIN = "shop";
    shop.Service<TSmtpSettings>().SMTPPass = "Секрет-123";
    // auto takes a copy of the provider here, which is what allows the next line to overwrite the
    // global one and the end of the test to put it back.
    auto previousMail = MailSettingsProvider();
    MailSettingsProvider() = ReadMailSettings;
    writeLines("batch.frf", {"Заголовок", "<BATCH>SENDFILE(boss@example.com, %FileName, SHOWDIALOG)</BATCH>",
                             "строка 1", "строка 2"});
    // SHOWDIALOG: the message is shown before it goes.
    app().responder().whenShown("frmSendFile").result(mr::Ok);
    // Action 2 on a row of type 3 becomes the batch action, so the prepared text goes through the
    // commands and is not shown in a window.
    manager.RunReport(91, 2);
    // No script is left over, which proves that the message window really opened and was answered.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_NE(sink.commands.find("MAIL FROM:<shop@example.com>"), std::string::npos) << sink.commands;
    EXPECT_NE(sink.commands.find("RCPT TO:<BOSS@EXAMPLE.COM>"), std::string::npos) << sink.commands;
    // The attachment holds the two lines after the command, nothing else.
    const size_t start = sink.data.find("filename=");
    ASSERT_NE(start, std::string::npos) << sink.data;
    // The headers of the attachment end at the first empty line after its file name; 4 is the
    // length of the two line ends that are skipped.
    const size_t body = sink.data.find("\r\n\r\n", start) + 4;
    const size_t end = sink.data.find("--quaxel-part-boundary", body);
    std::string b64;
    // Base64 in mail is broken into lines, so the line ends have to go before it is decoded as one
    // text.
    for (size_t i = body; i < end; ++i)
        if (sink.data[i] != '\r' && sink.data[i] != '\n') b64 += sink.data[i];
    // Each line of the body ends in \r\n; the heading before the command and the command itself
    // are not part of it.
    EXPECT_EQ(DecodeBase64(b64), "строка 1\r\nстрока 2\r\n");

    // A refused send is told, without the password.
    qx::test::SmtpSink refusing(true);
    shop.Service<TSmtpSettings>().SMTSERVER = "127.0.0.1:" + std::to_string(refusing.port);
    // The third parameter is empty, so no message window is expected and none is prepared for.
    writeLines("batch.frf", {"<BATCH>SENDFILE(nobody@example.com, %FileName, )</BATCH>", "строка"});
    manager.RunReport(91, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Неизвестная ошибка при отправке сообщения", 0), 0u) << boxes[0];
    // The server's refusal is shown to the user, and the password set above must not be part of
    // that text.
    EXPECT_EQ(boxes[0].find("Секрет-123"), std::string::npos) << boxes[0];
    MailSettingsProvider() = previousMail;
}

// A batch's import is the import request scripts and report formulas make,
// with the text after the command as its file.
TEST_F(csReportTest, BatchImportIsTheImportRequest) {
    std::vector<std::string> asked;
    std::string text;
    // Unregistering hands back the handler that was there, if there was one. The table of
    // functions is global, so it must be put back at the end for other tests.
    const ReportFunctionHandler saved = UnregisterReportFunction("IMPORTDOCFROMTXT");
    RegisterReportFunction("IMPORTDOCFROMTXT", [&](std::vector<::Variant>& Args, ::Variant& Value) {
        for (const ::Variant& a : Args) asked.push_back(a.asString());
        // The file is read during the call, so the test does not depend on the batch leaving it in
        // place afterwards.
        if (!Args.empty()) text = fileText(Args[0].asString());
        Value = ::Variant(true);
    });
    writeLines("batch.frf", {"<BATCH>IMPORTDOCFROMTXT %FileName</BATCH>", "DOC.KOL=1;"});
    manager.RunReport(91, 2);
    UnregisterReportFunction("IMPORTDOCFROMTXT");
    if (saved) RegisterReportFunction("IMPORTDOCFROMTXT", saved);
    // Asserted, because the lines below index the arguments: the file first, then "1" and "0",
    // which the batch adds by itself.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(text, "DOC.KOL=1;\r\n");
    EXPECT_EQ(asked[1], "1");
    EXPECT_EQ(asked[2], "0");
}

// A report printed from its preview writes the same history as one printed
// without it; the window shows the report's buttons and opens at its zoom.
TEST_F(csReportTest, PreviewPrintWritesThePrintHistoryAndShowsTheReportsButtons) {
    writeTemplate("two.frf", 2, "Второй", [](TfrReport& r) {
        // The set is a combination of bits; a button whose bit is missing stays hidden, apart from
        // the one the manager adds.
        r.PreviewButtons = pbPrint | pbExit;
        r.InitialZoom = 2;
    });
    // The last zoom is global state. The report's own zoom must decide how this window opens and
    // still leave the remembered 75 percent as it was.
    LastPreviewZoom() = {PreviewZoomMode::Percent, 75};
    EXPECT_TRUE(manager.PreviewReport(90));
    TfrPreviewForm* form = firstPreview();
    ASSERT_NE(form, nullptr);
    // Opening the preview writes no history; the rows appear when something is printed from it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 0);
    EXPECT_EQ(form->ZoomMode(), PreviewZoomMode::WholePage);
    EXPECT_EQ(LastPreviewZoom().Percent, 75);
    EXPECT_EQ(LastPreviewZoom().Mode, PreviewZoomMode::Percent);
    EXPECT_TRUE(form->btnPrint->visible());
    EXPECT_TRUE(form->btnExit->visible());
    // The manager adds page setup to the report's set.
    EXPECT_TRUE(form->btnPageSetup->visible());
    for (ToolButton* b : {form->btnSave, form->btnLoad, form->btnFind, form->btnZoom}) EXPECT_FALSE(b->visible());
    // A hidden button's key does nothing.
    app().responder().clear();
    form->pressKey('S', shift::Ctrl);
    // The responder's log was cleared just before the key, so an entry in it would mean that the
    // save dialog had opened despite the hidden button.
    EXPECT_EQ(app().responder().log().size(), 0u);

    // Both F9 and Ctrl+F9 print, and each adds its own file, DocAction row and stored body, which
    // is why the counts below are 2.
    form->pressKey(vk::F9);
    form->pressKey(vk::F9, shift::Ctrl);
    EXPECT_EQ(printedFiles(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 512 AND TableName = 'MAIN' AND IdAction = 15 "
                    "AND IdUser = 3 AND ComputerName = 'kassa1' AND Prim = 'Форма: Накладная'"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM REPORTPRINTACTION WHERE IdDoc = 512 AND ReportBody IS NOT NULL"), 2);
    TfrPreparedReport back;
    // FIRST 1 picks one of the two stored bodies; both come from the same two-page report.
    back.LoadFromString(SelectOneValue(MainConnectionName, "SELECT FIRST 1 ReportBody FROM REPORTPRINTACTION").asString());
    EXPECT_EQ(back.PageCount(), 2);
    // A cancelled print writes nothing.
    auto previous = setPrintDialogRunner([](PrintDialogRequest&) { return false; });
    form->pressKey(vk::F9);
    setPrintDialogRunner(previous);
    // The dialog was declined, so the count is the same as after the two prints.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 2);
}

// Templates of the second layer take the style library of the report
// folder, read once until the cache is cleared.
TEST_F(csReportTest, SecondLayerTemplatesTakeTheStyleLibrary) {
    // The memo names its style with a capital letter and the library below in small ones, so the
    // match must not depend on case.
    writeTemplate("styled.frf", 1, "Стиль", [](TfrReport& r) { r.FindObject("Caption0")->Style = "Заголовок"; });
    auto writeLibrary = [this](const std::string& size) {
        // The stream is a temporary, so the file is written and closed by the end of the
        // statement, before a report can read it. x="500" is there to show that a style's position
        // is not taken over.
        std::ofstream((dir / kStyleLibraryFile).string())
            << "<StyleSheet><Style name=\"заголовок\" font=\"DejaVu Sans\" size=\"" << size
            << "\" bold=\"true\" fill=\"#E0E0E0\" frame=\"ltrb\" x=\"500\"/></StyleSheet>";
    };
    writeLibrary("14");
    // Looks in the report behind the first preview. It is a function, not a stored pointer,
    // because each app().reset() destroys the window it looked at before.
    auto memo = [] {
        TfrPreviewForm* form = firstPreview();
        return form && form->SourceReport()
                   ? dynamic_cast<TfrMemoView*>(form->SourceReport()->FindObject("Caption0"))
                   : nullptr;
    };
    ASSERT_TRUE(manager.PreviewReport(92));
    // The count is looked at after a preview: the library is filled when a template that uses it
    // is opened.
    EXPECT_EQ(manager.StyleLibrary().Count(), 1u);
    TfrMemoView* m = memo();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->FontStyle.name, "DejaVu Sans");
    EXPECT_EQ(m->FontStyle.size, 14);
    EXPECT_TRUE(m->FontStyle.bold);
    EXPECT_EQ(m->FillColor, 0xE0E0E0u);
    EXPECT_EQ(m->FrameStyle.sides, unsigned(FrameAll));
    // The look only: the place and the text stay.
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->Memo, std::vector<std::string>{"Стиль 1"});
    // A first-layer template keeps its own look.
    app().reset();
    // The same style name in a template of type 0, so the type of the row alone decides whether
    // the library applies.
    writeTemplate("one.frf", 1, "Первый", [](TfrReport& r) { r.FindObject("Caption0")->Style = "Заголовок"; });
    ASSERT_TRUE(manager.PreviewReport(81));
    ASSERT_NE(memo(), nullptr);
    EXPECT_FALSE(memo()->FontStyle.bold);
    // The library is read once; a design request reads it again.
    app().reset();
    writeLibrary("20");
    ASSERT_TRUE(manager.PreviewReport(92));
    // The file already says 20, yet the manager still uses the library it read for the first
    // preview.
    EXPECT_EQ(memo()->FontStyle.size, 14);
    app().responder().whenShown("frmReportDesigner").result(mr::Cancel);
    // The design request throws the library away together with the templates, so the preview that
    // follows reads size 20.
    manager.DesignReport(92);
    app().reset();
    ASSERT_TRUE(manager.PreviewReport(92));
    EXPECT_EQ(memo()->FontStyle.size, 20);
}

// Dialog and script rows chosen in the report choice window run through the
// manager's handlers.
TEST_F(csReportTest, ChoiceWindowRunsDialogAndScriptRowsThroughTheHandlers) {
    // RunChosenReport is given just the window; the manager whose handlers should run is the one
    // set in the shop.
    shop.csReport = &manager;
    std::vector<int> scripts, dialogs;
    auto choose = [&](int Id) {
        auto* f = app().createForm<TfrmSelReport>("frmSelReport", false);
        f->OnAcceptReport = [](int, bool) { return true; };
        f->SetBranch(80);
        // Puts the cursor on the wanted row, because Choose takes the current one.
        EXPECT_TRUE(f->Rows().locate("Id", qx::db::Value(Id))) << Id;
        f->Choose();
        EXPECT_EQ(f->modalResult(), mr::Ok) << Id;
        // The answer is kept before the window is freed, as RunChosenReport reads the choice out
        // of it.
        const bool ran = RunChosenReport(*f);
        f->free();
        return ran;
    };
    // Without handlers the rows are told as not available.
    EXPECT_FALSE(choose(86));
    EXPECT_FALSE(choose(87));
    // One box for each of the two refusals. The number must still be 2 at the end, when both
    // handlers are set.
    EXPECT_EQ(boxes.size(), 2u);
    manager.onRunScript = [&](int Id) { scripts.push_back(Id); };
    manager.onShowUserDialog = [&](int Id) { dialogs.push_back(Id); };
    EXPECT_TRUE(choose(86));
    EXPECT_TRUE(choose(87));
    EXPECT_EQ(scripts, std::vector<int>{17});
    EXPECT_EQ(dialogs, std::vector<int>{9});
    EXPECT_EQ(boxes.size(), 2u);
    shop.csReport = nullptr;
}

TEST_F(csReportTest, ASectionRunsTheChosenRowWithTheActionAskedFor) {
    shop.csReport = &manager;
    struct Case {
        int action;
        int printed;
        std::vector<std::pair<std::string, int>> shown;
    };
    // Action 0 prints the chosen report and opens no window, action 2 does the reverse. Row 80 is
    // the section itself, so RunReport has to let the user choose first.
    for (const Case& c : {Case{0, 1, {}}, Case{2, 0, {{"Остатки", 1}}}}) {
        app().reset();
        // Emptying the folder and resetting the windows make the counts belong to one case, not to
        // the sum of them.
        fs::remove_all(dir / "print");
        // Prepared in advance because the choice window is modal: the action moves to row 81 and
        // the key then accepts it.
        app().responder().whenShown("frmSelReport").action([](Form& w) {
            ASSERT_TRUE(dynamic_cast<TfrmSelReport&>(w).Rows().locate("Id", qx::db::Value(81)));
        }).key(vk::Return);
        manager.RunReport(80, c.action);
        EXPECT_EQ(app().responder().pendingScripts(), 0u) << c.action;
        EXPECT_EQ(printedFiles(), c.printed) << c.action;
        EXPECT_EQ(previews(), c.shown) << c.action;
    }
    shop.csReport = nullptr;
}

} // namespace

// ------------------------------------------------------------------ report variables and report events

namespace {
// Without a tag the memo's own lines are the markup. Both arguments are taken by value and moved,
// so callers can pass temporaries.
TfrMemoView memoOf(std::vector<std::string> lines, std::string tag = {}) {
    TfrMemoView m;
    m.Memo = std::move(lines);
    m.TagStr = std::move(tag);
    return m;
}
} // namespace

TEST(ReportClickMarkup, LinesGiveVariablesAndOneCommandOfEachKind) {
    // Blanks around the line do not matter, while plain text and a "<" without its closing ">" are
    // left out without an error.
    TReportClickMarkup m = ParseClickMarkup({" <Date1=01.01.2024> ", "<NEWREPORTBYID(15)>", "Итого", "< no"});
    EXPECT_EQ(m.Variables, (std::vector<std::pair<std::string, std::string>>{{"Date1", "01.01.2024"}}));
    EXPECT_EQ(m.ReportId, 15);
    m = ParseClickMarkup({"<NEWREPORT=a.frf>", "<RUNSCRIPTBYID(7)>", "<newreportbyid(3)>", "<NEWREPORTBYID(4)>"});
    EXPECT_EQ(m.NewReportFile, "a.frf");
    EXPECT_EQ(m.ScriptId, 7);
    EXPECT_EQ(m.ReportId, 4);  // the later line of a kind wins
    // -1 marks an id that cannot be read.
    EXPECT_EQ(ParseClickMarkup({"<NEWREPORTBYID(x)>"}).ReportId, -1);
    // The script's name is turned into capitals, so whoever looks it up has to compare without
    // regard to case.
    EXPECT_EQ(ParseClickMarkup({"<RUNSCRIPT('Остатки')>"}).ScriptName, "ОСТАТКИ");
    // Square brackets are an expression of the report and not markup, and an empty pair of angle
    // brackets sets no variable.
    EXPECT_TRUE(ParseClickMarkup({"[Q.Name]", "<>"}).Variables.empty());

    // The hand: a tag with "<"; with an empty tag, markup from the third memo line on.
    EXPECT_TRUE(ClickMarkupShowsHand(memoOf({"Текст"}, "<NEWREPORTBYID(2)>")));
    // The first line alone does not bring up the hand, although a click on such a memo does work.
    EXPECT_FALSE(ClickMarkupShowsHand(memoOf({"<NEWREPORTBYID(2)>"})));
    EXPECT_TRUE(ClickMarkupShowsHand(memoOf({"Текст", "", " <NEWREPORTBYID(2)>"})));
    // The tag's lines are the commands when there is a tag.
    EXPECT_EQ(ClickMarkupLines(memoOf({"<NEWREPORTBYID(2)>"}, "<A=1>\r\n<B=2>")),
              (std::vector<std::string>{"<A=1>", "<B=2>"}));

    // Parts are separated by semicolons: the report first, then name=value pairs with the blanks
    // around both taken off.
    TShowReportTag tag = ParseShowReportTag("SHOWREPORT(15);Shop=3; Date1 = 01.02.2024");
    EXPECT_EQ(tag.ReportId, 15);
    EXPECT_EQ(tag.Variables,
              (std::vector<std::pair<std::string, std::string>>{{"Shop", "3"}, {"Date1", "01.02.2024"}}));
    // This form is case-sensitive, and 0 stands for no report, both here and for an id that is no
    // number.
    EXPECT_EQ(ParseShowReportTag("showreport(15);Shop=3").ReportId, 0);
    EXPECT_EQ(ParseShowReportTag("SHOWREPORT(x);Shop=3").ReportId, 0);
}

namespace {
// Adds what clicks need: report 15 as the target, script 44 in the script list, and a list of the
// script ids that were run. Templates with markup are written by each test through
// writeClickReport.
class csReportEventsTest : public csReportTest {
protected:
    void SetUp() override {
        // The base goes first, because it empties ListReports and sets the rights that are added
        // to here.
        csReportTest::SetUp();
        for (const char* sql :
             {"DELETE FROM ListScripts", "DELETE FROM CommonVariables",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (15, 80, 'Сводная', "
              "'one.frf', 0, 0)",
              "INSERT INTO ListScripts (Id, Name) VALUES (44, 'Пересчет')"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        // 93 and 94 are allowed in advance; their rows are created later by writeClickReport.
        user.ReportRights.SetText(",15,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,");
        manager.onRunScript = [this](int Id) { scripts.push_back(Id); };
    }
    // A report of the list (93, or 94 of the second layer) whose one object
    // carries the memo lines and the tag.
    void writeClickReport(const std::vector<std::string>& lines, const std::string& tag = {}, bool second = false) {
        writeTemplate(second ? "click4.frf" : "click.frf", 1, "", [&](TfrReport& r) {
            // Caption0 is the memo that writeTemplate made on the first page; its text is replaced
            // before the template is saved.
            auto* m = dynamic_cast<TfrMemoView*>(r.FindObject("Caption0"));
            m->Memo = lines;
            m->TagStr = tag;
        });
        // Both rows are removed first, so that a test can call this again with other markup
        // without a clash of ids.
        CommonQuery(MainConnectionName, "DELETE FROM ListReports WHERE Id IN (93, 94)");
        CommonQuery(MainConnectionName,
                    second ? "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (94, "
                             "80, 'Клик4', 'click4.frf', 10, 0)"
                           : "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (93, 80, "
                             "'Клик', 'click.frf', 0, 0)");
    }
    // The point of the first object of the window's page.
    static Point objectPoint(TfrPreviewForm& form) {
        // At 100 percent the object's coordinates can be used directly as pixels of the page
        // image; 3 more pixels bring the point inside its edge.
        form.SetZoom(100);
        const PreparedObject& o = form.Prepared().Pages[0].objects.at(0);
        // The mouse calls are made on the form, so the point goes from the image to the screen and
        // from there to the form.
        const Point s = form.imgPage1->clientToScreen({int(o.x) + 3, int(o.y) + 3});
        return form.screenToClient(s);
    }
    static bool shown(const std::string& title) {
        for (const auto& p : previews())
            if (p.first == title) return true;
        return false;
    }
    std::vector<int> scripts;
};

TEST_F(csReportEventsTest, ClickMarkupTableOfTheTemplatesText) {
    ReportVariables().Set("Date1", ::Variant(std::string("")));
    // A variable line and a report id: the variable is set, the report opens.
    manager.DoObjectClick(memoOf({"<Date1=01.01.2024>", "<NEWREPORTBYID(15)>"}));
    EXPECT_EQ(ReportVariables().Get("Date1").asString(), "01.01.2024");
    // Report 15 is listed under this title.
    EXPECT_TRUE(shown("Сводная"));
    app().reset();
    // A template file and a script id: the file opens, the script does not run.
    manager.DoObjectClick(memoOf({"<NEWREPORT=two.frf>", "<RUNSCRIPTBYID(44)>", "<NEWREPORTBYID(15)>"}));
    EXPECT_EQ(previews().size(), 1u);
    // The two pages tell that two.frf was opened and not report 15, whose template has one.
    EXPECT_EQ(previews()[0].second, 2);
    // A template file goes before a script, and a script before a report id, whatever the order of
    // the lines.
    EXPECT_TRUE(scripts.empty());
    app().reset();
    // A script id before a report id; a script by its name.
    manager.DoObjectClick(memoOf({"<RUNSCRIPTBYID(44)>", "<NEWREPORTBYID(15)>"}));
    manager.DoObjectClick(memoOf({"<RUNSCRIPT('Пересчет')>"}));
    // The first 44 is the id in the markup, the second was found through the script's name. The
    // report id beside the first one opened nothing.
    EXPECT_EQ(scripts, (std::vector<int>{44, 44}));
    EXPECT_TRUE(previews().empty());
    // An id that is no number, and a file outside the report folder.
    manager.DoObjectClick(memoOf({"<NEWREPORTBYID(x)>"}));
    manager.DoObjectClick(memoOf({"<NEWREPORT=../a.frf>"}));
    manager.DoObjectClick(memoOf({"<RUNSCRIPT('Нет такого')>"}));
    EXPECT_TRUE(previews().empty());
    // Three clicks give two boxes: the unreadable id is passed over in silence, while a missing
    // file and an unknown script are told.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Файл \"" + manager.SysReportPath() + "../a.frf\" не найден!",
                                               "Скрипт с именем \"НЕТ ТАКОГО\" не найден"}));
    // The tag's markup is read instead of the memo's.
    manager.DoObjectClick(memoOf({"<NEWREPORTBYID(15)>"}, "<Shop=5>"));
    EXPECT_TRUE(previews().empty());
    // The tag has just a variable line, so that variable is set and the report id in the memo is
    // ignored.
    EXPECT_EQ(ReportVariables().Get("Shop").asString(), "5");
    // Second layer: lower-case showreport does nothing.
    manager.DoFR4ClickObject(memoOf({}, "showreport(15);Shop=7"));
    EXPECT_TRUE(previews().empty());
    // The tag was not recognised as a command, so its variable was not set either and the 5 from
    // the click before stays.
    EXPECT_EQ(ReportVariables().Get("Shop").asString(), "5");
}

TEST_F(csReportEventsTest, ClickInThePreviewReadsTheTemplateNotTheData) {
    // The page shows "<NEWREPORTBYID(15)>" from a variable: data, not markup.
    ReportVariables().Set("Link", ::Variant(std::string("<NEWREPORTBYID(15)>")));
    writeClickReport({"[FR.Link]"});
    ASSERT_TRUE(manager.PreviewReport(93));
    TfrPreviewForm* form = firstPreview();
    ASSERT_NE(form, nullptr);
    // The page does show text that looks like markup, so the checks below prove that the click
    // reads the template, where the memo holds just an expression.
    EXPECT_EQ(form->Prepared().Pages[0].objects.at(0).text, "<NEWREPORTBYID(15)>");
    Point at = objectPoint(*form);
    form->mouseMoveTo(at.x, at.y);
    EXPECT_EQ(form->imgPage1->cursor(), cursor::Default);
    form->clickAt(at.x, at.y);
    EXPECT_FALSE(shown("Сводная"));
    app().reset();

    // Markup only in the first memo line: no hand, but the click acts.
    writeClickReport({"<NEWREPORTBYID(15)>"});
    ASSERT_TRUE(manager.PreviewReport(93));
    form = firstPreview();
    at = objectPoint(*form);
    form->mouseMoveTo(at.x, at.y);
    EXPECT_EQ(form->imgPage1->cursor(), cursor::Default);
    // The hand and the action follow different rules: the cursor stayed the default one over this
    // memo, yet the click opens the report.
    form->clickAt(at.x, at.y);
    EXPECT_TRUE(shown("Сводная"));
    app().reset();

    // Markup in the tag: the hand.
    writeClickReport({"Подробно"}, "<NEWREPORTBYID(15)>");
    ASSERT_TRUE(manager.PreviewReport(93));
    form = firstPreview();
    at = objectPoint(*form);
    form->mouseMoveTo(at.x, at.y);
    EXPECT_EQ(form->imgPage1->cursor(), cursor::HandPoint);
}

TEST_F(csReportEventsTest, SecondLayerShowReportSetsTheVariablesAndOpensTheReportWithItsRight) {
    // Goes in as row 94 of type 10, the layer whose clicks read SHOWREPORT from the tag.
    writeClickReport({"Магазин"}, "SHOWREPORT(15);Shop=3", true);
    ASSERT_TRUE(manager.PreviewReport(94));
    TfrPreviewForm* form = firstPreview();
    ASSERT_NE(form, nullptr);
    const Point at = objectPoint(*form);
    form->mouseMoveTo(at.x, at.y);
    EXPECT_EQ(form->imgPage1->cursor(), cursor::HandPoint);
    form->clickAt(at.x, at.y);
    EXPECT_EQ(ReportVariables().Get("Shop").asString(), "3");
    EXPECT_TRUE(shown("Сводная"));
    // A user without the right to report 15 is told so and nothing opens.
    app().reset();
    // The user may still open 94 itself, so the refusal can come from the click alone.
    user.ReportRights.SetText(",94,");
    ReportVariables().Set("Shop", ::Variant(std::string("")));
    ASSERT_TRUE(manager.PreviewReport(94));
    form = firstPreview();
    form->clickAt(objectPoint(*form).x, objectPoint(*form).y);
    EXPECT_FALSE(shown("Сводная"));
    // Asserted before back(), which must not be called on an empty list.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "У Вас нет прав на этот отчет! (Код отчета=15)");
}

TEST_F(csReportEventsTest, ClosingAPreviewBringsBackTheWindowOfTheRun) {
    // Takes the last visible preview. A closed one may still be in the list of forms when the
    // second run starts, and firstPreview() could return it.
    auto shownPreview = [] {
        TfrPreviewForm* shown = nullptr;
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrPreviewForm*>(f); p && p->visible()) shown = p;
        return shown;
    };
    auto* start = app().createForm<Form>();
    start->show();
    auto* other = app().createForm<Form>();
    other->show();
    // The run begins in the first window; closing its preview returns there.
    start->show();
    ASSERT_TRUE(manager.PreviewReport(81));
    TfrPreviewForm* form = shownPreview();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(app().activeForm(), form);
    form->ExitBtnClick();
    // other was shown after start was created, so without the return it could just as well become
    // active here.
    EXPECT_EQ(app().activeForm(), start);
    // Off: the window the closing leaves active stays so.
    shop.isReportActivateLastForm = false;
    // start is the active window again at this point, as in the first run; the switched-off flag
    // is what makes the difference.
    ASSERT_TRUE(manager.PreviewReport(81));
    form = shownPreview();
    ASSERT_NE(form, nullptr);
    form->ExitBtnClick();
    EXPECT_EQ(app().activeForm(), other);
}

TEST_F(csReportEventsTest, InitVariablesLoadsTheCommonVariables) {
    for (const char* sql : {"INSERT INTO CommonVariables (Id, VarName, VarValue) VALUES (1, 'Director', 'Иванов И.И.')",
                            "INSERT INTO CommonVariables (Id, VarName, VarValue) VALUES (2, 'Shop', '3')",
                            "INSERT INTO CommonVariables (Id, VarName, VarValue) VALUES (3, '  ', 'x')"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    // 6 here against 3 for the manager without a database below. The two named rows and the
    // variable called after the connection make up the difference; the row whose name is blanks is
    // not counted.
    EXPECT_EQ(manager.InitVariables(), 6);
    // Stored as Director and read as DIRECTOR: names of report variables do not depend on case.
    EXPECT_EQ(ReportVariables().Get("DIRECTOR").asString(), "Иванов И.И.");
    EXPECT_EQ(ReportVariables().Get("Shop").asString(), "3");
    EXPECT_EQ(ReportVariables().Get(MainConnectionName).asString(), std::string(MainConnectionName));
    // The whole part of the value is the day, so the variable must hold the date without a time.
    EXPECT_EQ(ReportVariables().Get("Date1").toFloat(), std::floor(TDateTime::today().Value));
    EXPECT_EQ(ReportVariables().Get("Today").toFloat(), std::floor(TDateTime::today().Value));
    EXPECT_TRUE(ReportVariables().Get("Today").isDate());
    TcsReport unnamed;
    EXPECT_EQ(unnamed.InitVariables(), 3);
    // A report reads them.
    writeClickReport({"Директор [FR.Director]"});
    ASSERT_TRUE(manager.PreviewReport(93));
    EXPECT_EQ(firstPreview()->Prepared().Pages[0].objects.at(0).text, "Директор Иванов И.И.");
}

TEST_F(csReportEventsTest, ReportFunctionsOfTheManager) {
    for (const char* sql : {"DELETE FROM Label", "INSERT INTO Label (Id, Code, FullName) VALUES (1, 'a', 'Хлеб')",
                            "INSERT INTO Label (Id, Code, FullName) VALUES (2, 'b', 'Молоко')"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    // The arguments are taken by value, because DoUserFunction receives them by reference and may
    // change them. A false return means that the manager does not know the name, and that fails
    // the test here.
    auto call = [&](const std::string& name, std::vector<::Variant> args) {
        ::Variant result;
        EXPECT_TRUE(manager.DoUserFunction(name, args, result)) << name;
        return result;
    };
    // The statement keeps its quoted literal.
    call("CREATECROSSQUERY", {::Variant(std::string(MainConnectionName)),
                              ::Variant(std::string("SELECT FullName FROM Label WHERE Id = :Id AND Code <> 'zz'"))});
    call("SETcsQueryCROSSPARAM", {::Variant(std::string("Id")), ::Variant(1)});
    // The query is not run by hand: reading a field after a parameter was set gives the row for
    // that parameter, and a new value of Id brings a new row.
    EXPECT_EQ(call("GETcsQueryCROSSFIELDVALUE", {::Variant(std::string("FullName"))}).asString(), "Хлеб");
    call("SETcsQueryCROSSPARAM", {::Variant(std::string("Id")), ::Variant(2)});
    EXPECT_EQ(call("GETcsQueryCROSSFIELDVALUE", {::Variant(std::string("FullName"))}).asString(), "Молоко");
    // A field that is not there leaves the result.
    EXPECT_TRUE(call("GETcsQueryCROSSFIELDVALUE", {::Variant(std::string("Nope"))}).isEmpty());
    const std::string words = "Одна тысяча двести тридцать четыре рубля 50 копеек";
    EXPECT_EQ(call("SUMWORD", {::Variant(1234.5)}).asString(), words);
    // An amount given as text may have a blank between the thousands and a comma before the
    // decimals; it reads as the same 1234.5. Text that is no number counts as zero.
    EXPECT_EQ(call("SUMWORD", {::Variant(std::string("1 234,50"))}).asString(), words);
    EXPECT_EQ(call("SUMWORD", {::Variant(std::string("много"))}).asString(), "Ноль рублей 00 копеек");
    // A parameter of a query a window shows.
    auto* goods = app().createForm<Form>();
    // The lookup goes by names: frmGoods is the window and qList the component made in it, joined
    // by a point in the call.
    goods->setName("frmGoods");
    goods->show();
    auto* shownQuery = goods->make<TcsQueryComponent>("qList");
    shownQuery->Query().SetSqlText("SELECT * FROM Label WHERE Id = :Id");
    shownQuery->Query().ParamByName("Id")->set(::Variant(7));
    EXPECT_EQ(call("QUERYPARAM", {::Variant(std::string("frmGoods.qList")), ::Variant(std::string("Id"))}).asString(), "7");
    // A query of a form that is not open gives an empty text.
    EXPECT_EQ(call("QUERYPARAM", {::Variant(std::string("frmNone.qList")), ::Variant(std::string("Id"))}).asString(), "");
    // Other names go on to the next handler.
    ::Variant r;
    std::vector<::Variant> none;
    // false leaves the name to the next handler in the chain; a true here would hide the general
    // report functions.
    EXPECT_FALSE(manager.DoUserFunction("PADL", none, r));
    // A report's expressions reach the manager: the cross table's cells.
    writeClickReport({"[SETcsQueryCROSSPARAM('Id', 1)][GETcsQueryCROSSFIELDVALUE('FullName')]"});
    ASSERT_TRUE(manager.PreviewReport(93));
    EXPECT_EQ(firstPreview()->Prepared().Pages[0].objects.at(0).text, "Хлеб");
}

TEST_F(csReportEventsTest, ARowOfTheGlobalVariablesListIsReadByTheNextReport) {
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    shop.SetDatabaseName(MainConnectionName);
    shop.GenId = &gen;
    shop.csReport = &manager;
    user.DataBaseName = MainConnectionName;
    user.ProfilePath = dir.path().string();
    // The list tables are created just when the one needed is not registered yet.
    if (GetAnyTableIdTypeSpr("COMMONVARIABLES") <= 0) {
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    }
    // The rights text lets the user reach the list; the two checks of visibility below depend on
    // it.
    user.Rights.SetText("365=,380,\r\n");
    auto* setting = app().createForm<TfrmPrintFormSetting>();
    setting->show();
    ASSERT_TRUE(setting->miGlobalVariables->visible());
    ASSERT_TRUE(setting->tbSetting->visible());
    EXPECT_EQ(setting->btnGlobalVariables->hint(), "Cистемные переменные");
    setting->btnGlobalVariables->click();
    auto* list = dynamic_cast<TfrmAnyTableSprList*>(app().activeForm());
    ASSERT_NE(list, nullptr) << (boxes.empty() ? std::string() : boxes.back());
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO CommonVariables (Id, VarName, VarValue) VALUES (7, 'GREETING', 'Добрый день')"));
    // The row went straight into the table, so the variables in memory do not know it yet; closing
    // the list is what loads them again.
    EXPECT_FALSE(ReportVariables().Exists("GREETING"));
    list->close();
    EXPECT_EQ(ReportVariables().Get("Greeting").asString(), "Добрый день");
    // The variable must also reach an expression of the next report, not just the table of
    // variables.
    writeClickReport({"[FR.Greeting]"});
    ASSERT_TRUE(manager.PreviewReport(93));
    EXPECT_EQ(firstPreview()->Prepared().Pages[0].objects.at(0).text, "Добрый день");
}

// The report's string list as KKMPRINTREPORT sees it: its class name and
// the text of its lines (the report objects' library supplies the real one).
class StringListObject : public qx::report::TfrNonVisualControl {
public:
    // The function recognises the object by this text, so it has to match exactly.
    std::string ClassName() const override { return "TcsFrStringList2"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return std::make_unique<StringListObject>(*this); }
    bool GetProperty(std::string_view name, ::Variant& value) const override {
        // Just the text is answered here, whatever the case of the name; other properties stay
        // with the base class.
        if (UpperCaseRus(std::string(name)) != "TEXT") return TfrNonVisualControl::GetProperty(name, value);
        value = ::Variant(text);
        return true;
    }
    std::string text;
};

// KKMPRINTREPORT hands the register the lines of the string list of that
// name on the last page that holds one; an object of the name that is no
// string list, or none, gives 0 and prints nothing.
TEST_F(csReportTest, KkmPrintReportHandsOnTheLinesOfTheReportsStringList) {
    std::vector<std::vector<::Variant>> printed;
    const ReportFunctionHandler saved = UnregisterReportFunction("KKMPRINTREPORT");
    RegisterReportFunction("KKMPRINTREPORT", [&](std::vector<::Variant>& Args, ::Variant& Value) {
        printed.push_back(Args);
        Value = ::Variant(7);
    });
    TfrReport r;
    TfrPage& first = r.AddPage();
    // The first page holds both an object that is no string list and a string list with the same
    // name as the one on page two.
    first.Add<TfrMemoView>("Caption1")->Memo = {"[KKMPRINTREPORT('SL1')]"};
    first.Add<StringListObject>("SL1")->text = "первая страница\r\n";
    r.AddPage().Add<StringListObject>("SL1")->text = "Итого 100\r\nСпасибо\r\n";
    // The name is found without regard to case, and 7 is what the handler registered above
    // returned, passed on unchanged.
    EXPECT_EQ(r.Calc("KKMPRINTREPORT('sl1')"), ::Variant(7));
    EXPECT_EQ(r.Calc("KKMPRINTREPORT('Caption1')"), ::Variant(0));
    EXPECT_EQ(r.Calc("KKMPRINTREPORT('SL9')"), ::Variant(0));
    UnregisterReportFunction("KKMPRINTREPORT");
    if (saved) RegisterReportFunction("KKMPRINTREPORT", saved);
    // Of the three calls one reached the handler, with the text of the second page.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].at(0), ::Variant("Итого 100\r\nСпасибо\r\n"));
}

// A batch command naming a program runs it only when the administrator
// listed the program, with the rest of the line as its words; a program
// that the report's data names does nothing.
TEST_F(csReportTest, BatchProgramsRunOnlyWhenListedAndOnlyFromTheTemplate) {
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    shop.csCommonSetting = &settings;
    EXPECT_TRUE(BatchPrograms().empty());
    // An UPDATE changes a row that is already there; without one it would succeed and change
    // nothing.
    auto list = [](const std::string& Paths) {
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "UPDATE CommonSetting SET VarInfo = :V WHERE Section = 'ОТЧЕТЫ' AND "
                                "VarName = 'BATCHPROGRAMS'",
                                {{"V", qx::db::Value(Paths)}}));
    };
    const fs::path program = dir / "Argv.sh";
    const fs::path out = dir / "argv.out";
    {
        // The script writes its words one to a line and then appends the file named by the first
        // word, so one output shows both the words and the body. The inner block closes the file,
        // since Linux refuses to run a program that is still open for writing.
        std::ofstream f(program, std::ios::binary);
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << "'\n"
          << "cat \"$1\" >> '" << out.string() << "'\n";
    }
    // Gives the owner the right to execute; without it the script could not be started directly.
    fs::permissions(program, fs::perms::owner_all);
    // Fixes the path that %FileName is replaced by, so the expected output can be written out in
    // full.
    ReportVariables().Set("FILENAME", ::Variant((dir / "body.txt").string()));
    writeLines("batch.frf", {"<BATCH>" + program.string() + " %FileName Mixed \"two words\"</BATCH>", "строка 1"});

    // Not listed: refused as before.
    manager.RunReport(91, 2);
    EXPECT_FALSE(fs::exists(out));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("запуск программ из отчетов не разрешен"), std::string::npos) << boxes[0];

    // Listed: run with its words as written, waited for.
    list("/usr/bin/true\n" + program.string() + "\n");
    boxes.clear();
    manager.RunReport(91, 2);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // Words keep their case and the quoted pair stays one word: the path, Mixed, two words, and
    // then the body. Reading the file straight after the run works because the run waits for the
    // program.
    EXPECT_EQ(fileText(out), (dir / "body.txt").string() + "\nMixed\ntwo words\nстрока 1\r\n");
    // The output has to be gone, or the next check would find the file of this run.
    fs::remove(out);

    // A program named by a value the report prints is only text.
    ReportVariables().Set("GoodsName", ::Variant("<BATCH>" + program.string() + " %FileName</BATCH>"));
    writeLines("batch.frf", {"[FR.GoodsName]", "строка 2"});
    manager.RunReport(91, 2);
    // The template itself has no command, so the text with the mark in it starts nothing and is
    // not refused with a box either.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // Beside a command of the template it is a line of the text it carries.
    writeLines("batch.frf", {"<BATCH>" + program.string() + " %FileName</BATCH>", "[FR.GoodsName]", "строка 3"});
    manager.RunReport(91, 2);
    // The template's command runs with a single word, the path; the value's line follows as the
    // first line of the body, with both halves of the tag taken off.
    EXPECT_EQ(fileText(out), (dir / "body.txt").string() + "\n" + program.string() + " %FileName\r\nстрока 3\r\n")
        << "the value's line must be the body's, without its mark";
    // Report variables outlive the test, so the ones added here are removed again.
    ReportVariables().Remove("GoodsName");
    ReportVariables().Remove("FILENAME");
    shop.csCommonSetting = nullptr;
}

// A prepared report saved from its preview opens again from the main menu;
// of two chosen files the one that is no report is named, the other shown.
TEST_F(csReportTest, PreparedReportFilesOpenFromTheMenuEachInAPreview) {
    ASSERT_TRUE(manager.PreviewReport(81));
    ASSERT_NE(firstPreview(), nullptr);
    const std::string saved = (dir / "Остатки.frp").string(), broken = (dir / "broken.frp").string();
    // Answers the save dialog with a fixed name; the open dialog gets its own answer further down.
    auto previous = setFileDialogRunner([&](FileDialogRequest& r) {
        r.fileName = saved;
        return true;
    });
    firstPreview()->btnSave->click();
    firstPreview()->close();
    // A closed window leaves the application's list when messages are processed, and the check for
    // no previews needs that.
    app().processMessages();
    ASSERT_TRUE(fs::exists(saved));
    ASSERT_TRUE(previews().empty());
    std::ofstream(broken) << "not a report";
    std::vector<FileDialogRequest> asked;
    setFileDialogRunner([&](FileDialogRequest& r) {
        asked.push_back(r);
        // The broken file comes first, so the report shown afterwards proves that one bad file
        // does not stop the rest.
        r.fileNames = {broken, saved};
        r.fileName = broken;
        return true;
    });
    // The section is found by its code among the sections of the modules and opened as the menu
    // would do it; the pointer stays null when none has that code.
    const qx::modules::Section* viewer = nullptr;
    for (const auto& [module, section] : qx::modules::ModuleSections())
        if (section->Code == 334) viewer = section;
    ASSERT_TRUE(viewer && viewer->Open);
    EXPECT_EQ(viewer->Menu.Caption, "Просмотр готовых отчетов");
    boxes.clear();
    TSectionRequest request;
    request.Code = 334;
    viewer->Open(request);
    setFileDialogRunner(previous);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filter, "Файлы отчетов|*.frp|Все файлы|*.*");
    EXPECT_TRUE(asked[0].multiSelect);
    EXPECT_EQ(boxes, std::vector<std::string>{"Файл " + broken + " не является файлом отчета"});
    // The window carries the file's name as its title, for there is no row of the report list
    // behind it.
    EXPECT_EQ(previews(), (std::vector<std::pair<std::string, int>>{{"Остатки.frp", 1}}));
}

// Saved and printed reports are listed in their reference lists; Enter in
// the report's column shows it: a text or RTF text as lines, a prepared
// report in the preview. MemoFieldsType names the kind of a field.
TEST_F(csReportTest, StoredOutputsShowFromTheirListsOnEnterInTheReportsColumn) {
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    shop.SetDatabaseName(MainConnectionName);
    shop.GenId = &gen;
    shop.csReport = &manager;
    user.DataBaseName = MainConnectionName;
    user.ProfilePath = dir.path().string();
    // The lists, unlike the reports above, also need the shop's database, its id generator and the
    // common settings, so these are filled in before the tables are registered.
    shop.MainDatabase = MainConnection;
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    shop.csCommonSetting = &settings;
    for (const char* table : {"PREVIEWREPORTLIST", "REPORTPRINTACTION"}) ASSERT_TRUE(QuaxelSystemSprInsert(shop, table)) << table;
    // The storing actions 6, 7 and 8 are kept on the command line; the flag goes back before the
    // preview, which is an interactive one.
    manager.CommandLine = true;
    manager.RunReport(83, 6);  // text
    manager.RunReport(83, 7);  // prepared report
    manager.RunReport(83, 8);  // RTF
    manager.CommandLine = false;
    ASSERT_EQ(count("SELECT COUNT(*) FROM PreviewReportList"), 3);
    ASSERT_TRUE(manager.PreviewReport(90));  // printed from its preview: kept in REPORTPRINTACTION
    ASSERT_NE(firstPreview(), nullptr);
    firstPreview()->PrintBtnClick();
    firstPreview()->close();
    app().processMessages();
    ASSERT_EQ(count("SELECT COUNT(*) FROM REPORTPRINTACTION"), 1);
    // The rights are made from the task numbers of the two lists, which are looked up because they
    // are assigned at registration.
    user.Rights.SetText("365=," + std::to_string(GetAnyTableTask("PREVIEWREPORTLIST")) + "," +
                        std::to_string(GetAnyTableTask("REPORTPRINTACTION")) + ",\r\n");

    // Enter on a row, in the column of the report.
    auto enterInBody = [&](TfrmAnyTableSprList& list, int Id, const std::string& Field) {
        EXPECT_TRUE(list.qSpr.locate(list.Model.Def.FieldPrefix + "ID", qx::db::Value(Id)));
        for (int c = 0; c < list.grd->columnCount(); ++c)
            if (UpperCaseRus(list.grd->column(c)->fieldName()) == UpperCaseRus(list.Model.Def.FieldPrefix + Field))
                list.grd->setFocusedColumn(c);
        list.grd->setFocus();
        list.pressKey(vk::Return, shift::None, U'\r');
    };
    TfrmAnyTableSprList* saved = ShowAnyTableSprList(0, "PREVIEWREPORTLIST");
    ASSERT_NE(saved, nullptr) << ::testing::PrintToString(boxes);
    // The list is for looking up stored outputs, so adding, changing and deleting are off.
    EXPECT_FALSE(saved->btnInsert->enabled());
    EXPECT_FALSE(saved->btnEdit->enabled());
    EXPECT_FALSE(saved->btnDelete->enabled());
    // The ids follow the runs: index 0 is the text, 1 the prepared report and 2 the RTF.
    const TSelectedRows ids = SelectRows(MainConnectionName, "SELECT Id FROM PreviewReportList ORDER BY Id");
    std::vector<std::string> memo;
    // Copies the lines out before closing, as the window is gone once the call that opened it
    // returns. It has to be registered anew for each window.
    auto readMemo = [&memo](Form& w) {
        EXPECT_EQ(w.caption(), "Внимание!");
        memo = dynamic_cast<TfrmInfoMemo&>(w).Memo->lines();
        w.setModalResult(mr::Ok);
    };
    app().responder().whenShown("TfrmInfoMemo").action(readMemo);
    enterInBody(*saved, int(ids.Rows[0][0].asInt64()), "REPORTPREVIEW");
    ASSERT_FALSE(memo.empty());
    EXPECT_NE(memo[0].find("Второй 1"), std::string::npos) << memo[0];
    app().responder().whenShown("TfrmInfoMemo").action(readMemo);
    enterInBody(*saved, int(ids.Rows[2][0].asInt64()), "REPORTPREVIEW");
    ASSERT_FALSE(memo.empty());
    // The RTF is shown as its source, starting with the control word, and not as formatted text.
    EXPECT_EQ(memo[0].rfind("{\\rtf", 0), 0u) << memo[0];
    enterInBody(*saved, int(ids.Rows[1][0].asInt64()), "REPORTPREVIEW");
    // The title is empty because the body alone is read from the table; the two pages show that it
    // is the whole report.
    EXPECT_EQ(previews(), (std::vector<std::pair<std::string, int>>{{"", 2}}));
    firstPreview()->close();
    app().processMessages();
    // The setting names the field's kind: the prepared report read as text.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "UPDATE COMMONSETTING SET VarInfo = 'previewreportlist.reportpreview = txt' "
                            "WHERE VarName = 'MEMOFIELDSTYPE'"));
    // A new settings object is used, so the changed row is read from the table and not taken from
    // what the first one already holds.
    TcsCommonSetting reread;
    reread.DatabaseName = MainConnectionName;
    shop.csCommonSetting = &reread;
    // Cleared, so that lines of the window before cannot satisfy the checks if no new window
    // opens.
    memo.clear();
    app().responder().whenShown("TfrmInfoMemo").action(readMemo);
    enterInBody(*saved, int(ids.Rows[1][0].asInt64()), "REPORTPREVIEW");
    ASSERT_FALSE(memo.empty());
    // Shown as text, the body reveals the mark of the prepared format instead of opening in the
    // preview.
    EXPECT_NE(memo[0].find("QuaxelPreparedReport"), std::string::npos) << memo[0];
    saved->close();

    TfrmAnyTableSprList* printed = ShowAnyTableSprList(0, "REPORTPRINTACTION");
    ASSERT_NE(printed, nullptr);
    // The table has one row, so count() serves to fetch its Id.
    enterInBody(*printed, int(count("SELECT Id FROM REPORTPRINTACTION")), "REPORTBODY");
    EXPECT_EQ(previews(), (std::vector<std::pair<std::string, int>>{{"", 2}}));
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    // settings and reread are local, so the shop must not keep pointing at them.
    shop.csCommonSetting = nullptr;
}

} // namespace
