// The data-diagnostics window driven as the administrator uses it: boxes
// ticked on the four pages, OK, then the protocols. The steps here record
// what they were asked to do in place of the real ones.

#include "trade/forms/DataDiagnosticsForm.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/FileUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "shell/SectionDispatcher.h"
#include "trade/core/DataDiagnostics.h"
#include "ui/base/csMaskEdit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace ui = qx::ui;

namespace {

using Lines = std::vector<std::string>;

class DataDiagnosticsFormTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        ui::app().reset();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
        for (const TDiagnosticStep* s : DiagnosticSteps()) saved.push_back(*s);
        for (const TDiagnosticStep* s : DiagnosticSteps()) UnregisterDiagnosticStep(s->Name);
        // name, page, box, caption, tab, run and list places, auto-correct,
        // exclusive, period, second box, time span, file prefix.
        recording({.Name = "SALDOSPR", .Page = TDiagnosticPage::Docs, .CheckBox = "chbCheckSaldoSpr",
                   .Caption = "Проверка текущего сальдо аналитических справочников", .TabOrder = 3, .RunOrder = 4,
                   .ListOrder = 4, .UsesAutoCorrect = true},
                  "SaldoSpr_");
        recording({.Name = "LABELIN", .Page = TDiagnosticPage::Docs, .CheckBox = "chbReLabelIn",
                   .Caption = "Восстановление сводной таблицы приходов (LabelIn)", .TabOrder = 4, .RunOrder = 5,
                   .ListOrder = 3});
        recording({.Name = "SUMMAOPLBYDOC", .Page = TDiagnosticPage::Docs, .CheckBox = "chbCheckSumOpl",
                   .Caption = "Проверка сумм \"оплачено\" в документах", .TabOrder = 5, .RunOrder = 7,
                   .ListOrder = 5, .UsesAutoCorrect = true, .UsesPeriod = true});
        recording({.Name = "KARTKOLTEK", .Page = TDiagnosticPage::Kart, .CheckBox = "chbCheckKoltek",
                   .Caption = "Проверка текущих остатков в картотеке", .TabOrder = 7, .RunOrder = 2, .ListOrder = 7,
                   .UsesAutoCorrect = true, .UsesExclusive = true});
        recording({.Name = "LABELNAMEINKART", .Page = TDiagnosticPage::Kart, .CheckBox = "chbReNameKart",
                   .Caption = "Восстановление наименований ТМЦ в картотеке", .TabOrder = 9, .RunOrder = 9,
                   .ListOrder = 9, .Shown = [](TShop& Shop) {
                       int length = 0;
                       return Shop.GetFieldLength("Kart", "NameLabel", length) && length > 0;
                   }},
                  "NameKart_");
        recording({.Name = "TEMPKART", .Page = TDiagnosticPage::Kart, .CheckBox = "chbCheckTempKart",
                   .Caption = "Восстановление резерва по документам-черновикам", .TabOrder = 10, .RunOrder = 6,
                   .ListOrder = 12, .UsesExclusive = true});
        recording({.Name = "INVOICE", .Page = TDiagnosticPage::Invoice, .CheckBox = "chbReInvoice",
                   .Caption = "Проверка резерва по заказам в картотеке", .TabOrder = 14, .RunOrder = 14,
                   .ListOrder = 14, .UsesAutoCorrect = true, .Shown = [](TShop&) { return false; }});
        recording({.Name = "TREETASK", .Page = TDiagnosticPage::Other, .CheckBox = "chbReTreeTask",
                   .Caption = "Восстановление дерева прав", .TabOrder = 16, .RunOrder = 10, .ListOrder = 17,
                   .ReportsTimeSpan = true});
        recording({.Name = "GENERATORS", .Page = TDiagnosticPage::Other, .CheckBox = "chbReGenerators",
                   .Caption = "Восстановление значений генераторов ID", .TabOrder = 18, .RunOrder = 11,
                   .ListOrder = 16, .SecondBox = "chbReGeneratorsReCrease",
                   .SecondCaption = "Уменьшать значение генераторов (рекомендуется использование только для новых "
                                    "баз)"});
    }
    void TearDown() override {
        for (const TDiagnosticStep* s : DiagnosticSteps()) UnregisterDiagnosticStep(s->Name);
        for (TDiagnosticStep& s : saved) RegisterDiagnosticStep(std::move(s));
        MainShop = nullptr;
        shop->DoWriteTextProtokolToBase = false;
        ui::app().reset();
        TradeCoreFixture::TearDown();
    }

    // A step that records its name and options ("NAME a e s" with 1 for an
    // option on, the period when it has one) and writes a protocol file
    // when given a prefix.
    void recording(TDiagnosticStep Step, std::string FilePrefix = {}) {
        Step.Run = [this, name = Step.Name, FilePrefix](TShop& Shop, const TDiagnosticOptions& o,
                                                       TDiagnosticProtocol& p) {
            std::string line = name + " " + (o.AutoCorrect ? "1" : "0") + (o.Exclusive ? "1" : "0") +
                               (o.Second ? "1" : "0");
            if (!o.DateFrom.isEmptyDate())
                line += " " + FormatDateTime("dd.mm.yyyy", o.DateFrom) + "-" + FormatDateTime("dd.mm.yyyy", o.DateTo);
            ran.push_back(line);
            if (name == failing) throw std::runtime_error("сбой проверки");
            if (!FilePrefix.empty()) {
                p.File = Shop.LogDir + FilePrefix + "PC1_" + NowFileStamp() + ".prt";
                std::ofstream(p.File) << "Проверено\n";
            }
            return true;
        };
        RegisterDiagnosticStep(std::move(Step));
    }

    // Opens the window from its section, runs Work in it and closes it.
    void withWindow(const std::function<void(ui::Form&)>& Work) {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(377, "Диагностика данных", "itemSetRevalue", TSectionModules{}, TSectionLookups{});
        int shown = 0;
        ui::app().responder().whenShown("frmRevalue").action([&](ui::Form& f) {
            ++shown;
            Work(f);
        }).result(ui::mr::Cancel);
        ASSERT_TRUE(RunSectionOpener(t.Request));
        EXPECT_EQ(shown, 1);
    }
    static ui::CheckBox& box(ui::Form& f, const std::string& name) {
        auto* b = f.find<ui::CheckBox>(name);
        if (!b) throw std::runtime_error("no box " + name);
        return *b;
    }
    static Lines items(ui::Form& f) { return f.find<ui::ListBox>("lstProtokol")->items(); }

    qx::test::TempDir dir;
    std::vector<TDiagnosticStep> saved;
    Lines ran;
    std::string failing;
};

// The window of section 377: its caption and help, its pages, each box on
// its page in tab order, the first page shown with its first box focused.
TEST_F(DataDiagnosticsFormTest, TheSectionOpensTheWindowWithTheStepsOnTheirPages) {
    withWindow([&](ui::Form& f) {
        EXPECT_EQ(f.caption(), "Диагностика данных");
        EXPECT_EQ(ui::helpContext(f), 377);
        Lines pages;
        for (ui::TabSheet* p : f.find<ui::PageControl>("pgc")->pages()) pages.push_back(p->caption());
        EXPECT_EQ(pages, (Lines{"Документы", "Картотека", "Заказы", "Прочие", "Протоколы"}));
        EXPECT_EQ(f.find<ui::PageControl>("pgc")->activePage(), f.find<ui::TabSheet>("pgDocs"));
        EXPECT_EQ(f.activeControl(), &box(f, "chbCheckSaldoSpr"));
        EXPECT_EQ(box(f, "chbReTreeTask").parent(), f.find<ui::TabSheet>("pgOther"));
        EXPECT_EQ(box(f, "chbCheckSumOpl").caption(), "Проверка сумм \"оплачено\" в документах");
        EXPECT_LT(box(f, "chbReLabelIn").top(), box(f, "chbCheckSumOpl").top());
        // A box whose work does not apply to this database is hidden; Kart
        // has its NameLabel column.
        EXPECT_FALSE(box(f, "chbReInvoice").visible());
        EXPECT_TRUE(box(f, "chbReNameKart").visible());
        // Nothing ticked: no options, no period, no second box.
        for (const char* c : {"chbAutoCorrect", "chbIsExclusive", "dtp1", "dtp2", "lblPeriod", "chbReGeneratorsReCrease"})
            EXPECT_FALSE(f.find<ui::Control>(c)->visible()) << c;
        EXPECT_EQ(f.find<TcsDateTimeEdit>("dtp1")->text(), FormatDateTime("dd.mm.yyyy", shop->MinDate));
        EXPECT_EQ(f.find<TcsDateTimeEdit>("dtp2")->text(), FormatDateTime("dd.mm.yyyy", TDateTime::today()));
    });
}

// The ticked boxes run their steps once, in the run order (not the order of
// the pages or of the protocol list), with the window's options; the second
// box goes to its own step only.
TEST_F(DataDiagnosticsFormTest, OkRunsTheTickedStepsInTheirOrder) {
    const struct {
        Lines ticked;
        Lines ran;
    } cases[] = {
        {{"chbReTreeTask", "chbCheckKoltek", "chbCheckSaldoSpr", "chbAutoCorrect"},
         {"KARTKOLTEK 100", "SALDOSPR 100", "TREETASK 100"}},
        {{"chbReGenerators", "chbReGeneratorsReCrease", "chbCheckTempKart", "chbIsExclusive", "chbReLabelIn"},
         {"LABELIN 010", "TEMPKART 010", "GENERATORS 011"}},
        {{"chbReNameKart", "chbCheckKoltek", "chbIsExclusive"}, {"KARTKOLTEK 010", "LABELNAMEINKART 010"}},
    };
    for (const auto& c : cases) {
        ran.clear();
        withWindow([&](ui::Form& f) {
            for (const std::string& name : c.ticked) box(f, name).setChecked(true);
            f.find<ui::Button>("BtnOk1")->click();
        });
        EXPECT_EQ(ran, c.ran) << c.ticked.front();
    }
}

// Auto-correct shows only while a box that reads it is ticked; hidden, a
// tick set on it earlier counts as off.
TEST_F(DataDiagnosticsFormTest, AHiddenAutoCorrectCountsAsOff) {
    withWindow([&](ui::Form& f) {
        ui::CheckBox& autoCorrect = box(f, "chbAutoCorrect");
        box(f, "chbCheckKoltek").setChecked(true);
        EXPECT_TRUE(autoCorrect.visible());
        EXPECT_TRUE(box(f, "chbIsExclusive").visible());
        autoCorrect.setChecked(true);
        box(f, "chbCheckKoltek").setChecked(false);
        box(f, "chbReTreeTask").setChecked(true);
        box(f, "chbReNameKart").setChecked(true);
        EXPECT_FALSE(autoCorrect.visible());
        f.find<ui::Button>("BtnOk1")->click();
        EXPECT_FALSE(autoCorrect.checked());
    });
    EXPECT_EQ(ran, (Lines{"LABELNAMEINKART 000", "TREETASK 000"}));
}

// The period shows only with the paid-sums box, keeps its dates while
// hidden, names itself in the item, and reaches the step.
TEST_F(DataDiagnosticsFormTest, ThePeriodShowsOnlyWithThePaidSumsBox) {
    withWindow([&](ui::Form& f) {
        auto* dtp1 = f.find<TcsDateTimeEdit>("dtp1");
        auto* dtp2 = f.find<TcsDateTimeEdit>("dtp2");
        box(f, "chbCheckSumOpl").setChecked(true);
        for (const char* c : {"lblPeriod", "dtp1", "dtp2", "chbAutoCorrect"})
            EXPECT_TRUE(f.find<ui::Control>(c)->visible()) << c;
        EXPECT_EQ(f.find<ui::Label>("lblPeriod")->caption(), "Обработку проводить за период: ");
        dtp1->setText("01.02.2024");
        dtp2->setText("29.02.2024");
        box(f, "chbCheckSumOpl").setChecked(false);
        EXPECT_FALSE(dtp1->visible());
        EXPECT_FALSE(f.find<ui::Label>("lblPeriod")->visible());
        box(f, "chbCheckSumOpl").setChecked(true);
        EXPECT_EQ(dtp1->text(), "01.02.2024");
        EXPECT_EQ(items(f), Lines{"Проверка сумм \"оплачено\" в документах за период: 01.02.2024 - 29.02.2024"});
        f.find<ui::Button>("BtnOk1")->click();
    });
    EXPECT_EQ(ran, Lines{"SUMMAOPLBYDOC 000 01.02.2024-29.02.2024"});
}

// The protocol list mirrors the ticked boxes in its own order.
TEST_F(DataDiagnosticsFormTest, TheProtocolListKeepsItsOwnOrder) {
    withWindow([&](ui::Form& f) {
        for (const char* b : {"chbReTreeTask", "chbReGenerators", "chbCheckTempKart", "chbCheckKoltek",
                              "chbCheckSaldoSpr", "chbReLabelIn"})
            box(f, b).setChecked(true);
        EXPECT_EQ(items(f), (Lines{"Восстановление сводной таблицы приходов (LabelIn)",
                                   "Проверка текущего сальдо аналитических справочников",
                                   "Проверка текущих остатков в картотеке",
                                   "Восстановление резерва по документам-черновикам",
                                   "Восстановление значений генераторов ID", "Восстановление дерева прав"}));
        // Before the run an item opens nothing.
        boxes.clear();
        f.find<ui::ListBox>("lstProtokol")->setItemIndex(0);
        f.find<ui::ListBox>("lstProtokol")->dblClick();
        EXPECT_TRUE(boxes.empty());
    });
}

// After the run only the protocols stay: the first item opens the file its
// step wrote, an item of a step without a file says so, the rights tree's
// item carries its time span, and the file is kept in the action log.
TEST_F(DataDiagnosticsFormTest, AfterTheRunTheItemsOpenTheirProtocols) {
    shop->DoWriteTextProtokolToBase = true;
    exec("DELETE FROM BaseAction");
    std::string memo;
    ui::app().responder().whenShown("TfrmInfoMemo").action([&](ui::Form& f) { memo = f.caption(); }).result(ui::mr::Ok);
    withWindow([&](ui::Form& f) {
        box(f, "chbReNameKart").setChecked(true);
        box(f, "chbReTreeTask").setChecked(true);
        f.find<ui::Button>("BtnOk1")->click();
        EXPECT_FALSE(f.find<ui::Button>("BtnOk1")->enabled());
        EXPECT_EQ(f.find<ui::Button>("BtnCancel1")->caption(), "Выход");
        EXPECT_EQ(f.find<ui::PageControl>("pgc")->activePage(), f.find<ui::TabSheet>("pgProtokol"));
        for (const char* p : {"pgDocs", "pgKart", "pgInvoice", "pgOther"})
            EXPECT_FALSE(f.find<ui::TabSheet>(p)->tabVisible()) << p;
        EXPECT_FALSE(f.find<ui::Control>("Panel7")->visible());
        const Lines texts = items(f);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], "Восстановление наименований ТМЦ в картотеке");
        const std::string prefix = "Восстановление дерева прав (";
        ASSERT_EQ(texts[1].rfind(prefix, 0), 0u) << texts[1];
        const std::string span = texts[1].substr(prefix.size());
        ASSERT_EQ(span.size(), std::string("hh:nn - hh:nn).").size()) << span;
        EXPECT_EQ(span.substr(5, 3), " - ");
        EXPECT_EQ(span.substr(13), ").");

        auto* list = f.find<ui::ListBox>("lstProtokol");
        list->setItemIndex(0);
        list->dblClick();
        EXPECT_EQ(memo, "Восстановление наименований ТМЦ в картотеке");
        boxes.clear();
        list->setItemIndex(1);
        ui::KeyCode enter = ui::vk::Return;
        list->keyDown(enter, 0);
        EXPECT_EQ(boxes, Lines{"Файл протокола не найден"});
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 377 AND Prim = "
                    "'Восстановление наименований ТМЦ в картотеке'")
                  .asInt64(),
              1);
}

// OK with nothing ticked still ends in the result state.
TEST_F(DataDiagnosticsFormTest, OkWithNothingTickedEndsInTheResultState) {
    withWindow([&](ui::Form& f) {
        f.find<ui::Button>("BtnOk1")->click();
        EXPECT_FALSE(f.find<ui::Button>("BtnOk1")->enabled());
        EXPECT_TRUE(items(f).empty());
        EXPECT_EQ(f.find<ui::PageControl>("pgc")->activePage(), f.find<ui::TabSheet>("pgProtokol"));
    });
    EXPECT_TRUE(ran.empty());
}

// A step that fails ends the run there: the later steps do not run, the
// error is shown and the window stays as it was.
TEST_F(DataDiagnosticsFormTest, AFailingStepEndsTheRunAndTheWindowStays) {
    failing = "SALDOSPR";
    withWindow([&](ui::Form& f) {
        for (const char* b : {"chbCheckKoltek", "chbCheckSaldoSpr", "chbReTreeTask"}) box(f, b).setChecked(true);
        boxes.clear();
        f.find<ui::Button>("BtnOk1")->click();
        EXPECT_TRUE(f.find<ui::Button>("BtnOk1")->enabled());
        EXPECT_TRUE(f.find<ui::TabSheet>("pgDocs")->tabVisible());
        EXPECT_EQ(items(f).size(), 3u);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find("сбой проверки"), std::string::npos) << boxes.back();
    });
    EXPECT_EQ(ran, (Lines{"KARTKOLTEK 000", "SALDOSPR 000"}));
}

} // namespace
