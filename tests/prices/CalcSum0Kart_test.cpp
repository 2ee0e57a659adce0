// The cost-price dialog (period, groups in a check tree, the proposed start)
// and the price list's cost price of marked goods on a recording
// calculation.

#include "prices/CalcSum0Kart.h"

#include "core/data/SelectRows.h"
#include "costing/ShopCalcSum0.h"
#include "goods/GoodsFixture.h"
#include "platform/ui/Application.h"
#include "prices/FrmPrice.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "ui/base/csTreeView.h"
#include "ui/base/qxInsertRecord.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace qx::ui;

namespace {

// Replaces the calculation steps by entries in a shared list, so that tests can compare which
// steps ran and in what order. The list belongs to the fixture, and its pointer must be set before
// a step is called.
struct RecordingCalcSum0 : TShopCalcSum0 {
    std::vector<std::string>* calls = nullptr;
    // The default 0 matches none of the goods used here, so every item succeeds unless a test
    // names one.
    int failingLabel = 0;
    void ReadSettings(TcsCommonSetting&) override { calls->push_back("settings"); }
    void DeleteOldResults(int IdLabel, int IdShop, TDateTime) override {
        calls->push_back("delete " + std::to_string(IdLabel) + "/" + std::to_string(IdShop));
    }
    // The arguments come as group, then item, but the entry is written item first, like the other
    // entries.
    void PrepareDocQueries(int IdShop, int IdLabel) override {
        calls->push_back("docs " + std::to_string(IdLabel) + "/" + std::to_string(IdShop));
    }
    void PrepareRestQueries(int IdShop, int IdLabel) override {
        calls->push_back("rests " + std::to_string(IdLabel) + "/" + std::to_string(IdShop));
    }
    // A false result marks one item as failed in one group, which is how the tests provoke a run
    // that ends with errors.
    bool CalcLabel(int IdLabel, int, int IdShop, TDateTime, TDateTime) override {
        calls->push_back("calc " + std::to_string(IdLabel) + "/" + std::to_string(IdShop));
        return IdLabel != failingLabel;
    }
    // The entry shows the group text exactly as the dialog passed it, commas included, and whether
    // Exclusive was already set when the run began.
    bool Run(const std::string& Groups, bool, TDateTime, TDateTime) override {
        calls->push_back("run " + Groups + (Exclusive ? " exclusive" : ""));
        // A run writes its protocol file, which the menu shows.
        ProtocolFileName = file;
        // The file has to exist on disk by the time the caller opens the protocol.
        std::ofstream(file) << "run\n";
        return true;
    }
    std::string file;
};

// Commas and semicolons both separate entries, with blanks around them ignored. From " 1;x, -2
// ,2;3;9" just 1 and 2 remain: x is not a number, 3 has an empty name, and -2 and 9 have none.
TEST(CalcSum0Dialog, PresetEntriesAndTheProposedStart) {
    const std::map<int, std::string> names = {{1, "Розница"}, {2, "Опт"}, {3, ""}};
    auto nameOf = [&](int id) {
        const auto it = names.find(id);
        return it == names.end() ? std::string() : it->second;
    };
    const auto groups = CalcSum0Groups(" 1;x, -2 ,2;3;9", nameOf);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (std::pair<int, std::string>{1, "Розница"}));
    EXPECT_EQ(groups[1].first, 2);
    const TDateTime today = TDateTime::fromDate(2023, 6, 1);
    // The proposed start is the earliest date among the groups, so that no group begins too late,
    // but never after today: 1 July proposed on 1 June becomes 1 June.
    EXPECT_EQ(CalcSum0ProposedDateFrom(today, {{1, TDateTime::fromDate(2023, 2, 1)}, {2, TDateTime::fromDate(2023, 3, 1)}}),
              TDateTime::fromDate(2023, 2, 1));
    EXPECT_EQ(CalcSum0ProposedDateFrom(today, {{1, TDateTime::fromDate(2023, 7, 1)}}), today);
}

// Sets up two groups, a FIFO and an average-cost category and two goods once for the suite, then
// puts a recording calculation in place for each test. Rows written by one test stay for the next
// unless it deletes them.
class CalcSum0KartTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // The groups use UPDATE OR INSERT because rows with these ids may already be there; a
        // plain insert would then fail on the key.
        for (const char* sql : {"UPDATE OR INSERT INTO Shops (Id, Name) VALUES (1, 'Розница') MATCHING (Id)",
                                "UPDATE OR INSERT INTO Shops (Id, Name) VALUES (2, 'Опт') MATCHING (Id)",
                                "INSERT INTO LabelCategory (Id, Name, TypeCenaSeb) VALUES (1, 'ФИФО', 0)",
                                "INSERT INTO LabelCategory (Id, Name, TypeCenaSeb) VALUES (2, 'Среднее', 1)",
                                "INSERT INTO Label (Id, Code, FullName, FullName_IND, IdCategory) "
                                "VALUES (51, 'C1', 'Сахар', 'САХАР', 1)",
                                "INSERT INTO Label (Id, Code, FullName, FullName_IND, IdCategory) "
                                "VALUES (52, 'C2', 'Соль', 'СОЛЬ', 1)"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The order setting names groups 1, 2 and 5, and 5 has no Shops row here, so each dialog also
    // has to drop an unknown group.
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        shop->LogDir = dir.path().string() + "/";
        shop->DoWriteTextProtokolToBase = true;
        setting("СЕБЕСТОИМОСТЬ", "SHOPS", skTableSet, "1,2,5");
        // The factory captures the fixture and reads failingLabel when a calculation is created,
        // so a test may change that field at any time before it starts the run.
        CalcSum0Factory() = [this](TShop&) {
            auto r = std::make_unique<RecordingCalcSum0>();
            r->calls = &calls;
            r->failingLabel = failingLabel;
            r->file = (dir.path() / "CS_run.PRT").string();
            return std::unique_ptr<TShopCalcSum0>(std::move(r));
        };
    }
    // The factory is cleared first because it holds a pointer to this fixture; left in place, a
    // later calculation would write into a destroyed object. MainShop is a plain pointer and is
    // reset for the same reason.
    void TearDown() override {
        CalcSum0Factory() = nullptr;
        app().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    // Counts the stored actions with code 308. The count covers the whole table, so a test
    // compares it with a known start or with a value taken beforehand.
    int64_t actions308() { return value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 308").asInt64(); }
    qx::test::TempDir dir;
    std::vector<std::string> calls;
    int failingLabel = 0;
};

TEST_F(CalcSum0KartTest, TheTreeOffersTheNamedGroupsAllTicked) {
    // Group 5 of the order does not exist: groups 1 and 2, both ticked.
    auto d = makeForm<TfrmCalcSum0Kart>(nullptr);
    d->Shop = shop.get();
    // The answer is registered before showModal, which does not return until the dialog is closed.
    app().responder().whenShown("frmCalcSum0Kart").action([](Form& f) {
        auto& k = dynamic_cast<TfrmCalcSum0Kart&>(f);
        ASSERT_TRUE(k.tvShops);
        // Checked ids come back with a comma at both ends, which lets a single id be searched for
        // as ",1,". CheckIdList replaces the ticks rather than adding to them, so the result below
        // is ",1,".
        EXPECT_EQ(k.tvShops->GetCheckedIdList(), ",1,2,");
        k.tvShops->CheckIdList("1");
        k.BtnOk1->click();
    });
    ASSERT_EQ(d->showModal(), mr::Ok);
    EXPECT_EQ(d->ChosenGroups, ",1,");
    // A single preset group: no tree, its id.
    auto one = makeForm<TfrmCalcSum0Kart>(nullptr);
    one->Shop = shop.get();
    // A preset group comes back as the plain text "2", without the commas that the tree adds, so
    // code reading ChosenGroups has to accept both forms.
    one->Preset = "2";
    app().responder().whenShown("frmCalcSum0Kart").action([](Form& f) {
        EXPECT_FALSE(dynamic_cast<TfrmCalcSum0Kart&>(f).tvShops);
        dynamic_cast<TfrmCalcSum0Kart&>(f).BtnOk1->click();
    });
    ASSERT_EQ(one->showModal(), mr::Ok);
    EXPECT_EQ(one->ChosenGroups, "2");
    // The caret starts in the date from, or in the date to where the goods
    // keep the date of their last calculation.
    std::vector<std::string> focused;
    // A new dialog is made for each round, after the flag is set, so that its first focus is
    // decided with the new value. The dialogs are cancelled because the focused control is all
    // that is needed.
    for (const bool dateInGoods : {false, true}) {
        shop->UseDateSebInLabel = dateInGoods;
        auto d2 = makeForm<TfrmCalcSum0Kart>(nullptr);
        d2->Shop = shop.get();
        d2->Preset = "2";
        app().responder().whenShown("frmCalcSum0Kart").action([&focused](Form& f) {
            focused.push_back(f.activeControl() ? f.activeControl()->name() : "");
            f.setModalResult(mr::Cancel);
        });
        d2->showModal();
    }
    // Puts the flag back before the checks, so that a failed expectation does not leave it
    // changed.
    shop->UseDateSebInLabel = false;
    EXPECT_EQ(focused, (std::vector<std::string>{"edtDate1", "edtDate2"}));
}

// A date typed so that it does not read keeps the dialog open with the
// text named; the run never falls back to today.
TEST_F(CalcSum0KartTest, ADateThatDoesNotReadIsRefusedAtOk) {
    auto d = makeForm<TfrmCalcSum0Kart>(nullptr);
    d->Shop = shop.get();
    d->Preset = "2";
    std::string end;
    bool stayed = false;
    // Both clicks happen within one showing of the dialog. The first must leave it open with the
    // caret in the faulty field; the second, after the correction, closes it with Ok.
    app().responder().whenShown("frmCalcSum0Kart").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmCalcSum0Kart&>(f);
        end = k.edtDate2->text();
        k.edtDate1->setText("01.03.202601.03.2026");
        k.BtnOk1->click();
        // Noted here and checked after showModal, because the second click changes the modal
        // result.
        stayed = k.modalResult() != mr::Ok && k.activeControl() == k.edtDate1;
        k.edtDate1->setText("01.03.2026");
        k.BtnOk1->click();
    });
    boxes.clear();
    ASSERT_EQ(d->showModal(), mr::Ok);
    EXPECT_EQ(end, FormatDateTime("dd.mm.yyyy", TDateTime::today()));
    EXPECT_TRUE(stayed);
    // Comparing the whole list also proves that the corrected date raised no second message.
    EXPECT_EQ(boxes, std::vector<std::string>{"Неверно указана дата <Период>: \"01.03.202601.03.2026\". Введите дату в "
                                              "виде дд.мм.гггг"});
    EXPECT_EQ(d->DateFrom(), TDateTime::fromDate(2026, 3, 1));
}

TEST_F(CalcSum0KartTest, MarkedGoodsAreCalculatedPerGroupInOrderAndLogged) {
    app().responder().whenShown("frmCalcSum0Kart").action([](Form& f) { dynamic_cast<TfrmCalcSum0Kart&>(f).BtnOk1->click(); });
    // The pattern "*" answers whichever window has no rule of its own, while the dialog still gets
    // the named rule above.
    app().responder().whenShown("*").result(mr::Ok);  // the protocol window
    const std::string file = CalcSum0ForLabels(*shop, {51, 52}, 1);
    // Settings are read once. Then each item goes through both groups before the next item begins,
    // and within a group the old results are deleted before documents and rests are prepared and
    // the item is calculated: 1 + 2 * 2 * 4 = 17 entries.
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "delete 51/1", "docs 51/1", "rests 51/1", "calc 51/1",
                                               "delete 51/2", "docs 51/2", "rests 51/2", "calc 51/2", "delete 52/1",
                                               "docs 52/1", "rests 52/1", "calc 52/1", "delete 52/2", "docs 52/2",
                                               "rests 52/2", "calc 52/2"}));
    ASSERT_FALSE(file.empty());
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("  ************  Товары (Id):               51,52"), std::string::npos) << text;
    EXPECT_NE(text.find("  Расчет себестоимости по товару Label.Id = 52"), std::string::npos) << text;
    EXPECT_NE(text.find("  Группа объектов учета: = 2"), std::string::npos) << text;
    // The finished run stored two actions. Of the two calls below, the refused one adds none and
    // the cancelled one adds one, which makes three.
    EXPECT_EQ(actions308(), 2);

    // A category not calculated by FIFO is refused; a cancelled dialog still records 308.
    calls.clear();
    boxes.clear();
    // An empty path tells the caller that there is no protocol to show.
    EXPECT_TRUE(CalcSum0ForLabels(*shop, {51}, 2).empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Расчет себестоимости по выбранным позициям работает только при методе расчета: ФИФО"});
    app().responder().whenShown("frmCalcSum0Kart").result(mr::Cancel);
    EXPECT_TRUE(CalcSum0ForLabels(*shop, {51}, 1).empty());
    // Neither the refusal nor the cancelled dialog got as far as reading the settings.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(actions308(), 3);
}

TEST_F(CalcSum0KartTest, AnItemThatFailedEndsTheRunAsFailed) {
    // Must be set before the call below, since the factory copies it into the calculation as it is
    // created.
    failingLabel = 52;
    app().responder().whenShown("frmCalcSum0Kart").action([](Form& f) { dynamic_cast<TfrmCalcSum0Kart&>(f).BtnOk1->click(); });
    app().responder().whenShown("*").result(mr::Ok);  // the protocol window
    boxes.clear();
    const std::string file = CalcSum0ForLabels(*shop, {51, 52}, 1);
    // Both items were tried in both groups; item 52 failed in each.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "calc 51/2"), 1);
    // The number counts pairs of item and group, not goods: item 52 failed in groups 1 and 2,
    // which makes 2.
    const std::string failure =
        "Расчет себестоимости завершен с ошибками: не рассчитано 2 (товар, группа объектов учета). Ошибки - в протоколе.";
    EXPECT_EQ(boxes, std::vector<std::string>{failure});
    // The protocol is still written and its path returned when some items fail, so that the errors
    // can be read.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("  ************  " + failure), std::string::npos) << text;
    EXPECT_EQ(value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 308 AND "
                    "Prim STARTING WITH 'Расчет себестоимости по отмеченным позициям завершен с ошибками'")
                  .asInt64(),
              1);
}

TEST_F(CalcSum0KartTest, MarkedGoodsAreCostedByTheProgramsOwnCalculation) {
    // With no factory set, the real calculation runs against the database instead of the recorder.
    CalcSum0Factory() = nullptr;
    // The date is passed just to the statements that contain :D; the others get an empty parameter
    // set.
    const TSqlParamValues today = {{"D", qx::db::Value::date(TDateTime::today(), DatePart::Date)}};
    for (const char* sql : {"INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop) VALUES (810, '810', 'Склад', 1, 1)",
                            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (811, '811', 'Контрагенты', 0)",
                            "INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (810, 'Приход', '+', 0, 1)",
                            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (811, 'Продажа', '-', 0)",
                            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdMoves, Status, IsInvoice) "
                            "VALUES (8101, '1', :D, 810, 811, 810, 1, 0)",
                            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (81011, 8101, 51, 5, 10, 50)",
                            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdMoves, Status, IsInvoice) "
                            "VALUES (8102, '2', :D, 811, 810, 811, 1, 0)",
                            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (81021, 8102, 51, 2, 15, 30)"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, std::string(sql).find(":D") != std::string::npos
                                                              ? today
                                                              : TSqlParamValues{}))
            << sql;
    app().responder().whenShown("frmCalcSum0Kart").action([](Form& f) { dynamic_cast<TfrmCalcSum0Kart&>(f).BtnOk1->click(); });
    app().responder().whenShown("*").result(mr::Ok);  // the protocol window
    const std::string file = CalcSum0ForLabels(*shop, {51}, 1);
    // The sale of 2 must be matched to the receipt row it was taken from: 5 came in at 10 as row
    // 81011, and 2 went out as row 81021.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CalcSum0 WHERE IdLabel = 51 AND IdRowIn = 81011 AND IdRowOut = 81021 AND "
                    "Kol = 2")
                  .asIntOr(0),
              1);
    // The cost price of the sale is the receipt's 10, not the selling price of 15, and the receipt
    // remembers that 2 of its 5 are used up.
    EXPECT_DOUBLE_EQ(value("SELECT CenaSeb FROM Doc WHERE Id = 81021").asNumber(), 10);
    EXPECT_DOUBLE_EQ(value("SELECT KolOutSeb FROM Doc WHERE Id = 81011").asNumber(), 2);
    // Group 2 of the order has no object of accounting: said, not costed.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("которая не привязана ни к одному из объектов учета ТМЦ (IdShop=2)"), std::string::npos) << text;
    // Rows are deleted before the rows they refer to: results, document lines, documents, then
    // moves and operation types. The documents would otherwise remain for the later tests of the
    // suite.
    for (const char* sql : {"DELETE FROM CalcSum0", "DELETE FROM Doc WHERE IdDoc IN (8101, 8102)",
                            "DELETE FROM Main WHERE Id IN (8101, 8102)", "DELETE FROM Moves WHERE Id IN (810, 811)",
                            "DELETE FROM Type_oper WHERE Id IN (810, 811)"})
        EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
}

TEST_F(CalcSum0KartTest, ShiftSInThePriceListCalculatesTheCurrentItem) {
    // Action 308 is granted under section 304 before the window is made, and the menu item is then
    // expected to be enabled.
    user.Rights.SetText("3=,304,\r\n304=,308,\r\n");
    shop->CurrentIdShop = 1;
    auto w = makeForm<TfrmPrice>(nullptr);
    w->Shop = shop.get();
    w->show();
    ASSERT_TRUE(w->itemCalcSum0->enabled());
    // Moves to item 52 so that the result cannot come from the first row by chance.
    ASSERT_TRUE(w->qPrice.locate("LABEL_ID", qx::db::Value(52)));
    app().responder().whenShown("frmCalcSum0Kart").action([](Form& f) {
        auto& k = dynamic_cast<TfrmCalcSum0Kart&>(f);
        k.tvShops->CheckIdList("2");
        k.BtnOk1->click();
    });
    app().responder().whenShown("*").result(mr::Ok);
    w->itemCalcSum0->click();
    // One item and one group give a single pass. The group is the one ticked in the dialog,
    // although the shop's current group is 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "delete 52/2", "docs 52/2", "rests 52/2", "calc 52/2"}));
}


TEST_F(CalcSum0KartTest, TheMenuCalculatesAPeriodForAllGroupsOrTheItemsGroup) {
    user.Rights.SetText("3=,308,30802,\r\n");
    // The openers have to be registered before RunSectionOpener can find one for the resolved
    // request.
    RegisterModuleSectionOpeners();
    TSectionLookups look;
    // Maps menu code 30802 to group 2 and any other code to 0, which stands for all groups of the
    // calculation order.
    look.TreeTaskIds = [](int Code) { return std::pair<int, int>(Code == 30802 ? 2 : 0, 0); };
    // "Расчет себестоимости": the groups of the calculation order, all ticked.
    std::string caption;
    app().responder().whenShown("frmCalcSum0Kart").action([&caption](Form& f) {
        auto& k = dynamic_cast<TfrmCalcSum0Kart&>(f);
        caption = k.caption();
        // Clearing the box here makes the two runs differ: this one is recorded without
        // "exclusive", while the per-group run below leaves the box alone and is exclusive.
        k.chbExclusive->setChecked(false);
        k.BtnOk1->click();
    });
    app().responder().whenShown("*").result(mr::Ok);  // the protocol window
    // Earlier tests of the suite may have stored such actions, so the checks use the difference.
    const int before = static_cast<int>(actions308());
    ASSERT_TRUE(RunSectionOpener(ResolveSection(308, "Расчет себестоимости", "", TSectionModules{}, look).Request));
    EXPECT_EQ(caption, "Расчет себестоимости");
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "run ,1,2,"}));
    EXPECT_EQ(actions308(), before + 1);
    // A per-group item: its group alone, the caption naming it.
    calls.clear();
    app().responder().whenShown("frmCalcSum0Kart").action([&caption](Form& f) {
        auto& k = dynamic_cast<TfrmCalcSum0Kart&>(f);
        caption = k.caption();
        k.BtnOk1->click();
    });
    app().responder().whenShown("*").result(mr::Ok);
    ASSERT_TRUE(RunSectionOpener(ResolveSection(30802, "Себестоимость. Опт", "", TSectionModules{}, look).Request));
    // The caption is not the menu text "Себестоимость. Опт"; it is the dialog's own title followed
    // by the group.
    EXPECT_EQ(caption, "Расчет себестоимости. Опт");
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "run 2 exclusive"}));
    // Cancelled: nothing runs, nothing is stored.
    calls.clear();
    app().responder().whenShown("frmCalcSum0Kart").result(mr::Cancel);
    EXPECT_TRUE(CalcSum0ForPeriod(*shop, 0).empty());
    // For a period the settings are read before the dialog opens, so this entry appears even on
    // cancel. Marked goods differ on both points: their cancelled dialog reads no settings but
    // does store an action.
    EXPECT_EQ(calls, (std::vector<std::string>{"settings"}));
    EXPECT_EQ(actions308(), before + 2);
}

} // namespace
