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

#include <string>
#include <vector>

#include "core/report/ReportObjects.h"

namespace qx::ui {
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
};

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

// Shows a dialog page as a modal form; false when it was cancelled. A page
// without controls shows nothing and goes on. The page's script runs before
// the form shows, a control's script when it is clicked; what a script
// changes in the objects is shown in the controls. The report does it for every
// dialog page unless its OnDialog is set.
bool ShowDialogPage(TfrPage& page);

} // namespace qx::report
