/*
 * Keeps the rows of a dataset in memory, with a cursor, editing, sorting, filtering, master-detail
 * links and totals, and leaves the actual reading and writing to virtual methods such as
 * openData(), fetchMore(), writeRecord() and removeRecord(). Rows arrive in packets in records_,
 * which owns them; view_ gives those that pass the master filter, the range and the filter, in
 * sort order, and cursor_ is an index into view_. An edit or insert works on buffer_ and reaches a
 * record only in post(), once writeRecord() has returned without throwing. Field reads go through
 * currentValue(), which readRow_ can point at another row while fields are calculated, a filter
 * handler runs or a text is formatted. Changes to the rows end with a rebuilt or patched view and
 * a call of notifyLinks(), which passes the news to the attached data sources.
 */
#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/TextFold.h"

#include <algorithm>
#include <new>

namespace qx::db {
namespace {

// What the methods returning const Value& refer to when there is no row or no such field, so that
// no reference to a temporary gets out.
const Value kNull = Value::null();

bool isDateStorage(const Value& v) { return v.isDate(); }

// Order of two stored values of one field: null first, text without case
// (then by code point), numbers exactly where both are exact.
int compareStored(const Value& a, const Value& b, bool tieBreak = true) {
    // Two empty values are equal and an empty one comes before any other: null against 5 gives -1,
    // 5 against null gives 1.
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // With the tie-break, texts that differ in case only still get a fixed order, which sorting
    // uses. Ranges, key searches and the master filter pass false, so for them such texts are
    // equal.
    if (a.is<std::string>() && b.is<std::string>())
        return tieBreak ? compareTextNoCase(a.get<std::string>(), b.get<std::string>())
                        : compareTextFolded(a.get<std::string>(), b.get<std::string>());
    if (a.is<int64_t>() && b.is<int64_t>()) return cmp(a.get<int64_t>(), b.get<int64_t>());
    // Compared as raw integers, so amounts do not go through a double and its rounding.
    if (a.is<Currency>() && b.is<Currency>()) return cmp(a.get<Currency>().raw(), b.get<Currency>().raw());
    if (isDateStorage(a) && isDateStorage(b)) return cmp(a.asDateTime(), b.asDateTime());
    if (a.is<bool>() && b.is<bool>()) return cmp(a.get<bool>(), b.get<bool>());
    if (a.is<Blob>() && b.is<Blob>()) return cmp(a.get<Blob>().bytes, b.get<Blob>().bytes);
    // Mixed types end here, for example an integer 2 against a currency 2.50, compared as 2.0 and
    // 2.5. When a value cannot be read as a number, both are compared as plain strings, where "10"
    // comes before "9".
    try {
        return cmp(a.is<Currency>() ? a.get<Currency>().toDouble() : a.asNumber(),
                   b.is<Currency>() ? b.get<Currency>().toDouble() : b.asNumber());
    } catch (const std::exception&) {
        return cmp(a.asString(), b.asString());
    }
}

} // namespace

// Follows the master data source for a detail dataset.
class DataSet::MasterLink : public DataLink {
public:
    explicit MasterLink(DataSet& detail) : detail_(detail) {}
    void activeChanged() override { detail_.masterChanged(); }
    void dataSetChanged() override { detail_.masterChanged(); }
    void dataSetScrolled(int) override { detail_.masterChanged(); }
    // A notice that names one field leaves the detail as it is; only one without a field makes it
    // follow the master again.
    void recordChanged(Field* field) override {
        if (!field) detail_.masterChanged();
    }

private:
    DataSet& detail_;
};

DataSet::DataSet() = default;

DataSet::~DataSet() {
    // The link to the master goes first, so that the detail no longer follows its master while its
    // own data sources are being detached.
    masterLink_.reset();
    // Controls and details hear that the dataset is gone; a failure of theirs
    // must not escape a destructor.
    for (DataSource* s : std::vector<DataSource*>(dataSources_)) {
        // The loop walks a copy of the list, since a source that lets go may take itself out of
        // dataSources_.
        try {
            s->setDataSet(nullptr);
        } catch (...) {
            // The data set is going away: a control that cannot let go is freed with its form.
        }
    }
}

void DataSet::addFieldDef(std::string name, FieldType type, int size, bool required) {
    fieldDefs_.push_back({std::move(name), type, size, required});
}

Field& DataSet::field(int index) const {
    if (index < 0 || index >= fieldCount())
        throw DataSetError("Нет поля с номером " + std::to_string(index) + " в наборе данных " + name_);
    return *fields_[static_cast<size_t>(index)];
}

Field& DataSet::fieldByName(std::string_view name) const {
    Field* f = findField(name);
    if (!f) throw DataSetError("Поле '" + std::string(name) + "' не найдено" + (name_.empty() ? "" : " в " + name_));
    return *f;
}

// Names match without regard to case and the first match wins. Returns null when there is none;
// fieldByName() is the form that raises.
Field* DataSet::findField(std::string_view name) const {
    for (auto& f : fields_)
        if (equalsNoCase(f->name(), name)) return f.get();
    return nullptr;
}

int DataSet::fieldIndex(std::string_view name) const {
    Field* f = findField(name);
    return f ? f->index() : -1;
}

std::vector<std::string> DataSet::fieldNames() const {
    std::vector<std::string> out;
    for (auto& f : fields_) out.push_back(f->name());
    return out;
}

// Both places are cleared because buildFields() redefines the fields from their definitions: a
// flag cleared only in the field could come back with the next build.
void DataSet::clearRequiredFlags() {
    for (auto& d : fieldDefs_) d.required = false;
    for (auto& f : fields_) f->setRequired(false);
}

// Refused while open, because the field indexes and the row layout are fixed at opening.
// addCalculatedFieldsOpen() is the way to add such fields to an open dataset, as it places every
// record again.
void DataSet::addCalculatedField(std::string name, FieldType type, int size) {
    if (active()) throw DataSetError("Набор данных " + name_ + " открыт: вычисляемое поле добавляется до открытия");
    computed_.push_back({{std::move(name), type, size, false}, FieldKind::Calculated, {}});
}

// The dataset to look in must be another one: calculate() calls its lookup(), which fetches all of
// its rows, for each row calculated here.
void DataSet::addLookupField(std::string name, FieldType type, int size, LookupSpec spec) {
    if (active()) throw DataSetError("Набор данных " + name_ + " открыт: поле подстановки добавляется до открытия");
    if (!spec.dataSet || spec.dataSet == this)
        throw DataSetError("Поле подстановки '" + name + "': не задан набор данных для подстановки");
    computed_.push_back({{std::move(name), type, size, false}, FieldKind::Lookup, std::move(spec)});
}

// Rebuilds the field list but reuses a Field object whose name is still present, so pointers to it
// held elsewhere stay good across a reopening. Fields whose names are gone are destroyed when
// fields_ is replaced, and pointers to those become invalid.
void DataSet::buildFields() {
    std::vector<std::unique_ptr<Field>> next;
    auto place = [&](const FieldDef& d) {
        int index = static_cast<int>(next.size());
        // A field already moved into the new list leaves a null pointer behind, hence the test of
        // f before its name is read.
        auto it = std::find_if(fields_.begin(), fields_.end(),
                               [&](const auto& f) { return f && equalsNoCase(f->name(), d.name); });
        if (it != fields_.end()) {
            (*it)->redefine(d, index);
            next.push_back(std::move(*it));
        } else {
            next.push_back(std::make_unique<Field>(*this, d, index));
        }
        return next.back().get();
    };
    // Data fields come first and computed ones after them; calculate() and rowLayout() rely on
    // this order. With 3 definitions and 2 computed fields, the data fields have indexes 0 to 2
    // and the computed ones 3 and 4.
    for (const FieldDef& d : fieldDefs_) place(d)->kind_ = FieldKind::Data;
    for (const ComputedField& c : computed_) {
        Field* f = place(c.def);
        f->kind_ = c.kind;
        f->lookup_ = c.lookup;
    }
    fields_ = std::move(next);
}

// Fills the computed part of one row in place. For that time readRow_ makes field reads answer
// from this row, and calcRow_ lets writeCurrentValue() store computed fields into it. Both are
// saved and put back, also on an exception, because calculations can nest inside other redirected
// reads.
void DataSet::calculate(std::vector<Value>& row) {
    if (computed_.empty()) return;
    // A row that comes from the source has only the data fields; this adds the places for the
    // computed ones.
    row.resize(fields_.size());
    const RowRef savedRead = readRow_;
    std::vector<Value>* savedCalc = calcRow_;
    readRow_ = {&row, nullptr};
    calcRow_ = &row;
    try {
        for (size_t i = fieldDefs_.size(); i < fields_.size(); ++i) {
            const Field& f = *fields_[i];
            // Cleared first, so that a value from an earlier calculation does not survive when the
            // lookup finds nothing or the handler sets nothing.
            row[i] = Value::null();
            if (f.kind() != FieldKind::Lookup) continue;
            const LookupSpec& spec = f.lookup();
            // While the lookup dataset is closed the field simply stays null; that is not an
            // error.
            if (!spec.dataSet || !spec.dataSet->active()) continue;
            std::vector<Value> key;
            // The key is read through the fields and therefore from the row being calculated, not
            // from the record under the cursor.
            for (auto& n : splitFieldNames(spec.keyFields)) key.push_back(fieldByName(n).value());
            auto found = spec.dataSet->lookup(spec.lookupKeyFields, key, spec.resultField);
            if (!found.empty()) row[i] = f.convert(found.front());
        }
        // Runs after the loop over the lookup fields, so a handler can use the looked-up values of
        // the same row.
        fire(onCalcFields);
    } catch (...) {
        readRow_ = savedRead;
        calcRow_ = savedCalc;
        throw;
    }
    readRow_ = savedRead;
    calcRow_ = savedCalc;
}

// Stored rows are packed, so the values are copied out, calculated and written back as a whole.
// The packed row may move to another block in rewrite(), but the RecordData itself keeps its
// address, and pointers in the view stay good.
void DataSet::calculateStored(RecordData& rec) {
    if (computed_.empty()) return;
    std::vector<Value> row = rec.values().toVector();
    calculate(row);
    rec.rewrite(rowLayout(), row);
}

// Made on first use and then kept. It must be reset to null whenever the set of fields may change,
// as open() and addCalculatedFieldsOpen() do, or rows would be packed by the wrong types.
const RowLayout* DataSet::rowLayout() {
    if (!layout_) {
        std::vector<FieldType> types;
        types.reserve(fieldDefs_.size() + computed_.size());
        for (const FieldDef& d : fieldDefs_) types.push_back(d.type);
        for (const ComputedField& c : computed_) types.push_back(c.def.type);
        layout_ = RowLayout::of(types);
    }
    return layout_;
}

void DataSet::recalculateFields() {
    if (!active() || computed_.empty()) return;
    for (auto& r : records_) calculateStored(*r);
    // While editing, the fields are read from the buffer and not from the record, so the buffer
    // needs its computed values too.
    if (editing()) calculate(buffer_);
    notifyLinks(kLinkDataSet);
}

// Returns false, with nothing changed, when the fields cannot be added now: during an edit or
// insert, or when some record has a kept original or a status other than Unmodified. On a closed
// dataset the definitions are just noted for the next opening.
bool DataSet::addCalculatedFieldsOpen(const std::vector<FieldDef>& defs) {
    if (!active()) {
        for (const FieldDef& d : defs) addCalculatedField(d.name, d.type, d.size);
        return true;
    }
    if (defs.empty()) return true;
    if (editing()) return false;
    for (const auto& [id, extra] : extras_)
        if (extra.original) return false;
    for (const auto& r : records_)
        if (r->status() != RecordStatus::Unmodified) return false;
    // The cursor is remembered by identity, since every RecordData is about to be replaced by a
    // new one at another address.
    const uint64_t current = cursor_ >= 0 && cursor_ < static_cast<int>(view_.size()) ? view_[cursor_]->id() : 0;
    for (const FieldDef& d : defs) computed_.push_back({{d.name, d.type, d.size, false}, FieldKind::Calculated, {}});
    layout_ = nullptr;
    buildFields();
    // Every record is placed again with its computed values, those read into
    // a new arena; the old one goes with the old records.
    RowArena old;
    // The old arena lives in a local outside the try: records not yet replaced still lie in it,
    // and when a row fails, close() must be able to release them before that memory goes.
    arena_.swap(old);
    try {
        for (auto& r : records_) {
            std::vector<Value> row = r->values().toVector();
            calculate(row);
            // The identity is kept, so bookmarks and the entries in extras_, which are keyed by
            // it, still find their record.
            RecordPtr placed = newRecord(r->id(), row, !r->onHeap());
            placed->setStatus(r->status());
            r = std::move(placed);
        }
    } catch (...) {
        // Some records have their computed values and some not: the dataset
        // is closed rather than left so.
        close();
        throw;
    }
    // The filter, the master filter and the sort refer to fields, so they are worked out anew
    // after buildFields() and before the view that uses them. open() keeps the same order.
    if (filterExpr_) filterExpr_->bind(*this);
    computeMasterFilter();
    applySortSpec();
    rebuildView(current);
    notifyLinks(kLinkActive);
    return true;
}

void DataSet::checkActive() const {
    if (!active()) throw DataSetError("Набор данных " + name_ + " закрыт");
}

// ---- open / close ---------------------------------------------------------

void DataSet::open() {
    // Opening an open dataset does nothing; to read the data again use refresh().
    if (active()) return;
    fire(beforeOpen);
    try {
        dropRecords();
        // Identities start over with each opening, so the seventh row read forwards has identity 7
        // again. This is what lets refresh() look for its bookmark after reopening.
        nextId_ = 1;
        fromEnd_ = false;
        headFetched_ = 0;
        layout_ = nullptr;  // the fields may change with the opening
        // This may already bring in the first packet, before the fields exist. Such records are
        // stored without computed values, which the loop below adds.
        openData();
        buildFields();
        // From here on addRecord() and prependRecordsFrom() calculate each row as it comes and can
        // place it in the arena.
        fieldsReady_ = true;
        if (!computed_.empty())
            for (auto& r : records_) {
                // Read before their computed values could be had, on the
                // heap: they go into the arena with them now.
                std::vector<Value> row = r->values().toVector();
                calculate(row);
                RecordPtr placed = newRecord(r->id(), row, true);
                placed->setStatus(r->status());
                r = std::move(placed);
            }
        if (filterExpr_) filterExpr_->bind(*this);
        computeMasterFilter();
        applySortSpec();
        // A sort is only right over the whole result, so a first packet is not enough. The state
        // is still Inactive here, which makes fetchAllRecords() leave the view alone; the single
        // rebuildView() below then builds it.
        if (!sortIdx_.empty()) fetchAllRecords();
        state_ = DataSetState::Browse;
        rebuildView(0);
        cursor_ = view_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.empty();
        settleStore();
    } catch (...) {
        // A failed opening leaves the dataset as closed: the records go, closeData() lets go of
        // whatever openData() had opened, and the first error is the one raised.
        state_ = DataSetState::Inactive;
        fieldsReady_ = false;
        dropRecords();
        try {
            closeData();
        } catch (...) {
            // The open's own failure is raised below; this only tidies up.
        }
        throw;
    }
    modified_ = false;
    fire(afterOpen);
    if (!view_.empty()) fire(afterScroll);
    notifyLinks(kLinkActive);
}

void DataSet::leaveEditing(DataSetState next) {
    buffer_.clear();
    insertRow_ = -1;
    state_ = next;
    modified_ = false;
}

// A pending edit is dropped here, not posted. A caller that wants to keep it calls
// checkBrowseMode() first, as refresh() does.
void DataSet::close() {
    if (!active()) return;
    fire(beforeClose);
    leaveEditing(DataSetState::Inactive);
    closeData();
    dropRecords();
    fromEnd_ = false;
    fieldsReady_ = false;
    emptied_ = false;
    fire(afterClose);
    notifyLinks(kLinkActive);
}

void DataSet::refresh() {
    checkActive();
    checkBrowseMode();
    Bookmark b = bookmark();
    // Data that cannot be read again is kept, and only the view is rebuilt around the current
    // record.
    if (!rereadable()) {
        dataChanged(b);
        return;
    }
    // Notices are held back, so that the controls see one change at the end instead of a close
    // followed by an open.
    disableControls();
    try {
        close();
        open();
        // bookmarkValid() fetches further packets until the record turns up; when it does not, the
        // cursor stays where open() put it.
        if (!b.empty() && bookmarkValid(b)) gotoBookmark(b);
    } catch (...) {
        // Without this a failed reopening would leave the controls disabled for good.
        enableControls();
        throw;
    }
    enableControls();
}

void DataSet::dropRecords() {
    // The view refers to the records without owning them, so it is emptied before they are freed.
    // The arena is cleared last, because releasing a record still reads its row there.
    view_.clear();
    // The memory goes with the records (a closed dataset keeps no room for
    // them); the records first, as their rows may hold values apart.
    std::vector<RecordPtr>().swap(records_);
    settled_ = false;
    extras_.clear();
    arena_.clear();
    cursor_ = -1;
    bof_ = eof_ = true;
}

RecordData* RecordData::make(void* place, uint64_t id, bool onHeap, const RowLayout* layout,
                             const std::vector<Value>& values) {
    auto* rec = new (place) RecordData;
    // The identity shares one 32-bit word with the flags, which is why takeId() does not hand out
    // more than kMaxId.
    rec->setWord(static_cast<uint32_t>(id) | (onHeap ? kOnHeap : 0));
    RowBlock::write(rec->place(), layout, values);
    return rec;
}

// Once kMoved is set, the place inside the record holds the address of a separate block instead of
// the row. The address is read with memcpy because records in the arena are allocated with an
// alignment of 1 and it may not be aligned for a pointer.
const std::byte* RecordData::row() const {
    if (!(word() & kMoved)) return place();
    const std::byte* block;
    std::memcpy(&block, place(), sizeof block);
    return block;
}

// Replaces the row while the record keeps its address. A row in a place that now holds 40 bytes
// goes back there if the new one needs 36, while one of 52 bytes gets a block of its own. After
// the 36 the place counts as 36 bytes, so a later row of 40 moves out. A record once moved does
// not return to its place; each later rewrite swaps its block.
void RecordData::rewrite(const RowLayout* layout, const std::vector<Value>& values) {
    // Written aside first, so that a failure leaves the row as it was.
    const size_t bytes = RowBlock::bytes(layout, values);
    auto* block = static_cast<std::byte*>(std::malloc(bytes));
    if (!block) throw std::bad_alloc();
    try {
        RowBlock::write(block, layout, values);
    } catch (...) {
        std::free(block);
        throw;
    }
    // The place holds at least what it holds now, and a pointer.
    if (!(word() & kMoved) && bytes <= std::max(RowBlock::bytesOf(place()), sizeof(std::byte*))) {
        RowBlock::release(place());
        std::memcpy(place(), block, bytes);  // the values kept aside go with it
        // Only the bare block is freed: the values it keeps apart now belong to the copy in the
        // place, and RowBlock::release() would free them under it.
        std::free(block);
        return;
    }
    // Frees the old row, and its block if it had one, and clears kMoved; the flag is set again
    // only after the new address is in the place.
    release();
    std::memcpy(place(), &block, sizeof block);
    setWord(word() | kMoved);
}

// Afterwards the record holds no row, so the caller must write a new one at once or drop the
// record.
void RecordData::release() noexcept {
    if (!(word() & kMoved)) return RowBlock::release(place());
    std::byte* block;
    std::memcpy(&block, place(), sizeof block);
    RowBlock::release(block);
    std::free(block);
    setWord(word() & ~kMoved);
}

// Every record releases its row, since values may be kept apart from it, but only one made with
// malloc frees its own memory. The bytes of the others belong to the arena and go when that is
// cleared.
void RecordDrop::operator()(RecordData* rec) const noexcept {
    rec->release();
    if (rec->onHeap()) std::free(rec);
}

// The counter is passed by reference so that post() can try with a copy and advance the real one
// only when the insert has succeeded.
uint64_t DataSet::takeId(uint64_t& next) const {
    if (next > RecordData::kMaxId) refuseMoreRecords();
    return next++;
}

void DataSet::refuseMoreRecords() const {
    throw DataSetError("Набор данных " + name_ + ": слишком много записей");
}

// Rows read in bulk go into the arena, which is given back as a whole. Records made singly, as in
// post() and restoreRecord(), go on the heap, where deleting one returns its memory at once.
RecordPtr DataSet::newRecord(uint64_t id, const std::vector<Value>& values, bool inArena) {
    const RowLayout* layout = rowLayout();
    const size_t bytes = RecordData::bytesFor(RowBlock::bytes(layout, values));
    void* place = inArena ? arena_.allocate(bytes, 1) : std::malloc(bytes);
    if (!place) throw std::bad_alloc();
    try {
        return RecordPtr(RecordData::make(place, id, !inArena, layout, values));
    } catch (...) {
        // Arena bytes taken for a row that failed simply stay unused until the arena is cleared.
        if (!inArena) std::free(place);
        throw;
    }
}

// True when a row already has its computed values, or there are none to add. Otherwise the record
// starts on the heap and open() places it again, which would waste its first place in the arena.
bool DataSet::readsIntoArena() const { return fieldsReady_ || computed_.empty(); }

// The record is taken by value, which ends its life here; its entry in extras_ goes first because
// the identity is read from the record.
void DataSet::forgetRecord(RecordPtr rec) {
    extras_.erase(rec->id());
    rec.reset();
}

// Stores a row at the end of records_ without touching the view; fetchPacket(), fetchAllRecords()
// or open() bring the view up to date. A source key of 0 means there is none and takes no entry in
// extras_.
RecordData& DataSet::addRecord(std::vector<Value> values, int64_t sourceKey) {
    if (fieldsReady_) calculate(values);
    const uint64_t id = takeId(nextId_);
    records_.push_back(newRecord(id, values, readsIntoArena()));
    RecordData& rec = *records_.back();
    setSourceKey(rec, sourceKey);
    return rec;
}

void DataSet::startFromEnd() {
    fromEnd_ = true;
    // Half the identities for the rows read, counting down; the other half
    // for the records code adds, counting up.
    headId_ = (RecordData::kMaxId + 1) / 2;
    // If kMaxId were 7, headId_ would start at 4 and nextId_ at 5: rows read backwards take 4, 3
    // and 2, added ones 5, 6 and 7. Identities of rows read thus rise from the top of the store to
    // its end.
    nextId_ = headId_ + 1;
}

// The callback has to deliver rows from the last towards the first and return false at the end. A
// limit of 0 or less reads everything. Returns the number of rows added at the top of the store.
int DataSet::prependRecordsFrom(const std::function<bool(std::vector<Value>&)>& fetch, int limit) {
    // Each row goes into its record as it comes (the newest of the packet
    // first, so its identities count down): the packet's values are never
    // all held at once beside the records made of them.
    std::vector<RecordPtr> block;
    std::vector<Value> row;
    int n = 0;
    while (limit <= 0 || n < limit) {
        if (!fetch(row)) break;
        // Keeps the identities above 0, which stands for no record in bookmarks and in
        // rebuildView().
        if (block.size() + 1 >= headId_) refuseMoreRecords();
        if (fieldsReady_) calculate(row);
        block.push_back(newRecord(headId_ - block.size(), row, readsIntoArena()));
        ++n;
    }
    if (block.empty()) return 0;
    // Counted down only now that the whole block is there: if a fetch throws, the block is dropped
    // and its identities are used again.
    headId_ -= block.size();
    // Going in backwards restores the order of the statement: rows fetched as 100, 99, 98 are
    // stored as 98, 99, 100 in front of those already held.
    records_.insert(records_.begin(), std::make_move_iterator(block.rbegin()), std::make_move_iterator(block.rend()));
    return n;
}

// Puts a record back under its former identity, so old bookmarks to it work again. It goes before
// the first record with a larger one: with 1, 2 and 5 held, 3 lands before 5. The view is not
// rebuilt here; dataChanged() does that.
void DataSet::restoreRecord(uint64_t id, const std::vector<Value>& values, int64_t sourceKey) {
    RecordPtr rec = newRecord(id, values, false);
    RecordData& placed = *rec;
    auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r->id() > id; });
    records_.insert(it, std::move(rec));
    // Whatever was kept under this identity is cleared before the source key is set, so the record
    // starts with no original values.
    extras_.erase(id);
    setSourceKey(placed, sourceKey);
}

// The test is asked twice for each record and must answer the same both times. The extras go in a
// first pass, because remove_if leaves moved-out pointers behind. The view may then refer to freed
// records, which is why dataChanged() clears it before rebuilding.
void DataSet::dropRecordsIf(const std::function<bool(const RecordData&)>& gone) {
    for (const auto& r : records_)
        if (gone(*r)) extras_.erase(r->id());
    records_.erase(std::remove_if(records_.begin(), records_.end(), [&](const RecordPtr& r) { return gone(*r); }),
                   records_.end());
}

void DataSet::rewriteRecord(RecordData& rec, const std::vector<Value>& values) { rec.rewrite(rowLayout(), values); }

// Null means that no earlier values are kept for this record.
const std::vector<Value>* DataSet::originalOf(const RecordData& rec) const {
    if (extras_.empty()) return nullptr;
    auto it = extras_.find(rec.id());
    return it == extras_.end() ? nullptr : it->second.original.get();
}

// Overwrites an original that is already there. A caller that wants to keep the oldest values has
// to ask originalOf() first.
void DataSet::setOriginal(const RecordData& rec, std::vector<Value> values) {
    extras_[rec.id()].original = std::make_unique<std::vector<Value>>(std::move(values));
}

void DataSet::dropOriginal(const RecordData& rec) {
    if (extras_.empty()) return;
    auto it = extras_.find(rec.id());
    if (it == extras_.end()) return;
    it->second.original.reset();
    dropEmptyExtra(it);
}

// An entry stays while it holds either an original or a source key, so that dropping one does not
// lose the other.
void DataSet::dropEmptyExtra(std::unordered_map<uint64_t, RecordExtra>::iterator it) {
    if (!it->second.original && it->second.sourceKey == 0) extras_.erase(it);
}

int64_t DataSet::sourceKeyOf(const RecordData& rec) const {
    if (extras_.empty()) return 0;
    auto it = extras_.find(rec.id());
    return it == extras_.end() ? 0 : it->second.sourceKey;
}

// Setting 0 removes the key, and with it the entry if nothing else is in it; no entry is created
// just to hold a 0.
void DataSet::setSourceKey(const RecordData& rec, int64_t key) {
    if (key != 0) {
        extras_[rec.id()].sourceKey = key;
        return;
    }
    auto it = extras_.find(rec.id());
    if (it == extras_.end()) return;
    it->second.sourceKey = 0;
    dropEmptyExtra(it);
}

// With an empty bookmark the cursor keeps its row number, limited to the rows that are left.
void DataSet::dataChanged(Bookmark keep) {
    view_.clear();  // may hold records that are gone
    rebuildView(keep.id);
    notifyLinks(kLinkDataSet);
}

// ---- view -------------------------------------------------------------------

bool DataSet::passes(const RecordData& rec) const {
    if (masterFilterOn_) {
        // The master has no usable record, so the detail shows nothing at all.
        if (masterEmpty_) return false;
        for (auto& [idx, v] : masterFilter_) {
            const Value& x = rec.values()[static_cast<size_t>(idx)];
            // An empty value on either side matches nothing here, although compareStored() calls
            // two empty values equal; otherwise a master without a key would collect all details
            // without one.
            if (x.isEmpty() || v.isEmpty() || compareStored(x, v, false) != 0) return false;
        }
    }
    if (rangeOn_) {
        // Both ends belong to the range. The comparison follows the sort direction, so under a
        // descending sort the start is the larger value: from 10 to 5 keeps 7.
        if (compareToKey(rec, rangeStart_, false) < 0) return false;
        if (compareToKey(rec, rangeEnd_, false) > 0) return false;
    }
    if (filtered_) {
        if (filterExpr_ && !filterExpr_->matches(rec.values(), filterOptions_)) return false;
        if (onFilterRecord_) {
            // The handler reads fields as if this record were the current one, without the cursor
            // moving. The former row is put back even when the handler throws.
            const RowRef saved = readRow_;
            readRow_ = {nullptr, &rec};
            bool ok = false;
            try {
                ok = onFilterRecord_(const_cast<DataSet&>(*this));
            } catch (...) {
                readRow_ = saved;
                throw;
            }
            readRow_ = saved;
            if (!ok) return false;
        }
    }
    return true;
}

// Returns 0 for records alike in every sort field. A descending field turns the whole result
// round, so its empty values come last instead of first.
int DataSet::compareKeys(const RecordData& a, const RecordData& b) const {
    for (size_t k = 0; k < sortIdx_.size(); ++k) {
        size_t i = static_cast<size_t>(sortIdx_[k]);
        int c = compareStored(a.values()[i], b.values()[i]);
        if (c != 0) return sortDesc_[k] ? -c : c;
    }
    return 0;
}

// Compares only as many leading sort fields as the key has values, so on a sort by two fields a
// key of one value equals a whole group of records.
int DataSet::compareToKey(const RecordData& rec, const std::vector<Value>& key, bool prefix) const {
    for (size_t k = 0; k < key.size() && k < sortIdx_.size(); ++k) {
        const Value& x = rec.values()[static_cast<size_t>(sortIdx_[k])];
        int c;
        // Only the last key value may be a beginning: with the key "iv", the text "Ivan" counts as
        // equal. Earlier values must match in full.
        if (prefix && k + 1 == key.size() && x.is<std::string>() && key[k].is<std::string>()) {
            const std::string& p = key[k].get<std::string>();
            c = startsWithNoCase(x.get<std::string>(), p) ? 0 : compareTextFolded(x.get<std::string>(), p);
        } else {
            c = compareStored(x, key[k], false);
        }
        if (c != 0) return sortDesc_[k] ? -c : c;
    }
    return 0;
}

void DataSet::rebuildView(uint64_t keepId) {
    int old = cursor_;
    // With neither sort nor restriction, the view is shared with the store and needs no list of
    // its own.
    if (sortIdx_.empty() && !viewRestricted()) {
        view_.share();
    } else {
        // Built aside first: a filter that fails on some record leaves the view
        // and the cursor as they were.
        std::vector<RecordData*> next;
        next.reserve(records_.size());
        for (auto& r : records_)
            if (passes(*r)) next.push_back(r.get());
        // The sort is stable, so records with equal keys stay in the order of the store.
        if (!sortIdx_.empty())
            std::stable_sort(next.begin(), next.end(),
                             [this](const RecordData* a, const RecordData* b) { return compareKeys(*a, *b) < 0; });
        view_.set(std::move(next));
    }
    int found = keepId ? findInView(keepId) : -1;
    // Without the wanted record the cursor keeps its row number as far as possible: row 7 in a
    // view now of 5 rows becomes 4, counted from 0.
    if (found >= 0) cursor_ = found;
    else if (view_.empty()) cursor_ = -1;
    else cursor_ = std::clamp(old, 0, static_cast<int>(view_.size()) - 1);
    if (view_.empty()) bof_ = eof_ = true;
    else bof_ = eof_ = false;
}

// The record must not be in the view already; post() takes an edited one out first. If it no
// longer passes the filter it disappears from view, and the cursor goes to the row now at the
// hint, or to the last one.
void DataSet::placeInView(RecordData* rec, int hint) {
    // One record changed: put it in its place without rebuilding the view.
    if (passes(*rec)) {
        int at;
        if (sortIdx_.empty()) {
            at = std::clamp(hint, 0, static_cast<int>(view_.size()));
        } else {
            // Goes behind its equals: among the keys 1, 3, 3, 5 a new 3 gets index 3, before the
            // 5.
            at = static_cast<int>(firstInView([&](const RecordData& r) { return compareKeys(*rec, r) < 0; }));
        }
        view_.insert(static_cast<size_t>(at), rec);
        cursor_ = at;
    } else {
        cursor_ = view_.empty() ? -1 : std::clamp(hint, 0, static_cast<int>(view_.size()) - 1);
    }
    bof_ = eof_ = view_.empty();
}

// A binary search for the first record that passes the test; returns view_.size() when none does.
// For the answers no, no, yes, yes it asks row 2 (yes), then row 1 (no), and returns 2.
size_t DataSet::firstInView(const std::function<bool(const RecordData&)>& atOrAfter) const {
    // The view is ordered so that the records the test holds for follow the others.
    size_t lo = 0, hi = view_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (atOrAfter(*view_[mid])) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

int DataSet::findInView(uint64_t id) const {
    // A walk by bookmarks asks for the current record or one next to it.
    for (const int near : {cursor_, cursor_ + 1, cursor_ - 1})
        if (near >= 0 && near < static_cast<int>(view_.size()) && view_[static_cast<size_t>(near)]->id() == id)
            return near;
    // Otherwise a walk through the whole view, which is in sort order and so cannot be searched by
    // identity.
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i]->id() == id) return static_cast<int>(i);
    return -1;
}

// Returns true when records came in, even if none of them passes the filter. Callers that need a
// new row must therefore look at the size of the view.
bool DataSet::fetchPacket() {
    if (allFetched()) return false;
    size_t before = records_.size();
    bool more = fetchMore();
    // An empty packet is no end by itself: as long as the source reports more, the next one is
    // tried.
    if (records_.size() == before) return more && fetchPacket();
    if (!sortIdx_.empty()) {
        uint64_t id = cursor_ >= 0 ? view_[cursor_]->id() : 0;
        rebuildView(id);
    } else if (fromEnd_) {
        // The packet came in before the records held: the view grows at
        // its top and the current record keeps its place.
        std::vector<RecordData*> head;
        // The new records are the first records_.size() - before of the store.
        for (size_t i = 0; i < records_.size() - before; ++i)
            if (passes(*records_[i])) head.push_back(records_[i].get());
        view_.prepend(head);
        const int added = static_cast<int>(head.size());
        headFetched_ += head.size();
        // The indexes move down with their rows: with the cursor at 3 and 50 new rows above it,
        // the same record is now at 53. The place of a pending insert moves likewise.
        if (cursor_ >= 0) cursor_ += added;
        else if (!view_.empty()) cursor_ = static_cast<int>(view_.size()) - 1;
        if (insertRow_ >= 0) insertRow_ += added;
    } else {
        for (size_t i = before; i < records_.size(); ++i)
            if (passes(*records_[i])) view_.append(records_[i].get());
        // The view was empty until now, so the first visible row becomes the current one.
        if (cursor_ < 0 && !view_.empty()) cursor_ = 0;
    }
    settleStore();
    return true;
}

void DataSet::settleStore() {
    // The last packet is in: the store and the view hold no room to grow
    // (records appended by code later take it again as vectors do). Once
    // per reading only: settled again after each append, the store would be
    // copied whole for every record added.
    if (settled_ || !allFetched()) return;
    settled_ = true;
    records_.shrink_to_fit();
    view_.shrink();
}

void DataSet::fetchAllRecords() {
    // Everything at once, then one pass over the view (not one per packet).
    bool any = false;
    const size_t viewBefore = view_.size();
    // The current record, taken before a shared view grows (at its top when read from the end).
    const uint64_t id = cursor_ >= 0 && cursor_ < static_cast<int>(view_.size()) ? view_[cursor_]->id() : 0;
    // Set for the length of the loop and cleared on both ways out, so an exception does not leave
    // it on.
    fetchingAll_ = true;
    try {
        while (!allFetched()) {
            size_t before = records_.size();
            bool more = fetchMore();
            // A call that brings no records ends the loop only when the source also says there are
            // no more.
            if (records_.size() != before) any = true;
            else if (!more) break;
        }
    } catch (...) {
        fetchingAll_ = false;
        // Packets read before the failure stay in the store, and a shared view already shows them,
        // so the cursor must be found again by identity.
        if (any && view_.shared() && state_ != DataSetState::Inactive) rebuildView(id);
        throw;
    }
    fetchingAll_ = false;
    // During open() the state is still Inactive, and open() builds the view itself afterwards.
    if (any && state_ != DataSetState::Inactive) {
        rebuildView(id);
        if (fromEnd_ && sortIdx_.empty() && view_.size() > viewBefore) headFetched_ += view_.size() - viewBefore;
    }
    settleStore();
}

// ---- navigation -------------------------------------------------------------

bool DataSet::isEmpty() const { return view_.empty(); }

// Counted from 1; 0 means there is no current record.
int DataSet::recNo() const { return cursor_ >= 0 ? cursor_ + 1 : 0; }

// The rows in the view so far, not the size of the result: packets still to come and records
// filtered out are not in it.
int DataSet::recordCount() const { return static_cast<int>(view_.size()); }

// The common end of the navigation methods. The index may lie outside the view and is limited to
// it. afterScroll runs even when the cursor stays put, while the links hear of a scroll only when
// it moved, with the signed distance.
void DataSet::scrollTo(int index, bool atBof, bool atEof) {
    int old = cursor_;
    cursor_ = view_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(view_.size()) - 1);
    bof_ = atBof || view_.empty();
    eof_ = atEof || view_.empty();
    fire(afterScroll);
    if (cursor_ != old) notifyLinks(kLinkScrolled, nullptr, cursor_ - old);
}

void DataSet::first() {
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    // Read from the end, the first record of the result is the last to arrive, so everything
    // before it must be fetched.
    if (fromEnd_) fetchAllRecords();
    scrollTo(0, true, view_.empty());
}

void DataSet::last() {
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    // Read from the end, the last record is there already.
    if (!fromEnd_) fetchAllRecords();
    scrollTo(static_cast<int>(view_.size()) - 1, view_.empty(), true);
}

void DataSet::next() { moveBy(1); }
void DataSet::prior() { moveBy(-1); }

// Returns the distance really moved, which is smaller at either end. Even a distance of 0 posts a
// modified edit and clears bof_ and eof_ on a view with rows.
int DataSet::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    int target = cursor_;
    int grew = 0;
    bool atBof = false, atEof = false;
    if (distance > 0) {
        for (int k = 0; k < distance; ++k) {
            if (target + 1 >= static_cast<int>(view_.size()) && !fetchPacket()) {
                atEof = true;
                break;
            }
            if (target + 1 >= static_cast<int>(view_.size())) { atEof = true; break; }
            ++target;
        }
    } else if (distance < 0) {
        for (int k = 0; k > distance; --k) {
            if (target <= 0) {
                // Read from the end: the rows before the first one come in.
                const int before = static_cast<int>(view_.size());
                if (!fromEnd_ || !fetchPacket() || static_cast<int>(view_.size()) == before) { atBof = true; break; }
                // The new rows push the old ones down: with target 0 and 50 rows added, target
                // becomes 50, and the decrement below makes it 49, the row just before the old
                // first one.
                const int added = static_cast<int>(view_.size()) - before;
                target += added;
                grew += added;
            }
            --target;
        }
    }
    // Told before the scroll, so that the links know of the added rows when they hear of the new
    // position.
    if (grew > 0) notifyLinks(kLinkDataSet);
    // fetchPacket() has already moved cursor_ by the rows added, so the difference is the true
    // distance: 49 - 50 = -1.
    int moved = target - cursor_;
    scrollTo(target, atBof, atEof);
    return moved;
}

// Counts from 1. Reading forwards, packets are fetched until the row is there; read from the end,
// the number refers to the rows already in the view. A number beyond them leads to the nearest
// row.
void DataSet::setRecNo(int recNo) {
    checkActive();
    checkBrowseMode();
    while (!fromEnd_ && recNo > static_cast<int>(view_.size()) && fetchPacket()) {}
    fire(beforeScroll);
    scrollTo(recNo - 1, false, false);
}

// ---- editing ------------------------------------------------------------------

const Value& DataSet::valueRef(const RowRef& row, size_t i) const {
    if (row.buffer) return i < row.buffer->size() ? (*row.buffer)[i] : kNull;
    if (!row.stored) return kNull;
    const RowView values = row.stored->values();
    if (i >= values.size()) return kNull;
    // Stored rows are packed, so the value is unpacked into a small ring of slots. A reference
    // from here lasts only until readValues_.size() further reads have gone round the ring; copy
    // the value to keep it longer.
    Value& place = readValues_[nextReadValue_++ % readValues_.size()];
    place = values[i];
    return place;
}

// The first source that applies wins: the row set in readRow_, then the buffer of an edit or
// insert, then the record under the cursor.
const Value& DataSet::currentValue(int fieldIndex) const {
    size_t i = static_cast<size_t>(fieldIndex);
    if (readRow_.buffer || readRow_.stored) return valueRef(readRow_, i);
    if (editing()) return i < buffer_.size() ? buffer_[i] : kNull;
    if (cursor_ >= 0 && cursor_ < static_cast<int>(view_.size())) return valueRef({nullptr, view_[cursor_]}, i);
    return kNull;
}

// Follows the order of currentValue() but gives a view of the text where it lies, without making a
// Value. The view is good only until that row or buffer changes; false means the field holds no
// text.
bool DataSet::currentText(int fieldIndex, std::string_view& text) const {
    const size_t i = static_cast<size_t>(fieldIndex);
    auto ofValue = [&](const Value& v) {
        const std::string* t = v.asText();
        if (t) text = *t;
        return t != nullptr;
    };
    auto ofRow = [&](const RowRef& row) {
        if (row.buffer) return i < row.buffer->size() && ofValue((*row.buffer)[i]);
        return row.stored && row.stored->values().textAt(i, text);
    };
    if (readRow_.buffer || readRow_.stored) return ofRow(readRow_);
    if (editing()) return i < buffer_.size() && ofValue(buffer_[i]);
    if (cursor_ >= 0 && cursor_ < static_cast<int>(view_.size())) return ofRow({nullptr, view_[cursor_]});
    return false;
}

void DataSet::writeCurrentValue(int fieldIndex, Value v) {
    Field& f = field(fieldIndex);
    // Tested before the edit state, since rows are also calculated while the dataset is only being
    // read.
    if (calcRow_) {
        // onCalcFields writes the computed fields of the row it computes.
        if (f.kind() == FieldKind::Data)
            throw DataSetError("Поле '" + f.name() + "' нельзя изменить при вычислении полей");
        (*calcRow_)[static_cast<size_t>(fieldIndex)] = std::move(v);
        return;
    }
    if (!editing())
        throw DataSetError("Набор данных " + name_ + " не находится в режиме редактирования или вставки");
    if (f.readOnly() || f.kind() == FieldKind::Calculated)
        throw DataSetError("Поле '" + f.name() + "' нельзя изменить");
    if (f.kind() == FieldKind::Lookup) {
        // Choosing a looked-up value chooses its record: its key goes into the key fields.
        const LookupSpec& spec = f.lookup();
        auto keyFields = splitFieldNames(spec.keyFields);
        std::vector<Value> key(keyFields.size(), Value::null());
        // An empty choice skips the search, and all key fields become null.
        if (!v.isEmpty()) {
            key = spec.dataSet->lookup(spec.resultField, {v}, spec.lookupKeyFields);
            // lookup() returns an empty list when nothing matches, so a differing size means the
            // value is unknown.
            if (key.size() != keyFields.size())
                throw DataSetError("'" + valueText(v) + "' - нет такого значения для поля '" + f.name() + "'");
        }
        // The lookup field itself is not stored. If choosing "Paris" finds key 7, then 7 goes into
        // the key field, and the calculation that follows brings the text back.
        for (size_t k = 0; k < keyFields.size(); ++k) fieldByName(keyFields[k]).setValue(key[k]);
        return;
    }
    buffer_[static_cast<size_t>(fieldIndex)] = std::move(v);
    modified_ = true;
    // The computed fields follow each change of a data field at once, before the links are told to
    // read the row.
    if (f.kind() == FieldKind::Data) calculate(buffer_);
    notifyLinks(kLinkRecord, &f);
}

void DataSet::checkCanModify() const {
    if (!canModify()) throw DataSetError("Невозможно изменить набор данных только для чтения " + name_);
}

// Called before an operation that would leave the row being edited: a modified row is posted, an
// untouched one cancelled. post() may throw, and then the caller's operation does not take place.
void DataSet::checkBrowseMode() {
    if (!editing()) return;
    if (modified_) post();
    else cancel();
}

void DataSet::edit() {
    checkActive();
    if (editing()) return;
    checkCanModify();
    // With no record to edit, this becomes the insertion of a new one.
    if (view_.empty()) {
        append();
        return;
    }
    fire(beforeEdit);
    // The edit works on a copy; the record keeps its values until post(), so cancel() only has to
    // drop the buffer.
    buffer_ = view_[cursor_]->values().toVector();
    state_ = DataSetState::Edit;
    modified_ = false;
    fire(afterEdit);
    notifyLinks(kLinkEditing);
}

void DataSet::append() { beginInsert(true); }

void DataSet::insert() { beginInsert(false); }

void DataSet::beginInsert(bool atEnd) {
    checkActive();
    checkCanModify();
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    // The new row goes after the last record, so all of them must be here.
    if (atEnd) fetchAllRecords();
    buffer_.assign(fields_.size(), Value::null());
    initNewRecord(buffer_);
    calculate(buffer_);
    appendMode_ = atEnd;
    // The row at which the new record is shown: behind all others for append(), in front of the
    // current one for insert(), and 0 in an empty view.
    insertRow_ = atEnd ? static_cast<int>(view_.size()) : (cursor_ < 0 ? 0 : cursor_);
    state_ = DataSetState::Insert;
    // Cleared before the handlers run: what initNewRecord() filled in does not count as a change,
    // while a value written in onNewRecord does, and makes checkBrowseMode() post the row.
    modified_ = false;
    fire(onNewRecord);
    fire(afterInsert);
    fire(afterScroll);
    notifyLinks(kLinkEditing);
    notifyLinks(kLinkDataSet);
}

void DataSet::post() {
    checkActive();
    if (!editing())
        throw DataSetError("Набор данных " + name_ + " не находится в режиме редактирования или вставки");
    // Lets the controls hand over their pending input, so it must come before the handler and the
    // check of required fields.
    notifyLinks(kLinkUpdateData);
    fire(beforePost);
    for (auto& f : fields_)
        if (f->required() && buffer_[static_cast<size_t>(f->index())].isEmpty())
            throw DataSetError("Поле '" + f->displayLabel() + "' должно иметь значение");
    RecordData* placed;
    int hint;
    if (state_ == DataSetState::Insert) {
        // A copy of the counter, so an insert that is refused does not use up an identity.
        uint64_t next = nextId_;
        RecordPtr rec = newRecord(takeId(next), buffer_, false);
        try {
            writeRecord(*rec, buffer_, true);  // may throw: the insert stays pending
            rec->rewrite(rowLayout(), buffer_);  // with what the source filled in
        } catch (...) {
            forgetRecord(std::move(rec));
            throw;
        }
        nextId_ = next;
        // The vector holds pointers, so this address stays good when the record is moved into
        // records_ below.
        placed = rec.get();
        auto pos = records_.end();
        hint = static_cast<int>(view_.size());
        if (!appendMode_ && insertRow_ >= 0 && insertRow_ < static_cast<int>(view_.size())) {
            // The new record goes into the store before the record it was inserted at, found by
            // address because places in the view and in the store can differ.
            const RecordData* before = view_[insertRow_];
            pos = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == before; });
            hint = insertRow_;
        }
        records_.insert(pos, std::move(rec));
    } else {
        RecordData& rec = *view_[cursor_];
        // May throw; the record and the buffer are then unchanged and the edit goes on. It comes
        // before the rewrite, so it still finds the old values in rec and can fill in others
        // through buffer_.
        writeRecord(rec, buffer_, false);
        rec.rewrite(rowLayout(), buffer_);
        placed = &rec;
        hint = cursor_;
        // Taken out so that placeInView() can put it where its new values belong, or leave it out
        // if it no longer passes the filter.
        view_.erase(static_cast<size_t>(cursor_));
    }
    leaveEditing(DataSetState::Browse);
    placeInView(placed, hint);
    fire(afterPost);
    notifyLinks(kLinkEditing);
    notifyLinks(kLinkDataSet);
}

void DataSet::cancel() {
    if (!editing()) return;
    fire(beforeCancel);
    leaveEditing(DataSetState::Browse);
    fire(afterCancel);
    notifyLinks(kLinkEditing);
    notifyLinks(kLinkDataSet);
}

void DataSet::deleteRecord() {
    checkActive();
    // A new row has not been stored yet, so deleting it is just a cancel.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (view_.empty()) throw DataSetError("Невозможно выполнить операцию над пустым набором данных " + name_);
    checkCanModify();
    fire(beforeDelete);
    fire(beforeScroll);
    RecordData* rec = view_[cursor_];
    removeRecord(*rec);  // may throw: nothing changed then
    // A pending edit of the record is dropped only after the removal went through.
    if (state_ == DataSetState::Edit) {
        buffer_.clear();
        state_ = DataSetState::Browse;
        modified_ = false;
        notifyLinks(kLinkEditing);
    }
    int pos = cursor_;
    // Out of the view before the record is freed, as the view does not own it.
    view_.erase(static_cast<size_t>(pos));
    auto gone = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == rec; });
    forgetRecord(std::move(*gone));
    records_.erase(gone);
    // The next row moves up under the cursor; after deleting the last of 5 rows, index 4, the
    // cursor goes to 3.
    cursor_ = view_.empty() ? -1 : std::min(pos, static_cast<int>(view_.size()) - 1);
    bof_ = eof_ = view_.empty();
    fire(afterDelete);
    fire(afterScroll);
    notifyLinks(kLinkDataSet);
}

// Values are matched to fields by position and surplus ones are ignored. Starts an edit if none is
// on and leaves it open; the caller posts.
void DataSet::setFields(const std::vector<Value>& values) {
    if (!editing()) edit();
    for (size_t i = 0; i < values.size() && i < fields_.size(); ++i) fields_[i]->setValue(values[i]);
}

void DataSet::appendRecord(const std::vector<Value>& values) {
    append();
    try {
        setFields(values);
        post();
    } catch (...) {
        // Drops the half-filled row, so that a failure does not leave the dataset in insert mode.
        cancel();
        throw;
    }
}

// ---- bookmarks and search -------------------------------------------------------

Bookmark DataSet::bookmark() const {
    if (cursor_ < 0 || cursor_ >= static_cast<int>(view_.size())) return {};
    return {view_[cursor_]->id()};
}

// May read on: packets are fetched until the record is in the view. An identity that is gone or
// filtered out therefore costs reading the whole result.
bool DataSet::bookmarkValid(const Bookmark& b) {
    if (b.empty() || !active()) return false;
    while (findInView(b.id) < 0)
        if (!fetchPacket()) return false;
    return true;
}

void DataSet::gotoBookmark(const Bookmark& b) {
    checkActive();
    checkBrowseMode();
    if (!bookmarkValid(b)) throw DataSetError("Запись не найдена (закладка недействительна)");
    fire(beforeScroll);
    scrollTo(findInView(b.id), false, false);
}

// Brings each value to the type of its sort field, so that text given for a numeric field is
// compared as a number. Values beyond the number of sort fields are dropped.
std::vector<Value> DataSet::convertKey(const std::vector<Value>& values) const {
    std::vector<Value> out;
    for (size_t k = 0; k < values.size() && k < sortIdx_.size(); ++k) {
        const Field& f = *fields_[static_cast<size_t>(sortIdx_[k])];
        out.push_back(f.convert(values[k]));
    }
    return out;
}

// Returns the index in the view of the first match, or -1, without moving the cursor. Records
// hidden by a filter or range are not found.
int DataSet::findRecord(std::string_view keyFields, const std::vector<Value>& keyValues, LocateOptions options) {
    checkActive();
    auto names = splitFieldNames(keyFields);
    if (names.size() != keyValues.size())
        throw DataSetError("Число полей поиска не совпадает с числом значений");
    std::vector<int> idx;
    std::vector<Value> vals;
    for (size_t k = 0; k < names.size(); ++k) {
        Field& f = fieldByName(names[k]);
        idx.push_back(f.index());
        try {
            vals.push_back(isTextType(f.type()) && keyValues[k].is<std::string>() ? keyValues[k]
                                                                                    : f.convert(keyValues[k]));
        } catch (const DataSetError&) {
            return -1;  // a value that the field cannot hold matches nothing
        }
    }
    // The match may lie in a packet not read yet, and -1 must mean that the result does not have
    // it.
    fetchAllRecords();
    for (size_t r = 0; r < view_.size(); ++r) {
        const RecordData& rec = *view_[r];
        bool ok = true;
        for (size_t k = 0; k < idx.size() && ok; ++k) {
            const Value& x = rec.values()[static_cast<size_t>(idx[k])];
            const Value& v = vals[k];
            // An empty search value finds empty fields, unlike in the master filter.
            if (v.isEmpty() || x.isEmpty()) { ok = v.isEmpty() && x.isEmpty(); continue; }
            if (x.is<std::string>() && v.is<std::string>()) {
                const std::string& xs = x.get<std::string>();
                const std::string& vs = v.get<std::string>();
                if (options.partialKey)
                    ok = options.caseInsensitive ? startsWithNoCase(xs, vs) : xs.compare(0, vs.size(), vs) == 0;
                else
                    ok = options.caseInsensitive ? equalsNoCase(xs, vs) : xs == vs;
            } else {
                ok = compareStored(x, v, false) == 0;
            }
        }
        if (ok) return static_cast<int>(r);
    }
    return -1;
}

// When nothing is found the cursor stays, though a pending edit has already been posted or
// cancelled.
bool DataSet::locate(std::string_view keyFields, const std::vector<Value>& keyValues, LocateOptions options) {
    checkActive();
    checkBrowseMode();
    int r = findRecord(keyFields, keyValues, options);
    if (r < 0) return false;
    fire(beforeScroll);
    scrollTo(r, false, false);
    return true;
}

bool DataSet::locate(std::string_view keyField, const Value& keyValue, LocateOptions options) {
    return locate(keyField, std::vector<Value>{keyValue}, options);
}

// Neither moves the cursor nor ends an edit. An empty list means no match, which a caller can tell
// from a match whose result field is null. Filters on this dataset hide records from lookups as
// well.
std::vector<Value> DataSet::lookup(std::string_view keyFields, const std::vector<Value>& keyValues,
                                   std::string_view resultFields) {
    int r = findRecord(keyFields, keyValues, {});
    if (r < 0) return {};
    std::vector<Value> out;
    for (auto& n : splitFieldNames(resultFields)) out.push_back(view_[r]->values()[static_cast<size_t>(fieldByName(n).index())]);
    return out;
}

// ---- filter ---------------------------------------------------------------------

void DataSet::setFilter(std::string expression) {
    std::shared_ptr<FilterExpression> e;
    // An expression of blanks only means no filter, and e stays null.
    if (expression.find_first_not_of(" \t\r\n") != std::string::npos) {
        e = FilterExpression::parse(expression);
        if (active()) e->bind(*this);
    }
    const bool apply = active() && filtered_;
    if (apply) checkBrowseMode();
    // After the swaps the locals hold the former text and expression, ready to be put back if the
    // new filter fails on some record.
    std::swap(filterText_, expression);
    std::swap(filterExpr_, e);
    if (apply) {
        try {
            rebuildView(0);
        } catch (...) {
            // A filter that cannot be evaluated is not taken.
            filterText_ = std::move(expression);
            filterExpr_ = std::move(e);
            throw;
        }
        first();
        notifyLinks(kLinkDataSet);
    }
}

void DataSet::setFiltered(bool on) {
    if (on == filtered_) return;
    if (active()) checkBrowseMode();
    filtered_ = on;
    if (active()) {
        try {
            // Switching on goes to the first row that passes; switching off keeps the current
            // record, which is still there among more rows.
            rebuildView(on ? 0 : (bookmark().id));
        } catch (...) {
            filtered_ = !on;
            throw;
        }
        if (on) first();
        notifyLinks(kLinkDataSet);
    }
}

void DataSet::setFilterOptions(FilterOptions options) {
    // The parameter now holds the former options, which the catch below puts back.
    std::swap(filterOptions_, options);
    if (active() && filtered_) {
        try {
            rebuildView(0);
        } catch (...) {
            filterOptions_ = options;
            throw;
        }
        first();
        notifyLinks(kLinkDataSet);
    }
}

void DataSet::setOnFilterRecord(std::function<bool(DataSet&)> handler) {
    std::swap(onFilterRecord_, handler);
    if (active() && filtered_) {
        try {
            // The cursor keeps its row number, within the new view, whereas setFilter() goes to
            // the first row.
            rebuildView(0);
        } catch (...) {
            onFilterRecord_ = std::move(handler);
            throw;
        }
        notifyLinks(kLinkDataSet);
    }
}

// ---- order and ranges -------------------------------------------------------------

void DataSet::applySortSpec() {
    std::string spec = indexFieldNames_;
    // A named index takes precedence over the list of field names.
    if (!indexName_.empty()) {
        auto it = std::find_if(indexDefs_.begin(), indexDefs_.end(),
                               [&](const IndexDef& d) { return equalsNoCase(d.name, indexName_); });
        if (it == indexDefs_.end()) throw DataSetError("Индекс '" + indexName_ + "' не найден");
        spec = it->fields;
    }
    std::vector<int> idx;
    std::vector<bool> desc;
    for (auto& item : splitFieldNames(spec)) {
        std::string n = item;
        bool d = false;
        // In "Summa  DESC" the last space is at 6 and the word after it sets the direction; the
        // last other character before it is at 4, which leaves "Summa". Any other last word stays
        // part of the name, and fieldByName() raises if there is no such field.
        size_t sp = n.find_last_of(' ');
        if (sp != std::string::npos) {
            std::string word = n.substr(sp + 1);
            if (equalsNoCase(word, "DESC") || equalsNoCase(word, "ASC")) {
                d = equalsNoCase(word, "DESC");
                n = n.substr(0, n.find_last_not_of(' ', sp) + 1);
            }
        }
        Field& f = fieldByName(n);
        idx.push_back(f.index());
        desc.push_back(d);
    }
    // Replaced only after all names were found, so a bad setting leaves the sort in force as it
    // was. An empty setting gives an empty list, which means the order of the store.
    sortIdx_ = std::move(idx);
    sortDesc_ = std::move(desc);
}

std::vector<std::string> DataSet::sortFields() const {
    std::vector<std::string> out;
    for (int i : sortIdx_) out.push_back(fields_[static_cast<size_t>(i)]->name());
    return out;
}

// The field list and the named index exclude each other: setting one clears the other, and both
// old values go along so that they can be restored.
void DataSet::setIndexFieldNames(std::string names) {
    std::string oldNames = indexFieldNames_, oldIndex = indexName_;
    indexFieldNames_ = std::move(names);
    indexName_.clear();
    resortOrRestore(std::move(oldNames), std::move(oldIndex));
}

void DataSet::setIndexName(std::string name) {
    std::string oldNames = indexFieldNames_, oldIndex = indexName_;
    indexName_ = std::move(name);
    indexFieldNames_.clear();
    resortOrRestore(std::move(oldNames), std::move(oldIndex));
}

// Sorts an open data set by the index setting just made; a setting that
// cannot be applied is replaced by the one it replaced before the error goes on.
void DataSet::resortOrRestore(std::string oldNames, std::string oldIndex) {
    // On a closed dataset the setting is just kept; open() applies it, and a wrong name raises
    // there.
    if (!active()) return;
    checkBrowseMode();
    try {
        applySortSpec();
    } catch (...) {
        indexFieldNames_ = std::move(oldNames);
        indexName_ = std::move(oldIndex);
        throw;
    }
    if (!sortIdx_.empty()) fetchAllRecords();
    rebuildView(bookmark().id);
    notifyLinks(kLinkDataSet);
}

// Key searches and ranges need an open data set in browse mode with an order.
void DataSet::checkSortedBrowse() {
    checkActive();
    checkBrowseMode();
    if (sortIdx_.empty()) throw DataSetError("Набор данных " + name_ + " не упорядочен по индексу");
}

// Finds the first record whose leading sort fields equal the key, by binary search; on false the
// cursor has not moved.
bool DataSet::findKey(const std::vector<Value>& values) {
    checkSortedBrowse();
    std::vector<Value> key = convertKey(values);
    const size_t at = firstInView([&](const RecordData& r) { return compareToKey(r, key, false) >= 0; });
    // The end of the view is tested first, since there is no record at that index to compare.
    if (at == view_.size() || compareToKey(*view_[at], key, false) != 0) return false;
    fire(beforeScroll);
    scrollTo(static_cast<int>(at), false, false);
    return true;
}

// Goes to the first record at or after the key, where the last text value may be just a beginning.
// If all records come before the key, the last one becomes current and eof_ is set.
void DataSet::findNearest(const std::vector<Value>& values) {
    checkSortedBrowse();
    std::vector<Value> key = convertKey(values);
    const size_t at = firstInView([&](const RecordData& r) { return compareToKey(r, key, true) >= 0; });
    fire(beforeScroll);
    if (at == view_.size()) scrollTo(static_cast<int>(view_.size()) - 1, false, true);
    else scrollTo(static_cast<int>(at), false, false);
}

// A bound with fewer values than the sort limits its leading fields only, and an empty bound
// leaves its side open, because compareToKey() then returns 0.
void DataSet::setRange(const std::vector<Value>& start, const std::vector<Value>& end) {
    checkSortedBrowse();
    rangeStart_ = convertKey(start);
    rangeEnd_ = convertKey(end);
    rangeOn_ = true;
    rebuildView(0);
    first();
    notifyLinks(kLinkDataSet);
}

void DataSet::cancelRange() {
    if (!rangeOn_) return;
    rangeOn_ = false;
    if (active()) {
        rebuildView(bookmark().id);
        notifyLinks(kLinkDataSet);
    }
}

// ---- master-detail ------------------------------------------------------------------

void DataSet::setMasterSource(DataSource* source) {
    // Without a source the dataset stands alone again and shows its rows regardless of any master.
    if (!source) {
        masterLink_.reset();
        masterFilterOn_ = false;
        if (active()) dataChanged();
        return;
    }
    if (source->dataSet() == this) throw DataSetError("Набор данных не может быть главным для самого себя");
    if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(*this);
    masterLink_->setDataSource(source);
    masterChanged();
}

DataSource* DataSet::masterSource() const { return masterLink_ ? masterLink_->dataSource() : nullptr; }

void DataSet::setMasterFields(std::string fields) {
    masterFields_ = std::move(fields);
    if (masterLink_) masterChanged();
}

// Gives pairs of detail field and master field: "IdMain = Id" becomes IdMain and Id, trimmed of
// spaces, and a plain "Id" stands for both sides.
std::vector<std::pair<std::string, std::string>> DataSet::masterFieldPairs() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& item : splitFieldNames(masterFields_)) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) {
            out.emplace_back(item, item);
        } else {
            auto trim = [](std::string s) {
                size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
                return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
            };
            out.emplace_back(trim(item.substr(0, eq)), trim(item.substr(eq + 1)));
        }
    }
    return out;
}

// A master that is inserting counts as having a record even if its view is empty, since its new
// row can already supply key values.
bool DataSet::masterHasRecord() const {
    DataSet* m = masterLink_ && masterLink_->active() ? masterLink_->dataSet() : nullptr;
    return m && (!m->isEmpty() || m->state() == DataSetState::Insert);
}

// Ends in one of three states: no filter when there is no link, source or field list; masterEmpty_
// when the master offers no record, which hides all rows; or a list of field indexes and wanted
// values for passes().
void DataSet::computeMasterFilter() {
    masterFilter_.clear();
    masterFilterOn_ = masterLink_ && !masterFields_.empty() && masterLink_->dataSource();
    masterEmpty_ = false;
    if (!masterFilterOn_) return;
    DataSet* m = masterLink_->dataSet();
    if (!m || !m->active() || !masterHasRecord()) {
        masterEmpty_ = true;
        return;
    }
    for (auto& [d, mf] : masterFieldPairs()) {
        Field& df = fieldByName(d);
        Value v = Value::null();
        // A key value the detail field cannot hold, or a master field that does not exist, matches
        // no row. An unknown detail field is different: it raises from the line above.
        try {
            v = df.convert(m->fieldByName(mf).value());
        } catch (const DataSetError&) {
            masterEmpty_ = true;
        }
        masterFilter_.emplace_back(df.index(), v);
    }
}

void DataSet::masterChanged() {
    if (!active() || masterFields_.empty()) return;
    checkBrowseMode();  // a pending edit is posted, not lost
    computeMasterFilter();
    rebuildView(0);
    // Rows of another master have nothing to do with the old position, so the cursor starts at the
    // top instead of where rebuildView() left it.
    cursor_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    fire(afterScroll);
    notifyLinks(kLinkDataSet);
}

// ---- controls and links ---------------------------------------------------------------

void DataSet::enableControls() {
    if (disableCount_ == 0) return;
    // Calls nest: only the one that matches the first disableControls() sends the notice.
    if (--disableCount_ > 0) return;
    notifyLinks(kLinkDataSet);
}

void DataSet::enableControlsFully() {
    if (disableCount_ == 0) return;
    // Ends all nested disabling at once; enableControls() calls that come later find 0 and do
    // nothing.
    disableCount_ = 0;
    notifyLinks(kLinkDataSet);
}

void DataSet::notifyLinks(int kind, Field* field, int distance) {
    // While disabled, notices are dropped, except the request for pending input: without that,
    // post() would miss what the controls still hold.
    if (disableCount_ > 0 && kind != kLinkUpdateData) {
        if (kind == kLinkActive) activeWhenDisabled_ = true;
        return;
    }
    // An opening or closing that was held back goes out now in place of the plain data change.
    if (kind == kLinkDataSet && activeWhenDisabled_) {
        activeWhenDisabled_ = false;
        kind = kLinkActive;
    }
    // Walks a copy and checks that each source is still attached before calling it, because a
    // source told earlier may have detached or destroyed a later one.
    for (DataSource* s : std::vector<DataSource*>(dataSources_))
        if (std::find(dataSources_.begin(), dataSources_.end(), s) != dataSources_.end())
            s->notify(kind, field, distance);
}

// ---- totals ------------------------------------------------------------------------

int DataSet::compareValues(const Value& a, const Value& b) { return compareStored(a, b); }

bool DataSet::viewRestricted() const {
    // filtered_ alone does not restrict the view: without an expression or handler all records
    // pass, and the view can be shared.
    return masterFilterOn_ || rangeOn_ || (filtered_ && (filterExpr_ || onFilterRecord_));
}

Value DataSet::addToTotal(const Value& total, const Value& v, bool subtract) {
    // Empty values leave the total as it is, so a sum over nothing but empty values stays null and
    // does not become 0.
    if (v.isEmpty()) return total;
    const int sign = subtract ? -1 : 1;
    if (v.is<Currency>()) {
        // Once a currency value comes in, the total is kept as a scaled integer and amounts add up
        // without rounding errors.
        int64_t t = total.isEmpty() ? 0 : (total.is<Currency>() ? total.get<Currency>().raw() : total.asScaled4());
        return Value(Currency::fromRaw(t + sign * v.get<Currency>().raw()));
    }
    // Integers stay integers as long as the total is one too; other mixtures are added as doubles
    // below.
    if (v.is<int64_t>() && (total.isEmpty() || total.is<int64_t>()))
        return Value(static_cast<long long>((total.isEmpty() ? 0 : total.get<int64_t>()) + sign * v.get<int64_t>()));
    double t = total.isEmpty() ? 0.0 : (total.is<Currency>() ? total.get<Currency>().toDouble() : total.asNumber());
    double x = v.is<Currency>() ? v.get<Currency>().toDouble() : v.asNumber();
    return Value(t + sign * x);
}

std::vector<Value> DataSet::aggregates(const std::vector<AggregateAsk>& asks) {
    std::vector<Value> out(asks.size(), Value::null());
    if (!active()) return out;
    fetchAllRecords();
    std::vector<int64_t> counts(asks.size(), 0);
    for (size_t row = 0; row < view_.size(); ++row) {
        const RecordData* r = view_[row];
        for (size_t a = 0; a < asks.size(); ++a) {
            // A negative index turns into a huge number here and is skipped by the test below,
            // like any other field that does not exist.
            size_t i = static_cast<size_t>(asks[a].fieldIndex);
            if (i >= r->values().size()) continue;
            const Value& v = r->values()[i];
            if (v.isEmpty()) continue;
            // Only values that are not empty are counted, as COUNT of a column does in SQL.
            ++counts[a];
            switch (asks[a].kind) {
            case AggregateKind::Sum:
                if (isNumericType(fields_[i]->type())) out[a] = addToTotal(out[a], v);
                break;
            case AggregateKind::Min:
                if (out[a].isEmpty() || compareStored(v, out[a]) < 0) out[a] = v;
                break;
            case AggregateKind::Max:
                if (out[a].isEmpty() || compareStored(v, out[a]) > 0) out[a] = v;
                break;
            case AggregateKind::Count: break;
            }
        }
    }
    // Counts are filled in at the end, so that without rows a count is 0 while sum, minimum and
    // maximum are null.
    for (size_t a = 0; a < asks.size(); ++a)
        if (asks[a].kind == AggregateKind::Count) out[a] = Value(static_cast<long long>(counts[a]));
    return out;
}

// ---- rows for grids ------------------------------------------------------------------

int DataSet::displayRowCount() const {
    // A row being inserted is shown but is not in the view yet, so it is added here.
    return static_cast<int>(view_.size()) + (state_ == DataSetState::Insert ? 1 : 0);
}

int DataSet::displayRowOfCurrent() const {
    if (state_ == DataSetState::Insert) return insertRow_;
    return cursor_;
}

// Turns a displayed row into its values. With an insert at row 2, display row 2 is the buffer and
// row 3 is index 2 of the view. A row outside the view gives an empty reference.
DataSet::RowRef DataSet::rowValues(int row) const {
    if (state_ == DataSetState::Insert) {
        if (row == insertRow_) return {&buffer_, nullptr};
        if (row > insertRow_) --row;
    } else if (state_ == DataSetState::Edit && row == cursor_) {
        return {&buffer_, nullptr};
    }
    if (row < 0 || row >= static_cast<int>(view_.size())) return {};
    return {nullptr, view_[row]};
}

// The index counts in the store and so ignores sort and filter; the record being edited answers
// with its buffer.
DataSet::RowRef DataSet::storedValues(int index) const {
    if (index < 0 || index >= static_cast<int>(records_.size())) return {};
    const RecordData* rec = records_[static_cast<size_t>(index)].get();
    if (state_ == DataSetState::Edit && cursor_ >= 0 && cursor_ < static_cast<int>(view_.size()) && view_[cursor_] == rec)
        return {&buffer_, nullptr};
    return {nullptr, rec};
}

Bookmark DataSet::storedBookmark(int index) const {
    if (index < 0 || index >= static_cast<int>(records_.size())) return {};
    return {records_[static_cast<size_t>(index)]->id()};
}

// The reference has the short life described in valueRef().
const Value& DataSet::storedValue(int index, int fieldIndex) const {
    return fieldIndex < 0 ? kNull : valueRef(storedValues(index), static_cast<size_t>(fieldIndex));
}

// A field formats the value it reads as current, so the row is made current through readRow_ for
// the call and the former one is put back, also on an exception.
std::string DataSet::fieldTextOf(const RowRef& row, int fieldIndex) const {
    const RowRef saved = readRow_;
    readRow_ = row;
    std::string t;
    try {
        t = field(fieldIndex).displayText();
    } catch (...) {
        readRow_ = saved;
        throw;
    }
    readRow_ = saved;
    return t;
}

std::string DataSet::storedText(int index, int fieldIndex) const {
    const RowRef r = storedValues(index);
    if (r.empty() || fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    return fieldTextOf(r, fieldIndex);
}

// Returns a copy, which stays good however many values are read after it; displayValueRef() spares
// the copy but lasts only briefly.
Value DataSet::displayValue(int row, int fieldIndex) const {
    const RowRef r = rowValues(row);
    size_t i = static_cast<size_t>(fieldIndex);
    if (r.buffer) return i < r.buffer->size() ? (*r.buffer)[i] : Value::null();
    return r.stored ? r.stored->values()[i] : Value::null();
}

const Value& DataSet::displayValueRef(int row, int fieldIndex) const {
    return fieldIndex < 0 ? kNull : valueRef(rowValues(row), static_cast<size_t>(fieldIndex));
}

std::string DataSet::displayText(int row, int fieldIndex) const {
    const RowRef r = rowValues(row);
    if (r.empty()) return {};
    return fieldTextOf(r, fieldIndex);
}

// Fetches packets until the view has that many rows or the source ends. Read from the end, nothing
// is fetched, as new rows would come in at the top. The result includes a row being inserted.
int DataSet::ensureRows(int count) {
    while (!fromEnd_ && static_cast<int>(view_.size()) < count && fetchPacket()) {}
    return displayRowCount();
}

void DataSet::fetchAllRows() {
    if (active()) fetchAllRecords();
}

// Reads one packet above the first row and returns by how many rows the view grew, which is how
// far the rows already shown have moved down. 0 can also mean that rows came but none passes the
// filter.
int DataSet::fetchRowsBefore() {
    if (!fromEnd_ || !active() || allFetched()) return 0;
    const int before = static_cast<int>(view_.size());
    if (!fetchPacket()) return 0;
    const int added = static_cast<int>(view_.size()) - before;
    if (added > 0) notifyLinks(kLinkDataSet);
    return added;
}

} // namespace qx::db
