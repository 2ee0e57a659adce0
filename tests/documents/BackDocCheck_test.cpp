// The check of the quantities and sums taken back from documents, as the
// administrator runs it from "Диагностика данных" (and the command line):
// what posted returns took is counted, drafts are not, a kind with a suffix
// of its own adds a pass, a suffix that cannot name columns is skipped, and a
// correction that fails is named while the others go on.

#include "documents/DocumentsFixture.h"

#include "core/data/Module.h"
#include "documents/BackDocCheck.h"
#include "documents/DocumentsSchema.h"
#include "documents/ShopDocPost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/CommandLine.h"
#include "shell/SectionDispatcher.h"
#include "support/CommittedElsewhere.h"
#include "support/ProgressRecorder.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace ui = qx::ui;

namespace {

using Lines = std::vector<std::string>;

class BackDocCheckTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        ui::app().reset();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
        user.Rights.SetText("3=,377,\r\n");
        for (const char* t : {"Doc", "Main", "Moves"}) exec(std::string("DELETE FROM ") + t);
        // A sale and a return, both kinds without suffixes of their own.
        exec("INSERT INTO Moves (Id, Name, Status, TypeMove) VALUES (1, 'Продажа', 0, '-')");
        exec("INSERT INTO Moves (Id, Name, Status, TypeMove) VALUES (2, 'Возврат', 0, '+')");
    }
    void TearDown() override {
        MainShop = nullptr;
        user.Rights.SetText("");
        ui::app().reset();
        DocumentsFixture::TearDown();
    }

    static void header(int Id, int IdMoves, int Status, double SummaBack, int IsInvoice = 0) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdMoves, Status, IsInvoice, Summa, SummaBack) VALUES (:Id, :N, "
             "'05.03.2024', :M, :St, :Inv, 0, :SB)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"M", IdMoves}, {"St", Status}, {"Inv", IsInvoice}, {"SB", SummaBack}});
    }
    // A row of a source document, or (with a source row) of a derived one.
    static void row(int Id, int IdDoc, double Kol, double Summa, double KolBack, int SourceDoc = 0, int SourceRow = 0) {
        exec("INSERT INTO Doc (Id, IdDoc, Kol, Summa, KolBack, IdDocBack, IdRowBack) VALUES (:Id, :D, :K, :S, :KB, "
             ":SD, :SR)",
             {{"Id", Id}, {"D", IdDoc}, {"K", Kol}, {"S", Summa}, {"KB", KolBack}, {"SD", SourceDoc}, {"SR", SourceRow}});
    }
    static double num(const std::string& Sql) {
        const qx::db::Value v = value(Sql);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    // A sale of two rows: 2 of its first row taken by a posted return, 1 of
    // its second by a draft one; what it keeps is given.
    static void sale(double KolBack1, double KolBack2, double SummaBack) {
        header(100, 1, 1, SummaBack);
        row(1001, 100, 10, 100, KolBack1);
        row(1002, 100, 5, 50, KolBack2);
        header(200, 2, 1, 0);
        row(2001, 200, 2, 20, 0, 100, 1001);
        header(201, 2, 0, 0);
        row(2011, 201, 1, 10, 0, 100, 1002);
    }

    void runWindow(bool AutoCorrect) {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(377, "Диагностика данных", "itemSetRevalue", TSectionModules{}, TSectionLookups{});
        ui::app().responder().whenShown("frmRevalue").action([&](ui::Form& f) {
            f.find<ui::CheckBox>("chbReBackDoc")->setChecked(true);
            EXPECT_TRUE(f.find<ui::Control>("chbAutoCorrect")->visible());
            f.find<ui::CheckBox>("chbAutoCorrect")->setChecked(AutoCorrect);
            f.find<ui::Button>("BtnOk1")->click();
        }).result(ui::mr::Cancel);
        ASSERT_TRUE(RunSectionOpener(t.Request));
    }
    bool runCommandLine() {
        Lines log;
        return ExecuteFromCommandLine({"EXECUTETEST", "BACKDOC"}, log, user);
    }
    // The protocol files' lines; the files are taken away.
    Lines protocol() const {
        Lines out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename().string().rfind("ReBackDoc_", 0) != 0) continue;
            {
                std::ifstream in(e.path());
                for (std::string line; std::getline(in, line);) out.push_back(line);
            }
            std::filesystem::remove(e.path());
        }
        return out;
    }
    static bool has(const Lines& L, const std::string& Text) {
        for (const std::string& l : L)
            if (l.find(Text) != std::string::npos) return true;
        return false;
    }

    qx::test::TempDir dir;
};

// A repair holds the document while it counts what returns took: a return
// posted on another workstation at that moment waits, and the document
// repaired agrees with its posted returns.
TEST_F(BackDocCheckTest, AReturnPostedElsewhereDuringTheRepairIsNotWrittenOver) {
    sale(5, 0, 50);
    bool posted = true;
    DocPostingLinks().StepProbe = [&](std::string_view Step) {
        if (Step != "returns counted") return;
        DocPostingLinks().StepProbe = nullptr;
        posted = qx::test::CommittedElsewhere(
            db->attachment(),
            {"INSERT INTO Main (Id, NDoc, DateDoc, IdMoves, Status, IsInvoice, Summa) VALUES (202, '202', "
             "'06.03.2024', 2, 1, 0, 30)",
             "INSERT INTO Doc (Id, IdDoc, Kol, Summa, IdDocBack, IdRowBack) VALUES (2021, 202, 3, 30, 100, 1001)",
             "UPDATE Doc SET KolBack = COALESCE(KolBack, 0) + 3 WHERE Id = 1001",
             "UPDATE Main SET SummaBack = COALESCE(SummaBack, 0) + 30 WHERE Id = 100"});
    };
    std::string error;
    const bool repaired = RecalcBackDoc(*shop, 100, true, "BACK", &error);
    DocPostingLinks().StepProbe = nullptr;
    EXPECT_TRUE(repaired) << error;
    EXPECT_FALSE(posted);
    EXPECT_TRUE(RecalcBackDoc(*shop, 100, false, "BACK"));
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1001"), 2);
    EXPECT_EQ(num("SELECT SummaBack FROM Main WHERE Id = 100"), 20);
}

// The draft return takes nothing; a row kept as taken by nobody goes to 0
// and the header's sum follows; one question for both documents.
TEST_F(BackDocCheckTest, ADraftReturnIsNotCountedAndTheSumFollowsTheQuantities) {
    sale(2, 1, 30);
    header(110, 1, 1, 30);
    row(1101, 110, 4, 40, 3);
    EXPECT_FALSE(RecalcBackDoc(*shop, 100, false, "BACK"));
    runWindow(false);
    EXPECT_EQ(boxes, Lines{"Найдено 2 документов с ошибками. Исправлять ?"});
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1001"), 2);
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1002"), 0);
    EXPECT_EQ(num("SELECT SummaBack FROM Main WHERE Id = 100"), 20);
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1101"), 0);
    EXPECT_EQ(num("SELECT SummaBack FROM Main WHERE Id = 110"), 0);
    EXPECT_TRUE(RecalcBackDoc(*shop, 100, false, "BACK"));
    const Lines p = protocol();
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[1], " ----------- Проверка количества и сумм возврата по накладным");
    EXPECT_TRUE(has(p, "IdDoc = 100"));
    EXPECT_TRUE(has(p, "IdDoc = 110"));
    EXPECT_TRUE(has(p, " ----------- Закончена обработка документов - "));

    // Agreeing data: no question, nothing listed.
    boxes.clear();
    runWindow(false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(has(protocol(), "IdDoc = "));
}

// "Нет" leaves the data as it is.
TEST_F(BackDocCheckTest, NoLeavesTheQuantities) {
    sale(2, 1, 20);
    answer = 2;
    runWindow(false);
    EXPECT_EQ(boxes, Lines{"Найдено 1 документов с ошибками. Исправлять ?"});
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1002"), 1);
}

// A header sum 0.001 off is found by the walk (its "0.00###" text differs)
// but agrees to the cent, so the re-check drops it before the question and
// a correction writes nothing; a difference below the text's last digit is
// no finding at all.
TEST_F(BackDocCheckTest, AHeaderDifferenceCountsOnlyWhenItsTextDiffers) {
    sale(2, 0, 20.001);
    runWindow(false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(has(protocol(), "IdDoc = 100"));
    EXPECT_TRUE(runCommandLine());
    EXPECT_TRUE(has(protocol(), "IdDoc = 100"));
    EXPECT_DOUBLE_EQ(num("SELECT SummaBack FROM Main WHERE Id = 100"), 20.001);

    exec("UPDATE Main SET SummaBack = 20.000001 WHERE Id = 100");
    EXPECT_TRUE(runCommandLine());
    EXPECT_FALSE(has(protocol(), "IdDoc = 100"));
}

// A kind with entry on the basis of documents and a suffix of its own adds
// a pass over its columns; a suffix that cannot name columns is skipped
// with a line and never reaches the database.
TEST_F(BackDocCheckTest, AKindWithItsOwnSuffixAddsASecondPass) {
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, SettingValues) VALUES (3, 'По заказу', 0, '-', "
         "'DOUSE=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DOFIELDNAMESUFFIKS=Zak')");
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, SettingValues) VALUES (4, 'Кривой', 0, '-', "
         "'DOUSE=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DOFIELDNAMESUFFIKS=X;1')");
    std::vector<std::string> messages;
    EnsureDocLinkColumns(*conn, messages);
    header(120, 1, 1, 0);
    row(1201, 120, 6, 60, 0);
    header(220, 3, 1, 0);
    exec("INSERT INTO Doc (Id, IdDoc, Kol, Summa, IdDocZAK, IdRowZAK) VALUES (2201, 220, 3, 30, 120, 1201)");

    std::string error;
    EXPECT_FALSE(RecalcBackDoc(*shop, 120, false, "X;1", &error));
    EXPECT_NE(error.find("X;1"), std::string::npos) << error;
    EXPECT_FALSE(RecalcBackDoc(*shop, 120, false, "ZAK"));

    EXPECT_TRUE(runCommandLine());
    EXPECT_EQ(num("SELECT KolZAK FROM Doc WHERE Id = 1201"), 3);
    EXPECT_EQ(num("SELECT SummaZAK FROM Main WHERE Id = 120"), 30);
    const Lines p = protocol();
    EXPECT_TRUE(has(p, "IdDoc = 120"));
    EXPECT_TRUE(has(p, "Суффикс полей связи <X;1> вида движения <Кривой> пропущен"));
}

// Corrections go from the last finding to the first; the third one fails
// in the database: it is named, the two before it stay corrected.
TEST_F(BackDocCheckTest, AFailedCorrectionIsNamedAndTheOthersGoOn) {
    for (int id : {130, 140, 150}) {
        header(id, 1, 1, 10);
        row(id * 10 + 1, id, 1, 10, 1);
    }
    exec("CREATE EXCEPTION BackDocTestFail 'row refused'");
    exec("CREATE TRIGGER BackDocTestFail_bu FOR Doc BEFORE UPDATE AS BEGIN IF (new.IdDoc = 130) THEN EXCEPTION "
         "BackDocTestFail; END");
    runWindow(true);
    exec("DROP TRIGGER BackDocTestFail_bu");
    exec("DROP EXCEPTION BackDocTestFail");
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1501"), 0);
    EXPECT_EQ(num("SELECT SummaBack FROM Main WHERE Id = 150"), 0);
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1401"), 0);
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1301"), 1);
    // The document's rows and header go together: its header keeps its sum.
    EXPECT_EQ(num("SELECT SummaBack FROM Main WHERE Id = 130"), 10);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Ошибка при обновлении количества возвращено\r", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("IdDoc = 130"), std::string::npos) << boxes[0];
    EXPECT_TRUE(has(protocol(), "Ошибка при обновлении количества возвращено"));
}

// The check under one progress window: the first line while the suffixes
// are read, then the three steps of each pass; a pass over another kind's
// columns names its suffix in the caption; the re-check and the
// corrections add their lines and repaint every 10 positions; the source
// rows are the walk's maximum, the findings the later steps'.
TEST_F(BackDocCheckTest, EachPassShowsItsStepsInTheProgressWindow) {
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, SettingValues) VALUES (3, 'По заказу', 0, '-', "
         "'DOUSE=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DOFIELDNAMESUFFIKS=Zak')");
    std::vector<std::string> messages;
    EnsureDocLinkColumns(*conn, messages);
    sale(2, 1, 30);
    qx::test::ProgressRecorder seen;
    runWindow(false);
    EXPECT_EQ(boxes, Lines{"Найдено 1 документов с ошибками. Исправлять ?"});
    EXPECT_EQ(num("SELECT KolBack FROM Doc WHERE Id = 1002"), 0);
    ASSERT_EQ(seen.Shown.size(), 1u);
    const qx::test::ProgressRecorder::Seen& p = seen.Shown[0];
    EXPECT_EQ(p.Setup.Caption, "Проверка количества возвращено по накладным");
    EXPECT_EQ(p.Setup.Msg, "%D из %D ");
    EXPECT_TRUE(p.Setup.ShowTime);
    EXPECT_EQ(p.Setup.StepTimeRefresh, 3);
    EXPECT_EQ(p.Setup.StepPositionRefresh, 10000);
    EXPECT_EQ(p.Setup.Lines, (Lines{"Чтение настроек", "", ""}));
    EXPECT_EQ(p.Captions, Lines{"ZAK    Проверка количества по накладным"});
    const std::string open1 = "Открытие запроса: Возврат по накладным", open2 = "Открытие запроса: Документы",
                      walk = "Анализ документов";
    const std::string back = open1 + " | " + open2 + " | " + walk;
    EXPECT_EQ(p.Lines, (Lines{open1 + " |  | ", open1 + " | " + open2 + " | ", back,
                              back + " | Дополнительная проверка",
                              back + " | Дополнительная проверка | Исправление ошибок", open1 + " |  | ",
                              open1 + " | " + open2 + " | ", back}));
    EXPECT_EQ(p.Steps, (std::vector<double>{10, 10000}));
    // Four source rows (the returns' own among them) per pass; one finding.
    EXPECT_EQ(p.MaxValues, (std::vector<int>{4, 1, 1, 4}));
    EXPECT_TRUE(p.Closed);
}

} // namespace
