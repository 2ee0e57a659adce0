#pragma once

// `TfrmPlanSetting` ("План счетов"): the accounts of one chart of accounts,
// the chart chosen in the tool bar, with the account's properties on the
// page "Параметры" and its description on "Описание". Two modes: browsing
// and editing (one modeless window, "frmPlanSetting"), and choice, where
// Enter or a double click on an account closes it with OK.
//
// An account code is required and unique within its chart: the entry
// generator, the balance cache and the hierarchy find accounts by code.

#include "documents/SprEditWindow.h"

#include <string>
#include <vector>

class TcsPanelCode;
namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class DBCheckBox;
class DBEdit;
class DBMemo;
class Edit;
class PageControl;
class Panel;
class Splitter;
class TabSheet;
}  // namespace qx::ui

class TfrmPlanSetting : public TfrmSprEditForm {
public:
    explicit TfrmPlanSetting(qx::ui::Component* owner = nullptr);
    ~TfrmPlanSetting() override;
    std::string className() const override { return "TfrmPlanSetting"; }

    // Shows the accounts of the chart; the list is read again only when the
    // chart changes.
    void OpenPlan(int IdBuhPlan);
    int IdBuhPlan() const { return idBuhPlan_; }
    // 1: choice of one account (set before showing); 0: browse and edit.
    void SetSelectMode(int Mode);
    bool SelectMode() const { return ChooseMode; }

    qx::ui::ComboBox* cbPlan = nullptr;
    qx::ui::Edit* edtSearch = nullptr;
    qx::ui::Splitter* splDetail = nullptr;
    qx::ui::PageControl* pcDetail = nullptr;
    qx::ui::TabSheet *tsParam = nullptr, *tsDescription = nullptr;
    qx::ui::Panel* pnlParam = nullptr;
    qx::ui::DBEdit *edtSchet = nullptr, *edtName = nullptr;
    qx::ui::ComboBox* cbSchetType = nullptr;
    qx::ui::DBCheckBox *chkIsOpen = nullptr, *chkIsBalans = nullptr, *chkSaldoType = nullptr;
    qx::ui::CheckBox* chkIsAnalitic = nullptr;
    TcsPanelCode* pcAnalitic = nullptr;
    qx::ui::DBMemo* memDescription = nullptr;
    qx::ui::Button *btnOk = nullptr, *btnCancel = nullptr;

    void btnInsertClick();
    void btnCopyClick();
    void btnDeleteClick();
    void btnOkClick();
    void btnCancelClick();
    void btnPrintClick();
    void PreviewReport(int ReportId);
    void SearchChange();

private:
    void Reopen();
    void FillPlans();
    void NewRowDefaults();
    void BeforePost();
    void AfterPost();
    void StartEditing();
    void EndEditing();
    void ShowRecord();
    void AnaliticClick();
    std::string PlanName() const;

    int idBuhPlan_ = 0;
    std::vector<int> planIds_;
    bool loading_ = false;
};

// Shows the window of the chart: brings the open one to the front.
TfrmPlanSetting* ShowPlanSettingWindow(int IdBuhPlan);
