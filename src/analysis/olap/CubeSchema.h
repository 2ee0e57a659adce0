#pragma once

// The two schema texts of a cube: the dimension schema (which fields are the
// column, row and page dimensions, the totals and the key fields, with their
// captions, order, subtotals, lookup tables and ranges) and the summary
// schema (per total, which functions and derived values show, with their
// number formats, and the calculated totals with their formulas). Both are
// small XML texts kept in cube and report properties and in "*.xml" files.
//
// Writing: the declaration "<?xml version="1.0"?>", the elements without
// line breaks, every attribute in its fixed order (also when empty), an
// element without children as one empty-element tag, and one CR LF at the
// end. In values "&" is written "&amp;" and the double quote, "<", ">", CR
// and LF as decimal character references.
//
// Reading: the XML parser (pugixml), with what older texts need besides:
// the text's first tag must be the declaration, a "<" inside a tag and a
// text ending inside one are refused ("Invalid file format"), names of
// elements and attributes match without letter case, and a text that is not
// valid UTF-8 is read as code page 1251. Attributes are read as attributes,
// in double or single quotes, each value decoded once ("&amp;", "&quot;",
// "&lt;", "&gt;", "&apos;" and numeric references; anything else, a bare
// "&" among them, stays as it is) and otherwise taken as written, so that
// whatever the writers write reads back unchanged. A text past the limits
// (its size, its nesting) is refused as well.

#include "platform/db/Field.h"
#include "platform/os/ReadBudget.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::olap {

class TSummarySettings;
class TFunctionDefs;

inline constexpr const char* kSchemaFormatError = "Invalid file format";

// ---- the XML of the schemas ------------------------------------------------

struct SchemaElement {
    std::string Name;
    // Names and decoded values, in the order of the tag.
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<SchemaElement> Children;

    // The decoded value of an attribute; empty when it is absent.
    std::string Attribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;
    // The first child of that name (without letter case); nullptr when none.
    const SchemaElement* Child(std::string_view name) const;
};

// What a schema text may cost: 64 MB, 64 levels of elements.
qx::os::ReadLimits SchemaLimits();

// The root element of a schema text; raises CubeError(kSchemaFormatError).
SchemaElement ParseSchemaXml(std::string_view text, const qx::os::ReadLimits& limits = SchemaLimits());

// Booleans as schema texts hold them: "True"/"False" in any case, or a
// number (0 false). None for anything else.
std::optional<bool> SchemaBoolean(std::string_view text);
// The Boolean of a text that must hold one: raises EConvertError otherwise.
bool SchemaBooleanStrict(std::string_view text);
// A decimal integer; 0 for an empty or malformed text.
int SchemaInteger(std::string_view text);
// A value escaped for an attribute.
std::string SchemaEscape(std::string_view value);

// The data-type names the dimension schema writes, by the classic type
// list's order ("Unknown", "String", ... "FMTBcdField").
extern const std::vector<std::string_view> kSchemaFieldTypeNames;
// The name written for a field type of ours.
std::string_view SchemaFieldTypeName(db::FieldType type);

// ---- the dimension schema --------------------------------------------------

struct DimensionSchemaItem {
    std::string FieldName;
    std::string FieldDisplayName;
    std::string FieldType;
    int TypeNode = 0;         // 0 rows, 1 columns, 2 page filter, 3 totals, 4 key fields
    int TotalAppearance = 0;  // 0 first, 1 last, 2 none
    int DefaultSorting = 0;   // 0 source order, 1 by name up, 2 down, 3 custom
    std::string DimensionTable;
    std::string IdField;
    std::string ParentIdField;
    std::string Attributes;  // every name followed by a comma
    std::string DefaultAttribute;
    bool EnableRangeTransformation = false;
    int MemberCount = 0;
    int TypeRangeTransformation = 0;  // 0 equal density, any other equal range
    std::string FormatString;         // totals only

    friend bool operator==(const DimensionSchemaItem&, const DimensionSchemaItem&) = default;
};

struct DimensionSchema {
    std::vector<DimensionSchemaItem> ColItems, RowItems, PageItems, TotalItems, KeyItems;
    friend bool operator==(const DimensionSchema&, const DimensionSchema&) = default;
};

std::string WriteDimensionSchema(const DimensionSchema& schema);
// Raises CubeError(kSchemaFormatError) for a text the parser refuses.
DimensionSchema ReadDimensionSchema(std::string_view text, const qx::os::ReadLimits& limits = SchemaLimits());
// The names of an Attributes text: each name that a comma follows.
std::vector<std::string> SchemaAttributeNames(std::string_view attributes);

// ---- the summary schema ----------------------------------------------------

inline constexpr int kSchemaSubFunctionCount = 14;

struct SummarySchemaSubFunction {
    std::string FormatString;
    bool IsVisible = false;
    friend bool operator==(const SummarySchemaSubFunction&, const SummarySchemaSubFunction&) = default;
};

struct SummarySchemaFunction {
    bool IsVisible = false;
    // Positions 0..13; a reader leaves them out of a function that is not visible.
    std::vector<SummarySchemaSubFunction> SubFunctions;
    friend bool operator==(const SummarySchemaFunction&, const SummarySchemaFunction&) = default;
};

struct SummarySchemaItem {
    std::string FieldName;
    std::string FieldDisplayName;
    bool IsCalculated = false;
    bool IsVisible = true;
    std::string Formula;
    std::vector<SummarySchemaFunction> Functions;
    friend bool operator==(const SummarySchemaItem&, const SummarySchemaItem&) = default;
};

struct SummarySchema {
    std::vector<SummarySchemaItem> Items;
    friend bool operator==(const SummarySchema&, const SummarySchema&) = default;
};

std::string WriteSummarySchema(const SummarySchema& schema);
// Raises CubeError(kSchemaFormatError) for a text the parser refuses and
// EConvertError for a Boolean that must be one and is not.
SummarySchema ReadSummarySchema(std::string_view text, const qx::os::ReadLimits& limits = SchemaLimits());

// The schema of summary settings: per total one function per function it
// has (a calculated total one), 14 derived values under each (the last
// three without a counterpart, never visible).
SummarySchema SummarySchemaOf(const TSummarySettings& settings);

} // namespace qx::olap
