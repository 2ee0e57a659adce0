/*
 * Implements the container controls: panels, boxes, a scroll box, a splitter, tabbed pages, a
 * status bar and a tool bar with its buttons. Containers with borders or tabs report the room left
 * for children through clientRect, and setters tell the base class through changed() what kind of
 * thing changed. The scroll box and the tool bar also react to childrenChanged, the first by
 * clamping its position again, the second by placing its children anew. A page finds its page
 * control through its parent, so it must be parented before it can become active. Events run
 * handlers that may alter or free controls, which is why Watch pointers are tested afterwards.
 */
#include "platform/ui/Containers.h"

#include "platform/ui/Components.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <algorithm>

namespace qx::ui {

BevelFrame::BevelFrame(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 50, 50);
    defineProperty("Shape", [this] { return Variant(int(shape_)); },
                   [this](const Variant& v) { setShape(BevelShape(v.asIntOr())); });
    // The published value is 0 or 1, not the number of the Bevel enumerator, where Lowered is 1
    // and Raised is 2. Any value other than 0 written here means Raised.
    defineProperty("Style", [this] { return Variant(style_ == Bevel::Raised ? 1 : 0); },
                   [this](const Variant& v) { setStyle(v.asIntOr() ? Bevel::Raised : Bevel::Lowered); });
}

Panel::Panel(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 185, 41);
    defineProperty("BevelInner", [this] { return Variant(int(bevelInner_)); },
                   [this](const Variant& v) { setBevelInner(Bevel(v.asIntOr())); });
    defineProperty("BevelOuter", [this] { return Variant(int(bevelOuter_)); },
                   [this](const Variant& v) { setBevelOuter(Bevel(v.asIntOr())); });
    defineProperty("BorderWidth", [this] { return Variant(borderWidth_); },
                   [this](const Variant& v) { setBorderWidth(int(v.asIntOr())); });
    defineProperty("Alignment", [this] { return Variant(int(alignment_)); },
                   [this](const Variant& v) { setAlignment(Alignment(v.asIntOr())); });
}

Rect Panel::clientRect() const {
    // Each bevel that shows takes one pixel on every side, on top of the border width. A new panel
    // of 185 by 41 has only the outer bevel, so its inset is 1 and its client area is 183 by 39.
    // The size stops at 0 when the panel is smaller than its borders.
    int inset = borderWidth_ + (bevelOuter_ != Bevel::None ? 1 : 0) + (bevelInner_ != Bevel::None ? 1 : 0);
    return {inset, inset, std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset)};
}

GroupBox::GroupBox(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 185, 105);
}

// Leaves 2 pixels at the left, right and bottom and 16 at the top: a box of 185 by 105 gives
// children 181 by 87.
Rect GroupBox::clientRect() const { return {2, 16, std::max(0, width() - 4), std::max(0, height() - 18)}; }

ScrollBox::ScrollBox(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 185, 41);
    // Each bar's property moves one axis and passes the other position through unchanged, so both
    // get the clamping of scrollTo.
    defineProperty("HorzScrollBar.Position", [this] { return Variant(scrollX_); },
                   [this](const Variant& v) { scrollTo(int(v.asIntOr()), scrollY_); });
    defineProperty("VertScrollBar.Position", [this] { return Variant(scrollY_); },
                   [this](const Variant& v) { scrollTo(scrollX_, int(v.asIntOr())); });
}

void ScrollBox::scrollTo(int x, int y) {
    Point range = scrollRange();
    Rect client = clientRect();
    // The largest position is the one that shows the end of the content: a range of 500 in a
    // client width of 185 allows 0 to 315. The inner max keeps the upper bound from going below 0
    // when the content is smaller than the box, which std::clamp requires.
    x = std::clamp(x, 0, std::max(0, range.x - client.width));
    y = std::clamp(y, 0, std::max(0, range.y - client.height));
    if (x == scrollX_ && y == scrollY_) return;
    scrollX_ = x;
    scrollY_ = y;
    changed(Change::State);
}

Point ScrollBox::scrollRange() const {
    // Starts at 0, so a box with no showing children has an empty range. Child positions are those
    // in the content and do not include the scroll position, which childOrigin applies separately;
    // the range therefore stays the same while scrolling.
    Point r;
    for (const Control* c : children()) {
        if (!c->visible()) continue;
        r.x = std::max(r.x, c->right());
        r.y = std::max(r.y, c->bottom());
    }
    return r;
}

void ScrollBox::userScroll(bool horizontal, int position) {
    if (horizontal) scrollTo(position, scrollY_);
    else scrollTo(scrollX_, position);
}

void ScrollBox::childrenChanged() {
    Control::childrenChanged();
    // The range changed: the bars follow, and content that shrank scrolls back.
    changed(Change::Structure);
    // Passing the current position runs the clamp again. At 315 with a client width of 185, a
    // range that shrinks from 500 to 300 brings the position back to 115; if it still fits,
    // scrollTo returns without a notice.
    scrollTo(scrollX_, scrollY_);
}

bool ScrollBox::defaultMouseWheel(ShiftState shift, int wheelDelta, int, int) {
    // A delta of 120 is one notch and gives -1 * 3 * 16 = -48, so turning the wheel forward lowers
    // the position and shows earlier content. The result may lie outside the range, as scrollTo
    // clamps it.
    int step = -wheelDelta / 120 * 3 * 16;
    if (shift::keys(shift) & shift::Shift) userScroll(true, scrollX_ + step);
    else userScroll(false, scrollY_ + step);
    return true;
}

void ScrollBox::scrollInView(Control* c) {
    int top = 0, left = 0;
    // Adds up the offsets from the control through its parents until this box is reached, which
    // turns its place into content coordinates even when it sits inside a nested panel.
    for (Control* p = c; p && p != this; p = p->parent()) {
        top += p->top();
        left += p->left();
    }
    int x = scrollX_, y = scrollY_;
    // Scrolls no further than needed: a control above the view goes to its top edge, one below it
    // to its bottom edge, and one in view leaves y alone. In a box 100 high at y 0, a control at
    // 150 that is 20 high gives y = 150 + 20 - 100 = 70.
    if (top < y) y = top;
    else if (top + c->height() > y + height()) y = top + c->height() - height();
    if (left < x) x = left;
    else if (left + c->width() > x + width()) x = left + c->width() - width();
    scrollTo(x, y);
}

Splitter::Splitter(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 3, 100);
    setAlign(Align::Left);
    defineProperty("MinSize", [this] { return Variant(minSize_); }, [this](const Variant& v) { setMinSize(int(v.asIntOr())); });
}

Control* Splitter::resizedControl() const {
    Control* p = parent();
    if (!p) return nullptr;
    Control* best = nullptr;
    for (Control* c : p->children()) {
        // Only showing siblings with the splitter's own alignment count. Among those on the side
        // of the aligned edge, the nearest wins: for a left splitter at 200, a sibling ending at
        // 200 is chosen over one ending at 100. Null means there is nothing to resize.
        if (c == this || c->align() != align() || !c->visible()) continue;
        switch (align()) {
        case Align::Left: if (c->right() <= left() && (!best || c->right() > best->right())) best = c; break;
        case Align::Right: if (c->left() >= right() && (!best || c->left() < best->left())) best = c; break;
        case Align::Top: if (c->bottom() <= top() && (!best || c->bottom() > best->bottom())) best = c; break;
        case Align::Bottom: if (c->top() >= bottom() && (!best || c->top() < best->top())) best = c; break;
        default: break;
        }
    }
    return best;
}

void Splitter::moveBy(int delta) {
    Control* c = resizedControl();
    if (!c) return;
    // Controls aligned right or bottom lie beyond the splitter, so a move to the right or down
    // makes them smaller and delta is subtracted. The size never goes below minSize_: with the
    // default 30, a left control 50 wide moved by -40 becomes 30, not 10. Only the sibling's size
    // is set here.
    switch (align()) {
    case Align::Left: c->setWidth(std::max(minSize_, c->width() + delta)); break;
    case Align::Right: c->setWidth(std::max(minSize_, c->width() - delta)); break;
    case Align::Top: c->setHeight(std::max(minSize_, c->height() + delta)); break;
    case Align::Bottom: c->setHeight(std::max(minSize_, c->height() - delta)); break;
    default: return;
    }
    if (OnMoved) OnMoved(this);
}

// --- Pages -------------------------------------------------------------------

TabSheet::TabSheet(Component* owner) : Control(owner) {
    setTabStop(false);
    setAlign(Align::Client);
    defineProperty("TabVisible", [this] { return Variant(tabVisible_); },
                   [this](const Variant& v) { setTabVisible(v.asBoolOr()); });
    // Published without a setter, because the index follows from the order of the parent's
    // children.
    defineProperty("PageIndex", [this] { return Variant(pageIndex()); });
    defineProperty("ImageIndex", [this] { return Variant(imageIndex_); },
                   [this](const Variant& v) { setImageIndex(int(v.asIntOr())); });
}

PageControl* TabSheet::pageControl() const { return dynamic_cast<PageControl*>(parent()); }

void TabSheet::setPageControl(PageControl* pc) {
    // The parent comes first, since setActivePage refuses a page that is not a child of the
    // control. The first page then becomes active; later ones are hidden so that one page shows at
    // a time.
    setParent(pc);
    if (pc && !pc->activePage()) pc->setActivePage(this);
    else if (pc && pc->activePage() != this) setVisible(false);
}

void TabSheet::setTabVisible(bool v) {
    tabVisible_ = v;
    // Only the tab is affected: hiding the tab of the active page does not switch to another page.
    if (auto* pc = pageControl()) pc->changed(Change::Structure);
}

int TabSheet::pageIndex() const {
    if (auto* pc = pageControl()) {
        // Counts all pages, including those whose tab is hidden. A sheet outside a page control
        // gets -1.
        auto pages = pc->pages();
        auto it = std::find(pages.begin(), pages.end(), this);
        if (it != pages.end()) return int(it - pages.begin());
    }
    return -1;
}

PageControl::PageControl(Component* owner) : Control(owner) {
    setBounds(0, 0, 289, 193);
    defineProperty("ActivePageIndex", [this] { return Variant(activePageIndex()); },
                   [this](const Variant& v) { setActivePageIndex(int(v.asIntOr())); });
}

Rect PageControl::clientRect() const { return {4, 24, std::max(0, width() - 8), std::max(0, height() - 28)}; }

TabSheet* PageControl::addPage(std::string_view name, std::string_view caption) {
    auto* page = ownerForChildren()->make<TabSheet>(name);
    // Set before the page is attached, because attaching the first page activates it and runs
    // OnChange, whose handler can then read the caption.
    page->setCaption(caption);
    page->setPageControl(this);
    changed(Change::Structure);
    return page;
}

std::vector<TabSheet*> PageControl::pages() const {
    std::vector<TabSheet*> out;
    for (Control* c : children())
        if (auto* t = dynamic_cast<TabSheet*>(c)) out.push_back(t);
    return out;
}

bool PageControl::setActivePage(TabSheet* page) {
    // Choosing the current page succeeds without events. Null is accepted and leaves no page
    // active, while a page of another parent is refused.
    if (page == active_.get()) return true;
    if (page && page->parent() != this) return false;
    // OnChanging is asked only when there is a page to leave, so activating the first page cannot
    // be refused.
    if (active_) {
        bool allow = true;
        if (OnChanging) OnChanging(this, allow);
        if (!allow) return false;
    }
    // Read after OnChanging has run, so it is the page active at this moment even if the handler
    // switched pages.
    if (TabSheet* old = active_.get()) old->setVisible(false);
    active_ = page;
    if (page) page->setVisible(true);
    changed(Change::ItemIndex);
    if (OnChange) OnChange(this);
    return true;
}

int PageControl::activePageIndex() const { return active_ ? active_->pageIndex() : -1; }

void PageControl::setActivePageIndex(int i) {
    auto p = pages();
    // An index out of range stands for no page: with three pages, -1 or 3 deactivates the current
    // one, unless OnChanging refuses.
    setActivePage(i >= 0 && i < int(p.size()) ? p[i] : nullptr);
}

void PageControl::selectNextPage(bool forward) {
    auto p = pages();
    int n = int(p.size());
    if (n == 0) return;
    int cur = activePageIndex();
    for (int k = 1; k <= n; ++k) {
        // The second modulo handles negative remainders: going back from page 0 of 3 gives -1 % 3
        // = -1, then -1 + 3 = 2, the last page. Since k runs up to n, the search ends at the
        // current page, and with no visible tab nothing changes.
        int i = ((cur + (forward ? k : -k)) % n + n) % n;
        if (p[i]->tabVisible()) {
            setActivePage(p[i]);
            return;
        }
    }
}

void PageControl::setMultiLine(bool v) {
    if (v == multiLine_) return;
    multiLine_ = v;
    changed(Change::State);
}

void PageControl::defaultKeyDown(KeyCode& key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    // Ctrl+Tab goes forward and Ctrl+Shift+Tab back. The arrow keys work only without modifiers.
    if (key == vk::Tab && (m & shift::Ctrl)) selectNextPage(!(m & shift::Shift));
    else if (m == shift::None && key == vk::Right) selectNextPage(true);
    else if (m == shift::None && key == vk::Left) selectNextPage(false);
}

// --- Status bar --------------------------------------------------------------

StatusBar::StatusBar(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 200, 20);
    setAlign(Align::Bottom);
    defineProperty("SimplePanel", [this] { return Variant(simplePanel_); },
                   [this](const Variant& v) { setSimplePanel(v.asBoolOr()); });
    defineProperty("SimpleText", [this] { return Variant(simpleText_); },
                   [this](const Variant& v) { setSimpleText(v.asString()); });
}

void StatusBar::setPanels(std::vector<StatusPanel> panels) {
    panels_ = std::move(panels);
    changed(Change::Items);
}

StatusPanel& StatusBar::addPanel(std::string text, int width) {
    panels_.push_back({std::move(text), width, Alignment::Left});
    changed(Change::Items);
    // The reference points into the vector, so it holds only until panels are added or replaced.
    // Edits made through it send no notice, unlike setPanelText and setPanelWidth.
    return panels_.back();
}

void StatusBar::setPanelText(int index, std::string text) {
    // An index out of range is ignored, and an unchanged text causes no notice, so callers can set
    // the same text repeatedly at little cost.
    if (index < 0 || index >= int(panels_.size()) || panels_[index].text == text) return;
    panels_[index].text = std::move(text);
    changed(Change::Items);
}

void StatusBar::setPanelWidth(int index, int width) {
    if (index < 0 || index >= int(panels_.size())) return;
    panels_[index].width = width;
    changed(Change::Items);
}

// --- Tool bar ----------------------------------------------------------------

ToolBar::ToolBar(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 200, 29);
    setAlign(Align::Top);
    defineProperty("ShowCaptions", [this] { return Variant(showCaptions_); },
                   [this](const Variant& v) { setShowCaptions(v.asBoolOr()); });
    defineProperty("ButtonWidth", [this] { return Variant(buttonWidth_); },
                   [this](const Variant& v) { setButtonSize(int(v.asIntOr()), buttonHeight_); });
    defineProperty("ButtonHeight", [this] { return Variant(buttonHeight_); },
                   [this](const Variant& v) { setButtonSize(buttonWidth_, int(v.asIntOr())); });
}

ToolButton* ToolBar::addButton(std::string_view name, std::string_view caption, int imageIndex) {
    auto* b = add<ToolButton>(name);
    b->setCaption(caption);
    b->setImageIndex(imageIndex);
    // Placed again now that its caption is known.
    arrange();
    return b;
}

ToolButton* ToolBar::addSeparator(std::string_view name, int width) {
    auto* b = add<ToolButton>(name);
    // The style goes before the width, because arrange gives buttons of other styles buttonWidth_
    // and would overwrite the separator's own width.
    b->setStyle(ToolButton::Style::Separator);
    b->setWidth(width);
    return b;
}

void ToolBar::setButtonSize(int width, int height) {
    buttonWidth_ = std::max(1, width);
    buttonHeight_ = std::max(1, height);
    arrange();
}

void ToolBar::childrenChanged() {
    Control::childrenChanged();
    arrange();
}

void ToolBar::resized() {
    Control::resized();
    // Row breaks depend on the bar's width, so a wrapping bar must be laid out again when its size
    // changes.
    if (wrapable_) arrange();
}

void ToolBar::arrange() {
    // Placing children or resizing the bar can lead back here through childrenChanged and resized.
    // The flag makes such nested calls return, and it is cleared only after the bar's own size is
    // set.
    if (arranging_) return;
    arranging_ = true;
    // x is the left edge for the next child, y the top of the current row and row the height of
    // the tallest child in it so far.
    int x = 0, y = 0, row = 0;
    for (Control* c : children()) {
        // Hidden children take no room, and aligned ones are not part of the row.
        if (!c->visible() || c->align() != Align::None) continue;
        int w = c->width(), h = c->height();
        if (auto* b = dynamic_cast<ToolButton*>(c)) {
            h = buttonHeight_;
            if (b->style() != ToolButton::Style::Separator) {
                w = buttonWidth_;
                // A bar that shows captions gives each button room for its text.
                if (showCaptions_ && !b->caption().empty()) {
                    std::string shown = b->caption();
                    // The ampersand marks the access key and is not drawn, so "&Open" is measured
                    // as "Open".
                    std::erase(shown, '&');
                    // Text 40 pixels wide makes the button 50 wide, while text 10 wide leaves it
                    // at the default 23. A drop-down button then gets 12 more for its arrow.
                    w = std::max(w, measureText(b->font(), shown).width + 10);
                }
                if (b->style() == ToolButton::Style::DropDown) w += kDropDownArrow;
            }
        }
        if (!wrapable_) {
            // Centred in the bar: a button 22 high in a bar of 29 starts at (29 - 22) / 2 = 3. A
            // child taller than the bar starts at 0.
            c->setBounds(x, std::max(0, (height() - h) / 2), w, h);
            x += w;
            continue;
        }
        // The test for x > 0 keeps a child wider than the bar in the row it starts, rather than
        // leaving an empty row above it. In a bar 100 wide, the fifth button of 23 would end at
        // 115, so it opens a new row at y = 22.
        if (x > 0 && x + w > width()) {
            x = 0;
            y += row;
            row = 0;
        }
        c->setBounds(x, y + std::max(0, (buttonHeight_ - h) / 2), w, h);
        row = std::max({row, h, buttonHeight_});
        x += w;
    }
    // y counts only the finished rows, so the last one is added: two rows of 22 make 44. With no
    // child shown the sum is 0 and the height stays. The width is fitted only for a single-row bar
    // that is not aligned top, bottom or client.
    if (wrapable_ && (align() == Align::Top || align() == Align::Bottom) && y + row > 0 && y + row != height())
        setHeight(y + row);
    else if (autoSize_ && !wrapable_ && align() != Align::Top && align() != Align::Bottom && align() != Align::Client &&
             x != width())
        setWidth(x);
    arranging_ = false;
}

std::vector<ToolButton*> ToolBar::buttons() const {
    std::vector<ToolButton*> out;
    for (Control* c : children())
        if (auto* b = dynamic_cast<ToolButton*>(c)) out.push_back(b);
    return out;
}

void ToolBar::setImages(ImageList* l) {
    images_ = l;
    changed(Change::Structure);
}
void ToolBar::setDisabledImages(ImageList* l) { disabledImages_ = l; }
void ToolBar::setHotImages(ImageList* l) { hotImages_ = l; }
void ToolButton::setDropdownMenu(PopupMenu* m) { menu_ = m; }

ToolButton::ToolButton(Component* owner) : Control(owner) {
    setTabStop(false);
}

void ToolButton::publishCommonProperties() {
    Control::publishCommonProperties();
    defineProperty("Style", [this] { return Variant(int(style_)); }, [this](const Variant& v) { setStyle(Style(v.asIntOr())); });
    defineProperty("Down", [this] { return Variant(down_); }, [this](const Variant& v) { setDown(v.asBoolOr()); });
    defineProperty("ImageIndex", [this] { return Variant(imageIndex_); },
                   [this](const Variant& v) { setImageIndex(int(v.asIntOr())); });
    defineProperty("DropdownMenu", [this] { return Variant(menu_ ? menu_->name() : std::string()); },
                   [this](const Variant& v) {
                       std::string n = v.asString();
                       PopupMenu* m = nullptr;
                       // Searches from the button's owner outwards and stops at the first match,
                       // so the nearest menu of that name wins. An empty name skips the search and
                       // clears the menu; an unknown name throws before the current menu is
                       // replaced.
                       for (Component* o = this->owner(); o && !n.empty() && !m; o = o->owner()) m = o->find<PopupMenu>(n);
                       if (!n.empty() && !m) throw UiError("No popup menu named " + n);
                       setDropdownMenu(m);
                   });
}

void ToolButton::mouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Watch<Control> self(this);
    Control::mouseDown(button, shift, x, y);
    // The base class may run handlers that free the button, so the watch is tested before any
    // member is used.
    if (self && button == MouseButton::Left && actsWhileHeld() && enabledChain()) heldDown();
}

void ToolButton::mouseUp(MouseButton button, ShiftState shift, int x, int y) {
    Watch<Control> self(this);
    Control::mouseUp(button, shift, x, y);
    // Unlike the press, the release does not ask for an enabled button, so one disabled while held
    // still gets heldUp and can stop its action.
    if (self && button == MouseButton::Left && actsWhileHeld()) heldUp();
}

void ToolButton::mouseClick() {
    if (!actsWhileHeld()) click();
}

void ToolButton::setStyle(Style s) {
    if (s == style_) return;
    style_ = s;
    changed(Change::State);
    // The style decides whether the bar adds room for an arrow or keeps a separator's width, so
    // the bar places its children again.
    if (auto* bar = dynamic_cast<ToolBar*>(parent())) bar->arrange();
}

void ToolButton::click() {
    if (!enabledChain()) return;
    // Toggled before the click handler runs, which therefore sees the new state.
    if (style_ == Style::Check) setDown(!down_);
    Watch<Control> self(this);
    Control::click();
    // The menu follows the click handler, provided the button still exists. A drop-down style is
    // left out, as its menu opens through dropDown from the arrow.
    if (self && style_ != Style::DropDown && menu_) dropDown();
}

void ToolButton::dropDown() {
    PopupMenu* m = menu_.get();
    if (!m || !enabledChain()) return;
    // The lower left corner of the button in screen coordinates, where the menu opens.
    Point at = clientToScreen({0, height()});
    m->popup(at.x, at.y);
}

} // namespace qx::ui
