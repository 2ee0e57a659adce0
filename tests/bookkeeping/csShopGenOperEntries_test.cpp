// The typical operation of a document, its rows and the entries they make.

#include "bookkeeping/csShopGenOper.h"

#include "core/data/csViewQuery.h"
#include "documents/DocumentsFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Takes the entry generator through its steps one at a time, without a whole run: a pair of codes
// and a date give the typical operation, its rows are loaded and evaluated, and the entries gather
// in the generator's Entries. The chart of accounts and two documents are inserted once for the
// suite, while the protocol path and the caches are set anew before each test. A test that needs a
// document opens it with openDocument first, because formulas and the book are worked out from the
// current document. Messages are checked by reading the protocol file back.
class GenOperEntriesTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Document 881 joins two objects of book 1, while 882 joins one of book 1 with one of book
        // 2, so only the first yields a single book. Of the accounts, 62 demands an analytic of
        // type 802, 001 is off-balance and 99 is closed; the cases below rest on these differences
        // from the plain account 41.
        db->exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, IdBuhBook) VALUES (801, '41', 'Склад', 1, 0, 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, IdBuhBook) VALUES (802, '6201', 'Покупатели', 0, 0, 3, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, IdBuhBook) VALUES (806, '62', 'Прочие', 0, 0, 3, 2)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (812, 802, 'K1', 'Покупатель')",
            "INSERT INTO BuhPlan (Id, Name) VALUES (1, 'Основной')",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга 1', 1, 0)",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (2, 'Книга 2', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (861, 1, '41', 'Товары', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, IsAnalitic, Analitic) "
            "VALUES (862, 1, '62', 'Покупатели', 1, 1, 1, 802)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (863, 1, '001', 'Аренда', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (864, 1, '99', 'Закрыт', 0, 1)",
            "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, IdSpr2, Summa, Status, Prim) "
            "VALUES (881, '01.07.2024', '7', 801, 802, 812, 100, 1, 'Продажа')",
            "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Status) "
            "VALUES (882, '01.07.2024', '8', 801, 806, 100, 1)",
        });
        // The pairs overlap on purpose. 41/62 is a beginning of both 41/6205 and 4101/62, and 875
        // and 876 share 55/66 with periods that overlap from 01.06.2024 to 31.12.2024.
        const char* codop[] = {
            "871, '41', '6205', '01.01.2024', '31.12.2024'", "873, '4101', '62', '01.01.2024', '31.12.2024'",
            "874, '1', '2', '01.01.2024', '31.12.2024'",    "875, '55', '66', '01.01.2024', '31.12.2024'",
            "876, '55', '66', '01.06.2024', '31.12.2025'",  "877, '41', '62', '01.01.2024', '31.12.2024'",
        };
        for (const char* c : codop)
            db->exec({std::string("INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (") + c + ")"});
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        gen().ProtocolFileName = protocolFile();
        gen().ResetRunCaches();
    }
    TcsShopGenOper& gen() { return shop->Service<TcsShopGenOper>(); }
    std::string protocolFile() const { return (dir.path() / "GO.prt").string(); }
    std::string protocol() const {
        // A missing file reads as an empty string, because the stream fails to open and nothing is
        // copied. Cases that expect no message rely on this after removing the file.
        std::ifstream in(protocolFile());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The connection and the query are set before open(), and the list must have a row before it
    // becomes the current document. The caller owns List and keeps it alive while entries are
    // made. A failed assertion returns from this helper alone; the test itself goes on.
    void openDocument(TcsViewQuery& List, int Id) {
        List.SetSQLConnection(conn);
        gen().SetDocumentList(List, "(Main.Id = " + std::to_string(Id) + ")");
        List.open();
        ASSERT_FALSE(List.isEmpty());
        gen().SetCurrentDocument(List);
        gen().Entries.clear();
    }

    qx::test::TempDir dir;
};

// 41/6205 finds 871 exactly although 877 also begins it, and both end dates of the period count as
// inside. 4101/6201 has no exact row, so 873 (4101/62) beats the shorter 877 (41/62); on
// 01.01.2025 both have ended and the result is 0 without an error. 12/21 gets 0 too, although 874
// holds their first characters. Two equally good rows also give 0, but with a text naming them.
TEST_F(GenOperEntriesTest, TheTypicalOperationIsTheExactPairElseTheLongestBeginnings) {
    const struct {
        const char* dt;
        const char* kt;
        TDateTime date;
        int id;
        const char* error;
    } cases[] = {
        {"41", "6205", date(2024, 7, 1), 871, ""},
        {"41", "6205", date(2024, 1, 1), 871, ""},
        {"41", "6205", date(2024, 12, 31), 871, ""},
        {"4101", "6201", date(2024, 7, 1), 873, ""},
        {"12", "21", date(2024, 7, 1), 0, ""},
        {"55", "66", date(2024, 7, 1), 0,
         "Невозможно однозначно определить типовую операцию проводок по дебету <55>, по кредиту <66> c датой документа "
         "01.07.2024. Типовые операции: 875, 876"},
        {"5501", "6601", date(2024, 7, 1), 0,
         "Невозможно однозначно определить типовую операцию проводок по дебету <5501>, по кредиту <6601> c датой "
         "документа 01.07.2024. Типовые операции: 875,876,"},
        {"4101", "6201", date(2025, 1, 1), 0, ""},
    };
    for (const auto& c : cases) {
        const TcsShopGenOper::TTypicalOper t = gen().FindTypicalOper(c.dt, c.kt, c.date);
        EXPECT_EQ(t.Id, c.id) << c.dt << "/" << c.kt;
        EXPECT_EQ(t.ErrorText, c.error) << c.dt << "/" << c.kt;
    }
}

// AddEntry returns true when it found an error, which is not the same as refusing the entry: a
// closed account, a missing analytic or an empty credit against a balance debit is reported and
// the entry still stands. The unknown account 77 leaves none. An off-balance debit needs no credit
// account.
TEST_F(GenOperEntriesTest, AnEntryIsCheckedAgainstTheChartAndMergedWithItsTwin) {
    TcsViewQuery list;
    openDocument(list, 881);
    const struct {
        const char* name;
        const char* dt;
        const char* dtCode;
        const char* ktCode;
        const char* kt;
        bool error;
        std::vector<std::string> messages;
        int entries;
    } cases[] = {
        {"balance pair with the analytic of the document", "41", "", "K1", "62", false, {}, 1},
        {"balance debit, empty credit", "41", "", "", "", true,
         {" Не указан кредитовый счет", " Балансовые счета не должны корреспондировать с забалансовыми"}, 1},
        {"off-balance debit, empty credit", "001", "", "", "", false, {}, 1},
        {"no account on the debit side", "0000", "", "K1", "62", false, {}, 1},
        {"unknown account", "77", "", "K1", "62", true,
         {" Дебетовый счет \"77\" не найден в плане счетов", " Не указан дебетовый счет"}, 0},
        {"closed account", "99", "", "K1", "62", true,
         {" Дебетовый счет \"99\" закрыт и не может быть использован в проводках"}, 1},
        {"analytic not found", "41", "", "ZZ", "62", true,
         {" Счет \"62\" аналитический. Код аналитики по кредиту не вычислен"}, 1},
    };
    const std::string caption = gen().DocCaption();
    for (const auto& c : cases) {
        // The protocol is compared whole, so the messages of the previous case have to go first.
        std::filesystem::remove(protocolFile());
        gen().Entries.clear();
        gen().FormulaError = false;
        gen().NRound = 2;
        EXPECT_EQ(gen().AddEntry(c.dt, c.dtCode, 0, "Проводка", c.ktCode, c.kt, Currency(10)), c.error) << c.name;
        std::string expected;
        for (const std::string& m : c.messages) expected += caption + "\r" + m + "\n";
        EXPECT_EQ(protocol(), expected) << c.name;
        EXPECT_EQ(gen().Entries.size(), static_cast<size_t>(c.entries)) << c.name;
    }
    // The analytic of the document's reference, in book 1 of both objects.
    gen().Entries.clear();
    gen().AddEntry("41", "", 0, "Проводка", "K1", "62", Currency(10));
    ASSERT_EQ(gen().Entries.size(), 1u);
    const TcsShopGenOper::TEntry& e = gen().Entries[0];
    EXPECT_EQ(e.DtSchet, 861);
    EXPECT_EQ(e.KtSchet, 862);
    EXPECT_EQ(e.KtAnalitic, 812);
    EXPECT_EQ(e.IdBook, 1);
    // The key starts with five fields of ten characters, padded on the right: debit account, debit
    // analytic, credit account, credit analytic and book. A side without an analytic writes 0.
    EXPECT_EQ(e.Key.substr(0, 50), "861       0         862       812       1         ");

    // Twins become one entry, rounded after each addition.
    gen().Entries.clear();
    // NRound is still 2 from the loop. 10.251 is kept as 10.25, adding 0.104 gives 10.354, and
    // that rounds to 10.35; rounding once at the end would start from 10.355 instead. The third
    // call differs in its name alone, which is enough for a separate entry.
    gen().AddEntry("41", "", 0, "Проводка", "K1", "62", *Currency::parse("10.251"));
    gen().AddEntry("41", "", 0, "Проводка", "K1", "62", *Currency::parse("0.104"));
    gen().AddEntry("41", "", 0, "Другая", "K1", "62", Currency(1));
    ASSERT_EQ(gen().Entries.size(), 2u);
    EXPECT_EQ(gen().Entries[0].Summa.toString(), "10.35");
}

TEST_F(GenOperEntriesTest, ObjectsOfTwoBooksLeaveTheEntryWithoutABook) {
    TcsViewQuery list;
    openDocument(list, 882);
    // The two objects belong to books 1 and 2, so the book comes out as 0. A book leads to its
    // chart of accounts, which is why 41 is then reported as not found although the chart of both
    // books has it.
    EXPECT_TRUE(gen().AddEntry("41", "", 0, "Проводка", "", "001", Currency(10)));
    const std::string p = protocol();
    EXPECT_NE(p.find(gen().DocCaption() + "\r Ошибка при вычислении кода бухгалтерской книги: 0\n"), std::string::npos) << p;
    EXPECT_NE(p.find(" Дебетовый счет \"41\" не найден в плане счетов"), std::string::npos) << p;
    EXPECT_TRUE(gen().Entries.empty());
}

TEST_F(GenOperEntriesTest, RowsOfATypicalOperationMakeTheDocumentsEntries) {
    exec("DELETE FROM Codopa");
    // The doubled quotes leave the formula '6' + '2', so the credit account is computed as 62, and
    // KT_CODE takes K1 from the document's reference 812. The sum is 100 * 0.5 = 50.
    exec("INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_SchetF, Kt_CodeF, Formula, NRound) "
         "VALUES (1, 871, 'Реализация [MAIN.NDOC]', '41', '''6'' + ''2''', 'KT_CODE', 'MAIN.SUMMA * 0.5', 2)");
    exec("INSERT INTO Codopa (Id, IdParent, IsCommonScript, CommonScript, NRound) VALUES (2, 871, 1, "
         "'BEGIN' || ASCII_CHAR(10) || 'SUMMA := 20; DT_SCHET := ''41''; KT_SCHET := ''62''; KT_CODE := ''K1'';' || "
         "ASCII_CHAR(10) || 'PRIM := ''Скрипт''; AddProvodka;' || ASCII_CHAR(10) || 'END', 2)");
    TcsViewQuery list;
    openDocument(list, 881);
    const std::vector<TcsShopGenOper::TOperRow>& rows = gen().LoadOperRows(871);
    ASSERT_EQ(rows.size(), 2u);
    for (const TcsShopGenOper::TOperRow& row : rows) {
        if (row.IsCommonScript == 1) {
            gen().EvalCommonScript(row);
        } else {
            EXPECT_EQ(TcsShopGenOper::RowSourcePrefix(row.Formula), "MAIN.");
            gen().SetCurrentDocument(list);
            gen().EvalOperRow(row);
        }
    }
    EXPECT_FALSE(gen().DocError) << protocol();
    ASSERT_EQ(gen().Entries.size(), 2u) << protocol() << gen().Entries[0].Name << " " << gen().Entries[0].Summa.toString();
    EXPECT_EQ(gen().Entries[0].Name, "Реализация 7");
    EXPECT_EQ(gen().Entries[0].Summa.toString(), "50");
    EXPECT_EQ(gen().Entries[0].KtAnalitic, 812);
    EXPECT_EQ(gen().Entries[1].Name, "Скрипт");
    EXPECT_EQ(gen().Entries[1].Summa.toString(), "20");

    // Without a typical operation only the setting gives the default row.
    EXPECT_TRUE(gen().LoadOperRows(0).empty());
    // Rows for 0 were already asked for just above, so the caches are dropped before the same
    // question is put under the changed setting.
    gen().ResetRunCaches();
    gen().DO_ALL_GENOPER = true;
    ASSERT_EQ(gen().LoadOperRows(0).size(), 1u);
    EXPECT_EQ(gen().LoadOperRows(0)[0].NameOper, "[Main.Prim]");
    gen().DO_ALL_GENOPER = false;
}

// A row's book and name by their formulas where the plain values are empty;
// a sum that rounds to nothing makes no entry; a sum that cannot be
// evaluated marks the document and leaves the accounts unread.
TEST_F(GenOperEntriesTest, ARowsFormulasStandInForItsEmptyBookAndNameAndAFailedSumStopsTheRow) {
    // The row names its own book, so document 882, whose objects agree on none, still gets
    // entries: 3 - 2 gives book 1. Both books use chart 1, so account 41 is found in either.
    const struct {
        const char* name;
        const char* formula;
        const char* dtSchet;
        const char* bookFormula;
        bool docError;
        const char* entry;  // "book name sum", or "" for none
    } cases[] = {
        {"the book by its formula", "MAIN.SUMMA", "41", "3 - 2", false, "1 Продажа 8 100"},
        {"the second book by its formula", "MAIN.SUMMA", "41", "2", false, "2 Продажа 8 100"},
        {"a sum rounded to nothing", "0.004", "41", "1", false, ""},
        {"a failed sum", "SELECT CAST('x' AS INTEGER) FROM RDB$DATABASE", "77", "1", true, ""},
    };
    TcsViewQuery list;
    openDocument(list, 882);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(protocolFile());
        gen().Entries.clear();
        gen().DocError = false;
        TcsShopGenOper::TOperRow row;
        row.NameOperF = "'Продажа ' + MAIN.NDOC";
        row.Dt_Schet = c.dtSchet;
        row.Kt_Schet = "62";
        row.Kt_Code = "K1";
        row.Formula = c.formula;
        row.IdBookFormula = c.bookFormula;
        gen().EvalOperRow(row);
        EXPECT_EQ(gen().DocError, c.docError) << protocol();
        if (*c.entry) {
            ASSERT_EQ(gen().Entries.size(), 1u) << protocol();
            const TcsShopGenOper::TEntry& e = gen().Entries[0];
            EXPECT_EQ(std::to_string(e.IdBook) + " " + e.Name + " " + e.Summa.toString(), c.entry);
            EXPECT_EQ(e.KtAnalitic, 812);
        } else {
            EXPECT_TRUE(gen().Entries.empty());
        }
        // Account 77 is in no chart, so looking it up would have written this text; its absence
        // shows that the failed sum stopped the row first.
        EXPECT_EQ(protocol().find("Дебетовый счет"), std::string::npos) << protocol();
    }
}

// The prefix comes back in upper case and includes the dot. Matching up to the dot keeps
// MAINWITHOPL. from being taken for MAIN. and DOC_Z. for DOC.; where two sources are named,
// DOCOPL1. decides because it stands first.
TEST(GenOperRowSource, TheFirstSourceNamedInTheSumFormulaDecides) {
    const std::pair<const char*, const char*> cases[] = {
        {"MAIN.SUMMA", "MAIN."},           {"doc.summa * 2", "DOC."},
        {"DOCOPL1.SUMMA + DOC.SUMMA", "DOCOPL1."}, {"DOC_Z.SUMMA", "DOC_Z."},
        {"MAINSTORNO2.SUMMA", "MAINSTORNO2."}, {"MAINWITHOPL.SUMMA", "MAINWITHOPL."},
    };
    for (const auto& [formula, prefix] : cases) EXPECT_EQ(TcsShopGenOper::RowSourcePrefix(formula), prefix) << formula;
}

} // namespace
