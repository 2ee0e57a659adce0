#pragma once

// The register of bank payment orders: the list of PlatBank rows of the
// bank objects, with the change of status of the current or the marked
// orders and the deletion of drafts.
//
//   TfrmBankPPReestr* w = OpenBankPPReestr(shop);

#include "core/data/csDBQuery.h"
#include "payments/BankPPKart.h"
#include "payments/BankPPFiltr.h"
#include "platform/value/Currency.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class TShop;
class TqxDBGrid;
class TShopNavigator;
class TcsStatusBar;
class TSprPopup;
class TqxContextSearch;
class TqxInsertRecord;
namespace qx::ui {
class Edit;
class Label;
class Panel;
} // namespace qx::ui

class TfrmBankPPReestr : public qx::ui::Form {
public:
    explicit TfrmBankPPReestr(qx::ui::Component* owner);
    ~TfrmBankPPReestr() override;
    std::string className() const override { return "TfrmBankPPReestr"; }

    TShop* Shop = nullptr;
    TcsQuery qPlatBank;
    qx::db::DataSource dsPlatBank;
    TqxDBGrid* grd = nullptr;
    TShopNavigator* nav = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem* itemStatus = nullptr;
    // Under the list: the purpose of the current order and the search by a
    // fragment of the order's texts.
    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Label* lblPrim = nullptr;
    qx::ui::Edit* edtPrim = nullptr;
    qx::ui::Label* lblContextSearch = nullptr;
    TqxContextSearch* edtContextSearch = nullptr;
    void itemContextSearchClick();
    // The grid's mark keys and the panel with the marks' count and sum.
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    // The user whose grid layout the register shows (0 before the first
    // show); kept under that user when another one takes the window and
    // when it goes, while the users' own layouts are on.
    int LayoutUserId = 0;
    // Rights of the register's section; the user's by default.
    std::function<bool(int Key, int Code)> HasRight;

    // Marked orders (by id) and their sum. A mark made here is the grid's
    // row mark too; a mark for an order the list does not hold goes again.
    std::set<int> Marked;
    void SetMark(int Id, bool On);
    Currency MarkedSum() const;

    // The search dialog: by date, number, payee or sum; the sum page
    // moves to the nearest order of that sum.
    void itemSearchClick();
    // Previews a report of the list (10 from the navigator, or one of the
    // "Дополнительно" hot keys) for the current and the marked orders; a
    // report that asks for it has the list read again.
    void OnPreviewReportClick(const std::string& ReportId);
    // The preview itself; the program's list-report preview unless set.
    std::function<void(int ReportId, const std::map<std::string, std::string>& Variables)> ReportPreview;
    // Between the grid's own (buffered) mode and the plain one.
    void navBtnGridMode();

    int CurrentId() const;
    void ReFiltr();
    // The filter: off shows every order, whatever its date.
    TBankPPFilter Filter;
    bool FilterOn = true;
    TfrmBankPPFiltr* frmFiltr = nullptr;
    void navBtnFilter();
    void navBtnFilterOff();
    std::string GetRussianFilterText() const;
    void Refresh();
    void navBtnDelete();
    void itemStatusClick();
    // The bank objects of the setting IDOPERS, by name (read at show).
    std::vector<TBankPPObject> Banks;
    // The payee object of the order last saved here: the next new order's.
    int LastPayee = 0;
    // A new order, a copy of the current one, the current one edited or
    // viewed: each on the card.
    void navBtnInsert();
    void itemCopyClick();
    void navBtnEdit();
    void miViewClick();
    // The writing step of the card: posts the row and writes it to the
    // database; a failure is shown and the change dropped.
    bool PostOrder();
    // Allocation of the payment document of a paid order.
    void itemPlatByDocClick();
    // The orders an action works on: the current one, or the marked ones
    // when the user asks for them; empty when cancelled.
    std::vector<int> MakeS_InsertDocsCopy(const std::string& Caption);

private:
    void FormShow();
    // The user-defined columns of the register IDREESTRFIELDS, then the
    // order's own columns with their captions and widths.
    void MakeColumns();
    void CheckUserRights();
    // The columns, as the current user left them when the users' own
    // layouts are on; else the order's own columns sorted by date.
    void ShowColumns();
    int currentUserId() const;
    int profileOf(int IdUser) const;
    // The insert event's values of a new row (also under a copy's columns).
    void newOrderDefaults();
    // A new order's id, date and payment term.
    void newIdAndDates();
    // The card on the current row (after Insert, Copy or Edit put it in
    // its state); a pending insert or edit is cancelled afterwards.
    void qPlatBankAfterEdit();
    TfrmBankPP* makeKart();
    void LoadFilter();
    void SetFilterSql();
    void SetCaptionByFilter();
    void SaveFilter();
    // The row marker's events: the order's sum is noted, or taken out.
    void recordMarked(int Id);
    void recordUnmarked(int Id);
    std::string baseCaption_;
    std::map<int, Currency> markSums_;
};

// Brings the register to the front, or opens it.
TfrmBankPPReestr* OpenBankPPReestr(TShop& Shop);
