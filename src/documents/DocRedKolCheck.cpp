/*
 * Finds the rows of a local document table whose goods would run short and marks them there. It
 * works in three passes: old marks are cleared and the rows copied to memory, the reservations are
 * rewritten if the kind of move asks for it, and each row is compared with the stock. The
 * reservations are committed before the comparison, which therefore runs against the document's
 * present quantities.
 */
#include "documents/DocRedKolCheck.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// A copy of one table row, so that the later passes don't depend on the table's cursor while marks
// are written by SQL.
struct RedKolRow {
    int IdRow = 0, IdLabel = 0, IdLabelByBatch = 0, IdDocInvoice = 0, IdRowInvoice = 0;
    double Kol = 0;
};

double redKolNumber(const qx::db::DataSet& d, const char* Name) {
    const qx::db::Field* f = d.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

} // namespace

int CheckRedKolRows(TShop& Shop, qx::db::LocalTable& Rows, const Moves& Move, int IdDoc, int IdSection,
                    const std::string& Symbol, const std::function<void(int)>& Progress) {
    qx::db::LocalTable& t = Rows;
    if (!t.active()) t.open();
    // A pending edit is posted first, because the UPDATE below goes to the database and not
    // through the table's edit buffer.
    if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.post();
    const std::string table = "\"" + t.tableName() + "\"";
    qx::db::LocalDatabase& db = t.database();
    // The check starts from no mark at all.
    {
        qx::db::Params p;
        p.set("Ins", qx::db::Value(std::string()));
        db.execute("UPDATE " + table + " SET Ins = :Ins", p);
    }
    t.refresh();
    std::vector<RedKolRow> rows;
    for (t.first(); !t.eof(); t.next()) {
        RedKolRow r;
        r.IdRow = qx::db::intOf(t, "IdRow");
        r.IdLabel = qx::db::intOf(t, "IdLabel");
        // These three columns are optional in the local table; an absent one counts as 0.
        r.IdLabelByBatch = t.findField("IdLabelByBatch") ? qx::db::intOf(t, "IdLabelByBatch") : 0;
        r.IdDocInvoice = t.findField("IdDocInvoice") ? qx::db::intOf(t, "IdDocInvoice") : 0;
        r.IdRowInvoice = t.findField("IdRowInvoice") ? qx::db::intOf(t, "IdRowInvoice") : 0;
        r.Kol = redKolNumber(t, "Kol");
        rows.push_back(r);
    }
    TShopTempKart& temp = Shop.Service<TShopTempKart>();
    if (Move.WriteToTempKart && Move.TypeMove == "-") {
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        for (const RedKolRow& r : rows) {
            // The row's earlier reservation goes first, so a repeated check replaces it instead of
            // reserving twice. A throw skips the commit, leaving no half-rewritten document.
            temp.DeleteRow(IdDoc, r.IdLabel, r.IdRow);
            if (!temp.InsertRow(IdDoc, IdSection, r.IdLabel, r.IdRow, r.IdLabelByBatch, r.Kol, 1, r.IdDocInvoice,
                                r.IdRowInvoice))
                throw std::runtime_error(temp.LastError.empty() ? "Ошибка резервирования строки" : temp.LastError);
        }
        tx.commit();
    }
    TShopKart& kart = Shop.Service<TShopKart>();
    int red = 0, done = 0;
    for (const RedKolRow& r : rows) {
        // With 120 rows Progress is called twice, with 50 and with 100.
        if (Progress && ++done % 50 == 0) Progress(done);
        const double stock = std::round(kart.GetKolTek(r.IdLabel, IdSection) * 1000) / 1000;
        // The small tolerance absorbs floating-point noise. Stock 5.0004 rounds to 5; with 5
        // reserved the difference is 0 and the row passes, with 5.001 reserved it is -0.001 and
        // the row is marked. Both figures go by IdLabel and section, so rows of the same goods are
        // judged alike.
        if (stock - temp.GetReservedKol(IdSection, r.IdLabel) >= -0.0001) continue;
        qx::db::Params p;
        p.set("Ins", qx::db::Value(Symbol));
        p.set("IdRow", qx::db::Value(r.IdRow));
        db.execute("UPDATE " + table + " SET Ins = :Ins WHERE IdRow = :IdRow", p);
        ++red;
    }
    t.refresh();
    t.first();
    return red;
}
