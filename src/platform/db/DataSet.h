#pragma once

#include "platform/db/Field.h"
#include "platform/db/RowValues.h"
#include "platform/db/Value.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx::db {

class DataSource;
class DataLink;
class FilterExpression;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// A place in a dataset that survives scrolling, sorting and filtering. Record
// identities are handed out in fetch order from 1 at every open, so a bookmark
// taken before Close/Open of the same query finds the same position again.
struct Bookmark {
    uint64_t id = 0;
    bool empty() const { return id == 0; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

struct LocateOptions {
    bool caseInsensitive = false;  // Cyrillic folded as well
    bool partialKey = false;       // a string key matches the start of the field
};

struct FilterOptions {
    bool caseInsensitive = false;   // string comparisons and LIKE ignore case
    bool noPartialCompare = false;  // off: 'abc*' in "F = 'abc*'" matches a prefix
};

// A named sort order: fields separated by ';', each name may be followed by
// " DESC". Text always sorts without case first (Ё next to Е), then by code
// point, so the order is the same whatever the source.
struct IndexDef {
    std::string name;
    std::string fields;
    bool unique = false;
    bool primary = false;
};

// Totals over a field (Count counts the values that are not null).
enum class AggregateKind { Sum, Count, Min, Max };
struct AggregateAsk {
    AggregateKind kind = AggregateKind::Sum;
    int fieldIndex = -1;
};

// How records are kept by the in-memory store.
enum class RecordStatus : uint8_t { Unmodified, Inserted, Modified };

// One record of a dataset and its row, in one piece of memory: a word (its
// identity, status and where its row is), then the row's block (RowBlock).
// The records a dataset reads live in its arena, those code adds on the heap.
// A row written again that no longer fits its place moves to a block of its
// own, which the place then points to. What few records have beside their
// row (the values as fetched, the source's row key) the dataset keeps by
// identity.
class RecordData {
public:
    RecordData(const RecordData&) = delete;
    RecordData& operator=(const RecordData&) = delete;

    uint64_t id() const { return word() & kIdMask; }
    RecordStatus status() const { return static_cast<RecordStatus>((word() >> kStatusShift) & 3); }
    void setStatus(RecordStatus status) {
        setWord((word() & ~(uint32_t(3) << kStatusShift)) | (uint32_t(status) << kStatusShift));
    }
    // The current values, in field order.
    RowView values() const { return RowView(row()); }

    // The largest identity a record takes.
    static constexpr uint64_t kMaxId = (uint64_t(1) << 28) - 1;

private:
    friend class DataSet;
    friend struct RecordDrop;
    static constexpr uint32_t kIdMask = (uint32_t(1) << 28) - 1;
    static constexpr int kStatusShift = 28;
    static constexpr uint32_t kMoved = uint32_t(1) << 30;  // the place holds a pointer to the row's block
    static constexpr uint32_t kOnHeap = uint32_t(1) << 31; // the record is a heap block of its own
    // The bytes a record of a row of `rowBytes` takes.
    static size_t bytesFor(size_t rowBytes) { return sizeof(RecordData) + std::max(rowBytes, sizeof(std::byte*)); }
    // Writes a record into `place` (bytesFor(RowBlock::bytes(...)) of it).
    static RecordData* make(void* place, uint64_t id, bool onHeap, const RowLayout* layout,
                            const std::vector<Value>& values);
    // Writes the row again: in its place when it fits, else in a block of its own.
    void rewrite(const RowLayout* layout, const std::vector<Value>& values);
    // Releases the row (its record's memory is its holder's to free).
    void release() noexcept;
    bool onHeap() const { return word() & kOnHeap; }

    RecordData() = default;
    uint32_t word() const {
        uint32_t w;
        std::memcpy(&w, word_, sizeof w);
        return w;
    }
    void setWord(uint32_t w) { std::memcpy(word_, &w, sizeof w); }
    std::byte* place() { return reinterpret_cast<std::byte*>(this) + sizeof(RecordData); }
    const std::byte* place() const { return reinterpret_cast<const std::byte*>(this) + sizeof(RecordData); }
    const std::byte* row() const;
    std::byte word_[4];  // then the row's block, or the pointer to it
};
static_assert(sizeof(RecordData) == 4 && alignof(RecordData) == 1);

// Ends a record's life, and gives its memory back when it is a heap block
// (the arena's records go back when the dataset empties).
struct RecordDrop {
    void operator()(RecordData* rec) const noexcept;
};
using RecordPtr = std::unique_ptr<RecordData, RecordDrop>;

// The dataset model that lists, cards, grids and data-aware controls program
// against. A dataset holds its records in memory (fetched from a query in
// packets, loaded from a local table, or appended by code) and offers
// navigation, editing with events, bookmarks, Locate/Lookup, a filter
// expression, sorting by index fields, ranges, master-detail and data links.
//
// Subclasses supply the data: openData() defines the fields and may load the
// first records, fetchMore() brings the next packet, and the write hooks
// record or write through posted and deleted records.
//
// Events: every "before" handler may throw to stop the operation; the dataset
// is then left as it was. Scrolling and Append/Insert post a pending edit first.
class DataSet {
public:
    using Event = std::function<void(DataSet&)>;

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Component name, used in error texts and diagnostics.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // ---- fields -------------------------------------------------------------
    // Definitions: filled from the source at open, or declared by code before
    // opening an in-memory table.
    std::vector<FieldDef>& fieldDefs() { return fieldDefs_; }
    const std::vector<FieldDef>& fieldDefs() const { return fieldDefs_; }
    void addFieldDef(std::string name, FieldType type, int size = 0, bool required = false);

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const;
    Field& fieldByName(std::string_view name) const;  // raises DataSetError when missing
    Field* findField(std::string_view name) const;    // case-insensitive; nullptr when missing
    int fieldIndex(std::string_view name) const;      // -1 when missing
    std::vector<std::string> fieldNames() const;
    // Drops the required flag of every field (columns that triggers fill).
    void clearRequiredFlags();
    Field& operator[](std::string_view name) const { return fieldByName(name); }

    // Fields the dataset computes itself, declared before open: calculated
    // fields take their values from onCalcFields (which may write only them),
    // lookup fields the result field of the matching record of another
    // dataset. They follow the source's fields and keep their values in every
    // record, so grids show, sort, filter and total them like the others; a
    // changed field of the edit buffer computes them again.
    void addCalculatedField(std::string name, FieldType type, int size = 0);
    void addLookupField(std::string name, FieldType type, int size, LookupSpec spec);
    // Computes every record again (the lookup dataset or the rule changed).
    void recalculateFields();
    // Adds calculated fields to an open dataset without reading its source
    // again: the records read so far are computed with them (onCalcFields)
    // and those read later as they come; the current record stays current.
    // False, with nothing added, while a record is edited or a record holds
    // changes not yet applied (the caller closes and opens again then). On a
    // closed dataset the same as addCalculatedField.
    bool addCalculatedFieldsOpen(const std::vector<FieldDef>& defs);

    // ---- state --------------------------------------------------------------
    DataSetState state() const { return state_; }
    bool active() const { return state_ != DataSetState::Inactive; }
    bool editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    bool modified() const { return modified_; }  // the edit buffer was written to
    // Whether records may be edited, inserted and deleted; a dataset that
    // cannot raises DataSetError on Edit, Insert, Append and Delete.
    virtual bool canModify() const { return !readOnly_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    // Every row of the source has been fetched (always for in-memory data).
    virtual bool allFetched() const { return true; }
    // Set when code emptied the dataset on purpose (a search that found its
    // text too short); controls show nothing for it then. Cleared by Close.
    bool emptied() const { return emptied_; }
    void setEmptied(bool on) { emptied_ = on; }

    void open();
    void close();
    void setActive(bool on) { on ? open() : close(); }
    // Close and open again, returning to the same record (by bookmark) when
    // it is still there. A dataset that has nothing to read again (an
    // in-memory table) keeps its records and only tells its links.
    void refresh();

    // ---- navigation ---------------------------------------------------------
    void first();
    void last();   // fetches everything
    void next();
    void prior();
    int moveBy(int distance);  // returns the distance moved
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    int recNo() const;  // 1-based position of the current record; 0 when empty
    void setRecNo(int recNo);
    // Records in the current view (after filter, range and master link); a
    // dataset still fetching packets counts the records fetched so far.
    int recordCount() const;

    // ---- editing ------------------------------------------------------------
    // Subclasses may extend these (a query that writes every post through at
    // once); the dataset itself calls them, so its own posts of a pending
    // edit before scrolling take the same way.
    virtual void append();  // a new record at the end
    virtual void insert();  // a new record before the current one
    virtual void edit();
    virtual void post();
    virtual void cancel();
    virtual void deleteRecord();
    // The post a control makes for a person (a grid leaving its row): the
    // plain post here; a query that waits out lock conflicts overrides it.
    virtual void postFromControl() { post(); }
    // Posts an edit that was written to, cancels an untouched one.
    void checkBrowseMode();
    // Sets the fields of the current record (Edit when browsing) from values in field order.
    void setFields(const std::vector<Value>& values);
    // Appends and posts one record from values in field order.
    void appendRecord(const std::vector<Value>& values);

    // ---- bookmarks, search --------------------------------------------------
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& b);  // fetches packets to find it
    void gotoBookmark(const Bookmark& b);  // raises DataSetError when the record is gone
    // Moves to the first record (of the current view) whose fields equal the
    // values; fields separated by ';'. Returns false and stays when none.
    bool locate(std::string_view keyFields, const std::vector<Value>& keyValues,
                LocateOptions options = {});
    bool locate(std::string_view keyField, const Value& keyValue, LocateOptions options = {});
    // The result fields of the first matching record, without moving; empty
    // vector when none matches.
    std::vector<Value> lookup(std::string_view keyFields, const std::vector<Value>& keyValues,
                              std::string_view resultFields);

    // ---- filter -------------------------------------------------------------
    // Expressions: comparisons (= <> < > <= >=), LIKE and NOT LIKE with % and
    // _, IN (...), IS [NOT] NULL, AND, OR, NOT, parentheses, + - * /, and the
    // functions Upper, Lower, Trim, Substring(s, from[, count]), Len, Pos(part, s).
    // Example: Upper(NAME) like 'МОЛ%' and (QTY > 0 or ID in (1, 2)).
    // Setting a text that does not parse raises DataSetError and keeps the old one.
    void setFilter(std::string expression);
    const std::string& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    void setFilterOptions(FilterOptions options);
    FilterOptions filterOptions() const { return filterOptions_; }
    // Called per record while Filtered is on, after the expression; the
    // dataset's fields read the tested record meanwhile.
    void setOnFilterRecord(std::function<bool(DataSet&)> handler);

    // ---- order, indexes, ranges ----------------------------------------------
    // Sorts the view by fields ("NAME;DATEDOC DESC"); empty restores the
    // source's order. A dataset still fetching packets fetches everything first.
    void setIndexFieldNames(std::string names);
    const std::string& indexFieldNames() const { return indexFieldNames_; }
    std::vector<IndexDef>& indexDefs() { return indexDefs_; }
    const std::vector<IndexDef>& indexDefs() const { return indexDefs_; }
    // Selects a named index (its fields become the sort order); "" clears.
    void setIndexName(std::string name);
    const std::string& indexName() const { return indexName_; }
    // The sort fields in effect, one per entry.
    std::vector<std::string> sortFields() const;

    // Key searches on the sort fields (the first values.size() of them).
    // Strings compare without case.
    bool findKey(const std::vector<Value>& values);
    // Moves to the first record whose key is >= the values (a string value
    // matches as a prefix), or to the last record when none is.
    void findNearest(const std::vector<Value>& values);
    // Restricts the view to keys between start and end (inclusive; a shorter
    // key list compares only the leading sort fields).
    void setRange(const std::vector<Value>& start, const std::vector<Value>& end);
    void cancelRange();
    bool hasRange() const { return rangeOn_; }

    // ---- master-detail --------------------------------------------------------
    // A detail follows the current record of the master data source. Datasets
    // with a statement (queries) take their parameters from the master's
    // fields of the same name and reopen; other datasets narrow their view to
    // the records whose detail fields equal the master fields. masterFields:
    // "DETAIL=MASTER;..." or "A;B" when names agree.
    void setMasterSource(DataSource* source);
    DataSource* masterSource() const;
    void setMasterFields(std::string fields);
    const std::string& masterFields() const { return masterFields_; }

    // ---- controls -----------------------------------------------------------
    // Counting: each disable needs one enable; while disabled the data links
    // hear nothing, and the last enable tells them the data changed.
    void disableControls() { ++disableCount_; }
    void enableControls();
    void enableControlsFully();  // drops every disable
    bool controlsDisabled() const { return disableCount_ > 0; }
    const std::vector<DataSource*>& dataSources() const { return dataSources_; }

    // ---- totals ----------------------------------------------------------------
    // Totals over the whole current view, also the rows not fetched yet: the
    // default fetches everything and counts here; a query may ask its server
    // instead. One value per ask, null where there is nothing to total. Sum
    // is exact for money and integers.
    virtual std::vector<Value> aggregates(const std::vector<AggregateAsk>& asks);
    // total + v (or - v); the exact kinds stay exact (money, integers).
    static Value addToTotal(const Value& total, const Value& v, bool subtract = false);
    // The order of two stored values of one field, as sorting uses it: null
    // first, text without case (then by code point), numbers by value.
    static int compareValues(const Value& a, const Value& b);

    // ---- row access for grids ------------------------------------------------
    // Rows of the view as shown, counting a record being inserted (0-based);
    // reading them neither scrolls nor fires events.
    int displayRowCount() const;
    int displayRowOfCurrent() const;  // -1 when none
    Value displayValue(int row, int fieldIndex) const;
    // The same by reference (a null when there is no such value). A stored
    // record's value is read into one of a few places the dataset keeps: the
    // reference holds while a reader reads a few dozen more, so a reader that
    // keeps values of many rows copies them (displayValue()).
    const Value& displayValueRef(int row, int fieldIndex) const;
    std::string displayText(int row, int fieldIndex) const;  // the field's displayText() for that row
    // Every record the store holds, whatever the view shows (a filter, a
    // range or a master link narrowing it), in store order: a grid shows the
    // records of a detail dataset under each of its master rows while the
    // dataset itself follows one of them. The record being edited reads its
    // edit buffer; reading neither scrolls nor fires events.
    int storedRecordCount() const { return static_cast<int>(records_.size()); }
    Bookmark storedBookmark(int index) const;
    const Value& storedValue(int index, int fieldIndex) const;  // held as displayValueRef()'s
    std::string storedText(int index, int fieldIndex) const;  // the field's displayText()
    // Makes sure `count` rows are available (fetches packets); returns the rows there are.
    // A dataset read from its end (readsFromEnd()) has every row after its
    // first one already: it fetches nothing here.
    int ensureRows(int count);
    // Fetches every row still to come (before the first one of a dataset
    // read from its end, after the last one otherwise).
    void fetchAllRows();
    // The rows are read from the end of the order backwards: the rows held
    // are the last ones, and more come in before the first one (on moving
    // up past it, fetchRowsBefore(), first(), a search or fetchAllRows()).
    bool readsFromEnd() const { return fromEnd_; }
    // One more packet before the first row of a dataset read from its end;
    // returns how many rows of the view it added (0 when none are left).
    int fetchRowsBefore();
    // How many rows of the view have come in before the first one since the
    // dataset opened: a grid keeps the rows it shows in place by the growth.
    uint64_t rowsFetchedBefore() const { return headFetched_; }

    // ---- events ---------------------------------------------------------------
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeScroll, afterScroll;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event onNewRecord;
    // Computes the calculated fields of a record (see addCalculatedField).
    Event onCalcFields;

    // Value of a field of the record the fields read now (edit buffer, tested
    // record while filtering, current record); null when there is none. A
    // stored record's value holds as displayValueRef()'s does.
    const Value& currentValue(int fieldIndex) const;
    // The text of a field of that record where it lies, without a value made
    // of it: false when the value is not a text (currentValue gives it then).
    // The text holds while the record is neither moved from nor changed.
    bool currentText(int fieldIndex, std::string_view& text) const;
    void writeCurrentValue(int fieldIndex, Value v);  // used by Field

protected:
    // ---- for subclasses ---------------------------------------------------------
    // Define the fields (fieldDefs()) and load the first records with addRecord().
    virtual void openData() = 0;
    // Load the next packet; return false when the source is exhausted.
    virtual bool fetchMore() { return false; }
    virtual void closeData() {}
    // Whether refresh() reads the records again (false: they live only here).
    virtual bool rereadable() const { return true; }
    // Called by post() before the store changes: a throw keeps the edit.
    // newValues may be completed (defaults the source filled in).
    virtual void writeRecord(RecordData& rec, std::vector<Value>& newValues, bool inserted) {
        (void)rec; (void)newValues; (void)inserted;
    }
    // Called by deleteRecord() before the record leaves the store.
    virtual void removeRecord(RecordData& rec) { (void)rec; }
    // A master's record changed: the default narrows the view by masterFields.
    virtual void masterChanged();
    // The default value of new records (all null) may be set here.
    virtual void initNewRecord(std::vector<Value>& values) { (void)values; }

    RecordData& addRecord(std::vector<Value> values, int64_t sourceKey = 0);
    // For a source read from its end: called by openData() before the first
    // rows come; prependRecordsFrom() then puts each packet before the
    // records held: up to `limit` rows (all when 0) that `fetch` gives,
    // newest first, until it returns false. Returns the rows taken.
    void startFromEnd();
    int prependRecordsFrom(const std::function<bool(std::vector<Value>&)>& fetch, int limit);
    // fetchMore() is asked for every row at once (a dataset read from its end
    // then fetches them in one packet rather than in many).
    bool fetchingAll() const { return fetchingAll_; }
    const std::vector<RecordPtr>& records() const { return records_; }
    // Puts a record back into the store at its place by id (cancelled deletes).
    void restoreRecord(uint64_t id, const std::vector<Value>& values, int64_t sourceKey);
    // Drops the stored records that `gone` names (their view places must be rebuilt: dataChanged()).
    void dropRecordsIf(const std::function<bool(const RecordData&)>& gone);
    // Writes a stored record's row again.
    void rewriteRecord(RecordData& rec, const std::vector<Value>& values);
    // The values as fetched, kept for a modified record (null otherwise).
    const std::vector<Value>* originalOf(const RecordData& rec) const;
    void setOriginal(const RecordData& rec, std::vector<Value> values);
    void dropOriginal(const RecordData& rec);
    // The source's own row key (rowid of a local table), 0 when it has none.
    int64_t sourceKeyOf(const RecordData& rec) const;
    void setSourceKey(const RecordData& rec, int64_t key);
    // Rebuilds the view after the store changed and tells the links. Call it
    // with the bookmark taken before the change: the view may point at
    // records that are gone, so it is not read here.
    void dataChanged(Bookmark keep = {});
    void dropRecords();  // empties the store and the view
    void leaveEditing(DataSetState next);  // drops the edit buffer and the insert row
    void beginInsert(bool atEnd);  // append (atEnd) or insert at the cursor
    void notifyLinks(int kind, Field* field = nullptr, int distance = 0);
    void checkActive() const;
    // The master's data source values of the link fields (pairs detail, master).
    std::vector<std::pair<std::string, std::string>> masterFieldPairs() const;
    // Subclasses that follow a master by reopening call this after it moved.
    bool masterHasRecord() const;
    // Fields that come from the source (the computed ones follow them).
    int dataFieldCount() const { return static_cast<int>(fieldDefs_.size()); }
    // The view holds fewer records than the store: a filter, a range or a master narrows it.
    bool viewRestricted() const;

private:
    friend class DataSource;
    friend class Field;
    class MasterLink;
    struct ComputedField {
        FieldDef def;
        FieldKind kind;
        LookupSpec lookup;
    };

    void buildFields();
    void checkCanModify() const;
    // Fills the computed fields of a row (resized to every field).
    void calculate(std::vector<Value>& row);
    void rebuildView(uint64_t keepId);
    bool passes(const RecordData& rec) const;
    int compareKeys(const RecordData& a, const RecordData& b) const;
    int compareToKey(const RecordData& rec, const std::vector<Value>& key, bool prefix) const;
    std::vector<Value> convertKey(const std::vector<Value>& values) const;
    bool fetchPacket();
    void fetchAllRecords();
    void settleStore();
    void scrollTo(int index, bool atBof, bool atEof);
    int findInView(uint64_t id) const;
    // The first row of the view the test holds for (the view's size when none does).
    size_t firstInView(const std::function<bool(const RecordData&)>& atOrAfter) const;
    void placeInView(RecordData* rec, int hint);
    void applySortSpec();
    void resortOrRestore(std::string oldNames, std::string oldIndex);
    void checkSortedBrowse();
    void computeMasterFilter();
    int findRecord(std::string_view keyFields, const std::vector<Value>& keyValues, LocateOptions options);
    // A row the fields read: the edit buffer (or a row being computed) or a stored record.
    struct RowRef {
        const std::vector<Value>* buffer = nullptr;
        const RecordData* stored = nullptr;
        bool empty() const { return size() == 0; }
        size_t size() const { return buffer ? buffer->size() : (stored ? stored->values().size() : 0); }
    };
    RowRef rowValues(int row) const;
    RowRef storedValues(int index) const;
    // The value at i of a row, for the readers that take a reference: a
    // stored record's value is read into one of a few places kept here.
    const Value& valueRef(const RowRef& row, size_t i) const;
    std::string fieldTextOf(const RowRef& row, int fieldIndex) const;
    // The layout of this dataset's stored rows (its fields' types).
    const RowLayout* rowLayout();
    // Computes the computed fields of a stored record again.
    void calculateStored(RecordData& rec);
    // Whether a record read from the source goes into the arena (not while
    // its computed values are still to come: it is placed again then).
    bool readsIntoArena() const;
    void fire(const Event& e) { if (e) e(*this); }
    // A new record with these values, in the arena or on the heap.
    RecordPtr newRecord(uint64_t id, const std::vector<Value>& values, bool inArena);
    // Ends a record's life and forgets what the dataset kept of it.
    void forgetRecord(RecordPtr rec);
    // The identity the next record takes (from `next`, which then moves on).
    uint64_t takeId(uint64_t& next) const;
    [[noreturn]] void refuseMoreRecords() const;

    std::string name_;
    std::vector<FieldDef> fieldDefs_;
    std::vector<ComputedField> computed_;
    std::vector<std::unique_ptr<Field>> fields_;
    bool fieldsReady_ = false;  // fields built: new records get their computed values
    std::vector<Value>* calcRow_ = nullptr;  // the row onCalcFields writes
    DataSetState state_ = DataSetState::Inactive;
    bool modified_ = false;
    bool readOnly_ = false;
    bool emptied_ = false;

    // The records read, with their rows; declared before the records, so
    // that it goes after them.
    RowArena arena_;
    std::vector<RecordPtr> records_;  // store order
    bool settled_ = false;  // the store shrunk to its records once all were read
    // What few records have beside their row, by identity.
    struct RecordExtra {
        std::unique_ptr<std::vector<Value>> original;
        int64_t sourceKey = 0;
    };
    std::unordered_map<uint64_t, RecordExtra> extras_;
    void dropEmptyExtra(std::unordered_map<uint64_t, RecordExtra>::iterator it);
    // What navigation sees: the store itself while nothing narrows or orders
    // it (no list of its own then), or a list of the store's records.
    class View {
    public:
        explicit View(const std::vector<RecordPtr>& store) : store_(store) {}
        bool shared() const { return shared_; }
        void share() {
            shared_ = true;
            std::vector<RecordData*>().swap(own_);
        }
        void set(std::vector<RecordData*> records) {
            shared_ = false;
            own_ = std::move(records);
        }
        void clear() { set({}); }
        size_t size() const { return shared_ ? store_.size() : own_.size(); }
        bool empty() const { return size() == 0; }
        RecordData* operator[](size_t i) const { return shared_ ? store_[i].get() : own_[i]; }
        // Changes that follow the same change of the store: a shared view has them already.
        void insert(size_t at, RecordData* rec) {
            if (!shared_) own_.insert(own_.begin() + static_cast<std::ptrdiff_t>(at), rec);
        }
        void prepend(const std::vector<RecordData*>& recs) {
            if (!shared_) own_.insert(own_.begin(), recs.begin(), recs.end());
        }
        void append(RecordData* rec) {
            if (!shared_) own_.push_back(rec);
        }
        void erase(size_t at) {
            if (!shared_) own_.erase(own_.begin() + static_cast<std::ptrdiff_t>(at));
        }
        void shrink() { own_.shrink_to_fit(); }

    private:
        const std::vector<RecordPtr>& store_;
        std::vector<RecordData*> own_;
        bool shared_ = false;
    };
    View view_{records_};
    int cursor_ = -1;
    bool bof_ = true, eof_ = true;
    uint64_t nextId_ = 1;
    // Read from the end: rows fetched take ids counting down from here, so
    // that ids still rise in store order and stay the same from one opening
    // to the next; records added by code count up from above it.
    bool fromEnd_ = false;
    bool fetchingAll_ = false;
    uint64_t headId_ = 0;
    uint64_t headFetched_ = 0;

    std::vector<Value> buffer_;  // edit/insert buffer
    int insertRow_ = -1;         // view row where the inserted record shows
    mutable RowRef readRow_;     // record the fields read while filtering/displaying
    // Values of stored records handed out by reference: a reader holds one
    // while it reads a few more.
    mutable std::array<Value, 64> readValues_;
    mutable size_t nextReadValue_ = 0;
    const RowLayout* layout_ = nullptr;

    std::string filterText_;
    std::shared_ptr<FilterExpression> filterExpr_;
    bool filtered_ = false;
    FilterOptions filterOptions_;
    std::function<bool(DataSet&)> onFilterRecord_;

    std::string indexFieldNames_;
    std::string indexName_;
    std::vector<IndexDef> indexDefs_;
    std::vector<int> sortIdx_;
    std::vector<bool> sortDesc_;

    bool rangeOn_ = false;
    std::vector<Value> rangeStart_, rangeEnd_;

    std::string masterFields_;
    std::unique_ptr<MasterLink> masterLink_;
    bool masterFilterOn_ = false;
    bool masterEmpty_ = false;
    std::vector<std::pair<int, Value>> masterFilter_;

    int disableCount_ = 0;
    bool activeWhenDisabled_ = false;
    bool appendMode_ = false;
    std::vector<DataSource*> dataSources_;
};

// Notification kinds passed to data links (see DataLink).
enum LinkEvent { kLinkActive = 0, kLinkDataSet, kLinkRecord, kLinkScrolled, kLinkEditing, kLinkUpdateData };

} // namespace qx::db
