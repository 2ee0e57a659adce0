#pragma once

// TcsTreeView: the check tree filled item by item in code (a choice of a few
// lines, a set of ids) instead of from a table.

#include "ui/base/csDbTreeView.h"

#include <string>

class TcsTreeView : public TcsDbTreeView {
public:
    explicit TcsTreeView(qx::ui::Component* owner = nullptr) : TcsDbTreeView(owner) {}
    std::string className() const override { return "TcsTreeView"; }

    // A top item for ParentId 0, else a child of the item with that id; a
    // missing parent is reported ("Нет элемента с Id=...") and nothing added.
    void AddNode(int ParentId, int Id, const std::string& Caption);
    // "," followed by every checked item's id and ",", in the order added;
    // "," alone when nothing is checked.
    std::string GetCheckedIdList() const;
    // Checks exactly the items whose ids the comma list holds (blanks ignored).
    void CheckIdList(const std::string& List);
};
