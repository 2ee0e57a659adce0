/*
 * Ties settings of one section to the fields of TReestrSettings through a table of names, kinds,
 * defaults and captions, and registers that table with the common settings.
 */
#include "documents/ReestrSettings.h"

#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using V = TReestrSettings;

} // namespace

const std::vector<TShopSettingDefOf<TReestrSettings>>& ReestrSettingTable() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<TShopSettingDefOf<TReestrSettings>> table = {
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", K::Bool, "0", "Запоминать фильтр в реестрах документов", {},
         &V::RememberFiltrOnReestr},
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "isShowNDSColumnInReestr", K::Bool, "1",
         "Показывать в реестрах столбцы с суммами по ставками НДС", {}, &V::isShowNDSColumnInReestr},
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "ReestrDocShow_Moves", K::IdList, "",
         "В <Загрузке из накладной> показывать виды движения",
         "TableName=Moves;FieldId=Id;FieldName=Name;DefaultOrder=Name", &V::ReestrDocShow_Moves},
    };
    return table;
}

// Passes the table function itself, not its result.
void RegisterReestrSettings() {
    RegisterShopSettings<TReestrSettings>("registers of documents", "РЕЕСТРЫ_ДОКУМЕНТОВ", ReestrSettingTable);
}
