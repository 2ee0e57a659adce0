/*
 * Works out the VAT held in a cost and the cost's effect on the document total from passed values
 * alone, and finds the cost types' table definition, creating it when the first lookup fails.
 */
#include "documents/forms/DocCosts.h"

#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "references/AnyTableRecords.h"
#include "references/SystemAnyTables.h"
#include "trade/core/Shop.h"

Currency CostVatSum(Currency Summa, Currency SummaAtEnter, double Rate, Currency CurrentVat, bool VatShown) {
    if (!VatShown) return {};
    if (Summa == SummaAtEnter) return CurrentVat;
    // The sum already includes the VAT, hence the divisor Rate + 100: 120 at 20 gives 2400 / 120 =
    // 20.
    return RoundMoney(Summa.toDouble() * Rate / (Rate + 100));
}

Currency CostTotalCorrection(int UseZatrat, Currency OldSumma, Currency NewSumma) {
    return UseZatrat == 1 ? NewSumma - OldSumma : Currency();
}

int ZatratDefinitionId(TShop& Shop) {
    int id = GetAnyTableIdTypeSpr("Zatrat");
    if (id > 0) return id;
    if (QuaxelSystemSprInsert(Shop, "ZATRAT")) {
        id = GetAnyTableIdTypeSpr("Zatrat");
        // The table itself may be older than its definition: the fields the
        // definition names are added to it.
        if (id > 0) Shop.CheckFieldsSetting(true, false);
    }
    if (id > 0) return id;
    ShowInfo("Не найдено определение справочника затрат");
    return 0;
}
