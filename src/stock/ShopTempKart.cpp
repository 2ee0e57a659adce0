/*
 * Keeps the reserved-stock tables TempKart and TempKartByBatch in step with the documents that
 * hold goods back, and sums what is reserved. Single-row operations write TempKart first and then,
 * while batch accounting is on, the batch table, through statements cached in the object.
 * RebuildForDoc instead deletes a document's reservations and derives them again from its stored
 * rows, splitting quantities between an order and its shipments. Every write of the class ends in
 * exec(), which turns a failure into false and LastError. Two free functions work on the same
 * tables: one removes leftovers at program start, the other rebuilds the reservations of drafts in
 * one transaction.
 */
#include "stock/ShopTempKart.h"

#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/FieldReaders.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/DataDiagnostics.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string_view>

namespace {

// Quantities are carried with four decimals, as the columns show them.
double tempKartRound(double Kol) { return std::round(Kol * 10000.0) / 10000.0; }

using qx::db::intOf;

double tempKartNum(const qx::db::DataSet& Query, std::string_view Name) { return qx::db::floatOf(Query, Name); }

} // namespace

TShopTempKart::TShopTempKart(TShop& Shop) : shop_(Shop) {}

// Defined here and not in the header, which only forward-declares the query classes: unique_ptr
// needs the complete type to delete its object.
TShopTempKart::~TShopTempKart() {
    // sum() leaves its query open when reading the value throws, so the cached selects are closed
    // before they are freed. A slot that was never used is null and is skipped.
    for (auto* q : {&reservedSum_, &reservedExceptRow_, &reservedByBatch_, &shippedSum_})
        if (*q && (*q)->active()) (*q)->close();
}

// The setting is read on each call and not kept, so a change takes effect with the next operation.
bool TShopTempKart::byBatch() { return shop_.Service<TShopKartByBatch>().UseKartByBatch; }

// Creates the statement in Slot on first use and prepares it again only when the text differs. The
// object is shared between calls, so a caller sets every parameter before it runs exec().
TcsExecSQLQuery& TShopTempKart::statement(std::unique_ptr<TcsExecSQLQuery>& Slot, const std::string& Sql) {
    if (!Slot) {
        Slot = std::make_unique<TcsExecSQLQuery>();
        Slot->SetSQLConnection(&shop_.Connection());
    }
    if (Slot->SQLText() != Sql) {
        Slot->SetSQL(Sql);
        Slot->Prepare();
    }
    return *Slot;
}

// Unlike statement(), this does not compare the text: a filled slot keeps the SQL it was created
// with. Each slot must therefore serve one query text only.
TcsViewQuery& TShopTempKart::query(std::unique_ptr<TcsViewQuery>& Slot, const std::string& Sql) {
    if (!Slot) {
        Slot = std::make_unique<TcsViewQuery>();
        Slot->SetSQLConnection(&shop_.Connection());
        Slot->SetSQL(Sql);
        Slot->Prepare();
    }
    // A select can still be open here after an exception in sum(); it is closed before the caller
    // sets new parameters.
    if (Slot->active()) Slot->close();
    return *Slot;
}

// LastError is written on failure and left alone on success. That is why the public writing
// methods clear it on entry.
bool TShopTempKart::exec(TcsExecSQLQuery& Query) {
    std::string error;
    if (shop_.ExecQueryWithError(&Query, error)) return true;
    LastError = error;
    return false;
}

// Runs Sql once through a temporary query, outside the cached slots. Params carries integers only;
// the workstation's name is text, so it is bound here whenever the SQL mentions :IdMachine, as the
// IdDoc 0 case of DeleteByDoc does.
bool TShopTempKart::execText(const std::string& Sql, const std::vector<std::pair<std::string, int>>& Params) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    if (Sql.find(":IdMachine") != std::string::npos) q.ParamByName("IdMachine") = shop_.ComputerName;
    return exec(q);
}

// Expects a closed query with its parameters set and a result column named S_KOL. The selects that
// write s_kol mean the same column, since unquoted SQL names ignore case. Each call opens the
// query anew, so the sum is read from the table every time.
double TShopTempKart::sum(TcsViewQuery& Query) {
    Query.open();
    const double result = Query.isEmpty() ? 0.0 : tempKartNum(Query, "S_KOL");
    Query.close();
    return result;
}

// ---------------------------------------------------------------------------
// Rows

bool TShopTempKart::insert(int IdDoc, int IdSection, int IdLabel, int IdRow, double Kol, int DocIsOpen,
                           int IdDocInvoice, int IdRowInvoice, const std::string& IdMachine) {
    // The one place that writes a single TempKart row, used by InsertRow and by both rebuild
    // paths. The machine name is a parameter because InsertRow gives this workstation's name, by
    // which unsaved rows are later found, while the rebuild paths pass their own value.
    TcsExecSQLQuery& q = statement(
        insert_, "INSERT INTO TempKart\n"
                 "(Id, IdMachine, IdDoc, IdSection, IdLabel, IdRow, Kol, DocIsOpen, IdDocInvoice, IdRowInvoice)\n"
                 "VALUES (GEN_ID(TempKart, 1), :IdMachine, :IdDoc, :IdSection, :IdLabel, :IdRow, :Kol, :DocIsOpen, "
                 ":IdDocInvoice, :IdRowInvoice)");
    q.ParamByName("IdMachine") = IdMachine;
    q.ParamByName("IdDoc") = IdDoc;
    q.ParamByName("IdSection") = IdSection;
    q.ParamByName("IdLabel") = IdLabel;
    q.ParamByName("IdRow") = IdRow;
    // Rounding happens at the write, so callers may pass raw differences: 12.34567 becomes
    // 123456.7, then 123457, and is stored as 12.3457.
    q.ParamByName("Kol") = tempKartRound(Kol);
    q.ParamByName("DocIsOpen") = DocIsOpen;
    q.ParamByName("IdDocInvoice") = IdDocInvoice;
    q.ParamByName("IdRowInvoice") = IdRowInvoice;
    return exec(q);
}

bool TShopTempKart::InsertRow(int IdDoc, int IdSection, int IdLabel, int IdRow, int IdLabelByBatch, double Kol,
                              int DocIsOpen, int IdDocInvoice, int IdRowInvoice) {
    LastError.clear();
    try {
        if (IdDocInvoice == IdDoc && IdRowInvoice > 0) {
            // An order's own row: what its shipments already reserve of the
            // order row is theirs, not the order's. (A row naming no order
            // row is a plain one, also in a new document, where both ids
            // are 0.)
            TcsViewQuery& shipped = query(shippedSum_, "SELECT SUM(Kol) AS S_KOL FROM TempKart\n"
                                                       "WHERE IdRowInvoice = :IdRowInvoice AND IdDoc <> IdDocInvoice");
            shipped.ParamByName("IdRowInvoice") = IdRowInvoice;
            // With Kol 10 and shipments already reserving 4 of this order row, 6 is written for
            // the order, and both together still hold 10. The reduced Kol also goes to the batch
            // table below.
            Kol -= sum(shipped);
            // Clearing both ids stores the row as the order's own. Left set, it would look like a
            // reservation taken from an order, which other sums select by IdRowInvoice.
            IdDocInvoice = 0;
            IdRowInvoice = 0;
        }
        if (!insert(IdDoc, IdSection, IdLabel, IdRow, Kol, DocIsOpen, IdDocInvoice, IdRowInvoice, shop_.ComputerName))
            return false;
        // The TempKart row is in place by now; without a batch card, or with batch accounting off,
        // the work is done.
        if (IdLabelByBatch <= 0 || !byBatch()) return true;
        TcsExecSQLQuery& b = statement(
            insertBatch_,
            "INSERT INTO TempKartByBatch\n"
            "(Id, IdMachine, IdDoc, IdSection, IdLabel, IdLabelByBatch, IdRowDoc, Kol, DocIsOpen)\n"
            "VALUES (GEN_ID(TempKartByBatch, 1), :IdMachine, :IdDoc, :IdSection, :IdLabel, :IdLabelByBatch, "
            ":IdRowDoc, :Kol, :DocIsOpen)");
        b.ParamByName("IdMachine") = shop_.ComputerName;
        b.ParamByName("IdDoc") = IdDoc;
        b.ParamByName("IdSection") = IdSection;
        b.ParamByName("IdLabel") = IdLabel;
        b.ParamByName("IdLabelByBatch") = IdLabelByBatch;
        // The batch table calls the document row IdRowDoc, where TempKart calls it IdRow. The
        // later updates and deletes rely on both holding the same id.
        b.ParamByName("IdRowDoc") = IdRow;
        b.ParamByName("Kol") = tempKartRound(Kol);
        b.ParamByName("DocIsOpen") = DocIsOpen;
        return exec(b);
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// Changes quantity, section and goods item in place. The open state is not touched, which is why
// DocIsOpen goes unused: SetDocIsOpen changes it for the whole document.
bool TShopTempKart::UpdateRow(int IdDoc, int IdSection, int IdLabel, int IdRow, int IdLabelByBatch, double Kol,
                              int /*DocIsOpen*/) {
    LastError.clear();
    // A row is the document's row; an unsaved row (IdDoc 0) is only this
    // workstation's, since two workstations may give a new row one id.
    const bool unsaved = IdDoc == 0;
    const std::string whose = unsaved ? " AND IdMachine = :IdMachine" : "";
    try {
        // The flag picks the slot: false is 0, true is 1. The two SQL texts differ by the machine
        // condition, so with a single slot statement() would prepare again at each switch between
        // saved and unsaved rows.
        TcsExecSQLQuery& q = statement(update_[unsaved], "UPDATE TempKart\n"
                                                         "SET Kol = :Kol, IdSection = :IdSection, IdLabel = :IdLabel\n"
                                                         "WHERE IdDoc = :IdDoc AND IdRow = :IdRow" +
                                                             whose);
        q.ParamByName("Kol") = tempKartRound(Kol);
        q.ParamByName("IdSection") = IdSection;
        q.ParamByName("IdLabel") = IdLabel;
        q.ParamByName("IdDoc") = IdDoc;
        q.ParamByName("IdRow") = IdRow;
        // The parameter exists only in the unsaved form of the text, so it is bound under the same
        // condition that added it.
        if (unsaved) q.ParamByName("IdMachine") = shop_.ComputerName;
        if (!exec(q)) return false;
        if (IdLabelByBatch <= 0 || !byBatch()) return true;
        TcsExecSQLQuery& b = statement(
            updateBatch_[unsaved],
            "UPDATE TempKartByBatch\n"
            "SET Kol = :Kol, IdSection = :IdSection, IdLabel = :IdLabel, IdLabelByBatch = :IdLabelByBatch\n"
            "WHERE IdDoc = :IdDoc AND IdRowDoc = :IdRowDoc" +
                whose);
        b.ParamByName("Kol") = tempKartRound(Kol);
        b.ParamByName("IdSection") = IdSection;
        b.ParamByName("IdLabel") = IdLabel;
        b.ParamByName("IdLabelByBatch") = IdLabelByBatch;
        b.ParamByName("IdDoc") = IdDoc;
        b.ParamByName("IdRowDoc") = IdRow;
        if (unsaved) b.ParamByName("IdMachine") = shop_.ComputerName;
        return exec(b);
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// The goods item is part of the key here, whereas UpdateRow finds the row without it. After an
// update that changed the item, the caller must pass the new IdLabel to hit the row.
bool TShopTempKart::DeleteRow(int IdDoc, int IdLabel, int IdRow) {
    LastError.clear();
    const bool unsaved = IdDoc == 0;
    const std::string whose = unsaved ? " AND IdMachine = :IdMachine" : "";
    try {
        TcsExecSQLQuery& q = statement(
            deleteRow_[unsaved], "DELETE FROM TempKart\nWHERE IdDoc = :IdDoc AND IdLabel = :IdLabel AND IdRow = :IdRow" + whose);
        q.ParamByName("IdDoc") = IdDoc;
        q.ParamByName("IdLabel") = IdLabel;
        q.ParamByName("IdRow") = IdRow;
        if (unsaved) q.ParamByName("IdMachine") = shop_.ComputerName;
        if (!exec(q)) return false;
        if (!byBatch()) return true;
        // No batch card is named, so every batch reservation of this document row and goods item
        // goes.
        TcsExecSQLQuery& b = statement(
            deleteRowBatch_[unsaved],
            "DELETE FROM TempKartByBatch\nWHERE IdDoc = :IdDoc AND IdLabel = :IdLabel AND IdRowDoc = :IdRowDoc" + whose);
        b.ParamByName("IdDoc") = IdDoc;
        b.ParamByName("IdLabel") = IdLabel;
        b.ParamByName("IdRowDoc") = IdRow;
        if (unsaved) b.ParamByName("IdMachine") = shop_.ComputerName;
        return exec(b);
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// The condition is chosen by case. IdDoc 0 ignores DocIsOpen and is limited to this workstation; a
// negative DocIsOpen takes both states. DeleteByDoc(7, -1) removes the rows of document 7 and also
// a row of shipment 9 that names 7 as its order, while DeleteByDoc(7, 0) removes only the kept
// rows of 7 itself.
bool TShopTempKart::DeleteByDoc(int IdDoc, int DocIsOpen) {
    LastError.clear();
    try {
        std::string where, whereBatch;
        if (IdDoc == 0) {
            where = whereBatch = "WHERE COALESCE(IdDoc, 0) = 0 AND IdMachine = :IdMachine";
        } else if (DocIsOpen < 0) {
            // What shipments took from the document as an order goes too.
            where = "WHERE IdDoc = :IdDoc OR IdDocInvoice = :IdDoc";
            // The batch rows written here name no order, so only the document's own ones can be
            // selected.
            whereBatch = "WHERE IdDoc = :IdDoc";
        } else {
            where = whereBatch = "WHERE IdDoc = :IdDoc AND COALESCE(DocIsOpen, 0) = :DocIsOpen";
        }
        // The list must name exactly the parameters used in the condition chosen above. For IdDoc
        // 0 it stays empty, because execText binds the machine name itself.
        const std::vector<std::pair<std::string, int>> params =
            IdDoc == 0 ? std::vector<std::pair<std::string, int>>{}
            : DocIsOpen < 0 ? std::vector<std::pair<std::string, int>>{{"IdDoc", IdDoc}}
                            : std::vector<std::pair<std::string, int>>{{"IdDoc", IdDoc}, {"DocIsOpen", DocIsOpen}};
        if (!execText("DELETE FROM TempKart " + where, params)) return false;
        return !byBatch() || execText("DELETE FROM TempKartByBatch " + whereBatch, params);
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// Matches by IdDoc alone, so what shipments took from this document as an order keeps the state of
// those shipments' rows.
bool TShopTempKart::SetDocIsOpen(int IdDoc, int DocIsOpen) {
    LastError.clear();
    try {
        const std::vector<std::pair<std::string, int>> params{{"IdDoc", IdDoc}, {"DocIsOpen", DocIsOpen}};
        if (!execText("UPDATE TempKart SET DocIsOpen = :DocIsOpen WHERE IdDoc = :IdDoc", params)) return false;
        return !byBatch() || execText("UPDATE TempKartByBatch SET DocIsOpen = :DocIsOpen WHERE IdDoc = :IdDoc", params);
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// Rebuilding a document's reservations

bool TShopTempKart::RebuildForDoc(int IdDoc, int IdSection, int DocIsOpen, bool ByBatch, bool IsInvoice,
                                  bool WithInvoiceRows) {
    LastError.clear();
    TqxSqlConnection& conn = shop_.Connection();
    // Read before the transaction object is made, since that object may open a global transaction
    // itself and the flag would no longer tell whose it is.
    const bool inCallers = conn.IsGlobalTransaction;
    try {
        OwnGlobalTransaction tx(conn);
        const std::vector<std::pair<std::string, int>> doc{{"IdDoc", IdDoc}, {"DocIsOpen", DocIsOpen}};
        const bool batches = ByBatch && byBatch();
        // The deletion must come first: the selects of the rebuild subtract what TempKart already
        // holds, and the document's old rows would be counted as still valid. Rows of the other
        // open state stay.
        bool ok = execText("DELETE FROM TempKart WHERE IdDoc = :IdDoc AND COALESCE(DocIsOpen, 0) = :DocIsOpen", doc);
        if (ok && batches)
            ok = execText("DELETE FROM TempKartByBatch WHERE IdDoc = :IdDoc AND COALESCE(DocIsOpen, 0) = :DocIsOpen",
                          doc);
        if (ok)
            ok = IsInvoice ? rebuildOrder(IdDoc, IdSection, DocIsOpen)
                           : rebuildPlain(IdDoc, IdSection, DocIsOpen, WithInvoiceRows);
        // The batch table never holds what TempKart lacks.
        if (ok && batches) ok = rebuildBatches(IdDoc, IdSection, DocIsOpen, IsInvoice);
        // Turns a false from any step into an exception, so that statement failures and thrown
        // errors leave by the same path, without the commit.
        if (!ok) throw std::runtime_error(LastError);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        // A text stored by exec() is kept; the exception's own text is used only when nothing was
        // recorded before.
        if (LastError.empty()) LastError = e.what();
        // False alone could be overlooked and the caller might commit half a rebuild, so inside a
        // caller's transaction the failure is raised.
        if (inCallers) throw std::runtime_error(LastError);
        return false;
    }
}

bool TShopTempKart::rebuildPlain(int IdDoc, int IdSection, int DocIsOpen, bool WithInvoiceRows) {
    // The first insert copies all plain rows at once, with GEN_ID giving each its own Id. The
    // casts give the parameters in the select list a type, which Firebird cannot infer there.
    // Adding 0 to IdDocInvoice turns it into an expression, so no index on that column is used; a
    // null counts as no order.
    const std::vector<std::pair<std::string, int>> doc{{"IdDoc", IdDoc}, {"IdSection", IdSection}, {"DocIsOpen", DocIsOpen}};
    // The rows not made from orders, in one statement.
    if (!execText("INSERT INTO TempKart (Id, IdMachine, IdSection, IdLabel, Kol, IdDoc, DocIsOpen, IdRow, "
                  "IdDocInvoice, IdRowInvoice)\n"
                  "SELECT GEN_ID(TempKart, 1), '', CAST(:IdSection AS INTEGER), IdLabel, Kol, IdDoc, "
                  "CAST(:DocIsOpen AS INTEGER), Id, 0, 0\n"
                  "FROM Doc WHERE IdDoc = :IdDoc AND (IdDocInvoice + 0 = 0 OR IdDocInvoice + 0 IS NULL)",
                  doc))
        return false;
    // Without the flag, rows made from orders get no reservation here at all, not even for their
    // excess.
    if (!WithInvoiceRows) return true;
    // The rows made from orders reserve what their order does not hold
    // itself, and their own excess over the order row.
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    // One line per document row made from an order: di is the order row, DocInvoice the link
    // between the two rows, mi the order and mv its kind. The outer joins keep the document row
    // even where one of these is absent.
    q.SetSQL("select d.Id, d.IdLabel, d.Kol, di.Kol - di.KolInvoiceOut - di.KolNoActual as di_Kol, mi.Status, "
             "D.IdDocInvoice, D.IdRowInvoice,\n"
             "\t(select Sum(TempKart.Kol) from TempKart where  TempKart.IdRow=d.Id and "
             "TempKart.IdRowInvoice=d.IdRowInvoice AND DocIsOpen = :DocIsOpen) as TempKart_Kol,\n"
             "\t  DocInvoice.Kol as DocInvoice_Kol, DocInvoice.IdRow as DocInvoice_IdRow, mv.RememberTempKartByExit, "
             "mv.DORESERVEININVOICE\n"
             "from Doc d \n"
             "  left outer join Doc di on di.Id=D.IdRowInvoice\n"
             "  left outer join DocInvoice on DocInvoice.IdRow=D.Id and DocInvoice.IdRowInvoice=D.IdRowInvoice\n"
             "  left outer join Main mi on mi.Id=di.IdDoc\n"
             "  left outer join Moves mv on mv.Id= mi.IdMoves\n"
             "where d.IdDoc=:Iddoc and d.IdDocInvoice >= 1");
    q.ParamByName("Iddoc") = IdDoc;
    q.ParamByName("DocIsOpen") = DocIsOpen;
    // The lines are read completely and the query closed before anything is inserted, because the
    // select sums the same table that the inserts write to.
    struct Line {
        int id, idLabel, idDocInvoice, idRowInvoice;
        double kol, share, reserved;
        bool orderHolds;
    };
    std::vector<Line> lines;
    for (q.open(); !q.eof(); q.next()) {
        Line l{};
        l.id = intOf(q, "Id");
        l.idLabel = intOf(q, "IdLabel");
        l.idDocInvoice = intOf(q, "IdDocInvoice");
        l.idRowInvoice = intOf(q, "IdRowInvoice");
        l.kol = tempKartRound(tempKartNum(q, "Kol"));
        // The share is the part of the row covered by the order. A link row states it directly;
        // otherwise it is what the order row has left, capped by the row's own quantity. With
        // quantity 10 and 6 left on the order the share is 6.
        l.share = intOf(q, "DocInvoice_IdRow") > 0 ? tempKartRound(tempKartNum(q, "DocInvoice_Kol"))
                                                          : std::min(tempKartRound(tempKartNum(q, "di_Kol")), l.kol);
        l.reserved = tempKartRound(tempKartNum(q, "TempKart_Kol"));
        const int status = intOf(q, "Status");
        // A draft order whose kind keeps its reservations, or a posted one
        // whose kind reserves in orders, holds the share itself.
        l.orderHolds = (status == 0 && intOf(q, "RememberTempKartByExit") != 0) ||
                       (status == 1 && intOf(q, "DORESERVEININVOICE") != 0);
        lines.push_back(l);
    }
    q.close();
    for (const Line& l : lines) {
        // Continuing with share 6: if 2 are already reserved for the row, 4 are added under the
        // order's ids. When the order holds the share itself, nothing is added here, as the goods
        // would be held twice.
        const double own = tempKartRound(l.share - l.reserved);
        if (!l.orderHolds && own > 0 &&
            !insert(IdDoc, IdSection, l.idLabel, l.id, own, DocIsOpen, l.idDocInvoice, l.idRowInvoice, ""))
            return false;
        // The excess is reserved whether or not the order holds its share, and names no order:
        // quantity 10 less share 6 gives a plain row of 4.
        const double excess = tempKartRound(l.kol - l.share);
        if (excess > 0 && !insert(IdDoc, IdSection, l.idLabel, l.id, excess, DocIsOpen, 0, 0, "")) return false;
    }
    return true;
}

bool TShopTempKart::rebuildOrder(int IdDoc, int IdSection, int DocIsOpen) {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    // An order row appears once for each shipment row made from it, and once with no shipment data
    // if there is none. The sort is required, since the loop below groups neighbouring lines by
    // Id. Both variants sort alike; adding 0 only keeps the index on Id out of the sort.
    q.SetSQL(std::string("select d.Id, d.IdLabel, d.Kol, d.KolNoActual, d.KolInvoiceOut,\n"
                         "\t m2.Status as StatusInvoiceOut, d2.Kol as KolInvoiceOut0, d2.Id as IdRowOut, m2.Id as "
                         "IdDocOut,\n"
                         "\t(select Sum(TempKart.Kol) from TempKart where TempKart.IdRow=d2.Id and "
                         "TempKart.IdRowInvoice=d.Id) as TempKart_Kol\n"
                         "from Doc d \n"
                         "  left outer join Doc d2 on d2.IdRowInvoice=D.Id\n"
                         "  left outer join Main m2 on m2.Id=d2.IdDoc\n"
                         "where d.IdDoc=:IdDoc\n") +
             (shop_.ExcludeIndexInOrder ? "order by d.Id + 0" : "order by d.Id "));
    q.ParamByName("IdDoc") = IdDoc;
    struct Line {
        int id, idLabel, idRowOut, idDocOut, statusOut;
        double open, shipped, reserved;
    };
    std::vector<Line> lines;
    for (q.open(); !q.eof(); q.next()) {
        Line l{};
        l.id = intOf(q, "Id");
        l.idLabel = intOf(q, "IdLabel");
        l.idRowOut = intOf(q, "IdRowOut");
        l.idDocOut = intOf(q, "IdDocOut");
        l.statusOut = intOf(q, "StatusInvoiceOut");
        // What the order row still has open: quantity 10 with 3 shipped out and 1 in KolNoActual
        // leaves 6. The value repeats on every line of the same order row.
        l.open = tempKartRound(tempKartNum(q, "Kol") - tempKartNum(q, "KolInvoiceOut") - tempKartNum(q, "KolNoActual"));
        l.shipped = tempKartRound(tempKartNum(q, "KolInvoiceOut0"));
        l.reserved = tempKartRound(tempKartNum(q, "TempKart_Kol"));
        lines.push_back(l);
    }
    q.close();
    // Each pass handles one order row: i marks its first line, j runs over its shipments, and i
    // then jumps to the next order row.
    for (size_t i = 0; i < lines.size();) {
        const Line& first = lines[i];
        double remainder = first.open;
        size_t j = i;
        for (; j < lines.size() && lines[j].id == first.id; ++j) {
            const Line& l = lines[j];
            // Only shipments in status 0 take a share. The document id is tested too, because an
            // order row without shipments still yields a line.
            if (l.statusOut != 0 || l.idDocOut <= 0) continue;
            // A draft shipment's share of the order row.
            const double share = std::min(l.shipped, l.open);
            // The shipment's earlier rows were not deleted, as they carry its own IdDoc, so only
            // the difference is written. Share 4 with 6 reserved adds a row of -2, which brings
            // the sum to 4; a repeated run finds a difference of 0 and writes nothing.
            const double diff = tempKartRound(share - l.reserved);
            if (diff != 0 && !insert(l.idDocOut, IdSection, l.idLabel, l.idRowOut, diff, DocIsOpen, IdDoc, l.id, ""))
                return false;
            // Rounding at each step keeps binary residue out of the test below. With 1.1 open and
            // shares of 1 and 0.1, plain doubles end slightly above 0 and would add a row of
            // quantity 0; rounded, the remainder is exactly 0.
            remainder = tempKartRound(remainder - share);
        }
        // What the draft shipments leave is the order's own reservation: 6 open less a share of 4
        // gives 2. Nothing is written when they take it all.
        if (remainder > 0 && !insert(IdDoc, IdSection, first.idLabel, first.id, remainder, DocIsOpen, 0, 0, ""))
            return false;
        i = j;
    }
    return true;
}

bool TShopTempKart::rebuildBatches(int IdDoc, int IdSection, int DocIsOpen, bool IsInvoice) {
    // An order reserves a batch only for what is still actual, a null KolNoActual counting as 0.
    // Quantity 10 with 3 not actual gives 7; a row where both are equal gives 0 and is left out by
    // the condition at the end.
    const std::string kol = IsInvoice ? "Kol - COALESCE(KolNoActual, 0)" : "Kol";
    return execText("INSERT INTO TempKartByBatch (Id, IdMachine, IdSection, IdLabel, IdLabelByBatch, Kol, IdDoc, "
                    "DocIsOpen, IdRowDoc)\n"
                    "SELECT GEN_ID(TempKartByBatch, 1), '', CAST(:IdSection AS INTEGER), IdLabel, IdLabelByBatch, " +
                        kol + ", IdDoc, CAST(:DocIsOpen AS INTEGER), IdRowDoc\n"
                              "FROM DocByBatch WHERE IdDoc = :IdDoc AND IdSection = :IdSection" +
                        (IsInvoice ? "\n  and (Kol - COALESCE(KolNoActual, 0) <> 0)" : ""),
                    {{"IdDoc", IdDoc}, {"IdSection", IdSection}, {"DocIsOpen", DocIsOpen}});
}

// ---------------------------------------------------------------------------
// Sums

double TShopTempKart::GetReservedKolInDoc(int IdSection, int IdLabel, int IdDoc) {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT SUM(kol) AS s_kol FROM TempKart \n"
             "  WHERE IdLabel = :IdLabel AND IdSection = :IdSection AND IdDoc = :IdDoc");
    q.ParamByName("IdLabel") = IdLabel;
    q.ParamByName("IdSection") = IdSection;
    q.ParamByName("IdDoc") = IdDoc;
    return sum(q);
}

// Counts the rows of all documents, those of the asking one included. To test a row that is
// already reserved, use GetReservedKolExceptRow, or its own quantity is counted against it.
double TShopTempKart::GetReservedKol(int IdSection, int IdLabel) {
    TcsViewQuery& q = query(reservedSum_, "SELECT SUM(kol) AS s_kol FROM TempKart \n"
                                          "  WHERE IdLabel = :IdLabel AND IdSection = :IdSection");
    q.ParamByName("IdLabel") = IdLabel;
    q.ParamByName("IdSection") = IdSection;
    return sum(q);
}

double TShopTempKart::GetReservedKolExceptRow(int IdSection, int IdLabel, int IdRow) {
    TcsViewQuery& q = query(reservedExceptRow_, "SELECT SUM(kol) AS s_kol FROM TempKart \n"
                                                "  WHERE IdLabel = :IdLabel AND IdSection = :IdSection and IdRow <> :IdRow");
    q.ParamByName("IdLabel") = IdLabel;
    q.ParamByName("IdSection") = IdSection;
    q.ParamByName("IdRow") = IdRow;
    return sum(q);
}

// Reads the batch table, which is filled only while batch accounting is on. No goods item is
// needed, as the batch card is the key.
double TShopTempKart::GetReservedKolByBatch(int IdSection, int IdLabelByBatch, int IdRowDoc) {
    TcsViewQuery& q = query(reservedByBatch_,
                            "SELECT SUM(kol) AS s_kol FROM TempKartByBatch \n"
                            "  WHERE IdLabelByBatch = :IdLabelByBatch AND IdSection = :IdSection AND IdRowDoc <> :IdRowDoc");
    q.ParamByName("IdLabelByBatch") = IdLabelByBatch;
    q.ParamByName("IdSection") = IdSection;
    q.ParamByName("IdRowDoc") = IdRowDoc;
    return sum(q);
}

// ---------------------------------------------------------------------------
// The start check

void CheckReservedOnStart(TShop& Shop) {
    struct Table {
        const char* name;
        const char* note;
    };
    const Table tables[] = {
        {"TempKart", "Найден незавершенный вводимый документ. Восстановить зарезервированное количество ? "},
        {"TempKartByBatch",
         "Найден незавершенный вводимый документ. Восстановить зарезервированное количество параллельной картотеки ? "},
    };
    // Without batch accounting the second table is skipped, so its leftovers raise no question.
    const bool byBatch = Shop.Service<TShopKartByBatch>().UseKartByBatch;
    for (const Table& t : tables) {
        // Wrapped in string_view so that the text is compared; == on two char pointers would
        // compare addresses.
        if (std::string_view(t.name) == "TempKartByBatch" && !byBatch) continue;
        const std::string table = t.name;
        // Reservations of this workstation whose document is not a saved draft.
        const std::string notDraft =
            "(SELECT Count(*) FROM Main WHERE Main.Id = " + table + ".IdDoc AND Main.Status + 0 = 0) = 0";
        // One row is enough to know whether to ask. The condition covers reservations of unsaved
        // and of posted documents. Since it matches by workstation name, rows of a new document
        // open on this workstation would match too, so the check belongs before any document is
        // opened.
        const TSelectedRows left =
            SelectRows(Shop.DatabaseName(), "SELECT FIRST 1 Id FROM " + table + " WHERE IdMachine = :IdMachine AND " + notDraft,
                       {{"IdMachine", qx::db::Value(Shop.ComputerName)}});
        if (left.Empty()) continue;
        // Only the answer 1 leads to the deletion; any other leaves the reservations, and the
        // question returns at the next check.
        if (AnyDialog("Проверка зарезервированного количества", t.note, "!Да(bkOk),Нет(bkCancel)") != 1) continue;
        TcsExecSQLQuery q;
        q.SetSQLConnection(&Shop.Connection());
        q.SetSQL("DELETE FROM " + table + " WHERE IdMachine = :IdMachine AND " + notDraft);
        q.ParamByName("IdMachine") = Shop.ComputerName;
        std::string error;
        // A failure is shown and the loop goes on, so the other table still gets its turn.
        if (!Shop.ExecQueryWithError(&q, error)) ShowError("Произошла ошибка при выполнении запроса: " + error);
    }
}

// ---------------------------------------------------------------------------
// The diagnostics step

bool CheckTempKart(TShop& Shop, const TDiagnosticOptions& Options, std::vector<std::string>& Protocol) {
    TShopTempKart& temp = Shop.Service<TShopTempKart>();
    const bool byBatch = Shop.Service<TShopKartByBatch>().UseKartByBatch;
    TProgressForm progress;
    progress.Caption = "Проверка резерва по документам черновикам";
    progress.Msg = "%D из %D ";
    progress.ShowTime = true;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(10);
    progress.SetLines({"Удаление зарезервированного количества"});
    progress.Show();
    // Covers both deletions and all rebuilds. Each way out before commit(), by return or by
    // exception, leaves the reservations as they were.
    OwnGlobalTransaction tx(Shop.Connection());
    // Kept reservations go (all of them when nobody edits documents), then
    // every draft whose kind keeps its reservations writes them anew. The
    // batch reservations go as well without batch accounting: nothing keeps
    // them then, and they would be stale were it turned on again.
    const std::string kept = Options.Exclusive ? "" : " WHERE COALESCE(DocIsOpen, 0) = 0";
    std::string error;
    if (!Shop.ExecSQLWithError("DELETE FROM TempKart" + kept, error) ||
        !Shop.ExecSQLWithError("DELETE FROM TempKartByBatch" + kept, error)) {
        // Nothing is rebuilt, and nothing was deleted: the run is one step.
        ShowError("Ошибка при удалении зарезервированного количества");
        Protocol.push_back("Ошибка при удалении зарезервированного количества: " + error);
        return false;
    }
    progress.SetLines({"Восстановление зарезервированного количества"});
    progress.UpdateText();
    // A draft open in an editor keeps its reservations, and the editor
    // writes them when it saves or closes: rebuilding it as well would
    // reserve its goods twice.
    const std::string notOpen =
        Options.Exclusive
            ? std::string()
            : std::string("  AND NOT EXISTS (SELECT 1 FROM TempKart t WHERE t.IdDoc = m.Id AND t.DocIsOpen = 1)\n") +
                  (byBatch ? "  AND NOT EXISTS (SELECT 1 FROM TempKartByBatch b WHERE b.IdDoc = m.Id AND "
                             "b.DocIsOpen = 1)\n"
                           : "");
    // The drafts are loaded as a whole list, which gives the progress bar its maximum and leaves
    // no select open while the rebuilds run. The join leaves out documents whose kind is not
    // found, and a null Status counts as a draft.
    const TSelectedRows drafts =
        SelectRows(Shop.DatabaseName(),
                   "SELECT m.Id, m.IdSpr2, m.IsInvoice, mv.TypeKart FROM Main m\n"
                   "  JOIN Moves mv ON mv.Id = m.IdMoves\n"
                   "WHERE COALESCE(m.Status, 0) = 0 AND mv.RememberTempKartByExit = 1\n" +
                       notOpen + "ORDER BY m.Id");
    auto field = [&](size_t Row, std::string_view Name) { return intOf(drafts.Field(Row, Name)); };
    progress.SetMaxValue(int(drafts.Rows.size()));
    for (size_t i = 0; i < drafts.Rows.size(); ++i) {
        progress.SetPosition(int(i) + 1);
        // Kinds with TypeKart 2 or 3 ask for batch reservations. RebuildForDoc checks the batch
        // setting itself as well, so with batch accounting off none are written.
        const int typeKart = field(i, "TypeKart");
        // Inside this transaction a failure raises and takes everything back.
        temp.RebuildForDoc(field(i, "Id"), field(i, "IdSpr2"), 0, typeKart == 2 || typeKart == 3,
                           field(i, "IsInvoice") == 1, true);
    }
    // Reached only when every draft was rebuilt, so the count added to the protocol is the number
    // of drafts processed.
    tx.commit();
    Protocol.push_back("Восстановлен резерв по документам-черновикам: " + std::to_string(drafts.Rows.size()));
    return true;
}
