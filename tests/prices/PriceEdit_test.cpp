// The price card of a goods item: markups against the last purchase price,
// the later columns that follow a changed one by their formulas, the
// accounting price guarded by stock, and OK writing only what changed.

#include "prices/PriceEdit.h"
#include "prices/csDocPrice.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "goods/GoodsFixture.h"
#include "platform/ui/ButtonControls.h"
#include "prices/FrmPrice.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "platform/ui/Application.h"
#include "trade/core/ShopKart.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class PriceEditTest : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        kart = std::make_unique<TShopKart>(*shop);
        shop->ShopKart = kart.get();
        app().reset();
        setting("ПРАЙС", "NPrice", skInteger, "2");
        setting("ПРАЙС_1", "Round", skInteger, "2");
        setting("ПРАЙС_2", "Round", skInteger, "2");
        setting("ПРАЙС_2", "Formula", skFormula, "CENAPRICE1*1.1");
        setting("ПРАЙС", "ShowNacenkaByEdit", skBool, "Да");
        shop->ReadPriceSetting(7);
        for (const char* sql : {"DELETE FROM LabelCena WHERE IdLabel = 31", "DELETE FROM Kart WHERE IdLabel = 31",
                                "UPDATE OR INSERT INTO Label (Id, Code, FullName, Ed) VALUES (31, 'M1', 'Молоко', 'шт') "
                                "MATCHING (Id)",
                                "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (7, 'Опт', 1) MATCHING (Id)",
                                "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (8, 'Розница', 0) MATCHING (Id)",
                                "INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, CenaPrice1, CenaPrice2, Cena_R) "
                                "VALUES (31, 7, 100, 120, 0, 0)",
                                "INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, Cena_R) VALUES (31, 8, 50, 60)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void TearDown() override {
        app().reset();
        shop->ShopKart = nullptr;
        kart.reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    double stored(int IdShop, const char* Column) {
        return value(std::string("SELECT ") + Column + " FROM LabelCena WHERE IdLabel = 31 AND IdShop = " +
                     std::to_string(IdShop))
            .asDouble();
    }
    FormPtr<TfrmPriceEdit> card(int IdShop) {
        auto c = makeForm<TfrmPriceEdit>(nullptr);
        c->Shop = shop.get();
        c->IdLabel = 31;
        c->IdShop = IdShop;
        c->show();
        return c;
    }
    std::unique_ptr<TShopKart> kart;
    static void type(Form& f, TEditNumber* e, const std::string& Text) {
        f.setActiveControl(e);
        f.pressKey(vk::End);
        for (int i = 0; i < 12; ++i) f.pressKey(vk::Back);
        f.typeText(Text);
    }
};

TEST_F(PriceEditTest, MarkupsFollowThePricesAndLaterColumnsTheirFormulas) {
    auto c = card(7);
    ASSERT_FALSE(c->AccountingMode());
    ASSERT_TRUE(c->PriceEdit(1) && c->PriceEdit(2));
    // P = 100 and column 1 at 120: the markup is 20.
    EXPECT_DOUBLE_EQ(c->MarkupEdit(1)->GetValue(), 20);
    EXPECT_EQ(c->activeControl(), c->PriceEdit(1));
    // The markups are read-only until "Наценка" is ticked; then a markup of
    // 25 gives 125 and column 2 follows by its formula.
    EXPECT_TRUE(c->MarkupEdit(1)->readOnly());
    c->setActiveControl(c->chbNacenka);
    c->pressKey(vk::Space, shift::None, U' ');
    EXPECT_FALSE(c->MarkupEdit(1)->readOnly());
    type(*c, c->MarkupEdit(1), "25");
    c->setActiveControl(c->PriceEdit(2));
    EXPECT_DOUBLE_EQ(c->PriceEdit(1)->GetValue(), 125);
    EXPECT_DOUBLE_EQ(c->PriceEdit(2)->GetValue(), 137.5);
    EXPECT_DOUBLE_EQ(c->MarkupEdit(2)->GetValue(), 37.5);
    // A change of column 2 leaves column 1 alone.
    type(*c, c->PriceEdit(2), "140");
    c->setActiveControl(c->PriceEdit(1));
    EXPECT_DOUBLE_EQ(c->PriceEdit(1)->GetValue(), 125);
    EXPECT_DOUBLE_EQ(c->MarkupEdit(2)->GetValue(), 40);
    c->BtnOk1->click();
    EXPECT_EQ(c->modalResult(), mr::Ok);
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice1"), 125);
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice2"), 140);
}

// A price of a column the table does not have yet (a price list grown by a
// column nobody priced): the column is added before the prices are read
// locked, as a change of the table cannot be made in the transaction that
// holds its row.
TEST_F(PriceEditTest, APriceOfAColumnTheTableLacksAddsTheColumnFirst) {
    exec("ALTER TABLE LabelCena DROP CenaPrice2");
    auto c = card(7);
    ASSERT_TRUE(c->PriceEdit(2));
    type(*c, c->PriceEdit(2), "99");
    boxes.clear();
    c->BtnOk1->click();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(c->modalResult(), mr::Ok);
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice2"), 99);
}

TEST_F(PriceEditTest, TheAccountingPriceChangesOnlyWithoutStock) {
    {
        auto c = card(8);
        ASSERT_TRUE(c->AccountingMode());
        EXPECT_DOUBLE_EQ(c->PriceEdit(0)->GetValue(), 60);
        EXPECT_DOUBLE_EQ(c->MarkupEdit(0)->GetValue(), 20);
        type(*c, c->PriceEdit(0), "75");
        c->BtnOk1->click();
        EXPECT_DOUBLE_EQ(stored(8, "Cena_R"), 75);
    }
    // Goods in stock: the price is shown, not changed here.
    for (const char* sql :
         {"UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9031, 931, '1', 'Склад', 0) MATCHING (Id)",
          "UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, IdShop, Status) VALUES (931, '31', "
          "'Магазин', 1, 931, 8, 0) MATCHING (Id)",
          "INSERT INTO Kart (Id, IdSection, IdLabel, Kol0, KolTek, KolInvoice, IdShop) VALUES (9031, 9031, 31, 0, 3, 0, 8)"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    std::vector<std::string> said;
    const MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        said.push_back(r.text);
        return DefaultAnswer(r);
    });
    auto c = card(8);
    SetMessageHandler(previous);
    EXPECT_EQ(said, std::vector<std::string>{
                        "Имеются ненулевые остатки по товару. Изменение цены производится только через переоценку."});
    EXPECT_FALSE(c->PriceEdit(0)->enabled());
    EXPECT_FALSE(c->BtnOk1->enabled());
    c->BtnOk1->click();
    EXPECT_DOUBLE_EQ(stored(8, "Cena_R"), 75);
}

// The card opens on the price; a key typed where OK would not take it (a
// markup without a purchase price, an edit not ticked for editing) is
// refused with the reason, and the value stays as it was.
TEST_F(PriceEditTest, APriceFirstAndAKeyOkWouldIgnoreIsRefusedAloud) {
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE LabelCena SET LastCena_P = 0 WHERE IdLabel = 31 AND IdShop = 8"));
    struct Case {
        int IdShop;
        bool Markup;
        const char* said;
    };
    const Case cases[] = {
        {8, true, "нет цены последнего прихода"},
        {7, true, "отметьте \"Наценка\""},
    };
    for (const Case& k : cases) {
        auto c = card(k.IdShop);
        EXPECT_EQ(c->activeControl(), c->PriceEdit(k.IdShop == 8 ? 0 : 1)) << k.IdShop;
        TEditNumber* e = c->MarkupEdit(k.IdShop == 8 ? 0 : 1);
        const double before = e->GetValue();
        boxes.clear();
        c->setActiveControl(e);
        c->typeText("5");
        ASSERT_EQ(boxes.size(), 1u) << k.IdShop;
        EXPECT_NE(boxes[0].find(k.said), std::string::npos) << boxes[0];
        EXPECT_DOUBLE_EQ(e->GetValue(), before);
    }
    // Typed into the price, a key is taken as always.
    auto c = card(8);
    boxes.clear();
    type(*c, c->PriceEdit(0), "70");
    EXPECT_TRUE(boxes.empty());
    c->BtnOk1->click();
    EXPECT_DOUBLE_EQ(stored(8, "Cena_R"), 70);
}

TEST_F(PriceEditTest, APriceChangedElsewhereAfterTheCardOpenedIsLeftAndNamed) {
    auto c = card(7);
    {
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other);
        other.executeImmediate(tx, "UPDATE LabelCena SET CenaPrice2 = 77 WHERE IdLabel = 31 AND IdShop = 7");
        tx.commit();
    }
    type(*c, c->PriceEdit(1), "130");
    c->setActiveControl(c->PriceEdit(2));
    type(*c, c->PriceEdit(2), "150");
    boxes.clear();
    c->BtnOk1->click();
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice1"), 130);
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice2"), 77);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("изменены на другой рабочей станции"), std::string::npos) << boxes[0];
}

// Once OK has found the stored prices still the ones the card showed,
// another workstation's write of the same item waits for OK's: it is
// refused, not overwritten unseen.
TEST_F(PriceEditTest, APriceWrittenElsewhereAfterOkComparedItWaitsForOk) {
    auto c = card(7);
    type(*c, c->PriceEdit(1), "130");
    c->setActiveControl(c->BtnOk1);
    qx::db::Attachment other = db->attachAnother();
    bool otherWrote = false;
    c->StepProbe = [&](std::string_view Step) {
        if (Step != "prices compared") return;
        qx::db::Transaction tx(other);
        try {
            other.executeImmediate(tx, "UPDATE LabelCena SET CenaPrice1 = 77 WHERE IdLabel = 31 AND IdShop = 7");
            tx.commit();
            otherWrote = true;
        } catch (const std::exception&) {
            tx.rollback();
        }
    };
    boxes.clear();
    c->BtnOk1->click();
    EXPECT_FALSE(otherWrote);
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice1"), 130);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(PriceEditTest, APendingPriceOfThePriceChangeDocumentIsShownAndWritten) {
    setting("ПРАЙС", "ShopsForDocPrice", skTableSet, "7");
    shop->UseDocPrice = true;
    exec("DELETE FROM DocPriceRow");
    exec("DELETE FROM DocPrice");
    exec("INSERT INTO DocPrice (Id, VidDoc, Status, ListIdShops) VALUES (31, 0, 0, ',7,')");
    ASSERT_TRUE(shop->Service<TcsDocPrice>().AddPriceChange(7, 31, "", TDateTime::today(), Currency::fromDouble(150),
                                                            "CENAPRICE1"));
    auto c = card(7);
    EXPECT_DOUBLE_EQ(c->PriceEdit(1)->GetValue(), 150);
    type(*c, c->PriceEdit(1), "160");
    c->setActiveControl(c->PriceEdit(2));
    c->BtnOk1->click();
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice1"), 120);
    EXPECT_DOUBLE_EQ(value("SELECT CenaPrice1 FROM DocPriceRow WHERE IdDocPrice = 31 AND IdLabel = 31").asDouble(), 160);
    shop->UseDocPrice = false;
}


TEST_F(PriceEditTest, EnterInThePriceListOpensTheCardAndATypedMarkupChangesTheRow) {
    user.Rights.SetText("3=,304,\r\n304=,11,\r\n");
    shop->CurrentIdShop = 7;
    auto w = makeForm<TfrmPrice>(nullptr);
    w->Shop = shop.get();
    w->show();
    ASSERT_TRUE(w->qPrice.locate("LABEL_ID", qx::db::Value(31)));
    ASSERT_TRUE(w->qPrice.findField("LABELCENA_CENAPRICE1"));
    int opened = 0;
    app().responder().whenShown("frmPriceEdit").action([&opened](Form& f) {
        ++opened;
        auto& c = dynamic_cast<TfrmPriceEdit&>(f);
        c.setActiveControl(c.chbNacenka);
        c.pressKey(vk::Space, shift::None, U' ');
        type(c, c.MarkupEdit(1), "25");
        c.setActiveControl(c.PriceEdit(2));
        c.BtnOk1->click();
    });
    w->setActiveControl(w->grdPrice);
    w->pressKey(vk::Return);
    EXPECT_EQ(opened, 1);
    // The row shows the written prices without the list being read again.
    EXPECT_DOUBLE_EQ(w->qPrice.fieldByName("LABELCENA_CENAPRICE1").asFloat(), 125);
    EXPECT_DOUBLE_EQ(w->qPrice.fieldByName("LABELCENA_CENAPRICE2").asFloat(), 137.5);
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice1"), 125);
    // Ctrl+R: the formula column of every listed item, under its progress window.
    exec("UPDATE LabelCena SET CenaPrice2 = 0 WHERE IdLabel = 31 AND IdShop = 7");
    boxes.clear();
    w->pressKey('R', shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Расчет закончен\nИзменено цен: 1"});
    EXPECT_DOUBLE_EQ(stored(7, "CenaPrice2"), 137.5);
    w->close();
}

} // namespace
