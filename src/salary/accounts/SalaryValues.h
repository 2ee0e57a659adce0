#pragma once

// How the salary tables keep their values: money and numbers with four
// decimals, and dates where one up to 01.01.1901 (NULL included) is no date.

#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"

#include <string>
#include <string_view>

namespace salary {

using qx::db::intOf;

inline const TDateTime kMinDate = TDateTime::fromDate(1901, 1, 1);

// Whether a stored date stands for no date.
inline bool noDate(TDateTime Date) { return Date.datePart() <= kMinDate; }

// A stored date without its time, the empty date for NULL.
inline TDateTime dateOf(const qx::db::Value& Value) {
    return Value.isEmpty() ? TDateTime() : Value.asDateTime().datePart();
}

// A stored number as money, 0 for NULL.
inline Currency moneyOf(const qx::db::Value& Value) { return Currency::fromRaw(Value.asScaled4()); }

// A date to bind: NULL for no date.
inline qx::db::Value dateValue(TDateTime Date) {
    return noDate(Date) ? qx::db::Value::null() : qx::db::Value(Date.datePart());
}

inline const char* flagText(bool Value) { return Value ? "1" : "0"; }

// The prefix of the tables that hold a period's data: "Arc" once a closed
// period has been moved to the archive, "" otherwise.
inline std::string ArcPrefixOf(int IsInArchive, int SeasonState) {
    return IsInArchive == 1 && SeasonState > 1 ? "Arc" : "";
}

// The name of a salary table of period data: "sl_" + prefix + base. Only the
// tables that have an archive twin and the two prefixes make a name (it goes
// into statements); anything else raises std::invalid_argument.
std::string SalaryTableName(std::string_view ArcPrefix, std::string_view Base);

} // namespace salary
