#pragma once

// The expedition department: a warehouse section of its own that collects
// goods before they leave for the customer. Posted customer orders become two
// posted documents each: a transfer of the ordered goods from the order's
// warehouse to the expedition section, and a shipment from the expedition
// section to the customer whose rows stay bound to the order rows (so that a
// later run ships only what is still open).
//
//   TShopExpedition* e = ShopExpedition(shop);    // nullptr when not in use
//   if (e) e->AskMakeDocByInvoice("12,15,", IdTypeSection);
//
// Each order is one transaction: headers, rows, tax recalculation and both
// postings stand together or not at all; a failure or a refused posting is
// listed and the next order goes on.

#include "core/data/DateTime.h"
#include "core/data/Module.h"

#include <functional>
#include <string>
#include <vector>

class TfrmReestr;
class TShop;

class TShopExpedition {
public:
    explicit TShopExpedition(TShop& Shop);

    // The three lists of the settings (ЭКСПЕДИЦИЯ), read at creation.
    std::string InvoiceMovesList;
    std::string TypeOperRowList;
    std::string ExpeditionMovesList;
    void ReadSettings();

    // Asks the expedition section, the two kinds of movement and the date,
    // and makes the documents of the listed orders ("12,15,"); the object
    // of accounting of the register limits the transfer kinds. The lines of
    // the run's errors are shown once at the end. False when cancelled.
    bool AskMakeDocByInvoice(const std::string& List, int IdTypeSection);

    // The run itself: every problem is one line of Errors; nothing is shown.
    void MakeDocByInvoice(const std::string& List, std::vector<std::string>& Errors, int IdMoves, int IdMoves2,
                          int IdSection, TDateTime DateDoc);

    // Called before each shipment row is written (goods item, order row);
    // an exception from it fails that order like any other.
    std::function<void(int IdLabel, int IdRowInvoice)> BeforeShipmentRow;
    // The ids of the documents the last run made, in order.
    std::vector<int> MadeDocs;

private:
    bool makeOrder(int IdOrder, const std::string& OrderText, int IdMoves, int IdMoves2, int IdSection,
                   int IdTypeSection, TDateTime DateDoc, std::vector<std::string>& Errors);
    TShop& shop_;
};

// The expedition service of the business object, nullptr while the
// enterprise has no expedition department (ЭКСПЕДИЦИЯ/UseExpedition).
TShopExpedition* ShopExpedition(TShop& Shop);

// "Формирование документов  на отдел экспедиции" of the document register:
// the marked orders (else the current one) go to the expedition, whose
// documents come of the register's kind's section; the marks are dropped
// and the list read again. Ask is the expedition's dialog.
void ReestrExpedition(TfrmReestr& R, const std::function<bool(const std::string& List, int IdTypeSection)>& Ask);

// The commands the logistics add to the document registers: the expedition
// of orders.
std::vector<qx::modules::ReestrCommand> LogisticsReestrCommands();
