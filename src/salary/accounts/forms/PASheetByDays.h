#pragma once

// `TfrmPASheetByDays` "Дни/часы": the days of a range, one row each, with the
// hours one personal-account entry worked on them (and, with night hours,
// its night and holiday hours). It holds nothing of its own: the opener
// hands it the day values as lines, the schedule's days for the colours and
// the totals the values must reach, shows it modally and on OK reads the
// edited lines back.
//
//   auto* w = app().createForm<TfrmPASheetByDays>("frmPASheetByDays");
//   w->FirstDay = from;  w->LastDay = to;  w->DayValues = {"01.03.2024=8"};
//   if (w->showModal() == mr::Ok) lines = w->DayValues;
//   w->release();

#include "core/data/SortedList.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"
#include "ui/grids/BDBGrid.h"

#include <string>
#include <vector>

class TDBNavigator1;
class TSprPopup;
class TcsStatusBar;
namespace qx::ui {
class Button;
} // namespace qx::ui

// The grid of the days, coloured by the day of each row.
class TPASheetDaysGrid : public TBDBGrid {
public:
    using TBDBGrid::TBDBGrid;
    std::string className() const override { return "TBDBGrid"; }
    std::function<void(TDateTime Day, qx::ui::Color& Background)> DayColor;
    qx::ui::CellStyle cellStyle(int row, int col) const override;
};

class TfrmPASheetByDays : public TFormKart {
public:
    explicit TfrmPASheetByDays(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPASheetByDays"; }

    // In and out: "dd.mm.yyyy=hours" ("0.####"), with night hours also
    // "N" + date and "O" + date.
    std::vector<std::string> DayValues;
    // The schedule's holidays "dd.mm.yyyy" and days off "В" + date.
    std::vector<std::string> OffDays;
    // The schedule's day cache: hours of its working days by date.
    TSortedList NormHours;
    // The schedule that turns hours into days for the required days.
    TSortedList CheckNormCache;
    int CheckIdWTNorm = 0;
    bool ShowNightHours = false;
    bool IsReadOnly = false;
    TDateTime FirstDay, LastDay;
    // Totals the values must reach (0: no check).
    Currency RequiredHours, RequiredDays;

    qx::db::ClientDataSet qDays;
    qx::db::DataSource dsDays;
    TPASheetDaysGrid* grd = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    void FormShow();
    void ReadData();
    void BtnOkClick();
    // The background of a day: holidays off, the schedule's working days
    // work, its days off off; the grid's own otherwise.
    qx::ui::Color DayBackground(TDateTime Day, qx::ui::Color Own) const;

private:
    // Whether the night and holiday columns are shown.
    bool night() const;
    qx::ui::Color workDayColor_ = 0, offDayColor_ = 0;
    bool filling_ = false;
};
