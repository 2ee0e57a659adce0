#pragma once

// Small modal questions many forms share: a period, a date, a number and a
// whole number, and the borderless number pop-up a grid places over a cell.
//
//   TDateTime from = ..., to = ...;
//   if (GetPeriodDialog("Отчет за период", from, to)) ...   // both dates without time
//   int n = InputIntegerDialog("Печать этикеток", "Количество этикеток:", 1);   // 0 on Cancel

#include "core/data/DateTime.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"

#include <string>
#include <string_view>

// Enter without shift keys moves the focus to the next control of the
// dialog (tab stops not required), except in a memo, a grid or an open list.
// The key handler the prompt forms get with key preview.
void PromptEnterKeyDown(qx::ui::Form& Form, qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);

// The period prompt's content: "Период", two date pickers, "Ok" and "Отмена".
class TPanelPeriod : public qx::ui::Panel {
public:
    explicit TPanelPeriod(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TPanelPeriod"; }

    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Label* Label1 = nullptr;
    qx::ui::DateTimeEdit* DateFrom = nullptr;
    qx::ui::DateTimeEdit* DateTo = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;

    // The pickers hold dates only: a time part given to them is dropped.
    void SetDates(TDateTime From, TDateTime To);
    TDateTime DateFromValue() const;
    TDateTime DateToValue() const;

    void EnterKeyDown(qx::ui::Component* Sender, qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
protected:
    // The inner controls belong to the panel, so that two panels can stand on one form.
    qx::ui::Component* ownerForChildren() override { return this; }

};

// The number prompt's content: a label, a TEditNumber, "Ok" and "Отмена".
class TPanelNumber : public qx::ui::Panel {
public:
    explicit TPanelNumber(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TPanelNumber"; }

    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Label* Label1 = nullptr;
    TEditNumber* EditNumber = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;

    void EnterKeyDown(qx::ui::Component* Sender, qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
protected:
    // The inner controls belong to the panel, so that two panels can stand on one form.
    qx::ui::Component* ownerForChildren() override { return this; }

};

// True on OK with both dates (date part only); Cancel leaves them unchanged.
bool GetPeriodDialog(std::string_view Caption, TDateTime& DateFrom, TDateTime& DateTo);
// True on OK with the date.
bool GetDateDialog(std::string_view Caption, std::string_view LabelText, TDateTime& Date);
// True on OK with the value; the edit shows Value rounded to Decimals.
bool GetNumberDialog(std::string_view Caption, std::string_view LabelText, int MaxLength, double& Value,
                     int Decimals);

// The whole-number prompt ("Печать этикеток" until the caller sets a caption).
class TfrmMsgInputInteger : public TFormKart {
public:
    explicit TfrmMsgInputInteger(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmMsgInputInteger"; }

    qx::ui::Label* lblmsg = nullptr;
    TEditNumber* edtQuantity = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // The OK button taking the focus (Tab, or Enter moving on) confirms at once.
    void BtnOk1Enter(qx::ui::Component* Sender);
};

// The entered whole number on OK, 0 otherwise.
int InputIntegerDialog(std::string_view Caption, std::string_view Prompt, int Default);

// One line of text under a prompt, in a form named FormName (so tests and
// unattended runs can answer it); Value holds the default and gets the text
// on OK. False when cancelled.
bool InputTextDialog(std::string_view FormName, std::string_view Caption, std::string_view Prompt, std::string& Value);

// A borderless pop-up with one number edit, placed by a grid over a cell to
// take a quantity. The host sets PopupForm's left and top, the edit's
// decimals and length, and Value, then calls Execute.
class TNumberForm : public qx::ui::Component {
public:
    explicit TNumberForm(qx::ui::Component* owner = nullptr);
    ~TNumberForm() override;
    std::string className() const override { return "TNumberForm"; }

    qx::ui::Form* PopupForm = nullptr;
    qx::ui::Panel* Panel = nullptr;
    TEditNumber* Edit = nullptr;
    double Value = 0;

    virtual void FormKeyDown(qx::ui::Component* Sender, qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    virtual void Accept(qx::ui::Component* Sender);
    virtual void Cancel(qx::ui::Component* Sender);
    virtual void FormShow(qx::ui::Component* Sender);
    // Shows the pop-up modally with Value in the edit; the modal result.
    virtual qx::ui::ModalResult Execute();
};
