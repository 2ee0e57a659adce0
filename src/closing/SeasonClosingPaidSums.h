#pragma once

// Step 20 of the period closing: the paid sums of every document before the
// new period start are checked and corrected without asking, inside the
// run's transaction, so that a failed closing takes the corrections back.

#include <string>

class TShopSeasonClosing;

// False with the reason when a correction failed (a real run stops there).
bool RunSeasonClosingPaidSums(TShopSeasonClosing& Closing, std::string& ErrorMessage);
