// Every column type the enterprise database has keeps its value through a
// bound parameter and a fetch: integers as integers, money exact at four
// decimals, dates as dates, text in WIN1251 with its Cyrillic letters, text
// and binary blobs byte for byte, NULL as NULL.

#include "platform/db/Firebird.h"
#include "platform/db/Value.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace db = qx::db;

namespace {

class ValueRoundTripTest : public EnterpriseDatabaseFixture {};

struct RoundTrip {
    const char* table;   // nullptr: the value is cast to `column`, a type, by the engine
    const char* key;     // an integer column that finds the row again
    const char* column;
    db::Value bound;
    Variant::Kind kind;  // of the fetched value in the program's value type
    std::string shown;
    DatePart part = DatePart::DateTime;
};

const std::string kBytes("\0\1\2\377\r\n", 6);
const std::string kLongText = std::string(5000, 'x') + "\r\nЁлка «зелёная» №5";

const RoundTrip kCases[] = {
    {"Main", "Id", "ERRSTATUS", db::Value(-32768), Variant::Kind::Int, "-32768"},
    {"Main", "Id", "IdSpr1", db::Value(2147483647), Variant::Kind::Int, "2147483647"},
    {"Main", "Id", "IdSpr1", db::Value::null(), Variant::Kind::Null, ""},
    // A value never assigned goes as NULL too.
    {"Main", "Id", "IdSpr1", db::Value(), Variant::Kind::Null, ""},
    // NUMERIC(18,4) and NUMERIC(15,4) of dialect 1 are kept in a double: all
    // of their 15 significant digits come back exact.
    {"Main", "Id", "Summa", db::Value(*Currency::parse("12345678901.2345")), Variant::Kind::Money,
     "12345678901.2345"},
    {"CommonSpr", "Id", "Saldo0", db::Value(*Currency::parse("-99999999999.9999")), Variant::Kind::Money,
     "-99999999999.9999"},
    {nullptr, nullptr, "NUMERIC(15,2)", db::Value(*Currency::parse("1234567890123.45")), Variant::Kind::Money,
     "1234567890123.45"},
    {nullptr, nullptr, "NUMERIC(9,2)", db::Value(*Currency::parse("-1234567.89")), Variant::Kind::Money,
     "-1234567.89"},
    // More decimals than money has: the fifth rounds half away from zero.
    {nullptr, nullptr, "NUMERIC(9,6)", db::Value("123.456750"), Variant::Kind::Money, "123.4568"},
    {nullptr, nullptr, "NUMERIC(9,6)", db::Value("-0.000050"), Variant::Kind::Money, "-0.0001"},
    // A dialect 1 DATE holds a time stamp.
    {"Main", "Id", "DateInvoice", db::Value::date(TDateTime::fromDate(2024, 2, 29), DatePart::Date),
     Variant::Kind::Date, "29.02.2024"},
    {"CenaAction", "IdLabel", "TimeAction", db::Value(TDateTime::fromDateTime(2024, 2, 29, 13, 45, 10)),
     Variant::Kind::Date, "29.02.2024 13:45:10"},
    {"CommonSpr", "Id", "Name", db::Value("Ёлка «Зелёная» №5, цена 10 руб."), Variant::Kind::Text,
     "Ёлка «Зелёная» №5, цена 10 руб."},
    {"ListScripts", "Id", "Script", db::Value(kLongText), Variant::Kind::Text, kLongText},
    {"ListScripts", "Id", "BinaryCode", db::Value(db::Blob{kBytes}), Variant::Kind::Blob, kBytes},
};

TEST_F(ValueRoundTripTest, EachColumnTypeKeepsItsValueThroughBindAndFetch) {
    db::Attachment att = db->attachAnother();
    int id = 1000;
    for (const RoundTrip& c : kCases) {
        SCOPED_TRACE(std::string(c.table ? c.table : "cast") + "." + c.column);
        ++id;
        db::Value fetched;
        if (c.table) {
            const std::string table = c.table, key = c.key, column = c.column;
            db::executeSql(att, "INSERT INTO " + table + " (" + key + ", " + column + ") VALUES (:K, :V)",
                           {{"K", id}, {"V", c.bound}});
            db::Transaction tx(att, {.readOnly = true});
            fetched = db::selectValue(att, tx, "SELECT " + column + " FROM " + table + " WHERE " + key + " = :K",
                                      {{"K", id}});
        } else {
            db::Transaction tx(att, {.readOnly = true});
            fetched = db::selectValue(att, tx, "SELECT CAST(:V AS " + std::string(c.column) + ") FROM RDB$DATABASE",
                                      {{"V", c.bound}});
        }
        const Variant& v = fetched;
        EXPECT_EQ(v.kind(), c.kind);
        EXPECT_EQ(v.toString(), c.shown);
        EXPECT_EQ(fetched.asString(), c.shown);
        if (c.kind == Variant::Kind::Date) {
            EXPECT_EQ(v.datePart(), c.part);
        }
        if (c.kind == Variant::Kind::Money) {
            EXPECT_EQ(v.asMoney()->raw(), Currency::parse(c.shown)->raw());
        }
        if (c.bound.is<db::Blob>()) {
            EXPECT_EQ(fetched, c.bound);
        }
    }
}

} // namespace
