#pragma once

// `TfrmIODocumentPacketInput` "Пакетный ввод в документы на Н/У": every
// employee card with an account in the document's period, with the card's
// fields, marked "В документе" when the document's local table has its row.
// Space takes the current employee in (a row with the kind's defaults) or
// out, Ctrl+A takes in everyone missing, Enter edits the employee's row
// through the entry card. Only the document's local table changes; the
// document window writes it on its "Ok".
//
//   auto* w = make<TfrmIODocumentPacketInput>("frmIODocumentPacketInput");
//   w->IdSeason = 12; w->IdInOut = 5; w->IdInOutGroup = 0; w->LocalTableName = table;
//   w->showModal();

#include "core/data/Currency.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "salary/accounts/forms/EmployeeKartListSearch.h"

#include <map>
#include <string>

class TqxDBGrid;
class TcsStatusBar;
class TfrmPersonalAccountKart;
class TShopNavigator;
class TSprPopup;
namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Edit;
class MenuItem;
class ToolBar;
class ToolButton;
} // namespace qx::ui

class TfrmIODocumentPacketInput : public qx::ui::Form {
public:
    explicit TfrmIODocumentPacketInput(qx::ui::Component* owner = nullptr);
    ~TfrmIODocumentPacketInput() override;
    std::string className() const override { return "TfrmIODocumentPacketInput"; }

    // ---- what the document window sets before each showing -----------------------------
    int IdSeason = 0;
    // The document window's group of kinds (0 or less: none): one stored
    // layout of the grid per group.
    int IdInOutGroup = 0;
    // The document's kind (sl_InOutList).
    int IdInOut = 0;
    std::string LocalTableName;

    // ---- state -------------------------------------------------------------------------
    // The base caption, the filter, the search and the card's user fields.
    TEmployeeKartListSearch Search;
    TcsQuery qPersonalAccount;
    qx::db::DataSource dsPersonalAccount;
    TqxDBGrid* grd = nullptr;
    TShopNavigator* nav = nullptr;
    // The bar of the search-in-filter button.
    qx::ui::ToolBar* tbSearch = nullptr;
    // The navigator's buttons of the window's commands.
    qx::ui::ToolButton *btnRefresh = nullptr, *btnFilter = nullptr, *btnFilterOff = nullptr, *btnPrint = nullptr,
                       *btnExit = nullptr, *btnSearchInFiltr = nullptr;
    qx::ui::Edit *edtIncrSearch = nullptr, *edtContextSearch = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem *itemEnter = nullptr, *itemSpace = nullptr, *itemCtrl_A = nullptr;
    TfrmPersonalAccountKart* RowCard = nullptr;

    void FormShow();
    void MakeColumns();
    // Builds the statement; the list is read again when it changed (and
    // always with Reopen).
    void InitQuery(bool Reopen = false);
    void RefreshFormCaption();
    // A row of the document for the current employee with the kind's defaults.
    void AddRow();
    void itemSpaceClick();
    void itemCtrl_AClick();
    void itemEnterClick();
    void navBtnFilter();
    void navBtnFilterOff();
    void ApplySearch(const std::string& Text);

    // The local row of a period card (0: none).
    int LocalRowOf(int IdEmpKartBySeason);

private:
    // The kind's values a new row takes.
    struct Kind {
        std::string TypeIO;
        int IdSheetColumn = 0;
        bool IsInputSumma = false, IsInputPercent = false;
        std::string InputSummaNote, InputPercentNote;
        Currency InputSummaDefault, InputPercentDefault;
    };
    // The employee's values a row carries, of the current list row.
    struct Employee {
        int IdEmpKartBySeason = 0, IdEmployee = 0, IdEmployeeKart = 0, IdDivision = 0, IdPost = 0;
        std::string TNum, FIO, NDivision, NPost;
        Currency SummaRate, TariffRate;
    };
    bool currentEmployee(Employee& E);
    void bindEmployee(qx::db::Params& P, const Employee& E);
    // The local rows: period card -> Summa, Percent (read at each change).
    void readLocal();
    void moveNext();
    // The list read again at its row after a reference window.
    void refreshAfterEdit();

    qx::db::LocalDatabase* local_ = nullptr;
    Kind kind_;
    std::map<int, std::pair<Currency, Currency>> localRows_;
};
