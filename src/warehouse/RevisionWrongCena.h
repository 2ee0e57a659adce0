#pragma once

// `TfrmRevisionWrongCena`: the counted rows whose price differs from the
// accounting price, found by the price check before closing; "Исправить"
// confirms the correction, "Отмена" leaves the prices as they are.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <vector>

class TShop;
class TqxDBGrid;
class TShopNavigator;
struct TWrongCena;
namespace qx::ui {
class Button;
class Label;
} // namespace qx::ui

class TfrmRevisionWrongCena : public TFormKart {
public:
    explicit TfrmRevisionWrongCena(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmRevisionWrongCena"; }

    qx::db::ClientDataSet Rows;
    qx::db::DataSource dsRows;
    qx::ui::Label* lblInfo = nullptr;
    TShopNavigator* nav = nullptr;
    TqxDBGrid* grd = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    void Fill(const std::vector<TWrongCena>& List);

    // The revision under the price check, as its reports see it.
    TShop* Shop = nullptr;
    int IdRevision = 0;
    // Previews a report of the list's reports with the revision's section,
    // object of accounting, section name and price group and the current
    // row's goods item.
    void PreviewReport();
};

// Shows the rows of revision IdRev modally; true when the user chose
// "Исправить".
bool ShowRevisionWrongCena(TShop& Shop, const std::vector<TWrongCena>& List, int IdRev = 0);
