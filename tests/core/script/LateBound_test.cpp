/*
 * Checks that a script reaches a host object's members by name at run time, not while compiling.
 * Counter logs each request in asked and keeps its state in text and total, so the tests can
 * compare what the script computed with the lookups it caused. An error thrown by the object must
 * come out of execute as a RuntimeError that holds the object's text and the script line.
 */
#include "core/script/LateBound.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/script/Ops.h"
#include "core/script/Script.h"
#include "core/script/ScriptError.h"

using namespace qx::script;

namespace {

// An object that knows its members only when asked: one property "TEXT"
// and one method "ADD", whatever the script declared; anything else is its
// own error.
class Counter : public LateBoundObject {
public:
    void* address() const noexcept override { return const_cast<Counter*>(this); }
    std::string className() const override { return "TCounter"; }
    Variant lateGet(const std::string& name) override {
        asked.push_back("get " + name);
        if (name == "TEXT") return Variant(text);
        // A bare C.Add arrives as a read, so this forwards to lateCall with no arguments and asked
        // gains both "get ADD" and "call ADD".
        if (name == "ADD") return lateCall(name, none);
        throw std::runtime_error("Объект не знает " + name);
    }
    void lateSet(const std::string& name, const Variant& value) override {
        asked.push_back("set " + name);
        if (name != "TEXT") throw std::runtime_error("Объект не знает " + name);
        text = toText(value);
    }
    Variant lateCall(const std::string& name, std::vector<Variant>& args) override {
        asked.push_back("call " + name);
        if (name != "ADD") throw std::runtime_error("Объект не знает " + name);
        total += args.empty() ? 1 : toInt(args[0]);
        return Variant(total);
    }
    std::vector<std::string> asked;
    // A named member because lateCall takes a non-const reference, to which a temporary cannot
    // bind.
    std::vector<Variant> none;
    std::string text;
    std::int64_t total = 0;
};

TEST(LateBound, MembersAreLookedUpByNameWhenTheScriptUsesThem) {
    auto counter = std::make_shared<Counter>();
    Script s;
    s.setVariable("C", Variant::object(counter));
    // total goes 0, 1, 6, 7: C.Add adds the default 1, C.Add(5) adds five and C.add() adds one
    // more.
    s.setText("var N, M: Integer; T: String;\n"
              "begin C.Text := 'раз'; T := C.Text; C.Add; N := C.Add(5); M := C.add(); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(counter->text, "раз");
    EXPECT_EQ(s.variable("T").toString(), "раз");
    EXPECT_EQ(s.variable("N").toInt(), 6);
    EXPECT_EQ(s.variable("M").toInt(), 7);
    EXPECT_EQ(counter->asked, (std::vector<std::string>{"set TEXT", "get TEXT", "get ADD", "call ADD", "call ADD",
                                                       "get ADD", "call ADD"}));
}

TEST(LateBound, ANameTheObjectDoesNotKnowRaisesItsOwnErrorAtTheLine) {
    auto counter = std::make_shared<Counter>();
    Script s;
    s.setVariable("C", Variant::object(counter));
    s.setText("begin\n  C.Add;\n  C.Subtract(1);\nend.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    try {
        s.execute();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Объект не знает SUBTRACT"), std::string::npos) << what;
        EXPECT_EQ(e.pos.line, 3);
    }
    EXPECT_EQ(counter->total, 1);
}

} // namespace
