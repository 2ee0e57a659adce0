#pragma once

// Dialog pages: pages of a template shown as a modal form before the report
// is built, their controls placed on it in the page's object order (which is
// the tab order). A button whose ModalResult is 1 is the OK button (also
// Ctrl+Enter); closing the form with Cancel cancels the report. What the user
// entered stays in the objects, so expressions and scripts read it as
// "[edtFrom.Text]" or "chkAll.Checked".
//
//   TfrPage& d = report.AddPage();
//   d.Type = PageType::Dialog; d.Caption = "Период";
//   auto* e = d.Add<TfrEditControl>("edtFrom"); e->SetBounds(10, 10, 120, 22);
//   auto* ok = d.Add<TfrButtonControl>("btnOk"); ok->Caption = "OK"; ok->ModalResult = 1;
//   report.PrepareReport();   // shows the dialog first; false when cancelled
//
// The program adds its own controls by deriving from TfrControl and
// registering the class with the object registry.

#include <functional>
#include <string>
#include <vector>

#include "core/report/ReportObjects.h"

namespace qx::ui {
class Button;
class Control;
class Form;
} // namespace qx::ui

namespace qx::report {

// The base of dialog controls: makes its control of the form model on the
// dialog form and takes the control's value back when the form closes.
class TfrControl : public TfrView {
public:
    bool Enabled = true;
    std::string Caption;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;

    // The control on the form (its bounds and Enabled are set by the caller).
    virtual qx::ui::Control* CreateControl(qx::ui::Form& form) = 0;
    // Takes the entered value from the control made by CreateControl.
    virtual void ReadBack(qx::ui::Control&) {}
    // Gives the control the object's value again (after a script changed it).
    virtual void Apply(qx::ui::Control&) {}
    // A control that binds its own events to its script (the program's
    // controls): the dialog leaves its click alone.
    virtual bool RunsOwnScript() const { return false; }
    // Scripts of its own besides the main one (run on the control's focus
    // events): the dialog readies its script host for them too.
    virtual bool HasEventScripts() const { return false; }
    // The dialog is closing: a control the object keeps leaves the form
    // before the form goes.
    virtual void ReleaseControl(qx::ui::Control&) {}
    std::string ScriptBase() const override { return "TfrControl"; }
};

// How dialog forms are made. The program installs its own dialog form
// class; without it each page is a plain form of the form model.
struct DialogForms {
    // A new form owned by the application, with the given name.
    std::function<qx::ui::Form*(const std::string& name)> Make;
    // The button that confirms the form (an OK button of the page).
    std::function<void(qx::ui::Form& form, qx::ui::Button& button)> SetOkButton;
};
DialogForms& DialogFormMaker();

// The hidden form "DialogForm", off the screen, on which dialog controls
// that keep their control stand while they are designed, loaded or saved.
// Made on first use (again after the application freed it).
qx::ui::Form& DialogHostForm();

class TfrLabelControl : public TfrControl {
public:
    std::string ClassName() const override { return "TfrLabelControl"; }
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrLabelControl>(*this); }
};

// The text is the object's memo ("Text").
class TfrEditControl : public TfrControl {
public:
    std::string ClassName() const override { return "TfrEditControl"; }
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void ReadBack(qx::ui::Control& control) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrEditControl>(*this); }
};

class TfrButtonControl : public TfrControl {
public:
    std::string ClassName() const override { return "TfrButtonControl"; }
    int ModalResult = 0;  // 0 none, 1 OK, 2 Cancel
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrButtonControl>(*this); }
};

class TfrCheckBoxControl : public TfrControl {
public:
    std::string ClassName() const override { return "TfrCheckBoxControl"; }
    bool Checked = false;
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void ReadBack(qx::ui::Control& control) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrCheckBoxControl>(*this); }
};

// Items are the memo's lines; Text is the chosen item.
class TfrComboBoxControl : public TfrControl {
public:
    std::string ClassName() const override { return "TfrComboBoxControl"; }
    int ItemIndex = -1;
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void ReadBack(qx::ui::Control& control) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrComboBoxControl>(*this); }
};

// Several lines of text: the object's memo.
class TfrMemoControl : public TfrControl {
public:
    std::string ClassName() const override { return "TfrMemoControl"; }
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void ReadBack(qx::ui::Control& control) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrMemoControl>(*this); }
};

// A radio button: Checked. The form model has no lone radio button, so it is
// shown as a group of one; buttons of one page exclude each other when read
// back (the first checked one wins).
class TfrRadioButtonControl : public TfrCheckBoxControl {
public:
    std::string ClassName() const override { return "TfrRadioButtonControl"; }
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void ReadBack(qx::ui::Control& control) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrRadioButtonControl>(*this); }
};

// A list of the memo's lines; ItemIndex and Text as the combo box's.
class TfrListBoxControl : public TfrComboBoxControl {
public:
    std::string ClassName() const override { return "TfrListBoxControl"; }
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void ReadBack(qx::ui::Control& control) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrListBoxControl>(*this); }
};

// A date typed or picked: Date and Text are the memo's text ("dd.mm.yyyy").
class TfrDateEditControl : public TfrControl {
public:
    std::string ClassName() const override { return "TfrDateEditControl"; }
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void ReadBack(qx::ui::Control& control) override;
    void Apply(qx::ui::Control& control) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrDateEditControl>(*this); }
};

// Shows a dialog page as a modal form; false when it was cancelled. The
// page's script runs once before the form shows: a modal result it gives
// the page (ModalResult := mrCancel) ends the page unshown, and mrCancel
// cancels the report. A page without controls, or one that is not
// visible, only runs its script. A control's script runs when it is
// clicked; what a script changes in the objects is shown in the controls.
// The report does it for every dialog page unless its OnDialog is set.
bool ShowDialogPage(TfrPage& page);

} // namespace qx::report
