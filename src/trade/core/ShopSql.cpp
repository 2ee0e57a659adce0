// Statement helpers, the error log and the field catalogue of TShop.

#include "trade/core/Shop.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/FileUtils.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"

namespace {

const std::string kSqlLogStars = "******************";

// Throws on a blob so that execute leaves this one parameter out of the log instead of writing
// binary content into it.
std::string paramText(const qx::db::Value& v) {
    if (v.is<qx::db::Blob>()) throw std::invalid_argument("blob");
    return v.asString();
}

} // namespace

// Decides which parameter values the error log masks. The name is upper-cased and each word may
// stand at any position, so UserPassword is caught by PASS, and Shipping is masked as well because
// it contains PIN. A word added to the list must be in upper case, or it never matches.
bool IsSecretParamName(std::string_view Name) {
    const std::string n = UpperCaseRus(Name);
    for (const char* word : {"PASS", "PSW", "PWD", "SECRET", "KEY", "PIN", "CARDCODE", "TOKEN"})
        if (n.find(word) != std::string::npos) return true;
    return false;
}

bool TShop::ExecSQL(std::string_view SQL) {
    std::string ignored;
    return ExecSQLWithError(SQL, ignored);
}

bool TShop::ExecSQLWithError(std::string_view SQL, std::string& ErrorText) {
    TcsExecSQLQuery q;
    try {
        // Getting the connection can throw before there is a statement to run. That error goes
        // back through ErrorText alone; the error log is written only by execute.
        q.SetSQLConnection(&Connection());
    } catch (...) {
        ErrorText = GetErrorText();
        return false;
    }
    q.SetSQL(std::string(SQL));
    return ExecQueryWithError(&q, ErrorText);
}

bool TShop::ExecQuery(TSQLQuery* Query) { return execute(Query, nullptr, nullptr); }
bool TShop::ExecQuery(TcsQuery* Query) { return execute(nullptr, Query, nullptr); }
bool TShop::ExecQueryWithError(TSQLQuery* Query, std::string& ErrorText) { return execute(Query, nullptr, &ErrorText); }
bool TShop::ExecQueryWithError(TcsQuery* Query, std::string& ErrorText) { return execute(nullptr, Query, &ErrorText); }

// The four public overloads end here with one of the two query pointers set. An exception from the
// statement is turned into false, a log entry and, when asked for, the error text.
bool TShop::execute(TSQLQuery* Query, TcsQuery* CsQuery, std::string* ErrorText) {
    if (ErrorText) ErrorText->clear();
    // Without a query the answer is false while ErrorText, cleared just above, stays empty: an
    // empty text alone does not mean success.
    if (!Query && !CsQuery) return false;
    try {
        if (CsQuery)
            CsQuery->csExecSQL();
        else if (dynamic_cast<TcsExecSQLQuery*>(Query) || dynamic_cast<TcsViewQuery*>(Query))
            Query->ExecSQL();
        return true;
    } catch (...) {
        const std::string error = ReplaceSubStr("SQL Server Error", GetErrorText(), "");
        if (ErrorText) *ErrorText = error;
        std::vector<std::pair<std::string, std::string>> params;
        auto add = [&](const std::string& name, const qx::db::Value& value) {
            // The name is tested before the value is converted, so a secret value is never turned
            // into text. Without this inner handler a blob parameter would throw out of execute,
            // and the statement's own error would go unlogged.
            try {
                params.emplace_back(name, IsSecretParamName(name) ? "*****" : paramText(value));
            } catch (...) {
                // A value without a text form is left out.
            }
        };
        if (CsQuery) {
            for (const qx::db::Param& p : CsQuery->params().items()) add(p.name, p.value);
            logFailedQuery(error, CsQuery->SqlText(), params);
        } else {
            for (const auto& [name, value] : Query->Params()) add(name, value);
            logFailedQuery(error, Query->SQLText(), params);
        }
        return false;
    }
}

void TShop::logFailedQuery(const std::string& ErrorText, const std::string& Sql,
                           const std::vector<std::pair<std::string, std::string>>& Params) const {
    WriteErrorLog(kSqlLogStars + NowToStr() + "  Ошибка при выполнении Query: " + ErrorText);
    WriteErrorLog(Sql);
    std::string line;
    for (const auto& [name, value] : Params) line += "\r\t\tПараметр '" + name + "' : " + value;
    WriteErrorLog(line);
}

// An empty path switches that log off; with both paths set the line goes to both files.
void TShop::WriteErrorLog(const std::string& Line) const {
    if (!MainErrorLogFile.empty()) AppendToLog(MainErrorLogFile, Line);
    if (!ErrorLogFile.empty()) AppendToLog(ErrorLogFile, Line);
}

// ---------------------------------------------------------------------------
// Field catalogue

bool TShop::GetFieldLength(std::string_view TableName, std::string_view FieldName, int& Length) {
    // Length is written only for a string column; on false the caller's value is untouched. Table
    // Goods and field Name give the cache key GOODS_NAME.
    const std::string table = UpperCaseRus(TableName);
    const std::string key = table + "_" + UpperCaseRus(FieldName);
    // A miss loads all columns of the table in one pass, so the next field of the same table needs
    // no query.
    if (fieldTypeCache_->IndexOfKey(key) < 0) {
        try {
            if (!catalogueQuery_) {
                catalogueQuery_ = std::make_unique<TcsViewQuery>();
                catalogueQuery_->SetSQLConnection(&Connection());
                catalogueQuery_->SetSQL(
                    "select t.rdb$type_name, f.rdb$character_length,  r.rdb$field_name, r.rdb$relation_name\n"
                    "from rdb$relation_fields  r\n"
                    "left outer join RDB$FIELDS f on f.rdb$field_name = r.rdb$field_source\n"
                    "left outer join RDB$TYPES t on t.rdb$type = f.rdb$field_type and t.rdb$field_name = "
                    "'RDB$FIELD_TYPE'\n"
                    "where r.rdb$relation_name = :Tablename");
            }
            TcsViewQuery& q = *catalogueQuery_;
            q.close();
            q.ParamByName("Tablename") = qx::db::Value(table);
            q.open();
            for (; !q.eof(); q.next()) {
                // Catalogue names come padded with blanks; untrimmed they would match neither the
                // type names below nor the cache key.
                const std::string type = TrimRight(q.field(0).asString());
                const std::string field = TrimRight(q.field(2).asString());
                std::string code = "?";
                if (type == "VARYING" || type == "TEXT")
                    code = "S;" + std::to_string(q.field(1).asInteger());
                else if (type == "DOUBLE" || type == "FLOAT" || type == "LONG" || type == "SHORT")
                    code = "N";
                else if (type == "TIMESTAMP")
                    code = "D";
                else if (type == "BOOLEAN")
                    code = "B";
                fieldTypeCache_->SetString(table + "_" + UpperCaseRus(field), code);
            }
            q.close();
        } catch (...) {
            // The error is not reported: the second look for the key decides the result, and a
            // later call tries the catalogue again.
            if (catalogueQuery_) catalogueQuery_->close();
        }
        if (fieldTypeCache_->IndexOfKey(key) < 0) return false;
    }
    // A VARCHAR(100) column is cached as S;100, and substr(2) gives 100. The other codes carry no
    // length.
    const std::string value = fieldTypeCache_->GetString(key);
    if (value.empty() || value[0] != 'S') return false;
    Length = StrToIntSafe(value.substr(2));
    return true;
}

bool TShop::GetFieldLengthByName(std::string_view Name, int& Length) {
    // The dot wins over the underscore, and the search starts at 1 so that the table part is not
    // empty. GOODS_NAME gives GOODS and NAME; a table with an underscore in its name has to be
    // passed with the dot.
    size_t split = Name.find('.', 1);
    if (split == std::string_view::npos) split = Name.find('_', 1);
    if (Name.empty() || split == std::string_view::npos) return false;
    return GetFieldLength(UpperCaseRus(Name.substr(0, split)), UpperCaseRus(Name.substr(split + 1)), Length);
}

const std::vector<TCatalogueField>& TShop::CachedTableFields(std::string_view TableName) {
    TqxSqlConnection& conn = Connection();
    // A changed generation means the connection was made anew, so lists read through the earlier
    // one are dropped before the lookup.
    if (conn.ConnectGeneration() != tableFieldsGeneration_) {
        tableFields_.clear();
        tableFieldsGeneration_ = conn.ConnectGeneration();
    }
    const std::string table = UpperCaseRus(Trim(TableName));
    auto it = tableFields_.find(table);
    // The returned reference points into this cache: it ends when ClearFieldLengthCache erases the
    // table or a new generation clears everything.
    if (it == tableFields_.end()) it = tableFields_.emplace(table, CatalogueFields(conn, table)).first;
    return it->second;
}

void TShop::ClearFieldLengthCache(std::string_view TableName) {
    tableFields_.erase(UpperCaseRus(Trim(TableName)));
    const std::string prefix = UpperCaseRus(TableName) + "_";
    // Counting down keeps the indexes still to be visited valid after a deletion.
    for (int i = fieldTypeCache_->Count() - 1; i >= 0; --i)
        if (UpperCaseRus(fieldTypeCache_->NameAt(i)).starts_with(prefix)) fieldTypeCache_->Delete(i);
}
