/*
 * Checks the one-off tasks that bring an existing database up to a new version. In the common
 * pattern a test prepares old data, leaves key words in SpecialNotes, calls run() and compares the
 * tables. A key word disappears when its task is done and stays when the task was declined, could
 * not work or failed, so pending() shows what the next start will try again. Some tasks ask the
 * user through boxes, with answer as the reply, and some need a service from TradeCoreServices().
 */
#include "trade/core/Shop.h"

#include "ShopNewVersionFixture.h"
#include "support/OtherWorkstation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST_F(NewVersionTest, TasksThatCouldNotDoTheirWorkStay) {
    notes({"RECALCEMPTYIDROWINSEB", "CHECKKOLTEKINKARTBYDOC", "QUAXELSYSTEMSPR"});
    // Without the cost-price and reference subsystems, and without stored
    // procedures in use, nothing is asked and nothing done.
    run();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(pending().size(), 3u);

    int recalculated = 0;
    // The lambda refers to a local variable; the fixture's TearDown() removes it from the shared
    // services.
    TradeCoreServices().RecalcEmptyIdRow = [&] { ++recalculated; };
    shop->UseSTPForUpdateKart = true;
    answer = 2;  // "Нет"
    run();
    // Two questions for three key words: QUAXELSYSTEMSPR asks nothing, because its service is
    // still not installed.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].starts_with("При установке новой версии необходимо провести восстановление IdRow"));
    EXPECT_TRUE(boxes[1].starts_with("Для правильной работы настройки 'Использовать хранимые процедуры'"));
    EXPECT_EQ(recalculated, 0);
    EXPECT_EQ(pending(), (std::vector<std::string>{"CHECKKOLTEKINKARTBYDOC", "QUAXELSYSTEMSPR", "RECALCEMPTYIDROWINSEB"}));

    answer = 1;  // "Да"
    run();
    EXPECT_EQ(recalculated, 1);
    // The reply goes to both questions, but only the recalculation has finished its work. The
    // stored-procedure task keeps its key word even after a yes.
    EXPECT_EQ(pending(), (std::vector<std::string>{"CHECKKOLTEKINKARTBYDOC", "QUAXELSYSTEMSPR"}));
}

TEST_F(NewVersionTest, WhileAnotherWorkstationRunsTheTasksAStartLeavesThemToIt) {
    notes({"USEBARCODE_20112001"});
    qx::test::OtherWorkstation other(*conn);
    other.SignIn("КАССА-2");
    std::string holder;
    TDateTime since;
    // The claim is made under the name that the run itself uses, so the run finds the tasks taken.
    // It must then leave without a question and without touching the key word.
    ASSERT_TRUE(other.shop.ClaimProcess(kNewVersionTasksProcess, holder, since));
    run();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(pending(), std::vector<std::string>{"USEBARCODE_20112001"});
    // Its run ended: the next start does them.
    other.shop.ReleaseProcess(kNewVersionTasksProcess);
    run();
    EXPECT_TRUE(pending().empty());
}

TEST_F(NewVersionTest, AFailingTaskStopsTheWalkWithItsKeyWord) {
    // Throwing from the service stands for a task that breaks halfway.
    TradeCoreServices().RestoreSystemSprDescriptions = []() -> bool { throw std::runtime_error("нет описаний"); };
    notes({"PLATBANK", "QUAXELSYSTEMSPR", "USEBARCODE_20112001"});
    run();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Ошибка при обработке базы <Специальных отметок>. Раздел QUAXELSYSTEMSPR: <нет описаний>");
    // PLATBANK was done before the failure and is gone. The failed task and the one after it both
    // stay, so a later start can resume from there.
    EXPECT_EQ(pending(), (std::vector<std::string>{"QUAXELSYSTEMSPR", "USEBARCODE_20112001"}));
}

TEST_F(NewVersionTest, SettingsAreRestatedWithTheirChoicesAndTexts) {
    // The old rows have plain types and the caption "Старое". The tasks must change type, caption,
    // text and description but keep the values.
    setting("ОСНОВНАЯ_НАСТРОЙКА", "REDKOL", 2, "2");
    setting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS", 1, ",3,");
    setting("ПЕРЕСОРТИЦА", "IDOPERIN", 2, "12");
    exec("INSERT INTO Type_oper (Id, Name) VALUES (12, 'Склад')");
    notes({"COMMONSETTING2305", "PLATBANK_15122001", "COMMONSETTING2405", "USEBARCODE_20112001"});
    run();
    EXPECT_TRUE(pending().empty());
    // The value 2 is kept and counted from 0 in the list of choices, which gives the text
    // "Запрет".
    EXPECT_EQ(row("ОСНОВНАЯ_НАСТРОЙКА", "REDKOL"),
              "6|2|Красные остатки|Запрет|Разрешены\r\nПредупреждение\r\nЗапрет\r\n");
    // Created with its default first, and with the caption of its creation.
    EXPECT_EQ(row("КАРТОТЕКА", "CENAINKART"),
              "6|0|Цена в картотеке|Учетная цена|Учетная цена\r\nЦена последнего прихода\r\nНе заполнять\r\nЦена из "
              "прайса\r\n");
    EXPECT_EQ(row("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "MAKE_LABEL_CODE"),
              "6|1|Способ формирования локального кода|Таблица|Не формировать\r\nТаблица\r\nGenID\r\n");
    // A set of ids gets no text, while the single reference below gets the name of the object it
    // points to: 12 is "Склад" in Type_oper.
    EXPECT_EQ(row("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS"),
              "8|,3,|Перечень объектов учета <Банк>||TableName=Type_oper\rFieldId=Id\rFieldName=Name\rFieldCode="
              "Code\rDefaultOrder=Code");
    EXPECT_EQ(row("ПЕРЕСОРТИЦА", "IDOPERIN"),
              "7|12|Объект учета для оприходования ТМЦ|Склад|TableName=Type_oper\r\nFieldId=Id\r\nFieldName=Name\r\n");
    EXPECT_EQ(row("ШТРИХКОД", "USEBARCODE"),
              "6|1|Использование штрих-кода|Использовать|Не использовать\r\nИспользовать\r\n");
}

TEST_F(NewVersionTest, PriceColumnRoundingBecomesAChoice) {
    setting("ПРАЙС_1", "ROUND", 2, "9", "Округление цены");
    setting("ПРАЙС_2", "ROUND", 2, "3", "Округление цены");
    setting("ПРАЙС_1", "CURRENCY", 1, "USD");
    exec("INSERT INTO CurrencyList (Id, Code, Name) VALUES (4, 'USD', 'Доллар')");
    notes({"COMMONSETTING3006"});
    run();
    const std::string choices = "До целых\r\nДо десятых\r\nДо сотых\r\nДо тысячных\r\nДо 0.0001\r\nДо 0.00001\r\n";
    // The choices run from 0 to 5, so the old 9 has no entry and becomes 2, "До сотых". The 3 of
    // the second column fits and is kept.
    EXPECT_EQ(row("ПРАЙС_1", "ROUND"), "6|2|Округление цены|До сотых|" + choices);
    EXPECT_EQ(row("ПРАЙС_2", "ROUND"), "6|3|Округление цены|До тысячных|" + choices);
    // The currency was stored by its code; the task looks up USD in CurrencyList and creates a new
    // setting that holds the id 4.
    EXPECT_TRUE(row("ПРАЙС_1", "IDCURRENCY").starts_with("7|4|Прайс|"));
}

TEST_F(NewVersionTest, MenuPagesSwitchOnQuickInputOfTheirKindsOfMovement) {
    // A menu code is the IdRights of a kind with digits added: 10111 is 101 and 11, 10012 is 1001
    // and 2, 10123 is 1012 and 3. The first two switch quick input on, the third does not. The
    // "::F5" after a caption must not disturb the reading, nor must a code that appears on two
    // pages.
    exec("INSERT INTO USERSSHEETSETTING (Id, Name, SheetMenu) VALUES (1, 'Склад', :M)",
         {{"M", "Документы=Приход,10111;Расход::F5,10012;Прочее,10123;Отчеты,301;\r\nЕще=Возврат,10111;\r\n"}});
    exec("INSERT INTO Moves (Id, Name, IdRights, SettingValues) VALUES (1, 'Приход', 101, :S)",
         {{"S", "A=1\r\nuseQuickInput=0\r\nB=2\r\n"}});
    exec("INSERT INTO Moves (Id, Name, IdRights) VALUES (2, 'Расход', 1001)");
    exec("INSERT INTO Moves (Id, Name, IdRights) VALUES (3, 'Прочее', 1012)");
    notes({"MOVES_QUICKINPUT"});
    run();
    auto options = [](int id) {
        const qx::db::Value v = value("SELECT SettingValues FROM Moves WHERE Id = :Id", {{"Id", id}});
        // NULL is told apart from an empty text, so that a kind left alone can be recognised.
        return v.isNull() ? std::string("<null>") : v.asString();
    };
    // The key is found in spite of its other case and replaced where it stands; the lines around
    // it keep their order.
    EXPECT_EQ(options(1), "A=1\r\nUSEQUICKINPUT=1\r\nB=2\r\n");
    EXPECT_EQ(options(2), "USEQUICKINPUT=1\r\n");
    EXPECT_EQ(options(3), "<null>");
    EXPECT_TRUE(pending().empty());
}

TEST_F(NewVersionTest, DataTasksFillTheirColumnsWithBoundValues) {
    exec("INSERT INTO Moves (Id, Name, UseCena2, Status, TypeCena2, NPriceCena2) VALUES (1, 'a', 1, 0, 3, 0)");
    exec("INSERT INTO Moves (Id, Name, UseCena2, Status, TypeCena2, NPriceCena2) VALUES (2, 'b', 1, 0, 2, 0)");
    exec("INSERT INTO Moves (Id, Name, UseCena2, Status, TypeCena2, NPriceCena2) VALUES (3, 'c', 1, 0, 6, 0)");
    exec("INSERT INTO Moves (Id, Name, UseCena2, Status, TypeCena2, NPriceCena2) VALUES (4, 'd', 0, 0, 6, 0)");
    // Object 8 is inserted before 7, so a task that took the first row by insertion would choose
    // wrongly: 7 is first by both id and code.
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop) VALUES (8, '02', 'Склад 2', 1, 1)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop) VALUES (7, '01', 'Склад 1', 1, 1)");
    exec("INSERT INTO ResortHeader (Id, IdTypeSection) VALUES (1, NULL)");
    exec("INSERT INTO ResortHeader (Id, IdTypeSection) VALUES (2, 8)");
    setting("ОБОРУДОВАНИЕ", "USEKKM", 6, "0");
    setting("ККМ_KASSA1", "NPORT", 2, "1");
    // The section task needs the current shop; both objects belong to shop 1.
    shop->CodeShop = 1;
    notes({"TYPECENA2_04122006", "RESORTSECTION", "COMMONSETTING_USEKKM"});
    run();
    EXPECT_TRUE(pending().empty());
    auto moves = [](int id) {
        return value("SELECT TypeCena2New || '/' || NPriceCena2 FROM Moves WHERE Id = :Id", {{"Id", id}}).asString();
    };
    // The old type 3 becomes 5, 2 stays 2, and 6 becomes 3 together with price column 3.
    EXPECT_EQ(moves(1), "5/0");
    EXPECT_EQ(moves(2), "2/0");
    EXPECT_EQ(moves(3), "3/3");
    // Kind 4 does not use a second price, so its new column stays NULL. It is read directly,
    // because joining NULL with text would give NULL whatever the other column holds.
    EXPECT_EQ(value("SELECT TypeCena2New FROM Moves WHERE Id = 4").isNull(), true);
    // Only the empty section is filled; header 2 keeps the 8 it had.
    EXPECT_EQ(value("SELECT IdTypeSection FROM ResortHeader WHERE Id = 1").asInt64(), 7);
    EXPECT_EQ(value("SELECT IdTypeSection FROM ResortHeader WHERE Id = 2").asInt64(), 8);
    // The stored port turns the setting from 0 to 1, but the caption stays old and the running
    // shop does not take the value over. That happens with the second key word below.
    EXPECT_EQ(row("ОБОРУДОВАНИЕ", "USEKKM"), "6|1|Старое||");
    EXPECT_FALSE(shop->UseKKM);

    notes({"COMMONSETTING_USEKKM2"});
    run();
    EXPECT_TRUE(shop->UseKKM);
    EXPECT_TRUE(row("ОБОРУДОВАНИЕ", "USEKKM").starts_with("6|1|Связь с ККМ|"));
}

TEST_F(NewVersionTest, SystemReportsAndServiceColumnsOfUserTables) {
    exec("CREATE TABLE NV_CLIENTS (Id INTEGER NOT NULL PRIMARY KEY, Status INTEGER)");
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, IsVirtual) VALUES (1, 'Клиенты', 'NV_CLIENTS', 0)");
    // This definition names a table that does not exist. The task must pass over it and still
    // count as done.
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, IsVirtual) VALUES (2, 'Нет', 'NV_MISSING', 0)");
    notes({"ANYTABLE13112002", "SYSTEMREPORTS09122002"});
    run();
    EXPECT_TRUE(pending().empty());
    std::vector<std::string> columns;
    for (const TCatalogueField& f : CatalogueFields(*conn, "NV_CLIENTS")) columns.push_back(f.Name);
    // The two service columns are added after the table's own, and the catalogue gives the names
    // in upper case.
    EXPECT_EQ(columns, (std::vector<std::string>{"ID", "STATUS", "RECORDCOLOR", "RECORDFONT"}));

    auto reports = [] {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        // The outer join keeps the group itself, which has no parent, in the list; its last field
        // is empty.
        q.SetSQL("SELECT r.Name, r.FileName, p.Name FROM ListReports r LEFT JOIN ListReports p ON p.Id = r.Parent "
                 "ORDER BY r.Id");
        std::vector<std::string> out;
        for (const auto& r : OpenRows(q).Rows)
            out.push_back(r[0].asString() + "|" + r[1].asString() + "|" + (r[2].isNull() ? "" : r[2].asString()));
        return out;
    };
    const std::vector<std::string> expected{
        "Системные отчеты||",
        "Экспорт настройки полей (СИСТЕМНЫЙ)|Экспорт настройки полей (СИСТЕМНЫЙ).frf|Системные отчеты",
        "Импорт настройки полей (СИСТЕМНЫЙ)|Импорт настройки полей (СИСТЕМНЫЙ).frf|Системные отчеты",
        "Импорт модели калькуляции (СИСТЕМНЫЙ)|Импорт модели калькуляции (СИСТЕМНЫЙ).frf|Системные отчеты",
        "Экспорт модели калькуляции (СИСТЕМНЫЙ)|Экспорт модели калькуляции (СИСТЕМНЫЙ).frf|Системные отчеты"};
    EXPECT_EQ(reports(), expected);
    // The same key word again: the task must recognise its reports and add no second set.
    notes({"SYSTEMREPORTS09122002"});
    run();
    EXPECT_EQ(reports(), expected);
}

} // namespace
