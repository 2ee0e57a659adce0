/*
 * Opens the chart-of-accounts window for the chart IdBuhPlan, either to browse or to pick one
 * account modally, and keeps one shared object for the main window.
 */
#include "bookkeeping/forms/BuhPlanSchet.h"

#include "bookkeeping/forms/PlanSetting.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"

using namespace qx::ui;

void TBuhPlanSchet::ShowPlanSetting() { ShowPlanSettingWindow(IdBuhPlan); }

// Both results are cleared first, so that leaving the window without Ok or without a current
// account returns 0 and an empty code.
void TBuhPlanSchet::SelectSchet(int& Id, std::string& Schet) {
    Id = 0;
    Schet.clear();
    auto* w = make<TfrmPlanSetting>("frmSelectPlanSch");
    w->created();
    w->OpenPlan(IdBuhPlan);
    w->SetSelectMode(1);
    if (w->showModal() == mr::Ok && w->CurrentId() > 0) {
        Id = w->CurrentId();
        const qx::db::Field* f = w->qSpr.findField("SCHET");
        Schet = f && !f->isNull() ? f->asString() : std::string();
    }
    // A pick window is not kept for the next pick.
    w->setName("");
    w->release();
}

// The object is looked up by its component name, so the name used to make it must stay the same as
// the one searched for.
TBuhPlanSchet& MainBuhPlanSchet() {
    if (auto* p = dynamic_cast<TBuhPlanSchet*>(app().findComponent("BuhPlanSchet"))) return *p;
    return *app().make<TBuhPlanSchet>("BuhPlanSchet");
}
