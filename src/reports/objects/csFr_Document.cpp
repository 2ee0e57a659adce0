/*
 * Lets report code drive one business document by name. A table pairs each upper-case method name
 * with its script declaration and a lambda that converts the arguments and calls the TcsDocument.
 * The object's CallMethod and the script class registered at the end both work from that table, so
 * a new row there offers a new operation in both. A script call goes from the module to the object
 * by name and from there to the document, which is created on first use once MainShop exists.
 * Until then the document's properties read as zero, false or empty, and its methods end in an
 * error box.
 */
#include "reports/objects/csFr_Document.h"
#include "reports/objects/ReportObjectArgs.h"

#include <exception>
#include <functional>
#include <map>

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportScript.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "documents/csDocument.h"
#include "platform/os/TextCase.h"
#include "trade/core/Shop.h"

namespace qx::reports {

namespace {

using Args = std::vector<Variant>;

// The script engine evaluates each argument's expression before the call
// (it is the report's expression parser here), so an argument arrives as its
// value; evaluating it a second time would turn the code '0012' into 12.

int docArgInt(const Args& args, size_t i) { return static_cast<int>(VarToIntSafe(ObjectArg(args, i))); }

// An empty argument becomes an empty string here, so the table rows below need no check of their
// own before they pass a name on.
std::string docArgText(const Args& args, size_t i) {
    const Variant& v = ObjectArg(args, i);
    return v.isEmpty() ? std::string() : v.toString();
}

// A percent typed with a comma as the decimal point counts as well.
Currency docArgPercent(const Args& args, size_t i) {
    const Variant& v = ObjectArg(args, i);
    // A value that is already money is returned untouched, with no trip through floating point.
    // Other values, text included, are read as a float and then rounded to money.
    if (const Currency* m = v.asMoney()) return *m;
    return RoundMoney4(VarToFloatSafe(v));
}

// One row of the method table. The name has to be stored in upper case, because findDocMethod
// compares it exactly with an upper-cased request.
struct DocMethod {
    const char* upper;
    const char* declaration;
    std::function<Variant(TcsDocument&, Args&)> run;
};

Variant docBool(bool b) { return Variant(b); }

// CHECKDOCUMENT and CHECKDOCROW: the text, empty when all is well, is also
// the report variable the template's expressions show.
Variant docCheck(bool (TcsDocument::*check)(std::string&), TcsDocument& d) {
    std::string text;
    const bool ok = (d.*check)(text);
    // The variable is set on success as well as on refusal, so a check that passes replaces the
    // message left by an earlier one.
    qx::report::frVariables().Set("ErrorMessage", Variant(text));
    return docBool(ok);
}

const std::vector<DocMethod>& docMethods() {
    // Built once on first use and shared by the objects of this class. The lambdas capture nothing
    // and get the document and arguments with the call, so a row holds no state of any one object.
    static const std::vector<DocMethod> list = {
        {"CLEAR", "function Clear: Boolean",
         [](TcsDocument& d, Args&) {
             // No outcome of Clear is looked at, so the script gets True whenever the call returns
             // without an exception.
             d.Clear();
             return docBool(true);
         }},
        {"CALCNUMDOC", "function CalcNumDoc: String", [](TcsDocument& d, Args&) { return Variant(d.CalcNumDoc()); }},
        {"CALCN_SF", "function CalcN_Sf: String", [](TcsDocument& d, Args&) { return Variant(d.CalcN_Sf()); }},
        {"NEWMOVESDOCUMENT", "function NewMovesDocument(IdMoves: Variant): Boolean",
         [](TcsDocument& d, Args& a) { return docBool(d.NewMovesDocument(docArgInt(a, 0))); }},
        {"NEWSIMPLEDOCUMENT", "function NewSimpleDocument: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.NewSimpleDocument()); }},
        {"EDITDOCUMENT", "function EditDocument: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.EditDocument()); }},
        {"SAVEDOCUMENT", "function SaveDocument: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.SaveDocument()); }},
        {"CHECKDOCUMENT", "function CheckDocument: Boolean",
         [](TcsDocument& d, Args&) { return docCheck(&TcsDocument::CheckDocument, d); }},
        {"CHANGESTATUS0", "function ChangeStatus0: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.ChangeStatus0()); }},
        {"CHANGESTATUS1", "function ChangeStatus1: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.ChangeStatus1()); }},
        {"CHANGESTATUS2", "function ChangeStatus2: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.ChangeStatus2()); }},
        {"DELETEDOC", "function DeleteDoc: Boolean", [](TcsDocument& d, Args&) { return docBool(d.DeleteDoc()); }},
        {"SETHEADERVALUE", "function SetHeaderValue(FieldName, FieldValue: Variant): Boolean",
         [](TcsDocument& d, Args& a) {
             // The field name is turned into text, but the value is handed on as the Variant it
             // came as, so a code given as text stays text on this path.
             d.SetHeaderValue(docArgText(a, 0), ObjectArg(a, 1));
             return docBool(true);
         }},
        {"GETHEADERVALUE", "function GetHeaderValue(FieldName: Variant): Variant",
         [](TcsDocument& d, Args& a) { return d.GetHeaderValue(docArgText(a, 0)); }},
        {"CALCITOGSUMMABYROW", "function CalcItogSummaByRow: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.CalcItogSummaByRow()); }},
        {"FINDDOCROWBYIDROW", "function FindDocRowByIdRow(IdRow: Variant): Boolean",
         [](TcsDocument& d, Args& a) { return docBool(d.FindDocRowByIdRow(docArgInt(a, 0))); }},
        {"FINDDOCROWBYIDLABEL", "function FindDocRowByIdLabel(IdLabel: Variant): Boolean",
         [](TcsDocument& d, Args& a) { return docBool(d.FindDocRowByIdLabel(docArgInt(a, 0))); }},
        {"FINDDOCROWBYCODELABEL", "function FindDocRowByCodeLabel(CodeLabel: Variant): Boolean",
         [](TcsDocument& d, Args& a) { return docBool(d.FindDocRowByCodeLabel(docArgText(a, 0))); }},
        {"EDITCURRENTROW", "function EditCurrentRow: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.EditCurrentRow()); }},
        {"SAVECURRENTROW", "function SaveCurrentRow: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.SaveCurrentRow()); }},
        {"DELETECURRENTROW", "function DeleteCurrentRow: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.DeleteCurrentRow()); }},
        {"NEWDOCROW", "function NewDocRow: Integer", [](TcsDocument& d, Args&) { return Variant(d.NewDocRow()); }},
        {"CHECKDOCROW", "function CheckDocRow: Boolean",
         [](TcsDocument& d, Args&) { return docCheck(&TcsDocument::CheckDocRow, d); }},
        {"SETCURRENTROWVALUE", "function SetCurrentRowValue(FieldName, FieldValue: Variant): Boolean",
         [](TcsDocument& d, Args& a) {
             d.SetCurrentRowValue(docArgText(a, 0), ObjectArg(a, 1));
             return docBool(true);
         }},
        {"GETCURRENTROWVALUE", "function GetCurrentRowValue(FieldName: Variant): Variant",
         [](TcsDocument& d, Args& a) { return d.GetCurrentRowValue(docArgText(a, 0)); }},
        // The list "0" stands for no list: every row.
        {"CALCDISCOUNT", "function CalcDiscount(ListIdRow, FieldCena, PercentSkidka: Variant): Boolean",
         [](TcsDocument& d, Args& a) {
             // Trimming comes first so that ' 0 ' is recognised too. With '0' as the first
             // argument and 5 as the third, the document gets an empty row list and 5 percent,
             // while '3' would be passed on as it is.
             std::string rows = Trim(docArgText(a, 0));
             if (rows == "0") rows.clear();
             return docBool(d.CalcDiscount(rows, docArgText(a, 1), docArgPercent(a, 2)));
         }},
        // The second argument says whether the document-date check is skipped.
        {"RECALCNALOG", "function RecalcNalog(DoUpdateSumma, IgnoreDateCheck: Variant): Boolean",
         [](TcsDocument& d, Args& a) {
             // The script's flag asks to ignore the check and the document's parameter asks to
             // make it, hence the negation: True from the script arrives as false.
             return docBool(d.RecalcNalog(docArgInt(a, 0), !StrToBoolRus(docArgText(a, 1))));
         }},
        {"COPYDOCUMENTFROM", "function CopyDocumentFrom(IdDocSource: Variant): Boolean",
         [](TcsDocument& d, Args& a) { return docBool(d.CopyDocumentFrom(docArgInt(a, 0))); }},
        {"COPYDOCROWFROM", "function CopyDocRowFrom(IdDocSource: Variant): Boolean",
         [](TcsDocument& d, Args& a) { return docBool(d.CopyDocRowFrom(docArgInt(a, 0))); }},
        {"COPYHEADERFROM", "function CopyHeaderFrom(IdDocSource: Variant): Boolean",
         [](TcsDocument& d, Args& a) { return docBool(d.CopyHeaderFrom(docArgInt(a, 0))); }},
        {"INTERACTIVEVIEWDOCUMENT", "function InteractiveViewDocument: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.InteractiveViewDocument()); }},
        {"INTERACTIVEEDITDOCUMENT", "function InteractiveEditDocument: Boolean",
         [](TcsDocument& d, Args&) { return docBool(d.InteractiveEditDocument()); }},
        {"INTERACTIVENEWDOCUMENT", "function InteractiveNewDocument(IdMoves, IdType1, IdType2: Variant): Boolean",
         [](TcsDocument& d, Args& a) {
             return docBool(d.InteractiveNewDocument(docArgInt(a, 0), docArgInt(a, 1), docArgInt(a, 2)));
         }},
    };
    return list;
}

// The caller must pass the name already in upper case. A nullptr means that the name is not a
// document method, and CallMethod then offers it to the base class.
const DocMethod* findDocMethod(const std::string& upper) {
    for (const DocMethod& m : docMethods())
        if (upper == m.upper) return &m;
    return nullptr;
}

} // namespace

TcsFr_Document::TcsFr_Document() { SetBounds(0, 0, 28, 28); }

// Defined here, where TcsDocument is a complete type: the header just forward-declares it, and the
// unique_ptr needs the full type to delete it.
TcsFr_Document::~TcsFr_Document() = default;

std::unique_ptr<qx::report::TfrView> TcsFr_Document::Clone() const {
    auto copy = std::make_unique<TcsFr_Document>();
    // Assigns the base-class part alone, since the copy constructor is deleted and doc_ cannot be
    // copied. The copy's doc_ stays empty, so two objects never share a document and the copy
    // makes its own on first use.
    static_cast<qx::report::TfrNonVisualControl&>(*copy) = static_cast<const qx::report::TfrNonVisualControl&>(*this);
    return copy;
}

TcsDocument* TcsFr_Document::Document() const {
    // While MainShop is null nothing is stored, so the next call tries again. Once made, the
    // document stays for the life of this object, which lets a row opened by one script call be
    // filled and saved by later ones. doc_ is mutable because a read through the const GetProperty
    // may be the first use. Ownership stays here; callers must not delete the pointer.
    if (!doc_ && MainShop) doc_ = std::make_unique<TcsDocument>(*MainShop);
    return doc_.get();
}

const std::vector<DocMethodDecl>& FrDocumentMethodDeclarations() {
    // Derived from docMethods, so a method that scripts can see is also one that CallMethod can
    // find. The list is static, which keeps the returned reference valid.
    static const std::vector<DocMethodDecl> list = [] {
        std::vector<DocMethodDecl> out;
        for (const DocMethod& m : docMethods()) out.push_back({m.upper, m.declaration});
        return out;
    }();
    return list;
}

bool TcsFr_Document::GetProperty(std::string_view name, Variant& value) const {
    // The base class is asked first, so a name it answers never reaches the table below.
    if (TfrNonVisualControl::GetProperty(name, value)) return true;
    const std::string n = qx::os::upperLatin(name);
    // Pointers to members let one lookup serve the money totals: "AllSumma20" becomes ALLSUMMA20,
    // finds &TcsDocument::AllSumma20 and reads that field of the current document. AllSummaV stays
    // outside the map because it is read as a floating-point number, not as Currency.
    static const std::map<std::string, Currency TcsDocument::*> totals = {
        {"ALLSUMMA", &TcsDocument::AllSumma},         {"ALLSUMMA_NAC", &TcsDocument::AllSumma_Nac},
        {"ALLSUMMANP", &TcsDocument::AllSummaNP},     {"ALLSUMMANDS", &TcsDocument::AllSummaNDS},
        {"ALLSUMMANDS10", &TcsDocument::AllSummaNDS10}, {"ALLSUMMANDS20", &TcsDocument::AllSummaNDS20},
        {"ALLSUMMA0", &TcsDocument::AllSumma0},       {"ALLSUMMA10", &TcsDocument::AllSumma10},
        {"ALLSUMMA20", &TcsDocument::AllSumma20},
    };
    // Even a plain read may create the document here. When there is none, each name below gives
    // the zero, false or empty value of its own type, so an expression in a template still gets
    // the type it expects.
    TcsDocument* d = Document();
    if (auto it = totals.find(n); it != totals.end()) value = Variant(d ? d->*(it->second) : Currency());
    else if (n == "ALLSUMMAV") value = Variant(d ? d->AllSummaV : 0.0);
    else if (n == "COUNTROW") value = Variant(d ? d->CountRow : 0);
    else if (n == "IDDOCUMENT") value = Variant(d ? d->IdDocument : 0);
    else if (n == "ISSIMPLEDOCUMENT") value = Variant(d ? d->IsSimpleDocument : false);
    else if (n == "DOCUMENTSTATE") value = Variant(d ? d->GetHeaderState() : 0);
    else if (n == "NOTE") value = Variant(d ? d->Note : std::string());
    else return false;
    return true;
}

bool TcsFr_Document::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    // These two names are taken before the base class sees them, the reverse of the order in
    // GetProperty. The totals are not accepted here and go on to the base class.
    if (n == "IDDOCUMENT" || n == "NOTE") {
        TcsDocument* d = Document();
        // With no document the name still counts as known: the value is dropped and true is
        // returned.
        if (!d) return true;
        if (n == "NOTE") d->Note = value.isEmpty() ? std::string() : value.toString();
        else d->SetIdDocument(static_cast<int>(VarToIntSafe(value)));
        return true;
    }
    return TfrNonVisualControl::SetProperty(name, value);
}

bool TcsFr_Document::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    // Emptied up front, so that a call that fails or finds no document does not leave the caller
    // with the value of an earlier one.
    result = Variant();
    const DocMethod* m = findDocMethod(qx::os::upperLatin(name));
    if (!m) return TfrNonVisualControl::CallMethod(name, args, result);
    TcsDocument* d = Document();
    // Returning true says that the name was recognised. The user has seen the reason, and the
    // result stays empty rather than False.
    if (!d) {
        ShowError("Документы недоступны: предприятие не открыто");
        return true;
    }
    try {
        result = m->run(*d, args);
    } catch (const std::exception& e) {
        // A database failure: the service took its transaction back; the
        // report's code sees the reason as after a refusal, and the run
        // stops with it.
        d->ErrorMessage = d->GetNote() + ": " + e.what();
        // A bare throw passes on the original exception with its own type, which throwing a copy
        // of e would lose.
        throw;
    }
    return true;
}

} // namespace qx::reports

namespace {

using qx::script::ClassInfo;

// Returns the common base type; the calls made on it are virtual and so reach the overrides of
// TcsFr_Document. A Variant that holds no report object ends in a script error instead of a null
// dereference.
qx::report::TfrObject& frDocumentOf(const Variant& self) {
    auto* o = qx::script::objectAs<qx::report::TfrObject>(self);
    if (!o) qx::script::raiseError("Объект отчета не существует", "EAccessViolation");
    return *o;
}

// Publishes TcsFr_Document to one script unit. The getter, the setter and the methods how a name
// to the object and hold no document logic, so the object alone decides what a name means.
class FrDocumentScriptModule : public qx::script::Module {
public:
    explicit FrDocumentScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        // The report classes have to be there before addClass, because the new class names TfrView
        // as its parent.
        qx::report::RegisterReportClasses(u);
        ClassInfo* c = u.addClass("TcsFr_Document", "TfrView");
        if (!c) return;
        // One getter serves every property, since the engine passes in the name. A name that
        // GetProperty refuses leaves v empty.
        auto get = [](const Variant& self, const ClassInfo*, const std::string& name) {
            Variant v;
            frDocumentOf(self).GetProperty(name, v);
            return v;
        };
        auto set = [](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
            frDocumentOf(self).SetProperty(name, value);
        };
        for (const char* p : {"AllSumma", "AllSumma_Nac", "AllSummaNP", "AllSummaNDS", "AllSummaNDS10", "AllSummaNDS20",
                              "AllSumma0", "AllSumma10", "AllSumma20"})
            u.addProperty(c, p, "Currency", get);
        u.addProperty(c, "AllSummaV", "Extended", get);
        u.addProperty(c, "CountRow", "Integer", get);
        // A setter goes with IdDocument and Note, the two names SetProperty handles itself; the
        // other properties here get a getter alone.
        u.addProperty(c, "IdDocument", "Integer", get, set);
        u.addProperty(c, "IsSimpleDocument", "Boolean", get);
        u.addProperty(c, "DocumentState", "Integer", get);
        u.addProperty(c, "Note", "String", get, set);
        for (const qx::reports::DocMethodDecl& m : qx::reports::FrDocumentMethodDeclarations()) {
            // The upper-case name is captured by value, because the lambda is called after the
            // loop and this constructor have ended.
            u.addMethod(c, m.Declaration,
                        [upper = m.Upper](const Variant& self, const ClassInfo*, const std::string&,
                                          std::vector<Variant>& a) {
                            Variant result;
                            frDocumentOf(self).CallMethod(upper, a, result);
                            return result;
                        });
        }
    }
};

} // namespace

// Hands over a factory, so each unit passed to it gets a module object of its own.
void RegisterFrDocumentScriptClass() {
    qx::script::registerModuleClass("TcsFr_Document", [](qx::script::Unit& u) -> std::unique_ptr<qx::script::Module> {
        return std::make_unique<FrDocumentScriptModule>(u);
    });
}
