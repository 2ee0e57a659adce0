/*
 * Lets a permitted user type an SQL statement in a window and run it. TExecSQL is the entry point:
 * Execute asks the installed permission check, hands the text, database and user name to its form
 * and shows it modally. The form's execute button then takes the statement from the memo, not from
 * SQLText, so the user's edits count. One form serves all calls of a TExecSQL, so Execute sets its
 * state anew each time.
 */
#include "ui/base/ExecSQL.h"

#include "core/data/AppHooks.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "ui/base/MsgEditFormula.h"

using namespace qx::ui;

namespace {

// A function-local static is built on first use, so a check can be installed even during the
// start-up of other static objects.
ExecSQLPermissionCheck& permissionCheck() {
    static ExecSQLPermissionCheck check;
    return check;
}

} // namespace

// Hands back the previous check, so that a caller can put it back later.
ExecSQLPermissionCheck SetExecSQLPermission(ExecSQLPermissionCheck check) {
    ExecSQLPermissionCheck old = std::move(permissionCheck());
    permissionCheck() = std::move(check);
    return old;
}

// --- TfrmExecSQL ---------------------------------------------------------------------

TfrmExecSQL::TfrmExecSQL(Component* owner) : TFormKart(owner), Query(std::make_unique<TcsQuery>()) {
    setName("frmExecSQL");
    setCaption("Выполнение SQL запроса");
    setBounds(0, 0, 640, 420);
    dxStatusBar1 = add<StatusBar>("dxStatusBar1");
    dxStatusBar1->setAlign(Align::Bottom);
    Panel1 = add<Panel>("Panel1");
    Panel1->setCaption("");
    Panel1->setBounds(540, 0, 100, 400);
    Panel1->setAlign(Align::Right);
    btnExecute = Panel1->add<Button>("btnExecute");
    btnExecute->setCaption("&Выполнить");
    btnExecute->setBounds(8, 8, 85, 25);
    BitBtn2 = Panel1->add<Button>("BitBtn2");
    BitBtn2->setCaption("&Oчистить");
    BitBtn2->setBounds(8, 40, 85, 25);
    BitBtn3 = Panel1->add<Button>("BitBtn3");
    BitBtn3->setCaption("Вы&xод");
    BitBtn3->setModalResult(mr::Ignore);
    BitBtn3->setBounds(8, 72, 85, 25);
    mem = MakeCodeMemo(*this, stSQL);
    mem->setName("mem");
    mem->setWordWrap(false);
    btnExecute->OnClick = [this](Component* s) { btnExecuteClick(s); };
    BitBtn2->OnClick = [this](Component* s) { BitBtn2Click(s); };
    BitBtn3->OnClick = [this](Component* s) { BitBtn3Click(s); };
    OnCreate = [this](Component* s) { FormCreate(s); };
    OnShow = [this](Component* s) { FormShow(s); };
}

// The child controls go first, while Query and the other members their handlers use still exist.
TfrmExecSQL::~TfrmExecSQL() { freeComponents(); }

void TfrmExecSQL::FormCreate(Component*) { OkButton = btnExecute; }

void TfrmExecSQL::FormShow(Component*) { mem->setFocus(); }

void TfrmExecSQL::btnExecuteClick(Component*) {
    Query->close();
    Query->SetSQL(mem->lines());
    // Logged before it runs, so a statement that fails is on record too. An error from ExecSQL
    // also skips the message and OnExecuted.
    WriteErrorLog("Выполнение SQL запроса (" + UserName + "): " + mem->text());
    Query->ExecSQL();
    ShowInfo("Запрос выполнен");
    if (OnExecuted) OnExecuted(mem);
}

void TfrmExecSQL::BitBtn2Click(Component*) { mem->clear(); }

void TfrmExecSQL::BitBtn3Click(Component*) { close(); }

// --- TExecSQL ------------------------------------------------------------------------------

TExecSQL::TExecSQL(Component* owner) : Component(owner), form_(makeForm<TfrmExecSQL>(nullptr)) {}

TExecSQL::~TExecSQL() = default;

bool TExecSQL::Execute() {
    ExecSQLPermission who;
    // With no check installed, the default values of ExecSQLPermission decide.
    if (permissionCheck()) who = permissionCheck()();
    if (!who.allowed) {
        ShowError("Выполнять SQL запросы может только администратор");
        return false;
    }
    form_->UserName = who.userName;
    form_->mem->setLines(SQLText);
    form_->Query->close();
    form_->Query->SetDatabaseName(DatabaseName);
    // Clears the result left by the previous showing, such as the mr::Ignore of the exit button.
    form_->setModalResult(mr::None);
    form_->showModal();
    // Reports that the window was shown, not that a statement was run.
    return true;
}
