#pragma once

// The salary functions of the script engine (TcsSalaryFunctions): six
// global functions of the category "Управление персоналом" and the salary
// script classes, registered from one table. The classes stand in the table
// with their ancestors from the start; the services' modules add their
// properties and methods to it before the engine's global unit is made. The
// objects scripts use by name ("SalaryCalculation", ...) are published by
// the salary module object.
//
//   SalaryScriptClass("TSalarySeasons").Properties.push_back(
//       {.Name = "IdSeason", .Type = "Integer", .Read = [](const Variant& Self) { ... }});

#include "core/data/Variant.h"

#include <functional>
#include <string>
#include <vector>

struct TSalaryScriptProperty {
    std::string Name{};
    std::string Type{};
    std::function<Variant(const Variant& Self)> Read{};
    // Empty for a read-only property.
    std::function<void(const Variant& Self, const Variant& Value)> Write{};
    // Write gets the value as the script wrote it, not converted to Type
    // first (a text that is no number can then be taken as 0).
    bool Lenient = false;
};

struct TSalaryScriptMethod {
    // The declaration as scripts see it ("function GetSumIn: Currency").
    std::string Syntax{};
    std::function<Variant(const Variant& Self, std::vector<Variant>& Args)> Call{};
};

struct TSalaryScriptClass {
    std::string Name{};
    std::string Ancestor{};
    std::vector<TSalaryScriptProperty> Properties{};
    std::vector<TSalaryScriptMethod> Methods{};
    // "constructor Create(AOwner: TComponent)" and the like: the handler
    // answers the new object (Self is nil).
    std::vector<TSalaryScriptMethod> Constructors{};
};

// The classes in the order they are registered: TSalaryCalculation,
// TSalaryPersonalOrder, TSalaryStaff, TSalarySeasons,
// TSalaryPersonalAccount, TSalaryGenOper.
std::vector<TSalaryScriptClass>& SalaryScriptClasses();
// The class of that name in the table (std::out_of_range for another name).
TSalaryScriptClass& SalaryScriptClass(const std::string& Name);

// Puts TcsSalaryFunctions into the engine's list of module classes.
void RegisterSalaryScriptFunctions();
