/*
 * Checks how the importer decides which stored row a key in a file means, and how flags, caches,
 * SQL blocks and scripts in a file behave. Many tests call the lookup methods directly on an
 * importer, setting public members such as LabelUniqueKey or LineUpper that a file would otherwise
 * supply, and then read Protocol. The others write a file and pass it through ImportFiles, which
 * starts from the stored settings. Goods rows 501 to 503 and attribute 4101 are inserted once for
 * the suite, so tests remove what they add to them.
 */
#include "exchange/ImportTextUnit.h"

#include "core/data/ShopTransaction.h"
#include "exchange/ImportSettings.h"
#include "goods/ShopLabel.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "core/script/Registry.h"
#include "script/library/csFunctions.h"
#include "support/RepaintRecorder.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using I = TcsImportFromTextFile;

namespace {

class ImportIdentityTest : public TradeCoreFixture {
protected:
    fs::path folder;
    std::unique_ptr<TShopLabel> goods;
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        // Each item can be reached in a different way: 501 has a code in small letters, 502 came
        // from base 7 with the number 10452, and 503 has an empty BarCode and its barcode in
        // LabelBarCode. Attribute 4101 lies under parent 7, which matters for the search without a
        // parent.
        for (const char* sql : {
                 "INSERT INTO Label (Id, Code, BarCode, FullName, FullName_IND, Ed, Status) VALUES (501, 'мыло-1', '4600', "
                 "'Мыло', 'МЫЛО', 'шт', 0)",
                 "INSERT INTO Label (Id, Code, BarCode, FullName, FullName_IND, Ed, Status, IdOwner, IdInOwner) VALUES "
                 "(502, 'X2', '4700', 'Сыр', 'СЫР', 'шт', 0, 7, 10452)",
                 "INSERT INTO Label (Id, Code, BarCode, FullName, FullName_IND, Ed, Status) VALUES (503, 'X3', '', "
                 "'Чай', 'ЧАЙ', 'шт', 0)",
                 "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (901, 503, '4800')",
                 "INSERT INTO DefineSprAttr (Id, Name, Status) VALUES (41, 'Цвет', 0)",
                 "INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status, IdParent) VALUES (4101, 41, 'Красный', 0, 7)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        folder = fs::temp_directory_path() / ("quaxel_identity_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        // Makes 1_501 a key of this base and 7_10452 a foreign one.
        shop->IdOwnerBase = 1;
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = shop.get();
        goods->Init();
        shop->ShopLabel = goods.get();
        ReadImportSettings(*shop);
    }
    void TearDown() override {
        // The pointer is cleared first, so the shop never refers to a destroyed directory.
        shop->ShopLabel = nullptr;
        goods.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    fs::path write(const std::string& Name, const std::string& Utf8) {
        const fs::path p = folder / Name;
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Utf8);
        return p;
    }
    // Only stores the value. A test that calls importer methods directly must call
    // ReadImportSettings itself before the shop sees it.
    void setting(const std::string& Name, const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", Name, stored, "", "");
        settings.WriteValue("ИМПОРТ", Name, Value, "");
    }
};

TEST_F(ImportIdentityTest, CrossBaseKeysFindLocalRowsByIdAndOthersByOrigin) {
    struct Case {
        std::string key;
        int64_t owner, id;
    };
    // A key is valid only with a positive number on each side of the underscore. A missing half, a
    // letter, no underscore or base 0 all give false, with both numbers set to 0.
    for (const Case& c : std::vector<Case>{{"7_10452", 7, 10452}, {"_5", 0, 0}, {"7_", 0, 0}, {"A_5", 0, 0},
                                           {"75", 0, 0}, {"0_5", 0, 0}}) {
        // Starting at -1 shows that the function sets both results to 0 even when it refuses the
        // key.
        int64_t owner = -1, id = -1;
        EXPECT_EQ(I::ReadCrossBaseKey(c.key, owner, id), c.owner > 0) << c.key;
        EXPECT_EQ(owner, c.owner);
        EXPECT_EQ(id, c.id);
    }
    I import(*shop);
    import.LabelUniqueKey = "ID";
    EXPECT_EQ(import.FindLabelId("7_10452"), 502);
    EXPECT_EQ(import.FindLabelId("1_501"), 501);  // a local item by its own Id
    EXPECT_EQ(import.FindLabelId("A_5"), 0);
    // The same answers with the goods cached.
    I cached(*shop);
    cached.LabelUniqueKey = "ID";
    cached.LineUpper = "<CREATE CACHE OF LABEL>";
    // The cache is built with this setting at 0 so that its entries are keyed by base and Id. The
    // setting is put back before the lookups, which then have to manage with the entries already
    // made.
    setting("ImportLabelByKey", "0");
    ReadImportSettings(*shop);
    cached.CreateCacheOf();
    setting("ImportLabelByKey", "1");
    ReadImportSettings(*shop);
    // Item 501 was inserted without an owner, so the 1 in its cache key comes from the shop's own
    // base number.
    EXPECT_EQ(cached.LabelCache.count("1_501"), 1u);
    EXPECT_EQ(cached.FindLabelId("1_501"), 501);
    EXPECT_EQ(cached.FindLabelId("7_10452"), 502);
    // Neither the lookups nor the unusable key A_5 wrote anything: not finding an item is reported
    // by the result 0 alone.
    EXPECT_TRUE(import.Protocol.empty());
    EXPECT_TRUE(cached.Protocol.empty());
    // Overwriting a local record is a writer's question.
    import.LineUpper = "LABEL.ID=1_501;";
    // The argument is the base number of the record. 1 is this base, so rewriting is refused and
    // the statement is quoted; the line number is 0 because no file is being read.
    EXPECT_FALSE(import.CanRewriteLocal(1));
    EXPECT_EQ(import.Protocol, (std::vector<std::string>{"***** Не разрешено переписывать документы, справочники "
                                                         "текущего филиала.",
                                                         "      строка 0: LABEL.ID=1_501;"}));
    EXPECT_TRUE(import.CanRewriteLocal(7));
}

TEST_F(ImportIdentityTest, GoodsAreFoundByCodeBarCodeOrKeyFields) {
    I import(*shop);
    import.LabelUniqueKey = "CODE";
    // The key differs from the stored мыло-1 in letter case and by a trailing space, and neither
    // matters.
    EXPECT_EQ(import.FindLabelId("МЫЛО-1 "), 501);  // stored in small letters
    import.LabelCache.clear();
    // The cache was emptied above so that answers found by code cannot serve the barcode search.
    // These switches belong to the goods object, which lives for one test, so they need no
    // resetting.
    goods->UseBarCode = true;
    goods->IsSomeBarCodeOnLabel = true;
    import.LabelUniqueKey = "BARCODE";
    // Item 503 has nothing in Label.BarCode, so this answer can only come from the separate
    // barcode table.
    EXPECT_EQ(import.FindLabelId("4800"), 503);  // in LabelBarCode
    EXPECT_EQ(import.FindLabelId("4700"), 502);  // in Label.BarCode
    import.LabelUniqueKey = "CODE,FULLNAME";
    EXPECT_EQ(import.FindLabelId("X2,СЫР"), 0);  // FullName as stored: "Сыр"
    // One value for a key of two fields cannot be matched and is an error, unlike the well-formed
    // key above that simply finds nothing.
    EXPECT_EQ(import.FindLabelId("X2"), 0);
    // Both lines belong to the key X2: the message and the line that goes with it. The search
    // before it added none.
    ASSERT_EQ(import.Protocol.size(), 2u);
    EXPECT_EQ(import.Protocol[0], "***** Ошибка при идентификации ID номенклатурного справочника. Уникальный ключ: "
                                  "CODE,FULLNAME. Значение: X2");
    import.Protocol.clear();
    import.LabelUniqueKey = "ID;DROP";
    // The key setting must consist of field names. "ID;DROP" does not, so the search is refused
    // with a protocol entry.
    EXPECT_EQ(import.FindLabelId("5"), 0);
    EXPECT_EQ(import.Protocol.size(), 2u);
}

TEST_F(ImportIdentityTest, DocumentsOfThisBaseAreFoundByTheirId) {
    exec("INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, Summa) VALUES (7701, 7, 15, 0, 10)");
    I import(*shop);
    EXPECT_EQ(import.FindMainDoc(7, 15), 7701);
    // 1 is this base, so the second number is taken as the document's own Id, although the row is
    // stored with the origin 7 and 15.
    EXPECT_EQ(import.FindMainDoc(1, 7701), 7701);
    // Base 0 is not taken to mean this base, even though a document with that Id exists.
    EXPECT_EQ(import.FindMainDoc(0, 7701), 0);
    EXPECT_EQ(import.FindMainDocByKey("7_15"), 7701);
    EXPECT_EQ(import.FindMainDocByKey("715"), 0);
    exec("DELETE FROM Main WHERE Id = 7701");
}

TEST_F(ImportIdentityTest, FlagsOnlyNarrowTheSettings) {
    // One setting that allows and two that forbid, so the flags below can be tried in both
    // directions.
    setting("DoInsertLabel", "1");
    setting("DoUpdateLabel", "0");
    setting("DocPriceReWrite", "0");
    ReadImportSettings(*shop);
    I import(*shop);
    import.ReadImportFlags(
        "<IMPORT_FLAGS>DOINSERTLABEL = FALSE;DOUPDATELABEL=TRUE ;DOCACHEOFLABEL=maybe;DOCPRICEREWRITE=TRUE</IMPORT_FLAGS>");
    const TImportSettings& s = shop->Service<TImportSettings>();
    // FALSE narrows a setting of 1 and is accepted. The two TRUE flags meet settings of 0 and are
    // refused with a warning, so both stay off.
    EXPECT_FALSE(s.DoInsertLabel);
    EXPECT_FALSE(s.DoUpdateLabel);
    EXPECT_EQ(s.DocPriceReWrite, 0);
    EXPECT_TRUE(s.DoInsertLabelByBatch);
    // Every flag read is counted, the refused ones and the one with the invalid value included.
    EXPECT_EQ(import.HandledCount, 4);
    EXPECT_EQ(import.Protocol,
              (std::vector<std::string>{
                  "***** Предупреждение: параметр импорта DOUPDATELABEL не может разрешить то, что запрещено настройками",
                  "***** Ошибка при чтении строки параметров импорта. Параметр <DOCACHEOFLABEL>. Недопустимое "
                  "значение maybe. (Разрешены FALSE, TRUE)",
                  "      строка: <IMPORT_FLAGS>DOINSERTLABEL = FALSE;DOUPDATELABEL=TRUE ;DOCACHEOFLABEL=maybe;"
                  "DOCPRICEREWRITE=TRUE</IMPORT_FLAGS>",
                  "***** Предупреждение: параметр импорта DOCPRICEREWRITE не может разрешить то, что запрещено "
                  "настройками"}));
    // A flag given alone changes only itself; the next file starts from the settings.
    const fs::path file = write("f.txt", "<import_flags>doinsertlabelbybatch=false</import_flags>\n");
    import.ImportFiles(file.string(), false);
    // The earlier call had switched this off. It is on again because ImportFiles began from the
    // stored settings, and this file does not mention it.
    EXPECT_TRUE(shop->Service<TImportSettings>().DoInsertLabel);
    EXPECT_FALSE(shop->Service<TImportSettings>().DoInsertLabelByBatch);
    // The messages of the earlier call are gone too, so Protocol describes the last import and not
    // the life of the object.
    EXPECT_TRUE(import.Protocol.empty());
}

TEST_F(ImportIdentityTest, CacheConditionsAreColumnTermsOnly) {
    struct Case {
        std::string statement;
        bool cached;
        std::string message;
    };
    // Comparisons of known columns joined by AND are accepted. OR, a closing bracket with further
    // SQL behind it, an unknown column and an empty condition are refused.
    const std::vector<Case> cases = {
        {"<CREATE CACHE OF LABEL>", true, ""},
        {"<CREATE CACHE OF LABEL WHERE >", false, "*****  CREATE CACHE OF: не указано условие WHERE"},
        {"<CREATE CACHE OF LABEL WHERE CODE = 'X2' OR 1=1>", false, "*****  CREATE CACHE OF LABEL. Ошибка: недопустимое условие"},
        {"<CREATE CACHE OF LABEL WHERE CODE = 'X2'); DELETE FROM LABEL; --'>", false,
         "*****  CREATE CACHE OF LABEL. Ошибка: недопустимое условие"},
        {"<CREATE CACHE OF LABEL WHERE NOSUCH = 1>", false, "*****  CREATE CACHE OF LABEL. Ошибка: недопустимое условие"},
        {"<CREATE CACHE OF LABEL WHERE CODE = 'X2' AND STATUS = 0>", true, ""},
    };
    for (const Case& c : cases) {
        I import(*shop);
        import.LabelUniqueKey = "CODE";
        import.LineUpper = c.statement;
        import.CreateCacheOf();
        // A refused condition leaves the cache empty; it does not fall back to loading the whole
        // table.
        EXPECT_EQ(!import.LabelCache.empty(), c.cached) << c.statement;
        EXPECT_EQ(import.Protocol.empty() ? std::string() : import.Protocol[0], c.message) << c.statement;
        // Only item 502 has the code X2, so one entry shows that the condition really limited the
        // rows.
        if (c.statement.find("AND") != std::string::npos) {
            EXPECT_EQ(import.LabelCache.size(), 1u);
        }
    }
    // All three items are still there, so the DELETE inside the fourth statement was not run.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE Id BETWEEN 501 AND 503").asInt64(), 3);
}

// What the progress windows show as they are repainted: their first line,
// the bar's position and its maximum.
struct ProgressSeen : qx::test::RepaintRecorder {
    // One entry for each repaint, in the form "first line position/maximum", for example "…
    // 100/150".
    std::vector<std::string> Seen;
    // Sees every control that is repainted and picks out progress windows that already have text,
    // since the first line is read. The base class is still called so that its own recording goes
    // on.
    void repaint(qx::ui::Control& C) override {
        if (auto* p = dynamic_cast<TfrmProgress*>(&C); p && !p->Memo->lines().empty())
            Seen.push_back(p->Memo->lines()[0] + " " + std::to_string(p->ProgressBar->position()) + "/" +
                           std::to_string(p->ProgressBar->max()));
        RepaintRecorder::repaint(C);
    }
};

TEST_F(ImportIdentityTest, ACacheFillsItsOwnProgressWindowRowByRow) {
    // Goods enough for the window's step of a hundred rows.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 150) DO BEGIN "
                            "INSERT INTO Label (Id, Code, BarCode, FullName, FullName_IND, Ed, Status) VALUES "
                            "(7000 + :i, 'P' || :i, '', 'Товар', 'ТОВАР', 'шт', 5); i = i + 1; END END"));
    // Status 5 is given to the 150 added items alone, while 501 to 503 have 0, so the bar's
    // maximum and the cache size are known exactly.
    const fs::path file = write("cache.txt", "<CREATE CACHE OF LABEL WHERE STATUS = 5>\r\n<CREATE CACHE OF SPRATTR>\r\n");
    qx::ui::app().responder().whenShown("TfrmInfoMemo").action([](qx::ui::Form& f) { f.setModalResult(qx::ui::mr::Ok); });
    ProgressSeen seen;
    I import(*shop);
    import.ImportFiles(file.string(), true);
    // Removed before the checks, which need only the recorded texts and the importer's caches.
    EXPECT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Label WHERE Id BETWEEN 7000 AND 7149"));
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
    const auto saw = [&](const std::string& Text) { return std::count(seen.Seen.begin(), seen.Seen.end(), Text) > 0; };
    // The goods' window counts their rows; the attributes' has its own line.
    EXPECT_TRUE(saw("<CREATE CACHE OF LABEL WHERE STATUS = 5> 100/150")) << ::testing::PrintToString(seen.Seen);
    EXPECT_TRUE(saw("Кэширование справочников атрибутов 0/0")) << ::testing::PrintToString(seen.Seen);
    EXPECT_EQ(import.LabelCache.size(), 150u);
    EXPECT_FALSE(import.SprAttrCache.empty());
    // Each cache closes its own window; none may still be open after the import.
    for (qx::ui::Form* f : qx::ui::app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
}

TEST_F(ImportIdentityTest, AnAttributeIsAddedOnceAndAnyParentFindsIt) {
    I import(*shop);
    import.LoadSprAttrNames();
    OwnGlobalTransaction tx(shop->Connection());
    // The stored name is "Красный" under parent 7. The search finds it in small letters and with
    // parent 0, so it adds no second one.
    EXPECT_EQ(import.FindOrAddSprAttr(41, "красный", 0), 4101);  // any parent
    const int blue = import.FindOrAddSprAttr(41, "Синий", 0);
    EXPECT_GT(blue, 0);
    EXPECT_EQ(import.FindOrAddSprAttr(41, "СИНИЙ", 0), blue);
    tx.commit();
    EXPECT_EQ(value("SELECT COUNT(*) FROM SprAttr WHERE IdTypeSpr = 41 AND Name = 'Синий'").asInt64(), 1);
    // The second call for the same name was answered with the existing Id and is not counted as an
    // insert.
    EXPECT_EQ(import.Counters["INSERT_SPRATTR"], 1);
    // A blank name gives 0 and adds nothing. An attribute directory that does not exist gives -1
    // and a protocol line, so callers can tell the two apart.
    EXPECT_EQ(import.FindOrAddSprAttr(41, " ", 0), 0);
    EXPECT_EQ(import.FindOrAddSprAttr(99, "x", 0), -1);
    EXPECT_EQ(import.Protocol.back(),
              "***** Импорт справочника атрибутов. Не удается найти указанный справочник атрибутов (IdTypeSpr=99)");
    // 4101 belongs to the suite's rows and must stay for the other tests.
    exec("DELETE FROM SprAttr WHERE IdTypeSpr = 41 AND Id <> 4101");
}

TEST_F(ImportIdentityTest, SqlBlocksRunInTheFileWithoutDdlAndScriptErrorsStayInTheProtocol) {
    setting("ImportAllowSQL", "1");
    setting("ImportAllowScripts", "1");
    // The file names base 7 as its sender, so this list has to contain 7 for its SQL and scripts
    // to be accepted.
    setting("ImportTrustedBases", "7");
    user.Rights.SetText("3=,393,\r\n393=,61,62,\r\n");
    // Each line of an SQL block is a statement of its own. Two good ones come first, then a
    // structure change, an UPDATE without WHERE, a failing DELETE and a script that does not
    // compile, and last a second block that must still be run.
    const fs::path file = write("sql.txt",
                                "<FROM IDOWNERBASE=7>\n<SQL>\n"
                                "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9601, 904, 'A', 'A', 0)\n"
                                "UPDATE CommonSpr SET Name = 'B' WHERE Id = 9601\n"
                                "DROP TABLE CommonSpr\n"
                                "UPDATE CommonSpr SET Name = 'C'\n"
                                "DELETE FROM NoSuchTable WHERE Id = 1\n"
                                "</SQL>\n<?FASTSCRIPT>\nbegin\n  this does not compile\nend.\n</?>\n"
                                "<SQL>\nUPDATE CommonSpr SET Code = 'D' WHERE Id = 9601\n</SQL>\n");
    I import(*shop);
    import.ImportFiles(file.string(), false);
    setting("ImportAllowSQL", "0");
    setting("ImportAllowScripts", "0");
    setting("ImportTrustedBases", "");
    // The insert and the first update survive the errors that follow them in the same block.
    EXPECT_EQ(value("SELECT Name FROM CommonSpr WHERE Id = 9601").asString(), "B");
    // This update stands after the broken script, so the file was read to its end.
    EXPECT_EQ(value("SELECT Code FROM CommonSpr WHERE Id = 9601").asString(), "D");
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSpr WHERE Name = 'C'").asInt64(), 0);
    auto has = [&](const std::string& Text) {
        return std::any_of(import.Protocol.begin(), import.Protocol.end(),
                           [&](const std::string& l) { return l.find(Text) != std::string::npos; });
    };
    EXPECT_TRUE(has("изменение структуры базы данных из файла запрещено"));
    EXPECT_TRUE(has("Недопустимо выполнение SQL запросов UPDATE, DELETE без условия WHERE"));
    EXPECT_TRUE(has("Ошибка при выполнении SQL запроса "));
    EXPECT_TRUE(has("***** Ошибка при выполнении скрипта  "));
    // Refused or failing statements are reported in Protocol but do not mark the whole import as
    // failed.
    EXPECT_FALSE(import.Failed);
    exec("DELETE FROM CommonSpr WHERE Id = 9601");
}

// A script of a trusted file runs where it stands: after what the file wrote
// before it and before what follows.
TEST_F(ImportIdentityTest, AScriptBlockRunsBetweenTheStatementsAroundIt) {
    setting("ImportAllowSQL", "1");
    setting("ImportAllowScripts", "1");
    setting("ImportTrustedBases", "7");
    user.Rights.SetText("3=,393,\r\n393=,61,62,\r\n");
    // The script library the program's scripts have.
    MainShop = shop.get();
    RegisterFunctionLibrary();
    // Reset after the library is registered, so that the script starts from a fresh global unit.
    qx::script::resetGlobalUnit();
    // Each step adds to the name left by the one before: the block stores "A", the script appends
    // "+" and the last block "!". Run in the order of the file this gives "A+!"; a script run last
    // would give "A!+".
    const fs::path file = write("script.txt",
                                "<FROM IDOWNERBASE=7>\n<SQL>\n"
                                "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9602, 904, 'A', 'A', 0)\n"
                                "</SQL>\n<?FASTSCRIPT>\nbegin\n  SQLExecute('update CommonSpr set Name = Name || ''+'' where Id = 9602');\n"
                                "end.\n</?>\n<SQL>\nUPDATE CommonSpr SET Name = Name || '!' WHERE Id = 9602\n</SQL>\n");
    I import(*shop);
    import.ImportFiles(file.string(), false);
    // The global unit and MainShop outlive this test while its shop does not, so both are cleared
    // before the fixture is taken down.
    qx::script::resetGlobalUnit();
    MainShop = nullptr;
    setting("ImportAllowSQL", "0");
    setting("ImportAllowScripts", "0");
    setting("ImportTrustedBases", "");
    // Lines starting with five asterisks report errors or warnings; other protocol lines are
    // allowed.
    for (const auto& l : import.Protocol) EXPECT_NE(l.rfind("*****", 0), 0u) << l;
    EXPECT_EQ(value("SELECT Name FROM CommonSpr WHERE Id = 9602").asString(), "A+!");
    exec("DELETE FROM CommonSpr WHERE Id = 9602");
}

} // namespace
