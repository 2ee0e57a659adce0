/*
 * Converts values into the storage form of a field's type and gives typed access to the current
 * record of a dataset. A Field holds no data: it reads through its owner's currentValue() and
 * writes through writeCurrentValue(), both by column index. Writes pass through convertValue(),
 * which yields null for empty input and raises DataSetError for what the type cannot hold. The
 * typed getters convert the stored value again when asked for another type, and read null as zero,
 * false or an empty date. Numbers become text in valueText(), for conversion and unformatted
 * display alike.
 */
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/value/FieldText.h"

#include <cmath>
#include <limits>

namespace qx::db {
namespace {

// Being noreturn, it lets callers use a parse result right after the check without an else branch.
[[noreturn]] void badValue(std::string_view text, FieldType type, std::string_view field) {
    throw DataSetError("'" + std::string(text) + "' - недопустимое значение типа " + fieldTypeName(type) +
                       " для поля '" + std::string(field) + "'");
}

// Rounds to the nearest ten-thousandth, halves away from zero: 12.34567 becomes 123457, that is
// 12.3457.
int64_t scaled4OfDouble(double v) { return std::llround(v * 10000.0); }

double numberOf(const Value& v) {
    if (v.is<Currency>()) return v.get<Currency>().toDouble();
    return v.asNumber();
}

// Dates pass through and text has to parse. Blobs and booleans are refused before the last line,
// which would otherwise try to read them as numbers.
TDateTime dateTimeOf(const Value& v, FieldType type, std::string_view field) {
    if (v.isDate()) return v.get<VariantDate>().value;
    if (v.is<std::string>()) {
        auto dt = parseDateTime(v.get<std::string>());
        if (!dt) badValue(v.get<std::string>(), type, field);
        return *dt;
    }
    if (v.is<Blob>() || v.is<bool>()) badValue(v.asString(), type, field);
    return dateTimeFromDouble(numberOf(v));
}

} // namespace

const char* fieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::String: return "String";
        case FieldType::SmallInt: return "SmallInt";
        case FieldType::Integer: return "Integer";
        case FieldType::LargeInt: return "LargeInt";
        case FieldType::Float: return "Float";
        case FieldType::Currency: return "Currency";
        case FieldType::Boolean: return "Boolean";
        case FieldType::Date: return "Date";
        case FieldType::Time: return "Time";
        case FieldType::DateTime: return "DateTime";
        case FieldType::Memo: return "Memo";
        case FieldType::Blob: return "Blob";
        case FieldType::Unknown: break;
    }
    return "Unknown";
}

bool isIntegerType(FieldType t) {
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt;
}
bool isNumericType(FieldType t) {
    return isIntegerType(t) || t == FieldType::Float || t == FieldType::Currency;
}
bool isDateType(FieldType t) {
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}
bool isTextType(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }
// Memo counts as text and as a blob, so a caller that handles the two differently has to mind
// which test it makes first.
bool isBlobType(FieldType t) { return t == FieldType::Memo || t == FieldType::Blob; }

Value convertValue(const Value& v, FieldType type, std::string_view field) {
    if (v.isEmpty()) return Value::null();
    const bool text = v.is<std::string>();
    // Blank text clears a field that is not textual: two spaces become null for an Integer, but
    // stay two spaces in a String or Memo and two bytes in a Blob.
    if (text && !isTextType(type) && type != FieldType::Blob) {
        const std::string& s = v.get<std::string>();
        if (s.find_first_not_of(" \t") == std::string::npos) return Value::null();
    }
    try {
        switch (type) {
            case FieldType::String:
            case FieldType::Memo:
                if (v.is<std::string>()) return v;
                // Blob bytes become text unchanged, with no check of their encoding.
                if (v.is<Blob>()) return Value(v.get<Blob>().bytes);
                return Value(valueText(v));
            case FieldType::Blob:
                if (v.is<Blob>()) return v;
                if (v.is<std::string>()) return Value(Blob{v.get<std::string>()});
                return Value(Blob{valueText(v)});
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt: {
                int64_t r;
                if (v.is<int64_t>()) r = v.get<int64_t>();
                else if (text) {
                    auto p = parseInteger(v.get<std::string>());
                    if (!p) badValue(v.get<std::string>(), type, field);
                    r = *p;
                } else if (v.is<bool>()) r = v.get<bool>() ? 1 : 0;
                else if (v.is<Blob>() || v.isDate())
                    badValue(v.asString(), type, field);
                else r = v.asInt64();
                // A value out of range is refused, not wrapped: 40000 for a SmallInt raises an
                // error instead of being stored as -25536. LargeInt needs no test, since r already
                // has its width.
                if (type == FieldType::SmallInt && (r < -32768 || r > 32767)) badValue(std::to_string(r), type, field);
                if (type == FieldType::Integer && (r < std::numeric_limits<int32_t>::min() ||
                                                   r > std::numeric_limits<int32_t>::max()))
                    badValue(std::to_string(r), type, field);
                return Value(r);
            }
            case FieldType::Float:
                if (v.is<double>()) return v;
                if (text) {
                    auto p = parseFloat(v.get<std::string>());
                    if (!p) badValue(v.get<std::string>(), type, field);
                    return Value(*p);
                }
                // The message gets a fixed word here in place of the blob's raw bytes.
                if (v.is<Blob>()) badValue("(blob)", type, field);
                return Value(numberOf(v));
            case FieldType::Currency: {
                if (v.is<Currency>()) return v;
                // The raw form counts ten-thousandths, so the integer 12 is stored as 120000.
                if (v.is<int64_t>()) return Value(Currency::fromRaw(v.get<int64_t>() * 10000));
                if (text) {
                    auto p = parseScaled4(v.get<std::string>());
                    if (!p) badValue(v.get<std::string>(), type, field);
                    return Value(Currency::fromRaw(*p));
                }
                if (v.is<double>()) return Value(Currency::fromRaw(scaled4OfDouble(v.get<double>())));
                if (v.is<bool>()) return Value(Currency::fromRaw(v.get<bool>() ? 10000 : 0));
                // What is left here, such as dates and blobs, has no meaning as an amount.
                // badValue() does not return, so control cannot run on into the Boolean case.
                badValue(v.asString(), type, field);
            }
            case FieldType::Boolean:
                if (v.is<bool>()) return v;
                if (text) {
                    const std::string& s = v.get<std::string>();
                    // The search finds a character because blank text has already returned null
                    // above. That one character decides: Yes, true and 1 give true; No, false and
                    // 0 give false; others are refused.
                    char c = s.empty() ? 0 : s[s.find_first_not_of(' ')];
                    if (c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == '1') return Value(true);
                    if (c == 'F' || c == 'f' || c == 'N' || c == 'n' || c == '0') return Value(false);
                    badValue(s, type, field);
                }
                // Any nonzero number is true, so 0.5 gives true.
                return Value(numberOf(v) != 0);
            case FieldType::Date: {
                // The time of day is dropped, so values from the same day compare equal as dates.
                return Value::date(dateTimeOf(v, type, field).datePart(), DatePart::Date);
            }
            case FieldType::Time: {
                // The counterpart of the Date case: the day is dropped and the time of day kept.
                return Value::date(TDateTime(dateTimeOf(v, type, field).timePart()), DatePart::Time);
            }
            case FieldType::DateTime:
                return Value(dateTimeOf(v, type, field));
            case FieldType::Unknown:
                return v;
        }
    } catch (const std::invalid_argument&) {
        // Conversions inside Value may raise std::invalid_argument; callers get it as the same
        // DataSetError as a failed parse, with the field's name in it.
        badValue(v.asString(), type, field);
    }
    return v;
}

// Tells whether convertValue() would hand the value back unchanged, so the two have to be kept in
// step. A wrong true here would let a value skip its conversion and range check.
bool inStorageForm(const Value& v, FieldType type) {
    switch (type) {
        case FieldType::String:
        case FieldType::Memo: return v.is<std::string>();
        case FieldType::Blob: return v.is<Blob>();
        case FieldType::SmallInt: return v.is<int64_t>() && v.get<int64_t>() >= -32768 && v.get<int64_t>() <= 32767;
        // The range is part of the test: an int64_t of 3000000000 is not in Integer form, so it
        // goes on to convertValue() and is refused there.
        case FieldType::Integer:
            return v.is<int64_t>() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                   v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        case FieldType::LargeInt: return v.is<int64_t>();
        case FieldType::Float: return v.is<double>();
        case FieldType::Currency: return v.is<Currency>();
        case FieldType::Boolean: return v.is<bool>();
        // Date types answer false even for a date value, because it may still carry a part that
        // the field type drops. Null answers false too, so callers test for it separately if they
        // want to skip the conversion.
        default: return false;
    }
}

// Spares a copy of long strings and blobs that are already in storage form. Other values take the
// copying overload, which the cast names explicitly.
Value convertValue(Value&& v, FieldType type, std::string_view field) {
    if (inStorageForm(v, type)) return std::move(v);
    return convertValue(static_cast<const Value&>(v), type, field);
}

std::string valueText(const Value& v) {
    if (v.is<double>()) return floatText(v.get<double>());
    // Currency is formatted from its raw count of ten-thousandths, so no binary fraction gets into
    // the text.
    if (v.is<Currency>()) return scaled4Text(v.get<Currency>().raw());
    return v.asString();
}

// Both separators may be mixed, outer blanks are trimmed and empty names dropped: "ID; NAME,,SUM"
// gives ID, NAME and SUM. Blanks inside a name are kept.
std::vector<std::string> splitFieldNames(std::string_view names) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        size_t b = cur.find_first_not_of(" \t"), e = cur.find_last_not_of(" \t");
        if (b != std::string::npos) out.push_back(cur.substr(b, e - b + 1));
        cur.clear();
    };
    for (char c : names) {
        if (c == ';' || c == ',') flush();
        else cur += c;
    }
    // The last name has no separator after it, so it is still waiting in cur.
    flush();
    return out;
}

Field::Field(DataSet& owner, const FieldDef& def, int index)
    : owner_(&owner), name_(def.name), type_(def.type), size_(def.size), index_(index),
      required_(def.required) {}

// Only name, type, size and position are replaced. The Field object itself remains, so pointers to
// it, its handlers and its display format stay valid.
void Field::redefine(const FieldDef& def, int index) {
    name_ = def.name;
    type_ = def.type;
    size_ = def.size;
    index_ = index;
}

bool Field::isNull() const { return owner_->currentValue(index_).isEmpty(); }
void Field::clear() { setValue(Value::null()); }

Value Field::value() const { return owner_->currentValue(index_); }

void Field::setValue(const Value& v) {
    // Conversion comes first, so a refused value raises before the record is touched. The change
    // handler runs after a successful write, also when the new value equals the old one.
    owner_->writeCurrentValue(index_, convert(v));
    if (onChange_) onChange_(*this);
}

// An overlong string is cut silently, not refused. A size of 0 means no limit, and Memo text is
// not cut.
Value Field::convert(const Value& v) const {
    Value r = convertValue(v, type_, name_);
    if (type_ == FieldType::String && size_ > 0 && r.is<std::string>()) {
        // Count characters, not bytes: cut at the size-th UTF-8 character.
        const std::string& s = r.get<std::string>();
        int chars = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // Bytes of the form 10xxxxxx continue a character, so only the others are counted.
            // With size 3, the four two-byte letters of "Жуки" are cut when the fourth begins at
            // byte 6, leaving "Жук" whole.
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                if (chars == size_) return Value(s.substr(0, i));
                ++chars;
            }
        }
    }
    return r;
}

std::string Field::asString() const { return valueText(value()); }
void Field::setAsString(std::string_view text) { setValue(Value(std::string(text))); }

int Field::asInteger() const { return static_cast<int>(asLargeInt()); }
int64_t Field::asLargeInt() const {
    const Value& v = owner_->currentValue(index_);
    // Null reads as 0 here and in the other numeric getters; isNull() tells it from a stored zero.
    if (v.isEmpty()) return 0;
    if (v.is<int64_t>()) return v.get<int64_t>();
    return convertValue(v, FieldType::LargeInt, name_).get<int64_t>();
}
void Field::setAsInteger(int64_t v) { setValue(Value(static_cast<long long>(v))); }

double Field::asFloat() const {
    const Value& v = owner_->currentValue(index_);
    if (v.isEmpty()) return 0;
    // A date is given as its TDateTime number, taken directly instead of through convertValue().
    if (v.isDate()) return v.asDateTime().Value;
    return convertValue(v, FieldType::Float, name_).get<double>();
}
void Field::setAsFloat(double v) { setValue(Value(v)); }

// The result is scaled by 10000: an amount of 12.5 is returned as 125000. setAsCurrency() expects
// the same scale, so the two can be paired without conversion.
int64_t Field::asCurrency() const {
    const Value& v = owner_->currentValue(index_);
    if (v.isEmpty()) return 0;
    return convertValue(v, FieldType::Currency, name_).get<Currency>().raw();
}
void Field::setAsCurrency(int64_t scaled4) { setValue(Value(Currency::fromRaw(scaled4))); }

TDateTime Field::asDateTime() const {
    const Value& v = owner_->currentValue(index_);
    if (v.isEmpty()) return {};
    return convertValue(v, FieldType::DateTime, name_).get<VariantDate>().value;
}
void Field::setAsDateTime(TDateTime dt) { setValue(Value(dt)); }

bool Field::asBoolean() const {
    const Value& v = owner_->currentValue(index_);
    if (v.isEmpty()) return false;
    return convertValue(v, FieldType::Boolean, name_).get<bool>();
}
void Field::setAsBoolean(bool v) { setValue(Value(v)); }

std::string Field::asBlob() const {
    const Value& v = owner_->currentValue(index_);
    if (v.is<Blob>()) return v.get<Blob>().bytes;
    return valueText(v);
}
void Field::setAsBlob(std::string bytes) {
    // Only a Blob field gets the bytes wrapped; for other types they go in as text and are
    // converted like typed input, so an Integer field may refuse them.
    if (type_ == FieldType::Blob) setValue(Value(Blob{std::move(bytes)}));
    else setValue(Value(std::move(bytes)));
}

std::string Field::text() const {
    // The second argument tells the handler which text is wanted: false for the plain one, true
    // for the one to display.
    if (onGetText_) return onGetText_(*this, false);
    return asString();
}

std::string Field::displayText() const {
    // A handler replaces the display format entirely.
    if (onGetText_) return onGetText_(*this, true);
    const Value& v = owner_->currentValue(index_);
    // Null bypasses the format, so an empty field is not shown as a formatted zero.
    if (v.isEmpty() || displayFormat_.empty()) return valueText(v);
    // Currency has to be tested before isNumericType(), which also accepts it and would send the
    // amount through a double.
    if (type_ == FieldType::Currency) return formatScaled4(displayFormat_, asCurrency());
    if (isNumericType(type_)) return formatNumber(displayFormat_, asFloat());
    if (isDateType(type_)) return formatDateTime(displayFormat_, asDateTime());
    return valueText(v);
}

} // namespace qx::db
