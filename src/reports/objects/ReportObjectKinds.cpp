/*
 * Makes the program's own report objects known to the engine's registry, each with what the
 * designer needs to show it and a function that creates it. The rows are written through two small
 * templates, which differ only in the flag for dialog controls, and are kept in one table built on
 * first use. RegisterReportObjectKinds then hands the rows over in the order they are written. A
 * new object kind needs its include above and one row in the table.
 */
#include "reports/objects/ReportObjectKinds.h"

#include <functional>
#include <memory>
#include <vector>

#include "core/report/ReportObjects.h"
#include "reports/objects/FillRectView.h"
#include "reports/objects/ReportControls.h"
#include "reports/objects/csFrPrModule.h"
#include "reports/objects/csFr_Document.h"
#include "reports/objects/csFR_ExcelExportwGroup.h"
#include "reports/objects/csFr_Excel.h"
#include "reports/objects/csfrStringList.h"
#include "reports/objects/frCsMimeMemo.h"
#include "reports/objects/frBDBGrid.h"
#include "reports/objects/frBDEDataset.h"
#include "reports/objects/frBDEQueryCache.h"
#include "reports/objects/frCsPanelCode.h"
#include "reports/objects/frDBLookupControl.h"
#include "reports/objects/frcsPictureView.h"

namespace {

namespace rc = qx::reports;

// One row of the table: the entry describes the class, and make returns a new object on each call,
// owned by whoever called it.
struct Kind {
    qx::report::TfrAddInObject entry;
    qx::report::ObjectRegistry::Factory make;
};

// The class is given twice, as the type T that gets created and as the text it is registered
// under. The compiler cannot compare the two, so a row with a mismatched pair would build and then
// create the wrong object for that name. T must have a constructor that takes no arguments.
template <class T>
Kind control(const char* className, const char* picture, const char* hint) {
    return {{className, picture, hint, true}, [] { return std::make_unique<T>(); }};
}

// The same row with the last field false, for objects that are not dialog controls.
template <class T>
Kind object(const char* className, const char* picture, const char* hint) {
    return {{className, picture, hint, false}, [] { return std::make_unique<T>(); }};
}

// Each object kind of this folder has its row here: class, picture, hint
// and whether it is a dialog control. The dialog controls take the place
// of the engine's plain ones of the same names.
const std::vector<Kind>& kinds() {
    // Being local to the function, the table is filled at the first call and does not depend on
    // the order in which other files' globals are set up. Class names differ from row to row, but
    // pictures may repeat: TfrPanelCode and TfrPanelCode2 share FR_PANELCODE1, and both string
    // lists share FR_STRINGLIST. Hints are either digits or ready text, and are passed on as they
    // stand.
    static const std::vector<Kind> list = {
        control<rc::TfrLabelControl>("TfrLabelControl", "FR_LABELCONTROL", "55450"),
        control<rc::TfrEditControl>("TfrEditControl", "FR_EDITCONTROL", "55451"),
        control<rc::TfrMemoControl>("TfrMemoControl", "FR_MEMOCONTROL", "55452"),
        control<rc::TfrButtonControl>("TfrButtonControl", "FR_BUTTONCONTROL", "55453"),
        control<rc::TfrCheckBoxControl>("TfrCheckBoxControl", "FR_CHECKBOXCONTROL", "55454"),
        control<rc::TfrRadioButtonControl>("TfrRadioButtonControl", "FR_RADIOBUTTONCONTROL", "55455"),
        control<rc::TfrListBoxControl>("TfrListBoxControl", "FR_LISTBOXCONTROL", "55456"),
        control<rc::TfrComboBoxControl>("TfrComboBoxControl", "FR_COMBOBOXCONTROL", "55457"),
        control<rc::TfrDateEditControl>("TfrDateEditControl", "FR_DATEEDITCONTROL", "55458"),
        control<rc::TfrDateTimeControl>("TfrDateTimeControl", "FR_DATETIMECONTROL", "Вставить элемент управления DateTimeEdit"),
        control<rc::TcsfrBevel>("TcsfrBevel", "FR_CSBEVEL", "Вставить Bevel"),
        control<rc::TfrEditNumber>("TfrEditNumber", "CSFR_EDITNUMBER", "Вставить элемент управления EditNumber"),
        control<rc::TfrExcel>("TfrExcel", "FR_CSEXCEL", "Вставить компонент EXCEL"),
        control<rc::TcsExcelExportwGroup>("TcsExcelExportwGroup", "FR_EXCELEXPORT_G", "Экспорт в Excel с группировкой"),
        // The data objects stand on dialog pages like the controls.
        control<rc::TfrBDETable>("TfrBDETable", "FR_BDETABLECONTROL", "55471"),
        control<rc::TfrBDEQuery>("TfrBDEQuery", "FR_BDEQUERYCONTROL", "55472"),
        control<rc::TfrDBLookupControl>("TfrDBLookupControl", "FR_DBLOOKUPCONTROL", "55473"),
        control<rc::TfrBDEQueryCache>("TfrBDEQueryCache", "FR_BDEQCACHECONTROL", "Вставить компонент QueryUpdate"),
        control<rc::TfrBDBGrid>("TfrBDBGrid", "FR_BDEGRID", "Вставить компонент DBGrid"),
        control<rc::TfrCsPanelCode>("TfrCsPanelCode", "FR_CSPANELCODE", "Вставить элемент управления csPanelCode"),
        control<rc::TfrCsPanelFewCode>("TfrCsPanelFewCode", "FR_PANELFEWCODE", "Вставить элемент управления csPanelFewCode"),
        control<rc::TfrPanelCode>("TfrPanelCode", "FR_PANELCODE1", "PanelCode"),
        control<rc::TfrPanelCode2>("TfrPanelCode2", "FR_PANELCODE1", "PanelCode2"),
        control<rc::TcsfrStringList>("TcsfrStringList", "FR_STRINGLIST", "StringList"),
        control<rc::TcsFrStringList2>("TcsFrStringList2", "FR_STRINGLIST", "Вставить StringList"),
        control<rc::TcsFr_Document>("TcsFr_Document", "FR_DOCUMENT", "Вставить компонент TcsFr_Document"),
        control<rc::TcsFrPrModule>("TcsFrPrModule", "FR_CSPRMODULE", "Вставить Модуль процедур"),
        object<rc::TfrcsPictureView>("TfrcsPictureView", "CSFR_PICTUREVIEW", "Рисунок (автоформат)"),
        object<rc::TfrCsMimeMemo>("TfrCsMimeMemo", "CSFR_MIMEMEMO", "MIME кодировка"),
        object<rc::TfrFillRectView>("TfrFillRectView", "FR_FILLRECTVIEW", "Insert filled rectangle"),
    };
    return list;
}

} // namespace

void RegisterReportObjectKinds() {
    // Each k refers to a row of the static table, which stays in place until the program ends.
    for (const Kind& k : kinds()) qx::report::ObjectRegistry::Instance().RegisterAddIn(k.entry, k.make);
}
