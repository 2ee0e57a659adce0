// The batches of whole documents: the batch cards of an incoming document's
// rows, the spreading of a draft outgoing document over the batches in
// stock, and the batch lines of a document's rows.

#include "stock/ShopKartByBatch.h"

#include "platform/ui/Application.h"
#include "stock/AssignDocByBatch.h"
#include "stock/KartByBatchEdit.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "platform/db/Field.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kOnlyDrafts = "Данный режим применим только к документам со статусом <Черновик>";
// Doubles leave dust after subtraction, so a remainder this small counts as fully assigned. A row
// of 0.8 covered by 0.7 and 0.1 still shows about 1.1e-16 to go; without the threshold the split
// would look for one more batch to hold it.
constexpr double kBatchEpsilon = 0.0000001;


// Values are bound by name and never spliced into Sql. The result is returned whole, after the
// query object is gone, so callers can walk the rows while they run further statements on the same
// connection.
TSelectedRows batchDocsRows(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

// The affected row count is the answer several callers need: lockDraft takes zero as "no longer a
// draft", and the split of an outgoing document takes zero as "no such line yet, insert it".
int64_t batchDocsExec(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    q.ExecSQL();
    return q.RowsAffected();
}

// NULL reads as 0, which callers treat as "none". An unmatched LEFT JOIN therefore gives id 0, and
// a goods item without a category gives batch list 0.
int batchDocsInt(const TSelectedRows& R, size_t Row, std::string_view Name) {
    const qx::db::Value& v = R.Field(Row, Name);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

// NULL reads as 0.0. MakeDocInByLastBatch relies on it: SUM over no batch rows is NULL, so a row
// of 5 with no batches yet comes out as 5 short.
double batchDocsNum(const TSelectedRows& R, size_t Row, std::string_view Name) {
    const qx::db::Value& v = R.Field(Row, Name);
    return v.isNull() ? 0.0 : v.asNumber();
}

// Holds the header row of a draft for the operation and answers whether it
// is one; a document posted meanwhile by another workstation is refused.
bool lockDraft(TqxSqlConnection& Conn, int IdDoc) {
    // The assignment changes no value; it makes the transaction the writer of the header row until
    // it ends, and the WHERE clause tests the status in the same step. It must run inside the
    // transaction that does the rest of the work, or the hold ends before that work does.
    return batchDocsExec(Conn, "UPDATE Main SET Status = Status WHERE Id = :IdDoc AND Status = 0",
                         {{"IdDoc", qx::db::Value(IdDoc)}}) > 0;
}

// The whole trimmed text has to be a number: " 42 " gives 42, while "42a" and an empty text give
// 0. Since 0 also means "no id" to the callers, an unreadable id is handled like a missing one.
int intOfText(const std::string& Text) {
    const std::string t = Trim(Text);
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    return end && *end == '\0' ? static_cast<int>(v) : 0;
}

// A date written "dd.mm.yyyy" (or with "/" or "-"), its time part ignored;
// nothing for an empty or wrong text.
std::optional<TDateTime> dateOfText(const std::string& Text) {
    // The stream stops after the year, which is how a time part gets ignored: "05.03.2024 14:30"
    // reads as 5, 3 and 2024. A text with the year first, such as "2024-03-05", puts 2024 into the
    // day and is refused.
    int d = 0, m = 0, y = 0;
    char s1 = 0, s2 = 0;
    std::istringstream in(Trim(Text));
    if (!(in >> d >> s1 >> m >> s2 >> y)) return std::nullopt;
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1) return std::nullopt;
    return TDateTime::fromDate(y, m, d);
}

// Goes through the same Value conversion as a stored date, so that sameBatchValue can compare the
// first ten characters of both sides.
std::string dayOf(TDateTime D) {
    return qx::db::Value::date(D, DatePart::Date).asString().substr(0, 10);
}

// A user field of a batch list, whose name is a column of LabelByBatch.
struct BatchField {
    std::string name;  // upper-case, as the card values name it
    std::string column;  // checked against the catalogue and ready for SQL
    // Codes 2 and 9 are bound as integers, 4 and 19 as dates, 3 as a decimal number; every other
    // code, the initial 0 included, is bound as text. boundBatchValue and sameBatchValue must keep
    // the same grouping.
    int type = 0;
    // Compared here only with the form "[MAIN.NAME]", which points at a header value; other
    // defaults are left to the Complete callback.
    std::string defaultValue;
    // Above zero, a header value replaces even a value the row brought itself.
    int isFormula = 0;
};

// The value of a card field as the statement binds it: integers, dates
// (30.12.1899 for none), money and text by the field's type.
qx::db::Value boundBatchValue(const BatchField& F, const std::string& Text) {
    // Unreadable text raises no error: it turns into the empty value of its type. The search for a
    // card, the update and the insert all bind through this function, so a card written from a
    // text is later searched for with the same value.
    switch (F.type) {
    case 2:
    case 9: return qx::db::Value(intOfText(Text));
    case 4:
    case 19: return qx::db::Value::date(dateOfText(Text).value_or(TDateTime()), DatePart::Date);
    case 3: {
        // Spaces that group thousands are dropped and a decimal comma becomes a point: "1 234,50"
        // is parsed as "1234.50", giving 1234.5.
        std::string t;
        for (char c : Text)
            if (c != ' ') t += c == ',' ? '.' : c;
        char* end = nullptr;
        // The number is taken only if strtod consumed the whole text, so "12x" gives 0 and not 12.
        // The check for an empty text is separate because strtod also ends at the terminator
        // there.
        const double v = std::strtod(t.c_str(), &end);
        return qx::db::Value(end && *end == '\0' && !t.empty() ? v : 0.0);
    }
    default: return qx::db::Value(Text);
    }
}

// Tells whether a stored card value and the row's text mean the same. Both are brought to the
// field's type first, so that a difference in spelling alone, such as "007" against 7, does not
// cause the card to be rewritten or a new one to be created.
bool sameBatchValue(const BatchField& F, const qx::db::Value& Stored, const std::string& Text) {
    switch (F.type) {
    case 2:
    case 9: return (Stored.isNull() ? 0 : Stored.asInt64()) == intOfText(Text);
    case 4:
    case 19: {
        const auto d = dateOfText(Text);
        if (Stored.isNull()) return !d;
        return d && Stored.asString().substr(0, 10) == dayOf(*d);
    }
    case 3:
        // Compared in whole ten-thousandths, so differences beyond the fourth decimal do not
        // count: 12.5 and "12,50" both give 125000, and 1.00001 equals 1. The text takes the same
        // parsing as when it is written.
        return std::llround((Stored.isNull() ? 0.0 : Stored.asNumber()) * 10000) ==
               std::llround(boundBatchValue(F, Text).asNumber() * 10000);
    default: {
        // Trailing spaces are cut on both sides because a CHAR column pads its values, and padding
        // alone must not make a card look changed. Leading spaces still count.
        std::string stored = Stored.isNull() ? std::string() : Stored.asString();
        while (!stored.empty() && stored.back() == ' ') stored.pop_back();
        std::string text = Text;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return stored == text;
    }
    }
}

// The user fields of a batch list. A name that is no column of LabelByBatch
// never reaches a statement.
std::vector<BatchField> batchFields(TqxSqlConnection& Conn, int IdBatchList) {
    std::vector<BatchField> fields;
    // The definitions say which fields the list has, the system catalogue says which columns
    // exist, and a field is kept only when both agree. The order by Id fixes the order of the
    // returned vector.
    const TSelectedRows d = batchDocsRows(Conn,
                                          "SELECT FieldName, FieldType, DefaultValue, IsFormula FROM DefineSprFields\n"
                                          "WHERE IdTypeSpr = :IdBatchList AND UPPER(TableName) = 'LABELBYBATCH' "
                                          "ORDER BY Id",
                                          {{"IdBatchList", qx::db::Value(IdBatchList)}});
    const TSelectedRows columns = batchDocsRows(
        Conn, "SELECT TRIM(RDB$FIELD_NAME) AS Name FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABELBYBATCH'",
        {});
    const int dialect = Conn.Attachment().dialect();
    for (size_t i = 0; i < d.Rows.size(); ++i) {
        BatchField f;
        // Upper-cased because the catalogue stores unquoted names that way, and because card
        // values are looked up by this name.
        f.name = UpperCaseRus(Trim(d.Field(i, "FieldName").asString()));
        bool known = false;
        for (size_t c = 0; c < columns.Rows.size(); ++c)
            known = known || Trim(columns.Field(c, "Name").asString()) == f.name;
        // ID, IDLABEL and STATUS are left out even when a list defines them, because the
        // statements on LabelByBatch set these columns themselves. A second mention would name the
        // same column twice in one INSERT or UPDATE.
        if (!known || !qx::db::isPlainIdentifier(f.name) || f.name == "ID" || f.name == "IDLABEL" ||
            f.name == "STATUS")
            continue;
        f.column = qx::db::sqlIdentifier(f.name, dialect);
        f.type = batchDocsInt(d, i, "FieldType");
        f.defaultValue = d.Field(i, "DefaultValue").isNull() ? std::string() : Trim(d.Field(i, "DefaultValue").asString());
        f.isFormula = batchDocsInt(d, i, "IsFormula");
        fields.push_back(std::move(f));
    }
    return fields;
}

// The card of a row's batch: the card the row names while its attributes
// still fit it (updated in place when no other receipt uses it), else a
// card of the goods item with exactly these attributes, else a new one.
// 0 with the reason in ErrorText on failure.
int findOrCreateBatchCard(TqxSqlConnection& Conn, int IdBatchList, int IdLabel, int IdLabelByBatch,
                          std::map<std::string, std::string> Values, int IdRowDoc,
                          const std::map<std::string, std::string>& HeaderValues,
                          const std::function<bool(std::map<std::string, std::string>&)>& Complete,
                          std::string& ErrorText) {
    // Values is a copy, so the caller's map stays as it was. The values are completed in full
    // before any card is looked at, since all later comparisons depend on them. Header names
    // arrive in upper case and the match is case-sensitive: a default must read "[MAIN.DATEDOC]",
    // not "[Main.DateDoc]". The function opens no transaction of its own; a failing read leaves as
    // an exception, while a failing update or insert comes back as 0 with ErrorText.
    const std::vector<BatchField> fields = batchFields(Conn, IdBatchList);
    // Fields defaulted to a header value ("[MAIN.DATEDOC]") take it unless
    // the row gave its own and the field is no formula.
    for (const BatchField& f : fields)
        for (const auto& [name, value] : HeaderValues)
            if (f.defaultValue == "[MAIN." + name + "]" && (f.isFormula > 0 || !Values.count(f.name)))
                Values[f.name] = value;
    // The batch list's defaults, formulas and scripts complete the values.
    if (Complete && !Complete(Values)) {
        // Stopping here keeps a half-calculated set of values from being matched against cards or
        // stored as a new one.
        ErrorText = "Ошибка при расчете значений карточки партии";
        return 0;
    }
    // A field the row says nothing about counts as empty text, so it is compared, searched and
    // written as the empty value of its type and not skipped.
    auto valueOf = [&](const BatchField& f) {
        const auto it = Values.find(f.name);
        return it == Values.end() ? std::string() : it->second;
    };
    // Parameters are named by position, F0, F1 and so on, and each statement below numbers its
    // columns by the same index. The fields vector must therefore stay unchanged from here to the
    // end of the function.
    auto fieldParams = [&]() {
        TSqlParamValues p;
        for (size_t i = 0; i < fields.size(); ++i)
            p.emplace_back("F" + std::to_string(i), boundBatchValue(fields[i], valueOf(fields[i])));
        return p;
    };
    // A named id whose card is no longer found is not an error: control falls through to the
    // search by attributes, as it does for a row that names no card.
    if (IdLabelByBatch > 0) {
        const TSelectedRows card = batchDocsRows(Conn, "SELECT * FROM LabelByBatch WHERE Id = :Id",
                                                 {{"Id", qx::db::Value(IdLabelByBatch)}});
        if (!card.Empty()) {
            bool differs = false;
            for (const BatchField& f : fields)
                if (card.IndexOf(f.name) >= 0 && !sameBatchValue(f, card.Field(0, f.name), valueOf(f))) differs = true;
            // An unchanged card is returned without being written, even when other receipts share
            // it.
            if (!differs) return IdLabelByBatch;
            // Only incoming rows (IsDocIn = 1) of other document rows count, as a change in place
            // would alter the attributes of their receipt too. The caller has already removed the
            // document's earlier incoming rows, so those do not block it. Rows inserted earlier in
            // the same run do count: if two rows name one card and the second has other
            // attributes, it gets a different card.
            const bool usedElsewhere =
                !batchDocsRows(Conn,
                               "SELECT FIRST 1 IdLabelByBatch FROM DocByBatch WHERE IdLabelByBatch = :IdLabelByBatch "
                               "AND IsDocIn = 1 AND IdRowDoc <> :IdRowDoc",
                               {{"IdLabelByBatch", qx::db::Value(IdLabelByBatch)}, {"IdRowDoc", qx::db::Value(IdRowDoc)}})
                     .Empty();
            if (!usedElsewhere) {
                std::string sql = "UPDATE LabelByBatch SET ";
                // Each item ends with a comma and the fixed Status closes the list, so the
                // statement stays valid when the batch list has no fields.
                for (size_t i = 0; i < fields.size(); ++i) sql += fields[i].column + " = :F" + std::to_string(i) + ", ";
                sql += "Status = 0 WHERE Id = :IdLabelByBatch";
                TSqlParamValues p = fieldParams();
                p.emplace_back("IdLabelByBatch", qx::db::Value(IdLabelByBatch));
                try {
                    batchDocsExec(Conn, sql, p);
                } catch (const std::exception& e) {
                    ErrorText = std::string("Ошибка при обновлении карточки партии: ") + e.what();
                    return 0;
                }
                return IdLabelByBatch;
            }
        }
    }
    // All fields take part in the search, so a card differing in a single one is not reused. Among
    // several equal cards the one with the lowest Id is taken. A list without fields puts no
    // condition on the attributes, so the goods item's first card serves every such row.
    std::string find = "SELECT FIRST 1 Id FROM LabelByBatch WHERE IdLabel = :IdLabel";
    for (size_t i = 0; i < fields.size(); ++i) find += " AND " + fields[i].column + " = :F" + std::to_string(i);
    find += " ORDER BY Id";
    TSqlParamValues p = fieldParams();
    p.emplace_back("IdLabel", qx::db::Value(IdLabel));
    const TSelectedRows found = batchDocsRows(Conn, find, p);
    if (!found.Empty()) return batchDocsInt(found, 0, "Id");
    // The id comes from the generator and not from the highest Id in the table: generators work
    // outside transactions, so two workstations cannot draw the same number. A rolled-back
    // operation merely leaves a gap.
    const TSelectedRows id = batchDocsRows(Conn, "SELECT GEN_ID(LabelByBatch, 1) AS Id FROM RDB$DATABASE", {});
    const int newId = batchDocsInt(id, 0, "Id");
    std::string columns = "Id, IdLabel, ", values = ":Id, :IdLabel, ";
    for (size_t i = 0; i < fields.size(); ++i) {
        columns += fields[i].column + ", ";
        values += ":F" + std::to_string(i) + ", ";
    }
    // The parameter set of the search is reused for the insert and needs only Id added, so the new
    // card holds exactly the values that the search failed to find.
    p.emplace_back("Id", qx::db::Value(newId));
    try {
        batchDocsExec(Conn, "INSERT INTO LabelByBatch (" + columns + "Status) VALUES (" + values + "0)", p);
    } catch (const std::exception& e) {
        ErrorText = std::string("Ошибка при создании карточки партии: ") + e.what();
        return 0;
    }
    return newId;
}

// The columns of the batch order setting, each a column of KartByBatch or
// of LabelByBatch with an optional direction; nothing when any of them is
// not one, so that the setting can only choose among existing columns.
// The order list of the setting, each item a column of the stock or the
// card checked against the catalogue and closed by ", "; nullopt when an
// item is none (the list is never put into the statement as it stands).
std::optional<std::string> batchOrder(TqxSqlConnection& Conn, const std::string& Setting) {
    // An empty string and nullopt mean different things: the first is a valid "no preference", the
    // second a setting that has to be reported.
    if (Trim(Setting).empty()) return std::string();
    const TSelectedRows columns = batchDocsRows(
        Conn,
        "SELECT TRIM(RDB$RELATION_NAME) AS T, TRIM(RDB$FIELD_NAME) AS F FROM RDB$RELATION_FIELDS "
        "WHERE RDB$RELATION_NAME IN ('KARTBYBATCH', 'LABELBYBATCH')",
        {});
    const int dialect = Conn.Attachment().dialect();
    std::string order, item;
    std::istringstream in(Setting);
    // Items are split at commas and an empty one is skipped, so "KolTek,,IdLabel" or a trailing
    // comma is accepted. "KartByBatch.KolTek desc" becomes the column KOLTEK under alias k with
    // DESC and a closing comma.
    while (std::getline(in, item, ',')) {
        std::istringstream words(item);
        std::string name, direction, extra;
        words >> name >> direction >> extra;
        if (name.empty()) continue;
        direction = UpperCaseRus(direction);
        // An item may have at most a name and a direction. A third word, or a second one other
        // than ASC or DESC, rejects the whole setting and not just the item.
        if (!extra.empty() || (!direction.empty() && direction != "ASC" && direction != "DESC")) return std::nullopt;
        name = UpperCaseRus(name);
        std::string table;
        if (const size_t dot = name.find('.'); dot != std::string::npos) {
            table = name.substr(0, dot);
            name = name.substr(dot + 1);
        }
        std::string alias;
        // The aliases k and l must match those in the stock query of AssignBatchesForDocOut.
        // KartByBatch is tried first, so an unqualified name found in both tables, such as
        // IdLabel, means the stock column; a table name before the dot restricts the search to
        // that table.
        for (const char* t : {"KARTBYBATCH", "LABELBYBATCH"}) {
            if (!table.empty() && table != t) continue;
            for (size_t i = 0; i < columns.Rows.size() && alias.empty(); ++i)
                if (columns.Field(i, "T").asString() == t && columns.Field(i, "F").asString() == name)
                    alias = std::string(t) == "KARTBYBATCH" ? "k" : "l";
            if (!alias.empty()) break;
        }
        // No alias means that the column is in neither table or that the qualifier names some
        // other table.
        if (alias.empty() || !qx::db::isPlainIdentifier(name)) return std::nullopt;
        order += alias + "." + qx::db::sqlIdentifier(name, dialect) + (direction.empty() ? "" : " " + direction) + ", ";
    }
    return order;
}

} // namespace

bool TShopKartByBatch::ReadDocBatches(int IdDoc, std::vector<std::string>& List, std::string& ErrorText) {
    List.clear();
    ErrorText.clear();
    try {
        // One line is made per batch row, in the order of their Ids, so a document row split over
        // two batches gives two lines. The trailing underscores keep the two added columns apart
        // from whatever l.* brings. The outer joins keep a batch row whose card or category is
        // missing, with 0 for the missing ids.
        const TSelectedRows r = batchDocsRows(
            connection(),
            "SELECT b.IdRowDoc AS IdRowDoc_, c.IdBatchList AS IdBatchList_, l.*\n"
            "FROM DocByBatch b LEFT OUTER JOIN LabelByBatch l ON b.IdLabelByBatch = l.Id\n"
            "  LEFT OUTER JOIN Label g ON b.IdLabel = g.Id\n"
            "  LEFT OUTER JOIN LabelCategory c ON c.Id = g.IdCategory\n"
            "WHERE b.IdDoc = :IdDoc ORDER BY b.Id",
            {{"IdDoc", qx::db::Value(IdDoc)}});
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            TBatchLine line;
            line.IdRowDoc = batchDocsInt(r, i, "IdRowDoc_");
            // These three ids come first and always as numbers. The loop over the card's columns
            // skips their names, so none of them appears twice in a line.
            line.Values = {{"IDLABEL", std::to_string(batchDocsInt(r, i, "IdLabel"))},
                           {"IDLABELBYBATCH", std::to_string(batchDocsInt(r, i, "Id"))},
                           {"IDBATCHLIST", std::to_string(batchDocsInt(r, i, "IdBatchList_"))}};
            for (size_t c = 0; c < r.Columns.size(); ++c) {
                const std::string name = UpperCaseRus(Trim(r.Columns[c]));
                if (name == "IDROWDOC_" || name == "IDBATCHLIST_" || name == "IDLABEL" || name == "ID" ||
                    name == "IDLABELBYBATCH" || name == "STATUS" || name == "IDCATEGORY" || name == "RECORDFONT" ||
                    name == "RECORDCOLOR")
                    continue;
                const qx::db::Value& v = r.Rows[i][c];
                line.Values.emplace_back(name, v.isNull() ? std::string() : v.asString());
            }
            List.push_back(FormatBatchLine(line));
        }
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

bool TShopKartByBatch::AssignBatchesForDocIn(int IdDoc, const std::vector<std::string>& Params,
                                             const std::vector<std::string>& Batches, int IdShop, int IdSection,
                                             std::string& ErrorText) {
    ErrorText.clear();
    // A true result also covers "nothing to do": no document id, a document that is not of type
    // "+", or one whose sides are not a stock-keeping receiver and a giver that keeps none.
    // Existing batch rows are left alone in all these cases.
    if (IdDoc <= 0) return true;
    TqxSqlConnection& conn = connection();
    try {
        // The commit comes only after the last row, so a failure at any row returns without
        // committing the deletion of the old rows or the cards made so far.
        OwnGlobalTransaction tx(conn);
        const TSqlParamValues doc{{"IdDoc", qx::db::Value(IdDoc)}};
        // The type set on the linked operation in Moves takes precedence; the document's own
        // TypeMove is used when there is no such operation or its type is NULL.
        const TSelectedRows h = batchDocsRows(
            conn,
            "SELECT m.IdType1, m.IdType2, COALESCE(mv.TypeMove, m.TypeMove) AS TypeMove FROM Main m "
            "LEFT OUTER JOIN Moves mv ON mv.Id = m.IdMoves WHERE m.Id = :IdDoc",
            doc);
        if (h.Empty()) {
            ErrorText = "Документ не найден (IdDoc=" + std::to_string(IdDoc) + ")";
            return false;
        }
        if (Trim(h.Field(0, "TypeMove").isNull() ? std::string() : h.Field(0, "TypeMove").asString()) != "+")
            return true;
        // Goods moved between two stock-keeping sections keep the cards of
        // the section that gave them: posting applies a document's batch
        // rows to both of its sides.
        const TBatchDocSide debit = SideOf(batchDocsInt(h, 0, "IdType1"), 0);
        // The object id is passed as 0 because only KeepsStock is read from these two sides.
        const TBatchDocSide credit = SideOf(batchDocsInt(h, 0, "IdType2"), 0);
        if (!debit.KeepsStock || credit.KeepsStock) return true;
        // The rows carry the storage key of the receiving side.
        const TBatchKey storageKey = StorageKey(IdSection, IdShop);
        try {
            // The incoming rows are rebuilt from scratch. This has to happen before the loop,
            // because findOrCreateBatchCard would otherwise take the document's old rows for other
            // receipts that use the card.
            batchDocsExec(conn, "DELETE FROM DocByBatch WHERE IdDoc = :IdDoc AND IsDocIn = 1", doc);
        } catch (const std::exception& e) {
            ErrorText = std::string("Ошибка при удалении старых строк движения параллельной картотеки: ") + e.what();
            return false;
        }
        // Names are brought to upper case to match the defaults of the batch fields. An entry
        // without "=" is dropped, and of two entries with one name the later one wins.
        std::map<std::string, std::string> header;
        for (const std::string& p : Params)
            if (const qx::os::NameValue nv = qx::os::splitNameValue(p); nv.hasEquals)
                header[UpperCaseRus(Trim(nv.name))] = std::string(nv.value);
        const TSelectedRows rows = batchDocsRows(conn,
                                                 "SELECT d.*, COALESCE(c.IdBatchList, 0) AS IdBatchList\n"
                                                 "FROM Doc d LEFT OUTER JOIN Label g ON d.IdLabel = g.Id\n"
                                                 "  LEFT OUTER JOIN LabelCategory c ON c.Id = g.IdCategory\n"
                                                 "WHERE d.IdDoc = :IdDoc ORDER BY d.Id",
                                                 doc);
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            const int idRow = batchDocsInt(rows, r, "Id");
            const int idLabel = batchDocsInt(rows, r, "IdLabel");
            // The "=" belongs to the key: without it, the search for row 1 would also accept the
            // line of row 12, as "IDROWDOC_1" begins "IDROWDOC_12=" too. The first line with the
            // key is used.
            const std::string key = "IDROWDOC_" + std::to_string(idRow) + "=";
            std::string line;
            for (const std::string& b : Batches)
                if (b.rfind(key, 0) == 0) {
                    line = b;
                    break;
                }
            // A row for which the caller gave no line still gets a card, built from the list's
            // defaults and calculations. For row 7 with goods item 15 and batch list 3 the line is
            // "IDROWDOC_7=;IDLABEL=15;IDBATCHLIST=3;".
            if (line.empty())
                line = key + ";IDLABEL=" + std::to_string(idLabel) + ";IDBATCHLIST=" +
                       std::to_string(batchDocsInt(rows, r, "IdBatchList")) + ";";
            const TBatchLine parsed = ParseBatchLine(line);
            std::map<std::string, std::string> values(parsed.Values.begin(), parsed.Values.end());
            // 0 when the line names no card, which sends the row straight to the search by
            // attributes.
            const int named = intOfText(parsed.value("IDLABELBYBATCH"));
            const int batchList = intOfText(parsed.value("IDBATCHLIST"));
            // Goods whose category has no batch list are not kept by batch: the row gets neither a
            // card nor a batch row, and the others go on.
            if (batchList < 1) continue;
            std::vector<std::string> headerLines, rowLines;
            for (const auto& [name, value] : header) headerLines.push_back(name + "=" + value);
            for (size_t c = 0; c < rows.Columns.size(); ++c) {
                const std::string name = UpperCaseRus(Trim(rows.Columns[c]));
                // This column comes from the joined category and is no part of the document row,
                // so it is not offered as a DOC value.
                if (name == "IDBATCHLIST") continue;
                const qx::db::Value& v = rows.Rows[r][c];
                rowLines.push_back("DOC." + name + "=" + (v.isNull() ? std::string() : v.asString()));
            }
            // Turns the map into "NAME=value" lines for CalcBatchCardValues and reads the
            // recalculated lines back into it. The joined text that call also returns is not
            // needed here.
            auto complete = [&](std::map<std::string, std::string>& Values) {
                std::vector<std::string> card;
                for (const auto& [name, value] : Values) card.push_back(name + "=" + value);
                std::string text;
                if (!CalcBatchCardValues(batchList, card, text, rowLines, headerLines)) return false;
                for (const std::string& line : card) {
                    const size_t eq = line.find('=');
                    // Split at the first "=", so a value that contains the sign itself is kept
                    // whole.
                    if (eq != std::string::npos) Values[line.substr(0, eq)] = line.substr(eq + 1);
                }
                return true;
            };
            const int card =
                findOrCreateBatchCard(conn, batchList, idLabel, named, values, idRow, header, complete, ErrorText);
            if (card <= 0) return false;
            TDocByBatchRow b;
            b.IdDoc = IdDoc;
            b.IdRowDoc = idRow;
            b.IdLabelByBatch = card;
            b.IdLabel = idLabel;
            // An incoming row goes to a single batch with its full quantity; it is never split,
            // unlike the rows of an outgoing document.
            b.Kol = batchDocsNum(rows, r, "Kol");
            // The mark by which the next run finds these rows to delete them, and by which
            // findOrCreateBatchCard recognises receipts.
            b.IsDocIn = 1;
            b.IdShop = storageKey.IdShop;
            b.IdSection = storageKey.IdSection;
            const TSelectedRows id = batchDocsRows(conn, "SELECT GEN_ID(DocByBatch, 1) AS Id FROM RDB$DATABASE", {});
            InsertDocByBatch(conn, batchDocsInt(id, 0, "Id"), b);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

bool TShopKartByBatch::AssignBatchesForDocOut(int IdDoc, bool Reserve, std::string& ErrorText) {
    ErrorText.clear();
    if (IdDoc <= 0) return true;
    TqxSqlConnection& conn = connection();
    const TSqlParamValues doc{{"IdDoc", qx::db::Value(IdDoc)}};
    try {
        OwnGlobalTransaction tx(conn);
        const TSelectedRows h = batchDocsRows(
            conn, "SELECT Status, IdType1, IdSpr1, IdType2, IdSpr2 FROM Main WHERE Id = :IdDoc", doc);
        if (h.Empty()) {
            ErrorText = "Документ не найден (IdDoc=" + std::to_string(IdDoc) + ")";
            return false;
        }
        // The status is tested twice on purpose: the value read above may be out of date by now,
        // and lockDraft repeats the test while taking hold of the header.
        if (batchDocsInt(h, 0, "Status") != 0 || !lockDraft(conn, IdDoc)) {
            ErrorText = kOnlyDrafts;
            return false;
        }
        try {
            // Here the rows of both sides go, whatever their storage key, since a transfer writes
            // a set for each side and both are rebuilt below.
            batchDocsExec(conn, "DELETE FROM DocByBatch WHERE IdDoc = :IdDoc", doc);
        } catch (const std::exception& e) {
            ErrorText = std::string("Ошибка при удалении старых строк документов параллельной картотеки: ") + e.what();
            return false;
        }
        const TBatchDocSide issuing = SideOf(batchDocsInt(h, 0, "IdType2"), batchDocsInt(h, 0, "IdSpr2"));
        const TBatchDocSide receiving = SideOf(batchDocsInt(h, 0, "IdType1"), batchDocsInt(h, 0, "IdSpr1"));
        const TBatchKey issuingKey = StorageKey(issuing);
        // The document's own section, which may differ from the section in the storage key.
        // Reservations are filtered and stored by this one, stock and batch rows by the key.
        const int section = batchDocsInt(h, 0, "IdSpr2");
        // A transfer within one storage key moves nothing by batch; across
        // keys the receiving side gets the same rows under its own key.
        const bool transfer = issuing.KeepsStock && receiving.KeepsStock;
        // If the giving side keeps no stock or both sides share a key, the split is skipped and
        // the document is left without batch rows; with Reserve its old reservations are then
        // removed as well.
        const bool sameKey = transfer && StorageKey(receiving) == issuingKey;
        const bool toReceiving = transfer && !sameKey;
        const TBatchKey receivingKey = StorageKey(receiving);
        if (issuing.KeepsStock && !sameKey) {
            // The batch cards of the document's goods are held before what
            // other documents reserve of them is read, as the place editor
            // holds its cards: two drafts of the same goods split at once on
            // two workstations would reserve the same free quantity.
            if (Reserve)
                batchDocsExec(conn,
                              "UPDATE KartByBatch SET KolTek = KolTek WHERE IdSection = :IdSection AND IdShop = "
                              ":IdShop AND KolTek > 0 AND IdLabel IN (SELECT IdLabel FROM Doc WHERE IdDoc = :IdDoc)",
                              {{"IdSection", qx::db::Value(issuingKey.IdSection)},
                               {"IdShop", qx::db::Value(issuingKey.IdShop)},
                               {"IdDoc", qx::db::Value(IdDoc)}});
            // What other documents reserve of each card (in the section
            // under the scheme by section).
            std::map<int, double> reservedElsewhere;
            // Other documents' reservations reduce what is free whether or not this call reserves
            // anything itself. The document's own are excluded, as they are about to be used up or
            // replaced.
            const TSelectedRows others = batchDocsRows(
                conn,
                std::string("SELECT IdLabelByBatch, SUM(Kol) AS Kol FROM TempKartByBatch WHERE IdDoc <> :IdDoc AND "
                            "IdLabelByBatch > 0") +
                    (KartByBatchScheme == 1 ? " AND IdSection = :IdSection" : "") + " GROUP BY IdLabelByBatch",
                KartByBatchScheme == 1
                    ? TSqlParamValues{{"IdDoc", qx::db::Value(IdDoc)}, {"IdSection", qx::db::Value(section)}}
                    : TSqlParamValues{{"IdDoc", qx::db::Value(IdDoc)}});
            for (size_t i = 0; i < others.Rows.size(); ++i)
                reservedElsewhere[batchDocsInt(others, i, "IdLabelByBatch")] = batchDocsNum(others, i, "Kol");
            // Must be read before the reservations are rewritten at the end: they record which
            // cards were already chosen for each row, and the split honours them first.
            const TSelectedRows own = batchDocsRows(
                conn,
                "SELECT IdRowDoc, IdLabelByBatch, Kol FROM TempKartByBatch WHERE IdDoc = :IdDoc AND IdLabelByBatch > 0 "
                "ORDER BY IdRowDoc, Id",
                doc);
            // The text stops at ORDER BY, and each use adds the checked order and then
            // k.IdLabelByBatch. That last key settles ties, so equal stock is always split the
            // same way.
            const std::string stockSql =
                "SELECT k.IdLabelByBatch, k.KolTek FROM KartByBatch k\n"
                "  LEFT OUTER JOIN LabelByBatch l ON l.Id = k.IdLabelByBatch\n"
                "WHERE k.IdLabel = :IdLabel AND k.IdSection = :IdSection AND k.IdShop = :IdShop AND k.KolTek > 0\n"
                "ORDER BY ";
            const std::optional<std::string> checkedOrder = batchOrder(conn, OutOrderListFields);
            // An order the stock query cannot take is said once; the split
            // goes on by card.
            if (!checkedOrder)
                ReportError("TShopKartByBatch", "MakeDocOutByBatch",
                            "Ошибка при открытии запроса: " + stockSql + OutOrderListFields, true);
            // A rejected setting falls back to an empty order, leaving the card id as the only
            // key.
            const std::string order = checkedOrder.value_or(std::string());
            const TSelectedRows rows =
                batchDocsRows(conn, "SELECT Id, IdLabel, Kol FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id", doc);
            // What this document has taken of each card so far, over all its
            // rows: two rows of one goods item never take a card twice.
            std::map<int, double> taken;
            // Adds to the line of this row and card, or creates it if there is none, so a card
            // used both from a reservation and from free stock ends as one line: 4 reserved and 1
            // more give a single line of 5. The update does not test the storage key; it need not,
            // because the receiving side's rows are written only after the whole split.
            auto write = [&](int IdRow, int IdLabel, int Card, double Kol) {
                if (batchDocsExec(conn,
                                  "UPDATE DocByBatch SET Kol = Kol + :Kol WHERE IdRowDoc = :IdRowDoc AND "
                                  "IdLabelByBatch = :IdLabelByBatch AND IdDoc = :IdDoc",
                                  {{"Kol", qx::db::Value(Kol)},
                                   {"IdRowDoc", qx::db::Value(IdRow)},
                                   {"IdLabelByBatch", qx::db::Value(Card)},
                                   {"IdDoc", qx::db::Value(IdDoc)}}) == 0) {
                    TDocByBatchRow b;
                    b.IdDoc = IdDoc;
                    b.IdRowDoc = IdRow;
                    b.IdLabelByBatch = Card;
                    b.IdLabel = IdLabel;
                    b.Kol = Kol;
                    b.IdShop = issuingKey.IdShop;
                    b.IdSection = issuingKey.IdSection;
                    const TSelectedRows id =
                        batchDocsRows(conn, "SELECT GEN_ID(DocByBatch, 1) AS Id FROM RDB$DATABASE", {});
                    InsertDocByBatch(conn, batchDocsInt(id, 0, "Id"), b);
                }
                // Counted for reserved and free quantities alike, so the stock loop sees
                // everything the document has already used of the card.
                taken[Card] += Kol;
            };
            for (size_t r = 0; r < rows.Rows.size(); ++r) {
                const int idRow = batchDocsInt(rows, r, "Id");
                const int idLabel = batchDocsInt(rows, r, "IdLabel");
                const double kol = batchDocsNum(rows, r, "Kol");
                double assigned = 0;
                // The row's own reservations first.
                for (size_t i = 0; i < own.Rows.size() && kol - assigned > kBatchEpsilon; ++i) {
                    if (batchDocsInt(own, i, "IdRowDoc") != idRow) continue;
                    // A reservation larger than the row is cut to the row's quantity: with 10
                    // reserved and a row reduced to 6, only 6 are taken. One smaller than the row
                    // leaves the rest to the stock loop.
                    const double take = std::min(kol - assigned, batchDocsNum(own, i, "Kol"));
                    if (take <= kBatchEpsilon) continue;
                    write(idRow, idLabel, batchDocsInt(own, i, "IdLabelByBatch"), take);
                    assigned += take;
                }
                // A row fully covered by its reservations, or with no quantity, needs no stock
                // query.
                if (kol - assigned <= kBatchEpsilon) continue;
                // Then the cards in stock in the section, in the order the
                // setting gives (by card otherwise).
                const TSelectedRows stock = batchDocsRows(
                    conn, stockSql + order + "k.IdLabelByBatch",
                    {{"IdLabel", qx::db::Value(idLabel)},
                     {"IdSection", qx::db::Value(issuingKey.IdSection)},
                     {"IdShop", qx::db::Value(issuingKey.IdShop)}});
                for (size_t s = 0; s < stock.Rows.size() && kol - assigned > kBatchEpsilon; ++s) {
                    const int card = batchDocsInt(stock, s, "IdLabelByBatch");
                    // A card absent from either map counts as 0. Say 6 are still needed and a card
                    // has 8 in stock, 4 taken by this document and 3 reserved by others: used is
                    // 7, so 1 is taken and 5 are left for the next card.
                    const double used = taken[card] + reservedElsewhere[card];
                    const double take = std::min(kol - assigned, batchDocsNum(stock, s, "KolTek") - used);
                    // When the reservations exceed the stock, the difference is negative; the card
                    // is then passed over and adds nothing negative to the row.
                    if (take <= kBatchEpsilon) continue;
                    write(idRow, idLabel, card, take);
                    assigned += take;
                }
                // What no batch holds stays unassigned.
            }
        }
        // Picks out the giving side's rows by their storage key. Both the copy to the receiving
        // side and the reservations need this filter, as by the time of the latter a transfer may
        // hold rows of two keys.
        const TSqlParamValues issuingRows{{"IdDoc", qx::db::Value(IdDoc)},
                                          {"KeySection", qx::db::Value(issuingKey.IdSection)},
                                          {"KeyShop", qx::db::Value(issuingKey.IdShop)}};
        if (toReceiving) {
            // The receiving side's set: the same rows under its key.
            const TSelectedRows written = batchDocsRows(
                conn,
                "SELECT IdRowDoc, IdLabelByBatch, IdLabel, Kol FROM DocByBatch WHERE IdDoc = :IdDoc AND "
                "IdSection = :KeySection AND IdShop = :KeyShop ORDER BY Id",
                issuingRows);
            // The giving side's rows were read in full beforehand, so the inserts do not feed the
            // loop. Quantities are copied with their sign unchanged; the storage key alone tells
            // the two sets apart.
            for (size_t i = 0; i < written.Rows.size(); ++i) {
                TDocByBatchRow b;
                b.IdDoc = IdDoc;
                b.IdRowDoc = batchDocsInt(written, i, "IdRowDoc");
                b.IdLabelByBatch = batchDocsInt(written, i, "IdLabelByBatch");
                b.IdLabel = batchDocsInt(written, i, "IdLabel");
                b.Kol = batchDocsNum(written, i, "Kol");
                b.IdShop = receivingKey.IdShop;
                b.IdSection = receivingKey.IdSection;
                const TSelectedRows id = batchDocsRows(conn, "SELECT GEN_ID(DocByBatch, 1) AS Id FROM RDB$DATABASE", {});
                InsertDocByBatch(conn, batchDocsInt(id, 0, "Id"), b);
            }
        }
        // Without Reserve the document's existing reservations stay as they are, and only its
        // batch rows are new.
        if (Reserve) {
            // The giving side's rows become the document's batch
            // reservations, in the document's section.
            TSqlParamValues p = issuingRows;
            p.emplace_back("IdSection", qx::db::Value(section));
            // The old reservations can go only now, after the split has used them. The new ones
            // replace them completely, so a row that lost its batches keeps no reservation.
            batchDocsExec(conn, "DELETE FROM TempKartByBatch WHERE IdDoc = :IdDoc", doc);
            // The stored section is the document's, while the filter uses the key's section, hence
            // two separate parameters. The CAST is needed because Firebird cannot work out the
            // type of a bare parameter in a select list.
            batchDocsExec(conn,
                          "INSERT INTO TempKartByBatch (Id, IdMachine, IdDoc, IdRowDoc, IdSection, IdShop, IdLabel, "
                          "IdLabelByBatch, Kol, DocIsOpen)\n"
                          "SELECT GEN_ID(TempKartByBatch, 1), '', IdDoc, IdRowDoc, CAST(:IdSection AS INTEGER), IdShop, "
                          "IdLabel, IdLabelByBatch, Kol, 0\n"
                          "FROM DocByBatch WHERE IdDoc = :IdDoc AND IdSection = :KeySection AND IdShop = :KeyShop",
                          p);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

bool TShopKartByBatch::MakeDocInByLastBatch(int IdDoc, std::string& ErrorText) {
    // Unlike AssignBatchesForDocIn, this keeps the existing batch rows and adds only the quantity
    // they lack, and it accepts posted documents too. A second run finds nothing missing and
    // changes nothing.
    ErrorText.clear();
    const std::string notFound = "Документ не найден или не указан (IdDoc=" + std::to_string(IdDoc) + ")";
    if (IdDoc < 1) {
        ErrorText = notFound;
        return false;
    }
    TqxSqlConnection& conn = connection();
    const TSqlParamValues doc{{"IdDoc", qx::db::Value(IdDoc)}};
    try {
        OwnGlobalTransaction tx(conn);
        const TSelectedRows h = batchDocsRows(
            conn, "SELECT Status, IdType1, IdSpr1, IdType2, IdSpr2 FROM Main WHERE Id = :IdDoc", doc);
        if (h.Empty()) {
            ErrorText = notFound;
            return false;
        }
        const TBatchDocSide debit = SideOf(batchDocsInt(h, 0, "IdType1"), batchDocsInt(h, 0, "IdSpr1"));
        if (!debit.KeepsStock) {
            ErrorText = "Объект учета по дебету не является объектом учета ТМЦ => Документ не приходный";
            return false;
        }
        // A transfer takes its batches from the giving side's split.
        if (SideOf(batchDocsInt(h, 0, "IdType2"), 0).KeepsStock) return true;
        // Kept for two uses: the update below succeeds only while the header still has this
        // status, and a value above 0 means that the stock has to follow the rows.
        const int status = batchDocsInt(h, 0, "Status");
        // The status stays as read while the rows change: a posted document
        // adds to the stock what its rows gain, a draft gets rows only.
        if (batchDocsExec(conn, "UPDATE Main SET Status = Status WHERE Id = :IdDoc AND Status = :Status",
                          {{"IdDoc", qx::db::Value(IdDoc)}, {"Status", qx::db::Value(status)}}) == 0) {
            ErrorText = notFound;
            return false;
        }
        const bool posted = status > 0;
        const TBatchKey key = StorageKey(debit);
        const TSqlParamValues keyed{{"IdDoc", qx::db::Value(IdDoc)},
                                    {"KeySection", qx::db::Value(key.IdSection)},
                                    {"KeyShop", qx::db::Value(key.IdShop)}};
        // The quantity already in batches is summed under the receiving side's storage key only,
        // the same key that the rows added below carry.
        const TSelectedRows rows = batchDocsRows(
            conn,
            "SELECT d.Id AS IdRow, d.Kol AS Kol_Doc, d.IdLabel,\n"
            "\t(SELECT SUM(b.Kol) FROM DocByBatch b WHERE b.IdRowDoc = d.Id AND b.IdSection = :KeySection AND "
            "b.IdShop = :KeyShop) AS Kol_Batch\n"
            "FROM Doc d WHERE d.IdDoc = :IdDoc ORDER BY d.Id",
            keyed);
        if (rows.Empty()) {
            ErrorText = "Не найдено строк документов";
            return false;
        }
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            // A row of 10 with 7 in batches lacks 3, and those 3 are what gets written.
            const double diff = batchDocsNum(rows, r, "Kol_Doc") - batchDocsNum(rows, r, "Kol_Batch");
            // Rounding dust is ignored. A row whose batches hold more than the document gives a
            // negative difference and is left untouched too.
            if (diff <= 0.0001) continue;
            const int idRow = batchDocsInt(rows, r, "IdRow");
            const int idLabel = batchDocsInt(rows, r, "IdLabel");
            int card = 0;
            // A row that already has a batch keeps to it: the shortfall goes to its earliest batch
            // row, and the goods item's last card is used only for a row with none.
            const TSelectedRows first = batchDocsRows(
                conn,
                "SELECT FIRST 1 Id, IdLabelByBatch FROM DocByBatch WHERE IdRowDoc = :IdRowDoc AND IdDoc = :IdDoc AND "
                "IdSection = :KeySection AND IdShop = :KeyShop ORDER BY Id",
                {{"IdRowDoc", qx::db::Value(idRow)},
                 {"IdDoc", qx::db::Value(IdDoc)},
                 {"KeySection", qx::db::Value(key.IdSection)},
                 {"KeyShop", qx::db::Value(key.IdShop)}});
            if (!first.Empty()) {
                card = batchDocsInt(first, 0, "IdLabelByBatch");
                batchDocsExec(conn, "UPDATE DocByBatch SET Kol = Kol + :Kol WHERE Id = :Id",
                              {{"Kol", qx::db::Value(diff)}, {"Id", first.Field(0, "Id")}});
            } else {
                // The goods item's last batch card.
                const TSelectedRows last = batchDocsRows(
                    conn, "SELECT FIRST 1 Id FROM LabelByBatch WHERE IdLabel = :IdLabel ORDER BY Id DESC",
                    {{"IdLabel", qx::db::Value(idLabel)}});
                // Goods without a single card cannot be assigned; the row is passed over without a
                // message and the call can still return true.
                if (last.Empty()) continue;
                // The highest Id stands for the last card, as ids are drawn from a rising
                // generator.
                card = batchDocsInt(last, 0, "Id");
                TDocByBatchRow b;
                b.IdDoc = IdDoc;
                b.IdRowDoc = idRow;
                b.IdLabelByBatch = card;
                b.IdLabel = idLabel;
                b.Kol = diff;
                b.IdShop = key.IdShop;
                b.IdSection = key.IdSection;
                const TSelectedRows id = batchDocsRows(conn, "SELECT GEN_ID(DocByBatch, 1) AS Id FROM RDB$DATABASE", {});
                InsertDocByBatch(conn, batchDocsInt(id, 0, "Id"), b);
            }
            // Only a posted document moves stock, and by the added difference, not by the whole
            // row: the earlier part is not added again. A failure is thrown so that it skips the
            // commit and its text reaches ErrorText through the handler below.
            if (posted && card > 0 && !AddKolTek(key.IdShop, key.IdSection, idLabel, card, diff))
                throw std::runtime_error(LastError);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = std::string("TShopKartByBatch.MakeDocInByLastBatch: ") + e.what();
        return false;
    }
}

bool TShopKartByBatch::ShowAssignDocByBatch(int IdDoc, int IdSection, std::string& ErrorText) {
    ErrorText.clear();
    TqxSqlConnection& conn = connection();
    // For an id of 0 or less no query is made, and the empty result leads to the same message as
    // an unknown document.
    const TSelectedRows h =
        IdDoc > 0 ? batchDocsRows(conn, "SELECT IdType1, IdSpr1, IdType2, IdSpr2, IdMoves FROM Main WHERE Id = :IdDoc",
                                  {{"IdDoc", qx::db::Value(IdDoc)}})
                  : TSelectedRows{};
    if (h.Empty()) {
        ErrorText = "Документ не найден (IdDoc=" + std::to_string(IdDoc);
        return false;
    }
    // A section qualifies if its type occurs among the accounting objects with Has_row = 1. An
    // unknown id gives no row and is refused by the same check, with an empty name in the message.
    const TSelectedRows section = batchDocsRows(conn,
                                                "SELECT c.Name, (SELECT COUNT(*) FROM Type_oper t WHERE t.Has_row = 1 AND "
                                                "t.Type_spr = c.Id_Type) AS Keeps FROM CommonSpr c WHERE c.Id = :Id",
                                                {{"Id", qx::db::Value(IdSection)}});
    if (section.Empty() || batchDocsInt(section, 0, "Keeps") == 0) {
        ErrorText = "<" + (section.Empty() ? std::string() : Trim(section.Field(0, "Name").asString())) +
                    "> (IdSection=" + std::to_string(IdSection) + ") не является секцией (складом)";
        return false;
    }
    // The receiving side is looked at first: if it keeps stock and is the given section, the
    // document opens as incoming. In all other cases it opens as outgoing, also when the section
    // belongs to neither side.
    const TBatchDocSide debit = SideOf(batchDocsInt(h, 0, "IdType1"), batchDocsInt(h, 0, "IdSpr1"));
    const TBatchDocSide credit = SideOf(batchDocsInt(h, 0, "IdType2"), batchDocsInt(h, 0, "IdSpr2"));
    // The side opened is the one of the section; its key comes first.
    const bool outgoing = !(debit.KeepsStock && debit.IdSection == IdSection);
    // The user changes the document's rows with the edit right of its kind's register.
    bool mayEdit = false;
    if (TShop* s = shop(); s && s->User) {
        // The right is checked only if the document names an operation that can be read; without a
        // shop, a user or an operation the form opens for viewing only. Either of the two rights
        // is enough.
        Moves move;
        if (batchDocsInt(h, 0, "IdMoves") > 0 && s->ReadMoves(batchDocsInt(h, 0, "IdMoves"), move))
            mayEdit = s->User->HasRight(move.IdRights, 1) || s->User->HasRight(move.IdRights, 27);
    }
    qx::ui::Watch<TfrmAssignDocByBatch> w(qx::ui::app().createForm<TfrmAssignDocByBatch>("frmAssignDocByBatch"));
    try {
        w->IdDoc = IdDoc;
        w->IdSection = IdSection;
        w->Batches = this;
        // The keys must be set before the form is shown, as must the other fields here.
        w->Keys = RowKeys(debit, credit, outgoing);
        w->MayEdit = mayEdit;
        // The result of the dialog is not looked at: true means that the form was shown, not that
        // anything was changed.
        w->showModal();
    } catch (...) {
        // The form is released on the error path as well and the exception passes on. It is
        // fetched again through the watch because the pointer can be empty by then.
        if (TfrmAssignDocByBatch* f = w.get()) f->free();
        throw;
    }
    if (TfrmAssignDocByBatch* f = w.get()) f->free();
    return true;
}

std::string TShopKartByBatch::GetBatchCaption(int IdBatchList, int IdLabelByBatch) {
    const TSelectedRows fields = batchDocsRows(connection(),
                                               "SELECT FieldName FROM DefineSprFields\n"
                                               "WHERE IdTypeSpr = :IdBatchList AND UPPER(TableName) = 'LABELBYBATCH' "
                                               "ORDER BY Id",
                                               {{"IdBatchList", qx::db::Value(IdBatchList)}});
    // Returned by reference, so the query object does not belong to this method; it is only read
    // and then closed.
    TcsViewQuery& card = GetBatchCard(IdLabelByBatch);
    std::string caption;
    for (size_t i = 0; i < fields.Rows.size(); ++i) {
        // The separator is added before a field is looked at, so each value keeps its position:
        // with the middle one of three empty, the caption is "A /  / C". A missing card leaves
        // just the separators.
        if (i > 0) caption += " / ";
        if (card.isEmpty()) continue;
        // A defined field that the card has no column for, or that is NULL, adds an empty place
        // and no error.
        if (const qx::db::Field* f = card.findField(Trim(fields.Field(i, "FieldName").asString())); f && !f->isNull())
            caption += Trim(f->asString());
    }
    card.close();
    return caption;
}

bool TShopKartByBatch::CalcBatchCardValues(int IdBatchList, std::vector<std::string>& CardValues, std::string& Text,
                                           const std::vector<std::string>& RowValues,
                                           const std::vector<std::string>& HeaderValues) {
    Text.clear();
    // The edit form serves as the calculator, so values worked out here and values edited by hand
    // follow the same rules. It is never opened as a dialog: FormShow is called directly once the
    // inputs are set, and it needs them in place.
    qx::ui::Watch<TfrmKartByBatchEdit> w(qx::ui::app().createForm<TfrmKartByBatchEdit>("frmKartByBatchEditCalc"));
    bool ok = true;
    try {
        w->IdBatchList = IdBatchList;
        w->CardValues = CardValues;
        w->HeaderValues = HeaderValues;
        w->RowValues = RowValues;
        w->FormShow();
        // A script of the batch list that failed was shown once; the row's
        // values are not to be trusted.
        ok = w->ScriptErrors().empty();
        if (ok) {
            // Results are merged into CardValues and do not replace it: a line with the same name
            // is overwritten, an unknown one is appended, and lines the form does not return stay.
            // A card line "Kol=1" and a result "KOL=2" leave just "KOL=2". After a script error
            // this is skipped, so CardValues is unchanged and Text empty.
            for (const std::string& line : w->Values()) {
                const size_t eq = line.find('=');
                const std::string name = eq == std::string::npos ? line : line.substr(0, eq);
                bool replaced = false;
                for (std::string& own : CardValues)
                    if (UpperCaseRus(Trim(own.substr(0, own.find('=')))) == name) {
                        own = line;
                        replaced = true;
                    }
                if (!replaced) CardValues.push_back(line);
            }
            for (const std::string& line : CardValues) Text += line + ";";
        }
    } catch (...) {
        if (TfrmKartByBatchEdit* f = w.get()) f->free();
        throw;
    }
    if (TfrmKartByBatchEdit* f = w.get()) f->free();
    return ok;
}

bool TShopKartByBatch::EditBatchValues(int IdBatchList, const std::string& RowText, std::string& OutText,
                                       const std::vector<std::string>& RowValues,
                                       const std::vector<std::string>& HeaderValues) {
    // Set first, so that after a cancelled dialog the caller gets its own text back along with
    // false.
    OutText = RowText;
    std::vector<std::string> card;
    // Each item of the text ends with ";", so the split can yield empty pieces, which must not
    // reach the form as card values.
    for (const std::string& item : SplitText(RowText, ';'))
        if (!item.empty()) card.push_back(item);
    qx::ui::Watch<TfrmKartByBatchEdit> w(qx::ui::app().createForm<TfrmKartByBatchEdit>("frmKartByBatchEdit"));
    bool ok = false;
    try {
        w->IdBatchList = IdBatchList;
        w->CardValues = card;
        w->HeaderValues = HeaderValues;
        w->RowValues = RowValues;
        if (w->showModal() == qx::ui::mr::Ok) {
            OutText.clear();
            // Here the text is built from the form's values alone; items of RowText that the form
            // does not return are not carried over, unlike in CalcBatchCardValues.
            for (const std::string& line : w->Values()) OutText += line + ";";
            ok = true;
        }
    } catch (...) {
        if (TfrmKartByBatchEdit* f = w.get()) f->free();
        throw;
    }
    if (TfrmKartByBatchEdit* f = w.get()) f->free();
    return ok;
}
