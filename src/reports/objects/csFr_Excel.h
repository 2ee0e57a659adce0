#pragma once

// TfrExcel ("Вставить компонент EXCEL"): the workbook control TcsExcel on a
// report dialog. Report scripts read and write its settings by name (Active,
// FileName, Align, StayOnTop, ShowCoolbar, the counts and name lists) and
// call its operations (OPENFILE, GETDATAFROMRANGE, SETVALUE, SAVETOFILE
// ...). The template keeps the settings as attributes and the two event
// scripts OnOpenFile and OnCloseFile, which are edited and kept only.
//
// Loading a template opens nothing: a stored Active takes effect when the
// dialog is shown, on the workbook a script or the person opened.

#include <string>
#include <vector>

#include "reports/objects/StdControl.h"

class TcsExcel;

namespace qx::reports {

class TfrExcel : public TfrStdControl {
public:
    TfrExcel();
    std::string ClassName() const override { return "TfrExcel"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrExcel"; }
    std::string NameBase() const override { return "csExcel"; }
    bool DesignSize(double& width, double& height) const override {
        width = height = 245;
        return true;
    }
    TcsExcel& Excel() const;

    std::vector<std::string> OnOpenFile;
    std::vector<std::string> OnCloseFile;
    // Settings of the embedding that have no effect here; kept for templates.
    bool AllowActiveDoc = true, AllowInPlace = true, AutoVerbMenu = true;
    int AutoActivate = 2;  // 0 manual, 1 on focus, 2 on double click
    // Active as the template or a script asked for it.
    bool ActiveWanted = false;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
};

// Adds the module class "TfrExcel" (the object as report scripts see it,
// and the alignment and activation constants) to the script engine's list.
void RegisterExcelObjectScriptClass();

} // namespace qx::reports
