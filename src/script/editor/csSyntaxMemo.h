#pragma once

// The code memo the program's script, formula and SQL editors create: the
// memo with Pascal highlighting and its own find and replace dialogs, which
// it creates on first use and keeps while it lives.

#include "platform/ui/Form.h"
#include "platform/ui/SyntaxMemo.h"

class TfrmSearchText;
class TfrmReplaceText;

class TcsSyntaxMemo : public qx::ui::TSyntaxMemo {
public:
    explicit TcsSyntaxMemo(qx::ui::Component* owner = nullptr);
    ~TcsSyntaxMemo() override;
    std::string className() const override { return "TcsSyntaxMemo"; }
    QX_ANCESTRY(TcsSyntaxMemo, qx::ui::TSyntaxMemo)

    // Null until first used.
    TfrmSearchText* SearchDialog() const { return search_.get(); }
    TfrmReplaceText* ReplaceDialog() const { return replace_.get(); }

protected:
    bool ExecuteSearchDialog(bool Replace, qx::ui::TSearchRequest& Request) override;
    int AskReplace() override;

private:
    qx::ui::FormPtr<TfrmSearchText> search_;
    qx::ui::FormPtr<TfrmReplaceText> replace_;
};

// After an editor replaced the memo's text: highlighted again, at least one
// line, no selection, the caret on 1:1.
void ResetSyntaxMemo(qx::ui::TfrSyntaxMemo& Memo);
