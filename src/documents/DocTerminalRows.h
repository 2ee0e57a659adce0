#pragma once

// Goods put into a document without typing: the lines a data-collection
// terminal collected (bar code, quantity and, in one format, price), or the
// rows of another table (goods id and quantity). Both fill rows of the
// document's local rows table with the goods fields and the prices of the
// kind's group; quantities of a goods item already in the table add up.
//
//   FillLabelFromTerminalData(ShopDocOf(shop), rows, move, IdSection, "CenaPrice1");

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShopDoc;
struct Moves;
namespace qx::db {
class DataSet;
}

// Reads the lines of the workstation's data-collection terminal into Lines;
// the number of items of the first line, 0 when nothing was read, below 0
// when no terminal answered. The warehouse orders install it; without them
// no terminal is known.
using TerminalLinesReader = std::function<int(std::vector<std::string>& Lines)>;
TerminalLinesReader SetTerminalLinesReader(TerminalLinesReader Reader);
int ReadTerminalLines(std::vector<std::string>& Lines);

// The items of one terminal line: split at ";", or at "," when the line has
// commas and no semicolon.
std::vector<std::string> SplitTerminalLine(std::string_view Line);

// Turns the terminal's lines into rows of Rows (the local rows table):
// IdSection decides between goods sharing a bar code (the one in stock
// there); CenaField names the LabelCena price that becomes the price of a
// new row (empty: none). Codes that match no goods are shown together at
// the end; a failure stops the rest of the lines, the rows already made
// stay. Returns the number of lines taken.
int FillLabelFromTerminalData(TShopDoc& Doc, qx::db::DataSet& Rows, const Moves& DocMove, int IdSection,
                              std::string_view CenaField);
// Appends one row per row of Source (fields IdLabel and Kol) whose goods
// item exists; returns the number of rows appended.
int FillLabelFromDataSet(TShopDoc& Doc, qx::db::DataSet& Rows, qx::db::DataSet& Source, const Moves& DocMove,
                         std::string_view CenaField);
