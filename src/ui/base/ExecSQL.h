#pragma once

// The window where an administrator edits and executes one SQL statement
// ("Выполнение SQL запроса").
//
//   TExecSQL exec;
//   exec.SQLText = {"update Goods set Name = 'x' where Id = 1"};
//   exec.DatabaseName = "RADerovi";
//   exec.Execute();
//
// The window opens only when the permission check says the user may run
// statements by hand (SetExecSQLPermission); every executed statement is
// written to the error log with the user's name, for it bypasses every
// rule of the program.

#include "platform/ui/Component.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TcsQuery;

// Answers whether the user at the screen may execute statements by hand,
// and the user's name for the log. Without one installed nobody may.
struct ExecSQLPermission {
    bool allowed = false;
    std::string userName;
};
using ExecSQLPermissionCheck = std::function<ExecSQLPermission()>;
ExecSQLPermissionCheck SetExecSQLPermission(ExecSQLPermissionCheck check);

class TfrmExecSQL : public TFormKart {
public:
    explicit TfrmExecSQL(qx::ui::Component* owner = nullptr);
    ~TfrmExecSQL() override;
    std::string className() const override { return "TfrmExecSQL"; }

    qx::ui::Memo* mem = nullptr;
    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Button* btnExecute = nullptr;
    qx::ui::Button* BitBtn2 = nullptr;
    qx::ui::Button* BitBtn3 = nullptr;
    qx::ui::StatusBar* dxStatusBar1 = nullptr;
    std::unique_ptr<TcsQuery> Query;
    // The user's name for the log of executed statements.
    std::string UserName;

    std::function<void(qx::ui::Memo* Memo)> OnExecuted;

    void FormCreate(qx::ui::Component* Sender);
    void FormShow(qx::ui::Component* Sender);
    // Runs the memo's text as one statement; an SQL error is not caught
    // here and the window stays open with the text.
    void btnExecuteClick(qx::ui::Component* Sender);
    void BitBtn2Click(qx::ui::Component* Sender);
    void BitBtn3Click(qx::ui::Component* Sender);
};

class TExecSQL : public qx::ui::Component {
public:
    explicit TExecSQL(qx::ui::Component* owner = nullptr);
    ~TExecSQL() override;
    std::string className() const override { return "TExecSQL"; }

    std::vector<std::string> SQLText;
    std::string DatabaseName;
    TfrmExecSQL* Form() const { return form_.get(); }

    // Shows the window modally; refused with a message for a user who may
    // not run statements by hand (false then).
    bool Execute();

private:
    qx::ui::FormPtr<TfrmExecSQL> form_;
};
