#pragma once

// The program's dialog controls of report templates. They carry the class
// names of the engine's plain controls (a template written with those
// loads into these, attribute for attribute) and add the program's editors
// and rules: the button's OK and Cancel glyphs and captions, the combo
// box's three styles with its lookup items ("name;code", Text the code),
// the date-time control's two editors, the bevel, the number edit.
//
//   auto* n = page.Add(std::make_unique<qx::reports::TfrEditNumber>());
//   n->SetProperty("DecimalCount", Variant(std::int64_t{2}));
//   n->SetProperty("Value", Variant(1.125));   // 1.12 or 1.13 by the rounding method

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/objects/StdControl.h"

namespace qx::ui {
class BevelFrame;
class Button;
class ComboBox;
class DateTimeEdit;
class Label;
class ListBox;
class Memo;
class Panel;
class RadioGroup;
} // namespace qx::ui
class TcsCheckBox;
class TcsDateTimeEdit;
class TcsTextEdit;
class TEditNumber;

// In a namespace of their own: the engine's plain classes have the same
// names in qx::report.
namespace qx::reports {

// The class names a template may use for the program's dialog controls.
#define QX_REPORT_CONTROL(Class)                                                     \
    std::string ClassName() const override { return #Class; }                        \
    std::unique_ptr<qx::report::TfrView> Clone() const override { return CloneAs<Class>(); }

class TfrLabelControl : public TfrStdControl {
public:
    TfrLabelControl();
    QX_REPORT_CONTROL(TfrLabelControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    qx::ui::Label& label() const;

private:
    // With AutoSize the object takes the label's size.
    void FollowLabel();
};

class TfrEditControl : public TfrStdControl {
public:
    TfrEditControl();
    QX_REPORT_CONTROL(TfrEditControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    TcsTextEdit& edit() const;
};

class TfrMemoControl : public TfrStdControl {
public:
    TfrMemoControl();
    QX_REPORT_CONTROL(TfrMemoControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    qx::ui::Memo& memo() const;

protected:
    std::vector<std::string>* Lines(std::string_view upperName) override;
    void LinesChanged(std::string_view upperName) override;

private:
    std::vector<std::string> lines_;
};

// ModalResult 1 gives the OK glyph and caption and makes the button the
// dialog form's OK button; 2 the cancel glyph and "Отмена"; 0 no glyph. A
// caption the designer wrote survives every change of ModalResult.
class TfrButtonControl : public TfrStdControl {
public:
    TfrButtonControl();
    QX_REPORT_CONTROL(TfrButtonControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    qx::ui::Button& button() const;
    void SetModalResult(std::int64_t value);
};

class TfrCheckBoxControl : public TfrStdControl {
public:
    TfrCheckBoxControl();
    QX_REPORT_CONTROL(TfrCheckBoxControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    TcsCheckBox& checkBox() const;

private:
    int alignment_ = 0;
};

// A radio button (a group of one button in the form model): checking one
// unchecks the other radio buttons of its page.
class TfrRadioButtonControl : public TfrStdControl {
public:
    TfrRadioButtonControl();
    QX_REPORT_CONTROL(TfrRadioButtonControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    qx::ui::RadioGroup& radio() const;
    bool Checked() const;
    void SetChecked(bool on);

private:
    void UncheckOthers();
    int alignment_ = 0;
};

class TfrListBoxControl : public TfrStdControl {
public:
    TfrListBoxControl();
    QX_REPORT_CONTROL(TfrListBoxControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    qx::ui::ListBox& list() const;

protected:
    std::vector<std::string>* Lines(std::string_view upperName) override;
    void LinesChanged(std::string_view upperName) override;

private:
    std::vector<std::string> items_;
};

// Styles: 0 csDropDown (text may be typed), 2 csDropDownList, 3 csLookup
// (items "name;code", Text the code). In the two list styles Delete and
// Backspace clear the choice.
class TfrComboBoxControl : public TfrStdControl {
public:
    TfrComboBoxControl();
    QX_REPORT_CONTROL(TfrComboBoxControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    qx::ui::ComboBox& combo() const;
    int Style() const { return style_; }
    void SetStyle(std::int64_t style);
    std::string Text() const;

protected:
    std::vector<std::string>* Lines(std::string_view upperName) override;
    void LinesChanged(std::string_view upperName) override;

private:
    std::vector<std::string> items_;
    int style_ = 0;
};

// The date as the program's date edit shows it; its script runs on a change
// of date and on a click.
class TfrDateEditControl : public TfrStdControl {
public:
    TfrDateEditControl();
    QX_REPORT_CONTROL(TfrDateEditControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    TcsDateTimeEdit& dateEdit() const;
};

// A date (Kind 0) or a time of day (Kind 1), each in an editor of its own;
// the shown one is the control a running dialog gets. Any other kind hides
// both and binds the time editor.
class TfrDateTimeControl : public TfrStdControl {
public:
    TfrDateTimeControl();
    ~TfrDateTimeControl() override;
    QX_REPORT_CONTROL(TfrDateTimeControl)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    int Kind() const { return kind_; }
    void SetKind(std::int64_t kind);
    TcsDateTimeEdit& dateEdit() const { return *date_; }
    qx::ui::DateTimeEdit& timeEdit() const { return *time_; }
    // "dd.mm.yyyy" for a date, "hh:nn:ss" for a time.
    std::string Text() const;

private:
    TcsDateTimeEdit* date_ = nullptr;
    qx::ui::DateTimeEdit* time_ = nullptr;
    // The editor not bound at the moment.
    std::unique_ptr<qx::ui::Control> spare_;
    int kind_ = 0;
    int dateFormat_ = 0, dateMode_ = 0;
};

// A raised or lowered frame or line grouping controls: Align (0 alNone ..
// 5 alClient) places it on the page as on the dialog form; Shape 0 bsBox ..
// 5 bsRightLine; Style 0 bsLowered, 1 bsRaised.
class TcsfrBevel : public TfrStdControl {
public:
    TcsfrBevel();
    QX_REPORT_CONTROL(TcsfrBevel)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    std::string NameBase() const override { return "Bevel"; }
    // A new bevel put on a page at a point keeps its default size only as
    // far as the page lets it.
    void PlaceOn(const qx::report::TfrPage& page, double left, double top);
    bool DesignSizeOn(const qx::report::TfrPage& page, double left, double top, double& width,
                      double& height) const override;
    qx::ui::BevelFrame& bevel() const;
    int Align() const { return align_; }
    int Shape() const { return shape_; }
    int BevelStyle() const { return style_; }

private:
    void ApplyAlign(int align);
    int align_ = 0, shape_ = 1, style_ = 1;
};

// A number with DecimalCount decimals (rounded by the program's rounding
// method), MaxLength characters, negative only with LetMinus. Templates keep
// Value as text with "."; "," reads as well.
class TfrEditNumber : public TfrStdControl {
public:
    TfrEditNumber();
    QX_REPORT_CONTROL(TfrEditNumber)
    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    TEditNumber& number() const;
};

} // namespace qx::reports

#undef QX_REPORT_CONTROL
