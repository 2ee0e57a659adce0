#pragma once

// The business object's services as global functions of scripts: the named
// constants (SetConst, GetConst, ClearConst, IsExistConst), a common setting
// by its key (GetSettingValue) and working-day arithmetic
// (GetOffWorkDayCount, IncDateWithHoliday). They act on MainShop; without
// one a call raises a script error.

#include "core/script/Registry.h"

class TShopFunctions : public qx::script::Module {
public:
    explicit TShopFunctions(qx::script::Unit& AScript);
};

// Puts TShopFunctions into the engine's list of module classes.
void RegisterShopScriptFunctions();
