#include "platform/ui/PropertyGrid.h"

#include <algorithm>
#include <cstdlib>

namespace qx::ui {

PropertyGrid::PropertyGrid(Component* owner) : Control(owner) {
    setColor(color::Window);
    setBounds(0, 0, 400, 250);
    defineProperty("Editing", [this] { return Variant(editing_); },
                   [this](const Variant& v) { setEditing(v.asBoolOr()); });
    defineProperty("RowHeaderWidth", [this] { return Variant(rowHeaderWidth_); },
                   [this](const Variant& v) { setRowHeaderWidth(int(v.asIntOr())); });
}

PropertyGrid::~PropertyGrid() = default;

bool PropertyGrid::wantsKey(KeyCode key, ShiftState shift) const {
    if (shift::keys(shift) & (shift::Ctrl | shift::Alt)) return false;
    switch (key) {
    case vk::Up: case vk::Down: case vk::Left: case vk::Right: case vk::Back: case vk::Delete: case vk::Space:
        return true;
    case vk::Return:
        return focused_ && focusedEditor_ < int(focused_->editors.size()) &&
               focused_->editors[size_t(focusedEditor_)].kind == PropertyEditorKind::Memo;
    default: return false;
    }
}

PropertyGridRow* PropertyGrid::addCategory(std::string_view caption) {
    auto row = std::make_unique<PropertyGridRow>(PropertyGridRow::Kind::Category);
    row->caption = std::string(caption);
    return addRow(std::move(row), nullptr);
}

PropertyGridRow* PropertyGrid::addRow(std::unique_ptr<PropertyGridRow> row, PropertyGridRow* category) {
    PropertyGridRow* p = row.get();
    if (p->isCategory()) category = nullptr;
    p->category_ = category;
    rows_.push_back(std::move(row));
    // A row goes after the last row of its category; a top-level row at the end.
    auto at = order_.end();
    if (category) {
        auto c = std::find(order_.begin(), order_.end(), category);
        if (c != order_.end()) {
            at = c + 1;
            while (at != order_.end() && (*at)->category_ == category) ++at;
        }
    }
    order_.insert(at, p);
    if (!focused_ && !p->isCategory()) focused_ = p;
    changed(Change::Items);
    return p;
}

void PropertyGrid::clearRows() {
    focused_ = nullptr;
    focusedEditor_ = 0;
    order_.clear();
    rows_.clear();
    changed(Change::Items);
}

PropertyGridRow* PropertyGrid::findRow(std::string_view name) const {
    for (PropertyGridRow* r : order_)
        if (sameName(r->name, name)) return r;
    return nullptr;
}

bool PropertyGrid::hasVisibleChild(const PropertyGridRow& category) const {
    return std::any_of(order_.begin(), order_.end(),
                       [&](const PropertyGridRow* r) { return r->category_ == &category && r->visible_; });
}

void PropertyGrid::setRowVisible(PropertyGridRow* row, bool visible) {
    if (!row || row->visible_ == visible) return;
    row->visible_ = visible;
    if (focused_ && !rowShown(*focused_)) {
        focused_ = nullptr;
        for (PropertyGridRow* r : order_)
            if (!r->isCategory() && rowShown(*r)) {
                focused_ = r;
                break;
            }
        focusedEditor_ = 0;
    }
    changed(Change::Items);
}

bool PropertyGrid::rowShown(const PropertyGridRow& row) const {
    return row.visible_ && (!row.category_ || row.category_->visible_);
}

void PropertyGrid::setEditing(bool v) {
    if (editing_ == v) return;
    editing_ = v;
    valueSelected_ = true;
    changed(Change::ReadOnly);
}

void PropertyGrid::setRowHeaderWidth(int w) {
    rowHeaderWidth_ = std::max(0, w);
    changed(Change::Structure);
}

void PropertyGrid::setFocusedRow(PropertyGridRow* row, int editor) {
    if (row && row->isCategory()) return;
    const int count = row ? int(row->editors.size()) : 0;
    editor = std::clamp(editor, 0, std::max(0, count - 1));
    if (row == focused_ && editor == focusedEditor_) return;
    const bool other = row != focused_;
    focused_ = row;
    focusedEditor_ = editor;
    valueSelected_ = true;
    changed(Change::ItemIndex);
    if (other && OnFocusedRowChanged) OnFocusedRowChanged(this, row);
}

void PropertyGrid::setValue(PropertyGridRow* row, int editor, std::string_view value) {
    if (!row || editor < 0 || editor >= int(row->editors.size())) return;
    PropertyEditor& e = row->editors[size_t(editor)];
    if (e.value == value) return;
    e.value = std::string(value);
    changed(Change::Value);
}

void PropertyGrid::editValue(PropertyGridRow* row, int editor, std::string_view value) {
    if (!row || editor < 0 || editor >= int(row->editors.size())) return;
    if (row->editors[size_t(editor)].value == value) return;
    setValue(row, editor, value);
    if (OnEdited) OnEdited(this, row, editor);
}

std::vector<int> PropertyGrid::checkedPositions(std::string_view value) {
    std::vector<int> out;
    std::string part;
    for (char c : value) {
        if (c == ';' || c == ',') {
            if (!part.empty()) out.push_back(std::atoi(part.c_str()));
            part.clear();
        } else if (c >= '0' && c <= '9') {
            part += c;
        }
    }
    if (!part.empty()) out.push_back(std::atoi(part.c_str()));
    return out;
}

std::string PropertyGrid::checkListValue(const std::vector<int>& positions) {
    if (positions.empty()) return {};
    std::string out = ";";
    for (int p : positions) out += std::to_string(p) + ",";
    return out;
}

std::string PropertyGrid::displayText(const PropertyEditor& e) {
    switch (e.kind) {
    case PropertyEditorKind::Check:
        return e.value == "1" ? "[x]" : e.value == "0" ? "[ ]" : "";
    case PropertyEditorKind::Lookup:
        for (size_t i = 0; i < e.keys.size() && i < e.items.size(); ++i)
            if (std::to_string(e.keys[i]) == e.value) return e.items[i];
        return {};
    case PropertyEditorKind::CheckList: {
        std::string out;
        for (int p : checkedPositions(e.value))
            if (p >= 0 && p < int(e.items.size())) out += (out.empty() ? "" : ", ") + e.items[size_t(p)];
        return out.empty() ? e.emptyText : out;
    }
    default: return e.value;
    }
}

PropertyGridRow* PropertyGrid::rowAt(int y) const {
    if (y < 0) return nullptr;
    int n = y / rowHeight();
    for (PropertyGridRow* r : order_) {
        if (!rowShown(*r)) continue;
        if (n-- == 0) return r;
    }
    return nullptr;
}

PropertyEditor* PropertyGrid::currentEditor() {
    if (!focused_ || focusedEditor_ < 0 || focusedEditor_ >= int(focused_->editors.size())) return nullptr;
    return &focused_->editors[size_t(focusedEditor_)];
}

void PropertyGrid::moveRow(int step) {
    auto it = std::find(order_.begin(), order_.end(), focused_);
    int i = it == order_.end() ? (step > 0 ? -1 : int(order_.size())) : int(it - order_.begin());
    for (i += step; i >= 0 && i < int(order_.size()); i += step) {
        PropertyGridRow* r = order_[size_t(i)];
        if (!r->isCategory() && rowShown(*r)) {
            setFocusedRow(r, 0);
            return;
        }
    }
}

bool PropertyGrid::acceptChar(const PropertyEditor& e, std::string_view value, char32_t ch) const {
    if (ch < 32) return false;
    const size_t length = utf8Length(value);
    switch (e.kind) {
    case PropertyEditorKind::Text: case PropertyEditorKind::Memo:
        return e.maxLength <= 0 || int(length) < e.maxLength;
    case PropertyEditorKind::Number: {
        if (ch == '-') return value.empty();
        if (ch == '.') return e.decimals != 0 && value.find('.') == std::string_view::npos;
        if (ch < '0' || ch > '9') return false;
        const size_t point = value.find('.');
        return e.decimals < 0 || point == std::string_view::npos || int(value.size() - point - 1) < e.decimals;
    }
    case PropertyEditorKind::Date:
        if (!((ch >= '0' && ch <= '9') || ch == '.' || (e.withTime && (ch == ':' || ch == ' ')))) return false;
        return length < (e.withTime ? 19u : 10u);
    default: return false;
    }
}

void PropertyGrid::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) & (shift::Ctrl | shift::Alt)) return;
    if (key == vk::Down || key == vk::Up) {
        moveRow(key == vk::Down ? 1 : -1);
        key = 0;
        return;
    }
    PropertyEditor* e = currentEditor();
    if (!e) return;
    if (key == vk::Left || key == vk::Right) {
        const int step = key == vk::Right ? 1 : -1;
        const int n = int(e->items.size());
        switch (e->kind) {
        case PropertyEditorKind::Lookup: case PropertyEditorKind::RadioGroup: {
            if (!editing_ || n == 0) break;
            int at = -1;
            for (int i = 0; i < n; ++i)
                if ((e->kind == PropertyEditorKind::Lookup && i < int(e->keys.size()) &&
                     std::to_string(e->keys[size_t(i)]) == e->value) ||
                    (e->kind == PropertyEditorKind::RadioGroup && e->items[size_t(i)] == e->value))
                    at = i;
            const int next = std::clamp(at < 0 ? (step > 0 ? 0 : n - 1) : at + step, 0, n - 1);
            editValue(focused_, focusedEditor_,
                      e->kind == PropertyEditorKind::Lookup ? std::to_string(e->keys[size_t(next)])
                                                            : e->items[size_t(next)]);
            break;
        }
        case PropertyEditorKind::CheckList:
            e->itemCursor = std::clamp(e->itemCursor + step, 0, std::max(0, n - 1));
            changed(Change::ItemIndex);
            break;
        default:
            if (focused_->editors.size() > 1 && focusedEditor_ + step >= 0 &&
                focusedEditor_ + step < int(focused_->editors.size()))
                setFocusedRow(focused_, focusedEditor_ + step);
            else
                valueSelected_ = false;
            break;
        }
        key = 0;
        return;
    }
    if (!editing_) return;
    if (key == vk::Delete) {
        editValue(focused_, focusedEditor_, "");
        key = 0;
    } else if (key == vk::Back) {
        if (e->kind == PropertyEditorKind::Text || e->kind == PropertyEditorKind::Memo ||
            e->kind == PropertyEditorKind::Number || e->kind == PropertyEditorKind::Date) {
            std::string v = valueSelected_ ? std::string() : e->value;
            if (!valueSelected_) popUtf8(v);
            valueSelected_ = false;
            editValue(focused_, focusedEditor_, v);
        }
        key = 0;
    } else if (key == vk::Return && e->kind == PropertyEditorKind::Memo) {
        valueSelected_ = false;
        editValue(focused_, focusedEditor_, e->value + "\n");
        key = 0;
    }
}

void PropertyGrid::defaultKeyPress(char32_t& ch) {
    PropertyEditor* e = currentEditor();
    if (!e || !editing_) return;
    if (ch == ' ' && e->kind == PropertyEditorKind::Check) {
        editValue(focused_, focusedEditor_, e->value == "1" ? "0" : "1");
        ch = 0;
        return;
    }
    if (ch == ' ' && e->kind == PropertyEditorKind::CheckList) {
        if (e->itemCursor < 0 || e->itemCursor >= int(e->items.size())) return;
        std::vector<int> ticked = checkedPositions(e->value);
        auto at = std::find(ticked.begin(), ticked.end(), e->itemCursor);
        if (at == ticked.end()) ticked.push_back(e->itemCursor);
        else ticked.erase(at);
        std::sort(ticked.begin(), ticked.end());
        editValue(focused_, focusedEditor_, checkListValue(ticked));
        ch = 0;
        return;
    }
    if (e->kind == PropertyEditorKind::Number && ch == ',') ch = '.';
    // A selected value is replaced by what is typed ("244", then "138": 138).
    std::string v = valueSelected_ ? std::string() : e->value;
    if (!acceptChar(*e, v, ch)) return;
    appendUtf8(v, ch);
    valueSelected_ = false;
    editValue(focused_, focusedEditor_, v);
    ch = 0;
}

void PropertyGrid::doEnter() {
    valueSelected_ = true;
    Control::doEnter();
}

void PropertyGrid::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Control::defaultMouseDown(button, shift, x, y);
    if (button != MouseButton::Left) return;
    if (PropertyGridRow* r = rowAt(y); r && !r->isCategory()) {
        int editor = 0;
        if (r->editors.size() > 1 && x > rowHeaderWidth_) {
            int left = rowHeaderWidth_;
            for (size_t i = 0; i < r->editors.size(); ++i) {
                const int w = r->editors[i].width > 0 ? r->editors[i].width : width() - left;
                if (x >= left && x < left + w) editor = int(i);
                left += w;
            }
        }
        setFocusedRow(r, editor);
    }
}

} // namespace qx::ui
