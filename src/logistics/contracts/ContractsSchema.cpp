#include "logistics/contracts/ContractsSchema.h"

#include <string>

namespace schema {

namespace {

// The service columns every user-defined table has.
void addServiceColumns(Table& T) {
    T.columns.push_back({"Status", "INTEGER DEFAULT 0"});
    T.columns.push_back({"IdOwner", "INTEGER"});
    T.columns.push_back({"IdInOwner", "INTEGER"});
    T.columns.push_back({"RecordColor", "VARCHAR(20)"});
    T.columns.push_back({"RecordFont", "VARCHAR(20)"});
}

// Activating an appendix (Mode 1) puts its goods and prices into the
// contract's rows: a goods item has one row per contract, the appendix
// activated last giving its price. Deactivating (Mode 0) takes the
// appendix's rows out and gives the goods back the price of the newest
// other active appendix that lists them. An appendix of another contract,
// or of none, is refused, so a wrong call changes nothing.
const char* const kChangeStatusProcedure =
    "CREATE OR ALTER PROCEDURE CHANGESTATUSCONTRACTSAPP (IdContract INTEGER, IdApp INTEGER, Mode INTEGER) AS\n"
    "DECLARE VARIABLE IdApp2 INTEGER;\n"
    "DECLARE VARIABLE IdLabel INTEGER;\n"
    "DECLARE VARIABLE BarCode VARCHAR(50);\n"
    "DECLARE VARIABLE Cena NUMERIC(15,4);\n"
    "DECLARE VARIABLE IdRow INTEGER;\n"
    "BEGIN\n"
    "  IF (NOT EXISTS (SELECT 1 FROM ContractsApp a JOIN Contracts c ON c.Id = a.IdContract\n"
    "      WHERE a.Id = :IdApp AND a.IdContract = :IdContract)) THEN\n"
    "    EXCEPTION CONTRACTSAPP_NOT_OF_CONTRACT;\n"
    "  IF (Mode = 1) THEN BEGIN\n"
    "    DELETE FROM ContractsRow WHERE IdContract = :IdContract AND (IdContractsApp = :IdApp OR IdLabel IN\n"
    "      (SELECT IdLabel FROM ContractsAppRow WHERE IdContractsApp = :IdApp));\n"
    "    FOR SELECT IdLabel, BarCode, Cena FROM ContractsAppRow\n"
    "      WHERE IdContractsApp = :IdApp AND IdLabel > 0 ORDER BY Id\n"
    "      INTO :IdLabel, :BarCode, :Cena DO\n"
    "    BEGIN\n"
    "      IF (NOT EXISTS (SELECT 1 FROM ContractsRow WHERE IdContract = :IdContract AND IdLabel = :IdLabel)) THEN\n"
    "      BEGIN\n"
    "        EXECUTE STATEMENT 'SELECT GEN_ID(CONTRACTSROW, 1) FROM RDB$DATABASE' INTO :IdRow;\n"
    "        INSERT INTO ContractsRow (Id, IdContract, IdContractsApp, IdLabel, BarCode, Cena)\n"
    "          VALUES (:IdRow, :IdContract, :IdApp, :IdLabel, :BarCode, :Cena);\n"
    "      END\n"
    "    END\n"
    "  END ELSE BEGIN\n"
    "    DELETE FROM ContractsRow WHERE IdContract = :IdContract AND IdContractsApp = :IdApp;\n"
    "    FOR SELECT r.IdContractsApp, r.IdLabel, r.BarCode, r.Cena FROM ContractsAppRow r\n"
    "      JOIN ContractsApp a ON a.Id = r.IdContractsApp\n"
    "      WHERE a.IdContract = :IdContract AND a.Status = 1 AND a.Id <> :IdApp AND r.IdLabel > 0\n"
    "      ORDER BY a.DateDoc DESC, a.Id DESC, r.Id\n"
    "      INTO :IdApp2, :IdLabel, :BarCode, :Cena DO\n"
    "    BEGIN\n"
    "      IF (NOT EXISTS (SELECT 1 FROM ContractsRow WHERE IdContract = :IdContract AND IdLabel = :IdLabel)) THEN\n"
    "      BEGIN\n"
    "        EXECUTE STATEMENT 'SELECT GEN_ID(CONTRACTSROW, 1) FROM RDB$DATABASE' INTO :IdRow;\n"
    "        INSERT INTO ContractsRow (Id, IdContract, IdContractsApp, IdLabel, BarCode, Cena)\n"
    "          VALUES (:IdRow, :IdContract, :IdApp2, :IdLabel, :BarCode, :Cena);\n"
    "      END\n"
    "    END\n"
    "  END\n"
    "END";

} // namespace

Unit contractsSchema() {
    Unit u;
    u.name = "contracts";
    // The kinds' table is made with the logistics' objects; its fields.
    Table kinds{"ContractsVid",
                {{"Id", "INTEGER NOT NULL"},
                 {"Name", "VARCHAR(100)"},
                 {"TypeOperList", "VARCHAR(250)"},
                 {"AnalitNote", "VARCHAR(40)"},
                 {"IsAppCenaInput", "INTEGER DEFAULT 0"}},
                "Id"};
    addServiceColumns(kinds);
    Table contracts{"Contracts",
                    {{"Id", "INTEGER NOT NULL"},
                     {"NDoc", "VARCHAR(10)"},
                     {"DateDoc", "DATE"},
                     {"IdFirm", "INTEGER"},
                     {"IdContractsVid", "INTEGER"},
                     {"IdTypeOper", "INTEGER"},
                     {"IdSpr", "INTEGER"}},
                    "Id"};
    addServiceColumns(contracts);
    Table apps{"ContractsApp",
               {{"Id", "INTEGER NOT NULL"},
                {"IdContract", "INTEGER"},
                {"NDoc", "VARCHAR(10)"},
                {"DateDoc", "DATE"},
                {"Prim", "VARCHAR(80)"},
                {"Note", "BLOB SUB_TYPE 1"}},
               "Id"};
    addServiceColumns(apps);
    Table appRows{"ContractsAppRow",
                  {{"Id", "INTEGER NOT NULL"},
                   {"IdContractsApp", "INTEGER"},
                   {"IdLabel", "INTEGER"},
                   {"BarCode", "VARCHAR(50)"},
                   {"Cena", "NUMERIC(15,4) DEFAULT 0"}},
                  "Id"};
    addServiceColumns(appRows);
    Table rows{"ContractsRow",
               {{"Id", "INTEGER NOT NULL"},
                {"IdContract", "INTEGER"},
                {"IdContractsApp", "INTEGER"},
                {"IdLabel", "INTEGER"},
                {"BarCode", "VARCHAR(50)"},
                {"Cena", "NUMERIC(15,4) DEFAULT 0"}},
               "Id"};
    u.tables = {kinds, contracts, apps, appRows, rows};
    for (const char* t : {"Contracts", "ContractsApp", "ContractsAppRow", "ContractsRow"}) u.generators.push_back({t, t});
    u.indexes.push_back({"Contracts_Spr", "Contracts", "IdSpr", false});
    u.indexes.push_back({"ContractsApp_Contract", "ContractsApp", "IdContract", false});
    u.indexes.push_back({"ContractsAppRow_App", "ContractsAppRow", "IdContractsApp", false});
    u.indexes.push_back({"ContractsRow_Contract", "ContractsRow", "IdContract, IdLabel", false});
    u.objects.push_back({"exception", "CONTRACTSAPP_NOT_OF_CONTRACT",
                         "CREATE EXCEPTION CONTRACTSAPP_NOT_OF_CONTRACT 'Приложение не относится к договору'"});
    u.objects.push_back({"procedure", "CHANGESTATUSCONTRACTSAPP", kChangeStatusProcedure});
    return u;
}

} // namespace schema
