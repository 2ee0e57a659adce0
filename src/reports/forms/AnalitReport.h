#pragma once

// `TfrmAnalitReport` "Книга операций": the book of operations of an analytic
// reference. The kind of reference (those that offer reports), optionally
// one of its records, and a period; OK previews the kind's reports for all
// its records (AnalitReportForms), or, with a record picked, those for one
// record (AnalitReportForms1).

#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "reports/forms/ReportParamDialog.h"

class TcsLookupCombobox;
class TShopCommonSprPanelCode;

class TfrmAnalitReport : public TfrmReportParamDialog {
public:
    explicit TfrmAnalitReport(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmAnalitReport"; }

    TcsLookupCombobox* cmbDefineSpr = nullptr;
    TShopCommonSprPanelCode* pnlSection = nullptr;
    // The kinds of analytic references that offer reports.
    TcsViewQuery queryDefineSpr;
    qx::db::DataSource datDefineSpr;

    // The chosen kind (0 when none).
    int IdTypeSpr() const;
    // The record picker follows the chosen kind.
    void ApplyKind();
    bool BtnOkClick() override;

protected:
    void BeforePresets() override;
    void Presets() override;
    void AfterPresets() override;
};
