// TcsShopGenOper: the row data sources that the rows of a typical operation
// walk over (goods rows, linked payments and documents, cost rows, storno
// links), and the evaluation of a document's rows over them.

#include "bookkeeping/csShopGenOper.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "platform/os/TextCase.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The grouped sources, read once per run and copied per document.
constexpr const char* kGroupedKinds[] = {"MAINOPL1.", "MAINOPL2.", "DOCOPL1.", "DOCOPL2.",
                                         "MAINWITHOPL.", "DOCWITHOPL.", "DOC."};

// Kinds are matched exactly, case and trailing dot included. PrepareSourceQuery refuses any other
// kind, and EvalOperRows uses the answer to choose between the row sets loaded beforehand and a
// query run for the one document.
bool isGrouped(const std::string& Kind) {
    return std::any_of(std::begin(kGroupedKinds), std::end(kGroupedKinds),
                       [&](const char* k) { return Kind == k; });
}

// Bytes from 0x80 up count as name characters, so a non-Latin letter directly before "Main." makes
// it part of a longer name. The cast is needed because plain char may be signed, and such bytes
// would then compare as negative.
bool conditionNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The condition with the table name Main before a column ("Main.DateDoc")
// written as the alias M; quoted texts are left as they are.
std::string mainAsAlias(const std::string& Condition) {
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < Condition.size();) {
        const char c = Condition[i];
        // Inside a quoted text everything is copied until the same quote character returns. A
        // doubled quote closes the text and reopens it at the next character, so the state is
        // right again after it.
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        // The table name counts only where a name starts: "Main.DateDoc" and "MAIN.DateDoc" become
        // "M.DateDoc", while "DocMain.Id" and "x.Main.Id" stay as they are. The look back reads
        // Condition, not out, so earlier replacements cannot disturb it.
        if ((i == 0 || (!conditionNameChar(Condition[i - 1]) && Condition[i - 1] != '.')) && i + 5 <= Condition.size() &&
            qx::os::sameTextLatin(std::string_view(Condition).substr(i, 5), "MAIN.")) {
            out += "M.";
            i += 5;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// A field of a setting list as a statement names it, and its alias.
struct SourceField {
    std::string column;
    std::string alias;
};

// The items of a setting list (separated by ","; by ";" too where asked),
// blanks around them (or, with RemoveBlanks, all blanks) dropped, empty ones
// left out; each must be a column of Table.
std::vector<SourceField> sourceFields(TqxSqlConnection& Connection, std::string List, const char* Table,
                                      bool RemoveBlanks, bool Semicolons) {
    // This also joins blanks inside an item: "Id Spr1" is looked up as "IdSpr1". Without
    // RemoveBlanks the item keeps its inner blank and has to pass the column check that way.
    if (RemoveBlanks) List.erase(std::remove(List.begin(), List.end(), ' '), List.end());
    if (Semicolons) std::replace(List.begin(), List.end(), ';', ',');
    std::vector<SourceField> fields;
    const int dialect = Connection.Attachment().dialect();
    size_t from = 0;
    // With "A,,B" from takes the values 0, 2, 3 and then 5, which ends the loop; the empty middle
    // item is skipped. An empty list makes one pass, yields one empty item and so gives no fields.
    while (from <= List.size()) {
        size_t to = List.find(',', from);
        if (to == std::string::npos) to = List.size();
        const std::string item = Trim(List.substr(from, to - from));
        from = to + 1;
        if (item.empty()) continue;
        SourceField f;
        try {
            // The names come from the settings and stand in the statement's
            // text: only columns the catalogue knows get there.
            f.column = CheckedFieldName(Connection, Table, item);
        } catch (const std::invalid_argument&) {
            // The message names the item as the setting spells it, along with the table;
            // CheckSourceFields passes this text on to its caller.
            throw std::invalid_argument("Поле " + item + " не найдено в таблице " + Table);
        }
        // IdSpr1 gets the alias IDSPR1_. LoadRowSets puts the kind before the result column's
        // name, so the value is later found as, for example, "MAINOPL1.IDSPR1_"; changing the
        // alias changes the names under which row values are stored.
        f.alias = qx::db::sqlIdentifier(qx::os::upperLatin(item) + "_", dialect);
        fields.push_back(std::move(f));
    }
    return fields;
}

// The value of NAME among "NAME=value" lines; false when it is not there.
bool paramValue(const std::vector<std::string>& Params, const std::string& Name, std::string& Value) {
    // The first line with the name wins, compared without regard to case. The value is everything
    // after the first "=", untrimmed: "A=b=c" gives "b=c". Value is left untouched when nothing
    // matches.
    for (const std::string& l : Params) {
        const size_t eq = l.find('=');
        if (eq != std::string::npos && qx::os::sameTextLatin(Trim(l.substr(0, eq)), Name)) {
            Value = l.substr(eq + 1);
            return true;
        }
    }
    return false;
}

// Replaces the first line of that name or appends a new one, so binding window after window keeps
// one DAT1 line instead of piling them up. paramValue reads the first match too, so both agree on
// the line that counts.
void putParam(std::vector<std::string>& Params, const std::string& Name, const std::string& Value) {
    for (std::string& l : Params) {
        const size_t eq = l.find('=');
        if (eq != std::string::npos && qx::os::sameTextLatin(Trim(l.substr(0, eq)), Name)) {
            l = Name + "=" + Value;
            return;
        }
    }
    Params.push_back(Name + "=" + Value);
}

// Tells whether the statement has a bind parameter of this name; the condition decides whether
// DAT1 and DAT2 occur at all.
bool hasParam(const TcsViewQuery& Query, const std::string& Name) {
    return std::any_of(Query.Params().begin(), Query.Params().end(),
                       [&](const auto& p) { return qx::os::sameTextLatin(p.first, Name); });
}

// The ids of the objects of accounting of the kinds of counterparty as a
// condition on Field; an object list that is empty matches no document.
TSqlCondition objectList(TqxSqlConnection& Connection, const char* Kinds, const std::string& Field,
                         const std::string& ParamPrefix) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL(std::string("select Id from Type_oper where ") + Kinds);
    q.open();
    std::string ids;
    // The comma goes before each id but the first, giving "3,7,12"; no matching objects leave the
    // string empty.
    for (; !q.eof(); q.next()) ids += (ids.empty() ? "" : ",") + std::to_string(qx::db::intOf(q, "Id"));
    TSqlCondition c = SQLWhereFromCommaString(ids, Field, ParamPrefix);
    // Callers put the text straight after AND or OR, so an empty one would break the statement.
    if (c.Empty()) c.Text = "(" + Field + " = -99999)";
    return c;
}

constexpr const char* kSide1 = "TypeKontragent=1";
constexpr const char* kSide2 = "TypeKontragent=2";
constexpr const char* kBothSides = "TypeKontragent=1 or TypeKontragent=2 ";

}  // namespace

// Starts a new scope. The cached statements contain the former condition and the row sets came
// from them, so both are dropped. Params is kept as a pointer: the list must outlive the scope's
// use, and bindSourceWindow writes DAT1 into it. With a null pointer LoadRowSets binds no window.
void TcsShopGenOper::SetSourceScope(const std::string& Condition, std::vector<std::string>* Params) {
    sources_.clear();
    rowSets_.clear();
    sourceCondition_ = Condition;
    sourceParams_ = Params;
}

// Resolves the four setting lists against the catalogue and discards the result. The first unknown
// column ends the check, so one message is reported at a time. Only invalid_argument turns into
// false; an exception of another type passes through to the caller.
bool TcsShopGenOper::CheckSourceFields(std::string& ErrorText) {
    ErrorText.clear();
    try {
        TqxSqlConnection& c = shop_.Connection();
        sourceFields(c, GROUP_BY_DOC_ROW, "Doc", false, false);
        sourceFields(c, SUM_DOC_ROW, "Doc", false, false);
        sourceFields(c, GROUP_BY_OPL_DOC, "Main", true, true);
        sourceFields(c, SUM_DOC_OPL_DOC, "Main", false, false);
        return true;
    } catch (const std::invalid_argument& e) {
        ErrorText = e.what();
        return false;
    }
}

// Builds the statement of a grouped kind once and returns the cached query afterwards, so
// Condition has an effect only on the first call for a kind after SetSourceScope. The query stays
// owned by sources_ and is returned unopened; LoadRowSets binds the window and opens it.
TcsViewQuery& TcsShopGenOper::PrepareSourceQuery(const std::string& Kind, const std::string& Condition) {
    if (const auto it = sources_.find(Kind); it != sources_.end()) return *it->second.Query;
    if (!isGrouped(Kind)) throw std::invalid_argument("Неизвестный источник строк " + Kind);
    TqxSqlConnection& conn = shop_.Connection();
    // The statements below give Main the alias M, and most join Main a second time as MainDoc or
    // MainOpl, so a condition on "Main." has to be rewritten to name the right one.
    const std::string cond = mainAsAlias(Condition);
    const bool payment = Kind != "DOC.";
    const std::vector<SourceField> G = Kind.starts_with("MAIN")
                                           ? sourceFields(conn, GROUP_BY_OPL_DOC, "Main", true, Kind == "MAINWITHOPL.")
                                           : sourceFields(conn, GROUP_BY_DOC_ROW, "Doc", payment, false);
    const std::vector<SourceField> S = Kind.starts_with("MAIN") ? sourceFields(conn, SUM_DOC_OPL_DOC, "Main", false, false)
                                                                : sourceFields(conn, SUM_DOC_ROW, "Doc", false, false);
    // The text of an object list goes into the SQL at once, but its parameters can be applied only
    // when the query exists, so the conditions are collected here until then.
    std::vector<TSqlCondition> lists;
    auto list = [&](const char* Kinds, const std::string& Field) {
        // The number keeps parameter names apart when one statement holds two lists: the first
        // gets the prefix GoObj1_, the second GoObj2_.
        lists.push_back(objectList(conn, Kinds, Field, "GoObj" + std::to_string(lists.size() + 1) + "_"));
        return lists.back().Text;
    };
    const bool byInvoice = DoGenOperByInvoice;
    std::string sql;
    auto line = [&](const std::string& Text) { sql += Text + "\n"; };

    // Here M is the payment and MainDoc a document it is linked to through PlatByDoc. The group
    // fields and sums come from the linked document's header.
    if (Kind == "MAINOPL1." || Kind == "MAINOPL2.") {
        const bool one = Kind == "MAINOPL1.";
        line("SELECT M.Id as IdMain, M.DateDoc as DateDocMain, PlatByDoc.TypeKontragent, ");
        for (const SourceField& g : G) line("MainDoc." + g.column + " AS " + g.alias + " , ");
        line("MainDoc.DateDoc AS DateDoc_, M.DateDoc AS DateOpl_ , ");
        // Each sum is the part of the document's field that this payment covers. With a field of
        // 200, a document total of 1000 and a linked amount of 250, the result is 200 * 250 / 1000
        // = 50. For the second side the total is Summa + Summa2, for instance 600 + 400.
        for (const SourceField& s : S)
            line("SUM(MainDoc." + s.column + " * PlatByDoc.Summa/ " +
                 (one ? "MainDoc.Summa" : "(MainDoc.Summa + MainDoc.Summa2)") + ") AS " + s.alias + " , ");
        line("COUNT(*) AS cnt_ ");
        line("FROM (Main M");
        line("LEFT OUTER JOIN PlatByDoc ON PlatByDoc.IdPlat = M.Id )");
        line("LEFT OUTER JOIN Main MainDoc ON PlatByDoc.IdDoc = MainDoc.Id");
        line("WHERE " + cond);
        // The tests on a nonzero total keep the division above defined. Conditions on MainDoc and
        // PlatByDoc also discard the null rows of the outer joins, so a payment without links
        // gives no rows.
        if (one) {
            line("  AND MainDoc.Status+0 > 0 AND MainDoc.Summa <> 0 AND PlatByDoc.TypeKontragent = 1");
            line("  AND " + list(kSide1, "M.IdType1"));
        } else {
            line("  AND " + list(kSide2, "M.IdType2"));
            line("  AND MainDoc.Status+0 > 0 AND MainDoc.Summa + MainDoc.Summa2 <> 0 AND PlatByDoc.TypeKontragent = 2");
        }
        line("  AND MainDoc.IsInvoice+0 = 0 ");
        line("GROUP BY ");
        for (const SourceField& g : G) line("MainDoc." + g.column + ", ");
        line("M.Id, M.DateDoc, PlatByDoc.TypeKontragent, MainDoc.DateDoc, M.DateDoc");
        // Date and then id must lead the order: LoadRowSets walks the result forward in step with
        // the documents and would miss rows in another order.
        line("ORDER BY M.DateDoc, M.Id, PlatByDoc.TypeKontragent ");
    } else if (Kind == "DOC.") {
        // Goods rows of the document itself, summed whole without a payment share. Because of the
        // outer join, a document without goods rows still gives one row, with null sums and cnt_
        // equal to 1.
        line("SELECT M.DateDoc as DateDocMain, M.Id AS IdMain, ");
        for (const SourceField& g : G) line("Doc." + g.column + " AS " + g.alias + " , ");
        for (const SourceField& s : S) line("SUM(Doc." + s.column + ") AS " + s.alias + " , ");
        line("COUNT(*) AS cnt_ ");
        line("FROM Main M LEFT OUTER JOIN doc ON M.Id = Doc.IdDoc");
        line("WHERE " + cond + " AND M.IdMoves > 0 ");
        // Starting with the two fixed columns and putting the comma before each further field
        // keeps the clause valid when the group list is empty.
        std::string group = "GROUP BY M.Id, M.DateDoc ";
        for (const SourceField& g : G) group += ", Doc." + g.column;
        line(group);
        line("ORDER BY M.DateDoc, M.Id");
    } else if (Kind == "DOCOPL1." || Kind == "DOCOPL2.") {
        // Starts from the payment M as above, but goes one step further, to the goods rows of the
        // linked document MainDoc.
        const bool one = Kind == "DOCOPL1.";
        // The plain columns selected in each branch must also stand in the matching GROUP BY
        // branch further down, so the two places have to be changed together.
        if (!G.empty()) {
            line("SELECT M.Id AS IdMain, M.DateDoc as DateDocMain, M.DateDoc AS DateOpl_, MainDoc.DateDoc AS DateDoc_, "
                 "MainDoc.Id as IdHeader, ");
            line("PlatByDoc.TypeKontragent, ");
            for (const SourceField& g : G) line("Doc." + g.column + " AS " + g.alias + " , ");
        } else {
            line("SELECT M.DateDoc  as DateDocMain, M.Id AS IdMain, MainDoc.DateDoc AS DateDoc_, MainDoc.Id as IdHeader, ");
        }
        // The payment's share applied to goods rows: a field of 300 in a document of 1000 with 250
        // linked gives 300 * 250 / 1000 = 75.
        for (const SourceField& s : S)
            line("SUM(Doc." + s.column + " * PlatByDoc.Summa/ MainDoc.Summa) AS " + s.alias + " , ");
        line("  COUNT(*) AS cnt_");
        line("FROM ((Main M LEFT OUTER JOIN PlatByDoc on M.Id = PlatByDoc.IdPlat)");
        line("left outer join Main MainDoc on MainDoc.Id = PlatByDoc.IdDoc)");
        line("left outer join Doc on MainDoc.Id = Doc.IdDoc");
        line("WHERE " + cond);
        if (one) {
            line("  AND " + list(kSide1, "M.IdType1"));
            line("  AND MainDoc.Summa > 0 AND MainDoc.Summa <> 0 AND PlatByDoc.TypeKontragent = 1 AND ");
            line("  MainDoc.Status+0 > 0 AND M.Status+0 > 0 ");
            line("  AND MainDoc.IsInvoice+0 = 0 AND M.IsInvoice+0 = 0 ");
        } else {
            line("  AND " + list(kSide2, "M.IdType2"));
            line("  AND MainDoc.Summa > 0 AND MainDoc.Summa <> 0 AND PlatByDoc.TypeKontragent = 2 AND ");
            line("  MainDoc.Status+0 > 0 AND M.Status+0 > 0 AND MainDoc.IsInvoice+0 = 0 ");
            // Only the second side lets M be an invoice when DoGenOperByInvoice is set; the linked
            // document must not be one in either case.
            if (!byInvoice) line("  AND M.IsInvoice+0 = 0 ");
        }
        if (!G.empty()) {
            std::string group = "GROUP BY M.Id, M.DateDoc, PlatByDoc.TypeKontragent, MainDoc.DateDoc, MainDoc.Id";
            for (const SourceField& g : G) group += ", Doc." + g.column;
            line(group);
        } else {
            line("GROUP BY ");
            line("M.DateDoc, M.Id, MainDoc.DateDoc, MainDoc.Id");
        }
        line("ORDER BY M.DateDoc, M.Id");
    } else if (Kind == "DOCWITHOPL.") {
        // The direction is reversed here: M is the document being paid and MainOpl the payment
        // linked to it. The goods rows belong to M, so the share is taken of M.Summa, and the
        // payment's own date, objects and references come along as extra columns.
        if (!G.empty()) {
            line("SELECT M.Id AS IdMain, M.DateDoc  as DateDocMain, M.DateDoc as DateDoc_, MainOpl.Id as IdHeader, ");
            for (const SourceField& g : G) line("Doc." + g.column + " AS " + g.alias + " , ");
        } else {
            line("SELECT M.DateDoc  as DateDocMain, M.Id AS IdMain, MainOpl.Id as IdHeader, ");
        }
        for (const SourceField& s : S) line("SUM(Doc." + s.column + " * PlatByDoc.Summa/ M.Summa) AS " + s.alias + " , ");
        line("  COUNT(*) AS cnt_, MainOpl.DateDoc AS DateOpl_, MainOpl.IdType1 AS IdType1_, ");
        line("  MainOpl.IdType2 AS IdType2_, MainOpl.IdSpr1 AS IdSpr1_, MainOpl.IdSpr2 AS IdSpr2_");
        line("FROM ((Main M left outer join PlatByDoc on M.Id = PlatByDoc.IdDoc)");
        line("left outer join Main MainOpl on PlatByDoc.IdPlat = MainOpl.Id)");
        line("left outer join Doc on M.Id = Doc.IdDoc");
        line("WHERE " + cond + " AND ");
        // Built in a statement of its own, so IdType1 takes GoObj1_ and IdType2 then takes
        // GoObj2_. The brackets around the pair keep the "or" from splitting the chain of AND
        // conditions.
        const std::string a = list(kBothSides, "M.IdType1");
        line("  (" + a + " or " + list(kBothSides, "M.IdType2") + ")");
        line("  AND M.Summa > 0 AND M.Status+0 > 0  AND M.Summa <> 0 AND ");
        line("  MainOpl.Status+0 > 0 AND MainOpl.IsInvoice+0 = 0 ");
        // DoGenOperByInvoice lifts the restriction on M alone; the payment still must not be an
        // invoice. In the MAINWITHOPL. statement the same switch lifts both restrictions.
        if (!byInvoice) line(" AND M.IsInvoice+0 = 0 ");
        line("GROUP BY M.Id, M.DateDoc, MainOpl.DateDoc, MainOpl.Id,");
        std::string group = "MainOpl.IdType1, MainOpl.IdType2, MainOpl.IdSpr1, MainOpl.IdSpr2";
        for (const SourceField& g : G) group += ", Doc." + g.column;
        line(group);
        line("ORDER BY M.DateDoc, M.Id");
    } else {  // MAINWITHOPL.
        // Same direction as DOCWITHOPL., but without goods rows: the group fields are taken from
        // the payment MainOpl, while the sums are shares of the header fields of the paid document
        // M.
        line("SELECT M.Id as IdMain, M.DateDoc  as DateDocMain, M.DateDoc AS DateDoc_, ");
        for (const SourceField& g : G) line("MainOpl." + g.column + " AS " + g.alias + " , ");
        for (const SourceField& s : S) line("SUM(M." + s.column + " * PlatByDoc.Summa/ M.Summa) AS " + s.alias + " , ");
        line("  COUNT(*) AS cnt_, MainOpl.DateDoc AS DateOpl_, MainOpl.IdType1 AS IdType1_, ");
        line("  MainOpl.IdType2 AS IdType2_, MainOpl.IdSpr1 AS IdSpr1_, MainOpl.IdSpr2 AS IdSpr2_");
        line("FROM (Main M left outer join PlatByDoc on PlatByDoc.IdDoc = M.Id)");
        line("left outer join Main MainOpl on PlatByDoc.IdPlat = MainOpl.Id");
        line("WHERE " + cond);
        const std::string a = list(kBothSides, "M.IdType1");
        line("  AND (" + a + " or " + list(kBothSides, "M.IdType2") + ")");
        line("  AND M.Summa+0 > 0 AND M.Summa <> 0 AND M.Status+0 > 0 ");
        line("  AND MainOpl.Status+0 > 0  ");
        if (!byInvoice) line(" AND M.IsInvoice+0 = 0 AND MainOpl.IsInvoice+0 = 0");
        // The fixed columns come last here, so every group field can end with a comma even when
        // the list is empty.
        line("GROUP BY M.Id, M.DateDoc, ");
        for (const SourceField& g : G) line("MainOpl." + g.column + ", ");
        line("  MainOpl.DateDoc, MainOpl.IdType1, ");
        line("  MainOpl.IdType2, MainOpl.IdSpr1, MainOpl.IdSpr2");
        line("ORDER BY M.DateDoc, M.Id");
    }

    // The entry is created only after the whole text is built. An unknown field that throws
    // earlier thus leaves no entry without a query for a later call to find.
    TSourceWindow& source = sources_[Kind];
    source.Query = std::make_unique<TcsViewQuery>();
    source.Query->SetSQLConnection(&conn);
    source.Query->SetSQL(sql);
    for (const TSqlCondition& c : lists) c.ApplyTo(*source.Query);
    return *source.Query;
}

// Statements run separately for each document through :IdDoc, neither cached nor windowed. The two
// storno kinds share one text and differ in the :TypeKontragent that EvalOperRows binds. A kind
// not known here throws.
std::string TcsShopGenOper::DocSourceSql(const std::string& Kind) {
    if (Kind == "DOC_Z.") return "SELECT * FROM Doc_Z WHERE IdDoc = :IdDoc";
    if (Kind != "MAINSTORNO1." && Kind != "MAINSTORNO2.") throw std::invalid_argument("Неизвестный источник строк " + Kind);
    TqxSqlConnection& conn = shop_.Connection();
    const std::vector<SourceField> G = sourceFields(conn, GROUP_BY_OPL_DOC, "Main", true, false);
    const std::vector<SourceField> S = sourceFields(conn, SUM_DOC_OPL_DOC, "Main", false, false);
    std::string sql = "SELECT \n";
    for (const SourceField& g : G) sql += "Main." + g.column + " AS " + g.alias + " , \n";
    sql += "Main.DateDoc AS DatePlat_, \n";
    // The storno link's share of the payment's field: 400 with a link of 250 on a payment of 1000
    // gives 100.
    for (const SourceField& s : S)
        sql += "SUM(Main." + s.column + " * StornoByPlat.Summa/ Main.Summa) AS " + s.alias + " , \n";
    sql += "COUNT(*) AS cnt_ \n"
           "FROM StornoByPlat, main\n"
           "WHERE StornoByPlat.IdPlatStorno = :IdDoc AND StornoByPlat.IdPlat = Main.Id AND \n"
           "  StornoByPlat.TypeKontragent = :TypeKontragent AND Main.Status+0 > 0 \n";
    if (!DoGenOperByInvoice) sql += "  AND Main.IsInvoice+0 = 0 \n";
    sql += "GROUP BY \n";
    for (const SourceField& g : G) sql += "Main." + g.column + ", \n";
    return sql + "Main.DateDoc";
}

// Sets the parameters for a window starting at Dat1 but does not open the query; the caller closes
// it before and opens it after. sourceParams_ must not be null here.
void TcsShopGenOper::bindSourceWindow(TSourceWindow& Source, TDateTime Dat1) {
    TcsViewQuery& q = *Source.Query;
    std::vector<std::string>& params = *sourceParams_;
    Dat1 = Dat1.datePart();
    // DAT1 in the caller's list moves along with the window, while DAT2 stays as the caller gave
    // it: it holds the end of the period and is needed again as the limit for the next window.
    putParam(params, "DAT1", FormatDateTime("dd.mm.yyyy", Dat1));
    // The window ends QueryWindowDays after the document's date, never
    // after the period's end.
    TDateTime dat2 = Dat1 + QueryWindowDays();
    std::string text;
    if (paramValue(params, "DAT2", text)) {
        // With a window of 30 days from 10.03 the end would be 09.04; a DAT2 of 31.03 cuts it to
        // 31.03. Text that yields an empty date sets no limit.
        const TDateTime end = StrToDateSafe(Trim(text));
        if (!end.isEmptyDate() && end < dat2) dat2 = end;
    }
    // Remembered so that LoadRowSets can tell when a document lies beyond what the open query
    // covers.
    Source.Dat2 = dat2;
    // The two dates are bound as dates, the others as text from the list. A parameter the list
    // does not name, such as one from an object list, is not touched and keeps the value applied
    // in PrepareSourceQuery.
    for (size_t i = 0; i < q.Params().size(); ++i) {
        const std::string name = q.Params()[i].first;
        if (qx::os::sameTextLatin(name, "DAT1")) q.ParamByName(name) = Variant::date(Dat1, DatePart::Date);
        else if (qx::os::sameTextLatin(name, "DAT2")) q.ParamByName(name) = Variant::date(dat2, DatePart::Date);
        else if (paramValue(params, name, text)) q.ParamByName(name) = text;
    }
}

// Collects the current document's rows from the shared grouped queries. Those cursors only move
// forward and stay on the first row past this document, so documents must arrive in date and id
// order. Without a header the sets are just emptied.
void TcsShopGenOper::LoadRowSets(const std::vector<TOperRow>& Rows) {
    rowSets_.clear();
    if (!header_) return;
    const int id = qx::db::intOf(*header_, "Id");
    const TDateTime date = qx::db::dateOf(*header_, "DateDoc");
    for (const char* kind : kGroupedKinds) {
        // A source is opened only if a formula of an ordinary row names it, in any position; rows
        // with a common script do not count.
        const bool named = std::any_of(Rows.begin(), Rows.end(), [&](const TOperRow& r) {
            if (r.IsCommonScript == 1) return false;
            const std::vector<std::string>& sources = formulaSources(r.Formula);
            return std::find(sources.begin(), sources.end(), kind) != sources.end();
        });
        if (!named) continue;
        TcsViewQuery& q = PrepareSourceQuery(kind, sourceCondition_);
        TSourceWindow& source = sources_[kind];
        if (!q.active() && sourceParams_) bindSourceWindow(source, date);
        // A document past the window reopens the source from its own date.
        if (sourceParams_ && hasParam(q, "DAT1") && hasParam(q, "DAT2") && source.Dat2 < date.datePart()) {
            // Closing also makes active() false, which is what leads to the opening below.
            q.close();
            bindSourceWindow(source, date);
        }
        if (!q.active()) {
            if (OnStepText) OnStepText("Открытие запроса: " + std::string(kind));
            q.open();
            if (OnStepText) OnStepText("");
        }
        // The source and the documents are both in date and id order.
        while (!q.eof()) {
            // Rows of earlier documents are passed over; the id decides only on equal dates. For
            // document 57 of 10.03 a row with id 55 is skipped, while one with id 60 stops the
            // walk and stays for a later document, leaving this set empty.
            const TDateTime d = qx::db::dateOf(q, "DateDocMain");
            if (d < date || (d == date && qx::db::intOf(q, "IdMain") < id)) q.next();
            else break;
        }
        std::vector<TGenOperRow>& set = rowSets_[kind];
        std::vector<std::string>& names = source.Names;
        // The prefixed names, such as "DOC.IDMAIN", are built once and kept with the source, to
        // spare the work for every row and document.
        if (names.size() != static_cast<size_t>(q.fieldCount())) {
            names.clear();
            for (int i = 0; i < q.fieldCount(); ++i) names.push_back(kind + UpperCaseRus(q.field(i).name()));
        }
        for (; !q.eof() && qx::db::intOf(q, "IdMain") == id; q.next()) {
            TGenOperRow row;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const qx::db::Field& f = q.field(i);
                const std::string& name = names[static_cast<size_t>(i)];
                const qx::db::FieldType t = f.type();
                // A field of another type is reported and left out, and the rest of the row is
                // still kept.
                if (!qx::db::isNumericType(t) && !qx::db::isTextType(t) && t != qx::db::FieldType::Date &&
                    t != qx::db::FieldType::DateTime) {
                    WriteProtocol("Не определен тип поля <" + name + ">");
                    continue;
                }
                // Nulls are stored explicitly, so the name exists in the row even when there is no
                // value.
                if (f.isNull()) row.Set(name, Variant::null());
                else if (qx::db::isTextType(t)) row.Set(name, Variant(f.asString()));
                else row.Set(name, f.value());
            }
            set.push_back(std::move(row));
        }
    }
}

// A kind that was not loaded gives a shared empty vector, so the reference is valid either way. A
// reference to a loaded set lasts until the next LoadRowSets or SetSourceScope clears the map.
const std::vector<TGenOperRow>& TcsShopGenOper::RowSet(const std::string& Kind) const {
    static const std::vector<TGenOperRow> none;
    const auto it = rowSets_.find(Kind);
    return it == rowSets_.end() ? none : it->second;
}

// Evaluates the rows of one typical operation for the document in header_: grouped sources are
// loaded first, then each row is run over its source with SetCurrentRow before every EvalOperRow.
void TcsShopGenOper::EvalOperRows(int IdCodop, bool AllowedForOrders) {
    if (!header_) return;
    const std::vector<TOperRow>& rows = LoadOperRows(IdCodop);
    const qx::db::Field* invoice = header_->findField("IsInvoice");
    // A missing or null IsInvoice counts as no invoice. Leaving before LoadRowSets does no harm to
    // the shared cursors: the next document's load skips the rows passed over here.
    if (invoice && !invoice->isNull() && invoice->asInteger() >= 1 && !AllowedForOrders) return;
    LoadRowSets(rows);
    const qx::db::DataSet* header = header_;
    for (const TOperRow& row : rows) {
        if (row.IsCommonScript == 1) {
            EvalCommonScript(row);
            continue;
        }
        const std::vector<std::string>& sources = formulaSources(row.Formula);
        // The first source of the formula alone decides what is walked: with "DOC." in front and
        // three goods rows, the row is evaluated three times. A formula without sources is
        // evaluated once, on the header.
        const std::string kind = sources.empty() ? "MAIN." : sources.front();
        if (kind == "MAIN.") {
            SetCurrentRow(kind, header, nullptr);
            EvalOperRow(row);
        } else if (isGrouped(kind)) {
            // No rows means no evaluation here, unlike the per-document sources below, which then
            // run once on empty values.
            for (const TGenOperRow& data : RowSet(kind)) {
                SetCurrentRow(kind, nullptr, &data);
                EvalOperRow(row);
            }
        } else {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL(DocSourceSql(kind));
            q.ParamByName("IdDoc") = qx::db::intOf(*header, "Id");
            // The DOC_Z. statement has no such parameter, so it is bound only for the storno
            // kinds, 1 or 2 by their number.
            if (kind != "DOC_Z.") q.ParamByName("TypeKontragent") = kind == "MAINSTORNO1." ? 1 : 2;
            q.open();
            if (q.isEmpty()) {
                // Once with empty values (numbers 0, texts empty): a constant
                // sum still makes its entry.
                TGenOperRow empty;
                // The result's columns are known even without rows, so each name the formula may
                // ask for gets a value of a fitting type.
                for (int i = 0; i < q.fieldCount(); ++i) {
                    const qx::db::Field& f = q.field(i);
                    empty.Set(kind + UpperCaseRus(f.name()), qx::db::isNumericType(f.type()) ? Variant(0)
                                                             : qx::db::isTextType(f.type()) ? Variant(std::string())
                                                                                              : Variant::null());
                }
                SetCurrentRow(kind, nullptr, &empty);
                EvalOperRow(row);
            }
            // Does nothing after the empty case above, so the row is not evaluated twice.
            for (; !q.eof(); q.next()) {
                SetCurrentRow(kind, &q, nullptr);
                EvalOperRow(row);
            }
        }
    }
    // The current row may still point at the query or the empty row local to the loop, or into a
    // set the next load will clear; going back to the header replaces that pointer before the
    // method returns.
    SetCurrentRow("MAIN.", header, nullptr);
}
