/*
 * Puts a spreadsheet control on a report dialog and opens it to report code, the designer and the
 * report's XML. TfrExcel keeps the settings and two event scripts, and forwards the work on
 * workbooks to the TcsExcel attached in its constructor. Names are upper-cased and matched in the
 * if-chains of GetProperty, SetProperty and CallMethod. The script module at the end declares a
 * class whose members call those same three by name, so a new member needs an entry in both
 * places. Activation asked for before the dialog shows is held in ActiveWanted and carried out
 * when it does.
 */
#include "reports/objects/csFr_Excel.h"

#include <pugixml.hpp>
#include <sstream>

#include "analysis/csExcel.h"
#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "core/report/ReportDesign.h"
#include "core/report/ReportScript.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Form.h"

using namespace qx::report;

namespace qx::reports {

namespace {

std::string xlUpper(std::string_view s) { return qx::os::upperLatin(s); }

// The body a new event starts with, and the one Load falls back on when the report has no element
// for that event.
const std::vector<std::string>& xlNewScript() {
    static const std::vector<std::string> lines{"begin", "", "end"};
    return lines;
}

// Splits at newlines and drops one carriage return from the end of a line, so text with Windows
// line ends reads the same. A null or empty text gives an empty list, and a newline at the very
// end adds no further line: "a\nb\n" gives two lines.
std::vector<std::string> xlLines(const char* text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text ? text : "");
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The reverse of xlLines. The newline goes before every line but the first, so the three lines
// begin, blank and end become "begin\n\nend" and split back into the same three.
std::string xlJoin(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

// A missing argument reads as an empty Variant, so CallMethod can fetch three arguments whatever
// number the script passed.
Variant xlArg(const std::vector<Variant>& a, std::size_t i) { return i < a.size() ? a[i] : Variant(); }

} // namespace

TfrExcel::TfrExcel() : OnOpenFile(xlNewScript()), OnCloseFile(xlNewScript()) {
    // The control is attached at construction rather than when the dialog is built, because the
    // property methods, Save and Load reach it through Excel() with no form needed.
    AttachControl(std::make_unique<TcsExcel>());
    SetBounds(0, 0, 245, 245);
}

std::unique_ptr<TfrView> TfrExcel::Clone() const {
    // The members and control settings listed below are copied by hand, so a setting added to this
    // class needs a line here too. The wish to be active is copied, but the copy's control is not
    // started here.
    auto copy = CloneAs<TfrExcel>();
    auto& c = static_cast<TfrExcel&>(*copy);
    c.OnOpenFile = OnOpenFile;
    c.OnCloseFile = OnCloseFile;
    c.AllowActiveDoc = AllowActiveDoc;
    c.AllowInPlace = AllowInPlace;
    c.AutoVerbMenu = AutoVerbMenu;
    c.AutoActivate = AutoActivate;
    c.ActiveWanted = ActiveWanted;
    c.Excel().RunTimeAlign = Excel().RunTimeAlign;
    c.Excel().StayOnTop = Excel().StayOnTop;
    c.Excel().SetShowCoolBar(Excel().ShowCoolBar());
    return copy;
}

// The cast is unchecked and rests on the constructor having attached a TcsExcel; another kind of
// control in that place would break it. The reference is non-const although the method is const,
// which lets Save and GetProperty use it.
TcsExcel& TfrExcel::Excel() const { return static_cast<TcsExcel&>(*Control()); }

qx::ui::Control* TfrExcel::CreateControl(qx::ui::Form& form) {
    qx::ui::Control* c = TfrStdControl::CreateControl(form);
    // This changes the whole dialog, not just the control: a form that holds this object gets a
    // sizeable border.
    form.setBorderStyle(qx::ui::BorderStyle::Sizeable);
    // A stored Active takes effect when the dialog shows.
    qx::ui::NotifyEvent before = form.OnShow;
    // The handler set earlier is kept in before and runs first, so two such objects on one dialog
    // both get their turn. The lambda holds this, so the object must live for as long as the form
    // can still show.
    form.OnShow = [this, before](qx::ui::Component* sender) {
        if (before) before(sender);
        // Active is tested first so that a control already running is not started again when the
        // dialog shows a second time.
        if (ActiveWanted && !Excel().Active()) Excel().SetActive(true);
    };
    return c;
}

bool TfrExcel::GetProperty(std::string_view name, Variant& value) const {
    if (TfrStdControl::GetProperty(name, value)) return true;
    // Upper-casing makes the spelling of a name irrelevant. ACTIVE also reports the wish: after
    // Active := True on a hidden dialog it reads True although the control may not be running yet.
    // A dotted name such as ListWorkBooks.Count is matched as one whole string.
    const std::string n = xlUpper(name);
    TcsExcel& e = Excel();
    if (n == "DATAROWCOUNT") value = Variant(std::int64_t{e.DataRowCount});
    else if (n == "DATACOLCOUNT") value = Variant(std::int64_t{e.DataColCount});
    else if (n == "ACTIVE") value = Variant(e.Active() || ActiveWanted);
    else if (n == "FILENAME") value = Variant(e.FileName());
    else if (n == "ALIGN") value = Variant(static_cast<std::int64_t>(e.RunTimeAlign));
    else if (n == "ALLOWACTIVEDOC") value = Variant(AllowActiveDoc);
    else if (n == "ALLOWINPLACE") value = Variant(AllowInPlace);
    else if (n == "AUTOVERBMENU") value = Variant(AutoVerbMenu);
    else if (n == "AUTOACTIVATE") value = Variant(std::int64_t{AutoActivate});
    else if (n == "STAYONTOP") value = Variant(e.StayOnTop);
    else if (n == "SHOWCOOLBAR") value = Variant(e.ShowCoolBar());
    else if (n == "LISTWORKBOOKS.COUNT") value = Variant(static_cast<std::int64_t>(e.ListWorkBooks().size()));
    else if (n == "LISTWORKSHEETS.COUNT") value = Variant(static_cast<std::int64_t>(e.ListWorkSheets().size()));
    else return false;
    return true;
}

bool TfrExcel::SetProperty(std::string_view name, const Variant& value) {
    if (TfrStdControl::SetProperty(name, value)) return true;
    const std::string n = xlUpper(name);
    TcsExcel& e = Excel();
    if (n == "ACTIVE") {
        // The wish is stored whether or not the dialog is visible, so setting False before it
        // shows cancels an activation stored in the report.
        ActiveWanted = value.toBool();
        // On a dialog that shows, at once; else when it shows.
        if (e.parent() && e.parent()->visible()) e.SetActive(ActiveWanted);
    } else if (n == "FILENAME") {
        // The workbook held stays; the name is the one the next OpenFile compares with.
        e.OpenFile(value.toString());
    } else if (n == "ALIGN") {
        const int a = static_cast<int>(VarToIntSafe(value));
        // A number outside the enumeration is ignored and the old alignment stays, yet the name
        // still counts as handled. With alClient as 5, the upper bound, 5 is taken while 6 and -1
        // are not.
        if (a >= 0 && a <= static_cast<int>(qx::ui::Align::Client)) e.RunTimeAlign = static_cast<qx::ui::Align>(a);
    } else if (n == "ALLOWACTIVEDOC") AllowActiveDoc = value.toBool();
    else if (n == "ALLOWINPLACE") AllowInPlace = value.toBool();
    else if (n == "AUTOVERBMENU") AutoVerbMenu = value.toBool();
    else if (n == "AUTOACTIVATE") AutoActivate = static_cast<int>(VarToIntSafe(value));
    else if (n == "STAYONTOP") e.StayOnTop = value.toBool();
    else if (n == "SHOWCOOLBAR") e.SetShowCoolBar(value.toBool());
    else return false;
    return true;
}

bool TfrExcel::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    const std::string n = xlUpper(name);
    TcsExcel& e = Excel();
    const Variant a0 = xlArg(args, 0), a1 = xlArg(args, 1), a2 = xlArg(args, 2);
    // Null is what remains for a call that gives nothing back, such as SETVALUE, and for an index
    // request that names an unknown list.
    result = Variant::null();
    if (n == "GETVALUE") result = e.GetValue(static_cast<int>(VarToIntSafe(a0)), static_cast<int>(VarToIntSafe(a1)));
    else if (n == "SETVALUE") e.SetValue(static_cast<int>(VarToIntSafe(a0)), static_cast<int>(VarToIntSafe(a1)), a2);
    else if (n == "GETACTIVECELL") result = e.GetActiveCell();
    else if (n == "GETSELECTEDRANGE") result = Variant(e.GetSelectedRange());
    else if (n == "OPENFILE") result = Variant(e.OpenFile(a0.toString()));
    // The real outcome, not always True.
    else if (n == "OPENNEW") result = Variant(e.OpenNew());
    else if (n == "GETWORKSHEETBYNAME") result = Variant(e.GetWorkSheetByName(a0.toString()));
    else if (n == "GETWORKBOOKBYNAME") result = Variant(e.GetWorkBookByName(a0.toString()));
    else if (n == "GETDATAFROMRANGE") result = Variant(e.GetDataFromRange(a0.toString()));
    else if (n == "SETDATATORANGE") result = Variant(e.SetDataToRange(a0.toString()));
    else if (n == "GETDATAFROMSHEET") result = Variant(e.GetDataFromSheet(a0.toString()));
    else if (n == "GETLISTWORKBOOKS") result = Variant(e.GetListWorkBooks());
    else if (n == "GETLISTWORKSHEETS") result = Variant(e.GetListWorkSheets());
    else if (n == "ACTIVATE") result = Variant(e.Activate());
    else if (n == "SAVETOFILE") result = Variant(e.SaveToNewFile(a0.toString()));
    else if (n == "GETEXCELLETTER") {
        // Columns 1 to 702; anything else reads as "A".
        const int column = static_cast<int>(VarToIntSafe(a0));
        // There are 26 one-letter and 26 * 26 = 676 two-letter column names, 702 together, so 1 is
        // A, 27 is AA and 702 is ZZ. The range is tested before ColumnName is called.
        result = Variant(column >= 1 && column <= 702 ? qx::analysis::ColumnName(column) : std::string("A"));
    }
    else if (n == "GETINDEXPROPERTY") {
        // The first argument names the list and the second gives the position; the index
        // properties of the script module build this pair.
        const std::string list = xlUpper(a0.toString());
        const std::vector<std::string>* items = list == "LISTWORKBOOKS" ? &e.ListWorkBooks()
                                                : list == "LISTWORKSHEETS" ? &e.ListWorkSheets()
                                                                           : nullptr;
        // The method itself was recognised, so true is returned; the result stays null and no box
        // is shown.
        if (!items) return true;
        // Kept as a signed 64-bit number, so -1 fails the first test instead of wrapping to a huge
        // size. Positions start at 0: with three workbooks, 0 to 2 give a name, while 3 shows the
        // error box and gives an empty string.
        const std::int64_t i = VarToIntSafe(a1);
        if (i >= 0 && i < static_cast<std::int64_t>(items->size())) {
            result = Variant((*items)[static_cast<std::size_t>(i)]);
        } else {
            ShowError("Выход за границу значений индекса");
            result = Variant(std::string());
        }
    } else return false;
    return true;
}

void TfrExcel::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    TcsExcel& e = Excel();
    // Written just when true, as Load reads a missing attribute as false. The wish counts as much
    // as a running control, so a report saved before its dialog was shown keeps it.
    if (ActiveWanted || e.Active()) node.append_attribute("active") = true;
    if (!e.FileName().empty()) node.append_attribute("fileName") = e.FileName().c_str();
    // Event code has several lines and goes into child elements, while the settings are
    // attributes. pugixml copies the text in set, so the temporary string from xlJoin may end with
    // the statement. It also keeps attributes apart from children, so more attributes can follow.
    node.append_child("OnCloseFile").text().set(xlJoin(OnCloseFile).c_str());
    node.append_child("OnOpenFile").text().set(xlJoin(OnOpenFile).c_str());
    // The alignment is stored as its number, so renumbering the enumeration would change the
    // meaning of saved reports.
    node.append_attribute("align") = static_cast<int>(e.RunTimeAlign);
    node.append_attribute("allowActiveDoc") = AllowActiveDoc;
    node.append_attribute("allowInPlace") = AllowInPlace;
    node.append_attribute("autoVerbMenu") = AutoVerbMenu;
    node.append_attribute("autoActivate") = AutoActivate;
    node.append_attribute("stayOnTop") = e.StayOnTop;
    node.append_attribute("showCoolbar") = e.ShowCoolBar();
}

void TfrExcel::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    TcsExcel& e = Excel();
    // A missing element gives the begin/end block, but one that is present and empty gives an
    // empty list, so event code that was cleared and saved is not filled in again.
    OnCloseFile = node.child("OnCloseFile") ? xlLines(node.child("OnCloseFile").text().get()) : xlNewScript();
    OnOpenFile = node.child("OnOpenFile") ? xlLines(node.child("OnOpenFile").text().get()) : xlNewScript();
    // A missing attribute reads as 0, which is None, and a number out of range becomes None as
    // well, so the cast never yields a value beyond the enumeration's ends. SetProperty differs:
    // it keeps the old alignment.
    const int align = node.attribute("align").as_int(0);
    e.RunTimeAlign = align >= 0 && align <= static_cast<int>(qx::ui::Align::Client) ? static_cast<qx::ui::Align>(align)
                                                                                    : qx::ui::Align::None;
    // The defaults here and below apply when the node lacks the attribute, so loading into an
    // object already in use resets these settings. The 2 for AutoActivate is aaDoubleClick.
    AllowActiveDoc = node.attribute("allowActiveDoc").as_bool(true);
    AllowInPlace = node.attribute("allowInPlace").as_bool(true);
    AutoVerbMenu = node.attribute("autoVerbMenu").as_bool(true);
    AutoActivate = node.attribute("autoActivate").as_int(2);
    e.StayOnTop = node.attribute("stayOnTop").as_bool(false);
    // Unlike the settings above, a missing attribute leaves the cool bar as the control already
    // has it.
    if (pugi::xml_attribute cool = node.attribute("showCoolbar")) e.SetShowCoolBar(cool.as_bool());
    // The stored file is named, not opened: loading a report opens no file
    // on its own. Active last, and only as a wish for when the dialog shows.
    ActiveWanted = node.attribute("active").as_bool(false);
}

void TfrExcel::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    // The numbers are the enumeration's values, not positions in the list, which is sorted by
    // name. They must agree with the constants of the script module and with the number Save
    // writes.
    list.push_back({"Align", frdtEnum, {{"alBottom", 2}, {"alClient", 5}, {"alLeft", 3}, {"alNone", 0}, {"alRight", 4}, {"alTop", 1}}, {}});
    list.push_back({"Active", frdtBoolean, {}, {}});
    list.push_back({"FileName", frdtString, {}, {}});
    for (const char* n : {"DataRowCount", "DataColCount", "ListWorkBooks", "ListWorkSheets", "ListWorkBooks.Count", "ListWorkSheets.Count"})
        list.push_back({n, frdtNone, {}, {}});
    // The callback gets the edited object as a plain TfrView, so the cast confirms that it is a
    // TfrExcel before its event lines are touched; another type is left alone.
    list.push_back({"OnOpenFile", frdtHasEditor | frdtOneObject, {}, [](TfrDesigner& d, TfrView& o) {
                        if (auto* self = dynamic_cast<TfrExcel*>(&o)) EditEventLines(d, o, self->OnOpenFile);
                    }});
    list.push_back({"OnCloseFile", frdtHasEditor | frdtOneObject, {}, [](TfrDesigner& d, TfrView& o) {
                        if (auto* self = dynamic_cast<TfrExcel*>(&o)) EditEventLines(d, o, self->OnCloseFile);
                    }});
    for (const char* n : {"AllowActiveDoc", "AllowInPlace", "AutoVerbMenu"}) list.push_back({n, frdtBoolean, {}, {}});
    list.push_back({"AutoActivate", frdtEnum, {{"aaDoubleClick", 2}, {"aaGetFocus", 1}, {"aaManual", 0}}, {}});
    list.push_back({"StayOnTop", frdtBoolean, {}, {}});
    list.push_back({"ShowCoolbar", frdtBoolean, {}, {}});
}

namespace {

// Declares TfrExcel and its constants in one script unit for as long as the module lives. Its
// members convert nothing themselves: they find the object behind the script value and pass it a
// name and arguments.
class ExcelObjectScriptModule : public qx::script::Module {
public:
    explicit ExcelObjectScriptModule(qx::script::Unit& u) : unit_(u) {
        using qx::script::ClassInfo;
        // The mark ties the entries added below to this module, which is how the destructor can
        // take them out again.
        u.setOwnerMark(this);
        qx::report::RegisterReportClasses(u);
        // The constants are added before the class is tried, so they are registered even when
        // addClass returns null.
        for (auto [name, value] : std::initializer_list<std::pair<const char*, int>>{
                 {"alNone", 0}, {"alTop", 1}, {"alBottom", 2}, {"alClient", 5}, {"alRight", 4}, {"alLeft", 3},
                 {"aaDoubleClick", 2}, {"aaGetFocus", 1}, {"aaManual", 0}})
            u.addConst(name, "Integer", Variant(std::int64_t{value}));
        ClassInfo* c = u.addClass("TfrExcel", "TfrStdControl");
        if (c) {
            // Two things are checked at once: that the script value holds a report object and that
            // this object is a TfrExcel. If either fails, the script gets an error and no null
            // pointer is used.
            auto object = [](const Variant& self) -> TfrExcel& {
                auto* o = dynamic_cast<TfrExcel*>(qx::script::objectAs<TfrObject>(self));
                if (!o) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
                return *o;
            };
            auto get = [object](const Variant& self, const ClassInfo*, const std::string& name) {
                Variant v;
                object(self).GetProperty(name, v);
                return v;
            };
            auto set = [object](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
                object(self).SetProperty(name, value);
            };
            for (auto [name, type] : std::initializer_list<std::pair<const char*, const char*>>{
                     {"Active", "Boolean"}, {"FileName", "String"}, {"Align", "Integer"}, {"AllowActiveDoc", "Boolean"},
                     {"AllowInPlace", "Boolean"}, {"AutoVerbMenu", "Boolean"}, {"AutoActivate", "Integer"},
                     {"StayOnTop", "Boolean"}, {"ShowCoolbar", "Boolean"}, {"DataRowCount", "Integer"}, {"DataColCount", "Integer"}})
                u.addProperty(c, name, type, get, set);
            auto method = [&](const char* declaration, const char* upper) {
                // The bare pointer upper stays valid because each call below passes a string
                // literal. Both captures are by value, since the lambda is used after this
                // constructor has returned.
                u.addMethod(c, declaration, [object, upper](const Variant& self, const ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    Variant result;
                    object(self).CallMethod(upper, a, result);
                    return result;
                });
            };
            method("function GetValue(x, y: Integer): Variant", "GETVALUE");
            method("procedure SetValue(x, y: Variant; Value: Variant)", "SETVALUE");
            method("function GetActiveCell: Variant", "GETACTIVECELL");
            method("function GetSelectedRange: String", "GETSELECTEDRANGE");
            method("function OpenFile(FileName: String): Boolean", "OPENFILE");
            method("function OpenNew: Boolean", "OPENNEW");
            method("function GetWorkSheetByName(SheetName: String): Boolean", "GETWORKSHEETBYNAME");
            method("function GetWorkBookByName(BookName: String): Boolean", "GETWORKBOOKBYNAME");
            method("function GetDataFromRange(RangeName: String): Boolean", "GETDATAFROMRANGE");
            method("function SetDataToRange(RangeName: String): Boolean", "SETDATATORANGE");
            method("function GetDataFromSheet(SheetName: String): Boolean", "GETDATAFROMSHEET");
            method("function GetListWorkBooks: Boolean", "GETLISTWORKBOOKS");
            method("function GetListWorkSheets: Boolean", "GETLISTWORKSHEETS");
            method("function Activate: Boolean", "ACTIVATE");
            method("function SaveToFile(FileName: String): Boolean", "SAVETOFILE");
            method("function GetExcelLetter(Column: Variant): String", "GETEXCELLETTER");
            auto list = [&](const char* name, const char* upper) {
                u.addIndexProperty(c, name, "Integer", "String",
                                   [object, upper](const Variant& self, const ClassInfo*, const std::string&, std::vector<Variant>& a) {
                                       // ListWorkBooks[2] in a script becomes GETINDEXPROPERTY
                                       // with the arguments "LISTWORKBOOKS" and 2, so the range
                                       // check in CallMethod covers it. A missing index goes on as
                                       // an empty Variant.
                                       std::vector<Variant> args{Variant(std::string(upper)), a.empty() ? Variant() : a[0]};
                                       Variant result;
                                       object(self).CallMethod("GETINDEXPROPERTY", args, result);
                                       return result;
                                   },
                                   true);
            };
            list("ListWorkBooks", "LISTWORKBOOKS");
            list("ListWorkSheets", "LISTWORKSHEETS");
        }
        // Cleared so that entries others add to the unit later are not taken for this module's and
        // removed along with it.
        u.setOwnerMark(nullptr);
    }
    // The unit is used here through a reference, so it must outlive the module.
    ~ExcelObjectScriptModule() override { unit_.removeByOwner(this); }

private:
    qx::script::Unit& unit_;
};

} // namespace

// The module is built when the factory is given a unit, and its constructor then fills that unit.
void RegisterExcelObjectScriptClass() {
    qx::script::registerModuleClass("TfrExcel", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<ExcelObjectScriptModule>(u);
    });
}

} // namespace qx::reports
