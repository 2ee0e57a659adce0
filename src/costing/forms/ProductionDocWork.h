#pragma once

// Gives the write-off to production (TShopCalculation::MakeOutFactoryDoc)
// the document service's posting, deletion and recalculation and the goods'
// prices. The module installs it at start-up; a test program calls it.
void InstallProductionDocWork();
