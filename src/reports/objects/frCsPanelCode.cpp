/*
 * Puts code-entry panels on a report's dialog pages. Each object wraps one panel control, and
 * scripts, the stored XML and the designer all reach the same panel through named properties. Most
 * values live in the control itself, so the property, save and load methods read and write it
 * directly; the objects add the event scripts and a remembered table name. Two of the panels are
 * given database and table names and run enter and exit scripts. The other two borrow the table of
 * a data object in the report, found by its name and looked up again after loading.
 */
#include "reports/objects/frCsPanelCode.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csTable.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "reports/objects/frBDEDataset.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/PanelCode.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

using namespace qx::report;

namespace qx::reports {

namespace {

// Property names compared in capitals, Cyrillic letters folded too.
std::string pcUpper(std::string_view s) { return UpperCaseRus(s); }

// The table-name property of the code panel, with its Cyrillic "е".
const std::string& pcTableNameCyr() {
    // The two escaped bytes are the UTF-8 form of the Cyrillic letter. The name is folded once
    // here because callers compare it with names already folded by pcUpper. On screen it looks
    // like "TABLENAME", but the two strings differ, so each needs its own test.
    static const std::string name = UpperCaseRus("Tabl\xD0\xB5Name");
    return name;
}

// The script of a new object, also used by LoadScripts when the stored object has no script node.
const std::vector<std::string>& pcNewScript() {
    static const std::vector<std::string> lines{"begin", "", "end"};
    return lines;
}

std::vector<std::string> pcLines(const char* text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text ? text : "");
    while (std::getline(in, line)) {
        // Text with CR LF breaks leaves a CR at the end of each line, which would otherwise become
        // part of the script. Empty or null text gives no lines at all, not one empty line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::string pcJoin(const std::vector<std::string>& lines) {
    std::string s;
    // The break goes before every line but the first, so {"begin", "", "end"} becomes
    // "begin\n\nend", which pcLines splits into the same three lines.
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

// Empty values are left out of the XML. Most loads read a missing attribute as an empty string, so
// such a value comes back unchanged.
void pcAttr(pugi::xml_node& node, const char* name, const std::string& value) {
    if (!value.empty()) node.append_attribute(name) = value.c_str();
}

TfrPropertyInfo pcChoices(const char* name, const std::vector<std::string>& values) {
    TfrPropertyInfo p{name, frdtEnum, {}, {}};
    // A choice's number is its position in the list: of two names the first gets 0, the second 1.
    for (size_t i = 0; i < values.size(); ++i) p.Choices.emplace_back(values[i], static_cast<int>(i));
    return p;
}

// Chains a handler after the one a control already has.
void pcChain(qx::ui::NotifyEvent& event, std::function<void()> then) {
    // The earlier handler is copied before the event is overwritten. The new handler holds that
    // copy by value; a reference to the event would make it call itself without end. The control's
    // own handling therefore still runs, and runs first.
    qx::ui::NotifyEvent before = event;
    event = [before, then](qx::ui::Component* sender) {
        if (before) before(sender);
        then();
    };
}

} // namespace

// ---- enter and exit scripts

TfrPanelEventScripts::TfrPanelEventScripts() : EnterScript(pcNewScript()), ExitScript(pcNewScript()) {}

// Both event scripts come through here from the panels' handlers. An object that belongs to no
// report runs nothing.
void TfrPanelEventScripts::RunEventScript(const std::vector<std::string>& lines) {
    // As the object's own script: the object is the current one, and the
    // dialog that is shown runs the lines.
    if (TfrReport* report = Report()) report->RunObjectLines(*this, &lines, lines);
}

void TfrPanelEventScripts::SaveScripts(pugi::xml_node& node) const {
    // Both nodes are written even for an empty script, which lets LoadScripts tell a script the
    // user emptied from one that was never stored.
    node.append_child("EnterScript").text().set(pcJoin(EnterScript).c_str());
    node.append_child("ExitScript").text().set(pcJoin(ExitScript).c_str());
}

void TfrPanelEventScripts::LoadScripts(const pugi::xml_node& node) {
    // The node's presence decides, not its text: a present but empty node gives a script without
    // lines, while a missing node gives the begin/end template.
    EnterScript = node.child("EnterScript") ? pcLines(node.child("EnterScript").text().get()) : pcNewScript();
    ExitScript = node.child("ExitScript") ? pcLines(node.child("ExitScript").text().get()) : pcNewScript();
}

void TfrPanelEventScripts::EditEnterScript(TfrDesigner& designer, TfrView& object) {
    // The designer passes any view; one without event scripts is left alone. The function needs no
    // object of its own, so the property lists can hold it as a plain editor callback.
    if (auto* self = dynamic_cast<TfrPanelEventScripts*>(&object)) EditEventLines(designer, object, self->EnterScript);
}

void TfrPanelEventScripts::EditExitScript(TfrDesigner& designer, TfrView& object) {
    if (auto* self = dynamic_cast<TfrPanelEventScripts*>(&object)) EditEventLines(designer, object, self->ExitScript);
}

// ---- TfrCsPanelCode

TfrCsPanelCode::TfrCsPanelCode() {
    auto panel = std::make_unique<TcsPanelCode>();
    panel->Transparent = false;
    // The reference is taken before the pointer is handed over. Moving a unique_ptr leaves the
    // panel at the same address, so the reference still works for the wiring below.
    TcsPanelCode& p = *panel;
    AttachControl(std::move(panel));
    SetBounds(0, 0, 185, 25);
    pcChain(p.CodeEdit()->OnEnter, [this] { RunEventScript(EnterScript); });
    pcChain(p.CodeEdit()->OnExit, [this] { RunEventScript(ExitScript); });
    // The exit script has two triggers, the edit losing focus and this callback of the panel, so
    // its lines may run more than once for one entry.
    p.AfterUserSetCode = [this](qx::ui::Component*) { RunEventScript(ExitScript); };
}

TfrCsPanelCode::~TfrCsPanelCode() {
    // The callback captures this object and uses its script lines, so it is taken off before they
    // are destroyed. Panel() dereferences the control, hence the test.
    if (Control()) Panel().AfterUserSetCode = nullptr;
}

// The cast relies on the constructor having attached a TcsPanelCode. The reference is not const,
// so const methods such as Save can call the panel's non-const members.
TcsPanelCode& TfrCsPanelCode::Panel() const { return static_cast<TcsPanelCode&>(*Control()); }

// Gives 0 both when no table or database is named and when the lookup throws, so a script reading
// the property never stops on it, but cannot tell the two cases apart either.
int TfrCsPanelCode::Id() const {
    const TcsPanelCode& p = Panel();
    if (p.TableName.empty() || p.DatabaseName.empty()) return 0;
    try {
        return p.GetIdValue();
    } catch (...) {
        return 0;
    }
}

void TfrCsPanelCode::SetId(int id) {
    TcsPanelCode& p = Panel();
    // The id is dropped, not remembered, while either name is missing. A script must set the
    // database and the table before the id.
    if (p.TableName.empty() || p.DatabaseName.empty()) return;
    try {
        p.SetIdValue(id);
    } catch (...) {
        // The panel shows no record; the script goes on.
    }
}

bool TfrCsPanelCode::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = pcUpper(name);
    TcsPanelCode& p = Panel();
    // Answered before the base class is asked, so a caption of its own can never hide the one the
    // panel shows.
    if (n == "CAPTION") {
        value = Variant(p.Caption());
        return true;
    }
    if (TfrStdControl::GetProperty(name, value)) return true;
    // From here on only names the base class does not know are left. The id is read through Id(),
    // which turns errors into 0.
    if (n == "CODELENGTH") value = Variant(static_cast<std::int64_t>(p.CodeLength()));
    else if (n == "CODETEXT") value = Variant(p.CodeText());
    else if (n == "DATABASENAME") value = Variant(p.DatabaseName);
    else if (n == "DEFAULTORDER") value = Variant(p.DefaultOrder);
    else if (n == "FIELDCODE") value = Variant(p.FieldCode());
    else if (n == "FIELDID") value = Variant(p.FieldId());
    else if (n == "FIELDNAME") value = Variant(p.FieldName());
    else if (n == "FILTERTEXT") value = Variant(p.FilterText());
    else if (n == pcTableNameCyr()) value = Variant(p.TableName);
    // The name in Latin letters is no property of this panel: scripts that
    // use it read nothing and set nothing, as they always have.
    else if (n == "TABLENAME") value = Variant();
    else if (n == "ID") value = Variant(static_cast<std::int64_t>(Id()));
    else if (n == "ISSIMPLECODE") value = Variant(p.isSimpleCode);
    else return false;
    return true;
}

// The order is the reverse of GetProperty: the panel's names come first and the base class gets
// only what is left. A name that neither knows returns false.
bool TfrCsPanelCode::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = pcUpper(name);
    TcsPanelCode& p = Panel();
    if (n == "CODELENGTH") p.SetCodeLength(static_cast<int>(value.toInt()));
    else if (n == "CODETEXT") p.SetCodeText(value.toString());
    else if (n == "DATABASENAME") p.DatabaseName = value.toString();
    else if (n == "DEFAULTORDER") p.DefaultOrder = value.toString();
    else if (n == "FIELDCODE") p.SetFieldCode(value.toString());
    else if (n == "FIELDID") p.SetFieldId(value.toString());
    else if (n == "FIELDNAME") p.SetFieldName(value.toString());
    else if (n == "FILTERTEXT") p.SetFilterText(value.toString());
    else if (n == pcTableNameCyr()) p.TableName = value.toString();
    else if (n == "TABLENAME") {
    }
    else if (n == "ID") SetId(static_cast<int>(value.toInt()));
    else if (n == "CAPTION") p.SetCaption(value.toString());
    else if (n == "ISSIMPLECODE") p.isSimpleCode = value.toBool();
    else {
        if (!TfrStdControl::SetProperty(name, value)) return false;
        // The base class has just stored the converted value in Enabled; the panel control has to
        // be told separately.
        if (n == "ENABLED") p.SetEnabled(Enabled);
    }
    return true;
}

void TfrCsPanelCode::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    TcsPanelCode& p = Panel();
    // Load uses this number to decide which later additions to trust. Raise it when an attribute
    // is added whose absence in older objects needs its own treatment.
    node.append_attribute("version") = 2;
    if (!p.Enabled()) node.append_attribute("panelEnabled") = false;
    // A length of 0 is not written, and Load ignores lengths that are not positive, so the panel
    // then keeps the length it was built with.
    if (p.CodeLength()) node.append_attribute("codeLength") = p.CodeLength();
    pcAttr(node, "codeText", p.CodeText());
    pcAttr(node, "databaseName", p.DatabaseName);
    pcAttr(node, "defaultOrder", p.DefaultOrder);
    pcAttr(node, "fieldId", p.FieldId());
    pcAttr(node, "fieldCode", p.FieldCode());
    pcAttr(node, "fieldName", p.FieldName());
    pcAttr(node, "filterText", p.FilterText());
    pcAttr(node, "tableName", p.TableName);
    if (const int id = p.GetIdValue()) node.append_attribute("id") = id;
    SaveScripts(node);
    pcAttr(node, "panelCaption", p.Caption());
    if (p.isSimpleCode) node.append_attribute("isSimpleCode") = true;
}

void TfrCsPanelCode::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    TcsPanelCode& p = Panel();
    // Older objects lack the caption (before 1) and the simple-code flag (before 2).
    const int version = node.attribute("version").as_int(2);
    p.SetEnabled(node.attribute("panelEnabled").as_bool(true));
    if (const int length = node.attribute("codeLength").as_int(0); length > 0) p.SetCodeLength(length);
    // The code is only read here and set further down, because looking it up needs the database,
    // table and field names that follow. Moving the assignment up would search with the settings
    // of before the load.
    const std::string code = node.attribute("codeText").as_string();
    p.DatabaseName = node.attribute("databaseName").as_string();
    p.DefaultOrder = node.attribute("defaultOrder").as_string();
    p.SetFieldId(node.attribute("fieldId").as_string());
    p.SetFieldCode(node.attribute("fieldCode").as_string());
    p.SetFieldName(node.attribute("fieldName").as_string());
    const std::string filter = node.attribute("filterText").as_string();
    p.TableName = node.attribute("tableName").as_string();
    p.SetFilterText(filter);
    // The stored code and record are looked up again; a panel without a
    // table has nothing to look into.
    if (!p.TableName.empty() && !p.DatabaseName.empty()) {
        p.SetCodeText(code);
        // The id comes after the code, so a stored record has the last word; without an id, or
        // with 0, the result of the code lookup stays. Errors of this lookup are swallowed by
        // SetId, leaving the load to go on.
        if (const int id = node.attribute("id").as_int(0)) SetId(id);
    }
    LoadScripts(node);
    // An object stored with version 1 gets its caption but not the simple-code flag; with version
    // 0 it gets neither, even if the attributes are there. A missing version counts as 2.
    p.SetCaption(version >= 1 ? node.attribute("panelCaption").as_string() : "");
    p.isSimpleCode = version >= 2 && node.attribute("isSimpleCode").as_bool(false);
}

void TfrCsPanelCode::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    const TcsPanelCode& p = Panel();
    list.push_back({"CodeLength", frdtInteger, {}, {}});
    list.push_back({"CodeText", frdtString, {}, {}});
    list.push_back(pcChoices("DataBaseName", DatabaseNameChoices(p.DatabaseName)));
    // The table name is listed with its Cyrillic letter because the designer's name has to match
    // the one GetProperty and SetProperty answer to. Spelled in Latin letters, the entry would
    // show nothing and store nothing.
    for (const char* n : {"DefaultOrder", "FieldCode", "FieldId", "FieldName", "FilterText", "Tabl\xD0\xB5Name"})
        list.push_back({n, frdtString, {}, {}});
    list.push_back({"Id", frdtInteger, {}, {}});
    list.push_back({"OnEnter", frdtHasEditor | frdtOneObject, {}, EditEnterScript});
    list.push_back({"OnExit", frdtHasEditor | frdtOneObject, {}, EditExitScript});
    list.push_back({"Caption", frdtString, {}, {}});
    list.push_back({"isSimpleCode", frdtBoolean, {}, {}});
}

// ---- TfrCsPanelFewCode

TfrCsPanelFewCode::TfrCsPanelFewCode() {
    auto panel = std::make_unique<TcsPanelFewCode>();
    panel->Transparent = false;
    TcsPanelFewCode& p = *panel;
    AttachControl(std::move(panel));
    SetBounds(0, 0, 185, 25);
    // As in the code panel, the object's scripts are chained behind the edit's own handlers, so
    // the panel's checks on entering and leaving still happen.
    pcChain(p.Edit()->OnEnter, [this] { RunEventScript(EnterScript); });
    pcChain(p.Edit()->OnExit, [this] { RunEventScript(ExitScript); });
    p.AfterUserSetCode = [this](qx::ui::Component*) { RunEventScript(ExitScript); };
}

TfrCsPanelFewCode::~TfrCsPanelFewCode() {
    // Taken off while the script lines still exist, as the callback runs them through this object.
    if (Control()) Panel().AfterUserSetCode = nullptr;
}

TcsPanelFewCode& TfrCsPanelFewCode::Panel() const { return static_cast<TcsPanelFewCode&>(*Control()); }

bool TfrCsPanelFewCode::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = pcUpper(name);
    TcsPanelFewCode& p = Panel();
    if (n == "CAPTION") {
        value = Variant(p.Caption());
        return true;
    }
    if (TfrStdControl::GetProperty(name, value)) return true;
    // Unlike in the code panel, the name in Latin letters is the real table property here, and the
    // Cyrillic spelling is unknown.
    if (n == "TABLENAME") value = Variant(p.TableName);
    else if (n == "FIELDCODE") value = Variant(p.FieldCode());
    else if (n == "FIELDNAME") value = Variant(p.FieldName());
    else if (n == "FILTERTEXT") value = Variant(p.FilterText());
    else if (n == "DATABASENAME") value = Variant(p.DatabaseName);
    else if (n == "DEFAULTORDER") value = Variant(p.DefaultOrder);
    else if (n == "FIELDID") value = Variant(p.GetFieldId());
    else if (n == "FIELDINS") value = Variant(p.GetFieldIns());
    else if (n == "LISTID") value = Variant(p.GetIdList());
    else return false;
    return true;
}

bool TfrCsPanelFewCode::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = pcUpper(name);
    TcsPanelFewCode& p = Panel();
    if (n == "TABLENAME") p.TableName = value.toString();
    else if (n == "FIELDCODE") p.SetFieldCode(value.toString());
    else if (n == "FIELDNAME") p.SetFieldName(value.toString());
    else if (n == "DEFAULTORDER") p.DefaultOrder = value.toString();
    else if (n == "DATABASENAME") p.DatabaseName = value.toString();
    else if (n == "FIELDID") p.SetFieldId(value.toString());
    else if (n == "FIELDINS") p.SetFieldIns(value.toString());
    else if (n == "FILTERTEXT") p.SetFilterText(value.toString());
    else if (n == "LISTID") p.SetIdList(value.toString());
    else if (n == "CAPTION") p.SetCaption(value.toString());
    else {
        if (!TfrStdControl::SetProperty(name, value)) return false;
        // Enabled has been updated by the base class at this point, and the control follows it.
        if (n == "ENABLED") p.SetEnabled(Enabled);
    }
    return true;
}

// The list of chosen ids is not written, so a selection lasts only as long as the object; the
// settings, scripts and caption are kept.
void TfrCsPanelFewCode::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    TcsPanelFewCode& p = Panel();
    node.append_attribute("version") = 1;
    if (!p.Enabled()) node.append_attribute("panelEnabled") = false;
    pcAttr(node, "databaseName", p.DatabaseName);
    pcAttr(node, "defaultOrder", p.DefaultOrder);
    pcAttr(node, "fieldId", p.GetFieldId());
    pcAttr(node, "fieldIns", p.GetFieldIns());
    pcAttr(node, "fieldCode", p.FieldCode());
    pcAttr(node, "fieldName", p.FieldName());
    pcAttr(node, "filterText", p.FilterText());
    pcAttr(node, "tableName", p.TableName);
    SaveScripts(node);
    pcAttr(node, "panelCaption", p.Caption());
}

void TfrCsPanelFewCode::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    TcsPanelFewCode& p = Panel();
    const int version = node.attribute("version").as_int(1);
    // Save writes this attribute only for a disabled panel, so its absence means enabled.
    p.SetEnabled(node.attribute("panelEnabled").as_bool(true));
    p.DatabaseName = node.attribute("databaseName").as_string();
    p.DefaultOrder = node.attribute("defaultOrder").as_string();
    p.SetFieldId(node.attribute("fieldId").as_string());
    p.SetFieldIns(node.attribute("fieldIns").as_string());
    p.SetFieldCode(node.attribute("fieldCode").as_string());
    p.SetFieldName(node.attribute("fieldName").as_string());
    p.SetFilterText(node.attribute("filterText").as_string());
    p.TableName = node.attribute("tableName").as_string();
    LoadScripts(node);
    // Only a stored version below 1 suppresses the caption; an object without a version counts as
    // 1 and keeps it.
    p.SetCaption(version >= 1 ? node.attribute("panelCaption").as_string() : "");
}

void TfrCsPanelFewCode::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back(pcChoices("DataBaseName", DatabaseNameChoices(Panel().DatabaseName)));
    // These names must stay among those SetProperty knows, since a value entered in the designer
    // is set by name.
    for (const char* n : {"DefaultOrder", "FieldCode", "FieldId", "FieldName", "FieldIns", "FilterText", "ListId",
                          "TableName"})
        list.push_back({n, frdtString, {}, {}});
    list.push_back({"OnEnter", frdtHasEditor | frdtOneObject, {}, EditEnterScript});
    list.push_back({"OnExit", frdtHasEditor | frdtOneObject, {}, EditExitScript});
}

// ---- TfrPanelCode and TfrPanelCode2

TfrPanelCode::TfrPanelCode() : TfrPanelCode(std::make_unique<TPanelCode>()) {}

// Shared by both panel classes: TfrPanelCode2 passes its own control type in and gets the same
// setup. The length 5 is also what Load assumes for a missing attribute, so such an object matches
// a new one.
TfrPanelCode::TfrPanelCode(std::unique_ptr<TPanelCode> panel) {
    panel->SetCodeLength(5);
    AttachControl(std::move(panel));
    SetBounds(0, 0, 185, 25);
}

TfrPanelCode::~TfrPanelCode() {
    // The table belongs to a data object of the report and is only borrowed, so the link is cut
    // before the control goes.
    if (Control()) Panel().SetTable(nullptr);
}

TPanelCode& TfrPanelCode::Panel() const { return static_cast<TPanelCode&>(*Control()); }

// Works backwards from the bound table: every page is searched for the data object that holds it,
// and that object's present name is returned. A data object renamed after the binding is thus
// reported under its new name. If no object holds the table, its own name is used; without a table
// the result is empty.
std::string TfrPanelCode::TableName() const {
    TcsTable* table = Panel().Table();
    if (!table) return {};
    if (TfrReport* report = Report())
        for (int i = 0; i < report->PageCount(); ++i)
            for (const auto& o : report->Page(i).Objects())
                if (auto* d = dynamic_cast<TfrBDEDataset*>(o.get()); d && d->Data() == table) return o->Name;
    return table->name();
}

void TfrPanelCode::SetTableName(std::string_view name) {
    tableName_ = std::string(name);
    // Only a table object over a local table can be read by code; any other
    // name leaves the panel without a table rather than failing the report.
    TfrBDEDataset* object = FindDataObject(Report(), name);
    // Null from either step, an unknown object or data that is not a TcsTable, unbinds the panel,
    // including from a table it had before.
    Panel().SetTable(object ? dynamic_cast<TcsTable*>(object->Data()) : nullptr);
}

bool TfrPanelCode::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = pcUpper(name);
    TPanelCode& p = Panel();
    if (n == "CAPTION") {
        value = Variant(p.caption());
        return true;
    }
    if (TfrStdControl::GetProperty(name, value)) return true;
    if (n == "TABLE") value = Variant(TableName());
    else if (n == "FIELDID") value = Variant(p.FieldId());
    else if (n == "FIELDNAME") value = Variant(p.FieldName());
    else if (n == "FIELDCODE") value = Variant(p.FieldCode());
    else if (n == "CODELENGTH") value = Variant(static_cast<std::int64_t>(p.CodeLength()));
    else if (n == "CODETEXT") value = Variant(p.CodeText());
    else if (n == "ID") {
        int id = 0;
        try {
            id = p.GetIdValue();
        } catch (...) {
            // A failed lookup reads as -1, where the TfrCsPanelCode object gives 0, so scripts
            // written for one panel cannot reuse the other's test unchanged.
            id = -1;
        }
        value = Variant(static_cast<std::int64_t>(id));
    } else return false;
    return true;
}

bool TfrPanelCode::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = pcUpper(name);
    TPanelCode& p = Panel();
    if (n == "TABLE") SetTableName(value.toString());
    else if (n == "FIELDID") p.SetFieldId(value.toString());
    else if (n == "FIELDNAME") p.SetFieldName(value.toString());
    else if (n == "FIELDCODE") p.SetFieldCode(value.toString());
    else if (n == "CODELENGTH") p.SetCodeLength(static_cast<int>(value.toInt()));
    else if (n == "CODETEXT") p.SetCodeText(value.toString());
    else if (n == "CAPTION") p.setCaption(value.toString());
    else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrPanelCode::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    TPanelCode& p = Panel();
    // The bound object's current name is preferred, the last requested one is the fallback. A
    // panel bound to "Table1", since renamed "Goods", saves "Goods"; one that asked for "Table9"
    // and found nothing saves "Table9", so the setting is not lost.
    const std::string table = TableName().empty() ? tableName_ : TableName();
    pcAttr(node, "table", table);
    pcAttr(node, "fieldId", p.FieldId());
    pcAttr(node, "fieldName", p.FieldName());
    pcAttr(node, "fieldCode", p.FieldCode());
    node.append_attribute("codeLength") = p.CodeLength();
    pcAttr(node, "panelCaption", p.caption());
}

void TfrPanelCode::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    TPanelCode& p = Panel();
    // The data object may not exist yet at this moment. The name is remembered in any case, and
    // AfterLoad repeats the search.
    SetTableName(node.attribute("table").as_string());
    p.SetFieldId(node.attribute("fieldId").as_string());
    p.SetFieldName(node.attribute("fieldName").as_string());
    p.SetFieldCode(node.attribute("fieldCode").as_string());
    p.SetCodeLength(node.attribute("codeLength").as_int(5));
    // A missing caption becomes a single blank here, not an empty string as in the two panels
    // above.
    p.setCaption(node.attribute("panelCaption").as_string(" "));
}

void TfrPanelCode::AfterLoad() {
    // The table object may stand after the panel on the page.
    SetTableName(tableName_);
    TfrStdControl::AfterLoad();
}

void TfrPanelCode::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back(pcChoices("Table", TfrBDEDataset::DatasetNames(Report(), nullptr)));
    for (const char* n : {"FieldId", "FieldName", "FieldCode"}) list.push_back({n, frdtString, {}, {}});
    list.push_back({"CodeLength", frdtInteger, {}, {}});
    list.push_back({"Caption", frdtString, {}, {}});
    list.push_back({"CodeText", frdtString, {}, {}});
    list.push_back({"Id", frdtInteger, {}, {}});
}

TfrPanelCode2::TfrPanelCode2() : TfrPanelCode(std::make_unique<TPanelCode2>()) {
    // The panel's focus runs the object's own script.
    pcChain(Panel().CodeEdit()->OnEnter, [this] { RunOwnScript(); });
}

// The cast holds because the only constructor shown hands a TPanelCode2 to the base class.
TPanelCode2& TfrPanelCode2::Panel2() const { return static_cast<TPanelCode2&>(Panel()); }

bool TfrPanelCode2::GetProperty(std::string_view name, Variant& value) const {
    // Reading asks the base class first, writing tries the two added names first; they must
    // therefore differ from every name the base class already answers to.
    if (TfrPanelCode::GetProperty(name, value)) return true;
    const std::string n = pcUpper(name);
    if (n == "FIELDCODE1") value = Variant(Panel2().FieldCode1);
    else if (n == "CODE1") value = Variant(Panel2().Code1);
    else return false;
    return true;
}

bool TfrPanelCode2::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = pcUpper(name);
    if (n == "FIELDCODE1") Panel2().FieldCode1 = value.toString();
    else if (n == "CODE1") Panel2().Code1 = value.toString();
    else return TfrPanelCode::SetProperty(name, value);
    return true;
}

void TfrPanelCode2::Save(pugi::xml_node& node) const {
    TfrPanelCode::Save(node);
    // Both values are written only when set, and Load clears them when the attributes are missing.
    pcAttr(node, "fieldCode1", Panel2().FieldCode1);
    pcAttr(node, "code1", Panel2().Code1);
}

void TfrPanelCode2::Load(const pugi::xml_node& node) {
    TfrPanelCode::Load(node);
    Panel2().FieldCode1 = node.attribute("fieldCode1").as_string();
    Panel2().Code1 = node.attribute("code1").as_string();
}

void TfrPanelCode2::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrPanelCode::DesignProperties(list);
    // The second code field and its code stand after the caption.
    auto at = std::find_if(list.begin(), list.end(), [](const TfrPropertyInfo& p) { return p.Name == "CodeText"; });
    // Inserting can move the vector's storage, so the old position is replaced by the returned one
    // before the next insert. The list then reads Caption, FieldCode1, Code1, CodeText; were
    // CodeText missing, both would go to the end.
    at = list.insert(at, {"FieldCode1", frdtString, {}, {}});
    list.insert(at + 1, {"Code1", frdtString, {}, {}});
    list.push_back({"OnEnter", frdtHasEditor | frdtOneObject, {}, [](TfrDesigner& d, TfrView& v) {
                        // The editor is looked up at the moment of the click, not when the list is
                        // built, and without one the click does nothing.
                        if (ObjectScriptEditor()) ObjectScriptEditor()(d, v);
                    }});
}

} // namespace qx::reports
