/*
 * Gives a report dataset a query of its own and sets that query's connection and SQL text.
 */
#include "core/report/ReportQueryDataSet.h"

#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"

namespace qx::report {

// Defined here, where TcsQuery is complete, as unique_ptr needs to delete it.
detail::OwnedQuery::OwnedQuery() : query(std::make_unique<TcsQuery>()) {}
detail::OwnedQuery::~OwnedQuery() = default;

TfrQueryDataSet::TfrQueryDataSet(std::string name, const std::string& sql, const std::string& databaseName)
    : TfrDBDataSet(std::move(name), query.get()), databaseName_(databaseName) {
    query->SetDatabaseName(databaseName.empty() ? MainConnectionName : databaseName);
    query->SetSqlText(sql);
}

TfrQueryDataSet::~TfrQueryDataSet() = default;

const std::string& TfrQueryDataSet::SqlText() const { return query->SqlText(); }

} // namespace qx::report
