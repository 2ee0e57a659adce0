// The script class TSalaryPersonalAccount: scripts make the entry object
// with Create and free it with Free (or it goes with its last reference).

#include "salary/accounts/SalaryPersonalAccount.h"

#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/payroll/csSalaryFunctions.h"
#include "trade/core/Shop.h"

namespace {

using qx::script::toBool;
using qx::script::toDate;
using qx::script::toInt;
using qx::script::toMoney;
using qx::script::toText;

// Turns the script value back into the entry object. A value that yields no such object ends in a
// script error, and the dereference at the end relies on raiseError leaving the function. The
// property and method handlers below all reach the entry through here, so none of them tests for
// null itself.
TSalaryPersonalAccount& of(const Variant& Self) {
    auto* pa = qx::script::objectAs<TSalaryPersonalAccount>(Self);
    if (!pa) qx::script::raiseError("Объект TSalaryPersonalAccount недоступен");
    return *pa;
}

// An argument the script left out becomes an empty Variant instead of a read past the end of the
// list; what an empty value turns into is then up to the converter applied to it.
Variant arg(std::vector<Variant>& A, size_t I) { return I < A.size() ? A[I] : Variant(); }
int intArg(std::vector<Variant>& A, size_t I) { return int(toInt(arg(A, I))); }

// The query stays part of the entry, and the script gets a handle built with the entry's life
// token. The cast converts the pointer to the DataSet base first, to agree with the base type name
// given to the handle.
Variant queryOf(TSalaryPersonalAccount& Pa, TcsQuery& Query) {
    return qx::script::trackedObject(static_cast<qx::db::DataSet*>(&Query), "TcsQuery", Pa.LifeToken(), "TDataSet");
}

using Method = TSalaryScriptMethod;

// Wraps a member function without parameters. The member pointer is captured by value, since the
// lambda outlives this call, and arguments passed by the script are ignored.
Method boolMethod(const char* Syntax, bool (TSalaryPersonalAccount::*Call)()) {
    return {.Syntax = Syntax,
            .Call = [Call](const Variant& S, std::vector<Variant>&) { return Variant((of(S).*Call)()); }};
}

} // namespace

// Fills the class description in place, through the reference that SalaryScriptClass returns. The
// Syntax texts state the signatures while the lambdas pick arguments by position, so the two must
// be changed together: arg(A, 1) is the second parameter named in Syntax.
void RegisterPersonalAccountScriptClass() {
    TSalaryScriptClass& c = SalaryScriptClass("TSalaryPersonalAccount");
    // A filled property list marks the class as registered, so a repeated call leaves the tables
    // alone. This works because the list assigned below is not empty.
    if (!c.Properties.empty()) return;
    c.Constructors = {
        {.Syntax = "constructor Create(AOwner: TComponent)", .Call = [](const Variant&, std::vector<Variant>&) {
             // The entry is built on the salary module of the main shop, not on the AOwner
             // argument, which is ignored. A missing main shop and a missing salary module both
             // end in the same error. Ownership of the new entry passes to the script object.
             TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
             if (!salary) qx::script::raiseError("Модуль <Управление персоналом> недоступен");
             return qx::script::ownedObject(std::make_unique<TSalaryPersonalAccount>(*salary),
                                            "TSalaryPersonalAccount", "TComponent");
         }}};
    // A property without a Write handler has no way to be assigned from a script: PAState and the
    // two queries are such. The integer setters narrow the converted value to int.
    c.Properties = {
        {.Name = "LetWriteToBuffer",
         .Type = "Boolean",
         .Read = [](const Variant& S) { return Variant(of(S).LetWriteToBuffer); },
         .Write = [](const Variant& S, const Variant& V) { of(S).LetWriteToBuffer = toBool(V); }},
        {.Name = "DoShowWarning",
         .Type = "Boolean",
         .Read = [](const Variant& S) { return Variant(of(S).DoShowWarning); },
         .Write = [](const Variant& S, const Variant& V) { of(S).DoShowWarning = toBool(V); }},
        {.Name = "PAState", .Type = "Integer", .Read = [](const Variant& S) { return Variant(of(S).PAState()); }},
        {.Name = "ErrorMessage",
         .Type = "String",
         .Read = [](const Variant& S) { return Variant(of(S).ErrorMessage()); },
         .Write = [](const Variant& S, const Variant& V) { of(S).SetErrorMessage(toText(V)); }},
        {.Name = "Id",
         .Type = "Integer",
         .Read = [](const Variant& S) { return Variant(of(S).Id()); },
         .Write = [](const Variant& S, const Variant& V) { of(S).SetId(int(toInt(V))); }},
        {.Name = "IdEmployeeKart",
         .Type = "Integer",
         .Read = [](const Variant& S) { return Variant(of(S).IdEmployeeKart()); },
         .Write = [](const Variant& S, const Variant& V) { of(S).SetIdEmployeeKart(int(toInt(V))); }},
        {.Name = "IdEmpKartBySeason",
         .Type = "Integer",
         .Read = [](const Variant& S) { return Variant(of(S).IdEmpKartBySeason()); },
         .Write = [](const Variant& S, const Variant& V) { of(S).SetIdEmpKartBySeason(int(toInt(V))); }},
        {.Name = "IdSeason",
         .Type = "Integer",
         .Read = [](const Variant& S) { return Variant(of(S).IdSeason()); },
         .Write = [](const Variant& S, const Variant& V) { of(S).SetIdSeason(int(toInt(V))); }},
        {.Name = "IdInOut",
         .Type = "Integer",
         .Read = [](const Variant& S) { return Variant(of(S).IdInOut()); },
         .Write = [](const Variant& S, const Variant& V) { of(S).SetIdInOut(int(toInt(V))); }},
        {.Name = "Note",
         .Type = "String",
         .Read = [](const Variant& S) { return Variant(of(S).Note); },
         .Write = [](const Variant& S, const Variant& V) { of(S).Note = toText(V); }},
        {.Name = "QuerySeason",
         .Type = "TcsQuery",
         .Read =
             [](const Variant& S) {
                 // The entry is resolved once, because both the query and the life token must come
                 // from the same object.
                 TSalaryPersonalAccount& pa = of(S);
                 return queryOf(pa, pa.QuerySeason());
             }},
        {.Name = "QueryInOut",
         .Type = "TcsQuery",
         .Read =
             [](const Variant& S) {
                 TSalaryPersonalAccount& pa = of(S);
                 return queryOf(pa, pa.QueryInOut());
             }},
    };
    // Procedures return an empty Variant, since the handler type requires a result. Functions wrap
    // theirs, except GetValue, whose result is handed on as it is.
    c.Methods = {
        {.Syntax = "procedure Clear;",
         .Call =
             [](const Variant& S, std::vector<Variant>&) {
                 of(S).Clear();
                 return Variant();
             }},
        {.Syntax = "function SetValue(FieldName: String; FieldValue: Variant): Boolean;",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // The field value goes on unconverted, so SetValue receives the type the script
                 // supplied; the field name alone is turned into text.
                 return Variant(of(S).SetValue(toText(arg(A, 0)), arg(A, 1)));
             }},
        boolMethod("function CheckPAForChange: Boolean;", &TSalaryPersonalAccount::CheckPAForChange),
        {.Syntax = "function NewPA(NewId: Integer): Boolean;",
         .Call = [](const Variant& S, std::vector<Variant>& A) { return Variant(of(S).NewPA(intArg(A, 0))); }},
        {.Syntax = "function NewPABuffer(NewId: Integer): Boolean;",
         .Call = [](const Variant& S, std::vector<Variant>& A) { return Variant(of(S).NewPABuffer(intArg(A, 0))); }},
        boolMethod("function EditPA: Boolean;", &TSalaryPersonalAccount::EditPA),
        boolMethod("function SavePA: Boolean;", &TSalaryPersonalAccount::SavePA),
        boolMethod("function SavePABuffer: Boolean;", &TSalaryPersonalAccount::SavePABuffer),
        boolMethod("function DeletePA: Boolean;", &TSalaryPersonalAccount::DeletePA),
        {.Syntax = "function GetValue(FieldName: String): Variant;",
         .Call = [](const Variant& S, std::vector<Variant>& A) { return of(S).GetValue(toText(arg(A, 0))); }},
        {.Syntax = "function FindIdSeason(Dat: TDateTime): Boolean;",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) { return Variant(of(S).FindIdSeason(toDate(arg(A, 0)))); }},
        {.Syntax = "function GetHourValueList(Dat: TDate): String;",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 return Variant(of(S).GetHourValueList(toDate(arg(A, 0))));
             }},
        {.Syntax = "function SetHourValue(Dat: TDate; NHour, NDay: Currency): Boolean;",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // Both amounts are converted to money values rather than to int, so fractions
                 // such as 7.5 hours are not cut off here. The hours come before the days, as in
                 // Syntax.
                 return Variant(of(S).SetHourValue(toDate(arg(A, 0)), toMoney(arg(A, 1)), toMoney(arg(A, 2))));
             }},
        {.Syntax = "function AutoMakeDayList(IncludeOutWork, IncludeCelebrate: Boolean): Boolean;",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 return Variant(of(S).AutoMakeDayList(toBool(arg(A, 0)), toBool(arg(A, 1))));
             }},
        boolMethod("function ReadDayList: Boolean;", &TSalaryPersonalAccount::ReadDayList),
        {.Syntax = "procedure ClearDayList;",
         .Call =
             [](const Variant& S, std::vector<Variant>&) {
                 of(S).ClearDayList();
                 return Variant();
             }},
    };
}
