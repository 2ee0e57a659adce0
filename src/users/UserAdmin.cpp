/*
 * Runs the administrator's work on table Users: the account list, one account's card, its rights
 * lists and the rights of many accounts on one tree node. Reads run on their own, while every
 * write opens its own OwnTransaction and commits at its end, so a thrown refusal leaves nothing
 * committed. Edits that start from a window follow one path: read, let the user change a copy,
 * then hold the row and compare or re-read it before writing. Column names that go into SQL text
 * pass a fixed list first. The tree rebuild and the user code claim are replaceable hooks kept in
 * function-local statics.
 */
#include "users/UserAdmin.h"

#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "users/UserPassword.h"
#include "core/data/ShopTransaction.h"
#include "platform/db/FieldReaders.h"

#include <openssl/rand.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

constexpr const char* kRightsChangedElsewhere =
    "Права учетной записи изменены на другом рабочем месте, пока они редактировались. Откройте их снова";
constexpr const char* kAccountChangedElsewhere =
    "Учетная запись изменена на другом рабочем месте, пока ее карточка была открыта. Откройте ее снова";

// The table is joined to itself: u1 is the account and u2 the row of its group. The outer join
// keeps accounts that belong to no group, with a null UserGroup.
constexpr const char* kListBase =
    "select  u1.*,  u2.UserName as UserGroup from users u1 left outer join users u2 on (u2.id=u1.iduserGroup) ";
// These two begin with "and" because they continue the group condition; without a group filter,
// UsersListStatement writes its own "where" forms instead.
constexpr const char* kGroupsOnly = " and u1.isGroup = 1 ";
constexpr const char* kUsersOnly = " and ((u1.isGroup = 0)  or (u1.isGroup is null))";

// Null and an empty string become the same here, and trailing blanks go. Rights lists are read
// without this helper, since they are later compared with the stored text exactly.
std::string text(const qx::db::Value& v) { return v.isNull() ? std::string() : TrimRight(v.asString()); }

// A column that the catalogue doesn't list counts as not a string, so the list search then falls
// back to the user name.
bool isStringColumn(TqxSqlConnection& conn, std::string_view column) {
    for (const TCatalogueField& f : CatalogueFields(conn, "USERS"))
        if (f.Name == UpperCaseRus(column)) return f.CharLength > 0;
    return false;
}

// A column name can't be bound as a parameter and is joined into the statement text, so only these
// five names get through, in any letter case. The upper-case form is returned, and callers compare
// against that.
std::string checkedRightsColumn(std::string_view Column) {
    const std::string c = UpperCaseRus(Column);
    if (c != "USERRIGHT" && c != "USERREPORTRIGHT" && c != "USERFIELDRIGHT" && c != "MENUSHEETS" &&
        c != "CONFIGURATIONS")
        throw std::invalid_argument("Столбец учетной записи не предусмотрен: " + std::string(Column));
    return c;
}

// Empty text is stored as null. The readers turn null back into an empty string, so a list that
// was read as empty still compares equal later.
qx::db::Value nullable(const std::string& s) { return s.empty() ? qx::db::Value::null() : qx::db::Value(s); }

} // namespace

// ---------------------------------------------------------------------------
// The rebuild of the rights tree

namespace {
// The static is built at the first call, so a hook can be installed even while other files'
// globals are still being initialised.
RightsTreeRebuild& rebuildSlot() {
    static RightsTreeRebuild rebuild;
    return rebuild;
}
} // namespace

// Gives back the hook that was installed before, so a caller can put it back afterwards.
RightsTreeRebuild SetRightsTreeRebuild(RightsTreeRebuild Rebuild) {
    return std::exchange(rebuildSlot(), std::move(Rebuild));
}

bool CanRebuildRightsTree() { return bool(rebuildSlot()); }

bool RebuildRightsTree() {
    // A copy: the rebuild may install another one while it runs.
    const RightsTreeRebuild rebuild = rebuildSlot();
    // False means only that no rebuild is installed; a failure inside the rebuild reaches the
    // caller as its exception.
    if (!rebuild) return false;
    rebuild();
    return true;
}

// ---------------------------------------------------------------------------
// The list

TUsersListStatement UsersListStatement(TqxSqlConnection& Connection, const TUsersListFilter& Filter) {
    TUsersListStatement out;
    std::string where;
    // With a group chosen, the group's own row is listed together with its members. For GroupId 7
    // and TypeIndex 2 the row of group 7 drops out again and its user members stay. A TypeIndex
    // other than 1 or 2 adds no condition.
    if (Filter.GroupId <= 0) {
        if (Filter.TypeIndex == 1) where = " where u1.isGroup = 1 ";
        if (Filter.TypeIndex == 2) where = " where ((u1.isGroup = 0)  or (u1.isGroup is null))";
    } else {
        where = " WHERE (u1.IdUserGroup = :GroupId or u1.Id = :GroupId) ";
        // Pushed once although the text names :GroupId twice.
        out.Params.push_back({"GroupId", qx::db::Value(Filter.GroupId)});
        if (Filter.TypeIndex == 1) where += kGroupsOnly;
        if (Filter.TypeIndex == 2) where += kUsersOnly;
    }
    // SortField chooses only the column that is searched; the order of the rows is fixed at the
    // end of the statement.
    const std::string sort = UpperCaseRus(Trim(Filter.SortField));
    if (sort.empty()) {
        out.SearchField = "Upper(u1.USERNAME)";
    } else if (sort == "USERGROUP") {
        out.SearchField = isStringColumn(Connection, "USERNAME") ? "Upper(u2.USERNAME)" : "Upper(u1.USERNAME)";
    } else {
        // Upper() and the text search need a character column, so sorting by a numeric one
        // searches the user name instead.
        out.SearchField = isStringColumn(Connection, sort)
                              ? "Upper(u1." + CheckedFieldName(Connection, "USERS", sort) + ")"
                              : "Upper(u1.USERNAME)";
    }
    if (!Filter.SearchText.empty()) {
        const TSqlCondition c = GetSearchString(out.SearchField, UpperCaseRus(Filter.SearchText));
        if (!c.Empty()) {
            where += where.empty() ? " where " : " AND ";
            where += c.Text;
            // The condition's parameters must travel with its text, behind GroupId if that is
            // present.
            out.Params.insert(out.Params.end(), c.Params.begin(), c.Params.end());
        }
    }
    out.Text = std::string(kListBase) + "\r" + where + "\r" + " order by u1.isGroup, u1.Username";
    return out;
}

// ---------------------------------------------------------------------------
// One account

bool ReadAccount(TqxSqlConnection& Connection, int Id, TAccountRow& Row) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL("select * from Users where Id = :Id");
    q.ParamByName("Id") = qx::db::Value(Id);
    const TSelectedRows rows = OpenRows(q);
    // Row is left untouched when the account doesn't exist.
    if (rows.Empty()) return false;
    auto f = [&](const char* name) { return text(rows.Field(0, name)); };
    auto n = [&](const char* name) { return qx::db::intOf(rows.Field(0, name)); };
    Row.Id = Id;
    Row.UserName = f("USERNAME");
    Row.UserCode = f("USERCODE");
    Row.IsGroup = n("ISGROUP") == 1;
    Row.Status = n("STATUS");
    Row.IdUserGroup = n("IDUSERGROUP");
    Row.IdUserProfile = n("IDUSERPROFILE");
    Row.ListIdUserGroup = f("LISTIDUSERGROUP");
    Row.ListIdFilial = f("LISTIDFILIAL");
    Row.MenuSheets = f("MENUSHEETS");
    Row.Configurations = f("CONFIGURATIONS");
    Row.UserGUID = f("USERGUID");
    // Passed on exactly as stored, without the trimming of text(), because it may be enciphered. A
    // login that can't be opened arrives here as an empty map.
    Row.Params = AccountDbLoginParams(rows.Field(0, "PARAMS").isNull() ? std::string()
                                                                       : rows.Field(0, "PARAMS").asString());
    return true;
}

namespace {

TUserCodeClaim& userCodeClaim() {
    static TUserCodeClaim claim;
    return claim;
}

} // namespace

TUserCodeClaim SetUserCodeClaim(TUserCodeClaim Claim) { return std::exchange(userCodeClaim(), std::move(Claim)); }

std::shared_ptr<void> ClaimUserCode(const std::string& Code) {
    // A dummy non-null pointer stands for "nothing to claim", so that a null from the hook can
    // mean refusal and nothing else.
    if (!userCodeClaim() || Code.empty()) return std::make_shared<int>(0);
    std::string error;
    std::shared_ptr<void> held = userCodeClaim()(Code, error);
    if (!held)
        throw TStateRefused(error.empty() ? "Код пользователя " + Code +
                                                " сохраняется на другой рабочей станции. Повторите попытку позже"
                                          : error);
    return held;
}

// The account's own row is left out, so saving a card with its code unchanged isn't refused. The
// count runs in the caller's transaction, the same one that then writes the code.
bool UserCodeTakenIn(qx::db::Transaction& Tx, const std::string& Code, int AccountId) {
    return qx::db::selectValue(Tx.attachment(), Tx, "select count(*) from Users where UserCode = :Code and Id <> :Id",
                               {{"Code", Code}, {"Id", AccountId}})
               .asInt64() > 0;
}

// Creates the account when Id is 0 or less, otherwise updates it, and returns the id in both
// cases. Throws TStateRefused when the code is taken or claimed elsewhere, or when a field about
// to be written has changed since the card read it.
int WriteAccountCard(TqxSqlConnection& Connection, int Id, const TAccountCardValues& Values) {
    // The slow hash and the new id come before the transaction opens.
    const bool newPassword = !Values.IsGroup && Values.PasswordConfirmed;
    const std::string hash = newPassword ? HashUserPassword(Values.NewPassword) : std::string();
    // This raises when there is no settings key, which stops the save before an id is drawn or a
    // transaction opened.
    const std::string params = Values.ParamsChanged ? StoredAccountDbLoginParams(Values.Params) : std::string();
    if (Id <= 0) {
        TGenId gen;
        gen.DataBaseName = Connection.Name();
        Id = gen.NextId("USERS");
    }

    // The code counted again under its claim, in the transaction that
    // writes it: another workstation's save of it is in before, or waits.
    const std::shared_ptr<void> codeClaim = Values.IsGroup ? nullptr : ClaimUserCode(Values.Code);
    // Declared after codeClaim and so destroyed before it: the claim on the code is let go only
    // once the transaction has ended. Swapping the two would let another workstation count the
    // code while this write is still open.
    OwnTransaction t(Connection);
    // An empty code isn't counted, as it is stored as null and many accounts may have none.
    if (!Values.IsGroup && !Values.Code.empty() && UserCodeTakenIn(t.tx(), Values.Code, Id))
        throw TStateRefused("Код " + Values.Code + " уже используется");
    // The status, the groups and the branches only as the card changed
    // them, and only over what it showed: an account closed, or moved into
    // or out of a group, on another workstation while the card was open
    // keeps that, whatever else the card saves.
    const auto sameIds = [](const std::string& A, const std::string& B) { return IdList::Parse(A) == IdList::Parse(B); };
    // Without AsRead there is nothing to compare with: all four flags below become true, and the
    // fields are written with no check of the stored row.
    const TAccountRow* read = Values.AsRead ? &*Values.AsRead : nullptr;
    // Only closed (-1) against not closed matters. A stored status of 2 with Closed false gives
    // false != false, so the 2 is kept; with Closed true it gives false != true, and -1 is
    // written.
    const bool writeStatus = !read || (read->Status == -1) != Values.Closed;
    const bool writeGroup = !read || read->IdUserGroup != Values.IdUserGroup;
    const bool writeFilials = !read || !sameIds(read->ListIdFilial, Values.ListIdFilial);
    // Always true for a group, because its list is set to null below. Lists are compared as parsed
    // ids, not as text.
    const bool writeGroups = Values.IsGroup || !read || !sameIds(read->ListIdUserGroup, Values.ListIdUserGroup);
    if (read && (writeStatus || writeGroup || writeFilials || writeGroups))
        RequireLockedState(t.tx(), {.Table = "Users",
                                    .KeyColumn = "Id",
                                    .Key = qx::db::Value(Id),
                                    .Columns = "Status, IdUserGroup, ListIdFilial, ListIdUserGroup",
                                    .Allows =
                                        [&](const TSelectedRows& R) {
                                            // The account was deleted while its card was open, so
                                            // the save is refused.
                                            if (R.Empty()) return false;
                                            const auto text = [&](const char* Name) {
                                                const qx::db::Value& v = R.First(Name);
                                                return v.isNull() ? std::string() : v.asString();
                                            };
                                            // Each field is checked only if this save writes it.
                                            // If the card changed just the branches while another
                                            // workstation closed the account, the save passes and
                                            // the account stays closed.
                                            return (!writeStatus || (R.First("STATUS").asIntOr(0) == -1) == (read->Status == -1)) &&
                                                   (!writeGroup || R.First("IDUSERGROUP").asIntOr(0) == read->IdUserGroup) &&
                                                   (!writeFilials || sameIds(text("LISTIDFILIAL"), read->ListIdFilial)) &&
                                                   (!writeGroups || sameIds(text("LISTIDUSERGROUP"), read->ListIdUserGroup));
                                        },
                                    .Refusal = kAccountChangedElsewhere,
                                    .Busy = {}});
    // A new account first gets a row holding only its id, so the one update below serves new and
    // existing accounts alike.
    if (qx::db::selectValue(t.att(), t.tx(), "select count(*) from Users where Id = :Id", {{"Id", Id}}).asInt64() ==
        0) {
        qx::db::Statement ins(t.att(), "insert into Users (Id) values (:Id)");
        ins.set("Id", Id);
        ins.execute(t.tx());
    }
    std::string sql = "update Users set UserName = :UserName, IdUserProfile = :IdUserProfile, IsGroup = :IsGroup";
    if (writeStatus) sql += ", Status = :Status";
    if (writeGroup) sql += ", IdUserGroup = :IdUserGroup";
    if (writeFilials) sql += ", ListIdFilial = :ListIdFilial";
    if (Values.IsGroup) {
        // A group can't log in, so turning a user into a group wipes his code, both password forms
        // and his own group list.
        sql += ", UserCode = null, UserPass = null, PassHash = null, ListIdUserGroup = null";
    } else {
        sql += ", UserCode = :UserCode";
        if (writeGroups) sql += ", ListIdUserGroup = :ListIdUserGroup";
        // The old-form password is cleared along with writing the hash, so only the new password
        // is accepted from now on.
        if (newPassword) sql += ", PassHash = :PassHash, UserPass = null, PassMustChange = 0";
    }
    if (Values.ParamsChanged) sql += ", Params = :Params";
    sql += " where Id = :Id";
    // The set calls below repeat the conditions under which the text received its placeholders; a
    // change to one side must be made on the other too.
    qx::db::Statement up(t.att(), sql);
    up.set("UserName", Values.Name);
    // A profile that the card didn't show, or one not above 0, is stored as 0.
    up.set("IdUserProfile", Values.ProfileVisible && Values.IdUserProfile > 0 ? Values.IdUserProfile : 0);
    up.set("IsGroup", Values.IsGroup ? 1 : 0);
    if (writeStatus) up.set("Status", Values.Closed ? -1 : 0);
    if (writeFilials) up.set("ListIdFilial", nullable(Values.ListIdFilial));
    if (writeGroup) up.set("IdUserGroup", Values.IdUserGroup);
    if (!Values.IsGroup) {
        up.set("UserCode", nullable(Values.Code));
        if (writeGroups) up.set("ListIdUserGroup", nullable(Values.ListIdUserGroup));
        if (newPassword) up.set("PassHash", hash);
    }
    if (Values.ParamsChanged) up.set("Params", nullable(params));
    up.set("Id", Id);
    up.execute(t.tx());
    t.commit();
    return Id;
}

bool ToggleAccountStatus(TqxSqlConnection& Connection, int Id) {
    if (Id < 1) return false;
    OwnTransaction t(Connection);
    // The new value is worked out in the database from the stored one, not from what the list
    // shows: -1 becomes 0, while 0, null or any positive status becomes -1.
    qx::db::Statement up(t.att(), "update Users set Status = case when coalesce(Status, 0) >= 0 then -1 else 0 end "
                                  "where Id = :Id");
    up.set("Id", Id);
    const bool done = up.execute(t.tx()) == 1;
    t.commit();
    return done;
}

bool DeleteAccount(TqxSqlConnection& Connection, int Id) {
    if (Id <= 0) return false;
    OwnTransaction t(Connection);
    qx::db::Statement del(t.att(), "delete from Users where Id = :Id");
    del.set("Id", Id);
    // False when no row had this id, for instance because it was already deleted elsewhere.
    const bool done = del.execute(t.tx()) == 1;
    t.commit();
    return done;
}

std::string ReadAccountRights(TqxSqlConnection& Connection, int Id, std::string_view Column) {
    const std::string c = checkedRightsColumn(Column);
    const qx::db::Value v =
        SelectOneValue(Connection.Name(), "select " + c + " from Users where Id = :Id", {{"Id", qx::db::Value(Id)}});
    return v.isNull() ? std::string() : v.asString();
}

namespace {

// A rights list of an account read with its row held in T; none when the
// account is gone.
std::optional<std::string> heldRights(OwnTransaction& T, int Id, const std::string& Column) {
    const TSelectedRows row = LockStateRow(
        T.tx(), {.Table = "Users", .KeyColumn = "Id", .Key = qx::db::Value(Id), .Columns = Column, .Allows = {}, .Refusal = {}, .Busy = {}});
    // No value means the row is gone; an empty string means the account exists with no rights.
    // Callers must keep the two apart.
    if (row.Empty()) return std::nullopt;
    const qx::db::Value& now = row.Rows[0].at(0);
    return now.isNull() ? std::string() : now.asString();
}

// The list written in a transaction of its own; with Before, only while the
// stored list is still that one, read with the account's row held.
bool writeRights(TqxSqlConnection& Connection, int Id, std::string_view Column, const std::string& Text,
                 const std::string* Before) {
    const std::string c = checkedRightsColumn(Column);
    OwnTransaction t(Connection);
    if (Before) {
        const std::optional<std::string> now = heldRights(t, Id, c);
        // Leaves without a commit, so nothing is written. The comparison is exact: even a
        // different order of the same rights counts as a change.
        if (!now || *now != *Before) return false;
    }
    qx::db::Statement up(t.att(), "update Users set " + c + " = :Value where Id = :Id");
    up.set("Value", nullable(Text));
    up.set("Id", Id);
    up.execute(t.tx());
    t.commit();
    return true;
}

} // namespace

// Overwrites whatever is stored; EditAccountRights is the variant that checks for changes first.
void WriteAccountRights(TqxSqlConnection& Connection, int Id, std::string_view Column, const std::string& Text) {
    writeRights(Connection, Id, Column, Text, nullptr);
}

// False covers an unknown Kind, a window closed without OK and a list changed elsewhere; only the
// last shows a message. Editor serves just the input-field window, which reads its tree through
// that object.
bool EditAccountRights(TqxSqlConnection& Connection, const TUser& Editor, int Id, int Kind) {
    static const char* const columns[] = {"UserRight", "UserReportRight", "UserFieldRight"};
    if (Kind < 0 || Kind > 2) return false;
    // The account's lists live here, never in the editor's own user object.
    const std::string read = ReadAccountRights(Connection, Id, columns[Kind]);
    // The raw text stays in read for the later comparison, since the text rebuilt from the list
    // may differ from the stored one even without an edit.
    TRights list(read);
    bool ok = false;
    if (Kind == 0) {
        ok = TUser::EditRights(list, {"TreeTask", "Id", "Parent", "TypeOper", "Name", 0, false});
    } else if (Kind == 1) {
        ok = TUser::EditRights(list, {"ListReports", "Id", "Parent", "", "Name", 0, true});
    } else {
        ok = Editor.EditFieldRights(list);
    }
    if (!ok) return false;
    if (Kind == 0) NormalizeRights(list);
    // Written over the list as the dialog read it only: changed meanwhile on
    // another workstation (a start that gave the administrator a new
    // section's rights, another administrator's edit), the list is not
    // written over blind.
    if (!writeRights(Connection, Id, columns[Kind], list.Text(), &read)) {
        ShowError(kRightsChangedElsewhere);
        return false;
    }
    return true;
}

void CopyAccountList(TqxSqlConnection& Connection, std::string_view Column, const std::string& Value, int CurrentId,
                     const std::vector<int>& MarkedIds) {
    const std::string c = checkedRightsColumn(Column);
    // A narrower check than the shared one: the three rights columns are refused here, so rights
    // can't be copied between accounts this way.
    if (c != "MENUSHEETS" && c != "CONFIGURATIONS") throw std::invalid_argument(c);
    OwnTransaction t(Connection);
    qx::db::Statement up(t.att(), "update Users set " + c + " = :Value where Id = :Id");
    // The current account comes first, then the marked ones from last to first, each id once.
    // Current 5 with marks 3, 5, 8 gives 5, 8, 3. All of them are committed together.
    std::vector<int> ids{CurrentId};
    for (auto it = MarkedIds.rbegin(); it != MarkedIds.rend(); ++it)
        if (std::find(ids.begin(), ids.end(), *it) == ids.end()) ids.push_back(*it);
    for (int id : ids) {
        up.set("Value", nullable(Value));
        up.set("Id", id);
        up.execute(t.tx());
    }
    t.commit();
}

// Gives 32 upper-case hexadecimal digits without separators, two for each random byte: 0xA7
// becomes "A7".
std::string NewAccountGuid() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("Нет случайных чисел системы");
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// ---------------------------------------------------------------------------
// Rights of every account on one node

std::string NodeKindLine(std::string_view Code) {
    if (Code.empty() || Code[0] < '0' || Code[0] > '9') return {};
    return Code[0] > '3' ? "3" : std::string(1, Code[0]);
}

// Records one node in two places: its ticked functions on a line named by its code, and the code
// itself in the line of its kind. With code 205, Collected ",1,3," and a line "2=,201,", the
// result is "205=,1,3," and "2=,201,205,".
void ApplyNodeRights(TRights& Rights, std::string_view Code, bool HasSubFunctions, std::string_view Collected) {
    const std::string code(Code);
    // A lone comma is the empty list and means that the node is refused.
    const bool granted = Collected != ",";
    if (HasSubFunctions) Rights.SetValue(code, Collected);
    const std::string kind = NodeKindLine(code);
    const int line = Rights.IndexOfName(kind);
    if (line >= 0) {
        const std::string value = Rights.ValueAt(line);
        const bool has = CodeInCommaText(value, code);
        if (!has && granted) {
            Rights.SetValue(kind, value + code + ",");
        } else if (has && !granted) {
            // The refused code goes from every line of the rights.
            const std::string needle = "," + code + ",";
            std::string all = Rights.Text();
            // Putting back one comma keeps the neighbours apart: ",201,205,207," becomes
            // ",201,207,". Each search starts from the beginning, so repeats that share a comma,
            // as in ",205,205,", are found too.
            for (size_t p; (p = all.find(needle)) != std::string::npos;) all.replace(p, needle.size(), ",");
            Rights.SetText(all);
        }
    } else if (granted) {
        Rights.Add(kind + "=," + code + ",");
    }
}

// Loads the node's functions and a snapshot of the accounts' rights for the window to show. Closed
// accounts are left out, and so are members of a group.
TUserNodeRights::TUserNodeRights(TqxSqlConnection& Connection, int TaskCode) : conn_(Connection), code_(TaskCode) {
    TcsViewQuery f;
    f.SetSQLConnection(&conn_);
    f.SetSQL("Select * from TreeTask where parent = :Id order by name");
    f.ParamByName("Id") = qx::db::Value(TaskCode);
    const TSelectedRows functions = OpenRows(f);
    for (size_t i = 0; i < functions.Rows.size(); ++i)
        functions_.push_back({qx::db::intOf(functions.Field(i, "TYPEOPER")), text(functions.Field(i, "NAME"))});

    TcsViewQuery a;
    a.SetSQLConnection(&conn_);
    a.SetSQL("Select * from users where ((status<>-1) or (status is null)) and ((idusergroup=0) or (idusergroup is "
             "null))  order by isgroup,username");
    const TSelectedRows accounts = OpenRows(a);
    for (size_t i = 0; i < accounts.Rows.size(); ++i) {
        TNodeAccount acc;
        acc.Id = qx::db::intOf(accounts.Field(i, "ID"));
        acc.Name = text(accounts.Field(i, "USERNAME"));
        if (qx::db::intOf(accounts.Field(i, "ISGROUP")) == 1) acc.Name = "(Группа) " + acc.Name;
        const qx::db::Value& r = accounts.Field(i, "USERRIGHT");
        acc.Rights.SetText(r.isNull() ? std::string() : r.asString());
        accounts_.push_back(std::move(acc));
    }
}

// TypeOper 0 asks about the node itself, through the line of its kind; any other value asks about
// one function, through the line named by the node's code. With "205=,1,3," function 3 of node 205
// is ticked and function 2 isn't. An account that wasn't loaded gives false.
bool TUserNodeRights::Ticked(int AccountId, int TypeOper) const {
    const std::string code = std::to_string(code_);
    for (const TNodeAccount& a : accounts_) {
        if (a.Id != AccountId) continue;
        if (TypeOper == 0) return CodeInCommaText(a.Rights.Value(NodeKindLine(code)), code);
        const int line = a.Rights.IndexOfName(code);
        return line >= 0 && CodeInCommaText(a.Rights.ValueAt(line), std::to_string(TypeOper));
    }
    return false;
}

// Goes through every loaded account, not just those in Collected: one missing there counts as
// having nothing ticked and loses the node. All accounts share one transaction, so either all the
// changes are committed or none.
void TUserNodeRights::Apply(const std::map<int, std::string>& Collected) {
    const std::string code = std::to_string(code_);
    OwnTransaction t(conn_);
    qx::db::Statement up(t.att(), "update Users set UserRight = :Value where Id = :Id");
    for (TNodeAccount& a : accounts_) {
        auto it = Collected.find(a.Id);
        const std::string value = it == Collected.end() ? std::string(",") : it->second;
        // The node's entry goes into the rights as they stand now, read with
        // the account's row held: what another workstation changed in the
        // rest of them since the window read them stays.
        const std::optional<std::string> stored = heldRights(t, a.Id, "USERRIGHT");
        // The account was deleted after the window opened; it is skipped and the others are still
        // saved.
        if (!stored) continue;
        // Replaces the snapshot from the constructor, so that Ticked also answers from the fresh
        // rights afterwards.
        a.Rights.SetText(*stored);
        ApplyNodeRights(a.Rights, code, !NoSubFunctions(), value);
        NormalizeRights(a.Rights);
        up.set("Value", nullable(a.Rights.Text()));
        up.set("Id", a.Id);
        up.execute(t.tx());
    }
    t.commit();
}
