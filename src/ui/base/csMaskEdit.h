#pragma once

// The editors cards are built from. Each wraps an editor of the form model
// under the program's class name with the defaults the program relies on;
// the classic property names (MaxLength, CharCase, PasswordChar, Color,
// Font, ReadOnly, EditMask, DataField, ...) are those of the model's
// editors. Two classes add behaviour: the combo box with items that can be
// disabled (TqxCombobox) and the date edit that never stays invalid
// (TcsDateTimeEdit).

#include "core/data/Variant.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/StdControls.h"

#include <string>
#include <vector>

class TcsMaskEdit : public qx::ui::MaskEdit {
public:
    explicit TcsMaskEdit(qx::ui::Component* owner = nullptr) : MaskEdit(owner) {}
    std::string className() const override { return "TcsMaskEdit"; }
    QX_ANCESTRY(TcsMaskEdit, qx::ui::MaskEdit)
};

class TcsTextEdit : public qx::ui::Edit {
public:
    explicit TcsTextEdit(qx::ui::Component* owner = nullptr) : Edit(owner) {}
    std::string className() const override { return "TcsTextEdit"; }
    QX_ANCESTRY(TcsTextEdit, qx::ui::Edit)
};

class TcsButtonEdit : public qx::ui::ButtonEdit {
public:
    explicit TcsButtonEdit(qx::ui::Component* owner = nullptr) : ButtonEdit(owner) {}
    std::string className() const override { return "TcsButtonEdit"; }
    QX_ANCESTRY(TcsButtonEdit, qx::ui::ButtonEdit)
};

class TcsDbEdit : public qx::ui::DBEdit {
public:
    explicit TcsDbEdit(qx::ui::Component* owner = nullptr) : DBEdit(owner) {}
    std::string className() const override { return "TcsDbEdit"; }
    QX_ANCESTRY(TcsDbEdit, qx::ui::DBEdit)
};

// A combo box whose items can be disabled: arrow and page keys skip the
// disabled items in the direction of the key, and a disabled item chosen in
// the open list (or any item when the list is left with Esc) gives way to
// the item chosen when the list opened. OnChange fires for every change of
// the editor; OnSelfOnCloseUp after the list closed.
class TqxCombobox : public qx::ui::ComboBox {
public:
    explicit TqxCombobox(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TqxCombobox"; }
    QX_ANCESTRY(TqxCombobox, qx::ui::ComboBox)

    // Disabling an item beyond the flags grows them (new items enabled);
    // enabling beyond them does nothing.
    void SetItemDisabled(int Index, bool Disabled);
    bool IsItemDisabled(int Index) const;
    bool itemEnabled(int index) const override { return !IsItemDisabled(index); }
    // After the items were loaded: every item enabled.
    void Loaded();

    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int h) { itemHeight_ = h; }
    // The list draws its own rows: the chosen one highlighted with white
    // text, the others black on white, disabled ones greyed.
    void drawItem(int index, qx::ui::Canvas& canvas, const qx::ui::Rect& rect, DrawState state) override;

    qx::ui::NotifyEvent OnSelfOnCloseUp;

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void dropDown() override;
    void closeUp(bool accept) override;
    void doEnter() override;

    // The editor's change: puts the selection on an enabled item, then OnChange.
    void Change(qx::ui::Component* sender);

protected:
    void change() override { Change(this); }
    void defaultKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    bool validIndex(int i) const { return i >= 0 && i < int(items().size()); }

    std::vector<bool> disabled_;
    int savedIndex_ = -1;
    bool opened_ = false;
    bool cancelled_ = false;
    int step_ = 0;
    bool clamp_ = false;
    int itemHeight_ = 0;
};

class TcsDbCombobox : public qx::ui::DBComboBox {
public:
    explicit TcsDbCombobox(qx::ui::Component* owner = nullptr) : DBComboBox(owner) {}
    std::string className() const override { return "TcsDbCombobox"; }
    QX_ANCESTRY(TcsDbCombobox, qx::ui::DBComboBox)
    qx::ui::Alignment Alignment = qx::ui::Alignment::Left;
};

class TcsCheckBox : public qx::ui::CheckBox {
public:
    explicit TcsCheckBox(qx::ui::Component* owner = nullptr) : CheckBox(owner) {}
    std::string className() const override { return "TcsCheckBox"; }
    QX_ANCESTRY(TcsCheckBox, qx::ui::CheckBox)
    bool Transparent = true;
};

// A plain panel for dialogs built in code.
class TcsPanel : public qx::ui::Panel {
public:
    explicit TcsPanel(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsPanel"; }
    QX_ANCESTRY(TcsPanel, qx::ui::Panel)
};

enum class TcsBorderStyle { bsNone, bsSingle };

// The base of the code-entry panels: the caption is the panel's own text for
// the panels built on it to show where they like; the panel itself never
// draws it. Bevels and borders are kept for older form files only.
class TcsCustomPanel : public qx::ui::Panel {
public:
    explicit TcsCustomPanel(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsCustomPanel"; }
    QX_ANCESTRY(TcsCustomPanel, qx::ui::Panel)

    // Reading the caption blanks the panel's visible text.
    std::string Caption();
    void SetCaption(std::string c) { caption_ = std::move(c); }

    qx::ui::Bevel BevelInner = qx::ui::Bevel::None;
    qx::ui::Bevel BevelOuter = qx::ui::Bevel::Raised;
    int BevelWidth = 1;
    int BorderWidth = 0;
    TcsBorderStyle BorderStyle = TcsBorderStyle::bsNone;
    bool Transparent = true;

private:
    std::string caption_;
};

// A date edit that is never left with an invalid date: a text that is no
// date is reported and the previous value (or today) comes back; an empty
// text is allowed only with AllowNullValue.
class TcsDateTimeEdit : public qx::ui::DateTimeEdit {
public:
    explicit TcsDateTimeEdit(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsDateTimeEdit"; }
    QX_ANCESTRY(TcsDateTimeEdit, qx::ui::DateTimeEdit)

    bool AllowNullValue() const { return allowNull_; }
    void SetAllowNullValue(bool v);
    // The buttons of the drop-down calendar: Today, and Clear with AllowNullValue.
    const std::vector<std::string>& DateButtons() const { return dateButtons_; }
    // A date offers Today (and Clear when it may be empty); a date and time
    // offers Now instead, and Now and Today when it may be empty.
    std::vector<CalendarButton> calendarButtons() const override;

    // The date as a Variant: Null when empty, else a date (with its time
    // for a date and time).
    Variant TextDate() const;
    void SetTextDate(const Variant& v);
    Variant TextDateTime() const { return TextDate(); }
    void SetTextDateTime(const Variant& v) { SetTextDate(v); }

    // Checks the shown text: an error is reported and replaced by a valid
    // value; an empty value is replaced unless AllowNullValue. Clears Error.
    void ValidateDate(std::string& DisplayValue, std::string& ErrorText, bool& Error);

protected:
    void doEnter() override;
    void doExit() override;

private:
    Variant parseText(const std::string& text, bool& error) const;
    void showValue(const Variant& v);

    bool allowNull_ = false;
    Variant previous_ = Variant::null();
    std::vector<std::string> dateButtons_{"Today"};
};
