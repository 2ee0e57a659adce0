#include "ui/base/csListIdGrid.h"

#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"

#include <stdexcept>

namespace {

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string likeSymbol() { return GlobalLikeSymbol.empty() ? std::string("%") : GlobalLikeSymbol; }

// A comma list of field names ("CODE,NAME"), each checked against the catalogue.
std::string checkedFieldList(TqxSqlConnection& c, const std::string& table, std::string_view fields) {
    std::string out;
    size_t start = 0;
    while (start <= fields.size()) {
        size_t comma = fields.find(',', start);
        if (comma == std::string_view::npos) comma = fields.size();
        std::string name = Trim(fields.substr(start, comma - start));
        start = comma + 1;
        if (name.empty()) continue;
        if (!out.empty()) out += ", ";
        out += CheckedFieldName(c, table, name);
    }
    if (out.empty()) throw std::invalid_argument("Не задано поле сортировки списка");
    return out;
}

} // namespace

TSqlCondition ListIdRowsQuery(const TListIdSource& Source, std::string_view List) {
    TqxSqlConnection& c = ConnectionByName(Source.DatabaseName);
    std::string table = CheckedTableName(c, Source.TableName);
    TSqlCondition out;
    out.Text = "SELECT *\nFROM " + table + "\n";
    TSqlCondition where = SQLWhereFromCommaString(List, CheckedFieldName(c, Source.TableName, "ID"));
    if (where.Empty()) {
        out.Text += "WHERE 1 = 0\n";
    } else {
        out.Text += "WHERE " + where.Text + "\n";
        out.Params = where.Params;
    }
    const std::string& order = Source.FieldCode.empty() ? Source.FieldName : Source.FieldCode;
    out.Text += "ORDER BY " + CheckedFieldName(c, Source.TableName, order);
    return out;
}

TSqlCondition BuildListQuery(const TListIdSource& Source, std::string_view SortField, std::string_view SearchText) {
    TqxSqlConnection& c = ConnectionByName(Source.DatabaseName);
    std::string table = CheckedTableName(c, Source.TableName);
    std::string sort = Trim(SortField);
    if (sort.empty()) sort = Trim(Source.DefaultOrder);
    if (sort.empty()) sort = Source.FieldName;

    const std::string wildcard = likeSymbol();
    std::string search = UpperCaseRus(SearchText);
    if (!Trim(search).empty() && !endsWith(search, wildcard)) search += wildcard;

    TSqlCondition out;
    std::string condition = Source.FilterText;
    if (!Trim(search).empty()) {
        std::string field = sort;
        if (auto comma = field.find(','); comma != std::string::npos && comma >= 1) field = field.substr(0, comma);
        field = UpperCaseRus(Trim(field));
        for (const TCatalogueField& f : CatalogueFields(c, Source.TableName))
            if (f.Name == field && f.CharLength == 0) field = UpperCaseRus(Source.FieldName);
        if (!field.empty()) {
            if (!Trim(condition).empty()) condition += " AND ";
            condition += " Upper(" + CheckedFieldName(c, Source.TableName, field) + ") LIKE :SearchText";
            out.Params.emplace_back("SearchText", qx::db::Value(ReplaceSubStr("*", search, wildcard)));
        }
    }
    out.Text = "SELECT * FROM " + table + "\n";
    if (!Trim(condition).empty()) out.Text += "WHERE " + condition + "\n";
    out.Text += "ORDER BY " + checkedFieldList(c, Source.TableName, sort);
    return out;
}

bool WriteListIdToField(std::string_view List, qx::db::Field& Field) {
    if (qx::db::isBlobType(Field.type())) {
        Field.setAsString(List);
        return true;
    }
    int length = Utf8Length(List);
    if (Field.type() == qx::db::FieldType::String && Field.size() > 0 && Field.size() < length) {
        ShowWarning("Длина поля <" + Field.name() + "> " + std::to_string(Field.size()) + ". \nДлина списка " +
                    std::to_string(length) + ". Список не сохранен: он не помещается в поле");
        return false;
    }
    Field.setAsString(List);
    return true;
}

IdList SelectAllListIds(const TListIdSource& Source) {
    TSqlCondition q = BuildListQuery(Source, "", "");
    TcsQuery query;
    query.SetDatabaseName(Source.DatabaseName);
    query.SetSqlText(q.Text);
    q.ApplyTo(query.params());
    query.open();
    IdList ids;
    for (query.first(); !query.eof(); query.next()) ids.Add(query["ID"].asInteger());
    query.close();
    return ids;
}
