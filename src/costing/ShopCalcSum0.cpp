#include "costing/ShopCalcSum0.h"

#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"

void TShopCalcSum0::ReadSettings(TcsCommonSetting& Settings) {
    std::string field;
    Settings.ReadString("СЕБЕСТОИМОСТЬ", "FieldSummaSebIn", field, "SUMMASEB",
                        "Поле в приходных документах с суммой себестоимости");
    field = UpperCaseRus(Trim(field));
    FieldSummaSebIn = field.empty() ? "SUMMASEB" : field;
}
