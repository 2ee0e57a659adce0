/*
 * Edits one employee's account for one period on a copy held in a local buffer table, which Save
 * hands to the accounts service for writing. FormShow reads the header data, decides between
 * editing and viewing, takes the lock and has readRows fill the buffer. Both pages show one
 * dataset, and pgcChange swaps its filter between accrual rows and sheet-column rows. Added and
 * edited rows pass through the card and runKart, while day lines and account splits lie beside the
 * buffer in DayLists and SplitTexts, keyed by the row's Id. Closing drops the buffer and gives the
 * lock back.
 */
#include "salary/accounts/forms/PersonalAccount.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/ReferenceSettings.h"
#include "reports/ReportUserFunctions.h"
#include "salary/accounts/forms/FreeFormName.h"
#include "ui/base/qxInsertRecord.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/PASheetByDays.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "salary/payroll/SalaryCalculation.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/windows/SalaryEmployeeLists.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr const char* kPANoRights = "Уточните свои права у администратора!!!";
// The lock is taken and released under this name together with IdEmpKartBySeason; both calls must
// use the same pair.
constexpr const char* kPALockTable = "sl_EmpKartBySeason";

// Null as long as there is no shop. The helpers below pass that null on, so their callers test the
// service they get and not the shop.
TShopSalary* paSalary() { return MainShop ? ShopSalary(*MainShop) : nullptr; }

TSalaryPersonalAccounts* paAccounts() {
    TShopSalary* s = paSalary();
    return s ? s->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts) : nullptr;
}

TSalaryWorkTimeSheet* paTimeSheet() {
    TShopSalary* s = paSalary();
    return s ? s->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
}

// Without the time-sheet service the answer is no, and the period columns and the day window stay
// hidden.
bool paSheetByDays() {
    TSalaryWorkTimeSheet* t = paTimeSheet();
    return t && t->IsSheetByDays;
}

bool paUseBuhSchet() {
    TSalaryPersonalAccounts* a = paAccounts();
    return a && a->UseBuhSchet;
}

// The counterpart of setAsCurrency(V.raw()): the field carries the raw scaled number. A null sum
// counts as 0.
Currency paMoney(const db::Field& F) { return F.isNull() ? Currency() : Currency::fromRaw(F.asCurrency()); }

std::string paText(const db::Value& V) { return V.isEmpty() ? std::string() : Trim(V.asString()); }

// "0.00##": two decimals at least, four at most.
std::string paRateText(Currency V) {
    // Zeros are cut from the end until two decimals are left: 12.5 is "12.5000" and becomes
    // "12.50", 12.345 is "12.3450" and becomes "12.345".
    const std::string four = V.toFixed(4);
    std::string t = four;
    while (t.size() > four.size() - 2 && t.back() == '0') t.pop_back();
    return t;
}

// The statement must name its parameter :Id. The result is an empty text without a shop or a
// value.
std::string paLookupText(const std::string& Sql, int Id) {
    if (!MainShop) return {};
    return paText(SelectOneValue(MainShop->DatabaseName(), Sql, {{"Id", db::Value(Id)}}));
}

int paLookupInt(const std::string& Sql, int Id) {
    if (!MainShop) return 0;
    return db::intOf(SelectOneValue(MainShop->DatabaseName(), Sql, {{"Id", db::Value(Id)}}));
}

// Whether an id stands in a comma list of ids.
bool paInIdList(const std::string& List, int Id) {
    // An unset id, 0 or less, is in no list.
    if (Id <= 0) return false;
    const IdList ids = IdList::Parse(List);
    const std::vector<int64_t>& all = ids.Ids();
    return std::find(all.begin(), all.end(), int64_t(Id)) != all.end();
}

} // namespace

TfrmPersonalAccount::TfrmPersonalAccount(Component* owner) : TFormKart(owner) {
    setCaption("Лицевой счет");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(900, 600);
    // The window then sees a key before the focused control does, which keyDown needs for Ctrl+F3.
    setKeyPreview(true);
    dsPersonalAccount.setDataSet(&qPersonalAccount);

    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->setCaption("Панель навигации");
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                           NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&dsPersonalAccount);
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnEdit = [this](Component*) { navBtnEdit(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnPreview = [this](Component*) { navBtnPreview(); };
    nav->OnBtnExit = [this](Component*) { close(); };

    auto* head = add<Panel>("pnlHead");
    head->setAlign(Align::Top);
    head->setHeight(92);
    head->setCaption("");
    int row = 0;
    // A caption and its value, the value up to the next caption of the row.
    const auto label = [&](const char* Caption, int Left, const char* Name, int ValueWidth = 170) {
        auto* c = head->add<Label>(std::string(Name) + "Caption");
        c->setCaption(Caption);
        c->setBounds(Left, 6 + row * 20, 120, 16);
        auto* v = head->add<Label>(Name);
        v->setCaption("");
        v->setBounds(Left + 125, 6 + row * 20, ValueWidth, 16);
        return v;
    };
    lblDivision = label("Подразделение", 8, "lblDivision");
    lblWStatus = label("Статус сотрудника", 450, "lblWStatus");
    ++row;
    lblPost = label("Должность", 8, "lblPost");
    lblPayCat = label("Категория оплаты", 450, "lblPayCat");
    ++row;
    lblWTNorm = label("График", 8, "lblWTNorm");
    lblSummaRate = label("Оклад", 450, "lblSummaRate");
    ++row;
    // This row holds three pairs, so its first two values are 90 wide: 8 + 125 + 90 = 223 ends
    // before the caption at 230, and 230 + 125 + 90 = 445 before the one at 450. The default 170
    // would overlap.
    lblWTNormDay = label("По графику дней:", 8, "lblWTNormDay", 90);
    lblWTNormHour = label("По графику часов:", 230, "lblWTNormHour", 90);
    lblTariffRate = label("Тарифная ставка", 450, "lblTariffRate");

    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setCaption("");
    BtnOk = buttons->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(700, 8, 90, 26);
    // Only a written account closes the window.
    BtnOk->setModalResult(mr::None);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(800, 8, 90, 26);
    OkButton = BtnOk;
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);

    auto* foot = add<Panel>("pnlFoot");
    foot->setAlign(Align::Bottom);
    foot->setHeight(30);
    foot->setCaption("");
    int left = 8;
    // Each pair takes 215: the value starts at 112 and is 95 wide, which leaves a gap of 8. Four
    // pairs end at 868, inside the 900 of the window.
    const auto sum = [&](const char* Caption, const char* Name) {
        auto* c = foot->add<Label>(std::string(Name) + "Caption");
        c->setCaption(Caption);
        c->setBounds(left, 6, 110, 16);
        auto* v = foot->add<Label>(Name);
        v->setCaption("");
        v->setBounds(left + 112, 6, 95, 16);
        left += 215;
        return v;
    };
    lblBalance0 = sum("Сальдо на начало", "lblBalance0");
    lblSumIn = sum("Начислено", "lblSumIn");
    lblSumOut = sum("Удержано", "lblSumOut");
    lblBalanceEnd = sum("Сальдо на конец", "lblBalanceEnd");

    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Client);
    tsIO = pgc->addPage("tsIO", "Н/У");
    tsSheet = pgc->addPage("tsSheet", "Табель");
    pgc->OnChange = [this](Component*) { pgcChange(); };
    // Both grids sit on the one data source, so they share the current row, and a reopened query
    // changes both. They are read-only because rows are changed through the card or the menu
    // items, which apply their own checks.
    for (auto [page, grid, name] : {std::tuple{tsIO, &grd1, "grd1"}, std::tuple{tsSheet, &grd2, "grd2"}}) {
        *grid = page->add<TBDBGrid>(name);
        (*grid)->setAlign(Align::Client);
        (*grid)->setReadOnly(true);
        (*grid)->setDataSource(&dsPersonalAccount);
        (*grid)->OnSort = [](db::Field*, const std::string&, std::string&, bool& AllowSort) { AllowSort = false; };
    }

    ppp = make<TSprPopup>("ppp");
    const auto item = [this](MenuItem* Parent, const char* Name, const char* Caption, const char* Key,
                             std::function<void()> Run) {
        const ShortCut key = Key ? textToShortCut(Key) : 0;
        // An empty Run must become an empty handler. Wrapped in the lambda it would look like a
        // real one and throw when the item is clicked.
        NotifyEvent click = Run ? NotifyEvent([Run](Component*) { Run(); }) : NotifyEvent();
        MenuItem* i = Parent ? Parent->add(Caption, key, click) : ppp->add(Caption, key, click);
        i->setName(Name);
        return i;
    };
    // The grid is picked at the click, so the item serves whichever page is open.
    item(nullptr, "N3", "Сортировка", "F3", [this] { (onIOPage() ? grd1 : grd2)->ShowSortMenu(); });
    MenuItem* refs = item(nullptr, "N1", "Справочные данные", nullptr, nullptr);
    // What the card windows changed shows at once, where references are
    // edited from their cards (otherwise they only show them).
    const auto afterReference = [this] {
        if (!MainShop || MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4) DrawPersonalInfo();
    };
    N2 = item(refs, "N2", "Карточка сотрудника", "Ctrl+K", [this, afterReference] {
        ShowEmployeeKart(IdEmployeeKart);
        afterReference();
    });
    N4 = item(refs, "N4", "Личная информация о сотруднике", "Ctrl+I", [this, afterReference] {
        ShowEmployeeInfo(IdEmployee);
        afterReference();
    });
    itemPrivilege = item(refs, "itemPrivilege", "Льготы сотрудника", "Ctrl+L",
                         [this] { ShowEmployeePrivilegeList(IdEmployee, IdEmployeeKart); });
    // The tax data are opened from the list of the accounts.
    itemNalog1 = item(refs, "itemNalog1", "Данные по расчету налога", "Ctrl+N", nullptr);
    // Hidden as well as without a handler, so its key has no action of this window behind it.
    itemNalog1->setVisible(false);
    ppp->add("-", 0, nullptr);
    itemRecalc = item(nullptr, "itemRecalc", "Рассчитать", "Ctrl+F10", [this] { itemRecalcClick(); });
    itemCtrlIns = item(nullptr, "itemCtrlIns", "Пакетный ввод начислений/удержаний", "Ctrl+Ins",
                       [this] { itemCtrlInsClick(); });
    // The kinds are chosen in the list of their user-defined table.
    itemCtrlIns->setVisible(AnyTableIdByName("sl_InOutList") > 0);
    itemShiftIns = item(nullptr, "itemShiftIns", "Ввод начисления/удержания по другому периоду", "Shift+Ins",
                        [this] { itemShiftInsClick(); });
    itemEditSaldo =
        item(nullptr, "itemEditSaldo", "Корректировка начального сальдо", nullptr, [this] { itemEditSaldoClick(); });
    itemEditSumma =
        item(nullptr, "itemEditSumma", "Корректировка суммы начислено", "Shift+F4", [this] { itemEditSummaClick(); });
    itemEditSchets =
        item(nullptr, "itemEditSchets", "Корректировка счетов затрат", "Ctrl+B", [this] { itemEditSchetsClick(); });
    itemDays = item(nullptr, "itemDays", "Дни/ Часы", "Ctrl+D", [this] { itemDaysClick(); });
    ppp->add("-", 0, nullptr);
    itemIOInfo = item(nullptr, "itemIOInfo", "Информация о алгоритме расчета", "Ctrl+M", [this] { itemIOInfoClick(); });
    ppp->add("-", 0, nullptr);
    itemChangeSeason =
        item(nullptr, "itemChangeSeason", "Данные другого периода", "F2", [this] { itemChangeSeasonClick(); });
    ppp->SetDBNavigator(nav);
    // pppPopup sets the caption and state of the sum item by the current row just before the menu
    // shows.
    ppp->SprPopupPopup = [this](Component*, int, int, bool&) { pppPopup(); };
    grd1->setPopupMenu(ppp);
    grd2->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    OnShow = [this](Component*) { FormShow(); };
    OnCloseQuery = [this](Component*, bool& CanClose) { CanClose = FormCloseQuery(); };
    OnClose = [this](Component*, CloseAction& Action) {
        // The columns are saved while the grids still have their dataset; the buffer goes after
        // that.
        if (TqxDBGrid::UseGridSetting() && MainShop && MainShop->User) {
            const int user = MainShop->User->UserId;
            const int profile = MainShop->User->GetUserProfileId(user);
            for (TBDBGrid* g : {grd1, grd2}) g->SaveUserSetting(user, profile);
        }
        dropBuffer();
        if (holdsLock_ && MainShop) MainShop->UnLockDoc(kPALockTable, IdEmpKartBySeason);
        // Lowered so that the destructor, which makes the same test, does not release the lock a
        // second time.
        holdsLock_ = false;
        Action = CloseAction::Free;
    };
}

TfrmPersonalAccount::~TfrmPersonalAccount() {
    // Detached first, so that the handler, which captures this window, cannot run while the window
    // is being taken down.
    qPersonalAccount.afterOpen = nullptr;
    // Covers a window destroyed without OnClose. After a normal close TableName is empty and
    // holdsLock_ is false, so neither step does anything.
    dropBuffer();
    if (holdsLock_ && MainShop) MainShop->UnLockDoc(kPALockTable, IdEmpKartBySeason);
}

db::LocalDatabase& TfrmPersonalAccount::local() {
    // One database for the window's life: the buffer query keeps it.
    if (!local_) local_ = &LocalDatabaseOfFolder(MainShop ? MainShop->TempDir : std::string(), ownLocal_);
    return *local_;
}

void TfrmPersonalAccount::dropBuffer() {
    if (TableName.empty()) return;
    // The query reads the table, so it is closed before the table is cleared.
    if (qPersonalAccount.active()) qPersonalAccount.close();
    ClearLocalTableFile(local(), TableName);
    // The empty name marks the buffer as gone: a second call returns at once, Save refuses, and
    // readRows would create a new table.
    TableName.clear();
}

// Any page other than the sheet counts as the accrual page, also when no page is active.
bool TfrmPersonalAccount::onIOPage() const { return pgc->activePage() != tsSheet; }

// Returns 0 alike for a closed or empty dataset, an unknown field and a null. That is why callers
// test the row's Id for <= 0 to learn that there is no row.
int TfrmPersonalAccount::rowInt(const char* Field) {
    if (!qPersonalAccount.active() || qPersonalAccount.isEmpty()) return 0;
    db::Field* f = qPersonalAccount.findField(Field);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

bool TfrmPersonalAccount::hasRight(int N) const {
    return MainShop && MainShop->User && MainShop->User->HasRight(SectionCode, N);
}

// The variant for user actions: it tells the user about a missing right, while hasRight only
// answers. The handlers here ask for 1 to edit, 2 to add and 3 to delete.
bool TfrmPersonalAccount::allowed(int N) const {
    if (hasRight(N)) return true;
    ShowWarning(kPANoRights);
    return false;
}

// Expects the dataset already in append or edit, since the card works on the current row. The
// result tells whether the card ended with OK.
bool TfrmPersonalAccount::runKart(TfrmPersonalAccountKart& K) {
    const bool ok = K.showModal() == mr::Ok;
    // A card left without posting leaves the row half entered. The cancel drops a new row or
    // restores the edited one, so the dataset is back in browse state for the caller.
    if (qPersonalAccount.state() != db::DataSetState::Browse) qPersonalAccount.cancel();
    // The card posts its row into the cache: the buffer table takes it now,
    // for the save, the recalculation and the reports that read the table.
    qPersonalAccount.ApplyUpdates();
    return ok;
}

// ---------------------------------------------------------------------------
// Showing

void TfrmPersonalAccount::FormShow() {
    showing_ = true;
    // Has to come first: the test below needs the SeasonState it reads.
    ReadPersonalInfo();
    // A period not in work, or an archived one, is only looked at; an
    // account another window edits is looked at with the lock's message.
    if (SeasonState != 1 || !ArcPrefix.empty()) IsReadOnly = true;
    if (!IsReadOnly && !holdsLock_ && MainShop) {
        // holdsLock_ keeps a repeated FormShow from locking twice. When the lock is refused the
        // window still opens, but read-only.
        holdsLock_ = MainShop->LockDoc(kPALockTable, IdEmpKartBySeason, true, 0);
        if (!holdsLock_) IsReadOnly = true;
    }
    // These controls are switched off here and not switched on again by a later FormShow, so a
    // window that became read-only stays so.
    if (IsReadOnly) {
        for (TNavigateBtn1 b : {nbInsert1, nbDelete1, nbEdit1}) nav->Buttons(int(b))->setVisible(false);
        for (MenuItem* i : {itemEditSumma, itemEditSaldo, itemShiftIns}) {
            i->setEnabled(false);
            i->setVisible(false);
        }
        itemRecalc->setEnabled(false);
        itemEditSchets->setCaption("Просмотр счетов затрат");
        BtnOk->setVisible(false);
        BtnCancel1->setCaption("Выход");
    }
    // itemDaysClick and CalculateDayHourCount both test the enabled state set here, so it is also
    // their switch and not just a matter of looks.
    const bool days = paSheetByDays() && !IsReadOnly;
    itemDays->setEnabled(days);
    itemDays->setVisible(days);
    // The dataset is opened before MakeColumns, which formats the fields of an open dataset by
    // itself.
    readRows(ArcPrefix);
    MakeColumns();
    // Both pages in the columns the user set, where the users keep them.
    if (TqxDBGrid::UseGridSetting() && MainShop && MainShop->User)
        for (TBDBGrid* g : {grd1, grd2}) {
            // Comes after MakeColumns, which clears the columns and would throw the user's
            // settings away.
            g->SetRunTimePropEditor(true);
            g->LoadUserSetting(MainShop->User->UserId);
        }
    DrawPersonalInfo();
    pgc->setActivePage(tsIO);
    // Called directly so that the buttons, the menu and the sort order are set even if the page
    // did not change.
    pgcChange();
    if (grd1->canFocus()) setActiveControl(grd1);
    StatusBar->ShowShortcuts();
    showing_ = false;
}

void TfrmPersonalAccount::readRows(const std::string& Prefix) {
    TSalaryPersonalAccounts* a = paAccounts();
    if (!a) return;
    // Both stores are keyed by row Id and belong to the rows about to be replaced;
    // ReadPersonalAccount fills them again.
    SplitTexts.Clear();
    DayLists.clear();
    if (qPersonalAccount.active()) qPersonalAccount.close();
    // The table is created once for the window and later only emptied, so its name holds until
    // dropBuffer.
    if (TableName.empty()) TableName = a->CreatePALocalTable(local());
    else local().execSql("delete from " + TableName);
    // The result is kept because Save passes it back to WritePersonalAccount. Day lists are asked
    // for only when the sheet is kept by days.
    EntriesRead = a->ReadPersonalAccount(IdEmpKartBySeason, local(), TableName, paSheetByDays() ? &DayLists : nullptr,
                                         &SplitTexts, Prefix);
    qPersonalAccount.SetDatabase(&local());
    // The text equals the one pgcChange builds for the accrual page without a sort, to the last
    // blank, so that pgcChange need not open the query again.
    qPersonalAccount.SetSqlText("select * from " + TableName + " where IdInOut > 0 ");
    qPersonalAccount.open();
    qPersonalAccount.InitUpdateObjects(TableName, "Id");
    qPersonalAccount.AutoApplyUpdatesOnPost = true;
}

// Fills the window's fields from the database, ids, names, period and schedule days, without
// touching a control. DrawPersonalInfo calls it again to pick up changes made elsewhere.
void TfrmPersonalAccount::ReadPersonalInfo() {
    if (!MainShop) return;
    const std::string database = MainShop->DatabaseName();
    // The table is the archive one for exactly "Arc" and the current one for any other prefix, so
    // the prefix itself does not go into the statement.
    const TSelectedRows card = SelectRows(
        database,
        "select eks.IdEmployeeKart, eks.IdWTNorm, eks.IdSeason, EK.TNum as EK_TNum, EK.IdEmployee, EK.IdDivision as "
        "EK_IdDivision, EL.FIO as EL_FIO from sl_" +
            (ArcPrefix == "Arc" ? std::string("Arc") : std::string()) +
            "EmpKartBySeason eks left outer join sl_EmployeeKart EK on EK.Id = eks.IdEmployeeKart left outer join "
            "sl_EmployeeList EL on EL.Id = EK.IdEmployee where eks.Id = :IdEmpKartBySeason",
        {{"IdEmpKartBySeason", db::Value(IdEmpKartBySeason)}});
    // With no such account the fields keep the values they had.
    if (card.Empty()) return;
    IdEmployeeKart = db::intOf(card.Field(0, "IdEmployeeKart"));
    IdWTNorm = db::intOf(card.Field(0, "IdWTNorm"));
    IdSeason = db::intOf(card.Field(0, "IdSeason"));
    IdEmployee = db::intOf(card.Field(0, "IdEmployee"));
    IdDivision = db::intOf(card.Field(0, "EK_IdDivision"));
    TNum = paText(card.Field(0, "EK_TNum"));
    FIO = paText(card.Field(0, "EL_FIO"));
    // Depends on the IdSeason read from the account just above. A missing date becomes an empty
    // TDateTime.
    const TSelectedRows season = SelectRows(database, "select * from sl_SeasonList where sl_SeasonList.Id = :IdSeason",
                                            {{"IdSeason", db::Value(IdSeason)}});
    if (!season.Empty()) {
        SeasonName = paText(season.Field(0, "Name"));
        DateBegin = season.Field(0, "DateBegin").isEmpty() ? TDateTime() : season.Field(0, "DateBegin").asDateTime();
        DateEnd = season.Field(0, "DateEnd").isEmpty() ? TDateTime() : season.Field(0, "DateEnd").asDateTime();
        SeasonState = db::intOf(season.Field(0, "SeasonState"));
        IsInArchive = db::intOf(season.Field(0, "IsInArchive"));
    }
    // Loads the schedule's working hours and days off, which colour the day window and turn hours
    // into days in CalculateDayHourCount.
    if (TSalaryWorkTimeSheet* t = paTimeSheet()) t->LoadWTNormDays(IdWTNorm, NormDayCache, OffDayList);
}

void TfrmPersonalAccount::DrawPersonalInfo() {
    if (!MainShop) return;
    // Names, number and period may have changed in a card window, so they are read again before
    // the caption uses them.
    ReadPersonalInfo();
    const TSelectedRows info = SelectRows(
        MainShop->DatabaseName(),
        "select eks.SummaRate, eks.TariffRate, eks.Balance0, eks.BalanceEnd, eks.SumIn, eks.SumOut, "
        "(select D.Name from sl_DivisionList D where D.Id = EK.IdDivision) as Division_Name, "
        "(select P.Name from sl_PostList P where P.Id = EK.IdPost) as Post_Name, "
        "(select C.Name from sl_PayCategoryList C where C.Id = EK.IdPayCategory) as PayCat_Name, "
        "(select N.Name from sl_WTNormList N where N.Id = eks.IdWTNorm) as WTNorm_Name, "
        "(select S.Name from sl_WorkerStatusList S where S.Id = EK.IdWorkerStatus) as WStatus_Name, "
        "(select first 1 W.QDays from sl_WTNormContents W where W.IdWTNorm = eks.IdWTNorm and W.IdSeason = "
        "eks.IdSeason) as WTNormDay, "
        "(select first 1 W.QHours from sl_WTNormContents W where W.IdWTNorm = eks.IdWTNorm and W.IdSeason = "
        "eks.IdSeason) as WTNormHour from sl_" +
            (ArcPrefix == "Arc" ? std::string("Arc") : std::string()) +
            "EmpKartBySeason eks left outer join sl_EmployeeKart EK on EK.Id = eks.IdEmployeeKart "
            "left outer join sl_EmployeeList EL on EL.Id = EK.IdEmployee where eks.Id = :IdEmpKartBySeason",
        {{"IdEmpKartBySeason", db::Value(IdEmpKartBySeason)}});
    setCaption("Лицевой счет. " + TNum + " " + FIO + ". " + SeasonName);
    // The caption is set by now; without a row the labels keep their old texts.
    if (info.Empty()) return;
    const auto text = [&](const char* F) { return paText(info.Field(0, F)); };
    const auto money = [&](const char* F) { return info.Field(0, F).isEmpty() ? Currency() : info.Field(0, F).toMoney(); };
    lblDivision->setCaption(text("Division_Name"));
    lblPost->setCaption(text("Post_Name"));
    lblWTNorm->setCaption(text("WTNorm_Name"));
    // Up to three decimals are kept for the schedule's days and hours, while the balances below go
    // through FormatMoney.
    lblWTNormDay->setCaption(money("WTNormDay").rounded(3, RoundingRule::HalfAwayFromZero).toString());
    lblWTNormHour->setCaption(money("WTNormHour").rounded(3, RoundingRule::HalfAwayFromZero).toString());
    lblWStatus->setCaption(text("WStatus_Name"));
    lblPayCat->setCaption(text("PayCat_Name"));
    lblSummaRate->setCaption(paRateText(money("SummaRate")));
    lblTariffRate->setCaption(paRateText(money("TariffRate")));
    lblBalance0->setCaption(FormatMoney(money("Balance0")));
    lblSumIn->setCaption(FormatMoney(money("SumIn")));
    lblSumOut->setCaption(FormatMoney(money("SumOut")));
    lblBalanceEnd->setCaption(FormatMoney(money("BalanceEnd")));
}

void TfrmPersonalAccount::MakeColumns() {
    struct Col {
        const char* Field;
        const char* Caption;
        int Width;
        bool Shown;
    };
    // The period columns make sense only for a sheet kept by days; a column with Shown false is
    // skipped in the loops below.
    const bool byDays = paSheetByDays();
    grd1->clearColumns();
    // The change column is 80 wide: its caption does not fit into 70.
    for (const Col& c : {Col{"Type_IO", "Вид Н/У", 30, true}, Col{"CodeInOut", "Код", 70, true},
                         Col{"NameInOut", "Наименование начисления", 200, true},
                         Col{"SheetTime", "Время по табелю", 80, true},
                         Col{"TypeOfTime", "Вид времени по табелю", 80, true}, Col{"Summa", "Базовая сумма", 80, true},
                         Col{"Percent", "Процент", 80, true}, Col{"EndSumIn", "Начислено", 80, true},
                         Col{"EndSumOut", "Удержано", 80, true}, Col{"Status", "Статус суммы", 80, true},
                         Col{"IsSummary", "Входит в итого лиц.счета", 80, true},
                         Col{"IdConstInOut", "Постоянное Н/У", 80, true}, Col{"BuhSchet", "Счет", 60, paUseBuhSchet()},
                         Col{"NameSeason", "Период Н/У", 100, true}, Col{"DateBegin", "Период с", 70, byDays},
                         Col{"DateEnd", "Период по", 70, byDays},
                         Col{"IsReadOnly", "Возможность изменения", 80, true}}) {
        if (!c.Shown) continue;
        GridColumn* column = grd1->addColumn(c.Field, c.Caption, c.Width);
        column->setTitleAlignment(Alignment::Center);
        if (std::string(c.Field) == "IsSummary") column->setCheckBox(true);
        // The status reads as a word.
        if (std::string(c.Field) == "Status") column->setAlignment(Alignment::Left);
    }
    // A standing row shows its picture, a row that cannot be changed its own.
    grd1->OnGetIconIndex = [this](Component*, GridColumn& Column, int& Index) {
        // Index is left as passed for other columns and for rows whose value is 0.
        if (Column.fieldName() == "IdConstInOut" && rowInt("IdConstInOut") > 0) Index = 3;
        else if (Column.fieldName() == "IsReadOnly" && rowInt("IsReadOnly") > 0) Index = 7;
    };
    grd2->clearColumns();
    for (const Col& c : {Col{"CodeSheet", "Код", 70, true}, Col{"NameSheet", "Наименование колонки табеля", 200, true},
                         Col{"SheetTime", "Время по табелю", 80, true},
                         Col{"TypeOfTime", "Вид времени по табелю", 80, true}, Col{"DateBegin", "Период с", 70, byDays},
                         Col{"DateEnd", "Период по", 70, byDays}}) {
        if (!c.Shown) continue;
        grd2->addColumn(c.Field, c.Caption, c.Width)->setTitleAlignment(Alignment::Center);
    }
    // The query is closed and reopened on a page change and after a recalculation, so the display
    // formats are attached at each opening and not just once.
    qPersonalAccount.afterOpen = [this](db::DataSet&) {
        const auto format = [this](const char* Field, std::function<std::string(const db::Field&)> Text) {
            // A field the buffer table does not have is skipped.
            if (db::Field* f = qPersonalAccount.findField(Field))
                f->setOnGetText([Text](const db::Field& F, bool) { return Text(F); });
        };
        format("SheetTime", [](const db::Field& F) {
            // Rounded before the test for zero, so 0.004 hours show as an empty cell and not as 0.
            const Currency v = paMoney(F).rounded(2, RoundingRule::HalfAwayFromZero);
            return v.isZero() ? std::string() : v.toString();
        });
        format("Summa", [](const db::Field& F) {
            const Currency v = paMoney(F);
            return v.isZero() ? std::string() : FormatMoney(v);
        });
        format("Percent", [](const db::Field& F) {
            // Three decimals here: 33.3333 shows as 33.333, and a value that rounds to 0 leaves
            // the cell empty.
            const Currency v = paMoney(F).rounded(3, RoundingRule::HalfAwayFromZero);
            return v.isZero() ? std::string() : v.toString();
        });
        format("EndSumIn", [](const db::Field& F) { return FormatMoneyOrEmpty(paMoney(F)); });
        format("EndSumOut", [](const db::Field& F) { return FormatMoneyOrEmpty(paMoney(F)); });
        format("Status", [](const db::Field& F) {
            // A null and any number outside 1 to 3 show as an empty cell. itemEditSummaClick sets
            // 2 when a sum is corrected by hand.
            switch (F.isNull() ? 0 : int(F.asInteger())) {
            case 1: return std::string("Рассчитана");
            case 2: return std::string("Исправлена");
            case 3: return std::string("Документ закрыт");
            default: return std::string();
            }
        });
        format("IdConstInOut",
               [](const db::Field& F) { return !F.isNull() && F.asInteger() >= 1 ? std::string("Да") : "Нет"; });
        // An icon column: its picture says it, no number beside it.
        format("IsReadOnly", [](const db::Field&) { return std::string(); });
    };
    // readRows has already opened the dataset when FormShow gets here, so the handler is run once
    // by hand.
    if (qPersonalAccount.active()) qPersonalAccount.afterOpen(qPersonalAccount);
}

void TfrmPersonalAccount::pgcChange() {
    const bool io = onIOPage();
    // A row with both an accrual and a sheet column belongs to both pages; the filters overlap on
    // purpose of the data and not by page. The blank at the end separates the filter from "order
    // by".
    const std::string sql =
        "select * from " + TableName + (io ? " where IdInOut > 0 " : " where IdSheetColumn > 0 ");
    TBDBGrid* grid = io ? grd1 : grd2;
    const std::string sort = grid->SortFieldNameFew();
    const std::string text = sql + (sort.empty() ? std::string() : "order by " + sort);
    // Reopening is skipped when nothing changed, which keeps the current row. A caller that needs
    // a reopening clears the query text first, as itemRecalcClick does.
    if (text != qPersonalAccount.SqlText()) {
        qPersonalAccount.close();
        qPersonalAccount.SetSqlText(text);
        qPersonalAccount.open();
    }
    // Adding and editing by the buttons is offered on the accrual page of an editable account and
    // nowhere else.
    const bool edit = io && !IsReadOnly;
    nav->Buttons(int(nbInsert1))->setVisible(edit);
    nav->Buttons(int(nbEdit1))->setVisible(edit);
    // Without the user-defined table the item stays hidden, as the constructor left it.
    if (AnyTableIdByName("sl_InOutList") > 0) itemCtrlIns->setVisible(io);
    itemCtrlIns->setEnabled(io && !IsReadOnly);
    itemEditSchets->setVisible(io && paUseBuhSchet());
    itemEditSchets->setEnabled(io && paUseBuhSchet());
    ppp->CheckItems();
    StatusBar->ShowShortcuts();
}

void TfrmPersonalAccount::pppPopup() {
    // An empty dataset gives a null value and so an empty type, which disables the item below.
    const std::string type = paText(qPersonalAccount.active() && !qPersonalAccount.isEmpty()
                                           ? qPersonalAccount.fieldByName("Type_IO").value()
                                           : db::Value());
    itemEditSumma->setEnabled(!IsReadOnly && onIOPage() && !type.empty());
    // "-" marks a withheld row; the same test in itemEditSummaClick picks the field to change.
    itemEditSumma->setCaption(type == "-" ? "Корректировка суммы удержано" : "Корректировка суммы начислено");
}

void TfrmPersonalAccount::keyDown(KeyCode& key, ShiftState shift) {
    // Ctrl+F3 goes to the next page.
    if (key == vk::F3 && shift::keys(shift) == shift::Ctrl) {
        // Zero marks the key as handled, so that the grid does not act on it as well.
        key = 0;
        pgc->selectNextPage(true);
        // The focus follows to the grid of the new page; the old one is no longer visible.
        setActiveControl(onIOPage() ? grd1 : grd2);
        return;
    }
    TFormKart::keyDown(key, shift);
}

// ---------------------------------------------------------------------------
// Saving and closing

bool TfrmPersonalAccount::Save() {
    // Brings the buffer up to date and has the service write it to the database. OK, the question
    // on closing and the recalculation all pass through here, and on false each of them stops.
    TSalaryPersonalAccounts* a = paAccounts();
    if (!a || TableName.empty()) return false;
    // A row still in edit is posted and applied first, because WritePersonalAccount gets the name
    // of the table and not the dataset: what is not in the table would not be written.
    if (qPersonalAccount.state() != db::DataSetState::Browse) qPersonalAccount.Post();
    qPersonalAccount.ApplyUpdates();
    std::string error;
    if (!a->WritePersonalAccount(IdEmpKartBySeason, IdWTNorm, local(), TableName, EntriesRead, SplitTexts, DayLists,
                                 NormDayCache, error)) {
        // The window and the buffer stay as they were, so the user can correct the rows and try
        // again.
        ShowError(error);
        return false;
    }
    return true;
}

void TfrmPersonalAccount::BtnOkClick() {
    if (IsReadOnly || !Save()) return;
    // Tells FormCloseQuery that the account is already saved; without it the closing would ask to
    // save once more.
    closingByOk_ = true;
    setModalResult(mr::Ok);
}

bool TfrmPersonalAccount::FormCloseQuery() {
    // There is nothing to ask after OK, in a read-only window, or when OK itself is hidden or
    // disabled.
    if (closingByOk_ || IsReadOnly || !BtnOk->visible() || !BtnOk->enabled()) return true;
    switch (AnyDialog("Сохранение документа", "Сохранить изменения в лицевом счете ?",
                      "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)")) {
    // The cases follow the order of the buttons. A failed save returns false here, so the window
    // stays open instead of losing the edits.
    case 1: return Save();
    case 2: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Rows

bool TfrmPersonalAccount::rowChangeAllowed() {
    // The gate for editing and deleting a row. There must be a row, its source must allow the
    // change, and its own IsReadOnly mark must not be 1; that last refusal gives no message from
    // here.
    if (rowInt("Id") <= 0) return false;
    TSalaryPersonalAccounts* a = paAccounts();
    if (!a || !a->CheckRecordSourceWarn(rowInt("Id"), rowInt("IdRecordSource"))) return false;
    return rowInt("IsReadOnly") != 1;
}

TfrmPersonalAccountKart* TfrmPersonalAccount::kart() {
    // One card is created on first use and then reused. It therefore still holds what the last row
    // left in it, and prepareKart and the callers have to reset that.
    if (!Kart) Kart = app().createForm<TfrmPersonalAccountKart>(FreeFormName("frmPersonalAccountKart"));
    return Kart;
}

// Puts the shared card into the plain accrual state and undoes what navBtnEdit sets for the sheet
// page: the fixed column, the hidden kind and the filter.
void TfrmPersonalAccount::prepareKart(TfrmPersonalAccountKart& K) {
    K.ValidityDate = DateBegin;
    K.EntryDataSet = &qPersonalAccount;
    K.pnlTNum->SetIdValue(IdEmployeeKart);
    K.FixedSheetColumnId = 0;
    K.AllowWithoutIO = false;
    K.pnlIO->setVisible(true);
    // The list is prepared again only if a filter was left from an earlier edit.
    if (!K.pnlIO->FilterText().empty()) {
        K.pnlIO->SetFilterText("");
        K.pnlIO->PrepareQueries();
    }
}

void TfrmPersonalAccount::navBtnInsert() {
    if (IsReadOnly || !onIOPage()) return;
    if (!allowed(2)) return;
    TfrmPersonalAccountKart& k = *kart();
    prepareKart(k);
    k.pnlSheetColumn->setVisible(!onIOPage());
    k.AskSeason = false;
    // The reused card may still hold the days of the row edited before.
    k.DayList.clear();
    // The new row is appended before the card opens, because the card fills the current row;
    // runKart cancels it if the card does not post.
    qPersonalAccount.append();
    runKart(k);
}

// Lets the user mark several kinds in the list of the user-defined table and appends one row for
// each, with zero sums. The rows go straight into the buffer without the card.
void TfrmPersonalAccount::itemCtrlInsClick() {
    if (IsReadOnly || !onIOPage() || !MainShop) return;
    if (!allowed(2)) return;
    const int id = AnyTableIdByName("sl_InOutList");
    TAnyTableDefinition definition;
    if (id <= 0 || !ReadAnyTableDefinition(id, definition)) return;
    // The kinds valid on the period's first day; the day is the program's
    // own, written as a cast both SQL dialects read.
    const std::string a = definition.AliasName.empty() ? std::string("sl_InOutList") : definition.AliasName;
    const std::string d = "CAST('" + FormatDateTime("yyyy-mm-dd", DateBegin) + "' AS TIMESTAMP)";
    // An empty bound means open on that side, hence the four cases; both bounds are inclusive. For
    // a period from 01.03.2024 a kind from 01.01.2024 without an end passes, and one that ended on
    // 29.02.2024 does not.
    const std::string filter = a + ".Status >= 0 and ((" + a + ".DateBegin <= " + d + " and " + a + ".DateEnd >= " + d +
                               ") or (" + a + ".DateBegin <= " + d + " and " + a + ".DateEnd is null) or (" + a +
                               ".DateBegin is null and " + a + ".DateEnd >= " + d + ") or (" + a +
                               ".DateBegin is null and " + a + ".DateEnd is null))";
    auto* list = app().createForm<TfrmAnyTableSprList>("");
    list->Model.IdTypeSpr = id;
    list->Model.SystemFilterText = filter;
    list->Model.CaptionOverride = "Ввод начислений/удержаний в лицевой счет";
    list->PickMode = true;
    list->InitList();
    std::string marked;
    // The marks are read before the list is freed. A cancelled list, or one that is not ready,
    // leaves the text empty, and the method ends below.
    if (list->Ready() && list->showModal() == mr::Ok) marked = list->InsertRecord->GetMarkedList();
    list->free();
    if (IdList::Parse(marked).Empty()) return;
    const TSqlCondition where = SQLWhereFromCommaString(marked, "sl_InOutList.Id");
    // The outer join keeps kinds that have no sheet column; their column fields come back empty.
    const TSelectedRows kinds =
        SelectRows(MainShop->DatabaseName(),
                   "select sl_InOutList.*, sl_SheetColumnList.Code as Sheet_Code, sl_SheetColumnList.Name as "
                   "Sheet_Name, sl_SheetColumnList.TypeOfSheet as Sheet_TypeOfSheet from sl_InOutList left outer join "
                   "sl_SheetColumnList on sl_SheetColumnList.Id = sl_InOutList.IdSheetColumn where " +
                       where.Text,
                   where.Params);
    for (size_t i = 0; i < kinds.Rows.size(); ++i) {
        qPersonalAccount.append();
        const auto set = [this](const char* Field, const db::Value& V) {
            qPersonalAccount.fieldByName(Field).setValue(V);
        };
        // Zeros go in first so that these fields are not null. Some, such as IdSheetColumn, get
        // their real value further down, so this loop has to stay ahead of those lines.
        for (const char* f : {"Summa", "Percent", "EndSumIn", "EndSumOut", "SheetTime", "IsSummary", "IdConstInOut",
                              "IdSeason", "Status", "IdRecordSource", "IdBuhSchet", "IdBuhAnalit", "LetWithoutIO",
                              "IsReadOnly", "IdSheetColumn"})
            set(f, db::Value(0));
        set("Id", db::Value(MainShop->idGenerator().NextId("SL_PERSONALACCOUNT")));
        set("Type_IO", db::Value(paText(kinds.Field(i, "Type_IO"))));
        set("IdInOut", db::Value(db::intOf(kinds.Field(i, "Id"))));
        set("CodeInOut", db::Value(paText(kinds.Field(i, "Code"))));
        set("NameInOut", db::Value(paText(kinds.Field(i, "Name"))));
        const int column = db::intOf(kinds.Field(i, "IdSheetColumn"));
        set("IdSheetColumn", db::Value(column));
        // A TypeOfSheet of 2 means hours and anything else days. A kind without a column skips
        // this, keeps IdSheetColumn at 0 and so does not show on the sheet page.
        if (column > 0) {
            set("TypeOfTime",
                db::Value(std::string(db::intOf(kinds.Field(i, "Sheet_TypeOfSheet")) == 2 ? "часов" : "дней")));
            set("CodeSheet", db::Value(paText(kinds.Field(i, "Sheet_Code"))));
            set("NameSheet", db::Value(paText(kinds.Field(i, "Sheet_Name"))));
        }
        // Each row is posted before the next append, so that every kind becomes a row of its own.
        qPersonalAccount.Post();
    }
}

void TfrmPersonalAccount::itemShiftInsClick() {
    if (IsReadOnly) return;
    if (!allowed(2)) return;
    TfrmPersonalAccountKart& k = *kart();
    prepareKart(k);
    k.pnlSheetColumn->setVisible(!onIOPage());
    // The one difference from navBtnInsert: the card also asks for the period, and gets the
    // current period and the division for that.
    k.AskSeason = true;
    k.CurrentSeasonId = IdSeason;
    k.DivisionId = IdDivision;
    k.DayList.clear();
    qPersonalAccount.append();
    runKart(k);
}

// Opens the current row in the card. On the sheet page the card is bound to the row's column and
// offers the kinds of that column; on the accrual page it works as for a new row.
void TfrmPersonalAccount::navBtnEdit() {
    if (IsReadOnly || !rowChangeAllowed()) return;
    if (!allowed(1)) return;
    TfrmPersonalAccountKart& k = *kart();
    prepareKart(k);
    k.pnlSheetColumn->setVisible(false);
    if (!onIOPage()) {
        const int column = rowInt("IdSheetColumn");
        k.FixedSheetColumnId = column;
        k.AllowWithoutIO = rowInt("LetWithoutIO") > 0;
        // LetWithoutIO has three effects: 0 requires a kind, 1 allows the row without one, and 2
        // hides the choice of the kind altogether.
        k.pnlIO->setVisible(rowInt("LetWithoutIO") < 2);
        k.pnlIO->SetFilterText("Status >= 0 and IdSheetColumn = " + std::to_string(column));
        k.pnlIO->PrepareQueries();
        k.pnlIO->SetIdValue(rowInt("IdInOut"));
    }
    const auto days = DayLists.find(rowInt("Id"));
    // The card works on a copy of the lines, so a cancelled edit leaves DayLists as it was.
    k.DayList = days == DayLists.end() ? std::vector<std::string>() : days->second;
    qPersonalAccount.edit();
    k.AskSeason = false;
    const bool ok = runKart(k);
    // Stored only after OK, and only where the sheet is kept by days, since Save passes DayLists
    // on for writing.
    if (ok && paSheetByDays()) DayLists[rowInt("Id")] = k.DayList;
}

void TfrmPersonalAccount::navBtnDelete() {
    if (IsReadOnly || !rowChangeAllowed()) return;
    if (!allowed(3)) return;
    if (!AskQuestion(caption(), "Удалить запись из лицевого счета?")) return;
    // Must come before the deletion: afterwards another row is current, and rowInt would return
    // that row's Id.
    DayLists.erase(rowInt("Id"));
    qPersonalAccount.deleteRecord();
    qPersonalAccount.ApplyUpdates();
}

void TfrmPersonalAccount::itemEditSaldoClick() {
    if (IsReadOnly) return;
    if (!allowed(1)) return;
    // The service works on the account by its id and not on the buffer, so the labels are read
    // again from the database afterwards.
    if (TSalaryPersonalAccounts* a = paAccounts()) a->EditSaldo(IdEmpKartBySeason);
    DrawPersonalInfo();
}

void TfrmPersonalAccount::itemEditSummaClick() {
    // The hot key reaches the item without the popup opening.
    pppPopup();
    // Tested again here because the hot key does not depend on the state of the menu item.
    if (IsReadOnly || !onIOPage() || rowInt("Id") <= 0) return;
    const std::string type = paText(qPersonalAccount.fieldByName("Type_IO").value());
    if (type.empty()) return;
    if (!allowed(1)) return;
    const bool out = type == "-";
    // The sign picks the field: "-" corrects EndSumOut, any other type EndSumIn. The card's
    // caption follows the same flag.
    const char* sumField = out ? "EndSumOut" : "EndSumIn";
    // A card of its own for the sum alone: OK only closes it.
    auto* k = app().createForm<TfrmPersonalAccountKart>(FreeFormName("frmPersonalAccountKart"));
    // The card's own handlers are removed and it gets no dataset, so it cannot post a row; it
    // serves as a plain input window with OK as its result. The shared card is not used because
    // these changes would stay in it.
    k->OnShow = nullptr;
    k->BtnOk->OnClick = nullptr;
    k->BtnOk->setModalResult(mr::Ok);
    k->EntryDataSet = nullptr;
    k->pnlTNum->SetIdValue(IdEmployeeKart);
    k->cmbType_IO->setItemIndex(out ? 1 : 0);
    k->cmbType_IO->setEnabled(false);
    k->pnlIO->SetIdValue(rowInt("IdInOut"));
    k->pnlIO->SetEnabled(false);
    k->edtSheetTime->setVisible(false);
    k->cmbTypeOfSheet->setVisible(false);
    k->edtSumma->setVisible(true);
    k->edtPercent->setVisible(false);
    k->Label3->setVisible(true);
    k->Label3->setCaption(out ? "Сумма удержано" : "Сумма начислено");
    k->Label4->setVisible(false);
    k->Label5->setVisible(false);
    k->edtSumma->SetDecimalCount(2);
    // The control shows two decimals but is given the full value, and Exact() is read back below.
    k->edtSumma->SetExact(paMoney(qPersonalAccount.fieldByName(sumField)));
    k->OnShow = [k](Component*) {
        if (k->edtSumma->canFocus()) k->setActiveControl(k->edtSumma);
    };
    // The row goes into edit only after OK, so a cancelled card leaves nothing to undo.
    if (k->showModal() == mr::Ok) {
        qPersonalAccount.edit();
        qPersonalAccount.fieldByName(sumField).setAsCurrency(
            k->edtSumma->Exact().rounded(4, RoundingRule::HalfAwayFromZero).raw());
        // 2 is the status the grid shows as "Исправлена".
        qPersonalAccount.fieldByName("Status").setValue(db::Value(2));
        qPersonalAccount.Post();
    }
    k->release();
}

// Edits the split of the row's sum over accounts. A row keeps either one account in its own fields
// or several as a text in SplitTexts; the method joins both forms into one text for the editor and
// takes them apart again afterwards.
void TfrmPersonalAccount::itemEditSchetsClick() {
    if (!onIOPage() || !paUseBuhSchet() || rowInt("Id") <= 0) return;
    TSalaryPersonalAccounts* a = paAccounts();
    if (!a) return;
    if (!IsReadOnly && !hasRight(1)) {
        ShowWarning(kPANoRights);
        return;
    }
    const int id = rowInt("Id");
    // The amount to be split, taken from both sum fields, so it serves accrued and withheld rows
    // alike.
    const Currency sum =
        paMoney(qPersonalAccount.fieldByName("EndSumIn")) + paMoney(qPersonalAccount.fieldByName("EndSumOut"));
    std::string text;
    // A single account is put into the text form with 100 percent and the whole sum: account 12
    // without analytic and a sum of 1500 start as "12,0,100,1500.00,0,". Otherwise the stored
    // split is used.
    if (rowInt("IdBuhSchet") >= 1)
        text = std::to_string(rowInt("IdBuhSchet")) + "," + std::to_string(rowInt("IdBuhAnalit")) + ",100," +
               sum.toFixed(2) + ",0," + paText(qPersonalAccount.fieldByName("BuhSchet").value()) + ",,";
    else
        text = SplitTexts.GetString(std::to_string(id));
    // The kind itself can forbid changes through RestrictEditBuh. The editor then still opens, but
    // its result is not taken.
    const bool readOnly =
        IsReadOnly || paLookupInt("select RestrictEditBuh from sl_InOutList where Id = :Id", rowInt("IdInOut")) == 1;
    if (!a->EditPABuhSchets(text, readOnly, sum) || readOnly) return;
    // Dropping the last character removes the closing ";", so a ";" that is still found means at
    // least two lines: "a;b;" becomes "a;b", while "a;" becomes "a".
    if (!text.empty()) text.pop_back();
    qPersonalAccount.edit();
    if (text.find(';') == std::string::npos) {
        // A split stored earlier for this row goes, since the row's own fields now hold the
        // account.
        if (const int at = SplitTexts.IndexOfKey(std::to_string(id)); at >= 0) SplitTexts.Delete(at);
        std::vector<std::string> items;
        size_t from = 0;
        // The <= lets an empty last part count: "a," gives "a" and "". An empty text gives one
        // empty part.
        while (from <= text.size()) {
            const size_t comma = text.find(',', from);
            items.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        // The parts 0, 1 and 5 are read below, so six must exist even for an empty text. The
        // account then becomes 0 and its name empty.
        items.resize(std::max<size_t>(items.size(), 6));
        const auto number = [](const std::string& S) {
            const IdList one = IdList::Parse(Trim(S));
            return one.Empty() ? 0 : int(one.Ids().front());
        };
        qPersonalAccount.fieldByName("IdBuhSchet").setValue(db::Value(number(items[0])));
        qPersonalAccount.fieldByName("BuhSchet").setValue(db::Value(Trim(items[5])));
        qPersonalAccount.fieldByName("IdBuhAnalit").setValue(db::Value(number(items[1])));
    } else {
        // Puts the ";" removed above back, so that the stored text has the form the editor takes
        // next time.
        SplitTexts.SetString(std::to_string(id), text + ";");
        // The account 0 sends the next call to SplitTexts, and "..." shows the user that there is
        // more than one account.
        qPersonalAccount.fieldByName("IdBuhSchet").setValue(db::Value(0));
        qPersonalAccount.fieldByName("BuhSchet").setValue(db::Value(std::string("...")));
        qPersonalAccount.fieldByName("IdBuhAnalit").setValue(db::Value(0));
    }
    qPersonalAccount.Post();
}

// ---------------------------------------------------------------------------
// Days and hours of a row

void TfrmPersonalAccount::itemDaysClick() {
    TShopSalary* salary = paSalary();
    TSalaryWorkTimeSheet* t = paTimeSheet();
    if (!salary || !t || !itemDays->enabled() || IsReadOnly) return;
    // Refusals come in order: no row, no sheet column, a column whose figures are derived from the
    // hours, no period. The right to edit is asked last.
    const int id = rowInt("Id");
    if (id <= 0) return;
    const int column = rowInt("IdSheetColumn");
    if (column <= 0) {
        ShowInfo("Не указана колонка табеля");
        return;
    }
    // CalculateDayHourCount fills this column from the days of the hours column, so entering it
    // here as well would give two sources for one figure.
    if (column == t->WorkDaySheetColumn)
        {
        ShowInfo("Информация о рабочих днях указывается в колонке <Рабочие часы>");
        return;
    }
    if (paInIdList(t->NightSheetColumnList, column))
        {
        ShowInfo("Информация о ночных часах указывается в колонке <Рабочие часы>");
        return;
    }
    if (paInIdList(t->OutWorkSheetColumnList, column))
        {
        ShowInfo("Информация о праздничных часах указывается в колонке <Рабочие часы>");
        return;
    }
    db::Field& b = qPersonalAccount.fieldByName("DateBegin");
    db::Field& e = qPersonalAccount.fieldByName("DateEnd");
    // The window makes one row for each day from DateBegin to DateEnd, so both must be there.
    if (b.isNull() || e.isNull()) {
        ShowInfo("Некорректно указан период");
        return;
    }
    if (!allowed(1)) return;
    auto* w = app().createForm<TfrmPASheetByDays>("frmPASheetByDays");
    w->IsReadOnly = IsReadOnly;
    w->NormHours = NormDayCache;
    // FormShow of the window cuts this list down to its range; the vector is a copy, so OffDayList
    // keeps the whole period.
    w->OffDays = OffDayList;
    // Night and holiday hours are entered along with the working hours, so those columns appear
    // for the hours column and for no other.
    w->ShowNightHours = column == t->WorkHourSheetColumn && t->IsNightHours;
    const auto found = DayLists.find(id);
    // A row without stored days opens with an empty list, which the window shows as days without
    // hours.
    w->DayValues = found == DayLists.end() ? std::vector<std::string>() : found->second;
    w->FirstDay = b.asDateTime().datePart();
    w->LastDay = e.asDateTime().datePart();
    if (w->showModal() == mr::Ok) {
        DayLists[id] = w->DayValues;
        // Reads the lines just stored in DayLists, so it has to follow the assignment.
        CalculateDayHourCount();
    }
    w->release();
}

// Sums the day lines of the current row into hours and days and writes the total that fits the
// row's kind of time. For the hours column it also carries the results to the days row and to the
// rows for night and holiday hours. The current row moves on the way and is brought back at the
// end.
void TfrmPersonalAccount::CalculateDayHourCount() {
    TSalaryWorkTimeSheet* t = paTimeSheet();
    if (!t || !itemDays->enabled()) return;
    const int id = rowInt("Id");
    const std::string kindOfTime = UpperCaseRus(paText(qPersonalAccount.fieldByName("TypeOfTime").value()));
    auto found = DayLists.find(id);
    if (kindOfTime.empty() || found == DayLists.end()) return;
    // A reference into DayLists, so the lines added below are kept and saved.
    std::vector<std::string>& lines = found->second;
    TSortedList list;
    // Lines become key and value, split at the first "="; a line without one is ignored.
    for (const std::string& l : lines)
        if (const size_t eq = l.find('='); eq != std::string::npos) list.SetString(l.substr(0, eq), l.substr(eq + 1));
    // The loop below walks plain days and picks up "N" and "O" along with them. With
    // "N05.03.2024=2" alone the day would be missed, so "05.03.2024=0" is added to the work list
    // and to the stored lines.
    if (t->IsNightHours)
        for (int i = 0; i < list.Count(); ++i) {
            const std::string name = list.NameAt(i);
            if ((name.rfind("N", 0) == 0 || name.rfind("O", 0) == 0) && list.IndexOfKey(name.substr(1)) < 0) {
                list.SetString(name.substr(1), "0");
                lines.push_back(name.substr(1) + "=0");
            }
        }
    t->LoadWTNormDays(IdWTNorm, NormDayCache, OffDayList);
    Currency H, D, NH, ND, OH, OD;
    const auto value = [&list](const std::string& Key) {
        return list.IndexOfKey(Key) < 0 ? Currency() : StrToMoney(list.GetString(Key));
    };
    for (int i = 0; i < list.Count(); ++i) {
        const std::string name = list.NameAt(i);
        // Night and holiday lines are skipped here because they are read together with their day
        // below.
        if (name.rfind("N", 0) == 0 || name.rfind("O", 0) == 0) continue;
        const std::optional<TDateTime> day = ParseDateTime(name);
        if (!day) continue;
        const Currency h = value(name);
        const Currency n = t->IsNightHours ? value("N" + name) : Currency();
        const Currency o = t->IsNightHours ? value("O" + name) : Currency();
        // A day without any hours must not count, not even as the whole day given below when the
        // norm is 0.
        if (h.isZero() && n.isZero() && o.isZero()) continue;
        const Currency w = TSalaryWorkTimeSheet::GetNormHoursOfDay(NormDayCache, IdWTNorm, *day);
        // Without a norm there is nothing to divide by, so the day counts as 1. Otherwise hours
        // are divided by the norm: with a norm of 8, 4 hours give 0.5 days and 2 night hours 0.25.
        if (w.isZero()) {
            D += Currency(1);
        } else {
            D += (h / w).rounded(4, RoundingRule::HalfAwayFromZero);
            ND += (n / w).rounded(4, RoundingRule::HalfAwayFromZero);
            OD += (o / w).rounded(4, RoundingRule::HalfAwayFromZero);
        }
        H += h;
        NH += n;
        OH += o;
    }
    // The first letter decides, and a Cyrillic letter takes two bytes in UTF-8: "ДНЕЙ" gives "Д"
    // and days, "ЧАСОВ" gives "Ч" and hours. Any other word gives 0.
    const std::string first = kindOfTime.substr(0, std::min<size_t>(kindOfTime.size(), 2));
    const Currency time = first == "Д" ? D : first == "Ч" ? H : Currency();
    const auto setTime = [this](Currency V) {
        // Works on whichever row is current, so a locate must come before it. An unchanged value
        // is not posted.
        if (paMoney(qPersonalAccount.fieldByName("SheetTime")) == V) return;
        qPersonalAccount.edit();
        qPersonalAccount.fieldByName("SheetTime").setAsCurrency(V.raw());
        qPersonalAccount.Post();
    };
    // The edited row gets its total while it is still current; the locate calls below move away
    // from it.
    setTime(time);
    // From here on other rows are filled, which only the hours column may do. The second test
    // keeps an unset column 0 from matching.
    if (rowInt("IdSheetColumn") != t->WorkHourSheetColumn || t->WorkHourSheetColumn <= 0) return;
    // The days go to the row of the days column if the account has one; no such row is created.
    if (t->WorkDaySheetColumn > 0 && qPersonalAccount.locate("IdSheetColumn", db::Value(t->WorkDaySheetColumn)))
        setTime(D);
    const auto derived = [&](const char* Field, Currency Hours, Currency Days) {
        // The schedule names the accrual kind in the given field, and the kind names its sheet
        // column. If either is missing, no row is set.
        const int accrual = paLookupInt(std::string("select ") + Field + " from sl_WTNormList where Id = :Id", IdWTNorm);
        const int column =
            accrual >= 1 ? paLookupInt("select IdSheetColumn from sl_InOutList where Id = :Id", accrual) : 0;
        if (column > 0) setDerivedRow(column, accrual, Hours, Days);
    };
    if (NH > Currency()) derived("IdIONight", NH, ND);
    if (OH > Currency()) derived("IdIOOutWork", OH, OD);
    // Goes back to the row of the hours column, or to the first row if there is none.
    if (!qPersonalAccount.locate("IdSheetColumn", db::Value(t->WorkHourSheetColumn))) qPersonalAccount.first();
}

void TfrmPersonalAccount::setDerivedRow(int IdSheetColumn, int IdInOut, Currency Hours, Currency Days) {
    // An existing row of the column gets a new time and nothing else. Its own kind of time chooses
    // between days and hours, with hours for anything that does not begin with "Д".
    if (qPersonalAccount.locate("IdSheetColumn", db::Value(IdSheetColumn))) {
        const std::string kind = UpperCaseRus(paText(qPersonalAccount.fieldByName("TypeOfTime").value()));
        const Currency v = kind.rfind("Д", 0) == 0 ? Days : Hours;
        if (paMoney(qPersonalAccount.fieldByName("SheetTime")) == v) return;
        qPersonalAccount.edit();
        qPersonalAccount.fieldByName("SheetTime").setAsCurrency(v.raw());
        qPersonalAccount.Post();
        return;
    }
    // 1 stands for days; every other value, a missing one included, is taken as 2, hours.
    const int type = paLookupInt("select TypeOfSheet from sl_SheetColumnList where Id = :Id", IdSheetColumn) == 1 ? 1 : 2;
    // The new row is an accrual over the whole period of the account. Zeros go in first to leave
    // no nulls in these fields, and the sums stay 0.
    qPersonalAccount.append();
    const auto set = [this](const char* Field, const db::Value& V) { qPersonalAccount.fieldByName(Field).setValue(V); };
    for (const char* f : {"Summa", "Percent", "EndSumIn", "EndSumOut", "IsSummary", "IdConstInOut", "IdSeason",
                          "Status", "IdRecordSource", "IdBuhSchet", "IdBuhAnalit", "LetWithoutIO", "IsReadOnly"})
        set(f, db::Value(0));
    set("Id", db::Value(MainShop->idGenerator().NextId("SL_PERSONALACCOUNT")));
    set("Type_IO", db::Value(std::string("+")));
    set("IdInOut", db::Value(IdInOut));
    set("CodeInOut", db::Value(paLookupText("select Code from sl_InOutList where Id = :Id", IdInOut)));
    set("NameInOut", db::Value(paLookupText("select Name from sl_InOutList where Id = :Id", IdInOut)));
    set("IdSheetColumn", db::Value(IdSheetColumn));
    set("DateBegin", db::Value(DateBegin));
    set("DateEnd", db::Value(DateEnd));
    set("TypeOfTime", db::Value(std::string(type == 1 ? "дней" : "часов")));
    set("CodeSheet", db::Value(paLookupText("select Code from sl_SheetColumnList where Id = :Id", IdSheetColumn)));
    set("NameSheet", db::Value(paLookupText("select Name from sl_SheetColumnList where Id = :Id", IdSheetColumn)));
    // Uses the same type that set TypeOfTime above, so the number and its unit agree.
    qPersonalAccount.fieldByName("SheetTime").setAsCurrency((type == 2 ? Hours : Days).raw());
    qPersonalAccount.Post();
}

// ---------------------------------------------------------------------------
// Recalculation, notes, another period, preview

void TfrmPersonalAccount::itemRecalcClick() {
    TShopSalary* salary = paSalary();
    TSalaryCalculation* calc = salary ? SalaryCalculationOf(*salary) : nullptr;
    if (IsReadOnly || !calc) return;
    if (!allowed(kSalaryCalcOperation)) return;
    // The calculation gets ids and not the buffer, so unsaved rows would be left out of it. If the
    // save fails, nothing is calculated.
    if (!Save()) return;
    // The calculation shows its errors itself ("Ошибки расчета зарплаты").
    calc->CalculateEmpKart(IdEmpKartBySeason, IdSeason);
    // The buffer is read anew, because the calculation changed the stored rows. The prefix is
    // empty since an archived account is read-only and does not get this far.
    readRows("");
    DrawPersonalInfo();
    // Clears the text so that pgcChange finds a difference and opens the query with the filter and
    // sort of the current page.
    qPersonalAccount.SetSqlText("");
    pgcChange();
}

void TfrmPersonalAccount::itemIOInfoClick() {
    const int id = rowInt("Id");
    if (id <= 0 || !MainShop) return;
    // The note is read from the stored row by its Id, not from the buffer; the archive has its own
    // table.
    const std::string table = IsInArchive == 1 ? "sl_ArcPersonalAccount" : "sl_PersonalAccount";
    const TSelectedRows r =
        SelectRows(MainShop->DatabaseName(), "select * from " + table + " where Id = :Id", {{"Id", db::Value(id)}});
    // The row is selected with "*" so that a database without the IOPrim column gives this message
    // instead of an SQL error.
    if (r.Empty() || r.IndexOf("IOPrim") < 0) {
        ShowError("БД не настроена для хранения информации об алгоритме расчета");
        return;
    }
    const std::string prim = Trim(paText(r.Field(0, "IOPrim")));
    if (prim.empty()) {
        ShowInfo("Не найдена информация об алгоритме расчета");
        return;
    }
    std::vector<std::string> lines;
    size_t from = 0;
    // Takes "\r\n", "\r" and "\n" as line ends and keeps empty lines: "a\r\n\r\nb" gives "a", ""
    // and "b".
    while (from <= prim.size()) {
        size_t at = prim.find_first_of("\r\n", from);
        lines.push_back(prim.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        // Steps over the "\n" of a pair, which would otherwise add an empty line.
        if (prim[at] == '\r' && at + 1 < prim.size() && prim[at + 1] == '\n') ++at;
        from = at + 1;
    }
    ShowInfoMemo(lines, "Информация об алгоритме расчета");
}

void TfrmPersonalAccount::itemChangeSeasonClick() {
    TShopSalary* salary = paSalary();
    if (!salary || !MainShop) return;
    const std::string divisions =
        paText(SelectOneValue(MainShop->DatabaseName(), "select DivisionList from sl_SeasonList where Id = :Id",
                                 {{"Id", db::Value(IdSeason)}}));
    const IdList list = IdList::Parse(divisions);
    // The first division of the shown period is handed to the selector, 0 when the list is empty.
    const int division = list.Empty() ? 0 : int(list.Ids().front());
    const TSalarySeasonSelector& select = SalarySeasonSelector();
    // The selector may not be set; 0 then counts as no choice, and the method ends below.
    const int season = select ? select(*salary, division, false) : 0;
    if (season < 1) return;
    if (season == IdSeason) {
        ShowInfo("Мы этот период и смотрим :)");
        return;
    }
    // The same employee card has an account of its own in each period; this finds the one of the
    // chosen period.
    const int account =
        db::intOf(SelectOneValue(MainShop->DatabaseName(),
                                 "select Id from sl_EmpKartBySeason where IdEmployeeKart = :K and IdSeason = :S",
                                 {{"K", db::Value(IdEmployeeKart)}, {"S", db::Value(season)}}));
    if (account <= 0) {
        ShowInfo("Не найдено информации о сотруднике за указанный период");
        return;
    }
    TSalaryPersonalAccounts* a = paAccounts();
    // Without ChangeInPlace the service shows the other account, and this window keeps its account
    // and its lock.
    if (!ChangeInPlace) {
        if (a) a->ShowPersonalAccount(account, true, a->SeasonArcPrefix(season), true);
        return;
    }
    // In place: the edits of the shown account are asked about first, and
    // the other period is read with its own archive prefix.
    if (!FormCloseQuery()) return;
    // The lock belongs to the account shown so far, so it is released before IdEmpKartBySeason
    // changes; afterwards the id would name another lock.
    if (holdsLock_ && MainShop) MainShop->UnLockDoc(kPALockTable, IdEmpKartBySeason);
    holdsLock_ = false;
    IdEmpKartBySeason = account;
    ArcPrefix = a ? a->SeasonArcPrefix(season) : std::string();
    // The other period is opened for viewing, so FormShow takes no lock for it.
    IsReadOnly = true;
    qPersonalAccount.SetSqlText("");
    FormShow();
}

void TfrmPersonalAccount::navBtnPreview() {
    TShopSalary* salary = paSalary();
    if (!salary) return;
    // The report gets its input through these shared variables, so they are set before the preview
    // starts.
    TReportVariables& v = ReportVariables();
    v.Set("TableName", Variant(std::string("sl_PersonalAccount")));
    // The name of the buffer table, for reports that read the rows as edited and not as saved.
    v.Set("LocalTableName", Variant(TableName));
    v.Set("IdEmpKartBySeason", Variant(IdEmpKartBySeason));
    v.Set("IdEmployee", Variant(IdEmployee));
    v.Set("IdEmployeeKart", Variant(IdEmployeeKart));
    v.Set("IdSeason", Variant(IdSeason));
    v.Set("DateBeginSeason", Variant(DateBegin));
    v.Set("DateEndSeason", Variant(DateEnd));
    // The current row's ids are 0 when there is no row.
    v.Set("IdInOut", Variant(rowInt("IdInOut")));
    v.Set("IdPersonalAccount", Variant(rowInt("Id")));
    v.Set("IsReadOnly", Variant(IsReadOnly ? 1 : 0));
    v.Set("IsInArchive", Variant(UpperCaseRus(ArcPrefix) == "ARC" ? 1 : 0));
    v.Set("IdSheetColumn", Variant(rowInt("IdSheetColumn")));
    v.Set("IsSheetShow", Variant(onIOPage() ? 0 : 1));
    PreviewReportById(salary->IdReportPA);
}

// FormShow reads these fields, so they are set before showModal. The window frees itself on
// closing through CloseAction::Free, so there is no release here and the pointer must not be used
// after showModal.
void ShowPersonalAccountWindow(int IdEmpKartBySeason, bool ReadOnly, const std::string& ArcPrefix, bool ChangeInPlace) {
    auto* w = app().createForm<TfrmPersonalAccount>(FreeFormName("frmPersonalAccount"));
    w->setCaption("");
    w->IdEmpKartBySeason = IdEmpKartBySeason;
    w->IsReadOnly = ReadOnly;
    w->ArcPrefix = ArcPrefix;
    w->ChangeInPlace = ChangeInPlace;
    w->showModal();
}
