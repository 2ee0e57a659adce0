#pragma once

// What a report writer picks names from: the data tree of the designer and
// of the expression editor. It lists the report's datasets (those the
// program bound, the template's own queries and the data objects of its
// pages) with their fields, the report's variables by category, the system
// variables and the registered functions by category with their
// descriptions. A field or function that the report uses but that no longer
// exists is listed as well, marked missing (the designer shows it red).
//
//   for (const DataTreeNode& n : BuildDataTree(report)) show(n.Level, n.Caption, n.Missing);
//   ExpressionCheck c = CheckExpression(report, "[Q.\"NAME\"] + STRLEFT(X, 2)");
//   if (!c.Ok) caretTo(c.Position);          // "Переменная \"X\" не определена"
//
// The check compiles the text as the report's evaluation does, then looks
// up every name and function it uses, so an unknown one is refused at its
// place before the report runs instead of failing while it is built.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::report {

class TfrDataset;
class TfrReport;

struct DataTreeNode {
    enum class Kind { Folder, Dataset, Field, Variable, SystemVariable, Function };
    Kind NodeKind = Kind::Folder;
    int Level = 0;
    std::string Caption;
    // What picking the node inserts into an expression ("[Q.\"NAME\"]", "[DATE]", "STRLEFT(").
    std::string Text;
    // Functions: the sentence of the description; variables: the expression.
    std::string Description;
    std::string Dataset, Field;
    // Fields: the width in characters (0 when the dataset does not say).
    int Size = 0;
    bool Missing = false;
};

// The captions of the tree's top folders.
inline constexpr char kDataTreeData[] = "Данные";
inline constexpr char kDataTreeVariables[] = "Переменные";
inline constexpr char kDataTreeSystem[] = "Системные переменные";
inline constexpr char kDataTreeFunctions[] = "Функции";

std::vector<DataTreeNode> BuildDataTree(TfrReport& report);

// Every dataset the report can walk, each once: the bound ones and its own
// queries, then the data objects of its pages.
std::vector<TfrDataset*> ReportDatasetList(const TfrReport& report);

struct DataTreeField {
    std::string Name;
    int Size = 0;  // characters; 0 unknown
};
// The fields of a dataset; a closed dataset of the program is opened for
// them (read-only, as the report reads it). A dataset that cannot open has none.
std::vector<DataTreeField> DatasetFields(TfrDataset& dataset);

// The memo text that prints a field: "[Q.\"NAME\"]".
std::string FieldExpression(std::string_view dataset, std::string_view field);

// A name or function an expression uses, at its byte offset in the text.
struct ExpressionName {
    std::string Name;
    size_t Offset = 0;
    bool Function = false;
};
std::vector<ExpressionName> ExpressionNames(std::string_view text);

struct ExpressionCheck {
    bool Ok = true;
    // Where the fault is, in characters from 1 (0 when the whole text is at fault).
    int Position = 0;
    std::string Name;
    std::string Message;
};
// The text as an expression of the report: compiled, then every name and
// function looked up.
ExpressionCheck CheckExpression(TfrReport& report, std::string_view text);
// The fault as the editors show it: the message and "(позиция N)" when it has a place.
std::string ExpressionCheckText(const ExpressionCheck& check);

// The "[expression]" parts of a memo's text (a " #format" tail cut off),
// each with the byte offset of its first character.
std::vector<std::pair<std::string, size_t>> MemoExpressionParts(std::string_view text);
// A memo's text: each "[expression]" part checked; Position counts in the whole text.
ExpressionCheck CheckMemoText(TfrReport& report, std::string_view text);

// Whether the report knows a name or function (what the check asks).
bool ReportKnowsName(TfrReport& report, const std::string& name);
bool ReportKnowsFunction(TfrReport& report, const std::string& name);

} // namespace qx::report
