// Filter expressions as a user types them: a text that parses is set on a
// small data set and switched on. Whatever happens, the data set must stay
// whole: a filter that fails leaves the view it had, and the records in
// view are records of the store.

#include "platform/db/ClientDataSet.h"
#include "platform/value/FieldText.h"
#include "platform/db/TextFold.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace qx::db;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

ClientDataSet& data() {
    static ClientDataSet ds;
    if (!ds.active()) {
        ds.addFieldDef("Id", FieldType::Integer);
        ds.addFieldDef("Name", FieldType::String, 40);
        ds.addFieldDef("Summa", FieldType::Currency);
        ds.addFieldDef("Kol", FieldType::Float);
        ds.addFieldDef("DateDoc", FieldType::Date);
        ds.addFieldDef("Big", FieldType::LargeInt);
        ds.createDataSet();
        ds.appendRecord({Value(1), Value("Молоко"), Value(Currency::fromRaw(455000)), Value(2.5),
                         Value::date(makeDateTime(2024, 1, 10), DatePart::Date), Value(static_cast<long long>(INT64_MAX))});
        ds.appendRecord({Value(2), Value("12.5"), Value(Currency::fromRaw(INT64_MIN + 1)), Value(-1e300),
                         Value::date(makeDateTime(9999, 12, 31), DatePart::Date), Value(static_cast<long long>(INT64_MIN))});
        ds.appendRecord({Value(3), Value::null(), Value::null(), Value::null(), Value::null(), Value::null()});
        ds.appendRecord({Value(4), Value(std::string(60, 'a')), Value(Currency::fromRaw(1)), Value(0.0),
                         Value::date(makeDateTime(1, 1, 1), DatePart::Date), Value(0)});
    }
    return ds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    ClientDataSet& ds = data();
    ds.setFiltered(false);
    ds.setFilter("");
    ds.first();
    ds.next();
    try {
        ds.setFilter(text);
        ds.setFiltered(true);
    } catch (const DataSetError&) {
    }
    check(ds.recordCount() >= 0 && ds.recordCount() <= 4);
    if (ds.recordCount() > 0) {
        check(ds.recNo() >= 1 && ds.recNo() <= ds.recordCount());
        const int id = ds["Id"].asInteger();
        check(id >= 1 && id <= 4);
    }
    // The same text as a LIKE pattern against itself and a long value (the
    // work grows with text times pattern, so the sizes are kept to what a
    // filter holds).
    if (text.size() <= 4096) {
        likeMatch(text, text);
        likeMatch(std::string(200, 'a'), text);
    }
    return 0;
}
