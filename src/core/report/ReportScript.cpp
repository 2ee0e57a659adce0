/*
 * Puts a report's pages, named objects, datasets and library functions before the script engine
 * under their names, then compiles and runs the scripts kept in report objects. The host's
 * constructor fills its unit with classes, objects and functions; datasets join later, just before
 * a compile, since a script's names are resolved there. Check compiles a text for an editor and
 * reports where it fails, while RunLines keeps a compiled script per key and executes it again on
 * later calls. Both wrap a bare list of statements into a program first. The unit holds plain
 * pointers into the report, so the report has to outlive the host.
 */
#include "core/report/ReportScript.h"

#include "core/report/Report.h"
#include "core/report/ReportDialog.h"

#include "core/data/qxQuery.h"
#include "platform/db/ClientDataSet.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Reflection.h"
#include "core/script/OptionalArguments.h"
#include "core/script/Script.h"
#include "core/data/ScriptTimeLimits.h"
#include "core/script/ScriptError.h"
#include "core/script/ScriptObjects.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qx::report {

namespace {

// The first line that isn't blank decides: its leading letters come back in capitals, so "  var x:
// Integer;" gives "VAR". Text with nothing but blanks gives an empty word.
std::string firstWord(const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
        // "\r" counts as blank, so lines kept with Windows line ends are judged the same way.
        size_t b = l.find_first_not_of(" \t\r");
        if (b == std::string::npos) continue;
        size_t e = b;
        while (e < l.size() && std::isalpha(static_cast<unsigned char>(l[e]))) ++e;
        return qx::os::upperLatin(l.substr(b, e - b));
    }
    return {};
}

} // namespace

void RegisterReportClasses(qx::script::Unit& unit) {
    using namespace qx::script;
    // One getter and one setter serve all the properties declared below, since the engine passes
    // the property's name along. A value that holds no TfrObject reads as an empty Variant, and
    // writing to it does nothing.
    auto getter = [](const Variant& self, const ClassInfo*, const std::string& name) {
        Variant v;
        if (auto* o = objectAs<TfrObject>(self)) o->GetProperty(name, v);
        return v;
    };
    auto setter = [](const Variant& self, const ClassInfo*, const std::string& name, const Variant& value) {
        if (auto* o = objectAs<TfrObject>(self)) o->SetProperty(name, value);
    };
    auto props = [&](ClassInfo* cls, std::initializer_list<std::pair<const char*, const char*>> list) {
        // A null class means the unit already had it, and its properties are then left as they
        // are. This makes a second registration on the same unit harmless.
        if (!cls) return;
        for (const auto& [name, type] : list) unit.addProperty(cls, name, type, getter, setter);
    };
    // Classes go in base first, because addClass names the parent: TfrObject before TfrView, and
    // TfrView before the memo, band and control classes.
    ClassInfo* object = unit.findClass("TfrObject") ? nullptr : unit.addClass("TfrObject", "TObject");
    props(object, {{"Name", "String"}});
    ClassInfo* view = unit.findClass("TfrView") ? nullptr : unit.addClass("TfrView", "TfrObject");
    props(view, {{"Left", "Extended"},
                 {"Top", "Extended"},
                 {"Width", "Extended"},
                 {"Height", "Extended"},
                 {"Visible", "Boolean"},
                 {"Memo", "String"},
                 {"Text", "String"},
                 {"FillColor", "Integer"},
                 {"FrameTyp", "Integer"},
                 {"FrameWidth", "Extended"},
                 {"Stretched", "Boolean"},
                 {"Tag", "Integer"},
                 {"TagStr", "String"}});
    ClassInfo* memo = unit.findClass("TfrMemoView") ? nullptr : unit.addClass("TfrMemoView", "TfrView");
    props(memo, {{"FontName", "String"},
                 {"FontSize", "Extended"},
                 {"FontBold", "Boolean"},
                 {"FontItalic", "Boolean"},
                 {"FontColor", "Integer"},
                 {"Alignment", "Integer"},
                 {"WordWrap", "Boolean"},
                 {"HideZeros", "Boolean"},
                 {"Format", "String"}});
    ClassInfo* band = unit.findClass("TfrBandView") ? nullptr : unit.addClass("TfrBandView", "TfrView");
    props(band, {{"DataSet", "String"},
                 {"GroupCondition", "String"},
                 {"ChildBand", "String"},
                 {"KeepTogether", "Boolean"},
                 {"NewPageAfter", "Boolean"}});
    // Dialog controls: what the user enters and what a script may change.
    ClassInfo* control = unit.findClass("TfrControl") ? nullptr : unit.addClass("TfrControl", "TfrView");
    props(control, {{"Enabled", "Boolean"},
                    {"Caption", "String"},
                    {"Checked", "Boolean"},
                    {"ItemIndex", "Integer"},
                    {"Items", "String"},
                    {"Date", "String"},
                    {"ModalResult", "Integer"}});
    ClassInfo* page = unit.findClass("TfrPage") ? nullptr : unit.addClass("TfrPage", "TfrObject");
    props(page, {{"Width", "Extended"},
                 {"Height", "Extended"},
                 {"Caption", "String"},
                 {"Visible", "Boolean"},
                 {"ModalResult", "Integer"}});
}

namespace {

// The properties and methods a report object answers itself (GetProperty,
// SetProperty, CallMethod), for the members no script class of its kind
// declares: a page script reaches every object the palette places as
// report expressions do, csCube1.LOADFROMDATABASE as much as Memo1.Visible.
class ReportObjectReflector : public qx::script::Reflector {
public:
    // False means the object isn't a report object or doesn't know the name, so the caller can
    // tell "no such property" from an empty value.
    bool get(const Variant& object, const std::string& name, Variant& out) override {
        auto* o = qx::script::objectAs<TfrObject>(object);
        return o && o->GetProperty(name, out);
    }
    bool set(const Variant& object, const std::string& name, const Variant& value) override {
        auto* o = qx::script::objectAs<TfrObject>(object);
        return o && o->SetProperty(name, value);
    }
    bool call(const Variant& object, const std::string& name, std::vector<Variant>& args, Variant& out) override {
        auto* o = qx::script::objectAs<TfrObject>(object);
        if (!o) return false;
        try {
            return o->CallMethod(name, args, out);
        } catch (const ReportError& e) {
            // A report error raised inside a method is passed on as the engine's own kind of
            // error, with its text kept.
            qx::script::raiseError(e.what());
        }
    }
};

} // namespace

// The order matters for equal names: pages and objects are entered before the library functions,
// which give way to names already found.
ReportScriptHost::ReportScriptHost(TfrReport& report) : report_(report), unit_(&qx::script::globalUnit()) {
    // The static makes the reflector go in once per process, however many reports create a host;
    // without it each host would add another.
    static const bool reflecting = [] {
        qx::script::addReflector(std::make_shared<ReportObjectReflector>());
        return true;
    }();
    (void)reflecting;
    RegisterReportClasses(unit_);
    for (int i = 0; i < report.PageCount(); ++i) {
        TfrPage& p = report.Page(i);
        // Pages are numbered from 1 for scripts: the page at index 0 is PAGE1.
        unit_.addObject("PAGE" + std::to_string(i + 1), qx::script::hostObject(&p, "TfrPage", "TfrObject"));
        for (const auto& o : p.Objects()) {
            // Of several objects with the same name the first one met keeps it. findLocal looks at
            // this report's unit alone, so an object may bear a name that the global unit also
            // has.
            if (o->Name.empty() || unit_.findLocal(o->Name)) continue;
            unit_.addObject(o->Name, qx::script::hostObject(o.get(), o->ClassName(), o->ScriptBase()));
        }
    }
    AddLibraryFunctions();
    // A dialog page's script ends its page with ModalResult := mrCancel (or mrOk).
    modalResult_ = unit_.addVariable("ModalResult", "Integer", Variant(static_cast<std::int64_t>(0)));
}

// Reading also clears the value, so the result that ended one dialog page can't end the next one
// too. 0 means that no script has set it.
int ReportScriptHost::TakeModalResult() {
    if (!modalResult_ || !modalResult_->cell) return 0;
    const int r = static_cast<int>(modalResult_->cell->toInt());
    *modalResult_->cell = Variant(static_cast<std::int64_t>(0));
    return r;
}

ReportScriptHost::~ReportScriptHost() = default;

namespace {
// The most arguments a script can write in a call to a library function; each of them is declared
// optional.
constexpr int kLibraryArguments = 8;
} // namespace

void ReportScriptHost::AddLibraryFunctions() {
    // The report functions of the libraries, called as the report's
    // expressions call them. A name the script engine has itself (Delete,
    // Insert, Chr ...) stays the engine's, which scripts are written for.
    const std::string params = qx::script::OptionalVariantParams(kLibraryArguments);
    for (const std::string& name : frFunctionNames()) {
        // The name becomes part of a declaration the engine parses, so anything but letters,
        // digits and underscores, or a leading digit, keeps a function out.
        const bool identifier = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                                std::all_of(name.begin(), name.end(), [](char c) {
                                    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                                });
        if (!identifier || unit_.find(name)) continue;
        // The function captures the report itself and not the host.
        TfrReport* report = &report_;
        unit_.addFunction("function " + name + "(" + params + "): Variant",
                          [report, name](const Variant&, const qx::script::ClassInfo*, const std::string&,
                                         std::vector<Variant>& args) {
                              // Trimmed on a copy: the declaration has eight parameters, but a
                              // call written with two should reach the report with two, as it
                              // would from an expression.
                              std::vector<Variant> given = args;
                              qx::script::DropUnwrittenArguments(given);
                              Variant value;
                              if (!report->CallFunction(name, given, value))
                                  throw ReportError("Функция " + name + " не найдена");
                              return value;
                          });
    }
}

// May be called repeatedly: the class and names already present are skipped, so each call adds
// just the datasets that have become available since.
void ReportScriptHost::AddDatasets() {
    // The report's datasets are datasets of the script engine that also
    // write their changes back: ApplyUpdates posts a pending edit and sends
    // the change log of a query to its database.
    if (!unit_.findClass("TfrScriptDataSet"))
        if (qx::script::ClassInfo* cls = unit_.addClass("TfrScriptDataSet", "TDataSet"))
            unit_.addMethod(cls, "procedure ApplyUpdates",
                            [](const Variant& self, const qx::script::ClassInfo*, const std::string&,
                               std::vector<Variant>&) {
                                qx::db::DataSet* d = qx::script::dataSetOf(self);
                                // The lines below use d without another test and count on
                                // raiseError not returning.
                                if (!d) qx::script::raiseError("Набор данных не существует");
                                // The edit in progress is posted first; otherwise its changes
                                // would not yet be among those sent.
                                if (d->editing()) d->post();
                                // A dataset of neither kind gets the post alone.
                                if (auto* q = dynamic_cast<TqxQuery*>(d)) q->ApplyUpdates();
                                else if (auto* c = dynamic_cast<qx::db::ClientDataSet*>(d)) c->applyUpdates();
                                return Variant();
                            });
    for (TfrDataset* ds : report_.Datasets()) {
        if (ds->Name.empty() || unit_.findLocal(ds->Name)) continue;
        // A dataset with nothing behind it yet is passed over and gets another chance before the
        // next compile.
        if (qx::db::DataSet* data = ds->DataSet())
            unit_.addObject(ds->Name, qx::script::dataSetRef(data, "TfrScriptDataSet"));
    }
}

namespace {
// A text opening with one of these words is taken as a complete program and must bring its own
// "end."; any other is treated as bare statements.
bool wholeScript(const std::vector<std::string>& lines) {
    const std::string word = firstWord(lines);
    return word == "BEGIN" || word == "VAR" || word == "PROCEDURE" || word == "FUNCTION";
}
} // namespace

// Works on a script of its own, so nothing is executed and the scripts kept for RunLines stay
// untouched. Message, Line and Column are written only when it returns false.
bool ReportScriptHost::Check(const std::vector<std::string>& Lines, std::string& Message, int& Line, int& Column) {
    const bool whole = wholeScript(Lines);
    // The added "begin" takes exactly one line, which the error position has to give back below.
    std::string text = whole ? "" : "begin\n";
    for (const auto& l : Lines) text += l + "\n";
    if (!whole) text += "end.\n";
    qx::script::Script s(&unit_);
    s.setText(text);
    AddDatasets();
    if (s.compile()) return true;
    Message = s.errorMessage();
    const std::string& pos = s.errorPos();
    Line = std::atoi(pos.c_str()) - (whole ? 0 : 1);
    const size_t colon = pos.find(':');
    Column = colon == std::string::npos ? 1 : std::atoi(pos.c_str() + colon + 1);
    if (Line < 1) Line = 1;
    if (Line > static_cast<int>(Lines.size())) Line = static_cast<int>(std::max<size_t>(1, Lines.size()));
    return false;
}

// The view's address is the key, so two objects with equal names still have separate scripts.
void ReportScriptHost::Run(TfrView& view) { RunLines(&view, view.Name, view.Script); }

void ReportScriptHost::RunLines(const void* Key, const std::string& Name, const std::vector<std::string>& Lines) {
    // Lines are read on the first run for a Key; later runs go straight to execute with the script
    // compiled then.
    auto& slot = scripts_[Key];
    const auto fail = [&](const std::string& message) {
        throw ReportError("Ошибка в скрипте объекта " + Name + ": " + message);
    };
    try {
        if (!slot) {
            slot = std::make_unique<qx::script::Script>(&unit_);
            const std::string word = firstWord(Lines);
            const bool whole = word == "BEGIN" || word == "VAR" || word == "PROCEDURE" || word == "FUNCTION";
            std::string text = whole ? "" : "begin\n";
            for (const auto& l : Lines) text += l + "\n";
            if (!whole) text += "end.\n";
            slot->setText(text);
            AddDatasets();
            if (!slot->compile()) fail(slot->errorMessage() + " (" + slot->errorPos() + ")");
            // The limit and the means to stop are set once and stay with the kept script for its
            // later runs.
            slot->setTimeLimit(ScriptTimeLimit(ScriptHostKind::Report));
            LetPersonStopScript(*slot);
        }
        slot->execute();
        // A stopped script is recognised after execute has returned, and timedOut picks the
        // wording for it.
        if (slot->terminated()) fail(ScriptStoppedMessage(ScriptHostKind::Report, slot->timedOut()));
    } catch (const ReportError&) {
        // Passed on unchanged, as fail has already put the object's name in front; going through
        // fail again would name it twice.
        throw;
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

} // namespace qx::report
