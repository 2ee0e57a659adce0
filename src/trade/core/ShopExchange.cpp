// The exchange text file of the parallel write of references.

#include "trade/core/ExchangeText.h"
#include "trade/core/Shop.h"

#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/os/CodePage.h"

std::string EscapeExchangeValue(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        switch (const char c = Text[i]) {
        case '\\': out += "\\\\"; break;
        case ';': out += "\\s"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '<': out += i == 0 ? "\\l" : "<"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UnescapeExchangeValue(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\\' || i + 1 == Text.size()) {
            out += Text[i];
            continue;
        }
        switch (Text[i + 1]) {
        case '\\': out += '\\'; break;
        case 's': out += ';'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'l': out += '<'; break;
        default: out += Text.substr(i, 2);
        }
        ++i;
    }
    return out;
}

namespace {

// "0.00####": two to six decimals.
std::string numberText(std::string digits) {
    size_t dot = digits.find('.');
    if (dot == std::string::npos) {
        digits += ".";
        dot = digits.size() - 1;
    }
    while (digits.size() - dot - 1 < 2) digits += "0";
    return digits;
}

// The text of a field of the current record; nothing for blobs and memos.
std::optional<std::string> exchangeText(const qx::db::Field& f) {
    using FT = qx::db::FieldType;
    switch (f.type()) {
    case FT::Memo:
    case FT::Blob: return std::nullopt;
    case FT::SmallInt:
    case FT::Integer: return std::to_string(f.isNull() ? 0 : f.value().asInt64());
    case FT::LargeInt: return numberText(f.isNull() ? "0" : std::to_string(f.value().asInt64()));
    case FT::Currency:
        return numberText(f.isNull() ? "0" : Currency::fromRaw(f.asCurrency()).toString());
    case FT::Float:
        return numberText(f.isNull() ? "0" : roundedDecimalText(f.asFloat(), 6, RoundingRule::HalfAwayFromZero));
    case FT::String: return EscapeExchangeValue(f.isNull() ? "" : f.asString());
    case FT::Date:
    case FT::Time:
    case FT::DateTime: {
        if (f.isNull()) return std::string();
        const TDateTime t = f.value().asDateTime();
        if (DateOnly(t).Value == 0) return std::string();
        return FormatDateTime(f.type() == FT::Date ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss", t);
    }
    default: return EscapeExchangeValue(f.asString());
    }
}

// A value put into a file name names no folder.
std::string fileNamePart(std::string_view Text) {
    std::string out(Text);
    for (char& c : out)
        if (c == '/' || c == '\\') c = '_';
    return out;
}

} // namespace

void TShop::GetExchangeFileName(std::string_view TableName, int IdTypeSpr, std::string& FileName) {
    FileName.clear();
    if (FormulaTXTFileName.empty()) return;
    FileName = UpperCaseRus(FormulaTXTFileName);
    const std::pair<const char*, std::function<std::string()>> parts[] = {
        {"[IDTYPESPR]", [&] { return std::to_string(IdTypeSpr); }},
        {"[TABLENAME]", [&] { return fileNamePart(TableName); }},
        {"[DATE]", [] { return FormatDateTime("yyyymmdd", TDateTime::now()); }},
        {"[TIME]", [] { return FormatDateTime("hhnnss", TDateTime::now()); }},
        {"[IDUSER]", [&] { return std::to_string(currentUserId()); }},
        {"[IDOWNERBASE]", [&] { return std::to_string(IdOwnerBase); }},
        {"[COMPUTERNAME]", [&] { return fileNamePart(ComputerName); }},
    };
    for (const auto& [placeholder, text] : parts)
        if (FileName.find(placeholder) != std::string::npos) FileName = ReplaceAllText(FileName, placeholder, text());
}

void TShop::WriteRecordToFile(qx::db::DataSet* DataSet, std::string_view TableName, int IdTypeSpr) {
    const std::string nothing = "WriteRecordToFile: Не найдено информации для записи в файл";
    if (!DataSet || !DataSet->active() || DataSet->eof()) {
        ShowError(nothing);
        return;
    }
    const qx::db::Field& id = DataSet->fieldByName("Id");
    if (id.isNull() || id.value().asInt64() == 0) {
        ShowError(nothing);
        return;
    }
    if (PathToWriteDocInTXT.empty()) {
        ShowError("WriteRecordToFile: Не задан путь к файлу для записи");
        return;
    }
    if (FormulaTXTFileName.empty()) {
        ShowError("WriteRecordToFile: Не задано имя файла для записи");
        return;
    }
    std::string fileName;
    GetExchangeFileName(TableName, IdTypeSpr, fileName);
    const std::string table(TableName);
    std::string line = "<TABLENAME=" + table + ";UNIQUEKEY=ID>;";
    for (int i = 0; i < DataSet->fieldCount(); ++i) {
        const qx::db::Field& f = DataSet->field(i);
        if (const std::optional<std::string> text = exchangeText(f)) line += table + "." + f.name() + "=" + *text + ";";
    }
    // The file is single-byte text with CR LF line ends.
    const std::string path = PathToWriteDocInTXT + fileName;
    if (!AppendToLog(path, qx::os::utf8ToCp1251(line) + "\r"))
        ShowError("WriteRecordToFile: Не удалось записать в файл <" + path + ">");
}
