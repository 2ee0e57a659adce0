#pragma once

// `TfrmMagazinOrders` ("Заказы клиентов "): the customers' ordered
// quantities of one periodical issue (a row of MAGAZIN_SCHEDULE), with what
// each customer was shipped, returned and sold of the issue. A new quantity
// is typed into the customer's row and written through the procedure
// MAGAZIN_ChangeORDERQUANTITY until seven days after the delivery; a row
// whose change is restricted springs back to its ordered quantity. The
// check mark "Проверено!" of the issue is written at once and, once
// toggled, keeps the quantities read-only while it is set.
//
// The list of MAGAZIN_SCHEDULE opens one window per use by its command
// "Подробно"; the window frees itself when it is closed.

#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/value/DateTime.h"

#include <string>

class TDBNavigator1;
class TqxDBGrid;
namespace qx::ui {
class CheckBox;
class Edit;
class StatusBar;
} // namespace qx::ui

// The rule of the window without its controls.
struct TMagazinIssueState {
    // Closed from the eighth day after the delivery on (no delivery date:
    // closed); decided once when the window opens.
    bool Closed = false;
    bool Checked = false;
    // The mark was toggled since the window opened.
    bool Toggled = false;
    // New quantities may be typed.
    bool Editable() const { return !Closed && (!Toggled || !Checked); }
};
bool MagazinIssueClosed(const qx::db::Value& DateDelivery, TDateTime Today);

class TfrmMagazinOrders : public qx::ui::Form {
public:
    explicit TfrmMagazinOrders(qx::ui::Component* owner = nullptr);
    ~TfrmMagazinOrders() override;
    std::string className() const override { return "TfrmMagazinOrders"; }

    // Opens the issue (the schedule row) as of Today.
    void Open(int IdSchedule, bool CanCheck, TDateTime Today = TDateTime::today());

    int IdSchedule = 0;
    TMagazinIssueState State;

    TcsQuery qCustomers;
    TcsViewQuery qMoves, qShedule;
    qx::db::DataSource dsCustomers, dsMoves;
    TDBNavigator1* nav = nullptr;
    qx::ui::Edit* edtMagazineName = nullptr;
    qx::ui::CheckBox* chbIsChecked = nullptr;
    TqxDBGrid* grdCustomers = nullptr;
    TqxDBGrid* grdMoves = nullptr;
    qx::ui::StatusBar* StatusBar = nullptr;

    // The grid the navigator serves (the one entered last).
    TqxDBGrid* ActiveGrid = nullptr;
    void EnterGrid(TqxDBGrid* Grid);
    void chbIsCheckedChange();
    void navBtnPreview();
    // The rows' events.
    void qCustomersAfterScroll();
    void qCustomersBeforeEdit();
    void qCustomersBeforePost();

    // Times the procedure was called (for the record of a session).
    int QuantityChanges = 0;

private:
    void applyEditable();
    double editStartQuantity_ = 0;
    bool loading_ = false;
};

// Installs "Подробно" of the list of MAGAZIN_SCHEDULE.
void InstallMagazinOrdersWindow();
