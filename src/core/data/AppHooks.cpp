#include "core/data/AppHooks.h"

#include <mutex>

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

ErrorLogWriter& logWriter() {
    static ErrorLogWriter w;
    return w;
}

InfoMemoPresenter& memoPresenter() {
    static InfoMemoPresenter p;
    return p;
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
    }
}

ErrorLogWriter SetErrorLogWriter(ErrorLogWriter writer) {
    std::lock_guard lock(hookMutex());
    std::swap(logWriter(), writer);
    return writer;
}

void ShowInfoMemo(const std::vector<std::string>& Lines, const std::string& Caption) {
    InfoMemoPresenter p;
    {
        std::lock_guard lock(hookMutex());
        p = memoPresenter();
    }
    if (p) {
        p(Lines, Caption);
        return;
    }
    if (!Caption.empty()) WriteErrorLog(Caption);
    for (const auto& line : Lines) WriteErrorLog(line);
}

InfoMemoPresenter SetInfoMemoPresenter(InfoMemoPresenter presenter) {
    std::lock_guard lock(hookMutex());
    std::swap(memoPresenter(), presenter);
    return presenter;
}
