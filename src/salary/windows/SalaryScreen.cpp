/*
 * Connects the salary module with its windows. InstallSalaryWindows puts a SalaryWindows object
 * into the screen hook and sets the two functions that open order cards, so it has to run before
 * the module asks for a window. The Open functions go the other way: they take a section request,
 * find the service in the shop's salary object and let it show its list, and they do nothing when
 * the shop or service is absent.
 */
#include "salary/windows/SalaryScreen.h"

#include "core/data/IdList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "salary/payroll/SalaryPersonalOrders.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/windows/SalaryIOTableIn.h"
#include "salary/windows/SalaryOrderRegisters.h"
#include "salary/windows/SalarySeasonList.h"
#include "trade/core/Shop.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Answers the salary module's requests for windows. It holds no state, and a form it creates is
// shown modally and freed before the call returns.
class SalaryWindows : public TSalaryScreen {
public:
    int ChooseSeason(const std::vector<TSeasonChoice>& Rows) override { return ChooseSeasonFromList(Rows); }
    std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) override {
        return StartSalaryProgress(Caption);
    }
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
        // The alias SLWTNC is written out here, so the table's definition has to keep using it.
        list->Model.SystemFilterText = "SLWTNC.IdSeason = " + std::to_string(IdSeason);
        list->InitList();
        if (!list->Ready()) return;
        if (list->itemEnter) {
            list->itemEnter->setVisible(true);
            list->itemEnter->setEnabled(true);
        }
        list->showModal();
    }
    // Until the privileges grid is there: the generic list of the
    // employees' privileges.
    void ShowEmployeePrivileges(TShopSalary&, std::string_view, std::string_view EmployeeList) override {
        std::vector<int> employees;
        const IdList ids = IdList::Parse(EmployeeList);
        // Zero and negative ids are dropped. If none remain, the list still opens, with a filter
        // that asks for employee 0.
        for (const int64_t id : ids.Ids())
            if (id > 0) employees.push_back(int(id));
        ShowOrderEmployeePrivileges(employees);
    }
    void ShowIOTableIn(TShopSalary&, const std::string& TypeIO) override {
        auto* form = qx::ui::app().createForm<TfrmIOTableIn>("frmIOTableIn");
        struct Free {
            TfrmIOTableIn* form;
            ~Free() { form->free(); }
        } freeAfter{form};
        // Set before showModal, so that the form knows its direction when it appears.
        form->TypeIO = TypeIO;
        form->showModal();
    }
};

} // namespace

void OpenOffWorkDays(const TSectionRequest&) {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
    if (sheet) sheet->ShowOffWorkDays();
}

void OpenWorkTimeSheet(const TSectionRequest& R) {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
    // Section 4501 stands for the whole sheet and passes division 0; any other code passes the
    // division of its row.
    if (sheet) sheet->ShowWorkTimeSheet(0, R.Code == 4501 ? 0 : R.Id1, false, "");
}

void OpenPersonalAccounts(const TSectionRequest& R) {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    auto* accounts = salary ? salary->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
    if (accounts) accounts->OpenSection(R.Code, R.Id1);
}

void InstallSalaryWindows() {
    // The hook takes ownership of the object.
    SetSalaryScreen(std::make_unique<SalaryWindows>());
    // The order cards are the generic cards of the header tables.
    SalaryOrderCards().Edit = [](std::string_view Table, int IdTypeSpr, int Id, bool ViewOnly) {
        EditAnyTableRecord(Table, IdTypeSpr, Id, Id, ViewOnly);
    };
    SalaryOrderCards().Insert = [](std::string_view Table, int IdTypeSpr, int IdSource) {
        // The insertion gets this variable by reference and changes it to the new record's id.
        // With source 15 a new record 16 returns 16, while an unchanged 15 means that nothing was
        // inserted and returns 0.
        int id = IdSource;
        InsertAnyTableRecord(Table, IdTypeSpr, id);
        return id == IdSource ? 0 : id;
    };
}
