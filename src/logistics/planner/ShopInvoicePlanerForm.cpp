/*
 * Runs the window in which stock is divided among customers' orders: a grid with a row per goods
 * item and a column per customer. Three queries over the planner's working table (whole list,
 * search, filter) take turns behind the data source datLabel, and the one it points to is the
 * current one. Planned quantities change through changeRow, which alters the row on screen, writes
 * the same values to the local table, and then renews the provisional reservation. Row and column
 * moves lead to afterScroll, which refills the boxes and the movement grids. The planner pointer
 * and the request's settings must be set before InitData, as the hook at the end does.
 */
#include "logistics/planner/ShopInvoicePlanerForm.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/report/Preview.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "logistics/planner/PlannerDistribution.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormLayout.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/Prompts.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Shown by changeRow once writeBack has given up and the row on screen has been put back.
const char* const kWriteFailed = "Ошибка при обновлении данных. Убедитесь, что данные записаны правильно";
// The background of a customer's cell when the customer holds the item.
constexpr Color kOwnStockColor = 10088680;
// The provisional reservation's row.
constexpr int kReserveRow = -99;
// Serves as the report group for the hot keys and also as the Preview button's id, which
// OnPreviewReportClick takes to mean that no report was picked.
constexpr int kReportGroup = 40;

// Prefix must be written in upper case, because only Text is converted before the comparison.
bool startsWithNoCase(const std::string& Text, const char* Prefix) {
    return UpperCaseRus(Text).rfind(Prefix, 0) == 0;
}

// The underscore keeps the totals out: "KolHand_" plus a customer's key passes, while KolHandAll
// and KolHandAll2 do not. The prefix is 8 characters long, and the substr(8) calls in this window
// rely on that.
bool isCustomerColumn(const std::string& Field) { return startsWithNoCase(Field, "KOLHAND_"); }

// A null counts as 0, so a cell that was not filled in compares and adds like a zero quantity.
double numberOf(const db::Value& V) { return V.isEmpty() ? 0.0 : V.asNumber(); }

std::string kolText(double V) { return FormatNumberByFormat("0.###", V); }

// A price of zero gives an empty cell instead of a printed zero.
std::string moneyText(double V) { return V == 0 ? std::string() : FormatNumberByFormat(",0.00", V); }

} // namespace

// ----------------------------------------------------------------- creation

TfrmShopInvoicePlanerForm::TfrmShopInvoicePlanerForm(Component* owner) : TFormKart(owner) {
    // The constructor only builds controls and wires handlers; no query is opened here. Planer is
    // assigned after construction, which is why the handlers test it before use.
    setName("frmShopInvoicePlanerForm");
    setCaption("Распределение ТМЦ по заказам");
    setClientSize(1000, 650);
    setHelpContext(*this, 99);
    datLabel.setDataSet(&qLabel);
    datMoves.setDataSet(&qMoves);
    datTotalMoves.setDataSet(&qTotalMoves);
    // The three queries read the same table and stand in for each other, so they must be set up
    // alike; the same loop returns in InitData and in the destructor.
    for (TcsBDEQuery* q : {&qLabel, &qLabelSearch, &qLabelFiltr}) {
        q->SetDatabaseName("DBTEMP");
        // What the window posts stays in the grid's rows; the file is
        // written by its own statements.
        q->setLogChanges(false);
    }

    tbTools = add<ToolBar>("tbTools");
    tbTools->setAlign(Align::Top);
    tbTools->setShowCaptions(true);
    nav = tbTools->add<TDBNavigator1>("nav");
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbEdit1) | NavBit(nbRefresh1) | NavBit(nbFilter1) | NavBit(nbFilterOff1) |
                           NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&datLabel);
    nav->DontLookCanModify = true;
    nav->OnBtnEdit = [this](Component*) { navBtnEdit(); };
    // Insert and Copy are wired although their buttons are not in the set above: InitData adds the
    // buttons when EditGoodsCards is on.
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnCopy = [this](Component*) { navBtnCopy(); };
    nav->OnBtnRefresh = [this](Component*) { navBtnRefresh(); };
    nav->OnBtnFilter = [this](Component*) { navBtnFilter(); };
    nav->OnBtnFilterOff = [this](Component*) { navBtnFilterOff(); };
    nav->OnBtnPrint = [this](Component*) { navBtnPrint(); };
    nav->OnBtnPreview = [this](Component*) { OnPreviewReportClick(std::to_string(kReportGroup)); };
    nav->OnBtnExit = [this](Component*) { close(); };
    btnShowMoves = tbTools->addButton("btnShowMoves", "Показать движение товаров");
    btnShowMoves->setStyle(ToolButton::Style::Check);
    // The new state comes from showMoves_, not from the button, and SetShowMoves then sets the
    // button to match; the flag is the one that counts.
    btnShowMoves->OnClick = [this](Component*) { SetShowMoves(!showMoves_); };
    btnShowTotals = tbTools->addButton("btnShowTotals", "Вывести итоги по видам движения ТМЦ");
    btnShowTotals->setStyle(ToolButton::Style::Check);
    btnShowTotals->OnClick = [this](Component*) { SetShowTotals(!showTotals_); };
    auto* dates = add<Panel>("pnlDates");
    dates->setAlign(Align::Top);
    dates->setHeight(30);
    // Returns the label so that the caller can move it: 6 is the top used in the dates panel, and
    // lblKoltek is moved to 32 for the second line of the bottom panel.
    auto label = [&](Control* parent, const char* name, const char* text, int left, int width) {
        auto* l = parent->add<Label>(name);
        l->setCaption(text);
        l->setBounds(left, 6, width, 18);
        return l;
    };
    label(dates, "lblDat1", "Дата начала", 4, 80);
    edtDat1 = dates->add<TEditDate>("edtDat1");
    edtDat1->setBounds(86, 4, 90, 22);
    label(dates, "lblDat2", "Дата окончания", 186, 100);
    edtDat2 = dates->add<TEditDate>("edtDat2");
    edtDat2->setBounds(288, 4, 90, 22);
    chbArc = dates->add<CheckBox>("chbArc");
    chbArc->setCaption("По архиву");
    chbArc->setBounds(390, 6, 100, 18);
    BtnOk1 = dates->add<Button>("BtnOk1");
    BtnOk1->setCaption("Сформировать документы");
    BtnOk1->setBounds(500, 2, 200, 26);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(56);
    edtIncrementalSearch = bottom->add<TqxIncrementalSearch>("edtIncrementalSearch");
    edtIncrementalSearch->setBounds(4, 4, 200, 22);
    edtIncrementalSearch->AfterChange = [this](Component*) { SearchLabel(edtIncrementalSearch->text()); };
    edtContextSearch = bottom->add<TqxContextSearch>("edtContextSearch");
    // Takes the same place as the incremental search box, so it stays hidden until the F7 item
    // calls ShowSearch.
    edtContextSearch->setBounds(4, 4, 200, 22);
    edtContextSearch->FieldName = "FullName";
    edtContextSearch->HideOnExit = true;
    edtContextSearch->setVisible(false);
    edtCode = bottom->add<Edit>("edtCode");
    edtCode->setBounds(210, 4, 90, 22);
    edtCode->setReadOnly(true);
    edtFullName = bottom->add<Edit>("edtFullName");
    edtFullName->setBounds(306, 4, 400, 22);
    edtFullName->setReadOnly(true);
    label(bottom, "lblKoltek", "Текущий остаток :", 4, 110)->setTop(32);
    edtKoltek = bottom->add<TEditNumber>("edtKoltek");
    edtKoltek->setBounds(116, 30, 90, 22);
    edtKoltek->SetDecimalCount(3);
    edtKoltek->setReadOnly(true);
    edtImportantInvoice = bottom->add<TEditNumber>("edtImportantInvoice");
    edtImportantInvoice->setBounds(210, 30, 90, 22);
    edtImportantInvoice->SetDecimalCount(3);
    edtImportantInvoice->setReadOnly(true);
    edtImportantInvoice->setColor(color::Red);
    lblMovesSection = bottom->add<Label>("lblMovesSection");
    lblMovesSection->setBounds(306, 32, 400, 18);

    grdTotalMoves = add<TqxDBGrid>("grdTotalMoves");
    grdTotalMoves->setAlign(Align::Bottom);
    grdTotalMoves->InitSetting();
    grdTotalMoves->SetReadOnly(true);
    grdTotalMoves->setDataSource(&datTotalMoves);
    // A height of 0 is how a movement grid is hidden; SetShowMoves and SetShowTotals switch
    // between 0 and 100.
    grdTotalMoves->setHeight(0);
    grdMoves = add<TqxDBGrid>("grdMoves");
    grdMoves->setAlign(Align::Bottom);
    grdMoves->InitSetting();
    grdMoves->SetReadOnly(true);
    grdMoves->setDataSource(&datMoves);
    grdMoves->setHeight(0);
    // Needed for more than formatting: the query returns KolIn and KolOut as zeros, and movesText
    // puts the real quantity into one of them.
    grdMoves->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        movesText(c.fieldName(), row, text);
    };
    struct MovesColumn {
        const char* field;
        const char* title;
        int width;
    };
    for (const MovesColumn& c : {MovesColumn{"DateDoc", "Дата док-та", 80}, MovesColumn{"NDoc", "№ док", 70},
                                 MovesColumn{"NameSpr1", "Контрагент", 200}, MovesColumn{"KolIn", "Приход", 70},
                                 MovesColumn{"KolOut", "Расход", 70}, MovesColumn{"Cena", "Цена", 70},
                                 MovesColumn{"Prim", "Примечание", 200}}) {
        TcsColumn* col = grdMoves->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
    }
    for (const MovesColumn& c : {MovesColumn{"MovesName", "Вид движения", 250}, MovesColumn{"Kol", "Количество", 90}}) {
        TcsColumn* col = grdTotalMoves->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
    }

    grdLabel = add<TqxDBGrid>("grdLabel");
    grdLabel->setAlign(Align::Client);
    grdLabel->InitSetting();
    // Cells are not edited in place. A quantity comes in through the number window or the Space
    // key, so that changeRow can keep the row, the totals and the file together.
    grdLabel->SetReadOnly(true);
    // The focus must rest on a single cell, because quantity entry, movements and the red box take
    // the customer from the focused column.
    grdLabel->setRowSelect(false);
    grdLabel->FieldIDName = "IdLabel";
    grdLabel->setDataSource(&datLabel);
    grdLabel->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { gridKeyDown(key, shift); };
    grdLabel->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        cellText(c.fieldName(), row, text);
    };
    grdLabel->OnGetCellStyle = [this](const GridColumn& c, int row, CellStyle& style) {
        cellStyle(c.fieldName(), row, style);
    };
    grdLabel->OnTitleClick = [this](Component*, GridColumn& c) { grdLabelSort(c.fieldName()); };
    // The window orders its rows itself (see grdLabelSort).
    static_cast<DataGrid*>(grdLabel)->OnSort = [](Component*, GridColumn&, bool, bool& allow) { allow = false; };
    // A move to another column can mean another customer while the row stays the same, so it needs
    // the same refresh as a change of row.
    grdLabel->OnColumnEnter = [this](Component*) { afterScroll(); };
    grdLabel->OnCellClick = [this](Component*) { afterScroll(); };

    SprPopup1 = make<TSprPopup>("SprPopup1");
    // An empty key text gives shortcut 0, that is, none; textToShortCut is not called for it.
    auto item = [this](const char* name, const char* caption, const char* keys, NotifyEvent click) {
        MenuItem* i = SprPopup1->add(caption, keys[0] ? textToShortCut(keys) : 0, std::move(click));
        i->setName(name);
        return i;
    };
    itemEnterKol = item("itemEnterKol", "Ввести количество", "Enter", [this](Component*) { itemEnterKolClick(); });
    itemKartMoves = item("itemKartMoves", "Показать движение товара", "Ctrl+M", [this](Component*) {
        itemKartMovesClick();
    });
    itemContextSearch = item("itemContextSearch", "Поиск_по_фрагменту", "F7", [this](Component*) {
        edtContextSearch->ShowSearch();
    });
    itemContextSearch->setVisible(false);
    itemShowClosedInvoice = item("itemShowClosedInvoice", "Показывать количество по закрытым заказам", "",
                                 [this](Component*) {
                                     itemShowClosedInvoice->setChecked(!itemShowClosedInvoice->checked());
                                     RefreshKoltek();
                                 });
    // Checked from the start, so the red box works before the user has opened the menu.
    itemShowClosedInvoice->setChecked(true);
    itemAutoKol = item("itemAutoKol", "Авто-распределения количества (текущая позиция)", "F2",
                       [this](Component*) { itemAutoKolClick(); });
    itemAutoKolAllLabel = item("itemAutoKolAllLabel", "Авто-распределения количества ", "Ctrl+F2",
                               [this](Component*) { itemAutoKolAllLabelClick(); });
    itemCopyLabelWithPrice = item("itemCopyLabelWithPrice", "Копирование номенклатуры с ценами", "Shift+F5",
                                  [this](Component*) { itemCopyLabelWithPriceClick(); });
    itemUpdateQuantity = item("itemUpdateQuantity", "Обновление остатков ТМЦ", "",
                              [this](Component*) { itemUpdateQuantityClick(); });
    SprPopup1->SetDBNavigator(nav);
    // Opening the menu ends a search being typed, as the movement keys do in gridKeyDown.
    SprPopup1->SprPopupPopup = [this](Component*, int, int, bool&) { edtIncrementalSearch->EndSearch(); };
    grdLabel->setPopupMenu(SprPopup1);

    // Without FormLayoutDefaultUser no layout object is made; StoreHiddenColumns and
    // HideStoredColumns then return at once and hidden columns are not remembered.
    if (FormLayoutDefaultUser) {
        Layout = make<TFormLayout>("FormLayout1");
        Layout->SetLayoutName("frmShopInvoicePlanerForm");
    }
    // The search boxes are tied to the grid when the window is shown, and the grid takes the focus
    // so that the keys work on cells straight away.
    OnShow = [this](Component*) {
        setActiveControl(grdLabel);
        edtIncrementalSearch->SetCurrentControl(grdLabel);
        edtContextSearch->SetCurrentControl(grdLabel);
    };
    OnClose = [this](Component*, CloseAction&) {
        // The columns are read while the grid is still alive, so this belongs to closing and not
        // to the destructor.
        StoreHiddenColumns();
        if (TqxDBGrid::UseGridSetting()) grdLabel->SaveLayoutOfUser();
    };
}

// The scroll events are cut first, so that nothing done to the queries during teardown can call
// afterScroll on a form that is half gone. Then the search box, the grids and the navigator let go
// of their data before the members are destroyed.
TfrmShopInvoicePlanerForm::~TfrmShopInvoicePlanerForm() {
    for (TcsBDEQuery* q : {&qLabel, &qLabelSearch, &qLabelFiltr}) q->afterScroll = nullptr;
    // The controls go with the form, after the data they show.
    edtContextSearch->TableForSearch = nullptr;
    for (TqxDBGrid* g : {grdLabel, grdMoves, grdTotalMoves}) g->setDataSource(nullptr);
    nav->SetDataSource(nullptr);
    tblLabel_.reset();
}

// Empty while there is no planner. The name is put straight into SQL text, since a table name
// cannot be a bound parameter.
std::string TfrmShopInvoicePlanerForm::WorkingTable() const { return Planer ? Planer->TableName : std::string(); }

// The data source is the one record of which query is in use; there is no separate flag to keep in
// step. Whatever is not the search or the filter query counts as the whole list.
TcsBDEQuery& TfrmShopInvoicePlanerForm::CurrentQuery() {
    db::DataSet* ds = datLabel.dataSet();
    if (ds == &qLabelSearch) return qLabelSearch;
    if (ds == &qLabelFiltr) return qLabelFiltr;
    return qLabel;
}

// Brings the grid, the context search and the boxes to the same query. afterScroll runs even when
// Query was already current, because it may have been reopened and stand on another row.
void TfrmShopInvoicePlanerForm::setCurrentQuery(TcsBDEQuery& Query) {
    if (datLabel.dataSet() != &Query) datLabel.setDataSet(&Query);
    edtContextSearch->TableForSearch = &Query;
    afterScroll();
}

// Turns a grid column back into its customer by building each customer's column key and comparing
// it with the end of the field name. The prefix is matched without regard to case, the key
// exactly. Total, price and goods columns give no customer.
std::optional<TPlannerCustomer> TfrmShopInvoicePlanerForm::CustomerOfColumn(const std::string& FieldName) const {
    if (!Planer || !isCustomerColumn(FieldName)) return std::nullopt;
    // Drops the 8 characters of "KolHand_" and leaves the customer's key.
    const std::string rest = FieldName.substr(8);
    for (const TPlannerCustomer& c : Planer->Customers)
        if (TShopInvoicePlaner::CustomerColumns(c) == rest) return c;
    return std::nullopt;
}

// ----------------------------------------------------------------- InitData

void TfrmShopInvoicePlanerForm::InitData() {
    // The order below matters: the queries get their database first, then their text, then the
    // list is opened and the columns are built, and only after that are stored layouts applied and
    // scroll events switched on.
    if (!Planer) return;
    TShop& shop = Planer->Shop();
    for (TcsBDEQuery* q : {&qLabel, &qLabelSearch, &qLabelFiltr}) {
        // Scroll events stay off until the end of the method, so that opening the queries does not
        // start refreshes while the columns are still being built.
        q->afterScroll = nullptr;
        q->SetDatabase(&Planer->LocalDatabase());
    }
    // Comes before buildColumns, which asks the shop for the number of prices and their titles.
    shop.ReadPriceSetting(Planer->IdShop);
    grdLabel->ClearColumns();
    // Movements are read from the shop's own database, whereas the three goods queries work on the
    // planner's local one.
    const std::string base = shop.DatabaseName();
    qMoves.SetDatabaseName(base);
    // The place may stand on either side of a document, so the condition tests both sides with the
    // same two parameters. KolIn and KolOut are zeros that give the grid its two columns;
    // movesText fills them from Kol when a cell is drawn.
    qMoves.SetSqlText(
        "SELECT Main.NDoc, Main.DateDoc, Main.NameSpr1, Main.NameSpr2,\n  Main.NameType1, Main.NameType2, "
        "Main.IdMoves, Main.IdSpr1,\n  Main.IdSpr2, Main.IdType1, Main.IdType2, \n  Doc.Kol, Doc.Cena, Doc.Summa, "
        "Main.Prim,\n  000000.000 AS KolIn, 000000.000 AS KolOut \nFROM Doc, Main\nWHERE Doc.IdLabel = :IdLabel AND "
        "Doc.IdDoc = Main.Id AND\n  Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND \n  Main.Status > 0 AND "
        "Main.IsInvoice = 0 AND \n  ((Main.IdSpr1 = :IdSection AND Main.IdType1 = :IdTypeSection) OR\n   "
        "(Main.IdSpr2 = :IdSection AND Main.IdType2 = :IdTypeSection))\nORDER BY Main.DateDoc, Main.NDoc");
    qMoves.setReadOnly(true);
    qTotalMoves.SetDatabaseName(base);
    // One row for each kind of movement, with the same item, period and place conditions as the
    // query above, so both grids speak of the same documents. A condition changed in one has to be
    // changed in the other.
    qTotalMoves.SetSqlText(
        "SELECT Moves.Name As MovesName, sum(doc.kol) as kol \nFROM Doc\nleft outer join main on main.id = "
        "doc.iddoc\nleft outer join moves on main.idmoves = moves.id\nWHERE Doc.IdLabel = :IdLabel AND\n  "
        "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND \n  Main.Status > 0 AND Main.IsInvoice = 0 AND \n  "
        "((Main.IdSpr1 = :IdSection AND Main.IdType1 = :IdTypeSection) OR\n   (Main.IdSpr2 = :IdSection AND "
        "Main.IdType2 = :IdTypeSection))\nGroup by Moves.Name\nORDER BY Moves.Name");
    qTotalMoves.setReadOnly(true);

    // Mode 1 is also the mode in which reserve writes reservations and itemUpdateQuantityClick
    // agrees to run.
    itemAutoKol->setVisible(Mode == 1);
    itemUpdateQuantity->setVisible(Mode == 1);
    lblMovesSection->setCaption("");
    ReportVariables().Set("TABLELOCAL", Variant(WorkingTable()));

    // FullName_IND takes the place of FullName for order and search, here and in grdLabelSort. The
    // sort and search fields are kept apart because a numeric column can be sorted on but is not
    // used for the typed search.
    sortField_ = "FullName_IND";
    searchField_ = "FullName_IND";
    searchText_.clear();
    filtered_ = false;
    MakeLabelQuery(sortField_, searchField_);
    setCurrentQuery(qLabel);
    qLabel.open();
    grdLabel->SetSortFieldName("");
    buildColumns();

    // Goods cards may be edited in supplier-order planning only.
    TButtonSet1 buttons = nav->VisibleButtons();
    if (EditGoodsCards)
        buttons |= NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbEdit1);
    else
        buttons &= ~(NavBit(nbInsert1) | NavBit(nbCopy1));
    nav->SetVisibleButtons(buttons);
    itemCopyLabelWithPrice->setVisible(EditGoodsCards);
    itemCopyLabelWithPrice->setEnabled(EditGoodsCards);

    if (TqxDBGrid::UseGridSetting()) {
        grdLabel->SetRuntimePropEditor(true);
        grdLabel->setName("ShopInvoicePlaner");
        grdLabel->LoadLayoutOfUser();
    }
    // Works on the columns that exist, so it has to follow buildColumns and the loading of the
    // user's grid layout.
    HideStoredColumns();

    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { OnPreviewReportClick(Id); };
    host.DataSet = &qLabel;
    AddReportHotKeys(shop, SprPopup1, "", kReportGroup, false, host);
    SprPopup1->CheckItems();
    // From here on row changes refresh the window by themselves; the call after the loop fills the
    // boxes for the row that is already current.
    for (TcsBDEQuery* q : {&qLabel, &qLabelSearch, &qLabelFiltr}) q->afterScroll = [this](db::DataSet&) { afterScroll(); };
    afterScroll();
}

// Builds the columns in the order they appear, from the planner's mode, prices and customers. The
// field names must match the working table's, because rowText, rowNumber and the sort look fields
// up by these names.
void TfrmShopInvoicePlanerForm::buildColumns() {
    TShop& shop = Planer->Shop();
    grdLabel->ClearColumns();
    auto column = [&](const std::string& field, const std::string& title, int width, bool focusable) {
        TcsColumn* c = grdLabel->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        // A customer's name or the pack's name is as long as its reference
        // says: the column is wide enough to show its title.
        c->setWidth(std::max(width, measureText(c->titleFont(), title).width + 8));
        c->setTitleAlignment(Alignment::Center);
        // A column the user may not enter is read-only and skipped by the keys.
        c->SetReadonly(!focusable);
        return c;
    };
    if (Planer->AssortmentMode == 1) column("IdRow", "№", 30, false);
    column("Code", "Код", 70, false);
    column("FullName", "Наименование", 400, false);
    column("Ed", "Ед.изм.", 40, false);
    column("LargeKoef", shop.LargeKoefName, 40, false);
    column("Koltek", "Остаток", 50, false);
    if (Mode == 2 && !Planer->KolTek2Sections.empty()) column("KolTek2", "Остаток на складах", 50, false);
    // Price fields are numbered from 1: with NPrice equal to 3 the columns are CenaPrice1 to
    // CenaPrice3, with 0 there are none.
    for (int i = 1; i <= shop.NPrice; ++i)
        column("CenaPrice" + std::to_string(i), shop.GetPriceColumnName(i), 50, false);
    column("LastCena_P", "Цена прихода", 50, false);
    // The same customer key ends the names of the Kol_, KolTek_, RecordFont_ and RecordColor_
    // fields. Those get no column of their own; cellText and cellStyle read them to draw the
    // KolHand_ cell.
    for (const TPlannerCustomer& c : Planer->Customers) {
        const std::string name = Trim(db::textOf(shop.GetCommonSpr(c.IdSpr), "Name"));
        column("KolHand_" + TShopInvoicePlaner::CustomerColumns(c), name, 50, true);
    }
    // The focus may enter this total, but itemEnterKolClick does not take a number for it: it
    // follows from the customers' cells.
    column("KolHandAll", "Итого", 50, true);
    if (Mode == 2) {
        column("KolHandAll2", "Итого для заказа", 50, true);
        // The price the supplier's catalogue gives, which the supplier order takes.
        if (Planer->Catalogue.Use && !Trim(Planer->Catalogue.PriceField).empty())
            column("DBFCena_", "Цена из DBF файла", 50, true);
        for (const std::string& f : Planer->DbfFieldsToShow) column("DBF_" + f, f, 150, true);
    }
}

// ----------------------------------------------------------------- display

std::string TfrmShopInvoicePlanerForm::rowText(int Row, const std::string& Field) const {
    // Reads the row being drawn, not the query's current one: dataRow turns the grid's row into a
    // data row and the cursor does not move. No such row, no such field or a null gives an empty
    // text.
    const db::DataSet* ds = grdLabel->dataSet();
    const int d = grdLabel->dataRow(Row);
    const int f = ds ? ds->fieldIndex(Field) : -1;
    if (d < 0 || f < 0) return {};
    const db::Value& v = ds->displayValueRef(d, f);
    return v.isEmpty() ? std::string() : Trim(v.asString());
}

// The numeric twin of rowText, with 0 for no row, no field or a null. A field that the table lacks
// therefore acts as a zero quantity in the comparisons of cellStyle.
double TfrmShopInvoicePlanerForm::rowNumber(int Row, const std::string& Field) const {
    const db::DataSet* ds = grdLabel->dataSet();
    const int d = grdLabel->dataRow(Row);
    const int f = ds ? ds->fieldIndex(Field) : -1;
    if (d < 0 || f < 0) return 0;
    return numberOf(ds->displayValueRef(d, f));
}

// Fields not named here keep the text they came with. For a customer with nothing planned, an
// order of 5 shows "0" and no order shows a blank, which tells "not served" from "not asked for".
void TfrmShopInvoicePlanerForm::cellText(const std::string& Field, int Row, std::string& Text) const {
    const std::string upper = UpperCaseRus(Field);
    if (upper == "KOLTEK") {
        const double v = rowNumber(Row, Field);
        Text = v == 0 ? std::string() : FormatNumberByFormat("0.####", v);
    } else if (upper.rfind("CENAPRICE", 0) == 0 || upper == "LASTCENA_P") {
        Text = moneyText(rowNumber(Row, Field));
    } else if (isCustomerColumn(Field)) {
        const double v = rowNumber(Row, Field);
        // A zero shows only where the customer ordered something.
        if (v != 0)
            Text = kolText(v);
        else
            Text = rowNumber(Row, "Kol_" + Field.substr(8)) != 0 ? "0" : "";
    }
}

// Later steps override earlier ones. With Koltek 5 and KolHandAll 7 the cell turns red, but a
// colour in the customer's RecordFont_ field replaces the red, and RecordColor_ replaces the
// own-stock background. A selected cell keeps its background, and its RecordFont_ colour is not
// applied.
void TfrmShopInvoicePlanerForm::cellStyle(const std::string& Field, int Row, CellStyle& Style) const {
    if (!Planer || !Planer->Shop().UseRecordFont) return;
    // More planned than there is: the row the documents will not ship.
    if (RoundPlannerKol(rowNumber(Row, "Koltek")) < RoundPlannerKol(rowNumber(Row, "KolHandAll")))
        Style.font.color = color::Red;
    // Goods, price and total columns take part in the shortage colour only; the rest depends on
    // the customer's own fields.
    if (!isCustomerColumn(Field)) return;
    const std::string customer = Field.substr(8);
    if (!Style.selected && rowNumber(Row, "KolTek_" + customer) > 0) Style.background = kOwnStockColor;
    // The text holds letter flags and, after a semicolon, a decimal colour number: "I;255" means
    // italic with colour 255.
    const std::string font = rowText(Row, "RecordFont_" + customer);
    if (!font.empty()) {
        if (font.find('I') != std::string::npos) Style.font.italic = true;
        if (font.find('B') != std::string::npos) Style.font.bold = true;
        if (const size_t semi = font.find(';'); semi != std::string::npos && !Style.selected) {
            const std::string c = Trim(font.substr(semi + 1, 30));
            char* end = nullptr;
            // The whole text has to be a number: for "255x" end stops at the x, and the colour
            // stays as it was.
            const long long n = c.empty() ? 0 : std::strtoll(c.c_str(), &end, 10);
            if (!c.empty() && end && *end == 0) Style.font.color = Color(n);
        }
    }
    const std::string colour = rowText(Row, "RecordColor_" + customer);
    if (!colour.empty() && !Style.selected) {
        // Parsed as strictly as the font colour: text with anything after the digits leaves the
        // background alone.
        char* end = nullptr;
        const long long n = std::strtoll(colour.c_str(), &end, 10);
        if (end && *end == 0) Style.background = Color(n);
    }
    // This is an assignment, so it settles bold for the cell: 3 planned of 5 ordered is bold, 5 of
    // 5 is not. Both sides are rounded first, so a tiny remainder of binary arithmetic does not
    // count as a difference.
    Style.font.bold = RoundPlannerKol(rowNumber(Row, Field)) != RoundPlannerKol(rowNumber(Row, "Kol_" + customer));
}

// Shows a document from the side of the place whose movements are listed. It relies on movesType_
// and movesSection_ matching the parameters of the open query; itemKartMovesClick sets both
// together.
void TfrmShopInvoicePlanerForm::movesText(const std::string& Field, int Row, std::string& Text) const {
    const db::DataSet* ds = grdMoves->dataSet();
    const int d = grdMoves->dataRow(Row);
    // Without a data row the text stays as the grid passed it.
    if (!ds || d < 0) return;
    auto number = [&](const char* name) {
        const int f = ds->fieldIndex(name);
        return f < 0 ? 0.0 : numberOf(ds->displayValueRef(d, f));
    };
    auto text = [&](const char* name) {
        const int f = ds->fieldIndex(name);
        const db::Value& v = f < 0 ? db::Value::null() : ds->displayValueRef(d, f);
        return v.isEmpty() ? std::string() : Trim(v.asString());
    };
    // The place stands on side 1 of the document when both of side 1's ids
    // are its own; the other column names the other party.
    const bool side1 = static_cast<int>(number("IdType1")) == movesType_ &&
                       static_cast<int>(number("IdSpr1")) == movesSection_;
    // With the place on side 1 and Kol 4, KolIn shows 4, KolOut is blank and the party is
    // NameSpr2. On side 2 the 4 goes to KolOut and the party is NameSpr1.
    const std::string upper = UpperCaseRus(Field);
    if (upper == "KOLIN")
        Text = side1 ? kolText(number("Kol")) : std::string();
    else if (upper == "KOLOUT")
        Text = side1 ? std::string() : kolText(number("Kol"));
    else if (upper == "NAMESPR1")
        Text = side1 ? text("NameSpr2") : text("NameSpr1");
    else if (upper == "CENA")
        Text = moneyText(number("Cena"));
}

// ----------------------------------------------------------------- rows

double TfrmShopInvoicePlanerForm::value(const std::string& Field) {
    // Reads the current row of the current query, unlike rowNumber, which reads a drawn row. A
    // closed or empty query, an unknown field and a null give 0.
    TcsBDEQuery& q = CurrentQuery();
    if (!q.active() || q.isEmpty()) return 0;
    const db::Field* f = q.findField(Field);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// Changes the row on screen only: the queries do not log changes, so a caller that wants the
// values in the file has to write them itself, as changeRow does with writeBack. The query is
// opened for editing just for this post and then gets its former read-only state back.
void TfrmShopInvoicePlanerForm::setRow(const std::vector<std::pair<std::string, double>>& Values) {
    TcsBDEQuery& q = CurrentQuery();
    const bool readOnly = q.readOnly();
    q.setReadOnly(false);
    q.edit();
    for (const auto& [field, v] : Values) q[field].setAsFloat(v);
    q.post();
    q.setReadOnly(readOnly);
}

// Builds one UPDATE with a parameter named after each column: a single KolHandAll gives "SET
// KolHandAll = :KolHandAll WHERE IdLabel = :IdLabel". Values must hold at least one pair, or the
// SET list would be empty. Returns false when the table could not be written.
bool TfrmShopInvoicePlanerForm::writeBack(int IdLabel, const std::vector<std::pair<std::string, double>>& Values) {
    db::LocalDatabase& local = Planer->LocalDatabase();
    // The column names are the window's own (made from the customers' ids).
    std::string sql = "UPDATE " + WorkingTable() + " SET ";
    db::Params params;
    for (size_t i = 0; i < Values.size(); ++i) {
        sql += (i ? ", " : "") + Values[i].first + " = :" + Values[i].first;
        params.set(Values[i].first, db::Value(Values[i].second));
    }
    sql += " WHERE IdLabel = :IdLabel";
    params.set("IdLabel", db::Value(IdLabel));
    // Tries three times in a row, since another program may hold the table for a moment. Each
    // failure is logged and swallowed; the caller learns of it through the return value.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            // A table that another program holds for itself is not written.
            auto held = local.lockTable(WorkingTable(), false);
            local.execSql(sql, params);
            return true;
        } catch (const std::exception&) {
            LogSwallowedError("a write of the planner's working table tried again");
        }
    }
    return false;
}

// NewTotal is the item's whole planned quantity, not the difference. The old row is deleted before
// the new one goes in, so a change from 5 to 7 leaves a single row of 7, and a change to 0 leaves
// none.
void TfrmShopInvoicePlanerForm::reserve(int IdLabel, double NewTotal) {
    if (Mode != 1 || !Reserve || !Planer) return;
    TShopTempKart& temp = Planer->Shop().Service<TShopTempKart>();
    // The item's one provisional row takes the new total (none for 0).
    temp.DeleteRow(IdDocTemp, IdLabel, kReserveRow);
    if (NewTotal > 0) temp.InsertRow(IdDocTemp, Planer->IdSection, IdLabel, kReserveRow, 0, NewTotal, 1, 0, 0);
}

// The one path by which planned quantities change: the row on screen, then the file, then the
// reservation. If the file cannot be written, the row gets its old values back and the reservation
// is not touched. Returns false for that and also when there is no current row; ErrorBox chooses
// between an error and an information box.
bool TfrmShopInvoicePlanerForm::changeRow(const std::vector<std::pair<std::string, double>>& Values, bool ErrorBox) {
    TcsBDEQuery& q = CurrentQuery();
    if (!q.active() || q.isEmpty()) return false;
    const int idLabel = db::intOf(q, "IdLabel");
    std::vector<std::pair<std::string, double>> old;
    // The old values have to be read before setRow overwrites them; they are what the row returns
    // to when the write fails.
    for (const auto& [field, v] : Values) old.emplace_back(field, value(field));
    setRow(Values);
    if (!writeBack(idLabel, Values)) {
        // The screen keeps what the file holds: the documents are built from it.
        setRow(old);
        if (ErrorBox)
            ShowError(kWriteFailed);
        else
            ShowInfo(kWriteFailed);
        return false;
    }
    // The total is read back from the row, so the reservation is right also when Values did not
    // contain KolHandAll, as when only KolHandAll2 was typed.
    reserve(idLabel, value("KolHandAll"));
    return true;
}

// ----------------------------------------------------------------- quantity entry

int TfrmShopInvoicePlanerForm::KolDecimals() {
    // Decimals come from KolRound of the goods category. With KolRound 3, a piece unit still gives
    // 0 and another unit gives 3; a null, a negative number or an unknown category gives 0.
    if (!Planer || !Planer->Shop().ShopLabel) return 0;
    TShopLabel& goods = *Planer->Shop().ShopLabel;
    TcsQuery& category = goods.GetCategory(static_cast<int>(value("IdCategory")));
    const db::Field* f = category.active() && !category.isEmpty() ? category.findField("KolRound") : nullptr;
    const int round = f && !f->isNull() ? f->asInteger() : 0;
    const std::string unit = Trim(db::textOf(CurrentQuery(), "Ed"));
    if (round > 0 && goods.IsPieceUnit(unit)) return 0;
    return std::max(0, round);
}

void TfrmShopInvoicePlanerForm::itemEnterKolClick() {
    GridColumn* column = grdLabel->FocusedColumn();
    if (!column || !Planer) return;
    const std::string field = column->fieldName();
    const bool total2 = Mode == 2 && UpperCaseRus(field) == "KOLHANDALL2";
    if (!isCustomerColumn(field) && !total2) return;
    if (!CurrentQuery().active() || CurrentQuery().isEmpty()) return;
    Watch<TNumberForm> number(make<TNumberForm>("NumberForm"));
    const int decimals = KolDecimals();
    number->Edit->SetDecimalCount(decimals);
    // With no decimals the editor is given an empty separator, to go with whole numbers.
    number->Edit->DecimalSeparator = decimals < 1 ? "" : ".";
    number->Value = value(field);
    // Near the grid's right edge, level with the row.
    const int row = std::max(0, grdLabel->focusedRow());
    const int col = std::max(0, grdLabel->focusedColumn());
    const Rect cell = grdLabel->cellRect(row, col);
    // Keeps the window at least 120 short of the grid's right edge: in a grid 1000 wide, a cell
    // starting at 950 puts it at 880. The outer max keeps it from going left of 0.
    number->PopupForm->setLeft(std::max(0, grdLabel->left() + std::min(cell.left, grdLabel->width() - 120)));
    number->PopupForm->setTop(grdLabel->top() + cell.top);
    const bool ok = number->Execute() == mr::Ok;
    // The number is copied before free() gives up the form that holds it.
    const double entered = number->Value;
    number->free();
    if (ok) EnterKol(field, entered);
}

// The common entry for the number window and the Space key. False means that nothing was written,
// which covers an unchanged value and a column that takes no entry as well as a failed write.
bool TfrmShopInvoicePlanerForm::EnterKol(const std::string& Column, double Value) {
    if (!Planer) return false;
    if (UpperCaseRus(Column) == "KOLHANDALL2") {
        // Compared after rounding, so a value that differs only beyond the planner's precision
        // causes no write. KolHandAll2 is set by itself here; the customers' cells stay as they
        // are.
        if (RoundPlannerKol(Value) == RoundPlannerKol(value("KolHandAll2"))) return false;
        return changeRow({{"KolHandAll2", RoundPlannerKol(Value)}}, false);
    }
    if (!isCustomerColumn(Column)) return false;
    const auto change = PlannedQuantityChange(value("KolHandAll"), value("KolHandAll2"), value(Column), Value);
    if (!change) return false;
    // The cell and both totals go into one changeRow call, hence one UPDATE: the file cannot end
    // up with a new cell beside old totals.
    return changeRow({{Column, change->Cell}, {"KolHandAll", change->KolHandAll}, {"KolHandAll2", change->KolHandAll2}},
                     true);
}

// Space is a quick way to plan 1 for a customer. A cell that already holds a quantity is left
// alone, so the key cannot overwrite a number.
void TfrmShopInvoicePlanerForm::SpaceOnCell() {
    GridColumn* column = grdLabel->FocusedColumn();
    if (!column || !isCustomerColumn(column->fieldName())) return;
    if (value(column->fieldName()) != 0) return;
    EnterKol(column->fieldName(), 1);
}

void TfrmShopInvoicePlanerForm::gridKeyDown(KeyCode& Key, ShiftState Shift) {
    const ShiftState keys = shift::keys(Shift);
    if (Key == vk::Space && keys == shift::None) {
        SpaceOnCell();
        // Zeroing the key marks it as handled, so the grid does not act on the Space as well.
        Key = 0;
        return;
    }
    // Moving through the rows ends a search being typed; the bottom grids
    // follow the row as it changes (afterScroll).
    if (Key == vk::Prior || Key == vk::Next || Key == vk::Up || Key == vk::Down || Key == vk::Left ||
        Key == vk::Right)
        edtIncrementalSearch->EndSearch();
}

// ----------------------------------------------------------------- distribution

void TfrmShopInvoicePlanerForm::itemAutoKolClick() {
    // Divides the current item's stock anew. The present KolHand_ cells are not read, so
    // quantities typed by hand for this item are replaced.
    TcsBDEQuery& q = CurrentQuery();
    if (!Planer || !q.active() || q.isEmpty()) return;
    const int idLabel = db::intOf(q, "IdLabel");
    std::vector<TPlannerDemand> demand;
    for (const TPlannerCustomer& c : Planer->Customers) {
        TPlannerDemand d;
        d.Ordered = value("Kol_" + TShopInvoicePlaner::CustomerColumns(c));
        // The closed orders take a query to the shop's database, so customers who ordered nothing
        // are spared it.
        d.Closed = d.Ordered > 0 ? ClosedOrdersKol(idLabel, c) : 0;
        demand.push_back(d);
    }
    // The result is read by the customer's index below. That is why demand gets an entry for each
    // customer, also for one with no order: leaving any out would shift the quantities to the
    // wrong columns.
    const std::vector<double> result = DistributePlannerStock(value("Koltek"), demand);
    std::vector<std::pair<std::string, double>> values;
    double total = 0;
    for (size_t i = 0; i < Planer->Customers.size(); ++i) {
        values.emplace_back("KolHand_" + TShopInvoicePlaner::CustomerColumns(Planer->Customers[i]), result[i]);
        total += result[i];
    }
    // Rounded after adding up, because a sum of fractions can carry a small binary remainder that
    // would upset later comparisons with the stock.
    values.emplace_back("KolHandAll", RoundPlannerKol(total));
    changeRow(values, false);
}

void TfrmShopInvoicePlanerForm::itemAutoKolAllLabelClick() {
    // Goes through the current query, so while a search or a filter is on, goods outside it are
    // not redistributed.
    TcsBDEQuery& q = CurrentQuery();
    if (!q.active()) return;
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Обработано позиций: 0");
    q.disableControls();
    // Switches the controls back on in its destructor, also when a row throws; otherwise the grid
    // would stay frozen.
    struct Enable {
        TcsBDEQuery& q;
        ~Enable() { q.enableControls(); }
    } enable{q};
    const db::Bookmark here = q.bookmark();
    int count = 0;
    for (q.first(); !q.eof(); q.next()) {
        wait->ShowMessage("Обработано позиций: " + std::to_string(++count));
        // Only goods with more planned than in stock are divided again: stock 5 with 7 planned is,
        // stock 7 with 5 planned keeps its quantities. itemAutoKolClick works on the current row,
        // so moving the query is enough to aim it.
        if (value("Koltek") < value("KolHandAll")) itemAutoKolClick();
    }
    q.gotoBookmark(here);
}

double TfrmShopInvoicePlanerForm::ClosedOrdersKol(int IdLabel, const TPlannerCustomer& Customer) {
    if (!Planer) return 0;
    // What is still open in the customer's orders of the planner's period: a line with Kol 10,
    // KolInvoiceOut 4 and KolNoActual 1 adds 5. The limit of zero applies to the sum, not to each
    // line: 5 and -2 give 3, while -2 alone gives 0. With no matching lines the sum is null and
    // the result is 0.
    const db::Value k = SelectOneValue(
        Planer->Shop().DatabaseName(),
        "\nSELECT Sum(Doc.Kol - Doc.KolInvoiceOut - Doc.KolNoActual) AS K\nFROM Doc, Main\nWHERE Doc.IdLabel = "
        ":IdLabel AND Doc.IdDoc = Main.Id AND\n\tMain.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND "
        "Main.IsInvoice = 1 AND\n \tMain.IdSpr1 = :IdSection AND Main.IdType1 = :IdTypeKontragent AND \n\tMain.Status "
        "= 2",
        {{"IdLabel", db::Value(IdLabel)},
         {"Dat1", db::Value(Planer->Dat1)},
         {"Dat2", db::Value(Planer->Dat2)},
         {"IdSection", db::Value(Customer.IdSpr)},
         // Each customer's orders carry its own object of accounting.
         {"IdTypeKontragent", db::Value(Customer.IdType)}});
    return std::max(0.0, numberOf(k));
}

// ----------------------------------------------------------------- movements

void TfrmShopInvoicePlanerForm::itemKartMovesClick() {
    // Loads the movements of the current item for one place and fills whichever movement grids are
    // shown. Called from the menu, from the two toolbar buttons and from afterScroll.
    if (!Planer) return;
    TcsBDEQuery& q = CurrentQuery();
    // With no current row the queries ask for item 0, which keeps the movements of the former item
    // from staying on screen.
    const int idLabel = q.active() && !q.isEmpty() ? db::intOf(q, "IdLabel") : 0;
    GridColumn* column = grdLabel->FocusedColumn();
    // On a customer's column the movements are that customer's own; on any other column they are
    // those of the planner's section.
    const std::optional<TPlannerCustomer> customer = column ? CustomerOfColumn(column->fieldName()) : std::nullopt;
    if (customer) {
        movesType_ = customer->IdType;
        movesSection_ = customer->IdSpr;
        lblMovesSection->setCaption(Trim(db::textOf(Planer->Shop().GetCommonSpr(customer->IdSpr), "Name")));
    } else {
        movesType_ = Planer->IdTypeSection;
        movesSection_ = Planer->IdSection;
        lblMovesSection->setCaption(Planer->SectionName);
    }
    // An empty or zero date falls back to the default, so blank boxes mean the years 1901 to 2100,
    // in effect no limit.
    auto dateOr = [](TEditDate* e, TDateTime Default) {
        const Variant v = e->GetDate();
        const TDateTime* d = v.asDate();
        return d && d->Value > 0 ? *d : Default;
    };
    const TDateTime dat1 = dateOr(edtDat1, TDateTime::fromDate(1901, 1, 1));
    const TDateTime dat2 = dateOr(edtDat2, TDateTime::fromDate(2100, 1, 1));
    // Reopens a query only if it is closed or one of its five parameters has changed. afterScroll
    // comes here on each move, and many moves, such as from one price column to another, ask for
    // the same rows again.
    auto reopen = [&](TcsQuery& Query) {
        auto same = [&](const char* name, const db::Value& v) {
            const db::Param* p = Query.ParamByName(name);
            return p && p->value == v;
        };
        const db::Value label(idLabel), d1(dat1), d2(dat2), section(movesSection_), type(movesType_);
        if (Query.active() && same("IdLabel", label) && same("Dat1", d1) && same("Dat2", d2) &&
            same("IdSection", section) && same("IdTypeSection", type))
            return;
        Query.close();
        Query.ParamByName("IdLabel")->set(label);
        Query.ParamByName("Dat1")->set(d1);
        Query.ParamByName("Dat2")->set(d2);
        Query.ParamByName("IdSection")->set(section);
        Query.ParamByName("IdTypeSection")->set(type);
        Query.open();
    };
    if (showMoves_) {
        reopen(qMoves);
        // Brings the grid back to a usable height if it has become lower than 100; a greater
        // height is kept.
        if (grdMoves->height() < 100) grdMoves->setHeight(100);
    }
    if (showTotals_) reopen(qTotalMoves);
}

// The flag is set before itemKartMovesClick, which reads it to decide what to load. Hiding closes
// the query, so the next showing loads afresh.
void TfrmShopInvoicePlanerForm::SetShowMoves(bool Show) {
    showMoves_ = Show;
    btnShowMoves->setDown(Show);
    grdMoves->setHeight(Show ? 100 : 0);
    if (Show)
        itemKartMovesClick();
    else
        qMoves.close();
}

// Works like SetShowMoves for the totals. If the movements are shown too, they are not read again
// as long as their parameters are the same.
void TfrmShopInvoicePlanerForm::SetShowTotals(bool Show) {
    showTotals_ = Show;
    btnShowTotals->setDown(Show);
    grdTotalMoves->setHeight(Show ? 100 : 0);
    if (Show)
        itemKartMovesClick();
    else
        qTotalMoves.close();
}

// ----------------------------------------------------------------- order, search, filter

void TfrmShopInvoicePlanerForm::prepareQuery(TcsBDEQuery& Query, const std::string& Sql) {
    // An unchanged text leaves the query open on its row. A changed one needs the query closed; it
    // is opened again only if it was open, and its position is then the caller's to restore.
    if (Query.SqlText() == Sql) return;
    const bool wasActive = Query.active();
    if (wasActive) Query.close();
    Query.SetSqlText(Sql);
    if (wasActive) Query.open();
}

// IdLabel as the second sort key gives rows with equal values a fixed order from one opening to
// the next. Sort and search fields are part of the text because names cannot be bound; ESCAPE lets
// the pattern carry a literal % or _.
void TfrmShopInvoicePlanerForm::MakeLabelQuery(const std::string& SortField, const std::string& SearchField) {
    const std::string table = WorkingTable();
    // Field names come from the working table's own columns only.
    prepareQuery(qLabelSearch, "SELECT *\nFROM " + table + "\nWHERE " + SearchField +
                                   " LIKE :Search ESCAPE '\\'\nORDER BY " + SortField + ", IdLabel");
    prepareQuery(qLabel, "SELECT *\nFROM " + table + "\nORDER BY " + SortField + ", IdLabel");
}

void TfrmShopInvoicePlanerForm::grdLabelSort(const std::string& FieldName) {
    TcsBDEQuery& q = CurrentQuery();
    // A title whose field is not in the query, or a closed query, changes nothing.
    const db::Field* f = q.active() ? q.findField(FieldName) : nullptr;
    if (!f) return;
    std::string sort = f->name();
    if (UpperCaseRus(sort) == "FULLNAME") sort = "FullName_IND";
    const bool text = db::isTextType(f->type());
    sortField_ = sort;
    // The typed search follows the sort when the column holds text. A sort on a number such as
    // Koltek leaves the search on the name, since LIKE needs text.
    searchField_ = text ? sort : std::string("FullName_IND");
    const int id = q.active() && !q.isEmpty() ? db::intOf(q, "IdLabel") : 0;
    MakeLabelQuery(sortField_, searchField_);
    // An empty condition makes ApplyGoodsFilter reuse the item ids it already has, so only the
    // order changes and the server is not asked again.
    if (filtered_) ApplyGoodsFilter({});
    if (&CurrentQuery() == &qLabelSearch) SearchLabel(searchText_);
    // The reopened query need not stand on the former item, so that item is found again by its id,
    // taken before the queries were rebuilt.
    if (id > 0) CurrentQuery().locate("IdLabel", db::Value(id));
}

// Called after each change of the search box. A blank text ends the search; otherwise the search
// query becomes the current one and looks through the whole working table.
void TfrmShopInvoicePlanerForm::SearchLabel(const std::string& Text) {
    if (!Planer) return;
    if (Trim(Text).empty()) {
        searchText_.clear();
        if (qLabelSearch.active()) qLabelSearch.close();
        if (!qLabel.active()) qLabel.open();
        // An active filter outlives the search: clearing the box returns to the filtered goods,
        // not to the full list.
        setCurrentQuery(filtered_ ? qLabelFiltr : qLabel);
        return;
    }
    // The typed text is a bound pattern: "*" is the only wildcard.
    const std::string pattern = LikePatternOf(UpperCaseRus(Text)) + "%";
    // The same text again, whatever its case, finds the rows already loaded, so the query is not
    // run a second time.
    if (qLabelSearch.active() && UpperCaseRus(Text) == UpperCaseRus(searchText_)) {
        setCurrentQuery(qLabelSearch);
        return;
    }
    searchText_ = Text;
    qLabelSearch.close();
    // The % at the end of the pattern makes this a match from the start of the search field; a
    // parameter can be set only before the query is opened, hence the close above.
    qLabelSearch.ParamByName("Search")->set(db::Value(pattern));
    qLabelSearch.open();
    setCurrentQuery(qLabelSearch);
}

void TfrmShopInvoicePlanerForm::navBtnFilter() {
    TSqlCondition condition;
    std::string description;
    // Leaving the dialog without a choice and accepting an empty condition both remove the filter
    // that was on.
    if (!ShowLabelFilterDialog(condition, description, "", "", "", false) || Trim(condition.Text).empty()) {
        navBtnFilterOff();
        return;
    }
    ApplyGoodsFilter(condition);
}

// Has two uses. With a condition it asks the server for the matching goods and remembers their
// ids; with an empty one it applies the remembered ids again, as a new sort order needs.
void TfrmShopInvoicePlanerForm::ApplyGoodsFilter(const TSqlCondition& Condition) {
    if (!Planer) return;
    if (!Condition.Empty()) {
        // The condition is the goods reference's: it runs on the server as
        // written, and the working table shows the goods it selects.
        std::string sql = "SELECT L.Id FROM Label L";
        // LabelIn is joined only when the condition mentions its columns, as the plain query over
        // Label does not know them.
        if (UpperCaseRus(Condition.Text).find("LABELIN.") != std::string::npos)
            sql = "SELECT L.Id FROM LabelIn LEFT OUTER JOIN Label L ON L.Id = LabelIn.IdLabel";
        // GROUP BY gives each item once, even if several LabelIn rows belong to it.
        sql += " WHERE " + Condition.Text + " GROUP BY L.Id";
        const TSelectedRows rows = SelectRows(Planer->Shop().DatabaseName(), sql, Condition.Params);
        // Cleared after the server has answered, so a condition that makes the query throw leaves
        // the former filter whole. A null id, which a LabelIn row without a goods card gives, is
        // skipped.
        filterIds_.clear();
        for (const auto& r : rows.Rows)
            if (!r[0].isEmpty()) filterIds_.push_back(static_cast<int>(r[0].asInt64()));
    }
    filtered_ = true;
    std::string in;
    for (int id : filterIds_) in += (in.empty() ? "" : ",") + std::to_string(id);
    // Ids 12 and 15 give "IN (12,15)". With none found, a 0 fills the list, because "IN ()" would
    // not be valid SQL.
    if (in.empty()) in = "0";
    qLabelFiltr.close();
    qLabelFiltr.SetSqlText("SELECT * FROM " + WorkingTable() + " WHERE IdLabel IN (" + in + ") ORDER BY " +
                           sortField_ + ", IdLabel");
    qLabelFiltr.open();
    setCurrentQuery(qLabelFiltr);
}

// Drops the ids too, and shows the full list even if a search was current.
void TfrmShopInvoicePlanerForm::navBtnFilterOff() {
    filtered_ = false;
    filterIds_.clear();
    if (qLabelFiltr.active()) qLabelFiltr.close();
    if (!qLabel.active()) qLabel.open();
    setCurrentQuery(qLabel);
}

// Reads the rows afresh and returns to the same item, which closing would otherwise lose. The id
// has to be taken before the close.
void TfrmShopInvoicePlanerForm::reopenCurrent() {
    TcsBDEQuery& q = CurrentQuery();
    const int id = q.active() && !q.isEmpty() ? db::intOf(q, "IdLabel") : 0;
    q.close();
    q.open();
    // If the item is no longer there, the query stays where opening or the search left it.
    if (id > 0) q.locate("IdLabel", db::Value(id));
    afterScroll();
}

void TfrmShopInvoicePlanerForm::navBtnRefresh() { reopenCurrent(); }

// ----------------------------------------------------------------- goods cards

void TfrmShopInvoicePlanerForm::navBtnEdit() {
    // The card is edited against the current query's row; UpdateLabelRecord then carries that row
    // over to the working table, which the editing of the query alone does not change.
    if (!Planer || !Planer->Shop().ShopLabel || CurrentQuery().isEmpty()) return;
    Planer->Shop().ShopLabel->EditCurrentLabel(CurrentQuery(), true, "", "", 304, {});
    UpdateLabelRecord();
}

void TfrmShopInvoicePlanerForm::navBtnInsert() {
    // Unlike editing and copying, this needs no current row, so a card can be added to an empty
    // list. EditGoodsCards is tested here as well as in the choice of buttons.
    if (!Planer || !Planer->Shop().ShopLabel || !EditGoodsCards) return;
    Planer->Shop().ShopLabel->InsertLabel(CurrentQuery(), true, "", "", 304, {});
    UpdateLabelRecord();
}

void TfrmShopInvoicePlanerForm::navBtnCopy() {
    if (!Planer || !Planer->Shop().ShopLabel || !EditGoodsCards || CurrentQuery().isEmpty()) return;
    Planer->Shop().ShopLabel->CopyCurrentLabel(CurrentQuery(), true, "", "", 304, {});
    UpdateLabelRecord();
}

void TfrmShopInvoicePlanerForm::itemCopyLabelWithPriceClick() {
    if (!Planer || !Planer->Shop().ShopLabel || !EditGoodsCards || CurrentQuery().isEmpty()) return;
    Planer->Shop().ShopLabel->CopyLabelWithPrices(CurrentQuery(), true, "", Planer->IdShop, "", "", 304, {});
    UpdateLabelRecord();
}

void TfrmShopInvoicePlanerForm::UpdateLabelRecord() {
    // Copies the whole current row into the working table through a table object instead of an
    // UPDATE, because a new goods card has no row there yet.
    TcsBDEQuery& q = CurrentQuery();
    if (!Planer || !q.active() || q.isEmpty()) return;
    const db::Field* key = q.findField("IdLabel");
    const db::Field* ownId = q.findField("Id");
    if (!key) return;
    // A new goods card comes back with its id only.
    if (key->isNull() && ownId && !ownId->isNull()) setRow({{"IdLabel", ownId->asFloat()}});
    // With neither id known there is no key to store the row under, so nothing is written.
    if (key->isNull()) return;
    // Made at the first edited card and kept for later ones; the destructor releases it.
    if (!tblLabel_) tblLabel_ = std::make_unique<db::LocalTable>(Planer->LocalDatabase(), WorkingTable());
    db::LocalTable& t = *tblLabel_;
    // The window writes the file by statements too: read it afresh.
    if (t.active()) t.close();
    t.open();
    const db::Value id(key->asInteger());
    // An item already in the table is changed in place, so saving a card twice does not double its
    // row; a new item gets a row of its own.
    if (t.locate("IdLabel", id))
        t.edit();
    else if (t.isEmpty())
        t.append();
    else
        t.insert();
    // Fields are matched by name, not by position. A table field that the query does not have
    // keeps its value.
    for (int i = 0; i < t.fieldCount(); ++i) {
        db::Field& to = t.field(i);
        const db::Field* from = q.findField(to.name());
        if (from) to.setValue(from->value());
    }
    t.post();
    t.close();
}

// ----------------------------------------------------------------- stock column

void TfrmShopInvoicePlanerForm::itemUpdateQuantityClick() {
    // Recounts the stock of all goods in the working table, then reloads the grid. Meant for mode
    // 1 only, which is also when its menu item is visible.
    if (!Planer || Mode != 1) return;
    TShop& shop = Planer->Shop();
    TShopKart& kart = shop.Service<TShopKart>();
    TShopTempKart& temp = shop.Service<TShopTempKart>();
    db::LocalDatabase& local = Planer->LocalDatabase();
    // Reloads the grid on each way out, also after an exception, so the screen shows what was
    // written up to then. Being declared first, it is destroyed last, after the loop's own query.
    // Errors are caught because an exception leaving a destructor would end the program.
    struct Refresh {
        TfrmShopInvoicePlanerForm& w;
        ~Refresh() {
            try {
                w.reopenCurrent();
            } catch (...) {
                LogSwallowedError("the planner's grid refreshed after the stock");
            }
        }
    } refresh{*this};
    TProgressForm progress;
    progress.Caption = "Обновление остатков ТМЦ";
    // A query of its own covers goods that a search or filter hides and leaves the grid's current
    // row where it is.
    TcsBDEQuery rows;
    rows.SetDatabase(&local);
    rows.SetSqlText("SELECT * FROM " + WorkingTable() + " ORDER BY IdLabel");
    rows.open();
    progress.SetMaxValue(rows.RecordCount());
    progress.Show();
    // The window's own reservations do not make the stock smaller: the
    // kind is empty but for that.
    Moves move;
    move.WriteToTempKart = Reserve;
    int done = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        progress.SetPosition(++done);
        const int idLabel = db::intOf(rows, "IdLabel");
        // Adds up what all customers ordered, the Kol_ fields, not what is planned for them; an
        // absent or null field adds nothing.
        double ordered = 0;
        for (const TPlannerCustomer& c : Planer->Customers)
            if (const db::Field* f = rows.findField("Kol_" + TShopInvoicePlaner::CustomerColumns(c)); f && !f->isNull())
                ordered += f->asFloat();
        // What this window's own provisional document already holds for the item; GetFreeKol gets
        // it as an argument.
        const double reserved = temp.GetReservedKolInDoc(Planer->IdSection, idLabel, IdDocTemp);
        double kolTek = 0, kolTemp = 0, kolInvoice = 0;
        int service = 0;
        const double free = kart.GetFreeKol(move, idLabel, Planer->IdSection, reserved, 0, 0, Reserve, kolTek, kolTemp,
                                            kolInvoice, service);
        // The stock to divide is the free quantity plus the ordered one: 3 free and orders of 4
        // and 5 give 12.
        const double stock = RoundPlannerKol(free + ordered);
        const db::Field* koltek = rows.findField("Koltek");
        // Writes only where the rounded stock differs, with a null taken as 0, so unchanged goods
        // cost no statement. Only the file changes here; the grid catches up when it is reloaded
        // at the end.
        if (RoundPlannerKol(koltek && !koltek->isNull() ? koltek->asFloat() : 0.0) != stock) {
            db::Params p;
            p.set("Koltek", db::Value(stock));
            p.set("IdLabel", db::Value(idLabel));
            local.execSql("UPDATE " + WorkingTable() + " SET Koltek = :Koltek WHERE IdLabel = :IdLabel", p);
        }
    }
    rows.close();
    progress.Close();
}

void TfrmShopInvoicePlanerForm::afterScroll() {
    // Brings everything that depends on the current row and column up to date. It is called by the
    // queries' scroll events, by column moves and cell clicks, and directly after a change of
    // query, so it must cope with a closed or empty one: the boxes are then cleared.
    TcsBDEQuery& q = CurrentQuery();
    const bool any = q.active() && !q.isEmpty();
    edtCode->setText(any ? Trim(db::textOf(q, "Code")) : std::string());
    edtFullName->setText(any ? Trim(db::textOf(q, "FullName")) : std::string());
    RefreshKoltek();
    // Hidden movement grids cost nothing: the server is asked only while one of them is shown.
    if (showMoves_ || showTotals_) itemKartMovesClick();
}

// The "Текущий остаток :" box stays empty; the red box shows, while
// "Показывать количество по закрытым заказам" is checked, what the focused
// customer still has open in closed orders of the period.
void TfrmShopInvoicePlanerForm::RefreshKoltek() {
    TcsBDEQuery& q = CurrentQuery();
    const bool any = Planer && q.active() && !q.isEmpty();
    double closed = 0;
    // The server is asked only if the item is checked and the focus is on a customer's column; in
    // all other cases the box gets 0.
    if (any && itemShowClosedInvoice->checked()) {
        GridColumn* column = grdLabel->FocusedColumn();
        if (const auto customer = column ? CustomerOfColumn(column->fieldName()) : std::nullopt)
            closed = ClosedOrdersKol(db::intOf(q, "IdLabel"), *customer);
    }
    edtImportantInvoice->SetValue(closed);
}

// ----------------------------------------------------------------- reports, print, documents

void TfrmShopInvoicePlanerForm::OnPreviewReportClick(const std::string& ReportId) {
    // The report variables are set before the id is looked at, so they follow the current row even
    // when no report is opened. Without a row, IdLabel becomes 0.
    if (!Planer) return;
    TcsBDEQuery& q = CurrentQuery();
    ReportVariables().Set("IdLabel", Variant(q.active() && !q.isEmpty() ? db::intOf(q, "IdLabel") : 0));
    ReportVariables().Set("IdSectionSource", Variant(Planer->IdSection));
    // The group itself (the navigator's Preview) names no report.
    const int id = std::atoi(ReportId.c_str());
    // atoi gives 0 for a text that is not a number, so such an id ends here too.
    if (id == kReportGroup || id <= 0) return;
    // The preview is a hook that may not be installed; the user then gets a message instead of a
    // report.
    if (qx::report::ListReportPreview())
        qx::report::ListReportPreview()(id, {{"IdLabel", std::to_string(db::intOf(q, "IdLabel"))},
                                             {"IdSectionSource", std::to_string(Planer->IdSection)}},
                                        &q);
    else
        ShowInfo("Отчеты в этой версии программы не подключены");
}

// Printing is a hook as well; if none is installed, the button does nothing.
void TfrmShopInvoicePlanerForm::navBtnPrint() {
    if (GridPrintHooks().Print) GridPrintHooks().Print(*grdLabel, caption());
}

// Documents can be made in modes 1 and 2 only. No saving step is needed first, because changeRow
// has already written each quantity to the working table.
void TfrmShopInvoicePlanerForm::BtnOk1Click() {
    if (!Planer || (Mode != 1 && Mode != 2)) {
        ShowInfo("Не задан тип формируемых документов. Обратитесь к разработчикам");
        return;
    }
    Planer->MakeDocuments();
}

// Stores the hidden columns with a semicolon on both sides of each name: with Code and Ed hidden
// the text is ";Code;Ed;". If none is hidden a lone ";" is written, which replaces an older list.
void TfrmShopInvoicePlanerForm::StoreHiddenColumns() {
    if (!Layout) return;
    std::string hidden = ";";
    for (int i = 0; i < grdLabel->ColumnCount(); ++i)
        if (GridColumn* c = grdLabel->Columns(i); c && !c->visible()) hidden += c->fieldName() + ";";
    Layout->WriteControlValue("NotVisibleColumns", hidden);
}

// Searches for the name together with its semicolons, so a stored KolHandAll2 does not hide
// KolHandAll. Both sides are in upper case, so the spelling of a field may differ.
void TfrmShopInvoicePlanerForm::HideStoredColumns() {
    if (!Layout) return;
    const std::string stored = UpperCaseRus(Layout->ReadControlValue("NotVisibleColumns"));
    if (stored.empty()) return;
    for (int i = 0; i < grdLabel->ColumnCount(); ++i) {
        GridColumn* c = grdLabel->Columns(i);
        if (!c || stored.find(";" + UpperCaseRus(c->fieldName()) + ";") == std::string::npos) continue;
        // Counted anew for each column, because the passes before may have hidden some. If three
        // columns are visible and all three are stored, the first two are hidden and the third
        // stays.
        int shown = 0;
        for (int k = 0; k < grdLabel->ColumnCount(); ++k)
            if (grdLabel->Columns(k)->visible()) ++shown;
        // The last column shown stays.
        if (shown > 1) c->setVisible(false);
    }
}

// ----------------------------------------------------------------- the hook

void InstallInvoicePlanerWindow() {
    // The order is fixed: InitData reads Planer, Mode and the other settings, so they come first,
    // and the window is shown only when its data is ready. The form keeps a bare pointer to the
    // caller's planner, which must live as long as the window.
    InvoicePlanerHooks().Window = [](TShopInvoicePlaner& Planer, const TPlannerWindowRequest& Request) {
        auto w = makeForm<TfrmShopInvoicePlanerForm>(nullptr);
        w->Planer = &Planer;
        w->Mode = Request.Mode;
        w->EditGoodsCards = Request.EditGoodsCards;
        w->Reserve = Request.Reserve;
        w->IdDocTemp = Request.IdDocTemp;
        w->InitData();
        w->setWindowState(WindowState::Maximized);
        w->showModal();
    };
}
