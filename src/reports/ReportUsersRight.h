#pragma once

// `TfrmUsersRight` "Права пользователей": which users may run one row of the
// report list. A user's report rights are the text Users.UserReportRight in
// which each allowed ListReports id stands as ",id,". The window ticks the
// users of the id shown; "Сохранить" writes the ticks back, and the rights
// of the logged-in user held in memory follow at once.
//
//   users->ShowId(41);      // ticks the users allowed to row 41
//   users->Save();

#include "platform/ui/Form.h"

#include <functional>
#include <string>

class TcsDbTreeView;
class TUser;
namespace qx::ui {
class Button;
class PopupMenu;
} // namespace qx::ui

// The rights text with the id added (",id," appended) or taken away (every
// ",id," becomes ","); unchanged when it already is so.
std::string ReportRightWith(const std::string& Text, int Id, bool Allowed);
bool ReportRightHas(const std::string& Text, int Id);

// A report row a user has just added is his to run and design at once, and
// the administrator's (account 1, who grants it to the others): its id joins
// both rights texts (the group's where the user works under one), and the
// logged-in user's rights in memory. Added in one statement per account, so
// that two workstations adding forms at once keep both ids.
void GrantNewReport(TUser* User, int Id);

class TfrmUsersRight : public qx::ui::Form {
public:
    explicit TfrmUsersRight(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmUsersRight"; }

    TcsDbTreeView* tvUsers = nullptr;
    qx::ui::Button* btnSave = nullptr;
    qx::ui::PopupMenu* pmUsers = nullptr;

    // Whose rights in memory follow the saved ticks (the logged-in user).
    TUser* User = nullptr;

    int ShownId() const { return shownId_; }
    // Lists the users (not closed, not members of a group), ticking those
    // allowed to this row; nothing happens for the id already shown.
    void ShowId(int Id);
    // Writes the ticks into the users' rights, each user's as stored when
    // its row is locked in the writing transaction (another workstation may
    // have granted or taken a report since the list was read); returns the
    // rows changed, none when the write failed (the error shown).
    int Save();
    // Called before each user's row is read for the write; a test writes
    // there as another workstation.
    std::function<void(int IdUser)> BeforeUserRead;

private:
    int shownId_ = 0;
};
