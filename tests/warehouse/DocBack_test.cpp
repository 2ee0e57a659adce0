// Returns against earlier documents: the statements of the source documents
// and rows, and the document id of a scanned code.

#include "warehouse/DocBack.h"
#include "warehouse/DocBackForm.h"

#include "WarehouseFixture.h"
#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include "documents/FrmReestrSearch.h"
#include "references/csCurrency.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"

#include "ui/grids/csStatusBar.h"
#include "platform/ui/Menus.h"
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks how an earlier document is found and taken as the source of a return or of a document
// made on its basis. The first group looks only at built SQL text, parameters, captions and error
// strings, so it needs no database. The second group runs on the warehouse fixture: it fills the
// tables, then runs the built statement, drives the source window or calls the row functions
// directly. A quantity taken passes from a source row into a local table, keyed by its links, and
// later checks in a test often depend on what earlier steps left there. Message boxes are gathered
// in the fixture's `boxes`, which is cleared before a step whose messages are compared.
bool hasText(const std::string& Sql, const std::string& Part) { return Sql.find(Part) != std::string::npos; }

// Answers yes for any table and column, so the text of a statement can be checked without a
// catalogue. Cases about a lacking column pass their own lookup instead.
const TColumnExists kAllColumns = [](const std::string&, const std::string&) { return true; };

TEST(DocBackQuery, TheCorrespondenceAndTheLimitsFollowTheModeAndDirection) {
    TDocBackContext c;
    c.IdTypeOper = 3;
    c.IdCounterparty = 30;
    c.IdTypeSection = 1;
    c.IdAnalit = 10;
    c.DocDate = TDateTime::fromDate(2024, 3, 20);
    struct Case {
        const char* name;
        bool returnMode, doBack;
        char direction;
        const char* corr;
        int type, spr;
    };
    // A return looks for the counterparty (3/30) and the basis modes for the section (1/10). The
    // side is 2 for '-' and 1 for '+' in a return and with DoBack; a basis without DoBack swaps
    // them, so '+' looks at IdType2.
    for (Case k : {Case{"return -", true, false, '-', "main.IdType2+0 = :CorrType AND main.IdSpr2 = :CorrSpr", 3, 30},
                   Case{"return +", true, false, '+', "main.IdType1+0 = :CorrType AND main.IdSpr1 = :CorrSpr", 3, 30},
                   Case{"basis DOBACK -", false, true, '-', "main.IdType2+0", 1, 10},
                   Case{"basis DOBACK +", false, true, '+', "main.IdType1+0", 1, 10},
                   Case{"basis +", false, false, '+', "main.IdType2+0", 1, 10},
                   Case{"basis -", false, false, '-', "main.IdType1+0", 1, 10}}) {
        TDocBackMode m;
        m.ReturnMode = k.returnMode;
        m.DoBack = k.doBack;
        c.Direction = k.direction;
        const TDocBackQuery q = DocBackInitQuery(m, c, kAllColumns);
        EXPECT_EQ(q.Error, "") << k.name;
        EXPECT_TRUE(hasText(q.Sql, k.corr)) << k.name << "\n" << q.Sql;
        // The first two parameters are read by position, type and then analytic, so a builder that
        // puts another one in front breaks these checks. The assertion stops the test before it
        // indexes a list that is too short.
        ASSERT_GE(q.Params.size(), 2u);
        EXPECT_EQ(q.Params[0].second.asInt64(), k.type) << k.name;
        EXPECT_EQ(q.Params[1].second.asInt64(), k.spr) << k.name;
    }
    TDocBackMode m;
    c.Direction = '*';
    // A direction other than '+' or '-' gives no side to compare, so the builder reports an error.
    // The valid sign is put back for the checks that follow.
    EXPECT_EQ(DocBackInitQuery(m, c, kAllColumns).Error, "Корреспондеция не понятна ....");
    c.Direction = '-';
    // Period limits.
    m.LimitKind = 1;
    m.Days = 10;
    TDocBackQuery q = DocBackInitQuery(m, c, kAllColumns);
    EXPECT_TRUE(hasText(q.Sql, "Main.DateDoc >= :DateBegin"));
    EXPECT_EQ(q.CaptionNote, ". Документы за последние 10 дней");
    // The period counts back from the document's own date, not from today: 20.03 less 10 days is
    // 10.03. The start date is expected as the last parameter.
    EXPECT_EQ(q.Params.back().second.asDateTime(), TDateTime::fromDate(2024, 3, 10));
    // Days has two special values: -1 asks for the document's own day with an equality, and 0
    // drops the date condition altogether.
    m.Days = -1;
    q = DocBackInitQuery(m, c, kAllColumns);
    EXPECT_TRUE(hasText(q.Sql, "Main.DateDoc = :DateBegin"));
    EXPECT_EQ(q.CaptionNote, ". Документы за текущий день");
    m.Days = 0;
    EXPECT_FALSE(hasText(DocBackInitQuery(m, c, kAllColumns).Sql, "DateBegin"));
    // Limit kind 2 takes the number of days from a field of the counterparty, handed over in the
    // context. With 5 days the start is 20.03 less 5, that is 15.03.
    m.LimitKind = 2;
    m.FieldName = "BackDays";
    c.CounterpartyHasField = true;
    c.CounterpartyValue = 5;
    q = DocBackInitQuery(m, c, kAllColumns);
    EXPECT_EQ(q.Params.back().second.asDateTime(), TDateTime::fromDate(2024, 3, 15));
    // When the counterparty has no such field the statement is still built, but with a condition
    // that matches no document, and the error names the field. The caller thus gets an empty list
    // and not an unlimited one.
    c.CounterpartyHasField = false;
    q = DocBackInitQuery(m, c, kAllColumns);
    EXPECT_TRUE(hasText(q.Sql, "Main.Id = 0000"));
    EXPECT_NE(q.Error.find("поле <BackDays>"), std::string::npos);
    // Limit kind 3 reads the days from a column of the goods item. No single start date fits a
    // whole document, so the query is marked PerItem and brings the upper-cased column along.
    m.LimitKind = 3;
    q = DocBackInitQuery(m, c, kAllColumns);
    EXPECT_TRUE(q.PerItem);
    EXPECT_TRUE(hasText(q.Sql, "Label.BACKDAYS"));
    // The field name becomes part of the statement's text and cannot be bound as a parameter. A
    // name that is not a plain identifier leads to the condition that matches nothing.
    m.FieldName = "x; drop";
    q = DocBackInitQuery(m, c, kAllColumns);
    EXPECT_TRUE(hasText(q.Sql, "Main.Id = 0000"));
    // The quantity limit; a suffix the catalogue lacks is refused.
    m.LimitKind = 0;
    m.KolLimit = true;
    // The alias d2 stands for the rows that already point back to the source document. It must be
    // there with the quantity limit and gone without it.
    EXPECT_TRUE(hasText(DocBackInitQuery(m, c, kAllColumns).Sql, "d2.IDDOCBACK = Main.Id"));
    m.KolLimit = false;
    EXPECT_FALSE(hasText(DocBackInitQuery(m, c, kAllColumns).Sql, "d2."));
    m.Suffix = "DO";
    // The lookup denies just SUMMADO, which is enough to refuse the suffix: the columns named
    // after it are needed together, and the error text carries the suffix.
    EXPECT_NE(DocBackInitQuery(m, c, [](const std::string&, const std::string& Column) { return Column != "SUMMADO"; })
                  .Error.find("DO"),
              std::string::npos);
}

TEST(DocBackQuery, TheItemsListKeepsRestsOutsideTheReturnMode) {
    TDocBackContext c;
    c.Direction = '-';
    c.IdTypeOper = 3;
    c.IdCounterparty = 30;
    c.DocDate = TDateTime::fromDate(2024, 3, 20);
    TDocBackMode m;
    // The mode is still at its defaults here, and the list then carries no condition on the rest,
    // so a source row taken in full is not filtered out by it.
    EXPECT_FALSE(hasText(DocListForBackQuery(m, c, kAllColumns, 0, true).Sql, ">= 0.001"));
    m.Suffix = "DO";
    m.ReturnMode = false;
    m.DoBack = true;
    // The threshold 0.001 is one unit of a quantity with three decimals: 5 taken out of 5 leaves 0
    // and drops out, 4.999 out of 5 leaves 0.001 and stays. COALESCE makes a taken quantity of
    // NULL count as 0; without it the comparison would be NULL and an untouched row would be lost.
    EXPECT_TRUE(hasText(DocListForBackQuery(m, c, kAllColumns, 0, true).Sql, "Doc.Kol - COALESCE(Doc.KOLDO, 0) >= 0.001"));
    m.LimitKind = 3;
    m.FieldName = "BackDays";
    // With limit kind 3 the days come in as the fourth argument, because this list is for one
    // goods item. 0 means no period, 7 adds the date condition, and false as the last argument
    // gives the condition that matches no document.
    EXPECT_FALSE(hasText(DocListForBackQuery(m, c, kAllColumns, 0, true).Sql, "DateBegin"));
    EXPECT_TRUE(hasText(DocListForBackQuery(m, c, kAllColumns, 7, true).Sql, "DateBegin"));
    EXPECT_TRUE(hasText(DocListForBackQuery(m, c, kAllColumns, 7, false).Sql, "Main.Id = 0000"));
    EXPECT_EQ(DocListForBackQuery(m, c, kAllColumns, 7, true).CaptionNote, ". Документы за посление 7 дней");
    m.LimitKind = 1;
    m.Days = 5;
    EXPECT_EQ(DocListForBackQuery(m, c, kAllColumns, 0, true).CaptionNote, ". Документы за последние 5 дней");
    // Document user fields kept in another table come with their join; a
    // name that is no plain one, or a table not joined, stays out.
    const std::string sql = DocListForBackQuery(m, c, kAllColumns, 0, true,
                                                {"Main_Add.Driver", "Other.Field", "Main_Add.x;y", "Prim"},
                                                {"Main_Add", "bad name"})
                                .Sql;
    // A field of a joined table is selected under an alias with the dot turned into an underscore,
    // which keeps it apart from a header field of the same name. Names are upper-cased on the way,
    // so the negative checks below look for upper-case text.
    EXPECT_TRUE(hasText(sql, ", MAIN_ADD.DRIVER AS MAIN_ADD_DRIVER"));
    EXPECT_TRUE(hasText(sql, "LEFT OUTER JOIN MAIN_ADD ON MAIN_ADD.Id = Main.Id"));
    EXPECT_FALSE(hasText(sql, "OTHER"));
    EXPECT_FALSE(hasText(sql, "X;Y"));
    EXPECT_FALSE(hasText(sql, "BAD"));
}

TEST(DocBackQuery, AScannedDocumentCodeLosesItsCheckDigit) {
    // Codes of 13 and of 12 digits both lose their last digit: 000000001234|2 and 00000001234|7
    // give 1234 once the leading zeros are gone. A short number such as 12 is taken whole as the
    // id, and text that is no number gives -1.
    EXPECT_EQ(DocBackFindDocByCode("0000000012342"), 1234);
    EXPECT_EQ(DocBackFindDocByCode("000000012347"), 1234);
    EXPECT_EQ(DocBackFindDocByCode("12"), 12);
    EXPECT_EQ(DocBackFindDocByCode("x"), -1);
}

class DocBackTest : public WarehouseFixture {
protected:
    // Several tests insert the same fixed ids, so the tables are emptied after each one. Rows go
    // before their headers, and the base teardown comes last, after the statements that still need
    // the fixture. Rows in other tables have to be cleaned up by the test that changed them.
    void TearDown() override {
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM CommonSpr WHERE Id = 30");
        exec("DELETE FROM Type_oper WHERE Id = 3");
        WarehouseFixture::TearDown();
    }
};

TEST_F(DocBackTest, OnlyPostedSourcesWithARestAreListed) {
    exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'POK', 'Покупатели', 0, 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')");
    struct Doc {
        int id, status, invoice;
        double kol;
    };
    // 1 posted, taken in full by a posted return; 2 posted, taken in part by
    // a draft; 3 closed; 4 an order; 5 a draft.
    for (Doc d : {Doc{1, 1, 0, 5}, Doc{2, 1, 0, 5}, Doc{3, 2, 0, 5}, Doc{4, 1, 1, 5}, Doc{5, 0, 0, 5}}) {
        // The counterparty 3/30 stands on side 1, where a return with direction '+' looks for it.
        // The section is on side 2.
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Typs, Summa, CountRow) "
             "VALUES (:Id, '10.03.2024', 3, 30, 1, 10, :S, :I, 0, 0, 1)",
             {{"Id", qx::db::Value(d.id)}, {"S", qx::db::Value(d.status)}, {"I", qx::db::Value(d.invoice)}});
        // The row gets the same id as its document, so the links written below can use one number
        // for both.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id, :Id, 1, :K, 0)",
             {{"Id", qx::db::Value(d.id)}, {"K", qx::db::Value(d.kol)}});
    }
    // The returns have their sides swapped: the section on side 1, the counterparty on side 2.
    // That alone keeps 10 and 11 out of the source list, whatever their status.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Typs, Summa, CountRow) "
         "VALUES (10, '12.03.2024', 1, 10, 3, 30, 1, 0, 0, 0, 1)");
    // Takes 5 of the 5 of document 1, so nothing is left there.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocBack, IdRowBack) VALUES (10, 10, 1, 5, 0, 1, 1)");
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Typs, Summa, CountRow) "
         "VALUES (11, '12.03.2024', 1, 10, 3, 30, 0, 0, 0, 0, 1)");
    // Takes 2 of the 5 of document 2, which leaves 3. The document stays listed whether or not a
    // draft's quantity is counted.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocBack, IdRowBack) VALUES (11, 11, 1, 2, 0, 2, 2)");
    TDocBackContext c;
    c.Direction = '+';
    c.IdTypeOper = 3;
    c.IdCounterparty = 30;
    c.DocDate = TDateTime::fromDate(2024, 3, 20);
    TDocBackMode m;
    m.KolLimit = true;
    // Here the lookup reads the real catalogue, so the statement has to fit the actual tables.
    // Names are compared exactly, letter case included.
    const TColumnExists exists = [this](const std::string& Table, const std::string& Column) {
        for (const TCatalogueField& f : CatalogueFields(*conn, Table))
            if (f.Name == Column) return true;
        return false;
    };
    TDocBackQuery q = DocBackInitQuery(m, c, exists);
    ASSERT_EQ(q.Error, "");
    // Joins the first column of the result, so the id must be selected first. The order of the
    // documents is part of the comparison too.
    auto ids = [](const TDocBackQuery& Q) {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName, Q.Sql, Q.Params).Rows) out += r[0].asString() + " ";
        return out;
    };
    // Document 1 drops out because of the limit. The closed document 3 is a valid source like a
    // posted one, while the order 4 and the draft 5 are not listed even when the limit is off.
    EXPECT_EQ(ids(q), "2 3 ");
    m.KolLimit = false;
    EXPECT_EQ(ids(DocBackInitQuery(m, c, exists)), "1 2 3 ");
    // A document id in the context narrows the list to that one document.
    c.IdDoc = 3;
    EXPECT_EQ(ids(DocBackInitQuery(m, c, exists)), "3 ");
}

// The window over a return document: the sources of the counterparty, the
// rows of one with what is left, and the quantity written into the local
// rows with the links; taking one source row twice edits one local row.
TEST_F(DocBackTest, TheWindowTakesASourceRowIntoTheLocalRowsOnce) {
    exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'POK', 'Покупатели', 0, 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')");
    for (int id : {1, 2})
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Typs, Summa, "
             "CountRow) VALUES (:Id, :N, '10.03.2024', 3, 30, 1, 10, 1, 0, 0, 0, 1)",
             {{"Id", qx::db::Value(id)}, {"N", qx::db::Value(std::to_string(100 + id))}});
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolBack, Cena, Cena_Nac, Summa) VALUES (1, 1, 1, 5, 0, 2, 3, 10)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolBack, Cena, Cena_Nac, Summa) VALUES (2, 2, 1, 5, 1, 2.5, 3, 12.5)");
    // Declared before the database so that it is destroyed after it; the directory must outlive
    // the files opened in it.
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path().string());
    local.execSql("CREATE TABLE d_back (IdRow Integer, IdLabel Integer, IdCategory Integer, name Char(50), Code Char(15), "
                  "BarCode Char(20), Ed Char(4), kol Numeric(19,3), InputKol Numeric(19,3), cena Numeric(19,6), "
                  "cena_nac Numeric(19,4), CenaV Numeric(19,7), summa Numeric(19,5), summa_nac Numeric(19,2), "
                  "SummaV Numeric(19,7), IdDocBack Integer, IdRowBack Integer, nRow Integer)");
    // The shop, the context and the mode are set before Open, which builds the list from them. The
    // form keeps only a pointer to the local database, so it is released while that database still
    // exists.
    auto* f = qx::ui::app().createForm<TfrmDocBack>("frmDocBack");
    f->Shop = shop.get();
    f->Context.Direction = '+';
    f->Context.IdTypeOper = 3;
    f->Context.IdCounterparty = 30;
    f->Context.DocDate = TDateTime::fromDate(2024, 3, 20);
    f->Local = &local;
    f->LocalTableName = "d_back";
    f->Mode.KolLimit = true;
    // One answer is used up by each question, in the order of the InputKol calls below. A further
    // question would read from an empty vector, so the list must grow along with the calls.
    std::vector<double> answers = {2, 3, 5};
    f->AskQuantity = [&](double& Value) {
        Value = answers.front();
        answers.erase(answers.begin());
        return true;
    };
    ASSERT_TRUE(f->Open());
    EXPECT_EQ(f->Docs.recordCount(), 2);
    // A scanned document code: 12 digits and a check digit.
    ASSERT_TRUE(f->FindDoc("0000000000028"));
    // Finding the document also loads its rows, so SourceRows now belongs to document 2. Its row
    // had 5 with 1 returned, which leaves 4.
    ASSERT_EQ(f->SourceRows.size(), 1u);
    EXPECT_EQ(f->SourceRows[0].IdRow, 2);
    EXPECT_DOUBLE_EQ(f->SourceRows[0].Left(), 4);
    EXPECT_EQ(f->Rows.fieldByName("CURRENT").asString(), "");
    // The second answer replaces the first and is not added to it: 2 and then 3 must give 3. A sum
    // would be 5, above the 4 left, and the call would fail.
    EXPECT_TRUE(f->InputKol());
    EXPECT_TRUE(f->InputKol());
    EXPECT_FALSE(f->InputKol());  // 5 is above the 4 left
    // The row shows what this document takes of it; the columns name the noun.
    EXPECT_EQ(f->Rows.fieldByName("CURRENT").asString(), "3");
    std::vector<std::string> titles;
    for (int i = 0; i < f->grdRows->columnCount(); ++i) titles.push_back(f->grdRows->column(i)->title());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Возвр. ранее"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "К Возвр."), titles.end());
    EXPECT_TRUE(f->Wrote);
    // The refused third answer must leave the row as it was: still one row with 3, and a sum of 3
    // * 2.5 = 7.5 at the price of the source row.
    EXPECT_EQ(local.selectValue("SELECT COUNT(*) FROM d_back").asInt64(), 1);
    EXPECT_DOUBLE_EQ(local.selectValue("SELECT kol FROM d_back").asNumber(), 3);
    EXPECT_DOUBLE_EQ(local.selectValue("SELECT summa FROM d_back").asNumber(), 7.5);
    EXPECT_EQ(local.selectValue("SELECT IdDocBack FROM d_back").asInt64(), 2);
    EXPECT_EQ(local.selectValue("SELECT IdRowBack FROM d_back").asInt64(), 2);
    EXPECT_EQ(local.selectValue("SELECT IdLabel FROM d_back").asInt64(), 1);
    // The goods item's own period: 5 days from the 10th refuse on the 20th.
    exec("UPDATE Label SET LargeKoef = 5 WHERE Id = 1");
    // The days are read from the goods item's LargeKoef: 10.03 plus 5 gives 15.03. The document of
    // 20.03 is past that date and refused, that of 14.03 is allowed.
    f->Mode.LimitKind = 3;
    f->Mode.FieldName = "LargeKoef";
    std::string error;
    EXPECT_FALSE(f->ItemPeriodAllows(f->SourceRows[0], error));
    EXPECT_EQ(error, "Допустимый дата документа для возврата по это позиции - не раньше 15.03.2024. Возврат запрещен");
    f->Context.DocDate = TDateTime::fromDate(2024, 3, 14);
    EXPECT_TRUE(f->ItemPeriodAllows(f->SourceRows[0], error));
    // Label is not emptied by the teardown, so the changed value is put back here.
    exec("UPDATE Label SET LargeKoef = NULL WHERE Id = 1");
    // The other window tests create a form under the same name, so the name is given up before the
    // release.
    f->setName("");
    f->release();
}

TEST(DocBackQuery, TheFurtherHeaderColumnsAreNamedFieldsWithOrWithoutACaption) {
    std::string out;
    // The list is split at commas, and each part at "=" into a field and a caption. Blanks around
    // both are trimmed and the field is upper-cased. "=Без поля" has no field and "x y" is not one
    // name, so both are left out; Prim2 stays with an empty caption.
    for (const TDocBackExtraColumn& c : DocBackExtraColumns(" NDoc_SF = Счет-фактура, Prim2,=Без поля, x y "))
        out += c.Field + "[" + c.Caption + "] ";
    EXPECT_EQ(out, "NDOC_SF[Счет-фактура] PRIM2[] ");
}

// The list of sources shows the further header fields the setting names, has
// "Поиск по Id" on its bar, and either grid entered offers the hot keys of
// the source documents' report under its key hints.
TEST_F(DocBackTest, TheSourcesListShowsTheNamedHeaderFieldsAndTheReportHotKeys) {
    exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'POK', 'Покупатели', 0, 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')");
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Typs, Summa, "
         "CountRow, NameSpr1) VALUES (1, '101', '10.03.2024', 3, 30, 1, 10, 1, 0, 0, 0, 1, 'Покупатель')");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolBack, Cena, Summa) VALUES (1, 1, 1, 5, 0, 2, 10)");
    std::string list;
    // Reads the current value of the setting into `list` so that it can be written back at the
    // end.
    settings.ReadString("ДОКУМЕНТ", "MainFieldListInBack", list, "", "Перечень полей документа, показываемых в возврате");
    // The second name is no column of the header table. Open must still succeed and show the first
    // field, so an unknown name may not reach the statement.
    ASSERT_TRUE(settings.WriteValue("ДОКУМЕНТ", "MainFieldListInBack", "NameSpr1=Покупатель,NOSUCHFIELD",
                                    "Перечень полей документа, показываемых в возврате"));
    // The report hangs under parent 53, the same code the window's preview button asks for in the
    // source documents' list.
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, HotKey) VALUES (5301, 53, 'Накладная', 'n.frf', "
         "'Ctrl+F6')");
    shop->UseHotKeyOnReports = true;
    user.ReportRights.SetText(",5301,");
    auto* f = qx::ui::app().createForm<TfrmDocBack>("frmDocBack");
    f->Shop = shop.get();
    f->Context.Direction = '+';
    f->Context.IdTypeOper = 3;
    f->Context.IdCounterparty = 30;
    f->Context.DocDate = TDateTime::fromDate(2024, 3, 20);
    // No local table is set: listing sources does not need one, only taking a quantity does.
    ASSERT_TRUE(f->Open());
    TcsColumn* buyer = nullptr;
    // The column is searched by field name, as its position depends on the columns before it. The
    // cast gives null for a column of another class, which the assertion then catches.
    for (int i = 0; i < f->grdDocs->columnCount(); ++i)
        if (f->grdDocs->column(i)->fieldName() == "NAMESPR1") buyer = dynamic_cast<TcsColumn*>(f->grdDocs->column(i));
    ASSERT_NE(buyer, nullptr);
    EXPECT_EQ(buyer->title(), "Покупатель");
    EXPECT_EQ(f->Docs.fieldByName("NAMESPR1").asString(), "Покупатель");
    EXPECT_EQ(f->btnFindById->caption(), "Поиск по Id");
    for (TqxDBGrid* g : {f->grdRows, f->grdDocs}) {
        // Entering a grid fills that grid's own popup menu and makes the key bar show it. Exactly
        // one entry is expected under "Дополнительно", so reports must not pile up there.
        f->GridEntered(g);
        qx::ui::MenuItem* reports = nullptr;
        for (qx::ui::MenuItem* m : (g == f->grdRows ? f->pppRows : f->pppDocs)->items().items())
            if (m->caption() == "Дополнительно") reports = m;
        ASSERT_NE(reports, nullptr);
        ASSERT_EQ(reports->items().size(), 1u);
        EXPECT_EQ(reports->items()[0]->caption(), "Накладная");
        EXPECT_EQ(f->KeyBar->SourcePopupMenu.get(), g == f->grdRows ? f->pppRows : f->pppDocs);
    }
    f->setName("");
    f->release();
    shop->UseHotKeyOnReports = false;
    exec("DELETE FROM ListReports WHERE Id = 5301");
    ASSERT_TRUE(settings.WriteValue("ДОКУМЕНТ", "MainFieldListInBack", list,
                                    "Перечень полей документа, показываемых в возврате"));
}

// A source row's price in another currency: converted through the base
// currency at the two rates of the document's day; the same currency keeps
// it; without currencies the prices stay.
TEST_F(DocBackTest, ANewRowsPriceIsConvertedIntoTheDocumentsCurrency) {
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, "
         "2, 2)");
    // Formula turns an amount in the currency into the base currency and FormulaV turns it back,
    // with CURS as the day's rate.
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) VALUES (2, "
         "'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) VALUES (3, "
         "'EUR', 'Евро', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    const TDateTime day = TDateTime::fromDate(2024, 3, 20);
    ASSERT_TRUE(currency.SetRate(2, day, 80));
    ASSERT_TRUE(currency.SetRate(3, day, 100));
    // Each case starts from the prices 5 and 10. For 2 to 3, 10 * 80 = 800 in the base currency
    // and 800 / 100 = 8 in the document's. For 2 to 2 the 10 stays, but the base price is still
    // worked out anew as 800 and the given 5 is dropped. A currency of 0 on either side leaves
    // both prices untouched.
    const struct {
        int source, doc;
        double cena, cenaV;
    } cases[] = {{2, 3, 800, 8}, {2, 2, 800, 10}, {0, 3, 5, 10}, {2, 0, 5, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + "->" + std::to_string(c.doc));
        const TDocBackPrice p = DocBackNewRowPrice(MainConnectionName, c.source, c.doc, day, 5, 10);
        EXPECT_DOUBLE_EQ(p.Cena, c.cena);
        EXPECT_DOUBLE_EQ(p.CenaV, c.cenaV);
    }
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
}

// Ctrl+N asks a code and lists that document alone ("0" all again, a code
// of none says so); a row taken in full is refused with the quantity limit.
TEST_F(DocBackTest, ADocumentAskedByItsCodeIsListedAloneAndAFullyTakenRowIsRefused) {
    exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'POK', 'Покупатели', 0, 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')");
    for (int id : {1, 2})
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Typs, Summa, "
             "CountRow) VALUES (:Id, :N, '10.03.2024', 3, 30, 1, 10, 1, 0, 0, 0, 1)",
             {{"Id", qx::db::Value(id)}, {"N", qx::db::Value(std::to_string(100 + id))}});
    // The row of document 1 was returned in full, 5 of 5, while that of document 2 is untouched.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolBack, Cena, Summa) VALUES (1, 1, 1, 5, 5, 2, 10)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolBack, Cena, Summa) VALUES (2, 2, 1, 5, 0, 2, 10)");
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path().string());
    auto* f = qx::ui::app().createForm<TfrmDocBack>("frmDocBack");
    f->Shop = shop.get();
    f->Context.Direction = '+';
    f->Context.IdTypeOper = 3;
    f->Context.IdCounterparty = 30;
    f->Context.DocDate = TDateTime::fromDate(2024, 3, 20);
    f->Local = &local;
    // The table is named but not created in this database. The only InputKol call of this test is
    // refused before a row would be written.
    f->LocalTableName = "d_back";
    f->BaseCaption = "Покупатели Покупатель";
    // The answers are used in turn: the first is a 13-digit code and gives id 1, the second is
    // short and is the id itself, and the empty one stands for a cancelled question. The question
    // starts out with "0", the code for all documents.
    std::vector<std::string> codes = {"0000000000011", "99", ""};
    f->AskDocCode = [&](std::string& Text) {
        EXPECT_EQ(Text, "0");
        Text = codes.front();
        codes.erase(codes.begin());
        return !Text.empty();
    };
    ASSERT_TRUE(f->Open());
    EXPECT_EQ(f->Docs.recordCount(), 2);
    // The handler takes the key by reference, so it needs a variable and not a literal.
    qx::ui::KeyCode key = 'N';
    f->OnKeyDown(f, key, qx::ui::shift::Ctrl);
    EXPECT_EQ(f->Docs.recordCount(), 1);
    EXPECT_EQ(f->Docs.fieldByName("ID").asInteger(), 1);
    EXPECT_EQ(f->caption(), "Покупатели Покупатель. Документ с Id =1");
    // Everything of the row was returned already.
    f->Mode.KolLimit = true;
    boxes.clear();
    // The rest is 5 - 5 = 0, so the refusal comes before a quantity is asked; AskQuantity is not
    // even set here.
    EXPECT_FALSE(f->InputKol());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Весь товар по данной позиции уже возвращен"}));
    boxes.clear();
    f->FindDocById();
    // An unknown id leaves the list empty and does not fall back to all documents; the next,
    // cancelled question brings them back.
    EXPECT_EQ(f->Docs.recordCount(), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Не найден документ для Возвр. c Id = 99"}));
    f->FindDocById();  // cancelled: all again
    EXPECT_EQ(f->Docs.recordCount(), 2);
    EXPECT_EQ(f->caption(), "Покупатели Покупатель");
    // F7: the search dialog's number page finds document 102; a number of
    // none stays where it was and says so.
    for (const char* number : {"102", "999"}) {
        SCOPED_TRACE(number);
        // Puts the cursor on document 1, so that a failed search can be seen to leave it there and
        // a successful one to move it to 2.
        f->Docs.first();
        // The reaction is registered first, because the key press below opens the dialog and
        // returns only after it has closed.
        qx::ui::app().responder().whenShown("frmReestrSearch").action([number](qx::ui::Form& d) {
            auto& dlg = dynamic_cast<TfrmReestrSearch&>(d);
            // The dialog serves other lists as well; over the sources its pages for the currency
            // sum and the first counterparty are hidden.
            EXPECT_FALSE(dlg.tsSummaV->tabVisible());
            EXPECT_FALSE(dlg.tsKontrAgent1->tabVisible());
            dlg.SetActivePage(TReestrSearchPage::NDoc);
            dlg.edtNDoc->setText(number);
        }).result(qx::ui::mr::Ok);
        boxes.clear();
        qx::ui::KeyCode f7 = qx::ui::vk::F7;
        f->OnKeyDown(f, f7, qx::ui::shift::None);
        if (std::string(number) == "102") {
            EXPECT_EQ(f->Docs.fieldByName("ID").asInteger(), 2);
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(f->Docs.fieldByName("ID").asInteger(), 1);
            EXPECT_EQ(boxes, (std::vector<std::string>{"Элемент не найден"}));
        }
    }
    // The navigator's preview asks for the source document's report.
    boxes.clear();
    f->nav->BtnClick(nbPreview1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Отчет с кодом 53 не найден в списке отчетов"}));
    f->setName("");
    f->release();
}

// Under batch accounting the source's batch rows are offered (scheme 1:
// those of the side's section); a batch row taken is linked by its own id
// and its document row, and taken again edits the same local row.
TEST_F(DocBackTest, BatchRowsOfASourceAreTakenWithTheirBatchLink) {
    // The teardown does not empty this table, so the test clears it before and after.
    exec("DELETE FROM DocByBatch");
    // Both sides of this document are sections, 10 and 11, which lets the section choose between
    // the batch rows.
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Typs, Summa, "
         "CountRow) VALUES (7, '7', '10.03.2024', 1, 10, 1, 11, 1, 0, 0, 0, 1)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolBack, Cena, Summa) VALUES (70, 7, 1, 5, 1, 2, 10)");
    // The batch rows split document row 70: 3 and 2 make its 5, and the 1 already returned belongs
    // to batch 91.
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabel, IdLabelByBatch, Kol, KolBack, IdSection) VALUES "
         "(701, 7, 70, 1, 91, 3, 1, 10)");
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabel, IdLabelByBatch, Kol, KolBack, IdSection) VALUES "
         "(702, 7, 70, 1, 92, 2, 0, 11)");
    std::string error;
    TDocBackRowsKind kind;
    kind.ByBatch = true;
    std::vector<TDocBackSourceRow> rows = DocBackSourceRows(MainConnectionName, 7, "Back", error, kind);
    ASSERT_EQ(error, "");
    ASSERT_EQ(rows.size(), 2u);
    // Adding the ids checks that both rows came without fixing their order.
    EXPECT_EQ(rows[0].IdRow + rows[1].IdRow, 701 + 702);
    kind.IdSection = 10;
    rows = DocBackSourceRows(MainConnectionName, 7, "Back", error, kind);
    ASSERT_EQ(rows.size(), 1u);
    const TDocBackSourceRow& r = rows[0];
    EXPECT_EQ(r.IdRow, 701);
    EXPECT_EQ(r.IdRowDoc, 70);
    EXPECT_EQ(r.IdLabelByBatch, 91);
    // What is left is counted on the batch row, 3 - 1 = 2, not on the document row, where it would
    // be 4. The price comes from the document row, as the batch rows are inserted without one.
    EXPECT_DOUBLE_EQ(r.Left(), 2);
    EXPECT_DOUBLE_EQ(r.Cena, 2);
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path().string());
    local.execSql("CREATE TABLE d_batch (IdRow Integer, IdLabel Integer, IdCategory Integer, name Char(50), Code "
                  "Char(15), BarCode Char(20), Ed Char(4), kol Numeric(19,3), InputKol Numeric(19,3), cena "
                  "Numeric(19,6), cena_nac Numeric(19,4), CenaV Numeric(19,7), summa Numeric(19,5), summa_nac "
                  "Numeric(19,2), SummaV Numeric(19,7), IdDocBack Integer, IdRowBack Integer, IdRowBackBatch Integer, "
                  "IdLabelByBatch Integer, nRow Integer)");
    // As in the window, a second take sets the quantity and does not add to it: 1 becomes 2. Added
    // up it would be 3, which is over the 2 left and refused by the third call.
    ASSERT_TRUE(DocBackTakeRow(local, "d_batch", "Back", r, 1, 2, error)) << error;
    ASSERT_TRUE(DocBackTakeRow(local, "d_batch", "Back", r, 2, 2, error)) << error;
    EXPECT_FALSE(DocBackTakeRow(local, "d_batch", "Back", r, 3, 2, error));
    EXPECT_EQ(error, "Количество возвращено не может быть больше 2");
    EXPECT_EQ(local.selectValue("SELECT COUNT(*) FROM d_batch").asInt64(), 1);
    // With batches IdRowBack holds the document row (70) and the batch row's own id (701) goes to
    // IdRowBackBatch. The quantity of 2 shows that the refused call changed nothing.
    EXPECT_EQ(local.selectValue("SELECT IdDocBack || '/' || IdRowBack || '/' || IdRowBackBatch || '/' || "
                                "IdLabelByBatch || '/' || kol FROM d_batch")
                  .asString(),
              "7/70/701/91/2");
    exec("DELETE FROM DocByBatch");
}

} // namespace
