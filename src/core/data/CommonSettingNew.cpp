/*
 * Builds the settings editor's statements and the texts its grid shows. Table names pass through
 * checkedTable, and section and group values are bound as parameters, while a filter is pasted in
 * as SQL text. The query builders only return text with parameters for the caller to run; the
 * section delete runs its own statement and marks the store changed.
 */
#include "core/data/CommonSettingNew.h"

#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"

namespace {

// Adds the parameter only when the text names it: a group below 1 is matched by constants alone,
// so 0 and NULL both count as "no group". The caller must append the text to the statement that
// receives Params.
std::string groupCondition(int IdSettingGroup, TSqlParamValues& Params) {
    if (IdSettingGroup < 1) return "(IdSettingGroup = 0 or IdSettingGroup is null)";
    Params.emplace_back("IdSettingGroup", qx::db::Value(IdSettingGroup));
    return "IdSettingGroup = :IdSettingGroup";
}

std::string checkedTable(const TcsCommonSetting& Store) {
    return CheckedTableName(ConnectionByName(Store.DatabaseName), Store.TableName());
}

} // namespace

TSqlCondition SettingSectionsQuery(const TcsCommonSetting& Store, std::string_view Section, int IdSettingGroup,
                                   std::string_view Filter) {
    TSqlCondition q;
    const std::string table = checkedTable(Store);
    if (Trim(Section).empty()) {
        q.Text = "SELECT Distinct Section from " + table + "\nwhere\n";
    } else {
        q.Text = "SELECT DISTINCT Section FROM " + table + " WHERE Section = :Section\n and \n";
        q.Params.emplace_back("Section", qx::db::Value(UpperCaseRus(Section)));
    }
    // The filter is joined as written, without brackets, so one with a top-level OR has to bring
    // its own.
    if (!Trim(Filter).empty()) q.Text += std::string(Filter) + " and \n";
    q.Text += groupCondition(IdSettingGroup, q.Params) + "\nOrder By Section";
    return q;
}

TSqlCondition SettingRowsQuery(const TcsCommonSetting& Store, int IdSettingGroup, std::string_view Filter) {
    TSqlCondition q;
    q.Text = "SELECT * FROM " + checkedTable(Store) + "\nWHERE Section=:Section\n";
    // Only the group is bound here; :Section stays open until the caller sets it.
    q.Params.emplace_back("IdSettingGroup", qx::db::Value(IdSettingGroup));
    if (IdSettingGroup < 1) q.Text += " and (IdSettingGroup = :IdSettingGroup or IdSettingGroup is null)\n";
    else q.Text += " and IdSettingGroup = :IdSettingGroup\n";
    if (!Trim(Filter).empty()) q.Text += " and " + std::string(Filter) + "\n";
    q.Text += "ORDER BY VarNote";
    return q;
}

bool DeleteSettingSection(TcsCommonSetting& Store, std::string_view Section, int IdSettingGroup,
                          std::string_view Filter, std::string& Error) {
    Error.clear();
    // An empty section is refused before any SQL is built, and Error stays empty in this case.
    if (Trim(Section).empty()) return false;
    TSqlParamValues params{{"Section", qx::db::Value(std::string(Section))}};
    std::string sql;
    try {
        sql = "DELETE FROM " + checkedTable(Store) + " WHERE Section = :Section";
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    if (!Trim(Filter).empty()) sql += " and " + std::string(Filter);
    sql += " and " + groupCondition(IdSettingGroup, params);
    // One statement: the rows of the section go together or not at all.
    if (!CommonQuery(Store.DatabaseName, sql, params)) {
        Error = "Раздел не удален";
        return false;
    }
    Store.Changed = true;
    return true;
}

std::string SettingDisplayText(std::optional<int> VarType, const std::optional<std::string>& VarText,
                               const std::optional<std::string>& VarValue) {
    if (VarType && VarText) {
        // Kinds 6, 7 and 8 (list, table, set) return their text even when it is empty, so the grid
        // shows a blank rather than the stored value.
        if (!VarText->empty() || *VarType == 6 || *VarType == 7 || *VarType == 8) return *VarText;
    }
    if (!VarValue) return {};
    // The constant length keeps the grid from showing how long the password is.
    if (VarType && *VarType == 13) return std::string(21, '*');
    return *VarValue;
}

std::string SettingMemoVarText(const std::vector<std::string>& Lines) {
    if (Lines.empty()) return {};
    return Lines.size() >= 2 ? Lines.front() + " ..." : Lines.front();
}

const std::vector<std::string>& SettingKindNames() {
    // A name's position is its kind number, counted from 0: the list value is 6 and the password
    // 13, the numbers SettingDisplayText tests. Inserting or reordering names would break that
    // match.
    static const std::vector<std::string> names = {
        "Логический",          "Строка",               "Целое число",          "Денежный формат",
        "Дробное число",       "Дата",                 "Значение из списка",   "Значение из таблицы",
        "Множество из таблицы", "Многострочный текст", "Формула",              "Цвет",
        "Время",               "Пароль"};
    return names;
}
