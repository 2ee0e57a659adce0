#pragma once

// `TfrmPlannerCatalogueChanges` "Изменения карточек товаров из каталога":
// after supplier-order planning has filled its table, the goods fields that
// differ from the supplier's catalogue, one line per goods item and field
// (goods, field, old value, new value). "Применить" writes them into the
// goods cards (right 304, one transaction, logged per item); "Закрыть"
// leaves the cards as they are.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <vector>

class TShopInvoicePlaner;
class TqxDBGrid;
struct TCatalogueChange;
namespace qx::ui {
class Button;
class Label;
} // namespace qx::ui

class TfrmPlannerCatalogueChanges : public TFormKart {
public:
    explicit TfrmPlannerCatalogueChanges(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPlannerCatalogueChanges"; }

    qx::db::ClientDataSet Rows;
    qx::db::DataSource dsRows;
    qx::ui::Label* lblInfo = nullptr;
    TqxDBGrid* grd = nullptr;
    qx::ui::Button* btnApply = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    TShopInvoicePlaner* Planer = nullptr;

    void Fill(const std::vector<TCatalogueChange>& Changes);
    // "Применить": closes with OK once written; a refusal is told and the
    // window stays.
    void btnApplyClick();

private:
    std::vector<TCatalogueChange> changes_;
};

// Puts the window into the planner's hooks.
void InstallPlannerCatalogueChanges();
