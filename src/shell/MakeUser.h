#pragma once

// The window "Настройка прав доступа": the accounts of the system (users and
// groups) with their type and group filters and search, the account card
// for new and changed accounts, closing and reopening, delete, the rights
// on tasks, reports and input fields, the menu pages and configurations an
// account may use (copied to marked accounts), and the smart card of an
// account.

#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DataGrid.h"
#include "users/UserAdmin.h"
#include "ui/base/FormKart.h"
#include "ui/grids/qxDbGrid.h"

#include <functional>
#include <string>

class TcsListIdGrid;
class TcsStatusBar;
class TDBNavigator1;
class TFormLayout;
class TqxInsertRecord;
class TSprPopup;

class TfrmMakeUser : public TFormKart {
public:
    // Editor: the logged-in administrator (his own rights stay as they are).
    TfrmMakeUser(qx::ui::Component* owner, TUser& Editor);
    ~TfrmMakeUser() override;
    std::string className() const override { return "TfrmMakeUser"; }

    TcsViewQuery qUsers;
    qx::db::DataSource dsUsers;
    // Keeps the logged-in user's layout while ИНТЕРФЕЙС/UseGridSetting is on.
    TqxDBGrid* grdUsers = nullptr;
    qx::ui::ComboBox* cmbFilter = nullptr;
    qx::ui::ComboBox* csGroups1 = nullptr;
    // The "Очистить" buttons beside the two filters.
    qx::ui::Button *btnClearFilter = nullptr, *btnClearGroup = nullptr;
    qx::ui::Edit* edtIncrSearch = nullptr;
    // Search by a fragment of the name ("Поиск"), hidden when left.
    qx::ui::Edit* edtContextSearch = nullptr;
    // The current account's menu pages and configurations.
    TcsListIdGrid* grdSheets = nullptr;
    TcsListIdGrid* grdConf = nullptr;
    TDBNavigator1* DBNavigator11 = nullptr;
    TSprPopup* pppUsers = nullptr;
    // The popup's hot keys.
    TcsStatusBar* csStatusBar1 = nullptr;
    // Marks (Space, Ctrl+A, Ctrl+D) for the copies of pages and
    // configurations; their count in pnlInsert.
    TqxInsertRecord* csInsertRecord1 = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    TFormLayout* FormLayout1 = nullptr;
    qx::ui::Button *AUserRights = nullptr, *AUserReportsRights = nullptr, *AUserFieldsRights = nullptr;
    qx::ui::Button *AUserSheets = nullptr, *AUserConfig = nullptr, *AReTreeTasks = nullptr,
                   *ABurnSmartCard = nullptr, *ACopyRights = nullptr, *ASprConfig = nullptr;

    // The id of the current row; 0 when the list is empty.
    int CurrentId() const;
    // Rebuilds the statement from the filters; reopens only when it changed,
    // back on the account that was current when it is still listed.
    void RebuildList();
    // Shows the fragment search; leaving it with a text puts "*" and the
    // text into the incremental search.
    void StartContextSearch();
    void EndContextSearch();

    // The actions.
    void InsertAccount();
    void EditAccount();
    void DeleteCurrent();
    void ToggleStatus();
    void EditRights(int Kind);
    // Column "MenuSheets" or "Configurations": chooses the list over its
    // table and writes it to the current account and the marked ones.
    void ChooseList(const std::string& Column);
    void BurnSmartCard();
    // The list as the grid shows it, titled with the window's caption:
    // printed, or previewed as a PDF document.
    void PrintList();
    void PreviewList();
    // Rebuilds the rights tree (the data diagnostics' rebuild).
    void ReTreeTasks();
    // The dialog "Копировать права для отмеченных записей": the account to
    // copy from and the kinds of right. Copying is not available yet: OK only
    // says so, and nothing is changed.
    void CopyRights();
    // The configurations reference: the list of the user-defined table
    // USERSCONFIGURATIONS, for users with right kind 3 on task 36513.
    void ShowSprConfig();
    // Enables the actions for the current row.
    void FollowRow();

    // The choice of a list of ids over a table ("userssheetsetting",
    // "usersconfigurations"): the new list, or false on Cancel. Replaced by
    // tests; the default shows a check tree over the table.
    std::function<bool(const std::string& Table, std::string& List)> ChooseIds;

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;
    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    TqxSqlConnection& conn_;
    TUser& editor_;
    std::string statement_;
    std::vector<std::pair<int, std::string>> groups_;
    void loadGroups();
};

// The smart-card window of an account: true on OK with the identifier now on
// the card in Result (set by the card administration).
using BurnSmartCardWindow =
    std::function<bool(const std::string& Guid, const std::string& UserName, std::string& Result)>;
BurnSmartCardWindow SetBurnSmartCardWindow(BurnSmartCardWindow Window);

// Opens the window for the logged-in user: only with right kind 3 on task
// 379, else the warning "Уточните свои права у администратора"; a window
// already open is brought forward.
void ShowMakeUser(TUser& User);
