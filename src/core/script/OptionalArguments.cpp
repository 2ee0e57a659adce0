#include "core/script/OptionalArguments.h"

namespace qx::script {

namespace {
// What an argument the call did not write holds: no text a script writes.
constexpr char kNoArgument[] = "~qx:no argument~";
} // namespace

std::string OptionalVariantParams(int count) {
    std::string params;
    for (int i = 1; i <= count; ++i)
        params += (i > 1 ? "; P" : "P") + std::to_string(i) + ": Variant = '" + kNoArgument + "'";
    return params;
}

void DropUnwrittenArguments(std::vector<Variant>& args) {
    while (!args.empty()) {
        const std::string* text = args.back().asText();
        if (!text || *text != kNoArgument) break;
        args.pop_back();
    }
}

} // namespace qx::script
