/*
 * Implements the controls of report dialog pages as report objects, each wrapping a live control
 * of the UI library. A constructor attaches the control, and a typed accessor casts it back.
 * GetProperty and SetProperty serve scripts and the designer: they match their own names and pass
 * the rest to TfrStdControl. Save and Load go through TfrStdControl first for the common part,
 * with Caption and Memo as the shared state between it and the control. Text and items are
 * therefore put into Memo before the base saves, and taken from it after the base has loaded.
 */
#include "reports/objects/ReportControls.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pugixml.hpp>

#include "core/data/CommonUtil.h"
#include "core/report/Report.h"
#include "core/report/ReportObjects.h"
#include "platform/os/TextCase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/value/Keys.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"

using qx::report::TfrPropertyInfo;
namespace rp = qx::report;

namespace qx::reports {
class TfrComboBoxControl;
}

namespace {

// Property names are matched without regard to case, so the names compared with the result have to
// be written in capitals.
std::string upper(std::string_view name) { return qx::os::upperLatin(name); }

Variant intValue(std::int64_t v) { return Variant(v); }

// The cast is unchecked. It relies on the constructor having attached a control of that type and
// on no one replacing it. TfrDateTimeControl does swap its control, so it keeps typed pointers
// instead.
template <class T>
T& as(qx::ui::Control* c) {
    return *static_cast<T*>(c);
}

// Numbers as scripts and templates hold them: 1 is right, 2 is centre, and whatever else comes in
// is read as left.
qx::ui::Alignment alignmentOf(std::int64_t v) {
    return v == 1 ? qx::ui::Alignment::Right : v == 2 ? qx::ui::Alignment::Center : qx::ui::Alignment::Left;
}

// The inverse of alignmentOf. Left gives 0, which lets Save test the number and leave the
// attribute out.
int alignmentNumber(qx::ui::Alignment a) {
    return a == qx::ui::Alignment::Right ? 1 : a == qx::ui::Alignment::Center ? 2 : 0;
}

TfrPropertyInfo choice(const char* name, std::vector<std::pair<std::string, int>> choices) {
    return {name, rp::frdtEnum, std::move(choices), {}};
}

// The lines of an object's memo in templates: the engine's plain controls
// keep their text and items there, so their templates read into these.
void setMemo(const rp::TfrView& view, std::vector<std::string> lines) {
    // Save is const, but the memo has to hold the control's current lines before the base class
    // writes it, hence the cast. The previous memo lines are replaced.
    const_cast<rp::TfrView&>(view).Memo = std::move(lines);
}

// The page an object is on, else the report's current page.
const rp::TfrPage* pageOf(const rp::TfrView& v) {
    // An object that is on a page answers with that page even when the report is showing another.
    // The result is null when there is neither a page nor a report.
    if (v.Parent) return v.Parent;
    rp::TfrReport* report = v.Report();
    return report ? report->CurPage : nullptr;
}

// Blanks and control characters off both ends.
std::string trimmed(std::string s) {
    // The comparison needs an unsigned byte. As a signed char, the bytes of Russian letters would
    // be negative, count as blanks and be cut off.
    auto blank = [](unsigned char c) { return c <= ' '; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    // A string of blanks is already empty here, so the loop does not run and an empty string is
    // returned.
    size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// The program's combo box under the object's key rule: in the list styles
// Delete and Backspace clear the choice.
class ReportCombobox : public TqxCombobox {
public:
    // Keeps a reference, not the style itself, so a style set later by a script or a template
    // counts from the next key press. The owner must outlive the combo box, which it does as the
    // holder of the control.
    explicit ReportCombobox(const qx::reports::TfrComboBoxControl& owner) : owner_(owner) {}
    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override {
        // Style 0 is the editable one, where these keys have to go on editing the text.
        if (owner_.Style() != 0 && (key == qx::ui::vk::Delete || key == qx::ui::vk::Back)) {
            setItemIndex(-1);
            // Clearing the key and returning keep the combo box's own handling from acting on it
            // as well.
            key = 0;
            return;
        }
        TqxCombobox::keyDown(key, shift);
    }

private:
    const qx::reports::TfrComboBoxControl& owner_;
};

// A time of day as a day's fraction and back, for the time editor.
std::optional<qx::ui::DateTimeEdit::Moment> timeMoment(double dayFraction) {
    // Drops the days and keeps the time. Because of floor, a negative value still gives a fraction
    // from 0 up to 1: -0.25 becomes 0.75.
    const double frac = dayFraction - std::floor(dayFraction);
    // 0.75 gives 64800 seconds, which is 18:00. A fraction just below 1 can round up to 86400; the
    // remainder turns that into 0, so the time wraps to midnight and does not reach the next day.
    const auto secs = static_cast<std::int64_t>(std::llround(frac * 86400.0)) % 86400;
    return qx::ui::DateTimeEdit::Moment(std::chrono::sys_days{} + std::chrono::seconds(secs));
}

// The inverse of timeMoment: 64800 seconds give 0.75. An empty editor gives 0, which reads the
// same as midnight. A moment before the epoch has a negative remainder, so a day is added: -3600
// becomes 82800, which is 23:00.
double dayFraction(const qx::ui::DateTimeEdit& e) {
    const auto v = e.value();
    if (!v) return 0;
    const auto secs = v->time_since_epoch().count() % 86400;
    return static_cast<double>(secs < 0 ? secs + 86400 : secs) / 86400.0;
}

// Tries the readings in order: a value that already is a date, then text that parses as one, then
// a number taken as the date's numeric value. The number comes last, so text that can be read as a
// date is not turned into a number first.
TDateTime dateOf(const Variant& v) {
    if (const TDateTime* d = v.asDate()) return *d;
    if (auto parsed = ParseDateTime(trimmed(v.toString()))) return *parsed;
    return TDateTime(v.toFloat());
}

} // namespace

namespace qx::reports {

// ------------------------------------------------------------------ label

TfrLabelControl::TfrLabelControl() {
    // The control has to be attached before label() is used, since the accessor casts whatever
    // Control() returns.
    AttachControl(std::make_unique<qx::ui::Label>());
    Caption = "Label";
    label().setCaption(Caption);
    SetBounds(0, 0, 75, 17);
}

qx::ui::Label& TfrLabelControl::label() const { return as<qx::ui::Label>(Control()); }

// A label that sizes itself decides its own extent, so the object's dx and dy are taken from it.
// With autosize off, the object's size stands and nothing is copied.
void TfrLabelControl::FollowLabel() {
    if (!label().autoSize()) return;
    dx = label().width();
    dy = label().height();
}

bool TfrLabelControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "ALIGNMENT") value = intValue(alignmentNumber(label().alignment()));
    else if (n == "AUTOSIZE") value = Variant(label().autoSize());
    else if (n == "WORDWRAP") value = Variant(label().wordWrap());
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrLabelControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "ALIGNMENT") label().setAlignment(alignmentOf(value.toInt()));
    else if (n == "AUTOSIZE") label().setAutoSize(value.toBool());
    else if (n == "WORDWRAP") label().setWordWrap(value.toBool());
    else if (n == "CAPTION") {
        // The base class is called first because it stores the new Caption, which is then shown on
        // the label.
        TfrStdControl::SetProperty(name, value);
        label().setCaption(Caption);
    } else return TfrStdControl::SetProperty(name, value);
    // Caption, wrapping and autosize can change the label's extent, so the object's size is
    // brought up to date after each of them. Inherited properties have returned before this point.
    FollowLabel();
    return true;
}

void TfrLabelControl::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    // Attributes are written when they differ from what Load assumes without them: left alignment,
    // autosize on and no wrapping. A changed default in Load would alter templates already saved.
    if (const int a = alignmentNumber(label().alignment())) node.append_attribute("alignment") = a;
    if (!label().autoSize()) node.append_attribute("autoSize") = false;
    if (label().wordWrap()) node.append_attribute("wordWrap") = true;
}

void TfrLabelControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    // The engine's plain label shows its memo when it has no caption.
    label().setCaption(Caption.empty() ? MemoText() : Caption);
    label().setAlignment(alignmentOf(node.attribute("alignment").as_int()));
    label().setWordWrap(node.attribute("wordWrap").as_bool(false));
    // The stored size is given to the label before autosize is decided. A fixed label keeps it,
    // while a label that sizes itself replaces it through FollowLabel.
    label().setBounds(int(x), int(y), int(dx), int(dy));
    label().setAutoSize(node.attribute("autoSize").as_bool(true));
    FollowLabel();
}

void TfrLabelControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back(choice("Alignment", {{"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2}}));
    list.push_back({"AutoSize", rp::frdtBoolean, {}, {}});
    list.push_back({"Caption", rp::frdtString, {}, {}});
    list.push_back({"WordWrap", rp::frdtBoolean, {}, {}});
}

// ------------------------------------------------------------------ edit

TfrEditControl::TfrEditControl() {
    AttachControl(std::make_unique<TcsTextEdit>());
    edit().setText("Edit");
    SetBounds(0, 0, 121, 21);
}

TcsTextEdit& TfrEditControl::edit() const { return as<TcsTextEdit>(Control()); }

// TEXT and READONLY are read from the live control, so a script sees what the user has typed so
// far and not what the template held.
bool TfrEditControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "TEXT") value = Variant(edit().text());
    else if (n == "READONLY") value = Variant(edit().readOnly());
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrEditControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "TEXT") edit().setText(value.toString());
    else if (n == "READONLY") edit().setReadOnly(value.toBool());
    else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrEditControl::Save(pugi::xml_node& node) const {
    // The text travels in the memo, so it has to be there before the base class saves; no
    // attribute of its own is written for it.
    setMemo(*this, {edit().text()});
    TfrStdControl::Save(node);
    if (edit().readOnly()) node.append_attribute("readOnly") = true;
}

void TfrEditControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    // The base Load has filled the memo by now. The text the constructor put in is replaced, also
    // when the memo is empty.
    edit().setText(MemoText());
    edit().setReadOnly(node.attribute("readOnly").as_bool(false));
}

void TfrEditControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back({"Text", rp::frdtString, {}, {}});
    list.push_back({"ReadOnly", rp::frdtBoolean, {}, {}});
}

// ------------------------------------------------------------------ memo

TfrMemoControl::TfrMemoControl() {
    AttachControl(std::make_unique<qx::ui::Memo>());
    memo().setLines({"Memo"});
    SetBounds(0, 0, 185, 89);
}

qx::ui::Memo& TfrMemoControl::memo() const { return as<qx::ui::Memo>(Control()); }

// Hands out a copy of the control's lines, refreshed on each call. Changes made through the
// pointer reach the control when LinesChanged is called, and the next call to Lines overwrites
// them if it is not. A name other than LINES gives null.
std::vector<std::string>* TfrMemoControl::Lines(std::string_view upperName) {
    if (upperName != "LINES") return nullptr;
    lines_ = memo().lines();
    return &lines_;
}

void TfrMemoControl::LinesChanged(std::string_view) { memo().setLines(lines_); }

// LINES.COUNT can be read here but has no branch in SetProperty, so writing it goes to the base
// class.
bool TfrMemoControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "TEXT") value = Variant(memo().text());
    else if (n == "READONLY") value = Variant(memo().readOnly());
    else if (n == "LINES.COUNT") value = intValue(memo().lineCount());
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrMemoControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "TEXT") memo().setText(value.toString());
    else if (n == "READONLY") memo().setReadOnly(value.toBool());
    else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrMemoControl::Save(pugi::xml_node& node) const {
    // Takes the lines as they stand in the control, including what was typed since loading.
    setMemo(*this, memo().lines());
    TfrStdControl::Save(node);
    if (memo().readOnly()) node.append_attribute("readOnly") = true;
}

void TfrMemoControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    memo().setLines(Memo);
    memo().setReadOnly(node.attribute("readOnly").as_bool(false));
}

void TfrMemoControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back({"Lines", rp::frdtOneObject | rp::frdtHasEditor, {}, {}});
    list.push_back({"Lines.Count", rp::frdtNone, {}, {}});
    list.push_back({"ReadOnly", rp::frdtBoolean, {}, {}});
    list.push_back({"Text", rp::frdtNone, {}, {}});
}

// ------------------------------------------------------------------ button

TfrButtonControl::TfrButtonControl() {
    AttachControl(std::make_unique<qx::ui::Button>());
    Caption = "Button";
    button().setCaption(Caption);
    SetBounds(0, 0, 75, 25);
}

qx::ui::Button& TfrButtonControl::button() const { return as<qx::ui::Button>(Control()); }

// Turns the number into the button's role: 2 is Cancel, 1 is OK and 0 is a plain button. The role
// sets the glyph, the result, the cancel flag and the card's OkButton together, so they have to
// change here and not one by one. Another number clears the cancel flag and leaves the rest as it
// was.
void TfrButtonControl::SetModalResult(std::int64_t value) {
    qx::ui::Button& b = button();
    std::string caption = b.caption();
    b.setCancel(value == 2);
    // Null when the button is not directly on a TFormKart; the role is then set without
    // registering an OK button.
    auto* kart = dynamic_cast<TFormKart*>(b.parent());
    // Gives up the OK role if this button holds it. When another button is registered, that one is
    // left in place.
    auto leaveOk = [&] {
        if (kart && kart->OkButton.get() == &b) kart->OkButton = nullptr;
    };
    if (value == 2) {
        b.setGlyph("CSBBCANCEL");
        b.setModalResult(qx::ui::mr::Cancel);
        // A caption that is still one of the standard words follows the role, so "Button" becomes
        // "Отмена". One the designer wrote, such as "Печать", stays.
        if (caption == "Button" || caption == "Cancel" || caption == "OK") caption = "Отмена";
        leaveOk();
    } else if (value == 1) {
        b.setGlyph("CSBBOK");
        b.setModalResult(qx::ui::mr::Ok);
        // The OK button is reached through the card's OkButton and not as the form's default
        // button, so the default flag is taken off.
        b.setDefault(false);
        if (caption == "Button" || caption == "Cancel" || caption == "Отмена") caption = "OK";
        if (kart) kart->OkButton = &b;
    } else if (value == 0) {
        // Role 0 drops the glyph and the result but keeps the caption, whatever an earlier role
        // made of it.
        b.setModalResult(qx::ui::mr::None);
        b.setGlyph({});
        leaveOk();
    }
    // The object and the control both hold the caption, and they have to agree, because Save works
    // from the object's side.
    Caption = caption;
    b.setCaption(caption);
}

bool TfrButtonControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "MODALRESULT") value = intValue(button().modalResult());
    else if (n == "CANCEL") value = Variant(button().isCancel());
    else if (n == "DEFAULT") value = Variant(button().isDefault());
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrButtonControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "MODALRESULT") SetModalResult(value.toInt());
    else if (n == "CANCEL") button().setCancel(value.toBool());
    else if (n == "DEFAULT") button().setDefault(value.toBool());
    else if (n == "CAPTION") {
        // The base class stores Caption first; the button then shows the stored value.
        TfrStdControl::SetProperty(name, value);
        button().setCaption(Caption);
    } else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrButtonControl::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    // Results other than 1 and 2 are not written, and Load reads a missing attribute as 0, a plain
    // button.
    if (const int r = button().modalResult(); r == 1 || r == 2) node.append_attribute("modalResult") = r;
    if (button().modalResult() == 1)
        if (auto* kart = dynamic_cast<TFormKart*>(button().parent())) kart->OkButton = &button();
}

void TfrButtonControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    // Copied before SetModalResult runs, because that call may overwrite Caption with the standard
    // word for the role.
    const std::string stored = Caption;
    button().setCaption(stored);
    SetModalResult(node.attribute("modalResult").as_int());
    // A default caption follows the modal result; the designer's own stays.
    if (stored != "Button" && stored != "Cancel" && stored != "Ok") {
        Caption = stored;
        button().setCaption(stored);
    }
}

void TfrButtonControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back({"Cancel", rp::frdtNone, {}, {}});
    list.push_back({"Caption", rp::frdtString, {}, {}});
    list.push_back({"Default", rp::frdtNone, {}, {}});
    list.push_back(choice("ModalResult", {{"mrNone", 0}, {"mrOk", 1}, {"mrCancel", 2}}));
}

// ------------------------------------------------------------------ check box

TfrCheckBoxControl::TfrCheckBoxControl() {
    auto box = std::make_unique<TcsCheckBox>();
    box->Transparent = false;
    AttachControl(std::move(box));
    Caption = "CheckBox";
    checkBox().setCaption(Caption);
    SetBounds(0, 0, 97, 17);
}

TcsCheckBox& TfrCheckBoxControl::checkBox() const { return as<TcsCheckBox>(Control()); }

bool TfrCheckBoxControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "ALIGNMENT") value = intValue(alignment_);
    else if (n == "CHECKED") value = Variant(checkBox().checked());
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrCheckBoxControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    // The value is reduced to 0 or 1, so a number such as 2, which means centre for a label,
    // counts as left here.
    if (n == "ALIGNMENT") alignment_ = value.toInt() == 1 ? 1 : 0;
    else if (n == "CHECKED") {
        // An equal value is not passed on, so a script that repeats the current state does not
        // touch the control.
        if (checkBox().checked() != value.toBool()) checkBox().setChecked(value.toBool());
    } else if (n == "CAPTION") {
        TfrStdControl::SetProperty(name, value);
        checkBox().setCaption(Caption);
    } else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrCheckBoxControl::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    // Both attributes are left out at their defaults, left and unchecked, which Load restores when
    // it finds neither.
    if (alignment_) node.append_attribute("alignment") = alignment_;
    if (checkBox().checked()) node.append_attribute("checked") = true;
}

void TfrCheckBoxControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    alignment_ = node.attribute("alignment").as_int() == 1 ? 1 : 0;
    checkBox().setChecked(node.attribute("checked").as_bool(false));
    // The base Load has read Caption into the object; the box still shows the constructor's text
    // until this line.
    checkBox().setCaption(Caption);
}

void TfrCheckBoxControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back(choice("Alignment", {{"taLeftJustify", 0}, {"taRightJustify", 1}}));
    list.push_back({"Checked", rp::frdtBoolean, {}, {}});
    list.push_back({"Caption", rp::frdtString, {}, {}});
}

// ------------------------------------------------------------------ radio button

TfrRadioButtonControl::TfrRadioButtonControl() {
    // One radio button is a group with a single item: index 0 means checked and -1 means not
    // checked. This is why the code below works with item indexes.
    AttachControl(std::make_unique<qx::ui::RadioGroup>());
    Caption = "RadioButton";
    radio().setItems({Caption});
    // Covers a change made by the user. The test matters because unchecking is a change too:
    // without it, a button being cleared would go on to clear its neighbours.
    radio().OnChange = [this](qx::ui::Component*) {
        if (Checked()) UncheckOthers();
    };
    SetBounds(0, 0, 113, 17);
}

qx::ui::RadioGroup& TfrRadioButtonControl::radio() const { return as<qx::ui::RadioGroup>(Control()); }

bool TfrRadioButtonControl::Checked() const { return radio().itemIndex() == 0; }

// The index is set when the state differs, but the neighbours are cleared on every call with true,
// so the rule of one checked button holds even if this one was checked already.
void TfrRadioButtonControl::SetChecked(bool on) {
    if (Checked() != on) radio().setItemIndex(on ? 0 : -1);
    if (on) UncheckOthers();
}

// The separate one-item groups know nothing of each other, so exclusivity is made here. The
// buttons of one page form one set; those on other pages are not looked at. Without a page there
// is nothing to clear.
void TfrRadioButtonControl::UncheckOthers() {
    if (!Parent) return;
    for (const auto& v : Parent->Objects())
        if (auto* other = dynamic_cast<TfrRadioButtonControl*>(v.get()); other && other != this && other->Checked())
            other->radio().setItemIndex(-1);
}

bool TfrRadioButtonControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "ALIGNMENT") value = intValue(alignment_);
    else if (n == "CHECKED") value = Variant(Checked());
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrRadioButtonControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "ALIGNMENT") alignment_ = value.toInt() == 1 ? 1 : 0;
    else if (n == "CHECKED") SetChecked(value.toBool());
    else if (n == "CAPTION") {
        TfrStdControl::SetProperty(name, value);
        // The caption is the group's single item, so changing it replaces the item list. The index
        // is kept aside and set again so that a checked button stays checked.
        const int index = radio().itemIndex();
        radio().setItems({Caption});
        radio().setItemIndex(index);
    } else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrRadioButtonControl::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    if (alignment_) node.append_attribute("alignment") = alignment_;
    if (Checked()) node.append_attribute("checked") = true;
}

void TfrRadioButtonControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    alignment_ = node.attribute("alignment").as_int() == 1 ? 1 : 0;
    radio().setItems({Caption});
    // Set after the items, since index 0 needs an item to point at.
    radio().setItemIndex(node.attribute("checked").as_bool(false) ? 0 : -1);
}

void TfrRadioButtonControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back(choice("Alignment", {{"taLeftJustify", 0}, {"taRightJustify", 1}}));
    list.push_back({"Checked", rp::frdtBoolean, {}, {}});
    list.push_back({"Caption", rp::frdtString, {}, {}});
}

// ------------------------------------------------------------------ list box

TfrListBoxControl::TfrListBoxControl() {
    AttachControl(std::make_unique<qx::ui::ListBox>());
    SetBounds(0, 0, 121, 97);
}

qx::ui::ListBox& TfrListBoxControl::list() const { return as<qx::ui::ListBox>(Control()); }

// Gives out a fresh copy of the items under the name ITEMS. The list box itself changes when
// LinesChanged passes items_ back.
std::vector<std::string>* TfrListBoxControl::Lines(std::string_view upperName) {
    if (upperName != "ITEMS") return nullptr;
    items_ = list().items();
    return &items_;
}

void TfrListBoxControl::LinesChanged(std::string_view) {
    // The choice is held by position, not by text. With item 2 chosen, a list that still has three
    // or more items keeps index 2, even if another text now stands there. An index past the new
    // end is not set again.
    const int index = list().itemIndex();
    list().setItems(items_);
    if (index < int(items_.size())) list().setItemIndex(index);
}

bool TfrListBoxControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "ITEMINDEX") value = intValue(list().itemIndex());
    else if (n == "ITEMS.COUNT") value = intValue(static_cast<std::int64_t>(list().items().size()));
    else if (n == "TEXT") {
        // The index is checked against the items before it is used, so TEXT is an empty string
        // when nothing is chosen.
        const int i = list().itemIndex();
        value = Variant(i >= 0 && i < int(list().items().size()) ? list().items()[size_t(i)] : std::string());
    } else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrListBoxControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "ITEMINDEX") list().setItemIndex(static_cast<int>(value.toInt()));
    else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrListBoxControl::Save(pugi::xml_node& node) const {
    // The items go into the memo before the base class saves it; the chosen index is a separate
    // attribute and is written when there is a choice.
    setMemo(*this, list().items());
    TfrStdControl::Save(node);
    if (list().itemIndex() >= 0) node.append_attribute("itemIndex") = list().itemIndex();
}

void TfrListBoxControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    // Items come before the index, which refers to them. A missing attribute gives -1, no choice.
    list().setItems(Memo);
    list().setItemIndex(node.attribute("itemIndex").as_int(-1));
}

void TfrListBoxControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back({"Items", rp::frdtOneObject | rp::frdtHasEditor, {}, {}});
    list.push_back({"ItemIndex", rp::frdtNone, {}, {}});
    list.push_back({"Items.Count", rp::frdtNone, {}, {}});
}

// ------------------------------------------------------------------ combo box

TfrComboBoxControl::TfrComboBoxControl() {
    // The combo box keeps a reference to this object for its key rule; it does not call the object
    // while it is being built.
    AttachControl(std::make_unique<ReportCombobox>(*this));
    SetBounds(0, 0, 145, 21);
}

qx::ui::ComboBox& TfrComboBoxControl::combo() const { return as<qx::ui::ComboBox>(Control()); }

// Accepts 0, 2 and 3 and ignores other numbers, leaving the style as it was. Both 2 and 3 show a
// closed list; the difference is kept in style_, where Text() looks for it.
void TfrComboBoxControl::SetStyle(std::int64_t style) {
    if (style != 0 && style != 2 && style != 3) return;
    style_ = static_cast<int>(style);
    combo().setStyle(style_ == 0 ? qx::ui::ComboBox::Style::DropDown : qx::ui::ComboBox::Style::DropDownList);
}

std::string TfrComboBoxControl::Text() const {
    std::string text = combo().text();
    if (style_ != 3) return text;
    // In lookup style the item holds two parts split by the first semicolon, and the part after it
    // is the text. "12; Склад" gives "Склад". An item without a semicolon is returned whole.
    const size_t semi = text.find(';');
    if (semi == std::string::npos) return text;
    // At most 255 bytes after the semicolon are taken, and blanks are trimmed after that cut.
    return trimmed(text.substr(semi + 1, 255));
}

std::vector<std::string>* TfrComboBoxControl::Lines(std::string_view upperName) {
    if (upperName != "ITEMS") return nullptr;
    items_ = combo().items();
    return &items_;
}

void TfrComboBoxControl::LinesChanged(std::string_view) {
    // As with the list box, the chosen position is carried over to the new items if they are long
    // enough.
    const int index = combo().itemIndex();
    combo().setItems(items_);
    if (index < int(items_.size())) combo().setItemIndex(index);
}

bool TfrComboBoxControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "ITEMINDEX") value = intValue(combo().itemIndex());
    else if (n == "ITEMS.COUNT") value = intValue(static_cast<std::int64_t>(combo().items().size()));
    else if (n == "STYLE") value = intValue(style_);
    else if (n == "TEXT") value = Variant(Text());
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

// Writing TEXT chooses an existing item and does not enter free text. A text that is not in the
// list leaves the choice as it was, and the call still returns true because the property is known.
bool TfrComboBoxControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "ITEMINDEX") combo().setItemIndex(static_cast<int>(value.toInt()));
    else if (n == "STYLE") SetStyle(value.toInt());
    else if (n == "TEXT") {
        // The engine's combo box chose the item of that text.
        if (const int i = combo().indexOf(value.toString()); i >= 0) combo().setItemIndex(i);
    } else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrComboBoxControl::Save(pugi::xml_node& node) const {
    setMemo(*this, combo().items());
    TfrStdControl::Save(node);
    if (combo().itemIndex() >= 0) node.append_attribute("itemIndex") = combo().itemIndex();
    // Style 0 is not written, and Load assumes it when the attribute is missing.
    if (style_) node.append_attribute("comboStyle") = style_;
}

void TfrComboBoxControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    // The style comes first, then the items and last the index, so the choice is made in the
    // finished list. A stored style other than 0, 2 or 3 is ignored by SetStyle.
    SetStyle(node.attribute("comboStyle").as_int(0));
    combo().setItems(Memo);
    combo().setItemIndex(node.attribute("itemIndex").as_int(-1));
}

void TfrComboBoxControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back({"Items", rp::frdtOneObject | rp::frdtHasEditor, {}, {}});
    list.push_back({"ItemIndex", rp::frdtNone, {}, {}});
    list.push_back({"Items.Count", rp::frdtNone, {}, {}});
    // The numbers have to match those SetStyle accepts; there is no choice with the number 1.
    list.push_back(choice("Style", {{"csDropDown", 0}, {"csDropDownList", 2}, {"csLookup", 3}}));
    list.push_back({"Text", rp::frdtNone, {}, {}});
}

// ------------------------------------------------------------------ date edit

TfrDateEditControl::TfrDateEditControl() {
    AttachControl(std::make_unique<TcsDateTimeEdit>());
    // A click runs the script as well as a change of date.
    dateEdit().OnClick = [this](qx::ui::Component*) { RunOwnScript(); };
    SetBounds(0, 0, 145, 21);
}

TcsDateTimeEdit& TfrDateEditControl::dateEdit() const { return as<TcsDateTimeEdit>(Control()); }

bool TfrDateEditControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "DATE") {
        // An empty edit gives a null value to the script, not a date. Otherwise the time of day is
        // cut off.
        const Variant d = dateEdit().TextDate();
        value = d.isNull() ? d : Variant::date(dateOf(d).datePart(), DatePart::Date);
    } else if (n == "TEXT") value = Variant(dateEdit().text());
    else if (n == "DATEFORMAT") value = intValue(0);
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrDateEditControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    // DATE and TEXT are written the same way: both go through dateOf, so TEXT takes a date in text
    // form as well as a date value.
    if (n == "DATE" || n == "TEXT") dateEdit().SetTextDate(Variant::date(dateOf(value), DatePart::Date));
    else if (n == "DATEFORMAT") {
        // Kept for templates; the date shows as the program's date edit does.
    } else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrDateEditControl::Save(pugi::xml_node& node) const {
    // The date is stored as the text the edit shows, which Load has to parse again.
    setMemo(*this, {dateEdit().text()});
    TfrStdControl::Save(node);
}

void TfrDateEditControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    // A memo that does not parse as a date leaves the edit as it was and raises no error.
    if (auto d = ParseDateTime(trimmed(MemoText()))) dateEdit().SetTextDate(Variant::date(d->datePart(), DatePart::Date));
}

void TfrDateEditControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back({"Date", rp::frdtNone, {}, {}});
    list.push_back(choice("DateFormat", {{"dfShort", 0}, {"dfLong", 1}}));
}

// ------------------------------------------------------------------ date-time

TfrDateTimeControl::TfrDateTimeControl() {
    // Two editors are made at once and one of them is the object's control at a time. The other
    // waits in spare_, so the date and the time both keep their values while the kind changes.
    auto date = std::make_unique<TcsDateTimeEdit>();
    auto time = std::make_unique<qx::ui::DateTimeEdit>(nullptr, qx::ui::DateTimeEdit::Kind::Time);
    // The plain pointers are taken before the owners are moved away. They stay valid after a swap,
    // because the editors themselves are kept and just change hands.
    date_ = date.get();
    time_ = time.get();
    date->setWidth(100);
    time->setWidth(100);
    date->SetTextDate(Variant::date(TDateTime::today(), DatePart::Date));
    time->setValue(timeMoment(TDateTime::now().timePart()));
    // The waiting editor gets a parent of its own and is hidden, since AttachControl is called for
    // the date editor and not for this one.
    time->setParent(&rp::DialogHostForm());
    time->setVisible(false);
    spare_ = std::move(time);
    AttachControl(std::move(date));
    SetBounds(0, 0, 90, 21);
}

TfrDateTimeControl::~TfrDateTimeControl() = default;

// Kind 0 shows the date and kind 1 the time. A larger number is kept, up to 255, but hides both
// editors, with the time editor as the control.
void TfrDateTimeControl::SetKind(std::int64_t kind) {
    kind_ = static_cast<int>(std::clamp<std::int64_t>(kind, 0, 255));
    date_->setVisible(kind_ == 0);
    time_->setVisible(kind_ == 1);
    qx::ui::Control* wanted = kind_ == 0 ? static_cast<qx::ui::Control*>(date_) : time_;
    // ReplaceControl takes the waiting editor and returns the one it replaces, which becomes the
    // new spare. The test prevents a wrong swap: going from kind 1 to 2, the time editor is
    // already in place, and a swap would bring the date back.
    if (Control() != wanted) spare_ = ReplaceControl(std::move(spare_));
}

std::string TfrDateTimeControl::Text() const {
    // Kinds other than 0 give the time; an empty time editor reads as 00:00:00, because
    // dayFraction returns 0 for it.
    if (kind_ != 0) return FormatDateTime("hh:nn:ss", TDateTime(dayFraction(*time_)));
    const Variant d = date_->TextDate();
    return d.isNull() ? std::string() : FormatDateTime("dd/mm/yyyy", dateOf(d));
}

bool TfrDateTimeControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "DATE") {
        // The date can be read whichever editor is showing, since date_ points at the date editor
        // even while it is the spare.
        const Variant d = date_->TextDate();
        value = d.isNull() ? d : Variant::date(dateOf(d).datePart(), DatePart::Date);
    } else if (n == "TIME") value = Variant::date(TDateTime(dayFraction(*time_)), DatePart::Time);
    else if (n == "TEXT") value = Variant(Text());
    else if (n == "KIND") value = intValue(kind_);
    else if (n == "DATEFORMAT" || n == "DATEMODE") value = intValue(0);
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrDateTimeControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "DATE") date_->SetTextDate(Variant::date(dateOf(value), DatePart::Date));
    else if (n == "TIME") time_->setValue(timeMoment(value.toFloat()));
    else if (n == "KIND") SetKind(value.toInt());
    else if (n == "TEXT" || n == "DATEFORMAT" || n == "DATEMODE") {
        // Date and Time change the values; these are not written.
    } else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrDateTimeControl::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    // Kind 0 is left out of the template, and Load falls back to it.
    if (kind_) node.append_attribute("kind") = kind_;
    node.append_attribute("dateFormat") = dateFormat_;
    node.append_attribute("dateMode") = dateMode_;
}

void TfrDateTimeControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    // Goes through SetKind so that the right editor is in place and visible, not just the number
    // changed.
    SetKind(node.attribute("kind").as_int(0));
}

void TfrDateTimeControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back({"Date", rp::frdtDate, {}, {}});
    list.push_back({"Time", rp::frdtTime, {}, {}});
    list.push_back({"Text", rp::frdtString, {}, {}});
    list.push_back(choice("DateFormat", {{"dfShort", 0}, {"dfLong", 1}}));
    list.push_back(choice("Kind", {{"dtkDate", 0}, {"dtkTime", 1}}));
    list.push_back(choice("DateMode", {{"dmComboBox", 0}, {"dmUpDown", 1}}));
}

// ------------------------------------------------------------------ bevel

TcsfrBevel::TcsfrBevel() {
    // The frame shape and raised style chosen here are the ones Load falls back to when a template
    // has no shape or bevelStyle.
    auto bevel = std::make_unique<qx::ui::BevelFrame>();
    bevel->setShape(qx::ui::BevelShape::Frame);
    bevel->setStyle(qx::ui::Bevel::Raised);
    AttachControl(std::move(bevel));
    SetBounds(0, 0, 200, 200);
}

qx::ui::BevelFrame& TcsfrBevel::bevel() const { return as<qx::ui::BevelFrame>(Control()); }

bool TcsfrBevel::DesignSizeOn(const rp::TfrPage& page, double left, double top, double& width, double& height) const {
    // 200 x 200, as far as the page lets it from where it is put.
    width = std::min(200.0, page.Width - left - 10);
    // On a page of 300 by 400 with the bevel put at 150, 50, the width is 300 - 150 - 10 = 140,
    // and the height stays 200, because 400 - 50 - 40 = 310 is more than that.
    height = std::min(200.0, page.Height - top - 40);
    return true;
}

// Moves the object and then cuts its size to what DesignSizeOn allows at that place. It can shrink
// the bevel but not enlarge it: a width of 80 stays 80 when 140 would fit.
void TcsfrBevel::PlaceOn(const rp::TfrPage& page, double left, double top) {
    x = left;
    y = top;
    double w = dx, h = dy;
    DesignSizeOn(page, left, top, w, h);
    dx = std::min(dx, w);
    dy = std::min(dy, h);
}

// Computes the aligned place by letting the UI library lay out the control on the host form, then
// reads the result back into the object. The number is cast straight to the library's enum, so
// callers have to keep it between 0 and 5.
void TcsfrBevel::ApplyAlign(int align) {
    align_ = align;
    qx::ui::Form& host = rp::DialogHostForm();
    // The host form takes the page's size first, since alignment is worked out against the
    // parent's edges. Without a page the form keeps the size it has.
    if (const rp::TfrPage* page = pageOf(*this)) host.setClientSize(int(page->Width), int(page->Height));
    qx::ui::BevelFrame& p = bevel();
    // On another parent, the bevel is just told its alignment; the object's own coordinates are
    // left as they are.
    if (p.parent() != &host) {
        p.setAlign(static_cast<qx::ui::Align>(align));
        return;
    }
    // The control gets the object's current rectangle before the alignment, because aligning to
    // one side keeps part of it: a bevel aligned to the top keeps its height.
    p.setBounds(int(x), int(y), int(dx), int(dy));
    p.setAlign(static_cast<qx::ui::Align>(align));
    // Lays the form out now, so that the coordinates read below are the aligned ones.
    host.realign();
    // The object takes the aligned place (through the properties, so a
    // running dialog's bevel follows).
    TfrStdControl::SetProperty("LEFT", Variant(static_cast<double>(p.left())));
    TfrStdControl::SetProperty("TOP", Variant(static_cast<double>(p.top())));
    TfrStdControl::SetProperty("WIDTH", Variant(static_cast<double>(p.width())));
    dy = p.height();
}

bool TcsfrBevel::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "ALIGN") value = intValue(align_);
    else if (n == "SHAPE") value = intValue(shape_);
    else if (n == "STYLE") value = intValue(style_);
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TcsfrBevel::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    if (n == "ALIGN") {
        // A number outside 0 to 5 is ignored, which keeps the cast in ApplyAlign within the known
        // alignments. The property still counts as handled.
        if (const std::int64_t a = value.toInt(); a >= 0 && a <= 5) ApplyAlign(static_cast<int>(a));
    } else if (n == "SHAPE") {
        if (const std::int64_t s = value.toInt(); s >= 0 && s <= 5) {
            shape_ = static_cast<int>(s);
            bevel().setShape(static_cast<qx::ui::BevelShape>(shape_));
        }
    } else if (n == "STYLE") {
        // Zero is lowered and whatever else is given counts as raised, so style_ holds 0 or 1.
        style_ = value.toInt() == 0 ? 0 : 1;
        bevel().setStyle(style_ ? qx::ui::Bevel::Raised : qx::ui::Bevel::Lowered);
    } else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TcsfrBevel::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    // These three are written even at their default values, unlike the optional attributes of the
    // other controls.
    node.append_attribute("align") = align_;
    node.append_attribute("shape") = shape_;
    node.append_attribute("bevelStyle") = style_;
}

void TcsfrBevel::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    // The values as they were: the object keeps its place.
    align_ = std::clamp(node.attribute("align").as_int(0), 0, 5);
    // Load clamps where SetProperty ignores: a stored shape of 9 becomes 5, while a script that
    // sets 9 changes nothing.
    shape_ = std::clamp(node.attribute("shape").as_int(1), 0, 5);
    style_ = node.attribute("bevelStyle").as_int(1) == 0 ? 0 : 1;
    bevel().setShape(static_cast<qx::ui::BevelShape>(shape_));
    bevel().setStyle(style_ ? qx::ui::Bevel::Raised : qx::ui::Bevel::Lowered);
    // The alignment is set on the control directly. Calling ApplyAlign here would lay the bevel
    // out at once and overwrite the coordinates just loaded.
    bevel().setAlign(static_cast<qx::ui::Align>(align_));
}

void TcsfrBevel::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    // The numbers, not the order of this list, are what counts: they are cast to the library's
    // enums, so they have to stay equal to its values.
    list.push_back(choice("Align", {{"alBottom", 2}, {"alClient", 5}, {"alLeft", 3}, {"alNone", 0}, {"alRight", 4}, {"alTop", 1}}));
    list.push_back(choice("Shape", {{"bsBox", 0}, {"bsFrame", 1}, {"bsLeftLine", 4}, {"bsRightLine", 5}, {"bsTopLine", 2}, {"bsBottomLine", 3}}));
    list.push_back(choice("Style", {{"bsLowered", 0}, {"bsRaised", 1}}));
}

// ------------------------------------------------------------------ number edit

TfrEditNumber::TfrEditNumber() {
    AttachControl(std::make_unique<TEditNumber>());
    SetBounds(0, 0, 100, 21);
}

TEditNumber& TfrEditNumber::number() const { return as<TEditNumber>(Control()); }

bool TfrEditNumber::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upper(name);
    if (n == "MAXLENGTH") value = intValue(number().MaxLength());
    else if (n == "DECIMALCOUNT") value = intValue(number().DecimalCount());
    else if (n == "LETMINUS") value = Variant(number().LetMinus());
    else if (n == "VALUE") value = Variant(number().GetValue());
    else return TfrStdControl::GetProperty(name, value);
    return true;
}

bool TfrEditNumber::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = upper(name);
    TEditNumber& e = number();
    // The limit is set directly here, while the two branches below set it again to its current
    // value after changing the decimals or the sign, so that it is applied with the new setting in
    // place.
    if (n == "MAXLENGTH") e.SetMaxLength(static_cast<int>(value.toInt()));
    else if (n == "DECIMALCOUNT") {
        e.SetDecimalCount(static_cast<int>(value.toInt()));
        e.SetMaxLength(e.MaxLength());
    } else if (n == "LETMINUS") {
        e.SetLetMinus(value.toBool());
        e.SetMaxLength(e.MaxLength());
    } else if (n == "VALUE") e.SetValue(value.isEmpty() ? 0.0 : value.toFloat());
    else return TfrStdControl::SetProperty(name, value);
    return true;
}

void TfrEditNumber::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    node.append_attribute("decimalCount") = number().DecimalCount();
    if (number().LetMinus()) node.append_attribute("letMinus") = true;
    // Written as text with up to eight decimals and no padding zeros, so 1.5 is stored without a
    // tail of noughts.
    node.append_attribute("value") = FormatNumberByFormat("0.########", number().GetValue()).c_str();
    node.append_attribute("maxLength") = number().MaxLength();
}

void TfrEditNumber::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    TEditNumber& e = number();
    // Decimals and sign are set before the value, so the value arrives in an editor already set up
    // for it. A template without decimalCount keeps the editor's own number of decimals.
    e.SetDecimalCount(node.attribute("decimalCount").as_int(e.DecimalCount()));
    e.SetLetMinus(node.attribute("letMinus").as_bool(false));
    // Either separator, as the workstation that wrote it had it.
    e.SetValue(Variant(trimmed(node.attribute("value").as_string("0"))).asDouble());
    // The length limit comes last, when the value and the settings it applies to are in place;
    // without the attribute the current limit is set again.
    e.SetMaxLength(node.attribute("maxLength").as_int(e.MaxLength()));
}

void TfrEditNumber::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    list.push_back({"MaxLength", rp::frdtInteger, {}, {}});
    list.push_back({"DecimalCount", rp::frdtInteger, {}, {}});
    list.push_back({"LetMinus", rp::frdtBoolean, {}, {}});
    list.push_back({"Value", 4, {}, {}});
}

} // namespace qx::reports
