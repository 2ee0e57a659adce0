#pragma once

#include "platform/ui/Control.h"

#include <string>
#include <vector>

namespace qx::ui {

class ImageList;
class PopupMenu;

enum class Bevel { None, Lowered, Raised };

class Panel : public Control {
public:
    explicit Panel(Component* owner = nullptr);
    std::string className() const override { return "TPanel"; }
    QX_ANCESTRY(Panel, Control)
    Bevel bevelInner() const { return bevelInner_; }
    Bevel bevelOuter() const { return bevelOuter_; }
    void setBevelInner(Bevel b) { bevelInner_ = b; changed(Change::State); }
    void setBevelOuter(Bevel b) { bevelOuter_ = b; changed(Change::State); }
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int w) { borderWidth_ = w; realign(); }
    Rect clientRect() const override;
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; }

private:
    Bevel bevelInner_ = Bevel::None, bevelOuter_ = Bevel::Raised;
    int borderWidth_ = 0;
    Alignment alignment_ = Alignment::Center;
};

// A raised or lowered box, frame or line that groups controls by sight.
// Like the class library's graphic controls it lies under the controls
// around it and takes neither the mouse nor the focus.
enum class BevelShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine };

class BevelFrame : public Control {
public:
    explicit BevelFrame(Component* owner = nullptr);
    std::string className() const override { return "TBevel"; }
    QX_ANCESTRY(BevelFrame, Control)
    BevelShape shape() const { return shape_; }
    void setShape(BevelShape s) { shape_ = s; changed(Change::State); }
    // Lowered or Raised.
    Bevel style() const { return style_; }
    void setStyle(Bevel b) { style_ = b; changed(Change::State); }

private:
    BevelShape shape_ = BevelShape::Box;
    Bevel style_ = Bevel::Lowered;
};

class GroupBox : public Control {
public:
    explicit GroupBox(Component* owner = nullptr);
    std::string className() const override { return "TGroupBox"; }
    QX_ANCESTRY(GroupBox, Control)
    Rect clientRect() const override;
};

// A container whose content may be larger than itself. The children keep
// their places in the content; the scroll position moves the content under
// the box. Its range follows the children: when one moves, resizes, shows
// or hides, the presenter's bars follow.
class ScrollBox : public Control {
public:
    explicit ScrollBox(Component* owner = nullptr);
    std::string className() const override { return "TScrollBox"; }
    QX_ANCESTRY(ScrollBox, Control)
    int scrollX() const { return scrollX_; }
    int scrollY() const { return scrollY_; }
    // Within 0 and the range less the client size.
    void scrollTo(int x, int y);
    // Scrolls so that the control (inside this box) is in view.
    void scrollInView(Control* c);
    // The size of the content: the right and bottom edges of the showing children.
    virtual Point scrollRange() const;
    // A person moved a bar to position (the presenter's bars, the wheel).
    virtual void userScroll(bool horizontal, int position);
    Point childOrigin() const override { return {-scrollX_, -scrollY_}; }

protected:
    void childrenChanged() override;
    // The wheel scrolls the content (Shift: sideways), three lines a notch.
    bool defaultMouseWheel(ShiftState shift, int wheelDelta, int x, int y) override;

private:
    int scrollX_ = 0, scrollY_ = 0;
};

// A bar between aligned controls; dragging it resizes the control it sits against.
class Splitter : public Control {
public:
    explicit Splitter(Component* owner = nullptr);
    std::string className() const override { return "TSplitter"; }
    QX_ANCESTRY(Splitter, Control)
    int minSize() const { return minSize_; }
    void setMinSize(int v) { minSize_ = v; }
    // The control the splitter resizes: the aligned sibling just before it.
    Control* resizedControl() const;
    // Moves the splitter by delta pixels (positive to the right or down).
    void moveBy(int delta);
    NotifyEvent OnMoved;

private:
    int minSize_ = 30;
};

class PageControl;

class TabSheet : public Control {
public:
    explicit TabSheet(Component* owner = nullptr);
    std::string className() const override { return "TTabSheet"; }
    QX_ANCESTRY(TabSheet, Control)
    PageControl* pageControl() const;
    void setPageControl(PageControl* pc);
    bool tabVisible() const { return tabVisible_; }
    void setTabVisible(bool v);
    int pageIndex() const;
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int i) { imageIndex_ = i; }

private:
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

// Pages with tabs; only the active page shows.
class PageControl : public Control {
public:
    explicit PageControl(Component* owner = nullptr);
    std::string className() const override { return "TPageControl"; }
    QX_ANCESTRY(PageControl, Control)
    bool canHaveFocus() const override { return true; }
    TabSheet* addPage(std::string_view name, std::string_view caption);
    std::vector<TabSheet*> pages() const;
    int pageCount() const { return int(pages().size()); }
    TabSheet* activePage() const { return active_.get(); }
    // OnChanging may refuse; OnChange runs after the switch.
    bool setActivePage(TabSheet* page);
    int activePageIndex() const;
    void setActivePageIndex(int i);
    // The next or previous page whose tab is visible, wrapping around.
    void selectNextPage(bool forward);
    // The tabs wrap into as many rows as the control's width needs instead
    // of scrolling in one row.
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool v);
    Rect clientRect() const override;

    NotifyEvent OnChange;
    std::function<void(Component* sender, bool& allowChange)> OnChanging;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;

private:
    Watch<TabSheet> active_;
    bool multiLine_ = false;
};

struct StatusPanel {
    std::string text;
    int width = 50;
    Alignment alignment = Alignment::Left;
};

class StatusBar : public Control {
public:
    explicit StatusBar(Component* owner = nullptr);
    std::string className() const override { return "TStatusBar"; }
    QX_ANCESTRY(StatusBar, Control)
    const std::vector<StatusPanel>& panels() const { return panels_; }
    void setPanels(std::vector<StatusPanel> panels);
    StatusPanel& addPanel(std::string text = {}, int width = 50);
    void clearPanels() { setPanels({}); }
    void setPanelText(int index, std::string text);
    void setPanelWidth(int index, int width);
    bool simplePanel() const { return simplePanel_; }
    void setSimplePanel(bool v) { simplePanel_ = v; changed(Change::Items); }
    const std::string& simpleText() const { return simpleText_; }
    void setSimpleText(std::string t) { simpleText_ = std::move(t); changed(Change::Items); }

private:
    std::vector<StatusPanel> panels_;
    bool simplePanel_ = false;
    std::string simpleText_;
};

class ToolButton;

// A bar of tool buttons and any other controls (a combo box, a spin edit,
// an edit, a check box): its children stand side by side in the order they
// were added, buttons ButtonWidth by ButtonHeight (a drop-down button wider
// by its arrow, a separator its own width), other controls their own size,
// centred in the bar's height.
class ToolBar : public Control {
public:
    explicit ToolBar(Component* owner = nullptr);
    std::string className() const override { return "TToolBar"; }
    QX_ANCESTRY(ToolBar, Control)
    ToolButton* addButton(std::string_view name, std::string_view caption, int imageIndex = -1);
    ToolButton* addSeparator(std::string_view name = {}, int width = 8);
    std::vector<ToolButton*> buttons() const;
    int buttonWidth() const { return buttonWidth_; }
    int buttonHeight() const { return buttonHeight_; }
    void setButtonSize(int width, int height);
    // Places the children again (done by itself when children come, go, show or hide).
    void arrange();
    // The arrow a drop-down button adds to its width.
    static constexpr int kDropDownArrow = 12;
    ImageList* images() const { return images_.get(); }
    void setImages(ImageList* l);
    ImageList* disabledImages() const { return disabledImages_.get(); }
    void setDisabledImages(ImageList* l);
    ImageList* hotImages() const { return hotImages_.get(); }
    void setHotImages(ImageList* l);
    bool showCaptions() const { return showCaptions_; }
    void setShowCaptions(bool v) { showCaptions_ = v; changed(Change::Structure); arrange(); }
    // A wrapping bar starts a new row where the next child would pass its
    // right edge, and a bar at the top or bottom takes the rows' height.
    bool wrapable() const { return wrapable_; }
    void setWrapable(bool v) { wrapable_ = v; arrange(); }
    // A bar of one row that is as wide as its shown children need (a bar at
    // the right of a search row leaves the rest of the row to the edits).
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v) { autoSize_ = v; arrange(); }

protected:
    void childrenChanged() override;
    void resized() override;

private:
    Watch<ImageList> images_, disabledImages_, hotImages_;
    bool showCaptions_ = false;
    bool wrapable_ = false;
    bool autoSize_ = false;
    int buttonWidth_ = 23, buttonHeight_ = 22;
    bool arranging_ = false;
};

class ToolButton : public Control {
public:
    enum class Style { Button, Check, DropDown, Separator };
    explicit ToolButton(Component* owner = nullptr);
    std::string className() const override { return "TToolButton"; }
    QX_ANCESTRY(ToolButton, Control)
    Style style() const { return style_; }
    void setStyle(Style s);
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int i) { imageIndex_ = i; changed(Change::Data); }
    bool down() const { return down_; }
    void setDown(bool v) { down_ = v; changed(Change::State); }
    PopupMenu* dropdownMenu() const { return menu_.get(); }
    void setDropdownMenu(PopupMenu* m);
    // A button of a drop-down style shows its menu from its arrow; any
    // other button with a menu shows it when clicked.
    void click() override;
    // The arrow of a drop-down button: the menu pops up under the button.
    void dropDown();
    // A button that acts while it is held (auto-repeat) hears the press and
    // the release of the left button (heldDown, heldUp) and clicks itself;
    // the release then clicks no more.
    virtual bool actsWhileHeld() const { return false; }
    virtual void heldDown() {}
    virtual void heldUp() {}
    void mouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    void mouseUp(MouseButton button, ShiftState shift, int x, int y) override;
    void mouseClick() override;

protected:
    void publishCommonProperties() override;

private:
    Style style_ = Style::Button;
    int imageIndex_ = -1;
    bool down_ = false;
    Watch<PopupMenu> menu_;
};

} // namespace qx::ui
