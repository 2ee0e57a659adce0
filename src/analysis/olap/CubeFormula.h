#pragma once

// Formulas of calculated totals: numbers, references to other totals
// ("Продажи" for a total's sum, "Продажи"."Количество" for one of its
// functions), + - * / and brackets. A formula is read once and worked out
// per cell; a reference without a value, or a division by 0, leaves the
// cell without one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::olap {

class CubeFormula {
public:
    // A reference: the total's name and the function's name (empty when the
    // formula names the total alone).
    struct Reference {
        std::string Total;
        std::string Function;
    };
    using Resolver = std::function<std::optional<double>(const Reference&)>;

    // Raises CubeError naming the formula and the place it could not read.
    static CubeFormula Parse(std::string_view text);

    std::optional<double> Evaluate(const Resolver& resolve) const;
    // The references in the order they stand.
    std::vector<Reference> References() const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};

} // namespace qx::olap
