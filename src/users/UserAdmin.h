#pragma once

// The administrator's work on the accounts of table Users: the list with its
// filters, writing the account card's values, closing and reopening, delete,
// the rights lists of another account, menu pages and configurations copied
// to marked accounts, and the per-node rights of every account at once.
//
// Every action writes in one transaction of its own, all or nothing. The
// rights of another account are edited in lists of their own, so the rights
// of the logged-in administrator never change by it.

#include "core/data/CommonSql.h"
#include "users/Rights.h"
#include "users/User.h"

#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TqxSqlConnection;
namespace qx::db {
class Transaction;
}

// ---------------------------------------------------------------------------
// The list

struct TUsersListFilter {
    int TypeIndex = 0;          // 0 all, 1 groups, 2 users
    int GroupId = 0;            // the chosen group; 0 or less: none
    std::string SortField;      // the grid's first sort field ("" none)
    std::string SearchText;     // the incremental search
};

struct TUsersListStatement {
    std::string Text;
    TSqlParamValues Params;
    std::string SearchField;  // the field the search runs over
};

// The statement of the list: the accounts with their group's name, narrowed
// by group, type and search, users before groups by name.
TUsersListStatement UsersListStatement(TqxSqlConnection& Connection, const TUsersListFilter& Filter);

// ---------------------------------------------------------------------------
// One account

// What the account card hands back on OK.
// One row of Users as the card shows it.
struct TAccountRow {
    int Id = 0;
    std::string UserName, UserCode;
    bool IsGroup = false;
    int Status = 0;
    int IdUserGroup = 0, IdUserProfile = 0;
    std::string ListIdUserGroup, ListIdFilial, MenuSheets, Configurations, UserGUID;
    std::map<std::string, std::string> Params;
};

struct TAccountCardValues {
    std::string Name;
    bool IsGroup = false;
    bool Closed = false;
    // The account as the card read it (an edit): its status, its groups
    // and its branches are written only where the card changed them, and
    // then only over what it read. None: all are written as they are.
    std::optional<TAccountRow> AsRead;
    std::string Code;
    bool PasswordConfirmed = false;
    std::string NewPassword;
    std::string ListIdUserGroup;
    std::string ListIdFilial;
    int IdUserGroup = 0;
    int IdUserProfile = 0;
    bool ProfileVisible = true;
    bool ParamsChanged = false;
    std::map<std::string, std::string> Params;
};

// Reads an account; false when there is none with the id.
bool ReadAccount(TqxSqlConnection& Connection, int Id, TAccountRow& Row);

// Writes the card's values: a new account (Id 0) takes the next id of the
// "USERS" generator, which is returned. A group loses code, password and
// groups list; a user keeps his password unless a new one was confirmed.
// A status changed on another workstation since the card read it refuses
// the card's change of it (TStateRefused with the user's text).
int WriteAccountCard(TqxSqlConnection& Connection, int Id, const TAccountCardValues& Values);

// Two workstations saving one login code take turns: the save claims the
// code (the business object's claim, installed at start), and counts it
// again in its transaction under the claim. The claim returns what holds it
// until the save is done, or nothing with Error when another workstation
// is saving the code. Without one installed the count alone is made.
using TUserCodeClaim = std::function<std::shared_ptr<void>(const std::string& Code, std::string& Error)>;
TUserCodeClaim SetUserCodeClaim(TUserCodeClaim Claim);
// The claim of a code for a save (a holder that holds nothing without an
// installed claim); raises TStateRefused when another workstation holds it.
std::shared_ptr<void> ClaimUserCode(const std::string& Code);
// Whether an account other than AccountId has the code, read in Tx.
bool UserCodeTakenIn(qx::db::Transaction& Tx, const std::string& Code, int AccountId);

// Closes an open account and reopens a closed one; ids below 1 are left
// alone (false).
bool ToggleAccountStatus(TqxSqlConnection& Connection, int Id);
bool DeleteAccount(TqxSqlConnection& Connection, int Id);

// A rights blob of an account: Column is "UserRight", "UserReportRight" or
// "UserFieldRight".
std::string ReadAccountRights(TqxSqlConnection& Connection, int Id, std::string_view Column);
void WriteAccountRights(TqxSqlConnection& Connection, int Id, std::string_view Column, const std::string& Text);

// Kind 0 tasks, 1 reports, 2 input fields: the account's list loaded into a
// list of its own, edited in the rights window and, on OK, normalised and
// written back. False on Cancel (nothing written).
bool EditAccountRights(TqxSqlConnection& Connection, const TUser& Editor, int Id, int Kind);

// Sets MenuSheets or Configurations of the account and of every marked one
// to the same list.
void CopyAccountList(TqxSqlConnection& Connection, std::string_view Column, const std::string& Value, int CurrentId,
                     const std::vector<int>& MarkedIds);

// A new smart-card identifier: 32 upper-case hexadecimal digits from the
// system's random source.
std::string NewAccountGuid();

// ---------------------------------------------------------------------------
// The rebuild of the rights tree (TreeTask) from the data that defines the
// sections. The data diagnostics install it; the accounts window and the
// menu page designer run it. Nothing runs while none is installed.

using RightsTreeRebuild = std::function<void()>;
RightsTreeRebuild SetRightsTreeRebuild(RightsTreeRebuild Rebuild);
bool CanRebuildRightsTree();
// False when no rebuild is installed.
bool RebuildRightsTree();

// ---------------------------------------------------------------------------
// Rights of every account on one node of the task tree

// The kind line of a node code: its first digit, above 3 counting as 3.
std::string NodeKindLine(std::string_view Code);

// Applies one account's collected value (starting with ",") for the node:
// with sub-functions the node line becomes Code=Collected; the kind line
// gains the code when granted, and a refused code is removed everywhere.
void ApplyNodeRights(TRights& Rights, std::string_view Code, bool HasSubFunctions, std::string_view Collected);

struct TNodeAccount {
    int Id = 0;
    std::string Name;  // "(Группа) " before a group's name
    TRights Rights;
};
struct TNodeFunction {
    int TypeOper = 0;
    std::string Name;
};

// The node with its sub-functions and the accounts that hold rights of
// their own (open, not taking a group's rights), with their rights.
class TUserNodeRights {
public:
    TUserNodeRights(TqxSqlConnection& Connection, int TaskCode);

    int Code() const { return code_; }
    const std::vector<TNodeFunction>& Functions() const { return functions_; }
    const std::vector<TNodeAccount>& Accounts() const { return accounts_; }
    bool NoSubFunctions() const { return functions_.empty(); }

    // Whether the stored rights tick an item: an account's own item
    // (TypeOper 0) or one of its sub-functions.
    bool Ticked(int AccountId, int TypeOper) const;
    // Writes the collected values (account id -> value starting with ",";
    // a missing account counts as ",") in one transaction.
    void Apply(const std::map<int, std::string>& Collected);

private:
    TqxSqlConnection& conn_;
    int code_;
    std::vector<TNodeFunction> functions_;
    std::vector<TNodeAccount> accounts_;
};
