#pragma once

// The goods and batch user fields that goods lists show as columns: read once
// per window from the field definitions of the categories shown, then turned
// into select items, sort replacements, grid columns and display texts. The
// card index of a section and the goods-selection card of documents both
// build their lists with these.

#include "goods/GoodsQueryParts.h"

#include <string>
#include <utility>
#include <vector>

namespace qx::db {
class DataSet;
}

// The first category's search lengths (start and local, 0: none).
struct TGoodsSearchLengths {
    int NStartSearch = 0, NLocalSearch = 0;
};

struct TGoodsUserFieldLists {
    // Goods fields shown: upper-case name (a Label column, or "TABLE.COLUMN")
    // and "caption;width", only names the catalogue has.
    std::vector<std::pair<std::string, std::string>> LabelFields;
    // Tables of fields kept apart from Label, joined by Id.
    std::vector<std::string> AddTables;
    // Batch fields (LabelByBatch columns) and their "NAME=caption;width".
    std::vector<std::string> BatchFields, BatchFieldCaptions;
    // By result column: number formats ("LABEL_F=0.00"), yes/no fields,
    // fixed-list fields and their lines ("LABEL_F_<n>=text").
    std::vector<std::string> DisplayFormats, CheckBoxFields, ListIndexFields, ListIndexTexts;
    std::vector<std::string> BatchDisplayFormats, BatchListIndexFields, BatchListIndexTexts;
    // Reference fields ("FIELD=table,id,name,holder") and dependent fields.
    std::vector<std::string> UserFieldsInfo, DependentFields;
};

// The search lengths of the first of the categories of CategoryList (comma
// separated ids; empty: every category).
TGoodsSearchLengths ReadGoodsSearchLengths(const std::string& DatabaseName, const std::string& CategoryList);

// Reads the lists for the categories of CategoryList (comma separated ids;
// empty: every category): the goods fields with LabelPrefix, and with WithBatchFields the batch fields of
// the categories' batch lists (every batch field when no category is named).
TGoodsUserFieldLists ReadGoodsUserFieldLists(const std::string& DatabaseName, const std::string& CategoryList,
                                             const std::string& LabelPrefix, bool WithBatchFields,
                                             TGoodsCatalogueCache* Cache = nullptr);

// "caption;width": the caption before ";" (empty without ";"), the width
// after it when it is a number above 0, else 0 (the default width).
void GoodsUserFieldCaption(const std::string& Value, std::string& Caption, int& Width);

// The result column of a goods field in a list: the name itself for a
// reference field, LabelPrefix + name for a Label column, "a_f" for "a.f".
std::string GoodsUserFieldColumn(const TGoodsUserFieldLists& Lists, const std::string& Name,
                                 const std::string& LabelPrefix);

// Select items ("\tL.F AS LABEL_F, ") of the goods fields (goods alias L),
// and with Batch those of the batch fields (LabelByBatch_F).
std::vector<std::string> GoodsUserFieldSelect(const TGoodsUserFieldLists& Lists, const std::string& LabelPrefix,
                                              bool Batch);
// Joins of the addition tables (by L.Id), checked against the catalogue.
std::vector<std::string> GoodsUserFieldAddJoins(const TGoodsUserFieldLists& Lists, const std::string& DatabaseName,
                                                TGoodsCatalogueCache* Cache = nullptr);
// Sort replacements "DISPLAY=EXPRESSION" (upper case) of the goods fields,
// the batch fields and the reference fields.
std::vector<std::string> GoodsUserFieldSortReplaces(const TGoodsUserFieldLists& Lists, const std::string& LabelPrefix);

// Number formats and fixed-list texts bound on an open goods list; Batch
// adds the batch fields'.
void BindGoodsUserFieldTexts(qx::db::DataSet& Query, const TGoodsUserFieldLists& Lists, bool Batch);
