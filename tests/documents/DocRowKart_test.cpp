// The row card against the program's tables: a price column in a currency,
// blocked goods, the custom calculation script of a category.

#include "documents/forms/DocRowKart.h"
#include "documents/DocumentSettings.h"

#include "DocumentsFixture.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "core/script/Registry.h"
#include "references/SystemAnyTables.h"
#include "references/csCurrency.h"
#include "trade/core/ShopScriptFunctions.h"
#include "ui/base/EditCtrl.h"
#include "equipment/csScale.h"
#include "equipment/csScaner.h"
#include "platform/devices/DisplayScaleSimulators.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopLabelByBatchPanelCode.h"
#include "platform/db/FieldReaders.h"
#include "documents/forms/DocLargeKart.h"
#include "platform/value/FieldText.h"
#include "documents/forms/DocTotals.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace qx::ui;

namespace {

// Sets up one shop, category 31 and item 800 with code B8, whose list price Cena_R is 12.5 and
// whose CenaPrice2 is 45. An in-memory data set plays the document's rows. The card comes from
// SharedDocRowKart(), so the tests clear the fields and callbacks they put on it; otherwise a
// later round could start from old settings.
class DocRowKartTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        app().reset();
        // MainShop is a plain pointer to the shop owned by the fixture. A test that calls
        // makeShop() has to set it again, and TearDown clears it before the fixture lets go of the
        // shop.
        MainShop = shop.get();
        exec("INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)");
        exec("INSERT INTO LabelCategory (Id, Name) VALUES (31, 'Весовые')");
        exec("INSERT INTO Label (Id, Code, FullName, Status, Ed, IdCategory) VALUES (800, 'B8', 'Сода', 0, 'кг', 31)");
        // The price column may already be there from an earlier run, and adding it twice would be
        // an error. The system table keeps unquoted names in upper case, hence the spelling in the
        // query.
        if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABELCENA' AND "
                  "RDB$FIELD_NAME = 'CENAPRICE2'")
                .asInt64() == 0)
            exec("ALTER TABLE LabelCena ADD CenaPrice2 NUMERIC(15,4)");
        exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice2) VALUES (800, 1, 12.5, 45)");
        rows = std::make_unique<qx::db::ClientDataSet>();
        for (const char* f : {"IdRow", "IdLabel", "IdDocBack", "IdDocInvoice", "IdRowInvoice", "IdLabelByBatch", "NPrice",
                              "nRow", "IsEdit", "NOtdel"})
            rows->addFieldDef(f, qx::db::FieldType::Integer);
        for (const char* f : {"kol", "InputKol", "InputKolLarge", "Cena", "Cena_R", "CenaV", "NP", "CenaPrice", "Summa",
                              "KolByInvoice", "KolNoActual", "KolInvoiceOut", "Skidka", "KolForShip", "CenaForBonus",
                              "SummaByInvoice"})
            rows->addFieldDef(f, qx::db::FieldType::Float);
        for (const char* f : {"Code", "name", "Ed"}) rows->addFieldDef(f, qx::db::FieldType::String, 60);
        rows->createDataSet();
        freshRow();
    }
    // A new row of 2 with a list price of 7.
    void freshRow() {
        // A row still being inserted or edited is dropped first, so it does not end up in the data
        // set next to the new one. Rows already posted stay; tests that need a clean set call
        // emptyDataSet() before this.
        if (rows->state() != qx::db::DataSetState::Browse) rows->cancel();
        rows->append();
        (*rows)["IdRow"].setAsInteger(5);
        (*rows)["kol"].setAsFloat(2);
        (*rows)["CenaPrice"].setAsFloat(7);
    }
    void TearDown() override {
        // Rows are removed in the reverse order of SetUp: prices before the item, the item before
        // its category, so nothing deleted is still referred to.
        rows.reset();
        app().reset();
        exec("DELETE FROM LabelCena WHERE IdLabel = 800");
        exec("DELETE FROM Label WHERE Id = 800");
        exec("DELETE FROM LabelCategory WHERE Id = 31");
        exec("DELETE FROM Shops WHERE Id = 1");
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // The card on the new row, the goods code typed and the panel left.
    TfrmDocRowKart& cardWithGoods() {
        // Sets only the fields below and leaves the rest of DocMove as the test prepared it, so
        // special rules are set before the call. CenaRound is set to 2 here whatever the test
        // chose. The data set must be attached before FormShow, which reads the row, and the typed
        // code takes effect when the panel is left.
        TfrmDocRowKart& card = SharedDocRowKart();
        card.DocMove.IdShop = 1;
        card.DocMove.Id = 15;
        card.DocMove.UseCena1 = true;
        card.DocMove.CenaRound = 2;
        card.datLocalDoc.setDataSet(rows.get());
        card.FormShow();
        card.pnlLabelEnter();
        card.pnlLabel->SetCodeText("B8");
        card.pnlLabelExit();
        return card;
    }
    std::unique_ptr<qx::db::ClientDataSet> rows;
};

TEST_F(DocRowKartTest, APriceColumnInACurrencyGoesToTheCurrencyPriceOrIsConvertedAtItsRateOnTheDocumentDate) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    // The rate of 2 holds from 1 February and the rate of 5 only from 2 March, the day after the
    // document. Taking the latest rate instead of the one on the document's date would give 225
    // and not 90.
    ASSERT_TRUE(currency.SetRate(2, TDateTime::fromDate(2024, 2, 1), 2));
    ASSERT_TRUE(currency.SetRate(2, TDateTime::fromDate(2024, 3, 2), 5));
    const char* spec = "TableName=CurrencyList\nFieldId=Id\nFieldCode=Code\nFieldName=Name";
    settings.ReadTableValue("ПРАЙС_2", "IDCURRENCY", spec, 0, "Валюта");
    // Ties price column 2 to currency 2, the dollar, so that the 45 in CenaPrice2 is a dollar
    // amount.
    ASSERT_TRUE(settings.WriteValue("ПРАЙС_2", "IDCURRENCY", "2", "Валюта"));
    struct Case {
        int idCurrency;
        double curs;
        double cena, currencyCena;
    };
    // Roubles on 01.03: the dollar column at that day's rate 2; a dollar
    // document: the column's price is its currency price, at its rate 3.
    for (const Case c : {Case{0, 0, 90, 0}, Case{2, 3, 135, 45}}) {
        SCOPED_TRACE(c.idCurrency);
        TfrmDocRowKart& card = SharedDocRowKart();
        card.FieldCenaInDoc = "CENAPRICE2";
        card.DocMove.TypeCena1 = 3;
        card.DateDoc = TDateTime::fromDate(2024, 3, 1);
        card.IdCurrencyDoc = c.idCurrency;
        card.CursDoc = c.curs;
        cardWithGoods();
        EXPECT_DOUBLE_EQ(card.edtCena->GetValue(), c.cena);
        EXPECT_DOUBLE_EQ(card.edtCurrencyCena->GetValue(), c.currencyCena);
        // The quantity is the 2 that freshRow put in the row, so the sums are 180 and 270.
        EXPECT_DOUBLE_EQ(card.edtSumma->GetValue(), c.cena * 2);
        EXPECT_TRUE(card.BtnOk1Click());
        EXPECT_EQ((*rows)["IdLabel"].asInteger(), 800);
        EXPECT_DOUBLE_EQ((*rows)["Cena"].asFloat(), c.cena);
        // The currency and the price field are cleared after OK, so the next round and the next
        // test do not inherit them from the shared card.
        card.CursDoc = 0;
        card.IdCurrencyDoc = 0;
        card.FieldCenaInDoc.clear();
        freshRow();
    }
}

TEST_F(DocRowKartTest, BlockedGoodsAreToldAndADiscountColumnTheTableLacksIsNamed) {
    shop->UseDocPrice = true;
    // The list holds movement 15, the Id that cardWithGoods gives the card, written between
    // commas. The item's status is changed below so that it counts as blocked for that movement.
    shop->MovesForLock = ",15,";
    exec("UPDATE Label SET Status = -10 WHERE Id = 800");
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove.UseSkidka = 2;
    card.DocMove.CenaRound = 2;
    card.DocMove.DiscountPriceColumn = 0;
    card.DocMove.TypeCena1 = 0;
    card.FieldCenaInDoc = "CENA_R";
    // The fixture gathers the texts of message boxes here. Clearing the list first makes sure a
    // text found later came from this showing of the card.
    boxes.clear();
    TfrmDocRowKart& shown = cardWithGoods();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Товар заблокирован"), boxes.end());
    // Column 0 with the account price: Cena_R.
    EXPECT_DOUBLE_EQ(shown.edtCena->GetValue(), 12.5);
    // A column the price table lacks: named, and the price is 0.
    freshRow();
    // The item is still blocked, so the blocked message may come up as well; the test only looks
    // for the one naming the column.
    card.DocMove.DiscountPriceColumn = 99;
    boxes.clear();
    cardWithGoods();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "В таблице цен товаров нет колонки CenaPrice99. Цена принята равной 0."),
              boxes.end());
    EXPECT_DOUBLE_EQ(shown.edtCena->GetValue(), 0);
    card.DocMove.UseSkidka = 0;
    card.FieldCenaInDoc.clear();
}

TEST_F(DocRowKartTest, TheCategorysScriptPricesTheRowOrCancelsTheCard) {
    RegisterShopScriptFunctions();
    qx::script::resetGlobalUnit();
    struct Case {
        int result;
        double kol, cena;
        int modal;
    };
    // The script sets the quantity to IdRow - 1 = 4 and the price to the list price 7 * 4 = 28.
    // With result 1 the card takes them over. With 0 it keeps its own 2 and 12.5 and closes as
    // cancelled.
    for (const Case c : {Case{1, 4, 28, mr::None}, Case{0, 2, 12.5, mr::Cancel}}) {
        SCOPED_TRACE(c.result);
        exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (61, 'CUSROMDOCROWKART', 0, :Text) "
             "MATCHING (Id)",
             {{"Text", qx::db::Value(
                           "function SHOWKART(Card: Variant; IdRow: Integer; IdLabel: Integer): Integer;\n"
                           "begin\n"
                           "  SetConst('DOCROWKOL', IdRow - 1);\n"
                           "  SetConst('DOCROWCENA', GetConst('DOCROWCENAPRICE') * 4);\n"
                           "  SetConst('DOCROWSUMMA', 0);\n"
                           "  if Card = nil then Result := 0 else Result := " + std::to_string(c.result) + ";\n"
                           "end;\n"
                           "begin end.")}});
        // The shop is built anew once the script is in the table, and MainShop is pointed at the
        // new one.
        makeShop();
        MainShop = shop.get();
        TfrmDocRowKart& card = SharedDocRowKart();
        card.DocMove.UseCustomDocRowDialogForCategory = ",31,";
        card.FieldCenaInDoc = "CENA_R";
        card.DocMove.TypeCena1 = 0;
        cardWithGoods();
        // For a category with its own calculation the button appears and the price can no longer
        // be typed.
        EXPECT_TRUE(card.btnCustomCalc->visible());
        EXPECT_FALSE(card.edtCena->enabled());
        // The modal result is cleared so that a Cancel seen afterwards can only come from the
        // click.
        card.setModalResult(mr::None);
        EXPECT_EQ(card.btnCustomCalcClick(), c.result);
        EXPECT_DOUBLE_EQ(card.edtKol->GetValue(), c.kol);
        EXPECT_DOUBLE_EQ(card.edtCena->GetValue(), c.cena);
        // The script leaves the sum at 0, yet the card shows quantity times price, 4 * 28 = 112,
        // so the sum is worked out again after the script.
        EXPECT_DOUBLE_EQ(card.edtSumma->GetValue(), c.kol * c.cena);
        EXPECT_EQ(card.modalResult(), c.modal);
        // The constants used to pass values to and from the script are gone after the call, so
        // they cannot leak into the next row.
        EXPECT_TRUE(shop->GetConst("DOCROWKOL").isUnassigned());
        card.DocMove.UseCustomDocRowDialogForCategory.clear();
        card.FieldCenaInDoc.clear();
        freshRow();
    }
}

TEST_F(DocRowKartTest, TheCaptionShowsThePlaceWithTheLeastStockAndTheStockLineFollowsTheItem) {
    shop->UseKartByCell = true;
    exec("DELETE FROM KartByCell");
    // The same item lies in two cells, 9 units in cell 6 and 3 in cell 7. The smaller stock wins,
    // and the caption is built from part, rack and cell: 2 - 1 - 7.
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 800, 2, 1, 6, 0, 9)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (2, 10, 800, 2, 1, 7, 0, 3)");
    TfrmDocRowKart& card = SharedDocRowKart();
    card.IdSection = 10;
    cardWithGoods();
    EXPECT_EQ(card.caption(), "2 - 1 - 7");
    EXPECT_EQ(card.lblKol->caption(), "2 кг");
    exec("DELETE FROM KartByCell");
}

// Shipping against an order row whose own reservation is 4: the row
// reserves only what goes beyond it. A post that fails leaves no
// reservation of the row behind.
TEST_F(DocRowKartTest, AShipmentReservesBeyondItsOrderAndAFailingPostTakesTheReservationBack) {
    exec("DELETE FROM TempKart");
    exec("INSERT INTO TempKart (Id, IdMachine, IdDoc, IdSection, IdLabel, IdRow, Kol, DocIsOpen, IdDocInvoice, "
         "IdRowInvoice) VALUES (GEN_ID(TempKart, 1), 'ORDERS', 50, 10, 800, 501, 4, 0, 0, 0)");
    // Adds up what row 5 has reserved. A sum over no rows is null and becomes -1, which keeps "no
    // reservation at all" apart from a reservation of 0.
    auto reserved = [] {
        return value("SELECT COALESCE(SUM(Kol), -1) FROM TempKart WHERE IdRow = 5").asDouble();
    };
    struct Case {
        double kol, reserved;
    };
    // Of 6 shipped units 4 are already held by the order, which leaves 2 to reserve. Shipping 3
    // stays within the order's 4, so no reservation is written.
    for (const Case c : {Case{6, 2}, Case{3, -1}}) {
        SCOPED_TRACE(c.kol);
        TfrmDocRowKart& card = SharedDocRowKart();
        card.DocMove.WriteToTempKart = true;
        card.DocMove.TypeMove = "-";
        card.IdSection = 10;
        (*rows)["IdDocInvoice"].setAsInteger(50);
        (*rows)["IdRowInvoice"].setAsInteger(501);
        cardWithGoods();
        card.edtKol->SetValue(c.kol);
        EXPECT_TRUE(card.BtnOk1Click());
        EXPECT_EQ(rows->state(), qx::db::DataSetState::Browse);
        EXPECT_DOUBLE_EQ(reserved(), c.reserved);
        exec("DELETE FROM TempKart WHERE IdRow = 5");
        // The posted row also has Id 5, so it is removed before the next round adds a fresh row
        // with the same Id.
        rows->emptyDataSet();
        freshRow();
    }
    // A plain row whose post fails: told, the card open, nothing reserved.
    rows->beforePost = [](qx::db::DataSet&) { throw std::runtime_error("нет места"); };
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove.WriteToTempKart = true;
    card.IdSection = 10;
    cardWithGoods();
    boxes.clear();
    EXPECT_FALSE(card.BtnOk1Click());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "Запись данных в локальную таблицу завершилась с ошибкой. Текст ошибки: нет места"),
              boxes.end());
    // The row is still being inserted, so the user can correct the cause and press OK again
    // without losing the input.
    EXPECT_EQ(rows->state(), qx::db::DataSetState::Insert);
    EXPECT_DOUBLE_EQ(reserved(), -1);
    rows->beforePost = nullptr;
    exec("DELETE FROM TempKart");
}

// A new row proposes the weighed quantity, else the kind's default; "*"
// adds the scale's weight rounded to grams.
TEST_F(DocRowKartTest, ANewRowProposesAQuantityAndTheStarAddsTheScalesWeight) {
    struct Case {
        double defaultKol, kindDefault, shown;
    };
    // The weighed 1.25 goes before the kind's default of 2; with neither, the edit shows 0. The
    // row itself has quantity 0 here, since a quantity already in the row would leave nothing to
    // propose.
    for (const Case c : {Case{0, 2, 2}, Case{1.25, 2, 1.25}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.shown);
        (*rows)["kol"].setAsFloat(0);
        TfrmDocRowKart& card = SharedDocRowKart();
        card.DocMove = Moves();
        card.DefaultKol = c.defaultKol;
        card.DocMove.DefaultKol = Currency::fromDouble(c.kindDefault);
        card.datLocalDoc.setDataSet(rows.get());
        card.FormShow();
        EXPECT_DOUBLE_EQ(card.edtKol->GetValue(), c.shown);
        card.FormClose();
        // Closing the card clears DefaultKol, so one weighing is proposed for one row only.
        EXPECT_DOUBLE_EQ(card.DefaultKol, 0);
        freshRow();
    }
    qx::devices::RegisterDisplayScaleSimulators();
    // The simulated scale must be allowed before a model is chosen, and this is switched off again
    // at the end because the registry is shared by the whole program.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    TcsEquipment equipment;
    equipment.Scale->Model = 4;  // grams
    equipment.Scale->Params.Port = "COM2";
    equipment.Scale->SetPresent(true);
    equipment.Scale->SetConnected(true);
    // The cast to a reference throws if the driver is not the simulator, so the test fails here
    // instead of reading some other device. 456.7 grams become 0.457 kg, and with the 1 already
    // typed the edit shows 1.457.
    dynamic_cast<qx::devices::ScaleDriverSimulator&>(*equipment.Scale->Driver).Weight = 456.7;
    TcsEquipment* previous = ProgramEquipment;
    // The global now points to an object on this test's stack. The earlier pointer is put back
    // right after the key press, before that object goes away.
    ProgramEquipment = &equipment;
    TfrmDocRowKart& card = cardWithGoods();
    card.edtKol->SetValue(1);
    card.dispatchKeyPress(U'*');
    ProgramEquipment = previous;
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    EXPECT_DOUBLE_EQ(card.edtKol->GetValue(), 1.457);
}

// A row against which goods were shipped opens read-only with a warning
// naming the shipped quantity; Enter without a goods item never moves on.
TEST_F(DocRowKartTest, AShippedRowIsReadOnlyAndEnterWithoutGoodsIsRefused) {
    // The row prepared by SetUp is dropped and one that already has its item and a fully shipped
    // quantity takes its place, so the card opens it as an existing row without a code being
    // typed.
    rows->cancel();
    rows->append();
    (*rows)["IdRow"].setAsInteger(6);
    (*rows)["IdLabel"].setAsInteger(800);
    (*rows)["Code"].setAsString("B8");
    (*rows)["Ed"].setAsString("кг");
    (*rows)["kol"].setAsFloat(5);
    (*rows)["KolInvoiceOut"].setAsFloat(5);
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.datLocalDoc.setDataSet(rows.get());
    boxes.clear();
    card.FormShow();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "По данной позиции прошла отгрузка (5 кг). Любые изменения запрещены"),
              boxes.end());
    EXPECT_FALSE(card.BtnOk1->enabled());
    EXPECT_FALSE(card.Panel2->enabled());
    card.FormClose();
    // Closing must enable the panel again, because the same card is shown next for a row that may
    // be edited.
    EXPECT_TRUE(card.Panel2->enabled());

    freshRow();
    card.FormShow();
    EXPECT_EQ(card.pnlLabel->IdValue(), 0);
    boxes.clear();
    KeyCode key = vk::Return;
    card.keyDown(key, shift::None);
    // A key set to 0 is used up, so Enter does not go on to move the focus after the refusal.
    EXPECT_EQ(key, 0);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Код ТМЦ должен быть выбран из справочника"), boxes.end());
    card.FormClose();
}

// The kind's captions, decimals and the price row put first reach the
// controls; a category with whole packs only locks the units edit.
TEST_F(DocRowKartTest, TheShowAppliesTheKindsCaptionsDecimalsAndOrder) {
    // Pack size and rounding are stored in the tables and not set on the card, so the test also
    // covers their way from item and category to the controls.
    exec("UPDATE Label SET LargeKoef = 10, EdLarge = 'Мешок' WHERE Id = 800");
    exec("UPDATE LabelCategory SET UseEdLarge = 1, KolRound = 3 WHERE Id = 31");
    shop->Service<TDocumentSettings>().CenaIsFirstInDocKart = true;
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.DocMove.CenaRound = 4;
    card.DocMove.UseLargeEdit = true;
    card.DocMove.UseTempKart = true;
    card.DocMove.SummaName = "Итого";
    card.DocMove.KolFontSize = 14;
    (*rows)["IdLabel"].setAsInteger(800);
    (*rows)["Code"].setAsString("B8");
    // The item is already in the row, so FormShow alone has to load its pack data; no code is
    // typed here. This also keeps the CenaRound of 4, which cardWithGoods would have replaced with
    // 2.
    card.datLocalDoc.setDataSet(rows.get());
    card.FormShow();
    EXPECT_EQ(card.edtCena->DecimalCount(), 4);
    EXPECT_EQ(card.edtCena->MaxLength(), 15);
    EXPECT_EQ(card.lblSum->caption(), "Итого");
    EXPECT_TRUE(card.edtKolLarge->visible());
    EXPECT_EQ(card.lblEdLarge->caption(), "Мешок (10 кг)");
    // Putting the price first must change both the tab order and the place on the form; otherwise
    // Tab would jump against what the user sees.
    EXPECT_LT(card.pnlCena->tabOrder(), card.pnlKol->tabOrder());
    EXPECT_LT(card.pnlCena->top(), card.pnlKol->top());
    EXPECT_EQ(card.lblInputKol->font().size, 14);
    EXPECT_TRUE(card.lblInputKol->font().bold);
    EXPECT_TRUE(card.lblKartTemp->visible());
    card.FormClose();
    shop->Service<TDocumentSettings>().CenaIsFirstInDocKart = false;
    exec("UPDATE Label SET LargeKoef = NULL, EdLarge = NULL WHERE Id = 800");
    exec("UPDATE LabelCategory SET UseEdLarge = NULL, KolRound = NULL WHERE Id = 31");
}

// The written row carries its list price, column and discount, the bonus
// price, what is left to ship, its number and its edit mark.
TEST_F(DocRowKartTest, TheWrittenRowCarriesItsListPriceBonusPriceNumberAndShipQuantity) {
    struct Case {
        const char* name;
        int useSkidka;
        bool bonus;
        double cenaPrice, cenaForBonus;
        int nPrice;
        double skidka;  // -1: left to the row calculation
    };
    // All three rows record 12.5 from Cena_R as their list price. The column number is stored for
    // the discount case alone, and the bonus price only when the kind keeps one and the typed 11
    // differs from the list price.
    for (const Case c : {Case{"catalogue price of the first price", 0, false, 12.5, 0, 0, 0},
                         Case{"discount column", 2, false, 12.5, 0, 3, -1},
                         Case{"bonus keeps a price other than the list's", 0, true, 12.5, 11, 0, 0}}) {
        SCOPED_TRACE(c.name);
        TfrmDocRowKart& card = SharedDocRowKart();
        card.DocMove = Moves();
        card.DocMove.TypeCena1 = 0;
        card.DocMove.UseSkidka = c.useSkidka;
        card.DocMove.DiscountPriceColumn = c.nPrice;
        card.DocMove.PercentDiscount = 5;
        card.DocMove.UseQuaxelBonus = card.DocMove.SaveCenaToCenaForBonus = c.bonus;
        card.FieldCenaInDoc = "CENA_R";
        // The totals live for one round only, so the card's pointer to them is cleared before the
        // round ends. A last row number of 6 makes the new row number 7.
        TDocTotals totals;
        totals.LastNRow = 6;
        card.Totals = &totals;
        (*rows)["KolInvoiceOut"].setAsFloat(1);
        (*rows)["CenaPrice"].setAsFloat(0);
        // The list price in the row was set to 0 just before, so the 12.5 found later must have
        // been written by the card. With 1 unit already shipped out of 4, 3 are left to ship.
        cardWithGoods();
        card.edtKol->SetValue(4);
        // SetValue is followed by a refresh that names the edited field, as a change by the user
        // would be, so that the sums follow the new quantity before OK.
        card.RefreshForm(RowKartSender::Kol);
        if (c.bonus) {
            card.edtCena->SetValue(11);
            card.RefreshForm(RowKartSender::Cena);
        }
        EXPECT_TRUE(card.BtnOk1Click());
        EXPECT_DOUBLE_EQ((*rows)["CenaPrice"].asFloat(), c.cenaPrice);
        EXPECT_EQ((*rows)["NPrice"].asInteger(), c.nPrice);
        // The discount itself is what the row calculation makes of the prices.
        if (c.skidka >= 0) {
            EXPECT_DOUBLE_EQ((*rows)["Skidka"].asFloat(), c.skidka);
        }
        EXPECT_DOUBLE_EQ((*rows)["CenaForBonus"].asFloat(), c.cenaForBonus);
        EXPECT_DOUBLE_EQ((*rows)["KolForShip"].asFloat(), 3);
        EXPECT_EQ((*rows)["nRow"].asInteger(), 7);
        EXPECT_EQ(totals.LastNRow, 7);
        EXPECT_EQ((*rows)["IsEdit"].asInteger(), 2);
        card.Totals = nullptr;
        card.FieldCenaInDoc.clear();
        rows->emptyDataSet();
        freshRow();
    }
}

// Shipping against a row of a reserving order: what is left of the order
// row is what the order holds, so only the quantity beyond it is reserved.
TEST_F(DocRowKartTest, AShipmentAgainstAReservingOrderReservesOnlyBeyondWhatIsLeftOfItsRow) {
    exec("DELETE FROM TempKart");
    // The order's kind reserves stock by itself, through WriteToTempKart = 1. No reservation row
    // is inserted for the order in this test, so the quantity it holds has to come from the order
    // row.
    exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, WriteToTempKart) "
         "VALUES (49, 'Заказ', '-', 0, 1, 1) MATCHING (Id)");
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdMoves, Status, Summa, CountRow) "
         "VALUES (50, 50, '01.03.2024', 49, 1, 0, 0)");
    // Of the 5 ordered 1 has been shipped, so 4 are left and held by the order. A shipment of 6
    // therefore reserves 6 - 4 = 2.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolNoActual, KolInvoiceOut) VALUES (501, 50, 800, 5, 0, 1)");
    // The shop is rebuilt after the new kind of movement has been inserted, so that kind 49 is
    // among those it knows.
    makeShop();
    MainShop = shop.get();
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.DocMove.WriteToTempKart = true;
    card.DocMove.TypeMove = "-";
    card.IdSection = 10;
    (*rows)["IdDocInvoice"].setAsInteger(50);
    (*rows)["IdRowInvoice"].setAsInteger(501);
    cardWithGoods();
    card.edtKol->SetValue(6);
    EXPECT_TRUE(card.BtnOk1Click());
    EXPECT_DOUBLE_EQ(value("SELECT COALESCE(SUM(Kol), -1) FROM TempKart WHERE IdRow = 5").asDouble(), 2);
    // Reservations, order row, order and kind are deleted in this order, the dependent rows first.
    exec("DELETE FROM TempKart");
    exec("DELETE FROM Doc WHERE Id = 501");
    exec("DELETE FROM Main WHERE Id = 50");
    exec("DELETE FROM Moves WHERE Id = 49");
}

// The row's own reservation already tied to the order row counts as held by
// the order: it is read before the row's reservation is written anew.
TEST_F(DocRowKartTest, TheRowsOwnShareOfTheOrdersReservationIsCountedBeforeItIsRewritten) {
    exec("DELETE FROM TempKart");
    exec("INSERT INTO TempKart (Id, IdMachine, IdDoc, IdSection, IdLabel, IdRow, Kol, DocIsOpen, IdDocInvoice, "
         "IdRowInvoice) VALUES (GEN_ID(TempKart, 1), 'ORDERS', 50, 10, 800, 501, 4, 0, 0, 0)");
    // The shipment's own row 5 already has 1 unit reserved and tied to order row 501. Together
    // with the order's 4 that makes 5, so a quantity of 6 needs 6 - 5 = 1. Were the old
    // reservation removed before it is counted, the answer would be 2.
    exec("INSERT INTO TempKart (Id, IdMachine, IdDoc, IdSection, IdLabel, IdRow, Kol, DocIsOpen, IdDocInvoice, "
         "IdRowInvoice) VALUES (GEN_ID(TempKart, 1), 'WS', 60, 10, 800, 5, 1, 1, 50, 501)");
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.DocMove.WriteToTempKart = true;
    card.DocMove.TypeMove = "-";
    card.IdSection = 10;
    // A stored shipment, edited again.
    card.IdDoc = 60;
    (*rows)["IdDocInvoice"].setAsInteger(50);
    (*rows)["IdRowInvoice"].setAsInteger(501);
    cardWithGoods();
    card.edtKol->SetValue(6);
    EXPECT_TRUE(card.BtnOk1Click());
    EXPECT_DOUBLE_EQ(value("SELECT COALESCE(SUM(Kol), -1) FROM TempKart WHERE IdRow = 5").asDouble(), 1);
    // The document Id is taken off the shared card, or later tests would seem to edit stored
    // document 60.
    card.IdDoc = 0;
    exec("DELETE FROM TempKart");
}

// The opener's totals follow the row: a new row adds itself, an edited row
// its change, a row set to 0 leaves; a failing post leaves them as they were.
TEST_F(DocRowKartTest, TheOpenersTotalsFollowTheWrittenRow) {
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.DocMove.TypeCena1 = 0;
    card.FieldCenaInDoc = "CENA_R";
    TDocTotals totals;
    card.Totals = &totals;
    (*rows)["kol"].setAsFloat(0);
    // The row's quantity was set to 0 beforehand, so the totals start with nothing from this row
    // and gain the full 4 * 12.5 = 50.
    cardWithGoods();
    card.edtKol->SetValue(4);
    card.RefreshForm(RowKartSender::Kol);
    ASSERT_TRUE(card.BtnOk1Click());
    EXPECT_EQ(totals.CountRow, 1);
    EXPECT_EQ(totals.Summa.toString(), "50");
    struct Step {
        double kol;
        int count;
        const char* summa;
    };
    // The steps follow one another on the same posted row: from 4 to 2 the total drops by 25 to
    // 25, and from 2 to 0 the row leaves both the sum and the count.
    for (const Step st : {Step{2, 1, "25"}, Step{0, 0, "0"}}) {
        SCOPED_TRACE(st.kol);
        // The posted row has to be opened for editing before the card is shown; the card then
        // treats it as an existing row and adds the difference only.
        rows->first();
        rows->edit();
        card.FormShow();
        card.edtKol->SetValue(st.kol);
        card.RefreshForm(RowKartSender::Kol);
        ASSERT_TRUE(card.BtnOk1Click());
        EXPECT_EQ(totals.CountRow, st.count);
        EXPECT_EQ(totals.Summa.toString(), st.summa);
    }
    freshRow();
    rows->beforePost = [](qx::db::DataSet&) { throw std::runtime_error("нет места"); };
    cardWithGoods();
    EXPECT_FALSE(card.BtnOk1Click());
    // The count was 0 after the previous step, and the failed post must not leave the new row
    // counted.
    EXPECT_EQ(totals.CountRow, 0);
    rows->beforePost = nullptr;
    card.Totals = nullptr;
    card.FieldCenaInDoc.clear();
}

// Lowering an outgoing row whose goods lie in storage cells of the section
// hands the row to the document form's cell distribution after OK.
TEST_F(DocRowKartTest, LoweringAnOutgoingRowTakesItsGoodsOutOfTheirCells) {
    shop->UseKartByCell = true;
    exec("DELETE FROM KartByCell");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 800, 2, 1, 6, 0, 9)");
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.DocMove.TypeMove = "-";
    card.IdSection = 10;
    std::vector<std::string> calls;
    // The callback writes down row, item and quantity as text, so one comparison covers all three.
    // It refers to the local list by reference and is removed from the card before the test ends.
    card.CellOut = [&calls](int IdRow, int IdLabel, double Kol) {
        calls.push_back(std::to_string(IdRow) + ":" + std::to_string(IdLabel) + ":" + qx::db::formatNumber("0.###", Kol));
    };
    cardWithGoods();
    // The row comes in with 2 and is lowered to 1, which calls the callback once. The second part
    // raises the same row from 1 to 3 and must not call it.
    card.edtKol->SetValue(1);
    card.RefreshForm(RowKartSender::Kol);
    EXPECT_TRUE(card.BtnOk1Click());
    EXPECT_EQ(calls, std::vector<std::string>{"5:800:1"});
    // Raising it does not.
    calls.clear();
    rows->edit();
    card.FormShow();
    card.edtKol->SetValue(3);
    card.RefreshForm(RowKartSender::Kol);
    EXPECT_TRUE(card.BtnOk1Click());
    EXPECT_TRUE(calls.empty());
    card.CellOut = nullptr;
    shop->UseKartByCell = false;
    exec("DELETE FROM KartByCell");
}

// While the goods-selection card exists it can take back what the row card
// added: its undo log gets the row, the item, the batch, the quantity added
// and the row's sum.
TEST_F(DocRowKartTest, TheGoodsSelectionCardsUndoLogGetsTheWrittenRow) {
    // The selection card has to exist before OK is pressed, since the undo entry is written only
    // while there is one. It is freed at the end so that later tests run without it.
    TfrmDocLargeKart* large = SharedLargeKart(10);
    ASSERT_NE(large, nullptr);
    large->KolUndoList.clear();
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.DocMove.TypeCena1 = 0;
    card.FieldCenaInDoc = "CENA_R";
    cardWithGoods();
    card.edtKol->SetValue(4);
    card.RefreshForm(RowKartSender::Kol);
    EXPECT_TRUE(card.BtnOk1Click());
    // The entry reads row 5, item 800, batch 0, then the 2 units added (4 less the 2 the row had)
    // and the sum of the whole row, 4 * 12.5 = 50.00.
    EXPECT_EQ(large->KolUndoList, std::vector<std::string>{"5,800,0,2,50.00"});
    FreeSharedLargeKart();
    card.FieldCenaInDoc.clear();
}

// The checks of OK read the card itself: an outgoing row of a whole-packs
// item is cut to the whole packs the free stock holds (pack 6, 7 free: 6); a
// service is never limited by stock.
TEST_F(DocRowKartTest, AWholePacksItemIsCutToWholePacksAndAServiceIsNotLimited) {
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABELCATEGORY' AND "
              "RDB$FIELD_NAME = 'ISONLYLARGEINDOC'")
            .asInt64() == 0)
        exec("ALTER TABLE LabelCategory ADD IsOnlyLargeInDoc INTEGER");
    exec("UPDATE LabelCategory SET IsOnlyLargeInDoc = 1, UseEdLarge = 1 WHERE Id = 31");
    exec("UPDATE Label SET LargeKoef = 6, EdLarge = 'уп' WHERE Id = 800");
    exec("DELETE FROM Kart");
    // The 7 units in section 10 are the stock both halves of the test compare with; the section
    // must match the one given to the card.
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (900, 800, 10, 0, 7)");
    shop->RedKolCheck = true;
    shop->RedKolAllowed = false;
    // With this setting off, a quantity above the free stock is cut instead of refused. The user
    // is still told of it, as the message checked below shows.
    shop->Service<TDocumentSettings>().ShowMessageInZeroKol = false;
    // The goods and categories read by earlier cards are read afresh.
    if (shop->ShopLabel) {
        shop->ShopLabel->GetLabel(0);
        shop->ShopLabel->GetCategory(0);
    }
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.DocMove.TypeMove = "-";
    card.IdSection = 10;
    cardWithGoods();
    card.edtKolLarge->SetValue(2);
    card.RefreshForm(RowKartSender::KolLarge);
    boxes.clear();
    EXPECT_TRUE(card.BtnOk1Click());
    // 2 packs and 2 units asked, 7 free: one whole pack goes out.
    ASSERT_FALSE(boxes.empty());
    // The message names the quantity asked for, in units: 2 packs of 6 and the 2 loose units of
    // the fresh row make 14. The row gets 6, since the seventh free unit does not fill a pack.
    EXPECT_EQ(boxes.back(), "Количество (14 кг) не может быть больше свободного для выписки количества (7 кг) ");
    EXPECT_DOUBLE_EQ((*rows)["kol"].asFloat(), 6);
    // A service goes out whatever the stock says.
    exec("UPDATE LabelCategory SET IsOnlyLargeInDoc = 0, IsService = 1 WHERE Id = 31");
    // The category was read for the first row: read it afresh.
    if (shop->ShopLabel) shop->ShopLabel->GetCategory(0);
    rows->emptyDataSet();
    freshRow();
    cardWithGoods();
    // The pack edit is emptied so that the quantity is exactly the 20 units typed next, far above
    // the 7 in stock.
    card.edtKolLarge->SetValue(0);
    card.edtKol->SetValue(20);
    card.RefreshForm(RowKartSender::Kol);
    EXPECT_TRUE(card.BtnOk1Click());
    EXPECT_DOUBLE_EQ((*rows)["kol"].asFloat(), 20);
    // Stock switches, category flags and pack data go back to their former values, because the
    // fixture does not undo them between the two halves or for the settings service.
    shop->RedKolCheck = false;
    shop->RedKolAllowed = true;
    shop->Service<TDocumentSettings>().ShowMessageInZeroKol = true;
    exec("UPDATE LabelCategory SET IsOnlyLargeInDoc = 0, UseEdLarge = 0, IsService = 0 WHERE Id = 31");
    exec("UPDATE Label SET LargeKoef = NULL, EdLarge = NULL WHERE Id = 800");
    exec("DELETE FROM Kart");
}

// With stock kept by batch, a row of a batch-keeping kind needs its batch
// card chosen in the card's batch panel.
TEST_F(DocRowKartTest, ABatchKeepingKindRefusesARowWithoutItsBatchCard) {
    exec("INSERT INTO LabelByBatch (Id, IdLabel) VALUES (61, 800)");
    // The shop's batch stock pointer is remembered and replaced for this test only; it is put back
    // before the batch row is deleted.
    TShopKartByBatch* kept = shop->ShopKartByBatch;
    shop->ShopKartByBatch = &shop->Service<TShopKartByBatch>();
    TfrmDocRowKart& card = SharedDocRowKart();
    card.DocMove = Moves();
    card.DocMove.TypeKart = 2;
    cardWithGoods();
    ASSERT_TRUE(card.pnlLabelByBatch->visible());
    boxes.clear();
    // The refusal leaves the row open, so the batch can be chosen on the same card and OK pressed
    // again without entering the goods anew.
    EXPECT_FALSE(card.BtnOk1Click());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Код партии должен быть выбран из справочника"), boxes.end());
    card.pnlLabelByBatch->SetIdValue(61);
    // If OK is refused here, the failure output prints the last message box, which names the
    // reason.
    EXPECT_TRUE(card.BtnOk1Click()) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(qx::db::intOf(*rows, "IdLabelByBatch"), 61);
    shop->ShopKartByBatch = kept;
    exec("DELETE FROM LabelByBatch WHERE Id = 61");
}

// Reaching OK presses it only when the kind says AUTOPRESSBUTTONOK.
TEST_F(DocRowKartTest, ReachingOkPressesItWhenTheKindSaysSo) {
    for (const bool autoPress : {false, true}) {
        SCOPED_TRACE(autoPress);
        TfrmDocRowKart& card = SharedDocRowKart();
        card.DocMove = Moves();
        card.DocMove.AutoPressButtonOk = autoPress;
        cardWithGoods();
        card.setModalResult(mr::None);
        // Plays the focus reaching the OK button, without a click. If the kind asks for it the row
        // is posted and the card closes with Ok; otherwise the row stays in insert state and the
        // result stays None.
        card.BtnOk1Enter();
        EXPECT_EQ(rows->state() == qx::db::DataSetState::Browse, autoPress);
        EXPECT_EQ(card.modalResult() == mr::Ok, autoPress);
        card.setModalResult(mr::None);
        // In the automatic round the row has been posted, so the data set is emptied before a
        // fresh row is added.
        rows->emptyDataSet();
        freshRow();
    }
}

} // namespace
