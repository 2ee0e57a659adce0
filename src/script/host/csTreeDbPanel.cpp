/*
 * Shows a database table of id, parent and name as an editable tree that loads level by level.
 * Each row node starts with an empty placeholder child, and opening the node swaps the placeholder
 * for the rows read from the table. The tool bar asks for name and location through one reused
 * dialog, then calls the element methods, which write to the database first and touch the tree
 * only when that succeeded. Key 0 stands for the top level throughout. Table and field names are
 * checked once and cached until `Reload`, so call that after binding the panel to another table.
 */
#include "script/host/csTreeDbPanel.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "references/csRelation.h"
#include "ui/base/csCommonBitmap.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

using qx::ui::TreeHit;
using qx::ui::TreeNode;

TcsTreeDbPanel::TcsTreeDbPanel(qx::ui::Component* owner) : Panel(owner) {
    LoadCommonBitmaps();
    tbMain = add<qx::ui::ToolBar>("tbMain");
    tbMain->setAlign(qx::ui::Align::Top);
    tbMain->setImages(CommonImages);
    tbMain->setHotImages(CommonImagesHot);
    tbMain->setDisabledImages(CommonImagesDisabled);
    auto button = [this](const char* name, const char* image, const char* hint, std::function<void()> run) {
        qx::ui::ToolButton* b = tbMain->addButton(name, "", CommonImageIndex::ByName(image));
        b->setHint(hint);
        b->setShowHint(true);
        b->OnClick = [run = std::move(run)](qx::ui::Component*) { run(); };
        return b;
    };
    btnExpandAll = button("btnExpandAll", "DBT_TREEEXPAND", "Показать все уровни", [this] { ExpandAll(); });
    btnCollapseAll = button("btnCollapseAll", "DBT_TREECOLLAPSE", "Скрыть все уровни", [this] { CollapseAll(); });
    btnAdd = button("btnAdd", "DBT_INSERT", "Добавить", [this] { btnAddClick(); });
    btnCopy = button("btnCopy", "DBT_COPY", "Копировать", [this] { btnCopyClick(); });
    btnEdit = button("btnEdit", "DBT_EDIT", "Редактировать", [this] { btnEditClick(); });
    btnDelete = button("btnDelete", "DBT_DELETE", "Удалить", [this] { btnDeleteClick(); });
    btnRefresh = button("btnRefresh", "DBT_REFRESH", "Обновить", [this] { Reload(); });
    tv = add<qx::ui::TreeView>("tv");
    tv->setAlign(qx::ui::Align::Client);
    tv->setIndent(20);
    tv->setDragMode(qx::ui::DragMode::Automatic);
    // Loading on demand happens here: a first child that is a placeholder means the level was
    // never read. All children are dropped before loading, so a real node must not be put beside a
    // placeholder; it would be removed too. A level already read is left alone.
    tv->OnExpanding = [this](qx::ui::Component*, TreeNode* node, bool&) {
        if (node->count() > 0 && isPlaceholder(node->child(0))) {
            qx::ui::TreeView::UpdateScope updating(*tv);
            while (node->count() > 0) tv->remove(node->child(0));
            LoadChildren(node);
        }
    };
    // Accepts every position while dragging; `DropNode` decides at the drop whether the move is
    // possible.
    tv->OnDragOver = [](qx::ui::Component*, qx::ui::DragObject&, int, int, qx::ui::DragState, bool& accept) {
        accept = true;
    };
    tv->OnDragDrop = [this](qx::ui::Component*, qx::ui::DragObject& drag, int x, int y) {
        TreeNode* dragged = qx::ui::TreeView::draggedNode(drag);
        if (!dragged) dragged = tv->selected();
        TreeNode* target = tv->nodeAt(x, y);
        TreeHit hit = tv->hitAt(x, y);
        // Left of an item's button (a node without children has none) lies
        // its indent, as on the button itself.
        if (target && hit == TreeHit::Nowhere) hit = TreeHit::Button;
        DropNode(dragged, target, hit);
    };
}

// ------------------------------------------------------------------ the dialog

TfrmcsTreeDbNode::TfrmcsTreeDbNode(TcsTreeDbPanel& Tree) : tree_(Tree) {
    setName("frmcsTreeDbNode");
    setCaption("Добавление элемента");
    setBounds(0, 0, 400, 150);
    auto label = [this](const char* text, int top) {
        auto* l = add<qx::ui::Label>();
        l->setCaption(text);
        l->setBounds(8, top + 3, 100, 16);
    };
    label("Наименование", 10);
    edtName = add<qx::ui::Edit>("edtName");
    edtName->setBounds(110, 10, 270, 21);
    label("Расположение", 40);
    edtParent = add<qx::ui::Edit>("edtParent");
    edtParent->setBounds(110, 40, 245, 21);
    edtParent->setReadOnly(true);
    btnSelectParent = add<qx::ui::Button>("btnSelectParent");
    btnSelectParent->setCaption("...");
    btnSelectParent->setBounds(357, 40, 23, 21);
    btnSelectParent->OnClick = [this](qx::ui::Component*) { btnSelectParentClick(); };
    BtnOk = add<TBtnOk>("BtnOk");
    BtnOk->setBounds(220, 80, 75, 25);
    OkButton = BtnOk;
    BtnCancel = add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(305, 80, 75, 25);
    BtnCancel->setCancel(true);
    OnShow = [this](qx::ui::Component*) {
        SetShowHintBar(true);
        // The dialog is kept between commands: each starts in the name, ready
        // to be typed over.
        setActiveControl(edtName);
        edtName->selectAll();
    };
}

// A null node means the top level: the key becomes 0 and the location text is empty.
void TfrmcsTreeDbNode::SetLocation(TreeNode* Node) {
    ParentNode = Node;
    ParentId = TcsTreeDbPanel::NodeKey(Node);
    edtParent->setText(Node ? Node->text() : std::string());
}

// Lets the user pick a parent in a second tree bound to the same table. On cancel, or with nothing
// selected, the dialog's location stays as it was.
void TfrmcsTreeDbNode::btnSelectParentClick() {
    qx::ui::Form picker;
    picker.setName("frmSelectParent");
    picker.setBounds(0, 0, 300, 400);
    auto* bottom = picker.add<qx::ui::Panel>("pnlBottom");
    bottom->setBounds(0, 370, 300, 30);
    bottom->setAlign(qx::ui::Align::Bottom);
    auto* buttons = bottom->add<qx::ui::Panel>("pnlButtons");
    buttons->setBounds(130, 0, 170, 30);
    buttons->setAlign(qx::ui::Align::Right);
    auto* ok = buttons->add<qx::ui::Button>("BtnOk");
    ok->setCaption("Ok");
    ok->setBounds(10, 3, 75, 25);
    ok->setModalResult(qx::ui::mr::Ok);
    auto* cancel = buttons->add<qx::ui::Button>("BtnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(90, 3, 75, 25);
    cancel->setModalResult(qx::ui::mr::Cancel);
    cancel->setCancel(true);
    auto* frame = picker.add<TcsTreeDbPanel>("TreePanel");
    frame->setAlign(qx::ui::Align::Client);
    frame->DatabaseName = tree_.DatabaseName;
    frame->TableName = tree_.TableName;
    frame->FieldId = tree_.FieldId;
    frame->FieldName = tree_.FieldName;
    frame->FieldParent = tree_.FieldParent;
    frame->Reload();
    // Added after `Reload`, which clears the tree. The node has no data, so `NodeKey` gives 0 for
    // it and choosing it means the top level. The table's own top rows stand beside it, not under
    // it.
    TreeNode* top = frame->tv->add(nullptr, "Корневой раздел");
    frame->tv->move(top, 0);
    frame->ExpandAll();
    frame->tv->setSelected(top);
    if (picker.showModal() != qx::ui::mr::Ok || !frame->tv->selected()) return;
    // The chosen node belongs to the picker's tree and goes away with it, so only the key is
    // carried over and looked up again in the owner's tree.
    const TreeNode* chosen = frame->tv->selected();
    const int key = TcsTreeDbPanel::NodeKey(chosen);
    TreeNode* node = nullptr;
    if (key != 0) {
        // The owner's tree may not have loaded that branch yet, hence the expanding search. It can
        // still fail, for instance when the row was added after the owner's tree had read that
        // level.
        node = tree_.FindNode(key, true);
        if (!node) {
            ShowError("Ветка не существует");
            return;
        }
    }
    ParentNode = node;
    ParentId = key;
    edtParent->setText(chosen->text());
}

// ------------------------------------------------------------------ the frame

TcsTreeDbPanel::~TcsTreeDbPanel() = default;

// A blank name, or one of spaces only, selects the main connection.
std::string TcsTreeDbPanel::baseName() const {
    return Trim(DatabaseName).empty() ? std::string(MainConnectionName) : DatabaseName;
}

// Identifiers cannot be bound as statement parameters and are joined into the SQL text, so they
// pass through the name checks first. The cache is filled only after all four checks, so an
// exception in one of them leaves it empty and the next call starts over.
const TcsTreeDbPanel::Names& TcsTreeDbPanel::names() {
    if (!names_) {
        TqxSqlConnection& conn = ConnectionByName(baseName());
        auto n = std::make_unique<Names>();
        n->table = CheckedTableName(conn, TableName);
        n->id = CheckedFieldName(conn, TableName, FieldId);
        n->parent = CheckedFieldName(conn, TableName, FieldParent);
        n->name = CheckedFieldName(conn, TableName, FieldName);
        names_ = std::move(n);
    }
    return *names_;
}

// Gives 0 for a null node and for one without an integer key, which is also the parent value
// written for top-level rows.
int TcsTreeDbPanel::NodeKey(const TreeNode* Node) {
    if (!Node) return 0;
    const std::int64_t* key = Node->data().asInt();
    return key ? static_cast<int>(*key) : 0;
}

// Both conditions are needed: a row whose name is null has empty text too, but it carries its key.
bool TcsTreeDbPanel::isPlaceholder(const TreeNode* Node) const { return Node->data().isEmpty() && Node->text().empty(); }

// The empty child gives the node something to expand before its level is known. A row without
// children therefore looks expandable until it is first opened.
TreeNode* TcsTreeDbPanel::addRowNode(TreeNode* Parent, const std::string& Caption, int Key) {
    TreeNode* n = tv->add(Parent, Caption, qx::ui::Variant(Key));
    tv->add(n, "");
    return n;
}

void TcsTreeDbPanel::Reload() {
    names_.reset();  // the owner may have bound another table
    qx::ui::TreeView::UpdateScope updating(*tv);
    tv->clear();
    LoadChildren(nullptr);
    if (tv->rootCount() > 0) tv->setSelected(tv->root(0));
}

// A null `Node` loads the top level. The rows are collected and the transaction is committed
// before any node is created. Existing children are not checked for, so the caller has to empty
// the level first, or the rows would appear twice.
void TcsTreeDbPanel::LoadChildren(TreeNode* Node) {
    const Names& n = names();
    TqxSqlConnection& conn = ConnectionByName(baseName());
    OwnTransaction t(conn);
    // The top level takes rows without a parent too: hiding them would leave
    // them out of reach.
    const std::string where = Node ? n.parent + " = :Parent" : "(" + n.parent + " = 0 or " + n.parent + " is null)";
    qx::db::Statement q(t.att(), "select " + n.id + ", " + n.name + " from " + n.table + " where " + where +
                                     " order by " + n.name);
    if (Node) q.set("Parent", qx::db::Value(NodeKey(Node)));
    std::vector<std::pair<int, std::string>> rows;
    for (qx::db::Cursor c = q.open(t.tx()); c.next();)
        rows.emplace_back(static_cast<int>(c[0].asInt64()), c[1].isNull() ? std::string() : c[1].asString());
    t.commit();
    qx::ui::TreeView::UpdateScope updating(*tv);
    for (const auto& [key, caption] : rows) addRowNode(Node, caption, key);
}

// Opening a node fires `OnExpanding`, so levels not yet read are loaded on the way, with one
// select per node. On a large table this is costly.
void TcsTreeDbPanel::ExpandAll() {
    qx::ui::TreeView::UpdateScope updating(*tv);
    for (int i = 0; i < tv->rootCount(); ++i) tv->root(i)->expand(true);
}

void TcsTreeDbPanel::CollapseAll() {
    qx::ui::TreeView::UpdateScope updating(*tv);
    for (TreeNode* node : tv->allNodes()) node->collapse();
}

// Null means either the top level (key 0) or a key that was not found; a caller that must tell
// them apart tests the key first, as the parent picker does. With `ExpandIfMissing` the whole tree
// is loaded before the second search.
TreeNode* TcsTreeDbPanel::FindNode(int Key, bool ExpandIfMissing) {
    if (Key == 0) return nullptr;
    TreeNode* found = tv->findByData(qx::ui::Variant(Key));
    if (!found && ExpandIfMissing) {
        ExpandAll();
        found = tv->findByData(qx::ui::Variant(Key));
    }
    return found;
}

// Case is ignored in the comparison, and names equal that way keep their relative order. Moving in
// ascending order works because positions before `i` are already final: for "б", "А" the sorted
// list is "А", "б", so "А" goes to 0 and then "б" to 1.
void TcsTreeDbPanel::sortChildren(TreeNode* Parent) {
    std::vector<TreeNode*> nodes;
    if (Parent)
        for (int i = 0; i < Parent->count(); ++i) nodes.push_back(Parent->child(i));
    else
        for (int i = 0; i < tv->rootCount(); ++i) nodes.push_back(tv->root(i));
    std::stable_sort(nodes.begin(), nodes.end(), [](const TreeNode* a, const TreeNode* b) {
        return UpperCaseRus(a->text()) < UpperCaseRus(b->text());
    });
    for (size_t i = 0; i < nodes.size(); ++i) tv->move(nodes[i], int(i));
}

// Runs one change in its own transaction and reports failure to the user itself, so callers only
// need to stop on false. Pass a null `Caption` when the statement has no such parameter.
bool TcsTreeDbPanel::runStatement(const std::string& Sql, int Key, int Parent, const std::string* Caption) {
    try {
        TqxSqlConnection& conn = ConnectionByName(baseName());
        OwnTransaction t(conn);
        qx::db::Statement s(t.att(), Sql);
        s.set("Id", qx::db::Value(Key));
        // The delete statement has no `:Parent`, and the value passed for it is then ignored.
        if (s.hasParam("Parent")) s.set("Parent", qx::db::Value(Parent));
        if (Caption) s.set("Caption", qx::db::Value(*Caption));
        // Exactly one row must be affected. If another user has deleted row 5 meanwhile, the
        // update touches 0 rows, the exception skips the commit and the message names key 5.
        if (s.execute(t.tx()) != 1) throw std::runtime_error("Запись " + std::to_string(Key) + " не найдена");
        t.commit();
        return true;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
}

// The generator is created on first use and kept for later keys. Errors are left to the caller.
int TcsTreeDbPanel::newKey() {
    if (!IdGenerator) {
        IdGenerator = std::make_unique<TGenId>();
        IdGenerator->DataBaseName = baseName();
    }
    return IdGenerator->NextId(UpperCaseAnsi(TableName));
}

// Selecting a node from code is followed by this call, so an owner that listens to `OnClick` also
// learns of added, edited and deleted elements.
void TcsTreeDbPanel::clicked() {
    if (!tv->OnClick) return;
    try {
        tv->OnClick(tv);
    } catch (...) {
        // The owner's view of the node is its own affair; the tree is right.
    }
}

// A null `Parent` adds at the top level with parent key 0. Returns null when no key was obtained
// or the insert failed, and the tree is then unchanged.
TreeNode* TcsTreeDbPanel::AddElement(TreeNode* Parent, const std::string& Name) {
    const Names& n = names();
    int key = 0;
    try {
        key = newKey();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return nullptr;
    }
    if (key <= 0) return nullptr;
    const int parentKey = NodeKey(Parent);
    if (!runStatement("insert into " + n.table + " (" + n.id + ", " + n.parent + ", " + n.name +
                          ") values (:Id, :Parent, :Caption)",
                      key, parentKey, &Name))
        return nullptr;
    TreeNode* added = nullptr;
    {
        qx::ui::TreeView::UpdateScope updating(*tv);
        // The level was never read, so expanding it fetches the new row from the database, already
        // committed by now. Adding a node by hand here as well would show the row twice.
        if (Parent && Parent->count() > 0 && isPlaceholder(Parent->child(0))) {
            // Opening the level reads the new row with its neighbours.
            Parent->expand();
            added = tv->findByData(qx::ui::Variant(key));
        }
        // Covers the top level, a level already loaded and a parent without children: the node is
        // added by hand and sorted in among its siblings.
        if (!added) {
            added = addRowNode(Parent, Name, key);
            if (Parent) Parent->expand();
            sortChildren(Parent);
        }
    }
    tv->setSelected(added);
    clicked();
    return added;
}

// The copy is a new row with a name and a parent only; the children and the other columns of the
// source row are not taken along.
TreeNode* TcsTreeDbPanel::CopyElement(TreeNode* Parent, const std::string& Name) {
    EditKind = 2;
    return AddElement(Parent, Name);
}

TreeNode* TcsTreeDbPanel::EditElement(TreeNode* Node, TreeNode* Parent, const std::string& Name) {
    if (!Node) return nullptr;
    EditKind = 3;
    // Moving a node under itself or one of its descendants would cut the branch off from the root,
    // so this is refused before anything is written.
    if (Parent == Node || (Parent && Node->isAncestorOf(Parent))) {
        ShowError("Элемент нельзя перенести в самого себя");
        return nullptr;
    }
    const bool moved = Node->parent() != Parent;
    // With nothing changed no statement is run, but the owner is still notified.
    if (!moved && Node->text() == Name) {
        clicked();
        return Node;
    }
    const Names& n = names();
    if (!runStatement("update " + n.table + " set " + n.parent + " = :Parent, " + n.name + " = :Caption where " + n.id +
                          " = :Id",
                      NodeKey(Node), NodeKey(Parent), &Name))
        return nullptr;
    {
        qx::ui::TreeView::UpdateScope updating(*tv);
        if (moved) {
            // An unread parent is opened before the move; otherwise its placeholder would stay
            // first, and the next opening would remove the moved node along with it.
            if (Parent && Parent->count() > 0 && isPlaceholder(Parent->child(0))) Parent->expand();
            if (Parent) {
                // A parent opened just now already read the moved row.
                if (TreeNode* twin = tv->findByData(qx::ui::Variant(NodeKey(Node))); twin && twin != Node)
                    tv->remove(twin);
                // The original node is moved and the freshly read twin dropped, so the caller's
                // pointer and the children already loaded under the node remain valid.
                Node->moveTo(Parent, qx::ui::NodeAttach::AddChild);
                Parent->expand();
            } else {
                Node->moveTo(nullptr, qx::ui::NodeAttach::Add);
            }
        }
        Node->setText(Name);
        Node->expand();
        sortChildren(Node->parent());
    }
    tv->setSelected(Node);
    clicked();
    return Node;
}

// The order is: the user's consent, child rows, references from elsewhere, then the delete itself.
// Any refusal or error before the delete leaves both table and tree as they were.
bool TcsTreeDbPanel::DeleteElement(TreeNode* Node) {
    if (!Node) return false;
    if (ShowQuest("Удалить элемент \"" + Node->text() + "\"") != 1) return false;
    const Names& n = names();
    const int key = NodeKey(Node);
    try {
        // Asked of the database: the node's children may not be loaded.
        const qx::db::Value children = SelectOneValue(
            baseName(), "select count(*) from " + n.table + " where " + n.parent + " = :Id", {{"Id", qx::db::Value(key)}});
        if (key != 0 && children.asInt64() > 0) {
            ShowWarning("Выделенный элемент имеет зависимые элементы.");
            return false;
        }
        // `CanDelete` supplies the reason for a refusal, which is shown to the user as it is.
        if (key > 0) {
            TcsRelation relation;
            relation.DataBaseName = baseName();
            relation.Prepare();
            std::string why;
            if (!relation.CanDelete(TableName, key, why, 0)) {
                ShowWarning(why);
                return false;
            }
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    if (!runStatement("delete from " + n.table + " where " + n.id + " = :Id", key, 0, nullptr)) return false;
    TreeNode* next = nullptr;
    TreeNode* parent = Node->parent();
    // The selection moves to the next sibling, else the previous one, else the parent. With three
    // siblings, deleting index 1 selects 2, and deleting index 2 selects 1. The neighbour is found
    // while the node is still in place, since removal would shift the indexes.
    const int i = Node->index();
    const int siblings = parent ? parent->count() : tv->rootCount();
    if (i + 1 < siblings) next = parent ? parent->child(i + 1) : tv->root(i + 1);
    else if (i > 0) next = parent ? parent->child(i - 1) : tv->root(i - 1);
    else next = parent;
    tv->setSelected(next);
    tv->remove(Node);
    clicked();
    return true;
}

// A drop on the label or icon makes the node a child of the target; a drop on the button, left of
// it or to the right makes it a sibling. A node cannot be dropped on itself or into its own
// branch.
bool TcsTreeDbPanel::DropNode(TreeNode* Dragged, TreeNode* Target, TreeHit Hit) {
    if (!Dragged || !Target || Dragged == Target || Dragged->isAncestorOf(Target)) return false;
    try {
        TreeNode* newParent = nullptr;
        switch (Hit) {
        case TreeHit::Label:
        case TreeHit::Icon: newParent = Target; break;
        case TreeHit::Button:
        case TreeHit::Nowhere:
        case TreeHit::Right: newParent = Target->parent(); break;
        default: return false;
        }
        const int key = NodeKey(Dragged);
        if (key == 0) return false;
        // A move within the same parent changes only the tree, as the table stores no position.
        if (newParent != Dragged->parent()) {
            const Names& n = names();
            if (!runStatement("update " + n.table + " set " + n.parent + " = :Parent where " + n.id + " = :Id", key,
                              NodeKey(newParent), nullptr))
                return false;
        }
        qx::ui::TreeView::UpdateScope updating(*tv);
        // True only for a drop on the label or icon, since a node is never its own parent.
        if (newParent == Target) {
            // Opening the target first keeps the moved row from being read twice.
            if (Target->count() > 0 && isPlaceholder(Target->child(0))) Target->expand();
            if (TreeNode* twin = tv->findByData(qx::ui::Variant(key)); twin && twin != Dragged) tv->remove(twin);
            Dragged->moveTo(Target, qx::ui::NodeAttach::AddChild);
        } else if (Hit == TreeHit::Button) {
            Dragged->moveTo(Target, qx::ui::NodeAttach::Insert);
        } else {
            Dragged->moveTo(Target, qx::ui::NodeAttach::Add);
        }
        // Below a parent the sort decides the final place, so the choice between `Insert` and
        // `Add` has a lasting effect only at the top level.
        if (newParent) sortChildren(newParent);
        return true;
    } catch (...) {
        // A drop that goes wrong leaves things where they were.
        return false;
    }
}

// ------------------------------------------------------------------ the tool bar

TfrmcsTreeDbNode& TcsTreeDbPanel::NodeDialog() {
    // Created on first use and then reused, so `askNode` has to set caption, name and location
    // before each showing.
    if (!nodeDialog_) nodeDialog_ = std::make_unique<TfrmcsTreeDbNode>(*this);
    return *nodeDialog_;
}

// After true, the answers are read from the dialog: `ParentNode`, null for the top level, and the
// text of `edtName`.
bool TcsTreeDbPanel::askNode(const std::string& Caption, const std::string& Name, TreeNode* Location) {
    TfrmcsTreeDbNode& d = NodeDialog();
    d.setCaption(Caption);
    d.edtName->setText(Name);
    d.SetLocation(Location);
    return d.showModal() == qx::ui::mr::Ok;
}

// The selected node is offered as the parent; with no selection the element goes to the top level.
void TcsTreeDbPanel::btnAddClick() {
    EditKind = 1;
    if (askNode("Добавление нового элемента", "Новый элемент", tv->selected()))
        AddElement(NodeDialog().ParentNode, NodeDialog().edtName->text());
}

// The copy is offered beside its source: "Чай" is proposed as "Чай (Копия)" under the same parent.
void TcsTreeDbPanel::btnCopyClick() {
    TreeNode* node = tv->selected();
    if (!node) return;
    if (askNode("Копирование элемента", node->text() + " (Копия)", node->parent()))
        CopyElement(NodeDialog().ParentNode, NodeDialog().edtName->text());
}

// `node` is taken before the dialog opens. Picking a parent may expand this tree, but that
// replaces only placeholders, so the pointer still holds afterwards.
void TcsTreeDbPanel::btnEditClick() {
    TreeNode* node = tv->selected();
    if (!node) return;
    if (askNode("Редактирование элемента", node->text(), node->parent()))
        EditElement(node, NodeDialog().ParentNode, NodeDialog().edtName->text());
}

void TcsTreeDbPanel::btnDeleteClick() { DeleteElement(tv->selected()); }
