#pragma once

// `TfrmTaxData`: the tax data of one employee card, the rows of the
// user-defined table sl_EmployeeTaxData: incomes, deductions, privileges,
// income discounts and the tax (income tax) or the funds (social tax), of
// the chosen periods or of the previous place of work. Rows are added,
// copied, edited, viewed and deleted through the table's own card under the
// table's rights. Modeless; every call makes a window of its own, which
// frees itself on closing.
//
//   auto* w = app().createForm<TfrmTaxData>();
//   w->Open(IdEmployeeKart, 1, IdSeason, false);   // shows it

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <string>
#include <vector>

class TcsPanelFewCode;
class TcsStatusBar;
class TqxDBGrid;
class TShopNavigator;
class TSprPopup;
namespace qx::ui {
class CheckBox;
class ComboBox;
class Label;
class MenuItem;
class PageControl;
} // namespace qx::ui

// The list statement of a card's rows of a tax type on a page: of the
// previous place of work, of the listed periods (an id list), or of every
// period and the previous place of work when no period is listed; ordered
// by OrderFields (names of the list's fields, "TaxData_Code" when empty).
TSqlCondition TaxDataQuery(int IdEmployeeKart, int TaxType, int Page, bool IsLastWork, const std::string& SeasonList,
                           const std::string& OrderFields);

struct TTaxDataColumn {
    std::string Field;
    std::string Title;
    int Width = 0;
    bool operator==(const TTaxDataColumn&) const = default;
};
// The columns of a tax type's page.
std::vector<TTaxDataColumn> TaxDataColumns(int TaxType, int Page, bool IsLastWork);
// The captions of the five pages of a tax type.
std::vector<std::string> TaxDataPageCaptions(int TaxType);

class TfrmTaxData : public qx::ui::Form {
public:
    explicit TfrmTaxData(qx::ui::Component* owner = nullptr);
    ~TfrmTaxData() override;
    std::string className() const override { return "TfrmTaxData"; }

    // Takes the card, the tax type, the period chosen in advance (0: none)
    // and the previous-workplace flag, and shows the window.
    void Open(int IdEmployeeKart, int TaxType, int IdSeason, bool IsLastWork);

    int IdEmployeeKart = 0;
    int TaxType = 1;
    int Page = 1;
    bool IsLastWork = false;
    int IdSeason = 0;
    std::string SeasonList;
    std::string TableName;
    int IdTypeSpr = 0;
    int IdReestr = 0;

    void SetTaxType(int Type);
    void ShowPage(int N);
    void InitQuery();
    void DrawColumn();
    void SeasonChosen();
    void CheckBox1Click();
    int CurrentId() const;

    void navBtnInsert();
    void navBtnCopy();
    void navBtnEdit();
    void navBtnDelete();
    void itemEnterClick();
    void itemUnlockRecordClick();
    void Refresh();

    TcsQuery qTaxData;
    qx::db::DataSource dsTaxData;
    qx::ui::ComboBox* cmbTaxType = nullptr;
    qx::ui::Label* lblSeason = nullptr;
    TcsPanelFewCode* pnlSeason = nullptr;
    qx::ui::CheckBox* CheckBox1 = nullptr;
    qx::ui::PageControl* pgc = nullptr;
    TqxDBGrid* grd = nullptr;
    TShopNavigator* nav = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem* itemEnter = nullptr;
    qx::ui::MenuItem* itemUnlockRecord = nullptr;
    std::vector<qx::ui::MenuItem*> itemPages;

private:
    void FormShow();
    void openList();
    bool hasRight(int N) const;
    bool settingType_ = false;
    std::string openKey_;
};

// A new tax data window of the card, shown.
TfrmTaxData* ShowTaxDataWindow(int IdEmployeeKart, int TaxType, int IdSeason, bool IsLastWork);
