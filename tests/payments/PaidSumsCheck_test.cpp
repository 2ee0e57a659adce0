// The check of the paid sums as the administrator runs it: the window
// "Диагностика данных" from its section, the box, the period, OK, the
// question; then the protocol file and the sums in Main. Also the command
// line and the period closing's step.

#include "documents/DocumentsFixture.h"

#include "closing/SeasonClosingPaidSums.h"
#include "closing/ShopSeasonClosing.h"
#include "core/data/FileUtils.h"
#include "core/data/Module.h"
#include "payments/PaidSumsCheck.h"
#include "payments/PlatByDoc.h"
#include "trade/core/DataDiagnostics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/CommandLine.h"
#include "shell/SectionDispatcher.h"
#include "support/CommittedElsewhere.h"
#include "support/ProgressRecorder.h"
#include "support/TempDir.h"
#include "ui/base/csMaskEdit.h"

#include <filesystem>
#include <fstream>

namespace ui = qx::ui;

namespace {

using Lines = std::vector<std::string>;

class PaidSumsCheckTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        for (const char* s : {"UPDATE Setting SET DateActual = NULL, MinDate = NULL",
                              "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (4, 'POK', "
                              "'Покупатели', 0, 2)",
                              "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
                              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
                              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, s)) << s;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        ui::app().reset();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
        user.Rights.SetText("3=,377,\r\n");
        for (const char* t : {"PlatByDoc", "Main", "BaseAction"}) exec(std::string("DELETE FROM ") + t);
    }
    void TearDown() override {
        MainShop = nullptr;
        user.Rights.SetText("");
        ui::app().reset();
        DocumentsFixture::TearDown();
    }

    // A document (or a payment: both are rows of Main) of 05.03.2024.
    static void addMain(int Id, int Status, double Summa, double SummaOpl, double ToOpl1 = 0, double ToOpl2 = 0,
                        int IsInvoice = 0, const char* Date = "05.03.2024") {
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, "
                         "Summa, SummaOpl, SummaToOpl1, SummaToOpl2, IsInvoice, NameType1, NameSpr1) VALUES (:Id, :N, '") +
                 Date + "', 4, 40, 5, 50, 0, :St, :S, :O, :T1, :T2, :Inv, 'Покупатели', 'Покупатель')",
             {{"Id", Id},
              {"N", std::to_string(Id)},
              {"St", Status},
              {"S", Summa},
              {"O", SummaOpl},
              {"T1", ToOpl1},
              {"T2", ToOpl2},
              {"Inv", IsInvoice}});
    }
    static void link(int IdDoc, int IdPlat, double Summa, int Kind = 2, int IsInvoice = 0) {
        exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, TypeKontragent, IsInvoice) VALUES "
             "(GEN_ID(PLATBYDOC, 1), :P, :D, :S, :K, :I)",
             {{"P", IdPlat}, {"D", IdDoc}, {"S", Summa}, {"K", Kind}, {"I", IsInvoice}});
    }
    static double num(const std::string& Sql) {
        const qx::db::Value v = value(Sql);
        return v.isNull() ? 0.0 : v.asDouble();
    }

    // The window from section 377: the box, the period, auto-correct, OK.
    void runWindow(bool AutoCorrect, const std::string& From = "01.03.2024", const std::string& To = "31.03.2024") {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(377, "Диагностика данных", "itemSetRevalue", TSectionModules{}, TSectionLookups{});
        ui::app().responder().whenShown("frmRevalue").action([&](ui::Form& f) {
            f.find<ui::CheckBox>("chbCheckSumOpl")->setChecked(true);
            f.find<TcsDateTimeEdit>("dtp1")->setText(From);
            f.find<TcsDateTimeEdit>("dtp2")->setText(To);
            f.find<ui::CheckBox>("chbAutoCorrect")->setChecked(AutoCorrect);
            f.find<ui::Button>("BtnOk1")->click();
            items = f.find<ui::ListBox>("lstProtokol")->items();
        }).result(ui::mr::Cancel);
        ASSERT_TRUE(RunSectionOpener(t.Request));
    }
    // The lines of the one protocol file the run wrote.
    Lines protocol() const {
        Lines out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename().string().rfind("SumOpl_", 0) != 0) continue;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) out.push_back(line);
        }
        return out;
    }
    static bool has(const Lines& L, const std::string& Text) {
        for (const std::string& l : L)
            if (l.find(Text) != std::string::npos) return true;
        return false;
    }
    static int countOf(const Lines& L, const std::string& Text) {
        int n = 0;
        for (const std::string& l : L) n += l.find(Text) != std::string::npos;
        return n;
    }

    qx::test::TempDir dir;
    Lines items;
};

// Allocations only from a draft payment count nothing; sums that agree to
// the cent are no error; a payment wrong in both kinds gives two lines, one
// question, and both kinds corrected.
TEST_F(PaidSumsCheckTest, APaymentWrongInBothKindsIsListedTwiceAndBothKindsAreCorrected) {
    addMain(1, 1, 100, 0);
    addMain(10, 0, 50, 0);
    link(1, 10, 50);
    addMain(2, 1, 100, 10.004);
    addMain(11, 1, 10.001, 0, 0, 10.001);
    link(2, 11, 10.001);
    addMain(3, 1, 50, 50);
    addMain(12, 1, 50, 0, 5, 7);
    link(3, 12, 20, 1);
    link(3, 12, 30, 2);
    runWindow(false);
    EXPECT_EQ(boxes, Lines{"Найдено 2 ошибок. Исправлять ?"});
    EXPECT_EQ(num("SELECT SummaToOpl1 FROM Main WHERE Id = 12"), 20);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 12"), 30);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 1"), 0);
    EXPECT_DOUBLE_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 2"), 10.004);
    const Lines p = protocol();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], std::string(73, '*'));
    EXPECT_EQ(p[1], " ----------- Проверка сумм оплачено в документах");
    EXPECT_TRUE(has(p, "Найдены ошибки: "));
    // NDoc to 10, the date, the names to 15, the amounts to 10.
    const std::string head = PadRightStr("12", 10, " ") + "05.03.2024 " + PadRightStr("Покупатели", 15, " ") + " " +
                             PadRightStr("Покупатель", 15, " ") + " " + std::string(15, ' ') + " " +
                             std::string(15, ' ') + " " + PadLeftStr("50.00", 10, " ") + " ";
    EXPECT_TRUE(has(p, head + PadLeftStr("5.00", 10, " ") + " " + PadLeftStr("20.00", 10, " "))) << p[4];
    EXPECT_TRUE(has(p, head + PadLeftStr("7.00", 10, " ") + " " + PadLeftStr("30.00", 10, " ")));
    EXPECT_TRUE(has(p, "Обнаружено ошибок: 2"));
    // The item of the box carries the period and the time span.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].rfind("Проверка сумм \"оплачено\" в документах за период: 01.03.2024 - 31.03.2024 (", 0), 0u)
        << items[0];
}

// The check under its progress window: "%D из %D " with the time, repainted
// every 1000 positions or 3 time units; its lines say each step; the
// period's documents are the walk's maximum, counted from 1, and the
// listed entries the correction's.
TEST_F(PaidSumsCheckTest, TheCheckShowsEachStepInItsProgressWindow) {
    addMain(1, 1, 100, 0);
    addMain(10, 1, 50, 0);
    link(1, 10, 50);
    addMain(3, 1, 20, 0);
    qx::test::ProgressRecorder seen;
    runWindow(false);
    EXPECT_EQ(boxes, Lines{"Найдено 2 ошибок. Исправлять ?"});
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 1"), 50);
    const qx::test::ProgressRecorder::Seen* p = seen.Find("Проверка сумм оплачено в документах");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Setup.Msg, "%D из %D ");
    EXPECT_TRUE(p->Setup.ShowTime);
    EXPECT_EQ(p->Setup.StepTimeRefresh, 3);
    EXPECT_EQ(p->Setup.StepPositionRefresh, 1000);
    EXPECT_TRUE(p->Setup.Lines.empty());
    EXPECT_EQ(p->Lines, (Lines{"Открытие запросов: Суммы оплачено", "Открытие запросов: Суммы разнесенной оплаты",
                               "Открытие запросов: Список документов", "Обработка документов",
                               "Перепроверка сумм оплачено в документах", "Исправление ошибок в документах"}));
    EXPECT_EQ(p->MaxValues, (std::vector<int>{3, 2}));
    EXPECT_EQ(p->Positions, (std::vector<int>{1, 2, 3, 1, 2}));
    EXPECT_TRUE(p->Closed);
}

// A period without documents: the head and the tail, no error block, no question.
TEST_F(PaidSumsCheckTest, AnEmptyPeriodWritesHeadAndTailWithNoErrors) {
    addMain(4, 1, 100, 0);
    link(4, 13, 10);
    addMain(13, 1, 10, 0, 0, 10);
    runWindow(false, "01.01.2030", "31.01.2030");
    EXPECT_TRUE(boxes.empty());
    const Lines p = protocol();
    EXPECT_FALSE(has(p, "Найдены ошибки"));
    EXPECT_TRUE(has(p, "Закончена проверка сумм оплачено в документах "));
    EXPECT_TRUE(has(p, " ------------------- Окончание работы программы - "));
    EXPECT_EQ(p.size() > 1 ? p[p.size() - 2] : "", "Обнаружено ошибок: 0");
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 4"), 0);
}

// A second run in the same second writes a protocol of its own: the file
// an earlier run named so is left as it was.
TEST_F(PaidSumsCheckTest, ARunsProtocolIsItsOwnFileEvenWithinOneSecond) {
    addMain(4, 1, 100, 0);
    const std::string taken = DiagnosticProtocolFileName(*shop, "SumOpl_", true);
    {
        std::ofstream earlier(taken);
        earlier << "an earlier run\n";
    }
    runWindow(false, "01.01.2030", "31.01.2030");
    std::ifstream kept(taken);
    std::string first, second;
    std::getline(kept, first);
    EXPECT_EQ(first, "an earlier run");
    EXPECT_FALSE(std::getline(kept, second)) << second;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.path().filename().string().rfind("SumOpl_", 0) == 0;
    EXPECT_EQ(files, 2);
    EXPECT_TRUE(has(protocol(), "Обнаружено ошибок: 0"));
}

// "Нет" keeps the data and still lists what was found; auto-correct
// corrects without asking.
TEST_F(PaidSumsCheckTest, NoChangesNothingAndAutoCorrectCorrectsWithoutAsking) {
    addMain(5, 1, 100, 0);
    addMain(14, 1, 40, 0, 0, 40);
    link(5, 14, 40);
    answer = 2;
    runWindow(false);
    EXPECT_EQ(boxes, Lines{"Найдено 1 ошибок. Исправлять ?"});
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 5"), 0);
    EXPECT_TRUE(has(protocol(), "Обнаружено ошибок: 1"));

    boxes.clear();
    answer = 1;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
    runWindow(true);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 5"), 40);
    EXPECT_TRUE(has(protocol(), "Обнаружено ошибок: 1"));
}

// A stored sum that the payments' own check confirms (a link whose order
// flag differs from the document's) is dropped by the re-check and counted
// nowhere; with auto-correct there is no re-check and nothing to write.
TEST_F(PaidSumsCheckTest, TheReCheckDropsWhatThePaymentsConfirm) {
    addMain(6, 1, 100, 20);
    addMain(15, 1, 20, 0);
    link(6, 15, 20, 2, 1);
    runWindow(false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(has(protocol(), "Обнаружено ошибок: 0"));
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 6"), 20);
}

// The correction sums a document's links with the document held, as an
// allocation holds it to add its payment: an allocation on another
// workstation at that moment waits, and the paid sum written is what the
// links say.
TEST_F(PaidSumsCheckTest, AnAllocationElsewhereWhileTheSumIsCorrectedIsNotWrittenOver) {
    addMain(7, 1, 100, 0);
    addMain(16, 1, 40, 0, 0, 40);
    addMain(17, 1, 30, 0, 0, 0);
    link(7, 16, 40);
    TShopPlatByDoc& payments = shop->Service<TShopPlatByDoc>();
    bool allocated = true;
    payments.StepProbe = [&](std::string_view Step) {
        if (Step != "paid sum counted") return;
        payments.StepProbe = nullptr;
        allocated = qx::test::CommittedElsewhere(
            db->attachment(), {"INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, TypeKontragent, IsInvoice) VALUES "
                               "(GEN_ID(PLATBYDOC, 1), 17, 7, 30, 2, 0)",
                               "UPDATE Main SET SummaOpl = COALESCE(SummaOpl, 0) + 30 WHERE Id = 7",
                               "UPDATE Main SET SummaToOpl2 = COALESCE(SummaToOpl2, 0) + 30 WHERE Id = 17"});
    };
    runWindow(true);
    payments.StepProbe = nullptr;
    EXPECT_FALSE(allocated);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 7"),
              num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdDoc = 7"));
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 7"), 40);
}

// EXECUTETEST with two dates corrects without asking; the period closing's
// step corrects the documents before the new start inside the run's
// transaction, which takes the corrections back when rolled back.
TEST_F(PaidSumsCheckTest, TheCommandLineAndTheClosingCorrectWithoutAsking) {
    addMain(7, 1, 100, 0);
    addMain(16, 1, 30, 0, 0, 30);
    link(7, 16, 30);
    Lines log;
    EXPECT_TRUE(ExecuteFromCommandLine({"EXECUTETEST", "SUMMAOPLBYDOC", "01.03.2024", "31.03.2024"}, log, user));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 7"), 30);

    exec("UPDATE Main SET SummaOpl = 0 WHERE Id = 7");
    TShopSeasonClosing closing(*shop);
    closing.NewSeasonDate = date(2024, 3, 6);
    std::string error;
    closing.StartDatabaseTransaction();
    EXPECT_TRUE(closing.RunStep(20, error)) << error;
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 7"), 30);
    closing.RollbackDatabaseTransaction();
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 7"), 0);
    // A new start on the document's own day leaves it out.
    closing.NewSeasonDate = date(2024, 3, 5);
    EXPECT_TRUE(closing.RunStep(20, error)) << error;
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 7"), 0);
}

} // namespace
