// The document register's stock commands, and where the modules' commands
// stand in the register.

#include "warehouse/WarehouseReestr.h"

#include "costing/ShopCalculation.h"
#include "documents/ReestrCommandsFixture.h"
#include "logistics/ExpeditionSettings.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "warehouse/CellRevision.h"
#include "goods/ShopSprPanelCode.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Adds an order kind and a typical operation to the register fixture, and puts back the shop's
// switches that the tests turn on, as these live outside any one register window.
class WarehouseReestrTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        // Kind 3 is marked as an invoice kind, which the tests of order commands rely on. Without
        // an operation that has LetManualOperByDoc set, the commands for entries by hand would
        // have nothing to be offered for.
        db->exec({"INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice) VALUES (3, 'Заказ', '-', 0, 1)",
                  // Entries by hand are offered while a typical operation allows them.
                  "INSERT INTO Codop (Id, Name, LetManualOperByDoc) VALUES (1, 'Вручную', 1)"});
    }
    void TearDown() override {
        // The loop walks a copy of the form list, because freeing a form may change the list
        // itself. Only the dialogs of the revision by compartment are freed here.
        for (Form* f : std::vector<Form*>(app().forms()))
            if (dynamic_cast<TfrmReestrCellRevision*>(f)) f->free();
        // One chained assignment turns off both switches. It runs before the base TearDown, while
        // shop can still be used.
        shop->UseKartByCell = shop->Service<TExpeditionSettings>().UseExpedition = false;
        shop->MovesForUseScannerAccept = "";
        ReestrCommandsFixture::TearDown();
    }
    // The value read is dropped. Both calls address the same section and name, and the write comes
    // last, so Value is what later readers of the setting get.
    void setting(const char* Section, const char* Name, const std::string& Value) {
        std::string unused;
        settings.ReadString(Section, Name, unused, "", "x");
        settings.WriteValue(Section, Name, Value, "");
    }
};

// Every command, the register's own and the modules', by name and caption
// in the order the popup menu and the bar show them.
TEST_F(WarehouseReestrTest, TheRegistersCommandsKeepTheirPlaces) {
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> popup, bar;
    // Items without a name are left out, so only named commands are held to their places.
    // Visibility is not looked at: a hidden command is listed like a shown one.
    for (const MenuItem* i : w->SprPopup->items().items())
        if (!i->name().empty()) popup.push_back(i->name() + "=" + i->caption());
    for (const Control* b : w->Commands->pnlBar->children())
        bar.push_back(b->name() + "=" + static_cast<const Button*>(b)->caption());
    // The lists are compared whole, so an added, removed, renamed or swapped command fails the
    // test. A new command needs its line here at the place where it stands in the menu.
    EXPECT_EQ(popup, (std::vector<std::string>{
                         "itemEditHeader=Редактирование заголовка",
                         "itemUnLock=Снять блокировку с документа",
                         "itemStatus=Изменить статус",
                         "itemPacketDelDoc=Пакетное удаление документов",
                         "itemEnter=Просмотр документа",
                         "itemEditAnyFields=Редактирование дополнительной информации",
                         "itemCloseDoc=Закрыть (открыть) документ",
                         "itemRecalcNalog=Пересчитать налоги",
                         "itemPrintChek=Печать чека",
                         "itemCheckKoltek=Проверка целостности документа",
                         "itemGenOper=Генерация проводок по документу",
                         "itemOperByDoc=Проводки по документу",
                         "miBudgetInfo=Ввод информации для Бюджетирования",
                         "miMakeStorehouseOrders=Сформировать распоряжения на сборку",
                         "miMakeStorehouseIn=Формирование распоряжений на приемку товара",
                         "miMakeDocOutByIn=Сформировать накладные на отгрузку",
                         "itemReDocInByBatch=Переформировать параллельную картотеку по приходу",
                         "itemReDocInByBatchByLast=Авто-подбор карточек для приходных документов",
                         "itemReDocOutByBatch=Переформировать параллельную картотеку по расходу",
                         "itemAssignDocInByBatch=Распределение приходного документа по партиям",
                         "itemAssignDocOutByBatch=Распределение расходного документа по партиям",
                         "itemShopScannerAccept=Подтверждение количества ТМЦ в накладной",
                         "itemExpedition=Формирование документов  на отдел экспедиции",
                         "itemMakeFactoryDoc=Сформировать документ \"Списание в производство\"",
                         "itemCellRevision=Сформировать документ по отсеку",
                         "itemInvoice=Работа с заказами",
                         "itemPlat=Платежи",
                         "itemTextImport=Импорт из текстового файла",
                         "itemRecalcPrice1=Пересчитать цены прайса по накладной",
                         "itemRecalcPrice2=Задать наценку цен прайса по накладной",
                         "itemRecalcPrice2V=Задать наценку цен прайса в валюте",
                     }));
    EXPECT_EQ(bar, (std::vector<std::string>{
                       "btnShowPretension=Претензия",
                       "btnInputAlcohol=Алкоголь",
                       "btnMakeStoreHouseOrders=Создать расп. на сборку",
                       "btnMakeStoreHouseIn=Создать расп. на приемку",
                       "btnCorrectCF=Корректировочные СФ",
                       "btnImportBankPP=Импорт из КлиентБанка",
                   }));
}

// What the modules' commands show for the register's kind (1 outgoing, 2
// incoming, 3 a customer order) with their parts of the enterprise off or
// on: the batches and their scheme, the kinds of the settings, cells,
// expedition, scanner, production, claims, budget and alcohol rights, the
// entries of orders.
TEST_F(WarehouseReestrTest, TheModulesCommandsFollowTheKindAndTheSettings) {
    // The shown commands are gathered in this order, so each expected list below has to follow it.
    // Commands not named here are not checked.
    const char* names[] = {"itemGenOper", "itemOperByDoc", "miBudgetInfo", "btnShowPretension", "btnInputAlcohol",
                           "itemReDocInByBatch", "itemReDocInByBatchByLast", "itemReDocOutByBatch",
                           "itemAssignDocInByBatch", "itemAssignDocOutByBatch", "itemShopScannerAccept",
                           "itemExpedition", "itemMakeFactoryDoc", "itemCellRevision"};
    // The flag on switches all the parts together; scheme and entriesOfOrders each vary one
    // setting on top of it. For kind 2, scheme adds only itemReDocOutByBatch. For kind 3,
    // entriesOfOrders adds only itemGenOper and itemOperByDoc.
    const struct {
        int kind;
        bool on, scheme, entriesOfOrders;
        std::vector<std::string> shown;
    } cases[] = {
        {1, false, false, false, {}},
        {1, true, false, false,
         {"itemGenOper", "itemOperByDoc", "miBudgetInfo", "btnShowPretension", "btnInputAlcohol", "itemReDocOutByBatch",
          "itemAssignDocOutByBatch", "itemShopScannerAccept", "itemMakeFactoryDoc", "itemCellRevision"}},
        {2, true, false, false,
         {"itemGenOper", "itemOperByDoc", "miBudgetInfo", "btnShowPretension", "btnInputAlcohol", "itemReDocInByBatch",
          "itemReDocInByBatchByLast", "itemAssignDocInByBatch", "itemShopScannerAccept", "itemMakeFactoryDoc"}},
        {2, true, true, false,
         {"itemGenOper", "itemOperByDoc", "miBudgetInfo", "btnShowPretension", "btnInputAlcohol", "itemReDocInByBatch",
          "itemReDocInByBatchByLast", "itemReDocOutByBatch", "itemAssignDocInByBatch", "itemShopScannerAccept",
          "itemMakeFactoryDoc"}},
        {3, true, false, false,
         {"miBudgetInfo", "btnShowPretension", "btnInputAlcohol", "itemReDocOutByBatch", "itemAssignDocInByBatch",
          "itemExpedition", "itemCellRevision"}},
        {3, true, false, true,
         {"itemGenOper", "itemOperByDoc", "miBudgetInfo", "btnShowPretension", "btnInputAlcohol", "itemReDocOutByBatch",
          "itemAssignDocInByBatch", "itemExpedition", "itemCellRevision"}},
    };
    for (const auto& c : cases) {
        setting("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", c.on ? "1" : "0");
        setting("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", c.scheme ? "1" : "0");
        // The lists name kinds by number: "2,3" here and "1" for outgoing assignment give
        // itemAssignDocInByBatch to kinds 2 and 3 and itemAssignDocOutByBatch to kind 1. In the
        // same way "1,2" for production leaves kind 3 without itemMakeFactoryDoc.
        setting("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "MovesForAssignDocIn", c.on ? "2,3" : "");
        setting("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "MovesForAssignDocOut", c.on ? "1" : "");
        setting("ПРОИЗВОДСТВО", "IdMovesInFactory", c.on ? "1,2" : "");
        // The production settings are read at start-up: read them again.
        shop->Service<TShopCalculation>().ReadSettings(settings);
        setting("ГЕНЕРАЦИЯ_ПРОВОДОК", "DoGenOperByInvoice", c.entriesOfOrders ? "1" : "0");
        shop->UseKartByCell = shop->Service<TExpeditionSettings>().UseExpedition = c.on;
        // Being in the list is not enough for the scanner command: kind 3 is named here too, yet
        // its expected lists have no itemShopScannerAccept.
        shop->MovesForUseScannerAccept = c.on ? "1,2,3" : "";
        TfrmReestr* w = open(c.kind, c.on ? std::vector<int>{1, 2, 3, 4, 320, 322} : std::vector<int>{1});
        ASSERT_NE(w, nullptr);
        // These flags belong to the opened window, so they can be set only after open. Visibility
        // has to be worked out again afterwards, or the answers would still rest on the values
        // from the opening.
        w->Move.LetCellRevision = w->Move.ShowPretension = c.on;
        w->Rights.Budget = w->Rights.InputAlcohol = c.on;
        w->Commands->ReadMenuItemVisible();
        std::vector<std::string> shown;
        for (const char* n : names)
            if (w->Commands->IsVisible(n)) shown.push_back(n);
        // The four values after the list tell which case failed, as "3 1 0 1" for the last one.
        // The check does not stop the loop, so the window is still freed and the other cases run.
        EXPECT_EQ(shown, c.shown) << c.kind << " " << c.on << " " << c.scheme << " " << c.entriesOfOrders;
        w->free();
    }
    // TearDown resets only members of the shop and its services, so these stored settings are
    // turned off here for the tests that follow.
    setting("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", "0");
    setting("ГЕНЕРАЦИЯ_ПРОВОДОК", "DoGenOperByInvoice", "0");
}

TEST_F(WarehouseReestrTest, ReformingBatchesOfOutgoingDocumentsKeepsTheirStock) {
    addDoc(21, 1, 1);
    addDoc(22, 1, 1);
    // The stock with both documents in status 1. The same 46 is expected at the end, so taking a
    // document back to draft and processing it again must cancel out exactly, also for the
    // document whose batches fail.
    ASSERT_DOUBLE_EQ(stock(), 46);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TStockReestrServices s;
    std::vector<std::string> calls;
    s.AssignBatchesForDocOut = [&](int id, bool, std::string& error) {
        // Called while the document is a draft again.
        calls.push_back(std::to_string(id) + ":" + std::to_string(status(id)));
        // Document 22 fails while 21 succeeds, so one run covers both outcomes and shows how the
        // error text travels back to the caller.
        if (id == 22) {
            error = "сбой распределения";
            return false;
        }
        return true;
    };
    w->Marks->MarkRecord(21);
    w->Marks->MarkRecord(22);
    answer = 2;
    const std::vector<std::string> failed = ReestrReDocOutByBatch(*w, s);
    // The second call proves that the run handles every mark, and the zeros are the statuses at
    // the moment of each call. Both documents must be back in status 1 below.
    EXPECT_EQ(calls, (std::vector<std::string>{"21:0", "22:0"}));
    EXPECT_EQ(status(21), 1);
    EXPECT_EQ(status(22), 1);
    EXPECT_DOUBLE_EQ(stock(), 46);
    // The failed document keeps its mark and is listed.
    EXPECT_FALSE(w->Marks->IsMarked(21));
    EXPECT_TRUE(w->Marks->IsMarked(22));
    // Stops here on a wrong count, because the next lines index the first entry. That entry must
    // carry both the service's error and the document's number.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("сбой распределения"), std::string::npos);
    EXPECT_NE(failed[0].find("22"), std::string::npos);
}

TEST_F(WarehouseReestrTest, ReformingBatchesOfIncomingDocumentsTakesDraftsOnly) {
    addDoc(31, 2, 1);
    addDoc(32, 2);
    // Without a payment date the parameter list must have no SROKOPL entry, which the exact
    // comparison below depends on.
    exec("UPDATE Main SET SrokOpl = NULL WHERE Id = 32");
    TfrmReestr* w = open(2);
    TStockReestrServices s;
    std::vector<int> read;
    std::vector<std::vector<std::string>> params;
    s.ReadDocBatches = [&](int id, std::vector<std::string>&, std::string&) {
        read.push_back(id);
        return true;
    };
    s.AssignBatchesForDocIn = [&](int, const std::vector<std::string>& p, const std::vector<std::string>&, int, int,
                                  std::string&) {
        params.push_back(p);
        return true;
    };
    for (int id : {31, 32}) w->Marks->MarkRecord(id);
    answer = 2;
    EXPECT_TRUE(ReestrReDocInByBatch(*w, s).empty());
    // Document 31, added with status 1, is passed over before anything is read. The empty result
    // above shows that passing it over does not count as a failure.
    EXPECT_EQ(read, std::vector<int>{32});
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0], (std::vector<std::string>{"IDDOC=32", "DATEDOC=05.03.2024", "NDOC=32", "IDTYPE=3", "IDSPR=30"}));
    // A mark is removed only when its document was handled, so the one passed over stays marked.
    EXPECT_TRUE(w->Marks->IsMarked(31));
    EXPECT_FALSE(w->Marks->IsMarked(32));
    // With a payment date the list names it.
    exec("UPDATE Main SET SrokOpl = '20.03.2024' WHERE Id = 32");
    // The row is selected after the update, so that it carries the new date; the list built during
    // the run came from the row without one.
    TSelectedRows h = SelectRows(MainConnectionName, "SELECT * FROM Main WHERE Id = 32");
    const std::vector<std::string> p = ReestrBatchParams(h, w->Move);
    EXPECT_NE(std::find(p.begin(), p.end(), "SROKOPL=20.03.2024"), p.end());
}

TEST_F(WarehouseReestrTest, RevisionByCompartmentChecksTheDialogInOrder) {
    // Each of the first three cases lacks one value and gets that value's message. The last lacks
    // all three and gets the section's message, so the section is checked first. A null text
    // stands for accepted input.
    const struct {
        int section, part, end;
        const char* text;
    } cases[] = {
        {0, 1, 5, "Укажите код секции"}, {10, 0, 5, "Укажите отсек"}, {10, 2, 0, "Укажите диапазон стеллажей"},
        {10, 2, 5, nullptr},             {0, 0, 0, "Укажите код секции"},
    };
    for (const auto& c : cases) {
        const auto r = CellRevisionCheck(c.section, c.part, c.end);
        if (!c.text) EXPECT_FALSE(r.has_value());
        else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->Text, c.text);
        }
    }

    addDoc(41, 1);
    TfrmReestr* w = open(1);
    TStockReestrServices s;
    std::vector<std::string> calls;
    // The arguments are joined in the order of the signature, so one string shows both their
    // values and their places.
    s.MakeCellRevisionDoc = [&](int section, int p, int k, int b, int e, std::string&) {
        calls.push_back(std::to_string(section) + " " + std::to_string(p) + " " + std::to_string(k) + " " +
                        std::to_string(b) + " " + std::to_string(e));
        return true;
    };
    // Counts what the open register has loaded, not what the table holds. Document 42 is added
    // after the opening, so the count stays 1 until a refresh and becomes 2 after it, which tells
    // whether the command refreshed the register.
    auto listed = [&] { return w->QueryReestr.recordCount(); };
    ASSERT_EQ(listed(), 1);
    addDoc(42, 1);

    // Cancel: nothing called, nothing refreshed.
    app().responder().whenShown("frmReestrCellRevision").result(mr::Cancel);
    ReestrCellRevision(*w, s);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(listed(), 1);

    // An unknown section code is refused; the dialog stays.
    app().responder().whenShown("frmReestrCellRevision").action([](Form& f) {
        auto& d = static_cast<TfrmReestrCellRevision&>(f);
        d.pnlSection->SetCodeText("999");
        // The compartment and the last rack are filled properly, so the section code is the only
        // reason left for a refusal.
        d.edtPartSection->setValue(2.0);
        d.edtStellageEnd->setValue(5.0);
        d.BtnOk1Click();
    }).result(mr::Cancel);
    // Only the messages of this run may be compared below, so earlier ones are dropped.
    boxes.clear();
    ReestrCellRevision(*w, s);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите код секции"});

    // The first rack 0 with the last 5 is accepted; the register is refreshed.
    // The sections are the records of the section object's own reference.
    exec("DELETE FROM Type_oper WHERE Id = 7");
    // The database is shared by the suite, so any row with this id is deleted before the insert.
    // The dialog gets from IdTypeSection 7 to this row and from its Type_Spr 1 to the reference it
    // offers, which is the 1 expected in the dialog.
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (7, 'SKL7', 'Склады', 1, 0, 1)");
    w->Move.IdTypeSection = 7;
    app().responder().whenShown("frmReestrCellRevision").action([](Form& f) {
        auto& d = static_cast<TfrmReestrCellRevision&>(f);
        EXPECT_EQ(d.pnlSection->IdTypeSpr(), 1);
        d.pnlSection->SetCodeText("10");
        d.edtPartSection->setValue(2.0);
        d.edtStellageEnd->setValue(5.0);
        d.BtnOk1Click();
    });
    ReestrCellRevision(*w, s);
    // The test enters 10, 2 and 5. The 1 and the first rack 0 come from values it does not enter.
    EXPECT_EQ(calls, std::vector<std::string>{"10 2 1 0 5"});
    EXPECT_EQ(listed(), 2);
}

} // namespace
