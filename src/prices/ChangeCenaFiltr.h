#pragma once

// The filter of the revaluation register ("Переоценка"): the dialog's
// values, the condition they make (bound parameters only), the readable
// filter of the caption and the per-user file that keeps the values of a
// group between openings ("FiltrParam_ChangeCena_<group>.tmp"). The
// condition is always rebuilt from the values; no stored condition text is
// ever run.
//
//   TChangeCenaFilter f; f.DateDoc1 = day; f.Status = 0;
//   TSqlCondition c = ChangeCenaFilterCondition(f);

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"

#include <optional>
#include <string>
#include <vector>

struct TChangeCenaFilter {
    std::optional<TDateTime> DateDoc1, DateDoc2;
    // Objects of accounting (IdTypeSection) chosen; empty: any.
    std::vector<int> Sections;
    // 0 "Черновик", 1 "Закрыт"; -1 (the empty item): any.
    int Status = -1;
    std::string Prim;
};

// The condition on ChangeCena_H (empty when nothing is filled). The note
// matches as a part of the note in either letter case, its typed wildcards
// as themselves.
TSqlCondition ChangeCenaFilterCondition(const TChangeCenaFilter& Filter, std::string_view LikeSymbol = "%");
// "(Дата документа>=01.03.2024) И (Статус документа=Черновик)"; empty when
// nothing is filtered.
std::string ChangeCenaFilterCaption(const TChangeCenaFilter& Filter);

std::string ChangeCenaFilterFile(const std::string& ProfileDir, int IdShop);
void SaveChangeCenaFilter(const std::string& FileName, const TChangeCenaFilter& Filter);
// Values are read as values of their kind; anything else is dropped.
bool LoadChangeCenaFilter(const std::string& FileName, TChangeCenaFilter& Filter);

// Whether the user may change an act's status: right 4 both ways, 17 only
// from posted to draft, 18 only from draft to posted.
bool ChangeCenaStatusAllowed(int Status, bool Right4, bool Right17, bool Right18);
