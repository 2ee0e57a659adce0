// The script class TcsDocument: a script makes one with
// TcsDocument.Create(nil), works on a document through its properties and
// methods and frees it.
//
//   var D: TcsDocument; Err: String;
//   begin
//     D := TcsDocument.Create(nil);
//     if D.NewMovesDocument(7) then begin
//       D.SetHeaderValue('CodeSpr2', '0012');
//       if not D.SaveDocument then ShowMessage(D.ErrorMessage);
//     end;
//     D.Free;
//   end.

#include "documents/csDocument.h"

#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "trade/core/Shop.h"

#include <functional>
#include <map>

namespace {

using qx::script::ClassInfo;
using Args = std::vector<Variant>;
using qx::script::toBool;
using qx::script::toInt;
using qx::script::toMoney;
using qx::script::toText;

// Every property and method call comes through here to turn the script value into the document
// behind it. A value with no TcsDocument behind it raises a script exception of class
// EAccessViolation; raiseError must not return, or the null pointer would be dereferenced.
TcsDocument& self(const Variant& v) {
    auto* d = qx::script::objectAs<TcsDocument>(v);
    if (!d) qx::script::raiseError("Объект документа не создан", "EAccessViolation");
    return *d;
}

// A missing argument throws std::out_of_range from at(); the script integer is narrowed to int.
int argInt(const Args& a, size_t i) { return static_cast<int>(toInt(a.at(i))); }

// The properties: a getter and a setter each, compared by the upper-cased name.
struct Property {
    // Points to a string literal in the table, so it stays valid after the table itself is gone.
    const char* name;
    const char* type;
    // Both functions take the document as an argument and hold none, so one entry serves all
    // document objects.
    std::function<Variant(TcsDocument&)> get;
    // Must be callable even for a value that scripts may only read, since the module registers a
    // setter for each property; DocumentState therefore has an empty one.
    std::function<void(TcsDocument&, const Variant&)> set;
};

// Builds the entry for a Currency member. The lambdas capture the pointer to the member, not a
// document, and the field is picked at call time, so the AllSumma entry reads and writes AllSumma
// of whichever document the script uses.
Property money(const char* name, Currency TcsDocument::*member) {
    return {name, "Currency", [member](TcsDocument& d) { return Variant(d.*member); },
            [member](TcsDocument& d, const Variant& v) { d.*member = toMoney(v); }};
}

std::vector<Property> properties() {
    // Several entries do more than read and write a field. IdDocument is set through
    // SetIdDocument, DocumentState comes from GetHeaderState and an assignment to it is silently
    // ignored, and Note is read through GetNote but written straight to the field. Values assigned
    // to the other properties are converted to the member's type on the way.
    return {
        money("AllSumma", &TcsDocument::AllSumma),
        money("AllSumma_Nac", &TcsDocument::AllSumma_Nac),
        money("AllSummaNP", &TcsDocument::AllSummaNP),
        money("AllSummaNDS", &TcsDocument::AllSummaNDS),
        money("AllSummaNDS10", &TcsDocument::AllSummaNDS10),
        money("AllSummaNDS18", &TcsDocument::AllSummaNDS18),
        money("AllSummaNDS20", &TcsDocument::AllSummaNDS20),
        money("AllSumma0", &TcsDocument::AllSumma0),
        money("AllSumma10", &TcsDocument::AllSumma10),
        money("AllSumma18", &TcsDocument::AllSumma18),
        money("AllSumma20", &TcsDocument::AllSumma20),
        {"AllSummaV", "Real", [](TcsDocument& d) { return Variant(d.AllSummaV); },
         [](TcsDocument& d, const Variant& v) { d.AllSummaV = qx::script::toFloat(v); }},
        {"CountRow", "Integer", [](TcsDocument& d) { return Variant(d.CountRow); },
         [](TcsDocument& d, const Variant& v) { d.CountRow = static_cast<int>(toInt(v)); }},
        {"LocalTableName", "String", [](TcsDocument& d) { return Variant(d.LocalTableName); },
         [](TcsDocument& d, const Variant& v) { d.LocalTableName = toText(v); }},
        {"DocumentState", "Integer", [](TcsDocument& d) { return Variant(d.GetHeaderState()); },
         [](TcsDocument&, const Variant&) {}},
        {"IdDocument", "Integer", [](TcsDocument& d) { return Variant(d.IdDocument); },
         [](TcsDocument& d, const Variant& v) { d.SetIdDocument(static_cast<int>(toInt(v))); }},
        {"IsSimpleDocument", "Boolean", [](TcsDocument& d) { return Variant(d.IsSimpleDocument); },
         [](TcsDocument& d, const Variant& v) { d.IsSimpleDocument = toBool(v); }},
        {"DoShowMessage", "Boolean", [](TcsDocument& d) { return Variant(d.DoShowMessage); },
         [](TcsDocument& d, const Variant& v) { d.DoShowMessage = toBool(v); }},
        {"ErrorMessage", "String", [](TcsDocument& d) { return Variant(d.ErrorMessage); },
         [](TcsDocument& d, const Variant& v) { d.ErrorMessage = toText(v); }},
        {"Note", "String", [](TcsDocument& d) { return Variant(d.GetNote()); },
         [](TcsDocument& d, const Variant& v) { d.Note = toText(v); }},
    };
}

using Method = std::function<Variant(TcsDocument&, Args&)>;

// The methods by their declarations; the engine hands the upper-cased name
// and the arguments in declaration order, and writes var arguments back.
std::vector<std::pair<const char*, Method>> methods() {
    // Captured by copy in the table below: b is a local of this function, while the lambdas live
    // on in the script unit.
    auto b = [](bool v) { return Variant(v); };
    // Each declaration is the signature scripts see, and its lambda picks arguments by position,
    // so a change to one needs the same change in the other. A procedure returns an empty Variant.
    // RecalcNalog and RecalcNalog2 share one native method whose second argument is the reverse of
    // IgnoreDateActual: RecalcNalog(1) does the same as RecalcNalog2(1, False).
    return {
        {"procedure Clear", [](TcsDocument& d, Args&) { d.Clear(); return Variant(); }},
        {"function NewSimpleDocument : Boolean", [b](TcsDocument& d, Args&) { return b(d.NewSimpleDocument()); }},
        {"function NewMovesDocument(IdMoves: Integer) : Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.NewMovesDocument(argInt(a, 0))); }},
        {"function EditDocument : Boolean", [b](TcsDocument& d, Args&) { return b(d.EditDocument()); }},
        {"function SaveDocument : Boolean", [b](TcsDocument& d, Args&) { return b(d.SaveDocument()); }},
        {"function ChangeStatus0 : Boolean", [b](TcsDocument& d, Args&) { return b(d.ChangeStatus0()); }},
        {"function ChangeStatus1 : Boolean", [b](TcsDocument& d, Args&) { return b(d.ChangeStatus1()); }},
        {"function ChangeStatus2 : Boolean", [b](TcsDocument& d, Args&) { return b(d.ChangeStatus2()); }},
        {"function DeleteDoc : Boolean", [b](TcsDocument& d, Args&) { return b(d.DeleteDoc()); }},
        {"function GetHeaderValue(FieldName : String) : Variant",
         [](TcsDocument& d, Args& a) { return d.GetHeaderValue(toText(a.at(0))); }},
        {"procedure SetHeaderValue(FieldName : String; FieldValue : Variant)",
         [](TcsDocument& d, Args& a) {
             // The value goes on as a Variant without conversion, so the document decides how to
             // store it in the field.
             d.SetHeaderValue(toText(a.at(0)), a.at(1));
             return Variant();
         }},
        {"function CheckDocument(var ErrorMessage : String) : Boolean",
         [b](TcsDocument& d, Args& a) {
             // The native method fills a std::string, while the script's variable is a Variant, so
             // a local string stands between them. What the variable held before the call is not
             // read.
             std::string text;
             const bool ok = d.CheckDocument(text);
             // Written back whatever the result, so text left from an earlier check is replaced on
             // success as well.
             a.at(0) = Variant(text);
             return b(ok);
         }},
        {"function CalcNumDoc: String", [](TcsDocument& d, Args&) { return Variant(d.CalcNumDoc()); }},
        {"function CalcN_Sf: String", [](TcsDocument& d, Args&) { return Variant(d.CalcN_Sf()); }},
        {"function RecalcNalog(DoUpdateSumma : Integer) : Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.RecalcNalog(argInt(a, 0), true)); }},
        {"function RecalcNalog2(DoUpdateSumma : Integer; IgnoreDateActual: Boolean) : Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.RecalcNalog(argInt(a, 0), !toBool(a.at(1)))); }},
        {"function CalcItogSummaByRow : Boolean", [b](TcsDocument& d, Args&) { return b(d.CalcItogSummaByRow()); }},
        {"function CreateLocalTable : Boolean", [b](TcsDocument& d, Args&) { return b(d.CreateLocalTable()); }},
        {"function DeleteLocalTable : Boolean", [b](TcsDocument& d, Args&) { return b(d.DeleteLocalTable()); }},
        {"function ClearLocalTable : Boolean", [b](TcsDocument& d, Args&) { return b(d.ClearLocalTable()); }},
        {"function FindDocRowByIdRow(IdRow: Integer): Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.FindDocRowByIdRow(argInt(a, 0))); }},
        {"function FindDocRowByIdLabel(IdLabel: Integer): Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.FindDocRowByIdLabel(argInt(a, 0))); }},
        {"function FindDocRowByCodeLabel(CodeLabel: String): Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.FindDocRowByCodeLabel(toText(a.at(0)))); }},
        {"function SelectFirstRow : Boolean", [b](TcsDocument& d, Args&) { return b(d.SelectFirstRow()); }},
        {"function SelectNextRow : Boolean", [b](TcsDocument& d, Args&) { return b(d.SelectNextRow()); }},
        {"function SelectLastRow : Boolean", [b](TcsDocument& d, Args&) { return b(d.SelectLastRow()); }},
        {"function EditCurrentRow: Boolean", [b](TcsDocument& d, Args&) { return b(d.EditCurrentRow()); }},
        {"function NewDocRow: Integer", [](TcsDocument& d, Args&) { return Variant(d.NewDocRow()); }},
        {"function SaveCurrentRow : Boolean", [b](TcsDocument& d, Args&) { return b(d.SaveCurrentRow()); }},
        {"function DeleteCurrentRow : Boolean", [b](TcsDocument& d, Args&) { return b(d.DeleteCurrentRow()); }},
        {"function CalcDiscount(ListIdRow: String; FieldCena: String; PercentSkidka: Currency): Boolean",
         [b](TcsDocument& d, Args& a) {
             return b(d.CalcDiscount(toText(a.at(0)), toText(a.at(1)), toMoney(a.at(2))));
         }},
        {"function GetCurrentRowValue(FieldName: String): Variant",
         [](TcsDocument& d, Args& a) { return d.GetCurrentRowValue(toText(a.at(0))); }},
        {"procedure SetCurrentRowValue(FieldName: String; FieldValue: Variant)",
         [](TcsDocument& d, Args& a) {
             d.SetCurrentRowValue(toText(a.at(0)), a.at(1));
             return Variant();
         }},
        {"function CopyDocumentFrom(IdDocSource: Integer): Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.CopyDocumentFrom(argInt(a, 0))); }},
        {"function CopyHeaderFrom(IdDocSource: Integer): Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.CopyHeaderFrom(argInt(a, 0))); }},
        {"function CopyDocRowFrom(IdDocSource: Integer): Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.CopyDocRowFrom(argInt(a, 0))); }},
        {"function InteractiveShowDocument(DocState: Integer; IdMovesForNew: Integer; IdType1ForNew, IdType2ForNew: "
         "Integer): Boolean",
         [b](TcsDocument& d, Args& a) {
             // IdType1ForNew and IdType2ForNew share one type in the declaration but are two
             // arguments, so the positions run from 0 to 3.
             return b(d.InteractiveShowDocument(argInt(a, 0), argInt(a, 1), argInt(a, 2), argInt(a, 3)));
         }},
        {"function InteractiveViewDocument: Boolean",
         [b](TcsDocument& d, Args&) { return b(d.InteractiveViewDocument()); }},
        {"function InteractiveEditDocument: Boolean",
         [b](TcsDocument& d, Args&) { return b(d.InteractiveEditDocument()); }},
        {"function InteractiveNewDocument(IdMoves: Integer; IdType1, IdType2: Integer): Boolean",
         [b](TcsDocument& d, Args& a) {
             return b(d.InteractiveNewDocument(argInt(a, 0), argInt(a, 1), argInt(a, 2)));
         }},
        {"function CheckCanUserDocRow(DoCancelIfEditState: Boolean): Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.CheckCanUserDocRow(toBool(a.at(0)))); }},
        {"function ReadDocRow(IdDocSource: Integer): Boolean",
         [b](TcsDocument& d, Args& a) { return b(d.ReadDocRow(argInt(a, 0))); }},
        {"function RecalcNalogByRowInLocal : Boolean",
         [b](TcsDocument& d, Args&) { return b(d.RecalcNalogByRowInLocal()); }},
        {"function SaveDocRow(var ErrorMessage: String) : Boolean",
         [b](TcsDocument& d, Args& a) {
             // Same exchange as in CheckDocument: a local string is filled, then replaces the
             // script's variable on success and on failure.
             std::string text;
             const bool ok = d.SaveDocRow(text);
             a.at(0) = Variant(text);
             return b(ok);
         }},
        {"function CheckDocRow(var ErrorMessage: String) : Boolean",
         [b](TcsDocument& d, Args& a) {
             // The call must finish before text is copied back, hence the result is kept in ok
             // first.
             std::string text;
             const bool ok = d.CheckDocRow(text);
             a.at(0) = Variant(text);
             return b(ok);
         }},
    };
}

// Puts the TcsDocument class into one script unit. All the work is done in the constructor, and
// the object has no fields of its own; the lambdas it registers do not refer to it.
class DocumentScriptModule : public qx::script::Module {
public:
    explicit DocumentScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        ClassInfo* c = u.addClass("TcsDocument", "TComponent");
        // With no class to attach to, the module stays empty and the unit gets neither constructor
        // nor members.
        if (!c) return;
        u.addConstructor(c, "constructor Create(AOwner: TComponent)",
                         [](const Variant&, const ClassInfo*, const std::string&, Args&) {
                             // Checked when a script calls Create and not at registration, so the
                             // class can be registered before the trade object exists.
                             if (!MainShop) qx::script::raiseError("Документы недоступны: нет объекта торговли");
                             // The AOwner argument is not used. The new document works on the
                             // shared MainShop, and ownership passes to the script object through
                             // the unique_ptr. The two names repeat those given to addClass.
                             return qx::script::ownedObject(std::make_unique<TcsDocument>(*MainShop), "TcsDocument",
                                                            "TComponent");
                         });
        for (Property& p : properties()) {
            // The vector from properties() dies with the loop, so the functions are copied and the
            // lambdas capture the copies by value.
            auto get = p.get;
            auto set = p.set;
            u.addProperty(
                c, p.name, p.type,
                [get](const Variant& s, const ClassInfo*, const std::string&) { return get(self(s)); },
                [set](const Variant& s, const ClassInfo*, const std::string&, const Variant& v) { set(self(s), v); });
        }
        for (auto& [declaration, method] : methods()) {
            Method m = method;
            // Args are passed by reference all the way, which is what lets a method change a var
            // argument for the engine to write back.
            u.addMethod(c, declaration, [m](const Variant& s, const ClassInfo*, const std::string&, Args& a) {
                return m(self(s), a);
            });
        }
    }
};

} // namespace

void RegisterDocumentScriptClass() {
    // Registers a factory only; the class is built when the factory is called with a unit.
    qx::script::registerModuleClass(
        "TcsDocument", [](qx::script::Unit& u) { return std::make_unique<DocumentScriptModule>(u); });
}
