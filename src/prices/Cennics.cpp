/*
 * Runs the tag window: goods of the main database on the left, the local tag list on the right.
 * The options dialog sets the window's mode, shop and section and then shows it; FormShow reads
 * them, fixes the price field, lays out the grids and opens the goods. Changes of search, filter
 * or prices end in InitQuery, which rebuilds the goods query from the window's fields. Marking
 * goes from the current goods row through list_ to the local table, and refreshCennic must follow,
 * because the right grid reads that table through a data set of its own. Previewing and printing
 * first expand the list into CennicPrint.
 */
#include "prices/Cennics.h"

#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "reports/SelReport.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "equipment/csScaner.h"
#include "goods/GoodsQueryParts.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "core/report/Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/value/Keys.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "prices/PriceEdit.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/SprControl.h"
#include "users/User.h"

#include <filesystem>

using namespace qx::ui;

namespace {

TShop& cennicShop() {
    if (!MainShop) throw std::runtime_error("Нет бизнес-объекта");
    return *MainShop;
}

std::string fieldText(const qx::db::DataSet& d, const char* Name) { return Trim(qx::db::textOf(d, Name)); }

int fieldId(const qx::db::DataSet& d, const char* Name) { return qx::db::intOf(d, Name); }

} // namespace

TfrmCennics::TfrmCennics(Component* owner) : Form(owner) {
    setName("frmCennics");
    setCaption("Ценники");
    setBounds(0, 0, 1000, 600);
    setHelpContext(*this, 305);
    qLabel.SetDatabaseName(MainConnectionName);
    dsLabel.setDataSet(&qLabel);

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(30);
    edtIncrementalSearch = bottom->add<Edit>("edtIncrementalSearch");
    edtIncrementalSearch->setBounds(4, 4, 250, 22);
    edtIncrementalSearch->setHint("При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>");
    edtIncrementalSearch->OnChange = [this](Component*) { edtIncrementalSearchAfterChange(); };
    lblKolTek = bottom->add<Label>("lblKolTek");
    lblKolTek->setBounds(270, 6, 150, 18);
    lblCena = bottom->add<Label>("lblCena");
    lblCena->setBounds(430, 6, 150, 18);
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    FormLayout = make<TFormLayout>("FormLayout");

    auto* left = add<Panel>("pnlLabel");
    left->setAlign(Align::Left);
    left->setWidth(560);
    // The goods list's own navigator: the goods cards of rights kind 304.
    navLabel = left->add<TDBNavigator1>("navLabel");
    navLabel->setAlign(Align::Top);
    navLabel->SetVisibleButtons(NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                                NavBit(nbFilter1) | NavBit(nbFilterOff1) | NavBit(nbPrint1) | NavBit(nbExcel1) |
                                NavBit(nbExit1));
    navLabel->SetDataSource(&dsLabel);
    navLabel->DontLookCanModify = true;
    navLabel->ConfirmDelete = false;
    auto goods = [] { return MainShop ? MainShop->ShopLabel : nullptr; };
    navLabel->OnBtnInsert = [this, goods](Component*) {
        if (TShopLabel* g = goods()) g->InsertLabel(qLabel, !IsKart, "", "LABEL_", 304, {});
    };
    navLabel->OnBtnCopy = [this, goods](Component*) {
        if (TShopLabel* g = goods(); g && fieldId(qLabel, "LABEL_ID") > 0)
            g->CopyCurrentLabel(qLabel, !IsKart, "", "LABEL_", 304, {});
    };
    navLabel->OnBtnDelete = [this, goods](Component*) {
        if (TShopLabel* g = goods(); g && fieldId(qLabel, "LABEL_ID") > 0) g->DeleteCurrentLabel(qLabel, !IsKart, "LABEL_", 304);
    };
    navLabel->OnBtnEdit = [this, goods](Component*) {
        if (TShopLabel* g = goods(); g && fieldId(qLabel, "LABEL_ID") > 0)
            g->EditCurrentLabel(qLabel, !IsKart, "", "LABEL_", 304, {});
    };
    navLabel->OnBtnFilter = [this](Component*) { FilterClick(); };
    navLabel->OnBtnFilterOff = [this](Component*) { FilterOffClick(); };
    navLabel->OnBtnExit = [this](Component*) { close(); };
    grdLabel = left->add<TqxDBGrid>("grdLabel");
    grdLabel->setAlign(Align::Client);
    grdLabel->SetReadOnly(true);
    grdLabel->FieldIDName = "LABEL_ID";
    grdLabel->setDataSource(&dsLabel);
    // Setting key to 0 marks Enter and Space as used up, so the grid doesn't act on them as well.
    // Shift must be clear, so Ctrl+Enter is left to the price item of the menu.
    grdLabel->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == vk::Return && shift == shift::None) {
            AskKol();
            key = 0;
        } else if (key == vk::Space && shift == shift::None) {
            N2Click();
            key = 0;
        }
    };

    navCennic = add<ToolBar>("navCennic");
    navCennic->setAlign(Align::Top);
    navCennic->setShowCaptions(true);
    nbDeleteCennic = navCennic->addButton("nbDeleteCennic", "Удалить");
    // The table object may be absent, closed or empty, so that is tested before the id is read.
    // The deletion goes through list_, and the reread makes it visible.
    nbDeleteCennic->OnClick = [this](Component*) {
        if (tblCennic && tblCennic->active() && !tblCennic->isEmpty() && fieldId(*tblCennic, "ID") > 0) {
            list_->Delete(fieldId(*tblCennic, "ID"));
            refreshCennic();
        }
    };
    nbPreview = navCennic->addButton("nbPreviewCennic", "Просмотр");
    nbPreview->OnClick = [this](Component*) { OnPreviewReportClick(22); };
    nbPrint = navCennic->addButton("nbPrintCennic", "Печать");
    // The tags themselves go to the printer (the reports of section 22, as
    // for Просмотр), not the list on the screen.
    nbPrint->OnClick = [this](Component*) { PrintTags(); };
    navCennic->addButton("nbExitCennic", "Выход")->OnClick = [this](Component*) { close(); };
    grdCennic = add<TqxDBGrid>("grdCennic");
    grdCennic->setAlign(Align::Client);
    grdCennic->SetReadOnly(true);
    grdCennic->FieldIDName = "ID";
    grdCennic->setDataSource(&dsCennic);
    grdCennic->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == vk::Return && shift == shift::None) {
            AskRowKol();
            key = 0;
        }
    };

    edtIncrementalSearch->OnEnter = [this](Component*) { searchEntered(); };
    grdLabel->OnEnter = [this](Component*) { gridEntered(grdLabel); };
    grdCennic->OnEnter = [this](Component*) { gridEntered(grdCennic); };
    SprPopupLabel = make<PopupMenu>("SprPopupLabel");
    N2 = SprPopupLabel->add("Выделить", textToShortCut("Space"), [this](Component*) { N2Click(); });
    N2->setName("N2");
    itemInputCena = SprPopupLabel->add("Исправить цену", textToShortCut("Ctrl+Enter"), [this](Component*) { itemInputCenaClick(); });
    itemInputCena->setName("itemInputCena");
    grdLabel->setPopupMenu(SprPopupLabel);
    SprPopup1 = make<PopupMenu>("SprPopup1");
    N1 = SprPopup1->add("Очистить", textToShortCut("Ctrl+Del"), [this](Component*) { N1Click(); });
    N1->setName("N1");
    itemReadFromDoc = SprPopup1->add("Загрузка строк из накладной", textToShortCut("Ctrl+F5"),
                                     [this](Component*) { itemReadFromDocClick(); });
    itemReadFromDoc->setName("itemReadFromDoc");
    itemReselect = SprPopup1->add("Поменять выделение", 0, [this](Component*) { itemReselectClick(); });
    itemReselect->setName("itemReselect");
    itemOrder2 = SprPopup1->add("Сортировка", makeShortCut(vk::F3, shift::None), [this](Component*) { grdCennic->ShowSortMenu(); });
    itemOrder2->setName("itemOrder2");
    grdCennic->setPopupMenu(SprPopup1);
    // A part of the name anywhere in it: the goods search with the wildcard first.
    edtContextSearch = bottom->add<TqxContextSearch>("edtContextSearch");
    edtContextSearch->setBounds(600, 4, 200, 22);
    edtContextSearch->setVisible(false);
    edtContextSearch->FieldName = "fullname";
    edtContextSearch->HideOnExit = true;
    edtContextSearch->OnEnter = [this](Component*) { searchEntered(); };
    // The box just hands its text on: "ябл" becomes "*ябл" in the incremental search, whose change
    // handler runs the query. An empty text starts no search, and the focus returns to the goods
    // either way if they can take it.
    edtContextSearch->AfterChange = [this](Component*) {
        const std::string text = Trim(edtContextSearch->text());
        edtContextSearch->setVisible(false);
        if (!text.empty()) edtIncrementalSearch->setText("*" + text);
        if (grdLabel->canFocus()) setActiveControl(grdLabel);
    };
    edtContextSearch->SetCurrentControl(grdLabel);
    // The tag list is searched by name.
    edtSearchCennic = bottom->add<TqxIncrementalSearch>("edtSearchCennic");
    edtSearchCennic->setBounds(810, 4, 180, 22);
    edtSearchCennic->setHint("При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>");
    edtSearchCennic->SearchField = "FULLNAME";
    edtSearchCennic->OnEnter = [this](Component*) { searchEntered(); };
    // And by a fragment of the name, shown on demand.
    edtContextSearchCennc = bottom->add<TqxContextSearch>("edtContextSearchCennc");
    edtContextSearchCennc->setBounds(810, 4, 180, 22);
    edtContextSearchCennc->setVisible(false);
    edtContextSearchCennc->FieldName = "FullName";
    edtContextSearchCennc->HideOnExit = true;
    edtContextSearchCennc->OnEnter = [this](Component*) { searchEntered(); };
    edtContextSearchCennc->SetCurrentControl(grdCennic);
    nf = make<TNumberForm>("nf");
    // Polls the current goods row five times a second for the labels below the grid. It stays off
    // until FormShow has opened the goods.
    TimerCena = make<Timer>("TimerCena");
    TimerCena->setInterval(200);
    TimerCena->setEnabled(false);
    TimerCena->OnTimer = [this](Component*) { TimerCenaTimer(); };

    // The tag tables are made anew with the window object, and again at an
    // opening that finds them gone (see ensureTables).
    ensureTables();
    OnShow = [this](Component*) { FormShow(); };
    // Closing keeps list_ and the local tables, so the tags are there at the next show; just the
    // data sets are closed. The timer stops before that.
    OnClose = [this](Component*, CloseAction&) {
        // The search typed last comes back next time when so set.
        if (MainShop && MainShop->RememberLastSearchLabel && !Trim(edtIncrementalSearch->text()).empty())
            MainShop->SetLastLabelSearch(edtIncrementalSearch->text());
        TimerCena->setEnabled(false);
        // Both grids keep the user's layout, the goods list its width.
        if (TqxDBGrid::UseGridSetting()) {
            grdLabel->SaveLayoutOfUser();
            grdCennic->SaveLayoutOfUser();
        }
        if (Control* left = findControl("pnlLabel")) FormLayout->SaveControlBounds(left);
        if (qLabel.active()) qLabel.close();
        if (tblCennic && tblCennic->active()) tblCennic->close();
    };
}

void TfrmCennics::searchEntered() {
    StatusBar->SourcePopupMenu = nullptr;
    StatusBar->ClearPanels();
    StatusBar->addPanel("При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>", width());
}

void TfrmCennics::gridEntered(TqxDBGrid* Grid) {
    StatusBar->SourcePopupMenu = Grid == grdCennic ? SprPopup1 : SprPopupLabel;
    StatusBar->ShowShortcuts();
}

// Switches the goods grid between the layouts of users and modes. The owner name is
// FRMCENNICS_KART or FRMCENNICS_LABEL, and nothing happens while user and mode stay the same.
void TfrmCennics::ChangeColumnSetting() {
    if (!TqxDBGrid::UseGridSetting()) return;
    const int user = MainShop && MainShop->User ? MainShop->User->UserId : 0;
    const std::string owner = UpperCaseRus(name() + (IsKart ? "_Kart" : "_Label"));
    if (user == layoutUser_ && owner == layoutOwner_) return;
    // The layout held so far stays with its user and mode.
    if (layoutUser_ >= 0) grdLabel->SaveLayoutOfUser();
    // The layouts go by this name, so it changes after the save above and before FormShow loads
    // the new one.
    grdLabel->GridOwnerName = owner;
    layoutUser_ = user;
    layoutOwner_ = owner;
}

TfrmCennics::~TfrmCennics() {
    // The source holds a plain pointer to the table, so it is detached before the table is
    // destroyed.
    dsCennic.setDataSet(nullptr);
    tblCennic.reset();
}

// Makes list_ and tblCennic, or returns at once when they still fit the current database, its
// folder and its tables. Making them anew goes through CreateTables, which drops the old tables
// together with their tags.
void TfrmCennics::ensureTables() {
    qx::db::LocalDatabase& db = localDatabase();
    // The window is kept for the whole run with its list of tags, while the
    // workstation's local tables may move meanwhile (a new login has a
    // private folder of its own and the old one is removed) or lose a table.
    if (list_ && tablesDb_ == &db && tablesFolder_ == db.folder().string() && db.tableExists("cennic") &&
        db.tableExists("CennicPrint"))
        return;
    // The table object must be gone before CreateTables tries to drop cennic, and the source must
    // be off it before that.
    dsCennic.setDataSet(nullptr);
    tblCennic.reset();
    list_ = std::make_unique<TCennicList>(db);
    list_->CreateTables();
    tblCennic = std::make_unique<qx::db::LocalTable>(db, "cennic");
    dsCennic.setDataSet(tblCennic.get());
    tablesDb_ = &db;
    tablesFolder_ = db.folder().string();
}

// Prefers the shared local database DBTEMP. Without it the window makes one of its own at the
// first need and keeps it, so a later change of TempDir isn't followed. When DBTEMP turns up later
// it takes over, and ensureTables notices the new address.
qx::db::LocalDatabase& TfrmCennics::localDatabase() {
    if (qx::db::LocalDatabase* local = FindLocalDatabase("DBTEMP")) return *local;
    if (!ownLocal_) {
        const std::string folder = MainShop && !MainShop->TempDir.empty()
                                       ? MainShop->TempDir
                                       : (std::filesystem::temp_directory_path() / "quaxel-local").string();
        ownLocal_ = std::make_unique<qx::db::LocalDatabase>(folder);
    }
    return *ownLocal_;
}

// Sets up the window at each show from IsKart, IdShop, IdSection and OnlyOstatki, which the caller
// fills beforehand. The order matters: tables, price field, columns and sort, then the queries
// that use them.
void TfrmCennics::FormShow() {
    ensureTables();
    TShop& s = cennicShop();
    Shops group;
    s.ReadShops(IdShop, group);
    kindCena_ = group.KindCena;
    int choice = 0;
    if (s.csCommonSetting) {
        std::vector<std::string> kinds;
        s.PriceSetting(IdShop).FillPriceKindList(kinds);
        // The order of this list must match CennicPriceField: three fixed choices, then the price
        // columns, so the first column has number 3.
        std::string choices = "Учетная цена;Цена последнего прихода;Не заполнять";
        for (int n = 1; n <= s.PriceSetting(IdShop).NPrice; ++n) choices += ";" + s.PriceSetting(IdShop).GetPriceColumnName(n);
        choice = s.csCommonSetting->ReadChoice("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", choices, 0, "Показывать цену");
    }
    // The name goes into SQL text later, hence the check that follows. A column the table lacks
    // leaves the name empty, and prices then read as 0.
    CenaFieldName = CennicPriceField(choice);
    // Only a column the price table has names the price.
    if (!CenaFieldName.empty() && CheckedFieldName(s.Connection(), "LABELCENA", CenaFieldName).empty())
        CenaFieldName.clear();
    itemInputCena->setVisible(kindCena_ != 0);
    itemInputCena->setEnabled(kindCena_ != 0);
    const TUser* user = s.User;
    // Right 24 matters just when the shop uses rights on printing; then a missing user counts as
    // having no right.
    nbPrint->setEnabled(!(s.UseRightsOnPrint && !(user && user->HasRight(304, 24))));
    CheckUserRights();
    // Must come before the goods are opened, since InitQuery translates the grid's field names
    // into SQL names with these pairs.
    grdLabel->SetSortFieldReplaces(CennicSortReplaces(s.PriceSetting(IdShop).NPrice));
    // The layout held so far is kept before the columns are made anew.
    ChangeColumnSetting();
    grdLabel->clearColumns();
    grdLabel->addColumn("LABEL_CODE", "Код", 80);
    if (s.ShopLabel && s.ShopLabel->UseBarCode) grdLabel->addColumn("LABEL_BARCODE", s.ShopLabel->BarCodeName, 110);
    grdLabel->addColumn("LABEL_FULLNAME", "Наименование", 300);
    if (!CenaFieldName.empty()) grdLabel->addColumn("CENAPRICE", "Цена", 80);
    if (IsKart) grdLabel->addColumn("LABEL_KOLTEK", "Остаток", 70);
    for (int i = 0; i < grdLabel->columnCount(); ++i) grdLabel->column(i)->setTitleAlignment(Alignment::Center);
    // Sorted by name until the user sorts otherwise.
    if (grdLabel->SortFieldList.empty()) grdLabel->SetSortFieldNameFew("LABEL_FULLNAME");
    for (const std::string& f : grdLabel->SortFieldList)
        if (GridColumn* c = grdLabel->ColumnByField(f)) c->setSortOrder(SortOrder::Ascending);
    grdCennic->clearColumns();
    grdCennic->addColumn("CODE", "Код", 80);
    grdCennic->addColumn("FULLNAME", "Наименование", 250);
    grdCennic->addColumn("KOL", "Кол-во", 50);
    grdCennic->addColumn("CENA_R", "Цена", 70);
    // The user's layouts: the goods grid's one per mode.
    if (TqxDBGrid::UseGridSetting()) {
        grdLabel->LoadLayoutOfUser();
        grdCennic->LoadLayoutOfUser();
    }
    if (Control* left = findControl("pnlLabel")) FormLayout->LoadControlBounds(left);
    // Setting the text fires the edit's change handler, which already runs the goods query with
    // the search.
    if (s.RememberLastSearchLabel && Trim(edtIncrementalSearch->text()).empty()) {
        const std::string last = s.GetLastLabelSearch();
        if (!Trim(last).empty()) edtIncrementalSearch->setText(last);
    }
    // -1 differs from the 0 of an empty grid and from the ids of goods, so the next refresh writes
    // the price label.
    shownId_ = -1;
    openGoods();
    TimerCena->setEnabled(true);
    refreshCennic();
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { OnPreviewReportClick(std::atoi(Id.c_str())); };
    // tblCennic may be a new object since the last show, so the hot keys and both search boxes get
    // the pointer again each time.
    host.DataSet = tblCennic.get();
    AddReportHotKeys(s, SprPopup1, "", 22, false, host);
    edtSearchCennic->TableForSearch = tblCennic.get();
    edtSearchCennic->SetCurrentControl(grdCennic);
    edtContextSearchCennc->TableForSearch = tblCennic.get();
    setWindowState(WindowState::Maximized);
    setActiveControl(grdLabel);
    gridEntered(grdLabel);
}

// Opens the goods with the remembered sort, search and filter. If that fails, it clears the sort
// and the filter and tries once more; the typed search stays and now goes by name. A second
// failure goes to the caller.
void TfrmCennics::openGoods() {
    try {
        InitQuery();
        return;
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the goods of the price tags, opened again plainly: ") + e.what());
    }
    grdLabel->SearchFieldName.clear();
    grdLabel->SetSortFieldName("");
    grdLabel->SortFieldList.clear();
    for (int i = 0; i < grdLabel->columnCount(); ++i) grdLabel->column(i)->setSortOrder(SortOrder::None);
    filterOn_ = false;
    filter_ = {};
    filterText_.clear();
    InitQuery();
}

// Builds the goods query from the window's fields and opens it. It doesn't catch exceptions;
// openGoods does that for the opening at show.
void TfrmCennics::InitQuery() {
    // The grid's sort list orders the goods, and the search goes by its
    // first column that holds text.
    std::string sorted;
    for (const std::string& f : grdLabel->SortFieldList)
        if (!Trim(f).empty()) sorted += (sorted.empty() ? "" : ",") + f;
    searchField_ = "L.FULLNAME_IND";
    // With the bar code as the first sort column, LABEL_BARCODE expands to L.BARCODE, and the
    // search goes there if that column counts as text. If no sort column does, the name is
    // searched.
    if (search_)
        for (const std::string& f : grdLabel->SortFieldList) {
            const std::string e = UpperCaseRus(Trim(grdLabel->ExpandSortFields(f)));
            if (GoodsColumnIsText(MainConnectionName, e)) {
                searchField_ = e;
                break;
            }
        }
    TCennicQueryOptions o;
    o.OrderBy = sorted.empty() ? std::string() : grdLabel->ExpandSortFields(sorted);
    o.IsKart = IsKart;
    o.IdShop = IdShop;
    o.IdSection = IdSection;
    o.OnlyOstatki = OnlyOstatki;
    o.PriceField = CenaFieldName;
    o.Search = search_;
    o.SearchField = searchField_;
    o.SearchText = searchText_;
    o.LikeSymbol = MainShop ? MainShop->LikeSymbol : "%";
    o.FilterOn = filterOn_;
    o.Filter = filter_;
    const TSqlCondition q = CennicGoodsQuery(o);
    // The SQL text is replaced while the query is closed, and the values are set after the text
    // that names them.
    if (qLabel.active()) qLabel.close();
    qLabel.SetSqlText(q.Text);
    q.ApplyTo(qLabel.params());
    qLabel.open();
    RefreshFormCaption();
    shownId_ = -1;
    TimerCenaTimer();
}

// Runs at each change of the text, so the goods are queried as the user types. Clearing the edit
// turns the search off and leaves alone a filter that was set meanwhile.
void TfrmCennics::edtIncrementalSearchAfterChange() {
    const std::string text = Trim(edtIncrementalSearch->text());
    search_ = !text.empty();
    searchText_ = text;
    // A search and the goods filter do not go together.
    if (search_) {
        filterOn_ = false;
        filter_ = {};
        filterText_.clear();
    }
    InitQuery();
}

// Finds the title of the searched column for the caption. For L.CODE the column LABEL_CODE matches
// neither L.CODE nor L_CODE by name, but it expands to L.CODE, so its title "Код" is returned. The
// result is empty when no grid column matches.
std::string TfrmCennics::searchColumnCaption() const {
    std::string underscored = searchField_;
    std::replace(underscored.begin(), underscored.end(), '.', '_');
    for (int i = 0; i < grdLabel->columnCount(); ++i) {
        const GridColumn* c = grdLabel->column(i);
        const std::string field = UpperCaseRus(c->fieldName());
        if (field == searchField_ || field == underscored ||
            UpperCaseRus(Trim(grdLabel->ExpandSortFields(c->fieldName()))) == searchField_)
            return c->title();
    }
    return {};
}

// Sets the goods buttons by the user's rights of kind 304: 1 for editing, 2 for inserting and
// copying, 3 for deleting, 24 for printing and Excel. Without a user the first three are refused.
void TfrmCennics::CheckUserRights() {
    const TUser* user = MainShop ? MainShop->User : nullptr;
    auto has = [user](int Right) { return user && user->HasRight(304, Right); };
    navLabel->Buttons(nbDelete1)->SetLocked(!has(3));
    navLabel->Buttons(nbCopy1)->SetLocked(!has(2));
    navLabel->Buttons(nbCopy1)->setVisible(has(2));
    navLabel->Buttons(nbInsert1)->SetLocked(!has(2));
    const bool print = !(MainShop && MainShop->UseRightsOnPrint && !has(24));
    navLabel->Buttons(nbPrint1)->SetLocked(!print);
    navLabel->Buttons(nbExcel1)->SetLocked(!print);
    navLabel->Buttons(nbEdit1)->SetLocked(!has(1));
}

void TfrmCennics::RefreshFormCaption() {
    std::string c = "Печать ценников. ";
    c += IsKart ? "Картотека <" + KartCaption + "> " : std::string("Номенклатурный справочник ");
    if (filterOn_) c += "Фильтр: " + filterText_;
    if (search_) {
        const std::string column = searchField_ == "L.FULLNAME_IND" ? std::string() : searchColumnCaption();
        c += searchField_ == "L.FULLNAME_IND" ? std::string("Контекстный фильтр по Наименованию")
             : !column.empty()                ? "Контекстный фильтр по полю " + column
                                              : std::string("Контекстный фильтр");
    }
    setCaption(c);
}

// Closes and reopens the table, because list_ changes it by SQL statements of its own. The current
// item is found again by its id; one just deleted can't be, and nothing is looked for if the table
// was empty or closed.
void TfrmCennics::refreshCennic() {
    const int id = tblCennic->active() && !tblCennic->isEmpty() ? fieldId(*tblCennic, "ID") : 0;
    if (tblCennic->active()) tblCennic->close();
    tblCennic->setIndexFieldNames("FullName");
    tblCennic->open();
    if (id > 0) tblCennic->locate("ID", qx::db::Value(id));
}

// Zero stands for no price: no price field, no row, no CENAPRICE in the result, or a null for
// goods without a price in this shop.
Currency TfrmCennics::priceOfCurrent() {
    if (CenaFieldName.empty() || !qLabel.active() || qLabel.isEmpty()) return Currency();
    const qx::db::Field* f = qLabel.findField("CENAPRICE");
    return f && !f->isNull() ? Currency::fromDouble(f->asFloat()) : Currency();
}

// Called by the timer and directly by InitQuery. The stock text is rewritten on each call, while
// the price is written when the goods id differs from shownId_.
void TfrmCennics::TimerCenaTimer() {
    if (!qLabel.active()) return;
    // LABEL_KOLTEK is in the result of the card index query alone, so it is read just in that
    // mode.
    lblKolTek->setCaption(IsKart && !qLabel.isEmpty()
                              ? FormatNumberByFormat("0.###", qLabel.findField("LABEL_KOLTEK")->asFloat()) + " " +
                                    fieldText(qLabel, "LABEL_ED")
                              : std::string());
    const int id = qLabel.isEmpty() ? 0 : fieldId(qLabel, "LABEL_ID");
    if (id != shownId_ && !CenaFieldName.empty())
        lblCena->setCaption(FormatNumberByFormat("0.00", priceOfCurrent().toDouble()));
    shownId_ = id;
}

// Id stays 0 when there is no row, which Mark, SetKol and AddIfMissing take as nothing to do. The
// price is the one in the open query, so a tag gets the price known when it is marked.
TCennicGoods TfrmCennics::CurrentGoods() {
    TCennicGoods g;
    if (!qLabel.active() || qLabel.isEmpty()) return g;
    g.Id = fieldId(qLabel, "LABEL_ID");
    g.Code = fieldText(qLabel, "LABEL_CODE");
    g.FullName = fieldText(qLabel, "LABEL_FULLNAME");
    g.Price = priceOfCurrent();
    return g;
}

// Moves on after marking, so repeated Space marks goods one after another. The tag is already
// stored when the move fails, and that failure is just logged.
void TfrmCennics::N2Click() {
    if (!qLabel.active() || qLabel.isEmpty()) return;
    list_->Mark(CurrentGoods());
    refreshCennic();
    try {
        qLabel.next();
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the next goods row of the price tags: ") + e.what());
    }
}

// The goods are read before the pop-up opens, so the number goes to the row it was asked for. The
// value starts at 0, and an OK that leaves it there removes the item from the list.
void TfrmCennics::AskKol() {
    const TCennicGoods g = CurrentGoods();
    if (g.Id <= 0) return;
    nf->Value = 0;
    nf->PopupForm->setLeft(left() + 300);
    if (nf->Execute() != mr::Ok) return;
    // What the edit holds when the pop-up closed with OK (Enter or its button).
    list_->SetKol(g, nf->Edit->GetValue());
    refreshCennic();
}

// The tag list's counterpart of AskKol: the id is enough, because the row already holds its name
// and price.
void TfrmCennics::AskRowKol() {
    if (!tblCennic->active() || tblCennic->isEmpty()) return;
    const int id = fieldId(*tblCennic, "ID");
    nf->Value = 0;
    nf->PopupForm->setLeft(left() + 650);
    if (nf->Execute() != mr::Ok) return;
    list_->SetRowKol(id, nf->Edit->GetValue());
    refreshCennic();
}

void TfrmCennics::N1Click() {
    const auto wait = ShowWaitMessage("Очистка данных");
    list_->Clear();
    refreshCennic();
    wait->HideMessage();
}

// Collects in memory the goods that the current search and filter show, and lets Invert swap the
// marks in one transaction. An empty result removes the tags marked so far.
void TfrmCennics::itemReselectClick() {
    std::vector<TCennicGoods> goods;
    const auto wait = ShowWaitMessage("Изменение статуса");
    wait->ShowMessage("Добавление списка товаров");
    // Controls are detached during the walk, so the grid doesn't follow row by row; the query is
    // put back on its first row before they are attached again.
    qLabel.disableControls();
    qLabel.first();
    while (!qLabel.eof()) {
        if (goods.size() % 10 == 0) wait->ShowMessage("Добавление списка товаров: " + std::to_string(goods.size()));
        goods.push_back(CurrentGoods());
        qLabel.next();
    }
    qLabel.first();
    qLabel.enableControls();
    wait->ShowMessage("Удаление <Лишних> товаров");
    list_->Invert(goods);
    refreshCennic();
    wait->HideMessage();
}

// Adds the goods of the given documents with one tag each. Goods repeated in a document or already
// in the list are skipped by AddIfMissing, so a marked item keeps its number and price; ids of 0
// or less are passed over.
void TfrmCennics::AddDocuments(const std::vector<int>& Ids) {
    TShop& s = cennicShop();
    std::unique_ptr<TWaitMessage> wait;
    int counter = 0;
    for (int id : Ids) {
        if (id <= 0) continue;
        // The goods of the rows, once each; the quantities are not used.
        std::string price = CenaFieldName.empty() ? std::string("0") : "LC." + CenaFieldName;
        // The price field was checked against LabelCena in FormShow, so it can stand in the text;
        // the ids are bound. The left join keeps goods that have no price row for the shop, and
        // their price becomes 0.
        const TSelectedRows rows = SelectRows(
            s.DatabaseName(),
            "SELECT D.IdLabel, L.Code, L.FullName, " + price +
                " AS Cena FROM Doc D JOIN Label L ON L.Id = D.IdLabel LEFT OUTER JOIN LabelCena LC ON LC.IdLabel = "
                "D.IdLabel AND LC.IdShop = :IdShop WHERE D.IdDoc = :IdDoc ORDER BY D.Id",
            {{"IdShop", qx::db::Value(IdShop)}, {"IdDoc", qx::db::Value(id)}});
        for (size_t i = 0; i < rows.Rows.size(); ++i, ++counter) {
            if (counter % 10 == 0) {
                const std::string text = "Загрузка списка товаров: " + std::to_string(counter);
                if (wait) wait->ShowMessage(text);
                else wait = ShowWaitMessage(text);
            }
            TCennicGoods g;
            g.Id = qx::db::intOf(rows.Field(i, "IDLABEL"));
            g.Code = Trim(rows.Field(i, "CODE").asString());
            g.FullName = Trim(rows.Field(i, "FULLNAME").asString());
            const qx::db::Value v = rows.Field(i, "CENA");
            g.Price = v.isEmpty() ? Currency() : Currency::fromDouble(v.asDouble());
            list_->AddIfMissing(g);
        }
    }
    wait.reset();
    refreshCennic();
}

void TfrmCennics::itemReadFromDocClick() {
    TShop& s = cennicShop();
    bool red = false, recalc = false;
    std::string ids;
    if (!s.ShopDoc || !ShopDocOf(s).SelectDocIdList("", false, red, false, recalc, ids)) return;
    std::vector<int> list;
    std::string word;
    // The added comma closes the last word: "12, 15" is read as "12, 15," and gives 12 and 15. A
    // word that is no number gives 0, which AddDocuments skips.
    for (char c : ids + ",") {
        if (c == ',' || c == '\n' || c == '\r') {
            if (!Trim(word).empty()) list.push_back(std::atoi(Trim(word).c_str()));
            word.clear();
        } else {
            word += c;
        }
    }
    AddDocuments(list);
}

void TfrmCennics::itemInputCenaClick() {
    const TCennicGoods g = CurrentGoods();
    if (g.Id <= 0 || kindCena_ == 0) return;
    // The goods are queried again when the editor reports a change. Tags already in the list keep
    // their old price until they are marked again.
    if (EditItemPrices(cennicShop(), IdShop, g.Id, g.FullName)) InitQuery();
    shownId_ = -1;
}

// Refills CennicPrint first, so the report shows the tags as the list stands now. The inner block
// ends the wait message before the preview opens.
void TfrmCennics::OnPreviewReportClick(int IdReport) {
    {
        const auto wait = ShowWaitMessage("Подготовка ценников к печати");
        list_->PreparePrint(IdShop);
        wait->HideMessage();
    }
    ReportVariables().Set("IdShop", Variant(IdShop));
    ReportVariables().Set("IdSection", Variant(IdSection));
    // The preview is a hook that may be unset; then the user is told that reports aren't
    // connected.
    if (qx::report::ListReportPreview())
        qx::report::ListReportPreview()(IdReport, {{"IdShop", std::to_string(IdShop)}, {"IdSection", std::to_string(IdSection)}},
                                        tblCennic.get());
    else
        ShowInfo("Отчеты в этой версии программы не подключены");
}

void TfrmCennics::PrintTags() {
    {
        const auto wait = ShowWaitMessage("Подготовка ценников к печати");
        list_->PreparePrint(IdShop);
        wait->HideMessage();
    }
    ReportVariables().Set("IdShop", Variant(IdShop));
    ReportVariables().Set("IdSection", Variant(IdSection));
    ChooseReportInBranch(22, 0);
}

// An empty condition counts as switching the filter off; a dialog that returns false leaves
// everything as it was. The condition is kept with its parameters, so InitQuery can bind them at
// each rebuild.
void TfrmCennics::FilterClick() {
    TSqlCondition condition;
    std::string description;
    if (!ShowLabelFilterDialog(condition, description, IsKart ? "Kart" : "", CenaFieldName, "", false)) return;
    if (Trim(condition.Text).empty()) {
        FilterOffClick();
        return;
    }
    filter_ = condition;
    filterText_ = description;
    filterOn_ = true;
    // The goods filter replaces the typed search.
    search_ = false;
    InitQuery();
}

void TfrmCennics::FilterOffClick() {
    filterOn_ = false;
    filter_ = {};
    filterText_.clear();
    search_ = false;
    InitQuery();
}

// Sorting by LABEL_BARCODE is what points the search at bar codes, because InitQuery takes the
// first sort column that holds text. The code is compared with the edit at the end since setting
// the same text may fire no change, and the query is then run directly.
void TfrmCennics::OnBarCode(const std::string& Code) {
    if (Trim(Code).empty()) return;
    // The goods are sorted by their bar codes, so the scanned code is
    // searched there; a sort the user chooses later takes the search along.
    grdLabel->SortFieldList.clear();
    for (int i = 0; i < grdLabel->columnCount(); ++i) grdLabel->column(i)->setSortOrder(SortOrder::None);
    grdLabel->SetSortFieldNameFew("LABEL_BARCODE");
    if (GridColumn* c = grdLabel->ColumnByField("LABEL_BARCODE")) c->setSortOrder(SortOrder::Ascending);
    filterOn_ = false;
    filter_ = {};
    filterText_.clear();
    // The edit's change runs the search.
    if (Trim(edtIncrementalSearch->text()) == Trim(Code)) edtIncrementalSearchAfterChange();
    else edtIncrementalSearch->setText(Code);
}

void TfrmCennics::activate() {
    Form::activate();
    // The scanner goes with the active window: it is taken here with a handler that refers to this
    // window, and given back in deactivate under the same owner, this.
    if (MainShop && MainShop->Devices) MainShop->Devices->TakeScaner([this](std::string& code) { OnBarCode(code); }, this);
}

void TfrmCennics::deactivate() {
    if (MainShop && MainShop->Devices) MainShop->Devices->ReleaseScaner(this);
    Form::deactivate();
}

// ------------------------------------------------------------------ options

TfrmCennicKart::TfrmCennicKart(Component* owner) : TFormKart(owner) {
    setName("frmCennicKart");
    setCaption("Печать ценников, прайс листов");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setHelpContext(*this, 305);
    setClientSize(460, 230);
    rgMode = add<RadioGroup>("rgMode");
    // The positions carry meaning: 0 is the goods directory and 1 the card index, as RefreshForm,
    // ReadOptions and BtnOk1Click read them.
    rgMode->setItems({"Показывать номенклатурный справочник", "Показывать картотеку"});
    rgMode->setBounds(10, 10, 440, 60);
    rgMode->OnClick = [this](Component*) { RefreshForm(); };
    pnlShowKart = add<Panel>("pnlShowKart");
    pnlShowKart->setBounds(10, 75, 440, 100);
    pnlShowKart->setBevelOuter(Bevel::None);
    pnlAskSection = pnlShowKart->add<TAskSectionPanel>("pnlAskSection");
    pnlAskSection->setHint("Выбор склада/ секции");
    pnlAskSection->setBounds(0, 0, 440, 60);
    chbOnlyOstatki = pnlShowKart->add<CheckBox>("chbOnlyOstatki");
    chbOnlyOstatki->setCaption("Только товар на остатке");
    chbOnlyOstatki->setBounds(0, 68, 300, 20);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(250, 190, 95, 28);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(355, 190, 95, 28);
    OkButton = BtnOk1;
    IniFileName = qx::os::programHomeFolder() + "Setting.ini";
    OnShow = [this](Component*) {
        RefreshForm();
        setActiveControl(rgMode);
    };
}

// Call it before the dialog is shown: it gives the section panel its database and puts back the
// last choices. SHOW_LABEL defaults to false, so without saved settings the card index is offered.
void TfrmCennicKart::ReadOptions() {
    pnlAskSection->SetDatabaseName(MainConnectionName);
    qx::os::IniFile ini(IniFileName);
    rgMode->setItemIndex(ini.ReadBool("CENNIC_PRINT", "SHOW_LABEL", false) ? 0 : 1);
    pnlAskSection->SetTypeSection(ini.ReadInteger("CENNIC_PRINT", "TYPE_SECTION", 0));
    if (pnlAskSection->TypeSection() < 0) pnlAskSection->SetTypeSection(0);
    pnlAskSection->SetCodeSection(ini.ReadString("CENNIC_PRINT", "CODE_SECTION", ""));
    chbOnlyOstatki->setChecked(ini.ReadBool("CENNIC_PRINT", "ONLY_OSTATKI", false));
    RefreshForm();
}

void TfrmCennicKart::RefreshForm() { pnlShowKart->setVisible(rgMode->itemIndex() == 1); }

// Saves the choices, sets the modal result, then fills the window's fields before show, because
// FormShow reads them.
void TfrmCennicKart::BtnOk1Click() {
    {
        qx::os::IniFile ini(IniFileName);
        ini.WriteBool("CENNIC_PRINT", "SHOW_LABEL", rgMode->itemIndex() == 0);
        ini.WriteInteger("CENNIC_PRINT", "TYPE_SECTION", pnlAskSection->TypeSection());
        ini.WriteString("CENNIC_PRINT", "CODE_SECTION", pnlAskSection->CodeSection());
        ini.WriteBool("CENNIC_PRINT", "ONLY_OSTATKI", chbOnlyOstatki->checked());
    }
    setModalResult(mr::Ok);
    TfrmCennics& w = CennicsWindow();
    if (rgMode->itemIndex() == 1) {
        w.KartCaption = pnlAskSection->cbObjects ? pnlAskSection->cbObjects->text() + " " + pnlAskSection->NameSection()
                                                 : pnlAskSection->NameSection();
        w.IsKart = true;
        w.IdShop = pnlAskSection->IdShop();
        w.IdSection = pnlAskSection->IdSection();
        w.OnlyOstatki = chbOnlyOstatki->checked();
        w.show();
        return;
    }
    // In this mode no section supplies the shop, so it is asked for. If the choice is refused, the
    // tag window keeps its fields and isn't shown from here, while the options are already saved.
    if (!cennicShop().SelectShop()) return;
    // The fields of the card index mode are reset, since the window lives on between shows and
    // would keep the last section and stock condition.
    w.KartCaption.clear();
    w.IdShop = cennicShop().CurrentIdShop;
    w.IdSection = 0;
    w.IsKart = false;
    w.OnlyOstatki = false;
    w.show();
}

TfrmCennics& CennicsWindow() {
    // Kept for the run with its tag list.
    static TfrmCennics* window = nullptr;
    bool alive = false;
    // The kept pointer is compared with the living forms and not followed, since the window may
    // have been destroyed meanwhile; a new one is made then, with fresh tag tables.
    for (Form* f : app().forms())
        if (f == window) alive = true;
    if (!alive) window = app().createForm<TfrmCennics>("frmCennics");
    return *window;
}

void ShowCennicPrint() {
    auto dialog = makeForm<TfrmCennicKart>(nullptr);
    // The options must be read before showModal. The OK handler opens the tag window, so nothing
    // is left to do after the dialog closes.
    dialog->ReadOptions();
    dialog->showModal();
}
