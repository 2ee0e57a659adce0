/*
 * Checks how a load of the common settings turns rows of CommonSetting into members of the
 * business object, and how it creates rows for settings that are absent. A test first puts its
 * rows in through set() and plain SQL, then calls LoadSettingsAndModules(), and finally looks at
 * the object's members and, through stored(), at the table. That order matters, because a setting
 * absent at the time of the load is written with its default. The fixture empties the tables
 * beforehand, so one test's rows do not reach the next.
 */
#include "trade/core/Shop.h"
#include "core/data/MainConnectionName.h"

#include "ShopLoadFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "core/data/ReportVariables.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ShopLoadTest, AnEmptyDatabaseGetsEverySettingWithItsDefaultAndCaption) {
    set("ОСНОВНАЯ_НАСТРОЙКА", "CodeShop", skInteger, "1");  // the main group, whose price list is read
    shop->LoadSettingsAndModules();
    struct Row {
        const char* section;
        const char* key;
        int type;
        const char* value;
        const char* note;
    };
    // As the settings are described for the trade core.
    const Row rows[] = {
        {"ОСНОВНАЯ_НАСТРОЙКА", "CountRepeatInDeadLock", skInteger, "10",
         "Количество повторов SQL запросов при ошибке блокировки записи"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "LikeSymbol", skString, "%", "LIKE символ в SQL запросах"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "RedKol", skChoice, "0", "Красные остатки"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "IdTypeSprOfOwners", skTableValue, "12", "Справочник субъектов хозяйствования"},
        {"ИНТЕРФЕЙС", "isMovesKartByRights", skBool, "Да", "Форма \"Движение товара\" доступна всем"},
        {"ДОКУМЕНТ", "UseQuickInterface", skBool, "Нет", "Использовать 'Быстрый ввод' документов"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_WriteLogs ", skBool, "Нет", "Вести расширенный протокол работы"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_BeepIfFound", skString, "1000,50;1500,50;1000,50;",
         "В пакетном вводе - звук если найден товар (длительность,частота через \";\")"},
        {"ЛОГИСТИКА", "UseStoreHouse", skBool, "Нет", "Подключить модуль \"Складская логистика\""},
        {"ПЕРЕОЦЕНКА", "USE", skBool, "Нет", "Использовать переоценки (учетные цены))"},
        {"ПЕЧАТНЫЕ ФОРМЫ", "UseInsertDoc", skBool, "Да", "Использовать таблицу INSERTDOC для отмеченных записей"},
        {"МЕСТА_ХРАНЕНИЯ", "CELLGETIDSECTIONSQLTEXT", skMemo, "", "Текст SQL запроса для поиска IdSection для ТМЦ"},
        {"ПРАЙС", "NPrice", skInteger, "0", "Количество колонок в прайсе"},
        {"ПРАЙС_1", "Name", skString, "Прайс_1", "Наименование"},
        {"ПРАЙС_2", "Round", skInteger, "2", "Округление цены"},
        {"КАЛЬКУЛЯЦИИ", "MFCALCPRICEFIELDNAME", skString, "", "Имя поля у процедуры для расчета цены в калькуляциях"},
    };
    for (const Row& r : rows) {
        // stored() upper-cases both names before its lookup, so the mixed-case spellings in the
        // list still find their rows.
        const Stored s = stored(r.section, r.key);
        EXPECT_TRUE(s.found) << r.section << "/" << r.key;
        // An absent row leaves the type at -1 and the texts empty; going on would only add
        // misleading failures to the one already reported.
        if (!s.found) continue;
        EXPECT_EQ(s.type, r.type) << r.key;
        EXPECT_EQ(s.value, r.value) << r.key;
        EXPECT_EQ(s.note, r.note) << r.key;
    }
    // stored() does not read IdSettingGroup, so this column needs a query of its own.
    EXPECT_EQ(value("SELECT IdSettingGroup FROM CommonSetting WHERE VarName = 'MFCALCPRICEPROCEDURE'").asInt64(), 10);
    // Read only when another setting asks for them.
    EXPECT_FALSE(stored("ЛОГИСТИКА", "CheckQuantityPack").found);

    // The members hold the defaults.
    EXPECT_TRUE(shop->UseInvoice);
    EXPECT_EQ(shop->CenaInKart, 2);
    EXPECT_EQ(shop->KreditorSaldoKoef, 1);
    // The stored and the held value differ here: the NPrice row is created with 0, yet the object
    // ends up with 2, and the groups ПРАЙС_1 and ПРАЙС_2 exist.
    EXPECT_EQ(shop->NPrice, 2);
    EXPECT_FALSE(shop->UseKKM);
    EXPECT_FALSE(shop->RedKolCheck);
    EXPECT_TRUE(shop->RedKolAllowed);
    EXPECT_EQ(shop->User, &user);
}

TEST_F(ShopLoadTest, DependentReads) {
    set("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS", skTableSet, "12,15");
    set("ПРАЙС", "NPrice", skInteger, "2");
    set("ОСНОВНАЯ_НАСТРОЙКА", "CodeShop", skInteger, "1");
    set("КАРТОТЕКА", "CenaInKart", skChoice, "5");
    set("ОСНОВНАЯ_НАСТРОЙКА", "RedKol", skChoice, "2");
    set("ОБОРУДОВАНИЕ", "UseKKM", skChoice, "1");
    set("АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "KreditorSaldoKoef", skBool, "Да");
    set("СПРАВОЧНИКИ", "PathToWriteDocInTXT", skString, "/srv/exchange");
    set("ДОКУМЕНТ", "MovesForUseDocCheck", skTableSet, "4");
    set("ИНТЕРФЕЙС", "UseRecordFont", skBool, "Да");
    // Object 5 has Has_row = 1 and so enters StockTypeOpers, while 6 has 0 and stays out. The
    // IdShop of 5 is 2, which gives the report variable IdSclad2 the value 5.
    exec("INSERT INTO Type_oper (Id, IdShop, Has_row) VALUES (5, 2, 1)");
    exec("INSERT INTO Type_oper (Id, IdShop, Has_row) VALUES (6, 3, 0)");
    exec("INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Главная', 0)");
    shop->LoadSettingsAndModules();

    // Sets of ids are held with a comma at both ends: "12,15" becomes ",12,15,". A search for
    // ",5," then cannot match the 5 inside 15.
    EXPECT_EQ(shop->IDOPERS, ",12,15,");
    // The stored 5 is not kept: the member gets 2, the same as in an empty database. The next test
    // shows that 3 and 4 are kept.
    EXPECT_EQ(shop->CenaInKart, 2);
    EXPECT_TRUE(shop->RedKolCheck);
    EXPECT_FALSE(shop->RedKolAllowed);
    // The port belongs to a group named after this computer. The test did not store it, so the
    // load created it with 0, and UseKKM ends up false although its own setting says 1.
    const Stored port = stored("ККМ_" + user.GetComputerName(), "NPort");
    EXPECT_TRUE(port.found);
    EXPECT_EQ(port.value, "0");
    EXPECT_FALSE(shop->UseKKM);
    // A yes in this setting turns the factor from its default 1 into -1.
    EXPECT_EQ(shop->KreditorSaldoKoef, -1);
    EXPECT_EQ(shop->PathToWriteDocInTXT, "/srv/exchange/");
    EXPECT_EQ(shop->MovesForUseDocCheck, ",4,");
    EXPECT_EQ(shop->StockTypeOpers, std::vector<std::string>{"5"});
    EXPECT_EQ(ReportVariables().Get("IdSclad2").toInt(), 5);
    EXPECT_TRUE(shop->HasShopsKindCena0);
}

TEST_F(ShopLoadTest, RedStockAndPriceKindChoices) {
    struct Case {
        const char* redKol;
        bool check, allowed;
        const char* cenaInKart;
        int kart;
    };
    // RedKol sets two flags: 0 means no check and stock allowed, 1 means a check with stock still
    // allowed. The value 2, a check without permission, is covered by DependentReads.
    for (const Case& c : {Case{"0", false, true, "4", 4}, Case{"1", true, true, "3", 3}}) {
        exec("DELETE FROM CommonSetting");
        set("ПРАЙС", "NPrice", skInteger, "2");
        set("ОСНОВНАЯ_НАСТРОЙКА", "CodeShop", skInteger, "1");
        set("ОСНОВНАЯ_НАСТРОЙКА", "RedKol", skChoice, c.redKol);
        set("КАРТОТЕКА", "CenaInKart", skChoice, c.cenaInKart);
        // A new object for each case, so that no member left over from the previous load can
        // satisfy a check. It shares the fixture's connection, user and settings, which must be
        // assigned before the load.
        TShop s;
        s.SetDatabaseName(MainConnectionName);
        s.MainDatabase = conn;
        s.User = &user;
        s.csCommonSetting = &settings;
        s.LoadSettingsAndModules();
        EXPECT_EQ(s.RedKolCheck, c.check) << c.redKol;
        EXPECT_EQ(s.RedKolAllowed, c.allowed) << c.redKol;
        EXPECT_EQ(s.CenaInKart, c.kart) << c.cenaInKart;
    }
}

} // namespace
