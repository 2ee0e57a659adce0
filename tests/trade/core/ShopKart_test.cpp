/*
 * Checks the stock figures on goods cards: free stock, current stock, stock recomputed from
 * documents, adding to a card, and the check that repairs wrong values. The suite's set-up writes
 * one set of goods, sections, orders, drafts and posted documents, and the expected numbers follow
 * from it. Two tests let a second connection work on the same card, to show that additions are not
 * lost and that a repair holds the card while it counts. The last test looks at the rights tree
 * instead. The data is shared, so a test that needs a wrong stock sets it itself and has it
 * repaired before it ends.
 */
#include "trade/core/ShopKart.h"

#include "TradeCoreFixture.h"
#include "core/data/DeadLockMessage.h"
#include "platform/db/DataSet.h"
#include "support/CommittedElsewhere.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"
#include "trade/core/ShopMakeRights.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

class ShopKartTest : public TradeCoreFixture {
protected:
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        // The numbers are chosen so that goods 1 in section 201 agree with their documents: 10 at
        // the start, plus 20 received, minus 5 issued, gives the 25 in KolTek. The transfer of 3
        // inside the section cancels itself out, and the 100 of document 103 do not count because
        // its status is 0. The KART generator is moved to 100 so that new cards do not meet the
        // ids 1 and 2.
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Name, Has_Row, IdShop, Status, Type_Spr) VALUES (20, 'Склады', 1, 3, 0, 200)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Name, Status) VALUES (201, 200, 'Основной', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Name, Status) VALUES (202, 200, 'Второй', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Name, Status) VALUES (203, 200, 'Третий', 0)",
                 "INSERT INTO LabelCategory (Id, Name, IsService) VALUES (1, 'Товары', 0)",
                 "INSERT INTO LabelCategory (Id, Name, IsService) VALUES (2, 'Услуги', 1)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (1, '100', 'Молоко', 'шт', 1)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (2, '200', 'Доставка', 'шт', 2)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (3, '300', 'Сыр', 'кг', 1)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek, KolInvoice) VALUES (1, 1, 201, 10, 25, 4)",
                 "SET GENERATOR KART TO 100",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek, KolInvoice) VALUES (2, 1, 202, 0, 7, 1)",
                 // An order of a reserving kind from section 201: 6 ordered,
                 // 1 no longer wanted, 2 shipped.
                 "INSERT INTO Moves (Id, Name, DoReserveInInvoice) VALUES (5, 'Заказ', 1)",
                 "INSERT INTO Main (Id, IdMoves, IsInvoice, IdSpr2, IdType2, Status) VALUES (100, 5, 1, 201, 20, 1)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolNoActual, KolInvoiceOut) VALUES (1000, 100, 1, 6, 1, 2)",
                 // Drafts: another row, the order row's reservation and a
                 // row shipping against the order.
                 "INSERT INTO TempKart (Id, IdRow, IdRowInvoice, IdLabel, IdSection, Kol) VALUES (1, 2000, 0, 1, 201, 2)",
                 "INSERT INTO TempKart (Id, IdRow, IdRowInvoice, IdLabel, IdSection, Kol) VALUES (2, 1000, 0, 1, 201, 1.5)",
                 "INSERT INTO TempKart (Id, IdRow, IdRowInvoice, IdLabel, IdSection, Kol) VALUES (3, 2001, 1000, 1, 201, 0.5)",
                 // Posted: 20 in, 5 out, a transfer inside the section; a draft.
                 "INSERT INTO Main (Id, IsInvoice, IdSpr1, IdType1, Status, DateDoc) VALUES (101, 0, 201, 20, 1, '01.02.2025')",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1001, 101, 1, 20)",
                 "INSERT INTO Main (Id, IsInvoice, IdSpr2, IdType2, Status, DateDoc) VALUES (102, 0, 201, 20, 1, '01.03.2025')",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1002, 102, 1, 5)",
                 "INSERT INTO Main (Id, IsInvoice, IdSpr1, IdType1, IdSpr2, IdType2, Status, DateDoc) "
                 "VALUES (104, 0, 201, 20, 201, 20, 1, '01.03.2025')",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1004, 104, 1, 3)",
                 "INSERT INTO Main (Id, IsInvoice, IdSpr1, IdType1, Status) VALUES (103, 0, 201, 20, 0)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1003, 103, 1, 100)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        kart = &shop->Service<TShopKart>();
    }
    TShopKart* kart = nullptr;
};

TEST_F(ShopKartTest, FreeStockCountsOrdersAndDrafts) {
    EXPECT_EQ(shop->ShopKart, kart);
    // Plain free stock is 25 - 4 = 21. With drafts, 2 + 1.5 + 0.5 = 4 more goes off, leaving 17.
    // For a row that ships against the order, the drafts fall to 1.5 and the orders to 2.5, so 25
    // - 1.5 - 2.5 is 21 again; the upper bound of 3 is what the order still has open, 6 - 1 - 2.
    // With a section list the result stays 21, although both cards together would leave 32 - 5 =
    // 27.
    const struct {
        const char* name;
        int label;
        std::string stockList;
        int idRow, idRowInvoice;
        bool withTempKart;
        double free, tek, temp, invoice;
    } cases[] = {
        {"current less orders", 1, "", 3000, 0, false, 21, 25, 0, 4},
        {"drafts too", 1, "", 3000, 0, true, 17, 25, 4, 4},
        // The order's own reserve: KolInvoice 4 + R 1.5 - clamp(5, 0, 3);
        // drafts 3.5 less R and S.
        {"shipping against the order", 1, "", 2001, 1000, true, 21, 25, 1.5, 2.5},
        {"a service is never short", 2, "", 3000, 0, true, 922337203685477.0, 922337203685477.0, 0, 0},
        {"no card row", 3, "", 3000, 0, true, 0, 0, 0, 0},
        {"section list with a blank", 1, "201, 202", 3000, 0, false, 21, 25, 0, 0},
    };
    for (const auto& c : cases) {
        Moves m;
        m.SectionListForLimitKoltek = c.stockList;
        // The outputs start at -1, a value no case expects, so one that the call leaves unset is
        // noticed.
        double tek = -1, temp = -1, invoice = -1;
        int service = -1;
        EXPECT_DOUBLE_EQ(kart->GetFreeKol(m, c.label, 201, 1, c.idRow, c.idRowInvoice, c.withTempKart, tek, temp,
                                          invoice, service),
                         c.free)
            << c.name;
        EXPECT_DOUBLE_EQ(tek, c.tek) << c.name;
        EXPECT_DOUBLE_EQ(temp, c.temp) << c.name;
        EXPECT_DOUBLE_EQ(invoice, c.invoice) << c.name;
        EXPECT_EQ(service, c.label == 2 ? 1 : 0) << c.name;
    }
}

TEST_F(ShopKartTest, CurrentAndRecomputedStock) {
    EXPECT_DOUBLE_EQ(kart->GetKolTek(1, 201), 25);
    // Goods 3 have no card in this section, which reads as a stock of 0, not as an error.
    EXPECT_DOUBLE_EQ(kart->GetKolTek(3, 201), 0);
    EXPECT_DOUBLE_EQ(kart->GetKolTekFromDocs(1, 201), 25);
    // On 15 February the receipt of 1 February counts but the issue of 1 March does not yet: 10 +
    // 20 = 30.
    EXPECT_DOUBLE_EQ(kart->GetKolTekOnDate(1, 201, 20, TDateTime::fromDate(2025, 2, 15)), 30);
    // Shop 3 owns the sections 201 and 202 through their type, so the sum is 25 + 7 = 32, and the
    // opening stock is 10 + 0.
    EXPECT_DOUBLE_EQ(kart->GetKolTekByShop(1, 3), 32);
    EXPECT_DOUBLE_EQ(kart->GetKol0ByShop(1, 3), 10);
    EXPECT_DOUBLE_EQ(kart->GetKartField(1, 202, "KolInvoice"), 1);
}

TEST_F(ShopKartTest, TwoWorkstationsAddingToANewCardRowMakeOneRowWithBothQuantities) {
    const int savedInterval = DeadLockRetryInterval, savedCount = DeadLockRetryCount;
    // AddKolTek has to keep retrying for as long as the other thread holds its new row. The values
    // are not local to the test, so they are saved here and set back after the join.
    DeadLockRetryInterval = 50;
    DeadLockRetryCount = 200;
    std::atomic<bool> inserted{false};
    std::string otherError;
    // The other workstation uses its own attachment and transaction, so its row for goods 3 in
    // section 203 exists but is not yet visible to this connection.
    std::thread other([&] {
        try {
            qx::db::Attachment att = db->attachAnother();
            qx::db::Transaction tx(att);
            qx::db::Statement ins(att, "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (900, 3, 203, 5)");
            ins.execute(tx);
            // The flag is raised while the insert is still uncommitted, and the pause after it
            // gives AddKolTek time to run into that row.
            inserted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            tx.commit();
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the program, so it is kept as
            // text. The flag is raised here too, or the main thread would wait forever.
            otherError = e.what();
            inserted = true;
        }
    });
    while (!inserted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool added = false;
    std::string error;
    // The exception is caught so that the join is always reached; destroying a thread that can
    // still be joined ends the program.
    try {
        added = kart->AddKolTek(203, 3, 2);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // otherError may be read only after the join, because the thread writes it without a lock.
    other.join();
    EXPECT_TRUE(added) << error;
    EXPECT_EQ(otherError, "");
    DeadLockRetryInterval = savedInterval;
    DeadLockRetryCount = savedCount;
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart WHERE IdLabel = 3 AND IdSection = 203").asInt64(), 1);
    // The 5 of the other workstation and the 2 added here must both be on the one row.
    EXPECT_DOUBLE_EQ(kart->GetKolTek(3, 203), 7);

    // A new row takes the goods card's copies and the section's group.
    EXPECT_TRUE(kart->AddKolTek(202, 3, 1.5));
    // The code and the name come from the goods card, with the name in upper case, Сыр as СЫР. The
    // shop 3 comes from the type of section 202.
    EXPECT_EQ(value("SELECT CodeLabel || '|' || NameLabel_IND || '|' || IdShop FROM Kart WHERE IdLabel = 3 AND "
                    "IdSection = 202")
                  .asString(),
              "300|СЫР|3");
    // Services get no card row.
    EXPECT_TRUE(kart->AddKolTek(202, 2, 1));
    // Adding to a service reports success all the same, so the result alone would not show that no
    // row was made.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart WHERE IdLabel = 2").asInt64(), 0);
}

TEST_F(ShopKartTest, TheCheckFindsRepairsAndLogsWrongStock) {
    qx::test::TempDir dir;
    shop->LogDir = dir.path().string() + "/";
    shop->DoWriteTextProtokolToBase = true;
    // The documents give 25, so a stored 31 is one error for the check to find.
    exec("UPDATE Kart SET KolTek = 31 WHERE IdLabel = 1 AND IdSection = 201");
    int errors = -1;
    answer = 2;  // "Нет": found, not repaired
    // The blank before 3 must not matter. Goods 3 have neither a card nor documents in section
    // 201, so the count of errors stays at 1.
    kart->CheckKolTekByList({"1", " 3"}, 0, 201, errors);
    EXPECT_EQ(errors, 1);
    EXPECT_DOUBLE_EQ(kart->GetKolTek(1, 201), 31);
    answer = 1;
    kart->CheckKolTekByList({"1"}, 0, 201, errors);
    EXPECT_DOUBLE_EQ(kart->GetKolTek(1, 201), 25);
    boxes.clear();
    // The limit is 1500 entries, so 1501 is the smallest list that is refused; repeating the same
    // goods is enough to reach it.
    kart->CheckKolTekByList(std::vector<std::string>(1501, "1"), 0, 201, errors);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Режим не может обработать больше чем 1500 записей");

    exec("UPDATE Kart SET KolTek = 20 WHERE IdLabel = 1 AND IdSection = 201");
    std::string protocol;
    // The check over the cards returns the path of its protocol file, which must lie directly in
    // LogDir.
    kart->CheckKolTek(false, 0, protocol, true);
    EXPECT_DOUBLE_EQ(kart->GetKolTek(1, 201), 25);
    EXPECT_EQ(std::filesystem::path(protocol).parent_path(), dir.path());
    std::ifstream in(protocol);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Найдены ошибки: "), std::string::npos);
    // The protocol names the card by goods code and section, here 100 and 201, not by the ids of
    // the rows.
    EXPECT_NE(text.str().find("            100 201"), std::string::npos);
    EXPECT_NE(text.str().find("Обнаружено ошибок: "), std::string::npos);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 377").asInt64(), 1);
}

// A repair of a card's stock counts the documents while it holds the card,
// as a posting holds it: a receipt posted on another workstation meanwhile
// is refused there, not taken off the card again here.
TEST_F(ShopKartTest, AStockRepairHoldsTheCardWhileItCounts) {
    qx::test::TempDir dir;
    shop->LogDir = dir.path().string() + "/";
    exec("UPDATE Kart SET KolTek = 31 WHERE IdLabel = 1 AND IdSection = 201");
    int tries = 0, refused = 0;
    // The check calls the probe at named steps. For other steps the condition ends before tries is
    // raised, so tries counts how often the card was held, and the receipt is attempted the first
    // time only.
    kart->StepProbe = [&](std::string_view Step) {
        if (Step != "card held" || tries++ > 0) return;
        // The receipt is posted as a whole, document, row and stock together. Its update of the
        // card meets the lock held by the repair, so the attempt fails and is counted as refused.
        if (!qx::test::CommittedElsewhere(
                db->attachment(),
                {"INSERT INTO Main (Id, IsInvoice, IdSpr1, IdType1, Status, DateDoc) VALUES (190, 0, 201, 20, 1, "
                 "'01.04.2025')",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1900, 190, 1, 4)",
                 "UPDATE Kart SET KolTek = KolTek + 4 WHERE IdLabel = 1 AND IdSection = 201"}))
            ++refused;
    };
    int errors = -1;
    answer = 1;
    kart->CheckKolTekByList({"1"}, 0, 201, errors);
    // The probe refers to local variables of this test, so it must not stay set after they are
    // gone.
    kart->StepProbe = nullptr;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(refused, 1);
    // Stock and documents have to agree as well as be 25. Had the receipt gone through, the
    // documents would give 29.
    EXPECT_DOUBLE_EQ(kart->GetKolTek(1, 201), kart->GetKolTekFromDocs(1, 201));
    EXPECT_DOUBLE_EQ(kart->GetKolTek(1, 201), 25);
}

TEST_F(ShopKartTest, RightsNodesOfKindsNeverCollide) {
    shop->UseQuickInterface = true;
    exec("DELETE FROM TreeTask");
    // The groups and the counter are carried from one call to the next. The five kinds have the
    // same section type, so one new group is enough and the counter moves from 30 to 31 only.
    std::map<int, int> groups;
    int counter = 30;
    // The rights ids are close on purpose: 150 with a 0 added is 1500, and 1500 with a 0 or a 1
    // added is 15000 or 15001. An id for quick input made by adding a digit would land on the node
    // of another kind.
    for (int rights : {150, 1500, 15000, 15001, 50}) {
        exec("INSERT INTO Moves (Id, Name, IdTypeSection, IdRights, SettingValues) VALUES (:Id, :Name, 20, :R, "
             "'USEQUICKINPUT=1')",
             {{"Id", qx::db::Value(rights)}, {"Name", qx::db::Value("Вид " + std::to_string(rights))}, {"R", qx::db::Value(rights)}});
        TReadQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("SELECT * FROM Moves WHERE Id = :Id");
        q.SetParams({{"Id", qx::db::Value(rights)}});
        q.open();
        Moves m;
        EXPECT_TRUE(shop->ShopMakeRights()->AddMovesRights(q, m, groups, counter, ",")) << rights;
    }
    EXPECT_EQ(counter, 31);
    // The quick input nodes are found by the start of their names and compared as a set, because
    // the order in which the query returns them is not fixed.
    std::set<int64_t> quick;
    TReadQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL("SELECT Id FROM TreeTask WHERE Name STARTING WITH 'Быстрый ввод документа '");
    const TSelectedRows rows = q.OpenRows();
    for (size_t i = 0; i < rows.Rows.size(); ++i) quick.insert(rows.Field(i, "ID").asInt64());
    EXPECT_EQ(quick, (std::set<int64_t>{QuickInputRightsId(150), QuickInputRightsId(1500), QuickInputRightsId(15000),
                                        QuickInputRightsId(15001)}));
    // The kinds' own nodes must still be there exactly once, next to their quick input nodes.
    for (int rights : {150, 1500, 15000, 15001})
        EXPECT_EQ(value("SELECT COUNT(*) FROM TreeTask WHERE Id = :Id", {{"Id", qx::db::Value(rights)}}).asInt64(), 1);
    // For 50 there is no quick input id, and the set above accordingly has no entry for it,
    // although adding its rights succeeds.
    EXPECT_EQ(QuickInputRightsId(50), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TreeTask WHERE Parent = 150 AND TypeOper = 24").asInt64(), 0);
}

} // namespace
