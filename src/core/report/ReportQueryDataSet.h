#pragma once

// A report dataset that the template itself holds: a query of the program
// (its statement and the connection it reads on) made and owned by the
// report. Templates keep these in their "Datasets" element and the report
// makes them again when it loads, so a report file carries its data.
//
//   auto* q = report.AddDataset(std::make_unique<TfrQueryDataSet>("Q", "select Id, Name from Goods"));
//   q->ParamExpressions = {{"IdGroup", "G.Id"}};

#include <memory>
#include <string>

#include "core/report/ReportDataset.h"

class TcsQuery;

namespace qx::report {

namespace detail {
// Made before the dataset that reads it.
struct OwnedQuery {
    std::unique_ptr<TcsQuery> query;
    OwnedQuery();
    ~OwnedQuery();
};
} // namespace detail

class TfrQueryDataSet : private detail::OwnedQuery, public TfrDBDataSet {
public:
    // An empty connection name reads on the program's main connection.
    TfrQueryDataSet(std::string name, const std::string& sql, const std::string& databaseName = {});
    ~TfrQueryDataSet() override;
    const std::string& SqlText() const;
    // The connection name as the template gave it (empty: the main one).
    const std::string& DatabaseName() const { return databaseName_; }
    TcsQuery& Query() { return *query; }

private:
    std::string databaseName_;
};

} // namespace qx::report
