#pragma once

// The markup a report writer puts on an object so that a click on it in the
// preview does something: lines between "<" and ">" in the object's tag text
// (or, with an empty tag, in its memo as written in the template):
//
//   <Date1=01.01.2024>          sets the report variable Date1
//   <NEWREPORT=sales.frf>       opens a template of the report folder
//   <NEWREPORTBYID(15)>         opens report 15 of the report list
//   <RUNSCRIPTBYID(7)>          runs stored script 7
//   <RUNSCRIPT('Остатки')>      runs the stored script of that name
//
// The second layer's objects say "SHOWREPORT(15);Shop=3" in their tag.
// Only the template's text counts: what a page shows of a memo holds data,
// and data must not steer the program.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::report {
class TfrView;
}

struct TReportClickMarkup {
    // name=value lines in their order (set at once, before the commands).
    std::vector<std::pair<std::string, std::string>> Variables;
    std::string NewReportFile;
    int ReportId = 0;  // -1: the id was not a number
    int ScriptId = 0;
    std::string ScriptName;
};

// The markup of these lines; a later line overrules an earlier one of the same kind.
TReportClickMarkup ParseClickMarkup(const std::vector<std::string>& Lines);
// The lines an object's click reads: its tag text's lines, else its memo's.
std::vector<std::string> ClickMarkupLines(const qx::report::TfrView& Object);
// The hand over an object: its tag holds a "<", or (with an empty tag) a memo
// line from the third on begins with "<".
bool ClickMarkupShowsHand(const qx::report::TfrView& Object);

struct TShowReportTag {
    int ReportId = 0;  // 0: nothing to open
    std::vector<std::pair<std::string, std::string>> Variables;
};
// A second-layer tag "SHOWREPORT(15);Shop=3": the id from the last part
// holding SHOWREPORT in capitals, the name=value parts of the rest.
TShowReportTag ParseShowReportTag(std::string_view TagStr);
