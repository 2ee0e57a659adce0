// The goods-selection card's side panels: the movements and the picture of
// the goods item under the cursor and the deficiency panel, docked at the
// right or floating, each shown while its button is down.

#include "documents/forms/DocLargeKart.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "goods/GoodsInfo.h"
#include "goods/GoodsInfoMoves.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/Field.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Docking.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "users/User.h"

using namespace qx::ui;

// Builds the right dock site with its three panels hidden and ties buttons and panels both ways: a
// click shows or hides the panel, and a panel's own close box releases the button. It must run
// before ShowDockPanels, SaveDockPanels and RefreshDockPanels, which use the controls made here
// without checking the pointers.
void TfrmDocLargeKart::MakeDockPanels() {
    DockSiteRight = add<DockSite>("DockSiteRight");
    DockSiteRight->setAlign(Align::Right);
    DockSiteRight->setWidth(420);
    DockSiteRight->setVisible(false);
    // Site is taken by reference, so one call fills both the docked panel returned and the member
    // that holds its floating window. The common height of 220 is a start value; the deficiency
    // panel is cut to 90 afterwards.
    auto panel = [&](const char* Name, const char* Caption, const char* FloatName, FloatDockSite*& Site) {
        DockPanel* p = DockSiteRight->add<DockPanel>(Name);
        p->setCaption(Caption);
        p->setAlign(Align::Top);
        p->setHeight(220);
        p->setVisible(false);
        Site = make<FloatDockSite>(FloatName);
        p->setFloatSite(Site);
        return p;
    };
    pnlMoves = panel("pnlMoves", "Движение по карточке ТМЦ", "pnlMovesFloat", pnlMovesFloat);
    pnlImage = panel("pnlImage", "Изображение", "pnlImageFloat", pnlImageFloat);
    DockPanelDef = panel("DockPanelDef", "Дефицит", "DockPanelDefFloat", DockPanelDefFloat);
    DockPanelDef->setHeight(90);
    frmMovesKart = pnlMoves->add<TfrmMovesKart>("frmMovesKart", qLabel.DatabaseName());
    frmMovesKart->setAlign(Align::Client);
    frmMovesKart->SetDocLinksDisabled(true);
    frmImage = pnlImage->add<TfrmImage>("frmImage");
    frmImage->setAlign(Align::Client);
    pcDefLabel = DockPanelDef->add<TShopLabelPanelCode>("pcDefLabel");
    pcDefLabel->setBounds(4, 4, 400, 22);
    pcDefLabel->SetupForLabel();
    pcDefLabel->setHint("  F2 - вызов справочника");
    edtDefKol = DockPanelDef->add<NumberEdit>("edtDefKol");
    edtDefKol->setBounds(4, 30, 100, 21);
    cmbDefEd = DockPanelDef->add<ComboBox>("cmbDefEd");
    cmbDefEd->setBounds(110, 30, 100, 21);
    btnSave = DockPanelDef->add<Button>("btnSave");
    btnSave->setCaption("Сохранить");
    btnSave->setBounds(216, 30, 90, 23);
    btnSave->OnClick = [this](Component*) { btnSaveClick(); };
    btnMoves->OnClick = [this](Component*) { btnMovesClick(); };
    btnImage->OnClick = [this](Component*) { btnImageClick(); };
    btnDEFICIENCY->OnClick = [this](Component*) { btnDEFICIENCYClick(); };
    // Closing a panel by its own box lets its button up.
    pnlMoves->OnClose = [this](Component*) { btnMoves->setDown(false); };
    pnlImage->OnClose = [this](Component*) { btnImage->setDown(false); };
    DockPanelDef->OnClose = [this](Component*) { btnDEFICIENCY->setDown(false); };
    // The card can be opened without a shop or without goods settings; then there is no image
    // folder to set and the picture button stays hidden.
    TShopLabel* goods = Shop ? Shop->ShopLabel : nullptr;
    // ShowDockPanels tests this visibility before it restores the button, so a stored "shown"
    // state can't open the picture panel where pictures are switched off.
    btnImage->setVisible(goods && goods->ImageInReestr);
    if (goods) {
        frmImage->SetImageDir(goods->ImageFilePath);
        frmImage->SetFileSuffix(goods->ImageFileExt);
    }
}

// Brings the panels to the state the user left: forget the items shown, load the units, set the
// buttons, then show the panels by the buttons. It fills no panel with goods data itself; that is
// left to RefreshDockPanels.
void TfrmDocLargeKart::ShowDockPanels() {
    // RefreshDockPanels refuses ids of zero and below, so 0 never equals a current item and the
    // next refresh loads the visible panels anew.
    IdLabelDefPanel = IdLabelInfoPanels = 0;
    frmMovesKart->Shop = Shop;
    // The units of the deficiency panel.
    // Closed units are left out where the list keeps a status (a list made
    // by the goods schema alone has none).
    auto readUnits = [this](const char* Sql) {
        std::vector<std::string> units;
        for (const auto& row : SelectRows(qLabel.DatabaseName(), Sql).Rows)
            if (!row[0].isNull()) units.push_back(Trim(row[0].asString()));
        cmbDefEd->setItems(units);
    };
    try {
        bool withStatus = false;
        // The catalogue is asked first because a query that names a missing column would fail and
        // leave the panel without its units list.
        for (const TCatalogueField& f : CatalogueFields(ConnectionByName(qLabel.DatabaseName()), "EDLIST"))
            withStatus = withStatus || f.Name == "STATUS";
        readUnits(withStatus ? "SELECT Name FROM EDLIST WHERE Status >= 0 ORDER BY Name"
                             : "SELECT Name FROM EDLIST ORDER BY Name");
    } catch (const std::exception& e) {
        // Without the units list the panel takes the item's unit only.
        LogSwallowedError(std::string("TfrmDocLargeKart.ShowDockPanels: ") + e.what());
    }
    // The buttons as the user left them (kept only for a user, as window
    // places are).
    auto stored = [this](const char* Key) {
        // Without a user or a profile path the answer is an empty string, which matches neither
        // "-1" nor "1", so the three buttons come up released.
        return FormLayout->User || !FormLayout->ProfilePath.empty() ? FormLayout->ReadControlValue(Key) : std::string();
    };
    // The deficiency button is stored as "-1" and the other two as "1". SaveDockPanels writes the
    // same values, so both methods have to change together or the saved state is lost.
    btnDEFICIENCY->setDown(stored("btnDEFICIENCY") == "-1");
    btnMoves->setDown(btnMoves->visible() && stored("IsShowMoves") == "1");
    btnImage->setDown(btnImage->visible() && stored("IsShowImage") == "1");
    // These calls read the buttons, so they must come after the three setDown calls above.
    ShowInfoDockPanel(*DockPanelDef, btnDEFICIENCY->down());
    ShowInfoDockPanel(*pnlMoves, btnMoves->down());
    ShowInfoDockPanel(*pnlImage, btnImage->down());
    // With no panel shown the site is hidden too, so that its 420 pixels don't stand empty beside
    // the goods grid.
    DockSiteRight->setVisible(DockPanelDef->visible() || pnlMoves->visible() || pnlImage->visible());
}

// Counterpart of ShowDockPanels. The state is taken from the buttons and not from the panels,
// which works because closing a panel by its box also releases its button.
void TfrmDocLargeKart::SaveDockPanels() {
    if (!FormLayout->User && FormLayout->ProfilePath.empty()) return;
    FormLayout->WriteControlValue("btnDEFICIENCY", btnDEFICIENCY->down() ? "-1" : "0");
    FormLayout->WriteControlValue("IsShowMoves", btnMoves->down() ? "1" : "0");
    FormLayout->WriteControlValue("IsShowImage", btnImage->down() ? "1" : "0");
}

// Brings the visible panels to the item under the cursor. Two remembered ids make repeated calls
// for the same item cheap, and they are separate so that resetting the deficiency panel doesn't
// reload the movements and the picture.
void TfrmDocLargeKart::RefreshDockPanels() {
    if (!qLabel.active()) return;
    const int id = CurrentIdLabel();
    if (id <= 0) return;
    if (DockPanelDef->visible() && id != IdLabelDefPanel) {
        // The value and the unit are set only when they differ, so controls that already show the
        // right item are left alone.
        if (pcDefLabel->IdValue() != id) pcDefLabel->SetIdValue(id);
        if (const qx::db::Field* ed = qLabel.findField(Fields.LabelPrefix + "Ed")) {
            const std::string unit = Trim(ed->asString());
            if (cmbDefEd->text() != unit) cmbDefEd->setText(unit);
        }
        // Remembered only while the panel is visible. A hidden deficiency panel therefore keeps
        // its old id and is filled at the first refresh after it is shown.
        IdLabelDefPanel = id;
    }
    if (id == IdLabelInfoPanels) return;
    // Stored before the loading, so an item whose movements or picture fail to load is logged once
    // and not at each further call. It is also stored when both panels are hidden, which is why
    // the click handlers set it back to 0.
    IdLabelInfoPanels = id;
    // The two loads have separate handlers: a failure in the movements is logged and the picture
    // is still shown.
    if (pnlMoves->visible()) try {
            frmMovesKart->ShowMoves(id);
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("Движение по карточке ТМЦ: ") + e.what());
        }
    if (pnlImage->visible()) try {
            // The setting names the goods field whose value identifies the picture. With " id "
            // the name becomes "ID" and item 57 asks for picture "57"; with "Artikul" the value is
            // read from the prefixed ARTIKUL field of the goods list; a blank setting falls back
            // to CODE.
            std::string field = Shop && Shop->ShopLabel ? UpperCaseRus(Trim(Shop->ShopLabel->ImageFileFieldName)) : "CODE";
            if (field.empty()) field = "CODE";
            if (field == "ID") frmImage->ShowImage(std::to_string(id));
            else if (const qx::db::Field* f = qLabel.findField(Fields.LabelPrefix + field)) frmImage->ShowImage(Trim(f->asString()));
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("Изображение: ") + e.what());
        }
}

// The remembered id is cleared before the refresh; otherwise a panel opened on the same item would
// be taken as already filled and stay empty. The picture, if visible, is loaded again as well,
// because both share that id.
void TfrmDocLargeKart::btnMovesClick() {
    kpmLog("TfrmDocLargeKart.btnMovesClick");
    ShowInfoDockPanel(*pnlMoves, btnMoves->down());
    IdLabelInfoPanels = 0;
    RefreshDockPanels();
}

void TfrmDocLargeKart::btnImageClick() {
    kpmLog("TfrmDocLargeKart.btnImageClick");
    ShowInfoDockPanel(*pnlImage, btnImage->down());
    IdLabelInfoPanels = 0;
    RefreshDockPanels();
}

// Works as the two handlers above, but clears the deficiency panel's own id, so the movements and
// the picture aren't read again.
void TfrmDocLargeKart::btnDEFICIENCYClick() {
    ShowInfoDockPanel(*DockPanelDef, btnDEFICIENCY->down());
    IdLabelDefPanel = 0;
    RefreshDockPanels();
}
