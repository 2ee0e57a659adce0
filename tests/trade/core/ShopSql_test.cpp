/*
 * Exercises how the shop runs statements and what it knows about column lengths. A failing
 * statement returns false and is written with its error and parameters to log files, which the
 * fixture places in a temporary directory so that they can be read back. Lengths come from the
 * database catalogue and are kept in the global FieldTypeCache under TABLE_FIELD keys, so the
 * later tests inspect that cache as well as the results.
 */
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/qxSQLQuery.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the carriage returns that the log checks compare. A missing file gives an
// empty string, and the content checks then fail.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points both log paths into the temporary directory before a statement can fail, so a test finds
// just its own entries.
class ShopSqlTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        shop->MainErrorLogFile = (dir / "Err.Prt").string();
        shop->ErrorLogFile = (dir / "Err_WS.prt").string();
    }
    qx::test::TempDir dir;
};

TEST_F(ShopSqlTest, AFailingStatementReturnsFalseAndIsLoggedInBothLogs) {
    exec("DELETE FROM Shops");
    EXPECT_TRUE(shop->ExecSQL("INSERT INTO Shops (Id, Name) VALUES (1, 'Первая')"));
    std::string error;
    // The repeated Id 1 makes the insert fail. The error goes to the caller and the logs, and no
    // message box may appear.
    EXPECT_FALSE(shop->ExecSQLWithError("INSERT INTO Shops (Id, Name) VALUES (1, 'Вторая')", error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find("SHOPS"), std::string::npos) << error;
    EXPECT_TRUE(boxes.empty());

    for (const char* name : {"Err.Prt", "Err_WS.prt"}) {
        std::string log = readFile(dir / name);
        EXPECT_TRUE(log.starts_with("******************")) << log;
        EXPECT_NE(log.find("  Ошибка при выполнении Query: " + error), std::string::npos) << log;
        // The statement, then the empty parameter line.
        std::erase(log, '\r');
        // Carriage returns have been removed from the text above, so the line ends can be compared
        // as plain newlines.
        EXPECT_NE(log.find("\nINSERT INTO Shops (Id, Name) VALUES (1, 'Вторая')\n\n"), std::string::npos) << log;
    }
}

TEST_F(ShopSqlTest, ParametersAreLoggedWithSecretsHidden) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(conn);
    exec("DELETE FROM Shops");
    exec("INSERT INTO Shops (Id, Name) VALUES (5, 'Первая')");
    // Id 5 exists already, so the insert fails and its parameters are logged. They are assigned in
    // another order than they appear in the statement, and the log must follow the statement.
    q.SetSQL("insert into Shops (Id, Name, KindCena) values (:IdDoc, :userpass, :Summa)");
    q.ParamByName("userpass") = qx::db::Value("tajna");
    q.ParamByName("Summa") = qx::db::Value(10.5);
    q.ParamByName("IdDoc") = qx::db::Value(5);
    EXPECT_FALSE(shop->ExecQuery(&q));
    const std::string log = readFile(dir / "Err.Prt");
    EXPECT_NE(log.find("\r\t\tПараметр 'IdDoc' : 5\r\t\tПараметр 'userpass' : *****\r\t\tПараметр 'Summa' : 10.5"),
              std::string::npos)
        << log;
    // Searching the whole log also covers the error text and the statement, not just the parameter
    // line.
    EXPECT_EQ(log.find("tajna"), std::string::npos);
}

TEST_F(ShopSqlTest, NothingToRunIsNoSuccessButAnotherClassIsLeftAlone) {
    // The cast selects the overload for a query pointer; a null query counts as failure.
    EXPECT_FALSE(shop->ExecQuery(static_cast<TSQLQuery*>(nullptr)));
    TqxSQLQuery plain;  // a statement part of no query class of the program
    plain.SetSQLConnection(conn);
    plain.SetSQL("delete from NoSuchTable");
    // The table does not exist, so true can come back only if the statement was not sent.
    EXPECT_TRUE(shop->ExecQuery(&plain));
}

TEST_F(ShopSqlTest, FieldLengthsComeFromTheCatalogueOnceATable) {
    // The -1 makes it visible whether a call wrote the length at all.
    int length = -1;
    EXPECT_TRUE(shop->GetFieldLength("users", "usercode", length));
    EXPECT_EQ(length, 20);
    // One question about USERCODE has filled in other columns of the table too. An entry is S with
    // the length for text, N for a number, D for a date and ? for other types.
    EXPECT_EQ(FieldTypeCache->GetString("USERS_USERCODE"), "S;20");
    EXPECT_EQ(FieldTypeCache->GetString("USERS_STATUS"), "N");
    EXPECT_EQ(FieldTypeCache->GetString("USERS_PARAMS"), "?");

    length = -1;
    // A number column and an unknown one both answer false and leave the length untouched.
    EXPECT_FALSE(shop->GetFieldLength("USERS", "STATUS", length));
    EXPECT_FALSE(shop->GetFieldLength("USERS", "NOSUCHFIELD", length));
    EXPECT_EQ(length, -1);
    EXPECT_TRUE(shop->GetFieldLengthByName("EditedRecord.IdMachine", length));
    EXPECT_EQ(length, 100);
    EXPECT_EQ(FieldTypeCache->GetString("EDITEDRECORD_DATELOCK"), "D");

    struct Case {
        const char* name;
        bool found;
        int length;
    };
    // The table name is short and its column contains an underscore, so SL_ORDER_NAME must be
    // split after SL to find the length 33. SL_N is a date and has no text length; _NAME and NAME
    // name no table.
    exec("CREATE TABLE SL (ORDER_NAME VARCHAR(33), N DATE)");
    for (const Case& c : {Case{"SHOPS.NAME", true, 100}, Case{"SHOPS_NAME", true, 100}, Case{"SL_ORDER_NAME", true, 33},
                          Case{"_NAME", false, 0}, Case{"SL_N", false, 0}, Case{"NAME", false, 0}}) {
        int n = 0;
        EXPECT_EQ(shop->GetFieldLengthByName(c.name, n), c.found) << c.name;
        EXPECT_EQ(n, c.length) << c.name;
    }
}

TEST_F(ShopSqlTest, ClearingATableDropsOnlyItsEntries) {
    FieldTypeCache->SetString("SPR_A_CODE", "S;10");
    FieldTypeCache->SetString("SPR_AB_CODE", "S;10");
    FieldTypeCache->SetString("SPR_A_B_CODE", "S;10");
    // Keys are matched by the prefix SPR_A_, including the underscore, so SPR_AB_CODE stays.
    // SPR_A_B_CODE goes as well, because a key does not show where the table name ends.
    shop->ClearFieldLengthCache("Spr_A");
    EXPECT_LT(FieldTypeCache->IndexOfKey("SPR_A_CODE"), 0);
    EXPECT_LT(FieldTypeCache->IndexOfKey("SPR_A_B_CODE"), 0);
    EXPECT_GE(FieldTypeCache->IndexOfKey("SPR_AB_CODE"), 0);
}

TEST_F(ShopSqlTest, SecretParameterNames) {
    // Secret words are found inside longer names and in any of the spellings listed here. Code
    // alone is not enough: CardCode is hidden, UserCode is not.
    for (const char* n : {"UserPass", "SMTPPass", "FTP_PASS", "Pin", "CardCode", "SecretKey"})
        EXPECT_TRUE(IsSecretParamName(n)) << n;
    for (const char* n : {"IdDoc", "Summa", "UserCode", "Name"}) EXPECT_FALSE(IsSecretParamName(n)) << n;
}

} // namespace
