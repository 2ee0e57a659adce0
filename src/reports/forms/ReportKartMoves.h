#pragma once

// `TfrmReportKartMoves` "Движение товара по карточке": the movement of one
// goods item in one warehouse section over a period (report 21 of the
// report list): the goods item, the object of accounting of goods, its
// section and the period.

#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "reports/forms/ReportParamDialog.h"

class TcsLookupCombobox;
class TShopCommonSprPanelCode;
class TShopLabelPanelCode;

// The row of the report list that "Движение товара по карточке" runs.
inline constexpr int kKartMovesReportId = 21;

class TfrmReportKartMoves : public TfrmReportParamDialog {
public:
    explicit TfrmReportKartMoves(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReportKartMoves"; }

    TShopLabelPanelCode* pnlLabel = nullptr;
    TcsLookupCombobox* cmbTypeSection = nullptr;
    TShopCommonSprPanelCode* pnlSection = nullptr;
    // The objects of accounting that keep goods.
    TcsViewQuery qTypeOper;
    qx::db::DataSource dsTypeOper;

    // The chosen object (0 when none).
    int IdTypeOper() const;
    // The section picker follows the chosen object; without a section
    // picked it starts on the object's default one.
    void ApplyTypeSection();
    bool BtnOkClick() override;

protected:
    void BeforePresets() override;
    void Presets() override;
    void AfterPresets() override;
};
