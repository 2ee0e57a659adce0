#pragma once

// The expedition department: documents made from customer orders for the
// expedition. Its windows are not part of the program yet: the call
// answers so and makes nothing.

#include <string>

class TShopExpedition {
public:
    // Asks the kinds of movement, the section and the date, and makes
    // expedition documents from the listed orders ("12,15,").
    bool AskMakeDocByInvoice(const std::string& List, int IdTypeSection);
};

// The claim of a document, a new one when it has none.
bool ShowPretensionByDoc(int IdDoc, int Flag);

// Fills the register's links to the logistics.
void InstallLogisticsReestrLinks();
