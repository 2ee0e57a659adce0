#include "exchange/ExchangeFile.h"

#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/StrProc.h"
#include "platform/os/CodePage.h"
#include "platform/os/Base64.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>

namespace fs = std::filesystem;

namespace {

bool startsWith(std::string_view S, std::string_view Prefix) { return S.substr(0, Prefix.size()) == Prefix; }
bool endsWith(std::string_view S, std::string_view Suffix) {
    return S.size() >= Suffix.size() && S.substr(S.size() - Suffix.size()) == Suffix;
}

std::string replaceAll(std::string S, std::string_view What, std::string_view With) {
    if (What.empty()) return S;
    std::string out;
    size_t from = 0;
    for (size_t at = S.find(What); at != std::string::npos; at = S.find(What, from)) {
        out.append(S, from, at - from);
        out += With;
        from = at + What.size();
    }
    out.append(S, from, std::string::npos);
    return out;
}

std::string removeBlanks(std::string_view S) {
    std::string out;
    for (char c : S)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

std::string nowText() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
    return buf;
}

// The lines of a text, at "\n" with a "\r" before it dropped.
std::vector<std::string_view> splitLines(std::string_view Text) {
    std::vector<std::string_view> lines;
    size_t from = 0;
    while (from < Text.size()) {
        size_t end = Text.find('\n', from);
        if (end == std::string_view::npos) end = Text.size();
        std::string_view line = Text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// The statement's name of the innermost tag of a stack entry, as its closing tag.
std::string closingOf(const std::string& Entry) {
    const size_t open = Entry.rfind('<');
    if (open == std::string::npos) return {};
    const std::string tag = Entry.substr(open);
    if (tag == "<?FASTSCRIPT>") return "</?>";
    return "</" + tag.substr(1);
}

struct RestaurantBlock {
    const char* Tag;
    const char* Parent;  // the entry the block opens in: "" at the top level
};

const RestaurantBlock restaurantBlocks[] = {
    {"<RESTAURANT_ACCOUNTS>", ""},
    {"<RESTAURANT_DOCS>", ""},
    {"<RESTAURANT_PRICES>", ""},
    {"<RESTAURANT_CALCS>", ""},
    {"<RESTAURANT_DOCPRICES>", ""},
    {"<RESTAURANT_ACCOUNTS_ADD>", "<RESTAURANT_ACCOUNTS>"},
    {"<RESTAURANT_ORDERS>", "<RESTAURANT_ACCOUNTS>"},
    {"<RESTAURANT_ACCOUNTADVANCES>", "<RESTAURANT_ACCOUNTS>"},
    {"<RESTAURANT_BALANCEPAYMENTS>", "<RESTAURANT_ACCOUNTS>"},
    {"<RESTAURANT_BALANCEACCOUNTS>", "<RESTAURANT_ACCOUNTS>"},
    {"<RESTAURANT_ACCOUNTPAYMENTS>", "<RESTAURANT_ACCOUNTS>"},
    {"<RESTAURANT_PRICESROWS>", "<RESTAURANT_PRICES>"},
    {"<RESTAURANT_CALCITEMS>", "<RESTAURANT_CALCS>"},
    {"<RESTAURANT_DOCPRICEROWS>", "<RESTAURANT_DOCPRICES>"},
};

bool isUpdateTable(std::string_view Table) {
    return Table == "MAIN" || Table == "DOCPRICE" || Table == "RESORTHEADER" || Table == "CHANGECENA_H" ||
           Table == "REVISION";
}

// Whether Path lies inside Folder, both made absolute and normal.
bool insideFolder(const fs::path& Path, const fs::path& Folder) {
    const fs::path p = Path.lexically_normal();
    fs::path f = Folder.lexically_normal();
    if (!f.has_filename()) f = f.parent_path();  // the trailing "/" of a folder
    auto fi = f.begin(), pi = p.begin();
    for (; fi != f.end(); ++fi, ++pi)
        if (pi == p.end() || *pi != *fi) return false;
    return pi != p.end();
}

} // namespace

bool LooksLikeUtf8(std::string_view B) {
    if (startsWith(B, "\xEF\xBB\xBF")) return true;
    size_t cyrillic = 0;
    for (size_t i = 0; i < B.size();) {
        const unsigned char c = static_cast<unsigned char>(B[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int more = c >= 0xF5 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
        if (more < 0 || i + more >= B.size()) return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(B[i + k]) & 0xC0) != 0x80) return false;
        if (c == 0xD0 || c == 0xD1) ++cyrillic;
        i += more + 1;
    }
    return cyrillic > 0;
}

bool TExchangeFile::Load(std::string_view Bytes) {
    Lines.clear();
    lineNumbers_.clear();
    Statements.clear();
    markerLine_ = 0;
    if (Bytes.size() > MaxFileBytes) {
        fail("Файл <" + FileName + "> больше допустимого размера файла обмена (" + std::to_string(MaxFileBytes) +
             " байт)");
        return false;
    }
    if (LooksLikeUtf8(Bytes)) {
        fail("Файл " + FileName + " записан в кодировке UTF-8; файл обмена должен быть в кодовой странице 1251 или 866");
        return false;
    }
    const std::vector<std::string_view> raw = splitLines(Bytes);
    for (size_t i = 0; i < raw.size() && i < 11; ++i) {
        const std::string t = Trim(raw[i]);
        if (t == "866" || t == "866;") markerLine_ = int(i) + 1;
    }
    Lines.reserve(raw.size());
    lineNumbers_.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (markerLine_ && Progress && i % 1000 == 0)
            Progress("Изменение кодовой страницы", "Изменение кодовой страницы. %D из %D", i, raw.size());
        if (markerLine_ && int(i) + 1 == markerLine_) continue;
        // The first line of a marked file stays in 1251: the marker only
        // speaks for the lines after it was read.
        Lines.push_back(markerLine_ && i > 0 ? qx::os::cp866ToUtf8(raw[i]) : qx::os::cp1251ToUtf8(raw[i]));
        lineNumbers_.push_back(int(i) + 1);
    }
    return true;
}

bool TExchangeFile::openReceipt(const std::string& Statement, const std::string& Upper, const CheckOptions& Options) {
    // Upper-casing keeps every character's length, so the pairs are cut from
    // the statement as written: names of files and programs keep their case.
    const size_t from = std::string_view("<SEND DATEIMPORT ").size();
    const size_t last = Upper.rfind('>');
    const std::string params = Statement.substr(from, last > from ? last - from : 0);
    std::string file, header, transport;
    size_t at = 0;
    while (at <= params.size()) {
        size_t end = params.find(';', at);
        if (end == std::string::npos) end = params.size();
        const std::string item = params.substr(at, end - at);
        at = end + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = UpperCaseRus(Trim(item.substr(0, eq)));
        const std::string value = Trim(item.substr(eq + 1));
        if (name == "FILENAME") file = value;
        else if (name == "HEADER") header = UpperCaseRus(value);
        else if (name == "TRANSPORT") transport = value;
    }
    if (file.empty() || header.empty() || transport.empty()) return false;
    const fs::path folder = fs::absolute(
        Options.ReceiptDirectory.empty() ? fs::temp_directory_path() : fs::path(Options.ReceiptDirectory));
    const fs::path given(replaceAll(file, "\\", "/"));
    bool dots = false;
    for (const fs::path& part : given)
        if (part == "..") dots = true;
    const fs::path target = given.is_absolute() ? given : folder / given;
    if (dots || !given.has_filename() || !insideFolder(target, folder)) {
        fail("Имя файла квитанции " + file + " указывает вне каталога квитанций");
        return false;
    }
    TExchangeReceipt r;
    r.FileName = target.lexically_normal().string();
    const std::string now = Options.Now.empty() ? nowText() : Options.Now;
    header = ReplaceWholeWord("%DATE", header, now);
    header = ReplaceWholeWord("%FILENAME", header, FileName);
    header = ReplaceWholeWord("%FILIALNAME", header, Options.FilialName);
    transport = ReplaceWholeWord("%FILENAME", transport, FileName);
    transport = ReplaceWholeWord("%SENDFILENAME", transport, r.FileName);
    r.Transport = transport;
    r.Lines.push_back(header);
    Receipts.push_back(std::move(r));
    return true;
}

bool TExchangeFile::CheckStructure(const CheckOptions& Options) {
    Statements.clear();
    Receipts.clear();
    IdOwnerBaseFrom = 0;
    std::vector<TExchangeStatement> out;
    out.reserve(Lines.size());
    std::vector<std::string> stack;
    int updates = 0, sqls = 0, transactions = 0, sends = 0;
    std::string term;
    bool inBody = false;
    auto top = [&]() -> const std::string& {
        static const std::string none;
        return stack.empty() ? none : stack.back();
    };
    auto push = [&](const std::string& Tag) { stack.push_back(top() + Tag); };

    for (size_t i = 0; i < Lines.size(); ++i) {
        if (Progress && i % 1000 == 0) Progress("Проверка структуры файла", " ", i, Lines.size());
        std::string statement;
        int lineNo = lineNumbers_[i];
        if (term.empty()) {
            const std::string trimmed = Trim(Lines[i]);
            const std::string upper = UpperCaseRus(trimmed);
            if (startsWith(upper, "SET TERM")) {
                term = Trim(upper.substr(8));
                out.push_back({{}, lineNo});
                continue;
            }
            statement = trimmed;
        } else {
            // The statement runs to the first line that holds the terminator.
            const std::string termUpper = UpperCaseRus(term);
            for (; i < Lines.size(); ++i) {
                std::string line = Trim(Lines[i]);
                std::string upper = UpperCaseRus(line);
                lineNo = lineNumbers_[i];
                if (startsWith(upper, "<BODY")) inBody = true;
                if (!inBody) {
                    line = replaceAll(replaceAll(line, ";  ", ";"), "; ", ";");
                    upper = UpperCaseRus(line);
                }
                if (startsWith(upper, "</BODY")) inBody = false;
                const bool ends = line.find(term) != std::string::npos;
                if (ends) {
                    std::string kept;
                    size_t from = 0;
                    for (size_t at = upper.find(termUpper); at != std::string::npos; at = upper.find(termUpper, from)) {
                        kept.append(line, from, at - from);
                        from = at + termUpper.size();
                    }
                    kept.append(line, from, std::string::npos);
                    line = std::move(kept);
                }
                statement += line;
                if (ends) break;
            }
            statement = Trim(statement);
        }
        const std::string upper = UpperCaseRus(statement);
        const std::string E = "Ошибка при обработке оператора " + upper + " (строка " + std::to_string(lineNo) + "): ";
        bool keep = true;
        auto failed = [&](const std::string& Message) {
            if (!Message.empty()) fail(Message);
            return false;
        };
        if (startsWith(upper, "REM ")) {
            keep = false;
        } else if (startsWith(upper, "PRIMTOBLOB=")) {
            ProtocolCaption = statement.substr(11);
            keep = false;
        } else if (startsWith(upper, "<")) {
            // The tag rules, in their order; a rule that matches decides.
            bool decided = false;
            if (upper == "<?FASTSCRIPT>") {
                if (stack.size() >= MaxNesting) return failed(E + "Слишком глубокая вложенность тэгов");
                push("<?FASTSCRIPT>");
                decided = true;
            } else if (upper == "</?>" && endsWith(top(), "<?FASTSCRIPT>")) {
                stack.pop_back();
                decided = true;
            } else if (startsWith(upper, "<FOR IDOWNERBASE") && endsWith(upper, ">")) {
                const std::string flat = removeBlanks(upper);
                const size_t eq = flat.find('=');
                const std::string list =
                    eq == std::string::npos ? std::string() : flat.substr(eq + 1, flat.size() - eq - 2);
                if (!IdInCommaList(Options.LocalBase, list))
                    return failed("Файл предназначен для другого филиала (" + upper + ")");
                keep = false;
                decided = true;
            } else if (startsWith(upper, "<COMMONSPR.UNIQUEKEY=")) {
                decided = true;
            }
            if (!decided) {
                for (const RestaurantBlock& b : restaurantBlocks) {
                    const std::string tag = b.Tag;
                    const std::string closing = "</" + tag.substr(1);
                    const std::string path = std::string(b.Parent) + tag;
                    if (startsWith(upper, tag) && top() == b.Parent) {
                        push(tag);
                        decided = true;
                    } else if (upper == closing && top() == path) {
                        stack.pop_back();
                        decided = true;
                    }
                    if (decided) break;
                }
            }
            if (decided) {
            } else if (startsWith(upper, "<FROM IDOWNERBASE")) {
                if (IdOwnerBaseFrom > 0)
                    return failed("Ошибка при разборе тэга <FROM IDOWNERBASE=XXX>. Повторное использование оператора");
                const std::string flat = removeBlanks(upper);
                const std::string rest = replaceAll(replaceAll(flat, "<FROMIDOWNERBASE=", ""), ">", "");
                const int id = StrToIntSafe(rest);
                if (id > 0 && flat != "<FROMIDOWNERBASE=" + std::to_string(id) + ">")
                    return failed("Ошибка при разборе тэга <FROM IDOWNERBASE=XXX>. Строка " + upper);
                IdOwnerBaseFrom = id > 0 ? id : 0;
                keep = false;
            } else if ((startsWith(upper, "<IMPORT_FLAGS>") && endsWith(upper, "</IMPORT_FLAGS>")) ||
                       ((startsWith(upper, "<CREATE CACHE OF ") || startsWith(upper, "<CLEAR CACHE OF ")) &&
                        endsWith(upper, ">")) ||
                       startsWith(upper, "<TABLENAME=") || startsWith(upper, "<DELETESUPERFLOUSRECORDS") ||
                       startsWith(upper, "<DELETERECORDS") || startsWith(upper, "<DELETEPLATBYDOC>")) {
            } else if (startsWith(upper, "<BATCH>")) {
                keep = false;
            } else if (upper == "</UPDATE>" || upper == "</SQL>" || upper == "</IF>" || upper == "</TRANSACTION>" ||
                       upper == "</SEND DATEIMPORT>" || upper == "</?>") {
                const std::string opening = upper == "</?>" ? "<?FASTSCRIPT>" : "<" + upper.substr(2);
                if (stack.empty()) return failed(E + "Нет открытого тэга для " + upper);
                if (!endsWith(top(), opening)) return failed(E + "Ожидалось " + closingOf(top()));
                stack.pop_back();
                if (opening == "<UPDATE>") --updates;
                else if (opening == "<SQL>") --sqls;
                else if (opening == "<TRANSACTION>") --transactions;
                else if (opening == "<SEND DATEIMPORT>") --sends;
            } else if (startsWith(upper, "<IF>")) {
                if (stack.size() >= MaxNesting) return failed(E + "Слишком глубокая вложенность тэгов");
                const std::string condition = Trim(upper.substr(4));
                if (Options.RegisterCondition && !Options.RegisterCondition(condition)) return failed({});
                push("<IF>");
            } else if (startsWith(upper, "<UPDATE ") && endsWith(upper, ">")) {
                if (updates > 0) return failed(E + "Вложенные тэги <UPDATE> запрещены");
                const std::string table = Trim(upper.substr(8, upper.size() - 9));
                if (table.empty()) return failed(E + "Не удается прочитать имя таблицы для обновления");
                if (!isUpdateTable(table)) return failed(E + "Недопустимое имя таблицы для обновления (" + table + ")");
                push("<UPDATE>");
                ++updates;
            } else if (startsWith(upper, "<SEND DATEIMPORT ") && endsWith(upper, ">")) {
                if (sends > 0) return failed(E + "Вложенные тэги <SEND DATEIMPORT> запрещены");
                if (!openReceipt(statement, upper, Options))
                    return failed("Ошибка в структуре тэга SEND: " + upper + " (строка " + std::to_string(lineNo) + ")");
                push("<SEND DATEIMPORT>");
                ++sends;
            } else if (upper == "<TRANSACTION>") {
                if (transactions > 0) return failed(E + "Вложенные тэги <TRANSACTION> запрещены");
                push("<TRANSACTION>");
                ++transactions;
            } else if (upper == "<SQL>") {
                if (sqls > 0) return failed(E + "Вложенные тэги <SQL> запрещены");
                push("<SQL>");
                ++sqls;
            } else {
                return failed(E + "Не удается определить тип оператора");
            }
        }
        out.push_back({keep ? replaceAll(statement, "; ", ";") : std::string(), lineNo});
    }
    if (!stack.empty()) {
        fail("Ошибка в структуре файла: Остались незакрытые тэги: ");
        for (const std::string& entry : stack) fail(entry);
        return false;
    }
    Statements = std::move(out);
    return true;
}

void TExchangeReceipts::AddReceiptLine(const std::string& TableName, const std::string& Id, std::string KeyText,
                                       bool InTransaction, const std::string& Now) {
    if (ReceiptIndex <= 0 || ReceiptIndex > int(Receipts.size()) || KeyText.empty()) return;
    if (KeyText.back() != ';') KeyText += ';';
    Receipts[ReceiptIndex - 1].Lines.push_back(std::string(InTransaction ? "<TRANSACTION>;" : "") + TableName + "_" +
                                               Id + ";" + KeyText + TableName + ".DateImport=" +
                                               (Now.empty() ? nowText() : Now) + ";");
}

void TExchangeReceipts::ConfirmReceiptLines() {
    for (TExchangeReceipt& r : Receipts)
        for (std::string& line : r.Lines)
            if (startsWith(line, "<TRANSACTION>;")) line.erase(0, std::string_view("<TRANSACTION>;").size());
}

void TExchangeReceipts::FilterForSending(const std::map<std::string, int>& DocRowErrors,
                                         const std::map<std::string, int>& DocRowCounts) {
    auto get = [](const std::map<std::string, int>& M, const std::string& Key) {
        const auto it = M.find(Key);
        return it == M.end() ? std::optional<int>() : std::optional<int>(it->second);
    };
    for (size_t r = Receipts.size(); r-- > 0;) {
        std::vector<std::string>& lines = Receipts[r].Lines;
        for (size_t i = lines.size(); i-- > 1;) {
            std::string& line = lines[i];
            bool drop = startsWith(line, "<TRANSACTION>;");
            const size_t semi = line.find(';');
            const std::string key = UpperCaseRus(line.substr(0, semi));
            const size_t under = key.rfind('_');
            const std::string table = under == std::string::npos ? key : key.substr(0, under);
            if (!drop) drop = get(DocRowErrors, key).value_or(0) >= 1;
            if (!drop && isUpdateTable(table)) {
                const auto written = get(DocRowCounts, key), announced = get(DocRowCounts, key + "_DEFINE");
                if (written || announced) drop = written.value_or(0) != announced.value_or(0);
            }
            if (drop) lines.erase(lines.begin() + long(i));
            else line.erase(0, semi == std::string::npos ? line.size() : semi + 1);
        }
        if (lines.size() <= 1) Receipts.erase(Receipts.begin() + long(r));
    }
}

std::vector<std::string> FormatReceipt(const std::vector<std::string>& Lines) {
    std::vector<std::string> out;
    if (Lines.empty()) return out;
    out.push_back("REM " + Lines[0]);
    std::string group;
    for (size_t i = 1; i < Lines.size(); ++i) {
        const std::string upper = UpperCaseRus(Lines[i]);
        const std::string table = upper.substr(0, upper.find('.'));
        if (table != group) {
            if (isUpdateTable(group)) out.push_back("</UPDATE>");
            if (isUpdateTable(table)) out.push_back("<UPDATE " + table + ">");
            group = table;
        }
        out.push_back(Lines[i]);
    }
    if (isUpdateTable(group)) out.push_back("</UPDATE>");
    return out;
}

std::string FilterUpdateBlockItems(const std::string& Line, const std::string& UpdateTable,
                                   std::vector<std::string>& Protocol) {
    std::string out;
    size_t at = 0;
    while (at < Line.size()) {
        size_t end = Line.find(';', at);
        if (end == std::string::npos) end = Line.size();
        const std::string item = Line.substr(at, end - at);
        at = end + 1;
        const std::string name = UpperCaseRus(Trim(item.substr(0, item.find('='))));
        const size_t dot = name.find('.');
        if (dot == std::string::npos || dot == 0) continue;
        const std::string table = name.substr(0, dot);
        if (table == UpdateTable) {
            out += item + ";";
        } else {
            Protocol.push_back("***** Внутри тэга на обновление " + UpdateTable +
                               " недопустимо передавать информацию о других таблицах: " + table);
            Protocol.push_back("      Строка " + UpperCaseRus(Line));
        }
    }
    return out;
}

void ReadBodies(const std::string& Text, const std::string& Table, std::vector<TExchangeBody>& Bodies,
                std::vector<std::string>& Protocol) {
    const std::string T = UpperCaseRus(Table);
    const std::string U = UpperCaseRus(Text);  // the same length as Text
    const std::string open = "<BODY " + T + ".", close = "</BODY " + T + ".";
    size_t pos = U.find(open);
    if (pos == std::string::npos) return;
    FreeListObjects(Bodies);
    // Every closing tag of the table by its column, so that a body whose
    // closing tag is missing costs no second pass over the text.
    std::map<std::string, std::vector<size_t>> closings;
    for (size_t c = U.find(close); c != std::string::npos; c = U.find(close, c + 1)) {
        const size_t gt = U.find('>', c + close.size());
        if (gt == std::string::npos) break;
        closings[U.substr(c + close.size(), gt - c - close.size())].push_back(c);
    }
    while (pos != std::string::npos) {
        const size_t nameAt = pos + open.size();
        const size_t gt = U.find('>', nameAt);
        const std::string column = Text.substr(nameAt, gt == std::string::npos ? std::string::npos : gt - nameAt);
        const std::string closeTag = close + UpperCaseRus(column) + ">";
        size_t found = std::string::npos;
        if (gt != std::string::npos) {
            const auto it = closings.find(UpperCaseRus(column));
            if (it != closings.end())
                for (auto p = std::lower_bound(it->second.begin(), it->second.end(), gt + 1); p != it->second.end(); ++p) {
                    found = *p;
                    break;
                }
        }
        if (found != std::string::npos) {
            if (!column.empty())
                Bodies.push_back({column, qx::os::DecodeBase64Lenient(std::string_view(Text).substr(gt + 1, found - gt - 1))});
            pos = U.find(open, found + closeTag.size());
        } else {
            Protocol.push_back("***** Ошибка при обработке BLOB поля <" + T + "." + column +
                               ">. нет завершающего тега </BODY ..");
            // A text of many broken bodies would repeat itself in every line.
            Protocol.push_back("      строка: " + (Text.size() > 4096 ? Text.substr(0, 4096) + "..." : Text));
            pos = U.find(open, pos + 1);
        }
    }
}

void FreeListObjects(std::vector<TExchangeBody>& Bodies) { Bodies.clear(); }

double ExchangeNumberOf(std::string_view Text) {
    double v = 0;
    return ParseExchangeNumber(Text, v) ? v : StrToFloatSafe(Text);
}

bool ParseExchangeNumber(std::string_view Text, double& Value) {
    const std::string t = Trim(Text);
    size_t i = 0;
    std::string plain;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) plain += t[i++] == '-' ? "-" : "";
    int before = 0, after = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            (point ? after : before) += 1;
            plain += c;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            plain += '.';
        } else {
            return false;
        }
    }
    if (before + after == 0 || before > 18) return false;
    Value = std::strtod(plain.c_str(), nullptr);
    return std::isfinite(Value);
}

bool ParseExchangeInteger(std::string_view Text, int64_t& Value, bool* TooLarge) {
    if (TooLarge) *TooLarge = false;
    const std::string t = Trim(Text);
    size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const size_t first = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const size_t last = i;
    if (last == first) return false;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        for (++i; i < t.size(); ++i)
            if (t[i] != '0') return false;
    }
    if (i != t.size()) return false;
    // Digits are summed as a negative number: its range holds the
    // smallest 64-bit value too.
    int64_t v = 0;
    for (size_t k = first; k < last; ++k) {
        const int digit = t[k] - '0';
        if (v < (std::numeric_limits<int64_t>::min() + digit) / 10) {
            if (TooLarge) *TooLarge = true;
            return false;
        }
        v = v * 10 - digit;
    }
    if (!negative && v == std::numeric_limits<int64_t>::min()) {
        if (TooLarge) *TooLarge = true;
        return false;
    }
    Value = negative ? v : -v;
    return true;
}

std::vector<std::pair<std::string, std::string>> SplitExchangeItems(std::string_view Statement) {
    std::vector<std::pair<std::string, std::string>> items;
    size_t at = 0;
    while (at < Statement.size()) {
        size_t end = Statement.find(';', at);
        if (end == std::string_view::npos) end = Statement.size();
        const std::string_view item = Statement.substr(at, end - at);
        at = end + 1;
        if (Trim(item).empty()) continue;
        const size_t eq = item.find('=');
        items.emplace_back(UpperCaseRus(Trim(item.substr(0, eq))),
                           eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1)));
    }
    return items;
}
