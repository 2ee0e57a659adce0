#pragma once

// User reports: a report of the report list bound to a branch of the rights
// tree, with parameters defined as user fields (host kind "USERREPORT").
// `RunUserReport` runs the report of a menu item: at once when it has no
// parameters, else through `TfrmUserReportKart`, the card of its
// parameters, whose OK hands the values to the report as report variables
// and runs the report (the card stays open for another run).
//
//   RunUserReport(512, "Продажи за период");

#include "ui/base/FormKart.h"
#include "userfields/csControlsFromBase.h"

#include <functional>
#include <string>
#include <vector>

class TfrmUserReportKart : public TFormKart {
public:
    explicit TfrmUserReportKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmUserReportKart"; }
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    int ReportId = 0;      // the report of the list that runs (the rights branch)
    int DefinitionId = 0;  // UserReportList.Id: the definition of the parameters
    int RunMode = 0;       // TypeReport: 0 preview, 1 print without preview, 2 and 3 text exports

    std::vector<TUserFieldDefinition> FieldDefs;
    TcsControlsFromBase* Controls = nullptr;
    qx::ui::ScrollBox* sbFields = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    // "Дизайнер": the report with these parameters in the report designer;
    // shown to users with right 380 of line 3 only.
    qx::ui::Button* btnDesigner = nullptr;

    // Builds the parameters and fills them from the report variables of
    // the same names.
    void FormShow();
    // Checks, hands the values to the report variables, runs the write
    // script and the report; false when a value was refused.
    bool BtnOkClick();
    // The values go to the report variables as for OK (unchecked, no write
    // script) and the report opens in the designer.
    void btnDesignerClick();

private:
    // The parameters' values into the report variables of their names.
    void setReportVariables();
};

// Runs the user report of a rights branch (nothing when none is bound to
// it; the first of several after a warning).
void RunUserReport(int IdTreeTask, const std::string& Caption);
// Runs the user report of that UserReportList row (a dialog row of the
// report list names it): its parameter card, or the report at once; false
// (and "Диалог отчета (ID=..) не найден") when there is no such row.
bool RunUserReportDialog(int IdDialog);
// Runs a report of the list in a user report's mode (with the rights check);
// false when refused, failed or the mode is not available.
bool RunReportInMode(int ReportId, int Mode);
// The report prepared and written as plain text (modes 2 and 3); false
// (told) when it cannot be built or written.
bool ExportUserReportText(int ReportId, const std::string& FileName);
// Shows the text file of mode 3; the desktop's viewer unless replaced.
std::function<bool(const std::string& FileName)>& UserReportTextViewer();
