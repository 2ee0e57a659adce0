#pragma once

// The print server of this instance is switched off while a service tool
// holds the receipt printers' ports, and on again afterwards. The print
// queue window installs what switching does when this instance hosts the
// server; without a server switching does nothing.

#include <functional>

void SetPrintServerDisabled(bool Disabled);
// Whether a service tool has the server switched off now.
bool PrintServerDisabled();
// Installs the server's switch (an empty one removes it).
void SetPrintServerSwitch(std::function<void(bool Disabled)> Switch);

// Shows the print queue window when this instance hosts the server; false
// when it does not.
bool ShowPrintQueueWindow();
void SetPrintQueueWindowOpener(std::function<void()> Opener);
