/*
 * Builds trees of menu commands and takes shortcuts and clicks to their handlers. A menu owns one
 * root item and the commands hang below it: an item owned by another item enters that item's list,
 * so ownership and the tree agree. A shortcut passes through the menu's refresh, a search down the
 * tree and then the item's click.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"

#include <algorithm>

namespace qx::ui {

// A new item goes to the end of its parent's list; with an owner that is not a menu item the
// parent stays null.
MenuItem::MenuItem(Component* owner) : Component(owner) {
    if (auto* p = dynamic_cast<MenuItem*>(owner)) {
        parent_ = p;
        p->items_.push_back(this);
    }
}

void MenuItem::publishCommonProperties() {
    Component::publishCommonProperties();
    defineProperty("Caption", [this] { return Variant(caption_); },
                   [this](const Variant& v) { caption_ = v.asString(); });
    defineProperty("Enabled", [this] { return Variant(enabled_); },
                   [this](const Variant& v) { enabled_ = v.asBoolOr(); });
    defineProperty("Visible", [this] { return Variant(visible_); },
                   [this](const Variant& v) { visible_ = v.asBoolOr(); });
    defineProperty("Checked", [this] { return Variant(checked_); },
                   [this](const Variant& v) { setChecked(v.asBoolOr()); });
    defineProperty("Default", [this] { return Variant(default_); },
                   [this](const Variant& v) { setDefault(v.asBoolOr()); });
    defineProperty("Hint", [this] { return Variant(hint_); }, [this](const Variant& v) { hint_ = v.asString(); });
    defineProperty("ImageIndex", [this] { return Variant(imageIndex_); },
                   [this](const Variant& v) { imageIndex_ = int(v.asIntOr()); });
    defineProperty("ShortCut", [this] { return Variant(shortCutToText(shortCut_)); },
                   [this](const Variant& v) {
                       shortCut_ = v.isText() ? textToShortCut(v.asString()) : ShortCut(v.asIntOr());
                   });
}

// Without this the list would keep a pointer to a sub-item that is gone; a component not in the
// list changes nothing.
void MenuItem::componentRemoved(Component* c) {
    items_.erase(std::remove(items_.begin(), items_.end(), c), items_.end());
}

MenuItem* MenuItem::add(std::string caption, ShortCut sc, NotifyEvent onClick) {
    auto* item = make<MenuItem>();
    item->caption_ = std::move(caption);
    item->shortCut_ = sc;
    item->OnClick = std::move(onClick);
    return item;
}

MenuItem* MenuItem::insert(int index, std::string caption, ShortCut sc, NotifyEvent onClick) {
    MenuItem* item = add(std::move(caption), sc, std::move(onClick));
    // The constructor has already appended the new item, so it is taken off the end before the
    // index is clamped: with three older items, index 9 becomes 3 and -1 becomes 0.
    items_.pop_back();
    index = std::clamp(index, 0, int(items_.size()));
    items_.insert(items_.begin() + index, item);
    return item;
}

MenuItem* MenuItem::find(std::string_view caption) const {
    for (MenuItem* i : items_)
        if (i->caption_ == caption) return i;
    return nullptr;
}

void MenuItem::setChecked(bool v) {
    checked_ = v;
    if (v && radioItem_ && parent_)
        for (MenuItem* sib : parent_->items_)
            if (sib != this && sib->radioItem_ && sib->groupIndex_ == groupIndex_) sib->checked_ = false;
}

void MenuItem::setDefault(bool v) {
    default_ = v;
    // One default item per menu.
    if (v && parent_)
        for (MenuItem* sib : parent_->items_)
            if (sib != this) sib->default_ = false;
}

Menu* MenuItem::menu() const {
    for (Component* o = owner(); o; o = o->owner())
        if (auto* m = dynamic_cast<Menu*>(o)) return m;
    return nullptr;
}

void MenuItem::click() {
    if (!enabled_) return;
    // The check changes before the handler runs, so the handler sees the new state; a radio item
    // clicked again stays checked.
    if (autoCheck_) setChecked(radioItem_ ? true : !checked_);
    if (OnClick) OnClick(this);
}

// Searches depth first and tests the sub-items, not this item's own shortcut. A hidden or disabled
// item closes its whole branch, and 0 is refused because it is the value of items without a
// shortcut.
MenuItem* MenuItem::findShortCut(ShortCut sc) {
    if (sc == 0 || !enabled_ || !visible_) return nullptr;
    for (MenuItem* i : items_) {
        if (!i->visible_) continue;
        if (i->shortCut_ == sc && i->enabled_) return i;
        if (MenuItem* d = i->findShortCut(sc)) return d;
    }
    return nullptr;
}

Menu::Menu(Component* owner) : Component(owner) { root_ = make<MenuItem>(); }

bool Menu::dispatchShortCut(ShortCut sc) {
    if (sc == 0) return false;
    refreshItems();
    MenuItem* item = root_->findShortCut(sc);
    if (!item) return false;
    item->click();
    return true;
}

void Menu::setImages(ImageList* l) { images_ = l; }

void PopupMenu::popup(int x, int y) {
    // The handler may destroy this menu, so the watch is tested before a member is used again.
    Watch<PopupMenu> self(this);
    refreshItems();
    if (OnPopup) OnPopup(this);
    if (!self) return;
    if (showHook) showHook(*this, x, y);
    else if (auto* p = app().presenter()) p->popupMenu(*this, x, y);
}

} // namespace qx::ui
