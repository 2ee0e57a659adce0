#pragma once

// Services that the data layer needs of higher layers (the business object,
// the windows), reached through hooks that those layers install at start-up.
// Until then the defaults work without a screen: texts that a window would
// show are written to the error log, and the error log drops its lines.

#include <functional>
#include <type_traits>
#include <string>
#include <vector>

// Appends one line to the program's error logs (the program log and the
// workstation log). Never raises: a line that cannot be written is lost.
void WriteErrorLog(const std::string& Line);
using ErrorLogWriter = std::function<void(const std::string& line)>;
// Installs the writer; returns the previous one.
ErrorLogWriter SetErrorLogWriter(ErrorLogWriter writer);

// Shows lines of text in the memo window under a caption and returns the
// window's modal result. A list of fewer than 500 lines has its tabs
// replaced by two blanks first, in the caller's list too.
int ShowInfoMemo(std::vector<std::string>& Lines, const std::string& Caption);
// The same for lines the caller does not keep.
int ShowInfoMemo(const std::vector<std::string>& Lines, const std::string& Caption);
using InfoMemoPresenter = std::function<int(const std::vector<std::string>& lines, const std::string& caption)>;
// Installs the presenter; returns the previous one. Without one the lines
// go to the error log and the result is 0.
InfoMemoPresenter SetInfoMemoPresenter(InfoMemoPresenter presenter);
// A presenter that gives no result (a test's recorder): the result is 0.
template <class F>
    requires std::is_void_v<std::invoke_result_t<F&, const std::vector<std::string>&, const std::string&>>
InfoMemoPresenter SetInfoMemoPresenter(F presenter) {
    return SetInfoMemoPresenter(InfoMemoPresenter(
        [p = std::move(presenter)](const std::vector<std::string>& lines, const std::string& caption) mutable {
            p(lines, caption);
            return 0;
        }));
}

// Asks the program to end once the work under way returns (the message loop
// stops): a login that cannot go on. Without a handler nothing ends, and the
// caller's own failure is what its caller sees.
void RequestProgramEnd();
using ProgramEndHandler = std::function<void()>;
// Installs the handler; returns the previous one.
ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler);
