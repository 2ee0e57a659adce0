/*
 * Runs a two-page window over one season: divisions are picked on the first page, and the second
 * shows the rows of a local work table in a grid. FormShow reads the season and moves straight on
 * when there is nothing to ask; ShowSecondPage then finds the local database, lets BuildSheet
 * produce the table and opens it through InitQuery. Sorting, searching and clearing the search all
 * come back to InitQuery, which compares the wanted statement and pattern with those last shown.
 * Subclasses supply the sheet through BuildSheet, SheetShown, ApplyReadOnly and WriteData. Closing
 * may ask to save, then drops the table and gives back the season's lock.
 */
#include "salary/accounts/timesheet/WorkTimeSheetFrame.h"

#include "core/report/PreviewGrid.h"

#include "core/data/CommonUtil.h"
#include "core/data/LocalWorkTables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/SqlText.h"
#include "platform/db/TextFold.h"
#include "platform/os/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "salary/accounts/SalaryValues.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/EmployeeKartListSearch.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/GridSortMenu.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

using namespace qx::ui;
using namespace salary;
namespace db = qx::db;

namespace {

// Null and unassigned both become an empty text, so callers can test with empty() alone.
std::string frameText(const db::Value& V) { return V.isNull() || V.isUnassigned() ? std::string() : Trim(V.asString()); }

// "Id=1 or Id=2" of the numbers of a comma list.
std::string frameIdsDisjunction(const std::string& Field, const std::string& List) {
    std::string out;
    // With Field "Id", the list "3, 0,7" gives "Id=3 or Id=7": parts that do not convert to a
    // number above zero are skipped. The numbers are printed back from int, so no raw list text
    // reaches the filter. An empty result means no restriction, and the caller has to handle it.
    for (const std::string& part : SplitText(List, ','))
        if (const int id = StrToIntSafe(Trim(part)); id > 0)
            out += (out.empty() ? "" : " or ") + Field + "=" + std::to_string(id);
    return out;
}

} // namespace

// Upper case is needed because rowPasses folds the row's value the same way before matching. With
// "%" as LikeSymbol, "ив*ов" becomes "ИВ%ОВ%"; the closing symbol makes the typed text match as a
// beginning. An empty Text would give the bare symbol, which InitQuery avoids by not calling this
// at all. Going byte by byte is fine in UTF-8, where "*" cannot be part of a longer character.
std::string WorkTimeSheetSearchPattern(std::string_view Text, std::string_view LikeSymbol) {
    std::string out;
    for (char c : db::upperText(Text)) {
        if (c == '*') out += LikeSymbol;
        else out += c;
    }
    return out + std::string(LikeSymbol);
}

// The search follows whichever of the two columns comes first in the sort: "TNUM DESC,FIO" gives
// TNUM, while "FIO,TNUM" gives FIO. A sort naming neither column falls back to FIO. The test looks
// for the letters anywhere in the text, not for whole column names.
std::string WorkTimeSheetSearchField(std::string_view SortText) {
    const std::string s = db::upperText(SortText);
    const size_t tnum = s.find("TNUM"), fio = s.find("FIO");
    return tnum != std::string::npos && (fio == std::string::npos || tnum < fio) ? "TNUM" : "FIO";
}

// Turns a list like "TNUM DESC,FIO" into "order by TNUM DESC, FIO". TableName goes between quotes
// unchecked, so it must be a name made by the program, not typed text.
std::string WorkTimeSheetQuerySql(const std::string& TableName, const std::string& SortText) {
    std::string order;
    for (const std::string& part : SplitText(SortText, ',')) {
        std::string name = Trim(part);
        std::string direction;
        if (const size_t blank = name.find(' '); blank != std::string::npos) {
            direction = db::upperText(Trim(name.substr(blank + 1)));
            name = name.substr(0, blank);
        }
        // Only plain column names reach the statement.
        if (!db::isPlainIdentifier(name)) continue;
        // An unknown word after the name is dropped and the column stays, so "TNUM foo" sorts by
        // TNUM with no direction. If no part survives, the order falls back to FIO.
        if (direction != "DESC" && direction != "ASC") direction.clear();
        order += (order.empty() ? "" : ", ") + name + (direction.empty() ? "" : " " + direction);
    }
    return "select * from \"" + TableName + "\" order by " + (order.empty() ? std::string("FIO") : order);
}

TfrmWorkTimeSheetFrame::TfrmWorkTimeSheetFrame(Component* owner) : Form(owner) {
    setBounds(0, 0, 900, 600);
    // The grid reads its rows through dat, so reopening SheetQuery in InitQuery is enough to
    // change what it shows.
    dat.setDataSet(&SheetQuery);

    pnlButtons = add<Panel>("pnlButtons");
    pnlButtons->setAlign(Align::Bottom);
    pnlButtons->setHeight(36);
    pnlButtons->setCaption("");
    BtnOk1 = pnlButtons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Продолжить");
    BtnOk1->setBounds(660, 6, 110, 26);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = pnlButtons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(780, 6, 110, 26);
    BtnCancel1->OnClick = [this](Component*) { BtnCancel1Click(); };
    pnlInsert = pnlButtons->add<Panel>("pnlInsert");
    pnlInsert->setBounds(8, 6, 190, 26);
    pnlInsert->setCaption("");

    pages = add<PageControl>("pages");
    pages->setAlign(Align::Client);
    page1 = pages->addPage("page1", "");
    page2 = pages->addPage("page2", "");
    // With the tabs hidden the user cannot switch pages past FormShow and ShowSecondPage, which do
    // the preparing.
    page1->setTabVisible(false);
    page2->setTabVisible(false);

    grdDivisionList = page1->add<TcsListIdGrid>("grdDivisionList");
    grdDivisionList->TableName = "SL_DIVISIONLIST";
    grdDivisionList->FieldId = "Id";
    grdDivisionList->FieldCode = "Code";
    grdDivisionList->FieldName = "Name";
    grdDivisionList->Caption = "Структурные подразделения";
    // A starting value; DrawFirstPage replaces it with one that also limits the list to the
    // season's divisions.
    grdDivisionList->FilterText = "Status >= 0";
    grdDivisionList->setAlign(Align::Left);
    grdDivisionList->setWidth(420);
    splitter1 = page1->add<Splitter>("splitter1");
    splitter1->setAlign(Align::Left);
    lblDivisions = page1->add<Label>("lblDivisions");
    lblDivisions->setAlign(Align::Client);
    lblDivisions->setWordWrap(true);
    lblDivisions->setCaption("Подразделения, чей табель открыть: Insert добавляет, Delete убирает; без них табель "
                             "показывает все подразделения периода. \"Продолжить\" открывает табель.");

    nav = page2->add<ToolBar>("nav");
    nav->setAlign(Align::Top);
    nav->setShowCaptions(true);
    nav->setCaption("Панель навигации");
    // Moving over the rows.
    for (auto [button, name, caption, move] :
         {std::tuple{&navBtnFirstButton, "navBtnFirst", "Первая", &db::DataSet::first},
          std::tuple{&navBtnPriorButton, "navBtnPrior", "Предыдущая", &db::DataSet::prior},
          std::tuple{&navBtnNextButton, "navBtnNext", "Следующая", &db::DataSet::next},
          std::tuple{&navBtnLastButton, "navBtnLast", "Последняя", &db::DataSet::last}}) {
        *button = nav->addButton(name, caption);
        (*button)->OnClick = [this, move](Component*) {
            // The query stays closed when no local database or work table could be had, though the
            // navigator is already on screen.
            if (SheetQuery.active()) (SheetQuery.*move)();
        };
    }
    // Insert, Delete, Edit and Preview get no OnClick in this constructor. The menu items made by
    // AddNavigatorItems test for a handler before calling it.
    navBtnInsertButton = nav->addButton("navBtnInsert", "Добавить");
    navBtnDeleteButton = nav->addButton("navBtnDelete", "Удалить");
    navBtnEditButton = nav->addButton("navBtnEdit", "Изменить");
    navBtnFilterOffButton = nav->addButton("navBtnFilterOff", "Снять фильтр");
    navBtnFilterOffButton->OnClick = [this](Component*) { navBtnFilterOff(); };
    // Stays off until InitQuery finds search text, and InitQuery resets it each time it runs over
    // a work table.
    navBtnFilterOffButton->setEnabled(false);
    navBtnPrintButton = nav->addButton("navBtnPrint", "Печать");
    navBtnPrintButton->OnClick = [this](Component*) { qx::report::PreviewGrid(*grd, caption()); };
    navBtnPreviewButton = nav->addButton("navBtnPreview", "Отчеты");
    navBtnExitButton = nav->addButton("navBtnExit", "Выход");
    navBtnExitButton->OnClick = [this](Component*) { BtnCancel1Click(); };

    pnlSearch = page2->add<Panel>("pnlSearch");
    pnlSearch->setAlign(Align::Bottom);
    pnlSearch->setHeight(30);
    pnlSearch->setCaption("");
    edtIncrSearch = pnlSearch->add<Edit>("edtIncrSearch");
    edtIncrSearch->setBounds(8, 4, 220, 22);
    edtIncrSearch->OnChange = [this](Component*) { edtIncrSearchAfterChange(); };
    edtContextSearch = pnlSearch->add<Edit>("edtContextSearch");
    edtContextSearch->setBounds(240, 4, 220, 22);
    edtContextSearch->OnChange = [this](Component*) { edtContextSearchAfterChange(); };

    grd = page2->add<TqxDBGrid>("grd");
    grd->InitSetting();
    grd->setAlign(Align::Client);
    grd->SetReadOnly(true);
    grd->FieldIDName = "ID";
    grd->setDataSource(&dat);
    csInsertRecord = make<TqxInsertRecord>("csInsertRecord");
    csInsertRecord->Grid = grd;
    csInsertRecord->SetFieldId("ID");
    csInsertRecord->InsertPanel = pnlInsert;
    // Tells the marking helper that the user is typing a search, so that it can tell those keys
    // from its own.
    csInsertRecord->SearchRunning = [this] { return edtIncrSearch->focused() && !edtIncrSearch->text().empty(); };
    ppp = make<PopupMenu>("ppp");
    grd->setPopupMenu(ppp);
    grd->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const db::Value&, int& Index) {
        Index = csInsertRecord->GetMarkIconIndex(Row);
    };
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // The search gets the key first: a Backspace that shortens the search text must not also
        // act on the row marks.
        if (!SearchKeyDown(Key, Shift)) csInsertRecord->GridKeyDown(Key, Shift);
    };
    // A title click sorts the grid's own list; the rows follow it once the
    // click is through.
    grd->OnTitleClick = [this](Component*, GridColumn&) {
        // The posted call runs later, when the window may already be gone. The watch then yields
        // null and the call does nothing, where a captured this would dangle.
        Watch<TfrmWorkTimeSheetFrame> self(this);
        app().post([self] {
            if (TfrmWorkTimeSheetFrame* f = self.get()) f->InitQuery(false, f->CurrentRowId());
        });
    };
    // The letters typed in the grid are the search; a blank first marks.
    grd->OnKeyPress = [this](Component*, char32_t& Ch) { TypeIntoSearch(*edtIncrSearch, Ch); };

    // Installed once; InitQuery switches it on and off with setFiltered, depending on whether
    // there is a pattern.
    SheetQuery.setOnFilterRecord([this](db::DataSet& Rows) { return rowPasses(Rows); });

    OnShow = [this](Component*) { FormShow(); };
    OnCloseQuery = [this](Component*, bool& CanClose) {
        // The question is skipped when the data is already written, the sheet page is not up, the
        // window closes with Ok, the save button is hidden (as in read-only mode) or nothing has
        // changed.
        if (written_ || !SheetShowing() || modalResult() == mr::Ok || !BtnOk1->visible() || !SheetChanged()) return;
        const int answer = AnyDialog("Сохранение документа", "Сохранить изменения в табеле рабочего времени ?",
                                     "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)");
        if (answer == 1) {
            // "Да" closes the window only if the write succeeds; after a failure it stays open
            // with the edits still in the work table.
            CanClose = WriteData();
            written_ = CanClose;
        } else if (answer == 2) {
            setModalResult(mr::Cancel);
        } else {
            // The cancel answer, like any result other than 1 or 2, keeps the window open.
            CanClose = false;
        }
    };
    OnClose = [this](Component*, CloseAction& Action) {
        // Runs on every close, saved or not: the work table lives no longer than the window.
        DropLocalTable();
        // ReleaseLock says that this window has to give back the season's lock. It is cleared at
        // once so the lock is not released twice.
        if (ReleaseLock && MainShop) {
            MainShop->UnLockDoc(TSalaryWorkTimeSheet::SheetByDayLockName(IdSeason), 0);
            ReleaseLock = false;
        }
        Action = CloseAction::Free;
    };
}

TfrmWorkTimeSheetFrame::~TfrmWorkTimeSheetFrame() = default;

// Null when there is no shop or no salary module, so callers must test the result before using it.
TSalaryWorkTimeSheet* TfrmWorkTimeSheetFrame::SheetService() const {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    return salary ? salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
}

std::string TfrmWorkTimeSheetFrame::CaptionPrefix() const {
    return IsReadOnly ? "Просмотр данных табеля за период " : "Данные табеля за период ";
}

void TfrmWorkTimeSheetFrame::FormShow() {
    // Has to come first: DrawFirstPage needs SeasonDivisionList, and the caption needs the
    // season's name and note.
    InitSeasonQuery();
    DrawFirstPage();
    setCaption(CaptionPrefix() + SeasonName + (SeasonPrim.empty() ? std::string() : " (" + SeasonPrim + ")"));
    BtnOk1->setCaption("Продолжить");
    page1->setVisible(true);
    page2->setVisible(false);
    pages->setActivePage(page1);
    if (grdDivisionList->visible()) setActiveControl(grdDivisionList);
    // With the division list hidden there is nothing to choose, so the sheet opens without a press
    // of the button.
    if (!FirstPageAsks()) ShowSecondPage();
}

bool TfrmWorkTimeSheetFrame::InitSeasonQuery() {
    const TSelectedRows season =
        SelectRows(MainConnectionName, "select * from sl_SeasonList where Id = :Id", {{"Id", db::Value(IdSeason)}});
    // Without a row for IdSeason the season fields keep their earlier values.
    if (season.Empty()) return false;
    SeasonName = frameText(season.Field(0, "Name"));
    SeasonPrim = frameText(season.Field(0, "Prim"));
    SeasonDivisionList = frameText(season.Field(0, "DivisionList"));
    DateBegin = dateOf(season.Field(0, "DateBegin"));
    DateEnd = dateOf(season.Field(0, "DateEnd"));
    SeasonState = intOf(season.Field(0, "SeasonState"));
    return true;
}

void TfrmWorkTimeSheetFrame::DrawFirstPage() {
    // Starts with all the season's divisions chosen; the user then removes the ones not wanted.
    grdDivisionList->SetListId(Trim(SeasonDivisionList));
    // Only the period's divisions can be chosen.
    const std::string only = frameIdsDisjunction("Id", SeasonDivisionList);
    // For "3,7" the filter is "(Id=3 or Id=7) and Status >= 0". The brackets matter: "and" binds
    // tighter than "or", so without them the status test would apply to division 7 alone.
    grdDivisionList->FilterText = only.empty() ? std::string("Status >= 0") : "(" + only + ") and Status >= 0";
    const TSalaryWorkTimeSheet* sheet = SheetService();
    // Without the service the list is shown, so the user is asked by default.
    grdDivisionList->setVisible(!sheet || sheet->AskDivisionList);
}

// The list's visibility, set in DrawFirstPage, doubles as the answer, so this must be called after
// it.
bool TfrmWorkTimeSheetFrame::FirstPageAsks() const { return grdDivisionList->visible(); }

bool TfrmWorkTimeSheetFrame::SheetShowing() const { return page2->visible() && pages->activePage() == page2; }

// The order counts: the chosen divisions and the local database must be in place before
// BuildSheet, and the table must exist before InitQuery opens it.
void TfrmWorkTimeSheetFrame::ShowSecondPage() {
    if (IsReadOnly) {
        for (ToolButton* b : {navBtnInsertButton, navBtnDeleteButton, navBtnEditButton}) {
            b->setVisible(false);
            // Disabled as well as hidden, since the menu's shortcuts test both states before
            // running a button's handler.
            b->setEnabled(false);
        }
        BtnOk1->setVisible(false);
        BtnCancel1->setCaption("Выход");
        ApplyReadOnly();
    } else {
        BtnOk1->setCaption("Сохранить");
    }
    DivisionList = grdDivisionList->GetListId();
    page2->setVisible(true);
    pages->setActivePage(page2);
    page1->setVisible(false);
    // A search left from before would otherwise filter the freshly built rows.
    edtIncrSearch->setText("");
    edtContextSearch->setText("");
    local_ = FindLocalDatabase("DBTEMP");
    if (!local_) {
        ShowError("Нет рабочей папки локальных таблиц");
        return;
    }
    BuildSheet();
    // An empty name means no work table was created. The page stays up with the query closed, and
    // SheetShown is not called.
    if (LocalTableName.empty()) return;
    InitQuery(true);
    SheetShown();
    setActiveControl(grd);
}

// One button, two roles: on the first page it opens the sheet, on the second it saves and closes.
// A failed write leaves the window open.
void TfrmWorkTimeSheetFrame::BtnOk1Click() {
    if (!SheetShowing()) {
        ShowSecondPage();
        return;
    }
    if (!WriteData()) return;
    // Set before close(), so that OnCloseQuery does not ask about data that has just been saved.
    written_ = true;
    setModalResult(mr::Ok);
    close();
}

// Goes through OnCloseQuery, so unsaved changes are still asked about.
void TfrmWorkTimeSheetFrame::BtnCancel1Click() { close(); }

void TfrmWorkTimeSheetFrame::AddNavigatorItems() {
    ppp->add("-", 0, nullptr);
    for (const auto& [name, caption, key, button] :
         {std::tuple{"itemNavEdit", "Редактирование", "F4", navBtnEditButton},
          std::tuple{"itemNavInsert", "Добавление", "Ins", navBtnInsertButton},
          std::tuple{"itemNavDelete", "Удаление", "Del", navBtnDeleteButton},
          std::tuple{"itemNavFilterOff", "Снять фильтр", "Ctrl+F6", navBtnFilterOffButton},
          std::tuple{"itemNavPrint", "Печать", "Ctrl+F9", navBtnPrintButton},
          std::tuple{"itemNavPreview", "Отчеты", "F9", navBtnPreviewButton},
          std::tuple{"itemNavExit", "Выход", "Esc", navBtnExitButton}}) {
        // A copy of the button's pointer for the handler to keep, as the loop's tuples are gone by
        // the time the item is pressed.
        ToolButton* b = button;
        MenuItem* i = ppp->add(caption, textToShortCut(key), [b](Component*) {
            // The item runs the button's own handler, so key and button do the same. The handler
            // is looked up at the press, so one assigned after this call works too; a hidden or
            // disabled button makes its key do nothing.
            if (b->visible() && b->enabled() && b->OnClick) b->OnClick(b);
        });
        i->setName(name);
        NavItems.emplace_back(i, b);
    }
}

// Copies the buttons' present state to their menu items. The items do not follow the buttons by
// themselves, so call this after a button changes and before the menu is shown.
void TfrmWorkTimeSheetFrame::CheckNavItems() {
    for (auto& [item, button] : NavItems) {
        item->setVisible(button->visible());
        item->setEnabled(button->enabled());
    }
}

bool TfrmWorkTimeSheetFrame::CreateLocalTable(const std::string& Prefix, const std::string& Fields) {
    if (!local_) return false;
    try {
        // The user's id goes into the naming, or 0 when no user is known. Fields is pasted in as
        // SQL column definitions and must come from the program.
        LocalTableName = NewLocalWorkTableName(*local_, Prefix, MainShop && MainShop->User ? MainShop->User->UserId : 0);
        local_->execSql("CREATE TABLE \"" + LocalTableName + "\" (" + Fields + ")");
        return true;
    } catch (const std::exception& e) {
        ShowError(e.what());
        // The name was set before the statement failed. Clearing it tells ShowSecondPage,
        // InitQuery and DropLocalTable that there is no table.
        LocalTableName.clear();
        return false;
    }
}

void TfrmWorkTimeSheetFrame::DropLocalTable() {
    // The query is closed first, so that it does not hold the table while it is dropped. The
    // existence test lets a repeated call pass without an error.
    SheetQuery.close();
    if (local_ && !LocalTableName.empty() && local_->tableExists(LocalTableName)) local_->dropTable(LocalTableName);
}

// Gives the grid's sort list as, say, "TNUM DESC,FIO", the form that both WorkTimeSheetQuerySql
// and WorkTimeSheetSearchField take. A field with no grid column counts as ascending, and an empty
// list gives FIO.
std::string TfrmWorkTimeSheetFrame::SortText() const {
    std::string s;
    for (const std::string& f : grd->SortFieldList) {
        if (Trim(f).empty()) continue;
        const GridColumn* c = grd->ColumnByField(Trim(f));
        const bool descending = c && c->sortOrder() == SortOrder::Descending;
        s += (s.empty() ? "" : ",") + db::upperText(Trim(f)) + (descending ? " DESC" : "");
    }
    return s.empty() ? std::string("FIO") : s;
}

void TfrmWorkTimeSheetFrame::ShowSortMenu() {
    PopupMenu* menu = grd->SortMenu();
    if (!menu) return;
    const std::string current = grd->GetSortFieldName();
    const auto sortable = [](const GridColumn& C) { return C.visible(); };
    const auto checked = [&current](const std::string& F) { return db::equalsNoCase(F, current); };
    // The menu keeps this callback after the method returns, so it holds a watch and does nothing
    // once the window is gone.
    Watch<TfrmWorkTimeSheetFrame> self(this);
    const bool filled = TGridSortMenu::Fill(*menu, *grd, TGridSortMenu::Entries(*grd, sortable, checked),
                                            [self](const std::string& Field) {
                                                TfrmWorkTimeSheetFrame* f = self.get();
                                                if (!f) return;
                                                f->grd->SetSortFieldName(Field);
                                                f->InitQuery(false, f->CurrentRowId());
                                            });
    if (!filled) return;
    const Rect r = grd->bounds();
    menu->popup(r.left + 100, r.top + 100);
}

// Called for the rows while the filter is on. A missing or null field is compared as an empty
// text.
bool TfrmWorkTimeSheetFrame::rowPasses(db::DataSet& Rows) const {
    if (searchPattern_.empty()) return true;
    const db::Field* f = Rows.findField(searchField_);
    const std::string value = f && !f->isNull() ? Trim(f->asString()) : std::string();
    return db::likeMatch(db::upperText(value), searchPattern_);
}

// Brings the grid in line with the current sort and search. Reopen forces a fresh read when the
// table's contents changed but the statement did not; an Id above zero puts the cursor back on
// that row.
void TfrmWorkTimeSheetFrame::InitQuery(bool Reopen, int Id) {
    if (LocalTableName.empty() || !local_) return;
    const std::string sort = SortText();
    const std::string sql = WorkTimeSheetQuerySql(LocalTableName, sort);
    const std::string text = edtIncrSearch->text();
    // The search is matched over the rows read: the pattern never becomes
    // part of a statement, and Cyrillic letters fold as well as Latin ones.
    const std::string pattern = text.empty() ? std::string() : WorkTimeSheetSearchPattern(text, LikeSymbol);
    const std::string field = WorkTimeSheetSearchField(sort);
    navBtnFilterOffButton->setEnabled(!text.empty());
    // Typing "ив" leaves the statement alone but changes the pattern, so the rows are read again.
    // A call that changes nothing returns below and leaves the cursor where it is, without looking
    // for Id.
    const bool changed = sql != shownSql_ || pattern != searchPattern_ || field != searchField_;
    if (!changed && !Reopen && SheetQuery.active()) return;
    // Stored before the query opens, because rowPasses reads both members while the rows are being
    // filtered.
    searchPattern_ = pattern;
    searchField_ = field;
    shownSql_ = sql;
    SheetQuery.close();
    SheetQuery.SetDatabase(local_);
    SheetQuery.SetSqlText(sql);
    SheetQuery.setFiltered(!pattern.empty());
    SheetQuery.open();
    // Names the table and key column that edits go back to. With the two flags below, each posted
    // row is written to the work table at once; the real document waits for WriteData.
    SheetQuery.InitUpdateObjects(LocalTableName, "Id");
    SheetQuery.AutoApplyUpdatesOnPost = true;
    SheetQuery.AutoCommitUpdatesOnPost = true;
    if (Id > 0) SheetQuery.locate("ID", db::Value(Id));
}

void TfrmWorkTimeSheetFrame::ReopenSheet(int Id) { InitQuery(true, Id); }

void TfrmWorkTimeSheetFrame::edtIncrSearchAfterChange() {
    if (!SheetShowing()) return;
    // Passes the current row, so the cursor stays on the same employee's row if it still passes
    // the search.
    InitQuery(false, CurrentRowId());
}

void TfrmWorkTimeSheetFrame::edtContextSearchAfterChange() {
    const std::string text = edtContextSearch->text();
    // Emptying this box does not clear the search; navBtnFilterOff does that.
    if (text.empty()) return;
    // A leading LikeSymbol turns the search from "begins with" into "contains": with "%", typing
    // "ов" leads to the pattern "%ОВ%".
    edtIncrSearch->setText(LikeSymbol + text);
}

void TfrmWorkTimeSheetFrame::navBtnFilterOff() {
    edtContextSearch->setText("");
    edtIncrSearch->setText("");
    // Reopens even when no search was set, so the button also rereads the table.
    InitQuery(true, CurrentRowId());
}

// Backspace without modifiers shortens a running search. With no search text it is left to the
// caller, which hands it on to the row marking.
bool TfrmWorkTimeSheetFrame::SearchKeyDown(KeyCode& Key, ShiftState Shift) {
    const ShiftState keys = shift::keys(Shift);
    if (Key == vk::Back && keys == shift::None && !edtIncrSearch->text().empty()) {
        std::string text = edtIncrSearch->text();
        // The last letter with its continuation bytes.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();
        edtIncrSearch->setText(text);
        // Zeroing the key marks it as used, so the grid does not act on it as well.
        Key = 0;
        return true;
    }
    return false;
}

// Returns 0 when there is no current row; InitQuery takes that as "do not look for a row".
int TfrmWorkTimeSheetFrame::CurrentRowId() {
    if (!SheetQuery.active() || SheetQuery.isEmpty()) return 0;
    const db::Field* f = SheetQuery.findField("ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}
