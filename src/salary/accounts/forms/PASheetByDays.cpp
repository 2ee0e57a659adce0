/*
 * Shows the days of a range as rows of an in-memory table, lets their hours be edited and turns
 * the rows back into text lines. FormShow trims the colour lists to the range, has ReadData fill
 * one row per day from DayValues and then builds the columns. BtnOkClick goes the other way: it
 * rebuilds DayValues from the rows, compares the totals with the required ones and accepts the
 * window when they agree. The date as "dd.mm.yyyy" text is the key that DayValues, NormHours and
 * OffDays share. The opener sets its fields before showing the window, because FormShow reads
 * them.
 */
#include "salary/accounts/forms/PASheetByDays.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"

#include <algorithm>
#include <cmath>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The text is a lookup key, not just a caption: 1 March 2024 must come out as "01.03.2024", with
// its leading zeros, to match the opener's lines.
std::string dayText(TDateTime Day) { return FormatDateTime("dd.mm.yyyy", Day); }

// The weekday's Russian name ("понедельник").
std::string weekdayName(TDateTime Day) {
    // The floor drops the time of day. The double remainder keeps the index within 0..6 for
    // negative day numbers too: n = -8 gives -2 % 7 = -2, and adding 7 gives 5.
    const long long n = (long long)std::floor(Day.Value);
    return RusLongDayNames[((n + 6) % 7 + 7) % 7];
}

// The value of a line Name=... of the lines, empty when there is none.
std::string lineValue(const std::vector<std::string>& Lines, const std::string& Name) {
    // The "=" must stand right after the name, so "01.03.2024" finds "01.03.2024=8" but not
    // "N01.03.2024=2". Of duplicate names the first line wins.
    for (const std::string& l : Lines)
        if (l.size() > Name.size() && l[Name.size()] == '=' && l.compare(0, Name.size(), Name) == 0)
            return l.substr(Name.size() + 1);
    return {};
}

// A number of a day line: "." or "," as the decimal separator; anything
// that is no number reads as 0.
Currency hoursOf(const std::string& Text) {
    std::string t = Trim(Text);
    std::replace(t.begin(), t.end(), ',', '.');
    return Currency::parse(t).value_or(Currency());
}

// Currency fields carry the raw scaled number, so this undoes the raw() of ReadData. A cleared
// cell counts as 0.
Currency fieldHours(const db::Field& F) { return F.isNull() ? Currency() : Currency::fromRaw(F.asCurrency()); }

// Hours shown as "0.####", 0 as an empty cell.
std::string hourText(const db::Field& F, bool) {
    const Currency v = fieldHours(F);
    return v.isZero() ? std::string() : v.toString();
}

// "0.##".
std::string twoDecimals(Currency V) { return V.rounded(2, RoundingRule::HalfAwayFromZero).toString(); }

} // namespace

// Takes the grid's own style and lets DayColor change just the background. A selected cell of the
// focused grid keeps its selection colour, and a row without a date stays as it is.
CellStyle TPASheetDaysGrid::cellStyle(int row, int col) const {
    CellStyle s = TBDBGrid::cellStyle(row, col);
    db::DataSet* ds = dataSet();
    const int d = dataRow(row);
    if (!DayColor || !ds || !ds->active() || d < 0 || (s.selected && focused())) return s;
    const db::Value date = ds->displayValue(d, ds->fieldIndex("Dat"));
    if (!date.isNull()) DayColor(date.asDateTime().datePart(), s.background);
    return s;
}

TfrmPASheetByDays::TfrmPASheetByDays(Component* owner) : TFormKart(owner) {
    setCaption("Дни/часы");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(480, 460);
    dsDays.setDataSet(&qDays);
    // The colours of the sheets, as the time-sheet service reads them now
    // (sky blue and red without it).
    workDayColor_ = 0xF0CAA6;
    offDayColor_ = 0x0000FF;
    if (MainShop)
        if (TShopSalary* salary = ShopSalary(*MainShop))
            if (auto* sheet = salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet)) {
                sheet->ReadColorSettings();
                workDayColor_ = Color(sheet->ColorWorkDay);
                offDayColor_ = Color(sheet->ColorOffWorkDay);
            }

    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbEdit1) | NavBit(nbPrint1) | NavBit(nbExit1));
    nav->SetDataSource(&dsDays);
    nav->OnBtnExit = [this](Component*) { close(); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    BtnOk = buttons->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(290, 8, 90, 26);
    // The check decides whether the window closes.
    BtnOk->setModalResult(mr::None);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(385, 8, 90, 26);
    OkButton = BtnOk;
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    ppp = make<TSprPopup>("ppp");
    ppp->SetDBNavigator(nav);
    StatusBar->SourcePopupMenu = ppp;
    grd = add<TPASheetDaysGrid>("grd");
    grd->setAlign(Align::Client);
    grd->setPopupMenu(ppp);
    grd->setDataSource(&dsDays);
    grd->DayColor = [this](TDateTime Day, Color& Background) { Background = DayBackground(Day, Background); };
    // The days keep their order.
    grd->OnSort = [](db::Field*, const std::string&, std::string&, bool& AllowSort) { AllowSort = false; };

    qDays.addFieldDef("Id", db::FieldType::Integer);
    qDays.addFieldDef("Dat", db::FieldType::Date);
    qDays.addFieldDef("NHour", db::FieldType::Currency);
    qDays.addFieldDef("NHourNight", db::FieldType::Currency);
    qDays.addFieldDef("NHourOutWork", db::FieldType::Currency);
    qDays.addFieldDef("Prim", db::FieldType::String, 32);
    // BtnOkClick reads the rows as they stand and not as a list of changes, so no change log is
    // kept.
    qDays.setLogChanges(false);
    // No day is added, and nothing changes in a read-only window.
    qDays.afterInsert = [this](db::DataSet& D) {
        // ReadData appends its rows with filling_ raised; an insert made by the user finds it
        // lowered and is cancelled at once.
        if (!filling_) D.cancel();
    };
    qDays.afterEdit = [this](db::DataSet& D) {
        if (IsReadOnly) D.cancel();
    };
    OnShow = [this](Component*) { FormShow(); };
}

// The opener's wish alone is not enough: the time-sheet service must also keep night hours.
// FormShow, ReadData and BtnOkClick all ask here, so the columns shown and the "N"/"O" lines
// written agree.
bool TfrmPASheetByDays::night() const {
    if (!ShowNightHours || !MainShop) return false;
    TShopSalary* salary = ShopSalary(*MainShop);
    auto* sheet = salary ? salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
    return sheet && sheet->IsNightHours;
}

// The order of the tests is the rule: a holiday wins over a working day of the schedule, and a
// working day wins over a "В" day off. A date found in none of the lists keeps the colour passed
// in.
Color TfrmPASheetByDays::DayBackground(TDateTime Day, Color Own) const {
    const std::string date = dayText(Day);
    if (std::find(OffDays.begin(), OffDays.end(), date) != OffDays.end()) return offDayColor_;
    if (NormHours.IndexOfKey(date) >= 0) return workDayColor_;
    if (std::find(OffDays.begin(), OffDays.end(), "В" + date) != OffDays.end()) return offDayColor_;
    return Own;
}

void TfrmPASheetByDays::FormShow() {
    // Only the days of the range count.
    for (int i = NormHours.Count() - 1; i >= 0; --i) {
        // The walk runs backwards because Delete shifts the later entries down. A name that is no
        // date stays here, while the filter of OffDays drops such a line.
        const std::optional<TDateTime> d = ParseDateTime(NormHours.NameAt(i));
        if (d && (*d < FirstDay.datePart() || LastDay.datePart() < *d)) NormHours.Delete(i);
    }
    OffDays.erase(std::remove_if(OffDays.begin(), OffDays.end(),
                                 [this](const std::string& Line) {
                                     // The prefix is the Cyrillic letter, two bytes in UTF-8,
                                     // hence substr(2): "В02.03.2024" gives "02.03.2024".
                                     const std::string date = Line.rfind("В", 0) == 0 ? Line.substr(2) : Line;
                                     const std::optional<TDateTime> d = ParseDateTime(date);
                                     return !d || *d < FirstDay.datePart() || LastDay.datePart() < *d;
                                 }),
                  OffDays.end());
    ReadData();
    grd->clearColumns();
    struct Col {
        const char* field;
        const char* title;
        bool edit;
    };
    std::vector<Col> cols = {{"Dat", "Дата", false}, {"Prim", "", false}, {"NHour", "Часов", true}};
    if (night()) {
        cols.push_back({"NHourNight", "Ночных", true});
        cols.push_back({"NHourOutWork", "Праздничных", true});
    }
    for (const Col& c : cols) {
        GridColumn* col = grd->addColumn(c.field, c.title, std::string(c.field) == "Prim" ? 100 : 80);
        col->setTitleAlignment(Alignment::Center);
        col->setReadOnly(!c.edit);
    }
    // This changes the display alone; the stored numbers stay, and BtnOkClick reads those.
    for (const char* f : {"NHour", "NHourNight", "NHourOutWork"}) qDays.fieldByName(f).setOnGetText(hourText);
    // A cell the user empties can then be posted; fieldHours reads it as 0.
    for (int i = 0; i < qDays.fieldCount(); ++i) qDays.field(i).setRequired(false);
    for (TNavigateBtn1 b : {nbInsert1, nbDelete1, nbEdit1}) nav->Buttons(int(b))->SetLocked(IsReadOnly);
    if (IsReadOnly) {
        BtnOk->setEnabled(false);
        BtnOk->setVisible(false);
    }
    grd->setReadOnly(IsReadOnly);
    ppp->CheckItems();
    StatusBar->ShowShortcuts();
    qDays.first();
    setActiveControl(grd);
}

void TfrmPASheetByDays::ReadData() {
    struct Filling {
        // The guard lowers the flag on every way out, an exception included; left raised, it would
        // let the user add days.
        bool& flag;
        explicit Filling(bool& f) : flag(f) { flag = true; }
        ~Filling() { flag = false; }
    } filling(filling_);
    qDays.close();
    qDays.createDataSet();
    const bool withNight = night();
    // Both ends are included: 01.03 to 03.03 gives three rows. A last day before the first gives
    // none.
    for (TDateTime d = FirstDay.datePart(); !(LastDay.datePart() < d); d = d + 1) {
        const std::string date = dayText(d);
        qDays.append();
        qDays.fieldByName("Id").setAsInteger(0);
        qDays.fieldByName("Dat").setAsDateTime(d);
        qDays.fieldByName("Prim").setAsString(weekdayName(d));
        qDays.fieldByName("NHour").setAsCurrency(hoursOf(lineValue(DayValues, date)).raw());
        qDays.fieldByName("NHourNight")
            .setAsCurrency(withNight ? hoursOf(lineValue(DayValues, "N" + date)).raw() : 0);
        qDays.fieldByName("NHourOutWork")
            .setAsCurrency(withNight ? hoursOf(lineValue(DayValues, "O" + date)).raw() : 0);
        qDays.post();
    }
}

void TfrmPASheetByDays::BtnOkClick() {
    // Settles a cell still being edited, so that the walk below sees its value.
    qDays.checkBrowseMode();
    const bool withNight = night();
    const bool check = RequiredHours > Currency() || RequiredDays > Currency();
    Currency hours, days;
    // The lines are rebuilt from the rows on each press of OK, also when a check then fails. Days
    // without hours are written too, as "=0".
    DayValues.clear();
    grd->setEnabled(false);
    qDays.first();
    while (!qDays.eof()) {
        const TDateTime d = qDays.fieldByName("Dat").asDateTime().datePart();
        const std::string date = dayText(d);
        const Currency h = fieldHours(qDays.fieldByName("NHour"));
        DayValues.push_back(date + "=" + h.toString());
        if (withNight) {
            DayValues.push_back("N" + date + "=" + fieldHours(qDays.fieldByName("NHourNight")).toString());
            DayValues.push_back("O" + date + "=" + fieldHours(qDays.fieldByName("NHourOutWork")).toString());
        }
        if (check) {
            hours = hours + h;
            // Hours become days by the schedule: 4 hours against a norm of 8 add 0.5. Each share
            // is rounded to four decimals before it is summed, and a day with no norm adds its
            // hours but no days.
            const Currency norm = TSalaryWorkTimeSheet::GetNormHoursOfDay(CheckNormCache, CheckIdWTNorm, d);
            if (norm > Currency()) days = days + (h / norm).rounded(4, RoundingRule::HalfAwayFromZero);
        }
        qDays.next();
    }
    qDays.first();
    grd->setEnabled(true);
    // The full values are compared; the rounding to two decimals is for the message. The return
    // leaves the window open with the rows as entered.
    if (RequiredHours > Currency() && RequiredHours != hours) {
        ShowError("Время в часах должно быть: " + twoDecimals(RequiredHours) + " (Введено: " +
                  twoDecimals(hours) + ")");
        return;
    }
    if (RequiredDays > Currency() && RequiredDays != days) {
        ShowError("Время в днях должно быть: " + twoDecimals(RequiredDays) + " (Введено: " +
                  twoDecimals(days) + ")");
        return;
    }
    // BtnOk has no modal result of its own, so this line is what ends the window with OK.
    setModalResult(mr::Ok);
}
