#pragma once

// Summaries in the group rows of a data grid (default mode): after the
// group's "Title: value" each summary adds its text, a sum or a count of
// the group's rows under a pattern whose trailing number part ("#", ",0.00")
// formats the value and whose leading text is copied.
//
//   SetGroupRowSummaries(*grid, {{"NDOC", FooterKind::Count, "Кол. док. = #"},
//                                {"SUMMA", FooterKind::Sum, "Сумма = ,0.00"}});
//   // a group row then reads "Дата: 10.03.2024  (Кол. док. = 3; Сумма = 1 200.50)"

#include "platform/ui/DataGrid.h"

#include <string>
#include <vector>

struct TGridGroupRowSummary {
    std::string FieldName;
    qx::ui::FooterKind Kind = qx::ui::FooterKind::Sum;  // Sum or Count
    std::string Format;
};

// The summaries' text of a group row ("Кол. док. = 3; Сумма = 1 200.50");
// empty for another row or no summaries. Money is summed exactly.
std::string GroupRowSummaryText(const qx::ui::DataGrid& Grid, int Row, const std::vector<TGridGroupRowSummary>& Items);

// A value under a summary pattern: its trailing run of "#0,." formats the
// number, the text before it is copied.
std::string FormatGroupSummary(const std::string& Format, int64_t Scaled4);

// The grid's group rows show the summaries from now on (an earlier
// OnDrawCell handler still runs first).
void SetGroupRowSummaries(qx::ui::DataGrid& Grid, std::vector<TGridGroupRowSummary> Items);
