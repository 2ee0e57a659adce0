#pragma once

// The list view scripts place on their forms: a list of items with
// captions (and a value each) shown as a list box, the chosen item, and the
// OnSelectItem event, which hears the item left (False) and the item chosen
// (True) whenever the choice changes, by the person or by the script.

#include <memory>
#include <string>
#include <vector>

#include "core/data/Variant.h"
#include "platform/ui/ListControls.h"
#include "script/library/csEventAdapters.h"
#include "ui/base/ScriptComponents.h"

namespace qx::script {
class Unit;
}

class TScriptListView : public qx::ui::ListBox, public qx::script::ScriptEventHost {
public:
    struct Item {
        std::string caption;
        Variant data;
    };
    explicit TScriptListView(qx::ui::Component* owner = nullptr) : qx::ui::ListBox(owner) {}
    std::string className() const override { return "TListView"; }

    const std::vector<std::shared_ptr<Item>>& Items() const { return items_; }
    std::shared_ptr<Item> Add(const std::string& Caption);
    void Delete(int Index);
    void Clear();
    int IndexOf(const Item* I) const;
    void SetCaption(Item& I, const std::string& Caption);
    // The chosen item; null when none.
    std::shared_ptr<Item> SelectedItem() const;

    csScriptEvents::SelectItemHandler OnSelectItem;
    bool setScriptEvent(const std::string& event, std::any handler) override;
    void click() override;

private:
    void syncCaptions();
    std::vector<std::shared_ptr<Item>> items_;
    std::weak_ptr<Item> lastSelected_;
};

// The item as scripts see it (TListItem); nil for no item.
Variant ListItemRef(TScriptListView* View, const std::shared_ptr<TScriptListView::Item>& Item);

void RegisterListViewMembers(qx::script::Unit& U);
