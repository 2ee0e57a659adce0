/*
 * Keeps order figures in step across Doc, Main, DocInvoice, Kart and the batch tables, in two
 * ways. Posting moves them by differences: UpdateKartReserve adds an order's remainders to the
 * reserve, while UpdateShipped adds counted quantities to the order rows and headers and takes the
 * same amounts off the reserve. Recounting replaces them with totals worked out afresh:
 * RecalcShipped through GetShippedKol, SetKartReserve through GetOrderReserve; both lock first and
 * sum afterwards. LastError and two kept queries belong to the object, so a message has to be read
 * before the next call that clears it.
 */
#include "documents/ShopInvoice.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/LockedState.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "documents/DocOutByInvoice.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "platform/ui/Application.h"
#include "core/data/csDialog.h"
#include "core/data/AppExceptionHandler.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "platform/db/FieldReaders.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace {

using InvoiceParams = std::vector<std::pair<std::string, qx::db::Value>>;

// A column absent from the result and a NULL both read as 0, so remainders can be computed without
// testing each field.
double invoiceFloat(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// Binds the parameters by name and runs one statement. Callers here ignore the returned number and
// rely on exceptions to learn of a failure, so they need a try block around the call.
int64_t invoiceExec(TqxSqlConnection& Conn, const std::string& Sql, const InvoiceParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// First column of the first row as a number. Null stands for no row as well as for a stored NULL,
// which lets UpdateShipped tell "no link row" from a link row that counts 0.
qx::db::Value invoiceValue(TqxSqlConnection& Conn, const std::string& Sql, const InvoiceParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    q.open();
    if (q.isEmpty() || q.fieldCount() == 0) return qx::db::Value::null();
    const qx::db::Field& f = q.field(0);
    if (f.isNull()) return qx::db::Value::null();
    return qx::db::Value(f.asFloat());
}

// Adds to the reserve of a goods item in a section, making its card when
// there is none (the unique key of the pair keeps it one card).
void addReserve(TqxSqlConnection& Conn, int IdLabel, int IdSection, double Kol) {
    // Kol is a signed difference, not a new total: a reserve of 8 with Kol -3 becomes 5. The casts
    // give the parameters a type, which Firebird cannot infer for a bare parameter in a select
    // list. A card made here starts with zero stock quantities and holds only the reserve.
    invoiceExec(Conn,
                "MERGE INTO Kart k\n"
                "USING (SELECT CAST(:IdLabel AS INTEGER) AS IdLabel, CAST(:IdSection AS INTEGER) AS IdSection,\n"
                "  CAST(:Kol AS DOUBLE PRECISION) AS Kol FROM rdb$database) s\n"
                "ON k.IdLabel = s.IdLabel AND k.IdSection = s.IdSection\n"
                "WHEN MATCHED THEN UPDATE SET KolInvoice = COALESCE(k.KolInvoice, 0) + s.Kol\n"
                "WHEN NOT MATCHED THEN INSERT (Id, IdLabel, IdSection, Kol0, KolTek, KolInvoice)\n"
                "  VALUES (GEN_ID(KART, 1), s.IdLabel, s.IdSection, 0, 0, s.Kol)",
                {{"IdLabel", IdLabel}, {"IdSection", IdSection}, {"Kol", Kol}});
}

} // namespace

// Queries that outlive a call, so their SQL is set once and later calls change only the parameter.
// Each is a single cursor, so its method must finish with it before it is entered again.
struct TShopInvoice::Queries {
    TcsViewQuery shipped, picking;
};

TShopInvoice::TShopInvoice(TShop& Shop) : shop_(Shop), queries_(std::make_unique<Queries>()) {}

// Defined here because unique_ptr can destroy Queries only where that type is complete; in the
// header it is just declared.
TShopInvoice::~TShopInvoice() = default;

// Either switch is enough. Both are looked at on each call, so a changed setting counts from the
// next document on.
bool TShopInvoice::byBatch() { return UseKartByBatch || shop_.Service<TShopKartByBatch>().UseKartByBatch; }

void TShopInvoice::ReadSettings(TcsCommonSetting& Settings) {
    const char* s = "ЗАКАЗ";
    CountDayReservDefault =
        Settings.ReadInteger(s, "CountDayReservDefault", 0, "Количества дней резерва по умолчанию");
    // The stored number is the position in the choice list, so the order of the two words matters:
    // 0 is the document's date, 1 the current one.
    IsCurrentDateInDocOut = Settings.ReadChoice(s, "IsCurrentDateInDocOut", "Документа;Текущей", 0,
                                                "Документ на отгрузку формировать датой: ");
    CheckSummaOpl = Settings.ReadBool(
        s, "CheckSummaOpl", false, "Автоматическое закрытие заказов анализирует дату оплаты и сумму оплачено");
    CLOSEONLYREZERV = Settings.ReadBool(s, "CLOSEONLYREZERV", false,
                                        "Автоматическое закрытие заказов обрабатывает только документы с резервом");
    Settings.ReadString(s, "PROCEDURE_CLOSEORDER", PROCEDURE_CLOSEORDER, "",
                        "Наименование процедуры для закрытия неактуальных заказов");
    // A name made of blanks becomes empty, and empty means that no procedure is to be run.
    PROCEDURE_CLOSEORDER = Trim(PROCEDURE_CLOSEORDER);
    CanOpenInvoices = Settings.ReadBool(s, "CanOpenInvoices", false, "Разрешено открывать заказы");
    CheckPrivateDateActual = Settings.ReadBool(
        s, "CheckPrivateDateActual", true,
        "При работе с заказом проверять дату актуальности по объекту учета, аналитике");
    CheckGlobalDateActual = Settings.ReadBool(s, "CheckGlobalDateActual", true,
                                              "При работе с заказом проверять глобальную дату актуальности");
}

// Without a settings store the fields keep the values they have, at first the defaults from the
// class.
void TShopInvoice::ReadSettings() {
    if (shop_.csCommonSetting) ReadSettings(*shop_.csCommonSetting);
}

// Example: two posted rows name the order row, one of 10 with a link count of 7 and one of 5
// without a link; the result is 7 + 5 = 12.
double TShopInvoice::GetShippedKol(int IdRowDoc) {
    TcsViewQuery& q = queries_->shipped;
    // The empty text marks the first use; later calls skip the set-up.
    if (q.SQLText().empty()) {
        q.SetSQLConnection(&shop_.Connection());
        // The conditions on Main in the WHERE drop rows without a posted document despite the
        // outer join. DocInvoice has to stay an outer join, as a link row exists only where the
        // count was cut. In Firebird the + 0 keeps an index on Status out of the plan.
        q.SetSQL("SELECT Doc.kol AS K, DocInvoice.Kol as DocInvoice_Kol\n"
                 "from Doc\n"
                 "LEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id\n"
                 "LEFT OUTER JOIN DocInvoice ON DocInvoice.IdRow = Doc.Id\n"
                 "WHERE Doc.IdRowInvoice = :IdRowDoc\n"
                 "AND Doc.IdDoc = Main.Id AND Main.Status + 0 > 0");
    }
    q.close();
    q.ParamByName("IdRowDoc") = IdRowDoc;
    q.open();
    double sum = 0;
    for (; !q.eof(); q.next()) {
        // Tested for NULL and not for 0: a link count of 0 means that nothing of this row was
        // counted, and falling back to its quantity would overstate the total.
        const qx::db::Field& link = q["DocInvoice_Kol"];
        sum += link.isNull() ? invoiceFloat(q, "K") : link.asFloat();
    }
    q.close();
    return sum;
}

// A mere check takes no lock and opens no transaction, and its exceptions reach the caller. The
// writing form turns them into false with LastError.
bool TShopInvoice::RecalcShipped(int IdDoc, bool DoWrite) {
    if (!DoWrite) return recalcShipped(IdDoc, false);
    // The order's row is held before its shipments are counted, as every
    // shipment holds it to add what it ships: counted before, one posted on
    // another workstation in between would be written over.
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        RequireLockedState(shop_.Connection(), DocStatusRow(IdDoc));
        if (const auto& probe = DocPostingLinks().StepProbe) probe("shipped recount: order held");
        // A failed write returns before commit(), so rows already updated are not committed on
        // their own.
        if (!recalcShipped(IdDoc, true)) return false;
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// Compares stored figures with fresh ones, then writes only what differs. Without DoWrite the
// result means "they agree"; with it, "they agree or were written". RecalcShipped must hold the
// order's row before calling this to write.
bool TShopInvoice::recalcShipped(int IdDoc, bool DoWrite) {
    TShopDoc& doc = ShopDocOf(shop_);
    struct Row {
        int id;
        double kolInvoiceOut, shipped;
    };
    std::vector<Row> rows;
    bool consistent = true;
    double shippedTotal = 0;
    Currency money;
    {
        TcsViewQuery& r = doc.OpenRows(IdDoc);
        struct Raw {
            int id;
            double kol, out;
            Currency summa;
        };
        // The rows are copied and the shared cursor closed before GetShippedKol runs a query for
        // each of them.
        std::vector<Raw> raw;
        for (; !r.eof(); r.next()) {
            const qx::db::Field& summa = r["Summa"];
            raw.push_back({qx::db::intOf(r, "Id"), invoiceFloat(r, "Kol"), invoiceFloat(r, "KolInvoiceOut"),
                           summa.isNull() ? Currency() : Currency::fromRaw(summa.asCurrency())});
        }
        r.close();
        for (const Raw& x : raw) {
            const double shipped = GetShippedKol(x.id);
            if (x.out != shipped) consistent = false;
            shippedTotal += shipped;
            // The shipped share of the row's sum: 4 shipped of 10 worth 250.00 gives 4 * 250 / 10
            // = 100.00. Rounding is done row by row, so the header gets a sum of rounded amounts.
            // The test on the quantity also prevents a division by zero.
            if (x.kol > 0) money += RoundMoney(shipped * x.summa.toDouble() / x.kol);
            rows.push_back({x.id, x.out, shipped});
        }
    }
    // Reads the header anew at each call. It runs once for the verdict and again after the rows
    // are written, so Main is updated only if it still differs by then.
    auto headerDiffers = [&]() {
        TcsViewQuery& h = doc.OpenHeader(IdDoc);
        const double out = invoiceFloat(h, "KolInvoiceOut");
        const qx::db::Field* s = h.findField("SummaInvoiceOut");
        const Currency summa = s && !s->isNull() ? Currency::fromRaw(s->asCurrency()) : Currency();
        h.close();
        return out != shippedTotal || RoundMoney(summa) != RoundMoney(money);
    };
    if (headerDiffers()) consistent = false;
    if (consistent || !DoWrite) return consistent;
    bool result = true;
    for (const Row& r : rows) {
        if (r.kolInvoiceOut == r.shipped) continue;
        if (!shop_.ExecSQL("UPDATE Doc SET KolInvoiceOut = :KolInvoiceOut WHERE Id = :IdRowDoc",
                           {{"KolInvoiceOut", r.shipped}, {"IdRowDoc", r.id}}))
            result = false;
    }
    // The header is left alone once a row has failed; the false result then keeps RecalcShipped
    // from committing.
    if (result && headerDiffers())
        result = shop_.ExecSQL("UPDATE Main SET\nKolInvoiceOut = :KolInvoiceOut, SummaInvoiceOut = :SumInvoiceOut\n"
                               "WHERE Id = :IdDoc",
                               {{"KolInvoiceOut", shippedTotal},
                                {"SumInvoiceOut", Currency::fromRaw(RoundMoney(money).raw())},
                                {"IdDoc", IdDoc}});
    return result;
}

// The yardstick for the reserve, computed without looking at the card. SetKartReserve relies on
// the card being locked before this runs.
double TShopInvoice::GetOrderReserve(int IdLabel, int IdSection) {
    TqxSqlConnection& conn = shop_.Connection();
    // The test for a remainder above 0 applies to each row, so an overshipped row does not eat
    // into another's reserve: remainders 5 and -2 give 5, not 3. Only posted orders of outgoing
    // kinds that reserve are summed.
    const qx::db::Value orders =
        invoiceValue(conn,
                     "SELECT SUM(Doc.kol - Doc.KolInvoiceOut - Doc.KolNoActual) AS K\n"
                     "FROM Doc\n"
                     "left outer join main on main.id = doc.iddoc\n"
                     "left outer join Moves on Moves.id = Main.idMoves\n"
                     "WHERE Doc.IdLabel = :IdLabel AND Doc.kol - Doc.KolInvoiceOut - Doc.KolNoActual > 0\n"
                     "and Main.IdSpr2 = :IdSection AND main.status+0 > 0\n"
                     "AND Main.IsInvoice + 0 = 1 AND Moves.TypeMove = '-' AND Moves.DoReserveInInvoice = 1",
                     {{"IdLabel", IdLabel}, {"IdSection", IdSection}});
    const qx::db::Value further = invoiceValue(
        conn,
        "select sum(quantity) as quantity from KARTRESERVES kr where kr.idlabel = :idlabel and kr.idsection = :idsection",
        {{"idlabel", IdLabel}, {"idsection", IdSection}});
    // A SUM over no rows is NULL and counts as 0. Rounding removes floating-point residue, so
    // writeKartReserve can compare the result for equality.
    return RoundToDigits(3, (orders.isNull() ? 0.0 : orders.asNumber()) + (further.isNull() ? 0.0 : further.asNumber()));
}

// Sets the reserve to an absolute value, where addReserve shifts it by a difference. Added is
// reset at the start, so it is defined on each way out.
bool TShopInvoice::SetKartReserve(int IdLabel, int IdSection, bool* Added) {
    if (Added) *Added = false;
    LastError.clear();
    // The card is held first, as every posting that changes its reserve
    // holds it, and only then are the orders' reserves summed: summed
    // before, an order posted on another workstation in between would have
    // its reserve written over.
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        // Assigning the column to itself changes no figure but makes Firebird lock the row until
        // the transaction ends. With no card yet it matches nothing, and writeKartReserve goes on
        // to make one.
        ExecStatement(shop_.DatabaseName(),
                      "UPDATE Kart SET KolInvoice = KolInvoice WHERE IdLabel = :IdLabel AND IdSection = :IdSection",
                      {{"IdLabel", qx::db::Value(IdLabel)}, {"IdSection", qx::db::Value(IdSection)}});
        if (const auto& probe = DocPostingLinks().StepProbe) probe("card reserve: card held");
        if (!writeKartReserve(IdLabel, IdSection, Added)) return false;
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        // writeKartReserve may already have reported a new card when the commit fails, so the flag
        // is taken back.
        if (Added) *Added = false;
        return false;
    }
}

// Expects SetKartReserve's transaction and lock. There are three outcomes: the card already
// agrees, it is updated, or a missing one is inserted.
bool TShopInvoice::writeKartReserve(int IdLabel, int IdSection, bool* Added) {
    const double target = GetOrderReserve(IdLabel, IdSection);
    const TSelectedRows card =
        SelectRows(shop_.DatabaseName(), "SELECT KolInvoice FROM Kart WHERE IdLabel = :IdLabel AND IdSection = :IdSection",
                   {{"IdLabel", qx::db::Value(IdLabel)}, {"IdSection", qx::db::Value(IdSection)}});
    if (!card.Empty()) {
        const qx::db::Value& held = card.Rows[0][0];
        // The stored value is rounded the same way as the target, so a held 2.0004 against a
        // target of 2 causes no write.
        if (RoundToDigits(3, held.isNull() ? 0.0 : held.asDouble()) == target) return true;
        return shop_.ExecSQL("UPDATE Kart SET KolInvoice = :KolInvoice\nWHERE IdLabel = :IdLabel AND IdSection = :IdSection",
                             {{"KolInvoice", target}, {"IdLabel", IdLabel}, {"IdSection", IdSection}});
    }
    // Nothing to reserve and no card: an empty card is not made just to hold a 0.
    if (target == 0) return true;
    // Without a card the reserve would have nowhere to go: the card is made
    // with it by one statement, its names taken from the goods item.
    const TSelectedRows label = SelectRows(shop_.DatabaseName(), "SELECT FullName FROM Label WHERE Id = :Id",
                                           {{"Id", qx::db::Value(IdLabel)}});
    if (label.Empty()) {
        LastError = "Позиция не найдена в номенклатурном справочнике";
        return false;
    }
    const qx::db::Value& name = label.Rows[0][0];
    try {
        // FIRST 1 keeps the subquery for IdShop to a single value, as Firebird rejects one that
        // returns several rows; without a match IdShop is NULL. NameLabel_IND is upper-cased in
        // the program and passed in, while the other goods fields are copied from Label by the
        // statement itself.
        ExecStatement(
            shop_.DatabaseName(),
            "INSERT INTO Kart (Id, IdSection, IdLabel, Kol0, KolTek, KolInvoice, IdShop, CodeLabel, NameLabel,\n"
            "  NameLabel_IND, Ed, LargeKoef, BarCode, IdCategory)\n"
            "SELECT GEN_ID(KART, 1), CAST(:IdSection AS INTEGER), l.Id, 0, 0, CAST(:KolInvoice AS DOUBLE PRECISION),\n"
            "  (SELECT FIRST 1 t.IdShop FROM CommonSpr c INNER JOIN Type_oper t ON t.Has_Row = 1 AND t.Type_spr = "
            "c.Id_Type\n    WHERE c.Id = :IdSection),\n"
            "  l.Code, l.FullName, :NameLabel_IND, l.Ed, l.LargeKoef, l.BarCode, l.IdCategory\n"
            "FROM Label l WHERE l.Id = :IdLabel",
            {{"IdSection", qx::db::Value(IdSection)},
             {"KolInvoice", qx::db::Value(target)},
             {"NameLabel_IND", name.isNull() ? qx::db::Value::null() : qx::db::Value(UpperCaseRus(name.asString()))},
             {"IdLabel", qx::db::Value(IdLabel)}});
    } catch (const std::exception& e) {
        LastError = e.what();
        shop_.WriteErrorLog("SetKartReserve: " + LastError);
        return false;
    }
    // Reported only once the insert has gone through; an updated card leaves the flag false.
    if (Added) *Added = true;
    return true;
}

// Ids 3 and 8 give "3,8,". The list is read from the database once and then served from memory, so
// a change in the kinds shows only after ClearReservingOrderMoves.
void TShopInvoice::GetReservingOrderMoves(std::string& List) {
    if (reservingMoves_.empty()) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("select id from Moves where Status>=0 and IsInvoice=1 and WriteToTempKart=1 order by id");
        q.open();
        for (; !q.eof(); q.next()) reservingMoves_ += std::to_string(q.field(0).asInteger()) + ",";
        // "-" records that the lookup ran and found nothing; an empty string would mean "not read
        // yet" and repeat the query at each call. It is turned back into an empty list below.
        if (reservingMoves_.empty()) reservingMoves_ = "-";
    }
    List = reservingMoves_ == "-" ? std::string() : reservingMoves_;
}

bool TShopInvoice::GetOpenPickingOrders(int IdDoc, std::string& Numbers) {
    Numbers.clear();
    if (!shop_.UseStoreHouse) return false;
    TcsViewQuery& q = queries_->picking;
    if (q.SQLText().empty()) {
        q.SetSQLConnection(&shop_.Connection());
        // A NULL status counts as 0 and so as unfinished. DISTINCT is needed because one picking
        // order can have several rows from the same invoice.
        q.SetSQL("select distinct s.NDoc from StoreHouse_OrderRows r\n"
                 "left outer join StoreHouse_Orders s on s.id = r.IdOrder\n"
                 "where r.IDDOCINVOICE = :IdDoc and coalesce(s.status,0) < 2");
    }
    q.close();
    q.ParamByName("IdDoc") = IdDoc;
    q.open();
    for (; !q.eof(); q.next())
        Numbers += (Numbers.empty() ? "" : " , ") + (q.field(0).isNull() ? std::string() : Trim(q.field(0).asString()));
    // The answer comes from the query, not from Numbers: a picking order without a number leaves
    // the text empty yet is still open. It is taken before the query is closed.
    const bool any = !q.isEmpty();
    q.close();
    return any;
}

// Returns -1 both when nothing fits and when an error was shown, so the caller cannot tell them
// apart and need not show a message again.
int TShopInvoice::SelectOrderForShipment(int IdType1, int IdSpr1, int IdType2, int IdSpr2) {
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        // The parties must match in these very positions. Openness is judged by the header totals:
        // 10 ordered, 6 shipped and 4 non-actual leaves 10 > 10 false, so that order is not
        // offered.
        q.SetSQL("SELECT * FROM Main\n"
                 "WHERE IdType1 = :IdType1 AND IdSpr1 = :IdSpr1 AND\n"
                 "IdType2 = :IdType2 AND IdSpr2 = :IdSpr2 AND IsInvoice = 1 AND\n"
                 "KolInvoice > COALESCE(KolInvoiceOut, 0) + COALESCE(KolNoActual, 0) AND Status + 0 > 0");
        q.ParamByName("IdType1") = IdType1;
        q.ParamByName("IdSpr1") = IdSpr1;
        q.ParamByName("IdType2") = IdType2;
        q.ParamByName("IdSpr2") = IdSpr2;
        q.open();
        if (q.isEmpty()) {
            ShowInfo("Не найдено документов к отгрузке");
            return -1;
        }
        return ChooseOrderForShipment(shop_, q);
    } catch (const std::exception& e) {
        ShowInfo(std::string("Произошла ошибка при выборе заказа для формирования накладной \rТекст ошибки: ") +
                 e.what());
        return -1;
    }
}

// Opens no transaction of its own. After a false result earlier rows may already have been added,
// so the caller has to roll back.
bool TShopInvoice::UpdateKartReserve(int IdDoc, int IdSection, int Koef) {
    LastError.clear();
    try {
        TqxSqlConnection& conn = shop_.Connection();
        struct Row {
            int idLabel;
            double rest;
        };
        std::vector<Row> rows;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("SELECT Doc.Id, Doc.IdLabel, Doc.IdDoc, Doc.Kol, Doc.KolInvoiceOut, Doc.KolNoActual\n"
                     "FROM Doc\nWHERE Doc.IdDoc = :Iddoc ORDER BY Doc.Id");
            OpenByParam(&q, "Iddoc", Variant(IdDoc));
            // The remainder of a row: 10 ordered, 3 shipped and 2 non-actual leaves 5, so Koef 1
            // adds 5 to the reserve and Koef -1 takes 5 off.
            for (; !q.eof(); q.next())
                rows.push_back({qx::db::intOf(q, "IdLabel"), invoiceFloat(q, "Kol") - invoiceFloat(q, "KolInvoiceOut") -
                                                              invoiceFloat(q, "KolNoActual")});
        }
        // Rows without a goods item have no card to reserve on. Several rows of one item simply
        // add up on the same card.
        for (const Row& r : rows)
            if (r.idLabel > 0) addReserve(conn, r.idLabel, IdSection, Koef * r.rest);
        if (!byBatch()) return true;
        struct Batch {
            int idLabel, idLabelByBatch;
            double rest;
        };
        std::vector<Batch> batches;
        // The order's batch rows and the batch stock of the section's
        // storage key under the scheme.
        const TBatchKey key =
            shop_.Service<TShopKartByBatch>().StorageKey(IdSection, shop_.GetIdShopBySpr(IdSection));
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            // The section and shop come from the storage key, which need not equal the IdSection
            // passed in. A batch row with no shop is treated as shop 0.
            q.SetSQL("SELECT * FROM DocByBatch\nWHERE DocByBatch.IdDoc = :Iddoc AND DocByBatch.IdSection = :IdSection "
                     "AND COALESCE(DocByBatch.IdShop, 0) = :IdShop ORDER BY Id");
            q.ParamByName("Iddoc") = IdDoc;
            q.ParamByName("IdSection") = key.IdSection;
            q.ParamByName("IdShop") = key.IdShop;
            q.open();
            for (; !q.eof(); q.next())
                batches.push_back({qx::db::intOf(q, "IdLabel"), qx::db::intOf(q, "IdLabelByBatch"),
                                   invoiceFloat(q, "Kol") - invoiceFloat(q, "KolInvoiceOut") -
                                       invoiceFloat(q, "KolNoActual")});
        }
        for (const Batch& b : batches) {
            // A row not tied to a batch has no batch card; its quantity is in the goods item's
            // reserve only.
            if (b.idLabelByBatch <= 0) continue;
            // The counterpart of addReserve for batches, matched on batch, section and shop
            // together. A new batch card starts with no stock and only the reserve.
            invoiceExec(conn,
                        "MERGE INTO KartByBatch k\n"
                        "USING (SELECT CAST(:IdLabelByBatch AS INTEGER) AS IdLabelByBatch, CAST(:IdSection AS "
                        "INTEGER) AS IdSection,\n"
                        "  CAST(:IdShop AS INTEGER) AS IdShop, CAST(:IdLabel AS INTEGER) AS IdLabel,\n"
                        "  CAST(:Kol AS DOUBLE PRECISION) AS Kol FROM rdb$database) s\n"
                        "ON k.IdLabelByBatch = s.IdLabelByBatch AND k.IdSection = s.IdSection AND k.IdShop = s.IdShop\n"
                        "WHEN MATCHED THEN UPDATE SET KolInvoice = COALESCE(k.KolInvoice, 0) + s.Kol\n"
                        "WHEN NOT MATCHED THEN INSERT (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, KolTek, "
                        "KolInvoice)\n"
                        "  VALUES (GEN_ID(KartByBatch, 1), s.IdLabelByBatch, s.IdSection, s.IdShop, s.IdLabel, 0, s.Kol)",
                        {{"IdLabelByBatch", b.idLabelByBatch},
                         {"IdSection", key.IdSection},
                         {"IdShop", key.IdShop},
                         {"IdLabel", b.idLabel},
                         {"Kol", Koef * b.rest}});
        }
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopInvoice::UpdateShipped(int IdDoc, int IdInvoice, int Koef, bool UpdateReserve) {
    LastError.clear();
    // Posting an order itself counts nothing: its own reserve is
    // UpdateKartReserve's.
    if (IdDoc < 1) return true;
    try {
        TqxSqlConnection& conn = shop_.Connection();
        // The counts of the rows and the orders' totals go together (in the
        // posting's transaction, or one of their own).
        OwnGlobalTransaction tx(conn);
        struct Row {
            int id, idLabel, idDocInvoice, idRowInvoice, idSpr2, hasRow, invoiceStatus, reserves, typeKart;
            double kol;
            Currency cena;
        };
        // All rows are read before the first write, so the loop below does not change tables under
        // an open cursor.
        std::vector<Row> rows;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            // Only rows linked to an order row are taken. The kind, status and section joined here
            // are those of the order, not of the shipment. The ORDER BY settles which row is
            // counted first when two of them name the same order row.
            q.SetSQL(std::string("SELECT d.Id, d.IdLabel, d.Kol, d.Cena, d.IdDocInvoice, d.IdRowInvoice, mi.IdSpr2,\n"
                                 "  Type_oper.Has_Row, mi.Status AS InvoiceStatus, Moves.DoReserveInInvoice,\n"
                                 "  Moves.IsInvoice AS KindIsInvoice, Moves.TypeKart\n"
                                 "FROM Doc d\n"
                                 "LEFT OUTER JOIN Main mi ON mi.Id = d.IdDocInvoice\n"
                                 "LEFT OUTER JOIN Type_oper ON Type_oper.Id = mi.IdType2\n"
                                 "LEFT OUTER JOIN Moves ON Moves.Id = mi.IdMoves\n"
                                 "WHERE d.IdDoc = :IdDoc AND d.IdRowInvoice >= 1") +
                     (IdInvoice > 0 ? "\n  AND d.IdDocInvoice = :IdInvoice" : "") + "\nORDER BY d.IdDocInvoice, d.Id");
            q.ParamByName("IdDoc") = IdDoc;
            if (IdInvoice > 0) q.ParamByName("IdInvoice") = IdInvoice;
            q.open();
            for (; !q.eof(); q.next()) {
                const qx::db::Field& cena = q["Cena"];
                rows.push_back({qx::db::intOf(q, "Id"), qx::db::intOf(q, "IdLabel"), qx::db::intOf(q, "IdDocInvoice"),
                                qx::db::intOf(q, "IdRowInvoice"), qx::db::intOf(q, "IdSpr2"), qx::db::intOf(q, "Has_Row"),
                                qx::db::intOf(q, "InvoiceStatus"),
                                qx::db::intOf(q, "DoReserveInInvoice") == 1 && qx::db::intOf(q, "KindIsInvoice") == 1,
                                qx::db::intOf(q, "TypeKart"), invoiceFloat(q, "Kol"),
                                cena.isNull() ? Currency() : Currency::fromRaw(cena.asCurrency())});
            }
        }
        struct Sums {
            double kol = 0;
            Currency summa;
        };
        std::map<int, Sums> headers;
        // Each row is counted and written before the next one is read against the order. If 5 are
        // left and two shipment rows of 4 and 3 name the same order row, the first counts 4 and
        // the second finds 1 left and counts 1.
        for (const Row& r : rows) {
            double q = r.kol;
            if (Koef >= 0) {
                // The order row's remainder now, read locked in the posting's
                // transaction: two shipments of one order row posted at once
                // (on two workstations) would otherwise both count what it
                // had left before either committed. A row gone has nothing left.
                const TSelectedRows order = RequireLockedState(
                    conn, {.Table = "Doc",
                           .KeyColumn = "Id",
                           .Key = qx::db::Value(r.idRowInvoice),
                           .Columns = "Kol, KolInvoiceOut, KolNoActual",
                           .Allows = [](const TSelectedRows&) { return true; },
                           .Refusal = {},
                           .Busy = {}});
                auto number = [&](const char* Column) {
                    const qx::db::Value& v = order.First(Column);
                    return v.isNull() ? 0.0 : v.asNumber();
                };
                const double left = number("Kol") - number("KolInvoiceOut") - number("KolNoActual");
                if (const auto& probe = DocPostingLinks().StepProbe) probe("shipped: order row count");
                // A link row is written only when the count is cut: a row of 10 with 4 left counts
                // 4 and stores 4. A negative remainder counts as 0, so an overshipped order is not
                // reduced by a further shipment.
                if (left < r.kol) {
                    q = left < 0 ? 0.0 : left;
                    invoiceExec(conn, "INSERT INTO DocInvoice (IdRow, IdRowInvoice, Kol) VALUES (:IdRow, :IdRowInvoice, :Kol)",
                                {{"IdRow", r.id}, {"IdRowInvoice", r.idRowInvoice}, {"Kol", q}});
                }
            } else {
                // Un-posting takes back what was counted at posting, not what the remainder would
                // allow now. Without a link row that was the full quantity. The link is deleted so
                // that a later posting works out its count afresh.
                const qx::db::Value link =
                    invoiceValue(conn, "SELECT Kol FROM DocInvoice WHERE IdRow = :IdRow", {{"IdRow", r.id}});
                if (!link.isNull()) {
                    q = link.asNumber();
                    invoiceExec(conn, "DELETE FROM DocInvoice WHERE IdRow = :IdRow", {{"IdRow", r.id}});
                }
            }
            // Koef gives the sign: a count of 4 adds 4 on posting and subtracts 4 on un-posting.
            // This has to happen inside the loop, as the next row may read the same remainder.
            invoiceExec(conn, "UPDATE Doc SET KolInvoiceOut = COALESCE(KolInvoiceOut, 0) + :Kol WHERE Id = :IdRow",
                        {{"Kol", Koef * q}, {"IdRow", r.idRowInvoice}});
            // Batch rows follow the count only for orders whose kind has card type 2 or 3. They
            // are found by IdRowDoc, or by IdRow where that is NULL.
            if (byBatch() && (r.typeKart == 2 || r.typeKart == 3))
                invoiceExec(conn,
                            "UPDATE DocByBatch SET KolInvoiceOut = COALESCE(KolInvoiceOut, 0) + :Kol "
                            "WHERE COALESCE(IdRowDoc, IdRow) = :IdRow",
                            {{"Kol", Koef * q}, {"IdRow", r.idRowInvoice}});
            // Totals are gathered per order, so a shipment covering several rows of one order
            // updates its header once.
            Sums& s = headers[r.idDocInvoice];
            s.kol += Koef * q;
            // Valued at the shipment row's own price and the counted quantity: 4 counted of 10 at
            // 2.50 adds 10.00, and un-posting adds -10.00.
            s.summa += RoundMoney(Koef * r.cena.toDouble() * q);
            // A draft order holds no reserve yet.
            const int section = r.hasRow >= 1 ? r.idSpr2 : 0;
            // The sign is opposite to the shipped count: what is shipped no longer needs
            // reserving, and un-posting puts it back. The section is 0, and the reserve is left
            // alone, when the order's second party is of a type without Has_Row.
            if (UpdateReserve && r.reserves && section > 0 && r.invoiceStatus != 0 && r.idLabel > 0)
                addReserve(conn, r.idLabel, section, -Koef * q);
        }
        // Differences are added to the stored totals, with NULL taken as 0. The orders come in
        // ascending Id, the order of the map's keys.
        for (const auto& [idOrder, s] : headers)
            invoiceExec(conn,
                        "UPDATE Main SET\nKolInvoiceOut = COALESCE(KolInvoiceOut, 0) + :KolInvoiceOut,\n"
                        "SummaInvoiceOut = COALESCE(SummaInvoiceOut, 0) + :SummaInvoiceOut\nWHERE Id = :IdDoc",
                        {{"KolInvoiceOut", s.kol},
                         {"SummaInvoiceOut", Currency::fromRaw(s.summa.raw())},
                         {"IdDoc", idOrder}});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}
