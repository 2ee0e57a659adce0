// The personnel orders service and its order object on the program's
// tables: the step frame with the stored scripts (refusal, rollback, the
// logged failure), the next free personnel number, the deletion of a hire
// draft with its cards, splitting and merging.

#include "salary/payroll/SalaryPersonalOrders.h"

#include "core/data/Module.h"
#include "core/data/csDBQuery.h"
#include "core/script/Registry.h"
#include "salary/payroll/ShopSalary.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <map>
#include <functional>
#include <string>
#include <vector>

namespace {

// Gives each test an emptied set of payroll tables, one registered list of order kinds, and small
// helpers that write rows straight into the tables. Tests first fill tables and settings, then
// reach the service through orders() or order(), which reload the shop when a setting has changed
// since the last load. Checks read the tables back with SQL instead of asking the object under
// test.
class SalaryPersonalOrdersTest : public TradeCoreFixture {
protected:
    // The base fixture runs first because the shop and the database connection are used right
    // after it. Scripts are removed by id range, 9400 to 9499, so ids given to script() have to
    // stay within it or they survive into the next test.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_PersonalOrderList", "sl_PersonalOrder",
                              "sl_POtherOrderList", "sl_POtherOrder", "sl_EmployeeKart", "sl_EmployeeList",
                              "sl_ConstInOutList", "sl_EmpKartBySeason", "sl_PostList", "SprConstraints", "DocAction",
                              "DefineSprFields", "DefineSprInAnyTable"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM ListScripts WHERE Id >= 9400 AND Id < 9500");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The kinds of order, as the installer lists them.
        exec("INSERT INTO DefineSprInAnyTable (Id, TableName, Name) VALUES (51, 'SL_PERSONALORDERLIST', 'Приказы')");
        exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, ListValues) VALUES (511, 51, "
             "'ANYTABLE', 'ORDERTYPE', :L)",
             {{"L", std::string("\r\nПрием на работу\r\nПеревод\r\nУвольнение\r\nИзменение картотеки")}});
        setting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", skChoice, "1");
        user.WriteAction = true;
    }
    // The global pointer is cleared before the base fixture takes its objects down, so it does not
    // point at the shop during or after that.
    void TearDown() override {
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Replaces a setting by deleting the row under its upper-case name, the form in which VarName
    // is stored, and adding it again. The group id is set just for the AddSetting call and then
    // put back to 0. The helper returns void because ASSERT_TRUE needs that.
    void setting(const char* Section, const char* Key, int Kind, const std::string& Value) {
        exec("DELETE FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(Key)}});
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting(Section, Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
        // Marks the loaded settings as stale. The new value reaches the service at the next
        // orders() or order() call, so a test has to make one after changing a setting.
        loaded = false;
    }
    // A stored script (Pascal) for a step's setting.
    void script(const char* Key, int Id, const std::string& Text) {
        // Matching on Id lets a test put a new text under an id it has used before, as the status
        // cases do with 9401. The name "PO" plus the id matters too: it is quoted in the error
        // text when a script raises, for example "PO9401".
        exec("UPDATE OR INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (:Id, 0, "
             ":Name, :Name, :Text, 0, 0) MATCHING (Id)",
             {{"Id", Id}, {"Name", "PO" + std::to_string(Id)}, {"Text", Text}});
        setting("КАДРОВЫЕ ПРИКАЗЫ", Key, skTableValue, std::to_string(Id));
    }
    // Loads settings and modules lazily, once per batch of setting changes. The scripter's list is
    // emptied on each reload because the same script id may have received another text in the
    // meantime.
    TSalaryPersonalOrders& orders() {
        if (!loaded) {
            qx::modules::InstallModuleScriptClasses();
            qx::script::resetGlobalUnit();
            shop->LoadSettingsAndModules();
            shop->scripter().Scripts.Clear();
            loaded = true;
        }
        auto* s = ShopSalary(*shop)->Service<TSalaryPersonalOrders>(TSalaryServiceKind::PersonalOrders);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Turns off the other-orders mode before setting the id, since the id is looked up in the
    // table that the mode selects. The order object belongs to the service and is used again and
    // again, so flags such as DoShowWarning and an earlier reference follow it to the new
    // document.
    TSalaryPersonalOrder& order(int Id) {
        TSalaryPersonalOrder& o = orders().Order();
        o.SetIsOtherOrder(false);
        o.SetIdDocument(Id);
        return o;
    }
    // Inserts a header with fixed note 'Кадры' and division 3, which the splitting test expects to
    // find copied into the new orders. The defaults make a hire numbered 1 of 01.03.2024, the text
    // that GetDocumentInfo then yields in the expected messages.
    void header(int Id, int Status, int Type = 1, const std::string& Number = "1", const char* Date = "01.03.2024") {
        exec("INSERT INTO sl_PersonalOrderList (Id, NDoc, DateDoc, OrderType, Status, Prim, IdDivision, IdOwner, "
             "IdInOwner) VALUES (:Id, :N, :D, :T, :S, 'Кадры', 3, 0, 0)",
             {{"Id", Id}, {"N", Number}, {"D", std::string(Date)}, {"T", Type}, {"S", Status}});
    }
    // A null Date is stored as SQL NULL, not as an empty string; splitting treats such a row as
    // having no date of its own. Kart 0 stands for a row without a card.
    void row(int Id, int Doc, int Employee, int Kart = 0, const char* Date = nullptr, const std::string& TNum = "") {
        exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdEmployeeKart, ActionDate, TNum) "
             "VALUES (:Id, :Doc, :E, :K, :D, :T)",
             {{"Id", Id},
              {"Doc", Doc},
              {"E", Employee},
              {"K", Kart},
              {"D", Date ? qx::db::Value(std::string(Date)) : qx::db::Value::null()},
              {"T", TNum}});
    }
    void employee(int Id, const std::string& Fio) {
        exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (:Id, :F)", {{"Id", Id}, {"F", Fio}});
    }
    // Reads the first value of the query as an integer, so it also serves for statuses and ids,
    // not just for COUNT(*).
    int64_t count(const std::string& Sql, const TSqlParamValues& Params = {}) { return value(Sql, Params).asInt64(); }
    // Renders the log of one document as "register/action/note", a missing note as nothing.
    // Sorting by time and then by action id keeps the order fixed when entries share a timestamp.
    std::vector<std::string> actions(int IdDoc) {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdReestr, IdAction, Prim FROM DocAction WHERE IdDoc = :D ORDER BY DateAction, IdAction",
                                        {{"D", IdDoc}})
                                 .Rows)
            out.push_back(std::to_string(r[0].asInt64()) + "/" + std::to_string(r[1].asInt64()) + "/" +
                          (r[2].isNull() ? std::string() : r[2].asString()));
        return out;
    }

    // False until orders() has loaded the shop, and false again after each setting() call.
    bool loaded = false;
};

TEST_F(SalaryPersonalOrdersTest, TheServiceReadsItsSettingsAndNamesTheOrders) {
    TSalaryPersonalOrders& s = orders();
    EXPECT_TRUE(s.POInputTaxData);
    EXPECT_EQ(s.UseStaff(), 1);
    EXPECT_EQ(s.IdTypeSprOrders, 51);
    // SetUp emptied CommonSetting, so these values and the note below come from loading the
    // service, which registers its settings with their defaults.
    EXPECT_EQ(ShopSalary(*shop)->SettingsCache.GetString("poIdScriptChangeStatus1"), "0");
    EXPECT_EQ(ShopSalary(*shop)->SettingsCache.GetString("poDocActionWrongDelete"), "1");
    EXPECT_EQ(value("SELECT VarNote FROM CommonSetting WHERE VarName = 'POIDSCRIPTDELETEROWDOC'").asString(),
              "Скрипт на удаление строки из документа");
    EXPECT_EQ(s.GetOrderTypeName(2, false), "Перевод");
    EXPECT_EQ(s.GetOrderTypeName(9, false), "");
    EXPECT_EQ(s.GetOrderTypeName(-1, false), "");
    // The other orders have no list: said once, every name empty.
    EXPECT_EQ(s.GetOrderTypeName(1, true), "");
    EXPECT_EQ(s.GetOrderTypeName(2, true), "");
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Не определен список видов прочих кадровых приказов"), 1);

    header(12, 0, 1, "12", "05.03.2024");
    TSalaryPersonalOrder& o = order(12);
    EXPECT_TRUE(o.Prepared());
    EXPECT_EQ(o.GetDocumentInfo(), "Приказ (Прием на работу) № 12 от 05.03.2024");
    EXPECT_EQ(o.GetHeaderValue("orderType").asDouble(), 1.0);
    EXPECT_EQ(o.DocumentState(), 0);
    // The document state follows the header dataset: 0 while it is browsed, 1 once it is in edit.
    o.Q_Header().edit();
    EXPECT_EQ(o.DocumentState(), 1);
    // Writing the id field during the edit changes IdDocument at once, before anything is posted.
    // Setting the id to 0 afterwards drops the order together with this pending change.
    o.SetHeaderValue("id", Variant(13));
    EXPECT_EQ(o.IdDocument(), 13);
    o.SetIdDocument(0);
    EXPECT_FALSE(o.Prepared());
    EXPECT_EQ(o.GetDocumentInfo(), "");
}

// Checks that a refused read or write shows exactly one box naming the method and the reason,
// while a read still returns a value that converts to 0.
TEST_F(SalaryPersonalOrdersTest, TheHeaderIsReadAndWrittenOnlyWhereItCanBeAndSaysWhyNot) {
    orders();
    header(12, 0, 1, "12", "05.03.2024");
    TSalaryPersonalOrder& o = order(12);
    const std::string get = "TSalaryPersonalOrder.GetHeaderValue (Получение значений заголовка документа): ";
    const std::string set = "TSalaryPersonalOrder.SetHeaderValue (Изменение заголовка документа): ";
    struct Case {
        const char* what;
        std::function<void()> use;
        std::string box;
    };
    // The cases share one order object, so their sequence matters. The editing case cancels its
    // edit to leave the header browsed, and the case without an order comes last because it closes
    // the document. Field names appear in upper case in the messages whatever case was asked.
    const std::vector<Case> cases = {
        {"no such field", [&] { EXPECT_EQ(o.GetHeaderValue("Nothing").toInt(), 0); },
         get + "Поле <sl_PersonalOrderList.NOTHING> не найдено"},
        {"no name", [&] { o.GetHeaderValue(""); }, get + "Поле <sl_PersonalOrderList.> не найдено"},
        {"browsed only", [&] { o.SetHeaderValue("Prim", Variant("x")); }, set + "Документ не в состоянии изменения данных"},
        {"edited, no such field",
         [&] {
             o.Q_Header().edit();
             o.SetHeaderValue("Nothing", Variant(1));
             o.Q_Header().cancel();
         },
         set + "Поле <sl_PersonalOrderList.NOTHING> не найдено"},
        {"no order",
         [&] {
             o.SetIdDocument(0);
             EXPECT_EQ(o.GetHeaderValue("NDoc").toInt(), 0);
         },
         get + "Документ не подготовлен для отображения данных"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        c.use();
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.what;
    }
    // None of the refused writes reached the table: the row still has its id and its note.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalOrderList WHERE Id = 12 AND Prim = 'Кадры'"), 1);
}

// The number asked is cut at its dot to get a prefix, the cards whose number is that prefix, a dot
// and digits are compared, and the largest ending plus one is returned with at least three digits.
TEST_F(SalaryPersonalOrdersTest, TheNextPersonnelNumberTakesTheLargestNumberAfterThePrefixAndItsDot) {
    struct Case {
        std::vector<std::string> cards;
        std::string asked, next;
    };
    // For "125.002" the prefix is 125; 1250.001 lacks the dot after it and 125.x has no number, so
    // 2 + 1 gives 125.003. Endings compare as numbers: as text "1000" sorts before "999" and
    // 125.1001 would not be reached. The underscore in 7_1 must match literally, or 741.009 would
    // count. A dot in first place does not end a prefix, hence .5.001. With just 77 on file,
    // asking for 77.005 gives 77.001.
    const std::vector<Case> cases = {
        {{"125"}, "125", "125.001"},
        {{"125", "125.002"}, "125", "125.003"},
        {{"125", "125.002", "1250.001", "125.x"}, "125.002", "125.003"},
        {{"125", "1250.001"}, "125", "125.001"},
        {{"125", "125.999"}, "125", "125.1000"},
        {{"125", "125.999", "125.1000"}, "125", "125.1001"},
        {{"77.005"}, "77.005", "77.006"},
        {{"77"}, "77.005", "77.001"},
        {{"7_1.004", "741.009"}, "7_1", "7_1.005"},
        {{".5"}, ".5", ".5.001"},
    };
    TSalaryPersonalOrders& s = orders();
    for (const Case& c : cases) {
        exec("DELETE FROM sl_EmployeeKart");
        int id = 1;
        for (const std::string& t : c.cards)
            exec("INSERT INTO sl_EmployeeKart (Id, TNum) VALUES (:Id, :T)", {{"Id", id++}, {"T", t}});
        // The failure text names the last card, so a case needs at least one card in its list.
        EXPECT_EQ(s.FindNextNumberTNum(c.asked), c.next) << c.asked << " " << c.cards.back();
    }
}

// The frame of a status change: the script, its refusal, the rollback and
// the logged attempt.
TEST_F(SalaryPersonalOrdersTest, AStatusChangeRunsItsScriptInOneTransactionWithTheStatus) {
    // One row of the table below: the starting state, then the expected result, message, stored
    // status, log entries and whether a box appears.
    struct Case {
        const char* name;
        const char* script;  // nullptr: none
        int startStatus;
        bool showWarning;
        bool ok;
        std::string error;
        int status;
        std::vector<std::string> log;
        bool warned;
    };
    const std::string prefix = "Изменение статуса на <Чистовик>: ";
    // The passing, refusing and raising scripts insert a row into sl_PostList, so its presence
    // shows whether the script's work was kept. A refusal or an exception still leaves a log entry
    // marked ERR!, which therefore has to outlive the rollback. The wrong starting status is
    // caught before the script runs and leaves no entry. With showWarning off the box is dropped
    // but the message and the log stay.
    const std::vector<Case> cases = {
        {"no script", nullptr, 0, true, true, "", 1, {"4504/18/Реестр кадровых приказов"}, false},
        {"script passes", "begin\n  SQLExecute('INSERT INTO sl_PostList (Id, Name) VALUES (77, ''Должность'')');\nend.",
         0, true, true, "", 1, {"4504/18/Реестр кадровых приказов"}, false},
        {"script refuses", "begin\n  SQLExecute('INSERT INTO sl_PostList (Id, Name) VALUES (77, ''Должность'')');\n"
                           "  SalaryPersonalOrder.ErrorMessage := 'Нельзя: ' + SalaryPersonalOrder.GetDocumentInfo;\nend.",
         0, true, false, prefix + "Нельзя: Приказ (Прием на работу) № 1 от 01.03.2024", 0,
         {"4504/18/ERR! " + prefix + "Нельзя: Приказ (Прием на работу) № 1 от 01.03.2024"}, true},
        {"script fails", "begin\n  SQLExecute('INSERT INTO sl_PostList (Id, Name) VALUES (77, ''Должность'')');\n"
                         "  raise Exception.Create('сбой');\nend.",
         0, true, false, prefix + "Ошибка при выполнении скрипта:\r \"PO9401\"\rсбой", 0,
         {"4504/18/ERR! " + prefix + "Ошибка при выполнении скрипта:\r \"PO9401\"\rсбой"}, true},
        {"refused in a batch", "begin\n  SalaryPersonalOrder.ErrorMessage := 'Нет';\nend.", 0, false, false,
         prefix + "Нет", 0, {"4504/18/ERR! " + prefix + "Нет"}, false},
        {"wrong status", "begin\n  SalaryPersonalOrder.ErrorMessage := 'Нет';\nend.", 1, true, false,
         prefix + "Документ должен быть в статусе <Черновик>", 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM sl_PersonalOrderList");
        exec("DELETE FROM DocAction");
        exec("DELETE FROM sl_PostList");
        header(5, c.startStatus);
        // The setting is written in both branches; without the explicit "0" a case without a
        // script could inherit the one of a previous case.
        if (c.script) script("poIdScriptChangeStatus1", 9401, c.script);
        else setting("КАДРОВЫЕ ПРИКАЗЫ", "poIdScriptChangeStatus1", skTableValue, "0");
        TSalaryPersonalOrder& o = order(5);
        o.DoShowWarning = c.showWarning;
        boxes.clear();
        EXPECT_EQ(o.ChangeStatus1(), c.ok);
        EXPECT_EQ(o.ErrorMessage, c.error);
        EXPECT_EQ(count("SELECT Status FROM sl_PersonalOrderList WHERE Id = 5"), c.status);
        // What the script wrote stands or falls with the status.
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PostList"), c.ok && c.script ? 1 : 0);
        EXPECT_EQ(actions(5), c.log);
        EXPECT_EQ(!boxes.empty(), c.warned);
        if (c.warned) {
            // The box puts the object's name and the document id before the same text that
            // ErrorMessage holds.
            EXPECT_EQ(boxes.back(), "TSalaryPersonalOrder: (IdDocument=5). Ошибка \r" + c.error);
        }
        // The order is read again: its status as written.
        if (c.ok) {
            EXPECT_EQ(o.GetHeaderValue("Status").asDouble(), 1.0);
        }
        // The service holds a current order for the scripts while an operation runs. It has to be
        // empty again after each outcome, also after an exception, or a later script could act on
        // the wrong order.
        EXPECT_EQ(o.Orders().CurrentOrderRef(), nullptr);
    }
}

// Walks one order through 1, 2, 1 and 0, and tries two steps from the wrong status on the way.
// Each step names its required starting status, and a refused step leaves the stored status as it
// was, since the next permitted step still succeeds.
TEST_F(SalaryPersonalOrdersTest, TheOtherStatusChangesCheckTheirStartingStatus) {
    header(6, 1);
    TSalaryPersonalOrder& o = order(6);
    o.DoShowWarning = false;
    EXPECT_FALSE(o.ChangeStatus2_1());
    EXPECT_EQ(o.ErrorMessage, "Открытие документа: Документ должен быть в статусе <Закрыт>");
    EXPECT_TRUE(o.ChangeStatus1_2());
    EXPECT_FALSE(o.ChangeStatus0());
    EXPECT_EQ(o.ErrorMessage, "Изменение статуса на <Черновик>: Документ должен быть в статусе <Чистовик>");
    EXPECT_TRUE(o.ChangeStatus2_1());
    EXPECT_TRUE(o.ChangeStatus0());
    EXPECT_EQ(count("SELECT Status FROM sl_PersonalOrderList WHERE Id = 6"), 0);
    // Five calls leave three entries, because the two refused for their starting status are not
    // logged. The ids 5, 6, 17 come out in this order even if the calls share one timestamp.
    EXPECT_EQ(actions(6), (std::vector<std::string>{"4504/5/Реестр кадровых приказов", "4504/6/Реестр кадровых приказов",
                                                    "4504/17/Реестр кадровых приказов"}));
}

TEST_F(SalaryPersonalOrdersTest, DeletingAHireDraftTakesItsCardsUnlessSomethingElseRefersToThem) {
    // Registers the three tables that refer to a card through IdEmployeeKart, so the deletion of a
    // card can find what still uses it. MainTableName selects the referring table and has to be
    // set before each AddConstraint.
    TRelationRegistry& relation = shop->Relation();
    for (const char* table : {"SL_PERSONALORDER", "SL_CONSTINOUTLIST", "SL_EMPKARTBYSEASON"}) {
        relation.MainTableName = table;
        relation.AddConstraint("IdEmployeeKart", 0, nullptr, "Карточка", "S", 0, "sl_EmployeeKart");
    }
    // The inserted row 78 is a witness: it shows that the deletion script ran and whether its work
    // was kept, 0 rows after the failed attempt and 1 after the successful one.
    script("poIdScriptDeleteDoc", 9402, "begin\n  SQLExecute('INSERT INTO sl_PostList (Id, Name) VALUES (78, ''Д'')');\nend.");
    header(7, 0, 1, "7");
    exec("INSERT INTO sl_EmployeeKart (Id, TNum) VALUES (70, '125')");
    exec("INSERT INTO sl_EmployeeKart (Id, TNum) VALUES (71, '126')");
    row(701, 7, 1, 70, nullptr, "125");
    row(702, 7, 2, 71, nullptr, "126");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut) VALUES (9071, 70, 5)");
    // The second card is in a pay period already.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (9072, 10, 71)");
    // Card 125 has nothing but an accrual and the order's own row behind it, while card 126 is
    // used in a pay period. The failure on 126 must also bring back card 125, its accrual, both
    // rows and the header, which the counts below verify.
    TSalaryPersonalOrder& o = order(7);
    o.DoShowWarning = false;
    EXPECT_FALSE(o.DeleteDoc());
    // A search that must hit position 0 is a starts-with check. The rest of the message is not
    // fixed here, apart from the name of the blocking table.
    EXPECT_EQ(o.ErrorMessage.rfind("Удаление документа: Ошибка при удалении карточки 126 ", 0), 0u) << o.ErrorMessage;
    EXPECT_NE(o.ErrorMessage.find("SL_EMPKARTBYSEASON"), std::string::npos) << o.ErrorMessage;
    for (const char* t : {"sl_PersonalOrderList", "sl_ConstInOutList"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t), 1) << t;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeKart"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalOrder"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PostList"), 0);
    ASSERT_EQ(actions(7).size(), 1u);
    EXPECT_EQ(actions(7)[0].rfind("4504/3/ERR! Удаление документа: ", 0), 0u);

    // Without the period's card the order goes with both cards and their accruals.
    exec("DELETE FROM sl_EmpKartBySeason");
    // Reads the order again after the failed attempt and the change made directly in the table.
    // After a successful deletion the object holds no document, so its id is 0.
    o.SetIdDocument(7);
    ASSERT_TRUE(o.DeleteDoc()) << o.ErrorMessage;
    EXPECT_EQ(o.IdDocument(), 0);
    for (const char* t : {"sl_PersonalOrderList", "sl_PersonalOrder", "sl_EmployeeKart", "sl_ConstInOutList"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PostList"), 1);
    // Besides the entry for the order, a deleted card gets an entry of its own under the card's
    // id, here 70, with a note that tells which order and operation removed it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 4504 AND IdDoc = 70 AND TableName = "
                    "'SL_EMPLOYEEKART' AND Prim = 'Приказ (Прием на работу) № 7 от 01.03.2024 (Удаление документа)'"),
              1);

    // A deletion script that refuses; one that fails without a word.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"begin\n  SalaryPersonalOrder.ErrorMessage := 'Оставить';\nend.", "Удаление документа: Оставить"},
             {"begin\n  SalaryPersonalOrder.ErrorMessage := 'Оставить';\n  raise Exception.Create('сбой');\nend.",
              "Удаление документа: Ошибка при выполнении скрипта:\r \"PO9403\"\rсбой Оставить"}}) {
        // Both passes insert header 8, so the list is emptied first. When the script sets
        // ErrorMessage and then raises, the exception text comes first and the script's own
        // message follows after a space.
        exec("DELETE FROM sl_PersonalOrderList");
        header(8, 0, 3, "8");
        script("poIdScriptDeleteDoc", 9403, text);
        TSalaryPersonalOrder& d = order(8);
        d.DoShowWarning = false;
        EXPECT_FALSE(d.DeleteDoc());
        EXPECT_EQ(d.ErrorMessage, expected);
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalOrderList"), 1);
    }
}

// The order keeps its first row and each further row moves to a new order. The two passes compare
// the split with and without carrying the row's date over to the header.
TEST_F(SalaryPersonalOrdersTest, SplittingGivesEveryFurtherRowAnOrderOfItsOwn) {
    employee(1, "Иванов И. И.");
    employee(2, "Петров П. П.");
    employee(3, "Сидоров С. С.");
    for (const bool moveDates : {false, true}) {
        SCOPED_TRACE(moveDates);
        exec("DELETE FROM sl_PersonalOrderList");
        exec("DELETE FROM sl_PersonalOrder");
        header(12, 0, 1, "12", "01.03.2024");
        row(121, 12, 1, 0, "04.03.2024");
        row(122, 12, 2, 0, "05.03.2024");
        row(123, 12, 3, 0, nullptr);
        TSalaryPersonalOrder& o = order(12);
        boxes.clear();
        ASSERT_TRUE(o.SplitByRows(moveDates)) << o.ErrorMessage;
        EXPECT_EQ(o.IdDocument(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        // Three rows give two new documents, because the original order is not counted.
        EXPECT_EQ(boxes[0], "Построчное разделение документа. Сформировано документов: 2");
        // One line per header. With a row count of 1 checked below, the minimum of IdEmployee is
        // simply the employee of that one row, which tells where each row went.
        const TSelectedRows h = SelectRows(MainConnectionName,
                                           "SELECT h.NDoc, h.DateDoc, h.Prim, h.OrderType, h.IdDivision, h.Status, "
                                           "(SELECT COUNT(*) FROM sl_PersonalOrder r WHERE r.IdDoc = h.Id), "
                                           "(SELECT MIN(r.IdEmployee) FROM sl_PersonalOrder r WHERE r.IdDoc = h.Id) "
                                           "FROM sl_PersonalOrderList h ORDER BY h.NDoc");
        ASSERT_EQ(h.Rows.size(), 3u);
        auto date = [&](size_t i) { return FormatDateTime("dd.mm.yyyy", h.Rows[i][1].asDateTime()); };
        EXPECT_EQ(Trim(h.Rows[0][0].asString()), "12");
        // The ending is the position of the row in the original order, so the first new number is
        // 12/2 and not 12/1.
        EXPECT_EQ(Trim(h.Rows[1][0].asString()), "12/2");
        EXPECT_EQ(Trim(h.Rows[2][0].asString()), "12/3");
        EXPECT_EQ(date(0), moveDates ? "04.03.2024" : "01.03.2024");
        EXPECT_EQ(date(1), moveDates ? "05.03.2024" : "01.03.2024");
        // A row without its date keeps the order's.
        EXPECT_EQ(date(2), "01.03.2024");
        // The original's note gets the employee's name only when dates are moved; the new orders
        // get it in both passes.
        EXPECT_EQ(h.Rows[0][2].asString(), moveDates ? "Кадры Иванов И. И." : "Кадры");
        EXPECT_EQ(h.Rows[1][2].asString(), "Кадры Петров П. П.");
        EXPECT_EQ(h.Rows[2][2].asString(), "Кадры Сидоров С. С.");
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(h.Rows[i][3].asInt64(), 1);
            EXPECT_EQ(h.Rows[i][4].asInt64(), 3);
            EXPECT_EQ(h.Rows[i][6].asInt64(), 1);
            // Employee 1 stays in order 12, employees 2 and 3 are in 12/2 and 12/3.
            EXPECT_EQ(h.Rows[i][7].asInt64(), int64_t(i + 1));
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 12 AND IdAction = 2"), 2);
        // Cleared so that the count of 2 in the next pass covers that pass alone.
        exec("DELETE FROM DocAction");
    }
}

// The open order is the target and the list names what goes into it. The target may itself be in
// the list, at any place, and the list ends with a comma as the stored id lists do.
TEST_F(SalaryPersonalOrdersTest, MergingMovesTheRowsOfDraftsIntoTheTargetAndRunsTheirDeletionScript) {
    for (int id : {21, 22, 23}) {
        header(id, 0, 1, std::to_string(id));
        row(id * 10, id, id);
        row(id * 10 + 1, id, id);
    }
    header(24, 0, 2, "24");
    header(25, 1, 1, "25");
    // The deletion script sees each absorbed order.
    script("poIdScriptDeleteDoc", 9404,
           "begin\n  SQLExecute('INSERT INTO sl_PostList (Id, Name) VALUES (' + IntToStr(SalaryPersonalOrder.IdDocument) "
           "+ ', ''x'')');\nend.");
    // Order 22 stands in the middle of the list, which shows that the target is the open order and
    // not the first id. Its own two rows and the four of 21 and 23 make the 6 counted below.
    TSalaryPersonalOrder& o = order(22);
    boxes.clear();
    ASSERT_TRUE(o.MergeDocuments("21,22,23,")) << o.ErrorMessage;
    EXPECT_EQ(boxes, (std::vector<std::string>{"Объединение отмеченных документов. Удалено заголовков документов: 2"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalOrderList WHERE Id IN (21, 23)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalOrder WHERE IdDoc = 22"), 6);
    // The script inserted its IdDocument, so rows 21 and 23 prove that it ran once for each
    // absorbed order and saw that order, not the target.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PostList WHERE Id IN (21, 23)"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc IN (21, 23) AND IdAction = 3"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 22 AND IdAction = 1"), 1);

    // Another kind or status is refused with a box, nothing changes.
    for (const auto& [list, box] : std::vector<std::pair<std::string, std::string>>{
             {"22,24,", "Для объединения документы должны иметь один тип приказа"},
             {"22,25,", "Для объединения документы должны быть в одном статусе"}}) {
        boxes.clear();
        EXPECT_FALSE(order(22).MergeDocuments(list));
        EXPECT_EQ(boxes, std::vector<std::string>{box});
    }
    // Posted orders are not merged: the absorbed one would be deleted.
    header(26, 1, 1, "26");
    row(261, 26, 1);
    // Orders 25 and 26 agree in kind and in status 1, so they pass both comparisons and the
    // refusal comes from the draft rule alone.
    TSalaryPersonalOrder& p = order(25);
    p.DoShowWarning = false;
    EXPECT_FALSE(p.MergeDocuments("25,26,"));
    EXPECT_EQ(p.ErrorMessage, "Объединение отмеченных документов: Документ должен быть в статусе <Черновик>");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalOrderList WHERE Id = 26"), 1);
    EXPECT_EQ(count("SELECT IdDoc FROM sl_PersonalOrder WHERE Id = 261"), 26);
    // A refusing deletion script keeps everything.
    script("poIdScriptDeleteDoc", 9405, "begin\n  SalaryPersonalOrder.ErrorMessage := 'Занят';\nend.");
    header(27, 0, 1, "27");
    row(271, 27, 1);
    // The script's refusal is reported with the number and date of the absorbed order, 27, since
    // the user has the target open. Its row must still belong to 27 afterwards.
    TSalaryPersonalOrder& q = order(22);
    q.DoShowWarning = false;
    EXPECT_FALSE(q.MergeDocuments("22,27,"));
    EXPECT_EQ(q.ErrorMessage, "Объединение отмеченных документов: Документ № 27 от 01.03.2024: Занят");
    EXPECT_EQ(count("SELECT IdDoc FROM sl_PersonalOrder WHERE Id = 271"), 27);
    // A list with something else than ids reaches no statement.
    EXPECT_FALSE(order(22).MergeDocuments("22,1 or 1=1,"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalOrderList"), 5);
}

// The salary module asks the open order before a row is deleted. The row script runs for rows of
// that order alone; a row it does not hold is allowed without asking.
TEST_F(SalaryPersonalOrdersTest, ARowOfTheOpenOrderGoesOnlyWhenTheRowScriptLetsIt) {
    header(30, 0);
    row(301, 30, 1);
    row(302, 30, 2);
    // The script reads the id from Q_Rows, so the dataset has to stand on the row to be deleted
    // when the script runs. It objects to 302 and lets 301 pass.
    script("poIdScriptDeleteRowDoc", 9406,
           "begin\n  if SalaryPersonalOrder.Q_Rows.FieldByName('Id').AsInteger = 302 then\n"
           "    SalaryPersonalOrder.ErrorMessage := 'Строка занята';\nend.");
    TShopSalary& salary = *ShopSalary(*shop);
    orders();
    // Not the open order's row: no script.
    EXPECT_TRUE(salary.CanDeleteRecord("SL_PERSONALORDER", 301));
    order(30);
    EXPECT_TRUE(salary.CanDeleteRecord("SL_PERSONALORDER", 301));
    boxes.clear();
    EXPECT_FALSE(salary.CanDeleteRecord("SL_PERSONALORDER", 302));
    EXPECT_EQ(boxes, std::vector<std::string>{"Строка занята"});
    // No row 999 exists in the open order, so there is nothing to ask about and the answer is yes.
    EXPECT_TRUE(salary.CanDeleteRecord("SL_PERSONALORDER", 999));
}


// The card index after posted orders: the status scripts of the starter set
// call the order's operations inside the status change.
class SalaryOrderKartIndexTest : public SalaryPersonalOrdersTest {
protected:
    // Adds the reference data that creating a card needs on top of the base setup, and registers
    // the same referring tables, because taking a card back depends on finding what still uses it.
    void SetUp() override {
        SalaryPersonalOrdersTest::SetUp();
        for (const char* t : {"sl_EmployeePrivilege", "sl_EmployeeRelative", "sl_RelativeList", "sl_WorkerStatusList",
                              "sl_POTaxData", "sl_EmployeeTaxData", "sl_POFIO", "sl_SeasonList", "sl_PayCategoryList",
                              "sl_InOutList"})
            exec(std::string("DELETE FROM ") + t);
        TRelationRegistry& relation = shop->Relation();
        for (const char* table : {"SL_PERSONALORDER", "SL_CONSTINOUTLIST", "SL_EMPKARTBYSEASON"}) {
            relation.MainTableName = table;
            relation.AddConstraint("IdEmployeeKart", 0, nullptr, "Карточка", "S", 0, "sl_EmployeeKart");
        }
        // The starter set's status scripts.
        script("poIdScriptChangeStatus1", 9410,
               "var\n  OrderType: Integer;\nbegin\n  OrderType := SalaryPersonalOrder.GetHeaderValue('OrderType');\n"
               "  if (OrderType = 1) or (OrderType = 2) then\n    SalaryPersonalOrder.CreateEmployeeKartByDoc\n"
               "  else if OrderType = 3 then begin\n    if SalaryPersonalOrder.UpdateEmployeeKartByDoc then\n"
               "      SalaryPersonalOrder.UpdatePrivilegeDateEndByDoc;\n  end else if OrderType = 4 then\n"
               "    SalaryPersonalOrder.UpdateEmployeeKartByDoc;\nend.");
        // Mirrors the posting script in reverse. A dismissal first reopens the privileges and then
        // restores the card, and the second step runs only if the first succeeded. Hires and
        // transfers delete the cards that posting made.
        script("poIdScriptChangeStatus0", 9411,
               "var\n  OrderType: Integer;\nbegin\n  OrderType := SalaryPersonalOrder.GetHeaderValue('OrderType');\n"
               "  if (OrderType = 1) or (OrderType = 2) then\n    SalaryPersonalOrder.DeleteEmployeeKartByDoc\n"
               "  else if OrderType = 3 then begin\n    if SalaryPersonalOrder.UnUpdatePrivilegeDateEndByDoc then\n"
               "      SalaryPersonalOrder.UnUpdateEmployeeKartByDoc;\n  end else if OrderType = 4 then\n"
               "    SalaryPersonalOrder.UnUpdateEmployeeKartByDoc;\nend.");
        setting("КАРТОТЕКА СОТРУДНИКОВ", "IdMainWStatus", skTableValue, "3");
        // Worker status 3 is the main one by the setting above. Its list gives an employee
        // privileges 11 and 12, and privilege 20 is given for a child.
        exec("INSERT INTO sl_WorkerStatusList (Id, Name, PrivilegeList, IdChildPrivilege, IsEndPrivilege) "
             "VALUES (3, 'Основное место работы', '11,12,', 20, 1)");
        exec("INSERT INTO sl_RelativeList (Id, Name, IsChid) VALUES (1, 'Сын', 1)");
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO) VALUES (1, '1', 'Оклад', '+')");
        // Pay category 2 lists accrual 1, so a card created with this category gets one row in
        // sl_ConstInOutList.
        exec("INSERT INTO sl_PayCategoryList (Id, Name, ConstIOList) VALUES (2, 'Оклад', '1,')");
        employee(1, "Иванов И. И.");
        employee(2, "Петров П. П.");
    }
    // The card is its own first card, IdEmployeeKart0 equal to Id. Division 4 and rate 42000
    // differ from the 5 and 50000 that orderRow() writes, so a check can tell which side a value
    // came from. Status 0 is a working card, -1 a closed one.
    void kart(int Id, int Employee, const std::string& TNum, int Status = 0) {
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWorkerStatus, IdDivision, SummaRate, Status, "
             "IdEmployeeKart0, DogovorN) VALUES (:Id, :E, :T, 3, 4, 42000, :S, :Id, 'Д-1')",
             {{"Id", Id}, {"E", Employee}, {"T", TNum}, {"S", Status}});
    }
    // A row of a hire (type 1) or a transfer (Was: the card left).
    void orderRow(int Id, int Doc, int Employee, int Was = 0, const std::string& TNum = "1") {
        // IdEmployeeKart starts at 0 and is filled in by posting. The row's own TNum, "1" by
        // default, is independent of the number on the card left.
        exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdEmployeeKart, IdEmployeeKartWas, TNum, ActionDate, "
             "IdWorkerStatus, IdDivision, IdPayCategory, SummaRate) VALUES (:Id, :Doc, :E, 0, :W, :T, '01.03.2024', 3, "
             "5, 2, 50000)",
             {{"Id", Id}, {"Doc", Doc}, {"E", Employee}, {"W", Was}, {"T", TNum}});
    }
    // Suppresses the warning boxes; the reason of a failure stays in ErrorMessage.
    TSalaryPersonalOrder& quiet(int Id) {
        TSalaryPersonalOrder& o = order(Id);
        o.DoShowWarning = false;
        return o;
    }
    // Lists the cards by id as "Id:TNum:Status:IdDivision", each followed by a space, so one
    // comparison covers the number of cards as well as their contents.
    std::string cardsText() {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT Id, TNum, Status, IdDivision FROM sl_EmployeeKart ORDER BY Id")
                                 .Rows)
            out += std::to_string(r[0].asInt64()) + ":" + Trim(r[1].asString()) + ":" + std::to_string(r[2].asInt64()) +
                   ":" + std::to_string(r[3].asInt64()) + " ";
        return out;
    }
};

// Follows one transfer through posting and three ways back: the new card is deleted when unused,
// closed when an open period uses it, and left alone with an error when a closed period does.
TEST_F(SalaryOrderKartIndexTest, ATransferMovesTheNumberAndItsTakeBackDeletesOrClosesTheCard) {
    kart(60, 1, "125", -1);
    header(20, 0, 2, "20");
    orderRow(201, 20, 1, 60);
    ASSERT_TRUE(quiet(20).ChangeStatus1()) << orders().Order().ErrorMessage;
    const int made = int(value("SELECT IdEmployeeKart FROM sl_PersonalOrder WHERE Id = 201").asInt64());
    ASSERT_GT(made, 0);
    // The expected texts below list the new card before card 60, which holds only while its id is
    // the smaller one.
    ASSERT_LT(made, 60);
    const std::string newCard = std::to_string(made);
    // The new card takes number 125 and the old one moves to the next free number, 125.001. The
    // division 5 comes from the order row, while the contract number, which the row does not give,
    // is carried over from the old card.
    EXPECT_EQ(cardsText(), newCard + ":125:0:5 60:125.001:-1:4 ");
    // The new card keeps a link to the first card of the chain, which is 60 because that card
    // pointed to itself.
    EXPECT_EQ(value("SELECT IdEmployeeKart0 FROM sl_EmployeeKart WHERE Id = :K", {{"K", made}}).asInt64(), 60);
    EXPECT_EQ(Trim(value("SELECT DogovorN FROM sl_EmployeeKart WHERE Id = :K", {{"K", made}}).asString()), "Д-1");
    EXPECT_EQ(value("SELECT EmploymentState FROM sl_EmployeeKart WHERE Id = :K", {{"K", made}}).asInt64(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = :K AND IdInOut = 1", {{"K", made}}),
              1);

    // Nothing else refers to the new card: it goes and 125 is the old card's again.
    ASSERT_TRUE(quiet(20).ChangeStatus0()) << orders().Order().ErrorMessage;
    EXPECT_EQ(cardsText(), "60:125:-1:4 ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList"), 0);

    // Posted again: the same card id, one card. A period row refers to it: closed, numbers swapped back.
    ASSERT_TRUE(quiet(20).ChangeStatus1()) << orders().Order().ErrorMessage;
    EXPECT_EQ(cardsText(), newCard + ":125:0:5 60:125.001:-1:4 ");
    exec("INSERT INTO sl_SeasonList (Id, Name, SeasonState) VALUES (30, 'Март 2024', 1)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (9301, 30, :K)", {{"K", made}});
    ASSERT_TRUE(quiet(20).ChangeStatus0()) << orders().Order().ErrorMessage;
    // The card stays for the sake of the period row but is closed, and the two numbers change
    // places, so 125 is on card 60 again.
    EXPECT_EQ(cardsText(), newCard + ":125.001:-1:5 60:125:-1:4 ");

    // The period closed: the card can be neither deleted nor closed, nothing changes.
    ASSERT_TRUE(quiet(20).ChangeStatus1()) << orders().Order().ErrorMessage;
    exec("UPDATE sl_SeasonList SET SeasonState = 2");
    const std::string before = cardsText();
    TSalaryPersonalOrder& o = quiet(20);
    EXPECT_FALSE(o.ChangeStatus0());
    // The message gives number 1, the TNum of the order row, and not the 125 on the card.
    EXPECT_EQ(o.ErrorMessage, "Изменение статуса на <Черновик>: Удаление (закрытие) карточки с табельным номером 1 "
                              "невозможно: имеются записи в закрытых периодах (Март 2024)");
    EXPECT_EQ(cardsText(), before);
    EXPECT_EQ(value("SELECT Status FROM sl_PersonalOrderList WHERE Id = 20").asInt64(), 1);

    // A transfer from a card that is not there.
    header(21, 0, 2, "21");
    orderRow(211, 21, 2, 999);
    TSalaryPersonalOrder& missing = quiet(21);
    EXPECT_FALSE(missing.ChangeStatus1());
    EXPECT_EQ(missing.ErrorMessage, "Изменение статуса на <Чистовик>: Не найдена карточка (Id=999), с которой "
                                    "производится перевод");
}

// Covers what a hire creates around the card, its complete return to draft, and a second posting
// in which row 302 fails after row 301 was already eligible.
TEST_F(SalaryOrderKartIndexTest, AHireGivesCardsPrivilegesAndIncomeDataAndASecondMainCardTakesAllBack) {
    exec("UPDATE sl_EmployeeList SET Status = -1 WHERE Id = 1");
    // Privilege 11 in force already; 12 ended before the hire comes again.
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, IdRelative, DateBegin) "
         "VALUES (9501, 1, 11, 0, '01.01.2024')");
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, IdRelative, DateBegin, DateEnd) "
         "VALUES (9502, 1, 12, 0, '01.01.2023', '31.12.2023')");
    // Children: 17 years 11 months on the hire date (none), 17 years 10 months (one).
    exec("INSERT INTO sl_EmployeeRelative (Id, IdEmployee, IdRelative, BirthDay) VALUES (9601, 1, 1, '01.04.2006')");
    exec("INSERT INTO sl_EmployeeRelative (Id, IdEmployee, IdRelative, BirthDay) VALUES (9602, 1, 1, '01.05.2006')");
    header(30, 0, 1, "30");
    orderRow(301, 30, 1);
    exec("INSERT INTO sl_POTaxData (Id, IdPersonalOrder, IdEmployeeTaxData, TaxType, Summa) VALUES (9701, 301, 0, 1, "
         "15000)");
    ASSERT_TRUE(quiet(30).ChangeStatus1()) << orders().Order().ErrorMessage;
    // Posting writes the id of the new card back into the order row, which is how the return to
    // draft finds it.
    const int made = int(value("SELECT IdEmployeeKart FROM sl_PersonalOrder WHERE Id = 301").asInt64());
    EXPECT_EQ(cardsText(), std::to_string(made) + ":1:0:5 ");
    // A hire has no card before it, so the new card is the first of its own chain.
    EXPECT_EQ(value("SELECT IdEmployeeKart0 FROM sl_EmployeeKart").asInt64(), made);
    EXPECT_EQ(value("SELECT Status FROM sl_EmployeeList WHERE Id = 1").asInt64(), 0);
    std::vector<std::string> privileges;
    for (const auto& r : SelectRows(MainConnectionName, "SELECT IdPrivilege, IdRelative FROM sl_EmployeePrivilege "
                                                        "WHERE DateBegin = '01.03.2024' ORDER BY IdPrivilege")
                             .Rows)
        privileges.push_back(std::to_string(r[0].asInt64()) + "," + std::to_string(r[1].asInt64()));
    // Privilege 11 is open since January and is not given twice; 12 ended on 31.12.2023 and is
    // given anew. Privilege 20 comes once, for child 9602 alone. The second number is the
    // relative, 0 for the employee's own privilege.
    EXPECT_EQ(privileges, (std::vector<std::string>{"12,0", "20,9602"}));
    // The income record is linked from the order's data by its id. It belongs to the new card, and
    // the link is set to 0 again when the order goes back to draft.
    const int taxData = int(value("SELECT IdEmployeeTaxData FROM sl_POTaxData").asInt64());
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeTaxData WHERE Id = :X AND IdEmployeeKart = :K AND IsLastWork = 1 "
                    "AND NYear = 2024 AND Summa = 15000",
                    {{"X", taxData}, {"K", made}}),
              1);

    // Back to draft: the card and the income record go.
    ASSERT_TRUE(quiet(30).ChangeStatus0()) << orders().Order().ErrorMessage;
    EXPECT_EQ(cardsText(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeTaxData"), 0);
    EXPECT_EQ(value("SELECT IdEmployeeTaxData FROM sl_POTaxData").asInt64(), 0);

    // The second row's person has a working main card: the first row's card is taken back too.
    kart(80, 2, "80");
    orderRow(302, 30, 2, 0, "2");
    // Removes what the first posting may have left, so that the count of 2 at the end means just
    // the seeded records 9501 and 9502.
    exec("DELETE FROM sl_EmployeePrivilege WHERE DateBegin = '01.03.2024'");
    TSalaryPersonalOrder& o = quiet(30);
    EXPECT_FALSE(o.ChangeStatus1());
    EXPECT_EQ(o.ErrorMessage, "Изменение статуса на <Чистовик>: В картотеке уже есть карточка основного места работы "
                              "(штатный сотрудник) для <Петров П. П.>, табельный номер 80");
    EXPECT_EQ(cardsText(), "80:80:0:4 ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeePrivilege"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeTaxData"), 0);
}

TEST_F(SalaryOrderKartIndexTest, AChangeOfTheCardAndADismissalAreTakenBackFieldByField) {
    exec("INSERT INTO DefineSprInAnyTable (Id, TableName, Name) VALUES (52, 'SL_EMPLOYEEKART', 'Картотека')");
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldNote) VALUES (521, 52, 'ANYTABLE', "
         "'IDDIVISION', 'Подразделение')");
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldNote) VALUES (522, 52, 'ANYTABLE', "
         "'SUMMARATE', 'Оклад')");
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldNote) VALUES (523, 52, 'ANYTABLE', "
         "'DOGOVORN', 'Договор')");
    // The setting holds ids of field descriptions; the service turns them into the list of column
    // names that an order may change.
    setting("КАДРОВЫЕ ПРИКАЗЫ", "ChangedFieldList", skTableSet, "521,522,523,");
    EXPECT_EQ(orders().ChangedFieldList, "IDDIVISION,SUMMARATE,DOGOVORN");
    kart(60, 1, "125");
    header(40, 0, 4, "40");
    // The row asks for three changes against card 60: division 4 to 5, rate 42000 to 50000.5 and
    // another contract number.
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdEmployeeKart, IdDivision, SummaRate, DogovorN) "
         "VALUES (401, 40, 1, 60, 5, 50000.5, 'Д-2')");
    ASSERT_TRUE(quiet(40).ChangeStatus1()) << orders().Order().ErrorMessage;
    // The contract number has no "Old" column in the rows: it stays.
    EXPECT_EQ(cardsText(), "60:125:0:5 ");
    EXPECT_EQ(value("SELECT SummaRate FROM sl_EmployeeKart").asDouble(), 50000.5);
    EXPECT_EQ(Trim(value("SELECT DogovorN FROM sl_EmployeeKart").asString()), "Д-1");
    // Posting saves the card's previous values in the row's Old columns. The return to draft
    // restores from them, which is why a field without such a column is not changed at all.
    EXPECT_EQ(value("SELECT IdDivisionOld FROM sl_PersonalOrder").asInt64(), 4);
    EXPECT_EQ(value("SELECT SummaRateOld FROM sl_PersonalOrder").asDouble(), 42000);
    // The card's log entry lists each changed field as new value and old value in brackets, money
    // with two decimals. The contract number is absent because it was not changed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 60 AND IdAction = 18 AND TableName = "
                    "'SL_EMPLOYEEKART' AND Prim = 'Приказ № 40 от 01.03.2024. Подразделение=5 (4), Оклад=50000.50 "
                    "(42000.00)'"),
              1);
    ASSERT_TRUE(quiet(40).ChangeStatus0()) << orders().Order().ErrorMessage;
    EXPECT_EQ(cardsText(), "60:125:0:4 ");
    EXPECT_EQ(value("SELECT SummaRate FROM sl_EmployeeKart").asDouble(), 42000);

    // A dismissal ends the open privileges on its date and takes back only those.
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, DateBegin) VALUES (9501, 1, 11, '01.01.2024')");
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, DateBegin, DateEnd) VALUES (9502, 1, 12, "
         "'01.01.2024', '31.01.2024')");
    header(41, 0, 3, "41", "15.03.2024");
    // Division and rate equal the card's present values, and the row has no date of its own, so
    // the date that ends the privileges is the header's, 15.03.2024.
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdEmployeeKart, IdEmployeeKartWas, IdDivision, "
         "SummaRate) VALUES (411, 41, 1, 60, 60, 4, 42000)");
    // The end dates in the order of the privilege ids, "-" for one still open.
    auto ends = [&] {
        std::string out;
        for (const auto& r :
             SelectRows(MainConnectionName, "SELECT DateEnd FROM sl_EmployeePrivilege ORDER BY Id").Rows)
            out += (r[0].isNull() ? std::string("-") : FormatDateTime("dd.mm.yyyy", r[0].asDateTime())) + " ";
        return out;
    };
    ASSERT_TRUE(quiet(41).ChangeStatus1()) << orders().Order().ErrorMessage;
    EXPECT_EQ(ends(), "15.03.2024 31.01.2024 ");
    ASSERT_TRUE(quiet(41).ChangeStatus0()) << orders().Order().ErrorMessage;
    // Only 9501 ended on the order's date and is reopened; 9502 ended on 31.01.2024 and keeps that
    // date.
    EXPECT_EQ(ends(), "- 31.01.2024 ");
    // Not a dismissal: nothing.
    TSalaryPersonalOrder& change = quiet(40);
    // Order 40 is of kind 4. The call reports success and leaves the privileges as they are, so a
    // script may go on after it.
    EXPECT_TRUE(change.UpdatePrivilegeDateEndByDoc(true));
    EXPECT_EQ(ends(), "- 31.01.2024 ");
}

// Calls the operation directly, outside a status change, so the error text carries no operation
// name in front.
TEST_F(SalaryOrderKartIndexTest, AChangeWithoutChangeableFieldsStillLogsEachCardAndAMissingCardStopsIt) {
    EXPECT_EQ(orders().ChangedFieldList, "");
    kart(60, 1, "125");
    header(42, 0, 4, "42");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdEmployeeKart, SummaRate) VALUES (421, 42, 1, 60, 99)");
    TSalaryPersonalOrder& o = orders().Order();
    o.SetIsOtherOrder(false);
    o.SetIdDocument(42);
    ASSERT_TRUE(o.UpdateEmployeeKartByDoc()) << o.ErrorMessage;
    // The row asks for 99, but with an empty field list nothing is copied and the card keeps its
    // rate. The log entry still appears, ending after the date.
    EXPECT_EQ(value("SELECT SummaRate FROM sl_EmployeeKart WHERE Id = 60").asDouble(), 42000);
    const TSelectedRows log = SelectRows(MainConnectionName, "SELECT Prim FROM DocAction WHERE IdDoc = 60 AND IdAction = 18 "
                                                             "AND TableName = 'SL_EMPLOYEEKART'");
    ASSERT_EQ(log.Rows.size(), 1u);
    EXPECT_EQ(Trim(log.Rows[0][0].asString()), "Приказ № 42 от 01.03.2024.");
    exec("UPDATE sl_PersonalOrder SET IdEmployeeKart = 99 WHERE Id = 421");
    // The order is opened again so that it works with the row as just changed in the table.
    o.SetIdDocument(42);
    EXPECT_FALSE(o.UpdateEmployeeKartByDoc());
    EXPECT_EQ(o.ErrorMessage, "В картотеке не найдена запись (ID=99)");
}

// Uses the other-orders mode, where headers and rows are in the sl_POther tables and the log
// register is 4505 instead of 4504.
TEST_F(SalaryOrderKartIndexTest, ANameChangeAndItsTakeBack) {
    exec("INSERT INTO sl_POtherOrderList (Id, NDoc, DateDoc, OrderType, Status) VALUES (50, '50', '01.03.2024', 5, 0)");
    exec("INSERT INTO sl_POtherOrder (Id, IdDoc, IdEmployee) VALUES (501, 50, 1)");
    // The names are stored under the id of the order row, 501, with the new values and the
    // previous ones side by side in columns ending in OLD.
    exec("INSERT INTO sl_POFIO (Id, FIO, SurName, FIOOLD, SurNameOLD) VALUES (501, 'Сидоров И. И.', 'Сидоров', "
         "'Иванов И. И.', 'Иванов')");
    TSalaryPersonalOrder& o = orders().Order();
    o.SetIsOtherOrder(true);
    o.SetIdDocument(50);
    ASSERT_TRUE(o.UpdateFIOByDoc(""));
    EXPECT_EQ(Trim(value("SELECT FIO FROM sl_EmployeeList WHERE Id = 1").asString()), "Сидоров И. И.");
    EXPECT_EQ(Trim(value("SELECT SurName FROM sl_EmployeeList WHERE Id = 1").asString()), "Сидоров");
    // The argument is a suffix of the column names: empty takes FIO and SurName, "OLD" takes
    // FIOOLD and SurNameOLD. The same code thus applies the change and takes it back, logging each
    // as an entry on the employee.
    ASSERT_TRUE(o.UpdateFIOByDoc("OLD"));
    EXPECT_EQ(Trim(value("SELECT FIO FROM sl_EmployeeList WHERE Id = 1").asString()), "Иванов И. И.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 4505 AND IdDoc = 1 AND TableName = "
                    "'SL_EMPLOYEELIST'"),
              2);
    exec("UPDATE sl_POtherOrder SET IdEmployee = 77");
    // The missing employee 77 is noticed although the order was not opened again after the update.
    EXPECT_FALSE(o.UpdateFIOByDoc(""));
    EXPECT_EQ(o.ErrorMessage, "В списке сотрудников не найдена запись (ID=77)");
    o.SetIsOtherOrder(false);
}

} // namespace
