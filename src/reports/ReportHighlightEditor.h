#pragma once

// The memo's highlight window "Выделение": the condition (typed, or written
// in the expression editor with the data tree beside it), the font's style
// and colour and the fill the memo takes on the rows where the condition is
// true. OK checks the condition against the report; a fault keeps the window
// open with the caret where it is.
//
//   TfrHighlight h = memo->Highlight;
//   if (EditReportHighlight(report, h, "Выделение Memo1")) memo->Highlight = h;

#include <cstdint>
#include <string>

#include "platform/ui/Form.h"

namespace qx::report {
class TfrReport;
struct TfrHighlight;
} // namespace qx::report
namespace qx::ui {
class Button;
class CheckBox;
class Edit;
class Label;
class Panel;
} // namespace qx::ui

class TfrHighlightForm : public qx::ui::Form {
public:
    explicit TfrHighlightForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrHighlightForm"; }
    QX_ANCESTRY(TfrHighlightForm, qx::ui::Form)

    qx::ui::Edit* edCondition = nullptr;
    qx::ui::Button* btnCondition = nullptr;
    qx::ui::CheckBox *chkBold = nullptr, *chkItalic = nullptr, *chkUnderline = nullptr, *chkFill = nullptr;
    qx::ui::Panel *pnlFontColor = nullptr, *pnlFillColor = nullptr;
    qx::ui::Button *btnFontColor = nullptr, *btnFillColor = nullptr;
    qx::ui::Label* lblError = nullptr;
    qx::ui::Button *btnOk = nullptr, *btnCancel = nullptr;

    void Show(qx::report::TfrReport& report, const qx::report::TfrHighlight& highlight);
    // True when the condition is empty or right; else the message is shown,
    // the caret put on the fault and false returned.
    bool Check();
    qx::report::TfrHighlight Highlight() const;

private:
    qx::report::TfrReport* report_ = nullptr;
    std::uint32_t fontColor_ = 0, fillColor_ = 0xFFFFFF;
};

bool EditReportHighlight(qx::report::TfrReport& report, qx::report::TfrHighlight& highlight, const std::string& caption);
