/*
 * Builds the two check-tree windows for rights and hands the program four functions that open
 * them. One window is reused for three jobs: choosing record ids, editing a rights list and
 * ticking field rights. Each job fills the tree first, shows the window modally and takes the
 * ticks only on OK. The other window crosses accounts with the sub-functions of one task node, and
 * turns its ticks into one comma-separated string per account when it closes. In both, menu
 * commands reach the tree as simulated key strokes, so menu and keyboard share one path.
 */
#include "shell/RightsWindows.h"
#include "core/data/IdList.h"

#include "core/data/CommonSql.h"
#include "core/data/IdListField.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"

using namespace qx::ui;

namespace {

constexpr const char* kHotKeys = "Ctrl+A - отметить все; Ctrl+D - снять отметки; Пробел - отметить";

// The tree, its view selector, menu, status bar and buttons, laid out alike
// in both windows.
template <class F>
void build(F* f, TcsDbTreeView*& tree, const char* treeName, ComboBox*& vid, std::vector<std::string> views,
           PopupMenu*& popup, StatusBar*& status, TBtnOk*& ok, TBtnCancel*& cancel) {
    f->setCaption("Права пользователя");
    f->setBounds(0, 0, 420, 520);
    f->setPosition(FormPosition::ScreenCenter);
    vid = f->template add<ComboBox>("cmbVid");
    vid->setItems(std::move(views));
    vid->setBounds(8, 8, 200, 24);
    tree = f->template add<TcsDbTreeView>(treeName);
    tree->setBounds(8, 40, 396, 380);
    popup = f->template make<PopupMenu>("PopupMenu1");
    tree->setPopupMenu(popup);
    status = f->template add<StatusBar>("StatusBar1");
    status->setAlign(Align::Bottom);
    // The whole row of keys is read at once: the panel takes the bar.
    status->addPanel(kHotKeys, 404);
    ok = f->template add<TBtnOk>("BtnOk1");
    ok->setBounds(220, 430, 88, 28);
    cancel = f->template add<TBtnCancel>("BtnCancel1");
    cancel->setBounds(316, 430, 88, 28);
}

// Replays a menu command as the key stroke the tree handles itself. A plain space that is still in
// k after keyDown is followed by a key press, as a real keyboard would send it; Ctrl+A and Ctrl+D
// end with the key down.
void sendKey(TcsDbTreeView* tree, KeyCode key, ShiftState shift) {
    KeyCode k = key;
    tree->keyDown(k, shift);
    if (k == ' ' && shift == shift::None) {
        char32_t ch = U' ';
        tree->keyPress(ch);
    }
}

} // namespace

// ---------------------------------------------------------------------------

TfrmSetUser::TfrmSetUser(Component* owner) : TFormKart(owner) {
    build(this, csDbTreeView1, "csDbTreeView1", cmbVid, {"По документам", "По функциям"}, PopupMenu1, StatusBar1,
          BtnOk1, BtnCancel1);
    // The selector is fixed in this window: doShow puts it on the first view and no change handler
    // is attached.
    cmbVid->setEnabled(false);
    PopupMenu1->add("Отметить всех ", kShortCutCtrl | 'A',
                    [this](Component*) { sendKey(csDbTreeView1, 'A', shift::Ctrl); });
    PopupMenu1->add("Снять отметки", kShortCutCtrl | 'D',
                    [this](Component*) { sendKey(csDbTreeView1, 'D', shift::Ctrl); });
}

void TfrmSetUser::doShow() {
    cmbVid->setItemIndex(0);
    setActiveControl(csDbTreeView1);
    TFormKart::doShow();
}

// The base class may refuse the close first, and then the list stays as it was. List is null when
// the window serves as a chooser of ids or of field rights; those callers read the ticks
// themselves after showModal returns.
bool TfrmSetUser::closeQuery() {
    if (!TFormKart::closeQuery()) return false;
    if (modalResult() == mr::Ok && List) List->SetText(csDbTreeView1->StoreRights());
    return true;
}

// ---------------------------------------------------------------------------

TfrmUserNodeSet::TfrmUserNodeSet(Component* owner, std::string DataBaseName, int TaskCode) : TFormKart(owner) {
    build(this, csUsers, "csUsers", cmbVid, {"По пользователям", "По функциям"}, PopupMenu1, StatusBar1, BtnOk1,
          BtnCancel1);
    PopupMenu1->add("Отметить", vk::Space, [this](Component*) { sendKey(csUsers, ' ', shift::None); });
    PopupMenu1->add("-");
    PopupMenu1->add("Отметить все", kShortCutCtrl | 'A', [this](Component*) { sendKey(csUsers, 'A', shift::Ctrl); });
    PopupMenu1->add("Снять отметки", kShortCutCtrl | 'D', [this](Component*) { sendKey(csUsers, 'D', shift::Ctrl); });
    BtnCancel1->setCancel(true);
    // node_ has to exist before BuildView runs, because the view, the ticks and the selector's
    // enabled state are all read from it. An empty database name selects the main connection.
    node_ = std::make_unique<TUserNodeRights>(
        ConnectionByName(DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName), TaskCode);
    cmbVid->OnChange = [this](Component*) { BuildView(cmbVid->itemIndex()); };
    BuildView(0);
    // Without sub-functions BuildView forces view 0, so there is nothing to choose between.
    cmbVid->setEnabled(!node_->NoSubFunctions());
}

// Rebuilds the whole tree for one view. The ticks are read from node_ on each build, whatever the
// tree showed before, and a node without sub-functions gets the account view whichever one is
// asked for.
void TfrmUserNodeSet::BuildView(int View) {
    view_ = node_->NoSubFunctions() ? 0 : View;
    cmbVid->setItemIndex(view_);
    std::vector<TDbTreeItem> items;
    // The kind column holds the account id or the sub-function's TypeOper.
    if (view_ == 0) {
        for (const TNodeAccount& a : node_->Accounts()) {
            // Account 7 with function 3 gives the row "A7" under "0" and the row "F3" under "A7".
            // The letter keeps account and function numbers apart. "F3" is repeated under every
            // account, so a child row is known by its key together with its parent.
            items.push_back({"A" + std::to_string(a.Id), "0", a.Name, std::to_string(a.Id)});
            for (const TNodeFunction& f : node_->Functions())
                items.push_back({"F" + std::to_string(f.TypeOper), "A" + std::to_string(a.Id), f.Name,
                                 std::to_string(f.TypeOper)});
        }
    } else {
        for (const TNodeFunction& f : node_->Functions()) {
            items.push_back({"F" + std::to_string(f.TypeOper), "0", f.Name, std::to_string(f.TypeOper)});
            for (const TNodeAccount& a : node_->Accounts())
                items.push_back({"A" + std::to_string(a.Id), "F" + std::to_string(f.TypeOper), a.Name,
                                 std::to_string(a.Id)});
        }
    }
    csUsers->LoadItems(items);
    // Rows are read back from the tree, so the index passed to SetItemChecked belongs to the row
    // just examined.
    for (int i = 0; i < csUsers->ItemCount(); ++i) {
        const TDbTreeItem& it = csUsers->Item(i);
        const int own = std::stoi(it.TypeOper);
        bool on = false;
        // A top row is ticked only in the account view, where function 0 stands for the account's
        // right on the node itself. Function rows at the top start unticked.
        if (it.ParentKey == "0") {
            on = view_ == 0 && node_->Ticked(own, 0);
        } else {
            // Dropping the first letter gives the parent's number: "A7" becomes 7. Ticked takes
            // the account first and the function second, so the function view swaps the row's own
            // number and its parent's.
            const int parent = std::stoi(it.ParentKey.substr(1));
            on = view_ == 0 ? node_->Ticked(parent, own) : node_->Ticked(own, parent);
        }
        csUsers->SetItemChecked(i, on);
    }
}

std::map<int, std::string> TfrmUserNodeSet::Collect() const {
    std::map<int, std::string> out;
    // Every account gets an entry before the ticks are read, so one with no ticks comes out as ","
    // and is still passed to Apply.
    for (const TNodeAccount& a : node_->Accounts()) out[a.Id] = ",";
    const std::string code = std::to_string(node_->Code());
    for (int i = 0; i < csUsers->ItemCount(); ++i) {
        if (!csUsers->IsItemChecked(i)) continue;
        const TDbTreeItem& it = csUsers->Item(i);
        const bool top = it.ParentKey == "0";
        // In the account view, account 7 ticked together with functions 3 and 5 gives ",0,3,5,".
        // On a node with code 120 and no sub-functions the same top tick gives ",120,", since the
        // node's own code is then the right.
        if (view_ == 0) {
            if (top) out[std::stoi(it.TypeOper)] += node_->NoSubFunctions() ? code + "," : "0,";
            else out[std::stoi(it.ParentKey.substr(1))] += it.TypeOper + ",";
        } else if (!top) {
            // In the function view, account row "A7" under "F3" adds "3," to account 7. Top rows
            // add nothing here, as they name no account.
            out[std::stoi(it.TypeOper)] += it.ParentKey.substr(1) + ",";
        }
    }
    return out;
}

// Closing by anything but OK writes nothing. On OK the ticks are collected in full before Apply is
// called, and the status bar shows the stage reached.
bool TfrmUserNodeSet::closeQuery() {
    if (!TFormKart::closeQuery()) return false;
    if (modalResult() != mr::Ok) return true;
    StatusBar1->setPanelText(0, "Анализ информации");
    const std::map<int, std::string> collected = Collect();
    StatusBar1->setPanelText(0, "Обработка: ");
    node_->Apply(collected);
    StatusBar1->setPanelText(0, "");
    return true;
}

// ---------------------------------------------------------------------------

void InstallRightsWindows() {
    // The choice of several records of a table (id lists): the check tree,
    // a flat list when the table has no parent field.
    SetCheckedIdsChooser([](const CheckedIdsRequest& Request, std::string& Result) {
        auto f = makeForm<TfrmSetUser>(nullptr);
        f->setCaption(Request.Caption);
        f->cmbVid->setVisible(false);
        TcsDbTreeView* t = f->csDbTreeView1;
        t->DataBaseName = Request.DatabaseName;
        // A blank parent field means a flat list, read here with a query; otherwise the tree loads
        // itself from the table and ticks the given ids.
        if (Trim(Request.ParentField).empty()) {
            TqxSqlConnection& conn = ConnectionByName(Request.DatabaseName);
            // Identifiers cannot be bound as query parameters, so the names pass through the
            // Checked functions before they are joined into the SQL text. A blank filter leaves
            // the WHERE out.
            const std::string id = CheckedFieldName(conn, Request.TableName, Request.IdField);
            const std::string name = CheckedFieldName(conn, Request.TableName, Request.NameField);
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("SELECT " + id + ", " + name + " FROM " + CheckedTableName(conn, Request.TableName) +
                     (Trim(Request.Filter).empty() ? std::string() : " WHERE " + Request.Filter) + " ORDER BY " +
                     name);
            const TSelectedRows rows = OpenRows(q);
            std::vector<TDbTreeItem> items;
            for (const auto& r : rows.Rows) items.push_back({r[0].asString(), "0", r[1].asString(), ""});
            t->LoadItems(items);
            // Items were loaded in row order, so row i of the result is item i of the tree. The
            // ids are compared as 64-bit numbers, not as text.
            const IdList checked = IdList::Parse(Request.CheckedIds);
            for (size_t i = 0; i < rows.Rows.size(); ++i)
                if (checked.Contains(rows.Rows[i][0].asInt64())) t->SetItemChecked(int(i), true);
        } else {
            t->TableName = Request.TableName;
            t->FieldId = Request.IdField;
            t->FieldParent = Request.ParentField;
            t->FieldName = Request.NameField;
            t->FieldFilter = Request.Filter;
            t->LoadAndCheckIds(Request.CheckedIds);
        }
        // Anything but OK leaves Result untouched.
        if (f->showModal() != mr::Ok) return false;
        Result = t->GetCheckedIds();
        return true;
    });
    SetRightsTreeWindow([](TRights& List, const RightsTreeRequest& Request) {
        auto f = makeForm<TfrmSetUser>(nullptr);
        // With List set, the form's closeQuery writes the ticks back on OK, so this function only
        // has to report the outcome. The field names must be set before the load, and the tree
        // loaded before CheckByRights can tick it.
        f->List = &List;
        TcsDbTreeView* t = f->csDbTreeView1;
        t->TableName = Request.TableName;
        t->FieldId = Request.FieldId;
        t->FieldParent = Request.FieldParent;
        t->FieldTypeOper = Request.ForReports ? std::string() : Request.FieldTypeOper;
        t->FieldName = Request.FieldName;
        t->InitId = Request.RootId;
        if (Request.ForReports) t->LoadTree();
        else t->LoadTaskTree();
        t->CheckByRights(List.Text());
        return f->showModal() == mr::Ok;
    });
    SetFieldRightsWindow([](std::vector<TFieldRightsItem>& Items) {
        auto f = makeForm<TfrmSetUser>(nullptr);
        std::vector<TDbTreeItem> items;
        for (const TFieldRightsItem& it : Items) items.push_back({it.Key, it.ParentKey, it.Caption, ""});
        f->csDbTreeView1->LoadItems(items);
        // Items and tree rows are matched by index both here and when the ticks are read back, so
        // the order of Items must not change while the window is open.
        for (size_t i = 0; i < Items.size(); ++i) f->csDbTreeView1->SetItemChecked(int(i), Items[i].Checked);
        if (f->showModal() != mr::Ok) return false;
        for (size_t i = 0; i < Items.size(); ++i) Items[i].Checked = f->csDbTreeView1->IsItemChecked(int(i));
        return true;
    });
    SetUserNodeRightsWindow([](const std::string& DataBaseName, int TaskCode) {
        auto f = makeForm<TfrmUserNodeSet>(nullptr, DataBaseName, TaskCode);
        // The result is not needed: the form applies the rights in its own closeQuery.
        f->showModal();
    });
}
