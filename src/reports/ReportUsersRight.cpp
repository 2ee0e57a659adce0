/*
 * Edits the text that lists the reports a user may run, and runs the window that ticks users for
 * one report. ReportRightHas and ReportRightWith do the text work for both the window and
 * GrantNewReport. ShowId has to come before Save, because Save takes the report id and the ticks
 * that ShowId left in the window. Rights in memory are changed only after the database has been
 * written.
 */
#include "reports/ReportUsersRight.h"

#include "core/data/CommonSql.h"
#include "core/data/LockedState.h"
#include "core/data/csDialog.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "ui/base/csDbTreeView.h"
#include "users/User.h"

#include <optional>

using namespace qx::ui;

namespace {

// ShowId and Save share this statement so that they cover the same kind of users. The columns are
// read by position: 0 the id, 1 the name, 2 the rights.
constexpr const char* kUsersOfReports =
    "Select Id, UserName, UserReportRight from users where ((status<>-1) or (status is null)) and "
    "((idusergroup=0) or (idusergroup is null)) order by UserName";

std::string cellText(const qx::db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

} // namespace

bool ReportRightHas(const std::string& Text, int Id) {
    // The commas on both sides keep ids apart: 4 is searched as ",4," and is not found in ",41,".
    return Text.find("," + std::to_string(Id) + ",") != std::string::npos;
}

std::string ReportRightWith(const std::string& Text, int Id, bool Allowed) {
    const std::string item = "," + std::to_string(Id) + ",";
    // An added id brings its own commas, so ",12," with 41 becomes ",12,,41,"; the doubled comma
    // does not disturb the search.
    if (Allowed) return ReportRightHas(Text, Id) ? Text : Text + item;
    std::string out = Text;
    // One comma stays so that the neighbours keep theirs: ",12,41,7," without 41 is ",12,7,". The
    // search resumes at the same place, because that comma may open the next match: ",41,41,"
    // becomes ",41," and then ",".
    for (size_t pos = out.find(item); pos != std::string::npos; pos = out.find(item, pos)) out.replace(pos, item.size(), ",");
    return out;
}

void GrantNewReport(TUser* User, int Id) {
    if (Id <= 0) return;
    const int ownRow = User ? (User->IdUserGroup > 0 ? User->IdUserGroup : User->UserId) : 0;
    const std::string item = "," + std::to_string(Id) + ",";
    // When the own row is already account 1, the second statement finds the id there and changes
    // nothing. A row of 0, with no user, is skipped.
    for (int row : {ownRow, 1}) {
        if (row <= 0) continue;
        // COALESCE is needed twice: joined to a NULL the text would stay NULL, and a NULL would
        // fail the NOT CONTAINING test, so an account without rights would never get its first
        // report.
        CommonQuery(MainConnectionName,
                    "UPDATE Users SET UserReportRight = COALESCE(UserReportRight, '') || :Item "
                    "WHERE Id = :Id AND COALESCE(UserReportRight, '') NOT CONTAINING :Item",
                    {{"Item", qx::db::Value(item)}, {"Id", qx::db::Value(row)}});
    }
    if (User) User->ReportRights.SetText(ReportRightWith(TrimRight(User->ReportRights.Text()), Id, true));
}

TfrmUsersRight::TfrmUsersRight(Component* owner) : Form(owner) {
    setCaption("Права пользователей");
    setClientSize(280, 360);
    setBorderIcons(border_icon::SystemMenu);
    setFormStyle(FormStyle::StayOnTop);
    auto* bottom = add<Panel>("pnlButtons");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(34);
    bottom->setCaption("");
    btnSave = bottom->add<Button>("btnSave");
    btnSave->setCaption("Сохранить");
    btnSave->setBounds(8, 5, 100, 25);
    btnSave->OnClick = [this](Component*) { Save(); };
    tvUsers = add<TcsDbTreeView>("tvUsers");
    tvUsers->setAlign(Align::Client);
    // The check boxes are the only record of the ticks; Save reads them straight from the tree.
    tvUsers->setCheckBoxes(true);
    pmUsers = make<PopupMenu>("pmUsers");
    pmUsers->add("Отметить", makeShortCut(vk::Space, shift::None),
                 [this](Component*) { tvUsers->SetNodeChecked(tvUsers->selected(), 2); });
    pmUsers->add("Отметить все", makeShortCut('A', shift::Ctrl), [this](Component*) { tvUsers->CheckAll(true); });
    pmUsers->add("Снять отметки", makeShortCut('D', shift::Ctrl), [this](Component*) { tvUsers->CheckAll(false); });
    tvUsers->setPopupMenu(pmUsers);
}

void TfrmUsersRight::ShowId(int Id) {
    // Showing the same id again keeps ticks not yet saved; another id reloads the list and drops
    // them.
    if (Id == shownId_) return;
    shownId_ = Id;
    const TSelectedRows users = SelectRows(MainConnectionName, kUsersOfReports);
    std::vector<TDbTreeItem> items;
    for (const auto& row : users.Rows) {
        TDbTreeItem item;
        // Save finds a user's item again by this key, not by its place in the list.
        item.Key = std::to_string(row[0].asInt64());
        item.ParentKey = "0";
        item.Caption = Trim(cellText(row[1]));
        items.push_back(std::move(item));
    }
    tvUsers->LoadItems(items);
    // Ticks are set by position, which holds because the items were loaded just before from the
    // same rows in the same order.
    for (size_t i = 0; i < users.Rows.size(); ++i)
        tvUsers->SetItemChecked(int(i), ReportRightHas(cellText(users.Rows[i][2]), Id));
}

int TfrmUsersRight::Save() {
    if (shownId_ <= 0) return 0;
    const TSelectedRows users = SelectRows(MainConnectionName, kUsersOfReports);
    // The row whose rights the logged-in user works under: the group's when
    // the user belongs to one.
    const int ownRow = User ? (User->IdUserGroup > 0 ? User->IdUserGroup : User->UserId) : 0;
    int changed = 0;
    std::optional<bool> own;
    try {
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        OwnGlobalTransaction tx(conn);
        for (const auto& row : users.Rows) {
            const int id = int(row[0].asInt64());
            int index = -1;
            // A user who joined the query after the list was shown has no item, so the index stays
            // -1 and the rights are left alone.
            for (int i = 0; i < tvUsers->ItemCount(); ++i)
                if (tvUsers->ItemKey(i) == std::to_string(id)) index = i;
            if (index < 0) continue;
            const bool ticked = tvUsers->IsItemChecked(index);
            if (BeforeUserRead) BeforeUserRead(id);
            const TSelectedRows held = LockRowById(conn, "Users", id, "UserReportRight");
            if (held.Empty()) continue;
            const std::string text = cellText(held.Rows[0][0]);
            // Compared with the text read under the lock, not with the one from the list; rows
            // that already agree are neither written nor counted.
            if (ticked == ReportRightHas(text, shownId_)) continue;
            ExecStatement(MainConnectionName, "UPDATE Users SET UserReportRight = :Text WHERE Id = :Id",
                          {{"Text", qx::db::Value(ReportRightWith(text, shownId_, ticked))}, {"Id", qx::db::Value(id)}});
            ++changed;
            // Stays unset when the own row did not change, which is different from false, a right
            // taken away.
            if (id == ownRow) own = ticked;
        }
        // An exception before this point skips the commit, and the return in the handler skips the
        // update of the rights in memory.
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return 0;
    }
    if (User && own) User->ReportRights.SetText(ReportRightWith(TrimRight(User->ReportRights.Text()), shownId_, *own));
    return changed;
}
