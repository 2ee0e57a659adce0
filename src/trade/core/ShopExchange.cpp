// The exchange text file of the parallel write of references.

#include "trade/core/ExchangeText.h"
#include "trade/core/Shop.h"

#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/os/CodePage.h"

namespace {

// Appends Text escaped; a line of the exchange file is built in one string.
void appendEscaped(std::string_view Text, std::string& Out) {
    for (size_t i = 0; i < Text.size(); ++i) {
        switch (const char c = Text[i]) {
        case '\\': Out += "\\\\"; break;
        case ';': Out += "\\s"; break;
        case '\r': Out += "\\r"; break;
        case '\n': Out += "\\n"; break;
        case '<': Out += i == 0 ? "\\l" : "<"; break;
        default: Out += c;
        }
    }
}

} // namespace

std::string EscapeExchangeValue(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    appendEscaped(Text, out);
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

// Money as "0.00##": the four decimals of the amount without the zeros that
// end them, two kept at least.
void appendMoneyText(int64_t Raw, std::string& Out) {
    const uint64_t ticks = Raw < 0 ? 0 - static_cast<uint64_t>(Raw) : static_cast<uint64_t>(Raw);
    if (Raw < 0) Out += '-';
    Out += std::to_string(ticks / uint64_t(Currency::Scale));
    uint64_t fraction = ticks % uint64_t(Currency::Scale);
    char digits[4];
    for (int i = 3; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
    size_t kept = 4;
    while (kept > 2 && digits[kept - 1] == '0') --kept;
    Out += '.';
    Out.append(digits, kept);
}

// Appends the text of a field of the current record; false, with nothing
// appended, for blobs and memos. The value is read where the record keeps
// it, a text without a copy of it: a line is made for every saved record.
bool appendExchangeText(const qx::db::Field& f, std::string& Out) {
    using FT = qx::db::FieldType;
    const FT type = f.type();
    if (type == FT::Memo || type == FT::Blob) return false;
    const qx::db::Value& v = f.dataSet().currentValue(f.index());
    const bool null = v.isEmpty();
    switch (type) {
    case FT::SmallInt:
    case FT::Integer: Out += std::to_string(null ? 0 : v.asInt64()); break;
    case FT::LargeInt: Out += numberText(null ? "0" : std::to_string(v.asInt64())); break;
    case FT::Currency:
        appendMoneyText(null ? 0 : v.is<Currency>() ? v.get<Currency>().raw() : f.asCurrency(), Out);
        break;
    case FT::Float:
        Out += numberText(null ? "0" : roundedDecimalText(f.asFloat(), 6, RoundingRule::HalfAwayFromZero));
        break;
    case FT::String: {
        if (null) break;
        std::string_view text;
        if (f.dataSet().currentText(f.index(), text)) appendEscaped(text, Out);
        else appendEscaped(qx::db::valueText(v), Out);
        break;
    }
    case FT::Date:
    case FT::Time:
    case FT::DateTime: {
        if (null) break;
        const TDateTime t = v.asDateTime();
        if (DateOnly(t).Value == 0) break;
        Out += FormatDateTime(type == FT::Date ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss", t);
        break;
    }
    default: appendEscaped(qx::db::valueText(v), Out);
    }
    return true;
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
    // Every saved record asks for the name: the last one is kept with what
    // it was made of, unless it holds the date or the time.
    ExchangeFileName& kept = exchangeFileName_;
    const int user = currentUserId();
    if (!kept.Timed && kept.IdTypeSpr == IdTypeSpr && kept.User == user && kept.OwnerBase == IdOwnerBase &&
        kept.Table == TableName && kept.Formula == FormulaTXTFileName && kept.Computer == ComputerName) {
        FileName = kept.Name;
        return;
    }
    FileName = UpperCaseRus(FormulaTXTFileName);
    bool timed = false;
    const std::pair<const char*, std::function<std::string()>> parts[] = {
        {"[IDTYPESPR]", [&] { return std::to_string(IdTypeSpr); }},
        {"[TABLENAME]", [&] { return fileNamePart(TableName); }},
        {"[DATE]",
         [&] {
             timed = true;
             return FormatDateTime("yyyymmdd", TDateTime::now());
         }},
        {"[TIME]",
         [&] {
             timed = true;
             return FormatDateTime("hhnnss", TDateTime::now());
         }},
        {"[IDUSER]", [&] { return std::to_string(user); }},
        {"[IDOWNERBASE]", [&] { return std::to_string(IdOwnerBase); }},
        {"[COMPUTERNAME]", [&] { return fileNamePart(ComputerName); }},
    };
    for (const auto& [placeholder, text] : parts)
        if (FileName.find(placeholder) != std::string::npos) FileName = ReplaceAllText(FileName, placeholder, text());
    kept = {FormulaTXTFileName, std::string(TableName), ComputerName, FileName, IdTypeSpr, user, IdOwnerBase, timed};
}

void TShop::WriteRecordToFile(qx::db::DataSet* DataSet, std::string_view TableName, int IdTypeSpr) {
    constexpr const char* nothing = "WriteRecordToFile: Не найдено информации для записи в файл";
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
    std::string line;
    line.reserve(64 + size_t(DataSet->fieldCount()) * 32);
    line += "<TABLENAME=";
    line += TableName;
    line += ";UNIQUEKEY=ID>;";
    for (int i = 0; i < DataSet->fieldCount(); ++i) {
        const qx::db::Field& f = DataSet->field(i);
        const size_t at = line.size();
        line += TableName;
        line += '.';
        line += f.name();
        line += '=';
        if (appendExchangeText(f, line)) line += ';';
        else line.resize(at);
    }
    // The file is single-byte text with CR LF line ends.
    line += '\r';
    const std::string text = qx::os::utf8ToCp1251(line);
    const std::string path = PathToWriteDocInTXT + fileName;
    if (!AppendToLog(path, text)) ShowError("WriteRecordToFile: Не удалось записать в файл <" + path + ">");
}
