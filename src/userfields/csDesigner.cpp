/*
 * Lets a user rearrange the fields of a card form by covering each listed control with a picture
 * handle that is dragged, aligned or resized in its place. BeginDesign hides the real controls,
 * lays a dotted grid behind them and routes mouse and shortcut events here; EndDesign writes the
 * positions back and removes handles and grids. In between, a handle's position leads and its
 * control catches up in RefreshHandle, AutoTabOrder or EndDesign, while widths and pictures come
 * from the control. The selection list drives moving, aligning and the state of the alignment
 * buttons. Traversal order is kept apart, in a sorted list of page-and-position keys that stays
 * readable after a run ends.
 */
#include "userfields/csDesigner.h"

#include "core/data/StrProc.h"
#include "platform/os/NameValue.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/ControlPicture.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "platform/image/Picture.h"

#include <algorithm>
#include <cstdio>

using namespace qx::ui;

namespace {

// Gives numbers a fixed width so that keys compare as text in numeric order: 7 becomes "007" and
// sorts before "012". Negative values count as 0, and the order holds up to 999.
std::string padded3(int N) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", std::max(0, N));
    return buf;
}
// Four digits, because pixel positions pass 999; used for the sort keys in AutoTabOrder.
std::string padded4(int N) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", std::max(0, N));
    return buf;
}
// Drops the prefix up to the first underscore only: "a_b_c" gives "b_c", and a name without an
// underscore comes back whole.
std::string afterUnderscore(const std::string& Name) {
    const size_t u = Name.find('_');
    return u == std::string::npos ? Name : Name.substr(u + 1);
}
// Only such controls take part in the tab order. Handles and grids are Images too, so this test
// also keeps them out.
bool windowed(const Control* C) { return !dynamic_cast<const Label*>(C) && !dynamic_cast<const Image*>(C); }

} // namespace

// Draws black marks on a copy of the picture to show that its handle is selected. Empty or
// undecodable input is returned unchanged, so such a handle looks the same selected or not.
std::string SelectionMarkedPicture(const std::string& Picture) {
    if (Picture.empty()) return Picture;
    qx::image::Picture p;
    try {
        p = qx::image::decodePicture(Picture);
    } catch (const qx::image::ImageError&) {
        return Picture;
    }
    if (p.empty()) return Picture;
    // Clips the square to the picture, so controls smaller than the marks cause no writes outside
    // the pixel data.
    auto square = [&](int x0, int y0, int size) {
        for (int y = std::max(0, y0); y < std::min(p.height, y0 + size); ++y)
            for (int x = std::max(0, x0); x < std::min(p.width, x0 + size); ++x) {
                std::uint8_t* px = p.pixel(x, y);
                px[0] = px[1] = px[2] = 0;
                px[3] = 255;
            }
    };
    // Rounds up for odd widths. With a width of 100, half is 50 and the middle marks cover columns
    // 48 to 52.
    const int w = p.width, h = p.height, half = (w + 1) / 2;
    square(0, 0, 5);
    square(0, h - 5, 5);
    square(w - 5, 0, 5);
    square(half - 2, 0, 5);
    square(half - 2, h - 5, 5);
    square(w - 4, h - 4, 4);
    return qx::image::encodePicture(p, qx::image::ImageFormat::Png);
}

const std::string& DesignGridPicture() {
    // Built and encoded on the first call only; later calls return the same string, which all
    // pages share.
    static const std::string png = [] {
        qx::image::Picture p = qx::image::Picture::filled(1600, 1200, 0xC0C0C0FFu);
        for (int y = 0; y < p.height; y += 4)
            for (int x = 0; x < p.width; x += 4) {
                // Blackens every fourth pixel of every fourth row; alpha keeps the value from the
                // fill.
                std::uint8_t* px = p.pixel(x, y);
                px[0] = px[1] = px[2] = 0;
            }
        return qx::image::encodePicture(p, qx::image::ImageFormat::Png);
    }();
    return png;
}

TcsSprDesignControl::TcsSprDesignControl(Component* owner) : Image(owner) {}

// Changes only this handle's flag and picture. The designer's selection_ must be kept in step by
// the caller, as Select, ClearSelection and MouseDown do.
void TcsSprDesignControl::SetSelected(bool Value) {
    selected_ = Value;
    setPictureData(Value ? SelectedPicture : NormalPicture);
}

// ---------------------------------------------------------------------------

TcsDesigner::TcsDesigner(Component* owner) : Component(owner) {}

TcsDesigner::~TcsDesigner() {
    if (designing_) try {
            EndDesign();
        } catch (...) {
            // A destructor cannot raise.
        }
}

// Looks only at direct children of FieldsBox and takes the first match; callers must cope with
// null.
CardPageControl* TcsDesigner::pageControl() const {
    if (!FieldsBox) return nullptr;
    for (Control* c : FieldsBox->children())
        if (auto* p = dynamic_cast<CardPageControl*>(c)) return p;
    return nullptr;
}

// The panel the fields of a page stand on: inside the page's frame and
// its scroll box.
Control* TcsDesigner::contentPanel(TabSheet* Page) const {
    // A page without a frame, or with an empty frame, has no panel and gives null. An empty scroll
    // box is itself returned as the panel.
    if (!Page || Page->children().empty()) return nullptr;
    Control* c = Page->children().front();
    if (c->children().empty()) return nullptr;
    c = c->children().front();
    if (dynamic_cast<ScrollBox*>(c) && !c->children().empty()) c = c->children().front();
    return c;
}

// PageTabOrder relies on this order. The sort is stable, so fields with equal keys keep the order
// in which they were added.
void TcsDesigner::sortTabOrder() {
    std::stable_sort(TabOrderList.begin(), TabOrderList.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void TcsDesigner::BeginDesign() {
    if (!CardForm || !FieldsBox) return;
    // Keeps the page-change handler quiet until all handles exist.
    ready_ = false;
    previousShortCut_ = CardForm->OnShortCut;
    // Keys the designer does not use go on to the form's earlier handler, which EndDesign puts
    // back.
    CardForm->OnShortCut = [this](KeyCode Key, ShiftState Shift) {
        if (DialogKey(Key, Shift)) return true;
        return previousShortCut_ ? previousShortCut_(Key, Shift) : false;
    };
    CardForm->setKeyPreview(true);
    // The box, the page panels and the grids share these two handlers, so a press beside the
    // fields reaches MouseDown with a sender that is no handle and can clear the selection.
    auto down = [this](Component* s, MouseButton b, ShiftState sh, int x, int y) { MouseDown(s, b, sh, x, y); };
    auto up = [this](Component* s, MouseButton b, ShiftState sh, int x, int y) { MouseUp(s, b, sh, x, y); };
    FieldsBox->OnMouseDown = down;
    FieldsBox->OnMouseUp = up;
    CardForm->setCursor(cursor::Arrow);
    // EndDesign frees the window and resets the pointer, so it is built anew for the next run.
    if (!alignWindow_) {
        Form* w = app().createForm<Form>("frmAlign");
        w->setCaption("Выравнивание");
        w->setFormStyle(FormStyle::StayOnTop);
        struct Tool {
            const char* name;
            const char* hint;
            std::function<void()> act;
        };
        const Tool tools[] = {
            {"ToolButton1", "Выровнять по верхнему краю", [this] { AlignTops(); }},
            {"ToolButton2", "Выровнять по нижнему краю", [this] { AlignBottoms(); }},
            {"ToolButton4", "Выровнивание по левому краю", [this] { AlignLefts(); }},
            {"ToolButton5", "Выровнивание по правому краю", [this] { AlignRights(); }},
            {"ToolButton3", "Центрировать по горизонтали", {}},
            {"ToolButton6", "Центрировать по вертикали ", {}},
            {"ToolButton7", "Расположить равномерно", {}},
            {"ToolButton8", "Расположить раномерно по горизонтали", {}},
            {"ToolButton9", "Назначить порядок обхода элементов", [this] { ShowTabOrderDialog(); }},
            {"ToolButton10", "Определить порядок обхода",
             [this] {
                 if (CardPageControl* p = pageControl()) AutoTabOrder(p->activePageIndex());
             }},
        };
        auto* bar = w->add<ToolBar>("ToolBar1");
        bar->setAlign(Align::Top);
        bar->setButtonSize(28, 26);
        // Sums the button and separator widths to fit the window to its bar: ten buttons of 28
        // make 280, plus the separator.
        int left = 0;
        for (const Tool& t : tools) {
            // The tab-order commands stand apart from the alignments.
            if (std::string_view(t.name) == "ToolButton9") left += bar->addSeparator("ToolButton11")->width();
            ToolButton* b = bar->addButton(t.name, "");
            left += 28;
            b->setHint(t.hint);
            b->setShowHint(true);
            // The click handler outlives the local tools array, so it needs its own copy of the
            // action.
            auto act = t.act;
            b->OnClick = [this, act](Component*) {
                // Clicking the bar takes focus from the card form; it is handed back so that the
                // arrow keys reach the form again.
                if (CardForm) CardForm->setFocus();
                if (act) act();
            };
        }
        w->setClientSize(left, 26);
        // The window stays while a run is open.
        w->OnCloseQuery = [this](Component*, bool& CanClose) { CanClose = !designing_; };
        alignWindow_ = w;
    }
    designing_ = true;

    // Results of the previous run last until here; anyone who needs the old order must read it
    // before a new run begins.
    TabOrderList.clear();
    handles_.clear();
    selection_.clear();
    std::vector<Control*> designed;
    if (CardPageControl* pc = pageControl()) {
        const std::vector<TabSheet*> pages = pc->pages();
        for (size_t p = 0; p < pages.size(); ++p) {
            Control* content = contentPanel(pages[p]);
            if (!content) continue;
            content->OnMouseDown = down;
            content->OnMouseUp = up;
            content->setAlign(Align::Client);
            for (Control* c : content->children()) {
                if (dynamic_cast<TcsSprDesignControl*>(c)) continue;
                // DesignNames decides what can be designed, compared without regard to case. Other
                // controls stay as they are and get no handle.
                const bool listed = std::any_of(DesignNames.begin(), DesignNames.end(), [&](const std::string& n) {
                    return UpperCaseRus(n) == UpperCaseRus(c->name());
                });
                if (!listed) continue;
                designed.push_back(c);
                // The key is the page index followed by the tab order: page 1, tab order 12 gives
                // "001012". Labels and images get a handle but no entry.
                if (windowed(c))
                    TabOrderList.push_back({padded3(int(p)) + padded3(c->tabOrder()), afterUnderscore(c->name())});
            }
            // The grid lies behind the fields: they are put back in front of it.
            std::vector<Control*> standing = content->children();
            auto* grid = FieldsBox->make<Image>();
            grid->setParent(content);
            grid->setAlign(Align::Client);
            grid->setPictureData(DesignGridPicture());
            grid->OnMouseDown = down;
            grid->OnMouseUp = up;
            grids_.emplace_back(grid);
            for (Control* c : standing) {
                c->setParent(nullptr);
                c->setParent(content);
            }
        }
        sortTabOrder();
        // Handles are made after all pages have been walked, because each one becomes a further
        // child of its control's panel.
        for (Control* c : designed) {
            c->setVisible(true);
            makeHandle(c);
        }
        if (!pages.empty()) pc->setActivePageIndex(0);
        // Takes fresh pictures of the controls on the page just opened, and copies their handles'
        // positions to them on the way.
        pc->OnChange = [this](Component*) {
            if (!ready_) return;
            CardPageControl* p = pageControl();
            Control* content = p ? contentPanel(p->activePage()) : nullptr;
            for (TcsSprDesignControl* h : handles_)
                if (h->parent() == content) RefreshHandle(h);
        };
    }
    alignWindow_->show();
    updateAlignButtons();
    prepareStatusBar();
    ready_ = true;
}

// Puts a handle over C with the same parent and bounds, then hides C. The picture has to be taken
// before that, while C still has its place on the panel.
TcsSprDesignControl* TcsDesigner::makeHandle(Control* C) {
    auto* h = make<TcsSprDesignControl>("dsn_" + C->name());
    h->setVisible(false);
    h->setParent(C->parent());
    h->DesignedControl = C;
    h->setHint(C->name());
    h->setShowHint(true);
    h->setBounds(C->left(), C->top(), C->width(), C->height());
    capture(h);
    h->setCursor(cursor::HandPoint);
    h->OnMouseDown = [this](Component* s, MouseButton b, ShiftState sh, int x, int y) { MouseDown(s, b, sh, x, y); };
    h->OnMouseMove = [this](Component* s, ShiftState sh, int x, int y) { MouseMove(s, sh, x, y); };
    h->OnMouseUp = [this](Component* s, MouseButton b, ShiftState sh, int x, int y) { MouseUp(s, b, sh, x, y); };
    h->setVisible(true);
    C->setVisible(false);
    handles_.push_back(h);
    return h;
}

// Copies size and picture from the control to the handle, never the position. Both picture
// variants are renewed together so that a later selection change shows the current look.
void TcsDesigner::capture(TcsSprDesignControl* H) {
    Control* c = H->DesignedControl.get();
    if (!c) return;
    H->setWidth(c->width());
    H->setHeight(c->height());
    std::string picture;
    // The picture is taken with the control shown, as the handle stands
    // in for it.
    try {
        const bool wasVisible = c->visible();
        c->setVisible(true);
        picture = controlPicture(*c);
        c->setVisible(wasVisible);
    } catch (...) {
        // The control has no picture: the designer shows its frame alone.
    }
    H->NormalPicture = picture;
    H->SelectedPicture = SelectionMarkedPicture(picture);
    // Sets the flag to its present value just to load the new picture.
    H->SetSelected(H->Selected());
}

// Works in both directions: position goes from handle to control, then size and picture come back
// from control to handle. The control ends up hidden, since the handle shows in its place.
void TcsDesigner::RefreshHandle(TcsSprDesignControl* H) {
    if (!H || !H->DesignedControl) return;
    Control* c = H->DesignedControl.get();
    c->setLeft(H->left());
    c->setTop(H->top());
    capture(H);
    c->setVisible(false);
}

// Matches the designed control's name, not the handle's "dsn_" name, ignoring case; null when
// there is none.
TcsSprDesignControl* TcsDesigner::HandleOf(std::string_view ControlName) const {
    for (TcsSprDesignControl* h : handles_)
        if (h->DesignedControl && UpperCaseRus(h->DesignedControl->name()) == UpperCaseRus(ControlName)) return h;
    return nullptr;
}

// Without Add the handle replaces the selection, and a null handle then just clears it. A handle
// already in the list is not added twice, which matters because a drag would move it twice.
void TcsDesigner::Select(TcsSprDesignControl* H, bool Add) {
    if (!Add) ClearSelection();
    if (!H || std::find(selection_.begin(), selection_.end(), H) != selection_.end()) return;
    selection_.push_back(H);
    H->SetSelected(true);
    updateAlignButtons();
}

void TcsDesigner::ClearSelection() {
    for (TcsSprDesignControl* h : selection_) h->SetSelected(false);
    selection_.clear();
    updateAlignButtons();
}

void TcsDesigner::EndDesign() {
    // The window marks an open run, so a call without one does nothing.
    if (!alignWindow_) return;
    designing_ = false;
    ready_ = false;
    // The handler walks handles_, which are about to be freed.
    if (CardPageControl* pc = pageControl()) pc->OnChange = nullptr;
    alignWindow_->free();
    alignWindow_ = nullptr;
    // The last moves live only in the handles, so they must be copied before those are freed.
    // Widths need no copy, as resizing already changes the control itself.
    for (TcsSprDesignControl* h : handles_) {
        if (Control* c = h->DesignedControl.get()) {
            c->setLeft(h->left());
            c->setTop(h->top());
            c->setVisible(true);
        }
    }
    // The list points at the handles, so it is emptied before they go.
    selection_.clear();
    for (TcsSprDesignControl* h : handles_) h->free();
    handles_.clear();
    for (Watch<Image>& g : grids_)
        if (Image* grid = g.get()) grid->free();
    grids_.clear();
    if (CardForm) CardForm->OnShortCut = previousShortCut_;
    previousShortCut_ = nullptr;
}

// ---------------------------------------------------------------------------

void TcsDesigner::prepareStatusBar() {
    // The status bar is optional. Existing panels are kept and only the lacking ones up to three
    // are added.
    if (!StatusBar) return;
    while (StatusBar->panels().size() < 3) StatusBar->addPanel();
    StatusBar->setPanelWidth(0, 60);
    StatusBar->setPanelWidth(1, 60);
}

// Shows the handle's corner, the mouse position as passed in, and the field name without its
// prefix.
void TcsDesigner::showPlace(TcsSprDesignControl* H, int X, int Y) {
    if (!StatusBar || !H) return;
    prepareStatusBar();
    StatusBar->setPanelText(0, std::to_string(H->left()) + " : " + std::to_string(H->top()));
    StatusBar->setPanelText(1, std::to_string(X) + " : " + std::to_string(Y));
    StatusBar->setPanelText(2, H->DesignedControl ? afterUnderscore(H->DesignedControl->name()) : std::string());
}

// Must run after every change of the selection. Aligning needs at least two handles; the two
// tab-order buttons are left alone because they work on the whole page. With nothing selected the
// status panels are blanked.
void TcsDesigner::updateAlignButtons() {
    if (Form* w = alignWindow_.get())
        for (const char* n : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6",
                              "ToolButton7", "ToolButton8"})
            if (auto* b = dynamic_cast<Control*>(w->findComponent(n))) b->setEnabled(selection_.size() > 1);
    if (StatusBar && selection_.empty())
        for (int i = 0; i < int(StatusBar->panels().size()) && i < 3; ++i) StatusBar->setPanelText(i, "");
}

void TcsDesigner::MouseDown(Component* Sender, MouseButton Button, ShiftState Shift, int X, int Y) {
    auto* h = dynamic_cast<TcsSprDesignControl*>(Sender);
    if (Button == MouseButton::Left) {
        dragging_ = true;
        pressX_ = X;
        pressY_ = Y;
        // A press at the right edge of a handle widens its control.
        resizing_ = h && X >= h->width() - 2;
        pressWidth_ = h ? h->width() : 0;
        prepareStatusBar();
        const bool withShift = (Shift & shift::Shift) != 0;
        // A data grid's handle never joins the selection here; the press only renews its picture.
        // MouseMove then ignores it, as it acts on selected handles alone.
        if (h && dynamic_cast<DataGrid*>(h->DesignedControl.get())) {
            ClearSelection();
            RefreshHandle(h);
        } else if (!h) {
            if (!withShift) ClearSelection();
        } else if (withShift) {
            if (h->Selected()) {
                h->SetSelected(false);
                // Relies on the flag and the list agreeing: a selected handle must be found in
                // selection_.
                selection_.erase(std::find(selection_.begin(), selection_.end(), h));
            } else {
                Select(h, true);
            }
        } else if (!h->Selected()) {
            Select(h);
        }
        if (h) showPlace(h, X, Y);
    }
    // Needed for the Shift press that deselects, which goes through neither Select nor
    // ClearSelection.
    updateAlignButtons();
}

void TcsDesigner::MouseMove(Component* Sender, ShiftState, int X, int Y) {
    auto* h = dynamic_cast<TcsSprDesignControl*>(Sender);
    if (!h) return;
    if (!dragging_) {
        h->setCursor(X >= h->width() - 2 ? cursor::SizeWE : cursor::HandPoint);
        return;
    }
    if (!h->Selected()) return;
    if (resizing_) {
        if (Control* c = h->DesignedControl.get()) {
            // Counts from the width at the press, not the current one, since the left edge stays
            // put. A handle 100 wide, pressed at 99 and dragged to 130, becomes 131; the least
            // width is 10.
            const int w = std::max(10, pressWidth_ + X - pressX_);
            h->setWidth(w);
            // The control follows at once, but its picture is renewed only when MouseUp calls
            // RefreshHandle.
            c->setWidth(w);
        }
        showPlace(h, X, Y);
        return;
    }
    // The mouse position is relative to the handle, which follows the mouse. The offset from the
    // press point is therefore just the step still to make, and is added to the current position.
    const int dx = X - pressX_, dy = Y - pressY_;
    int minLeft = 9000, minTop = 9000;
    for (TcsSprDesignControl* s : selection_) {
        minLeft = std::min(minLeft, s->left());
        minTop = std::min(minTop, s->top());
    }
    // The group moves as one or not at all, so distances within it hold. With the leftmost at 3, a
    // step of -5 is refused while the vertical part may still go through. Steps to the right or
    // down always pass, so a group already beyond the edge can be brought back.
    const bool moveX = minLeft + dx >= 0 || dx > 0;
    const bool moveY = minTop + dy >= 0 || dy > 0;
    for (TcsSprDesignControl* s : selection_) {
        if (moveX) s->setLeft(s->left() + dx);
        if (moveY) s->setTop(s->top() + dy);
    }
    showPlace(h, X, Y);
}

void TcsDesigner::MouseUp(Component* Sender, MouseButton, ShiftState, int, int) {
    dragging_ = false;
    auto* h = dynamic_cast<TcsSprDesignControl*>(Sender);
    // Applies only after a resize. A plain move leaves the control behind until a later refresh or
    // the end of the run.
    if (h && resizing_) RefreshHandle(h);
    resizing_ = false;
    if (h) h->setCursor(cursor::HandPoint);
}

// Moves the handles by a fixed step, each axis blocked on its own when the group's edge would fall
// below 0.
void TcsDesigner::MoveSelection(int Dx, int Dy) {
    prepareStatusBar();
    if (selection_.empty()) return;
    int minLeft = 9000, minTop = 9000;
    for (TcsSprDesignControl* s : selection_) {
        minLeft = std::min(minLeft, s->left());
        minTop = std::min(minTop, s->top());
    }
    const bool moveX = minLeft + Dx >= 0, moveY = minTop + Dy >= 0;
    for (TcsSprDesignControl* s : selection_) {
        if (moveX) s->setLeft(s->left() + Dx);
        if (moveY) s->setTop(s->top() + Dy);
    }
    if (StatusBar) {
        // Reports the group's upper left corner after the move; a blocked axis shows its old
        // value.
        const int l = moveX ? minLeft + Dx : minLeft, t = moveY ? minTop + Dy : minTop;
        StatusBar->setPanelText(0, std::to_string(std::max(0, l)) + " : " + std::to_string(std::max(0, t)));
        StatusBar->setPanelText(1, std::to_string(Dx) + " : " + std::to_string(Dy));
    }
}

// Here the control is changed first and RefreshHandle brings the new width and picture to the
// handle.
void TcsDesigner::ResizeSelected(int Dw) {
    if (selection_.size() != 1) return;
    TcsSprDesignControl* h = selection_.front();
    if (Control* c = h->DesignedControl.get()) {
        c->setWidth(c->width() + Dw);
        RefreshHandle(h);
    }
}

// Returns true only for a key it has acted on; otherwise the form's earlier handler gets its turn.
// Ctrl with an arrow moves the selection by one pixel, Shift with left or right changes the width
// of a single control. With both held, one key does both.
bool TcsDesigner::DialogKey(KeyCode Key, ShiftState Shift) {
    if (!designing_) return false;
    const bool ctrl = (Shift & shift::Ctrl) != 0, withShift = (Shift & shift::Shift) != 0;
    bool used = false;
    if (ctrl && !selection_.empty()) {
        if (Key == vk::Left) MoveSelection(-1, 0), used = true;
        else if (Key == vk::Right) MoveSelection(1, 0), used = true;
        else if (Key == vk::Up) MoveSelection(0, -1), used = true;
        else if (Key == vk::Down) MoveSelection(0, 1), used = true;
    }
    if (withShift && selection_.size() == 1) {
        if (Key == vk::Left) ResizeSelected(-1), used = true;
        else if (Key == vk::Right) ResizeSelected(1), used = true;
    }
    return used;
}

// Like the other alignments, moves handles only; the controls follow later.
void TcsDesigner::AlignTops() {
    if (selection_.size() < 2) return;
    int top = 90000;
    for (TcsSprDesignControl* s : selection_) top = std::min(top, s->top());
    for (TcsSprDesignControl* s : selection_) s->setTop(top);
}

void TcsDesigner::AlignBottoms() {
    if (selection_.size() < 2) return;
    // The lower edges line up (heights counted).
    int bottom = 0;
    // Tops of 10 and 5 with heights of 20 and 30 give lower edges of 30 and 35, so the first
    // handle moves to 15 and the second stays.
    for (TcsSprDesignControl* s : selection_) bottom = std::max(bottom, s->top() + s->height());
    for (TcsSprDesignControl* s : selection_) s->setTop(bottom - s->height());
}

void TcsDesigner::AlignLefts() {
    if (selection_.size() < 2) return;
    int left = 9990;
    for (TcsSprDesignControl* s : selection_) left = std::min(left, s->left());
    for (TcsSprDesignControl* s : selection_) s->setLeft(left);
}

void TcsDesigner::AlignRights() {
    if (selection_.size() < 2) return;
    int right = 0;
    // Takes the farthest right edge: 10 plus 50 and 30 plus 80 give 110, so the first handle moves
    // to 60.
    for (TcsSprDesignControl* s : selection_) right = std::max(right, s->left() + s->width());
    for (TcsSprDesignControl* s : selection_) s->setLeft(right - s->width());
}

// Picks entries by the three-digit page part of the key; the list is sorted, so the names come out
// in traversal order.
std::vector<std::string> TcsDesigner::PageTabOrder(int PageIndex) const {
    std::vector<std::string> fields;
    const std::string page = padded3(PageIndex);
    for (const auto& [key, field] : TabOrderList)
        if (key.substr(0, 3) == page) fields.push_back(field);
    return fields;
}

// Replaces one page's entries and leaves the others. Keys are numbered afresh from 0, so two
// fields on page 2 get "002000" and "002001".
void TcsDesigner::SetPageTabOrder(int PageIndex, const std::vector<std::string>& Fields) {
    const std::string page = padded3(PageIndex);
    std::erase_if(TabOrderList, [&](const auto& e) { return e.first.substr(0, 3) == page; });
    for (size_t i = 0; i < Fields.size(); ++i) TabOrderList.push_back({page + padded3(int(i)), Fields[i]});
    sortTabOrder();
}

void TcsDesigner::AutoTabOrder(int PageIndex) {
    CardPageControl* pc = pageControl();
    if (!pc || PageIndex < 0 || PageIndex >= pc->pageCount()) return;
    Control* content = contentPanel(pc->pages()[size_t(PageIndex)]);
    if (!content) return;
    // The calculation below reads the controls, so moves made so far are copied to them first.
    for (TcsSprDesignControl* h : handles_)
        if (h->parent() == content && h->DesignedControl) {
            h->DesignedControl->setLeft(h->left());
            h->DesignedControl->setTop(h->top());
        }
    std::vector<std::string> keys;
    for (Control* c : content->children()) {
        if (dynamic_cast<TcsSprDesignControl*>(c) || !windowed(c)) continue;
        // Sorts by lower edge, then by left edge, so fields of unequal height standing on one line
        // count as a row. A lower edge of 45 and a left of 10 give "0045:0010=" plus the name,
        // ahead of "0045:0200=" and "0070:0010=". Controls absent from DesignNames are included
        // too.
        keys.push_back(padded4(c->top() + c->height()) + ":" + padded4(c->left()) + "=" + afterUnderscore(c->name()));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> fields;
    for (const std::string& k : keys) fields.push_back(qx::os::valueOf(k));
    SetPageTabOrder(PageIndex, fields);
}

// The dialog edits a copy of the active page's order, and the designer's list changes only on Ok.
void TcsDesigner::ShowTabOrderDialog() {
    CardPageControl* pc = pageControl();
    const int page = pc ? pc->activePageIndex() : 0;
    TfrmTabOrder* dialog = app().createForm<TfrmTabOrder>("frmTabOrder");
    dialog->ListField->setItems(PageTabOrder(page));
    if (!dialog->ListField->items().empty()) dialog->ListField->setItemIndex(0);
    if (dialog->showModal() == mr::Ok) SetPageTabOrder(page, dialog->ListField->items());
    dialog->free();
}

// ---------------------------------------------------------------------------

TfrmTabOrder::TfrmTabOrder(Component* owner) : Form(owner) {
    setCaption("Порядок обхода элементов");
    setClientSize(300, 320);
    ListField = add<ListBox>("ListField");
    ListField->setBounds(8, 8, 240, 270);
    btnUp = add<Button>("btnUp");
    btnUp->setCaption("▲");
    btnUp->setBounds(256, 8, 36, 28);
    btnUp->OnClick = [this](Component*) { btnUpClick(); };
    btnDown = add<Button>("btnDown");
    btnDown->setCaption("▼");
    btnDown->setBounds(256, 40, 36, 28);
    btnDown->OnClick = [this](Component*) { btnDownClick(); };
    BtnOk = add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(128, 286, 80, 26);
    BtnOk->setModalResult(mr::Ok);
    BtnOk->setDefault(true);
    BtnCancel = add<Button>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setBounds(212, 286, 80, 26);
    BtnCancel->setModalResult(mr::Cancel);
    BtnCancel->setCancel(true);
}

void TfrmTabOrder::btnUpClick() {
    const int i = ListField->itemIndex();
    // Covers both no selection and the first item, which cannot go higher.
    if (i < 1) return;
    std::vector<std::string> items = ListField->items();
    std::swap(items[size_t(i)], items[size_t(i - 1)]);
    ListField->setItems(items);
    // The selection follows the moved item, so repeated clicks carry it further up.
    ListField->setItemIndex(i - 1);
}

void TfrmTabOrder::btnDownClick() {
    const int i = ListField->itemIndex();
    std::vector<std::string> items = ListField->items();
    // Nothing happens without a selection, on the last item or in an empty list.
    if (i < 0 || i + 1 >= int(items.size())) return;
    std::swap(items[size_t(i)], items[size_t(i + 1)]);
    ListField->setItems(items);
    ListField->setItemIndex(i + 1);
}
