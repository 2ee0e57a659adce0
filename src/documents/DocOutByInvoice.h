#pragma once

// `TfrmDocOutByInvoice`, "Отгрузка по заказу": the modal list in which the
// user picks one of the open orders found between two parties, when a
// document is filled from an order. It shows the rows of the query it is
// given and closes with OK on a chosen row; it reads and writes nothing
// itself.
//
//   TcsViewQuery orders; ...open...
//   int id = ChooseOrderForShipment(shop, orders);   // -1 when cancelled

#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <string>

class TShop;
class TqxDBGrid;
class TShopNavigator;
class TSprPopup;
class TcsStatusBar;
namespace qx::db {
class DataSet;
}

class TfrmDocOutByInvoice : public qx::ui::Form {
public:
    explicit TfrmDocOutByInvoice(qx::ui::Component* owner = nullptr);
    ~TfrmDocOutByInvoice() override;
    std::string className() const override { return "TfrmDocOutByInvoice"; }

    TShop* Shop = nullptr;
    TcsStatusBar* StatusBar1 = nullptr;
    TShopNavigator* DBNavigator11 = nullptr;
    qx::db::DataSource dat;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem* N1 = nullptr;
    qx::ui::MenuItem* N2 = nullptr;
    TqxDBGrid* grd = nullptr;

    void FormCreate();
    void FormShow();
    // The money columns shown as money (also after every reopening).
    void QueryReestrAfterOpen();
    // Closes with OK when the current row names an order (Id above 0).
    void grdDblClick();
    void N1Click() { grdDblClick(); }
    void N2Click();
    void DBNavigator11BtnExit();
    void DBNavigator11BtnPrint();
    void DBNavigator11BtnRefresh();
    // The Id of the current row; 0 on an empty list.
    int CurrentId() const;
};

// Shows the orders of the open query for choice: the chosen order's Id, or
// -1 when the window was left without one.
int ChooseOrderForShipment(TShop& Shop, qx::db::DataSet& Orders);
