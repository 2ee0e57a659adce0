/*
 * Holds one process-wide evaluator slot, created empty on first use.
 */
#include "trade/core/ShopFormulaEvaluator.h"

TShopFormulaEvaluator& ShopFormulaEvaluator() {
    static TShopFormulaEvaluator evaluator;
    return evaluator;
}
