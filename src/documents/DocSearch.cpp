/*
 * Turns the entries of the document search card into SQL conditions with bound parameters. Clauses
 * are joined with AND, and each value goes into Params next to the clause that names it, so text
 * and parameters grow in step. Lists of kinds go through SQLWhereFromCommaString in both condition
 * builders. Nothing is queried here.
 */
#include "documents/DocSearch.h"

#include "core/data/StrProc.h"

namespace {

qx::db::Value dateValue(TDateTime D) { return qx::db::Value(D); }

} // namespace

TSqlCondition DocSearchCondition(const TDocSearchInput& In) {
    TSqlCondition c;
    // A clause that is always there lets each later one start with AND.
    c.Text = "IdMoves > 0";
    const std::string direction = Trim(In.Direction);
    if (!direction.empty()) {
        c.Text += " AND TypeMove = :TypeMove";
        c.Params.push_back({"TypeMove", qx::db::Value(direction)});
    }
    // A minimum date up to 1 January 1901 counts as not set.
    const TDateTime floor = TDateTime::fromDate(1901, 1, 1);
    if (In.Date1 || In.MinDateDocView > floor) {
        TDateTime d = In.Date1 ? In.Date1->datePart() : In.MinDateDocView;
        // Date1 can narrow the period but not open it before the minimum: 10 January against a
        // minimum of 1 March gives 1 March.
        if (d < In.MinDateDocView) d = In.MinDateDocView;
        c.Text += " AND DateDoc >= :Dat1 ";
        c.Params.push_back({"Dat1", dateValue(d)});
    }
    if (In.Date2) {
        c.Text += " AND DateDoc <= :Dat2";
        c.Params.push_back({"Dat2", dateValue(In.Date2->datePart())});
    }
    std::string number = Trim(In.NDoc);
    if (!number.empty()) {
        const std::string w = In.LikeSymbol.empty() ? std::string("%") : In.LikeSymbol;
        // One wildcard typed by the user is cut from each end, so "%123%" counts as 3 characters.
        if (number.compare(0, w.size(), w) == 0) number = number.substr(w.size());
        if (number.size() >= w.size() && number.compare(number.size() - w.size(), w.size(), w) == 0)
            number = number.substr(0, number.size() - w.size());
        // With NDocLength 10, ten characters must match exactly, nine leave room for one more and
        // become a prefix, and any other length is searched anywhere: "123" gives "%123%".
        const int length = Utf8Length(number);
        if (length == In.NDocLength) {
            c.Text += " AND main.NDoc = :NDoc ";
            c.Params.push_back({"NDoc", qx::db::Value(number)});
        } else if (length == In.NDocLength - 1) {
            c.Text += " AND main.NDoc LIKE :NDoc ";
            c.Params.push_back({"NDoc", qx::db::Value(number + w)});
        } else {
            c.Text += " AND main.NDoc LIKE :NDoc ";
            c.Params.push_back({"NDoc", qx::db::Value(w + number + w)});
        }
    }
    if (In.IdMoves > 0) {
        c.Text += " AND IdMoves = :IdMoves ";
        c.Params.push_back({"IdMoves", qx::db::Value(In.IdMoves)});
    }
    if (In.IdType > 0) {
        // The parameter stands twice in the text and is added once.
        c.Text += " AND (IdType1 = :IdType OR IdType2 = :IdType)";
        c.Params.push_back({"IdType", qx::db::Value(In.IdType)});
    }
    if (In.IdSpr > 0) {
        c.Text += " AND (IdSpr1 = :IdSpr OR IdSpr2 = :IdSpr)";
        c.Params.push_back({"IdSpr", qx::db::Value(In.IdSpr)});
    }
    const TSqlCondition kinds = SQLWhereFromCommaString(In.MovesList, "IdMoves", "Moves");
    if (!kinds.Empty()) {
        c.Text += " AND " + kinds.Text;
        c.Params.insert(c.Params.end(), kinds.Params.begin(), kinds.Params.end());
    }
    return c;
}

TSqlCondition DocSearchMovesCondition(const std::string& MovesList, const std::string& Direction) {
    TSqlCondition c;
    c.Text = "((status = 0) or (status is null))";
    const std::string d = Trim(Direction);
    // A blank or "*" direction does not narrow the kinds.
    if (d == "+" || d == "-") {
        c.Text += " AND TypeMove = :TypeMove";
        c.Params.push_back({"TypeMove", qx::db::Value(d)});
    }
    const TSqlCondition kinds = SQLWhereFromCommaString(MovesList, "ID", "Moves");
    if (!kinds.Empty()) {
        c.Text += " AND " + kinds.Text;
        c.Params.insert(c.Params.end(), kinds.Params.begin(), kinds.Params.end());
    }
    return c;
}

bool DocSearchAllowRedKol(int RedKol, bool CheckBoxShown, bool Checked) {
    // With RedKol 2 a hidden box gives false whatever Checked holds.
    return RedKol != 2 || (CheckBoxShown && !Checked);
}
