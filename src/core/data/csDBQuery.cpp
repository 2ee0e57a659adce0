#include "core/data/csDBQuery.h"

#include "core/data/DeadLockMessage.h"
#include "core/data/StrProc.h"

#include <stdexcept>

int QueryRetryInterval = 0;

TcsQuery::TcsQuery() {
    if (QueryRetryInterval == 0) QueryRetryInterval = 5000;
}

void TcsQuery::post() {
    TqxQuery::post();
    ApplyAfterPost();
}

void TcsQuery::Post() {
    if (editing()) post();
    else ApplyAfterPost();
}

void TcsQuery::ApplyAfterPost() {
    if (!AutoApplyUpdatesOnPost) return;
    ApplyUpdates();
    if (AutoCommitUpdatesOnPost) CommitUpdates();
}

void TcsQuery::WaitOutLockConflict(const std::function<void()>& Operation) {
    std::exception_ptr first;
    try {
        Operation();
        return;
    } catch (const std::exception& e) {
        if (!Provider().isLockConflict(e)) throw;
        first = std::current_exception();
    }
    // Each attempt rolls back whatever it wrote when it fails, so a retry
    // starts from the same change log; an error of another kind in a retry
    // ends the wait and reaches the caller.
    TDeadLockWait wait(Operation, QueryRetryInterval);
    if (!wait.Run()) std::rethrow_exception(first);
}

void TcsQuery::csPost() {
    WaitOutLockConflict([this] { Post(); });
}

void TcsQuery::csApplyUpdates() {
    WaitOutLockConflict([this] { ApplyUpdates(); });
}

void TcsQuery::csOpen() {
    if (csAutoEnableControls) enableControls();
    open();
}

void TcsQuery::csClose() {
    if (csAutoEnableControls) disableControls();
    close();
}

void TcsQuery::csGotoBookmark(const qx::db::Bookmark& Bookmark) {
    try {
        gotoBookmark(Bookmark);
    } catch (...) {
        // The row of the bookmark is gone: the cursor stays where it is.
    }
}

void TcsQuery::CheckLengthOfStringParam(std::string_view ParName, int L) {
    const std::string trimmed = UpperCaseRus(TrimmedView(ParName));
    if (trimmed.empty() || L <= 0) return;
    qx::db::Param* p = ParamByName(trimmed);
    if (!p) throw std::out_of_range("Параметр " + trimmed + " не найден");
    const std::string value = p->value.asString();
    if (Utf8Length(value) <= L) return;
    // A LIKE pattern keeps its wildcard at the end.
    p->set(value.back() == '%' ? SubStr(value, 1, L - 1) + "%" : SubStr(value, 1, L));
}
