// The goods side of the opening balances of a closing: per warehouse section
// the quantity and cost value of every goods item at the new period start,
// the same per batch for the batch objects, and the FIFO remainders still
// open at that day. The steps only read; the writing steps make documents
// from their lists.
//
// Per section three result sets ordered by goods item (opening stock,
// incoming and outgoing sums) are merged with the goods catalogue in one
// pass; the movement statements are prepared once and reopened per section.
// Quantities and sums are added as exact decimals of four places.

#include "closing/ShopSeasonClosing.h"

#include "core/data/CommonSql.h"
#include "core/data/IdList.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/db/Firebird.h"
#include "platform/db/FieldReaders.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {
namespace goodsrest {

// A group of a result set: its goods item (or batch) and its sums.
struct Group {
    int64_t Id = 0;
    std::vector<Currency> Values;
};

// A goods item (or a batch, with its goods item) of the catalogue walk.
struct Item {
    int64_t Id = 0;
    int64_t IdLabel = 0;
    // The VAT rate as the lines show it ("0.00###").
    std::string NDS;
    bool IsService = false;
};

// A warehouse section: a goods object and a record of its kind.
struct Section {
    int IdType = 0;
    std::string Code, Name;
    int IdShop = 0, IdShopCena = 0;
    int64_t IdSpr = 0;
};

// The two numbers of every line, by the value's own digits: the walk writes
// one line per goods item and section, and the general pattern formatter
// reads its pattern again on every call.
// "0.###": at most three decimals.
std::string quantityText(Currency K) { return K.rounded(3, RoundingRule::HalfAwayFromZero).toString(); }
// "0.00###" of an exact four-decimal value: at least two decimals.
std::string costText(Currency S) { return S.raw() % 100 == 0 ? S.toFixed(2) : S.toString(); }

bool zeroAtThree(Currency V) { return V.rounded(3, RoundingRule::HalfAwayFromZero).isZero(); }

// The transaction the steps read in: the run's own while a real run holds
// the connection's global transaction (the balances and the deletions see
// one state of the data), else the connection's read-only one.
qx::db::Transaction& readTransaction(TqxSqlConnection& Connection) {
    if (!Connection.Connected()) Connection.Open();
    return Connection.Transaction(Connection.IsGlobalTransaction ? Connection.GlobalTransDesc.TransactionID
                                                                 : Connection.ReadOnlyTransDesc.TransactionID);
}

// A statement prepared once and reopened per section with new parameters;
// its rows are read whole straight from the cursor, the first column the
// group's id, the others its sums as exact decimals.
class GroupQuery {
public:
    // False with the text of the failure when the statement cannot be
    // prepared (also when a column named by a setting is not in the table:
    // then the statement never reaches the server).
    bool Prepare(TqxSqlConnection& Connection, const std::string& Sql, const std::string& Fault, std::string& Error) {
        conn_ = &Connection;
        if (!Fault.empty()) {
            Error = Fault;
            return false;
        }
        try {
            if (!Connection.Connected()) Connection.Open();
            statement_ = std::make_unique<qx::db::Statement>(Connection.Attachment(), Sql);
        } catch (const std::exception& e) {
            Error = e.what();
            return false;
        }
        return true;
    }
    void Set(std::string_view Name, const qx::db::Value& V) { statement_->set(Name, V); }
    std::vector<Group> Read() {
        std::vector<Group> out;
        qx::db::Cursor c = statement_->open(readTransaction(*conn_));
        while (c.next()) {
            const std::vector<qx::db::Value>& row = c.row();
            Group g;
            g.Id = row[0].isNull() ? 0 : row[0].asInt64();
            g.Values.reserve(row.size() - 1);
            // A null sum reads as 0.
            for (size_t i = 1; i < row.size(); ++i)
                g.Values.push_back(row[i].isNull() ? Currency()
                                                   : qx::db::convertValue(row[i], qx::db::FieldType::Currency, "")
                                                         .get<Currency>());
            out.push_back(std::move(g));
        }
        return out;
    }

private:
    TqxSqlConnection* conn_ = nullptr;
    std::unique_ptr<qx::db::Statement> statement_;
};

// The text of a statement that cannot be prepared, as the run reports it.
std::string prepareError(const char* Name, const std::string& Sql, const std::string& Error) {
    return std::string("Ошибка при подготовке запроса \"") + Name + "\". Текст запроса: " + Sql + "\r" +
           "Текст ошибки: " + Error;
}

// The statement of the incoming or outgoing sums of one section per goods
// item (Doc) or batch (DocByBatch). Columns named by settings are checked
// against the catalogue; one that is not there is named in Fault.
std::string movementSql(TqxSqlConnection& Connection, bool Batch, bool Incoming, const std::string& SebField,
                        const std::vector<std::string>& Extra, std::string& Fault) {
    const std::string table = Batch ? "DocByBatch" : "Doc";
    auto column = [&](const std::string& Name) {
        try {
            return table + "." + CheckedFieldName(Connection, table, Name);
        } catch (const std::invalid_argument& e) {
            if (Fault.empty()) Fault = e.what();
            return table + "." + Name;
        }
    };
    const std::string side = Incoming ? "1" : "2";
    const std::string id = Batch ? "DocByBatch.IdLabelByBatch" : "Doc.IdLabel";
    std::string sql = "SELECT " + id + ", SUM(" + table + ".Kol) AS K";
    if (!Batch) {
        sql += ", SUM(" + column(SebField) + ") AS S";
        sql += Incoming ? ", SUM(COALESCE(Doc.Summa, 0) + COALESCE(Doc.Summa_Nac, 0)) AS S2"
                        : ", SUM(Doc.Summa) AS S2";
    }
    for (size_t n = 0; n < Extra.size(); ++n)
        sql += ", SUM(" + column(Extra[n]) + ") AS SEB" + std::to_string(n + 1);
    sql += "\nFROM Main JOIN " + table + " ON " + table + ".IdDoc = Main.Id\nWHERE Main.IdType" + side +
           " = :IdType AND Main.IdSpr" + side + " = :IdSpr";
    if (Batch) sql += " AND DocByBatch.IdSection = Main.IdSpr" + side;
    sql += " AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 0 AND Main.DateDoc < :Dat\nGROUP BY " + id +
           "\nORDER BY " + id;
    return sql;
}

// The sections of the goods objects, by object and record.
std::vector<Section> readSections(TShop& Shop) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.PacketRecords = 1000;
    q.SetSQL("SELECT Type_oper.Id, Type_oper.Code, Type_oper.Name, Type_oper.IdShop, Type_oper.IdShopCena, "
             "CommonSpr.Id AS IdSpr\nFROM Type_oper JOIN CommonSpr ON CommonSpr.Id_Type = Type_oper.Type_spr\n"
             "WHERE Type_oper.Has_row = 1 AND Type_oper.Status >= 0 AND Type_oper.Type_spr > 0 AND CommonSpr.Id > 0\n"
             "ORDER BY Type_oper.Id, CommonSpr.Id");
    q.open();
    std::vector<Section> out;
    for (; !q.eof(); q.next())
        out.push_back({qx::db::intOf(q.field(0)), Trim(q.field(1).asString()), Trim(q.field(2).asString()),
                       qx::db::intOf(q.field(3)), qx::db::intOf(q.field(4)), q.field(5).asLargeInt()});
    q.close();
    return out;
}

// The goods items (or the batches) in Id order with VAT rate and service flag.
std::vector<Item> readItems(TShop& Shop, bool Batch) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.PacketRecords = 1000;
    q.SetSQL(Batch ? "SELECT LabelByBatch.Id, LabelByBatch.IdLabel, Label.NDS, LabelCategory.IsService\n"
                     "FROM LabelByBatch LEFT JOIN Label ON Label.Id = LabelByBatch.IdLabel\n"
                     "LEFT JOIN LabelCategory ON LabelCategory.Id = Label.IdCategory\nORDER BY LabelByBatch.Id"
                   : "SELECT Label.Id, Label.Id, Label.NDS, LabelCategory.IsService\n"
                     "FROM Label LEFT JOIN LabelCategory ON LabelCategory.Id = Label.IdCategory\nORDER BY Label.Id");
    q.open();
    std::vector<Item> out;
    for (; !q.eof(); q.next())
        out.push_back({q.field(0).asLargeInt(), q.field(1).isNull() ? 0 : q.field(1).asLargeInt(),
                       qx::db::formatNumber("0.00###", q.field(2).asFloat()),
                       !q.field(3).isNull() && q.field(3).asInteger() == 1});
    q.close();
    return out;
}

// A data error: in a real run it stops the step (true); a test run lists
// each text once and goes on.
bool stopAt(TShopSeasonClosing& C, const std::string& Text, std::string& ErrorMessage) {
    ErrorMessage = Text;
    if (!C.IsCheckOnly) return true;
    if (std::find(C.ErrorList.begin(), C.ErrorList.end(), Text) == C.ErrorList.end()) C.ErrorList.push_back(Text);
    return false;
}

// The totals of the groups as a step adds them up, exact. They go into the
// sorted lists in key order when the step ends (also when it stops at an
// error), so that the lists take each new key at their end.
class GroupTotals {
public:
    GroupTotals(TSortedList& Rest, TSortedList* Quantity) : rest_(Rest), quantity_(Quantity) {}
    // Quantity and value of a goods item of a group ("IdShop_IdLabel").
    void AddItem(const std::string& Key, Currency K, Currency S) {
        Item& t = items_[Key];
        t.K += K;
        t.S += S;
    }
    // An additional cost sum ("..._SEBn", "..._SEBBATCHn").
    void AddSum(const std::string& Key, Currency V) { sums_[Key] += V; }
    void Flush() {
        if (items_.empty() && sums_.empty()) return;
        // What an earlier step left in the lists is added to.
        std::map<std::string, std::string> rest, quantity;
        for (int i = 0; i < rest_.Count(); ++i) rest[rest_.NameAt(i)] = rest_.StringAt(i);
        if (quantity_)
            for (int i = 0; i < quantity_->Count(); ++i) quantity[quantity_->NameAt(i)] = quantity_->StringAt(i);
        for (const auto& [key, t] : items_) {
            const std::string old = rest[key];
            const size_t comma = old.find(',');
            const Currency K = Currency::parse(old.substr(0, comma)).value_or(Currency()) + t.K;
            const Currency S =
                (comma == std::string::npos ? Currency()
                                            : Currency::parse(old.substr(comma + 1)).value_or(Currency())) +
                t.S;
            rest[key] = quantityText(K) + "," + S.toString();
            quantity[key] = quantityText(K);
        }
        for (const auto& [key, v] : sums_) rest[key] = (Currency::parse(rest[key]).value_or(Currency()) + v).toString();
        rest_.Clear();
        rest_.SetCapacity(static_cast<int>(rest.size()));
        for (const auto& [key, v] : rest) rest_.SetString(key, v);
        if (quantity_) {
            quantity_->Clear();
            quantity_->SetCapacity(static_cast<int>(quantity.size()));
            for (const auto& [key, v] : quantity) quantity_->SetString(key, v);
        }
        items_.clear();
        sums_.clear();
    }

private:
    struct Item {
        Currency K, S;
    };
    TSortedList& rest_;
    TSortedList* quantity_;
    std::map<std::string, Item> items_;
    std::map<std::string, Currency> sums_;
};

// One section's walk of the catalogue, shared by the goods and the batch step.
class SectionWalk {
public:
    SectionWalk(TShopSeasonClosing& C, const Section& S, std::string& Error) : c_(C), s_(S), error_(Error) {
        plus_ = C.MovesOf(std::to_string(S.IdType));
        red_ = C.MovesOf("RED_" + std::to_string(S.IdType));
    }
    // Passes the groups of a list that lie before Id; one with an id that
    // names nothing is an error. False when the step must stop.
    bool PassBefore(const std::vector<Group>& List, size_t& Pos, int64_t Id, const char* Unknown) {
        for (; Pos < List.size() && List[Pos].Id < Id; ++Pos)
            if (List[Pos].Id > 0 && stopAt(c_, Unknown + std::to_string(List[Pos].Id), error_)) return false;
        return true;
    }
    // The kinds of movement of a balance of K: false when the step must stop.
    bool CheckKinds(Currency K) {
        const std::string head = "Для объекта учета ТМЦ " + s_.Code + " " + s_.Name + " ";
        if (K > Currency() && plus_ == 0)
            return !stopAt(c_, head + "не указан вид движения <Остатки на начало периода>", error_);
        if (K < Currency() && red_ == 0)
            return !stopAt(c_, head + "не указан вид движения <Остатки на начало периода> для <красных> остатков",
                           error_);
        return true;
    }

private:
    TShopSeasonClosing& c_;
    const Section& s_;
    std::string& error_;
    int plus_ = 0, red_ = 0;
};

} // namespace goodsrest
} // namespace

bool TShopSeasonClosing::CalcGoodQuantity(std::string& ErrorMessage) {
    using namespace goodsrest;
    ErrorMessage.clear();
    GoodRestList.clear();
    // A second run (scripts call the step by name) gives the same totals.
    GroupRestList.Clear();
    GroupQuantityList.Clear();
    FifoRestList.clear();
    TqxSqlConnection& conn = shop_.Connection();
    const qx::db::Value date(NewSeasonDate);

    GroupQuery in, out, stock;
    for (bool incoming : {true, false}) {
        std::string fault, error;
        const std::string sql = movementSql(conn, false, incoming, incoming ? FieldSummaSebIn : FieldSummaSebOut,
                                            incoming ? SebFieldsIn : SebFieldsOut, fault);
        if (!(incoming ? in : out).Prepare(conn, sql, fault, error)) {
            ErrorMessage = prepareError(incoming ? "Приход" : "Расход", sql, error);
            ErrorList.push_back(ErrorMessage);
            return false;
        }
        (incoming ? in : out).Set("Dat", date);
    }
    std::string stockError;
    if (!stock.Prepare(conn,
                       "SELECT Kart.IdLabel, Kart.Kol0, LabelCena.Cena_P0 FROM Kart\n"
                       "LEFT JOIN LabelCena ON LabelCena.IdLabel = Kart.IdLabel AND LabelCena.IdShop = :IdShopCena\n"
                       "WHERE Kart.IdSection = :IdSpr AND Kart.Kol0 <> 0\nORDER BY Kart.IdLabel",
                       "", stockError))
        throw std::runtime_error(stockError);

    const std::vector<Item> items = readItems(shop_, false);
    const std::vector<Section> sections = readSections(shop_);
    const size_t extra = SebFieldsIn.size();
    TProgressForm& progress = Progress();
    progress.SetMaxValue(static_cast<int>(items.size() * sections.size()));
    progress.SetStepPositionRefresh(10000);
    int position = 0;

    static const char* const kUnknown[3] = {"В картотеке обнаружен несуществующий IdLabel=",
                                            "В приходных документах обнаружен несуществующий IdLabel=",
                                            "В расходных документах обнаружен несуществующий IdLabel="};
    GroupTotals totals(GroupRestList, &GroupQuantityList);
    const bool done = [&] {
        for (const Section& s : sections) {
            const qx::db::Value type(s.IdType), spr(s.IdSpr);
            in.Set("IdType", type);
            in.Set("IdSpr", spr);
            out.Set("IdType", type);
            out.Set("IdSpr", spr);
            stock.Set("IdSpr", spr);
            stock.Set("IdShopCena", qx::db::Value(s.IdShopCena));
            // Opening stock as quantity and value at the group's opening price.
            std::vector<Group> lists[3] = {stock.Read(), in.Read(), out.Read()};
            for (Group& g : lists[0]) g.Values = {g.Values[0], g.Values[0] * g.Values[1]};
            if (lists[0].empty() && lists[1].empty() && lists[2].empty()) {
                position += static_cast<int>(items.size());
                progress.SetPosition(position);
                continue;
            }
            SectionWalk walk(*this, s, ErrorMessage);
            std::vector<std::string> lines;
            size_t pos[3] = {0, 0, 0};
            const std::string group = std::to_string(s.IdShop) + "_";
            for (const Item& item : items) {
                progress.SetPosition(++position);
                for (int k = 0; k < 3; ++k)
                    if (!walk.PassBefore(lists[k], pos[k], item.Id, kUnknown[k])) return false;
                Currency K, S, S2;
                std::vector<Currency> seb(extra);
                int matched = 0;
                for (; pos[0] < lists[0].size() && lists[0][pos[0]].Id == item.Id; ++pos[0]) {
                    K += lists[0][pos[0]].Values[0];
                    S += lists[0][pos[0]].Values[1];
                }
                for (int k = 1; k < 3; ++k)
                    for (; pos[k] < lists[k].size() && lists[k][pos[k]].Id == item.Id; ++pos[k]) {
                        const std::vector<Currency>& v = lists[k][pos[k]].Values;
                        // Incoming adds, outgoing takes away.
                        const int64_t sign = k == 1 ? 1 : -1;
                        K += v[0] * sign;
                        S += v[1] * sign;
                        S2 += v[2] * sign;
                        for (size_t n = 0; n < extra; ++n) seb[n] += v[3 + n] * sign;
                        ++matched;
                    }
                if (item.IsService) K = Currency();
                const std::string key = group + std::to_string(item.Id);
                // An item that moved in the period keeps its line, even at zero.
                if (!(K.rounded(3, RoundingRule::HalfEven).isZero() && S.isZero() && S2.isZero() && matched == 0)) {
                    if (!walk.CheckKinds(K)) return false;
                    lines.push_back(std::to_string(item.Id) + "=" + quantityText(K) + "," +
                                    costText(S) + "," +
                                    item.NDS);
                    totals.AddItem(key, K, S);
                }
                for (size_t n = 0; n < extra; ++n)
                    if (!zeroAtThree(seb[n])) totals.AddSum(key + "_SEB" + std::to_string(n + 1), seb[n]);
            }
            // Ids above the largest goods item name nothing either.
            for (int k = 0; k < 3; ++k)
                if (!walk.PassBefore(lists[k], pos[k], INT64_MAX, kUnknown[k])) return false;
            if (!lines.empty()) GoodRestList.push_back({std::to_string(s.IdSpr), std::move(lines)});
        }
        return true;
    }();
    totals.Flush();
    return done;
}

bool TShopSeasonClosing::CalcGoodQuantityByBatch(std::string& ErrorMessage) {
    using namespace goodsrest;
    ErrorMessage.clear();
    BatchRestList.clear();
    if (Trim(ListTypeOperBatch).empty()) return true;
    TqxSqlConnection& conn = shop_.Connection();
    const qx::db::Value date(NewSeasonDate);

    GroupQuery in, out;
    for (bool incoming : {true, false}) {
        std::string fault, error;
        const std::string sql =
            movementSql(conn, true, incoming, "", incoming ? BatchSebFieldsIn : BatchSebFieldsOut, fault);
        if (!(incoming ? in : out).Prepare(conn, sql, fault, error)) {
            ErrorMessage = prepareError(incoming ? "Приход" : "Расход", sql, error);
            ErrorList.push_back(ErrorMessage);
            return false;
        }
        (incoming ? in : out).Set("Dat", date);
    }
    const std::vector<Item> batches = readItems(shop_, true);
    std::vector<Section> sections = readSections(shop_);
    std::erase_if(sections, [&](const Section& s) { return !IdInCommaList(s.IdType, ListTypeOperBatch); });
    const size_t extra = BatchSebFieldsIn.size();
    TProgressForm& progress = Progress();
    progress.SetMaxValue(static_cast<int>(batches.size() * sections.size()));
    progress.SetStepPositionRefresh(10000);
    int position = 0;

    static const char* const kUnknown[2] = {"В приходных документах обнаружен несуществующий IdLabelByBatch=",
                                            "В расходных документах обнаружен несуществующий IdLabelByBatch="};
    GroupTotals totals(GroupRestList, nullptr);
    const bool done = [&] {
        for (const Section& s : sections) {
            const qx::db::Value type(s.IdType), spr(s.IdSpr);
            for (GroupQuery* q : {&in, &out}) {
                q->Set("IdType", type);
                q->Set("IdSpr", spr);
            }
            const std::vector<Group> lists[2] = {in.Read(), out.Read()};
            if (lists[0].empty() && lists[1].empty()) {
                position += static_cast<int>(batches.size());
                progress.SetPosition(position);
                continue;
            }
            SectionWalk walk(*this, s, ErrorMessage);
            std::vector<std::string> lines;
            size_t pos[2] = {0, 0};
            const std::string group = std::to_string(s.IdShop) + "_";
            for (const Item& batch : batches) {
                progress.SetPosition(++position);
                for (int k = 0; k < 2; ++k)
                    if (!walk.PassBefore(lists[k], pos[k], batch.Id, kUnknown[k])) return false;
                Currency K;
                std::vector<Currency> seb(extra);
                int matched = 0;
                for (int k = 0; k < 2; ++k)
                    for (; pos[k] < lists[k].size() && lists[k][pos[k]].Id == batch.Id; ++pos[k]) {
                        const std::vector<Currency>& v = lists[k][pos[k]].Values;
                        K += k == 0 ? v[0] : -v[0];
                        for (size_t n = 0; n < extra; ++n) seb[n] += k == 0 ? v[1 + n] : -v[1 + n];
                        ++matched;
                    }
                if (batch.IsService) K = Currency();
                if (!K.rounded(3, RoundingRule::HalfEven).isZero() || matched > 0) {
                    if (!walk.CheckKinds(K)) return false;
                    lines.push_back(std::to_string(batch.Id) + "=" + std::to_string(batch.IdLabel) + "," +
                                    quantityText(K) + "," + batch.NDS);
                }
                for (size_t n = 0; n < extra; ++n)
                    if (!zeroAtThree(seb[n]))
                        totals.AddSum(group + std::to_string(batch.Id) + "_SEBBATCH" + std::to_string(n + 1), seb[n]);
            }
            for (int k = 0; k < 2; ++k)
                if (!walk.PassBefore(lists[k], pos[k], INT64_MAX, kUnknown[k])) return false;
            if (!lines.empty()) BatchRestList.push_back({std::to_string(s.IdSpr), std::move(lines)});
        }
        return true;
    }();
    totals.Flush();
    return done;
}

bool TShopSeasonClosing::CalcGoodQuantityByFifo(std::string& ErrorMessage) {
    ErrorMessage.clear();
    FifoRestList.clear();
    if (!SaveCalcSum0) return true;
    TqxSqlConnection& conn = shop_.Connection();
    TcsViewQuery groups;
    groups.SetSQLConnection(&conn);
    groups.SetSQL("SELECT Id, Name FROM Shops ORDER BY Id");
    groups.open();
    std::vector<std::pair<int, std::string>> shops;
    for (; !groups.eof(); groups.next())
        shops.emplace_back(qx::db::intOf(groups.field(0)), Trim(groups.field(1).asString()));
    groups.close();

    // Received before the new start by a period document, issued from it on
    // by a posted document of the new period.
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.PacketRecords = 1000;
    q.SetSQL("SELECT CalcSum0.IdLabel, CalcSum0.IdRowIn, CalcSum0.CenaIn, SUM(CalcSum0.Kol) AS Kol\n"
             "FROM CalcSum0 JOIN Doc ON Doc.Id = CalcSum0.IdRowIn JOIN Main MainIn ON MainIn.Id = Doc.IdDoc\n"
             "JOIN Main MainOut ON MainOut.Id = CalcSum0.IdDocOut\n"
             "WHERE CalcSum0.IdShop = :IdShop AND CalcSum0.DateDocIn < :Dat AND CalcSum0.DateDocOut >= :Dat\n"
             "AND MainIn.Status+0 > 0 AND MainIn.IsInvoice+0 = 0 AND MainIn.DateDoc < :Dat\n"
             "AND MainOut.Status+0 > 0 AND MainOut.IsInvoice+0 = 0 AND MainOut.DateDoc >= :Dat\n"
             "GROUP BY CalcSum0.IdLabel, CalcSum0.IdRowIn, CalcSum0.CenaIn\n"
             "ORDER BY CalcSum0.IdLabel, CalcSum0.IdRowIn");
    q.ParamByName("Dat") = qx::db::Value(NewSeasonDate);
    for (const auto& [idShop, name] : shops) {
        ShowProgressLine("Чтение данных по себестоимости. " + name);
        q.ParamByName("IdShop") = qx::db::Value(idShop);
        q.open();
        if (!q.Prepared()) q.Prepare();
        for (; !q.eof(); q.next()) {
            const std::string key = std::to_string(idShop) + "_" + std::to_string(q.field(0).asLargeInt());
            FifoRestList[key].push_back(qx::db::formatNumber("0.#####", q.field(3).asFloat()) + "," +
                                        qx::db::floatText(q.field(2).asFloat()) + "," +
                                        std::to_string(q.field(1).asLargeInt()));
        }
        q.close();
    }
    return true;
}

void RegisterSeasonClosingGoodsWorks() {
    std::map<int, TSeasonClosingStepWork>& works = SeasonClosingStepWorks();
    works[2] = [](TShopSeasonClosing& C, std::string& E) { return C.CalcGoodQuantity(E); };
    works[3] = [](TShopSeasonClosing& C, std::string& E) { return C.CalcGoodQuantityByBatch(E); };
    works[4] = [](TShopSeasonClosing& C, std::string& E) { return C.CalcGoodQuantityByFifo(E); };
}
