/*
 * One function-local static list holds the current words; guards copy it, replace it and move it
 * back, so they must end in reverse order.
 */
#include "core/data/RunningCommand.h"

#include "core/data/StrProc.h"

namespace {

std::vector<std::string>& runningCommandWordsSlot() {
    static std::vector<std::string> words;
    return words;
}

} // namespace

const std::vector<std::string>& RunningCommandWords() { return runningCommandWordsSlot(); }

TRunningCommand::TRunningCommand(const std::vector<std::string>& Words) : outer_(runningCommandWordsSlot()) {
    std::vector<std::string> upper;
    upper.reserve(Words.size());
    for (const std::string& w : Words) upper.push_back(UpperCaseRus(w));
    // Replaced only once all words are converted, since Words may be the current list itself.
    runningCommandWordsSlot() = std::move(upper);
}

TRunningCommand::~TRunningCommand() { runningCommandWordsSlot() = std::move(outer_); }
