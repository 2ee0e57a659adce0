// libFuzzer target: any text given to the script compiler (a whole script, an
// expression of a formula, a registration text) ends in a compiled program or
// a compile error, never in a crash, a hang or a sanitizer report.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/script/Expression.h"
#include "core/script/Parser.h"
#include "core/script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    qx::script::Script script;
    script.onGetUnit = [](qx::script::Script&, const std::string& name, std::string& unit) {
        unit = name == "A" ? "uses B; var X: Integer; begin end." : "function F(a: Integer): Integer; begin Result := a; end; begin end.";
        return true;
    };
    script.setText(text);
    script.compile();

    qx::script::Expression e;
    qx::script::Resolver r;
    r.value = [](const std::string&, Variant& v) {
        v = Variant(1);
        return true;
    };
    e.compile(text, r);

    try {
        qx::script::parseDeclaration(text);
    } catch (const qx::script::CompileError&) {
    }
    return 0;
}
