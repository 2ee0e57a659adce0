// The planner's setup dialogs and the customer choice over the program's
// database: what OK refuses, what it hands the planner, what the dialog
// remembers (ids only) and the rules of the chosen customers' list.

#include "logistics/planner/ShopInvoicePlanerSet.h"

#include "core/data/DbfFile.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "goods/ShopSprPanelCode.h"
#include "goods/GoodsFixture.h"
#include "goods/LabelKart.h"
#include "logistics/ReestrDocShow.h"
#include "logistics/planner/PlannerCatalogueChanges.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "logistics/planner/ShopInvoicePlanerForm.h"
#include "logistics/planner/ShopInvoicePlanerSelectCustomer.h"
#include "logistics/planner/ShopInvoicePlanerSet2.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "support/TempDir.h"
#include "platform/db/LocalTable.h"
#include "ui/base/FormLayout.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/base/csMaskEdit.h"
#include "platform/ui/Containers.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;
using qx::db::Value;

// Exercises the planner's setup dialogs, their customer choice and the path from the dialog to the
// planner window over seeded warehouses, customers, movement kinds and orders. dialog() opens a
// shipment dialog whose choices are kept in a temporary folder, and section() picks the warehouse
// on which the lists of kinds and counterparties depend. Tests then fill in fields, press OK and
// look at the messages gathered in boxes, at modalResult() and at what FillSettings() hands over.
// The replaced message handler captures the fixture, so TearDown restores the old one first.
class PlanerSetTest : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        // The statements run in order, so old rows go before the new ones come. Objects 42 and 43
        // share Type_spr 42, which lets the same customer be chosen under either of them. Order
        // 803 belongs to warehouse 702 and should stay out of every list for 701. Object 0 is
        // deleted because one test inserts it.
        for (const char* sql : {
                 "DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM Moves",
                 "DELETE FROM Type_oper WHERE Id IN (0, 41, 42, 43)",
                 "DELETE FROM CommonSpr WHERE Id IN (701, 702, 711, 712)",
                 "INSERT INTO Type_oper (Id, Name, Has_row, Type_spr, Status) VALUES (41, 'Склады', 1, 41, 0)",
                 "INSERT INTO Type_oper (Id, Name, Has_row, Type_spr, Status) VALUES (42, 'Покупатели', 0, 42, 0)",
                 "INSERT INTO Type_oper (Id, Name, Has_row, Type_spr, Status) VALUES (43, 'Дилеры', 0, 42, 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (701, 41, 'S1', 'Основной склад')",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (702, 41, 'S2', 'Второй склад')",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (711, 42, 'K1', 'ООО Альфа')",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (712, 42, 'K2', 'ООО Бета')",
                 "INSERT INTO Moves (Id, Name, TypeMove, IsInvoice, IdTypeSection, LetInvoiceOut, Status, CorrOper) "
                 "VALUES (61, 'Отгрузка', '-', 0, 41, 1, 0, ',42,43,')",
                 "INSERT INTO Moves (Id, Name, TypeMove, IsInvoice, IdTypeSection, Status) VALUES (62, 'Заказ', '-', 1, 41, 0)",
                 // Two open orders of the main warehouse, one of the second.
                 "INSERT INTO Main (Id, DateDoc, IdMoves, IsInvoice, Status, IdType1, IdSpr1, IdType2, IdSpr2, KolInvoice, "
                 "KolInvoiceOut, KolNoActual) VALUES (801, '01.03.2024', 62, 1, 1, 42, 711, 41, 701, 5, 0, 0)",
                 "INSERT INTO Main (Id, DateDoc, IdMoves, IsInvoice, Status, IdType1, IdSpr1, IdType2, IdSpr2, KolInvoice, "
                 "KolInvoiceOut, KolNoActual) VALUES (802, '02.03.2024', 62, 1, 1, 43, 712, 41, 701, 3, 0, 0)",
                 "INSERT INTO Main (Id, DateDoc, IdMoves, IsInvoice, Status, IdType1, IdSpr1, IdType2, IdSpr2, KolInvoice, "
                 "KolInvoiceOut, KolNoActual) VALUES (803, '02.03.2024', 62, 1, 1, 42, 712, 41, 702, 3, 0, 0)",
             })
            exec(sql);
        MainShop = shop.get();
        // Every box is answered with 1 and its text kept, so no test waits for a user. Tests clear
        // boxes between steps to see the message of the latest one alone.
        previous_ = SetMessageHandler([this](const MessageRequest& R) {
            boxes.push_back(R.text);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageHandler(previous_);
        for (Form* f : app().forms())
            if (f->visible()) f->close();
        app().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    // A shipment dialog as it shows, its choices kept in the test's folder.
    TfrmShopInvoicePlanerSet& dialog() {
        auto* d = app().createForm<TfrmShopInvoicePlanerSet>("frmShopInvoicePlanerSet");
        // The folder must be set before FormShow(), which reads the stored choices. A second
        // dialog() in the same test therefore finds what the first one stored.
        d->Layout->ProfilePath = temp.path().string();
        d->FormShow();
        return *d;
    }
    static void section(TfrmShopInvoicePlanerSet& D, int Id) {
        // The type is set before the id because 701 is looked up among the objects of type 41. The
        // exit handler is then called by hand, as no focus moves here, so that the lists depending
        // on the section are refreshed.
        D.AskSectionPanel1->SetIdTypeOper(41);
        D.AskSectionPanel1->SectionPanel->SetIdValue(Id);
        D.AskSectionPanel1Exit();
    }

    // GoogleTest creates a new fixture for each test, so the folder is new as well and no test
    // sees choices stored by another.
    qx::test::TempDir temp{"quaxel-planner-set"};
    std::vector<std::string> boxes;
    MessageHandler previous_;
};

// OK checks one thing after another and stops at the first that is missing: the kind of movement,
// then the customers, then the documents. A single message at each step shows that later checks
// are not reached.
TEST_F(PlanerSetTest, OkIsRefusedUntilCustomersAndDocumentsAreChosen) {
    TfrmShopInvoicePlanerSet& d = dialog();
    section(d, 701);
    // No documents without their kind.
    const Variant kind = d.cmbMoves->keyValue();
    // The kind offered for the section is saved first and put back after this refusal; otherwise
    // the same message would hide the next one.
    d.cmbMoves->setKeyValue(Variant());
    d.BtnOk1Click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите <Вид движения> формируемых документов"});
    EXPECT_NE(d.modalResult(), mr::Ok);
    d.cmbMoves->setKeyValue(kind);
    boxes.clear();
    d.BtnOk1Click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите список контрагентов для распределения заказов"});
    EXPECT_NE(d.modalResult(), mr::Ok);
    boxes.clear();
    d.Kontragents = {{711, 42, "ООО Альфа"}};
    d.cmbAllLabel->setItemIndex(1);
    // The handler is called directly. The button for choosing documents is expected to be visible
    // after it, as restriction 1 needs a list of documents.
    d.cmbAllLabelChange();
    d.BtnOk1Click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите документы для анализа"});
    EXPECT_TRUE(d.btnSelectDocs->visible());
    EXPECT_NE(d.modalResult(), mr::Ok);
    boxes.clear();
    d.DocIds = {801};
    d.BtnOk1Click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(d.modalResult(), mr::Ok);
    TPlannerSettings s;
    // The settings receive ids and types; the customer's name, kept in Kontragents for display, is
    // not needed by the planner.
    d.FillSettings(s);
    EXPECT_EQ(s.IdSection, 701);
    EXPECT_EQ(s.IdMoves, 61);
    ASSERT_EQ(s.Customers.size(), 1u);
    EXPECT_EQ(s.Customers[0].IdSpr, 711);
    EXPECT_EQ(s.Customers[0].IdType, 42);
    EXPECT_EQ(s.AssortmentMode, 1);
    EXPECT_EQ(s.AssortmentDocIds, std::vector<int>{801});
    EXPECT_FALSE(s.ChooseOrders);
    // The counterparties are the objects the shipment kind corresponds with.
    std::vector<int> types;
    for (d.qTypeKontragent.first(); !d.qTypeKontragent.eof(); d.qTypeKontragent.next())
        types.push_back(int(d.qTypeKontragent.fieldByName("ID").asInteger()));
    // CorrOper ',42,43,' allows both objects. They come in order of name, "Дилеры" (43) before
    // "Покупатели" (42), not in order of id.
    EXPECT_EQ(types, (std::vector<int>{43, 42}));
    d.free();
}

// Opens the dialog three times over the same folder: to store the choices, to read them back, and
// to read them after the stored text has been changed by hand.
TEST_F(PlanerSetTest, TheChoicesComeBackAsIdsAndATamperedListIsDropped) {
    {
        TfrmShopInvoicePlanerSet& d = dialog();
        section(d, 701);
        d.Kontragents = {{711, 42, "ООО Альфа"}, {712, 43, "ООО Бета"}};
        d.cmbAllLabel->setItemIndex(1);
        d.DocIds = {801, 803};
        d.edtPrim->setText("утро");
        // OK both accepts the dialog and stores its choices for the next opening.
        d.BtnOk1Click();
        ASSERT_EQ(d.modalResult(), mr::Ok);
        d.free();
    }
    {
        TfrmShopInvoicePlanerSet& d = dialog();
        EXPECT_EQ(d.AskSectionPanel1->IdSection(), 701);
        EXPECT_EQ(d.cmbAllLabel->itemIndex(), 1);
        EXPECT_EQ(d.DocIds, (std::vector<int>{801, 803}));
        EXPECT_EQ(d.lblSelectdoc->caption(), "Выбрано документов: 2");
        EXPECT_EQ(d.edtPrim->text(), "утро");
        // The profile holds ids, so these names have been looked up again in CommonSpr. Each
        // customer also keeps its own object, 42 or 43.
        EXPECT_EQ(d.Kontragents, (std::vector<TChosenCustomer>{{711, 42, "ООО Альфа"}, {712, 43, "ООО Бета"}}));
        EXPECT_EQ(d.memoKontragents->text(), "ООО Альфа, ООО Бета, ");
        // Someone edits the profile file.
        d.Layout->WriteControlValue("ShopInvoicePlaner.IdDocString", "1) or (1=1");
        // The text is a comma-separated list of customer=object pairs. "711=42" is the one piece
        // made of two whole numbers; "1=1) or (1" and "x=42" are dropped. The dialog is then freed
        // without OK, so these values remain for the next opening.
        d.Layout->WriteControlValue("S_TypeKontrAgents", "711=42,1=1) or (1,x=42");
        d.free();
    }
    TfrmShopInvoicePlanerSet& d = dialog();
    // The list of documents is refused as a whole: not even the leading 1 of the changed text is
    // taken as an id.
    EXPECT_TRUE(d.DocIds.empty());
    EXPECT_EQ(d.Kontragents, (std::vector<TChosenCustomer>{{711, 42, "ООО Альфа"}}));
    d.free();
}

// In this mode the user picks orders and the customers follow from them. The restriction by goods
// does not apply, so it is reset and disabled.
TEST_F(PlanerSetTest, ChosenOrdersGiveTheCustomersAtOk) {
    TfrmShopInvoicePlanerSet& d = dialog();
    section(d, 701);
    // Set to something other than 0 on purpose, so that the return to 0 below is the work of
    // rdb2Click().
    d.cmbAllLabel->setItemIndex(1);
    d.rdbChoice->setItemIndex(1);
    d.rdb2Click();
    EXPECT_EQ(d.cmbAllLabel->itemIndex(), 0);
    EXPECT_FALSE(d.cmbAllLabel->enabled());
    EXPECT_EQ(d.btnKontragents->caption(), "Какие заказы анализируем");
    // The list offers the open orders of the section; the first is marked.
    std::vector<int> offered;
    // Registered before btnKontragentsClick(), because the list opens inside that call and has to
    // be answered there.
    app().responder().whenShown("frmReestrDocShow").action([&](Form& f) {
        auto& list = dynamic_cast<TfrmReestrDocShow&>(f);
        for (list.qMain.first(); !list.qMain.eof(); list.qMain.next())
            offered.push_back(int(list.qMain.fieldByName("ID").asInteger()));
        list.grd->InsertRecord()->MarkRecord(801);
        list.grd->InsertRecord()->MarkRecord(802);
        // A double click accepts the list with both marked orders.
        list.grdDblClick();
    });
    d.btnKontragentsClick();
    // Order 803 is open as well but belongs to warehouse 702, so it is not offered.
    EXPECT_EQ(offered, (std::vector<int>{801, 802}));
    EXPECT_EQ(d.InvoiceIds, (std::vector<int>{801, 802}));
    EXPECT_EQ(d.memoKontragents->text(), "Выбрано документов-заказов: 2");
    d.BtnOk1Click();
    ASSERT_EQ(d.modalResult(), mr::Ok) << (boxes.empty() ? "" : boxes[0]);
    // Kontragents was never filled by the test: order 801 gave customer 711 under object 42, and
    // order 802 gave 712 under 43.
    EXPECT_EQ(d.Kontragents, (std::vector<TChosenCustomer>{{711, 42, "ООО Альфа"}, {712, 43, "ООО Бета"}}));
    TPlannerSettings s;
    d.FillSettings(s);
    EXPECT_TRUE(s.ChooseOrders);
    EXPECT_EQ(s.OrderIds, (std::vector<int>{801, 802}));
    d.free();
}

TEST_F(PlanerSetTest, WithoutOrderKindsTheOrderChoiceSaysSo) {
    // Kind 62 is the one seeded with IsInvoice = 1, so no kind of order is left. The button must
    // then give a message instead of opening the list, for which no answer is scripted.
    exec("DELETE FROM Moves WHERE Id = 62");
    TfrmShopInvoicePlanerSet& d = dialog();
    d.rdbChoice->setItemIndex(1);
    d.rdb2Click();
    d.btnKontragentsClick();
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено видов движения со статусом <Заказы>"});
    d.free();
}

// A section whose shipment kinds name no correspondent objects offers no
// counterparty; choosing customers again after orders brings the period and
// the goods restriction back.
TEST_F(PlanerSetTest, KindsWithoutCorrespondentsOfferNoCounterparty) {
    // Changed before the section is chosen, because choosing it is what loads the objects from the
    // kinds' CorrOper.
    exec("UPDATE Moves SET CorrOper = NULL WHERE Id = 61");
    TfrmShopInvoicePlanerSet& d = dialog();
    section(d, 701);
    d.qTypeKontragent.first();
    EXPECT_TRUE(d.qTypeKontragent.eof());
    d.rdbChoice->setItemIndex(1);
    // Here the control itself is clicked, which also checks that its event is connected to the
    // handler other tests call directly.
    d.rdbChoice->click();
    EXPECT_FALSE(d.dtp1->visible());
    EXPECT_FALSE(d.cmbAllLabel->enabled());
    d.rdbChoice->setItemIndex(0);
    d.rdbChoice->click();
    EXPECT_EQ(d.btnKontragents->caption(), "Чьи заказы анализируем");
    EXPECT_TRUE(d.cmbAllLabel->enabled());
    EXPECT_TRUE(d.dtp1->visible());
    EXPECT_TRUE(d.dtp2->visible());
    EXPECT_TRUE(d.lblPeriodFrom->visible());
    d.free();
}

// "По фильтру": the button sets the goods filter and the label describes it;
// a cancelled filter returns the restriction to the whole assortment.
TEST_F(PlanerSetTest, TheGoodsFilterIsSetByItsButtonAndCancellingDropsTheRestriction) {
    TfrmShopInvoicePlanerSet& d = dialog();
    section(d, 701);
    // Restriction 2 uses the same button as the choice of documents, so its caption has to change
    // along with its visibility.
    d.cmbAllLabel->setItemIndex(2);
    d.cmbAllLabelChange();
    EXPECT_TRUE(d.btnSelectDocs->visible());
    EXPECT_EQ(d.btnSelectDocs->caption(), "Установить фильтр");
    app().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        card.edtCode->setText("C1");
        card.BtnOkClick();
    });
    // Opens the goods card as a filter; the scripted answer enters the code C1 and accepts. The
    // label is searched for C1 because its full wording does not matter here.
    d.btnSelectDocs->click();
    EXPECT_FALSE(d.GoodsFilter.Empty());
    EXPECT_NE(d.lblSelectdoc->caption().find("C1"), std::string::npos) << d.lblSelectdoc->caption();
    EXPECT_EQ(d.cmbAllLabel->itemIndex(), 2);
    app().responder().whenShown("frmLabelKartFilter").result(mr::Cancel);
    d.btnSelectDocs->click();
    // Cancelling does not keep the filter set a moment ago: it is emptied, the restriction returns
    // to 0 and the button disappears with it.
    EXPECT_TRUE(d.GoodsFilter.Empty());
    EXPECT_EQ(d.lblSelectdoc->caption(), "");
    EXPECT_EQ(d.cmbAllLabel->itemIndex(), 0);
    EXPECT_FALSE(d.btnSelectDocs->visible());
    d.free();
}

// The marks in the grid, the lines in Chosen and the names shown in the list have to stay in step,
// whichever of them the user changes.
TEST_F(PlanerSetTest, TheCustomerListKeepsOneLinePerCustomer) {
    // Inserted before the dialog opens so that its list of objects contains it, although CorrOper
    // names just 42 and 43.
    exec("INSERT INTO Type_oper (Id, Name, Has_row, Type_spr, Status) VALUES (0, 'Без объекта', 0, 41, 0)");
    TfrmShopInvoicePlanerSet& d = dialog();
    section(d, 701);
    TfrmShopInvoicePlanerSelectCustomer& c = *d.frmSelectCustomer;
    // The form uses the dialog's own query of objects and does not get a copy, so moving that
    // query's record changes which customers are offered. It is set before Preload(), which starts
    // here from an empty choice.
    c.TypeKontragents = &d.qTypeKontragent;
    c.Preload({});
    app().responder().whenShown("frmShopInvoicePlanerSelectCustomer").action([&](Form&) {
        TqxInsertRecord* marks = c.grdSpr->InsertRecord();
        // Reads the list box anew at each call, so later checks do not compare with old contents.
        auto names = [&] { return c.lstKontragents->items(); };
        ASSERT_TRUE(d.qTypeKontragent.locate("Id", Value(42)));
        EXPECT_EQ(c.qSpr.params().get("Id_Type").asInt64(), 42);
        ASSERT_TRUE(c.qSpr.locate("Id", Value(711)));
        c.setActiveControl(c.grdSpr);
        // Space marks the current record, and the new line takes its object from the current
        // record of the objects query, here 42.
        c.pressKey(vk::Space);
        EXPECT_EQ(c.Chosen.Lines, (std::vector<TChosenCustomer>{{711, 42, "ООО Альфа"}}));
        // Under a second object the same customer is no second line.
        ASSERT_TRUE(d.qTypeKontragent.locate("Id", Value(43)));
        // Reports 711 again while object 43 is current. The line stays as it was, with 42, while
        // 712, marked next, is new and takes 43.
        c.AfterInsertRecord(711);
        marks->MarkRecord(712);
        EXPECT_EQ(c.Chosen.Lines, (std::vector<TChosenCustomer>{{711, 42, "ООО Альфа"}, {712, 43, "ООО Бета"}}));
        EXPECT_EQ(names(), (std::vector<std::string>{"ООО Альфа", "ООО Бета"}));
        // The object without an id leaves the records as they are.
        ASSERT_TRUE(d.qTypeKontragent.locate("Id", Value(0)));
        // Object 0 has Type_spr 41, so a parameter still at 42 shows that the customers were not
        // loaded again for it.
        EXPECT_EQ(c.qSpr.params().get("Id_Type").asInt64(), 42);
        // A line deleted unmarks its customer.
        c.lstKontragents->setSelected(0, true);
        // Removing the first line has to clear the mark of 711 too; the mark and the line of 712
        // must survive.
        c.btnDeleteClick();
        EXPECT_FALSE(marks->IsMarked(711));
        EXPECT_TRUE(marks->IsMarked(712));
        EXPECT_EQ(c.Chosen.Lines, (std::vector<TChosenCustomer>{{712, 43, "ООО Бета"}}));
        EXPECT_EQ(names(), std::vector<std::string>{"ООО Бета"});
        // Ends the modal run, so showModal() below returns the result of this button.
        c.BtnOk1->click();
    });
    EXPECT_EQ(c.showModal(), mr::Ok);
    d.free();
}

// Typing in the search edit finds the record by the start of its name; a
// move through the list ends the search; the search edit follows the left
// splitter.
TEST_F(PlanerSetTest, TheCustomerSearchFindsByNameAndFollowsTheSplitter) {
    TfrmShopInvoicePlanerSet& d = dialog();
    section(d, 701);
    TfrmShopInvoicePlanerSelectCustomer& c = *d.frmSelectCustomer;
    c.TypeKontragents = &d.qTypeKontragent;
    c.Preload({});
    app().responder().whenShown("frmShopInvoicePlanerSelectCustomer").action([&](Form&) {
        ASSERT_TRUE(d.qTypeKontragent.locate("Id", Value(42)));
        // Both names begin with "ООО ", so the letter after it decides: the search must pass "ООО
        // Альфа" and stop at 712.
        c.edtSearch->setText("ООО Б");
        EXPECT_EQ(c.qSpr.fieldByName("ID").asInteger(), 712);
        c.setActiveControl(c.grdSpr);
        // Home is a move made in the list itself, so the typed text no longer describes the
        // current record and is cleared.
        c.pressKey(vk::Home);
        EXPECT_EQ(c.edtSearch->text(), "");
        const int before = c.Splitter1->left();
        c.Splitter1->moveBy(40);
        EXPECT_EQ(c.Splitter1->left(), before + 40);
        // The edit starts 2 pixels to the right of the splitter, wherever the splitter has been
        // moved.
        EXPECT_EQ(c.edtSearch->left(), c.Splitter1->left() + c.Splitter1->width() + 2);
        c.BtnCancel1->click();
    });
    EXPECT_EQ(c.showModal(), mr::Cancel);
    d.free();
}

TEST_F(PlanerSetTest, SupplierPlanningTakesTheKindsAndTheSupplierOfTheSection) {
    // Kind 63 is an incoming order, '+' with IsInvoice = 1, while the seeded kind 62 is an
    // outgoing one. The dialog needs both: 63 for the document to the supplier and 62 for the
    // customers' orders it analyses.
    exec("INSERT INTO Moves (Id, Name, TypeMove, IsInvoice, IdTypeSection, Status, CorrOper) VALUES (63, 'Заказ "
         "поставщику', '+', 1, 41, 0, ',43,')");
    auto* d = app().createForm<TfrmShopInvoicePlanerSet2>("frmShopInvoicePlanerSet2");
    d->Layout->ProfilePath = temp.path().string();
    d->FormShow();
    // The supply dialog is passed to the helper written for the shipment dialog, so it relies on
    // the same section panel and exit handler.
    section(*d, 701);
    EXPECT_EQ(d->cmbMoves->text(), "Заказ поставщику");
    EXPECT_EQ(d->cmbMovesOut->text(), "Заказ");
    // The supplier is of the objects the supplier order corresponds with.
    EXPECT_EQ(d->cmbTypeOperSprIn->keys(), std::vector<Variant>{Variant(43)});
    // The panel works with the directory type, not the object: object 43 has Type_spr 42.
    EXPECT_EQ(d->pnlSprIn->IdTypeSpr(), 42);
    d->BtnOk1Click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Выберите <Чьи заказы анализируем>"});
    EXPECT_NE(d->modalResult(), mr::Ok);
    d->Kontragents = {{711, 42, "ООО Альфа"}};
    // No supplier order without its supplier, nor without its kind.
    boxes.clear();
    // The checks go from customers to supplier to kind. Each step below supplies one missing
    // thing, so the next message must be the next check.
    d->BtnOk1Click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите <Поставщик>"});
    EXPECT_NE(d->modalResult(), mr::Ok);
    d->pnlSprIn->SetIdValue(712);
    d->cmbMoves->setKeyValue(Variant());
    boxes.clear();
    d->BtnOk1Click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите <Виды движения заказов>"});
    EXPECT_NE(d->modalResult(), mr::Ok);
    d->cmbMoves->setKeyValue(Variant(63));
    boxes.clear();
    d->BtnOk1Click();
    ASSERT_EQ(d->modalResult(), mr::Ok);
    TPlannerSettings s;
    d->FillSettings(s);
    EXPECT_EQ(s.Mode, 2);
    EXPECT_EQ(s.IdMoves, 63);
    EXPECT_EQ(s.IdMovesOut, 62);
    // Here the object 43 is handed over, not the directory type 42 that the panel uses to look up
    // supplier 712.
    EXPECT_EQ(s.IdSupplierTypeOper, 43);
    EXPECT_EQ(s.IdSupplier, 712);
    EXPECT_FALSE(s.ChooseOrders);
    d->free();
}


// The supplier's catalogue on the page "Дополнительно": OK names the line
// whose field the file lacks or whose goods field may not be written.
TEST_F(PlanerSetTest, SupplierPlanningRefusesACatalogueLineTheFileDoesNotFit) {
    exec("INSERT INTO Moves (Id, Name, TypeMove, IsInvoice, IdTypeSection, Status, CorrOper) VALUES (63, 'Заказ "
         "поставщику', '+', 1, 41, 0, ',43,')");
    const std::filesystem::path file = temp.path() / "catalogue.dbf";
    // Writes a small real DBF file with three fields, because OK compares the lines of the lists
    // with the fields found in the file.
    WriteDbfFile(file, {{"ISBN", 'C', 13, 0}, {"NAME", 'C', 40, 0}, {"PRICE", 'N', 10, 2}},
                 {{Variant("5170123456"), Variant("Книга"), Variant(12.5)}});
    auto* d = app().createForm<TfrmShopInvoicePlanerSet2>("frmShopInvoicePlanerSet2");
    d->Layout->ProfilePath = temp.path().string();
    d->FormShow();
    section(*d, 701);
    d->Kontragents = {{711, 42, "ООО Альфа"}};
    d->pnlSprIn->SetIdValue(712);
    d->chbOnlyDbf->setChecked(true);
    d->chbOnlyDbfClick();
    EXPECT_TRUE(d->memFieldsToCompare->visible());
    d->edtDbfFile->setText(file.string());
    // The first line differs from the file's ISBN in case alone and must pass. The second starts
    // with a blank and names a field the file lacks; the message quotes it trimmed and in
    // capitals, with its line number.
    d->memFieldsToCompare->setLines({"Isbn=BarCode", " Автор=FullName"});
    d->memFieldsToShow->setLines({"Name"});
    d->memFieldsToUpdate->setLines({"NAME=Status"});
    d->edtCenaFromDBF->setText("price");
    struct Step {
        std::function<void()> change;
        std::string told;
    };
    // The steps build on each other. The first changes nothing and reports the comparison list;
    // the second corrects that list, so the update list is reported; the third names a missing
    // file, which is reported although the update list is still wrong.
    for (const Step& step : std::vector<Step>{
             {[] {}, "Список полей для сравнения с DBF файлом, строка 2 (АВТОР=FULLNAME): в DBF файле нет поля АВТОР"},
             {[&] { d->memFieldsToCompare->setLines({"Isbn=BarCode"}); },
              "Список полей для обновления из DBF файла, строка 1 (NAME=STATUS): поле STATUS карточки товара не "
              "обновляется из DBF файла"},
             {[&] { d->edtDbfFile->setText((temp.path() / "нет.dbf").string()); },
              "Файл не найден: " + (temp.path() / "нет.dbf").string()},
         }) {
        step.change();
        boxes.clear();
        // The other page is opened before every attempt, so finding the extra page active
        // afterwards shows that OK itself turned to it.
        d->pgc->setActivePage(d->tsSettings);
        d->BtnOk1Click();
        EXPECT_EQ(boxes, std::vector<std::string>{step.told});
        EXPECT_NE(d->modalResult(), mr::Ok);
        EXPECT_EQ(d->pgc->activePage(), d->tsExtra);
    }
    d->edtDbfFile->setText(file.string());
    // FullName may be written from the file, unlike Status before, so with the file name restored
    // OK goes through.
    d->memFieldsToUpdate->setLines({"NAME=FullName"});
    boxes.clear();
    d->BtnOk1Click();
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(d->modalResult(), mr::Ok);
    TPlannerSettings s;
    d->FillSettings(s);
    EXPECT_TRUE(s.Catalogue.Use);
    EXPECT_EQ(s.Catalogue.File, file.string());
    // The planner receives both halves of a line in capitals, whatever was typed; "price" becomes
    // PRICE in the same way below.
    EXPECT_EQ(s.Catalogue.Compare, std::vector<std::string>{"ISBN=BARCODE"});
    EXPECT_EQ(s.Catalogue.Update, std::vector<std::string>{"NAME=FULLNAME"});
    EXPECT_EQ(s.Catalogue.PriceField, "PRICE");
    EXPECT_EQ(s.DbfFieldsToShow, std::vector<std::string>{"NAME"});
    d->free();
}

// The supply dialog's extra page comes back for the user from the profile:
// the catalogue, its lists line by line and the sections whose stock is shown.
TEST_F(PlanerSetTest, SupplierPlanningRemembersItsCatalogueForTheUser) {
    exec("INSERT INTO Moves (Id, Name, TypeMove, IsInvoice, IdTypeSection, Status, CorrOper) VALUES (63, 'Заказ "
         "поставщику', '+', 1, 41, 0, ',43,')");
    // The catalogue settings go through the user's profile, apart from the dialog's layout, whose
    // folder is set separately in show().
    user.ProfilePath = temp.path().string();
    const std::filesystem::path file = temp.path() / "catalogue.dbf";
    WriteDbfFile(file, {{"ISBN", 'C', 13, 0}, {"NAME", 'C', 40, 0}, {"PRICE", 'N', 10, 2}},
                 {{Variant("5170123456"), Variant("Книга"), Variant(12.5)}});
    // Creates a new dialog over the same two folders each time, as if the user had opened it
    // again.
    auto show = [this] {
        auto* d = app().createForm<TfrmShopInvoicePlanerSet2>("frmShopInvoicePlanerSet2");
        d->Layout->ProfilePath = temp.path().string();
        d->FormShow();
        return d;
    };
    {
        TfrmShopInvoicePlanerSet2* d = show();
        section(*d, 701);
        d->Kontragents = {{711, 42, "ООО Альфа"}};
        d->pnlSprIn->SetIdValue(712);
        d->pnlSections->SetIdList(",701,702,");
        d->chbOnlyDbf->setChecked(true);
        d->chbOnlyDbfClick();
        // Blanks around the path, around a line and an empty line are entered on purpose; none of
        // them may come back.
        d->edtDbfFile->setText(" " + file.string() + " ");
        d->memFieldsToCompare->setLines({" Isbn=BarCode ", "", "Name=FullName"});
        d->memFieldsToShow->setLines({"Name"});
        d->memFieldsToUpdate->setLines({});
        d->edtCenaFromDBF->setText("Price");
        d->BtnOk1Click();
        ASSERT_EQ(d->modalResult(), mr::Ok) << (boxes.empty() ? "" : boxes[0]);
        d->free();
    }
    std::string stored;
    user.ReadProfileString("ShopInvoicePlaner", "FieldsToCompare", stored, "");
    // Lines are joined with a semicolon after each one. The profile keeps the spelling as typed,
    // "Isbn", while the planner's settings get capitals.
    EXPECT_EQ(stored, "Isbn=BarCode;Name=FullName;");
    TfrmShopInvoicePlanerSet2* d = show();
    EXPECT_EQ(d->edtDbfFile->text(), file.string());
    EXPECT_EQ(d->memFieldsToCompare->lines(), (std::vector<std::string>{"Isbn=BarCode", "Name=FullName"}));
    EXPECT_EQ(d->memFieldsToShow->lines(), std::vector<std::string>{"Name"});
    // An empty list must come back as no lines, not as a single empty line.
    EXPECT_TRUE(d->memFieldsToUpdate->lines().empty());
    EXPECT_EQ(d->edtCenaFromDBF->text(), "Price");
    EXPECT_EQ(d->pnlSections->Ids(), (std::vector<int>{701, 702}));
    EXPECT_EQ(d->pnlSprIn->IdValue(), 712);
    // The dialog opens on its first page even though the extra page has stored values.
    EXPECT_EQ(d->pgc->activePage(), d->tsSettings);
    d->free();
}

// "Планирование заказов поставщику" from its section: the dialog, the fill
// over the section held against the catalogue, the changes found and the
// planner window over the plan.
TEST_F(PlanerSetTest, SupplierPlanningRunsFromItsSectionToThePlannerWindow) {
    // Item 901 is ordered, 5 in order 801, with none in stock, and its barcode contains the
    // catalogue's ISBN digits 517012345 after 978. Item 902 has 3 in stock but is neither ordered
    // nor in the file, so it must not appear in the plan.
    exec("INSERT INTO Moves (Id, Name, TypeMove, IsInvoice, IdTypeSection, Status, CorrOper) VALUES (63, 'Заказ "
         "поставщику', '+', 1, 41, 0, ',43,')");
    exec("DELETE FROM Kart");
    exec("DELETE FROM Label WHERE Id IN (901, 902)");
    exec("INSERT INTO Label (Id, Code, FullName, BarCode) VALUES (901, 'K901', 'Книга', '9785170123459')");
    exec("INSERT INTO Label (Id, Code, FullName, BarCode) VALUES (902, 'K902', 'Другое', '4600000000000')");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (91, 901, 701, 0)");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (92, 902, 701, 3)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolInvoiceOut, KolNoActual) VALUES (9801, 801, 901, 5, 0, 0)");
    const std::filesystem::path file = temp.path() / "catalogue.dbf";
    WriteDbfFile(file, {{"ISBN", 'C', 13, 0}, {"NAME", 'C', 40, 0}, {"PRICE", 'N', 10, 2}},
                 {{Variant("5170123456"), Variant("Книга. Том 1"), Variant(12.5)}});
    shop->TempDir = temp.path().string();
    // These calls connect the setup dialog, the planner window and the window of changes to the
    // planner; the section opened below reaches them through these hooks.
    InstallInvoicePlanerSetup();
    InstallInvoicePlanerWindow();
    InstallPlannerCatalogueChanges();
    std::vector<std::string> seen;
    Responder& r = app().responder();
    // Three windows open one after another during section97->Open(), each answered by its own
    // script. The texts pushed to seen therefore also record the order in which they came.
    r.whenShown("frmShopInvoicePlanerSet2").action([&](Form& f) {
        auto& d = static_cast<TfrmShopInvoicePlanerSet2&>(f);
        d.Layout->ProfilePath = temp.path().string();
        section(d, 701);
        // The period begins on the very day of order 801, 01.03.2024, so its first day must be
        // included for the 5 to be found.
        d.dtp1->SetTextDate(Variant(TDateTime::fromDate(2024, 3, 1)));
        d.dtp2->SetTextDate(Variant(TDateTime::fromDate(2024, 3, 31)));
        d.Kontragents = {{711, 42, "ООО Альфа"}};
        d.pnlSprIn->SetIdValue(712);
        d.pgc->setActivePage(d.tsExtra);
        d.chbOnlyDbf->setChecked(true);
        d.chbOnlyDbfClick();
        d.edtDbfFile->setText(file.string());
        d.memFieldsToCompare->setLines({"ISBN=BARCODE"});
        d.memFieldsToShow->setLines({"NAME"});
        d.memFieldsToUpdate->setLines({"NAME=FULLNAME"});
        d.edtCenaFromDBF->setText("PRICE");
        d.BtnOk1->click();
    });
    r.whenShown("frmPlannerCatalogueChanges").action([&](Form& f) {
        auto& w = static_cast<TfrmPlannerCatalogueChanges&>(f);
        seen.push_back("changes " + std::to_string(w.Rows.recordCount()) + " " + w.Rows.fieldByName("NewValue").asString());
        // Leaves the changes unapplied, but the planning goes on to the planner window all the
        // same.
        w.BtnCancel1->click();
    });
    r.whenShown("frmShopInvoicePlanerForm").action([&](Form& f) {
        auto& w = static_cast<TfrmShopInvoicePlanerForm&>(f);
        // Reads the planner's working table directly, so the check covers the filled plan and not
        // just what the grid displays. The file's fields are stored under a DBF_ prefix, and the
        // price in DBFCena_.
        qx::db::LocalTable t(w.Planer->LocalDatabase(), w.Planer->TableName);
        t.open();
        for (t.first(); !t.eof(); t.next())
            seen.push_back("row " + t.fieldByName("IdLabel").value().asString() + " " +
                           t.fieldByName("KolHandAll2").value().asString() + " " +
                           t.fieldByName("DBF_NAME").value().asString() + " " +
                           t.fieldByName("DBFCena_").value().asString());
        f.close();
    });
    const qx::modules::Module* planner = qx::modules::FindModule("logistics_planner");
    ASSERT_NE(planner, nullptr);
    // The section is found by its code in the module's list, which also checks that the planner is
    // registered there.
    const auto section97 = std::find_if(planner->Sections.begin(), planner->Sections.end(),
                                        [](const qx::modules::Section& s) { return s.Code == 97; });
    ASSERT_NE(section97, planner->Sections.end());
    TSectionRequest request;
    request.Code = 97;
    section97->Open(request);
    // Any message shown during the run is turned into a failure that carries its text; otherwise
    // it would stay unnoticed in boxes.
    for (const std::string& b : boxes) ADD_FAILURE() << b;
    // One change is found, the new name as written in the file. The plan then has a single row:
    // 901 with 5 to order, the name in capitals and the price 12.5.
    EXPECT_EQ(seen, (std::vector<std::string>{"changes 1 Книга. Том 1", "row 901 5 КНИГА. ТОМ 1 12.5"}));
    // Closed without "Применить": the goods card is as it was.
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE Id = 901").asString(), "Книга");
    // This fixture's TearDown does not clear the hooks, so the test does it itself before later
    // tests run.
    InvoicePlanerHooks() = {};
}

// Checks the two conversions between memo lines and the stored text without a database or a
// window. Blank lines are lost on the way, so the text gives back the cleaned list rather than the
// typed one.
TEST(PlannerProfileLines, MemoLinesAreKeptTrimmedAndSplitBack) {
    EXPECT_EQ(PlannerProfileLines({" Name=FullName ", "", "  ", "Isbn=Code"}), "Name=FullName;Isbn=Code;");
    // Two semicolons in a row produce no empty line, and neither does the one at the end.
    EXPECT_EQ(PlannerProfileLinesOf("Name=FullName;;Isbn=Code;"), (std::vector<std::string>{"Name=FullName", "Isbn=Code"}));
    EXPECT_TRUE(PlannerProfileLinesOf("").empty());
}

} // namespace
