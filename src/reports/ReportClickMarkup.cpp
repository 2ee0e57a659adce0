/*
 * Turns the text a template carries on an object into plain fields that say what a click should
 * do. ClickMarkupLines picks the source text, ParseClickMarkup reads its lines in angle brackets,
 * and ParseShowReportTag reads the semicolon form. Both parsers lean on numberOr and argumentOf,
 * which answer text they cannot use with a default instead of raising. Nothing here opens a report
 * or runs a script, and no state is kept between calls.
 */
#include "reports/ReportClickMarkup.h"

#include "core/data/StrProc.h"
#include "core/report/ReportObjects.h"

#include <cstdlib>

namespace {

// Empty pieces are kept, so "a;;b" gives three and an empty text gives one empty line. A '\r' at
// the end of a piece is dropped, which lets Windows line ends through.
std::vector<std::string> splitLines(std::string_view text, char sep) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(sep, from);
        std::string line(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    return lines;
}

// A whole number, or `otherwise`.
int numberOr(const std::string& text, int otherwise) {
    const std::string t = Trim(text);
    if (t.empty()) return otherwise;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // The whole text has to be used up: "15" gives 15, "15a" gives `otherwise`.
    return end && *end == 0 ? int(v) : otherwise;
}

// The text of a command from its `from`th character (0-based) to the one
// before the last: "NEWREPORTBYID(15)" from 14 gives "15".
std::string argumentOf(const std::string& command, size_t from) {
    // A command cut short, such as "NEWREPORTBYID" with its 13 characters, gives an empty text
    // instead of a substr past the end.
    if (command.size() < from + 1) return {};
    return command.substr(from, command.size() - from - 1);
}

} // namespace

TReportClickMarkup ParseClickMarkup(const std::vector<std::string>& Lines) {
    TReportClickMarkup m;
    for (const std::string& raw : Lines) {
        const std::string line = Trim(raw);
        if (line.size() < 2 || line.front() != '<' || line.back() != '>') continue;
        // A "=" is looked for first, so such a line is not tried as a command. NEWREPORT names a
        // file; other names that are not empty become variables.
        if (const size_t eq = line.find('='); eq != std::string::npos) {
            const std::string name = Trim(line.substr(1, eq - 1));
            const size_t close = line.find('>', eq);
            const std::string value = line.substr(eq + 1, close - eq - 1);
            if (UpperCaseRus(name) == "NEWREPORT") m.NewReportFile = Trim(value);
            else if (!name.empty()) m.Variables.emplace_back(name, value);
            continue;
        }
        // The command is upper-cased whole, so a script name comes out in capitals too: 'abc'
        // gives ABC.
        const std::string command = UpperCaseRus(line.substr(1, line.size() - 2));
        if (command.find("NEWREPORTBYID") != std::string::npos) {
            // 14 is the length of "NEWREPORTBYID(", so the command has to start right after the
            // "<".
            m.ReportId = numberOr(argumentOf(command, 14), -1);
        } else if (command.find("RUNSCRIPTBYID") != std::string::npos) {
            m.ScriptId = numberOr(argumentOf(command, 14), -1);
        } else if (command.find("RUNSCRIPT(") != std::string::npos) {
            std::string name = argumentOf(command, 10);
            if (!name.empty() && name.front() == '\'') name.erase(0, 1);
            if (!name.empty() && name.back() == '\'') name.pop_back();
            m.ScriptName = name;
        }
    }
    return m;
}

std::vector<std::string> ClickMarkupLines(const qx::report::TfrView& Object) {
    if (!Object.TagStr.empty()) return splitLines(Object.TagStr, '\n');
    return Object.Memo;
}

bool ClickMarkupShowsHand(const qx::report::TfrView& Object) {
    if (!Object.TagStr.empty()) return Object.TagStr.find('<') != std::string::npos;
    // In a memo the hand shows for markup from the third line on; a click
    // reads every line.
    for (size_t i = 2; i < Object.Memo.size(); ++i) {
        const std::string line = Trim(Object.Memo[i]);
        if (!line.empty() && line.front() == '<') return true;
    }
    return false;
}

TShowReportTag ParseShowReportTag(std::string_view TagStr) {
    TShowReportTag tag;
    if (UpperCaseRus(TagStr).find("SHOWREPORT") == std::string::npos) return tag;
    const std::vector<std::string> parts = splitLines(TagStr, ';');
    int id = 0;
    for (const std::string& part : parts)
        if (part.find("SHOWREPORT") != std::string::npos)
            id = numberOr(argumentOf(Trim(part), 11), 0);
    // No number, or one below 1, returns the tag empty, without its variables.
    if (id <= 0) return tag;
    tag.ReportId = id;
    for (const std::string& part : parts) {
        if (part.find("SHOWREPORT") != std::string::npos) continue;
        const size_t eq = part.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = Trim(part.substr(0, eq));
        if (!name.empty()) tag.Variables.emplace_back(name, Trim(part.substr(eq + 1)));
    }
    return tag;
}
