#include "salary/accounts/forms/PersonalAccountList.h"

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "core/report/PreviewGrid.h"
#include "references/AnyTableList.h"
#include "references/ReferenceSettings.h"
#include "reports/ReportUserFunctions.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/forms/EmployeeKartListSearch.h"
#include "salary/accounts/forms/ListWindowParts.h"
#include "salary/accounts/forms/FreeFormName.h"
#include "salary/payroll/SalaryCalculation.h"
#include "salary/payroll/SalaryGenOper.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/windows/SalaryEmployeeLists.h"
#include "salary/windows/SalaryExperience.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr const char* kNoRights = "Уточните свои права у администратора!!!";

std::string pcTable(const std::string& ArcPrefix) { return "sl_" + ArcPrefix + "EmpKartBySeason"; }

// The run the command line, a task file and scripts have too; its failure
// shown.
void runProcess(const char* Name, const char* Param, const std::string& Value) {
    const qx::modules::Process* process = qx::modules::FindProcess(Name);
    if (!process || !MainShop) return;
    qx::modules::ProcessValues values;
    values.Set(Param, Value);
    std::string error;
    if (!qx::modules::RunProcessByHook(*process, std::move(values), *MainShop, error) && !error.empty())
        ShowError(error);
}

TSalaryPersonalAccounts* accounts() {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    return salary ? salary->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts) : nullptr;
}

} // namespace

std::string PersonalAccountSearchPattern(std::string_view Text, std::string_view LikeSymbol) {
    std::string t = Trim(UpperCaseRus(std::string(Text)));
    if (!t.empty() && t.back() == '%') t.pop_back();
    std::string out;
    for (char c : t) {
        if (c == '\\') out += "\\\\";
        else if (c == '*') out += LikeSymbol;
        else out += c;
    }
    return out + std::string(LikeSymbol);
}

TSqlCondition PersonalAccountListSql(const TPersonalAccountListQuery& Q) {
    TSqlCondition r;
    const std::string pc = pcTable(Q.ArcPrefix);
    std::string sql = "select sl_EmployeeList.Id as EmployeeList_Id, sl_EmployeeList.Code as EmployeeList_Code, "
                      "sl_EmployeeList.Fio as EmployeeList_Fio, " +
                      pc + ".Balance0 as EmpKartBySeason_Balance0, " + pc + ".SumIn as EmpKartBySeason_SumIn, " + pc +
                      ".SumOut as EmpKartBySeason_SumOut, " + pc + ".SumGiven as EmpKartBySeason_SumGiven, " + pc +
                      ".BalanceEnd as EmpKartBySeason_BalanceEnd, " + pc + ".Status as EmpKartBySeason_Status, " + pc +
                      ".Id, sl_EmployeeKart.Id as EmpKart_Id, sl_EmployeeKart.Status as EmpKart_Status, " + pc +
                      ".RecordColor, " + pc + ".RecordFont";
    std::vector<std::string> extra;
    for (const std::string& f : Q.SelectFields) {
        const std::string name = qx::os::nameOf(f);
        if (UpperCaseRus(name) == "IDEMPLOYEE") continue;
        if (name.find('.') == std::string::npos) {
            sql += ", sl_EmployeeKart." + name + " AS " + EmployeeKartUserColumn(name);
        } else {
            sql += ", " + name + " AS " + EmployeeKartUserColumn(name);
            const std::string table = UpperCaseRus(name.substr(0, name.find('.')));
            if (std::find(extra.begin(), extra.end(), table) == extra.end()) extra.push_back(table);
        }
    }
    sql += Q.ReferenceSelect;
    sql += Q.ExtraSelect;
    sql += "\nfrom sl_EmployeeList\nleft outer join sl_EmployeeKart on sl_EmployeeKart.IdEmployee = sl_EmployeeList.Id"
           "\nleft outer join " +
           pc + " on " + pc + ".IdEmployeeKart = sl_EmployeeKart.Id";
    for (const std::string& t : extra) sql += "\nLEFT OUTER JOIN " + t + " ON " + t + ".Id = sl_EmployeeKart.Id";
    if (!Trim(Q.ReferenceJoins).empty()) sql += "\n" + Q.ReferenceJoins;
    sql += "\nWHERE " + pc + ".IdSeason = :IdSeason";
    r.Params.push_back({"IdSeason", db::Value(Q.IdSeason)});
    if (!Q.Filter.Empty()) {
        sql += "\nand " + Q.Filter.Text;
        r.Params.insert(r.Params.end(), Q.Filter.Params.begin(), Q.Filter.Params.end());
    }
    if (!Q.SearchText.empty()) {
        const std::string field = Q.SearchField.empty() ? "sl_EmployeeList.Fio" : Q.SearchField;
        sql += "\nand UPPER(" + field + ") LIKE :Pattern ESCAPE '\\'";
        r.Params.push_back({"Pattern", db::Value(PersonalAccountSearchPattern(Q.SearchText, Q.LikeSymbol))});
    }
    sql += "\nORDER BY " + (Trim(Q.SortFields).empty() ? std::string("sl_EmployeeList.Fio") : Q.SortFields);
    r.Text = sql;
    return r;
}

std::string PersonalAccountListCaption(const std::string& Base, bool FilterOn, const std::string& FilterDescription,
                                       bool SearchOn, const std::string& SearchColumn, const std::string& SearchText) {
    std::string c = Base;
    if (FilterOn) c += " Фильтр: " + FilterDescription;
    if (SearchOn) {
        if (FilterOn) c += " И ";
        c += SearchColumn.empty() ? std::string(" Контекстный фильтр") : " Контекстный фильтр по полю " + SearchColumn;
        c += ": \"" + SearchText + "\"";
    }
    return c;
}

TfrmPersonalAccountList::TfrmPersonalAccountList(Component* owner) : Form(owner) {
    setName(FreeFormName("frmPersonalAccountList"));
    setCaption("Лицевые счета");
    setBounds(0, 0, 900, 560);
    qPersonalAccount.SetDatabaseName(MainConnectionName);
    dsPersonalAccount.setDataSet(&qPersonalAccount);

    tbMain = AddNavigationBar(*this, "tbMain");
    // The moves, the commands and the search's check make a row wider than
    // the window: the bar takes a second row.
    tbMain->setWrapable(true);
    // The moves over the list, then its commands.
    const auto move = [this](const char* Name, const char* Caption, void (qx::db::DataSet::*Move)()) {
        ToolButton* b = tbMain->addButton(Name, Caption);
        b->OnClick = [this, Move](Component*) {
            if (qPersonalAccount.active()) (qPersonalAccount.*Move)();
        };
        return b;
    };
    btnFirst = move("navBtnFirst", "Первая запись", &qx::db::DataSet::first);
    btnPrior = move("navBtnPrior", "Предыдущая запись", &qx::db::DataSet::prior);
    btnNext = move("navBtnNext", "Следующая запись", &qx::db::DataSet::next);
    btnLast = move("navBtnLast", "Последняя запись", &qx::db::DataSet::last);
    tbMain->addSeparator("navSeparator");
    btnDelete = tbMain->addButton("navBtnDelete", "Удалить");
    btnDelete->OnClick = [this](Component*) { navBtnDelete(); };
    btnEdit = tbMain->addButton("navBtnEdit", "Изменить");
    btnEdit->OnClick = [this](Component*) { navBtnEdit(); };
    btnRefresh = tbMain->addButton("navBtnRefresh", "Обновить");
    btnRefresh->OnClick = [this](Component*) { navBtnRefresh(); };
    btnFilter = tbMain->addButton("navBtnFilter", "Фильтр");
    btnFilter->OnClick = [this](Component*) { navBtnFilter(); };
    btnFilterOff = tbMain->addButton("navBtnFilterOff", "Снять фильтр");
    btnFilterOff->OnClick = [this](Component*) { navBtnFilterOff(); };
    btnPrint = tbMain->addButton("navBtnPrint", "Печать");
    btnPrint->OnClick = [this](Component*) { qx::report::PrintGrid(*grd, caption()); };
    btnPreview = tbMain->addButton("navBtnPreview", "Отчеты");
    btnPreview->OnClick = [this](Component*) { navBtnPreview(); };
    btnExit = tbMain->addButton("navBtnExit", "Выход");
    btnExit->OnClick = [this](Component*) { close(); };
    btnInsert = tbMain->addButton("navBtnInsert", "Добавить");
    btnSearchInFilter = tbMain->addButton("btnSearchInFilter", "Искать в отфильтрованном списке");
    btnSearchInFilter->setStyle(ToolButton::Style::Check);
    btnSearchInFilter->setHint("Искать в отфильтрованном списке");

    Panel* searchBar = Search.AddSearchBar(*this, btnSearchInFilter, [this](bool Reopen) { InitQuery(Reopen); });
    edtIncrSearch = Search.edtIncrSearch;
    edtContextSearch = Search.edtContextSearch;
    pnlInsert = searchBar->add<Panel>("pnlInsert");
    pnlInsert->setAlign(Align::Right);
    pnlInsert->setWidth(190);
    pnlInsert->setCaption("");
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);

    grd = AddListGrid(*this, dsPersonalAccount);
    Search.AttachGrid(*grd, qPersonalAccount);
    grd->SetOnDblClick([this](Component*) { itemEnterClick(); });
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->Grid = grd;
    InsertRecord->SetFieldId("ID");
    InsertRecord->InsertPanel = pnlInsert;
    InsertRecord->SearchRunning = [this] { return edtIncrSearch->focused() && !edtIncrSearch->text().empty(); };
    grd->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const db::Value&, int& Index) {
        Index = InsertRecord->GetMarkIconIndex(Row);
    };
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // Backspace takes the last letter of the search typed in the grid.
        if (Key == vk::Back && shift::keys(Shift) == shift::None && !edtIncrSearch->text().empty()) {
            std::string text = edtIncrSearch->text();
            // The last letter with its continuation bytes.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
            if (!text.empty()) text.pop_back();
            edtIncrSearch->setText(text);
            Key = 0;
            return;
        }
        InsertRecord->GridKeyDown(Key, Shift);
    };
    // The letters typed in the grid are the search; a blank first marks.
    grd->OnKeyPress = [this](Component*, char32_t& Ch) { TypeIntoSearch(*edtIncrSearch, Ch); };

    ppp = make<PopupMenu>("ppp");
    auto item = [this](const char* Name, const char* Caption, const char* Key, std::function<void()> Run,
                       MenuItem* Parent = nullptr) {
        return AddMenuItem(*ppp, Parent, Name, Caption, Key, std::move(Run));
    };
    itemEnter = item("itemEnter", "Просмотр лицевого счета", "Enter", [this] { itemEnterClick(); });
    item("N3", "Сортировка", "F3", [this] { grd->ShowSortMenu(); });
    item("itemContextSearch", "Поиск по фрагменту", "F7", [this] {
        edtContextSearch->setVisible(true);
        setActiveControl(edtContextSearch);
    });
    MenuItem* calc = ppp->add("Расчет", 0, nullptr);
    calc->setName("N1");
    itemRecalc = item("itemRecalc", "Рассчитать", "Ctrl+F10", [this] { itemRecalcClick(); }, calc);
    itemRecalcWithOper = item("itemRecalcWithOper", "Расчет ЗП+Генерация проводок", "Ctrl+R",
                              [this] { itemRecalcWithOperClick(); }, calc);
    itemRecalcSaldo = item("itemRecalcSaldo", "Расчет сальдо на начало периода", "Ctrl+S",
                           [this] { itemRecalcSaldoClick(); }, calc);
    itemEditSaldo = item("itemEditSaldo", "Корректировка сальдо", nullptr, [this] { itemEditSaldoClick(); });
    itemKartAdd = item("itemKartAdd", "Добавление отсутствующих карточек сотрудников", nullptr,
                       [this] { itemKartAddClick(); });
    itemCtrlIns = item("itemCtrlIns", "Добавление выбранных карточек сотрудников", "Ctrl+Ins",
                       [this] { itemCtrlInsClick(); });
    itemUpdateDataFromKart = item("itemUpdateDataFromKart", "Обновление данных из картотеки", nullptr,
                                  [this] { itemUpdateDataFromKartClick(); });
    if (SalaryAccountsScreen().Has(TSalaryAccountsWindow::PacketIO)) {
        ppp->add("-", 0, nullptr);
        itemPocketIOInput = item("itemPocketIOInput", "Пакетный ввод начислений/удержаний", nullptr,
                                 [this] { itemPocketIOClick(true); });
        itemPocketIODelete = item("itemPocketIODelete", "Пакетное удаление начислений/удержаний", nullptr,
                                  [this] { itemPocketIOClick(false); });
    }
    // The employee's reference windows.
    MenuItem* refs = ppp->add("Справочные данные", 0, nullptr);
    refs->setName("N5");
    auto field = [this](const char* Name) {
        const db::Field* f = qPersonalAccount.active() && !qPersonalAccount.isEmpty() ? qPersonalAccount.findField(Name)
                                                                                      : nullptr;
        return f && !f->isNull() ? int(f->asInteger()) : 0;
    };
    item("N2", "Карточка сотрудника", "Ctrl+K", [this, field] {
        if (const int id = field("EMPKART_ID"); id > 0) ShowEmployeeKart(id);
        refreshAfterReferenceEdit();
    }, refs);
    item("N4", "Личная информация о сотруднике", "Ctrl+I", [this, field] {
        if (const int id = field("EMPLOYEELIST_ID"); id > 0) ShowEmployeeInfo(id);
        refreshAfterReferenceEdit();
    }, refs);
    item("itemExperience", "Стаж сотрудника", "Ctrl+E", [field] {
        if (const int id = field("EMPLOYEELIST_ID"); id >= 1) ShowExperience(id);
    }, refs);
    item("itemPrivilege", "Льготы сотрудника", "Ctrl+L", [field] {
        if (const int id = field("EMPLOYEELIST_ID"); id > 0) ShowEmployeePrivilegeList(id, field("EMPKART_ID"));
    }, refs);
    item("itemPrivilege2", "Пакетный ввод льгот сотрудника", "Shift+L", [this] {
        if (TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr)
            salary->ShowEmployeePrivileges(DivisionList, "");
    }, refs);
    // The tax data and the time sheet by days where the program has their windows.
    if (SalaryAccountsScreen().Has(TSalaryAccountsWindow::TaxData)) {
        item("itemNalogLastWork", "Данные по налогам с предыдущего места работы", "Shift+N", [this, field] {
            if (TSalaryPersonalAccounts* a = accounts()) a->ShowTaxData(field("EMPKART_ID"), 1, IdSeason, true);
        }, refs);
        item("itemNalog1", "Данные по расчету налогов", "Ctrl+N", [this, field] {
            if (TSalaryPersonalAccounts* a = accounts()) a->ShowTaxData(field("EMPKART_ID"), 1, IdSeason, false);
        }, refs);
    }
    if (SalaryAccountsScreen().Has(TSalaryAccountsWindow::WorkTimeSheetByDay)) {
        // Through the time-sheet service, which takes the period's lock.
        const auto sheetByDay = [this](bool ReadOnly) {
            TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
            auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
            if (sheet) sheet->ShowWorkTimeSheetByDay(IdSeason, 0, ReadOnly, ArcPrefix);
        };
        item("itemSheet", "Табель рабочего времени", "Shift+F5",
             [sheetByDay, this] { sheetByDay(!ArcPrefix.empty()); });
        item("N6", "Табель рабочего времени. Просмотр", "Ctrl+F5", [sheetByDay] { sheetByDay(true); });
    }
    ppp->add("-", 0, nullptr);
    itemChangeSeason = item("itemChangeSeason", "Данные другого периода", "F2", [this] { itemChangeSeasonClick(); });
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    OnShow = [this](Component*) {
        InitSeasonQuery();
        Search.BaseCaption = caption();
        Search.ClearSearchText();
        Search.LoadUserFields();
        MakeColumns();
        if (TqxDBGrid::UseGridSetting()) grd->LoadLayoutOfUser();
        InitQuery(true);
        StatusBar->ShowShortcuts();
    };
    OnClose = [this](Component*, CloseAction& Action) {
        if (TqxDBGrid::UseGridSetting()) grd->SaveLayoutOfUser();
        Action = CloseAction::Free;
    };
    Search.FindCardIndex();
    // The window's place and size per user.
    keepPlace(*this);
}

TfrmPersonalAccountList::~TfrmPersonalAccountList() { qPersonalAccount.afterOpen = nullptr; }

bool TfrmPersonalAccountList::hasRight(int N) const {
    return MainShop && MainShop->User && MainShop->User->HasRight(4503, N);
}

int TfrmPersonalAccountList::CurrentId() const {
    auto& q = const_cast<TcsQuery&>(qPersonalAccount);
    return q.active() && !q.isEmpty() ? db::intOf(q, "ID") : 0;
}

void TfrmPersonalAccountList::InitSeasonQuery() {
    const TSelectedRows r = SelectRows(MainConnectionName, "select * from sl_SeasonList where Id = :Id",
                                       {{"Id", db::Value(IdSeason)}});
    if (r.Rows.empty()) return;
    auto text = [&r](const char* F) {
        const db::Value& v = r.Field(0, F);
        return v.isNull() || v.isUnassigned() ? std::string() : Trim(v.asString());
    };
    auto integer = [&r](const char* F) {
        const db::Value& v = r.Field(0, F);
        return v.isNull() || v.isUnassigned() ? 0 : db::intOf(v);
    };
    DateBegin = r.Field(0, "DateBegin").isNull() ? TDateTime() : r.Field(0, "DateBegin").asDateTime();
    DateEnd = r.Field(0, "DateEnd").isNull() ? TDateTime() : r.Field(0, "DateEnd").asDateTime();
    const int state = integer("SeasonState");
    IsReadOnly = state > 1;
    ArcPrefix = integer("IsInArchive") == 1 && state > 1 ? "Arc" : "";
    DivisionList = text("DivisionList");
    const std::string prim = text("Prim");
    setCaption("Лицевые счета за период " + text("Name") + (prim.empty() ? std::string() : " (" + prim + ")"));
    SetReadOnly();
}

void TfrmPersonalAccountList::refreshAfterReferenceEdit() {
    // The reference windows change data only where references are edited
    // from their cards; otherwise the list has nothing new to show.
    if (MainShop && !MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4) return;
    navBtnRefresh();
}

void TfrmPersonalAccountList::SetReadOnly() {
    // The account's own window brings the view, the edit and the balance
    // correction; without it they are not offered. Insert has no command
    // in this list.
    const bool accountWindow = SalaryAccountsScreen().Has(TSalaryAccountsWindow::PersonalAccount);
    btnInsert->setVisible(false);
    btnDelete->setVisible(!IsReadOnly);
    btnEdit->setVisible(!IsReadOnly && accountWindow);
    itemEnter->setVisible(accountWindow);
    itemEditSaldo->setVisible(accountWindow);
    for (MenuItem* i : {itemRecalc, itemRecalcWithOper, itemRecalcSaldo, itemKartAdd, itemCtrlIns, itemEditSaldo,
                        itemUpdateDataFromKart})
        i->setEnabled(!IsReadOnly);
    // Postings only where the salary keeps them.
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    itemRecalcWithOper->setVisible(salary && SalaryGenOperOf(*salary));
}

void TfrmPersonalAccountList::MakeColumns() {
    grd->ClearColumns();
    grd->setShowFooter(true);
    struct Col {
        const char* Field;
        const char* Caption;
        int Width;
        bool Sum;
    };
    for (const Col& c : {Col{"ID", " ", 30, false}, Col{"EMPLOYEELIST_CODE", "Номер личной карточки", 70, false},
                         Col{"EMPLOYEELIST_FIO", "ФИО", 200, false},
                         Col{"EMPKARTBYSEASON_BALANCE0", "Сальдо на начало", 70, true},
                         Col{"EMPKARTBYSEASON_SUMIN", "Начислено", 70, true},
                         Col{"EMPKARTBYSEASON_SUMOUT", "Удержано", 70, true},
                         Col{"EMPKARTBYSEASON_SUMGIVEN", "Выдано", 70, true},
                         Col{"EMPKARTBYSEASON_BALANCEEND", "Баланс на конец", 70, true},
                         Col{"EMPKARTBYSEASON_STATUS", "Статус лицевого счета", 100, false}}) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.Field);
        col->setTitle(c.Caption);
        col->setWidth(c.Width);
        col->setTitleAlignment(Alignment::Center);
        // The status reads as a word.
        if (std::string_view(c.Field) == "EMPKARTBYSEASON_STATUS") col->setAlignment(Alignment::Left);
        if (c.Sum) {
            col->setFooterKind(FooterKind::Sum);
            col->setFooterFormat(",0.00");
        }
    }
    Search.AddUserColumns();
    // The sort of a column is the sort of its source.
    const std::string pc = pcTable(ArcPrefix);
    std::vector<std::string> replaces = {"EMPLOYEELIST_CODE=sl_EmployeeList.Code", "EMPLOYEELIST_FIO=sl_EmployeeList.Fio"};
    for (const char* f : {"Status", "Balance0", "SumIn", "SumOut", "SumGiven", "BalanceEnd"})
        replaces.push_back(UpperCaseRus(std::string("EmpKartBySeason_") + f) + "=" + pc + "." + f);
    Search.AddUserSortReplaces(replaces);
    grd->SetSortFieldReplaces(replaces);
    qPersonalAccount.afterOpen = [this](db::DataSet&) {
        for (const char* f : {"EMPKARTBYSEASON_BALANCE0", "EMPKARTBYSEASON_SUMIN", "EMPKARTBYSEASON_SUMOUT",
                              "EMPKARTBYSEASON_SUMGIVEN", "EMPKARTBYSEASON_BALANCEEND"})
            if (db::Field* field = qPersonalAccount.findField(f))
                field->setOnGetText([](const db::Field& F, bool) {
                    return F.isNull() ? std::string() : FormatMoneyOrEmpty(Currency::fromRaw(F.value().asScaled4()));
                });
        if (db::Field* status = qPersonalAccount.findField("EMPKARTBYSEASON_STATUS"))
            status->setOnGetText([](const db::Field& F, bool) {
                return !F.isNull() && F.asInteger() == 1 ? std::string("Рассчитан") : std::string();
            });
        Search.FormatUserFields(qPersonalAccount);
    };
}

void TfrmPersonalAccountList::InitQuery(bool Reopen) {
    TPersonalAccountListQuery q;
    q.IdSeason = IdSeason;
    q.ArcPrefix = ArcPrefix;
    Search.FillQuery(q);
    Search.Prepare(qPersonalAccount, PersonalAccountListSql(q), Reopen);
    if (!qPersonalAccount.active() && visible()) qPersonalAccount.open();
}

void TfrmPersonalAccountList::RefreshFormCaption() { Search.RefreshCaption(); }

void TfrmPersonalAccountList::ApplySearch(const std::string& Text) { Search.ApplySearch(Text); }

std::string TfrmPersonalAccountList::ChooseList(const std::string& Caption, const std::string& Note) {
    const int current = CurrentId();
    std::string list;
    if (InsertRecord->GetMarkedCount() == 0) {
        if (current > 0) list = std::to_string(current) + ",";
    } else {
        const int answer = AnyDialog(Caption, Note, "!Текущий(bkOk),Отмеченные(bkAll),Отмена(bkCancel)");
        if (answer == 1 && current > 0) list = std::to_string(current) + ",";
        else if (answer == 2) list = InsertRecord->GetMarkedList();
    }
    grd->repaint();
    return list;
}

void TfrmPersonalAccountList::itemEnterClick() {
    const int id = CurrentId();
    if (id < 1) return;
    if (TSalaryPersonalAccounts* a = accounts()) a->ShowPersonalAccount(id, true, ArcPrefix, false);
}

void TfrmPersonalAccountList::itemRecalcClick() {
    if (IsReadOnly) return;
    if (!hasRight(kSalaryCalcOperation)) {
        ShowWarning(kNoRights);
        return;
    }
    const std::string list = ChooseList("Расчет сумм Н/У", "В списке есть отмеченные лицевые счеты. Рассчитывать: ");
    if (list.empty()) return;
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    TSalaryCalculation* calc = salary ? SalaryCalculationOf(*salary) : nullptr;
    if (!calc) return;
    calc->CalculateSeason(list, IdSeason);
    RefreshQueryById(qPersonalAccount);
}

void TfrmPersonalAccountList::itemRecalcWithOperClick() {
    if (IsReadOnly) return;
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    TSalaryCalculation* calc = salary ? SalaryCalculationOf(*salary) : nullptr;
    TSalaryGenOper* gen = salary ? SalaryGenOperOf(*salary) : nullptr;
    if (!calc) return;
    if (!hasRight(kSalaryCalcOperation)) {
        ShowWarning(kNoRights);
        return;
    }
    if (!calc->CalculateSeasonAll(IdSeason)) return;
    if (!gen) return;
    if (!MainShop->User || !MainShop->User->HasRight(4203, kSalaryGenOperOperation)) {
        ShowWarning(kNoRights);
        return;
    }
    gen->SetSeason(IdSeason);
    gen->GenerateOperations(true);
}

void TfrmPersonalAccountList::itemRecalcSaldoClick() {
    if (IsReadOnly) return;
    if (!hasRight(1)) {
        ShowWarning(kNoRights);
        return;
    }
    runProcess("SALARYRECALCSALDO", "SEASON", std::to_string(IdSeason));
    RefreshQueryById(qPersonalAccount);
}

void TfrmPersonalAccountList::itemEditSaldoClick() {
    const int id = CurrentId();
    if (IsReadOnly || id <= 0) return;
    TSalaryPersonalAccounts* a = accounts();
    if (!a) return;
    if (!hasRight(1)) {
        ShowWarning(kNoRights);
        return;
    }
    a->EditSaldo(id);
    RefreshQueryById(qPersonalAccount);
}

void TfrmPersonalAccountList::itemKartAddClick() {
    if (IsReadOnly) return;
    TSalaryPersonalAccounts* a = accounts();
    if (!a) return;
    if (!hasRight(2)) {
        ShowWarning(kNoRights);
        return;
    }
    TSeasonKartIndexOptions options;
    options.OnlyNew = true;
    std::string error;
    a->CreateSeasonKartIndex(IdSeason, DivisionList, error, options, DateBegin, DateEnd);
    ShowInfo("Добавлено лицевых счетов: " + std::to_string(options.Count));
    if (!error.empty()) ShowError(error);
}

void TfrmPersonalAccountList::itemCtrlInsClick() {
    if (IsReadOnly) return;
    TSalaryPersonalAccounts* a = accounts();
    if (!a) return;
    if (!hasRight(2)) {
        ShowWarning(kNoRights);
        return;
    }
    a->AddSelectedKarts(DivisionList, IdSeason);
    RefreshQueryById(qPersonalAccount);
}

void TfrmPersonalAccountList::itemUpdateDataFromKartClick() {
    if (IsReadOnly) return;
    if (!hasRight(1)) {
        ShowWarning(kNoRights);
        return;
    }
    const std::string list =
        ChooseList("Обновление данных из картотеки", "В списке есть отмеченные лицевые счеты. Обновлять: ");
    if (list.empty()) return;
    runProcess("SALARYUPDATEFROMKART", "KARTS", list);
    RefreshQueryById(qPersonalAccount);
}

void TfrmPersonalAccountList::itemPocketIOClick(bool Input) {
    TSalaryPersonalAccounts* a = accounts();
    if (!a) return;
    std::string list;
    for (const std::string& m : InsertRecord->Marks())
        if (const int id = StrToIntSafe(m); id > 0) list += std::to_string(id) + ",";
    if (Input) a->PocketIOInput(list, IdSeason);
    else a->PocketIODelete(list, IdSeason);
}

void TfrmPersonalAccountList::itemChangeSeasonClick() {
    std::string divisions;
    for (char c : DivisionList)
        if (c != ' ') divisions += c;
    while (!divisions.empty() && divisions[0] == ',') divisions.erase(0, 1);
    const size_t comma = divisions.find(',');
    const int division = comma != std::string::npos && comma >= 1 ? StrToIntSafe(divisions.substr(0, comma)) : 0;
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    if (!salary) return;
    const TSalarySeasonSelector& select = SalarySeasonSelector();
    const int season = select ? select(*salary, division, false) : 0;
    if (season == IdSeason) {
        ShowInfo("Мы этот период и смотрим :)");
        return;
    }
    if (season < 1) return;
    if (OtherSeason) {
        IdSeason = season;
        InitSeasonQuery();
        Search.BaseCaption = caption();
        Search.ClearSearchText();
        Search.SearchOn = false;
        InitQuery(true);
        return;
    }
    if (TSalaryPersonalAccounts* a = accounts()) a->ShowPersonalAccounts(season, division, SectionCode, true);
}

void TfrmPersonalAccountList::navBtnEdit() {
    const int id = CurrentId();
    if (id < 1 || IsReadOnly) return;
    if (TSalaryPersonalAccounts* a = accounts()) a->ShowPersonalAccount(id, false, ArcPrefix, false);
    RefreshQueryById(qPersonalAccount);
}

void TfrmPersonalAccountList::navBtnDelete() {
    const int id = CurrentId();
    if (id <= 0 || IsReadOnly) return;
    TSalaryPersonalAccounts* a = accounts();
    if (!a) return;
    if (!hasRight(3)) {
        ShowWarning(kNoRights);
        return;
    }
    if (a->DeletePersonalAccount(id)) RefreshQueryById(qPersonalAccount);
}

void TfrmPersonalAccountList::navBtnRefresh() {
    if (qPersonalAccount.active()) RefreshQueryById(qPersonalAccount);
    else InitQuery(true);
}

void TfrmPersonalAccountList::navBtnFilter() { Search.FilterOn(); }

void TfrmPersonalAccountList::navBtnFilterOff() { Search.FilterOff(); }

void TfrmPersonalAccountList::navBtnPreview() {
    if (!MainShop) return;
    MainShop->FillInsertDoc(pcTable(ArcPrefix), InsertRecord->Marks());
    TReportVariables& v = ReportVariables();
    v.Set("TableName", Variant(std::string("sl_EmpKartBySeason")));
    v.Set("IdSeason", Variant(IdSeason));
    v.Set("DateBeginSeason", Variant(DateBegin));
    v.Set("DateEndSeason", Variant(DateEnd));
    v.Set("IsReadOnly", Variant(IsReadOnly ? 1 : 0));
    v.Set("IsInArchive", Variant(UpperCaseRus(ArcPrefix) == "ARC" ? 1 : 0));
    v.Set("IdDoc", Variant(CurrentId()));
    if (TShopSalary* salary = ShopSalary(*MainShop)) PreviewReportById(salary->IdReportPAList);
}

void ShowPersonalAccountListWindow(int IdSeason, int SectionCode, bool ChangeInPlace) {
    auto* w = app().createForm<TfrmPersonalAccountList>(FreeFormName("frmPersonalAccountList"));
    w->IdSeason = IdSeason;
    w->SectionCode = SectionCode;
    w->OtherSeason = ChangeInPlace;
    w->show();
}
