#pragma once

// A date field read and set as a day: the windows that filter by dates keep
// days, while the field holds a moment.

#include "platform/ui/EditControls.h"
#include "platform/value/DateTime.h"

#include <optional>

// The day a date field holds; nullopt while it is empty.
std::optional<TDateTime> DayOfEdit(const qx::ui::DateTimeEdit* Edit);

// Puts a day into a date field; nullopt empties it.
void SetDayOfEdit(qx::ui::DateTimeEdit* Edit, const std::optional<TDateTime>& Day);
