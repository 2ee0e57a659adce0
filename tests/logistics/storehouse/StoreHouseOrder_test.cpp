// The window of a warehouse order: saving parts, rows and note in one
// transaction, editing under the right and the lock, the part headers,
// rows dragged between parts, the actual quantity's colours, the goods
// search, the close question, making documents, and the card of the lists.

#include "logistics/storehouse/StoreHouseOrder.h"

#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/script/Registry.h"
#include "documents/DocumentsFixture.h"
#include "trade/core/ShopScriptFunctions.h"
#include "equipment/csLabelPrinter.h"
#include "equipment/csScaner.h"
#include "platform/devices/DataTerminal.h"
#include "support/FakeSerialPort.h"
#include "logistics/StoreHouseSettings.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "references/AnyTableRecords.h"
#include "logistics/LinkToTerminalForm.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/FormKart.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Drives the warehouse order window against a test database and compares what the window holds
// with what the tables hold, which differ until a save. One fixture seeds order 50 and opens its
// window in view (1) or edit (2); a second one builds on it with a scanner, a label printer and
// bar codes. Message boxes are answered by a handler that keeps their texts, and modal dialogs by
// scripts registered before they open. The tests of plain rules at the start call their functions
// with neither window nor database.
constexpr int kTask = 6002001;

// Part 51 of order 50 holds rows 511 (3 of goods 701) and 512 (4 of 702), and part 52 holds row
// 513 (5 of 703). Each row points to its own row of invoice 9001, from 9101 to 9103. The expected
// numbers in the tests follow from these.
class StoreHouseOrderTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        shop->UseStoreHouse = true;
        user.WriteAction = true;
        grant("1,");
        for (const char* t : {"StoreHouse_OrderParts", "StoreHouse_OrderRows", "StoreHouse_Orders",
                              "STOREHOUSE_ORDERTYPES", "EditedRecord", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
        // The Doc rows go before the Main rows, because the subquery finds the documents made from
        // the test invoice through Main. With Main emptied first it would find none, and their
        // rows would stay behind.
        exec("DELETE FROM Doc WHERE IdDoc >= 9000 OR IdDoc IN (SELECT Id FROM Main WHERE IdParentDoc >= 9000)");
        exec("DELETE FROM Main WHERE Id >= 9000 OR IdParentDoc >= 9000");
        exec("DELETE FROM Label WHERE Id IN (701, 702, 703)");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (701, '10', 'Молоко', 0)");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (702, '20', 'Комплект ложек', 0)");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (703, 'А-КОМ', 'Сахар', 0)");
        // Written as update or insert, so a move that already has this Id is overwritten and does
        // not fail on its key.
        exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (601, 'Заказ покупателя', '-', 0) MATCHING (Id)");
        exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (602, 'Отгрузка', '-', 0) MATCHING (Id)");
        exec("INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, Status, IdMoves, IdMovesOut) VALUES (1, 'Сборка', 0, 601, 602)");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, Status, IsInvoice, IdType1, IdSpr1, IdType2, IdSpr2) "
             "VALUES (9001, '10.01.2025', 'З-1', 601, '-', 1, 1, 1, 5, 2, 7)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (9101, 9001, 701, 3, 10)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (9102, 9001, 702, 4, 20)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (9103, 9001, 703, 5, 30)");
        exec("INSERT INTO StoreHouse_Orders (Id, NDoc, DateDoc, Status, IdOrderType, IdMove, Prim) VALUES "
             "(50, 'Р-50', '15.01.2025', 0, 1, 601, 'старое')");
        exec("INSERT INTO StoreHouse_OrderParts (Id, IdOrder, NDoc, QuantityPack) VALUES (51, 50, '1', 1)");
        exec("INSERT INTO StoreHouse_OrderParts (Id, IdOrder, NDoc, QuantityPack) VALUES (52, 50, '2', 2)");
        row(511, 51, 701, 9101, 3);
        row(512, 51, 702, 9102, 4);
        row(513, 52, 703, 9103, 5);
    }
    void TearDown() override {
        // The windows are collected first and freed afterwards, so the list of forms is not walked
        // while windows are being freed. A Watch gives null for a window that has already gone,
        // for example one freed together with another.
        std::vector<Watch<Form>> windows;
        for (Form* f : app().forms())
            if (dynamic_cast<TfrmStoreHouseOrder*>(f)) windows.emplace_back(f);
        for (Watch<Form>& w : windows)
            if (Form* f = w.get()) f->free();
        app().reset();
        // The scanning fixture points Devices at its own member, so the pointer is cleared here,
        // after the windows that may use it are freed.
        shop->Devices = nullptr;
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Writes the rights of one task as text: grant("1,") gives "6002001=,1,", with a comma on both
    // sides of the operation. Tests call it again while a window is open to swap one right for
    // another.
    void grant(const std::string& Operations) { user.Rights.SetText(std::to_string(kTask) + "=," + Operations + "\r\n"); }
    // Adds a row of order 50 that nobody has collected yet: Quantity goes into both the planned
    // and the ordered column, and the actual quantity is 0. The price is 10 whatever the invoice
    // row says.
    void row(int Id, int Part, int Label, int DocRow, double Quantity) {
        exec("INSERT INTO StoreHouse_OrderRows (Id, IdOrder, IdOrderPart, IdDocInvoice, IdRowInvoice, IdLabel, Price, "
             "Quantity, QuantityFact, QuantityOrder) VALUES (:Id, 50, :P, 9001, :R, :L, 10, :Q, 0, :Q)",
             {{"Id", Id}, {"P", Part}, {"R", DocRow}, {"L", Label}, {"Q", Quantity}});
    }
    // The window as the card opens it, not modal so that the test drives it.
    TfrmStoreHouseOrder* open(int Mode) {
        // Shop, order, table and task are filled in before InitForm and LoadOrder run. A window
        // the test leaves open is freed by TearDown.
        auto* w = app().createForm<TfrmStoreHouseOrder>("");
        w->Shop = shop.get();
        w->IdOrder = 50;
        w->TableName = "STOREHOUSE_ORDERS";
        w->TaskId = kTask;
        w->CaptionPrefix = "Распоряжения на сборку";
        w->InitForm();
        w->LoadOrder(Mode);
        w->show();
        return w;
    }
    // A sequence of answers to the questions, "Да" when it runs out.
    void answers(std::deque<int> List) {
        queue = std::move(List);
        // The text is stored before the answer is given, so boxes also shows the order of the
        // questions. 1 means yes and 2 means no: answers({1, 2}) accepts the first box, declines
        // the second and accepts whatever follows.
        SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            if (queue.empty()) return 1;
            const int a = queue.front();
            queue.pop_front();
            return a;
        });
    }
    // Field names are compared exactly, in upper case as the grids hold them. A missing column
    // fails the test but still returns 0, a usable index, so the test can run on to its end.
    static int column(TqxDBGrid& Grid, const char* Field) {
        for (int i = 0; i < Grid.columnCount(); ++i)
            if (Grid.column(i)->fieldName() == Field) return i;
        ADD_FAILURE() << "no column " << Field;
        return 0;
    }
    // Types a number into a column of the focused row of a grid.
    static void typeInto(Form& F, TqxDBGrid& Grid, const char* Field, const std::string& Text) {
        for (int i = 0; i < Grid.columnCount(); ++i)
            if (Grid.column(i)->fieldName() == Field) Grid.setFocusedColumn(i);
        // The grid must be the active control before the text is typed, since the form sends its
        // keys there. Return ends the cell's editing; the value is then in the window's data set
        // but not yet in the table.
        F.setActiveControl(&Grid);
        F.typeText(Text);
        F.pressKey(vk::Return);
    }
    static int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    // Counts the locks of all workstations, which works because SetUp empties the table.
    static int64_t locks() { return count("SELECT COUNT(*) FROM EditedRecord"); }
    // Reads the table, not the window, so it shows the old quantity until a save succeeds. For
    // what the window holds the scanning tests use factIn.
    static double fact(int Row) {
        return value("SELECT QuantityFact FROM StoreHouse_OrderRows WHERE Id = " + std::to_string(Row)).asDouble();
    }
    std::deque<int> queue;
};

// The window with the workstation's scanner, scanning with automatic input,
// and goods 701 in two rows (planned 3 and 2, actual 1 and 0).
class StoreHouseScanTest : public StoreHouseOrderTest {
protected:
    // The base fixture runs first, since the updates here need its goods and rows. Goods 701 get a
    // 13-digit bar code and 702 a 6-digit one, which later decides the kind of label. Goods 704
    // have a bar code but no row in the order, for the case of known goods that do not belong to
    // it.
    void SetUp() override {
        StoreHouseOrderTest::SetUp();
        shop->Devices = &equipment;
        exec("UPDATE Label SET BarCode = '4600000000011' WHERE Id = 701");
        exec("UPDATE Label SET BarCode = '123456' WHERE Id = 702");
        exec("DELETE FROM Label WHERE Id = 704");
        exec("INSERT INTO Label (Id, Code, FullName, BarCode, Status) VALUES (704, '40', 'Соль', '4600000000042', 0)");
        exec("UPDATE StoreHouse_OrderRows SET QuantityFact = 1 WHERE Id = 511");
        row(514, 52, 701, 9101, 2);
    }
    TfrmStoreHouseOrder* scanning() {
        TfrmStoreHouseOrder* w = open(2);
        w->pc->setActivePage(w->tsLabels);
        w->btnCheckQuantity->click();
        // The button switches automatic input over, so it is clicked only when the input is off; a
        // click without the check could turn it off.
        if (!w->AutoInput) w->btnAutoInput->click();
        return w;
    }
    // Finds a row's actual quantity in the window's own data, including rows the current tab or
    // part hides. The filter is off while the stored records are read by index and is then put
    // back as it was. A result of -1 means that there is no such row, which no expected quantity
    // can match.
    double factIn(TfrmStoreHouseOrder& W, int Row) {
        const bool filtered = W.qOrderRows.filtered();
        W.qOrderRows.setFiltered(false);
        double v = -1;
        const int f = W.qOrderRows.fieldIndex("QUANTITYFACT"), id = W.qOrderRows.fieldIndex("ID");
        for (int i = 0; i < W.qOrderRows.storedRecordCount(); ++i)
            if (W.qOrderRows.storedValue(i, id).asInt64() == Row) v = W.qOrderRows.storedValue(i, f).asDouble();
        W.qOrderRows.setFiltered(filtered);
        return v;
    }
    TcsEquipment equipment;
};

// With 5 planned, 3 gives the colour for missing goods and 7 the one for too many. Equal
// quantities give no colour, and that includes 0 of 0.
TEST(StoreHouseOrderRules, TheActualQuantityIsColouredByWhatIsMissingOrTooMuch) {
    struct Case {
        double quantity, fact;
        std::optional<Color> colour;
    } cases[] = {{5, 3, Color(0xC0DCC0)}, {5, 7, Color(0x0000FF)}, {5, 5, std::nullopt}, {0, 0, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(FactQuantityColor(c.quantity, c.fact), c.colour) << c.quantity << " " << c.fact;
}

// A match in either the name or the code is enough: "*ком*" finds "Комплект ложек" by its name and
// "Сахар" by its code "А-КОМ". Letter case does not matter, a star can stand inside the text, as
// in "мол*ко" for "Молоко", and an empty text shows everything.
TEST(StoreHouseOrderRules, TheGoodsSearchLooksInNameAndCodeWithStars) {
    struct Case {
        const char *name, *code, *text;
        bool shown;
    } cases[] = {{"Комплект ложек", "20", "*ком*", true}, {"Сахар", "А-КОМ", "*ком*", true},
                 {"Молоко", "10", "*ком*", false},         {"Молоко", "10", "", true},
                 {"Молоко", "10", "мол*ко", true},         {"Молоко", "10", "кефир", false}};
    for (const Case& c : cases) EXPECT_EQ(GoodsSearchMatches(c.name, c.code, c.text), c.shown) << c.name << " " << c.text;
}

// Each row is written as planned and taken. In the first case 5 pieces come in: row one takes 2 to
// reach 3, row two takes 2 to reach 2, and the 1 left over goes back to row one, which ends at 4.
// A quantity of 0 changes no row and only moves the cursor.
TEST(StoreHouseOrderRules, AScanFillsTheGoodsRowsInTurnAndTheSurplusGoesToTheFirst) {
    struct Case {
        const char* what;
        std::vector<TFactRow> rows;
        // Index of the row the cursor stands on before the scan, with -1 for no row at all. The
        // field cursor below is where it must stand afterwards.
        int current;
        double quantity;
        std::vector<double> facts;
        int cursor;
    } cases[] = {
        {"5 over 3 and 2 with 1 taken", {{3, 1}, {2, 0}}, -1, 5, {4, 2}, 0},
        {"1 on the first open row", {{3, 1}, {2, 0}}, -1, 1, {2, 0}, 0},
        {"a complete row passes on", {{3, 3}, {2, 0}}, 0, 1, {3, 1}, 1},
        {"0 moves the cursor to the goods' first row", {{3, 1}, {2, 0}}, -1, 0, {1, 0}, 0},
        {"0 on a complete row moves to the next", {{3, 3}, {2, 0}}, 0, 0, {3, 0}, 1},
        {"0 past the last complete row goes back to the first", {{3, 3}, {2, 2}}, 1, 0, {3, 2}, 0},
        {"everything complete: the first row takes it", {{3, 3}, {2, 2}}, 1, 2, {5, 2}, 0},
    };
    for (Case& c : cases) {
        // The function moves the index it is given and changes the rows in place, so each case
        // works on its own copy of the index. The result is 0 in each of these cases, even where
        // there is a surplus.
        int current = c.current;
        EXPECT_EQ(AddFactToRows(c.rows, current, c.quantity), 0) << c.what;
        std::vector<double> facts;
        for (const TFactRow& r : c.rows) facts.push_back(r.Fact);
        EXPECT_EQ(facts, c.facts) << c.what;
        EXPECT_EQ(current, c.cursor) << c.what;
    }
}

// A semicolon ends the code if there is one, and a comma after it is then a decimal sign:
// "2500001;0,5" is 0.5. Without a semicolon the first comma ends the code, as in
// "4600000000011,2". A quantity that is missing, zero or unreadable counts as 1. The code is
// trimmed and put in upper case, and a third field is ignored.
TEST(StoreHouseOrderRules, ATerminalLineGivesItsCodeAndQuantity) {
    struct Case {
        const char* line;
        const char* code;
        double quantity;
    } cases[] = {{"4600000000011;3", "4600000000011", 3}, {"4600000000011,2", "4600000000011", 2},
                 {"4600000000011", "4600000000011", 1},   {"4600000000011;0", "4600000000011", 1},
                 {"4600000000011;abc", "4600000000011", 1}, {"2500001;0,5", "2500001", 0.5},
                 {"2500001,0.5", "2500001", 0.5},          {" ab12 ;1,5;10", "AB12", 1.5},
                 {"", "", 1}};
    for (const Case& c : cases) {
        const TTerminalPosition p = ParseTerminalPosition(c.line);
        EXPECT_EQ(p.Code, c.code) << c.line;
        EXPECT_DOUBLE_EQ(p.Quantity, c.quantity) << c.line;
    }
}

// Goes through the scanner's states in order: confirmation off, confirmation without automatic
// input, then both on. The quantities carry over from step to step, so a step moved or added
// changes the numbers expected after it.
TEST_F(StoreHouseScanTest, TheScannerAddsToTheGoodsRowsAndUnknownGoodsAreTold) {
    TfrmStoreHouseOrder* w = open(2);
    // Before scan confirmation is on the scanner's codes change nothing.
    equipment.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(factIn(*w, 511), 1);
    w->pc->setActivePage(w->tsLabels);
    // Automatic input can be chosen only while scan confirmation is on.
    EXPECT_FALSE(w->btnAutoInput->enabled());
    w->btnCheckQuantity->click();
    ASSERT_TRUE(w->ScanConfirm);
    EXPECT_TRUE(w->btnAutoInput->enabled());
    // Without automatic input a scan only moves to the goods' row.
    equipment.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(factIn(*w, 511), 1);
    EXPECT_EQ(db::intOf(w->qOrderRows, "ID"), 511);
    // Once the user has completed that row (typed with the confirmation off,
    // as a typed number is no scan) the next scan moves on to the goods' next
    // row, and after its last back to the first.
    auto typed = [&](int Row, const char* Text) {
        // The first click switches the confirmation off and the last one switches it on again, so
        // the helper must start with it on. A failed ASSERT inside it leaves the lambda only, not
        // the test.
        w->btnCheckQuantity->click();
        ASSERT_TRUE(w->qOrderRows.locate("ID", db::Value(Row)));
        typeInto(*w, *w->tvLabels, "QUANTITYFACT", Text);
        w->btnCheckQuantity->click();
    };
    typed(511, "3");
    equipment.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(db::intOf(w->qOrderRows, "ID"), 514);
    typed(514, "2");
    equipment.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(db::intOf(w->qOrderRows, "ID"), 511);
    EXPECT_EQ(factIn(*w, 511), 3);
    EXPECT_EQ(factIn(*w, 514), 2);
    // Puts both rows back to 1 and 0, the quantities the scans with automatic input start from.
    typed(511, "1");
    typed(514, "0");
    w->btnAutoInput->click();
    // Four scans of one piece: two bring row 511 from 1 to its planned 3, and two bring row 514
    // from 0 to 2.
    for (int i = 0; i < 4; ++i) equipment.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(factIn(*w, 511), 3);
    EXPECT_EQ(factIn(*w, 514), 2);
    // One more than ordered: the first row takes it.
    equipment.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(factIn(*w, 511), 4);
    boxes.clear();
    // Two different failures with two messages: no goods have the bar code 999, while the second
    // code belongs to goods 704, which are not in this order.
    equipment.Scaner->DeliverBarCode("999");
    equipment.Scaner->DeliverBarCode("4600000000042");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Штрихкод 999 не найден", "Товар Соль не найден"}));
    // Scanned on the parts tab too, saved with the rest.
    w->pc->setActivePage(w->tsParts);
    equipment.Scaner->DeliverBarCode("123456");
    EXPECT_EQ(factIn(*w, 512), 1);
    ASSERT_TRUE(w->SaveOrder());
    EXPECT_EQ(fact(511), 4);
    EXPECT_EQ(fact(514), 2);
    EXPECT_EQ(fact(512), 1);
    // Switched off, the scanner goes back to the program's handler.
    w->pc->setActivePage(w->tsLabels);
    w->btnCheckQuantity->click();
    // The scanner must not keep a window as its handler once confirmation is off or the window is
    // closed, or a later scan would go to a window that may be gone.
    EXPECT_NE(equipment.Scaner->HandlerObject(), w);
    w->close();
    EXPECT_NE(equipment.Scaner->HandlerObject(), w);
}

// Reads five lines in one go through the terminal dialog. An unknown bar code is reported and the
// lines after it are still added.
TEST_F(StoreHouseScanTest, TerminalLinesAddTheirQuantitiesAndZeroingClearsEveryRow) {
    // Sugar is weighed (three decimals), spoons are pieces.
    exec("DELETE FROM LabelCategory WHERE Id IN (961, 962)");
    exec("INSERT INTO LabelCategory (Id, Name, Status, KolRound) VALUES (961, 'Весовой', 0, 3)");
    exec("INSERT INTO LabelCategory (Id, Name, Status, KolRound) VALUES (962, 'Штучный', 0, 0)");
    exec("UPDATE Label SET BarCode = '2500001', IdCategory = 961 WHERE Id = 703");
    exec("UPDATE Label SET IdCategory = 962 WHERE Id = 702");
    // The terminal is set for the whole program, so the previous one is kept and put back as soon
    // as the lines are read.
    auto previous = qx::devices::SetDataTerminal(std::make_shared<qx::devices::DataTerminalSimulator>(
        std::vector<std::string>{"4600000000011;5", "999;1", "123456,2", "2500001;0,5", "123456;0,4"}));
    TfrmStoreHouseOrder* w = open(2);
    w->pc->setActivePage(w->tsLabels);
    // Registered before the key is pressed, because the dialog opens and must be answered within
    // that key press.
    app().responder().whenShown("frmLink").action([](Form& f) {
        auto& d = static_cast<TfrmLink&>(f);
        d.btnLoadData->click();
        d.BtnOk->click();
    });
    boxes.clear();
    // Shift+T on the goods list.
    w->setActiveControl(w->tvLabels);
    w->pressKey('T', shift::Shift);
    qx::devices::SetDataTerminal(previous);
    // No script left over means that the dialog did open and was answered.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(boxes, std::vector<std::string>{"Штрихкод 999 не найден"});
    // Row 511 had 1 of 3 and row 514 had 0 of 2. Of the 5 pieces each takes 2, and the last 1 goes
    // to the first row, which ends at 4.
    EXPECT_EQ(factIn(*w, 511), 4);
    EXPECT_EQ(factIn(*w, 514), 2);
    // 2 and then 0.4 rounded to whole pieces, which counts 1.
    EXPECT_EQ(factIn(*w, 512), 3);
    // The half is kept because the category of goods 703 allows three decimals.
    EXPECT_DOUBLE_EQ(factIn(*w, 513), 0.5);
    // Loading from the terminal works without scan confirmation and does not turn it on.
    EXPECT_FALSE(w->ScanConfirm);
    answers({1});
    w->btnZeroFact->click();
    EXPECT_EQ(boxes.back(), "Обнулить столбец \"Фактическое количество\"?");
    // Zeroing clears the rows of both parts, not just those of the current one.
    for (int id : {511, 512, 513, 514}) EXPECT_EQ(factIn(*w, id), 0) << id;
}

TEST_F(StoreHouseScanTest, AKeyboardScannersFastKeysAreOneCodeAndADigitTypedByHandIsKept) {
    // With the manual clock time moves only through advanceClock, so the gaps between keys are
    // exact however slow the machine is.
    app().useManualClock(true);
    TfrmStoreHouseOrder* w = scanning();
    ASSERT_TRUE(w->qOrderRows.locate("ID", db::Value(513)));
    for (int i = 0; i < w->tvLabels->columnCount(); ++i)
        if (w->tvLabels->column(i)->fieldName() == "QUANTITYFACT") w->tvLabels->setFocusedColumn(i);
    // The focus is on the actual quantity of row 513, whose goods have another bar code. Digits
    // that reached the cell as typing would change this row, which is why it must still be 0 after
    // the scan.
    w->setActiveControl(w->tvLabels);
    // The scanner types 13 digits and Enter 5 ms apart.
    for (char c : std::string("4600000000011\r")) {
        w->typeText(std::string(1, c));
        app().advanceClock(5);
    }
    app().advanceClock(30);
    // Thirteen digits and Enter count as a single scan of goods 701, so row 511 goes from 1 to 2.
    EXPECT_EQ(factIn(*w, 511), 2);
    EXPECT_EQ(factIn(*w, 513), 0);
    // A person types 7 into the actual quantity of 513.
    ASSERT_TRUE(w->qOrderRows.locate("ID", db::Value(513)));
    // One key followed by a pause of 30 ms is no scan, so the digit has to reach the cell. Return
    // then completes the entry as usual.
    w->typeText("7");
    app().advanceClock(30);
    w->pressKey(vk::Return);
    EXPECT_EQ(factIn(*w, 513), 7);
    // The clock belongs to the application and not to the window, so it is switched back before
    // the test ends.
    app().useManualClock(false);
}

TEST_F(StoreHouseScanTest, IncreasesPrintLabelsOfTheChosenLayoutWithTheirKindAndCopies) {
    qx::test::FakeSerialPort* line = nullptr;
    // The printer gets a fake port and owns it, while line keeps a plain pointer for reading what
    // was sent. As line is set only when the port is opened, a null line shows that nothing was
    // printed.
    equipment.LabelPrinter->PortOpener = [&line](const std::string& name, const qx::devices::SerialSettings&) {
        auto port = std::make_unique<qx::test::FakeSerialPort>(name);
        line = port.get();
        return std::unique_ptr<qx::devices::SerialLine>(std::move(port));
    };
    equipment.LabelPrinter->SetPresent(true);
    TfrmStoreHouseOrder* w = scanning();
    ASSERT_TRUE(w->cmbPrintLabel->enabled());
    // No label mode: nothing is printed and the label items are disabled.
    equipment.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(line, nullptr);
    EXPECT_FALSE(w->itemPrintLabels->enabled());
    w->cmbPrintLabel->setItemIndex(2);
    // The handler is called by hand after the index is set, so that the window reacts as it does
    // to a user's choice.
    w->cmbPrintLabel->OnChange(w->cmbPrintLabel);
    EXPECT_TRUE(w->itemPrintLabels->enabled());
    // 5 more on a 13-digit bar code: each row's increase (3 and 2, the
    // surplus on the first) as labels of EAN-13.
    w->PendingTerminalQuantity = 5;
    // The earlier scan left row 511 at 2 of 3. Of these 5 it takes 1, row 514 takes 2, and the
    // surplus of 2 goes to row 511, which ends at 5. The increases are therefore 3 and 2, and the
    // labels follow the increases and not the totals.
    w->ProcessBarCode("4600000000011");
    ASSERT_NE(line, nullptr);
    std::string sent = line->written();
    EXPECT_NE(sent.find("^BE"), std::string::npos);
    EXPECT_NE(sent.find("^FD4600000000011"), std::string::npos);
    EXPECT_NE(sent.find("^PQ3,0,0,Y"), std::string::npos);
    EXPECT_NE(sent.find("^PQ2,0,0,Y"), std::string::npos);
    EXPECT_EQ(factIn(*w, 511), 5);
    // Shift+F9 on a 6-digit bar code asks the count: Codabar, three copies.
    ASSERT_TRUE(w->qOrderRows.locate("ID", db::Value(512)));
    // The answer to the count dialog is prepared before Shift+F9 opens it.
    app().responder().whenShown("frmMsgInputInteger").action([](Form& f) {
        EXPECT_EQ(f.caption(), "Печать этикеток");
        dynamic_cast<Control*>(f.findComponent("edtQuantity"))->setText("3");
    }).result(mr::Ok);
    // The port keeps all that was ever written to it, so only the text after this point belongs to
    // the new labels.
    const size_t before = line->written().size();
    w->setActiveControl(w->tvLabels);
    w->pressKey(vk::F9, shift::Shift);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    sent = line->written().substr(before);
    EXPECT_NE(sent.find("^BK"), std::string::npos);
    EXPECT_NE(sent.find("^FD123456"), std::string::npos);
    EXPECT_NE(sent.find("^PQ3,0,0,Y"), std::string::npos);
}

// A trigger that raises an exception makes the update of the order's header fail. The same window
// is then saved again without the trigger, which shows that the failed attempt lost nothing the
// user had typed.
TEST_F(StoreHouseOrderTest, APartARowAndTheNoteAreSavedTogetherOrNotAtAll) {
    TfrmStoreHouseOrder* w = open(1);
    ASSERT_EQ(w->Mode, smView);
    EXPECT_EQ(w->caption(), "Распоряжения на сборку. Просмотр документа");
    EXPECT_FALSE(w->BtnOk->visible());
    w->btnEditOrder->click();
    ASSERT_EQ(w->Mode, smEdit);
    EXPECT_EQ(w->caption(), "Распоряжения на сборку. Редактирование документа");
    // The change from view to edit takes the lock, which is held until the window is done with the
    // order.
    EXPECT_EQ(locks(), 1);
    // The boxes of the first part, the first row's actual quantity and the note.
    typeInto(*w, *w->tvParts, "QUANTITYPACK", "3");
    typeInto(*w, *w->tvRows, "QUANTITYFACT", "2");
    w->edtPrim->setText("новое");
    // The order's box total follows the parts at once, before a save: 3 typed for the first part
    // and 2 in the second make 5.
    EXPECT_EQ(w->edtQuantityPack->text(), "5");
    EXPECT_TRUE(w->IsModified());
    // The header cannot be written: nothing is, and the window keeps it all.
    exec("CREATE TRIGGER StoreHouse_Test_NoHeader FOR StoreHouse_Orders BEFORE UPDATE AS BEGIN "
         "EXCEPTION STOREHOUSE_NO_SHIPPING_KIND; END");
    boxes.clear();
    w->BtnOk->click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(w->visible());
    EXPECT_TRUE(w->IsModified());
    // The part and the row are unchanged in the tables although only the header was refused, as
    // all of them are written in one transaction. The log has no row for the failed attempt
    // either.
    EXPECT_EQ(fact(511), 0);
    EXPECT_EQ(count("SELECT QuantityPack FROM StoreHouse_OrderParts WHERE Id = 51"), 1);
    EXPECT_EQ(value("SELECT Prim FROM StoreHouse_Orders WHERE Id = 50").asString(), "старое");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 0);
    // A second Ok writes everything once the header can be written.
    exec("DROP TRIGGER StoreHouse_Test_NoHeader");
    // A successful Ok closes the window and may free it, so from here on it is looked at through
    // the Watch and not through w.
    Watch<Form> alive(w);
    w->BtnOk->click();
    EXPECT_FALSE(alive && alive->visible());
    EXPECT_EQ(fact(511), 2);
    EXPECT_EQ(count("SELECT QuantityPack FROM StoreHouse_OrderParts WHERE Id = 51"), 3);
    EXPECT_EQ(Trim(value("SELECT Prim FROM StoreHouse_Orders WHERE Id = 50").asString()), "новое");
    EXPECT_EQ(count("SELECT QuantityPack FROM StoreHouse_Orders WHERE Id = 50"), 5);
    // One log row for two presses of Ok: only the save that went through is recorded.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'STOREHOUSE_ORDERS' AND IdAction = 1 AND IdDoc = 50"), 1);
    EXPECT_EQ(locks(), 0);
}

// Both tabs work on the same data set, so there is no second copy of a quantity to keep in step.
// The tabs differ in which rows they let through.
TEST_F(StoreHouseOrderTest, AQuantityTypedOnTheGoodsTabIsTheRowsAndIsSaved) {
    TfrmStoreHouseOrder* w = open(2);
    w->pc->setActivePage(w->tsLabels);
    // The goods tab shows the rows of both parts, 2 and 1; the parts tab shows those of the
    // current part.
    EXPECT_EQ(w->qOrderRows.recordCount(), 3);
    ASSERT_TRUE(w->qOrderRows.locate("ID", db::Value(513)));
    typeInto(*w, *w->tvLabels, "QUANTITYFACT", "7");
    // The parts tab shows the same row: the second part's.
    w->pc->setActivePage(w->tsParts);
    ASSERT_TRUE(w->qOrderParts.locate("ID", db::Value(52)));
    ASSERT_EQ(w->qOrderRows.recordCount(), 1);
    EXPECT_EQ(db::floatOf(w->qOrderRows, "QUANTITYFACT"), 7);
    // More than ordered: red.
    const int row = w->tvRows->focusedRow();
    // Starts at -1 so that a missing column stops the test at the ASSERT below, before the style
    // of a wrong cell is read.
    int col = -1;
    for (int i = 0; i < w->tvRows->columnCount(); ++i)
        if (w->tvRows->column(i)->fieldName() == "QUANTITYFACT") col = i;
    ASSERT_GE(col, 0);
    EXPECT_EQ(w->tvRows->cellStyle(row, col).background, Color(0x0000FF));
    ASSERT_TRUE(w->SaveOrder());
    EXPECT_EQ(fact(513), 7);
}

// Entering edit runs the order's edit script with the order in IdOrder; the
// label it leaves in LABEL_NDOC is shown trimmed in the header. The goods'
// code column is the Label column the setting names, a name that is no
// column of Label leaves the code.
TEST_F(StoreHouseOrderTest, TheEditScriptSetsTheOrderLabelAndTheSettingNamesTheCodeColumn) {
    // The functions a script can call, such as SetConst, are registered before the order's script
    // runs, and the global unit is reset so that nothing from earlier scripts is left in it.
    RegisterShopScriptFunctions();
    qx::script::resetGlobalUnit();
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (83, 'STHEDIT', 0, "
         "'begin SetConst(''LABEL_NDOC'', ''  Срочно  ''); end.') MATCHING (Id)");
    exec("UPDATE Label SET Barcode = '4600000000011' WHERE Id = 701");
    TStoreHouseSettings& s = shop->Service<TStoreHouseSettings>();
    s.IDSCRIPTEDITORDERS = 83;
    const struct {
        const char* setting;
        const char* code;  // of goods 701
    } cases[] = {{"BARCODE", "4600000000011"}, {"CODE; DELETE", "10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        s.LabelCodeFiledNameOut = c.setting;
        // Set to 0 before each round, so that the 50 found later can come only from this window's
        // change to edit.
        shop->SetConst("IdOrder", ::Variant(0));
        TfrmStoreHouseOrder* w = open(1);
        // The label is empty in view, because the script that sets it runs on the change to edit.
        EXPECT_EQ(w->lblOrderLabel->caption(), "");
        ASSERT_TRUE(w->qOrderRows.locate("ID", db::Value(511)));
        EXPECT_EQ(Trim(w->qOrderRows.fieldByName("LABELCODE").asString()), c.code);
        w->btnEditOrder->click();
        ASSERT_EQ(w->Mode, smEdit);
        EXPECT_EQ(shop->GetConst("IdOrder"), ::Variant(50));
        EXPECT_EQ(w->lblOrderLabel->caption(), "Срочно");
        w->close();
    }
    // The settings are put back to no script and the plain code column once the cases are done.
    s.IDSCRIPTEDITORDERS = 0;
    s.LabelCodeFiledNameOut = "CODE";
}

// A tab's print titles its grid with the order's number; its preview hands
// the report the order and the current goods row with its part.
TEST_F(StoreHouseOrderTest, PrintTitlesTheOrderAndPreviewGivesTheCurrentRowsPart) {
    TfrmStoreHouseOrder* w = open(1);
    std::string title;
    // The hooks are shared by the whole program and the lambda refers to a local variable, so a
    // copy is kept and restored right after the click.
    const TGridPrintHooks saved = GridPrintHooks();
    GridPrintHooks().Print = [&](qx::ui::DataGrid&, const std::string& Title) { title = Title; };
    w->navParts->Buttons(nbPrint1)->click();
    GridPrintHooks() = saved;
    EXPECT_EQ(title, "Распоряжение на сборку Р-50");
    w->pc->setActivePage(w->tsLabels);
    ASSERT_TRUE(w->qOrderRows.locate("ID", db::Value(513)));
    // Emptied first, so that the 52 found below must have been set by the preview.
    ReportVariables().Set("IdOrderPart", ::Variant(std::string()));
    w->navLabels->Buttons(nbPreview1)->click();
    // Row 513 belongs to part 52 and goods 703. The order's number is handed over under two names,
    // IdOrder and IdSpr, and all values are compared as text.
    for (const auto& [name, value] : {std::pair{"IdOrderPart", "52"}, {"IdLabel", "703"}, {"IdOrder", "50"},
                                      {"IdSpr", "50"}, {"TableName", "STOREHOUSE_ORDERS"}})
        EXPECT_EQ(ReportVariables().Get(name), ::Variant(std::string(value))) << name;
}

// The parts navigator adds a part in edit only, numbered by its id, new and
// of the order; its delete removes nothing. The part is written with the save.
TEST_F(StoreHouseOrderTest, ANewPartIsNumberedByItsIdAndNoPartIsDeletedFromTheWindow) {
    TfrmStoreHouseOrder* w = open(1);
    // In view the insert button leaves the parts at two.
    w->navParts->Buttons(nbInsert1)->click();
    EXPECT_EQ(w->qOrderParts.recordCount(), 2);
    w->btnEditOrder->click();
    ASSERT_EQ(w->Mode, smEdit);
    w->navParts->Buttons(nbInsert1)->click();
    ASSERT_EQ(w->qOrderParts.recordCount(), 3);
    // The new part is the current record after the insert and already has its id before anything
    // is saved. The id must be positive and differ from the two seeded parts.
    const int id = db::intOf(w->qOrderParts, "ID");
    EXPECT_TRUE(id > 0 && id != 51 && id != 52) << id;
    w->navParts->Buttons(nbDelete1)->click();
    EXPECT_EQ(w->qOrderParts.recordCount(), 3);
    ASSERT_TRUE(w->SaveOrder());
    // Read straight from the table, to check the values the insert filled in as well as the fact
    // that the part was written.
    const TSelectedRows part = SelectRows(MainConnectionName,
                                          "SELECT IdOrder, NDoc, IdDocState, Status, DateCreate FROM StoreHouse_OrderParts "
                                          "WHERE Id = :Id",
                                          {{"Id", db::Value(id)}});
    ASSERT_EQ(part.Rows.size(), 1u);
    EXPECT_EQ(part.Field(0, "IDORDER").asInt64(), 50);
    EXPECT_EQ(Trim(part.Field(0, "NDOC").asString()), std::to_string(id));
    EXPECT_EQ(part.Field(0, "IDDOCSTATE").asInt64(), 0);
    EXPECT_EQ(part.Field(0, "STATUS").asInt64(), 0);
    EXPECT_FALSE(part.Field(0, "DATECREATE").isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_OrderParts WHERE IdOrder = 50"), 3);
}

// The receiving order's window: its own captions, no shipping or deviation
// columns in its rows and goods, a defect column always.
TEST_F(StoreHouseOrderTest, TheReceivingWindowShowsItsOwnColumns) {
    exec("DELETE FROM StoreHouse_Incomings WHERE Id = 60");
    exec("INSERT INTO StoreHouse_Incomings (Id, NDoc, DateDoc, Status) VALUES (60, 'П-60', '15.01.2025', 0)");
    // Lists the captions of the visible columns in their order on screen, so a hidden column
    // counts as absent.
    auto shown = [](TqxDBGrid& Grid) {
        std::vector<std::string> out;
        for (int i = 0; i < Grid.columnCount(); ++i)
            if (Grid.column(i)->visible()) out.push_back(Grid.column(i)->caption());
        return out;
    };
    std::vector<std::string> parts, rows, goods, docs;
    // The captions are copied while the window is open, and the script closes it so that the call
    // below can return.
    app().responder().whenShown("TfrmStoreHouseIn").action([&](Form& f) {
        auto& w = static_cast<TfrmStoreHouseOrder&>(f);
        parts = shown(*w.tvParts);
        rows = shown(*w.tvRows);
        goods = shown(*w.tvLabels);
        docs = shown(*w.tvDocs);
        f.close();
    });
    ViewAnyTableRecord("STOREHOUSE_INCOMINGS", 0, 60);
    // The size is checked first because the next two lines read the list by index.
    ASSERT_GE(parts.size(), 5u);
    EXPECT_EQ(parts[1], "Приемщик");
    EXPECT_EQ(parts[4], "Время начала приемки");
    // The whole list is compared, so a column too many or a changed order fails as well as a
    // missing one.
    EXPECT_EQ(rows, (std::vector<std::string>{"Код", "Штриход", "Наименование", "Цена", "Кол.", "Факт. кол.", "От кого",
                                              "Суб. хоз.", "Брак"}));
    EXPECT_EQ(goods, (std::vector<std::string>{"Приемщик", "Код", "Штрих-код", "Наименование", "Цена", "Кол.",
                                               "Факт. кол.", "От кого", "Суб. хоз.", "Брак"}));
    EXPECT_EQ(docs, (std::vector<std::string>{"Дата", "№ ", "Куда", "Склад", "Откуда", "Откого", "Сумма", "Строк",
                                              "Создал"}));
}

// Three reasons to stay in view are tried one after another: the closed status, another
// workstation's lock and the missing right. Each obstacle is removed before the next is tried, so
// a refusal has one cause.
TEST_F(StoreHouseOrderTest, EditingIsRefusedForAClosedOrderAndWithoutTheLock) {
    exec("UPDATE StoreHouse_Orders SET Status = 2 WHERE Id = 50");
    TfrmStoreHouseOrder* w = open(1);
    boxes.clear();
    w->btnEditOrder->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Запрещено редактировать документы в статусе \"Закрыт\""}));
    EXPECT_EQ(w->Mode, smView);
    exec("UPDATE StoreHouse_Orders SET Status = 0 WHERE Id = 50");
    // Another workstation holds the order: the window stays in view.
    SecondWorkstation second(*conn);
    ASSERT_TRUE(second.shop.LockDoc("STOREHOUSE_ORDERS", 50, false, 0));
    w->btnEditOrder->click();
    EXPECT_EQ(w->Mode, smView);
    // A window that did not get the lock must know that it has none, or closing it would release
    // the lock of the other workstation.
    EXPECT_FALSE(w->OwnsLock());
    // Closing a viewed order leaves the other's lock alone.
    w->close();
    EXPECT_EQ(locks(), 1);
    second.shop.UnLockDoc("STOREHOUSE_ORDERS", 50);
    // Without right 1 nothing is edited.
    grant("2,");
    w = open(1);
    boxes.clear();
    w->btnEditOrder->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Уточните свои права у администратора"}));
    EXPECT_EQ(w->Mode, smView);
    // The refusal for lack of rights leaves no lock behind.
    EXPECT_EQ(locks(), 0);
}

// The list showed the order open; another workstation closed it before the
// card took its lock and opened it for editing: the save is refused and the
// closed order keeps what it was closed with.
TEST_F(StoreHouseOrderTest, AnOrderClosedElsewhereBeforeItsLockWasTakenIsNotSaved) {
    SecondWorkstation second(*conn);
    std::string reason;
    // Moves the order from status 0 to 2 on the other workstation. The lock is taken only after
    // this, so holding the lock does not prove that the order is still open.
    ASSERT_TRUE(ChangeAnyTableRecordStatus(second.shop, "STOREHOUSE_ORDERS", 50, 0, 2, reason)) << reason;
    ASSERT_TRUE(shop->LockDoc("STOREHOUSE_ORDERS", 50, false, 0));
    TfrmStoreHouseOrder* w = open(2);
    typeInto(*w, *w->tvRows, "QUANTITYFACT", "2");
    w->edtPrim->setText("новое");
    boxes.clear();
    w->BtnOk->click();
    // The status is checked at the save too, with the same message as on the change to edit.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Запрещено редактировать документы в статусе \"Закрыт\""}));
    EXPECT_TRUE(w->visible());
    // The window stays open with its changes, while the row, the note and the log are as they were
    // before the attempt.
    EXPECT_TRUE(w->IsModified());
    EXPECT_EQ(fact(511), 0);
    EXPECT_EQ(value("SELECT Prim FROM StoreHouse_Orders WHERE Id = 50").asString(), "старое");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdAction = 1"), 0);
    // The test took this lock itself, outside the window, so it gives it back itself.
    shop->UnLockDoc("STOREHOUSE_ORDERS", 50);
}

// The header button works as a switch: the first click takes the lock and opens the part headers
// for editing, the second writes them, releases the lock and returns to view. No separate save is
// needed.
TEST_F(StoreHouseOrderTest, PartHeadersNeedRightOneAndTheLockAndAreWrittenWithTheirLogRow) {
    grant("2,");
    TfrmStoreHouseOrder* w = open(1);
    boxes.clear();
    w->btnEditHeader->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Уточните свои права у администратора"}));
    EXPECT_EQ(w->Mode, smView);
    // After a refusal the button must come up again, or it would show a mode the window is not in.
    EXPECT_FALSE(w->btnEditHeader->down());
    grant("1,");
    w->btnEditHeader->click();
    ASSERT_EQ(w->Mode, smPartHeaders);
    EXPECT_EQ(w->caption(), "Распоряжения на сборку. Редактирование заголовка");
    EXPECT_EQ(locks(), 1);
    // Only the parts can be changed in this mode; the goods rows stay read-only.
    EXPECT_TRUE(w->tvRows->ReadOnly());
    typeInto(*w, *w->tvParts, "QUANTITYPACK", "4");
    // "Проверено" ticked: the user is the one who checked.
    for (int i = 0; i < w->tvParts->columnCount(); ++i)
        if (w->tvParts->column(i)->fieldName() == "ISCHECKIT") w->tvParts->setFocusedColumn(i);
    // Space changes the tick in the focused column, so both the column and the grid need the focus
    // first.
    w->setActiveControl(w->tvParts);
    w->pressKey(vk::Space);
    w->btnEditHeader->click();
    EXPECT_EQ(w->Mode, smView);
    EXPECT_EQ(count("SELECT QuantityPack FROM StoreHouse_OrderParts WHERE Id = 51"), 4);
    EXPECT_EQ(count("SELECT IsCheckit FROM StoreHouse_OrderParts WHERE Id = 51"), 1);
    EXPECT_EQ(count("SELECT IdUserCheckit FROM StoreHouse_OrderParts WHERE Id = 51"), user.UserId);
    // The number of boxes and the tick are written together under a single log row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 50 AND IdAction = 1"), 1);
    EXPECT_EQ(locks(), 0);
}

// Both drags start from the same row of the same grid. The refused one comes first, as after the
// accepted one the first part has no rows left to drag.
TEST_F(StoreHouseOrderTest, MarkedRowsDraggedOntoAnotherPartMoveThereAndNotOntoTheirOwn) {
    TfrmStoreHouseOrder* w = open(2);
    ASSERT_TRUE(w->qOrderParts.locate("ID", db::Value(51)));
    ASSERT_EQ(w->tvRows->rowCount(), 2);
    // Both rows of the first part marked with Ctrl+Space.
    w->setActiveControl(w->tvRows);
    w->tvRows->setFocusedRow(0);
    w->pressKey(vk::Space, shift::Ctrl);
    w->pressKey(vk::Down);
    w->pressKey(vk::Space, shift::Ctrl);
    ASSERT_EQ(w->tvRows->markedCount(), 2);
    auto inForm = [&](Control& c, const Rect& r) {
        // Takes a point 4 pixels in from the left edge of the cell and at half its height, and
        // turns it from the grid's coordinates through the screen's into the form's, which
        // dragMouse is given.
        return w->screenToClient(c.clientToScreen({r.left + 4, r.top + r.height / 2}));
    };
    int ownRow = -1, otherRow = -1;
    for (int r = 0; r < w->tvParts->rowCount(); ++r) {
        // The grid can also show rows that hold no part, so rows of other kinds are skipped.
        // PartAtGridRow then tells which part a data row stands for.
        if (w->tvParts->rowKind(r) != DataGrid::RowKind::Data) continue;
        (w->PartAtGridRow(r) == 51 ? ownRow : otherRow) = r;
    }
    ASSERT_GE(ownRow, 0);
    ASSERT_GE(otherRow, 0);
    const Point from = inForm(*w->tvRows, w->tvRows->cellRect(0, column(*w->tvRows, "LABELFULLNAME")));
    const int number = column(*w->tvParts, "NDOC");
    // Onto their own part: refused.
    w->dragMouse(from, inForm(*w->tvParts, w->tvParts->cellRect(ownRow, number)));
    EXPECT_EQ(w->qOrderRows.changeCount(), 0);
    w->dragMouse(from, inForm(*w->tvParts, w->tvParts->cellRect(otherRow, number)));
    EXPECT_FALSE(app().dragging());
    // One row was dragged, but both marked rows changed their part.
    EXPECT_EQ(w->qOrderRows.changeCount(), 2);
    EXPECT_EQ(w->tvRows->rowCount(), 0);
    ASSERT_TRUE(w->SaveOrder());
    // Part 52 had one row and receives two, which makes three.
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_OrderRows WHERE IdOrderPart = 52"), 3);
}

TEST_F(StoreHouseOrderTest, TheGoodsSearchFiltersNameAndCode) {
    TfrmStoreHouseOrder* w = open(1);
    w->pc->setActivePage(w->tsLabels);
    w->setActiveControl(w->edtLabelFilter);
    w->typeText("*ком*");
    // One row is found by the name "Комплект ложек" and one by the code "А-КОМ".
    EXPECT_EQ(w->qOrderRows.recordCount(), 2);
    // The button in the edit box clears the text and brings all three rows back without another
    // key.
    w->edtLabelFilter->clickButton(0);
    EXPECT_EQ(w->edtLabelFilter->text(), "");
    EXPECT_EQ(w->qOrderRows.recordCount(), 3);
}

// Making documents needs a saved order, so the window asks twice: whether to make them and whether
// to save first. Both ways through the second question are tried on the same unsaved change.
TEST_F(StoreHouseOrderTest, ClosingWithoutChangesAsksNothingAndDecliningToSaveMakesNoDocuments) {
    TfrmStoreHouseOrder* w = open(2);
    boxes.clear();
    w->close();
    EXPECT_TRUE(boxes.empty());
    w = open(2);
    typeInto(*w, *w->tvRows, "QUANTITYFACT", "3");
    // Yes to making documents, no to saving first: nothing is made, the
    // change stays and the documents are read again.
    answers({1, 2});
    w->btnMakeDoc->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Сформировать документы?", "Сохранить изменения?",
                                               "Необходимо сохранить все изменения, перед формированием документов"}));
    // Documents made from the order have the invoice 9001 as their parent, which is how they are
    // counted here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 9001"), 0);
    EXPECT_TRUE(w->IsModified());
    EXPECT_TRUE(w->qDocs.active());
    EXPECT_EQ(w->qDocs.recordCount(), 0);
    // Yes and yes: saved, made, shown on "Документы".
    answers({1, 1});
    boxes.clear();
    w->btnMakeDoc->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Cформировано документов: 1");
    // The quantity typed before the declined save is the one written now, so the refusal lost
    // nothing.
    EXPECT_EQ(fact(511), 3);
    EXPECT_EQ(w->qDocs.recordCount(), 1);
    EXPECT_FALSE(w->IsModified());
}

// The card is opened twice to show that the first window does not stand in the way of the second.
TEST_F(StoreHouseOrderTest, TheListsCardOpensAWindowPerOpeningAndFreesIt) {
    for (int round = 0; round < 2; ++round) {
        std::string caption, tab;
        // The script closes the window itself, because ViewAnyTableRecord returns only after that.
        // The values to compare are copied out before the close.
        app().responder().whenShown("TfrmStoreHouseOrder").action([&](Form& f) {
            auto& w = static_cast<TfrmStoreHouseOrder&>(f);
            caption = w.caption();
            tab = w.tsParts->caption();
            w.close();
        });
        ViewAnyTableRecord("STOREHOUSE_ORDERS", 0, 50, kTask);
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        // The caption starts with a dot because this call hands over no prefix; the fixture's
        // open() sets one.
        EXPECT_EQ(caption, ". Просмотр документа");
        EXPECT_EQ(tab, "Сборочные части");
        // Windows that are closed may be freed only when the pending messages are handled. One
        // that is still listed afterwards has to be on its way out.
        app().processMessages();
        for (Form* f : app().forms())
            if (dynamic_cast<TfrmStoreHouseOrder*>(f)) {
                EXPECT_TRUE(f->leaving());
            }
    }
    // The receiving order's window names its tab its own way.
    exec("DELETE FROM StoreHouse_Incomings WHERE Id = 60");
    exec("INSERT INTO StoreHouse_Incomings (Id, NDoc, DateDoc, Status) VALUES (60, 'П-60', '15.01.2025', 0)");
    std::string tab;
    app().responder().whenShown("TfrmStoreHouseIn").action([&](Form& f) {
        tab = static_cast<TfrmStoreHouseOrder&>(f).tsParts->caption();
        f.close();
    });
    ViewAnyTableRecord("STOREHOUSE_INCOMINGS", 0, 60);
    EXPECT_EQ(tab, "Контрольные части");
    // Neither kind of window leaves a lock behind after being opened for viewing.
    EXPECT_EQ(locks(), 0);
}

} // namespace
