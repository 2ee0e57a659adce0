/*
 * Gives scripts access to a salary document through a table of named properties whose closures ask
 * the supplied accessor for the document at the moment of use. Entries without a Write closure are
 * read-only, and the two queries are handed out as script objects rather than values.
 */
#include "salary/payroll/SalaryDocumentScript.h"

#include "core/data/csDBQuery.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "salary/payroll/SalaryPersonalOrders.h"

namespace {

// The query is passed as its DataSet base under the script class name TcsQuery with parent
// TDataSet. It carries the life token of the document, because the document is what the query is
// reached through.
Variant queryOf(TSalaryDocument& Document, TcsQuery& Query) {
    return qx::script::trackedObject(static_cast<qx::db::DataSet*>(&Query), "TcsQuery", Document.LifeToken(),
                                     "TDataSet");
}

} // namespace

std::vector<TSalaryScriptProperty> SalaryDocumentProperties(TSalaryDocumentOf Of) {
    using qx::script::toBool;
    using qx::script::toText;
    // Of is a plain function pointer copied into the closures, so the table holds no document of
    // its own and stays usable after this call returns.
    return {
        {.Name = "Q_Rows",
         .Type = "TcsQuery",
         .Read =
             [Of](const Variant& S) {
                 TSalaryDocument& d = Of(S);
                 return queryOf(d, d.Q_Rows());
             }},
        {.Name = "Q_Header",
         .Type = "TcsQuery",
         .Read =
             [Of](const Variant& S) {
                 TSalaryDocument& d = Of(S);
                 return queryOf(d, d.Q_Header());
             }},
        {.Name = "DocumentState",
         .Type = "Integer",
         .Read = [Of](const Variant& S) { return Variant(Of(S).DocumentState()); }},
        {.Name = "DoShowWarning",
         .Type = "Boolean",
         .Read = [Of](const Variant& S) { return Variant(Of(S).DoShowWarning); },
         .Write = [Of](const Variant& S, const Variant& V) { Of(S).DoShowWarning = toBool(V); }},
        {.Name = "ErrorMessage",
         .Type = "String",
         .Read = [Of](const Variant& S) { return Variant(Of(S).ErrorMessage); },
         .Write = [Of](const Variant& S, const Variant& V) { Of(S).ErrorMessage = toText(V); }},
        {.Name = "Note",
         .Type = "String",
         .Read = [Of](const Variant& S) { return Variant(Of(S).Note()); },
         .Write = [Of](const Variant& S, const Variant& V) { Of(S).SetNote(toText(V)); }},
    };
}
