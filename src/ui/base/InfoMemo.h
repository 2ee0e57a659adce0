#pragma once

// The memo window that shows reports of checks, logs and lists, or lets the
// person edit a list of lines.

#include "ui/base/FormKart.h"
#include "ui/base/qxEditToolBar.h"

#include <string>
#include <vector>

class TfrmInfoMemo : public TFormKart {
public:
    explicit TfrmInfoMemo(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmInfoMemo"; }
    QX_ANCESTRY(TfrmInfoMemo, TFormKart)

    qx::ui::Memo* Memo = nullptr;
    qx::ui::Panel* Panel5 = nullptr;
    qx::ui::Panel* Panel3 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    qx::ui::StatusBar* dxStatusBar2 = nullptr;
    // Save, print, copy and search over the memo; editing commands only
    // while the window edits.
    TqxEditToolBar* ToolBar = nullptr;

    // Shows the caret position ("column:line") in the first status panel.
    void UpdateCaretPosition();
    // Switches between showing (read-only memo) and editing.
    void SetEditing(bool editing);

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    // The caret position is shown whenever the window becomes active.
    void activate() override;
};

// Shows the lines under the caption and returns the modal result. Lists
// shorter than 500 lines have their tabs replaced by two blanks (in the
// caller's list too); fewer than 4 lines give a short window.
int ShowInfoMemoLines(std::vector<std::string>& Lines, const std::string& Caption);
// Shows a text file; a missing file is reported with an information box.
int ShowInfoMemoFile(const std::string& FileName, const std::string& Caption);
// Lets the person edit the lines; on OK they receive the edited text.
// Tabs in the caller's lines are always replaced by two blanks.
int EditInfoMemo(std::vector<std::string>& Lines, const std::string& Caption);

// Routes the program-wide ShowInfoMemo (used where no window layer is
// linked in) to this window.
void InstallInfoMemoWindow();

// The larger of two integers.
inline int IntMax(int A, int B) { return A > B ? A : B; }
