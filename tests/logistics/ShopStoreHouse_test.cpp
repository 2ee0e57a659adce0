// Warehouse orders: deleted only as untouched drafts, and turned into the
// trade documents of their source orders from what was actually picked.

#include "logistics/ShopStoreHouse.h"

#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/script/Registry.h"
#include "logistics/StoreHouseSpr.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "references/AnyTableRoutes.h"
#include "support/TempDir.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "documents/DocumentsFixture.h"
#include "trade/core/ShopScriptFunctions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Fixture for picking and receiving orders. Every test starts from arrange(), which clears and
// refills the tables in place, so a test may call it again between cases. order() then adds a
// picking order over the source order 9001, and the counting helpers show what a deletion or a
// making of documents left behind.
class ShopStoreHouseTest : public DocumentsFixture {
protected:
    // The logistics must be switched on, otherwise ShopStoreHouse gives null. arrange() comes last
    // because it writes through the connection and settings the base has set up.
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        shop->UseStoreHouse = true;
        user.WriteAction = true;
        arrange();
    }
    // The kinds, the source order and the settings as every test starts.
    void arrange() {
        // Parts and rows go before their orders, and the orders before their types. EditedRecord
        // and DocAction are emptied too, so that lock and log counts start from zero.
        for (const char* t : {"StoreHouse_OrderParts", "StoreHouse_OrderRows", "StoreHouse_Orders", "StoreHouse_IncomingParts",
                              "StoreHouse_IncomingRows", "StoreHouse_Incomings", "STOREHOUSE_ORDERTYPES",
                              "STOREHOUSE_INCOMINGTYPES", "EditedRecord", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
        // Documents made by a test may have ids below 9000 and are found through IdParentDoc.
        // Their rows go first, because the subquery needs the headers still in Main.
        exec("DELETE FROM Doc WHERE IdDoc >= 9000 OR IdDoc IN (SELECT Id FROM Main WHERE IdParentDoc >= 9000)");
        exec("DELETE FROM Main WHERE Id >= 9000 OR IdParentDoc >= 9000");
        // The kinds are not deleted above, so a repeated arrange() has to update them in place.
        exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (601, 'Заказ покупателя', '-', 0) MATCHING (Id)");
        exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (602, 'Отгрузка', '-', 0) MATCHING (Id)");
        exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (603, 'Приход', '+', 0) MATCHING (Id)");
        // An order type leads from the source kind to the kind of the made document: picking
        // orders over 601 give 602, receiving orders over 601 give 603.
        exec("INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, Status, IdMoves, IdMovesOut) VALUES (1, 'Сборка', 0, 601, 602)");
        exec("INSERT INTO STOREHOUSE_INCOMINGTYPES (Id, Name, Status, IdMoves, IdMovesIn) VALUES (1, 'Приемка', 0, 601, 603)");
        // The source order with two rows.
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, Status, IsInvoice, IdType1, IdSpr1, IdType2, IdSpr2) "
             "VALUES (9001, '10.01.2025', 'З-1', 601, '-', 1, 1, 1, 5, 2, 7)");
        // The source order asks for 3 of label 1 and 4 of label 2; the orders built over it refer
        // back to these two rows.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (9101, 9001, 1, 3, 10)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (9102, 9001, 2, 4, 20)");
        // Writing the settings back here undoes what a case changed: no checks, no script and the
        // regular procedure.
        for (const char* s : {"CheckWorkerInParts", "CheckQuantityPack"}) setting(s, "0");
        setting("IDSCRIPTMAKEDOCS", "0");
        setting("PROCEDURE_MakeDoc", "STOREHOUSE_MAKEDOC");
    }
    void TearDown() override {
        qx::ui::app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    void setting(const char* Key, const std::string& Value) {
        std::string current;
        settings.ReadString("ЛОГИСТИКА", Key, current, Value, Key);
        // ASSERT leaves this helper alone; the calling test continues.
        ASSERT_TRUE(settings.WriteValue("ЛОГИСТИКА", Key, Value, ""));
    }
    // A picking order with a part and the two rows of the source order,
    // picked 3 and 0.
    void order(int Id, int Status, const char* ChildRow = "NULL") {
        // The ids follow from the order's: order 1 has part 1 and rows 11 and 12. ChildRow is put
        // into the SQL as it stands, so the default is the keyword NULL, and it goes to the first
        // row while the second stays unlinked.
        const std::string id = std::to_string(Id);
        exec("INSERT INTO StoreHouse_Orders (Id, NDoc, DateDoc, Status, IdOrderType) VALUES (" + id + ", 'Р-" + id +
             "', '15.01.2025', " + std::to_string(Status) + ", 1)");
        exec("INSERT INTO StoreHouse_OrderParts (Id, IdOrder, NDoc) VALUES (" + id + ", " + id + ", '1')");
        exec("INSERT INTO StoreHouse_OrderRows (Id, IdOrder, IdOrderPart, IdDocInvoice, IdRowInvoice, IdLabel, Price, "
             "Quantity, QuantityFact, IdChildRow) VALUES (" + std::to_string(Id * 10 + 1) + ", " + id + ", " + id +
             ", 9001, 9101, 1, 10, 3, 3, " + ChildRow + ")");
        exec("INSERT INTO StoreHouse_OrderRows (Id, IdOrder, IdOrderPart, IdDocInvoice, IdRowInvoice, IdLabel, Price, "
             "Quantity, QuantityFact) VALUES (" + std::to_string(Id * 10 + 2) + ", " + id + ", " + id +
             ", 9001, 9102, 2, 20, 4, 0)");
    }
    static int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    // One header, one part and two rows make 4 for a whole order and 0 for a deleted one; anything
    // between would be a deletion done by halves. RDB$DATABASE is Firebird's one-row table, used
    // to select an expression.
    int64_t orderRecords(int Id) {
        const std::string id = std::to_string(Id);
        return count("SELECT (SELECT COUNT(*) FROM StoreHouse_Orders WHERE Id = " + id +
                     ") + (SELECT COUNT(*) FROM StoreHouse_OrderParts WHERE IdOrder = " + id +
                     ") + (SELECT COUNT(*) FROM StoreHouse_OrderRows WHERE IdOrder = " + id + ") FROM RDB$DATABASE");
    }
    // Counts locks of both workstations, so one left behind by a refused deletion is noticed.
    static int64_t locks() { return count("SELECT COUNT(*) FROM EditedRecord"); }
};

TEST_F(ShopStoreHouseTest, TheServiceIsThereOnlyWhileTheLogisticsAreOn) {
    ASSERT_NE(ShopStoreHouse(*shop), nullptr);
    EXPECT_EQ(ShopStoreHouse(*shop), &shop->Service<TShopStoreHouse>());
    shop->UseStoreHouse = false;
    EXPECT_EQ(ShopStoreHouse(*shop), nullptr);
    // The service existed a moment ago, and now even Find no longer gives it. Callers should ask
    // ShopStoreHouse again and allow for null rather than keep the pointer.
    EXPECT_EQ(shop->Services.Find<TShopStoreHouse>(), nullptr);
}

TEST_F(ShopStoreHouseTest, OnlyAnUntouchedDraftIsDeletedWithItsPartsAndRows) {
    // A document made from order 2 is still there; the one made from order
    // 3 was deleted since.
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, Status) VALUES (9002, '16.01.2025', 'О-1', 602, '-', 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (9201, 9002, 1, 3, 10)");
    order(2, 0, "9201");
    // The link is filled, but no Doc row 9299 exists. The deletion has to look for the row itself,
    // as a filled IdChildRow alone does not block it.
    order(3, 0, "9299");
    order(4, 1);
    order(5, 0);
    order(6, 0);
    order(7, 0);
    // A second connection with its own shop, so its locks count as somebody else's.
    SecondWorkstation second(*conn);
    // arrange and undo may be empty and are then skipped. Each case uses its own order, so one
    // outcome does not affect the next.
    struct Case {
        const char* name;
        int id;
        std::function<void()> arrange, undo;
        bool done;
        const char* error;  // "": none, "*": the engine's
    };
    const Case cases[] = {
        {"missing", 99, {}, {}, false, "Распоряжение (Id=99) не найдено"},
        {"made document still there", 2, {}, {}, false, "По распоряжению сформированы документы. Удаление запрещено"},
        {"made document deleted since", 3, {}, {}, true, ""},
        {"posted", 4, {}, {}, false, "Удалять можно только распоряжение в статусе <Черновик>"},
        {"locked by another workstation", 5,
         [&] { ASSERT_TRUE(second.shop.LockDoc("STOREHOUSE_ORDERS", 5, false, 0)); },
         [&] { second.shop.UnLockDoc("STOREHOUSE_ORDERS", 5); }, false, ""},
        {"the user says no", 6, [&] { answer = 2; }, [&] { answer = 1; }, false, ""},
        {"the rows' delete fails", 7,
         [&] {
             // Makes the deletion fail inside the database after its checks have passed. The
             // trigger raises an exception the schema already has, whose known text is looked for
             // in the error below.
             exec("CREATE TRIGGER StoreHouse_Test_NoDelete FOR StoreHouse_OrderRows BEFORE DELETE AS BEGIN "
                  "EXCEPTION STOREHOUSE_NO_SHIPPING_KIND; END");
         },
         [&] { exec("DROP TRIGGER StoreHouse_Test_NoDelete"); }, false, "*"},
    };
    TShopStoreHouse& s = *ShopStoreHouse(*shop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange) c.arrange();
        // Taken after the case's own arrangement. It is 4 for a stored order and 0 for the missing
        // 99, so a refusal can be checked as "nothing changed" in both.
        const int64_t before = orderRecords(c.id);
        // Old text goes in so that the cases expecting an empty error prove that it is cleared.
        std::string error = "старое";
        EXPECT_EQ(s.DeleteOrder(c.id, true, error), c.done);
        if (std::string(c.error) == "*") EXPECT_NE(error.find("вид движения накладных на отгрузку"), std::string::npos) << error;
        else EXPECT_EQ(error, c.error);
        EXPECT_EQ(orderRecords(c.id), c.done ? 0 : before);
        // Undone before the locks are counted, because in the locked case the other workstation
        // still holds order 5.
        if (c.undo) c.undo();
        EXPECT_EQ(locks(), 0);
    }
    // The one deletion is logged; the question named the order.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'STOREHOUSE_ORDERS' AND IdAction = 3 AND IdDoc = 3"), 1);
    // Together with the count above this shows that refused deletions write nothing to the log.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 1);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Удалять распоряжение № Р-6 от 15.01.2025?"), boxes.end());
}

// Between the deletion's checks and its write (the question asked) another
// workstation posts the draft, or makes its documents: the order stays whole,
// with its rows linking the documents made.
TEST_F(ShopStoreHouseTest, AnOrderPostedOrMadeIntoDocumentsElsewhereDuringItsDeletionStays) {
    SecondWorkstation second(*conn);
    const struct {
        const char* name;
        std::function<void()> elsewhere;
        const char* error;
    } cases[] = {
        {"posted",
         [&] {
             std::string reason;
             // Moves the draft from status 0 to 1 through the other workstation's shop.
             EXPECT_TRUE(ChangeAnyTableRecordStatus(second.shop, "STOREHOUSE_ORDERS", 1, 0, 1, reason)) << reason;
         },
         "Удалять можно только распоряжение в статусе <Черновик>"},
        {"documents made",
         [&] {
             // The procedure creates the documents while it is being selected from, so the
             // transaction has to be committed before the first workstation can see them.
             OwnGlobalTransaction tx(second.connection);
             EXPECT_EQ(SelectOneValue("SecondWorkstation", "SELECT CountDoc FROM STOREHOUSE_MAKEDOC(1, 1)").asInt64(), 1);
             tx.commit();
         },
         "По распоряжению сформированы документы. Удаление запрещено"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case needs a fresh draft, as the first leaves its order posted.
        arrange();
        order(1, 0);
        // Runs the other workstation's work while the question is open and then answers yes. By
        // then the deletion has passed its first checks, so the refusal has to come from checking
        // again before the write.
        const auto previous = SetMessageHandler([&](const MessageRequest& r) {
            boxes.push_back(r.text);
            c.elsewhere();
            return 1;
        });
        std::string error;
        EXPECT_FALSE(ShopStoreHouse(*shop)->DeleteOrder(1, true, error));
        SetMessageHandler(previous);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(orderRecords(1), 4);
        // The join counts links whose document row exists. Posting makes none; making documents
        // gives 1, because just the first row has a picked quantity.
        EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_OrderRows r JOIN Doc d ON d.Id = r.IdChildRow WHERE r.IdOrder = 1"),
                  std::string(c.name) == "posted" ? 0 : 1);
        // A refused deletion must not be logged as done.
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdAction = 3"), 0);
        EXPECT_EQ(locks(), 0);
    }
}

// Follows the picked quantities: row 11 was picked 3 of 3 and becomes a document row, row 12 was
// picked 0 of 4 and gives nothing.
TEST_F(ShopStoreHouseTest, AFinishedOrderBecomesOneDraftOfWhatWasPicked) {
    order(1, 1);
    EXPECT_EQ(MakeDocsByOrder(1), 1);
    EXPECT_EQ(boxes.back(), "Cформировано документов: 1");
    const TSelectedRows made = SelectRows(MainConnectionName,
                                          "SELECT m.IdMoves, m.Status, m.IdParentDoc, m.IdSpr1, d.Id, d.Kol, d.IdRowInvoice "
                                          "FROM Main m JOIN Doc d ON d.IdDoc = m.Id WHERE m.IdParentDoc = 9001");
    ASSERT_EQ(made.Rows.size(), 1u);
    EXPECT_EQ(made.Field(0, "IDMOVES").asInt64(), 602);
    // The made document is a draft whatever the order's status, and it takes IdSpr1 = 5 from the
    // source order.
    EXPECT_EQ(made.Field(0, "STATUS").asInt64(), 0);
    EXPECT_EQ(made.Field(0, "IDSPR1").asInt64(), 5);
    EXPECT_DOUBLE_EQ(made.Field(0, "KOL").asDouble(), 3);
    EXPECT_EQ(made.Field(0, "IDROWINVOICE").asInt64(), 9101);
    // The new row's id is written back into the picking row, and that link is what later blocks
    // the order's deletion. The unpicked row stays without one.
    EXPECT_EQ(value("SELECT IdChildRow FROM StoreHouse_OrderRows WHERE Id = 11").asInt64(), made.Field(0, "ID").asInt64());
    EXPECT_TRUE(value("SELECT IdChildRow FROM StoreHouse_OrderRows WHERE Id = 12").isNull());
    // Made once: the order is kept from deletion now.
    std::string error;
    EXPECT_FALSE(ShopStoreHouse(*shop)->DeleteOrder(1, false, error));

    // A receiving order the same, in its kind's receiving kind.
    exec("INSERT INTO StoreHouse_Incomings (Id, NDoc, Status, IdIncomingType) VALUES (1, 'П-1', 1, 1)");
    // Received in full, 4 of 4, against the second source row.
    exec("INSERT INTO StoreHouse_IncomingRows (Id, IdIncoming, IdDocInvoice, IdRowInvoice, IdLabel, Price, Quantity, "
         "QuantityFact) VALUES (1, 1, 9001, 9102, 2, 20, 4, 4)");
    EXPECT_EQ(MakeDocsByIncoming(1), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main m JOIN Doc d ON d.IdDoc = m.Id WHERE m.IdMoves = 603 AND d.Id = "
                    "(SELECT IdChildRow FROM StoreHouse_IncomingRows WHERE Id = 1)"),
              1);
}

TEST_F(ShopStoreHouseTest, ChecksScriptsAndTheProcedureSettingStopMakingDocuments) {
    RegisterShopScriptFunctions();
    qx::script::resetGlobalUnit();
    // The script is a string inside an SQL string, so its own quotes are doubled. Script 81 stops
    // the making by setting ErrorMessage; 82 names something undefined and fails as it runs.
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (81, 'STHSTOP', 0, "
         "'begin SetConst(''ErrorMessage'', ''Склад закрыт''); end.') MATCHING (Id)");
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (82, 'STHBROKEN', 0, "
         "'begin NoSuchThing; end.') MATCHING (Id)");
    order(1, 1);
    struct Case {
        const char* name;
        // Applied over the defaults from arrange(), so a case lists just what differs.
        std::vector<std::pair<const char*, const char*>> settings;
        const char* message;  // the start of the message shown
    };
    const Case cases[] = {
        {"both checks: the worker first", {{"CheckWorkerInParts", "1"}, {"CheckQuantityPack", "1"}},
         "В сборочных частях не указан сборщик"},
        {"boxes of the parts", {{"CheckQuantityPack", "1"}}, "В сборочных частях не указано количество мест"},
        {"the script's ErrorMessage", {{"IDSCRIPTMAKEDOCS", "81"}}, "Склад закрыт"},
        {"a failing script", {{"IDSCRIPTMAKEDOCS", "82"}}, ""},
        {"a procedure setting that is no procedure", {{"PROCEDURE_MakeDoc", "X; DELETE"}},
         "Процедура <X; DELETE> не найдена в базе данных"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [k, v] : c.settings) setting(k, v);
        boxes.clear();
        // A refusal returns -1, which a caller can tell from a count of documents.
        EXPECT_EQ(MakeDocsByOrder(1), -1);
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with position 0 tests the beginning of the text. The failing script's case has an
        // empty start that fits any text, so there the single message is what counts.
        EXPECT_EQ(boxes[0].rfind(c.message, 0), 0u) << boxes[0];
        EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 9001"), 0);
        // Resets the settings together with the data, so the next case does not inherit a check or
        // script.
        arrange();
        order(1, 1);
    }
    // A part with its picker and boxes passes both checks.
    setting("CheckWorkerInParts", "1");
    setting("CheckQuantityPack", "1");
    // No condition is needed, as arrange() and order(1, 1) leave a single part in the table.
    exec("UPDATE StoreHouse_OrderParts SET IdWorker = 3, QuantityPack = 2");
    EXPECT_EQ(MakeDocsByOrder(1), 1);
}

// The order list of a section: its kind's orders under the kind's caption,
// documents made by Ctrl+I, drafts deleted through the module.
TEST_F(ShopStoreHouseTest, AKindsListMakesDocumentsAndDeletesThroughTheModule) {
    using namespace qx::ui;
    qx::test::TempDir dir;
    // The list gets a temporary profile folder, set before any window opens.
    user.ProfilePath = dir.path().string();
    ASSERT_TRUE(CreateStoreHouseSpr(*shop));
    order(1, 1);
    order(2, 0);
    // A kind added after the install: its orders open in the general list.
    exec("INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, Status, IdMovesOut) VALUES (2, 'Новый', 0, 602)");
    order(3, 0);
    exec("UPDATE StoreHouse_Orders SET IdOrderType = 2 WHERE Id = 3");
    // Each line gives a task and the rights held in it. The tasks are those passed to
    // ShowOrderList below: the first has right 3, the second lacks it.
    user.Rights.SetText("6002001=,1,2,3,\r\n6002002=,1,2,\r\n");
    TShopStoreHouse& s = *ShopStoreHouse(*shop);
    // Returns to the first row after the walk, so the commands that follow act on the first order.
    auto ids = [](TfrmAnyTableSprList& L) {
        std::vector<int> out;
        for (L.qSpr.first(); !L.qSpr.eof(); L.qSpr.next()) out.push_back(L.qSpr.fieldByName("ID").asInteger());
        L.qSpr.first();
        return out;
    };

    TfrmAnyTableSprList* list = s.ShowOrderList(1, 6002001, 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->caption().rfind("Распоряжения на сборку. Сборка", 0), 0u) << list->caption();
    // Order 3 belongs to kind 2 and stays out of this list.
    EXPECT_EQ(ids(*list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list->itemEnter->caption(), "Просмотр документа");
    ASSERT_EQ(list->CommandItems.size(), 1u);
    // The fourth of the list's own items, below the navigator's menu and its separator.
    EXPECT_EQ(list->ppp->items().items()[5], list->CommandItems[0]);
    EXPECT_EQ(list->CommandItems[0]->caption(), "Сформировать документы");
    ASSERT_EQ(list->CommandButtons.size(), 1u);
    EXPECT_EQ(list->CommandButtons[0]->hint(), "Сформировать документы (Ctrl+I)");
    // Order 1 (picked 3 of its first row) becomes one document.
    boxes.clear();
    // The shortcut is sent with the grid active, as a person working in the list would press it.
    list->setActiveControl(list->grd);
    list->pressKey('I', shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Cформировано документов: 1"});
    // A made order stays; a draft goes with its parts and rows.
    boxes.clear();
    list->btnDelete->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"По распоряжению сформированы документы. Удаление запрещено"});
    // The refused deletion left the cursor on order 1, so one step leads to the draft 2; the check
    // of CurrentId guards against deleting another row.
    list->qSpr.next();
    ASSERT_EQ(list->CurrentId(), 2);
    list->btnDelete->click();
    EXPECT_EQ(orderRecords(2), 0);
    // The list has to read its rows again after the deletion, without being reopened.
    EXPECT_EQ(ids(*list), (std::vector<int>{1}));
    list->close();

    // Without right 3 there is no deleting.
    TfrmAnyTableSprList* newer = s.ShowOrderList(2, 6002002, 0);
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->caption().rfind("Распоряжения на сборку", 0), 0u);
    // The general list carries no kind in its caption, yet it still shows just the orders of the
    // kind asked for.
    EXPECT_EQ(newer->caption().find("Новый"), std::string::npos);
    EXPECT_EQ(ids(*newer), (std::vector<int>{3}));
    boxes.clear();
    EXPECT_FALSE(newer->btnDelete->enabled());
    // The click on the disabled button is made as well, and the order keeps its 4 records.
    newer->btnDelete->click();
    EXPECT_EQ(orderRecords(3), 4);
    newer->close();
}

// The generic deletion of a record hands an order to the module, which
// takes its parts and rows along.
TEST_F(ShopStoreHouseTest, TheGenericDeletionOfAnOrderTakesItsPartsAndRowsAlong) {
    ASSERT_TRUE(CreateStoreHouseSpr(*shop));
    // Registers the module's deletion for its tables; without this route the generic code would
    // not hand the order over.
    qx::modules::InstallModuleServiceHooks();
    ASSERT_TRUE(AnyTableDeleteRoute("STOREHOUSE_ORDERS"));
    order(2, 0);
    // The definition's id is given when CreateStoreHouseSpr writes it, so it is looked up by
    // alias, and the rights are likewise built from the task found for the table.
    const int def = static_cast<int>(value("SELECT Id FROM DefineSprInAnyTable WHERE AliasName = 'STHORDRS'").asInt64());
    user.Rights.SetText(std::to_string(GetAnyTableTask("STOREHOUSE_ORDERS")) + "=,1,2,3,4,\r\n");
    std::string error;
    EXPECT_TRUE(DeleteAnyTableRecordSilent(*shop, "STOREHOUSE_ORDERS", def, 2, error, true)) << error;
    EXPECT_EQ(orderRecords(2), 0);
    EXPECT_EQ(locks(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'STOREHOUSE_ORDERS' AND IdAction = 3"), 1);
    // The routes are global and would carry over into later tests, so both are replaced by empty
    // ones.
    SetAnyTableDeleteRoute("STOREHOUSE_ORDERS", {});
    SetAnyTableDeleteRoute("STOREHOUSE_INCOMINGS", {});
}

} // namespace
