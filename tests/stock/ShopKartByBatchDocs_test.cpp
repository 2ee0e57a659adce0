#include "stock/ShopKartByBatch.h"

#include "core/data/csDialog.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/csViewQuery.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Section 10 of an object that keeps stock, suppliers and customers that do
// not; goods item 100 of a category whose batches are described by the
// batch list 3 (a certificate number and a production date defaulted to
// the document's date), goods item 101 without batches.
class BatchDocsTest : public EnterpriseDatabaseFixture {
protected:
    static void SetUpTestSuite() {
        EnterpriseDatabaseFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop) VALUES (1, 'SKL', 'Склад', 1, 4)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POST', 'Контрагенты', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (1, 'Расход', '-', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (2, 'Приход', '+', 0)",
            "INSERT INTO BatchList (Id, Name, FieldName) VALUES (3, 'Партии', 'SERTNUM')",
            "INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (7, 'С партиями', 3)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (100, '1', 'Мыло', 0, 7)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Соль', 0)",
            // The batch list's user fields, as the field designer makes them.
            "ALTER TABLE LabelByBatch ADD SERTNUM VARCHAR(30)",
            "ALTER TABLE LabelByBatch ADD DATEPROD DATE",
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType) "
            "VALUES (1, 'LABELBYBATCH', 3, 'SERTNUM', 0)",
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, DefaultValue) "
            "VALUES (2, 'LABELBYBATCH', 3, 'DATEPROD', 4, '[MAIN.DATEDOC]')",
            // A name that is no column never reaches a statement.
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType) "
            "VALUES (3, 'LABELBYBATCH', 3, 'X=1; DROP TABLE Doc', 0)",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        for (const char* t : {"Doc", "Main", "KartByBatch", "DocByBatch", "TempKartByBatch", "LabelByBatch"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO LabelByBatch (Id, IdLabel, SERTNUM, DATEPROD, Status) VALUES (501, 100, 'A1', "
             "'05.03.2024', 0)");
        exec("INSERT INTO LabelByBatch (Id, IdLabel, SERTNUM, Status) VALUES (502, 100, 'B1', 0)");
    }
    static void exec(const std::string& Sql, const TSqlParamValues& Params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, Sql, Params)) << Sql;
    }
    // Document Id of kind Kind: outgoing from section 10, incoming into it.
    static void doc(int Id, int Kind, int Status = 0) {
        const bool in = Kind == 2;
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status) "
             "VALUES (:Id, '05.03.2024', :N, :T1, :S1, :T2, :S2, :K, :TM, :St)",
             {{"Id", qx::db::Value(Id)},
              {"N", qx::db::Value(std::to_string(Id))},
              {"T1", qx::db::Value(in ? 1 : 3)},
              {"S1", qx::db::Value(in ? 10 : 30)},
              {"T2", qx::db::Value(in ? 3 : 1)},
              {"S2", qx::db::Value(in ? 30 : 10)},
              {"K", qx::db::Value(Kind)},
              {"TM", qx::db::Value(in ? "+" : "-")},
              {"St", qx::db::Value(Status)}});
    }
    static void row(int IdDoc, int Id, int IdLabel, double Kol) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (:Id, :IdDoc, :IdLabel, :Kol)",
             {{"Id", qx::db::Value(Id)},
              {"IdDoc", qx::db::Value(IdDoc)},
              {"IdLabel", qx::db::Value(IdLabel)},
              {"Kol", qx::db::Value(Kol)}});
    }
    static void stock(int Card, double Kol) {
        exec("INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, KolTek) "
             "VALUES (GEN_ID(KartByBatch, 1), :Card, 10, 4, 100, :Kol)",
             {{"Card", qx::db::Value(Card)}, {"Kol", qx::db::Value(Kol)}});
    }
    static void reserve(int IdDoc, int IdRow, int Card, double Kol) {
        exec("INSERT INTO TempKartByBatch (Id, IdDoc, IdRowDoc, IdSection, IdLabel, IdLabelByBatch, Kol) "
             "VALUES (GEN_ID(TempKartByBatch, 1), :IdDoc, :IdRow, 10, 100, :Card, :Kol)",
             {{"IdDoc", qx::db::Value(IdDoc)},
              {"IdRow", qx::db::Value(IdRow)},
              {"Card", qx::db::Value(Card)},
              {"Kol", qx::db::Value(Kol)}});
    }
    // The batch rows of a document: "row card kol section/group isDocIn".
    static std::vector<std::string> batchRows(int IdDoc, const char* Table = "DocByBatch") {
        std::vector<std::string> out;
        const bool docRows = std::string(Table) == "DocByBatch";
        const TSelectedRows r = SelectRows(
            MainConnectionName,
            std::string("SELECT ") + (docRows ? "IdRowDoc AS R, IdShop, IsDocIn" : "IdRowDoc AS R, 4 AS IdShop, 0 AS IsDocIn") +
                ", IdLabelByBatch, Kol, IdSection FROM " + Table + " WHERE IdDoc = :IdDoc ORDER BY 1, IdLabelByBatch",
            {{"IdDoc", qx::db::Value(IdDoc)}});
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            auto f = [&](const char* n) { return std::to_string(r.Field(i, n).asInt64()); };
            out.push_back(f("R") + " " + f("IdLabelByBatch") + " " + f("Kol") + " " + f("IdSection") + "/" +
                          f("IdShop") + " " + f("IsDocIn"));
        }
        return out;
    }
    static int64_t count(const std::string& Sql) { return SelectOneValue(MainConnectionName, Sql).asInt64(); }
};

TEST_F(BatchDocsTest, AnOutgoingRowTakesItsReservationThenTheBatchesInStock) {
    // Row 11 of 10 holds 4 of card 501 reserved; the stock offers 501 with 6
    // and 502 with 20. Row 12 of 20 then finds 502 less what row 11 took
    // and less the 3 a third document reserves.
    doc(1, 1);
    row(1, 11, 100, 10);
    row(1, 12, 100, 20);
    row(1, 13, 101, 1);
    stock(501, 6);
    stock(502, 20);
    reserve(1, 11, 501, 4);
    reserve(9, 91, 502, 3);
    TShopKartByBatch batches;
    batches.KartByBatchScheme = 1;
    std::string error;
    ASSERT_TRUE(batches.AssignBatchesForDocOut(1, true, error)) << error;
    const std::vector<std::string> expected{"11 501 6 10/4 0", "11 502 4 10/4 0", "12 502 13 10/4 0"};
    EXPECT_EQ(batchRows(1), expected);
    // The reservations are now the batch rows.
    EXPECT_EQ(batchRows(1, "TempKartByBatch"), expected);
    // Again: the same split.
    ASSERT_TRUE(batches.AssignBatchesForDocOut(1, true, error)) << error;
    EXPECT_EQ(batchRows(1), expected);
}

TEST_F(BatchDocsTest, TheOrderSettingChoosesTheBatchesAndOnlyNamesColumns) {
    doc(1, 1);
    row(1, 11, 100, 5);
    stock(501, 6);
    stock(502, 20);
    // A setting that names no column is said (and logged) once; the split
    // goes on by card.
    const struct {
        const char* setting;
        const char* expected;
        bool said;
    } cases[] = {
        {"", "11 501 5 10/4 0", false},
        {"KolTek DESC", "11 502 5 10/4 0", false},
        {"LabelByBatch.SERTNUM desc", "11 502 5 10/4 0", false},
        {"KolTek DESC; DELETE FROM Doc", "11 501 5 10/4 0", true},
        {"NoSuchColumn DESC", "11 501 5 10/4 0", true},
    };
    std::vector<std::string> boxes;
    const MessageHandler outer = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    for (const auto& c : cases) {
        boxes.clear();
        TShopKartByBatch batches;
        batches.KartByBatchScheme = 1;
        batches.OutOrderListFields = c.setting;
        std::string error;
        ASSERT_TRUE(batches.AssignBatchesForDocOut(1, false, error)) << c.setting << ": " << error;
        EXPECT_EQ(batchRows(1), std::vector<std::string>{c.expected}) << c.setting;
        EXPECT_EQ(boxes.size(), c.said ? 1u : 0u) << c.setting;
        if (c.said && !boxes.empty()) {
            EXPECT_NE(boxes[0].find("Ошибка при открытии запроса: SELECT"), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find(c.setting), std::string::npos) << boxes[0];
        }
    }
    SetMessageHandler(outer);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Doc"), 1);
}

TEST_F(BatchDocsTest, APostedOutgoingDocumentIsRefusedAndKeepsItsBatchRows) {
    doc(1, 1, 1);
    row(1, 11, 100, 5);
    stock(502, 20);
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabelByBatch, IdLabel, Kol, IsDocIn, IdShop, IdSection) "
         "VALUES (GEN_ID(DocByBatch, 1), 1, 11, 501, 100, 5, 0, 4, 10)");
    TShopKartByBatch batches;
    batches.KartByBatchScheme = 1;
    std::string error;
    EXPECT_FALSE(batches.AssignBatchesForDocOut(1, true, error));
    EXPECT_EQ(error, "Данный режим применим только к документам со статусом <Черновик>");
    EXPECT_EQ(batchRows(1), std::vector<std::string>{"11 501 5 10/4 0"});
}

TEST_F(BatchDocsTest, IncomingRowsGetTheCardsTheirAttributesDescribe) {
    doc(5, 2);
    row(5, 51, 100, 3);
    row(5, 52, 100, 2);
    row(5, 53, 101, 1);
    const std::vector<std::string> header{"IDDOC=5", "DATEDOC=05.03.2024", "NDOC=5"};
    // Row 51 names the attributes of card 501 (its date from the header);
    // row 52 has no line and none of the existing cards fits it.
    std::vector<std::string> lines{"IDROWDOC_51=;IDLABEL=100;IDBATCHLIST=3;SERTNUM=A1;"};
    TShopKartByBatch batches;
    batches.KartByBatchScheme = 1;
    std::string error;
    ASSERT_TRUE(batches.AssignBatchesForDocIn(5, header, lines, 4, 10, error)) << error;
    const int made = static_cast<int>(count("SELECT IdLabelByBatch FROM DocByBatch WHERE IdRowDoc = 52"));
    EXPECT_NE(made, 501);
    EXPECT_NE(made, 502);
    EXPECT_EQ(batchRows(5), (std::vector<std::string>{"51 501 3 10/4 1", "52 " + std::to_string(made) + " 2 10/4 1"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelByBatch WHERE Id = " + std::to_string(made) +
                    " AND IdLabel = 100 AND SERTNUM = '' AND DATEPROD = '05.03.2024'"),
              1);
    // Run again: the same cards, none made.
    ASSERT_TRUE(batches.AssignBatchesForDocIn(5, header, lines, 4, 10, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelByBatch"), 3);
    EXPECT_EQ(batchRows(5).size(), 2u);

    // The lines of the document's batches name the cards and their fields.
    std::vector<std::string> read;
    ASSERT_TRUE(batches.ReadDocBatches(5, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].rfind("IDROWDOC_51=;IDLABEL=100;IDLABELBYBATCH=501;IDBATCHLIST=3;", 0), 0u) << read[0];
    EXPECT_NE(read[0].find("SERTNUM=A1;"), std::string::npos) << read[0];

    // A row naming card 501 with other attributes: no other receipt uses the
    // card, so it is corrected in place.
    lines = {"IDROWDOC_51=;IDLABEL=100;IDLABELBYBATCH=501;IDBATCHLIST=3;SERTNUM=A2;"};
    ASSERT_TRUE(batches.AssignBatchesForDocIn(5, header, lines, 4, 10, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelByBatch WHERE Id = 501 AND SERTNUM = 'A2'"), 1);
    // Once another receipt uses it, the row gets a card of its own.
    doc(6, 2);
    row(6, 61, 100, 1);
    ASSERT_TRUE(batches.AssignBatchesForDocIn(
        6, header, {"IDROWDOC_61=;IDLABEL=100;IDLABELBYBATCH=501;IDBATCHLIST=3;SERTNUM=A2;"}, 4, 10, error))
        << error;
    lines = {"IDROWDOC_51=;IDLABEL=100;IDLABELBYBATCH=501;IDBATCHLIST=3;SERTNUM=A3;"};
    ASSERT_TRUE(batches.AssignBatchesForDocIn(5, header, lines, 4, 10, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM LabelByBatch WHERE Id = 501 AND SERTNUM = 'A2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocByBatch b JOIN LabelByBatch l ON l.Id = b.IdLabelByBatch "
                    "WHERE b.IdRowDoc = 51 AND l.SERTNUM = 'A3'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Doc"), 4);
}

TEST_F(BatchDocsTest, OutgoingDocumentsAndTransfersGetNoIncomingBatchRows) {
    doc(1, 1);
    row(1, 11, 100, 3);
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status) "
         "VALUES (2, '05.03.2024', '2', 1, 11, 1, 10, 2, '+', 0)");
    row(2, 21, 100, 3);
    TShopKartByBatch batches;
    batches.KartByBatchScheme = 1;
    std::string error;
    for (int id : {1, 2}) {
        ASSERT_TRUE(batches.AssignBatchesForDocIn(id, {}, {}, 4, 10, error)) << error;
        EXPECT_TRUE(batchRows(id).empty());
    }
}

// A card other documents reserve in full is passed over.
TEST_F(BatchDocsTest, ACardReservedElsewhereInFullIsSkipped) {
    doc(1, 1);
    row(1, 11, 100, 5);
    stock(501, 6);
    stock(502, 20);
    reserve(9, 91, 501, 6);
    TShopKartByBatch batches;
    batches.KartByBatchScheme = 1;
    std::string error;
    ASSERT_TRUE(batches.AssignBatchesForDocOut(1, false, error)) << error;
    EXPECT_EQ(batchRows(1), std::vector<std::string>{"11 502 5 10/4 0"});
}

// A transfer's outgoing split: nothing under the scheme by card alone (both
// sides share the key); under the scheme by section the giving side's set
// and the receiving side's, whatever the sign, and posting moves it once.
TEST_F(BatchDocsTest, ATransferIsSplitForBothKeysAndPostedOnce) {
    for (const char* sign : {"+", "-"}) {
        for (const char* t : {"Doc", "Main", "KartByBatch", "DocByBatch"}) exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status) "
             "VALUES (2, '05.03.2024', '2', 1, 20, 1, 10, 2, :Sign, 0)",
             {{"Sign", qx::db::Value(std::string(sign))}});
        row(2, 21, 100, 3);
        stock(501, 6);
        TShopKartByBatch batches;
        batches.UseKartByBatch = true;
        std::string error;
        ASSERT_TRUE(batches.AssignBatchesForDocOut(2, false, error)) << error;
        EXPECT_TRUE(batchRows(2).empty()) << sign;
        batches.KartByBatchScheme = 1;
        ASSERT_TRUE(batches.AssignBatchesForDocOut(2, false, error)) << error;
        EXPECT_EQ(batchRows(2), (std::vector<std::string>{"21 501 3 10/4 0", "21 501 3 20/4 0"})) << sign;
        TcsViewQuery h;
        h.SetDatabaseName(MainConnectionName);
        h.SetSQL("SELECT * FROM Main WHERE Id = 2");
        h.open();
        ASSERT_TRUE(batches.PostDoc(h, 1)) << batches.LastError;
        EXPECT_EQ(count("SELECT SUM(KolTek) FROM KartByBatch WHERE IdSection = 10"), 3) << sign;
        EXPECT_EQ(count("SELECT SUM(KolTek) FROM KartByBatch WHERE IdSection = 20"), 3) << sign;
    }
}

// A statement failing inside a split takes the whole split back: the
// document keeps the batch rows it had.
TEST_F(BatchDocsTest, AFailedSplitLeavesTheOldRows) {
    doc(1, 1);
    row(1, 11, 100, 4);
    row(1, 12, 100, 3);
    stock(501, 20);
    TShopKartByBatch batches;
    batches.KartByBatchScheme = 1;
    std::string error;
    ASSERT_TRUE(batches.AssignBatchesForDocOut(1, false, error)) << error;
    const std::vector<std::string> before = batchRows(1);
    ASSERT_EQ(before.size(), 2u);
    exec("UPDATE Doc SET Kol = 5");
    exec("CREATE EXCEPTION E_SPLIT_REFUSED 'split refused'");
    exec("CREATE TRIGGER DocByBatch_Refuse FOR DocByBatch BEFORE INSERT AS BEGIN "
         "IF (NEW.IdRowDoc = 12) THEN EXCEPTION E_SPLIT_REFUSED; END");
    EXPECT_FALSE(batches.AssignBatchesForDocOut(1, false, error));
    EXPECT_NE(error.find("split refused"), std::string::npos) << error;
    EXPECT_EQ(batchRows(1), before);
    exec("DROP TRIGGER DocByBatch_Refuse");
    exec("DROP EXCEPTION E_SPLIT_REFUSED");
}

// The last batch card tops up what an incoming row lacks: a draft gets rows
// only, a posted receipt its stock too (scheme by card alone).
TEST_F(BatchDocsTest, TheLastBatchTopsUpAnIncomingDocument) {
    for (int status : {0, 1}) {
        for (const char* t : {"Doc", "Main", "KartByBatch", "DocByBatch"}) exec(std::string("DELETE FROM ") + t);
        doc(5, 2, status);
        row(5, 51, 100, 3);
        row(5, 52, 100, 2);
        row(5, 53, 101, 1);
        exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabelByBatch, IdLabel, Kol, IsDocIn, IdShop, IdSection) "
             "VALUES (GEN_ID(DocByBatch, 1), 5, 51, 501, 100, 1, 1, 0, 0)");
        TShopKartByBatch batches;
        std::string error;
        ASSERT_TRUE(batches.MakeDocInByLastBatch(5, error)) << error;
        EXPECT_EQ(batchRows(5), (std::vector<std::string>{"51 501 3 0/0 1", "52 502 2 0/0 0"})) << status;
        EXPECT_EQ(count("SELECT COALESCE(SUM(KolTek), 0) FROM KartByBatch"), status == 1 ? 4 : 0) << status;
        // Nothing is missing any more.
        ASSERT_TRUE(batches.MakeDocInByLastBatch(5, error)) << error;
        EXPECT_EQ(batchRows(5).size(), 2u);
    }
    TShopKartByBatch batches;
    std::string error;
    EXPECT_FALSE(batches.MakeDocInByLastBatch(0, error));
    EXPECT_EQ(error, "Документ не найден или не указан (IdDoc=0)");
    doc(1, 1);
    EXPECT_FALSE(batches.MakeDocInByLastBatch(1, error));
    EXPECT_EQ(error, "Объект учета по дебету не является объектом учета ТМЦ => Документ не приходный");
}

} // namespace
