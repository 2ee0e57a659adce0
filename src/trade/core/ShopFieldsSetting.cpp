// Reference-setup diagnostics: the field definitions of references, user
// tables, goods, batches and additional document information against the
// columns of the database.
//
// Table and field names come from definitions that administrators type, so
// every name that goes into DDL must be a plain identifier (a letter, then
// letters, digits and "_"); lengths are read as numbers. Nothing else of a
// definition reaches a statement's text.

#include "trade/core/Shop.h"
#include "trade/core/ShopColumns.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/SqlText.h"
#include "trade/core/ShopScreen.h"

#include <charconv>
#include <map>
#include <set>
#include <stdexcept>

using namespace shopcolumns;

namespace {

// The integer a text stands for; 0 when it is not one.
int integerOf(std::string_view Text) {
    // Trimmed text counts only when the number takes up all of it: " 15 " gives 15, while "15.2",
    // "15a", an empty text and a number too large for int give 0. A leading minus is accepted, so
    // callers that need a positive number check the range themselves.
    const std::string t = Trim(Text);
    int v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && ptr == t.data() + t.size() ? v : 0;
}

// A table or field name of a definition, ready for DDL.
std::string ddlName(std::string_view Name, const char* What) {
    // Spaces around the name are dropped, but the error quotes it as it was typed. "$" is refused
    // on its own account, whatever the identifier check admits. The exception abandons the whole
    // statement being built; CheckFieldsSettingLines turns it into a protocol line for that
    // definition row.
    const std::string name = Trim(Name);
    if (!qx::db::isPlainIdentifier(name) || name.find('$') != std::string::npos)
        throw std::invalid_argument(std::string("Недопустимое имя ") + What + " <" + std::string(Name) + ">");
    return name;
}

// GetFieldSQLType gives each of these kinds a CHAR or VARCHAR column, so the column must read back
// as a string. The three kind lists and that switch have to be changed together.
bool isTextKind(int t) { return t == 0 || t == 1 || t == 5 || t == 6 || t == 14 || t == 15; }
bool isDateKind(int t) { return t == 4 || t == 19 || t == 24; }
// The column is made as BLOB, and the check accepts it whether the database layer reports it as
// Memo or as Blob.
bool isBlobKind(int t) { return t == 7 || t == 8 || t == 21; }

// "15.2" has a fraction, "10" has none.
bool hasFraction(std::string_view FieldLength) {
    // A fraction that reads as zero is none: "15.0" and "15." give false just like "15".
    const size_t dot = FieldLength.find('.');
    return dot != std::string_view::npos && integerOf(SubStr(FieldLength.substr(dot + 1), 1, 20)) != 0;
}

// The protocol's name of the owner of a definition row.
std::string ownerPrefix(const std::string& Owner, const std::string& Target, int IdTypeSpr) {
    // Owner is compared exactly, so it has to arrive upper-cased, as CheckFieldsSettingLines
    // passes it. Target is used only for an owner outside the list.
    std::string head;
    if (Owner == "COMMONSPR") head = "Аналитические справочники (IdTypeSpr=";
    else if (Owner == "ANYTABLE") head = "Дополнительные справочники (IdTypeSpr=";
    else if (Owner == "LABEL") head = "Номенклатурный справочник (IdCategory=";
    else if (Owner == "LABELBYBATCH") head = "Справочник партий (IdTypeSpr=";
    else if (Owner == "MAIN") head = "Реестр дополнительных полей к документам (IdTypeSpr=";
    else head = "Справочник " + Target + " (IdTypeSpr=";
    return head + std::to_string(IdTypeSpr) + "). ";
}

} // namespace

// An empty SQLType on return means that the kind has no column; both callers test for it before
// they put the type into a statement. A text kind with an unusable length throws instead.
void TShop::GetFieldSQLType(int FieldType, std::string_view FieldLength, std::string& SQLType, int /*IsUnique*/,
                            int /*IsAlways*/) {
    SQLType.clear();
    switch (FieldType) {
    case 0: case 1: case 5: case 14: case 15: {
        // The length must be a whole number: "20" is taken, while "15.2" or an empty text reads as
        // 0 and is refused below.
        const int L = integerOf(FieldLength);
        // The sizes must stay in ascending order, as the first one that holds the length is taken:
        // 7 gives CHAR10 and 35 gives CHAR40. Above 200 the exact length is used, so 250 gives
        // VarChar(250). A size added here needs a type of that name in the database.
        static const int kDomains[] = {1, 3, 4, 5, 6, 10, 12, 13, 15, 20, 25, 30, 40, 50, 80, 100, 200};
        // "CHAR(0)" is no column type: a text needs a length of at least one.
        if (L < 1)
            throw std::invalid_argument("Недопустимая длина текстового поля <" + std::string(FieldLength) + ">");
        for (int n : kDomains)
            if (L <= n) {
                SQLType = "CHAR" + std::to_string(n);
                return;
            }
        SQLType = "VarChar(" + std::to_string(L) + ")";
        return;
    }
    case 2: case 9: case 10: case 23: SQLType = "N_INTEGER"; return;
    case 3: {
        const size_t dot = FieldLength.find('.');
        // Only the digits after the dot choose the type: "15.2" gives NMONEY, "15.4" gives DOUBLE
        // PRECISION, "10" and "15.0" give N_INTEGER.
        const int D = dot == std::string_view::npos ? 0 : integerOf(SubStr(FieldLength.substr(dot + 1), 1, 20));
        SQLType = D > 3 ? "DOUBLE PRECISION" : D > 0 ? "NMONEY" : "N_INTEGER";
        return;
    }
    case 4: case 19: case 24: SQLType = "DATE"; return;
    // The length of the definition is ignored for these two kinds, so an empty one does no harm
    // here.
    case 6: case 11: SQLType = "VARCHAR(250)"; return;
    case 7: case 8: case 21: SQLType = "BLOB"; return;
    default: return;
    }
}

// Builds the statement without running it. With IsAddition the columns come from the definitions
// whose additional table is RealTableName; otherwise they come from the definitions of TableName
// that name no additional table. A bad field name or text length throws, so no table is made with
// part of its columns.
void TShop::BuildCreateTableSQL(std::vector<std::string>& Lines, std::string_view TableName, int IdTypeSpr,
                                bool IsAddition, std::string_view RealTableName) {
    Lines.clear();
    const std::string real = ddlName(RealTableName, "таблицы");
    TcsViewQuery q;
    q.SetSQLConnection(&Connection());
    // Table names are compared as parameters here and never join the query's text. The order by
    // Nomer, then Id, becomes the order of the columns.
    q.SetSQL("SELECT IdTypeSpr,TableName,AdditionTableName,FieldType,FieldName,FieldLength,Is_Always,IsUnique "
             "FROM DefineSprFields \n" +
             std::string(IsAddition ? "WHERE (AdditionTableName =:TableName ) AND IdTypeSpr = :IdTypeSpr AND "
                                      "Status >= 0 AND (IsVirtual = 0 OR IsVirtual IS NULL)"
                                    : "WHERE (TableName =:TableName or AdditionTableName =:TableName ) AND "
                                      "IdTypeSpr = :IdTypeSpr AND Status >= 0 AND (IsVirtual = 0 OR IsVirtual IS "
                                      "NULL)") +
             "\nORDER BY Nomer, Id");
    q.ParamByName("TableName") = qx::db::Value(UpperCaseRus(IsAddition ? RealTableName : TableName));
    q.ParamByName("IdTypeSpr") = qx::db::Value(IdTypeSpr);
    const TSelectedRows rows = OpenRows(q);

    Lines.push_back("CREATE TABLE " + real);
    Lines.push_back(IsAddition ? "\t(Id Integer NOT NULL" : "\t(Id Integer NOT NULL ");
    // Upper-cased names of the columns already written, which keeps the service columns below from
    // being declared twice.
    std::set<std::string> listed;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int type = asInt(rows.Field(i, "FieldType"));
        const std::string addition = Trim(asText(rows.Field(i, "AdditionTableName")));
        const std::string field = Trim(asText(rows.Field(i, "FieldName")));
        if (type == 12 || type == 13) continue;
        // The query for a main table also returns rows that match by their additional table; these
        // are dropped here. So is a main table's own Id field, which the opening line already
        // declares.
        if (IsAddition ? addition != Trim(RealTableName) : !addition.empty() || UpperCaseRus(field) == "ID") continue;
        std::string sqlType;
        GetFieldSQLType(type, asText(rows.Field(i, "FieldLength")), sqlType, asInt(rows.Field(i, "IsUnique")),
                        asInt(rows.Field(i, "Is_Always")));
        // A kind without a column has no place in the table.
        if (sqlType.empty()) continue;
        Lines.push_back("\t," + ddlName(field, "поля") + " " + sqlType);
        listed.insert(UpperCaseRus(field));
    }
    // A defined field of the same name wins and keeps its own type: a definition of "Status"
    // suppresses the N_Integer line. Additional tables get none of these columns.
    if (!IsAddition) {
        // The service columns every user table has.
        for (const auto& [name, line] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"IDOWNER", "\t,IdOwner Integer"},
                 {"IDINOWNER", "\t,IdInOwner Integer"},
                 {"RECORDCOLOR", "\t,RecordColor VarChar(20)"},
                 {"RECORDFONT", "\t,RecordFont VarChar(20)"},
                 {"STATUS", "\t,Status N_Integer"}})
            if (!listed.count(name)) Lines.push_back(line);
    }
    // Each column line starts with its comma and Id always comes first, so the statement is well
    // formed even when no definition gave a column.
    Lines.push_back("\t, PRIMARY KEY (Id))");
}

namespace {
const char* const kCheckFieldsCaption =
    "Диагностика настройки справочников (соответствие типов и наличие полей в таблицах)";
}

// ShowResult governs only the windows at the end. The check itself, with the tables and columns it
// creates, runs in either case.
void TShop::CheckFieldsSetting(bool AddMissing, bool ShowResult) {
    std::vector<std::string> protocol = CheckFieldsSettingLines(AddMissing);
    if (!ShowResult) return;
    if (protocol.empty())
        ShowInfo("Тест закончен. Ошибок не найдено");
    else
        ShowInfoMemo(protocol, kCheckFieldsCaption);
}

// Goes through the definitions row by row: finds the table a row belongs to, creates it if absent,
// then compares the field with the real column. An empty result means that nothing was found wrong
// and no statement failed.
std::vector<std::string> TShop::CheckFieldsSettingLines(bool AddMissing) {
    const std::string caption = kCheckFieldsCaption;
    TqxSqlConnection& conn = Connection();
    // Failed statements are gathered apart from the findings, so that they follow them as one
    // block under their own heading.
    std::vector<std::string> protocol, statementErrors;
    {
        const std::unique_ptr<TShopProgress> progress = ShopScreen().Progress(
            {.Caption = caption, .Msg = "Обработано %D записей из %D ", .StepTimeRefresh = 3, .StepPositionRefresh = 50});

        // Names are kept upper-cased to make the lookup ignore case. The set grows as tables are
        // created, so the next row of a new table does not create it again.
        std::set<std::string> tables;
        for (const std::string& t : CatalogueTableNames(conn, true)) tables.insert(UpperCaseRus(t));
        TcsViewQuery defs;
        defs.SetSQLConnection(&conn);
        // Sorting by owner and type id brings the rows of one table together, which lets one open
        // probe serve many of them.
        defs.SetSQL("SELECT * FROM DefineSprFields \n"
                    "WHERE TableName <> :TableName and (IsVirtual = 0 or IsVirtual is null) \n"
                    "ORDER BY TableName, IdTypeSpr");
        defs.ParamByName("TableName") = qx::db::Value("USERREPORT");
        const TSelectedRows rows = OpenRows(defs);
        progress->SetMaxValue(static_cast<int>(rows.Rows.size()));

        std::map<int, std::string> anyTables;  // user tables by definition id ("" when virtual)
        std::map<int, bool> cellRegisters;     // additional information kept with the cell movements
        // The empty answer is cached too, so a definition that is virtual or absent is asked for
        // once, however many fields refer to it.
        auto anyTable = [&](int id) {
            auto it = anyTables.find(id);
            if (it != anyTables.end()) return it->second;
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("SELECT TableName, IsVirtual FROM DefineSprInAnyTable WHERE Id = :Id");
            q.ParamByName("Id") = qx::db::Value(id);
            const TSelectedRows r = OpenRows(q);
            std::string name;
            // The row is read by position: 0 is TableName, 1 is IsVirtual, so the select list must
            // keep this order. A null IsVirtual reads as 0 and counts as not virtual.
            if (!r.Empty() && asInt(r.Rows[0][1]) <= 0) name = Trim(asText(r.Rows[0][0]));
            return anyTables[id] = name;
        };
        auto cellRegister = [&](int id) {
            auto it = cellRegisters.find(id);
            if (it != cellRegisters.end()) return it->second;
            const qx::db::Value v = SelectOneValue(conn.Name(), "SELECT TypeDoc FROM ReestrListFields WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(id)}});
            return cellRegisters[id] = asInt(v) != 0;
        };

        // A query opened on the table for its column list alone; its rows are never read. It stays
        // open while the following rows have the same target.
        std::unique_ptr<TcsViewQuery> probe;
        std::string probeTable;
        auto openProbe = [&](const std::string& target) {
            probe = std::make_unique<TcsViewQuery>();
            probe->SetSQLConnection(&conn);
            probe->SetSQL("SELECT * FROM " + ddlName(target, "таблицы") + " WHERE Id = 0");
            // The name is set before the opening. Should that throw, the handler at the end of the
            // row drops the probe, and the missing probe forces a new opening even for the same
            // name.
            probeTable = target;
            probe->open();
        };
        auto recordStatementError = [&](const std::string& error, const std::string& sql) {
            statementErrors.insert(statementErrors.end(),
                                   {"Ошибка при выполнении запроса: " + error, "Запрос: " + sql, "", ""});
        };

        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            progress->SetPosition(static_cast<int>(i) + 1);
            const std::string owner = UpperCaseRus(Trim(asText(rows.Field(i, "TableName"))));
            const std::string field = Trim(asText(rows.Field(i, "FieldName")));
            // Each row has its own handler: a bad name, a bad length or a table that cannot be
            // opened costs one protocol line and the check goes on.
            try {
                const int idTypeSpr = asInt(rows.Field(i, "IdTypeSpr"));
                const int type = asInt(rows.Field(i, "FieldType"));
                const std::string length = asText(rows.Field(i, "FieldLength"));
                const std::string addition = Trim(asText(rows.Field(i, "AdditionTableName")));

                std::string target = owner;
                // The owner is not always a real table: ANYTABLE stands for the table its
                // definition names, and MAIN for MOVEBYCELL when TypeDoc is not 0. An additional
                // table named in the row then takes precedence over either.
                if (owner == "ANYTABLE") target = anyTable(idTypeSpr);
                else if (owner == "MAIN") target = cellRegister(idTypeSpr) ? "MOVEBYCELL" : "MAIN";
                if (!addition.empty() && UpperCaseRus(addition) != UpperCaseRus(target)) target = addition;

                if (!target.empty() && !tables.count(UpperCaseRus(target))) {
                    // A user table whose definition exists is created, whatever AddMissing says.
                    std::vector<std::string> lines;
                    BuildCreateTableSQL(lines, owner, idTypeSpr, !addition.empty(), target);
                    if (!lines.empty()) {
                        std::string sql;
                        for (const std::string& l : lines) sql += l + "\n";
                        std::string error;
                        // Only a successful creation enters the name in the set. After a failure
                        // the next row of that table tries again.
                        if (ExecSQLWithError(sql, error)) {
                            tables.insert(UpperCaseRus(target));
                            ClearFieldLengthCache(target);
                        } else {
                            recordStatementError(error, sql);
                        }
                    }
                }
                // Kind 12 is skipped only now, after the creation above, so such a row can still
                // bring its table into being. An empty target is a virtual or absent user table
                // with no additional table to check instead.
                if (type == 12 || target.empty()) continue;
                if (!probe || probeTable != target) openProbe(target);
                const std::string upperField = UpperCaseRus(field);
                std::string message;
                if (const qx::db::Field* f = probe->findField(upperField)) {
                    const qx::db::FieldType kind = f->type();
                    const std::string where = "<" + target + "." + field + ">";
                    // A kind that fits none of these branches, such as 11, is checked for the
                    // column's presence only.
                    if (isTextKind(type)) {
                        if (kind != qx::db::FieldType::String)
                            message = "Несоответствие типов данных.Поле  " + where +
                                      " должен иметь тип СТРОКА (CHAR или VARCHAR)";
                    } else if (type == 3 && hasFraction(length)) {
                        // This test has to come before the general number branch, which also takes
                        // kind 3: "15.2" needs a Float or Currency column, while "10" is content
                        // with any numeric one.
                        if (kind != qx::db::FieldType::Float && kind != qx::db::FieldType::Currency)
                            message = "Несоответствие типов данных.Поле  " + where +
                                      " должен иметь тип ЧИСЛО (REAL или DOUBLE PRECISION)";
                    } else if (type == 2 || type == 9 || type == 10 || type == 3) {
                        if (!qx::db::isNumericType(kind))
                            message = "Несоответствие типов данных.Поле  " + where + " должен иметь тип ЧИСЛО (INTEGER)";
                    } else if (isDateKind(type)) {
                        if (!qx::db::isDateType(kind))
                            message = "Внимание!!! Несоответствие типов данных.\rПоле  " + where +
                                      " должен иметь тип ДАТА (DATE)";
                    } else if (isBlobKind(type)) {
                        if (kind != qx::db::FieldType::Memo && kind != qx::db::FieldType::Blob)
                            message = "Несоответствие типов данных. Поле  " + where + " должен иметь тип BLOB или MEMO";
                    }
                } else {
                    if (AddMissing) {
                        std::string sqlType;
                        // Minus signs are taken out of the length first, so "-20" gives CHAR20
                        // instead of being refused as negative.
                        GetFieldSQLType(type, RemoveChars(length, "-"), sqlType, asInt(rows.Field(i, "IsUnique")),
                                        asInt(rows.Field(i, "Is_Always")));
                        if (!sqlType.empty()) {
                            const std::string sql = "ALTER TABLE " + ddlName(target, "таблицы") + " ADD " +
                                                    ddlName(field, "поля") + " " + sqlType;
                            // The open query on the table is given up before the table is altered.
                            probe.reset();
                            std::string error;
                            if (ExecSQLWithError(sql, error))
                                ClearFieldLengthCache(target);
                            else
                                recordStatementError(error, sql);
                        }
                        // A fresh probe is needed because the former one knew only the columns
                        // present when it was opened.
                        openProbe(target);
                    }
                    // Looked up a second time, so a column just added is not reported. The message
                    // remains when adding was not asked for, the statement failed or the kind has
                    // no column.
                    if (!probe->findField(upperField))
                        message = "В базе данных не найдено поле <" + target + "." + field + ">";
                }
                if (!message.empty()) protocol.push_back(ownerPrefix(owner, target, idTypeSpr) + message);
            } catch (const std::exception& e) {
                protocol.push_back("Ошибка при обработке поля <" + owner + "." + field +
                                   ">. Текст ошибки: " + e.what());
                // The probe may have failed halfway through opening, so the next row starts with a
                // new one.
                probe.reset();
            }
        }
        probe.reset();
        progress->Close();
    }
    // The heading and the errors make the protocol non-empty, so a failed statement alone is
    // enough to keep CheckFieldsSetting from reporting that no errors were found.
    if (!statementErrors.empty()) {
        protocol.push_back("Ошибки при выполнении запросов к БД: ");
        protocol.insert(protocol.end(), statementErrors.begin(), statementErrors.end());
    }
    return protocol;
}
