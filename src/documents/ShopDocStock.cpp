// The stock effects of a posted document (TShopDoc): current stock of the
// sections and the cells, the quantities and sums already taken by later
// documents, the pairs of goods and suppliers, the cost-price dates.

#include "documents/DocumentsSchema.h"
#include "documents/ShopDoc.h"

#include "core/data/CommonSql.h"
#include "core/data/StatementRetry.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "stock/ShopKartByCell.h"
#include "trade/core/Moves.h"
#include "trade/core/ShopKart.h"
#include "trade/core/Shop.h"
#include "platform/db/FieldReaders.h"

#include <stdexcept>

namespace {

// Carries a document's rows over to the goods' cards, the cell stock, the linked documents, the
// goods and supplier pairs and the cost-price dates. PostStock and UnpostStock take the two sides
// of the header and pass each stock-keeping one to UpdateKolTekInKart with opposite signs, so one
// cancels the other; the remaining updates are calls of their own. Where a method loops over rows,
// it reads them into memory first and writes afterwards. Statements mostly run through exec, which
// turns an exception into false with its text in LastError. A false result does not undo the
// statements that succeeded before it, so the caller has to deal with those.
std::string nowText() { return FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()); }

} // namespace

// RowsAffected is written only on success, and LastError only on failure. A success does not clear
// an old error text, which is why the update methods clear LastError before they start.
bool TShopDoc::exec(const std::string& Sql, const std::vector<std::pair<std::string, Variant>>& Params,
                    int64_t* RowsAffected, const THeldRow* HeldRows) {
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = qx::db::storedValue(value);
        // With HeldRows the run goes through RetryOnLockConflict, which gets a select of the rows
        // the statement is about to change. The lambda only executes: the parameters are bound
        // once above and serve a repeated run too. Without HeldRows a lock conflict ends in the
        // catch like any other error.
        const int64_t rows = HeldRows ? RetryOnLockConflict(shop_.Connection().Attachment(), *HeldRows,
                                                            [&] { return q.ExecSQL(); })
                                      : q.ExecSQL();
        if (RowsAffected) *RowsAffected = rows;
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// Decides whether a side of a document has cards at all. An id of 0 or less is answered without a
// lookup, an unknown type counts as no, and only a Has_row of exactly 1 counts as yes.
bool TShopDoc::isStockKeeping(int IdType) {
    if (IdType <= 0) return false;
    TcsViewQuery& q = shop_.GetTypeOper(IdType);
    return !q.isEmpty() && qx::db::intOf(q, "Has_row") == 1;
}

// Cards are changed in one order by every workstation, the lower section
// first (and in a section the goods in the order of their ids): two
// documents that move the same goods in opposite directions wait for one
// another instead of each holding a card the other needs.
namespace {
// Gives the index of the side with the lower section id, not the id itself. With sections 7 and 3
// it returns 1, with 3 and 7 it returns 0, and equal sections also give 0.
int firstSide(const int (&side)[2][2]) { return side[1][1] < side[0][1] ? 1 : 0; }
} // namespace

bool TShopDoc::PostStock(const qx::db::DataSet& Header) {
    const int idDoc = qx::db::intOf(Header, "Id");
    // In each pair the first number is the type, which decides whether the side keeps stock, and
    // the second is the section whose cards change.
    const int side[2][2] = {{qx::db::intOf(Header, "IdType1"), qx::db::intOf(Header, "IdSpr1")},
                            {qx::db::intOf(Header, "IdType2"), qx::db::intOf(Header, "IdSpr2")}};
    // The sign follows the side i, not the turn n, so the locking order never alters the amounts.
    // With IdSpr1 = 7 and IdSpr2 = 3 the loop starts at i = 1 and takes the goods off section 3,
    // then adds them to section 7.
    for (int n = 0, i = firstSide(side); n < 2; ++n, i = 1 - i)
        if (isStockKeeping(side[i][0]) && !UpdateKolTekInKart(idDoc, side[i][1], i == 0 ? 1 : -1)) return false;
    return true;
}

// Reads the quantities from Doc again instead of remembering what was posted, so the rows must
// still be those that were posted when this runs.
bool TShopDoc::UnpostStock(const qx::db::DataSet& Header) {
    const int idDoc = qx::db::intOf(Header, "Id");
    const int side[2][2] = {{qx::db::intOf(Header, "IdType1"), qx::db::intOf(Header, "IdSpr1")},
                            {qx::db::intOf(Header, "IdType2"), qx::db::intOf(Header, "IdSpr2")}};
    // The sides go in the same order as in posting, not in reverse; only the signs are swapped.
    // Reversing the order would let a posting and an unposting each hold a card the other waits
    // for.
    for (int n = 0, i = firstSide(side); n < 2; ++n, i = 1 - i)
        if (isStockKeeping(side[i][0]) && !UpdateKolTekInKart(idDoc, side[i][1], i == 0 ? -1 : 1)) return false;
    return true;
}

// Koef is 1 to add the document's quantities to the section and -1 to take them off. The work is
// done either by the stored procedure or by the row loop below, as UseSTPForUpdateKart says.
bool TShopDoc::UpdateKolTekInKart(int IdDoc, int IdSection, int Koef) {
    LastError.clear();
    if (shop_.UseSTPForUpdateKart) {
        // The procedure changes the cards of the document's goods in the
        // section.
        const THeldRow cards{"SELECT Id FROM Kart WHERE IdSection = :IdSection AND IdLabel IN (SELECT IdLabel FROM "
                             "Doc WHERE IdDoc = :IdDoc) WITH LOCK",
                             {{"IdSection", qx::db::Value(IdSection)}, {"IdDoc", qx::db::Value(IdDoc)}}};
        if (exec("EXECUTE PROCEDURE UPDATEKOLTEKINKART(:IdDoc, :IdSection, :Koef)",
                 {{"IdDoc", IdDoc}, {"IdSection", IdSection}, {"Koef", Koef}}, nullptr, &cards))
            return true;
        shop_.WriteErrorLog("******************" + nowText() + "  Ошибка при выполнении StoredProc: UPDATEKOLTEKINKART");
        shop_.WriteErrorLog(LastError);
        shop_.WriteErrorLog("IdDoc = " + std::to_string(IdDoc));
        shop_.WriteErrorLog("IdSection = " + std::to_string(IdSection));
        shop_.WriteErrorLog("Koef = " + std::to_string(Koef));
        shop_.WriteErrorLog("");
        return false;
    }
    // The rows are read first (what moves stock, goods by goods, with whether
    // the goods item is closed), so that no cursor stays open while the
    // statements below run.
    struct Row {
        int idLabel;
        double kol;
        bool closed;
    };
    std::vector<Row> rows;
    std::vector<int> closed;
    try {
        TcsViewQuery r;
        r.SetSQLConnection(&shop_.Connection());
        // Sorting by IdLabel is what gives the cards their fixed locking order within the section.
        // The outer join keeps rows whose goods item has no Label record, so their stock moves as
        // well.
        r.SetSQL("SELECT d.IdLabel, d.Kol, l.Status FROM Doc d LEFT OUTER JOIN Label l ON l.Id = d.IdLabel\n"
                 "WHERE d.IdDoc = :IdDoc ORDER BY d.IdLabel, d.Id");
        OpenByParam(&r, "IdDoc", Variant(IdDoc));
        for (; !r.eof(); r.next()) {
            // An empty quantity counts as 0. Such a row still goes through the loop below, so a
            // missing card is asked for even though no stock moves.
            rows.push_back({qx::db::intOf(r, "IdLabel"), r["Kol"].isNull() ? 0.0 : r["Kol"].asFloat(),
                            qx::db::intOf(r, "Status") < 0});
            // A goods item on two rows is listed twice. The second UPDATE then finds Status no
            // longer below 0 and changes nothing, which exec still reports as success.
            if (rows.back().closed) closed.push_back(rows.back().idLabel);
        }
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    // A closed goods item that moves is open again, also when the stock of
    // a row fails below.
    for (int idLabel : closed)
        if (!exec("UPDATE Label SET Status = 0 WHERE Id = :IdLabel AND Status < 0", {{"IdLabel", idLabel}})) return false;
    // The statements are prepared once and run for every row.
    try {
        TcsViewQuery update;
        update.SetSQLConnection(&shop_.Connection());
        // The sum is made in the database from the card's current value, not from a figure read
        // earlier. A row of 5 with Koef -1 binds -5.
        update.SetSQL("UPDATE Kart SET KolTek = KolTek + :Kol WHERE IdLabel = :IdLabel AND IdSection = :IdSection");
        update.Prepare();
        // A missing card is made by the card service, as everywhere: with the
        // section's group and the goods copies, and none for a service.
        TShopKart& kart = shop_.Service<TShopKart>();
        for (const Row& row : rows) {
            update.ParamByName("Kol") = row.kol * Koef;
            update.ParamByName("IdLabel") = row.idLabel;
            update.ParamByName("IdSection") = IdSection;
            // Another workstation posting the same goods holds the card
            // until it commits; one that died holding it, until the card is
            // waited for.
            const THeldRow card{"SELECT Id FROM Kart WHERE IdLabel = :IdLabel AND IdSection = :IdSection WITH LOCK",
                                {{"IdLabel", qx::db::Value(row.idLabel)}, {"IdSection", qx::db::Value(IdSection)}}};
            // The result is the number of cards changed. Zero means that the section has no card
            // for this goods item, and only then does the loop reach MakeKart.
            if (RetryOnLockConflict(shop_.Connection().Attachment(), card, [&] { return update.ExecSQL(); }) != 0)
                continue;
            // The signed quantity is handed over with the request for the card, because the UPDATE
            // above found nothing to add it to.
            kart.MakeKart(IdSection, row.idLabel, row.kol * Koef);
        }
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    return true;
}

// Koef 1 applies the document's cell rows and -1 takes them back; the side adds its own sign. A
// document without a header has nothing to move and counts as success.
bool TShopDoc::UpdateKolTekInKartByCell(int IdDoc, int Koef) {
    LastError.clear();
    int side[2][2];
    {
        TcsViewQuery& h = OpenHeader(IdDoc);
        if (h.isEmpty()) return true;
        side[0][0] = qx::db::intOf(h, "IdType1");
        side[0][1] = qx::db::intOf(h, "IdSpr1");
        side[1][0] = qx::db::intOf(h, "IdType2");
        side[1][1] = qx::db::intOf(h, "IdSpr2");
    }
    if (shop_.UseSTPForUpdateKart) {
        // Both sides count: the first failure fails the call.
        for (int i = 0; i < 2; ++i) {
            if (!isStockKeeping(side[i][0])) continue;
            // Both signs combine: when a posting is undone (Koef -1), side 1 gets -1 * -1 = 1, so
            // the goods return to the section they had left.
            const int koef = (i == 0 ? 1 : -1) * Koef;
            if (exec("EXECUTE PROCEDURE UPDATEKOLTEKINKARTBYCELL(:IdDoc, :IdSection, :Koef)",
                     {{"IdDoc", IdDoc}, {"IdSection", side[i][1]}, {"Koef", koef}}))
                continue;
            shop_.WriteErrorLog("******************" + nowText() +
                                "  Ошибка при выполнении StoredProc: UPDATEKOLTEKINKARTBYCELL");
            shop_.WriteErrorLog("IdDoc = " + std::to_string(IdDoc));
            shop_.WriteErrorLog("IdSection = " + std::to_string(side[i][1]));
            shop_.WriteErrorLog("Koef = " + std::to_string(koef));
            shop_.WriteErrorLog("");
            return false;
        }
        return true;
    }
    struct CellRow {
        int idLabel, idPart, idStellage, idCell;
        double kol;
    };
    std::vector<CellRow> cells;
    {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM DocByCell WHERE IdDoc= :IdDoc ORDER BY Id");
        OpenByParam(&q, "IdDoc", Variant(IdDoc));
        for (; !q.eof(); q.next())
            cells.push_back({qx::db::intOf(q, "IdLabel"), qx::db::intOf(q, "IdPartSection"), qx::db::intOf(q, "IdStellage"),
                             qx::db::intOf(q, "IdCell"), q["Kol"].asFloat()});
    }
    TShopKartByCell byCell(shop_.Connection());
    for (int i = 0; i < 2; ++i) {
        if (!isStockKeeping(side[i][0])) continue;
        const int sign = i == 0 ? 1 : -1;
        // The same rows serve both sides, and only the section and the sign differ. A row of 4
        // with Koef 1 puts 4 into the section of side 0 and takes 4 from that of side 1, if both
        // keep stock.
        for (const CellRow& c : cells)
            if (!byCell.AddKolTek(side[i][1], c.idLabel, c.idPart, c.idStellage, c.idCell, c.kol * sign * Koef)) {
                // The cell service keeps its own error text; it is copied because callers of this
                // method look in the document's LastError.
                LastError = byCell.LastError;
                return false;
            }
    }
    return true;
}

// Each row that refers to a row of another document adds its quantity to that row and its sum to
// that document's header. Koef -1 takes both off again.
bool TShopDoc::UpdateBackKol(int IdDoc, int Koef, const Moves& Move) {
    LastError.clear();
    std::string suffix = "Back";
    const std::string configured = UpperCaseRus(Trim(Move.DoFieldNameSuffiks));
    // A configured suffix counts only while DoUse is set, and it arrives trimmed and upper-cased.
    // "BACK" in any case keeps the default spelling, which names the same columns since unquoted
    // SQL names ignore case.
    if (Move.DoUse && !configured.empty() && configured != "BACK") suffix = configured;
    // The suffix becomes part of column names, which cannot be bound as parameters, so it has to
    // pass this check before any SQL text is built from it.
    if (!IsValidLinkSuffix(suffix)) {
        LastError = "Недопустимый суффикс полей связи документов: <" + suffix + ">";
        return false;
    }
    struct Link {
        int idRow, idDoc;
        double kol;
        // Raw units of Currency, turned back by fromRaw below, so multiplying by Koef stays in
        // whole numbers.
        int64_t summa;
    };
    std::vector<Link> links;
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM doc\nWHERE IdDoc = :IdDoc AND IdRow" + suffix + " >= 1");
        OpenByParam(&q, "IdDoc", Variant(IdDoc));
        for (; !q.eof(); q.next())
            links.push_back({q["IdRow" + suffix].asInteger(), q["IdDoc" + suffix].asInteger(), q["Kol"].asFloat(),
                             q["Summa"].asCurrency()});
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    // COALESCE lets the first link start from 0, since adding to NULL would leave NULL.
    const std::string updateRow =
        "UPDATE doc SET Kol" + suffix + " = COALESCE(Kol" + suffix + ", 0) + :Kol" + suffix + "\nWHERE Id = :IdRow";
    const std::string updateHeader =
        "UPDATE Main SET Summa" + suffix + " = COALESCE(Summa" + suffix + ", 0) + :Summa" + suffix + "\nWHERE Id = :IdDoc";
    // Rows linked to the same document add up in its header: sums of 100 and 50 raise it by 150
    // with Koef 1.
    for (const Link& l : links) {
        if (!exec(updateRow, {{"Kol" + suffix, l.kol * Koef}, {"IdRow", l.idRow}})) return false;
        if (!exec(updateHeader,
                  {{"Summa" + suffix, Currency::fromRaw(l.summa * Koef)}, {"IdDoc", l.idDoc}}))
            return false;
    }
    // The batch part always uses IdRowBack and KolBack, whatever suffix was chosen above.
    if (!UseBatchBackKol) return true;
    // Collected before the updates, because they write to the very table this select reads.
    std::vector<std::pair<int, double>> batches;
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM DocByBatch\nWHERE IdDoc = :IdDoc AND IdRowBack > 0");
        OpenByParam(&q, "IdDoc", Variant(IdDoc));
        for (; !q.eof(); q.next()) batches.push_back({q["IdRowBack"].asInteger(), q["Kol"].asFloat()});
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    for (const auto& [idRow, kol] : batches)
        if (!exec("UPDATE DocByBatch SET KolBack = COALESCE(KolBack, 0) + :KolBack\nWHERE Id = :IdRow",
                  {{"KolBack", kol * Koef}, {"IdRow", idRow}}))
            return false;
    return true;
}

// Adds only the pairs that are not there yet: the outer join with IS NULL drops known ones and
// DISTINCT merges goods repeated in the document, so a second run inserts nothing. The CAST gives
// the parameter a type in the select list, and the + 0 leaves the value alone but keeps an index
// on IdLabel out of that condition.
bool TShopDoc::UpdateLabelIn(int IdDoc) {
    LastError.clear();
    int idSpr2 = 0;
    {
        TcsViewQuery& h = OpenHeader(IdDoc);
        if (h.isEmpty()) return true;
        idSpr2 = qx::db::intOf(h, "IdSpr2");
    }
    // Without a positive id on the second side there is no one to pair the goods with, and that is
    // not an error.
    if (idSpr2 <= 0) return true;
    return exec("INSERT INTO LabelIn (IdLabel, IdSpr)\n"
                "SELECT DISTINCT Doc.IdLabel, CAST(:IdSpr AS INTEGER) AS IdSpr\n"
                "FROM Doc LEFT OUTER JOIN LabelIn ON LabelIn.IdLabel = Doc.IdLabel AND LabelIn.IdSpr = :IdSpr\n"
                "WHERE Doc.IdDoc = :IdDoc AND (LabelIn.IdLabel IS NULL) AND Doc.IdLabel + 0 > 0",
                {{"IdSpr", idSpr2}, {"IdDoc", IdDoc}});
}

// The date is bound without its time. With a document of 3 May, a DateSeb of 10 May or an empty
// one becomes 3 May, while 1 May stays, so repeating the call changes nothing.
bool TShopDoc::MarkLabelDateSeb(int IdDoc) {
    LastError.clear();
    TDateTime date;
    {
        TcsViewQuery& h = OpenHeader(IdDoc);
        if (h.isEmpty()) return true;
        date = h["DateDoc"].asDateTime();
    }
    // Only ever moved back: the earliest date from which the cost price is
    // to be recalculated.
    return exec("UPDATE Label SET DateSeb = :DateDoc\n"
                "WHERE Id IN (SELECT IdLabel FROM Doc WHERE IdDoc = :IdDoc)\n"
                "  AND (DateSeb IS NULL OR DateSeb > :DateDoc)",
                {{"DateDoc", Variant::date(date, DatePart::Date)}, {"IdDoc", IdDoc}});
}
