#pragma once

// One expression compiled once and evaluated many times against a resolver
// of names: formulas of settings and report expressions. Names that the
// registrations do not know ([bracketed names], "FR." names, dotted names
// such as DOC.SUMMA, plain names) are handed to the resolver when the
// expression is evaluated; so are functions nobody registered.
//
//     Expression e;
//     Resolver r;
//     r.value = [&](const std::string& name, Variant& v) { ... return found; };
//     if (!e.compile("[Цена] * 2 + Round(X)", r)) report(e.errorMessage());
//     Variant v = e.evaluate();   // raises RuntimeError

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/Registry.h"

namespace qx::script {

class Script;
namespace rt {
struct Program;
}

struct Resolver {
    // The value of a name as written (bracketed names without brackets);
    // false when the name is unknown (then the evaluation raises).
    std::function<bool(const std::string& name, Variant& value)> value;
    // A function nobody registered; false when it is unknown.
    std::function<bool(const std::string& name, std::vector<Variant>& args, Variant& result)> function;
    // Function names (upper case) the host answers itself although the
    // registrations know them: such calls go to `function` as well.
    std::function<bool(const std::string& upperName)> claims;
};

class Expression {
public:
    // The parent unit gives the registered functions and constants (the
    // global unit when none is given).
    Expression();
    explicit Expression(Unit* parent);
    ~Expression();

    // With `bracketedNames` "[any text]" is one name.
    bool compile(std::string_view text, Resolver resolver, bool bracketedNames = true);
    const std::string& errorMessage() const { return error_; }
    Variant evaluate();
    // The name when the compiled expression is one name handed to the
    // resolver ("Q.NAME", "[Цена]"), else nullptr: a host may ask its
    // resolver for it directly, which is all the evaluation would do.
    const std::string* resolverName() const { return resolverName_; }

    // Compiles and evaluates in one step; raises CompileError or RuntimeError.
    static Variant calculate(std::string_view text, Resolver resolver, Unit* parent = nullptr);

private:
    std::unique_ptr<Script> script_;
    std::string error_;
    // Evaluations under way, and programs replaced by a compile made from
    // inside one of them (through the resolver): kept until the outermost
    // evaluation ends, so that no evaluation pays for sharing its program.
    const std::string* resolverName_ = nullptr;  // in the compiled program
    int evaluating_ = 0;
    std::vector<std::shared_ptr<rt::Program>> retired_;
};

} // namespace qx::script
