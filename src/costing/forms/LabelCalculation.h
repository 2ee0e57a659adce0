#pragma once

// TfrmLabelCalculation "Спецификация на производство: <товар>": the bill of
// materials of one product. Its components are edited in a local working
// table, one by one in the component card or in bulk through the
// goods-selection card, together with the product's direct and indirect
// costs articles; the stored bill of materials changes only on OK, all of
// it at once.
//
//   ShowLabelCalculation(IdLabel);   // the price list's "Спецификация на производство"

#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>

class TShop;
class TqxDBGrid;
class TcsDbNavigator;
class TShopCommonSprPanelCode;
class TfrmLabelCalculationRowKart;
class TWaitMessage;
namespace qx::db {
class LocalDatabase;
class LocalTable;
} // namespace qx::db
namespace qx::ui {
class Button;
class Label;
class MenuItem;
class PopupMenu;
} // namespace qx::ui

class TfrmLabelCalculation : public TFormKart {
public:
    explicit TfrmLabelCalculation(qx::ui::Component* owner = nullptr);
    ~TfrmLabelCalculation() override;
    std::string className() const override { return "TfrmLabelCalculation"; }

    TShop* Shop = nullptr;
    // The product.
    int IdLabel = 0;

    TqxDBGrid* grd = nullptr;
    TcsDbNavigator* nav = nullptr;
    qx::ui::Label* lblDirectCosting = nullptr;
    qx::ui::Label* lblStandartCosting = nullptr;
    TShopCommonSprPanelCode* pnlDirectCosting = nullptr;
    TShopCommonSprPanelCode* pnlStandartCosting = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem* itemKol = nullptr;
    qx::ui::MenuItem* itemSpecInput = nullptr;
    qx::ui::MenuItem* itemSort = nullptr;
    TfrmLabelCalculationRowKart* RowKart = nullptr;
    qx::db::DataSource datCalculation;

    // The local table of this showing (null before it is made) and its name.
    qx::db::LocalTable* tblCalculation() const { return table_.get(); }
    const std::string& TableName() const { return tableName_; }

    void FormShow();
    // The component card over a new row (Insert) or the current one; true
    // when it was posted.
    bool EditRow(bool Insert);
    // "Ввод спецификации": the goods-selection card edits the local table.
    void SpecInput();
    void DeleteRow();
    void RefreshTable();
    void PrintTable();
    // OK: the articles and the whole bill of materials written in one
    // transaction; false (the form stays, its rows kept) when it stopped.
    bool Save();

private:
    bool makeTable();
    void closeTable();
    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
    std::unique_ptr<qx::db::LocalTable> table_;
    std::string tableName_;
    std::unique_ptr<TWaitMessage> wait_;
};

// Shows the bill of materials of a product modally (the one window is made
// on first use and kept); the modal result.
int ShowLabelCalculation(int IdLabel);
