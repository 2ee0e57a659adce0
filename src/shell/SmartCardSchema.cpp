#include "shell/SmartCardSchema.h"

namespace schema {

namespace {

// Every cipher goes through QX_CIPHER, which calls the module's function
// dynamically: the procedures compile without the module, and a server
// without it gives one clear error instead of an engine message. A key that
// is not 32 hexadecimal digits or a block that is not 16 gives NULL. The
// dynamic call runs with QX_CIPHER's own privileges, so the module's
// function need not be granted to the users.
const char* kCipherBody = R"( QX_CIPHER (KeyHex VARCHAR(40), DataHex VARCHAR(40), Encrypt INTEGER)
RETURNS VARCHAR(16)
AS
DECLARE R VARCHAR(16);
BEGIN
  IF (CHAR_LENGTH(KeyHex) IS DISTINCT FROM 32 OR CHAR_LENGTH(DataHex) IS DISTINCT FROM 16) THEN RETURN NULL;
  BEGIN
    EXECUTE STATEMENT ('SELECT QX_DES3(?, ?, ?) FROM rdb$database') (:KeyHex, :DataHex, :Encrypt)
      WITH CALLER PRIVILEGES INTO :R;
    WHEN ANY DO EXCEPTION QX_CARD_MODULE;
  END
  RETURN R;
END)";

// Both halves of a 32-digit key enciphered under another key.
const char* kCipherKey = R"(CREATE FUNCTION QX_CIPHER_KEY (KeyHex VARCHAR(40), Data32 VARCHAR(40))
RETURNS VARCHAR(32)
AS
BEGIN
  RETURN QX_CIPHER(KeyHex, SUBSTRING(Data32 FROM 1 FOR 16), 1) || QX_CIPHER(KeyHex, SUBSTRING(Data32 FROM 17 FOR 16), 1);
END)";

// Mutual authentication with a card (ACOS scheme as the cards are burnt):
// step 1 takes the card's random and gives it enciphered under the card
// key, with a terminal random from the system's random source; step 2
// takes the card's answer, which must be the terminal random enciphered
// under the card's terminal key (the terminal key halves enciphered under
// the card's identifier). The challenge is kept per attachment in a table
// only the two login procedures may touch (a context variable could be set
// by any attachment to a recorded challenge, and a recorded answer replayed),
// serves one answer only and is dropped after ten minutes.
const char* kSysLoginBody = R"( PROCEDURE SYS_LOGIN (KeyText VARCHAR(40), DataText VARCHAR(40), Step INTEGER)
RETURNS (A1 VARCHAR(40), A2 VARCHAR(40))
AS
DECLARE K VARCHAR(40);
DECLARE R VARCHAR(40);
DECLARE CK VARCHAR(32);
DECLARE TK VARCHAR(32);
DECLARE U VARCHAR(36);
BEGIN
  SELECT FIRST 1 CardKey, TermKey FROM SmartCardKeys ORDER BY Id INTO :CK, :TK;
  IF (Step = 1) THEN
  BEGIN
    DELETE FROM SmartCardChallenge WHERE (ConnId = CURRENT_CONNECTION AND Kind = 1)
      OR Made < DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP);
    K = UPPER(TRIM(KeyText));
    IF (CHAR_LENGTH(K) <> 32 OR CK IS NULL OR TK IS NULL) THEN EXIT;
    IF (NOT EXISTS (SELECT 1 FROM Users WHERE UPPER(UserGUID) = :K AND COALESCE(IsGroup, 0) = 0)) THEN EXIT;
    A1 = QX_CIPHER(CK, UPPER(TRIM(DataText)), 1);
    IF (A1 IS NULL) THEN EXIT;
    U = UUID_TO_CHAR(GEN_UUID());
    A2 = SUBSTRING(U FROM 1 FOR 8) || SUBSTRING(U FROM 25 FOR 8);
    INSERT INTO SmartCardChallenge (ConnId, Kind, CardUser, Challenge, Made)
      VALUES (CURRENT_CONNECTION, 1, :K, :A2, CURRENT_TIMESTAMP);
    SUSPEND;
  END
  ELSE IF (Step = 2) THEN
  BEGIN
    SELECT CardUser, Challenge FROM SmartCardChallenge WHERE ConnId = CURRENT_CONNECTION AND Kind = 1
      INTO :K, :R;
    DELETE FROM SmartCardChallenge WHERE ConnId = CURRENT_CONNECTION AND Kind = 1;
    A1 = 'No';
    A2 = '';
    IF (K IS NOT NULL AND R IS NOT NULL AND TK IS NOT NULL) THEN
      IF (UPPER(TRIM(DataText)) = QX_CIPHER(QX_CIPHER_KEY(K, TK), R, 1)) THEN A1 = 'Yes';
    SUSPEND;
  END
END)";

// The administrator's card is burnt like a personal card whose identifier
// is the administrator key; after its authentication step 2 gives its
// application code 1.
const char* kSysAdminLoginBody = R"( PROCEDURE SYS_ADMIN_LOGIN (Step INTEGER, DataText VARCHAR(40))
RETURNS (A1 VARCHAR(40), A2 VARCHAR(40))
AS
DECLARE R VARCHAR(40);
DECLARE AK VARCHAR(32);
DECLARE CK VARCHAR(32);
DECLARE TK VARCHAR(32);
DECLARE AC VARCHAR(16);
DECLARE U VARCHAR(36);
BEGIN
  SELECT FIRST 1 AdminKey, CardKey, TermKey, AdminCode FROM SmartCardKeys ORDER BY Id INTO :AK, :CK, :TK, :AC;
  IF (Step = 1) THEN
  BEGIN
    DELETE FROM SmartCardChallenge WHERE (ConnId = CURRENT_CONNECTION AND Kind = 2)
      OR Made < DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP);
    IF (AK IS NULL OR CK IS NULL OR TK IS NULL OR AC IS NULL) THEN EXIT;
    A1 = QX_CIPHER(CK, UPPER(TRIM(DataText)), 1);
    IF (A1 IS NULL) THEN EXIT;
    U = UUID_TO_CHAR(GEN_UUID());
    A2 = SUBSTRING(U FROM 1 FOR 8) || SUBSTRING(U FROM 25 FOR 8);
    INSERT INTO SmartCardChallenge (ConnId, Kind, Challenge, Made)
      VALUES (CURRENT_CONNECTION, 2, :A2, CURRENT_TIMESTAMP);
    SUSPEND;
  END
  ELSE IF (Step = 2) THEN
  BEGIN
    SELECT Challenge FROM SmartCardChallenge WHERE ConnId = CURRENT_CONNECTION AND Kind = 2 INTO :R;
    DELETE FROM SmartCardChallenge WHERE ConnId = CURRENT_CONNECTION AND Kind = 2;
    IF (R IS NULL OR AK IS NULL OR TK IS NULL) THEN EXIT;
    IF (UPPER(TRIM(DataText)) IS DISTINCT FROM QX_CIPHER(QX_CIPHER_KEY(AK, TK), R, 1)) THEN EXIT;
    A1 = AC;
    A2 = '';
    SUSPEND;
  END
END)";

// What the card administration gets: the database's secrets enciphered
// under the administrator key (which only the administrator's card holds).
std::string adminFunction(const std::string& name, const std::string& value) {
    return "CREATE FUNCTION " + name +
           " (Template VARCHAR(40)) RETURNS VARCHAR(40) AS DECLARE AK VARCHAR(32); DECLARE V VARCHAR(32); BEGIN "
           "SELECT FIRST 1 AdminKey, " +
           value + " FROM SmartCardKeys ORDER BY Id INTO :AK, :V; RETURN " +
           (value == "IssuerCode" ? "QX_CIPHER(AK, V, 1)" : "QX_CIPHER_KEY(AK, V)") + "; END";
}

// ---- privileges ----
//
// The keys and the ciphers are the login procedures' alone: a database
// user that is not the owner may run sys_login and sys_admin_login, but
// can neither read SmartCardKeys nor call the ciphers (with them the card
// step could be answered by SQL without a card). The card administration's
// functions (udf_XGet...) are the owner's: nobody else is granted them.

// The keys' functions: the ciphers and the card administration's.
constexpr const char* kOwnerFunctions[] = {"QX_DES3",         "QX_CIPHER",       "QX_CIPHER_KEY",
                                           "UDF_XGETIC",      "UDF_XGETTERMKEY", "UDF_XGETCARDKEY",
                                           "UDF_XGETCHECKSTRINGDES"};

std::string quoted(const std::string& Name) { return "'" + Name + "'"; }

// Whether Grantee (of the catalogue's user type: 5 procedure, 8 user,
// 15 function) holds Privilege ("S" select, "X" execute, "G" usage) on Object.
std::string holds(const std::string& Grantee, int GranteeType, const std::string& Object, const char* Privilege) {
    return "EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = " + quoted(Grantee) +
           " AND RDB$USER_TYPE = " + std::to_string(GranteeType) + " AND RDB$RELATION_NAME = " + quoted(Object) +
           " AND RDB$PRIVILEGE = '" + Privilege + "')";
}

std::string procedureExists(const std::string& Name) {
    return "EXISTS (SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = " + quoted(Name) + ")";
}

std::string functionExists(const std::string& Name) {
    return "EXISTS (SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = " + quoted(Name) + ")";
}

// A statement that runs while Needed holds (a seed runs while its probe
// counts 0): so each grant or revoke is made once, and a later run that
// finds it in place changes nothing.
// The statement is also the step's name in the schema report.
Seed whileNeeded(const std::string& Needed, std::string Statement, std::string Description = {}) {
    if (Description.empty()) Description = Statement;
    return {std::move(Description), "SELECT CASE WHEN " + Needed + " THEN 0 ELSE 1 END FROM RDB$DATABASE",
            std::move(Statement)};
}

void addPrivileges(Unit& u) {
    // Databases made before the cipher ran its dynamic call with its own
    // privileges get the new body.
    u.seeds.push_back(whileNeeded(
        "NOT EXISTS (SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'QX_CIPHER' AND RDB$FUNCTION_SOURCE "
        "CONTAINING 'CALLER PRIVILEGES')",
        std::string("ALTER FUNCTION") + kCipherBody, "ALTER FUNCTION QX_CIPHER"));

    // Nothing of the keys for everybody, even where an administrator granted it.
    u.seeds.push_back(whileNeeded("EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'PUBLIC' AND "
                                  "RDB$RELATION_NAME = 'SMARTCARDKEYS')",
                                  "REVOKE ALL ON SmartCardKeys FROM PUBLIC"));
    for (const char* f : kOwnerFunctions)
        u.seeds.push_back(whileNeeded(holds("PUBLIC", 8, f, "X"),
                                      std::string("REVOKE EXECUTE ON FUNCTION ") + f + " FROM PUBLIC"));

    // The cipher chain: QX_CIPHER_KEY calls QX_CIPHER, which calls the module
    // (and names the exception of a server without it).
    u.seeds.push_back(whileNeeded("NOT " + holds("QX_CIPHER", 15, "QX_CARD_MODULE", "G"),
                                  "GRANT USAGE ON EXCEPTION QX_CARD_MODULE TO FUNCTION QX_CIPHER"));
    u.seeds.push_back(whileNeeded(functionExists("QX_DES3") + " AND NOT " + holds("QX_CIPHER", 15, "QX_DES3", "X"),
                                  "GRANT EXECUTE ON FUNCTION QX_DES3 TO FUNCTION QX_CIPHER"));
    u.seeds.push_back(whileNeeded("NOT " + holds("QX_CIPHER_KEY", 15, "QX_CIPHER", "X"),
                                  "GRANT EXECUTE ON FUNCTION QX_CIPHER TO FUNCTION QX_CIPHER_KEY"));

    // Databases made while the challenge was kept in the attachment's context
    // get the login procedures that keep it in the table.
    for (const auto& [name, body] : {std::pair<std::string, const char*>{"SYS_LOGIN", kSysLoginBody},
                                     std::pair<std::string, const char*>{"SYS_ADMIN_LOGIN", kSysAdminLoginBody}})
        u.seeds.push_back(whileNeeded("EXISTS (SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = " + quoted(name) +
                                          " AND RDB$PROCEDURE_SOURCE CONTAINING 'USER_SESSION')",
                                      std::string("ALTER") + body, "ALTER PROCEDURE " + name));
    u.seeds.push_back(whileNeeded("EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'PUBLIC' AND "
                                  "RDB$RELATION_NAME = 'SMARTCARDCHALLENGE')",
                                  "REVOKE ALL ON SmartCardChallenge FROM PUBLIC"));

    // The login procedures (sys_login is made once the keys are stored).
    for (const std::string p : {"SYS_LOGIN", "SYS_ADMIN_LOGIN"}) {
        const std::string there = procedureExists(p) + " AND NOT ";
        for (const char* right : {"SELECT", "INSERT", "DELETE"}) {
            const char letter[] = {right[0], '\0'};  // the catalogue's S, I, D
            u.seeds.push_back(whileNeeded(there + holds(p, 5, "SMARTCARDCHALLENGE", letter),
                                          std::string("GRANT ") + right + " ON SmartCardChallenge TO PROCEDURE " + p));
        }
        u.seeds.push_back(whileNeeded(there + holds(p, 5, "SMARTCARDKEYS", "S"),
                                      "GRANT SELECT ON SmartCardKeys TO PROCEDURE " + p));
        for (const char* f : {"QX_CIPHER", "QX_CIPHER_KEY"})
            u.seeds.push_back(whileNeeded(there + holds(p, 5, f, "X"),
                                          std::string("GRANT EXECUTE ON FUNCTION ") + f + " TO PROCEDURE " + p));
        u.seeds.push_back(whileNeeded(there + holds("PUBLIC", 8, p, "X"),
                                      "GRANT EXECUTE ON PROCEDURE " + p + " TO PUBLIC"));
    }
    u.seeds.push_back(whileNeeded(procedureExists("SYS_LOGIN") + " AND NOT " + holds("SYS_LOGIN", 5, "USERS", "S"),
                                  "GRANT SELECT ON Users TO PROCEDURE SYS_LOGIN"));
}

} // namespace

const std::vector<std::string>& smartCardOwnerObjects() {
    static const std::vector<std::string> objects = [] {
        std::vector<std::string> v{"SMARTCARDKEYS", "SMARTCARDCHALLENGE"};
        v.insert(v.end(), std::begin(kOwnerFunctions), std::end(kOwnerFunctions));
        return v;
    }();
    return objects;
}

Unit smartCardSchema() {
    Unit u;
    u.name = "smart cards";
    // The keys of the database's cards, hexadecimal: the administrator key
    // (32 digits, on the administrator's card), the card key and the terminal
    // key (32 each, the terminal key is derived per card), the issuer code
    // (16) and the administrator card's application code 1 (16). One row;
    // storing it switches the card step of the login on at the next start.
    u.tables.push_back({"SmartCardKeys",
                        {{"Id", "INTEGER NOT NULL"},
                         {"AdminKey", "VARCHAR(32)"},
                         {"CardKey", "VARCHAR(32)"},
                         {"TermKey", "VARCHAR(32)"},
                         {"IssuerCode", "VARCHAR(16)"},
                         {"AdminCode", "VARCHAR(16)"}},
                        "Id"});
    // The challenge of a card login between its two steps, per attachment and
    // kind (1 a personal card, 2 the administrator's).
    u.tables.push_back({"SmartCardChallenge",
                        {{"ConnId", "DOUBLE PRECISION NOT NULL"},  // the dialect has no 64-bit integer
                         {"Kind", "SMALLINT NOT NULL"},
                         {"CardUser", "VARCHAR(40)"},
                         {"Challenge", "VARCHAR(40)"},
                         {"Made", "TIMESTAMP"}},
                        "ConnId, Kind"});
    u.objects.push_back({"exception", "QX_CARD_MODULE",
                         "CREATE EXCEPTION QX_CARD_MODULE 'Модуль шифрования смарт-карт (quaxel_udr) не установлен "
                         "на сервере базы данных'"});
    u.objects.push_back({"function", "QX_DES3",
                         "CREATE FUNCTION QX_DES3 (KeyHex VARCHAR(32), DataHex VARCHAR(16), Encrypt INTEGER) "
                         "RETURNS VARCHAR(16) EXTERNAL NAME 'quaxel_udr!des3' ENGINE UDR",
                         {},
                         true});
    u.objects.push_back({"function", "QX_CIPHER", std::string("CREATE FUNCTION") + kCipherBody});
    u.objects.push_back({"function", "QX_CIPHER_KEY", kCipherKey});
    u.objects.push_back({"procedure", "SYS_ADMIN_LOGIN", std::string("CREATE") + kSysAdminLoginBody});
    u.objects.push_back({"function", "UDF_XGETIC", adminFunction("udf_XGetIC", "IssuerCode")});
    u.objects.push_back({"function", "UDF_XGETTERMKEY", adminFunction("udf_XGetTermKey", "TermKey")});
    u.objects.push_back({"function", "UDF_XGETCARDKEY", adminFunction("udf_XGetCardKey", "CardKey")});
    u.objects.push_back(
        {"function", "UDF_XGETCHECKSTRINGDES",
         "CREATE FUNCTION udf_XGetCheckStringDES (CheckString VARCHAR(40)) RETURNS VARCHAR(40) AS "
         "DECLARE AK VARCHAR(32); BEGIN SELECT FIRST 1 AdminKey FROM SmartCardKeys ORDER BY Id INTO :AK; "
         "RETURN QX_CIPHER(AK, UPPER(TRIM(CheckString)), 1); END"});
    u.objects.push_back({"procedure", "SYS_LOGIN", std::string("CREATE") + kSysLoginBody,
                         "SELECT COUNT(*) FROM SmartCardKeys WHERE CardKey IS NOT NULL AND TermKey IS NOT NULL"});
    addPrivileges(u);
    return u;
}

} // namespace schema
