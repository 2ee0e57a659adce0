/*
 * Builds a check tree from single calls, with each id kept as the item's text key, by which
 * parents are found and checked ids are listed and restored.
 */
#include "ui/base/csTreeView.h"

#include "core/data/csDialog.h"

#include <algorithm>

void TcsTreeView::AddNode(int ParentId, int Id, const std::string& Caption) {
    const std::string parent = std::to_string(ParentId);
    qx::ui::TreeNode* node = nullptr;
    if (ParentId != 0) {
        for (int i = 0; i < ItemCount() && !node; ++i)
            if (ItemKey(i) == parent) node = ItemNode(i);
        if (!node) {
            ShowInfo("Нет элемента с Id=" + parent);
            return;
        }
    }
    addItem(node, Caption, std::to_string(Id), parent, "", "");
}

std::string TcsTreeView::GetCheckedIdList() const {
    std::string out = ",";
    for (int i = 0; i < ItemCount(); ++i)
        if (IsItemChecked(i)) out += ItemKey(i) + ",";
    return out;
}

void TcsTreeView::CheckIdList(const std::string& List) {
    std::string list = List;
    list.erase(std::remove(list.begin(), list.end(), ' '), list.end());
    // Commas at both ends make an id match only as a whole: in ",1,12," the key 2 is not found.
    list = "," + list + ",";
    for (int i = 0; i < ItemCount(); ++i) SetItemChecked(i, list.find("," + ItemKey(i) + ",") != std::string::npos);
}
