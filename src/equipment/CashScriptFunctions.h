#pragma once

// Scripts at the workstation's fiscal register beyond its receipts and
// reports: the receipt header, free text, cash put into and taken out of
// the drawer, and the register driver itself.
//
//   KKMPrintHeader;                    // connects only when not connected
//   KKMPrintUserReport('Смена 2');     // always connects first
//   KKMCashIncom('30');                // asks "Введите сумму", deposits it
//   D := KKMgetDevice; D.Beep;         // the driver's members by name

#include "core/data/Variant.h"

#include <memory>

class TcsCash;

// The register driver as scripts hold it: every member is looked up by
// name on the driver when the script uses it. It keeps no pointer to the
// driver: once the register is freed, or no longer has its driver, a use
// raises the driver's "not available" error.
Variant KKMDeviceObject(const std::shared_ptr<TcsCash>& Cash);

// Puts the module class of these functions ("TKKMCashFunctions") into the
// engine's list.
void RegisterCashScriptFunctions();
