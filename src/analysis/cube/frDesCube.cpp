/*
 * Puts a cube on a report page and ties it to the report's datasets, template, designer and
 * scripts. Most settings live on the shared cube or its grid, the rest in fields here, and
 * properties, Save and Load all reach the same places. A dataset is kept by name and looked up
 * among the page objects, so Load may only record the name and AfterLoad binds it again once the
 * other objects exist. The stored active flag builds nothing by itself: BeforeRun, or setting
 * Active in a running report, passes it to activate, which refreshes the lookup tables before
 * building.
 */
#include "analysis/cube/frDesCube.h"

#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportDesign.h"
#include "platform/db/DataSet.h"
#include "platform/os/TextCase.h"
#include "ui/base/InfoMemo.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

using namespace qx::olap;
using qx::report::TfrPropertyInfo;

namespace {

// Property and method names are compared in this form, so a script may write them in any Latin
// letter case; the literals they are compared with must be upper case.
std::string upper(std::string_view s) { return qx::os::upperLatin(s); }

// Every data object of the report's pages with its dataset.
std::vector<std::pair<std::string, qx::db::DataSet*>> reportDataSets(const qx::report::TfrReport* report) {
    // Pairs come in page order, then object order, and the pointers are borrowed from the objects.
    // An object without a dataset is left out, two objects on one dataset give two pairs, and no
    // report gives an empty list.
    std::vector<std::pair<std::string, qx::db::DataSet*>> out;
    if (!report) return out;
    for (int p = 0; p < report->PageCount(); ++p)
        for (const auto& o : report->Page(p).Objects())
            if (auto* d = dynamic_cast<qx::report::TfrDataComponent*>(o.get()))
                if (qx::db::DataSet* ds = d->ComponentDataSet()) out.emplace_back(o->Name, ds);
    return out;
}

// The layout of the object's record: 4 and later read the same fields, the
// item count from 5 on.
constexpr int kRecordVersion = 5;

// In these three lists the number is the stored value, not the position: ltFunction stands first
// but means 1. The values must agree with the constants set in the constructor and with the
// conversions in GetProperty, SetProperty, Save and Load.
const std::vector<std::pair<std::string, int>> kLookupChoices{{"lvException", 1}, {"lvIgnoreSumValue", 0}};
const std::vector<std::pair<std::string, int>> kStyleChoices{{"vsNormal", 0}, {"vsXP", 1}};
const std::vector<std::pair<std::string, int>> kLevelChoices{{"ltFunction", 1}, {"ltSubFunction", 2}, {"ltSummary", 0}};

} // namespace

// The cube exists from construction on, so the other methods use cube_ without a null check.
TfrDesCube::TfrDesCube() : cube_(TcsCube::Create()) {
    qx::report::TfrVariables& consts = qx::report::frVariables();
    // These become variables common to all reports, so a script can write GridVisualStyle as vsXP
    // instead of 1. Each new object sets the same values again.
    const std::pair<const char*, int> names[] = {{"lvException", 1}, {"lvIgnoreSumValue", 0}, {"ltFunction", 1},
                                                 {"ltSubFunction", 2}, {"ltSummary", 0},         {"vsNormal", 0},
                                                 {"vsXP", 1}};
    for (auto [name, value] : names) consts.Set(name, Variant(value));
    // The same default that Load takes for a missing GridWordWrap.
    cube_->Grid()->Visual.WordWrap = true;
}

// Releases only this object's share: a cube handed out through CubeHolder lives on as long as
// somebody holds it.
TfrDesCube::~TfrDesCube() = default;

// Copies through the template record, so a setting missing from Save or Load is also lost in a
// copy. The copy gets its own cube with the schemas but without the loaded data. If it has no
// report yet, its dataset stays unbound and only the name is carried over.
std::unique_ptr<qx::report::TfrView> TfrDesCube::Clone() const {
    auto copy = std::make_unique<TfrDesCube>();
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Object");
    Save(node);
    copy->Load(node);
    return copy;
}

// The match ignores Latin letter case and the first object with the name wins. Null means an empty
// name, no report, or no such object with a dataset.
qx::db::DataSet* TfrDesCube::findDataSet(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& [n, ds] : reportDataSets(Report()))
        if (qx::os::sameTextLatin(n, name)) return ds;
    return nullptr;
}

// Searches by pointer rather than by the remembered name, so an object renamed in the designer is
// reported, and saved, under its new name. The remembered name answers when nothing is bound or
// the bound dataset is not on the report's pages.
std::string TfrDesCube::DataSetName() const {
    qx::db::DataSet* ds = cube_->DataSet() ? cube_->DataSet() : cube_->SavedDataSet;
    if (!ds) return dataSetName_;
    for (const auto& [n, d] : reportDataSets(Report()))
        if (d == ds) return n;
    return dataSetName_;
}

void TfrDesCube::SetDataSetName(const std::string& name) {
    // Kept even when the lookup below fails, since that is what lets AfterLoad try again after the
    // remaining objects are loaded.
    dataSetName_ = name;
    qx::db::DataSet* ds = findDataSet(name);
    cube_->SetDataSet(ds);
    // Both pointers are set together: DataSet is the current binding and SavedDataSet the one
    // activate and LOADFROMDATABASE restore it from. An unknown name clears both.
    cube_->SavedDataSet = ds;
}

std::vector<std::string> TfrDesCube::DataSetNames() const {
    std::vector<std::string> names;
    for (const auto& [n, ds] : reportDataSets(Report())) names.push_back(n);
    // Sorted because DesignProperties numbers the choices by their position here.
    std::sort(names.begin(), names.end());
    return names;
}

// Rebuilds the list from scratch, so objects added, removed or renamed since the last call are
// taken into account. Callers run it right before building or editing. The cube's own dataset is
// skipped; with none bound, every dataset is listed.
void TfrDesCube::RefreshDimDataSets() {
    cube_->DimDataSetList.clear();
    qx::db::DataSet* own = cube_->DataSet() ? cube_->DataSet() : cube_->SavedDataSet;
    for (const auto& [n, ds] : reportDataSets(Report()))
        if (ds != own) cube_->DimDataSetList.emplace_back(n, ds);
}

// Builds the cube and turns a failure into a message box, so callers see no standard exception and
// must look at the result instead.
bool TfrDesCube::activate() {
    RefreshDimDataSets();
    try {
        // The cube may have let go of its dataset while the saved one is still known; it has to be
        // back before the build starts.
        if (!cube_->DataSet() && cube_->SavedDataSet) cube_->SetDataSet(cube_->SavedDataSet);
        cube_->SetActive(true);
    } catch (const std::exception& e) {
        ShowCubeErrorBox(e.what());
    }
    // Asks the cube instead of assuming success, so the answer is also right after a caught error.
    return cube_->Active();
}

// The base class is asked first, so a name it knows never reaches the chain below. False tells the
// caller that the name is unknown. ACTIVE tells whether the cube is built now, while Save writes
// the stored flag active_.
bool TfrDesCube::GetProperty(std::string_view name, Variant& value) const {
    if (TfrNonVisualControl::GetProperty(name, value)) return true;
    const std::string n = upper(name);
    const THierCubeGrid& g = *cube_->Grid();
    if (n == "ACTIVE") value = Variant(cube_->Active());
    else if (n == "FILENAME") value = Variant(std::string());
    else if (n == "DATASET") value = Variant(DataSetName());
    else if (n == "SHOWPROGRESSBAR") value = Variant(cube_->ShowProgressBar);
    else if (n == "LOOKUPHASNTTHEVALUE") value = Variant(std::int64_t{cube_->LookupHasntTheValue == TLookupHasntTheValue::lvException ? 1 : 0});
    else if (n == "GRIDDEFAULTCOLWIDTH") value = Variant(std::int64_t{GridDefaultColWidth});
    else if (n == "GRIDEDITABLE") value = Variant(GridEditable);
    else if (n == "GRIDPIVOTWIDTH") value = Variant(std::int64_t{GridPivotWidth});
    else if (n == "GRIDPIVOTVISIBLE") value = Variant(GridPivotVisible);
    else if (n == "GRIDSHOWPIVOTBUTTON") value = Variant(GridShowPivotButton);
    else if (n == "GRIDSHOWDIMENSIONSETTINGS") value = Variant(GridShowDimensionSettings);
    else if (n == "GRIDSHOWEXTRAATTRIBUTES") value = Variant(GridShowExtraAttributes);
    else if (n == "GRIDSHOWSUMMARYSETTINGS") value = Variant(GridShowSummarySettings);
    else if (n == "GRIDWORDWRAP") value = Variant(g.Visual.WordWrap);
    else if (n == "GRIDVISUALSTYLE") value = Variant(std::int64_t{g.Visual.XPStyle ? 1 : 0});
    else if (n == "GRIDLOWESTSUBLEVELNODE") value = Variant(std::int64_t{GridLowestSubLevelNode});
    else if (n == "ADDCALCFIELDS") value = Variant(cube_->AddCalcFields);
    else if (n == "CUBEDESCRIPTION") value = Variant(cube_->CubeDescription);
    else if (n == "GRIDSHOWITEMSCOUNTINLEVEL") value = Variant(cube_->ShowCountInLevel());
    else if (n == "MAP") value = Variant(cube_->Map());
    else if (n == "SUMMARYMAP") value = Variant(cube_->SummaryMap);
    else return false;
    return true;
}

// Mirrors GetProperty, base class first. Settings go straight to the cube, its grid or the fields,
// without a rebuild, apart from ACTIVE in a running report.
bool TfrDesCube::SetProperty(std::string_view name, const Variant& value) {
    if (TfrNonVisualControl::SetProperty(name, value)) return true;
    const std::string n = upper(name);
    THierCubeGrid& g = *cube_->Grid();
    auto flag = [&] { return value.asBoolOr(false); };
    auto number = [&] { return static_cast<int>(value.asIntOr(0)); };
    if (n == "ACTIVE") {
        // Only a running report builds the cube.
        active_ = flag();
        if (Report() && Report()->Running()) {
            if (active_) activate();
            else cube_->SetActive(false);
        }
    } else if (n == "DATASET") SetDataSetName(value.asString());
    else if (n == "SHOWPROGRESSBAR") cube_->ShowProgressBar = flag();
    else if (n == "LOOKUPHASNTTHEVALUE")
        cube_->LookupHasntTheValue = number() == 1 ? TLookupHasntTheValue::lvException : TLookupHasntTheValue::lvIgnoreSumValue;
    else if (n == "GRIDDEFAULTCOLWIDTH") GridDefaultColWidth = number();
    else if (n == "GRIDEDITABLE") GridEditable = flag();
    else if (n == "GRIDPIVOTWIDTH") GridPivotWidth = number();
    else if (n == "GRIDPIVOTVISIBLE") GridPivotVisible = flag();
    else if (n == "GRIDSHOWPIVOTBUTTON") GridShowPivotButton = flag();
    else if (n == "GRIDSHOWDIMENSIONSETTINGS") GridShowDimensionSettings = flag();
    else if (n == "GRIDSHOWEXTRAATTRIBUTES") GridShowExtraAttributes = flag();
    else if (n == "GRIDSHOWSUMMARYSETTINGS") GridShowSummarySettings = flag();
    else if (n == "GRIDWORDWRAP") {
        // The grid's layout depends on wrapping, so it has to be told of the change.
        g.Visual.WordWrap = flag();
        g.LayoutChanged();
    } else if (n == "GRIDVISUALSTYLE") g.Visual.XPStyle = number() == 1;
    else if (n == "GRIDLOWESTSUBLEVELNODE") GridLowestSubLevelNode = std::clamp(number(), 0, 2);
    else if (n == "ADDCALCFIELDS") cube_->AddCalcFields = flag();
    else if (n == "CUBEDESCRIPTION") cube_->CubeDescription = value.asString();
    else if (n == "GRIDSHOWITEMSCOUNTINLEVEL") cube_->SetShowCountInLevel(flag());
    else if (n == "MAP") cube_->SetMap(value.asString());
    else if (n == "SUMMARYMAP") cube_->SummaryMap = value.asString();
    else return false;
    return true;
}

// Unlike the properties, the names here are tried before the base class, which gets whatever is
// left.
bool TfrDesCube::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    const std::string n = upper(name);
    // A text argument is first calculated as a report expression, so a script can pass a variable
    // or a formula holding the file name. Without arguments the name is empty.
    auto fileArg = [&]() -> std::string {
        if (args.empty()) return {};
        if (Report() && args[0].isText()) {
            try {
                return Report()->Calc(args[0].toString()).asString();
            } catch (const std::exception&) {
                return args[0].asString();  // a name that is no expression is the name itself
            }
        }
        return args[0].asString();
    };
    if (n == "LOADFROMDATABASE") {
        RefreshDimDataSets();
        // The order matters: bind the source, make its date fields, open it, read the dimension
        // schema, then the summary schema, and only then load the records. A standard exception in
        // any of these steps ends in a message box and a false result.
        try {
            if (!cube_->DataSet() && cube_->SavedDataSet) cube_->SetDataSet(cube_->SavedDataSet);
            // The stored schema names the source's fields and the date parts
            // made of its dates: both exist only once the source was opened
            // (a query of the report is still closed when its dialog runs).
            if (qx::db::DataSet* source = cube_->DataSet(); source && !cube_->Map().empty()) {
                // An empty DateFieldNames means the date fields were not made yet; the test keeps
                // a second call from making them again.
                if (cube_->AddCalcFields && cube_->DateFieldNames.empty()) cube_->BuildDateField();
                if (!source->active()) source->open();
            }
            // An empty schema is skipped, leaving what the cube already has.
            if (!cube_->Map().empty()) cube_->LoadMapFromXML(cube_->Map());
            if (!cube_->SummaryMap.empty()) cube_->LoadSummaryFromXML(cube_->SummaryMap);
            result = Variant(cube_->LoadCubeFromDatabase());
        } catch (const std::exception& e) {
            ShowCubeErrorBox(e.what());
            result = Variant(false);
        }
    } else if (n == "LOADFROMFILE") {
        result = Variant(cube_->LoadCubeFromFile(fileArg()));
    } else if (n == "SAVETOFILE") {
        result = Variant(cube_->SaveCubeToFile(fileArg()));
    } else if (n == "SHOWCUBE") {
        qx::report::TfrReport* report = Report();
        // The report's own progress display is off while the cube is shown. The old value is put
        // back on both ways out, after a normal return and before an exception is passed on.
        const bool progress = report ? report->ShowProgress : false;
        if (report) report->ShowProgress = false;
        // Started from the designer the cube shows modally.
        if (report && report->DesignMode) cube_->isShowInModal = true;
        bool shown = false;
        try {
            shown = cube_->ShowCube();
        } catch (...) {
            if (report) report->ShowProgress = progress;
            throw;
        }
        if (report) report->ShowProgress = progress;
        result = Variant(shown);
    } else if (n == "EDITDIMENSIONMAP") {
        RefreshDimDataSets();
        result = Variant(cube_->EditDimensionsMap());
    } else if (n == "ACTIVATE") {
        // Builds even when the stored active flag is false, and leaves that flag as it is.
        result = Variant(activate());
    } else {
        return TfrNonVisualControl::CallMethod(name, args, result);
    }
    return true;
}

// Writes the record that Load reads back and Clone copies through; a new setting needs a line in
// both, with a default in Load for templates that lack it.
void TfrDesCube::Save(pugi::xml_node& node) const {
    TfrNonVisualControl::Save(node);
    node.append_attribute("version") = kRecordVersion;
    node.append_attribute("Active") = active_;
    // The name is looked up afresh, so a renamed dataset object is stored under its current name.
    node.append_attribute("DataSet") = DataSetName().c_str();
    node.append_attribute("ShowProgressBar") = cube_->ShowProgressBar;
    node.append_attribute("LookupHasntTheValue") = cube_->LookupHasntTheValue == TLookupHasntTheValue::lvException ? 1 : 0;
    node.append_attribute("GridDefaultColWidth") = GridDefaultColWidth;
    node.append_attribute("GridEditable") = GridEditable;
    node.append_attribute("GridPivotWidth") = GridPivotWidth;
    node.append_attribute("GridPivotVisible") = GridPivotVisible;
    node.append_attribute("GridShowPivotButton") = GridShowPivotButton;
    node.append_attribute("GridShowDimensionSettings") = GridShowDimensionSettings;
    node.append_attribute("GridShowExtraAttributes") = GridShowExtraAttributes;
    node.append_attribute("GridShowSummarySettings") = GridShowSummarySettings;
    node.append_attribute("GridWordWrap") = cube_->Grid()->Visual.WordWrap;
    node.append_attribute("GridVisualStyle") = cube_->Grid()->Visual.XPStyle ? 1 : 0;
    node.append_attribute("GridLowestSubLevelNode") = GridLowestSubLevelNode;
    node.append_attribute("AddCalcFields") = cube_->AddCalcFields;
    node.append_attribute("CubeDescription") = cube_->CubeDescription.c_str();
    node.append_attribute("GridShowItemsCountInLevel") = cube_->ShowCountInLevel();
    // Schemas are child texts, written only when there is one; Load treats a missing child as no
    // schema.
    if (!cube_->Map().empty()) node.append_child("Map").text() = cube_->Map().c_str();
    if (!cube_->SummaryMap.empty()) node.append_child("SummaryMap").text() = cube_->SummaryMap.c_str();
}

// Each attribute has a default, so a record that lacks some still loads.
void TfrDesCube::Load(const pugi::xml_node& node) {
    TfrNonVisualControl::Load(node);
    // A record of the old layout is said and left: the object keeps its defaults.
    if (pugi::xml_attribute v = node.attribute("version"); v && v.as_int() <= 3) {
        ShowMessage("Отчет создан в старой версии");
        return;
    }
    // Binds at once if the dataset's object is already there; otherwise just the name is kept for
    // AfterLoad.
    SetDataSetName(node.attribute("DataSet").as_string());
    cube_->ShowProgressBar = node.attribute("ShowProgressBar").as_bool(false);
    cube_->LookupHasntTheValue =
        node.attribute("LookupHasntTheValue").as_int(0) == 1 ? TLookupHasntTheValue::lvException : TLookupHasntTheValue::lvIgnoreSumValue;
    GridDefaultColWidth = node.attribute("GridDefaultColWidth").as_int(100);
    GridEditable = node.attribute("GridEditable").as_bool(false);
    GridPivotWidth = node.attribute("GridPivotWidth").as_int(150);
    GridPivotVisible = node.attribute("GridPivotVisible").as_bool(true);
    GridShowPivotButton = node.attribute("GridShowPivotButton").as_bool(true);
    GridShowDimensionSettings = node.attribute("GridShowDimensionSettings").as_bool(true);
    GridShowExtraAttributes = node.attribute("GridShowExtraAttributes").as_bool(false);
    GridShowSummarySettings = node.attribute("GridShowSummarySettings").as_bool(true);
    cube_->Grid()->Visual.WordWrap = node.attribute("GridWordWrap").as_bool(true);
    cube_->Grid()->Visual.XPStyle = node.attribute("GridVisualStyle").as_int(1) == 1;
    // The same limits as in SetProperty, so a stored 5 is read as 2.
    GridLowestSubLevelNode = std::clamp(node.attribute("GridLowestSubLevelNode").as_int(2), 0, 2);
    cube_->AddCalcFields = node.attribute("AddCalcFields").as_bool(false);
    cube_->CubeDescription = node.attribute("CubeDescription").as_string();
    // The item count is taken from version 5 on: a version 4 record gives false even if the
    // attribute is present.
    cube_->SetShowCountInLevel(node.attribute("version").as_int(kRecordVersion) > 4 &&
                               node.attribute("GridShowItemsCountInLevel").as_bool(false));
    // A schema text is one line ended by CR LF (its own line breaks are
    // character references): the template's reader turned that end into a LF.
    auto schemaText = [](std::string t) {
        // Only a bare LF at the very end gets a CR before it: "abc\n" becomes "abc\r\n", while
        // "abc\r\n", "abc" and an empty text stay as they are. Line breaks inside the text are not
        // touched.
        if (t.size() >= 1 && t.back() == '\n' && (t.size() < 2 || t[t.size() - 2] != '\r')) t.insert(t.size() - 1, "\r");
        return t;
    };
    const std::string map = schemaText(node.child("Map").text().as_string());
    // An empty text does not clear a schema the cube already holds.
    if (!map.empty()) cube_->SetMap(map);
    const std::string summary = schemaText(node.child("SummaryMap").text().as_string());
    if (!summary.empty()) cube_->SummaryMap = summary;
    // Applied last, when the report runs.
    active_ = node.attribute("Active").as_bool(false);
}

// Runs the lookup again with the name that Load kept, now that the report's objects are loaded.
void TfrDesCube::AfterLoad() {
    // The dataset may stand after the cube on the page.
    SetDataSetName(dataSetName_);
    if (qx::db::DataSet* ds = cube_->DataSet()) {
        TcsCube* cube = cube_.get();
        // The date parts are calculated fields of the dataset, and the cube knows how to fill
        // them. The handler is set after the lookup above because before it there may be no
        // dataset to attach it to.
        ds->onCalcFields = [cube](qx::db::DataSet& d) { cube->CalcDateFields(d); };
    }
    TfrNonVisualControl::AfterLoad();
}

void TfrDesCube::BeforeRun() {
    TfrNonVisualControl::BeforeRun();
    // The designer only keeps the flag; the cube is built for a real run. The result is not
    // needed, since activate has already shown any error and the run goes on.
    if (active_ && Report() && !Report()->DesignMode) activate();
}

void TfrDesCube::EditDimensionMap(qx::report::TfrDesigner& designer) {
    RefreshDimDataSets();
    // False from the editor ends the method before the designer hears of a change.
    // EditSummarySetting works the same way.
    if (!cube_->EditDimensionsMap()) return;
    designer.BeforeChange();
    designer.AfterChange();
}

void TfrDesCube::EditSummarySetting(qx::report::TfrDesigner& designer) {
    RefreshDimDataSets();
    if (!cube_->EditSummarySetting()) return;
    designer.BeforeChange();
    designer.AfterChange();
}

void TfrDesCube::EditDescription(qx::report::TfrDesigner& designer) {
    std::vector<std::string> lines;
    std::istringstream in(cube_->CubeDescription);
    // Splitting drops a line break at the very end: "a\nb\n" gives the lines a and b, which are
    // joined below as "a\nb".
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (EditInfoMemo(lines, "String list editor") != qx::ui::mr::Ok) return;
    // An object locked against changes can still have its description opened and read, but the
    // edited lines are dropped.
    if (Restrictions & qx::report::frrfDontModify) return;
    designer.BeforeChange();
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    cube_->CubeDescription = text;
    designer.AfterChange();
}

// Apart from SummarySetting and DimensionMap, which only open editors, each name added here must
// also be known to GetProperty and SetProperty. The schema texts themselves are reached through
// MAP and SUMMARYMAP, which are not listed.
void TfrDesCube::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrNonVisualControl::DesignProperties(list);
    using namespace qx::report;
    std::vector<std::pair<std::string, int>> datasets;
    int i = 0;
    // The choices are collected at each call, so the list follows the objects now on the pages.
    for (const auto& n : DataSetNames()) datasets.emplace_back(n, i++);
    list.push_back({"Active", frdtBoolean, {}, {}});
    list.push_back({"DataSet", frdtEnum, datasets, {}});
    list.push_back({"ShowProgressBar", frdtBoolean, {}, {}});
    list.push_back({"LookupHasntTheValue", frdtEnum, kLookupChoices, {}});
    list.push_back({"GridDefaultColWidth", frdtInteger, {}, {}});
    list.push_back({"GridEditable", frdtBoolean, {}, {}});
    list.push_back({"GridPivotWidth", frdtInteger, {}, {}});
    list.push_back({"GridPivotVisible", frdtBoolean, {}, {}});
    list.push_back({"GridShowPivotButton", frdtBoolean, {}, {}});
    list.push_back({"GridShowDimensionSettings", frdtBoolean, {}, {}});
    list.push_back({"GridShowExtraAttributes", frdtBoolean, {}, {}});
    list.push_back({"GridShowSummarySettings", frdtBoolean, {}, {}});
    list.push_back({"GridWordWrap", frdtBoolean, {}, {}});
    list.push_back({"GridVisualStyle", frdtEnum, kStyleChoices, {}});
    list.push_back({"GridLowestSubLevelNode", frdtEnum, kLevelChoices, {}});
    // The cast in the three editor callbacks relies on the designer passing back the object whose
    // list this is, which is a TfrDesCube.
    list.push_back({"SummarySetting", frdtHasEditor | frdtOneObject, {},
                    [](TfrDesigner& d, TfrView& o) { static_cast<TfrDesCube&>(o).EditSummarySetting(d); }});
    list.push_back({"DimensionMap", frdtHasEditor | frdtOneObject, {},
                    [](TfrDesigner& d, TfrView& o) { static_cast<TfrDesCube&>(o).EditDimensionMap(d); }});
    list.push_back({"AddCalcFields", frdtBoolean, {}, {}});
    list.push_back({"CubeDescription", frdtHasEditor | frdtOneObject, {},
                    [](TfrDesigner& d, TfrView& o) { static_cast<TfrDesCube&>(o).EditDescription(d); }});
    list.push_back({"GridShowItemsCountInLevel", frdtBoolean, {}, {}});
}

void RegisterCubeReportObject() {
    // The registered name is the one ClassName returns, and the factory makes a fresh object with
    // its own empty cube at each call.
    qx::report::ObjectRegistry::Instance().RegisterAddIn({"TfrDesCube", "FR_DESCUBE", "Вставить компонент TfrDesCube", true},
                                                         [] { return std::make_unique<TfrDesCube>(); });
}
