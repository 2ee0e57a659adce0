#pragma once

// The steps of the data diagnostics by name: a subsystem registers the
// checks and repairs it owns, the command line's EXECUTETEST runs one by its
// name and the data-diagnostics window (trade/forms) lists them.
//
//   RegisterDiagnosticStep({.Name = "TEMPKART", .Caption = "...",
//                           .Run = [](TShop& Shop, const TDiagnosticOptions& o, std::vector<std::string>& p) {...}});
//   if (const TDiagnosticStep* s = FindDiagnosticStep("TEMPKART")) s->Run(*MainShop, {.AutoCorrect = true}, protocol);

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShop;

struct TDiagnosticOptions {
    // Errors found are corrected without asking.
    bool AutoCorrect = false;
    // Nobody changes documents while the step runs, so it may work on the
    // whole data at once.
    bool Exclusive = false;
    // Run from the command line: nothing is shown or asked.
    bool Unattended = false;
};

struct TDiagnosticStep {
    // The name EXECUTETEST knows it by (compared as typed).
    std::string Name;
    // The line the diagnostics window shows.
    std::string Caption;
    // True when the step did its work; lines for the protocol go to Protocol.
    std::function<bool(TShop& Shop, const TDiagnosticOptions& Options, std::vector<std::string>& Protocol)> Run;
};

// A step of the same name replaces the earlier one.
void RegisterDiagnosticStep(TDiagnosticStep Step);
const TDiagnosticStep* FindDiagnosticStep(std::string_view Name);
// In the order they were registered.
std::vector<const TDiagnosticStep*> DiagnosticSteps();

// What the window runs for its chosen row: runs the step of that row of
// DiagnosticSteps() and answers its protocol; false when it failed.
bool RunDiagnosticStep(TShop& Shop, int Index, const TDiagnosticOptions& Options, std::vector<std::string>& Protocol);
