#include "ui/base/csDbTreeView.h"

#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/CommonSql.h"
#include "core/data/qxSqlConnection.h"

#include <algorithm>

using namespace qx::ui;

namespace {

std::string cell(const TSelectedRows& rows, size_t row, std::string_view name) {
    if (rows.IndexOf(name) < 0) return {};
    const qx::db::Value& v = rows.Field(row, name);
    return v.isNull() ? std::string() : TrimRight(v.asString());
}

bool inCommas(std::string_view text, std::string_view code) {
    return !code.empty() && text.find("," + std::string(code) + ",") != std::string_view::npos;
}

} // namespace

TcsDbTreeView::TcsDbTreeView(Component* owner) : TreeView(owner) { setCheckBoxes(true); }

void TcsDbTreeView::LoadTree() {
    TqxSqlConnection& conn = ConnectionByName(DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName);
    const std::string table = CheckedTableName(conn, TableName);
    const bool users = UpperCaseRus(TableName) == "USERS";
    std::string sql = "Select " + CheckedFieldName(conn, TableName, FieldId) + " as Id, " +
                      CheckedFieldName(conn, TableName, FieldParent) + " as Parent, " +
                      CheckedFieldName(conn, TableName, FieldName) + " as Name ";
    if (users) sql += ", isGroup ";
    if (!FieldTypeOper.empty()) sql += ", " + CheckedFieldName(conn, TableName, FieldTypeOper) + " as Typeoper";
    sql += " from " + table + (users ? " Order by isGroup, Name" : " Order by Parent, Name");
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL(sql);
    const TSelectedRows rows = OpenRows(q);
    std::vector<TDbTreeItem> items;
    std::vector<std::string> loaded;
    const std::string init = std::to_string(InitId);
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        TDbTreeItem it{cell(rows, i, "ID"), cell(rows, i, "PARENT"), cell(rows, i, "NAME"), cell(rows, i, "TYPEOPER")};
        const bool parentLoaded = std::find(loaded.begin(), loaded.end(), it.ParentKey) != loaded.end();
        if (!parentLoaded && it.ParentKey != init) continue;
        if (!parentLoaded) it.ParentKey = "0";
        if (users && cell(rows, i, "ISGROUP") == "1") it.Caption = "(Группа) " + it.Caption;
        loaded.push_back(it.Key);
        items.push_back(std::move(it));
    }
    LoadItems(items);
}

void TcsDbTreeView::LoadItems(const std::vector<TDbTreeItem>& Items) {
    beginUpdate();
    clear();
    items_.clear();
    nodes_.clear();
    // An item whose parent is missing still shows, as a top item.
    for (const TDbTreeItem& it : Items) append(it, true);
    endUpdate();
}

int TcsDbTreeView::AddItem(const TDbTreeItem& Item) { return append(Item, false); }

int TcsDbTreeView::append(const TDbTreeItem& Item, bool OrphanAsRoot) {
    TreeNode* parent = nullptr;
    if (Item.ParentKey != "0") {
        // The nearest item of that key loaded before this one.
        for (int i = int(items_.size()) - 1; i >= 0 && !parent; --i)
            if (items_[i].Key == Item.ParentKey) parent = nodes_[i];
        if (!parent && !OrphanAsRoot) return -1;
    }
    nodes_.push_back(add(parent, Item.Caption, qx::ui::Variant(int64_t(items_.size()))));
    items_.push_back(Item);
    return int(items_.size()) - 1;
}

bool TcsDbTreeView::IsItemChecked(int Index) const {
    return nodes_.at(Index)->checkState() == CheckState::Checked;
}

void TcsDbTreeView::SetItemChecked(int Index, bool Checked) {
    nodes_.at(Index)->setCheckState(Checked ? CheckState::Checked : CheckState::Unchecked);
}

void TcsDbTreeView::CheckAll(bool Checked) {
    for (int i = 0; i < ItemCount(); ++i) SetItemChecked(i, Checked);
}

std::string TcsDbTreeView::GetCheckedIds() const {
    std::string out;
    for (int i = 0; i < ItemCount(); ++i)
        if (IsItemChecked(i)) out += "," + items_[i].Key;
    return out;
}

std::string TcsDbTreeView::lineOf(int Index) const {
    const TreeNode* parent = nodes_.at(Index)->parent();
    if (!parent) return "0";
    return items_.at(static_cast<int>(parent->data().asInt())).TypeOper;
}

void TcsDbTreeView::CheckByRights(std::string_view RightsText) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& l : SqlTextLines(RightsText)) {
        const size_t eq = l.find('=');
        if (eq == std::string::npos) lines.push_back({"", l});
        else lines.push_back({l.substr(0, eq), l.substr(eq + 1)});
    }
    const std::string all(RightsText);
    for (int i = 0; i < ItemCount(); ++i) {
        bool on = false;
        if (!FieldTypeOper.empty()) {
            const std::string line = lineOf(i);
            for (const auto& [name, value] : lines)
                if (name == line && inCommas(value, items_[i].TypeOper)) on = true;
        } else {
            on = inCommas(all, items_[i].Key);
        }
        SetItemChecked(i, on);
    }
}

std::string TcsDbTreeView::StoreRights() const {
    if (FieldTypeOper.empty()) {
        std::string line = ",";
        for (int i = 0; i < ItemCount(); ++i)
            if (IsItemChecked(i)) line += items_[i].Key + ",";
        return line + "\r\n";
    }
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = 0; i < ItemCount(); ++i) {
        if (!IsItemChecked(i)) continue;
        const std::string name = lineOf(i);
        auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == name; });
        if (it == lines.end()) lines.push_back({name, "," + items_[i].TypeOper + ","});
        else it->second += items_[i].TypeOper + ",";
    }
    std::string out;
    for (const auto& [name, value] : lines) out += name + "=" + value + "\r\n";
    return out;
}

void TcsDbTreeView::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) == shift::Ctrl && (key == 'A' || key == 'D')) {
        CheckAll(key == 'A');
        key = 0;
        return;
    }
    TreeView::defaultKeyDown(key, shift);
}
