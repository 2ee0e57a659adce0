// The script class TSalaryPersonalOrder: the object "SalaryPersonalOrder"
// of the orders service. Each member works on the order a status change or
// a deletion runs on, else on the service's own order (the registers').

#include "core/data/csDBQuery.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "salary/payroll/SalaryPersonalOrders.h"
#include "salary/payroll/SalaryDocumentScript.h"
#include "salary/payroll/csSalaryFunctions.h"

#include <stdexcept>

namespace {

using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;

// Looks the order up anew on each script call, so a script always reaches the order that is
// current at that moment, even if a step has switched it since the last call. A Self that is not
// the orders service ends in a script error before the pointer is used.
TSalaryPersonalOrder& orderOf(const Variant& Self) {
    auto* orders = qx::script::objectAs<TSalaryPersonalOrders>(Self);
    if (!orders) qx::script::raiseError("Объект SalaryPersonalOrder недоступен");
    return orders->GetCurrentOrder();
}

// Returns the same order through its base class, the form in which SalaryDocumentProperties takes
// its lookup function.
TSalaryDocument& orderOfDocument(const Variant& Self) { return orderOf(Self); }

// An argument the script left out becomes an empty Variant instead of a read past the end: with no
// arguments A.size() is 0, so arg(A, 0) gives Variant().
Variant arg(std::vector<Variant>& A, size_t I) { return I < A.size() ? A[I] : Variant(); }

} // namespace

// Fills the class description once. Properties double as the "already registered" mark, so a
// second call returns before it could append the shared document properties again.
void RegisterPersonalOrderScriptClass() {
    TSalaryScriptClass& c = SalaryScriptClass("TSalaryPersonalOrder");
    if (!c.Properties.empty()) return;
    // IdRights has no Write handler, unlike its neighbours. Writing IdDocument is not a plain
    // store: it goes through SetIdDocument, which drops unposted edits and reopens the header and
    // rows for the new id.
    c.Properties = {
        {.Name = "IsOtherOrder",
         .Type = "Boolean",
         .Read = [](const Variant& S) { return Variant(orderOf(S).IsOtherOrder()); },
         .Write = [](const Variant& S, const Variant& V) { orderOf(S).SetIsOtherOrder(toBool(V)); }},
        {.Name = "IdRights", .Type = "Integer", .Read = [](const Variant& S) { return Variant(orderOf(S).IdRights()); }},
        {.Name = "IdDocument",
         .Type = "Integer",
         .Read = [](const Variant& S) { return Variant(orderOf(S).IdDocument()); },
         .Write = [](const Variant& S, const Variant& V) { orderOf(S).SetIdDocument(int(toInt(V))); }},
    };
    // Has to follow the assignment above, which replaces the whole list and would discard these
    // entries if they were added first.
    for (TSalaryScriptProperty& p : SalaryDocumentProperties(&orderOfDocument)) c.Properties.push_back(std::move(p));
    // Wraps a parameterless member of the order class. The member pointer is captured by value
    // because the stored handler is called long after this function has returned.
    auto boolMethod = [](const char* Syntax, bool (TSalaryPersonalOrder::*Method)()) {
        return TSalaryScriptMethod{.Syntax = Syntax, .Call = [Method](const Variant& S, std::vector<Variant>&) {
                                       return Variant((orderOf(S).*Method)());
                                   }};
    };
    // The counterpart for members declared in the base class, whose pointers have another type.
    // The order is bound to a base reference first, so that the pointer can be applied to it.
    auto documentMethod = [](const char* Syntax, bool (TSalaryDocument::*Method)()) {
        return TSalaryScriptMethod{.Syntax = Syntax, .Call = [Method](const Variant& S, std::vector<Variant>&) {
                                       TSalaryDocument& d = orderOf(S);
                                       return Variant((d.*Method)());
                                   }};
    };
    c.Methods = {
        {.Syntax = "function GetOrderTypeName(OrderType: Integer): String",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // The name depends on the current order's kind as well as on the number, since
                 // each kind has its own list. A number outside the list gives an empty string.
                 return Variant(orderOf(S).GetOrderTypeName(int(toInt(arg(A, 0)))));
             }},
        {.Syntax = "function UpdatePrivilegeDateEndByDoc: Boolean",
         .Call =
             [](const Variant& S, std::vector<Variant>&) {
                 // One method serves both directions, and the flag tells them apart: true here,
                 // false for the UnUpdate function below.
                 return Variant(orderOf(S).UpdatePrivilegeDateEndByDoc(true));
             }},
        {.Syntax = "function UnUpdatePrivilegeDateEndByDoc: Boolean",
         .Call =
             [](const Variant& S, std::vector<Variant>&) {
                 return Variant(orderOf(S).UpdatePrivilegeDateEndByDoc(false));
             }},
        boolMethod("function CreateEmployeeKartByDoc: Boolean", &TSalaryPersonalOrder::CreateEmployeeKartByDoc),
        boolMethod("function UpdateEmployeeKartByDoc: Boolean", &TSalaryPersonalOrder::UpdateEmployeeKartByDoc),
        boolMethod("function UnUpdateEmployeeKartByDoc: Boolean", &TSalaryPersonalOrder::UnUpdateEmployeeKartByDoc),
        {.Syntax = "function UpdateFIOByDoc: Boolean",
         .Call = [](const Variant& S, std::vector<Variant>&) { return Variant(orderOf(S).UpdateFIOByDoc("")); }},
        {.Syntax = "function UnUpdateFIOByDoc: Boolean",
         .Call = [](const Variant& S, std::vector<Variant>&) { return Variant(orderOf(S).UpdateFIOByDoc("OLD")); }},
        boolMethod("function DeleteEmployeeKartByDoc: Boolean", &TSalaryPersonalOrder::DeleteEmployeeKartByDoc),
        {.Syntax = "function GetHeaderValue(FieldName: String): Variant",
         .Call = [](const Variant& S, std::vector<Variant>& A) { return orderOf(S).GetHeaderValue(toText(arg(A, 0))); }},
        {.Syntax = "procedure SetHeaderValue(FieldName: String; FieldValue: Variant)",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // Works only while the header is being edited or inserted; otherwise
                 // SetHeaderValue shows an error and changes nothing.
                 orderOf(S).SetHeaderValue(toText(arg(A, 0)), arg(A, 1));
                 // A script procedure has no result, but the handler must return something, so it
                 // returns an empty Variant.
                 return Variant();
             }},
        documentMethod("function InteractiveViewDocument: Boolean", &TSalaryDocument::InteractiveViewDocument),
        documentMethod("function InteractiveEditDocument: Boolean", &TSalaryDocument::InteractiveEditDocument),
        documentMethod("function InteractiveNewDocument: Boolean", &TSalaryDocument::InteractiveNewDocument),
        {.Syntax = "function InteractiveCopyDocument(IdDocSource: Integer): Boolean",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // A source id of 0 gives the same result as InteractiveNewDocument, which calls
                 // this method with 0.
                 return Variant(orderOf(S).InteractiveCopyDocument(int(toInt(arg(A, 0)))));
             }},
        documentMethod("function ChangeStatus0: Boolean", &TSalaryDocument::ChangeStatus0),
        documentMethod("function ChangeStatus1: Boolean", &TSalaryDocument::ChangeStatus1),
        documentMethod("function ChangeStatus1_2: Boolean", &TSalaryDocument::ChangeStatus1_2),
        documentMethod("function ChangeStatus2_1: Boolean", &TSalaryDocument::ChangeStatus2_1),
        boolMethod("function DeleteDoc: Boolean", &TSalaryPersonalOrder::DeleteDoc),
        {.Syntax = "function GetDocumentInfo: String",
         .Call = [](const Variant& S, std::vector<Variant>&) { return Variant(orderOf(S).GetDocumentInfo()); }},
        {.Syntax = "function FindNextNumberTNum(TNum: String): String",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // Only the part before the first dot matters: "15" and "15.004" get the same
                 // answer.
                 return Variant(orderOf(S).FindNextNumberTNum(toText(arg(A, 0))));
             }},
    };
}
