#pragma once

// `TfrmPersonalAccount` "Лицевой счет. <TNum> <FIO>. <period>": one personal
// account, the period card of an employee card with its rows. The head
// shows the employee's division, post, schedule with its norm, status, pay
// category and rates, the foot the four balances; the page "Н/У" lists the
// accruals and deductions, "Табель" the time rows. The rows are edited in a
// local table of the workstation and written back only on "Ok" (or "Да" to
// the question on closing, or before "Рассчитать"). An editable window
// holds the record lock of the account; a refused lock, a period not in
// work or an archived one open it view-only.
//
//   auto* w = app().createForm<TfrmPersonalAccount>("frmPersonalAccount");
//   w->IdEmpKartBySeason = 101;  w->IsReadOnly = false;
//   w->showModal();

#include "core/data/SortedList.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/DataSource.h"
#include "platform/db/LocalDatabase.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "ui/base/FormKart.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TBDBGrid;
class TDBNavigator1;
class TSprPopup;
class TcsStatusBar;
class TfrmPersonalAccountKart;
namespace qx::ui {
class Button;
class Label;
class MenuItem;
class PageControl;
class TabSheet;
} // namespace qx::ui

class TfrmPersonalAccount : public TFormKart {
public:
    explicit TfrmPersonalAccount(qx::ui::Component* owner = nullptr);
    ~TfrmPersonalAccount() override;
    std::string className() const override { return "TfrmPersonalAccount"; }

    // ---- what the opener sets ----------------------------------------------------------
    int IdEmpKartBySeason = 0;
    bool IsReadOnly = false;
    std::string ArcPrefix;
    // Opened for another period of the same employee: a further change of
    // period reloads this window.
    bool ChangeInPlace = false;
    // The section whose rights the row commands ask.
    int SectionCode = 4503;

    // ---- state -------------------------------------------------------------------------
    std::string TableName;
    // The personal information: the card, the employee card and the names.
    int IdEmployeeKart = 0, IdEmployee = 0, IdWTNorm = 0, IdSeason = 0, IdDivision = 0;
    std::string TNum, FIO;
    // The period.
    std::string SeasonName;
    TDateTime DateBegin, DateEnd;
    int SeasonState = 0, IsInArchive = 0;
    // Row id = the split text of a row over several accounts.
    TSortedList SplitTexts;
    // Row id = the row's day list (sheets by days only).
    std::map<int, std::vector<std::string>> DayLists;
    TSortedList NormDayCache;
    std::vector<std::string> OffDayList;
    // The stored rows as the window read them.
    TSalaryPersonalAccounts::TEntriesRead EntriesRead;

    TcsBDEQuery qPersonalAccount;
    qx::db::DataSource dsPersonalAccount;
    qx::ui::Label *lblDivision = nullptr, *lblPost = nullptr, *lblWTNorm = nullptr, *lblWTNormDay = nullptr,
                  *lblWTNormHour = nullptr, *lblWStatus = nullptr, *lblPayCat = nullptr, *lblSummaRate = nullptr,
                  *lblTariffRate = nullptr, *lblBalance0 = nullptr, *lblSumIn = nullptr, *lblSumOut = nullptr,
                  *lblBalanceEnd = nullptr;
    qx::ui::PageControl* pgc = nullptr;
    qx::ui::TabSheet *tsIO = nullptr, *tsSheet = nullptr;
    TBDBGrid *grd1 = nullptr, *grd2 = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::Button *BtnOk = nullptr, *BtnCancel1 = nullptr;
    qx::ui::MenuItem *N2 = nullptr, *N4 = nullptr, *itemPrivilege = nullptr, *itemNalog1 = nullptr,
                     *itemRecalc = nullptr, *itemCtrlIns = nullptr, *itemShiftIns = nullptr, *itemEditSaldo = nullptr,
                     *itemEditSumma = nullptr, *itemEditSchets = nullptr, *itemDays = nullptr, *itemIOInfo = nullptr,
                     *itemChangeSeason = nullptr;
    // The row card, made on first use.
    TfrmPersonalAccountKart* Kart = nullptr;

    // ---- operations --------------------------------------------------------------------
    void FormShow();
    void ReadPersonalInfo();
    void DrawPersonalInfo();
    void MakeColumns();
    void pgcChange();
    // Writes the rows back; false with the reason shown.
    bool Save();
    void BtnOkClick();
    bool FormCloseQuery();
    void navBtnInsert();
    void navBtnEdit();
    void navBtnDelete();
    void navBtnPreview();
    void itemRecalcClick();
    void itemCtrlInsClick();
    void itemShiftInsClick();
    void itemEditSaldoClick();
    void itemEditSummaClick();
    void itemEditSchetsClick();
    void itemDaysClick();
    void CalculateDayHourCount();
    void itemIOInfoClick();
    void itemChangeSeasonClick();
    // Brings the popup's items in line with the page and the current row.
    void pppPopup();

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    qx::db::LocalDatabase& local();
    void readRows(const std::string& Prefix);
    void dropBuffer();
    bool onIOPage() const;
    int rowInt(const char* Field);
    bool hasRight(int N) const;
    // The right, or the warning that it is missing.
    bool allowed(int N) const;
    // The entry card over the row being appended or edited; its row reaches
    // the buffer table whatever the answer. True on OK.
    bool runKart(TfrmPersonalAccountKart& K);
    bool rowChangeAllowed();
    TfrmPersonalAccountKart* kart();
    void prepareKart(TfrmPersonalAccountKart& K);
    // The row of a derived sheet column set to the totals (appended when
    // the account has none).
    void setDerivedRow(int IdSheetColumn, int IdInOut, Currency Hours, Currency Days);

    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
    qx::db::LocalDatabase* local_ = nullptr;
    bool holdsLock_ = false;
    bool closingByOk_ = false;
    bool showing_ = false;
};

// Puts the window into the accounts' screen: one account opened modally.
void ShowPersonalAccountWindow(int IdEmpKartBySeason, bool ReadOnly, const std::string& ArcPrefix, bool ChangeInPlace);
