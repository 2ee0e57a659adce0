// The counting sheet: the movements panel, the group box, the search hint
// and the search switched off.

#include "warehouse/RevisionLabel.h"

#include "core/data/AppExceptionHandler.h"
#include "goods/GoodsInfo.h"
#include "goods/GoodsInfoMoves.h"
#include "goods/ShopLabel.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Docking.h"
#include "platform/ui/EditControls.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

namespace ui = qx::ui;
namespace db = qx::db;

namespace {

// Field must come in upper case, since the comparison is exact; the drawing hook in restorePanels
// converts the column's name before asking.
bool revisionQuantityColumn(const std::string& Field) {
    return Field == "KOLREAL" || Field == "INPUTKOL" || Field == "INPUTKOLLARGE";
}

} // namespace

// Builds the movements panel hidden and wires the handlers. Nothing here depends on the shop or
// the stored layout: restorePanels applies those later, and savePanels writes them back.
void TfrmRevisionLabel::makePanels() {
    btnMoves = barScan->addButton("btnMoves", "Движение");
    btnMoves->setStyle(ui::ToolButton::Style::Check);
    btnMoves->setDown(false);
    btnMoves->setVisible(false);
    btnMoves->OnClick = [this](ui::Component*) { btnMovesClick(); };
    DockSiteRight = add<ui::DockSite>("DockSiteRight");
    DockSiteRight->setAlign(ui::Align::Right);
    DockSiteRight->setWidth(420);
    DockSiteRight->setVisible(false);
    pnlMoves = DockSiteRight->add<ui::DockPanel>("pnlMoves");
    pnlMoves->setCaption("Движение по карточке ТМЦ");
    pnlMoves->setAlign(ui::Align::Client);
    pnlMoves->setVisible(false);
    pnlMovesFloat = make<ui::FloatDockSite>("pnlMovesFloat");
    pnlMoves->setFloatSite(pnlMovesFloat);
    frmMovesKart = pnlMoves->add<TfrmMovesKart>("frmMovesKart");
    frmMovesKart->setAlign(ui::Align::Client);
    // Closing the panel by itself bypasses btnMovesClick, so the button is released and the dock
    // site hidden here too. Otherwise an empty strip would stay at the right with the button still
    // pressed.
    pnlMoves->OnClose = [this](ui::Component*) {
        btnMoves->setDown(false);
        DockSiteRight->setVisible(false);
    };
    // The panel follows the current row by polling: each tick compares the row's item with
    // LastMovesLabel, so scrolling quickly through rows loads movements at most once per 300 ms
    // interval.
    tmrMoves = make<ui::Timer>("tmrMoves");
    tmrMoves->setInterval(300);
    tmrMoves->OnTimer = [this](ui::Component*) { MovesTimer(); };
    FormLayout = make<TFormLayout>("FormLayout");
    nav->GroupItem->setEnabled(true);
    nav->GroupItem->OnClick = [this](ui::Component*) { ToggleGroupBox(); };
    edtSearch->OnEnter = [this](ui::Component*) { SearchEntered(); };
    btnNotSearch->OnClick = [this](ui::Component*) { SetSearchDisabled(btnNotSearch->down()); };
}

// May be called more than once: the right to see movements and the shop are taken anew each time,
// while the part below the guard runs once. A second pass would wrap OnDrawCell around itself
// again and undo what the user has changed since.
void TfrmRevisionLabel::restorePanels() {
    MayShowMoves = Shop && (Shop->MovesKartAllowed || (Shop->User && Shop->User->HasRight(81, 328)));
    btnMoves->setVisible(MayShowMoves);
    frmMovesKart->Shop = Shop;
    if (panelsRestored_) return;
    panelsRestored_ = true;
    grd->OnEnter = [this](ui::Component*) { GridEntered(); };
    // The quantities typed in the grid are drawn bold.
    auto earlier = grd->OnDrawCell;
    // The earlier handler runs first, so the bold set here is applied on top of its style.
    // Cell.column is checked against the column count before it is used as an index.
    grd->OnDrawCell = [this, earlier](const ui::DataGrid& G, ui::GridCell& Cell) {
        if (earlier) earlier(G, Cell);
        if (CellEditMode && Cell.kind == ui::GridCell::Kind::Data && Cell.column >= 0 && Cell.column < G.columnCount() &&
            revisionQuantityColumn(UpperCaseRus(G.column(Cell.column)->fieldName())))
            Cell.style.font.bold = true;
    };
    // The shop's setting forces the group box on; the stored choice matters only when that setting
    // is off.
    const bool group = (Shop && Shop->ShopLabel && Shop->ShopLabel->isShowGroupPanelInRev) ||
                       FormLayout->ReadControlValue("miGridModeGroupChecked") == "1";
    nav->GroupItem->setChecked(group);
    grd->setShowGroupBox(group);
    if (MayShowMoves) {
        btnMoves->setDown(FormLayout->ReadControlValue("IsShowMoves") == "1");
        try {
            RestoreFloatDockSiteLayout(*FormLayout, *pnlMovesFloat);
            RestoreDockPanelLayout(*this, *FormLayout, *pnlMoves);
        } catch (const std::exception& e) {
            // A stored place that no longer fits leaves the panel where it is.
            LogSwallowedError(std::string("the movements panel's place: ") + e.what());
        }
    }
    // Brings the panel and dock site in line with the button, whether its state was just restored
    // or it stayed up for lack of the right.
    btnMovesClick();
    tmrMoves->setEnabled(true);
}

void TfrmRevisionLabel::savePanels() {
    // Stopped before saving so that no tick reloads the panel while the sheet is closing.
    tmrMoves->setEnabled(false);
    try {
        SaveFloatDockSiteLayout(*FormLayout, *pnlMovesFloat);
        SaveDockPanelLayout(*FormLayout, *pnlMoves);
        // Written only when the button is shown: a user without the right would otherwise
        // overwrite the stored choice with "0".
        if (btnMoves->visible()) FormLayout->WriteControlValue("IsShowMoves", btnMoves->down() ? "1" : "0");
        FormLayout->WriteControlValue("miGridModeGroupChecked", nav->GroupItem->checked() ? "1" : "0");
    } catch (const std::exception& e) {
        // Closing never fails for the stored layout.
        LogSwallowedError(std::string("the sheet's panels layout: ") + e.what());
    }
}

void TfrmRevisionLabel::btnMovesClick() {
    const bool show = MayShowMoves && btnMoves->down();
    ShowInfoDockPanel(*pnlMoves, show);
    DockSiteRight->setVisible(show);
    // Forgetting the last item makes MovesTimer load the current row at once, even if it is the
    // row shown before the panel was hidden.
    LastMovesLabel = 0;
    if (show) MovesTimer();
}

// Does nothing while the query is closed or empty, or while the item has not changed. The item is
// remembered before the visibility check and before loading, so a failed load is not repeated on
// every tick for the same row.
void TfrmRevisionLabel::MovesTimer() {
    if (!qRevision_R.active() || qRevision_R.isEmpty()) return;
    const int idLabel = db::intOf(qRevision_R, "IDLABEL");
    if (idLabel == LastMovesLabel) return;
    LastMovesLabel = idLabel;
    if (!pnlMoves->visible() || idLabel <= 0) return;
    try {
        frmMovesKart->ShowMoves(idLabel);
    } catch (const std::exception& e) {
        // The panel keeps what it showed; the next row tries again.
        LogSwallowedError(std::string("the movements of the sheet's row: ") + e.what());
    }
}

void TfrmRevisionLabel::ToggleGroupBox() {
    // The menu item holds the state: the grid is set from it, and savePanels stores it.
    nav->GroupItem->setChecked(!nav->GroupItem->checked());
    grd->setShowGroupBox(nav->GroupItem->checked());
}

// The search hint takes the place of the shortcuts in the status bar; the menu is detached first,
// and GridEntered attaches it again when focus returns to the grid.
void TfrmRevisionLabel::SearchEntered() {
    StatusBar->SourcePopupMenu = nullptr;
    StatusBar->ClearPanels();
    StatusBar->addPanel("При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>", width());
}

void TfrmRevisionLabel::GridEntered() {
    StatusBar->SourcePopupMenu = ppp;
    StatusBar->ShowShortcuts();
}

// The pressed button also switches off the keyboard scanner, as WedgeKey checks it. The search box
// returns only when the search is on and the cells are not being edited.
void TfrmRevisionLabel::SetSearchDisabled(bool Off) {
    if (btnNotSearch->down() != Off) btnNotSearch->setDown(Off);
    edtSearch->setVisible(!Off && !CellEditMode);
}
