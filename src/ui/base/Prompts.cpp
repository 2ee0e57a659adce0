#include "ui/base/Prompts.h"

#include "core/data/CommonUtil.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csDialogForm.h"
#include "ui/base/csMaskEdit.h"

#include <chrono>
#include <cmath>

using namespace qx::ui;

namespace {

DateTimeEdit::Moment toMoment(TDateTime d) { return DateTimeEdit::Moment(d.datePart().days()); }

TDateTime fromMoment(const std::optional<DateTimeEdit::Moment>& m) {
    if (!m) return TDateTime();
    return TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*m));
}

Rect scaled(int left, int top, int width, int height) {
    return {ScaleToScreen(left), ScaleToScreen(top), ScaleToScreen(width), ScaleToScreen(height)};
}

// The lowered inner panel, the label and the two buttons both prompt panels share.
void buildPromptFrame(Panel& owner, Panel*& inner, Label*& label, TBtnOk*& ok, TBtnCancel*& cancel) {
    owner.setBounds(216, 255, owner.width(), owner.height());
    owner.setCaption("");
    inner = owner.add<Panel>("Panel1");
    inner->setBevelOuter(Bevel::Lowered);
    inner->setBounds(scaled(8, 8, 410, 49));
    inner->setCaption("");
    inner->setTabOrder(0);
    label = inner->add<Label>("Label1");
    label->setBounds(24, 16, 38, 13);
    ok = owner.add<TBtnOk>("BtnOk");
    ok->setBounds(scaled(256, 64, 75, 25));
    ok->setTabOrder(1);
    cancel = owner.add<TBtnCancel>("BtnCancel");
    cancel->setBounds(scaled(344, 64, 75, 25));
    cancel->setTabOrder(2);
}

bool keepsEnter(const Control* c) {
    if (!c) return true;
    if (dynamic_cast<const Memo*>(c) || dynamic_cast<const DataGrid*>(c)) return true;
    if (auto* combo = dynamic_cast<const ComboBox*>(c)) return combo->droppedDown();
    return false;
}

} // namespace

void PromptEnterKeyDown(Form& Form, KeyCode& Key, ShiftState Shift) {
    try {
        if (Key != vk::Return || shift::keys(Shift) != shift::None) return;
        Control* active = Form.activeControl();
        if (keepsEnter(active)) return;
        // Buttons keep Enter: it presses them.
        if (dynamic_cast<Button*>(active)) return;
        Form.selectNext(active, true, false);
        Key = 0;
    } catch (...) {
        // The focus stays where it is: the key does nothing more.
    }
}

// --- TPanelPeriod ------------------------------------------------------------------

TPanelPeriod::TPanelPeriod(Component* owner) : Panel(owner) {
    buildPromptFrame(*this, Panel1, Label1, BtnOk, BtnCancel);
    Label1->setCaption("Период");
    DateFrom = Panel1->add<DateTimeEdit>("DateFrom");
    DateFrom->setBounds(scaled(88, 12, 137, 21));
    DateTo = Panel1->add<DateTimeEdit>("DateTo");
    DateTo->setBounds(scaled(256, 12, 137, 21));
}

void TPanelPeriod::SetDates(TDateTime From, TDateTime To) {
    DateFrom->setValue(toMoment(From));
    DateTo->setValue(toMoment(To));
}

TDateTime TPanelPeriod::DateFromValue() const { return fromMoment(DateFrom->value()); }
TDateTime TPanelPeriod::DateToValue() const { return fromMoment(DateTo->value()); }

void TPanelPeriod::EnterKeyDown(Component*, KeyCode& Key, ShiftState Shift) {
    if (Form* f = form()) PromptEnterKeyDown(*f, Key, Shift);
}

// --- TPanelNumber ------------------------------------------------------------------

TPanelNumber::TPanelNumber(Component* owner) : Panel(owner) {
    buildPromptFrame(*this, Panel1, Label1, BtnOk, BtnCancel);
    EditNumber = Panel1->add<TEditNumber>("EditNumber");
    EditNumber->setBounds(scaled(88, 12, 137, 21));
}

void TPanelNumber::EnterKeyDown(Component*, KeyCode& Key, ShiftState Shift) {
    if (Form* f = form()) PromptEnterKeyDown(*f, Key, Shift);
}

// --- the prompts -------------------------------------------------------------------

bool GetPeriodDialog(std::string_view Caption, TDateTime& DateFrom, TDateTime& DateTo) {
    auto form = makeForm<Form>(nullptr);
    form->setName("frmGetPeriod");
    form->setBounds(216, 255, ScaleToScreen(430), ScaleToScreen(120));
    form->setBorderStyle(BorderStyle::Dialog);
    form->setCaption(Caption);
    auto* panel = form->add<TPanelPeriod>("PanelPeriod");
    panel->setBounds(0, 0, ScaleToScreen(425), 110);
    form->setKeyPreview(true);
    form->OnKeyDown = [panel](Component* s, KeyCode& k, ShiftState sh) { panel->EnterKeyDown(s, k, sh); };
    panel->SetDates(DateFrom, DateTo);
    form->OnShow = [panel](Component*) { panel->DateFrom->setFocus(); };
    if (form->showModal() != mr::Ok) return false;
    DateFrom = panel->DateFromValue().datePart();
    DateTo = panel->DateToValue().datePart();
    return true;
}

bool GetDateDialog(std::string_view Caption, std::string_view LabelText, TDateTime& Date) {
    auto form = makeForm<TcsForm>(nullptr);
    form->setName("frmGetDate");
    form->setBounds(216, 255, ScaleToScreen(450), ScaleToScreen(125));
    form->setBorderStyle(BorderStyle::Dialog);
    form->setCaption(Caption);
    auto* panel = form->add<TcsPanel>("Panel1");
    panel->setBounds(scaled(8, 8, 425, 49));
    auto* label = panel->add<Label>("Label1");
    label->setBounds(scaled(24, 16, 38, 13));
    label->setTransparent(true);
    label->setCaption(LabelText);
    auto* edit = panel->add<TcsDateTimeEdit>("DateEdit");
    edit->SetAllowNullValue(false);
    edit->setBounds(scaled(200, 12, 137, 21));
    auto* ok = form->add<TBtnOk>("BtnOk");
    ok->setBounds(scaled(256, 64, 75, 25));
    auto* cancel = form->add<TBtnCancel>("BtnCancel");
    cancel->setBounds(scaled(344, 64, 75, 25));
    edit->SetTextDate(::Variant(Date));
    form->OnShow = [edit](Component*) { edit->setFocus(); };
    if (form->showModal() != mr::Ok) return false;
    ::Variant v = edit->TextDate();
    if (!VarIsEmptyOrNull(v)) Date = VarToDateSafe(v);
    return true;
}

bool GetNumberDialog(std::string_view Caption, std::string_view LabelText, int MaxLength, double& Value,
                     int Decimals) {
    auto form = makeForm<TcsForm>(nullptr);
    form->setName("frmGetNumber");
    form->setBounds(216, 255, ScaleToScreen(430), ScaleToScreen(120));
    form->setBorderStyle(BorderStyle::Dialog);
    form->setCaption(Caption);
    auto* panel = form->add<TPanelNumber>("PanelNumber");
    panel->setBounds(scaled(0, 0, 425, 110));
    form->OnKeyDown = [panel](Component* s, KeyCode& k, ShiftState sh) { panel->EnterKeyDown(s, k, sh); };
    panel->Label1->setCaption(LabelText);
    panel->EditNumber->setLeft(ScaleToScreen(200));
    panel->EditNumber->SetMaxLength(MaxLength);
    panel->EditNumber->SetDecimalCount(Decimals);
    panel->EditNumber->SetValue(Value);
    form->OnShow = [panel](Component*) { panel->EditNumber->setFocus(); };
    if (form->showModal() != mr::Ok) return false;
    Value = panel->EditNumber->GetValue();
    return true;
}

// --- TfrmMsgInputInteger -------------------------------------------------------------

TfrmMsgInputInteger::TfrmMsgInputInteger(Component* owner) : TFormKart(owner) {
    setBorderStyle(BorderStyle::Dialog);
    setCaption("Печать этикеток");
    setBounds(0, 0, 300, 110);
    lblmsg = add<Label>("lblmsg");
    lblmsg->setCaption("Количество этикеток:");
    lblmsg->setBounds(12, 16, 140, 13);
    edtQuantity = add<TEditNumber>("edtQuantity");
    edtQuantity->setBounds(160, 12, 110, 21);
    edtQuantity->SetDecimalCount(0);
    edtQuantity->SetLetMinus(false);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(110, 60, 75, 25);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(195, 60, 75, 25);
    BtnOk1->OnEnter = [this](Component* s) { BtnOk1Enter(s); };
}

void TfrmMsgInputInteger::BtnOk1Enter(Component*) { setModalResult(mr::Ok); }

int InputIntegerDialog(std::string_view Caption, std::string_view Prompt, int Default) {
    auto form = makeForm<TfrmMsgInputInteger>(nullptr);
    form->setName("frmMsgInputInteger");
    form->setCaption(Caption);
    form->lblmsg->setCaption(Prompt);
    form->edtQuantity->SetValue(Default);
    form->OnShow = [f = form.get()](Component*) { f->edtQuantity->setFocus(); };
    if (form->showModal() != mr::Ok) return 0;
    return static_cast<int>(form->edtQuantity->GetIntValue());
}

bool InputTextDialog(std::string_view FormName, std::string_view Caption, std::string_view Prompt, std::string& Value) {
    Form form;
    form.setName(FormName);
    form.setCaption(Caption);
    form.setBounds(0, 0, 340, 130);
    auto* label = form.add<Label>("lblPrompt");
    label->setCaption(Prompt);
    label->setBounds(8, 8, 320, 16);
    auto* edit = form.add<Edit>("edtValue");
    edit->setText(Value);
    edit->setBounds(8, 28, 320, 21);
    auto* ok = form.add<Button>("btnOk");
    ok->setCaption("Ok");
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    ok->setBounds(168, 64, 75, 25);
    auto* cancel = form.add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    cancel->setBounds(252, 64, 75, 25);
    form.created();
    form.setActiveControl(edit);
    if (form.showModal() != mr::Ok) return false;
    Value = edit->text();
    return true;
}

// --- TNumberForm -----------------------------------------------------------------------

TNumberForm::TNumberForm(Component* owner) : Component(owner) {
    PopupForm = make<Form>("PopupForm");
    PopupForm->created();
    PopupForm->setBorderStyle(BorderStyle::None);
    PopupForm->setBounds(0, 0, 114, 30);
    PopupForm->setKeyPreview(true);
    Panel = PopupForm->add<qx::ui::Panel>("Panel1");
    Panel->setAlign(Align::Client);
    Panel->setBorderWidth(2);
    Panel->setCaption(" ");
    Edit = Panel->add<TEditNumber>("Edit");
    Edit->setBounds(4, 3, 95, 22);
    Edit->SetMaxLength(10);
    Edit->SetDecimalCount(0);
    Edit->setText("         0");
    Edit->DecimalSeparator = ",";
    Edit->OnEnterKey = [this](Component* s, ShiftState) { Accept(s); };
    Edit->OnEscapeKey = [this](Component* s, ShiftState) { Cancel(s); };
    PopupForm->OnShow = [this](Component* s) { FormShow(s); };
}

TNumberForm::~TNumberForm() { freeComponents(); }

void TNumberForm::FormKeyDown(Component*, KeyCode& Key, ShiftState) {
    if (Key == vk::Return) PopupForm->setModalResult(mr::Ok);
    else if (Key == vk::Escape) PopupForm->setModalResult(mr::Cancel);
}

void TNumberForm::Accept(Component*) {
    // The edit's exit rules post what was typed; reading the value does the same here.
    Value = std::round(Edit->GetValue() * 10000.0) / 10000.0;
    PopupForm->setModalResult(mr::Ok);
}

void TNumberForm::Cancel(Component*) { PopupForm->setModalResult(mr::Cancel); }

void TNumberForm::FormShow(Component*) {
    PopupForm->setWidth(Edit->width() + 8);
    Edit->setFocus();
}

ModalResult TNumberForm::Execute() {
    Edit->SetValue(Value);
    PopupForm->setWidth(Edit->width() + 2);
    PopupForm->setHeight(Edit->height() + 5);
    PopupForm->setModalResult(mr::None);
    return PopupForm->showModal();
}
