/*
 * Runs the cost calculator against a database and checks its query texts, the incoming layers it
 * loads, the prices it gives to receipts and returns, and the settings that steer it. Many of the
 * tests insert a few documents and call layers(), which prepares both sets of queries, runs
 * LoadLayers and hands back the loaded part of Layers. Streams prepared for a whole group are read
 * forward, so items or batches have to be requested in ascending order. Protocol lines and message
 * boxes are collected by the fixture and compared as part of the result.
 */
#include "costing/ShopCalcSum0.h"

#include "core/data/csViewQuery.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

TDateTime d(int Day, int Month, int Year = 2024) { return TDateTime::fromDate(Year, Month, Day); }

// Folds each run of blanks and line breaks into one blank and cuts trailing ones, so the SQL
// comparisons check wording and order but not layout. A leading blank would remain.
std::string normalised(const std::string& S) {
    std::string out = std::regex_replace(S, std::regex("\\s+"), " ");
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Group 1 "Розница" with its object of accounting 10 (section 101), group 2
// with object 20, a supplier 30 outside the groups; kinds of movement:
// 1 purchase, 2 return from a customer, 4 priced by the row's own cost; the
// goods item 5. The trade period starts on 01.01.2024; the calculated
// period is March 2024.
class ShopCalcSum0Test : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"CalcSum0", "CalcSum1", "DocByBatch", "Doc_Z", "Zatrat", "Doc", "Main", "Kart",
                              "LabelCena", "Label", "Moves", "CommonSpr", "Type_oper", "Shops", "CommonSetting"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO Shops (Id, Name) VALUES (1, 'Розница')");
        exec("INSERT INTO Shops (Id, Name) VALUES (2, 'Опт')");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (10, '10', 'Склад', 1, 1, 100)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (20, '20', 'Опт', 1, 2, 200)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (30, '30', 'Поставщики', 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (101, 100, '1', 'Секция')");
        // TypeCenaInSeb decides how a receipt is priced: 1 takes the purchase price plus
        // additional costs, 2 searches for a price for a return, 0 takes the cost stored in the
        // row. Value 3, production, is inserted by the test that needs it.
        exec("INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (1, 'Приход', '+', 0, 1)");
        exec("INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (2, 'Возврат', '+', 0, 2)");
        exec("INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (4, 'Перемещение', '+', 0, 0)");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (5, 'L5', 'Товар пять', 0)");
        shop->MinDate = d(1, 1);
    }
    // The goods enter section 101 of object 10, in group 1. The default giver 30 belongs to no
    // group; passing 20 makes the document a transfer from group 2.
    static void receipt(int IdDoc, TDateTime Date, int IdMoves, int IdType2 = 30) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, IdMoves) "
             "VALUES (:Id, :N, :D, 10, 101, :T2, 0, 1, 0, :M)",
             {{"Id", qx::db::Value(IdDoc)},
              {"N", qx::db::Value(std::to_string(IdDoc))},
              {"D", qx::db::Value::date(Date, DatePart::Date)},
              {"T2", qx::db::Value(IdType2)},
              {"M", qx::db::Value(IdMoves)}});
    }
    // KolOutSeb is what earlier matching has already consumed, so FIFO sees Kol - KolOutSeb: 100
    // with 40 consumed leaves 60. Mind the order of the last two arguments, consumed quantity
    // before cost.
    static void row(int Id, int IdDoc, double Kol, double Cena, double KolOutSeb = 0, double CenaSeb = 0) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolOutSeb, CenaSeb, SummaSeb) "
             "VALUES (:Id, :IdDoc, 5, :K, :C, :S, :KO, :CS, :SS)",
             {{"Id", qx::db::Value(Id)},
              {"IdDoc", qx::db::Value(IdDoc)},
              {"K", qx::db::Value(Kol)},
              {"C", qx::db::Value(Cena)},
              {"S", qx::db::Value(Kol * Cena)},
              {"KO", qx::db::Value(KolOutSeb)},
              {"CS", qx::db::Value(CenaSeb)},
              {"SS", qx::db::Value(Kol * CenaSeb)}});
    }
    // The layers of item 5 in group 1 for March.
    std::vector<TCalcLayer> layers(TShopCalcSum0& c, int Method, TDateTime Start, bool* Result = nullptr) {
        // The queries have to be prepared before LoadLayers reads from them, with the same method.
        // Start is separate from the period of 1 to 31 March: the FIFO tests pass 1901 to take in
        // all older receipts, the averages pass the day they open on.
        c.PrepareDocQueries(1, 5, Method, 0);
        c.PrepareRestQueries(1, 5, Method, 0);
        int count = 0;
        const bool ok = c.LoadLayers(1, 0, 5, 0, Start, d(1, 3), d(31, 3), "10,", count, Method);
        if (Result) *Result = ok;
        // Loaded layers begin at index 1, so the copy skips element 0 and takes count elements
        // from there.
        return {c.Layers.begin() + 1, c.Layers.begin() + 1 + count};
    }
    std::unique_ptr<TShopCalcSum0> calc() {
        auto c = std::make_unique<TShopCalcSum0>(shop.get());
        c->Protocol = [this](const std::string& Line) { lines.push_back(Line); };
        return c;
    }
    std::vector<std::string> lines;
};

// The rows are inserted without an Id, so a positive one shows that the database assigns it. The
// index query then builds texts such as CALCSUM0(IDROWIN), leaving out the system's own RDB$
// indexes and trimming the padded names.
TEST_F(ShopCalcSum0Test, TheDatabaseKeysCalcSum0AndCalcSum1) {
    exec("INSERT INTO CalcSum0 (IdLabel, IdShop, Kol) VALUES (5, 1, 2)");
    exec("INSERT INTO CalcSum1 (IdLabel, IdShop, DateCalc, Kol, Summa) VALUES (5, 1, '31.01.2024', 2, 10)");
    EXPECT_GT(value("SELECT Id FROM CalcSum0").asIntOr(0), 0);
    EXPECT_GT(value("SELECT Id FROM CalcSum1").asIntOr(0), 0);
    const std::string indexes =
        value("SELECT LIST(TRIM(i.rdb$relation_name) || '(' || s.f || ')', ' ') FROM rdb$indices i JOIN (SELECT "
              "rdb$index_name n, LIST(TRIM(rdb$field_name), ',') f FROM rdb$index_segments GROUP BY 1) s ON s.n = "
              "i.rdb$index_name WHERE i.rdb$relation_name IN ('CALCSUM0', 'CALCSUM1') AND i.rdb$index_name NOT LIKE "
              "'RDB$%'")
            .asString();
    // The closing bracket is part of the search text, so an index with a further column does not
    // pass for the one wanted.
    for (const char* i : {"CALCSUM0(IDROWIN)", "CALCSUM0(IDROWOUT)", "CALCSUM0(IDDOCOUT)", "CALCSUM0(IDSHOP,DATEDOCIN)",
                          "CALCSUM0(IDSHOP,DATEDOCOUT)", "CALCSUM1(IDSHOP,IDLABEL,DATECALC)"})
        EXPECT_NE(indexes.find(i), std::string::npos) << i << " in " << indexes;
}

// Reading the settings writes the missing lines with defaults and captions, plus one date line per
// group named after it. Group 99 does not exist and still answers with the default date
// 01.01.2000.
TEST_F(ShopCalcSum0Test, MissingSettingsAreCreatedWithTheirDefaultsAndADatePerGroup) {
    auto c = calc();
    c->ReadSettings(settings);
    EXPECT_EQ(c->FIELD_CENA_IN, "CENA");
    EXPECT_EQ(c->ROUND_CENA_SEB, 2);
    EXPECT_TRUE(c->UseCalculation);
    EXPECT_FALSE(c->CalcFifoBySection);
    const TSelectedRows r = settingRow("СЕБЕСТОИМОСТЬ", "ROUND_CENA_SEB");
    ASSERT_FALSE(r.Empty());
    EXPECT_EQ(Trim(r.Rows[0][2].asString()), "Точность  округления  себестоимости");
    const TSelectedRows g = settingRow("СЕБЕСТОИМОСТЬ", "DateActual_2");
    ASSERT_FALSE(g.Empty());
    EXPECT_EQ(Trim(g.Rows[0][2].asString()), "Дата  актуальности  <Опт>");
    EXPECT_EQ(c->GetDateActual(2), d(1, 1, 2000));
    EXPECT_EQ(c->GetDateActual(99), d(1, 1, 2000));
    // An empty line of the price list is dropped.
    exec("UPDATE CommonSetting SET VarInfo = :V WHERE Section = 'СЕБЕСТОИМОСТЬ' AND VarName = 'LIST_FIELDCENA'",
         {{"V", qx::db::Value(std::string("Cena_Nac\r\n\r\nCena_R"))}});
    // The line was changed by SQL, past the first settings object. A new one makes sure the
    // changed text is what gets read; its names also come back in upper case.
    TcsCommonSetting fresh;
    fresh.DatabaseName = MainConnectionName;
    fresh.GenId = &gen;
    c->ReadSettings(fresh);
    EXPECT_EQ(c->List_FIELDCENA, (std::vector<std::string>{"CENA_NAC", "CENA_R"}));
}

TEST_F(ShopCalcSum0Test, MapsOfTheAccountingSetUp) {
    auto c = calc();
    EXPECT_EQ(c->GetGroupObjects(1), "10,");
    EXPECT_EQ(c->GroupOfObject(20), 2);
    EXPECT_EQ(c->GroupOfObject(30), 0);
    // The result is a list with trailing separators, compared exactly. Kind 1 is the one with
    // TypeCenaInSeb 1.
    EXPECT_EQ(c->GetPurchaseMoves(), "1,  ");
    EXPECT_EQ(c->TypeCenaInSeb(2), 2);
    // Element 0 is the number of sections and the sections follow from index 1. Without the split
    // by section there is one pass with section 0; with it, group 1 has one pass for section 101.
    EXPECT_EQ(c->BuildSections(1), (std::vector<int>{1, 0}));
    c->CalcFifoBySection = true;
    EXPECT_EQ(c->BuildSections(1), (std::vector<int>{1, 101}));
    EXPECT_EQ(c->GetLabelInfo(5).FullName, "Товар пять");
}

TEST(ShopCalcSum0Rounding, RoundSebAndPriceDiffers) {
    struct Case {
        int digits;
        double x, rounded;
        double a, b;
        bool differs;
    };
    const Case cases[] = {
        {2, 10.004, 10.00, 10.004, 10.01, true},  {2, 10.006, 10.01, 10.00, 10.01, true},
        {2, 10.0049, 10.00, 10.00, 10.02, true},  {2, 10.0, 10.0, 10.001, 10.004, false},
        {0, 10.4, 10.0, 10.00, 10.01, false},     {0, 10.6, 11.0, 10.4, 10.6, true},
        {7, 10.004, 10.004, 10.004, 10.01, true}, {7, 1.23456789, 1.23456789, 10.00, 10.00, false},
    };
    for (const Case& c : cases) {
        // Rounding needs no shop or database, so a calculator built without a shop is enough.
        TShopCalcSum0 s;
        s.ROUND_CENA_SEB = c.digits;
        EXPECT_DOUBLE_EQ(s.RoundSeb(c.x), c.rounded) << c.digits << " " << c.x;
        EXPECT_EQ(s.PriceDiffers(c.a, c.b), c.differs) << c.digits << " " << c.a << "/" << c.b;
    }
    TShopCalcSum0 s;
    s.ROUND_CENA_SEB = 0;
    EXPECT_DOUBLE_EQ(s.Step(), 1.0);
    s.ROUND_CENA_SEB = 7;
    EXPECT_DOUBLE_EQ(s.Step(), 0.0000001);
}

// Sets every parameter of the query that the caller has not set, and opens
// it: the text is valid on the program's schema.
void openOnSchema(TcsViewQuery& Q) {
    // The text and the pattern are kept in named variables because the regex iterator refers to
    // both throughout the loop; temporaries would be gone after the first step.
    const std::string text = Q.SQLText();
    const std::regex param(":([A-Za-z0-9_]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), param), end; it != end; ++it) {
        const std::string name = (*it)[1];
        // Parameters such as :Obj1 carry the object ids set during preparation. Overwriting them
        // with 1 would replace the group's own objects.
        if (name.rfind("Obj", 0) == 0 || name.rfind("Mv", 0) == 0) continue;
        const std::string upper = UpperCaseRus(name);
        // The prefix covers dat1, dat2 and Dat alike, since the name is upper-cased first.
        // Whatever is neither a date nor the smallest quantity gets 1, because the aim is that the
        // statement runs, not that it finds rows.
        if (upper.rfind("DAT", 0) == 0)
            Q.ParamByName(name) = qx::db::Value::date(TDateTime::fromDate(2024, 3, 1), DatePart::Date);
        else if (upper == "MINKOL")
            Q.ParamByName(name) = qx::db::Value(0.000001);
        else
            Q.ParamByName(name) = qx::db::Value(1);
    }
    // Closing first lets the new parameter values take effect if an earlier step left the query
    // open.
    Q.close();
    Q.open();
    Q.close();
}

TEST_F(ShopCalcSum0Test, TheStreamsTextsAndEveryScopeRunsOnTheSchema) {
    // An added column outlasts the test, as SetUp deletes rows and not columns, so it is added
    // just when absent. The system tables keep names in upper case, hence the conversion of the
    // table name.
    for (const char* t : {"Doc", "DocByBatch", "CalcSum0"})
        if (value(std::string("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = '") +
                  UpperCaseRus(t) + "' AND rdb$field_name = 'CENAY'")
                .asIntOr(0) == 0)
            exec(std::string("ALTER TABLE ") + t + " ADD CENAY NUMERIC(18,4)");
    if (value("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'LABELCENA' AND "
              "rdb$field_name = 'CENAY_P0'")
            .asIntOr(0) == 0)
        exec("ALTER TABLE LabelCena ADD CENAY_P0 NUMERIC(18,4)");
    {
        auto c = calc();
        ASSERT_TRUE(c->PrepareDocQueries(1, 5, TShopCalcSum0::Fifo, 0));
        // The text for one item: it filters by :IdLabel and orders by date, number and ids, so
        // rows of the same day have a fixed order. The +0 after status and IsInvoice keeps the
        // database from choosing an index on those columns.
        EXPECT_EQ(normalised(c->Query("CalcSum0_FQ_Doc").SQLText()),
                  "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2, "
                  "main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Doc.SummaNP, Main.TypeMove, doc.IdLabel, "
                  "doc.cena, doc.kol, doc.Id AS IdRow, doc.cenaSeb, doc.SUMMASEB AS summaSeb, Main.NDoc, Main.IdMoves, "
                  "Doc.KolOutSeb FROM doc left outer join main on Main.Id = Doc.iddoc WHERE Doc.IdLabel = :IdLabel AND "
                  "main.datedoc >= :dat1 AND main.datedoc <= :dat2 AND (Main.IdType2 = :Obj1) AND main.status+0 > 0 "
                  "AND Main.IsInvoice+0 = 0 AND doc.kol > :MinKol ORDER BY main.datedoc, Main.NDoc, Main.Id, Doc.Id");
        c->List_FIELDCENA = {"CENAY"};
        c->CalcFifoBySection = true;
        // Item 0 asks for the whole group, so the filter by item goes and Doc.IdLabel leads the
        // sort order, which reading item after item relies on. The extra price column and the
        // section condition come from the two fields changed just before. FIFO takes rows by what
        // is left, Kol - KolOutSeb.
        ASSERT_TRUE(c->PrepareRestQueries(1, 0, TShopCalcSum0::Fifo, 0));
        EXPECT_EQ(normalised(c->Query("CalcSum0_FQ_In").SQLText()),
                  "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2, "
                  "main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Doc.KolOutSeb, Main.IdMoves, Main.NDoc, "
                  "doc.IdLabel, doc.kol, doc.cena, doc.Id AS IdRow, doc.cenaSeb, doc.SUMMASEB as summaSeb , Doc.CENAY "
                  "FROM Main left outer join Doc on doc.iddoc = main.id WHERE main.datedoc >= :dat1 AND main.datedoc "
                  "<= :dat2 AND (Main.IdType1 = :Obj1) AND Main.IdSpr1 = :IdSection AND main.status+0 > 0 AND "
                  "Main.IsInvoice+0 = 0 AND Doc.kol - Doc.koloutseb > :MinKol ORDER BY Doc.IdLabel, Main.DateDoc, "
                  "Main.NDoc, Main.Id, Doc.Id");
        EXPECT_EQ(normalised(c->Query("CalcSum0_Q_CalcSum0_ost").SQLText()),
                  "SELECT IdLabel, SUM(kol) AS Kol0 FROM CalcSum0 WHERE DateDocIn = :Dat AND IdShop = :IdShop GROUP BY "
                  "IdLabel ORDER BY IdLabel");
        c->CalcFifoBySection = false;
        c->BatchAccounting = true;
        ASSERT_TRUE(c->PrepareDocQueries(1, 5, TShopCalcSum0::BatchAverage, 7));
        // With a batch given, quantity, row id and cost come from DocByBatch while prices stay
        // with Doc. IdRow therefore means a DocByBatch row here.
        EXPECT_EQ(normalised(c->Query("CalcSum0_FQ_Doc").SQLText()),
                  "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2, "
                  "main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Doc.SummaNP, Main.TypeMove, doc.IdLabel, "
                  "doc.cena, DocByBatch.IdLabelByBatch, DocByBatch.kol, DocByBatch.Id AS IdRow, DocByBatch.cenaSeb, "
                  "DocByBatch.SUMMASEB AS summaSeb, Main.NDoc, Main.IdMoves, Doc.KolOutSeb FROM (DocByBatch left outer "
                  "join Doc on DocByBatch.IdRowDoc = Doc.Id) left outer join main on Main.Id = Doc.iddoc WHERE "
                  "DocByBatch.IdLabelByBatch = :IdLabelByBatch AND Doc.IdLabel = :IdLabel AND main.datedoc >= :dat1 AND "
                  "main.datedoc <= :dat2 AND (Main.IdType2 = :Obj1) AND main.status+0 > 0 AND Main.IsInvoice+0 = 0 AND "
                  "doc.kol > :MinKol ORDER BY DocByBatch.IdLabelByBatch, main.datedoc, Main.NDoc, Main.Id, DocByBatch.Id");
        ASSERT_TRUE(c->PrepareRestQueries(1, 5, TShopCalcSum0::BatchAverage, 7));
        // Unlike FIFO, the batch average takes the full quantity of each row and not the
        // unconsumed rest. It also leaves out documents whose two sides are the same object, so
        // goods moved inside the warehouse are not counted as received.
        EXPECT_EQ(normalised(c->Query("CalcSum0_FQ_In").SQLText()),
                  "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2, "
                  "main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Main.IdMoves, Main.NDoc, doc.IdLabel, "
                  "DocByBatch.IdLabelByBatch, docByBatch.kol, DocByBatch.Id AS IdRow, doc.cena, DocByBatch.cenaSeb, "
                  "DocByBatch.SUMMASEB as summaSeb , Doc.CENAY FROM (DocByBatch left outer join Doc on "
                  "DocByBatch.IdRowDoc = Doc.Id) left outer join main on Doc.iddoc = main.id WHERE DocByBatch.IdLabel = "
                  ":IdLabel AND DocByBatch.IdLabelByBatch = :IdLabelByBatch AND main.datedoc >= :dat1 AND main.datedoc "
                  "<= :dat2 AND DocByBatch.IdSection = Main.IdSpr1 AND (Main.IdType1 = :Obj1) AND Main.IdType2 <> "
                  "Main.IdType1 AND main.status+0 > 0 AND Main.IsInvoice+0 = 0 AND DocByBatch.kol > :MinKol ORDER BY "
                  "Main.DateDoc, Main.NDoc, Main.Id, DocByBatch.Id");
    }
    // Every scope, method, section mode and price list prepares on the schema.
    struct Scope {
        // Label 0 stands for all items of the group, batch 0 for no particular batch.
        int label, batch;
    };
    // Three scopes, three methods and three switches make 3 * 3 * 2 * 2 * 2 = 72 combinations.
    // Each one gets a new calculator, so no query prepared for another combination can hide an
    // error.
    for (const Scope scope : {Scope{5, 0}, Scope{0, 0}, Scope{5, 7}})
        for (int method : {0, 1, 2})
            for (bool bySection : {false, true})
                for (bool extra : {false, true})
                    for (bool rowIn0 : {false, true}) {
                        auto c = calc();
                        c->BatchAccounting = true;
                        c->CalcFifoBySection = bySection;
                        c->UseIdRowIn0 = rowIn0;
                        if (extra) c->List_FIELDCENA = {"CENAY"};
                        if (extra) exec("UPDATE Shops SET FieldCenaInForSeb = 'CENAY' WHERE Id = 1");
                        SCOPED_TRACE(std::to_string(scope.label) + "/" + std::to_string(scope.batch) + " method " +
                                     std::to_string(method) + (bySection ? " by section" : "") +
                                     (extra ? " extra" : "") + (rowIn0 ? " rowin0" : ""));
                        ASSERT_TRUE(c->PrepareDocQueries(1, scope.label, method, scope.batch));
                        ASSERT_TRUE(c->PrepareRestQueries(1, scope.label, method, scope.batch));
                        for (const char* q : {"CalcSum0_FQ_Doc", "CalcSum0_FQ_In", "CalcSum0_Q_CalcSum0_ost",
                                              "CalcSum0_FQ_LastCalcCenaForSeb1", "CalcSum0_FQ_LastCalcCenaForSeb2",
                                              "CalcSum0_FQ_Zatrat_Doc"})
                            EXPECT_NO_THROW(openOnSchema(c->Query(q))) << q;
                        // This query belongs to the mode that traces transferred goods back to
                        // their receipts, so it is opened in that mode alone.
                        if (rowIn0) {
                            EXPECT_NO_THROW(openOnSchema(c->Query("CalcSum0_FQ_InIdRowIn0")));
                        }
                        TCalcValues values;
                        EXPECT_NO_THROW(c->GetBackPrice(5, scope.batch, values, d(1, 3), d(31, 3), "10,"));
                        // The shop row outlives the calculator. Without the reset, the next
                        // combination without extra price columns would still run with CENAY.
                        exec("UPDATE Shops SET FieldCenaInForSeb = NULL WHERE Id = 1");
                    }
}

TEST_F(ShopCalcSum0Test, APriceColumnMissingInATableStopsTheGroupNamed) {
    if (value("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'DOC' AND rdb$field_name = 'CENAZ'")
            .asIntOr(0) == 0) {
        // CENAZ goes into three tables but not into CalcSum0, so the check gets as far as that
        // table and the message can name it.
        exec("ALTER TABLE Doc ADD CENAZ NUMERIC(18,4)");
        exec("ALTER TABLE DocByBatch ADD CENAZ NUMERIC(18,4)");
        exec("ALTER TABLE LabelCena ADD CENAZ_P0 NUMERIC(18,4)");
    }
    auto c = calc();
    c->List_FIELDCENA = {"CENAZ"};
    EXPECT_FALSE(c->PrepareDocQueries(1, 5, TShopCalcSum0::Fifo, 0));
    EXPECT_FALSE(c->PrepareRestQueries(1, 5, TShopCalcSum0::Fifo, 0));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Поле CENAZ не найдено в таблице CalcSum0");
    // A name that is no identifier never reaches a statement.
    auto d2 = calc();
    // The whole string, comma included, is looked up as one column name, and the message quotes it
    // unchanged.
    d2->FieldSummaSebOut = "SUMMASEB, Id";
    EXPECT_FALSE(d2->PrepareDocQueries(1, 5, TShopCalcSum0::Fifo, 0));
    EXPECT_EQ(lines.back(), "Поле SUMMASEB, Id не найдено в таблице Doc");
}

TEST_F(ShopCalcSum0Test, OpeningsFromTheCardIndexAndKeptResults) {
    // The card index holds 10 pieces at the start of trade. Records dated 31.12.2023, the day
    // before MinDate, have already used 3 of them, so the FIFO opening layer has 7. Its price and
    // its IdIn come from Cena_P0 and Id_p0, and IdRowIn -1 marks it as an opening.
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 5, 101, 10, 0)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0, Id_p0) VALUES (5, 1, 4.5, 77)");
    exec("INSERT INTO CalcSum0 (IdLabel, IdShop, DateDocIn, Kol) VALUES (5, 1, '31.12.2023', 3)");
    receipt(1, d(5, 3), 4);
    row(11, 1, 100, 9, 40, 9);
    {
        auto c = calc();
        const auto l = layers(*c, TShopCalcSum0::Fifo, d(1, 1, 1901));
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0].IdRowIn, -1);
        EXPECT_DOUBLE_EQ(l[0].Kol, 7);
        EXPECT_DOUBLE_EQ(l[0].CenaIn, 4.5);
        EXPECT_EQ(l[0].IdIn, 77);
        EXPECT_EQ(l[0].DateDocIn, d(31, 12, 2023));
        EXPECT_EQ(l[1].IdRowIn, 11);
        EXPECT_DOUBLE_EQ(l[1].Kol, 60);
        EXPECT_DOUBLE_EQ(c->LastPrice, 9);
    }
    {
        // The average of a period that starts with the trade period: the
        // card index, nothing deducted, and the whole receipt.
        auto c = calc();
        // An average covers the whole movement of the period, so neither the 3 matched pieces nor
        // the 40 in KolOutSeb are taken off: 10 and 100 instead of 7 and 60.
        const auto l = layers(*c, TShopCalcSum0::Average, d(1, 1));
        ASSERT_EQ(l.size(), 2u);
        EXPECT_DOUBLE_EQ(l[0].Kol, 10);
        EXPECT_DOUBLE_EQ(l[1].Kol, 100);
    }
}

// The start is 1 March, later than the start of trade, so the opening comes from CalcSum1 and not
// from the card index. Without a balance there, a protocol line says so and the receipt stands
// alone. With 10 pieces worth 50 from January, the opening layer has IdRowIn 0 and price 50 / 10 =
// 5.
TEST_F(ShopCalcSum0Test, AverageOpensWithTheLatestClosingBalanceBeforeTheStart) {
    receipt(1, d(5, 3), 4);
    row(11, 1, 100, 9, 40, 9);
    {
        auto c = calc();
        const auto l = layers(*c, TShopCalcSum0::Average, d(1, 3));
        ASSERT_EQ(l.size(), 1u);
        EXPECT_DOUBLE_EQ(l[0].Kol, 100);
        EXPECT_EQ(lines, (std::vector<std::string>{"Нет остатка на начало периода"}));
    }
    // February was not calculated: January's balance opens March.
    exec("INSERT INTO CalcSum1 (IdLabel, IdLabelByBatch, IdShop, DateCalc, Kol, Summa) VALUES (5, 0, 1, '31.01.2024', "
         "10, 50)");
    auto c = calc();
    const auto l = layers(*c, TShopCalcSum0::Average, d(1, 3));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].IdRowIn, 0);
    EXPECT_DOUBLE_EQ(l[0].Kol, 10);
    EXPECT_DOUBLE_EQ(l[0].CenaIn, 5);
}

// Additional costs are spread by value, not by quantity. The receipt is worth 1 * 10 + 3 * 20 =
// 70, so costs of 7 add a tenth: 11 and 22. Spread over the 4 pieces they would add 1.75 to each.
// Costs of 0.004 leave 10 and 20 unchanged.
TEST_F(ShopCalcSum0Test, AdditionalCostsRaiseTheCostOfAPurchase) {
    struct Case {
        double costs;
        double cena1, cena2;
    };
    for (const Case& k : {Case{7, 11, 22}, Case{0.004, 10, 20}}) {
        for (const char* t : {"Doc_Z", "Zatrat", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO Zatrat (Id, Name, MakeLabelSeb) VALUES (1, 'Доставка', 1)");
        receipt(1, d(5, 3), 1);
        row(11, 1, 1, 10);
        row(12, 1, 3, 20);
        exec("INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa, SummaNDS) VALUES (1, 1, 1, :S, 0)",
             {{"S", qx::db::Value(k.costs)}});
        auto c = calc();
        const auto l = layers(*c, TShopCalcSum0::Fifo, d(1, 1, 1901));
        ASSERT_EQ(l.size(), 2u) << k.costs;
        EXPECT_DOUBLE_EQ(l[0].CenaIn, k.cena1) << k.costs;
        EXPECT_DOUBLE_EQ(l[1].CenaIn, k.cena2) << k.costs;
        // The receipt's rows carry their cost.
        EXPECT_DOUBLE_EQ(value("SELECT CenaSeb FROM Doc WHERE Id = 12").asNumber(), k.cena2);
        // LoadLayers also writes to the database: row 12 ends with its new price and the sum for
        // its 3 pieces, 66 in the first case.
        EXPECT_DOUBLE_EQ(value("SELECT SummaSeb FROM Doc WHERE Id = 12").asNumber(), 3 * k.cena2);
    }
}

// A return takes the first price found: an earlier receipt in the group, then the opening price,
// then a later receipt, and last its own stored cost. The steps after the first leave a protocol
// line. A return of 10.02, before the calculated period, keeps its own cost of 3 without a
// message.
TEST_F(ShopCalcSum0Test, TheReturnLadder) {
    struct Case {
        const char* name;
        double cenaP0;
        int receiptDay, receiptMonth;  // a consumed receipt (0: none)
        int returnDay, returnMonth;
        double price;
        const char* line;  // the protocol line's beginning ("" none)
        double stored;     // the return row's CenaSeb afterwards
    };
    const std::string item = "L5) Товар пять\t\tДокумент: 2 от ";
    const Case cases[] = {
        {"an earlier receipt", 0, 2, 3, 10, 3, 8, "", 8},
        {"the opening price", 6, 0, 0, 10, 3, 6,
         "Возврат расценен по цене начало периода (остаток на начало = 0) \tТовар: (", 6},
        {"a later receipt", 0, 20, 3, 10, 3, 8, "Возврат расценен по цене следующего периода\tТовар: (", 8},
        {"nothing", 0, 0, 0, 10, 3, 3, "Возврат не расценен из-за отсутствия приходов\tТовар: (", 3},
        {"before the period", 0, 0, 0, 10, 2, 3, "", 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* t : {"Doc", "Main", "LabelCena"}) exec(std::string("DELETE FROM ") + t);
        lines.clear();
        if (k.cenaP0 > 0)
            exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0) VALUES (5, 1, :C)", {{"C", qx::db::Value(k.cenaP0)}});
        if (k.receiptDay > 0) {
            // The receipt is fully consumed, 4 of 4, so it forms no layer of its own but can still
            // lend its price of 8. That is why one layer is expected below, the return itself.
            receipt(1, d(k.receiptDay, k.receiptMonth), 1);
            row(11, 1, 4, 8, 4, 8);
        }
        receipt(2, d(k.returnDay, k.returnMonth), 2, 20);
        // The row's price of 12 and its cost of 3 differ from the other prices in the table, so
        // the result shows which step was used.
        row(21, 2, 1, 12, 0, 3);
        auto c = calc();
        const auto l = layers(*c, TShopCalcSum0::Fifo, d(1, 1, 1901));
        ASSERT_EQ(l.size(), 1u);
        EXPECT_DOUBLE_EQ(l[0].CenaIn, k.price);
        if (*k.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], k.line + item + FormatDateTime("dd.mm.yyyy", d(k.returnDay, k.returnMonth)));
        } else {
            EXPECT_TRUE(lines.empty());
        }
        EXPECT_DOUBLE_EQ(value("SELECT CenaSeb FROM Doc WHERE Id = 21").asNumber(), k.stored);
    }
}

// With neither opening nor receipts the loader still gives one layer, marked by IdRowIn -2 and
// dated on the last day of the period. Its quantity is 0, but it carries the opening price of 6.
TEST_F(ShopCalcSum0Test, NothingInGivesOneEmptyLayerAtTheLastPrice) {
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0) VALUES (5, 1, 6)");
    auto c = calc();
    const auto l = layers(*c, TShopCalcSum0::Fifo, d(1, 1, 1901));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].IdRowIn, -2);
    EXPECT_DOUBLE_EQ(l[0].Kol, 0);
    EXPECT_DOUBLE_EQ(l[0].CenaIn, 6);
    EXPECT_EQ(l[0].DateDocIn, d(31, 3));
}

// In the first stage the cost of a product is not known yet, so LoadLayers returns false and notes
// item 5 in Products. With ProductionStage set, the same receipt loads as an ordinary layer at the
// cost stored in its row, 15.
TEST_F(ShopCalcSum0Test, AProductionReceiptIsDeferredToTheProductionStage) {
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (3, 'Производство', '+', 0, 3)");
    receipt(1, d(5, 3), 3);
    row(11, 1, 2, 0, 0, 15);
    bool ok = true;
    auto c = calc();
    layers(*c, TShopCalcSum0::Fifo, d(1, 1, 1901), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->Products.count(5), 1u);
    auto p = calc();
    p->ProductionStage = true;
    const auto l = layers(*p, TShopCalcSum0::Fifo, d(1, 1, 1901), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].CenaIn, 15);
}

// One document row of 12 pieces is split into batches of 5 and 7 with costs of their own. Both are
// read from a stream prepared once, so loading batch 1 must leave the row of batch 2 for the next
// call. IdRowIn holds the DocByBatch id, 1 or 2, and not the document row 11.
TEST_F(ShopCalcSum0Test, TheBatchLoaderStopsAtTheEndOfItsBatch) {
    receipt(1, d(5, 3), 4);
    row(11, 1, 12, 9, 0, 9);
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabelByBatch, IdLabel, Kol, IsDocIn, IdShop, IdSection, "
         "CenaSeb) VALUES (1, 1, 11, 1, 5, 5, 1, 1, 101, 8)");
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabelByBatch, IdLabel, Kol, IsDocIn, IdShop, IdSection, "
         "CenaSeb) VALUES (2, 1, 11, 2, 5, 7, 1, 1, 101, 10)");
    auto c = calc();
    c->BatchAccounting = true;
    ASSERT_TRUE(c->PrepareDocQueries(1, 0, TShopCalcSum0::BatchAverage, 0));
    ASSERT_TRUE(c->PrepareRestQueries(1, 0, TShopCalcSum0::BatchAverage, 0));
    for (int batch : {1, 2}) {
        int count = 0;
        ASSERT_TRUE(c->LoadLayers(1, 0, 5, batch, d(1, 3), d(1, 3), d(31, 3), "10,", count, TShopCalcSum0::BatchAverage));
        ASSERT_EQ(count, 1) << batch;
        EXPECT_EQ(c->Layers[1].IdRowIn, batch) << batch;
        EXPECT_DOUBLE_EQ(c->Layers[1].Kol, batch == 1 ? 5 : 7);
        EXPECT_DOUBLE_EQ(c->Layers[1].CenaIn, batch == 1 ? 8 : 10);
    }
}

// The same row and the same date of 05.03 are passed for two groups. Group 1 is closed until
// 01.04.2024, so the cost stays 9. Group 2 has the default date of 01.01.2000, so the price
// becomes 15 and the sum 30.
TEST_F(ShopCalcSum0Test, RowCostsBeforeTheDateOfActualityAreNotRewritten) {
    receipt(1, d(5, 3), 4);
    row(11, 1, 2, 9, 0, 9);
    auto c = calc();
    c->ReadSettings(settings);
    ASSERT_TRUE(settings.WriteValue("СЕБЕСТОИМОСТЬ", "DateActual_1", "01.04.2024", ""));
    c->ReadSettings(settings);
    c->UpdateInRowCost(11, {}, d(5, 3), 1, false, 30, 15);
    EXPECT_DOUBLE_EQ(value("SELECT CenaSeb FROM Doc WHERE Id = 11").asNumber(), 9);
    c->UpdateInRowCost(11, {}, d(5, 3), 2, false, 30, 15);
    EXPECT_DOUBLE_EQ(value("SELECT CenaSeb FROM Doc WHERE Id = 11").asNumber(), 15);
    EXPECT_DOUBLE_EQ(value("SELECT SummaSeb FROM Doc WHERE Id = 11").asNumber(), 30);
}

} // namespace

namespace {

TEST_F(ShopCalcSum0Test, FifoBySectionIsRefusedWithBatchAccounting) {
    auto c = calc();
    c->ReadSettings(settings);
    // UseCalculation is switched off so that the first read is without both production and batch
    // accounting, and the section mode is accepted silently. Turning BatchAccounting on then makes
    // the next read drop the mode and show the message.
    ASSERT_TRUE(settings.WriteValue("СЕБЕСТОИМОСТЬ", "UseCalculation", SettingBoolText(false), ""));
    ASSERT_TRUE(settings.WriteValue("СЕБЕСТОИМОСТЬ", "CalcFifoBySection", SettingBoolText(true), ""));
    c->ReadSettings(settings);
    EXPECT_TRUE(c->CalcFifoBySection);
    EXPECT_TRUE(boxes.empty());
    c->BatchAccounting = true;
    c->ReadSettings(settings);
    EXPECT_FALSE(c->CalcFifoBySection);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "В текущей версии запрещен расчет себестоимости по методике ФИФО в разрезе секций в случае "
                        "работы с производством или партионным учетом");
}

// A transfer of 10 from group 2, matched there against two receipts (4 and
// 6), keeps them as two layers carrying the receipts' rows; what group 1
// already consumed of the first is left out.
TEST_F(ShopCalcSum0Test, ATransferKeepsTheReceiptRowsItCameFrom) {
    struct Case {
        double consumed;
        double first;
    };
    // The transfer of 10 stands in group 2 as 4 from row 501 and 6 from row 502. With 1 piece of
    // the first already used by group 1, the layers are 3 and 6, which equals the row's own rest
    // of 10 - 1 = 9.
    for (const Case& k : {Case{0, 4}, Case{1, 3}}) {
        for (const char* t : {"CalcSum0", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
        receipt(3, d(5, 3), 4, 20);
        row(31, 3, 10, 7, k.consumed, 7);
        // The same document row is outgoing for group 2 and incoming for group 1: here 31 stands
        // in IdRowOut, in the record of group 1 further down it stands in IdRowIn.
        exec("INSERT INTO CalcSum0 (IdLabel, IdShop, IdRowOut, IdRowIn, Kol) VALUES (5, 2, 31, 501, 4)");
        exec("INSERT INTO CalcSum0 (IdLabel, IdShop, IdRowOut, IdRowIn, Kol) VALUES (5, 2, 31, 502, 6)");
        if (k.consumed > 0)
            exec("INSERT INTO CalcSum0 (IdLabel, IdShop, IdRowOut, IdRowIn, IdRowIn0, Kol) VALUES (5, 1, 900, 31, 501, "
                 ":K)",
                 {{"K", qx::db::Value(k.consumed)}});
        auto c = calc();
        c->UseIdRowIn0 = true;
        const auto l = layers(*c, TShopCalcSum0::Fifo, d(1, 1, 1901));
        ASSERT_EQ(l.size(), 2u) << k.consumed;
        EXPECT_DOUBLE_EQ(l[0].Kol, k.first);
        EXPECT_EQ(l[0].IdRowIn0, 501);
        EXPECT_DOUBLE_EQ(l[1].Kol, 6);
        EXPECT_EQ(l[1].IdRowIn0, 502);
        EXPECT_EQ(l[1].IdRowIn, 31);
    }
}

// The streams of a whole group are read forward, item after item.
TEST_F(ShopCalcSum0Test, GroupStreamsServeTheItemsInAscendingOrder) {
    // Item 6 has an opening and item 5 has none. Loading item 5 first must leave the opening of
    // item 6 waiting in its stream: 5 in the card index less 2 already matched gives the 3
    // expected in its first layer.
    exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (6, 'L6', 'Товар шесть', 0)");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 6, 101, 5, 0)");
    exec("INSERT INTO CalcSum0 (IdLabel, IdShop, DateDocIn, Kol) VALUES (6, 1, '31.12.2023', 2)");
    receipt(1, d(5, 3), 4);
    row(11, 1, 8, 9, 0, 9);
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolOutSeb, CenaSeb, SummaSeb) VALUES (12, 1, 6, 4, "
         "3, 12, 0, 3, 12)");
    auto c = calc();
    ASSERT_TRUE(c->PrepareDocQueries(1, 0, TShopCalcSum0::Fifo, 0));
    ASSERT_TRUE(c->PrepareRestQueries(1, 0, TShopCalcSum0::Fifo, 0));
    int count = 0;
    ASSERT_TRUE(c->LoadLayers(1, 0, 5, 0, d(1, 1, 1901), d(1, 3), d(31, 3), "10,", count, TShopCalcSum0::Fifo));
    ASSERT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(c->Layers[1].Kol, 8);
    // The count is reset and the layers are filled from index 1 again, so the layer of item 5 is
    // replaced and not added to.
    count = 0;
    ASSERT_TRUE(c->LoadLayers(1, 0, 6, 0, d(1, 1, 1901), d(1, 3), d(31, 3), "10,", count, TShopCalcSum0::Fifo));
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(c->Layers[1].Kol, 3);
    EXPECT_EQ(c->Layers[2].IdRowIn, 12);
}

} // namespace
