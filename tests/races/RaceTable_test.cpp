// Every pair of writers that share state, across the subsystems: each row
// runs its writers at once, one after the other, and with the first killed
// half-way (RaceHarness.h says how), and checks its rules over the whole
// database after every round. A new pair is a new row; its data and rules
// go in the subsystem's own file beside this one.

#include "RaceHarness.h"
#include "ShopRaceData.h"

namespace qx::races {

namespace {

std::string number(int N) { return std::to_string(N); }

} // namespace

const std::vector<RaceRow>& RaceTable() {
    static const std::vector<RaceRow> table = [] {
        using namespace shop;
        const Writer postingRun = command("posting run", {"RUNSCRIPT", number(kPostDrafts)});
        const Writer unpostingRun = command("un-posting run", {"RUNSCRIPT", number(kUnpostPosted)});
        const Writer newDocuments = command(kNewDocumentsRun, {"RUNSCRIPT", number(kNewDocuments)});
        const Writer newDocumentsAtOnce = command(kNewDocumentsRun, {"RUNSCRIPT", number(kNewDocumentsInOneTransaction)});
        const Writer closing = command("closing", {"SEASONCLOSING", "01.04.2024"});
        const std::vector<Invariant> documents = {StockIsThePostedDocuments(), NoCardTwice(), NoRowWithoutItsDocument()};
        std::vector<Invariant> closed = documents;
        for (const Invariant& i : {NoDocumentOfTheClosedDays(), NoDocumentArchivedTwice(), PeriodStartIsTheLastClosing()})
            closed.push_back(i);

        return std::vector<RaceRow>{
            // ---- documents: posting and un-posting
            {.Name = "TwoPostingRunsOfTheSameDrafts",
             .SetUp = WithDrafts,
             .Writers = {command("posting run 1", postingRun.Words), command("posting run 2", postingRun.Words)},
             .Invariants = documents,
             .Reports = PostingRunsSayTrue},
            {.Name = "APostingAndAnUnpostingRunOfTheSameDocuments",
             .SetUp = WithDrafts,
             .Writers = {postingRun, unpostingRun},
             .Invariants = documents,
             .Reports = FailedRunsSayWhy,
             .Spread = std::chrono::milliseconds(600)},

            // ---- shop period closing
            {.Name = "TwoClosingsOfTheSamePeriod",
             .SetUp = Basics,
             .Writers = {command("closing 1", closing.Words), command("closing 2", closing.Words)},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue},
            {.Name = "AClosingAndAnUnpostingRunOfItsDays",
             .SetUp = WithPostedDrafts,
             .Writers = {closing, unpostingRun},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue},
            {.Name = "AClosingAndARunPostingNewDocumentsIntoItsDays",
             .SetUp = Basics,
             .Writers = {closing, newDocuments},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue,
             .Spread = std::chrono::milliseconds(800)},
            {.Name = "AClosingAndARunPostingNewDocumentsIntoItsDaysInOneTransaction",
             .Fault = "a document posted into the old days by a run under way when the closing starts stays in Main",
             .SetUp = Basics,
             .Writers = {closing, newDocumentsAtOnce},
             .Invariants = closed,
             .Reports = ClosingAndNewDocumentsSayTrue,
             .Spread = std::chrono::milliseconds(500)},
        };
    }();
    return table;
}

} // namespace qx::races
