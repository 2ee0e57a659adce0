#pragma once

// `TBuhPlanSchet`: the chart-of-accounts window for its owner, either for
// browsing and editing or as the modal choice of one account.
//
//   TBuhPlanSchet plan(owner);
//   plan.IdBuhPlan = 2;
//   int id; std::string schet;
//   plan.SelectSchet(id, schet);   // id 0 and "" when cancelled

#include "platform/ui/Component.h"

#include <string>

class TfrmPlanSetting;

class TBuhPlanSchet : public qx::ui::Component {
public:
    explicit TBuhPlanSchet(qx::ui::Component* owner = nullptr) : Component(owner) {}
    std::string className() const override { return "TBuhPlanSchet"; }

    std::string DataBaseName;
    // The chart shown.
    int IdBuhPlan = 1;

    // The window of the chart, modeless; the open one comes to the front.
    void ShowPlanSetting();
    // The account the user chooses: its Id and code; 0 and "" on Cancel.
    void SelectSchet(int& Id, std::string& Schet);
};

// The chart object of the main window (its menu item), made at first use.
TBuhPlanSchet& MainBuhPlanSchet();
