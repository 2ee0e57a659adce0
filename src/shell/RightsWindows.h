#pragma once

// The two rights windows "Права пользователя": TfrmSetUser ticks one
// account's rights list in a check tree; TfrmUserNodeSet shows, for one node
// of the task tree, every account that holds rights of its own with the
// node's sub-functions and writes all of them on OK.

#include "users/Rights.h"
#include "users/User.h"
#include "users/UserAdmin.h"
#include "ui/base/FormKart.h"
#include "platform/ui/Menus.h"
#include "ui/base/csDbTreeView.h"

#include <map>
#include <memory>
#include <string>

class TfrmSetUser : public TFormKart {
public:
    explicit TfrmSetUser(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmSetUser"; }

    TcsDbTreeView* csDbTreeView1 = nullptr;
    qx::ui::ComboBox* cmbVid = nullptr;
    qx::ui::PopupMenu* PopupMenu1 = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // The list being edited; the caller's.
    TRights* List = nullptr;

    // OK: the ticks go back into the list.
    bool closeQuery() override;

protected:
    void doShow() override;
};

class TfrmUserNodeSet : public TFormKart {
public:
    TfrmUserNodeSet(qx::ui::Component* owner, std::string DataBaseName, int TaskCode);
    std::string className() const override { return "TfrmUserNodeSet"; }

    TcsDbTreeView* csUsers = nullptr;
    qx::ui::ComboBox* cmbVid = nullptr;
    qx::ui::PopupMenu* PopupMenu1 = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    TUserNodeRights& Node() { return *node_; }
    // 0 "По пользователям", 1 "По функциям": the tree built in that view and
    // ticked from the stored rights.
    void BuildView(int View);
    int View() const { return view_; }
    // The ticks gathered per account (value starting with ",").
    std::map<int, std::string> Collect() const;

    bool closeQuery() override;

private:
    std::unique_ptr<TUserNodeRights> node_;
    int view_ = 0;
};

// Installs the windows as TUser's rights windows. The running program calls
// it once at start.
void InstallRightsWindows();
