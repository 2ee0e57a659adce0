/*
 * Declares the restaurant's reference set and gives its steps their code, and also holds the
 * shared writer of hotel task rows. Prepare settles the hotel mode, makes the setting groups and
 * reads the settings; the hooks then answer for the catalogue's steps by name, and Finish adds the
 * property tables and rebuilds the rights. Prepare, the hooks and the resource writers share one
 * process-wide settings object, so the settings have to be read before a hook uses them. The fixed
 * rows are checked before they are written, so a repeated run leaves finished data as it is. The
 * task writer works through a cache of task and function rows, which has to be told of every row
 * it adds.
 */
#include "install/RestaurantSprCreating.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/SelectRows.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/PrintQueueSchema.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "references/Characteristics.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprCreate.h"
#include "references/ShopAnyTableSprInfo.h"
#include "references/SystemAnyTables.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "users/UserAdmin.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

void QuaxelReferenceCatalogue_module_install(TReferenceCatalogue& Catalogue);

namespace {

// Built at the first call and kept for the life of the process. Its fields hold what the latest
// ReadSettings found, whichever shop that was for, and a temporary change of HotelMode is seen by
// every hook until it is put back.
TRestaurantSprCreating& state() {
    static TRestaurantSprCreating s;
    return s;
}

// What the end of a run needs of its start.
struct Entry {
    // The nodes of the rights tree as they stood before the run, against which Finish grants the
    // new ones. It keeps its initial value when the shop has no rights object.
    TShopMakeRights::TTreeNodes Before{};
};

// A settings group of a fixed id, made when missing; the generator stays
// above it, so that a group made later by name does not take the id.
void ensureGroup(TReferenceSetWork& W, int Id, const std::string& Name) {
    // The group and the generator's value read together by a statement kept
    // prepared; the group's insert, of its own id, leaves the generator as it is.
    const auto rows = W.Statements().Rows(
        ConnectionByName(W.Db()),
        "select (select count(*) from SettingGroup where Id = :Id), gen_id(SettingGroup, 0) from rdb$database",
        {{"Id", qx::db::Value(Id)}});
    // Column 0 is the count of groups with this id, column 1 the generator's value; no row or a
    // null reads as 0.
    auto number = [&](size_t I) { return rows.empty() || rows[0][I].isNull() ? int64_t(0) : rows[0][I].asInt64(); };
    if (number(0) == 0)
        ExecInstallerRows(W, "INSERT INTO SettingGroup (Id, Name) VALUES (:Id, :Name)",
                          {{"Id", qx::db::Value(Id)}, {"Name", qx::db::Value(Name)}});
    const int64_t current = number(1);
    // With Id 10 and the generator at 2, a step of 8 brings it to 10, so that the next number
    // taken is 11. A generator already at 10 or above is not touched.
    if (current < Id) W.Gen().GetNextId("SettingGroup", int(Id - current));
}

// A definition of the built-in catalogue written in the key's work.
void systemSpr(TReferenceSetWork& W, const char* Table, bool WithMarks) {
    // A false result becomes an exception, so the step stops here instead of going on to
    // definitions that build on this one.
    if (!QuaxelSystemSprInsert(W, Table, WithMarks))
        throw std::runtime_error(std::string("Не удалось сформировать справочник ") + Table);
}

// The work modes (the front office's rights): F the fitness mode's name, S
// the swimming pool's, before the text.
struct WorkMode {
    // The key of the row in RESTAURANT_TASKS. Stored rows are matched by it alone, so a changed
    // text renames the row at the next run, while a changed id would leave the old row and add
    // another.
    int Id;
    // 'D' is used too: such a row gets nothing before its text and is written only while the
    // delivery setting is on.
    char Prefix;  // 0, 'F' or 'S'
    const char* Name;
};
// The ids are fixed and have gaps (59, 92 and 93 are not used here). The full name, with the
// mode's name before it, has to fit the CHAR(60) column: the text of mode 47 already fills all
// sixty characters, and a long fitness or pool name lengthens the rows marked 'F' and 'S'.
const WorkMode kWorkModes[] = {
    {1, 0, "Заказ"},
    {2, 0, "Открытие смены"},
    {3, 0, "Закрытие смены"},
    {4, 0, "Ревизии"},
    {5, 0, "Отчеты"},
    {6, 0, "Гостевой счет. Вход в режим работы с гостевыми счетами"},
    {7, 0, "Касса. Вход"},
    {8, 0, "Гостевой счет. Оплата счета"},
    {9, 0, "Гостевой счет. Удаление (отмена) заказов"},
    {10, 0, "Гостевой счет. Доступ ко всем открытым счетам"},
    {11, 0, "Гостевой счет. Печать гостевого счета"},
    {12, 0, "Гостевой счет. Деление гостевого счета"},
    {13, 0, "Гостевой счет. Изменение сотрудника в счете"},
    {14, 0, "Гостевой счет. Изменение VIP клиента в счете"},
    {15, 0, "Заказ. Регистрация заказа с превышением лимита"},
    {16, 0, "Гостевой счет. Закрытие счета"},
    {17, 0, "Заказ. Печать чека при регистрации заказа"},
    {18, 0, "Режим Заказ-Оплата"},
    {19, 0, "Режим Заказ-Оплата. Входить после регистрации"},
    {20, 0, "Гостевой счет. Входить после регистрации"},
    {21, 0, "Печать гостевого счета. Запрашивать подтверждение"},
    {22, 0, "Гостевой счет. Доступ ко всем счетам текущей смены"},
    {23, 0, "Гостевой счет. Закрытие счета. Печать приходника"},
    {24, 0, "Гостевой счет. Разрегистироваться после выхода"},
    {25, 0, "Касса. Платежи на баланс"},
    {26, 0, "Предварительные счета (банкеты)"},
    {27, 0, "Гостевой счет. Открыть уже закрытый счет"},
    {28, 0, "Управление фискальным регистратором (X,Z отчеты)"},
    {29, 0, "Гостевой счет. Закрытие счета списанием блюд"},
    {30, 0, "Гостевой счет. Печатать фискальный чек при закрытии счета"},
    {31, 0, "Касса. Выход"},
    {32, 0, "Касса. Входить после регистрации"},
    {33, 0, "Касса. Восстановение счетов"},
    {34, 0, "Касса. Блокировка/Замена карты"},
    {35, 0, "Касса. Открытие счетов с оплатой на выходе"},
    {36, 0, "Касса. Продажа столов"},
    {37, 0, "Касса. Печать счета. Запрашивать подтверждение"},
    {38, 0, "Гостевой счет. Открытие нового счета"},
    {39, 0, "Касса. Открытие счетов с оплатой на входе"},
    {40, 0, "Закрытие смены. Печатать отчет по смене"},
    // The third letter is the Latin c, as the front office knows the mode.
    {41, 0, "Гоcтевой счет. Снимать отметку  \"Приостановлен\""},
    {42, 0, "Гостевой счет. Приостанавливать после печати"},
    {43, 0, "Гостевой счет. Печать всех открытых счетов"},
    {44, 0, "Предварительные счета (банкеты). Редактирование"},
    {45, 0, "Предварительные счета (банкеты). Оплата"},
    {46, 0, "Предварительные счета (банкеты). Удаление"},
    {47, 0, "Предварительные счета (банкеты). Печать чека на ККМ на аванс"},
    {48, 0, "Касса. Не печатать гостевой счет при закрытии счета"},
    {49, 0, "Касса. Печать фискального чека на фискальном регистраторе"},
    {50, 0, "Заказ. Поиск блюд по фрагменту наименования"},
    {51, 'F', ". Вход в режим"},
    {52, 'F', ". Входить после регистрации"},
    {53, 'F', ". Регистрация новых клиентов"},
    {54, 'F', ". Редактирование анкет клиентов"},
    {55, 'F', ". Продажа абонементов"},
    {56, 'F', ". Выдача/Замена карты"},
    {57, 'D', "Доставка. Оформление доставки в гостевых счетах"},
    {58, 'D', "Доставка. Печатать лист доставки вместе с марками заказов"},
    {60, 0, "Услуги. Добавление услуги"},
    {61, 0, "Услуги. Завершение услуги"},
    {62, 0, "Услуги. Отмена услуги"},
    {63, 0, "Услуги. Замена услуги"},
    {64, 0, "Гостевой счет. Изменение номера стола"},
    {65, 0, "Настройка рабочей станции. Запуск Explorer"},
    {66, 0, "Настройка рабочей станции. Сервис. Рабочие станции"},
    {67, 0, "Гостевой счет. Оплата счета по номеру комнаты"},
    {68, 0, "Режим Заказ-Оплата. Управление процентом за обслуживание"},
    {69, 0, "Гостевой счет. Закрывать счет после оплаты"},
    {70, 0, "Гостевой счет. Показывать список столов"},
    {71, 0, "Гостевой счет. Открытие нового доп. счета"},
    {72, 0, "Касса. Платежи на баланс. Возврат средств"},
    {73, 'S', ". Вход в режим"},
    {74, 'S', ". Входить после регистрации"},
    {75, 'S', ". Выход"},
    {76, 'S', ". Вход"},
    {77, 'S', ". Замена шкафчика"},
    {78, 'S', ". Повторная прошивка ключа"},
    {79, 0, "Гостевой счет. Ввод привилегии из справочника"},
    {80, 'S', ". Завершать и отменять услуги без ключа"},
    {81, 'S', ". Создание разового ключа для уборки"},
    {82, 0, "Оформление карты. Создание новой карты VIP клиента"},
    {83, 0, "Оформление карты. Редактирование карты VIP клиента"},
    {84, 0, "Оформление карты. Замена карты VIP клиента"},
    {85, 0, "Режим Заказ-Оплата. Показывать информацию о клиенте"},
    {86, 0, "Балансы. Печатать фискальный чек при пополнении баланса"},
    {87, 0, "Гостевой счет. Ввод клиента из справочника"},
    {88, 'S', ". Абонементы"},
    {89, 'S', ". Абонементы. Продажа"},
    {90, 'S', ". Печатать гостевой счет при закрытии"},
    {91, 0, "Предварительные счета (банкеты). Возврат денег"},
    {94, 0, "Касса. Платежи на баланс. Ввод клиента из справочника"},
    {95, 0, "Доставка. Редактирование информации о доставке"},
    {96, 0, "Привязка пейджера к сотруднику"},
    {97, 'F', ". Ввод карты без ридера"},
    {98, 0, "Администратор шведского стола. Вход в режим"},
    {99, 0, "Администратор шведского стола. Входить после регистрации"},
    {100, 0, "Резервирование"},
    {101, 0, "Резервирование. Входить после регистрации"},
    {102, 0, "Резервирование. Добавление"},
    {103, 0, "Резервирование. Удаление"},
    {104, 'S', ". Замена ключа"},
    {105, 'S', ". Создание ключа Администратора"},
};

// The generator stays above the table's ids (fixed ids were written past it).
void raiseGenerator(TReferenceSetWork& W, const std::string& Table) {
    // The generator only moves up. With a highest id of 105 and the generator at 40 it is advanced
    // by 65; a generator standing higher, because numbers were taken and their rows deleted, stays
    // where it is.
    const int64_t top = W.Count("SELECT MAX(Id) FROM " + Table);
    TGenId& gen = W.Gen();
    const int current = gen.CurrentId(Table);
    if (current < top) gen.GetNextId(Table, int(top - current));
}

// Whether everything the units make is there, by the look kept prepared.
bool unitsThere(TReferenceSetWork& W, const std::optional<schema::PresenceLookUp>& LookUp) {
    // Without a look-up statement the answer is no, which sends the caller to the full check.
    // Otherwise the count has to equal the expected number exactly, so one absent object is enough
    // for a no.
    return LookUp && W.Count(LookUp->sql) == LookUp->expected;
}

// The table of work modes and the generators of the modes and the logs,
// each behind its own look into the catalogue, made and committed before
// the waiters' rows write into the table.
std::vector<schema::Unit> workModeUnits() {
    // The domain first: a unit makes its tables before its other objects.
    schema::Unit domain;
    domain.name = "module_install";
    domain.objects.push_back({"domain", "CHAR60", "CREATE DOMAIN CHAR60 AS CHAR(60)"});
    schema::Unit u;
    u.name = "module_install";
    // CHAR60 is a fixed-length type, so names come back padded with blanks; workModes trims them
    // before it compares.
    u.tables.push_back({"RESTAURANT_TASKS", {{"Id", "N_INTEGER NOT NULL"}, {"Name", "CHAR60"}}, "Id"});
    u.generators.push_back({"RESTAURANT_TASKS", "RESTAURANT_TASKS"});
    u.generators.push_back({"RESTAURANT_WAITERLOGS", ""});
    u.generators.push_back({"RESTAURANT_ACCOUNTLOGS", ""});
    return {domain, u};
}

void workModeTable(TReferenceSetWork& W) {
    TqxSqlConnection* conn = FindConnection(W.Shop.DatabaseName());
    if (!conn) throw std::runtime_error("Нет соединения с базой данных " + W.Shop.DatabaseName());
    // Both statics are built once per process. That holds for every database, since they describe
    // the wanted objects and not what one database has; the look-up itself is run again at each
    // call.
    static const std::vector<schema::Unit> units = workModeUnits();
    // A database that has them all (every run but the first) is told so by
    // one statement kept prepared; otherwise the schema check looks at each
    // object and makes what is missing.
    static const auto lookUp = schema::presenceLookUp(units);
    if (unitsThere(W, lookUp)) return;
    // One call per unit, in the vector's order, so that the domain exists when the table with its
    // CHAR60 column is made.
    for (const schema::Unit& u : units) schema::ensureSchema(conn->Attachment(), {u});
}

// The print queue's tables and procedures, the standard printer models and
// the models' generator above them: when the catalogue has every object,
// every model is there and the generator stands at the models' ids or above
// (every run but the first), nothing is to be made; otherwise the queue's
// own check looks at each and makes what is missing.
void printQueueTables(TReferenceSetWork& W) {
    static const std::optional<schema::PresenceLookUp> lookUp = [] {
        schema::Unit tables = schema::printQueueSchema();
        // Only this copy loses its seeds. The look-up is about schema objects; the seeded rows are
        // counted by the second statement below, because it reads a table that may not exist yet.
        tables.seeds.clear();
        return schema::presenceLookUp({tables, schema::printQueueProceduresSchema()});
    }();
    // The statement adds up ones: one for each model whose probe finds something, and one for the
    // generator. With five models the expected sum is 6; if one model is absent the sum is 5 and
    // the full check runs. A probe that finds two rows still adds one, so duplicates cannot hide
    // an absent model.
    static const std::pair<std::string, int64_t> rows = [] {
        // Each model's probe counts it once, as the check asks (a count not 0).
        std::string sql;
        int64_t expected = 0;
        for (const schema::Seed& s : schema::printQueueSchema().seeds) {
            sql += std::string(sql.empty() ? "select " : " + ") + "(select count(*) from rdb$database where (" + s.probe +
                   ") <> 0)";
            ++expected;
        }
        // An empty models table has no highest id and counts as in order here, since its absent
        // models already lower the sum. The generator is read with a step of 0, which leaves it
        // unchanged.
        sql += std::string(sql.empty() ? "select " : " + ") +
               "(select count(*) from rdb$database where (select max(Id) from RESTAURANT_PRINTERMODELS) is null or "
               "gen_id(RESTAURANT_PRINTERMODELS, 0) >= (select max(Id) from RESTAURANT_PRINTERMODELS))";
        ++expected;
        return std::make_pair(sql + " from rdb$database", expected);
    }();
    // The order of the two tests matters: the second statement names RESTAURANT_PRINTERMODELS and
    // its generator and cannot be prepared where they do not exist. The first test keeps it from
    // being reached in such a database.
    if (unitsThere(W, lookUp) && W.Count(rows.first) == rows.second) return;
    CreatePrintQueueSpr(W.Shop);
}

// The technological card's property set, only where no set exists yet.
void propertySet(TReferenceSetWork& W) {
    // A database without the characteristics has nowhere to keep it.
    if (!W.TableExists("PROPERTYSETS") || W.Count("SELECT COUNT(*) FROM PROPERTYSETS") > 0) return;
    using V = qx::db::Value;
    // The set's id is fixed at 3, and the set rows below name it as a literal, so the two have to
    // change together.
    W.Exec("INSERT INTO PROPERTYSETS (ID, GUID, NAME, STATUS) VALUES (3, NULL, :N, 0)",
           {{"N", V(std::string("Технологическая карта"))}});
    // Id, order and name. The order differs from the id: group 5 stands second and group 4 third.
    // The last number of the property definitions below refers to these ids.
    const std::tuple<int, int, const char*> groups[] = {{3, 1, "Описание (ссылка на сборник)"},
                                                        {4, 3, "Органолептические показатели"},
                                                        {5, 2, "Технология приготовления"},
                                                        {6, 4, "Микробиологические показатели"}};
    for (const auto& [id, order, name] : groups)
        W.Exec("INSERT INTO PROPERTYGROUPS (ID, GUID, NORDER, NAME, IDOWNER, IDINOWNER, RECORDCOLOR, RECORDFONT, STATUS) "
               "VALUES (:I, NULL, :O, :N, 0, 0, NULL, NULL, 0)",
               {{"I", V(id)}, {"O", V(order)}, {"N", V(std::string(name))}});
    // The property ids in the order of the set's rows, not in rising order. Row ids run from 3:
    // the first row, 3, names property 6, and the last, 11, names property 11. The loop's bound of
    // 9 has to follow the length of this list.
    const int properties[] = {6, 7, 8, 9, 10, 3, 5, 4, 11};
    for (int i = 0; i < 9; ++i)
        W.Exec("INSERT INTO PROPERTYSETROWS (ID, IDPROPERTYSET, IDPROPERTY, IDOWNER, IDINOWNER, RECORDCOLOR, RECORDFONT, "
               "STATUS, GUID) VALUES (:I, 3, :P, 0, 0, NULL, NULL, 0, NULL)",
               {{"I", V(3 + i)}, {"P", V(properties[i])}});
    // Id, name, order, kind, rows, columns and group, in the order the loop below unpacks them.
    // The ids are those listed in the set's rows, and the group is one of 3 to 6; property 6, for
    // example, belongs to group 4. The name is stored as the hint as well.
    const std::tuple<int, const char*, int, int, int, int, int> defines[] = {
        {3, "Рецептура №", 1, 1, 0, 5, 3},          {4, "Технология приготовления", 3, 6, 7, 5, 5},
        {5, "Ссылка на сборник", 2, 6, 3, 5, 3},    {6, "Внешний вид", 5, 0, 20, 200, 4},
        {7, "Консистенция", 6, 0, 20, 200, 4},      {8, "Цвет", 7, 0, 20, 200, 4},
        {9, "Запах", 8, 0, 20, 200, 4},             {10, "Вкус", 9, 0, 20, 200, 4},
        {11, "Содержание микроорганизмов", 10, 0, 20, 200, 6}};
    for (const auto& [id, name, order, kind, rows, cols, group] : defines)
        W.Exec("INSERT INTO PROPERTYDEFINES (ID, GUID, NAME, HINT, NORDER, KINDPROPERTY, ROWCOUNT, COLCOUNT, ISREQUIRED, "
               "STATUS, IDGROUP) VALUES (:I, NULL, :N, :N, :O, :K, :R, :C, 0, 0, :G)",
               {{"I", V(id)}, {"N", V(std::string(name))}, {"O", V(order)}, {"K", V(kind)}, {"R", V(rows)},
                {"C", V(cols)}, {"G", V(group)}});
    // The rows above carry ids of their own and do not move the generators. Without this step a
    // generator still at 2 would next give 3, an id already in use.
    for (const char* t : {"PROPERTYSETS", "PROPERTYGROUPS", "PROPERTYSETROWS", "PROPERTYDEFINES"}) raiseGenerator(W, t);
}

// The work modes with the modes' current names; a row whose name is right
// is left as it is, rows of other ids are the user's.
void workModes(TReferenceSetWork& W) {
    const TRestaurantSprCreating& st = state();
    std::map<int, std::string> stored;
    // The stored names by id, without the column's padding. A null name becomes an empty text,
    // which differs from every wanted name, so that row gets written.
    for (const auto& row : W.Select("SELECT Id, Name FROM RESTAURANT_TASKS").Rows)
        stored[int(row[0].asInt64())] = row[1].isNull() ? std::string() : TrimRight(row[1].asString());
    for (const WorkMode& m : kWorkModes) {
        // With delivery off these rows are passed over, not deleted: rows written while it was on
        // stay as they are.
        if (m.Prefix == 'D' && !st.IsUseDelivery) continue;
        // The mode's name is put directly before the text, which brings its own full stop:
        // "Фитнес" and ". Вход в режим" give "Фитнес. Вход в режим". Renaming the mode in the
        // settings therefore renames its rows at the next run.
        const std::string name = std::string(m.Prefix == 'F'   ? st.FitnessModeName
                                             : m.Prefix == 'S' ? st.SwimmingPoolModeName
                                                               : std::string()) +
                                 m.Name;
        const auto it = stored.find(m.Id);
        // Both sides are trimmed. A configured name could end in blanks, and the stored one was
        // trimmed above; compared untrimmed, such a row would be written again at every run.
        if (it != stored.end() && it->second == TrimRight(name)) continue;
        // Matching by Id lets one statement serve both cases, a new mode and a stored one whose
        // name has changed.
        W.Exec("UPDATE OR INSERT INTO RESTAURANT_TASKS (Id, Name) VALUES (:Id, :Name) MATCHING (Id)",
               {{"Id", qx::db::Value(m.Id)}, {"Name", qx::db::Value(name)}});
    }
    raiseGenerator(W, "RESTAURANT_TASKS");
}

// The shifts' own form is no document (the work-time sheet over the same table is).
void shiftsAreNoDocument(TReferenceSetWork& W) {
    const TSqlParamValues p{{"T", qx::db::Value(std::string("RESTAURANT_SHIFTS"))}, {"A", qx::db::Value(std::string("RSTSHIFTS"))}};
    // Shared by the count and the update, so both speak of the same rows. A null flag counts as 0
    // and needs no write; the alias keeps other definitions over the same table out of it.
    const char* where = " WHERE TableName = :T AND Upper(AliasName) = :A AND COALESCE(ISSTATUSASDOCUMENT, 0) <> 0";
    if (W.Count(std::string("SELECT COUNT(*) FROM DefineSprInAnyTable") + where, p) > 0)
        W.Exec(std::string("UPDATE DefineSprInAnyTable SET ISSTATUSASDOCUMENT = 0") + where, p);
}

// The hooks are put together when the set is declared, before any settings are read. They
// therefore call state() when they run and copy nothing from it here; a value captured at this
// point would be the unread default.
TReferenceCatalogueHooks installerHooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    h.Values["HOTELPREFIX"] = [](W&) { return std::string(state().HotelMode ? "Отель. " : ""); };
    h.Conditions["HOTELMODE"] = [](W&) { return state().HotelMode; };
    h.Conditions["USEPASSWORDFORWAITER"] = [](W&) { return state().IsUsePasswordForWaiter; };
    // Without an owners' type (an id of 0 or less) the value is an empty text and not the number.
    h.Values["OWNERS"] = [](W& w) {
        return w.Shop.IdTypeSprOfOwners > 0 ? std::to_string(w.Shop.IdTypeSprOfOwners) : std::string();
    };
    h.Steps["SHIFTS"] = shiftsAreNoDocument;
    // Has to come before WAITERS, whose workModes reads and writes RESTAURANT_TASKS without
    // checking that the table exists.
    h.Steps["WORKMODETABLE"] = workModeTable;
    h.Steps["WAITERS"] = [](W& w) {
        propertySet(w);
        workModes(w);
    };
    // The queue's tables, the standard printer models and the print
    // server's procedures, before their definitions: once a run, for the
    // first of the keys that need them.
    h.Steps["PRINTQUEUETABLES"] = [](W& w) { w.Once("PRINTQUEUETABLES", [&] { printQueueTables(w); }); };
    // The models, the cash registers' references (their printers' links),
    // then the printers, which name the models.
    h.Steps["PRINTERS"] = [](W& w) {
        systemSpr(w, "RESTAURANT_PRINTERMODELS", true);
        for (const char* t : {"KKM_LIST", "KKM_SHIFTS", "KKM_OPERATIONS"}) systemSpr(w, t, false);
        systemSpr(w, "RESTAURANT_PRINTERS", true);
    };
    h.Steps["STATIONS"] = [](W& w) { systemSpr(w, "RESTAURANT_STATIONS", true); };
    h.Steps["RESOURCES"] = [](W& w) { state().CreateResourcesSpr(w); };
    return h;
}

} // namespace

// The same object the hooks use, read-only for callers. Before the first ReadSettings it holds
// nothing but its initial values.
const TRestaurantSprCreating& RestaurantSprCreating() { return state(); }

// Fills the shared object from the database and the shop's common settings. HotelMode is set first
// and does not need the settings object; everything after it does, hence the exception when there
// is none.
void TRestaurantSprCreating::ReadSettings(TReferenceSetWork& W) {
    HotelMode = W.Count("select count(*) as cnt from rdb$relations r where r.rdb$relation_name='HOTEL_HOTELS'") > 0;
    TcsCommonSetting* s = W.Shop.csCommonSetting;
    if (!s) throw std::runtime_error("Настройки недоступны: настройки раздела <Ресторан> не прочитаны");
    s->ReadChoice("ГОСТЕВЫЕ_СЧЕТА", "FONTFORPRINTSERVICEMARK", "Нормальный;Жирный;Большой", 0,
                  "Размер шрифта для наименований в марках заказов");
    s->ReadString("ИНТЕРФЕЙС", "FITNESSMODENAME", FitnessModeName, "Фитнес", "Название режима Абонемент в форме регистрации");
    s->ReadBool("ПРОИЗВОДСТВО", "ISEXPENSESONEDOC", false, "Формировать документы списания продуктов общим котлом");
    s->ReadDate("ПРОИЗВОДСТВО", "DATEEXPENSESONEDOC", TDateTime::now().datePart(),
                "Формировать документы списания продуктов общим котлом с даты:");
    s->ReadString("ИНТЕРФЕЙС", "SwimmingPoolMODENAME", SwimmingPoolModeName, "Бассейн",
                  "Название режима Бассейн в форме регистрации");
    std::string areas;
    s->ReadString("БАССЕЙН", "SwimmingPoolAreas", areas, "Мужская,Женская", "Зоны шкафчиков (через запятую)");
    // Commas and semicolons both become line breaks, so the default "Мужская,Женская" gives two
    // lines. Blanks are kept: "А, Б" gives a second line that begins with one.
    SwimmingPoolAreas = ReplaceAllText(ReplaceAllText(areas, ",", "\r\n"), ";", "\r\n");
    IsCardByCabinets = s->ReadBool("БАССЕЙН", "IsCARDBYCABINETS", true, "Ключи привязаны к шкафчикам");
    s->ReadString("ИНТЕРФЕЙС", "COACHCAPTION", CoachCaption, "Тренеры", "Заголовок справочника Тренеры");
    IsUsePasswordForWaiter = s->ReadBool("ИНТЕРФЕЙС", "IsUsePasswordForWaiter", false, "Регистрация по паролю");
    IsSeparateDiscount =
        s->ReadBool("АБОНЕМЕНТ", "isSeparateDiscount", false, "Отдельное поле в привилегии для скидки в фитнесе");
    s->ReadString("ИНТЕРФЕЙС", "GroupCustomersCaption", GroupCustomersCaption, "Дети", "Название участника групповых занятий");
    s->ReadString("ИНТЕРФЕЙС", "GroupCustomerCaption", GroupCustomerCaption, "Ребенок",
                  "Название участника групповых занятий");
    IsUseTableGroups = s->ReadBool("ИНТЕРФЕЙС", "isUseTableGroups", false, "Использовать группы столов");
    IsUseBonus = s->ReadBool("ГОСТЕВЫЕ_СЧЕТА", "isUseBonus", false, "Использовать бонусную систему");
    IsUseFriendCard = s->ReadBool("БОНУСНАЯ_СИСТЕМА", "isUseFriendCard", true, "Начислять бонусы на карту друга");
    IsUseDelivery = s->ReadBool("ГОСТЕВЫЕ_СЧЕТА", "isUseDelivery", false, "Использовать модуль доставки");
    IsUsePrimInOrder = s->ReadBool("ГОСТЕВЫЕ_СЧЕТА", "isUsePrimInOrder", false, "Вводить примечание в строках заказов");
    UseResourceForPreAccount =
        s->ReadBool("ПРЕДВАРИТЕЛЬНЫЕ_СЧЕТА", "UseResourceForPreAccount", true, "Вводить ресурс (место проведения)");
    // The object outlives the run. Without clearing, captions read while the order notes were on
    // would remain after the setting is switched off, as the block below is then skipped.
    OrderPrim1Caption.clear();
    OrderPrim2Caption.clear();
    if (IsUsePrimInOrder) {
        s->ReadString("ГОСТЕВЫЕ_СЧЕТА", "OrderPrim1Caption", OrderPrim1Caption, "Примечание",
                      "Подпись поля \"Примечание 1\" строки заказа");
        s->ReadString("ГОСТЕВЫЕ_СЧЕТА", "OrderPrim2Caption", OrderPrim2Caption, "Комментарий",
                      "Подпись поля \"Примечание 2\" строки заказа");
    }
    IsUseShortName = s->ReadBool("ПРЕЙСКУРАНТ", "isUseShortName", true, "Полное наименование начинается с краткого");
    IsUseKindOfMenu = s->ReadBool("ПРЕЙСКУРАНТ", "IsUseKindOfMenu", false, "Использовать справочник видов меню");
}

// Writes the resource tables in the order of the list, under the group that HotelMode selects. It
// borrows the caller's work and changes its group and marks for the time of the writing, so both
// ways out have to put them back.
void TRestaurantSprCreating::CreateResourcesSpr(TReferenceSetWork& W) const {
    static const char* const kTables[] = {"HOTEL_STAFFS",          "HOTEL_RESOURCEGROUPS", "HOTEL_RESOURCES",
                                          "HOTEL_RESOURCEREPAIRS", "HOTEL_RESOURCEITEMS",  "HOTEL_RESOURCEHOLIDAYS"};
    const int group = W.IdSettingGroup;
    const bool insert = W.CanInsert, update = W.CanUpdate;
    W.IdSettingGroup = HotelMode ? kHotelSettingGroup : kRestaurantSettingGroup;
    // Both marks are on here whatever the run was started with, so these tables may be added to
    // and updated in either case.
    W.CanInsert = W.CanUpdate = true;
    try {
        for (const char* t : kTables) {
            // A name the work's catalogue does not have ends in the exception below, thrown inside
            // the try so that the group and the marks are restored first.
            const TRefSetTable* table = W.Catalogue.FindTable(t);
            if (!table) throw std::logic_error(std::string("Каталог справочников: нет таблицы ") + t);
            WriteCatalogueTable(W, *table);
        }
    } catch (...) {
        // The work goes on to other steps after a failed one; left unrestored, they would write
        // under this group and with both marks on.
        W.IdSettingGroup = group;
        W.CanInsert = insert;
        W.CanUpdate = update;
        throw;
    }
    W.IdSettingGroup = group;
    W.CanInsert = insert;
    W.CanUpdate = update;
}

// Writes the resources a second way, as the restaurant's, from within another set's run: a work of
// its own over the restaurant's catalogue, for the same shop. The restaurant's process has to be
// registered, otherwise there is no catalogue to take and the call fails.
void CreateRestaurantResourcesSpr(TReferenceSetWork& W) {
    const TReferenceSet* set = FindReferenceSet(kRestaurantProcess);
    if (!set) throw std::runtime_error("Набор справочников <" + std::string(kRestaurantProcess) + "> не подключен");
    TReferenceSetWork work(W.Shop, ReferenceSetCatalogue(*set));
    // What the hotel's work found, and looked for in vain, in this same
    // transaction holds for this one too (the links' look-ups by name).
    work.Found = W.Found;
    work.Missing = W.Missing;
    // The group is made before the definitions that are written under it, since this path does not
    // go through the set's Prepare.
    ensureGroup(work, kRestaurantSettingGroup, "Ресторан");
    TRestaurantSprCreating& st = state();
    const bool hotel = st.HotelMode;
    // CreateResourcesSpr takes its group from this flag, and HOTELPREFIX its text. Off, it gives
    // the restaurant's group and no prefix even in a hotel's database. The caller's value comes
    // back after success and failure alike.
    st.HotelMode = false;
    try {
        st.CreateResourcesSpr(work);
    } catch (...) {
        st.HotelMode = hotel;
        throw;
    }
    st.HotelMode = hotel;
}

TReferenceSet RestaurantReferenceSet() {
    // Held by both Prepare and Finish through the shared pointer, so it lives as long as either of
    // them and carries the tree's nodes from the start of a run to its end.
    auto entry = std::make_shared<Entry>();
    TReferenceSet s;
    s.Process = kRestaurantProcess;
    s.Caption = "Формирование записей по справочникам (Ресторан)";
    s.ItemName = "itemSystemSprInRestaurant";
    s.ItemCaption = "Формирование записей по справочникам (Ресторан)";
    s.AnyTableOnly = false;
    s.DialogCaption = "Обновление справочников и настроек раздела <Чековые принтеры>";
    s.ProgressCaption = "Обновление справочников раздела <Чековые принтеры>";
    s.SettingGroup = [](TShop&) { return kRestaurantSettingGroup; };
    s.Prepare = [entry](TReferenceSetWork& W) {
        TRestaurantSprCreating& st = state();
        // Asked here although ReadSettings asks the same again: whether the hotel's group is
        // needed has to be known before the settings are read.
        st.HotelMode = W.Count("select count(*) from rdb$relations where rdb$relation_name = 'HOTEL_HOTELS'") > 0;
        ensureGroup(W, kRestaurantSettingGroup, "Ресторан");
        if (st.HotelMode) ensureGroup(W, kHotelSettingGroup, "Отель");
        st.ReadSettings(W);
        // Taken before any definition is written. Taken later, it could already hold nodes this
        // run added, and the administrator would not be granted them as new.
        if (W.Shop.ShopMakeRights()) entry->Before = W.Shop.ShopMakeRights()->TreeNodes();
    };
    // The property tables are looked after even when nothing changed; the rights are touched only
    // after a change.
    s.Finish = [entry](TShop& Shop, bool Changed, std::vector<std::string>&) {
        // A dish's technological information is a set of characteristics,
        // whose tables a fresh enterprise does not have yet.
        // Each by a statement kept prepared for the connection (every run asks both).
        auto count = [](const char* Sql) {
            TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
            const qx::db::Value v = TShopAnyTableStatements::For(conn).Select(conn, Sql, {});
            return v.isNull() ? int64_t(0) : v.asInt64();
        };
        // The catalogue first: once the tables are there (every run but the
        // first) the definitions are not looked through.
        if (count("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'PROPERTYDEFINES'") == 0 &&
            count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Upper(TableName) = 'RESTAURANT_PRICE'") > 0)
            InstallPropertyTables(Shop);
        // The new references get their sections, and the administrator who
        // keeps every right gets them.
        if (!Changed) return;
        // The tree is rebuilt first, so that it holds the new sections when the rights are
        // granted. If the rebuilding returns false, nothing is granted.
        if (RebuildRightsTree() && Shop.ShopMakeRights()) Shop.ShopMakeRights()->GrantNewNodesToAdministrator(entry->Before);
    };
    s.Hooks = installerHooks();
    s.Catalogue = [](TReferenceCatalogue& C) { QuaxelReferenceCatalogue_module_install(C); };
    return s;
}

// ---------------------------------------------------------------------------

void RunReceiptPrintersDialog(TShop& Shop) {
    // The same process as the full item, narrowed to the keys listed in kReceiptPrinterKeys; a key
    // is taken on an exact match. The set has to be registered by the time the item is used.
    RunReferenceSetDialog(Shop, kRestaurantProcess, [](const std::string& Key) {
        return std::find(std::begin(kReceiptPrinterKeys), std::end(kReceiptPrinterKeys), Key) != std::end(kReceiptPrinterKeys);
    });
}

void RegisterReceiptPrintersItem() {
    RegisterReferenceSetInstaller({.ItemName = "itemSprPrintQueueCreate",
                                   .Caption = "Формирование справочников для чековых принтеров",
                                   .Install = [](TShop& Shop) { RunReceiptPrintersDialog(Shop); }});
}

// ---------------------------------------------------------------------------

int AddHotelUserTask(TReferenceSetWork& W, THotelTaskRows& Rows, int Module, int Code, const std::string& Name,
                     bool AllowMerge, bool RestrictDelete, bool RestrictAdd, bool RestrictEdit, std::optional<int64_t> NewId) {
    // Adds the task and those of its functions that are absent, and returns the number of rows
    // written: 0 when all are there or the module is neither 1 nor 3. Existing rows are not
    // renamed, and functions that are no longer asked for are not deleted.
    std::string prefix;
    std::vector<std::pair<int, std::string>> functions;
    if (Module == 1) {
        prefix = "ФронтДеск. ";
        // Code 37 gets the adding function alone, the other codes of this module all four. Code 32
        // has two more, six in all.
        if (Code != 37) functions = {{1, "Просмотр"}, {4, "Удаление"}, {3, "Редактирование"}};
        functions.push_back({2, "Добавление"});
        if (Code == 32) {
            functions.push_back({5, "Закрытие группы"});
            functions.push_back({7, " Аннулирование"});
        }
    } else if (Module == 3) {
        prefix = "Справочники. ";
        functions = {{10, "Просмотр"}, {11, "Печать и экспорт"}};
        // Merging duplicates belongs to editing: with RestrictEdit set, AllowMerge has no effect.
        // With no restriction and AllowMerge on, a reference gets seven functions: 10, 11, 1, 5,
        // 25, 3 and 4.
        if (!RestrictEdit) {
            functions.push_back({1, "Редактирование"});
            functions.push_back({5, "Изменение статуса"});
            if (AllowMerge) functions.push_back({25, "Объединение дубликатов"});
        }
        if (!RestrictAdd) functions.push_back({3, "Добавление"});
        if (!RestrictDelete) functions.push_back({4, "Удаление"});
    } else {
        return 0;
    }
    int added = 0;
    // The inserts below take these two by position, module first and code second, so their order
    // has to stay.
    const TSqlParamValues task{{"M", qx::db::Value(Module)}, {"C", qx::db::Value(Code)}};
    int64_t idTask = 0;
    // An existing task is not skipped altogether: its id is taken, and the functions it lacks are
    // still added below.
    if (Rows.HasTask(Module, Code)) {
        idTask = Rows.Task(Module, Code);
    } else if (NewId) {
        ExecInstallerRows(W, "INSERT INTO HOTEL_USERTASKS (ID, TASKNAME, IDMODULE, CODE, NAME, STATUS) VALUES "
                             "(:Id, :TaskName, :M, :C, :Name, 0)",
                          {{"Id", qx::db::Value(*NewId)}, {"TaskName", qx::db::Value(prefix + Name)}, task[0], task[1],
                           {"Name", qx::db::Value(Name)}});
        ++added;
        // The id is known here and needs no query. In the other branch the generator gives it
        // inside the statement, so AddedTask has to read it back by module and code.
        idTask = Rows.AddedTask(Module, Code, *NewId, true);
    } else {
        ExecInstallerRows(W, "INSERT INTO HOTEL_USERTASKS (ID, TASKNAME, IDMODULE, CODE, NAME, STATUS) VALUES "
                             "(gen_id(HOTEL_USERTASKS, 1), :TaskName, :M, :C, :Name, 0)",
                          {{"TaskName", qx::db::Value(prefix + Name)}, task[0], task[1], {"Name", qx::db::Value(Name)}});
        ++added;
        idTask = Rows.AddedTask(Module, Code, std::nullopt, true);
    }
    // Without a real id there is no task for the functions to belong to, so none are written.
    if (idTask <= 0) return added;
    for (const auto& [code, name] : functions) {
        if (Rows.HasFunction(idTask, code)) continue;
        // The right's own name may begin with a blank; its full name joins
        // the task's and the right's with one.
        const std::string bare = name.substr(name.find_first_not_of(' '));
        // NAME keeps the text as listed, with its leading blank if it has one, while FUNCTIONNAME
        // is joined from the parts. For a task named "X" of module 1, " Аннулирование" is stored
        // as it is beside the full name "ФронтДеск. X. Аннулирование".
        ExecInstallerRows(W, "INSERT INTO HOTEL_USERTASKFUNCTIONS (ID, IDOWNER, IDINOWNER, STATUS, NAME, CODE, IDTASK, FUNCTIONNAME) "
                             "VALUES (gen_id(HOTEL_USERTASKFUNCTIONS, 1), 0, 0, 0, :Name, :F, :T, :FunctionName)",
                          {{"Name", qx::db::Value(name)}, {"F", qx::db::Value(code)}, {"T", qx::db::Value(idTask)},
                           {"FunctionName", qx::db::Value(prefix + Name + ". " + bare)}});
        // Told to the cache at once, so that a second call for the same task within the run does
        // not insert the function again.
        Rows.AddedFunction(idTask, code);
        ++added;
    }
    return added;
}

int AddHotelUserTask(TReferenceSetWork& W, int Module, int Code, const std::string& Name, bool AllowMerge,
                     bool RestrictDelete, bool RestrictAdd, bool RestrictEdit) {
    // The cache lives for this one call, so the task rows are read anew each time. A caller with
    // many tasks does better to keep one THotelTaskRows and use the other overload.
    THotelTaskRows rows(W);
    return AddHotelUserTask(W, rows, Module, Code, Name, AllowMerge, RestrictDelete, RestrictAdd, RestrictEdit);
}

void ExecInstallerRows(TReferenceSetWork& W, const std::string& Sql, const TSqlParamValues& Params) {
    TqxSqlConnection& conn = ConnectionByName(W.Db());
    // Outside a global transaction W.Exec does the work. Inside one, the statement is kept
    // prepared for the connection and executed in that open transaction, so its rows are kept or
    // taken back together with the rest of it.
    if (!conn.IsGlobalTransaction) {
        W.Exec(Sql, Params);
        return;
    }
    qx::db::Statement& s = W.Statements().Get(conn, Sql);
    for (const auto& [name, value] : Params) s.set(name, value);
    // Reported before the execution, so it is also reported when the execution throws.
    TShopAnyTableStatements::Wrote();
    s.execute(conn.Transaction(conn.GlobalTransDesc.TransactionID));
}

namespace {

// The task rows' numbers, read as they are by a statement kept prepared.
std::vector<std::vector<qx::db::Value>> taskRows(TReferenceSetWork& W, const std::string& Sql, const TSqlParamValues& Params) {
    return W.Statements().Rows(ConnectionByName(W.Db()), Sql, Params);
}

} // namespace

// Reads a module's tasks at the first request and answers from memory afterwards. Rows added later
// have to come through AddedTask, since the module is not read again.
const std::map<int, int64_t>& THotelTaskRows::tasks(int Module) {
    auto it = tasks_.find(Module);
    if (it == tasks_.end()) {
        std::map<int, int64_t> byCode;
        // count(id) counts the rows with an id: so do these.
        auto task = [&](const qx::db::Value& Id, const qx::db::Value& Code) {
            if (Code.isNull()) return;
            const int64_t id = Id.asInt64();
            // Where several rows share a code, the lowest id wins whatever order they arrive in:
            // ids 12 and 7 for one code give 7. The front desk's join repeats a task once per
            // function, which changes nothing here.
            const auto [at, added] = byCode.try_emplace(int(Code.asInt64()), id);
            if (!added && id < at->second) at->second = id;
        };
        // In the join the conditions on f stand with the join itself, not in the where clause;
        // moved there, they would drop the tasks that have no function yet.
        if (Module == 1) {
            // The front desk's tasks are few and each is asked for its
            // functions: those come with them, every task of the module
            // with the functions it has (none when it has none).
            for (const auto& row :
                 taskRows(w_,
                          "select t.ID, t.CODE, f.CODE from HOTEL_USERTASKS t left join HOTEL_USERTASKFUNCTIONS f on f.IDTASK = "
                          "t.ID and f.ID is not null and f.CODE is not null where t.IDMODULE = :M and t.ID is not null",
                          {{"M", qx::db::Value(Module)}})) {
                task(row[0], row[1]);
                // The set is created even when the task has no function. HasFunction takes an
                // empty set as a complete answer and sends no query for that task.
                std::set<int>& codes = functions_[row[0].asInt64()];
                if (!row[2].isNull()) codes.insert(int(row[2].asInt64()));
            }
        } else {
            for (const auto& row : taskRows(w_,
                                            "select ID, CODE from HOTEL_USERTASKS where IDMODULE = :M and ID is not null and "
                                            "CODE is not null",
                                            {{"M", qx::db::Value(Module)}}))
                task(row[0], row[1]);
        }
        // Stored only after the whole reading succeeded: if a query throws, the module stays
        // unread and the next request tries again.
        it = tasks_.emplace(Module, std::move(byCode)).first;
    }
    return it->second;
}

// Three answers: a null pointer means nothing is known and the module has to be read, a pointer to
// an empty value means the task is known to be absent, and a pointer to a value gives its id.
const std::optional<int64_t>* THotelTaskRows::known(int Module, int Code) const {
    // Once the module's tasks are read, they answer.
    if (tasks_.count(Module)) return nullptr;
    const auto m = known_.find(Module);
    if (m == known_.end()) return nullptr;
    const auto c = m->second.find(Code);
    return c == m->second.end() ? nullptr : &c->second;
}

bool THotelTaskRows::HasTask(int Module, int Code) {
    if (const std::optional<int64_t>* k = known(Module, Code)) return k->has_value();
    return tasks(Module).count(Code) > 0;
}

int64_t THotelTaskRows::Task(int Module, int Code) {
    // Absence gives 0 on both paths, whether it was reported through KnownTask or found by reading
    // the module.
    if (const std::optional<int64_t>* k = known(Module, Code)) return k->value_or(0);
    const std::map<int, int64_t>& t = tasks(Module);
    const auto code = t.find(Code);
    return code == t.end() ? 0 : code->second;
}

// Lets a caller that has already looked for a task pass the result on, an empty Id meaning that
// there is none. It spares reading the module for that code, and is no longer consulted once the
// module has been read.
void THotelTaskRows::KnownTask(int Module, int Code, std::optional<int64_t> Id) { known_[Module][Code] = Id; }

int64_t THotelTaskRows::AddedTask(int Module, int Code, std::optional<int64_t> Id, bool New) {
    // Without an Id the row has to be inserted already, and visible to this work's reading, since
    // it is looked up by module and code.
    const int64_t id = Id ? *Id
                          : w_.Count("select id from HOTEL_USERTASKS where IDMODULE = :M and code = :C",
                                     {{"M", qx::db::Value(Module)}, {"C", qx::db::Value(Code)}});
    // Both places are updated. The module's map is changed only if it was read, because creating
    // it here with one entry would make the module look fully read; known_ answers until then.
    if (const auto t = tasks_.find(Module); t != tasks_.end()) t->second[Code] = id;
    known_[Module][Code] = id;
    // A new id from the generator: no function row names it yet.
    if (New) functions_.try_emplace(id);
    return id;
}

// The first question about a task reads all its function codes in one query; later ones are
// answered from the set, including for a task that has none.
bool THotelTaskRows::HasFunction(int64_t Task, int Code) {
    auto it = functions_.find(Task);
    if (it == functions_.end()) {
        std::set<int> codes;
        for (const auto& row :
             taskRows(w_, "select CODE from HOTEL_USERTASKFUNCTIONS where IDTASK = :T and ID is not null and CODE is not null",
                      {{"T", qx::db::Value(Task)}}))
            codes.insert(int(row[0].asInt64()));
        it = functions_.emplace(Task, std::move(codes)).first;
    }
    return it->second.count(Code) > 0;
}

void THotelTaskRows::AddedFunction(int64_t Task, int Code) {
    // Called for its reading, not its answer. If the set were created below with this code alone,
    // later questions would take it as complete and miss the functions already stored. Should the
    // reading find the new row itself, the insert changes nothing.
    HasFunction(Task, Code);
    functions_[Task].insert(Code);
}
