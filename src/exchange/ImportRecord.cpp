#include "exchange/ImportRecord.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "exchange/ExchangeFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/value/Currency.h"
#include "platform/db/SqlText.h"
#include "trade/core/Shop.h"

#include <cmath>

namespace {

const qx::db::Value& nullValue() {
    static const qx::db::Value v = qx::db::Value::null();
    return v;
}


// A column's name as the record keys it: names are mostly written in upper
// case already, and folding the case of every name (or copying it) was a
// cost of its own. Folded is where a folded name is kept when one is needed.
std::string_view columnKey(std::string_view Column, std::string& Folded) {
    for (const char c : Column)
        if ((c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80) {
            Folded = UpperCaseRus(std::string(Column));
            return Folded;
        }
    return Column;
}

} // namespace

// The reads and writes of a file's records, each text prepared once: an
// import runs the same few per line, and preparing them again was most of
// its time. A read is lent to one record while it holds its row.
struct TImportStatements {
    std::map<std::string, std::vector<std::unique_ptr<TcsViewQuery>>, std::less<>> reads;
    // A table's columns and their types (upper case) as its first record read them.
    std::map<std::string, std::shared_ptr<const TImportRecord::TColumnTypes>, std::less<>> columns;
    std::unique_ptr<TPreparedStatements> writes_;
    // The INSERTs made so far by table, each for the columns a record was
    // given (in their order) and prepared once: a run writes the same few
    // column sets row after row, and building the text again, checking each
    // column against the catalogue and finding the statement by its long
    // text were costs of every row.
    struct TKeptInsert {
        // The given columns, and for each whether the table has it (only
        // those are written, bound to V0, V1, ... in their order).
        std::vector<std::string> given;
        std::vector<bool> written;
        std::unique_ptr<TcsExecSQLQuery> query;
    };
    std::map<std::string, std::vector<TKeptInsert>, std::less<>> inserts;
    // The names of the parameters of a record's write, V0, V1, ...
    std::vector<std::string> paramNames;

    const std::string& paramName(size_t Index) {
        while (paramNames.size() <= Index) paramNames.push_back("V" + std::to_string(paramNames.size()));
        return paramNames[Index];
    }

    TPreparedStatements& writes() {
        if (!writes_) writes_ = std::make_unique<TPreparedStatements>(MainConnectionName);
        return *writes_;
    }

    std::unique_ptr<TcsViewQuery> lend(TqxSqlConnection& Connection, const std::string& Sql) {
        auto& free = reads[Sql];
        while (!free.empty()) {
            std::unique_ptr<TcsViewQuery> q = std::move(free.back());
            free.pop_back();
            if (&q->Connection() == &Connection) return q;
        }
        auto q = std::make_unique<TcsViewQuery>();
        q->SetSQLConnection(&Connection);
        q->SetSQL(Sql);
        return q;
    }
    void giveBack(std::unique_ptr<TcsViewQuery> Query) noexcept {
        try {
            Query->close();
        } catch (...) {
            return;  // not lent again
        }
        try {
            const std::string sql = Query->SQLText();
            reads[sql].push_back(std::move(Query));
        } catch (...) {
            // Only memory can run out here; the read is then freed instead
            // of kept, which costs the next record a prepare.
            LogSwallowedError("TImportStatements::giveBack");
        }
    }
};

TSelectedRows ImportSelect(TShop& Shop, const std::string& Sql, const TSqlParamValues& Params) {
    return Shop.Service<TImportStatements>().writes().Select(Sql, Params);
}

void ReleaseImportStatements(TShop& Shop) {
    if (TImportStatements* s = Shop.Services.Find<TImportStatements>()) {
        s->reads.clear();
        s->columns.clear();
        s->inserts.clear();
        s->writes_.reset();
    }
}

TImportRecord::TImportRecord() = default;
TImportRecord::~TImportRecord() {
    if (query_ && shop_) shop_->Service<TImportStatements>().giveBack(std::move(query_));
}
TImportRecord::TImportRecord(TImportRecord&& o) noexcept = default;
TImportRecord& TImportRecord::operator=(TImportRecord&& o) noexcept {
    if (this != &o) {
        if (query_ && shop_) shop_->Service<TImportStatements>().giveBack(std::move(query_));
        shop_ = o.shop_;
        table_ = std::move(o.table_);
        types_ = std::move(o.types_);
        stored_ = std::move(o.stored_);
        values_ = std::move(o.values_);
        query_ = std::move(o.query_);
        isNew_ = o.isNew_;
        found_ = o.found_;
    }
    return *this;
}

bool TImportRecord::Open(TShop& Shop, const std::string& Table, const std::string& Where, const TSqlParamValues& Params) {
    if (query_ && shop_) shop_->Service<TImportStatements>().giveBack(std::move(query_));
    shop_ = &Shop;
    table_ = UpperCaseRus(Table);
    const std::string checked = CheckedTableName(Shop.Connection(), table_);
    query_ = Shop.Service<TImportStatements>().lend(
        Shop.Connection(), "SELECT * FROM " + checked + (Where.empty() ? std::string() : " WHERE " + Where));
    for (const auto& [name, value] : Params) query_->ParamByName(name) = value;
    query_->Prepare();
    query_->open();
    stored_.clear();
    values_.clear();
    isNew_ = false;
    auto& known = Shop.Service<TImportStatements>().columns[table_];
    if (!known) {
        auto types = std::make_shared<TImportRecord::TColumnTypes>();
        for (int i = 0; i < query_->fieldCount(); ++i) (*types)[UpperCaseRus(query_->field(i).name())] = query_->field(i).type();
        known = std::move(types);
    }
    types_ = known;
    found_ = !query_->eof();
    if (found_)
        for (int i = 0; i < query_->fieldCount(); ++i)
            stored_[UpperCaseRus(query_->field(i).name())] = query_->field(i).value();
    return found_;
}

void TImportRecord::OpenNew(TShop& Shop, const std::string& Table) {
    const std::string table = UpperCaseRus(Table);
    TImportStatements& s = Shop.Service<TImportStatements>();
    if (const auto it = s.columns.find(table); it != s.columns.end()) {
        if (query_ && shop_) s.giveBack(std::move(query_));
        shop_ = &Shop;
        table_ = table;
        types_ = it->second;
    } else {
        // By the key, so that the engine reads no row to find none.
        Open(Shop, Table, "Id = 0", {});
    }
    Append();
}

void TImportRecord::Append() {
    isNew_ = true;
    found_ = false;
    stored_.clear();
    values_.clear();
    if (query_) query_->close();
}

const TImportRecord::TColumnTypes& TImportRecord::Columns() const {
    static const TColumnTypes none;
    return types_ ? *types_ : none;
}

bool TImportRecord::HasColumn(std::string_view Column) const {
    std::string folded;
    return types_ && types_->find(columnKey(Column, folded)) != types_->end();
}

qx::db::FieldType TImportRecord::TypeOf(std::string_view Column) const {
    if (!types_) return qx::db::FieldType::Unknown;
    std::string folded;
    const auto it = types_->find(columnKey(Column, folded));
    return it == types_->end() ? qx::db::FieldType::Unknown : it->second;
}

const qx::db::Value& TImportRecord::Stored(std::string_view Column) const {
    if (stored_.empty()) return nullValue();
    std::string folded;
    const auto it = stored_.find(columnKey(Column, folded));
    return it == stored_.end() ? nullValue() : it->second;
}

qx::db::Value TImportRecord::Get(std::string_view Column) const {
    std::string folded;
    const std::string_view key = columnKey(Column, folded);
    if (const auto it = values_.find(key); it != values_.end()) return it->second;
    if (const auto it = stored_.find(key); it != stored_.end()) return it->second;
    return nullValue();
}

void TImportRecord::Set(std::string_view Column, qx::db::Value Value) {
    std::string folded;
    const std::string_view key = columnKey(Column, folded);
    const auto at = values_.lower_bound(key);
    if (at != values_.end() && at->first == key) at->second = std::move(Value);
    else values_.emplace_hint(at, std::string(key), std::move(Value));
}

int64_t TImportRecord::Id() const {
    const qx::db::Value v = Get("ID");
    return v.isEmpty() ? 0 : v.asInt64();
}

const qx::db::DataSet* TImportRecord::Query() const { return found_ ? query_.get() : nullptr; }

void TImportRecord::postNew() {
    TImportStatements& s = shop_->Service<TImportStatements>();
    // The kept INSERT of the same given columns, else a new one.
    std::vector<TImportStatements::TKeptInsert>& kept = s.inserts[table_];
    TImportStatements::TKeptInsert* insert = nullptr;
    for (TImportStatements::TKeptInsert& k : kept) {
        if (k.given.size() != values_.size()) continue;
        size_t i = 0;
        for (const auto& [column, value] : values_) {
            if (k.given[i] != column) break;
            ++i;
        }
        if (i == values_.size()) {
            insert = &k;
            break;
        }
    }
    if (!insert) {
        TImportStatements::TKeptInsert k;
        std::string names, marks;
        size_t count = 0;
        for (const auto& [column, value] : values_) {
            const bool written = types_ && types_->count(column) > 0;
            k.given.push_back(column);
            k.written.push_back(written);
            if (!written) continue;
            if (count > 0) {
                names += ", ";
                marks += ", ";
            }
            names += qx::db::sqlIdentifier(column);
            marks += ":" + s.paramName(count++);
        }
        k.query = std::make_unique<TcsExecSQLQuery>();
        k.query->SetSQLConnection(&ConnectionByName(MainConnectionName));
        k.query->SetSQL("INSERT INTO " + qx::db::sqlIdentifier(table_) + " (" + names + ") VALUES (" + marks + ")");
        k.query->Prepare();
        kept.push_back(std::move(k));
        insert = &kept.back();
    }
    size_t i = 0, p = 0;
    for (const auto& [column, value] : values_)
        if (insert->written[i++]) insert->query->ParamAt(p++) = value;
    insert->query->ExecSQL();
    isNew_ = false;
    found_ = true;
    // A new record had nothing stored: what it wrote is now its row.
    if (stored_.empty()) stored_.swap(values_);
    else
        for (auto& [column, value] : values_) stored_[column] = std::move(value);
    values_.clear();
}

void TImportRecord::Post() {
    if (values_.empty() && !isNew_) return;
    if (isNew_) {
        postNew();
        return;
    }
    TImportStatements& s = shop_->Service<TImportStatements>();
    TSqlParamValues params;
    params.reserve(values_.size() + 1);
    std::string sets;
    for (const auto& [column, value] : values_) {
        if (!types_ || !types_->count(column)) continue;
        const std::string& p = s.paramName(params.size());
        if (!sets.empty()) sets += ", ";
        sets += qx::db::sqlIdentifier(column) + " = :" + p;
        params.emplace_back(p, value);
    }
    if (!sets.empty()) {
        params.push_back({"QxId", Stored("ID")});
        s.writes().Exec("UPDATE " + qx::db::sqlIdentifier(table_) + " SET " + sets + " WHERE Id = :QxId", params);
    }
    for (auto& [column, value] : values_) stored_[column] = value;
    values_.clear();
}

namespace {

// A whole number in a floating column above 2^53 that the column would
// store as another number.
bool changesInDouble(int64_t Whole) {
    constexpr int64_t kExact = int64_t(1) << 53;
    if (Whole >= -kExact && Whole <= kExact) return false;
    const double d = static_cast<double>(Whole);
    if (d >= 9223372036854775807.0 || d < -9223372036854775807.0) return true;
    return static_cast<int64_t>(d) != Whole;
}

[[noreturn]] void refuseNumber(const std::string& Text, const char* Why) {
    throw TImportValueRefused("число " + Trim(Text) + " " + Why);
}

} // namespace

qx::db::Value ImportValueOfType(qx::db::FieldType Type, const std::string& Text) {
    using T = qx::db::FieldType;
    // Whole numbers are read exactly: a double would change those of more
    // than 15 digits without a word.
    int64_t whole = 0;
    bool tooLarge = false;
    const bool isWhole = ParseExchangeInteger(Text, whole, &tooLarge);
    // Exchange files write a decimal comma as often as a point.
    double number = 0;
    if (!isWhole && (qx::db::isNumericType(Type) || Type == T::Boolean) && !ParseExchangeNumber(Text, number))
        number = StrToFloatSafe(Text);
    switch (Type) {
    case T::SmallInt:
    case T::Integer:
    case T::LargeInt:
    case T::Boolean: {
        if (tooLarge) refuseNumber(Text, "не помещается в целое поле");
        if (isWhole) {
            const int64_t limit = Type == T::SmallInt ? 32767 : Type == T::Integer ? 2147483647 : 0;
            if (limit > 0 && (whole > limit || whole < -limit - 1)) refuseNumber(Text, "не помещается в целое поле");
            return qx::db::Value(whole);
        }
        if (!(std::fabs(number) < 9.2e18)) refuseNumber(Text, "не помещается в целое поле");
        return qx::db::Value(int64_t(number));
    }
    case T::Float:
        if (tooLarge || (isWhole && changesInDouble(whole)))
            refuseNumber(Text, "не может быть записано точно: в поле с плавающей точкой оно изменилось бы");
        return qx::db::Value(isWhole ? static_cast<double>(whole) : number);
    case T::Currency:
        // Money holds four decimals in 64 bits: a number beyond that would
        // be stored as another one.
        if (tooLarge) refuseNumber(Text, "не помещается в денежное поле");
        if (isWhole) {
            try {
                return qx::db::Value(Currency(whole));
            } catch (const std::overflow_error&) {
                refuseNumber(Text, "не помещается в денежное поле");
            }
        }
        if (!(std::fabs(number) < 922337203685477.0)) refuseNumber(Text, "не помещается в денежное поле");
        return qx::db::Value(number);
    case T::Date: return qx::db::Value::date(StrToDateSafe(Text), DatePart::Date);
    case T::DateTime:
    case T::Time: return qx::db::Value(StrToDateTimeSafe(Text));
    default: return qx::db::Value(Text);
    }
}

bool ImportValueChanges(qx::db::FieldType Type, const qx::db::Value& Stored, const std::string& Text) {
    using T = qx::db::FieldType;
    if (qx::db::isNumericType(Type) || Type == T::Boolean) {
        int64_t whole = 0;
        bool tooLarge = false;
        if (ParseExchangeInteger(Text, whole, &tooLarge)) {
            if (Stored.isEmpty()) return true;
            if (Type == T::Float || Type == T::Currency)
                return changesInDouble(whole) || Stored.asDouble() != static_cast<double>(whole);
            return Stored.asInt64() != whole;
        }
        // A number no column holds is a change: its writing refuses it.
        if (tooLarge) return true;
        // The same reading as the value written: a decimal comma is no change.
        double number = 0;
        if (!ParseExchangeNumber(Text, number)) number = StrToFloatSafe(Text);
        return Stored.isEmpty() || FormatFloatTwoToSix(Stored.asDouble()) != FormatFloatTwoToSix(number);
    }
    if (Type == T::String) return Stored.isEmpty() ? !Text.empty() : Trim(Stored.asString()) != Text;
    if (Type == T::Date || Type == T::DateTime || Type == T::Time) {
        const TDateTime given = Type == T::Date ? StrToDateSafe(Text) : StrToDateTimeSafe(Text);
        return Stored.isEmpty() || Stored.asDateTime() != given;
    }
    return true;
}

bool OriginKeyTaken(const std::exception& Error, std::string_view Index) {
    const std::string text = UpperCaseRus(Error.what());
    if (text.find(UpperCaseRus(std::string(Index))) == std::string::npos) return false;
    if (const auto* db = dynamic_cast<const qx::db::DbError*>(&Error); db && db->isUniqueViolation()) return true;
    return text.find("DUPLICATE VALUE") != std::string::npos;
}
