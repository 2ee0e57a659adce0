#pragma once

#include "platform/ui/Component.h"
#include "platform/value/Keys.h"

#include <string>
#include <vector>

namespace qx::ui {

class ImageList;
class Menu;

// A menu command or sub-menu. A caption of "-" makes a separator.
class MenuItem : public Component {
public:
    explicit MenuItem(Component* owner = nullptr);
    std::string className() const override { return "TMenuItem"; }
    QX_ANCESTRY(MenuItem, Component)

    // Adds a sub-item owned by this item.
    MenuItem* add(std::string caption, ShortCut shortCut = 0, NotifyEvent onClick = {});
    MenuItem* addSeparator() { return add("-"); }
    // Adds a sub-item at a place among the sub-items (past the end: last).
    MenuItem* insert(int index, std::string caption, ShortCut shortCut = 0, NotifyEvent onClick = {});
    const std::vector<MenuItem*>& items() const { return items_; }
    int count() const { return int(items_.size()); }
    MenuItem* parentItem() const { return parent_; }
    MenuItem* find(std::string_view caption) const;

    const std::string& caption() const { return caption_; }
    void setCaption(std::string c) { caption_ = std::move(c); }
    bool isSeparator() const { return caption_ == "-"; }
    ShortCut shortCut() const { return shortCut_; }
    void setShortCut(ShortCut sc) { shortCut_ = sc; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool checked() const { return checked_; }
    void setChecked(bool v);
    bool radioItem() const { return radioItem_; }
    void setRadioItem(bool v) { radioItem_ = v; }
    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int g) { groupIndex_ = g; }
    bool autoCheck() const { return autoCheck_; }
    void setAutoCheck(bool v) { autoCheck_ = v; }
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int i) { imageIndex_ = i; }
    const std::string& hint() const { return hint_; }
    void setHint(std::string h) { hint_ = std::move(h); }
    // The default item of a menu, shown in bold (the one a double click would choose).
    bool isDefault() const { return default_; }
    void setDefault(bool v);
    // The menu the item belongs to (for its image list), null when none.
    Menu* menu() const;

    // Runs the command (nothing when disabled).
    void click();
    // The enabled, visible item (this or below) whose shortcut it is.
    MenuItem* findShortCut(ShortCut sc);

    NotifyEvent OnClick;

protected:
    void componentRemoved(Component* c) override;
    void publishCommonProperties() override;

private:
    std::vector<MenuItem*> items_;
    MenuItem* parent_ = nullptr;
    std::string caption_, hint_;
    ShortCut shortCut_ = 0;
    bool enabled_ = true, visible_ = true, checked_ = false, radioItem_ = false, autoCheck_ = false,
         default_ = false;
    int groupIndex_ = 0;
    int imageIndex_ = -1;
};

class Menu : public Component {
public:
    explicit Menu(Component* owner = nullptr);
    MenuItem& items() { return *root_; }
    const MenuItem& items() const { return *root_; }
    MenuItem* add(std::string caption, ShortCut sc = 0, NotifyEvent onClick = {}) {
        return root_->add(std::move(caption), sc, std::move(onClick));
    }
    // Clicks the item with this shortcut; True when one was found.
    bool dispatchShortCut(ShortCut sc);
    // Brings the items up to date before a key or the pointer reaches them:
    // a menu that mirrors other controls (a navigator's buttons) shows and
    // enables its items as those controls stand now.
    virtual void refreshItems() {}
    ImageList* images() const { return images_.get(); }
    void setImages(ImageList* l);

private:
    MenuItem* root_;
    Watch<ImageList> images_;
};

class PopupMenu : public Menu {
public:
    explicit PopupMenu(Component* owner = nullptr) : Menu(owner) {}
    std::string className() const override { return "TPopupMenu"; }
    QX_ANCESTRY(PopupMenu, Menu)
    // Runs OnPopup; on screen the presenter then shows the menu at (x, y),
    // screen coordinates.
    void popup(int x, int y);
    NotifyEvent OnPopup;
    // Shows the menu instead of the presenter (a test that picks an item).
    std::function<void(PopupMenu&, int, int)> showHook;
};

class MainMenu : public Menu {
public:
    explicit MainMenu(Component* owner = nullptr) : Menu(owner) {}
    std::string className() const override { return "TMainMenu"; }
    QX_ANCESTRY(MainMenu, Menu)
};

} // namespace qx::ui
