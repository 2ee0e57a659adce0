/*
 * Publishes the TcsExcel control to scripts by adding a constructor, methods and properties to a
 * class the unit already holds. Method calls go through one wrapper that finds the control behind
 * the script's object, runs the call and turns range errors into script errors. Properties find
 * the control the same way but do without that translation. Arguments are converted from variants
 * at this border, and the data array crosses it as a copy in both directions, so a script works on
 * its own array until it assigns it back.
 */
#include "script/library/csExcelClasses.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/csExcel.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "script/library/csTextFunctions.h"
#include "ui/base/ScriptComponents.h"

using qx::script::ClassInfo;
using qx::script::raiseError;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;

namespace {

using Args = std::vector<Variant>;

// Looks the control up anew at each call, so a variant with no TcsExcel behind it ends as an
// EAccessViolation in the script instead of a null dereference here.
TcsExcel& xlControl(const Variant& v) {
    auto* e = qx::script::componentAs<TcsExcel>(v);
    if (!e) raiseError("Объект TcsExcel не существует", "EAccessViolation");
    return *e;
}

// A range that is no address or an index outside the array reaches the
// script as its error, as the workbook's own errors did.
template <class F>
Variant xlGuarded(F&& f) {
    try {
        // Exceptions of other types than the two caught here pass through with their own class.
        return f();
    } catch (const std::invalid_argument& e) {
        raiseError(e.what(), "EOleException");
    } catch (const std::out_of_range& e) {
        raiseError(e.what(), "ERangeError");
    }
}

int xlIntArg(const Variant& v) { return static_cast<int>(toInt(v)); }

// Builds a new TStringList at each call and copies the lines into it, so a script that edits or
// sorts the list changes nothing in the control.
Variant xlStringList(const std::vector<std::string>& lines) {
    Variant v = qx::script::newStringList();
    qx::script::stringsOf(v)->lines() = lines;
    return v;
}

// The array as a copy of its own: the script's changes to it reach the
// control only through SetValue and an assignment.
Variant xlCopyOf(const Variant& v) {
    // A value that is no array, such as an empty one before any data is read, is handed over as it
    // stands.
    if (const VariantArray* a = v.asArray()) return Variant::array(std::make_shared<VariantArray>(*a));
    return v;
}

using XlMethod = std::function<Variant(TcsExcel&, Args&)>;

// Ties a script declaration to a function on the control. The function is moved into the handler
// because the unit keeps the handler after registration ends. The control is looked up outside
// xlGuarded, so a missing object keeps its EAccessViolation.
void xlMethod(Unit& u, ClassInfo* c, const char* declaration, XlMethod m) {
    u.addMethod(c, declaration, [m = std::move(m)](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
        TcsExcel& e = xlControl(self);
        return xlGuarded([&] { return m(e, a); });
    });
}

Variant xlFlag(bool b) { return Variant(b); }

} // namespace

// Does nothing when the unit has no TcsExcel yet, so the class must be declared there before this
// call.
void RegisterExcelMembers(Unit& u) {
    ClassInfo* c = u.findClass("TcsExcel");
    if (!c) return;
    // RunTimeAlign casts the script's number straight to qx::ui::Align and back, so the order of
    // these names has to match that enumeration.
    u.addEnum("TAlign", "alNone, alTop, alBottom, alLeft, alRight, alClient");
    u.addConstructor(c, "constructor Create(AOwner: TComponent)", [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
        qx::ui::Component* owner = qx::script::componentOf(a.at(0));
        // The flag is true just when AOwner gives no component, since then no owner is there to
        // hold the new control.
        return qx::script::componentRef(new TcsExcel(owner), owner == nullptr);
    });

    // These functions run inside xlGuarded, so an argument missing from the list makes a.at throw
    // std::out_of_range, which the script sees as ERangeError.
    xlMethod(u, c, "function OpenNew : Boolean", [](TcsExcel& e, Args&) { return xlFlag(e.OpenNew()); });
    xlMethod(u, c, "function OpenFile(FileName : String) : Boolean", [](TcsExcel& e, Args& a) { return xlFlag(e.OpenFile(toText(a.at(0)))); });
    xlMethod(u, c, "function SaveToNewFile(FileName : String) : Boolean",
           [](TcsExcel& e, Args& a) { return xlFlag(e.SaveToNewFile(toText(a.at(0)))); });
    xlMethod(u, c, "function GetWorkBookByName(BookName : String) : Boolean",
           [](TcsExcel& e, Args& a) { return xlFlag(e.GetWorkBookByName(toText(a.at(0)))); });
    xlMethod(u, c, "function GetWorkSheetByName(SheetName : String) : Boolean",
           [](TcsExcel& e, Args& a) { return xlFlag(e.GetWorkSheetByName(toText(a.at(0)))); });
    xlMethod(u, c, "function GetListWorkBooks : Boolean", [](TcsExcel& e, Args&) { return xlFlag(e.GetListWorkBooks()); });
    xlMethod(u, c, "function GetListWorkSheets : Boolean", [](TcsExcel& e, Args&) { return xlFlag(e.GetListWorkSheets()); });
    xlMethod(u, c, "function GetDataFromRange(RangeName : String) : Boolean",
           [](TcsExcel& e, Args& a) { return xlFlag(e.GetDataFromRange(toText(a.at(0)))); });
    xlMethod(u, c, "function GetDataFromSheet(SheetName : String) : Boolean",
           [](TcsExcel& e, Args& a) { return xlFlag(e.GetDataFromSheet(toText(a.at(0)))); });
    xlMethod(u, c, "function SetDataToRange(RangeName : String) : Boolean",
           [](TcsExcel& e, Args& a) { return xlFlag(e.SetDataToRange(toText(a.at(0)))); });
    xlMethod(u, c, "function SetValue(x,y : Integer; Value : Variant) : Boolean",
           [](TcsExcel& e, Args& a) { return xlFlag(e.SetValue(xlIntArg(a.at(0)), xlIntArg(a.at(1)), a.at(2))); });
    xlMethod(u, c, "function GetValue(x,y : Integer) : Variant",
           [](TcsExcel& e, Args& a) { return e.GetValue(xlIntArg(a.at(0)), xlIntArg(a.at(1))); });
    xlMethod(u, c, "function GetActiveCell : Variant", [](TcsExcel& e, Args&) { return e.GetActiveCell(); });
    xlMethod(u, c, "function GetSelectedRange : String", [](TcsExcel& e, Args&) { return Variant(e.GetSelectedRange()); });
    // The letter depends on the column number alone, yet the wrapper still needs a live control to
    // call it on.
    xlMethod(u, c, "function GetExcelLetter(Column : Integer) : String",
           [](TcsExcel&, Args& a) { return Variant(ExcelColumnLetter(xlIntArg(a.at(0)))); });
    xlMethod(u, c, "function Activate : Boolean", [](TcsExcel& e, Args&) { return xlFlag(e.Activate()); });
    xlMethod(u, c, "function Close : Boolean", [](TcsExcel& e, Args&) { return xlFlag(e.Close()); });
    // Sender is accepted for the declaration's sake and not used; the empty variant stands for a
    // procedure's missing result.
    xlMethod(u, c, "procedure FormShow(Sender : TObject)", [](TcsExcel& e, Args&) {
        e.FormShow();
        return Variant();
    });

    // Adds one property. The accessors are captured by value because the unit calls them long
    // after this function has returned. An empty set leaves the setter empty as well, which is how
    // the read-only lists are registered.
    auto prop = [&](const char* name, const char* type, std::function<Variant(TcsExcel&)> get,
                    std::function<void(TcsExcel&, const Variant&)> set) {
        qx::script::SetHandler setter;
        if (set)
            setter = [set](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) { set(xlControl(self), v); };
        u.addProperty(c, name, type, [get](const Variant& self, const ClassInfo*, const std::string&) { return get(xlControl(self)); },
                      setter);
    };
    prop("DataArray", "Variant", [](TcsExcel& e) { return xlCopyOf(e.DataArray); },
         [](TcsExcel& e, const Variant& v) { e.DataArray = xlCopyOf(v); });
    // Assigning a count sets that number alone; DataArray is neither resized nor checked against
    // it. The same goes for DataColCount.
    prop("DataRowCount", "Integer", [](TcsExcel& e) { return Variant(std::int64_t{e.DataRowCount}); },
         [](TcsExcel& e, const Variant& v) { e.DataRowCount = xlIntArg(v); });
    prop("DataColCount", "Integer", [](TcsExcel& e) { return Variant(std::int64_t{e.DataColCount}); },
         [](TcsExcel& e, const Variant& v) { e.DataColCount = xlIntArg(v); });
    prop("RunTimeAlign", "TAlign", [](TcsExcel& e) { return Variant(static_cast<std::int64_t>(e.RunTimeAlign)); },
         [](TcsExcel& e, const Variant& v) {
             const int a = xlIntArg(v);
             // The test has to come before the cast, as a number outside the enumeration would
             // otherwise be stored as an alignment: -1 raises ERangeError and leaves the old value
             // in place.
             if (a < 0 || a > static_cast<int>(qx::ui::Align::Client)) raiseError("Недопустимое выравнивание", "ERangeError");
             e.RunTimeAlign = static_cast<qx::ui::Align>(a);
         });
    prop("StayOnTop", "Boolean", [](TcsExcel& e) { return Variant(e.StayOnTop); },
         [](TcsExcel& e, const Variant& v) { e.StayOnTop = qx::script::toBool(v); });
    prop("ShowCoolBar", "Boolean", [](TcsExcel& e) { return Variant(e.ShowCoolBar()); },
         [](TcsExcel& e, const Variant& v) { e.SetShowCoolBar(qx::script::toBool(v)); });
    // No setter for either list, and each read gives a separate copy, so a script should keep the
    // list in a variable when it walks through it.
    prop("ListWorkBooks", "TStringList", [](TcsExcel& e) { return xlStringList(e.ListWorkBooks()); }, {});
    prop("ListWorkSheets", "TStringList", [](TcsExcel& e) { return xlStringList(e.ListWorkSheets()); }, {});
}
