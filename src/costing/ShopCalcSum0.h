#pragma once

// TShopCalcSum0: the settings of the cost-price calculation (group
// СЕБЕСТОИМОСТЬ) that other subsystems read.

#include <string>

class TcsCommonSetting;

class TShopCalcSum0 {
public:
    // The Doc column that holds the cost sum of incoming rows (upper case).
    std::string FieldSummaSebIn = "SUMMASEB";

    // A missing setting is created with its default.
    void ReadSettings(TcsCommonSetting& Settings);
};
