/*
 * Cuts the field's moment down to the start of its day and writes a day back as whole seconds,
 * passing emptiness through both ways.
 */
#include "ui/base/DateEditDays.h"

#include <chrono>

std::optional<TDateTime> DayOfEdit(const qx::ui::DateTimeEdit* Edit) {
    const auto v = Edit->value();
    if (!v) return std::nullopt;
    return TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*v));
}

void SetDayOfEdit(qx::ui::DateTimeEdit* Edit, const std::optional<TDateTime>& Day) {
    if (!Day) Edit->setValue(std::nullopt);
    else Edit->setValue(std::chrono::time_point_cast<std::chrono::seconds>(Day->days()));
}
