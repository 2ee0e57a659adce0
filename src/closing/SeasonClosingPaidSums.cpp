/*
 * Runs the paid sums check in correcting mode over the days before the new period, stores its
 * protocol through the shop, and turns the count of failed corrections into the step's result.
 * Closing.NewSeasonDate must be set beforehand, as the last checked day comes from it: a start of
 * 01.01.2025 gives 31.12.2024.
 */
#include "closing/SeasonClosingPaidSums.h"

#include "closing/ShopSeasonClosing.h"
#include "payments/PaidSumsCheck.h"
#include "trade/core/DataDiagnostics.h"
#include "trade/core/Shop.h"

bool RunSeasonClosingPaidSums(TShopSeasonClosing& Closing, std::string& ErrorMessage) {
    // Everything from the first possible day up to the day before the new
    // period start; nobody is asked.
    const TDiagnosticOptions options{.AutoCorrect = true,
                                     .Unattended = true,
                                     .DateFrom = TDateTime::fromDate(1901, 1, 1),
                                     .DateTo = TDateTime::fromDays(Closing.NewSeasonDate.days() - std::chrono::days(1))};
    TDiagnosticProtocol protocol;
    TShop& shop = Closing.Shop();
    const TPaidSumsCheckResult r = CheckSumOpl(shop, options, protocol);
    // Taken after the check and passed as both times of the protocol record. The record is written
    // before failures are examined, so a failed check is recorded too.
    const TDateTime now = TDateTime::now();
    if (!protocol.File.empty())
        shop.WriteProtocolFileToBase(kDiagnosticsAction, "Проверка сумм \"оплачено\" в документах", now, now,
                                     protocol.File, 0);
    if (r.Failed == 0) return true;
    ErrorMessage = "Суммы оплачено исправлены не во всех документах (ошибок: " + std::to_string(r.Failed) +
                   "). Протокол: " + protocol.File;
    return false;
}
