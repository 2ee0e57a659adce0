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

std::string TShopCalcSum0::GetShopsOrder(TcsCommonSetting& Settings) {
    std::string order;
    Settings.ReadTableSet("СЕБЕСТОИМОСТЬ", "SHOPS", order, "TableName=Shops;FieldId=Id;FieldName=Name", "",
                          "Порядок  расчета  себестоимости  по  группам  объектов  учета  ТМЦ");
    return Trim(order);
}

void TShopCalcSum0::DeleteOldResults(int, int, TDateTime) {}
void TShopCalcSum0::PrepareDocQueries(int, int) {}
void TShopCalcSum0::PrepareRestQueries(int, int) {}

void TShopCalcSum0::CalcLabel(int, TDateTime, TDateTime, int) {
    if (told_ || !Protocol) return;
    told_ = true;
    Protocol("Расчет себестоимости в этой версии не подключен");
}

bool TShopCalcSum0::Run(const std::string&, TDateTime, TDateTime) {
    if (Protocol) Protocol("Расчет себестоимости в этой версии не подключен");
    return false;
}
