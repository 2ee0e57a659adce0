#pragma once

// Statements of the business object's connection with bound parameters,
// for services that want a positioned query or a count of rows changed.
// Both run in the connection's global transaction when one is open.

#include "core/data/CommonSql.h"
#include "core/data/csViewQuery.h"
#include "trade/core/Shop.h"

#include <memory>
#include <string>

// The open query.
inline std::unique_ptr<TcsViewQuery> OpenShopQuery(TShop& Shop, const std::string& Sql, const TSqlParamValues& Params) {
    auto q = std::make_unique<TcsViewQuery>();
    q->SetSQLConnection(&Shop.Connection());
    q->SetSQL(Sql);
    for (const auto& [name, value] : Params) q->ParamByName(name) = value;
    q->open();
    return q;
}

// The rows the statement changed.
inline int64_t ExecShopSql(TShop& Shop, const std::string& Sql, const TSqlParamValues& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}
