// Saving the rows of a goods document (TShopDoc::WriteDocRow): rows,
// removed rows, dependent records and header totals in one transaction,
// then what follows the commit.

#include "documents/ShopDocSave.h"
#include "documents/DocumentSettings.h"
#include "documents/DocSplitByOwner.h"
#include "documents/DocumentsSchema.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocSaveParts.h"

#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "costing/ModelCalc.h"
#include "documents/DocRowModel.h"
#include "goods/ShopLabel.h"
#include "platform/os/NameValue.h"
#include "ui/base/WaitMessage.h"
#include "platform/db/DataSet.h"
#include "platform/db/Firebird.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"
#include "platform/db/Value.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <stdexcept>

namespace {

// One register for the whole process, shared by the two functions below. The slot is made at first
// use and is empty until a register is set.
std::shared_ptr<TDocCashRegister>& cashRegisterSlot() {
    static std::shared_ptr<TDocCashRegister> slot;
    return slot;
}

// A failure that ends the save with its message (shown already or to be
// shown by the caller).
struct SaveRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// Hands the former register back, so a caller can put it in place again afterwards. An empty
// pointer takes the register away, and finishReceipt then works without one.
std::shared_ptr<TDocCashRegister> SetDocCashRegister(std::shared_ptr<TDocCashRegister> Register) {
    std::shared_ptr<TDocCashRegister> previous = std::move(cashRegisterSlot());
    cashRegisterSlot() = std::move(Register);
    return previous;
}

std::shared_ptr<TDocCashRegister> DocCashRegister() { return cashRegisterSlot(); }

TDocSaveState& DocSaveState(TShop& Shop) { return Shop.Service<TDocSaveState>(); }

// ---------------------------------------------------------------- local rows

namespace docsave {

namespace {

using NameMap = std::unordered_map<std::string, size_t, TNameHash, std::equal_to<>>;
constexpr size_t kNoColumn = static_cast<size_t>(-1);

// The names asked of a row are a few dozen columns, asked for every row of a
// large document: each is folded once.
const std::string& foldedColumnName(std::string_view Name) {
    // Each thread has its own cache, so no lock is needed. The returned reference stays good while
    // the cache grows, because an unordered_map does not move its elements and nothing is erased
    // here.
    thread_local std::unordered_map<std::string, std::string, TNameHash, std::equal_to<>> folded;
    auto it = folded.find(Name);
    if (it == folded.end()) it = folded.emplace(std::string(Name), UpperCaseRus(Name)).first;
    return it->second;
}

} // namespace

// The column names of one dataset, shared by all rows read from it so that a row carries just its
// values. A name is looked for in three steps: by its address in recent, by its text as asked, and
// last by its upper-case form. Misses are remembered too.
struct TLocalRow::Columns {
    NameMap folded;          // upper-case name -> position
    std::vector<size_t> slotOf;  // a field of the table -> its position
    mutable NameMap asked;   // a name as asked -> position (kNoColumn: none)

    // The names are mostly the same literals asked again for every row: a
    // name asked from the same place is found by its address first (its
    // text is still compared, a temporary may reuse an address).
    struct Recent {
        const char* at = nullptr;
        std::string name;
        size_t pos = kNoColumn;
    };
    mutable std::array<Recent, 128> recent;

    size_t at(std::string_view Name) const {
        // Two names may fall on the same of the 128 places. The later one then replaces the
        // earlier, which costs a slower lookup next time but does not give a wrong position, since
        // address and text are both compared.
        Recent& r = recent[(reinterpret_cast<std::uintptr_t>(Name.data()) >> 3) % recent.size()];
        if (r.at == Name.data() && r.name == Name) return r.pos;
        size_t pos;
        if (auto it = asked.find(Name); it != asked.end()) {
            pos = it->second;
        } else {
            auto f = folded.find(foldedColumnName(Name));
            pos = f == folded.end() ? kNoColumn : f->second;
            asked.emplace(std::string(Name), pos);
        }
        r.at = Name.data();
        r.name.assign(Name);
        r.pos = pos;
        return pos;
    }
};

TLocalRow TLocalRow::read(const qx::db::DataSet& Rows) {
    std::shared_ptr<Columns> own;
    return read(Rows, own);
}

// Shared is filled by the first row and used again by the next ones. Only the number of fields is
// compared, so the caller has to pass the same Shared for rows of one dataset and start with an
// empty one for another.
TLocalRow TLocalRow::read(const qx::db::DataSet& Rows, std::shared_ptr<Columns>& Shared) {
    const int n = Rows.fieldCount();
    if (!Shared || Shared->slotOf.size() != static_cast<size_t>(n)) {
        Shared = std::make_shared<Columns>();
        // emplace keeps the first position of a repeated name. With columns A, B, A the second A
        // is directed to position 0, and since values are stored in field order below, its value
        // replaces that of the first.
        for (int i = 0; i < n; ++i) Shared->folded.emplace(foldedColumnName(Rows.field(i).name()), static_cast<size_t>(i));
        // A name that stands twice keeps the value of its last column.
        for (int i = 0; i < n; ++i) Shared->slotOf.push_back(Shared->folded.at(foldedColumnName(Rows.field(i).name())));
    }
    TLocalRow r;
    r.columns_ = Shared;
    r.values_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r.values_[Shared->slotOf[static_cast<size_t>(i)]] = Rows.field(i).value();
    return r;
}

// Values in extra_ hide the columns of the same name. The pointer leads into the row itself and is
// meant to be used at once, before the row is changed or moved. Null means that the row has no
// such name, while a column holding a null value still has a slot.
const qx::db::Value* TLocalRow::slot(std::string_view Name) const {
    if (!extra_.empty()) {
        auto it = extra_.find(foldedColumnName(Name));
        if (it != extra_.end()) return &it->second;
    }
    if (!columns_) return nullptr;
    const size_t pos = columns_->at(Name);
    return pos == kNoColumn || pos >= values_.size() ? nullptr : &values_[pos];
}

bool TLocalRow::has(std::string_view Name) const { return slot(Name) != nullptr; }

// Treats a null value like a missing column. The typed getters below are built on this, which is
// why they give zero or an empty text in both cases. Use has() to tell whether the column exists.
const qx::db::Value* TLocalRow::find(std::string_view Name) const {
    const qx::db::Value* v = slot(Name);
    return !v || v->isNull() ? nullptr : v;
}

Currency TLocalRow::money(std::string_view Name) const {
    const qx::db::Value* v = find(Name);
    return v ? Currency::fromRaw(v->asScaled4()) : Currency();
}

double TLocalRow::num(std::string_view Name) const {
    const qx::db::Value* v = find(Name);
    return v ? v->asNumber() : 0;
}

// A text is trimmed and read as an integer, while a number is rounded to the nearest one with
// halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int TLocalRow::integer(std::string_view Name) const {
    const qx::db::Value* v = find(Name);
    if (!v) return 0;
    if (v->is<std::string>()) return StrToIntSafe(Trim(v->asString()));
    return static_cast<int>(std::llround(v->asNumber()));
}

std::string TLocalRow::text(std::string_view Name) const {
    const qx::db::Value* v = find(Name);
    return v ? v->asString() : std::string();
}

qx::db::Value TLocalRow::value(std::string_view Name) const {
    const qx::db::Value* v = find(Name);
    return v ? *v : qx::db::Value::null();
}

// Overwrites the column in place when the row has it, otherwise the value goes to extra_. Once
// extra_ holds something, later values go there as well. They are still the ones found, because
// slot() looks in extra_ first.
void TLocalRow::set(std::string_view Name, qx::db::Value Value) {
    if (extra_.empty() && columns_) {
        const size_t pos = columns_->at(Name);
        if (pos != kNoColumn && pos < values_.size()) {
            values_[pos] = std::move(Value);
            return;
        }
    }
    extra_[foldedColumnName(Name)] = std::move(Value);
}

// Reads the dataset into memory and returns the rows in the order of IdRow. Each is called while
// the dataset still stands on the row, so it can use the live record and change the copy. Bound
// controls are switched off during the pass and on again also when something throws.
std::vector<TLocalRow> readRows(qx::db::DataSet& Rows, const std::function<void(const qx::db::DataSet&, TLocalRow&)>& Each) {
    std::vector<TLocalRow> read;
    if (!Rows.active()) Rows.open();
    Rows.disableControls();
    std::shared_ptr<TLocalRow::Columns> columns;
    try {
        for (Rows.first(); !Rows.eof(); Rows.next()) {
            read.push_back(TLocalRow::read(Rows, columns));
            if (Each) Each(Rows, read.back());
        }
    } catch (...) {
        Rows.enableControls();
        throw;
    }
    Rows.enableControls();
    std::vector<std::pair<int, size_t>> order;
    order.reserve(read.size());
    // The key is looked up once for a row, then light pairs are sorted instead of whole rows. The
    // sort is stable, so rows that still have IdRow 0 keep their entry order: 7, 0, 3, 0 becomes
    // the two zeros as entered, then 3 and 7.
    for (size_t i = 0; i < read.size(); ++i) order.emplace_back(read[i].integer("IdRow"), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TLocalRow> rows;
    rows.reserve(read.size());
    for (const auto& [key, i] : order) rows.push_back(std::move(read[i]));
    return rows;
}

// Keeps the amount a money value inside the Value. keepsStoredValue relies on that kind when it
// compares an amount with a stored one.
qx::db::Value moneyValue(Currency c) { return c; }

// ---------------------------------------------------------------- statements

TcsViewQuery& TSaveContext::statement(const std::string& Sql) {
    std::unique_ptr<TcsViewQuery>& slot = statements[Sql];
    if (!slot) {
        slot = std::make_unique<TcsViewQuery>();
        slot->SetSQLConnection(&conn);
        slot->SetSQL(Sql);
        slot->Prepare();
    }
    return *slot;
}

// The result is the count of rows touched. Callers use it as a check: a locking update of the
// header that does not give 1 means the document is no longer a draft.
int64_t TSaveContext::exec(const std::string& Sql, const TParams& Params) {
    TcsViewQuery& q = statement(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// For short lookups repeated during the save: the statement is kept, and the first row is copied
// out. No row gives an empty optional, while a row holding a null still counts as found. A global
// transaction has to be open.
std::optional<std::vector<qx::db::Value>> TSaveContext::firstRow(const std::string& Sql, const TParams& Params) {
    std::unique_ptr<qx::db::Statement>& slot = rowStatements[Sql];
    if (!slot) slot = std::make_unique<qx::db::Statement>(conn.Attachment(), Sql);
    qx::db::Statement& st = *slot;
    for (const auto& [name, value] : Params) st.set(name, value);
    // Inside the save's transaction, which is open for all of it.
    qx::db::Cursor cursor = st.open(conn.Transaction(conn.GlobalTransDesc.TransactionID));
    if (!cursor.next()) return std::nullopt;
    return cursor.row();
}

// Makes a new query for each call, and the caller owns it. Several results may therefore be open
// at the same time, which the shared queries of statement() do not allow.
std::unique_ptr<TcsViewQuery> TSaveContext::select(const std::string& Sql, const TParams& Params) {
    auto q = std::make_unique<TcsViewQuery>();
    q->SetSQLConnection(&conn);
    q->SetSQL(Sql);
    for (const auto& [name, value] : Params) q->ParamByName(name) = value;
    q->open();
    return q;
}

// Uses the goods service of the shop when there is one. Otherwise the save makes its own at first
// need and keeps it for later calls.
TShopLabel& TSaveContext::goods() {
    if (shop.ShopLabel) return *shop.ShopLabel;
    if (!ownGoods) {
        ownGoods = std::make_unique<TShopLabel>(shop.DatabaseName());
        ownGoods->Shop = &shop;
        ownGoods->Init();
    }
    return *ownGoods;
}

// The remembered price is dropped before the new one is written, so the next lastPurchasePrice
// call reads the database again. Prices set past these two methods would leave an old value in the
// cache.
bool TSaveContext::setLastPurchasePrice(int IdShop, int IdLabel, Currency Value, int IdCurrency, TDateTime Date,
                                        std::string_view Remark) {
    lastPurchase.erase(IdLabel);
    return goods().SetLastPurchasePrice(IdShop, IdLabel, Value, IdCurrency, Date, Remark);
}

bool TSaveContext::setPriceAndRecalc(int IdShop, int IdLabel, std::string_view FieldName, Currency Value,
                                     TDateTime Date, std::string_view Remark) {
    lastPurchase.erase(IdLabel);
    return goods().SetPriceAndRecalc(IdShop, IdLabel, FieldName, Value, Date, Remark);
}

// Asks the catalogue once for a table and then answers from memory. Catalogue names are padded
// with spaces, hence the TRIM. A table that does not exist gives an empty set.
const std::set<std::string>& TSaveContext::tableColumns(const std::string& Table) {
    auto it = columns.find(Table);
    if (it != columns.end()) return it->second;
    std::set<std::string> names;
    auto q = select("SELECT TRIM(RDB$FIELD_NAME) AS F FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T",
                    {{"T", qx::db::Value(UpperCaseRus(Table))}});
    for (; !q->eof(); q->next()) names.insert(UpperCaseRus(q->fieldByName("F").asString()));
    return columns[Table] = std::move(names);
}

namespace {

TStoredColumn storedColumnOf(int Type, int Scale) {
    // The catalogue's type codes.
    constexpr int kSmallInt = 7, kInteger = 8, kFloat = 10, kChar = 14, kBigInt = 16, kDouble = 27, kVarChar = 37;
    using K = TStoredColumn::Kind;
    switch (Type) {
        case kSmallInt:
        case kInteger:
        case kBigInt:
            // The catalogue keeps decimals as a negative scale, so -2 means two decimals. Currency
            // holds four, so an integer type with scale -2 becomes ScaledInteger with 2, while
            // scale -6 falls to the default kind and is not compared with stored values.
            if (Scale == 0) return {K::Integer, 0};
            return Scale >= -4 ? TStoredColumn{K::ScaledInteger, -Scale} : TStoredColumn{};
        case kFloat:
        case kDouble: return Scale == 0 ? TStoredColumn{K::Double, 0} : TStoredColumn{K::ScaledDouble, -Scale};
        case kChar:
        case kVarChar: return {K::Text, 0};
        default: return {};
    }
}

} // namespace

// Reads the document's stored rows in one query, at first need. The values serve the protocol, the
// search for unchanged columns, the removal of missing rows and, through the joined price,
// rowCostPrice. WriteDocRow calls it before writing when it will need the list of rows as it was.
void TSaveContext::loadStored() {
    if (stored.loaded) return;
    stored.loaded = true;
    // A NUMERIC kept as a double is read as the double it is: the money it
    // reads as may hide further decimals that a write would drop.
    std::string list = "d.Id";
    auto q = select("SELECT TRIM(rf.RDB$FIELD_NAME) AS F, f.RDB$FIELD_TYPE AS T, f.RDB$FIELD_SCALE AS S "
                    "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                    "WHERE rf.RDB$RELATION_NAME = 'DOC' AND f.RDB$COMPUTED_BLR IS NULL");
    for (; !q->eof(); q->next()) {
        const std::string name = UpperCaseRus(q->fieldByName("F").asString());
        // The name goes into the SQL text unquoted, so a column with an unusual name is left out.
        // writeRow then finds no stored value for it and writes it in any case.
        if (!qx::db::isPlainIdentifier(name) || stored.index.count(name)) continue;
        const TStoredColumn col = storedColumnOf(q->fieldByName("T").isNull() ? 0 : q->fieldByName("T").asInteger(),
                                                 q->fieldByName("S").isNull() ? 0 : q->fieldByName("S").asInteger());
        if (col.kind == TStoredColumn::Kind::Other) continue;
        // Place 0 of the select list is d.Id, so the first column gets 1. This leaves 0 free to
        // mean "not among the stored values", as storedPos uses it, and the column's description
        // is found at index minus 1.
        stored.index[name] = stored.columns.size() + 1;
        stored.columns.push_back(col);
        list += ", " + (col.kind == TStoredColumn::Kind::ScaledDouble ? "CAST(d." + name + " AS DOUBLE PRECISION)" : "d." + name);
    }
    // The last purchase prices of the goods in the document's group come
    // with the rows.
    const auto idLabel = stored.index.find("IDLABEL");
    // The price stands behind the last column: with three columns the row holds the Id at 0, the
    // columns at 1 to 3 and the price at 4.
    const size_t priceAt = stored.columns.size() + 1;
    if (idLabel != stored.index.end()) list += ", lc.LastCena_P";
    qx::db::Statement st(conn.Attachment(),
                         "SELECT " + list + " FROM Doc d" +
                             (idLabel != stored.index.end()
                                  ? " LEFT JOIN LabelCena lc ON lc.IdLabel = d.IdLabel AND lc.IdShop = :IdShop"
                                  : "") +
                             " WHERE d.IdDoc = :IdDoc");
    st.set("IdDoc", qx::db::Value(idDoc));
    if (idLabel != stored.index.end()) st.set("IdShop", qx::db::Value(args ? args->DocMove.IdShop : 0));
    qx::db::Cursor cursor = st.open(conn.Transaction(conn.GlobalTransDesc.TransactionID));
    while (cursor.next()) {
        const std::vector<qx::db::Value>& row = cursor.row();
        if (row.empty() || row[0].isNull()) continue;
        // A goods item without a price is remembered with zero, which spares lastPurchasePrice a
        // query that would find nothing either.
        if (idLabel != stored.index.end() && !row[idLabel->second].isNull())
            lastPurchase[static_cast<int>(row[idLabel->second].asInt64())] =
                row[priceAt].isNull() ? Currency() : Currency::fromRaw(row[priceAt].asScaled4());
        stored.ids.push_back(static_cast<int>(row[0].asInt64()));
        stored.rows[stored.ids.back()] = row;
    }
}

// Gives the row as it was read, or null for an id that is not among the document's stored rows.
const std::vector<qx::db::Value>* TSaveContext::storedRow(int IdRow) {
    loadStored();
    auto it = stored.rows.find(IdRow);
    return it == stored.rows.end() ? nullptr : &it->second;
}

// Describes a column by name, once for a save. The id is its number in the order of first use, and
// writeRow builds the keys of its update statements from these ids.
TWriteColumn& TSaveContext::writeColumn(std::string_view Name) {
    auto it = writeColumns.find(Name);
    if (it == writeColumns.end()) {
        TWriteColumn w;
        w.name = std::string(Name);
        w.id = static_cast<uint16_t>(writeColumns.size());
        w.inDoc = tableColumns("Doc").count(foldedColumnName(Name)) != 0;
        it = writeColumns.emplace(std::string(Name), w).first;
    }
    storedPos(it->second);
    return it->second;
}

size_t TSaveContext::storedPos(TWriteColumn& Column) {
    // Before the stored rows are loaded the position is not known, and that answer must not be
    // kept. The first call after loading looks it up and remembers it, with 0 for a column that is
    // not among the stored ones.
    if (stored.loaded && !Column.storedKnown) {
        Column.storedKnown = true;
        auto at = stored.index.find(foldedColumnName(Column.name));
        Column.storedPos = at == stored.index.end() ? 0 : at->second;
    }
    return Column.storedPos;
}

// Prices of the document's own group come from the rows loaded together with them. Another group,
// or goods not yet stored in the document, are asked for singly. No record or an empty price gives
// zero.
Currency TSaveContext::lastPurchasePrice(int IdLabel, int IdShop) {
    const int docShop = args ? args->DocMove.IdShop : 0;
    if (IdShop == docShop) loadStored();
    if (IdShop == docShop)
        if (auto it = lastPurchase.find(IdLabel); it != lastPurchase.end()) return it->second;
    const auto row = firstRow("SELECT LastCena_P FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                              {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(IdShop)}});
    return row && !(*row)[0].isNull() ? Currency::fromRaw((*row)[0].asScaled4()) : Currency();
}

std::string TSaveContext::headerText(std::string_view Name) const { return Trim(header.text(Name)); }

TDateTime TSaveContext::headerDate() const {
    const qx::db::Value* v = header.find("DateDoc");
    return v ? v->asDateTime() : TDateTime();
}

// The shop of an operation type. An id of 0 or less, an unknown type and an empty IdShop all give
// 0.
int TSaveContext::typeOperShop(int IdType) {
    if (IdType <= 0) return 0;
    TcsViewQuery& q = shop.GetTypeOper(IdType);
    if (q.isEmpty()) return 0;
    const qx::db::Field* f = q.findField("IdShop");
    return f && !f->isNull() ? f->asInteger() : 0;
}

// With isCalcNDSW4Digit the VAT amounts keep four decimals while they are summed, and
// writeHeaderTotals rounds the sums at the end. Without it each amount is rounded here.
Currency TSaveContext::roundVat(Currency Value) const {
    return DocumentSettingsOf(shop).isCalcNDSW4Digit ? RoundMoney4(Value.toDouble()) : RoundMoney(Value);
}

} // namespace docsave

using namespace docsave;

namespace {

// A price by a rounding scheme of the kind of movement; a scheme that
// cannot round leaves the price as it is.
Currency roundByScheme(TShop& Shop, Currency Value, int IdScheme) {
    if (IdScheme <= 0) return Value;
    double v = Value.toDouble();
    std::string error;
    if (!Shop.RoundByScheme(v, IdScheme, error)) return Value;
    return Currency::fromDouble(v);
}

// "0.###"-like text of a number: at most Decimals decimals, no trailing
// zeros.
std::string formatDecimals(double v, int Decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", Decimals, v);
    std::string s = buf;
    // Zeros are stripped only behind a decimal point. Printed with no decimals, 100 has none and
    // must not shrink to 1.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// "0.00###": two to five decimals.
std::string formatTwoToFive(double v) {
    // Starts from the short form and fills up to two decimals: 12 becomes "12.00", 12.5 becomes
    // "12.50", and 1.23456 stays as it is.
    std::string s = formatDecimals(v, 5);
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return s + ".00";
    while (s.size() - dot - 1 < 2) s += '0';
    return s;
}

// The VAT split of an amount by its rate: rates 0, 10, 18 and 20 have a
// bucket, any other rate none.
void addToRateBuckets(TTotalSum& t, double Rate, Currency Base, Currency Vat) {
    // The rate is compared exactly. At rate 0 only the base is kept, since that bucket has no VAT
    // sum. An amount with any other rate is missing from the buckets but still counts in the
    // general totals that the callers add up.
    if (Rate == 0) {
        t.Summa0 += Base;
    } else if (Rate == 10) {
        t.Summa10 += Base;
        t.SummaNDS10 += Vat;
    } else if (Rate == 18) {
        t.Summa18 += Base;
        t.SummaNDS18 += Vat;
    } else if (Rate == 20) {
        t.Summa20 += Base;
        t.SummaNDS20 += Vat;
    }
}

} // namespace

void TShopDoc::ClearTotalSum(TTotalSum& TotalSum) { TotalSum = TTotalSum{}; }

namespace docsave {

// A row's share of the totals.
void addRowToTotals(TSaveContext& c, const TLocalRow& r) {
    TTotalSum& t = *c.totals;
    const Moves& m = c.args->DocMove;
    if (r.integer("IdRowBack") >= 1) t.SummaBackByDoc += r.money("Summa");
    if (m.CalcNDS) {
        // The taxed base is Summa less SummaNP, and with NalogFromCena2 also Summa_Nac: 100 less 5
        // plus 20 gives 115 in the bucket of the row's rate.
        Currency base = r.money("Summa") - r.money("SummaNP");
        if (m.NalogFromCena2) base += r.money("Summa_Nac");
        addToRateBuckets(t, r.num("NDS"), c.roundVat(base), c.roundVat(r.money("SummaNDS")));
    }
    // Rounded row by row before adding, as writeRow rounds the same amounts when it stores them.
    // The header total then equals the sum of the stored rows.
    t.Summa += RoundMoney(r.money("Summa"));
    t.Summa2 += RoundMoney(r.money("Summa_Nac"));
    t.SummaV += r.money("SummaV");
    t.SummaNP += RoundMoney(r.money("SummaNP"));
    t.SummaNDS += RoundMoney(r.money("SummaNDS"));
    if (m.IsInvoice) {
        t.KolInvoice += r.num("Kol");
        // What remains to be paid leaves out the quantity no longer actual: a price of 5 for 10
        // pieces, 2 of them not actual, gives 40.
        t.SummaInvoiceToOpl += Currency::fromDouble(r.money("Cena").toDouble() * (r.num("Kol") - r.num("KolNoActual")));
    }
    t.KolInvoiceOut += r.num("KolInvoiceOut");
    t.KolNoActual += r.num("KolNoActual");
    t.CountRow += 1;
    t.Kol += r.num("Kol");
    t.InputKolLarge += r.num("InputKolLarge");
    t.InputKol += r.num("InputKol");
    if (r.money("Cena") == Currency()) t.ZeroPriceRows += 1;
}

// A cost line's share of the totals.
void addCostToTotals(TSaveContext& c, const TLocalRow& z) {
    TTotalSum& t = *c.totals;
    const Moves& m = c.args->DocMove;
    t.SumZ += z.money("summa");
    // The cost sum is kept in SumZ in each case, but enters the document total only when UseZatrat
    // is exactly 1. Other values above 0 still have their lines stored by writeCosts.
    if (m.UseZatrat == 1) t.Summa += z.money("summa");
    if (m.CalcNDS) {
        t.SummaNDS += z.money("SummaNDS");
        t.SummaNDS_Z += z.money("SummaNDS");
        addToRateBuckets(t, z.num("NDS"), RoundMoney(z.money("summa")), RoundMoney(z.money("SummaNDS")));
    }
}

} // namespace docsave

namespace {

// A stored column's value as a plain select of it reads it.
qx::db::Value storedAsRead(TSaveContext& c, const std::vector<qx::db::Value>& Row, const std::string& Column) {
    const size_t at = c.stored.index.at(Column);
    const qx::db::Value& v = Row[at];
    const TStoredColumn& col = c.stored.columns[at - 1];
    if (v.isNull() || col.kind != TStoredColumn::Kind::ScaledDouble) return v;
    // loadStored reads such a column as the bare double, which may carry more decimals than the
    // column declares. Here it is brought to the declared scale: 12.3456 with scale 2 becomes 1235
    // hundredths, that is 12.35.
    return qx::db::Value(qx::db::moneyOfScaled(std::llround(v.asNumber() * std::pow(10.0, col.scale)), col.scale));
}

// Whether writing Next leaves the stored value as it is. Only values that
// travel in the column's own kind are compared; any other counts as a change.
bool keepsStoredValue(const TStoredColumn& Column, const qx::db::Value& Stored, const qx::db::Value& Next) {
    // Null equals null alone. A null that is to become 0, or a 0 that is to become null, counts as
    // a change and is written.
    if (Stored.isNull() || Next.isNull()) return Stored.isNull() && Next.isNull();
    using K = TStoredColumn::Kind;
    switch (Column.kind) {
        case K::Integer: return Next.is<int64_t>() && Stored.is<int64_t>() && Next.get<int64_t>() == Stored.get<int64_t>();
        case K::Double: return Next.is<double>() && Stored.is<double>() && Next.get<double>() == Stored.get<double>();
        case K::ScaledDouble:
            // Money goes to such a column as its raw count over ten thousand.
            return Next.is<Currency>() && Stored.is<double>() &&
                   static_cast<double>(Next.get<Currency>().raw()) / 10000.0 == Stored.get<double>();
        case K::ScaledInteger:
            return Next.is<Currency>() && Stored.is<Currency>() && Next.get<Currency>() == Stored.get<Currency>();
        case K::Text:
            return Next.is<std::string>() && Stored.is<std::string>() && Next.get<std::string>() == Stored.get<std::string>();
        case K::Other: return false;
    }
    return false;
}

// The protocol of a stored row before it changes or goes.
void logStoredRow(TSaveContext& c, int IdRow, int IdAction, const char* Before) {
    // Has to run before the row is changed or deleted, because it notes the old quantity and sum.
    // It does nothing when the row protocol is switched off or no user is set. The values come
    // from the loaded rows when both columns are there, otherwise from a query. A row that is not
    // found leaves no entry.
    if (!DocumentSettingsOf(c.shop).DoProtokolDocRow || !c.shop.User) return;
    std::optional<std::vector<qx::db::Value>> row;
    if (const std::vector<qx::db::Value>* stored = c.storedRow(IdRow);
        stored && c.stored.index.count("KOL") && c.stored.index.count("SUMMA"))
        row = std::vector<qx::db::Value>{storedAsRead(c, *stored, "KOL"), storedAsRead(c, *stored, "SUMMA")};
    else
        row = c.firstRow("SELECT Kol, Summa FROM Doc WHERE Id = :Id", {{"Id", qx::db::Value(IdRow)}});
    if (!row) return;
    const double kol = (*row)[0].isNull() ? 0 : (*row)[0].asNumber();
    const Currency summa = Currency::fromRaw((*row)[1].isNull() ? 0 : (*row)[1].asScaled4());
    const std::string note =
        std::string(Before) + formatDecimals(kol, 3) + ", " + "Сумма = " + formatTwoToFive(summa.toDouble());
    c.shop.User->WriteDocAction(c.idDoc, IdRow, IdAction, "Doc", note, 0);
}

// Removes a stored row of the document with what hangs on it.
void deleteStoredRow(TSaveContext& c, int IdRow) {
    // The batch and cell records go first, the row they refer to last. The document id stands in
    // each condition, so an id belonging to another document removes nothing. At the end the
    // context is told to forget the row.
    c.exec("DELETE FROM DocByBatch WHERE IdDoc = :IdDoc AND IdRowDoc = :Id",
           {{"IdDoc", qx::db::Value(c.idDoc)}, {"Id", qx::db::Value(IdRow)}});
    c.exec("DELETE FROM DocByCell WHERE IdDoc = :IdDoc AND IdRowDoc = :Id",
           {{"IdDoc", qx::db::Value(c.idDoc)}, {"Id", qx::db::Value(IdRow)}});
    c.exec("DELETE FROM Doc WHERE Id = :Id AND IdDoc = :IdDoc",
           {{"Id", qx::db::Value(IdRow)}, {"IdDoc", qx::db::Value(c.idDoc)}});
    c.forgetStoredRow(IdRow);
}

// The cost price of a row (CenaSeb, SummaSeb).
void rowCostPrice(TSaveContext& c, const TLocalRow& r, Currency& CenaSeb, Currency& SummaSeb) {
    const TDocSaveArgs& a = *c.args;
    const double kol = r.num("kol");
    // Only a document with has_row1 and without has_row2 works out its cost price here. In the
    // other cases the row already carries it.
    if (!a.has_row1 || a.has_row2) {
        CenaSeb = r.money("CenaSeb");
        SummaSeb = r.money("SummaSeb");
    } else if (c.costS1 > 0) {
        // Spreads the extra costs over the rows in proportion to price. With goods worth 200 in
        // all and costs of 20, a price of 10 gives 10 + 10 * 20 / 200 = 11, and 5 pieces cost 55.
        const double p = r.money(c.fieldCenaIn).toDouble();
        CenaSeb = Currency::fromDouble(RoundToDigits(c.doc.RoundCenaSeb, p + p * c.costS2 / c.costS1));
        SummaSeb = Currency::fromDouble(kol * CenaSeb.toDouble());
    } else {
        // Without costs to spread the row's own sum is the cost. The division needs a quantity
        // above 0, which WriteDocRow ensures by passing over the other rows before it calls this.
        SummaSeb = r.money("Summa");
        CenaSeb = Currency::fromDouble(SummaSeb.toDouble() / kol);
    }
    if (CenaSeb <= Currency()) {
        // The last purchase price of the kind's group.
        CenaSeb = c.lastPurchasePrice(r.integer("IdLabel"), a.DocMove.IdShop);
        SummaSeb = RoundMoney(kol * CenaSeb.toDouble());
    }
}

// Writes one row to Doc (insert for an added row, update else).
void writeRow(TSaveContext& c, const TLocalRow& r, int IdRow, bool Added, Currency CenaSeb, Currency SummaSeb) {
    const Moves& m = c.args->DocMove;
    const std::set<std::string>& cols = c.tableColumns("Doc");
    std::vector<std::pair<TWriteColumn*, qx::db::Value>> v;
    v.reserve(48);
    size_t planned = 0;
    auto put = [&](std::string_view column, qx::db::Value value, bool onlyWhenPresent = true) {
        // Columns are put in nearly the same order for each row, so the descriptions found for the
        // previous row are tried first by position. Where a conditional column shifts the order,
        // the name differs and the plan is corrected at that place.
        std::vector<TWriteColumn*>& plan = c.rowPlan;
        TWriteColumn* w = planned < plan.size() ? plan[planned] : nullptr;
        if (!w || w->name != column) {
            w = &c.writeColumn(column);
            if (planned < plan.size()) plan[planned] = w;
            else plan.push_back(w);
        }
        ++planned;
        // Optional columns are skipped quietly when the database lacks them. Those put with false
        // are taken as present, and the statement fails if one is missing.
        if (onlyWhenPresent && !w->inDoc) return;
        v.emplace_back(w, std::move(value));
    };
    put("IdLabel", r.integer("IdLabel"), false);
    put("Kol", r.num("kol"), false);
    put("InputKol", r.num("InputKol"), false);
    put("InputKolLarge", r.num("InputKolLarge"), false);
    put("KolInvoiceOut", r.num("KolInvoiceOut"), false);
    put("KolNoActual", r.num("KolNoActual"), false);
    put("IdDocInvoice", r.integer("IdDocInvoice"), false);
    put("IdRowInvoice", r.integer("IdRowInvoice"), false);
    put("KoefLarge", r.num("KoefLarge"), false);
    put("Ed", r.text("ed"), false);
    put("Summa", moneyValue(RoundMoney(r.money("summa"))), false);
    put("Cena_R", moneyValue(roundByScheme(c.shop, r.money("Cena_R"), m.Cena2RoundScheme)));
    put("Cena_Nac", moneyValue(r.money("cena_nac")));
    put("Proc_Nac", r.num("proc_nac"));
    put("Summa_Nac", moneyValue(RoundMoney(r.money("summa_nac"))));
    put("NPrice", r.integer("NPrice"));
    put("SummaByInvoice", moneyValue(RoundMoney(r.money("SummaByInvoice"))));
    Currency cenaPrice = RoundMoney(r.money("CenaPrice"));
    // A row without a CenaPrice takes the goods' price of the number set in the movement:
    // NPriceToRecalc 3 reads CenaPrice3. A price entered in the row is kept.
    if (m.NPriceToRecalc > 0 && r.money("CenaPrice") == Currency()) {
        c.step("if (DocMove.NPriceToRecalc > 0) ");
        cenaPrice = c.goods().GetPrice(m.IdShop, r.integer("IdLabel"), "CenaPrice" + std::to_string(m.NPriceToRecalc));
    }
    put("CenaPrice", moneyValue(cenaPrice));
    put("Skidka", moneyValue(r.money("Skidka")));
    put("Cena", moneyValue(roundByScheme(c.shop, r.money("Cena"), m.Cena1RoundScheme)), false);
    put("CenaP", moneyValue(RoundMoney(r.money("CenaP"))));
    put("Nakidka", moneyValue(r.money("Nakidka")));
    put("CenaV", moneyValue(r.money("CenaV")), false);
    put("SummaV", moneyValue(r.money("SummaV")), false);
    put("NP", r.num("NP"), false);
    const qx::db::Value* isNp = r.find("IsNP");
    // The flag may arrive as a text or as a number. "true" in any case, a text with a nonzero
    // number and a nonzero number give 1, while a missing or null value gives 0.
    put("IsNP", isNp && (isNp->is<std::string>() ? UpperCaseRus(Trim(isNp->asString())) == "TRUE" ||
                                                       StrToIntSafe(Trim(isNp->asString())) != 0
                                                 : isNp->asNumber() != 0)
                    ? 1
                    : 0);
    put("SummaNP", moneyValue(RoundMoney(r.money("SummaNP"))), false);
    put("SummaOutNP", moneyValue(RoundMoney(r.money("SummaOutNP"))));
    if (m.CalcNDS) c.step("if DocMove.CalcNDS then begin");
    // When the movement calculates no VAT, rate and VAT sum are stored as zero, and the amounts
    // without VAT repeat the full Summa and Cena. Readers of these columns then need not know the
    // setting.
    put("NDS", m.CalcNDS ? r.num("NDS") : 0.0, false);
    put("SummaNDS", moneyValue(m.CalcNDS ? c.roundVat(r.money("SummaNDS")) : Currency()), false);
    put("SummaOutNDS", moneyValue(m.CalcNDS ? c.roundVat(r.money("SummaOutNDS")) : r.money("Summa")));
    put("CenaOutNDS", moneyValue(m.CalcNDS ? c.roundVat(r.money("CenaOutNDS")) : r.money("Cena")));
    const std::string suffix = Trim(m.DoFieldNameSuffiks);
    if (m.DoUse && !suffix.empty() && suffix != "BACK") {
        // The suffix becomes part of column names in the statement, so it is checked before it is
        // used. The exception ends the whole save with a rollback.
        if (!IsValidLinkSuffix(UpperCaseRus(suffix)))
            throw std::invalid_argument("Недопустимый суффикс полей связи: <" + suffix + ">");
        put("IdDoc" + UpperCaseRus(suffix), r.integer("IdDoc" + suffix));
        put("IdRow" + UpperCaseRus(suffix), r.integer("IdRow" + suffix));
    } else {
        put("IdDocBack", r.integer("IdDocBack"));
        put("IdRowBack", r.integer("IdRowBack"));
    }
    put("SummaSeb", moneyValue(SummaSeb), false);
    put("CenaSeb", moneyValue(CenaSeb), false);
    // A note is written only when the local table has the column. Otherwise the stored note stays
    // as it is and is not emptied.
    if (r.has("Prim")) put("Prim", r.text("Prim"));
    if (cols.count("NOTDEL")) put("NOtdel", m.IsKKM > 0 ? r.integer("NOtdel") : 0);

    // Dialect 1 takes no quoted names: every column name here is one of the
    // catalogue's (or a checked link suffix).
    auto ident = [](const std::string& name) -> const std::string& { return docsave::foldedColumnName(name); };
    int64_t written = 0;
    if (!Added) {
        // A stored row gets only the columns whose stored value changes
        // (at least one, so that it is written all the same).
        std::vector<size_t> changed;
        changed.reserve(v.size());
        // When the row is not among the stored ones there is nothing to compare with, and all
        // columns are written.
        const std::vector<qx::db::Value>* stored = c.storedRow(IdRow);
        for (size_t i = 0; i < v.size(); ++i) {
            if (stored) {
                const size_t at = c.storedPos(*v[i].first);
                if (at && keepsStoredValue(c.stored.columns[at - 1], (*stored)[at], v[i].second)) continue;
            }
            changed.push_back(i);
        }
        // With no change the first column, IdLabel, is written with its own value. The update then
        // still touches the row, and its count of 1 keeps the insert below from running.
        if (changed.empty()) changed.push_back(0);
        // The key of a set of columns is their ids in order, two bytes each with the low byte
        // first: id 300 gives the bytes 44 and 1. Equal sets therefore find the same prepared
        // statement.
        auto keyOf = [&](const std::vector<size_t>& Columns) {
            std::string key;
            key.reserve(Columns.size() * 2);
            for (size_t i : Columns) {
                key += static_cast<char>(v[i].first->id & 0xFF);
                key += static_cast<char>(v[i].first->id >> 8);
            }
            return key;
        };
        auto prepared = [&](const std::vector<size_t>& Columns) {
            std::string sql = "UPDATE Doc SET ";
            for (size_t n = 0; n < Columns.size(); ++n) {
                const std::string& name = v[Columns[n]].first->name;
                sql += (n ? ", " : "") + ident(name) + " = :" + name;
            }
            sql += " WHERE Id = :Id AND IdDoc = :IdDoc";
            TRowUpdate u;
            u.query = &c.statement(sql);
            // Where each value goes among the statement's parameters (a
            // name that stands twice is one parameter).
            for (size_t i : Columns) u.params.push_back(u.query->ParamIndex(v[i].first->name));
            u.idParam = u.query->ParamIndex("Id");
            u.idDocParam = u.query->ParamIndex("IdDoc");
            return u;
        };
        // Each set of changed columns is a statement of its own, prepared
        // once per save: rows changed in too many different ways get every
        // column instead.
        constexpr size_t kMaxPartialUpdates = 16;
        std::string key = keyOf(changed);
        const TRowUpdate* update = nullptr;
        if (auto it = c.partialUpdates.find(key); it != c.partialUpdates.end()) {
            update = &it->second;
        } else if (c.partialUpdates.size() < kMaxPartialUpdates) {
            update = &c.partialUpdates.emplace(key, prepared(changed)).first->second;
        } else {
            // The full set has its own map, so these statements do not use up the limit. The key
            // is built again because the full set itself may differ, for example where link
            // columns are put.
            changed.resize(v.size());
            for (size_t i = 0; i < v.size(); ++i) changed[i] = i;
            key = keyOf(changed);
            auto all = c.allUpdates.find(key);
            if (all == c.allUpdates.end()) all = c.allUpdates.emplace(key, prepared(changed)).first;
            update = &all->second;
        }
        TcsViewQuery& q = *update->query;
        // params follows the order of changed, so value n goes to parameter n. This holds for a
        // statement taken from the cache too, because its key fixes both the columns and their
        // order.
        for (size_t n = 0; n < changed.size(); ++n) q.ParamAt(update->params[n]) = v[changed[n]].second;
        q.ParamAt(update->idParam) = qx::db::Value(IdRow);
        q.ParamAt(update->idDocParam) = qx::db::Value(c.idDoc);
        written = q.ExecSQL();
        // The remembered values no longer match the row after the update. Forgetting them keeps
        // later readers from comparing with or logging the old state.
        c.forgetStoredRow(IdRow);
    }
    // Reached for an added row, and for one whose update touched nothing, such as a row that has
    // just been given its id. It is then inserted with all columns. The values are moved out of v
    // here, so nothing after this may use it.
    if (written == 0) {
        std::string names = "Id, IdDoc", values = ":Id, :IdDoc";
        TParams params;
        for (auto& [column, value] : v) {
            names += ", " + ident(column->name);
            values += ", :" + column->name;
            params.emplace_back(column->name, std::move(value));
        }
        params.emplace_back("Id", qx::db::Value(IdRow));
        params.emplace_back("IdDoc", qx::db::Value(c.idDoc));
        c.exec("INSERT INTO Doc (" + names + ") VALUES (" + values + ")", params);
    }
}

// The costs of the document in Doc_Z: lines gone from the form are deleted,
// changed ones rewritten, new ones inserted; unchanged lines stay.
void writeCosts(TSaveContext& c) {
    const TDocSaveArgs& a = *c.args;
    std::vector<TLocalRow> lines = readRows(*a.T_Zatrat);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TLocalRow& x, const TLocalRow& y) { return x.integer("idRow") < y.integer("idRow"); });
    std::set<int> local;
    for (const TLocalRow& z : lines) local.insert(z.integer("idRow"));
    struct Stored {
        int IdZatrat;
        Currency Summa, SummaNDS;
        double NDS;
    };
    std::map<int, Stored> stored;
    {
        auto q = c.select("SELECT Id, IdZatrat, Summa, NDS, SummaNDS FROM Doc_Z WHERE IdDoc = :IdDoc ORDER BY Id",
                          {{"IdDoc", qx::db::Value(c.idDoc)}});
        for (; !q->eof(); q->next()) {
            auto money = [&](const char* n) {
                const qx::db::Field& f = q->fieldByName(n);
                return f.isNull() ? Currency() : Currency::fromRaw(f.asCurrency());
            };
            stored[q->fieldByName("Id").asInteger()] = {q->fieldByName("IdZatrat").isNull() ? 0 : q->fieldByName("IdZatrat").asInteger(),
                                                         money("Summa"), money("SummaNDS"),
                                                         q->fieldByName("NDS").isNull() ? 0 : q->fieldByName("NDS").asFloat()};
        }
    }
    for (const auto& [id, line] : stored)
        if (!local.count(id))
            c.exec("DELETE FROM Doc_Z WHERE Id = :Id AND IdDoc = :IdDoc", {{"Id", qx::db::Value(id)}, {"IdDoc", qx::db::Value(c.idDoc)}});
    for (const TLocalRow& z : lines) {
        // Unchanged lines are counted as well, because the totals of the save start from zero.
        // This is why the costs have to be handled before the header totals are written.
        addCostToTotals(c, z);
        // The two ids of a line are easily confused: idRow is the key of the line in Doc_Z, while
        // id names the kind of cost and is stored as IdZatrat.
        const int id = z.integer("idRow");
        const TParams p = {{"Id", qx::db::Value(id)},
                           {"IdDoc", qx::db::Value(c.idDoc)},
                           {"IdZatrat", qx::db::Value(z.integer("id"))},
                           {"Summa", moneyValue(z.money("summa"))},
                           {"NDS", qx::db::Value(z.num("NDS"))},
                           {"SummaNDS", moneyValue(z.money("SummaNDS"))}};
        auto it = stored.find(id);
        if (it == stored.end()) {
            c.exec("INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa, NDS, SummaNDS) "
                   "VALUES (:Id, :IdDoc, :IdZatrat, :Summa, :NDS, :SummaNDS)",
                   p);
        } else if (it->second.IdZatrat != z.integer("id") || it->second.Summa != z.money("summa") ||
                   it->second.SummaNDS != z.money("SummaNDS") ||
                   Currency::fromDouble(it->second.NDS) != Currency::fromDouble(z.num("NDS"))) {
            // Reached when one of the four values differs. The rate is compared as money, to four
            // decimals, so the tiny error of a stored double does not cause a rewrite.
            c.exec("UPDATE Doc_Z SET IdZatrat = :IdZatrat, Summa = :Summa, NDS = :NDS, SummaNDS = :SummaNDS "
                   "WHERE Id = :Id AND IdDoc = :IdDoc",
                   p);
        }
    }
}

// The totals into the header row.
void writeHeaderTotals(TSaveContext& c) {
    TTotalSum& t = *c.totals;
    // In this mode the rows were added with four decimals of VAT, and the sums are rounded once at
    // the end. Rounding each row and rounding the sum may differ in the last digit.
    if (DocumentSettingsOf(c.shop).isCalcNDSW4Digit) {
        for (Currency* x : {&t.SummaNDS10, &t.SummaNDS18, &t.SummaNDS20, &t.Summa0, &t.Summa10, &t.Summa18, &t.Summa20,
                            &t.SummaNDS})
            *x = RoundMoney(*x);
    }
    const TParams p = {{"CountRow", qx::db::Value(t.CountRow)},
                       {"Summa", moneyValue(t.Summa)},
                       {"Summa2", moneyValue(t.Summa2)},
                       {"SummaV", moneyValue(t.SummaV)},
                       {"SumZ", moneyValue(t.SumZ)},
                       {"SummaNP", moneyValue(t.SummaNP)},
                       {"Summa0", moneyValue(t.Summa0)},
                       {"Summa10", moneyValue(t.Summa10)},
                       {"Summa18", moneyValue(t.Summa18)},
                       {"Summa20", moneyValue(t.Summa20)},
                       {"SummaNDS", moneyValue(t.SummaNDS)},
                       {"SummaNDS10", moneyValue(t.SummaNDS10)},
                       {"SummaNDS18", moneyValue(t.SummaNDS18)},
                       {"SummaNDS20", moneyValue(t.SummaNDS20)},
                       {"SummaNDS_Z", moneyValue(t.SummaNDS_Z)},
                       {"SummaBackByDoc", moneyValue(t.SummaBackByDoc)},
                       {"KolInvoice", qx::db::Value(t.KolInvoice)},
                       {"KolInvoiceOut", qx::db::Value(t.KolInvoiceOut)},
                       {"KolNoActual", qx::db::Value(t.KolNoActual)},
                       {"SummaInvoiceToOpl", moneyValue(t.SummaInvoiceToOpl)},
                       {"Id", qx::db::Value(c.idDoc)}};
    std::string sql = "UPDATE Main SET ";
    // Id is the last parameter and belongs to the condition, so the loop stops one short of it. A
    // new total has to be added to the list before Id, or it is left out and Id lands among the
    // assignments.
    for (size_t i = 0; i + 1 < p.size(); ++i) sql += (i ? ", " : "") + p[i].first + " = :" + p[i].first;
    sql += " WHERE Id = :Id AND Status = 0";
    // The status is tested once more at the write. Any count other than 1 refuses the save, and
    // the exception takes back all rows written so far.
    if (c.exec(sql, p) != 1) throw SaveRefused("Редактировать можно только документ со статусом 'Черновик'");
}

// The receipt of a cash document, after the commit.
void finishReceipt(TSaveContext& c) {
    const TDocSaveArgs& a = *c.args;
    const Moves& m = a.DocMove;
    TDocSaveState& state = DocSaveState(c.shop);
    // Filled again below with the documents whose receipts were printed, so nothing of the
    // previous save may remain.
    state.PrintedDocs.clear();
    std::shared_ptr<TDocCashRegister> kkm = DocCashRegister();
    const bool inUse = kkm && kkm->InUse();
    // The section is the side of the document where the goods lie: side 1 for a "+" movement, side
    // 2 for the others.
    const int docSection = m.TypeMove == "+" ? c.headerInt("IdSpr1") : c.headerInt("IdSpr2");
    // A register with several logical devices takes one receipt per owner
    // of the goods: the document is split first.
    const bool split = m.SplitDocByIdSubject && kkm && kkm->SeveralDevices();
    // Pairs of document and subject, filled by the split and taken apart by printParts. After a
    // split PrintedDocs first holds these pairs and is replaced by the ids printed once the parts
    // have been through the register.
    std::string pairs;
    if (split) {
        std::string error;
        if (!c.doc.SplitDocBySubject(c.idDoc, pairs, a.PayList, error)) ShowError(error);
        state.PrintedDocs = pairs;
    }
    // A receipt the register refused is no printed document: the cashier
    // is told at once, the document keeps no mark of the register.
    auto printed = [&](int IdDoc, int Subject) {
        // The payment was taken before the save: no dialog again.
        if (kkm->PrintCheckByDoc(docSection, IdDoc, m.KindChekKKM, m, false, Subject)) return true;
        // A receipt printed before, which the cashier chose not to repeat.
        const qx::db::Value mark =
            SelectOneValue(c.shop.DatabaseName(), "SELECT IsKKM FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
        if (!mark.isNull() && mark.asInt64() == 1) return false;
        const std::string error = "Ошибка при выводе чека на ККМ: " + kkm->LastError();
        c.exec("UPDATE Main SET DateTime_KKM = NULL WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
        ShowError(error);
        return false;
    };
    auto printParts = [&] {
        // Collects the printed parts with a comma before each: documents 12 and 13 give ",12,13".
        // Refused parts are left out. A document printed without a split is noted as its bare id.
        std::string done;
        for (const auto& [id, subject] : ParseSplitPairs(pairs))
            if (printed(id, subject)) done += "," + std::to_string(id);
        state.PrintedDocs = done;
    };
    // The way for movements whose receipt is printed as a whole after closing. It needs a register
    // in use or one that takes a print queue, and it ends here: the closing steps below are for a
    // receipt whose lines were registered during entry.
    if ((inUse || (m.UsePrintQueue && kkm && kkm->UsePrintQueue())) && m.IsKKM == 2 && m.KKM_PrintCheckAfterClose) {
        if (split) {
            printParts();
        } else if (printed(c.idDoc, 0)) {
            state.PrintedDocs = std::to_string(c.idDoc);
        }
        return;
    }
    // Without a register in use, or for a movement of another IsKKM kind, there is no open receipt
    // to close. The parts of a split document are still sent to print.
    if (!(inUse && m.IsKKM == 2)) {
        if (split) printParts();
        return;
    }
    if (!kkm->Connected()) {
        // The cashier must know at once that the receipt was not closed; the
        // document stays without its fiscal mark.
        const std::string error = "Ошибка при выводе чека на ККМ: " + kkm->LastError();
        if (c.shop.User) c.shop.User->WriteDocAction(m.IdRights, c.idDoc, 16, "MAIN", error, 0);
        c.exec("UPDATE Main SET DateTime_KKM = NULL WHERE Id = :Id", {{"Id", qx::db::Value(c.idDoc)}});
        ShowError(error);
        return;
    }
    // Adds up what the register already has from its recorded lines. The sum stands behind the
    // first comma of the value: "1=3,12.50" has the value "3,12.50" and counts 12.50. A line
    // without a comma is passed over.
    Currency registered;
    for (const std::string& line : state.RegisteredCashRows) {
        // A line without a name is the value alone.
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::string value(nv.hasEquals ? nv.value : std::string_view(line));
        const size_t comma = value.find(',');
        if (comma == std::string::npos) continue;
        registered += RoundMoney(StrToFloatSafe(value.substr(comma + 1, 30)));
    }
    const TTotalSum& t = *c.totals;
    // For a "-" movement the buyer pays the goods and the second sum together, so both are
    // compared with the register. For other kinds Summa alone counts.
    const Currency total = m.TypeMove == "-" ? t.Summa + t.Summa2 : t.Summa;
    // Evens out the difference between register and document before closing: 100 registered
    // against a total of 95 gives a discount of 5, against 103 it gives -3.
    if (RoundMoney(total - registered) != Currency()) kkm->RegisterSumDiscount(RoundMoney(registered - total));
    if (m.KKM_PrintRates == 2) {
        std::string rates;
        c.doc.EvalDocFormula(m.KKM_RatesFormula, a.Header, rates, a.T_DocLocal);
        kkm->PrintReceiptText(rates);
    }
    if (m.KKM_PrintBarCodeId) kkm->PrintBarCode(std::to_string(c.idDoc));
    kkm->CloseCheckByDoc(c.idDoc, m);
    // Cleared after the receipt has been closed, so that the next one starts from zero. If closing
    // throws, the lines stay recorded.
    state.RegisteredCashRows.clear();
}

} // namespace

// Saves the local rows in stages: check and read the input, then in one transaction lock the
// header, write and remove rows, write costs and totals, and commit. Receipt and refresh come
// after. False comes with a reason in ErrorText. True means the document is stored, though
// ErrorText may still tell of a failed receipt. TotalSum is cleared first and holds the new totals
// at the end.
bool TShopDoc::WriteDocRow(const TDocSaveArgs& Args, TTotalSum& TotalSum, std::string& ErrorText) {
    ErrorText.clear();
    ClearTotalSum(TotalSum);
    if (!Args.Header || !Args.T_DocLocal) {
        ErrorText = "Не заданы заголовок или строки документа";
        return false;
    }
    TqxSqlConnection& conn = shop_.Connection();
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Запись строк документа");
    auto waitText = [&](const std::string& Text) {
        if (wait) wait->ShowMessage(Text);
    };
    // A save leaves a step trace while the trace file is present in the
    // log folder: support puts it there to find where saves stop.
    const std::string traceFile = shop_.LogDir.empty() ? std::string() : shop_.LogDir + "ErrorDocrow.prt";
    std::error_code traceError;
    const bool tracing = !traceFile.empty() && std::filesystem::exists(traceFile, traceError);
    auto trace = [&](const std::string& Step) {
        if (tracing) AppendToLog(traceFile, FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()) + " \t" + Step);
    };
    trace("ClearTotalSum(TotalSum)");
    TSaveContext c{*this, shop_, conn};
    c.args = &Args;
    c.totals = &TotalSum;
    if (tracing) c.trace = trace;
    c.wait = waitText;
    c.idDoc = 0;
    // A header without the column, with a null or with an id of 0 or less is refused here, before
    // anything in the database is touched.
    if (const qx::db::Field* f = Args.Header->findField("Id"); f && !f->isNull()) c.idDoc = f->asInteger();
    if (c.idDoc <= 0) {
        ErrorText = "Не опреден ID документа или определен неправильно (Id=" + std::to_string(c.idDoc) + ")";
        return false;
    }
    // Settles which price the costs are spread by. The same choice decides below whether the costs
    // are counted with their VAT or without it.
    c.fieldCenaIn = UpperCaseRus(FieldCenaIn) == "CENAOUTNDS" ? "CenaOutNDS" : "Cena";

    // The rows are read before the transaction: a department formula that
    // fails is told, and no message waits while the save holds rows.
    std::vector<TLocalRow> rows;
    try {
        // Department numbers are worked out while the rows are read, because the formula needs the
        // dataset standing on the row. Rows with no quantity are left out, since they will be
        // removed and their formula errors would be of no interest.
        const bool departments = Args.DocMove.IsKKM > 0 && c.tableColumns("Doc").count("NOTDEL");
        rows = readRows(*Args.T_DocLocal, [&](const qx::db::DataSet& Row, TLocalRow& r) {
            if (departments && r.num("kol") > 0)
                r.set("NOtdel", qx::db::Value(CalcDepartmentNumber(Args.DocMove.KKM_NotDel, Args.Header, &Row)));
        });
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }

    // The save finishes the transaction in which the caller wrote the
    // header, or runs in one of its own: header, rows and dependent records
    // are kept together or not at all.
    const bool joined = conn.IsGlobalTransaction;
    if (!joined) conn.StartGlobalTransaction();
    // A failure of the rollback itself is swallowed, so that the user is told the error that
    // stopped the save and not a later one.
    auto rollback = [&] {
        if (conn.IsGlobalTransaction) {
            try {
                conn.RollbackGlobalTransaction();
            } catch (const std::exception&) {
            }
        }
    };
    try {
        // The header is held for the whole save and must still be a draft:
        // a posting on another workstation meanwhile wins.
        if (c.exec("UPDATE Main SET Status = Status WHERE Id = :Id AND Status = 0", {{"Id", qx::db::Value(c.idDoc)}}) != 1)
            throw SaveRefused("Редактировать можно только документ со статусом 'Черновик'");
        // Read after the update above has taken hold of the record, so these values cannot change
        // under the save. Later steps use this copy and not the fields shown in the form.
        c.header = TLocalRow::read(*c.select("SELECT * FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(c.idDoc)}}));

        c.idShop = Args.has_row1 ? c.typeOperShop(c.headerInt("IdType1")) : 0;
        c.kindCena = Args.KindCena;
        // The setting of the shop goes before the one passed in. An unknown shop or an empty
        // KindCena leaves the caller's value.
        if (shop_.HasShopsKindCena0 && Args.has_row1) {
            auto q = c.select("SELECT Shops.KindCena FROM Shops WHERE Id = :Id", {{"Id", qx::db::Value(c.idShop)}});
            if (!q->isEmpty() && !q->fieldByName("KindCena").isNull()) c.kindCena = q->fieldByName("KindCena").asInteger();
        }
        if (c.kindCena == 0) {
            waitText("Удаление связанного акта переоценки");
            trace("Удаление связанного акта переоценки");
        }
        waitText("Удаление строк документа");
        trace("DELETE FROM DocByBatch WHERE IdDoc = ");
        beforeRows(c);
        waitText("Добавление строк документа");
        trace("Добавление строк документа");

        std::vector<TLocalRow> costs;
        // Gathers the two sums rowCostPrice needs before the first row is written, since each
        // row's share depends on all of them. costS1 is quantity times price over the rows: 10 at
        // 12 and 4 at 20 give 200.
        if (Args.has_row1 && Args.DocMove.UseZatrat > 0) {
            trace("if has_row1 and DocMove.UseZatrat then begin");
            for (const TLocalRow& r : rows)
                if (r.num("kol") > 0) c.costS1 += r.num("kol") * r.money(c.fieldCenaIn).toDouble();
            // Only cost lines marked MakeLabelSeb = 1 go into the cost price. When the rows are
            // priced without VAT the costs are taken without it too: 120 with 20 of VAT counts as
            // 100.
            if (Args.T_Zatrat)
                for (const TLocalRow& z : readRows(*Args.T_Zatrat))
                    if (z.integer("MakeLabelSeb") == 1)
                        c.costS2 += (c.fieldCenaIn == "Cena" ? z.money("summa") : z.money("summa") - z.money("SummaNDS")).toDouble();
        }

        // Every added row must name a goods item that exists.
        for (const TLocalRow& r : rows) {
            // IsEdit 2 marks a row added in the form. Rows with other marks are not looked up
            // here, and rows without quantity will not be written.
            if (r.num("kol") <= 0 || r.integer("IsEdit") != 2) continue;
            auto q = c.select("SELECT Id FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(r.integer("IdLabel"))}});
            if (q->isEmpty()) {
                ShowError("Позиция не найдена в номенклатурном справочнике.\rВозможно разрушение данных");
                throw SaveRefused("Позиция не найдена в номенклатурном справочнике.\rВозможно разрушение данных");
            }
        }

        // Read before any row is written: the rows the save adds are none
        // of the stored ones.
        if (Args.DeleteRowsNotInLocal) c.loadStored();
        trace("InitUpdateDocQuery");
        trace("while not T_DocLocal.EOF do begin");
        int counted = 0;
        // Each row ends in one of three ways: removed when its quantity is gone, written when it
        // was edited or its cost changed, or left as stored. The last two both enter the totals.
        for (const TLocalRow& r : rows) {
            trace("if IsEdit = 2 and Label.Eof");
            if (counted % 50 == 0) waitText("Добавление строк документа: " + std::to_string(counted));
            const int isEdit = r.integer("IsEdit");
            int idRow = r.integer("IdRow");
            if (r.num("kol") <= 0) {
                // A stored row brought to nothing goes, so that the header
                // and the rows agree.
                if (isEdit != 2 && idRow > 0) {
                    logStoredRow(c, idRow, 3, "До удаления: Количество=");
                    deleteStoredRow(c, idRow);
                }
                continue;
            }
            trace("if (T_DocLocal.FieldByName(IsEdit).AsInteger > 0) or");
            Currency cenaSeb, summaSeb;
            rowCostPrice(c, r, cenaSeb, summaSeb);
            // An untouched row is still written when its cost sum comes out differently, as
            // happens when another row or a cost line changed and the costs are spread anew.
            const bool write = !(isEdit < 1 && r.money("SummaSeb") == summaSeb);
            trace("if (T_DocLocal.FieldByName(IsEdit).AsInteger = 2)");
            trace("if T_DocLocal.FieldByName(IdRow).AsInteger = 0");
            // A row without an id gets one from the generator before it is written, so the records
            // that depend on it can already refer to it.
            if (idRow == 0) idRow = shop_.idGenerator().NextId("Doc");
            if (write) {
                // The protocol entry needs the old values and so comes before the write. An added
                // row has none.
                if (isEdit != 2) logStoredRow(c, idRow, 1, "До редактирования: Количество=");
                writeRow(c, r, idRow, isEdit == 2, cenaSeb, summaSeb);
                afterRowWritten(c, r, idRow);
            }
            // Counted whether or not the row was written, because the header totals are rebuilt
            // from zero at each save.
            addRowToTotals(c, r);
            ++counted;
            rowChecked(c, r, idRow);
            c.keptRows.push_back(std::to_string(r.integer("IdRow")));
            rowKept(c, r, idRow);
            trace("T_DocLocal.Next;");
        }

        for (const std::string& entry : Args.S_DeleteRow) {
            trace("for dd := 0 to (S_DeleteRow.Count - 1) do begin");
            const int id = StrToIntSafe(Trim(entry));
            // An entry that is not a number, or an id of 0 or less, names no stored row and is
            // passed over.
            if (id <= 0) continue;
            logStoredRow(c, id, 3, "До удаления: Количество=");
            deleteStoredRow(c, id);
        }
        if (Args.DeleteRowsNotInLocal) {
            std::set<int> kept;
            for (const TLocalRow& r : rows) kept.insert(r.integer("IdRow"));
            // The rows of the delete list were removed just above. They are counted as kept here
            // so that they are not logged and deleted a second time.
            for (const std::string& entry : Args.S_DeleteRow) kept.insert(StrToIntSafe(Trim(entry)));
            std::vector<int> gone;
            for (int id : c.stored.ids)
                if (!kept.count(id)) gone.push_back(id);
            // The rows were read in no fixed order. Sorting makes the deletions and their protocol
            // entries run in the order of the ids.
            std::sort(gone.begin(), gone.end());
            for (int id : gone) {
                logStoredRow(c, id, 3, "До удаления: Количество=");
                deleteStoredRow(c, id);
            }
        }

        afterRows(c, rows);
        if (Args.DocMove.UseZatrat > 0 && Args.T_Zatrat) {
            trace("Запись строк по затратам");
            writeCosts(c);
        }
        waitText("Запись заголовка документа");
        // Has to follow the row loop and writeCosts, since both add to the totals written here.
        writeHeaderTotals(c);
        // The calculation model: its values of the rows that stay and its
        // statements belong to the same save; a failure takes it all back.
        if (Args.ModelCalc && c.headerInt("IdModelCalc") >= 1) {
            trace("Запись значений модели калькуляции");
            waitText("Запись значений модели калькуляции");
            TModelCalc& model = *Args.ModelCalc;
            // The cost total is known only now, after writeCosts. A zero is passed as the text "0"
            // and any other sum through MoneyToStr.
            model.MainValues["SUM_Z"] =
                Variant(TotalSum.SumZ == Currency() ? std::string("0") : MoneyToStr(TotalSum.SumZ));
            if (model.IdMain == 0) model.IdMain = c.idDoc;
            std::string error;
            if (!StoreModelCalcValues(model, conn, c.keptRows, error))
                throw std::runtime_error("Ошибка при записи значений модели калькуляции: " + error);
        }
        // The caller's last word, inside the transaction: it sees everything written so far, and a
        // refusal takes the whole save back with its message in ErrorText.
        if (Args.BeforeCommit) {
            std::string error;
            if (!Args.BeforeCommit(error)) throw SaveRefused(error);
        }
        conn.CommitGlobalTransaction();
    } catch (const std::exception& e) {
        rollback();
        ErrorText = e.what();
        return false;
    }
    c.committed = true;

    // What describes or announces the saved state comes after the commit.
    afterCommit(c);

    // The rows are already committed, so a failure here is shown and left in ErrorText, but the
    // save still counts as done and the result stays true.
    try {
        finishReceipt(c);
        // The copies of removed cash rows served until the document was
        // saved.
        if (Args.DocMove.UseRestrictKPM && DocumentSettingsOf(shop_).FixRows) DeleteDeletedRowCopies(c.idDoc);
    } catch (const std::exception& e) {
        ErrorText = e.what();
        ShowError(ErrorText);
    }
    // Opens the header query again so that the form shows the totals just written. A header of
    // another dataset class is left alone, and a failed refresh does not spoil the finished save.
    if (auto* q = dynamic_cast<TcsViewQuery*>(Args.Header)) {
        try {
            q->close();
            q->open();
        } catch (const std::exception&) {
        }
    }
    return true;
}
