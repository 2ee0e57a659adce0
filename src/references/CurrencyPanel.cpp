/*
 * Sets up the general code panel for currencies: its table, key, code and name fields, and
 * caption.
 */
#include "references/CurrencyPanel.h"

#include "core/data/MainConnectionName.h"

TCurrencyPanel::TCurrencyPanel(qx::ui::Component* owner) : TcsPanelCode(owner) {
    DatabaseName = MainConnectionName;
    SetFieldId("Id");
    SetFieldCode("Code");
    SetFieldName("Name");
    SetCodeLength(10);
    TableName = "CurrencyList";
    SetCaption("Справочник валют");
}
