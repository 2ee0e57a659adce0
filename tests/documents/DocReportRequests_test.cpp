/*
 * Calls the report functions by name the way a report script does, directly, through
 * TcsFunctionLibrary and inside a TfrReport expression, and checks three things after a call: the
 * returned Variant, the message box text collected in `boxes`, and the rows left in the database.
 * Reference data is seeded once per suite, while reset() rebuilds the three documents before each
 * test and before each case of the table-driven tests. The report variables, DocFormLinks and
 * MainShop are global, so whatever a test puts there it also takes back.
 */
#include "documents/DocReportRequests.h"

#include "DocumentsFixture.h"
#include "bookkeeping/csShopGenOper.h"
#include "core/data/ReportVariables.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "documents/DocFormLinks.h"
#include "documents/csDocument.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Application.h"
#include "reports/TcsFunctionLibrary.h"
#include "reports/csReport.h"

#include <string>
#include <vector>

namespace {

// Three documents of one transfer from section 10 to 20: 1 a draft, 2 posted,
// 3 closed; the goods item carries 20 % VAT.
class DocReportRequestsTest : public DocumentsFixture {
protected:
    // The reference rows live through the whole suite. The values that posting or a test changes
    // in them, such as KolTek of card 1000, have to be put back by reset() or by the test itself.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, IdShop) VALUES (1, 'SKL1', 'Склад 1', 1, 1, 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (20, 1, '20', 'Склад Б')",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (100, '1', 'Мыло', 20, 0)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1000, 100, 10, 0, 50)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, CalcNDS) VALUES (1, 'Перемещение', '-', 0, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name) VALUES (41, 1, '41.2', 'Товары в рознице')",
        };
        // A failing statement ends the set-up at once and prints its own SQL, so the statements
        // after it do not add errors of their own.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        reset();
    }
    // The global pointer is cleared before the base class takes its part down, so nothing can
    // reach the shop through MainShop from then on.
    void TearDown() override {
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Undoes what a posting, a deletion or a changed date of actuality leaves behind. Cards other
    // than 1000 go because a transfer may add one for the receiving section, and KolTek returns to
    // 50, the number the stock checks start from. It can be called several times inside one test.
    // CommonSpr is not touched here.
    void reset() {
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM DocAction");
        exec("UPDATE Kart SET KolTek = 50 WHERE Id = 1000");
        exec("DELETE FROM Kart WHERE Id <> 1000");
        exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
        for (int id : {1, 2, 3}) {
            // Status is id - 1, which gives 0, 1 and 2 for documents 1, 2 and 3. The header sum of
            // 7 disagrees with the row's 120 on purpose: a test can then tell whether a request
            // rewrote the header or left it alone.
            exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
                 "Summa2, SummaV, CountRow) VALUES (:Id, '05.03.2024', 1, 20, 1, 10, 1, '-', :Status, 7, 0, 0, 1)",
                 {{"Id", id}, {"Status", id - 1}});
            // Row ids are id * 10 + 1, that is 11, 21 and 31. Quantity 2 at price 60 makes the 120
            // that the tax tests expect in the header, and SummaNDS stays unset until a
            // recalculation writes it.
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Row, :Id, 100, 2, 60, 120)",
                 {{"Row", id * 10 + 1}, {"Id", id}});
        }
        boxes.clear();
    }
    static Variant call(const std::string& Name, std::vector<Variant> Args) {
        return qx::report::CallReportFunction(Name, Args);
    }
    int status(int IdDoc) {
        return static_cast<int>(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", IdDoc}}).asInt64());
    }
    // Gives the last message, or an empty text when there was none, so a table case can write ""
    // for "no message expected". Earlier messages are hidden by it; where their number matters the
    // tests look at boxes.size().
    std::string box() const { return boxes.empty() ? std::string() : boxes.back(); }
};

// A change from the right status answers 1, and a document in another status, an id of 0 or an
// unknown id answers 0 with a text naming the function. The last two cases are spelled in capitals
// and in small letters: the name is matched without regard to case, while the message keeps its
// own spelling.
TEST_F(DocReportRequestsTest, StatusChangesAnswerByTheDocumentsStatus) {
    const std::string toDraft = "Функция ShopChangeDocStatus1. Документ должен быть в статусе <Черновик>";
    const std::string toPosted = "Функция ShopChangeDocStatus0. Документ должен быть в статусе <Чистовик>";
    const struct {
        const char* function;
        int idDoc;
        int result;
        std::string box;
        int statusAfter;
    } cases[] = {
        {"ShopChangeDocStatus1", 1, 1, "", 1},
        {"ShopChangeDocStatus1", 2, 0, toDraft, 1},
        {"ShopChangeDocStatus1", 3, 0, toDraft, 2},
        {"ShopChangeDocStatus0", 2, 1, "", 0},
        {"ShopChangeDocStatus0", 1, 0, toPosted, 0},
        {"ShopChangeDocStatus0", 3, 0, toPosted, 2},
        {"SHOPCHANGEDOCSTATUS1", 0, 0, "Функция ShopChangeDocStatus1. Ошибка при вычислении ID документа", -1},
        {"shopchangedocstatus0", 99, 0, "Функция ShopChangeDocStatus0. Документ (IdDoc = 99) не найден", -1},
    };
    for (const auto& c : cases) {
        // Without a fresh start the cases would depend on each other: the first one posts document
        // 1, and a later one needs it to be a draft again.
        reset();
        const Variant result = call(c.function, {Variant(c.idDoc)});
        EXPECT_EQ(result.asInt64(), c.result) << c.function << " " << c.idDoc;
        EXPECT_EQ(box(), c.box) << c.function << " " << c.idDoc;
        // -1 marks the cases with id 0 or 99, for which Main has no row whose status could be
        // read.
        if (c.statusAfter >= 0) {
            EXPECT_EQ(status(c.idDoc), c.statusAfter) << c.function << " " << c.idDoc;
        }
    }
    // The posting moved the stock once.
    reset();
    call("ShopChangeDocStatus1", {Variant(1)});
    // The row takes 2 from 50, which leaves 48; a posting applied twice would show 46.
    EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble(), 48);
    // The connection must not be left inside a global transaction, or later statements would join
    // it.
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

TEST_F(DocReportRequestsTest, APostingTheServiceRefusesGivesMinusOneWithItsText) {
    // The document is dated 05.03.2024, before this date of actuality, so the posting is refused.
    // That refusal answers -1, unlike the 0 given for a wrong status or a missing document.
    exec("UPDATE Setting SET DateActual = '10.03.2024'");
    const Variant result = call("ShopChangeDocStatus1", {Variant(1)});
    EXPECT_EQ(result.asInt64(), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Дата документа не соответствует дате актуальности"), std::string::npos) << boxes[0];
    EXPECT_EQ(status(1), 0);
    // The refused posting must leave the stock at 50 as well as the status at 0.
    EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = 10").asDouble(), 50);

    // A document another workstation holds is not changed either.
    exec("UPDATE Setting SET DateActual = NULL");
    // A second attachment plays the other workstation. Its update changes no value, but while its
    // transaction is open Firebird keeps the record from being updated by anyone else, so the
    // posting fails with -1 and one message.
    qx::db::Attachment other = db->attachAnother();
    qx::db::Transaction holder(other);
    other.executeImmediate(holder, "UPDATE Main SET Status = Status WHERE Id = 1");
    boxes.clear();
    EXPECT_EQ(call("ShopChangeDocStatus1", {Variant(1)}).asInt64(), -1);
    EXPECT_EQ(boxes.size(), 1u);
    // The rollback ends the hold on the record, so the later tests can delete and rebuild document
    // 1.
    holder.rollback();
    EXPECT_EQ(status(1), 0);
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

// A draft accepts modes 0, 1 and 2. For a posted document the refusal text depends on the mode,
// mode 1 having its own, and a closed document is refused before the mode matters.
TEST_F(DocReportRequestsTest, RecalcNalogByStatusAndMode) {
    const std::string onlyDrafts = "Пересчитывать налоги можно только в документе со статусом <Черновик>";
    const struct {
        int idDoc;
        int mode;
        int result;
        std::string box;
    } cases[] = {
        {1, 0, 1, ""},
        {1, 1, 1, ""},
        {1, 2, 1, ""},
        {2, 1, 0,
         "Функция ShopRecalcNalog. Обновление сумм по документу возможно только для документов в статусе <Черновик>"},
        {2, 0, 0, onlyDrafts},
        {2, 2, 0, onlyDrafts},
        {3, 0, 0, "Функция ShopRecalcNalog. Документ должен быть в статусе <Черновик> или <Чистовик>"},
        {0, 0, 0, "Функция ShopRecalcNalog. Ошибка при вычислении ID документа"},
        {99, 1, 0, "Функция ShopRecalcNalog. Документ (IdDoc = 99) не найден"},
    };
    for (const auto& c : cases) {
        reset();
        const Variant result = call("ShopRecalcNalog", {Variant(c.idDoc), Variant(c.mode)});
        EXPECT_EQ(result.asInt64(), c.result) << c.idDoc << " mode " << c.mode;
        EXPECT_EQ(box(), c.box) << c.idDoc << " mode " << c.mode;
        // Taxes are written on the rows; the header sum only with mode 1 or 2.
        const int64_t vat = value("SELECT SummaNDS FROM Doc WHERE IdDoc = :Id", {{"Id", c.idDoc}}).asScaled4();
        // asScaled4 gives the amount as a whole number of ten-thousandths, so 7 reads as 70000 and
        // the comparison is exact.
        const int64_t summa = value("SELECT Summa FROM Main WHERE Id = :Id", {{"Id", c.idDoc}}).asScaled4();
        if (c.idDoc == 1) {
            // The tax is contained in the sum: 120 * 20 / 120 = 20, read as 200000. Added on top
            // it would have been 24.
            EXPECT_EQ(vat, 200000) << c.mode;
            // Mode 0 leaves the seeded 7 in the header, and the other two modes replace it by the
            // row sum of 120.
            EXPECT_EQ(summa, c.mode == 0 ? 70000 : 1200000) << c.mode;
        } else if (c.idDoc > 0 && c.idDoc < 99) {
            EXPECT_EQ(vat, 0) << c.idDoc;
            EXPECT_EQ(summa, 70000) << c.idDoc;
        }
    }
}

TEST_F(DocReportRequestsTest, NextNumberFromTheReportVariablesAdvancesTheCounter) {
    // Empty formulas select the plain numbering, which gives a text of six characters. The numbers
    // are compared with each other and not with a constant, because reset() does not set the
    // counter back.
    ReportVariables().Set("NDocFormula", Variant(std::string()));
    ReportVariables().Set("NDocGeneratorFormula", Variant(std::string()));
    ReportVariables().Set("IdMoves", Variant(1));
    const std::string first = call("ShopGetNextNDoc", {}).asString();
    const std::string second = call("SHOPGETNEXTNDOC", {}).asString();
    ASSERT_EQ(first.size(), 6u) << first;
    EXPECT_EQ(std::stoi(second), std::stoi(first) + 1) << first << " " << second;
    // The kind's own formula over the same counter.
    ReportVariables().Set("NDocFormula", Variant(std::string("'П-' + IntToStr(NDOC)")));
    // The formula prints the number without padding: if the second call gave "000012", this one
    // gives "П-13". Its use of NDOC advances the same counter by one more.
    EXPECT_EQ(call("ShopGetNextNDoc", {}).asString(), "П-" + std::to_string(std::stoi(second) + 1));
    // Report variables outlive the test, and a formula left here would change the numbers of
    // whichever test asks next.
    ReportVariables().Remove("NDocFormula");
    ReportVariables().Remove("NDocGeneratorFormula");
    ReportVariables().Remove("IdMoves");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DocReportRequestsTest, DeleteActionLogDateOfActualityAndView) {
    EXPECT_EQ(call("SHOPDELETEDOC", {Variant(1)}), Variant(true));
    EXPECT_TRUE(value("SELECT Id FROM Main WHERE Id = 1").isNull());
    EXPECT_TRUE(boxes.empty());
    // A posted document is refused by the service, which says why.
    EXPECT_EQ(call("ShopDeleteDoc", {Variant(2)}), Variant(false));
    EXPECT_EQ(status(2), 1);
    EXPECT_EQ(boxes.size(), 1u);

    boxes.clear();
    // Only the document, the action and the table name are passed. The function itself fills Prim
    // with "FastReport" and IdReestr with 0, and it stores the table name in capitals, so "Main"
    // comes back as "MAIN".
    EXPECT_EQ(call("ShopInsertDocAction", {Variant(2), Variant(7), Variant(std::string("Main"))}).asInt64(), 0);
    const TSelectedRows log =
        SelectRows(MainConnectionName, "SELECT IdDoc, IdAction, TableName, Prim, IdReestr FROM DocAction WHERE IdAction = 7");
    ASSERT_EQ(log.Rows.size(), 1u);
    EXPECT_EQ(log.Field(0, "IdDoc").asInt64(), 2);
    EXPECT_EQ(Trim(log.Field(0, "TableName").asString()), "MAIN");
    EXPECT_EQ(log.Field(0, "Prim").asString(), "FastReport");
    EXPECT_EQ(log.Field(0, "IdReestr").asInt64(), 0);

    exec("UPDATE Setting SET DateActual = '01.02.2024'");
    exec("UPDATE CommonSpr SET DateActual = '15.02.2024' WHERE Id = 10");
    // The date comes back as a day number, hence the comparison of doubles. Section 0 gives the
    // general date, section 10 its own 15.02.2024, and section 20, which has none, falls back to
    // the general one.
    EXPECT_DOUBLE_EQ(call("SHOPGETDATEACTUAL", {Variant(0), Variant(0)}).asDouble(), date(2024, 2, 1).Value);
    EXPECT_DOUBLE_EQ(call("SHOPGETDATEACTUAL", {Variant(0), Variant(10)}).asDouble(), date(2024, 2, 15).Value);
    EXPECT_DOUBLE_EQ(call("SHOPGETDATEACTUAL", {Variant(0), Variant(20)}).asDouble(), date(2024, 2, 1).Value);
    // reset() restores the dates in Setting but not those in CommonSpr, so the section's date has
    // to be cleared here.
    exec("UPDATE CommonSpr SET DateActual = NULL");

    // The view goes to the document form with the document's id.
    const TDocFormLinks saved = DocFormLinks();
    int shown = 0;
    DocFormLinks().ShowDocument = [&](TcsDocument& Document, const TScriptDocForm& Request) {
        ++shown;
        EXPECT_EQ(Document.IdDocument, 2);
        EXPECT_EQ(Request.DocState, 0);
        return 1;
    };
    EXPECT_EQ(call("ShopOpenDocView", {Variant(2)}).asInt64(), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(boxes.empty()) << box();
    call("ShopOpenDocView", {Variant(0)});
    EXPECT_EQ(box(), "Функция ShopOpenDocView. Ошибка при вычислении ID документа");
    // The count stays at 1: an id of 0 is refused before the form is asked for.
    EXPECT_EQ(shown, 1);
    // The lambda refers to the local counter `shown`, so it must not stay in the global links
    // after the test returns.
    DocFormLinks() = saved;
}

// The function library carries the rights, the storage-cell functions and
// the account text, and hands the document requests on.
TEST_F(DocReportRequestsTest, TheFunctionLibraryAsksRightsAndHandsTheRequestsOn) {
    TcsFunctionLibrary library;
    auto run = [&](const std::string& Name, std::vector<Variant> Args) {
        Variant v;
        library.DoFunction(Name, Args, v);
        return v;
    };
    // The list is framed by commas on both sides: action 4 is in it and action 2 is not. Number
    // 121 has no entry at all, which counts as no right.
    user.Rights.SetValue("120", ",1,4,");
    EXPECT_EQ(run("CHECKUSERRIGHTS", {Variant(120), Variant(4)}), Variant(true));
    EXPECT_EQ(run("CHECKUSERRIGHTS", {Variant(120), Variant(2)}), Variant(false));
    EXPECT_EQ(run("CHECKUSERRIGHTSONFIELDS", {Variant(120), Variant(1)}), Variant(true));
    EXPECT_EQ(run("CHECKUSERRIGHTSONFIELDS", {Variant(121), Variant(1)}), Variant(false));

    // Without a report manager there is no list: every report.
    shop->csReport = nullptr;
    EXPECT_EQ(run("CHECKUSERRIGHTSONREPORTS", {Variant(5)}), Variant(true));
    // With one, the user's list of reports.
    TcsReport manager;
    library.ReportManager = &manager;
    user.ReportRights.SetText(",5,7,");
    EXPECT_EQ(run("CHECKUSERRIGHTSONREPORTS", {Variant(5)}), Variant(true));
    EXPECT_EQ(run("CHECKUSERRIGHTSONREPORTS", {Variant(6)}), Variant(false));
    EXPECT_TRUE(boxes.empty()) << box();

    // The account by its id, as the entry generator reads the chart.
    EXPECT_EQ(run("GETBUHSCHETBYID", {Variant(41)}).asString(), "41.2");
    EXPECT_EQ(run("GETBUHSCHETBYID", {Variant(42)}).asString(), "");

    // The storage cells of the row the report variables name: a direction
    // other than "+" or "-" is told and opens nothing.
    ReportVariables().Set("IDDOC", Variant(1));
    ReportVariables().Set("IDROWDOC", Variant(11));
    ReportVariables().Set("IDLABEL", Variant(100));
    ReportVariables().Set("KOLBYROW", Variant(2.0));
    int opened = 0;
    // The answer stands ready only to count openings; should the cell form open by mistake, it is
    // cancelled and the count shows it.
    qx::ui::app().responder().whenShown("frmEditCells").action([&](qx::ui::Form&) { ++opened; }).result(qx::ui::mr::Cancel);
    run("EDITCELLSBYROW", {Variant(10), Variant(std::string("x"))});
    EXPECT_EQ(box(), "Параметр TypeMove функции  EditCellsByRow может иметь одно из двух значений \"+\" или \"-\"");
    EXPECT_EQ(opened, 0);
    boxes.clear();
    // Here the direction is valid and the section is 0, so the check of the first parameter is the
    // one that answers.
    EXPECT_EQ(run("EDITCELLSBYROWS", {Variant(0), Variant(std::string("-")), Variant(std::string("11"))}).asInt64(), 0);
    EXPECT_EQ(box(), "Не указана секция  (Параметр 1)");
    for (const char* name : {"IDDOC", "IDROWDOC", "IDLABEL", "KOLBYROW"}) ReportVariables().Remove(name);

    // The twenty-three names the library hands on; those of documents are answered.
    const char* handedOn[] = {"IMPORTDOCFROMTXT",   "RECALCNALOGINCURRENTOPENDOC", "REFRESHCURRENTOPENDOC",
                              "SHOPCALCSUM0",       "SHOPCALCSUM0EXCLUSIVE",       "SHOPCALCSUM0BYLABEL",
                              "SHOPDELETEDOC",      "SHOPGETDATEACTUAL",           "SHOPMAKEDOCOUTBYBATCH",
                              "SHOPCHANGEDOCSTATUS0", "SHOPCHANGEDOCSTATUS1",      "SHOPGETNEXTNDOC",
                              "SHOPINSERTDOCACTION", "SHOPOPENDOCVIEW",            "SHOPRECALCNALOG",
                              "REPAIRLABELFULLNAME", "SETBASICCENA",               "SHOPSETCENA",
                              "SHOPWRITECENA",      "GETSALARYREPORTSETTINGVALUE", "GETSALARYSETTINGVALUE",
                              "SALARYSHOWREPORTSETTING", "SALARYSHOWSETTING"};
    EXPECT_EQ(std::size(handedOn), 23u);
    // WayOf is asked by name alone, without a library object, and only sorts the name; whether a
    // function stands behind it is what the next loop asks.
    for (const char* name : handedOn) EXPECT_EQ(TcsFunctionLibrary::WayOf(name), TcsFunctionLibrary::Way::HandedOn) << name;
    for (const char* name : {"SHOPGETNEXTNDOC", "SHOPCHANGEDOCSTATUS1", "SHOPCHANGEDOCSTATUS0", "SHOPRECALCNALOG",
                             "SHOPDELETEDOC", "SHOPINSERTDOCACTION", "SHOPOPENDOCVIEW", "SHOPGETDATEACTUAL",
                             "SHOPMAKEDOCOUTBYBATCH", "SHOPCHECKKARTKOLTEK", "REPAIRLABELFULLNAME", "SETBASICCENA",
                             "SHOPSETCENA", "SHOPWRITECENA"})
        EXPECT_TRUE(qx::report::HasReportFunction(name)) << name;
    // One request runs all the way through the library. Document 1 is still a draft at this point,
    // since none of the calls above changed its status.
    EXPECT_EQ(run("ShopChangeDocStatus1", {Variant(1)}).asInt64(), 1);
    EXPECT_EQ(status(1), 1);
}

// A print form's expression reaches the requests as a script does.
TEST_F(DocReportRequestsTest, ATemplatesExpressionReachesTheRequests) {
    qx::report::TfrReport report;
    // The recalculation has to come before the posting, because it accepts drafts only. Mode 1
    // brings the header from 7 to 120.
    EXPECT_EQ(report.Calc("ShopRecalcNalog(1, 1)").asInt64(), 1);
    EXPECT_EQ(value("SELECT Summa FROM Main WHERE Id = 1").asScaled4(), 1200000);
    EXPECT_EQ(report.Calc("SHOPCHANGEDOCSTATUS1(1)").asInt64(), 1);
    EXPECT_EQ(status(1), 1);
    // The argument is an expression of its own: 0 + 1 is worked out first, and document 1 goes
    // back to a draft.
    EXPECT_EQ(report.Calc("ShopChangeDocStatus0(0 + 1)").asInt64(), 1);
    EXPECT_EQ(status(1), 0);
    EXPECT_TRUE(boxes.empty()) << box();
}

} // namespace
