#include "analysis/olap/CubeSchema.h"

#include "analysis/olap/CubeTypes.h"
#include "analysis/olap/SummarySettings.h"
#include "platform/os/CodePage.h"
#include "platform/os/TextCase.h"
#include "platform/os/Utf8.h"
#include "platform/value/Variant.h"
#include "platform/os/XmlText.h"

#include <cctype>
#include <charconv>

namespace qx::olap {

namespace {

// Schema texts are small; these bounds only keep a hostile one from costing
// the program its memory or its stack.
constexpr size_t kMaxSchemaBytes = size_t(64) << 20;
constexpr size_t kMaxSchemaDepth = 64;

[[noreturn]] void refuseSchema() { throw CubeError(kSchemaFormatError); }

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

std::string decodeValue(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '&') {
            out += v[i];
            continue;
        }
        const size_t semi = v.find(';', i + 1);
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        const std::string_view entity = v.substr(i + 1, semi - i - 1);
        std::string replacement;
        if (entity == "quot") replacement = "\"";
        else if (entity == "amp") replacement = "&";
        else if (entity == "lt") replacement = "<";
        else if (entity == "gt") replacement = ">";
        else if (entity == "apos") replacement = "'";
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            uint32_t code = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() && code > 0 &&
                code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                os::appendUtf8(replacement, code);
        }
        if (replacement.empty()) {
            out += '&';
            continue;
        }
        out += replacement;
        i = semi;
    }
    return out;
}

class XmlParser {
public:
    explicit XmlParser(std::string_view text) : text_(text) {}

    SchemaElement parse() {
        SchemaElement document;
        std::vector<SchemaElement*> open{&document};
        bool declared = false;
        while (pos_ < text_.size()) {
            const size_t lt = text_.find('<', pos_);
            if (lt == std::string_view::npos) break;  // text after the last tag is ignored
            if (text_.compare(lt, 4, "<!--") == 0) {
                const size_t end = text_.find("-->", lt + 4);
                if (end == std::string_view::npos) refuseSchema();
                pos_ = end + 3;
                continue;
            }
            size_t gt = lt + 1;
            while (gt < text_.size() && text_[gt] != '>') {
                if (text_[gt] == '<') refuseSchema();
                ++gt;
            }
            if (gt >= text_.size()) refuseSchema();
            const std::string_view tag = text_.substr(lt + 1, gt - lt - 1);
            pos_ = gt + 1;
            if (!declared) {
                if (tag.substr(0, 4) != "?xml") refuseSchema();
                declared = true;
                continue;
            }
            if (tag.empty()) refuseSchema();
            if (tag[0] == '?' || tag[0] == '!') continue;  // further declarations
            if (tag[0] == '/') {
                std::string_view name = tag.substr(1);
                while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
                if (open.size() < 2 || !os::sameTextRus(open.back()->Name, name)) refuseSchema();
                open.pop_back();
                continue;
            }
            const bool empty = tag.back() == '/';
            const std::string_view body = empty ? tag.substr(0, tag.size() - 1) : tag;
            size_t nameEnd = 0;
            while (nameEnd < body.size() && !isBlank(body[nameEnd])) ++nameEnd;
            if (nameEnd == 0) refuseSchema();
            SchemaElement e;
            e.Name = std::string(body.substr(0, nameEnd));
            e.AttributeText = std::string(body.substr(nameEnd));
            for (char& c : e.AttributeText)
                if (isBlank(c)) c = ' ';
            open.back()->Children.push_back(std::move(e));
            if (!empty) {
                if (open.size() > kMaxSchemaDepth) refuseSchema();
                open.push_back(&open.back()->Children.back());
            }
        }
        if (!declared || document.Children.empty()) refuseSchema();
        return std::move(document.Children.front());
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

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

std::string SchemaElement::Attribute(std::string_view name) const {
    const std::string wanted = " " + os::upperRus(name) + "=\"";
    const std::string folded = os::upperRus(AttributeText);
    // The text folds letter for letter, so places in it are places in the original.
    const size_t at = folded.find(wanted);
    if (at == std::string::npos) return {};
    const size_t start = at + wanted.size();
    const size_t end = AttributeText.find('"', start);
    return decodeValue(std::string_view(AttributeText).substr(start, end == std::string::npos ? std::string::npos : end - start));
}

bool SchemaElement::HasAttribute(std::string_view name) const {
    return os::upperRus(AttributeText).find(" " + os::upperRus(name) + "=\"") != std::string::npos;
}

const SchemaElement* SchemaElement::Child(std::string_view name) const {
    for (const auto& c : Children)
        if (os::sameTextRus(c.Name, name)) return &c;
    return nullptr;
}

SchemaElement ParseSchemaXml(std::string_view text) {
    if (text.size() > kMaxSchemaBytes) refuseSchema();
    if (!validUtf8(text)) {
        const std::string converted = os::cp1251ToUtf8(text);
        return XmlParser(converted).parse();
    }
    return XmlParser(text).parse();
}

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

bool SchemaBooleanStrict(std::string_view text) {
    const auto b = SchemaBoolean(text);
    if (!b) throw EConvertError("\"" + std::string(text) + "\" не является логическим значением");
    return *b;
}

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

constexpr const char* kContainers[5] = {"ColItems", "RowItems", "PageItems", "TotalItems", "KeyItems"};
constexpr const char* kItems[5] = {"ColItem", "RowItem", "PageItem", "TotalItem", "KeyItem"};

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
            if (it.TypeNode == 3) writeAttr(out, "FormatString", it.FormatString);
            out += "/>";
        }
        out += "</" + std::string(kContainers[c]) + ">";
    }
    out += "</csCubeDimentionMap>\r\n";
    return out;
}

DimensionSchema ReadDimensionSchema(std::string_view text) {
    const SchemaElement root = ParseSchemaXml(text);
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
            if (it.TypeNode == 3) it.FormatString = e.Attribute("FormatString");
            container(s, c)->push_back(std::move(it));
        }
    }
    return s;
}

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

SummarySchema ReadSummarySchema(std::string_view text) {
    const SchemaElement root = ParseSchemaXml(text);
    SummarySchema s;
    const SchemaElement* items = root.Child("SummaryItems");
    if (!items) return s;
    for (const auto& e : items->Children) {
        SummarySchemaItem item;
        item.FieldName = e.Attribute("FieldName");
        item.IsCalculated = SchemaBooleanStrict(e.Attribute("IsCalculated"));
        if (item.IsCalculated) item.Formula = e.Attribute("Formula");
        for (const auto& f : e.Children) {
            SummarySchemaFunction fn;
            fn.IsVisible = SchemaBooleanStrict(f.Attribute("IsVisible"));
            if (fn.IsVisible)
                for (const auto& sub : f.Children) {
                    SummarySchemaSubFunction sf;
                    sf.IsVisible = SchemaBooleanStrict(sub.Attribute("IsVisible"));
                    if (sf.IsVisible) sf.FormatString = sub.Attribute("FormatString");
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
        item.FieldDisplayName = info.Caption();
        item.IsCalculated = info.IsCalculated();
        item.IsVisible = info.Visible;
        item.Formula = info.Formula();
        for (int f = 0; f < info.FunctionCount(); ++f) {
            const TFunctionInfo& fi = info.Functions(f);
            SummarySchemaFunction fn;
            fn.IsVisible = fi.Visible;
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
