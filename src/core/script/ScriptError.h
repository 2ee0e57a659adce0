#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace qx::script {

// A place in a script: line and column from 1, and the unit (0 is the
// script itself, others are the used units in the order they were loaded).
struct Pos {
    int line = 0;
    int col = 0;
    int unit = 0;
    bool valid() const { return line > 0; }
};

// A script that cannot be compiled: the message, the unit's name ("" for the
// script itself) and the position.
class CompileError : public std::runtime_error {
public:
    CompileError(const std::string& message, Pos pos, std::string unitName = {})
        : std::runtime_error(message), pos(pos), unitName(std::move(unitName)) {}
    Pos pos;
    std::string unitName;
};

// A run-time error of a script: a raise in the script, a failed conversion,
// a division by zero, a nil object, a bad index, an error of a host function.
// It carries where it happened and the chain of calls that led there.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const std::string& message, std::string className = "Exception")
        : std::runtime_error(message), className(std::move(className)) {}
    std::string className;
    Pos pos;                 // where it was raised; not valid until the engine sets it
    std::string unitName;
    std::vector<std::string> callChain;  // innermost first: "Name (unit line:col)"
    bool located = false;
};

// Thrown through the script when it was terminated; try..except does not catch it.
class Terminated : public std::exception {
public:
    const char* what() const noexcept override { return "Выполнение скрипта прервано"; }
};

} // namespace qx::script
