/*
 * Feeds small import files to TcsImportFromTextFile and checks what ends up in the goods, barcode,
 * price, tax and batch card tables, together with the protocol lines written when a statement is
 * refused. A test adjusts the stored settings, passes its text to run, which writes it to a file
 * and imports it, and then queries the database and the returned importer. The base rows are
 * inserted once for the suite, while the folder and the goods directory are made anew for each
 * test. Tests therefore delete rows and put settings back at their end, or later tests would start
 * from different data.
 */
#include "exchange/ImportTextUnit.h"

#include "core/data/ModifySettingU.h"
#include "core/data/ShopTransaction.h"
#include "exchange/ImportSettings.h"
#include "goods/GoodsHooks.h"
#include "goods/ShopLabel.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/RepaintRecorder.h"
#include "stock/ShopKartByBatch.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using I = TcsImportFromTextFile;

namespace {

// The shop acts as base 1. Goods item 601 sits in category 61, which has no batch list, and item
// 602 comes with useBatchCards.
class ImportGoodsTest : public TradeCoreFixture {
protected:
    fs::path folder;
    // Owned here; the shop holds a plain pointer to the same object between SetUp and TearDown.
    std::unique_ptr<TShopLabel> goods;
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        // Later tests lean on details of these rows: the code is stored in small letters, category
        // 61 has no IdBatchList, and tax row 6021 covers exactly the year 2024 at a rate of 20.
        for (const char* sql : {
                 "INSERT INTO LabelCategory (Id, Name, Status) VALUES (61, 'Бытовая химия', 0)",
                 "INSERT INTO Label (Id, Code, BarCode, FullName, FullName_IND, Ed, Status, IdCategory) VALUES (601, "
                 "'мыло-7', '4600', 'Мыло', 'МЫЛО', 'шт', 0, 61)",
                 "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (6011, 601, '444')",
                 "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (6012, 601, '555')",
                 "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (6013, 601, '111')",
                 "INSERT INTO LabelTaxs (Id, IdLabel, CodeTax, DateBegin, DateEnd, TaxValue) VALUES (6021, 601, 'НДС', "
                 "'01.01.2024', '31.12.2024', 20)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // Goods item 602 (PB-1) of a category with a batch list, and batch cards
    // in use; returns what stopBatchCards puts back.
    TShopKartByBatch* useBatchCards() {
        // Several tests call this in one suite run, so the rows are written with MATCHING (Id); a
        // plain insert would collide on the fixed Ids the second time.
        exec("UPDATE OR INSERT INTO BatchList (Id, Name) VALUES (71, 'Сертификаты') MATCHING (Id)");
        exec("UPDATE OR INSERT INTO LabelCategory (Id, Name, Status, IdBatchList) VALUES (62, 'Партионные', 0, 71) "
             "MATCHING (Id)");
        exec("UPDATE OR INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status, IdCategory) VALUES (602, 'PB-1', "
             "'Краска', 'КРАСКА', 'шт', 0, 62) MATCHING (Id)");
        TShopKartByBatch& batches = shop->Service<TShopKartByBatch>();
        TShopKartByBatch* before = shop->ShopKartByBatch;
        // The service's flag and the shop's pointer are switched together, and stopBatchCards has
        // to undo both.
        batches.UseKartByBatch = true;
        shop->ShopKartByBatch = &batches;
        return before;
    }
    // Pass the pointer that useBatchCards returned. The flag is set to false whatever it was
    // before.
    void stopBatchCards(TShopKartByBatch* Before) {
        shop->Service<TShopKartByBatch>().UseKartByBatch = false;
        shop->ShopKartByBatch = Before;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The process id in the name keeps two test processes running at once out of each other's
        // files.
        folder = fs::temp_directory_path() / ("quaxel_goods_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        // Keys in the files have the form base_id. With this number, 1_601 names a record of this
        // base and 7_900 one of a foreign base.
        shop->IdOwnerBase = 1;
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = shop.get();
        goods->Init();
        shop->ShopLabel = goods.get();
        ReadImportSettings(*shop);
    }
    void TearDown() override {
        // The shop lets go of the pointer before the object is destroyed, so nothing in the base
        // TearDown can reach a freed directory.
        shop->ShopLabel = nullptr;
        goods.reset();
        std::error_code ec;
        // With an error code the call reports a failed removal instead of throwing, so the base
        // TearDown below still runs.
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    fs::path write(const std::string& Name, const std::string& Utf8) {
        const fs::path p = folder / Name;
        // The test texts are UTF-8 and the files are written in code page 1251. Binary mode keeps
        // the line ends as given, and the temporary stream is closed at the end of this statement,
        // so the file is complete before an import opens it.
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Utf8);
        return p;
    }
    // Stores the value and loads the import settings into the shop again, so the next importer
    // works with it. The value outlasts the importer, which is why tests set it back.
    void setting(const std::string& Name, const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", Name, stored, "", "");
        settings.WriteValue("ИМПОРТ", Name, Value, "");
        ReadImportSettings(*shop);
    }
    // Each call gets a new importer, so caches, Counters and Protocol hold this text's results
    // alone. The file g.txt is overwritten each time. The importer is returned for the test to
    // inspect after the import.
    std::unique_ptr<I> run(const std::string& Text) {
        auto i = std::make_unique<I>(*shop);
        i->ImportFiles(write("g.txt", Text).string(), false);
        return i;
    }
};

TEST_F(ImportGoodsTest, GoodsAreFoundByTheirKeyAndWrittenOnce) {
    setting("DoUpdateLabel", "1");
    // By code (the default): a stored code in small letters is found; the
    // second statement of the code is answered from the cache.
    auto byCode = run("LABEL.CODE=МЫЛО-7;LABEL.FULLNAME=Мыло детское;\nLABEL.CODE=мыло-7;LABEL.FULLNAME=Другое;\n"
                      "LABEL.CODE=N-1;LABEL.FULLNAME=Новый;\nLABEL.CODE=N-2;LABEL.IDCATEGORY=61;LABEL.FULLNAME=Порошок;\n");
    // The first statement renamed the item. Had the second one been written as well, the name
    // would be "Другое".
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE Id = 601").asString(), "Мыло детское");
    // Upper-casing the stored code counts a second row in either spelling, so 1 shows that МЫЛО-7
    // was matched to мыло-7 and not inserted beside it.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE UPPER(Code) = 'МЫЛО-7'").asInt64(), 1);
    // The file gives only FULLNAME; the upper-case FullName_IND is filled by the import, here from
    // "Порошок" to "ПОРОШОК".
    EXPECT_EQ(value("SELECT FullName_IND FROM Label WHERE Code = 'N-2'").asString(), "ПОРОШОК");
    // N-1 names no category, and a new item cannot be added without one. N-2 after it is still
    // stored, so one refused statement does not stop the file.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE Code = 'N-1'").asInt64(), 0);
    EXPECT_NE(std::find(byCode->Protocol.begin(), byCode->Protocol.end(),
                        "***** Ошибка при добавлении записи в номенклатурный справочник. Не определен ID категории ТМЦ"),
              byCode->Protocol.end());
    // By origin: a foreign item keeps it and is found again; a local one is
    // refused unless rewriting local records is allowed.
    setting("ImportLabelByKey", "0");
    // 7_900 is split into IdOwner 7 and IdInOwner 900. 1_601 carries this base's own number, so it
    // means the row with Id 601, and that row must stay as it is.
    auto byId = run("LABEL.ID=7_900;LABEL.IDCATEGORY=61;LABEL.CODE=F-1;LABEL.FULLNAME=Чужой;\n"
                    "LABEL.ID=1_601;LABEL.FULLNAME=Свой;\n");
    // This statement leaves out the code, so only the origin 7 and 900 can lead to the stored row.
    auto again = run("LABEL.ID=7_900;LABEL.IDCATEGORY=61;LABEL.FULLNAME=Чужой 2;\n");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE IdOwner = 7 AND IdInOwner = 900").asInt64(), 1);
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE IdOwner = 7 AND IdInOwner = 900").asString(), "Чужой 2");
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE Id = 601").asString(), "Мыло детское");
    EXPECT_NE(std::find(byId->Protocol.begin(), byId->Protocol.end(),
                        "***** Не разрешено переписывать документы, справочники текущего филиала."),
              byId->Protocol.end());
    // A file's own key: a missing key pair gives nothing.
    setting("ImportLabelByKey", "2");
    auto noKey = run("LABEL.CODE=X;\n");
    EXPECT_EQ(noKey->Protocol[0], "***** Ошибка обработке записи номенклатурного справочника: Не задан уникальный ключ "
                                  "справочника (Label.UniqueKey) ");
    setting("ImportLabelByKey", "1");
    setting("DoUpdateLabel", "0");
    // F-1 was stored with IdOwner 7, so either half of the condition finds it; N-2 is a local row
    // and goes by its code.
    exec("DELETE FROM Label WHERE Code IN ('N-2', 'F-1') OR IdOwner = 7");
}

TEST_F(ImportGoodsTest, BarCodeListsAreSynchronised) {
    for (const bool remove : {true, false}) {
        // The pass before has changed the list, so each pass starts again from 444, 555 and 111.
        exec("DELETE FROM LabelBarCode WHERE IdLabel = 601");
        for (const char* code : {"444", "555", "111"})
            exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (GEN_ID(LabelBarCode, 1), 601, '" +
                 std::string(code) + "')");
        setting("DeleteBarcodes", remove ? "1" : "0");
        // Built after the setting is stored, since the pass depends on DeleteBarcodes.
        I import(*shop);
        // SyncLabelBarCodes is called directly and not through ImportFiles, so the test supplies
        // the transaction and commits it before reading the rows back. The list passed in repeats
        // 111 and has a blank entry; neither may produce a row.
        OwnGlobalTransaction tx(shop->Connection());
        import.SyncLabelBarCodes("111,222,111, ,333", 601);
        tx.commit();
        const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT BarCode FROM LabelBarCode WHERE IdLabel = 601 ORDER BY BarCode");
        std::vector<std::string> codes;
        for (const auto& r : rows.Rows) codes.push_back(r[0].asString());
        // 111 is kept and 222 and 333 are added in both passes. 444 and 555 are missing from the
        // list: with DeleteBarcodes on they are removed, with it off they stay, which gives five
        // codes.
        EXPECT_EQ(codes, remove ? std::vector<std::string>({"111", "222", "333"})
                                : std::vector<std::string>({"111", "222", "333", "444", "555"}));
    }
    setting("DeleteBarcodes", "0");
}

TEST_F(ImportGoodsTest, PricesEqualToTheCacheAreConfirmedAndTheOthersWritten) {
    // This row is what the cache in the file below is loaded from, so it must exist with a price
    // of 10 before the import.
    exec("UPDATE OR INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (601, 1, 10) MATCHING (IdLabel, IdShop)");
    // 10.00001 differs from the cached 10 by too little to count as a change, so that statement
    // writes nothing. 12 does differ and is written.
    auto import = run("<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\n<CREATE CACHE OF LABELCENA>\n"
                      "LABELCENA.IDLABEL=мыло-7;LABELCENA.IDSHOP=1;LABELCENA.CENA_R=10.00001;\n"
                      "LABELCENA.IDLABEL=мыло-7;LABELCENA.IDSHOP=1;LABELCENA.CENA_R=12;LABELCENA.CENA_P0=0;\n"
                      "</SEND DATEIMPORT>\n");
    EXPECT_DOUBLE_EQ(value("SELECT Cena_R FROM LabelCena WHERE IdLabel = 601 AND IdShop = 1").asDouble(), 12);
    // Two price statements were read but only one changed the row, and the counter follows the
    // writes.
    EXPECT_EQ(import->Counters["LABELCENA"], 1);
    std::ifstream in(folder / "ack.txt", std::ios::binary);
    std::string receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three line ends are more than the single write counted above, so the receipt does not depend
    // on the price having changed.
    EXPECT_EQ(std::count(receipt.begin(), receipt.end(), '\n'), 3) << receipt;
}

TEST_F(ImportGoodsTest, TaxPeriodsAreUpdatedInsertedOrRefusedWhenTheyOverlap) {
    // An empty message stands for a statement that is accepted; rows is the number of tax rows of
    // item 601 after the case has run.
    struct Case {
        std::string begin, end, rate;
        std::string message;
        int rows;
    };
    // The cases build on each other and must keep their order. The first has the stored period
    // exactly, so its rate is updated in place. The next three overlap it: one starts inside it,
    // one encloses it, and one shares only 31.12.2024, so both end dates belong to a period. The
    // fifth starts the day after and is inserted, and the sixth repeats it without adding a third
    // row.
    const std::vector<Case> cases = {
        {"01.01.2024", "31.12.2024", "18", "", 1},
        {"01.07.2024", "31.12.2025", "10", "***** Импорт ставок налогов: пересечение периодов", 1},
        {"01.01.2023", "31.12.2025", "10", "***** Импорт ставок налогов: пересечение периодов", 1},
        {"31.12.2024", "31.12.2025", "10", "***** Импорт ставок налогов: пересечение периодов", 1},
        {"01.01.2025", "31.12.2025", "10", "", 2},
        {"01.01.2025", "31.12.2025", "10", "", 2},
    };
    for (const Case& c : cases) {
        auto import = run("LABELTAXS.IDLABEL=мыло-7;LABELTAXS.CODETAX=НДС;LABELTAXS.DATEBEGIN=" + c.begin +
                          ";LABELTAXS.DATEEND=" + c.end + ";LABELTAXS.TAXVALUE=" + c.rate + ";\n");
        SCOPED_TRACE(c.begin + "-" + c.end);
        EXPECT_EQ(import->Protocol.empty() ? std::string() : import->Protocol[0].substr(0, c.message.size()), c.message);
        EXPECT_EQ(value("SELECT COUNT(*) FROM LabelTaxs WHERE IdLabel = 601").asInt64(), c.rows);
    }
    // The rate went from 20 to 18 in the first case, and none of the refused rates of 10 reached
    // the row.
    EXPECT_DOUBLE_EQ(value("SELECT TaxValue FROM LabelTaxs WHERE Id = 6021").asDouble(), 18);
    // Period and rate equal the stored row, so nothing is written and no counter appears, yet the
    // file still counts as fully imported.
    auto unchanged = run("LABELTAXS.IDLABEL=мыло-7;LABELTAXS.CODETAX=НДС;LABELTAXS.DATEBEGIN=01.01.2025;"
                         "LABELTAXS.DATEEND=31.12.2025;LABELTAXS.TAXVALUE=10;\n");
    EXPECT_TRUE(unchanged->Counters.empty());
    EXPECT_TRUE(unchanged->FullyImported());
}

TEST_F(ImportGoodsTest, ImportedPricesPassThePriceOrdersWhenAskedAndRecalculateTheirDependents) {
    auto price = [](const char* Column) {
        return value(std::string("SELECT ") + Column + " FROM LabelCena WHERE IdLabel = 601 AND IdShop = 2").asDouble();
    };
    // Removes the setting whatever the letter case of its section and name, then adds it with an
    // explicit type, because the formula has to be stored as skFormula and not as plain text.
    auto listSetting = [this](std::string_view Section, std::string_view Key, int Type, std::string_view V) {
        exec("DELETE FROM CommonSetting WHERE Upper(Section) = Upper(:S) AND Upper(VarName) = Upper(:K)",
             {{"S", qx::db::Value(std::string(Section))}, {"K", qx::db::Value(std::string(Key))}});
        ASSERT_TRUE(settings.AddSetting(Section, Key, nullptr, Type, V, "test"));
    };
    // Two price columns are declared, the second worked out from the first. Both settings must be
    // stored before PriceSetting(2) is called.
    listSetting("ПРАЙС", "NPrice", skInteger, "2");
    listSetting("ПРАЙС_2", "Formula", skFormula, "CENAPRICE1 * 2");
    shop->PriceSetting(2);  // the price columns
    // The group changes its price-list columns through price-change orders;
    // what is handed to them is recorded here.
    const TGoodsHooks saved = GoodsHooks();
    std::vector<std::string> handed;
    GoodsHooks().WorksByPriceDocuments = [](TShop&, int) { return true; };
    GoodsHooks().AddPriceChange = [&handed](TShop&, int, int, const std::string&, TDateTime, Currency, const std::string& F) {
        handed.push_back(F);
        return true;
    };
    shop->UseDocPrice = true;
    // With recalculation off, the loop sees only the effect of the price orders and no change that
    // follows from the formula.
    setting("ImportPriceWithRecalc", "0");
    // direct tells whether the import writes the price column itself. With "0" the change goes to
    // the order hook and the row keeps 5; with "1" the hook is passed over and the row becomes 6.
    const struct {
        const char* byImport;
        bool direct;
    } cases[] = {{"0", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byImport);
        // A direct pass changes the row, so the starting prices 5, 10 and 7 are written before
        // each case.
        exec("UPDATE OR INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2, Cena_R) VALUES (601, 2, 5, 10, 7) "
             "MATCHING (IdLabel, IdShop)");
        setting("UseDocPriceByImport", c.byImport);
        handed.clear();
        auto import = run("LABELCENA.IDLABEL=мыло-7;LABELCENA.IDSHOP=2;LABELCENA.CENAPRICE1=6;LABELCENA.CENA_R=0;\n");
        EXPECT_TRUE(import->FullyImported());
        EXPECT_DOUBLE_EQ(price("CenaPrice1"), c.direct ? 6 : 5);
        // CENA_R stands in the same statement but is never handed over; only the price-list column
        // goes through the orders.
        EXPECT_EQ(handed, c.direct ? std::vector<std::string>{} : std::vector<std::string>{"CENAPRICE1"});
        EXPECT_DOUBLE_EQ(price("Cena_R"), 7);  // a price of 0 clears nothing
        EXPECT_TRUE(shop->UseDocPrice);       // the orders are back on after the statement
    }
    // Done before the recalculation part, which is meant to write the price straight into the
    // table.
    GoodsHooks() = saved;
    shop->UseDocPrice = false;
    setting("UseDocPriceByImport", "0");

    // With the recalculation on, the column that depends on CENAPRICE1
    // follows it; the item named by code leaves the receipt key's item empty.
    setting("ImportPriceWithRecalc", "1");
    auto recalc = run("<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\n"
                      "LABEL.CODE=мыло-7;LABELCENA.IDSHOP=2;LABELCENA.CENAPRICE1=8;\n</SEND DATEIMPORT>\n");
    EXPECT_DOUBLE_EQ(price("CenaPrice1"), 8);
    // CENAPRICE1 * 2 with the imported 8 gives 16, a value the file itself does not contain.
    EXPECT_DOUBLE_EQ(price("CenaPrice2"), 16);
    std::ifstream in(folder / "ack.txt", std::ios::binary);
    const std::string receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(receipt.find("LabelCena.IdLabel=;LabelCena.IdShop=2"), std::string::npos) << receipt;
    exec("DELETE FROM LabelCena WHERE IdLabel = 601 AND IdShop = 2");
}

// The second line of the import's progress window names the table being taken.
TEST_F(ImportGoodsTest, TheTableBeingTakenIsNamedInTheProgressWindow) {
    // The expected caption is a description followed by the table name in brackets. shown is false
    // where the caption must not appear.
    const struct {
        std::string line, caption;
        bool shown;
    } cases[] = {
        {"LABELCENA.IDLABEL=мыло-7;LABELCENA.IDSHOP=1;LABELCENA.CENA_R=10;", "Цены в прайсе (LABELCENA)", true},
        {"LABELTAXS.IDLABEL=мыло-7;LABELTAXS.CODETAX=НДС;LABELTAXS.DATEBEGIN=01.01.2030;LABELTAXS.DATEEND=31.12.2030;"
         "LABELTAXS.TAXVALUE=20;",
         "Ставки налогов номенклатуры (LABELTAXS)", true},
        {"DOCPRICE.ID=7_31;", "Распоряжение на изменение цены (DOCPRICE)", true},
        {"MAIN.ID=7_31;MAIN.DATEDOC=15.01.2026;", "Документ (MAIN)", true},
        {"CHANGECENA_H.ID=7_31;", "Акты переоценок (CHANGECENA_H)", true},
        {"<TABLENAME=OFFWORKDAYS;UNIQUEKEY=ID>;", "Таблица (OFFWORKDAYS)", true},
        // A line that also carries a document's entries keeps the document's caption.
        {"LABELCENA.IDLABEL=мыло-7;LABELCENA.IDSHOP=1;DOC.KOL=1;", "Цены в прайсе (LABELCENA)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The import opens the memo window modally, so the answer has to be queued beforehand;
        // without it nothing here would close the window.
        qx::ui::app().responder().whenShown("TfrmInfoMemo").action([](qx::ui::Form& f) { f.setModalResult(qx::ui::mr::Ok); });
        qx::test::RepaintRecorder seen;
        auto import = std::make_unique<I>(*shop);
        import->ImportFiles(write("shown.txt", c.line + "\n").string(), true);
        // No answer left over means that the memo window was really shown and closed.
        EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
        EXPECT_EQ(seen.Saw(c.caption), c.shown);
    }
    // These rows came from the imported lines themselves. The 2030 tax period would otherwise add
    // to the row counts that the tax test expects for item 601.
    exec("DELETE FROM LabelTaxs WHERE IdLabel = 601 AND DateBegin = '01.01.2030'");
    exec("DELETE FROM DocPrice WHERE IdOwnerDoc = 7");
    exec("DELETE FROM ChangeCena_H WHERE IdOwnerDoc = 7");
}

} // namespace

namespace {

TEST_F(ImportGoodsTest, BatchCardsOfAnotherBaseAreFoundAgainByTheirOriginAndNeedTheirCategorysList) {
    TShopKartByBatch* before = useBatchCards();
    auto cards = [] { return value("SELECT COUNT(*) FROM LabelByBatch WHERE IdOwner = 7 AND IdInOwner = 5").asInt64(); };
    // pb-1 in small letters still leads to item 602, stored as PB-1. The second statement names
    // item 601, whose category 61 has no batch list.
    auto first = run("LABELBYBATCH.ID=7_5;LABELBYBATCH.CODELABEL=pb-1;\n"
                     "LABELBYBATCH.ID=7_6;LABELBYBATCH.CODELABEL=мыло-7;\n");
    EXPECT_EQ(cards(), 1);
    // The card has an Id of its own in this base, different in meaning from the 5 in the key; it
    // is kept to check that the second import returns the same row.
    const int64_t card = value("SELECT Id FROM LabelByBatch WHERE IdOwner = 7 AND IdInOwner = 5").asInt64();
    EXPECT_EQ(value("SELECT IdLabel FROM LabelByBatch WHERE Id = :Id", {{"Id", card}}).asInt64(), 602);
    // A goods item whose category has no batch list cannot take a card.
    EXPECT_NE(std::find(first->Protocol.begin(), first->Protocol.end(),
                        "***** Ошибка при обновлении/ добавлении записи в справочник партий. Не определен вид параллельной "
                        "картотеки"),
              first->Protocol.end());
    EXPECT_EQ(value("SELECT COUNT(*) FROM LabelByBatch WHERE IdOwner = 7 AND IdInOwner = 6").asInt64(), 0);
    // The same card again is the stored one; a row names it by its origin.
    auto again = run("LABELBYBATCH.ID=7_5;LABELBYBATCH.CODELABEL=PB-1;\n");
    EXPECT_EQ(cards(), 1);
    EXPECT_EQ(again->FindLabelByBatchId("7_5"), card);
    // No card has the origin 7_99. Zero and negative results both mean not found, so callers
    // should test for a positive Id.
    EXPECT_LE(again->FindLabelByBatchId("7_99"), 0);
    stopBatchCards(before);
    exec("DELETE FROM LabelByBatch WHERE IdOwner = 7");
}

} // namespace

namespace {

// Another workstation's import writes the same batch card of another base
// and has not committed yet: this import skips the card in words and keeps
// the file; once the other has committed, the file goes in and finds it.
TEST_F(ImportGoodsTest, ABatchCardAnotherWorkstationIsWritingIsNotWrittenTwice) {
    TShopKartByBatch* before = useBatchCards();
    // A second connection with its own transaction plays the other workstation. Its insert stays
    // uncommitted, so the import below cannot read the row but does run into it when writing the
    // same origin.
    qx::db::Attachment other = db->attachAnother();
    qx::db::Transaction writing(other);
    other.executeImmediate(writing, "INSERT INTO LabelByBatch (Id, IdLabel, IdOwner, IdInOwner) VALUES (6081, 602, 7, 8)");
    const std::string statement = "LABELBYBATCH.ID=7_8;LABELBYBATCH.CODELABEL=PB-1;\n";
    auto here = run(statement);
    EXPECT_FALSE(here->FullyImported());
    EXPECT_NE(std::find(here->Protocol.begin(), here->Protocol.end(),
                        "***** Партия 7_8 в это время импортируется другим рабочим местом: здесь пропущена, файл нужно "
                        "импортировать повторно"),
              here->Protocol.end())
        << (here->Protocol.empty() ? "" : here->Protocol[0]);
    // From here on the row with Id 6081 is visible, so the same statement finds the card instead
    // of adding one.
    writing.commit();
    auto again = run(statement);
    EXPECT_TRUE(again->FullyImported()) << (again->Protocol.empty() ? "" : again->Protocol[0]);
    // LIST joins the Ids of all matching rows. The text "6081" therefore proves two things at
    // once: there is a single card, and it is the other workstation's.
    EXPECT_EQ(value("SELECT LIST(Id) FROM LabelByBatch WHERE IdOwner = 7 AND IdInOwner = 8").asString(), "6081");
    stopBatchCards(before);
    exec("DELETE FROM LabelByBatch WHERE IdOwner = 7");
}

// Each bad goods item or batch card statement, with the settings it runs
// under, and the protocol line it gets; a line ending in ". " or ": " is
// followed by the database's own error text.
TEST_F(ImportGoodsTest, EveryBadGoodsOrBatchStatementGetsItsProtocolLine) {
    TShopKartByBatch* before = useBatchCards();
    // Used as a unit of measure, it is too long for the column, which makes the database itself
    // refuse the row.
    const std::string longText(300, 'W');
    struct Case {
        std::vector<std::pair<std::string, std::string>> settings;
        std::string file, line;
    };
    // N-9 and the origins 7_6 and 7_7 are not stored beforehand, and every case must leave them
    // so; the counts after the loop check this for all cases together.
    const std::vector<Case> cases = {
        {{{"ImportLabelByKey", "2"}}, "LABEL.CODE=X;\n",
         "***** Ошибка обработке записи номенклатурного справочника: Не задан уникальный ключ справочника (Label.UniqueKey) "},
        {{{"DoInsertLabel", "0"}}, "LABEL.CODE=N-9;LABEL.IDCATEGORY=61;\n",
         "***** В номенклатурном справочнике не найден код: 'N-9' (Добавление записей при импорте запрещено в настройках)"},
        {{}, "LABEL.CODE=N-9;LABEL.FULLNAME=Новый;\n",
         "***** Ошибка при добавлении записи в номенклатурный справочник. Не определен ID категории ТМЦ"},
        {{}, "LABEL.CODE=N-9;LABEL.IDCATEGORY=61;LABEL.ED=" + longText + ";\n",
         "***** Ошибка при добавлении/ обновлении записи в номенклатурный справочник. "},
        {{}, "LABELBYBATCH.ID=7_6;LABELBYBATCH.CODELABEL=мыло-7;\n",
         "***** Ошибка при обновлении/ добавлении записи в справочник партий. Не определен вид параллельной картотеки"},
        {{{"DoInsertLabelByBatch", "0"}}, "LABELBYBATCH.ID=7_7;LABELBYBATCH.CODELABEL=PB-1;\n",
         "***** В справочнике партий не найдена запись. Строка: LABELBYBATCH.ID=7_7;LABELBYBATCH.CODELABEL=PB-1; (Добавление записей "
         "запрещено в настройках)"},
        {{}, "LABELBYBATCH.UNIQUEKEY=NOSUCH;\nLABELBYBATCH.CODELABEL=PB-1;LABELBYBATCH.NOSUCH=1;\n",
         "***** Ошибка при чтении записи справочника партий: в справочнике партий нет поля NOSUCH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const auto& [name, v] : c.settings) setting(name, v);
        auto import = run(c.file);
        // Put back before the checks, because a failing ASSERT leaves the test at once and the
        // changed settings would then reach later tests.
        setting("ImportLabelByKey", "1");
        setting("DoInsertLabel", "1");
        setting("DoInsertLabelByBatch", "1");
        // Finds the first line that starts with five asterisks; rfind with position 0 matches at
        // the start only.
        const auto at = std::find_if(import->Protocol.begin(), import->Protocol.end(),
                                     [](const std::string& L) { return L.rfind("*****", 0) == 0; });
        ASSERT_NE(at, import->Protocol.end());
        // Here the database's text follows, so the fixed part is compared and the line must be
        // longer than it. The first case ends in a bracket and a space, so it is compared whole.
        if (c.line.compare(c.line.size() - 2, 2, ". ") == 0) {
            EXPECT_EQ(at->substr(0, c.line.size()), c.line);
            EXPECT_GT(at->size(), c.line.size());
        } else {
            EXPECT_EQ(*at, c.line);
        }
        // A card refused for the settings is one line that holds the statement.
        if (at->find(" Строка: ") != std::string::npos) {
            // The statement is already inside this line, so no further line may follow, and the
            // check of the next line is left out.
            EXPECT_EQ(at + 1, import->Protocol.end());
            continue;
        }
        // The other refusals are followed by a line that quotes the statement. The ASSERT is
        // needed because the next check reads that line.
        ASSERT_NE(at + 1, import->Protocol.end());
        EXPECT_NE((at + 1)->find("LABEL"), std::string::npos) << *(at + 1);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE Code = 'N-9'").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM LabelByBatch WHERE IdOwner = 7").asInt64(), 0);
    stopBatchCards(before);
}

} // namespace
