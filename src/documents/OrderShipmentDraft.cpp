// The shipment draft the register makes from one order (see the header).

#include "documents/OrderShipmentDraft.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopInvoice.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "references/csCurrency.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopSmallServices.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using DraftParams = std::vector<std::pair<std::string, qx::db::Value>>;

// Reads a numeric column as 0 both when the result set has no such column and when the value is
// NULL. Callers can therefore ask for columns that are not in every database, but cannot tell a
// missing value from a real zero.
double draftFloat(const qx::db::DataSet& d, const std::string& name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// Sums go through RoundMoney before they become a Currency parameter; unit prices and rates use
// draftPrice, which keeps more digits.
qx::db::Value draftMoney(double v) { return qx::db::Value(Currency::fromRaw(RoundMoney(v).raw())); }

// Keeps four decimals by building the raw value directly: 12.34567 becomes 123457 raw, that is
// 12.3457. The sums in the row are computed from the unrounded doubles, not from this stored
// price.
qx::db::Value draftPrice(double v) {
    return qx::db::Value(Currency::fromRaw(static_cast<int64_t>(std::llround(v * 10000.0))));
}

// Returns an already opened query owned by the caller. Where the result is used as a temporary,
// the query lives to the end of that full expression, so a value must be read out in the same
// statement.
std::unique_ptr<TcsViewQuery> draftOpen(TqxSqlConnection& Conn, const std::string& Sql, const DraftParams& Params) {
    auto q = std::make_unique<TcsViewQuery>();
    q->SetSQLConnection(&Conn);
    q->SetSQL(Sql);
    for (const auto& [name, value] : Params) q->ParamByName(name) = value;
    q->open();
    return q;
}

int64_t draftExec(TqxSqlConnection& Conn, const std::string& Sql, const DraftParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// Looks the column up in the catalogue, so that a query naming it is sent only when it exists. The
// comparison is exact, including case, hence the upper-case name the caller passes.
bool draftHasColumn(TqxSqlConnection& Conn, const std::string& Table, const std::string& Column) {
    for (const TCatalogueField& f : CatalogueFields(Conn, Table))
        if (f.Name == Column) return true;
    return false;
}

double money2(double v) { return RoundMoney(v).toDouble(); }

} // namespace

// Picks the second price of a draft row from values the caller has already loaded; it touches no
// database. The two rounding functions are passed in because the price column kinds round by the
// register's scheme and the others by the document kind's.
double OrderRowCena2(const TOrderCena2Input& In, const std::function<double(double)>& RoundKind,
                     const std::function<double(double)>& RoundRegister) {
    // A second price already agreed in the order wins over every kind and is returned without
    // rounding.
    if (In.OrderCena_R > 0.0001) return In.OrderCena_R;
    switch (In.TypeCena2New) {
    case 1:
        return RoundKind(In.LastCena_P);
    case 3:
    case 4:
        return RoundRegister(In.PriceColumn);
    // Keeps the current price only while it lies inside the markup band, otherwise builds one from
    // the standard markup. With Cena 100 and markups 10 and 30 the band is 110 to 130: a rounded
    // 125 is returned as is, while 140 falls out and, with Nacenka 20, gives RoundKind(120). Both
    // bounds are inclusive.
    case 5: {
        const double rounded = RoundKind(In.Cena_R);
        const double low = money2(In.Cena * (100 + In.Nacenka1) / 100);
        const double high = money2(In.Cena * (100 + In.Nacenka2) / 100);
        if (rounded >= low && rounded <= high) return rounded;
        return RoundKind(In.Cena * (100 + In.Nacenka) / 100);
    }
    default:
        return RoundKind(In.Cena_R);
    }
}

// Returns the new document's Id, or 0 with the reason in Message. A non-zero result can still come
// with a Message, which is then only a warning. Database errors and a failed reservation leave as
// exceptions before the commit. An order with nothing left to ship still yields a header without
// rows.
int MakeOrderShipmentDraft(TShop& Shop, int IdOrder, const Moves& Kind, const Moves& RegisterMove,
                           std::string& Message) {
    Message.clear();
    TqxSqlConnection& conn = Shop.Connection();
    auto order = draftOpen(conn, "SELECT * FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdOrder)}});
    if (order->isEmpty()) {
        Message = "Документ не найден (ID=" + std::to_string(IdOrder);
        return 0;
    }
    const bool incoming = Kind.TypeMove == "+";
    // The own side gives (or takes) the stock; the other is the counterparty.
    const int ownSpr = qx::db::intOf(*order, incoming ? "IdSpr1" : "IdSpr2");
    const int counterSpr = qx::db::intOf(*order, incoming ? "IdSpr2" : "IdSpr1");
    const int idCurrency = qx::db::intOf(*order, "IdCurrency");
    const double orderCursV = draftFloat(*order, "CursV");
    const int orderReestrFields = qx::db::intOf(*order, "IdReestrFieldsInDoc");
    order->close();

    // Header, user fields, rows and reservations are written under this one transaction; every
    // exit before the commit at the end leaves without confirming them.
    OwnGlobalTransaction tx(conn);
    TGenId& gen = Shop.idGenerator();
    const int newId = gen.NextId("Main");
    if (draftOpen(conn, "SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(newId)}})->field(0).asInteger() >
        0) {
        Message = "Внимание !!! Серьезная ошибка при получении уникального ID для таблицы 'Main'ID = " +
                  std::to_string(newId);
        return 0;
    }
    const TDateTime today = TDateTime::today();
    // Stays 0 when the order has no currency or is in the main one. LoadMainCurrency has to run
    // first, since the comparison relies on IdMainCurrency.
    double cursV = 0;
    TcsCurrency currency(Shop.DatabaseName());
    if (idCurrency > 0) {
        currency.LoadMainCurrency();
        if (idCurrency != currency.IdMainCurrency) cursV = currency.GetRate(idCurrency, today);
    }
    // Parties, currency and note are copied from the order inside the database, while move, field
    // layout and shop come from Kind. The date and rate are today's, not the order's. Status and
    // all totals start at 0 and the number is empty.
    draftExec(conn,
              "INSERT INTO Main (Id, IdMoves, TypeMove, IdType1, IdType2, IdSpr1, IdSpr2, TypeCenaInDoc, NameType1, "
              "NameType2, NameSpr1, NameSpr2, Prim, IdReestrFieldsInDoc, DateDoc, IdCurrency, CursV, NDoc, Status, "
              "Summa, Summa2, SummaV, SummaOpl, SummaOplV, SummaBack, SummaBackV, CountRow, IsInvoice, KolInvoice, "
              "KolInvoiceOut, KolNoActual, IdShop, IsNP)\n"
              "SELECT :NewId, :IdMoves, :TypeMove, o.IdType1, o.IdType2, o.IdSpr1, o.IdSpr2, o.TypeCenaInDoc, "
              "o.NameType1, o.NameType2, o.NameSpr1, o.NameSpr2, o.Prim, :IdReestrFields, :DateDoc, o.IdCurrency, "
              ":CursV, '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :IdShop, 0\n"
              "FROM Main o WHERE o.Id = :IdOrder",
              {{"NewId", qx::db::Value(newId)},
               {"IdMoves", qx::db::Value(Kind.Id)},
               {"TypeMove", qx::db::Value(Kind.TypeMove)},
               {"IdReestrFields", qx::db::Value(Kind.IdReestrFieldsInDoc)},
               {"DateDoc", qx::db::Value::date(today.datePart(), DatePart::Date)},
               {"CursV", draftPrice(cursV)},
               {"IdShop", qx::db::Value(Kind.IdShop)},
               {"IdOrder", qx::db::Value(IdOrder)}});
    Shop.Service<TShopInvoice>().CopyOrderUserFields(IdOrder, newId, orderReestrFields, Kind.IdReestrFieldsInDoc);

    // The counterparty's price column for the second price of kind 4.
    int counterPrice = 0;
    // Without the NPRICE column the draft is still made: counterPrice stays 0 and the user gets
    // the warning.
    if (Kind.UseCena2 && Kind.TypeCena2 == 4) {
        if (draftHasColumn(conn, "COMMONSPR", "NPRICE"))
            counterPrice = qx::db::intOf(*draftOpen(conn, "select NPrice from CommonSpr where CommonSpr.Id = :Id",
                                               {{"Id", qx::db::Value(counterSpr)}}),
                                    "NPrice");
        else
            Message = "В аналитическом справочнике отсутствует поле Commonspr.NPrice";
    }

    // Numbers the loop calculates with are doubles, where NULL has become 0; the remaining columns
    // stay as database values, so a NULL is copied to the new row as NULL. The fields are filled
    // by position, so their order must match the push_back below.
    struct Line {
        int id, idLabel;
        double kol, out, noActual, koefLarge, cena, cenaV, cenaR;
        qx::db::Value ed, skidka, nakidka, cenaP, cenaPrice, cenaSeb, nds;
    };
    // The order rows are read into memory first, so the result set over Doc is closed before the
    // loop inserts into the same table.
    std::vector<Line> lines;
    {
        auto rows = draftOpen(conn, "SELECT * FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id", {{"IdDoc", qx::db::Value(IdOrder)}});
        for (; !rows->eof(); rows->next()) {
            auto v = [&](const char* n) {
                const qx::db::Field* f = rows->findField(n);
                return f ? f->value() : qx::db::Value::null();
            };
            lines.push_back({qx::db::intOf(*rows, "Id"), qx::db::intOf(*rows, "IdLabel"), draftFloat(*rows, "Kol"),
                             draftFloat(*rows, "KolInvoiceOut"), draftFloat(*rows, "KolNoActual"),
                             draftFloat(*rows, "KoefLarge"), draftFloat(*rows, "Cena"), draftFloat(*rows, "CenaV"),
                             draftFloat(*rows, "Cena_R"), v("Ed"), v("Skidka"), v("Nakidka"), v("CenaP"),
                             v("CenaPrice"), v("CenaSeb"), v("NDS")});
        }
    }

    // Stock limits the quantity only for outgoing kinds, and only if neither the shop nor the kind
    // allows going below it.
    const bool checkStock = Kind.TypeMove == "-" && !Shop.RedKolAllowed && !Kind.IgnoreRedKol;
    // Reservations are written to TempKart only when the register's move does not have
    // DoReserveInInvoice set.
    const bool reserve = !RegisterMove.DoReserveInInvoice;
    TShopKart& kart = Shop.Service<TShopKart>();
    TShopTempKart& temp = Shop.Service<TShopTempKart>();
    // What this run placed per goods item: taken off the item's free stock,
    // never off another order row of the same item.
    std::map<int, double> placed;
    auto roundKind = [&](double v) { return RoundCena2ByScheme(Shop, Kind, v); };
    auto roundRegister = [&](double v) { return RoundCena2ByScheme(Shop, RegisterMove, v); };
    for (const Line& l : lines) {
        // Open quantity of the order row: ordered 10, shipped 3, not actual 1 and 2 already held
        // by other drafts leave 4. Those drafts are found by IdRowInvoice, the order row Id handed
        // to InsertRow below.
        double q = l.kol - l.out - l.noActual;
        q -= draftFloat(*draftOpen(conn, "SELECT COALESCE(SUM(Kol), 0) AS K FROM TempKart WHERE IdRowInvoice = :IdRow",
                                   {{"IdRow", qx::db::Value(l.id)}}),
                        "K");
        if (checkStock) {
            double tek = 0, tempKol = 0, inv = 0;
            int service = 0;
            double free = kart.GetFreeKol(Kind, l.idLabel, ownSpr, 0, 0, 0, Kind.UseTempKart, tek, tempKol, inv, service);
            // The quantity GetFreeKol reports in inv is added back, so it does not reduce what
            // this order may take.
            if (inv > 0) free += inv;
            // Reservations written in this run count with the drafts already.
            if (!(Kind.UseTempKart && reserve)) free -= placed[l.idLabel];
            // With 10 free and two rows of 6 for one item, the first row takes 6 and the second 4.
            // Negative free stock gives 0, and the row is then skipped.
            q = std::max(0.0, std::min(q, free));
        }
        // The tolerance also drops remainders that are only floating-point noise. A skipped row
        // adds nothing to placed.
        if (q <= 0.0001) continue;
        placed[l.idLabel] += q;

        double cena = l.cena, cenaV = 0;
        // The order's rate only decides whether the row is priced in currency; the conversion
        // itself uses the new document's rate. Otherwise the order's price stands, unless the kind
        // asks for the current Cena_R of its shop.
        if (orderCursV > 0 && l.cenaV > 0) {
            cena = currency.ToBaseSum(idCurrency, l.cenaV, cursV);
            cenaV = l.cenaV;
        } else if (Kind.IsUseCurrentCena_R && Kind.TypeCena1 == 0) {
            cena = draftFloat(*draftOpen(conn, "SELECT Cena_R FROM LabelCena WHERE IdShop = :IdShop AND IdLabel = :IdLabel",
                                         {{"IdShop", qx::db::Value(Kind.IdShop)}, {"IdLabel", qx::db::Value(l.idLabel)}}),
                              "Cena_R");
        }
        double cenaR = 0;
        if (Kind.UseCena2) {
            TOrderCena2Input in;
            in.OrderCena_R = l.cenaR;
            in.TypeCena2New = Kind.TypeCena2;
            in.Cena = cena;
            auto prices = draftOpen(conn, "SELECT * FROM LabelCena WHERE IdShop = :IdShop AND IdLabel = :IdLabel",
                                    {{"IdShop", qx::db::Value(RegisterMove.IdShop)}, {"IdLabel", qx::db::Value(l.idLabel)}});
            in.LastCena_P = draftFloat(*prices, "LastCena_P");
            in.Cena_R = draftFloat(*prices, "Cena_R");
            // Kind 3 counts its columns from zero, so NPriceCena2 = 0 reads CENAPRICE1. Kind 4
            // uses the counterparty's number as it is. For other kinds the value is loaded but
            // OrderRowCena2 does not look at it.
            const int column = Kind.TypeCena2 == 3 ? Kind.NPriceCena2 + 1 : counterPrice;
            in.PriceColumn = draftFloat(*prices, "CENAPRICE" + std::to_string(column));
            auto label = draftOpen(conn, "SELECT Nacenka, Nacenka1, Nacenka2 FROM Label WHERE Id = :Id",
                                   {{"Id", qx::db::Value(l.idLabel)}});
            in.Nacenka = draftFloat(*label, "Nacenka");
            in.Nacenka1 = draftFloat(*label, "Nacenka1");
            in.Nacenka2 = draftFloat(*label, "Nacenka2");
            cenaR = OrderRowCena2(in, roundKind, roundRegister);
        }
        const int idRow = gen.NextId("Doc");
        // Splits the quantity into whole large units and a rest: 27 with KoefLarge 12 gives 2
        // large and 3 single. Without a coefficient, large is 0 and InputKol is the full quantity.
        const double large = l.koefLarge > 0 ? std::trunc(q / l.koefLarge) : 0;
        // IdRowInvoice and IdDocInvoice tie the row to its order. Summa uses the price just worked
        // out, whereas SummaByInvoice values the same quantity at the order's own price.
        draftExec(conn,
                  "INSERT INTO Doc (Id, IdDoc, IdLabel, Ed, Kol, InputKol, InputKolLarge, KoefLarge, Cena, CenaV, "
                  "Cena_R, Cena_Nac, Summa_Nac, Skidka, Nakidka, CenaP, CenaPrice, CenaSeb, NDS, Summa, SummaV, "
                  "IdRowInvoice, IdDocInvoice, SummaByInvoice)\n"
                  "VALUES (:Id, :IdDoc, :IdLabel, :Ed, :Kol, :InputKol, :InputKolLarge, :KoefLarge, :Cena, :CenaV, "
                  ":Cena_R, :Cena_Nac, :Summa_Nac, :Skidka, :Nakidka, :CenaP, :CenaPrice, :CenaSeb, :NDS, :Summa, "
                  ":SummaV, :IdRowInvoice, :IdDocInvoice, :SummaByInvoice)",
                  {{"Id", qx::db::Value(idRow)},
                   {"IdDoc", qx::db::Value(newId)},
                   {"IdLabel", qx::db::Value(l.idLabel)},
                   {"Ed", l.ed},
                   {"Kol", qx::db::Value(q)},
                   {"InputKol", qx::db::Value(q - l.koefLarge * large)},
                   {"InputKolLarge", qx::db::Value(large)},
                   {"KoefLarge", qx::db::Value(l.koefLarge)},
                   {"Cena", draftPrice(cena)},
                   {"CenaV", draftPrice(cenaV)},
                   {"Cena_R", draftPrice(cenaR)},
                   {"Cena_Nac", draftPrice(Kind.UseCena2 ? cenaR - cena : 0)},
                   {"Summa_Nac", draftMoney(Kind.UseCena2 ? (cenaR - cena) * q : 0)},
                   {"Skidka", l.skidka},
                   {"Nakidka", l.nakidka},
                   {"CenaP", l.cenaP},
                   {"CenaPrice", l.cenaPrice},
                   {"CenaSeb", l.cenaSeb},
                   {"NDS", l.nds},
                   {"Summa", draftMoney(cena * q)},
                   {"SummaV", draftMoney(cenaV * q)},
                   {"IdRowInvoice", qx::db::Value(l.id)},
                   {"IdDocInvoice", qx::db::Value(IdOrder)},
                   {"SummaByInvoice", draftMoney(l.cena * q)}});
        // Runs after the insert because the reservation carries the new row's Id. A refusal is
        // thrown, so the whole draft is given up rather than left partly reserved.
        if (reserve && !temp.InsertRow(newId, ownSpr, l.idLabel, idRow, 0, q, 0, IdOrder, l.id))
            throw std::runtime_error(temp.LastError);
    }
    // Taxes and totals of the rows by the kind's rules.
    std::string warning;
    // A failed recalculation does not stop the draft; its text is added after any earlier warning.
    if (!lines.empty() && !ShopDocOf(Shop).RecalcNalog(newId, true, warning, false, false) && !warning.empty())
        Message += (Message.empty() ? "" : "\r") + warning;
    tx.commit();
    return newId;
}

// Unlike the creation, this reports failures through false and Error: exceptions derived from
// std::exception are caught here, and none of them lets the commit run.
bool DiscardOrderShipmentDraft(TShop& Shop, int IdDoc, std::string& Error) {
    Error.clear();
    try {
        TqxSqlConnection& conn = Shop.Connection();
        OwnGlobalTransaction tx(conn);
        TShopDoc& doc = ShopDocOf(Shop);
        // The header copy is taken first, while the Main row and its document rows still exist.
        doc.CopyHeaderToDelMain(IdDoc);
        draftExec(conn, "DELETE FROM TempKart WHERE IdDoc = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
        // Throwing turns the false result into the same path as a database error, so the header is
        // not deleted and nothing is committed.
        if (!doc.DeleteDocRows(IdDoc)) throw std::runtime_error("Не удалось удалить строки документа");
        draftExec(conn, "DELETE FROM Main WHERE Id = :IdDoc AND Status = 0", {{"IdDoc", qx::db::Value(IdDoc)}});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}
