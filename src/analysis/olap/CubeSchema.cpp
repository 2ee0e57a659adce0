/*
 * Turns the dimension map and the summary settings of a cube into XML text and back. Writing
 * builds the text by hand and passes attribute values through writeAttr for escaping. Reading goes
 * in stages: ParseSchemaXml checks the size and settles the encoding, walkTags checks the tags and
 * rewrites them into a copy, pugixml parses that copy, and takeElement turns the result into a
 * SchemaElement tree that the two Read functions query by name. Text the parse refuses ends in one
 * CubeError, while an unreadable boolean in a summary schema raises EConvertError. SummarySchemaOf
 * takes live settings into the form WriteSummarySchema accepts.
 */
#include "analysis/olap/CubeSchema.h"

#include "analysis/olap/CubeTypes.h"
#include "analysis/olap/SummarySettings.h"
#include "core/data/XmlNesting.h"
#include "platform/os/CodePage.h"
#include "platform/os/TextCase.h"
#include "platform/os/Utf8.h"
#include "platform/value/Variant.h"
#include "platform/os/XmlText.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cstring>
#include <utility>

namespace qx::olap {

namespace {

// The parse reports its refusals through here, so a caller sees the same error whatever the cause.
// The noreturn mark lets callers end a path with this call and return nothing after it.
[[noreturn]] void refuseSchema() { throw CubeError(kSchemaFormatError); }

// ASCII bytes are stepped over singly and longer sequences by their decoded length, so a two-byte
// Cyrillic letter moves i by 2. One ill-formed sequence makes the whole text count as not UTF-8.
// An empty text is valid.
bool validUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        size_t len;
        if (!os::decodeUtf8(text, i, cp, len)) return false;
        i += len;
    }
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The slash is among the ends so that "<Item/>" yields the name "Item".
bool endsName(char c) { return isBlank(c) || c == '/' || c == '>'; }

// Whether the text from `at` on is a numeric character reference of a
// character ("&#1234;", "&#x4D2;"): the parser would make bytes of any
// number, and a value must stay text that reads back as it was written.
bool characterReference(std::string_view s, size_t at) {
    if (s.compare(at, 2, "&#") != 0) return false;
    size_t i = at + 2;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    // Built digit by digit: "x4D2" gives 4, then 4*16+13 = 77, then 77*16+2 = 1234.
    uint32_t code = 0;
    size_t digits = 0;
    for (; i < s.size() && s[i] != ';'; ++i, ++digits) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // Eight digits at most keep the code within 32 bits: FFFFFFFF is the largest eight-digit
        // value and still fits. Leading zeros count as digits too.
        if (d < 0 || digits >= 8) return false;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    // The reference needs its closing semicolon and at least one digit. Zero, the surrogate range
    // and numbers above 0x10FFFF name no character, so "&#0;" and "&#xD800;" are turned down here.
    return i < s.size() && digits > 0 && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// What the XML parser does not do itself: the text's first tag must be its
// declaration, a "<" inside a tag and a text ending inside one are refused,
// element names match without letter case, and a "&#" that is no reference
// of a character stays as it is. The tags are walked once into a copy of the
// text: every element name folded to upper case (so that the parser matches
// a closing tag to its element whatever its case), the "&" of such a "&#"
// written "&amp;", and the names as written kept in the order of their
// elements.
struct Tags {
    std::string text;
    // Opening tags alone add a name, self-closed ones included, which makes one name per element
    // in document order. takeElement pairs them up by position, so a change in what is recorded
    // here has to be matched there.
    std::vector<std::string> names;
};

// Between rounds, "at" marks the first character not yet copied. What stands between tags goes
// over unchanged, and a text without any tag is refused at the end for want of a declaration.
Tags walkTags(std::string_view s) {
    Tags t;
    std::string& out = t.text;
    out.reserve(s.size());
    bool declared = false;
    size_t at = 0;
    for (size_t lt; (lt = s.find('<', at)) != std::string_view::npos;) {
        out.append(s, at, lt - at);
        at = lt;
        // Comments and CDATA sections are copied whole, because a "<" or a quote inside them is no
        // markup. This comes before the declaration test, so a comment may stand ahead of the
        // declaration.
        for (const auto& [open, close] : {std::pair{"<!--", "-->"}, std::pair{"<![CDATA[", "]]>"}}) {
            if (s.compare(at, std::strlen(open), open) != 0) continue;
            const size_t end = s.find(close, at + std::strlen(open));
            if (end == std::string_view::npos) refuseSchema();
            out.append(s, at, end + std::strlen(close) - at);
            at = end + std::strlen(close);
            break;
        }
        if (at != lt) continue;
        // Worked out before the declaration sets the flag, so the declaration itself does not
        // count as an element and adds no name.
        const bool element = declared && at + 1 < s.size() && s[at + 1] != '?' && s[at + 1] != '!';
        if (!declared) {
            if (s.compare(at + 1, 4, "?xml") != 0) refuseSchema();
            declared = true;
        }
        out += '<';
        size_t i = at + 1;
        if (element) {
            const bool closing = s[i] == '/';
            // The slash of a closing tag is copied first, so that the name is folded the same way
            // as in the opening tag.
            if (closing) out += s[i++];
            const size_t first = i;
            while (i < s.size() && !endsName(s[i]) && s[i] != '<') ++i;
            // Catches a "<" with no name after it, as in "< a>" or "<>".
            if (i == first) refuseSchema();
            const std::string_view name = s.substr(first, i - first);
            const std::string folded = os::upperRus(name);
            // Where folding changes the byte length, the name goes over as written.
            out += folded.size() == name.size() ? std::string_view(folded) : name;
            if (!closing) t.names.emplace_back(name);
        }
        // The rest of the tag, to the first ">" outside a quoted value.
        char quote = 0;
        // Quotes are tracked so that the ">" in x="a>b" does not end the tag. A "<" is refused
        // even inside a quoted value.
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '<') refuseSchema();
            if (quote) {
                if (c == quote) quote = 0;
                else if (c == '&' && s.compare(i, 2, "&#") == 0 && !characterReference(s, i)) {
                    // A "&#" that names no character is text: its "&" escaped.
                    out += qx::os::XmlEscape("&");
                    // The "&" is already written in its escaped form, so only that character is
                    // skipped and the loop goes on at the "#". The value "&#0;" goes out as
                    // "&amp;#0;", which the parser reads back as "&#0;".
                    continue;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            out += c;
        }
        // The loop ran out without meeting an unquoted ">", so the text ends inside a tag or an
        // open quote.
        if (i >= s.size()) refuseSchema();
        out += '>';
        at = i + 1;
    }
    if (!declared) refuseSchema();
    out.append(s, at, std::string_view::npos);
    return t;
}

// The element and what lies below it, in the order the tags come (the
// order of `names`).
void takeElement(const pugi::xml_node& node, SchemaElement& out, const std::vector<std::string>& names, size_t& next) {
    // The parsed name is the folded one, so the name as written comes from the list. The counter
    // is shared by reference through the whole recursion: for a root A holding B and C, the calls
    // take names 0, 1 and 2.
    out.Name = next < names.size() ? names[next] : node.name();
    ++next;
    // A value the parse let through with a character XML has no place for
    // (a control character) is read as the writer would write it back.
    for (const pugi::xml_attribute a : node.attributes())
        out.Attributes.emplace_back(a.name(), qx::os::XmlAllowedText(a.value()));
    for (const pugi::xml_node c : node.children()) {
        // Text and CDATA nodes are dropped; a SchemaElement gets its data from attributes and
        // child elements.
        if (c.type() != pugi::node_element) continue;
        out.Children.emplace_back();
        // The reference to the last child stays valid during the call, since the recursion adds to
        // that child's own list and not to this one.
        takeElement(c, out.Children.back(), names, next);
    }
}

SchemaElement parseSchema(std::string_view text, const os::ReadLimits& limits) {
    // Must outlive the walk below, which reads its names after the parse.
    const Tags tags = walkTags(text);
    pugi::xml_document doc;
    // Values are taken as written but for their references: no blanks are
    // folded, so that every value the writer escapes reads back as it was.
    if (!doc.load_buffer(tags.text.data(), tags.text.size(), pugi::parse_escapes | pugi::parse_cdata)) refuseSchema();
    const pugi::xml_node root = doc.document_element();
    if (!root) refuseSchema();
    // The walk below recurses, once per level.
    if (XmlNestingDeeperThan(doc, limits.MaxNesting)) refuseSchema();
    SchemaElement out;
    size_t next = 0;
    takeElement(root, out, tags.names, next);
    return out;
}

// The value is escaped but the name goes out as it is, so names must be valid XML names; the
// callers here pass literals.
void writeAttr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += SchemaEscape(value);
    out += '"';
}

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>";

const SchemaElement* findChild(const SchemaElement& e, std::string_view name) { return e.Child(name); }

} // namespace

// The first match wins. A missing attribute and an empty one both give an empty string;
// HasAttribute tells them apart.
std::string SchemaElement::Attribute(std::string_view name) const {
    for (const auto& [n, v] : Attributes)
        if (os::sameTextRus(n, name)) return v;
    return {};
}

bool SchemaElement::HasAttribute(std::string_view name) const {
    for (const auto& a : Attributes)
        if (os::sameTextRus(a.first, name)) return true;
    return false;
}

// Returns the first child of that name, or null. The pointer leads into this element's own list,
// so it is good only while the element lives and its Children stay unchanged.
const SchemaElement* SchemaElement::Child(std::string_view name) const {
    for (const auto& c : Children)
        if (os::sameTextRus(c.Name, name)) return &c;
    return nullptr;
}

os::ReadLimits SchemaLimits() {
    os::ReadLimits limits;
    // 64 * 1048576 = 67108864 bytes; the cast makes the shift happen in size_t.
    limits.MaxFileBytes = size_t(64) << 20;
    limits.MaxNesting = 64;
    return limits;
}

SchemaElement ParseSchemaXml(std::string_view text, const os::ReadLimits& limits) {
    // The limit applies to the bytes as given, before any conversion, so an oversized text is
    // turned away without being scanned.
    if (text.size() > limits.MaxFileBytes) refuseSchema();
    try {
        // A text that is not valid UTF-8 throughout is read as Windows-1251. Plain ASCII passes as
        // UTF-8 and needs no conversion.
        if (!validUtf8(text)) return parseSchema(os::cp1251ToUtf8(text), limits);
        return parseSchema(text, limits);
    } catch (const CubeError&) {
        throw;
    } catch (const std::exception&) {
        // Memory the text asked for, or the like: the text is refused.
        refuseSchema();
    }
}

// The words are compared as they stand, while a number may have blanks around it. "0" gives false,
// "-1" and " 0.5 " give true. Empty text, or a number with anything after it, gives no value, and
// the caller decides what that means.
std::optional<bool> SchemaBoolean(std::string_view text) {
    if (os::sameTextLatin(text, "True")) return true;
    if (os::sameTextLatin(text, "False")) return false;
    std::string_view t = text;
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    if (t.empty()) return std::nullopt;
    double number = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return number != 0;
}

// A missing attribute arrives here as empty text and so throws as well.
bool SchemaBooleanStrict(std::string_view text) {
    const auto b = SchemaBoolean(text);
    if (!b) throw EConvertError("\"" + std::string(text) + "\" не является логическим значением");
    return *b;
}

// Does not throw: empty text, trailing characters as in "12abc", and numbers too large for an int
// all give 0, the same as a written zero. The plus sign is taken off by hand because from_chars
// does not accept one.
int SchemaInteger(std::string_view text) {
    std::string_view t = text;
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return 0;
    return v;
}

std::string SchemaEscape(std::string_view value) {
    return qx::os::XmlEscape(value, qx::os::XmlEscapeStyle::CharacterReferences);
}

const std::vector<std::string_view> kSchemaFieldTypeNames = {
    "Unknown",  "String",     "SmallInt",    "Integer", "Word",     "Boolean",     "Float",       "Currency",
    "BCD",      "Date",       "Time",        "DateTime", "Bytes",   "VarBytes",    "AutoInc",     "Blob",
    "Memo",     "Graphic",    "FmtMemo",     "ParadoxOle", "dBaseOle", "TypedBinary", "Cursor",   "FixedChar",
    "WideString", "LargeInt", "ADT",         "Array",   "Reference", "DataSet",    "HugeBlob",    "HugeClob",
    "Variant",  "Interface",  "Dispatch",    "Guid",    "SQLTimeStamp", "FMTBcdField"};

// The views returned point to string literals, so they stay valid for the whole run. A value
// outside the cases falls through to "Unknown".
std::string_view SchemaFieldTypeName(db::FieldType type) {
    switch (type) {
    case db::FieldType::String:
        return "String";
    case db::FieldType::SmallInt:
        return "SmallInt";
    case db::FieldType::Integer:
        return "Integer";
    case db::FieldType::LargeInt:
        return "LargeInt";
    case db::FieldType::Float:
        return "Float";
    // Exact money comes from the database's exact numerics, which the
    // classic type list calls BCD.
    case db::FieldType::Currency:
        return "BCD";
    case db::FieldType::Boolean:
        return "Boolean";
    case db::FieldType::Date:
        return "Date";
    case db::FieldType::Time:
        return "Time";
    case db::FieldType::DateTime:
        return "DateTime";
    case db::FieldType::Memo:
        return "Memo";
    case db::FieldType::Blob:
        return "Blob";
    case db::FieldType::Unknown:
        break;
    }
    return "Unknown";
}

// ---- dimension schema ------------------------------------------------------

namespace {

// The index ties together these two arrays, the list in container() and the one in
// WriteDimensionSchema. A kind added or moved in one must be changed in the others, or items land
// in the wrong list.
constexpr const char* kContainers[5] = {"ColItems", "RowItems", "PageItems", "TotalItems", "KeyItems"};
constexpr const char* kItems[5] = {"ColItem", "RowItem", "PageItem", "TotalItem", "KeyItem"};

// The index must be 0 to 4 and is not checked. The pointer leads into the schema passed in, so
// pushing to it fills that schema.
std::vector<DimensionSchemaItem>* container(DimensionSchema& s, int i) {
    std::vector<DimensionSchemaItem>* lists[5] = {&s.ColItems, &s.RowItems, &s.PageItems, &s.TotalItems, &s.KeyItems};
    return lists[i];
}

} // namespace

std::string WriteDimensionSchema(const DimensionSchema& schema) {
    std::string out(kDeclaration);
    out += "<csCubeDimentionMap>";
    const std::vector<DimensionSchemaItem>* lists[5] = {&schema.ColItems, &schema.RowItems, &schema.PageItems,
                                                         &schema.TotalItems, &schema.KeyItems};
    for (int c = 0; c < 5; ++c) {
        const auto& items = *lists[c];
        if (items.empty()) {
            // An empty list still gets its tag, so the five containers are present in whatever is
            // written.
            out += "<" + std::string(kContainers[c]) + "/>";
            continue;
        }
        out += "<" + std::string(kContainers[c]) + ">";
        for (const auto& it : items) {
            out += '<';
            out += kItems[c];
            writeAttr(out, "FieldName", it.FieldName);
            writeAttr(out, "FieldDisplayName", it.FieldDisplayName);
            writeAttr(out, "FieldType", it.FieldType);
            writeAttr(out, "TypeNode", std::to_string(it.TypeNode));
            writeAttr(out, "TotalAppearance", std::to_string(it.TotalAppearance));
            writeAttr(out, "DefaultSorting", std::to_string(it.DefaultSorting));
            writeAttr(out, "DimensionTable", it.DimensionTable);
            writeAttr(out, "IdField", it.IdField);
            writeAttr(out, "ParentIdField", it.ParentIdField);
            writeAttr(out, "Attributes", it.Attributes);
            writeAttr(out, "DefaultAttribute", it.DefaultAttribute);
            writeAttr(out, "EnableRangeTransformation", it.EnableRangeTransformation ? "True" : "False");
            writeAttr(out, "MemberCount", std::to_string(it.MemberCount));
            writeAttr(out, "TypeRangeTransformation", std::to_string(it.TypeRangeTransformation));
            // FormatString goes with node type 3 alone; for other types it is left out here and
            // ignored by the reader.
            if (it.TypeNode == 3) writeAttr(out, "FormatString", it.FormatString);
            out += "/>";
        }
        out += "</" + std::string(kContainers[c]) + ">";
    }
    out += "</csCubeDimentionMap>\r\n";
    return out;
}

// Tolerant reading: a missing container leaves its list empty, and missing attributes become empty
// strings, 0 or false. Containers are found by name, so their order in the text is free, and their
// child elements are taken as items whatever they are called.
DimensionSchema ReadDimensionSchema(std::string_view text, const os::ReadLimits& limits) {
    const SchemaElement root = ParseSchemaXml(text, limits);
    DimensionSchema s;
    for (int c = 0; c < 5; ++c) {
        const SchemaElement* cont = findChild(root, kContainers[c]);
        if (!cont) continue;
        for (const auto& e : cont->Children) {
            DimensionSchemaItem it;
            it.FieldName = e.Attribute("FieldName");
            it.FieldDisplayName = e.Attribute("FieldDisplayName");
            it.FieldType = e.Attribute("FieldType");
            it.TypeNode = SchemaInteger(e.Attribute("TypeNode"));
            it.TotalAppearance = SchemaInteger(e.Attribute("TotalAppearance"));
            it.DefaultSorting = SchemaInteger(e.Attribute("DefaultSorting"));
            it.DimensionTable = e.Attribute("DimensionTable");
            it.IdField = e.Attribute("IdField");
            it.ParentIdField = e.Attribute("ParentIdField");
            it.Attributes = e.Attribute("Attributes");
            it.DefaultAttribute = e.Attribute("DefaultAttribute");
            it.EnableRangeTransformation = SchemaBoolean(e.Attribute("EnableRangeTransformation")).value_or(false);
            it.MemberCount = SchemaInteger(e.Attribute("MemberCount"));
            it.TypeRangeTransformation = SchemaInteger(e.Attribute("TypeRangeTransformation"));
            // Relies on TypeNode having been read above.
            if (it.TypeNode == 3) it.FormatString = e.Attribute("FormatString");
            container(s, c)->push_back(std::move(it));
        }
    }
    return s;
}

// Treats the comma as the end of a name, not as a separator: "Id,Name," gives "Id" and "Name",
// while in "Id,Name" the part after the last comma is not returned. Two commas in a row yield an
// empty name.
std::vector<std::string> SchemaAttributeNames(std::string_view attributes) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t comma = attributes.find(','); comma != std::string_view::npos; comma = attributes.find(',', start)) {
        out.emplace_back(attributes.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// ---- summary schema ---------------------------------------------------------

std::string WriteSummarySchema(const SummarySchema& schema) {
    std::string out(kDeclaration);
    out += "<csCubeSymmarySetting>";
    if (schema.Items.empty()) {
        out += "<SummaryItems/>";
    } else {
        out += "<SummaryItems>";
        for (const auto& item : schema.Items) {
            out += "<Summary";
            writeAttr(out, "TypeNode", "0");
            writeAttr(out, "FieldName", item.FieldName);
            writeAttr(out, "IsCalculated", item.IsCalculated ? "True" : "False");
            writeAttr(out, "FieldDisplayName", item.FieldDisplayName);
            writeAttr(out, "IsVisible", item.IsVisible ? "True" : "False");
            // SummarySchemaOf fills in Formula for plain summaries too; it is written for
            // calculated ones alone.
            if (item.IsCalculated) writeAttr(out, "Formula", item.Formula);
            if (item.Functions.empty()) {
                out += "/>";
                continue;
            }
            out += '>';
            for (size_t j = 0; j < item.Functions.size(); ++j) {
                const auto& fn = item.Functions[j];
                out += "<Function";
                writeAttr(out, "TypeNode", "1");
                // A function is known by its position in the list. The name is derived from the
                // index, with a blank one past the standard functions, and ReadSummarySchema does
                // not look at it, so reordering the list changes which function an entry means.
                writeAttr(out, "Function", j < kStandardFunctionCount ? FunctionTypeName(static_cast<TFunction>(j)) : " ");
                writeAttr(out, "IsVisible", fn.IsVisible ? "True" : "False");
                if (fn.SubFunctions.empty()) {
                    out += "/>";
                    continue;
                }
                out += '>';
                for (size_t k = 0; k < fn.SubFunctions.size(); ++k) {
                    const auto& sub = fn.SubFunctions[k];
                    out += "<SubFunction";
                    writeAttr(out, "TypeNode", "2");
                    writeAttr(out, "SubFunction",
                              k < kSubFunctionCount ? SubFunctionTypeName(static_cast<TSubFunction>(k)) : " ");
                    writeAttr(out, "FormatString", sub.FormatString);
                    writeAttr(out, "IsVisible", sub.IsVisible ? "True" : "False");
                    out += "/>";
                }
                out += "</Function>";
            }
            out += "</Summary>";
        }
        out += "</SummaryItems>";
    }
    out += "</csCubeSymmarySetting>\r\n";
    return out;
}

SummarySchema ReadSummarySchema(std::string_view text, const os::ReadLimits& limits) {
    const SchemaElement root = ParseSchemaXml(text, limits);
    SummarySchema s;
    const SchemaElement* items = root.Child("SummaryItems");
    // Without the container the result is an empty schema, not an error.
    if (!items) return s;
    for (const auto& e : items->Children) {
        SummarySchemaItem item;
        item.FieldName = e.Attribute("FieldName");
        // Unlike the dimension map, the booleans here are strict: a missing or unreadable one
        // throws, and the items read so far are lost with the local schema.
        item.IsCalculated = SchemaBooleanStrict(e.Attribute("IsCalculated"));
        if (item.IsCalculated) item.Formula = e.Attribute("Formula");
        for (const auto& f : e.Children) {
            SummarySchemaFunction fn;
            fn.IsVisible = SchemaBooleanStrict(f.Attribute("IsVisible"));
            // The derived values of a hidden function are not read at all, so its list stays empty
            // even when the text holds entries.
            if (fn.IsVisible)
                for (const auto& sub : f.Children) {
                    SummarySchemaSubFunction sf;
                    sf.IsVisible = SchemaBooleanStrict(sub.Attribute("IsVisible"));
                    if (sf.IsVisible) sf.FormatString = sub.Attribute("FormatString");
                    // A hidden entry is added too, without its format, so that the entries after
                    // it keep their positions.
                    fn.SubFunctions.push_back(std::move(sf));
                }
            item.Functions.push_back(std::move(fn));
        }
        item.FieldDisplayName = e.Attribute("FieldDisplayName");
        item.IsVisible = SchemaBooleanStrict(e.Attribute("IsVisible"));
        s.Items.push_back(std::move(item));
    }
    return s;
}

SummarySchema SummarySchemaOf(const TSummarySettings& settings) {
    SummarySchema s;
    for (int i = 0; i < settings.Count(); ++i) {
        const TSummaryInfo& info = settings.Items(i);
        SummarySchemaItem item;
        item.FieldName = info.FieldName;
        // Caption() supplies the display name, so what gets stored is the text it yields at this
        // moment.
        item.FieldDisplayName = info.Caption();
        item.IsCalculated = info.IsCalculated();
        item.IsVisible = info.Visible;
        item.Formula = info.Formula();
        for (int f = 0; f < info.FunctionCount(); ++f) {
            const TFunctionInfo& fi = info.Functions(f);
            SummarySchemaFunction fn;
            fn.IsVisible = fi.Visible;
            // Runs to the schema's own count. Positions from kSubFunctionCount on have no
            // counterpart in the settings and keep the defaults of a fresh entry; the writer gives
            // them a blank name.
            for (int k = 0; k < kSchemaSubFunctionCount; ++k) {
                SummarySchemaSubFunction sub;
                if (k < kSubFunctionCount) {
                    sub.IsVisible = fi.SubFunctions(k).Visible;
                    sub.FormatString = fi.SubFunctions(k).FormatString;
                }
                fn.SubFunctions.push_back(std::move(sub));
            }
            item.Functions.push_back(std::move(fn));
        }
        s.Items.push_back(std::move(item));
    }
    return s;
}

} // namespace qx::olap
