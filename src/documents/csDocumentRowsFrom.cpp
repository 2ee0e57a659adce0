// Rows of another stored document taken into the working copy: merged by
// goods item where asked, goods blocked by price orders left out, outgoing
// quantities cut to the free stock.

#include "documents/csDocument.h"

#include "core/data/SelectRows.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDBQuery.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopInvoice.h"
#include "stock/ShopTempKart.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopSmallServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// A missing column and a null both come back as 0, so callers may name a column this table lacks.
double rowsFromNumber(const qx::db::DataSet& d, const char* Name) {
    const qx::db::Field* f = d.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

// A null in the source clears the target. A column absent on either side is skipped, so one list
// of names serves tables with different columns.
void rowsFromCopy(const qx::db::DataSet& From, const char* Name, qx::db::DataSet& To) {
    const qx::db::Field* f = From.findField(Name);
    qx::db::Field* t = To.findField(Name);
    if (!f || !t) return;
    if (f->isNull()) t->clear();
    else t->setValue(f->value());
}

// Null counts as 0 on both sides: 3 plus null stays 3, and null plus null is stored as 0.
void rowsFromAdd(const qx::db::DataSet& From, const char* Name, qx::db::DataSet& To) {
    const qx::db::Field* f = From.findField(Name);
    qx::db::Field* t = To.findField(Name);
    if (!f || !t) return;
    t->setAsFloat((t->isNull() ? 0 : t->asFloat()) + (f->isNull() ? 0 : f->asFloat()));
}

} // namespace

// Works out how much of the current Source row to reserve and puts it into the temporary kart
// under IdRow. With IsInvoice set it takes the open rest, for a row linked to an order what that
// order does not hold yet, otherwise the whole Kol. A failed insert throws, which makes
// ReadRowsFrom roll back.
void TcsDocument::reserveRowFrom(TShopTempKart& Temp, const qx::db::DataSet& Source, const IdList& ReservingOrders,
                                 int IdSection, int IdLabel, int IdRow) {
    const double kol = rowsFromNumber(Source, "Kol");
    const int idDocInvoice = qx::db::intOf(Source, "IdDocInvoice");
    const int idRowInvoice = qx::db::intOf(Source, "IdRowInvoice");
    double quantity = kol;
    int docInvoice = 0, rowInvoice = 0;
    if (Moves.IsInvoice) {
        // Kol 10 with KolNoActual 2 and KolInvoiceOut 3 reserves 5.
        quantity = kol - rowsFromNumber(Source, "KolNoActual") - rowsFromNumber(Source, "KolInvoiceOut");
        docInvoice = idDocInvoice;
        rowInvoice = idRowInvoice;
    } else if (idDocInvoice >= 1) {
        docInvoice = idDocInvoice;
        rowInvoice = idRowInvoice;
        double w = 0;
        if (!ReservingOrders.Empty()) {
            // What a posted reserving order still holds of the source row.
            const TSqlCondition kinds = SQLWhereFromCommaString(ReservingOrders.Joined(), "Main.IdMoves", "Order");
            // kinds brings parameters of its own along with its text, so IdRow is added to a copy
            // of them.
            TSqlParamValues params = kinds.Params;
            params.emplace_back("IdRow", qx::db::Value(qx::db::intOf(Source, "Id")));
            const qx::db::Value rest = SelectOneValue(
                MainConnectionName,
                "select Doc.Kol-Doc.KolNoActual-Doc.KolInvoiceOut from Doc left outer join Main on Main.Id=Doc.IdDoc "
                "where Doc.Id = :IdRow and Main.Status+0 > 0 and " + kinds.Text,
                params);
            // No row comes back if the source document is not posted or not of a reserving kind;
            // nothing counts as held then and the whole Kol is reserved.
            w = rest.isNull() ? 0 : rest.asDouble();
            if (w > 0) {
                const qx::db::Value held = SelectOneValue(MainConnectionName,
                                                          "select Sum(kol) from TempKart where IdRowInvoice = :IdRow",
                                                          {{"IdRow", qx::db::Value(qx::db::intOf(Source, "Id"))}});
                // What the temporary kart already took from this order row is no longer covered by
                // the order. An order rest of 8 with 3 taken gives w 5, so Kol 10 reserves 5 more.
                w -= held.isNull() ? 0 : held.asDouble();
            }
            // An order rest of 12 against Kol 10 leaves 0 to reserve, not -2, and a negative rest
            // does not push the quantity above Kol.
            w = std::max(0.0, std::min(w, kol));
        }
        quantity = kol - w;
    }
    if (!Temp.InsertRow(IdDocument, IdSection, IdLabel, IdRow, 0, quantity, 1, docInvoice, rowInvoice))
        throw std::runtime_error(Temp.LastError.empty() ? "Ошибка резервирования строки" : Temp.LastError);
}

// Takes the source rows one by one, each merged or appended, checked, priced, posted and, if
// asked, reserved. Errors collects a message for each blocked or cut row, and the run goes on; a
// real failure leaves by exception, with messages already added still in Errors.
void TcsDocument::ReadRowsFrom(int IdDocSource, const TRowsFrom& Options, std::vector<std::string>& Errors) {
    qx::db::LocalTable* local = LocalTable();
    // Without a local table or a source, or with the document as its own source, it returns
    // silently.
    if (!local || IdDocSource <= 0 || IdDocSource == IdDocument) return;
    qx::db::LocalTable& t = *local;
    if (!t.active()) t.open();
    if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.cancel();
    const IdList locked = IdList::ParseStrict(Options.MovesForLock);
    // Blocked goods are looked for only if this document's own kind is listed in MovesForLock.
    const bool checkBlocked = (Options.UseDocPrice || !locked.Empty()) && locked.Contains(Moves.Id);
    const bool checkStock = Moves.TypeMove == "-" && !Options.RedAllowed && !Moves.IgnoreRedKol;
    // MAX over an empty table is null, and numbering then starts at 1.
    const qx::db::Value max = t.database().selectValue("SELECT MAX(NRow) AS Max_NRow FROM \"" + LocalTableName + "\"");
    int counter = max.isNull() ? 0 : static_cast<int>(max.asInt64());
    TcsQuery source;
    source.SetDatabaseName(MainConnectionName);
    source.SetSqlText("SELECT Doc.*, Label.Code AS Label_Code, Label.FullName AS Label_Name, Label.Status AS LabelStatus "
                      "FROM Doc LEFT OUTER JOIN Label ON Label.Id = Doc.IdLabel WHERE Doc.IdDoc = :IdDoc ORDER BY Doc.Id");
    source.ParamByName("IdDoc")->set(IdDocSource);
    source.open();
    // The two prices change places when the source kind keeps them the
    // other way round (accounting price first and last purchase price
    // second, or the reverse).
    bool exchange = false;
    auto basicType = [](int Type) { return Type == 0 || Type == 1; };
    if (Moves.UseCena2 && basicType(Moves.TypeCena1) && basicType(Moves.TypeCena2)) {
        const TSelectedRows kind = SelectRows(MainConnectionName,
            "SELECT Moves.Id, Moves.UseCena1, Moves.UseCena2, Moves.TypeCena1, Moves.TypeCena2New AS TypeCena2 "
            "FROM Main LEFT OUTER JOIN Moves ON Moves.Id = Main.IdMoves WHERE Main.Id = :Id",
            {{"Id", qx::db::Value(IdDocSource)}});
        if (!kind.Empty()) {
            const int type1 = qx::db::intOf(kind.Field(0, "TypeCena1")), type2 = qx::db::intOf(kind.Field(0, "TypeCena2"));
            // Both types must differ from those of this document. With 0 and 1 here, a source with
            // 1 and 0 is exchanged; one with 1 and 1 is not, as its second type agrees.
            exchange = qx::db::intOf(kind.Field(0, "UseCena1")) > 0 && qx::db::intOf(kind.Field(0, "UseCena2")) > 0 &&
                       basicType(type1) && basicType(type2) && type1 != Moves.TypeCena1 && type2 != Moves.TypeCena2;
        }
    }
    // The source's batch lines of its stock side, first line per row.
    std::map<int, std::array<double, 4>> batchLines;
    if (Options.MatchBatches && t.findField("IdLabelByBatch")) {
        const TSelectedRows lines = SelectRows(
            MainConnectionName,
            "SELECT b.IdRowDoc, b.IdLabel, b.IdLabelByBatch, b.Kol, b.IdRowBack FROM DocByBatch b "
            "JOIN Main m ON m.Id = b.IdDoc LEFT OUTER JOIN Type_oper o ON o.Id = m.IdType1 "
            "WHERE b.IdDoc = :IdDoc AND b.IdSection = CASE WHEN o.Has_row = 1 THEN m.IdSpr1 ELSE m.IdSpr2 END "
            "ORDER BY b.IdRowDoc, b.Id",
            {{"IdDoc", qx::db::Value(IdDocSource)}});
        // Lines come ordered by b.Id within a row and try_emplace ignores a key it already has, so
        // the lowest Id wins. The four numbers are IdLabel, IdLabelByBatch, Kol and IdRowBack.
        for (size_t i = 0; i < lines.Rows.size(); ++i)
            batchLines.try_emplace(qx::db::intOf(lines.Field(i, "IdRowDoc")),
                                   std::array<double, 4>{lines.Field(i, "IdLabel").asNumber(),
                                                         lines.Field(i, "IdLabelByBatch").asNumber(),
                                                         lines.Field(i, "Kol").asNumber(),
                                                         lines.Field(i, "IdRowBack").isNull()
                                                             ? 0.0
                                                             : lines.Field(i, "IdRowBack").asNumber()});
    }
    TShopKart& kart = shop_.Service<TShopKart>();
    TShopTempKart& temp = shop_.Service<TShopTempKart>();
    // The kinds of orders that reserve: a source row shipping an order of
    // theirs reserves only what the order does not hold already.
    IdList reservingOrders;
    if (Options.Reserve && !Moves.IsInvoice) {
        std::string list;
        shop_.Service<TShopInvoice>().GetReservingOrderMoves(list);
        reservingOrders = IdList::ParseStrict(list);
    }
    // One transaction of the main connection for the reservations and one
    // local transaction for the rows: a failure takes both back.
    std::vector<int> reserved;
    OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
    t.database().startTransaction({LocalTableName});
    try {
        for (source.first(); !source.eof(); source.next()) {
            // Merged and dropped rows are counted too, so nRow can have gaps: after 5, three
            // source rows with the second merged give 6 and 8.
            ++counter;
            const int idLabel = qx::db::intOf(source, "IdLabel");
            const std::string name = Trim(source["Label_Name"].asString());
            const std::string code = Trim(source["Label_Code"].asString());
            // Rows posted earlier in this loop are found as well, so two source rows of one goods
            // item join even if the working copy was empty.
            const bool merged = Options.Merge && t.locate("IdLabel", qx::db::Value(idLabel));
            if (merged) {
                t.edit();
                // A row appended here carries 2 and keeps it when a later source row is merged
                // into it.
                if (qx::db::intOf(t, "IsEdit") == 0) t["IsEdit"].setAsInteger(1);
            } else {
                t.append();
                NullNumericFieldsToZero(t);
                t["IdRow"].setAsInteger(shop_.GenId->NextId("DOC"));
                t["IsEdit"].setAsInteger(2);
                t["IdLabel"].setAsInteger(idLabel);
                if (qx::db::Field* f = t.findField("Code")) f->setAsString(code);
                if (qx::db::Field* f = t.findField("name")) f->setAsString(name);
            }
            for (const char* n : {"Kol", "InputKol", "InputKolLarge"}) rowsFromAdd(source, n, t);
            // After a merge this is the row's total, so the checks below judge the old and the
            // added quantity together.
            double q = rowsFromNumber(t, "Kol");
            if (checkBlocked && qx::db::intOf(source, "LabelStatus") == -10) {
                Errors.push_back("Товар <" + name + "> (" + code + ") заблокирован в распоряжении на изменение цен");
                // Zero leads to the cancel further down, which gives a merged row back its former
                // quantity.
                q = 0;
            } else if (checkStock) {
                // Inside this branch temp hides the kart service of the same name.
                double tek = 0, temp = 0, inv = 0;
                int service = 0;
                double free = kart.GetFreeKol(Moves, idLabel, Options.IdSection, q, qx::db::intOf(t, "IdRow"), 0,
                                              Moves.UseTempKart, tek, temp, inv, service);
                if (free < 0) free = 0;
                // LetRedKol is a tolerated shortage: with q 10 and LetRedKol 2, free 9 passes
                // uncut, while free 7 cuts the row to 7 and reports 3. A nonzero service skips the
                // cut.
                if (service == 0 && free < q - Moves.LetRedKol.toDouble()) {
                    Errors.push_back("Количество по товару <" + name + "> (" + code + ") уменьшено на " +
                                     qx::db::formatNumber("0.###", q - free) + " (нет свободного для выписки)");
                    q = free;
                }
            }
            const double koef = rowsFromNumber(source, "KoefLarge");
            if (q <= 0) {
                for (const char* n : {"Kol", "InputKolLarge", "InputKol", "KolForShip"})
                    if (qx::db::Field* f = t.findField(n)) f->setAsFloat(0);
            } else if (q != rowsFromNumber(t, "Kol")) {
                t["Kol"].setAsFloat(q);
                if (koef > 0) {
                    // A cut quantity is split anew: 17 with KoefLarge 5 gives 3 large and 2 in
                    // InputKol.
                    const double large = std::floor(q / koef);
                    if (qx::db::Field* f = t.findField("InputKolLarge")) f->setAsFloat(large);
                    if (qx::db::Field* f = t.findField("InputKol")) f->setAsFloat(q - koef * large);
                } else {
                    if (qx::db::Field* f = t.findField("InputKolLarge")) f->setAsFloat(0);
                    if (qx::db::Field* f = t.findField("InputKol")) f->setAsFloat(q);
                }
            }
            for (const char* n : {"KoefLarge", "Ed"}) rowsFromCopy(source, n, t);
            if (Moves.UseCena1) {
                const double kol = rowsFromNumber(t, "Kol");
                if (merged && rowsFromNumber(source, "Kol") > 0) {
                    rowsFromAdd(source, "Summa", t);
                    const double summa = rowsFromNumber(t, "Summa");
                    // A merged row gets the average price: 2 for 20 plus 3 for 45 is 65 over 5, so
                    // 13 before rounding. With kol 0 nothing is divided, and the row is dropped
                    // below.
                    t["Cena"].setAsFloat(RoundCena1ByScheme(shop_, Moves, kol != 0 ? summa / kol : summa));
                } else {
                    rowsFromCopy(source, "Cena", t);
                    rowsFromCopy(source, "Summa", t);
                }
                for (const char* n : {"CenaPrice", "NPrice", "Skidka", "CenaP", "Nakidka", "IsNP", "NP", "SummaNP",
                                      "SummaOutNP"})
                    rowsFromCopy(source, n, t);
                if (Moves.CalcNDS)
                    for (const char* n : {"NDS", "SummaNDS", "CenaOutNDS", "SummaOutNDS"}) rowsFromCopy(source, n, t);
            }
            if (Moves.UseCena2)
                for (const char* n : {"Cena_Nac", "Summa_Nac", "Proc_Nac", "Cena_R"}) rowsFromCopy(source, n, t);
            rowsFromCopy(source, "Prim", t);
            // A row left with nothing is not kept (a merged one keeps what
            // it had).
            if (rowsFromNumber(t, "Kol") <= 0) {
                t.cancel();
                continue;
            }
            if (exchange) {
                // Both values are read from the source, so the first assignment cannot spoil the
                // second.
                if (qx::db::Field* f = t.findField("Cena")) f->setValue(source["Cena_R"].value());
                if (qx::db::Field* f = t.findField("Cena_R")) f->setValue(source["Cena"].value());
                bool changed = false;
                calcLocalRow(false, changed);
            }
            if (Options.MatchBatches && t.findField("IdLabelByBatch")) {
                int batch = 0, back = 0;
                auto it = batchLines.find(qx::db::intOf(source, "Id"));
                // One line must cover the whole row: a row of 10 split into 6 and 4 compares 6
                // with 10 and gets batch 0. Rounding to thousandths keeps float noise from
                // breaking a match.
                if (it != batchLines.end() && static_cast<int>(it->second[0]) == idLabel &&
                    std::llround(it->second[2] * 1000) == std::llround(rowsFromNumber(source, "Kol") * 1000)) {
                    batch = static_cast<int>(it->second[1]);
                    back = static_cast<int>(it->second[3]);
                }
                t["IdLabelByBatch"].setAsInteger(batch);
                if (qx::db::Field* f = t.findField("IdRowBackBatch")) f->setAsInteger(back);
            }
            if (!merged) t["nRow"].setAsInteger(counter);
            const int idRow = qx::db::intOf(t, "IdRow");
            t.post();
            if (Options.Reserve) {
                // reserveRowFrom reads the source at its current row, so this must come before
                // source.next().
                reserveRowFrom(temp, source, reservingOrders, Options.IdSection, idLabel, idRow);
                reserved.push_back(idRow);
            }
        }
        tx.commit();
        t.database().commit();
        // Handed over only after both commits, so a failed run leaves ReservedRowIds as it was.
        ReservedRowIds.insert(ReservedRowIds.end(), reserved.begin(), reserved.end());
    } catch (...) {
        // The open row is abandoned before the rollback; the refresh then rereads the table
        // without the rows taken.
        if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.cancel();
        t.database().rollback();
        tx.rollback();
        t.refresh();
        throw;
    }
    // This follows the counter, gaps included, so it may exceed CountRow.
    LastNRow = counter;
    CountRow = t.recordCount();
    t.first();
}
