// Orders on the document form: a shipping document takes the rows still to
// ship from an order of the same two sides, and an order row is told how
// much of it is no longer wanted.

#include "documents/forms/FrmDoc.h"
#include "core/data/qxQuery.h"

#include "core/data/GenId.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "documents/ShopInvoice.h"
#include "documents/csDocument.h"
#include "documents/forms/DocInvoiceNoActual.h"
#include "goods/ShopLabel.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/grids/csPanelCode.h"
#include "users/User.h"

#include <cmath>
#include <map>
#include <memory>

using namespace qx::ui;

// Starts from the ordered quantity and takes off what is shipped, no longer wanted, taken and
// reserved. With Kol 10, KolInvoiceOut 3, KolNoActual 1 and Reserved 2 the rest is 4; a FreeKol of
// 2.5 lowers it to 2.5. A negative FreeKol means that no stock limit applies, while 0 means that
// nothing can be shipped.
double OrderShipKol(const TOrderShipCase& C) {
    double kol = C.Kol - C.KolInvoiceOut - C.KolNoActual - C.Taken - C.Reserved;
    if (C.FreeKol >= 0 && kol > 0.0001) kol = std::min(kol, C.FreeKol);
    // Rests up to 0.0001 count as nothing, so that floating-point residue does not become a row of
    // its own.
    return kol > 0.0001 ? kol : 0;
}

// An empty result means "no second price" and differs from a price of 0: ShipOrder then leaves the
// second price and markup fields of the row unset. Round may be an empty function, in which case
// prices come back unrounded.
std::optional<double> OrderShipSecondPrice(const TOrderSecondPriceCase& C, const std::function<double(double)>& Round) {
    auto round = [&](double V) { return Round ? Round(V) : V; };
    switch (C.TypeCena2) {
    case 1: return round(C.LastCenaP);
    case 3: return round(C.CenaPriceKind);
    case 4:
        if (!C.KontrHasPrice) return std::nullopt;
        return round(C.CenaPriceKontr);
    case 5: {
        // The accounting price stays inside the goods item's markup corridor.
        const double low = RoundMoney(C.Cena * (100 + C.Nacenka1) / 100).toDouble();
        const double high = RoundMoney(C.Cena * (100 + C.Nacenka2) / 100).toDouble();
        // The corridor includes its ends, and a price outside it is replaced by the one with the
        // Nacenka markup, not moved to the nearest end. With Cena 100 and markups 10, 30 and 20
        // the corridor is 110 to 130: a CenaR of 125 stays, a CenaR of 140 becomes 120.
        if (C.CenaR < low || C.CenaR > high) return round(C.Cena * (100 + C.Nacenka) / 100);
        return round(C.CenaR);
    }
    default: return round(C.CenaR);
    }
}

namespace {

// A missing column and a null both read as 0, so callers can ask for columns that a given table
// may not have.
double orderNumber(const qx::db::DataSet& D, std::string_view Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// A field the data set lacks is skipped silently; a mistyped name therefore shows up as a value
// that never arrives, not as an error.
void orderSet(qx::db::DataSet& D, std::string_view Name, const qx::db::Value& V) {
    if (qx::db::Field* f = D.findField(Name)) f->setValue(V);
}

// The null check matters for the Sum queries here, since SQL gives null, not 0, for a sum over no
// rows.
double orderValue(const std::string& Sql, const TSqlParamValues& Params) {
    const qx::db::Value v = SelectOneValue(MainConnectionName, Sql, Params);
    return v.isNull() ? 0.0 : v.asNumber();
}

} // namespace

// Both items start hidden; showOrderItems decides from the document's kind and state when they
// appear.
void TfrmDoc::makeOrderItems() {
    itemOutByInvoice = pmRows->add("Отрузка по заказу", 0, [this](Component*) { itemOutByInvoiceClick(); });
    itemOutByInvoice->setName("itemOutByInvoice");
    itemOutByInvoice->setVisible(false);
    itemInvoiceNoActual =
        pmRows->add("Снятие актуальности заказа", 0, [this](Component*) { itemInvoiceNoActualClick(); });
    itemInvoiceNoActual->setName("itemInvoiceNoActual");
    itemInvoiceNoActual->setVisible(false);
}

void TfrmDoc::showOrderItems() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    // The range test relies on the order in which the document states are declared: a state
    // inserted between dsNew and dsCopy becomes a row-editing state here.
    const bool rowsMode = DocState >= dsNew && DocState <= dsCopy;
    const bool out = Move.LetInvoiceOut && shop && shop->UseInvoice && rowsMode && canEditRows();
    itemOutByInvoice->setVisible(out);
    itemOutByInvoice->setEnabled(out);
    // This item does not ask for canEditRows, because itemInvoiceNoActualClick can also change a
    // saved order directly in the database.
    const bool order = Move.IsInvoice && DocState != dsHeader;
    itemInvoiceNoActual->setVisible(order);
    itemInvoiceNoActual->setEnabled(order);
    // Released whenever a document is opened.
    btnShowKolForShip->setVisible(Move.IsInvoice && canEditRows());
    btnShowKolForShip->setDown(false);
}

// The button filters the local table to rows with something left to ship, and releasing it clears
// the filter. Tables without a KolForShip field are left alone, as the filter expression would
// name an unknown field.
void TfrmDoc::btnShowKolForShipClick() {
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active() || !t->findField("KolForShip")) return;
    if (btnShowKolForShip->down()) {
        t->setFilter("KolForShip > 0");
        t->setFiltered(true);
    } else {
        t->setFilter("");
        t->setFiltered(false);
    }
}

// Checks that quantities and sums may be changed by row, lets the user pick an order between the
// same two sides and hands its id to ShipOrder. Returns true only if ShipOrder added rows.
bool TfrmDoc::itemOutByInvoiceClick() {
    if (!canEditRows()) return false;
    if (!State.IsKolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return false;
    }
    if (!State.IsSummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    if (!IsLetDocChange()) return false;
    const qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) return false;
    // An operation chosen on the form goes before the one corrOperType gives.
    const int corr = corrOperChosen() > 0 ? corrOperChosen() : corrOperType();
    // The panel's current choice goes before the header field, which may not hold it yet. The own
    // side is IdSpr1 for a "+" kind and IdSpr2 otherwise; the counterparty below is the opposite
    // one.
    const int section = pnlAnalit && pnlAnalit->IdValue() > 0 ? pnlAnalit->IdValue()
                                                              : qx::db::intOf(*h, Move.TypeMove == "+" ? "IdSpr1" : "IdSpr2");
    const int counterparty = pnlKontrAgent && pnlKontrAgent->IdValue() > 0
                                 ? pnlKontrAgent->IdValue()
                                 : qx::db::intOf(*h, Move.TypeMove == "+" ? "IdSpr2" : "IdSpr1");
    const bool plus = Move.TypeMove == "+";
    TShopInvoice& orders = Document->Shop().Service<TShopInvoice>();
    // The pairs of type and id are passed in the header's order, side 1 and then side 2. For "+"
    // the own section is side 1, otherwise the counterparty is, so the two calls swap the pairs.
    const int order = plus ? orders.SelectOrderForShipment(Move.IdTypeSection, section, corr, counterparty)
                           : orders.SelectOrderForShipment(corr, counterparty, Move.IdTypeSection, section);
    if (order <= 0) return false;
    return ShipOrder(order);
}

// Walks the order's rows, works out what each can still ship, appends a local row for it and
// records a reservation. Local rows and reservations are committed together at the end or both
// rolled back on an exception. The result is true only when at least one row was added.
bool TfrmDoc::ShipOrder(int IdOrder) {
    if (!canEditRows() || IdOrder <= 0) return false;
    TShop& shop = Document->Shop();
    qx::db::LocalTable& t = *Document->LocalTable();
    const qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) return false;
    const bool plus = Move.TypeMove == "+";
    // Unlike the menu handler, this reads both sides from the header alone, so the header has to
    // hold them before the call.
    const int section = qx::db::intOf(*h, plus ? "IdSpr1" : "IdSpr2");
    const int counterparty = qx::db::intOf(*h, plus ? "IdSpr2" : "IdSpr1");
    TDateTime date;
    if (const qx::db::Field* f = h->findField("DateDoc"); f && !f->isNull()) date = f->asDateTime();
    TShopInvoice& orders = shop.Service<TShopInvoice>();
    std::string reserving;
    orders.GetReservingOrderMoves(reserving);
    const int orderMoves = static_cast<int>(
        orderValue("SELECT IdMoves FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdOrder)}}));
    // The commas on both ends make the search match whole ids: in "5,12" the id 12 is found as
    // ",12,", while 2 is not found although its digit occurs.
    const bool orderReserves = ("," + reserving).find("," + std::to_string(orderMoves) + ",") != std::string::npos;
    // The counterparty's price column, for second prices taken from it.
    int kontrPrice = 0;
    // The counterparty's column number is the same for the whole order, so it is read once before
    // the loop and not for each row.
    if (Move.UseCena2 && Move.TypeCena2 == 4 && counterparty > 0) {
        try {
            kontrPrice = static_cast<int>(
                orderValue("SELECT NPrice FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(counterparty)}}));
        } catch (const std::exception& e) {
            // A reference without price columns gives no second price.
            LogSwallowedError(std::string("TfrmDoc.ShipOrder: ") + e.what());
        }
    }
    // Stock limits the quantity only for "-" kinds, and only where neither the shop nor the kind
    // lets stock be overdrawn.
    const bool stockLimits = Move.TypeMove == "-" && !shop.RedKolAllowed && !Move.IgnoreRedKol;

    TcsQuery rows;
    rows.SetDatabaseName(MainConnectionName);
    rows.SetSqlText("SELECT * FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id");
    rows.ParamByName("IdDoc")->set(IdOrder);
    rows.open();

    // The rows and their reservations are one operation.
    OwnGlobalTransaction reservations(*shop.MainDatabase);
    qx::db::LocalDatabase& local = t.database();
    // The local table gets its own transaction, because rolling back the database does not undo
    // rows appended to the working copy.
    local.startTransaction({t.tableName()});
    // Paired with enableControls on both the success and the error path; a new way out of this
    // method has to do the same.
    t.disableControls();
    std::map<int, double> taken;
    int added = 0;
    int read = 0;
    ShowWait("Чтение документа");
    try {
        for (; !rows.eof(); rows.next()) {
            if (++read % 50 == 0) ShowWait("Чтение документа: " + std::to_string(read));
            const int idRow = rows["Id"].asInteger();
            const int idLabel = qx::db::intOf(rows, "IdLabel");
            // Order rows without a goods item have nothing to ship and are passed over.
            if (idLabel <= 0) continue;
            TOrderShipCase c;
            c.Kol = orderNumber(rows, "Kol");
            c.KolInvoiceOut = orderNumber(rows, "KolInvoiceOut");
            c.KolNoActual = orderNumber(rows, "KolNoActual");
            c.Taken = taken[idLabel];
            // Sums what TempKart already holds against this order row, so that a quantity reserved
            // earlier is not offered again.
            c.Reserved = orderValue("select Sum(Kol) from TempKart where IdRowInvoice = :IdRow",
                                    {{"IdRow", qx::db::Value(idRow)}});
            // The quantity is worked out twice: here before FreeKol is set, to learn how much to
            // ask the stock for, and again below with the stock limit in place.
            if (stockLimits && OrderShipKol(c) > 0) {
                double kolTek = 0, temp = 0, inv = 0;
                int service = 0;
                double free = shop.Service<TShopKart>().GetFreeKol(Move, idLabel, section, OrderShipKol(c), 0, idRow,
                                                                    Move.UseTempKart, kolTek, temp, inv, service);
                if (inv > 0) free += inv;
                // The floor at 0 is needed because OrderShipKol reads a negative FreeKol as "no
                // limit": a free stock of -3 would otherwise let the whole rest of the order
                // through.
                c.FreeKol = std::max(free, 0.0);
            }
            const double kol = OrderShipKol(c);
            if (kol <= 0) continue;
            taken[idLabel] += kol;

            t.append();
            // itemInvoiceNoActualClick replaces IsEdit only when it is 0, so the 2 set here
            // survives a later change of the row.
            orderSet(t, "IsEdit", qx::db::Value(2));
            orderSet(t, "IdLabel", qx::db::Value(idLabel));
            // The row id is drawn before the post because the reservation written after it has to
            // carry the same number.
            const int newRow = shop.GenId ? shop.GenId->NextId("Doc") : 0;
            orderSet(t, "IdRow", qx::db::Value(newRow));
            const TSelectedRows goods = SelectRows(MainConnectionName,
                                                   "SELECT Code, IdCategory, BarCode, FullName, Nacenka, Nacenka1, "
                                                   "Nacenka2 FROM Label WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(idLabel)}});
            double nacenka = 0, nacenka1 = 0, nacenka2 = 0;
            // If the goods record is not found, the row is still added, without code, name and
            // category and with all three markups at 0.
            if (!goods.Empty()) {
                orderSet(t, "code", goods.Field(0, "CODE"));
                orderSet(t, "IdCategory", goods.Field(0, "IDCATEGORY"));
                orderSet(t, "BarCode", goods.Field(0, "BARCODE"));
                orderSet(t, "name", goods.Field(0, "FULLNAME"));
                auto num = [&](const char* F) { return goods.Field(0, F).isNull() ? 0.0 : goods.Field(0, F).asNumber(); };
                nacenka = num("NACENKA");
                nacenka1 = num("NACENKA1");
                nacenka2 = num("NACENKA2");
            }
            double nds = 0;
            // The tax rate is asked for as of the document's date, not today's; kinds that do not
            // calculate the tax get 0.
            if (Move.CalcNDS && shop.ShopLabel) nds = shop.ShopLabel->GetTaxRate(idLabel, "NDS", date).toDouble();
            orderSet(t, "NDS", qx::db::Value(nds));
            orderSet(t, "kol", qx::db::Value(kol));
            orderSet(t, "KolForShip", qx::db::Value(kol));
            // KolByInvoice is filled only when the order's own kind is among the reserving ones
            // found above.
            if (orderReserves) orderSet(t, "KolByInvoice", qx::db::Value(kol));
            const double orderCena = orderNumber(rows, "Cena");
            // This sum uses the order's price even if the row's price is replaced below: 3 pieces
            // at 12.50 in the order give 37.50 whatever the current price is.
            orderSet(t, "SummaByInvoice", qx::db::Value(RoundMoney(orderCena * kol).toDouble()));
            orderSet(t, "InputKol", qx::db::Value(kol));
            orderSet(t, "InputKolLarge", qx::db::Value(0.0));
            if (const qx::db::Field* f = rows.findField("KoefLarge")) orderSet(t, "KoefLarge", f->value());
            if (const qx::db::Field* f = rows.findField("Ed")) orderSet(t, "ed", f->value());
            // The prices of the goods item in the kind's group, when needed.
            auto labelPrice = [&](const std::string& Column) {
                try {
                    // The column name is joined into the text because an SQL parameter can stand
                    // for a value but not for a column. The names come from this method: fixed
                    // ones, or CenaPrice with a number.
                    return orderValue("SELECT " + Column + " FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                      {{"IdLabel", qx::db::Value(idLabel)}, {"IdShop", qx::db::Value(Move.IdShop)}});
                } catch (const std::exception& e) {
                    // A failed price query counts as price 0, so one unreadable column does not
                    // stop the whole order from loading.
                    LogSwallowedError(std::string("TfrmDoc.ShipOrder: ") + e.what());
                    return 0.0;
                }
            };
            double cena = orderCena;
            // The current price replaces the order's only for kinds that ask for it with TypeCena1
            // equal to 0. If LabelCena has no row for the goods, the price becomes 0, not the
            // order's price.
            if (Move.IsUseCurrentCena_R && Move.TypeCena1 == 0) cena = labelPrice("Cena_R");
            orderSet(t, "cena", qx::db::Value(cena));
            if (Move.UseCena2) {
                std::optional<double> second;
                // A second price stored in the order row is taken as it is, without lookup or
                // rounding; only when there is none is it derived from the kind's settings.
                if (orderNumber(rows, "Cena_R") > 0.0001) {
                    second = orderNumber(rows, "Cena_R");
                } else {
                    TOrderSecondPriceCase p;
                    p.TypeCena2 = Move.TypeCena2;
                    p.Cena = cena;
                    // The price queries run once for each goods row, so only the price that the
                    // chosen type will read is fetched; the others keep their defaults.
                    if (p.TypeCena2 == 1) p.LastCenaP = labelPrice("LastCena_P");
                    if (p.TypeCena2 == 3 && Move.NPriceCena2 > 0)
                        p.CenaPriceKind = labelPrice("CenaPrice" + std::to_string(Move.NPriceCena2));
                    p.KontrHasPrice = kontrPrice > 0;
                    if (p.TypeCena2 == 4 && kontrPrice > 0)
                        p.CenaPriceKontr = labelPrice("CenaPrice" + std::to_string(kontrPrice));
                    // Type 5 and the types OrderShipSecondPrice handles in its default branch all
                    // start from Cena_R.
                    if (p.TypeCena2 != 1 && p.TypeCena2 != 3 && p.TypeCena2 != 4) p.CenaR = labelPrice("Cena_R");
                    p.Nacenka = nacenka;
                    p.Nacenka1 = nacenka1;
                    p.Nacenka2 = nacenka2;
                    second = OrderShipSecondPrice(p, [&](double V) {
                        std::string error;
                        // A rounding scheme that fails is raised as an exception on purpose: the
                        // outer handler then undoes the whole load instead of leaving some rows
                        // with unrounded prices.
                        if (!shop.RoundByScheme(V, Move.Cena2RoundScheme, error)) throw std::runtime_error(error);
                        return V;
                    });
                }
                // The price, the markup per piece and the markup sum are set together or not at
                // all. With a price of 100, a second price of 120 and a quantity of 3 they are
                // 120, 20 and 60.
                if (second) {
                    orderSet(t, "Cena_R", qx::db::Value(*second));
                    orderSet(t, "Cena_Nac", qx::db::Value(*second - cena));
                    orderSet(t, "Summa_Nac", qx::db::Value(RoundMoney((*second - cena) * kol).toDouble()));
                }
            }
            // Discounts and related prices are carried over from the order row; a field missing on
            // either side is skipped.
            for (const char* f : {"CenaPrice", "nPrice", "Skidka", "CenaP", "Nakidka", "CenaV"})
                if (const qx::db::Field* src = rows.findField(f)) orderSet(t, f, src->value());
            if (SalesTaxOn()) {
                orderSet(t, "IsNP", qx::db::Value(1));
                if (const qx::db::Field* src = rows.findField("NP")) orderSet(t, "NP", src->value());
            } else {
                orderSet(t, "IsNP", qx::db::Value(0));
                orderSet(t, "NP", qx::db::Value(0.0));
            }
            // These two ids tie the new row to its order. The shipped quantity of an order row is
            // later summed over Doc by IdRowInvoice.
            orderSet(t, "IdRowInvoice", qx::db::Value(idRow));
            orderSet(t, "IdDocInvoice", qx::db::Value(IdOrder));
            orderSet(t, "SummaV", qx::db::Value(kol * orderNumber(rows, "CenaV")));
            // The row's sums are computed when it is posted.
            t.post();
            TShopTempKart& temp = shop.Service<TShopTempKart>();
            // InsertRow reports failure by its result, so it is turned into an exception here: a
            // row must not stay in the document without its reservation.
            if (!temp.InsertRow(Document->IdDocument, section, idLabel, newRow, 0, kol, 1, IdOrder, idRow))
                throw std::runtime_error("резерв строки не записан: " + temp.LastError);
            ++added;
        }
        local.commit();
        reservations.commit();
        HideWait();
    } catch (const std::exception& e) {
        // An exception between append and post leaves a half-filled row pending; it is cancelled
        // before the rollback.
        if (t.state() == qx::db::DataSetState::Insert || t.state() == qx::db::DataSetState::Edit) t.cancel();
        local.rollback();
        reservations.rollback();
        HideWait();
        t.enableControls();
        t.refresh();
        // The totals are read again after the rollback, so that the header shows the rows that
        // really remain.
        readTotals(t);
        showHeaderTexts();
        ShowError(std::string("Загрузка строк документа по заказу: ") + e.what());
        return false;
    }
    t.enableControls();
    t.refresh();
    readTotals(t);
    showHeaderTexts();
    // An order with nothing left is not an error: the empty transactions have been committed, the
    // user is told, and the result is false.
    if (added == 0) ShowInfo("Не найдено строк к отгрузке");
    return added > 0;
}

// Sets how much of the current order row is no longer wanted. While the document is being edited
// only the working copy and its reservation change; for a saved order the header, the row and the
// stock or reservation records change in one database transaction.
bool TfrmDoc::itemInvoiceNoActualClick() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop) return false;
    if (shop->User && !shop->User->HasRight(IdReestr, 23)) {
        ShowWarning("У вас нет прав на управление актуальностью заказа. \rУточните свои права у администратора!!!");
        return false;
    }
    const bool editing = canEditRows();
    // In editing mode the current row is that of the working copy, otherwise that of the form's
    // list of saved rows; the id field is called IdRow in the first and Id in the second.
    qx::db::DataSet* rows = editing ? static_cast<qx::db::DataSet*>(Document->LocalTable()) : rows_.get();
    if (!rows || !rows->active() || rows->isEmpty()) return false;
    // The row as the database or the working copy has it.
    int idRow = 0, idLabel = 0, idBatch = 0;
    double kol = 0, out = 0, noActual = 0;
    if (editing) {
        idRow = qx::db::intOf(*rows, "IdRow");
        idLabel = qx::db::intOf(*rows, "IdLabel");
        idBatch = static_cast<int>(orderNumber(*rows, "IdLabelByBatch"));
        kol = orderNumber(*rows, "kol");
        out = orderNumber(*rows, "KolInvoiceOut");
        noActual = orderNumber(*rows, "KolNoActual");
    } else {
        idRow = qx::db::intOf(*rows, "Id");
        // For a saved order the quantities are read afresh, since the list on screen may be older
        // than the database. A row deleted meanwhile ends the command.
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT IdLabel, Kol, KolInvoiceOut, KolNoActual FROM Doc WHERE Id = :Id",
                                           {{"Id", qx::db::Value(idRow)}});
        if (r.Empty()) return false;
        auto num = [&](const char* F) { return r.Field(0, F).isNull() ? 0.0 : r.Field(0, F).asNumber(); };
        idLabel = static_cast<int>(num("IDLABEL"));
        kol = num("KOL");
        out = num("KOLINVOICEOUT");
        noActual = num("KOLNOACTUAL");
    }
    if (idLabel <= 0) return false;
    // The test compares ordered with shipped and leaves the unwanted part out, so a row that was
    // fully set aside can still be opened and the amount lowered.
    if (kol - out < 0.001) {
        ShowInfo("Текущая позиция полностью отгружена");
        return false;
    }
    // The dialog shows the shipped amount summed from the shipping rows, while the check above and
    // KolForShip below use the stored KolInvoiceOut.
    const double shipped =
        orderValue("select Sum(Kol) from Doc where IdRowInvoice = :IdRow", {{"IdRow", qx::db::Value(idRow)}});
    auto dialog = std::make_unique<TfrmDocInvoiceNoActual>();
    dialog->edtKolInvoice->setValue(kol);
    dialog->edtKolInvoiceOut->setValue(shipped);
    dialog->edtNoActual->setValue(noActual);
    if (dialog->showModal() != mr::Ok) return false;
    const double value = dialog->edtNoActual->valueOr0();
    dialog.reset();
    // Amounts are compared at five decimals, so 1 and 1.000001 are equal and nothing is written,
    // while 1 and 1.00002 differ.
    if (std::llround(value * 100000) == std::llround(noActual * 100000)) return false;
    qx::db::DataSet* h = datMain.dataSet();
    const bool plus = Move.TypeMove == "+";
    const int section = h ? qx::db::intOf(*h, plus ? "IdSpr1" : "IdSpr2") : 0;
    if (editing) {
        qx::db::LocalTable& t = *Document->LocalTable();
        try {
            t.edit();
            if (qx::db::intOf(t, "IsEdit") == 0) orderSet(t, "IsEdit", qx::db::Value(1));
            orderSet(t, "KolNoActual", qx::db::Value(value));
            // With 10 ordered, 2 no longer wanted and 3 shipped, 5 remain to ship.
            orderSet(t, "KolForShip", qx::db::Value(kol - value - out));
            t.post();
            // The reservation is set to the ordered quantity less the unwanted part; what has been
            // shipped is not taken off here.
            if (Move.WriteToTempKart)
                shop->Service<TShopTempKart>().UpdateRow(Document->IdDocument, section, idLabel, idRow, idBatch,
                                                         kol - value, 1);
        } catch (const std::exception& e) {
            if (t.state() == qx::db::DataSetState::Edit) t.cancel();
            ShowError(std::string("Снятие актуальности со строки заказа: ") + e.what());
            return false;
        }
        showHeaderTexts();
        return true;
    }
    // A saved order changes at once: under its lock, all or nothing.
    const int idDoc = h ? qx::db::intOf(*h, "Id") : 0;
    if (idDoc <= 0) return false;
    // A lock the form already holds is used as it is and not released here, since the form still
    // needs it afterwards.
    const bool held = shop->HoldsLock("Main", idDoc);
    if (!held && !shop->LockDoc("Main", idDoc, true, 0)) return false;
    // Releases the lock on every way out of the method, but only if it was taken here. The
    // transaction lives inside the try block below, so it has ended before the unlock runs.
    struct Unlock {
        TShop& s;
        int id;
        bool own;
        ~Unlock() {
            if (!own) return;
            try {
                // An exception leaving a destructor would terminate the program, so a failed
                // unlock is only logged.
                s.UnLockDoc("Main", id);
            } catch (const std::exception&) {
                LogSwallowedError("TfrmDoc.itemInvoiceNoActualClick: unlock");
            }
        }
    } unlock{*shop, idDoc, !held};
    // Works with the difference, because the header's KolNoActual is changed by increments. Going
    // from 1 to 2.5 gives 1.5; going back down gives a negative value, which returns the quantity
    // to the order.
    const double delta = std::round((value - noActual) * 100000) / 100000;
    try {
        OwnGlobalTransaction tx(*shop->MainDatabase);
        // WITH LOCK holds the header record until the transaction ends, so the status read here
        // stays valid for the decisions that depend on it.
        const TSelectedRows doc = SelectRows(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id WITH LOCK",
                                             {{"Id", qx::db::Value(idDoc)}});
        if (doc.Empty()) throw std::runtime_error("документ удален");
        const int status = doc.Field(0, "STATUS").isNull() ? 0 : static_cast<int>(doc.Field(0, "STATUS").asInt64());
        auto run = [](const std::string& Sql, const TSqlParamValues& P) {
            TcsQuery q;
            q.SetDatabaseName(MainConnectionName);
            q.SetSqlText(Sql);
            for (const auto& [name, v] : P) q.ParamByName(name)->set(v);
            return q.csExecSQL();
        };
        // The update must hit exactly one record with the status just read; any other count raises
        // an exception and leaves the transaction uncommitted.
        if (run("UPDATE Main SET KolNoActual = COALESCE(KolNoActual, 0) + :D WHERE Id = :Id AND Status = :Status",
                {{"D", qx::db::Value(delta)}, {"Id", qx::db::Value(idDoc)}, {"Status", qx::db::Value(status)}}) != 1)
            throw std::runtime_error("заказ изменен на другом рабочем месте");
        // The row takes the same difference as the header, which keeps the header's total in step
        // with its rows.
        run("UPDATE Doc SET KolNoActual = COALESCE(KolNoActual, 0) + :D WHERE Id = :Id",
            {{"D", qx::db::Value(delta)}, {"Id", qx::db::Value(idRow)}});
        // Which record holds the reserved quantity depends on the status: above 0 it is KolInvoice
        // in Kart, lowered by the difference; at 0 it is the TempKart row, set to the new absolute
        // quantity. The two updates exclude each other.
        if (Move.DoReserveInInvoice && status > 0)
            run("UPDATE Kart SET KolInvoice = KolInvoice - :D WHERE IdLabel = :IdLabel AND IdSection = :IdSection",
                {{"D", qx::db::Value(delta)}, {"IdLabel", qx::db::Value(idLabel)}, {"IdSection", qx::db::Value(section)}});
        if (Move.WriteToTempKart && status == 0)
            run("UPDATE TempKart SET Kol = :Kol WHERE IdRow = :IdRow",
                {{"Kol", qx::db::Value(kol - value)}, {"IdRow", qx::db::Value(idRow)}});
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(std::string("Снятие актуальности со строки заказа: ") + e.what());
        if (rows_ && rows_->active()) rows_->refresh();
        return false;
    }
    if (rows_ && rows_->active()) rows_->refresh();
    showHeaderTexts();
    return true;
}
