/*
 * Builds the designer's list query and changes definitions, their field rows, a user report's
 * rights node and the event scripts. Everything turns on a TDesignerKind: its Table names the
 * definitions table put into the SQL text, while its Kind marks that definition's rows in the
 * shared DefineSprFields table. Writes go through designerExec inside an OwnGlobalTransaction on
 * the shop's connection and count only after commit(). ToggleDefinitionStatus and DeleteDefinition
 * catch failures, show a message and return false; the other writers let exceptions out. The
 * script functions at the end need no database: they normalise texts and then check their syntax.
 */
#include "references/DesignerDefinitions.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/FieldReaders.h"
#include "references/ShopAnyTableSprInfo.h"
#include "reports/csInterpretator.h"
#include "trade/core/OptionLines.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

namespace {

// Returns the number of rows affected. ToggleDefinitionStatus uses it to notice a row changed by
// someone else, and WriteUserReportTreeNode to decide whether to insert.
int64_t designerExec(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(Conn.Name());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// Puts a backslash before the LIKE wildcards and before the backslash itself, so that typed "5%"
// looks for a percent sign. It works only together with the ESCAPE clause in the query.
std::string escapeLikeText(std::string_view Text) {
    std::string out;
    for (char c : Text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

using qx::db::intOf;

// Inserts a row of Table with the values of Row (a row of that table read
// by SELECT *), the columns of Overrides replaced.
void insertRowCopy(TqxSqlConnection& Conn, const std::string& Table, const TSelectedRows& Source, size_t Row,
                   const TSqlParamValues& Overrides) {
    // The loop runs over the columns that were read, so an override for a column the table lacks
    // is ignored and a column without an override keeps its source value. Names are compared in
    // upper case, which lets "IdTypeSpr" replace IDTYPESPR.
    std::string columns, marks;
    TSqlParamValues params;
    int n = 0;
    for (size_t c = 0; c < Source.Columns.size(); ++c) {
        const std::string column = UpperCaseRus(Source.Columns[c]);
        // INS is the alias under which BuildDesignerQuery repeats ID, so it is not carried into an
        // insert.
        if (column == "INS") continue;
        qx::db::Value value = Source.Rows[Row][c];
        for (const auto& [name, v] : Overrides)
            if (UpperCaseRus(name) == column) value = v;
        // Parameters are numbered P1, P2 and so on, not named after columns, and the same counter
        // feeds both the marks and the values, which keeps them in step.
        const std::string param = "P" + std::to_string(++n);
        columns += (columns.empty() ? "" : ", ") + CheckedFieldName(Conn, Table, column);
        marks += (marks.empty() ? ":" : ", :") + param;
        params.emplace_back(param, value);
    }
    designerExec(Conn, "INSERT INTO " + Table + " (" + columns + ") VALUES (" + marks + ")", params);
}

} // namespace

const std::vector<TDesignerKind>& DesignerKinds() {
    // The list is built once and never changes, so the pointers FindDesignerKind returns into it
    // stay valid until the program ends. Table is joined into SQL as plain text and must stay a
    // fixed name from here.
    static const std::vector<TDesignerKind> kinds = {
        {"COMMONSPR", "DefineSpr", "pgKartAnalit", "Карточка аналитического справочника", 383,
         "frmDefineSpr_Commonspr", "", "", 0},
        {"USERREPORT", "UserReportList", "pgKartAnyReports", "Карточка произвольного отчета", 388,
         "frmDefineSpr_UserReport", "IdTreeTask", "Раздел", 40},
        {"MAIN", "ReestrListFields", "pgKartReestrFields", "Карточка дополнительной информации в документе", 389,
         "frmDefineSpr_Main", "", "", 0},
        {"LABEL", "LabelCategory", "pgKartLabelCategory", "Карточка категории ТМЦ", 390, "frmDefineSpr_Label", "", "",
         0},
        {"LABELBYBATCH", "BatchList", "pgKartLabelByBatch", "Параллельная картотека", 392, "frmDefineSpr_LabelByBatch",
         "", "", 0},
        {"ANYTABLE", "DefineSprInAnyTable", "pgKartAnyTable", "Карточка дополнительного справочника", 394,
         "frmDefineSpr_AnyTable", "TableName", "TableName", 100},
    };
    return kinds;
}

const TDesignerKind* FindDesignerKind(std::string_view Kind) {
    const std::string k = UpperCaseRus(Trim(Kind));
    for (const TDesignerKind& d : DesignerKinds())
        if (k == d.Kind) return &d;
    return nullptr;
}

TSqlCondition BuildDesignerQuery(const TDesignerKind& Kind, const TDesignerFilter& Filter) {
    const std::string t = Kind.Table;
    std::vector<std::string> conditions;
    TSqlCondition q;
    // A section of 0 or below adds no condition, so the list then covers all sections.
    if (Filter.IdSettingGroup > 0) {
        conditions.push_back(t + ".IdSettingGroup = :IdSettingGroup");
        q.Params.emplace_back("IdSettingGroup", qx::db::Value(Filter.IdSettingGroup));
    }
    if (!Filter.SearchText.empty()) {
        // "*" stands for the like symbol, as in every search of the program.
        std::string pattern;
        // Everything except "*" is escaped, and one like symbol is added at the end only, so the
        // search matches from the start of the name. With "%" as the symbol, typed "kit*5%"
        // becomes "KIT%5\%%": KIT, anything, then "5%", then anything.
        for (char c : UpperCaseRus(Filter.SearchText)) {
            if (c == '*') pattern += Filter.LikeSymbol;
            else pattern += escapeLikeText(std::string(1, c));
        }
        pattern += Filter.LikeSymbol;
        std::string cond = "Upper(" + t + ".Name) LIKE :Search ESCAPE '\\'";
        // The brackets keep the OR together when other conditions are joined with AND; without
        // them a matching TableName would bypass the section filter. Both halves use the one
        // :Search parameter.
        if (Filter.SearchTableName) cond = "(" + cond + " OR Upper(" + t + ".TableName) LIKE :Search ESCAPE '\\')";
        conditions.push_back(cond);
        q.Params.emplace_back("Search", qx::db::Value(pattern));
    }
    // ToggleDefinitionStatus closes a definition by writing -1, which this condition leaves out.
    if (Filter.HideClosed) conditions.push_back(t + ".Status >= 0");
    q.Text = "SELECT " + t + ".*, " + t + ".ID as Ins FROM " + t;
    for (size_t i = 0; i < conditions.size(); ++i) q.Text += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    std::string sort = Trim(Filter.SortField);
    if (sort.empty()) sort = "Name";
    // The sort name goes into the SQL text and cannot be a bound parameter, so it is limited to
    // letters, digits and underscores. A space is enough to refuse it: "Name DESC" raises.
    for (char c : sort)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            throw std::invalid_argument("Недопустимое поле сортировки <" + sort + ">");
    q.Text += " ORDER BY " + sort;
    return q;
}

std::string DesignerCaption(const std::string& SavedCaption, const TDesignerFilter& Filter,
                            const std::string& SectionName) {
    // The section and search notes appear under the same conditions that make BuildDesignerQuery
    // filter by them. Hiding closed definitions adds no note.
    std::string caption = SavedCaption;
    if (Filter.IdSettingGroup > 0) caption += " Настройки по разделу: " + SectionName;
    if (!Filter.SearchText.empty()) caption += " (Фильтр по наименованию: " + Filter.SearchText + ")";
    return caption;
}

int GetFreeIdTreeTaskForReport(TShop& Shop, int LowerBound) {
    // Ids come from two tables because a branch may be taken by a report or by a user report. They
    // are merged in one set, so a number found in both does no harm.
    std::set<int> used;
    const std::string db = Shop.Connection().Name();
    const TSelectedRows reports = SelectRows(db, "SELECT Id FROM ListReports WHERE Id > 500 AND Id < 1000");
    for (const auto& row : reports.Rows) used.insert(intOf(row[0]));
    const TSelectedRows userReports =
        SelectRows(db, "SELECT IdTreeTask FROM UserReportList WHERE IdTreeTask > 500");
    for (const auto& row : userReports.Rows) used.insert(intOf(row[0]));
    // A report branch lies between 501 and 950; the ids above are the program's own.
    for (int id = std::max(500, LowerBound) + 1; id <= 950; ++id)
        if (!used.count(id)) return id;
    return 0;
}

bool ToggleDefinitionStatus(TShop& Shop, const TDesignerKind& Kind, int Id) {
    if (Id <= 0) return false;
    TqxSqlConnection& conn = Shop.Connection();
    try {
        const qx::db::Value old = SelectOneValue(conn.Name(), std::string("SELECT Status FROM ") + Kind.Table +
                                                                  " WHERE Id = :Id",
                                                 {{"Id", qx::db::Value(Id)}});
        const int oldStatus = intOf(old);
        // Any status other than 0 counts as closed and goes to 0; 0 goes to -1.
        const int newStatus = oldStatus != 0 ? 0 : -1;
        // The old status is part of the condition, so the update matches nothing if another user
        // has changed it since the read. NULL needs its own form, because "Status = NULL" is never
        // true in SQL.
        const std::string sql = std::string("UPDATE ") + Kind.Table + " SET Status = :New WHERE Id = :Id AND " +
                                (old.isNull() ? "Status IS NULL" : "Status = :Old");
        TSqlParamValues params{{"New", qx::db::Value(newStatus)}, {"Id", qx::db::Value(Id)}};
        if (!old.isNull()) params.emplace_back("Old", qx::db::Value(oldStatus));
        OwnGlobalTransaction tx(conn);
        // Any count but one leaves before the commit, and the catch below turns it into the
        // message and false.
        if (designerExec(conn, sql, params) != 1) throw std::runtime_error("the row changed meanwhile");
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ShowError("Ошибка при попытке обновить статус по виду справочника");
        WriteErrorLog(std::string("ToggleDefinitionStatus: ") + e.what());
        return false;
    }
}

int CopyDefinition(TShop& Shop, const TDesignerKind& Kind, int Id) {
    if (Id <= 0) throw std::invalid_argument("CopyDefinition: no definition");
    if (!Shop.GenId) throw std::logic_error("CopyDefinition: no id generator");
    TqxSqlConnection& conn = Shop.Connection();
    // The definition and its fields are read before the transaction opens, so a missing definition
    // raises with nothing started.
    const TSelectedRows source =
        SelectRows(conn.Name(), std::string("SELECT * FROM ") + Kind.Table + " WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
    if (source.Empty()) throw std::runtime_error("Справочник не найден");
    const TSelectedRows fields =
        SelectRows(conn.Name(), "SELECT * FROM DefineSprFields WHERE TableName = :TableName AND IdTypeSpr = :IdTypeSpr",
                   {{"TableName", qx::db::Value(std::string(Kind.Kind))}, {"IdTypeSpr", qx::db::Value(Id)}});
    const int newId = Shop.GenId->NextId(Kind.Table);
    const qx::db::Value name = source.Field(0, "NAME");
    // The copy starts open, with status 0, even if the source was closed. Its name loses trailing
    // spaces before the suffix, so "Склад  " becomes "Склад (Копия)".
    TSqlParamValues overrides{{"Id", qx::db::Value(newId)},
                              {"Status", qx::db::Value(0)},
                              {"Name", qx::db::Value((name.isNull() ? std::string() : TrimRight(name.asString())) +
                                                     " (Копия)")}};
    // A copied user report must not share the source's rights branch, so it starts with none;
    // WriteUserReportTreeNode does nothing for 0.
    if (source.IndexOf("IDTREETASK") >= 0) overrides.emplace_back("IdTreeTask", qx::db::Value(0));
    OwnGlobalTransaction tx(conn);
    insertRowCopy(conn, Kind.Table, source, 0, overrides);
    // Each field row takes an id of its own and points to the new definition. The rest, its status
    // included, is copied as read.
    for (size_t r = 0; r < fields.Rows.size(); ++r)
        insertRowCopy(conn, "DefineSprFields", fields, r,
                      {{"Id", qx::db::Value(Shop.GenId->NextId("DefineSprFields"))},
                       {"IdTypeSpr", qx::db::Value(newId)}});
    tx.commit();
    return newId;
}

std::string DefinitionDeleteRefusal(TShop& Shop, const TDesignerKind& Kind, int Id) {
    std::string text;
    // The general reference check comes first, and its own text wins when it gives one.
    // DeleteDefinition does not repeat this check, so a caller has to ask here before deleting.
    if (!Shop.Relation().CanDelete(Kind.Table, Id, text, 0)) return text.empty() ? "есть ссылки на запись" : text;
    if (std::string_view(Kind.Kind) == "MAIN") {
        // The registers name their fields in option lines: read them as lines, so
        // that id 1 is not taken for 12.
        const TSelectedRows rows = SelectRows(Shop.Connection().Name(), "SELECT SettingValues FROM AdditionReestrDoc");
        for (const auto& row : rows.Rows) {
            if (row[0].isNull()) continue;
            const TOptionLines options(row[0].asString());
            // Either option is enough to refuse. The value is compared as a whole number, after
            // trimming.
            for (const char* key : {"IDREESTRFIELDS", "IDREESTRFIELDSINDOC"})
                if (StrToIntSafe(Trim(options.Read(key))) == Id) return "Подключено в дополнительных реестрах документов";
        }
    }
    return {};
}

bool DeleteDefinition(TShop& Shop, const TDesignerKind& Kind, int Id, const std::string& Name) {
    TqxSqlConnection& conn = Shop.Connection();
    try {
        OwnGlobalTransaction tx(conn);
        // The condition on TableName is essential: DefineSprFields serves all kinds, and IdTypeSpr
        // is an id only within one kind's table. Without it, deleting definition 7 of one kind
        // would also take the fields of definition 7 of another.
        designerExec(conn, "DELETE FROM DefineSprFields WHERE IdTypeSpr = :Id AND TableName = :Kind",
                     {{"Id", qx::db::Value(Id)}, {"Kind", qx::db::Value(std::string(Kind.Kind))}});
        designerExec(conn, std::string("DELETE FROM ") + Kind.Table + " WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ShowError("Ошибка при удалении справочника '" + Name + "'");
        WriteErrorLog(std::string("DeleteDefinition: ") + e.what());
        return false;
    }
}

void SetDefinitionSettingGroup(TShop& Shop, const TDesignerKind& Kind, const std::vector<int>& Ids,
                               int IdSettingGroup) {
    TqxSqlConnection& conn = Shop.Connection();
    // One transaction covers the whole list, so either every definition moves or, when an update
    // raises, none does. The exception goes to the caller.
    OwnGlobalTransaction tx(conn);
    for (int id : Ids)
        designerExec(conn, std::string("UPDATE ") + Kind.Table + " SET IdSettingGroup = :Group WHERE Id = :Id",
                     {{"Group", qx::db::Value(IdSettingGroup)}, {"Id", qx::db::Value(id)}});
    tx.commit();
}

void WriteUserReportTreeNode(TShop& Shop, int IdTreeTask, const std::string& Name) {
    if (IdTreeTask <= 0) return;
    TqxSqlConnection& conn = Shop.Connection();
    OwnGlobalTransaction tx(conn);
    // Update first, insert only when no row matched: a renamed report keeps its node, and a new
    // one gets it. The same number serves as Id and TypeOper in both statements.
    const int64_t n = designerExec(conn, "UPDATE TreeTask SET Name = :Name WHERE Parent = 84 AND TypeOper = :Id AND Id = :Id",
                                   {{"Id", qx::db::Value(IdTreeTask)}, {"Name", qx::db::Value(Name)}});
    if (n == 0)
        designerExec(conn,
                     "INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1, Id2) "
                     "VALUES (:Id, 84, :Id, :Name, 0, 0, 0)",
                     {{"Id", qx::db::Value(IdTreeTask)}, {"Name", qx::db::Value(Name)}});
    tx.commit();
}

// ---- event scripts -------------------------------------------------------------------------

const std::vector<TDefinitionScript>& DefinitionScripts() {
    // The order matters, because scripts are saved and checked by position in this list.
    static const std::vector<TDefinitionScript> scripts = {
        {"OnSpaceScript", "pgScriptOnSpace", "Скрипт на добавление записей по пробелу"},
        {"OnActivateScript", "pgScriptOnActivate", "Скрипт на загрузку формы"},
        {"OnCheckErrorScript", "pgScriptOnCheckError", "Скрипт на проверку введенных значений"},
        {"OnWriteDataScript", "pgScriptOnWriteData", "Скрипт на запись данных"},
        {"OnDeleteScript", "pgScriptOnDelete", "Скрипт на удаление данных"},
        {"OnShowReestrScript", "pgScriptOnShowReestr", "Скрипт перед загрузкой реестра"},
        {"OnChangeFocusScript", "pgScriptOnChangeFocus", "Скрипт на смену фокуса"},
    };
    return scripts;
}

std::optional<std::string> NormalizeDefinitionScript(std::string_view Text) {
    std::vector<std::string> lines = TextToLines(Trim(Text));
    while (!lines.empty() && Trim(lines.front()).empty()) lines.erase(lines.begin());
    while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
    if (lines.empty()) return std::nullopt;
    // A text counts as a block only when its first line is exactly "begin" and its last is "end"
    // or "end;", case ignored. "x := 1" therefore becomes three lines, and so does "begin x := 1
    // end" written on one line, since its first line is not a bare "begin".
    bool wrap = UpperCaseRus(Trim(lines.front())) != "BEGIN";
    if (!wrap) {
        const std::string last = UpperCaseRus(Trim(lines.back()));
        wrap = lines.size() == 1 || (last != "END" && last != "END;");
    }
    if (wrap) {
        lines.insert(lines.begin(), "begin");
        lines.push_back("end");
    }
    // A block with nothing in it is no script.
    bool body = false;
    // Looks only between the first and last lines, which are the block's own words by now.
    // "begin", a blank line and "end" have nothing there, so the script counts as absent.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        if (!Trim(lines[i]).empty()) body = true;
    if (!body) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::optional<TScriptCheckError> CheckDefinitionScripts(std::vector<std::string>& Texts,
                                                        const std::vector<std::string>& Known) {
    // All texts are normalised before any is checked, so the caller gets every one of them in
    // stored form even when an early script fails.
    for (size_t i = 0; i < Texts.size(); ++i) {
        const std::optional<std::string> text = NormalizeDefinitionScript(Texts[i]);
        Texts[i] = text.value_or("");
    }
    for (size_t i = 0; i < Texts.size(); ++i) {
        if (Texts[i].empty()) continue;
        TScriptCheckError error;
        error.Index = i;
        // Line and column refer to the normalised text, so an added "begin" counts as its first
        // line. Index is the position in Texts, with skipped empty scripts still counted.
        if (!CheckScriptSyntax(TextToLines(Texts[i]), Known, error.Message, error.Line, error.Column))
            return error;
    }
    return std::nullopt;
}
