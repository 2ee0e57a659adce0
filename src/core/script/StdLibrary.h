#pragma once

// The engine's own library: the global functions every script has (by
// category: conversion, formatting, date, string, math, other), the variant
// type codes, and the classes of the program's objects scripts work with.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/Registry.h"

namespace qx::script {

// Registers a global function whose handler needs only the arguments.
using SimpleFunction = std::function<Variant(std::vector<Variant>& args)>;
std::shared_ptr<FunctionInfo> addSimpleFunction(Unit& unit, std::string_view declaration, std::string_view category,
                                                SimpleFunction fn, std::string_view description = {});

// Delphi-style Format: %[index:][-][width][.precision]type with d u e f g n m s x.
std::string formatText(std::string_view pattern, const std::vector<Variant>& args);
// The text of a float as scripts show it (15 significant digits).
// The general format of floats: at most `precision` significant digits,
// plain digits from 1E-5 up to below 10 to the precision, else "1.5E-7".
std::string floatToText(double value, int precision = 15);

} // namespace qx::script
