/*
 * Computes what a document's save needs: the amount to take off its sum for rounding, and the
 * lines and file name of its text copy. The functions keep no state and touch neither database nor
 * disk; results go back to the caller. Field names and values pass through DocTextCopyValue on
 * their way into a line, which keeps the pieces separable.
 */
#include "documents/forms/DocSaveRules.h"

#include "core/data/CommonUtil.h"

#include <cstdint>

namespace {

// The sum cut towards zero to a multiple of Ticks (money keeps four
// decimals, so the cut is exact).
Currency cutTo(Currency Summa, std::int64_t Ticks) { return Currency::fromRaw(Summa.raw() / Ticks * Ticks); }

} // namespace

Currency DocSumRoundingAmount(Currency Summa, int Option) {
    Currency step, rounded;
    switch (Option) {
    case 1:
        step = Currency::fromRaw(500);
        rounded = Currency::fromDouble(RoundToDigits(1, Summa.toDouble()));
        break;
    case 2:
        step = Currency::fromRaw(1000);
        rounded = cutTo(Summa, 1000);
        break;
    case 3:
        step = Currency::fromRaw(5000);
        rounded = Currency::fromDouble(RoundToDigits(0, Summa.toDouble()));
        break;
    case 4:
        step = Currency(1);
        rounded = cutTo(Summa, 10000);
        break;
    case 5:
        step = Currency(10);
        rounded = cutTo(Summa, 100000);
        break;
    default:
        return {};
    }
    // The second branch also serves negative sums, since cutTo goes towards zero: option 2 with
    // -12.37 gives -12.30, so 0.10 - 0.07 = 0.03 and -12.40 is left.
    return Summa >= rounded ? Summa - rounded : step - (rounded - Summa);
}

std::string DocTextCopyValue(std::string Value) {
    for (char& c : Value)
        if (c == ';' || c == '\r' || c == '\n') c = ' ';
    return Value;
}

std::string DocTextCopyHeaderLine(const TDocTextCopyHeader& H) {
    std::string line;
    auto add = [&line](const std::string& Name, const std::string& Value) {
        line += Name + "=" + DocTextCopyValue(Value) + ";";
    };
    add("Main.Id", H.IdOwner + "_" + std::to_string(H.Id));
    add("Main.NDoc", H.NDoc);
    add("Main.DateDoc", H.DateDoc);
    add("Main.SrokOpl", H.SrokOpl);
    add("Main.IdMoves", std::to_string(H.IdMoves));
    add("Main.IsNP", std::to_string(H.IsNP));
    add("Main.Prim", H.Prim);
    add("Main.CodeType1", H.CodeType1);
    add("Main.CodeType2", H.CodeType2);
    add("Main.CodeSpr1", H.CodeSpr1);
    add("Main.CodeSpr2", H.CodeSpr2);
    add("Main.IsInvoice", H.IsInvoice ? "1" : "0");
    for (const auto& [name, value] : H.MainFields) add("Main." + DocTextCopyValue(name), value);
    // The register the fields belong to travels as a value of the line: the
    // reading side sets it itself, no statement is carried in the file.
    if (H.IdReestrFieldsInDoc > 0) add("Main.IdReestrFieldsInDoc", std::to_string(H.IdReestrFieldsInDoc));
    return line;
}

std::string DocTextCopyTableLine(const std::string& Table, int IdDoc,
                                 const std::vector<std::pair<std::string, std::string>>& Fields) {
    // Cleaned once, because the name stands both in the head and before each field.
    const std::string t = DocTextCopyValue(Table);
    std::string line = "<TableName=" + t + ";UniqueKey=ID>;" + t + ".Id=" + std::to_string(IdDoc) + ";";
    for (const auto& [name, value] : Fields) line += t + "." + DocTextCopyValue(name) + "=" + DocTextCopyValue(value) + ";";
    return line;
}

std::string DocTextCopyFileName(const std::string& Folder, const std::string& Name) {
    std::string plain;
    for (char c : Name) plain += c == '/' || c == '\\' || c == ':' ? '_' : c;
    // Each pass shortens the text by one character, so the loop ends: "a...b" becomes "a_.b".
    for (size_t at = plain.find(".."); at != std::string::npos; at = plain.find("..")) plain.replace(at, 2, "_");
    size_t b = 0, e = plain.size();
    while (b < e && (plain[b] == ' ' || plain[b] == '.')) ++b;
    while (e > b && plain[e - 1] == ' ') --e;
    // A name of blanks alone, or a single dot, is empty by now and yields no file name.
    plain = plain.substr(b, e - b);
    if (plain.empty() || Folder.empty()) return {};
    std::string folder = Folder;
    if (folder.back() != '/') folder += '/';
    return folder + plain + ".TXT";
}
