// The script class TSalaryStaff: the object "SalaryStaffOrder" of the staff
// service. Each member works on the order a status change or a deletion runs
// on, else on the service's own order (the registers').

#include "core/data/csDBQuery.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "salary/payroll/SalaryStaffs.h"
#include "salary/payroll/SalaryDocumentScript.h"
#include "salary/payroll/csSalaryFunctions.h"

namespace {

using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;

// Script calls reach an order through this function. The script object wraps the service, so the
// cast is to TSalaryStaffs, and CurrentStaff picks the order anew on each call because a running
// step can change it. A failed cast becomes a script error before the pointer is used.
TSalaryStaff& staffOf(const Variant& Self) {
    auto* staffs = qx::script::objectAs<TSalaryStaffs>(Self);
    if (!staffs) qx::script::raiseError("Объект SalaryStaffOrder недоступен");
    return staffs->CurrentStaff();
}

// Gives the same order as its base type, the form SalaryDocumentProperties needs to read and write
// the common document properties.
TSalaryDocument& staffOfDocument(const Variant& Self) { return staffOf(Self); }

// An argument the script left out becomes an empty Variant, so the lambdas below can ask for any
// position without checking the size of the list.
Variant arg(std::vector<Variant>& A, size_t I) { return I < A.size() ? A[I] : Variant(); }

} // namespace

void RegisterStaffScriptClass() {
    TSalaryScriptClass& c = SalaryScriptClass("TSalaryStaff");
    // A filled property list marks the class as registered. A second call leaves here, otherwise
    // the common properties and the methods would be set up again.
    if (!c.Properties.empty()) return;
    c.Properties = {
        {.Name = "IdDocument",
         .Type = "Integer",
         .Read = [](const Variant& S) { return Variant(staffOf(S).IdDocument()); },
         .Write = [](const Variant& S, const Variant& V) { staffOf(S).SetIdDocument(int(toInt(V))); }},
    };
    // The common properties are appended after the assignment above, which replaces the whole list
    // and would drop them if the order were reversed.
    for (TSalaryScriptProperty& p : SalaryDocumentProperties(&staffOfDocument)) c.Properties.push_back(std::move(p));
    // Wraps a method without arguments. The lambda keeps the member pointer and finds the order
    // when the script calls it, so one registered class serves whichever order is current.
    auto boolMethod = [](const char* Syntax, bool (TSalaryStaff::*Method)()) {
        return TSalaryScriptMethod{.Syntax = Syntax, .Call = [Method](const Variant& S, std::vector<Variant>&) {
                                       return Variant((staffOf(S).*Method)());
                                   }};
    };
    // The same for methods named through the base class. A virtual one still reaches the override
    // in TSalaryStaff, because the object behind the reference is a staff order.
    auto documentMethod = [](const char* Syntax, bool (TSalaryDocument::*Method)()) {
        return TSalaryScriptMethod{.Syntax = Syntax, .Call = [Method](const Variant& S, std::vector<Variant>&) {
                                       TSalaryDocument& d = staffOf(S);
                                       return Variant((d.*Method)());
                                   }};
    };
    c.Methods = {
        {.Syntax = "function GetOrderTypeName(OrderType: Integer): String",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 return Variant(staffOf(S).GetOrderTypeName(int(toInt(arg(A, 0)))));
             }},
        boolMethod("function CreateStaffByDoc: Boolean", &TSalaryStaff::CreateStaffByDoc),
        boolMethod("function UpdateStaffByDoc: Boolean", &TSalaryStaff::UpdateStaffByDoc),
        boolMethod("function UnUpdateStaffByDoc: Boolean", &TSalaryStaff::UnUpdateStaffByDoc),
        boolMethod("function DeleteStaffByDoc: Boolean", &TSalaryStaff::DeleteStaffByDoc),
        {.Syntax = "function UpdateStaffCountByDoc(Koef: Integer): Boolean",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // The script gives the coefficient alone, so Note keeps its empty default.
                 return Variant(staffOf(S).UpdateStaffCountByDoc(int(toInt(arg(A, 0)))));
             }},
        {.Syntax = "function GetHeaderValue(FieldName: String): Variant",
         .Call = [](const Variant& S, std::vector<Variant>& A) { return staffOf(S).GetHeaderValue(toText(arg(A, 0))); }},
        {.Syntax = "procedure SetHeaderValue(FieldName: String; FieldValue: Variant)",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // A script procedure has no result, yet each Call must return a Variant, hence
                 // the empty one below.
                 staffOf(S).SetHeaderValue(toText(arg(A, 0)), arg(A, 1));
                 return Variant();
             }},
        documentMethod("function InteractiveViewDocument: Boolean", &TSalaryDocument::InteractiveViewDocument),
        documentMethod("function InteractiveEditDocument: Boolean", &TSalaryDocument::InteractiveEditDocument),
        documentMethod("function InteractiveNewDocument: Boolean", &TSalaryDocument::InteractiveNewDocument),
        {.Syntax = "function InteractiveCopyDocument(IdDocSource: Integer): Boolean",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 return Variant(staffOf(S).InteractiveCopyDocument(int(toInt(arg(A, 0)))));
             }},
        documentMethod("function ChangeStatus0: Boolean", &TSalaryDocument::ChangeStatus0),
        documentMethod("function ChangeStatus1: Boolean", &TSalaryDocument::ChangeStatus1),
        documentMethod("function ChangeStatus1_2: Boolean", &TSalaryDocument::ChangeStatus1_2),
        documentMethod("function ChangeStatus2_1: Boolean", &TSalaryDocument::ChangeStatus2_1),
        boolMethod("function DeleteDoc: Boolean", &TSalaryStaff::DeleteDoc),
        {.Syntax = "function GetDocumentInfo: String",
         .Call = [](const Variant& S, std::vector<Variant>&) { return Variant(staffOf(S).GetDocumentInfo()); }},
    };
}
