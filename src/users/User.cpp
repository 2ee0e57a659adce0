#include "users/User.h"
#include "users/UserAdmin.h"
#include "platform/os/NameValue.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/GridProfile.h"
#include "core/data/LockedState.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/Rc4.h"
#include "core/data/SettingSecret.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csSelectBase.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "platform/os/Version.h"
#include "core/data/ReportVariables.h"
#include "users/UserPassword.h"

#include <filesystem>
#include <stdexcept>

int ProfileUserId = 0;

namespace {

LoginDialogRunner gLoginDialog;
OwnLoginCard gOwnLoginCard;
CardAuthorizeStep gCardStep;
RightsTreeWindow gRightsTreeWindow;
FieldRightsWindow gFieldRightsWindow;
UserNodeRightsWindow gUserNodeRightsWindow;

template <class F>
F exchange(F& slot, F value) {
    F previous = std::move(slot);
    slot = std::move(value);
    return previous;
}

// The settings of the account store.
constexpr std::string_view kUsersSection = "ПОЛЬЗОВАТЕЛИ";

// The word the old program put in front of the code to make the key of a
// stored password; kept in a setting so that accounts brought over from an
// old database can log in once and get their hash.
std::string oldPasswordKeyWord() {
    if (!csCommonSetting) return {};
    std::string word;
    csCommonSetting->ReadString(kUsersSection, "OLDPASSWORDKEYWORD", word, "",
                                "Ключевое слово паролей прежнего формата");
    return word;
}

// The key of the database-login parameters of the old program, kept to read
// rows brought over from an old database.
std::string oldParamsKey() {
    std::string key = "FlorBiqueTanz";
    if (csCommonSetting)
        csCommonSetting->ReadString(kUsersSection, "OLDPARAMSKEY", key, "FlorBiqueTanz",
                                    "Ключ параметров подключения прежнего формата");
    return key;
}

constexpr std::string_view kParamsContext = "USERS.PARAMS";

// A password as the old program stored it: enciphered in code page 1251
// under the key word and the upper-cased code, cut at its first zero byte.
std::string oldEncipheredPassword(std::string_view Word, std::string_view Code, std::string_view Password,
                                  int MaxLength) {
    std::string text = Rc4String(std::string(Word) + UpperCaseRus(Code), Password);
    return MaxLength > 0 ? StrLeft(text, MaxLength) : text;
}

std::map<std::string, std::string> parseParams(std::string_view Text) {
    std::map<std::string, std::string> out;
    for (const std::string& line : SqlTextLines(Text)) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        // A later line of a name wins here.
        if (nv.hasEquals) out[UpperCaseRus(Trim(nv.name))] = std::string(nv.value);
    }
    return out;
}

std::string field(const TSelectedRows& rows, size_t row, std::string_view name) {
    return rows.IndexOf(name) < 0 ? std::string() : rows.Field(row, name).asString();
}

int intField(const TSelectedRows& rows, size_t row, std::string_view name) {
    if (rows.IndexOf(name) < 0) return 0;
    const qx::db::Value& v = rows.Field(row, name);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

std::string collapseCommas(std::string s) {
    s = ReplaceAllText(s, ",,", ",");
    while (s.find(",,") != std::string::npos) s = ReplaceAllText(s, ",,", ",");
    return s == "," ? std::string() : s;
}

} // namespace

std::map<std::string, std::string> AccountDbLoginParams(std::string_view Stored) {
    if (IsProtectedSettingSecret(Stored)) {
        if (auto plain = RevealSettingSecret(Stored, kParamsContext)) return parseParams(*plain);
        return {};
    }
    if (Trim(Stored).empty()) return {};
    return parseParams(Rc4String(oldParamsKey(), Stored));
}

std::string StoredAccountDbLoginParams(const std::map<std::string, std::string>& Params) {
    std::string text;
    for (const auto& [k, v] : Params)
        if (!v.empty()) text += k + "=" + v + "\r\n";
    return text.empty() ? std::string() : ProtectSettingSecret(text, kParamsContext);
}

LoginDialogRunner SetLoginDialog(LoginDialogRunner Runner) { return exchange(gLoginDialog, std::move(Runner)); }
OwnLoginCard SetOwnLoginCard(OwnLoginCard Card) { return exchange(gOwnLoginCard, std::move(Card)); }
CardAuthorizeStep SetCardAuthorizeStep(CardAuthorizeStep Step) { return exchange(gCardStep, std::move(Step)); }
RightsTreeWindow SetRightsTreeWindow(RightsTreeWindow Window) { return exchange(gRightsTreeWindow, std::move(Window)); }
FieldRightsWindow SetFieldRightsWindow(FieldRightsWindow Window) {
    return exchange(gFieldRightsWindow, std::move(Window));
}
UserNodeRightsWindow SetUserNodeRightsWindow(UserNodeRightsWindow Window) {
    return exchange(gUserNodeRightsWindow, std::move(Window));
}

TUser::TUser() {
    ComputerName = GetComputerName();
    const qx::os::VersionNumbers v = qx::os::programVersionNumbers();
    ProgramVersionNumber = v.major * 10000 + v.minor * 1000 + v.patch * 100;
}

TUser::~TUser() = default;

TqxSqlConnection& TUser::Connection() const {
    return ConnectionByName(DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName);
}

std::string TUser::GetComputerName() const { return WorkstationNameFrom(CurrentWorkstationEnvironment(), false); }

int TUser::GetUserProfileId(int AUserId) const {
    auto it = ProfileIds.find(AUserId);
    return it == ProfileIds.end() ? 0 : it->second;
}

void TUser::clearAccount() {
    IsLogged = false;
    UserId = 0;
    IdUserGroup = 0;
    IdUserProfile = 0;
    UserCode.clear();
    UserName.clear();
    for (TRights* r : {&Rights, &ReportRights, &FieldRights, &GroupRights, &GrourUrarizRights, &GroupFieldRights})
        r->Clear();
    DbLoginParams.clear();
}

void TUser::setReportVariables() const {
    TReportVariables& vars = ReportVariables();
    vars.Set("UserId", UserId);
    vars.Set("UserCode", UserCode);
    vars.Set("UserName", UserName);
    vars.Set("UserGroups", UserGroups);
}

bool TUser::refuse(const char* Text) {
    ShowInfo(Text);
    clearAccount();
    return false;
}

// ---------------------------------------------------------------------------
// Login

bool TUser::Login() {
    if (IsLogged) LogOut();
    clearAccount();
    // Until the dialog says otherwise, a failed login is final.
    LoginCancelled = true;
    UserPageMenu.clear();
    UserConfigurations.clear();
    UserGroups.clear();

    // The smart-card step, when the database has its procedure.
    CardUserKey.clear();
    bool cardStep = false;
    try {
        cardStep = SelectOneValue(Connection().Name(), "select count(*) from rdb$procedures where "
                                                        "rdb$procedures.rdb$procedure_name = 'SYS_LOGIN'")
                       .asInt64() > 0;
    } catch (...) {
        LogSwallowedError("the look-up of the card login procedure");
    }
    if (cardStep) {
        std::string error;
        bool authorised = false;
        try {
            authorised = gCardStep && gCardStep(*this, error);
        } catch (...) {
            authorised = false;
        }
        if (!authorised) {
            ShowError(error);
            return false;
        }
    }

    ShowLoginDialog();
    // What the user may do with the grids is decided by the main window's
    // login handler (TfrmMain::ApplyGridRights).
    if (IsLogged) setReportVariables();
    if (IsLogged && WriteConnectLog) {
        if (IdGenerator) {
            IdUserConnection = IdGenerator->NextId("USERCONNECTION");
        } else {
            TGenId gen;
            gen.DataBaseName = Connection().Name();
            IdUserConnection = gen.NextId("USERCONNECTION");
        }
        ReportVariables().Set("IdUserConnection", IdUserConnection);
        TcsExecSQLQuery q;
        q.SetSQLConnection(&Connection());
        q.SetSQL("Insert Into UserConnection (Id,UserId,ComputerName,DateBegin,nVersion,IsRO) Values "
                 "(:UserConnection,:UserId,:ComputerName,current_timestamp,:nVersion,:IsRO)");
        q.ParamByName("UserConnection") = qx::db::Value(IdUserConnection);
        q.ParamByName("UserId") = qx::db::Value(UserId);
        q.ParamByName("ComputerName") = qx::db::Value(ComputerName);
        q.ParamByName("nVersion") = qx::db::Value(ProgramVersionNumber);
        q.ParamByName("IsRO") = qx::db::Value(Connection().IsROSupported ? 1 : 0);
        q.ExecSQL();
    }
    if (OnLogin) OnLogin(*this);
    return IsLogged;
}

bool TUser::ShowLoginDialog() {
    LoginCancelled = !gLoginDialog;
    if (gLoginDialog) gLoginDialog(*this);
    if (!IsLogged) {
        UserPageMenu = "-200";
        UserConfigurations = "-200";
    }
    return IsLogged;
}

bool TUser::NeedsFirstPassword(std::string_view Code) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("select PassHash, UserPass, PassMustChange from Users where UserCode = :Code and "
             "(status >= 0 or status is null)");
    q.ParamByName("Code") = qx::db::Value(Trim(Code));
    const TSelectedRows rows = OpenRows(q);
    if (rows.Rows.size() != 1) return false;
    return intField(rows, 0, "PassMustChange") == 1 && Trim(field(rows, 0, "PassHash")).empty() &&
           Trim(field(rows, 0, "UserPass")).empty();
}

bool TUser::CheckLogin(std::string_view Code, std::string_view Password) {
    clearAccount();
    ProfileUserId = 0;
    GridProfileUserId = 0;
    if (IsEmptyStr(Code) || IsEmptyStr(Password)) return refuse("Отказ в регистрации");

    TqxSqlConnection& conn = Connection();
    const std::string owner = SelectOneValue(conn.Name(), "select Idowner from impexpset").asString();
    OwnerIds = "," + owner + ",";

    // Back to the connection's own login before the next account is read.
    if (!SavedDbLogin.empty()) {
        conn.Close();
        conn.Params.user = SavedDbLogin["DB_USERNAME"];
        conn.Params.role = SavedDbLogin["DB_ROLENAME"];
        conn.Params.password = SavedDbLogin["DB_USERPASS"];
        conn.Open();
    }

    std::string code = Trim(Code);
    if (MaxCodeLength > 0) code = StrLeft(code, MaxCodeLength);
    const std::string table = CheckedTableName(conn, TableName);
    const std::string codeField = CheckedFieldName(conn, TableName, UserCodeField);
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL("Select * from " + table + " where " + codeField + " = :Code");
    q.ParamByName("Code") = qx::db::Value(code);
    const TSelectedRows accounts = OpenRows(q);

    // The account is the row of the code whose password matches; the same
    // refusal whether the code or the password is wrong.
    int found = -1;
    std::string newHash;  // set when the stored form is to be replaced
    const std::string typed(Password);
    bool slow = false;  // a full derivation was done (a hash checked or made)
    for (size_t i = 0; i < accounts.Rows.size() && found < 0; ++i) {
        const std::string hash = Trim(field(accounts, i, "PassHash"));
        const std::string old = TrimRight(field(accounts, i, UserPasswField));
        if (!hash.empty()) {
            slow = true;
            if (VerifyUserPassword(typed, hash)) found = static_cast<int>(i);
            continue;
        }
        if (old.empty()) {
            // An account without a password takes the first one it is given.
            if (intField(accounts, i, "PassMustChange") == 1) {
                found = static_cast<int>(i);
                newHash = HashUserPassword(typed);
            }
            continue;
        }
        const std::string word = oldPasswordKeyWord();
        if (!word.empty()) {
            const std::string enciphered = oldEncipheredPassword(word, code, typed, MaxPasswLength);
            if (!enciphered.empty() && ConstantTimeEquals(enciphered, old)) {
                found = static_cast<int>(i);
                newHash = HashUserPassword(typed);
                continue;
            }
        }
        std::string plain = typed;
        if (MaxPasswLength > 0) plain = StrLeft(plain, MaxPasswLength);
        if (AllowPlainPassword && ConstantTimeEquals(plain, old)) {
            found = static_cast<int>(i);
            newHash = HashUserPassword(typed);
        }
    }
    // Unknown codes and accounts of the old password forms take as long as
    // wrong passwords of hashed ones: the time tells no code that exists.
    if (!newHash.empty()) slow = true;
    if (!slow) SpendUserPasswordCheck(typed);
    if (found < 0) return refuse("Отказ в регистрации");

    const size_t row = static_cast<size_t>(found);
    const int accountId = intField(accounts, row, UserIdField);
    if (intField(accounts, row, "Status") < 0 || !IsFilialAllowed(field(accounts, row, "ListIdFilial")))
        return refuse("Вход в систему запрещен");
    // After the card step only the account the card was issued for logs in.
    if (!CardUserKey.empty() && UpperCaseRus(Trim(field(accounts, row, "UserGUID"))) != CardUserKey)
        return refuse("Карта выдана другому пользователю");

    if (!newHash.empty()) {
        TcsExecSQLQuery up;
        up.SetSQLConnection(&conn);
        up.SetSQL("update " + table + " set PassHash = :PassHash, " + CheckedFieldName(conn, TableName, UserPasswField) +
                  " = null, PassMustChange = 0 where " + CheckedFieldName(conn, TableName, UserIdField) + " = :Id");
        up.ParamByName("PassHash") = qx::db::Value(newHash);
        up.ParamByName("Id") = qx::db::Value(accountId);
        up.ExecSQL();
    }

    // The account.
    UserCode = code;
    UserId = accountId;
    UserName = TrimRight(field(accounts, row, UserNameField));
    ListIdUserGroup = Trim(field(accounts, row, "ListIdUserGroup"));
    ListIdFilial = Trim(field(accounts, row, "ListIdFilial"));
    UserGroups = "," + ListIdUserGroup + "," + std::to_string(intField(accounts, row, "IdUserGroup")) + ",";
    const std::string params = field(accounts, row, "Params");
    // An own database login that cannot be opened here (no key of the
    // enterprise, or another one) must not quietly become the common one.
    if (IsProtectedSettingSecret(params) && !RevealSettingSecret(params, kParamsContext))
        return refuse("Учетные данные базы данных пользователя не удается прочитать: на этой рабочей станции нет "
                      "ключа предприятия или он другой. Обратитесь к администратору.");
    DbLoginParams = AccountDbLoginParams(params);
    if (!IsProtectedSettingSecret(params) && !Trim(params).empty()) {
        if (HasSettingSecretKey()) {
            TcsExecSQLQuery up;
            up.SetSQLConnection(&conn);
            up.SetSQL("update " + table + " set Params = :Params where " +
                      CheckedFieldName(conn, TableName, UserIdField) + " = :Id");
            std::string text;
            for (const auto& [k, v] : DbLoginParams) text += k + "=" + v + "\r\n";
            up.ParamByName("Params") = qx::db::Value(ProtectSettingSecret(text, kParamsContext));
            up.ParamByName("Id") = qx::db::Value(accountId);
            up.ExecSQL();
        }
    }

    // Further groups.
    if (!IsEmptyStr(ListIdUserGroup)) {
        const TSqlCondition ids = SQLWhereFromCommaString(ListIdUserGroup, "Id");
        if (!ids.Empty()) {
            TcsViewQuery g;
            g.SetSQLConnection(&conn);
            g.SetSQL("Select * from " + table + " where " + ids.Text + " and (status >=0 or status is null)");
            ids.ApplyTo(g);
            const TSelectedRows groups = OpenRows(g);
            const bool fieldRights =
                csCommonSetting && csCommonSetting->ReadBool("ИНТЕРФЕЙС", "UseRightsOnFields", false,
                                                             "Использовать проверку прав доступа для настраиваемых "
                                                             "полей справочников");
            for (size_t i = 0; i < groups.Rows.size(); ++i) {
                if (!IsFilialAllowed(field(groups, i, "ListIdFilial"))) continue;
                MergeGroupRights(GroupRights, TRights(field(groups, i, "UserRight")));
                GrourUrarizRights.SetText(TrimRight(GrourUrarizRights.Text()) + "," +
                                          TrimRight(field(groups, i, "UserReportRight")) + ",");
                if (fieldRights) MergeGroupRights(GroupFieldRights, TRights(field(groups, i, "UserFieldRight")));
                UserPageMenu += "," + field(groups, i, "MenuSheets");
                UserConfigurations += "," + field(groups, i, "Configurations");
            }
        }
    }

    // The main group: from here on the group's row stands for the account.
    TSelectedRows source = accounts;
    size_t sourceRow = row;
    IdUserGroup = intField(accounts, row, "IdUserGroup");
    if (IdUserGroup > 0) {
        TcsViewQuery g;
        g.SetSQLConnection(&conn);
        g.SetSQL("Select * from " + table + " where Id=:Id and (status >=0 or status is null)");
        g.ParamByName("Id") = qx::db::Value(IdUserGroup);
        source = OpenRows(g);
        sourceRow = 0;
        if (source.Empty() || !IsFilialAllowed(field(source, 0, "ListIdFilial"))) {
            const int group = IdUserGroup;
            refuse("Указана не существующая группа");
            IdUserGroup = group;
            return false;
        }
    }
    UserPageMenu += "," + field(source, sourceRow, "MenuSheets");
    UserConfigurations += "," + field(source, sourceRow, "Configurations");
    if (source.IndexOf("IdUserProfile") >= 0) {
        IdUserProfile = intField(source, sourceRow, "IdUserProfile");
        ProfileUserId = IdUserProfile;
        GridProfileUserId = IdUserProfile;
        ProfileIds[UserId] = IdUserProfile;
    }

    LoadRightsFromBlob(field(source, sourceRow, UserRightsField), 0);
    IsLogged = true;
    bool result = false;
    if (!UserRightsReportField.empty()) {
        LoadRightsFromBlob(field(source, sourceRow, UserRightsReportField), 1);
        LoadRightsFromBlob(field(source, sourceRow, "UserFieldRight"), 2);
        ReportRights.SetText(TrimRight(ReportRights.Text()) + "," + TrimRight(GrourUrarizRights.Text()) + ",");
        result = true;
    }

    if (ShowUserName && !Trim(UserName).empty()) ShowInfo("  Как нам Вас не хватало  \r" + UserName + "!");

    // The account's own database login.
    const std::string dbUser = DbLoginParams.count("DB_USERNAME") ? Trim(DbLoginParams["DB_USERNAME"]) : "";
    if (IsLogged && !dbUser.empty()) {
        conn.Close();
        if (SavedDbLogin.empty()) {
            SavedDbLogin["DB_USERNAME"] = conn.Params.user;
            SavedDbLogin["DB_USERPASS"] = conn.Params.password;
            SavedDbLogin["DB_ROLENAME"] = conn.Params.role;
        }
        conn.Params.user = dbUser;
        conn.Params.password = DbLoginParams["DB_USERPASS"];
        conn.Params.role = DbLoginParams["DB_ROLENAME"];
        try {
            conn.Open();
        } catch (...) {
            ShowError("Ошибка при подключении к базе под именем " + dbUser + ".");
            RequestProgramEnd();
            IsLogged = false;
            return false;
        }
    }

    UserPageMenu = collapseCommas(UserPageMenu);
    UserConfigurations = collapseCommas(UserConfigurations);
    return result;
}

void TUser::LogOut() {
    if (OnLogOut) OnLogOut(*this);
    if (IdUserConnection > 0) {
        TcsExecSQLQuery q;
        q.SetSQLConnection(&Connection());
        q.SetSQL("Update UserConnection set DateEnd = current_timestamp where Id = :UserConnection");
        q.ParamByName("UserConnection") = qx::db::Value(IdUserConnection);
        q.ExecSQL();
    }
    // Logging out ends the session whether or not it was logged.
    IdUserConnection = 0;
    clearAccount();
    UserGroups.clear();
    TReportVariables& vars = ReportVariables();
    vars.Set("UserId", -1);
    vars.Set("UserCode", "");
    vars.Set("UserName", "");
    vars.Set("UserGroups", "");
    vars.Set("IdUserConnection", -1);
}

// ---------------------------------------------------------------------------
// Rights

bool TUser::HasRight(int Key, int Code) const {
    const std::string key = std::to_string(Key);
    const std::string code = std::to_string(Code);
    for (const TRights* list : {&Rights, &GroupRights}) {
        if (CodeInCommaText(list->Value(key), code)) return true;
        if (Code > 30 && CodeInCommaText(list->Text(), code)) return true;
    }
    return tempUser_ && tempUser_->HasRight(Key, Code);
}

bool TUser::HasFieldRight(int FieldId, int Action) const {
    const std::string key = std::to_string(FieldId);
    const std::string action = std::to_string(Action);
    if (CodeInCommaText(FieldRights.Value(key), action)) return true;
    if (CodeInCommaText(GroupFieldRights.Value(key), action)) return true;
    return tempUser_ && tempUser_->HasFieldRight(FieldId, Action);
}

bool TUser::IsFilialAllowed(std::string_view List) const {
    if (IsEmptyStr(List)) return true;
    return ("," + std::string(List) + ",").find(OwnerIds) != std::string::npos;
}

TRights& TUser::RightsOfKind(int Kind) {
    switch (Kind) {
    case 1: return ReportRights;
    case 2: return FieldRights;
    default: return Rights;
    }
}

bool TUser::LoadRightsFromBlob(std::string_view Text, int Kind) {
    RightsOfKind(Kind).SetText(Text);
    return true;
}

bool TUser::SaveRightsToBlob(std::string& Text, int Kind) {
    NormalizeRights();
    Text = RightsOfKind(Kind).Text();
    return true;
}

bool TUser::EditRights(std::string_view TableName, std::string_view FieldId, std::string_view FieldParent,
                       std::string_view FieldTypeOper, std::string_view FieldName, int RootId, bool ForReports) {
    RightsTreeRequest r{std::string(TableName), std::string(FieldId), std::string(FieldParent),
                        ForReports ? std::string() : std::string(FieldTypeOper), std::string(FieldName), RootId,
                        ForReports};
    return EditRights(ForReports ? ReportRights : Rights, r);
}

bool TUser::EditRights(TRights& List, const RightsTreeRequest& Request) {
    return gRightsTreeWindow && gRightsTreeWindow(List, Request);
}

std::vector<TFieldRightsItem> TUser::FieldRightsTree(const TRights& List) const {
    TqxSqlConnection& conn = Connection();
    return BuildFieldRightsTree(List, [&](const TFieldRightsKind& kind) {
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(FieldRightsQueryText(kind));
        const TSelectedRows rows = OpenRows(q);
        std::vector<TFieldRightsRow> out;
        const std::string nameColumn = std::string(1, kind.NamePiece[1]) + "_NAME";
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            out.push_back({intField(rows, i, "IDTYPESPR"), TrimRight(field(rows, i, nameColumn)),
                           intField(rows, i, "ID"), TrimRight(field(rows, i, "FIELDNOTE"))});
        return out;
    });
}

bool TUser::EditFieldRights(TRights& List) const {
    std::vector<TFieldRightsItem> items = FieldRightsTree(List);
    const bool ok = gFieldRightsWindow && gFieldRightsWindow(items);
    if (ok) List = FieldRightsFromTree(items);
    List.Sort();
    return ok;
}

void TUser::EditUserNodeRights(int TaskCode) const {
    if (gUserNodeRightsWindow) gUserNodeRightsWindow(DataBaseName, TaskCode);
}

// ---------------------------------------------------------------------------
// Logs

bool TUser::WriteDocAction(int IdReestr, int IdDoc, int IdAction, std::string_view TableName, std::string_view Prim,
                           int IdPlat) {
    if (!WriteAction) return false;
    const bool owner = IdOwnerBaseFrom > 0;
    const std::string sql = std::string("INSERT INTO DocAction (IdReestr, TableName, IdDoc, IdAction, Prim, IdUser, "
                                        "DateAction, ComputerName, IdPlat") +
                            (owner ? ", IdOwnerBase " : "") +
                            ") VALUES (:IdReestr, :TableName, :IdDoc, :IdAction, :Prim, :IdUser, current_timestamp, "
                            ":ComputerName, :IdPlat" +
                            (owner ? ", :IdOwnerBase " : "") + ") ";
    if (!actionQuery_) actionQuery_ = std::make_unique<TcsExecSQLQuery>();
    actionQuery_->SetSQLConnection(&Connection());
    if (actionQuery_->SQLText() != sql) actionQuery_->SetSQL(sql);
    // Kept prepared: a run over many documents logs one row for each.
    if (!actionQuery_->Prepared()) actionQuery_->Prepare();
    std::string prim(Prim);
    if (MaxPrimLength > 0) prim = StrLeft(prim, MaxPrimLength);
    actionQuery_->ParamByName("IdReestr") = qx::db::Value(IdReestr);
    actionQuery_->ParamByName("TableName") = qx::db::Value(UpperCaseRus(TableName));
    actionQuery_->ParamByName("IdDoc") = qx::db::Value(IdDoc);
    actionQuery_->ParamByName("IdAction") = qx::db::Value(IdAction);
    actionQuery_->ParamByName("Prim") = qx::db::Value(prim);
    actionQuery_->ParamByName("IdUser") = qx::db::Value(UserId);
    actionQuery_->ParamByName("ComputerName") = qx::db::Value(ComputerName);
    actionQuery_->ParamByName("IdPlat") = qx::db::Value(IdPlat);
    if (owner) actionQuery_->ParamByName("IdOwnerBase") = qx::db::Value(IdOwnerBaseFrom);
    actionQuery_->ExecSQL();
    return true;
}

// ---------------------------------------------------------------------------
// Substitute user

bool TUser::LoginTempUser() {
    tempUser_ = std::make_unique<TUser>();
    TUser& t = *tempUser_;
    t.DataBaseName = DataBaseName;
    t.TableName = TableName;
    t.UserIdField = UserIdField;
    t.MaxCodeLength = MaxCodeLength;
    t.MaxPasswLength = MaxPasswLength;
    t.UserCodeField = UserCodeField;
    t.UserPasswField = UserPasswField;
    t.UserRightsField = UserRightsField;
    t.UserRightsReportField = UserRightsReportField;
    t.WriteAction = WriteAction;
    t.WriteConnectLog = WriteConnectLog;
    t.IdGenerator = IdGenerator;
    t.AllowPlainPassword = AllowPlainPassword;
    const bool result = t.Login();
    t.setReportVariables();
    ReportVariables().Set("IdUserConnection", t.IdUserConnection);
    return result;
}

void TUser::LogoutTempUser() {
    if (!tempUser_) return;
    tempUser_->LogOut();
    tempUser_.reset();
    setReportVariables();
    ReportVariables().Set("IdUserConnection", IdUserConnection);
}

// ---------------------------------------------------------------------------
// Own code and password

bool TUser::ChangeOwnLogin() {
    if (!IsLogged) return false;
    if (!gOwnLoginCard) return true;
    OwnLoginChange change;
    change.NewCode = UserCode;
    if (!gOwnLoginCard(*this, change)) return true;
    std::string error;
    if (!ChangeOwnLogin(change.CurrentPassword, change.NewCode, change.NewPassword, error)) ShowInfo(error);
    return true;
}

bool TUser::ChangeOwnLogin(std::string_view CurrentPassword, std::string_view NewCode, std::string_view NewPassword,
                           std::string& ErrorText) {
    ErrorText.clear();
    if (!IsLogged) return false;
    TqxSqlConnection& conn = Connection();
    const std::string table = CheckedTableName(conn, TableName);
    const std::string idField = CheckedFieldName(conn, TableName, UserIdField);
    const std::string codeField = CheckedFieldName(conn, TableName, UserCodeField);
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL("select PassHash from " + table + " where " + idField + " = :Id");
    q.ParamByName("Id") = qx::db::Value(UserId);
    const TSelectedRows rows = OpenRows(q);
    if (rows.Empty() || !VerifyUserPassword(CurrentPassword, Trim(field(rows, 0, "PassHash")))) {
        ErrorText = "Неверный текущий пароль";
        return false;
    }
    const std::string code = Trim(NewCode);
    if (code.empty() || IsEmptyStr(NewPassword)) {
        ErrorText = "Код и пароль не могут быть пустыми";
        return false;
    }
    // The code counted under its claim in the transaction that writes it,
    // as an administrator's save of an account does.
    const std::string hash = HashUserPassword(NewPassword);
    try {
        const std::shared_ptr<void> claim = ClaimUserCode(code);
        OwnGlobalTransaction tx(conn);
        TcsViewQuery dup;
        dup.SetSQLConnection(&conn);
        dup.SetSQL("Select count(*) from " + table + " where " + codeField + " = :Code and " + idField + " <> :Id");
        dup.ParamByName("Code") = qx::db::Value(code);
        dup.ParamByName("Id") = qx::db::Value(UserId);
        if (OpenRows(dup).Rows.at(0).at(0).asInt64() > 0) {
            ErrorText = "Пользователь с таким кодом уже существует";
            return false;
        }
        TcsExecSQLQuery up;
        up.SetSQLConnection(&conn);
        up.SetSQL("Update " + table + " set " + codeField + " = :usercode, PassHash = :passhash, " +
                  CheckedFieldName(conn, TableName, UserPasswField) + " = null, PassMustChange = 0 where " + idField +
                  " = :id");
        up.ParamByName("usercode") = qx::db::Value(code);
        up.ParamByName("passhash") = qx::db::Value(hash);
        up.ParamByName("id") = qx::db::Value(UserId);
        up.ExecSQL();
        tx.commit();
    } catch (const TStateRefused& e) {
        ErrorText = e.what();
        return false;
    }
    UserCode = code;
    return true;
}

// ---------------------------------------------------------------------------
// Profile

std::string TUser::ProfileFileName() const {
    std::string folder = ProfilePath.empty() ? qx::os::programHomeFolder() : ProfilePath;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "User_" + std::to_string(UserId) + ".prf";
}

void TUser::WriteProfile(std::string_view Section, std::string_view Key, std::string_view Value) const {
    try {
        qx::os::IniFile ini(ProfileFileName());
        ini.WriteString(Section, Key, Value);
        ini.UpdateFile();
    } catch (...) {
        // The profile is a convenience; a failed write is not an error.
    }
}

void TUser::ReadProfileString(std::string_view Section, std::string_view Key, std::string& Value,
                              std::string_view Default) const {
    Value.clear();
    try {
        const std::string file = ProfileFileName();
        if (!std::filesystem::exists(file)) return;
        qx::os::IniFile ini(file);
        Value = ini.ReadString(Section, Key, Default);
    } catch (...) {
        Value.clear();
    }
}
