/*
 * Checks how the register's SELECT is put together and that the database accepts it and returns
 * the expected documents. ReestrBaseWhere gives the register's own condition, a filter may add
 * another, and BuildReestrQuery joins them with the date guard, the extra columns and the order
 * into lines and named parameters; the totals query is derived from that result. Tests compare the
 * text, then often run it and compare the ids, because a correct-looking text may still select the
 * wrong rows. The remaining tests need no query: columns, display texts, the search for a sum, and
 * filters written to text and read back.
 */
#include "documents/ReestrQuery.h"

#include "DocumentsFixture.h"
#include "core/data/ReadQuery.h"

namespace {

// Holds five documents chosen so that each condition under test picks a different set of them. The
// expected ids and sums in the tests depend on these rows, so a change in SetUp has to be followed
// through all of them.
class ReestrQueryTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        // Object 3 receives from 4 twice and gives to 4 once; document 4
        // is between two other objects; document 5 is closed.
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Summa2, SummaV, Status, IdMoves) "
             "VALUES (1, '10.03.2019', '1', 3, 4, 100.10, 1, 0, 1, 7)");
        // Differs from document 1 in the year: both come to object 3 from object 4, but a guard of
        // 01.01.2020 lets only this one through.
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Summa2, SummaV, Status, IdMoves) "
             "VALUES (2, '10.03.2024', '2', 3, 4, 20.05, 2, 1.5, 0, 7)");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Summa2, SummaV, Status, IdMoves) "
             "VALUES (3, '11.03.2024', '3', 4, 3, 5, 0, 0, 1, 8)");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Summa2, SummaV, Status, IdMoves) "
             "VALUES (4, '12.03.2024', '4', 5, 6, 7, 0, 0, 1, 8)");
        // Would belong to the incoming register of object 3 but for its status 2, so it shows up
        // only where closed documents are asked for.
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Summa2, SummaV, Status, IdMoves) "
             "VALUES (5, '13.03.2024', '5', 3, 4, 9, 0, 0, 2, 7)");
    }

    // Runs a built query with its own parameters bound by name. The text is set first, since the
    // parameters belong to it.
    static TSelectedRows open(const TReestrQuery& q) {
        TReadQuery r;
        r.SetSQLConnection(MainConnection);
        r.SetSQL(q.Text());
        for (const auto& [name, value] : q.Params) r.ParamByName(name) = value;
        return r.OpenRows();
    }
    // Keeps the order of the rows, so comparing the result with a list checks the ORDER BY as well
    // as the selection.
    static std::vector<int> ids(const TSelectedRows& rows) {
        std::vector<int> out;
        for (size_t i = 0; i < rows.Rows.size(); ++i) out.push_back(int(rows.Field(i, "Id").asInt64()));
        return out;
    }
    // The register of object 3 without a kind of movement: "+" takes documents with the object on
    // side 1, "-" on side 2, and a blank takes both.
    static TReestrQueryInput objectRegister(const std::string& sign) {
        TReestrQueryInput in;
        in.Base = ReestrBaseWhere({.Sign = sign, .IdTypeOper = 3});
        return in;
    }
};

TEST_F(ReestrQueryTest, OwnConditionByKindOfRegister) {
    // A kind of movement replaces the condition on the object: with IdMoves 7 the sign "+" and
    // object 3 leave no trace in the text. With neither kind nor object the text starts with
    // main.Id > 0, so there is a first condition for the others to follow with AND. The check by
    // type of object is made for both sides of the document.
    const struct {
        TReestrBaseInput in;
        const char* text;
    } cases[] = {
        {{.Sign = " ", .IdTypeOper = 3}, "(main.idtype1 = :IdTypeOper or main.idtype2 = :IdTypeOper) AND main.Status <> 2"},
        {{.Sign = "+", .IdTypeOper = 3}, "main.idtype1 = :IdTypeOper AND main.Status <> 2"},
        {{.Sign = "-", .IdTypeOper = 3}, "main.idtype2 = :IdTypeOper AND main.Status <> 2"},
        {{.IdMoves = 7, .Sign = "+", .IdTypeOper = 3}, "Main.IdMoves = :IdMovesReestr AND main.Status <> 2"},
        {{.Sign = "", .IdTypeOper = 0}, "main.Id > 0 AND main.Status <> 2"},
        {{.Sign = "", .IdTypeOper = 0, .ShowClosed = true}, "main.Id > 0"},
        {{.Sign = "", .IdTypeOper = 0, .ShowClosed = true, .SystemFilter = "main.Summa > 10"},
         "main.Id > 0 AND (main.Summa > 10)"},
        {{.Sign = "", .ShowClosed = true, .FilterBySubject = true, .FilterByTypeOper = true},
         "main.Id > 0 AND ((SELECT ISALLOWED FROM USER_GETALLOWEDSUBJECTS(MAIN.IDSUBJECT)) = 1) AND ((SELECT "
         "ISALLOWED FROM USER_GETALLOWEDTYPEOPERS(MAIN.IDTYPE1)) = 1)  AND ((SELECT ISALLOWED FROM "
         "USER_GETALLOWEDTYPEOPERS(MAIN.IDTYPE2)) = 1)"},
    };
    for (const auto& c : cases) {
        const TSqlCondition w = ReestrBaseWhere(c.in);
        EXPECT_EQ(w.Text, c.text);
        TReestrQueryInput in;
        in.Base = w;
        // The expected texts are also run, which shows that the columns and procedures they name
        // exist.
        EXPECT_NO_THROW(open(BuildReestrQuery(in))) << c.text;
    }
    // The system filter is put in brackets. This one would close them early and read (1=1) OR
    // (1=1), which makes the whole condition true for every document, so it is refused with an
    // exception.
    EXPECT_THROW(ReestrBaseWhere({.SystemFilter = "1=1) OR (1=1"}), std::invalid_argument);
}

TEST_F(ReestrQueryTest, AnAdministratorsConditionIsAcceptedOnlyWhole) {
    // Brackets are matched outside quotes only: the ')' in the second case is text and closes
    // nothing. Refused are a bracket that closes what the condition did not open, a bracket or
    // quote left open, a semicolon, either kind of SQL comment, and an empty text.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"main.Summa > 10", true},      {"(a = 1) or (b = ')')", true}, {"1=1) OR (1=1", false},
        {"a = 1; DELETE FROM Main", false}, {"a = 1 -- x", false},     {"a = 1 /* x */", false},
        {"", false},                     {"(a = 1", false},             {"a = 'x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSingleCondition(c.text), c.ok) << c.text;
}

TEST_F(ReestrQueryTest, TheTextOfAnIncomingRegister) {
    TReestrQueryInput in = objectRegister("+");
    const TReestrQuery q = BuildReestrQuery(in);
    // The length of a blank literal sets the width of its column in the result, so the number of
    // blanks is part of what is compared.
    const std::string b25(25, ' ');
    const std::string expected =
        "SELECT Main.Id, Main.NDoc, Main.DateDoc, Main.IdType1, Main.IdType2, Main.IdSpr1, Main.IdSpr2,\n"
        "   Main.NameType1, Main.NameType2, Main.NameSpr1, Main.NameSpr2, Main.Prim, Main.Summa, Main.Summa2,\n"
        "   Main.IdShop, Main.CountRow, Main.Type1, Main.IdParentDoc, Main.SumZ, Main.IdMoves, Main.IsNP, "
        "Main.SummaBackV, \n"
        "   Main.Summa0, Main.Summa10, Main.Summa18, Main.Summa20, Main.SummaNDS, Main.SummaNDS10, Main.SummaNDS18, "
        "Main.SummaNDS20, Main.SummaNP, Main.SrokOpl,\n"
        "   Main.N_Sf, Main.SummaOpl, Main.SummaOplV, Main.SummaToOpl1, Main.SummaToOpl2, main.summabackbydoc, "
        "Main.TypeMove, Main.Status, Main.IdModelCalc, \n"
        "   Main.TypeCenaInDoc, Main.CursV, Main.SummaV, Main.IdCurrency, Main.SystemPrim, Main.Typs, "
        "Main.KolInvoiceOut, Main.KolInvoice,\n"
        "   Main.IsInvoice, Main.SummaInvoiceToOpl, Main.SummaBack, Main.DateInvoice, Main.RecordColor, "
        "Main.RecordFont, \n"
        "   Main.IdReestrFields, Main.KolNoActual, Main.IdReestrFieldsInDoc, Main.BuhState, Main.IsKKM, "
        "Main.DateTime_KKM, \n"
        "   Main.IdUserConnection, Main.KKM_NKkm, Main.Kkm_Pok, Main.Kkm_kl, Main.BuhState_Date, \n"
        "   ' ' as Vid, ' ' as INS,  '" + std::string(200, ' ') + "' as FullString, \n"
        "'" + b25 + "' as NameSpr0, '" + b25 + "' as NameSpr, \n"
        "'" + b25 + "' as NameType, '" + b25 + "' as StatusInvoice, \n"
        "(Main.Summa + Main.Summa2) as SummaAll \n"
        "FROM Main \n"
        "WHERE (main.idtype1 = :IdTypeOper AND main.Status <> 2)\n"
        "ORDER BY Main.DateDoc \n";
    EXPECT_EQ(q.Text(), expected);
    // Document 5 also has object 3 on side 1 but is closed. The blank sign below adds document 3,
    // where the object is on side 2; document 4 lies between objects 5 and 6 and appears in none
    // of the three.
    EXPECT_EQ(ids(open(q)), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(open(BuildReestrQuery(objectRegister(" ")))), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ids(open(BuildReestrQuery(objectRegister("-")))), (std::vector<int>{3}));
}

TEST_F(ReestrQueryTest, ChainColumnsOfAKindOfMovement) {
    TReestrQueryInput in;
    in.Base = ReestrBaseWhere({.IdMoves = 7, .ShowClosed = true});
    // Each chain adds two columns, a blank one for its state and the quantity that passed through
    // it. The chain's id is part of both names, so the columns of chains 3 and 4 don't clash.
    // K_All gives the document's whole quantity.
    in.ChainIds = {3, 4};
    const TReestrQuery q = BuildReestrQuery(in);
    const std::string t = q.Text();
    EXPECT_NE(t.find(", (select Sum(Doc.Kol) from Doc where Doc.IdDoc = Main.Id) as K_All\n"), std::string::npos);
    EXPECT_NE(t.find(", ' ' as CHAINSTATE_3, (select Sum(Doc.Kol) from DocChainSource left outer join Doc on  "
                     "Doc.Id = DocChainSource.IdRow  \n        where DocChainSource.IdMainSource = Main.Id and "
                     "DocChainSource.IdChain=3) as K_CHAINSTATE_3\n"),
              std::string::npos);
    EXPECT_NE(t.find("as K_CHAINSTATE_4\n"), std::string::npos);
    // Documents 3 and 4 are of kind 8. Document 5 is included because ShowClosed leaves out the
    // status condition.
    EXPECT_EQ(ids(open(q)), (std::vector<int>{1, 2, 5}));
}

TEST_F(ReestrQueryTest, TheDateGuardStaysWhateverTheFilter) {
    const TDateTime min2020 = date(2020, 1, 1);
    // Without a filter: the guard's line and Dat1 at MinDateDocView.
    TReestrQueryInput in = objectRegister("+");
    in.MinDateDocView = min2020;
    TReestrQuery q = BuildReestrQuery(in);
    // The guard is the line before the last, as the ORDER BY has to come after it.
    EXPECT_EQ(q.Lines[q.Lines.size() - 2], "AND ( MAIN.DATEDOC >= :DAT1 ) ");
    EXPECT_EQ(*FilterDate(*q.Param("Dat1")), min2020);
    // Document 1 of 10.03.2019 lies before the guard and drops out.
    EXPECT_EQ(ids(open(q)), (std::vector<int>{2}));

    // The search by Id keeps the guard: document 1 is older.
    for (int id : {1, 2}) {
        TReestrFilter f;
        f.Items.push_back({.Field = "Id", .Op = TReestrFilterOp::Equal, .Value = qx::db::Value(id), .Param = "IdDoc"});
        in.Filter = f.Condition();
        q = BuildReestrQuery(in);
        EXPECT_NE(q.Text().find("WHERE (main.idtype1 = :IdTypeOper AND main.Status <> 2) AND (main.Id = :IdDoc)\n"
                                "AND ( MAIN.DATEDOC >= :DAT1 ) \n"),
                  std::string::npos);
        // Asking for document 1 by its id gives an empty list rather than an exception to the
        // guard.
        EXPECT_EQ(ids(open(q)), id == 1 ? std::vector<int>{} : std::vector<int>{2});
    }

    // A filter's own lower bound is raised to the guard, not doubled.
    const struct {
        // A lower bound of 01.01.2019 is raised to 01.01.2020; 11.03.2024 is already later than
        // the guard and stays as it is.
        TDateTime from, expected;
    } bounds[] = {{date(2019, 1, 1), min2020}, {date(2024, 3, 11), date(2024, 3, 11)}};
    for (const auto& b : bounds) {
        TReestrFilter f;
        f.SetDateFrom(b.from);
        in.Filter = f.Condition();
        // Tells the builder that the filter brings its own Dat1. It then changes that parameter's
        // value instead of adding the guard's line, which would use the same name a second time.
        in.FilterHasDateFrom = true;
        q = BuildReestrQuery(in);
        // The search is case-sensitive on purpose: the guard writes MAIN.DATEDOC >= :DAT1 and the
        // filter main.DateDoc >= :Dat1, so only the guard's line would be found.
        EXPECT_EQ(q.Text().find("MAIN.DATEDOC >= :DAT1"), std::string::npos);
        EXPECT_EQ(*FilterDate(*q.Param("Dat1")), b.expected);
        EXPECT_NO_THROW(open(q));
    }

    // MinDateDocView empty, DateFiltrDoc set: the first opening has the
    // bound; a rebuild after it keeps the value it had.
    TReestrQueryInput first = objectRegister("+");
    first.DateFiltrDoc = date(2021, 6, 1);
    q = BuildReestrQuery(first);
    EXPECT_EQ(*FilterDate(*q.Param("Dat1")), date(2021, 6, 1));
    first.Initialized = true;
    // Param gives a null pointer for a name the query does not carry, so after the first opening
    // the builder supplies no value of its own from DateFiltrDoc.
    EXPECT_EQ(BuildReestrQuery(first).Param("Dat1"), nullptr);
    // With no bound at all there is no Dat1.
    EXPECT_EQ(BuildReestrQuery(objectRegister("+")).Param("Dat1"), nullptr);
}

TEST_F(ReestrQueryTest, OrderLinesAndTheKindsName) {
    TReestrQueryInput in;
    in.Base = ReestrBaseWhere({.ShowClosed = true});
    in.ShowMoveName = true;
    // The name goes into the ORDER BY as text and can't be bound as a parameter, so it is checked
    // against the columns of Main first. It comes back in upper case, as the next check shows.
    in.SecondFieldInOrderBy = CheckedSecondOrderField(*MainConnection, "NDoc");
    TReestrQuery q = BuildReestrQuery(in);
    EXPECT_EQ(q.Lines.back(), "ORDER BY Main.DateDoc , Main.NDOC");
    EXPECT_NE(q.Text().find(", (select Moves.Name from Moves where Moves.Id = Main.IdMoves) as Moves_Name \n"),
              std::string::npos);
    EXPECT_NO_THROW(open(q));

    // Sorting by the kind's name reads it from a join.
    in.SortText = "Moves.Name";
    // The join takes the place of the subselect, so that the ORDER BY can name Moves.Name
    // directly. The chosen sort replaces DateDoc, and the second field still follows it.
    q = BuildReestrQuery(in);
    EXPECT_NE(q.Text().find(", Moves.Name as Moves_Name \n"), std::string::npos);
    EXPECT_NE(q.Text().find("FROM Main \n LEFT OUTER JOIN Moves ON Moves.Id=Main.IdMoves\n"), std::string::npos);
    EXPECT_EQ(q.Lines.back(), "ORDER BY  Moves.Name, Main.NDOC");
    EXPECT_NO_THROW(open(q));

    // A setting that is no column of Main is refused.
    EXPECT_EQ(CheckedSecondOrderField(*MainConnection, "X; DROP"), "");
    EXPECT_EQ(CheckedSecondOrderField(*MainConnection, "NoSuchField"), "");
}

TEST_F(ReestrQueryTest, TheTotalsQueryTakesTheListsPartsOver) {
    TReestrQueryInput in = objectRegister(" ");
    in.MinDateDocView = date(2020, 1, 1);
    const TReestrQuery list = BuildReestrQuery(in);
    // Takes over the list's FROM, conditions, guard and parameters, so the totals cover the same
    // documents as the list; the order is dropped, as one row of sums has nothing to sort.
    const TReestrQuery totals = BuildReestrTotalsQuery(list);
    EXPECT_EQ(totals.Text(),
              "SELECT SUM(Main.summa) AS S, SUM(Main.summa2) AS S2, SUM(Main.summaNDS) AS S_NDS, \tSUM(Main.summaNP) "
              "AS S_NP, SUM(Main.summaOpl) AS S_Opl, Sum(Main.SummaV) as S_V, Sum(Main.SummaOplV) as S_OplV\n"
              "FROM Main\n"
              "WHERE ((main.idtype1 = :IdTypeOper or main.idtype2 = :IdTypeOper) AND main.Status <> 2)\n"
              "AND ( MAIN.DATEDOC >= :DAT1 ) \n");
    const TSelectedRows rows = open(list);
    // Added up in fixed-point money with four decimals, so the comparison with the database's sum
    // can be exact.
    Currency sum;
    for (size_t i = 0; i < rows.Rows.size(); ++i) sum += Currency::fromRaw(rows.Field(i, "Summa").asScaled4());
    const TSelectedRows t = open(totals);
    EXPECT_EQ(Currency::fromRaw(t.Field(0, "S").asScaled4()), sum);
    // Documents 2 and 3 remain after the guard: 20.05 + 5 = 25.05, which is 250500 in
    // ten-thousandths.
    EXPECT_EQ(sum, Currency::fromRaw(250500));
}

TEST_F(ReestrQueryTest, ColumnsByKindOfRegisterAndTheRightToSeeSums) {
    // Joins the field names in column order, so the expected strings fix the order as well as the
    // set.
    auto fields = [](const TReestrColumns& c) {
        std::string out;
        for (const TReestrColumnDef& d : c.Columns) out += (out.empty() ? "" : ",") + d.Field;
        return out;
    };
    auto caption = [](const TReestrColumns& c, const std::string& field) {
        for (const TReestrColumnDef& d : c.Columns)
            if (d.Field == field) return d.Caption;
        return std::string("<none>");
    };
    TReestrColumnsInput incoming{.Sign = "+", .HasOper = true, .KontrAgentName = "Контрагент",
                                 .KontrAgentName1 = "Склад", .KontrAgentName2 = "Поставщик", .ShowCounterpart = true,
                                 .ShowSums = true, .UsePlat = true};
    TReestrColumns c = MakeReestrColumns(incoming);
    // For an incoming register the own section is side 1 and the counterpart side 2, so NameSpr1
    // comes first and NameType2 and NameSpr2 after it.
    EXPECT_EQ(fields(c), "DateDoc,Ndoc,NameSpr1,NameType2,NameSpr2,Summa,Status,Prim,SummaOpl,SummaToOpl1,"
                         "SummaToOpl2,IdCurrency,RECORDCOLOR,RECORDFONT");
    EXPECT_EQ(caption(c, "NameSpr1"), "Склад");
    EXPECT_EQ(caption(c, "NameSpr2"), "Поставщик");
    EXPECT_EQ(caption(c, "DateDoc"), "Дата");

    // Without right 14 no sums are shown.
    incoming.ShowSums = false;
    EXPECT_EQ(fields(MakeReestrColumns(incoming)),
              "DateDoc,Ndoc,NameSpr1,NameType2,NameSpr2,Status,Prim,SummaToOpl1,SummaToOpl2,IdCurrency,RECORDCOLOR,"
              "RECORDFONT");

    // The register of all documents of an object shows the side.
    TReestrColumnsInput all{.Sign = " ", .HasOper = true, .AnalitName = "Аналитика", .ShowCounterpart = true};
    c = MakeReestrColumns(all);
    EXPECT_EQ(fields(c), "Vid,DateDoc,Ndoc,NameSpr0,NameType,NameSpr,Status,Prim,SummaToOpl1,SummaToOpl2,IdCurrency,"
                         "RECORDCOLOR,RECORDFONT");

    // A kind with its own captions, markup, currency, VAT and rows.
    TReestrColumnsInput kind{.IdMoves = 7, .Sign = "-", .HasOper = true, .DateDocCaption = "Дата отгрузки",
                             .SummaName = "Итого", .ShowCounterpart = true, .ShowSums = true, .ShowMarkup = true,
                             .IsInvoice = true, .UseCurrency = true, .CalcNDS = true};
    c = MakeReestrColumns(kind);
    EXPECT_EQ(fields(c), "DateDoc,Ndoc,NameSpr2,NameType1,NameSpr1,Summa,SummaV,CursV,Summa2,SummaAll,Status,Prim,"
                         "StatusInvoice,DateInvoice,SummaNDS,CountRow,IdCurrency,RECORDCOLOR,RECORDFONT");
    EXPECT_EQ(caption(c, "DateDoc"), "Дата отгрузки");
    EXPECT_EQ(caption(c, "Summa"), "Итого");
    EXPECT_EQ(caption(c, "Summa2"), "Сумма розничной наценки");
    EXPECT_EQ(caption(c, "SummaAll"), "Сумма итого");
    // Column 5 is Summa in the order checked above, counting from 0; a column added before it
    // shifts this index.
    EXPECT_EQ(c.Columns[5].GroupRowFormat, "Сумма = ,0.00");
    EXPECT_TRUE(c.Columns[5].FooterSum);
    // The keys are in upper case and follow the column order. CursV is shown in the register but
    // is not among the fields to sum.
    const std::vector<std::pair<std::string, std::string>> sums = {
        {"SUMMA", "Итого"},           {"SUMMAV", "Сумма в валюте"},   {"SUMMA2", "Сумма розничной наценки"},
        {"SUMMAALL", "Сумма итого"}, {"SUMMANDS", "Сумма НДС"},       {"COUNTROW", "Строк"}};
    EXPECT_EQ(c.SumFieldCaptions, sums);
}

TEST_F(ReestrQueryTest, DisplayTextsOfTheRow) {
    // The object passed as the second argument decides how the row is read. Object 3 is on side 1,
    // so the document is "+" for it, its own section comes from side 1 and the counterpart from
    // side 2; for object 4 the same row is "-" and the names change places.
    const TReestrRowSides in{.IdType1 = 3, .IdType2 = 4, .NameType1 = "Склад", .NameType2 = "Опт",
                             .NameSpr1 = "Секция", .NameSpr2 = "Фирма"};
    EXPECT_EQ(ReestrVidText(in, 3), "+");
    EXPECT_EQ(ReestrNameTypeText(in, 3), "Опт");
    EXPECT_EQ(ReestrNameSprText(in, 3), "Фирма");
    EXPECT_EQ(ReestrNameSpr0Text(in, 3), "Секция");
    EXPECT_EQ(ReestrVidText(in, 4), "-");
    EXPECT_EQ(ReestrNameTypeText(in, 4), "Склад");
    // A document of neither side shows a blank everywhere.
    for (auto f : {ReestrVidText, ReestrNameTypeText, ReestrNameSprText, ReestrNameSpr0Text}) EXPECT_EQ(f(in, 9), " ");

    // The quantities are ordered, shipped and no longer wanted, and 10 ordered with 4 shipped is
    // partly shipped. A difference of 0.0004 still counts as fully shipped, so that rounding in
    // the doubles does not keep an order open. An order with nothing shipped and nothing withdrawn
    // has no text.
    const struct {
        double inv, out, noActual;
        const char* text;
    } orders[] = {
        {10, 10, 0, "Полностью отгружен"}, {10, 4, 0, "Частично отгружен"}, {10, 0, 0, ""},
        {10, 0, 10, "Неактуален"},         {10, 0, 4, "Частично Н/А"},     {10, 4, 6, "Частично Н/А, отгружен"},
        {10, 10, 2, "Неактуален"},         {10, 9.9996, 0, "Полностью отгружен"},
    };
    for (const auto& o : orders) EXPECT_EQ(ReestrStatusInvoiceText(o.inv, o.out, o.noActual), o.text) << o.text;

    // The raw value counts ten-thousandths: 12345675000 is 1234567.5, shown with two decimals and
    // blanks between the thousands. Zero is shown as an empty text.
    EXPECT_EQ(ReestrMoneyText(Currency::fromRaw(12345675000)), "1 234 567.50");
    EXPECT_EQ(ReestrMoneyText(Currency()), "");
    EXPECT_EQ(ReestrMoneyText(Currency::fromRaw(-10000)), "-1.00");
}

TEST_F(ReestrQueryTest, TheNearestSumWalk) {
    // The amounts rise and contain an equal pair, which shows where the walk ends among equal
    // sums.
    const std::vector<Currency> amounts = {Currency(10), Currency(20), Currency(20), Currency(30)};
    // Looking for 25, a walk from rows 0 to 2 goes down to row 2, the last amount not above it.
    // From row 3 it would go up, but the next amount, 20, is already below 25, so it stays.
    const struct {
        int start;
        int found;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}};
    for (const auto& c : cases) EXPECT_EQ(NearestSumRow(amounts, c.start, Currency(25)), c.found) << c.start;
    EXPECT_EQ(NearestSumRow(amounts, 3, Currency(5)), 0);
    // No amount reaches 40, so the walk ends on the last row instead of running past it; the
    // search for 5 above ends on the first row in the same way.
    EXPECT_EQ(NearestSumRow(amounts, 0, Currency(40)), 3);
    // Going up from 30, both amounts of 20 still qualify, so the walk passes row 2 and ends on row
    // 1, the upper one of the pair.
    EXPECT_EQ(NearestSumRow(amounts, 3, Currency(20)), 1);
}

TEST_F(ReestrQueryTest, FilterItemsThroughTextAndBack) {
    // Collects a date bound, a pattern, a sum, a list of ids and a state, so the trip through text
    // covers different kinds of values and an item that has no field.
    TReestrFilter f;
    f.SetDateFrom(date(2024, 3, 1));
    f.Items.push_back({.Field = "NDoc", .Op = TReestrFilterOp::Like, .Value = qx::db::Value("%2%"), .Param = "NDoc"});
    f.Items.push_back({.Field = "Summa", .Op = TReestrFilterOp::Greater,
                       .Value = MoneyParam(Currency::fromRaw(100000)), .Param = "Summa1"});
    f.Items.push_back({.Field = "IdType2", .Op = TReestrFilterOp::InIds, .Ids = {4, 6}, .Param = "IdType2"});
    f.Items.push_back({.Op = TReestrFilterOp::State, .Value = qx::db::Value("OPL_NONE")});
    // Starts at -1 so that the 0 expected below must have been set by Read.
    int dropped = -1;
    const TReestrFilter back = TReestrFilter::Read(f.Write(), &dropped);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(back.Items, f.Items);
    const TSqlCondition c = back.Condition();
    // A list of ids becomes one numbered parameter per id, joined by OR inside brackets so that
    // the ANDs around it keep their meaning. The state stands for a fixed condition and needs no
    // parameter.
    EXPECT_EQ(c.Text, "main.DateDoc >= :Dat1 AND main.NDoc LIKE :NDoc AND main.Summa > :Summa1 AND "
                      "(main.IdType2 = :IdType21 OR main.IdType2 = :IdType22) AND (main.SummaOpl = 0)");
    TReestrQueryInput in;
    in.Base = ReestrBaseWhere({.ShowClosed = true});
    in.Filter = c;
    in.FilterHasDateFrom = true;
    // Document 2 meets all five conditions: it is dated 10.03.2024, its number contains 2, 20.05
    // is above 10.00, side 2 is object 4, and nothing is paid. Document 1 fails on the date,
    // documents 3 and 4 on the number.
    EXPECT_EQ(ids(open(BuildReestrQuery(in))), (std::vector<int>{2}));

    // A line naming something that is no filter field is dropped.
    const TReestrFilter crafted = TReestrFilter::Read(
        {"Id) OR (1=1\tEQ\tX\tI:1\t\t\t\t\t0", "NDoc\tEQ\tA;B\tS:1\t\t\t\t\t0", "DateDoc\tEQ\tDat2\tS:x\t\t\t\t\t0"},
        &dropped);
    // Field and parameter names become part of the SQL text, so they have to be checked when a
    // filter is read. Lines that fail are counted and skipped, and the one that is left is still
    // read.
    EXPECT_EQ(dropped, 2);
    ASSERT_EQ(crafted.Items.size(), 1u);
    // A user field not among the register's is refused.
    TReestrFilter user;
    user.Items.push_back({.Field = "Other", .Op = TReestrFilterOp::Yes, .UserField = true});
    // User fields are accepted only from the list handed to Condition, here just COLOR. Another
    // name throws instead of being skipped, as a filter that silently lost a condition would show
    // too many documents.
    EXPECT_THROW(user.Condition({"COLOR"}), std::invalid_argument);
}

} // namespace
