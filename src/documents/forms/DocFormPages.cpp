// The pages of the document form, its key-hint bar and the side panels of
// the rows page (movements, picture and uses of the current row's goods).

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "goods/GoodsInfo.h"
#include "goods/GoodsInfoMoves.h"
#include "goods/ShopLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Docking.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "goods/ShopSprPanelCode.h"

using namespace qx::ui;

namespace {

// The control of a page and everything inside it.
bool isInside(const Control* c, const Control* Container) {
    for (; c; c = c->parent())
        if (c == Container) return true;
    return false;
}

// A side without a shown panel gives its room back to the grid.
void hideEmptySites(std::initializer_list<DockSite*> Sites) {
    for (DockSite* site : Sites) {
        bool any = false;
        for (Control* c : site->children())
            if (c->visible()) any = true;
        site->setVisible(any);
    }
}

} // namespace

void TfrmDoc::makePages() {
    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Client);
    pgHeader = pgc->addPage("pgHeader", "Заголовок");
    pgRow = pgc->addPage("pgRow", "Спецификация");
    pgZatrat = pgc->addPage("pgZatrat", "Затраты");
    pgBudget = pgc->addPage("pgBudget", "Бюджетирование");
    pgBudget->setTabVisible(false);
    pgBudget->setEnabled(false);

    pnlHeader->setParent(pgHeader);
    pnlHeader->setAlign(Align::Client);
    cmbVid_doc->setHint("Вид документа + дебет, - кредит");
    edNDoc->setHint("Номер документа (Ctrl+N - генерация нового номера документа)");
    edDateDoc->setHint("Дата документа");
    pnlKontrAgent->setHint("   F2 - вызов справочника");
    pnlAnalit->setHint("   F2 - вызов справочника");
    if (edtSF) edtSF->setHint("Номер счета фактуры  (Ctrl+N - генерация нового номера)");

    // The rows page: the switches of the side panels, the filter, the last
    // purchase price, the dock sites beside the grid.
    dxBar = pgRow->add<ToolBar>("dxBar");
    dxBar->setAlign(Align::Top);
    dxBar->setShowCaptions(true);
    dxBar->setButtonSize(120, 22);
    auto check = [this](const char* Name, const char* Caption) {
        ToolButton* b = dxBar->addButton(Name, Caption);
        b->setStyle(ToolButton::Style::Check);
        b->setHint(Caption);
        return b;
    };
    btnMoves = check("btnMoves", "Движение");
    btnImage = check("btnImage", "Изображение");
    btnIncludes = check("btnIncludes", "Где используется");
    // Orders: down shows only the rows that still have something to ship.
    btnShowKolForShip = check("btnShowKolForShip", "К отгрузке");
    btnShowKolForShip->OnClick = [this](Component*) { btnShowKolForShipClick(); };
    btnShowKolForShip->setVisible(false);
    pnlFilter->setParent(pgRow);
    pnlLastCena_P->setParent(pgRow);
    DocSiteLeft = pgRow->add<DockSite>("DocSiteLeft");
    DocSiteLeft->setAlign(Align::Left);
    DocSiteLeft->setWidth(300);
    DocSiteLeft->setVisible(false);
    DocSiteRight = pgRow->add<DockSite>("DocSiteRight");
    DocSiteRight->setAlign(Align::Right);
    DocSiteRight->setWidth(360);
    DocSiteRight->setVisible(false);
    auto panel = [this](const char* Name, const char* Caption, const char* FloatName, FloatDockSite*& Site) {
        DockPanel* p = DocSiteRight->add<DockPanel>(Name);
        p->setCaption(Caption);
        p->setAlign(Align::Top);
        p->setHeight(200);
        p->setVisible(false);
        Site = make<FloatDockSite>(FloatName);
        p->setFloatSite(Site);
        return p;
    };
    pnlMoves = panel("pnlMoves", "Движение по карточке ТМЦ", "pnlMovesFloat", pnlMovesFloat);
    pnlImage = panel("pnlImage", "Изображение", "pnlImageFloat", pnlImageFloat);
    pnlIncludes = panel("pnlIncludes", "Использование в калькуляциях", "pnlIncludesFloat", pnlIncludesFloat);
    frmMovesKart = pnlMoves->add<TfrmMovesKart>("frmMovesKart");
    frmMovesKart->setAlign(Align::Client);
    frmImage = pnlImage->add<TfrmImage>("frmImage");
    frmImage->setAlign(Align::Client);
    frmIncludesKart = pnlIncludes->add<TfrmIncludes>("frmIncludesKart");
    frmIncludesKart->setAlign(Align::Client);
    grdRows->setParent(pgRow);
    makeCostsPage();
    makeRowsNavigator();
    makeImportItems();
    makeReportItems();

    csStatusBar1 = add<TcsStatusBar>("csStatusBar1");
    csStatusBar1->setAlign(Align::Bottom);
    csStatusBar1->SourcePopupMenu = pmRows;

    // A page is left only as the header's rules allow; a page entered
    // shows its keys.
    pgc->OnChanging = [this](Component*, bool& Allow) {
        if (pgc->activePage() == pgHeader && !headerLeaveChecked_) Allow = LeaveHeaderPage(false);
    };
    pgc->OnChange = [this](Component*) {
        ActivePage = ShownPage();
        if (ActivePage == dpHeader) HeaderPageEnter();
        RefreshForm();
    };
    // (The header's own handler, for its additional-fields box, runs first.)
    OnActiveControlChange = [this, earlier = OnActiveControlChange](Component* Active) {
        if (earlier) earlier(Active);
        RefreshForm();
    };
    // The keys of the control the form opens on.
    NotifyEvent shown = OnShow;
    OnShow = [this, shown](Component* Sender) {
        if (shown) shown(Sender);
        RefreshForm();
    };

    btnMoves->OnClick = [this](Component*) { btnMovesClick(); };
    btnImage->OnClick = [this](Component*) { btnImageClick(); };
    btnIncludes->OnClick = [this](Component*) { btnIncludesClick(); };
    // Closing a panel by its own box raises its switch.
    for (auto [button, dock] : {std::pair{btnMoves, pnlMoves}, {btnImage, pnlImage}, {btnIncludes, pnlIncludes}}) {
        ToolButton* b = button;
        dock->OnClose = [this, b](Component*) {
            sidePanelsTouched_ = true;
            b->setDown(false);
            ShowInfoDockPanel(b == btnMoves ? *pnlMoves : b == btnImage ? *pnlImage : *pnlIncludes, false);
            hideEmptySites({DocSiteLeft, DocSiteRight});
        };
    }
    // The shown panels follow the current row.
    rowsSource_.onDataChange = [this](qx::db::DataSource&, qx::db::Field* Field) {
        if (!Field) RefreshSidePanels();
    };

    // The switches and the panels' places are kept per user; stored when
    // the form goes.
    OnDestroy = [this](Component*) {
        saveSidePanels();
        saveGridSetting();
    };
    FormLayout = make<TFormLayout>("FormLayout");
    pgc->setActivePage(pgHeader);
}

bool TfrmDoc::ShownOnForm(const Control* c) const {
    // Shown once the form shows: every parent below the form visible.
    for (; c && c != this; c = c->parent())
        if (!c->visible()) return false;
    return c == this;
}

bool TfrmDoc::FocusControl(Control* c) {
    if (!c) return false;
    for (TabSheet* page : {pgHeader, pgRow, pgZatrat})
        if (page && isInside(c, page) && pgc->activePage() != page) {
            // Only the header's own refusals stop a page change, and a
            // control at fault is shown whatever they say.
            headerLeaveChecked_ = true;
            ShowPage(page == pgRow ? dpRows : page == pgZatrat ? dpCosts : dpHeader);
            headerLeaveChecked_ = false;
        }
    if (!ShownOnForm(c) || !c->enabled()) return false;
    return setActiveControl(c);
}

int TfrmDoc::ShownPage() const {
    TabSheet* p = pgc ? pgc->activePage() : nullptr;
    return p == pgRow ? dpRows : p == pgZatrat ? dpCosts : dpHeader;
}

bool TfrmDoc::ShowPage(int Page) {
    TabSheet* target = Page == dpRows ? pgRow : Page == dpCosts ? pgZatrat : pgHeader;
    if (!pgc || pgc->activePage() == target) {
        ActivePage = Page;
        return true;
    }
    if (!pgc->setActivePage(target)) return false;
    ActivePage = ShownPage();
    return true;
}

void TfrmDoc::RefreshForm() {
    if (!State.IsLoaded || !csStatusBar1) return;
    // The incoming places follow the chosen other side.
    showCellItems();
    showCellOutItem();
    Control* active = activeControl();
    // The grids show the keys of their popups.
    if (active && isInside(active, grdRows)) {
        csStatusBar1->SourcePopupMenu = pmRows;
        csStatusBar1->ShowShortcuts();
        return;
    }
    if (active && grdZatrat && isInside(active, grdZatrat)) {
        csStatusBar1->SourcePopupMenu = pppZatrat;
        csStatusBar1->ShowShortcuts();
        return;
    }
    // Any other control: its hint in one panel; the edit inside a code panel
    // tells the panel's hint.
    std::string hint;
    if (active) {
        hint = active->hint();
        if (dynamic_cast<TcsPanelCode*>(active->parent())) hint = active->parent()->hint();
    }
    const int width = std::max(0, csStatusBar1->width() - 20);
    if (csStatusBar1->panels().size() == 1 && csStatusBar1->panels()[0].text == hint &&
        csStatusBar1->panels()[0].width == width)
        return;
    csStatusBar1->setPanels({StatusPanel{hint, width}});
}

// ---- side panels ------------------------------------------------------------------------------

int TfrmDoc::CurrentRowIdLabel() const {
    qx::db::DataSet* d = rowsSource_.dataSet();
    if (!d || !d->active() || d->isEmpty() || !d->findField("IdLabel")) return 0;
    return qx::db::intOf(*d, "IdLabel");
}

void TfrmDoc::restoreSidePanels() {
    sidePanelsRestored_ = true;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    TShopLabel* goods = shop ? shop->ShopLabel : nullptr;
    btnMoves->setVisible(shop && shop->MovesKartAllowed);
    btnImage->setVisible(goods && goods->ImageInReestr);
    if (goods) {
        frmImage->SetImageDir(goods->ImageFilePath);
        frmImage->SetFileSuffix(goods->ImageFileExt);
    }
    frmMovesKart->Shop = shop;
    frmIncludesKart->User = shop ? shop->User : nullptr;
    // A stored layout that cannot be read leaves the panels closed.
    try {
        for (auto [button, dock, key] : {std::tuple{btnMoves, pnlMoves, "IsShowMoves"},
                                         std::tuple{btnImage, pnlImage, "IsShowImage"},
                                         std::tuple{btnIncludes, pnlIncludes, "IsShowIncludes"}}) {
            if (!button->visible()) continue;
            button->setDown(FormLayout->ReadControlValue(key) == "1");
            RestoreFloatDockSiteLayout(*FormLayout, *dock->floatSite());
            RestoreDockPanelLayout(*this, *FormLayout, *dock);
        }
    } catch (const std::exception&) {
        LogSwallowedError("TfrmDoc: the side panels' layout");
    }
}

void TfrmDoc::saveSidePanels() {
    // Only what the person changed is stored.
    if (!FormLayout || !sidePanelsRestored_ || !sidePanelsTouched_) return;
    try {
        for (DockPanel* p : {pnlMoves, pnlImage, pnlIncludes}) {
            SaveFloatDockSiteLayout(*FormLayout, *p->floatSite());
            SaveDockPanelLayout(*FormLayout, *p);
        }
        for (auto [button, key] : {std::pair{btnMoves, "IsShowMoves"}, std::pair{btnImage, "IsShowImage"},
                                   std::pair{btnIncludes, "IsShowIncludes"}})
            if (button->visible()) FormLayout->WriteControlValue(key, button->down() ? "1" : "0");
    } catch (const std::exception&) {
        // The form goes all the same.
        LogSwallowedError("TfrmDoc.FormDestroy: the side panels' layout");
    }
}

void TfrmDoc::applySidePanels() {
    for (auto [button, dock] : {std::pair{btnMoves, pnlMoves}, {btnImage, pnlImage}, {btnIncludes, pnlIncludes}})
        ShowInfoDockPanel(*dock, button->visible() && button->down());
    hideEmptySites({DocSiteLeft, DocSiteRight});
    RefreshSidePanels();
}

void TfrmDoc::btnMovesClick() {
    sidePanelsTouched_ = true;
    ShowInfoDockPanel(*pnlMoves, btnMoves->down());
    if (pnlMoves->visible()) RefreshSidePanels();
    hideEmptySites({DocSiteLeft, DocSiteRight});
}

void TfrmDoc::btnImageClick() {
    sidePanelsTouched_ = true;
    ShowInfoDockPanel(*pnlImage, btnImage->down());
    if (pnlImage->visible()) RefreshSidePanels();
    hideEmptySites({DocSiteLeft, DocSiteRight});
}

void TfrmDoc::btnIncludesClick() {
    sidePanelsTouched_ = true;
    ShowInfoDockPanel(*pnlIncludes, btnIncludes->down());
    if (pnlIncludes->visible()) RefreshSidePanels();
    hideEmptySites({DocSiteLeft, DocSiteRight});
}

void TfrmDoc::RefreshSidePanels() {
    if (!pnlMoves) return;
    const int idLabel = CurrentRowIdLabel();
    if (pnlMoves->visible()) try {
            frmMovesKart->ShowMoves(idLabel);
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("TfrmDoc: Движение по карточке ТМЦ: ") + e.what());
        }
    if (pnlIncludes->visible()) try {
            frmIncludesKart->ShowIncludes(idLabel);
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("TfrmDoc: Использование в калькуляциях: ") + e.what());
        }
    if (!pnlImage->visible()) return;
    // The picture is named by one goods field; rows without that field keep
    // the picture shown.
    qx::db::DataSet* d = rowsSource_.dataSet();
    if (!d || !d->active() || d->isEmpty()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    std::string field = shop && shop->ShopLabel ? UpperCaseRus(Trim(shop->ShopLabel->ImageFileFieldName)) : "CODE";
    if (field.empty()) field = "CODE";
    const qx::db::Field* f = nullptr;
    if (field == "CODE") f = d->findField("Code") ? d->findField("Code") : d->findField("Label_Code");
    else if (field == "ID") f = d->findField("IdLabel");
    else f = d->findField("LABEL_" + field);
    if (!f) return;
    frmImage->ShowImage(DocRowPictureKey(f->asString()));
}
