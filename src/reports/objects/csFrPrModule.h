#pragma once

// TcsFrPrModule, the procedure module: a non-visual object of dialog pages
// holding a block of report code (Script), a text template (Memo) and two
// result lists (Result1, Result2). Report code loads the code from a
// procedure file beside the report (LOADSCRIPT, FileName relative to the
// report's folder), checks it (PREPARESCRIPT) and runs it (EXECUTE): the
// code runs with the module as the report's current object, then every
// "[expression]" of the template is replaced by its value into Result1.
//
//   PrModule1.FileName := '\proc\common.pas';
//   PrModule1.LoadScript;
//   PrModule1.Execute;                 // Memo "Итого: [Summa]" -> Result1 "Итого: 15"
//   s := PrModule1.GetIndexProperty('RESULT1', 0);

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportObjects.h"

namespace qx::reports {

class TcsFrPrModule : public qx::report::TfrNonVisualControl {
public:
    TcsFrPrModule();
    std::string ClassName() const override { return "TcsFrPrModule"; }
    // Put from the palette: "PrModule" and a number, 40 x 17.
    std::string NameBase() const override { return "PrModule"; }
    bool DesignSize(double& width, double& height) const override {
        width = 40;
        height = 17;
        return true;
    }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return std::make_unique<TcsFrPrModule>(*this); }

    std::vector<std::string> Result1, Result2;
    // The procedure file, relative to the report's folder ("\" or "/").
    std::string FileName;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    // Memo, Script, FileName and Name; the result lists are for report code only.
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

    // Script from the procedure file: false (Script empty, the reason shown)
    // when the file is missing or the name leads out of the report's folder.
    bool LoadScript();
    // Checks Script as the report would run it: false with the error lines
    // shown under "Обнаружены ошибки при обработке скрипта".
    bool PrepareScript();
    // Runs Script as the current object, then expands Memo into Result1.
    void Execute();

    // The list named exactly "SCRIPT", "MEMO", "RESULT1" or "RESULT2", or nullptr.
    std::vector<std::string>* ListNamed(std::string_view name);

    // A template line with each outermost "[expression]" (brackets inside
    // quotes do not count, nested ones are matched) replaced by its value in
    // the report, formatted by a " #" format written inside the brackets.
    static std::string ExpandLine(qx::report::TfrReport& report, const std::string& line);
    // The procedure file FileName names for a report file: the report's
    // folder joined with the name; empty when the name is absolute or
    // climbs out of the folder with "..".
    static std::string ProcedureFilePath(std::string_view reportFile, std::string_view fileName);
};

} // namespace qx::reports

// The script class TcsFrPrModule of report scripts.
void RegisterFrPrModuleScriptClass();
