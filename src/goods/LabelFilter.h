#pragma once

// The condition and its Russian description that the goods filter dialog and
// the reference filter dialog give a list: built from what was filled in, as
// a condition text with bound parameters. Typed values (code, texts as LIKE
// patterns with their wildcards escaped, dates, numbers) are parameters;
// columns and aliases come from the field definitions and the caller, and
// reach the text only as checked identifiers.
//
//   TLabelFilterInput in;
//   in.IdCategory = 3; in.CategoryName = "Молочные"; in.Code = "мол";
//   TLabelFilterResult r = BuildLabelFilter(in);
//   // r.Condition.Text: "L.IDCATEGORY = :FLTCATEGORY AND (UPPER(L.CODE) LIKE ...)"

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"
#include "userfields/csControlsFromBase.h"

#include <optional>
#include <string>
#include <vector>

// One user field of the dialog with what the user put in.
struct TLabelFilterField {
    TUserFieldDefinition Definition;
    // The value collected from the control (a text, an id list, 1 or 2 for
    // yes/no, for list fields the chosen lines numbered from 1 as the list
    // panel gives them: ",1,3,").
    std::string Value;
    // Ranges of number (kind 3) and date (kinds 4, 19) fields; 0 or nothing
    // leaves a bound out.
    double Low = 0, High = 0;
    std::optional<TDateTime> From, To;
    std::string FromText, ToText;
    // The control's text for the description (pickers, lists).
    std::string DisplayText;
    bool SeveralPicker = false;
};

struct TLabelFilterInput {
    // References: only the user fields count, under BaseAlias.
    bool References = false;
    std::string BaseAlias = "L";
    std::string BaseTable = "LABEL";
    int IdCategory = 0;
    std::string CategoryName;
    std::string Code;
    std::vector<TLabelFilterField> Fields;
    // The goods items of the chosen documents (at most 1500).
    std::vector<int> DocumentGoods;
    std::string KartAlias;
    bool QuantityShown = false;
    double KolLow = 0, KolHigh = 0;
    // The price column (CENA_R, LASTCENA_P, CENAPRICE + n) and its caption.
    std::string PriceColumn, PriceCaption;
    double PriceLow = 0, PriceHigh = 0;
    std::string SupplierIds, SupplierText;
};

struct TLabelFilterResult {
    TSqlCondition Condition;
    std::string Description;
};

// Whether a user field takes part in the filter (shown, stored, not a
// formula, of a kind the dialog filters by).
bool FilterFieldTakesPart(const TUserFieldDefinition& Definition, bool References);

TLabelFilterResult BuildLabelFilter(const TLabelFilterInput& Input);
