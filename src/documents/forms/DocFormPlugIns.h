#pragma once

// Windows that sit above the document form and work on its open document:
// the returns form, the list of sales for a return, the cell-move card, the
// scanner acceptance and the budget frame. Their modules set these when the
// program starts; a command that needs one left empty is hidden.

#include "core/data/Currency.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TfrmDoc;
namespace qx::db {
class DataSet;
}
namespace qx::ui {
class Component;
}

// The sale row a return is taken from, as the list for return gives it.
struct TDocReturnSource {
    int IdDoc = 0;
    int IdRow = 0;
    double Kol = 0;
    double KolReturned = 0;
    Currency Cena;
    Currency CenaNac;
    Currency CenaV;
    int IdCurrency = 0;
};

// What the scanner acceptance is given by the form.
struct TDocScannerAccept {
    std::string LocalTableName;
    int IdType = 0;
    int IdSpr = 0;
    int IdTypeSpr = 0;
    std::vector<int>* DeletedRowIds = nullptr;
    std::string Caption;
    // The document's price group: goods added by scanning show its prices.
    int IdShop = 0;
    // Goods scanned that the document does not have (goods id, quantity),
    // filled by the scanning when the caller gives a list: the form appends
    // them as new rows.
    std::vector<std::pair<int, double>>* AddedGoods = nullptr;
};

// The budget frame on the budget page of the form.
class TDocBudgetFrame {
public:
    virtual ~TDocBudgetFrame() = default;
    virtual void SetDocument(int IdDoc, double Date, Currency Summa) = 0;
    // After a save attempt: keeps its data when the document was saved.
    virtual void AfterSave(bool Saved) = 0;
};

struct TDocFormPlugIns {
    // The returns form over the open form: caption and the corresponding
    // object of accounting; true when it wrote rows.
    std::function<bool(TfrmDoc& Form, const std::string& Caption, int IdCorrOper)> ReturnsForm;
    // The sales that hold a goods item; false when nothing was chosen.
    std::function<bool(int IdLabel, TDocReturnSource& Source)> ListForReturn;
    // The cell-move card over a cell-movement rows table, on its current row.
    std::function<bool(qx::db::DataSet& Rows, bool GoodsPanelEnabled)> CellMoveCard;
    // The scanning of the document's rows; Accepted tells whether the user
    // accepted what was scanned. False when it could not run.
    std::function<bool(const TDocScannerAccept& Request, bool& Accepted)> ScannerAccept;
    // Makes the budget frame inside Parent.
    std::function<std::unique_ptr<TDocBudgetFrame>(qx::ui::Component& Parent)> BudgetFrame;
};

TDocFormPlugIns& DocFormPlugIns();
