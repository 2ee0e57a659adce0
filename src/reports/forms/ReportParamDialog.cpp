/*
 * Holds what the report parameter dialogs share: the period, the buttons, access to the report
 * variables and the order of steps on showing. A derived constructor adds its pickers and then
 * calls PlacePeriodAndButtons; formShow later fills the controls, and OK calls the derived
 * BtnOkClick. The report variables are the shared state that carries a choice to the reports and
 * back into the next dialog.
 */
#include "reports/forms/ReportParamDialog.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csPanelCode.h"
#include "users/User.h"

using namespace qx::ui;

TfrmReportParamDialog::TfrmReportParamDialog(Component* owner, const std::string& Name, const std::string& Caption,
                                             int HelpContext)
    : TFormKart(owner) {
    setName(Name);
    setCaption(Caption);
    setBorderStyle(BorderStyle::Dialog);
    setHelpContext(*this, HelpContext);
    dtp1 = add<TcsDateTimeEdit>("dtp1");
    dtp1->setHint("Начало периода");
    dtp2 = add<TcsDateTimeEdit>("dtp2");
    dtp2->setHint("Конец периода");
    dtp1->SetTextDate(Variant(TDateTime::today()));
    dtp2->SetTextDate(Variant(TDateTime::today()));
    BtnOk1 = add<TBtnOk>("BtnOk1");
    // OK runs the reports and leaves the dialog open for the next run.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setModalResult(mr::None);
    BtnCancel1->OnClick = [this](Component*) { close(); };
    OkButton = BtnOk1;
    OnShow = [this](Component*) { formShow(); };
    // Closing frees the form, so a pointer got from OpenReportParamDialog must not be used after
    // that.
    OnClose = [](Component*, CloseAction& Action) { Action = CloseAction::Free; };
}

// The label starts 4 below the row's top to line up with the control's text. It ends at 120, which
// leaves 5 before the controls placed at 125.
Label* TfrmReportParamDialog::AddLabel(const char* Caption, int Top) {
    auto* l = add<Label>();
    l->setCaption(Caption);
    l->setBounds(10, Top + 4, 110, 16);
    return l;
}

// Needs the final width, since the buttons are placed from the right edge. With width 480 and Top
// 80, OK takes 280 to 370 and Cancel 380 to 470, both at 120, and the client height becomes 156
// plus the hint bar.
void TfrmReportParamDialog::PlacePeriodAndButtons(int Top) {
    AddLabel("Период", Top);
    dtp1->setBounds(125, Top, 110, 22);
    dtp2->setBounds(245, Top, 110, 22);
    BtnOk1->setBounds(width() - 200, Top + 40, 90, 26);
    BtnCancel1->setBounds(width() - 100, Top + 40, 90, 26);
    setClientSize(width(), Top + 76 + HintBarHeight());
}

// An empty edit gives a default TDateTime; otherwise the time of day is cut off.
TDateTime TfrmReportParamDialog::Date1() const {
    const Variant v = dtp1->TextDate();
    return v.isEmpty() ? TDateTime() : DateOnly(v.asDateTime());
}

TDateTime TfrmReportParamDialog::Date2() const {
    const Variant v = dtp2->TextDate();
    return v.isEmpty() ? TDateTime() : DateOnly(v.asDateTime());
}

bool TfrmReportParamDialog::HasVariable(std::string_view Name) { return ReportVariables().Exists(Name); }

int TfrmReportParamDialog::IntVariable(std::string_view Name) {
    const Variant v = ReportVariables().Get(Name);
    return v.isEmpty() ? 0 : StrToIntSafe(Trim(v.asString()));
}

TDateTime TfrmReportParamDialog::DateVariable(std::string_view Name) {
    const Variant v = ReportVariables().Get(Name);
    return StrToDateSafe(v.isEmpty() ? std::string() : Trim(v.asString()));
}

void TfrmReportParamDialog::SetDateVariable(std::string_view Name, TDateTime Date) {
    ReportVariables().Set(Name, Variant::date(Date, DatePart::Date));
}

std::string TfrmReportParamDialog::UserReportRights() {
    return MainShop && MainShop->User ? MainShop->User->ReportRights.Text() : std::string();
}

// An empty code passes, because choosing nothing is allowed. Blanks at the ends and case do not
// count, so "ab1 " matches the record code "AB1". A typed code without an id, an open record or a
// code field counts as not of a record.
bool TfrmReportParamDialog::CodeNotOfRecord(TcsPanelCode& Picker) {
    const std::string typed = UpperCaseRus(Trim(Picker.CodeText()));
    if (typed.empty()) return false;
    if (Picker.IdValue() <= 0) return true;
    TcsQuery* record = Picker.GetSelectedRecord();
    const qx::db::Field* code = record && record->active() && !record->isEmpty() ? record->findField(Picker.FieldCode())
                                                                                 : nullptr;
    return !code || UpperCaseRus(Trim(code->asString())) != typed;
}

void TfrmReportParamDialog::PresetDates() {
    // Without the variable the edit keeps today's date from the constructor.
    if (HasVariable("DAT1")) dtp1->SetTextDate(Variant(DateVariable("DAT1")));
    if (HasVariable("DAT2")) dtp2->SetTextDate(Variant(DateVariable("DAT2")));
}

void TfrmReportParamDialog::formShow() {
    SetShowHintBar(true);
    if (HideWaitWindow) GlobalWaitMessage().HideMessage();
    BeforePresets();
    // What an earlier run (or the caller) left in the report variables;
    // a preset that cannot be applied is passed over.
    try {
        // Values set before an exception stay, and AfterPresets still runs, so it must not rely on
        // Presets having finished.
        Presets();
    } catch (const std::exception&) {
    }
    AfterPresets();
}

TfrmReportParamDialog* OpenReportParamDialog(std::string_view Name,
                                             const std::function<TfrmReportParamDialog*()>& Make) {
    // Name has to be the one the dialog gives itself in its constructor, or a second copy opens. A
    // visible form of that name but of another class is passed over, and Make is called.
    if (auto* open = dynamic_cast<TfrmReportParamDialog*>(FindVisibleForm(Name))) {
        open->SetFocus();
        return open;
    }
    TfrmReportParamDialog* dialog = Make();
    dialog->show();
    return dialog;
}
