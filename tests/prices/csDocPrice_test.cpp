// Price-change documents: a price entered for a group goes into the group's
// current document (blocking the item when asked), and applying a document
// writes its changed prices into the price lists of all its groups in one
// transaction, by hand or when its moment has come.

#include "prices/csDocPrice.h"

#include "prices/DocPrice.h"
#include "prices/DocPriceEdit.h"
#include "prices/DocPriceReestr.h"
#include "shell/SectionDispatcher.h"
#include "core/report/Preview.h"
#include "support/TempDir.h"
#include "prices/PricesSchema.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "goods/ShopSprPanelCode.h"
#include "references/csCurrency.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/qxDbGrid.h"
#include "core/data/csDialog.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "ui/base/ProgressFormU.h"

#include "core/data/SelectRows.h"
#include "core/script/Registry.h"
#include "goods/GoodsFixture.h"
#include "trade/core/ShopScriptFunctions.h"
#include "users/User.h"

#include "references/SystemAnyTables.h"
#include "references/csCurrency.h"
#include "platform/ui/HelpContext.h"
#include <gtest/gtest.h>

namespace {

// Turns a plain literal into the Currency that AddPriceChange takes. The type keeps more than two
// decimals, as 1.23456 is later displayed as 1.2346. The cut of 12.004 to 12.00 therefore comes
// from the price rounding set up in SetUp, not from here.
Currency docPriceMoney(double v) { return Currency::fromDouble(v); }

// Fixture with three goods (601, 602, 603), two price groups (3 and 5) and three price columns.
// Documents are written straight into the tables, the service from docs() works on them, and the
// tests read the tables back. The texts of message boxes collect in boxes, and answer is the
// number of the button pressed in a question, 1 standing for the first.
class DocPriceTest : public GoodsFixture {
protected:
    // Runs once for the whole suite, so these goods and groups outlive the single test. Whatever a
    // test changes in them has to be put back by SetUp. The base call comes first because the
    // statements below need its database.
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // The groups are written with UPDATE OR INSERT because rows 3 and 5 may already exist, and
        // MATCHING (Id) then overwrites them. Item 603 starts in status 20, neither free (0) nor
        // blocked (-10), and SetUp does not reset it.
        for (const char* sql : {
                 "INSERT INTO Label (Id, Code, FullName, Ed, Status) VALUES (601, 'A1', 'Яблоки', 'кг', 0)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, Status) VALUES (602, 'A2', 'Груши', 'кг', 0)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, Status) VALUES (603, 'A3', 'Сливы', 'кг', 20)",
                 "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (3, 'Розница', 1) MATCHING (Id)",
                 "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (5, 'Опт', 1) MATCHING (Id)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // Order matters here: the settings name the number of columns and the groups, PriceSetting
    // then creates the columns, and only after that can the INSERT statements name CenaPrice1 to
    // CenaPrice3.
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        setting("ПРАЙС", "NPrice", skInteger, "3");
        // Two decimals in each of the three columns: this is why an entered 12.004 is expected as
        // 12.00 in the document row.
        for (const char* s : {"ПРАЙС_1", "ПРАЙС_2", "ПРАЙС_3"}) setting(s, "Round", skInteger, "2");
        // Written without outer commas here, but the service reports it as ",3,5,". With both ends
        // framed, looking for a group's number cannot match part of a longer one.
        setting("ПРАЙС", "ShopsForDocPrice", skTableSet, "3,5");
        shop->UseDocPrice = true;
        shop->PriceSetting(3);  // adds the price columns (the question answered yes)
        // Rebuilds the starting prices for each test. Group 3 holds 601 at 10/20/30, 602 at
        // 40/50/60 and 603 at 70/80/90, while group 5 holds just 601 at 11/21/31. The absent row
        // of 602 in group 5 is deliberate input: applying a document to both groups has to insert
        // it there. Old documents and both journals go first, so tests can count rows from zero.
        for (const std::string sql :
             {"DELETE FROM DocPriceRow", "DELETE FROM DocPrice", "DELETE FROM CenaAction", "DELETE FROM DocAction",
              "DELETE FROM LabelCena WHERE IdLabel > 600", "UPDATE Label SET Status = 0 WHERE Id IN (601, 602)",
              "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2, CenaPrice3) VALUES (601, 3, 10, 20, 30)",
              "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2, CenaPrice3) VALUES (602, 3, 40, 50, 60)",
              "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2, CenaPrice3) VALUES (603, 3, 70, 80, 90)",
              "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2, CenaPrice3) VALUES (601, 5, 11, 21, 31)"})
            exec(sql);
        // Each line is an id followed by a comma-framed list. Tests narrow it to take rights away:
        // with "315=,1," no document can be created, and without the line "3=,315," the document
        // form does not open.
        user.Rights.SetText("315=,1,2,3,4,5,\r\n3=,315,");
        // PriceSetting above asks a question, so the list is emptied last. Tests that compare the
        // exact number of boxes rely on starting from an empty list.
        boxes.clear();
    }
    // Windows are closed while the shop and the user still exist, because closing a form can save
    // its filter or layout. MainShop is cleared before the base teardown, so the global does not
    // outlast the object it points to.
    void TearDown() override {
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (f->visible()) f->close();
        qx::ui::app().reset();
        MainShop = nullptr;
        // The window hooks are global. Emptying them keeps a lambda or the real forms installed by
        // one test from answering in the next.
        DocPriceWindows() = {};
        GoodsFixture::TearDown();
    }
    // Repeated calls reach the same service object. Tests depend on this when they set
    // KindAutoLock, Header or the scripts through one call and expect the next call to see them.
    TcsDocPrice& docs() { return shop->Service<TcsDocPrice>(); }
    // Inserts a header directly, past CheckHeader, so a test can build states the service would
    // refuse, such as two current documents for one group. Vid 0 with Status 0 is a group's
    // current document; Status 1 is approved and 2 applied. List is stored exactly as given,
    // blanks and empty entries included. The number is "N" plus the id, so document 300 is later
    // quoted as N300.
    static void makeDoc(int Id, int Vid, int Status, const std::string& List, int Lock = 0) {
        exec("INSERT INTO DocPrice (Id, NDoc, DateDoc, VidDoc, Status, ListIdShops, IsLockGoods, IsAutoLockGoods) "
             "VALUES (:Id, :NDoc, '01.03.2025', :Vid, :Status, :List, :Lock, 0)",
             {{"Id", qx::db::Value(Id)},
              {"NDoc", qx::db::Value("N" + std::to_string(Id))},
              {"Vid", qx::db::Value(Vid)},
              {"Status", qx::db::Value(Status)},
              {"List", qx::db::Value(List)},
              {"Lock", qx::db::Value(Lock)}});
    }
    // Serves both prices and COUNT(*) results. Small whole counts are exact in a double, so
    // comparing them with EXPECT_EQ is sound.
    static double num(const std::string& Sql) { return value(Sql).asDouble(); }
    // Reads the price list itself, not a document. The column number is built into the field name
    // because a bound parameter can stand for a value but not for a column.
    static double price(int IdShop, int IdLabel, int Column) {
        return num("SELECT CenaPrice" + std::to_string(Column) + " FROM LabelCena WHERE IdShop = " +
                   std::to_string(IdShop) + " AND IdLabel = " + std::to_string(IdLabel));
    }
    // Renders a document row as new/old pairs for columns 1 to 3, separated by spaces, so one
    // string comparison covers six fields. "12.00/10.00 20.00/20.00 30.00/30.00" means that column
    // 1 goes from 10 to 12 and the others stay. An item without a row in the document gives
    // "none".
    static std::string row(int IdDoc, int IdLabel) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT * FROM DocPriceRow WHERE IdDocPrice = :D AND IdLabel = :L",
                                           {{"D", qx::db::Value(IdDoc)}, {"L", qx::db::Value(IdLabel)}});
        if (r.Empty()) return "none";
        std::string text;
        for (int n = 1; n <= 3; ++n)
            text += (n > 1 ? " " : "") + TcsDocPrice::FormatPrice(Currency::fromDouble(r.Field(0, "CENAPRICE" + std::to_string(n)).asDouble())) +
                    "/" + TcsDocPrice::FormatPrice(Currency::fromDouble(r.Field(0, "OLDCENAPRICE" + std::to_string(n)).asDouble()));
        return text;
    }
    // Status of an item as stored: 0 is free and -10 is blocked by a price document.
    static int status(int IdLabel) {
        return static_cast<int>(value("SELECT Status FROM Label WHERE Id = " + std::to_string(IdLabel)).asInt64());
    }
    // A document whose rows change column 1 of 601 (10 -> 15, column 2
    // unchanged) and column 2 of 602 (50 -> 55).
    void approvedDoc(int Id, const std::string& List, int Lock = 0) {
        // Kind 1 and status 1 make a document that ApplyDoc accepts at once. Tests that need a
        // draft set the status back to 0 themselves. Lock only fills the header field here; the
        // goods stay unblocked until LockGoods or a status update is run.
        makeDoc(Id, 1, 1, List, Lock);
        // Row ids are derived from the document's id: document 200 gets rows 2001 (item 601) and
        // 2002 (item 602), the numbers later passed to DeleteRow. Column 2 is stored as 20 over
        // 20, and such an equal pair counts as unchanged when the document is applied.
        exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel, CenaPrice1, OldCenaPrice1, CenaPrice2, OldCenaPrice2, "
             "CenaPrice3, OldCenaPrice3) VALUES (:R, :D, 601, 15, 10, 20, 20, 30, 30)",
             {{"R", qx::db::Value(Id * 10 + 1)}, {"D", qx::db::Value(Id)}});
        exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel, CenaPrice1, OldCenaPrice1, CenaPrice2, OldCenaPrice2, "
             "CenaPrice3, OldCenaPrice3) VALUES (:R, :D, 602, 40, 40, 55, 50, 60, 60)",
             {{"R", qx::db::Value(Id * 10 + 2)}, {"D", qx::db::Value(Id)}});
    }
    // ApplyDoc works on the document chosen by SetIdDoc, so the id is set again before each
    // attempt. The result is false both for a refusal and for a failure; the tests tell them apart
    // by the boxes.
    bool apply(int Id) {
        docs().SetIdDoc(Id);
        return docs().ApplyDoc();
    }
};

// The first change creates the row and fills the old prices of the three columns from the price
// list, so the row is complete from the start. The input also covers three conversions: the
// lower-case column name is accepted, 12.004 becomes 12.00, and a remark of 120 characters is cut
// to 100.
TEST_F(DocPriceTest, TheFirstChangeOfAnItemCarriesEveryColumnAndASecondOnlyItsPair) {
    makeDoc(100, 0, 0, ",3,");
    ASSERT_TRUE(docs().AddPriceChange(3, 601, std::string(120, 'x'), TDateTime::today(), docPriceMoney(12.004), "cenaprice1"));
    EXPECT_EQ(row(100, 601), "12.00/10.00 20.00/20.00 30.00/30.00");
    EXPECT_EQ(value("SELECT CHAR_LENGTH(Prim) FROM DocPriceRow WHERE IdDocPrice = 100").asInt64(), 100);
    ASSERT_TRUE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(25), "CENAPRICE2"));
    // The second change rewrites the pair of column 2 alone. The 12.00 entered earlier for column
    // 1 survives.
    EXPECT_EQ(row(100, 601), "12.00/10.00 25.00/20.00 30.00/30.00");
    // The stored prices stay until the document is applied.
    EXPECT_EQ(price(3, 601, 1), 10);
    // Each change is journalled under register 315 with the item's id, not the document's, in
    // IdDoc. The inner ORDER BY gives LIST a fixed order to join, so the text can be compared as a
    // whole.
    EXPECT_EQ(value("SELECT LIST(Prim, '|') FROM (SELECT Prim FROM DocAction WHERE IdReestr = 315 AND IdDoc = 601 "
                    "ORDER BY Prim)")
                  .asString(),
              "Цена CENAPRICE1. Было: 10.00. Стало: 12.00|Цена CENAPRICE2. Было: 20.00. Стало: 25.00");
    std::vector<std::string> pending;
    // Once the item has a row, its three columns are returned, the unchanged third one included.
    // The same vector is passed again for item 602, which has no row, so the call must also empty
    // what the vector held before.
    docs().GetPendingPrices(3, 601, pending);
    EXPECT_EQ(pending, (std::vector<std::string>{"CENAPRICE1=12.00", "CENAPRICE2=25.00", "CENAPRICE3=30.00"}));
    docs().GetPendingPrices(3, 602, pending);
    EXPECT_TRUE(pending.empty());
    // A name that is no price-list column is refused.
    EXPECT_FALSE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(1), "CENAPRICE1; DROP"));
    // Three price columns are configured, so CENAPRICE3 is the last valid name and CENAPRICE4 is
    // refused although it has the right form.
    EXPECT_FALSE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(1), "CENAPRICE4"));
}

// The order a workstation took as its current draft is approved on another
// one before a price change goes into it: the change is refused in words,
// not written into an order that would never apply it.
TEST_F(DocPriceTest, AChangeIsNotWrittenIntoAnOrderApprovedElsewhereMeanwhile) {
    makeDoc(100, 0, 0, ",3,");
    // The order open on this workstation, as its window holds it.
    docs().SetIdDoc(100);
    // Loading the header puts status 0 into the service's memory. That copy goes stale when the
    // table is changed below.
    docs().LoadDoc(100);
    // The same call succeeds while the document is a draft, which shows that the later refusal
    // comes from the changed status and not from the arguments.
    ASSERT_TRUE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(12), "CENAPRICE1"));
    // Changes the table behind the service's back, as another workstation would. The loaded header
    // still says draft, so the refusal below requires AddPriceChange to check the stored status.
    db->exec({"UPDATE DocPrice SET Status = 1 WHERE Id = 100"});
    boxes.clear();
    EXPECT_FALSE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(14), "CENAPRICE1"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Текущее распоряжение уже утверждено на другом рабочем месте: цена не изменена");
    EXPECT_EQ(row(100, 601), "12.00/10.00 20.00/20.00 30.00/30.00");
}

// With blocking switched on in the header, kind 0 blocks an item when its price rises and kind 1
// when it changes in either direction. A price equal to the stored 10 blocks in neither kind, and
// without the header's switch nothing is blocked.
TEST_F(DocPriceTest, BlockingFollowsTheKindOfLockAndTheDirectionOfTheChange) {
    struct Case {
        int kind;
        double price;  // the stored price is 10
        int lock;
        int blocked;
    };
    // The twelve cases are the full product of two kinds, three directions and the switch on or
    // off. Three of them block: 10 to 12 under kind 0, and 10 to 12 and 10 to 8 under kind 1.
    const Case cases[] = {{0, 12, 1, -10}, {0, 8, 1, 0}, {0, 10, 1, 0}, {1, 12, 1, -10}, {1, 8, 1, -10},
                          {1, 10, 1, 0},   {0, 12, 0, 0}, {0, 8, 0, 0},  {0, 10, 0, 0},  {1, 12, 0, 0},
                          {1, 8, 0, 0},    {1, 10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " price " + std::to_string(c.price) + " lock " +
                     std::to_string(c.lock));
        // Each case starts afresh. A row left from the case before would already hold an entered
        // price, a remaining -10 would hide whether this case blocked the item, and document id
        // 100 is used again.
        exec("DELETE FROM DocPriceRow");
        exec("DELETE FROM DocPrice");
        exec("UPDATE Label SET Status = 0 WHERE Id = 601");
        makeDoc(100, 0, 0, ",3,", c.lock);
        docs().KindAutoLock = c.kind;
        ASSERT_TRUE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(c.price), "CENAPRICE1"));
        EXPECT_EQ(status(601), c.blocked);
    }
    // An item in another status is never touched.
    docs().KindAutoLock = 1;
    ASSERT_TRUE(docs().AddPriceChange(3, 603, "", TDateTime::today(), docPriceMoney(99), "CENAPRICE1"));
    EXPECT_EQ(status(603), 20);
}

// A change needs exactly one current document for its group. With none the user is asked, and with
// two the change is refused. In both situations prices, documents and journal must stay untouched.
TEST_F(DocPriceTest, WithoutOneCurrentDocumentTheChangeAsksAndCancelStoresNothing) {
    // No current document: the question; "Отмена" stores nothing.
    answer = 2;
    EXPECT_FALSE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(12), "CENAPRICE1"));
    // Exactly one box: cancelling the question is not followed by a further error message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Нет текущего распоряжения для прайса <Розница>");
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPriceRow"), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPrice"), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocAction"), 0);

    // Two current documents: the box, no document, and again nothing stored.
    makeDoc(100, 0, 0, ",3,");
    // Document 101 lists groups 5 and 3. Group 3 is thus in two current documents and gets -1,
    // while group 5 is in one and gets 101. The position of a group within the list plays no part.
    makeDoc(101, 0, 0, ",5,3,");
    boxes.clear();
    EXPECT_EQ(docs().FindCurrentDoc(3), -1);
    EXPECT_EQ(docs().FindCurrentDoc(5), 101);
    EXPECT_FALSE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(12), "CENAPRICE1"));
    // The boxes of the calls above gather in one list, hence a lower bound on the size and a check
    // of the first text.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Обнаружена ошибка, одновременно открыто несколько текущих распоряжений");
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPriceRow"), 0);
}

TEST_F(DocPriceTest, CreateMakesTheCurrentDocumentThatTakesTheChange) {
    // Replaces the document window by a function. It receives the service with a new header
    // already holding the asking group, and its task is to complete that header and save it. If it
    // did not save, AddPriceChange would have no document to write into.
    DocPriceWindows().AddDoc = [](TcsDocPrice& d, int IdShop) {
        EXPECT_EQ(IdShop, 5);
        EXPECT_EQ(d.Header.ListIdShops, ",5,");
        d.Header.NDoc = "000001";
        EXPECT_TRUE(d.SaveHeader());
    };
    answer = 1;
    // One call covers the whole path: no current document for group 5, the answer "create", the
    // hook above, and then the change written into the new document.
    ASSERT_TRUE(docs().AddPriceChange(5, 601, "", TDateTime::today(), docPriceMoney(13), "CENAPRICE1"));
    const int id = docs().CurrentIdDoc;
    ASSERT_GT(id, 0);
    EXPECT_EQ(value("SELECT NDoc || ' ' || VidDoc || ' ' || Status FROM DocPrice WHERE Id = " + std::to_string(id))
                  .asString(),
              "000001 0 0");
    // The old prices are those of group 5 (11, 21, 31), not of group 3, so the row is filled from
    // the group for which the price was entered.
    EXPECT_EQ(row(id, 601), "13.00/11.00 21.00/21.00 31.00/31.00");
    // The record lock of the new document was released.
    EXPECT_FALSE(shop->HoldsLock("DOCPRICE", id));

    // Without the right to insert into the register no document is made.
    user.Rights.SetText("315=,1,");
    // The document just made covers group 5 alone, so a change for group 3 comes to the creation
    // step again and there meets the missing right. The count of 1 below is that earlier document.
    boxes.clear();
    EXPECT_FALSE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(13), "CENAPRICE1"));
    EXPECT_EQ(boxes.back(), "У Вас нет прав на создание распоряжения на изменение цен");
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPrice"), 1);
}

// Blocking is shared: an item stays blocked as long as some other blocking document has a row for
// it. Both documents contain 602, but only document 200 contains 601.
TEST_F(DocPriceTest, UnlockingSparesGoodsThatAnotherBlockingDocumentHolds) {
    approvedDoc(200, ",3,", 1);
    makeDoc(201, 0, 0, ",3,", 1);
    exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel) VALUES (2011, 201, 602)");
    docs().LoadDoc(200);
    // LockGoods and UnlockGoods take their goods from the loaded document, so LoadDoc has to come
    // first.
    ASSERT_TRUE(docs().LockGoods());
    EXPECT_EQ(status(601), -10);
    EXPECT_EQ(status(602), -10);
    ASSERT_TRUE(docs().UnlockGoods());
    EXPECT_EQ(status(601), 0);
    EXPECT_EQ(status(602), -10);
}

// Applying copies changed columns to each group of the list, logs them, marks the document
// applied, releases its goods and journals the action. The checks below follow these results one
// by one.
TEST_F(DocPriceTest, ApplyingWritesTheChangedColumnsIntoEveryGroupInOneStep) {
    // Blanks around the list and the empty entry between the commas must be skipped, leaving
    // groups 3 and 5.
    approvedDoc(300, " ,3,,5, ", 1);
    docs().LoadDoc(300);
    docs().LockGoods();
    // A price set by hand after the document was drawn up stays.
    exec("UPDATE LabelCena SET CenaPrice2 = 22.5 WHERE IdShop = 3 AND IdLabel = 601");
    ASSERT_TRUE(apply(300)) << docs().LastError;
    // In column 1 the document says 10 to 15, and both groups get 15 although group 5 stood at 11:
    // the old price is not a condition for writing. Column 2 is an equal pair (20 over 20), so
    // group 3 keeps the 22.5 set by hand and group 5 keeps its 21.
    EXPECT_EQ(price(3, 601, 1), 15);
    EXPECT_EQ(price(3, 601, 2), 22.5);
    EXPECT_EQ(price(5, 601, 1), 15);
    EXPECT_EQ(price(5, 601, 2), 21);
    EXPECT_EQ(price(3, 602, 2), 55);
    // Group 5 had no row of 602: it is inserted whole.
    EXPECT_EQ(price(5, 602, 1), 40);
    EXPECT_EQ(price(5, 602, 2), 55);
    EXPECT_EQ(price(5, 602, 3), 60);
    // One log entry is written per group, item and changed column. Item 602 in group 5 was
    // inserted with three prices, yet its log names just CENAPRICE2, the column the document
    // changes.
    EXPECT_EQ(value("SELECT LIST(IdShop || ':' || IdLabel || ':' || FieldCena, ' ') FROM (SELECT * FROM CenaAction "
                    "ORDER BY IdShop, IdLabel)")
                  .asString(),
              "3:601:CENAPRICE1 3:602:CENAPRICE2 5:601:CENAPRICE1 5:602:CENAPRICE2");
    EXPECT_EQ(value("SELECT MIN(Prim) FROM CenaAction").asString(), "Распоряжение № N300 от 01.03.2025");
    // Status 2 is "applied". The blocking switch is cleared as well, so the applied document no
    // longer counts as one that holds goods.
    EXPECT_EQ(value("SELECT Status || ' ' || IsLockGoods FROM DocPrice WHERE Id = 300").asString(), "2 0");
    EXPECT_FALSE(value("SELECT DateFactApply FROM DocPrice WHERE Id = 300").isNull());
    EXPECT_EQ(status(601), 0);
    EXPECT_EQ(status(602), 0);
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE IdReestr = 43 AND IdAction = 5 AND IdDoc = 300").asString(),
              "Распоряжение проведено");
    // An applied document is not applied again.
    EXPECT_FALSE(apply(300));
    // The module switch has to be on after applying, since other calls depend on it to decide
    // whether blocked goods are refused.
    EXPECT_TRUE(shop->UseDocPrice);
}

// Two ways in which applying can fail: a database error halfway through, and a script that says
// stop. After each, prices, logs, status and blocking must be as before, and a later attempt must
// still succeed.
TEST_F(DocPriceTest, AFailureAtTheSecondGroupOrAStoppingScriptChangesNothing) {
    approvedDoc(400, ",3,5,", 1);
    docs().LoadDoc(400);
    docs().LockGoods();
    exec("CREATE EXCEPTION DocPriceTestFail 'test failure'");
    // Raises an error only for group 5. Group 3 comes earlier in the list, so its prices are
    // already written when the error occurs and must be taken back by the rollback.
    exec("CREATE TRIGGER DocPriceTestFail FOR LabelCena BEFORE INSERT OR UPDATE AS BEGIN "
         "IF (NEW.IdShop = 5) THEN EXCEPTION DocPriceTestFail; END");
    EXPECT_FALSE(apply(400));
    // The trigger is dropped before the checks, because an ASSERT that fails leaves the function
    // and would leave the trigger in the way of later tests. It goes before the exception it uses,
    // as the database keeps an exception that a trigger still depends on.
    exec("DROP TRIGGER DocPriceTestFail");
    exec("DROP EXCEPTION DocPriceTestFail");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("test failure"), std::string::npos) << boxes.back();
    // Group 3 is back at 10, the log is empty and 602 has not appeared in group 5. The document is
    // still approved and blocking, and 601 is still blocked, so the document can be applied again.
    EXPECT_EQ(price(3, 601, 1), 10);
    EXPECT_EQ(num("SELECT COUNT(*) FROM CenaAction"), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM LabelCena WHERE IdShop = 5 AND IdLabel = 602"), 0);
    EXPECT_EQ(value("SELECT Status || ' ' || IsLockGoods FROM DocPrice WHERE Id = 400").asString(), "1 1");
    EXPECT_EQ(status(601), -10);

    // The before-script stops: its message, and nothing written.
    RegisterShopScriptFunctions();
    qx::script::resetGlobalUnit();
    // The script reads the document's id from the constant IdDoc and answers through two others:
    // StopApplyDocPrice stops the run and ErrorMessage supplies the text of the box. Quotes are
    // doubled because the script sits inside an SQL literal.
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (91, 'DOCPRICESTOP', 0, "
         "'begin if GetConst(''IdDoc'') = 400 then begin SetConst(''StopApplyDocPrice'', True); "
         "SetConst(''ErrorMessage'', ''Рано''); end; end.') MATCHING (Id)");
    // Copies the document's id into a constant of its own. An empty AfterApplied later proves that
    // this script did not run, and 400 proves that it ran for the right document.
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (92, 'DOCPRICEAFTER', 0, "
         "'begin SetConst(''AfterApplied'', GetConst(''IdDoc'')); end.') MATCHING (Id)");
    docs().BeforeApplyScript = 91;
    docs().AfterApplyScript = 92;
    boxes.clear();
    EXPECT_FALSE(apply(400));
    // Comparing the whole list shows that the script's message is the only box, with no general
    // error after it.
    EXPECT_EQ(boxes, std::vector<std::string>{"Рано"});
    EXPECT_EQ(price(3, 601, 1), 10);
    EXPECT_TRUE(shop->GetConst("AfterApplied").isEmpty());
    // A script that lets it go: applied, then the after-script ran.
    exec("UPDATE ListScripts SET Script = 'begin end.' WHERE Id = 91");
    docs().BeforeApplyScript = 0;
    ASSERT_TRUE(apply(400)) << docs().LastError;
    EXPECT_EQ(price(3, 601, 1), 15);
    EXPECT_EQ(shop->GetConst("AfterApplied").asIntOr(0), 400);
}

TEST_F(DocPriceTest, DueDocumentsAreAppliedByTheirMomentTheLaterPriceStaying) {
    // A moment is a day number plus a fraction of a day, so adding 12.0 / 24 below means noon of
    // this date.
    const TDateTime day = TDateTime::fromDate(2025, 3, 10);
    approvedDoc(500, ",3,");
    // 30.12.1899 is day zero of TDateTime, so the stored value carries the time of day alone and
    // the date comes from DateApply.
    exec("UPDATE DocPrice SET DateApply = '10.03.2025', TimeApply = '30.12.1899 18:00:00' WHERE Id = 500");
    // An earlier moment with another price of the same item, and a document
    // without a time due since the day before.
    makeDoc(501, 1, 1, ",3,");
    exec("UPDATE DocPrice SET DateApply = '10.03.2025', TimeApply = '30.12.1899 09:30:00' WHERE Id = 501");
    exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel, CenaPrice1, OldCenaPrice1, CenaPrice2, OldCenaPrice2, "
         "CenaPrice3, OldCenaPrice3) VALUES (5011, 501, 601, 14, 10, 20, 20, 30, 30)");
    // With TimeApply left empty the document is due from its date on. Its row fills just column 1,
    // so the other prices of group 5 have nothing to take from it.
    makeDoc(502, 1, 1, ",5,");
    exec("UPDATE DocPrice SET DateApply = '09.03.2025' WHERE Id = 502");
    exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel, CenaPrice1, OldCenaPrice1) VALUES (5021, 502, 601, 12, 11)");
    // A draft due long ago is never applied.
    makeDoc(503, 1, 0, ",3,");
    exec("UPDATE DocPrice SET DateApply = '01.01.2025' WHERE Id = 503");

    // At noon document 501 (09:30) and document 502 (the day before) are due. Document 500 waits
    // for 18:00, and 503 is a draft, so its old date does not matter.
    EXPECT_TRUE(docs().ApplyAllDue(day + 12.0 / 24));
    EXPECT_EQ(value("SELECT LIST(Id || ':' || Status, ' ') FROM (SELECT * FROM DocPrice ORDER BY Id)").asString(),
              "500:1 501:2 502:2 503:0");
    EXPECT_EQ(price(3, 601, 1), 14);
    EXPECT_EQ(price(5, 601, 1), 12);
    // The run selects documents one after another and leaves none selected. A caller has to use
    // SetIdDoc again before working on a document.
    EXPECT_EQ(docs().IdDoc(), -1);

    // The time equals the document's moment exactly, which counts as due. The price goes to 15
    // although the list now holds 14 and the document's old price is 10, so the later document
    // wins.
    EXPECT_TRUE(docs().ApplyAllDue(day + 18.0 / 24));
    EXPECT_EQ(value("SELECT Status FROM DocPrice WHERE Id = 500").asInt64(), 2);
    EXPECT_EQ(price(3, 601, 1), 15);
}

// The small conversions that the rest builds on. ShopIdsOfList ignores blanks and empty entries
// and does not need a closing comma, so ",7" gives 7 and an empty text gives no groups.
TEST_F(DocPriceTest, ListsTextsAndTheRowsDisplay) {
    EXPECT_EQ(TcsDocPrice::ShopIdsOfList(" ,3,,5, "), (std::vector<int>{3, 5}));
    EXPECT_EQ(TcsDocPrice::ShopIdsOfList(",7"), (std::vector<int>{7}));
    EXPECT_TRUE(TcsDocPrice::ShopIdsOfList("").empty());
    // The text is the new price with the old one in brackets. Two decimals are shown at least and
    // four when the value has them, so 12.5 becomes "12.50" and 1.23456 becomes "1.2346". Without
    // a new price the cell is empty, even if an old one exists.
    EXPECT_EQ(TcsDocPrice::CenaPriceGetText(qx::db::Value(docPriceMoney(12.5)), qx::db::Value(docPriceMoney(11.9))),
              "12.50 (11.90)");
    EXPECT_EQ(TcsDocPrice::CenaPriceGetText(qx::db::Value(docPriceMoney(1.23456)), qx::db::Value(0.0)),
              "1.2346 (0.00)");
    EXPECT_EQ(TcsDocPrice::CenaPriceGetText(qx::db::Value::null(), qx::db::Value(1.0)), "");
    EXPECT_EQ(docs().ShopsForDocPrice, ",3,5,");
    EXPECT_TRUE(docs().WorksByPriceDocuments(5));
    // 53 is not in the list although it begins with the listed 5: whole numbers are compared, not
    // their digits.
    EXPECT_FALSE(docs().WorksByPriceDocuments(53));
}

TEST_F(DocPriceTest, MovesForLockNamesTheKindsThatRefuseBlockedGoods) {
    setting("ПРАЙС", "UseDocPrice", skBool, "Да");
    setting("ПРАЙС", "MovesForLock", skTableSet, "4,9");
    // The new settings reach the shop's fields through this reload, which also frames the list
    // with commas.
    shop->LoadSettingsAndModules();
    EXPECT_EQ(shop->MovesForLock, ",4,9,");
    EXPECT_TRUE(shop->MovesRefuseBlockedGoods(9));
    // 9 and 4 are both listed but 94 is not, so the check goes by whole numbers. With the
    // price-document module off, even the listed kind 9 no longer refuses blocked goods.
    EXPECT_FALSE(shop->MovesRefuseBlockedGoods(94));
    shop->UseDocPrice = false;
    EXPECT_FALSE(shop->MovesRefuseBlockedGoods(9));
}

TEST_F(DocPriceTest, TheUpgradeNamesTheOldGroupInTheListAndRenamesTheSetting) {
    // A document of the older layout: its one group is in IdShop and ListIdShops is empty.
    exec("INSERT INTO DocPrice (Id, IdShop, Status) VALUES (700, 7, 0)");
    // Both the old and the new name are removed, so that afterwards just the old setting exists
    // and the new one can come from nowhere but the upgrade.
    exec("DELETE FROM CommonSetting WHERE Upper(VarName) IN ('SHOPSFORDOCPRICE', 'SHOPLISTWITHDOCPRICE')");
    ASSERT_TRUE(settings.AddSetting("ПРАЙС", "ShopListWithDocPrice", nullptr, skTableSet, "7", "old"));
    {
        // The schema step runs over a connection of its own. The inner block ends that
        // connection's lifetime before the results are read through the fixture's connection.
        qx::db::Attachment other = db->attachAnother();
        schema::ensureSchema(other, {schema::pricesSchema()});
    }
    // Group 7 becomes the list ",7,", framed like the other lists. The setting keeps its value
    // under the new name, and the old name disappears.
    EXPECT_EQ(value("SELECT ListIdShops FROM DocPrice WHERE Id = 700").asString(), ",7,");
    EXPECT_EQ(value("SELECT VarValue FROM CommonSetting WHERE Upper(VarName) = 'SHOPSFORDOCPRICE'").asString(), "7");
    EXPECT_EQ(num("SELECT COUNT(*) FROM CommonSetting WHERE Upper(VarName) = 'SHOPLISTWITHDOCPRICE'"), 0);
    EXPECT_EQ(docs().ShopsForDocPrice, ",7,");
}

TEST_F(DocPriceTest, TheHeaderNeedsGroupsAndOneCurrentDocumentPerGroup) {
    makeDoc(100, 0, 0, ",3,");
    docs().NewDoc();
    // Commas and blanks without a number count as no groups. CheckHeader returns the message for
    // the user, and an empty text means that the header may be saved.
    docs().Header.ListIdShops = " , ";
    EXPECT_EQ(docs().CheckHeader(), "Укажите пречень прайс-листов для которых создается распоряжение");
    // Group 3 already has document 100 as its current one, so a second header of kind 0 clashes
    // even though group 5 in the same list is free. Kind 1 is not a current document and may exist
    // beside it.
    docs().Header.ListIdShops = ",5,3,";
    docs().Header.VidDoc = 0;
    EXPECT_EQ(docs().CheckHeader(), "Для выбранного прайса уже есть распоряжение");
    docs().Header.VidDoc = 1;
    EXPECT_EQ(docs().CheckHeader(), "");
    // The current document saved again is accepted.
    docs().LoadDoc(100);
    // The check has to leave out the document being saved. Otherwise document 100 would clash with
    // itself and could not be changed again.
    EXPECT_EQ(docs().CheckHeader(), "");
    docs().Header.Prim = "снова";
    ASSERT_TRUE(docs().SaveHeader());
    EXPECT_EQ(value("SELECT Prim FROM DocPrice WHERE Id = 100").asString(), "снова");
}

// Saving a header also brings the goods into line with its blocking switch. Document 201 is a
// second blocking document that holds 602 throughout, so 602 must stay at -10 in every step, while
// 601 follows document 200.
TEST_F(DocPriceTest, BlockingFollowsTheHeaderAndADeletedRowReleasesItsItem) {
    approvedDoc(200, ",3,", 0);
    exec("UPDATE DocPrice SET Status = 0 WHERE Id = 200");
    makeDoc(201, 1, 0, ",3,", 1);
    exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel) VALUES (2011, 201, 602)");
    // makeDoc and the plain INSERT do not block anything, so the state that document 201 would
    // have caused is set by hand.
    exec("UPDATE Label SET Status = -10 WHERE Id = 602");
    docs().LoadDoc(200);
    docs().Header.IsLockGoods = true;
    ASSERT_TRUE(docs().SaveHeader());
    EXPECT_EQ(status(601), -10);
    // Switched off: only the goods no other blocking document holds go free.
    docs().Header.IsLockGoods = false;
    ASSERT_TRUE(docs().SaveHeader());
    EXPECT_EQ(status(601), 0);
    EXPECT_EQ(status(602), -10);
    // A failure while blocking leaves the header and the goods as they were.
    exec("CREATE EXCEPTION DocPriceTestBlock 'no blocking'");
    // Fires only when an item is being set to -10. The header can still be written, and the
    // failure comes at the blocking, which shows whether both belong to one transaction.
    exec("CREATE TRIGGER DocPriceTestBlock FOR Label BEFORE UPDATE AS BEGIN "
         "IF (NEW.Status = -10) THEN EXCEPTION DocPriceTestBlock; END");
    docs().Header.IsLockGoods = true;
    docs().Header.Prim = "не сохранено";
    EXPECT_FALSE(docs().SaveHeader());
    exec("DROP TRIGGER DocPriceTestBlock");
    exec("DROP EXCEPTION DocPriceTestBlock");
    // COALESCE is needed because joining a null remark would make the whole text null. The
    // expected "0 " means that the switch is off and the remark is empty, so the header change was
    // taken back too.
    EXPECT_EQ(value("SELECT IsLockGoods || ' ' || COALESCE(Prim, '') FROM DocPrice WHERE Id = 200").asString(), "0 ");
    EXPECT_EQ(status(601), 0);

    // Deleting a row of a blocking document releases its item, unless
    // another blocking document holds it.
    docs().Header.IsLockGoods = true;
    // The failed save left the rejected remark in the header held in memory. It is cleared here so
    // that the next save does not store it.
    docs().Header.Prim.clear();
    ASSERT_TRUE(docs().SaveHeader());
    EXPECT_EQ(status(601), -10);
    // 2001 and 2002 are the row ids approvedDoc made from document 200. The first holds 601, which
    // goes free, and the second holds 602, which document 201 keeps blocked.
    EXPECT_TRUE(docs().DeleteRow(2001));
    EXPECT_TRUE(docs().DeleteRow(2002));
    EXPECT_EQ(status(601), 0);
    EXPECT_EQ(status(602), -10);
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPriceRow WHERE IdDocPrice = 200"), 0);
}

TEST_F(DocPriceTest, TheFormEditsARowsPricesAndViewModeChangesNothing) {
    using namespace qx::ui;
    InstallDocPriceForms();
    makeDoc(100, 0, 0, ",3,");
    ASSERT_TRUE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(12), "CENAPRICE1"));
    docs().SetIdDoc(100);
    // The call returns while the document form stays open, so the test can go on with the form
    // itself. The mode is 2 for editing, 1 for adding and 0 for viewing.
    docs().EditDoc();
    auto* form = dynamic_cast<TfrmDocPrice*>(app().findForm("frmDocPrice"));
    ASSERT_TRUE(form && form->visible());
    EXPECT_EQ(form->Mode(), 2);
    EXPECT_EQ(form->caption(), "Редактирование документа");
    ASSERT_TRUE(form->qRows.locate("IDLABEL", qx::db::Value(601)));
    EXPECT_EQ(form->grdRows->cellText(0, form->grdRows->ColumnByField("CENAPRICE1")->index()), "12.00 (10.00)");
    // The trend compares the new price with the old one: 1 for a rise (12 over 10), -1 for a fall,
    // as after 9.5 is entered below. The second argument is the number of the price column.
    EXPECT_EQ(form->PriceCellTrend(0, 1), 1);
    // The row editor is modal, so its script has to be registered before the click that opens it.
    // The click returns only after the script has closed the dialog.
    app().responder().whenShown("frmDocPriceEdit").action([](Form& f) {
        auto& e = dynamic_cast<TfrmDocPriceEdit&>(f);
        EXPECT_EQ(e.PriceEdit(1)->GetCurrencyValue(), docPriceMoney(12));
        f.setActiveControl(e.PriceEdit(1));
        f.pressKey(vk::End);
        // Twelve backspaces from the end are more than the shown text has characters, so the field
        // is empty before typing.
        for (int i = 0; i < 12; ++i) f.pressKey(vk::Back);
        f.typeText("9.5");
        e.BtnOk1->click();
    });
    form->itemEditPrice->click();
    // Editing replaces the new price, 12 by 9.5, and keeps the old price of 10, so the direction
    // of the change is still judged against the price list.
    EXPECT_EQ(row(100, 601), "9.50/10.00 20.00/20.00 30.00/30.00");
    ASSERT_TRUE(form->qRows.locate("IDLABEL", qx::db::Value(601)));
    EXPECT_EQ(form->PriceCellText(0, 1), "9.50 (10.00)");
    EXPECT_EQ(form->PriceCellTrend(0, 1), -1);
    form->close();

    // View mode: nothing can be changed, whatever the rights.
    docs().SetIdDoc(100);
    docs().ViewDoc();
    // The same form object is shown again: closing it hid it without destroying it, which keeps
    // the pointer valid.
    ASSERT_TRUE(form->visible());
    EXPECT_EQ(form->Mode(), 0);
    EXPECT_FALSE(form->nbInsert->enabled());
    EXPECT_FALSE(form->nbEdit->enabled());
    EXPECT_FALSE(form->nbDelete->enabled());
    EXPECT_FALSE(form->itemEditPrice->visible());
    EXPECT_FALSE(form->BtnOk1->visible());
    EXPECT_FALSE(form->pnlHeader->enabled());
    // The handlers are called directly, past the disabled buttons and hidden menu entries. Each of
    // them has to check the mode itself, since hiding the controls alone would not stop these
    // calls.
    form->EditRow();
    form->DeleteRow();
    form->LockRow();
    form->BtnOk1Click();
    EXPECT_EQ(row(100, 601), "9.50/10.00 20.00/20.00 30.00/30.00");
    EXPECT_EQ(status(601), 0);
    form->close();

    // Without the section's right the form does not open.
    user.Rights.SetText("315=,1,2,3,");
    boxes.clear();
    docs().SetIdDoc(100);
    docs().ViewDoc();
    EXPECT_FALSE(form->visible());
    EXPECT_EQ(boxes, std::vector<std::string>{"У вас нет прав на работу в этом разделе"});
}

// The rows grid: the bar-code column when goods use bar codes, the sort
// command, the hot-key reports of the document's list, the key hints while
// the grid is active (the control's hint otherwise), and a layout shared by
// all users of the group.
TEST_F(DocPriceTest, TheFormsGridSortsHintsOffersItsReportsAndKeepsItsLayout) {
    using namespace qx::ui;
    InstallDocPriceForms();
    makeDoc(100, 0, 0, ",3,");
    ASSERT_TRUE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(12), "CENAPRICE1"));
    shop->ShopLabel->UseBarCode = true;
    shop->ShopLabel->BarCodeName = "ШК";
    // A report appears in the menu when three things come together: its Parent is the document's
    // list, its id is among the user's report rights, and hot keys on reports are switched on.
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, HotKey) VALUES (4401, 44, 'Приказ', 'p.frf', 'Ctrl+F6')");
    shop->UseHotKeyOnReports = true;
    user.ReportRights.SetText(",4401,");
    // Two openings of the form. The first sets the name column to 321 and closes. The second,
    // marked by width 0, changes nothing and expects to find 321 again.
    for (int width : {321, 0}) {
        docs().SetIdDoc(100);
        docs().EditDoc();
        auto* form = dynamic_cast<TfrmDocPrice*>(app().findForm("frmDocPrice"));
        ASSERT_TRUE(form && form->visible());
        GridColumn* code = form->grdRows->ColumnByField("BARCODE");
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->title(), "ШК");
        EXPECT_EQ(form->itemSort->caption(), "Сортировать");
        MenuItem* reports = nullptr;
        for (MenuItem* m : form->ppp->items().items())
            if (m->caption() == "Дополнительно") reports = m;
        ASSERT_NE(reports, nullptr);
        ASSERT_EQ(reports->items().size(), 1u);
        EXPECT_EQ(reports->items()[0]->caption(), "Приказ");
        // The status bar follows the active control. With the grid active it lists the popup's
        // keys, such as F3, and with the number field active it shows that field's own hint.
        form->setActiveControl(form->grdRows);
        std::string hints;
        for (const StatusPanel& p : form->StatusBar->panels()) hints += p.text + "|";
        EXPECT_NE(hints.find("F3"), std::string::npos) << hints;
        form->pcDoc->setActivePage(form->tsHeader);
        // Header editing has to be on before the number field is made active. It is switched off
        // again so that the form closes without an edit in progress.
        form->SetHeaderEdit(true);
        form->setActiveControl(form->edtNumDoc);
        ASSERT_FALSE(form->StatusBar->panels().empty());
        EXPECT_EQ(form->StatusBar->panels()[0].text, "Номер распоряжения");
        form->SetHeaderEdit(false);
        GridColumn* name = form->grdRows->ColumnByField("FULLNAME");
        ASSERT_NE(name, nullptr);
        if (width > 0) name->setWidth(width);
        else EXPECT_EQ(name->width(), 321);
        form->close();
    }
    shop->UseHotKeyOnReports = false;
    shop->ShopLabel->UseBarCode = false;
    // ListReports is not among the tables SetUp empties, so the report is removed here.
    exec("DELETE FROM ListReports WHERE Id = 4401");
}

TEST_F(DocPriceTest, APriceForAGroupWithoutCurrentDocumentOpensTheFormToMakeOne) {
    using namespace qx::ui;
    InstallDocPriceForms();
    answer = 1;  // "Создать"
    // Runs while AddPriceChange is still waiting for the form. The form must open for adding, with
    // group 3 already chosen and the goods page hidden, and confirming it lets the pending price
    // change continue.
    app().responder().whenShown("frmDocPrice").action([](Form& f) {
        auto& form = dynamic_cast<TfrmDocPrice&>(f);
        EXPECT_EQ(form.Mode(), 1);
        EXPECT_EQ(form.caption(), "Добавление документа");
        EXPECT_FALSE(form.tsGoods->tabVisible());
        EXPECT_EQ(form.pfcShops->GetIdList(), ",3,");
        form.edtNumDoc->setText("П-1");
        form.BtnOk1->click();
    });
    ASSERT_TRUE(docs().AddPriceChange(3, 602, "", TDateTime::today(), docPriceMoney(44), "CENAPRICE1"));
    // Zero scripts left means that the action above did run. Without this check its expectations
    // could be skipped unnoticed if the form had not appeared.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    const int id = static_cast<int>(value("SELECT Id FROM DocPrice WHERE NDoc = 'П-1'").asInt64());
    ASSERT_GT(id, 0);
    EXPECT_EQ(value("SELECT VidDoc || ' ' || Status || ' ' || ListIdShops FROM DocPrice WHERE Id = " + std::to_string(id))
                  .asString(),
              "0 0 ,3,");
    // The price of 44 was entered before the document existed and still arrives in it, together
    // with the old prices of 602 in group 3.
    EXPECT_EQ(row(id, 602), "44.00/40.00 50.00/50.00 60.00/60.00");
    // One journal entry for the creation under register 43, and the record lock is released once
    // the form is done.
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 43 AND IdAction = 2 AND IdDoc = " + std::to_string(id)), 1);
    EXPECT_FALSE(shop->HoldsLock("DOCPRICE", id));
}

TEST_F(DocPriceTest, RegisterActionsCheckTheStoredStatusAndTheAuthor) {
    TDocPriceReestrActions actions(docs());
    makeDoc(800, 0, 0, ",3,");
    // A status changed by another workstation is refused.
    {
        // Uses a connection and a committed transaction of its own, so the service sees the new
        // status just as if another workstation had stored it.
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other);
        other.executeImmediate(tx, "UPDATE DocPrice SET Status = 1 WHERE Id = 800");
        tx.commit();
    }
    // The second argument is the status the register shows to the user. It is 0 here while 1 is
    // stored, so the call is refused. The record lock must be released on this path too, or the
    // document would stay closed to others.
    EXPECT_FALSE(actions.ChangeStatus(800, 0));
    EXPECT_EQ(boxes.back(), "Статус документа изменен с другой рабочей станции. Обновите данные на Вашем экране.");
    EXPECT_EQ(value("SELECT Status FROM DocPrice WHERE Id = 800").asInt64(), 1);
    EXPECT_FALSE(shop->HoldsLock("DOCPRICE", 800));
    // With the status the register shows now: back to draft, logged.
    ASSERT_TRUE(actions.ChangeStatus(800, 1));
    EXPECT_EQ(value("SELECT Status FROM DocPrice WHERE Id = 800").asInt64(), 0);
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE IdReestr = 43 AND IdAction = 4 AND IdDoc = 800").asString(),
              "Изменен статус документа на \"Черновик\"");

    // Per-user documents: another user's can be viewed and applied, not
    // edited, deleted or given another status.
    docs().DefaultDocPriceByUsers = true;
    approvedDoc(801, ",3,");
    makeDoc(802, 1, 0, ",3,");
    // User 99 is not the one logged in, so both documents count as somebody else's.
    exec("UPDATE DocPrice SET IdUser = 99 WHERE Id IN (801, 802)");
    boxes.clear();
    EXPECT_FALSE(actions.Edit(802, 0));
    EXPECT_FALSE(actions.Delete(802, 0));
    EXPECT_FALSE(actions.ChangeStatus(802, 0));
    // One box per refused action, in the order of the calls and each with its own wording.
    // Applying document 801 then works under the same setting, since applying is not tied to the
    // author.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Документ создан другим пользователем. Вы не можете изменить его",
                                               "Документ создан другим пользователем. Вы не можете его удалить",
                                               "Документ создан другим пользователем. Вы не можете изменить его статус"}));
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPrice WHERE Id = 802 AND Status = 0"), 1);
    ASSERT_TRUE(actions.Apply(801, 1));
    EXPECT_EQ(price(3, 601, 1), 15);
    EXPECT_EQ(value("SELECT Status FROM DocPrice WHERE Id = 801").asInt64(), 2);
    docs().DefaultDocPriceByUsers = false;
}

TEST_F(DocPriceTest, DeletingADraftReleasesItsGoodsInOneTransaction) {
    TDocPriceReestrActions actions(docs());
    approvedDoc(810, ",3,", 1);
    exec("UPDATE DocPrice SET Status = 0 WHERE Id = 810");
    makeDoc(811, 1, 0, ",3,", 1);
    exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel) VALUES (8111, 811, 602)");
    // The goods are set to blocked by hand, as neither approvedDoc nor makeDoc touches Label.
    exec("UPDATE Label SET Status = -10 WHERE Id IN (601, 602)");
    // A failure after the rows: rows, header and goods stay.
    exec("CREATE EXCEPTION DocPriceTestDelete 'kept'");
    // Fails at the delete of the header, when the rows have already been deleted in the same
    // transaction. Finding both rows again proves the rollback.
    exec("CREATE TRIGGER DocPriceTestDelete FOR DocPrice BEFORE DELETE AS BEGIN EXCEPTION DocPriceTestDelete; END");
    answer = 1;
    EXPECT_FALSE(actions.Delete(810, 0));
    exec("DROP TRIGGER DocPriceTestDelete");
    exec("DROP EXCEPTION DocPriceTestDelete");
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPriceRow WHERE IdDocPrice = 810"), 2);
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPrice WHERE Id = 810"), 1);
    EXPECT_EQ(status(601), -10);
    // Then it goes: 601 free, 602 still held by the other blocking document.
    ASSERT_TRUE(actions.Delete(810, 0));
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPriceRow WHERE IdDocPrice = 810"), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocPrice WHERE Id = 810"), 0);
    EXPECT_EQ(status(601), 0);
    EXPECT_EQ(status(602), -10);
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE IdReestr = 43 AND IdAction = 3 AND IdDoc = 810").asString(),
              "Удаление документа из реестра");
    // Only a draft is deleted.
    EXPECT_FALSE(actions.Delete(811, 1));
    EXPECT_EQ(boxes.back(), "Статус документа изменен с другой рабочей станции. Обновите данные на Вашем экране.");
}

TEST_F(DocPriceTest, TheRegisterOpensFromItsSectionAndAppliesADocument) {
    using namespace qx::ui;
    InstallDocPriceForms();
    InstallDocPriceReestr();
    qx::test::TempDir profile;
    user.ProfilePath = profile.path().string();
    {
        TDocPriceFilter kept;
        // The kept filter starts on 1 February and the shop's default below on 1 January. Document
        // 901 of 15 January passes the default but not the kept filter, so a count of one shows
        // that the kept filter won.
        kept.DateDoc1 = TDateTime::fromDate(2025, 2, 1);
        SaveDocPriceFilter(DocPriceFilterFile(user.ProfilePath), kept);
    }
    shop->DateFiltrDoc = TDateTime::fromDate(2025, 1, 1);
    approvedDoc(900, ",3,5");
    exec("UPDATE DocPrice SET VidDoc = 2 WHERE Id = 900");
    makeDoc(901, 0, 0, ",3,");
    exec("UPDATE DocPrice SET DateDoc = '15.01.2025' WHERE Id = 901");  // before the kept date

    shop->UseHotKeyOnReports = true;
    user.ReportRights.SetText(",4301,");
    exec("UPDATE OR INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (4301, 43, 'Распоряжение', 'Ctrl+F11') "
         "MATCHING (Id)");
    TSectionLookups look;
    TSectionModules on;
    on.On.insert("UseDocPrice");
    // The section's number is resolved to an opener only as a step; the opener itself must be
    // registered before RunSectionOpener can find it. The module switch in On tells the resolver
    // that price documents are in use.
    const TSectionTarget t = ResolveSection(315, "Распоряжение на изменение цен", "", on, look);
    EXPECT_EQ(t.Opener, "ShowDocPriceReestr");
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmDocPriceReestr* r = nullptr;
    // The opener does not hand back its window, so the visible form of the right type is looked up
    // among the open ones.
    for (Form* f : app().forms())
        if (auto* w = dynamic_cast<TfrmDocPriceReestr*>(f); w && w->visible()) r = w;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->caption(), "Распоряжения на изменение цен прайса Фильтр: (Дата >= '01.02.2025') ");
    ASSERT_EQ(r->qReestr.recordCount(), 1);
    EXPECT_EQ(r->CurrentId(), 900);
    EXPECT_EQ(r->CellText(0, "VIDDOC"), "Плановое");
    EXPECT_EQ(r->CellText(0, "STATUS"), "Утверждено");
    // No name for an id after the last comma.
    EXPECT_EQ(r->CellText(0, "PRICENAMES"), "Розница");
    EXPECT_TRUE(r->itemApply->visible() && r->itemApply->enabled());
    // The reports of list 43 with hot keys preview with the document's id.
    {
        MenuItem* sub = nullptr;
        for (MenuItem* m : r->ppp->items().items())
            if (m->name() == "itemReportsHotKey") sub = m;
        ASSERT_TRUE(sub);
        ASSERT_EQ(sub->items().size(), 1u);
        std::string previewed;
        // Stands in for the report preview and records the report's id together with the variable
        // IDDOC, which must be the id of the current document. The hook is global and captures a
        // local variable, so it is cleared before this block ends.
        qx::report::ListReportPreview() = [&](int Id, const std::map<std::string, std::string>& Vars, qx::db::DataSet*) {
            previewed = std::to_string(Id) + ":" + Vars.at("IDDOC");
            return true;
        };
        sub->items()[0]->click();
        qx::report::ListReportPreview() = nullptr;
        EXPECT_EQ(previewed, "4301:900");
    }
    r->itemApply->click();
    // Applying refreshes the list, so the document is located again before its cells are read.
    ASSERT_TRUE(r->qReestr.locate("ID", qx::db::Value(900)));
    EXPECT_EQ(r->CellText(0, "STATUS"), "Проведено");
    EXPECT_FALSE(r->itemApply->enabled());
    EXPECT_FALSE(r->itemStatus->enabled());
    EXPECT_EQ(price(3, 601, 1), 15);
    // Filter off: every date.
    r->nbFilterOff->click();
    EXPECT_EQ(r->qReestr.recordCount(), 2);
    EXPECT_EQ(r->caption(), "Распоряжения на изменение цен прайса");
    // "Сортировка " offers the columns but the id; equal numbers keep the
    // order of the ids, also after a refresh.
    exec("UPDATE DocPrice SET NDoc = 'A' WHERE Id IN (900, 901)");
    r->RefreshList();
    r->qReestr.first();
    // Before sorting, 901 stands first. Both documents now have the number "A", so the later order
    // 900, 901 shows that the sort took effect and that equal numbers fall back to the id.
    EXPECT_EQ(r->CurrentId(), 901);
    r->itemSort->click();
    MenuItem* byNumber = nullptr;
    for (MenuItem* m : r->grdReestr->SortMenu()->items().items()) {
        EXPECT_NE(m->caption(), "ID");
        if (m->caption() == "Номер") byNumber = m;
    }
    ASSERT_TRUE(byNumber);
    byNumber->click();
    // The first pass checks the order right after sorting, the second after the refresh at the end
    // of the first.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        r->qReestr.first();
        EXPECT_EQ(r->CurrentId(), 900);
        r->qReestr.next();
        EXPECT_EQ(r->CurrentId(), 901);
        r->nbRefresh->click();
    }
    r->close();
    // The values are kept for the next opening.
    TDocPriceFilter back;
    ASSERT_TRUE(LoadDocPriceFilter(DocPriceFilterFile(user.ProfilePath), back));
    // Closing the register saved the filter as it was last used. It had been switched off, so the
    // start date of 1 February that was stored at the beginning is gone.
    EXPECT_EQ(back.DateDoc1, std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(profile / "FiltrText_DocPriceReestr.SQL"));
}

// "Провести" in the register counts the document's rows in the progress
// window; a row the price list refuses is told over it, and the window is
// gone once the document is applied.
TEST_F(DocPriceTest, ApplyingFromTheRegisterShowsTheRowsProgress) {
    using namespace qx::ui;
    InstallDocPriceForms();
    InstallDocPriceReestr();
    qx::test::TempDir profile;
    user.ProfilePath = profile.path().string();
    shop->DateFiltrDoc = TDateTime::fromDate(2025, 1, 1);
    approvedDoc(910, ",3,5,");
    TSectionLookups look;
    TSectionModules on;
    on.On.insert("UseDocPrice");
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(ResolveSection(315, "Распоряжение на изменение цен", "", on, look).Request));
    TfrmDocPriceReestr* r = nullptr;
    for (Form* f : app().forms())
        if (auto* w = dynamic_cast<TfrmDocPriceReestr*>(f); w && w->visible()) r = w;
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->qReestr.locate("ID", qx::db::Value(910)));
    exec("CREATE EXCEPTION DocPriceRowRefused 'row refused'");
    // Fires on an insert of 602 only. Group 3 already has that item and is updated without
    // trouble; group 5 lacks it, so the refusal comes there, with the progress window already
    // open.
    exec("CREATE TRIGGER DocPriceRowRefused FOR LabelCena BEFORE INSERT AS BEGIN "
         "IF (NEW.IdLabel = 602) THEN EXCEPTION DocPriceRowRefused; END");
    std::vector<std::string> seen;
    // Replaces the fixture's message handler, because the progress window has to be inspected at
    // the very moment the message appears. The former handler is kept in before and must be put
    // back, as this one refers to the local list seen.
    const MessageHandler before = SetMessageHandler([&seen](const MessageRequest& m) {
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmProgress*>(f); w && w->visible())
                seen.push_back(w->caption() + " | " + w->Memo->lines().back() + " |" +
                               w->lblMsg->caption().substr(w->lblMsg->caption().find(' ')) + "| " +
                               std::to_string(w->ProgressBar->max()));
        // Only the text up to the exclamation mark is compared; what follows it depends on the
        // database error.
        seen.push_back(m.text.substr(0, m.text.find('!') + 1));
        return 1;
    });
    r->itemApply->click();
    exec("DROP TRIGGER DocPriceRowRefused");
    exec("DROP EXCEPTION DocPriceRowRefused");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Выполнение | Обновление цен прайса | позиций из 2 | 2");
    EXPECT_EQ(seen[1], "Ошибка при записи изменений в прайс!");
    EXPECT_EQ(value("SELECT Status FROM DocPrice WHERE Id = 910").asInt64(), 1);
    seen.clear();
    r->itemApply->click();
    SetMessageHandler(before);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(value("SELECT Status FROM DocPrice WHERE Id = 910").asInt64(), 2);
    // No progress form may remain at all, hidden ones included, so the window has to be destroyed
    // and not just closed.
    for (Form* f : app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
}

// The row editor names the last purchase price's currency, and for a
// foreign one its rate and the price in the base currency, over which the
// markups are taken.
TEST_F(DocPriceTest, TheRowEditorShowsTheLastPurchaseInItsCurrency) {
    using namespace qx::ui;
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    // Lives on this function's stack while the shop points to it, so shop->csCurrency has to be
    // null again before the function ends.
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    // The rate is dated well before the day the editor is opened, and the editor still uses it:
    // the latest earlier rate applies.
    ASSERT_TRUE(currency.SetRate(2, TDateTime::fromDate(2024, 3, 1), 2));
    shop->csCurrency = &currency;
    makeDoc(100, 0, 0, ",3,");
    docs().LoadDoc(100);
    struct Case {
        int currency;
        const char* caption;
        double markup;
    };
    // Column 1 of 601 costs 10. A purchase at 10 dollars and rate 2 is 20 in the base currency, so
    // the markup is 10 / 20 - 1 = -50 %. A purchase at 10 roubles gives 0 %, and the caption then
    // leaves out rate and converted price.
    for (Case c : {Case{2, "Цена последнего прихода: 10.00 Доллар (по курсу 2.00 цена 20.00) ", -50},
                   Case{1, "Цена последнего прихода: 10.00 Рубль", 0}}) {
        exec("UPDATE LabelCena SET LastCena_P = 10, IdLastCurrency = :C WHERE IdLabel = 601 AND IdShop = 3",
             {{"C", qx::db::Value(c.currency)}});
        auto e = makeForm<TfrmDocPriceEdit>(nullptr);
        // The editor takes its service, item and group from these fields, so they are set before
        // FormShow, which reads the purchase price and fills the caption.
        e->Docs = &docs();
        e->IdLabel = 601;
        e->IdShop = 3;
        EXPECT_EQ(helpContext(*e), 304);
        e->FormShow();
        EXPECT_EQ(e->pnlLastCena_P->caption(), c.caption);
        EXPECT_DOUBLE_EQ(e->Calc().Markup(1), c.markup) << c.currency;
    }
    shop->csCurrency = nullptr;
    exec("UPDATE LabelCena SET LastCena_P = NULL, IdLastCurrency = NULL WHERE IdLabel = 601");
}

TEST_F(DocPriceTest, TheRowEditorKeepsItsBoxesPerUser) {
    using namespace qx::ui;
    qx::test::TempDir profile;
    user.ProfilePath = profile.path().string();
    makeDoc(100, 0, 0, ",3,");
    docs().LoadDoc(100);
    // The first round finds the price box ticked, its default, and unticks it. The second round
    // builds a new editor and must find it unticked, with the markup box still ticked. Both share
    // one profile folder, and the state is kept although the dialog is cancelled.
    for (bool first : {true, false}) {
        auto e = makeForm<TfrmDocPriceEdit>(nullptr);
        e->Docs = &docs();
        e->IdLabel = 601;
        e->IdShop = 3;
        app().responder().whenShown("frmDocPriceEdit").action([first](Form& f) {
            auto& d = dynamic_cast<TfrmDocPriceEdit&>(f);
            if (first) {
                EXPECT_TRUE(d.chbCena->checked());
                d.chbCena->setChecked(false);
            } else {
                EXPECT_FALSE(d.chbCena->checked());
                EXPECT_TRUE(d.chbNacenka->checked());
            }
            f.setModalResult(mr::Cancel);
        });
        e->showModal();
    }
}

// The document form's titles stand centred and its legend shows the two
// colours; the header's remark comes from the remarks picker, whose edit
// tells the picker's hint, and a header without groups asks for them at once.
TEST_F(DocPriceTest, TheFormsLegendRemarksPickerAndTheGroupsAskedAtOnce) {
    using namespace qx::ui;
    InstallDocPriceForms();
    makeDoc(100, 0, 0, ",3,");
    ASSERT_TRUE(docs().AddPriceChange(3, 601, "", TDateTime::today(), docPriceMoney(12), "CENAPRICE1"));
    docs().SetIdDoc(100);
    docs().EditDoc();
    auto* form = dynamic_cast<TfrmDocPrice*>(app().findForm("frmDocPrice"));
    ASSERT_TRUE(form && form->visible());
    for (int i = 0; i < form->grdRows->columnCount(); ++i)
        EXPECT_EQ(form->grdRows->column(i)->titleAlignment(), Alignment::Center) << form->grdRows->column(i)->fieldName();
    // The legend's labels are collected with their colours in display order, so a swapped pair of
    // colours would be noticed as well.
    std::vector<std::pair<std::string, Color>> legend;
    for (Control* c : form->lblLegend->children())
        if (auto* l = dynamic_cast<Label*>(c)) legend.emplace_back(l->caption(), l->color());
    EXPECT_EQ(legend, (std::vector<std::pair<std::string, Color>>{{"Понижение цены", 0xFFFF00}, {"Повышение цены", 0x9292F5}}));
    // Header editing: the remark's edit shows the picker's hint.
    form->BtnOk1->click();
    ASSERT_TRUE(form->HeaderEdit());
    // The remark is a picker made of several controls. The focus goes to its inner edit, and the
    // status bar must still show the picker's hint there.
    form->setActiveControl(form->pnlPrim->CodeEdit());
    ASSERT_EQ(form->StatusBar->panels().size(), 1u);
    EXPECT_EQ(form->StatusBar->panels()[0].text, "   F2 - вызов справочника");
    // No groups: the box and the groups' list at once.
    form->pfcShops->SetIdList("");
    int lists = 0;
    // The star matches whichever form opens next. Cancelling it leaves the groups empty, and the
    // counter shows that the list was offered once, right after the box.
    app().responder().whenShown("*").action([&lists](Form& f) {
        ++lists;
        f.setModalResult(mr::Cancel);
    });
    boxes.clear();
    form->BtnOk1->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Укажите пречень прайс-листов для которых создается распоряжение");
    EXPECT_EQ(lists, 1);
    // The refused save left the header in editing, so the groups and the remark can be filled in
    // and the same button pressed again. This time it saves and ends the editing.
    form->pfcShops->SetIdList(",3,");
    form->pnlPrim->SetCodeText("к новому сезону");
    form->BtnOk1->click();
    EXPECT_FALSE(form->HeaderEdit());
    EXPECT_EQ(value("SELECT Prim FROM DocPrice WHERE Id = 100").asString(), "к новому сезону");
    form->close();
}

// A purchase in a currency quoted per hundred units: the base price follows
// the currency's own formula, a column kept in the base currency is marked up
// over that base price, a column in the purchase's currency over the purchase
// price itself; the dialog fits a low screen.
TEST_F(DocPriceTest, TheRowEditorMarksUpOverThePurchaseInItsCurrency) {
    using namespace qx::ui;
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    // The formula divides by 100, so 10 yen at a rate of 50 are 10 * 50 / 100 = 5 in the base
    // currency. Simply multiplying by the rate would give 500.
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'JPY', 'Иена', 0, 'S * CURS / 100', 'S * 100 / CURS', 2, 2)");
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    ASSERT_TRUE(currency.SetRate(2, TDateTime::today(), 50));
    shop->csCurrency = &currency;
    qx::test::TempDir profile;
    user.ProfilePath = profile.path().string();
    setting("ПРАЙС", "ShowNacenkaByEdit", skBool, "1");
    const char* spec = "TableName=CurrencyList\nFieldId=Id\nFieldCode=Code\nFieldName=Name";
    // Column 1 is kept in the base currency and column 3 in yen. Column 2 gets no currency, and
    // the markup expected for it below is taken over the base price, like column 1.
    for (auto [column, id] : {std::pair{"ПРАЙС_1", "1"}, std::pair{"ПРАЙС_3", "2"}}) {
        settings.ReadTableValue(column, "IDCURRENCY", spec, 0, "Валюта");
        ASSERT_TRUE(settings.WriteValue(column, "IDCURRENCY", id, "Валюта"));
    }
    shop->LoadSettingsAndModules();
    exec("UPDATE LabelCena SET LastCena_P = 10, IdLastCurrency = 2 WHERE IdLabel = 601 AND IdShop = 3");
    makeDoc(100, 0, 0, ",3,");
    docs().LoadDoc(100);
    const ScreenInfo screen = app().screen();
    // A screen just 200 high. The dialog has to come out lower than that and centred: with a
    // height of 130 its top is (200 - 130) / 2 = 35.
    app().setScreen({1920, 200, 96});
    auto e = makeForm<TfrmDocPriceEdit>(nullptr);
    e->Docs = &docs();
    e->IdLabel = 601;
    e->IdShop = 3;
    bool shown = false;
    app().responder().whenShown("frmDocPriceEdit").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmDocPriceEdit&>(f);
        shown = true;
        EXPECT_EQ(helpContext(f), 304);
        EXPECT_EQ(f.height(), 130);
        EXPECT_EQ(f.top(), 35);
        EXPECT_EQ(d.pnlLastCena_P->caption(), "Цена последнего прихода: 10.00 Иена (по курсу 50.00 цена 5.00) ");
        EXPECT_EQ(f.activeControl(), d.MarkupEdit(1));
        // Columns 1 and 2 are measured against the base price of 5: 10 gives 100 % and 20 gives
        // 300 %. Column 3 is in yen like the purchase, so its 30 is measured against 10 and gives
        // 200 %.
        EXPECT_DOUBLE_EQ(d.MarkupEdit(1)->GetValue(), 100);
        EXPECT_DOUBLE_EQ(d.MarkupEdit(2)->GetValue(), 300);
        EXPECT_DOUBLE_EQ(d.MarkupEdit(3)->GetValue(), 200);
        // A markup typed into the column in the purchase's currency.
        f.setActiveControl(d.MarkupEdit(3));
        f.pressKey(vk::End);
        for (int i = 0; i < 12; ++i) f.pressKey(vk::Back);
        f.typeText("50");
        // Moving to another field completes the typed markup. The price of column 3 becomes 10 yen
        // plus 50 %, that is 15, with no conversion.
        f.setActiveControl(d.PriceEdit(1));
        EXPECT_EQ(d.PriceEdit(3)->GetCurrencyValue(), docPriceMoney(15));
        f.setModalResult(mr::Cancel);
    });
    e->showModal();
    app().setScreen(screen);
    shop->csCurrency = nullptr;
    // The columns' currencies are stored settings that SetUp does not reset. They go back to 0,
    // and the reload below brings the shop's fields into line.
    for (const char* column : {"ПРАЙС_1", "ПРАЙС_3"}) ASSERT_TRUE(settings.WriteValue(column, "IDCURRENCY", "0", "Валюта"));
    shop->LoadSettingsAndModules();
    // Confirms that the dialog really opened and the expectations inside the script were run.
    EXPECT_TRUE(shown);
}


// The register's grid keeps the logged-in user's layout from one opening to
// the next; its hidden service columns and the popup's key hints are there.
TEST_F(DocPriceTest, TheRegisterKeepsTheUsersGridLayout) {
    using namespace qx::ui;
    InstallDocPriceForms();
    InstallDocPriceReestr();
    qx::test::TempDir profile;
    user.ProfilePath = profile.path().string();
    TSectionLookups look;
    TSectionModules on;
    on.On.insert("UseDocPrice");
    RegisterModuleSectionOpeners();
    // The same two-round pattern as for the document form: the first opening sets the width to
    // 333, the second expects it. Both use one profile folder, where the layout is kept.
    for (int width : {333, 0}) {
        ASSERT_TRUE(RunSectionOpener(ResolveSection(315, "Распоряжение на изменение цен", "", on, look).Request));
        TfrmDocPriceReestr* r = nullptr;
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmDocPriceReestr*>(f); w && w->visible()) r = w;
        ASSERT_TRUE(r);
        // The popup's keys are hinted below the grid.
        std::string hints;
        for (const StatusPanel& p : r->StatusBar->panels()) hints += p.text + "|";
        EXPECT_NE(hints.find("F3"), std::string::npos) << hints;
        // These columns must exist in the grid but stay hidden. An absent column would fail the
        // first check, a visible one the second.
        for (const char* service : {"ID", "RECORDCOLOR", "RECORDFONT"}) {
            GridColumn* c = r->grdReestr->columnByField(service);
            ASSERT_TRUE(c) << service;
            EXPECT_FALSE(c->visible()) << service;
        }
        // Kind, status and blocking are stored as numbers but shown as words, so their cells are
        // aligned left like text, under centred titles.
        for (const char* coded : {"VIDDOC", "STATUS", "ISLOCKGOODS"}) {
            GridColumn* c = r->grdReestr->columnByField(coded);
            ASSERT_TRUE(c) << coded;
            EXPECT_EQ(c->alignment(), Alignment::Left) << coded;
            EXPECT_EQ(c->titleAlignment(), Alignment::Center) << coded;
        }
        GridColumn* number = r->grdReestr->columnByField("NDOC");
        ASSERT_TRUE(number);
        if (width > 0) number->setWidth(width);
        else EXPECT_EQ(number->width(), 333);
        r->close();
    }
}

} // namespace
