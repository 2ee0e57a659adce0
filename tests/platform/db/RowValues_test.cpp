#include "platform/db/RowValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <new>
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

namespace {

// Rows placed in an arena read as the others do; a copy, a move or a swap
// takes a block of its own, so it outlives the arena's memory.
TEST(RowValuesTest, RowsOfAnArenaLeaveItAsRowsOfTheirOwn) {
    const RowLayout* layout = RowLayout::of({FieldType::Integer, FieldType::String, FieldType::Date, FieldType::Float});
    const std::vector<Value> first = {Value(1), Value("первая строка"), Value::date(TDateTime(45351.0), DatePart::Date),
                                      Value(0.5)};
    // A date with a time of day and a day beyond the slot's range are kept aside.
    const std::vector<Value> second = {Value(2), Value(std::string(70000, 'y')),
                                       Value::date(TDateTime(45351.25), DatePart::Date), Value("не число")};
    const std::vector<Value> third = {Value(3), Value::null(), Value::date(TDateTime(-1e12), DatePart::Date), Value()};
    RowValues copied, moved, swapped(layout, {Value(9)});
    {
        RowArena arena;
        RowValues a, b, c;
        a.assign(layout, first, &arena);
        b.assign(layout, second, &arena);
        c.assign(layout, third, &arena);
        EXPECT_EQ(a.toVector(), first);
        EXPECT_EQ(b.toVector(), second);
        EXPECT_EQ(c.toVector(), third);
        copied = a;
        moved = std::move(b);
        swapped.swap(c);
        EXPECT_EQ(c.toVector(), std::vector<Value>{Value(9)});
        b = std::vector<Value>{Value(4)};  // written again: a block of its own
        EXPECT_EQ(b.toVector(), std::vector<Value>{Value(4)});
        a.~RowValues();
        new (&a) RowValues(std::move(copied));
        copied = a;
    }
    EXPECT_EQ(copied.toVector(), first);
    EXPECT_EQ(moved.toVector(), second);
    EXPECT_EQ(swapped.toVector(), third);
}

} // namespace
