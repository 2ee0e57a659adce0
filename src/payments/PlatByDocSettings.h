#pragma once

// The settings of the payment links (ПЛАТЕЖИ): a service of the business
// object, read with the common settings in their turn and kept for the
// object's life.
//
//   const TPlatByDocSettings& s = shop.Service<TPlatByDocSettings>();
//   for (const std::string& f : s.PlatLimitFields1) ...   // checked, quoted column of Main

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TPlatByDocSettings {
    bool isUseScheduleOfPayments = false;
    std::string AutoPlatByDocOrder1;
    std::string AutoPlatByDocOrder2;
    bool IsCustomerPlatWithSumma2 = true;
    bool IsUseMainAddInfoTable = false;
    bool IsSupplierPlatWithSumma2 = true;
    std::string FieldListForPlatLimit1;
    std::string FieldListForPlatLimit2;
    std::string FieldListForPlatByDoc1;
    std::string FieldListForPlatByDoc2;
    std::string FieldListForPlatByDoc3;
    // 0 nothing forbidden, 1 when the payment is closed, 2 when both
    // documents are closed.
    int KindRestrictReplat1 = 0;
    int KindRestrictReplat2 = 0;
    int KindRestrictDeleteplat1 = 0;
    int KindRestrictDeleteplat2 = 0;
    bool PlatWithTypeOper1 = true;
    bool PlatWithTypeOper2 = true;
    bool IsAllowInputAnySumma = false;

    // The field lists as columns of Main, each checked against the
    // catalogue and ready to stand in a statement; a name Main does not have
    // is dropped (with a line in the error log) when the settings are read.
    struct Field {
        std::string Name;     // quoted for SQL
        std::string Caption;  // display lists only
    };
    std::vector<std::string> PlatLimitFields1, PlatLimitFields2;
    std::vector<Field> PlatByDocFields1, PlatByDocFields2, PlatByDocFields3;
};

// The settings of the payment links, in the order they are read.
const std::vector<TShopSettingDefOf<TPlatByDocSettings>>& PlatByDocSettingTable();
// Registers the payment links' part of the common settings (the module does).
void RegisterPlatByDocSettings();

// A limit list: names separated by "," or ";". A display list: entries
// separated by ",", each a name, "=" and a caption; an entry without "="
// names no field. Blanks around names go; empty names are passed over.
std::vector<std::string> SplitPlatLimitList(const std::string& Text);
std::vector<TPlatByDocSettings::Field> SplitPlatDisplayList(const std::string& Text);
// Keeps the names Main has (quoted for SQL), in their order; the others
// are dropped with a line in the error log naming Key.
void CheckPlatByDocFields(TShop& Shop, TPlatByDocSettings& Values);

// An order list of the automatic allocation ("SrokOpl DESC, Main.NDoc"):
// items separated by ",", each a column of Main, optionally after "Main.",
// and "ASC" or "DESC". The checked text for ORDER BY in Sql, or the reason
// it is refused (empty when accepted).
std::string CheckPlatOrderList(TShop& Shop, const std::string& Text, std::string& Sql);
