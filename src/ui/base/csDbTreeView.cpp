/*
 * Shows a database table as a tree with check marks and turns the checked items into id lists or
 * rights lines and back. A loader clears the tree and adds its nodes through addItem, which
 * appends to six parallel vectors; the index in them identifies an item elsewhere. LoadTree and
 * LoadTaskTree share TreeSql, readRows and linkRows, while LoadFunctionTree runs its own queries
 * and LoadItems takes ready records. Marks change through SetItemChecked, and the rights and id
 * lists are built from states_. Function rights work on the keys that only LoadFunctionTree fills.
 */
#include "ui/base/csDbTreeView.h"
#include "platform/os/NameValue.h"

#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "ui/base/csCommonBitmap.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace qx::ui;

// ------------------------------------------------------------------ rights kinds

std::string TreeTaskRightsKey(int Id, int Parent) {
    // The rules overlap, so their order decides. Id 150 under parent 40 gives "1" at the first
    // test. Under parent 2 it fails that test, which wants a parent above 3, and gets as far as
    // the fifth, which answers the parent itself, "2".
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if ((in(Id, 100, 199) && Parent > 3) || in(Id, 1001, 1999) || in(Id, 10000, 19999) || Id == 313) return "1";
    if ((in(Id, 200, 299) && Parent > 3) || in(Id, 2001, 2999)) return "2";
    if (in(Id, 31301, 31400) && Parent > 3) return "1";
    // A double answer: LoadTaskTree settles it by looking for the parent node under both kinds.
    if (in(Id, 3000, 3999) && Parent > 3) return "1_2";
    if (Id >= 31 && in(Parent, 1, 3)) return std::to_string(Parent);
    if (in(Id, 1, 3) && Parent == 0) return std::to_string(Id);
    // Reached only when 999 has a parent outside 1 to 3; under parent 2 the rule for parents 1 to
    // 3 has already answered "2".
    if (Id == 999) return "";
    return "3";
}

// ------------------------------------------------------------------ pictures

namespace {

// A 16 x 16 check box: 0 empty, 1 ticked, 2 filled grey (partly).
std::string checkPicture(int kind) {
    const int n = 16;
    // All pixels start transparent and put makes the ones it touches opaque, so a margin of two
    // pixels around the box stays see-through.
    std::vector<unsigned char> rgba(size_t(n * n * 4), 0);
    auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        size_t i = size_t((y * n + x) * 4);
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    };
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            bool edge = x == 2 || y == 2 || x == 13 || y == 13;
            if (edge) put(x, y, 64, 64, 64);
            else if (kind == 2 && x > 4 && x < 11 && y > 4 && y < 11) put(x, y, 128, 128, 128);
            else put(x, y, 255, 255, 255);
        }
    if (kind == 1) {
        // The tick is two strokes, each two pixels thick: down from (4, 7) to (6, 9), then up from
        // (7, 9) to (11, 5), each with a second line one pixel lower.
        for (int k = 0; k < 3; ++k) put(4 + k, 7 + k, 0, 0, 0), put(4 + k, 8 + k, 0, 0, 0);
        for (int k = 0; k < 5; ++k) put(7 + k, 9 - k, 0, 0, 0), put(7 + k, 10 - k, 0, 0, 0);
    }
    return EncodePng(n, n, rgba);
}

} // namespace

TcsImageListFrame::TcsImageListFrame() {
    DbTreeImageList = owner_.make<ImageList>("DbTreeImageList");
    // The order of adding matters: SetItemChecked uses the pictures by number, 0 empty, 1 ticked,
    // 2 partly.
    DbTreeImageList->add("UNCHECKED", checkPicture(0));
    DbTreeImageList->add("CHECKED", checkPicture(1));
    DbTreeImageList->add("PARTLY", checkPicture(2));
    ImageListButtons = owner_.make<ImageList>("ImageListButtons");
}

ImageList* DbTreeImageList() {
    // Made on the first call and kept until the program ends, so the trees share one list of
    // pictures.
    static TcsImageListFrame frame;
    return frame.DbTreeImageList;
}

// ------------------------------------------------------------------ the tree

TcsDbTreeView::TcsDbTreeView(Component* owner) : TreeView(owner) { setImages(::DbTreeImageList()); }

TcsDbTreeView::~TcsDbTreeView() = default;

// A name that is empty or only blanks means the main connection.
std::string TcsDbTreeView::baseName() const {
    return Trim(DataBaseName).empty() ? std::string(MainConnectionName) : DataBaseName;
}

// The vectors must be emptied together with the tree: nodes_ holds plain pointers to its nodes,
// and an index has to mean the same item in all six.
void TcsDbTreeView::clearItems() {
    clear();
    ids_.clear();
    parents_.clear();
    kinds_.clear();
    keys_.clear();
    states_.clear();
    nodes_.clear();
}

// Whatever the table calls its columns, the result names them Id, Parent, Name and Typeoper,
// because readRows asks for them by these names. A field called CODE for the id becomes "CODE as
// Id".
std::string TcsDbTreeView::TreeSql(bool TaskTree) const {
    TqxSqlConnection& conn = ConnectionByName(baseName());
    const std::string t = CheckedTableName(conn, TableName);
    const std::string tableUp = UpperCaseAnsi(TableName);
    auto field = [&](const std::string& f) { return CheckedFieldName(conn, TableName, f); };
    // A whole number for the parent field makes every record a root (a flat
    // list in the tree); it is only a number, so it goes into the text as is.
    const std::string parentTrimmed = Trim(FieldParent);
    // Digits only: "0" is selected as "0 as Parent", and LoadTree then makes the rows roots if
    // InitId is 0 and no row has Id 0. A text such as "-1" holds a sign and is treated as a field
    // name.
    const bool constantParent = !parentTrimmed.empty() &&
                                parentTrimmed.find_first_not_of("0123456789") == std::string::npos;
    const std::string id = field(FieldId), parent = constantParent ? parentTrimmed : field(FieldParent),
                      name = field(FieldName);
    const bool users = !TaskTree && tableUp == "USERS";
    std::string select = UpperCaseRus(FieldId) == "ID" ? "Select Id, " : "Select " + id + " as Id, ";
    select += UpperCaseRus(FieldParent) == "PARENT" ? "Parent, " : parent + " as Parent, ";
    select += UpperCaseRus(FieldName) == "NAME" ? "Name " : name + " as Name ";
    if (users) select += ", isGroup ";
    if (UpperCaseRus(FieldTypeOper) == "TYPEOPER") select += ", TYPEOPER from " + t;
    else if (!Trim(FieldTypeOper).empty()) select += ", " + field(FieldTypeOper) + " as Typeoper from " + t;
    else select += " from " + t;
    std::string sql = select;
    if (!Trim(FieldFilter).empty()) {
        // This condition gives the filter something to join on, whether or not it brings its own
        // AND. With a constant parent it reads "0>=0" and holds for every row; with a real field
        // it does not hold for a negative or null parent.
        sql += "\n where " + parent + ">=0 ";
        if (!UpperCaseRus(Trim(FieldFilter)).starts_with("AND")) sql += " AND ";
        sql += FieldFilter;
    }
    if (users) sql += "\nOrder by isGroup," + name;
    else if (UpperCaseRus(FieldParent) == "PARENT") sql += TaskTree ? "\nOrder by Parent ," + name : "\n Order by Parent , " + name;
    else sql += "\nOrder by " + name;
    return sql;
}

TreeNode* TcsDbTreeView::addItem(TreeNode* parent, const std::string& text, const std::string& key,
                                 const std::string& parentId, const std::string& kind, const std::string& funcKey) {
    // The node carries the index its item is about to get, so the size must be read before the
    // vectors grow. Each vector then takes exactly one entry, which keeps ids_[i], states_[i] and
    // nodes_[i] about the same item.
    TreeNode* n = add(parent, text, qx::ui::Variant(int(ids_.size())));
    n->setImageIndex(0);
    n->setSelectedIndex(0);
    ids_.push_back(key);
    parents_.push_back(parentId);
    kinds_.push_back(kind);
    keys_.push_back(funcKey);
    states_.push_back("0");
    nodes_.push_back(n);
    return n;
}

std::vector<TcsDbTreeView::Row> TcsDbTreeView::readRows(bool TaskTree) const {
    TcsViewQuery q;
    q.SetDatabaseName(baseName());
    q.SetSQL(TreeSql(TaskTree));
    q.open();
    // The rows are copied out of the query because linkRows may go over them several times.
    std::vector<Row> rows;
    const bool hasGroup = !TaskTree && q.findField("IsGroup") != nullptr;
    const bool hasKind = !Trim(FieldTypeOper).empty();
    for (; !q.eof(); q.next()) {
        Row r;
        r.id = q["Id"].asString();
        r.parent = q["Parent"].asString();
        r.name = q["Name"].asString();
        if (hasKind) r.kind = q["Typeoper"].asString();
        // A null IsGroup counts as no group, and so does a result without that column.
        r.group = hasGroup && !q["IsGroup"].isNull() && q["IsGroup"].asInteger() == 1;
        rows.push_back(std::move(r));
    }
    return rows;
}

// Roots first, then every row whose parent is in the tree, pass after pass:
// a child read before its parent still finds it. place() answers the row's
// parent node (null for a root) or false when its parent is not there yet.
void TcsDbTreeView::linkRows(const std::vector<Row>& rows,
                             const std::function<bool(const Row&, TreeNode*&, std::string&)>& place) {
    std::vector<bool> added(rows.size(), false);
    // A pass that places nothing ends the loop, so rows with a missing parent, or rows that are
    // each other's parents, get no node and cannot keep it running. If 7 is read before its parent
    // 5, a root, the first pass places 5, the second 7, and the third stops.
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (added[i]) continue;
            TreeNode* parent = nullptr;
            std::string key;
            if (!place(rows[i], parent, key)) continue;
            added[i] = true;
            progress = true;
        }
    }
}

void TcsDbTreeView::LoadTree() {
    UpdateScope updating(*this);
    clearItems();
    const std::vector<Row> rows = readRows(false);
    std::map<std::string, TreeNode*> byId;
    const std::string init = std::to_string(InitId);
    linkRows(rows, [&](const Row& r, TreeNode*& parent, std::string&) {
        // The tree is asked before InitId, so a row whose parent is InitId hangs under that item
        // if it is already placed and becomes a root otherwise.
        auto it = byId.find(r.parent);
        if (it != byId.end()) parent = it->second;
        else if (r.parent != init) return false;
        const std::string text = r.group ? "(Группа) " + r.name : r.name;
        // When an id is repeated, both rows get a node but the map keeps the first, and children
        // gather there.
        byId.emplace(r.id, addItem(parent, text, r.id, r.parent, r.kind, ""));
        return true;
    });
}

void TcsDbTreeView::LoadTaskTree() {
    UpdateScope updating(*this);
    clearItems();
    const std::vector<Row> rows = readRows(true);
    std::map<std::string, TreeNode*> byKey;
    const std::string init = std::to_string(InitId);
    linkRows(rows, [&](const Row& r, TreeNode*& parent, std::string& key) {
        const int id = std::atoi(r.id.c_str()), par = std::atoi(r.parent.c_str());
        // For a 999 row the parent's id serves as both arguments: with parent 150 the kind is "1",
        // and the parent is looked up as "1_150".
        std::string kind = id == 999 ? TreeTaskRightsKey(par, par) : TreeTaskRightsKey(id, par);
        if (kind == "1_2") {
            if (auto it = byKey.find("2_" + r.parent); it != byKey.end()) {
                parent = it->second;
                kind = "1";
            } else if (auto it2 = byKey.find("1_" + r.parent); it2 != byKey.end()) {
                parent = it2->second;
                kind = "2";
            }
        } else if (auto it = byKey.find(kind + "_" + r.parent); it != byKey.end()) {
            parent = it->second;
        }
        // Without a parent node the row is a root only if its parent is InitId; otherwise it waits
        // for a later pass.
        if (!parent && r.parent != init) return false;
        // The kind is part of the key, and children search with their own kind: id 150 under
        // parent 2 is stored as "2_150", and only a child whose kind is "2" finds it there.
        key = kind + "_" + r.id;
        byKey.emplace(key, addItem(parent, r.name, key, r.parent, r.kind, ""));
        return true;
    });
}

void TcsDbTreeView::LoadFunctionTree() {
    UpdateScope updating(*this);
    clearItems();
    const std::string t = CheckedTableName(ConnectionByName(baseName()), TableName);
    auto query = [&](const std::string& sql) {
        auto q = std::make_unique<TcsViewQuery>();
        q->SetDatabaseName(baseName());
        q->SetSQL(sql);
        return q;
    };
    // The top rows are those with parent 0. For each of them the other three queries give its
    // groups (the 999 rows found below its children), its children that have children, and its
    // children that have none.
    auto top = query("Select Id,TypeOper,Name,Parent from " + t + " where Parent = 0  order by Name");
    auto group = query("Select Distinct t1.Id,t1.TypeOper,t1.Name from " + t + " t1 where t1.id=999 and Exists (Select t2.Id from " + t +
                       " t2 where t2.Id=t1.Parent and t2.Parent = :Parent)  order by t1.name");
    auto branches = query("Select t1.Parent,t1.Id,t1.TypeOper,t1.Name from " + t + " t1 where t1.Parent = :Parent and Exists (Select t2.Id from " +
                          t + " t2 where t2.Parent=t1.Id) order by t1.name");
    auto leaves = query("Select t1.Parent,t1.Id,t1.TypeOper,t1.Name from " + t + " t1 where t1.Parent = :Parent and not Exists (Select t2.Id from " +
                        t + " t2 where t2.Parent=t1.Id) order by t1.name");
    top->open();
    for (; !top->eof(); top->next()) {
        const std::string topId = (*top)["Id"].asString();
        // The last argument is the function key that the function rights split at the underscore:
        // top row 1 gets "0_1", its leaf 41 gets "1_41", and branch 40 inside a group of kind 5
        // gets "40_5".
        TreeNode* topNode = addItem(nullptr, (*top)["Name"].asString(), topId, (*top)["Parent"].asString(),
                                    (*top)["TypeOper"].asString(), (*top)["Parent"].asString() + "_" + topId);
        group->ParamByName("Parent") = (*top)["Id"].asInteger();
        group->open();
        for (; !group->eof(); group->next()) {
            const std::string groupKind = (*group)["TypeOper"].asString();
            TreeNode* groupNode = addItem(topNode, (*group)["Name"].asString(), (*group)["Id"].asString(), topId,
                                          groupKind, (*group)["Id"].asString());
            // The parameter is the top row and not the group, so each group repeats the same
            // branches. Branch 40 has one node in every group, told apart by function keys such as
            // "40_5" and "40_6".
            branches->ParamByName("Parent") = (*top)["Id"].asInteger();
            branches->open();
            for (; !branches->eof(); branches->next())
                addItem(groupNode, (*branches)["Name"].asString(), (*branches)["Id"].asString(),
                        (*branches)["Parent"].asString(), (*branches)["TypeOper"].asString(),
                        (*branches)["Id"].asString() + "_" + groupKind);
            // Each inner query is closed before its parameter is set for the next round.
            branches->close();
        }
        group->close();
        leaves->ParamByName("Parent") = (*top)["Id"].asInteger();
        leaves->open();
        for (; !leaves->eof(); leaves->next())
            addItem(topNode, (*leaves)["Name"].asString(), (*leaves)["Id"].asString(), (*leaves)["Parent"].asString(),
                    (*leaves)["TypeOper"].asString(), topId + "_" + (*leaves)["Id"].asString());
        leaves->close();
    }
    top->close();
}

void TcsDbTreeView::LoadAndCheckIds(std::string_view Ids) {
    LoadTree();
    // Commas on both sides make the search match whole ids: "5, 12" becomes ",5,12,", where item
    // 12 is found but items 1 and 2 are not.
    const std::string list = "," + RemoveChars(Ids, " ") + ",";
    for (size_t i = 0; i < ids_.size(); ++i)
        if (list.find("," + ids_[i] + ",") != std::string::npos) SetItemChecked(int(i), true);
}

void TcsDbTreeView::LoadItems(const std::vector<TDbTreeItem>& Items) {
    UpdateScope updating(*this);
    clearItems();
    for (const TDbTreeItem& it : Items) {
        TreeNode* parent = nullptr;
        // "0" means a root. Otherwise the search runs backwards, so among equal keys the latest
        // item wins. A parent must stand before its children in Items; one that is not found
        // leaves the item a root.
        if (it.ParentKey != "0")
            for (size_t i = ids_.size(); i-- > 0;)
                if (ids_[i] == it.ParentKey) {
                    parent = nodes_[i];
                    break;
                }
        addItem(parent, it.Caption, it.Key, it.ParentKey, it.TypeOper, "");
    }
}

TDbTreeItem TcsDbTreeView::Item(int Index) const {
    // A negative Index turns into a huge size_t, so at() throws for it just as for one past the
    // end.
    const size_t i = size_t(Index);
    return {ids_.at(i), parents_.at(i), nodes_.at(i)->text(), kinds_.at(i)};
}

void TcsDbTreeView::CheckAll(bool Checked) {
    beginUpdate();
    // Items already in the wanted state are skipped. A parent that is only greyed has state "0"
    // and is skipped when clearing, but gets its empty picture back as its children are cleared.
    for (size_t i = 0; i < ids_.size(); ++i)
        if (IsItemChecked(int(i)) != Checked) SetItemChecked(int(i), Checked);
    endUpdate();
}

std::string TcsDbTreeView::GetCheckedIds() const {
    std::string out;
    // Each id brings its comma in front: items 5 and 7 give ",5,7", and nothing checked gives an
    // empty string.
    for (size_t i = 0; i < ids_.size(); ++i)
        if (states_[i] == "1") out += "," + ids_[i];
    return out;
}

int TcsDbTreeView::GetItemId(int Index) const { return std::stoi(ids_.at(size_t(Index))); }

bool TcsDbTreeView::IsItemChecked(int Index) const { return states_.at(size_t(Index)) == "1"; }

void TcsDbTreeView::SetItemChecked(int Index, bool Checked) {
    // at() checks the index here, and since the vectors are equally long the plain access to
    // states_ below is within range.
    TreeNode* n = nodes_.at(size_t(Index));
    states_[size_t(Index)] = Checked ? "1" : "0";
    n->setImageIndex(Checked ? 1 : 0);
    n->setSelectedIndex(Checked ? 1 : 0);
    n->setCheckState(Checked ? CheckState::Checked : CheckState::Unchecked);
    if (TreeNode* p = n->parent()) {
        // Grey is only a picture: the parent's entry in states_ stays as it was, so a greyed
        // parent does not appear among the checked ids or rights. A parent that is ticked itself
        // keeps its tick whatever happens to this child.
        if (Checked && p->imageIndex() == 0) {
            p->setImageIndex(2);
            p->setSelectedIndex(2);
        } else if (!Checked && p->imageIndex() == 2) {
            p->setImageIndex(0);
            p->setSelectedIndex(0);
        }
    }
    nodeChanged();
}

int TcsDbTreeView::indexOf(const TreeNode* node) const {
    if (!node) return -1;
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    return it == nodes_.end() ? -1 : int(it - nodes_.begin());
}

// Mode 1 checks, 2 toggles, and any other number unchecks. The answer is the new state as 1 or 0;
// a null or unknown node changes nothing and also answers 0.
int TcsDbTreeView::SetNodeChecked(TreeNode* Node, int Mode) {
    const int i = indexOf(Node);
    if (i < 0) return 0;
    const bool on = Mode == 2 ? !IsItemChecked(i) : Mode == 1;
    SetItemChecked(i, on);
    return on ? 1 : 0;
}

void TcsDbTreeView::setSubtree(TreeNode* node, bool checked) {
    // Goes down through all levels but leaves the given node itself alone; toggleWithChildren has
    // set that one already.
    for (int k = 0; k < node->count(); ++k) {
        SetNodeChecked(node->child(k), checked ? 1 : 0);
        setSubtree(node->child(k), checked);
    }
}

void TcsDbTreeView::toggleWithChildren(TreeNode* node) {
    beginUpdate();
    // The whole branch follows the new state of its top node instead of each child being toggled.
    // A greyed node counts as unchecked, so the first toggle ticks it and everything below.
    const int state = SetNodeChecked(node, 2);
    setSubtree(node, state == 1);
    endUpdate();
}

void TcsDbTreeView::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (!ChecksDisabled) {
        const ShiftState m = shift::keys(shift);
        if (m == shift::Ctrl && (key == 'A' || key == 'D')) {
            // The key must be read before it is set to 0, which marks it as handled.
            CheckAll(key == 'A');
            key = 0;
            return;
        }
        if (key == vk::Space && m == shift::None) {
            // The space is used up even when no node is selected.
            key = 0;
            TreeNode* n = selected();
            if (!n) return;
            if (n->hasChildren()) {
                toggleWithChildren(n);
            } else {
                SetNodeChecked(n, 2);
                // After a leaf the selection moves to the next visible node, so repeated spaces go
                // down a list; on the last one it stays.
                std::vector<TreeNode*> shown = visibleNodes();
                auto it = std::find(shown.begin(), shown.end(), n);
                if (it != shown.end() && it + 1 != shown.end()) setSelected(*(it + 1));
            }
            return;
        }
    }
    TreeView::defaultKeyDown(key, shift);
}

void TcsDbTreeView::defaultKeyPress(char32_t& ch) {
    if (ch == U' ' && !ChecksDisabled) {
        // The space has done its work in defaultKeyDown, so its character is not passed on to
        // TreeView.
        ch = 0;
        return;
    }
    TreeView::defaultKeyPress(ch);
}

void TcsDbTreeView::dblClick() {
    if (ChecksDisabled || !selected()) {
        TreeView::dblClick();
        return;
    }
    toggleWithChildren(selected());
}

// ------------------------------------------------------------------ rights lines

namespace {

// The parent ids of the rights lines are written by this control itself and
// compared as they stand.
constexpr qx::os::NameMatch kRightsLine{.caseSensitive = true};

int lineOf(const std::vector<std::string>& lines, const std::string& name) {
    return qx::os::indexOfName(lines, name, kRightsLine);
}

std::string valueOf(const std::vector<std::string>& lines, const std::string& name) {
    return qx::os::valueOfName(lines, name, kRightsLine);
}

std::string joinedText(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
}

} // namespace

void TcsDbTreeView::GetRights(std::vector<std::string>& Rights) const {
    Rights.clear();
    if (Trim(FieldTypeOper).empty()) {
        // Without a kind field there is always exactly one line: ",5,7," for items 5 and 7, and
        // "," when nothing is checked.
        std::string line = ",";
        for (size_t i = 0; i < ids_.size(); ++i)
            if (states_[i] == "1") line += ids_[i] + ",";
        Rights.push_back(line);
        return;
    }
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (states_[i] != "1") continue;
        // Checked items of one parent share a line that holds their kinds, not their ids: kinds 3
        // and 7 under parent 12 give "12=,3,7,". The first of them starts the line. With nothing
        // checked the list stays empty.
        int l = lineOf(Rights, parents_[i]);
        if (l >= 0) Rights[size_t(l)] += kinds_[i] + ",";
        else Rights.push_back(parents_[i] + "=," + kinds_[i] + ",");
    }
}

void TcsDbTreeView::CheckByRights(const std::vector<std::string>& Rights) {
    // This overload only adds marks: an empty list leaves the tree as it is, and items not named
    // keep their state.
    if (Rights.empty()) return;
    beginUpdate();
    const std::string text = joinedText(Rights);
    const bool byKind = !Trim(FieldTypeOper).empty();
    for (size_t i = 0; i < ids_.size(); ++i) {
        const std::string& key = ids_[i];
        size_t us = key.find('_');
        // Keys of the task tree carry a kind in front; "1_150" is compared as 150.
        const std::string id = us == std::string::npos ? key : key.substr(us + 1);
        bool on;
        if (!byKind) {
            on = text.find("," + id + ",") != std::string::npos;
        } else {
            // The item's kind is looked for in its parent's line, the form GetRights writes:
            // "12=,3,7," checks the items of kinds 3 and 7 under parent 12.
            on = valueOf(Rights, parents_[i]).find("," + kinds_[i] + ",") != std::string::npos;
            // An id above 99 is also accepted if it stands between commas in any line; for smaller
            // ids only the parent's line counts.
            if (!on && std::atoi(id.c_str()) > 99) on = text.find("," + id + ",") != std::string::npos;
        }
        if (on) SetItemChecked(int(i), true);
    }
    endUpdate();
}

void TcsDbTreeView::CheckByRights(std::string_view RightsText) {
    std::vector<std::string> lines;
    for (std::string& l : SplitText(std::string(RightsText), '\n')) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) lines.push_back(std::move(l));
    }
    // Old marks are cleared first, so empty text unchecks the whole tree, unlike an empty list
    // given to the other overload.
    CheckAll(false);
    CheckByRights(lines);
}

std::string TcsDbTreeView::StoreRights() const {
    std::vector<std::string> lines;
    GetRights(lines);
    std::string out;
    // The text overload of CheckByRights takes this form back, as it splits at the line feed and
    // drops the carriage return.
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

void TcsDbTreeView::GetFunctionRights(std::vector<std::string>& Rights) const {
    Rights.clear();
    auto append = [&](const std::string& name, const std::string& item, bool unlessPresent) {
        int l = lineOf(Rights, name);
        if (l < 0) {
            Rights.push_back(name + "=," + item + ",");
            return;
        }
        if (unlessPresent && Rights[size_t(l)].find(item) != std::string::npos) return;
        Rights[size_t(l)] += item + ",";
    };
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (states_[i] != "1") continue;
        const std::string& key = keys_[i];
        // The part before the underscore names the line and the rest is the item in it: leaf key
        // "1_41" adds 41 to line "1".
        size_t us = key.find('_');
        std::string name = us == std::string::npos ? std::string() : key.substr(0, us);
        std::string rest = us == std::string::npos ? key : key.substr(us + 1);
        if (name == "999") continue;
        if (!rest.empty() && rest.front() == ',') rest.erase(0, 1);
        append(name, rest, false);
        // When id and kind are equal, the parent's line also gets the first part of the key.
        // Branch 40 of top row 1, with kind 40 and checked in groups 5 and 6, gives "40=,5,6," and
        // "1=,40,"; the last argument stops 40 from being added a second time.
        if (ids_[i] == kinds_[i]) append(parents_[i], name, true);
    }
}

void TcsDbTreeView::CheckByFunctionRights(const std::vector<std::string>& Rights) {
    std::map<std::string, int> byKey;
    // If a key occurs twice, emplace keeps the first item, and only that one is checked.
    for (size_t i = 0; i < keys_.size(); ++i) byKey.emplace(keys_[i], int(i));
    for (const std::string& line : Rights) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        const std::string name(nv.name);
        std::string list(nv.value);
        if (!list.empty() && list.front() == ',') list.erase(0, 1);
        // Read item by item; a list without the final comma ends with its last item.
        for (const std::string& item : SplitText(list, ',')) {
            // Rebuilds the function key from line and item: "40=,5,6," checks the nodes with keys
            // "40_5" and "40_6". Pairs without a node are passed over, and marks already set stay.
            if (item.empty()) continue;
            if (auto it = byKey.find(name + "_" + item); it != byKey.end()) SetItemChecked(it->second, true);
        }
    }
    nodeChanged();
}
