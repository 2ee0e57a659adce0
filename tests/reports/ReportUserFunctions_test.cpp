/*
 * Checks that a report request ends the same way whether it comes through ReportUserFunction, the
 * card scripts' hook or a stored script. The fixture fills ListReports, saves one-page templates
 * to a temporary folder and logs in a user with rights to some of the rows. The tests fire
 * requests and read the outcome from the open preview windows, the collected message texts, the
 * files written and the DocAction rows. The application, the message handler and MainShop are
 * global, so SetUp points them at the fixture and TearDown takes them back while its members still
 * exist.
 */
#include "reports/ReportUserFunctions.h"
#include "reports/SelReport.h"

#include "core/data/MainConnectionName.h"
#include "core/data/CommonSql.h"
#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "core/report/ReportPrint.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "userfields/csControlsFromBase.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qx::report;
using qx::ui::app;

namespace {

class ReportUserFunctionsTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        // Five reports share two templates: 900, 902 and 12 use ostatki.frf, 901 and 15 use
        // prodazhi.frf. Tests that search by file name expect 900 and 901, so adding or reordering
        // rows with a shared file can change their outcome.
        for (const char* sql : {"DELETE FROM ListReports",
                                "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (900, 5, 'Остатки', "
                                "'ostatki.frf', 0)",
                                "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (901, 5, 'Продажи', "
                                "'prodazhi.frf', 0)",
                                "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (902, 5, 'O''Brien', "
                                "'ostatki.frf', 0)",
                                "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (12, 5, 'Касса', "
                                "'ostatki.frf', 0)",
                                "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (15, 5, 'Склад', "
                                "'prodazhi.frf', 0)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        // Each template is a single page, so a page count in a test equals the number of report
        // copies prepared.
        for (const char* name : {"ostatki", "prodazhi"}) {
            TfrReport r;
            TfrPage& p = r.AddPage();
            auto* b = p.Add<TfrBandView>("Title");
            b->Type = BandType::ReportTitle;
            b->SetBounds(0, 0, 500, 20);
            p.Add<TfrMemoView>("Caption")->SetBounds(0, 0, 300, 20);
            r.FindObject("Caption")->Memo = {std::string("Отчет ") + name};
            r.SaveToFile((dir / (std::string(name) + ".frf")).string());
        }
        // The rows hold file names without a folder; this variable tells where the templates above
        // were saved.
        ReportVariables().Set("ReportPath", ::Variant(dir.path().string()));
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        // Of the five rows only 901 is left out, which makes it the refused report in the tests
        // below.
        user.ReportRights.SetText(",900,902,12,15,");
        shop.User = &user;
        MainShop = &shop;
        // The handler keeps each text and still gives the default answer, so the code that asked
        // carries on. It holds a pointer to the fixture, so TearDown has to put the previous
        // handler back.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        // Set only when a test has swapped the print backend; otherwise it is empty and the
        // backend stays as it is.
        if (previousBackend) qx::report::SetPrintBackend(previousBackend);
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        app().reset();
    }
    // The titles of the preview windows open now.
    static std::vector<std::string> previews() {
        std::vector<std::string> titles;
        for (qx::ui::Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrPreviewForm*>(f)) titles.push_back(p->Title());
        return titles;
    }

    // The value a script expression gives, run as a stored script runs.
    ::Variant run(const std::string& expression, const std::string& before = {}) {
        qx::script::Script s;
        // The expression is wrapped in a whole program that assigns it to R, and R is read after
        // the run. L is declared so that the text in before can create and fill a list for the
        // expression. A compile error is only an EXPECT, so the run goes on with the message
        // already recorded.
        s.setText("var R: Variant; L: TStringList;\nbegin\n" + before + " R := " + expression + ";\nend.");
        EXPECT_TRUE(s.compile()) << s.errorMessage();
        s.execute();
        return s.variable("R");
    }
    // Has to be called before a test's first run() with a report function, since the script must
    // find the name when it compiles.
    void installScriptFunctions() {
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
    }

    qx::test::TempDir dir;
    std::shared_ptr<qx::report::PrintBackend> previousBackend;
    TUser user;
    TShop shop;
    MessageHandler previousHandler;
    // Grows over the whole test, so a loop over cases has to clear it before each one.
    std::vector<std::string> boxes;
};

// A refusal here still returns true and sets value to true: the request was handled, and the
// refusal shows only as a message and no preview. fr_SaveReport differs and gives false when
// refused.
TEST_F(ReportUserFunctionsTest, RequestsPreviewAllowedReportsAndShowTheirRefusals) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> shown;  // preview titles
        std::string box;                 // the message, empty: none
    };
    // The second argument of the by-name and by-file-name requests is the section. All rows have
    // Parent 5, so "0" finds ostatki.frf in any section, while "6" finds nothing. In "901, 900"
    // the refused 901 is passed over without a message because 900 is allowed.
    const Case cases[] = {
        {"FR_PREVIEWREPORT", {"900"}, {"Остатки"}, ""},
        {"FR_PREVIEWREPORT", {"901"}, {}, "У Вас нет прав на этот отчет! (Код отчета=901)"},
        {"FR_PREVIEWREPORT", {"777"}, {}, "Отчет с кодом 777 не найден в списке отчетов"},
        // Of a list, the first report the user may run.
        {"fr_previewreport", {"901, 900"}, {"Остатки"}, ""},
        {"FR_PREVIEWREPORTBYFILENAME", {"OSTATKI.FRF", "0"}, {"Остатки"}, ""},
        {"FR_PREVIEWREPORTBYFILENAME", {"ostatki.frf", "6"}, {},
         "В списке печатных форм не найдена форма <ostatki.frf> (раздел=6)"},
        {"FR_PREVIEWREPORTBYNAME", {"остатки", "5"}, {"Остатки"}, ""},
        // A quote is part of the name it looks for.
        {"FR_PREVIEWREPORTBYNAME", {"o'brien"}, {"O'Brien"}, ""},
        {"FR_PREVIEWREPORTBYNAME", {""}, {}, "Функция: FR_PREVIEWREPORTBYNAME. Не задано наименование печатной формы."},
        // A name is a value of the statement, never a part of its text.
        {"FR_PREVIEWREPORTBYNAME", {"x' OR 1=1 --"}, {}, "В списке печатных форм не найдена форма <x' OR 1=1 -->"},
        {"FR_DESIGNREPORT", {"900"}, {}, "Уточните свои права у администратора"},
    };
    for (const Case& c : cases) {
        // Without this, windows left by the previous case would be counted among this one's
        // previews.
        app().reset();
        boxes.clear();
        std::vector<::Variant> args;
        for (const auto& a : c.args) args.emplace_back(a);
        ::Variant value(false);
        ASSERT_TRUE(ReportUserFunction(c.name, args, value)) << c.name;
        EXPECT_TRUE(value.toBool()) << c.name;
        EXPECT_EQ(previews(), c.shown) << c.name << " " << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
            << c.name << " " << (c.args.empty() ? "" : c.args[0]);
    }
    ::Variant value;
    std::vector<::Variant> none;
    EXPECT_FALSE(ReportUserFunction("FR_PRINTREPORT", none, value));
    // Nobody logged in: nothing is allowed.
    shop.User = nullptr;
    // 900 is among the user's rights, so the refusal comes from the null user alone.
    EXPECT_FALSE(CheckReportRight(nullptr, 900, false));
}

// Of a list of ids the report manager's list run decides: the only report
// the user may run is previewed, several are offered in the choice window.
TEST_F(ReportUserFunctionsTest, AListOfIdsOffersTheChoiceAmongTheAllowedReports) {
    std::vector<std::string> offered;
    // The answer has to be queued before the request, because the request returns only after the
    // choice window has closed.
    app().responder().whenShown("frmSelReport").action([&offered](qx::ui::Form& w) {
        auto& f = dynamic_cast<TfrmSelReport&>(w);
        // The loop leaves the cursor past the last row, so locate has to follow it: it stands on
        // 15, the row that Return then takes.
        for (f.Rows().first(); !f.Rows().eof(); f.Rows().next())
            offered.push_back(f.Rows().fieldByName("Name").asString());
        ASSERT_TRUE(f.Rows().locate("Id", qx::db::Value(15)));
    }).key(qx::ui::vk::Return);
    std::vector<::Variant> args{::Variant("12,15, 901")};
    ::Variant value;
    ASSERT_TRUE(ReportUserFunction("FR_PREVIEWREPORT", args, value));
    EXPECT_TRUE(value.toBool());
    EXPECT_EQ(offered, (std::vector<std::string>{"Касса", "Склад"}));
    EXPECT_EQ(previews(), std::vector<std::string>{"Склад"});
    EXPECT_TRUE(boxes.empty());

    // One id previews directly.
    app().reset();
    args = {::Variant("12")};
    ASSERT_TRUE(ReportUserFunction("FR_PREVIEWREPORT", args, value));
    EXPECT_EQ(previews(), std::vector<std::string>{"Касса"});
    // An empty log shows that no window had to be answered: a single id skips the choice.
    EXPECT_EQ(app().responder().log(), std::vector<std::string>{});
}

// The module wires the requests in: card scripts' report commands and the
// script functions reach them, and list windows print their grids through
// the report.
TEST_F(ReportUserFunctionsTest, CardScriptsAndScriptsReachTheRequests) {
    // This comes before the test's own SetMessageHandler, as it replaces the handler set in SetUp.
    // The value that later call returns is dropped, so TearDown still restores the handler SetUp
    // saved.
    qx::modules::InstallModuleWindowHooks(false);
    // The unattended windows answer message boxes themselves; this test reads them.
    SetMessageHandler([this](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    ASSERT_TRUE(bool(CardReportCommandHook()));
    std::vector<::Variant> args{::Variant("900")};
    EXPECT_TRUE(CardReportCommandHook()("FR_PREVIEWREPORT", args).toBool());
    EXPECT_EQ(previews(), std::vector<std::string>{"Остатки"});

    app().reset();
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    // The file name leads to 901, which is refused, yet the second call still previews 900: a
    // refusal doesn't end the script.
    s.setText("begin fr_PreviewReportByFileName('prodazhi.frf'); fr_PreviewReport(900); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(previews(), std::vector<std::string>{"Остатки"});
    EXPECT_EQ(boxes, std::vector<std::string>{"У Вас нет прав на этот отчет! (Код отчета=901)"});
}

// A request answered by a recorder for the length of a test: what it was
// given, as texts.
struct RecordedRequest {
    explicit RecordedRequest(std::string Name) : name(std::move(Name)) {
        // The handler in place is taken out before the recorder goes in under the same name; saved
        // stays empty if there was none.
        saved = qx::report::UnregisterReportFunction(name);
        // The handler points at this object, so a RecordedRequest must not be copied or moved
        // while registered. Its true answer lets the test see that a request's value travels back
        // to the script.
        qx::report::RegisterReportFunction(name, [this](std::vector<::Variant>& Args, ::Variant& Value) {
            for (const ::Variant& a : Args) args.push_back(a.asString());
            Value = ::Variant(true);
        });
    }
    ~RecordedRequest() {
        qx::report::UnregisterReportFunction(name);
        if (saved) qx::report::RegisterReportFunction(name, saved);
    }
    std::string name;
    qx::report::ReportFunctionHandler saved;
    std::vector<std::string> args;
};

TEST_F(ReportUserFunctionsTest, EachScriptFunctionHandsItsArgumentsToItsRequest) {
    installScriptFunctions();
    struct Case {
        const char* call;
        const char* request;
        std::vector<std::string> p;  // P1..P3
    };
    // A request gets three parameters however few the script gives, and those left out arrive as
    // "0": fr_PreviewReport(12) becomes 12, 0, 0. True arrives as "1" and False as "0", so a False
    // looks the same to the handler as an omitted argument.
    const Case cases[] = {
        {"fr_PreviewReport(12)", "FR_PREVIEWREPORT", {"12", "0", "0"}},
        {"fr_PreviewReportByName('Касса')", "FR_PREVIEWREPORTBYNAME", {"Касса", "0", "0"}},
        {"fr_PreviewReportByFileName('ostatki.frf')", "FR_PREVIEWREPORTBYFILENAME", {"ostatki.frf", "0", "0"}},
        {"fr_DesignReport(15)", "FR_DESIGNREPORT", {"15", "0", "0"}},
        {"fr_SaveReport(12, 'итог.pdf')", "FR_SAVEREPORT", {"12", "итог.pdf", "0"}},
        {"ImportDocFromTxt('/in/doc.txt', True)", "IMPORTDOCFROMTXT", {"/in/doc.txt", "1", "0"}},
        {"ImportDocFromTxt('/in/doc.txt', False)", "IMPORTDOCFROMTXT", {"/in/doc.txt", "0", "0"}},
        {"RunProcessByIdRights(380)", "RUNPROCESSBYIDRIGHTS", {"380", "0", "0"}},
    };
    for (const Case& c : cases) {
        // Lives for one pass, so the handler is restored before the next case, which may record
        // the same name, as IMPORTDOCFROMTXT does twice.
        RecordedRequest recorded(c.request);
        EXPECT_TRUE(run(c.call).toBool()) << c.call;
        EXPECT_EQ(recorded.args, c.p) << c.call;
    }
    EXPECT_TRUE(previews().empty());
}

TEST_F(ReportUserFunctionsTest, ACardScriptAndAScriptGetTheSameAnswer) {
    qx::modules::InstallModuleWindowHooks(false);
    SetMessageHandler([this](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    installScriptFunctions();
    // 900 is allowed and 901 refused, so both previews and messages get compared. The hook
    // receives the id as text, the script as a number.
    for (const char* id : {"900", "901"}) {
        app().reset();
        boxes.clear();
        std::vector<::Variant> args{::Variant(id)};
        const ::Variant card = CardReportCommandHook()("FR_PREVIEWREPORT", args);
        // Copied now, because the reset and the clear below wipe both before the script's turn.
        const auto cardPreviews = previews();
        const auto cardBoxes = boxes;
        app().reset();
        boxes.clear();
        const ::Variant script = run(std::string("fr_PreviewReport(") + id + ")");
        EXPECT_EQ(card.toBool(), script.toBool()) << id;
        EXPECT_EQ(cardPreviews, previews()) << id;
        EXPECT_EQ(cardBoxes, boxes) << id;
    }
}

TEST_F(ReportUserFunctionsTest, SaveReportWritesTheFormatOfTheFileExtension) {
    installScriptFunctions();
    // The extension decides the format in any letter case, as .TXT shows. An unknown extension, or
    // none, gives false and leaves no file.
    const struct {
        const char* file;
        bool written;
    } cases[] = {{"итог.pdf", true}, {"итог.TXT", true}, {"итог.frp", true}, {"итог.csv", true},
                 {"итог.xlsx", true}, {"итог.abc", false}, {"итог", false}};
    for (const auto& c : cases) {
        const std::string file = (dir / c.file).string();
        EXPECT_EQ(run("fr_SaveReport(900, '" + file + "')").toBool(), c.written) << c.file;
        EXPECT_EQ(std::filesystem::exists(file), c.written) << c.file;
    }
    const std::string pdf = (dir / "итог.pdf").string();
    // A PDF begins with the bytes %PDF-, so this checks the content and not just the name.
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // A report the user may not run is refused, and said so.
    boxes.clear();
    const std::string refused = (dir / "чужой.pdf").string();
    EXPECT_FALSE(run("fr_SaveReport(901, '" + refused + "')").toBool());
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_EQ(boxes, std::vector<std::string>{"У Вас нет прав на этот отчет! (Код отчета=901)"});
}

TEST_F(ReportUserFunctionsTest, AListOfReportsIsPreparedIntoOneDocument) {
    installScriptFunctions();
    // Each entry is id=copies: two of 12 and one of 15, one page each, give the 3 pages expected
    // in a single window. Every run() is a separate script, so the list is built anew each time.
    const std::string list = "L := TStringList.Create; L.Add('12=2'); L.Add('15=1');";
    EXPECT_TRUE(run("fr_PreviewListReport(L)", list).toBool());
    std::vector<std::pair<std::string, int>> shown;
    for (qx::ui::Form* f : app().forms())
        if (auto* p = dynamic_cast<TfrPreviewForm*>(f)) shown.emplace_back(p->Title(), p->Prepared().PageCount());
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"Касса, Склад", 3}}));

    // Printed: one job.
    previousBackend = qx::report::SetPrintBackend(qx::report::MakeFolderBackend((dir / "print").string()));
    EXPECT_TRUE(run("fr_PrintListReport(L)", list).toBool());
    int jobs = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "print")) ++jobs;
    EXPECT_EQ(jobs, 1);
    // Nothing to prepare: nothing done.
    EXPECT_FALSE(run("fr_PrintListReport(L)", "L := TStringList.Create; L.Add('777=1');").toBool());
}

TEST_F(ReportUserFunctionsTest, WriteDocActionLogsWhenTheProgramLogsUserActions) {
    installScriptFunctions();
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM DocAction"));
    const std::string call = "WriteDocAction(5, 512, 3, 'main', 'печать', 7)";
    // Off for the first call and on for the second. The single row found after both shows that the
    // first call wrote nothing.
    user.WriteAction = false;
    EXPECT_FALSE(run(call).toBool());
    user.WriteAction = true;
    EXPECT_TRUE(run(call).toBool());
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT IdReestr, TableName, IdDoc, IdAction, Prim, IdUser, IdPlat FROM DocAction");
    ASSERT_EQ(rows.Rows.size(), 1u);
    // The script passes 'main' in lower case; the table name is stored in upper case.
    EXPECT_EQ(rows.Field(0, "TABLENAME").asString(), "MAIN");
    EXPECT_EQ(rows.Field(0, "IDDOC").asInt64(), 512);
    EXPECT_EQ(rows.Field(0, "IDACTION").asInt64(), 3);
    EXPECT_EQ(rows.Field(0, "PRIM").asString(), "печать");
    // Not an argument of the call: it is the UserId of the shop's current user.
    EXPECT_EQ(rows.Field(0, "IDUSER").asInt64(), 1);
    EXPECT_EQ(rows.Field(0, "IDPLAT").asInt64(), 7);
    // Nobody logged in: nothing to log for.
    shop.User = nullptr;
    // WriteAction is still on, so the false is due to the null user.
    EXPECT_FALSE(run(call).toBool());
}

} // namespace
