// The goods-selection card on screen through the Qt presenter: Tab moves to
// the document's rows below the goods, which then follow their data; Space
// there marks a row, F10 completes the document and Tab returns to the goods.

#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "documents/forms/DocLargeKart.h"
#include "goods/ShopLabel.h"
#include "ui/base/qxInsertRecord.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/TempDir.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/ui/Components.h"

using namespace qx::ui;

namespace {

// Shows the shared goods card with ShowLargeKart, which holds the test until the card closes, and
// works it from a step posted beforehand. That step finds the card by its form name, sends strokes
// through the presenter and stores what it sees in locals, which are compared after ShowLargeKart
// returns. The step ends with Escape, so that the call can return. The fixture supplies three
// goods and a local database named DBTEMP, and takes them down in an order that frees the card
// first.
class DocLargeKartOnScreen : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // The registry gets a bare pointer, so TearDown registers nullptr under the same name
        // before it destroys the database.
        RegisterLocalDatabase("DBTEMP", local.get());
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (710, 'K1', 'Мыло', 'МЫЛО', 0)");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (710, 710, 10, 4)");
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (711, 'K2', 'Молоко', 'МОЛОКО', 0)");
        // Of the three goods, 710 alone has a Kart row, yet the tests expect the card to list 711
        // and 712 too. By name they stand Мёд, Молоко, Мыло, which is the code order K3 K2 K1.
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (712, 'K3', 'Мёд', 'МЁД', 0)");
    }
    void TearDown() override {
        // The card is shared and outlives ShowLargeKart, so it is freed here while the
        // application, the presenter and the local database still exist.
        FreeSharedLargeKart();
        app().reset();
        presenter.reset();
        exec("DELETE FROM Kart WHERE Id = 710");
        exec("DELETE FROM Label WHERE Id IN (710, 711, 712)");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(DocLargeKartOnScreen, TabMovesBetweenTheGoodsAndTheRowsWhichTakeSpaceAndF10) {
    shop->UseQuickInterface = true;
    auto table = std::make_unique<qx::db::LocalTable>(*local, "onscreen_rows");
    // This table plays the document's rows below the goods. Both rows start with an empty Ins, the
    // column in which a mark is looked for later.
    table->database().execSql("CREATE TABLE onscreen_rows (IdRow INTEGER PRIMARY KEY, nRow INTEGER, IdLabel INTEGER, "
                              "Code VARCHAR(20), Name VARCHAR(100), kol DOUBLE, Cena DOUBLE, Ins VARCHAR(2))");
    table->database().execSql("INSERT INTO onscreen_rows VALUES (1, 1, 710, 'K1', 'Мыло', 2, 10, '')");
    table->database().execSql("INSERT INTO onscreen_rows VALUES (2, 2, 710, 'K1', 'Мыло', 1, 10, '')");
    table->open();
    int completions = 0;
    bool onRows = false, goodsStill = false, backOnGoods = false;
    std::string marks;
    // Posted before the card exists and run while ShowLargeKart is on the stack, so the captured
    // locals are still alive. A failed ASSERT leaves this lambda but not the test, hence the
    // checks of the flags at the end.
    app().post([&] {
        auto* card = dynamic_cast<TfrmDocLargeKart*>(app().findForm("frmDocLargeKart"));
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->GridDocRow, nullptr);
        test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Tab, vk::Tab)});
        // One of the two datasets has its controls enabled at a time: with the focus on the rows
        // these follow their data and the goods stand still, and after the return it is the other
        // way round.
        onRows = card->activeControl() == card->GridDocRow && !table->controlsDisabled();
        goodsStill = card->qLabel.controlsDisabled();
        // On the last row: Space marks it.
        test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
        // Builds one sign per row in table order. Space was pressed on row 2, so Ins is empty in
        // row 1 and filled in row 2, giving "-+". The loop leaves the table at its end.
        for (table->first(); !table->eof(); table->next()) marks += Trim((*table)["Ins"].asString()).empty() ? "-" : "+";
        // The total is set by hand to the two rows in the table before F10 is sent.
        card->Totals.TotalCountRow = 2;
        test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_F10, vk::F10)});
        // The return to the goods is made by setting the active control, not by a stroke; the
        // switch of the datasets has to follow the focus itself.
        card->setActiveControl(card->grdLAbel);
        backOnGoods = table->controlsDisabled() && !card->qLabel.controlsDisabled();
        test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Escape, vk::Escape)});
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.DocMove.ShowKoltek = 1;
    o.DocMove.ShowDocRowInDocLargeKart = true;
    o.IdSection = 10;
    o.DocTable = table.get();
    // Counts the F10 requests. It answers false, and the step above goes on using the card after
    // F10, so the card has to stay open.
    o.CompleteDocument = [&] {
        ++completions;
        return false;
    };
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_TRUE(onRows);
    EXPECT_TRUE(goodsStill);
    EXPECT_EQ(marks, "-+");
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(backOnGoods);
    // The goods were active when the card closed, with the rows' controls disabled. The caller
    // must get its table back with them enabled.
    EXPECT_FALSE(table->controlsDisabled());
    shop->UseQuickInterface = false;
}

TEST_F(DocLargeKartOnScreen, TypingInTheGoodsGridNarrowsTheGoods) {
    std::string before, after, line;
    app().post([&] {
        auto* card = dynamic_cast<TfrmDocLargeKart*>(app().findForm("frmDocLargeKart"));
        ASSERT_NE(card, nullptr);
        // Walks the goods from first to last and joins their codes with spaces. It moves the
        // card's cursor and leaves it past the last row.
        auto codes = [&] {
            std::string s;
            for (card->qLabel.first(); !card->qLabel.eof(); card->qLabel.next())
                s += (s.empty() ? "" : " ") + Trim(card->qLabel["LABEL_Code"].asString());
            return s;
        };
        before = codes();
        // Typed into the goods grid, key by key; the search runs when the
        // typing pauses.
        test::strokeOnScreen(*presenter, *card, test::typed(QStringLiteral("мол")));
        // Firing the timer by hand stands in for the pause, so the test neither waits nor depends
        // on the speed of the machine.
        card->searchEdit()->SearchTimer()->fire();
        line = card->searchEdit()->text();
        after = codes();
        test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Escape, vk::Escape)});
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.IdSection = 10;
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_EQ(before, "K3 K2 K1");
    // The strokes were lower case and the line shows capitals, the form in which FullName_IND
    // keeps the names. Of МЁД, МОЛОКО and МЫЛО just the second contains МОЛ, so K2 remains.
    EXPECT_EQ(line, "МОЛ");
    EXPECT_EQ(after, "K2");
}

// Space on the goods grid marks the goods item under the cursor; Ctrl+Del
// ("Удаление отмеченных записей") asks and deletes the marked items.
TEST_F(DocLargeKartOnScreen, GoodsMarkedBySpaceAreDeletedByCtrlDel) {
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    goods.Init();
    // The shop keeps a pointer to an object of this test, so it is set back to nullptr once the
    // card has closed.
    shop->ShopLabel = &goods;
    // The line's key 3 is the number given as GoodsRightsId below; the two must agree for these
    // rights to apply to the goods.
    user.Rights.SetText("3=,2,3,\r\n");
    std::string marked, line, after;
    app().post([&] {
        auto* card = dynamic_cast<TfrmDocLargeKart*>(app().findForm("frmDocLargeKart"));
        ASSERT_NE(card, nullptr);
        // The first item by name is Мёд, Id 712. The marked list therefore reads "712,", with a
        // comma after the last Id as well, and K2 K1 remain after the deletion.
        card->qLabel.first();
        test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
        marked = card->csInsertRecord1->GetMarkedList();
        // Letters typed in this grid go to the search line, so this checks that Space was taken as
        // a mark and not as text.
        line = card->searchEdit()->text();
        // The answer is given before the stroke because the question comes up while Ctrl+Del is
        // still being handled.
        app().responder().answerBoxWith("Да");
        test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Delete, vk::Delete, Qt::ControlModifier)});
        for (card->qLabel.first(); !card->qLabel.eof(); card->qLabel.next())
            after += (after.empty() ? "" : " ") + Trim(card->qLabel["LABEL_Code"].asString());
        test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Escape, vk::Escape)});
    });
    TLargeKartOpening o;
    o.DocMove.Id = 4;
    o.DocMove.TypeMove = "-";
    o.IdSection = 10;
    o.GoodsRightsId = 3;
    SharedLargeKart(10)->ShowLargeKart(o);
    shop->ShopLabel = nullptr;
    EXPECT_EQ(marked, "712,");
    EXPECT_EQ(line, "");
    EXPECT_EQ(after, "K2 K1");
}

} // namespace
