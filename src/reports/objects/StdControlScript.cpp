/*
 * Publishes the wrapped controls to report scripts by turning each script member into a property
 * or method name that the report object understands. Simple properties go straight to GetProperty
 * and SetProperty. Font, Items and Lines hand the script a small helper object holding the report
 * object and a name prefix, and the helper's members add their own name to it. All values stay in
 * the report object, so nothing here has to be kept in step with it.
 */
#include "reports/objects/StdControlScript.h"

#include <memory>
#include <string>

#include "core/report/ReportScript.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "platform/os/TextCase.h"
#include "reports/objects/StdControl.h"

namespace {

using qx::script::ClassInfo;
using Args = std::vector<Variant>;

// What Font and Items give a script: the control and the name the
// object's properties and methods carry ("FONT.", "ITEMS.").
struct MemberRef {
    // A borrowed pointer: the helper does not keep the report object alive, so a script may use it
    // only as long as that object exists.
    qx::report::TfrObject* object = nullptr;
    std::string prefix;
};

// Raises a script error instead of returning null, so the handlers below can use the result at
// once.
qx::report::TfrObject& objectOf(const Variant& self) {
    auto* o = qx::script::objectAs<qx::report::TfrObject>(self);
    if (!o) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *o;
}

// Checks the stored object as well as the helper, as either may be null.
MemberRef& refOf(const Variant& self) {
    auto* r = qx::script::objectAs<MemberRef>(self);
    if (!r || !r->object) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *r;
}

// The arguments are taken by value because CallMethod wants a list it may change. Its bool is not
// passed on: if no result was set, the script gets an empty Variant.
Variant call(MemberRef& r, const std::string& method, Args args) {
    Variant result;
    r.object->CallMethod(r.prefix + method, args, result);
    return result;
}

class StdControlScriptModule : public qx::script::Module {
public:
    explicit StdControlScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        // Comes first because TfrStdControl is declared below as a descendant of TfrControl.
        qx::report::RegisterReportClasses(u);
        ClassInfo* c = u.addClass("TfrStdControl", "TfrControl");
        ClassInfo* font = u.addClass("TfrStdControlFont", "TObject");
        ClassInfo* lines = u.addClass("TfrStdControlLines", "TObject");
        // The members are added through these pointers, so nothing more is registered if one of
        // them is null.
        if (!c || !font || !lines) return;
        // Makes a reader for one property. The name is captured as a string of its own, because
        // the reader is called long after this constructor has ended. A property the object does
        // not know reads as an empty Variant.
        auto get = [](const std::string& prop) {
            return [prop](const Variant& self, const ClassInfo*, const std::string&) {
                Variant v;
                objectOf(self).GetProperty(prop, v);
                return v;
            };
        };
        auto set = [](const std::string& prop) {
            return [prop](const Variant& self, const ClassInfo*, const std::string&, const Variant& value) {
                objectOf(self).SetProperty(prop, value);
            };
        };
        u.addProperty(c, "Color", "Integer", get("COLOR"), set("COLOR"));
        // Every read makes a new helper, and assigning to its members still changes the control:
        // Font.Size := 10 becomes SetProperty("FONT.Size", 10), which ignores case. There is no
        // setter, so a whole font cannot be assigned.
        u.addProperty(c, "Font", "TfrStdControlFont", [](const Variant& self, const ClassInfo*, const std::string&) {
            return qx::script::ownedObject(std::make_unique<MemberRef>(MemberRef{&objectOf(self), "FONT."}),
                                           "TfrStdControlFont");
        });
        // Both lists are offered on every control, whichever of them it has; the object's Lines
        // decides that when a method is called. The prefix for Items is "ITEMS.", so Add arrives
        // as "ITEMS.ADD".
        for (const char* list : {"Items", "Lines"})
            u.addProperty(c, list, "TfrStdControlLines",
                          [prefix = qx::os::upperLatin(list) + "."](const Variant& self, const ClassInfo*,
                                                                     const std::string&) {
                              return qx::script::ownedObject(std::make_unique<MemberRef>(MemberRef{&objectOf(self), prefix}),
                                                             "TfrStdControlLines");
                          });
        // The properties of the program's controls, read and written by name.
        for (auto [prop, type] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Alignment", "Integer"}, {"AutoSize", "Boolean"}, {"WordWrap", "Boolean"},
                 {"ReadOnly", "Boolean"}, {"Cancel", "Boolean"}, {"Default", "Boolean"},
                 {"Style", "Integer"}, {"Kind", "Integer"}, {"Time", "Variant"},
                 {"DateFormat", "Integer"}, {"DateMode", "Integer"}, {"Align", "Integer"},
                 {"Shape", "Integer"}, {"MaxLength", "Integer"}, {"DecimalCount", "Integer"},
                 {"LetMinus", "Boolean"}, {"Value", "Extended"}})
            u.addProperty(c, prop, type, get(prop), set(prop));
        // Their constants.
        for (auto [name, value] : std::initializer_list<std::pair<const char*, int>>{
                 {"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2},
                 {"csDropDown", 0}, {"csDropDownList", 2}, {"csLookup", 3},
                 {"dfShort", 0}, {"dfLong", 1}, {"dtkDate", 0}, {"dtkTime", 1},
                 {"dmComboBox", 0}, {"dmUpDown", 1},
                 {"alNone", 0}, {"alTop", 1}, {"alBottom", 2}, {"alLeft", 3}, {"alRight", 4}, {"alClient", 5},
                 {"bsBox", 0}, {"bsFrame", 1}, {"bsTopLine", 2}, {"bsBottomLine", 3}, {"bsLeftLine", 4},
                 {"bsRightLine", 5}, {"bsLowered", 0}, {"bsRaised", 1}})
            u.addConst(name, "Integer", Variant(static_cast<std::int64_t>(value)));
        // The method gives no result, so whatever CallMethod leaves in r is dropped.
        u.addMethod(c, "procedure SetFocus", [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
            Variant r;
            objectOf(self).CallMethod("SETFOCUS", a, r);
            return Variant();
        });

        for (const char* member : {"Name", "Size", "Style", "Color"}) {
            // Only the font's name is text; Style is the sum of the style bits and Color the
            // colour's number.
            const char* type = std::string_view(member) == "Name" ? "String" : "Integer";
            u.addProperty(
                font, member, type,
                [member](const Variant& self, const ClassInfo*, const std::string&) {
                    // The helper is looked up again on each access, so a null object raises the
                    // script error here and not a crash.
                    MemberRef& r = refOf(self);
                    Variant v;
                    r.object->GetProperty(r.prefix + member, v);
                    return v;
                },
                [member](const Variant& self, const ClassInfo*, const std::string&, const Variant& value) {
                    MemberRef& r = refOf(self);
                    r.object->SetProperty(r.prefix + member, value);
                });
        }

        // The new line's number comes from the object's ADD and is returned to the script
        // unchanged.
        u.addMethod(lines, "function Add(const S: String): Integer",
                    [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                        return call(refOf(self), "ADD", {a.at(0)});
                    });
        u.addMethod(lines, "procedure Clear", [](const Variant& self, const ClassInfo*, const std::string&, Args&) {
            call(refOf(self), "CLEAR", {});
            return Variant();
        });
        // The index is passed on unchecked, as the object's DELETE ignores one that is out of
        // range.
        u.addMethod(lines, "procedure Delete(Index: Integer)",
                    [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                        call(refOf(self), "DELETE", {a.at(0)});
                        return Variant();
                    });
        u.addMethod(lines, "function IndexOf(const S: String): Integer",
                    [](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                        return call(refOf(self), "INDEXOF", {a.at(0)});
                    });
        // Has no setter; the count changes only through Add, Delete and Clear.
        u.addProperty(lines, "Count", "Integer", [](const Variant& self, const ClassInfo*, const std::string&) {
            return call(refOf(self), "COUNT", {});
        });
        // Makes Items[0] work without naming Strings. One handler serves both directions, with the
        // index in the first argument and, for a write, the new text in the second.
        u.addDefaultProperty(lines, "Strings", "Integer", "String",
                             [](const Variant& self, const ClassInfo*, const std::string& name, Args& a) {
                                 // A write is told by the ending ".SET", in capitals, with at
                                 // least one character before it: "A.SET" has five and is a write,
                                 // while ".SET" alone would count as a read.
                                 const bool isSet = name.size() > 4 && name.compare(name.size() - 4, 4, ".SET") == 0;
                                 if (isSet) {
                                     call(refOf(self), "SET", {a.at(0), a.at(1)});
                                     return Variant();
                                 }
                                 // An index out of range reads as an empty string, because the
                                 // object's GET answers so.
                                 return call(refOf(self), "GET", {a.at(0)});
                             });
    }
};

} // namespace

// Only the factory is stored here. The classes and constants are added when it is called with a
// unit, so each call fills that unit anew.
void RegisterStdControlScriptClass() {
    qx::script::registerModuleClass("TfrStdControl", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<StdControlScriptModule>(u);
    });
}
