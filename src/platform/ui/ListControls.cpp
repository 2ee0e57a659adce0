/*
 * Keeps the items, the choice and the default input and drawing of radio groups, combo boxes and
 * list boxes. Mouse and key handlers turn input into an index, the item index setters store it and
 * report it through changed(), and click() or the combo's events tell the program. An index of -1
 * means no choice, and the item index setters turn one out of range into it. The colour and lookup
 * combos keep a second list (colours, keys) beside the captions, so a position must mean the same
 * entry in both.
 */
#include "platform/ui/ListControls.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/ControlText.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace qx::ui {

// --- RadioGroup --------------------------------------------------------------

RadioGroup::RadioGroup(Component* owner) : Control(owner) {
    setBounds(0, 0, 185, 105);
    // The properties go through the setters, so a value set by name gets the same range checks and
    // notifications as one set by a direct call.
    defineProperty("ItemIndex", [this] { return Variant(itemIndex_); },
                   [this](const Variant& v) { setItemIndex(int(v.asIntOr())); });
    defineProperty("Items", [this] { return Variant(detail::joinLines(items_)); },
                   [this](const Variant& v) { setItems(detail::splitLines(v.asString())); });
    defineProperty("Columns", [this] { return Variant(columns_); }, [this](const Variant& v) { setColumns(int(v.asIntOr())); });
}

bool RadioGroup::wantsKey(KeyCode key, ShiftState) const {
    return key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down;
}

void RadioGroup::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The choice is kept by position, not by text: index 2 stays 2 if the new list has three or
    // more items, and becomes -1 without a click() if it is shorter.
    if (itemIndex_ >= int(items_.size())) itemIndex_ = -1;
    changed(Change::Items);
}

void RadioGroup::setItemIndex(int i) {
    if (i < -1 || i >= int(items_.size())) i = -1;
    // Choosing the current item again ends here, so click() below is raised for real changes,
    // whether they come from the user or from code.
    if (i == itemIndex_) return;
    itemIndex_ = i;
    changed(Change::ItemIndex);
    click();
}

// Finds the item under a point, or -1. Five items in 2 columns take 3 rows: column 0 holds items 0
// to 2, column 1 holds 3 and 4. At height 105 inner is 87, so y = 50 gives row 34 * 3 / 87 = 1; at
// width 185, x = 100 gives column 200 / 185 = 1, hence item 1 * 3 + 1 = 4. The free cell below it
// would be 5 and yields -1.
int RadioGroup::itemAt(int x, int y) const {
    int n = int(items_.size());
    if (n == 0) return -1;
    // Under the caption the rows share the height; the items fill the columns top down.
    const int top = 16, inner = std::max(1, height() - top - 2);
    int rows = (n + columns_ - 1) / columns_;
    int row = (y - top) * rows / inner;
    int col = x * columns_ / std::max(1, width());
    // y is tested against top by itself because integer division rounds toward zero: a point just
    // above the rows would otherwise count as row 0.
    if (y < top || row < 0 || row >= rows || col < 0 || col >= columns_) return -1;
    int i = col * rows + row;
    return i < n ? i : -1;
}

void RadioGroup::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Control::defaultMouseDown(button, shift, x, y);
    if (button != MouseButton::Left) return;
    if (int i = itemAt(x, y); i >= 0) setItemIndex(i);
}

void RadioGroup::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) != shift::None || items_.empty()) return;
    // Stops at the ends instead of wrapping. With no choice (-1) all four arrows lead to item 0.
    if (key == vk::Down || key == vk::Right) setItemIndex(std::min(itemIndex_ + 1, int(items_.size()) - 1));
    else if (key == vk::Up || key == vk::Left) setItemIndex(std::max(itemIndex_ - 1, 0));
}

// --- ComboBox ----------------------------------------------------------------

ComboBox::ComboBox(Component* owner) : Control(owner) {
    setColor(color::Window);
    setBounds(0, 0, 145, 21);
    defineProperty("ItemIndex", [this] { return Variant(itemIndex_); },
                   [this](const Variant& v) { setItemIndex(int(v.asIntOr())); });
    defineProperty("DroppedDown", [this] { return Variant(droppedDown_); },
                   [this](const Variant& v) { setDroppedDown(v.asBoolOr()); });
    defineProperty("Items", [this] { return Variant(detail::joinLines(items_)); },
                   [this](const Variant& v) { setItems(detail::splitLines(v.asString())); });
    defineProperty("ReadOnly", [this] { return Variant(readOnly_); },
                   [this](const Variant& v) { setReadOnly(v.asBoolOr()); });
    defineProperty("Style", [this] { return Variant(int(style_)); }, [this](const Variant& v) { setStyle(Style(v.asIntOr())); });
    defineProperty("DropDownCount", [this] { return Variant(dropDownRows_); },
                   [this](const Variant& v) { setDropDownRows(int(v.asIntOr())); });
    defineProperty("MaxLength", [this] { return Variant(maxLength_); },
                   [this](const Variant& v) { setMaxLength(int(v.asIntOr())); });
    defineProperty("CharCase", [this] { return Variant(int(charCase_)); },
                   [this](const Variant& v) { setCharCase(CharCase(v.asIntOr())); });
}

bool ComboBox::wantsKey(KeyCode key, ShiftState) const {
    if (key == vk::Up || key == vk::Down || key == vk::Left || key == vk::Right) return true;
    // An open list takes Enter and Esc itself.
    return droppedDown_ && (key == vk::Return || key == vk::Escape);
}

void ComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    if (itemIndex_ >= int(items_.size())) itemIndex_ = -1;
    changed(Change::Items);
    // The text follows the item now at the kept position; without a choice the text stays as it
    // was.
    if (itemIndex_ >= 0) Control::setText(items_[itemIndex_]);
}

void ComboBox::addItem(std::string item) {
    items_.push_back(std::move(item));
    changed(Change::Items);
}

// Has no early return for an unchanged index: typed text that matches no item also has index -1,
// and setting -1 must still clear it. It raises neither OnSelect nor OnChange; the paths for user
// input do that themselves.
void ComboBox::setItemIndex(int i) {
    if (i < -1 || i >= int(items_.size())) i = -1;
    itemIndex_ = i;
    Control::setText(i >= 0 ? items_[i] : std::string());
    changed(Change::ItemIndex);
}

// Compares exactly, case included; of equal items the first is found.
int ComboBox::indexOf(std::string_view text) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == text) return int(i);
    return -1;
}

void ComboBox::setDroppedDown(bool v) {
    if (v == droppedDown_) return;
    if (v) dropDown();
    else closeUp(true);
}

void ComboBox::dropDown() {
    if (droppedDown_) return;
    // Runs before the index is saved, so a handler may fill the list or set the choice here, and
    // Esc will return to what it left.
    if (OnDropDown) OnDropDown(this);
    savedIndex_ = itemIndex_;
    droppedDown_ = true;
    changed(Change::DroppedDown);
}

// Moves in the open list take effect at once, so accepting has nothing to store, while cancelling
// must go back to the index saved by dropDown().
void ComboBox::closeUp(bool accept) {
    if (!droppedDown_) return;
    // Cleared before any event is raised, so a handler that calls closeUp() again returns at once.
    droppedDown_ = false;
    changed(Change::DroppedDown);
    if (!accept && itemIndex_ != savedIndex_) {
        setItemIndex(savedIndex_);
        // setItemIndex raises no OnChange, yet listeners have already been told of the moves being
        // undone, so they must hear of the return too.
        change();
    }
    if (OnCloseUp) OnCloseUp(this);
}

// The way in for choices made by the user. An index out of range is refused here, not turned into
// -1 as in setItemIndex. OnSelect comes before OnChange, and both see the new index and text.
void ComboBox::selectByUser(int index) {
    if (readOnly_ || index < -1 || index >= int(items_.size())) return;
    if (index == itemIndex_) return;
    setItemIndex(index);
    if (OnSelect) OnSelect(this);
    change();
}

void ComboBox::change() {
    if (OnChange) OnChange(this);
}

// An OnDrawItem handler replaces the whole drawing, background included. An index outside the
// items paints the background alone.
void ComboBox::drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state) {
    if (OnDrawItem) {
        OnDrawItem(this, index, canvas, rect, state);
        return;
    }
    canvas.brushColor = state.selected ? color::Highlight : color::Window;
    canvas.fillRect(rect);
    canvas.font = displayFont();
    canvas.font.color = state.selected ? color::HighlightText : state.disabled ? color::GrayText : color::WindowText;
    if (index >= 0 && index < int(items_.size()))
        canvas.textRect({rect.left + 2, rect.top, rect.width - 4, rect.height}, items_[index], {Alignment::Left, true});
}

// Takes a whole text typed by the user. False means it was refused and nothing changed; True also
// covers a text equal to the current one, which raises no event.
bool ComboBox::acceptUserText(std::string_view t) {
    if (readOnly_ || style_ != Style::DropDown) return false;
    std::string s = applyCharCase(t, charCase_);
    // The length is counted in characters, not bytes, and after the case is applied; a maximum of
    // 0 sets no limit.
    if (maxLength_ > 0 && int(utf8Length(s)) > maxLength_) return false;
    if (s == text()) return true;
    Control::setText(s);
    // Text that equals an item selects it, any other text leaves the index at -1.
    itemIndex_ = indexOf(s);
    change();
    return true;
}

void ComboBox::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Control::defaultMouseDown(button, shift, x, y);
    if (button == MouseButton::Left && !readOnly_ && enabledChain()) setDroppedDown(!droppedDown_);
}

void ComboBox::defaultKeyDown(KeyCode& key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    // Tested before keys with modifiers are dropped below, or Alt+Down would be lost there.
    if ((key == vk::Down && m == shift::Alt) || (key == vk::F4 && m == shift::None)) {
        setDroppedDown(!droppedDown_);
        return;
    }
    if (m != shift::None) return;
    int last = int(items_.size()) - 1;
    switch (key) {
    case vk::Return: if (droppedDown_) closeUp(true); break;
    case vk::Escape: if (droppedDown_) closeUp(false); break;
    case vk::Down: if (last >= 0) selectByUser(std::min(itemIndex_ + 1, last)); break;
    case vk::Up: if (last >= 0) selectByUser(std::max(itemIndex_ - 1, 0)); break;
    // A page is as many items as the open list shows rows. With 10 items and 8 rows, Page Down
    // from 3 gives min(11, 9) = 9 and Page Up from 3 gives 0. At either end the index stays the
    // same and selectByUser raises nothing.
    case vk::Next: if (last >= 0) selectByUser(std::min(itemIndex_ + dropDownRows_, last)); break;
    case vk::Prior: if (last >= 0) selectByUser(std::max(itemIndex_ - dropDownRows_, 0)); break;
    default: break;
    }
}

void ComboBox::defaultKeyPress(char32_t& ch) {
    // Control characters stop here; of them Backspace (8) alone has an effect, and that only on
    // editable, non-empty text.
    if (readOnly_ || ch < 32) {
        if (ch == 8 && style_ == Style::DropDown && !readOnly_ && !text().empty()) {
            std::string t = text();
            popUtf8(t);
            Control::setText(t);
            itemIndex_ = indexOf(t);
            change();
        }
        return;
    }
    if (style_ == Style::DropDownList) {
        // A typed character chooses the next item that starts with it.
        std::string prefix = applyCharCase(std::string() + detail::fromU32(std::u32string(1, ch)), CharCase::Upper);
        int n = int(items_.size());
        // Starts after the current item and wraps, testing the current one last, so repeating a
        // letter walks through its items. With Anna, Boris, Alex and index 0, "a" tries 1, then
        // takes 2; a second "a" takes (2 + 1) % 3 = 0. An empty list skips the loop, so n is not 0
        // in the remainder.
        for (int k = 1; k <= n; ++k) {
            int i = (itemIndex_ + k) % n;
            // Both sides are in upper case, so case does not matter; rfind from position 0 tests
            // the start of the item only.
            if (applyCharCase(items_[i], CharCase::Upper).rfind(prefix, 0) == 0) {
                selectByUser(i);
                return;
            }
        }
        return;
    }
    std::string t = text();
    if (maxLength_ > 0 && int(utf8Length(t)) >= maxLength_) return;
    appendUtf8(t, ch);
    // The case is applied to the whole text, not just to the new character, and before the search,
    // so the index belongs to the text as stored.
    t = applyCharCase(t, charCase_);
    Control::setText(t);
    itemIndex_ = indexOf(t);
    change();
}

// --- ColorComboBox -----------------------------------------------------------

namespace {

// Color keeps red in its low byte: 0x0000FF is red, 0xFF0000 blue.
struct NamedColor {
    Color color;
    const char* name;
};

// The sixteen colours of the classic palette.
constexpr NamedColor kStandardColors[] = {
    {0x000000, "Черный"},      {0x000080, "Бордовый"},     {0x008000, "Зеленый"},   {0x008080, "Оливковый"},
    {0x800000, "Темно-синий"}, {0x800080, "Фиолетовый"},   {0x808000, "Сине-зеленый"}, {0x808080, "Серый"},
    {0xC0C0C0, "Серебристый"}, {0x0000FF, "Красный"},      {0x00FF00, "Салатовый"}, {0x00FFFF, "Желтый"},
    {0xFF0000, "Синий"},       {0xFF00FF, "Розовый"},      {0xFFFF00, "Голубой"},   {0xFFFFFF, "Белый"}};

// Caption of the entry that opens the colour dialog; it stands after all the colours.
constexpr const char* kCustomColor = "Другой...";

// Colours outside the palette are written in the order red, green, blue, the reverse of the
// number: 0x123456 becomes "#563412".
std::string colorName(Color c) {
    for (const auto& n : kStandardColors)
        if (n.color == c) return n.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                  unsigned((c >> 16) & 0xFF));
    return buf;
}

} // namespace

ColorComboBox::ColorComboBox(Component* owner) : ComboBox(owner) {
    setStyle(Style::DropDownList);
    setOwnerDraw(true);
    setDropDownRows(20);
    for (const auto& n : kStandardColors) colors_.push_back(n.color);
    // Needs colors_ filled, as the items are made from it.
    rebuild();
    defineProperty("ColorValue",
                   [this] {
                       auto c = selectedColor();
                       return c ? Variant(int64_t(*c)) : Variant();
                   },
                   [this](const Variant& v) {
                       if (v.isEmpty()) setSelectedColor(std::nullopt);
                       else setSelectedColor(Color(v.asIntOr()));
                   });
}

// Makes the items anew from colors_, item i for colour i, with the custom entry behind them.
// setSelectedColor adds new colours at the end, so a position kept from before still names the
// same colour.
void ColorComboBox::rebuild() {
    int keep = itemIndex();
    std::vector<std::string> items;
    for (Color c : colors_) items.push_back(showNames_ ? colorName(c) : std::string());
    if (allowCustom_) items.push_back(kCustomColor);
    setItems(std::move(items));
    if (keep >= 0 && keep < int(colors_.size())) setItemIndex(keep);
}

// The custom entry lies past the end of colors_, so like -1 it has no colour.
std::optional<Color> ColorComboBox::colorAt(int index) const {
    if (index < 0 || index >= int(colors_.size())) return std::nullopt;
    return colors_[index];
}

std::optional<Color> ColorComboBox::selectedColor() const { return colorAt(itemIndex()); }

// Selects a colour, adding it to the list if it is not there yet; no value clears the choice.
void ColorComboBox::setSelectedColor(std::optional<Color> c) {
    if (!c) {
        setItemIndex(-1);
        return;
    }
    auto it = std::find(colors_.begin(), colors_.end(), *c);
    if (it == colors_.end()) {
        colors_.push_back(*c);
        // The item must exist before it is chosen. With sixteen colours and a custom entry at 16,
        // a new colour takes 16 and the custom entry moves to 17.
        rebuild();
        // push_back may have moved the vector's storage, so the old iterator cannot be used.
        it = colors_.end() - 1;
    }
    setItemIndex(int(it - colors_.begin()));
}

void ColorComboBox::setShowNames(bool v) {
    if (v == showNames_) return;
    showNames_ = v;
    rebuild();
}

void ColorComboBox::setAllowCustom(bool v) {
    if (v == allowCustom_) return;
    allowCustom_ = v;
    rebuild();
}

void ColorComboBox::change() {
    // choosing_ keeps a change raised while the dialog is open from opening a second one.
    if (itemIndex() == customIndex() && !choosing_) {
        // The last entry asks for any colour; cancelled, the list keeps no choice of it.
        choosing_ = true;
        ColorDialogRequest r;
        // The dialog starts from the last colour, which is the latest one added by
        // setSelectedColor, if any.
        r.color = colors_.empty() ? color::Black : colors_.back();
        bool chosen = runColorDialog(r);
        if (chosen) setSelectedColor(r.color);
        else setItemIndex(-1);
        choosing_ = false;
    }
    // Called after the index has left the custom entry, so an OnChange handler reads the picked
    // colour, or none after a cancel.
    ComboBox::change();
}

void ColorComboBox::drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state) {
    if (OnDrawItem) {
        OnDrawItem(this, index, canvas, rect, state);
        return;
    }
    canvas.brushColor = state.selected ? color::Highlight : color::Window;
    canvas.fillRect(rect);
    canvas.font = displayFont();
    canvas.font.color = state.selected ? color::HighlightText : color::WindowText;
    if (auto c = colorAt(index)) {
        // With names the swatch is twice as wide as the row is high: a row 16 high at left 0 gets
        // a swatch 32 wide from 2 to 34, and its name starts at 38. Without names it fills the
        // row.
        int w = showNames_ ? std::min(rect.width, rect.height * 2) : rect.width - 4;
        Rect swatch{rect.left + 2, rect.top + 2, w, std::max(0, rect.height - 4)};
        canvas.brushColor = *c;
        canvas.fillRect(swatch);
        canvas.penColor = color::Black;
        canvas.frameRect(swatch);
        if (showNames_)
            canvas.textRect({swatch.right() + 4, rect.top, rect.right() - swatch.right() - 4, rect.height},
                            colorName(*c), {Alignment::Left, true});
    } else if (index == customIndex()) {
        canvas.textRect({rect.left + 4, rect.top, rect.width - 4, rect.height}, kCustomColor, {Alignment::Left, true});
    }
}

// --- LookupComboBox ----------------------------------------------------------

LookupComboBox::LookupComboBox(Component* owner) : ComboBox(owner) {
    // With this style acceptUserText refuses free text, so the choice comes from the list.
    setStyle(Style::DropDownList);
    defineProperty("KeyValue", [this] { return keyValue(); },
                   [this](const Variant& v) { setKeyValue(v); });
}

void LookupComboBox::setList(std::vector<std::string> captions, std::vector<Variant> keys) {
    keys_ = std::move(keys);
    // Gives every caption a key: missing ones become empty, surplus ones are cut. The keys are set
    // before the items because setItems reports a change, and keyValue() must fit the new list by
    // then.
    keys_.resize(captions.size());
    setItems(std::move(captions));
}

Variant LookupComboBox::keyValue() const {
    int i = itemIndex();
    return i >= 0 && i < int(keys_.size()) ? keys_[i] : Variant();
}

// Chooses the first entry whose key is equal or reads the same as text, so the number 5 finds a
// key "5". An empty key, or one not found, clears the choice; entries with empty keys are not
// found by text.
void LookupComboBox::setKeyValue(const Variant& key) {
    int found = -1;
    if (!key.isEmpty())
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key || (!keys_[i].isEmpty() && keys_[i].asString() == key.asString())) {
                found = int(i);
                break;
            }
    setItemIndex(found);
}

// --- ListBox -----------------------------------------------------------------

ListBox::ListBox(Component* owner) : Control(owner) {
    setColor(color::Window);
    setBounds(0, 0, 121, 97);
    defineProperty("ItemHeight", [this] { return Variant(itemHeight_); },
                   [this](const Variant& v) { setItemHeight(int(v.asIntOr())); });
    defineProperty("TopIndex", [this] { return Variant(topIndex_); },
                   [this](const Variant& v) { setTopIndex(int(v.asIntOr())); });
    defineProperty("MultiSelect", [this] { return Variant(multiSelect_); },
                   [this](const Variant& v) { setMultiSelect(v.asBoolOr()); });
    // Has no setter: the count follows from the marks.
    defineProperty("SelCount", [this] { return Variant(selCount()); });
    defineProperty("Style", [this] { return Variant(int(style_)); },
                   [this](const Variant& v) { setStyle(Style(v.asIntOr())); });
    defineProperty("ItemIndex", [this] { return Variant(itemIndex_); },
                   [this](const Variant& v) { setItemIndex(int(v.asIntOr())); });
    defineProperty("Items", [this] { return Variant(detail::joinLines(items_)); },
                   [this](const Variant& v) { setItems(detail::splitLines(v.asString())); });
}

bool ListBox::wantsKey(KeyCode key, ShiftState) const {
    return key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down;
}

void ListBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // selected_ must hold one mark per item; marks belong to positions, so they do not carry over
    // to a new list.
    selected_.assign(items_.size(), false);
    if (itemIndex_ >= int(items_.size())) itemIndex_ = -1;
    changed(Change::Items);
}

void ListBox::addItem(std::string item) {
    items_.push_back(std::move(item));
    selected_.push_back(false);
    changed(Change::Items);
}

void ListBox::setItemIndex(int i) {
    if (i < -1 || i >= int(items_.size())) i = -1;
    if (i == itemIndex_) return;
    itemIndex_ = i;
    // With single selection the mark follows the index. With multiple selection the marks are left
    // alone, and the callers that want them changed do it themselves.
    if (!multiSelect_) {
        selected_.assign(items_.size(), false);
        if (i >= 0) selected_[i] = true;
    }
    changed(Change::ItemIndex);
    click();
}

bool ListBox::selected(int i) const { return i >= 0 && i < int(selected_.size()) && selected_[i]; }

// Changes one mark without moving itemIndex_ or raising click().
void ListBox::setSelected(int i, bool v) {
    if (i < 0 || i >= int(selected_.size())) return;
    selected_[i] = v;
    changed(Change::State);
}

int ListBox::selCount() const { return int(std::count(selected_.begin(), selected_.end(), true)); }

void ListBox::setTopIndex(int i) {
    // The inner max keeps the upper bound at 0 for an empty list, as clamp needs bounds in order.
    i = std::clamp(i, 0, std::max(0, int(items_.size()) - 1));
    if (i == topIndex_) return;
    topIndex_ = i;
    changed(Change::State);
}

// Counts rows from the first visible item: with topIndex_ 10 and rows 16 high, y = 40 gives 10 + 2
// = 12. A negative y is refused first, since -5 / 16 would round to row 0.
int ListBox::itemAt(int, int y) const {
    if (y < 0) return -1;
    int i = topIndex_ + y / itemHeight_;
    return i < int(items_.size()) ? i : -1;
}

void ListBox::drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state) {
    if (OnDrawItem) {
        OnDrawItem(this, index, canvas, rect, state);
        return;
    }
    // Unlike the combo box, unselected rows use the control's own colour and font colour.
    canvas.brushColor = state.selected ? color::Highlight : color();
    canvas.fillRect(rect);
    canvas.font = displayFont();
    canvas.font.color = state.selected ? color::HighlightText : state.disabled ? color::GrayText : font().color;
    if (index >= 0 && index < int(items_.size()))
        canvas.textRect({rect.left + 2, rect.top, rect.width - 4, rect.height}, items_[index], {Alignment::Left, true});
}

void ListBox::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Control::defaultMouseDown(button, shift, x, y);
    if (button != MouseButton::Left) return;
    int i = itemAt(x, y);
    if (i < 0) return;
    ShiftState m = shift::keys(shift);
    // Ctrl flips the clicked item's mark and leaves the others, so it returns before the code that
    // replaces them.
    if (multiSelect_ && (m & shift::Ctrl)) {
        setSelected(i, !selected(i));
        if (i != itemIndex_) {
            itemIndex_ = i;
            changed(Change::ItemIndex);
            click();
        }
        return;
    }
    // Shift marks the range between the current item and the clicked one, in either direction, and
    // keeps earlier marks. From 2, a click on 5 marks 2 to 5; setItemIndex below then makes 5 the
    // start of the next range.
    if (multiSelect_ && (m & shift::Shift) && itemIndex_ >= 0) {
        int from = std::min(i, itemIndex_), to = std::max(i, itemIndex_);
        for (int k = from; k <= to; ++k) selected_[k] = true;
        changed(Change::State);
    } else if (multiSelect_) {
        selected_.assign(items_.size(), false);
        selected_[i] = true;
        changed(Change::State);
    }
    // Comes after the marks, so click() handlers see the finished selection; with single selection
    // this call sets the mark itself.
    setItemIndex(i);
}

// The keys move the index within the list without wrapping; with multiple selection the marks stay
// as they are.
void ListBox::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) != shift::None || items_.empty()) return;
    int last = int(items_.size()) - 1;
    if (key == vk::Down) setItemIndex(std::min(itemIndex_ + 1, last));
    else if (key == vk::Up) setItemIndex(std::max(itemIndex_ - 1, 0));
    else if (key == vk::Home) setItemIndex(0);
    else if (key == vk::End) setItemIndex(last);
}

} // namespace qx::ui
