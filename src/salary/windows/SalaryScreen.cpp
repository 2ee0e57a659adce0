#include "salary/windows/SalaryScreen.h"

#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"

#include <memory>
#include <string>

namespace {

class SalaryWindows : public TSalaryScreen {
public:
    // The period's rows of the work-time norms, in the generic list of the
    // user-defined table, modal.
    void ShowWTNormContents(TShopSalary&, int IdSeason) override {
        const int id = AnyTableIdByName("SL_WTNORMCONTENTS");
        if (id <= 0) return;
        TfrmAnyTableSprList* list = NewAnyTableSprList(id);
        struct Free {
            TfrmAnyTableSprList* form;
            ~Free() { form->free(); }
        } freeAfter{list};
        list->Model.SystemFilterText = "SLWTNC.IdSeason = " + std::to_string(IdSeason);
        list->InitList();
        if (!list->Ready()) return;
        if (list->itemEnter) {
            list->itemEnter->setVisible(true);
            list->itemEnter->setEnabled(true);
        }
        list->showModal();
    }
};

} // namespace

void OpenOffWorkDays(const TSectionRequest&) {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
    if (sheet) sheet->ShowOffWorkDays();
}

void InstallSalaryWindows() { SetSalaryScreen(std::make_unique<SalaryWindows>()); }
