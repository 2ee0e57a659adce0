/*
 * Edits one accrual or deduction row in a dialog: it fills the controls from the record the opener
 * supplies, keeps them consistent while the user picks, and writes them back on OK. The chosen
 * sheet column narrows the list of kinds, and the chosen kind decides which sums, percents and
 * dates are asked. In by-days mode the time is backed by a list of "dd.mm.yyyy=hours" lines, which
 * follows the date range and is totalled into the time edit. The record must already be in insert
 * or edit state when the card is shown, because OK sets its fields and posts it. Without a record
 * OK checks the input and closes.
 */
#include "salary/accounts/forms/PersonalAccountKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/PASheetByDays.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csPanelCode.h"

#include <algorithm>
#include <cmath>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The code tests the position in the combo box, 0 for days and 1 for hours, but the record stores
// the word itself. Changing a word would leave stored rows without a matching item.
constexpr const char* kDays = "дней";
constexpr const char* kHours = "часов";

// The text is ten characters wide and serves as the key of day lines and of the schedule cache.
// kartLineDay and the totals cut lines at that width.
std::string kartDayText(TDateTime Day) { return FormatDateTime("dd.mm.yyyy", Day); }

// A number of a day line or a cache entry ("." or "," as the separator); 0
// for what is no number.
Currency kartNumber(const std::string& Text) {
    // Text that does not parse counts as 0 instead of raising an error, so one bad line cannot
    // stop a total.
    std::string t = Trim(Text);
    std::replace(t.begin(), t.end(), ',', '.');
    return Currency::parse(t).value_or(Currency());
}

// The day of a line "dd.mm.yyyy=..." (night and holiday lines, "N" or "O"
// before the date, are no day of the time).
std::optional<TDateTime> kartLineDay(const std::string& Line) {
    // The position of "=" tells the lines apart: in "05.03.2024=8" it is 10, in "N05.03.2024=2" it
    // is 11, so the second gives no day.
    const size_t eq = Line.find('=');
    if (eq != 10) return std::nullopt;
    return ParseDateTime(Line.substr(0, 10));
}

// A null record, a missing field and a null value all give 0, so callers can pass the result of
// kind() or sheetColumn() unchecked and treat 0 as "not set".
int kartInt(db::DataSet* Record, const char* Field) {
    if (!Record) return 0;
    db::Field* f = Record->findField(Field);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

Currency kartMoney(db::DataSet* Record, const char* Field) {
    if (!Record) return {};
    db::Field* f = Record->findField(Field);
    // The field hands over the scaled integer, so the amount is rebuilt from its raw value and
    // never passes through a double.
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

std::string kartText(db::DataSet* Record, const char* Field) {
    if (!Record) return {};
    db::Field* f = Record->findField(Field);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// The kinds valid on a day: both ends of a kind's range are optional. The
// day is the program's own, written as a cast that reads the same in both
// SQL dialects.
std::string validityCondition(TDateTime Day) {
    // The day is written without a time, so a kind whose DateEnd is midnight of that same day is
    // still valid on it.
    const std::string d = "CAST('" + FormatDateTime("yyyy-mm-dd", Day) + "' AS TIMESTAMP)";
    return "((DateBegin <= " + d + " and DateEnd >= " + d + ") or  (DateBegin <= " + d +
           " and DateEnd is null) or  (DateBegin is null and DateEnd >= " + d +
           ") or  (DateBegin is null and DateEnd is null))";
}

} // namespace

// ---------------------------------------------------------------------------
// Day lines

std::optional<std::string> DayListValue(const std::vector<std::string>& Lines, const std::string& Date) {
    // The "=" must stand right after the date, so a night line "N05.03.2024=2" is not taken for
    // the day 05.03.2024. A line with nothing after "=" gives an empty string, which differs from
    // no line at all.
    for (const std::string& l : Lines)
        if (l.size() > Date.size() && l[Date.size()] == '=' && l.compare(0, Date.size(), Date) == 0)
            return l.substr(Date.size() + 1);
    return std::nullopt;
}

// Replaces the day's line in place or appends a new one, which keeps one line per day as long as
// lines are added through here. The list is therefore not sorted by date: an earlier day added
// later stands at the end.
void DayListSet(std::vector<std::string>& Lines, const std::string& Date, const std::string& Value) {
    for (std::string& l : Lines)
        if (l.size() > Date.size() && l[Date.size()] == '=' && l.compare(0, Date.size(), Date) == 0) {
            l = Date + "=" + Value;
            return;
        }
    Lines.push_back(Date + "=" + Value);
}

void DayListRemove(std::vector<std::string>& Lines, const std::string& Date) {
    // Night and holiday lines start with a letter and so do not match a plain date; removing a day
    // leaves them in the list.
    std::erase_if(Lines, [&](const std::string& l) {
        return l.size() > Date.size() && l[Date.size()] == '=' && l.compare(0, Date.size(), Date) == 0;
    });
}

// ---------------------------------------------------------------------------
// The number edits

Currency TPAKartNumberEdit::Exact() const {
    // While the text is still the one SetExact produced, the stored value is returned, not the
    // rounded display: a time of 0.5714 shown with two decimals still yields 0.5714. Once the text
    // differs, the typed number counts.
    if (!shown_.empty() && text() == shown_) return exact_;
    return GetCurrencyValue();
}

void TPAKartNumberEdit::SetExact(Currency Value) {
    // The value must be set before the text is read back, because shown_ has to hold the edit's
    // own formatting for the comparison in Exact.
    SetValue(Value.toDouble());
    exact_ = Value;
    shown_ = text();
}

// ---------------------------------------------------------------------------
// Creation

TfrmPersonalAccountKart::TfrmPersonalAccountKart(Component* owner) : TFormKart(owner) {
    setCaption("Ввод начисления/ удержания в лицевой счет");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    // Lets the form see keys before the focused control does, which the Ctrl+X shortcut in
    // FormKeyDown relies on.
    setKeyPreview(true);
    setClientSize(520, 380);
    dsSeason.setDataSet(&qSeason);

    int top = 10;
    // The three helpers capture top by reference, so each control lands on the current row; a row
    // is finished by increasing top after its last control.
    const auto label = [&](const char* Name, const char* Caption, int Left = 8, int Width = 125) {
        auto* l = add<Label>(Name);
        l->setCaption(Caption);
        l->setBounds(Left, top + 4, Width, 16);
        return l;
    };
    const auto number = [&](const char* Name, int Decimals, int MaxLength, bool Minus) {
        auto* e = add<TPAKartNumberEdit>(Name);
        e->SetDecimalCount(Decimals);
        e->SetLetMinus(Minus);
        e->SetMaxLength(MaxLength);
        e->setBounds(140, top, 120, 24);
        return e;
    };
    const auto date = [&](const char* Name, int Left) {
        auto* e = add<TEditDate>(Name);
        e->setBounds(Left, top, 85, 24);
        // Every date edit shares this exit handler, the calculation date included, so leaving that
        // one also completes its year and checks the day list.
        e->OnExit = [this, e](Component*) { edtDate1Exit(e); };
        return e;
    };

    Label7 = label("Label7", "Табельный номер");
    pnlTNum = add<TSalaryEmployeeKartPanelCode>("pnlTNum");
    pnlTNum->setBounds(140, top, 370, pnlTNum->height());
    // The employee is shown but cannot be changed here; the card reads the work schedule from this
    // panel's selected record.
    pnlTNum->SetEnabled(false);
    pnlTNum->setHint("   F2 - вызов справочника");
    top += 28;
    Label9 = label("Label9", "Период фактический");
    cmbSeason = add<TcsDBLookupCombobox>("cmbSeason");
    cmbSeason->setBounds(140, top, 250, 24);
    cmbSeason->setKeyField("Id");
    cmbSeason->setListField("Name");
    cmbSeason->setDropDownRows(8);
    cmbSeason->DropDownWidth = 250;
    cmbSeason->setListSource(&dsSeason);
    top += 28;
    Label8 = label("Label8", "Колонка табеля");
    pnlSheetColumn = add<TcsPanelCode>("pnlSheetColumn");
    pnlSheetColumn->setBounds(140, top, 370, pnlSheetColumn->height());
    pnlSheetColumn->TableName = "sl_SheetColumnList";
    pnlSheetColumn->SetFieldId("Id");
    pnlSheetColumn->SetFieldCode("CODE");
    pnlSheetColumn->SetFieldName("NAME");
    pnlSheetColumn->DefaultOrder = "Name";
    pnlSheetColumn->SetCodeLength(10);
    pnlSheetColumn->SetCaption("Колонка табеля");
    pnlSheetColumn->setHint("Колонка табеля  F2 - вызов справочника");
    pnlSheetColumn->AfterUserSetCode = [this](Component*) { pnlSheetColumnAfterUserSetCode(); };
    top += 28;
    Label1 = label("Label1", "Вид Н/У");
    cmbType_IO = add<TqxCombobox>("cmbType_IO");
    cmbType_IO->setStyle(ComboBox::Style::DropDownList);
    cmbType_IO->setItems({"Начисление", "Удержание"});
    cmbType_IO->Loaded();
    cmbType_IO->setBounds(140, top, 150, 24);
    cmbType_IO->OnChange = [this](Component*) { cmbType_IOChange(); };
    top += 28;
    Label2 = label("Label2", "Начисление");
    pnlIO = add<TcsPanelCode>("pnlIO");
    pnlIO->setBounds(140, top, 370, pnlIO->height());
    pnlIO->TableName = "sl_InOutList";
    pnlIO->SetFieldId("Id");
    pnlIO->SetFieldCode("CODE");
    pnlIO->SetFieldName("NAME");
    pnlIO->DefaultOrder = "Name";
    pnlIO->SetCodeLength(10);
    pnlIO->SetCaption("Список начислений");
    pnlIO->setHint("Список начислений  F2 - вызов справочника");
    pnlIO->AfterUserSetCode = [this](Component*) { pnlIOAfterUserSetCode(); };
    top += 28;
    Label10 = label("Label10", "Период");
    edtDate1 = date("edtDate1", 140);
    edtDate2 = date("edtDate2", 230);
    btnDayHour = add<Button>("btnDayHour");
    btnDayHour->setCaption("Дни/Часы");
    btnDayHour->setHint("Дни/Часы (Ctrl+Ч)");
    btnDayHour->setTabStop(false);
    btnDayHour->setBounds(325, top, 80, 24);
    btnDayHour->OnClick = [this](Component*) { btnDayHourClick(); };
    top += 28;
    Label5 = label("Label5", "Время");
    cmbTypeOfSheet = add<TqxCombobox>("cmbTypeOfSheet");
    cmbTypeOfSheet->setStyle(ComboBox::Style::DropDownList);
    cmbTypeOfSheet->setItems({kDays, kHours});
    cmbTypeOfSheet->Loaded();
    cmbTypeOfSheet->setBounds(140, top, 85, 24);
    cmbTypeOfSheet->OnExit = [this](Component*) { cmbTypeOfSheetExit(); };
    edtSheetTime = number("edtSheetTime", 2, 9, false);
    // The helper puts number edits at 140, where the unit box of this row already stands, so the
    // time edit is moved to its right.
    edtSheetTime->setLeft(230);
    edtSheetTime->OnEnter = [this](Component*) { edtSheetTimeEnter(); };
    edtSheetTime->OnExit = [this](Component*) { edtSheetTimeExit(); };
    edtSheetTime->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { edtSheetTimeKeyDown(key, shift); };
    top += 28;
    Label3 = label("Label3", "Базовая сумма");
    edtSumma = number("edtSumma", 4, 14, true);
    top += 28;
    Label4 = label("Label4", "Процент");
    edtPercent = number("edtPercent", 2, 7, true);
    Label6 = label("Label6", "%", 265, 20);
    top += 28;
    lblDateCalc = label("lblDateCalc", "Период");
    edtDateCalc = date("edtDateCalc", 140);
    top += 28;
    lblPercent1 = label("lblPercent1", "Процент");
    edtPercent1 = number("edtPercent1", 2, 7, true);
    top += 36;
    BtnOk = add<TBtnOk>("BtnOk");
    BtnOk->setBounds(320, top, 90, 26);
    // The checks decide whether the card closes.
    BtnOk->setModalResult(mr::None);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(420, top, 90, 26);
    OkButton = BtnOk;

    // While this button is hidden, CorrectDayList and CalculateDayHourCount return at once, so its
    // visibility is the switch for the whole day breakdown.
    btnDayHour->setVisible(false);
    SetShowHintBar(true);
    FixedSheetColumnId = 0;
    // The sheet column, period and time controls start hidden; FormShow and the refresh methods
    // read the visibility of some of them as the mode of the card.
    for (Control* c : std::initializer_list<Control*>{pnlSheetColumn, Label8, Label9, cmbSeason, edtDate1, edtDate2,
                                                       cmbTypeOfSheet, edtSheetTime, Label5, Label10})
        c->setVisible(false);
    // The table and field names must be set before this call, since the queries are built for
    // them.
    pnlSheetColumn->PrepareQueries();

    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) { FormClose(); };
}

// ---------------------------------------------------------------------------
// Helpers

TSalaryWorkTimeSheet* TfrmPersonalAccountKart::sheet() const {
    // Gives null when there is no shop or no salary part, so callers test the result before using
    // the service.
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    return salary ? salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
}

bool TfrmPersonalAccountKart::isSheetByDays() const {
    TSalaryWorkTimeSheet* s = sheet();
    return s && s->IsSheetByDays;
}

// The schedule comes from the selected employee's record; 0 means that no employee is chosen or
// that the record has no schedule.
int TfrmPersonalAccountKart::idWTNorm() {
    if (pnlTNum->IdValue() <= 0) return 0;
    return kartInt(pnlTNum->GetSelectedRecord(), "IdWTNorm");
}

// Returns the chosen kind's record only when it is open and has a row. Null therefore covers
// "nothing chosen" as well as "chosen but not found", and the kart... helpers turn it into zeros
// and empty strings.
db::DataSet* TfrmPersonalAccountKart::kind() {
    if (pnlIO->IdValue() <= 0) return nullptr;
    db::DataSet* r = pnlIO->GetSelectedRecord();
    return r && r->active() && !r->isEmpty() ? r : nullptr;
}

db::DataSet* TfrmPersonalAccountKart::sheetColumn() {
    if (pnlSheetColumn->IdValue() <= 0) return nullptr;
    db::DataSet* r = pnlSheetColumn->GetSelectedRecord();
    return r && r->active() && !r->isEmpty() ? r : nullptr;
}

int TfrmPersonalAccountKart::kindInt(const char* Field) { return kartInt(kind(), Field); }

TDateTime TfrmPersonalAccountKart::dateOf(TEditDate* Edit) {
    try {
        const Variant v = Edit->GetDate();
        // The time of day is cut off so that dates compare equal by day and can be stepped by
        // whole days.
        return v.isNull() ? TDateTime() : VarToDateSafe(v).datePart();
    } catch (...) {
        // A text that is no date is no date.
        return {};
    }
}

bool TfrmPersonalAccountKart::inserting() const {
    return EntryDataSet && EntryDataSet->state() == db::DataSetState::Insert;
}

// Shows the message, moves the focus to the control at fault and returns false. A code panel is
// replaced by its inner edit, since that is what takes the typing.
bool TfrmPersonalAccountKart::warn(const char* Text, Control* Focus) {
    ShowWarning(Text);
    try {
        if (auto* panel = dynamic_cast<TcsPanelCode*>(Focus)) Focus = panel->CodeEdit();
        if (Focus && Focus->canFocus()) setActiveControl(Focus);
    } catch (...) {
        // A control that cannot take the focus leaves it where it is.
    }
    return false;
}

void TfrmPersonalAccountKart::readTypeOfSheet(int IdSheetColumn) {
    // One column is remembered, because the same one is asked for repeatedly while the card is
    // refreshed; another column replaces it.
    if (IdSheetColumn == CachedSheetColumnId) return;
    const TSelectedRows r = SelectRows(pnlSheetColumn->DatabaseName,
                                       "select TypeOfSheet from SL_SHEETCOLUMNLIST where Id = :Id", {{"Id", IdSheetColumn}});
    // A missing column or a null type counts as 0, which DrawTypeOfSheet treats as a free choice
    // between days and hours.
    CachedTypeOfSheet = r.Rows.empty() || r.Rows[0][0].isNull() ? 0 : int(r.Rows[0][0].asInt64());
    CachedSheetColumnId = IdSheetColumn;
}

void TfrmPersonalAccountKart::enableTime() {
    // The time can be typed unless a breakdown of several days supplies it. From 01.03 to 05.03
    // with the day button visible the edit is locked; for 05.03 to 05.03 it is open, and
    // edtSheetTimeExit carries the number into the day list.
    edtSheetTime->setEnabled(!isSheetByDays() || edtDate1->text() == edtDate2->text() || !btnDayHour->visible());
}

// ---------------------------------------------------------------------------
// Show and close

void TfrmPersonalAccountKart::FormShow() {
    Label9->setVisible(false);
    cmbSeason->setVisible(false);
    Label7->setVisible(pnlTNum->visible());
    Label8->setVisible(pnlSheetColumn->visible());
    if (pnlIO->visible()) {
        for (Control* c : std::initializer_list<Control*>{cmbType_IO, Label1, Label2}) c->setVisible(true);
    } else {
        // A hidden kind panel must not keep a kind from an earlier showing, since kind() looks at
        // the id and not at the visibility.
        pnlIO->SetIdValue(0);
        for (Control* c : std::initializer_list<Control*>{cmbType_IO, Label1, Label2}) c->setVisible(false);
    }
    if (db::DataSet* r = EntryDataSet) {
        // The order matters here: the column and the type are set first because RefreshForm builds
        // the filter of the kind list from them, and the kind's id is set on the filtered list
        // afterwards.
        pnlSheetColumn->SetIdValue(kartInt(r, "IdSheetColumn"));
        // Only "-" means a deduction; an empty or other value is shown as an accrual.
        cmbType_IO->setItemIndex(kartText(r, "Type_IO") == "-" ? 1 : 0);
        if (cmbType_IO->visible()) cmbType_IOChange();
        pnlIO->SetIdValue(kartInt(r, "IdInOut"));
        edtSheetTime->SetExact(kartMoney(r, "SheetTime"));
        const std::string kindOfTime = kartText(r, "TypeOfTime");
        const auto& items = cmbTypeOfSheet->items();
        const auto item = std::find(items.begin(), items.end(), kindOfTime);
        // A stored word that is not in the list leaves the box without a choice, and OK then asks
        // for one if the box is visible.
        cmbTypeOfSheet->setItemIndex(item == items.end() ? -1 : int(item - items.begin()));
        edtSumma->SetExact(kartMoney(r, "Summa"));
        edtPercent->SetExact(kartMoney(r, "Percent"));
        const int season = kartInt(r, "IdSeason");
        cmbSeason->SetKeyValue(Variant(season));
        // An entry that already belongs to another period shows it even if the opener did not ask
        // for a period.
        if (season > 0) cmbSeason->setVisible(true);
        const auto dateField = [&](const char* Field) {
            db::Field* f = r->findField(Field);
            return f && !f->isNull() ? Variant(f->asDateTime()) : Variant(TDateTime());
        };
        // The range is loaded only in by-days mode, the mode in which SetSheetVisible shows it.
        if (isSheetByDays()) {
            edtDate1->SetDate(dateField("DateBegin"));
            edtDate2->SetDate(dateField("DateEnd"));
        }
        edtDateCalc->SetDate(dateField("DateCalc"));
        edtPercent1->SetExact(kartMoney(r, "Percent1"));
        // A time entry of a column that takes no kind shows its time, which
        // OK would otherwise write as 0.
        if (const int column = kartInt(r, "IdSheetColumn"); column > 0 && !pnlIO->visible()) {
            SetSheetVisible(true);
            readTypeOfSheet(column);
            DrawTypeOfSheet(CachedTypeOfSheet);
        }
    } else {
        cmbType_IO->setVisible(false);
        Label1->setVisible(false);
    }
    CorrectDayList();
    if (btnDayHour->visible()) {
        // CorrectDayList returns early when range and time are unchanged, without loading the
        // schedule, so the hours per day are loaded here before the total divides by them.
        if (TSalaryWorkTimeSheet* s = sheet()) s->LoadWTNormDays(idWTNorm(), NormDayCache, OffDayList);
        CalculateDayHourCount();
    }
    if (AskSeason || cmbSeason->visible()) {
        InitSeasonQuery();
        Label9->setVisible(true);
        cmbSeason->setVisible(true);
    }
    // Brings captions, visibility, defaults and the unit of time in line with the kind just
    // loaded, as if the user had picked it.
    pnlIOAfterUserSetCode();
    if (Control* first = findNextControl(nullptr, true, true)) {
        if (auto* panel = dynamic_cast<TcsPanelCode*>(first)) first = panel->CodeEdit();
        try {
            if (first->canFocus()) setActiveControl(first);
        } catch (...) {
            // A card shown before its controls can take the focus keeps none.
        }
    }
    // The values as shown are the baseline for edtSheetTimeEnter: tabbing through the time without
    // touching range or unit must not replace the stored time with a proposal.
    TimeChanged = false;
    ShownDateBegin = edtDate1->text();
    ShownDateEnd = edtDate2->text();
    ShownTimeKind = cmbTypeOfSheet->itemIndex();
}

// The request for a period holds for one showing; the opener sets it again each time it is needed.
void TfrmPersonalAccountKart::FormClose() { AskSeason = false; }

// ---------------------------------------------------------------------------
// The kind filter and the kind of time

void TfrmPersonalAccountKart::cmbType_IOChange() { RefreshForm(); }

// Rebuilds the filter of the kind list from type, sheet column and validity day. An accrual in
// column 7 gives "Type_IO='+' and Status >= 0 and IdSheetColumn=7", followed by the validity
// condition if a day is set.
void TfrmPersonalAccountKart::RefreshForm() {
    Label1->setVisible(cmbType_IO->visible());
    std::string filter;
    switch (cmbType_IO->itemIndex()) {
    case 0:
        Label2->setCaption("Начисление");
        pnlIO->SetCaption("Список начислений");
        filter = "Type_IO='+' and Status >= 0";
        break;
    case 1:
        Label2->setCaption("Удержание");
        pnlIO->SetCaption("Список удержаний");
        filter = "Type_IO='-' and Status >= 0";
        break;
    default:
        break;
    }
    pnlIO->setHint(pnlIO->Caption() + "  F2 - вызов справочника");
    if (pnlSheetColumn->visible()) {
        // Without a chosen type, both accruals and deductions of the column are listed, still
        // without those of negative status.
        if (filter.empty()) filter = "Status>=0";
        filter += " and IdSheetColumn=" + std::to_string(pnlSheetColumn->IdValue());
        SetSheetVisible(true);
    }
    if (!ValidityDate.isEmptyDate()) {
        if (!filter.empty()) filter += " and ";
        filter += " " + validityCondition(ValidityDate);
    }
    // The queries are prepared again only when the filter really changed, as this method runs on
    // each change of type or column.
    if (filter != pnlIO->FilterText()) {
        pnlIO->SetFilterText(filter);
        pnlIO->PrepareQueries();
    }
    db::DataSet* column = sheetColumn();
    // LetWithoutIO equal to 2 means that the column takes no kind at all, so the panel disappears.
    // With 1 the panel stays but may be left empty, with 0 a kind is required.
    pnlIO->setVisible(!(column && kartInt(column, "LetWithoutIO") == 2));
    Label2->setVisible(pnlIO->visible());
    SetSheetVisible(pnlSheetColumn->IdValue() > 0);
}

// Type 1 allows days only, type 2 hours only, and the box then leaves the tab order because
// nothing is left to choose. Type 0 opens both and keeps the current choice; other values change
// nothing.
void TfrmPersonalAccountKart::DrawTypeOfSheet(int TypeOfSheet) {
    switch (TypeOfSheet) {
    case 1:
        cmbTypeOfSheet->SetItemDisabled(0, false);
        cmbTypeOfSheet->SetItemDisabled(1, true);
        cmbTypeOfSheet->setItemIndex(0);
        cmbTypeOfSheet->setTabStop(false);
        break;
    case 2:
        cmbTypeOfSheet->SetItemDisabled(0, true);
        cmbTypeOfSheet->SetItemDisabled(1, false);
        cmbTypeOfSheet->setItemIndex(1);
        cmbTypeOfSheet->setTabStop(false);
        break;
    case 0:
        cmbTypeOfSheet->SetItemDisabled(0, false);
        cmbTypeOfSheet->SetItemDisabled(1, false);
        cmbTypeOfSheet->setTabStop(true);
        break;
    default:
        break;
    }
}

void TfrmPersonalAccountKart::SetSheetVisible(bool Visible) {
    if (!Visible) {
        for (Control* c : std::initializer_list<Control*>{edtDate1, edtDate2, cmbTypeOfSheet, Label5, Label10,
                                                           edtSheetTime})
            c->setVisible(false);
        return;
    }
    for (Control* c : std::initializer_list<Control*>{Label5, cmbTypeOfSheet, edtSheetTime}) c->setVisible(true);
    // Opens the edit first, since an earlier range may have locked it; in by-days mode enableTime
    // then decides anew.
    edtSheetTime->setEnabled(true);
    if (isSheetByDays()) {
        for (Control* c : std::initializer_list<Control*>{Label10, edtDate1, edtDate2}) c->setVisible(true);
        // The time of a range with a day breakdown comes from the breakdown.
        enableTime();
    }
}

void TfrmPersonalAccountKart::kindInput(const char* Flag, const char* Default, const char* Note, Label* Caption,
                                        const std::string& OwnCaption, TPAKartNumberEdit* Edit,
                                        std::vector<Control*> Also) {
    db::DataSet* k = kind();
    // The input is asked only if the kind's record has the flag and it equals 1. A hidden edit
    // keeps its number, but OK does not write it.
    const bool shown = k && k->findField(Flag) && kartInt(k, Flag) == 1;
    Caption->setVisible(shown);
    for (Control* c : Also) c->setVisible(shown);
    if (Edit) Edit->setVisible(shown);
    if (!shown) return;
    const Currency def = kartMoney(k, Default);
    // The default fills a new row, or a card without a record, and only while the edit is zero.
    // With a default of 1500 an empty edit becomes 1500, while a typed 900 stays, as does a zero
    // stored in a row being edited.
    if (Edit && !def.isZero() && (!EntryDataSet || inserting()) && Edit->Exact().isZero()) Edit->SetExact(def);
    // Another kind's note does not stay on the caption.
    const std::string note = kartText(k, Note);
    Caption->setCaption(note.empty() ? OwnCaption : note);
}

void TfrmPersonalAccountKart::pnlIOAfterUserSetCode() {
    const int id = pnlIO->IdValue();
    if (FixedSheetColumnId >= 1 && id == 0) {
        // Forgetting the remembered column makes the next request for a real column read its type
        // from the database again.
        CachedSheetColumnId = 0;
    } else {
        const int column = kindInt("IdSheetColumn");
        if (id == 0 || column < 1) {
            // With no kind, or a kind without a column, the time is shown just when the column
            // panel itself is.
            SetSheetVisible(pnlSheetColumn->visible());
        } else {
            // A kind with a column needs the day breakdown, so an empty list is filled and
            // totalled before the time is shown.
            if (DayList.empty()) {
                CorrectDayList();
                CalculateDayHourCount();
            }
            SetSheetVisible(true);
            readTypeOfSheet(column);
            DrawTypeOfSheet(CachedTypeOfSheet);
        }
    }
    kindInput("IsInputSumma", "InputSummaDefault", "InputSummaNote", Label3, "Базовая сумма", edtSumma, {});
    kindInput("IsInputPercent1", "INPUTPERCENT1DEFAULT", "INPUTPERCENT1NOTE", lblPercent1, "Процент", edtPercent1,
              {});
    {
        // The calculation date has no default.
        db::DataSet* k = kind();
        const bool shown = k && k->findField("ISINPUTDATECALC") && kartInt(k, "ISINPUTDATECALC") == 1;
        lblDateCalc->setVisible(shown);
        edtDateCalc->setVisible(shown);
        if (shown) {
            const std::string note = kartText(k, "INPUTDATECALCNOTE");
            lblDateCalc->setCaption(note.empty() ? std::string("Период") : note);
        }
    }
    kindInput("IsInputPercent", "InputPercentDefault", "InputPercentNote", Label4, "Процент", edtPercent, {Label6});
}

void TfrmPersonalAccountKart::pnlSheetColumnAfterUserSetCode() {
    // In the modes without a column panel the column follows from the kind, and there is nothing
    // to refresh.
    if (!pnlSheetColumn->visible()) return;
    RefreshForm();
    const int id = pnlSheetColumn->IdValue();
    // Both 1 and 2 permit an entry without a kind; BtnOkClick tests this flag before it demands a
    // code.
    AllowWithoutIO = id > 0 && kartInt(sheetColumn(), "LetWithoutIO") > 0;
    readTypeOfSheet(id);
    DrawTypeOfSheet(CachedTypeOfSheet);
}

// ---------------------------------------------------------------------------
// Dates and time

void TfrmPersonalAccountKart::edtDate1Exit(TEditDate* Edit) {
    const std::string t = Edit->text();
    // A mask left without a year gets the current one: "05.03.____" left in 2024 becomes
    // "05.03.2024". An untouched mask, with its day still blank, stays as it is.
    if (t.size() == 10) {
        const std::string year = t.substr(6), day = t.substr(0, 2);
        if ((Trim(year).empty() || year == "____") && day != "__")
            Edit->setText(t.substr(0, 6) + std::to_string(TDateTime::today().year()));
    }
    // A changed date may turn a single day into a range or back, so the lock on the time and the
    // day list both follow it.
    enableTime();
    CorrectDayList();
}

void TfrmPersonalAccountKart::cmbTypeOfSheetExit() {
    if (DayList.empty()) CorrectDayList();
    // The list holds hours, so a change of unit only needs a new total: two full days of 8 hours
    // read as 16 hours or as 2 days.
    CalculateDayHourCount();
}

// Proposes a time on entering the edit, but only in by-days mode and after range or unit changed
// since the last look, so a number typed by hand survives a second visit.
void TfrmPersonalAccountKart::edtSheetTimeEnter() {
    if (!isSheetByDays()) return;
    if (edtDate1->text() != ShownDateBegin || edtDate2->text() != ShownDateEnd ||
        cmbTypeOfSheet->itemIndex() != ShownTimeKind)
        TimeChanged = true;
    if (TimeChanged && pnlTNum->visible()) {
        const TDateTime d1 = dateOf(edtDate1), d2 = dateOf(edtDate2);
        const int norm = idWTNorm();
        const bool hours = cmbTypeOfSheet->itemIndex() == 1;
        // A range without both ends proposes nothing.
        if (TSalaryWorkTimeSheet* s = sheet(); s && !d1.isEmptyDate() && !d2.isEmptyDate()) {
            Currency time;
            // A kind that is not by calendar, or a card without a kind panel, takes working time
            // from the schedule. A calendar kind, or a visible panel with nothing chosen yet,
            // counts every day of the range.
            if ((kind() && kindInt("IsCalendar") == 0) || !pnlIO->visible()) {
                time = hours ? s->GetWorkHours(norm, "", d1, d2) : s->GetWorkDays(norm, "", d1, d2);
            } else {
                // Both ends count: 01.03 to 05.03 is a difference of 4 and gives 5 days. In hours
                // this is multiplied by the schedule's NHour, so 5 days at 8 hours propose 40.
                time = Currency(std::llround(d2 - d1) + 1);
                if (hours) {
                    const TSelectedRows r = SelectRows(pnlTNum->DatabaseName,
                                                       "select NHour from sl_WTNormList where Id = :Id", {{"Id", norm}});
                    // A schedule that is not found proposes 0 hours.
                    time = time * (r.Rows.empty() ? Currency() : Currency::fromRaw(r.Rows[0][0].asScaled4()));
                }
            }
            edtSheetTime->SetExact(time);
        }
    }
    // The new baseline is taken even if nothing was proposed, so the next visit compares against
    // what is on the screen now.
    TimeChanged = false;
    ShownDateBegin = edtDate1->text();
    ShownDateEnd = edtDate2->text();
    ShownTimeKind = cmbTypeOfSheet->itemIndex();
}

void TfrmPersonalAccountKart::edtSheetTimeKeyDown(KeyCode& key, ShiftState shift) {
    // F2 asks for the proposal again although nothing changed, for instance after overtyping it.
    // The key is zeroed to mark it as used.
    if (key == vk::F2 && shift::keys(shift) == shift::None) {
        TimeChanged = true;
        edtSheetTimeEnter();
        key = 0;
    }
}

void TfrmPersonalAccountKart::edtSheetTimeExit() {
    // Only a single day can take the typed number as its own line; a longer range gets its time
    // from the breakdown.
    if (edtDate1->text() != edtDate2->text()) return;
    const TDateTime d = dateOf(edtDate2);
    if (d.isEmptyDate()) return;
    Currency time = edtSheetTime->Exact();
    // Day lines are kept in hours, so days are converted by that day's norm: 0.5 days with a norm
    // of 8 is stored as 4.
    if (cmbTypeOfSheet->itemIndex() == 0)
        time = time * TSalaryWorkTimeSheet::GetNormHoursOfDay(NormDayCache, idWTNorm(), d);
    DayListSet(DayList, kartDayText(d), time.toString());
}

// Moves the day list from the range it was built for to the range now in the edits, adding days at
// the ends that grew and dropping them where it shrank. Hours the user changed on days in both
// ranges are kept where possible. It does nothing without the day button or the employee panel.
void TfrmPersonalAccountKart::CorrectDayList() {
    if (!btnDayHour->visible() || !pnlTNum->visible()) return;
    const TDateTime d1 = dateOf(edtDate1), d2 = dateOf(edtDate2);
    const TDateTime l1 = DayListDateBegin.datePart(), l2 = DayListDateEnd.datePart();
    const bool noTime = edtSheetTime->Exact().isZero();
    // Nothing to do for an unchanged range, unless the time is zero; then the list is filled anew.
    if (d1 == l1 && d2 == l2 && !noTime) return;
    int calendar = 0;
    if (pnlIO->visible()) {
        // The calendar flag comes from the kind while its panel is shown, otherwise from the sheet
        // column.
        if (kind() && kindInt("IsCalendar") >= 1) calendar = kindInt("IsCalendar");
    } else if (int c = kartInt(sheetColumn(), "IsCalendar"); c >= 1) {
        calendar = c;
    }
    const int norm = idWTNorm();
    if (TSalaryWorkTimeSheet* s = sheet()) s->LoadWTNormDays(norm, NormDayCache, OffDayList);
    // By calendar, each day of the span gets its norm hours, replacing what was there. Otherwise a
    // day is added only if it has no line yet and the schedule knows it, so edited hours survive.
    const auto fill = [&](TDateTime From, TDateTime To) {
        for (TDateTime d = From; !(To < d); d = d + 1) {
            const std::string date = kartDayText(d);
            if (calendar >= 1)
                DayListSet(DayList, date, TSalaryWorkTimeSheet::GetNormHoursOfDay(NormDayCache, norm, d).toString());
            else if (!DayListValue(DayList, date) && NormDayCache.IndexOfKey(date) >= 0)
                DayListSet(DayList, date, kartNumber(NormDayCache.GetString(date)).toString());
        }
    };
    const auto drop = [&](TDateTime From, TDateTime To) {
        for (TDateTime d = From; !(To < d); d = d + 1) DayListRemove(DayList, kartDayText(d));
    };
    // Example: the list covers 05.03 to 10.03 and the edits now say 03.03 to 08.03. The first line
    // fills from 03.03 to 05.03, the last of the four drops 09.03 and 10.03. The checks for empty
    // dates keep a missing end from being taken as a very early day.
    if (d1 < l1 && !d1.isEmptyDate()) fill(d1, l1);
    if (l1 < d1 && !l1.isEmptyDate()) drop(l1, d1 - 1);
    if (l2 < d2 && !l2.isEmptyDate()) fill(l2 + 1, d2);
    if (d2 < l2 && !d2.isEmptyDate()) drop(d2 + 1, l2);
    // If an end of the old range was missing, or there is no time yet, the whole new range is
    // filled. An empty end date lies before the start, so the loop then adds nothing.
    if ((l1.isEmptyDate() && !d1.isEmptyDate()) || (l2.isEmptyDate() && !d2.isEmptyDate()) || noTime) fill(d1, d2);
    // The list now stands for this range; the next call measures growth and shrinkage from these
    // two dates.
    DayListDateBegin = d1;
    DayListDateEnd = d2;
    // Clears remaining day lines outside the range, such as those of a list supplied with other
    // bounds. Lines that are no plain day are kept.
    std::erase_if(DayList, [&](const std::string& Line) {
        const std::optional<TDateTime> d = kartLineDay(Line);
        return d && (*d < d1 || (!d2.isEmptyDate() && d2 < *d));
    });
    CalculateDayHourCount();
}

void TfrmPersonalAccountKart::CalculateDayHourCount() {
    // Without the breakdown the time edit belongs to the user and must not be overwritten by a
    // total.
    if (!btnDayHour->visible()) return;
    const int kindOfTime = cmbTypeOfSheet->itemIndex();
    const int norm = idWTNorm();
    Currency total;
    for (const std::string& line : DayList) {
        // Night and holiday lines are skipped, so they do not add to the time.
        const std::optional<TDateTime> d = kartLineDay(line);
        if (!d) continue;
        // The hours start after ten characters of date and the "=".
        const Currency v = kartNumber(line.substr(11));
        if (kindOfTime == 1) {
            total += v;
        } else if (kindOfTime == 0 && !v.isZero()) {
            const Currency n = TSalaryWorkTimeSheet::GetNormHoursOfDay(NormDayCache, norm, *d);
            // A day the schedule has no hours for counts whole.
            total += n.isZero() ? Currency(1) : (v / n).rounded(4, RoundingRule::HalfAwayFromZero);
        }
    }
    // SetExact keeps the four decimals behind a display of two, so OK writes the unrounded total.
    edtSheetTime->SetExact(total);
}

void TfrmPersonalAccountKart::btnDayHourClick() {
    const int norm = idWTNorm();
    // The schedule is loaded on every call because the window can be opened by key before anything
    // else has filled the cache.
    if (TSalaryWorkTimeSheet* s = sheet()) s->LoadWTNormDays(norm, NormDayCache, OffDayList);
    auto* w = app().createForm<TfrmPASheetByDays>("frmPASheetByDays");
    w->NormHours = NormDayCache;
    w->OffDays = OffDayList;
    w->DayValues = DayList;
    w->FirstDay = dateOf(edtDate1);
    w->LastDay = dateOf(edtDate2);
    w->ShowNightHours = false;
    w->IsReadOnly = false;
    // The day list is replaced on OK alone; any other answer leaves the list and the time as they
    // were. The result must be read before the window is released.
    if (w->showModal() == mr::Ok) {
        DayList = w->DayValues;
        CalculateDayHourCount();
    }
    w->release();
}

// ---------------------------------------------------------------------------
// Periods

void TfrmPersonalAccountKart::PutEntryValues(qx::db::Params& P) {
    // Hands the values to a query's parameters instead of a record. The numbers go in whether or
    // not their edits are visible, whereas BtnOkClick skips the hidden sums and percents.
    P.set("SheetTime", qx::db::Value(edtSheetTime->Exact()));
    P.set("TypeOfTime", qx::db::Value(cmbTypeOfSheet->visible() ? cmbTypeOfSheet->text() : std::string()));
    P.set("Summa", qx::db::Value(edtSumma->Exact()));
    P.set("Percent", qx::db::Value(edtPercent->Exact()));
    P.set("Percent1", qx::db::Value(edtPercent1->Exact()));
    const Variant date = edtDateCalc->visible() ? edtDateCalc->GetDate() : Variant::null();
    // The calculation date is passed as a bare day, or as null when there is none.
    P.set("DateCalc", date.isEmpty() ? qx::db::Value::null() : qx::db::Value(date.asDateTime().datePart()));
}

void TfrmPersonalAccountKart::InitSeasonQuery() {
    // Both numbers are the program's own; the line is compared as it stands.
    const std::string d = std::to_string(DivisionId);
    // DivisionList is a comma-separated text, hence the patterns for first, middle, last and sole
    // entry. Division 5 matches "5,8", "3,5,8", "3,5" and "5" but not "15,8". A null or empty list
    // means every division. The current period is left out and the latest comes first.
    const std::string line = "select Id, Name from sl_SeasonList where Status >= 0 and Id <> " +
                             std::to_string(CurrentSeasonId) +
                             " and (DivisionList is null or DivisionList = '' or DivisionList like '" + d +
                             ",%' or  DivisionList like '%," + d + ",%' or  DivisionList like '%," + d +
                             "' or  DivisionList = '" + d + "') order by DateEnd desc";
    // An open query with the same text is kept, so showing the card again does not read the
    // periods anew.
    if (qSeason.active() && qSeason.SqlText() == line) return;
    qSeason.close();
    qSeason.SetDatabaseName(pnlTNum->DatabaseName);
    qSeason.SetSqlText(line);
    qSeason.open();
}

// ---------------------------------------------------------------------------
// Keys

void TfrmPersonalAccountKart::keyDown(KeyCode& key, ShiftState shift) {
    FormKeyDown(key, shift);
    // FormKeyDown zeroes a key it has used, and such a key must not reach the base class as well.
    if (key != 0) TFormKart::keyDown(key, shift);
}

void TfrmPersonalAccountKart::FormKeyDown(KeyCode& key, ShiftState shift) {
    // Ctrl+Ч, the key of the Latin X: the days, also while the button is hidden.
    if (key == 88 && shift::keys(shift) == shift::Ctrl) {
        key = 0;
        btnDayHourClick();
    }
}

// ---------------------------------------------------------------------------
// OK

void TfrmPersonalAccountKart::BtnOkClick() {
    // A kind left in a hidden panel would still be found by kind() below and would decide the
    // column and the account, so it is cleared first.
    if (!pnlIO->visible() && pnlIO->IdValue() != 0) pnlIO->SetIdValue(0);
    if (pnlIO->IdValue() == 0 && !AllowWithoutIO) {
        warn("Укажите код начисления (удержания)", pnlIO);
        return;
    }
    if (cmbTypeOfSheet->visible() && cmbTypeOfSheet->itemIndex() < 0) {
        warn("Укажите вид времени (дни, часы)", cmbTypeOfSheet);
        return;
    }
    if (AskSeason) {
        // A period is demanded only when the opener asked for it; one shown merely because the row
        // had it may be left empty.
        const Variant season = cmbSeason->KeyValue();
        if (season.isNull() || season.asIntOr() <= 0) {
            warn("Укажите период, к которому относится начисление", cmbSeason);
            return;
        }
    }
    db::DataSet* r = EntryDataSet;
    if (!r) {
        setModalResult(mr::Ok);
        // With no record nothing is written, and the card closes with its values still in the
        // controls.
        return;
    }
    // Fields the record does not have are passed over, so the card can serve record sets with
    // fewer columns.
    const auto set = [&](const char* Field, const db::Value& V) {
        if (db::Field* f = r->findField(Field)) f->setValue(V);
    };
    const auto setMoney = [&](const char* Field, Currency V) {
        // Amounts are rounded to the four decimals of the raw value, halves away from zero.
        if (db::Field* f = r->findField(Field)) f->setAsCurrency(V.rounded(4, RoundingRule::HalfAwayFromZero).raw());
    };
    // The id is drawn only for a new row and only after the checks passed, so a refused OK does
    // not use up a number.
    if (r->state() == db::DataSetState::Insert && MainShop)
        set("Id", db::Value(MainShop->idGenerator().NextId("SL_PERSONALACCOUNT")));
    set("Type_IO", db::Value(std::string(!cmbType_IO->visible()          ? ""
                                         : cmbType_IO->itemIndex() == 1 ? "-"
                                                                        : "+")));
    db::DataSet* k = kind();
    if (pnlIO->visible()) {
        set("IdInOut", db::Value(pnlIO->IdValue()));
        set("CodeInOut", db::Value(kartText(k, "Code")));
        set("NameInOut", db::Value(kartText(k, "Name")));
    }
    // A card that shows neither time nor dates writes 0; otherwise a number left over from an
    // earlier showing would get into the row.
    setMoney("SheetTime", edtSheetTime->visible() || edtDate1->visible() ? edtSheetTime->Exact() : Currency());
    set("TypeOfTime", db::Value(cmbTypeOfSheet->visible() && cmbTypeOfSheet->itemIndex() >= 0
                                    ? cmbTypeOfSheet->items()[size_t(cmbTypeOfSheet->itemIndex())]
                                    : std::string()));
    // Where the kind does not ask for a sum or percent, the row keeps the value it had.
    if (edtSumma->visible()) setMoney("Summa", edtSumma->Exact());
    if (edtPercent->visible()) setMoney("Percent", edtPercent->Exact());
    // Statuses of 2 and above are kept; lower ones are set back to 0 by an edit.
    if (kartInt(r, "Status") < 2) set("Status", db::Value(0));
    // An entry without a kind keeps the sheet column the card shows.
    int column = k ? kartInt(k, "IdSheetColumn") : pnlSheetColumn->IdValue();
    // The hidden panel is moved to the kind's column because the column's code and name are read
    // from its selected record just below.
    if (k && !pnlSheetColumn->visible() && column > 0 && column != pnlSheetColumn->IdValue())
        pnlSheetColumn->SetIdValue(column);
    set("IdSheetColumn", db::Value(column));
    db::DataSet* c = sheetColumn();
    set("CodeSheet", db::Value(kartText(c, "Code")));
    set("NameSheet", db::Value(kartText(c, "Name")));
    auto* accounts = MainShop && ShopSalary(*MainShop)
                         ? ShopSalary(*MainShop)->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts)
                         : nullptr;
    const int kindAccount = kartInt(k, "IdBuhSchet");
    // The kind's account goes into a new row, or into any row if the kind restricts editing. An
    // existing row of an unrestricted kind keeps its account, which may differ from the kind's.
    if (accounts && accounts->UseBuhSchet && pnlIO->visible() && kindAccount > 0 &&
        (r->state() == db::DataSetState::Insert || kartInt(k, "RestrictEditBuh") == 1)) {
        // The account's number is looked up only when the id changes; an account that is not found
        // leaves the number empty.
        if (kartInt(r, "IdBuhSchet") != kindAccount) {
            const TSelectedRows schet = SelectRows(pnlIO->DatabaseName, "select Schet from BuhPlanSchet where Id = :Id",
                                                   {{"Id", kindAccount}});
            set("BuhSchet", db::Value(schet.Rows.empty() ? std::string() : Trim(schet.Rows[0][0].asString())));
        }
        set("IdBuhSchet", db::Value(kindAccount));
    }
    // Without a visible period box the period fields are cleared, so an old period does not stay
    // on the row.
    if (cmbSeason->visible()) {
        const Variant season = cmbSeason->KeyValue();
        set("IdSeason", db::Value(season.isNull() ? 0 : int(season.asIntOr())));
        set("NameSeason", db::Value(cmbSeason->text()));
    } else {
        set("IdSeason", db::Value(0));
        set("NameSeason", db::Value(std::string()));
    }
    // A hidden edit yields an empty date, whatever text it still holds.
    const auto setDate = [&](const char* Field, TEditDate* Edit) {
        const TDateTime d = Edit->visible() ? dateOf(Edit) : TDateTime();
        set(Field, db::Value(d));
    };
    setDate("DateCalc", edtDateCalc);
    if (edtPercent1->visible()) setMoney("Percent1", edtPercent1->Exact());
    setDate("DateBegin", edtDate1);
    setDate("DateEnd", edtDate2);
    // The two ends of the range are stored as null when missing, replacing the empty date written
    // just above.
    for (const auto& [field, edit] : {std::pair{"DateBegin", edtDate1}, std::pair{"DateEnd", edtDate2}})
        if (dateOf(edit).isEmptyDate()) set(field, db::Value::null());
    // Posting comes before the modal result: if it throws, the result is never set and the card
    // stays open with the input.
    r->post();
    setModalResult(mr::Ok);
}
