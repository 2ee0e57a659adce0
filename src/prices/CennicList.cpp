/*
 * Keeps the price-tag list in a local working table and builds the SQL of the goods grid it is
 * marked from. The marking methods write single rows of cennic by goods id; PreparePrint reads the
 * list through Rows and expands it into CennicPrint inside one transaction. CreateTables has to
 * run before the other methods, because they name the tables without checking for them. The query
 * builder touches no database: it returns text and parameters together, and the column names given
 * in the options pass a plain-name check first, while ids and search text are bound.
 */
#include "prices/CennicList.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/SqlText.h"

#include <cctype>
#include <cmath>

namespace {

using qx::db::Value;

// "ALIAS.COLUMN" of plain names (what the window's sort and search lists
// give); anything else is refused.
bool plainQualified(const std::string& Name) {
    const size_t dot = Name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= Name.size()) return false;
    return qx::db::isPlainIdentifier(Name.substr(0, dot)) && qx::db::isPlainIdentifier(Name.substr(dot + 1));
}

// Splits the list at commas and keeps the items that are ALIAS.COLUMN with an optional DESC.
// Others are dropped without an error, so "L.Code desc, 1, LabelCena.Cena_R" becomes "L.Code DESC,
// LabelCena.Cena_R"; when nothing is left the goods are ordered by name.
std::string checkedOrderBy(const std::string& OrderBy) {
    std::string out, item;
    auto flush = [&] {
        std::string t = Trim(item);
        item.clear();
        if (t.empty()) return;
        std::string upper = UpperCaseRus(t), suffix;
        if (upper.size() > 5 && upper.compare(upper.size() - 5, 5, " DESC") == 0) {
            suffix = " DESC";
            t = Trim(t.substr(0, t.size() - 5));
        }
        if (plainQualified(t)) out += (out.empty() ? "" : ", ") + t + suffix;
    };
    for (char c : OrderBy) {
        if (c == ',')
            flush();
        else
            item += c;
    }
    flush();
    return out.empty() ? "L.FullName_IND" : out;
}

Value money(Currency C) { return Value(C); }

qx::db::Params P(std::initializer_list<std::pair<const char*, Value>> Items) {
    qx::db::Params p;
    for (const auto& [name, value] : Items) p.set(name, value);
    return p;
}

}  // namespace

TCennicList::TCennicList(qx::db::LocalDatabase& Db) : db_(Db) {}

void TCennicList::CreateTables() {
    // Each table has its own try, so one that can't be dropped doesn't keep the other from being
    // dropped.
    for (const char* t : {"CennicPrint", "cennic"}) try {
            if (db_.tableExists(t)) db_.dropTable(t);
        } catch (const std::exception&) {
            // Reported just below when the table is still there.
            LogSwallowedError(std::string("the local table ") + t + " could not be dropped");
        }
    // Makes one table and returns true when this call made it. A table that survived the drop is
    // left with its rows and gives false, so its indexes aren't made a second time.
    auto make = [this](const char* Name, const char* Sql, bool ErrorBox) {
        if (db_.tableExists(Name)) {
            ShowInfo("Ошибка при попытке удалить временные файлы");
            return false;
        }
        try {
            db_.execSql(Sql);
        } catch (const std::exception&) {
            LogSwallowedError(std::string("the local table ") + Name + " could not be made");
        }
        if (!db_.tableExists(Name)) {
            if (ErrorBox)
                ShowError("Ошибка при попытке создать временные файлы");
            else
                ShowInfo("Ошибка при попытке создать временные файлы");
            return false;
        }
        return true;
    };
    if (make("cennic",
             "CREATE TABLE cennic (id INTEGER, FullName CHAR(200), Code CHAR(13), Kol INTEGER, Cena_R NUMERIC(19, 2), "
             "Ins CHAR(1), PRIMARY KEY (id))",
             true)) {
        db_.execSql("CREATE INDEX FullName ON cennic (FullName)");
        db_.execSql("CREATE INDEX Code ON cennic (Code)");
    }
    // The tag number id starts again at 1 for each goods item, so the key needs idLabel beside it.
    make("CennicPrint",
         "CREATE TABLE CennicPrint (id INTEGER, idLabel INTEGER, FullName CHAR(200), Code CHAR(13), IdShop INTEGER, "
         "Cena_R NUMERIC(19, 2), PRIMARY KEY (id, idLabel))",
         false);
}

// Updates first and inserts when no row was touched, so an item has one row however often it is
// marked. Kol is absent from the UPDATE, which is how a marked item keeps its number of tags.
void TCennicList::Mark(const TCennicGoods& G) {
    if (G.Id <= 0) return;
    if (db_.execSql("UPDATE cennic SET FullName = :FullName, Code = :Code, Cena_R = :Cena WHERE id = :Id",
                    P({{"FullName", Value(G.FullName)},
                       {"Code", Value(G.Code)},
                       {"Cena", money(G.Price)},
                       {"Id", Value(G.Id)}})) == 0)
        db_.execSql("INSERT INTO cennic (id, FullName, Code, Kol, Cena_R) VALUES (:Id, :FullName, :Code, 1, :Cena)",
                    P({{"Id", Value(G.Id)},
                       {"FullName", Value(G.FullName)},
                       {"Code", Value(G.Code)},
                       {"Cena", money(G.Price)}}));
}

// Truncation goes towards zero, so 0.9 becomes 0 and removes the item, while 2.9 stores 2.
void TCennicList::SetKol(const TCennicGoods& G, double V) {
    if (G.Id <= 0) return;
    const int kol = static_cast<int>(std::trunc(V));
    if (kol == 0) {
        Delete(G.Id);
        return;
    }
    // Mark makes sure the row exists and has the present name, code and price; the UPDATE then
    // replaces the number, including the 1 a new row starts with.
    Mark(G);
    db_.execSql("UPDATE cennic SET Kol = :Kol WHERE id = :Id", P({{"Kol", Value(kol)}, {"Id", Value(G.Id)}}));
}

// Works from the id alone, so name, code and price in the row stay as they were when it was
// marked. An id that isn't in the list changes nothing.
void TCennicList::SetRowKol(int Id, double V) {
    const int kol = static_cast<int>(std::trunc(V));
    if (kol == 0)
        Delete(Id);
    else
        db_.execSql("UPDATE cennic SET Kol = :Kol WHERE id = :Id", P({{"Kol", Value(kol)}, {"Id", Value(Id)}}));
}

// Leaves an existing row wholly untouched, its Ins flag included, and returns true when a row was
// added. Invert relies on both: the flag on old rows and the missing flag on new ones.
bool TCennicList::AddIfMissing(const TCennicGoods& G) {
    if (G.Id <= 0) return false;
    if (db_.selectValue("SELECT COUNT(*) FROM cennic WHERE id = :Id", P({{"Id", Value(G.Id)}})).asInt64() > 0)
        return false;
    db_.execSql(
        "INSERT INTO cennic (id, FullName, Code, Kol, Cena_R) VALUES (:Id, :FullName, :Code, 1, :Cena)",
        P({{"Id", Value(G.Id)}, {"FullName", Value(G.FullName)}, {"Code", Value(G.Code)}, {"Cena", money(G.Price)}}));
    return true;
}

void TCennicList::Delete(int Id) { db_.execSql("DELETE FROM cennic WHERE id = :Id", P({{"Id", Value(Id)}})); }

void TCennicList::Clear() { db_.execSql("DELETE FROM cennic"); }

// Flags the present rows through Ins, adds the goods that have no row, then deletes the flagged
// ones. With 1 and 2 marked and a list of 2, 3, 4: both rows get the flag, 2 is found and skipped,
// 3 and 4 come in with Ins null, and the delete leaves 3 and 4.
void TCennicList::Invert(const std::vector<TCennicGoods>& List) {
    db_.startTransaction({"cennic"});
    try {
        db_.execSql("UPDATE cennic SET Ins = '1'");
        for (const TCennicGoods& g : List) AddIfMissing(g);
        db_.execSql("DELETE FROM cennic WHERE Ins = '1'");
        db_.commit();
    } catch (...) {
        // Brings back the old marks after a failure part way, when flagged and new rows would
        // otherwise stand side by side; the caller still gets the exception.
        db_.rollback();
        throw;
    }
}

// Writes Kol rows for each item. Item 7 with Kol 2 and item 9 with Kol 1 give (1, 7), (2, 7), (1,
// 9) as id and idLabel, and the result is 3. A row with Kol below 1 gives no tag.
int TCennicList::PreparePrint(int IdShop) {
    int printed = 0;
    db_.startTransaction({"cennic", "CennicPrint"});
    try {
        db_.execSql("DELETE FROM CennicPrint");
        // Rows returns a finished vector, so no cursor on cennic is open while the tags are
        // written.
        for (const TCennicRow& r : Rows())
            for (int n = 1; n <= r.Kol; ++n) {
                db_.execSql(
                    "INSERT INTO CennicPrint (id, idLabel, FullName, Code, IdShop, Cena_R) "
                    "VALUES (:N, :IdLabel, :FullName, :Code, :IdShop, :Cena)",
                    P({{"N", Value(n)},
                       {"IdLabel", Value(r.Id)},
                       {"FullName", Value(r.FullName)},
                       {"Code", Value(r.Code)},
                       {"IdShop", Value(IdShop)},
                       {"Cena", money(r.Price)}}));
                ++printed;
            }
        db_.commit();
    } catch (...) {
        db_.rollback();
        throw;
    }
    return printed;
}

std::vector<TCennicRow> TCennicList::Rows() const {
    std::vector<TCennicRow> rows;
    // The id settles the order among goods of the same name, so repeated prints come out alike.
    auto cursor = db_.openCursor("SELECT id, FullName, Code, Kol, Cena_R FROM cennic ORDER BY FullName, id", {});
    std::vector<Value> r;
    while (cursor->fetch(r)) {
        TCennicRow row;
        row.Id = static_cast<int>(r[0].asInt64());
        row.FullName = r[1].isEmpty() ? "" : TrimRight(r[1].asString());
        row.Code = r[2].isEmpty() ? "" : TrimRight(r[2].asString());
        row.Kol = r[3].isEmpty() ? 0 : static_cast<int>(r[3].asInt64());
        row.Price = r[4].isEmpty() ? Currency() : Currency::fromRaw(r[4].asScaled4());
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> CennicSortReplaces(int PriceColumns) {
    std::vector<std::string> r = {"Label_FullName=L.FullName_IND", "Label_Code=L.Code",       "Label_BarCode=L.BarCode",
                                  "Label_LargeKoef=L.LargeKoef",   "Label_NDS=L.NDS",         "Label_NP=L.NP",
                                  "Label_Ed=L.Ed",                 "Label_Status=L.Status",   "Label_IdCategory=L.IdCategory"};
    for (int n = 1; n <= PriceColumns; ++n)
        r.push_back("LabelCena_CenaPrice" + std::to_string(n) + "=LabelCena.CenaPrice" + std::to_string(n));
    for (const char* c : {"LabelCena_Cena_R=LabelCena.Cena_R", "LabelCena_LastCena_P=LabelCena.LastCena_P",
                          "LabelCena_IdLastCurrency=LabelCena.IdLastCurrency"})
        r.push_back(c);
    // Runs before the Kart_ entries are added, so those keep their mixed case.
    for (std::string& line : r) line = UpperCaseRus(line);
    for (const char* c : {"Kart_NameLabel=L.FullName_IND", "Kart_CodeLabel=L.Code", "Kart_BarCode=L.BarCode",
                          "Kart_LargeKoef=L.LargeKoef"})
        r.push_back(c);
    return r;
}

std::string CennicPriceField(int Choice) {
    if (Choice == 0) return "CENA_R";
    if (Choice == 1) return "LastCena_P";
    if (Choice == 2) return {};
    // Choices 0 to 2 are the fixed ones, so the price columns start at 3: 3 gives CenaPrice1 and 5
    // gives CenaPrice3.
    return "CenaPrice" + std::to_string(Choice - 2);
}

TSqlCondition CennicGoodsQuery(const TCennicQueryOptions& O) {
    TSqlCondition q;
    const std::string price = qx::db::isPlainIdentifier(O.PriceField) ? O.PriceField : std::string();
    const std::string orderBy = checkedOrderBy(O.OrderBy);
    std::string searchField = UpperCaseRus(Trim(O.SearchField));
    if (!plainQualified(searchField)) searchField = "L.FULLNAME_IND";
    // These three columns are compared as they stand; another column is wrapped in Upper to match
    // the uppercased text.
    const bool plainSearch = searchField == "L.FULLNAME_IND" || searchField == "L.CODE" || searchField == "L.BARCODE";
    const bool labelIn = O.FilterOn && UpperCaseRus(O.Filter.Text).find("LABELIN.IDSPR", 1) != std::string::npos;
    // LabelCena must stand in FROM when the sort or the filter names it. Otherwise the price comes
    // from a subselect in the column list and the FROM stays shorter.
    const bool join =
        !price.empty() && (UpperCaseRus(orderBy).find("LABELCENA.") != std::string::npos ||
                           (O.FilterOn && UpperCaseRus(O.Filter.Text).find("LABELCENA.") != std::string::npos));
    const std::string key = O.IsKart ? "Kart.IdLabel" : "L.Id";
    std::string priceLine;
    if (!price.empty())
        priceLine = join ? "LabelCena." + price + " AS CenaPrice, "
                         : "(SELECT LabelCena." + price + " FROM LabelCena WHERE LabelCena.IdLabel = " + key +
                               " AND LabelCena.IdShop = :IdShop) AS CenaPrice, ";
    // The shop is tested in ON and not in WHERE, so goods without a price in this shop keep their
    // row with a null CenaPrice.
    const std::string cenaJoin =
        " LEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = " + key + " AND LabelCena.IdShop = :IdShop";
    std::vector<std::string> where;
    if (O.IsKart) {
        q.Text =
            "SELECT Kart.IdLabel AS Label_Id, L.Code AS Label_Code, L.FullName AS Label_FullName, "
            "L.FullName_IND AS Label_FullName_IND, L.Ed AS Label_Ed, L.LargeKoef AS Label_LargeKoef, "
            "Kart.KolTek AS Label_Koltek, L.BarCode AS Label_BarCode, L.RecordFont, L.RecordColor, "
            "0000000000.000 AS CenaInDoc, " +
            priceLine + "000000000.000 AS kol\n";
        std::string from;
        // The table that holds the search column leads the join. With Label in the lead, the
        // section condition below drops goods that have no card.
        if (searchField.rfind("L.", 0) == 0)
            from = labelIn ? "FROM ((LabelIn LEFT OUTER JOIN Label L ON LabelIn.IdLabel = L.Id) "
                             "LEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id)"
                           : "FROM (Label L LEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id)";
        else
            from = labelIn ? "FROM ((LabelIn LEFT OUTER JOIN Kart ON LabelIn.IdLabel = Kart.IdLabel) "
                             "LEFT OUTER JOIN Label L ON L.Id = Kart.IdLabel)"
                           : "FROM (Kart LEFT OUTER JOIN Label L ON L.Id = Kart.IdLabel)";
        q.Text += from + (join ? cenaJoin : "") + "\n";
        where.push_back(O.OnlyOstatki ? "Kart.IdSection = :IdSection AND Kart.KolTek > 0"
                                      : "Kart.IdSection = :IdSection");
        q.Params.push_back({"IdSection", Value(O.IdSection)});
    } else {
        q.Text =
            "SELECT L.Id AS Label_Id, L.Code AS Label_Code, L.Status AS Label_Status, L.BarCode AS Label_BarCode, "
            "L.FullName AS Label_FullName, L.FullName_IND AS Label_FullName_IND, L.Ed AS Label_ED, "
            "L.LargeKoef AS Label_LargeKoef, L.IdCategory AS Label_IdCategory, L.IdParent AS Label_IdParent, "
            "L.RecordFont, L.RecordColor, L.NP AS Label_NP, L.NDS AS Label_NDS, 0000000000.000 AS CenaInDoc, " +
            priceLine + "000000000.000 AS kol\n";
        std::string from =
            labelIn ? "FROM (LabelIn LEFT OUTER JOIN Label L ON LabelIn.IdLabel = L.Id)" : "FROM Label L";
        q.Text += from + (join ? cenaJoin : "") + "\n";
    }
    // :IdShop occurs in the text when a price field is set, in the join or in the subselect, so
    // the value is bound under the same condition.
    if (!price.empty()) q.Params.push_back({"IdShop", Value(O.IdShop)});
    if (O.Search && !Trim(O.SearchText).empty()) {
        // Typed or scanned text only as bound patterns.
        const std::string field = plainSearch ? searchField : "Upper(" + searchField + ")";
        const std::string text =
            searchField == "L.CODE" || searchField == "L.BARCODE" ? O.SearchText : UpperCaseRus(O.SearchText);
        const TSqlCondition s = GetSearchString(field, text, "Search");
        if (!s.Empty()) {
            where.push_back(Trim(s.Text));
            q.Params.insert(q.Params.end(), s.Params.begin(), s.Params.end());
        }
    }
    // The brackets keep an OR inside the filter from escaping the section condition: with "A OR B"
    // the text reads "... AND (A OR B)".
    if (O.FilterOn && !Trim(O.Filter.Text).empty()) {
        where.push_back("(" + O.Filter.Text + ")");
        q.Params.insert(q.Params.end(), O.Filter.Params.begin(), O.Filter.Params.end());
    }
    if (!O.IsKart) where.push_back("L.Status >= 0");
    if (!where.empty()) {
        q.Text += "WHERE  ";
        for (size_t i = 0; i < where.size(); ++i) q.Text += (i ? " AND " : "") + where[i];
        q.Text += "\n";
    }
    q.Text += "ORDER BY " + orderBy;
    return q;
}
