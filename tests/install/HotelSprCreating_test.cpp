// The hotel's reference set: every step in order, the extensions of an
// older hotel database, the settings flags, the settlement mode, the user
// tasks, the change-log copy and a step that fails.

#include "install/HotelSprCreating.h"

#include "install/RestaurantSetFixture.h"
#include "trade/core/ShopScreen.h"

namespace {

using namespace restaurant_set_tests;

// Definitions an older hotel database already has (the hotel set extends
// them), written through the writer like any set's.
const char* const kOlderHotel = R"CAT(
T|HOTEL_REPORTS|Отель. Отчеты|NAME||HSREPS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
T|HOTEL_LOCKALLOWKEYS|Отель. Ключи|NAME||HSKEYS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
T|HOTEL_LOCKLOGS|Отель. Протоколы замков|NAME||HSLCKLGS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
T|HOTEL_PAYMENTTYPES|Отель. Виды начислений|NAME||HSPMNTTPS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
T|HOTEL_AUTOTRANSFERS|Отель. Автотрансферы|NAME||HSATRNS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
B|2|IDTYPETRANS|3|9|Вид|150||||||||
T|HOTEL_ROOMS|Отель. Комнаты|NAME||HSROOMS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
T|HOTEL_ACCOUNTS|Отель. Гостевые счета|NAME||HSACCNTS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
T|HOTEL_KA|Отель. Контрагенты|NAME||HSKA|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
B|2|IDCITY|3|9|Город|150||||||||
B|3|LIMIT|3|13.2|Лимит|150||||||||
B|4|BALANCE|3|13.2|Баланс|150||||||||
B|5|DATECREATE|19||Создан|150||||||||
T|HOTEL_TA|Отель. Турагентства|NAME||HSTA|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
B|2|BALANCE|3|13.2|Баланс|150||||||||
T|HOTEL_HOTELSERVICES|Отель. Услуги гостиниц|NAME||HSHTLSVCS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
B|2|IDEXTSVCS|3|9|Услуга|150||||||||
T|HOTEL_PERIODS|Отель. Периоды|NAME||HSPRDS|#11|1|builder|
B|1|DATEBEGIN|4||Начало|150||||||||
B|2|DATEEND|4||Конец|150||||||||
B|3|IDSEASONTYPE|3|9|Сезон|150||||||||
T|HOTEL_SEASONTYPES|Сезоны|NAME||HSSSNTPS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
B|2|COLOR|23|9|Цвет|150||||||||
T|HOTEL_CLEANTASKS|Отель. Уборка|NAME||HSCLNTSKS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
B|20|GUIDCLEANTASK|0|3|GUID пакета|150||||||||
T|HOTEL_ROOMTYPES|Отель. Типы комнат|NAME||HSRMTPS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
B|11|BOOKINGCODE|3|9|Код|150||||||||
T|HOTEL_RATEPLANS|Отель. Тарифные планы|NAME||HSRTPLNS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
T|HOTEL_ACCOUNTPAYMENTS|Отель. Гостевые счета. Оплаты|IDACCOUNT||HSAPMNS|#11|1|builder|
B|1|IDACCOUNT|3|9|Счет|150||||||||
T|HOTEL_PERSONCREDENTIALS|Отель. Старые документы|NAME||HSPCRD|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
)CAT";

// Shared ground of the hotel tests: runs the whole hotel set and reads definitions, fields and
// catalogue rows back by alias, since ids are known only after a run. The fresh tests start from a
// database without hotel tables, the others from the one makeHotelDatabase builds. What a test
// proves mostly comes from comparing the state before and after a further run, because a set that
// is already in place must report nothing and change nothing.
class HotelSetTest : public RestaurantSetTest {
protected:
    const TReferenceSet& hotel() { return *FindReferenceSet(kHotelProcess); }
    // Each call builds a new run, so nothing but the database carries over from one to the next.
    // The finished run is returned for its errors, its results and its report lines.
    TReferenceSetRun install() {
        TReferenceSetRun r = HotelReferenceSetRun(*shop);
        r.Run();
        return r;
    }
    static bool has(const std::vector<std::string>& Lines, const std::string& Line) {
        return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
    }
    // Both tables in full, in the order of their ids. Comparing two such texts catches a changed
    // value, an added or removed row, and also a row deleted and written again under a new id.
    static std::string definitions() {
        return reference_set_checks::rowsText("SELECT * FROM DefineSprInAnyTable ORDER BY Id") +
               reference_set_checks::rowsText("SELECT * FROM DefineSprFields ORDER BY Id");
    }
    // Gives 0 when no definition bears the alias, which the tests use as proof that one is absent
    // or was removed. With several of them the lowest Id is taken.
    static int alias(const char* Alias) {
        const qx::db::Value v = value("SELECT FIRST 1 Id FROM DefineSprInAnyTable WHERE AliasName = :A ORDER BY Id",
                                      {{"A", std::string(Alias)}});
        return v.isNull() ? 0 : int(v.asInt64());
    }
    // A field that does not exist and a null column both read as "<null>". For an unknown alias
    // the query asks for IdTypeSpr 0, so it relies on no field being stored under that number,
    // which the first test checks.
    static std::string aliasField(const char* Alias, const char* Field, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT ") + Column +
                                          " FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = :F",
                                      {{"I", alias(Alias)}, {"F", std::string(Field)}});
        return v.isNull() ? std::string("<null>") : v.asString();
    }
    // The older definitions, the set, then the tables the definitions describe.
    void makeHotelDatabase() {
        // The tests before changed the hotel's tables behind the program's
        // back (dropped and added columns); it sees them as at a new
        // connect, not through statements prepared on the old layout.
        TShopAnyTableStatements::For(*conn).Clear();
        // The order builds up an older hotel. Its definitions are written first and their tables
        // made, so that the set then finds something to extend; after the set the structure check
        // runs again for the tables and columns the set described. The ASSERTs end only this
        // method, not the test that called it.
        TReferenceCatalogue older;
        older.Add("older hotel", kOlderHotel);
        older.Build();
        TReferenceSetWork w(*shop, older);
        for (const TRefSetTable& t : older.Tables()) ASSERT_GT(WriteCatalogueTable(w, t), 0) << t.Table;
        shop->CheckFieldsSettingLines(true);
        TReferenceSetRun r = install();
        ASSERT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
        shop->CheckFieldsSettingLines(true);
        ASSERT_GT(count("select count(*) from rdb$relations where rdb$relation_name = 'HOTEL_SETTINGS'"), 0);
        // The tests switch the flags by UPDATE without a condition. On an empty table that would
        // change nothing, so one row has to be there.
        if (count("SELECT COUNT(*) FROM HOTEL_SETTINGS") == 0) exec("INSERT INTO HOTEL_SETTINGS (ID) VALUES (1)");
    }
};

// A fresh enterprise database: no hotel tables.
class HotelFreshSetTest : public HotelSetTest {};
// The hotel's tables made by the structure check from the definitions.
class HotelDatabaseSetTest : public HotelSetTest {};

// Three runs on one database. The first writes the set, the second may add only what depended on a
// definition written later in the first, and the third has to find nothing left to do. The counts
// and texts compared at the end are taken between the second and the third.
TEST_F(HotelFreshSetTest, EveryStepRunsInOrderAndASecondRunChangesNothing) {
    // No hotel in the database: the designer does not offer the item.
    EXPECT_EQ(item(kHotelItemName), nullptr);
    const TReferenceSetRun first = install();
    EXPECT_TRUE(first.Errors().empty()) << reference_set_checks::joined(first.Errors());
    EXPECT_TRUE(boxes.empty()) << reference_set_checks::joined(boxes);
    const std::vector<std::string> lines = first.ReportLines();
    EXPECT_TRUE(has(lines, "Добавлен справочник: Шаг 12: Настройки гостиницы")) << reference_set_checks::joined(lines);
    // The extensions of definitions a fresh database lacks are skipped without a word.
    EXPECT_EQ(aliasField("HSREPS", "IDREPORTDIALOG", "FieldType"), "<null>");
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("HOTEL_REPORTS") != std::string::npos || l.find("HOTEL_ROOMS") != std::string::npos;
    })) << reference_set_checks::joined(lines);
    // The steps go in the order of their numbers, 31 of them.
    const TReferenceSetRun order = HotelReferenceSetRun(*shop);
    // A run that has not been started already lists its steps. They are counted from 0, so step 12
    // is row 11 and step 31 is row 30; the size is asserted first because those rows are read
    // next.
    ASSERT_EQ(order.Rows.size(), 31u);
    EXPECT_EQ(order.Rows[0].Title, "Шаг 1: Справочники ресурсов");
    EXPECT_EQ(order.Rows[11].Title, "Шаг 12: Настройки гостиницы");
    EXPECT_EQ(order.Rows[30].Title, "Шаг 31: Отели On-Line бронирования");

    EXPECT_EQ(aliasField("HTLCKSPMS", "LOCKTYPE", "ListValues"), "Не используется\rSALTO\rTENGO");
    // The choices are divided by carriage returns, and blank ones keep their places. The text
    // starts with an empty choice and two single spaces, so the first named model stands at
    // position 3; dropping the blanks would shift every model after them.
    EXPECT_EQ(aliasField("HSSTATIONS", "KKMIDMODEL", "ListValues"),
              "\r \r \rФеликс,FPrint (Атол)\rШтрих (Штрих-М)\rСП101ФР-К\rИСКРА ПРИМ через драйвер Атол\r");
    EXPECT_EQ(value("SELECT FilterText FROM DefineSprInAnyTable WHERE AliasName = 'HTLSUBJECT'").asString(),
              "(ID_TYPE= " + std::to_string(shop->IdTypeSprOfOwners) + ")");
    // Links to definitions written later in the run get their ids in the second pass.
    EXPECT_EQ(aliasField("HSHTL", "IDSUBJECT", "FieldSpr"), "3;" + std::to_string(alias("HTLSUBJECT")));
    // count returns the first number of whatever the query gives, so here it fetches an Id. Other
    // checks below read a group, a task's id and a column's length the same way.
    const int64_t pickList = count("SELECT Id FROM DefineAnySpr WHERE Upper(TableName) = 'DEFINESPRINANYTABLE'");
    EXPECT_GT(pickList, 0);
    // The digit in front tells where the Id after it belongs: 2 for a pick list in DefineAnySpr, 3
    // for a definition in DefineSprInAnyTable, as in the link of IDSUBJECT above.
    EXPECT_EQ(aliasField("HREPPARAMS", "IDSPR", "FieldSpr"), "2," + std::to_string(pickList));
    EXPECT_EQ(aliasField("HREPDIALOGS", "ROWS", "IsVirtual"), "1");
    // The set leaves this view without a group, null or 0 alike. That is what lets a later run
    // keep a group chosen by the user.
    EXPECT_EQ(count("SELECT COALESCE(IdSettingGroup, 0) FROM DefineSprInAnyTable WHERE AliasName = 'HTLLSTREPS'"), 0);
    // Every reference of the menu has its task, also those of the steps after the tasks' own.
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOTEL_USERTASKS WHERE IdModule = 3 AND Code = :I", {{"I", alias("HSVOUCRS")}}), 1);
    // The resources as the restaurant writes them outside hotel mode.
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE TableName = 'HOTEL_STAFFS'").asString(), "Ресурсы. Специалисты");
    EXPECT_GT(count("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = 'HOTEL_LOCKOPENSLOGS'"), 0);

    // The documents' phone and e-mail extend a definition a later step
    // writes: the second run adds them, the third changes nothing.
    EXPECT_EQ(aliasField("HSIDS", "PHONE", "FieldType"), "<null>");
    EXPECT_EQ(aliasField("HSIDS", "LASTPLACE", "Nomer"), "42");
    const TReferenceSetRun second = install();
    EXPECT_TRUE(second.Errors().empty()) << reference_set_checks::joined(second.Errors());
    // The whole result is compared, not searched, so a second step that changed anything would
    // fail here. The next line joins two numbers into one text: PHONE at 17 and EMAIL at 18 give
    // "1718".
    EXPECT_EQ(second.Result(), std::vector<std::string>{"Изменен справочник: Шаг 7: Расширения справочников"});
    EXPECT_EQ(aliasField("HSIDS", "PHONE", "Nomer") + aliasField("HSIDS", "EMAIL", "Nomer"), "1718");
    // No accounts' definition: none of its fields, and its log stays empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", alias("HSLOGACCNT")}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE FieldName = 'VOUCHER'"), 0);

    const std::string before = definitions();
    // rdb$database has exactly one row, which lets one query return the sum of both counts. Equal
    // sums show that the third run added no task or function.
    const int64_t tasks = count("SELECT (SELECT COUNT(*) FROM HOTEL_USERTASKS) + (SELECT COUNT(*) FROM "
                                "HOTEL_USERTASKFUNCTIONS) FROM rdb$database");
    const TReferenceSetRun third = install();
    EXPECT_TRUE(third.Errors().empty()) << reference_set_checks::joined(third.Errors());
    EXPECT_TRUE(third.Result().empty()) << reference_set_checks::joined(third.Result());
    EXPECT_TRUE(definitions() == before);
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM HOTEL_USERTASKS) + (SELECT COUNT(*) FROM HOTEL_USERTASKFUNCTIONS) FROM "
                    "rdb$database"),
              tasks);
    // A field written for a definition that was not found would end up under 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = 0"), 0);
    reference_set_checks::expectScriptsCompile();
}

// Runs the set, changes by hand what a user may change, and runs it again. Group, pick list and
// filter have to follow the user or the setting, while a column that is too wide is brought back.
TEST_F(HotelFreshSetTest, ANextRunKeepsWhatTheUserMayChooseAndFollowsTheOwnersSetting) {
    // A pick list over the definitions under a name of the user's own.
    exec("DELETE FROM DefineAnySpr WHERE Upper(TableName) = 'DEFINESPRINANYTABLE'");
    // The Id comes from the generator, so the rows the set adds later cannot be given the same
    // one.
    const int own = gen.NextId("DefineAnySpr");
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, IsQuery, Status) VALUES "
         "(:I, 'Справочники пользователя', 'DefineSprInAnyTable', 'Id', 'NAME', 'Id', 7, 1, 0)",
         {{"I", own}});
    const TReferenceSetRun first = install();
    ASSERT_TRUE(first.Errors().empty()) << reference_set_checks::joined(first.Errors());
    // Still one row: the set looks the pick list up by its table, takes the user's own despite its
    // other name, and links the field to its Id.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE Upper(TableName) = 'DEFINESPRINANYTABLE'"), 1);
    EXPECT_EQ(aliasField("HREPPARAMS", "IDSPR", "FieldSpr"), "2," + std::to_string(own));
    // The report templates' view put in a group by the user stays there.
    exec("UPDATE DefineSprInAnyTable SET IdSettingGroup = 11 WHERE AliasName = 'HTLLSTREPS'");
    // A group's column of the user's own wider than 200 is narrowed, in the log as well.
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldType, FieldLength, FieldNote, ShowInReestr, "
         "WidthInReestr, Nomer) VALUES (:Id, :I, 'ANYTABLE', 'NOTE2', 0, '200', 'Заметки', 1, 300, 70)",
         {{"Id", gen.NextId("DefineSprFields")}, {"I", alias("HSGRP")}});
    // The business subjects' view follows the owners' reference type chosen since.
    const int owners = shop->IdTypeSprOfOwners;
    // The owners' type is changed for the second run only. It is put back before any check,
    // because the ASSERT below may leave the test and the shop is used beyond it. The filter still
    // shows owners + 5, as it was written into the database during that run.
    shop->IdTypeSprOfOwners = owners + 5;
    const TReferenceSetRun second = install();
    shop->IdTypeSprOfOwners = owners;
    EXPECT_EQ(value("SELECT FilterText FROM DefineSprInAnyTable WHERE AliasName = 'HTLSUBJECT'").asString(),
              "(ID_TYPE= " + std::to_string(owners + 5) + ")");
    ASSERT_TRUE(second.Errors().empty()) << reference_set_checks::joined(second.Errors());
    EXPECT_EQ(count("SELECT IdSettingGroup FROM DefineSprInAnyTable WHERE AliasName = 'HTLLSTREPS'"), 11);
    EXPECT_EQ(value("SELECT FilterText FROM DefineSprInAnyTable WHERE AliasName = 'HTLLSTREPS'").asString(), "(PARENT=100)");
    // NOTE2 was inserted 300 wide and only for the groups. The same run narrows it to 150 and
    // copies it to the groups' log, so both sides of the text read 150.
    EXPECT_EQ(aliasField("HSGRP", "NOTE2", "WidthInReestr") + "/" + aliasField("HSLOGGRP", "NOTE2", "WidthInReestr"),
              "150/150");
}

// Writes two definitions in an older shape and lets the set take them over: the booking is to be
// renamed in place, the accounts by documents are to go.
TEST_F(HotelFreshSetTest, TheOlderOnlineBookingKeepsItsIdAndTheOldLayoutGoes) {
    TReferenceCatalogue older;
    older.Add("older booking", R"CAT(
T|HOTEL_ONLINEBOOKINGS|Отель. On-Line бронирование|IDHOTEL||HSONLB|#11|1|builder|
B|1|HOTELLOGIN|0|20|Логин|100||||||||
T|HOTEL_ACCOUNTSBYIDS|Отель. Счета по документам|NAME||HSACCBYIDS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
)CAT");
    older.Build();
    TReferenceSetWork w(*shop, older);
    // The ids are kept from before the run, since afterwards the first definition has another
    // table and alias and the second is gone.
    const int booking = WriteCatalogueTable(w, older.Tables()[0]);
    const int byIds = WriteCatalogueTable(w, older.Tables()[1]);
    const TReferenceSetRun r = install();
    EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    // The alias changed from HSONLB to HSOBHTLS while the Id stayed, so links that name the Id
    // still hold. The count of 1 under both table names rules out a second definition beside it.
    EXPECT_EQ(alias("HSOBHTLS"), booking);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName IN ('HOTEL_OBHOTELS', 'HOTEL_ONLINEBOOKINGS')"), 1);
    EXPECT_EQ(aliasField("HSOBHTLS", "HOTELLOGIN", "Is_Always"), "1");
    // The outside system's password is typed behind asterisks, stored enciphered and not listed.
    EXPECT_EQ(aliasField("HSOBHTLS", "HOTELPASS", "InterfaceValues"), "SECRET=20");
    EXPECT_EQ(aliasField("HSOBHTLS", "HOTELPASS", "ShowInReestr"), "0");
    // Fields have to go with their definition; left behind, they would belong to an Id that no
    // longer exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Id = :I", {{"I", byIds}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", byIds}}), 0);
}

// Makes one step fail in its middle and checks that the database holds nothing of it, that the
// other steps went on, and that a later run writes just what was missing.
TEST_F(HotelFreshSetTest, AStepThatFailsIsTakenBackWholeAndARerunCompletesIt) {
    exec("CREATE EXCEPTION HOTEL_TEST_REFUSED 'отказано'");
    // The trigger refuses a single field of the settings' definition. By then the definition
    // itself has been inserted, so there is something to take back.
    exec("CREATE TRIGGER HOTEL_TEST_REFUSE FOR DefineSprFields BEFORE INSERT AS BEGIN "
         "IF (NEW.FieldName = 'ISINPUTSOURCE') THEN EXCEPTION HOTEL_TEST_REFUSED; END");
    const TReferenceSetRun failed = install();
    // Exactly one error: the failing step is named and the run does not stop at it.
    ASSERT_EQ(failed.Errors().size(), 1u) << reference_set_checks::joined(failed.Errors());
    EXPECT_TRUE(failed.Errors()[0].starts_with("Ошибка: Шаг 12: Настройки гостиницы: ")) << failed.Errors()[0];
    // 0 means that the definition went together with its refused field. The two below come from
    // other steps and are there.
    EXPECT_EQ(alias("HSSETNGS"), 0);
    EXPECT_GT(alias("HSHTL"), 0);
    EXPECT_GT(alias("HTMNGRS"), 0);
    // The trigger goes first, because Firebird does not drop an exception that a trigger still
    // uses.
    exec("DROP TRIGGER HOTEL_TEST_REFUSE");
    exec("DROP EXCEPTION HOTEL_TEST_REFUSED");
    const TReferenceSetRun again = install();
    EXPECT_TRUE(again.Errors().empty()) << reference_set_checks::joined(again.Errors());
    EXPECT_TRUE(has(again.Result(), "Добавлен справочник: Шаг 12: Настройки гостиницы"));
    EXPECT_EQ(aliasField("HSSETNGS", "ISINPUTSOURCE", "FieldType"), "9");
}

// Drives the copy into a log definition directly, with a small catalogue of its own, through three
// states: an empty log, a repeated copy, and a source changed since.
TEST_F(HotelFreshSetTest, TheLogDefinitionFollowsItsSource) {
    TReferenceCatalogue c;
    // A line starting with T opens a definition and the B lines after it are its fields:
    // B|2|DATEBEGIN|19||Заезд becomes number 2, type 19, note Заезд, as the rows below show. In
    // this raw text \r is two characters; the catalogue turns them into the carriage return that
    // divides the choices.
    c.Add("log", R"CAT(
T|HOTEL_GROUPS|Группы|NAME||HSGRPS|#11|1|builder|
B|1|NAME|0|50|Наименование|150|req|||||||
B|2|DATEBEGIN|19||Заезд|120||||||||
B|3|KIND|10|20|Вид|70|||||Один\rДва|||
T|HOTEL_LOG_GROUPS|Протоколы групп|ID||HSLOGGRPS|#11|1|builder|
)CAT");
    c.Build();
    TReferenceSetWork w(*shop, c);
    const int source = WriteCatalogueTable(w, c.Tables()[0]);
    const int log = WriteCatalogueTable(w, c.Tables()[1]);
    // The copy puts two fields of the log's own in front, ACTIONDATE and ACTIONID, both numbered
    // 0. The three copied ones keep their numbers 1 to 3, their choices and their required mark.
    CopyFieldsToLogSpr(w, source, log);
    EXPECT_EQ(reference_set_checks::rowsText(
                  "SELECT FieldName, FieldType, Nomer, FieldNote, ListValues, Is_Always FROM DefineSprFields WHERE "
                  "IdTypeSpr = " + std::to_string(log) + " ORDER BY Nomer, FieldName"),
              "ACTIONDATE|19|0|Дата изменения|<null>|0|\nACTIONID|10|0|Операция| \rИзменение\rДобавление\rУдаление|0|\n"
              "NAME|0|1|Наименование|<null>|1|\nDATEBEGIN|19|2|Заезд|<null>|0|\nKIND|10|3|Вид|Один\rДва|0|\n");
    // The copied fields need ids of their own. Any Id shared by rows of two different definitions
    // would be counted here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprFields g ON g.Id = f.Id AND g.IdTypeSpr <> "
                    "f.IdTypeSpr"),
              0);
    const std::string once = definitions();
    CopyFieldsToLogSpr(w, source, log);
    EXPECT_EQ(definitions(), once);
    // A source field removed stays in the log; one added follows.
    exec("DELETE FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = 'DATEBEGIN'", {{"I", source}});
    exec("UPDATE DefineSprFields SET FieldNote = 'Название' WHERE IdTypeSpr = :I AND FieldName = 'NAME'", {{"I", source}});
    CopyFieldsToLogSpr(w, source, log);
    // Five again: the two own fields and three copied ones, with DATEBEGIN kept although its
    // source is gone. A log may hold old entries for it. The changed note of NAME, on the other
    // hand, does come through.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", log}}), 5);
    EXPECT_EQ(value("SELECT FieldNote FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = 'NAME'", {{"I", log}})
                  .asString(),
              "Название");
}

// Writes the tasks directly, without a run, over five invented references that differ in alias and
// restrictions. The list of function codes expected for each shows which restriction takes which
// functions away.
TEST_F(HotelFreshSetTest, EveryHotelReferenceGetsItsTaskWithTheFunctionsItsRestrictionsAllow) {
    EnsureHotelUserTaskTables(*shop);
    // The functions name their task by IdTask, so they are deleted before the tasks.
    exec("DELETE FROM HOTEL_USERTASKFUNCTIONS");
    exec("DELETE FROM HOTEL_USERTASKS");
    // The front desk's own tasks 1 and 13, as the hotel application makes them.
    exec("INSERT INTO HOTEL_USERTASKS (ID, TASKNAME, IDMODULE, CODE, NAME, STATUS) VALUES (1, 'ФронтДеск. Гостевые счета', 1, "
         "1, 'Гостевые счета', 0)");
    exec("INSERT INTO HOTEL_USERTASKS (ID, TASKNAME, IDMODULE, CODE, NAME, STATUS) VALUES (13, 'ФронтДеск. Гостевые счета. "
         "Архив', 1, 13, 'Гостевые счета. Архив', 0)");
    // The tasks 1 and 13 were inserted with ids written by hand, which the generator knows nothing
    // of. It is moved on so that the ids drawn for new tasks do not meet them.
    gen.GetNextId("HOTEL_USERTASKS", 13);
    struct Case {
        int id;
        const char* alias;
        const char* name;
        int hide, noEdit, noAdd, noDelete;
        const char* functions;
    };
    // Unrestricted, number 14 gets 10,11,1,5,3,4. HSKA has 25 in addition and gets its task
    // although it is hidden, while the hidden 17 without such an alias gets none. HSTA may not be
    // edited and lacks 1 and 5; with all three restrictions 18 keeps only 10 and 11. Its name
    // carries both kinds of quotes, so it also tests the quoting.
    const Case cases[] = {{14, "", "Номера", 0, 0, 0, 0, "10,11,1,5,3,4"},
                          {15, "HSKA", "Контрагенты", 1, 0, 0, 0, "10,11,1,5,25,3,4"},
                          {16, "HSTA", "Турагентства", 0, 1, 0, 0, "10,11,3,4"},
                          {17, "", "Скрытый", 1, 0, 0, 0, ""},
                          {18, "", "Гости \"д'Артаньяна\"", 0, 1, 1, 1, "10,11"}};
    for (const Case& c : cases)
        exec("INSERT INTO DefineSprInAnyTable (Id, TableName, AliasName, Name, IdSettingGroup, HideInMenu, IsRestrictEdit, "
             "IsRestrictAdd, IsRestrictDelete) VALUES (:I, :T, :A, :N, 11, :H, :E, :AD, :D)",
             {{"I", c.id}, {"T", "HOTEL_T" + std::to_string(c.id)}, {"A", std::string(c.alias)}, {"N", std::string(c.name)},
              {"H", c.hide}, {"E", c.noEdit}, {"AD", c.noAdd}, {"D", c.noDelete}});
    TReferenceSetWork w(*shop, ReferenceSetCatalogue(hotel()));
    WriteHotelUserTasks(w);
    // The count is taken between two calls: the second has to recognise what the first wrote and
    // add nothing.
    const int64_t written = count("SELECT (SELECT COUNT(*) FROM HOTEL_USERTASKS) + (SELECT COUNT(*) FROM "
                                  "HOTEL_USERTASKFUNCTIONS) FROM rdb$database");
    WriteHotelUserTasks(w);
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM HOTEL_USERTASKS) + (SELECT COUNT(*) FROM HOTEL_USERTASKFUNCTIONS) FROM "
                    "rdb$database"),
              written);
    // LIST joins the rows in the order it meets them, so they are sorted by Id in the inner query;
    // the codes are thus compared in the order they were written. Without rows LIST gives null,
    // which COALESCE turns into the empty text expected for 17.
    for (const Case& c : cases)
        EXPECT_EQ(value("SELECT COALESCE(LIST(f.Code, ','), '') FROM (SELECT f.Code FROM HOTEL_USERTASKFUNCTIONS f JOIN "
                        "HOTEL_USERTASKS t ON t.Id = f.IdTask WHERE t.IdModule = 3 AND t.Code = :C ORDER BY f.Id) f",
                        {{"C", c.id}})
                      .asString(),
                  c.functions)
            << c.name;
    // The front desk's task 14 does not hide the reference whose id is 14.
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOTEL_USERTASKS WHERE IdModule = 1 AND Code = 14"), 1);
    EXPECT_EQ(value("SELECT Name FROM HOTEL_USERTASKS WHERE IdModule = 3 AND Code = 18").asString(), "Гости \"д'Артаньяна\"");
    // The empty list above could also come from a task without functions; this makes sure that
    // there is no task at all.
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOTEL_USERTASKS WHERE IdModule = 3 AND Code = 17"), 0);
    // The protocols' task takes its id 250, and the generator goes past it.
    EXPECT_EQ(count("SELECT Id FROM HOTEL_USERTASKS WHERE IdModule = 1 AND Code = 25"), 250);
    EXPECT_GE(gen.CurrentId("HOTEL_USERTASKS"), 250);
    // Task 1 was made by hand with no functions. It is found and completed rather than passed over
    // for being there already.
    EXPECT_EQ(value("SELECT LIST(Code, ',') FROM (SELECT Code FROM HOTEL_USERTASKFUNCTIONS WHERE IdTask = 1 ORDER BY Id)")
                  .asString(),
              "7,26,21,28,29,30,31");
    EXPECT_EQ(value("SELECT FunctionName FROM HOTEL_USERTASKFUNCTIONS WHERE IdTask = 13").asString(),
              "ФронтДеск. Гостевые счета. Архив. Просмотр начислений пакета");
    EXPECT_EQ(value("SELECT LIST(Code, ',') FROM (SELECT f.Code FROM HOTEL_USERTASKFUNCTIONS f JOIN HOTEL_USERTASKS t ON "
                    "t.Id = f.IdTask WHERE t.IdModule = 1 AND t.Code = 32 ORDER BY f.Id)")
                  .asString(),
              "1,4,3,2,5,7,30");
}

// Starts from the older hotel and looks at what the set adds, removes and repairs in definitions
// it did not write itself, then at how the settings' flags are read when they are on, off, or
// their column does not exist.
TEST_F(HotelDatabaseSetTest, TheHotelsDatabaseGetsTheExtensionsAndTheFlagsDecideTheFields) {
    makeHotelDatabase();
    // In a fresh database the same item is null; it is the hotel's tables that bring it into the
    // designer.
    ASSERT_NE(item(kHotelItemName), nullptr);
    EXPECT_EQ(item(kHotelItemName)->Caption, "Формирование системных справочников (Zoror Ovivorar)");
    EXPECT_EQ(aliasField("HSREPS", "IDREPORTDIALOG", "FieldSpr"), "3," + std::to_string(alias("HREPDIALOGS")));
    EXPECT_EQ(aliasField("HSROOMS", "ISANALOGLOCK", "FieldType"), "9");
    // The older fields of the automatic transfers and the counterparts go.
    EXPECT_EQ(aliasField("HSATRNS", "IDTYPETRANS", "FieldType"), "<null>");
    EXPECT_EQ(aliasField("HSKA", "IDCITY", "FieldType"), "<null>");
    EXPECT_EQ(aliasField("HSKA", "MAXLIMIT", "FieldType"), "3");
    // Two columns are read as one text, ShowInReestr first: "10" means listed in the register but
    // not shown on the card.
    EXPECT_EQ(aliasField("HSKA", "CURRENTSALDO", "ShowInReestr") + aliasField("HSKA", "CURRENTSALDO", "IsVisible"), "10");
    EXPECT_EQ(aliasField("HSTA", "CURRENTSALDO", "FieldType"), "3");
    EXPECT_EQ(aliasField("HSKA", "DATECREATE", "ShowInReestr") + aliasField("HSKA", "DATECREATE", "IsVisible"), "10");

    // The lock logs stay read-only whatever a user set.
    exec("UPDATE DefineSprInAnyTable SET IsRestrictEdit = 0, IsRestrictAdd = 0 WHERE AliasName = 'HSLCKLGS'");
    // The subject of the payment types follows its flag: listed and shown,
    // neither, or shown but not listed while the settings lack the column.
    struct Case {
        const char* value;  // nullptr: the column is dropped
        const char* listedVisible;
    };
    // The case without the column has to come last, as there is nothing left to update after it. A
    // missing column differs from both values: 1 gives "11", 0 gives "00", no column "01".
    for (const Case& c : {Case{"1", "11"}, Case{"0", "00"}, Case{nullptr, "01"}}) {
        if (c.value) exec(std::string("UPDATE HOTEL_SETTINGS SET ISINPUTSUBJECT = ") + c.value);
        else exec("ALTER TABLE HOTEL_SETTINGS DROP ISINPUTSUBJECT");
        const TReferenceSetRun r = install();
        EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
        EXPECT_EQ(aliasField("HSPMNTTPS", "IDSUBJECT", "ShowInReestr") + aliasField("HSPMNTTPS", "IDSUBJECT", "IsVisible"),
                  c.listedVisible)
            << (c.value ? c.value : "no column");
    }
    // Edit and add were opened by hand before these runs and are closed again; the three digits
    // stand for edit, add and delete.
    EXPECT_EQ(value("SELECT IsRestrictEdit || IsRestrictAdd || IsRestrictDelete FROM DefineSprInAnyTable WHERE AliasName = "
                    "'HSLCKLGS'")
                  .asString(),
              "111");

    // Each flag read afresh: on, off, and off for good once its column is gone.
    TReferenceSetWork w(*shop, ReferenceSetCatalogue(hotel()));
    // One work object serves all the reads, so each answer has to come from the table and not from
    // an earlier read. Dropping the column is the last of the three steps for the same reason as
    // above.
    for (const char* f : {"ISINPUTCHILD2", "ISUSESPECIALRATE", "ISSHAREROOM", "ISINPUTMANAGER"}) {
        exec(std::string("UPDATE HOTEL_SETTINGS SET ") + f + " = 1");
        EXPECT_EQ(HotelSettingFlag(w, f), THotelFlag::On) << f;
        exec(std::string("UPDATE HOTEL_SETTINGS SET ") + f + " = 0");
        EXPECT_EQ(HotelSettingFlag(w, f), THotelFlag::Off) << f;
        exec(std::string("ALTER TABLE HOTEL_SETTINGS DROP ") + f);
        EXPECT_EQ(HotelSettingFlag(w, f), THotelFlag::Missing) << f;
    }
    // Text that cannot be a column's name is a mistake of the caller. It is answered by an
    // exception, so it cannot be taken for Missing, which stands for a sound name without a
    // column.
    EXPECT_THROW(HotelSettingFlag(w, "NAME; DROP TABLE X"), std::logic_error);
}

// Spoils a few things first, runs the set where its tables exist, checks each repair and schema
// object by name, and then compares the complete state around one more run.
TEST_F(HotelDatabaseSetTest, TheWholeSetTwiceOnTheHotelsDatabaseChangesNothingTheSecondTime) {
    makeHotelDatabase();
    // This row gives the change of the column's type something to lose; its number is read back
    // after the run.
    exec("INSERT INTO HOTEL_GROUPS (ID, GROUPNUMBER) VALUES (1, 'G-17')");
    // Puts a wrong code field in place, so that the ACCOUNTNUMBER found after the run must have
    // come from the run.
    exec("UPDATE DefineSprInAnyTable SET FieldCode = 'NAME' WHERE TableName = 'HOTEL_ACCOUNTS'");
    // With the tables there, the run makes their schema objects too.
    const TReferenceSetRun first = install();
    EXPECT_TRUE(first.Errors().empty()) << reference_set_checks::joined(first.Errors());
    // A schema object that cannot be made is named in the report lines only and does not count
    // among the errors, so both have to be looked at.
    for (const std::string& l : first.ReportLines()) EXPECT_FALSE(l.starts_with("Ошибка")) << l;
    EXPECT_EQ(value("SELECT FieldCode FROM DefineSprInAnyTable WHERE TableName = 'HOTEL_ACCOUNTS'").asString(), "ACCOUNTNUMBER");
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name IN ('HOTEL_BUHDOCS_IDACCOUNT', "
                    "'HOTEL_BUHDOCS_IDMAIN', 'HOTEL_BUHDOCS_IDGROUP', 'HOTEL_EVENTS_IDGROUP', 'HOTEL_ACCOUNTEXTENS_GR', "
                    "'HOTEL_ACCOUNTPAYMENTS_GR', 'HOTEL_OBRATEMATRIX_IDX1', 'HOTEL_OBCHANNELHOTELS_IDHOTEL', "
                    "'HOTEL_OBCHANNELHOTELS_IDCHANNEL')"),
              9);
    // Every name listed has to exist: two generators here, nine indexes above. A name missing from
    // the database lowers the number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name IN ('HOTEL_BUHDOCS', 'HOTEL_LOCKOPENSLOGS')"), 2);
    // The group number on its domain, the data kept.
    EXPECT_EQ(value("SELECT TRIM(rdb$field_source) FROM rdb$relation_fields WHERE rdb$relation_name = 'HOTEL_GROUPS' AND "
                    "rdb$field_name = 'GROUPNUMBER'")
                  .asString(),
              "CHAR10");
    EXPECT_EQ(Trim(value("SELECT GROUPNUMBER FROM HOTEL_GROUPS WHERE ID = 1").asString()), "G-17");
    // The services' column renamed, both definitions following it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'HOTEL_HOTELSERVICES' AND "
                    "rdb$field_name = 'IDEXTENSERVICE'"),
              1);
    // The older definition called the field IDEXTSVCS. With the column renamed, the field's row
    // and the definition's own FieldName have to change too, or they would name a column that is
    // gone.
    EXPECT_EQ(aliasField("HSHTLSVCS", "IDEXTENSERVICE", "FieldType"), "3");
    EXPECT_EQ(value("SELECT FieldName FROM DefineSprInAnyTable WHERE AliasName = 'HSHTLSVCS'").asString(), "IDEXTENSERVICE");
    // The older definition gave the column a length of 3; its stored length is now read from the
    // system tables and has to be 38.
    EXPECT_EQ(count("SELECT f.rdb$character_length FROM rdb$relation_fields r JOIN rdb$fields f ON f.rdb$field_name = "
                    "r.rdb$field_source WHERE r.rdb$relation_name = 'HOTEL_CLEANTASKS' AND r.rdb$field_name = "
                    "'GUIDCLEANTASK'"),
              38);
    // The periods and seasons repaired; the booking code keeps an integer column's type, a new one is text.
    EXPECT_EQ(aliasField("HSPRDS", "DATEBEGIN", "FieldType") + aliasField("HSPRDS", "IDSEASONTYPE", "IsVisible"), "190");
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE AliasName = 'HSSSNTPS'").asString(), "Отель. Сезоны");
    EXPECT_EQ(aliasField("HSSSNTPS", "COLOR", "FieldType"), "<null>");
    EXPECT_EQ(aliasField("HSRMTPS", "BOOKINGCODE", "FieldType"), "23");
    EXPECT_EQ(aliasField("HSRTPLNS", "BOOKINGCODE", "FieldType") + "/" + aliasField("HSRTPLNS", "BOOKINGCODE", "FieldLength"),
              "0/20");
    // The older documents' definition is removed by the set, so its alias finds nothing.
    EXPECT_EQ(alias("HSPCRD"), 0);
    // The accounts' log follows the accounts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = 'ISNC'",
                    {{"I", alias("HSLOGACCNT")}}),
              1);

    // Wider than definitions(): the pick lists, the tasks with their functions, and the names of
    // all indexes and generators are in it as well, so an object made again under another name
    // would show.
    auto state = [] {
        return definitions() + reference_set_checks::rowsText("SELECT * FROM DefineAnySpr ORDER BY Id") +
               reference_set_checks::rowsText("SELECT * FROM HOTEL_USERTASKS ORDER BY Id") +
               reference_set_checks::rowsText("SELECT * FROM HOTEL_USERTASKFUNCTIONS ORDER BY Id") +
               reference_set_checks::rowsText("SELECT rdb$index_name FROM rdb$indices ORDER BY 1") +
               reference_set_checks::rowsText("SELECT rdb$generator_name FROM rdb$generators ORDER BY 1");
    };
    const std::string before = state();
    const TReferenceSetRun second = install();
    EXPECT_TRUE(second.Errors().empty()) << reference_set_checks::joined(second.Errors());
    EXPECT_TRUE(second.Result().empty()) << reference_set_checks::joined(second.Result());
    // Compared inside EXPECT_TRUE, a difference fails the test without printing both of these very
    // long texts.
    EXPECT_TRUE(state() == before);
    reference_set_checks::expectScriptsCompile();
}

// Opens the card of a new identity document and reads its fields. Everything the card refers to
// has to exist first: the definitions, the links made by a run, the tables, and the right to the
// table.
TEST_F(HotelDatabaseSetTest, ANewIdentityDocumentOpensAsAVisaWithItsOtherFieldsEmpty) {
    makeHotelDatabase();
    // The countries and document types the card's references name, as a
    // hotel database has them; the next run links the documents to them.
    TReferenceCatalogue c;
    c.Add("countries", R"CAT(
T|HOTEL_COUNTRIES|Отель. Страны|NAME||HSCNTRS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
T|HOTEL_DOCTYPES|Отель. Виды документов|NAME||HSDCTPS|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
)CAT");
    c.Build();
    TReferenceSetWork w(*shop, c);
    for (const TRefSetTable& t : c.Tables()) ASSERT_GT(WriteCatalogueTable(w, t), 0) << t.Table;
    const TReferenceSetRun r = install();
    ASSERT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    // The tables are made after the run, because only then are all the definitions and fields they
    // are built from in place.
    shop->CheckFieldsSettingLines(true);
    grantTable("HOTEL_ACCCREDENTIALS");
    // The card is opened by table name and definition together, so both ways of finding the
    // definition have to lead to the same one.
    ASSERT_EQ(definition("HOTEL_ACCCREDENTIALS"), alias("HSIDS"));
    std::string kind, others;
    bool opened = false;
    // The card is read inside this action, while it is open, and the texts are compared after it
    // has closed. It is cancelled, so no document is stored.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        opened = true;
        auto& fields = kart.Controls->FieldControls;
        auto* visa = dynamic_cast<ComboBox*>(fields.ControlOf("RESIDENCEPRRMIT"));
        ASSERT_NE(visa, nullptr) << reference_set_checks::joined(boxes);
        kind = std::to_string(visa->itemIndex()) + " " + visa->text();
        // The dates a document requires open on today; the others are empty.
        for (const char* f : {"FIO", "LASTNAME", "NUMBERDOC", "VISAISSUED", "DATEOFVISA", "NUMBERVISA", "LASTPLACE"}) {
            Control* c = fields.ControlOf(f);
            others += std::string(f) + "=" + (c ? c->text() : std::string("<none>")) + ";";
        }
    }).result(mr::Cancel);
    // The 0 in place of a record's id asks for a new record; that is why defaults are seen here
    // and not stored values.
    EditAnyTableRecord("HOTEL_ACCCREDENTIALS", alias("HSIDS"), 0, 0, false);
    ASSERT_TRUE(opened) << reference_set_checks::joined(boxes);
    EXPECT_EQ(kind, "0 Виза");
    EXPECT_EQ(others, "FIO=;LASTNAME=;NUMBERDOC=;VISAISSUED=;DATEOFVISA=;NUMBERVISA=;LASTPLACE=;");
}

// Sets five flags together to 0, to 1, and then drops their columns, with a run of the set after
// each change, and compares the number and visibility of the fields that depend on them.
TEST_F(HotelDatabaseSetTest, TheFlagsDecideTheGroupsAccountsAndRateMatrixFields) {
    makeHotelDatabase();
    // The text is number, slash, listed, shown: "57/11" is field 57, both listed and shown. A
    // field that was not written reads "<null>/<null><null>".
    auto shown = [](const char* Alias, const char* Field) {
        return aliasField(Alias, Field, "Nomer") + "/" + aliasField(Alias, Field, "ShowInReestr") +
               aliasField(Alias, Field, "IsVisible");
    };
    struct Case {
        int flags;  // child 2, special rate, manager, share room; -1: the settings lack the columns
        const char* child2;
        const char* specialRate;
        const char* manager;
        const char* accountChild2;
        const char* shareRoom;
        const char* rateRoom;
        const char* rateChild2;
    };
    // A rate matrix, as a hotel database has it: its room follows the
    // matrix-by-room flag, its second children's price the children's.
    TReferenceCatalogue matrix;
    matrix.Add("rate matrix", R"CAT(
T|HOTEL_RATEMATRIX|Отель. Тарифная матрица|NAME||HSRTMX|#11|1|builder|
B|1|NAME|0|50|Наименование|150||||||||
)CAT");
    matrix.Build();
    TReferenceSetWork w(*shop, matrix);
    ASSERT_GT(WriteCatalogueTable(w, matrix.Tables()[0]), 0);
    // With the flags off there is no manager and CHILDREN2 has number 57. Switched on, IDMANAGER
    // takes 57 and the two others move to 58 and 59. ISSHAREROOM stays on the card either way and
    // only its listing changes, "8/01" to "8/11". Without the columns the result equals that of 0,
    // and this case comes last because the columns are gone for good.
    for (const Case& c : {Case{0, "57/00", "58/00", "<null>/<null><null>", "36/00", "8/01", "20/00", "21/00"},
                          Case{1, "58/11", "59/11", "57/11", "37/11", "8/11", "20/11", "21/11"},
                          Case{-1, "57/00", "58/00", "<null>/<null><null>", "36/00", "8/01", "20/00", "21/00"}}) {
        for (const char* f : {"ISINPUTCHILD2", "ISUSESPECIALRATE", "ISINPUTMANAGER", "ISSHAREROOM", "ISRATEMATRIXBYROOM"})
            exec(c.flags < 0 ? std::string("ALTER TABLE HOTEL_SETTINGS DROP ") + f
                             : std::string("UPDATE HOTEL_SETTINGS SET ") + f + " = " + std::to_string(c.flags));
        // A field the flag leaves out is gone from an older run.
        exec("DELETE FROM DefineSprFields WHERE FieldName = 'IDMANAGER'");
        const TReferenceSetRun r = install();
        EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
        EXPECT_EQ(shown("HSGRP", "CHILDREN2"), c.child2) << c.flags;
        EXPECT_EQ(shown("HSGRP", "ISSPECIALRATE"), c.specialRate) << c.flags;
        EXPECT_EQ(shown("HSGRP", "IDMANAGER"), c.manager) << c.flags;
        EXPECT_EQ(shown("HSACCNTS", "CHILDREN2"), c.accountChild2) << c.flags;
        EXPECT_EQ(shown("HSACCNTS", "ISSHAREROOM"), c.shareRoom) << c.flags;
        EXPECT_EQ(shown("HSRTMX", "IDROOM"), c.rateRoom) << c.flags;
        EXPECT_EQ(shown("HSRTMX", "PRICE1CHILD2"), c.rateChild2) << c.flags;
    }
}

// Breaks three indexes in three ways and puts old names back into the definitions, then checks
// that one run mends what can be mended, passes over what has no column, and names the one it
// could not make.
TEST_F(HotelDatabaseSetTest, ASchemaObjectThatCannotBeMadeIsNamedAndTheOthersAreMade) {
    makeHotelDatabase();
    // A run with the tables there makes their indexes.
    ASSERT_TRUE(install().Errors().empty());
    // The events' group becomes a text blob, which no index can take; the
    // extensions lose their group column, whose index is then not tried;
    // another index is missing too.
    exec("DROP INDEX HOTEL_EVENTS_IDGROUP");
    exec("DROP INDEX HOTEL_ACCOUNTEXTENS_GR");
    exec("DROP INDEX HOTEL_OBRATEMATRIX_IDX1");
    // The index on this column was dropped first, since Firebird does not drop a column that an
    // index uses. The column is dropped and added anew because its type cannot be altered into a
    // blob.
    exec("ALTER TABLE HOTEL_EVENTS DROP IDGROUP");
    exec("ALTER TABLE HOTEL_EVENTS ADD IDGROUP BLOB SUB_TYPE TEXT");
    exec("ALTER TABLE HOTEL_ACCOUNTEXTENS DROP IDGROUP");
    // The services' column has its new name already; the definitions still have the old one.
    const int services = alias("HSHTLSVCS");
    // Only the definitions are set back to the old name; the table keeps the new column. The run
    // then has to correct both definitions without trying a rename, which would fail for lack of
    // the old column.
    exec("UPDATE DefineSprFields SET FieldName = 'IDEXTSVCS' WHERE FieldName = 'IDEXTENSERVICE' AND IdTypeSpr = :I",
         {{"I", services}});
    exec("UPDATE DefineSprInAnyTable SET FieldName = 'IDEXTSVCS' WHERE Id = :I", {{"I", services}});
    const TReferenceSetRun r = install();
    // No step counts as failed: an index that cannot be made does not take back the definitions
    // written in the same step.
    EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    const std::vector<std::string> lines = r.ReportLines();
    // A single line, for the events' index. The accounts' extensions have no group column any
    // more, so their index is left out without a message.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Ошибка"); }), 1)
        << reference_set_checks::joined(lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Ошибка: HOTEL_EVENTS_IDGROUP: "); }))
        << reference_set_checks::joined(lines);
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'HOTEL_OBRATEMATRIX_IDX1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'HOTEL_ACCOUNTEXTENS_GR'"), 0);
    // No rename to make; both definitions follow the column.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'HOTEL_HOTELSERVICES' AND "
                    "rdb$field_name = 'IDEXTENSERVICE'"),
              1);
    EXPECT_EQ(aliasField("HSHTLSVCS", "IDEXTENSERVICE", "FieldType"), "3");
    EXPECT_EQ(aliasField("HSHTLSVCS", "IDEXTSVCS", "FieldType"), "<null>");
    EXPECT_EQ(value("SELECT FieldName FROM DefineSprInAnyTable WHERE Id = :I", {{"I", services}}).asString(),
              "IDEXTENSERVICE");
    EXPECT_TRUE(has(r.Result(), "Изменен справочник: Шаг 22: Периоды, сезоны, услуги гостиницы, продавцы"))
        << reference_set_checks::joined(r.Result());
}

// Calls the move of the counterparts' and agencies' definitions by itself for each settlement
// mode. Both directions are covered: to the hotel's own tables with no filter, and to the common
// table filtered by type.
TEST_F(HotelDatabaseSetTest, TheSettlementModeMovesTheCounterpartsDefinitions) {
    makeHotelDatabase();
    // The settings name this row by its id 9001, and the filter takes the type from it: IDTYPEKA
    // 9001 leads to TYPE_SPR 7 and so to "id_type=7".
    exec("INSERT INTO TYPE_OPER (ID, CODE, NAME, TYPE_SPR) VALUES (9001, '9001', 'Покупатели', 7)");
    TReferenceSetWork w(*shop, ReferenceSetCatalogue(hotel()));
    auto where = [](const char* Alias) {
        return reference_set_checks::rowsText(std::string("SELECT TRIM(TableName), FilterText FROM DefineSprInAnyTable WHERE "
                                                          "AliasName = '") +
                                              Alias + "'");
    };
    struct Case {
        const char* mode;  // nullptr: the column is dropped
        bool withTypeKA;
        const char* ka;
        const char* ta;
    };
    // The definitions start in the common table, so the first case, which expects the hotel's own
    // tables, cannot pass without a move.
    exec("UPDATE DefineSprInAnyTable SET TableName = 'COMMONSPR' WHERE AliasName IN ('HSKA', 'HSTA')");
    // A type that is not set, or whose column is missing, gives "id_type=0", as for the agencies
    // throughout. A missing mode column acts like mode 1. The cases go from full settings to fewer
    // columns, since none is added again within the loop.
    for (const Case& c : {Case{"0", true, "HOTEL_KA|<null>|\n", "HOTEL_TA|<null>|\n"},
                          Case{"1", true, "COMMONSPR|id_type=7|\n", "COMMONSPR|id_type=0|\n"},
                          Case{"1", false, "COMMONSPR|id_type=0|\n", "COMMONSPR|id_type=0|\n"},
                          Case{nullptr, false, "COMMONSPR|id_type=0|\n", "COMMONSPR|id_type=0|\n"}}) {
        if (!c.mode) exec("ALTER TABLE HOTEL_SETTINGS DROP KINDKAACCOUNTING");
        else exec(std::string("UPDATE HOTEL_SETTINGS SET KINDKAACCOUNTING = ") + c.mode);
        // The third case drops IDTYPEKA and the fourth finds it gone, so its presence is asked
        // first; a second DROP would fail.
        if (c.withTypeKA) exec("UPDATE HOTEL_SETTINGS SET IDTYPEKA = 9001");
        else if (count("select count(*) from rdb$relation_fields where rdb$relation_name = 'HOTEL_SETTINGS' and "
                       "rdb$field_name = 'IDTYPEKA'") > 0)
            exec("ALTER TABLE HOTEL_SETTINGS DROP IDTYPEKA");
        std::vector<std::string> notes;
        MoveHotelSettlementDefinitions(w, notes);
        EXPECT_TRUE(notes.empty()) << reference_set_checks::joined(notes);
        EXPECT_EQ(where("HSKA"), c.ka) << (c.mode ? c.mode : "no column");
        EXPECT_EQ(where("HSTA"), c.ta) << (c.mode ? c.mode : "no column");
    }
    // Within a run, whose writers keep the definitions' names, the same.
    exec("ALTER TABLE HOTEL_SETTINGS ADD KINDKAACCOUNTING INTEGER");
    // The column just added is null in the settings row, so the mode has to be written before it
    // counts as 0.
    exec("UPDATE HOTEL_SETTINGS SET KINDKAACCOUNTING = 0");
    {
        TReferenceSetWork run(*shop, ReferenceSetCatalogue(hotel()));
        // The guard keeps the definitions' rows in memory until the block ends. The last case left
        // both definitions in the common table, so the names read below show that the move reaches
        // the database under the guard as well.
        const TShopAnyTableStatements::KeepRows keep(run.Statements());
        run.Statements().WantDefinitions();
        std::vector<std::string> notes;
        MoveHotelSettlementDefinitions(run, notes);
        EXPECT_TRUE(notes.empty()) << reference_set_checks::joined(notes);
        EXPECT_EQ(where("HSKA"), "HOTEL_KA|<null>|\n");
        EXPECT_EQ(where("HSTA"), "HOTEL_TA|<null>|\n");
    }
}

// The progress card's lines, each step's name as it is written.
class StepsScreen : public TShopScreen {
public:
    // The screen refers to the caller's list and does not copy it, so the list has to outlive the
    // screen.
    explicit StepsScreen(std::vector<std::string>& Lines) : lines_(Lines) {}
    std::unique_ptr<TShopProgress> Progress(const TShopProgressSetup&) override {
        struct Card : TShopProgress {
            explicit Card(std::vector<std::string>& L) : lines(L) {}
            void SetLines(const std::vector<std::string>& Lines) override {
                // Only the first line is noted, and only when it differs from the last one noted.
                // Several updates within a step thus count once: "Шаг 1", "Шаг 1", "Шаг 2" leaves
                // two entries. An empty update is passed over.
                if (!Lines.empty() && (lines.empty() || lines.back() != Lines[0])) lines.push_back(Lines[0]);
            }
            std::vector<std::string>& lines;
        };
        // Each request gets a card of its own, yet all of them write to the same list, in the
        // order the steps go.
        return std::make_unique<Card>(lines_);
    }

private:
    std::vector<std::string>& lines_;
};

// Runs the set the way the designer does, through its menu item, and checks the progress lines,
// the memo shown at the end and the repair behind it.
TEST_F(HotelDatabaseSetTest, TheDesignersItemRunsEveryStepAndShowsTheResult) {
    makeHotelDatabase();
    // One note is changed beforehand, for otherwise the set would be in place already and the memo
    // would have no step to name.
    exec("UPDATE DefineSprFields SET FieldNote = 'Тип' WHERE FieldName = 'LOCKTYPE'");
    memos.clear();
    boxes.clear();
    std::vector<std::string> steps;
    // The screen set before is handed back and kept. It is restored right after the run, ahead of
    // the checks, because an ASSERT may leave the test and the list the new screen writes to is
    // local.
    std::unique_ptr<TShopScreen> screen = SetShopScreen(std::make_unique<StepsScreen>(steps));
    item(kHotelItemName)->Install(*shop);
    SetShopScreen(std::move(screen));
    // Lines may follow those of the steps, hence at least 31; the first and the thirty-first are
    // read by position next.
    ASSERT_GE(steps.size(), 31u);
    EXPECT_EQ(steps[0], "Шаг 1: Справочники ресурсов");
    EXPECT_EQ(steps[30], "Шаг 31: Отели On-Line бронирования");
    ASSERT_FALSE(memos.empty()) << reference_set_checks::joined(boxes);
    EXPECT_EQ(memos[0], "Формирование системных справочников гостиницы");
    EXPECT_TRUE(has(memos, "Изменен справочник: Шаг 3: Параметры электронных замков")) << reference_set_checks::joined(memos);
    EXPECT_EQ(aliasField("HTLCKSPMS", "LOCKTYPE", "FieldNote"), "Тип СКУД");
}

} // namespace
