/*
 * Drives the user-report card and the text output modes against a test database. SetUp seeds one
 * user report with three parameters, RunUserReport opens it by its tree task number 512, and the
 * card's OK and designer buttons move values from the card into ReportVariables. Messages the
 * program would show are collected in boxes and checked there. The application object,
 * ReportVariables and MainShop are shared by the whole process, so tests that point MainShop at
 * the fixture's shop set it back to null before they end.
 */
#include "references/UserReportKart.h"

#include "core/data/Module.h"
#include "reports/csReport.h"

#include "DesignerFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::ui;

namespace {

class UserReportKartTest : public DesignerFixture {
protected:
    void SetUp() override {
        DesignerFixture::SetUp();
        app().reset();
        ReportVariables().Clear();
        // The row's own Id is 5, but the tests open the report by its IdTreeTask, 512. The doubled
        // quotes are SQL escaping, so the stored script compares NOTE with 'x': AUTOCLOSEDIALOG
        // becomes true for the text x and false for an empty NOTE.
        exec("INSERT INTO UserReportList (Id, Name, TypeReport, IdTreeTask, Status, OnWriteDataScript) VALUES "
             "(5, 'Продажи за период', 0, 512, 0, 'begin\r\nDISABLEPREVIEW := True;\r\nAUTOCLOSEDIALOG := "
             "NOTE = ''x'';\r\nend')");
        // IdTypeSpr 5 ties these rows to the report's Id, not to 512. The test below reads the
        // types back as a date (4), a number (3) and a text (0).
        const char* fields[] = {
            "(500, 'USERREPORT', 5, 'DATE1', 'Дата', 4, 1, 0, 1)",
            "(501, 'USERREPORT', 5, 'SUMMA', 'Сумма', 3, 2, 0, 1)",
            "(502, 'USERREPORT', 5, 'NOTE', 'Примечание', 0, 3, 0, 1)",
        };
        for (const char* f : fields)
            exec(std::string("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, "
                             "Nomer, Status, IsVisible) VALUES ") + f);
    }
    // Undoes SetUp in reverse: open forms and leftover variables go first, while the base fixture
    // is still up.
    void TearDown() override {
        app().reset();
        ReportVariables().Clear();
        DesignerFixture::TearDown();
    }
};

TEST_F(UserReportKartTest, ParametersStartFromTheReportVariablesAndGoBackToThemTyped) {
    // DATE1 alone has a value before the card opens, so SUMMA and NOTE start empty.
    ReportVariables().Set("DATE1", ::Variant(StrToDateSafe("01.03.2024")));
    RunUserReport(512, "Продажи");
    auto* card = dynamic_cast<TfrmUserReportKart*>(app().findForm("frmUserReportKart"));
    ASSERT_NE(card, nullptr);
    // The caption is the Name stored in UserReportList, not the shorter text passed to
    // RunUserReport.
    EXPECT_EQ(card->caption(), "Продажи за период");
    EXPECT_EQ(card->FieldDefs.size(), 3u);
    // OK without changes: the date comes back, the empty number as 0, the empty text as "".
    ReportVariables().Remove("DATE1");
    // DATE1 was removed from the variables just above, so the date checked next can come from
    // nowhere but the card.
    ASSERT_TRUE(card->BtnOkClick());
    // Both sides go through the same Variant conversion, so the check does not depend on how a
    // date is written as text.
    EXPECT_EQ(ReportVariables().Get("DATE1").asString(), ::Variant(StrToDateSafe("01.03.2024")).asString());
    EXPECT_EQ(ReportVariables().Get("SUMMA").toInt(), 0);
    EXPECT_EQ(ReportVariables().Get("NOTE").asString(), "");
    // The write script kept the report from running and left the card open.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // NOTE was empty on this run, so the script's comparison with 'x' was false and the same card
    // object is still registered.
    EXPECT_EQ(app().findForm("frmUserReportKart"), card);
    // Another run: the text the script asks for closes the card after it.
    Control* note = card->Controls->FieldControls.ControlOf("NOTE");
    note->setText("x");
    // The test reports the edit to the card itself after setting the text from code.
    card->Controls->FieldValueChanged(note);
    ASSERT_TRUE(card->BtnOkClick());
    EXPECT_EQ(ReportVariables().Get("NOTE").asString(), "x");
    // The queue is pumped before the lookup; card must not be dereferenced from here on.
    app().processMessages();
    EXPECT_EQ(app().findForm("frmUserReportKart"), nullptr);
}

TEST_F(UserReportKartTest, TheDesignerButtonIsForTheAdministratorAndOpensTheReportWithTheParameters) {
    MainShop = shop.get();
    qx::modules::StartContext context;
    // Picks the reports module's start step by its caption; the module's other steps are not run.
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    ASSERT_NE(MainReport(), nullptr);
    // The two passes differ in the rights text alone: with empty rights the designer button is
    // hidden, with the second text it is shown.
    for (const auto& [rights, shown] : {std::pair{"", false}, {"3=,380,\r\n", true}}) {
        user.Rights.SetText(rights);
        RunUserReport(512, "Продажи");
        auto* card = dynamic_cast<TfrmUserReportKart*>(app().findForm("frmUserReportKart"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->btnDesigner->visible(), shown) << rights;
        if (!shown) continue;
        Control* note = card->Controls->FieldControls.ControlOf("NOTE");
        note->setText("в дизайнере");
        // Emptied so that the count of one below covers just the messages caused by the click.
        boxes.clear();
        card->btnDesigner->click();
        // The parameters are the report's; the report asked for is the card's.
        EXPECT_EQ(ReportVariables().Get("NOTE").asString(), "в дизайнере");
        ASSERT_EQ(boxes.size(), 1u);
        // The message names 512, the card's tree task number, rather than the row Id 5.
        EXPECT_NE(boxes[0].find("512"), std::string::npos) << boxes[0];
        EXPECT_EQ(app().findForm("frmUserReportKart"), card);
    }
    shop->csReport = nullptr;
    MainShop = nullptr;
}

TEST_F(UserReportKartTest, TheCardIsAsTallAsItsParametersWithinTheScreenAndCentred) {
    const ScreenInfo was = app().screen();
    // On the 1080 screen the limit is 980 and three parameters stay below it. On the 120 screen
    // the limit is 20, so the card is cut to exactly that height.
    for (const auto& [screenHeight, fits] : {std::pair{1080, true}, {120, false}}) {
        app().setScreen({1920, screenHeight, 96});
        RunUserReport(512, "Продажи");
        auto* card = dynamic_cast<TfrmUserReportKart*>(app().findForm("frmUserReportKart"));
        ASSERT_NE(card, nullptr);
        if (fits) {
            EXPECT_LT(card->height(), screenHeight - 100);
        } else {
            EXPECT_EQ(card->height(), screenHeight - 100);
        }
        // The added 1 rounds an odd remainder up. For the small screen it is (120 - 20 + 1) / 2 =
        // 50.
        EXPECT_EQ(card->top(), (screenHeight - card->height() + 1) / 2);
    }
    app().setScreen(was);
}

TEST_F(UserReportKartTest, AReportWithoutParametersRunsAtOnce) {
    // With no field definitions there is nothing to ask, so no card appears and the run goes
    // straight to looking up 512. ListReports has no such row here, and the resulting message
    // shows that the lookup was reached.
    exec("DELETE FROM DefineSprFields");
    RunUserReport(512, "Продажи");
    EXPECT_EQ(app().findForm("frmUserReportKart"), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Отчет с кодом 512 не найден в списке отчетов");
}

// A dialog row of the report list opens the user report it names: the
// start-up gives the report manager that handler.
TEST_F(UserReportKartTest, ADialogRowOfTheReportListOpensItsUserReport) {
    MainShop = shop.get();
    qx::modules::StartContext context;
    // The reports module goes first, so that the manager exists when the references step is run.
    for (const char* module : {"reports", "references"})
        for (const auto& step : qx::modules::FindModule(module)->StartSteps)
            if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    TcsReport* manager = MainReport();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->onShowUserDialog && manager->onRunScript);
    // The link to the dialog is the number inside FileName: list row 600 names UserReportList row
    // 5, whose tree task is 512. That is why the card's ReportId is checked against 512, not 600
    // or 5.
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES "
         "(600, 0, 'Продажи', 'Диалоговая форма (Id=5)', 4, 0)");
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES "
         "(601, 0, 'Нет диалога', 'Диалоговая форма (Id=77)', 4, 0)");
    // Both rows are permitted, so row 601 fails for its missing dialog 77 and not for lack of
    // rights.
    user.ReportRights.SetText(",600,601,");
    EXPECT_TRUE(manager->PreviewReport(600));
    auto* card = dynamic_cast<TfrmUserReportKart*>(app().findForm("frmUserReportKart"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->caption(), "Продажи за период");
    EXPECT_EQ(card->ReportId, 512);
    // No message so far, which lets the comparison after row 601 demand exactly one.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    manager->PreviewReport(601);
    EXPECT_EQ(boxes, std::vector<std::string>{"Диалог отчета (ID=77) не найден"});
    shop->csReport = nullptr;
    MainShop = nullptr;
}



TEST_F(UserReportKartTest, TextModesWriteThePreparedReportToAChosenOrATemporaryFile) {
    using namespace qx::report;
    qx::test::TempDir dir;
    // FileName holds a bare name; the ReportPath variable set below supplies the directory where
    // the template is saved.
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (910, 0, 'Остатки', 'ostatki.frf', 0)");
    TfrReport r;
    TfrPage& p = r.AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, 500, 20);
    p.Add<TfrMemoView>("Caption")->SetBounds(0, 0, 300, 20);
    r.FindObject("Caption")->Memo = {"Отчет об остатках"};
    r.SaveToFile((dir.path() / "ostatki.frf").string());
    ReportVariables().Set("ReportPath", ::Variant(dir.path().string()));
    user.ReportRights.SetText(",910,");
    MainShop = shop.get();
    // A file that cannot be opened gives an empty string, so a missing output shows up as a failed
    // search instead of an exception.
    auto read = [](const std::string& f) {
        std::ifstream in(f);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };

    // Mode 2: the file the user names.
    const std::string chosen = (dir.path() / "ostatki.txt").string();
    // Stands in for the user accepting the dialog: the name goes into the request and true
    // confirms it. The runner captures a local by reference, so the previous one is put back
    // straight after the call.
    auto previousDialog = setFileDialogRunner([&](FileDialogRequest& q) {
        q.fileName = chosen;
        return true;
    });
    EXPECT_TRUE(RunReportInMode(910, 2));
    setFileDialogRunner(previousDialog);
    EXPECT_NE(read(chosen).find("Отчет об остатках"), std::string::npos);

    // Mode 3: a temporary file handed to the viewer.
    std::string shown;
    // UserReportTextViewer gives access to the stored handler itself, so auto takes a copy here
    // that survives the assignment below.
    auto previousViewer = UserReportTextViewer();
    UserReportTextViewer() = [&](const std::string& f) {
        shown = f;
        return true;
    };
    EXPECT_TRUE(RunReportInMode(910, 3));
    UserReportTextViewer() = previousViewer;
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(read(shown).find("Отчет об остатках"), std::string::npos);
    // The file is still there after the viewer returns, and the test deletes it.
    std::filesystem::remove(shown);

    // Without the report's right nothing is written.
    user.ReportRights.SetText(",1,");
    // Cleared because it still holds the path from the permitted run, which would defeat the
    // emptiness check below.
    shown.clear();
    UserReportTextViewer() = [&](const std::string& f) {
        shown = f;
        return true;
    };
    EXPECT_FALSE(RunReportInMode(910, 3));
    UserReportTextViewer() = previousViewer;
    EXPECT_TRUE(shown.empty());
    MainShop = nullptr;
}

}  // namespace
