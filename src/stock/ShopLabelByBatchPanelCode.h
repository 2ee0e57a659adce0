#pragma once

// The batch code panel: its code is the batch card's Id, its name the field
// that the batch field list of the goods item's category names, and its pick
// list the batch cards of one goods item.
//
//   auto* p = new TShopLabelByBatchPanelCode(form);
//   p->PrepareQueries();
//   p->SetIdLabel(idLabel, idCategory);   // on every newly chosen goods item

#include "goods/ShopLabel.h"
#include "stock/ShopKartByBatch.h"
#include "ui/grids/csPanelCode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TShopLabelByBatchPanelCode : public TcsPanelCode {
public:
    explicit TShopLabelByBatchPanelCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopLabelByBatchPanelCode"; }

    int IdLabel = 0;
    int ColumnsBatchList = 0;
    int IdBatchList = 0;
    std::vector<std::string> BatchFields;
    std::vector<std::string> BatchDisplayFormats;
    TShopLabel* ShopLabel = nullptr;
    TShopKartByBatch* ShopKartByBatch = nullptr;

    void SetIdLabel(int IdLabel, int IdCategory);
    void SetBatchList(int Id);
    void PrepareQueries() override;
    void ButtonClick() override;
    // The grid's columns for the batch field list, when it changed.
    void MakeColumns();
    // The pick list's navigator: the batch card commands on the list's row.
    void EditClick();
    void CopyClick();
    void InsertClick();
    void DeleteClick();
    void RefreshClick();

private:
    void listAfterOpen(qx::db::DataSet& DataSet);
    TShopLabel& shopLabel();
    TShopKartByBatch& kartByBatch();
    void recordCommand(const std::function<void(qx::db::DataSet&)>& Command);
    void focusList();
    std::unique_ptr<TShopLabel> ownShopLabel_;
    std::unique_ptr<TShopKartByBatch> ownKartByBatch_;
};
