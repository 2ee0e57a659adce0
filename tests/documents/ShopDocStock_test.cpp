#include "documents/ShopDoc.h"

#include "DocumentsFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/csViewQuery.h"
#include "documents/DocumentsSchema.h"
#include "platform/db/Firebird.h"
#include "support/SelfTestProcess.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// Every column the stock effects touch, as text lines (zero stock left out:
// a card made by +1 and brought back to 0 by -1 is stock as before).
std::vector<std::string> snapshot(bool Kept) {
    std::vector<std::string> lines;
    const std::vector<const char*> stock = {
        "SELECT 'Kart', IdLabel, IdSection, KolTek FROM Kart WHERE KolTek <> 0 ORDER BY IdLabel, IdSection",
        "SELECT 'Cell', IdLabel, IdSection, IdCell, KolTek FROM KartByCell WHERE KolTek <> 0 ORDER BY 2, 3, 4",
        "SELECT 'Doc', Id, KolBack, KolORD FROM Doc ORDER BY Id",
        "SELECT 'Main', Id, SummaBack, SummaORD FROM Main ORDER BY Id",
        "SELECT 'Batch', Id, KolBack FROM DocByBatch ORDER BY Id",
    };
    // What posting leaves behind on purpose: a reopened item stays open, the
    // supplier pairs and the cost-price dates stay.
    const std::vector<const char*> kept = {
        "SELECT 'Label', Id, Status, DateSeb FROM Label ORDER BY Id",
        "SELECT 'LabelIn', IdLabel, IdSpr FROM LabelIn ORDER BY 2, 3",
    };
    for (const char* sql : Kept ? kept : stock) {
        const TSelectedRows rows = SelectRows(MainConnectionName, sql);
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            std::string line;
            for (size_t c = 0; c < rows.Rows[r].size(); ++c) line += rows.Rows[r][c].asString() + ";";
            lines.push_back(line);
        }
    }
    return lines;
}

class ShopDocStockTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Moves (Id, Name, SettingValues) VALUES (9, 'По заявке', 'DOUSE=1' || ASCII_CHAR(13) || "
            "ASCII_CHAR(10) || 'DOFIELDNAMESUFFIKS=ORD')",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL1', 'Склад 1', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (2, 'SKL2', 'Склад 2', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POST', 'Поставщики', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status, DateSeb) VALUES (101, '2', 'Щетка', -1, '01.01.2024')",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1000, 100, 10, 0, 5)",
            "INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
            "VALUES (1000, 10, 100, 1, 1, 7, 5)",
            // 1: transfer from section 10 to section 20, a closed item among the rows.
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves) "
            "VALUES (1, '05.03.2024', 2, 20, 1, 10, 1)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (11, 1, 100, 2, 20)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (12, 1, 101, 1, 15)",
            "INSERT INTO DocByCell (Id, IdDoc, IdLabel, IdPartSection, IdStellage, IdCell, Kol) "
            "VALUES (1, 1, 100, 1, 1, 7, 2)",
            // 2: receipt from a supplier (30) into section 10.
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves) "
            "VALUES (2, '01.02.2024', 1, 10, 3, 30, 2)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (21, 2, 100, 3, 30)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (22, 2, 101, 4, 8)",
            "INSERT INTO DocByBatch (Id, IdDoc, IdLabel, Kol) VALUES (21, 2, 100, 3)",
            // 3: return to the supplier of rows of 2 (suffix Back).
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves) "
            "VALUES (3, '10.02.2024', 3, 30, 1, 10, 3)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocBack, IdRowBack) VALUES (31, 3, 100, 1, 10, 2, 21)",
            "INSERT INTO DocByBatch (Id, IdDoc, IdLabel, Kol, IdRowBack) VALUES (31, 3, 100, 1, 21)",
            // 4: shipment of kind 9 on the basis of 2 (suffix ORD).
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves) "
            "VALUES (4, '11.02.2024', 3, 31, 1, 10, 9)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        std::vector<std::string> messages;
        ASSERT_TRUE(EnsureDocLinkColumns(*conn, messages));
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocORD, IdRowORD) "
                                "VALUES (41, 4, 101, 2, 4.5, 2, 22)"));
    }

    Moves kind(int id) {
        Moves m;
        m.Id = id;
        if (id == 9) {
            m.DoUse = true;
            m.DoFieldNameSuffiks = "ORD";
        }
        return m;
    }

    bool post(int idDoc, int koef) {
        TShopDoc& d = doc();
        d.UseBatchBackKol = true;
        TcsViewQuery header;
        header.SetSQLConnection(conn);
        header.SetSQL("SELECT * FROM Main WHERE Id = :Id");
        OpenByParam(&header, "Id", Variant(idDoc));
        const int idMoves = header["IdMoves"].asInteger();
        bool ok = koef > 0 ? d.PostStock(header) : d.UnpostStock(header);
        ok = ok && d.UpdateKolTekInKartByCell(idDoc, koef);
        ok = ok && (koef > 0 ? d.PostBackKol(idDoc, kind(idMoves)) : d.UnpostBackKol(idDoc, kind(idMoves)));
        if (koef > 0) ok = ok && d.UpdateLabelIn(idDoc) && d.MarkLabelDateSeb(idDoc);
        EXPECT_TRUE(ok) << d.LastError;
        return ok;
    }
};

TEST_F(ShopDocStockTest, PostingThenUnpostingLeavesEveryTableAsItWas) {
    for (bool server : {false, true}) {
        shop->UseSTPForUpdateKart = server;
        for (int idDoc : {1, 2, 3, 4}) {
            const std::vector<std::string> before = snapshot(false);
            ASSERT_TRUE(post(idDoc, 1)) << idDoc;
            EXPECT_NE(snapshot(false), before) << idDoc;
            const std::vector<std::string> kept = snapshot(true);
            ASSERT_TRUE(post(idDoc, -1)) << idDoc;
            EXPECT_EQ(snapshot(false), before) << (server ? "server " : "client ") << idDoc;
            EXPECT_EQ(snapshot(true), kept) << (server ? "server " : "client ") << idDoc;
        }
    }
}

TEST_F(ShopDocStockTest, WhatPostingChanges) {
    auto one = [](const std::string& sql) { return SelectOneValue(MainConnectionName, sql, {}); };
    shop->UseSTPForUpdateKart = false;
    const double kart10 = one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble();
    ASSERT_TRUE(post(1, 1));
    // The transfer moves the quantity between the sections and cells, and
    // opens the closed item.
    EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble(), kart10 - 2);
    EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 20").asDouble(), 2);
    EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 101 AND IdSection = 20").asDouble(), 1);
    EXPECT_EQ(one("SELECT Status FROM Label WHERE Id = 101").asInt64(), 0);
    EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM KartByCell WHERE IdSection = 20 AND IdCell = 7").asDouble(), 2);
    EXPECT_EQ(one("SELECT DateSeb FROM Label WHERE Id = 101").asString(), "01.01.2024");
    ASSERT_TRUE(post(1, -1));
    // The receipt adds on the debit side only, and pairs its goods with the
    // supplier once.
    ASSERT_TRUE(post(2, 1));
    EXPECT_DOUBLE_EQ(one("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble(), kart10 + 3);
    EXPECT_EQ(one("SELECT COUNT(*) FROM LabelIn WHERE IdSpr = 30").asInt64(), 2);
    EXPECT_EQ(one("SELECT DateSeb FROM Label WHERE Id = 100").asString(), "01.02.2024");
    ASSERT_TRUE(post(2, -1));
    ASSERT_TRUE(post(2, 1));
    EXPECT_EQ(one("SELECT COUNT(*) FROM LabelIn WHERE IdSpr = 30").asInt64(), 2);
    ASSERT_TRUE(post(2, -1));
    // The returns add to the rows and the header they name.
    ASSERT_TRUE(post(3, 1));
    EXPECT_DOUBLE_EQ(one("SELECT KolBack FROM Doc WHERE Id = 21").asDouble(), 1);
    EXPECT_EQ(one("SELECT SummaBack FROM Main WHERE Id = 2").asScaled4(), 100000);
    EXPECT_DOUBLE_EQ(one("SELECT KolBack FROM DocByBatch WHERE Id = 21").asDouble(), 1);
    ASSERT_TRUE(post(3, -1));
    ASSERT_EQ(one("SELECT COUNT(*) FROM Doc WHERE IdRowORD = 22").asInt64(), 1);
    ASSERT_TRUE(post(4, 1));
    EXPECT_DOUBLE_EQ(one("SELECT KolORD FROM Doc WHERE Id = 22").asDouble(), 2);
    EXPECT_EQ(one("SELECT SummaORD FROM Main WHERE Id = 2").asScaled4(), 45000);
    ASSERT_TRUE(post(4, -1));
    EXPECT_DOUBLE_EQ(one("SELECT KolORD FROM Doc WHERE Id = 22").asDouble(), 0);
}

TEST_F(ShopDocStockTest, AFailedStatementFailsTheCall) {
    Moves bad;
    bad.DoUse = true;
    bad.DoFieldNameSuffiks = "X; DROP";
    EXPECT_FALSE(doc().UpdateBackKol(4, 1, bad));
    EXPECT_FALSE(doc().LastError.empty());
    Moves missing;
    missing.DoUse = true;
    missing.DoFieldNameSuffiks = "NOSUCH";
    EXPECT_FALSE(doc().UpdateBackKol(4, 1, missing));
    // A document without a credit-side record pairs nothing.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves) "
         "VALUES (5, '12.02.2024', 1, 10, 3, 0, 2)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (51, 5, 100, 1, 1)");
    const int64_t pairs = value("SELECT COUNT(*) FROM LabelIn").asInt64();
    EXPECT_TRUE(doc().UpdateLabelIn(5));
    EXPECT_EQ(value("SELECT COUNT(*) FROM LabelIn").asInt64(), pairs);
}

// A workstation that died half-way through a posting holds the card it
// changed until somebody waits for it: the next posting of the goods waits
// for the card once and goes through, instead of being refused as if a
// living workstation were changing the stock.
TEST_F(ShopDocStockTest, ACardHeldByAWorkstationThatDiedIsFreeForTheNextPosting) {
    auto stock = [] {
        return SelectOneValue(MainConnectionName, "SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10", {})
            .asDouble();
    };
    // In the client statements and in the server procedure.
    for (bool server : {false, true}) {
        SCOPED_TRACE(server ? "server" : "client");
        shop->UseSTPForUpdateKart = server;
        const double before = stock();
        qx::test::TempDir dir{"quaxel-card-killed"};
        const qx::db::ConnectParams& p = conn->Params;
        {
            qx::test::SelfTestProcess dying(dir.path(), "ShopDocStockWorkstationProcess.*",
                                            {"QX_CARD_DIR=" + dir.path().string(), "QX_CARD_DB=" + p.database,
                                             "QX_CARD_USER=" + p.user, "QX_CARD_PASSWORD=" + p.password});
            ASSERT_TRUE(dying.waitForFile("locked")) << dying.output();
            // Met while it lives, as a posting beside it meets the card: the
            // engine hands the card's page over then, and what the workstation
            // holds at its death is the card's row alone.
            {
                qx::db::Transaction tx(conn->Attachment());
                qx::db::Statement touch(conn->Attachment(),
                                        "UPDATE Kart SET KolTek = KolTek WHERE IdLabel = 100 AND IdSection = 10");
                EXPECT_THROW(touch.execute(tx), std::exception);
            }
            dying.kill();
        }
        ASSERT_TRUE(post(2, 1));
        // The dead workstation's change is gone with it.
        EXPECT_DOUBLE_EQ(stock(), before + 3);
        ASSERT_TRUE(post(2, -1));
    }
}

// The dying workstation's side (see above): skipped unless that test started
// this program as its second workstation.
TEST(ShopDocStockWorkstationProcess, HoldsACardUntilItIsKilled) {
    const char* folder = std::getenv("QX_CARD_DIR");
    if (!folder) GTEST_SKIP() << "the test of a dead holder runs it as its second workstation";
    TqxSqlConnection c{MainConnectionName};
    c.Params.database = std::getenv("QX_CARD_DB");
    c.Params.user = std::getenv("QX_CARD_USER");
    c.Params.password = std::getenv("QX_CARD_PASSWORD");
    c.Open();
    qx::db::Transaction tx(c.Attachment());
    qx::db::Statement(c.Attachment(), "UPDATE Kart SET KolTek = KolTek + 100 WHERE IdLabel = 100 AND IdSection = 10")
        .execute(tx);
    std::ofstream(std::filesystem::path(folder) / "locked") << "1";
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace
