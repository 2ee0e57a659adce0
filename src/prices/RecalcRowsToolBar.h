#pragma once

// The rows toolbar both invoice recalculation forms carry: the goods card
// of the row's item, the grid's print and preview (report 37), and hiding
// the goods of price groups. Included by the two forms' units only.

#include "goods/LabelKart.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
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
}
