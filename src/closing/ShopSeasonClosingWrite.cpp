// The opening balances of a closing written back as posted documents dated
// the day before the new period start: goods per warehouse section with
// their cost and FIFO links, cost notes for cost left without quantity,
// balances of objects of accounting and analytic records, and the open
// rests of supplier and buyer documents. The other side of each is the
// object of accounting "Остаток на начало периода".
//
// Everything runs in the run's global transaction. Statements are prepared
// once per step and take their values as parameters; ids come from the
// generators in blocks, and a block that meets an existing document stops
// the step. Every document gets its header totals from its rows, so that
// the registers and later checks agree with the rows.

#include "closing/SeasonClosingColumns.h"
#include "closing/ShopSeasonClosing.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "documents/DocRowCalc.h"
#include "documents/DocTotals.h"
#include "documents/DocumentSettings.h"
#include "documents/ShopDoc.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Firebird.h"
#include "platform/db/SqlText.h"
#include "platform/value/FieldText.h"
#include "references/csCurrency.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

// A namespace of its own: the closing's sources are compiled together.
namespace season_write {

namespace db = qx::db;
using db::Value;

const char* const kIdError = "Ошибка при получении уникального ID таблицы MAIN";
const char* const kIdDocError = "Ошибка при получении уникального ID таблицы MAIN: пересечение со строками таблицы DOC";

// Looks up the transaction that is global on the connection at the moment of the call. Each step
// therefore creates its OwnGlobalTransaction before its Writer, whose constructor keeps the
// reference returned here.
db::Transaction& runTransaction(TqxSqlConnection& C) { return C.Transaction(C.GlobalTransDesc.TransactionID); }

// Quantities are kept to five decimals. Rounding after each subtraction stops binary residue from
// building up: 0.3 - 0.1 - 0.2 leaves a tiny nonzero number in doubles, and it would keep a
// remainder open that is really used up.
double round5(double V) { return std::round(V * 100000.0) / 100000.0; }
// Tests a value after rounding, so a tiny remainder of either sign counts as zero. With three
// digits 0.0004 is zero and 0.002 is not.
bool zeroAt(double V, int Digits) { return RoundToDigits(Digits, V) == 0; }

// Column names from settings and list lines are brought to this form before comparison, because
// the lookups against the catalogue names are exact.
std::string upper(std::string_view S) { return UpperCaseRus(Trim(S)); }

// "name=value" split at the first "=".
std::pair<std::string, std::string> nameValue(const std::string& Line) {
    // A line without "=" is returned as a name with an empty value, so callers need no separate
    // check. Later "=" signs stay in the value: "A=b=c" gives "A" and "b=c".
    const size_t eq = Line.find('=');
    if (eq == std::string::npos) return {Trim(Line), ""};
    return {Trim(Line.substr(0, eq)), Trim(Line.substr(eq + 1))};
}

// The parts of a comma list.
std::vector<std::string> commaParts(const std::string& S) {
    // The result has at least one element: an empty text gives one empty part, so p[0] exists for
    // every input, while p[1] and later parts need a size check. "5,,20" gives "5", "" and "20".
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t c = S.find(',', from);
        out.push_back(Trim(S.substr(from, c == std::string::npos ? std::string::npos : c - from)));
        if (c == std::string::npos) break;
        from = c + 1;
    }
    return out;
}

// Text that does not parse counts as zero and raises no error, so a missing entry in the balance
// lists behaves like a zero sum.
Currency money(const std::string& S) { return Currency::parse(Trim(S)).value_or(Currency()); }

// A header of a balance document; the names come from the closing's caches.
struct Header {
    int Id = 0;
    // The default suits documents whose sums are complete in the header. Documents with rows set 0
    // here, and finishDocument turns it into 1 after their totals are written.
    int Status = 1;
    int IdMoves = 0;
    std::string TypeMove;
    int IdShop = 0;
    // The two sides of the posting. In the writers of this closing that fill these fields
    // themselves, one side is the object with its analytic record and the other is IdTypeOperRest;
    // swapping the sides expresses the sign of the balance.
    int IdType1 = 0, IdSpr1 = 0, IdType2 = 0, IdSpr2 = 0;
    // Both stay zero for documents with rows until finishDocument computes them. WriteOperQuantity
    // has no rows and sets them directly.
    Currency Summa, SummaV;
    int IdCurrency = 0;
};

// The cost columns of Doc that the settings name, checked against the
// catalogue: the cost sum of incoming and of outgoing rows and the pairs of
// additional cost sums.
struct CostColumns {
    // The names have passed docColumn, so they are upper-case and exist in Doc. They may coincide
    // with columns a step already lists; prepareRows drops such repeats.
    std::string In, Out;
    std::vector<std::string> ExtraIn, ExtraOut;
};

// Writes the headers and rows of one step in the run's transaction.
class Writer {
public:
    // One Writer serves one step. The constructor reads the column lists of Main and Doc from the
    // catalogue, and the prepared statements and the block of row ids live as long as the object.
    // The documents are dated one day before NewSeasonDate, while the note text names
    // NewSeasonDate itself: for 01.01 the date is 31.12.
    explicit Writer(TShopSeasonClosing& C)
        : c_(C), shop_(C.Shop()), conn_(C.Shop().Connection()), att_(conn_.Attachment()),
          tx_(runTransaction(conn_)), date_(C.NewSeasonDate - 1.0),
          prim_("Закрытие периода на дату: " + FormatDateTime("dd.mm.yyyy", C.NewSeasonDate)) {
        for (const season_columns::TableColumn& col : season_columns::TableColumns(shop_, "MAIN"))
            mainColumns_.push_back(col);
        for (const season_columns::TableColumn& col : season_columns::TableColumns(shop_, "DOC"))
            docColumns_.insert(col.Name);
    }

    const TDateTime& date() const { return date_; }
    const std::string& prim() const { return prim_; }
    TShop& shop() { return shop_; }
    db::Transaction& tx() { return tx_; }
    db::Attachment& att() { return att_; }

    bool hasMainColumn(const std::string& Name) const {
        return std::any_of(mainColumns_.begin(), mainColumns_.end(),
                           [&](const season_columns::TableColumn& c) { return c.Name == Name; });
    }
    // A column of Doc that a setting names, checked against the catalogue.
    std::string docColumn(const std::string& Name) const {
        const std::string n = upper(Name);
        // A wrong column name in the settings ends the step here with a readable message, before
        // any statement that uses the name is prepared.
        if (!docColumns_.count(n)) throw std::runtime_error("В таблице DOC нет поля " + Name);
        return n;
    }

    // A new document id; false with the reason when the generator fails or
    // the id is in use already.
    bool newMainId(int& Id, std::string& Error) {
        Id = shop_.idGenerator().NextIdAsk("MAIN", 1);
        return checkIds(Id, 1, Error);
    }
    // Count ids of Main in a block; false as above.
    bool reserveMainIds(int Count, int& First, std::string& Error) {
        First = shop_.idGenerator().NextIdAsk("MAIN", std::max(Count, 1));
        // The whole block is checked, not just its first id. A count below 1 is treated as 1, so
        // the range passed on is never empty.
        return checkIds(First, std::max(Count, 1), Error);
    }
    // Row ids: the first call reserves Expected ids at once; when they are
    // used up, one at a time.
    int rowId(int Expected) {
        // next_ starts above last_, so the first call goes to the generator. With Expected 3 and a
        // first id of 100, the calls return 100, 101 and 102; the fourth call asks for a single
        // id. Expected matters only in the call that reserves, and too low an estimate costs extra
        // generator calls, not correctness.
        if (next_ <= last_) return next_++;
        const int block = reserved_ ? 1 : std::max(Expected, 1);
        reserved_ = true;
        next_ = shop_.idGenerator().NextIdAsk("DOC", block);
        if (next_ < 0) throw std::runtime_error("Ошибка при получении уникального ID таблицы DOC");
        last_ = next_ + block - 1;
        return next_++;
    }

    // The header with every number 0 that it does not set, plus the
    // columns of Extra (upper-case names of Main, values already typed).
    void insertHeader(const Header& H, const std::map<std::string, Value>& Extra = {}) {
        // Works in layers: fixed values first, then Extra over them, then the names derived from
        // the resulting ids. The INSERT is built from the catalogue columns of Main, so an entry
        // of v that is no column of Main is left out without an error.
        std::map<std::string, Value> v;
        v["ID"] = Value(H.Id);
        v["DATEDOC"] = Value(date_);
        v["PRIM"] = Value(prim_);
        v["STATUS"] = Value(H.Status);
        v["ISINVOICE"] = Value(0);
        v["IDMOVES"] = Value(H.IdMoves);
        if (!H.TypeMove.empty()) v["TYPEMOVE"] = Value(H.TypeMove);
        v["IDSHOP"] = Value(H.IdShop);
        v["IDTYPE1"] = Value(H.IdType1);
        v["IDSPR1"] = Value(H.IdSpr1);
        v["IDTYPE2"] = Value(H.IdType2);
        v["IDSPR2"] = Value(H.IdSpr2);
        v["SUMMA"] = Value(H.Summa);
        v["SUMMAV"] = Value(H.SummaV);
        v["IDCURRENCY"] = Value(H.IdCurrency);
        // Extra replaces any value set above, including the date, the note and the status. A null
        // in Extra is written as null, because the filling with 0 below covers only columns that
        // have no entry at all.
        for (const auto& [k, x] : Extra) v[k] = x;
        // The names follow the ids as they stand after the record's own lines.
        auto id = [&](const char* k) {
            const Value& x = v[k];
            // An id from Extra may be text or null, so it goes through the text form; null gives
            // 0, for which the name lookups return an empty name.
            return x.isNull() ? 0 : static_cast<int>(StrToIntSafe(x.asString()));
        };
        // Set after Extra, so names that Extra carries are replaced by those belonging to the
        // final ids. The text is cut to 50 characters.
        v["NAMETYPE1"] = Value(StrLeft(c_.GetTypeOperName(id("IDTYPE1")), 50));
        v["NAMETYPE2"] = Value(StrLeft(c_.GetTypeOperName(id("IDTYPE2")), 50));
        v["NAMESPR1"] = Value(StrLeft(c_.GetSprName(id("IDSPR1")), 50));
        v["NAMESPR2"] = Value(StrLeft(c_.GetSprName(id("IDSPR2")), 50));
        std::string cols, params, key;
        std::vector<Value> values;
        for (const season_columns::TableColumn& col : mainColumns_) {
            auto it = v.find(col.Name);
            // Numeric columns that nothing has set are written as 0. Columns of other kinds are
            // left out of the statement, so they get the database's own default.
            if (it == v.end() && col.Kind != season_columns::TableColumn::Kind::Number) continue;
            cols += (cols.empty() ? "" : ", ") + db::sqlIdentifier(col.Name);
            params += std::string(params.empty() ? "" : ", ") + ":P" + std::to_string(values.size());
            // The column list is the cache key. Headers with the same columns share one prepared
            // statement; a header without TYPEMOVE, for example, can need a second one. The
            // parameters are numbered in the same order as values, which is why they can be set by
            // position.
            key += col.Name + ",";
            values.push_back(it == v.end() ? Value(0) : it->second);
        }
        auto& st = headers_[key];
        if (!st) st = std::make_unique<db::Statement>(att_, "INSERT INTO Main (" + cols + ") VALUES (" + params + ")");
        for (size_t i = 0; i < values.size(); ++i) st->setAt(i, values[i]);
        st->execute(tx_);
    }

    // One row of Doc: the columns named in the statement's list get their
    // values, the others 0.
    void prepareRows(const std::vector<std::string>& Columns) {
        // Replaces the row layout: positions obtained from slot() and rows sized by clearRow()
        // belong to the layout that was current when they were made. It has to run before slot(),
        // RowCalc::bind() and the RowTotals constructor.
        rowColumns_.clear();
        std::string cols, params;
        for (const std::string& c : Columns) {
            // The settings may name a cost column that is already among the fixed ones, and an
            // INSERT may not name a column twice. Both uses then share one position, and the value
            // set last is the one written.
            if (std::find(rowColumns_.begin(), rowColumns_.end(), c) != rowColumns_.end()) continue;
            rowColumns_.push_back(c);
            cols += (cols.empty() ? "" : ", ") + db::sqlIdentifier(c);
            params += (params.empty() ? ":" : ", :") + c;
        }
        rowInsert_ = std::make_unique<db::Statement>(att_, "INSERT INTO Doc (" + cols + ") VALUES (" + params + ")");
    }
    // The rows of a step: the columns given, then the cost columns.
    CostColumns prepareCostRows(const TShopSeasonClosing& C, std::vector<std::string> Columns) {
        CostColumns cost{docColumn(C.FieldSummaSebIn), docColumn(C.FieldSummaSebOut), {}, {}};
        for (const std::string& f : C.SebFieldsIn) cost.ExtraIn.push_back(docColumn(f));
        for (const std::string& f : C.SebFieldsOut) cost.ExtraOut.push_back(docColumn(f));
        Columns.push_back(cost.In);
        Columns.push_back(cost.Out);
        Columns.insert(Columns.end(), cost.ExtraIn.begin(), cost.ExtraIn.end());
        Columns.insert(Columns.end(), cost.ExtraOut.begin(), cost.ExtraOut.end());
        prepareRows(Columns);
        return cost;
    }
    void insertRow(const std::map<std::string, Value>& Values) {
        for (size_t i = 0; i < rowColumns_.size(); ++i) {
            // A name in Values that was not prepared is ignored, unlike in slot(), which throws
            // for it.
            auto it = Values.find(rowColumns_[i]);
            rowInsert_->setAt(i, it == Values.end() ? Value(0) : it->second);
        }
        rowInsert_->execute(tx_);
    }
    // The same by position: a long step finds its columns once (slot) and
    // fills a row of them (clearRow), every value 0 until set.
    size_t slot(const std::string& Name) const {
        auto it = std::find(rowColumns_.begin(), rowColumns_.end(), Name);
        // Throws instead of returning a marker, so a missing column stops the step while its
        // positions are being collected, before any row is written.
        if (it == rowColumns_.end()) throw std::runtime_error("В строке DOC нет поля " + Name);
        return static_cast<size_t>(it - rowColumns_.begin());
    }
    void clearRow(std::vector<Value>& Row) const { Row.assign(rowColumns_.size(), Value(0)); }
    void insertRow(const std::vector<Value>& Row) {
        // Only as many parameters as Row has elements are set, so Row must have come from
        // clearRow() for the current layout. A shorter one would leave parameters with what the
        // previous row put there.
        for (size_t i = 0; i < Row.size(); ++i) rowInsert_->setAt(i, Row[i]);
        rowInsert_->execute(tx_);
    }

    // An insertion into the action log of the closing's register.
    void log(int IdDoc) {
        if (shop_.User) shop_.User->WriteDocAction(kSeasonClosingCode, IdDoc, 2, "MAIN", prim_, 0);
    }

private:
    bool checkIds(int First, int Count, std::string& Error) {
        if (First < 1) {
            Error = kIdError;
            return false;
        }
        const int lastId = First + Count - 1;
        // Prepared once per step: a step may take a new id per document.
        auto used = [&](std::unique_ptr<db::Statement>& S, const char* Sql) {
            // The statement is kept in the caller's pointer and opened again with new bounds for
            // later ids. For First 500 and Count 3 the bounds are 500 and 502, both included.
            if (!S) S = std::make_unique<db::Statement>(att_, Sql);
            S->set("A", Value(First));
            S->set("B", Value(lastId));
            db::Cursor c = S->open(tx_);
            const bool any = c.next() && !c[0].isNull() && c[0].asInt64() > 0;
            c.close();
            return any;
        };
        if (used(usedMain_, "SELECT COUNT(*) FROM Main WHERE Id BETWEEN :A AND :B")) {
            Error = kIdError;
            return false;
        }
        // Doc is checked too, because rows left there under an id that is free in Main would
        // become rows of the new document and enter its totals.
        if (used(usedDoc_, "SELECT COUNT(*) FROM Doc WHERE IdDoc BETWEEN :A AND :B")) {
            Error = kIdDocError;
            return false;
        }
        return true;
    }

    TShopSeasonClosing& c_;
    TShop& shop_;
    TqxSqlConnection& conn_;
    db::Attachment& att_;
    db::Transaction& tx_;
    TDateTime date_;
    std::string prim_;
    std::vector<season_columns::TableColumn> mainColumns_;
    std::set<std::string> docColumns_;
    // Prepared header inserts, keyed by their column list; see insertHeader.
    std::map<std::string, std::unique_ptr<db::Statement>> headers_;
    std::vector<std::string> rowColumns_;
    std::unique_ptr<db::Statement> rowInsert_;
    std::unique_ptr<db::Statement> usedMain_, usedDoc_;
    // The unused part of the reserved ids, both ends included. It is empty when next_ is greater
    // than last_, as it is at the start.
    int next_ = 0, last_ = -1;
    bool reserved_ = false;
};

// The row calculation of the document service over one scratch record. Its
// fields are looked up once: a closing completes tens of thousands of rows.
class RowCalc {
public:
    // The scratch record is created and posted once; complete() then edits this same record for
    // every row. Its change log is switched off because nothing reads the earlier values.
    explicit RowCalc(TShop& Shop) : doc_(ShopDocOf(Shop)) {
        for (const char* f : kMoney) row_.addFieldDef(f, db::FieldType::Currency);
        for (const char* f : kFloat) row_.addFieldDef(f, db::FieldType::Float);
        row_.setLogChanges(false);
        row_.createDataSet();
        row_.append();
        row_.post();
    }
    // The row's positions of the fields, looked up once.
    void bind(const Writer& W) {
        // The record's fields and the positions in the row are paired here, so complete() needs no
        // lookup by name. All of columns() must be in the prepared layout, or slot() throws.
        // Without this call complete() would carry nothing between the row and the record.
        for (const char* f : kMoney) money_.push_back({W.slot(f), &row_.fieldByName(f)});
        for (const char* f : kFloat) float_.push_back({W.slot(f), &row_.fieldByName(f)});
    }
    // Completes the values of a row (Kol, Cena, Summa, NDS in; the sums out).
    void complete(std::vector<Value>& V, const Moves& Move, TDateTime Date) {
        row_.edit();
        // Every bound field is overwritten, so no value of the previous row remains in the shared
        // record. Money is passed in its raw scaled form both ways and so does not go through
        // double.
        for (const Slot& f : money_) f.Field->setAsCurrency(V[f.Index].asScaled4());
        for (const Slot& f : float_) f.Field->setAsFloat(V[f.Index].asDouble());
        bool changed = false;
        doc_.CalcRow(row_, nullptr, Date, Move, false, TDocRowCalc{}, false, Move.CalcNDS, changed);
        row_.post();
        // All bound columns are copied back, including those the caller set. A cost column that
        // the settings map onto one of them is therefore overwritten too, and the caller has to
        // set it again afterwards.
        for (const Slot& f : money_) V[f.Index] = Value(Currency::fromRaw(f.Field->asCurrency()));
        for (const Slot& f : float_) V[f.Index] = Value(f.Field->asFloat());
    }
    static std::vector<std::string> columns() {
        std::vector<std::string> out(std::begin(kMoney), std::end(kMoney));
        out.insert(out.end(), std::begin(kFloat), std::end(kFloat));
        return out;
    }

private:
    static constexpr const char* kMoney[] = {"CENA",        "CENA_R",      "CENAP",      "SUMMA",    "SUMMANP",
                                             "SUMMANDS",    "SUMMAOUTNDS", "SUMMAOUTNP", "CENAOUTNDS", "SUMMA_NAC",
                                             "CENA_NAC",    "SKIDKA",      "NAKIDKA",    "CENAV",    "SUMMAV"};
    static constexpr const char* kFloat[] = {"KOL", "NP", "NDS", "PROC_NAC"};
    struct Slot {
        size_t Index;
        db::Field* Field;
    };
    TShopDoc& doc_;
    db::ClientDataSet row_;
    std::vector<Slot> money_, float_;
};

// An incoming row as the tax recalculation would read it back, summed into
// its document's totals while it is written: the row takes its goods
// item's VAT and is calculated again, and what changed is written with it.
// The header then gets its totals without the rows read back.
class RowTotals {
public:
    RowTotals(const Writer& W, TShop& Shop, const Moves& Move)
        : totals_(Move, false, DocumentSettingsOf(Shop).isCalcNDSW4Digit), calcNDS_(Move.CalcNDS) {
        for (size_t i = 0; i < std::size(kMoney); ++i) money_[i] = W.slot(kMoney[i]);
        for (size_t i = 0; i < std::size(kFloat); ++i) float_[i] = W.slot(kFloat[i]);
    }
    void add(std::vector<Value>& V, std::optional<double> LabelNDS) {
        TDocRow r;
        // The order must match kMoney, and that of floats must match kFloat: the loops below pair
        // the arrays by index alone. A field inserted in one list and not in the other would shift
        // sums into wrong columns without any error.
        Currency* money[] = {&r.Cena,       &r.Cena_R,     &r.CenaP,     &r.Summa,    &r.SummaNP,
                             &r.SummaNDS,   &r.SummaOutNDS, &r.SummaOutNP, &r.CenaOutNDS, &r.Summa_Nac,
                             &r.Cena_Nac,   &r.Skidka,     &r.Nakidka,   &r.CenaV,    &r.SummaV};
        double* floats[] = {&r.Kol, &r.NP, &r.NDS, &r.Proc_Nac};
        for (size_t i = 0; i < std::size(money); ++i) *money[i] = Currency::fromRaw(V[money_[i]].asScaled4());
        for (size_t i = 0; i < std::size(floats); ++i) *floats[i] = V[float_[i]].asDouble();
        r.LabelNDS = LabelNDS;
        // On false V keeps its values. On true the changed values go back into V, so add() has to
        // be called before the row is inserted.
        if (!totals_.Add(r)) return;
        // The columns the recalculation writes back.
        for (size_t i : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11}) V[money_[i]] = Value(*money[i]);
        for (size_t i : {1, 2, 3}) V[float_[i]] = Value(*floats[i]);
    }
    bool needsLabelNDS() const { return calcNDS_; }
    TDocTotals& totals() { return totals_; }

private:
    static constexpr const char* kMoney[] = {"CENA",     "CENA_R",   "CENAP",  "SUMMA",   "SUMMANP",
                                             "SUMMANDS", "SUMMAOUTNDS", "SUMMAOUTNP", "CENAOUTNDS", "SUMMA_NAC",
                                             "CENA_NAC", "SKIDKA",   "NAKIDKA", "CENAV",  "SUMMAV"};
    static constexpr const char* kFloat[] = {"KOL", "NP", "NDS", "PROC_NAC"};
    TDocTotals totals_;
    bool calcNDS_;
    size_t money_[std::size(kMoney)];
    size_t float_[std::size(kFloat)];
};

// The header totals of a written goods document from its rows; the
// incoming document through the document service's tax recalculation,
// which works on drafts, so it is written as a draft and posted here.
void finishDocument(TShop& Shop, db::Transaction& Tx, db::Attachment& Att, int IdDoc, bool Recalc,
                    RowTotals* Totals = nullptr) {
    std::string error;
    TShopDoc& doc = ShopDocOf(Shop);
    // There are three ways to the totals: those summed while the rows were written, a
    // recalculation that reads the document, or a plain update of the header sums. A failure in
    // any of them is thrown, so the document does not get its posted status.
    if (Totals) {
        Totals->totals().Finish();
        if (!doc.WriteRowTotals(IdDoc, Totals->totals(), error)) throw std::runtime_error(error);
    } else if (Recalc) {
        if (!doc.RecalcNalog(IdDoc, true, error, false, false)) throw std::runtime_error(error);
    } else if (!doc.UpdateHeaderSums(IdDoc, error)) {
        throw std::runtime_error(error);
    }
    // The condition on Status limits the change to a draft; a document that already has another
    // status keeps it. This has to come last, since the recalculation works on drafts.
    db::Statement post(Att, "UPDATE Main SET Status = 1 WHERE Id = :Id AND Status = 0");
    post.set("Id", Value(IdDoc));
    post.execute(Tx);
}

} // namespace season_write

// ---------------------------------------------------------------------------
// Names

std::string TShopSeasonClosing::GetTypeOperName(int Id) {
    // Ids below 1 mean that there is no object, so they give an empty name without a query. Any
    // other result is cached, even an empty one, so the same id is not asked for again in this
    // closing.
    if (Id <= 0) return {};
    auto it = typeOperNames_.find(Id);
    if (it != typeOperNames_.end()) return it->second;
    const std::string name =
        Trim(SelectOneValue(shop_.DatabaseName(), "SELECT Name FROM Type_oper WHERE Id = :Id", {{"Id", qx::db::Value(Id)}})
                 .asString());
    return typeOperNames_[Id] = name;
}

// Works like GetTypeOperName, with its own cache for the analytic records in CommonSpr.
std::string TShopSeasonClosing::GetSprName(int Id) {
    if (Id <= 0) return {};
    auto it = sprNames_.find(Id);
    if (it != sprNames_.end()) return it->second;
    const std::string name =
        Trim(SelectOneValue(shop_.DatabaseName(), "SELECT Name FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(Id)}})
                 .asString());
    return sprNames_[Id] = name;
}

// ---------------------------------------------------------------------------
// Goods

bool TShopSeasonClosing::WriteGoodQuantity(std::string& ErrorMessage) {
    using namespace season_write;
    // Each section gives one incoming document and, once a negative remainder turns up, one
    // outgoing document. A line is cut into rows along the FIFO entries of its group, and each row
    // lowers the group's quantity and cost. A false return leaves before own.commit().
    ErrorMessage.clear();
    OwnGlobalTransaction own(shop_.Connection());
    Writer w(*this);
    RowCalc calc(shop_);

    // The columns of the rows: the fixed ones, the completed sums and the
    // cost columns.
    std::vector<std::string> columns = {"ID", "IDDOC", "IDLABEL", "INPUTKOL", "KOLOUTSEB", "CENASEB"};
    // RowCalc::bind() looks up each of these names and throws if one is not prepared.
    for (const std::string& c : RowCalc::columns()) columns.push_back(c);
    const CostColumns cost = w.prepareCostRows(*this, columns);
    const std::string &sebIn = cost.In, &sebOut = cost.Out;
    const std::vector<std::string> &extraIn = cost.ExtraIn, &extraOut = cost.ExtraOut;
    calc.bind(w);
    // Positions are found once here, after the layout is final, and used for every row below.
    const size_t sId = w.slot("ID"), sIdDoc = w.slot("IDDOC"), sIdLabel = w.slot("IDLABEL"), sKol = w.slot("KOL"),
                 sInputKol = w.slot("INPUTKOL"), sCena = w.slot("CENA"), sSumma = w.slot("SUMMA"),
                 sKolOutSeb = w.slot("KOLOUTSEB"), sCenaSeb = w.slot("CENASEB"), sNds = w.slot("NDS"),
                 sSebIn = w.slot(sebIn), sSebOut = w.slot(sebOut);
    std::vector<size_t> sExtraIn, sExtraOut;
    for (const std::string& f : extraIn) sExtraIn.push_back(w.slot(f));
    for (const std::string& f : extraOut) sExtraOut.push_back(w.slot(f));
    std::vector<Value> v;
    // The goods items' VAT rates, read once when a kind of movement counts VAT.
    std::optional<std::map<int, double>> labelNds;

    // Three statements move cost links to the new rows: relinkAll hands over a whole CalcSum0 row,
    // while shrink and split together divide one that is larger than the quantity still needed.
    db::Statement relinkAll(w.att(), "UPDATE CalcSum0 SET IdRowIn = :NewRow, IdDocIn = :NewDoc WHERE Id = :Id");
    db::Statement shrink(w.att(), "UPDATE CalcSum0 SET Kol = Kol - :Rest WHERE Id = :Id");
    db::Statement split(w.att(), "INSERT INTO CalcSum0 (IdShop, IdLabel, IdRowIn, IdDocIn, IdRowOut, IdDocOut, "
                                 "DateDocIn, DateDocOut, CenaIn, CenaOut, Kol) VALUES (:IdShop, :IdLabel, :IdRowIn, "
                                 ":IdDocIn, :IdRowOut, :IdDocOut, :DateDocIn, :DateDocOut, :CenaIn, :CenaOut, :Kol)");
    // The rows that made a remainder: issued from the new period on.
    db::Statement rowsOf(w.att(), "SELECT Id, Kol, IdShop, IdRowOut, IdDocOut, DateDocOut, DateDocIn, CenaOut "
                                  "FROM CalcSum0 WHERE IdRowIn = :IdRowIn AND DateDocOut >= :Dat ORDER BY DateDocOut, Id");
    db::Statement dropRows(w.att(), "DELETE FROM CalcSum0 WHERE IdRowIn = :IdRowIn");

    int total = 0;
    for (const TSeasonClosingRestItem& s : GoodRestList) total += static_cast<int>(s.Lines.size());
    progress_->SetMaxValue(total);
    int position = 0;

    // The group's quantity and cost ("K,S") and its pieces.
    auto groupOf = [&](const std::string& Key, double& K, Currency& S) {
        // A group is stored as text and read again at each use, so several sections of one shop
        // that hold the same goods item draw on the same remainder. A missing group reads as
        // quantity 0 and sum 0.
        const std::vector<std::string> p = commaParts(GroupRestList.GetString(Key));
        K = p.size() > 0 ? StrToFloatSafe(p[0]) : 0;
        S = p.size() > 1 ? money(p[1]) : Currency();
    };
    auto setGroup = [&](const std::string& Key, double K, Currency S) {
        GroupRestList.SetString(Key, qx::db::formatNumber("0.#####", K) + "," + S.toString());
    };

    for (const TSeasonClosingRestItem& section : GoodRestList) {
        const int idSpr = StrToIntSafe(section.Text);
        const int object = shop_.GetTypeOperBySpr(idSpr);
        TcsViewQuery& type = shop_.GetTypeOper(object);
        const int idShop = type.isEmpty() ? 0 : qx::db::intOf(type["IdShop"]);
        Header in;
        if (!w.newMainId(in.Id, ErrorMessage)) return false;
        // Written as a draft, because the recalculation in finishDocument works on drafts and
        // posts the document afterwards.
        in.Status = 0;
        in.IdMoves = MovesOf(std::to_string(object));
        in.IdShop = idShop;
        in.IdType1 = object;
        in.IdSpr1 = idSpr;
        // IdTypeOperRest stands on the other side of the goods. The outgoing document further down
        // has the two sides exchanged.
        in.IdType2 = IdTypeOperRest;
        Moves moveIn;
        if (in.IdMoves > 0) shop_.ReadMoves(in.IdMoves, moveIn);
        in.TypeMove = moveIn.TypeMove;
        w.insertHeader(in);
        w.log(in.Id);
        // Without a kind of movement the recalculation leaves rows and header.
        std::optional<RowTotals> totals;
        if (in.IdMoves > 0) totals.emplace(w, shop_, moveIn);
        if (totals && totals->needsLabelNDS() && !labelNds) {
            labelNds.emplace();
            db::Statement q(w.att(), "SELECT Id, NDS FROM Label");
            db::Cursor c = q.open(w.tx());
            // Only items with a rate enter the map. An item without one later passes an empty
            // optional to the totals, which differs from a rate of 0. The map is kept for the
            // following sections.
            while (c.next())
                if (!c[1].isNull()) (*labelNds)[static_cast<int>(c[0].asInt64())] = c[1].asDouble();
        }
        Header out;
        Moves moveOut;

        for (const std::string& line : section.Lines) {
            progress_->SetPosition(++position);
            const auto [labelText, rest] = nameValue(line);
            const int idLabel = StrToIntSafe(labelText);
            const std::vector<std::string> p = commaParts(rest);
            const double K = p.size() > 0 ? StrToFloatSafe(p[0]) : 0;
            const double nds = p.size() > 2 ? StrToFloatSafe(p[2]) : 0;
            // The key joins shop and goods item, not the section: shop 3 and item 1520 give
            // "3_1520". The additional cost sums of that group are under "3_1520_SEB1",
            // "3_1520_SEB2" and so on.
            const std::string key = std::to_string(idShop) + "_" + std::to_string(idLabel);

            // Additional costs per unit of the group's quantity.
            const double groupQuantity = StrToFloatSafe(GroupQuantityList.GetString(key));
            std::vector<Currency> perUnit;
            for (size_t k = 0; k < extraIn.size(); ++k) {
                const Currency sum = money(GroupRestList.GetString(key + "_SEB" + std::to_string(k + 1)));
                // A group without quantity gets 0 per unit, which avoids the division by zero.
                // With a sum of 50 and a quantity of 20 the rate is 2.5, so a row of 4 units
                // carries 10.
                perUnit.push_back(groupQuantity == 0 ? Currency() : Currency::fromDouble(sum.toDouble() / groupQuantity));
            }
            double gK = 0;
            Currency gS;
            groupOf(key, gK, gS);
            // Average cost of the group as it stands before this line takes anything from it. A
            // zero quantity gives a cost of 0 instead of a division by zero.
            const double unitCost = gK == 0 ? 0 : gS.toDouble() / gK;
            const Currency lineCost = Currency::fromDouble(unitCost * K);

            // The group loses a row's quantity and sum; its last row takes
            // whatever sum is left, so the group adds up exactly.
            auto takeFromGroup = [&](double Q, Currency& R) {
                double k = 0;
                Currency s;
                groupOf(key, k, s);
                k = round5(k - Q);
                // R is passed by reference because the last row may have its sum replaced. For a
                // group "3,10" and three rows of one unit at 3.33, the first two keep 3.33 and the
                // third gets 3.34. A negative Q raises the group's quantity instead of lowering
                // it.
                if (zeroAt(k, 5)) {
                    R = s;
                    s = Currency();
                    k = 0;
                } else {
                    s -= R;
                }
                setGroup(key, k, s);
            };

            double G = K;
            // G is what is still to be written of the line and can be negative. Each pass writes
            // at most one row; the loop ends when the rest rounds to zero at three decimals.
            while (!zeroAt(G, 3)) {
                double Q = 0;
                Currency R;
                double kolOutSeb = 0;
                int rowId = 0;
                // Looked up again on every pass, because the branch below may erase the group's
                // entry and so invalidate the iterator.
                auto fifo = FifoRestList.find(key);
                if (fifo != FifoRestList.end() && !fifo->second.empty() && G > 0) {
                    // An entry reads "quantity,price,incoming row id". With "10,25,777" and G = 4,
                    // the row gets Q = 4 and R = 100, and the entry becomes "6,25,777". The price
                    // and id are put back as text, so repeated use does not round them.
                    const std::vector<std::string> f = commaParts(fifo->second.front());
                    double kf = f.size() > 0 ? StrToFloatSafe(f[0]) : 0;
                    const double price = f.size() > 1 ? StrToFloatSafe(f[1]) : 0;
                    const int idRowIn = f.size() > 2 ? StrToIntSafe(f[2]) : 0;
                    Q = std::min(kf, G);
                    R = Currency::fromDouble(price * Q);
                    kf = round5(kf - Q);
                    if (kf > 0) {
                        fifo->second.front() = qx::db::formatNumber("0.#####", kf) + "," + f[1] + "," + f[2];
                    } else {
                        // A used-up entry is removed at once, so the next pass meets the following
                        // one. Removing the emptied group as well makes the next lookup take one
                        // of the other branches.
                        fifo->second.erase(fifo->second.begin());
                        if (fifo->second.empty()) FifoRestList.erase(fifo);
                    }
                    // The id is needed before the row itself exists, because the CalcSum0 rows
                    // below are pointed at it. The other branches take their id only once it is
                    // clear that a row will be written.
                    rowId = w.rowId(total);
                    // The cost-price rows of the incoming row follow the quantity
                    // to the new row; a larger one is split.
                    double left = Q;
                    rowsOf.set("IdRowIn", Value(idRowIn));
                    rowsOf.set("Dat", Value(NewSeasonDate));
                    struct Piece {
                        Value Id, Kol, IdShop, IdRowOut, IdDocOut, DateDocOut, DateDocIn, CenaOut;
                    };
                    // The rows are read completely before any is changed: relinking alters
                    // IdRowIn, the very column the open query selects by.
                    std::vector<Piece> pieces;
                    {
                        db::Cursor c = rowsOf.open(w.tx());
                        while (c.next()) pieces.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]});
                    }
                    for (const Piece& piece : pieces) {
                        if (left <= 0.0001) break;
                        const double kol = piece.Kol.isNull() ? 0 : piece.Kol.asDouble();
                        // With Q = 5 and pieces of 3 and 4, the first is relinked whole and leaves
                        // 2. The second is reduced to 2 and keeps its old incoming row, and a new
                        // piece of 2 is inserted for the new row. The total issued quantity stays
                        // 7.
                        if (kol <= left) {
                            relinkAll.set("NewRow", Value(rowId));
                            relinkAll.set("NewDoc", Value(in.Id));
                            relinkAll.set("Id", piece.Id);
                            relinkAll.execute(w.tx());
                            left = round5(left - kol);
                        } else {
                            shrink.set("Rest", Value(left));
                            shrink.set("Id", piece.Id);
                            shrink.execute(w.tx());
                            split.set("IdShop", piece.IdShop);
                            split.set("IdLabel", Value(idLabel));
                            split.set("IdRowIn", Value(rowId));
                            split.set("IdDocIn", Value(in.Id));
                            split.set("IdRowOut", piece.IdRowOut);
                            split.set("IdDocOut", piece.IdDocOut);
                            split.set("DateDocIn", piece.DateDocIn);
                            split.set("DateDocOut", piece.DateDocOut);
                            // The split piece takes its incoming price from the FIFO entry, and
                            // its outgoing side, with its dates, from the piece it was cut from.
                            split.set("CenaIn", Value(price));
                            split.set("CenaOut", piece.CenaOut);
                            split.set("Kol", Value(left));
                            split.execute(w.tx());
                            left = 0;
                        }
                    }
                    // The cost table does not hold the remainder it gave: it must
                    // be repaired (the cost price calculated again) before closing.
                    if (left > 0.0001) {
                        ErrorMessage = "В таблице расчета себестоимости не хватает записей для остатка товара IdLabel=" +
                                       std::to_string(idLabel) + " по строке прихода IdRowIn=" +
                                       std::to_string(idRowIn) + " (не найдено " +
                                       qx::db::formatNumber("0.#####", left) +
                                       "). Пересчитайте себестоимость и повторите закрытие периода";
                        return false;
                    }
                    // Filled only for rows taken from the FIFO list, where all of Q has been
                    // linked to issues in CalcSum0. In the other branches it stays 0.
                    kolOutSeb = Q;
                    takeFromGroup(Q, R);
                } else if (SaveCalcSum0) {
                    Q = G;
                    double k = 0;
                    Currency s;
                    groupOf(key, k, s);
                    // The row takes the group's cost in proportion to its quantity. For a group
                    // "10,200" and Q = -4, R is -80 and the group becomes "14,280". When the group
                    // has no positive quantity left, the average taken at the start of the line is
                    // used.
                    R = k > 0 ? Currency::fromDouble(s.toDouble() * Q / k) : Currency::fromDouble(Q * unitCost);
                    takeFromGroup(Q, R);
                    if (fifo != FifoRestList.end()) {
                        // Entries can still be here only when G is negative, since a positive G is
                        // served by the branch above. Their CalcSum0 rows are deleted and the
                        // group leaves the list, so later lines of the same group do not find
                        // them.
                        for (const std::string& l : fifo->second) {
                            const std::vector<std::string> f = commaParts(l);
                            dropRows.set("IdRowIn", Value(f.size() > 2 ? StrToIntSafe(f[2]) : 0));
                            dropRows.execute(w.tx());
                        }
                        FifoRestList.erase(fifo);
                    }
                } else {
                    Q = G;
                    R = lineCost;
                }
                // The additional sums and the quantity of the group go down
                // once per row.
                for (size_t k = 0; k < perUnit.size(); ++k) {
                    const std::string sebKey = key + "_SEB" + std::to_string(k + 1);
                    GroupRestList.SetString(
                        sebKey, (money(GroupRestList.GetString(sebKey)) - Currency::fromDouble(perUnit[k].toDouble() * Q))
                                    .toString());
                }
                GroupQuantityList.SetString(key, qx::db::formatNumber("0.###", round5(groupQuantity - Q)));
                G = round5(G - Q);

                // A FIFO entry with quantity 0 gives no row. It was already removed from the list
                // above, so the loop still moves on to the next entry.
                if (zeroAt(Q, 5)) continue;
                if (rowId == 0) rowId = w.rowId(total);
                w.clearRow(v);
                const bool incoming = Q > 0;
                const double sign = incoming ? 1 : -1;
                // Q and R normally share their sign, so the price comes out positive. For Q = -2
                // and R = -30 it is 15, and the outgoing row holds quantity 2 and sum 30. The
                // division is safe from zero because of the check above.
                const Currency price = Currency::fromDouble(R.toDouble() / Q);
                v[sId] = Value(rowId);
                v[sIdLabel] = Value(idLabel);
                v[sKol] = Value(Q * sign);
                v[sInputKol] = Value(Q * sign);
                v[sCena] = Value(price);
                v[sSumma] = Value(incoming ? R : -R);
                // Adding 0.0 turns the negative zero of an outgoing row (0 * -1) into an ordinary
                // zero.
                v[sKolOutSeb] = Value(kolOutSeb * sign + 0.0);
                v[sCenaSeb] = Value(price);
                v[sNds] = Value(nds);
                if (incoming) {
                    v[sIdDoc] = Value(in.Id);
                    v[sSebIn] = Value(R);
                    calc.complete(v, moveIn, w.date());
                    // Set a second time because complete() overwrites its own columns, and the
                    // settings may name one of those as the cost column. The additional cost sums
                    // are set only after it for the same reason.
                    v[sSebIn] = Value(R);
                    for (size_t k = 0; k < extraIn.size(); ++k)
                        v[sExtraIn[k]] = Value(Currency::fromDouble(perUnit[k].toDouble() * Q));
                } else {
                    // The outgoing document is created with the first negative row, so a section
                    // without negative remainders gets none. Its id, header and log entry are made
                    // once, and later negative rows of the section join it.
                    if (out.Id == 0) {
                        if (!w.newMainId(out.Id, ErrorMessage)) return false;
                        out.Status = 0;
                        out.IdMoves = MovesOf("RED_" + std::to_string(object));
                        if (out.IdMoves > 0) shop_.ReadMoves(out.IdMoves, moveOut);
                        out.TypeMove = moveOut.TypeMove;
                        out.IdShop = idShop;
                        out.IdType1 = IdTypeOperRest;
                        out.IdType2 = object;
                        out.IdSpr2 = idSpr;
                        w.insertHeader(out);
                        w.log(out.Id);
                    }
                    v[sIdDoc] = Value(out.Id);
                    v[sSebOut] = Value(-R);
                    calc.complete(v, moveOut, w.date());
                    v[sSebOut] = Value(-R);
                    for (size_t k = 0; k < extraOut.size(); ++k)
                        v[sExtraOut[k]] = Value(-Currency::fromDouble(perUnit[k].toDouble() * Q));
                }
                // Must stay between the calculation and the insertion: add() changes v and sums it
                // into the header totals, so the stored row and the totals agree.
                if (incoming && totals) {
                    std::optional<double> labelRate;
                    if (labelNds)
                        if (auto it = labelNds->find(idLabel); it != labelNds->end()) labelRate = it->second;
                    totals->add(v, labelRate);
                }
                w.insertRow(v);
            }
        }
        // Only now are all rows of the section present. Without a kind of movement there are no
        // collected totals, and the document service recalculates from the written rows. The
        // outgoing document gets a plain update of its header sums.
        finishDocument(shop_, w.tx(), w.att(), in.Id, true, totals ? &*totals : nullptr);
        if (out.Id > 0) finishDocument(shop_, w.tx(), w.att(), out.Id, false);
    }
    own.commit();
    return true;
}

bool TShopSeasonClosing::WriteSebNotes(std::string& ErrorMessage) {
    using namespace season_write;
    // Looks for groups that have cost but no quantity and writes one row for each into a note per
    // shop. It reads GroupRestList as WriteGoodQuantity left it, so the goods step has to come
    // first.
    ErrorMessage.clear();
    OwnGlobalTransaction own(shop_.Connection());
    Writer w(*this);
    const CostColumns cost = w.prepareCostRows(*this, {"ID", "IDDOC", "IDLABEL"});
    const std::string &sebIn = cost.In, &sebOut = cost.Out;
    const std::vector<std::string> &extraIn = cost.ExtraIn, &extraOut = cost.ExtraOut;

    // Per group: its first goods object, the kind of movement of its cost
    // notes and the note written so far.
    struct Group {
        // Object stays 0 if the shop has no suitable object of accounting, and IdDoc stays 0 until
        // the first row needs a document.
        int Object = 0;
        Moves Kind;
        int IdDoc = 0;
    };
    std::map<int, Group> groups;
    std::vector<int> written;
    progress_->SetMaxValue(GroupRestList.Count());
    for (int i = 0; i < GroupRestList.Count(); ++i) {
        progress_->SetPosition(i + 1);
        const std::string key = GroupRestList.NameAt(i);
        // The additional sums share this list under keys with "_SEB". They are read below together
        // with their main entry, so they are not groups of their own.
        if (key.find("SEB") != std::string::npos) continue;
        const size_t us = key.find('_');
        if (us == std::string::npos) continue;
        const int idShop = StrToIntSafe(key.substr(0, us));
        const int idLabel = StrToIntSafe(key.substr(us + 1));
        auto found = groups.find(idShop);
        if (found == groups.end()) {
            Group g;
            const qx::db::Value first = SelectOneValue(
                shop_.DatabaseName(),
                "SELECT FIRST 1 Id FROM Type_oper WHERE Has_row = 1 AND Status >= 0 AND IdShop = :IdShop ORDER BY Code",
                {{"IdShop", Value(idShop)}});
            g.Object = first.isNull() ? 0 : qx::db::intOf(first);
            const int kind = g.Object > 0 ? MovesOf("SEB0_" + std::to_string(g.Object)) : 0;
            if (kind > 0) shop_.ReadMoves(kind, g.Kind);
            // Stored even when no kind of movement was found. Kind.Id then stays at or below 0,
            // and later items of the same shop are skipped without another query.
            found = groups.emplace(idShop, std::move(g)).first;
        }
        Group& g = found->second;
        if (g.Kind.Id <= 0) continue;
        const std::vector<std::string> p = commaParts(GroupRestList.StringAt(i));
        const double quantity = p.size() > 0 ? StrToFloatSafe(p[0]) : 0;
        const Currency sum = p.size() > 1 ? money(p[1]) : Currency();
        std::vector<Currency> extra;
        // A sum counts as cost only if it is still visible after formatting: six decimals for the
        // main sum, three for the additional ones. An additional sum of 0.0004 alone gives no
        // note.
        bool any = qx::db::formatNumber("0.######", sum.toDouble()) != "0";
        for (size_t k = 0; k < extraIn.size(); ++k) {
            extra.push_back(money(GroupRestList.GetString(key + "_SEB" + std::to_string(k + 1))));
            any = any || qx::db::formatNumber("0.###", extra.back().toDouble()) != "0";
        }
        if (quantity != 0 || !any) continue;
        // The kind of movement, not the sign of the cost, decides the side. With "+" the sum goes
        // as it is into the incoming cost column; otherwise it goes with its sign reversed into
        // the outgoing one, so a cost of -12 is written as 12.
        const bool incoming = Trim(g.Kind.TypeMove) == "+";
        if (g.IdDoc == 0) {
            Header h;
            if (!w.newMainId(h.Id, ErrorMessage)) return false;
            h.Status = 0;
            h.IdMoves = g.Kind.Id;
            h.TypeMove = g.Kind.TypeMove;
            h.IdShop = idShop;
            h.IdType1 = incoming ? g.Object : IdTypeOperRest;
            h.IdType2 = incoming ? IdTypeOperRest : g.Object;
            w.insertHeader(h);
            w.log(h.Id);
            g.IdDoc = h.Id;
            written.push_back(h.Id);
        }
        std::map<std::string, Value> v;
        v["ID"] = Value(w.rowId(1));
        v["IDDOC"] = Value(g.IdDoc);
        v["IDLABEL"] = Value(idLabel);
        if (incoming) v[sebIn] = Value(sum);
        else v[sebOut] = Value(-sum);
        for (size_t k = 0; k < extra.size(); ++k) {
            // The number of additional sums follows the incoming list. If fewer outgoing columns
            // are configured, the sums beyond them are not written.
            if (incoming) v[extraIn[k]] = Value(extra[k]);
            else if (k < extraOut.size()) v[extraOut[k]] = Value(-extra[k]);
        }
        w.insertRow(v);
    }
    // Items of different shops may alternate in the list, so a note is complete only after the
    // whole loop. Totals and posting therefore wait until here.
    for (int id : written) finishDocument(shop_, w.tx(), w.att(), id, false);
    own.commit();
    return true;
}

// ---------------------------------------------------------------------------
// Objects of accounting and counterparties

bool TShopSeasonClosing::WriteOperQuantity(std::string& ErrorMessage) {
    using namespace season_write;
    // Writes one document without rows per balance, posted at once through the default status of
    // Header. Objects without a kind of analytic record have a single balance in Value; the others
    // have one per line, in the form "record id=sum,currency sum".
    ErrorMessage.clear();
    OwnGlobalTransaction own(shop_.Connection());
    Writer w(*this);
    const int baseCurrency = DocCurrencies(shop_).IdMainCurrency;
    progress_->SetMaxValue(static_cast<int>(OperRestList.size()));
    int position = 0;
    for (const TSeasonClosingRest& item : OperRestList) {
        progress_->SetPosition(++position);
        const int object = StrToIntSafe(item.Name);
        TcsViewQuery& type = shop_.GetTypeOper(object);
        const int typeSpr = type.isEmpty() ? 0 : qx::db::intOf(type["Type_spr"]);
        int currency = type.isEmpty() ? 0 : qx::db::intOf(type["IdCurrency"]);
        // 0 means that no currency sum is kept. An object in the base currency is treated like one
        // without a currency, and any second number in its text is then ignored.
        if (currency < 1 || currency == baseCurrency) currency = 0;
        auto write = [&](int IdSpr, const std::string& Text) -> bool {
            const std::vector<std::string> p = commaParts(Text);
            Currency sum = money(p[0]);
            Currency sumV = p.size() > 1 && currency > 0 ? money(p[1]) : Currency();
            Header h;
            if (!w.newMainId(h.Id, ErrorMessage)) {
                ErrorMessage = kIdError;
                return false;
            }
            // The sign picks the side, and the stored sums are turned over with it. In a foreign
            // currency "-150,-2" puts the object on the second side with Summa 150 and SummaV 2. A
            // zero balance takes the second side as well. SummaV follows the sign of Summa, not
            // its own.
            if (sum > Currency()) {
                h.IdType1 = object;
                h.IdSpr1 = IdSpr;
                h.IdType2 = IdTypeOperRest;
            } else {
                h.IdType1 = IdTypeOperRest;
                h.IdType2 = object;
                h.IdSpr2 = IdSpr;
                sum = -sum;
                sumV = -sumV;
            }
            h.Summa = sum;
            h.SummaV = sumV;
            h.IdCurrency = currency;
            w.insertHeader(h);
            return true;
        };
        if (typeSpr < 1) {
            if (!write(0, item.Value)) return false;
        } else {
            for (const std::string& line : item.Lines) {
                const auto [spr, value] = nameValue(line);
                if (!write(StrToIntSafe(spr), value)) return false;
            }
        }
    }
    own.commit();
    return true;
}

bool TShopSeasonClosing::WriteOperQuantityByKontragent(const TSeasonClosingRestList& List, int TypeKontragent,
                                                       std::string& ErrorMessage) {
    using namespace season_write;
    // Writes each open document again under a new id and moves to it the payment links that reach
    // into the new period. The name of an entry is the id of the source document, and its lines
    // hold column values as "MAIN.column=value".
    ErrorMessage.clear();
    if (List.empty()) return true;
    OwnGlobalTransaction own(shop_.Connection());
    Writer w(*this);
    int first = 0;
    // The number of documents is known, so all ids come from one block and one check. With a first
    // id of 900 and three entries they are 900, 901 and 902.
    if (!w.reserveMainIds(static_cast<int>(List.size()), first, ErrorMessage)) return false;
    // Moves the links in which the source document is the one paid and the payment falls in the
    // new period. Older links stay with the source. If the paying document is not in Main, the
    // subquery gives null and the link is left alone.
    db::Statement moveDoc(w.att(),
                          "UPDATE PlatByDoc SET IdDoc = :NewIdDoc WHERE IdDoc = :IdDoc AND TypeKontragent = "
                          ":TypeKontragent AND (SELECT Main.DateDoc FROM Main WHERE Main.Id = PlatByDoc.IdPlat) >= :Dat");
    // The mirrored case: the source is the payment, and the document it pays is dated in the new
    // period.
    db::Statement movePlat(w.att(),
                           "UPDATE PlatByDoc SET IdPlat = :NewIdPlat WHERE IdPlat = :IdPlat AND TypeKontragent = "
                           ":TypeKontragent AND (SELECT Main.DateDoc FROM Main WHERE Main.Id = PlatByDoc.IdDoc) >= :Dat");
    progress_->SetMaxValue(static_cast<int>(List.size()));
    int position = 0;
    for (const TSeasonClosingRest& entry : List) {
        // Taken before position is increased, so the first entry gets the first id of the block.
        const int id = first + position;
        progress_->SetPosition(++position);
        std::map<std::string, Value> extra;
        for (const std::string& line : entry.Lines) {
            const auto [name, value] = nameValue(line);
            const std::string n = upper(name);
            // Lines without the prefix are passed over. ID is skipped because the document has its
            // own new id, and an unknown column is skipped because the INSERT could not name it.
            if (n.rfind("MAIN.", 0) != 0) continue;
            const std::string column = n.substr(5);
            if (column == "ID" || !w.hasMainColumn(column)) continue;
            // The server reads the text as the column's type (dates as
            // "dd.mm.yyyy", numbers with "."); an empty text is no value.
            extra[column] = value.empty() ? Value::null() : Value(value);
        }
        Header h;
        h.Id = id;
        // The values of the source lines take precedence over the header's defaults, and the names
        // of both sides are then looked up from the ids those lines bring.
        w.insertHeader(h, extra);
        const int source = StrToIntSafe(entry.Name);
        moveDoc.set("NewIdDoc", Value(id));
        moveDoc.set("IdDoc", Value(source));
        moveDoc.set("TypeKontragent", Value(TypeKontragent));
        moveDoc.set("Dat", Value(NewSeasonDate));
        moveDoc.execute(w.tx());
        movePlat.set("NewIdPlat", Value(id));
        movePlat.set("IdPlat", Value(source));
        movePlat.set("TypeKontragent", Value(TypeKontragent));
        movePlat.set("Dat", Value(NewSeasonDate));
        movePlat.execute(w.tx());
    }
    own.commit();
    return true;
}

void RegisterSeasonClosingWriteWorks() {
    // The keys are step numbers. Step 13 reads the group balances that step 12 lowers; run before
    // it, it would pass over groups whose quantity is still to be written.
    auto& works = SeasonClosingStepWorks();
    works[12] = [](TShopSeasonClosing& c, std::string& e) { return c.WriteGoodQuantity(e); };
    works[13] = [](TShopSeasonClosing& c, std::string& e) { return c.WriteSebNotes(e); };
    works[14] = [](TShopSeasonClosing& c, std::string& e) { return c.WriteOperQuantity(e); };
    // Steps 15 and 16 share one method. The number passed must belong to the list: it selects the
    // PlatByDoc links by TypeKontragent, so a mismatched pair would leave the links of these
    // documents unmoved.
    works[15] = [](TShopSeasonClosing& c, std::string& e) {
        return c.WriteOperQuantityByKontragent(c.KontragentRestList1, 1, e);
    };
    works[16] = [](TShopSeasonClosing& c, std::string& e) {
        return c.WriteOperQuantityByKontragent(c.KontragentRestList2, 2, e);
    };
}
