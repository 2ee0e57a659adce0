#include "reports/ReportBatchCommands.h"

#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/report/Report.h"
#include "platform/os/Paths.h"
#include "platform/os/Pattern.h"
#include "platform/os/TextCase.h"
#include "script/library/ExternalPrograms.h"
#include "trade/core/Shop.h"

#include <string>
#include <vector>

namespace {

constexpr std::string_view kMark = "<BATCH>";

// Positions are found in the Latin upper case, which keeps every byte where
// it is.
size_t countMarks(const std::string& Text) {
    const std::string upper = qx::os::upperLatin(Text);
    size_t n = 0;
    for (size_t p = upper.find(kMark); p != std::string::npos; p = upper.find(kMark, p + kMark.size())) ++n;
    return n;
}

void removeMarks(std::string& Line) {
    for (const std::string_view tag : {std::string_view("</BATCH>"), kMark})
        for (size_t p; (p = qx::os::upperLatin(Line).find(tag)) != std::string::npos;) Line.erase(p, tag.size());
}

// A template line in its parts: the template's own text and the "[...]"
// expressions between.
struct Part {
    bool expression = false;
    std::string text;
};

std::vector<Part> partsOf(const std::string& Line) {
    std::vector<Part> parts;
    int depth = 0;
    std::string current;
    for (const char c : Line) {
        if (c == '[') {
            if (depth == 0) {
                if (!current.empty()) parts.push_back({false, current});
                current.clear();
            }
            ++depth;
            continue;
        }
        if (c == ']' && depth > 0) {
            if (--depth == 0) {
                parts.push_back({true, current});
                current.clear();
            }
            continue;
        }
        current += c;
    }
    if (!current.empty()) parts.push_back({depth > 0, current});
    return parts;
}

std::string literalText(const std::string& Line) {
    std::string out;
    for (const Part& p : partsOf(Line))
        if (!p.expression) out += p.text;
    return out;
}

// A printed line that is this template line: its own text as it stands and,
// where an expression was, any value without a mark. A value runs over
// characters other than "<" and over each "<" that starts no mark, so that a
// value of a million characters costs one step of backtracking per "<"
// rather than per character.
qx::os::Pattern patternOf(const std::string& Line) {
    std::string re;
    for (const Part& p : partsOf(Trim(Line)))
        re += p.expression ? std::string(R"(([^<]*(?:<(?!BATCH>)[^<]*)*))") : qx::os::Pattern::Quote(p.text);
    return qx::os::Pattern(re, {.IgnoreCase = true});
}

// A line the pattern cannot be checked against within its bound, or that
// the template's text does not compile into, is taken for a printed value.
bool fromTemplate(const std::vector<qx::os::Pattern>& CommandLines, const std::string& Line) {
    for (const qx::os::Pattern& p : CommandLines) {
        try {
            if (p.MatchesWhole(Line)) return true;
        } catch (const qx::os::PatternError&) {
            // Too long to decide: the marks go, the line stays text.
        }
    }
    return false;
}

std::vector<std::string> splitLines(const std::string& Text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl; (nl = Text.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(Text.substr(from, nl - from));
    lines.push_back(Text.substr(from));
    return lines;
}

} // namespace

std::vector<std::string> BatchPrograms() {
    std::vector<std::string> listed;
    if (!MainShop || !MainShop->csCommonSetting) return listed;
    std::vector<std::string> lines;
    MainShop->csCommonSetting->ReadMemo("ОТЧЕТЫ", "BatchPrograms", lines,
                                        "Программы, запускаемые командами отчетов (полные пути, по одному в строке)");
    for (const std::string& l : lines)
        if (!Trim(l).empty()) listed.push_back(Trim(l));
    return listed;
}

std::optional<std::string> ListedBatchProgram(const std::string& Command, const std::vector<std::string>& Listed) {
    const std::string command = qx::os::toNativePath(Trim(Command));
    if (command.empty() || command[0] != '/') return std::nullopt;
    for (const std::string& l : Listed)
        if (qx::os::toNativePath(Trim(l)) == command) return qx::os::toNativePath(Trim(l));
    const std::string upper = UpperCaseRus(command);
    for (const std::string& l : Listed)
        if (UpperCaseRus(qx::os::toNativePath(Trim(l))) == upper) return qx::os::toNativePath(Trim(l));
    return std::nullopt;
}

int RunBatchProgram(const std::string& Program, const std::string& Argument) {
    std::vector<std::string> argv{Program};
    for (std::string& w : SplitCommandWords(Argument)) argv.push_back(std::move(w));
    return RunProgram(argv, RunOptions{});
}

void KeepTemplateBatchMarks(qx::report::TfrReport& Report) {
    for (qx::report::PreparedPage& page : Report.Prepared.Pages)
        for (qx::report::PreparedObject& o : page.objects) {
            const size_t printed = countMarks(o.text);
            if (printed == 0) continue;
            const qx::report::TfrView* design = o.name.empty() ? nullptr : Report.FindObject(o.name);
            std::vector<qx::os::Pattern> commandLines;
            size_t own = 0;
            if (design)
                for (const std::string& line : design->Memo) {
                    const size_t marks = countMarks(literalText(line));
                    if (marks == 0) continue;
                    own += marks;
                    try {
                        commandLines.push_back(patternOf(line));
                    } catch (const qx::os::PatternError&) {
                        // A line of text that is no UTF-8 names no command.
                    }
                }
            // Every mark printed is one the template wrote.
            if (own > 0 && printed <= own) continue;
            std::vector<std::string> lines = splitLines(o.text);
            std::string text;
            for (size_t i = 0; i < lines.size(); ++i) {
                std::string& line = lines[i];
                if (countMarks(line) > 0) {
                    if (!fromTemplate(commandLines, Trim(line))) removeMarks(line);
                }
                text += (i ? "\n" : "") + line;
            }
            o.text = std::move(text);
        }
}
