/*
 * Checks table, column and procedure names against the database catalogue and turns typed search
 * text into a bound condition. Both column checks read a table's columns through one lookup, which
 * uses the caller's cache when there is one. A search takes two steps in order: GoodsSearchText
 * gives the typed text its form with the like symbol, and GoodsSearchCondition makes that form a
 * pattern for GetSearchString.
 */
#include "goods/GoodsQueryParts.h"

#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "platform/db/SqlText.h"

std::vector<std::string> GoodsProcedureOutputs(const std::string& DatabaseName, const std::string& Procedure) {
    std::vector<std::string> outputs;
    const std::string name = UpperCaseRus(Trim(Procedure));
    if (!qx::db::isPlainIdentifier(name)) return outputs;
    TcsQuery q;
    q.SetDatabaseName(DatabaseName);
    // Type 1 marks output parameters. A procedure that exists but has no outputs gives an empty
    // list too, just like an unknown one.
    q.SetSqlText("SELECT TRIM(RDB$PARAMETER_NAME) AS NAME FROM RDB$PROCEDURE_PARAMETERS "
                 "WHERE TRIM(RDB$PROCEDURE_NAME) = :Name AND RDB$PARAMETER_TYPE = 1 ORDER BY RDB$PARAMETER_NUMBER");
    q.ParamByName("Name")->set(name);
    q.open();
    for (; !q.eof(); q.next()) outputs.push_back(UpperCaseRus(Trim(q["NAME"].asString())));
    return outputs;
}

namespace {

// The result refers to Own or to a cache entry, so Own must outlive its use; map entries stay in
// place when others are added. The key is the table name alone, so a cache must not be shared
// between databases.
const std::vector<TCatalogueField>& goodsCatalogue(const std::string& DatabaseName, const std::string& Table,
                                                   TGoodsCatalogueCache* Cache, std::vector<TCatalogueField>& Own) {
    if (!Cache) return Own = CatalogueFields(ConnectionByName(DatabaseName), Table);
    auto it = Cache->find(Table);
    if (it == Cache->end()) it = Cache->emplace(Table, CatalogueFields(ConnectionByName(DatabaseName), Table)).first;
    return it->second;
}

} // namespace

bool GoodsFieldInCatalogue(const std::string& DatabaseName, const std::string& Table, const std::string& Column,
                           TGoodsCatalogueCache* Cache) {
    if (!qx::db::isPlainIdentifier(Table) || !qx::db::isPlainIdentifier(Column)) return false;
    const std::string column = UpperCaseRus(Column);
    std::vector<TCatalogueField> own;
    for (const TCatalogueField& f : goodsCatalogue(DatabaseName, UpperCaseRus(Table), Cache, own))
        if (f.Name == column) return true;
    return false;
}

bool GoodsColumnIsText(const std::string& DatabaseName, const std::string& Expression, TGoodsCatalogueCache* Cache) {
    const std::string e = UpperCaseRus(Trim(Expression));
    std::string table = "LABEL", column = e;
    if (const size_t dot = e.find('.'); dot != std::string::npos) {
        const std::string alias = e.substr(0, dot);
        column = e.substr(dot + 1);
        // "c.Name" is looked up as NAME in LABELCATEGORY; an alias other than L or C is taken as
        // the table name itself.
        table = alias == "L" ? "LABEL" : alias == "C" ? "LABELCATEGORY" : alias;
    }
    if (!qx::db::isPlainIdentifier(table) || !qx::db::isPlainIdentifier(column)) return false;
    std::vector<TCatalogueField> own;
    for (const TCatalogueField& f : goodsCatalogue(DatabaseName, table, Cache, own))
        if (f.Name == column) return f.CharLength > 0;
    return false;
}

std::string GoodsSearchText(const std::string& Typed, const std::string& LikeSymbol) {
    const std::string text = Trim(Typed);
    std::string out;
    for (char ch : text) out += ch == '*' ? LikeSymbol : std::string(1, ch);
    // The length is tested first because the subtraction would wrap for a text shorter than the
    // symbol. With "%" as the symbol, "ab*c" becomes "ab%c%" and empty input becomes "%".
    if (out.size() < LikeSymbol.size() || out.compare(out.size() - LikeSymbol.size(), LikeSymbol.size(), LikeSymbol) != 0)
        out += LikeSymbol;
    return out;
}

TSqlCondition GoodsSearchCondition(const std::string& Target, const std::string& SearchText,
                                   const std::string& LikeSymbol, bool UpperText, const std::string& ParamPrefix) {
    // The typed text is a bound pattern; the like symbol (the program's
    // wildcard) stands for any characters.
    std::string pattern;
    for (size_t i = 0; i < SearchText.size();) {
        // An empty symbol would match at each position without moving i, and the loop would not
        // end.
        if (!LikeSymbol.empty() && SearchText.compare(i, LikeSymbol.size(), LikeSymbol) == 0) {
            pattern += '*';
            i += LikeSymbol.size();
        } else {
            pattern += SearchText[i++];
        }
    }
    while (!pattern.empty() && pattern.back() == '*') pattern.pop_back();
    // Trailing stars are gone by now: "ab%c%" has become "ab*c", and "%" alone an empty pattern.
    if (UpperText) pattern = UpperCaseRus(pattern);
    return GetSearchString(Target, pattern, ParamPrefix);
}
