#pragma once

// The standard read-write query of the program. Posting applies at once
// when AutoApplyUpdatesOnPost is set; csPost and csApplyUpdates wait out a
// lock conflict in the "Конфликт блокировки" window instead of failing.

#include "core/data/qxQuery.h"

#include <string_view>

// Pause between retries of csPost and csApplyUpdates, in milliseconds; the
// first query sets it to 5000 when it is still 0.
extern int QueryRetryInterval;

class TcsQuery : public TqxQuery {
public:
    TcsQuery();

    bool AutoApplyUpdatesOnPost = false;
    bool AutoCommitUpdatesOnPost = false;
    // csOpen enables and csClose disables the controls of the query.
    bool csAutoEnableControls = false;

    // The dataset's post; then, with AutoApplyUpdatesOnPost, the change log
    // is applied (and "committed" with AutoCommitUpdatesOnPost). Every post
    // takes this way, also the one the dataset makes before it scrolls.
    void post() override;
    // Posts a pending edit as post() does; without one only the apply runs,
    // so a post whose apply failed can be repeated.
    void Post();
    // A control's post (a grid leaving its row) waits out lock conflicts.
    void postFromControl() override { csPost(); }

    // Post and ApplyUpdates that wait out a lock conflict: the operation is
    // repeated until it succeeds or the wait ends, and then the first lock
    // conflict is raised. An error other than a lock conflict (first or in a
    // retry) is raised as it is; nothing is committed after it.
    void csPost();
    void csApplyUpdates();
    int64_t csExecSQL() { return ExecSQL(); }

    void csOpen();
    void csClose();
    // Goes to the bookmark; a bookmark that is gone is ignored.
    void csGotoBookmark(const qx::db::Bookmark& Bookmark);

    // Cuts a string parameter to L characters; a LIKE pattern ending in "%"
    // keeps its wildcard ("ABCDEFG%" to 5: "ABCD%"). The parameter must exist.
    void CheckLengthOfStringParam(std::string_view ParName, int L);

    std::string ClassName() const override { return "TcsQuery"; }

private:
    void ApplyAfterPost();
    void WaitOutLockConflict(const std::function<void()>& Operation);
};
