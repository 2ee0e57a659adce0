/*
 * Orders the fields of one definition, puts them on pages, drops their stored control positions,
 * composes the SQL that gives a field its column or table, runs SQL typed by the administrator and
 * checks a field before it is stored. A definition's fields are the DefineSprFields rows sharing
 * TableName and IdTypeSpr; nothing is cached here, so the functions read them anew from the shop's
 * connection. Writes go through one helper that binds values by name, inside a transaction the
 * caller opens and must commit. BuildFieldDdl only composes text, and RunDesignerSql is the
 * separate step that executes a statement.
 */
#include "references/DesignerFields.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/NameValue.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

namespace {

// Names in Params are given without the colon and must match the placeholders in Sql. The helper
// opens no transaction of its own, so several calls under one OwnGlobalTransaction are committed
// together.
int64_t fieldsExec(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(Conn.Name());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// A null number reads as 0, so callers cannot tell an unset Nomer, PageNumber or flag from a
// stored zero.
int intAt(const TSelectedRows& Rows, size_t Row, const char* Column) {
    const qx::db::Value& v = Rows.Field(Row, Column);
    return v.isNull() ? 0 : int(v.asInt64());
}

// A column absent from the result and a null both read as an empty string, which lets callers take
// substr(0, 2) of the result without a test of their own.
std::string textAt(const TSelectedRows& Rows, size_t Row, const char* Column) {
    const int i = Rows.IndexOf(Column);
    if (i < 0 || Rows.Rows[Row][size_t(i)].isNull()) return {};
    return Rows.Rows[Row][size_t(i)].asString();
}

// Nomer is 0 when the stored number is null; MoveField takes that as a sign that the list has to
// be renumbered.
struct Sibling {
    int Id;
    int Nomer;
};

// The fields of the definition a field belongs to, in list order.
std::vector<Sibling> siblings(TShop& Shop, const std::string& Kind, int IdTypeSpr) {
    // Id breaks ties between equal numbers, so the order is the same on each read. ReNomer and
    // MoveField rely on this when they read the list one after the other.
    const TSelectedRows rows = SelectRows(Shop.Connection().Name(),
                                          "SELECT Id, Nomer FROM DefineSprFields WHERE TableName = :Kind AND "
                                          "IdTypeSpr = :IdTypeSpr ORDER BY Nomer, Id",
                                          {{"Kind", qx::db::Value(Kind)}, {"IdTypeSpr", qx::db::Value(IdTypeSpr)}});
    std::vector<Sibling> out;
    for (size_t r = 0; r < rows.Rows.size(); ++r) out.push_back({intAt(rows, r, "ID"), intAt(rows, r, "NOMER")});
    return out;
}

// Compares trimmed, upper-cased names, so the spelling in a definition need not match the
// catalogue's. A blank name counts as missing without reading the catalogue.
bool tableExists(TShop& Shop, const std::string& Table) {
    if (Trim(Table).empty()) return false;
    for (const std::string& t : CatalogueTableNames(Shop.Connection(), false))
        if (UpperCaseRus(Trim(t)) == UpperCaseRus(Trim(Table))) return true;
    return false;
}

} // namespace

// The position in this list is the type code, and codes are written as plain numbers further down:
// 7 is "Примечание", 12 is "Перечисление (Строки)". A new caption may only go at the end; one
// inserted earlier would shift the codes of fields already stored.
const std::vector<std::string>& FieldTypeNames() {
    static const std::vector<std::string> names = SplitText(
        "Текст;Текст из справочника;Только из справочника;Число;Дата;Список;Множество из справочника - панель;"
        "Примечание;Изображение;Да/Нет;Номер из списка;Множество из справочника - таблица;Перечисление (Строки);"
        "Кнопка;URL - ссылка на файл;Изображение из файла;OleObject;OleObjectFromFile;Lookup-поле;ДатаВремя;"
        "Множество изображений;EMF или WMF Image;Характеристики;Цвет;Время",
        ';');
    return names;
}

// The code is the first two characters of the stored type, and what follows them is ignored: a
// text beginning with "03" gives 3 and so "Число". A code outside the list gives an empty caption
// instead of reading past its end.
std::string FieldTypeName(const std::string& StoredType) {
    if (Trim(StoredType).empty()) return {};
    const int code = StrToIntSafe(Trim(StoredType.substr(0, 2)));
    const std::vector<std::string>& names = FieldTypeNames();
    return code >= 0 && size_t(code) < names.size() ? names[size_t(code)] : std::string();
}

// Each row gets its place in the list that was read, so numbers 5, 5, 9 become 1, 2, 3 with the
// two fives ordered by Id. A row without a positive Id is not written but still uses up a number.
void ReNomer(TShop& Shop, const std::string& Kind, int IdTypeSpr) {
    const std::vector<Sibling> fields = siblings(Shop, Kind, IdTypeSpr);
    TqxSqlConnection& conn = Shop.Connection();
    OwnGlobalTransaction tx(conn);
    int n = 0;
    for (const Sibling& f : fields) {
        ++n;
        if (f.Id > 0)
            fieldsExec(conn, "UPDATE DefineSprFields SET Nomer = :Nomer WHERE Id = :Id",
                       {{"Nomer", qx::db::Value(n)}, {"Id", qx::db::Value(f.Id)}});
    }
    tx.commit();
}

// Works by exchanging numbers with the neighbour in the sorted list, which is right only when the
// two numbers differ by exactly one. An unknown IdField gives false, as does a field already at
// the end it should move towards.
bool MoveField(TShop& Shop, int IdField, bool Up) {
    const TSelectedRows self = SelectRows(Shop.Connection().Name(),
                                          "SELECT TableName, IdTypeSpr FROM DefineSprFields WHERE Id = :Id",
                                          {{"Id", qx::db::Value(IdField)}});
    if (self.Empty()) return false;
    const std::string kind = textAt(self, 0, "TABLENAME");
    const int idTypeSpr = intAt(self, 0, "IDTYPESPR");
    std::vector<Sibling> fields = siblings(Shop, kind, idTypeSpr);
    auto at = std::find_if(fields.begin(), fields.end(), [&](const Sibling& s) { return s.Id == IdField; });
    if (at == fields.end()) return false;
    const size_t i = size_t(at - fields.begin());
    if (Up ? i == 0 : i + 1 >= fields.size()) return false;
    const size_t j = Up ? i - 1 : i + 1;
    // a is the earlier and b the later of the pair whatever the direction, so the difference
    // tested below is never negative through the sort order. Both refer to elements of fields and
    // must not be used once the list is read again.
    const Sibling& a = fields[std::min(i, j)];
    const Sibling& b = fields[std::max(i, j)];
    // Numbers with gaps, repeats or zeros would not swap: number the list plainly first.
    if (a.Nomer == 0 || b.Nomer == 0 || a.Nomer == b.Nomer || b.Nomer - a.Nomer > 1) {
        ReNomer(Shop, kind, idTypeSpr);
        // Renumbering keeps the order, so i and j still point at the same two fields. With numbers
        // 10, 20, 20 and the third moved up, the list becomes 1, 2, 3; then the neighbour goes
        // from 2 to 3 and the moved field from 3 to 2.
        fields = siblings(Shop, kind, idTypeSpr);
    }
    TqxSqlConnection& conn = Shop.Connection();
    OwnGlobalTransaction tx(conn);
    // The neighbour steps the opposite way to the moved field. Both updates share one transaction,
    // because one without the other would leave two fields with the same number.
    fieldsExec(conn, std::string("UPDATE DefineSprFields SET Nomer = Nomer ") + (Up ? "+" : "-") + " 1 WHERE Id = :Id",
               {{"Id", qx::db::Value(fields[j].Id)}});
    fieldsExec(conn, std::string("UPDATE DefineSprFields SET Nomer = Nomer ") + (Up ? "-" : "+") + " 1 WHERE Id = :Id",
               {{"Id", qx::db::Value(fields[i].Id)}});
    tx.commit();
    return true;
}

// The page number is written as given, without comparing it with the host's page count or with
// what else lies on that page; those rules are applied in CheckFieldDefinition.
void SetFieldsPage(TShop& Shop, const std::vector<int>& IdFields, int PageNumber) {
    TqxSqlConnection& conn = Shop.Connection();
    OwnGlobalTransaction tx(conn);
    for (int id : IdFields)
        fieldsExec(conn, "UPDATE DefineSprFields SET PageNumber = :Page WHERE Id = :Id",
                   {{"Page", qx::db::Value(PageNumber)}, {"Id", qx::db::Value(id)}});
    tx.commit();
}

namespace {

// Takes the lines that Position names out of the stored lines of each
// field, in one transaction, every row read again under its lock: a line
// another workstation wrote since the list was read stays. The secret mark
// is no position: without it the field's value would be shown and kept in
// the clear.
void clearPositions(TShop& Shop, const std::vector<int>& IdFields,
                    const std::function<bool(const std::string& Line)>& Position) {
    TqxSqlConnection& conn = Shop.Connection();
    OwnGlobalTransaction tx(conn);
    for (int id : IdFields) {
        const TSelectedRows row = LockRowById(conn, "DefineSprFields", id, "InterfaceValues");
        // The row may have been deleted after the ids were collected; the other fields are still
        // processed.
        if (row.Empty()) continue;
        const std::vector<std::string> lines = TextToLines(textAt(row, 0, "INTERFACEVALUES"));
        std::vector<std::string> kept;
        for (const std::string& l : lines)
            if (UpperCaseRus(Trim(qx::os::nameOf(l))) == "SECRET" || !Position(l)) kept.push_back(l);
        // Nothing was taken out, so the row is left unwritten. When all lines go, null is stored
        // rather than an empty text.
        if (kept.size() == lines.size()) continue;
        fieldsExec(conn, "UPDATE DefineSprFields SET InterfaceValues = :Values WHERE Id = :Id",
                   {{"Values", kept.empty() ? qx::db::Value::null() : qx::db::Value(LinesToText(kept))},
                    {"Id", qx::db::Value(id)}});
    }
    tx.commit();
}

} // namespace

// A line belongs to the filter form when its upper-cased text starts with "FILTR_". With
// FilterForm true those lines are removed; with false the lines without the prefix are removed and
// the filter form's stay.
void ClearFieldPositions(TShop& Shop, const std::string& Kind, int IdTypeSpr, bool FilterForm) {
    const TSelectedRows rows =
        SelectRows(Shop.Connection().Name(),
                   "SELECT Id FROM DefineSprFields WHERE TableName = :Kind AND IdTypeSpr = :IdTypeSpr ORDER BY Id",
                   {{"Kind", qx::db::Value(Kind)}, {"IdTypeSpr", qx::db::Value(IdTypeSpr)}});
    std::vector<int> ids;
    for (size_t r = 0; r < rows.Rows.size(); ++r) ids.push_back(intAt(rows, r, "ID"));
    clearPositions(Shop, ids, [&](const std::string& l) { return UpperCaseRus(l).starts_with("FILTR_") == FilterForm; });
}

void ClearFieldPlaces(TShop& Shop, int IdField) {
    clearPositions(Shop, {IdField}, [](const std::string&) { return true; });
}

// An addition table wins over every kind: " extra " gives "EXTRA" even for MAIN. TypeDoc matters
// only for MAIN and DefinitionTableName only for ANYTABLE. The result is upper case, as the name
// comparisons in this code expect.
std::string FieldTargetTable(const std::string& Kind, const std::string& DefinitionTableName, int TypeDoc,
                             const std::string& AdditionTableName) {
    if (!Trim(AdditionTableName).empty()) return UpperCaseRus(Trim(AdditionTableName));
    const std::string kind = UpperCaseRus(Kind);
    if (kind == "ANYTABLE") return UpperCaseRus(Trim(DefinitionTableName));
    if (kind == "MAIN") return TypeDoc == 3 ? "MOVEBYCELL" : "MAIN";
    return kind;
}

// The cases are tried from the widest to the narrowest: a host that needs no table, a missing host
// table, a field that needs no column, a missing addition table, and last a single column. A
// missing table yields a CREATE text for the whole table, so no ALTER is composed with it. Both
// members stay empty when an ANYTABLE definition is not found.
TFieldDdl BuildFieldDdl(TShop& Shop, const std::string& Kind, int IdTypeSpr, int IdField) {
    TFieldDdl ddl;
    const std::string kind = UpperCaseRus(Kind);
    const std::string db = Shop.Connection().Name();
    std::string definitionTable;
    int typeDoc = 0;
    if (kind == "ANYTABLE") {
        const TSelectedRows def = SelectRows(db, "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id",
                                             {{"Id", qx::db::Value(IdTypeSpr)}});
        if (def.Empty()) return ddl;
        if (intAt(def, 0, "ISVIRTUAL") == 1) {
            ddl.Info = "Для <виртуальных> справочников не требуется создания таблицы в БД";
            return ddl;
        }
        definitionTable = textAt(def, 0, "TABLENAME");
    } else if (kind == "MAIN") {
        const TSelectedRows def = SelectRows(db, "SELECT TypeDoc FROM ReestrListFields WHERE Id = :Id",
                                             {{"Id", qx::db::Value(IdTypeSpr)}});
        // When the list row is missing, typeDoc stays 0 and the target becomes MAIN rather than
        // MOVEBYCELL.
        if (!def.Empty()) typeDoc = intAt(def, 0, "TYPEDOC");
    }
    const TSelectedRows field =
        SelectRows(db, "SELECT * FROM DefineSprFields WHERE Id = :Id", {{"Id", qx::db::Value(IdField)}});
    // Without a field row, the command can still offer the creation of the user-defined table
    // itself; for other kinds, or when that table exists, the result is empty.
    if (field.Empty()) {
        if (kind == "ANYTABLE" && !tableExists(Shop, definitionTable)) {
            std::vector<std::string> lines;
            Shop.BuildCreateTableSQL(lines, "ANYTABLE", IdTypeSpr, false, definitionTable);
            ddl.Statement = LinesToText(lines);
        }
        return ddl;
    }
    const int type = StrToIntSafe(Trim(textAt(field, 0, "FIELDTYPE").substr(0, 2)));
    // Types 12 and 13, like fields flagged virtual, have no column of their own, so this is
    // settled before any table is looked up.
    if (type == 12 || type == 13 || intAt(field, 0, "ISVIRTUAL") == 1) {
        ddl.Info = "Для <виртуальных> типов не требуется наличие полей в БД";
        return ddl;
    }
    const std::string addition = UpperCaseRus(Trim(textAt(field, 0, "ADDITIONTABLENAME")));
    const std::string name = UpperCaseRus(Trim(textAt(field, 0, "FIELDNAME")));
    if (kind == "ANYTABLE" && !tableExists(Shop, definitionTable)) {
        std::vector<std::string> lines;
        Shop.BuildCreateTableSQL(lines, "ANYTABLE", IdTypeSpr, false, definitionTable);
        ddl.Statement = LinesToText(lines);
        return ddl;
    }
    if (!addition.empty() && !tableExists(Shop, addition)) {
        std::vector<std::string> lines;
        // The fourth argument is true here and false for the host's own table above: it marks the
        // table being built as an addition table.
        Shop.BuildCreateTableSQL(lines, kind, IdTypeSpr, true, addition);
        ddl.Statement = LinesToText(lines);
        return ddl;
    }
    // The table name goes into the ALTER text as an identifier and cannot be bound as a parameter,
    // so it passes through CheckedTableName first. The addition name is already known to exist at
    // this point, or is empty.
    const std::string target = CheckedTableName(Shop.Connection(), FieldTargetTable(kind, definitionTable, typeDoc, addition));
    for (const TCatalogueField& f : CatalogueFields(Shop.Connection(), target))
        if (UpperCaseRus(Trim(f.Name)) == name) ddl.Info = "Не требуется выполнения SQL запроса";
    // The field name becomes an identifier of the statement: only a plain one is taken.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0]))) ||
        !std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }))
        throw std::invalid_argument("Недопустимое имя поля <" + name + ">");
    std::string sqlType;
    TShop::GetFieldSQLType(type, textAt(field, 0, "FIELDLENGTH"), sqlType, intAt(field, 0, "ISUNIQUE"),
                           intAt(field, 0, "IS_ALWAYS"));
    // A type for which no SQL type is given has no column to add, so the statement stays empty.
    if (sqlType.empty()) return ddl;
    // For target MAIN and field COLOR the text is "ALTER TABLE MAIN ADD COLOR" followed by the SQL
    // type. An Info set by the catalogue loop above does not stop this, so a caller can receive
    // both and should look at Info first.
    ddl.Statement = "ALTER TABLE " + target + " ADD " + name + "  " + sqlType;
    return ddl;
}

bool RunDesignerSql(TShop& Shop, const std::string& Statement, std::string& Error) {
    Error.clear();
    // A blank statement returns false with Error empty, so false alone does not mean that there is
    // a message to show.
    if (Trim(Statement).empty()) return false;
    // The window runs any statement: it is the administrator's, and every run is on record.
    if (!Shop.User || !Shop.User->HasRight(3, 379)) {
        Error = "Выполнение SQL запросов разрешено только администратору";
        return false;
    }
    TqxSqlConnection& conn = Shop.Connection();
    try {
        // The log row is committed in its own transaction before the statement starts, so a
        // statement that fails still leaves its record. If the log insert throws, control goes to
        // the catch and the statement is not run.
        OwnGlobalTransaction log(conn);
        fieldsExec(conn,
                   "INSERT INTO BaseAction (Id, IdAction, IdUser, ComputerName, DateAction, Prim, Protokol, DateBegin, "
                   "DateEnd) VALUES (Gen_Id(BASEACTION, 1), 0, :IdUser, :ComputerName, current_timestamp, 'SQL', "
                   ":Protokol, current_timestamp, current_timestamp)",
                   {{"IdUser", qx::db::Value(Shop.User->UserId)},
                    {"ComputerName", qx::db::Value(Shop.User->GetComputerName())},
                    {"Protokol", qx::db::Value(Statement)}});
        log.commit();
        OwnGlobalTransaction tx(conn);
        TcsExecSQLQuery q;
        q.SetDatabaseName(conn.Name());
        q.SetSQL(Statement);
        q.ExecSQL();
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

// Returns the first problem found, naming the control to focus. Checks that need only the input or
// the table descriptions come before those that query DefineSprFields, and nothing is written.
std::optional<TFieldCheckError> CheckFieldDefinition(TShop& Shop, const TFieldCheck& F) {
    const std::string name = UpperCaseRus(Trim(F.FieldName));
    const std::string addition = UpperCaseRus(Trim(F.AdditionTableName));
    const std::vector<std::string>& types = FieldTypeNames();
    const std::string typeCaption = F.FieldType >= 0 && size_t(F.FieldType) < types.size() ? types[size_t(F.FieldType)] : "";
    // The column is known in the list as prefix, underscore and name, so 30 characters for the two
    // parts make the 31 named in the message. A prefix of 20 with a name of 11 gives 31 here, 32
    // with the underscore, and is refused.
    if (F.ShowInReestr && !F.IsReportParameters && F.NamePrefix.size() + name.size() > 30) {
        std::string text = "Общая длина названия таблицы и названия поля <" + F.NamePrefix + "_" + name +
                           "> должна быть не более 31 символа. ";
        if (F.IsAnyTable) text += "Измените название таблицы или укажите краткое название таблицы";
        return TFieldCheckError{text, "cmbFieldName"};
    }
    if (!addition.empty()) {
        // An addition table must be separate from the definitions table, the host's value table
        // and the kind's own name.
        if (addition == UpperCaseRus(F.DefinitionTable) || addition == UpperCaseRus(F.ValueTable) ||
            addition == UpperCaseRus(F.Kind))
            return TFieldCheckError{"Недопустимое название таблицы", "cmbAdditionTableName"};
        // The descriptions are searched by table name, and a hit means the name already belongs to
        // a described table; its description is added to the message.
        std::vector<std::string> described;
        Shop.GetTableDescriptions(described);
        if (const auto v = qx::os::findValue(described, addition, {.requireEquals = false, .trimName = true}))
            return TFieldCheckError{"Недопустимое название таблицы: " + *v, "cmbAdditionTableName"};
    }
    // These types need a page to sit on, so the host must have pages and one must be chosen; a
    // page number of 0 means none was.
    if ((F.FieldType == 11 || F.FieldType == 12 || F.FieldType == 20) && (F.PageCount < 1 || F.PageNumber < 1))
        return TFieldCheckError{"Компонент <" + typeCaption + "> работает только с многостраничными формами",
                                "cmbPageNumber"};
    // Types that take a whole page for themselves. The test below is applied to both sides: a note
    // cannot join a page with a number field, nor a number field join a page with a note.
    auto alone = [](int t) { return t == 7 || t == 8 || t == 11 || t == 12 || t == 15 || t == 20 || t == 21; };
    const std::string db = Shop.Connection().Name();
    if (F.PageCount >= 1 && F.PageNumber >= 1) {
        // The field's own row is excluded by Id, otherwise saving an existing note again would
        // clash with itself.
        const TSelectedRows others =
            SelectRows(db,
                       "SELECT * FROM DefineSprFields WHERE TableName = :TableName AND IdTypeSpr = :IdTypeSpr AND "
                       "Id <> :Id",
                       {{"TableName", qx::db::Value(UpperCaseRus(F.Kind))},
                        {"IdTypeSpr", qx::db::Value(F.IdTypeSpr)},
                        {"Id", qx::db::Value(F.IdField)}});
        // Only fields on the chosen page count. This is the one error returned with OfferNewPage
        // set, since a further page would resolve it.
        for (size_t r = 0; r < others.Rows.size(); ++r) {
            if (intAt(others, r, "PAGENUMBER") != F.PageNumber) continue;
            const int otherType = StrToIntSafe(Trim(textAt(others, r, "FIELDTYPE").substr(0, 2)));
            if (alone(otherType) || alone(F.FieldType))
                return TFieldCheckError{"На странице " + std::to_string(F.PageNumber) + " расположен атрибут <" +
                                            textAt(others, r, "FIELDNOTE") + ">. \rЗапрещено объекты типа ПРИМЕЧАНИЕ, "
                                            "КАРТИНКА и ТАБЛИЦА располагать на одной странице с другими атрибутами",
                                        "cmbPageNumber", true};
        }
    }
    // The host's own pair of TableName and IdTypeSpr is excluded, so several fields of one
    // definition may share an addition table. Only the first foreign user is named in the message.
    if (!addition.empty()) {
        // One addition table serves one host: values of two hosts in one table would mix.
        const TSelectedRows users = SelectRows(
            db,
            "SELECT DISTINCT F.TableName, F.IdTypeSpr FROM DefineSprFields F WHERE F.AdditionTableName = :Addition "
            "AND NOT (F.TableName = :Kind AND F.IdTypeSpr = :IdTypeSpr)",
            {{"Addition", qx::db::Value(addition)},
             {"Kind", qx::db::Value(UpperCaseRus(F.Kind))},
             {"IdTypeSpr", qx::db::Value(F.IdTypeSpr)}});
        if (!users.Empty())
            return TFieldCheckError{"Имя таблицы для хранения значения <" + addition + "> уже используется в настройке " +
                                        "\rТаблица: " + textAt(users, 0, "TABLENAME") + "\rСправочник: " +
                                        std::to_string(intAt(users, 0, "IDTYPESPR")),
                                    "cmbAdditionTableName"};
    }
    return std::nullopt;
}
