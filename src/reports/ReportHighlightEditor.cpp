/*
 * Runs the modal window that edits a memo's highlight: its condition, font style, font colour and
 * fill. Show spreads a TfrHighlight over the controls and Highlight gathers them into a new one.
 * Between the two, the chosen colours live in fontColor_ and fillColor_ in the report's form,
 * while the sample panels show them as screen colours. EditReportHighlight creates the form and
 * copies the result back after OK, which Check has to let through.
 */
#include "reports/ReportHighlightEditor.h"

#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDataTree.h"
#include "core/report/ReportDesign.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"

#include <tuple>

using namespace qx::ui;
using namespace qx::report;

namespace {

// A colour chosen in the colour dialog onto its sample panel; false when cancelled.
bool chooseColor(const char* title, Color& chosen, Panel& sample) {
    // The dialog and the panel take screen colours but the report has its own form, so the colour
    // is converted on the way in and back on the way out. Cancelling returns before either the
    // stored colour or the sample changes.
    ColorDialogRequest r;
    r.title = title;
    r.color = ScreenColorOf(chosen);
    if (!runColorDialog(r)) return false;
    chosen = ReportColorOf(r.color);
    sample.setColor(r.color);
    return true;
}

} // namespace

TfrHighlightForm::TfrHighlightForm(Component* owner) : Form(owner) {
    setCaption("Выделение");
    setClientSize(420, 210);
    auto* lblCondition = add<Label>("lblCondition");
    lblCondition->setCaption("Условие");
    lblCondition->setBounds(10, 12, 80, 16);
    edCondition = add<Edit>("edCondition");
    edCondition->setBounds(90, 8, 286, 22);
    btnCondition = add<Button>("btnCondition");
    btnCondition->setCaption("...");
    btnCondition->setHint("Редактор выражения");
    btnCondition->setBounds(382, 8, 28, 22);
    btnCondition->OnClick = [this](Component*) {
        std::string text = edCondition->text();
        // The expression editor is reached through a hook that may be unset; the button then does
        // nothing. Cancelling the editor also leaves the condition as typed.
        if (!report_ || !ExpressionEditor() || !ExpressionEditor()(*report_, text, false, "Условие выделения")) return;
        edCondition->setText(text);
        // The old message was about the text just replaced.
        lblError->setCaption("");
    };
    int column = 0;
    // Each tuple holds the address of a member pointer, so the loop fills chkBold, chkItalic and
    // chkUnderline themselves. The column counter puts the boxes at x 10, 140 and 270.
    for (auto [box, name, caption] : {std::tuple{&chkBold, "chkBold", "Жирный"}, std::tuple{&chkItalic, "chkItalic", "Курсив"},
                                      std::tuple{&chkUnderline, "chkUnderline", "Подчеркнутый"}}) {
        *box = add<CheckBox>(name);
        (*box)->setCaption(caption);
        (*box)->setBounds(10 + column++ * 130, 42, 125, 20);
    }
    pnlFontColor = add<Panel>("pnlFontColor");
    pnlFontColor->setCaption("");
    pnlFontColor->setBounds(10, 76, 40, 23);
    btnFontColor = add<Button>("btnFontColor");
    btnFontColor->setCaption("Цвет шрифта...");
    btnFontColor->setBounds(60, 76, 120, 23);
    btnFontColor->OnClick = [this](Component*) { chooseColor("Цвет шрифта", fontColor_, *pnlFontColor); };
    chkFill = add<CheckBox>("chkFill");
    chkFill->setCaption("Заливка");
    chkFill->setBounds(10, 112, 90, 20);
    pnlFillColor = add<Panel>("pnlFillColor");
    pnlFillColor->setCaption("");
    pnlFillColor->setBounds(100, 110, 40, 23);
    btnFillColor = add<Button>("btnFillColor");
    btnFillColor->setCaption("Цвет заливки...");
    btnFillColor->setBounds(150, 110, 120, 23);
    btnFillColor->OnClick = [this](Component*) {
        // Highlight ignores fillColor_ while the box is unticked, so choosing a colour ticks it;
        // otherwise the choice would have no effect.
        if (chooseColor("Цвет заливки", fillColor_, *pnlFillColor)) chkFill->setChecked(true);
    };
    lblError = add<Label>("lblError");
    lblError->setBounds(10, 146, 400, 16);
    lblError->setCaption("");
    qx::ui::Font red = lblError->font();
    red.color = color::Red;
    lblError->setFont(red);
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("ОК");
    btnOk->setBounds(230, 176, 85, 25);
    btnOk->setDefault(true);
    btnOk->OnClick = [this](Component*) {
        if (Check()) setModalResult(mr::Ok);
    };
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(325, 176, 85, 25);
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setCancel(true);
    OnShow = [this](Component*) {
        if (edCondition->canFocus()) edCondition->setFocus();
    };
}

// Must run before the form is shown, and the report must outlive the form's use of it, since only
// its address is kept.
void TfrHighlightForm::Show(TfrReport& report, const TfrHighlight& h) {
    report_ = &report;
    edCondition->setText(h.Condition);
    chkBold->setChecked(h.Bold);
    chkItalic->setChecked(h.Italic);
    chkUnderline->setChecked(h.Underline);
    fontColor_ = h.FontColor;
    pnlFontColor->setColor(ScreenColorOf(fontColor_));
    chkFill->setChecked(h.FillColor != kNoColor);
    // kNoColor is expressed by the unticked box and never enters fillColor_. A highlight without a
    // fill therefore starts with a white sample, and ticking the box alone gives a white fill.
    fillColor_ = h.FillColor != kNoColor ? h.FillColor : 0xFFFFFF;
    pnlFillColor->setColor(ScreenColorOf(fillColor_));
}

TfrHighlight TfrHighlightForm::Highlight() const {
    // Starts from a default highlight, not the one given to Show, so a member added to
    // TfrHighlight has to be handled both here and in Show to survive editing.
    TfrHighlight h;
    h.Condition = edCondition->text();
    h.Bold = chkBold->checked();
    h.Italic = chkItalic->checked();
    h.Underline = chkUnderline->checked();
    h.FontColor = fontColor_;
    // Unticking does not clear fillColor_, so ticking the box again brings the same colour back.
    h.FillColor = chkFill->checked() ? fillColor_ : kNoColor;
    return h;
}

bool TfrHighlightForm::Check() {
    const std::string text = edCondition->text();
    // A condition of spaces and tabs counts as empty and is accepted without asking
    // CheckExpression. With no report there is nothing to check against, so that passes too.
    if (!report_ || text.find_first_not_of(" \t") == std::string::npos) return true;
    const ExpressionCheck c = CheckExpression(*report_, text);
    if (c.Ok) {
        lblError->setCaption("");
        return true;
    }
    lblError->setCaption(ExpressionCheckText(c));
    ShowError(ExpressionCheckText(c));
    if (edCondition->canFocus()) edCondition->setFocus();
    // Set after the focus, so that taking the focus cannot move the caret away again. Position
    // counts from 1: a fault at 3 puts the caret at 2 with nothing selected.
    if (c.Position > 0) edCondition->setSelection(c.Position - 1, 0);
    return false;
}

bool EditReportHighlight(TfrReport& report, TfrHighlight& highlight, const std::string& caption) {
    auto* f = app().createForm<TfrHighlightForm>("frmHighlight");
    Watch<Form> self(f);
    if (!caption.empty()) f->setCaption(caption);
    f->Show(report, highlight);
    const bool ok = f->showModal() == mr::Ok;
    if (ok && self) {
        highlight = f->Highlight();
        // Blanks alone are no condition.
        if (highlight.Condition.find_first_not_of(" \t") == std::string::npos) highlight.Condition.clear();
    }
    // Released only if it still exists after the modal loop.
    if (self) f->release();
    return ok;
}
