/*
 * Ties the members of TExpeditionSettings to the entries of the common settings through one static
 * table, and registers that table for the expedition's section. No setting is read here:
 * registering only makes the table known to the settings code.
 */
#include "logistics/ExpeditionSettings.h"

#include "trade/core/ShopSettingsPart.h"

const std::vector<TShopSettingDefOf<TExpeditionSettings>>& ExpeditionSettingTable() {
    using K = TShopSettingKind;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The id lists default to empty text, the flag to "0".
    static const std::vector<TShopSettingDefOf<TExpeditionSettings>> table = {
        {"ЭКСПЕДИЦИЯ", "UseExpedition", K::Bool, "0", "Использовать экспедиционный отдел в программе", {},
         &TExpeditionSettings::UseExpedition},
        {"ЭКСПЕДИЦИЯ", "InvoiceMovesList", K::IdList, "", "Виды движения для документов с экспедиции на покупателя",
         "TableName=Moves;FieldId=Id;FieldName=Name;FilterText=IsInvoice=1 and Status>=0 and TypeMove='-'",
         &TExpeditionSettings::InvoiceMovesList},
        {"ЭКСПЕДИЦИЯ", "TypeOperRowList", K::IdList, "", "Объекты учета ТМЦ в отделах экспедиции",
         "TableName=Type_oper;FieldId=Id;FieldCode=Code;FieldName=Name;FilterText=Has_row=1 and Status>=0",
         &TExpeditionSettings::TypeOperRowList},
        {"ЭКСПЕДИЦИЯ", "ExpeditionMovesList", K::IdList, "", "Виды движения в для документов на экспедиционный отдел",
         "TableName=Moves;FieldId=Id;FieldName=Name;FilterText=Status>=0 and TypeMove='-'",
         &TExpeditionSettings::ExpeditionMovesList},
    };
    return table;
}

void RegisterExpeditionSettings() {
    RegisterShopSettings<TExpeditionSettings>("expedition", "ЭКСПЕДИЦИЯ", ExpeditionSettingTable);
}
