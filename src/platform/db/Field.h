#pragma once

#include "platform/db/Value.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {

class DataSet;

// Errors of the dataset model itself (wrong state, unknown field, bad value).
// Server errors keep their own type and pass through unchanged.
class DataSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FieldType {
    Unknown,
    String,    // varchar/char, UTF-8
    SmallInt,  // 16-bit
    Integer,   // 32-bit
    LargeInt,  // 64-bit
    Float,     // double
    Currency,  // exact money: int64 scaled by 10,000 (NUMERIC(x,4) and the like)
    Boolean,
    Date,
    Time,
    DateTime,  // timestamp
    Memo,      // text blob
    Blob,      // binary blob
};

const char* fieldTypeName(FieldType type);
bool isIntegerType(FieldType type);   // SmallInt, Integer, LargeInt
bool isNumericType(FieldType type);   // integers, Float, Currency
bool isDateType(FieldType type);      // Date, Time, DateTime
bool isTextType(FieldType type);      // String, Memo
bool isBlobType(FieldType type);      // Memo, Blob

// Where a field's values come from: the source's column, the dataset's
// onCalcFields handler, or a record of another dataset (a lookup).
enum class FieldKind { Data, Calculated, Lookup };

// A lookup field shows ResultField of the record of DataSet whose
// LookupKeyFields equal this dataset's KeyFields (names separated by ';').
struct LookupSpec {
    std::string keyFields;
    DataSet* dataSet = nullptr;
    std::string lookupKeyFields;
    std::string resultField;
};

// Definition of a column: what a cursor reports or what code declares before
// creating an in-memory table. Size is the character length of strings.
struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;
    bool required = false;
};

// One column of a dataset, reading and writing the dataset's current record
// (the edit buffer while editing or inserting). Fields belong to their dataset
// and keep their identity (and settings such as display format, hooks and
// required flags) across Close/Open as long as the column keeps its name.
//
// Dates and times are TDateTime: days since 30.12.1899 plus the time of day
// as the fraction; the empty date is day 0 at midnight.
// Money is exact: asCurrency() is the amount as int64 scaled by 10,000.
//
// Storage per type (what value() returns): strings and memos std::string,
// integers int64_t, Float double, Currency Currency, Boolean bool,
// Date/Time/DateTime a VariantDate of that part, Blob Blob.
// Null is a null Value.
//
// Reading converts in the manner of the classic AsXxx properties: a null reads
// as 0, "" or false; text is parsed and raises DataSetError when it is not a
// value of the wanted kind. Writing requires the dataset to be in edit or
// insert state and converts to the field's type (a Float written into a
// Currency field is rounded to 4 decimals, half away from zero).
class Field {
public:
    // (Field, displayText) -> text; displayText is false for the edit text.
    using GetTextHandler = std::function<std::string(const Field&, bool displayText)>;
    using ChangeHandler = std::function<void(Field&)>;

    Field(DataSet& owner, const FieldDef& def, int index);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DataSet& dataSet() const { return *owner_; }
    const std::string& name() const { return name_; }
    FieldType type() const { return type_; }
    int size() const { return size_; }
    int index() const { return index_; }  // position among the dataset's fields
    FieldDef def() const { return {name_, type_, size_, required_}; }
    FieldKind kind() const { return kind_; }
    const LookupSpec& lookup() const { return lookup_; }

    bool required() const { return required_; }
    void setRequired(bool on) { required_ = on; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    // Caption for grids; the name when not set.
    const std::string& displayLabel() const { return displayLabel_.empty() ? name_ : displayLabel_; }
    void setDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
    // A number pattern ("0.00", "#,##0.00") for numeric fields, a date pattern
    // ("dd.mm.yyyy hh:nn") for date fields; used by displayText().
    const std::string& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(std::string format) { displayFormat_ = std::move(format); }
    // Replaces text() and displayText() when set.
    void setOnGetText(GetTextHandler handler) { onGetText_ = std::move(handler); }
    bool hasGetText() const { return static_cast<bool>(onGetText_); }
    // Called after every write of a value to this field.
    void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

    bool isNull() const;
    void clear();  // set null

    Value value() const;
    void setValue(const Value& v);

    std::string asString() const;
    void setAsString(std::string_view text);  // blank text makes a non-string field null
    int asInteger() const;
    int64_t asLargeInt() const;
    void setAsInteger(int64_t v);
    double asFloat() const;
    void setAsFloat(double v);
    int64_t asCurrency() const;  // int64 scaled by 10,000
    void setAsCurrency(int64_t scaled4);
    TDateTime asDateTime() const;
    void setAsDateTime(TDateTime dt);
    bool asBoolean() const;
    void setAsBoolean(bool v);
    std::string asBlob() const;  // bytes of a blob, text of a memo
    void setAsBlob(std::string bytes);

    // Edit text: the get-text hook (displayText = false), else asString().
    std::string text() const;
    // Shown text: the hook (displayText = true), else the value formatted by
    // displayFormat when set, else asString().
    std::string displayText() const;

    // Converts any value to this field's storage form (raises DataSetError).
    Value convert(const Value& v) const;

private:
    friend class DataSet;
    void redefine(const FieldDef& def, int index);

    DataSet* owner_;
    std::string name_;
    FieldType type_;
    int size_;
    int index_;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    std::string displayLabel_;
    std::string displayFormat_;
    GetTextHandler onGetText_;
    ChangeHandler onChange_;
    FieldKind kind_ = FieldKind::Data;
    LookupSpec lookup_;
};

// Whether a value is in the storage form of a type already (converting it
// would give it back unchanged).
bool inStorageForm(const Value& v, FieldType type);
// Converts a value to the storage form of a type (see Field). Raises
// DataSetError naming fieldName when the value cannot be converted.
Value convertValue(const Value& v, FieldType type, std::string_view fieldName);
// The same for a value that is not needed any more: one already in the
// storage form is moved, not copied (rows read in bulk).
Value convertValue(Value&& v, FieldType type, std::string_view fieldName);
// Text of a stored value in the default form of its type.
std::string valueText(const Value& v);
// Splits "A;B, C" into names (';' or ',' separated, blanks trimmed).
std::vector<std::string> splitFieldNames(std::string_view names);

} // namespace qx::db
