#pragma once

// TUser: the logged-in user. It logs a user in against table Users, holds who
// he is, his groups and his rights, answers the rights question HasRight,
// keeps the connection log (UserConnection) and the action log (DocAction),
// knows the workstation's name, reads and writes the user's profile file,
// and edits rights lists for the administrator.
//
// Passwords are kept as salted slow hashes (UserPassword.h) in the column
// PassHash and checked in code; an account is found by its code alone. A row
// that still holds a password in the old forms (in UserPass) is accepted once
// and rewritten as a hash. The login dialog is shown through a hook that the
// dialog installs (SetLoginDialog); without one nobody can log in
// interactively.

#include "users/Rights.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TGenId;
class TcsExecSQLQuery;
class TqxSqlConnection;

// What the rights-tree window shows: the tree table, its fields and the
// id it starts from.
struct RightsTreeRequest {
    std::string TableName, FieldId, FieldParent, FieldTypeOper, FieldName;
    int RootId = 0;
    bool ForReports = false;
};

class TUser {
public:
    TUser();
    ~TUser();
    TUser(const TUser&) = delete;
    TUser& operator=(const TUser&) = delete;

    // ---- properties --------------------------------------------------------------
    std::function<void(TUser&)> OnLogin;   // end of every login that reached the dialog
    std::function<void(TUser&)> OnLogOut;  // start of every logout
    std::string UserPageMenu;
    int IdOwnerBaseFrom = 0;
    std::string DataBaseName;
    std::string TableName = "Users";
    std::string ProfilePath;
    std::string UserIdField = "Id";
    std::string UserCodeField = "UserCode";
    std::string UserPasswField = "UserPass";
    std::string UserNameField = "UserName";
    std::string UserRightsField = "UserRight";
    std::string UserRightsReportField = "UserReportRight";
    bool ShowUserName = false;
    bool WriteConnectLog = false;
    bool WriteAction = true;

    // ---- state -------------------------------------------------------------------
    bool IsLogged = false;
    // The last login dialog was closed without OK (as opposed to a refused
    // code or password): the caller stops offering new attempts.
    bool LoginCancelled = false;
    int UserId = 0;
    std::string UserCode;
    std::string UserName;
    std::string UserGroups;
    int IdUserGroup = 0;
    std::string ListIdUserGroup;
    std::string ListIdFilial;
    std::string OwnerIds;
    int IdUserProfile = 0;
    std::map<int, int> ProfileIds;
    std::string UserConfigurations;
    std::string ComputerName;
    int IdUserConnection = 0;
    TRights Rights, ReportRights, FieldRights;
    TRights GroupRights, GrourUrarizRights, GroupFieldRights;
    TUser* TempUser() const { return tempUser_.get(); }
    // DB_USERNAME, DB_ROLENAME, DB_USERPASS of the account's own database login.
    std::map<std::string, std::string> DbLoginParams;
    std::map<std::string, std::string> SavedDbLogin;
    std::string BaseCaption;
    int LoginScriptId = 0;
    int LogoutScriptId = 0;
    TGenId* IdGenerator = nullptr;
    int MaxCodeLength = 0;
    int MaxPasswLength = 0;
    int MaxPrimLength = 0;
    // The identifier of the smart card authorised at this login; when set,
    // only the account whose UserGUID equals it can log in.
    std::string CardUserKey;
    // Accept a password stored in the clear (and rewrite it as a hash).
    bool AllowPlainPassword = false;
    // The running program's version number for the connection log
    // (Major * 10000 + Minor * 1000 + Release * 100 + Build).
    int ProgramVersionNumber = 0;

    // ---- login -------------------------------------------------------------------
    // The whole login: logs out a logged-in user, runs the card step when the
    // database has one, shows the dialog, writes the connection log.
    bool Login();
    void LogOut();
    // Shows the login dialog once.
    bool ShowLoginDialog();
    // Checks an account and loads its rights (the dialog's OK).
    bool CheckLogin(std::string_view Code, std::string_view Password);
    // Whether the account of a code has no password yet and takes the first
    // one typed at its login (the dialog then asks for it twice).
    bool NeedsFirstPassword(std::string_view Code);

    // ---- rights ------------------------------------------------------------------
    bool HasRight(int Key, int Code) const;
    bool HasFieldRight(int FieldId, int Action) const;

    // ---- logs and names --------------------------------------------------------------
    bool WriteDocAction(int IdReestr, int IdDoc, int IdAction, std::string_view TableName, std::string_view Prim,
                        int IdPlat);
    std::string GetComputerName() const;
    int GetUserProfileId(int AUserId) const;

    // ---- rights lists (the administrator's editing) ----------------------------------
    // Kind 0 Rights, 1 ReportRights, 2 FieldRights.
    TRights& RightsOfKind(int Kind);
    // Replaces the list of Kind by the lines of a blob's text; always true.
    bool LoadRightsFromBlob(std::string_view Text, int Kind);
    // Normalises Rights, then gives the text of the list of Kind to store.
    bool SaveRightsToBlob(std::string& Text, int Kind);
    void NormalizeRights() { ::NormalizeRights(Rights); }
    // The rights-tree window on a list: the user's own Rights (or
    // ReportRights with ForReports), or a separate list, so that editing
    // another account never changes the rights of the one logged in.
    bool EditRights(std::string_view TableName, std::string_view FieldId, std::string_view FieldParent,
                    std::string_view FieldTypeOper, std::string_view FieldName, int RootId, bool ForReports);
    static bool EditRights(TRights& List, const RightsTreeRequest& Request);
    // The input-field rights window: the tree built from the field
    // definitions, ticked from the list; OK rebuilds the list. The list is
    // sorted in either case.
    bool EditFieldRights() { return EditFieldRights(FieldRights); }
    bool EditFieldRights(TRights& List) const;
    // The rows of the tree of input-field rights, read from the definitions.
    std::vector<TFieldRightsItem> FieldRightsTree(const TRights& List) const;
    void EditUserNodeRights(int TaskCode) const;

    // ---- substitute user, own login, profile ----------------------------------------
    bool LoginTempUser();
    void LogoutTempUser();
    // The user changes his own code and password after giving his current
    // password; false when nobody is logged in or the change was refused.
    bool ChangeOwnLogin();
    bool ChangeOwnLogin(std::string_view CurrentPassword, std::string_view NewCode, std::string_view NewPassword,
                        std::string& ErrorText);
    void WriteProfile(std::string_view Section, std::string_view Key, std::string_view Value) const;
    void ReadProfileString(std::string_view Section, std::string_view Key, std::string& Value,
                           std::string_view Default) const;
    std::string ProfileFileName() const;
    bool IsFilialAllowed(std::string_view List) const;

    // The connection the user's statements run on.
    TqxSqlConnection& Connection() const;

private:
    void clearAccount();
    void setReportVariables() const;
    bool refuse(const char* Text);

    std::unique_ptr<TUser> tempUser_;
    std::unique_ptr<TcsExecSQLQuery> actionQuery_;
};

// The database login of an account (DB_USERNAME, DB_ROLENAME, DB_USERPASS)
// from the stored Params text: enciphered with the settings key, or in the
// old program's form. Empty when it cannot be opened.
std::map<std::string, std::string> AccountDbLoginParams(std::string_view Stored);
// The text to store in Params: enciphered with the settings key; an empty
// login is stored empty. Raises std::runtime_error without a key.
std::string StoredAccountDbLoginParams(const std::map<std::string, std::string>& Params);

// The IdUserProfile of the last login (0 before; reset when a check starts):
// the grids read their layouts under it when it is above 0.
extern int ProfileUserId;

// ---------------------------------------------------------------------------
// Hooks the windows of later subsystems install.

// The login dialog: shows itself for the user (calling CheckLogin on OK)
// and returns when it is closed.
using LoginDialogRunner = std::function<void(TUser& User)>;
LoginDialogRunner SetLoginDialog(LoginDialogRunner Runner);

// The account card for the change of one's own code and password: fills in
// the current password, the new code and the new password (typed twice) and
// returns true on OK.
struct OwnLoginChange {
    std::string CurrentPassword, NewCode, NewPassword;
};
using OwnLoginCard = std::function<bool(TUser& User, OwnLoginChange& Change)>;
OwnLoginCard SetOwnLoginCard(OwnLoginCard Card);

// The smart-card step of the login: runs when the database has the
// procedure SYS_LOGIN; true when the card authorised the user, else the
// text to show in ErrorText. Without one installed the step refuses.
using CardAuthorizeStep = std::function<bool(TUser& User, std::string& ErrorText)>;
CardAuthorizeStep SetCardAuthorizeStep(CardAuthorizeStep Step);

// The rights windows of the administrator (the tree of tasks or reports on
// a list, the input-field tree, the per-node window): true on OK.
using RightsTreeWindow = std::function<bool(TRights& Rights, const RightsTreeRequest& Request)>;
RightsTreeWindow SetRightsTreeWindow(RightsTreeWindow Window);
using FieldRightsWindow = std::function<bool(std::vector<TFieldRightsItem>& Items)>;
FieldRightsWindow SetFieldRightsWindow(FieldRightsWindow Window);
using UserNodeRightsWindow = std::function<void(const std::string& DataBaseName, int TaskCode)>;
UserNodeRightsWindow SetUserNodeRightsWindow(UserNodeRightsWindow Window);
