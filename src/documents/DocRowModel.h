#pragma once

// The calculation model of a document in the row calculation: before the
// model is asked, it sees the row's values as just computed (DOC.<field>),
// so the row gives the same result whether its fields are written or its
// results go into parameters.
//
//   TDocRowCalc extra;
//   if (IdModelCalc > 0 && Model) extra.Model = ModelCalcRowHook(*Model, Rows, "IdRow");
//   doc.CalcRow(Rows, nullptr, date, move, isNP, extra, false, useNDS, changed);

#include "documents/DocRowCalc.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TModelCalc;
class TqxSqlConnection;
namespace qx::db {
class DataSet;
}

// The model selects the row (its KeyField: "IdRow" of a local table, else
// "Id"), recalculates everything and, when it has an automatic script,
// hands back the DOC.CENA, DOC.NDS and DOC.SUMMANDS the script set.
std::function<void(const TDocRow& Row, std::map<std::string, Variant>& Results)>
ModelCalcRowHook(TModelCalc& Model, qx::db::DataSet& Rows, std::string KeyField);

// After the document and its rows are written: the model keeps the value
// sets of the rows that stay (KeptRows, ids as text; the header's set
// always stays), stores its values and runs its update statements, all in
// one transaction of the connection. False with Error when any of it
// failed; the transaction is then rolled back and the stored values are
// those from before.
bool StoreModelCalcValues(TModelCalc& Model, TqxSqlConnection& Connection, const std::vector<std::string>& KeptRows,
                          std::string& Error);
