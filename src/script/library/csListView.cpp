/*
 * Keeps a vector of items beside the rows of a list box and offers both to scripts. Row i of the
 * box stands for items_[i], and the choice is the box's own itemIndex, so adding, deleting and
 * renaming go through methods that update the rows too. Scripts get wrappers that watch the view
 * and hold an item weakly, so a wrapper keeps neither alive. The registered members first turn the
 * script value into a live view, list or item, and raise a script error when it is gone.
 */
#include "script/library/csListView.h"

#include <algorithm>

#include "core/script/ClassRegistration.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"

using qx::script::ClassInfo;
using qx::script::componentAs;
using qx::script::componentOf;
using qx::script::componentRef;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;
using namespace qx::script::host;

// The list shares ownership of the new item with whoever holds the returned pointer.
std::shared_ptr<TScriptListView::Item> TScriptListView::Add(const std::string& Caption) {
    auto item = std::make_shared<Item>(Item{Caption, Variant()});
    items_.push_back(item);
    addItem(Caption);
    return item;
}

// An index outside the list is ignored here; the script's Delete checks it first and raises an
// error. With row 3 chosen, deleting row 1 moves the choice to 2, where the same item now stands,
// and deleting row 3 leaves nothing chosen (-1).
void TScriptListView::Delete(int Index) {
    if (Index < 0 || Index >= static_cast<int>(items_.size())) return;
    items_.erase(items_.begin() + Index);
    const int chosen = itemIndex();
    syncCaptions();
    if (chosen > Index) setItemIndex(chosen - 1);
    else if (chosen == Index) setItemIndex(-1);
}

void TScriptListView::Clear() {
    items_.clear();
    syncCaptions();
    setItemIndex(-1);
}

// Compares addresses, not captions, so two items with the same text stay distinct. -1 is how the
// wrappers recognise an item that has left the list.
int TScriptListView::IndexOf(const Item* I) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == I) return static_cast<int>(i);
    return -1;
}

// The box holds its own copy of the captions, so the rows are filled anew and the choice read
// beforehand is put back.
void TScriptListView::SetCaption(Item& I, const std::string& Caption) {
    I.caption = Caption;
    const int chosen = itemIndex();
    syncCaptions();
    if (chosen >= 0) setItemIndex(chosen);
}

std::shared_ptr<TScriptListView::Item> TScriptListView::SelectedItem() const {
    const int i = itemIndex();
    return i >= 0 && i < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(i)] : nullptr;
}

void TScriptListView::syncCaptions() {
    std::vector<std::string> captions;
    captions.reserve(items_.size());
    for (const auto& i : items_) captions.push_back(i->caption);
    setItems(std::move(captions));
}

// An empty handler removes the present one. A handler of another type is refused with false and
// leaves the present one in place.
bool TScriptListView::setScriptEvent(const std::string& event, std::any handler) {
    if (event != "ONSELECTITEM") return false;
    if (!handler.has_value()) {
        OnSelectItem = nullptr;
        return true;
    }
    const auto* h = std::any_cast<csScriptEvents::SelectItemHandler>(&handler);
    if (!h) return false;
    OnSelectItem = *h;
    return true;
}

// Going from A to B gives (A, False) and then (B, True); a second click on B gives no event,
// because lastSelected_ is B by then. It is set before the handlers run, so a click from inside a
// handler compares with the new choice.
void TScriptListView::click() {
    std::shared_ptr<Item> left = lastSelected_.lock();
    std::shared_ptr<Item> chosen = SelectedItem();
    lastSelected_ = chosen;
    if (OnSelectItem && left != chosen) {
        qx::ui::Watch<TScriptListView> self(this);
        // An item deleted since the last click gets no leaving event. The handler may destroy the
        // view, so self is asked before the second event and before the base call.
        if (left && IndexOf(left.get()) >= 0) OnSelectItem(componentRef(this), ListItemRef(this, left), false);
        if (self && chosen) OnSelectItem(componentRef(this), ListItemRef(this, chosen), true);
        if (!self) return;
    }
    ListBox::click();
}

namespace {

// An item of a list view: it reads as nil once its view or the item is gone.
class ListItemObject : public qx::script::ScriptObject {
public:
    ListItemObject(TScriptListView* view, const std::shared_ptr<TScriptListView::Item>& item) : view_(view), item_(item) {}
    // An item off the list can live on for a moment through another shared pointer, so membership
    // is checked besides the weak pointer. Two wrappers of one item give the same address.
    void* address() const noexcept override {
        TScriptListView* v = view_.get();
        auto i = item_.lock();
        return v && i && v->IndexOf(i.get()) >= 0 ? i.get() : nullptr;
    }
    std::string className() const override { return "TListItem"; }
    std::string baseClassName() const override { return "TPersistent"; }
    TScriptListView* view() const { return view_.get(); }
    std::shared_ptr<TScriptListView::Item> item() const { return address() ? item_.lock() : nullptr; }

private:
    qx::ui::Watch<TScriptListView> view_;
    std::weak_ptr<TScriptListView::Item> item_;
};

// The item list of a view (TListItems).
class ListItemsObject : public qx::script::ScriptObject {
public:
    explicit ListItemsObject(TScriptListView* view) : view_(view) {}
    void* address() const noexcept override { return view_.get(); }
    std::string className() const override { return "TListItems"; }
    std::string baseClassName() const override { return "TPersistent"; }
    TScriptListView* view() const { return view_.get(); }

private:
    qx::ui::Watch<TScriptListView> view_;
};

TScriptListView& listView(Self v) {
    auto* c = componentAs<TScriptListView>(v);
    if (!c) raiseError("Объект TListView не существует", "EAccessViolation");
    return *c;
}

// Also refuses a wrapper whose item has left the list, so the members below use item() and view()
// without a null check.
ListItemObject& listItem(Self v) {
    auto* o = dynamic_cast<ListItemObject*>(v.liveObject());
    if (!o || !o->item()) raiseError("Объект TListItem не существует", "EAccessViolation");
    return *o;
}

TScriptListView& itemsView(Self v) {
    auto* o = dynamic_cast<ListItemsObject*>(v.liveObject());
    if (!o || !o->view()) raiseError("Объект TListItems не существует", "EAccessViolation");
    return *o->view();
}

} // namespace

Variant ListItemRef(TScriptListView* View, const std::shared_ptr<TScriptListView::Item>& Item) {
    if (!View || !Item) return Variant::nil();
    return Variant::object(std::make_shared<ListItemObject>(View, Item));
}

void RegisterListViewMembers(Unit& U) {
    Reg r{U};
    ClassInfo* view = r.cls("TListView", "TWinControl");
    ClassInfo* items = r.cls("TListItems", "TPersistent");
    ClassInfo* item = r.cls("TListItem", "TPersistent");
    r.ctor(view, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
        qx::ui::Component* owner = componentOf(a.at(0));
        return componentRef(new TScriptListView(owner), owner == nullptr);
    });
    r.prop(view, "Items", "TListItems", [](Self v) { return Variant::object(std::make_shared<ListItemsObject>(&listView(v))); });
    r.prop(view, "ItemIndex", "Integer", [](Self v) { return Variant(std::int64_t{listView(v).itemIndex()}); },
           [](Self v, const Variant& x) { listView(v).setItemIndex(static_cast<int>(toInt(x))); });
    r.prop(view, "Selected", "TListItem", [](Self v) {
        TScriptListView& l = listView(v);
        return ListItemRef(&l, l.SelectedItem());
    }, [](Self v, const Variant& x) {
        TScriptListView& l = listView(v);
        auto* o = dynamic_cast<ListItemObject*>(x.liveObject());
        auto chosen = o ? o->item() : nullptr;
        // Nil, a deleted item or an item of another view clears the choice.
        l.setItemIndex(chosen && o->view() == &l ? l.IndexOf(chosen.get()) : -1);
    });
    // The focused item is the chosen one: the list has one cursor.
    r.prop(view, "ItemFocused", "TListItem", [](Self v) {
        TScriptListView& l = listView(v);
        return ListItemRef(&l, l.SelectedItem());
    });

    r.method(items, "function Add: TListItem", [](Self v, auto&) {
        TScriptListView& l = itemsView(v);
        return ListItemRef(&l, l.Add(""));
    });
    r.method(items, "procedure Clear", [](Self v, auto&) {
        itemsView(v).Clear();
        return Variant();
    });
    r.method(items, "procedure Delete(Index: Integer)", [](Self v, auto& a) {
        TScriptListView& l = itemsView(v);
        std::int64_t i = toInt(a.at(0));
        // Compared as 64-bit before the cast to int: 4294967296 would otherwise become 0 and
        // delete the first item. With three items, 0 to 2 are accepted.
        if (i < 0 || i >= static_cast<std::int64_t>(l.Items().size())) listIndexError(i);
        l.Delete(static_cast<int>(i));
        return Variant();
    });
    r.prop(items, "Count", "Integer", [](Self v) { return Variant(static_cast<std::int64_t>(itemsView(v).Items().size())); });
    r.indexed(items, "Item", "Integer", "TListItem", [](Self v, auto& a) {
        TScriptListView& l = itemsView(v);
        std::int64_t i = toInt(a.at(0));
        if (i < 0 || i >= static_cast<std::int64_t>(l.Items().size())) listIndexError(i);
        return ListItemRef(&l, l.Items()[static_cast<std::size_t>(i)]);
    }, {}, true);

    r.prop(item, "Caption", "String", [](Self v) { return Variant(listItem(v).item()->caption); },
           [](Self v, const Variant& x) {
               // Set through the view, so that the row in the box changes with the item.
               ListItemObject& o = listItem(v);
               o.view()->SetCaption(*o.item(), toText(x));
           });
    r.prop(item, "Data", "Variant", [](Self v) { return listItem(v).item()->data; },
           [](Self v, const Variant& x) { listItem(v).item()->data = x; });
    r.prop(item, "Index", "Integer", [](Self v) {
        ListItemObject& o = listItem(v);
        return Variant(std::int64_t{o.view()->IndexOf(o.item().get())});
    });
    r.prop(item, "Selected", "Boolean", [](Self v) {
        ListItemObject& o = listItem(v);
        return Variant(o.view()->SelectedItem() == o.item());
    }, [](Self v, const Variant& x) {
        ListItemObject& o = listItem(v);
        TScriptListView& l = *o.view();
        // False clears the choice only if this item is the chosen one; otherwise another item's
        // choice stays.
        if (toBool(x)) l.setItemIndex(l.IndexOf(o.item().get()));
        else if (l.SelectedItem() == o.item()) l.setItemIndex(-1);
    });
}
