#pragma once

// `TfrmPersonalAccountList` "Лицевые счета за период <Name> (<Prim>)": the
// personal accounts of one pay period, one row per employee card with an
// account in it: balances, accruals, deductions, payments, the status
// "Рассчитан" and the card's user fields, summed in the footer. From it the
// accounts are calculated (the current or the marked ones), posted, their
// opening balances carried again, cards added and brought up to date from
// the card index, deleted, printed, and another period's list opened. A
// period closed (state above 1) is read-only.
//
//   auto* w = app().createForm<TfrmPersonalAccountList>("frmPersonalAccountList");
//   w->IdSeason = 12; w->SectionCode = 4503;
//   w->show();

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "salary/accounts/forms/EmployeeKartListSearch.h"
#include "userfields/UserFieldsInfo.h"

#include <string>
#include <string_view>
#include <vector>

class TqxDBGrid;
class TqxInsertRecord;
class TcsStatusBar;
namespace qx::ui {
class Edit;
class MenuItem;
class Panel;
class PopupMenu;
class ToolBar;
class ToolButton;
} // namespace qx::ui

// What the list's statement is made of.
struct TPersonalAccountListQuery {
    int IdSeason = 0;
    // "" for the working tables, "Arc" for an archived period.
    std::string ArcPrefix;
    // The card's user fields: "NAME=Caption;Width", NAME a field of
    // sl_EmployeeKart or "TABLE.FIELD"; the employee's own field left out.
    TUserFieldStrings SelectFields;
    // The select part and the joins of the reference fields.
    std::string ReferenceSelect, ReferenceJoins;
    // Further columns after them (", expr as Name ...").
    std::string ExtraSelect;
    // The order (query expressions, "," between); empty: the name.
    std::string SortFields;
    // The filter of the card table, when on.
    TSqlCondition Filter;
    // The search typed (empty: none) over SearchField (empty: the name).
    std::string SearchText;
    std::string SearchField;
    std::string LikeSymbol = "%";
};

// The statement of the list with its bound values: the search is a bound
// pattern matched case-free.
TSqlCondition PersonalAccountListSql(const TPersonalAccountListQuery& Query);
// The pattern of a search text: upper-cased, trimmed, one trailing "%"
// dropped, the like symbol after it and for every "*"; "\" escaped.
std::string PersonalAccountSearchPattern(std::string_view Text, std::string_view LikeSymbol);
// The caption: the base, " Фильтр: " and the filter's description, then for
// a search " И " (after a filter) " Контекстный фильтр по полю " and the
// column (" Контекстный фильтр" without one), ": " and the text in quotes.
std::string PersonalAccountListCaption(const std::string& Base, bool FilterOn, const std::string& FilterDescription,
                                       bool SearchOn, const std::string& SearchColumn, const std::string& SearchText);

class TfrmPersonalAccountList : public qx::ui::Form {
public:
    explicit TfrmPersonalAccountList(qx::ui::Component* owner = nullptr);
    ~TfrmPersonalAccountList() override;
    std::string className() const override { return "TfrmPersonalAccountList"; }

    // ---- what the opener sets before showing -------------------------------------------
    int IdSeason = 0;
    int SectionCode = 4503;
    // Opened by "Данные другого периода" of another list: a further change
    // of period reloads this window.
    bool OtherSeason = false;

    // ---- state -------------------------------------------------------------------------
    TDateTime DateBegin, DateEnd;
    bool IsReadOnly = false;
    std::string ArcPrefix;
    std::string DivisionList;
    // The base caption, the filter, the search and the card's user fields.
    TEmployeeKartListSearch Search;

    TcsQuery qPersonalAccount;
    qx::db::DataSource dsPersonalAccount;
    TqxDBGrid* grd = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    qx::ui::Edit *edtIncrSearch = nullptr, *edtContextSearch = nullptr;
    qx::ui::ToolBar* tbMain = nullptr;
    qx::ui::ToolButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr,
                       *btnPrint = nullptr, *btnInsert = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnRefresh = nullptr,
                       *btnFilter = nullptr, *btnFilterOff = nullptr, *btnPreview = nullptr, *btnExit = nullptr,
                       *btnSearchInFilter = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemEnter = nullptr, *itemRecalc = nullptr, *itemRecalcWithOper = nullptr,
                     *itemRecalcSaldo = nullptr, *itemEditSaldo = nullptr, *itemKartAdd = nullptr,
                     *itemCtrlIns = nullptr, *itemUpdateDataFromKart = nullptr, *itemChangeSeason = nullptr,
                     *itemPocketIOInput = nullptr, *itemPocketIODelete = nullptr;

    // Reads the period: dates, read-only, archive, caption.
    void InitSeasonQuery();
    void SetReadOnly();
    void MakeColumns();
    // Builds the statement; the list is read again when it changed (and
    // always with Reopen).
    void InitQuery(bool Reopen = false);
    void RefreshFormCaption();
    int CurrentId() const;
    // The current account, or the marked ones when the user asks for them
    // (none for "Отмена"); "5,7,".
    std::string ChooseList(const std::string& Caption, const std::string& Note);

    void itemEnterClick();
    void itemRecalcClick();
    void itemRecalcWithOperClick();
    void itemRecalcSaldoClick();
    void itemEditSaldoClick();
    void itemKartAddClick();
    void itemCtrlInsClick();
    void itemUpdateDataFromKartClick();
    // The packet input (deletion) of accruals for the marked accounts, or
    // for all of the period when none is marked.
    void itemPocketIOClick(bool Input);
    void itemChangeSeasonClick();
    void navBtnEdit();
    void navBtnDelete();
    void navBtnRefresh();
    void navBtnFilter();
    void navBtnFilterOff();
    void navBtnPreview();
    void ApplySearch(const std::string& Text);

private:
    bool hasRight(int N) const;
    // After an employee's card or personal data window: the list read
    // again where the references are edited from their cards.
    void refreshAfterReferenceEdit();
};

// Puts the window into the accounts' screen: the list of a period opened
// by its section and by the register of pay periods.
void ShowPersonalAccountListWindow(int IdSeason, int SectionCode, bool ChangeInPlace);
