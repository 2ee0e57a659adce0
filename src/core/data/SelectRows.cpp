#include "core/data/SelectRows.h"

#include "core/data/qxSQLQuery.h"

TSelectedRows SelectRows(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&ConnectionByName(DatabaseName));
    q.SetSQL(std::string(Sql));
    q.SetParams(Params);
    return q.OpenRows();
}

void ExecStatement(std::string_view DatabaseName, std::string_view Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&ConnectionByName(DatabaseName));
    q.SetSQL(std::string(Sql));
    q.SetParams(Params);
    q.ExecSQL();
}
