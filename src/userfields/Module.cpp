// User fields: the additional information of documents and the additional
// reference tables.

#include "core/data/Module.h"
#include "userfields/UserFieldsSchema.h"

void QuaxelRegisterModule_userfields() {
    using namespace qx::modules;
    Module m;
    m.Name = "userfields";
    m.Depends = {"trade_core", "references"};
    m.Schema = {schema::userFieldsSchema};
    m.Sections = {
        {.Code = 389, .Opener = "itemSetAnyFieldsForDocClick", .Menu = {"itemSetting", "itemSetAnyFieldsForDoc", "Дополнительная информация в документах", 140}},
        {.Code = 394, .Opener = "itemSetFieldsAnyTableClick", .Menu = {"itemSetting", "itemSetFieldsAnyTable", "Настройка дополнительных справочников", 170}},
    };
    RegisterModule(std::move(m));
}
