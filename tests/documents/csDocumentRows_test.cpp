/*
 * Drives TcsDocument, the document object offered to scripts, through loading, editing, copying,
 * discounting, saving and showing in a form. Rows are edited in a local table and reach Doc in the
 * main database when SaveDocument runs, so tests compare the local rows, the saved rows or both.
 * Editing follows a fixed order: find or add a row, open it with EditCurrentRow if it exists
 * already, set values, then SaveCurrentRow. Forms are answered by scripts queued in the
 * application's responder before the call that shows them. Failures are read from ErrorMessage, or
 * from boxes where OpenDoc is called directly.
 */
#include "documents/csDocument.h"

#include "DocumentsFixture.h"
#include "core/data/GenId.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "documents/DocFormLinks.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"
#include "platform/value/FieldText.h"

#include <functional>
#include <memory>
#include <string>

using namespace qx::ui;

namespace {

// Key 7 is the IdRights value of the Moves rows used here. Tests swap in shorter lists to have an
// action refused, and SetUp puts this one back.
const char* const kRights = "7=,1,2,3,4,5,6,14,\r\n";

// Gives each test an empty set of documents, a temporary local database and a user with rights, on
// top of reference data loaded once for the whole suite.
class CsDocumentRowsTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Only item 100 gets a price, 50 in column 2, so a discount by that column has an item to
        // work on and, in 101, one to report. The four items carry the rates 20, 10, 0 and 12.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "ALTER TABLE LabelCena ADD CenaPrice1 NUMERIC(15,4)",
            "ALTER TABLE LabelCena ADD CenaPrice2 NUMERIC(15,4)",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            // Both objects keep their analytics in the same reference here.
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, "
            "0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POST', 'Поставщики', 0, 0, 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 1, '30', 'Поставщик')",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (100, 'A1', 'Мыло', 20, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (101, 'B2', 'Щетка', 10, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (102, 'C3', 'Паста', 0, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (103, 'D4', 'Нить', 12, 0)",
            "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice2) VALUES (100, 1, 50)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop) "
            "VALUES (2, 'Приход', '+', 0, 1, 7, 1, 1)",
        };
        // The assertion leaves this function at the first failing statement, since later ones use
        // the columns added by earlier ones.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // The document form's module lends the script object its form.
        DocFormLinks().ShowDocument = ShowScriptDocument;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        shop->NPrice = 2;
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // The registry is given a plain pointer while the fixture keeps ownership, so TearDown has
        // to withdraw the name before it destroys the database.
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText(kRights);
        // The script object reaches the form through the link the forms'
        // module sets.
        savedFormLinks = DocFormLinks();
        DocFormLinks().ShowDocument = ShowScriptDocument;
        // The rows go before their headers. Reference data stays, as it is loaded only once per
        // suite.
        exec("DELETE FROM Doc");
        exec("DELETE FROM DocAction");
        exec("DELETE FROM Main");
        // New documents draw their ids above the drafts the tests insert.
        exec("SET GENERATOR MAIN TO 1000");
    }
    void TearDown() override {
        // Answers left over from a failed test would otherwise be given to the forms of the next
        // one.
        app().responder().clear();
        DocFormLinks() = savedFormLinks;
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        // MainShop points at the shop held by the fixture, so it is cleared before the base class
        // takes its part down.
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }

    TDocFormLinks savedFormLinks;
    std::unique_ptr<TcsDocument> object() {
        auto d = std::make_unique<TcsDocument>(*shop);
        // The tests read the text of a failure from ErrorMessage, so the object is told not to
        // show it.
        d->DoShowMessage = false;
        return d;
    }
    // A draft receipt with rows of 1 x 10 of each goods item given, ids
    // IdDoc * 10 + 1, + 2 ...
    void draft(int IdDoc, std::vector<int> Labels, int Status = 0) {
        // The header keeps Summa and CountRow at 0 whatever rows follow, so a correct count seen
        // later was worked out from the rows. Status 1 makes the document a posted one.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (:Id, :Id, '01.03.2024', 1, 10, 3, 30, 2, :Status, 0, 0)",
             {{"Id", IdDoc}, {"Status", Status}});
        // Document 1 with two items gets rows 11 and 12. Ten rows fit, the last being 20; an
        // eleventh would take 21, the first id of document 2.
        int n = 0;
        for (int label : Labels)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, NDS) VALUES (:Id, :IdDoc, :L, 1, 10, 10, 20)",
                 {{"Id", IdDoc * 10 + ++n}, {"IdDoc", IdDoc}, {"L", label}});
    }
    // Gives one text such as "11:100:1.00 12:101:1.00" (Id, IdLabel, Kol). The cast fixes two
    // decimals, and the inner ORDER BY puts the rows in id order before LIST joins them.
    static std::string docRows(int IdDoc) {
        return value("SELECT LIST(r, ' ') FROM (SELECT Id || ':' || IdLabel || ':' || CAST(Kol AS NUMERIC(9,2)) AS r "
                     "FROM Doc WHERE IdDoc = :Id ORDER BY Id)",
                     {{"Id", IdDoc}})
            .asString();
    }
    // The local rows as "IdRow:IsEdit:nRow" in table order.
    static std::string localRows(TcsDocument& d) {
        std::string s;
        // Walking the table moves its current row and leaves it at the end, so a test has to find
        // its row again before editing.
        qx::db::LocalTable& t = *d.LocalTable();
        for (t.first(); !t.eof(); t.next())
            s += (s.empty() ? "" : " ") + t["IdRow"].asString() + ":" + t["IsEdit"].asString() + ":" + t["nRow"].asString();
        return s;
    }

    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(CsDocumentRowsTest, SavingMakesTheSavedRowsEqualToTheLocalOnes) {
    // Each case edits a document of four saved rows R+1 .. R+4 (R = id * 10);
    // the expected rows name them by their offset ("+5" is the new row).
    const struct {
        const char* what;
        std::function<void(TcsDocument&, int R)> edit;
        bool saved;
        std::vector<std::pair<int, double>> rows;
    } cases[] = {
        {"middle rows deleted",
         [](TcsDocument& d, int R) {
             // Deleting moves the current row, so each row is looked up by id rather than reached
             // by stepping on.
             for (int id : {R + 2, R + 3}) {
                 ASSERT_TRUE(d.FindDocRowByIdRow(id));
                 ASSERT_TRUE(d.DeleteCurrentRow());
             }
         },
         true, {{1, 1}, {4, 1}}},
        {"a row added and one changed",
         [](TcsDocument& d, int R) {
             // Sets the counter to the last row id in use, which makes the new row R + 5. Code B2
             // then has to bring in item 101, as the expected text gives offset 5 that item.
             exec("SET GENERATOR DOC TO " + std::to_string(R + 4));
             EXPECT_EQ(d.NewDocRow(), R + 5);
             d.SetCurrentRowValue("Code", Variant("B2"));
             d.SetCurrentRowValue("Kol", Variant(3));
             ASSERT_TRUE(d.SaveCurrentRow());
             ASSERT_TRUE(d.FindDocRowByIdRow(R + 2));
             ASSERT_TRUE(d.EditCurrentRow());
             d.SetCurrentRowValue("Kol", Variant(7));
             ASSERT_TRUE(d.SaveCurrentRow());
         },
         true, {{1, 1}, {2, 7}, {3, 1}, {4, 1}, {5, 3}}},
        {"rows removed at the end",
         [](TcsDocument& d, int) {
             ASSERT_TRUE(d.SelectLastRow());
             ASSERT_TRUE(d.DeleteCurrentRow());
         },
         true, {{1, 1}, {2, 1}, {3, 1}}},
        {"a changed row that is not saved",
         [](TcsDocument& d, int R) {
             ASSERT_TRUE(d.FindDocRowByIdRow(R + 3));
             ASSERT_TRUE(d.EditCurrentRow());
             // No Doc row has the id R + 9, so the save must fail when it comes to update it. The
             // row deleted below checks that a failed save takes back its other changes too: all
             // four rows must still be there.
             d.SetCurrentRowValue("IdRow", Variant(R + 9));
             ASSERT_TRUE(d.SaveCurrentRow());
             ASSERT_TRUE(d.FindDocRowByIdRow(R + 1));
             ASSERT_TRUE(d.DeleteCurrentRow());
         },
         false, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    };
    int id = 0;
    for (const auto& c : cases) {
        // A fresh document for each case: ids 1 to 4, with R being 10, 20, 30 and 40.
        draft(++id, {100, 100, 100, 100});
        const int R = id * 10;
        auto d = object();
        d->SetIdDocument(id);
        ASSERT_TRUE(d->EditDocument()) << c.what << d->ErrorMessage;
        c.edit(*d, R);
        EXPECT_EQ(d->SaveDocument(), c.saved) << c.what << " " << d->ErrorMessage;
        if (!c.saved) {
            EXPECT_EQ(d->ErrorMessage, "TcsDocument.SaveDocument (Сохранение документа): Ошибка !!! Не найдена запись Doc.Id=" +
                                           std::to_string(R + 9));
        }
        std::string expected;
        for (const auto& [offset, kol] : c.rows) {
            char buf[64];
            // Same layout as docRows. For the second case R is 20 and the whole text is
            // "21:100:1.00 22:100:7.00 23:100:1.00 24:100:1.00 25:101:3.00".
            std::snprintf(buf, sizeof buf, "%d:%d:%.2f", R + offset, offset == 5 ? 101 : 100, kol);
            expected += (expected.empty() ? "" : " ") + std::string(buf);
        }
        EXPECT_EQ(docRows(id), expected) << c.what;
        // Holds after the failed save as well: a transaction left open would catch the statements
        // of the next case.
        EXPECT_FALSE(conn->IsGlobalTransaction) << c.what;
    }
}

TEST_F(CsDocumentRowsTest, LoadedRowsKeepTheirIdsAndForeignRowsAreNumberedAfter) {
    draft(1, {100, 101, 102});
    draft(2, {103});
    // Far above the ids 11 to 13 and 21, so an id drawn from the counter is told at once from one
    // loaded with the document.
    exec("SET GENERATOR DOC TO 700");
    auto d = object();
    d->SetIdDocument(1);
    ASSERT_TRUE(d->EditDocument()) << d->ErrorMessage;
    EXPECT_EQ(localRows(*d), "11:0:1 12:0:2 13:0:3");
    EXPECT_DOUBLE_EQ(d->OldKol, 3);
    ASSERT_TRUE(d->ReadDocRow(2));
    // The row of document 2 does not keep its id 21: it gets 701 from the counter, the mark 2 in
    // IsEdit where loaded rows have 0, and the next nRow.
    EXPECT_EQ(localRows(*d), "11:0:1 12:0:2 13:0:3 701:2:4");
    // Reading the document's own rows adds them once more as new ones, 702 to 704, instead of
    // matching them with 11 to 13. That makes 3 + 1 + 3 = 7 rows.
    ASSERT_TRUE(d->ReadDocRow(1));
    EXPECT_EQ(localRows(*d), "11:0:1 12:0:2 13:0:3 701:2:4 702:2:5 703:2:6 704:2:7");
    EXPECT_EQ(d->CountRow, 7);
    // Codes compare with case.
    EXPECT_TRUE(d->FindDocRowByCodeLabel("B2"));
    EXPECT_FALSE(d->FindDocRowByCodeLabel("b2"));
}

TEST_F(CsDocumentRowsTest, TotalsGoIntoTheBucketsOfTheirRates) {
    auto d = object();
    ASSERT_TRUE(d->NewMovesDocument(2)) << d->ErrorMessage;
    const struct {
        const char* code;
        // The tax is contained in the sum: 100 * 20 / 120 = 16.67, 20 * 10 / 110 = 1.82 and 5 * 12
        // / 112 = 0.54.
        double kol, cena, nds, summaNds;
    } rows[] = {{"A1", 1, 100, 20, 16.67}, {"B2", 2, 10, 10, 1.82}, {"C3", 1, 7, 0, 0}, {"D4", 1, 5, 12, 0.54}};
    for (const auto& r : rows) {
        ASSERT_GT(d->NewDocRow(), 0);
        d->SetCurrentRowValue("Code", Variant(r.code));
        d->SetCurrentRowValue("Kol", Variant(r.kol));
        d->SetCurrentRowValue("Cena", Variant(r.cena));
        d->SetCurrentRowValue("Summa", Variant(r.kol * r.cena));
        d->SetCurrentRowValue("NDS", Variant(r.nds));
        d->SetCurrentRowValue("SummaNDS", Variant(r.summaNds));
        ASSERT_TRUE(d->LocalTable()->state() == qx::db::DataSetState::Insert);
        // Posts straight to the table instead of calling SaveCurrentRow, so the totals are taken
        // from exactly the figures listed above.
        d->LocalTable()->post();
    }
    ASSERT_TRUE(d->CalcItogSummaByRow()) << d->ErrorMessage;
    EXPECT_EQ(d->CountRow, 4);
    // 100 + 20 + 7 + 5 = 132, and the tax is 16.67 + 1.82 + 0 + 0.54 = 19.03. No row has the rate
    // 18, so its total stays at zero.
    EXPECT_EQ(d->AllSumma.toFixed(2), "132.00");
    EXPECT_EQ(d->AllSumma20.toFixed(2), "100.00");
    EXPECT_EQ(d->AllSumma10.toFixed(2), "20.00");
    EXPECT_EQ(d->AllSumma0.toFixed(2), "7.00");
    EXPECT_EQ(d->AllSumma18.toFixed(2), "0.00");
    EXPECT_EQ(d->AllSummaNDS.toFixed(2), "19.03");
    // The rate 12 counts only in the whole.
    EXPECT_EQ((d->AllSumma20 + d->AllSumma10 + d->AllSumma0).toFixed(2), "127.00");
    EXPECT_EQ(d->AllSummaNDS20.toFixed(2), "16.67");
    EXPECT_EQ(d->AllSummaNDS10.toFixed(2), "1.82");
}

TEST_F(CsDocumentRowsTest, DiscountsTakeTheChosenPrice) {
    const struct {
        const char* field;
        double percent;
        const char* rows;  // IdLabel:Cena:CenaPrice:Skidka:NPrice
        bool named;
    } cases[] = {
        // The item without a price in column 2 keeps its row.
        {"CenaPrice2", 5, "100:47.5:50:5:2 101:8:0:0:0", true},
        {"DOC.CENA", 10, "100:7.2:0:0:0 101:7.2:0:0:0", false},
    };
    // With CenaPrice2 item 100 costs 50 less 5 percent, 47.5, and the row records price, discount
    // and column. With DOC.CENA the row's own price is cut, 8 less 10 percent being 7.2, and those
    // three fields stay 0.
    for (const auto& c : cases) {
        auto d = object();
        ASSERT_TRUE(d->NewMovesDocument(2)) << d->ErrorMessage;
        for (const char* code : {"A1", "B2"}) {
            d->NewDocRow();
            d->SetCurrentRowValue("Code", Variant(code));
            d->SetCurrentRowValue("Kol", Variant(1));
            d->SetCurrentRowValue("Cena", Variant(8));
            ASSERT_TRUE(d->SaveCurrentRow()) << d->ErrorMessage;
        }
        // Emptied so that a B2 found afterwards can only come from CalcDiscount, which returns
        // true and still names the item it could not price.
        d->ErrorMessage.clear();
        ASSERT_TRUE(d->CalcDiscount("", c.field, Currency::fromDouble(c.percent))) << c.field << d->ErrorMessage;
        std::string s;
        qx::db::LocalTable& t = *d->LocalTable();
        auto num = [&](const char* f) {
            std::string v = Currency::fromDouble(t[f].asFloat()).toString();
            return v;
        };
        for (t.first(); !t.eof(); t.next())
            s += (s.empty() ? "" : " ") + t["IdLabel"].asString() + ":" + num("Cena") + ":" + num("CenaPrice") + ":" +
                 num("Skidka") + ":" + t["NPrice"].asString();
        EXPECT_EQ(s, c.rows) << c.field;
        EXPECT_EQ(d->ErrorMessage.find("B2") != std::string::npos, c.named) << d->ErrorMessage;
    }
    auto d = object();
    ASSERT_TRUE(d->NewMovesDocument(2));
    // A field that is no price and a price column that does not exist are refused with different
    // messages. Both quote the name in capitals, however it was passed.
    EXPECT_FALSE(d->CalcDiscount("", "Summa", Currency::fromDouble(5)));
    EXPECT_EQ(d->ErrorMessage, "TcsDocument.CalcDiscount (Расчет скидки): Указанное поле \"Цена\" недопустимо (SUMMA)");
    EXPECT_FALSE(d->CalcDiscount("", "CenaPrice9", Currency::fromDouble(5)));
    EXPECT_EQ(d->ErrorMessage, "TcsDocument.CalcDiscount (Расчет скидки): Недопустимая колонка прайса: CENAPRICE9");
}

TEST_F(CsDocumentRowsTest, ACopyOfAPaidFiscalisedDocumentIsACleanDraft) {
    draft(1, {100, 101}, 1);
    // Fills in what belongs to the history of the source alone, such as payment, receipt, return
    // and parent. The copy must drop these and keep the remark in Prim.
    exec("UPDATE Main SET SummaOpl = 20, IsKKM = 1, KKM_NKkm = '7', DateTime_KKM = '01.03.2024', SummaBack = 5, "
         "KolInvoiceOut = 1, BuhState = 1, IdParentDoc = 9, Prim = 'исходный' WHERE Id = 1");
    auto d = object();
    ASSERT_TRUE(d->NewMovesDocument(2));
    ASSERT_TRUE(d->CopyDocumentFrom(1)) << d->ErrorMessage;
    EXPECT_EQ(d->CountRow, 2);
    ASSERT_TRUE(d->SaveDocument()) << d->ErrorMessage;
    // One NULL would turn the whole joined text into NULL, hence the COALESCE calls. An emptied
    // field may therefore be saved as 0 or as NULL. The last figure, 2, is counted from the copied
    // rows, since the source header says 0.
    const std::string row =
        value("SELECT TRIM(NDoc) || ';' || Status || ';' || CAST(COALESCE(SummaOpl, 0) AS INTEGER) || ';' || "
              "COALESCE(IsKKM, 0) || ';' || COALESCE(KKM_NKkm, '-') || ';' || COALESCE(DateTime_KKM, '-') || ';' || "
              "CAST(COALESCE(SummaBack, 0) AS INTEGER) || ';' || CAST(COALESCE(KolInvoiceOut, 0) AS INTEGER) || ';' "
              "|| COALESCE(BuhState, 0) || ';' || COALESCE(IdParentDoc, 0) || ';' || TRIM(Prim) || ';' || CountRow "
              "FROM Main WHERE Id = :Id",
              {{"Id", d->IdDocument}})
            .asString();
    EXPECT_EQ(row, "1;0;0;0;-;-;0;0;0;0;исходный;2");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id", {{"Id", d->IdDocument}}).asInt64(), 2);
    // Copying must leave the source rows as they were.
    EXPECT_EQ(docRows(1), "11:100:1.00 12:101:1.00");
}

TEST_F(CsDocumentRowsTest, TheDocumentFormOpensForTheUserWithHisRights) {
    draft(1, {100});
    auto d = object();
    ASSERT_TRUE(d->NewMovesDocument(2));
    // The new document exists only in the object so far, and the form is refused until it has been
    // saved.
    EXPECT_FALSE(d->InteractiveEditDocument());
    EXPECT_EQ(d->ErrorMessage, "TcsDocument.InteractiveShowDocument (Форма документа): Для показа документа документ "
                               "должен быть сохранен");
    d->Clear();
    // Cancel on a new document leaves the object without one.
    app().responder().whenShown("frmDoc").result(mr::Cancel);
    EXPECT_FALSE(d->InteractiveNewDocument(2, 0, 3));
    EXPECT_EQ(d->IdDocument, 0);
    // Without the right to insert the form is not shown.
    user.Rights.SetText("7=,1,\r\n");
    EXPECT_FALSE(d->InteractiveNewDocument(2, 0, 3));
    EXPECT_NE(d->ErrorMessage.find("Недостаточно прав"), std::string::npos) << d->ErrorMessage;
    user.Rights.SetText("7=,2,\r\n");
    d->SetIdDocument(1);
    EXPECT_FALSE(d->InteractiveEditDocument());
    EXPECT_NE(d->ErrorMessage.find("Недостаточно прав"), std::string::npos) << d->ErrorMessage;
    // The Cancel queued above was used up by the form that did open.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // With it, OK writes the header the user changed.
    user.Rights.SetText(kRights);
    // The action runs while the form is shown, inside the InteractiveEditDocument call below, so
    // it has to be queued first.
    app().responder().whenShown("frmDoc").action([](Form& f) {
        auto& form = dynamic_cast<TfrmDoc&>(f);
        // A script's user gets no printing or export from its navigators.
        for (TDBNavigator1* nav : {form.DBNavigator11, form.navZatrat})
            for (TNavigateBtn1 b : {nbPrint1, nbPreview1, nbExcel1}) EXPECT_TRUE(nav->Buttons(b)->Locked()) << b;
        form.datMain.dataSet()->findField("Prim")->setAsString("из формы");
        form.BtnOkClick();
    });
    ASSERT_TRUE(d->InteractiveEditDocument()) << d->ErrorMessage;
    EXPECT_EQ(d->IdDocument, 1);
    EXPECT_EQ(value("SELECT TRIM(Prim) FROM Main WHERE Id = 1").asString(), "из формы");
    // The lock on the document must be gone once the form has closed, or it could not be edited
    // again.
    EXPECT_FALSE(shop->HoldsLock("Main", 1));
    // Viewing needs no edit right and writes nothing.
    app().responder().whenShown("*").result(mr::Cancel);
    EXPECT_TRUE(d->InteractiveViewDocument());
}



TEST_F(CsDocumentRowsTest, OpenDocEditsADraftUnderItsLockAndOnlyViewsAPostedOne) {
    draft(1, {100, 101});
    draft(2, {100}, 1);
    // The lock is checked from inside the form because it is held only while the form is open;
    // after OpenDoc returns it must be free.
    app().responder().whenShown("frmDoc").action([this](Form& f) {
        auto& form = dynamic_cast<TfrmDoc&>(f);
        EXPECT_TRUE(shop->HoldsLock("Main", 1));
        EXPECT_EQ(form.RowsQuery()->recordCount(), 2);
        form.datMain.dataSet()->findField("Prim")->setAsString("правка");
        EXPECT_TRUE(form.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_EQ(value("SELECT TRIM(Prim) FROM Main WHERE Id = 1").asString(), "правка");
    EXPECT_FALSE(shop->HoldsLock("Main", 1));
    // A posted document is not edited; viewing it writes nothing.
    EXPECT_FALSE(OpenDoc(*shop, 2, false));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Черновик"), std::string::npos) << boxes.back();
    // OK is hidden and does nothing when called all the same, so the form has to be closed by the
    // Cancel result that follows the action.
    app().responder().whenShown("frmDoc").action([](Form& f) {
        auto& form = dynamic_cast<TfrmDoc&>(f);
        EXPECT_FALSE(form.BtnOk1->visible());
        EXPECT_FALSE(form.BtnOkClick());
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 2, true));
    // The checks inside the actions run only if the forms are shown; an empty queue proves that
    // both were.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

// Copied rows exchange their two prices when the source kind keeps them the
// other way round, and keep them when it keeps them alike.
TEST_F(CsDocumentRowsTest, CopiedRowsExchangeTheirPricesBetweenKindsOfOppositePriceTypes) {
    // The target kind 8 has the price types 0 and 1. MATCHING (Id) overwrites a row with that id
    // if there is one, which also lets the loop below redefine kind 9 for each case.
    exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, UseCena2, TypeCena1, "
         "TypeCena2New, IdShop) VALUES (8, 'Приход по учетной', '+', 0, 1, 7, 1, 1, 0, 1, 1) MATCHING (Id)");
    const struct {
        int sourceType1, sourceType2;
        // The source row has Cena 10 and Cena_R 15. Types 1 and 0 are the reverse of kind 8, so
        // the prices change places and the sum follows: 1 * 15 = 15. Types 0 and 1 agree with it,
        // and the row stays 10, 15, 10.
        const char* prices;  // cena:cena_r:summa of the copied row
    } cases[] = {{1, 0, "15:10:15"}, {0, 1, "10:15:10"}};
    int id = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prices);
        exec("UPDATE OR INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, UseCena2, "
             "TypeCena1, TypeCena2New, IdShop) VALUES (9, 'Приход по закупочной', '+', 0, 1, 7, 1, 1, :T1, :T2, 1) "
             "MATCHING (Id)",
             {{"T1", c.sourceType1}, {"T2", c.sourceType2}});
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (:Id, :Id, '01.03.2024', 1, 10, 3, 30, 9, 0, 10, 1)",
             {{"Id", ++id}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, Cena_R) VALUES (:Id, :IdDoc, 100, 1, 10, 10, 15)",
             {{"Id", id * 10}, {"IdDoc", id}});
        auto d = object();
        ASSERT_TRUE(d->NewMovesDocument(8)) << d->ErrorMessage;
        std::vector<std::string> errors;
        d->ReadRowsFrom(id, TcsDocument::TRowsFrom{}, errors);
        qx::db::LocalTable& t = *d->LocalTable();
        t.first();
        // Stops here if nothing was copied, before fields are read from an empty table.
        ASSERT_FALSE(t.eof());
        // The format drops zero decimals, so 15.0000 compares as 15.
        EXPECT_EQ(qx::db::formatNumber("0.##", t["cena"].asFloat()) + ":" + qx::db::formatNumber("0.##", t["Cena_R"].asFloat()) +
                      ":" + qx::db::formatNumber("0.##", t["summa"].asFloat()),
                  c.prices);
    }
}

}  // namespace
