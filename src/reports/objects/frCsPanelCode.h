#pragma once

// Code panels on report dialogs: the user picks a reference record by its
// code (or from the list) the way the program's own cards do, and the
// report's script reads the choice.
//
//   TfrCsPanelCode     one record of a table of the enterprise database
//                      (TablеName, FieldCode, FieldName, FilterText; Id,
//                      CodeText), with scripts run when the panel gains the
//                      focus (OnEnter) and when it loses it or the user has
//                      chosen a code (OnExit)
//   TfrCsPanelFewCode  several records of such a table: ListId ",3,7,"
//   TfrPanelCode       one row of a table object of the dialog (Table), by
//                      its code: Id is 0 for a blank code, -1 for an unknown one
//   TfrPanelCode2      as TfrPanelCode, kept to the rows whose FieldCode1 is Code1
//
//   pcGoods := PanelCode1.Id;            // in a report script
//   qRows.Params... := PanelFewCode1.ListId;
//
// The table-name property of TfrCsPanelCode is "TablеName" with a Cyrillic
// "е", as report scripts and templates have always named it; the name with
// the Latin "e" reads nothing and changes nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/objects/StdControl.h"

class TcsPanelCode;
class TcsPanelFewCode;
class TPanelCode;
class TPanelCode2;

namespace qx::reports {

// What the two reference panels share: an enter and an exit script of
// their own, each edited in the designer's script editor.
class TfrPanelEventScripts : public TfrStdControl {
public:
    TfrPanelEventScripts();
    std::vector<std::string> EnterScript;
    std::vector<std::string> ExitScript;
    bool HasEventScripts() const override { return true; }
    // Runs the lines as the object's script (the report's current object,
    // through the dialog that is shown).
    void RunEventScript(const std::vector<std::string>& lines);

protected:
    void SaveScripts(pugi::xml_node& node) const;
    void LoadScripts(const pugi::xml_node& node);
    // The designer's editors of OnEnter and OnExit.
    static void EditEnterScript(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
    static void EditExitScript(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
};

class TfrCsPanelCode : public TfrPanelEventScripts {
public:
    TfrCsPanelCode();
    ~TfrCsPanelCode() override;
    std::string ClassName() const override { return "TfrCsPanelCode"; }
    std::string NameBase() const override { return "PanelCode"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return CloneAs<TfrCsPanelCode>(); }
    std::string ScriptBase() const override { return "TfrCsPanelCode"; }
    TcsPanelCode& Panel() const;

    // 0 unless the table and the database are set; 0 on errors.
    int Id() const;
    // Ignored unless the table and the database are set; errors too.
    void SetId(int id);

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
};

class TfrCsPanelFewCode : public TfrPanelEventScripts {
public:
    TfrCsPanelFewCode();
    ~TfrCsPanelFewCode() override;
    std::string ClassName() const override { return "TfrCsPanelFewCode"; }
    std::string NameBase() const override { return "PanelFewCode"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return CloneAs<TfrCsPanelFewCode>(); }
    std::string ScriptBase() const override { return "TfrCsPanelCode"; }
    TcsPanelFewCode& Panel() const;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    // The chosen ids are not kept: a loaded panel starts with no choice.
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
};

class TfrPanelCode : public TfrStdControl {
public:
    TfrPanelCode();
    ~TfrPanelCode() override;
    std::string ClassName() const override { return "TfrPanelCode"; }
    std::string NameBase() const override { return "PanelCode1"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return CloneAs<TfrPanelCode>(); }
    std::string ScriptBase() const override { return "TfrCsPanelCode"; }
    TPanelCode& Panel() const;

    // The table object of the report the panel reads ("" without one).
    std::string TableName() const;
    // A name that finds no table object of a local table leaves the panel
    // without a table.
    void SetTableName(std::string_view name);

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void AfterLoad() override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

protected:
    explicit TfrPanelCode(std::unique_ptr<TPanelCode> panel);

private:
    std::string tableName_;
};

class TfrPanelCode2 : public TfrPanelCode {
public:
    TfrPanelCode2();
    std::string ClassName() const override { return "TfrPanelCode2"; }
    std::string NameBase() const override { return "PanelCode2"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return CloneAs<TfrPanelCode2>(); }
    TPanelCode2& Panel2() const;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
};

} // namespace qx::reports
