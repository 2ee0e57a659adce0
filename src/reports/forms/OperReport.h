#pragma once

// `TfrmOperReport` "Отчет по операциям": the reports of an object of
// accounting (its OperReportForms) for a period.

#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "reports/forms/ReportParamDialog.h"

class TcsLookupCombobox;

class TfrmOperReport : public TfrmReportParamDialog {
public:
    explicit TfrmOperReport(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmOperReport"; }

    TcsLookupCombobox* cmbType_oper = nullptr;
    // The objects of accounting that offer reports.
    TcsViewQuery queryTypeOper;
    qx::db::DataSource datTypeOper;

    // The chosen object (0 when none).
    int IdTypeOper() const;
    bool BtnOkClick() override;

protected:
    void BeforePresets() override;
    void Presets() override;
    void AfterPresets() override;
};
