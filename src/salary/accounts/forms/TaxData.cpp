/*
 * Shows the tax rows of one employee card in a grid with five pages, for one of two tax types, and
 * lets the user add, copy, edit, view and delete them. The form's fields for card, type, page,
 * periods and previous work are its state; the event handlers change them and then run InitQuery,
 * DrawColumn and openList in that order. InitQuery closes the data set only when the query
 * differs, and openList opens it only when it is closed. The query text, captions and columns come
 * from free functions that depend on their arguments alone.
 */
#include "salary/accounts/forms/TaxData.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "references/AnyTableRecords.h"
#include "trade/core/Shop.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The list's sort names and the columns they stand for.
const std::vector<std::string>& sortReplaces() {
    // The keys are in upper case because orderBy compares them with an upper-cased name. The grid
    // is given the same list, so both translate sort names alike.
    static const std::vector<std::string> r = {"TAXDATA_CODE=tdl.Code", "TAXDATA_NAME=tdl.Name", "SEASON_NAME=sl.Name"};
    return r;
}

// Turns a comma list of sort names into the columns of the statement: "TaxData_Name,SUMMA" gives
// "tdl.Name, etd.SUMMA". A name without a replacement is taken as a column of the tax rows.
std::string orderBy(const std::string& Fields) {
    std::string out;
    size_t start = 0;
    const std::string list = Fields.empty() ? std::string("TaxData_Code") : Fields;
    // At the last name comma equals the list's size, so start moves to size + 1 and the loop ends.
    // A trailing comma gives one more, empty name, which is skipped.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string name = Trim(list.substr(start, comma - start));
        start = comma + 1;
        // Names in ORDER BY stand in the text and cannot be bound as parameters, so whatever is
        // not a plain identifier is left out.
        if (name.empty() || !db::isPlainIdentifier(name)) continue;
        std::string column = "etd." + name;
        const std::string upper = UpperCaseRus(name);
        // The "=" is part of the comparison, so "TAXDATA" does not match the entry for
        // "TAXDATA_CODE".
        for (const std::string& r : sortReplaces())
            if (r.compare(0, upper.size() + 1, upper + "=") == 0) column = r.substr(upper.size() + 1);
        out += (out.empty() ? "" : ", ") + column;
    }
    // Reached with nothing when every name was skipped; the order then falls back to the code.
    return out.empty() ? std::string("tdl.Code") : out;
}

} // namespace

TSqlCondition TaxDataQuery(int IdEmployeeKart, int TaxType, int Page, bool IsLastWork, const std::string& SeasonList,
                           const std::string& OrderFields) {
    TSqlCondition q;
    // The page number is stored in a column that depends on the type: type 2 filters by
    // TypeRecord2, any other by TypeRecord1.
    q.Text = "select etd.*, tdl.Code as TaxData_Code, tdl.Name as TaxData_Name , sl.Name as Season_Name\n"
             "from sl_EmployeeTaxData etd left outer join sl_TaxDataList tdl on tdl.Id = etd.IdTaxData\n"
             "left outer join sl_SeasonList sl on sl.Id = etd.IdSeason\n"
             "where etd.IdEmployeeKart = :IdEmployeeKart and etd.TaxType = :TaxType\n"
             "and etd.TypeRecord" +
             std::string(TaxType == 2 ? "2" : "1") + " = :Page";
    q.Params = {{"IdEmployeeKart", db::Value(IdEmployeeKart)}, {"TaxType", db::Value(TaxType)}, {"Page", db::Value(Page)}};
    // Rows of the previous work place are not limited by period: with IsLastWork the season list
    // is ignored even if it is filled.
    if (IsLastWork) {
        q.Text += " and etd.IsLastWork=1";
    } else if (!SeasonList.empty()) {
        const TSqlCondition seasons = SQLWhereFromCommaString(SeasonList, "etd.IdSeason", "Season");
        // An empty season list, or one that yields no condition, leaves the rows of all periods
        // in.
        if (!seasons.Empty()) {
            q.Text += " and " + seasons.Text;
            // The condition's text names these parameters, so the two have to be added together.
            q.Params.insert(q.Params.end(), seasons.Params.begin(), seasons.Params.end());
        }
    }
    q.Text += "\norder by " + orderBy(OrderFields);
    return q;
}

// In page order, page N at index N - 1; only the last caption depends on the type.
std::vector<std::string> TaxDataPageCaptions(int TaxType) {
    return {"Доход", "Вычеты", "Льгота", "Скидка дохода", TaxType == 2 ? "Фонд" : "Налог"};
}

// Page counts from 1. Pages 1 to 4 share one layout and differ in titles, taken at index Page - 1;
// any other number gets the layout of page 5, which type 2 extends with percentages and partial
// sums.
std::vector<TTaxDataColumn> TaxDataColumns(int TaxType, int Page, bool IsLastWork) {
    std::vector<TTaxDataColumn> c;
    // Rows of the previous work place are told apart by year, the others by period.
    if (IsLastWork) c.push_back({"NYEAR", "Год", 70});
    else c.push_back({"SEASON_NAME", "Период", 150});
    static const char* const kCodes[] = {"Код дохода", "Код вычета", "Код льготы", "Код скидки"};
    static const char* const kNames[] = {"Вид дохода", "Вид вычета", "Вид льготы", "Вид скидки"};
    if (Page >= 1 && Page <= 4) {
        c.push_back({"TAXDATA_CODE", kCodes[Page - 1], 60});
        c.push_back({"TAXDATA_NAME", kNames[Page - 1], 200});
        c.push_back({"SUMMA", "Сумма", 70});
        c.push_back({"SUMMAINTAX", "Учтенная сумма", 70});
    } else if (TaxType == 2) {
        c.push_back({"TAXDATA_CODE", "Код фонда", 60});
        c.push_back({"TAXDATA_NAME", "Фонд", 200});
        c.push_back({"SUMMAINTAX", "Учтенная сумма", 70});
        c.push_back({"PERCENT", "% налога", 40});
        c.push_back({"SUMMA1", "В т.ч. страховая часть", 70});
        c.push_back({"PERCENT1", "% налога, страх.", 40});
        c.push_back({"SUMMA2", "В т.ч. накопительная часть", 70});
        c.push_back({"PERCENT2", "% налога, накоп.", 40});
    } else {
        c.push_back({"TAXDATA_CODE", "Код налога", 60});
        c.push_back({"TAXDATA_NAME", "Вид налога", 200});
        c.push_back({"SUMMAINTAX", "Учтенная сумма", 70});
    }
    return c;
}

TfrmTaxData::TfrmTaxData(Component* owner) : Form(owner) {
    setCaption("Данные по налогам");
    setClientSize(760, 480);
    qTaxData.SetDatabaseName(MainConnectionName);
    dsTaxData.setDataSet(&qTaxData);

    nav = add<TShopNavigator>("nav");
    nav->setAlign(Align::Top);
    nav->SetDataSource(&dsTaxData);
    nav->DontLookCanModify = true;
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnCopy = [this](Component*) { navBtnCopy(); };
    nav->OnBtnEdit = [this](Component*) { navBtnEdit(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnRefresh = [this](Component*) { Refresh(); };
    nav->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grd, caption()); };
    nav->OnBtnExit = [this](Component*) { close(); };

    auto* top = add<Panel>("pnlTop");
    top->setAlign(Align::Top);
    top->setHeight(56);
    cmbTaxType = top->add<ComboBox>("cmbTaxType");
    cmbTaxType->setStyle(ComboBox::Style::DropDownList);
    cmbTaxType->setItems({"Подоходный", "Социальный"});
    cmbTaxType->setBounds(8, 4, 160, 24);
    // The combo counts from 0 and the types from 1: index 0 is type 1, index 1 is type 2.
    cmbTaxType->OnChange = [this](Component*) { SetTaxType(cmbTaxType->itemIndex() + 1); };
    lblSeason = top->add<Label>("lblSeason");
    lblSeason->setCaption("Период");
    lblSeason->setBounds(180, 8, 50, 20);
    pnlSeason = top->add<TcsPanelFewCode>("pnlSeason");
    pnlSeason->TableName = "sl_SeasonList";
    pnlSeason->SetFieldCode("NAME");
    pnlSeason->SetFieldName("NAME");
    pnlSeason->DefaultOrder = "Name";
    pnlSeason->SetCaption("Период");
    pnlSeason->setBounds(236, 4, 500, 24);
    pnlSeason->AfterUserSetCode = [this](Component*) { SeasonChosen(); };
    CheckBox1 = top->add<CheckBox>("CheckBox1");
    CheckBox1->setCaption("Показать данные с предыдущего места работы");
    CheckBox1->setBounds(8, 32, 400, 20);
    CheckBox1->OnClick = [this](Component*) { CheckBox1Click(); };

    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Top);
    pgc->setHeight(26);
    for (int i = 1; i <= 5; ++i) pgc->addPage("tab" + std::to_string(i), "");
    pgc->OnChange = [this](Component*) {
        // settingType_ is raised while code changes the tabs, so only a page picked by the user
        // loads from here.
        if (!settingType_) ShowPage(pgc->activePageIndex() + 1);
    };

    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->FieldIDName = "ID";
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->SetSortFieldReplaces(sortReplaces());
    grd->setDataSource(&dsTaxData);
    nav->Grid = grd;

    ppp = make<TSprPopup>("ppp");
    // The handler holds its own copy of fn, since the helper and its arguments are gone when the
    // constructor ends.
    auto item = [&](const std::string& name, const std::string& caption, ShortCut sc, std::function<void()> fn) {
        MenuItem* m = ppp->add(caption, sc, [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemEnter = item("itemEnter", "Просмотр записи", makeShortCut(vk::Return, shift::None), [this] { itemEnterClick(); });
    item("N3", "Сортировка", makeShortCut(vk::F3, shift::None), [this] { grd->ShowSortMenu(); });
    itemUnlockRecord = item("itemUnlockRecord", "Снять блокировку с записи", makeShortCut('U', shift::Ctrl),
                            [this] { itemUnlockRecordClick(); });
    // Made in page order, because SetTaxType captions itemPages[i] together with tab i. For i = 3
    // this gives item3 with Ctrl+3.
    for (int i = 1; i <= 5; ++i)
        itemPages.push_back(item("item" + std::to_string(i), "", makeShortCut(char('0' + i), shift::Ctrl),
                                 [this, i] { ShowPage(i); }));
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    // The definition of the table and its rights.
    IdTypeSpr = GetAnyTableIdTypeSpr("SL_EMPLOYEETAXDATA");
    if (IdTypeSpr > 0) {
        TableName = Trim(SelectOneValue(MainConnectionName, "select TableName from DefineSprInAnyTable where Id = :Id",
                                        {{"Id", db::Value(IdTypeSpr)}})
                             .asString());
        IdReestr = GetAnyTableTask("SL_EMPLOYEETAXDATA");
    }
    // Closing destroys the form, so a pointer to it must not be used afterwards.
    OnClose = [](Component*, CloseAction& Action) { Action = CloseAction::Free; };
}

TfrmTaxData::~TfrmTaxData() = default;

// The numbers used in this form are 1 for editing, 2 for inserting and copying, 3 for deleting.
// Without a shop or a register id the answer is no.
bool TfrmTaxData::hasRight(int N) const { return MainShop && IdReestr > 0 && HasAnyTableRight(*MainShop, IdReestr, N); }

// Gives 0 for a closed or empty list, which is why the commands check for an id below 1 before
// they act.
int TfrmTaxData::CurrentId() const {
    return qTaxData.active() && !qTaxData.isEmpty() ? db::intOf(qTaxData, "ID") : 0;
}

void TfrmTaxData::Open(int Kart, int Type, int Season, bool LastWork) {
    // The type comes before the card: while IdEmployeeKart is not yet positive, SetTaxType only
    // sets captions and the combo. FormShow then loads the list with all four values in place.
    SetTaxType(Type);
    IdSeason = Season;
    IdEmployeeKart = Kart;
    IsLastWork = LastWork;
    FormShow();
    show();
}

void TfrmTaxData::SetTaxType(int Type) {
    // Any value other than 2 counts as type 1.
    TaxType = Type == 2 ? 2 : 1;
    const std::vector<std::string> captions = TaxDataPageCaptions(TaxType);
    settingType_ = true;
    const std::vector<TabSheet*> pages = pgc->pages();
    // Bounded by both the tabs and the captions; itemPages has an entry for each tab the
    // constructor made.
    for (size_t i = 0; i < pages.size() && i < captions.size(); ++i) {
        pages[i]->setCaption(captions[i]);
        itemPages[i]->setCaption(captions[i]);
    }
    if (cmbTaxType->itemIndex() != TaxType - 1) cmbTaxType->setItemIndex(TaxType - 1);
    settingType_ = false;
    // Another type starts again at page 1, and nothing is loaded while there is no card.
    if (IdEmployeeKart > 0) ShowPage(1);
}

void TfrmTaxData::ShowPage(int N) {
    // Out of range numbers go to the nearest page: 0 becomes 1 and 9 becomes 5.
    Page = std::clamp(N, 1, 5);
    if (pgc->activePageIndex() != Page - 1) {
        settingType_ = true;
        pgc->setActivePageIndex(Page - 1);
        settingType_ = false;
    }
    // InitQuery has to come first: it closes the data set if the query changed, and openList
    // relies on that to know whether to open it. The columns are rebuilt in between, before new
    // rows arrive.
    InitQuery();
    DrawColumn();
    openList();
}

void TfrmTaxData::InitQuery() {
    // The grid's several sort fields, else its one.
    std::string order;
    for (const std::string& f : grd->SortFieldList)
        if (!f.empty()) order += (order.empty() ? "" : ",") + f;
    if (order.empty()) order = grd->SortFieldNameFew();
    if (order.empty()) order = grd->GetSortFieldName();
    const TSqlCondition q = TaxDataQuery(IdEmployeeKart, TaxType, Page, IsLastWork, SeasonList, order);
    // The key holds the values as well as the text. Going from page 1 to page 2 of one type
    // changes only the Page parameter, so the text alone would look the same and the old rows
    // would stay.
    std::string key = q.Text;
    for (const auto& [name, value] : q.Params) key += "\n" + name + "=" + value.asString();
    // With the same query already open nothing is closed, so the current row is kept.
    if (qTaxData.active() && key == openKey_) return;
    openKey_ = key;
    // Left closed on purpose; openList does the opening.
    qTaxData.close();
    qTaxData.SetSqlText(q.Text);
    for (const auto& [name, value] : q.Params) qTaxData.params().set(name, value);
}

void TfrmTaxData::openList() {
    // An open set is current, as InitQuery would have closed it otherwise.
    if (qTaxData.active() || IdEmployeeKart <= 0) return;
    qTaxData.open();
    // The formatters are attached after opening, when the fields can be looked up, and again after
    // each reopening. A field that is not found is skipped.
    for (const char* money : {"SUMMA", "SUMMAINTAX", "SUMMA1", "SUMMA2"})
        if (db::Field* f = qTaxData.findField(money))
            f->setOnGetText([](const db::Field& F, bool) {
                // Null is tested first and shown as empty text; other values pass as raw currency
                // to the money format.
                return F.isNull() ? std::string() : FormatMoneyOrEmpty(Currency::fromRaw(F.asCurrency()));
            });
}

void TfrmTaxData::DrawColumn() {
    // The columns depend on type, page and previous work, so they are cleared and built anew;
    // otherwise those of the last page would remain.
    grd->ClearColumns();
    for (const TTaxDataColumn& c : TaxDataColumns(TaxType, Page, IsLastWork)) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.Field);
        col->setTitle(c.Title);
        col->setWidth(c.Width);
        col->setTitleAlignment(Alignment::Center);
    }
}

void TfrmTaxData::FormShow() {
    // Insert, copy, delete and edit are offered by right, the rest without condition. The handlers
    // test the rights again, so a hidden button is not their only guard.
    const TButtonSet1 visible = NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                    NavBit(nbSeparate1) | (hasRight(2) ? NavBit(nbInsert1) | NavBit(nbCopy1) : 0) |
                                    (hasRight(3) ? NavBit(nbDelete1) : 0) | (hasRight(1) ? NavBit(nbEdit1) : 0) |
                                    NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbExit1);
    nav->SetVisibleButtons(visible);
    const TSelectedRows kart = SelectRows(MainConnectionName,
                                          "select sl_EmployeeKart.*, sl_EmployeeList.FIO as Employee_FIO\n"
                                          "from sl_EmployeeKart left outer join sl_EmployeeList on sl_EmployeeList.Id = "
                                          "sl_EmployeeKart.IdEmployee\n"
                                          "where sl_EmployeeKart.Id = :IdEmployeeKart",
                                          {{"IdEmployeeKart", db::Value(IdEmployeeKart)}});
    // A card that is not found, or one without a division, counts as division 0.
    const int division = kart.Empty() || kart.First("IdDivision").isNull() ? 0 : int(kart.First("IdDivision").asInt64());
    const std::string divisionName =
        Trim(SelectOneValue(MainConnectionName, "select Name from sl_DivisionList where Id = :Id", {{"Id", db::Value(division)}})
                 .asString());
    setCaption(kart.Empty() ? std::string()
                            : Trim(kart.First("TNum").asString()) + " " + Trim(kart.First("Employee_FIO").asString()) +
                                  " (" + divisionName + ")");
    // The periods of the card's division, and those of every division.
    const std::string d = std::to_string(division);
    // DivisionList is a comma list, so the number is matched with its commas: for division 5 the
    // four patterns take "5,7", "3,5,7", "3,5" and "5", but not "15" or "51,7".
    pnlSeason->SetFilterText(" (DivisionList is null or DivisionList = '' or DivisionList like '" + d + ",%' or " +
                             " DivisionList like '%," + d + ",%' or " + " DivisionList like '%," + d + "' or " +
                             " DivisionList = '" + d + "') ");
    if (IsLastWork) {
        // Put in front of the caption built above, so this has to follow it.
        setCaption("Данные с предыдущего места работы. " + caption());
        SeasonList.clear();
        pnlSeason->SetIdList("");
        lblSeason->setVisible(false);
        pnlSeason->setVisible(false);
        CheckBox1->setChecked(true);
        // A window opened for the previous work place stays with it: the box is ticked and locked,
        // and the period controls are hidden.
        CheckBox1->setEnabled(false);
    } else if (IdSeason > 0) {
        pnlSeason->SetIdList(std::to_string(IdSeason));
        // Read back from the panel, so the list filters by the ids that the panel holds.
        SeasonList = pnlSeason->GetIdList();
    }
    // Closing first makes ShowPage read the rows again even when the query has not changed.
    qTaxData.close();
    ShowPage(1);
    StatusBar->ShowShortcuts();
    setActiveControl(grd);
}

void TfrmTaxData::SeasonChosen() {
    // The page stays as it is; an emptied choice removes the period condition and lists all
    // periods.
    SeasonList = pnlSeason->GetIdList();
    InitQuery();
    DrawColumn();
    openList();
}

void TfrmTaxData::CheckBox1Click() {
    // Nothing to do when the state already matches and the list is open; with a closed list the
    // method goes on and opens it.
    if (IsLastWork == CheckBox1->checked() && qTaxData.active()) return;
    IsLastWork = CheckBox1->checked();
    lblSeason->setVisible(!IsLastWork);
    pnlSeason->setVisible(!IsLastWork);
    // The panel is only hidden and keeps its ids, so clearing the box brings the earlier periods
    // back.
    SeasonList = IsLastWork ? std::string() : pnlSeason->GetIdList();
    InitQuery();
    DrawColumn();
    openList();
}

void TfrmTaxData::Refresh() {
    const int id = CurrentId();
    // Reopens the statement that InitQuery set last, without composing it again.
    qTaxData.close();
    openList();
    // Goes back to the row by its id; if it has gone, or there was none, the first row becomes
    // current.
    if (id <= 0 || !qTaxData.locate("ID", db::Value(id))) qTaxData.first();
}

void TfrmTaxData::navBtnInsert() {
    if (!MainShop || TableName.empty() || !hasRight(2)) return;
    TShop& shop = *MainShop;
    // The constant is named after the column that TaxDataQuery filters by: type 2 on page 5 sets
    // TypeRecord2 to 5, so the new record belongs to the page being shown.
    const std::string record = "TypeRecord" + std::to_string(TaxType);
    shop.SetConst("IdEmployeeKart", Variant(IdEmployeeKart));
    shop.SetConst("TaxType", Variant(TaxType));
    shop.SetConst(record, Variant(Page));
    shop.SetConst("IsLastWork", Variant(IsLastWork ? 1 : 0));
    // The destructor clears these constants on every way out of the method, an exception included,
    // so they do not reach records inserted elsewhere. Both TypeRecord names are listed because
    // either may have been set.
    struct Clear {
        TShop& Shop;
        ~Clear() {
            for (const char* c : {"TaxType", "TypeRecord1", "TypeRecord2", "IsLastWork"}) Shop.ClearConst(c);
        }
    } clear{shop};
    // Goes in as 0 for a new record, where navBtnCopy passes the row to copy. If it comes back
    // positive, the list moves to that row after the refresh.
    int id = 0;
    InsertAnyTableRecord(TableName, IdTypeSpr, id);
    Refresh();
    if (id > 0) qTaxData.locate("ID", db::Value(id));
    setActiveControl(grd);
}

void TfrmTaxData::navBtnCopy() {
    int id = CurrentId();
    if (id < 1 || TableName.empty() || !hasRight(2)) return;
    // The constants set in navBtnInsert are not needed here, as the current row's id names the
    // source record.
    InsertAnyTableRecord(TableName, IdTypeSpr, id);
    Refresh();
    setActiveControl(grd);
}

void TfrmTaxData::navBtnEdit() {
    const int id = CurrentId();
    if (id < 1 || TableName.empty() || !hasRight(1)) return;
    EditAnyTableRecord(TableName, IdTypeSpr, id, id, false);
    Refresh();
    setActiveControl(grd);
}

void TfrmTaxData::navBtnDelete() {
    const int id = CurrentId();
    if (id <= 0 || TableName.empty() || !MainShop || !hasRight(3)) return;
    // The open data set itself is handed over, and no Refresh follows here as it does after the
    // other changes.
    DeleteAnyTableRecord(*MainShop, &qTaxData, caption(), TableName, IdTypeSpr, id);
}

void TfrmTaxData::itemEnterClick() {
    const int id = CurrentId();
    if (id < 1 || TableName.empty()) return;
    ViewAnyTableRecord(TableName, IdTypeSpr, id, IdReestr);
    setActiveControl(grd);
}

void TfrmTaxData::itemUnlockRecordClick() {
    const int id = CurrentId();
    if (id < 1 || TableName.empty() || !MainShop) return;
    UnlockAnyTableRecord(*MainShop, TableName, id);
}

// Opens the window without waiting for it to close. The form frees itself on closing, so the
// returned pointer is good only until then.
TfrmTaxData* ShowTaxDataWindow(int IdEmployeeKart, int TaxType, int IdSeason, bool IsLastWork) {
    auto* w = app().createForm<TfrmTaxData>();
    w->Open(IdEmployeeKart, TaxType, IdSeason, IsLastWork);
    return w;
}
