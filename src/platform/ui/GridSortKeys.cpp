#include "platform/ui/GridSortKeys.h"
#include "platform/value/Currency.h"

#include "platform/value/FieldText.h"
#include "platform/db/TextFold.h"
#include "platform/ui/DataGrid.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <unordered_map>

namespace qx::ui {

namespace {

// How the values of one field compare when every one of them is of one
// kind; Other keeps the values and compares them as the dataset does.
enum class KeyKind { Integer, Real, Text, Other };

bool isDateStorage(const db::Value& v) { return v.isDate(); }

// The class of a stored value for the typed keys: values of one class
// compare by their key alone; different classes compare through the dataset.
int storageClass(const db::Value& v) {
    if (v.is<int64_t>()) return 1;
    if (v.is<Currency>()) return 2;
    if (isDateStorage(v)) return 3;
    if (v.is<bool>()) return 4;
    if (v.is<double>()) return 5;
    if (v.is<std::string>()) return 6;
    return 0;  // blobs and the like
}

int64_t integerKey(const db::Value& v) {
    if (v.is<int64_t>()) return v.get<int64_t>();
    if (v.is<Currency>()) return v.get<Currency>().raw();
    if (v.is<bool>()) return v.get<bool>() ? 1 : 0;
    const db::DayTicks t = db::toDayTicks(v.asDateTime());
    return (int64_t{t.days} << 32) + int64_t{t.ticks};
}

// The keys of one sort field for every row being sorted (by position).
struct FieldKeys {
    KeyKind kind = KeyKind::Integer;
    bool descending = false;
    std::vector<uint8_t> null;
    std::vector<int64_t> ints;
    std::vector<double> reals;
    std::string arena;            // texts: the collation keys one after another
    std::vector<size_t> ends;     // texts: where each key ends in the arena
    std::vector<db::Value> values;  // the dataset reads its rows' values by copy

    std::string_view text(size_t i) const {
        size_t from = i ? ends[i - 1] : 0;
        return std::string_view(arena).substr(from, ends[i] - from);
    }

    // As DataSet::compareValues, turned for a descending field.
    int compare(size_t a, size_t b) const {
        int r;
        if (null[a] || null[b]) {
            r = null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
        } else {
            switch (kind) {
            case KeyKind::Integer: r = ints[a] < ints[b] ? -1 : (ints[b] < ints[a] ? 1 : 0); break;
            case KeyKind::Real: r = reals[a] < reals[b] ? -1 : (reals[b] < reals[a] ? 1 : 0); break;
            case KeyKind::Text: r = text(a).compare(text(b)); break;
            default: r = db::DataSet::compareValues(values[a], values[b]); break;
            }
        }
        return descending ? -r : r;
    }
};

FieldKeys takeKeys(const db::DataSet& ds, const std::vector<int>& rows, const SortField& by) {
    FieldKeys k;
    k.descending = by.descending;
    const size_t n = rows.size();
    k.values.resize(n);
    k.null.resize(n);
    int cls = -1;
    for (size_t i = 0; i < n; ++i) {
        const db::Value& v = k.values[i] = ds.displayValue(rows[i], by.fieldIndex);
        k.null[i] = v.isNull();
        if (v.isNull()) continue;
        int c = storageClass(v);
        if (cls == -1) cls = c;
        else if (cls != c) cls = 0;
    }
    switch (cls) {
    case -1:  // every value null
    case 1:
    case 2:
    case 3:
    case 4:
        k.kind = KeyKind::Integer;
        k.ints.resize(n);
        for (size_t i = 0; i < n; ++i)
            if (!k.null[i]) k.ints[i] = integerKey(k.values[i]);
        break;
    case 5:
        k.kind = KeyKind::Real;
        k.reals.resize(n);
        for (size_t i = 0; i < n; ++i)
            if (!k.null[i]) k.reals[i] = k.values[i].get<double>();
        break;
    case 6:
        k.kind = KeyKind::Text;
        k.ends.resize(n);
        for (size_t i = 0; i < n; ++i) {
            if (!k.null[i]) db::appendNoCaseSortKey(k.values[i].get<std::string>(), k.arena);
            k.ends[i] = k.arena.size();
        }
        break;
    default: k.kind = KeyKind::Other; return k;
    }
    k.values.clear();
    k.values.shrink_to_fit();
    return k;
}

// Sorts keyed rows stably and writes them back over rows, the nulls (kept
// in their order) first, or last when descending.
template <class Key, class Less>
void sortKeyed(std::vector<int>& rows, std::vector<std::pair<Key, int>>& keyed, const std::vector<int>& nulls,
               bool descending, Less less) {
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(b.first, a.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    size_t at = 0;
    if (!descending)
        for (int r : nulls) rows[at++] = r;
    for (const auto& p : keyed) rows[at++] = p.second;
    if (descending)
        for (int r : nulls) rows[at++] = r;
}

// Texts: the keys lie one after another in arena, each row's ending where
// ends says. Keys often start alike (a common word, a code's letters): the
// bytes every key shares are skipped, the next eight are taken as one
// integer, and only rows whose eight bytes tie compare the rest of their
// keys. Ties of whole keys keep the rows' order, as a stable sort would.
void sortTextKeys(std::vector<int>& rows, const std::string& arena, const std::vector<std::pair<size_t, int>>& ends,
                  const std::vector<int>& nulls, bool descending) {
    struct Entry {
        uint64_t head;  // the eight bytes after the shared ones, zero past the key's end
        size_t from;    // where the key's unshared bytes start in the arena
        uint32_t size;  // how many of them there are
        uint32_t at;    // the row's place before sorting, for ties
    };
    const size_t n = ends.size();
    const char* const base = arena.data();
    size_t shared = n ? ends[0].first : 0;  // the first key starts the arena
    for (size_t i = 1, from = shared; i < n && shared; from = ends[i].first, ++i) {
        const size_t size = ends[i].first - from;
        size_t k = 0;
        const size_t most = std::min(shared, size);
        while (k < most && base[from + k] == base[k]) ++k;
        shared = k;
    }
    std::vector<Entry> keyed(n);
    for (size_t i = 0, from = 0; i < n; from = ends[i].first, ++i) {
        const size_t start = from + shared, size = ends[i].first - start;
        unsigned char head[8] = {};
        std::memcpy(head, base + start, std::min<size_t>(size, 8));
        uint64_t h = 0;
        for (unsigned char b : head) h = (h << 8) | b;
        keyed[i] = {h, start, uint32_t(size), uint32_t(i)};
    }
    auto order = [base](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head ? -1 : 1;
        return std::string_view(base + a.from, a.size).compare(std::string_view(base + b.from, b.size));
    };
    if (descending)
        std::sort(keyed.begin(), keyed.end(), [&](const Entry& a, const Entry& b) {
            const int r = order(a, b);
            return r ? r > 0 : a.at < b.at;
        });
    else
        std::sort(keyed.begin(), keyed.end(), [&](const Entry& a, const Entry& b) {
            const int r = order(a, b);
            return r ? r < 0 : a.at < b.at;
        });
    size_t at = 0;
    if (!descending)
        for (int r : nulls) rows[at++] = r;
    for (const Entry& e : keyed) rows[at++] = ends[e.at].second;
    if (descending)
        for (int r : nulls) rows[at++] = r;
}

// Texts that repeat (a group column, a kind, a town): every distinct text is
// given its collation key once, the distinct keys are ranked, and the rows
// are placed by rank in one counting pass, stable as the comparison sort.
// False, with rows as they were, when the texts turn out to be mostly
// distinct (the comparison sort is then cheaper) or not all texts.
bool sortRepeatedTexts(const db::DataSet& ds, std::vector<int>& rows, const SortField& by,
                       std::vector<uint32_t>* valueIds) {
    const size_t n = rows.size();
    if (n < 2048) return false;
    std::unordered_map<std::string_view, uint32_t> ids;
    std::deque<std::string> texts;
    std::vector<std::string_view> distinct;
    std::vector<uint32_t> idOf(n);
    constexpr uint32_t kNull = UINT32_MAX;
    const size_t most = n / 4;
    for (size_t i = 0; i < n; ++i) {
        const db::Value& v = ds.displayValueRef(rows[i], by.fieldIndex);
        if (v.isNull()) {
            idOf[i] = kNull;
            continue;
        }
        if (!v.is<std::string>()) return false;
        const std::string& text = v.get<std::string>();
        auto it = ids.find(std::string_view(text));
        if (it == ids.end()) {
            // The dataset reads its values by copy: the distinct texts are kept here.
            distinct.push_back(texts.emplace_back(text));
            it = ids.emplace(distinct.back(), uint32_t(distinct.size() - 1)).first;
            // Mostly distinct texts: leave them to the comparison sort.
            if (distinct.size() > most || (i >= 1024 && distinct.size() * 2 > i)) return false;
        }
        idOf[i] = it->second;
    }
    std::vector<std::string> keys(distinct.size());
    for (size_t d = 0; d < distinct.size(); ++d) db::appendNoCaseSortKey(distinct[d], keys[d]);
    std::vector<uint32_t> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    // Texts differing only in case share a rank, so their rows keep their order.
    std::vector<uint32_t> rank(distinct.size());
    uint32_t ranks = 0;
    for (size_t i = 0; i < byKey.size(); ++i) {
        if (i && keys[byKey[i]] != keys[byKey[i - 1]]) ++ranks;
        rank[byKey[i]] = ranks;
    }
    if (!byKey.empty()) ++ranks;
    // Slots: nulls first ascending, last descending; ranks turned round when
    // descending.
    const uint32_t nullSlot = by.descending ? ranks : 0;
    auto slotOf = [&](uint32_t id) -> uint32_t {
        if (id == kNull) return nullSlot;
        return by.descending ? ranks - 1 - rank[id] : rank[id] + 1;
    };
    std::vector<size_t> start(size_t(ranks) + 2, 0);
    for (size_t i = 0; i < n; ++i) ++start[slotOf(idOf[i]) + 1];
    for (size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
    std::vector<int> sorted(n);
    if (valueIds) valueIds->assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = start[slotOf(idOf[i])]++;
        sorted[at] = rows[i];
        if (valueIds) (*valueIds)[at] = idOf[i];
    }
    rows = std::move(sorted);
    return true;
}

// One field whose values are all of one class: its keys are taken in one
// pass, kept beside the row so that the comparisons read one array. False,
// with rows as they were, when the values turn out to be of mixed classes.
bool sortByOneField(const db::DataSet& ds, std::vector<int>& rows, const SortField& by, std::vector<uint32_t>* valueIds) {
    const size_t n = rows.size();
    std::vector<int> nulls;
    int cls = -1;
    size_t first = 0;  // the first non-null value
    for (; first < n; ++first) {
        const db::Value& v = ds.displayValueRef(rows[first], by.fieldIndex);
        if (!v.isNull()) {
            cls = storageClass(v);
            break;
        }
    }
    if (cls == -1) return true;  // every value null: nothing moves
    if (cls == 0) return false;
    for (size_t i = 0; i < first; ++i) nulls.push_back(rows[i]);
    if (cls == 6) {
        if (sortRepeatedTexts(ds, rows, by, valueIds)) return true;
        std::string arena;
        arena.reserve((n - first) * 24);  // a short name's key, to grow seldom
        std::vector<std::pair<size_t, int>> ends;
        ends.reserve(n - first);
        for (size_t i = first; i < n; ++i) {
            const db::Value& v = ds.displayValueRef(rows[i], by.fieldIndex);
            if (v.isNull()) {
                nulls.push_back(rows[i]);
                continue;
            }
            if (!v.is<std::string>()) return false;
            db::appendNoCaseSortKey(v.get<std::string>(), arena);
            ends.emplace_back(arena.size(), rows[i]);
        }
        sortTextKeys(rows, arena, ends, nulls, by.descending);
        return true;
    }
    if (cls == 5) {
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(n - first);
        for (size_t i = first; i < n; ++i) {
            const db::Value& v = ds.displayValueRef(rows[i], by.fieldIndex);
            if (v.isNull()) nulls.push_back(rows[i]);
            else if (v.is<double>()) keyed.emplace_back(v.get<double>(), rows[i]);
            else return false;
        }
        sortKeyed(rows, keyed, nulls, by.descending, [](double a, double b) { return a < b; });
        return true;
    }
    std::vector<std::pair<int64_t, int>> keyed;
    keyed.reserve(n - first);
    for (size_t i = first; i < n; ++i) {
        const db::Value& v = ds.displayValueRef(rows[i], by.fieldIndex);
        if (v.isNull()) nulls.push_back(rows[i]);
        else if (storageClass(v) == cls) keyed.emplace_back(integerKey(v), rows[i]);
        else return false;
    }
    sortKeyed(rows, keyed, nulls, by.descending, [](int64_t a, int64_t b) { return a < b; });
    return true;
}

} // namespace

void sortRowsByKeys(const db::DataSet& ds, std::vector<int>& rows, const std::vector<SortField>& by,
                    std::vector<uint32_t>* firstValueIds) {
    if (firstValueIds) firstValueIds->clear();
    if (by.empty() || rows.size() < 2) return;
    if (by.size() == 1 && sortByOneField(ds, rows, by.front(), firstValueIds)) return;
    if (firstValueIds) firstValueIds->clear();
    std::vector<FieldKeys> keys;
    keys.reserve(by.size());
    for (const SortField& f : by) keys.push_back(takeKeys(ds, rows, f));
    std::vector<uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        for (const FieldKeys& k : keys)
            if (int r = k.compare(a, b)) return r < 0;
        return false;
    });
    std::vector<int> sorted(rows.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}

bool FooterTotal::keepsExtremes() const { return kind_ == FooterKind::Min || kind_ == FooterKind::Max; }

void FooterTotal::add(const db::Value& v) {
    if (v.isNull()) return;
    ++count_;
    if (numeric_) {
        // The kinds of DataSet::addToTotal: money stays money, integers stay
        // integers while only integers come, anything else goes floating.
        if (v.is<Currency>()) {
            int64_t t = sumKind_ == Sum::Null     ? 0
                        : sumKind_ == Sum::Money  ? exact_
                        : sumKind_ == Sum::Integer ? db::Value(static_cast<long long>(exact_)).asScaled4()
                                                   : db::Value(real_).asScaled4();
            exact_ = t + v.get<Currency>().raw();
            sumKind_ = Sum::Money;
        } else if (v.is<int64_t>() && (sumKind_ == Sum::Null || sumKind_ == Sum::Integer)) {
            exact_ += v.get<int64_t>();
            sumKind_ = Sum::Integer;
        } else {
            double t = sumKind_ == Sum::Null     ? 0.0
                       : sumKind_ == Sum::Money  ? Currency::fromRaw(exact_).toDouble()
                       : sumKind_ == Sum::Integer ? db::Value(static_cast<long long>(exact_)).asNumber()
                                                  : real_;
            real_ = t + v.asNumber();
            sumKind_ = Sum::Real;
        }
    }
    if (kind_ == FooterKind::Min || kind_ == FooterKind::Max) {
        if (!lo_ || db::DataSet::compareValues(v, *lo_) < 0) lo_ = v;
        if (!hi_ || db::DataSet::compareValues(v, *hi_) > 0) hi_ = v;
    }
}

db::Value FooterTotal::value() const {
    db::Value sum = db::Value::null();
    switch (sumKind_) {
    case Sum::Null: break;
    case Sum::Integer: sum = db::Value(static_cast<long long>(exact_)); break;
    case Sum::Money: sum = db::Value(Currency::fromRaw(exact_)); break;
    case Sum::Real: sum = db::Value(real_); break;
    }
    switch (kind_) {
    case FooterKind::Sum: return sum;
    case FooterKind::Count: return db::Value(static_cast<long long>(count_));
    case FooterKind::Min: return lo_ ? *lo_ : db::Value::null();
    case FooterKind::Max: return hi_ ? *hi_ : db::Value::null();
    case FooterKind::Average:
        // Money stays exact (four decimals, half away from zero); other
        // numbers average as floats.
        if (count_ && sumKind_ == Sum::Money)
            return db::Value(Currency::fromRaw((Currency::fromRaw(exact_) / int64_t(count_)).raw()));
        if (count_ && !sum.isNull()) return db::Value(sum.asNumber() / double(count_));
        return db::Value::null();
    case FooterKind::None: break;
    }
    return db::Value::null();
}

} // namespace qx::ui
