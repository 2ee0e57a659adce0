/*
 * Looks a field up by name with findField and reads it through the accessor of the wanted kind. A
 * missing field gives a null pointer and so the default of that kind, without an error; whatever
 * the accessor itself raises passes through to the caller.
 */
#include "platform/db/FieldReaders.h"

#include "platform/db/DataSet.h"

namespace qx::db {

Value valueOf(const DataSet& d, std::string_view name) {
    const Field* f = d.findField(name);
    return f ? f->value() : Value::null();
}

int intOf(const DataSet& d, std::string_view name) {
    const Field* f = d.findField(name);
    return f ? f->asInteger() : 0;
}

int intOf(const Field& f) { return f.isNull() ? 0 : f.asInteger(); }

double floatOf(const DataSet& d, std::string_view name) {
    const Field* f = d.findField(name);
    return f ? f->asFloat() : 0.0;
}

// The scaled amount goes into Currency as it is, never through double: 12.5 is 125000 on both
// sides.
Currency moneyOf(const DataSet& d, std::string_view name) {
    const Field* f = d.findField(name);
    return f ? Currency::fromRaw(f->asCurrency()) : Currency();
}

std::string textOf(const DataSet& d, std::string_view name) {
    const Field* f = d.findField(name);
    return f ? f->asString() : std::string();
}

TDateTime dateOf(const DataSet& d, std::string_view name) {
    const Field* f = d.findField(name);
    return f ? f->asDateTime() : TDateTime();
}

} // namespace qx::db
