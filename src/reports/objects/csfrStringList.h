#pragma once

// Lists of text lines for report scripts, kept in the template with their
// lines: codes built in a dialog, values looked up by name, lines read from
// or written to a file.
//
// TcsfrStringList is a dialog control that shows nothing (a hidden label);
// TcsFrStringList2 is a non-visual object with the list's settings too:
// Sorted, CanDuplicates (true: a sorted list ignores a line it holds
// already; false: it takes it twice), DelimitedText with Delimiter and
// QuoteChar, CommaText, LoadFromFile, SaveToFile and Sort.
//
//   SL.Values['Склад'] := '3';  i := SL.IndexOfName('Склад');
//   SL.Strings.Add('Ж');  s := SL.Strings[0];  SL.LoadFromFile('codes.txt');
//
// Both answer the same names through GetProperty, SetProperty and CallMethod
// (STRINGS.GET, VALUES.SET, NAMES.GET, INDEXOF, STRINGS.ADD ...), so report
// expressions read them too: "[SL.Count]".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportObjects.h"
#include "reports/objects/StdControl.h"

namespace qx::script {
class StringsObject;
}

namespace qx::reports {

// The list both objects hold: the script engine's string list, which
// scripts reach whole as the object's Strings (and cannot free).
class ReportLines {
public:
    ReportLines();
    ReportLines(const ReportLines& other);
    ReportLines& operator=(const ReportLines& other);
    ~ReportLines();

    qx::script::StringsObject& list() const { return *list_; }
    // The list as a script value (a TStringList the script does not own).
    Variant scriptValue() const;
    std::vector<std::string>& lines() const;
    void setLines(std::vector<std::string> lines);

    // Count, Text; the settings when `settings` is on (the second object's).
    bool get(const std::string& upper, Variant& value, bool settings) const;
    bool set(const std::string& upper, const Variant& value, bool settings);
    // INDEXOF, INDEXOFNAME, STRINGS.*, VALUES.GET/SET, NAMES.GET.
    bool call(const std::string& upper, std::vector<Variant>& args, Variant& result);

private:
    std::shared_ptr<qx::script::StringsObject> list_;
};

class TcsfrStringList : public TfrStdControl {
public:
    TcsfrStringList();
    std::string ClassName() const override { return "TcsfrStringList"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrControl"; }

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

    ReportLines Strings;
};

class TcsFrStringList2 : public qx::report::TfrNonVisualControl {
public:
    TcsFrStringList2();
    std::string ClassName() const override { return "TcsFrStringList2"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return std::make_unique<TcsFrStringList2>(*this); }

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

    ReportLines Strings;
};

// The editor of the lines in the designer: the lines as text, put back on
// OK unless the object may not be modified.
void EditStringListLines(qx::report::TfrDesigner& designer, qx::report::TfrView& object);

} // namespace qx::reports
