#include "script/library/csFunctions.h"

#include <memory>
#include <variant>

#include "core/data/csDialog.h"
#include "core/script/Events.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "platform/ui/Form.h"
#include "script/library/csDataClasses.h"
#include "script/library/csDataFunctions.h"
#include "script/library/csEventAdapters.h"
#include "script/library/csExcelClasses.h"
#include "script/library/csFileFunctions.h"
#include "script/library/csFormClasses.h"
#include "script/library/csGridClasses.h"
#include "script/library/csPanelClasses.h"
#include "script/library/csTextFunctions.h"
#include "script/library/csXmlJsonClasses.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/ScriptComponents.h"

using qx::script::ClassInfo;
using qx::script::Unit;

TcsFunctionsHost& FunctionsHost() {
    static TcsFunctionsHost host;
    return host;
}

namespace {

// The report variables and the importer's values as scripts see them
// (TfrVariables), and the business object's constants (TcsVariables).
class VariablesObject : public qx::script::ScriptObject {
public:
    VariablesObject(TReportVariables* list, std::string cls) : list_(list), class_(std::move(cls)) {}
    void* address() const noexcept override { return list_ ? static_cast<void*>(list_) : const_cast<VariablesObject*>(this); }
    std::string className() const override { return class_; }
    TReportVariables* list() const { return list_; }

private:
    TReportVariables* list_;  // nullptr: the business object's constants
    std::string class_;
};

VariablesObject& variablesOf(const Variant& v) {
    auto* o = dynamic_cast<VariablesObject*>(v.liveObject());
    if (!o) qx::script::raiseError("Список переменных не существует", "EAccessViolation");
    return *o;
}

template <class F>
const F& constants(const F& f) {
    if (!f) qx::script::raiseError("Бизнес-объект не создан: констант скриптов нет", "EAccessViolation");
    return f;
}

void variableListMembers(Unit& u, ClassInfo* c) {
    u.addDefaultProperty(c, "Variable", "String", "Variant",
                         [](const Variant& self, const ClassInfo*, const std::string& name, std::vector<Variant>& a) {
                             VariablesObject& o = variablesOf(self);
                             std::string key = qx::script::toText(a.at(0));
                             bool set = name.size() > 4 && name.compare(name.size() - 4, 4, ".SET") == 0;
                             if (TReportVariables* l = o.list()) {
                                 if (!set) return l->Get(key);
                                 l->Set(key, a.at(1));
                             } else {
                                 if (!set) return constants(FunctionsHost().GetConst)(key);
                                 constants(FunctionsHost().SetConst)(key, a.at(1));
                             }
                             return Variant();
                         });
    u.addMethod(c, "procedure Clear", [](const Variant& self, const ClassInfo*, const std::string&, std::vector<Variant>&) {
        if (TReportVariables* l = variablesOf(self).list()) l->Clear();
        else constants(FunctionsHost().ClearConst)();
        return Variant();
    });
    u.addMethod(c, "procedure Delete(Name: Variant)", [](const Variant& self, const ClassInfo*, const std::string&, std::vector<Variant>& a) {
        std::string key = qx::script::toText(a.at(0));
        if (TReportVariables* l = variablesOf(self).list()) {
            // A number is the position among the names.
            if (a[0].kind() == Variant::Kind::Int) {
                std::vector<std::string> names = l->Names();
                std::int64_t i = *a[0].asInt();
                if (i >= 0 && i < static_cast<std::int64_t>(names.size())) key = names[static_cast<std::size_t>(i)];
            }
            if (l->Exists(key)) {
                l->Remove(key);
                return Variant();
            }
        } else if (constants(FunctionsHost().DeleteConst)(key)) {
            return Variant();
        }
        ShowError("Пееременная " + key + " не объявлена");
        return Variant();
    });
}

Variant variablesRef(TReportVariables* list, const char* cls) {
    return Variant::object(std::make_shared<VariablesObject>(list, cls));
}

struct ClassRow {
    const char* name;
    const char* ancestor;
};

void classes(Unit& u, std::initializer_list<ClassRow> rows) {
    for (const ClassRow& r : rows) u.addClass(r.name, r.ancestor);
}

// A class registered here when absent, found when present.
ClassInfo* absentOnly(Unit& u, const char* name, const char* ancestor) {
    if (ClassInfo* c = u.findClass(name)) return c;
    return u.addClass(name, ancestor);
}

void events(Unit& u, ClassInfo* c, std::initializer_list<const char*> names,
            const std::shared_ptr<const qx::script::EventAdapterClass>& adapter) {
    for (const char* n : names) u.addEvent(c, n, adapter);
}

} // namespace

TcsFunctions::TcsFunctions(Unit& AScript) : Script(AScript) {
    Unit& u = Script;
    u.setOwnerMark(this);
    auto notify = qx::script::notifyEventAdapter();

    // The main window as a form.
    if (FunctionsHost().MainForm)
        if (qx::ui::Form* main = FunctionsHost().MainForm()) qx::script::addForm(u, main);

    // Type aliases, enumerations and sets.
    u.addType("TCaption", "String");
    u.addType("TShortCut", "Integer");
    u.addType("THandle", "Integer");
    u.addType("TModalResult", "Integer");
    u.addEnum("TFPURoundingMode", "rmNearest, rmDown, rmUp, rmTruncate");
    u.addEnum("TTitleBtnStyle", "tbNone, tbFix, tbDownUp, tbOneFix, tbDisallowAllUp,tbTraceSelect, tbSorted");
    u.addEnum("TExecState", "esNormal, esMinimized, esMaximized, esHidden");
    u.addEnum("TJPEGScale", "jsFullSize, jsHalf, jsQuarter, jsEighth");
    u.addEnum("TJPEGPerformance", "jpBestQuality, jpBestSpeed");
    u.addEnum("TDataSetState", "dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening");
    u.addSet("TDbButtonSet", "dbnFirst, dbnPrior, dbnNext, dbnLast,dbnSeparate,dbnInsert, dbnCopy, dbnDelete, dbnEdit, dbnPost,dbnCancel, dbnRefresh, dbnFilter, dbnFilterOff, dbnPrint, dbnPreview, dbnFullWindow, dbnExit");
    u.addSet("TIndexOptions", "ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained");
    u.addEnum("TXmlElementType", "xeNormal, xeComment, xeCData, xeDeclaration, xeStylesheet, xeDoctype, xeElement, xeAttList, xeEntity, xeNotation, xeExclam, xeQuestion, xeCharData, xeUnknown");
    u.addEnum("TJSONtype", "jsNull, jsBool, jsInt, jsFloat, jsString, jsList, jsObject");

    // JSON and XML classes.
    classes(u, {{"TJSONbase", "TObject"}, {"TJSONarray", "TJSONbase"}, {"TJSONlist", "TJSONarray"}, {"TJSONobject", "TJSONarray"},
                {"TXmlNode", "TPersistent"}});
    u.addEnum("TXmlFormatType", "xfReadable, xfCompact");
    classes(u, {{"TNativeXml", "TPersistent"}});
    RegisterXmlClassMembers(u);
    RegisterJsonClassMembers(u);

    // Members of classes the engine registered before.
    if (ClassInfo* c = u.findClass("TControl")) {
        u.addEvent(c, "OnMouseWheelDown", TcsfsMouseWheelUpDownEvent::instance());
        u.addEvent(c, "OnMouseWheelUp", TcsfsMouseWheelUpDownEvent::instance());
        u.addEvent(c, "OnMouseWheel", TcsfsMouseWheelEvent::instance());
    }
    if (ClassInfo* c = u.findClass("TTreeView")) {
        u.addEvent(c, "OnChange", TcsTreeViewChangeEvent::instance());
        u.addEvent(c, "OnDblClick", notify);
    }
    if (ClassInfo* c = u.findClass("TToolButton")) u.addEvent(c, "OnClick", notify);
    if (ClassInfo* c = u.findClass("TListView")) {
        u.addEvent(c, "OnColumnClick", TcsLVColumnClickEvent::instance());
        u.addEvent(c, "OnCompare", TcsLVCompareEvent::instance());
        u.addEvent(c, "OnSelectItem", TcsLVSelectItemEvent::instance());
    }
    if (ClassInfo* c = u.findClass("TField")) u.addEvent(c, "OnGetText", TcsFieldGetTextEvent::instance());
    if (ClassInfo* c = u.findClass("TEdit")) u.addEvent(c, "OnChange", notify);
    if (ClassInfo* c = u.findClass("TCheckBox")) u.addEvent(c, "OnClick", notify);
    // A query parameter's AsDateTime sends the date alone while the setting
    // says so; reading it gives the date and the time either way.
    if (ClassInfo* c = u.findClass("TParam")) {
        using PropertyP = std::shared_ptr<qx::script::PropertyInfo>;
        const qx::script::Member dateTime = c->findMember("ASDATETIME");
        const qx::script::Member date = c->findMember("ASDATE");
        const PropertyP* full = std::get_if<PropertyP>(&dateTime);
        const PropertyP* day = std::get_if<PropertyP>(&date);
        if (full && day && (*full)->set && (*day)->set)
            u.addProperty(c, "AsDateTime", "TDateTime", (*full)->get,
                          [asFull = (*full)->set, asDay = (*day)->set](const Variant& self, const ClassInfo* cls,
                                                                       const std::string& name, const Variant& value) {
                              (FunctionsHost().DateTimeAsDate ? asDay : asFull)(self, cls, name, value);
                          });
    }

    // Classes registered only when absent.
    absentOnly(u, "TSizeConstraints", "TPersistent");
    if (!u.findClass("TAction")) {
        ClassInfo* basic = absentOnly(u, "TBasicAction", "TComponent");
        events(u, basic, {"OnExecute", "OnUpdate"}, notify);
        absentOnly(u, "TCustomAction", "TContainedAction");
    }
    if (!u.findClass("TActionManager")) {
        ClassInfo* list = absentOnly(u, "TCustomActionList", "TComponent");
        events(u, list, {"OnExecute", "OnUpdate", "OnChange", "OnStateChange"}, notify);
        absentOnly(u, "TCustomActionManager", "TCustomActionList");
    }
    ClassInfo* frVars = u.addClass("TfrVariables", "TObject");
    variableListMembers(u, frVars);
    for (ClassRow r : {ClassRow{"TDataSetUpdateObject", "TComponent"}, {"TContainedAction", "TBasicAction"}, {"TAction", "TCustomAction"},
                       {"TActionManager", "TCustomActionManager"}, {"TSQLUpdateObject", "TDataSetUpdateObject"},
                       {"TUpdateSQL", "TSQLUpdateObject"}, {"TCustomImageList", "TComponent"}, {"TImageList", "TCustomImageList"}})
        absentOnly(u, r.name, r.ancestor);
    absentOnly(u, "TCustomClientDataSet", "TDataSet");
    absentOnly(u, "TClientDataSet", "TCustomClientDataSet");
    absentOnly(u, "TCustomProvider", "TComponent");
    absentOnly(u, "TBaseProvider", "TCustomProvider");
    if (ClassInfo* p = absentOnly(u, "TDataSetProvider", "TBaseProvider")) u.addEvent(p, "OnGetTableName", TcsGetTableNameEvent::instance());
    classes(u, {{"TkbmCustomMemTable", "TDataSet"}, {"TkbmMemTable", "TkbmCustomMemTable"}});
    ClassInfo* csVars = u.addClass("TcsVariables", "TObject");
    variableListMembers(u, csVars);

    // Objects and constants.
    u.addObject("frVariables", variablesRef(&ReportVariables(), "TfrVariables"));
    u.addObject("csDbNavImageList", qx::script::componentRef(CommonImages));
    u.addObject("csDbNavHotImageList", qx::script::componentRef(CommonImagesHot));
    u.addObject("csDbNavDisImageList", qx::script::componentRef(CommonImagesDisabled));
    u.addConst("MainDatabaseName", "String",
               Variant(FunctionsHost().MainDatabaseName ? FunctionsHost().MainDatabaseName() : std::string()));
    u.addConst("TempDatabaseName", "String", Variant(std::string("DBTEMP")));
    u.addConst("IsScriptRunFromHotel", "Boolean", Variant(false));
    u.addConst("IsScriptRunFromQuaxel", "Boolean", Variant(true));
    const std::pair<const char*, int> ints[] = {
        {"faReadOnly", 1}, {"faHidden", 2}, {"faSysFile", 4}, {"faVolumeID", 8}, {"faDirectory", 16}, {"faArchive", 32},
        {"faAnyFile", 63}, {"SW_HIDE", 0}, {"SW_MAXIMIZE", 3}, {"SW_MINIMIZE", 6}, {"SW_RESTORE", 9},
        {"SW_SHOWDEFAULT", 10}, {"SW_SHOW", 5}, {"SW_SHOWMAXIMIZED", 3}, {"SW_SHOWMINIMIZED", 2},
        {"SW_SHOWMINNOACTIVE", 7}, {"SW_SHOWNA", 8}, {"SW_SHOWNOACTIVATE", 4}, {"SW_SHOWNORMAL", 1},
    };
    for (auto [n, v] : ints) u.addConst(n, "Integer", Variant(std::int64_t{v}));
    using namespace CommonImageIndex;
    const std::pair<const char*, int> pictures[] = {
        {"ImageCloseFolderIndex", DBT_CLOSEDFOLDER}, {"ImageCompileIndex", DBT_COMPILE}, {"ImageCopyIndex", DBT_COPY},
        {"ImageCutIndex", DBT_CUT}, {"ImageDeleteIndex", DBT_DELETE}, {"ImageDesignIndex", DBT_DESIGN},
        {"ImageEditIndex", DBT_EDIT}, {"ImageExitIndex", DBT_EXIT}, {"ImageFilterIndex", DBT_FILTER},
        {"ImageFilterOffIndex", DBT_FILTEROFF}, {"ImageFindIndex", DBT_FIND}, {"ImageFullWindowIndex", DBT_FULLWINDOW},
        {"ImageFunctionIndex", DBT_FUNCTION}, {"ImageInsertIndex", DBT_INSERT}, {"ImageOpenFolderIndex", DBT_OPENFOLDER},
        {"ImageOpenIndex", DBT_OPEN}, {"ImagePasteIndex", DBT_PASTE}, {"ImagePreviewIndex", DBT_PREVIEW},
        {"ImagePrintIndex", DBT_PRINT}, {"ImageRefreshIndex", DBT_REFRESH}, {"ImageReplaceIndex", DBT_REPLACE},
        {"ImageRunIndex", DBT_RUN}, {"ImageSaveIndex", DBT_SAVE}, {"ImageTreeExpandIndex", DBT_TREEEXPAND},
        {"ImageTreeCollapseIndex", DBT_TREECOLLAPSE}, {"ImageNextPageIndex", DBT_NEXTPAGE},
        {"ImagePriorPageIndex", DBT_PRIORPAGE},
    };
    for (auto [n, v] : pictures) u.addConst(n, "Integer", Variant(std::int64_t{v}));
    u.addObject("csVariables", variablesRef(nullptr, "TcsVariables"));
    u.addObject("ImportValues", variablesRef(&ImportValues(), "TfrVariables"));

    // The program's own classes.
    classes(u, {{"TSortedList", "TPersistent"}});
    RegisterSortedListMembers(u);
    ClassInfo* panelCode = u.addClass("TcsPanelCode", "TPanel");
    events(u, panelCode, {"AfterUserSetCode", "BeforeUserSetCode", "BeforeButtonClick"}, notify);
    classes(u, {{"TcsAnyTablePanelCode", "TcsPanelCode"}, {"TcsCommonSprPanelCode", "TcsPanelCode"}, {"TcsFindFile", "TControl"},
                {"TProgressForm", "TControl"}, {"TEditDate", "TMaskEdit"}});
    ClassInfo* editNumber = u.addClass("TEditNumber", "TcxCurrencyEdit");
    events(u, editNumber, {"OnChange"}, notify);
    for (const char* n : {"TcsInsertRecord", "TqxInsertRecord"}) {
        ClassInfo* c = u.addClass(n, "TComponent");
        events(u, c, {"OnRefreshInsertPanel"}, notify);
        events(u, c, {"BeforeUnInsertRecord", "AfterInsertRecord"}, TcsfsInsertRecordEvent::instance());
    }
    classes(u, {{"TShopSeasonClosing", "TComponent"}, {"TcsExcel", "TOleContainer"}});
    ClassInfo* fewCode = u.addClass("TcsPanelFewCode", "TPanel");
    events(u, fewCode, {"AfterUserSetCode", "BeforeButtonClick"}, notify);
    classes(u, {{"TFormLayout", "TComponent"}});
    ClassInfo* csForm = u.addClass("TcsForm", "TForm");
    events(u, csForm, {"OnSearchNextControl", "OnActiveChanged"}, notify);
    classes(u, {{"TcsFormDialog", "TcsForm"}, {"TcsFormDbDialog", "TcsForm"}});
    ClassInfo* barItem = u.addClass("TdxBarItem", "TdxBarComponent");
    events(u, barItem, {"onClick"}, notify);
    ClassInfo* editProps = u.addClass("TcxCustomEditProperties", "TcxInterfacedPersistent");
    u.addEvent(editProps, "OnValidate", TqxGridColumnPropertiesValidate::instance());
    events(u, editProps, {"OnChange", "OnEditValueChanged", "OnPropertiesChanged"}, notify);
    classes(u, {{"TcsColumn", "TcxGridDBBandedColumn"}, {"TqxDBGrid", "TcxGrid"}, {"TcsFormBankPPImport", "TForm"},
                {"TcsFormServiceDialog", "TForm"}, {"TcsOrderToSupplierForm", "TForm"}});
    if (!u.findClass("TMenuItem")) {
        ClassInfo* mi = u.addClass("TMenuItem", "TComponent");
        u.addEvent(mi, "OnClick", notify);
    }
    classes(u, {{"TcsFormAdvDbDialog", "TcsForm"}, {"TcsDbCtrlGrid", "TWinControl"}});
    ClassInfo* grid = u.addClass("TcsDbGrid", "TDBGrid");
    events(u, grid, {"OnSearchNextControl", "OnActiveChanged"}, notify);
    u.addEvent(grid, "OnKeyDown", qx::script::keyEventAdapter());
    u.addEvent(grid, "OnKeyUp", qx::script::keyEventAdapter());
    u.addEvent(grid, "OnKeyPress", qx::script::keyPressEventAdapter());
    u.addEvent(grid, "OnGetIconIndex", TcsBDBGridGetIconIndexEvent::instance());
    u.addEvent(grid, "OnSort", TcsBDBGridSortEvent::instance());
    classes(u, {{"TNumberForm", "TComponent"}});
    ClassInfo* navigator = u.addClass("TcsDbNavigator", "TPanel");
    u.addEvent(navigator, "OnClick", TcsBDNavigatorClickEvent::instance());
    events(u, navigator, {"OnBtnFilter", "OnBtnFilterOff", "OnBtnDelete", "OnBtnEdit", "OnBtnCopy", "OnBtnInsert", "OnBtnExit",
                          "OnBtnPrint", "OnBtnPreview", "OnBtnRefresh", "OnBtnFullWindow"},
           notify);
    classes(u, {{"TCustomConnection", "TComponent"}, {"TqxSqlConnection", "TSQLConnection"}, {"TcsQuery", "TClientDataSet"},
                {"TcsBDEQuery", "TQuery"}, {"TcsViewQuery", "TDataSet"}, {"TcsExecSQLQuery", "TDataSet"}});

    // Classes without members, under their ancestors.
    classes(u, {
        {"TMaskEdit", "TEdit"}, {"TcxCustomTextEdit", "TcxCustomEdit"}, {"TcxCustomCurrencyEdit", "TcxCustomTextEdit"},
        {"TcxCurrencyEdit", "TcxCustomCurrencyEdit"}, {"TcxCustomMaskEdit", "TcxCustomTextEdit"},
        {"TcxCustomDropDownEdit", "TcxCustomMaskEdit"}, {"TcxCustomComboBox", "TcxCustomDropDownEdit"},
        {"TcxCustomMRUEdit", "TcxCustomComboBox"}, {"TcxMRUEdit", "TcxCustomMRUEdit"}, {"TcxComboBox", "TcxCustomComboBox"},
        {"TcxCustomSpinEdit", "TcxCustomMaskEdit"}, {"TcxSpinEdit", "TcxCustomSpinEdit"},
        {"TcxCustomPopupEdit", "TcxCustomDropDownEdit"}, {"TcxCustomDateEdit", "TcxCustomPopupEdit"},
        {"TcxDateEdit", "TcxCustomDateEdit"}, {"TcxCustomCalcEdit", "TcxCustomPopupEdit"}, {"TcxCalcEdit", "TcxCustomCalcEdit"},
        {"TcsDateTimeEdit", "TcxDateEdit"}, {"TcsOpenDialog", "TOpenDialog"}, {"TcxCustomCheckBox", "TcxCustomEdit"},
        {"TcxCheckBox", "TcxCustomCheckbox"},
        {"TdxCustomLayoutItem", "TComponent"}, {"TdxLayoutBasicItem", "TdxCustomLayoutItem"},
        {"TdxCustomLayoutLabeledItem", "TdxLayoutBasicItem"}, {"TdxLayoutControlItem", "TdxCustomLayoutLabeledItem"},
        {"TdxLayoutItem", "TdxLayoutControlItem"}, {"TdxLayoutGroup", "TdxCustomLayoutItem"}, {"TcxControl", "TCustomControl"},
        {"TcxScrollingControl", "TcxControl"}, {"TdxCustomLayoutControl", "TcxScrollingControl"},
        {"TdxLayoutControl", "TdxCustomLayoutControl"},
        {"TfrDataset", "TfrComponent"}, {"TfrDBDataSet", "TfrDataset"},
        {"TOleContainer", "TCustomControl"},
        {"TcxCustomButton", "TButton"}, {"TcxButton", "TcxCustomButton"}, {"TBtnOk", "TcxButton"}, {"TBtnCancel", "TcxButton"},
        {"TcxControlChildComponent", "TComponent"}, {"TcxCustomGridView", "TcxControlChildComponent"},
        {"TcxCustomGridTableView", "TcxCustomGridView"}, {"TcxGridTableView", "TcxCustomGridTableView"},
        {"TcxGridBandedTableView", "TcxGridTableView"}, {"TcxGridDBBandedTableView", "TcxGridBandedTableView"},
        {"TcxCustomGridTableItem", "TComponent"}, {"TcxGridColumn", "TcxCustomGridTableItem"},
        {"TcxGridBandedColumn", "TcxGridColumn"}, {"TcxGridDBBandedColumn", "TcxGridBandedColumn"},
        {"TcxGridLevel", "TComponent"}, {"TcxCustomGrid", "TcxControl"}, {"TcxGrid", "TcxCustomGrid"},
        {"TcxContainer", "TcxControl"}, {"TcxCustomEdit", "TcxContainer"}, {"TcxCustomGroupBox", "TcxCustomEdit"},
        {"TcxGroupBox", "TcxCustomGroupBox"}, {"TcsPanel", "TcxGroupBox"}, {"TdxBarComponent", "TComponent"},
        {"TdxBarButton", "TdxBarItem"}, {"TdxBarLargeButton", "TdxBarButton"},
        {"TcxCustomGridTableItemCustomOptions", "TPersistent"},
        {"TcxCustomGridTableItemOptions", "TcxCustomGridTableItemCustomOptions"},
        {"TcxGridColumnOptions", "TcxCustomGridTableItemOptions"}, {"TcxGridBandedColumnOptions", "TcxGridColumnOptions"},
        {"TcxInterfacedPersistent", "TPersistent"}, {"TcxCustomGridOptions", "TcxInterfacedPersistent"},
        {"TcxGridTableOptionsView", "TcxCustomGridOptions"}, {"TcxGridBandedTableOptionsView", "TcxGridTableOptionsView"},
        {"TcxGridLevelOptions", "TPersistent"}, {"TcxCustomGridOptionsSelection", "TcxCustomGridOptions"},
        {"TcxCustomGridTableOptionsSelection", "TcxCustomGridOptionsSelection"},
        {"TcxGridTableOptionsSelection", "TcxCustomGridTableOptionsSelection"},
        {"TcxCustomGridTableOptionsData", "TcxCustomGridOptions"}, {"TcxGridTableOptionsData", "TcxCustomGridTableOptionsData"},
        {"TcxCustomGridTableOptionsCustomize", "TcxCustomGridOptions"},
        {"TcxGridTableOptionsCustomize", "TcxCustomGridTableOptionsCustomize"},
        {"TcxGridBandedTableOptionsCustomize", "TcxGridTableOptionsCustomize"}, {"TcxGridItemDataBinding", "TPersistent"},
        {"TcxGridItemDBDataBinding", "TcxGridItemDataBinding"}, {"TcxCustomDataController", "TPersistent"},
        {"TcxDBDataController", "TcxCustomDataController"}, {"TcxGridDBDataController", "TcxDBDataController"},
        {"TcxGridColumnSummary", "TcxCustomGridTableItemCustomOptions"},
        {"TcxGridBandedColumnPosition", "TcxCustomGridTableItemCustomOptions"},
        {"TcxCustomTextEditProperties", "TcxCustomEditProperties"},
        {"TcxCustomCurrencyEditProperties", "TcxCustomTextEditProperties"},
        {"TcxCurrencyEditProperties", "TcxCustomCurrencyEditProperties"},
        {"TcxCustomMaskEditProperties", "TcxCustomTextEditProperties"},
        {"TcxCustomDropDownEditProperties", "TcxCustomMaskEditProperties"},
        {"TcxCustomComboBoxProperties", "TcxCustomDropDownEditProperties"}, {"TcxLookupGridColumns", "TCollection"},
        {"TcxLookupDBGridColumns", "TcxLookupGridColumns"}, {"TcxLookupGridOptions", "TPersistent"},
        {"TcxLookupDBGridOptions", "TcxLookupGridOptions"}, {"TcxComboBoxProperties", "TcxCustomComboBoxProperties"},
        {"TcxCustomPopupEditProperties", "TcxCustomDropDownEditProperties"},
        {"TcxCustomCalcEditProperties", "TcxCustomPopupEditProperties"},
        {"TcxCustomDateEditProperties", "TcxCustomPopupEditProperties"},
        {"TcxDateEditProperties", "TcxCustomDateEditProperties"}, {"TcxCalcEditProperties", "TcxCustomCalcEditProperties"},
        {"TcxCustomLookupEditProperties", "TcxCustomComboBoxProperties"},
        {"TcxCustomDBLookupEditProperties", "TcxCustomLookupEditProperties"},
        {"TcxLookupComboBoxProperties", "TcxCustomDBLookupEditProperties"},
        {"TcxCustomCheckBoxProperties", "TcxCustomEditProperties"},
        {"TcxCheckBoxProperties", "TcxCustomCheckBoxProperties"},
    });
    absentOnly(u, "TPopupMenu", "TMenu");
    classes(u, {{"TSprPopup", "TPopupMenu"}, {"TcsPopup", "TPopupMenu"}, {"TDBCtrlPanel", "TWinControl"}, {"TBDBGrid", "TcsDBGrid"},
                {"TSQLConnection", "TCustomConnection"}, {"TCustomSQLDataSet", "TDataSet"}, {"TSQLQuery", "TCustomSQLDataSet"},
                {"TqxSQLQuery", "TSQLQuery"}});
    RegisterGridClassMembers(u);
    RegisterDataClassMembers(u);
    RegisterPanelCodeMembers(u);
    RegisterFormClassMembers(u);
    RegisterExcelMembers(u);

    // Global functions for texts, rounding and dates.
    RegisterRoundingFunctions(u, *this);
    RegisterTextFunctions(u, *this);
    RegisterDateFunctions(u, *this);
    RegisterDataFunctions(u, *this);
    RegisterDialogFunctions(u, *this);
    RegisterFileFunctions(u, *this);

    u.setOwnerMark(nullptr);
}

TReportVariables& ImportValues() {
    static TReportVariables list;
    return list;
}

void RegisterFunctionLibrary() {
    qx::script::registerModuleClass("TcsFunctions", [](Unit& u) { return std::make_unique<TcsFunctions>(u); });
}
