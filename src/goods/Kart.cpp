/*
 * Runs the goods card index window: it shows the cards of one section in a grid, with search,
 * filter, sorting, item commands and docked panels about the current row. ShowKartForm and
 * ShowKartFormForSection find or make the window, fill in the section and call SetupSection before
 * showing it. Commands change Search, FFilter, the buttons or the grid's sort list; InitQuery
 * copies that state into Kart and builds the statement, and OpenList reads it. A timer watches the
 * current row and feeds the panels and the last purchase price. A closed window is kept and used
 * again for the same section, so its state has to survive formClose.
 */
#include "goods/Kart.h"
#include "goods/GoodsSettings.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csScaner.h"
#include "goods/GoodsInfo.h"
#include "goods/GoodsInfoMoves.h"
#include "goods/KartCommands.h"
#include "goods/KartHooks.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/SprControl.h"
#include "goods/AskSection.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <cmath>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Holds the one window of the program. ShowKartFormForSection fills it and sets it to null again
// when the section is refused, so callers of KartForm have to expect null.
Watch<TfrmKart>& kartGlobal() {
    static Watch<TfrmKart> w;
    return w;
}

using db::intOf;

// A command that rebuilds the list draws the grid once, at its end, also
// when it fails.
struct GridLock {
    // The constructor just remembers the grid; the repaint sits in the destructor, so an early
    // return or an exception reaches it too. Nested locks repaint once each: a filter command that
    // ends in DBNavigator11BtnFilterOff paints twice.
    explicit GridLock(TqxDBGrid* g) : grid(g) {}
    ~GridLock() {
        if (grid) grid->repaint();
    }
    Watch<TqxDBGrid> grid;
};

// Disables the list's controls for the length of a command.
struct ControlsOff {
    // Disable and enable are paired by scope, so an exception cannot leave the list's controls
    // switched off. The data set is held by reference and has to outlive this object.
    explicit ControlsOff(db::DataSet& d) : ds(d) { ds.disableControls(); }
    ~ControlsOff() { ds.enableControls(); }
    db::DataSet& ds;
};

// A modal window shown by a command reads the scans while it is open; the
// list takes the scanner back afterwards, also when the command fails.
struct ScannerLent {
    // Lending goes through the window's own deactivate and activate, which release and take the
    // scanner. The window is watched, not held by a plain pointer, because it may be gone by the
    // time the modal window returns.
    explicit ScannerLent(TfrmKart& k) : kart(&k) { k.deactivate(); }
    ~ScannerLent() {
        if (TfrmKart* k = kart.get()) k->activate();
    }
    Watch<TfrmKart> kart;
};

} // namespace

TfrmKart* KartForm() { return kartGlobal().get(); }

// Nothing here may rely on Shop or on the section: ShowKartFormForSection sets them after the
// constructor has run. What depends on them is done in SetupSection, which can also run again for
// another section.
TfrmKart::TfrmKart(Component* owner) : Form(owner) {
    setCaption("Картотека");
    setClientSize(1000, 620);
    setHelpContext(*this, 301);
    buildComponents();
}

// Shop and its user are tested because the window can be destroyed when they are no longer there.
// The column layout is saved under the user it was loaded for, FGridIdUser, and not at all while
// that is 0.
TfrmKart::~TfrmKart() {
    try {
        if (useGridSetting_ && Kart.FGridIdUser > 0 && Shop && Shop->User)
            grdKart->SaveUserSetting(Kart.FGridIdUser, Shop->User->GetUserProfileId(Kart.FGridIdUser));
    } catch (...) {
        // The stored layout is a convenience; closing never fails for it.
    }
    // The scanner's callback points into this window, so it must not stay behind. It is replaced
    // by the default handler just when this window still holds it; otherwise the handler of
    // another window would be cut off.
    if (Shop && Shop->Devices && Shop->Devices->Scaner && Shop->Devices->Scaner->HandlerObject() == this)
        Shop->Devices->Scaner->SetOnBarCode(Shop->Devices->DefaultBarCode, nullptr);
}

// Makes the controls first and wires them at the end, since the handlers and the search edits need
// grdKart, SprPopup and the panels to exist. The print and preview buttons depend on KartHooks at
// this moment, so those hooks have to be filled before the window is made.
void TfrmKart::buildComponents() {
    datKart.setDataSet(&Kart.Query());
    datKart.setAutoEdit(false);
    // Rows removed by the window (an empty card deleted) leave only the list.
    Kart.Query().CachedUpdates = true;

    dxBar = add<ToolBar>("dxBar");
    dxBar->setAlign(Align::Top);
    DBNavigator11 = dxBar->add<TDBNavigator1>("DBNavigator11");
    DBNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbSeparate1) | NavBit(nbDelete1) | NavBit(nbEdit1) | NavBit(nbRefresh1) |
                                     NavBit(nbFilter1) | NavBit(nbFilterOff1) |
                                     // Print and preview only where the program can do them.
                                     (KartHooks().PrintGrid ? NavBit(nbPrint1) : TButtonSet1(0)) |
                                     (KartHooks().PreviewReport ? NavBit(nbPreview1) : TButtonSet1(0)) | NavBit(nbExit1) |
                                     NavBit(nbExcel1) | NavBit(nbSeparate2));
    DBNavigator11->SetDataSource(&datKart);
    // The switches have their own bar: their buttons show captions.
    dxBarSwitches = add<ToolBar>("dxBarSwitches");
    dxBarSwitches->setAlign(Align::Top);
    dxBarSwitches->setShowCaptions(true);
    dxBarSwitches->setButtonSize(110, 22);
    auto check = [&](const char* name, const char* caption, const char* hint = nullptr) {
        ToolButton* b = dxBarSwitches->addButton(name, caption);
        b->setStyle(ToolButton::Style::Check);
        if (hint) b->setHint(hint);
        return b;
    };
    btnShowOnlyOstatki = check("btnShowOnlyOstatki", "Остатки");
    // This button gets no click handler here: edtIncrementalSearchAfterChange reads its state at
    // the next search. It stays hidden until Search.SearchInFiltrVisible asks for it.
    btnSearchInFiltr = check("btnSearchInFiltr", "Искать в отфильтрованном", "Искать в отфильтрованном списке");
    chbShowKartByBatch = dxBarSwitches->add<CheckBox>("chbShowKartByBatch");
    chbShowKartByBatch->setCaption("По партиям ТМЦ");
    chbShowKartByBatch->setWidth(120);
    btnAnalog = check("btnAnalog", "Аналоги", "Показать аналоги");
    btnMoves = check("btnMoves", "Движение");
    btnImage = check("btnImage", "Изображение");
    btnIncludes = check("btnIncludes", "Где используется");
    lcTypeOper = dxBar->add<LookupComboBox>("lcTypeOper");
    lcTypeOper->setWidth(150);
    lcTypeOper->setHint("ОУ");
    lcSection = dxBar->add<LookupComboBox>("lcSection");
    lcSection->setWidth(150);
    lcSection->setHint("Секция");

    Panel1 = add<Panel>("Panel1");
    Panel1->setAlign(Align::Top);
    Panel1->setHeight(28);
    Panel1->setBevelOuter(Bevel::None);
    lblInvoice = Panel1->add<Label>("lblInvoice");
    lblInvoice->setBounds(4, 6, 10, 16);
    edtIncrementalSearch = Panel1->add<TqxIncrementalSearch>("edtIncrementalSearch");
    edtIncrementalSearch->setBounds(20, 3, 300, 21);
    edtContextSearch = Panel1->add<TqxContextSearch>("edtContextSearch");
    edtContextSearch->setBounds(330, 3, 250, 21);
    edtContextSearch->FieldName = "NameLabel";
    edtContextSearch->setVisible(false);
    pnlInsert = Panel1->add<Panel>("pnlInsert");
    pnlInsert->setBounds(600, 2, 200, 24);
    pnlInsert->setVisible(false);

    pnlBottom2 = add<Panel>("pnlBottom2");
    pnlBottom2->setAlign(Align::Bottom);
    pnlBottom2->setHeight(24);
    pnlBottom2->setVisible(false);
    pnlLastCena_P = pnlBottom2->add<Panel>("pnlLastCena_P");
    pnlLastCena_P->setAlign(Align::Client);
    pnlLastCena_P->setBevelOuter(Bevel::None);
    Label1 = pnlLastCena_P->add<Label>("Label1");
    Label1->setCaption("Цена последнего прихода :");
    Label1->setBounds(4, 4, 170, 16);
    lblLastCena_P = pnlLastCena_P->add<Label>("lblLastCena_P");
    lblLastCena_P->setBounds(176, 4, 160, 16);
    Label2 = pnlLastCena_P->add<Label>("Label2");
    Label2->setCaption("Наценка:");
    Label2->setBounds(340, 4, 60, 16);
    lblNac = pnlLastCena_P->add<Label>("lblNac");
    lblNac->setBounds(402, 4, 100, 16);
    csStatusBar1 = add<TcsStatusBar>("csStatusBar1");
    csStatusBar1->setAlign(Align::Bottom);

    DockSiteLeft = add<DockSite>("DockSiteLeft");
    DockSiteLeft->setAlign(Align::Left);
    DockSiteLeft->setVisible(false);
    DockSiteRight = add<DockSite>("DockSiteRight");
    DockSiteRight->setAlign(Align::Right);
    DockSiteRight->setWidth(420);
    // Makes one hidden panel on the right side together with the site it floats in, and returns
    // the panel while the site comes back through the reference. SetupSection and formClose
    // restore and save both under the names given here.
    auto panel = [&](const char* name, const char* caption, const char* floatName, FloatDockSite*& site) {
        DockPanel* p = DockSiteRight->add<DockPanel>(name);
        p->setCaption(caption);
        p->setAlign(Align::Top);
        p->setHeight(220);
        p->setVisible(false);
        site = make<FloatDockSite>(floatName);
        p->setFloatSite(site);
        return p;
    };
    pnlMoves = panel("pnlMoves", "Движение по карточке ТМЦ", "pnlMovesFloat", pnlMovesFloat);
    pnlMoves->setAlign(Align::Client);
    pnlImage = panel("pnlImage", "Изображение", "pnlImageFloat", pnlImageFloat);
    pnlIncludes = panel("pnlIncludes", "Где используется", "pnlIncludesFloat", pnlIncludesFloat);
    // Unlike the other two frames this one is made at once, because readSettings gives it the
    // image directory and file suffix before a panel has been shown.
    frmImage = pnlImage->add<TfrmImage>("frmImage");
    frmImage->setAlign(Align::Client);

    grdKart = add<TqxDBGrid>("grdKart");
    grdKart->setAlign(Align::Client);
    // KART_IDLABEL identifies a row throughout the window: the grid, the marks, CurrentIdLabel and
    // locate all go by it, so a list statement without this column would break all four.
    grdKart->FieldIDName = "KART_IDLABEL";
    grdKart->InitSetting();
    // The list is read a screen at a time as it scrolls; sorting goes
    // through the list's statement, never through rows loaded in the grid.
    grdKart->SetPossibleGridMode(pmOnlyGridMode);
    grdKart->SetReadOnly(true);
    grdKart->setDataSource(&datKart);

    csInsertRecord1 = make<TqxInsertRecord>("csInsertRecord1");
    csInsertRecord1->Grid = grdKart;
    csInsertRecord1->InsertPanel = pnlInsert;
    csInsertRecord1->SetFieldId("KART_IDLABEL");

    SprPopup = make<TSprPopup>("SprPopup");
    // Wraps a command without parameters as a menu handler. The function is copied into the
    // handler, because the argument is gone when buildComponents returns.
    auto item = [&](const char* name, const char* caption, ShortCut sc, std::function<void()> fn) {
        MenuItem* m = SprPopup->add(caption, sc, [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemEnter = item("itemEnter", "Просмотр ", makeShortCut(vk::Return, shift::None), [this] { itemEnterClick(); });
    N2 = item("N2", "Сортировка", makeShortCut(vk::F3, shift::None), [this] { grdKart->ShowSortMenu(); });
    itemShowOnlyOstatki = item("itemShowOnlyOstatki", "Показать только остатки", makeShortCut(vk::F2, shift::None),
                               [this] { itemShowOnlyOstatkiClick(); });
    itemSearch = item("itemSearch", "Поиск", makeShortCut(vk::F7, shift::None), [this] { itemSearchClick(); });
    itemCheckKart = item("itemCheckKart", "Проверка картотеки", makeShortCut('K', shift::Ctrl),
                         [this] { itemCheckKartClick(); });
    itemKartByCell = item("itemKartByCell", "Распределения товара по ячейкам", makeShortCut('M', shift::Ctrl),
                          [this] { itemKartByCellClick(); });
    itemKartByCellPacket = item("itemKartByCellPacket", "Пакетное распределение товара по ячейкам",
                                makeShortCut('M', shift::Shift), [this] { itemKartByCellPacketClick(); });
    itemStellageList = item("itemStellageList", "Список стеллажей", 0, [this] { itemStellageListClick(); });
    itemPackCell = item("itemPackCell", "Перемещение товаров на ячейки", 0, [this] { itemPackCellClick(); });
    itemLastCena_P = item("itemLastCena_P", "Показать цену последнего прихода", makeShortCut('P', shift::Ctrl),
                          [this] { itemLastCena_PClick(); });
    itemReports = item("itemReports", "Дополнительно", 0, [] {});
    // Filled with the reports that have hot keys when a section is set up;
    // hidden while it holds none.
    itemReports->setVisible(false);
    SprPopup->SetDBNavigator(DBNavigator11);
    grdKart->setPopupMenu(SprPopup);
    csStatusBar1->SourcePopupMenu = SprPopup;

    TimerShowInfo = make<Timer>("TimerShowInfo");
    // The panels follow the current row by this tick, not by an event for each move. Rows passed
    // between two ticks, as with a held arrow key, cost no reading; the row where the cursor rests
    // is picked up by the next tick, about 200 ms later at most.
    TimerShowInfo->setInterval(200);
    TimerShowInfo->OnTimer = [this](Component*) { TimerShowInfoTimer(); };

    FormLayout = make<TFormLayout>("FormLayout");

    // Wiring.
    edtIncrementalSearch->SetCurrentControl(grdKart);
    edtContextSearch->SetCurrentControl(grdKart);
    // The sender is passed on because the handler treats text typed here differently from text
    // that comes from the context search.
    edtIncrementalSearch->AfterChange = [this](Component* s) { edtIncrementalSearchAfterChange(s); };
    // While a search edit has the focus the status bar tells how to search
    // by parts of a word; back in the list it shows the list's keys again.
    for (Control* e : std::initializer_list<Control*>{edtIncrementalSearch, edtContextSearch})
        e->OnEnter = [this](Component*) { edtIncrementalSearchEnter(); };
    grdKart->OnEnter = [this](Component*) { grdKartEnter(); };
    edtContextSearch->AfterChange = [this](Component*) { edtContextSearchAfterChange(); };
    DBNavigator11->OnBtnFilter = [this](Component*) { DBNavigator11BtnFilter(); };
    DBNavigator11->OnBtnFilterOff = [this](Component*) { DBNavigator11BtnFilterOff(); };
    DBNavigator11->OnBtnRefresh = [this](Component*) { DBNavigator11BtnRefresh(); };
    DBNavigator11->OnBtnDelete = [this](Component*) { DBNavigator11BtnDelete(); };
    DBNavigator11->OnBtnEdit = [this](Component*) { DBNavigator11BtnEdit(); };
    DBNavigator11->OnBtnPrint = [this](Component*) { DBNavigator11BtnPrint(); };
    DBNavigator11->OnBtnPreview = [this](Component*) { OnPreviewReportClick(6); };
    DBNavigator11->OnBtnExit = [this](Component*) { close(); };
    btnShowOnlyOstatki->OnClick = [this](Component*) { btnShowOnlyOstatkiClick(); };
    // SetupSection unticks this box itself. Without the flag that would run the click command and
    // reopen the list in the middle of the setup.
    chbShowKartByBatch->OnClick = [this](Component*) {
        if (!settingCombos_) chbShowKartByBatchClick();
    };
    btnAnalog->OnClick = [this](Component*) { btnAnalogClick(); };
    btnMoves->OnClick = [this](Component*) { btnMovesClick(); };
    btnImage->OnClick = [this](Component*) { btnImageClick(); };
    btnIncludes->OnClick = [this](Component*) { btnIncludesClick(); };
    pnlMoves->OnClose = [this](Component*) {
        btnMoves->setDown(false);
        hideEmptyDockSites();
    };
    pnlImage->OnClose = [this](Component*) {
        btnImage->setDown(false);
        hideEmptyDockSites();
    };
    pnlIncludes->OnClose = [this](Component*) {
        btnIncludes->setDown(false);
        hideEmptyDockSites();
    };
    grdKart->SetOnDblClick([this](Component*) { itemEnterClick(); });
    // The grid asks for a statement and gets it through ParseSQL; the list is not opened here. The
    // new order is taken from grdKart->SortFieldList, so the grid has to have filled that before
    // it raises the event. A sort the grid refuses still ends the search in progress.
    grdKart->OnSort = [this](db::Field*, const std::string&, std::string& ParseSQL, bool& AllowSort) {
        edtIncrementalSearch->EndSearch();
        if (!AllowSort) return;
        syncSearchToQuery();
        InitQuery();
        ParseSQL = Kart.SqlText();
        RefreshFormCaption();
    };
    grdKart->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const db::Value&, int& Index) {
        Index = csInsertRecord1->GetMarkIconIndex(Row);
    };
    // Moving over the rows ends a search in progress; Space and Ctrl+A/D
    // mark rows unless the search edit is being typed in.
    grdKart->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (shift::keys(shift) == shift::None &&
            (key == vk::Up || key == vk::Down || key == vk::Prior || key == vk::Next))
            edtIncrementalSearch->EndSearch();
        if (edtIncrementalSearch->TypingMode() && !edtIncrementalSearch->text().empty()) return;
        csInsertRecord1->GridKeyDown(key, shift);
    };
    SprPopup->OnPopup = [this](Component*) { edtIncrementalSearch->EndSearch(); };
    lcSection->OnChange = [this](Component*) {
        if (!settingCombos_) lcSectionChange();
    };
    OnClose = [this](Component*, CloseAction&) { formClose(); };
    OnShow = [this](Component*) {
        grdKart->setFocus();
        // A button that is down runs its own click handler, so its panel is shown and filled in
        // one go; the panels of the others are hidden. This is where the states restored by
        // SetupSection take effect, as it merely presses the buttons.
        for (auto [button, panel] : {std::pair{btnMoves, pnlMoves}, {btnImage, pnlImage}, {btnIncludes, pnlIncludes}})
            if (button->visible() && button->down()) button->OnClick(button);
            else ShowInfoDockPanel(*panel, false);
        ensureInfoFrames();
        hideEmptyDockSites();
    };
}

// Copies the program's settings into the window and into Kart. It works without a Shop: the
// switches are then off and cenaInKart_ is 2. SetupSection calls it first, since the visibility of
// the buttons, the price column and the query depend on these values.
void TfrmKart::readSettings() {
    TcsCommonSetting* s = Shop ? Shop->csCommonSetting : nullptr;
    TShopLabel* goods = Shop ? Shop->ShopLabel : nullptr;
    auto flag = [&](const char* section, const char* key, bool def, const char* caption) {
        return s ? s->ReadBool(section, key, def, caption) : def;
    };
    useGridSetting_ = Shop && Shop->UseGridSetting;
    useRightsOnPrint_ = Shop && Shop->UseRightsOnPrint;
    useLabelAnalog_ = Shop && Shop->UseLabelAnalog;
    rememberLastSearch_ = Shop && Shop->RememberLastSearchLabel;
    useKartByCell_ = Shop && Shop->UseKartByCell;
    cenaInKart_ = Shop ? Shop->CenaInKart : 2;
    lookPriceNacenka_ = Shop && Shop->Service<TGoodsSettings>().LOOK_PRICE_NACENKA;
    // Both conditions are needed: the switch on and the scheme equal to 1. With the switch on and
    // scheme 0 the result is false, and with the switch off the scheme is not read at all.
    useKartByBatch_ = flag("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку") &&
                      (s ? s->ReadInteger("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", 0,
                                          "Схема параллельной картотеки") : 0) == 1;
    Kart.UseKartByBatch = useKartByBatch_;
    // The movements are offered when the program allows them to everybody or when the user has the
    // right for them; one of the two is enough.
    mayShowMoves_ = Shop && (Shop->MovesKartAllowed || (Shop->User && Shop->User->HasRight(81, 328)));
    showImage_ = goods && goods->ImageInReestr;
    grdKart->setShowGroupBox(goods && goods->isShowGroupPanelInKart);
    autoContextSearch_ = goods && goods->AutoContextSearch;
    if (goods) {
        Kart.LookCategory = goods->LookCategory;
        Kart.SeveralBarCodes = goods->SeveralBarCodes();
        Kart.UseBarCode = goods->UseBarCode;
        Kart.BarCodeName = goods->BarCodeName;
        Kart.UseLargeEd = goods->UseLargeEd;
        Kart.LargeKoefName = goods->LargeKoefName;
        frmImage->SetImageDir(goods->ImageFilePath);
        frmImage->SetFileSuffix(goods->ImageFileExt);
    }
    if (Shop) {
        Kart.ExcludeIndexInOrder = Shop->ExcludeIndexInOrder;
        // The symbol is put into search patterns, and edtContextSearchAfterChange sets it in front
        // of the typed text. An empty setting therefore falls back to "%", the SQL wildcard, or a
        // context search would lose its leading wildcard.
        Kart.LikeSymbol = Shop->LikeSymbol.empty() ? "%" : Shop->LikeSymbol;
        Kart.MayShowLastCena = Shop->User && Shop->User->HasRight(81, 317);
    }
}

// Prepares the window for the section in the FId fields and opens its list. The caller must have
// set those fields and the plain caption before. It runs for a new window, for one shown again and
// for a change in the section combo. False means that the user lacks the right; the list has then
// not been read.
bool TfrmKart::SetupSection() {
    // Kart and the info frames keep pointers of their own to the shop and the user, so these are
    // renewed at each setup. The frames may not exist yet; ensureInfoFrames gives them the same
    // values when it makes them.
    Kart.Shop = Shop.get();
    if (frmMovesKart) frmMovesKart->Shop = Shop.get();
    if (frmIncludesKart) frmIncludesKart->User = Shop ? Shop->User : nullptr;
    readSettings();
    GridLock lock(grdKart);
    // The stored values of the window below come from one look at the file.
    const TFormLayout::Reading layoutReading(*FormLayout);
    btnIncludes->setVisible(KartHooks().OffersIncludes && KartHooks().OffersIncludes());
    btnMoves->setVisible(mayShowMoves_);
    btnImage->setVisible(showImage_);
    btnAnalog->setVisible(useLabelAnalog_);
    if (btnShowOnlyOstatki->visible()) {
        // formClose writes "-1" or "0", but "1" and "true" in either case are accepted as well.
        // With "-1" the button comes back pressed; with "0" or nothing stored it is released.
        const std::string v = FormLayout->ReadControlValue("btnShowOnlyOstatki");
        btnShowOnlyOstatki->setDown(v == "-1" || v == "1" || UpperCaseRus(v) == "TRUE");
    }
    Search.Reset();
    btnSearchInFiltr->setEnabled(true);
    btnSearchInFiltr->setVisible(false);
    // Without the right to the section the window does not open; nothing
    // else of the program is touched.
    if (!(Shop && Shop->User && Shop->User->HasRight(3, FIdRights))) {
        ShowError("У вас нет прав на работу в этом разделе");
        Refused = true;
        return false;
    }
    Refused = false;
    int columns = 0;
    if (Shop) {
        try {
            // A price list that cannot be read must not keep the card index from opening: the
            // error is logged, columns stays 0 and the price field is chosen for that.
            Shop->ReadPriceSetting(FIdShopCena);
            columns = Shop->NPrice;
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("Картотека: прайс-лист: ") + e.what());
        }
    }
    FCenaFieldName = KartCenaFieldName(cenaInKart_, columns);
    // The search from position 0 compared with 0 is a prefix test: "CENAPRICE1" passes, while a
    // name that has the word further on or not at all does not. The markup label also needs its
    // setting to be on.
    lblNac->setVisible(FCenaFieldName.rfind("CENAPRICE", 0) == 0 && lookPriceNacenka_);
    // The plain caption is kept here, before search and filter texts are added to it.
    // RefreshFormCaption builds on this copy, which is why both callers set the caption just
    // before the setup.
    FBaseCaption = caption();
    // The status bar shows the keys once the section is set up.
    applyButtonRights();
    // A cell command shows only when the cells are kept and the program has
    // the window it needs.
    const TKartHooks& cells = KartHooks();
    const std::pair<MenuItem*, bool> cellItems[] = {
        {itemKartByCell, bool(cells.ShowKartByCell)},
        {itemKartByCellPacket, cells.AskCellPlace && cells.AddCellCard},
        {itemStellageList, bool(cells.ShowStellageList)},
        {itemPackCell, cells.AskPartOfSection && cells.MakePartMoveRequest},
    };
    for (const auto& [m, present] : cellItems) {
        m->setEnabled(useKartByCell_ && present);
        m->setVisible(useKartByCell_ && present);
    }
    chbShowKartByBatch->setVisible(useKartByBatch_);
    if (!useKartByBatch_) {
        settingCombos_ = true;
        chbShowKartByBatch->setChecked(false);
        settingCombos_ = false;
    }
    // Read from the box and not reset, so a window that keeps its tick between two setups stays in
    // the batch view as long as the batch card index is in use.
    FByBatch = chbShowKartByBatch->checked();
    // Done once for a window, because SetupSection runs again when the section changes and would
    // otherwise undo what the person has opened, closed or moved since. A button that is hidden is
    // passed over, so a panel the user may not see does not come back.
    if (!layoutRestored_) {
        // The panels come back as the person left them.
        layoutRestored_ = true;
        for (auto [button, panel, key] : {std::tuple{btnMoves, pnlMoves, "IsShowMoves"},
                                          std::tuple{btnImage, pnlImage, "IsShowImage"}}) {
            if (!button->visible()) continue;
            button->setDown(FormLayout->ReadControlValue(key) == "1");
            RestoreFloatDockSiteLayout(*FormLayout, *panel->floatSite());
            RestoreDockPanelLayout(*this, *FormLayout, *panel);
        }
    }

    Kart.IdSection = FIdSection;
    Kart.IdShopCena = FIdShopCena;
    Kart.IdShop = FIdShop;
    Kart.ByBatch = FByBatch;
    Kart.CenaFieldName = FCenaFieldName;
    if (FLastIdSection != FIdSection) {
        // The callers usually have the section's categories already from their own reading and
        // leave them in sectionCategories_. They count just for the section they were read for;
        // for another one Kart looks them up itself.
        if (categoriesSection_ == FIdSection) Kart.LookLabelFields(sectionCategories_);
        else Kart.LookLabelFields();
    }
    // The prepared categories are good for one setup. Clearing the mark keeps a later setup from
    // using them when they may have changed in the database.
    categoriesSection_ = 0;
    FLabelCategories = Kart.FLabelCategories;
    // Only a search needs the lengths: they are read when it first does.
    edtIncrementalSearch->SetLikeLengthsReader([this] {
        const TGoodsSearchLengths& l = Kart.SearchLengths();
        return std::pair{l.NStartSearch, l.NLocalSearch};
    });
    Kart.InitKindCena();
    // The order counts: the field lists are looked up above, then the sort fields are set, and
    // after that the grid takes over the fields it may not sort by and the replacements. Each
    // replacement is passed as "DISPLAY=EXPRESSION".
    Kart.SetSortFields();
    grdKart->NoSortFields = Kart.NoSortFields;
    std::vector<std::string> replaces;
    for (const auto& [k, v] : Kart.SortReplaces) replaces.push_back(k + "=" + v);
    grdKart->SetSortFieldReplaces(replaces);
    if (useGridSetting_ && Shop && Shop->User)
        Kart.ChangeColumnSetting(*grdKart, true, Shop->User->UserId, Shop->User->GetUserProfileId(Shop->User->UserId));
    else
        Kart.MakeColumns(*grdKart);

    if (rememberLastSearch_ && Shop && !Shop->GetLastLabelSearch().empty()) {
        edtIncrementalSearch->setText(Shop->GetLastLabelSearch());
        // The remembered search is put into Search directly. Going through
        // edtIncrementalSearchAfterChange could open the list here and once more below. If the
        // pattern comes out empty the search stays off.
        Search.SearchText = KartSearchPattern(Shop->GetLastLabelSearch(), Kart.LikeSymbol);
        Search.IsSearch = !Search.SearchText.empty();
        edtIncrementalSearch->SetFoundStyle();
    }
    syncSearchToQuery();
    InitQuery();
    try {
        OpenList();
    } catch (const std::exception& e) {
        // A stored sort that the list cannot take: the plain order instead.
        WriteErrorLog(std::string("Картотека: ") + e.what());
        // The grid's sort has to go as well as Kart.SortFields, because InitQuery fills the latter
        // again from the grid. The second opening is not guarded: if the plain order fails too,
        // the error reaches the caller.
        grdKart->SetSortFieldName("");
        Kart.SortFields.clear();
        InitQuery();
        OpenList();
    }
    RefreshFormCaption();
    AddReportItems();
    csStatusBar1->ShowShortcuts();
    if (autoContextSearch_) {
        edtContextSearch->setVisible(true);
        edtContextSearch->setFocus();
    }
    return true;
}

// Copies one way, from the window to Kart. A value written straight into one of these Kart fields
// is lost at the next InitQuery. Search.FilterSQL also overwrites the text of FFilter, so a
// command that sets a filter has to set both, as btnAnalogClick does. Without a filter text the
// parameters are dropped, as nothing is left to bind them to.
void TfrmKart::syncSearchToQuery() {
    Kart.ByBatch = FByBatch;
    Kart.ShowOnlyOstatki = btnShowOnlyOstatki->down();
    Kart.SearchOn = Search.IsSearch;
    Kart.FSearchText = Search.SearchText;
    Kart.FilterOn = Search.IsFilter;
    FFilter.Text = Search.FilterSQL;
    if (Search.FilterSQL.empty()) FFilter.Params.clear();
    Kart.Filter = FFilter;
    Kart.SortFields.clear();
    for (const std::string& s : grdKart->SortFieldList)
        if (!s.empty()) Kart.SortFields.push_back(s);
}

// Builds the statement from the window's state without opening the list; the result tells whether
// Kart reports a change. It also points the search edit at the column that is now searched, so it
// has to run after any change of the sorting.
bool TfrmKart::InitQuery() {
    syncSearchToQuery();
    const bool changed = Kart.InitQuery();
    // The like filter of the search edit works on the loaded rows by the
    // column the search compares.
    std::string like = "LABEL_FULLNAME_IND";
    bool upper = false;
    if (!Kart.SortFields.empty()) {
        // The first sort field decides the column, without its direction: "Label_Code desc"
        // becomes "LABEL_CODE", for which upper stays false. "LABEL_FULLNAME" is exchanged for
        // "LABEL_FULLNAME_IND". A column outside the three named below sets upper to true.
        like = UpperCaseRus(Kart.SortFields.front());
        if (const size_t sp = like.find(' '); sp != std::string::npos) like = like.substr(0, sp);
        if (like == "LABEL_FULLNAME") like = "LABEL_FULLNAME_IND";
        upper = !(like == "LABEL_CODE" || like == "LABEL_BARCODE" || like == "LABEL_FULLNAME_IND");
    }
    edtIncrementalSearch->LikeFieldName = like;
    edtIncrementalSearch->LikeUpper = upper;
    grdKart->SearchFieldName = Kart.SearchField();
    if (changed) edtIncrementalSearch->ShowHint("");
    return changed;
}

// Reads with the statement that Kart holds, so a command that changes search, filter or sorting
// calls InitQuery first. DBNavigator11BtnRefresh leaves that out and reads the same statement
// again.
void TfrmKart::OpenList() { Kart.Open(); }

// Finds the title of the searched column in up to three tries. A field such as "L.Code" is first
// looked up as the label prefix plus "Code", then under its own name, and at last the sorted
// column is taken. The result is empty when the grid shows none of them.
std::string TfrmKart::searchColumnCaption() const {
    std::string field = Kart.SearchField();
    auto captionOf = [&](const std::string& f) -> std::string {
        if (f.empty()) return {};
        if (GridColumn* c = grdKart->ColumnByField(f)) return c->title();
        return {};
    };
    std::string name = field;
    if (name.rfind("L.", 0) == 0) name = std::string(TKartQuery::FLabelPrefix) + name.substr(2);
    std::string c = captionOf(name);
    if (c.empty()) c = captionOf(field);
    if (c.empty()) c = captionOf(grdKart->GetSortFieldName());
    return c;
}

// Starts from FBaseCaption each time, so repeated calls do not pile up texts. The searched field
// comes from Kart, which makes this a step to take after InitQuery.
void TfrmKart::RefreshFormCaption() {
    try {
        TKartCaptionState s;
        s.BaseCaption = FBaseCaption;
        s.IdAnalogParent = FIdAnalogParent;
        s.IsSearch = Search.IsSearch;
        s.SearchField = UpperCaseRus(Kart.SearchField());
        s.SearchColumnCaption = searchColumnCaption();
        s.SearchText = Search.SearchText;
        s.IsFilter = Search.IsFilter;
        s.FilterCaption = Search.FilterCaption;
        const std::string text = KartCaption(s);
        if (text != caption()) setCaption(text);
    } catch (...) {
        // The caption is a courtesy.
    }
}

void TfrmKart::CheckUserRights() {
    applyButtonRights();
    csStatusBar1->ShowShortcuts();
}

void TfrmKart::applyButtonRights() {
    auto has = [this](int kind, int id) { return Shop && Shop->User && Shop->User->HasRight(kind, id); };
    // The rules are in KartButtonRights; this method supplies the user's rights through a function
    // and applies the answer. Without a shop or a user every right counts as missing. The answer
    // depends on FByBatch, so switching the batch view has to run this again.
    const TKartButtonRights r = KartButtonRights(FByBatch, FIdRights, useRightsOnPrint_, has);
    DBNavigator11->Buttons(nbPrint1)->SetLocked(r.PrintLocked);
    DBNavigator11->Buttons(nbPreview1)->SetLocked(r.PrintLocked);
    DBNavigator11->Buttons(nbExcel1)->SetLocked(r.PrintLocked);
    DBNavigator11->Buttons(nbEdit1)->SetLocked(r.EditLocked);
    DBNavigator11->Buttons(nbInsert1)->SetLocked(r.InsertLocked);
    if (r.InsertHidden) DBNavigator11->Buttons(nbInsert1)->setVisible(false);
    DBNavigator11->Buttons(nbDelete1)->SetLocked(r.DeleteLocked);
    // The filter buttons are the window's own commands.
    DBNavigator11->Buttons(nbFilter1)->SetLocked(false);
    DBNavigator11->Buttons(nbFilterOff1)->SetLocked(false);
    itemLastCena_P->setEnabled(r.LastCenaEnabled);
}

// Gives 0 for a closed or empty list, a missing column or a null id. Callers take 0 as no current
// card, so they need not test the query themselves.
int TfrmKart::CurrentIdLabel() {
    TcsQuery& q = Kart.Query();
    if (!q.active() || q.isEmpty()) return 0;
    db::Field* f = q.findField("KART_IDLABEL");
    return f && !f->isNull() ? f->asInteger() : 0;
}

// Puts the cursor back on a card after the list was read again. When the card is no longer in the
// list, or the lookup fails, the cursor goes to the first row instead of raising an error.
void TfrmKart::locate(int IdLabel) {
    TcsQuery& q = Kart.Query();
    if (!q.active() || IdLabel <= 0) return;
    try {
        if (!q.locate("KART_IDLABEL", db::Value(IdLabel))) q.first();
    } catch (...) {
        q.first();
    }
}

// ---- search, filter, sort --------------------------------------------------------------------

void TfrmKart::edtIncrementalSearchAfterChange(Component* Sender) {
    edtIncrementalSearch->ShowHint("");
    // Text from the context search arrives with the other edit as sender and skips this step, so
    // the wildcard put in front of it is left alone.
    if (Sender == edtIncrementalSearch) edtIncrementalSearch->StripFragmentSymbols();
    if (!edtIncrementalSearch->CancelLikeFilter()) return;
    Search.SearchInFiltrDown = btnSearchInFiltr->down();
    // SearchChanged decides how the new text is met. It may call ApplyLikeFilter, which works on
    // the rows already loaded; when it returns false no new query is needed and the handler ends.
    // The state of the "search in filtered" button is copied just before, so that the decision can
    // use it.
    const bool requery = Search.SearchChanged(edtIncrementalSearch->text(), Kart.LikeSymbol,
                                              [this] { return edtIncrementalSearch->ApplyLikeFilter(); });
    if (!requery) return;
    GridLock lock(grdKart);
    btnSearchInFiltr->setVisible(Search.SearchInFiltrVisible);
    edtIncrementalSearch->ShowHint("Поиск  ");
    InitQuery();
    OpenList();
    edtIncrementalSearch->ShowHint("Поиск .... ");
    RefreshFormCaption();
    edtIncrementalSearch->ShowHint("");
}

void TfrmKart::edtContextSearchAfterChange() {
    // Searches for the text anywhere in the column: with "%" as the symbol, "abc" goes into the
    // search edit as "%abc". The handler of that edit then does the work, and the focus returns to
    // the list.
    edtIncrementalSearch->setText(Kart.LikeSymbol + edtContextSearch->text());
    edtIncrementalSearchAfterChange(edtContextSearch);
    grdKart->setFocus();
}

void TfrmKart::itemSearchClick() { edtContextSearch->ShowSearch(); }

void TfrmKart::BarCodeEvent(std::string& BarCode) {
    // A scan counts only while this window is the active one; otherwise it is dropped and the list
    // stays as it is.
    if (app().activeForm() != this) return;
    GridLock lock(grdKart);
    Search.IsFilter = false;
    Search.SearchInFiltrVisible = false;
    btnSearchInFiltr->setVisible(false);
    edtIncrementalSearch->setText(BarCode);
    Search.SearchText = KartSearchPattern(BarCode, Kart.LikeSymbol);
    Search.IsSearch = !Search.SearchText.empty();
    // The searched column follows the sorting, so sorting by the bar code makes the scanned text
    // be compared with bar codes. It has to be set before InitQuery. The filter was switched off
    // above, as it could hide the scanned card.
    grdKart->SortFieldList = {std::string(TKartQuery::FLabelPrefix) + "BARCODE"};
    InitQuery();
    OpenList();
    edtIncrementalSearch->SetFoundStyle();
    RefreshFormCaption();
}

void TfrmKart::DBNavigator11BtnFilter() {
    GridLock lock(grdKart);
    ControlsOff off(Kart.Query());
    // The dialog works on this copy. FFilter and Search change after it was accepted, so
    // cancelling leaves the list and its filter as they were. The table name tells the dialog
    // whether batch cards or plain cards are listed.
    TKartFilterRequest r;
    r.LabelCategories = FLabelCategories;
    r.CenaFieldName = FCenaFieldName;
    r.KartTableName = FByBatch ? "KartByBatch" : "Kart";
    r.Condition = FFilter;
    r.Caption = Search.FilterCaption;
    const auto& dialog = KartHooks().ShowLabelFilterDialog;
    if (!dialog) return;
    {
        // The block ends before the list is read, so the scanner is already back with this window
        // while the query runs.
        const ScannerLent lent(*this);
        if (!dialog(r)) return;
    }
    FFilter = r.Condition;
    // FilterChosen decides whether a filter is on for the returned text. If it is, the search edit
    // is cleared and the list reopened; if not, the dialog has in effect removed the filter and
    // the command for that is run.
    Search.FilterChosen(r.Condition.Text, r.Caption);
    btnSearchInFiltr->setVisible(Search.SearchInFiltrVisible);
    if (Search.IsFilter) {
        edtIncrementalSearch->ClearText();
        InitQuery();
        OpenList();
    } else {
        DBNavigator11BtnFilterOff();
    }
    RefreshFormCaption();
}

void TfrmKart::DBNavigator11BtnFilterOff() {
    {
        GridLock lock(grdKart);
        Search.FilterOff();
        btnSearchInFiltr->setVisible(false);
        InitQuery();
        OpenList();
    }
    RefreshFormCaption();
}

void TfrmKart::btnShowOnlyOstatkiClick() {
    GridLock lock(grdKart);
    InitQuery();
    OpenList();
}

void TfrmKart::itemShowOnlyOstatkiClick() {
    // Setting the button changes its state and the click handler is then called by hand. The
    // handler takes no argument, since syncSearchToQuery reads the state from the button.
    btnShowOnlyOstatki->setDown(!btnShowOnlyOstatki->down());
    btnShowOnlyOstatkiClick();
}

void TfrmKart::chbShowKartByBatchClick() {
    FByBatch = chbShowKartByBatch->checked();
    // Set here although InitQuery copies it too: the columns are built before that and have to fit
    // the new view. The rights come last, because the locked buttons differ between the batch view
    // and the plain one.
    Kart.ByBatch = FByBatch;
    if (useGridSetting_ && Shop && Shop->User)
        Kart.ChangeColumnSetting(*grdKart, true, Shop->User->UserId, Shop->User->GetUserProfileId(Shop->User->UserId));
    else
        Kart.MakeColumns(*grdKart);
    InitQuery();
    OpenList();
    CheckUserRights();
}

void TfrmKart::DBNavigator11BtnRefresh() {
    if (Shop && !Shop->CheckConnection()) return;
    GridLock lock(grdKart);
    // The card is remembered before the query is closed and looked up again only if the reopened
    // list stands on another one. The inner block ends first, so the controls are back on before
    // the grid is repainted.
    const int id = CurrentIdLabel();
    TcsQuery& q = Kart.Query();
    {
        ControlsOff off(q);
        q.close();
        OpenList();
        if (id > 0 && CurrentIdLabel() != id) locate(id);
    }
}

// Opens the list with a filter that may turn out to be wrong. On failure the person sees the error
// and the statement, then the filter is removed from Search and from FFilter and the list is read
// without it. An error in that second reading goes on to the caller.
void TfrmKart::ReopenWithFilter() {
    {
        ControlsOff off(Kart.Query());
        GridLock lock(grdKart);
        InitQuery();
        try {
            OpenList();
        } catch (const std::exception& e) {
            std::vector<std::string> lines = {"Ошибка", e.what(), ""};
            for (const std::string& l : SqlTextLines(Kart.SqlText())) lines.push_back(l);
            ShowInfoMemo(lines, "Ошибка выполнения запроса");
            // The list without the filter that failed, and the person told so.
            Search.IsFilter = false;
            Search.FilterSQL.clear();
            FFilter = {};
            btnSearchInFiltr->setVisible(false);
            InitQuery();
            OpenList();
        }
    }
    RefreshFormCaption();
}

void TfrmKart::lcSectionChange() {
    // The position in the combo is an index into sectionIds_, which ShowKartFormForSection fills
    // in the same order as the names. The check also covers -1, when nothing is chosen.
    const int i = lcSection->itemIndex();
    if (i < 0 || i >= static_cast<int>(sectionIds_.size())) return;
    // Saved before SetupSection, which puts the last stored search back into the edit. Without
    // this step the text typed in the old section would be replaced by an older one.
    if (rememberLastSearch_ && Shop && !edtIncrementalSearch->text().empty())
        Shop->SetLastLabelSearch(edtIncrementalSearch->text());
    FIdSection = sectionIds_[size_t(i)];
    TReadQuery q;
    q.SetDatabaseName(Kart.DatabaseName);
    q.SetSQL("SELECT Code, Name, LabelCategories FROM CommonSpr WHERE Id = :Id");
    q.SetParams({{"Id", db::Value(FIdSection)}});
    const TSelectedRows r = q.OpenRows();
    if (!r.Empty()) {
        FCodeSection = Trim(r.Field(0, "CODE").isNull() ? std::string() : r.Field(0, "CODE").asString());
        FNameSection = Trim(r.Field(0, "NAME").isNull() ? std::string() : r.Field(0, "NAME").asString());
        // Hands the categories just read to SetupSection, which saves it a reading of its own. The
        // caption below has to be set before the setup as well, because it becomes FBaseCaption.
        setSectionCategories(r.Field(0, "LABELCATEGORIES"));
    }
    setCaption("Картотека <" + FNameTypeOper + "> " + " (" + FCodeSection + ") - " + FNameSection + ". ");
    SetupSection();
}

void TfrmKart::AddReportItems() {
    if (!Shop) return;
    TReportHotKeyHost host;
    host.DataSet = &Kart.Query();
    host.OnPreviewReport = [this](Component*, const std::string& ReportId) {
        // Reports started by a hot key take the same way as the preview button of the navigator,
        // so they get the same marks and variables.
        OnPreviewReportClick(StrToIntSafe(ReportId));
    };
    try {
        AddReportHotKeys(*Shop, SprPopup, "", 6, false, host);
    } catch (const std::exception& e) {
        // The list works without its report keys.
        WriteErrorLog(std::string("Картотека: отчеты: ") + e.what());
    }
    itemReports->setVisible(!itemReports->items().empty());
}

void TfrmKart::edtIncrementalSearchEnter() {
    // The menu is taken off before the hint is written, so that the bar stops showing its keys.
    // grdKartEnter puts it back.
    csStatusBar1->SourcePopupMenu = nullptr;
    csStatusBar1->ClearPanels();
    csStatusBar1->addPanel("При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>", width());
}

void TfrmKart::grdKartEnter() {
    // Showing the keys checks the menu's items against the navigator first.
    csStatusBar1->SourcePopupMenu = SprPopup;
    csStatusBar1->ShowShortcuts();
}

// ---- item commands ------------------------------------------------------------------------------

std::vector<int> TfrmKart::WorkItems() {
    // The cards a command works on: the marked ones, or the current card when nothing is marked.
    // The result is empty when there is no current card either, so callers have to allow for that.
    std::vector<int> out;
    for (const std::string& m : csInsertRecord1->Marks()) out.push_back(std::atoi(m.c_str()));
    if (out.empty() && CurrentIdLabel() > 0) out.push_back(CurrentIdLabel());
    return out;
}

void TfrmKart::DBNavigator11BtnDelete() {
    const int id = CurrentIdLabel();
    if (id <= 0 || !Shop) return;
    GridLock lock(grdKart);
    TcsQuery& q = Kart.Query();
    TKartDeleteResult r;
    // The two views delete different things: a batch card goes by the id in its own column, a
    // plain card by the goods id. In both, the row leaves the list only after the answer Deleted;
    // any other answer leaves it standing.
    if (FByBatch) {
        db::Field* f = q.findField("KARTBYBATCH_IDLABELBYBATCH");
        r = DeleteKartByBatchCard(Kart.DatabaseName, f ? f->asInteger() : 0, FIdSection);
    } else {
        db::Field* name = q.findField("LABEL_FULLNAME");
        r = DeleteKartCard(*Shop, id, FIdSection, name ? name->asString() : std::string());
    }
    // The row leaves the list only; the list is not asked again.
    if (r == TKartDeleteResult::Deleted) q.deleteRecord();
}

void TfrmKart::DBNavigator11BtnEdit() {
    const int id = CurrentIdLabel();
    if (id <= 0) return;
    const auto& edit = KartHooks().EditLabelKart;
    if (!edit) {
        ShowInfo("Карточка ТМЦ в этой версии программы не подключена");
        return;
    }
    {
        const ScannerLent lent(*this);
        // The list is read again just when the card window reports a change. The picture is
        // repainted in either case, as it may have been replaced while the card was open.
        if (edit(id)) DBNavigator11BtnRefresh();
    }
    try {
        if (pnlImage->visible()) frmImage->repaint();
    } catch (...) {
        // The picture only shows the goods: it is painted with the next change.
    }
}

void TfrmKart::itemEnterClick() {
    const int id = CurrentIdLabel();
    if (!Kart.Query().active() || id <= 0) return;
    if (KartHooks().ViewLabelKart) {
        const ScannerLent lent(*this);
        KartHooks().ViewLabelKart(id);
    } else ShowInfo("Карточка ТМЦ в этой версии программы не подключена");
}

void TfrmKart::DBNavigator11BtnPrint() {
    if (KartHooks().PrintGrid) KartHooks().PrintGrid(*grdKart, caption());
    else ShowInfo("Печать в этой версии программы не подключена");
}

void TfrmKart::OnPreviewReportClick(int ReportId) {
    // The marks are handed over before the preview starts, so a report can work on the marked
    // cards. Of the variables, IdShop carries FIdShopCena, which equals FIdShop when the object
    // names no price shop. IdLabelByBatch is 0 outside the batch view.
    if (Shop) Shop->FillInsertDoc("Label", csInsertRecord1->Marks());
    std::map<std::string, std::string> vars = {
        {"IdSection", std::to_string(FIdSection)}, {"IdType", std::to_string(FIdTypeOper)},
        {"NameSection", FNameSection},           {"IdShop", std::to_string(FIdShopCena)},
        {"IdLabel", std::to_string(CurrentIdLabel())},
    };
    int batch = 0;
    if (FByBatch)
        if (db::Field* f = Kart.Query().findField("KARTBYBATCH_IDLABELBYBATCH")) batch = f->asInteger();
    vars["IdLabelByBatch"] = std::to_string(batch);
    if (KartHooks().PreviewReport) KartHooks().PreviewReport(ReportId, vars, &Kart.Query());
    else ShowInfo("Отчеты в этой версии программы не подключены");
}

void TfrmKart::itemCheckKartClick() {
    const std::vector<int> items = WorkItems();
    if (items.empty() || !Shop || !Shop->ShopKart) return;
    std::vector<std::string> list;
    for (int i : items)
        if (i > 0) list.push_back(std::to_string(i));
    int corrected = 0;
    Shop->ShopKart->CheckKolTekByList(list, 0, FIdSection, corrected);
    // With nothing corrected the rows shown are still right, and clearing the marks is enough.
    // After a correction the stored quantities differ from the loaded ones, so the list is read
    // again.
    if (corrected == 0) csInsertRecord1->UnmarkAll();
    else DBNavigator11BtnRefresh();
    grdKart->repaint();
}

void TfrmKart::itemKartByCellClick() {
    const int id = CurrentIdLabel();
    if (id == 0) return;
    if (!KartHooks().ShowKartByCell) {
        ShowInfo("Места хранения в этой версии программы не подключены");
        return;
    }
    db::Field* kol = Kart.Query().findField("KART_KOLTEK");
    const ScannerLent lent(*this);
    KartHooks().ShowKartByCell(FIdSection, id, kol ? kol->asFloat() : 0.0, FIdRights);
}

void TfrmKart::itemKartByCellPacketClick() {
    auto& h = KartHooks();
    if (!h.AskCellPlace || !h.AddCellCard) {
        ShowInfo("Места хранения в этой версии программы не подключены");
        return;
    }
    int part = 0, stellage = 0, cell = 0;
    bool ok = false;
    {
        const ScannerLent lent(*this);
        ok = h.AskCellPlace(FIdSection, part, stellage, cell);
    }
    if (!ok) return;
    // Taken after the dialog, so a cancelled choice of place costs nothing. In unattended mode
    // there is no wait window, and the progress callback below tests for that.
    const std::vector<int> items = WorkItems();
    const std::unique_ptr<TWaitMessage> wait =
        app().mode() == InteractionMode::Unattended ? nullptr : ShowWaitMessage("Формирование мест хранения");
    try {
        KartByCellPacket(
            Kart.DatabaseName, FIdSection, items, part, stellage, cell,
            [this](int id) { csInsertRecord1->UnmarkRecord(id); },
            [&wait](int Position) {
                if (wait) wait->ShowMessage("Формирование мест хранения: " + std::to_string(Position));
            });
    } catch (...) {
        // Cards are unmarked one at a time during the run, so some marks may be gone when an error
        // comes. The grid and the insert panel are brought up to date before the error goes on to
        // the caller.
        grdKart->repaint();
        csInsertRecord1->RefreshInsertPanel();
        throw;
    }
    grdKart->repaint();
    csInsertRecord1->RefreshInsertPanel();
}

void TfrmKart::itemStellageListClick() {
    if (!KartHooks().ShowStellageList) {
        ShowInfo("Места хранения в этой версии программы не подключены");
        return;
    }
    const ScannerLent lent(*this);
    KartHooks().ShowStellageList(FIdSection, FIdRights);
}

void TfrmKart::itemPackCellClick() {
    auto& h = KartHooks();
    if (!h.AskPartOfSection || !h.MakePartMoveRequest) {
        ShowInfo("Места хранения в этой версии программы не подключены");
        return;
    }
    int part = 0;
    {
        const ScannerLent lent(*this);
        part = h.AskPartOfSection();
    }
    // Part 0 means that nothing was chosen. The request is made after the block above has given
    // the scanner back.
    if (part != 0) h.MakePartMoveRequest(FIdSection, part);
}

void TfrmKart::btnAnalogClick() {
    const int id = CurrentIdLabel();
    if (id <= 0) {
        // Without a current card the press is undone: the button again shows whether the list is
        // restricted to analogs.
        btnAnalog->setDown(FIdAnalogParent > 0);
        return;
    }
    if (btnAnalog->down()) {
        const std::vector<int> analogs = LabelAnalogs(Kart.DatabaseName, id);
        if (analogs.empty()) {
            db::Field* name = Kart.Query().findField("LABEL_FULLNAME");
            ShowInfo("Для " + (name ? name->asString() : std::string()) + " не определены аналоги");
            btnAnalog->setDown(false);
            return;
        }
        FIdAnalogParent = id;
        // The restriction in force is put back as it was when analogs go off.
        FSavedSearch = Search;
        FSavedFilter = FFilter;
        FSavedEditText = edtIncrementalSearch->text();
        std::string in;
        TSqlParamValues params;
        // Each id gets a parameter of its own, so no value is written into the statement. For the
        // ids 7 and 9 the condition becomes "L.id in (:Analog0, :Analog1)" with Analog0 = 7 and
        // Analog1 = 9. The list is known not to be empty here, so the brackets always hold
        // something.
        for (size_t i = 0; i < analogs.size(); ++i) {
            const std::string p = "Analog" + std::to_string(i);
            in += (i ? ", :" : ":") + p;
            params.push_back({p, db::Value(analogs[i])});
        }
        FFilter = {"L.id in (" + in + ")", params};
        // The text goes into Search as well as FFilter, since syncSearchToQuery copies it from
        // there. The search is switched off, or it would narrow the analogs further; the saved
        // state brings it back.
        Search.FilterSQL = FFilter.Text;
        Search.IsFilter = true;
        Search.IsSearch = false;
        ReopenWithFilter();
    } else {
        Search = FSavedSearch;
        FFilter = FSavedFilter;
        edtIncrementalSearch->setText(FSavedEditText);
        btnSearchInFiltr->setVisible(Search.SearchInFiltrVisible);
        // The parent is kept in a local because the field has to be 0 before the list is reopened:
        // the caption made there would otherwise still speak of analogs. The local then serves to
        // return to the card the analogs were asked for.
        const int parent = FIdAnalogParent;
        FIdAnalogParent = 0;
        ReopenWithFilter();
        if (parent > 0) {
            ControlsOff off(Kart.Query());
            locate(parent);
        }
        RefreshFormCaption();
    }
}

void TfrmKart::itemLastCena_PClick() {
    // The test is repeated here because formClose calls this method directly and not through the
    // menu.
    if (!itemLastCena_P->enabled()) return;
    if (pnlLastCena_P->visible() && pnlBottom2->visible()) {
        itemLastCena_P->setCaption("Показать цену поставщика");
        pnlLastCena_P->setVisible(false);
        pnlBottom2->setVisible(false);
        FShowLastCena = FLastCenaActive = false;
    } else {
        itemLastCena_P->setCaption("Скрыть цену поставщика");
        pnlLastCena_P->setVisible(true);
        pnlBottom2->setVisible(true);
        FShowLastCena = FLastCenaActive = true;
        // Forgets the card last priced. Otherwise the next tick could find the same card as before
        // and leave the labels as they were.
        FLastCenaIdLabel = 0;
    }
}

void TfrmKart::TimerLastCena_PTimer() {
    TcsQuery& q = Kart.Query();
    if (!FLastCenaActive || !q.active()) {
        lblLastCena_P->setCaption("");
        lblNac->setCaption("");
        return;
    }
    const int id = CurrentIdLabel();
    // The tick comes several times a second, so the price is read once for a card and not at each
    // tick. The card is remembered at the very end, after all readings have succeeded.
    if (id == FLastCenaIdLabel || id <= 0 || !Shop || !Shop->ShopLabel) return;
    TcsQuery& cena = Shop->ShopLabel->GetLabelCena(FIdShop, id);
    double last = 0;
    int currency = 0;
    if (cena.active() && !cena.isEmpty()) {
        if (db::Field* f = cena.findField("LASTCENA_P")) last = f->asFloat();
        if (db::Field* f = cena.findField("IDLASTCURRENCY")) currency = f->asInteger();
    }
    std::string currencyName;
    // The name is read just for a known currency. Without a purchase price both values stay 0 and
    // the label shows what FormatMoneyOrEmpty makes of 0.
    if (currency > 0) {
        const db::Value n = SelectOneValue(Kart.DatabaseName, "SELECT Name FROM Currency WHERE Id = :Id",
                                           {{"Id", db::Value(currency)}});
        if (!n.isNull()) currencyName = Trim(n.asString());
    }
    lblLastCena_P->setCaption(FormatMoneyOrEmpty(Currency::fromDouble(last)) + " " + currencyName);
    db::Field* price = q.findField("LABELCENA_CENAPRICE1");
    lblNac->setCaption(KartMarkupText(price != nullptr, price ? price->asFloat() : 0, last));
    FLastCenaIdLabel = id;
}

void TfrmKart::ensureInfoFrames() {
    // The movements and "Где используется" frames are made when their panel
    // first shows: most openings of the list show neither.
    if (!frmMovesKart && pnlMoves->visible()) {
        frmMovesKart = pnlMoves->add<TfrmMovesKart>("frmMovesKart", Kart.DatabaseName);
        frmMovesKart->setAlign(Align::Client);
        frmMovesKart->Shop = Shop.get();
    }
    if (!frmIncludesKart && pnlIncludes->visible()) {
        frmIncludesKart = pnlIncludes->add<TfrmIncludes>("frmIncludesKart", Kart.DatabaseName);
        frmIncludesKart->setAlign(Align::Client);
        frmIncludesKart->User = Shop ? Shop->User : nullptr;
    }
}

// Fills the panels that are visible now. Each has its own try block, so an error in one is logged
// and the others are still filled. The frames are made first, as the calls below use them without
// a test for null.
void TfrmKart::fillInfoPanels(int IdLabel) {
    ensureInfoFrames();
    if (pnlMoves->visible()) try {
            frmMovesKart->ShowMoves(IdLabel);
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("Движение по карточке ТМЦ: ") + e.what());
        }
    if (pnlIncludes->visible()) try {
            frmIncludesKart->IdShop = FIdShop;
            frmIncludesKart->ShowIncludes(IdLabel);
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("Где используется: ") + e.what());
        }
    if (pnlImage->visible()) try {
            // The setting names the goods field that holds the picture's file name, CODE if it is
            // empty. "ID" is answered with the card's id itself; any other name, such as "Code",
            // is read from the list column made of the label prefix and "CODE".
            std::string field = Shop && Shop->ShopLabel ? UpperCaseRus(Shop->ShopLabel->ImageFileFieldName) : "CODE";
            if (field.empty()) field = "CODE";
            if (field == "ID") frmImage->ShowImage(std::to_string(IdLabel));
            else if (db::Field* f = Kart.Query().findField(std::string(TKartQuery::FLabelPrefix) + field))
                frmImage->ShowImage(Trim(f->asString()));
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("Изображение: ") + e.what());
        }
}

void TfrmKart::TimerShowInfoTimer() {
    if (FShowLastCena) {
        try {
            TimerLastCena_PTimer();
        } catch (const std::exception& e) {
            // Switched off before the message is shown. The same error would otherwise come back
            // at each tick, also while the message is still open.
            FShowLastCena = false;
            ShowInfo(std::string("При показе цены последнего прихода была вызвана ошибка: ") + e.what() +
                     ". Режим показа цены отключен");
        }
    }
    if (!Kart.Query().active()) return;
    const int id = CurrentIdLabel();
    // The panels are filled when the card changes, not at each tick. A panel opened while the
    // cursor stands still is therefore filled by its button's click handler.
    if (id == FInfoIdLabel) return;
    FInfoIdLabel = id;
    fillInfoPanels(id);
}

void TfrmKart::btnMovesClick() {
    ShowInfoDockPanel(*pnlMoves, btnMoves->down());
    if (btnMoves->down()) fillInfoPanels(CurrentIdLabel());
    hideEmptyDockSites();
}

void TfrmKart::btnImageClick() {
    ShowInfoDockPanel(*pnlImage, btnImage->down());
    if (btnImage->down()) fillInfoPanels(CurrentIdLabel());
    hideEmptyDockSites();
}

void TfrmKart::btnIncludesClick() {
    ShowInfoDockPanel(*pnlIncludes, btnIncludes->down());
    if (btnIncludes->down()) fillInfoPanels(CurrentIdLabel());
    hideEmptyDockSites();
}

void TfrmKart::hideEmptyDockSites() {
    // A side without a shown panel gives its room back to the list.
    for (DockSite* site : {DockSiteLeft, DockSiteRight}) {
        bool any = false;
        for (Control* c : site->children())
            if (c->visible()) any = true;
        site->setVisible(any);
    }
}

// ---- life ----------------------------------------------------------------------------------------

void TfrmKart::activate() {
    Form::activate();
    // The window passes itself as the holder of the scanner; deactivate releases it under the same
    // key and the destructor compares with it.
    if (Shop && Shop->Devices) Shop->Devices->TakeScaner([this](std::string& code) { BarCodeEvent(code); }, this);
}

void TfrmKart::deactivate() {
    if (Shop && Shop->Devices) Shop->Devices->ReleaseScaner(this);
    Form::deactivate();
}

void TfrmKart::formClose() {
    // Stands outside the try block, because ShowKartFormForSection decides by it whether this
    // window can be used again, whatever happens to the stored layout.
    FLastIdSection = FIdSection;
    try {
        // The toggle is used to hide the price panel, so a window shown again starts with the
        // price mode off.
        if (pnlLastCena_P->visible()) itemLastCena_PClick();
        if (rememberLastSearch_ && Shop && !edtIncrementalSearch->text().empty())
            Shop->SetLastLabelSearch(edtIncrementalSearch->text());
        edtIncrementalSearch->EndSearch();
        Kart.Query().close();
        FormLayout->WriteControlValue("btnShowOnlyOstatki", btnShowOnlyOstatki->down() ? "-1" : "0");
        for (DockPanel* p : {pnlMoves, pnlImage, pnlIncludes}) {
            SaveFloatDockSiteLayout(*FormLayout, *p->floatSite());
            SaveDockPanelLayout(*FormLayout, *p);
        }
        // The state is stored just for a button the user can see. For a hidden one the earlier
        // value stays, so losing a right for a while does not erase the choice.
        if (btnMoves->visible()) FormLayout->WriteControlValue("IsShowMoves", btnMoves->down() ? "1" : "0");
        if (btnImage->visible()) FormLayout->WriteControlValue("IsShowImage", btnImage->down() ? "1" : "0");
    } catch (...) {
        // Closing never fails for the stored layout.
    }
}

// ---- opening ---------------------------------------------------------------------------------------


TfrmKart* ShowKartForm(TShop& Shop, int IdTypeOper, int IdRights) {
    // Null when the person cancels the choice. The kind of operation is taken from the choice and
    // not from the argument, as the dialog can return another one.
    if (!AskSection(Shop, IdTypeOper)) return nullptr;
    const TAskSectionChoice& c = AskSectionChoice();
    return ShowKartFormForSection(Shop, c.IdTypeOper, IdRights, c.IdSection);
}

// Opens the list of a section without asking. A window that last showed the same section is used
// again; for another section it is released and a new one made. The result is null when the user
// has no right to the section.
TfrmKart* ShowKartFormForSection(TShop& Shop, int IdTypeOper, int IdRights, int IdSection) {
    TfrmKart* k = kartGlobal().get();
    // Closing first runs formClose, which records the section of the open list. The comparison
    // below depends on that value.
    if (k && k->visible()) k->close();
    if (k && k->FLastIdSection != 0 && k->FLastIdSection != IdSection) {
        // The name is free at once for the new window; the old one goes later.
        k->setName("");
        k->release();
        k = nullptr;
    }
    if (!k) {
        k = app().createForm<TfrmKart>("frmKart");
        kartGlobal() = k;
    }
    k->Shop = &Shop;
    k->FIdRights = IdRights;
    k->FIdSection = IdSection;
    k->FIdTypeOper = IdTypeOper;
    TReadQuery q;
    q.SetDatabaseName(Shop.DatabaseName());
    // The object and the sections of its kind in one reading.
    q.SetSQL("SELECT t.Name, t.IdShop, t.IdShopCena, t.Type_Spr, s.Id AS Section_Id, s.Code AS Section_Code, "
             "s.Name AS Section_Name, s.LabelCategories AS Section_LabelCategories FROM Type_oper t "
             "LEFT JOIN CommonSpr s ON s.Id_Type = t.Type_Spr AND s.Status >= 0 WHERE t.Id = :Id ORDER BY s.Name");
    q.SetParams({{"Id", db::Value(IdTypeOper)}});
    TSelectedRows t = q.OpenRows();
    TSelectedRows sections;
    if (!t.Empty()) {
        k->FNameTypeOper = Trim(t.Field(0, "NAME").isNull() ? std::string() : t.Field(0, "NAME").asString());
        // The shop is at least 1, and a missing price shop falls back to it: 0 and 0 give 1 and 1,
        // while shop 3 with price shop 0 gives 3 and 3.
        k->FIdShop = std::max(1, intOf(t.Field(0, "IDSHOP")));
        k->FIdShopCena = intOf(t.Field(0, "IDSHOPCENA")) > 0 ? intOf(t.Field(0, "IDSHOPCENA")) : k->FIdShop;
    }
    if (!t.Empty() && !t.Field(0, "TYPE_SPR").isNull()) {
        // The rows are moved, so t must not be read after this point. The object's name and shops
        // were taken from it above.
        sections = std::move(t);
    } else {
        // Without an object, or one without a kind, the sections of kind 0.
        q.SetSQL("SELECT Id AS Section_Id, Code AS Section_Code, Name AS Section_Name, LabelCategories AS "
                 "Section_LabelCategories FROM CommonSpr WHERE Id_Type = 0 AND Status >= 0 ORDER BY Name");
        q.SetParams({});
        sections = q.OpenRows();
    }
    std::vector<std::string> names;
    std::vector<Variant> keys;
    k->sectionIdsForCombo().clear();
    for (size_t i = 0; i < sections.Rows.size(); ++i) {
        // A row without an id is left out of all three lists together, which keeps the positions
        // of ids, names and keys equal. lcSectionChange relies on that.
        if (sections.Field(i, "SECTION_ID").isNull()) continue;
        const int id = intOf(sections.Field(i, "SECTION_ID"));
        const db::Value& c = sections.Field(i, "SECTION_CODE");
        const db::Value& n = sections.Field(i, "SECTION_NAME");
        const std::string code = c.isNull() ? "" : Trim(c.asString());
        const std::string name = n.isNull() ? "" : Trim(n.asString());
        if (id == IdSection) {
            k->FCodeSection = code;
            k->FNameSection = name;
            k->setSectionCategories(sections.Field(i, "SECTION_LABELCATEGORIES"));
        }
        k->sectionIdsForCombo().push_back(id);
        names.push_back(name);
        keys.emplace_back(id);
    }
    k->setCaption("Картотека <" + k->FNameTypeOper + "> " + " (" + k->FCodeSection + ") - " + k->FNameSection + ". ");
    if (!k->SetupSection()) {
        // Refused: the window does not open; everything else stays as it was.
        k->setName("");
        k->release();
        // The released window must not be found by KartForm or by the next opening, so the holder
        // is emptied at once.
        kartGlobal() = nullptr;
        return nullptr;
    }
    // The combos are filled after a successful setup and before the window shows, so the person
    // sees the section already selected.
    k->setCombos(IdTypeOper, k->FNameTypeOper, names, keys, IdSection);
    k->setWindowState(WindowState::Maximized);
    k->show();
    return k;
}

void TfrmKart::setCombos(int IdTypeOper, const std::string& TypeOperName, const std::vector<std::string>& Sections,
                         const std::vector<::Variant>& Keys, int IdSection) {
    // Setting the key can raise the combo's change event. The flag stops it from running
    // lcSectionChange, which would set up and read the same section a second time.
    settingCombos_ = true;
    lcTypeOper->setList({TypeOperName}, {::Variant(IdTypeOper)});
    lcTypeOper->setKeyValue(::Variant(IdTypeOper));
    lcTypeOper->setEnabled(false);
    lcSection->setList(Sections, Keys);
    lcSection->setKeyValue(::Variant(IdSection));
    settingCombos_ = false;
}
