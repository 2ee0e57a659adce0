#include "trade/core/DataDiagnostics.h"

#include <exception>
#include <memory>

namespace {

std::vector<std::unique_ptr<TDiagnosticStep>>& diagnosticRegistry() {
    static std::vector<std::unique_ptr<TDiagnosticStep>> steps;
    return steps;
}

} // namespace

void RegisterDiagnosticStep(TDiagnosticStep Step) {
    auto& steps = diagnosticRegistry();
    for (auto& s : steps)
        if (s->Name == Step.Name) {
            *s = std::move(Step);
            return;
        }
    steps.push_back(std::make_unique<TDiagnosticStep>(std::move(Step)));
}

const TDiagnosticStep* FindDiagnosticStep(std::string_view Name) {
    for (const auto& s : diagnosticRegistry())
        if (s->Name == Name) return s.get();
    return nullptr;
}

std::vector<const TDiagnosticStep*> DiagnosticSteps() {
    std::vector<const TDiagnosticStep*> out;
    for (const auto& s : diagnosticRegistry()) out.push_back(s.get());
    return out;
}

bool RunDiagnosticStep(TShop& Shop, int Index, const TDiagnosticOptions& Options, std::vector<std::string>& Protocol) {
    const std::vector<const TDiagnosticStep*> steps = DiagnosticSteps();
    if (Index < 0 || static_cast<size_t>(Index) >= steps.size() || !steps[static_cast<size_t>(Index)]->Run)
        return false;
    try {
        return steps[static_cast<size_t>(Index)]->Run(Shop, Options, Protocol);
    } catch (const std::exception& e) {
        Protocol.push_back(std::string("ОШИБКА: ") + e.what());
        return false;
    }
}
