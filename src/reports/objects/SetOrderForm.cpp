/*
 * Builds a modal form over one dialog page and edits the order of the page's objects through a
 * list of their names. Execute opens the form, and the buttons and the drag handlers all end in
 * moveItem, which changes the list and the page together. The list holds just the focusable
 * objects, so a row number is not an index into the page; names link the two. Show must run before
 * any move, since it sets the page and records the order that RestoreOrder puts back.
 */
#include "reports/objects/SetOrderForm.h"

#include "core/report/ReportDesign.h"
#include "core/report/ReportDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"

using namespace qx::ui;
using namespace qx::report;

namespace {

constexpr char kNone[] = "(None)";

// Controls take the focus; labels and data objects do not.
bool focusable(const TfrView& v) {
    // The class name is compared exactly, so a class derived from the label under another name
    // would count as focusable.
    return dynamic_cast<const TfrControl*>(&v) && v.ClassName() != "TfrLabelControl";
}

} // namespace

TSetOrderForm::TSetOrderForm(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Single);
    setBorderIcons(border_icon::SystemMenu);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(304, 300);
    setCaption(frLoadStr(59107));
    HintLabel = add<Label>("HintLabel");
    HintLabel->setCaption(frLoadStr(59105));
    HintLabel->setBounds(8, 8, 250, 13);
    OrderListBox = add<ListBox>("OrderListBox");
    OrderListBox->setBounds(8, 26, 250, 228);
    // This row stands in for an empty list. No page is set yet, so moveItem refuses to act on it.
    OrderListBox->setItems({kNone});
    UpBitBtn = add<Button>("UpBitBtn");
    UpBitBtn->setBounds(268, 26, 28, 28);
    UpBitBtn->setGlyph("PP_UP");
    UpBitBtn->setHint(frLoadStr(59103));
    UpBitBtn->setShowHint(true);
    DownBitBtn = add<Button>("DownBitBtn");
    DownBitBtn->setBounds(268, 60, 28, 28);
    DownBitBtn->setGlyph("PP_DOWN");
    DownBitBtn->setHint(frLoadStr(59104));
    DownBitBtn->setShowHint(true);
    OKBitBtn = add<Button>("OKBitBtn");
    OKBitBtn->setCaption("OK");
    OKBitBtn->setGlyph("CSBBOK");
    OKBitBtn->setModalResult(mr::Ok);
    OKBitBtn->setDefault(true);
    OKBitBtn->setBounds(120, 264, 85, 27);
    ExitBitBtn = add<Button>("ExitBitBtn");
    ExitBitBtn->setCaption(frLoadStr(59102));
    ExitBitBtn->setGlyph("CSBBCANCEL");
    ExitBitBtn->setModalResult(mr::Cancel);
    ExitBitBtn->setCancel(true);
    ExitBitBtn->setBounds(211, 264, 85, 27);
    UpBitBtn->OnClick = [this](Component*) { UpBitBtnClick(); };
    DownBitBtn->OnClick = [this](Component*) { DownBitBtnClick(); };
    // Dragging: the left button held over the list starts it at once; the
    // list takes a drop only from itself and only with more than one item.
    OrderListBox->OnMouseMove = [this](Component*, ShiftState shift, int, int) {
        // Mouse moves keep coming while the button is held, so a drag starts only if none is
        // running and a row is selected. A move without the left button ends a drag that is still
        // on, with no target.
        if (shift & shift::LeftButton) {
            if (!app().dragging() && OrderListBox->itemIndex() >= 0) OrderListBox->beginDrag(true);
        } else if (app().dragging()) {
            app().endDrag(nullptr, {}, shift);
        }
    };
    OrderListBox->OnDragOver = [this](Component*, DragObject& drag, int, int, DragState, bool& accept) {
        accept = drag.source() == OrderListBox && OrderListBox->items().size() > 1;
    };
    OrderListBox->OnDragDrop = [this](Component*, DragObject&, int x, int y) {
        MoveSelectedTo(OrderListBox->itemAt(x, y));
    };
}

// Reads page_ without a check; moveItem, its caller, tests the pointer first. The result is null
// when no object bears the name, and the object stays the page's own.
TfrView* TSetOrderForm::objectNamed(const std::string& name) const {
    // Names are unique within a report; they are compared exactly.
    for (const auto& o : page_->Objects())
        if (o->Name == name) return o.get();
    return nullptr;
}

// Takes all objects into copy_, labels and data objects included, because Reorder needs the whole
// page's order and not just the rows shown. The pointers are borrowed, so the objects must outlive
// the form's use of them.
void TSetOrderForm::Show(TfrPage& page, bool modified) {
    page_ = &page;
    Modified = modified;
    Moved = false;
    copy_.clear();
    std::vector<std::string> names;
    for (const auto& o : page.Objects()) {
        copy_.push_back(o.get());
        if (focusable(*o)) names.push_back(o->Name);
    }
    const bool any = !names.empty();
    OrderListBox->setItems(any ? names : std::vector<std::string>{kNone});
    // With no focusable object the selection is -1, which keeps the placeholder row from being
    // dragged or moved.
    OrderListBox->setItemIndex(any ? 0 : -1);
    UpBitBtn->setEnabled(any);
    DownBitBtn->setEnabled(any);
}

// Both positions are rows of the list. Everything is checked before the first change, so a refused
// move leaves the list, the page and both flags as they were.
void TSetOrderForm::moveItem(int from, int to) {
    std::vector<std::string> items = OrderListBox->items();
    const int n = static_cast<int>(items.size());
    if (!page_ || from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    const std::string moving = items[static_cast<size_t>(from)];
    TfrView* object = objectNamed(moving);
    TfrView* target = objectNamed(items[static_cast<size_t>(to)]);
    if (!object || !target) return;
    Modified = true;
    Moved = true;
    items.erase(items.begin() + from);
    // The row goes in at `to` in the shortened list, so it ends at that number in either
    // direction: in A, B, C, D a move from 1 to 3 gives A, C, D, B.
    items.insert(items.begin() + to, moving);
    OrderListBox->setItems(std::move(items));
    OrderListBox->setItemIndex(to);
    // The target's place is looked up in the page, where unlisted objects count too. With a label,
    // A and B on the page, moving B to row 0 passes index 1, the place of A.
    page_->Move(object, page_->IndexOf(target));
}

void TSetOrderForm::UpBitBtnClick() {
    const int i = OrderListBox->itemIndex();
    if (i <= 0) return;
    moveItem(i, i - 1);
}

void TSetOrderForm::DownBitBtnClick() {
    const int i = OrderListBox->itemIndex();
    if (i < 0 || i + 1 >= static_cast<int>(OrderListBox->items().size())) return;
    moveItem(i, i + 1);
}

void TSetOrderForm::MoveSelectedTo(int target) {
    const int n = static_cast<int>(OrderListBox->items().size());
    if (n < 2) return;
    // A drop below the last row gives no valid item and therefore means the end of the list. If
    // nothing is selected, moveItem turns down the -1.
    moveItem(OrderListBox->itemIndex(), target < 0 || target >= n ? n - 1 : target);
}

void TSetOrderForm::RestoreOrder() {
    if (page_) page_->Reorder(copy_);
}

void TSetOrderForm::Execute(TfrDesigner& designer) {
    TfrPage* page = designer.Page;
    if (!page || page->Type != PageType::Dialog) {
        MessageBoxRequest box;
        box.kind = BoxKind::Warning;
        box.caption = "Предупреждение";
        box.text = frLoadStr(59101);
        box.buttons = {{"OK", mr::Ok, true}};
        app().messageBox(box);
        return;
    }
    auto* form = app().createForm<TSetOrderForm>("SetOrderForm");
    // The form can be gone by the time the modal loop ends or throws, so it is touched afterwards
    // only while this watch still holds it.
    Watch<Form> self(form);
    form->Show(*page, designer.Modified);
    ModalResult result = mr::Cancel;
    try {
        result = form->showModal();
    } catch (...) {
        if (self) form->release();
        throw;
    }
    if (!self) return;
    if (result == mr::Cancel && form->Moved) form->RestoreOrder();
    // The form began with the designer's own flag and only ever sets it, so an earlier
    // modification is not lost here.
    designer.Modified = form->Modified;
    form->release();
}
