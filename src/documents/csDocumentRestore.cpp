// Rows of a working copy that was never saved, taken back from its local
// rows table into the document being edited.

#include "documents/csDocument.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "documents/DocRestoreLocal.h"
#include "documents/ShopInvoice.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/value/FieldText.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace {

// A missing column and an empty one both read as 0, so the calculations below work on local tables
// that lack some of the columns.
double restoreNumber(const qx::db::DataSet& d, const char* Name) {
    const qx::db::Field* f = d.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

// A restored row belongs to no return, order or source document any more.
constexpr const char* restoreLinkColumns[] = {"IdDocBack",   "IdRowBack",  "IdRowBackBatch", "IdDocInvoice",
                                              "IdRowInvoice", "IdDocBase", "IdRowBase",      "KolBack",
                                              "KolInvoiceOut", "KolNoActual"};

// Accepts at least three characters, each a letter, a digit or an underscore: "ab" and "a-b" are
// refused. The loop variable is unsigned because std::isalnum is undefined for negative values,
// which bytes above 127 can be when char is signed.
bool restoreTableName(std::string_view Name) {
    if (Name.size() < 3) return false;
    for (unsigned char c : Name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

} // namespace

// Works through the source row by row: append, copy, renumber, check, post, reserve, copy the
// places. There is no transaction around the whole call, so rows already taken stay when a later
// one fails. An unusable or missing source table gives an empty result and no error. The
// document's own table is refused in either letter case, since the walk would otherwise read the
// rows it appends.
TcsDocument::TRestoreResult TcsDocument::RestoreLocalRows(const std::string& SourceTable, const TRowsFrom& Options,
                                                          bool WithCells, const std::function<void(int)>& Progress) {
    TRestoreResult result;
    qx::db::LocalTable* local = LocalTable();
    if (!local || DocCellTableOf(SourceTable).empty() || !restoreTableName(SourceTable) ||
        UpperCaseRus(SourceTable) == UpperCaseRus(LocalTableName))
        return result;
    qx::db::LocalTable& t = *local;
    qx::db::LocalDatabase& db = t.database();
    if (!db.tableExists(SourceTable)) return result;
    if (!t.active()) t.open();
    // A row left in editing is dropped before the append starts; its unposted changes are lost.
    if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.cancel();

    // Storage places: both tables must be there, else the rows come alone.
    std::string cellsFrom, cellsTo;
    std::vector<std::string> cellColumns;
    if (WithCells) {
        cellsFrom = DocCellTableOf(SourceTable);
        // The document's own places table wins; without one the name is derived from the local
        // rows table.
        cellsTo = CellTableName.empty() ? DocCellTableOf(LocalTableName) : CellTableName;
        if (cellsTo.empty() || !db.tableExists(cellsFrom) || !db.tableExists(cellsTo)) {
            result.CellsMissing = true;
            cellsFrom.clear();
        } else {
            std::vector<std::string> from;
            for (const qx::db::FieldDef& f : db.tableFields(cellsFrom)) from.push_back(UpperCaseRus(f.name));
            for (const qx::db::FieldDef& f : db.tableFields(cellsTo)) {
                const std::string n = UpperCaseRus(f.name);
                // Both key columns are left out because each copied place gets a new id and the
                // new row's id. The rest is limited to columns present on both sides, so the
                // INSERT names no column that one of the tables lacks.
                if (n != "ID" && n != "IDROWDOC" && std::find(from.begin(), from.end(), n) != from.end())
                    cellColumns.push_back(f.name);
            }
        }
    }

    const IdList locked = IdList::ParseStrict(Options.MovesForLock);
    const bool checkBlocked = (Options.UseDocPrice || !locked.Empty()) && locked.Contains(Moves.Id);
    // Stock is checked only for an outgoing kind, when the caller forbids negative stock and the
    // kind does not ignore it.
    const bool checkStock = Moves.TypeMove == "-" && !Options.RedAllowed && !Moves.IgnoreRedKol;
    // Numbering goes on after the rows already there: with a highest NRow of 12 the first restored
    // row gets 13, and in an empty table, where MAX is null, it gets 1.
    const qx::db::Value max = db.selectValue("SELECT MAX(NRow) FROM \"" + LocalTableName + "\"");
    int counter = max.isNull() ? 0 : static_cast<int>(max.asInt64());
    TShopKart& kart = shop_.Service<TShopKart>();
    TShopTempKart& temp = shop_.Service<TShopTempKart>();

    qx::db::LocalTable source(db, SourceTable);
    source.open();
    // The pairs are found once, before the walk, and point into the fields of both tables, so
    // neither table may be closed or reopened until the loop ends.
    std::vector<std::pair<qx::db::Field*, const qx::db::Field*>> same;
    for (int i = 0; i < t.fieldCount(); ++i)
        if (const qx::db::Field* f = source.findField(t.field(i).name())) same.emplace_back(&t.field(i), f);

    int done = 0;
    for (source.first(); !source.eof(); source.next()) {
        ++done;
        // The count is of source rows reached, refused ones included, and is given before the row
        // is handled.
        if (Progress && done % 10 == 0) Progress(done);
        const int oldRow = qx::db::intOf(source, "IdRow");
        const int idLabel = qx::db::intOf(source, "IdLabel");
        const std::string name = Trim(source.findField("Name") ? source["Name"].asString() : std::string());
        const std::string code = Trim(source.findField("Code") ? source["Code"].asString() : std::string());
        try {
            t.append();
            // Zeros go in first, so a numeric column that the source lacks ends up 0, while a
            // column the source has but left empty is cleared to null by the loop below.
            NullNumericFieldsToZero(t);
            for (auto& [to, from] : same) {
                if (from->isNull()) to->clear();
                else to->setValue(from->value());
            }
            // This must follow the copying, which has just brought in the old row's id. The old id
            // was kept in oldRow because the storage places are still found by it.
            const int idRow = shop_.GenId->NextId("DOC");
            t["IdRow"].setAsInteger(idRow);
            t["IsEdit"].setAsInteger(2);
            if (qx::db::Field* f = t.findField("Ins")) f->setAsString("");
            for (const char* n : restoreLinkColumns)
                if (qx::db::Field* f = t.findField(n)) f->setAsInteger(0);
            // The number is used up even when the row is refused below: if the row numbered 13 is
            // blocked, the next one gets 14, and LastNRow counts it too.
            if (qx::db::Field* f = t.findField("NRow")) f->setAsInteger(++counter);
            double q = restoreNumber(t, "Kol");
            if (checkBlocked) {
                const qx::db::Value st = SelectOneValue(MainConnectionName, "SELECT Status FROM Label WHERE Id = :Id",
                                                        {{"Id", qx::db::Value(idLabel)}});
                if (!st.isNull() && st.asInt64() == -10) {
                    result.Errors.push_back("Товар <" + name + "> (" + code +
                                            ") заблокирован в распоряжении на изменение цен");
                    // Cancelling removes the appended row, which has not been posted yet. The
                    // refusal is listed in Errors and not counted in Restored.
                    t.cancel();
                    continue;
                }
            }
            if (checkStock && q > 0) {
                double tek = 0, tmp = 0, inv = 0;
                int service = 0;
                double free = kart.GetFreeKol(Moves, idLabel, Options.IdSection, q, idRow, 0, Moves.UseTempKart, tek,
                                              tmp, inv, service);
                if (free < 0) free = 0;
                // LetRedKol is the shortage the kind tolerates. With q 10, free 7 and LetRedKol 0,
                // 7 is less than 10, so the row is cut to 7 and a reduction of 3 is listed. With
                // LetRedKol 3 the limit is 7 and the row keeps its 10. A service item is not cut.
                if (service == 0 && free < q - Moves.LetRedKol.toDouble()) {
                    result.Errors.push_back("Количество по товару <" + name + "> (" + code + ") уменьшено на " +
                                            qx::db::formatNumber("0.###", q - free) + " (нет свободного для выписки)");
                    q = free;
                    if (q <= 0) {
                        t.cancel();
                        continue;
                    }
                    const double koef = restoreNumber(t, "KoefLarge");
                    t["Kol"].setAsFloat(q);
                    // The entered quantity is split again into whole large units and a remainder:
                    // 7 with KoefLarge 3 gives 2 large and 1 single. Without a factor there are 0
                    // large and all 7 are single.
                    const double large = koef > 0 ? std::floor(q / koef) : 0;
                    if (qx::db::Field* f = t.findField("InputKolLarge")) f->setAsFloat(large);
                    if (qx::db::Field* f = t.findField("InputKol")) f->setAsFloat(q - koef * large);
                    // The sums follow the quantity cut.
                    if (qx::db::Field* f = t.findField("Summa"))
                        f->setAsFloat(std::round(restoreNumber(t, "Cena") * q * 100) / 100);
                }
            }
            t.post();
            if (Options.Reserve && q > 0) {
                // Each reservation commits in its own transaction, after the row is posted. The id
                // is remembered only after the commit, so ReservedRowIds names no row whose
                // reservation failed. The list of reserving orders is empty, as the row's order
                // links were cleared above.
                OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
                reserveRowFrom(temp, t, IdList{}, Options.IdSection, idLabel, idRow);
                tx.commit();
                ReservedRowIds.push_back(idRow);
            }
            if (!cellsFrom.empty() && !cellColumns.empty()) {
                qx::db::LocalTable cells(db, cellsFrom);
                cells.open();
                for (cells.first(); !cells.eof(); cells.next()) {
                    // The places table is read through for each restored row, and only places of
                    // the old row id are taken.
                    if (qx::db::intOf(cells, "IdRowDoc") != oldRow) continue;
                    qx::db::Params p;
                    p.set("Id", qx::db::Value(shop_.GenId->NextId("DocByCell")));
                    p.set("IdRowDoc", qx::db::Value(idRow));
                    std::string names = "Id, IdRowDoc", marks = ":Id, :IdRowDoc";
                    for (size_t i = 0; i < cellColumns.size(); ++i) {
                        // Parameters are named by position, not by column: two shared columns A
                        // and B give the values :Id, :IdRowDoc, :C0, :C1.
                        const std::string m = "C" + std::to_string(i);
                        names += ", \"" + cellColumns[i] + "\"";
                        marks += ", :" + m;
                        p.set(m, cells[cellColumns[i]].value());
                    }
                    db.execSql("INSERT INTO \"" + cellsTo + "\" (" + names + ") VALUES (" + marks + ")", p);
                }
            }
            ++result.Restored;
        } catch (const std::exception& e) {
            // An error ends the work on this row only, and the walk goes on. A row still unposted
            // is cancelled first, since the next append needs the table out of editing. The
            // message gives the row's position in the source, not its NRow.
            if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.cancel();
            ReportError("TcsDocument", "RestoreLocalRows.Post", e.what(), false);
            result.Errors.push_back("Строка " + std::to_string(done) + " не восстановлена: " + e.what());
        }
    }
    // CountRow covers the whole local table, rows that were there before the call included, while
    // result.Restored counts only this call's.
    CountRow = t.recordCount();
    LastNRow = counter;
    t.first();
    return result;
}
