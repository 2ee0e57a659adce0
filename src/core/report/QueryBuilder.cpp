#include "core/report/QueryBuilder.h"

#include "core/data/CommonSql.h"
#include "platform/db/SqlText.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <stdexcept>

namespace qx::report {

namespace {
std::string upper(const std::string& s) { return qx::os::upperRus(s); }
} // namespace

QueryBuilderModel::QueryBuilderModel(TqxSqlConnection& connection) : connection_(connection) {}

std::vector<std::string> QueryBuilderModel::CatalogueTables() const { return CatalogueTableNames(connection_, true); }

std::vector<std::string> QueryBuilderModel::CatalogueFields(const std::string& table) const {
    std::vector<std::string> names;
    for (const TCatalogueField& f : ::CatalogueFields(connection_, upper(table))) names.push_back(f.Name);
    return names;
}

bool QueryBuilderModel::known(const std::string& table, const std::string& field) const {
    if (std::find(tables_.begin(), tables_.end(), upper(table)) == tables_.end()) return false;
    const auto fields = CatalogueFields(table);
    return std::find(fields.begin(), fields.end(), upper(field)) != fields.end();
}

bool QueryBuilderModel::AddTable(const std::string& table) {
    const std::string t = upper(table);
    if (std::find(tables_.begin(), tables_.end(), t) != tables_.end()) return false;
    const auto all = CatalogueTables();
    if (std::find(all.begin(), all.end(), t) == all.end()) return false;
    tables_.push_back(t);
    return true;
}

void QueryBuilderModel::RemoveTable(const std::string& table) {
    const std::string t = upper(table);
    std::erase(tables_, t);
    std::erase_if(fields_, [&](const FieldRef& f) { return f.Table == t; });
    std::erase_if(joins_, [&](const Join& j) { return j.Left.Table == t || j.Right.Table == t; });
    std::erase_if(conditions_, [&](const Condition& c) { return c.Field.Table == t; });
    std::erase_if(orders_, [&](const Order& o) { return o.Field.Table == t; });
}

bool QueryBuilderModel::TickField(const std::string& table, const std::string& field, bool on) {
    if (!known(table, field)) return false;
    const FieldRef f{upper(table), upper(field)};
    const auto at = std::find(fields_.begin(), fields_.end(), f);
    if (on && at == fields_.end()) fields_.push_back(f);
    if (!on && at != fields_.end()) fields_.erase(at);
    return true;
}

bool QueryBuilderModel::Ticked(const std::string& table, const std::string& field) const {
    return std::find(fields_.begin(), fields_.end(), FieldRef{upper(table), upper(field)}) != fields_.end();
}

bool QueryBuilderModel::AddJoin(const std::string& leftTable, const std::string& leftField, const std::string& rightTable,
                                const std::string& rightField) {
    if (upper(leftTable) == upper(rightTable) || !known(leftTable, leftField) || !known(rightTable, rightField)) return false;
    joins_.push_back({{upper(leftTable), upper(leftField)}, {upper(rightTable), upper(rightField)}});
    return true;
}

const std::vector<std::string>& QueryBuilderModel::Operators() {
    static const std::vector<std::string> ops{"=", "<>", "<", "<=", ">", ">=", "LIKE", "STARTING WITH"};
    return ops;
}

bool QueryBuilderModel::AddCondition(const std::string& table, const std::string& field, const std::string& op,
                                     const std::string& param) {
    const auto& ops = Operators();
    if (!known(table, field) || std::find(ops.begin(), ops.end(), op) == ops.end() || !qx::db::isPlainIdentifier(param))
        return false;
    conditions_.push_back({{upper(table), upper(field)}, op, param});
    return true;
}

bool QueryBuilderModel::AddOrder(const std::string& table, const std::string& field, bool descending) {
    if (!known(table, field)) return false;
    orders_.push_back({{upper(table), upper(field)}, descending});
    return true;
}

std::string QueryBuilderModel::column(const FieldRef& f) const {
    return CheckedTableName(connection_, f.Table) + "." + CheckedFieldName(connection_, f.Table, f.Field);
}

std::string QueryBuilderModel::Sql() const {
    if (tables_.empty()) return {};
    std::string sql = "select ";
    if (fields_.empty()) {
        for (size_t i = 0; i < tables_.size(); ++i) sql += (i ? ", " : "") + CheckedTableName(connection_, tables_[i]) + ".*";
    } else {
        for (size_t i = 0; i < fields_.size(); ++i) sql += (i ? ", " : "") + column(fields_[i]);
    }
    sql += "\nfrom " + CheckedTableName(connection_, tables_.front());
    // Each further table joins the ones before it on the joins drawn between
    // them; one with none is a cross join.
    for (size_t i = 1; i < tables_.size(); ++i) {
        std::string on;
        for (const Join& j : joins_) {
            const auto before = [&](const std::string& t) {
                return std::find(tables_.begin(), tables_.begin() + static_cast<long>(i), t) != tables_.begin() + static_cast<long>(i);
            };
            const bool leftHere = j.Left.Table == tables_[i] && before(j.Right.Table);
            const bool rightHere = j.Right.Table == tables_[i] && before(j.Left.Table);
            if (leftHere || rightHere) on += (on.empty() ? "" : " and ") + column(j.Left) + " = " + column(j.Right);
        }
        sql += on.empty() ? "\ncross join " + CheckedTableName(connection_, tables_[i])
                          : "\njoin " + CheckedTableName(connection_, tables_[i]) + " on " + on;
    }
    for (size_t i = 0; i < conditions_.size(); ++i)
        sql += (i ? "\n  and " : "\nwhere ") + column(conditions_[i].Field) + " " + conditions_[i].Operator + " :" +
               conditions_[i].Param;
    for (size_t i = 0; i < orders_.size(); ++i)
        sql += (i ? ", " : "\norder by ") + column(orders_[i].Field) + (orders_[i].Descending ? " desc" : "");
    return sql;
}

} // namespace qx::report
