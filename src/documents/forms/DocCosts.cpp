#include "documents/forms/DocCosts.h"

#include "core/data/CommonUtil.h"

Currency CostVatSum(Currency Summa, Currency SummaAtEnter, double Rate, Currency CurrentVat, bool VatShown) {
    if (!VatShown) return {};
    if (Summa == SummaAtEnter) return CurrentVat;
    return RoundMoney(Summa.toDouble() * Rate / (Rate + 100));
}

Currency CostTotalCorrection(int UseZatrat, Currency OldSumma, Currency NewSumma) {
    return UseZatrat == 1 ? NewSumma - OldSumma : Currency();
}
