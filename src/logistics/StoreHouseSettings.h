#pragma once

// The settings of the warehouse logistics (ЛОГИСТИКА, read only where the
// logistics is switched on, UseStoreHouse): a service of the business
// object, read with the common settings in their turn.
//
//   const TStoreHouseSettings& s = MainShop->Service<TStoreHouseSettings>();

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TStoreHouseSettings {
    std::string PrintLabelFieldPrice = "price";
    int StoreHouseManagerSpr = 9;
    int StoreHouseWorkerSpr = 8;
    std::string StoreHouseCustomers = "2,24";
    int IDSCRIPTMAKEORDERS = 0;
    int IDSCRIPTMAKEINS = 0;
    int IDSCRIPTMAKEDOCS = 0;
    int IDSCRIPTEDITORDERS = 0;
    int IDSCRIPTMAKEDOCINS = 0;
    bool IsInputSupervisorInParts = false;
    bool IsInputDeltainRows = false;
    std::string LabelCodeFiledNameIn = "CODE";
    std::string LabelCodeFiledNameOut = "CODE";
    bool IsInputMakeDocMove = false;
    bool IsShowPrintedDocs = false;
    bool MakeIndividualOrder = false;
    std::string PROCEDURE_MAKEORDER = "STOREHOUSE_MAKEORDER";
    std::string PROCEDURE_MAKEORDER_BYIN = "STOREHOUSE_MAKEORDER_BYIN";
    std::string PROCEDURE_MakeDoc = "STOREHOUSE_MAKEDOC";
    std::string PROCEDURE_MAKEIN = "STOREHOUSE_MAKEINCOMING";
    std::string PROCEDURE_MAKEDOCIN = "STOREHOUSE_MAKEDOCIN";
};

// The logistics' settings, in the order they are read.
const std::vector<TShopSettingDefOf<TStoreHouseSettings>>& StoreHouseSettingTable();
// Registers the logistics' part of the common settings (the module does).
void RegisterStoreHouseSettings();
