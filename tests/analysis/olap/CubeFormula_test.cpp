/*
 * Checks the formulas of calculated totals: parsing a text, evaluating it through a callback that
 * supplies the value of each reference, and listing the references. A text that cannot be parsed
 * throws a CubeError, while a value that cannot be worked out is an empty optional.
 */
#include "analysis/olap/CubeFormula.h"
#include "analysis/olap/CubeTypes.h"

#include <gtest/gtest.h>

#include <map>

using namespace qx::olap;

namespace {

std::optional<double> run(const std::string& text) {
    // The callback looks a reference up by total and function together, so a total named without a
    // function has an entry of its own. Here 300 / 4 gives 75, and a pair not in the table gives
    // no value.
    const std::map<std::pair<std::string, std::string>, double> totals{
        {{"Продажи", ""}, 300}, {{"Продажи", "Сумма"}, 300}, {{"Продажи", "Количество"}, 4}, {{"Ноль", ""}, 0}};
    return CubeFormula::Parse(text).Evaluate([&](const CubeFormula::Reference& r) -> std::optional<double> {
        auto it = totals.find({r.Total, r.Function});
        if (it == totals.end()) return std::nullopt;
        return it->second;
    });
}

} // namespace

TEST(CubeFormula, WorksOutNumbersReferencesAndBrackets) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"-2 * -3", 6},
        {"10 / 4", 2.5},
        {"1,5 + 1", 2.5},
        {"\"Продажи\".\"Сумма\" / \"Продажи\".\"Количество\"", 75},
        {"\"Продажи\" * 2", 600},
        {"\"Продажи\" / \"Ноль\"", std::nullopt},
        {"\"Нет такого\" + 1", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(run(text), expected);
    }
}

TEST(CubeFormula, RefusesWhatItCannotRead) {
    for (const char* text : {"1 +", "\"Продажи", "(1 + 2", "2 $ 3", "\"A\".", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CubeFormula::Parse(text), CubeError);
    }
    // The brackets balance, so it is the depth of nesting that is refused.
    EXPECT_THROW(CubeFormula::Parse(std::string(1000, '(') + "1" + std::string(1000, ')')), CubeError);
}

TEST(CubeFormula, ListsItsReferencesInOrder) {
    const auto refs = CubeFormula::Parse("\"A\".\"Сумма\" - \"B\"").References();
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].Total, "A");
    EXPECT_EQ(refs[0].Function, "Сумма");
    EXPECT_EQ(refs[1].Total, "B");
    EXPECT_EQ(refs[1].Function, "");
}
