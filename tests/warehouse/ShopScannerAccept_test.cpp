// Counting a document's goods by scanner.

#include "warehouse/ShopScannerAccept.h"

#include "WarehouseFixture.h"
#include "core/data/ModifySettingU.h"
#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "documents/ReestrCommands.h"
#include "documents/forms/DocFormPlugIns.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "logistics/LinkToTerminalForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Containers.h"
#include "platform/db/LocalDatabase.h"
#include "platform/devices/DataTerminal.h"
#include "support/TempDir.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace qx::ui;

namespace {

// Id and IdLabel get the same number, so a test that needs a row on another label sets IdLabel
// afterwards. The bar code is "46" plus the code, the same scheme SetUp writes into Label. With
// invoice left at 0 the row comes from no order.
TScanRow scanRow(int id, const char* code, double byDoc, int invoice = 0) {
    TScanRow r;
    r.Id = id;
    r.IdLabel = id;
    r.Code = code;
    r.BarCode = std::string("46") + code;
    r.KolByDoc = byDoc;
    r.IdRowInvoice = invoice;
    return r;
}

// Distribute takes row indices and fills each row up to its KolByDoc before moving on. For 4 over
// document quantities 2, 3 and 1 that gives 2, then 2, and nothing for the last row.
TEST(ScanTable, OneScanFillsTheRowsInOrderAndTheLastTakesTheRest) {
    TScanTable t;
    t.Rows = {scanRow(1, "A", 2), scanRow(2, "A", 3), scanRow(3, "A", 1)};
    t.Distribute({0, 1, 2}, 4);
    EXPECT_DOUBLE_EQ(t.Rows[0].Kol, 2);
    EXPECT_DOUBLE_EQ(t.Rows[1].Kol, 2);
    EXPECT_DOUBLE_EQ(t.Rows[2].Kol, 0);
    // The second call goes on from the counts already there: row 0 is full, row 1 lacks 1, and the
    // remaining 4 land on row 2 although its document quantity is 1.
    t.Distribute({0, 1, 2}, 5);
    EXPECT_DOUBLE_EQ(t.Rows[1].Kol, 3);
    EXPECT_DOUBLE_EQ(t.Rows[2].Kol, 4);  // the last takes the rest
    // A row counted over gives its excess back to the next scan's share.
    t.Rows[0].Kol = 3;
    // Row 0 holds 3 against 2, so its extra 1 joins the scanned 1. Row 1 is full and both go to
    // the last row, 4 + 2 = 6. The total grows by exactly the scan, from 10 to 11.
    t.Distribute({0, 1, 2}, 1);
    EXPECT_DOUBLE_EQ(t.Rows[0].Kol, 2);
    EXPECT_DOUBLE_EQ(t.Rows[2].Kol, 6);
}

// SetKol answers whether the quantity was taken and fills the message on refusal. The limit is the
// row's KolByDoc, and reaching it exactly is allowed.
TEST(ScanTable, AnOrderRowIsNeverCountedOverAndCanMoreDecidesTheOthers) {
    struct Case {
        int invoice;
        bool canMore;
        double kol;
        bool taken;
    };
    // With 2 in the document, 3 passes only for a row without an order and with canMore set. The
    // order row (invoice 5) refuses 3 even then, while 2 is accepted in both kinds of row.
    for (Case c : {Case{0, false, 3, false}, Case{0, true, 3, true}, Case{5, true, 3, false}, Case{5, true, 2, true},
                   Case{0, false, 2, true}}) {
        TScanTable t;
        t.Rows = {scanRow(1, "A", 2, c.invoice)};
        std::string message;
        EXPECT_EQ(t.SetKol(0, c.kol, c.canMore, message), c.taken) << c.invoice << c.canMore << c.kol;
        if (!c.taken) {
            EXPECT_EQ(message, "Количество не может быть больше, чем 2");
        }
    }
    // Loading a file is not limited.
    TScanTable t;
    t.Rows = {scanRow(1, "A", 2, 5), scanRow(2, "B", 1)};
    // Lines are matched to rows by goods code. A=7.000 is taken over the document's 2 even on an
    // order row, and C=1 finds no row and is dropped without effect.
    t.LoadLines({0, 1}, {"A=7.000", "B=0", "C=1"});
    EXPECT_DOUBLE_EQ(t.Rows[0].Kol, 7);
    EXPECT_DOUBLE_EQ(t.Rows[1].Kol, 0);
}

// SaveLines writes a row only if its index is in the list and its count is not zero. Row B is
// listed but uncounted, row C is counted but not listed, so just A is written, with three
// decimals.
TEST(ScanTable, SavingWritesTheCountedRowsShown) {
    TScanTable t;
    t.Rows = {scanRow(1, "A", 2), scanRow(2, "B", 1), scanRow(3, "C", 1)};
    t.Rows[0].Kol = 1.5;
    t.Rows[2].Kol = 1;
    EXPECT_EQ(t.SaveLines({0, 1}), std::vector<std::string>{"A=1.500"});
}

TEST(ScanTable, TerminalLinesCountByTheGoodsCodeOfTheirBarCode) {
    TScanTable t;
    t.Rows = {scanRow(1, "A", 2), scanRow(2, "B", 1), scanRow(3, "C", 1), scanRow(4, "A", 1)};
    // Rows 1 and 4 share code A and therefore bar code 46A. DuplicateBarCode returns the repeated
    // code itself, and an empty string when there is none.
    EXPECT_EQ(TShopScannerAccept::DuplicateBarCode(t), "46A");
    // Clearing the bar code removes the duplicate but leaves the goods code A, so this row can
    // still be counted through the other row's bar code below.
    t.Rows[3].BarCode = "";
    EXPECT_EQ(TShopScannerAccept::DuplicateBarCode(t), "");
    // 46Z is known goods that no row of the table has, while 999 is absent here altogether. The
    // two cases end differently: the first is reported, the second is skipped.
    const std::map<std::string, std::string> catalogue = {{"46A", "A"}, {"46B", "B"}, {"46C", "C"}, {"46Z", "Z"}};
    // The lookup is case-sensitive and holds capitals only, so the line "46a;2" can count only
    // because FillFromTerminal passes the code on in upper case. An empty result means that no
    // goods have this code.
    const auto codeOf = [&](const std::string& BarCode) {
        const auto it = catalogue.find(BarCode);
        return it == catalogue.end() ? std::string() : it->second;
    };
    std::vector<std::string> errors;
    int lines = 0;
    TShopScannerAccept::FillFromTerminal(t, {"46a;2", "46B", "46C;x", "46C;0", "999;3", "46Z;1", ";4"}, codeOf, errors,
                                         [&] { ++lines; });
    // The callback runs once for each input line, including the ones that count nothing, such as
    // "999;3" and ";4".
    EXPECT_EQ(lines, 7);
    // Every row of the code grows by the line's quantity.
    EXPECT_DOUBLE_EQ(t.Rows[0].Kol, 2);
    // This row has no bar code of its own now. It still gets 2 because the line's bar code is
    // turned into code A, and both rows of A grow by the full quantity instead of sharing it.
    EXPECT_DOUBLE_EQ(t.Rows[3].Kol, 2);
    EXPECT_DOUBLE_EQ(t.Rows[1].Kol, 1);
    // No number and zero count one each.
    EXPECT_DOUBLE_EQ(t.Rows[2].Kol, 2);
    // A bar code of no goods is passed over; goods outside the document are listed.
    EXPECT_EQ(errors, std::vector<std::string>{"Штрихкод <46Z> не найден в документе"});
}

// Adds to the warehouse data one incoming document (60) with two rows, and connects a bar code
// parser and a scanner to the shop. Tests that build their own rows use the same labels and codes.
class ScannerAcceptTest : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        // The order matters: all labels get "46" plus their code first, then label 4 is given the
        // weight code 2512345. Swapped, the blanket update would overwrite it.
        exec("UPDATE Label SET BarCode = '46' || Code");
        exec("UPDATE Label SET BarCode = '2512345' WHERE Id = 4");
        exec("INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (30, 'Проверка', '+', 0)");
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdMoves, TypeMove, Status, Summa, CountRow) "
             "VALUES (60, '10.01.2024', 1, 10, 30, '+', 1, 0, 3)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (601, 60, 1, 2, 1, 2)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (602, 60, 4, 1, 1, 1)");
        // The list of moves is kept with a comma on both sides of each id; 30 is the move of
        // document 60, which puts that document into check mode.
        shop->MovesForUseDocCheck = ",30,";
        // Codes starting with 25 are weight codes. A scan such as 2512345012345 is then recognised
        // by its first seven digits, 2512345, with the weight in the digits after them.
        codes.PrefWeight = "25";
        shop->csBarCode = &codes;
        devices.Scaner->SetPresent(true);
        shop->Devices = &devices;
    }
    void TearDown() override {
        // codes and devices are members of this fixture and end with it, so the shop must let go
        // of both pointers before that.
        shop->Devices = nullptr;
        shop->csBarCode = nullptr;
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM Moves WHERE Id = 30");
        WarehouseFixture::TearDown();
    }
    TcsBarCode codes;
    TcsEquipment devices;
};

TEST_F(ScannerAcceptTest, ACheckModeDocumentIsCountedByScannerAndNothingIsWritten) {
    // The register's command, as the warehouse module declares it.
    const qx::modules::ReestrCommand* command = nullptr;
    for (const qx::modules::ReestrCommand* c : qx::modules::ModuleReestrCommands())
        if (c->Name == "itemShopScannerAccept") command = c;
    // Stops the test here if the command is not declared, because command is dereferenced further
    // down.
    ASSERT_NE(command, nullptr);
    std::vector<double> counted;
    // The action is registered before the command runs: the form is created and shown inside Run,
    // and this is where the test gets hold of it.
    app().responder().whenShown("frmScannerAccept").action([&](Form& f) {
        auto& s = dynamic_cast<TfrmScannerAccept&>(f);
        EXPECT_EQ(s.caption(), "Проверка количества ТМЦ в накладной");
        EXPECT_EQ(s.SearchField, "BARCODE");  // one bar code per item: sorted and searched by it
        s.btnIsAutoBarcode->setDown(true);
        s.activate();
        app().setActiveForm(&s);
        devices.Scaner->DeliverBarCode("46A1");
        devices.Scaner->DeliverBarCode("46A1");
        devices.Scaner->DeliverBarCode("46A1");  // over the document: allowed in check mode
        // The weight code finds the row of label 4. Several bar codes per label are not switched
        // on here, so the scan counts as 1 and not as a weight.
        devices.Scaner->DeliverBarCode("2512345012345");
        // The counts are copied before the confirmation below, which replaces them with the
        // document's quantities; row 1 would go from 3 back to 2.
        for (const TScanRow& r : s.Table.Rows) counted.push_back(r.Kol);
        // The menu's confirmation takes the document's quantities of the rows
        // shown, as Ctrl+Space does.
        EXPECT_EQ(s.itemConfirmAll->caption(), "Подтвердить количество по документу в целом");
        // Without this the loop over Shown would pass on an empty list and prove nothing. A failed
        // ASSERT leaves only this lambda, not the whole test.
        ASSERT_FALSE(s.Shown.empty());
        s.itemConfirmAll->click();
        for (size_t i : s.Shown) EXPECT_DOUBLE_EQ(s.Table.Rows[i].Kol, s.Table.Rows[i].KolByDoc);
        s.BtnOk1->click();
    });
    const Moves kind;
    qx::modules::ReestrCommandContext context{.Shop = *shop, .Kind = kind, .IdDoc = 60};
    command->Run(context);
    EXPECT_EQ(counted, (std::vector<double>{3, 1}));
    // Still the one document that SetUp inserted: accepting the count creates no second one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Kol FROM Doc WHERE Id = 601").asDouble(), 2);
}

// Weight scan first, then a round trip through a file, on a form filled by hand instead of from a
// document.
TEST_F(ScannerAcceptTest, SavedCountsComeBackAndAWeightCodeCountsItsWeight) {
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    s->Shop = shop.get();
    s->CanMoreGoods = true;
    TScanRow a = scanRow(1, "A1", 2);
    a.BarCode = "46A1";
    TScanRow b = scanRow(2, "A4", 1);
    b.IdLabel = 4;
    b.BarCode = "2512345";
    s->Table.Rows = {a, b};
    s->ShowAll();
    s->btnIsAutoBarcode->setDown(true);
    app().setActiveForm(s);
    // Label 4 loses its own code, so in the database 2512345 is now found only through
    // LabelBarCode, filled below.
    exec("UPDATE Label SET BarCode = '' WHERE Id = 4");
    // Several bar codes: the weight is counted (to ten-thousandths).
    goods->UseBarCode = true;
    goods->IsSomeBarCodeOnLabel = true;
    exec("DELETE FROM LabelBarCode");
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (1, 4, '2512345')");
    // Seven digits name the goods; of the remaining 012345 the first five, 01234, give 1.234 and
    // the last digit does not enter the weight.
    std::string code = "2512345012345";
    s->BarCodeEvent(code);
    EXPECT_DOUBLE_EQ(s->Table.Rows[1].Kol, 1.234);
    qx::test::TempDir dir;
    const std::string file = (dir.path() / "scan.txt").string();
    // Saving covers the rows shown, so all rows are brought back into view before the file is
    // written.
    s->ShowAll();
    ASSERT_TRUE(s->SaveToFile(file));
    // Zeroed so that the value checked after loading can come from the file alone. 1.234 survives
    // because the file keeps three decimals.
    s->Table.Rows[1].Kol = 0;
    ASSERT_TRUE(s->LoadFromFile(file));
    EXPECT_DOUBLE_EQ(s->Table.Rows[1].Kol, 1.234);
    goods->UseBarCode = false;
    goods->IsSomeBarCodeOnLabel = false;
}

// Goods not in the document: added under the scanned code only when the
// form allows it (document quantity 0, the scan counted); otherwise the
// code is refused.
TEST_F(ScannerAcceptTest, ScannedGoodsOutsideTheDocumentAreAddedOnlyWhenAllowed) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
        s->Shop = shop.get();
        s->CanAddGoods = allowed;
        s->Table.Rows = {scanRow(1, "A1", 2)};
        s->ShowAll();
        s->btnIsAutoBarcode->setDown(true);
        app().setActiveForm(s);
        std::vector<std::string> said;
        // SetMessageHandler hands back the previous handler, which is put back right after the
        // scan. The lambda refers to said, a local of this round, and must not stay installed
        // beyond it.
        const MessageHandler keep = SetMessageHandler([&](const MessageRequest& r) {
            said.push_back(r.text);
            return 1;
        });
        std::string code = "46A2";
        s->BarCodeEvent(code);
        SetMessageHandler(keep);
        if (!allowed) {
            EXPECT_EQ(said, (std::vector<std::string>{"Штрих-код <46A2> не найден"}));
            EXPECT_EQ(s->Table.Rows.size(), 1u);
        } else {
            EXPECT_TRUE(said.empty());
            ASSERT_EQ(s->Table.Rows.size(), 2u);
            const TScanRow& r = s->Table.Rows[1];
            // An added row has no document row behind it and gets a negative Id, which cannot
            // collide with the positive ids of real rows.
            EXPECT_LT(r.Id, 0);
            EXPECT_EQ(r.IdLabel, 2);
            EXPECT_EQ(r.Code, "A2");
            EXPECT_EQ(r.Name, "Кофе");
            EXPECT_DOUBLE_EQ(r.KolByDoc, 0);
            EXPECT_DOUBLE_EQ(r.Kol, 1);
            // KolRes is the document's quantity minus the counted one, here 0 - 1, so goods
            // outside the document come out negative.
            EXPECT_DOUBLE_EQ(r.KolRes(), -1);
            // The cursor moves to the added row. The value is an index into the rows, not an Id.
            EXPECT_EQ(s->CurrentRow(), 1);
        }
        app().setActiveForm(nullptr);
        // The name is given up before the release, so this form no longer goes by
        // "frmScannerAccept" when the next round creates another under it.
        s->setName("");
        s->release();
    }
}

// The search boxes under the grid: from the start of the sorted column's
// field, or (Shift+F7) a fragment anywhere in it, case ignored.
TEST_F(ScannerAcceptTest, TheSearchBoxesShowTheMatchingRows) {
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    TScanRow tea = scanRow(1, "A1", 1), coffee = scanRow(2, "B2", 1), salt = scanRow(3, "A3", 1);
    tea.Name = "Чай";
    coffee.Name = "Кофе";
    salt.Name = "Соль";
    s->Table.Rows = {tea, coffee, salt};
    s->ShowAll();
    const struct {
        const char* column;
        bool fragment;
        const char* text;
        // These are indices into Table.Rows, not ids: {1} is the coffee, whose Id is 2.
        std::vector<size_t> shown;
    } cases[] = {{"NAME", false, "ко", {1}}, {"NAME", false, "фе", {}}, {"NAME", true, "О", {1, 2}},
                 {"CODE;NAME", false, "a", {0, 2}}, {"BARCODE", false, "46B", {1}}, {"CENA", false, "с", {2}},
                 {"NAME", false, "", {0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        s->SetSearchFieldByColumn(c.column);
        if (c.fragment) {
            KeyCode key = vk::F7;
            s->OnKeyDown(s, key, shift::Shift);
            EXPECT_TRUE(s->edFragment->visible());
            s->edFragment->setText(c.text);
        } else {
            s->edSearch->setText(c.text);
        }
        EXPECT_EQ(s->Shown, c.shown);
        // The grid's data set must follow Shown, one record for each index.
        EXPECT_EQ(s->Data.recordCount(), int(c.shown.size()));
    }
    s->setName("");
    s->release();
}

// A column's header sorts the rows (again: the other way round) and makes
// the column the searched one when it is the code, the bar code or the name.
TEST_F(ScannerAcceptTest, AColumnSortsTheRowsAndBecomesTheSearchedOne) {
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    TScanRow tea = scanRow(1, "B1", 3), coffee = scanRow(2, "A2", 1), salt = scanRow(3, "C3", 2);
    tea.Name = "Чай";
    coffee.Name = "Кофе";
    salt.Name = "Соль";
    s->Table.Rows = {tea, coffee, salt};
    s->ShowAll();
    // Walks the data set from first to last, so the string shows the order the user sees rather
    // than the order in Table.Rows, which could differ.
    auto codes = [&] {
        std::string out;
        for (s->Data.first(); !s->Data.eof(); s->Data.next()) out += s->Data.fieldByName("CODE").asString() + " ";
        return out;
    };
    const struct {
        const char* column;
        const char* order;
        const char* searched;
    } cases[] = {{"CODE", "A2 B1 C3 ", "CODE"}, {"CODE", "C3 B1 A2 ", "CODE"}, {"NAME", "A2 C3 B1 ", "NAME"},
                 {"KOLBYDOC", "A2 C3 B1 ", "NAME"}, {"BARCODE", "A2 B1 C3 ", "BARCODE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Set on purpose before each click to see that sorting clears it; otherwise a flag left
        // from the search box would still be pending.
        s->SkipNextEnter = true;
        bool allowed = true;
        std::string sql;
        // allowed comes back false because the form orders the rows itself, and the grid must not
        // go on with a sort of its own.
        s->grd->OnSort(&s->Data.fieldByName(c.column), "", sql, allowed);
        EXPECT_FALSE(allowed);
        EXPECT_EQ(codes(), c.order);
        EXPECT_EQ(s->SearchField, c.searched);
        EXPECT_FALSE(s->SkipNextEnter);
    }
    // The search keeps the sort.
    s->edSearch->setText("46");
    EXPECT_EQ(codes(), "A2 B1 C3 ");
    s->setName("");
    s->release();
}

// "Автоввод сканером" comes back as the user left it.
struct ScannerAcceptLayoutUser : TLayoutUser {
    std::string Folder;
    // A fixed id and one folder make each form in the test read and write the same saved state.
    int LayoutUserId() const override { return 1; }
    std::string LayoutProfilePath() const override { return Folder; }
};

TEST_F(ScannerAcceptTest, AutoInputIsKeptPerUser) {
    qx::test::TempDir dir;
    ScannerAcceptLayoutUser layoutUser;
    layoutUser.Folder = dir.path().string();
    // Round one finds the button up, saves it down and reads it back down; round two starts from
    // that and saves it up. Both values are thus really written, not just left at the default.
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down);
        TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
        // The user must be set before LoadUserState, since it supplies the id and the folder of
        // the profile.
        s->FormLayout->User = &layoutUser;
        s->LoadUserState();
        EXPECT_EQ(s->btnIsAutoBarcode->down(), !down);  // as the previous round left it (first: up)
        s->btnIsAutoBarcode->setDown(down);
        s->SaveUserState();
        s->setName("");
        // The first form is gone before the second is created, so the button's state can reach the
        // second only through what was saved.
        s->free();
        TfrmScannerAccept* again = app().createForm<TfrmScannerAccept>("frmScannerAccept");
        again->FormLayout->User = &layoutUser;
        again->LoadUserState();
        EXPECT_EQ(again->btnIsAutoBarcode->down(), down);
        again->setName("");
        again->free();
    }
}

// Shift+T reads the terminal into the counts: by the goods code of each
// bar code, goods outside the document listed; refused before reading when
// two rows share a bar code.
TEST_F(ScannerAcceptTest, TheTerminalsLinesCountTheDocumentsGoods) {
    // Two lines name A1, one in lower case with 2 and one without a quantity, which counts 1:
    // together 3. A2 exists as goods but is not in the rows, and NOTHING belongs to no goods and
    // is not reported.
    auto previous = qx::devices::SetDataTerminal(std::make_shared<qx::devices::DataTerminalSimulator>(
        std::vector<std::string>{"46a1;2", "46A2;1", "NOTHING;5", "46A1"}));
    std::vector<std::string> memo;
    // Replaces the memo window: the caption is put in front of the lines so that one comparison
    // covers both. It refers to the local memo, hence the restore at the end of the test.
    const InfoMemoPresenter memoBefore = SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string& Caption) {
        memo = Lines;
        memo.insert(memo.begin(), Caption);
        return int(mr::Ok);
    });
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    s->Shop = shop.get();
    s->Table.Rows = {scanRow(1, "A1", 2), scanRow(4, "A4", 1)};
    s->Table.Rows[1].BarCode = "2512345";
    s->ShowAll();
    s->show();
    boxes.clear();
    // The terminal dialog loads the lines and is confirmed.
    app().responder().whenShown("frmLink").action([](Form& f) {
        auto& d = static_cast<TfrmLink&>(f);
        // Loading has to come before OK, because the lines confirmed are those the dialog has read
        // by then.
        d.btnLoadData->click();
        d.BtnOk->click();
    });
    s->pressKey('T', shift::Shift);
    EXPECT_DOUBLE_EQ(s->Table.Rows[0].Kol, 3);
    EXPECT_DOUBLE_EQ(s->Table.Rows[1].Kol, 0);
    EXPECT_EQ(memo, (std::vector<std::string>{"Ошибки при приеме данных", "Штрихкод <46A2> не найден в документе"}));
    EXPECT_TRUE(boxes.empty());
    // Gives both rows the same bar code. The count then stays at 3 instead of growing to 6, which
    // shows that the refusal comes before any line is counted.
    s->Table.Rows[1].BarCode = "46A1";
    s->pressKey('T', shift::Shift);
    EXPECT_DOUBLE_EQ(s->Table.Rows[0].Kol, 3);
    EXPECT_EQ(boxes, (std::vector<std::string>{"В документе не уникален штрих-код: <46A1>\nЗапуск процедуры отменен"}));
    s->setName("");
    s->free();
    SetInfoMemoPresenter(memoBefore);
    qx::devices::SetDataTerminal(previous);
}

// Leaving the search box with auto-input: the code typed counts the row it
// found once (within the limit); an unknown code is said.
TEST_F(ScannerAcceptTest, LeavingTheSearchBoxCountsTheTypedCode) {
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    s->Shop = shop.get();
    s->Table.Rows = {scanRow(1, "A1", 2), scanRow(2, "A2", 1)};
    // Picks the field the typed text is matched against; with the bar code searched, "46A1"
    // narrows the list to one row, as the loop checks.
    s->SetStartSearchField();
    s->ShowAll();
    s->btnIsAutoBarcode->setDown(true);
    boxes.clear();
    for (int i = 0; i < 3; ++i) {
        s->edSearch->setText("46A1");
        EXPECT_EQ(s->Shown.size(), 1u);
        // Leaving the box counts 1 for the single row found, empties the box and sets
        // SkipNextEnter. The refused third round does the same, so a refusal leaves no old code
        // behind.
        s->SearchExit();
        EXPECT_EQ(s->edSearch->text(), "");
        EXPECT_TRUE(s->SkipNextEnter);
    }
    EXPECT_DOUBLE_EQ(s->Table.Rows[0].Kol, 2);  // the third is over the document
    EXPECT_EQ(boxes, (std::vector<std::string>{"Количество не может быть больше, чем 2"}));
    EXPECT_EQ(s->CurrentRow(), 0);
    boxes.clear();
    s->edSearch->setText("46X9");
    s->SearchExit();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Штрих-код <46X9> не найден"}));
    // Without auto-input leaving the box counts nothing.
    s->btnIsAutoBarcode->setDown(false);
    s->edSearch->setText("46A2");
    s->SearchExit();
    EXPECT_DOUBLE_EQ(s->Table.Rows[1].Kol, 0);
    s->setName("");
    s->release();
}

// The navigator's Edit opens the goods card of the row (right 304/1 only)
// and the row shows the goods item as the card left it.
TEST_F(ScannerAcceptTest, TheGoodsCardFromTheNavigatorRefreshesTheRow) {
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    s->Shop = shop.get();
    TScanRow tea = scanRow(1, "A1", 2);
    tea.Name = "Чай";
    s->Table.Rows = {tea};
    s->ShowAll();
    int shown = 0;
    // The responder changes the label in the database while the card is open and then closes it
    // with Cancel. The row must be read again even so, not just after OK.
    app().responder().whenShown("frmLabelKart").action([&](Form&) {
        ++shown;
        exec("UPDATE Label SET FullName = 'Чай зелёный' WHERE Id = 1");
    }).result(mr::Cancel);
    // Right 304 with value 2 alone does not open the card, so the counter stays at 0; value 1
    // does.
    user.Rights.SetText("304=,2,\r\n");
    s->EditGoodsCard();
    EXPECT_EQ(shown, 0);
    user.Rights.SetText("304=,1,\r\n");
    s->EditGoodsCard();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s->Table.Rows[0].Name, "Чай зелёный");
    // The new name has to reach both the row in Table and the record the grid displays.
    EXPECT_EQ(s->Data.fieldByName("NAME").asString(), "Чай зелёный");
    exec("UPDATE Label SET FullName = 'Чай' WHERE Id = 1");
    s->setName("");
    s->release();
}

// The typed quantity's decimals: the category's KolRound, none for a piece
// unit when the category rounds at all, three without a category.
TEST_F(ScannerAcceptTest, TheTypedQuantityTakesTheCategorysDecimals) {
    exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (951, 'штк', 0)");
    exec("INSERT INTO LabelCategory (Id, Name, Status, KolRound) VALUES (951, 'Весовой', 0, 2)");
    exec("INSERT INTO LabelCategory (Id, Name, Status, KolRound) VALUES (952, 'Нулевой', 0, 0)");
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    s->Shop = shop.get();
    const struct {
        int category;
        const char* unit;
        int decimals;
    } cases[] = {{951, "кгр", 2}, {951, "штк", 0}, {952, "штк", 0}, {0, "штк", 3}};
    for (const auto& c : cases) {
        TScanRow r = scanRow(1, "A1", 5);
        r.IdCategory = c.category;
        r.Ed = c.unit;
        s->Table.Rows = {r};
        s->ShowAll();
        // No case expects -1, so the check fails if the quantity is never asked for.
        int asked = -1;
        // Stands in for the input dialog: it notes the decimals offered, enters 2, which is within
        // the document's 5, and returns true as accepted.
        s->AskQuantity = [&](double& Value, int Decimals) {
            asked = Decimals;
            Value = 2;
            return true;
        };
        s->TypedQuantity();
        EXPECT_EQ(asked, c.decimals) << c.category << c.unit;
        EXPECT_DOUBLE_EQ(s->Table.Rows[0].Kol, 2);
    }
    s->setName("");
    s->release();
    exec("DELETE FROM LabelCategory WHERE Id IN (951, 952)");
    exec("DELETE FROM EdList WHERE Id = 951");
}

// The discrepancy cell: over the document red with navy text, short sky
// blue, equal plain.
TEST_F(ScannerAcceptTest, TheDiscrepancyCellIsColouredByTheCount) {
    // Set before the form is created, because the column title checked below is taken from it.
    goods->BarCodeName = "ШК";
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    s->Shop = shop.get();
    TScanRow over = scanRow(1, "A1", 1), shortRow = scanRow(2, "A2", 2), equal = scanRow(3, "A3", 1.5);
    // The comparison works to four decimals: 1.0001 against 1 is already over, while 1.50001
    // against 1.5 still counts as equal.
    over.Kol = 1.0001;
    shortRow.Kol = 1;
    equal.Kol = 1.50001;  // equal to four decimals
    s->Table.Rows = {over, shortRow, equal};
    s->ShowAll();
    int col = -1;
    // The column is looked up by field name, as its position in the grid is not fixed by this
    // test.
    for (int i = 0; i < s->grd->columnCount(); ++i)
        if (s->grd->column(i)->fieldName() == "KOLRES") col = i;
    ASSERT_GE(col, 0);  // the grid's own columns are made
    EXPECT_EQ(s->grd->ColumnByField("BARCODE")->title(), "ШК");  // the goods settings' name
    EXPECT_EQ(s->grd->cellStyle(0, col).background, color::Red);
    EXPECT_EQ(s->grd->cellStyle(0, col).font.color, color::Navy);
    EXPECT_EQ(s->grd->cellStyle(1, col).background, kScanSkyBlue);
    EXPECT_NE(s->grd->cellStyle(2, col).background, color::Red);
    EXPECT_NE(s->grd->cellStyle(2, col).background, kScanSkyBlue);
    s->setName("");
    s->release();
}

// The navigator's Preview asks for report 51 of the report list.
TEST_F(ScannerAcceptTest, ThePreviewButtonAsksForTheScanningReport) {
    TfrmScannerAccept* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    s->Shop = shop.get();
    s->Table.Rows = {scanRow(1, "A1", 1)};
    s->ShowAll();
    EXPECT_TRUE(s->nav->VisibleButtons() & NavBit(nbPrint1));
    // With report 51 removed from the list, the request ends in a message that names the code,
    // which shows which report the button asks for without building one.
    exec("DELETE FROM ListReports WHERE Id = 51");
    std::vector<std::string> said;
    const MessageHandler keep = SetMessageHandler([&](const MessageRequest& r) {
        said.push_back(r.text);
        return 1;
    });
    s->nav->BtnClick(nbPreview1);
    SetMessageHandler(keep);
    EXPECT_EQ(said, (std::vector<std::string>{"Отчет с кодом 51 не найден в списке отчетов"}));
    s->setName("");
    s->release();
}

// The document form's rows: counted in the scanning form and written back;
// a row counted 0 leaves the rows and its saved id is handed back.
TEST_F(ScannerAcceptTest, TheFormsRowsAreCountedAndWrittenBack) {
    qx::test::TempDir dir;
    const std::string saved = shop->TempDir;
    shop->TempDir = dir.path().string();
    {
        // This block's database object is closed at the closing brace, before the scanning form
        // works on the same table.
        qx::db::LocalDatabase local(shop->TempDir);
        local.execSql("CREATE TABLE d_scan (IdRow Integer, IdLabel Integer, IdCategory Integer, name Char(50), "
                      "Code Char(15), BarCode Char(20), Ed Char(4), KoefLarge Numeric(19,2), kol Numeric(19,3), "
                      "cena Numeric(19,6), cena_nac Numeric(19,4), summa Numeric(19,5), summa_nac Numeric(19,2), "
                      "CenaV Numeric(19,7), SummaV Numeric(19,7), InputKol Numeric(19,3), "
                      "InputKolLarge Numeric(19,3), IdRowInvoice Integer, Id Integer, nRow Integer)");
        // This row is not saved yet (Id 0) and the next one is (Id 602), so the test can tell
        // which ids are handed back. InputKolLarge starts at 1 to show that a changed count resets
        // it.
        local.execSql("INSERT INTO d_scan (IdRow, IdLabel, name, Code, BarCode, kol, cena, cena_nac, CenaV, summa, "
                      "InputKolLarge, Id, nRow) VALUES (1, 1, 'A1', 'A1', '46A1', 2, 1.5, 2, 0, 3, 1, 0, 1)");
        local.execSql("INSERT INTO d_scan (IdRow, IdLabel, name, Code, BarCode, kol, cena, cena_nac, CenaV, summa, "
                      "Id, nRow) VALUES (2, 4, 'A4', 'A4', '2512345', 1, 1, 1, 0, 1, 602, 2)");
    }
    // Installs the window hooks of the warehouse module alone; they fill the ScannerAccept plug-in
    // that the document form calls.
    for (const qx::modules::Module* m : qx::modules::OrderedModules())
        if (m->Name == "warehouse")
            for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    ASSERT_TRUE(DocFormPlugIns().ScannerAccept);
    // Goods outside the document may be added here.
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    // settings is a local object, so the shop's former pointer is kept and put back once the call
    // is done.
    TcsCommonSetting* const keptSettings = shop->csCommonSetting;
    shop->csCommonSetting = &settings;
    settings.ReadBool("ДОКУМЕНТ", "CANADDGOODSSCANERACCEPT", false, "добавлять позиции");
    ASSERT_TRUE(settings.WriteValue("ДОКУМЕНТ", "CANADDGOODSSCANERACCEPT", "Да", "добавлять позиции"));
    std::vector<double> byDoc;
    app().responder().whenShown("frmScannerAccept").action([&](Form& f) {
        auto& s = dynamic_cast<TfrmScannerAccept&>(f);
        EXPECT_EQ(s.caption(), "Док-т № 5");
        EXPECT_TRUE(s.CanMoreGoods);
        // Taken before the scans: the rows' kol, 2 and 1, arrive as the document's quantities.
        for (const TScanRow& r : s.Table.Rows) byDoc.push_back(r.KolByDoc);
        s.btnIsAutoBarcode->setDown(true);
        s.activate();
        app().setActiveForm(&s);
        EXPECT_TRUE(s.CanAddGoods);
        for (int i = 0; i < 3; ++i) devices.Scaner->DeliverBarCode("46A1");  // one over the document
        devices.Scaner->DeliverBarCode("46A2");  // not in the document
        devices.Scaner->DeliverBarCode("46A2");
        s.BtnOk1->click();
    });
    std::vector<int> deleted;
    TDocScannerAccept request;
    request.LocalTableName = "d_scan";
    request.Caption = "Док-т № 5";
    // Results come back through these pointers, so both vectors must outlive the call.
    request.DeletedRowIds = &deleted;
    std::vector<std::pair<int, double>> added;
    request.AddedGoods = &added;
    bool accepted = false;
    EXPECT_TRUE(DocFormPlugIns().ScannerAccept(request, accepted));
    shop->csCommonSetting = keptSettings;
    EXPECT_TRUE(accepted);
    // Goods 2 scanned twice come back as a pair of label id and quantity. They are not inserted
    // into d_scan, which keeps a single row; adding them is left to the caller.
    EXPECT_EQ(added, (std::vector<std::pair<int, double>>{{2, 2}}));
    EXPECT_EQ(byDoc, (std::vector<double>{2, 1}));
    EXPECT_EQ(deleted, std::vector<int>{602});
    qx::db::LocalDatabase local(shop->TempDir);
    EXPECT_EQ(local.selectValue("SELECT COUNT(*) FROM d_scan").asInt64(), 1);
    EXPECT_DOUBLE_EQ(local.selectValue("SELECT kol FROM d_scan WHERE IdRow = 1").asNumber(), 3);
    // The sums follow the new count: 3 at a price of 1.5 is 4.5, and 3 at the cena_nac of 2 is 6.
    EXPECT_DOUBLE_EQ(local.selectValue("SELECT summa FROM d_scan WHERE IdRow = 1").asNumber(), 4.5);
    EXPECT_DOUBLE_EQ(local.selectValue("SELECT summa_nac FROM d_scan WHERE IdRow = 1").asNumber(), 6);
    EXPECT_DOUBLE_EQ(local.selectValue("SELECT InputKolLarge FROM d_scan WHERE IdRow = 1").asNumber(), 0);
    // A table name that is no plain name is refused before any statement.
    TScanTable t;
    std::string error;
    // The name becomes part of the SQL text, where a quotation mark would end the quoted
    // identifier early. The call returns false and explains itself in error.
    EXPECT_FALSE(ScanTableFromLocalRows(local, "d_scan\" x", t, error));
    EXPECT_FALSE(error.empty());
    shop->TempDir = saved;
}

} // namespace
