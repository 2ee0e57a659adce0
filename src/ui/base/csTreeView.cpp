#include "ui/base/csTreeView.h"

#include "core/data/csDialog.h"

#include <algorithm>

void TcsTreeView::AddNode(int ParentId, int Id, const std::string& Caption) {
    const std::string parent = std::to_string(ParentId);
    if (AddItem({std::to_string(Id), ParentId == 0 ? "0" : parent, Caption, {}}) < 0)
        ShowInfo("Нет элемента с Id=" + parent);
}

std::string TcsTreeView::GetCheckedIdList() const {
    std::string out = ",";
    for (int i = 0; i < ItemCount(); ++i)
        if (IsItemChecked(i)) out += Item(i).Key + ",";
    return out;
}

void TcsTreeView::CheckIdList(const std::string& List) {
    std::string list = List;
    list.erase(std::remove(list.begin(), list.end(), ' '), list.end());
    list = "," + list + ",";
    for (int i = 0; i < ItemCount(); ++i) SetItemChecked(i, list.find("," + Item(i).Key + ",") != std::string::npos);
}
