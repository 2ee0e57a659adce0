/*
 * Builds the register's SQL from a period, a group and a sort order, and runs the window that
 * shows the result. Showing the window first reads the period, which decides the read-only flag
 * and the table prefix; the columns, the stored layout, the statement and the opening of the query
 * follow in that order, each relying on the one before. Commands take the current row's id and
 * hand the work to the personal accounts service; those that change documents refresh the shared
 * query afterwards. Sorting goes through one table of permitted columns, used both by the
 * statement and by the grid's sort replacements.
 */
#include "salary/accounts/forms/IODocumentList.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "reports/ReportUserFunctions.h"
#include "reports/csReport.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/forms/FreeFormName.h"
#include "salary/accounts/forms/ListWindowParts.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <iterator>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Null when there is no shop or no salary object, so every command tests the result and quietly
// does nothing without it.
TSalaryPersonalAccounts* documentsService() {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    return salary ? salary->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts) : nullptr;
}

// "" gives sl_IODocument and "Arc" gives sl_ArcIODocument. The result is pasted into SQL as a
// table name, so the SQL builders reduce the prefix to one of these two words before calling.
std::string docTable(const std::string& Prefix) { return "sl_" + Prefix + "IODocument"; }

// Turns the numeric status into the text of the grid cell. Status 1 is deliberately blank, while
// null and unlisted numbers get visible marks, so they can be told from it.
std::string statusText(const db::Field& F, bool) {
    if (F.isNull()) return "(...)";
    switch (F.asInteger()) {
    case 0: return "Черновик";
    case 1: return "";
    case 2: return "Закрыт";
    case 3: return "(Закрыт)";
    // The question marks are escaped because two of them followed by a closing parenthesis form a
    // trigraph in older C++ standards and would turn into a bracket.
    default: return "(\?\?\?)";
    }
}

} // namespace

// Maps result column names to qualified SQL expressions, keeping the order of the input. For
// example {"DATEDOC", "NDOC"} with "Arc" gives "sl_ArcIODocument.DateDoc, sl_ArcIODocument.NDoc".
// The caller's own text never enters the result; it only selects an entry of the table.
std::string IODocumentListOrder(const std::vector<std::string>& SortColumns, const std::string& ArcPrefix) {
    const std::string d = docTable(ArcPrefix == "Arc" ? "Arc" : "");
    // The list's columns by the expressions they come from; the names of
    // several tables are qualified so that none is ambiguous.
    const std::pair<const char*, std::string> sources[] = {
        {"ID", d + ".Id"},
        {"SEASON_NAME", "sl_SeasonList.Name"},
        {"SEASON_DATEBEGIN", "sl_SeasonList.DateBegin"},
        {"SEASON_DATEEND", "sl_SeasonList.DateEnd"},
        {"DATEDOC", d + ".DateDoc"},
        {"NDOC", d + ".NDoc"},
        {"TYPE_IO", d + ".Type_IO"},
        {"INOUT_CODE", "sl_InOutList.Code"},
        {"INOUT_NAME", "sl_InOutList.Name"},
        {"PRIM", d + ".Prim"},
        {"DOC_STATUS", d + ".Status"},
        {"STATUS", d + ".Status"},
    };
    std::string order;
    for (const std::string& c : SortColumns) {
        const std::string name = UpperCaseRus(Trim(c));
        // Blank names are skipped, so they neither add a stray comma nor spoil the rest of the
        // list.
        if (name.empty()) continue;
        const auto* found = std::find_if(std::begin(sources), std::end(sources),
                                         [&name](const auto& S) { return name == S.first; });
        // One unknown name discards the whole order, not just that column: a partly applied sort
        // would differ from the one chosen. Callers read the empty string as "no usable order".
        if (found == std::end(sources)) return {};
        if (!order.empty()) order += ", ";
        order += found->second;
    }
    return order;
}

// For season 12, no group and no sort the statement ends with "where sl_IODocument.IdSeason = 12"
// and "order by sl_SeasonList.DateBegin, sl_IODocument.DateDoc". The outer joins keep a document
// whose period or accrual kind has no matching row. The aliases are the field names the grid and
// the sort table use, so renaming one means changing all three places.
std::string IODocumentListSql(int IdSeason, int IdInOutGroup, const std::string& ArcPrefix,
                              const std::vector<std::string>& SortColumns) {
    // The prefix is one of two words: nothing else reaches the statement.
    const std::string d = docTable(ArcPrefix == "Arc" ? "Arc" : "");
    std::string sql = "select " + d + ".*, " + d +
                      ".status as Doc_Status, sl_SeasonList.DateBegin as Season_DateBegin, sl_SeasonList.DateEnd as "
                      "Season_DateEnd, sl_SeasonList.Name as Season_Name, sl_InOutList.Code as InOut_Code, "
                      "sl_InOutList.Name as InOut_Name\nfrom " +
                      d + "\nleft outer join sl_SeasonList on sl_SeasonList.Id = " + d +
                      ".IdSeason\nleft outer join sl_InOutList on sl_InOutList.Id = " + d + ".IdInOut\nwhere ";
    // For season 0 the test falls on the joined period, so a document without a period row drops
    // out here in spite of the outer join.
    sql += IdSeason == 0 ? std::string("sl_SeasonList.SeasonState = 1") : d + ".IdSeason = " + std::to_string(IdSeason);
    if (IdInOutGroup > 0) sql += " and " + d + ".IdInOutGroup = " + std::to_string(IdInOutGroup);
    const std::string order = IODocumentListOrder(SortColumns, ArcPrefix);
    sql += "\norder by " + (order.empty() ? "sl_SeasonList.DateBegin, " + d + ".DateDoc" : order);
    return sql;
}

// Only builds the controls and connects the handlers. Nothing is read from the database here,
// because the opener sets the period, the group and the section after construction; loading waits
// for OnShow.
TfrmIODocumentList::TfrmIODocumentList(Component* owner) : Form(owner) {
    setName(FreeFormName("frmIODocumentList"));
    setCaption("Документы на начисления/удержания");
    setBounds(0, 0, 900, 520);
    qDocumentIO.SetDatabaseName(MainConnectionName);
    dsDocumentIO.setDataSet(&qDocumentIO);

    nav = add<TShopNavigator>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) | NavBit(nbRefresh1) |
                           NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&dsDocumentIO);
    // The list's query is read-only: its commands are the window's own.
    nav->DontLookCanModify = true;
    // navBtnDelete asks its own question, with the document's number and date, so the navigator
    // must not ask a second one.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnEdit = [this](Component*) { navBtnEdit(); };
    nav->OnBtnRefresh = [this](Component*) { navBtnRefresh(); };
    nav->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grd, ""); };
    nav->OnBtnPreview = [this](Component*) { navBtnPreview(); };
    nav->OnBtnExit = [this](Component*) { close(); };
    btnInsert = nav->Buttons(nbInsert1);
    btnDelete = nav->Buttons(nbDelete1);
    btnEdit = nav->Buttons(nbEdit1);
    btnRefresh = nav->Buttons(nbRefresh1);
    btnPrint = nav->Buttons(nbPrint1);
    btnPreview = nav->Buttons(nbPreview1);
    btnExit = nav->Buttons(nbExit1);

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(26);
    bottom->setCaption("");
    pnlInsert = bottom->add<Panel>("pnlInsert");
    pnlInsert->setAlign(Align::Right);
    pnlInsert->setWidth(190);
    pnlInsert->setCaption("");
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);

    grd = AddListGrid(*this, dsDocumentIO);
    grd->SetOnDblClick([this](Component*) { itemEnterClick(); });
    InsertRecord = make<TqxInsertRecord>("csInsertRecord");
    InsertRecord->Grid = grd;
    InsertRecord->SetFieldId("ID");
    InsertRecord->InsertPanel = pnlInsert;
    // The icon of a row shows whether it is marked; the same marks are passed to the report by
    // navBtnPreview.
    grd->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const db::Value&, int& Index) {
        Index = InsertRecord->GetMarkIconIndex(Row);
    };
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { InsertRecord->GridKeyDown(Key, Shift); };
    // A sort chosen by a title or by F3 orders the statement by the chosen
    // columns' sources.
    grd->OnSort = [this](db::Field*, const std::string&, std::string& NewSql, bool& Allow) {
        const std::string order = IODocumentListOrder(grd->SortFieldList, TablePrefix);
        // An empty order means that nothing is chosen or a column is not in the table; the sort is
        // refused and the statement stays as it is.
        if (order.empty()) {
            Allow = false;
            return;
        }
        NewSql = IODocumentListSql(IdSeason, IdInOutGroup, TablePrefix, grd->SortFieldList);
    };

    ppp = make<TSprPopup>("ppp");
    // Adds a top-level item to the popup menu, with its shortcut and action.
    auto item = [this](const char* Name, const char* Caption, const char* Key, std::function<void()> Run) {
        return AddMenuItem(*ppp, nullptr, Name, Caption, Key, std::move(Run));
    };
    itemEnter = item("itemEnter", "Просмотр документа", "Enter", [this] { itemEnterClick(); });
    itemRecalc = item("itemRecalc", "Рассчитать", "Ctrl+F10", [this] { itemRecalcClick(); });
    item("N3", "Сортировка", "F3", [this] { grd->ShowSortMenu(); });
    itemOpenCloseDoc =
        item("itemOpenCloseDoc", "Закрыть (открыть) документ", "Shift+Enter", [this] { itemOpenCloseDocClick(); });
    // The navigator's commands with their keys; "Отчеты" (F9) is its preview.
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    // The order matters: readSeason sets IsReadOnly and TablePrefix, which the button states, the
    // sort replacements and the statement depend on. MakeColumns also installs the afterOpen hook,
    // so it has to run before the query opens.
    OnShow = [this](Component*) {
        readSeason();
        const bool documentWindow = SalaryAccountsScreen().Has(TSalaryAccountsWindow::IODocument);
        // Delete needs nothing more than a period that is not read-only; insert and edit are
        // narrowed right after, as they also need the document window.
        for (ToolButton* b : {btnInsert, btnDelete, btnEdit}) b->setVisible(!IsReadOnly);
        // The document's own window brings the view, the insert and the edit.
        btnInsert->setVisible(!IsReadOnly && documentWindow);
        btnEdit->setVisible(!IsReadOnly && documentWindow);
        itemEnter->setVisible(documentWindow);
        itemRecalc->setVisible(!IsReadOnly);
        itemRecalc->setEnabled(!IsReadOnly);
        // Right 1 is edit, 2 insert and 3 delete. The handlers test the same rights again, so a
        // locked button is not the only barrier.
        nav->Buttons(nbEdit1)->SetLocked(!hasRight(1));
        nav->Buttons(nbInsert1)->SetLocked(!hasRight(2));
        nav->Buttons(nbDelete1)->SetLocked(!hasRight(3));
        MakeColumns();
        // A stored layout may bring its sort: the statement follows it.
        if (TqxDBGrid::UseGridSetting()) grd->LoadLayoutOfUser();
        InitQuery();
        // The query may already be active when the window is shown again with an unchanged
        // statement.
        if (!qDocumentIO.active()) qDocumentIO.open();
        ppp->CheckItems();
        StatusBar->ShowShortcuts();
    };
    // The layout is saved while the grid still exists; Free then has the form destroyed on
    // closing, so an opener must not keep its pointer after that.
    OnClose = [this](Component*, CloseAction& Action) {
        if (TqxDBGrid::UseGridSetting()) grd->SaveLayoutOfUser();
        Action = CloseAction::Free;
    };
}

// The hook captures this window, so it is detached before the members are destroyed.
TfrmIODocumentList::~TfrmIODocumentList() { qDocumentIO.afterOpen = nullptr; }

bool TfrmIODocumentList::hasRight(int N) const {
    return MainShop && MainShop->User && MainShop->User->HasRight(IdReestr, N);
}

// Returns 0 when the query is closed or empty; the commands take 0 as "no current document". The
// cast is there because this method is const while the query is read through non-const access.
int TfrmIODocumentList::CurrentId() const {
    auto& q = const_cast<TcsQuery&>(qDocumentIO);
    return q.active() && !q.isEmpty() ? db::intOf(q, "ID") : 0;
}

// Derives the window's mode from the period. A state above 1 makes it read-only, and only then can
// the archive flag switch the tables: state 2 with IsInArchive 1 gives the prefix "Arc", while
// state 1 keeps the working table whatever the flag says.
void TfrmIODocumentList::readSeason() {
    // Null and unassigned values become an empty string, so the caption and the report list need
    // no checks of their own.
    auto text = [](const TSelectedRows& R, const char* F) {
        const db::Value& v = R.Field(0, F);
        return v.isNull() || v.isUnassigned() ? std::string() : Trim(v.asString());
    };
    GroupReports.clear();
    std::string group;
    if (IdInOutGroup > 0) {
        const TSelectedRows g = SelectRows(MainConnectionName,
                                           "select * from sl_InOutGroupList where sl_InOutGroupList.Id = :IdGroup",
                                           {{"IdGroup", db::Value(IdInOutGroup)}});
        if (!g.Empty()) {
            group = text(g, "Name");
            GroupReports = text(g, "ListReports1");
        }
    }
    const TSelectedRows s = SelectRows(MainConnectionName,
                                       "select * from sl_SeasonList where sl_SeasonList.Id = :IdSeason",
                                       {{"IdSeason", db::Value(IdSeason)}});
    // Reset first, so that showing the window again does not keep the mode of an earlier period.
    // If no period row is found, these values stand: editable, working table.
    IsReadOnly = false;
    TablePrefix.clear();
    std::string name, prim;
    if (!s.Empty()) {
        const int state = db::intOf(s.Field(0, "SeasonState"));
        IsReadOnly = state > 1;
        if (IsReadOnly && db::intOf(s.Field(0, "IsInArchive")) == 1) TablePrefix = "Arc";
        name = text(s, "Name");
        prim = text(s, "Prim");
        DateBegin = s.Field(0, "DateBegin").isNull() ? TDateTime() : s.Field(0, "DateBegin").asDateTime();
        DateEnd = s.Field(0, "DateEnd").isNull() ? TDateTime() : s.Field(0, "DateEnd").asDateTime();
    }
    // With a group "Премии", a period "Май" and a note "аванс" the caption ends in "<Премии> за
    // период Май (аванс)"; the parentheses are left out when the note is empty.
    setCaption((IdInOutGroup > 0 ? "Документы на <" + group + "> за период "
                                 : std::string("Документы на начисления (удержания) за период ")) +
               name + (prim.empty() ? std::string() : " (" + prim + ")"));
}

// Puts the statement into the query but does not open it; that is left to the caller.
void TfrmIODocumentList::InitQuery() {
    const std::string sql = IODocumentListSql(IdSeason, IdInOutGroup, TablePrefix, grd->SortFieldList);
    // An active query that already has this text is left alone, which keeps its rows and current
    // position.
    if (qDocumentIO.active() && qDocumentIO.SqlText() == sql) return;
    if (qDocumentIO.active()) qDocumentIO.close();
    qDocumentIO.SetSqlText(sql);
}

void TfrmIODocumentList::MakeColumns() {
    // Showing the window again runs this method again; without clearing, the columns would be
    // added twice.
    grd->ClearColumns();
    struct Col {
        const char* Field;
        int Width;
        const char* Caption;
    };
    for (const Col& c : {Col{"ID", 20, " "}, Col{"SEASON_NAME", 100, "Период"}, Col{"DATEDOC", 70, "Дата документа"},
                         Col{"NDOC", 70, "Номер документа"}, Col{"TYPE_IO", 30, "Вид Н/У"},
                         Col{"INOUT_CODE", 70, "Код Н/У"}, Col{"INOUT_NAME", 150, "Наименование Н/У"},
                         Col{"PRIM", 200, "Примечание"}, Col{"DOC_STATUS", 100, "Статус"}}) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.Field);
        col->setTitle(c.Caption);
        col->setWidth(c.Width);
        col->setTitleAlignment(Alignment::Center);
        if (std::string(c.Field) == "DOC_STATUS") col->setAlignment(Alignment::Left);
    }
    std::vector<std::string> replaces;
    // Pairs each result name with its SQL source for the grid, for example
    // "NDOC=sl_IODocument.NDoc". The names must be keys of the table in IODocumentListOrder,
    // otherwise the right side comes out empty. The period's dates are listed too, although they
    // have no column.
    for (const char* c : {"ID", "SEASON_NAME", "SEASON_DATEBEGIN", "SEASON_DATEEND", "DATEDOC", "NDOC", "TYPE_IO",
                          "INOUT_CODE", "INOUT_NAME", "PRIM", "DOC_STATUS"})
        replaces.push_back(std::string(c) + "=" + IODocumentListOrder({c}, TablePrefix));
    grd->SetSortFieldReplaces(replaces);
    // Set as a hook so that the display settings are applied at every opening of the query,
    // including one after a changed statement.
    qDocumentIO.afterOpen = [this](db::DataSet&) {
        // Only the DOC_STATUS alias gets the text; the commands read the number from STATUS.
        if (db::Field* f = qDocumentIO.findField("DOC_STATUS")) f->setOnGetText(statusText);
        if (db::Field* f = qDocumentIO.findField("DATEDOC")) f->setDisplayFormat("dd.mm.yyyy");
    };
}

void TfrmIODocumentList::itemEnterClick() {
    const int id = CurrentId();
    if (id == 0) return;
    // The prefix goes along so that a document of an archived period is looked up in the archive.
    if (TSalaryPersonalAccounts* a = documentsService()) a->ViewIODocument(IdSeason, id, TablePrefix);
}

void TfrmIODocumentList::navBtnInsert() {
    if (IsReadOnly || !hasRight(2)) return;
    TSalaryPersonalAccounts* a = documentsService();
    if (!a) return;
    int id = 0;
    // The service returns the new document's id through the last argument. Without success and a
    // positive id the list is not refreshed.
    if (a->NewIODocument(IdSeason, IdInOutGroup, IdReestr, id) && id > 0) {
        RefreshDataSetAtBookmark(qDocumentIO);
        // The new document may fall outside the list's filter; the cursor then goes to the first
        // row.
        if (!qDocumentIO.locate("ID", db::Value(id))) qDocumentIO.first();
    }
}

void TfrmIODocumentList::navBtnEdit() {
    const int id = CurrentId();
    if (IsReadOnly || !hasRight(1) || id <= 0) return;
    // Status 2 is a closed document; it has to be reopened through itemOpenCloseDocClick before it
    // can be edited or deleted.
    if (db::intOf(qDocumentIO, "STATUS") == 2) {
        ShowInfo("Документ закрыт");
        return;
    }
    TSalaryPersonalAccounts* a = documentsService();
    if (!a) return;
    a->EditIODocument(IdSeason, id, IdInOutGroup, IdReestr);
    RefreshDataSetAtBookmark(qDocumentIO);
    // An edit can change the date or the number and so move the row in the sort order, which is
    // why the document is found again by id.
    if (!qDocumentIO.locate("ID", db::Value(id))) qDocumentIO.first();
}

void TfrmIODocumentList::navBtnDelete() {
    const int id = CurrentId();
    if (IsReadOnly || !hasRight(3) || id <= 0) return;
    if (db::intOf(qDocumentIO, "STATUS") == 2) {
        ShowInfo("Документ закрыт");
        return;
    }
    TSalaryPersonalAccounts* a = documentsService();
    if (!a) return;
    // Number and date are read before the deletion, since both the question and the error message
    // need them.
    const std::string number = Trim(qDocumentIO.fieldByName("NDOC").asString());
    const db::Field& dateField = qDocumentIO.fieldByName("DATEDOC");
    const std::string date = dateField.isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", dateField.asDateTime());
    if (!AskQuestion(caption(), "Удалить документ № " + number + " от " + date + "?")) return;
    std::string error;
    if (a->DeleteIODocument(id, error, IdReestr)) RefreshDataSetAtBookmark(qDocumentIO);
    else ShowError("Ошибка при удалении документа № " + number + " от " + date + ": " + error);
}

void TfrmIODocumentList::itemRecalcClick() {
    const int id = CurrentId();
    if (IsReadOnly || id < 1) return;
    // Passes only the document's id; the list is not refreshed, as nothing is reread here.
    if (TSalaryPersonalAccounts* a = documentsService()) a->CalcByDocument(id);
}

// One command for both directions, chosen by the current status: 0 is closed under right 5, 2 is
// reopened under right 6. With other statuses, such as 1 or 3, it does nothing.
void TfrmIODocumentList::itemOpenCloseDocClick() {
    const int id = CurrentId();
    if (id == 0) return;
    TSalaryPersonalAccounts* a = documentsService();
    if (!a) return;
    const int status = db::intOf(qDocumentIO, "STATUS");
    const std::string number = Trim(qDocumentIO.fieldByName("NDOC").asString());
    std::string error;
    if (status == 0) {
        if (!hasRight(5)) {
            ShowInfo("У вас нет прав на закрытие документа.");
            return;
        }
        if (a->CloseIODocument(id, IdReestr, error)) RefreshQueryById(qDocumentIO);
        else ShowError("Ошибка при закрытии документа " + number + " " + error);
    } else if (status == 2) {
        if (!hasRight(6)) {
            ShowInfo("У вас нет прав на открытие документа.");
            return;
        }
        if (a->OpenIODocument(id, IdReestr, error)) RefreshQueryById(qDocumentIO);
        else ShowError("Ошибка при открытии документа " + number + " " + error);
    }
}

void TfrmIODocumentList::navBtnRefresh() { RefreshDataSet(qDocumentIO); }

// The marked rows and the variables must be in place before a report starts, as they are its
// input. TableName stays "SL_IODOCUMENT" for an archived period as well; IsInArchive carries that
// difference, while FillInsertDoc gets the actual table name.
void TfrmIODocumentList::navBtnPreview() {
    if (!MainShop) return;
    MainShop->FillInsertDoc(docTable(TablePrefix), InsertRecord->Marks());
    TReportVariables& v = ReportVariables();
    v.Set("TableName", Variant(std::string("SL_IODOCUMENT")));
    v.Set("IdSeason", Variant(IdSeason));
    v.Set("DateBegin", Variant(DateBegin));
    v.Set("DateEnd", Variant(DateEnd));
    v.Set("IsReadOnly", Variant(IsReadOnly ? 1 : 0));
    v.Set("IsInArchive", Variant(UpperCaseRus(TablePrefix) == "ARC" ? 1 : 0));
    v.Set("IdDoc", Variant(CurrentId()));
    // A group with its own report list replaces the general report; without a group or a list the
    // salary's register report is previewed.
    if (IdInOutGroup > 0 && !GroupReports.empty()) {
        if (TcsReport* r = MainReport()) r->PreviewReports(GroupReports);
        return;
    }
    if (TShopSalary* salary = ShopSalary(*MainShop)) PreviewReportById(salary->IdReportIODoc);
}

// The fields are set between creation and show() because OnShow reads them to load the period and
// check the rights. The window is not modal and frees itself on closing.
void ShowIODocumentListWindow(int IdSeason, int IdInOutGroup, int SectionCode) {
    auto* w = app().createForm<TfrmIODocumentList>(FreeFormName("frmIODocumentList"));
    w->IdSeason = IdSeason;
    w->IdInOutGroup = IdInOutGroup;
    w->IdReestr = SectionCode;
    w->show();
}
