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

TPreparedStatements::TPreparedStatements(std::string_view DatabaseName) : database_(DatabaseName) {}

TPreparedStatements::~TPreparedStatements() = default;

TSelectedRows TPreparedStatements::Select(const std::string& Sql, const TSqlParamValues& Params) {
    std::unique_ptr<TReadQuery>& q = reads_[Sql];
    if (!q) {
        q = std::make_unique<TReadQuery>();
        q->SetSQLConnection(&ConnectionByName(database_));
        q->SetSQL(Sql);
        q->Prepare();
    }
    q->SetParams(Params);
    return q->OpenRows();
}

void TPreparedStatements::Exec(const std::string& Sql, const TSqlParamValues& Params) {
    std::unique_ptr<TcsExecSQLQuery>& q = execs_[Sql];
    if (!q) {
        q = std::make_unique<TcsExecSQLQuery>();
        q->SetSQLConnection(&ConnectionByName(database_));
        q->SetSQL(Sql);
        q->Prepare();
    }
    q->SetParams(Params);
    q->ExecSQL();
}
