#pragma once

// TcsFunctions: the program's main function library for scripts. Its module
// class is in the engine's list of module classes, so every global unit (and
// every script that takes on the modules) gets an instance, which registers
// the program's types, enumerations, sets, objects, constants and classes.
// Classes whose members belong to parts of the program not built yet are
// registered by name and ancestor, so that scripts naming them compile.

#include <functional>
#include <string>
#include <string_view>

#include "core/data/Variant.h"
#include "core/script/Registry.h"
#include "core/data/ReportVariables.h"

namespace qx::ui {
class Form;
}

// What an instance reads from the program when it is made.
struct TcsFunctionsHost {
    // The main window (registered as the form "frmMain"); may be empty.
    std::function<qx::ui::Form*()> MainForm;
    // The global business object's database name (the constant MainDatabaseName).
    std::function<std::string()> MainDatabaseName;
    // The business object's named script constants (the object csVariables):
    // SetConst, GetConst, ClearConst and the removal of one name (false when
    // the name has no entry).
    std::function<void(std::string_view Name, const Variant& Value)> SetConst;
    std::function<Variant(std::string_view Name)> GetConst;
    std::function<void()> ClearConst;
    std::function<bool(std::string_view Name)> DeleteConst;
    // The setting FASTSCRIPT / IsDateTimeAsDate, read at start-up: a
    // query parameter's AsDateTime sends the date alone while it is on
    // (looked at on every assignment).
    bool DateTimeAsDate = true;
};
TcsFunctionsHost& FunctionsHost();

class TcsFunctions : public qx::script::Module {
public:
    explicit TcsFunctions(qx::script::Unit& AScript);

    qx::script::Unit& Script;
    // Category names of the library's global functions.
    const std::string catReports = "FastReport 2.5";
    const std::string catPrices = "Работа с прайсами";
    const std::string catDocuments = "Работа с документами";
    const std::string catData = "Работа с данными";
    const std::string catBarCode = "Штрихкод";
    const std::string catDialogs = "Диалоги";
    const std::string catFiles = "Работа с файлами";
    const std::string catString = "ctString";
    const std::string catRounding = "Округление";
    const std::string catDate = "ctDate";
    const std::string catConv = "ctConv";
    const std::string catOther = "ctOther";
    const std::string catEquipment = "Торговое оборудование";
};

// The exchange-file importer's value list, shared by the importer and
// scripts ("ImportValues"); made on first use.
TReportVariables& ImportValues();

// Puts TcsFunctions into the engine's list of module classes (done once at
// program start, before the global unit is first used).
void RegisterFunctionLibrary();
