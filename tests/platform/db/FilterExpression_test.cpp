/*
 * Tests the filter language of ClientDataSet from parsing to the records that remain visible. A
 * table of expressions runs against five fixed records, and FragmentFilterExpression is checked by
 * filtering with the text it builds. The remaining tests are about failure: text that does not
 * parse, expressions that parse but fail on some record, and nesting that is too deep. In those
 * cases the dataset has to keep its former filter, position and record count.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/ClientDataSet.h"
#include "platform/value/FieldText.h"

#include <gtest/gtest.h>

using namespace qx::db;

namespace {

// One expression with the Ids it must leave visible, in record order; the options default to
// case-sensitive matching with partial compare on.
struct Case {
    const char* expression;
    std::vector<int> ids;
    FilterOptions options = {};
};

class FilterTable : public ::testing::TestWithParam<Case> {
protected:
    // The records are built on the first call and shared by all cases, which is why a case must
    // leave the dataset unfiltered.
    static ClientDataSet& data() {
        static ClientDataSet d;
        if (d.active()) return d;
        {
            d.addFieldDef("Id", FieldType::Integer);
            d.addFieldDef("Name", FieldType::String, 40);
            d.addFieldDef("Summa", FieldType::Currency);
            d.addFieldDef("Kol", FieldType::Float);
            d.addFieldDef("DateDoc", FieldType::Date);
            d.addFieldDef("Closed", FieldType::Boolean);
            d.addFieldDef("Full Name", FieldType::String, 40);
            d.createDataSet();
            auto date = [](int day) { return Value::date(makeDateTime(2024, 1, day), DatePart::Date); };
            // Currency takes ten-thousandths, so 455000 is 45.5, 1000 is 0.1 and -5000 is -0.5.
            // Record 4 is mostly null, to show how nulls behave in comparisons.
            d.appendRecord({Value(1), Value("Молоко"), Value(Currency::fromRaw(455000)), Value(2.5), date(10), Value(false), Value("a")});
            d.appendRecord({Value(2), Value("молочка"), Value(Currency::fromRaw(1000)), Value(0.0), date(15), Value(true), Value::null()});
            d.appendRecord({Value(3), Value("Ёлка"), Value(Currency::fromRaw(-5000)), Value(1.0), Value::null(), Value(false), Value("b")});
            d.appendRecord({Value(4), Value::null(), Value::null(), Value::null(), date(20), Value::null(), Value("O'Neil")});
            d.appendRecord({Value(5), Value("apple pie"), Value(Currency::fromRaw(1)), Value(10.0), date(10), Value(true), Value("c")});
        }
        return d;
    }
};

TEST_P(FilterTable, SelectsTheRecordsThatMatch) {
    const Case& c = GetParam();
    ClientDataSet& ds = data();
    // The options are set before the expression, so a case does not have its text read under the
    // options of the case before it.
    ds.setFilterOptions(c.options);
    ds.setFilter(c.expression);
    ds.setFiltered(true);
    std::vector<int> got;
    for (ds.first(); !ds.eof(); ds.next()) got.push_back(ds["Id"].asInteger());
    ds.setFiltered(false);
    EXPECT_EQ(got, c.ids) << c.expression;
}

// A comparison with null is unknown, and "not" keeps it unknown, so record 4 is missing from both
// forms of "Name <> 'Молоко'". "and" binds tighter than "or". Division is not cut to whole
// numbers: "Id / 2 = 1" finds 2 but not 3, whose result is 1.5. Operators of equal rank run left
// to right: for Id 3, 3 - 1 - 1 + 6 / 3 is 3. A trailing "*" in an equality matches a prefix
// unless noPartialCompare is set.
INSTANTIATE_TEST_SUITE_P(
    Expressions, FilterTable,
    ::testing::Values(
        Case{"Upper(Name) like 'МОЛ%'", {1, 2}},
        Case{"Name like 'мол%'", {2}},
        Case{"Name like 'мол%'", {1, 2}, {.caseInsensitive = true}},
        Case{"Upper(Name) like 'ЁЛ_А'", {3}},
        Case{"Name not like '%о%'", {3, 5}},
        Case{"Name = 'Мол*'", {1}},
        Case{"Name = 'Мол*'", {}, {.noPartialCompare = true}},
        Case{"Name = 'молоко'", {1}, {.caseInsensitive = true}},
        Case{"Summa > 0.1", {1}},
        Case{"Summa >= 0.1", {1, 2}},
        Case{"Summa = 45.5", {1}},
        Case{"Summa < 0", {3}},
        Case{"Summa + 0.5 = 0", {3}},
        Case{"Kol * 2 > 3 and not Closed", {1}},
        Case{"Closed = True or Kol is null", {2, 4, 5}},
        Case{"Name is null", {4}},
        Case{"Name is not null and Summa is not null", {1, 2, 3, 5}},
        Case{"Name <> 'Молоко'", {2, 3, 5}},  // a null compares as unknown
        Case{"not (Name = 'Молоко')", {2, 3, 5}},
        Case{"Id in (1, 3, 5)", {1, 3, 5}},
        Case{"Id not in (1, 3, 5)", {2, 4}},
        Case{"DateDoc = '10.01.2024'", {1, 5}},
        Case{"DateDoc > '10.01.2024' and DateDoc < '2024-01-20'", {2}},
        Case{"(Id = 1 or Id = 2) and Kol > 0", {1}},
        Case{"Id = 1 or Id = 2 and Kol > 0", {1}},
        Case{"[Full Name] = 'O''Neil'", {4}},
        Case{"Len(Name) = 4", {3}},
        Case{"Substring(Name, 1, 3) = 'app'", {5}},
        Case{"Trim(' ' || Name) = 'Ёлка'", {3}},
        Case{"Lower(Name) = 'молоко'", {1}},
        Case{"-Id < -4", {5}},
        Case{"Id / 2 = 1", {2}},
        Case{"Id > '3'", {4, 5}},
        Case{"Id = 1 or Id = 2 or Id = 5 or Name = 'x'", {1, 2, 5}},
        Case{"Id - 1 - 1 + 3 * 2 / 3 = 3", {3}},
        Case{"Id * 1000000000000 > 4000000000000", {5}},
        Case{"not not not (Id = 1)", {2, 3, 4, 5}},
        Case{"Pos('ок', Name) = 4", {1}},
        Case{"Pos('МОЛ', Name) = 1", {1, 2}, {.caseInsensitive = true}},
        Case{"Pos('x', Name) = 0", {1, 2, 3, 5}}));

// A typed fragment becomes a filter whose text is a value: a quote, "%",
// "_" and "*" match only themselves.
TEST(FragmentFilter, TheTypedTextIsMatchedLiterally) {
    // The records are chosen to expose wildcards: "xa1" would match "x_" if "_" stood for any
    // character, and record 4 has a null Code, yet must still be found by its Name.
    ClientDataSet d;
    d.addFieldDef("Id", FieldType::Integer);
    d.addFieldDef("Name", FieldType::String, 40);
    d.addFieldDef("Code", FieldType::String, 10);
    d.createDataSet();
    d.appendRecord({Value(1), Value("Молоко 3%"), Value("M1")});
    d.appendRecord({Value(2), Value("молоко"), Value("100%")});
    d.appendRecord({Value(3), Value("O'Neil soap"), Value("x_1")});
    d.appendRecord({Value(4), Value("Сыр м*"), Value::null()});
    d.appendRecord({Value(5), Value::null(), Value("xa1")});
    struct FragmentCase {
        const char* text;
        bool anywhere;
        std::vector<int> ids;
    };
    const FragmentCase cases[] = {
        {"мол", false, {1, 2}},       // prefix, case ignored
        {"ОКО", false, {}},          // not at the start
        {"ОКО", true, {1, 2}},       // anywhere while viewing
        {"%", false, {}},            // "%" is no wildcard
        {"%", true, {1, 2}},
        {"100%", false, {2}},        // a code
        {"o'n", false, {3}},         // a quote stays a quote
        {"x_", false, {3}},          // "_" is no wildcard either
        {"м*", true, {4}},           // nor "*"
        {"Сыр", false, {4}},
    };
    d.setFilterOptions({.caseInsensitive = true});
    for (const FragmentCase& c : cases) {
        // The expression searches both fields, so "%" found anywhere gives record 1 by its Name
        // and record 2 by its Code.
        d.setFilter(FragmentFilterExpression({"Name", "Code"}, c.text, c.anywhere));
        d.setFiltered(true);
        std::vector<int> got;
        for (d.first(); !d.eof(); d.next()) got.push_back(d["Id"].asInteger());
        d.setFiltered(false);
        EXPECT_EQ(got, c.ids) << c.text << " " << c.anywhere;
    }
    // With nothing typed the expression is empty, not one that searches for an empty string.
    EXPECT_EQ(FragmentFilterExpression({"Name"}, "", false), "");
    // The quote is doubled inside the literal, and a prefix match is written as position 1.
    EXPECT_EQ(FragmentFilterExpression({"Name", "Code"}, "a'b", false), "Pos('a''b', Name) = 1 or Pos('a''b', Code) = 1");
    // Field names go into the expression as they are, so one that is not a plain name is refused.
    EXPECT_THROW(FragmentFilterExpression({"Name) > 0 or (1"}, "a", false), DataSetError);
}

TEST(FilterExpression, BadTextIsRefusedWithItsPlace) {
    // The failures differ in kind: a missing operand, an unclosed bracket or quote, an unknown
    // function, a doubled operator, and "in" or "is" followed by the wrong thing.
    for (const char* bad : {"Name like", "(Id = 1", "Id = 'x", "Nope(Id)", "Id ==", "Id in 1", "Name is 5"})
        EXPECT_THROW(FilterExpression::parse(bad), DataSetError) << bad;
    ClientDataSet ds;
    ds.addFieldDef("Id", FieldType::Integer);
    ds.createDataSet();
    // This text parses; it is refused because the dataset has no such field, and the filter stays
    // empty.
    EXPECT_THROW(ds.setFilter("Missing = 1"), DataSetError);
    EXPECT_EQ(ds.filter(), "");
}

// Fills ds with records 1 to 5, where Summa and the day of the month equal the Id. Names are
// numbers in text form except the fourth, "четыре", which makes arithmetic on Name fail there and
// nowhere else.
ClientDataSet& fiveRecords(ClientDataSet& ds) {
    ds.addFieldDef("Id", FieldType::Integer);
    ds.addFieldDef("Name", FieldType::String, 20);
    ds.addFieldDef("Summa", FieldType::Currency);
    ds.addFieldDef("DateDoc", FieldType::Date);
    ds.createDataSet();
    for (int i = 1; i <= 5; ++i)
        ds.appendRecord({Value(i), Value(i == 4 ? "четыре" : std::to_string(i)), Value(Currency::fromRaw(i * 10000)),
                         Value::date(makeDateTime(2024, 1, i), DatePart::Date)});
    return ds;
}

// The failing records differ. "Name * 2" stops at record 4. The factor 4611686018427387904 is
// 2^62, so Id 2 already gives 2^63, one past the range. Money ends at 922337203685477.5807, which
// adding 1 to 922337203685477 exceeds. For Id 1 the bracket under the minus comes to the smallest
// 64-bit integer, whose negation does not fit.
TEST(FilterExpression, AFilterThatCannotBeEvaluatedLeavesTheDataSetAsItWas) {
    // Each of these parses but fails on some record: text that is no number,
    // integer, money and date arithmetic past their ranges.
    for (const char* bad : {"Name * 2 > 0", "Id * 4611686018427387904 > 0", "Summa + 922337203685477 > 0",
                            "DateDoc + 1e300 > DateDoc", "-(Id - 9223372036854775807 - 2) > 0",
                            "Substring(Name, Name) = ''"}) {
        ClientDataSet ds;
        fiveRecords(ds);
        ds.setFilter("Id > 1");
        ds.setFiltered(true);
        // Id > 1 leaves records 2 to 5, so the last one has number 4; the refused filter must
        // change neither the count nor the position.
        ds.last();
        EXPECT_THROW(ds.setFilter(bad), DataSetError) << bad;
        EXPECT_EQ(ds.filter(), "Id > 1");
        EXPECT_EQ(ds.recordCount(), 4);
        EXPECT_EQ(ds.recNo(), 4);
        // The dataset must also remain usable: an edit still lands on the record with Id 5.
        ds.edit();
        ds["Name"].setAsString("x");
        ds.post();
        EXPECT_EQ(ds["Id"].asInteger(), 5);
    }
}

TEST(FilterExpression, SwitchingOnAFailingFilterLeavesItOff) {
    ClientDataSet ds;
    fiveRecords(ds);
    // With filtering off, setFilter accepts this text, because the records are not evaluated until
    // setFiltered(true).
    ds.setFilter("Name * 2 > 0");
    ds.first();
    ds.next();
    EXPECT_THROW(ds.setFiltered(true), DataSetError);
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.recNo(), 2);
}

// Brackets and signs nest, so their depth has to be capped before it exhausts the stack. A chain
// of "+" or "or" is long but flat, and must work at 30,000 terms even inside 50 brackets.
TEST(FilterExpression, NestingIsLimitedButLongRunsAreNot) {
    EXPECT_THROW(FilterExpression::parse(std::string(10000, '(') + "Id = 1" + std::string(10000, ')')), DataSetError);
    EXPECT_THROW(FilterExpression::parse(std::string(10000, '-') + "Id = 1"), DataSetError);
    EXPECT_THROW(FilterExpression::parse(std::string(200, '(') + "1"), DataSetError);
    ClientDataSet ds;
    fiveRecords(ds);
    std::string sum = "Id", ors = "Id = 0";
    for (int i = 0; i < 30000; ++i) sum += " + 0";
    for (int i = 0; i < 30000; ++i) ors += " or Id = 0";
    // Adding zeros leaves Id as it was and "Id = 0" is never true, so record 3 is the one match.
    ds.setFilter(std::string(50, '(') + sum + std::string(50, ')') + " = 3 or " + ors);
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds["Id"].asInteger(), 3);
}

}  // namespace
