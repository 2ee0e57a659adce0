// The check of the quantities matched by the cost price, from "Диагностика
// данных" (page "Картотека"), from the command line and as the period
// closing runs it: what a row keeps as consumed against the matching
// records, to five decimals; a value that agrees by the time of the repair
// is left; an error on the way is reported, ends the protocol and fails.

#include "costing/CalcSum0KolCheck.h"

#include "core/data/Module.h"
#include "core/data/ShopTransaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/CommandLine.h"
#include "shell/SectionDispatcher.h"
#include "support/ProgressRecorder.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ui = qx::ui;

namespace {

using Lines = std::vector<std::string>;

class CalcSum0KolCheckTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        ui::app().reset();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
        user.Rights.SetText("3=,377,\r\n");
        for (const char* t : {"CalcSum0", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
        // A receipt (document 1) and a sale (document 2).
        for (int id : {1, 2})
            exec("INSERT INTO Main (Id, NDoc, DateDoc, Status, IsInvoice, Summa) VALUES (:Id, :Id, '05.03.2024', 1, "
                 "0, 0)",
                 {{"Id", id}});
    }
    void TearDown() override {
        MainShop = nullptr;
        user.Rights.SetText("");
        ui::app().reset();
        TradeCoreFixture::TearDown();
    }

    static void row(int Id, int IdDoc, double KolOutSeb) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolOutSeb) VALUES (:Id, :D, 5, 10, :K)",
             {{"Id", Id}, {"D", IdDoc}, {"K", KolOutSeb}});
    }
    // A record of Kol of incoming row IdRowIn consumed by the sale's row 21.
    static void matched(int IdDocIn, int IdRowIn, double Kol) {
        exec("INSERT INTO CalcSum0 (Id, IdLabel, IdDocIn, IdRowIn, IdDocOut, IdRowOut, Kol, IdShop) VALUES "
             "(GEN_ID(CALCSUM0, 1), 5, :D, :R, 2, 21, :K, 1)",
             {{"D", IdDocIn}, {"R", IdRowIn}, {"K", Kol}});
    }
    static double kol(int Id) {
        const qx::db::Value v = value("SELECT KolOutSeb FROM Doc WHERE Id = " + std::to_string(Id));
        return v.isNull() ? 0.0 : v.asDouble();
    }

    // Row 11 consumed 4 by two records; row 12 keeps 1.000001 for 1; the
    // sale's row 21 (an outgoing row, nothing consumed of it) keeps 3.
    void rows() {
        row(11, 1, 4);
        matched(1, 11, 1.5);
        matched(1, 11, 2.5);
        row(12, 1, 1.000001);
        matched(1, 12, 1);
        row(21, 2, 3);
    }

    // Opens the window from its menu section, ticks the box and presses OK;
    // the protocol list after the run.
    Lines runWindow(bool AutoCorrect, const std::function<void(ui::Form&)>& After = {}) {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(377, "Диагностика данных", "itemSetRevalue", TSectionModules{}, TSectionLookups{});
        Lines items;
        ui::app().responder().whenShown("frmRevalue").action([&](ui::Form& f) {
            // The page "Картотека", the box and the auto-correct ticked with Space.
            auto* page = f.find<ui::TabSheet>("pgKart");
            f.find<ui::PageControl>("pgc")->setActivePage(page);
            auto* box = f.find<ui::CheckBox>("chbReCalcSum0Kol");
            EXPECT_EQ(box->parent(), page);
            EXPECT_EQ(box->caption(), "Проверка количества отгружено в базе расчета себестоимости (CALCSUM0)");
            EXPECT_TRUE(f.setActiveControl(box));
            f.pressKey(ui::vk::Space, ui::shift::None, U' ');
            EXPECT_TRUE(box->checked());
            EXPECT_TRUE(f.find<ui::Control>("chbAutoCorrect")->visible());
            if (AutoCorrect) {
                EXPECT_TRUE(f.setActiveControl(f.find<ui::CheckBox>("chbAutoCorrect")));
                f.pressKey(ui::vk::Space, ui::shift::None, U' ');
            }
            f.find<ui::Button>("BtnOk1")->click();
            items = f.find<ui::ListBox>("lstProtokol")->items();
            if (After) After(f);
        }).result(ui::mr::Cancel);
        EXPECT_TRUE(RunSectionOpener(t.Request));
        return items;
    }
    bool runCommandLine() {
        Lines log;
        return ExecuteFromCommandLine({"EXECUTETEST", "CALCSUM0KOL"}, log, user);
    }
    // The protocol files' lines; the files are taken away.
    Lines protocol() const {
        Lines out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename().string().rfind("ReCalcsum0Kol_", 0) != 0) continue;
            {
                std::ifstream in(e.path());
                for (std::string line; std::getline(in, line);) out.push_back(line);
            }
            std::filesystem::remove(e.path());
        }
        return out;
    }
    static bool has(const Lines& L, const std::string& Text) { return std::find(L.begin(), L.end(), Text) != L.end(); }
    static bool begins(const Lines& L, const std::string& Text) {
        return std::any_of(L.begin(), L.end(), [&](const std::string& l) { return l.rfind(Text, 0) == 0; });
    }
    // A trigger that refuses to write row Id.
    static void refuse(int Id) {
        exec("CREATE EXCEPTION CalcSum0KolTestFail 'row refused'");
        exec("CREATE TRIGGER CalcSum0KolTestFail_bu FOR Doc BEFORE UPDATE AS BEGIN IF (new.Id = " + std::to_string(Id) +
             ") THEN EXCEPTION CalcSum0KolTestFail; END");
    }
    static void allow() {
        exec("DROP TRIGGER CalcSum0KolTestFail_bu");
        exec("DROP EXCEPTION CalcSum0KolTestFail");
    }

    qx::test::TempDir dir;
};

// The outgoing row's 3 is an error, repaired to 0; the sixth decimal is
// not; the item of the protocol list gets the time span of the run.
TEST_F(CalcSum0KolCheckTest, AnOutgoingRowGoesToZeroAndTheSixthDecimalIsNoError) {
    rows();
    const Lines items = runWindow(false);
    EXPECT_EQ(boxes, Lines{"Найдено 1 ошибок. Исправлять ?"});
    EXPECT_EQ(kol(21), 0);
    EXPECT_EQ(kol(11), 4);
    EXPECT_DOUBLE_EQ(kol(12), 1.000001);
    ASSERT_EQ(items.size(), 1u);
    const std::string caption = "Проверка количества отгружено в базе расчета себестоимости (CALCSUM0) (";
    ASSERT_EQ(items[0].rfind(caption, 0), 0u) << items[0];
    EXPECT_EQ(items[0].size() - caption.size(), std::string("hh:nn - hh:nn).").size()) << items[0];
    const Lines p = protocol();
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p[0], std::string(73, '*'));
    EXPECT_EQ(p[1], " ----------- Восстановление количества отгружено по себестоимости");
    EXPECT_EQ(p[2].rfind(" ----------- Начало работы программы - ", 0), 0u) << p[2];
    EXPECT_EQ(p[3], "IdRow = 21\tK_ByDoc = 3\tK_BySeb = 0");
    EXPECT_EQ(p.size(), 5u);
    EXPECT_EQ(p.back().rfind(" ----------- Закончена обработка данных - ", 0), 0u) << p.back();

    // Agreeing data: nothing asked; from the command line too.
    boxes.clear();
    runWindow(false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(begins(protocol(), "IdRow = "));
    exec("UPDATE Doc SET KolOutSeb = 2.5 WHERE Id = 11");
    EXPECT_TRUE(runCommandLine());
    EXPECT_EQ(kol(11), 4);
    EXPECT_TRUE(has(protocol(), "IdRow = 11\tK_ByDoc = 2.5\tK_BySeb = 4"));
}

// The check's progress window: "%D записей из %D " with the time, repainted
// every 1000 rows or 5 time units; its line while the queries open, while
// it walks the document rows (their number the maximum) and while it
// repairs (the errors' number the maximum).
TEST_F(CalcSum0KolCheckTest, TheCheckShowsItsStepsInItsProgressWindow) {
    rows();
    qx::test::ProgressRecorder seen;
    runWindow(false);
    EXPECT_EQ(kol(21), 0);
    const qx::test::ProgressRecorder::Seen* p = seen.Find("Проверка количества отгружено по себестоимости");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Setup.Msg, "%D записей из %D ");
    EXPECT_TRUE(p->Setup.ShowTime);
    EXPECT_EQ(p->Setup.StepTimeRefresh, 5);
    EXPECT_EQ(p->Setup.StepPositionRefresh, 1000);
    EXPECT_EQ(p->Setup.Lines, Lines{"Подготовка запросов"});
    EXPECT_EQ(p->Lines, (Lines{"Проверка целостности БД расчета себестоимости", "Исправление ошибок"}));
    EXPECT_EQ(p->MaxValues, (std::vector<int>{3, 1}));
    EXPECT_EQ(p->Positions, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_TRUE(p->Closed);
}

// "Нет" leaves every row; a row that agrees by the time of the repair is
// left alone while the others are written.
TEST_F(CalcSum0KolCheckTest, NoChangesNothingAndARowThatAgreesMeanwhileIsLeft) {
    rows();
    exec("UPDATE Doc SET KolOutSeb = 7 WHERE Id = 11");
    answer = 2;
    runWindow(false);
    EXPECT_EQ(boxes, Lines{"Найдено 2 ошибок. Исправлять ?"});
    EXPECT_EQ(kol(11), 7);
    EXPECT_EQ(kol(21), 3);
    const Lines p = protocol();
    EXPECT_TRUE(has(p, "IdRow = 11\tK_ByDoc = 7\tK_BySeb = 4"));
    EXPECT_TRUE(has(p, "IdRow = 21\tK_ByDoc = 3\tK_BySeb = 0"));

    // While the question is open another workstation puts row 11 right.
    SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        exec("UPDATE Doc SET KolOutSeb = 4 WHERE Id = 11");
        return 1;
    });
    TDiagnosticProtocol protocolOfRun;
    const TCalcSum0KolCheckResult r = ReCalcSum0Kol(*shop, {}, protocolOfRun);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Found, 2);
    EXPECT_EQ(r.Corrected, 1);
    EXPECT_EQ(kol(11), 4);
    EXPECT_EQ(kol(21), 0);
}

// A database error in the middle of the repair: the rows before it stay
// written, the protocol gets the error line and its closing line and is
// registered, the error is reported, and the run counts as failed (the
// command line ends with a failure).
TEST_F(CalcSum0KolCheckTest, AnErrorInTheRepairIsReportedAndFails) {
    shop->DoWriteTextProtokolToBase = true;
    exec("DELETE FROM BaseAction");
    rows();
    row(22, 2, 1);
    row(23, 2, 2);
    refuse(22);
    std::string memo;
    ui::app().responder().whenShown("TfrmInfoMemo").action([&](ui::Form& f) { memo = f.caption(); }).result(ui::mr::Ok);
    runWindow(true, [&](ui::Form& f) {
        // The run went on to its result state; the item opens the protocol.
        EXPECT_FALSE(f.find<ui::Button>("BtnOk1")->enabled());
        auto* list = f.find<ui::ListBox>("lstProtokol");
        list->setItemIndex(0);
        list->dblClick();
    });
    EXPECT_EQ(memo, "Проверка количества отгружено в базе расчета себестоимости (CALCSUM0)");
    EXPECT_EQ(kol(21), 0);
    EXPECT_EQ(kol(22), 1);
    EXPECT_EQ(kol(23), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CALCSUM0KOLTESTFAIL"), std::string::npos) << boxes[0];
    const Lines p = protocol();
    ASSERT_GE(p.size(), 2u);
    EXPECT_TRUE(begins(p, " Ошибка при выполнении программы: "));
    EXPECT_TRUE(has(p, "IdRow = 23\tK_ByDoc = 2\tK_BySeb = 0"));
    EXPECT_EQ(p.back().rfind(" ----------- Закончена обработка данных - ", 0), 0u) << p.back();
    EXPECT_EQ(value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 377 AND Prim = "
                    "'Проверка количества отгружено в базе расчета себестоимости (CALCSUM0)'")
                  .asInt64(),
              1);

    EXPECT_FALSE(runCommandLine());
    EXPECT_EQ(kol(23), 2);
    allow();
    protocol();
}

// As the period closing's step: inside the run's transaction, nothing asked;
// a failure gives its reason and the rollback takes back what was written.
TEST_F(CalcSum0KolCheckTest, TheClosingsStepRepairsInsideItsTransaction) {
    rows();
    row(22, 2, 1);
    refuse(22);
    std::string error;
    {
        OwnGlobalTransaction tx(shop->Connection());
        EXPECT_FALSE(ReCalcSum0KolForClosing(*shop, error));
        tx.rollback();
    }
    allow();
    EXPECT_NE(error.find("CALCSUM0KOLTESTFAIL"), std::string::npos) << error;
    EXPECT_NE(error.find("ReCalcsum0Kol_"), std::string::npos) << error;
    EXPECT_EQ(kol(21), 3);
    EXPECT_TRUE(boxes.empty());

    {
        OwnGlobalTransaction tx(shop->Connection());
        EXPECT_TRUE(ReCalcSum0KolForClosing(*shop, error));
        tx.commit();
    }
    EXPECT_EQ(kol(21), 0);
    EXPECT_EQ(kol(22), 0);
    EXPECT_TRUE(boxes.empty());
    protocol();
}

} // namespace
