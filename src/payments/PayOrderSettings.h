#pragma once

// The settings of payment orders (ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ) read only where the
// objects of accounting of the bank are named (the trade core's IDOPERS): a
// service of the business object, read with the common settings in their
// turn.
//
//   const TPayOrderSettings& s = MainShop->Service<TPayOrderSettings>();

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TPayOrderSettings {
    bool isCommonNumber = false;
    bool isOnly2LinePrimInPlatBank = false;
    bool isUseSprAccount = false;
    int idDefaultPol = 0;
    // Read whatever IDOPERS holds: the numbering per business entity and
    // the choice lists of the card, split at "," and ";".
    bool NDocByIdSubject = false;
    std::string KindPlat = "Почтой,Электронно,Телеграфом";
    std::string NalPeriod = "Д1.ММ.ГГГГ,Д2.ММ.ГГГГ,Д3.ММ.ГГГГ,МС.ММ.ГГГГ,КВ.ММ.ГГГГ,ПЛ.ММ.ГГГГ,ГД.00.ГГГГ";
    std::string CodePlat = "ТП,ЗД,ТР,РС,ОТ,РТ,ВУ,ПР,АП,АР,БФ";
    std::string CodeTypePlat = "НС,АВ,ПЕ,ПЦ,СА,АШ,ИШ,ПЛ,ГП,ВЗ";
};

// The payment orders' settings, in the order they are read.
const std::vector<TShopSettingDefOf<TPayOrderSettings>>& PayOrderSettingTable();
// Registers the payment orders' part of the common settings (the module does).
void RegisterPayOrderSettings();
