#pragma once

// The members scripts call on the program's queries and the class library's
// dataset classes: TcsQuery, TcsBDEQuery, TcsViewQuery, TcsExecSQLQuery,
// client datasets and memory tables (made by Create, saved to and loaded
// from the XML data packet), field definitions, the local database and the
// program's connection.
//
//   Q := TcsQuery.Create(nil);
//   Q.DatabaseName := MainDatabaseName;
//   Q.SQL.Text := 'select * from Doc where IdMain = :IdMain';
//   Q.ParamByName('IdMain').AsInteger := 15;
//   Q.Open; Q.Append;          // Kol and Cena start as 0, not null
//
//   C := TClientDataSet.Create(nil);
//   C.FieldDefs.Add('Code', ftString, 20, False); C.CreateDataSet;
//   C.AddIndex('ByCode', 'Code', [ixUnique], '', '', 0); C.IndexName := 'ByCode';

#include <memory>

namespace qx::db {
class ClientDataSet;
}
namespace qx::script {
class Unit;
}

void RegisterDataClassMembers(qx::script::Unit& u);

// The in-memory dataset scripts make as TClientDataSet or TkbmMemTable: a
// client dataset whose unique indexes refuse a second record with the same key.
std::unique_ptr<qx::db::ClientDataSet> NewScriptClientDataSet();
