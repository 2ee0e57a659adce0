#pragma once

// "Параметры редактора": the editor options of the debugger's pages. The
// dialog edits a copy of the current editor's settings; on OK they are put
// on every page's editor and hold for the rest of the session.

#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/SyntaxMemo.h"
#include "ui/base/FormKart.h"

#include <string>

struct TDebuggerEditorOptions {
    std::string FontName;
    int FontSize = 10;
    bool ShowGutter = true;
    bool BracketMatching = true;
    bool CompletionAfterDot = true;
};

TDebuggerEditorOptions EditorOptionsOf(const qx::ui::TfrSyntaxMemo& Editor);
void ApplyEditorOptions(qx::ui::TfrSyntaxMemo& Editor, const TDebuggerEditorOptions& Options);

class TfrmDebuggerOptions : public TFormKart {
public:
    explicit TfrmDebuggerOptions(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDebuggerOptions"; }
    QX_ANCESTRY(TfrmDebuggerOptions, TFormKart)

    qx::ui::Label *lblFont = nullptr, *lblSize = nullptr;
    qx::ui::Edit *edtFont = nullptr, *edtSize = nullptr;
    qx::ui::CheckBox *chbGutter = nullptr, *chbBrackets = nullptr, *chbDot = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    void Load(const TDebuggerEditorOptions& Options);
    void Collect(TDebuggerEditorOptions& Options) const;

protected:
    void doShow() override;
};

// Shows the dialog on the options; True (and the options changed) on OK.
bool ExecuteDebuggerEditorOptions(TDebuggerEditorOptions& Options);
