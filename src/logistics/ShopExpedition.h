#pragma once

// The expedition department: documents made from customer orders for the
// expedition. Its windows are not part of the program yet: the call
// answers so and makes nothing.

#include "core/data/Module.h"

#include <functional>
#include <string>
#include <vector>

class TfrmReestr;

class TShopExpedition {
public:
    // Asks the kinds of movement, the section and the date, and makes
    // expedition documents from the listed orders ("12,15,").
    bool AskMakeDocByInvoice(const std::string& List, int IdTypeSection);
};

// "Формирование документов  на отдел экспедиции" of the document register:
// the marked orders (else the current one) go to the expedition, whose
// documents come of the register's kind's section; the marks are dropped
// and the list read again. Ask is the expedition's dialog.
void ReestrExpedition(TfrmReestr& R, const std::function<bool(const std::string& List, int IdTypeSection)>& Ask);

// The commands the logistics add to the document registers: the expedition
// of orders.
std::vector<qx::modules::ReestrCommand> LogisticsReestrCommands();
