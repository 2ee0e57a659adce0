/*
 * Compiles short expressions and checks their values as text, with names and functions supplied by
 * a resolver made of two callbacks. Compiling takes the text and the resolver; names are looked up
 * during evaluation, so a changed value shows without a new compile and an unknown name fails only
 * then. Syntax errors, by contrast, make compile return false and leave a message. The Names
 * fixture backs the resolver in most tests and has to outlive the expressions using it.
 */
#include "core/script/Expression.h"

#include <gtest/gtest.h>

#include <map>

#include "core/script/Ops.h"
#include "core/script/ScriptError.h"

using namespace qx::script;

namespace {

struct Names {
    std::map<std::string, Variant> values{{"Цена", Variant(120)}, {"FR.DATE1", Variant("01.02.2024")},
                                          {"DOC.SUMMA", Variant(2.5)}, {"X", Variant(4)}};
    std::vector<std::string> asked;
    // The value callback holds a pointer to this object and reads the map at each call. False
    // tells the expression that the name is unknown.
    Resolver resolver() {
        Resolver r;
        r.value = [this](const std::string& name, Variant& v) {
            asked.push_back(name);
            auto it = values.find(name);
            if (it == values.end()) return false;
            v = it->second;
            return true;
        };
        r.function = [](const std::string& name, std::vector<Variant>& args, Variant& out) {
            if (name != "TWICE") return false;
            out = opMul(args.at(0), Variant(2));
            return true;
        };
        return r;
    }
};

TEST(Expression, ResolvesBracketedDottedAndPlainNamesThroughTheResolver) {
    Names n;
    // Brackets are removed before the lookup. With X = 4, the third row is 2.5 * 4 + 1 = 11 and
    // the fourth 8 + 3 = 11.
    const std::pair<const char*, const char*> rows[] = {
        {"[Цена] * 2", "240"},
        {"FR.DATE1", "01.02.2024"},
        {"DOC.SUMMA * X + Round(0.6)", "11"},
        {"TWICE(X) + Length('abc')", "11"},
        {"IntToStr([Цена]) + '!'", "120!"},
        {"X > 3", "True"},
    };
    for (auto [text, expected] : rows) {
        Expression e;
        ASSERT_TRUE(e.compile(text, n.resolver())) << text << ": " << e.errorMessage();
        EXPECT_EQ(e.evaluate().toString(), expected) << text;
    }
}

TEST(Expression, IsCompiledOnceAndEvaluatedAgainstChangingValues) {
    Names n;
    Expression e;
    ASSERT_TRUE(e.compile("X * X", n.resolver()));
    EXPECT_EQ(e.evaluate().toString(), "16");
    n.values["X"] = Variant(5);
    EXPECT_EQ(e.evaluate().toString(), "25");
}

TEST(Expression, ARecompileFromItsOwnResolverLetsTheRunningEvaluationFinish) {
    Expression e;
    int asks = 0;
    Resolver r;
    r.value = [&](const std::string&, Variant& v) {
        // Only the first request recompiles, in the middle of "Y + Y + 1". That run must still
        // finish with its old code and resolver, 10 + 10 + 1 = 21; the next run uses the new text
        // and gives 42.
        if (++asks == 1) {
            Resolver plain;
            EXPECT_TRUE(e.compile("7 * 6", plain));
        }
        v = Variant(10);
        return true;
    };
    ASSERT_TRUE(e.compile("Y + Y + 1", r));
    EXPECT_EQ(e.evaluate().toString(), "21");
    EXPECT_EQ(e.evaluate().toString(), "42");
}

TEST(Expression, TellsWhenItIsOneNameForTheResolver) {
    Names n;
    const std::pair<const char*, const char*> rows[] = {
        {"DOC.SUMMA", "DOC.SUMMA"}, {"[Цена]", "Цена"}, {"X", "X"}, {"X + 1", nullptr}, {"Length('abc')", nullptr},
    };
    for (auto [text, name] : rows) {
        Expression e;
        ASSERT_TRUE(e.compile(text, n.resolver())) << text;
        // Null stands for anything more than a single name, constant calls included; otherwise the
        // name comes without its brackets.
        const std::string* got = e.resolverName();
        if (name) {
            ASSERT_NE(got, nullptr) << text;
            EXPECT_EQ(*got, name);
        } else {
            EXPECT_EQ(got, nullptr) << text;
        }
    }
}

TEST(Expression, UnknownNamesAndSyntaxErrorsAreReported) {
    Names n;
    Expression e;
    // An unknown name still compiles, since the resolver is not held to it until evaluation.
    ASSERT_TRUE(e.compile("Nobody + 1", n.resolver()));
    try {
        e.evaluate();
        FAIL();
    } catch (const RuntimeError& err) {
        EXPECT_NE(std::string(err.what()).find("Nobody"), std::string::npos);
    }
    EXPECT_FALSE(e.compile("1 +", n.resolver()));
    EXPECT_FALSE(e.errorMessage().empty());
    EXPECT_THROW(Expression::calculate("NoFunction(1)", n.resolver()), RuntimeError);
}

} // namespace
