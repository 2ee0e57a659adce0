#pragma once

// The stock of one goods item across the network: a POST of one JSON line
// to the stock service (setting КАРТОТЕКА/RESTInventoryURL), whose answer's
// arrays of objects are the rows (object of accounting, section, quantity),
// shown by TfrmGetinventory "Наличие" grouped by object of accounting.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>

namespace qx::ui {
class DataGrid;
class PopupMenu;
} // namespace qx::ui

// The request: {"idfilial":N, the constant's members, "code":"..."},
// written by the JSON writer. The constant is members in JSON form
// ("\"key\":\"value\""); one that is no such text raises.
std::string StockRequestLine(int IdFilial, const std::string& JsonConstant, const std::string& Code);

class TfrmGetinventory : public TFormKart {
public:
    explicit TfrmGetinventory(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmGetinventory"; }

    std::string Url;
    std::string Code;
    std::string JsonConstant;
    int IdFilial = 0;
    int TimeoutSeconds = 30;

    qx::db::ClientDataSet t;
    qx::db::DataSource dsT;
    qx::ui::DataGrid* grdInventory = nullptr;
    qx::ui::PopupMenu* pmGrid = nullptr;

    // True when the service answered and the answer was read.
    bool LoadStock();
    // Reads an answer's arrays of objects into t.
    void LoadAnswer(const std::string& Answer);
};

void ShowStockFromServer(const std::string& Url, const std::string& Code, const std::string& JsonConstant,
                         int IdFilial);
