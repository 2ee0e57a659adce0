// What the opening of a document's working copy brings in beside its rows:
// the reservations of its own rows, its costs (a local table the save hands
// to the row writer), its batch lines, and the row numbers of a viewed
// document.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/csDocument.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Shop.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

// Costs are read for every state but the header-only one; reservations and batch lines follow only
// when the document itself is being edited. Copying from document 50 gives source 50 and own
// false, so the costs of 50 are read and the method returns before the other two steps.
void TfrmDoc::readOwnRowsExtras() {
    if (!Document || !Document->LocalTable() || DocState == dsHeader) return;
    TShop& shop = Document->Shop();
    // A copy without a source id falls back to the document's own id, yet own stays false because
    // the state is still dsCopy.
    const int source = DocState == dsCopy && IdDocSource > 0 ? IdDocSource : Document->IdDocument;
    const bool own = source == Document->IdDocument && DocState == dsEdit;
    readCosts(source, own);
    if (!own) return;
    qx::db::DataSet* h = datMain.dataSet();
    // The own rows' reservations belong to the open document now.
    if (Move.WriteToTempKart && h && h->active()) {
        TShopTempKart& temp = shop.Service<TShopTempKart>();
        bool done = false;
        if (Move.RememberTempKartByExit) {
            done = temp.SetDocIsOpen(Document->IdDocument, 1);
        } else {
            // One row with IdRowInvoice above zero settles byOrders, so the walk stops there. The
            // cursor is then put back on the first row, since the walk may leave it anywhere.
            qx::db::LocalTable& t = *Document->LocalTable();
            bool byOrders = false;
            for (t.first(); !t.eof() && !byOrders; t.next()) byOrders = qx::db::intOf(t, "IdRowInvoice") > 0;
            t.first();
            done = temp.RebuildForDoc(Document->IdDocument, qx::db::intOf(*h, "IdSpr2"), 1,
                                      Move.TypeKart == 2 || Move.TypeKart == 3, qx::db::intOf(*h, "IsInvoice") == 1,
                                      byOrders);
        }
        if (!done) ShowError("Резерв строк документа не восстановлен: " + temp.LastError);
    }
    // The batch lines of the rows travel with the working copy to the save.
    DocBatchLines.clear();
    // The list is emptied before this test, so a document that does not use batches carries none
    // over from an earlier read. A failed read is shown to the user and the opening goes on.
    if (shop.ShopKartByBatch && shop.ShopKartByBatch->UseKartByBatch && !Move.IsInvoice) {
        std::string error;
        if (!shop.ShopKartByBatch->ReadDocBatches(Document->IdDocument, DocBatchLines, error))
            ShowError("Партии строк документа не прочитаны: " + error);
        // The matching queries the server and updates the local table, and either can throw;
        // caught here, a failure costs the rows their batch cards but not the opening of the
        // document.
        if (Move.TypeKart > 1) try {
                matchOwnRowBatches();
            } catch (const std::exception& e) {
                ShowError(std::string("Партии строк документа не прочитаны: ") + e.what());
            }
    }
}

// Works in three passes: the server's batch lines go into a map by row id, the local rows are
// compared with it, and the results are written by SQL once the walk has ended. The caller must
// have checked that Document and its local table exist.
void TfrmDoc::matchOwnRowBatches() {
    TShop& shop = Document->Shop();
    qx::db::LocalTable& t = *Document->LocalTable();
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active() || !t.findField("IdLabelByBatch")) return;
    try {
        addBatchFieldColumns(t);
    } catch (const std::exception&) {
        // The rows take their batch card without its own fields.
        LogSwallowedError("TfrmDoc.addBatchFieldColumns");
    }
    // A row keeps its batch card only when the batch line still tells the
    // same goods item and quantity; a line written for other values no
    // longer describes the row.
    struct BatchLine {
        int IdLabel = 0, IdLabelByBatch = 0, IdRowBack = 0;
        double Kol = 0;
    };
    // Holds one line per document row. try_emplace keeps the first it meets and the query orders
    // by Id within a row, so the lowest Id wins. A row of quantity 5 split into lines of 3 and 2
    // is compared with 3 and gets no batch card.
    std::map<int, BatchLine> lines;
    TcsViewQuery q;
    q.SetSQLConnection(&shop.Connection());
    q.SetSQL("SELECT IdRowDoc, IdLabel, IdLabelByBatch, Kol, IdRowBack FROM DocByBatch WHERE IdDoc = :IdDoc AND "
             "IdSection = :IdSection ORDER BY IdRowDoc, Id");
    q.ParamByName("IdDoc") = qx::db::Value(Document->IdDocument);
    // The section is the document's own side: IdSpr1 when VidDocIndex is 0, otherwise IdSpr2.
    q.ParamByName("IdSection") = qx::db::Value(qx::db::intOf(*h, State.VidDocIndex == 0 ? "IdSpr1" : "IdSpr2"));
    q.open();
    for (; !q.eof(); q.next())
        lines.try_emplace(qx::db::intOf(q, "IdRowDoc"),
                          BatchLine{qx::db::intOf(q, "IdLabel"), qx::db::intOf(q, "IdLabelByBatch"),
                                    qx::db::intOf(q, "IdRowBack"), qx::db::floatOf(q, "Kol")});
    q.close();
    // Quantities are compared in whole thousandths, so floating-point noise does not break a
    // match: 1.2504 and 1.25 both give 1250, while 1.2506 gives 1251 and differs.
    auto round3 = [](double v) { return std::llround(v * 1000.0); };
    std::vector<std::pair<int, BatchLine>> matched;
    for (t.first(); !t.eof(); t.next()) {
        // Rows with a nonzero IsEdit are left out of the update and keep the batch they hold.
        if (qx::db::intOf(t, "IsEdit") != 0) continue;
        const int idRow = qx::db::intOf(t, "IdRow");
        auto it = lines.find(idRow);
        // Stays all zeros when no line fits. The row is still added to the list, so the update
        // below clears its old batch id instead of leaving it.
        BatchLine b;
        if (it != lines.end() && it->second.IdLabel == qx::db::intOf(t, "IdLabel") &&
            round3(it->second.Kol) == round3(qx::db::floatOf(t, "Kol")))
            b = it->second;
        matched.emplace_back(idRow, b);
    }
    qx::db::LocalDatabase& local = t.database();
    const std::string table = "\"" + t.tableName() + "\"";
    for (const auto& [idRow, b] : matched) {
        qx::db::Params p;
        p.set("IdRow", qx::db::Value(idRow));
        p.set("Batch", qx::db::Value(b.IdLabelByBatch));
        p.set("Back", qx::db::Value(b.IdRowBack));
        local.execSql("UPDATE " + table + " SET IdLabelByBatch = :Batch" +
                          (t.findField("IdRowBackBatch") ? ", IdRowBackBatch = :Back" : "") + " WHERE IdRow = :IdRow",
                      p);
    }
    // The updates went through SQL, past the open table, so it has to be read again before
    // fillBatchCardFields looks at IdLabelByBatch in it.
    t.refresh();
    fillBatchCardFields(t);
}

// Copies values from the LabelByBatch card into the row columns named after it with a prefix. It
// relies on IdLabelByBatch being up to date in the table; rows where that is zero are passed over.
void TfrmDoc::fillBatchCardFields(qx::db::LocalTable& t) {
    // The batch card's own fields the rows table carries.
    std::vector<std::string> cardFields;
    for (int i = 0; i < t.fieldCount(); ++i) {
        const std::string name = t.field(i).name();
        // The prefix is 13 characters long, and a name that is nothing but the prefix is skipped.
        // LabelByBatch_Series leaves SERIES for the test below, while the list keeps the name in
        // its original case.
        if (name.size() <= 13 || UpperCaseRus(name.substr(0, 13)) != "LABELBYBATCH_") continue;
        const std::string bare = UpperCaseRus(name.substr(13));
        // The commas on both sides make this a whole-name test: KOL is found in the list and
        // excluded, KO is not found and would be kept.
        if (std::string(",ID,IDROW,IDLABEL,CODE,NAME,KOL,INPUTKOL,INPUTKOLLARGE,").find("," + bare + ",") ==
            std::string::npos)
            cardFields.push_back(name);
    }
    if (cardFields.empty()) return;
    // The pairs are collected first, so that the walk over the table is over before its rows are
    // updated.
    std::vector<std::pair<int, int>> rows;
    for (t.first(); !t.eof(); t.next())
        if (qx::db::intOf(t, "IdLabelByBatch") > 0)
            rows.emplace_back(qx::db::intOf(t, "IdRow"), qx::db::intOf(t, "IdLabelByBatch"));
    qx::db::LocalDatabase& local = t.database();
    const std::string table = "\"" + t.tableName() + "\"";
    for (const auto& [idRow, batch] : rows) {
        const TSelectedRows card = SelectRows(MainConnectionName, "SELECT * FROM LabelByBatch WHERE Id = :Id",
                                              {{"Id", qx::db::Value(batch)}});
        // A batch whose card is gone leaves the row's card columns as they are. Past this test
        // Rows[0] is known to exist.
        if (card.Empty()) continue;
        for (const std::string& f : cardFields) {
            // Column names come from the rows table itself, never from input.
            const int c = card.IndexOf(f.substr(13));
            // The rows table may have a prefixed column that the card lacks; only that column is
            // skipped.
            if (c < 0) continue;
            qx::db::Params v;
            v.set("IdRow", qx::db::Value(idRow));
            v.set("V", card.Rows[0][static_cast<size_t>(c)]);
            try {
                local.execSql("UPDATE " + table + " SET \"" + f + "\" = :V WHERE IdRow = :IdRow", v);
            } catch (const std::exception&) {
                // A value the column cannot hold leaves it blank.
                LogSwallowedError("ReadDocRow.Q_ByBatch <" + f + ">");
            }
        }
    }
    t.refresh();
}

// Rebuilds the local costs table from the Doc_Z rows of the Source document. When costs are not
// used, it leaves costs_ null and the table name empty, which turns addCostsToTotals and dropCosts
// into no-ops.
void TfrmDoc::readCosts(int Source, bool Own) {
    // The open table is released before its storage is dropped and created again below.
    costs_.reset();
    CostsTableName.clear();
    if (Move.UseZatrat <= 0 || !Document) return;
    TShop& shop = Document->Shop();
    qx::db::LocalDatabase& local = Document->LocalTable()->database();
    // Named after the rows table, so that closing finds it.
    CostsTableName = "dz" + Document->LocalTableName.substr(Document->LocalTableName.find('_'));
    // The name swaps the part before the underscore, so dr_15 gives dz_15; a rows table name
    // without an underscore would make substr throw. A table left by an earlier read is dropped,
    // or the CREATE would fail.
    if (local.tableExists(CostsTableName)) local.dropTable(CostsTableName);
    local.execSql("CREATE TABLE \"" + CostsTableName +
                  "\" (idRow INTEGER PRIMARY KEY, id INTEGER, code VARCHAR(20), name VARCHAR(150), summa MONEY, "
                  "NDS FLOAT, SummaNDS MONEY, MakeLabelSeb INTEGER)");
    TcsViewQuery q;
    q.SetSQLConnection(&shop.Connection());
    q.SetSQL("SELECT Doc_Z.*, Zatrat.MakeLabelSeb, Zatrat.Code, Zatrat.Name FROM Doc_Z LEFT OUTER JOIN Zatrat ON "
             "Zatrat.Id = Doc_Z.IdZatrat WHERE Doc_Z.IdDoc = :IdDoc ORDER BY Doc_Z.Id");
    q.ParamByName("IdDoc") = qx::db::Value(Source);
    try {
        q.open();
    } catch (const std::exception&) {
        // The cost types' code and production flag come with their
        // definition as a reference; before it the costs come without them.
        LogSwallowedError("TfrmDoc.readCosts: the cost types");
        q.close();
        q.SetSQL("SELECT Doc_Z.*, Zatrat.Name FROM Doc_Z LEFT OUTER JOIN Zatrat ON Zatrat.Id = Doc_Z.IdZatrat "
                 "WHERE Doc_Z.IdDoc = :IdDoc ORDER BY Doc_Z.Id");
        q.ParamByName("IdDoc") = qx::db::Value(Source);
        q.open();
    }
    for (; !q.eof(); q.next()) {
        // Gives null for a column the query did not return. That lets one insert serve both
        // queries: after the shorter one, code and MakeLabelSeb are simply null.
        auto value = [&q](const char* Name) {
            const qx::db::Field* f = q.findField(Name);
            return f ? f->value() : qx::db::Value::null();
        };
        qx::db::Params p;
        // The document's own costs keep their Doc_Z ids. A copy takes new ids from the generator,
        // so its costs do not carry the ids of the source document's rows.
        p.set("idRow", Own ? value("Id") : qx::db::Value(shop.idGenerator().NextId("Doc_Z")));
        p.set("id", value("IdZatrat"));
        p.set("code", value("Code"));
        p.set("name", value("Name"));
        p.set("summa", value("Summa"));
        // Without CalcNDS both tax columns are zero, whatever the source document holds.
        p.set("NDS", Move.CalcNDS ? value("NDS") : qx::db::Value(0));
        p.set("SummaNDS", Move.CalcNDS ? value("SummaNDS") : qx::db::Value(0));
        p.set("MakeLabelSeb", value("MakeLabelSeb"));
        local.execSql("INSERT INTO \"" + CostsTableName +
                          "\" (idRow, id, code, name, summa, NDS, SummaNDS, MakeLabelSeb) VALUES (:idRow, :id, :code, "
                          ":name, :summa, :NDS, :SummaNDS, :MakeLabelSeb)",
                      p);
    }
    costs_ = std::make_unique<qx::db::LocalTable>(local, CostsTableName);
    costs_->open();
    addCostsToTotals();
    RefreshSumma();
}

// Adds to the running total and does not replace it, so it must run once for each time the totals
// are worked out from the rows; a second call would count the costs twice. Costs of 100 and 50
// raise Summa by 150.
void TfrmDoc::addCostsToTotals() {
    // Costs raise the document's sum only under UseZatrat 1.
    if (!costs_ || Move.UseZatrat != 1 || CostsTableName.empty()) return;
    // SUM over an empty table gives NULL, not zero, hence the test before the value is used.
    const qx::db::Value v = costs_->database().selectValue("SELECT SUM(summa) FROM \"" + CostsTableName + "\"");
    if (!v.isNull()) State.Totals.Summa += Currency::fromDouble(v.asNumber());
}

// The database reference is taken first because it is reached through costs_, and the table is
// closed and released before it is dropped. The name is cleared even when the drop fails.
void TfrmDoc::dropCosts() {
    if (!costs_) return;
    qx::db::LocalDatabase& local = costs_->database();
    costs_->close();
    costs_.reset();
    try {
        if (!CostsTableName.empty() && local.tableExists(CostsTableName)) local.dropTable(CostsTableName);
    } catch (const std::exception&) {
        // A file left behind is cleaned with the temporary folder.
        LogSwallowedError("TfrmDoc.FormClose: costs table");
    }
    CostsTableName.clear();
}

// Stores one "id=number" text per row, counted from 1 in the order the rows have now: ids 40 and
// 38 become "40=1" and "38=2". Inactive rows leave the list empty.
void TfrmDoc::readViewRowNumbers(qx::db::DataSet& Rows) {
    ViewRowNumbers.clear();
    if (!Rows.active()) return;
    int n = 0;
    // Keeps the attached controls from following the walk; the cursor is set to the first row
    // before they are switched on again.
    Rows.disableControls();
    for (Rows.first(); !Rows.eof(); Rows.next())
        ViewRowNumbers.push_back(std::to_string(qx::db::intOf(Rows, "Id")) + "=" + std::to_string(++n));
    Rows.first();
    Rows.enableControls();
}
