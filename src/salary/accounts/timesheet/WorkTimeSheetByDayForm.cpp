/*
 * Shows a monthly work-time sheet as a grid with one row per employee record and one column per
 * day, and lets the user enter, clear, print and save its cells. The form keeps no sheet rules of
 * its own: handlers take the current row id and column field, pass them to the Sheet object, then
 * reopen the grid query and restore the focus. Sheet is created in DrawFirstPage, filled into a
 * local table in BuildSheet and hooked to scrolling in SheetShown, so handlers return early while
 * it is null. Field names steer most commands: the prefix D_ marks a day column and S_ a total
 * column. Edits collect in Sheet and enable the save button; WriteData stores them.
 */
#include "salary/accounts/timesheet/WorkTimeSheetByDayForm.h"

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "reports/ReportUserFunctions.h"
#include "trade/forms/ReportHotKeys.h"
#include "core/data/SelectRows.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/PASheetByDays.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "salary/accounts/timesheet/WorkTimeSheetWindows.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/Prompts.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The row panel: caption, field, format of a number ("" for a text).
struct RowPanelField {
    const char* Caption;
    const char* Field;
    int Decimals;  // -1 text; else the most decimals shown
    bool Fixed2;   // at least two decimals
};
// The order here fixes both the layout and the index into RowEdits, which the constructor fills in
// the same order. A new entry also needs its own branch in Q_SheetAfterScroll, or its box stays
// blank.
constexpr RowPanelField kRowPanel[] = {
    {"Подразделение", "NDivision", -1, false},   {"Должность", "NPost", -1, false},
    {"График", "NWTNorm", -1, false},            {"Статус сотрудника", "NWStatus", -1, false},
    {"Категория оплаты", "NPayCat", -1, false},  {"По графику дней:", "WTNormDay", 3, false},
    {"По графику часов:", "WTNormHour", 3, false}, {"Оклад", "Rate", 4, true},
    {"Тарифная ставка", "Tariff", 4, true},
};

// Rounds half away from zero, then pads the text when Fixed2 asks for two decimals. With Fixed2,
// "12" becomes "12.00", and "12.5" has one digit after the dot, so one zero is added to give
// "12.50"; "12.3456" is left as it is. Not meant for the entries with Decimals -1, which are plain
// texts.
std::string numberText(Currency V, int Decimals, bool Fixed2) {
    std::string s = V.rounded(Decimals, RoundingRule::HalfAwayFromZero).toString();
    if (!Fixed2) return s;
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return s + ".00";
    if (s.size() - dot - 1 < 2) s += std::string(2 - (s.size() - dot - 1), '0');
    return s;
}

} // namespace

// Builds the whole window before any sheet exists: buttons, the cell painter, two bottom panels,
// the popup commands and the status bar. Callbacks made here can run before DrawFirstPage, which
// is why they test Sheet.
TfrmWorkTimeSheetByDay::TfrmWorkTimeSheetByDay(Component* owner) : TfrmWorkTimeSheetFrame(owner) {
    btnSave = nav->addButton("btnSave", "Сохранить");
    btnSave->setHint("Сохранить изменения в табеле");
    btnSave->setVisible(false);
    btn1_31 = nav->addButton("btn1_31", "1-31");
    btnItog = nav->addButton("btnItog", "Итоги");
    // Both are toggles that start pressed, so days and totals are both drawn at first. A click
    // only redraws the columns from the state of the two buttons; the data is not read again.
    for (ToolButton* b : {btn1_31, btnItog}) {
        b->setStyle(ToolButton::Style::Check);
        b->setDown(true);
        b->OnClick = [this](Component*) { DrawColumns(); };
    }
    navBtnDeleteButton->OnClick = [this](Component*) { navBtnDelete(); };
    navBtnPreviewButton->OnClick = [this](Component*) { navBtnPreview(); };
    SpeedButton1 = nav->addButton("SpeedButton1", "Настройка цветов");
    SpeedButton1->OnClick = [this](Component*) { SpeedButton1Click(); };
    // Colours day cells. The look is asked for by the ID of the row being painted, not of the
    // current row, because the painter runs for every visible row.
    grd->OnOutCellPainter = [this](int Row, GridColumn*, const std::string& FieldName, const db::Value&,
                                   CellStyle& Style, bool& Done) {
        if (!Sheet || UpperCaseRus(FieldName).rfind("D_", 0) != 0) return;
        // Grid rows are mapped to data rows here; a negative result means there is no record
        // behind the painted row.
        const int d = grd->dataRow(Row);
        const int id = SheetQuery.fieldIndex("ID");
        if (d < 0 || id < 0) return;
        const db::Value v = SheetQuery.displayValue(d, id);
        const TDayCellLook look =
            Sheet->CellLook(v.isEmpty() ? 0 : int(v.asInt64()), UpperCaseRus(FieldName), Style.selected);
        // A colour of -1 means "leave the grid's own colour". Other negative numbers are still
        // passed on as colours, hence the two-part test instead of a plain check for below zero.
        if (look.Background >= 0 || look.Background < -1) Style.background = Color(look.Background);
        if (look.FontColor >= 0 || look.FontColor < -1) Style.font.color = Color(look.FontColor);
        Style.font.italic = Style.font.italic || look.Italic;
        Style.font.bold = Style.font.bold || look.Bold;
        // The cell counts as painted when at least one attribute was given; otherwise the grid is
        // told that nothing was done.
        Done = look.Background != -1 || look.FontColor != -1 || look.Italic || look.Bold;
    };

    pnlRow = page2->add<Panel>("pnlRow");
    pnlRow->setAlign(Align::Bottom);
    pnlRow->setHeight(84);
    pnlRow->setCaption("");
    int i = 0;
    for (const RowPanelField& f : kRowPanel) {
        // Three fields per line, filled left to right. The fifth field has i = 4, so x = 8 + 1 *
        // 290 = 298 and y = 4 + 1 * 26 = 30.
        const int x = 8 + (i % 3) * 290, y = 4 + (i / 3) * 26;
        Label* l = pnlRow->add<Label>(std::string("lbl") + f.Field);
        l->setCaption(f.Caption);
        l->setBounds(x, y + 3, 120, 18);
        Edit* e = pnlRow->add<Edit>(std::string("edt") + f.Field);
        e->setReadOnly(true);
        e->setBounds(x + 124, y, 160, 22);
        // Position i in RowEdits must stay equal to position i in kRowPanel; Q_SheetAfterScroll
        // pairs them by index.
        RowEdits.push_back(e);
        ++i;
    }

    // Adds a popup item with its shortcut and binds it to a member function. Do is captured by
    // value, since the parameter is gone by the time the item is clicked.
    const auto command = [this](const char* Name, const char* Caption, const char* Key, void (TfrmWorkTimeSheetByDay::*Do)()) {
        MenuItem* m = ppp->add(Caption, textToShortCut(Key), [this, Do](Component*) { (this->*Do)(); });
        m->setName(Name);
        return m;
    };
    itemEnter = command("itemEnter", "Ввод данных табеля", "Enter", &TfrmWorkTimeSheetByDay::itemEnterClick);
    itemShiftEnter =
        command("itemShiftEnter", "Ввод рабочих часов", "Shift+Enter", &TfrmWorkTimeSheetByDay::itemShiftEnterClick);
    itemWork = command("itemWork", "Проставить рабочие дни из графика", "Ctrl+8", &TfrmWorkTimeSheetByDay::itemWorkClick);
    itemDeleteByRow = command("itemDeleteByRow", "Очистить данные по строке", "Ctrl+Del",
                              &TfrmWorkTimeSheetByDay::itemDeleteByRowClick);
    itemBackSpace =
        command("itemBackSpace", "Удалить текущее начисление", "BkSp", &TfrmWorkTimeSheetByDay::itemBackSpaceClick);
    itemByDays = command("itemByDays", "Дни/ часы", "Ctrl+D", &TfrmWorkTimeSheetByDay::itemByDaysClick);
    navBtnInsertButton->OnClick = [this](Component*) { navBtnInsert(); };
    nf = make<TNumberForm>("nf");
    ppp->add("-")->setName("N1");
    Panel5 = page2->add<Panel>("Panel5");
    Panel5->setAlign(Align::Bottom);
    Panel5->setHeight(52);
    Panel5->setCaption("");
    // The boxes of the cell panel start hidden; grdColEnter shows those that have something to say
    // about the focused cell.
    const auto edit = [this](const char* Name, int X, int Y, int W) {
        Edit* e = Panel5->add<Edit>(Name);
        e->setReadOnly(true);
        e->setBounds(X, Y, W, 22);
        e->setVisible(false);
        return e;
    };
    Edit6 = edit("Edit6", 8, 2, 140);
    edtPeriod = edit("edtPeriod", 152, 2, 220);
    edtTimeName = edit("edtTimeName", 376, 2, 60);
    edtTimeName->setText("Время");
    edtTime = edit("edtTime", 440, 2, 300);
    Edit12 = edit("Edit12", 8, 26, 110);
    edtInOutName = edit("edtInOutName", 122, 26, 250);
    edtSummaName = edit("edtSummaName", 376, 26, 110);
    edtSumma = edit("edtSumma", 490, 26, 90);
    edtPercentName = edit("edtPercentName", 584, 26, 90);
    edtPercent = edit("edtPercent", 678, 26, 70);
    btnROInfo = Panel5->add<Button>("btnROInfo");
    btnROInfo->setCaption("?");
    btnROInfo->setBounds(752, 2, 24, 22);
    btnROInfo->setVisible(false);
    btnROInfo->OnClick = [this](Component*) { btnROInfoClick(); };
    grd->OnColumnEnter = [this](Component*) { grdColEnter(); };

    N3 = ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); });
    N3->setName("N3");
    // The sheet's cells are entered by its own commands: the navigator has
    // no edit button here.
    navBtnEditButton->setVisible(false);
    navBtnEditButton->setEnabled(false);
    AddNavigatorItems();
    // The navigator items are brought up to date each time the popup is about to open.
    ppp->OnPopup = [this](Component*) { CheckNavItems(); };
    StatusBar = page2->add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->SourcePopupMenu = ppp;
}

// The installed function captures this form, so it has to be removed before the form dies. A
// window that never installed one, such as a read-only one, leaves the shared slot alone.
TfrmWorkTimeSheetByDay::~TfrmWorkTimeSheetByDay() {
    if (writerInstalled_) OpenTimeSheetByDays() = nullptr;
}

// Creates Sheet, on which the rest of the window depends, and adds the menu parts that need salary
// settings: report hot keys and quick-entry items. Without a shop or its salary part Sheet stays
// null and the form remains inert.
void TfrmWorkTimeSheetByDay::DrawFirstPage() {
    TfrmWorkTimeSheetFrame::DrawFirstPage();
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    if (!salary) return;
    Sheet = std::make_unique<TWorkTimeSheetByDay>(*salary, nullptr, IdSeason, IsReadOnly, TablePrefix);
    Sheet->InitSeasonQuery();
    Sheet->ReadColorSetting();
    Sheet->CacheLetterKey();
    // The caption of the day toggle comes from the sheet and replaces the "1-31" set in the
    // constructor.
    btn1_31->setCaption(Sheet->DaysCaption());
    // The print forms of the sheet's report section, with their hot keys.
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { OnPreviewReportClick(StrToIntSafe(Id)); };
    AddReportHotKeys(*MainShop, ppp, "", salary->IdReportWTSheet, false, host);
    // The quick-entry submenu, third in the popup.
    for (const TQuickEntryItem& q : Sheet->QuickEntryItems) {
        if (!IO_Parent) {
            // The submenu is created on the first quick-entry item, so an empty list adds no
            // submenu. It goes right after itemShiftEnter: if that is at index 1, the submenu gets
            // index 2. Should the item not be found, the position would pass the end and is cut to
            // the item count.
            const auto& all = ppp->items().items();
            const int at = int(std::find(all.begin(), all.end(), itemShiftEnter) - all.begin()) + 1;
            IO_Parent = ppp->items().insert(std::min(at, ppp->items().count()), "Быстрый ввод данных");
            IO_Parent->setName("IO_Parent");
        }
        // The name is copied because the handler outlives this loop; LetterClick later uses it to
        // tell which entry was chosen.
        const std::string name = q.Name;
        MenuItem* item = IO_Parent->add(q.Caption, q.Key, [this, name](Component*) { LetterClick(name); });
        item->setName(name);
    }
}

// Loads the sheet into a local table and draws the columns. The caches are filled first, then the
// table is created from the sheet's field list, and only then is data read into it. On an
// exception the message is shown, the table is dropped and its name cleared, and no columns are
// drawn.
void TfrmWorkTimeSheetByDay::BuildSheet() {
    if (!Sheet) return;
    Sheet->DivisionList = DivisionList;
    Sheet->SetLocal(Local());
    Watch<TfrmWorkTimeSheetByDay> self(this);
    try {
        Sheet->CacheOffWorkList();
        Sheet->CacheSheetColumnList();
        Sheet->CacheInOutList();
        // Without the local table there is nothing to read into, so the build stops here.
        if (!CreateLocalTable("slwts_", Sheet->LocalTableFields())) return;
        Sheet->UseLocalTable(LocalTableName);
        TProgressForm progress;
        progress.Caption = "Чтение данных в табель";
        progress.Show();
        std::vector<std::string> lines;
        // The progress window takes the full list of lines each time, so earlier lines are kept
        // and the new one is appended.
        Sheet->ReadData([&](const std::string& Line) {
            lines.push_back(Line);
            progress.SetLines(lines);
            progress.UpdateText();
        });
        progress.Close();
    } catch (const std::exception& e) {
        ShowError(e.what());
        DropLocalTable();
        LocalTableName.clear();
        return;
    }
    DrawColumns();
}

// Connects the shown sheet to the window. The scroll handler is also called once directly, so the
// panels are filled for the first row without waiting for a move.
void TfrmWorkTimeSheetByDay::SheetShown() {
    SheetQuery.afterScroll = [this](db::DataSet&) { Q_SheetAfterScroll(); };
    Q_SheetAfterScroll();
    CheckNavItems();
    StatusBar->ShowShortcuts();
    SetIsSheetChanged(false);
    if (!IsReadOnly) {
        // Reports put days into the sheet while it is open.
        OpenTimeSheetByDays() = [this](const TTimeSheetDay& Day) { SetTimeInSheet(Day); };
        // Remembered so that the destructor knows this window has a writer to remove.
        writerInstalled_ = true;
    }
    if (Sheet && !Sheet->ReadErrors.empty()) ShowInfoMemo(Sheet->ReadErrors, "Ошибки при чтении данных в табель");
}

// Rebuilds the columns from the two toggle buttons. The fixed count is set to 0 before the columns
// are created and to 3 afterwards, which keeps the first three columns in place while the days
// scroll.
void TfrmWorkTimeSheetByDay::DrawColumns() {
    if (!Sheet) return;
    grd->ClearColumns();
    grd->SetFixedColumn(0);
    for (const TDaySheetColumn& c : Sheet->DrawColumns(btn1_31->down(), btnItog->down())) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.Field);
        col->setTitle(c.Title);
        col->setWidth(c.Width);
        col->setTitleAlignment(Alignment::Center);
    }
    grd->SetFixedColumn(3);
}

// Returns the field in upper case, so the prefix tests for D_ and S_ work however the column
// spells it. With no selected column the result is empty and fails both tests.
std::string TfrmWorkTimeSheetByDay::CurrentField() const {
    const GridColumn* c = grd->selectedColumn();
    return c ? UpperCaseRus(c->fieldName()) : std::string();
}

// Refreshes the row panel for the current record, then the cell panel. When the row is not found
// the boxes are blanked, so nothing from the previous row remains.
void TfrmWorkTimeSheetByDay::Q_SheetAfterScroll() {
    const int id = CurrentRowId();
    const TDaySheetRow* row = Sheet ? Sheet->FindRow(id) : nullptr;
    for (size_t i = 0; i < RowEdits.size(); ++i) {
        const RowPanelField& f = kRowPanel[i];
        std::string text;
        if (row) {
            const std::string field = f.Field;
            if (field == "NDivision") text = row->NDivision;
            else if (field == "NPost") text = row->NPost;
            else if (field == "NWTNorm") text = row->NWTNorm;
            else if (field == "NWStatus") text = row->NWStatus;
            else if (field == "NPayCat") text = row->NPayCat;
            else if (field == "WTNormDay") text = numberText(row->WTNormDay, f.Decimals, f.Fixed2);
            else if (field == "WTNormHour") text = numberText(row->WTNormHour, f.Decimals, f.Fixed2);
            else if (field == "Rate") text = numberText(row->Rate, f.Decimals, f.Fixed2);
            else if (field == "Tariff") text = numberText(row->Tariff, f.Decimals, f.Fixed2);
        }
        RowEdits[i]->setText(text);
    }
    // Moving to another row also changes the focused cell, though the column stays the same.
    grdColEnter();
}

// Fills the cell panel for the focused row and column. Without a sheet the info is empty, so boxes
// with empty text are hidden.
void TfrmWorkTimeSheetByDay::grdColEnter() {
    const std::string field = CurrentField();
    const TDayCellInfo info = Sheet ? Sheet->CellInfo(CurrentRowId(), field) : TDayCellInfo();
    const auto show = [](Edit* E, const std::string& Text) {
        E->setText(Text);
        E->setVisible(!Text.empty());
    };
    show(Edit6, info.Schedule);
    show(edtPeriod, info.Period);
    show(edtTime, info.Time);
    edtTimeName->setVisible(!info.Time.empty());
    show(Edit12, info.KindCaption);
    show(edtInOutName, info.KindName);
    show(edtSummaName, info.SummaCaption);
    // The amount's visibility follows its caption and not its own text, so an amount that applies
    // but has no value still shows as an empty box. The percent below works the same way.
    edtSumma->setText(info.Summa);
    edtSumma->setVisible(!info.SummaCaption.empty());
    show(edtPercentName, info.PercentCaption);
    edtPercent->setText(info.Percent);
    edtPercent->setVisible(!info.PercentCaption.empty());
    btnROInfo->setVisible(info.ReadOnlyInfo);
    // Typing in a day column starts no search.
    edtIncrSearch->setVisible(field.rfind("D_", 0) != 0);
}

void TfrmWorkTimeSheetByDay::btnROInfoClick() {
    if (!Sheet) return;
    const std::string text = Sheet->ReadOnlyInfo(CurrentRowId(), CurrentField());
    if (!text.empty()) ShowInfo(text);
}

// Reopens the query on the given row and steps one column to the right, so a run of days can be
// keyed in quickly. The column is read first because reopening may move the focus. In a grid of 40
// columns the step from 38 goes to 39, and from 39 it stays at 39.
void TfrmWorkTimeSheetByDay::refreshAndMoveRight(int RowId) {
    const int column = grd->focusedColumn();
    ReopenSheet(RowId);
    grd->setFocusedColumn(std::min(column + 1, grd->ColumnCount() - 1));
    Q_SheetAfterScroll();
}

// Clears the focused day. A refusal with a reason shows a warning and leaves the focus where it
// is; otherwise the focus moves right even when the cell had nothing to clear, but the sheet is
// then not marked as changed.
void TfrmWorkTimeSheetByDay::navBtnDelete() {
    if (!Sheet || IsReadOnly) return;
    const std::string field = CurrentField();
    if (field.rfind("D_", 0) != 0) return;
    const int id = CurrentRowId();
    std::string reason;
    const bool cleared = Sheet->DeleteDay(id, field, reason);
    if (!reason.empty()) {
        ShowWarning("Запрещено редактировать: " + reason);
        return;
    }
    if (cleared) SetIsSheetChanged(true);
    refreshAndMoveRight(id);
}

// Applies a quick-entry item to the focused day. The save state is taken from the sheet's own
// flag, so an entry that changed nothing does not by itself enable saving.
void TfrmWorkTimeSheetByDay::LetterClick(const std::string& ItemName) {
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const int id = CurrentRowId();
    const std::string field = CurrentField();
    if (id <= 0 || field.rfind("D_", 0) != 0) return;
    Sheet->LetterClick(id, field, ItemName);
    SetIsSheetChanged(Sheet->IsSheetChanged);
    refreshAndMoveRight(id);
}

// Items are disabled as well as hidden. The "Дни/ часы" command is left out on purpose of this
// list: itemByDaysClick works in a read-only sheet too, passing the state on and storing nothing.
void TfrmWorkTimeSheetByDay::ApplyReadOnly() {
    for (MenuItem* m : {itemEnter, itemShiftEnter, itemWork, itemDeleteByRow, itemBackSpace}) {
        m->setVisible(!IsReadOnly);
        m->setEnabled(!IsReadOnly);
    }
}

// Like refreshAndMoveRight, but keeps the focused column. The panels are refreshed last, once both
// row and column are settled.
void TfrmWorkTimeSheetByDay::refreshStay(int RowId) {
    const int column = grd->focusedColumn();
    ReopenSheet(RowId);
    grd->setFocusedColumn(column);
    Q_SheetAfterScroll();
}

// Turns a sheet's refusal into a message and tells the caller to stop. A refusal without text
// still returns true, so the command ends silently.
bool TfrmWorkTimeSheetByDay::refused(TCellRefusal Refusal, const std::string& Text) {
    if (Refusal == TCellRefusal::None) return false;
    if (Text.empty()) return true;
    if (Refusal == TCellRefusal::Warning)
        ShowWarning(Text);
    else
        ShowInfo(Text);
    return true;
}

// The entry card is created on first use and then reused. It keeps the state of the previous
// entry, so itemEnterClick has to set each value it relies on before showing it.
TfrmPersonalAccountKart& TfrmWorkTimeSheetByDay::card() {
    if (!EntryCard) {
        EntryCard = make<TfrmPersonalAccountKart>("frmPersonalAccountKart");
        EntryCard->created();
    }
    return *EntryCard;
}

// Adds a record based on the current row and moves to it; a result of zero or less means that no
// row was added and the grid stays as it is.
void TfrmWorkTimeSheetByDay::navBtnInsert() {
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const int id = Sheet->AppendRecord(CurrentRowId());
    if (id > 0) refreshStay(id);
}

// Enters or edits the accrual in a day cell through the card. The sheet describes the cell in old,
// the card is loaded from it, and after OK a new entry is read back and passed with old to
// ApplyEntry, which thus has both states.
void TfrmWorkTimeSheetByDay::itemEnterClick() {
    Q_SheetAfterScroll();
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const std::string field = CurrentField();
    const int row = CurrentRowId();
    if (row <= 0 || field.rfind("D_", 0) != 0) return;
    TDayEntry old;
    std::string text;
    if (refused(Sheet->EntryOfCell(row, field, old, text), text)) return;
    const TDaySheetRow* r = Sheet->FindRow(row);
    // The same column id is needed in two forms: c goes into filters, and key, such as "S_12" for
    // id 12, looks up the sheet's column tables.
    const std::string c = std::to_string(old.IdSheetColumn), key = "S_" + c;
    TfrmPersonalAccountKart& k = card();
    k.EntryDataSet = nullptr;
    k.ValidityDate = Sheet->DateBegin;
    k.DayList.clear();
    for (const auto& [date, hours] : old.DayList) k.DayList.push_back(date + "=" + hours);
    k.btnDayHour->setVisible(true);
    // The derived columns are not entered here.
    std::string filter = "Status >=0  and Id <> " + std::to_string(Sheet->WorkHourSheetColumn) + " and Id <> " +
                         std::to_string(Sheet->WorkDaySheetColumn);
    // Turns each id list into an exclusion. "5, 7" gives " and not (Id = 5 or Id = 7)"; entries
    // that are not positive numbers are skipped, and a list with no usable id adds no condition,
    // which keeps the filter from ending in empty brackets.
    for (const std::string& list : {Sheet->NightSheetColumnList, Sheet->OutWorkSheetColumnList}) {
        std::string ids;
        for (const std::string& id : SplitText(list, ','))
            if (const int n = StrToIntSafe(Trim(id)); n > 0) ids += (ids.empty() ? "" : " or ") + std::string("Id = ") + std::to_string(n);
        if (!ids.empty()) filter += " and not (" + ids + ")";
    }
    if (k.pnlSheetColumn->FilterText() != filter) k.pnlSheetColumn->SetFilterText(filter);
    k.pnlSheetColumn->setVisible(true);
    std::string shortName;
    for (const auto& [f, name] : Sheet->SheetColumns)
        if (f == key) shortName = name;
    k.setCaption("Ввод данных табеля <" + shortName + ">");
    k.pnlTNum->setVisible(true);
    k.pnlTNum->SetIdValue(r ? r->IdEmployeeKart : 0);
    k.pnlTNum->SetEnabled(false);
    const std::string ioFilter = "Status >= 0 and IdSheetColumn = " + c;
    if (k.pnlIO->FilterText() != ioFilter) k.pnlIO->SetFilterText(ioFilter);
    const int let = StrToIntSafe(Sheet->ColumnLetWithoutIO.count(key) ? Sheet->ColumnLetWithoutIO.at(key) : "");
    // The setting has three steps: 0 demands an accrual kind, 1 lets the user leave it out, and 2
    // or more hides the kind panel altogether while still allowing entry without it.
    k.AllowWithoutIO = let > 0;
    k.pnlIO->setVisible(let < 2);
    k.SetSheetVisible(true);
    // Compared before the new id is stored in the next statement; swapping the two would make the
    // test never true.
    if (k.FixedSheetColumnId != old.IdSheetColumn) k.pnlIO->setTabStop(true);
    k.FixedSheetColumnId = old.IdSheetColumn;
    // Both lookups are prepared after their filters are set and before ids are put into them.
    k.pnlSheetColumn->PrepareQueries();
    k.pnlIO->PrepareQueries();
    k.pnlIO->SetIdValue(old.IdInOut);
    k.pnlSheetColumn->SetIdValue(old.IdSheetColumn);
    k.DrawTypeOfSheet(StrToIntSafe(Sheet->ColumnTypes.count(key) ? Sheet->ColumnTypes.at(key) : ""));
    k.DayListDateBegin = k.DayListDateEnd = TDateTime();
    k.edtDate1->SetDate(Variant(old.DateBegin));
    k.edtDate2->SetDate(Variant(old.DateEnd));
    // TypeOfTime counts from 1 and the list from 0. A value of 0 becomes index -1, no selection,
    // and reading it back with + 1 returns 0.
    k.cmbTypeOfSheet->setItemIndex(old.TypeOfTime - 1);
    k.edtSheetTime->SetExact(old.Time);
    k.edtSumma->SetExact(old.Summa);
    k.edtPercent->SetExact(old.Percent);
    k.edtPercent1->SetExact(old.Percent1);
    if (old.IsNew)
        k.CorrectDayList();
    else
        k.edtDateCalc->SetDate(old.DateCalc.empty() ? Variant::null() : Variant(StrToDateSafe(old.DateCalc)));
    k.RefreshForm();
    k.CalculateDayHourCount();
    // The form may be destroyed while the modal window is open, so self is tested before any
    // member is touched again.
    Watch<TfrmWorkTimeSheetByDay> self(this);
    if (k.showModal() != mr::Ok || !self) return;
    TDayEntry entry;
    entry.IdSheetColumn = k.pnlSheetColumn->IdValue();
    // A hidden kind panel may still hold an id, so its value counts only when the panel is
    // visible.
    entry.IdInOut = k.pnlIO->visible() && k.pnlIO->IdValue() > 0 ? k.pnlIO->IdValue() : 0;
    for (const std::string& line : k.DayList)
        if (const size_t eq = line.find('='); eq != std::string::npos) entry.DayList[line.substr(0, eq)] = line.substr(eq + 1);
    // An empty date gives a default TDateTime; otherwise the time of day is cut off.
    const auto date = [](TEditDate* E) {
        const Variant v = E->GetDate();
        return v.isNull() || v.isEmpty() ? TDateTime() : v.asDateTime().datePart();
    };
    entry.DateBegin = date(k.edtDate1);
    entry.DateEnd = date(k.edtDate2);
    entry.TypeOfTime = k.cmbTypeOfSheet->itemIndex() + 1;
    entry.Time = k.edtSheetTime->Exact();
    entry.Summa = k.edtSumma->Exact();
    entry.Percent = k.edtPercent->Exact();
    entry.Percent1 = k.edtPercent1->Exact();
    entry.DateCalc = k.edtDateCalc->text();
    // Text without a single digit holds no date, for example just separators, and is stored as
    // empty.
    if (Trim(entry.DateCalc).find_first_of("0123456789") == std::string::npos) entry.DateCalc.clear();
    // The entry may land in another row; its id is then returned and the focus follows it. With
    // zero or less the focus stays on the original row.
    const int to = Sheet->ApplyEntry(row, old, entry);
    SetIsSheetChanged(Sheet->IsSheetChanged);
    refreshStay(to > 0 ? to : row);
}

// Enters worked hours for a day in one of two ways: a configured input form when night hours are
// in use, or a small number popup at the cell. Either way the numbers go to SetWorkHours, and the
// sheet is marked as changed when that accepts them.
void TfrmWorkTimeSheetByDay::itemShiftEnterClick() {
    Q_SheetAfterScroll();
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const std::string field = CurrentField();
    const int row = CurrentRowId();
    if (row <= 0 || field.rfind("D_", 0) != 0) return;
    Currency h, n, o;
    std::string text;
    if (refused(Sheet->WorkHoursOfCell(row, field, h, n, o, text), text)) return;
    Watch<TfrmWorkTimeSheetByDay> self(this);
    if (Sheet->UseNightHours) {
        // Hours with night and off-work hours go through the input form.
        if (OffWorkInputId < 0) {
            // The form id is looked up once per window. A negative value means not asked yet, and
            // 0 means asked but not defined, so the query is not repeated.
            const db::Value v =
                SelectOneValue(MainConnectionName, "select Id from DefineSprInAnyTable where TableName='OFFWORKINPUT'");
            OffWorkInputId = v.isEmpty() ? 0 : int(v.asInt64());
        }
        if (OffWorkInputId < 1) {
            ShowError("Не найдено определение формы ввода <OFFWORKINPUT>");
            return;
        }
        MainShop->SetConst("Form.Caption", Variant("Ввод данных табеля"));
        MainShop->SetConst("TypeOff", Variant(0));
        MainShop->SetConst("TypeOff.Visible", Variant(false));
        MainShop->SetConst("nHour", Variant(h.toDouble()));
        MainShop->SetConst("NHourNight", Variant(n.toDouble()));
        MainShop->SetConst("NHourOutWork", Variant(o.toDouble()));
        // Values travel to and from the input form through shop constants. IsSaved is reset to 0
        // first, so a 1 left from an earlier entry cannot pass for a confirmation when the user
        // cancels.
        MainShop->SetConst("IsSaved", Variant(0));
        SalaryAccountsScreen().ShowInputForm("OffWorkInput", OffWorkInputId);
        if (!self || MainShop->GetConst("IsSaved").asIntOr() != 1) return;
        const auto number = [](const char* Name) {
            // Constants hold doubles; rounding to four places removes binary noise, so 7.99999999
            // is stored as 8.
            return Currency::fromDouble(MainShop->GetConst(Name).asDouble()).rounded(4, RoundingRule::HalfAwayFromZero);
        };
        if (!Sheet->SetWorkHours(row, field, number("nHour"), number("NHourNight"), number("NHourOutWork"))) return;
        SetIsSheetChanged(true);
        refreshStay(row);
        return;
    }
    // Over the cell: right edge 5 pixels past it, top 10 pixels below its top.
    const Rect cell = grd->cellRect(grd->focusedRow(), grd->focusedColumn());
    // The popup is placed in screen coordinates, so the cell's corner is converted first.
    const Point at = grd->clientToScreen(Point{cell.right() + 5, cell.top + 10});
    nf->Edit->SetDecimalCount(2);
    nf->Value = h.toDouble();
    // Subtracting the width puts the popup's right edge at the computed point: with at.x = 305 and
    // a width of 120 the left edge is 185.
    NumberPopupLeft = at.x - nf->PopupForm->width();
    NumberPopupTop = at.y;
    nf->PopupForm->setLeft(NumberPopupLeft);
    nf->PopupForm->setTop(NumberPopupTop);
    const bool ok = nf->Execute() == mr::Ok;
    if (!self || !ok) return;
    // This way has no night or off-work input, so those two are passed as default values.
    if (!Sheet->SetWorkHours(row, field, Currency::fromDouble(nf->Value).rounded(4, RoundingRule::HalfAwayFromZero), {}, {}))
        return;
    SetIsSheetChanged(true);
    refreshStay(row);
}

// Removes the current accrual of a day and stays on the cell. When nothing was cleared, neither
// the save state nor the grid is touched.
void TfrmWorkTimeSheetByDay::itemBackSpaceClick() {
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const std::string field = CurrentField();
    const int row = CurrentRowId();
    if (row <= 0 || field.rfind("D_", 0) != 0) return;
    std::string reason;
    const bool cleared = Sheet->BackSpace(row, field, reason);
    if (!reason.empty()) {
        ShowWarning("Запрещено редактировать: " + reason);
        return;
    }
    if (!cleared) return;
    SetIsSheetChanged(true);
    refreshStay(row);
}

// Fills working days from the schedule for the marked rows, or for the current row when none is
// marked. Marks hold row ids as text. The focus returns to the current row in both cases.
void TfrmWorkTimeSheetByDay::itemWorkClick() {
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const int row = CurrentRowId();
    if (csInsertRecord->GetMarkedCount() == 0) {
        Sheet->FillWorkDaysOfRow(row);
    } else {
        for (const std::string& mark : csInsertRecord->Marks()) Sheet->FillWorkDaysOfRow(StrToIntSafe(mark));
    }
    SetIsSheetChanged(true);
    refreshStay(row);
}

// Publishes the marked rows and the current row's ids as report variables, then opens the report.
// With no current row the ids are 0, so values from an earlier report do not linger.
void TfrmWorkTimeSheetByDay::OnPreviewReportClick(int IdReport) {
    if (!MainShop || !Sheet) return;
    MainShop->FillInsertDoc("sl_WorkTimeSheet", csInsertRecord->Marks());
    const TDaySheetRow* r = Sheet->FindRow(CurrentRowId());
    const std::string field = CurrentField();
    TReportVariables& v = ReportVariables();
    // A total column passes its id, so S_12 gives 12; in any other column the variable is 0.
    v.Set("IdSheetColumn", Variant(field.rfind("S_", 0) == 0 ? StrToIntSafe(field.substr(2)) : 0));
    v.Set("TableName", Variant(std::string("sl_WorkTimeSheet")));
    v.Set("LocalTableName", Variant(LocalTableName));
    v.Set("IdEmpKartBySeason", Variant(r ? r->IdEmpKartBySeason : 0));
    v.Set("IdEmployee", Variant(r ? r->IdEmployee : 0));
    v.Set("IdEmployeeKart", Variant(r ? r->IdEmployeeKart : 0));
    v.Set("IdSeason", Variant(IdSeason));
    v.Set("DateBeginSeason", Variant(Sheet->DateBegin));
    v.Set("DateEndSeason", Variant(Sheet->DateEnd));
    v.Set("IdPersonalAccount", Variant(r ? r->Id : 0));
    v.Set("IsReadOnly", Variant(IsReadOnly));
    v.Set("IsInArchive", Variant(UpperCaseRus(TablePrefix) == "ARC" ? 1 : 0));
    PreviewReportById(IdReport);
}

// Prints with the default report of the salary settings, through the same path as the hot-key
// reports.
void TfrmWorkTimeSheetByDay::navBtnPreview() {
    if (TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr) OnPreviewReportClick(salary->IdReportWTSheet);
}

// Called through OpenTimeSheetByDays to put a day into the current row. A rejected day may come
// without a warning and is then dropped quietly.
void TfrmWorkTimeSheetByDay::SetTimeInSheet(const TTimeSheetDay& Day) {
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const int row = CurrentRowId();
    std::string warning;
    if (!Sheet->SetTimeInSheet(row, Day, warning)) {
        if (!warning.empty()) ShowWarning(warning);
        return;
    }
    SetIsSheetChanged(true);
    refreshStay(row);
}

// Edits the sheet's colour settings. The settings group is switched for the time of the editor
// only, and both the normal and the exception path set it back to 0, because the settings object
// is shared through the shop.
void TfrmWorkTimeSheetByDay::SpeedButton1Click() {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    if (!Sheet || !salary) return;
    TcsCommonSetting& settings = *MainShop->csCommonSetting;
    const int group = salary->GetIdSettingGroup();
    settings.IdSettingGroup = group;
    Watch<TfrmWorkTimeSheetByDay> self(this);
    try {
        // Missing colour settings are made before the editor shows them.
        Sheet->ReadColorSetting();
        settings.EditSection("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", group, "VarName like 'COLOR%'");
    } catch (...) {
        settings.IdSettingGroup = 0;
        throw;
    }
    settings.IdSettingGroup = 0;
    if (!self) return;
    // The cached colours are read again so the painter uses the edited values on the repaint.
    Sheet->ReadColorSetting();
    grd->repaint();
}

// One command with three effects: nothing in a total column, clearing all row marks in other
// non-day columns, and opening the day-by-day window in a day column.
void TfrmWorkTimeSheetByDay::itemByDaysClick() {
    if (!Sheet || !SheetShowing()) return;
    const std::string field = CurrentField();
    if (field.rfind("S_", 0) == 0) return;
    if (field.rfind("D_", 0) != 0) {
        csInsertRecord->UnmarkAll();
        grd->repaint();
        return;
    }
    const int row = CurrentRowId();
    TDaysOfEntry days;
    std::string text;
    if (refused(Sheet->DaysOfCell(row, field, days, text), text)) return;
    const TDaySheetRow* r = Sheet->FindRow(row);
    const int schedule = r ? r->IdWTNorm : 0;
    TSortedList cache;
    // The schedule's hours and days off stay empty when the salary service is not available; the
    // window then opens without them.
    std::vector<std::string> offDays;
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    if (auto* service = salary ? salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet) : nullptr)
        service->LoadWTNormDays(schedule, cache, offDays);
    // The window is watched too, since it may be gone once the modal loop ends.
    Watch<TfrmPASheetByDays> w(app().createForm<TfrmPASheetByDays>("frmPASheetByDays"));
    w->CheckNormCache = cache;
    w->CheckIdWTNorm = schedule;
    w->RequiredHours = days.RequiredHours;
    w->RequiredDays = days.RequiredDays;
    for (const auto& [date, hours] : days.DayList) w->DayValues.push_back(date + "=" + hours);
    w->IsReadOnly = IsReadOnly;
    w->NormHours = cache;
    w->OffDays = offDays;
    w->ShowNightHours = false;
    w->FirstDay = days.DateBegin;
    w->LastDay = days.DateEnd;
    Watch<TfrmWorkTimeSheetByDay> self(this);
    const bool ok = w->showModal() == mr::Ok;
    // The day values are copied before the window is released. Each line has the form date=hours,
    // and lines without "=" are ignored.
    TNameValues list;
    if (w)
        for (const std::string& line : w->DayValues)
            if (const size_t eq = line.find('='); eq != std::string::npos) list[line.substr(0, eq)] = line.substr(eq + 1);
    // Released before the checks below, so the window is freed after a cancel and also when this
    // form no longer exists.
    if (w) w->release();
    if (!self || !ok || IsReadOnly) return;
    Sheet->ApplyDays(row, days, list);
    SetIsSheetChanged(true);
    refreshStay(row);
}

// Clears whole rows after a confirmation: the marked ones if there are any, otherwise the current
// one. A row id of 0 means no current row, and then no question is asked.
void TfrmWorkTimeSheetByDay::itemDeleteByRowClick() {
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const int row = CurrentRowId();
    if (csInsertRecord->GetMarkedCount() > 0) {
        if (!AskQuestion(caption(), "Удалить данные из табеля по отмеченным строкам?")) return;
        for (const std::string& mark : csInsertRecord->Marks()) Sheet->ClearRow(StrToIntSafe(mark));
    } else {
        if (row == 0 || !AskQuestion(caption(), "Удалить данные из табеля по текущей строке?")) return;
        Sheet->ClearRow(row);
    }
    SetIsSheetChanged(true);
    refreshStay(row);
}

// Shows the changed state through the save button; in a read-only sheet the button stays disabled
// whatever is passed.
void TfrmWorkTimeSheetByDay::SetIsSheetChanged(bool Changed) { btnSave->setEnabled(Changed && !IsReadOnly); }

// Stores the sheet with a progress window and returns whether the caller may go on. With no sheet
// or a read-only one there is nothing to store, which counts as success.
bool TfrmWorkTimeSheetByDay::WriteData() {
    if (!Sheet || IsReadOnly) return true;
    // Scroll handling is off during the write, so record moves do not refresh the panels. It is
    // detached before the search text is cleared, as that too may move the cursor, and is attached
    // again after the write whether it succeeded or not.
    SheetQuery.afterScroll = nullptr;
    edtIncrSearch->setText("");
    TProgressForm progress;
    progress.Caption = "Запись табеля";
    progress.Show();
    std::vector<std::string> lines;
    std::string error;
    const bool written = Sheet->WriteData(
        error,
        [&](const std::string& Line) {
            lines.push_back(Line);
            progress.SetLines(lines);
            progress.UpdateText();
        },
        [&](int Done, int Total) {
            // Each stage counts its own rows.
            if (progress.MaxValue() != Total) {
                // A changed total marks a new stage. The refresh step is about one percent: 2500
                // rows refresh every 25, while 40 rows would give 0 and are raised to 1.
                progress.SetMaxValue(Total);
                progress.SetStepPositionRefresh(std::max(1, Total / 100));
            }
            progress.SetPosition(Done);
        });
    progress.Close();
    SheetQuery.afterScroll = [this](db::DataSet&) { Q_SheetAfterScroll(); };
    // A failure keeps the window with its sheet.
    if (!written) ShowError("Ошибка при записи табеля: " + error);
    return written;
}

// Registers the function that other code calls to open this window. The properties are set before
// show, because loading the sheet depends on them.
void InstallWorkTimeSheetByDayWindow() {
    WorkTimeSheetOpeners().SheetByDay = [](int IdSeason, bool ReadOnly, const std::string& TablePrefix,
                                           bool ReleaseLock) {
        Watch<TfrmWorkTimeSheetByDay> w = app().createForm<TfrmWorkTimeSheetByDay>("frmWorkTimeSheetByDay");
        w->IdSeason = IdSeason;
        w->IsReadOnly = ReadOnly;
        w->TablePrefix = TablePrefix;
        w->ReleaseLock = ReleaseLock;
        w->show();
        // The form may close itself while being shown, so the result tells whether it still
        // exists.
        return bool(w.get());
    };
}
