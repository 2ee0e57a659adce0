// Shipment documents from an order (TShopInvoice::MakeShipmentDocs): one new
// draft of a chosen kind of movement that ships what the order still has
// open, as far as stock allows. The run is one transaction with the order's
// header row locked, so that two workstations making shipments from one
// order at once take turns and the second counts the first's reservations.

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "documents/ShopInvoice.h"
#include "documents/ShopNumDoc.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"
#include "platform/db/Value.h"
#include "references/csCurrency.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using ShipParams = std::vector<std::pair<std::string, qx::db::Value>>;

// NULL and a column missing from the result both read as 0. The quantity sums below rely on this,
// since they subtract several columns without testing each one.
double shipFloat(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

Currency shipMoney(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

// Trimmed text, or an empty string for NULL or a missing column. In copyUserFields that empty
// string stands for a field kept in Main itself.
std::string shipText(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

qx::db::Value shipMoneyValue(Currency c) { return qx::db::Value(c); }

qx::db::Value shipDate(TDateTime d) {
    return qx::db::Value::date(d.datePart(), DatePart::Date);
}

// Database exceptions pass through unchanged, because makeShipment examines their text to tell a
// lock conflict, which starts the run again, from a real failure.
int64_t shipExec(TqxSqlConnection& Conn, const std::string& Sql, const ShipParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// Returns the first column of the first row, with no row and NULL both as 0. The NULL case is a
// normal one: Sum over no rows gives NULL, which here means that nothing is reserved.
double shipNumber(TqxSqlConnection& Conn, const std::string& Sql, const ShipParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    q.open();
    if (q.isEmpty() || q.field(0).isNull()) return 0;
    return q.field(0).asFloat();
}

// The order header lost its lock to another workstation: the run starts again.
struct ShipLockLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The run failed with ErrText already set (the exception's text without
// the order's prefix).
struct ShipFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A column of the header taken over from the order under a name the
// catalogue has.
bool tableHasColumn(TqxSqlConnection& Conn, const std::string& Table, const std::string& Column) {
    // Names are compared exactly, letter case included, so callers pass both the table and the
    // column in upper case.
    for (const TCatalogueField& f : CatalogueFields(Conn, Table))
        if (f.Name == Column) return true;
    return false;
}

} // namespace

// Returns the Id of the new document, or 0 when none was made. Callers must judge by the Id and
// not by ErrText, since a document that was created can still come with a warning, such as a
// missing number or a refused posting.
int TShopInvoice::MakeShipmentDocs(int IdDocInvoice, int IdMoves, std::string& ErrText) {
    ErrText.clear();
    Moves move;
    // The Id that was read is compared with the one asked for, so a kind of movement that was not
    // really loaded is refused before the order is touched.
    if (IdMoves <= 0 || !shop_.ReadMoves(IdMoves, move) || move.Id != IdMoves) {
        ErrText = "Не задан или неверно задан ID вида движения (IdMoves=" + std::to_string(IdMoves);
        return 0;
    }
    if (IdDocInvoice <= 0) {
        ErrText = "Недопустимое значение ID документа (ID=" + std::to_string(IdDocInvoice);
        return 0;
    }
    // A second workstation shipping the same order waits for the first and
    // then starts again from what the first left.
    for (int attempt = 0;; ++attempt) {
        try {
            return makeShipment(IdDocInvoice, move, ErrText);
        } catch (const ShipLockLost& e) {
            // The pause grows with each attempt: 20 ms, 30 ms and so on up to 210 ms, about 2.3
            // seconds over 20 pauses. The 21st conflict gives up and returns its message. Any
            // other failure ends the loop at once, because makeShipment then returns 0 instead of
            // raising ShipLockLost.
            if (attempt >= 20) {
                ErrText = e.what();
                return 0;
            }
            // A lost attempt may have left a warning about a document that was rolled back with
            // it, so the next attempt starts with empty text.
            ErrText.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + 10 * attempt));
        }
    }
}

int TShopInvoice::makeShipment(int IdDocInvoice, Moves& Move, std::string& ErrText) {
    TqxSqlConnection& conn = shop_.Connection();
    // The order, read before anything is written.
    struct Order {
        int status = 0, isInvoice = 0, idType1 = 0, idType2 = 0, idSpr1 = 0, idSpr2 = 0, idCurrency = 0,
            idReestrFieldsInDoc = 0;
        double open = 0;
        TDateTime dateDoc;
        std::string ndoc;
    } order;
    {
        TcsViewQuery h;
        h.SetSQLConnection(&conn);
        h.SetSQL("SELECT * FROM Main WHERE Id = :IdDocInvoice");
        h.ParamByName("IdDocInvoice") = IdDocInvoice;
        h.open();
        if (h.isEmpty()) {
            ErrText = "Документ не найден (ID=" + std::to_string(IdDocInvoice);
            return 0;
        }
        order.status = qx::db::intOf(h, "Status");
        order.isInvoice = qx::db::intOf(h, "IsInvoice");
        order.idType1 = qx::db::intOf(h, "IdType1");
        order.idType2 = qx::db::intOf(h, "IdType2");
        order.idSpr1 = qx::db::intOf(h, "IdSpr1");
        order.idSpr2 = qx::db::intOf(h, "IdSpr2");
        order.idCurrency = qx::db::intOf(h, "IdCurrency");
        order.idReestrFieldsInDoc = qx::db::intOf(h, "IdReestrFieldsInDoc");
        // The open quantity is what was ordered less what was shipped and what was closed as
        // non-actual: 20 - 12 - 5 leaves 3. It serves only for an early refusal. The quantities
        // that are shipped are read from the rows again once the header is locked.
        order.open = shipFloat(h, "KolInvoice") - shipFloat(h, "KolInvoiceOut") - shipFloat(h, "KolNoActual");
        order.dateDoc = h["DateDoc"].asDateTime();
        order.ndoc = shipText(h, "NDoc");
    }
    const std::string prefix =
        "Док-т № " + order.ndoc + " от " + FormatDateTime("dd/mm/yyyy", order.dateDoc) + " ";
    // These checks run before the transaction and save a pointless lock. The status and the order
    // flag can still change after them, which is why the locking update tests both again.
    if (order.status <= 0) {
        ErrText = prefix + ": Документы в статусе <Черновик> не обрабатываются";
        return 0;
    }
    if (order.isInvoice != 1) {
        ErrText = prefix + ": Для процедуры <Формирование документов отгрузки по заказу> ожидался документ-заказ";
        return 0;
    }
    if (order.open < 0.001) {
        ErrText = prefix + ": Нет свободных позиций для отгрузки";
        return 0;
    }
    const bool incoming = Move.TypeMove == "+";
    // Tells whether this type of party keeps stock rows of its own. The query is handed out by the
    // shop object and not owned here, so it is closed again before returning.
    auto keepsRows = [&](int IdType) {
        TcsViewQuery& t = shop_.GetTypeOper(IdType);
        const bool has = !t.isEmpty() && qx::db::intOf(t, "Has_Row") == 1;
        t.close();
        return has;
    };
    // For an incoming movement the goods are counted in section IdSpr1 and received in IdSpr2; for
    // other movements it is the other way round. The receiving section becomes 0 when its type has
    // no rows of its own, and the batch loop below passes over a 0.
    const int stockSection = incoming ? order.idSpr1 : order.idSpr2;
    const int receivingSection =
        incoming ? (keepsRows(order.idType2) ? order.idSpr2 : 0) : (keepsRows(order.idType1) ? order.idSpr1 : 0);
    const bool batches = byBatch() && (Move.TypeKart == 2 || Move.TypeKart == 3);
    // Stock limits the shipment only for outgoing kinds, and only if neither the shop nor the kind
    // lifts the limit. Where this is false, the whole open rest of a row is shipped whatever the
    // stock.
    const bool checkStock = !incoming && Move.TypeMove == "-" && !shop_.RedKolAllowed && !Move.IgnoreRedKol;

    // Zero means that no header has been written yet. The header is created by the first row that
    // has something to ship, so an order with nothing available uses up no Id and no document
    // number.
    int newId = 0;
    bool committed = false;
    try {
        OwnGlobalTransaction tx(conn);
        // The header row of the order, locked for the run, with its status
        // checked under the lock.
        int64_t locked = 0;
        try {
            // KolInvoiceOut is set to itself only to take the row lock until the transaction ends.
            // Status and IsInvoice stand in the WHERE, so an order turned back into a draft in the
            // meantime gives zero rows and the refusal below. Adding 0 to Status keeps Firebird
            // from using an index on that column.
            locked = shipExec(conn,
                              "UPDATE Main SET KolInvoiceOut = KolInvoiceOut WHERE Id = :Id AND Status + 0 > 0 AND "
                              "IsInvoice = 1",
                              {{"Id", IdDocInvoice}});
        } catch (const std::exception& e) {
            // Only a conflict becomes ShipLockLost and leads to another attempt; any other error
            // goes on to the outer handlers and ends the run.
            if (IsChangedElsewhereError(e.what())) throw ShipLockLost(prefix + " Возникла ошибка при формировании документа: " +
                                                           std::string(e.what()));
            throw;
        }
        if (locked == 0) {
            ErrText = prefix + ": Документы в статусе <Черновик> не обрабатываются";
            return 0;
        }

        struct Line {
            int idRow, idLabel, idLabelByBatch;
            double kol, out, noActual, koefLarge;
            Currency cena, cenaV;
            std::string ed;
        };
        std::vector<Line> lines;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            // Both queries give the names Kol, KolInvoiceOut and KolNoActual, so one reading loop
            // serves both. With batches they belong to the DocByBatch row, otherwise to the order
            // row. The condition on DocByBatch.IdSection also drops order rows that have no batch
            // in the stock section, in spite of the outer join.
            if (batches)
                q.SetSQL("SELECT Doc.Id AS Doc_Id, Doc.Kol AS doc_Kol, doc.Cena AS doc_cena,\n"
                         "Doc.IdLabel AS Doc_IdLabel, DocByBatch.IdLabelByBatch AS DocByBatch_IdLabelByBatch,\n"
                         "Doc.CenaV AS Doc_CenaV, Doc.KoefLarge AS Doc_KoefLarge, Doc.Ed AS doc_Ed,\n"
                         "DocByBatch.Id AS DocByBatch_Id, DocByBatch.Kol, DocByBatch.KolInvoiceOut, "
                         "DocByBatch.KolNoActual\n"
                         "FROM Doc\n"
                         "LEFT OUTER JOIN DocBybatch ON DocByBatch.IdRowDoc = Doc.Id\n"
                         "WHERE Doc.IdDoc = :IdDocInvoice AND Doc.Kol - Doc.KolInvoiceOut - Doc.KolNoActual > 0.0001\n"
                         "AND DocByBatch.IdSection = :IdSection\nORDER BY Doc.Id, DocByBatch.Id");
            else
                q.SetSQL("SELECT Doc.Id AS Doc_Id, Doc.Kol, doc.Cena AS doc_cena,\n"
                         "Doc.IdLabel AS Doc_IdLabel,\n"
                         "Doc.CenaV AS Doc_CenaV, Doc.KoefLarge AS Doc_KoefLarge, Doc.Ed AS doc_Ed,\n"
                         "Doc.KolInvoiceOut, Doc.KolNoActual\n"
                         "FROM Doc\n"
                         "WHERE Doc.IdDoc = :IdDocInvoice AND Doc.Kol - Doc.KolInvoiceOut - Doc.KolNoActual > 0.0001\n"
                         "ORDER BY Doc.Id");
            q.ParamByName("IdDocInvoice") = IdDocInvoice;
            if (batches) q.ParamByName("IdSection") = stockSection;
            q.open();
            for (; !q.eof(); q.next())
                lines.push_back({qx::db::intOf(q, "Doc_Id"), qx::db::intOf(q, "Doc_IdLabel"),
                                 batches ? qx::db::intOf(q, "DocByBatch_IdLabelByBatch") : 0, shipFloat(q, "Kol"),
                                 shipFloat(q, "KolInvoiceOut"), shipFloat(q, "KolNoActual"),
                                 shipFloat(q, "Doc_KoefLarge"), shipMoney(q, "doc_cena"), shipMoney(q, "Doc_CenaV"),
                                 shipText(q, "doc_Ed")});
        }

        TShopKart& kart = shop_.Service<TShopKart>();
        TShopTempKart& temp = shop_.Service<TShopTempKart>();
        TShopKartByBatch& batchService = shop_.Service<TShopKartByBatch>();
        TGenId& gen = shop_.idGenerator();
        // What this run placed in the new document per goods item: it is
        // taken off the item's free stock, never off another order row.
        std::map<int, double> placed;
        // A rate of 0 means that prices are taken over without conversion. It is set once,
        // together with the header, and then holds for the rows that follow.
        double cursV = 0;
        int currency = order.idCurrency;
        for (const Line& l : lines) {
            double q = l.kol - l.out - l.noActual;
            // Temporary reserve rows against this order row are quantities that documents have
            // taken but KolInvoiceOut need not show yet. With Kol 10, 3 shipped, 2 non-actual and
            // 1 in TempKart, 4 remain to ship.
            q -= shipNumber(conn, "select Sum(Kol) from TempKart where IdRowInvoice = :IdRow", {{"IdRow", l.idRow}});
            if (checkStock) {
                double tek = 0, tempKol = 0, inv = 0;
                int service = 0;
                // Asked for no quantity of its own: the row is not reserved yet.
                double free = kart.GetFreeKol(Move, l.idLabel, stockSection, 0, 0, 0, Move.UseTempKart, tek, tempKol,
                                              inv, service);
                // A positive inv is added back to what GetFreeKol found: free 2 with inv 5 allows
                // up to 7. A negative inv is ignored, so it cannot lower the free quantity.
                if (inv > 0) free += inv;
                // Counted with the drafts, the rows placed so far are already
                // reserved in this transaction; otherwise they come off here.
                if (!Move.UseTempKart) free -= placed[l.idLabel];
                // A negative free quantity is raised to 0, so the row is passed over below and
                // never written with a negative quantity.
                q = std::max(0.0, std::min(q, free));
            }
            // The same limit of 0.0001 as in the row query, here applied after the reserves and
            // the stock have been taken off. Remainders left by arithmetic on doubles create no
            // row.
            if (q <= 0.0001) continue;

            if (newId == 0) {
                newId = gen.NextId("Main");
                // The id must be free in the headers and hold no rows left
                // behind; the order's own line is the refusal after ": ".
                const struct {
                    const char* sql;
                    const char* line;
                    bool own;  // the order's text gets the line too
                } taken[] = {
                    {"SELECT COUNT(*) FROM Main WHERE Id = :Id",
                     ": Ошибка при получении уникального ID документа (Таблица MAIN)", true},
                    {"SELECT COUNT(*) FROM DocByBatch WHERE DocByBatch.IdDoc = :Id",
                     ": Ошибка при получении уникального ID документа (Таблица MAIN). В БД присутствуютя потерянные строки документов партий",
                     false},
                    {"SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id",
                     ": Ошибка при получении уникального ID документа (Таблица MAIN). В БД присутствуютя потерянные строки документов",
                     true},
                };
                // An Id that already has a header or rows would mix the new document with foreign
                // data, so the run stops before the first insert.
                for (const auto& t : taken)
                    if (shipNumber(conn, t.sql, {{"Id", newId}}) > 0) {
                        if (t.own) ErrText = prefix + t.line;
                        throw ShipFailed(t.line + 2);
                    }
                // The shipment is never dated in the past. An order dated last week gives today,
                // and one dated three days ahead keeps its own date unless IsCurrentDateInDocOut
                // is 1, which forces today.
                const TDateTime today = TDateTime::today();
                const TDateTime date =
                    IsCurrentDateInDocOut == 1 || order.dateDoc.datePart() < today ? today : order.dateDoc.datePart();
                if (currency > 0) {
                    TcsCurrency cur(shop_.DatabaseName());
                    cur.LoadMainCurrency();
                    // Only an order in a currency other than the main one gets a rate. It is
                    // today's rate, even if the document itself is dated later.
                    if (currency != cur.IdMainCurrency) cursV = cur.GetRate(currency, today);
                }
                // IdSubject is not assumed to exist in the database, so it is added only when the
                // catalogue has it. It must go into the column list and the select list at the
                // same place, because the insert matches them by position.
                const bool subject = tableHasColumn(conn, "MAIN", "IDSUBJECT");
                // Parties, their names and the payment term are copied from the order's row, while
                // the kind, the date and the shop come from this run. Status, totals and the order
                // flag start at 0: the result is a draft and not another order.
                shipExec(conn,
                         std::string("INSERT INTO Main (Id, DateDoc, SrokOpl, IdType1, IdType2, IdSpr1, IdSpr2, ") +
                             (subject ? "IdSubject, " : "") +
                             "Prim, NameType1, NameType2, NameSpr1, NameSpr2, IdMoves, TypeMove, IdCurrency, CursV, "
                             "NDoc, Status, Summa, Summa2, SummaV, CountRow, IsInvoice, KolInvoice, KolInvoiceOut, "
                             "KolNoActual, SummaOpl, IdShop, IsNP)\n"
                             "SELECT :NewId, :DateDoc, o.SrokOpl, o.IdType1, o.IdType2, o.IdSpr1, o.IdSpr2, " +
                             (subject ? "o.IdSubject, " : "") +
                             "o.Prim, o.NameType1, o.NameType2, o.NameSpr1, o.NameSpr2, :IdMoves, :TypeMove, "
                             "o.IdCurrency, :CursV, '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :IdShop, 0\n"
                             "FROM Main o WHERE o.Id = :IdDocInvoice",
                         {{"NewId", newId},
                          {"DateDoc", shipDate(date)},
                          {"IdMoves", Move.Id},
                          {"TypeMove", Move.TypeMove},
                          {"CursV", cursV},
                          {"IdShop", Move.IdShop},
                          {"IdDocInvoice", IdDocInvoice}});
                // This must follow the insert, because fields kept in Main are copied by updating
                // the new row.
                copyUserFields(IdDocInvoice, newId, order.idReestrFieldsInDoc, Move.IdReestrFieldsInDoc);
                // The number; a numbering that fails leaves the document
                // without one and says so.
                try {
                    // The numbering is given the row just inserted, read back on the same
                    // connection, so the row has to exist before this point. A failure is caught
                    // here and does not undo the document; its text becomes a warning that later
                    // warnings are added to.
                    TcsViewQuery header;
                    header.SetSQLConnection(&conn);
                    header.SetSQL("SELECT * FROM Main WHERE Id = :Id");
                    header.ParamByName("Id") = newId;
                    header.open();
                    TShopNumDoc num(shop_);
                    num.Header = &header;
                    num.SetNumberFormula(Move.NDocFormula);
                    num.SetGeneratorFormula(Move.NDocGeneratorFormula);
                    num.IdMoves = Move.Id;
                    // The type used for numbering is the second party's for an incoming movement
                    // and the first party's for the others, the same side as receivingSection.
                    num.IdType = incoming ? order.idType2 : order.idType1;
                    num.IdType1 = order.idType1;
                    num.IdType2 = order.idType2;
                    num.IdSpr1 = order.idSpr1;
                    num.IdSpr2 = order.idSpr2;
                    num.CalcNumber();
                    header.close();
                    shipExec(conn, "UPDATE Main SET NDoc = :NDoc WHERE Id = :Id", {{"NDoc", num.NumDoc}, {"Id", newId}});
                } catch (const std::exception& e) {
                    ErrText = prefix + ": Документ сформирован без номера: " + std::string(e.what());
                }
                if (shop_.User)
                    shop_.User->WriteDocAction(0, newId, 2, "Main", "Автоформирование документа отгрузки по заказу", 0);
            }

            // Added to only after the row has passed every limit, so rows that were skipped take
            // nothing from later rows of the same item.
            placed[l.idLabel] += q;
            const int idRow = gen.NextId("Doc");
            const double koef = l.koefLarge;
            // Splits the quantity into whole large units and a rest: 25 with KoefLarge 10 gives 2
            // large and 5 small. With a coefficient of 0 or less there are no large units and the
            // whole quantity stays in the rest, which also avoids a division by zero.
            const double large = koef > 0 ? std::trunc(q / koef) : 0;
            const double small = q - koef * large;
            Currency cena = l.cena, cenaV;
            // With a rate, the base price is worked out anew from the currency price and the rate
            // of this run, so it can differ from the price in the order. Without one the order's
            // price stands, and the currency price and sum are stored as 0.
            if (cursV > 0) {
                TcsCurrency cur(shop_.DatabaseName());
                cena = Currency::fromDouble(cur.ToBaseSum(currency, l.cenaV.toDouble(), cursV));
                cenaV = l.cenaV;
            }
            // Summa uses the new price and SummaByInvoice the order's. With 900 in the order, 950
            // now and quantity 2 they are 1900 and 1800. IdDocInvoice and IdRowInvoice are the
            // link by which CloseOrder later finds what was made from each order row.
            shipExec(conn,
                     "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, InputKolLarge, KoefLarge, Ed, Cena, CenaV, "
                     "Summa, SummaV, SummaByInvoice, IdDocInvoice, IdRowInvoice)\n"
                     "VALUES (:Id, :IdDoc, :IdLabel, :Kol, :InputKol, :InputKolLarge, :KoefLarge, :Ed, :Cena, :CenaV, "
                     ":Summa, :SummaV, :SummaByInvoice, :IdDocInvoice, :IdRowInvoice)",
                     {{"Id", idRow},
                      {"IdDoc", newId},
                      {"IdLabel", l.idLabel},
                      {"Kol", q},
                      {"InputKol", small},
                      {"InputKolLarge", large},
                      {"KoefLarge", koef},
                      {"Ed", l.ed},
                      {"Cena", shipMoneyValue(cena)},
                      {"CenaV", shipMoneyValue(cenaV)},
                      {"Summa", shipMoneyValue(RoundMoney(cena.toDouble() * q))},
                      {"SummaV", shipMoneyValue(RoundMoney(cenaV.toDouble() * q))},
                      {"SummaByInvoice", shipMoneyValue(RoundMoney(l.cena.toDouble() * q))},
                      {"IdDocInvoice", IdDocInvoice},
                      {"IdRowInvoice", l.idRow}});
            // Reserves the quantity for the draft against the order row. The TempKart sum above
            // finds it in a later run and does not ship it twice, so a failure here has to undo
            // the whole document.
            if (!temp.InsertRow(newId, stockSection, l.idLabel, idRow, 0, q, 0, IdDocInvoice, l.idRow))
                throw std::runtime_error(temp.LastError);
            if (batches) {
                // A batch row is written for the stock section and a second one, with the same
                // quantity, for the receiving section if there is one. Each takes its shop from
                // its own section.
                for (int section : {stockSection, receivingSection}) {
                    if (section <= 0) continue;
                    TShopKartByBatch::TDocByBatchRow b;
                    b.IdDoc = newId;
                    b.IdRowDoc = idRow;
                    b.IdLabel = l.idLabel;
                    b.IdLabelByBatch = l.idLabelByBatch;
                    b.Kol = q;
                    b.IdSection = section;
                    b.IdShop = shop_.GetIdShopBySpr(section);
                    batchService.InsertDocByBatch(conn, gen.NextId("DocByBatch"), b);
                }
            }
        }

        // Since no row passed the limits, nothing was inserted. Returning without a commit only
        // ends the transaction and gives the lock on the order back.
        if (newId == 0) {
            ErrText = prefix + ": Не найдено позиций для формирования документов отгрузки";
            return 0;
        }
        std::string warning;
        // The recalculation comes after the last row, inside the same transaction. A refusal here
        // does not stop the run: its text joins the earlier warnings after a carriage return and
        // the document is kept.
        if (!ShopDocOf(shop_).RecalcNalog(newId, true, warning, false, false) && !warning.empty())
            ErrText += (ErrText.empty() ? "" : "\r") + prefix + ": " + warning;
        const TDocPostingLinks& links = DocPostingLinks();
        std::string payError;
        // The payment step is an optional hook, called with 1 for incoming kinds and 2 for others.
        // Unlike the recalculation, its refusal raises and rolls the new document back.
        if (links.MovePlatFromInvoice && !links.MovePlatFromInvoice(shop_, newId, incoming ? 1 : 2, payError))
            throw std::runtime_error(payError);
        tx.commit();
        committed = true;
    } catch (const ShipLockLost&) {
        // This handler has to stand before the one for std::exception, which would otherwise catch
        // the conflict as an ordinary failure and prevent the new attempt.
        throw;
    } catch (const ShipFailed&) {
        return 0;
    } catch (const std::exception& e) {
        // A conflict in any later step before the commit also starts the run over. Nothing is kept
        // from the lost attempt: the transaction is rolled back, and the new Id and the placed
        // quantities are built up afresh.
        if (IsChangedElsewhereError(e.what()) && !committed)
            throw ShipLockLost(prefix + " Возникла ошибка при формировании документа: " + std::string(e.what()));
        if (ErrText.empty()) ErrText = prefix + " Возникла ошибка при формировании документа: " + e.what();
        if (!committed) return 0;
    }
    // Posting comes after the document is safely written: a refusal leaves a
    // draft and a warning, never a lost document.
    if (Move.DefaultStatus == 1) {
        std::string error;
        ShopDocOf(shop_).ChangeStatus(newId, 0, Move, "Автоформирование документов отгрузки по нескольким заказам",
                                      error, true);
        if (!error.empty()) ErrText += (ErrText.empty() ? "" : "\r") + prefix + ": " + error;
    }
    return newId;
}

void TShopInvoice::copyUserFields(int IdFrom, int IdTo, int IdReestrOrder, int IdReestrKind) {
    // Fields are copied only if the order and the new kind share one set of field definitions.
    // With different sets, or none, the same column could mean something else in the new document,
    // so nothing is copied.
    if (IdReestrOrder <= 0 || IdReestrOrder != IdReestrKind) return;
    TqxSqlConnection& conn = shop_.Connection();
    TcsViewQuery f;
    f.SetSQLConnection(&conn);
    f.SetSQL("select coalesce(d.additiontablename,'') as additiontablename, d.fieldname, d.fieldtype from "
             "definesprfields d\n"
             "where IDTYPESPR = :IdReestr and coalesce(isvirtual,0) = 0 and coalesce(ISVISIBLE,0) = 1 and "
             "tablename ='MAIN'\norder by 1");
    f.ParamByName("IdReestr") = IdReestrOrder;
    f.open();
    // Fields are grouped by the table that holds them, since each extra table gets a single insert
    // with all its columns. Names are put in upper case here because tableHasColumn compares them
    // exactly.
    std::map<std::string, std::vector<std::string>> byTable;
    for (; !f.eof(); f.next())
        byTable[UpperCaseRus(shipText(f, "additiontablename"))].push_back(UpperCaseRus(shipText(f, "fieldname")));
    f.close();
    for (const auto& [table, fields] : byTable) {
        const std::string target = table.empty() ? "MAIN" : table;
        // Names from the definitions stand in the SQL only as columns the
        // catalogue has.
        if (!qx::db::isPlainIdentifier(target)) continue;
        std::vector<std::string> columns;
        // ID is left out because it is the row's key: copied in Main it would overwrite the new
        // document's Id, and in an extra table it is already set from IdTo.
        for (const std::string& name : fields)
            if (qx::db::isPlainIdentifier(name) && tableHasColumn(conn, target, name) && name != "ID")
                columns.push_back(name);
        if (columns.empty()) continue;
        // The new document already has its row in Main, so fields there are updated one by one. An
        // extra table has no row for it yet and gets an insert instead.
        if (table.empty()) {
            for (const std::string& c : columns) {
                if (c == "IDMANAGER") {
                    // The manager comes from the report variable when it is set, and a value that
                    // is no number gives 0. If the variable is empty, the step falls through to
                    // the general copy and takes the order's manager.
                    const Variant manager = ReportVariables().Get("IDMANAGER");
                    if (!manager.isEmpty()) {
                        shipExec(conn, "UPDATE Main SET IdManager = :V WHERE Id = :Id",
                                 {{"V", qx::db::Value(int(manager.asIntOr(0)))}, {"Id", IdTo}});
                        continue;
                    }
                }
                shipExec(conn,
                         "UPDATE Main SET " + c + " = (SELECT o." + c + " FROM Main o WHERE o.Id = :IdFrom) WHERE Id = :Id",
                         {{"IdFrom", IdFrom}, {"Id", IdTo}});
            }
        } else {
            // Both lists grow in the same order, because the insert matches them by position:
            // columns A and B give ", A, B" and ", s.A, s.B" behind the Id. If the order has no
            // row in the extra table, the select is empty and nothing is inserted.
            std::string list, select;
            for (const std::string& c : columns) {
                list += ", " + c;
                select += ", s." + c;
            }
            shipExec(conn,
                     "INSERT INTO " + target + " (ID" + list + ")\nSELECT :IdTo" + select + " FROM " + target +
                         " s WHERE s.ID = :IdFrom",
                     {{"IdTo", IdTo}, {"IdFrom", IdFrom}});
        }
    }
}
