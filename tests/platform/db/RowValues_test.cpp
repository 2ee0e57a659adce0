#include "platform/db/RowValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

struct Shown : VariantObject {
    void* address() const noexcept override { return const_cast<Shown*>(this); }
    std::string className() const override { return "TShown"; }
};

// Every kind of value in every kind of field reads back as it was written,
// whether its field's slot holds it or it is kept aside (a text in a number's
// field, a number wider than its field, an object, a value past the fields).
TEST(RowValuesTest, EveryValueReadsBackAsWrittenWhateverItsField) {
    const std::vector<FieldType> types = {FieldType::SmallInt, FieldType::Integer, FieldType::LargeInt,
                                          FieldType::Float,    FieldType::Currency, FieldType::Boolean,
                                          FieldType::Date,     FieldType::Time,     FieldType::DateTime,
                                          FieldType::String,   FieldType::Memo,
                                          FieldType::Blob,     FieldType::Unknown};
    const std::vector<Value> values = {
        Value(),
        Value::null(),
        Value(true),
        Value(false),
        Value(-7),
        Value(40000),
        Value(int64_t(5000000000)),
        Value(std::numeric_limits<int64_t>::min()),
        Value(2.5),
        Value(Currency::fromRaw(-123456789)),
        Value::date(TDateTime(45351.0), DatePart::Date),
        Value::date(TDateTime(0.75), DatePart::Time),
        Value::date(TDateTime(45351.5), DatePart::DateTime),
        Value(""),
        Value("Молоко 3,2% в пакете по одному литру"),
        Value(std::string(70000, 'x')),
        Value::blob(std::string("\0\1\2", 3)),
        Value::object(std::make_shared<Shown>()),
    };
    const RowLayout* layout = RowLayout::of(types);
    for (const Value& v : values) {
        // The value in each field, between neighbours that hold texts and numbers.
        for (size_t at = 0; at <= types.size(); ++at) {
            std::vector<Value> row;
            for (size_t i = 0; i <= types.size(); ++i)
                row.push_back(i == at ? v : i % 2 ? Value("сосед " + std::to_string(i)) : Value(int(i)));
            RowValues stored(layout, row);
            ASSERT_EQ(stored.size(), row.size());
            EXPECT_EQ(stored.toVector(), row) << "value " << v.asString() << " in field " << at;
            EXPECT_EQ(stored[at].datePart(), v.datePart());
            RowValues copy = stored;
            EXPECT_EQ(copy.toVector(), row);
        }
    }
}

TEST(RowValuesTest, ARowWrittenAgainKeepsItsLayoutAndReadsPastItsEndAsNull) {
    RowValues row(RowLayout::of({FieldType::Integer, FieldType::String}), {Value(1), Value("а")});
    row = std::vector<Value>{Value(2), Value("бб"), Value(3.5)};
    EXPECT_EQ(row.toVector(), (std::vector<Value>{Value(2), Value("бб"), Value(3.5)}));
    EXPECT_TRUE(row[3].isNull());
    RowValues fitted;
    fitted = std::vector<Value>{Value(true), Value("x")};
    EXPECT_EQ(fitted.toVector(), (std::vector<Value>{Value(true), Value("x")}));
    EXPECT_TRUE(RowValues().empty());
}

} // namespace
