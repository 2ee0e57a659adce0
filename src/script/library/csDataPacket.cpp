/*
 * Writes a dataset as an XML data packet and fills a client dataset from one. Both directions rest
 * on one table of type names and on paired value functions, so a format changed in valueText has
 * to change in readValue too. Saving describes the data fields first, then walks the stored rows
 * with the column list made on the way. Loading charges a read budget as it goes, parses fields
 * and rows into plain vectors, and rebuilds the dataset from them at the end.
 */
#include "script/library/csDataPacket.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/Base64.h"
#include "platform/os/CodePage.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <fstream>
#include <sstream>

namespace db = qx::db;

namespace data_packet {

// A limit of the reader's passed: the packet's own error, with its text.
template <class Take> void limit(Take take) {
    // Only ReadLimitError is translated; whatever else take throws passes through unchanged.
    try {
        take();
    } catch (const qx::os::ReadLimitError& e) {
        throw db::DataSetError(std::string("Пакет данных не прочитан: ") + e.what());
    }
}

// A null subtype means the name alone settles the kind. The two bin.hex rows share a name, so
// SUBTYPE tells Text from Binary.
struct TypeName {
    db::FieldType type;
    const char* name;
    const char* subtype;
};

// Field kinds and their packet names; the first row of a name is the one read back.
constexpr TypeName typeNames[] = {
    {db::FieldType::String, "string", nullptr},   {db::FieldType::SmallInt, "i2", nullptr},
    {db::FieldType::Integer, "i4", nullptr},      {db::FieldType::LargeInt, "i8", nullptr},
    {db::FieldType::Float, "r8", nullptr},        {db::FieldType::Currency, "fixed", nullptr},
    {db::FieldType::Boolean, "boolean", nullptr}, {db::FieldType::Date, "date", nullptr},
    {db::FieldType::Time, "time", nullptr},       {db::FieldType::DateTime, "dateTime", nullptr},
    {db::FieldType::Memo, "bin.hex", "Text"},     {db::FieldType::Blob, "bin.hex", "Binary"},
};

std::string two(int v, int width = 2) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// 09:05:07 and 30 ms become "09:05:07030": no separator stands before the milliseconds, so they
// begin at position 8.
std::string timeText(TDateTime t) {
    int h, m, s, ms;
    t.decodeTime(h, m, s, ms);
    return two(h) + ":" + two(m) + ":" + two(s) + two(ms, 3);
}

std::string dateText(TDateTime t) { return two(t.year(), 4) + two(t.month()) + two(t.day()); }

// Checks lead bytes and their continuation bytes to tell UTF-8 from code page 1251: "Да" there is
// C4 E0, C4 announces two bytes, and E0 does not begin with the bits 10, so the text fails. Empty
// and plain ASCII texts pass.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += length;
    }
    return true;
}

// The type comes from the caller's column list, not from the value, so it agrees with the
// fieldtype written for that column.
std::string valueText(db::FieldType type, const db::Value& v) {
    switch (type) {
    case db::FieldType::Currency: return Currency::fromRaw(v.asScaled4()).toString();
    case db::FieldType::Boolean: return v.asFlag() ? "TRUE" : "FALSE";
    case db::FieldType::Date: return dateText(v.asDateTime());
    case db::FieldType::Time: return timeText(v.asDateTime());
    case db::FieldType::DateTime: return dateText(v.asDateTime()) + "T" + timeText(v.asDateTime());
    // Blob and memo values are Base64 in the packet, as the client datasets
    // of the class library write them.
    case db::FieldType::Blob: return qx::os::EncodeBase64(v.asBlob() ? *v.asBlob() : v.asString());
    case db::FieldType::Memo: return qx::os::EncodeBase64(v.asString());
    case db::FieldType::Float: {
        std::ostringstream s;
        // Seventeen significant digits bring the same double back: 0.1 is written as
        // 0.10000000000000001.
        s.precision(17);
        s << v.asNumber();
        return s.str();
    }
    default: return v.asString();
    }
}

// Reads exactly n digits from position at. A short text, a sign or a blank raises DataSetError;
// callers ask for four digits at most, so v cannot overflow.
int number(std::string_view s, std::size_t at, std::size_t n) {
    if (s.size() < at + n) throw db::DataSetError("Неверная дата в пакете: " + std::string(s));
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') throw db::DataSetError("Неверная дата в пакете: " + std::string(s));
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

TDateTime readDate(std::string_view s) { return TDateTime::fromDate(number(s, 0, 4), number(s, 4, 2), number(s, 6, 2)); }

// 30.12.1899 is day zero of TDateTime, so the result is the bare fraction of a day: "12:00:00"
// gives 0.5. The milliseconds are optional and count as 0 in a text under 11 characters.
double readTime(std::string_view s) {
    const int ms = s.size() >= 11 ? number(s, 8, 3) : 0;
    return TDateTime::fromDateTime(1899, 12, 30, number(s, 0, 2), number(s, 3, 2), number(s, 6, 2), ms).Value;
}

// The inverse of valueText for one attribute. std::stoll and std::stod throw kinds of
// std::logic_error on text without a number or out of range, which LoadDataPacket turns into an
// error naming the field.
db::Value readValue(db::FieldType type, std::string_view s) {
    switch (type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: return db::Value(static_cast<std::int64_t>(std::stoll(std::string(s))));
    case db::FieldType::Float: return db::Value(std::stod(std::string(s)));
    case db::FieldType::Currency: {
        std::optional<Currency> c = Currency::parse(s);
        if (!c) throw db::DataSetError("Неверное число в пакете: " + std::string(s));
        return db::Value(*c);
    }
    case db::FieldType::Boolean: return db::Value(s == "TRUE" || s == "true" || s == "1");
    case db::FieldType::Date: return db::Value::date(readDate(s), DatePart::Date);
    case db::FieldType::Time: return db::Value::date(TDateTime(readTime(s)), DatePart::Time);
    case db::FieldType::DateTime: {
        TDateTime d = readDate(s);
        // Position 9 lies past the eight date digits and the T: "20240305T12:00:00000" adds 0.5 to
        // the day. A date alone stands for midnight.
        if (s.size() > 9) d = TDateTime(d.Value + readTime(s.substr(9)));
        return db::Value(d);
    }
    // A hand-written packet may hold a memo's text as it stands.
    case db::FieldType::Blob: {
        std::optional<std::string> bytes = qx::os::DecodeBase64(s);
        return db::Value::blob(bytes ? std::move(*bytes) : std::string(s));
    }
    case db::FieldType::Memo: {
        std::optional<std::string> bytes = qx::os::DecodeBase64(s);
        if (!bytes) return db::Value(std::string(s));
        // Packets of the single-byte program hold their texts in code page 1251.
        return db::Value(validUtf8(*bytes) ? std::move(*bytes) : qx::os::cp1251ToUtf8(*bytes));
    }
    default: return db::Value(std::string(s));
    }
}

} // namespace data_packet

std::string DataPacketText(db::DataSet& DataSet) {
    using namespace data_packet;
    // A client dataset may hold only part of its rows so far; the loop over stored records would
    // leave the rest out of the packet.
    if (auto* cds = dynamic_cast<db::ClientDataSet*>(&DataSet)) cds->fetchAll();
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node packet = doc.append_child("DATAPACKET");
    packet.append_attribute("Version") = "2.0";
    pugi::xml_node meta = packet.append_child("METADATA");
    pugi::xml_node fields = meta.append_child("FIELDS");
    // Field index and the type its values are written in, for the fields that got a FIELD element;
    // the row loop follows this list, so elements and attributes agree.
    std::vector<std::pair<int, db::FieldType>> columns;
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        const db::Field& f = DataSet.field(i);
        if (f.kind() != db::FieldKind::Data) continue;
        pugi::xml_node x = fields.append_child("FIELD");
        x.append_attribute("attrname") = f.name().c_str();
        const TypeName* t = nullptr;
        for (const TypeName& n : typeNames)
            if (n.type == f.type()) t = &n;
        // A kind missing from the table is declared as a string, and columns records String for it
        // below, so its values go through asString.
        x.append_attribute("fieldtype") = t ? t->name : "string";
        if (t && t->subtype) x.append_attribute("SUBTYPE") = t->subtype;
        if (f.type() == db::FieldType::Currency) {
            x.append_attribute("DECIMALS") = 4;
            x.append_attribute("WIDTH") = 18;
        }
        if (f.type() == db::FieldType::String) x.append_attribute("WIDTH") = f.size() > 0 ? f.size() : 255;
        if (f.required()) x.append_attribute("required") = "true";
        columns.emplace_back(i, t ? f.type() : db::FieldType::String);
    }
    meta.append_child("PARAMS");
    pugi::xml_node rows = packet.append_child("ROWDATA");
    for (int r = 0; r < DataSet.storedRecordCount(); ++r) {
        pugi::xml_node row = rows.append_child("ROW");
        for (auto [i, type] : columns) {
            const db::Value& v = DataSet.storedValue(r, i);
            if (v.isEmpty()) continue;
            row.append_attribute(DataSet.field(i).name().c_str()) = valueText(type, v).c_str();
        }
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

void SaveDataPacketFile(db::DataSet& DataSet, const std::string& FileName) {
    using namespace data_packet;
    // The text is complete before the file is opened: opening truncates, so a failure while
    // building it leaves an existing file as it was.
    const std::string text = DataPacketText(DataSet);
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    if (!out) throw db::DataSetError("Не удается создать файл \"" + FileName + "\"");
    out << text;
    // close flushes the buffer, so a write that fails only then, as on a full disk, still shows in
    // the check after it.
    out.close();
    if (!out) throw db::DataSetError("Не удается записать файл \"" + FileName + "\"");
}

// Whatever can refuse the packet belongs before the close call, since from there on the old fields
// and records are gone.
void LoadDataPacket(db::ClientDataSet& DataSet, std::string_view Text, const qx::os::ReadLimits& Limits) {
    using namespace data_packet;
    // One budget serves the whole packet, so the cells add up over its rows: 20 fields and 1000
    // rows ask for 20000 values.
    qx::os::ReadBudget budget(Limits);
    limit([&] { budget.file(Text.size()); });
    pugi::xml_document doc;
    if (!doc.load_buffer(Text.data(), Text.size(), pugi::parse_default, pugi::encoding_auto))
        throw db::DataSetError("Файл не является пакетом данных");
    // A missing element gives an empty pugixml node whose children are empty too, so the chain
    // needs no check at each step.
    pugi::xml_node packet = doc.child("DATAPACKET");
    pugi::xml_node fields = packet.child("METADATA").child("FIELDS");
    if (!packet || !fields) throw db::DataSetError("Файл не является пакетом данных");
    std::vector<db::FieldDef> defs;
    // A row names its values by their fields: two fields of one name would
    // read one value twice.
    std::set<std::string> names;
    for (pugi::xml_node x : fields.children("FIELD")) {
        limit([&] { budget.cells(); });
        db::FieldDef d;
        d.name = x.attribute("attrname").as_string();
        if (!names.insert(d.name).second) throw db::DataSetError("Файл не является пакетом данных");
        const std::string type = x.attribute("fieldtype").as_string();
        const std::string subtype = x.attribute("SUBTYPE").as_string();
        d.type = db::FieldType::String;
        // The first match wins: bin.hex without a SUBTYPE becomes Memo, because that row stands
        // before the Blob row. A fieldtype that matches no row stays String.
        for (const TypeName& n : typeNames)
            if (type == n.name && (!n.subtype || subtype.empty() || subtype == n.subtype)) {
                d.type = n.type;
                break;
            }
        if (d.type == db::FieldType::String) d.size = x.attribute("WIDTH").as_int(255);
        d.required = x.attribute("required").as_bool();
        defs.push_back(std::move(d));
    }
    // Everything is read before the dataset changes, so a bad row leaves it as it was.
    std::vector<std::vector<db::Value>> rows;
    for (pugi::xml_node row : packet.child("ROWDATA").children("ROW")) {
        // A row of no attributes still makes a value of every field.
        limit([&] { budget.cells(defs.size()); });
        std::vector<db::Value> values;
        values.reserve(defs.size());
        for (const db::FieldDef& d : defs) {
            pugi::xml_attribute a = row.attribute(d.name.c_str());
            if (a) limit([&] { budget.text(std::strlen(a.value())); });
            try {
                // An absent attribute is a null, but one with empty text still goes to readValue,
                // so it is an error in an integer or float field.
                values.push_back(a ? readValue(d.type, a.value()) : db::Value::null());
            } catch (const std::logic_error&) {
                throw db::DataSetError("Неверное значение поля " + d.name + " в пакете: " + a.value());
            }
        }
        rows.push_back(std::move(values));
    }
    DataSet.close();
    DataSet.setSql({});
    DataSet.fieldDefs() = defs;
    DataSet.createDataSet();
    const bool logged = DataSet.logChanges();
    // Loaded rows are not edits: logging is off while they are appended, and the former setting
    // returns on success and on failure alike.
    DataSet.setLogChanges(false);
    try {
        for (const auto& values : rows) DataSet.appendRecord(values);
    } catch (...) {
        DataSet.setLogChanges(logged);
        throw;
    }
    DataSet.setLogChanges(logged);
    DataSet.first();
}

void LoadDataPacketFile(db::ClientDataSet& DataSet, const std::string& FileName, const qx::os::ReadLimits& Limits) {
    using namespace data_packet;
    std::ifstream in(FileName, std::ios::binary | std::ios::ate);
    if (!in) throw db::DataSetError("Не удается открыть файл \"" + FileName + "\"");
    // Refused before it is read whole.
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1 and counts as 0. This budget is a temporary: LoadDataPacket charges
    // the text actually read to its own, so the size is not counted twice.
    limit([&] { qx::os::ReadBudget(Limits).file(size > 0 ? static_cast<std::uint64_t>(size) : 0); });
    in.seekg(0);
    std::ostringstream s;
    s << in.rdbuf();
    LoadDataPacket(DataSet, s.str(), Limits);
}
