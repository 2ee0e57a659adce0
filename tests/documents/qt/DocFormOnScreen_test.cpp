// The document form on screen through the Qt presenter (offscreen
// platform): a draft opened by id for editing shows its header and rows;
// the note typed into its edit and Ok write the header; the discount
// command of its rows opens the discount list and applies the chosen one.

#include "core/data/csBDEQuery.h"
#include "documents/DocumentSettings.h"
#include "core/data/csDialog.h"
#include "documents/DocumentsFixture.h"
#include "documents/SprEditWindow.h"
#include "documents/forms/FrmDoc.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/LocalTable.h"
#include "documents/csDocument.h"
#include "platform/db/LocalDatabase.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/DocRowKart.h"
#include "documents/forms/DocInvoiceNoActual.h"
#include "platform/ui/EditControls.h"
#include "equipment/csScale.h"
#include "equipment/csScaner.h"
#include "platform/devices/DisplayScaleSimulators.h"
#include "goods/ShopSprPanelCode.h"
#include "ui/base/EditCtrl.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "references/SystemAnyTables.h"
#include "support/KeyStrokes.h"
#include "support/TempDir.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/grids/DBToolBar.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace qx::ui;

namespace {

// These tests run the document form as a user would, through real Qt widgets, and then read the
// database to see what was stored. Each test queues a callback with app().post and then calls
// OpenDoc, which shows the form; the callback runs while the form is open, types and clicks, and
// closes it so that OpenDoc returns. Where a command opens a second window, another callback is
// queued inside the first before the command is clicked. The tests share one stored document, the
// local tables in a temporary folder and the global MainShop, all prepared anew for each test.
class DocFormOnScreen : public DocumentsFixture {
protected:
    // Leaves exactly one document, number 1 of kind 15, with one row of goods 700. A test that
    // changes the kind in the database afterwards has to call makeShop and then set MainShop and
    // TempDir again, as both belong to the shop object made here.
    void SetUp() override {
        DocumentsFixture::SetUp();
        // The application is reset before the presenter is made, and in TearDown before it is
        // destroyed, so a presenter is there for as long as windows made through it.
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        MainShop = shop.get();
        // The rows of an edited document are kept in the local tables.
        shop->TempDir = temp.path().string() + "/";
        // Window layouts are kept in the home folder's profile files: a
        // folder of the test's own, not the user's home.
        setenv("QUAXEL_HOME", temp.path().c_str(), 1);
        // The database gets the same folder as shop->TempDir. RegisterLocalDatabase takes a plain
        // pointer, so ownership stays with the fixture.
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        // 905 is the number that kind 15 carries in IdRights below, so this entry is what gives
        // the test user rights over the document.
        user.Rights.SetText("905=,1,14,\r\n");
        // Rows go before the headers they point to through IdDoc, here and in TearDown.
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM Type_oper");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (1, 'SKL', 'Склад', 1, 0)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (2, 'POST', 'Поставщики', 0, 0)");
        exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights) VALUES (15, 'Приход', '+', 0, 1, 905)");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (700, 'A7', 'Мыло', 0)");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, IdMoves, Status, Summa) VALUES (1, '10.03.2024', '5', 1, "
             "2, 15, 0, 30)");
        // 3 x 10 = 30 agrees with the Summa of the header. The sums expected in the tests below
        // start from this quantity and price.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (1, 1, 700, 3, 10, 30)");
    }
    // Takes things down in the reverse order of SetUp. Type_oper is left filled, as SetUp empties
    // it before inserting; goods, shops and prices that a test adds for itself are removed by that
    // test.
    void TearDown() override {
        app().reset();
        presenter.reset();
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM Moves WHERE Id = 15");
        exec("DELETE FROM Label WHERE Id = 700");
        // The name is unregistered before the object goes, otherwise DBTEMP would lead to a
        // destroyed database.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        unsetenv("QUAXEL_HOME");
        DocumentsFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
    // Declared before local, so by the reverse order of destruction the folder object outlives the
    // database that keeps its files there.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(DocFormOnScreen, AnEditedNoteIsWrittenByOk) {
    // -1 can't be a row count, so a grid whose view was not found is told apart from an empty one.
    int rowsShown = -1;
    // Queued before OpenDoc because that call does not return until the form is closed. Capturing
    // locals by reference is sound for the same reason: the callback runs inside OpenDoc, while
    // they still exist.
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        if (QTableView* view = qt::gridBandView(presenter->widgetOf(*form->grdRows), 1))
            rowsShown = view->model()->rowCount();
        ASSERT_NE(qobject_cast<QLineEdit*>(presenter->widgetOf(*form->pnlPrim->CodeEdit())), nullptr);
        // The edited document opens on its rows; Ctrl+F3 goes back to the
        // header (no costs page here), where the note is typed key by key.
        auto* tabs = qobject_cast<QTabWidget*>(presenter->widgetOf(*form->pgc));
        ASSERT_NE(tabs, nullptr);
        // The page is checked twice, in the form's own state and in the text of the current Qt
        // tab, so a change that reaches only one of them fails the test.
        EXPECT_EQ(form->ShownPage(), dpRows);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QString::fromUtf8("Спецификация"));
        // Strokes go to the control that has the focus, so the focus is set before the keys are
        // sent.
        form->grdRows->setFocus();
        test::strokeOnScreen(*presenter, *form, {test::stroke(Qt::Key_F3, vk::F3, Qt::ControlModifier)});
        EXPECT_EQ(form->ShownPage(), dpHeader);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QString::fromUtf8("Заголовок"));
        // The stored header has no note, so nothing needs to be erased and the typed text is the
        // whole note.
        form->pnlPrim->CodeEdit()->setFocus();
        test::strokeOnScreen(*presenter, *form, test::typed(QString::fromUtf8("с экрана")));
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_EQ(rowsShown, 1);
    // TRIM takes off padding blanks, so that only the note itself is compared.
    EXPECT_EQ(value("SELECT TRIM(Prim) FROM Main WHERE Id = 1").asString(), "с экрана");
}

TEST_F(DocFormOnScreen, APaymentTermTypedOnScreenIsWrittenByOk) {
    // The kind is changed before makeShop, so that the new shop object reads it with the payment
    // term switched on.
    exec("UPDATE Moves SET UseSrokOpl = 1 WHERE Id = 15");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        // An edited document opens on its rows: focusing the term shows the
        // header page.
        ASSERT_TRUE(form->FocusControl(form->edtSrokOpl));
        ASSERT_NE(presenter->widgetOf(*form->edtSrokOpl), nullptr);
        // Emptied first, so that the ten typed characters make up the whole date whatever the edit
        // held on opening.
        form->edtSrokOpl->setText("");
        // Typed key by key, as a person does.
        test::strokeOnScreen(*presenter, *form, test::typed(QString::fromUtf8("20.03.2024")));
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    // The first ten characters are the dd.mm.yyyy part; a time after the date, if the value has
    // one, is not compared.
    EXPECT_EQ(value("SELECT SrokOpl FROM Main WHERE Id = 1").asString().substr(0, 10), "20.03.2024");
    exec("UPDATE Moves SET UseSrokOpl = 0 WHERE Id = 15");
}

// Applies a 20 percent discount to the row: 10 less 20 percent is 8, and 3 x 8 = 24. Both the
// price and the sum of the stored row have to follow.
TEST_F(DocFormOnScreen, TheDiscountCommandChoosesFromTheDiscountList) {
    // DiscountList has to exist before the statements below can empty and fill it.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM DiscountList");
    exec("INSERT INTO DiscountList (Id, Name, nPrice, PercentSkid, Status) VALUES (4, 'Праздничная', 0, 20, 0)");
    exec("UPDATE Moves SET UseCena1 = 1, IdShop = 1 WHERE Id = 15");
    exec("INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)");
    // The shop price equals the price in the row, so the discount gives 8 whichever of the two it
    // is taken from.
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (700, 1, 10)");
    // The business object reads the changed kind afresh.
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    bool listShown = false;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        // Ties the command to the rows: the menu that holds it must be the one the grid opens.
        EXPECT_EQ(form->grdRows->popupMenu(), form->pmRows);
        // The list answers on screen: Enter on its row chooses it.
        app().post([&] {
            auto* list = dynamic_cast<TfrmSprEditForm*>(app().findForm("frmSprEditForm"));
            ASSERT_NE(list, nullptr);
            listShown = presenter->widgetOf(*list) != nullptr && list->visible();
            list->grd->setFocus();
            test::strokeOnScreen(*presenter, *list, {test::stroke(Qt::Key_Return, vk::Return)});
        });
        // The click returns only after the list is closed, which the callback queued above does
        // with Enter. The Ok on the next line therefore saves a row already discounted.
        form->itemDiscount->click();
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_TRUE(listShown);
    // The casts fix two decimals, so the text compared does not depend on the scale of the stored
    // columns.
    EXPECT_EQ(value("SELECT CAST(Cena AS NUMERIC(9,2)) || ';' || CAST(Summa AS NUMERIC(9,2)) FROM Doc WHERE IdDoc = 1")
                  .asString(),
              "8.00;24.00");
    // TearDown knows nothing of the price and the shop, so they are removed here and the next test
    // can insert the same ids.
    exec("DELETE FROM LabelCena WHERE IdLabel = 700");
    exec("DELETE FROM Shops WHERE Id = 1");
}

TEST_F(DocFormOnScreen, TheRowCardTakesARemarkTypedKeyByKey) {
    // Set on the present shop object and before OpenDoc, so the setting is in force when the row
    // card opens.
    shop->Service<TDocumentSettings>().UseDocRowPrim = true;
    exec("DELETE FROM SprPrim");
    // The reference list holds a different remark from the one typed, so the text found in the row
    // at the end can only have come from the keyboard.
    exec("INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (91, 12, 'Хрупкое')");
    bool cardShown = false;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        // The row card answers on screen: a remark of the user's own.
        app().post([&] {
            auto* card = dynamic_cast<TfrmDocRowKart*>(app().findForm("frmDocRowKart"));
            ASSERT_NE(card, nullptr);
            // The card being on screen is not enough: the remark panel inside it must be visible
            // as well.
            cardShown = presenter->widgetOf(*card) != nullptr && card->visible() && card->pnlInputPrim->visible();
            card->pnlPrim->CodeEdit()->setFocus();
            test::strokeOnScreen(*presenter, *card, test::typed(QString::fromUtf8("бережно")));
            qobject_cast<QPushButton*>(presenter->widgetOf(*card->BtnOk1))->click();
        });
        // Opens the row card and waits for it, so the remark is in the row before the form's Ok
        // writes the document.
        form->itemEditKol->click();
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_TRUE(cardShown);
    EXPECT_EQ(value("SELECT TRIM(Prim) FROM Doc WHERE IdDoc = 1").asString(), "бережно");
    exec("DELETE FROM SprPrim");
}

// The scale reports 1250.4 grams and the quantity grows by 1.25, so the weight is turned into
// thousands of grams and the odd 0.4 is dropped: 1.2504 would miss the 1e-9 tolerance. The row's 3
// becomes 4.25.
TEST_F(DocFormOnScreen, TheStarKeyOfTheRowCardAddsTheWeightOnTheScale) {
    qx::devices::RegisterDisplayScaleSimulators();
    // The simulators are allowed before the scale is connected, as the driver is chosen by then.
    // The permission is global to the process, so it is withdrawn at the end of the test.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    TcsEquipment equipment;
    equipment.Scale->Model = 4;  // CAS AD: grams
    equipment.Scale->Params.Port = "COM2";
    equipment.Scale->SetPresent(true);
    equipment.Scale->SetConnected(true);
    ASSERT_TRUE(equipment.Scale->GetConnected());
    // The cast to a reference throws if the driver is not a simulator, so a weight can't be set on
    // any other kind of driver.
    dynamic_cast<qx::devices::ScaleDriverSimulator&>(*equipment.Scale->Driver).Weight = 1250.4;
    // ProgramEquipment is a global that points to a local object for the length of this test. The
    // old pointer goes back before that object leaves its scope.
    TcsEquipment* previous = ProgramEquipment;
    ProgramEquipment = &equipment;
    double before = -1, after = -1;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        app().post([&] {
            auto* card = dynamic_cast<TfrmDocRowKart*>(app().findForm("frmDocRowKart"));
            ASSERT_NE(card, nullptr);
            card->edtKol->setFocus();
            before = card->edtKol->GetValue();
            // Only this key lies between the two readings, so their difference is what the star
            // added.
            test::strokeOnScreen(*presenter, *card, test::typed(QString::fromUtf8("*")));
            after = card->edtKol->GetValue();
            qobject_cast<QPushButton*>(presenter->widgetOf(*card->BtnOk1))->click();
        });
        form->itemEditKol->click();
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    ProgramEquipment = previous;
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    EXPECT_NEAR(after - before, 1.25, 1e-9);
    // Compared with the value the card showed, which proves that the weighed quantity went through
    // the row and the form into the database unchanged.
    EXPECT_NEAR(value("SELECT Kol FROM Doc WHERE IdDoc = 1").asDouble(), after, 1e-9);
}

TEST_F(DocFormOnScreen, PacketInputShowsTheGoodsCardAndEscClosesIt) {
    // The header passes its checks: the kind names its corresponding object.
    exec("UPDATE Moves SET CorrOper = '2' WHERE Id = 15");
    exec("UPDATE Type_oper SET Status = 0");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    // The flags start false and the count at -1, so a callback that never ran, or stopped early,
    // fails the checks after OpenDoc.
    bool cardShown = false, cardGone = false;
    int goodsShown = -1;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        app().post([&] {
            auto* card = dynamic_cast<TfrmDocLargeKart*>(app().findForm("frmDocLargeKart"));
            ASSERT_NE(card, nullptr);
            cardShown = presenter->widgetOf(*card) != nullptr && card->visible();
            if (QTableView* view = qt::gridBandView(presenter->widgetOf(*card->grdLAbel), 1))
                goodsShown = view->model()->rowCount();
            // Esc has to close the card, since the click on itemPacketVvod below waits for it.
            test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Escape, vk::Escape)});
        });
        form->itemPacketVvod->click();
        auto* card = app().findForm("frmDocLargeKart");
        // The card may be kept hidden for later use instead of being destroyed, so a missing
        // window and an invisible one both count as closed.
        cardGone = !card || !card->visible();
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnCancel1))->click();
    });
    OpenDoc(*shop, 1, false);
    // The goods card is shared between calls and outlives the form, so it is freed here, while the
    // shop and the presenter still exist.
    FreeSharedLargeKart();
    // No message may have been shown on the way; if one was, its text is printed with the failure.
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front());
    EXPECT_TRUE(cardShown);
    // Goods 700 is the one item the card has to list.
    EXPECT_EQ(goodsShown, 1);
    EXPECT_TRUE(cardGone);
    // Looking through the goods and closing the card must leave the document with its single row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 1").asInt64(), 1);
    exec("UPDATE Moves SET CorrOper = NULL WHERE Id = 15");
}

// Three windows are open at once here: the form, the goods card and the row card. Each callback
// queues the next one before the action that opens the next window. Goods 700 is already in the
// document with 3, and 7 is typed: the row ends at 7, not 10, and no second row appears.
TEST_F(DocFormOnScreen, EnterInTheGoodsCardTakesTheQuantityTypedInTheRowCard) {
    exec("UPDATE Moves SET CorrOper = '2' WHERE Id = 15");
    exec("UPDATE Type_oper SET Status = 0");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    bool rowKartShown = false;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        app().post([&] {
            auto* card = dynamic_cast<TfrmDocLargeKart*>(app().findForm("frmDocLargeKart"));
            ASSERT_NE(card, nullptr);
            app().post([&] {
                auto* rowKart = dynamic_cast<TfrmDocRowKart*>(app().findForm("frmDocRowKart"));
                ASSERT_NE(rowKart, nullptr);
                rowKartShown = rowKart->visible();
                // The quantity typed over the old one, key by key.
                rowKart->edtKol->setFocus();
                std::vector<test::KeyStroke> keys = {test::stroke(Qt::Key_End, vk::End)};
                // Twelve presses are more than the old quantity has characters; those left over
                // find an empty edit and change nothing.
                for (int i = 0; i < 12; ++i) keys.push_back(test::stroke(Qt::Key_Backspace, vk::Back));
                for (const test::KeyStroke& k : test::typed(QString::fromUtf8("7"))) keys.push_back(k);
                test::strokeOnScreen(*presenter, *rowKart, keys);
                qobject_cast<QPushButton*>(presenter->widgetOf(*rowKart->BtnOk1))->click();
            });
            card->grdLAbel->setFocus();
            test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Return, vk::Return)});
            // Sent after the Enter stroke has returned, when the row card is closed, so Esc
            // reaches the goods card and not the row card.
            test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Escape, vk::Escape)});
        });
        form->itemPacketVvod->click();
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    OpenDoc(*shop, 1, false);
    FreeSharedLargeKart();
    EXPECT_TRUE(rowKartShown);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 1").asInt64(), 1);
    EXPECT_EQ(value("SELECT CAST(Kol AS INTEGER) FROM Doc WHERE IdDoc = 1").asInt64(), 7);
    exec("UPDATE Moves SET CorrOper = NULL WHERE Id = 15");
}

// Of the 3 ordered, 2 are typed as no longer needed, which leaves 3 - 2 = 1 in the reserve field,
// and the 2 is stored with the row.
TEST_F(DocFormOnScreen, TheQuantityNoLongerOrderedIsTypedKeyByKey) {
    exec("UPDATE Moves SET IsInvoice = 1 WHERE Id = 15");
    // The list of rights gains 23 over the one from SetUp. It is changed before makeShop, so the
    // new shop starts with it.
    user.Rights.SetText("905=,1,14,23,\r\n");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    double reserve = -1;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        app().post([&] {
            auto* dialog = dynamic_cast<TfrmDocInvoiceNoActual*>(app().findForm("frmDocInvoiceNoActual"));
            ASSERT_NE(dialog, nullptr);
            dialog->edtNoActual->setFocus();
            std::vector<test::KeyStroke> keys = {test::stroke(Qt::Key_End, vk::End)};
            for (int i = 0; i < 8; ++i) keys.push_back(test::stroke(Qt::Key_Backspace, vk::Back));
            for (const test::KeyStroke& k : test::typed(QString::fromUtf8("2"))) keys.push_back(k);
            test::strokeOnScreen(*presenter, *dialog, keys);
            qobject_cast<QPushButton*>(presenter->widgetOf(*dialog->BtnOk1))->click();
            // Read after Ok, when the typed number has been taken in. The dialog still exists, as
            // the click that opened it has not returned yet.
            reserve = dialog->edtKolRes->valueOr0();
        });
        form->itemInvoiceNoActual->click();
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_DOUBLE_EQ(reserve, 1);
    EXPECT_EQ(value("SELECT CAST(KolNoActual AS INTEGER) FROM Doc WHERE IdDoc = 1").asInt64(), 2);
    exec("UPDATE Moves SET IsInvoice = 0 WHERE Id = 15");
}

// The goods of a row are changed from 700 to 800. The new catalogue price 12.5 replaces 10, the
// quantity 3 stays, the sum becomes 3 x 12.5 = 37.5 and the unit of the new goods appears beside
// the quantity.
TEST_F(DocFormOnScreen, TheRowCardPricesAnotherGoodsCodeTypedKeyByKeyFromTheCatalogue) {
    exec("UPDATE Moves SET UseCena1 = 1, TypeCena1 = 0, IdShop = 1, CenaRound = 2 WHERE Id = 15");
    exec("INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)");
    exec("INSERT INTO Label (Id, Code, FullName, Status, Ed) VALUES (800, 'B8', 'Сода', 0, 'кг')");
    // Only goods 800 get a catalogue price. Had the same code been priced again, the 10 of goods
    // 700 would have had nothing in the catalogue to come from.
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (800, 1, 12.5)");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    double cenaBefore = -1, cenaAfter = -1, summaAfter = -1, cenaBack = -1;
    std::string kolText;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        app().post([&] {
            auto* card = dynamic_cast<TfrmDocRowKart*>(app().findForm("frmDocRowKart"));
            ASSERT_NE(card, nullptr);
            cenaBefore = card->edtCena->GetValue();
            // Leaving the panel with the same code keeps the row's price.
            card->pnlLabel->CodeEdit()->setFocus();
            test::strokeOnScreen(*presenter, *card, {test::stroke(Qt::Key_Tab, vk::Tab)});
            cenaBack = card->edtCena->GetValue();
            card->pnlLabel->CodeEdit()->setFocus();
            // Two presses, one for each character of the old code A7.
            test::strokeOnScreen(*presenter, *card,
                                 {test::stroke(Qt::Key_Backspace, vk::Back), test::stroke(Qt::Key_Backspace, vk::Back)});
            // Leaving the edit with Tab is what makes the panel look the code up, so the price and
            // sum are read only after that stroke.
            test::strokeOnScreen(*presenter, *card, test::typed(QString("B8")) + test::stroke(Qt::Key_Tab, vk::Tab));
            cenaAfter = card->edtCena->GetValue();
            summaAfter = card->edtSumma->GetValue();
            kolText = card->lblKol->caption();
            qobject_cast<QPushButton*>(presenter->widgetOf(*card->BtnOk1))->click();
        });
        // The navigator's edit lets another goods item be chosen.
        form->DBNavigator11->BtnClick(nbEdit1);
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_EQ(cenaBefore, 10);
    EXPECT_EQ(cenaBack, 10);
    EXPECT_EQ(cenaAfter, 12.5);
    EXPECT_EQ(summaAfter, 37.5);
    EXPECT_EQ(kolText, "3 кг");
    // The goods id is read along with the price and the sum, which shows that the row itself was
    // changed over to goods 800.
    EXPECT_EQ(value("SELECT IdLabel || ';' || CAST(Cena AS NUMERIC(9,2)) || ';' || CAST(Summa AS NUMERIC(9,2)) FROM Doc "
                    "WHERE IdDoc = 1")
                  .asString(),
              "800;12.50;37.50");
    exec("DELETE FROM LabelCena WHERE IdLabel = 800");
    exec("DELETE FROM Label WHERE Id = 800");
    exec("DELETE FROM Shops WHERE Id = 1");
}

TEST_F(DocFormOnScreen, RowsMarkedBySpaceAreDeletedAndTheSavedDocumentHoldsWhatTheGridShowed) {
    exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (701, 'A8', 'Паста', 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (2, 1, 701, 1, 5, 5)");
    int shownRows = -1;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        // Puts the local table on its first row, the one with goods 700, so that Space marks that
        // row.
        form->Document->LocalTable()->first();
        form->grdRows->setFocus();
        test::strokeOnScreen(*presenter, *form, {test::stroke(Qt::Key_Space, vk::Space)});
        form->itemDeleteAllRow->click();
        QWidget* grid = presenter->widgetOf(*form->grdRows);
        QTableView* view = qobject_cast<QTableView*>(grid);
        // The grid's widget may be the table view itself or a frame around it, so the view is
        // looked for in both places.
        if (!view && grid) view = grid->findChild<QTableView*>();
        if (view) shownRows = view->model()->rowCount();
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_EQ(shownRows, 1);
    // LIST joins the ids of all rows with commas, so a row that survived the deletion would show
    // up in the text.
    EXPECT_EQ(value("SELECT LIST(IdLabel) FROM Doc WHERE IdDoc = 1").asString(), "701");
    exec("DELETE FROM Label WHERE Id = 701");
}

// The navigator's filter toggle clicked on screen shows the fragment edit
// with the caret in it; the fragment typed key by key narrows the grid, the
// toggle clicked again shows every row.
TEST_F(DocFormOnScreen, TheFragmentFilterIsToggledAndTypedOnScreen) {
    exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (701, 'A8', 'Паста', 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (2, 1, 701, 1, 5, 5)");
    // Takes three counts in turn: before the filter, with the fragment typed and after the filter
    // is switched off.
    std::vector<int> shown;
    bool editShown = false, editFocused = false, editHidden = false;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        auto rows = [&] {
            QWidget* grid = presenter->widgetOf(*form->grdRows);
            QTableView* view = qobject_cast<QTableView*>(grid);
            if (!view && grid) view = grid->findChild<QTableView*>();
            return view ? view->model()->rowCount() : -1;
        };
        shown.push_back(rows());
        auto* toggle = qobject_cast<QToolButton*>(presenter->widgetOf(*form->DBNavigator11->Buttons(nbFilter1)));
        ASSERT_NE(toggle, nullptr);
        toggle->click();
        QWidget* edit = presenter->widgetOf(*form->edtFilter);
        editShown = edit && edit->isVisible();
        editFocused = form->activeControl() == form->edtFilter;
        // No setFocus here: the toggle itself has to bring the caret into the edit. The fragment
        // is in small letters and must still find 'Паста' while leaving out 'Мыло', so case does
        // not matter.
        test::strokeOnScreen(*presenter, *form, test::typed(QString::fromUtf8("па")));
        shown.push_back(rows());
        toggle->click();
        editHidden = edit && !edit->isVisible();
        shown.push_back(rows());
        // Nothing was changed, so the form is closed by its modal result without going through a
        // button.
        form->setModalResult(mr::Cancel);
    });
    OpenDoc(*shop, 1, false);
    EXPECT_TRUE(editShown);
    EXPECT_TRUE(editFocused);
    EXPECT_TRUE(editHidden);
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 2}));
    exec("DELETE FROM Label WHERE Id = 701");
}

TEST_F(DocFormOnScreen, ARowTypedKeyByKeyIntoTheCardFromTheNavigatorIsSaved) {
    exec("INSERT INTO Label (Id, Code, FullName, Status, Ed) VALUES (800, 'B8', 'Сода', 0, 'кг')");
    // The stored row keeps clear of the ids that new rows get.
    exec("UPDATE Doc SET Id = 900001 WHERE Id = 1");
    std::vector<std::string> shownBoxes;
    // Records the text of each message and gives the default answer, so no box waits for a user.
    // The texts are added to the failures below, where they tell why a card or the form refused.
    MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        shownBoxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    int gridRows = -1;
    bool cardShown = false;
    double typedKol = -1;
    app().post([&] {
        auto* form = dynamic_cast<TfrmDoc*>(app().findForm("frmDoc"));
        ASSERT_NE(form, nullptr);
        app().post([&] {
            auto* card = dynamic_cast<TfrmDocRowKart*>(app().findForm("frmDocRowKart"));
            ASSERT_NE(card, nullptr);
            cardShown = presenter->widgetOf(*card) != nullptr && card->visible();
            // A new row starts on the goods code; Tab goes on to the quantity.
            card->pnlLabel->CodeEdit()->setFocus();
            // The second Tab leaves the quantity edit, so that the typed 4 is taken in before the
            // value is read.
            test::strokeOnScreen(*presenter, *card,
                                 test::typed(QString("B8")) + test::stroke(Qt::Key_Tab, vk::Tab) +
                                     test::typed(QString("4")) + test::stroke(Qt::Key_Tab, vk::Tab));
            typedKol = card->edtKol->GetValue();
            qobject_cast<QPushButton*>(presenter->widgetOf(*card->BtnOk1))->click();
            // A card that refused stays open: it is closed so the test cannot hang.
            if (card->modalResult() == mr::None) card->setModalResult(mr::Cancel);
        });
        form->DBNavigator11->BtnClick(nbInsert1);
        // Counted after the insert command has returned, when the row card is closed: the stored
        // row and the new one make 2.
        gridRows = form->grdRows->rowCount();
        qobject_cast<QPushButton*>(presenter->widgetOf(*form->BtnOk1))->click();
        // The same guard for the form: if Ok was refused, OpenDoc returns false and the test fails
        // with the messages instead of waiting.
        if (form->modalResult() == mr::None) form->setModalResult(mr::Cancel);
    });
    // The result is kept so that the former message handler is back in place before the checks
    // begin.
    const bool saved = OpenDoc(*shop, 1, false);
    SetMessageHandler(previous);
    std::string boxesText;
    for (const auto& b : shownBoxes) boxesText += b + " | ";
    EXPECT_TRUE(saved) << boxesText;
    EXPECT_TRUE(cardShown);
    EXPECT_EQ(typedKol, 4) << boxesText;
    EXPECT_EQ(gridRows, 2) << boxesText;
    // The inner query sorts by goods, which gives LIST a fixed order to join in: the old row with
    // 3 first, then the new one with 4.
    EXPECT_EQ(value("SELECT LIST(IdLabel || ':' || CAST(Kol AS INTEGER), ' ') FROM (SELECT IdLabel, Kol FROM Doc WHERE "
                    "IdDoc = 1 ORDER BY IdLabel)")
                  .asString(),
              "700:3 800:4");
    exec("DELETE FROM Label WHERE Id = 800");
}

} // namespace
