// The markup of price-list prices by one invoice on Firebird: the rows read
// from the document, the marked prices and Doc.CenaPrice written together,
// a price changed on another workstation kept, a failure writing nothing.

#include "prices/RecalcPriceByDoc.h"

#include "core/data/CommonSql.h"
#include "documents/ResortReestr.h"
#include "references/csCurrency.h"
#include "references/CurrencyCursKart.h"
#include "core/report/Preview.h"
#include "platform/ui/Containers.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "core/data/StrProc.h"
#include "documents/forms/DocSkidka.h"
#include "goods/GoodsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "prices/PriceByDoc.h"
#include "prices/RecalcPriceByDocForm.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Document 6110 is priced into list 11. Goods, shops and the document header are inserted once for
// the suite, while document rows and prices are rebuilt before each test; a test that changes the
// shared rows must put them back or rely on SetUp for it.
class RecalcPriceByDocWriteTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // Goods 611 to 613 have a markup range of 10 to 30 %. 614 and 615 have none and sit in
        // price group 7, so they stay out of a run until a test puts 611 into that group or adds a
        // row for them.
        for (const char* sql :
             {"UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (11, 'Опт', 1) MATCHING (Id)",
              "UPDATE OR INSERT INTO Moves (Id, Name, TypeMove) VALUES (611, 'Приход', '+') MATCHING (Id)",
              "INSERT INTO Label (Id, Code, FullName, Nacenka1, Nacenka2) VALUES (611, 'A1', 'Арбуз', 10, 30)",
              "INSERT INTO Label (Id, Code, FullName, Nacenka1, Nacenka2) VALUES (612, 'A2', 'Айва', 10, 30)",
              "INSERT INTO Label (Id, Code, FullName, Nacenka1, Nacenka2) VALUES (613, 'A3', 'Абрикос', 10, 30)",
              "INSERT INTO Label (Id, Code, FullName, IdPriceGroup) VALUES (614, 'A4', 'Айран', 7)",
              "INSERT INTO Label (Id, Code, FullName, IdPriceGroup) VALUES (615, 'A5', 'Аджика', 7)",
              "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (12, 'Розница', 1) MATCHING (Id)",
              "INSERT INTO Main (Id, DateDoc, Status, IdMoves) VALUES (6110, '01.03.2025', 0, 611)"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // One price column is set up, so the tests deal with CenaPrice1 alone. The settings are
    // written before PriceSetting is called for lists 11 and 12.
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        shop->TempDir = byDocTemp.path().string() + "/";
        app().reset();
        setting("ПРАЙС", "NPrice", skInteger, "1");
        setting("ПРАЙС_1", "Round", skInteger, "2");
        shop->PriceSetting(11);
        shop->PriceSetting(12);
        // The deletes run first because the rows come back under fixed ids; they also remove rows
        // a test has added to the document. Taking 611 out of its price group undoes what the
        // price group tests leave behind.
        for (const char* sql : {"DELETE FROM LabelCena WHERE IdShop IN (11, 12)", "DELETE FROM Doc WHERE IdDoc = 6110",
                                "UPDATE Label SET IdPriceGroup = 0 WHERE Id = 611",
                                // 611: cost 100, price 105 -> 110 at 10 %; 612: already 110;
                                // 613: cost 50, price 60 -> 55.
                                "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, CenaSeb) VALUES (61101, 6110, 611, 2, 90, 100)",
                                "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, CenaSeb) VALUES (61102, 6110, 612, 1, 90, 100)",
                                "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, CenaSeb) VALUES (61103, 6110, 613, 3, 40, 50)",
                                "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1) VALUES (611, 11, 105)",
                                "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1) VALUES (612, 11, 110)",
                                "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1) VALUES (613, 11, 60)"})
            exec(sql);
    }
    // MainShop is dropped before the fixture takes its shop down, as it is a raw pointer to it.
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    // Gives the prices of list 11 for 611, 612 and 613 in that order, for instance "105 110 60"
    // after SetUp. Going through Currency keeps stray binary digits of the double out of the text.
    std::string byDocPrices() {
        std::string s;
        for (int id : {611, 612, 613})
            s += (s.empty() ? "" : " ") +
                 Currency::fromDouble(value("SELECT CenaPrice1 FROM LabelCena WHERE IdShop = 11 AND IdLabel = " +
                                            std::to_string(id))
                                          .asDouble())
                     .toString();
        return s;
    }
    // Reads the price kept in the document rows 61101 to 61103. Rows that a test adds, such as
    // 61104, are not included and need their own check.
    std::string byDocRowPrices() {
        std::string s;
        for (int id : {61101, 61102, 61103})
            s += (s.empty() ? "" : " ") +
                 Currency::fromDouble(value("SELECT CenaPrice FROM Doc WHERE Id = " + std::to_string(id)).asDouble())
                     .toString();
        return s;
    }
    qx::test::TempDir byDocTemp;
    // The run refers to the fixture's shop and still needs Load before there are rows to look at
    // or write. Tests change its fields first where the rows depend on them.
    TRecalcPriceByDoc byDocCalc() {
        TRecalcPriceByDoc r(*shop, 11);
        r.Column = 1;
        r.Markup = 10;
        r.FieldCenaIn = "CENA";  // an incoming document: the base is CenaSeb
        return r;
    }
};

TEST_F(RecalcPriceByDocWriteTest, TheRowsOfTheDocumentAtTheMarkup) {
    TRecalcPriceByDoc r = byDocCalc();
    // Load also computes the rows: the new prices and marks below are there without a call of
    // Recalc.
    ASSERT_TRUE(r.Load(6110));
    ASSERT_EQ(r.Lines.size(), 3u);
    EXPECT_EQ(r.Lines[0].Base.toString(), Currency::fromDouble(100).toString());
    EXPECT_EQ(r.Lines[0].Out.New.toString(), Currency::fromDouble(110).toString());
    EXPECT_TRUE(r.Lines[0].Out.Marked);
    // No stock before the invoice: the cost is the base, 105 is 5 % over it.
    EXPECT_EQ(r.Lines[0].CenaSeb, Currency::fromDouble(100));
    EXPECT_DOUBLE_EQ(r.Lines[0].NacSeb, 5);
    EXPECT_EQ(r.Lines[0].PriceSeb, Currency::fromDouble(110));
    EXPECT_FALSE(r.Lines[1].Out.Marked);  // already at 110
    // 50 plus 10 % is 55, below the current 60; a price that goes down is marked and written like
    // one that goes up.
    EXPECT_EQ(r.Lines[2].Out.New.toString(), Currency::fromDouble(55).toString());
    // The user unmarks the third row: its price stays and goes into the row.
    r.Lines[2].Out.Marked = false;
    ASSERT_TRUE(r.Write());
    // Of three rows one is written: 612 already has its price and 613 was unmarked by hand.
    EXPECT_EQ(r.Written, 1);
    EXPECT_TRUE(r.Kept.empty());
    EXPECT_EQ(byDocPrices(), "110 110 60");
    // Unmarked rows get a price in the document too, namely the one that stands in the list: 110
    // for 612 and 60 for 613.
    EXPECT_EQ(byDocRowPrices(), "110 110 60");
    // Another markup computes the rows again.
    r.Markup = 20;
    // Recalc works on the rows already loaded, so a new markup needs no second Load: 50 plus 20 %
    // is 60. It comes after Write here, so the database keeps the earlier prices.
    r.Recalc();
    EXPECT_EQ(r.Lines[2].Out.New.toString(), Currency::fromDouble(60).toString());
}

TEST_F(RecalcPriceByDocWriteTest, APriceChangedElsewhereIsKeptAndAFailureWritesNothing) {
    TRecalcPriceByDoc r = byDocCalc();
    ASSERT_TRUE(r.Load(6110));
    {
        // The change is made over a second connection and committed between Load and Write. The
        // run has shown 105 for 611 and finds 77 when it writes.
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other);
        other.executeImmediate(tx, "UPDATE LabelCena SET CenaPrice1 = 77 WHERE IdLabel = 611 AND IdShop = 11");
        tx.commit();
    }
    ASSERT_TRUE(r.Write());
    // The kept item is reported by code and name, and Write still succeeds for the other rows.
    EXPECT_EQ(r.Kept, std::vector<std::string>{"A1 Арбуз"});
    EXPECT_EQ(byDocPrices(), "77 110 55");
    // The document row follows the list: it takes the kept 77, not the computed 110 that was never
    // written.
    EXPECT_EQ(byDocRowPrices(), "77 110 55");

    // A refused row write leaves every price and row as it was.
    exec("UPDATE LabelCena SET CenaPrice1 = 105 WHERE IdLabel = 611 AND IdShop = 11");
    exec("UPDATE LabelCena SET CenaPrice1 = 60 WHERE IdLabel = 613 AND IdShop = 11");
    // Zeroed rows make the last check telling: a row price left over from a half-done write would
    // show up as something other than 0.
    exec("UPDATE Doc SET CenaPrice = 0 WHERE IdDoc = 6110");
    TRecalcPriceByDoc again = byDocCalc();
    ASSERT_TRUE(again.Load(6110));
    exec("CREATE EXCEPTION RecalcByDocTestFail 'row write'");
    // The trigger refuses row 61103 and lets the others through, so whatever was written before
    // that row must be undone as well. It is created after Load, which leaves reading the document
    // unaffected.
    exec("CREATE TRIGGER RecalcByDocTestFail FOR Doc BEFORE UPDATE AS BEGIN "
         "IF (NEW.Id = 61103) THEN EXCEPTION RecalcByDocTestFail; END");
    boxes.clear();
    EXPECT_FALSE(again.Write());
    // The trigger goes first, since Firebird does not drop an exception that a trigger still
    // depends on. Left in place, it would also refuse the row write in later tests.
    exec("DROP TRIGGER RecalcByDocTestFail");
    exec("DROP EXCEPTION RecalcByDocTestFail");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(byDocPrices(), "105 110 60");
    EXPECT_EQ(byDocRowPrices(), "0 0 0");
}

// Once the run has read a row's stored price and found it the one it
// showed, another workstation cannot write that price before the run does:
// the row is held until the run commits, and its write of 77 is refused
// instead of being overwritten unseen.
TEST_F(RecalcPriceByDocWriteTest, APriceWrittenElsewhereAfterTheRunReadItWaitsForTheRun) {
    TRecalcPriceByDoc r = byDocCalc();
    ASSERT_TRUE(r.Load(6110));
    qx::db::Attachment other = db->attachAnother();
    int tries = 0, written = 0;
    // The probe is called from inside Write with the name of the step reached. It acts on the
    // first "price read" and lets later ones pass, so the other connection makes a single attempt.
    r.StepProbe = [&](std::string_view Step) {
        if (Step != "price read" || tries++ > 0) return;
        qx::db::Transaction tx(other);
        try {
            // This update is expected to throw because the run holds the row. If it went through,
            // written would become 1 and the check after Write would fail.
            other.executeImmediate(tx, "UPDATE LabelCena SET CenaPrice1 = 77 WHERE IdLabel = 611 AND IdShop = 11");
            tx.commit();
            ++written;
        } catch (const std::exception&) {
            // Ends the refused transaction, so the second connection holds nothing while the run
            // goes on.
            tx.rollback();
        }
    };
    ASSERT_TRUE(r.Write());
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(r.Kept.empty());
    EXPECT_EQ(byDocPrices(), "110 110 55");
}

TEST_F(RecalcPriceByDocWriteTest, TheSameItemOnTwoRowsIsWrittenTwiceTheHigherPriceLast) {
    // 611 comes again at a cost of 120: 132 at 10 %.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, CenaSeb) VALUES (61104, 6110, 611, 1, 90, 120)");
    TRecalcPriceByDoc r = byDocCalc();
    ASSERT_TRUE(r.Load(6110));
    // Rows are not merged by item: 611 appears first at 110 and last at 132, and both differ from
    // the stored 105, so both are marked.
    ASSERT_EQ(r.Lines.size(), 4u);
    ASSERT_TRUE(r.Lines[0].Out.Marked && r.Lines[3].Out.Marked);
    // The suite's earlier runs may have left changes of the item's price.
    const int64_t before = value("SELECT COUNT(*) FROM CenaAction WHERE IdShop = 11 AND IdLabel = 611").asInt64();
    ASSERT_TRUE(r.Write());
    // The run's own first write is not taken for another workstation's change.
    EXPECT_TRUE(r.Kept.empty());
    // 611 counts twice and 613 once; 612 is already at its price.
    EXPECT_EQ(r.Written, 3);
    EXPECT_EQ(byDocPrices(), "132 110 55");
    // Each of the two writes of 611 leaves its own entry in CenaAction, so the step through 110
    // stays in the history.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CenaAction WHERE IdShop = 11 AND IdLabel = 611").asInt64() - before, 2);
    // Both rows of the item end with the price the list ends with.
    EXPECT_EQ(byDocRowPrices(), "132 110 55");
    // The added row is checked by itself because byDocRowPrices reads the first three rows.
    EXPECT_DOUBLE_EQ(value("SELECT CenaPrice FROM Doc WHERE Id = 61104").asDouble(), 132);
}

TEST_F(RecalcPriceByDocWriteTest, TwoPriceListsAndTheGoodsOfAPriceGroup) {
    // 611 shares price group 7 with 614 and 615 (615 twice would be once).
    exec("UPDATE Label SET IdPriceGroup = 7 WHERE Id = 611");
    // 615 stands in the document by its own row, so the group must not bring it in a second time;
    // 614 comes in through the group alone.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, CenaSeb) VALUES (61105, 6110, 615, 1, 90, 100)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1) VALUES (611, 12, 100)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1) VALUES (614, 11, 1)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1) VALUES (614, 12, 1)");
    shop->UsePriceGroups = true;
    TRecalcPriceByDoc r = byDocCalc();
    // The order counts: the document rows end with the prices of the list named last, here 12.
    r.PriceLists = {11, 12};
    ASSERT_TRUE(r.Load(6110));
    // The switch matters while Load gathers the group's goods. Write then works from the lines
    // already collected, so it can be off again.
    shop->UsePriceGroups = false;
    std::string listed;
    // Each line reads code, document row, quantity and a star if marked. "A4:0:0*" is an item
    // without a document row: its row id and quantity are 0, yet its price is to be written.
    for (const TRecalcByDocLine& l : r.Lines)
        listed += l.Code + ":" + std::to_string(l.IdRow) + ":" + FloatToSqlStr(l.Kol) + (l.Out.Marked ? "*" : "") + " ";
    EXPECT_EQ(listed, "A1:61101:2* A2:61102:1 A3:61103:3* A5:61105:1* A4:0:0* ");
    ASSERT_TRUE(r.Write());
    EXPECT_TRUE(r.Kept.empty());
    auto priceIn = [this](int Shop, int Label) {
        return FloatToSqlStr(value("SELECT CenaPrice1 FROM LabelCena WHERE IdShop = " + std::to_string(Shop) +
                                " AND IdLabel = " + std::to_string(Label))
                              .asDouble());
    };
    // 614 has no cost in the document, but gets 110 like the goods of its group, whose cost of 100
    // is raised by 10 %.
    EXPECT_EQ(priceIn(11, 611) + " " + priceIn(12, 611) + " " + priceIn(11, 614) + " " + priceIn(12, 614), "110 110 110 110");
    // The rows keep the last list's prices; the group's other goods have none.
    EXPECT_EQ(byDocRowPrices(), "110 0 55");
    // Three rows from SetUp and the one for 615: pricing 614 has not added a row to the document.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 6110").asInt64(), 4);
}

TEST_F(RecalcPriceByDocWriteTest, TheRegisterCommandAsksTheMarkupShowsTheRowsAndWritesTheMarked) {
    Moves kind;
    kind.Id = 611;
    kind.IdShop = 11;
    kind.UseRecalcPrice = true;
    qx::modules::ReestrCommandContext context{.Shop = *shop, .Kind = kind, .IdDoc = 6110, .DocList = "6110"};
    const auto commands = PricesReestrCommands();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [](const qx::modules::ReestrCommand& c) { return c.Name == "itemRecalcPrice2"; });
    // An assert, since the iterator is dereferenced right after it.
    ASSERT_NE(command, commands.end());
    ASSERT_TRUE(command->Visible(context));
    // The handlers for both windows are registered before the command runs, because the windows
    // open and close inside that one call.
    app().responder().whenShown("frmDocSkidka").action([](Form& w) {
        auto& d = dynamic_cast<TfrmDocSkidka&>(w);
        EXPECT_EQ(d.caption(), "Расчет цены по накладным");
        d.PercentEdit(1)->setValue(10.0);
        EXPECT_TRUE(d.chbShowKolSeb->visible());
        // With this box ticked, the rows form is expected to have the StockKol field checked
        // further down.
        d.chbShowKolSeb->setChecked(true);
        d.BtnOk1->click();
    });
    std::string shownRows;
    app().responder().whenShown("frmRecalcPriceByDoc").action([&shownRows](Form& w) {
        auto& f = dynamic_cast<TfrmRecalcPriceByDoc&>(w);
        qx::db::LocalTable& t = *f.tblRows;
        // Walks the whole table and leaves the cursor past the last row; a mark is a non-empty
        // Ins. The result has one sign per row in table order.
        auto marks = [&t] {
            std::string m;
            for (t.first(); !t.eof(); t.next()) m += t["Ins"].asString().empty() ? "-" : "*";
            return m;
        };
        for (t.first(); !t.eof(); t.next()) shownRows += Trim(t["Code"].asString()) + ":" + t["CenaNew"].asString() + " ";
        EXPECT_EQ(marks(), "*-*");
        EXPECT_TRUE(t.findField("StockKol"));
        f.itemUnmarkAll->click();
        EXPECT_EQ(marks(), "---");
        // Only the price that goes up.
        f.itemMarkIncreased->click();
        // A1 goes from 105 to 110 and is marked; A2 stays at 110, and A3 would fall from 60 to 55.
        EXPECT_EQ(marks(), "*--");
        f.BtnOk1->click();
    });
    boxes.clear();
    command->Run(context);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
    // Rows are shown whether marked or not, so A2 is there although its price does not change.
    EXPECT_EQ(shownRows, "A1:110 A2:110 A3:55 ");
    // A3 keeps 60 in the list and gets that price in its document row, as its mark was taken off
    // in the form.
    EXPECT_EQ(byDocPrices(), "110 110 60");
    EXPECT_EQ(byDocRowPrices(), "110 110 60");
}


TEST_F(RecalcPriceByDocWriteTest, TheSuppliersMarkupIsOfferedWhenItsCardHasOne) {
    setting("ПРАЙС", "USEDEFAULTNACENKA_CTL+R", skBool, "Да");
    // The supplier's markup for price column 1 is read from a column that the test adds for
    // itself. It must be dropped again at the end, or adding it a second time to the same database
    // would fail.
    exec("ALTER TABLE CommonSpr ADD NacenkaCena1 DOUBLE PRECISION");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NacenkaCena1) VALUES (6120, 0, '6120', 'Поставщик', 15)");
    exec("UPDATE Main SET IdSpr2 = 6120 WHERE Id = 6110");
    Moves kind;
    kind.Id = 611;
    kind.IdShop = 11;
    // Starting at -1 tells a dialog that was not shown from one that offered 0.
    double offered = -1;
    app().responder().whenShown("frmDocSkidka").action([&offered](Form& w) {
        auto& d = dynamic_cast<TfrmDocSkidka&>(w);
        offered = d.PercentEdit(1)->valueOr0();
        d.setModalResult(mr::Cancel);
    });
    // Cancelling the markup dialog ends the command with false. The check does not stop the test,
    // so the clean-up below runs even when it fails.
    EXPECT_FALSE(SetPriceMarkupByDoc(6110, kind, "itemRecalcPrice2"));
    exec("UPDATE Main SET IdSpr2 = 0 WHERE Id = 6110");
    exec("DELETE FROM CommonSpr WHERE Id = 6120");
    exec("ALTER TABLE CommonSpr DROP NacenkaCena1");
    EXPECT_DOUBLE_EQ(offered, 15);
}


TEST_F(RecalcPriceByDocWriteTest, DiscountTypesGiveEachItemItsMarkupAndAMissingTypeIsListed) {
    exec("UPDATE Label SET IdSkidka = 1 WHERE Id IN (611, 612)");
    exec("UPDATE Label SET IdSkidka = 2 WHERE Id = 613");
    TRecalcPriceByDoc r = byDocCalc();
    // With types in use the percent comes from MarkupByType and the run's own 10 % is left aside:
    // 611 at type 1 gets 100 plus 20 %, which is 120.
    r.UseTypes = true;
    r.MarkupByType = {{1, 20}};
    ASSERT_TRUE(r.Load(6110));
    // Load has already taken the types in, so the goods can be put back at once, before a check
    // can fail.
    exec("UPDATE Label SET IdSkidka = 0 WHERE Id IN (611, 612, 613)");
    EXPECT_EQ(r.Lines[0].Out.New, Currency::fromDouble(120));
    // Type 2 has no percent: 0 %, the base price, and the item named once.
    EXPECT_EQ(r.Lines[2].Out.New, Currency::fromDouble(50));
    EXPECT_EQ(r.MissingTypes, std::vector<std::string>{"Абрикос"});
}


TEST_F(RecalcPriceByDocWriteTest, TheRegradingListsOnlyGoodsOutsideTheirRangeAndAPriceIsTypedInTheForm) {
    // The regrading register's command is there once the prices install it.
    InstallResortPriceMarkup();
    // The setter returns the handler it replaces, so setting nullptr is a way to read the
    // installed one; the next call but one puts it back.
    ResortPriceMarkup installed = SetResortPriceMarkup(nullptr);
    EXPECT_TRUE(static_cast<bool>(installed));
    SetResortPriceMarkup(installed);
    goods->CheckDiapazonNacenka = true;
    // Names extra item fields for the rows form. FullName arrives there as X_FULLNAME, and the
    // unknown name must be passed over without a message.
    setting("ПРАЙС", "FieldListForPlatLimit1", skString, "FullName; NoSuchField");
    Moves kind;
    kind.Id = 611;
    kind.IdShop = 11;
    kind.TypeMove = "+";
    app().responder().whenShown("frmDocSkidka").action([](Form& w) {
        auto& d = dynamic_cast<TfrmDocSkidka&>(w);
        d.PercentEdit(1)->setValue(10.0);
        d.BtnOk1->click();
    });
    std::map<std::string, std::string> report;
    // The hook is global and captures the local map by reference, so it has to be reset before the
    // test returns.
    qx::report::ListReportPreview() = [&report](int Id, const std::map<std::string, std::string>& Vars, qx::db::DataSet*) {
        report = Vars;
        report["Id"] = std::to_string(Id);
        return true;
    };
    app().responder().whenShown("frmRecalcPriceByDoc").action([](Form& w) {
        auto& f = dynamic_cast<TfrmRecalcPriceByDoc&>(w);
        qx::db::LocalTable& t = *f.tblRows;
        // A1 (105 outside 110..130) only; A2 and A3 lie inside their ranges.
        ASSERT_EQ(t.recordCount(), 1);
        EXPECT_EQ(Trim(t["Code"].asString()), "A1");
        EXPECT_EQ(Trim(t["X_FULLNAME"].asString()), "Арбуз");
        EXPECT_EQ(Trim(t["DiapNac"].asString()), "10% -30%");
        EXPECT_EQ(f.grdRows->ColumnByField("X_FULLNAME")->caption(), "FullName");
        // 110 is above 105: light red.
        EXPECT_EQ(TfrmRecalcPriceByDoc::PriceCellColor(105, 110), 0x9292F5u);
        EXPECT_EQ(TfrmRecalcPriceByDoc::PriceCellColor(110, 105), 0xFFFF00u);
        EXPECT_NE(f.lblKol->caption().find("Количество по документу : 2"), std::string::npos) << f.lblKol->caption();
        t.edit();
        // The mark is taken off first, so the star found later can come from nothing but the typed
        // price.
        t["Ins"].setAsString("");
        t.post();
        // Enter: the price typed in the pop-up marks the row and gives its markup.
        app().responder().whenShown("PopupForm").action([&f](Form& p) {
            f.nf->Edit->setText("");
            for (const char* key : {"1", "2", "5"}) p.typeText(key);
            p.pressKey(vk::Return);
        });
        // The grid must have the focus for Enter to open the price pop-up for the current row.
        f.setActiveControl(f.grdRows);
        f.pressKey(vk::Return);
        EXPECT_DOUBLE_EQ(t["CenaNew"].asFloat(), 125);
        // The markup is worked back from the typed price: 125 over a base of 100 is 25 %.
        EXPECT_DOUBLE_EQ(t["RealNacenka"].asFloat(), 25);
        EXPECT_EQ(Trim(t["Ins"].asString()), "*");
        f.nbPreview->click();
        // Ctrl+Enter writes.
        f.pressKey(vk::Return, shift::Ctrl);
    });
    boxes.clear();
    EXPECT_TRUE(SetPriceMarkupByDoc(6110, kind, "ITEMRECALCPRICE1"));
    for (const std::string& b : boxes) ADD_FAILURE() << b;
    // 613 keeps 60 although its cost at 10 % gives 55: a row that was not listed is not written.
    EXPECT_EQ(byDocPrices(), "125 110 60");
    EXPECT_EQ(report["Id"], "37");
    EXPECT_EQ(report["IdLabel"], "611");
    qx::report::ListReportPreview() = nullptr;
    goods->CheckDiapazonNacenka = false;
    setting("ПРАЙС", "FieldListForPlatLimit1", skString, "");
}


TEST_F(RecalcPriceByDocWriteTest, TheGoodsOfPriceGroupsCanBeHidden) {
    exec("UPDATE Label SET IdPriceGroup = 7 WHERE Id = 611");
    shop->UsePriceGroups = true;
    // The group switch is on before Load, which then adds 614 and 615 to the three rows of the
    // document: five in all.
    TRecalcPriceByDoc r = byDocCalc();
    ASSERT_TRUE(r.Load(6110));
    auto f = makeForm<TfrmRecalcPriceByDoc>(nullptr);
    // The form works on the run through a plain pointer, so the run must live until showModal
    // returns.
    f->Calc = &r;
    app().responder().whenShown("frmRecalcPriceByDoc").action([](Form& w) {
        auto& form = dynamic_cast<TfrmRecalcPriceByDoc&>(w);
        EXPECT_EQ(form.tblRows->recordCount(), 5);
        // The button is a toggle: it hides the two goods without a document row and brings them
        // back on the next click.
        form.btnHidePriceGroups->click();
        EXPECT_EQ(form.tblRows->recordCount(), 3);
        form.btnHidePriceGroups->click();
        EXPECT_EQ(form.tblRows->recordCount(), 5);
        form.setModalResult(mr::Cancel);
    });
    f->showModal();
    shop->UsePriceGroups = false;
}


TEST_F(RecalcPriceByDocWriteTest, AColumnInACurrencyAsksTheRateOfTheDocumentsDayAndConvertsTheBase) {
    // With the stored rates gone, the rate found at the end can come from nowhere but the rate
    // window.
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    // Puts price column 1 into currency 2, the dollar. The shop built in SetUp has read its
    // settings already, so a new one is needed.
    setting("ПРАЙС_1", "IDCURRENCY", skTableValue, "2");
    // A business object that reads the price settings anew.
    auto withCurrency = [this] {
        makeShop();
        MainShop = shop.get();
        goods->Shop = shop.get();
        shop->ShopLabel = goods.get();
        shop->TempDir = byDocTemp.path().string() + "/";
    };
    withCurrency();
    // Set after the rebuild, as the link belongs to the new shop object.
    shop->csCurrency = &currency;
    Moves kind;
    kind.Id = 611;
    kind.IdShop = 11;
    kind.TypeMove = "+";
    kind.NPriceToRecalc = 1;
    app().responder().whenShown("frmDocSkidka").action([](Form& w) {
        auto& d = dynamic_cast<TfrmDocSkidka&>(w);
        d.PercentEdit(1)->setValue(10.0);
        d.BtnOk1->click();
    });
    TDateTime asked;
    // Notes the date the window opens with, then enters 50 and confirms. The handler has to be in
    // place before the command runs, as the window opens within it.
    app().responder().whenShown("TfrmCurrencyCursKart").action([&asked](Form& f) {
        auto& k = dynamic_cast<TfrmCurrencyCursKart&>(f);
        asked = k.Date();
        k.SetRate(50);
        k.BtnOkClick();
    });
    std::string shown;
    app().responder().whenShown("frmRecalcPriceByDoc").action([&shown](Form& w) {
        auto& f = dynamic_cast<TfrmRecalcPriceByDoc&>(w);
        qx::db::LocalTable& t = *f.tblRows;
        for (t.first(); !t.eof(); t.next()) shown += Trim(t["Code"].asString()) + ":" + t["Base"].asString() + "/" + t["CenaNew"].asString() + " ";
        // Closing with Cancel is enough here: the test looks at the shown figures and needs no
        // prices written.
        f.setModalResult(mr::Cancel);
    });
    SetPriceMarkupByDoc(6110, kind, "ITEMRECALCPRICE2");
    // 100 at 50 a dollar is 2, 10 % up 2.2; the rate asked for the document's day and stored.
    EXPECT_EQ(shown, "A1:2/2.2 A2:2/2.2 A3:1/1.1 ");
    EXPECT_EQ(asked, TDateTime::fromDate(2025, 3, 1));
    EXPECT_DOUBLE_EQ(currency.GetRate(2, TDateTime::fromDate(2025, 3, 1)), 50);
    // No rate: nothing is computed.
    app().responder().whenShown("frmDocSkidka").action([](Form& w) { dynamic_cast<TfrmDocSkidka&>(w).BtnOk1->click(); });
    // The rate window opens again although 50 is now stored for that day. Cancelling it ends the
    // command with false and a single message, before the rows form is reached.
    app().responder().whenShown("TfrmCurrencyCursKart").action([](Form& f) { dynamic_cast<TfrmCurrencyCursKart&>(f).BtnCancel->click(); });
    boxes.clear();
    EXPECT_FALSE(SetPriceMarkupByDoc(6110, kind, "ITEMRECALCPRICE2"));
    EXPECT_EQ(boxes, std::vector<std::string>{"Не установлен курс валюты"});
    // The currency object is local to the test, so the shop must let go of it first. The setting
    // is cleared before the shop is rebuilt, so that the new shop reads the column without a
    // currency.
    shop->csCurrency = nullptr;
    setting("ПРАЙС_1", "IDCURRENCY", skTableValue, "0");
    withCurrency();
}

} // namespace
