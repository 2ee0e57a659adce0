#pragma once

// The check of a document's rows for red stock: stock that the goods of the
// section would go below zero with what all open documents reserve.
//
//   int red = CheckRedKolRows(shop, rows, tableName, move, idDoc, idSection, "*");

#include <functional>
#include <string>

class TShop;
struct Moves;
namespace qx::db {
class LocalTable;
}

// Clears every mark of the local rows, rewrites each row's reservation when
// the kind is outgoing and writes reservations (all in one transaction of
// the main connection, taken back on failure), then marks (Ins = Symbol)
// each row whose stock in IdSection, rounded to 3 decimals, less what open
// documents reserve is below -0.0001. Returns the rows marked. Progress gets
// the count every 50 rows. Errors raise.
int CheckRedKolRows(TShop& Shop, qx::db::LocalTable& Rows, const Moves& Move, int IdDoc, int IdSection,
                    const std::string& Symbol, const std::function<void(int)>& Progress = {});
