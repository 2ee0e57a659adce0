// The report manager's side of a running report: the common variables it
// fills, the report functions it answers itself and the clicks on objects of
// shown reports.

#include "reports/csReport.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "reports/PreviewListReport.h"
#include "reports/ReportClickMarkup.h"
#include "trade/core/Shop.h"
#include "ui/base/FormQuery.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The manager whose handlers the preview windows call: the one that ran
// the latest report.
TcsReport* eventsManager = nullptr;

// The window that was active when the latest run began.
qx::ui::Watch<qx::ui::Form>& rememberedForm() {
    // Built on the first call, so it does not depend on the order in which globals are
    // initialised. There is one watch for the whole program: RememberActiveForm writes it and the
    // close handler of the previews reads it, whichever manager ran the report.
    static qx::ui::Watch<qx::ui::Form> form;
    return form;
}

// Reads a report function's argument by position. An index past the end and an empty value both
// give an empty string, so a template may pass fewer arguments than the function looks at.
std::string textOf(const std::vector<Variant>& Args, size_t i) {
    if (i >= Args.size() || Args[i].isEmpty()) return {};
    return Args[i].asString();
}

// A sum as the money-in-words routine takes it: blanks dropped, a text that
// is no number counts as 0.
Currency moneyOf(const Variant& value) {
    std::string text = value.isEmpty() ? std::string() : value.asString();
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; });
    // A decimal comma becomes a point before either parser sees the text: "1 234,50" has lost its
    // blank above and arrives as "1234.50".
    for (char& c : text)
        if (c == ',') c = '.';
    // The exact parse goes first; the detour through a double serves only texts that
    // Currency::parse turns down.
    if (auto m = Currency::parse(text)) return *m;
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // The whole text must have been read: "12abc" stops at "a" and counts as 0, and so do
    // infinities and NaN. The test for an empty text is separate because strtod leaves end at the
    // terminator there, which would look like success.
    if (text.empty() || !end || *end != 0 || !std::isfinite(d)) return Currency();
    return Currency::fromDouble(d, RoundingRule::HalfAwayFromZero);
}

} // namespace

// The handlers are slots of the preview class, shared by its windows, so the latest manager to
// install takes over the clicks of windows opened earlier too. The lambdas capture no manager; the
// click handler finds the current one through eventsManager.
void TcsReport::installEventHandlers() {
    eventsManager = this;
    using qx::report::PreviewObjectEvent;
    using qx::report::TfrPreviewForm;
    TfrPreviewForm::ObjectClickHandler() = [](TfrPreviewForm& Form, const PreviewObjectEvent& Event) {
        if (eventsManager) eventsManager->onPreviewClick(Form, Event);
    };
    // Works without eventsManager: both hand tests are called without an instance and look at the
    // template object alone.
    TfrPreviewForm::ObjectHoverHandler() = [](TfrPreviewForm& Form, const PreviewObjectEvent& Event) {
        qx::report::TfrReport* source = Form.SourceReport();
        const qx::report::TfrView* object =
            source && Event.Object ? source->FindObject(Event.Object->name) : nullptr;
        if (!object) return qx::ui::cursor::Default;
        // From ReportType 10 up the click instruction is read from TagStr, below that from the
        // markup lines. onPreviewClick splits at the same bound, and the two must agree, or the
        // hand would show over objects that do not answer a click.
        const bool hand =
            source->ReportType >= 10 ? DoFR4MouseOverObject(*object) : DoMouseOverObject(*object);
        return hand ? qx::ui::cursor::HandPoint : qx::ui::cursor::Default;
    };
    TfrPreviewForm::CloseHandler() = [](TfrPreviewForm& Closing) {
        if (!MainShop || !MainShop->isReportActivateLastForm) return;
        // The remembered window can be the very preview being closed, when a report was started
        // from it, and showing it then would bring it back. A hidden window is left hidden.
        qx::ui::Form* form = rememberedForm().get();
        // Showing a visible window brings it to the front.
        if (form && form != &Closing && form->visible()) form->show();
    };
}

void TcsReport::releaseEventHandlers() {
    // Only the manager that installed last may clear the slots. If A installs and then B does, A's
    // release returns here and B's handlers stay in place.
    if (eventsManager != this) return;
    eventsManager = nullptr;
    qx::report::TfrPreviewForm::ObjectClickHandler() = {};
    qx::report::TfrPreviewForm::ObjectHoverHandler() = {};
    qx::report::TfrPreviewForm::CloseHandler() = {};
}

void TcsReport::RememberActiveForm() {
    // Has to run before the new preview opens, as DoFR4ClickObject does it; afterwards the active
    // window may be the preview itself.
    rememberedForm() = qx::ui::Watch<qx::ui::Form>(qx::ui::app().activeForm());
}

void TcsReport::installUserFunction(qx::report::TfrReport& Report) {
    // The report may live on in its window after this manager is gone.
    std::weak_ptr<int> alive = alive_;
    // The token is tested to the left of &&, so an expired one ends the call before the captured
    // manager is touched. The report then gets false, the same answer as for an unknown function
    // name.
    Report.OnUserFunction = [this, alive](const std::string& Name, std::vector<Variant>& Args, Variant& Value) {
        return !alive.expired() && DoUserFunction(Name, Args, Value);
    };
}

// ------------------------------------------------------------------ variables

int TcsReport::InitVariables() {
    installEventHandlers();
    const TDateTime today = TDateTime::today();
    // The floor drops the time of day: 45000.75 becomes 45000. Date1 and Date2 are plain numbers,
    // while Today is a date-typed value.
    ReportVariables().Set("Date1", Variant(std::floor(today.Value)));
    ReportVariables().Set("Date2", Variant(std::floor(today.Value)));
    ReportVariables().Set("Today", Variant::date(today, DatePart::Date));
    // Without a database only the three date variables exist, and CommonVariables is not queried.
    if (DataBaseName.empty()) return 3;
    ReportVariables().Set(DataBaseName, Variant(DataBaseName));
    int loaded = 0;
    const TSelectedRows rows = SelectRows(DataBaseName, "SELECT * FROM CommonVariables ORDER BY VarName");
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        // The table's rows are set after the built-in variables, so a row named like one of them
        // is written last. A row with a null or blank name is skipped and not counted; a null
        // value still creates the variable, as an empty string.
        const Variant& name = rows.Field(r, "VARNAME");
        const std::string n = name.isNull() ? std::string() : Trim(name.asString());
        if (n.empty()) continue;
        const Variant& value = rows.Field(r, "VARVALUE");
        ReportVariables().Set(n, Variant(value.isNull() ? std::string() : value.asString()));
        ++loaded;
    }
    // Counts the variables set: three dates, the database name and the rows taken. Twelve rows
    // with two blank names give 4 + 10 = 14.
    return 4 + loaded;
}

// ------------------------------------------------------------------ report functions

bool TcsReport::DoUserFunction(const std::string& Name, std::vector<Variant>& Args, Variant& Result) {
    // The result tells whether the name is one of the functions answered here, not whether the
    // call succeeded: failures caught in the query functions go to the error log and still return
    // true. Folding the name lets a template write it in any case.
    const std::string name = UpperCaseRus(Name);
    if (name == "QUERYPARAM") {
        try {
            TcsQuery* q = FindFormQuery(textOf(Args, 0));
            if (!q) {
                Result = Variant(std::string());
                return true;
            }
            const qx::db::Param* p = q->ParamByName(textOf(Args, 1));
            // A null parameter gives an empty string. When the query has no such parameter, or the
            // lookup throws, Result keeps the value it came in with.
            if (p) Result = Variant(p->value.isNull() ? std::string() : p->value.asString());
        } catch (const std::exception& e) {
            WriteErrorLog("QUERYPARAM: " + std::string(e.what()));
        }
        return true;
    }
    if (name == "CREATECROSSQUERY") {
        // The statement is taken as written: its quoted literals stay.
        crossQuery_.reset();
        // One query is kept between calls and shared by the three cross functions: this one
        // prepares it, SETCSQUERYCROSSPARAM fills its parameters and GETCSQUERYCROSSFIELDVALUE
        // opens and reads it. Creating another replaces it, and the old one is already destroyed
        // by the reset above.
        crossQuery_ = std::make_unique<TcsQuery>();
        try {
            crossQuery_->SetDatabaseName(textOf(Args, 0));
            crossQuery_->SetSqlText(textOf(Args, 1));
            crossQuery_->Prepare();
        } catch (const std::exception& e) {
            WriteErrorLog("CREATECROSSQUERY: " + std::string(e.what()));
        }
        return true;
    }
    if (name == "SETCSQUERYCROSSPARAM") {
        try {
            if (crossQuery_) {
                // Closing makes the next read run the query with the new value. Set 5, read, set
                // 6, read: without the close the second read would find the query active and
                // return the row fetched for 5.
                if (crossQuery_->active()) crossQuery_->close();
                if (qx::db::Param* p = crossQuery_->ParamByName(Trim(textOf(Args, 0))))
                    p->set(Args.size() > 1 ? Args[1] : Variant::null());
                else
                    WriteErrorLog("SETCSQUERYCROSSPARAM: нет параметра " + textOf(Args, 0));
            }
        } catch (const std::exception& e) {
            WriteErrorLog("SETCSQUERYCROSSPARAM: " + std::string(e.what()));
        }
        return true;
    }
    if (name == "GETCSQUERYCROSSFIELDVALUE") {
        try {
            if (crossQuery_) {
                // Opened on the first read, so several parameters can be set beforehand and
                // several fields read from one opening. Nothing here moves to another row.
                if (!crossQuery_->active()) crossQuery_->open();
                Result = crossQuery_->fieldByName(Trim(textOf(Args, 0))).value();
            }
        } catch (const std::exception& e) {
            WriteErrorLog("GETCSQUERYCROSSFIELDVALUE: " + std::string(e.what()));
        }
        return true;
    }
    if (name == "SUMWORD") {
        // Without an argument an empty value goes through moneyOf, so the answer is zero in words.
        Result = Variant(MoneyInWords(moneyOf(Args.empty() ? Variant() : Args[0])));
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ clicks

void TcsReport::onPreviewClick(qx::report::TfrPreviewForm& Form, const qx::report::PreviewObjectEvent& Event) {
    // The markup is the template's: the window's report holds the objects
    // as designed (a combined preview has no template and no markup).
    qx::report::TfrReport* source = Form.SourceReport();
    if (!source || !Event.Object) return;
    const qx::report::TfrView* object = source->FindObject(Event.Object->name);
    if (!object) return;
    // The click may open a report that replaces this window's report in
    // the manager; the object's text is read first.
    if (source->ReportType >= 10) DoFR4ClickObject(*object);
    else DoObjectClick(*object);
}

bool TcsReport::DoMouseOverObject(const qx::report::TfrView& Object) { return ClickMarkupShowsHand(Object); }

bool TcsReport::DoFR4MouseOverObject(const qx::report::TfrView& Object) {
    // Only a substring test, cheap enough for mouse movement. The tag is parsed on the click, so a
    // tag with this word but no positive report id shows the hand and then opens nothing.
    return Object.TagStr.find("SHOWREPORT") != std::string::npos;
}

void TcsReport::DoObjectClick(const qx::report::TfrView& Object) {
    const TReportClickMarkup m = ParseClickMarkup(ClickMarkupLines(Object));
    // The variables are set before anything is started, so that the report or script opened below
    // finds them. They are set even when the markup names nothing to open.
    for (const auto& [name, value] : m.Variables) ReportVariables().Set(name, Variant(value));
    // At most one target is started, in this order: template file, script id, script name, report
    // id. Markup holding both a file and report id 12 opens the file only.
    if (!m.NewReportFile.empty()) {
        openTemplateFromClick(m.NewReportFile);
    } else if (m.ScriptId > 0) {
        if (onRunScript) onRunScript(m.ScriptId);
    } else if (!m.ScriptName.empty()) {
        runScriptByName(m.ScriptName);
    } else if (m.ReportId > 0) {
        OpenReportById(m.ReportId);
    }
}

void TcsReport::DoFR4ClickObject(const qx::report::TfrView& Object) {
    const TShowReportTag tag = ParseShowReportTag(Object.TagStr);
    // Unlike DoObjectClick, a tag without a report leaves the variables untouched.
    if (tag.ReportId <= 0) return;
    // Both layers read the one list of report variables.
    for (const auto& [name, value] : tag.Variables) ReportVariables().Set(name, Variant(value));
    RememberActiveForm();
    OpenReportById(tag.ReportId);
}

void TcsReport::runScriptByName(const std::string& Name) {
    const std::string db = DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName;
    const TSelectedRows rows = SelectRows(db, "SELECT Id FROM ListScripts WHERE Upper(Name) = Upper(:Name)",
                                          {{"Name", Variant(Name)}});
    // No row and a null id both become 0, which sends the search on to the second, wider lookup.
    int id = rows.Rows.empty() || rows.Field(0, "ID").isNull() ? 0 : int(rows.Field(0, "ID").asInt64());
    if (id <= 0) {
        // The server folds only Latin letters under some collations: the
        // names are compared once more as the program folds them.
        const TSelectedRows all = SelectRows(db, "SELECT Id, Name FROM ListScripts WHERE Name IS NOT NULL");
        // Stops at the first match with a positive id. The names are not null here because the
        // statement filters them, but the id still needs its own test.
        for (size_t r = 0; r < all.Rows.size() && id <= 0; ++r)
            if (UpperCaseRus(all.Field(r, "NAME").asString()) == UpperCaseRus(Name) && !all.Field(r, "ID").isNull())
                id = int(all.Field(r, "ID").asInt64());
    }
    if (id <= 0) {
        ShowError("Скрипт с именем \"" + Name + "\" не найден");
        return;
    }
    if (onRunScript) onRunScript(id);
}
