// The entry generator's settings, protocol files and the evaluation of the
// formulas of typical operations over a document.

#include "bookkeeping/csShopGenOper.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/Module.h"

#include "core/data/csViewQuery.h"
#include "documents/DocumentsFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the entry generator against a real database and compares its settings, file lines and
// formula results with exact expected text. The suite inserts its reference rows, one document and
// two procedures once. Each test then works through the generator of the shop and points its
// protocol at a temporary directory. Tests that need a document call openDocument, which makes
// document 931 the current one before a caption is built or a formula evaluated. Because the rows
// and settings outlive a single test, a test that changes them puts them back at its end.
class GenOperTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Document 931 is worth 1000, split into lines of 600 and 400, so a sum over its lines can
        // be told from a single line. Its Prim holds an apostrophe and the text of a DELETE call,
        // which must come through a formula as plain text. Type 901 is the first side of the
        // document and type 902 the second.
        db->exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, IdBuhBook) "
            "VALUES (901, '41.1', 'Склад', 1, 0, 1, 2)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (902, '62', 'Покупатели', 0, 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (911, 901, 'skl-a', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (912, 902, 'K-7', 'Покупатель')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (921, 'Реализация', '-', 0)",
            "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Summa, Status, "
            "NameType1, NameSpr1, NameType2, NameSpr2, Prim) "
            "VALUES (931, '05.03.2024', '15', 901, 911, 902, 912, 921, 1000, 1, "
            "'Склад', 'Склад А', 'Покупатели', 'Покупатель', 'O''Brien; SqlSelect(''delete from Main'')')",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (941, 931, 0, 2, 600)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (942, 931, 0, 1, 400)",
            "INSERT INTO BuhPlanSchet (Id, Schet, Name) VALUES (951, '41.1', 'Товары')",
            // A selectable procedure reads; an executable one might write.
            "CREATE PROCEDURE GO_DOC_SUM (IDDOC INTEGER) RETURNS (N INTEGER, S NUMERIC(15,4)) AS BEGIN "
            "SELECT COUNT(*), SUM(Summa) FROM Doc WHERE IdDoc = :IDDOC INTO :N, :S; SUSPEND; END",
            "CREATE PROCEDURE GO_DOC_WRITE (IDDOC INTEGER) RETURNS (S INTEGER) AS BEGIN "
            "DELETE FROM Doc WHERE IdDoc = :IDDOC; S = 1; END",
        });
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // Set after the base SetUp, because gen() goes through the shop. The fixed name lets the
        // tests read the protocol back from a known path.
        gen().ProtocolFileName = (dir.path() / "GO_05032024_101500.prt").string();
    }
    TcsShopGenOper& gen() { return shop->Service<TcsShopGenOper>(); }
    // A file that was never written reads as an empty string, so comparing with "" also checks
    // that nothing was logged.
    std::string protocol() const {
        std::ifstream in(gen_protocol());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string gen_protocol() const { return (dir.path() / "GO_05032024_101500.prt").string(); }
    // The documents list of a run, on document 931.
    void openDocument(TcsViewQuery& List) {
        // An ASSERT in this helper leaves only the helper, not the test that called it; without a
        // document the test would still run on and fail at its next checks.
        List.SetSQLConnection(conn);
        gen().SetDocumentList(List, "(Main.Id = 931)");
        List.open();
        ASSERT_FALSE(List.isEmpty());
        gen().SetCurrentDocument(List);
    }

    // GoogleTest builds a new fixture object for each test, so each test gets its own directory
    // member.
    qx::test::TempDir dir;
};

TEST_F(GenOperTest, AFreshDatabaseGetsTheEighteenSettings) {
    // The business object makes its generator as it loads the settings.
    makeShop();
    // With the section gone, loading the settings has to create every row anew with its default,
    // whatever earlier tests stored.
    exec("DELETE FROM CommonSetting WHERE Section = 'ГЕНЕРАЦИЯ_ПРОВОДОК'");
    // The cache is reloaded so that the generator sees the deletion, which went to the table
    // directly.
    settings.LoadCache();
    shop->LoadSettingsAndModules();
    ASSERT_NE(shop->ShopGenOper, nullptr);
    EXPECT_EQ(shop->ShopGenOper, &gen());
    // Ids have to rise strictly from row to row, so the order of the table below is part of what
    // is tested.
    int64_t previous = 0;
    const struct {
        const char* key;
        const char* value;
        int type;
        const char* caption;
    } rows[] = {
        {"AutoGenOperByDoc", "Нет", 0, "Авто - генерация проводок по документам при их изменении"},
        {"AutoGenOperByCloseDoc", "Нет", 0, "Авто - генерация проводок по документам при их закрытии"},
        {"MinStatusForGenOper", "1", 6, "Минимальный статус документов для генерации проводок"},
        {"UseBuhState", "Нет", 0, "Использовать флаг актуальности проводок по документу"},
        {"ManualOperInManyBook", "Нет", 0, "Разрешен ручной ввод проводок по документу в несколько книг"},
        {"WriteDocActionInGenOper", "Нет", 0, "Записывать генерацию проводок в историю изменения документа"},
        {"WriteDocActionInAutoGO", "Нет", 0, "Записывать авто-генерацию проводок в историю изменения документа"},
        {"DoGenOperByInvoice", "Нет", 0, "Генерировать проводки по заказам"},
        {"GROUP_BY_DOC_ROW", "NDS", 1, "Группировка строк документов"},
        {"SUM_DOC_ROW", "SUMMA", 1, "Поля для суммирования строк документа"},
        {"GROUP_BY_OPL_DOC", "", 1, "Группировка документов оплаты"},
        {"SUM_DOC_OPL_DOC", "SUMMA", 1, "Поля для суммирования документов оплаты"},
        {"DO_ALL_GENOPER", "Нет", 0, "Генерировать проводки по ненастроенным корреспонденциям"},
        {"DoAllGenOperByInvoice", "Нет", 0,
         "Генерировать проводки по заказам при генерации проводок по ненастроенным корреспонденциям"},
        {"IsCalcBookByIdSubject", "Нет", 0, "Брать книгу проводок из справочника субъектов хозяйствования"},
        {"LookIdentityOper", "Нет", 0, "Проверять идентичность проводок после генерации"},
        {"CheckSchetsInOper", "Нет", 0, "Проверять идентичность оборотов по закрытым счетам"},
        {"CountDayForQuery", "31", 2, "Количество дней периода для открытия вспомогательных запросов"},
    };
    // The columns of a setting row are read by position: 0 is the id, 1 the value, 2 the caption
    // and 3 the type.
    for (const auto& r : rows) {
        const TSelectedRows row = settingRow("ГЕНЕРАЦИЯ_ПРОВОДОК", r.key);
        // A fatal check, because the lines below index the first row.
        ASSERT_FALSE(row.Empty()) << r.key;
        EXPECT_EQ(row.Rows[0][1].asString(), r.value) << r.key;
        EXPECT_EQ(row.Rows[0][2].asString(), r.caption) << r.key;
        EXPECT_EQ(row.Rows[0][3].asInt64(), r.type) << r.key;
        EXPECT_LT(previous, row.Rows[0][0].asInt64()) << r.key;  // in the table's order
        previous = row.Rows[0][0].asInt64();
    }
    // The loop finds missing rows; this count finds extra ones.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSetting WHERE Section = 'ГЕНЕРАЦИЯ_ПРОВОДОК'").asInt64(), 18);
    // The default CountDayForQuery of 31 is used as it stands.
    EXPECT_EQ(gen().QueryWindowDays(), 31);
    EXPECT_GT(gen().BuhOperNameLength, 0);
    EXPECT_GT(gen().SchetLength, 0);
    EXPECT_GT(gen().CommonSprCodeLength, 0);

    // A database that compares entries compares closed accounts' turnovers
    // too; a stored 0 days is taken as 30.
    exec("DELETE FROM CommonSetting WHERE Section = 'ГЕНЕРАЦИЯ_ПРОВОДОК' AND VarName = 'CHECKSCHETSINOPER'");
    // The direct DELETE bypassed the cache again. CheckSchetsInOper has to be absent here, since a
    // stored "Нет" would be read instead of a new default being worked out.
    settings.LoadCache();
    // With this "Да" in place, the next ReadSettings creates CheckSchetsInOper as "Да", where the
    // first load created it as "Нет".
    ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "LookIdentityOper", "Да", ""));
    ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "CountDayForQuery", "0", ""));
    ASSERT_TRUE(gen().ReadSettings(settings));
    EXPECT_TRUE(gen().CheckSchetsInOper);
    EXPECT_EQ(settingRow("ГЕНЕРАЦИЯ_ПРОВОДОК", "CheckSchetsInOper").Rows[0][1].asString(), "Да");
    // The field keeps the stored 0; only QueryWindowDays replaces it, with 30.
    EXPECT_EQ(gen().CountDayForQuery, 0);
    EXPECT_EQ(gen().QueryWindowDays(), 30);
    // Restores both defaults for the tests that share this database.
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "LookIdentityOper", "Нет", "");
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "CountDayForQuery", "31", "");
}

TEST_F(GenOperTest, AnAccountAddedLaterIsKnownOnceTheMapIsClearedAndRead) {
    std::string schet;
    // This lookup succeeds before account 952 exists, so the map is already filled when the row is
    // inserted.
    EXPECT_TRUE(gen().GetSchetById(951, schet));
    EXPECT_EQ(schet, "41.1");
    exec("INSERT INTO BuhPlanSchet (Id, Schet, Name) VALUES (952, '62.1', 'Расчеты')");
    // Reading the settings again does not refresh a filled map: account 952 stays unknown until
    // the map has been emptied.
    ASSERT_TRUE(gen().ReadSettings(settings));
    // A failed lookup also clears the output string, which still held "41.1" from the call above.
    EXPECT_FALSE(gen().GetSchetById(952, schet));
    EXPECT_EQ(schet, "");
    // The main menu's chart of accounts empties the map.
    const qx::modules::Module* module = qx::modules::FindModule("bookkeeping");
    ASSERT_NE(module, nullptr);
    // The section is looked up in the module's own table, so the test runs the same opener as the
    // menu.
    const auto chart = std::find_if(module->Sections.begin(), module->Sections.end(),
                                    [](const qx::modules::Section& s) { return s.Code == 321; });
    ASSERT_NE(chart, module->Sections.end());
    // The window hook is global, so it is saved here and put back after the call. The replacement
    // only counts its calls, and no window is built.
    const auto window = BuhOperWindows().PlanSetting;
    int shown = 0;
    BuhOperWindows().PlanSetting = [&](TShop&) { ++shown; };
    // The request carries just the section code; the shop is made available through MainShop for
    // the length of the call.
    MainShop = shop.get();
    TSectionRequest request;
    request.Code = 321;
    chart->Open(request);
    MainShop = nullptr;
    BuhOperWindows().PlanSetting = window;
    EXPECT_EQ(shown, 1);
    // Opening the section empties the map, and this read fills it again, now with account 952.
    // Both steps are needed, in this order.
    ASSERT_TRUE(gen().ReadSettings(settings));
    EXPECT_TRUE(gen().GetSchetById(952, schet));
    EXPECT_EQ(schet, "62.1");
    // Leaves the chart of accounts as the suite created it.
    exec("DELETE FROM BuhPlanSchet WHERE Id = 952");
}

TEST_F(GenOperTest, PreparationAsksForTheSumFieldsOnceItHasLetARunGo) {
    // A single space counts as no field at all: the first Prepare refuses and shows the message.
    ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "SUM_DOC_ROW", " ", ""));
    EXPECT_FALSE(gen().Prepare());
    // Comparing the whole list proves that exactly one box was shown.
    EXPECT_EQ(boxes, std::vector<std::string>{"Настройте параметры подсистемы \r(Раздел \"ГЕНЕРАЦИЯ_ПРОВОДОК\")"});
    ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "SUM_DOC_ROW", "SUMMA", ""));
    EXPECT_TRUE(gen().Prepare());
    // The field is emptied after a Prepare that succeeded. The same generator now returns true,
    // and the box count below stays at 1.
    ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "SUM_DOC_ROW", "", ""));
    EXPECT_TRUE(gen().Prepare());
    EXPECT_EQ(boxes.size(), 1u);
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "SUM_DOC_ROW", "SUMMA", "");
}

TEST_F(GenOperTest, TheVariableListOffersTheHeaderAndTheSourcesOfTheSetFields) {
    // The list has a blank entry and a lower-case name. The blank one must be skipped and the
    // other trimmed and upper-cased, so " ; ndoc" yields names such as MAINWITHOPL.NDOC.
    ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "GROUP_BY_OPL_DOC", " ; ndoc", ""));
    gen().BuildVariableList();
    const std::vector<std::string>& v = gen().FormulaVariables;
    // Whole lines are compared, made of the variable, its source and its caption with semicolons
    // between them, so a wrong caption fails as well.
    auto has = [&](const std::string& line) { return std::find(v.begin(), v.end(), line) != v.end(); };
    EXPECT_TRUE(has("MAIN.SUMMA;Заголовок документа;Сумма по документу"));
    EXPECT_TRUE(has("MAINWITHOPL.NDOC;Заголовок текущего документа с учетом оплаты;Номер документа"));
    EXPECT_TRUE(has("MAINOPL1.SUMMA;Заголовок документа привязанного к текущей оплате поставщика;Сумма по документу"));
    EXPECT_TRUE(has("MAINOPL2.NDOC;Заголовок документа привязанного к текущей оплате покупателя;Номер документа"));
    EXPECT_TRUE(has("DOC.NDS;Строка текущего документа;Процент НДС"));
    EXPECT_TRUE(has("DOCWITHOPL.SUMMA;Строка текущего документа с учетом оплаты;Сумма (включая все налоги)"));
    EXPECT_TRUE(has("DOCOPL1.NDS;Строка документа, привязанного к текущей оплате поставщика;Процент НДС"));
    EXPECT_TRUE(has("DOCOPL2.SUMMA;Строка документа, привязанного к текущей оплате покупателя;Сумма (включая все налоги)"));
    // This is the line that the blank entry before the semicolon would have produced.
    EXPECT_FALSE(has("MAINOPL1.;Заголовок документа привязанного к текущей оплате поставщика;"));
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "GROUP_BY_OPL_DOC", "", "");
}

TEST_F(GenOperTest, ProtocolAndListLinesHaveTheirFormats) {
    const TDateTime at = TDateTime::fromDateTime(2024, 3, 5, 10, 15, 0);
    // The name is the directory, then GO_, the day, month and year, an underscore, the time and
    // .prt.
    EXPECT_EQ(TcsShopGenOper::MakeProtocolFileName("/var/log/q/", at), "/var/log/q/GO_05032024_101500.prt");
    TcsShopGenOper& g = gen();
    // Given in lower case to show that the list file name is upper-cased along with its new
    // extension while the directory keeps its case.
    g.ProtocolFileName = "/var/log/q/go_05032024_101500.prt";
    EXPECT_EQ(g.ListFileName(), "/var/log/q/GO_05032024_101500.LST");
    // Back to the temporary directory before anything is written.
    g.ProtocolFileName = gen_protocol();

    TcsViewQuery list;
    openDocument(list);
    // The second side of the document comes before the arrow and the first side after it; the sum
    // has two decimals.
    const std::string caption =
        "Док-т № 15 от 05.03.2024 на сумму 1000.00 (Покупатели Покупатель => Склад Склад А), IdDoc = 931  : ";
    EXPECT_EQ(g.DocCaption(), caption);
    EXPECT_EQ(TcsShopGenOper::ListLine(3, at, caption), "3 05.03.2024 10:15:00 " + caption);
    // A changed count of -1 leaves out the line about changed documents, while 1 adds it as the
    // last line.
    EXPECT_EQ(TcsShopGenOper::RunEndLines(4, -1),
              (std::vector<std::string>{std::string(80, '*'), "Обработано документов: 4"}));
    EXPECT_EQ(TcsShopGenOper::RunEndLines(4, 1).back(), "из них изменялись проводки: 1");
    // What the run made, and why not when it made nothing.
    using T = TcsShopGenOper::TRunTotals;
    // The second number is the count of entries made. Once it is above zero, that single line is
    // the whole result.
    EXPECT_EQ(TcsShopGenOper::RunResultLines(T{4, 6, 0, {}, 0, false}), std::vector<std::string>{"Сформировано проводок: 6"});
    EXPECT_EQ(TcsShopGenOper::RunResultLines(T{0, 0, 0, {}, 0, false}), std::vector<std::string>{"Сформировано проводок: 0"});
    // No entries were made, so each reason gets its own line: 2 documents without a typical
    // operation, with the missing pair named, 1 whose operation yielded nothing, and, for the
    // final true, an empty chart of accounts.
    EXPECT_EQ(TcsShopGenOper::RunResultLines(T{3, 0, 2, {"дебет <41>, кредит <60>"}, 1, true}),
              (std::vector<std::string>{
                  "Проводки не сформированы.",
                  "Нет типовой операции для объектов учета документа (документов: 2): дебет <41>, кредит <60>. Типовые "
                  "операции задаются по кодам объектов учета в \"Бухгалтерия\" > \"Настройка типовых операций\".",
                  "Типовая операция документа не дала ни одной проводки (документов: 1): у нее нет строк или их суммы "
                  "равны нулю (\"Бухгалтерия\" > \"Настройка типовых операций\", строки операции).",
                  "В плане счетов нет ни одного счета: счета вводятся в \"Бухгалтерия\" > \"Настройка плана счетов\"."}));

    // Entries are appended and end with a line feed. A document entry puts the caption and a
    // carriage return before its message.
    g.WriteProtocol("Генерация проводок по условию: ((MAIN.ID = 931))");
    g.WriteDocProtocol("сообщение");
    EXPECT_EQ(protocol(), "Генерация проводок по условию: ((MAIN.ID = 931))\n" + caption + "\rсообщение\n");
    // The list file lies beside the protocol, under the name derived from it.
    g.WriteListLine(1, at);
    EXPECT_TRUE(std::filesystem::exists(g.ListFileName()));
    g.DeleteListFile();
    EXPECT_FALSE(std::filesystem::exists(g.ListFileName()));
}

TEST_F(GenOperTest, FormulasAreEvaluatedOverTheDocumentWithBoundValues) {
    TcsViewQuery list;
    openDocument(list);
    TGenOperRow group;
    // Keys carry the full DOC. prefix in upper case, just as the formulas name them.
    group.Set("DOC.IDTYPE2", Variant(902));
    group.Set("DOC.SUMMA", Variant(Currency(50)));
    group.Set("DOC.ISMARKED", Variant(true));
    // More than 32 bits can hold, so adding 1 must give 5000000001 without wrapping.
    group.Set("DOC.COUNTROW", Variant(int64_t(5000000000)));
    TcsViewQuery rows;
    rows.SetSQLConnection(conn);
    rows.SetSQL("SELECT Doc.*, Doc.Kol AS Kol_ FROM Doc WHERE Id = 941");
    rows.open();
    // Tells where DOC. names get their values: from no row, from the grouped values or from the
    // open query.
    enum Row { Header, Group, Query };
    const struct {
        // Several lines form one formula: "main.summa" and "/ 4" together give 1000 / 4 = 250.
        std::vector<std::string> lines;
        // False means plain text in which only the names in brackets are replaced and quotes stay
        // as typed. True means an expression, a query, a procedure or a BEGIN block to be
        // calculated, where a doubled quote stands for one.
        bool formula;
        Row row;  // the current data row
        // Results are compared as text. MAIN.IDTYPE2.TYPE_SPR * 10 + MAIN.IDSPR1.ID_TYPE is 3 * 10
        // + 901 = 931, and a true flag counts as 1, so 50 * 2 + 1 = 101. GO_DOC_SUM returns a
        // count and a sum, and its result S, 1000, is the one taken.
        const char* result;
    } cases[] = {
        {{"Реализация [MAIN.NDOC]"}, false, Header, "Реализация 15"},
        {{"Оплата 'аванс'"}, false, Header, "Оплата 'аванс'"},
        {{"Оплата 'аванс' [main.ndoc] от [MAIN.DATEDOC]"}, false, Header, "Оплата 'аванс' 15 от 05.03.2024"},
        {{"MAIN.SUMMA * 0.2"}, true, Header, "200"},
        {{"main.summa", "/ 4"}, true, Header, "250"},
        {{"DT_CODE"}, true, Header, "SKL-A"},
        {{"[KT_CODE]/[MAIN.IDTYPE1.CODE]/[MAIN.IDTYPE1.IDBUHBOOK]"}, false, Header, "K-7/41.1/2"},
        {{"MAIN.IDMOVES.NAME"}, true, Header, "Реализация"},
        {{"'Оплата ''аванс'' ' + MAIN.NDOC"}, true, Header, "Оплата 'аванс' 15"},
        {{"[MAIN.PRIM]"}, false, Header, "O'Brien; SqlSelect('delete from Main')"},
        {{"MAIN.PRIM"}, true, Header, "O'Brien; SqlSelect('delete from Main')"},
        {{"SELECT COUNT(*) FROM Doc WHERE IdDoc = :MAIN.ID"}, true, Header, "2"},
        {{"select sum(Summa) from Doc", "where IdDoc = :MAIN.ID and Summa > 500"}, true, Header, "600"},
        {{"EXECUTE PROCEDURE GO_DOC_SUM"}, true, Header, "1000"},
        {{"BEGIN", "RESULT := MAIN.SUMMA / 10;", "END"}, true, Header, "100"},
        {{"MAIN.IDTYPE2.TYPE_SPR * 10 + MAIN.IDSPR1.ID_TYPE"}, true, Header, "931"},
        {{"DOC.IDTYPE2.CODE"}, true, Group, "62"},
        {{"DOC.SUMMA * 2 + DOC.ISMARKED"}, true, Group, "101"},
        {{"DOC.COUNTROW + 1"}, true, Group, "5000000001"},
        {{"DOC.SUMMA + MAIN.SUMMA"}, true, Group, "1050"},
        {{"DOC.SUMMA + DOC.IDDOC.SUMMA + DOC.KOL"}, true, Query, "1602"},
        {{"[DOC.IDDOC.NDOC]/[DOC.IDDOC.IDTYPE2.NAME]"}, false, Query, "15/Покупатели"},
    };
    for (const auto& c : cases) {
        // The document is set again on every pass, before the row that belongs to it.
        gen().SetCurrentDocument(list);
        // One of the two sources is passed and the other is null; a Header case sets no row.
        if (c.row == Group) gen().SetCurrentRow("DOC.", nullptr, &group);
        if (c.row == Query) gen().SetCurrentRow("DOC.", &rows, nullptr);
        std::string result;
        EXPECT_TRUE(gen().EvalFormula(c.lines, c.formula, result, true)) << c.lines.front();
        EXPECT_EQ(result, c.result) << c.lines.front();
        EXPECT_FALSE(gen().DocError) << c.lines.front();
    }
    // The document is still there although its Prim, evaluated above, spells out a DELETE: the
    // value was used as text and not run.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = 931").asInt64(), 1);
    // Successful formulas write nothing to the protocol.
    EXPECT_EQ(protocol(), "");
}

TEST_F(GenOperTest, AFailingFormulaMarksTheDocumentAndIsWrittenToTheProtocol) {
    TcsViewQuery list;
    openDocument(list);
    const std::string caption = gen().DocCaption();
    const struct {
        std::vector<std::string> lines;
        // A calculation that fails leaves an empty result, while a failing query or procedure
        // leaves "0".
        const char* result;
        // Only the beginning is compared, because what follows comes from the error itself.
        const char* start;  // of the protocol entry after the caption and CR
    } cases[] = {
        {{"MAIN.SUMMA *"}, "", "Ошибка при обработке формулы <MAIN.SUMMA *> : \rПри расчете формулы "},
        {{"BEGIN", "RESULT := ;", "END"}, "", "Ошибка при обработке формулы <BEGIN RESULT := ; END> : \r"},
        {{"SELECT NoSuchColumn FROM Main"}, "0",
         "Ошибка при попытке вычислить выражение \"SELECT NoSuchColumn FROM Main\" : "},
        {{"EXECUTE PROCEDURE GO_DOC_WRITE"}, "0",
         "Ошибка при попытке вычислить выражение \"EXECUTE PROCEDURE GO_DOC_WRITE\": Процедура GO_DOC_WRITE не "
         "является селективной"},
    };
    for (const auto& c : cases) {
        // Entries are appended, so the file of the previous case has to go first. Removing a file
        // that does not exist is no error.
        std::filesystem::remove(gen_protocol());
        gen().SetCurrentDocument(list);
        // A starting value that no case expects, to show that a failure overwrites the result.
        std::string result = "old";
        EXPECT_FALSE(gen().EvalFormula(c.lines, true, result, true)) << c.lines.front();
        EXPECT_EQ(result, c.result) << c.lines.front();
        EXPECT_TRUE(gen().DocError) << c.lines.front();
        const std::string p = protocol();
        const std::string head = caption + "\r" + c.start;
        // When the protocol is shorter than the expected head, substr returns what there is, and
        // the check fails without an exception.
        EXPECT_EQ(p.substr(0, head.size()), head) << p;
    }
    // GO_DOC_WRITE has no SUSPEND and would delete both lines. They are still there, so it was
    // refused before it ran.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 931").asInt64(), 2);
}

} // namespace
