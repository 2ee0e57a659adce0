// The row data sources of the entry generator: goods rows grouped by their
// fields, documents and payments linked to a payment in proportion, cost
// rows and storno links, walked in step with the documents in windows of
// days; the rows of a typical operation evaluated over them.

#include "bookkeeping/csShopGenOper.h"

#include "core/data/csViewQuery.h"
#include "documents/DocumentsFixture.h"
#include "payments/PlatByDoc.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Shared setup for the source tests. A test adds documents, posts them, links payments where
// needed, adds operation rows, and then calls run(), which returns the entries by name. Posting
// comes before linking, because link() states that both sides are already posted.
class GenOperSourcesTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Reference data seeded once and kept by SetUp, which clears only documents, links and
        // operation rows. Operation 771 (41/62) carries LetInvoice and 772 (51/62) does not. Both
        // are valid for 2024 only, so test documents need dates in that year.
        db->exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook) VALUES (701, '41', 'Склад', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, TypeKontrAgent) "
            "VALUES (702, '62', 'Покупатели', 0, 1, 2)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook) VALUES (703, '51', 'Банк', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (721, 'Реализация', '-', 0)",
            "INSERT INTO BuhPlan (Id, Name) VALUES (1, 'Основной')",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга 1', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (761, 1, '41', 'Товары', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (762, 1, '62', 'Покупатели', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (763, 1, '51', 'Банк', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (764, 1, '68', 'НДС', 1, 1)",
            "INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd, LetInvoice) "
            "VALUES (771, '41', '62', '01.01.2024', '31.12.2024', 1)",
            "INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (772, '51', '62', '01.01.2024', '31.12.2024')",
        });
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // Links and rows go before the documents they refer to. Codopa is emptied as well, so each
        // test starts without operation rows and can number its own from 1.
        for (const char* t : {"PlatByDoc", "StornoByPlat", "Doc_Z", "Doc", "Main", "Codopa"})
            exec(std::string("DELETE FROM ") + t);
        // GoogleTest builds a new fixture object for every test, so dir is new each time and the
        // protocol of one test cannot show up in another.
        gen().ProtocolFileName = (dir.path() / "GO.prt").string();
        gen().ResetRunCaches();
        setFields("NDS", "SUMMA", "", "SUMMA");
        // Tests change the window length and the order flag on the service, so both are put back
        // here before each test.
        gen().CountDayForQuery = 31;
        gen().DoGenOperByInvoice = false;
    }
    TcsShopGenOper& gen() { return shop->Service<TcsShopGenOper>(); }
    TShopPlatByDoc& pay() { return shop->Service<TShopPlatByDoc>(); }
    // Writes each list to the stored settings and to the service's own field, so the two agree
    // whichever one is read. run() does not call Prepare itself and so cannot count on it to carry
    // settings over to the fields.
    void setFields(const char* GroupDoc, const char* SumDoc, const char* GroupOpl, const char* SumOpl) {
        const std::pair<const char*, const char*> values[] = {
            {"GROUP_BY_DOC_ROW", GroupDoc}, {"SUM_DOC_ROW", SumDoc}, {"GROUP_BY_OPL_DOC", GroupOpl}, {"SUM_DOC_OPL_DOC", SumOpl}};
        for (const auto& [key, value] : values) settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", key, value, "");
        gen().GROUP_BY_DOC_ROW = GroupDoc;
        gen().SUM_DOC_ROW = SumDoc;
        gen().GROUP_BY_OPL_DOC = GroupOpl;
        gen().SUM_DOC_OPL_DOC = SumOpl;
    }
    // Returns the whole protocol as text. A file that was never created also gives an empty
    // string, so an empty result means that nothing was logged.
    std::string protocol() {
        std::ifstream in(gen().ProtocolFileName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A goods document of the warehouse to the customer.
    static void addSale(int Id, const char* Date, double Summa, int IsInvoice = 0) {
        // SummaNDS is set to a fifth of Summa whatever rates the rows carry: a sale of 200 has 40.
        // The number is built from the Id, so document 1 is "Д1" in entry names. Status 0 leaves
        // the document unposted until post() is called.
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdMoves, Status, Summa, Summa2, "
                         "SummaNDS, IsInvoice) VALUES (:Id, :N, '") +
                 Date + "', 701, 702, 721, 0, :S, 0, :Nds, :Inv)",
             {{"Id", Id}, {"N", "Д" + std::to_string(Id)}, {"S", Summa}, {"Nds", Summa / 5}, {"Inv", IsInvoice}});
    }
    static void addRow(int Id, int IdDoc, double Nds, double Summa) {
        // The row's sum is not tied to the header's Summa, so a test that needs the two to agree
        // has to pass matching numbers.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, NDS) VALUES (:Id, :D, 0, 1, :S, :N)",
             {{"Id", Id}, {"D", IdDoc}, {"S", Summa}, {"N", Nds}});
    }
    // A payment of the customer into the bank.
    static void addPayment(int Id, const char* Date, double Summa) {
        // The types are 703 and 702, there is no goods move, and the number starts with "П". Summa
        // may be negative, which the storno test uses for a reversing payment.
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdMoves, Status, Summa, Summa2, "
                         "IsInvoice) VALUES (:Id, :N, '") +
                 Date + "', 703, 702, 0, 0, :S, 0, 0)",
             {{"Id", Id}, {"N", "П" + std::to_string(Id)}, {"S", Summa}});
    }
    // Documents are posted by the document service, as a user posts them.
    void post(std::initializer_list<int> Ids) {
        for (int id : Ids) {
            Moves none;
            std::string error;
            doc().MakeStatusClean(id, 0, none, "", error);
            EXPECT_EQ(error, "") << id;
            // An empty error text is not taken as proof of posting; the stored status must have
            // become 1 too.
            EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", id}}).asInt64(), 1) << id;
        }
    }
    void link(int IdDoc, int IdPlat, double Summa) {
        TPlatLink l;
        l.IdDoc = IdDoc;
        l.IdPlat = IdPlat;
        // The statuses are filled in by hand rather than read from the documents, so both must
        // really be posted before this call.
        l.DocStatus = l.PlatStatus = 1;
        l.Summa = Currency::fromDouble(Summa);
        l.TypeKontragent = 2;
        std::string error;
        // ASSERT returns from this helper only. After a failure the test is marked as failed, but
        // its body goes on running.
        ASSERT_GT(pay().AddLink(l, "", false, error), 0) << error;
    }
    static void addOperRow(int Id, int IdParent, const char* Name, const char* Dt, const char* Kt, const char* Formula) {
        // IdParent is the Id of the typical operation. Name may hold field names in square
        // brackets, which are replaced by values for each evaluated row, while Formula gives the
        // entry's sum.
        exec("INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
             "VALUES (:Id, :P, :Name, :Dt, :Kt, :F, 2)",
             {{"Id", Id}, {"P", IdParent}, {"Name", Name}, {"Dt", Dt}, {"Kt", Kt}, {"F", Formula}});
    }
    // Walks the documents of Condition as a run does and makes each one's
    // entries by the typical operation; name -> sum of the entries.
    std::map<std::string, std::string> run(const std::string& Condition, std::vector<std::string>* Params, int IdCodop) {
        // The caches are dropped first, so operation rows and flags changed since the last call
        // take effect. The scope is then set before any document is made current, because the
        // sources are read within it.
        gen().ResetRunCaches();
        gen().SetSourceScope(Condition, Params);
        TcsViewQuery list;
        list.SetSQLConnection(conn);
        gen().SetDocumentList(list, Condition);
        if (Params)
            for (const std::string& p : *Params) {
                // Parameters come as "NAME=dd.mm.yyyy". "DAT1=01.07.2024" sets the parameter DAT1
                // to 1 July 2024.
                const std::string name = p.substr(0, p.find('='));
                list.ParamByName(name) = Variant::date(StrToDateSafe(p.substr(p.find('=') + 1)), DatePart::Date);
            }
        list.open();
        std::map<std::string, std::string> entries;
        for (; !list.eof(); list.next()) {
            gen().SetCurrentDocument(list);
            gen().Entries.clear();
            gen().EvalOperRows(IdCodop, gen().FindTypicalOper("41", "62", date(2024, 7, 1)).AllowedForOrders);
            // Entries are cleared for each document while the map gathers them over the whole
            // walk. An entry whose name is already there replaces the earlier sum, so tests put
            // the document number or a group field into the name to keep entries apart.
            for (const TcsShopGenOper::TEntry& e : gen().Entries) entries[e.Name] = e.Summa.toString();
        }
        return entries;
    }

    qx::test::TempDir dir;
};

TEST_F(GenOperSourcesTest, GoodsRowsGroupedByVatRateGiveOneEvaluationPerRate) {
    addSale(1, "01.07.2024", 1300);
    // Document 1 has two rows at rate 20, 600 + 400 = 1000 with a count of 2, and one row of 300
    // at rate 10.
    addRow(11, 1, 20, 600);
    addRow(12, 1, 20, 400);
    addRow(13, 1, 10, 300);
    // Document 2 shares rate 20 with document 1. Its 50 must stay a separate entry, which shows
    // that groups do not run across documents.
    addSale(2, "01.07.2024", 50);
    addRow(21, 2, 20, 50);
    post({1, 2});
    // The aliases end in "_": formulas name the fields without it.
    addOperRow(1, 771, "НДС [DOC.NDS] [MAIN.NDOC] строк [DOC.CNT]", "41", "62", "DOC.SUMMA");
    const auto entries = run("(Main.Id IN (1, 2))", nullptr, 771);
    const std::map<std::string, std::string> expected = {
        {"НДС 20 Д1 строк 2", "1000"}, {"НДС 10 Д1 строк 1", "300"}, {"НДС 20 Д2 строк 1", "50"}};
    EXPECT_EQ(entries, expected) << protocol();
    EXPECT_EQ(protocol(), "");
}

TEST_F(GenOperSourcesTest, APaymentsLinkedDocumentsComeInProportionToThePaidPart) {
    // The blanks in " N Doc " are deliberate input: the field must still be found as NDoc.
    setFields("NDS", "SUMMA", " N Doc ", "SUMMA, SUMMANDS");
    addSale(1, "01.07.2024", 200);
    addRow(11, 1, 20, 200);
    addSale(2, "02.07.2024", 100);
    addRow(21, 2, 20, 100);
    addPayment(3, "05.07.2024", 150);
    post({1, 2, 3});
    // The payment of 150 covers half of each document, 100 of 200 and 50 of 100. Header sums, VAT
    // and row sums are all scaled by that half, so VAT of 40 and 20 becomes 20 and 10.
    link(1, 3, 100);
    link(2, 3, 50);
    addOperRow(1, 772, "Оплата [MAINOPL2.NDOC]", "51", "62", "MAINOPL2.SUMMA");
    addOperRow(2, 772, "НДС оплаты [MAINOPL2.NDOC]", "68", "62", "MAINOPL2.SUMMANDS");
    addOperRow(3, 772, "Строки [DOCOPL2.IDHEADER]", "41", "62", "DOCOPL2.SUMMA");
    const std::map<std::string, std::string> expected = {
        {"Оплата Д1", "100"}, {"Оплата Д2", "50"}, {"НДС оплаты Д1", "20"}, {"НДС оплаты Д2", "10"},
        {"Строки 1", "100"}, {"Строки 2", "50"}};
    EXPECT_EQ(run("(Main.Id = 3)", nullptr, 772), expected) << protocol();

    // The paid documents see the payment in the same proportion.
    exec("DELETE FROM Codopa");
    // Now the sale is the current document and the payment is the linked side. DATEOPL is the
    // payment's date, and IDHEADER gives the payment's Id, 3, for both sales.
    addOperRow(1, 771, "Оплачено [MAIN.NDOC] [MAINWITHOPL.DATEOPL]", "62", "51", "MAINWITHOPL.SUMMA");
    addOperRow(2, 771, "Строки оплачено [MAIN.NDOC] [DOCWITHOPL.IDHEADER]", "41", "51", "DOCWITHOPL.SUMMA");
    const std::map<std::string, std::string> paid = {{"Оплачено Д1 05.07.2024", "100"}, {"Оплачено Д2 05.07.2024", "50"},
                                                     {"Строки оплачено Д1 3", "100"}, {"Строки оплачено Д2 3", "50"}};
    EXPECT_EQ(run("(Main.Id IN (1, 2))", nullptr, 771), paid) << protocol();

    // A payment without links gets no evaluation of those rows.
    exec("DELETE FROM PlatByDoc");
    // Missing links must give no entry at all, not one with a zero sum. Cost rows behave
    // differently, as the test for them shows.
    EXPECT_TRUE(run("(Main.Id = 3)", nullptr, 772).empty()) << protocol();
}

TEST_F(GenOperSourcesTest, ASourceIsReadInWindowsOfDaysAndReopensPastItsEnd) {
    // With 5 days a window opened on 1 July ends on 6 July. The document of 4 July falls inside it
    // and reuses it, while that of 20 July lies past its end and opens a new one, 20 to 25 July.
    gen().CountDayForQuery = 5;
    for (int i = 1; i <= 3; ++i) {
        const char* dates[] = {"01.07.2024", "04.07.2024", "20.07.2024"};
        addSale(i, dates[i - 1], 10 * i);
        addRow(10 * i, i, 20, 10 * i);
    }
    post({1, 2, 3});
    addOperRow(1, 771, "Продажа [MAIN.NDOC]", "41", "62", "DOC.SUMMA");
    const std::string condition = "(Main.DateDoc >= :DAT1 AND Main.DateDoc <= :DAT2)";
    std::vector<std::string> params = {"DAT1=01.07.2024", "DAT2=31.07.2024"};
    gen().ResetRunCaches();
    // The service works on this very vector: moving a window rewrites DAT1 in it, which the loop
    // reads back through params[0]. The vector has to outlive the walk.
    gen().SetSourceScope(condition, &params);
    TcsViewQuery list;
    list.SetSQLConnection(conn);
    gen().SetDocumentList(list, condition);
    // The document list has its own parameters and keeps the full month, so moving the source's
    // window does not disturb the walk.
    list.ParamByName("DAT1") = Variant::date(date(2024, 7, 1), DatePart::Date);
    list.ParamByName("DAT2") = Variant::date(date(2024, 7, 31), DatePart::Date);
    list.open();
    std::vector<std::string> windows, sums;
    for (; !list.eof(); list.next()) {
        gen().SetCurrentDocument(list);
        gen().LoadRowSets(gen().LoadOperRows(771));
        const TcsViewQuery& q = gen().PrepareSourceQuery("DOC.", condition);
        windows.push_back(params[0] + " " + FormatDateTime("dd.mm.yyyy", q.ParamByName("DAT2").asDateTime()));
        // The first window covers documents 1 and 2, yet the row set must hold only the current
        // document's group. The assertion also guards the index [0] below.
        ASSERT_EQ(gen().RowSet("DOC.").size(), 1u);
        // Raw row sets keep the alias with its trailing underscore, unlike the formulas.
        sums.push_back(gen().RowSet("DOC.")[0].Get("DOC.SUMMA_").asString());
    }
    EXPECT_EQ(windows, (std::vector<std::string>{"DAT1=01.07.2024 06.07.2024", "DAT1=01.07.2024 06.07.2024",
                                                 "DAT1=20.07.2024 25.07.2024"}));
    EXPECT_EQ(sums, (std::vector<std::string>{"10", "20", "30"}));

    // Never past the period's end.
    params = {"DAT1=01.07.2024", "DAT2=03.07.2024"};
    gen().SetSourceScope(condition, &params);
    list.close();
    list.ParamByName("DAT2") = Variant::date(date(2024, 7, 3), DatePart::Date);
    list.open();
    gen().SetCurrentDocument(list);
    gen().LoadRowSets(gen().LoadOperRows(771));
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", gen().PrepareSourceQuery("DOC.", condition).ParamByName("DAT2").asDateTime()),
              "03.07.2024");
}

TEST_F(GenOperSourcesTest, CostRowsAndStornoLinksAreReadPerDocument) {
    setFields("NDS", "SUMMA", "", "SUMMA");
    addSale(1, "01.07.2024", 100);
    post({1});
    exec("INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa) VALUES (1, 1, 0, 30)");
    exec("INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa) VALUES (2, 1, 0, 12.5)");
    addOperRow(1, 771, "Затраты", "41", "62", "DOC_Z.SUMMA");
    // 30 + 12.5 must arrive as one entry of 42.5. Two entries of the same name would leave just
    // one of the two sums in the map.
    EXPECT_EQ(run("(Main.Id = 1)", nullptr, 771), (std::map<std::string, std::string>{{"Затраты", "42.5"}}))
        << protocol();
    // Without cost rows the row is evaluated once with empty values.
    exec("DELETE FROM Codopa");
    // The constant 7 shows that the formula was evaluated: the absent sum counts as 0, and the
    // absent IDZATRAT prints as 0 in the name.
    addOperRow(1, 771, "Затраты [DOC_Z.IDZATRAT]", "41", "62", "7 + DOC_Z.SUMMA");
    exec("DELETE FROM Doc_Z");
    EXPECT_EQ(run("(Main.Id = 1)", nullptr, 771), (std::map<std::string, std::string>{{"Затраты 0", "7"}}))
        << protocol();

    // A storno payment reverses part of a payment.
    addPayment(2, "02.07.2024", 80);
    addPayment(3, "03.07.2024", -20);
    post({2, 3});
    // Payment 3 takes back 20 of payment 2. With payment 3 current, DATEPLAT is the date of the
    // reversed payment, 2 July, and the sum is the link's positive 20, not the payment's -20.
    exec("INSERT INTO StornoByPlat (Id, IdPlatStorno, IdPlat, Summa, TypeKontragent) VALUES (1, 3, 2, 20, 2)");
    exec("DELETE FROM Codopa");
    addOperRow(1, 772, "Сторно [MAINSTORNO2.DATEPLAT]", "51", "62", "MAINSTORNO2.SUMMA");
    EXPECT_EQ(run("(Main.Id = 3)", nullptr, 772),
              (std::map<std::string, std::string>{{"Сторно 02.07.2024", "20"}}))
        << protocol();
}

TEST_F(GenOperSourcesTest, AnOrderGetsEntriesOnlyByATypicalOperationAllowedForOrders) {
    addSale(1, "01.07.2024", 100, 1);
    addRow(11, 1, 20, 100);
    post({1});
    addOperRow(1, 771, "Заказ", "41", "62", "MAIN.SUMMA");
    // LetInvoice on operation 771 is not enough for an order; DoGenOperByInvoice must be on as
    // well.
    EXPECT_TRUE(run("(Main.Id = 1)", nullptr, 771).empty());
    // The set of operations allowed for orders is made anew by each run.
    gen().DoGenOperByInvoice = true;
    EXPECT_EQ(run("(Main.Id = 1)", nullptr, 771), (std::map<std::string, std::string>{{"Заказ", "100"}}));
    // Switching the flag off again checks the other direction: permission granted in the previous
    // run must not survive into the next.
    gen().DoGenOperByInvoice = false;
    EXPECT_TRUE(run("(Main.Id = 1)", nullptr, 771).empty());
}

TEST_F(GenOperSourcesTest, AGroupOrSumFieldThatIsNoColumnIsRefusedByNameBeforeAnythingIsRead) {
    // Each case has one bad name, and the message must quote it. The second is SQL text, looked up
    // whole as a single name. The third shows that a semicolon separates names too and that the
    // payment grouping is checked against Main, not Doc.
    const struct {
        const char* group;
        const char* sum;
        const char* groupOpl;
        const char* message;
    } cases[] = {
        {"NDS, NOSUCH", "SUMMA", "", "Поле NOSUCH не найдено в таблице Doc"},
        {"NDS", "SUMMA) FROM Main --", "", "Поле SUMMA) FROM Main -- не найдено в таблице Doc"},
        {"NDS", "SUMMA", "NDoc;Nothing", "Поле Nothing не найдено в таблице Main"},
    };
    addSale(1, "01.07.2024", 100);
    post({1});
    addOperRow(1, 771, "Продажа", "41", "62", "DOC.SUMMA");
    for (const auto& c : cases) {
        setFields(c.group, c.sum, c.groupOpl, "SUMMA");
        // Cleared for each case, so the comparison proves that exactly one message was shown for
        // it.
        boxes.clear();
        EXPECT_FALSE(gen().Prepare()) << c.message;
        EXPECT_EQ(boxes, std::vector<std::string>{c.message});
    }
    // The same check must hold without Prepare: reading the source directly throws with the same
    // text instead of showing a box.
    setFields("NDS, NOSUCH", "SUMMA", "", "SUMMA");
    try {
        run("(Main.Id = 1)", nullptr, 771);
        ADD_FAILURE() << "the source was read";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Поле NOSUCH не найдено в таблице Doc");
    }
    // Valid lists must be accepted again without a message, so an earlier refusal leaves nothing
    // behind in the service.
    setFields("NDS", "SUMMA", "", "SUMMA");
    boxes.clear();
    EXPECT_TRUE(gen().Prepare());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
