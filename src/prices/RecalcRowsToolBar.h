#pragma once

// The rows toolbar both invoice recalculation forms carry, and its commands: the goods card
// of the row's item, the grid's print and preview (report 37), and hiding
// the goods of price groups. Included by the two forms' units only.

#include "core/data/csDialog.h"
#include "goods/LabelKart.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "core/report/Preview.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/qxDbGrid.h"

template <class Form>
void MakeRecalcRowsToolBar(Form& F) {
    using namespace qx::ui;
    F.tbRows = F.template add<ToolBar>("DBNavigator11");
    F.tbRows->setAlign(Align::Top);
    F.tbRows->setShowCaptions(true);
    F.tbRows->setButtonSize(210, 24);
    F.nbEdit = F.tbRows->addButton("nbEdit1", "Карточка");
    F.nbEdit->OnClick = [&F](Component*) {
        // The goods card of the row's item.
        if (F.tblRows && F.tblRows->active() && !F.tblRows->isEmpty())
            EditLabelById(static_cast<int>((*F.tblRows)["IdLabel"].asInteger()), "", true);
    };
    F.nbPrint = F.tbRows->addButton("nbPrint1", "Печать");
    F.nbPrint->OnClick = [&F](Component*) {
        if (GridPrintHooks().Print) GridPrintHooks().Print(*F.grdRows, F.caption());
    };
    F.nbPreview = F.tbRows->addButton("nbPreview1", "Просмотр");
    F.nbPreview->OnClick = [&F](Component*) { F.PreviewReport(37); };
    F.btnHidePriceGroups = F.tbRows->addButton("btnHidePriceGroups", "Убрать товары из ценовых групп");
    F.btnHidePriceGroups->setStyle(ToolButton::Style::Check);
    F.btnHidePriceGroups->OnClick = [&F](Component*) { F.HidePriceGroups(F.btnHidePriceGroups->down()); };
    // The keys of the check, under everything else.
    auto* hints = F.template add<StatusBar>("StatusBar");
    hints->setAlign(Align::Bottom);
    hints->addPanel("Enter - исправить цену", 170);
    hints->addPanel("Ctrl+Enter - записать цены в прайс", 250);
    hints->addPanel("Esc - выход", 100);
}

// "Убрать товары из ценовых групп": the rows of goods brought in by their
// price group are hidden or shown again.
template <class Form>
void RecalcHidePriceGroups(Form& F, bool On) {
    if (!F.tblRows) return;
    F.tblRows->setFilter(On ? "isAnalog=0" : "");
    F.tblRows->setFiltered(On);
    if (F.btnHidePriceGroups->down() != On) F.btnHidePriceGroups->setDown(On);
}

// A report over the rows, the current row's goods item as its variable.
template <class Form>
void RecalcPreviewReport(Form& F, int IdReport) {
    const auto& rows = F.tblRows;
    const int item = rows && rows->active() && !rows->isEmpty() ? static_cast<int>((*rows)["IdLabel"].asInteger()) : 0;
    if (qx::report::ListReportPreview())
        qx::report::ListReportPreview()(IdReport, {{"IdLabel", std::to_string(item)}}, rows.get());
    else
        ShowInfo("Отчеты в этой версии программы не подключены");
}
