#pragma once

#include "platform/ui/SyntaxMemo.h"
#include "ui/base/MsgEditFormula.h"

#include <utility>

namespace qx::test {

// The code memo the script editor module installs at start, for the time a
// test keeps this object; the maker before it comes back afterwards.
class CodeMemoInstalled {
public:
    CodeMemoInstalled()
        : kept_(SetCodeMemoMaker([](qx::ui::Control& Parent) -> qx::ui::Memo* {
              auto* memo = Parent.add<qx::ui::TfrSyntaxMemo>();
              memo->setAlign(qx::ui::Align::Client);
              return memo;
          })) {}
    ~CodeMemoInstalled() { SetCodeMemoMaker(std::move(kept_)); }
    CodeMemoInstalled(const CodeMemoInstalled&) = delete;
    CodeMemoInstalled& operator=(const CodeMemoInstalled&) = delete;

private:
    CodeMemoMaker kept_;
};

} // namespace qx::test
