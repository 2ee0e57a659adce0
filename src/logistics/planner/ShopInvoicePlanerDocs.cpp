// The planner's documents: the shipment documents of a plan (one per
// customer, its rows bound to the customer's open order rows) and the
// supplier order with the extra customer orders of a supply plan.
//
// Headers, rows, numbers, tax recalculation, storage cells and the drafts'
// reservations of one run are one transaction: a failure anywhere leaves
// nothing of the run. Posting comes after, document by document, so that a
// refusal leaves that one document a draft; every refusal is listed once at
// the end.

#include "logistics/planner/ShopInvoicePlaner.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopNumDoc.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "stock/ShopKartByCell.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace {

using qx::db::Value;

constexpr const char* kShipmentNote = "Распределение ТМЦ по заказам";
constexpr const char* kSupplyNote = "Планирование заказов поставщику";
constexpr int kPlannerRegister = 99;

// The working table read back: its rows in goods order, columns by name.
struct WorkingTable {
    std::map<std::string, size_t> at;  // upper-case name -> place
    std::vector<std::vector<Value>> rows;

    double number(size_t Row, const std::string& Column) const {
        const auto c = at.find(UpperCaseRus(Column));
        if (c == at.end()) return 0;
        const Value& v = rows[Row][c->second];
        return v.isEmpty() ? 0.0 : v.asNumber();
    }
    std::string text(size_t Row, const std::string& Column) const {
        const auto c = at.find(UpperCaseRus(Column));
        if (c == at.end() || rows[Row][c->second].isEmpty()) return {};
        return Trim(rows[Row][c->second].asString());
    }
    bool has(const std::string& Column) const { return at.count(UpperCaseRus(Column)) > 0; }
};

WorkingTable readWorkingTable(qx::db::LocalDatabase& Local, const std::string& Name) {
    // The name is the planner's own ("Invoice_" and a time stamp).
    if (!qx::db::isPlainIdentifier(Name)) throw std::invalid_argument("Недопустимое имя рабочей таблицы: " + Name);
    WorkingTable t;
    std::unique_ptr<qx::db::RowCursor> c = Local.openCursor("SELECT * FROM " + Name + " ORDER BY IdLabel", {});
    const auto& columns = c->columns();
    for (size_t i = 0; i < columns.size(); ++i) t.at[UpperCaseRus(columns[i].name)] = i;
    std::vector<Value> row;
    while (c->fetch(row)) t.rows.push_back(row);
    return t;
}

// A price column of LabelCena as GetPrice takes it; empty for none.
std::string priceColumnOf(TShop& Shop, const Moves& Move) {
    const int kind = Move.NPriceCena1 >= 1 ? Move.TypeCena1 + Move.NPriceCena1 - 1 : Move.TypeCena1;
    return Shop.GetCenaFieldName(static_cast<int16_t>(kind));
}

std::string retailColumnOf(TShop& Shop, const Moves& Move) {
    if (!Move.UseCena2) return {};
    return Shop.GetCenaFieldNameByColumn(Move.TypeCena2, Move.NPriceCena2);
}

Currency money(double X) { return Currency::fromDouble(X); }

// The row fields that make the price of a row.
struct RowPrice {
    Currency Cena;
    bool HasCenaR = false;
    Currency CenaR;
    bool HasSumma = true;
};

// One document of the run, as the later steps and the list of refusals
// know it.
struct MadeDoc {
    int Id = 0;
    std::string NDoc;
    TDateTime DateDoc;
    Moves* Move = nullptr;
    // The customer's price column (shipment documents).
    std::string PriceColumn;
    // The note of its line in the action log.
    std::string Note;
};

std::string docText(const MadeDoc& D) {
    return "Док-т № " + D.NDoc + " от " + FormatDateTime("dd.mm.yyyy", D.DateDoc);
}

// Writes the run's headers and rows through two cached queries, applied in
// the run's transaction.
class DocWriter {
public:
    DocWriter(TShop& Shop, const TShopInvoicePlaner& Planer) : shop_(Shop), planer_(Planer) {
        for (TcsQuery* q : {&header_, &rows_}) q->SetDatabaseName(shop_.DatabaseName());
        header_.SetSqlText("SELECT * FROM Main WHERE Id = 0");
        rows_.SetSqlText("SELECT * FROM Doc WHERE Id = 0");
        header_.open();
        rows_.open();
    }

    // A new draft header, numbered by the kind, logged; its id.
    MadeDoc& addHeader(Moves& Move, TDateTime DateDoc, int IdType1, int IdSpr1, int IdType2, int IdSpr2,
                       const char* TypeMove, bool IsInvoice, const char* Note) {
        MadeDoc d;
        d.Id = shop_.idGenerator().NextId("Main");
        d.DateDoc = DateDoc;
        d.Move = &Move;
        header_.append();
        NullNumericFieldsToZero(header_);
        header_["Id"].setAsInteger(d.Id);
        header_["DateDoc"].setAsDateTime(DateDoc);
        header_["IdType1"].setAsInteger(IdType1);
        header_["IdSpr1"].setAsInteger(IdSpr1);
        header_["IdType2"].setAsInteger(IdType2);
        header_["IdSpr2"].setAsInteger(IdSpr2);
        setText(header_, "NameType1", typeName(IdType1));
        setText(header_, "NameType2", typeName(IdType2));
        setText(header_, "NameSpr1", sprName(IdSpr1));
        setText(header_, "NameSpr2", sprName(IdSpr2));
        header_["TypeMove"].setAsString(TypeMove);
        if (IsInvoice) header_["IsInvoice"].setAsInteger(1);
        header_["IdMoves"].setAsInteger(Move.Id);
        setText(header_, "Prim", planer_.Prim);
        header_["Status"].setAsInteger(0);
        if (Move.MakeN || !Trim(Move.NDocGeneratorFormula).empty() || !Trim(Move.NDocFormula).empty()) {
            TShopNumDoc num(shop_);
            num.Header = &header_;
            num.SetGeneratorFormula(Move.NDocGeneratorFormula);
            num.SetNumberFormula(Move.NDocFormula);
            num.IdMoves = Move.Id;
            num.IdType = planer_.IdTypeSection;
            num.IdType1 = IdType1;
            num.IdType2 = IdType2;
            num.IdSpr1 = IdSpr1;
            num.IdSpr2 = IdSpr2;
            num.CalcNumber();
            d.NDoc = num.NumDoc;
            setText(header_, "NDoc", d.NDoc);
        }
        header_.post();
        d.Note = Note;
        docs_.push_back(std::make_unique<MadeDoc>(std::move(d)));
        return *docs_.back();
    }

    void addRow(int IdDoc, int IdLabel, double Kol, const std::string& Ed, const double* KoefLarge,
                const RowPrice& Price, int IdDocInvoice, int IdRowInvoice) {
        rows_.append();
        NullNumericFieldsToZero(rows_);
        rows_["Id"].setAsInteger(shop_.idGenerator().NextId("Doc"));
        rows_["IdDoc"].setAsInteger(IdDoc);
        rows_["IdLabel"].setAsInteger(IdLabel);
        rows_["Kol"].setAsFloat(Kol);
        rows_["InputKol"].setAsFloat(Kol);
        if (!Ed.empty()) setText(rows_, "Ed", Ed);
        if (KoefLarge) rows_["KoefLarge"].setAsFloat(*KoefLarge);
        const Currency kol = money(Kol);
        rows_["Cena"].setAsCurrency(Price.Cena.raw());
        if (Price.HasSumma) rows_["Summa"].setAsCurrency(RoundReceiptSum((Price.Cena * kol).toDouble()).raw());
        if (Price.HasCenaR) {
            // The markup keeps its four decimals.
            const Currency nac = Price.CenaR - Price.Cena;
            rows_["Cena_R"].setAsCurrency(Price.CenaR.raw());
            rows_["Cena_Nac"].setAsCurrency(nac.raw());
            rows_["Summa_Nac"].setAsCurrency((nac * kol).raw());
        }
        if (IdDocInvoice > 0) {
            rows_["IdDocInvoice"].setAsInteger(IdDocInvoice);
            rows_["IdRowInvoice"].setAsInteger(IdRowInvoice);
        }
        rows_.post();
    }

    // Headers first, then rows: a row never stands without its header.
    void apply() {
        header_.ApplyUpdates();
        rows_.ApplyUpdates();
    }

    std::vector<std::unique_ptr<MadeDoc>>& docs() { return docs_; }

    // The action log gets the documents once they stand.
    void logInserted() {
        if (!shop_.User) return;
        for (const auto& d : docs_) shop_.User->WriteDocAction(0, d->Id, 2, "Main", d->Note, 0);
    }

private:
    std::string typeName(int Id) {
        TcsViewQuery& q = shop_.GetTypeOper(Id);
        return q.isEmpty() ? std::string() : qx::db::textOf(q, "Name");
    }
    std::string sprName(int Id) {
        TcsViewQuery& q = shop_.GetCommonSpr(Id);
        return q.isEmpty() ? std::string() : qx::db::textOf(q, "Name");
    }
    // A text cut to its column (a long note or name is kept as far as it fits).
    static void setText(qx::db::DataSet& D, const char* Name, const std::string& Text) {
        qx::db::Field& f = D[Name];
        std::string v = Text;
        if (f.size() > 0 && Utf8Length(v) > static_cast<int>(f.size())) v = SubStr(v, 1, static_cast<int>(f.size()));
        f.setAsString(v);
    }

    TShop& shop_;
    const TShopInvoicePlaner& planer_;
    TcsQuery header_;
    TcsQuery rows_;
    std::vector<std::unique_ptr<MadeDoc>> docs_;
};

void startProgress(TProgressForm& P, const char* Caption) {
    P.Caption = Caption;
    P.SetLines({});
    P.ShowTime = true;
    P.StepTimeRefresh = 3;
    P.SetStepPositionRefresh(100);
    P.SetPosition(0);
    P.SetLines({"Подготовка запросов"});
    P.Show();
}

struct ProgressClosed {
    TProgressForm& p;
    ~ProgressClosed() { p.Close(); }
};

TShopLabel& goodsOf(TShop& Shop, std::unique_ptr<TShopLabel>& Own) {
    if (Shop.ShopLabel) return *Shop.ShopLabel;
    if (!Own) {
        Own = std::make_unique<TShopLabel>(Shop.DatabaseName());
        Own->Shop = &Shop;
        Own->Init();
    }
    return *Own;
}

// Recalculates every document of the run (and spreads it over storage
// cells); a refusal is listed and the document stays as written.
void recalcDocs(TShop& Shop, const std::vector<std::unique_ptr<MadeDoc>>& Docs, bool Cells, bool Reserve,
                std::vector<std::string>& Errors) {
    TShopDoc& service = ShopDocOf(Shop);
    for (const auto& d : Docs) {
        std::string error;
        if (!service.RecalcNalog(d->Id, true, error, true, true) || !error.empty())
            Errors.push_back(docText(*d) + " : " + (error.empty() ? "ошибка при пересчете налогов" : error));
        if (Cells) {
            TShopKartByCell cells(Shop.Connection());
            if (!cells.AssignCellsForDoc(d->Id, Reserve, error)) Errors.push_back(docText(*d) + " : " + error);
        }
    }
}

// Posts every document with its kind; a refusal is listed and leaves a draft.
void postDocs(TShop& Shop, const std::vector<std::unique_ptr<MadeDoc>>& Docs, const char* Note,
              std::vector<std::string>& Errors) {
    TShopDoc& service = ShopDocOf(Shop);
    for (const auto& d : Docs) {
        std::string error;
        try {
            service.ChangeStatus(d->Id, kPlannerRegister, *d->Move, Note, error, true);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!error.empty()) Errors.push_back(docText(*d) + " : " + error);
    }
}

} // namespace

// ------------------------------------------------------------ the button

bool TShopInvoicePlaner::MakeDocuments() {
    if (PlanningMode != 1 && PlanningMode != 2) {
        ShowError("Не задан тип формируемых документов. Обратитесь к разработчикам");
        return false;
    }
    // A document is never written without its kind, nor a supplier order
    // without its supplier: the run names what is missing.
    Moves kind;
    if (IdMoves <= 0 || !shop_.ReadMoves(IdMoves, kind)) {
        ShowError(std::string("Документы не сформированы: не указан <") +
                  (PlanningMode == 1 ? "Вид движения" : "Виды движения заказов") + ">");
        return false;
    }
    if (PlanningMode == 2 && IdSupplier <= 0) {
        ShowError("Документы не сформированы: не указан <Поставщик>");
        return false;
    }
    if (DocumentsMade &&
        !AskQuestion("Формирование документов", "Документы по этому плану уже сформированы. Сформировать еще раз?"))
        return false;
    TPlannerDocuments made;
    try {
        made = PlanningMode == 1 ? MakeShipmentDocuments() : MakeSupplierOrders();
    } catch (const std::exception& e) {
        ShowError(std::string("Документы не сформированы: ") + e.what());
        return false;
    }
    if (!made.Errors.empty()) ShowInfoMemo(made.Errors, "Ошибки при формировании документов");
    return !made.Ids.empty();
}

// ---------------------------------------------------------- mode 1

TPlannerDocuments TShopInvoicePlaner::MakeShipmentDocuments() {
    TProgressForm& progress = Progress();
    startProgress(progress, "Формирование документов отгрузки");
    ProgressClosed closed{progress};
    TqxSqlConnection& conn = shop_.Connection();

    Moves move;
    shop_.ReadMoves(IdMoves, move);
    // Kind 4 prices each customer by its own column of the price list.
    const std::string startColumn = move.TypeCena1 == 4 ? std::string("CENAPRICE1") : priceColumnOf(shop_, move);
    const std::string retailColumn = retailColumnOf(shop_, move);
    announce("Открытие запроса: Заказы");

    // The customers' open order rows, oldest order first within goods item
    // and customer.
    std::string sql =
        "SELECT Label.Id AS IdLabel, Main.IdSpr1 AS IdSpr, Main.IdType1 AS IdType, Main.DateDoc, Doc.Id AS IdRow, "
        "Doc.Kol, Doc.KolInvoiceOut, Doc.KolNoActual, Doc.IdDoc, Doc.Cena, Doc.Cena_R "
        "FROM (Main left outer join Doc on Main.Id = Doc.IdDoc) left outer join Label on Doc.IdLabel = Label.Id ";
    TSqlParamValues params{{"IdSection", Value(IdSection)}};
    const std::string open = " Main.Status+0 > 0 AND Doc.Kol > Doc.KolNoactual + Doc.KolInvoiceOut ";
    if (!InvoiceList.empty()) {
        std::string ids;
        for (int id : InvoiceList) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        const TSqlCondition orders = SQLWhereFromCommaString(ids, "Main.Id", "IdOrder");
        sql += "WHERE Main.IsInvoice = 1 AND Main.IdSpr2 = :IdSection AND" + open + "AND " + orders.Text;
        params.insert(params.end(), orders.Params.begin(), orders.Params.end());
    } else {
        sql += "WHERE Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND Main.IsInvoice = 1 AND Main.IdSpr2 = "
               ":IdSection AND" +
               open;
        params.emplace_back("Dat1", Value(Dat1));
        params.emplace_back("Dat2", Value(Dat2));
        if (!Customers.empty()) {
            sql += " AND (";
            for (size_t i = 0; i < Customers.size(); ++i) {
                const std::string n = std::to_string(i + 1);
                sql += std::string(i ? " OR " : "") + "(Main.IdType1 = :CustType" + n + " AND Main.IdSpr1 = :CustSpr" + n + ")";
                params.emplace_back("CustType" + n, Value(Customers[i].IdType));
                params.emplace_back("CustSpr" + n, Value(Customers[i].IdSpr));
            }
            sql += ")";
        }
    }
    sql += " ORDER BY Label.Id, Main.IdType1, Main.IdSpr1, Main.DateDoc, Main.Id, Doc.Id";
    struct OrderRow {
        int IdDoc = 0, IdRow = 0;
        double Open = 0;
        Currency Cena, CenaR;
    };
    std::map<std::tuple<int, int, int>, std::vector<OrderRow>> orderRows;  // item, type, customer
    {
        TReadQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(sql);
        q.SetParams(params);
        const TSelectedRows r = q.OpenRows();
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            if (r.Field(i, "IdLabel").isEmpty()) continue;
            auto num = [&](const char* c) {
                const Value& v = r.Field(i, c);
                return v.isEmpty() ? 0.0 : v.asNumber();
            };
            OrderRow o;
            o.IdDoc = static_cast<int>(r.Field(i, "IdDoc").asInt64());
            o.IdRow = static_cast<int>(r.Field(i, "IdRow").asInt64());
            o.Open = num("Kol") - num("KolInvoiceOut") - num("KolNoActual");
            o.Cena = money(num("Cena"));
            o.CenaR = money(num("Cena_R"));
            orderRows[{static_cast<int>(r.Field(i, "IdLabel").asInt64()), static_cast<int>(num("IdType")),
                       static_cast<int>(num("IdSpr"))}]
                .push_back(o);
        }
    }

    const WorkingTable table = readWorkingTable(LocalDatabase(), TableName);
    announce("Формирование документов отгрузки");
    progress.SetMaxValue(static_cast<int>(table.rows.size()));
    progress.SetStepPositionRefresh(1);

    std::vector<TPlannerCustomer> customers = Customers;
    std::sort(customers.begin(), customers.end(), [](const TPlannerCustomer& a, const TPlannerCustomer& b) {
        return a.IdType != b.IdType ? a.IdType < b.IdType : a.IdSpr < b.IdSpr;
    });
    std::unique_ptr<TShopLabel> ownGoods;
    TShopLabel& goods = goodsOf(shop_, ownGoods);

    TPlannerDocuments result;
    OwnGlobalTransaction tx(conn);
    DocWriter writer(shop_, *this);
    std::map<std::pair<int, int>, MadeDoc*> docOf;  // customer -> its document
    for (size_t r = 0; r < table.rows.size(); ++r) {
        progress.SetPosition(static_cast<int>(r) + 1);
        const int idLabel = static_cast<int>(table.number(r, "IdLabel"));
        // An item planned beyond its stock goes to nobody.
        const bool withinStock = RoundToDigits(3, table.number(r, "Koltek")) >= RoundToDigits(3, table.number(r, "KolHandAll"));
        const std::string ed = table.text(r, "Ed");
        const double koef = table.number(r, "LargeKoef");
        for (const TPlannerCustomer& c : customers) {
            double b = withinStock ? table.number(r, "KolHand_" + CustomerColumns(c)) : 0.0;
            if (b <= 0) continue;
            MadeDoc*& doc = docOf[{c.IdType, c.IdSpr}];
            if (!doc) {
                doc = &writer.addHeader(move, DateDoc, c.IdType, c.IdSpr, IdTypeSection, IdSection, "-", false, kShipmentNote);
                doc->PriceColumn = startColumn;
                if (move.TypeCena1 == 4) {
                    // A customer with a column of its own buys at it; a
                    // failing look-up keeps the starting column.
                    try {
                        const Value n = SelectOneValue(shop_.DatabaseName(), "SELECT NPrice FROM CommonSpr WHERE Id = :Id",
                                                       {{"Id", Value(c.IdSpr)}});
                        if (!n.isEmpty() && n.asInt64() > 0) doc->PriceColumn = "CENAPRICE" + std::to_string(n.asInt64());
                    } catch (const std::exception&) {
                    }
                }
            }
            auto unboundPrice = [&] {
                RowPrice p;
                if (!doc->PriceColumn.empty()) p.Cena = goods.GetPrice(move.IdShop, idLabel, doc->PriceColumn);
                if (!retailColumn.empty()) {
                    p.HasCenaR = true;
                    p.CenaR = goods.GetPrice(move.IdShop, idLabel, retailColumn);
                }
                return p;
            };
            const auto ordered = orderRows.find({idLabel, c.IdType, c.IdSpr});
            if (ordered != orderRows.end()) {
                for (const OrderRow& o : ordered->second) {
                    if (b <= 0) break;
                    if (o.Open <= 0) continue;
                    const double f = std::min(b, o.Open);
                    RowPrice p;
                    p.Cena = o.Cena;
                    if (move.UseCena2) {
                        if (o.CenaR > Currency()) {
                            p.HasCenaR = true;
                            p.CenaR = o.CenaR;
                        } else if (!retailColumn.empty()) {
                            p.HasCenaR = true;
                            p.CenaR = goods.GetPrice(move.IdShop, idLabel,
                                                     move.NPriceCena2 >= 1 ? "CenaPrice" + std::to_string(move.NPriceCena2 + 1)
                                                                           : retailColumn);
                        }
                    }
                    writer.addRow(doc->Id, idLabel, f, ed, &koef, p, o.IdDoc, o.IdRow);
                    b -= f;
                }
            }
            // What the orders do not hold goes unbound, priced as an
            // unordered item.
            if (b > 0) writer.addRow(doc->Id, idLabel, b, ed, &koef, unboundPrice(), 0, 0);
        }
    }
    writer.apply();
    announce("Пересчет налогов по документам");
    recalcDocs(shop_, writer.docs(), shop_.UseKartByCell, DocStatus != 1, result.Errors);
    if (DocStatus != 1 && move.WriteToTempKart) {
        announce("Резерв ТМЦ по документам черновикам");
        TShopTempKart& temp = shop_.Service<TShopTempKart>();
        for (const auto& d : writer.docs())
            if (!temp.RebuildForDoc(d->Id, IdSection, 0, move.TypeKart == 2 || move.TypeKart == 3, false, false))
                throw std::runtime_error(temp.LastError);
    }
    tx.commit();
    writer.logInserted();
    for (const auto& d : writer.docs()) result.Ids.push_back(d->Id);
    DocumentsMade = DocumentsMade || !result.Ids.empty();

    if (DocStatus == 1) {
        announce("Изменение статуса документов");
        Moves postMove;
        shop_.ReadMoves(IdMoves, postMove);
        for (const auto& d : writer.docs()) d->Move = &postMove;
        postDocs(shop_, writer.docs(), kShipmentNote, result.Errors);
    }
    return result;
}

// ---------------------------------------------------------- mode 2

TPlannerDocuments TShopInvoicePlaner::MakeSupplierOrders() {
    TProgressForm& progress = Progress();
    startProgress(progress, "Формирование заказов на поставку");
    ProgressClosed closed{progress};
    TqxSqlConnection& conn = shop_.Connection();

    Moves outMove, supplyMove;
    const bool withOut = IdMovesOut > 0 && shop_.ReadMoves(IdMovesOut, outMove);
    shop_.ReadMoves(IdMoves, supplyMove);
    // The customer orders' prices follow the out kind.
    const std::string priceColumn = withOut ? priceColumnOf(shop_, outMove) : std::string();
    const std::string retailColumn = withOut ? retailColumnOf(shop_, outMove) : std::string();

    announce("Открытие запроса: Заказы");
    const WorkingTable table = readWorkingTable(LocalDatabase(), TableName);
    announce("Формирование заказов на поставку");
    progress.SetMaxValue(static_cast<int>(table.rows.size()));

    std::unique_ptr<TShopLabel> ownGoods;
    TShopLabel& goods = goodsOf(shop_, ownGoods);
    const TDateTime today = TDateTime::today();

    TPlannerDocuments result;
    bool anySupply = false;
    for (size_t r = 0; r < table.rows.size() && !anySupply; ++r) anySupply = table.number(r, "KolHandAll2") > 0;

    OwnGlobalTransaction tx(conn);
    DocWriter writer(shop_, *this);
    MadeDoc* supplyOrder = nullptr;
    if (anySupply)
        supplyOrder = &writer.addHeader(supplyMove, today, IdTypeSection, IdSection, IdSupplierTypeOper, IdSupplier, "+",
                                        true, kSupplyNote);
    std::map<std::pair<int, int>, MadeDoc*> orderOf;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        progress.SetPosition(static_cast<int>(r) + 1);
        const int idLabel = static_cast<int>(table.number(r, "IdLabel"));
        const std::string ed = table.text(r, "Ed");
        const double supply = table.number(r, "KolHandAll2");
        if (supply > 0 && supplyOrder) {
            RowPrice p;
            const double dbf = table.number(r, "DBFCena_");
            p.Cena = dbf > 0 ? money(dbf) : goods.GetPrice(IdShop, idLabel, "LastCena_P");
            writer.addRow(supplyOrder->Id, idLabel, supply, ed, nullptr, p, 0, 0);
        }
        if (!withOut) continue;
        for (const TPlannerCustomer& c : Customers) {
            const std::string suffix = CustomerColumns(c);
            // Four decimals: what the table's arithmetic leaves below that is noise.
            const double d = RoundToDigits(4, table.number(r, "KolHand_" + suffix) - table.number(r, "Kol_" + suffix));
            if (d <= 0.0001) continue;
            MadeDoc*& order = orderOf[{c.IdType, c.IdSpr}];
            if (!order)
                order = &writer.addHeader(outMove, today, c.IdType, c.IdSpr, IdTypeSection, IdSection, "-", true, kShipmentNote);
            RowPrice p;
            p.HasSumma = !priceColumn.empty();
            if (!priceColumn.empty())
                p.Cena = outMove.TypeCena1 == 4 || outMove.NPriceCena1 < 1 ? goods.GetPrice(IdShop, idLabel, priceColumn)
                                                                           : money(table.number(r, priceColumn));
            if (!retailColumn.empty()) {
                p.HasCenaR = true;
                p.CenaR = goods.GetPrice(supplyMove.IdShop, idLabel, retailColumn);
            }
            writer.addRow(order->Id, idLabel, d, ed, nullptr, p, 0, 0);
        }
    }
    writer.apply();
    announce("Пересчет налогов по документам");
    recalcDocs(shop_, writer.docs(), false, false, result.Errors);
    tx.commit();
    writer.logInserted();
    for (const auto& d : writer.docs()) result.Ids.push_back(d->Id);
    DocumentsMade = DocumentsMade || !result.Ids.empty();
    if (!anySupply) result.Errors.push_back("Нет количества для заказа поставщику");

    if (DocStatus == 1) {
        announce("Изменение статуса документов");
        postDocs(shop_, writer.docs(), kSupplyNote, result.Errors);
    }
    return result;
}
