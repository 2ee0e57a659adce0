#include "ui/base/csMaskEdit.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>

namespace ui = qx::ui;
namespace vk = qx::ui::vk;

// --- TqxCombobox -------------------------------------------------------------

TqxCombobox::TqxCombobox(ui::Component* owner) : ComboBox(owner) { setOwnerDraw(true); }

void TqxCombobox::drawItem(int index, ui::Canvas& canvas, const ui::Rect& rect, DrawState state) {
    if (OnDrawItem) {
        ComboBox::drawItem(index, canvas, rect, state);
        return;
    }
    canvas.brushColor = state.selected ? ui::color::Highlight : ui::color::White;
    canvas.fillRect(rect);
    canvas.font = displayFont();
    canvas.font.color = IsItemDisabled(index) ? ui::color::GrayText
                        : state.selected      ? ui::color::White
                                              : ui::color::Black;
    if (index >= 0 && index < int(items().size()))
        canvas.textRect({rect.left + 2, rect.top, rect.width - 4, rect.height}, items()[index],
                        {ui::Alignment::Left, true});
}

void TqxCombobox::SetItemDisabled(int Index, bool Disabled) {
    if (Index >= 0 && Index < int(disabled_.size())) {
        disabled_[Index] = Disabled;
    } else if (Disabled && validIndex(Index)) {
        disabled_.resize(Index + 1, false);
        disabled_[Index] = true;
    } else {
        return;
    }
    changed(qx::ui::Change::Items);
}

bool TqxCombobox::IsItemDisabled(int Index) const {
    return Index >= 0 && Index < int(disabled_.size()) && disabled_[Index];
}

void TqxCombobox::Loaded() { disabled_.assign(items().size(), false); }

void TqxCombobox::doEnter() {
    try {
        setDropDownRows(std::min(int(items().size()), 20));
    } catch (...) {
        // The list keeps its number of rows.
    }
    ComboBox::doEnter();
}

void TqxCombobox::keyDown(ui::KeyCode& key, ui::ShiftState shift) {
    ui::ShiftState m = ui::shift::keys(shift);
    if (key == vk::Delete && m == ui::shift::None && !droppedDown()) {
        // The selection is emptied as by the editor, whose change reaches
        // OnChange like any other.
        step_ = 0;
        try {
            if (itemIndex() != -1) {
                setItemIndex(-1);
                Change(this);
            }
        } catch (...) {
            LogSwallowedError("the clearing of a combo box");
        }
        return;
    }
    step_ = 0;
    clamp_ = false;
    if (!droppedDown()) {
        savedIndex_ = itemIndex();
        if (!(m & ui::shift::Alt)) {
            switch (key) {
            case vk::Prior: step_ = -1; clamp_ = true; break;
            case vk::Next: step_ = 1; clamp_ = true; break;
            case vk::End:
            case vk::Left:
            case vk::Up: step_ = -1; break;
            case vk::Home:
            case vk::Right:
            case vk::Down: step_ = 1; break;
            default: break;
            }
        }
    }
    if (key == vk::Escape && opened_) cancelled_ = true;
    ComboBox::keyDown(key, shift);
}

void TqxCombobox::defaultKeyDown(ui::KeyCode& key, ui::ShiftState shift) {
    // The model's combo moves with Up, Down and the page keys; Home, End,
    // Left and Right move the way a drop-down list does.
    int last = int(items().size()) - 1;
    if (ui::shift::keys(shift) == ui::shift::None && last >= 0) {
        switch (key) {
        case vk::Home: selectByUser(0); return;
        case vk::End: selectByUser(last); return;
        case vk::Left: selectByUser(std::max(itemIndex() - 1, 0)); return;
        case vk::Right: selectByUser(std::min(itemIndex() + 1, last)); return;
        default: break;
        }
    }
    ComboBox::defaultKeyDown(key, shift);
}

void TqxCombobox::dropDown() {
    if (droppedDown()) return;
    opened_ = true;
    cancelled_ = false;
    savedIndex_ = itemIndex();
    ComboBox::dropDown();
}

void TqxCombobox::closeUp(bool accept) {
    if (!droppedDown()) return;
    // Closing without accepting counts as leaving the list with Esc: the
    // item chosen when it opened comes back in Change.
    if (!accept) cancelled_ = true;
    ComboBox::closeUp(true);
    Change(this);
    if (OnSelfOnCloseUp) OnSelfOnCloseUp(this);
}

void TqxCombobox::Change(ui::Component* sender) {
    if (!droppedDown()) {
        if (opened_) {
            opened_ = false;
            if (cancelled_ || IsItemDisabled(itemIndex())) setItemIndex(savedIndex_);
            cancelled_ = false;
        } else if (step_ != 0) {
            int i = itemIndex();
            while (IsItemDisabled(i)) i += step_;
            if (clamp_) {
                if (!validIndex(i)) i -= step_;
                while (IsItemDisabled(i) && i != savedIndex_) i -= step_;
            }
            setItemIndex(validIndex(i) ? i : savedIndex_);
        }
        if (IsItemDisabled(itemIndex())) throw ui::UiError("Bad value for ItemIndex in TqxComboBox.Change");
    }
    if (OnChange) OnChange(sender);
}

// --- panels --------------------------------------------------------------------

TcsPanel::TcsPanel(ui::Component* owner) : Panel(owner) {}

TcsCustomPanel::TcsCustomPanel(ui::Component* owner) : Panel(owner) {
    setBevelOuter(ui::Bevel::None);
    setBevelInner(ui::Bevel::None);
}

std::string TcsCustomPanel::Caption() {
    setText(" ");
    return caption_;
}

// --- TcsDateTimeEdit -------------------------------------------------------------

TcsDateTimeEdit::TcsDateTimeEdit(ui::Component* owner) : DateTimeEdit(owner, Kind::Date) {}

void TcsDateTimeEdit::SetAllowNullValue(bool v) {
    if (v == allowNull_) return;
    allowNull_ = v;
    dateButtons_ = v ? std::vector<std::string>{"Today", "Clear"} : std::vector<std::string>{"Today"};
}

namespace {
// A value as a moment with its time: a date value as it is, a text read
// as a date with an optional time.
TDateTime momentOf(const Variant& V) {
    if (const TDateTime* d = V.asDate()) return *d;
    if (auto t = ParseDateTime(Trim(V.toString()))) return *t;
    return VarToDateSafe(V);
}
} // namespace

std::vector<qx::ui::DateTimeEdit::CalendarButton> TcsDateTimeEdit::calendarButtons() const {
    if (kind() == Kind::DateTime)
        return allowNull_ ? std::vector<CalendarButton>{CalendarButton::Clear, CalendarButton::Now, CalendarButton::Today}
                          : std::vector<CalendarButton>{CalendarButton::Now};
    return allowNull_ ? std::vector<CalendarButton>{CalendarButton::Clear, CalendarButton::Today}
                      : std::vector<CalendarButton>{CalendarButton::Today};
}

Variant TcsDateTimeEdit::parseText(const std::string& text, bool& error) const {
    error = false;
    if (text.find_first_not_of(" _.:") == std::string::npos) return Variant::null();
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), '_'), t.end());
    if (auto d = ParseDateTime(t)) return Variant(kind() == Kind::DateTime ? *d : d->datePart());
    error = true;
    return Variant::null();
}

Variant TcsDateTimeEdit::TextDate() const {
    bool error = false;
    return parseText(text(), error);
}

void TcsDateTimeEdit::showValue(const Variant& v) {
    if (VarIsEmptyOrNull(v)) {
        setText("");
        return;
    }
    setText(kind() == Kind::DateTime ? FormatDateTime("dd.mm.yyyy hh:nn:ss", momentOf(v))
                                     : FormatDateTime("dd.mm.yyyy", VarToDateSafe(v)));
}

void TcsDateTimeEdit::SetTextDate(const Variant& v) {
    Variant value = VarIsEmptyOrNull(v)          ? Variant::null()
                    : kind() == Kind::DateTime ? Variant(momentOf(v))
                                               : Variant(VarToDateSafe(v).datePart());
    if (value != TextDate()) showValue(value);
    previous_ = TextDate();
}

void TcsDateTimeEdit::ValidateDate(std::string& DisplayValue, std::string& ErrorText, bool& Error) {
    Variant value;
    if (Error) {
        ShowMessage("Введена неверная дата: " + DisplayValue);
        if (allowNull_ || !previous_.isNull()) value = previous_;
        else value = Variant(TDateTime::today());
    } else {
        bool unreadable = false;
        Variant typed = parseText(DisplayValue, unreadable);
        if (!typed.isNull()) return;
        if (!allowNull_) value = previous_.isNull() ? Variant(TDateTime::today()) : previous_;
        else value = Variant::null();
    }
    showValue(value);
    DisplayValue = text();
    Error = false;
    ErrorText.clear();
}

void TcsDateTimeEdit::doEnter() {
    previous_ = TextDate();
    DateTimeEdit::doEnter();
}

void TcsDateTimeEdit::doExit() {
    std::string display = text();
    bool error = false;
    parseText(display, error);
    std::string errorText;
    ValidateDate(display, errorText, error);
    previous_ = TextDate();
    DateTimeEdit::doExit();
}
