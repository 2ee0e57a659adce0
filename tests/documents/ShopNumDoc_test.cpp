/*
 * Draws document numbers through TShopNumDoc against a Firebird database and checks both the
 * counter chosen and the text of the number. A test sets the kind and type ids, or formulas with a
 * header query, then calls CalcNumber, which names the counter, draws from it and leaves the
 * results in GeneratorName, NDoc and NumDoc. Refusals and formula errors arrive in the fixture's
 * boxes. The tests use counter names of their own, because a drawn value stays drawn and would
 * shift the numbers expected elsewhere.
 */
#include "documents/ShopNumDoc.h"

#include "DocumentsFixture.h"
#include "core/data/csViewQuery.h"

#include "platform/db/Firebird.h"

namespace {

class ShopNumDocTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The codes end up in counter names: with type 3 the default name is NDoc_DocSKL_1, and
        // IDTYPE1.CODE in a formula gives SKL.
        CommonQuery(MainConnectionName, "INSERT INTO Type_oper (Id, Code, Name) VALUES (3, 'SKL', 'Склад')");
        CommonQuery(MainConnectionName, "INSERT INTO Type_oper (Id, Code, Name) VALUES (4, 'POS', 'Поставщики')");
    }
};

TEST_F(ShopNumDocTest, CountersAndNumbersWithoutFormulas) {
    const struct {
        int idMoves, idType, idType1, idType2;
        const char* generator;
        const char* first;
    } cases[] = {
        {7, 3, 3, 4, "NDoc_Doc_7", "000001"},
        {0, 3, 3, 4, "NDoc_DocSKL_1", "000001"},
        {0, 3, 4, 3, "NDoc_DocSKL_2", "000001"},
        {0, 5, 3, 4, "NDoc_", "000001"},
    };
    // A nonzero IdMoves names the counter by itself (7 gives NDoc_Doc_7). With 0 the name takes
    // the code of IdType and the side it stands on: 3 equal to IdType1 ends in _1, equal to
    // IdType2 in _2. Type 5 is on neither side, which leaves the bare prefix NDoc_.
    for (const auto& c : cases) {
        TShopNumDoc num(*shop);
        num.IdMoves = c.idMoves;
        num.IdType = c.idType;
        num.IdType1 = c.idType1;
        num.IdType2 = c.idType2;
        num.CalcNumber();
        EXPECT_EQ(num.GeneratorName, c.generator);
        EXPECT_EQ(num.NumDoc, c.first) << c.generator;
        num.CalcNumber();
        EXPECT_EQ(num.NumDoc, "000002") << c.generator;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShopNumDocTest, FormulasNameTheCounterAndBuildTheNumber) {
    exec("INSERT INTO Main (Id, DateDoc) VALUES (900, '05.04.2024')");
    TcsViewQuery header;
    header.SetSQLConnection(conn);
    header.SetSQL("SELECT * FROM Main WHERE Id = 900");
    header.open();
    TShopNumDoc num(*shop);
    num.Header = &header;
    num.IdType = 3;
    num.IdType1 = 3;
    num.IdType2 = 4;
    // The line breaks, blanks and tab around the formula must not reach the counter name. Code SKL
    // and the year of 05.04.2024 give NDOC_SKL_2024, a new counter, so NDOC is 1 and the number
    // SKL-1/24.
    num.SetGeneratorFormula("\r\n 'NDOC_' + IDTYPE1.CODE + '_' + FormatDateTime('yyyy', MAIN.DATEDOC) \t");
    num.SetNumberFormula("IDTYPE1.CODE + '-' + IntToStr(NDOC) + '/' + FormatDateTime('yy', MAIN.DATEDOC)");
    num.CalcNumber();
    EXPECT_EQ(num.GeneratorName, "NDOC_SKL_2024");
    EXPECT_EQ(num.NDoc, 1);
    EXPECT_EQ(num.NumDoc, "SKL-1/24");
    EXPECT_TRUE(boxes.empty());
    // A field that is not there is told and the number not made up.
    num.SetNumberFormula("MAIN.NOSUCHFIELD");
    num.CalcNumber();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "ShopNumDoc.OnGetValue Ошибка при вычислении значения <MAIN.NOSUCHFIELD>. В таблице Main не "
                        "найдено поле NOSUCHFIELD");
}

TEST_F(ShopNumDocTest, ALargeCounterValueIsKeptWhole) {
    // The next draw is 1234567, seven digits: six is the least width of a number, not a limit that
    // cuts it.
    ASSERT_EQ(gen.SetGenerator("NDOC_BIG", 1234566), 1234566);
    TShopNumDoc num(*shop);
    num.SetGeneratorFormula("'NDOC_BIG'");
    num.CalcNumber();
    EXPECT_EQ(num.NumDoc, "1234567");
}

TEST_F(ShopNumDocTest, ACounterNameThatIsNoIdentifierIsRefused) {
    // Three ways to fail as an identifier: a semicolon and a space, letters outside ASCII, and a
    // length of 1 + 63 = 64 characters.
    for (const char* formula : {"'X; DROP'", "'NDOC_' + 'Склад'", "'A' + StringOfChar('B', 63)"}) {
        boxes.clear();
        TShopNumDoc num(*shop);
        num.SetGeneratorFormula(formula);
        num.CalcNumber();
        EXPECT_TRUE(num.NumDoc.empty()) << formula;
        EXPECT_TRUE(num.GeneratorName.empty()) << formula;
        EXPECT_EQ(boxes.size(), 1u) << formula;
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name STARTING WITH 'X'").asInt64(), 0);
    // An empty name gives no number and draws nothing.
    boxes.clear();
    TShopNumDoc num(*shop);
    num.SetGeneratorFormula("''");
    num.CalcNumber();
    EXPECT_TRUE(num.NumDoc.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShopNumDocTest, TwoAttachmentsDrawingFromOneNewCounterGetDistinctNumbers) {
    qx::db::Attachment other = db->attachAnother();
    // The counter name is joined into the SQL because an identifier cannot be passed as a
    // parameter.
    auto drawOther = [&](const char* counter) {
        qx::db::Transaction tx(other);
        qx::db::Statement st(other, std::string("SELECT GEN_ID(") + counter + ", 1) FROM rdb$database");
        qx::db::Cursor c = st.open(tx);
        c.next();
        const int64_t v = c[0].asInt64();
        tx.commit();
        return v;
    };
    // This workstation makes the counter: it starts from 0 and the other
    // one goes on from there.
    TShopNumDoc num(*shop);
    num.SetGeneratorFormula("'NDOC_SHARED'");
    num.CalcNumber();
    EXPECT_EQ(num.NumDoc, "000001");
    EXPECT_EQ(drawOther("NDOC_SHARED"), 2);
    num.CalcNumber();
    EXPECT_EQ(num.NumDoc, "000003");
    // The other workstation made it and drew first: the counter goes on.
    {
        // The sequence must be committed before the shop's connection can see it.
        qx::db::Transaction tx(other);
        other.executeImmediate(tx, "CREATE SEQUENCE NDOC_OTHER");
        tx.commit();
    }
    EXPECT_EQ(drawOther("NDOC_OTHER"), 1);
    num.SetGeneratorFormula("'NDOC_OTHER'");
    num.CalcNumber();
    EXPECT_EQ(num.NumDoc, "000002");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
