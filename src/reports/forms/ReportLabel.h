#pragma once

// `TfrmReportLabel` "Прочие отчеты": the other reports of a warehouse
// section (the section "Прочие" of the report list, id 23): an object of
// accounting, one of its sections and a period.

#include "core/data/csViewQuery.h"
#include "reports/forms/ReportParamDialog.h"

class TcsPanelCode;
class TShopCommonSprPanelCode;

// The row of the report list that "Прочие отчеты" runs.
inline constexpr int kOtherReportsId = 23;

class TfrmReportLabel : public TfrmReportParamDialog {
public:
    explicit TfrmReportLabel(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReportLabel"; }

    TcsPanelCode* pcTypeSection = nullptr;
    TShopCommonSprPanelCode* pnlSection = nullptr;
    // The chosen object of accounting.
    TcsViewQuery csType_oper;

    // The section picker follows the chosen object: its reference kind, its
    // name as caption and hint; with DefaultCode its default section too.
    void ApplyObject(bool DefaultCode);
    bool BtnOkClick() override;

protected:
    void Presets() override;
    void AfterPresets() override;

private:
    // Reads the chosen object when it is not read yet.
    void readObject();
    int readObjectId_ = -1;
};
