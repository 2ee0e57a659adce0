/*
 * Keeps three replaceable hooks (log writer, memo presenter, program-end handler) behind one
 * mutex. A call copies its hook under the lock and runs the copy after releasing it, because the
 * mutex is not recursive and a hook may itself log a line or install another hook. With nothing
 * installed, memo lines go to the log, while a log line or an end request has no effect.
 */
#include "core/data/AppHooks.h"

#include <mutex>

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

// A local static is built on first use, so a hook can be installed even while other globals are
// still being initialised. Hold hookMutex while using the returned reference.
ErrorLogWriter& logWriter() {
    static ErrorLogWriter w;
    return w;
}

InfoMemoPresenter& memoPresenter() {
    static InfoMemoPresenter p;
    return p;
}

ProgramEndHandler& programEnd() {
    static ProgramEndHandler h;
    return h;
}

} // namespace

void WriteErrorLog(const std::string& Line) {
    ErrorLogWriter w;
    {
        std::lock_guard lock(hookMutex());
        w = logWriter();
    }
    if (!w) return;
    try {
        w(Line);
    } catch (...) {
        // The error log itself cannot be written: there is nowhere else to tell.
    }
}

ErrorLogWriter SetErrorLogWriter(ErrorLogWriter writer) {
    std::lock_guard lock(hookMutex());
    std::swap(logWriter(), writer);
    return writer;
}

int ShowInfoMemo(std::vector<std::string>& Lines, const std::string& Caption) {
    if (Lines.size() < 500)
        for (std::string& line : Lines)
            for (size_t p; (p = line.find('\t')) != std::string::npos;) line.replace(p, 1, "  ");
    InfoMemoPresenter p;
    {
        std::lock_guard lock(hookMutex());
        p = memoPresenter();
    }
    if (p) return p(Lines, Caption);
    if (!Caption.empty()) WriteErrorLog(Caption);
    for (const auto& line : Lines) WriteErrorLog(line);
    return 0;
}

int ShowInfoMemo(const std::vector<std::string>& Lines, const std::string& Caption) {
    std::vector<std::string> copy = Lines;
    // copy is not const, so this picks the overload that replaces tabs rather than calling itself.
    return ShowInfoMemo(copy, Caption);
}

InfoMemoPresenter SetInfoMemoPresenter(InfoMemoPresenter presenter) {
    std::lock_guard lock(hookMutex());
    std::swap(memoPresenter(), presenter);
    return presenter;
}

void RequestProgramEnd() {
    ProgramEndHandler h;
    {
        std::lock_guard lock(hookMutex());
        h = programEnd();
    }
    if (h) h();
}

ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler) {
    std::lock_guard lock(hookMutex());
    std::swap(programEnd(), handler);
    return handler;
}
