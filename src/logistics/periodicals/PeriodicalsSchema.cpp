#include "logistics/periodicals/PeriodicalsSchema.h"

namespace schema {

namespace {

void addServiceColumns(Table& T) {
    T.columns.push_back({"Status", "INTEGER DEFAULT 0"});
    T.columns.push_back({"IdOwner", "INTEGER"});
    T.columns.push_back({"IdInOwner", "INTEGER"});
    T.columns.push_back({"RecordColor", "VARCHAR(20)"});
    T.columns.push_back({"RecordFont", "VARCHAR(20)"});
}

// What a customer got of an issue's goods items: shipped to the customer
// (the receiving side of posted documents), returned by it (the giving
// side), and sold, the difference. Orders are no movements.
const char* const kMovesByCustomer =
    "CREATE OR ALTER PROCEDURE MAGAZIN_GETMOVESBYCUSTOMER (IdSchedule INTEGER, IdCustomer INTEGER)\n"
    "RETURNS (Idlabel INTEGER, Fullname VARCHAR(200), NUMBERNAME VARCHAR(60), QuantityOut DOUBLE PRECISION,\n"
    "  QuantityReturn DOUBLE PRECISION, QuantitySale DOUBLE PRECISION) AS\n"
    "BEGIN\n"
    "  FOR SELECT l.Id, l.FullName, l.Code FROM Label l WHERE l.IDMGN_SCHEDULE = :IdSchedule ORDER BY l.Id\n"
    "    INTO :Idlabel, :Fullname, :NUMBERNAME DO\n"
    "  BEGIN\n"
    "    SELECT COALESCE(SUM(d.Kol), 0) FROM Doc d JOIN Main m ON m.Id = d.IdDoc\n"
    "      WHERE d.IdLabel = :Idlabel AND m.IdSpr1 = :IdCustomer AND m.Status > 0 AND COALESCE(m.IsInvoice, 0) = 0\n"
    "      INTO :QuantityOut;\n"
    "    SELECT COALESCE(SUM(d.Kol), 0) FROM Doc d JOIN Main m ON m.Id = d.IdDoc\n"
    "      WHERE d.IdLabel = :Idlabel AND m.IdSpr2 = :IdCustomer AND m.Status > 0 AND COALESCE(m.IsInvoice, 0) = 0\n"
    "      INTO :QuantityReturn;\n"
    "    QuantitySale = QuantityOut - QuantityReturn;\n"
    "    SUSPEND;\n"
    "  END\n"
    "END";

// A customer's ordered quantity of an issue; a row whose change is
// restricted is refused.
const char* const kChangeQuantity =
    "CREATE OR ALTER PROCEDURE MAGAZIN_ChangeORDERQUANTITY (IdSchedule INTEGER, IdCustomer INTEGER,\n"
    "  Quantity DOUBLE PRECISION) AS\n"
    "BEGIN\n"
    "  IF (EXISTS (SELECT 1 FROM MAGAZIN_ORDERCLIENTS WHERE IDSCHEDULE = :IdSchedule AND IDCUSTOMER = :IdCustomer\n"
    "      AND COALESCE(ISRESTRICTCHANGE, 0) = 1)) THEN EXCEPTION MAGAZIN_RESTRICTED_CHANGE;\n"
    "  UPDATE MAGAZIN_ORDERCLIENTS SET QUANTITY = :Quantity\n"
    "    WHERE IDSCHEDULE = :IdSchedule AND IDCUSTOMER = :IdCustomer;\n"
    "END";

} // namespace

Unit periodicalsSchema() {
    Unit u;
    u.name = "periodicals";
    Table schedule{"MAGAZIN_SCHEDULE",
                   {{"Id", "INTEGER NOT NULL"},
                    {"FULLNAME", "VARCHAR(200)"},
                    {"PERCENTRETURN", "NUMERIC(15,4) DEFAULT 0"},
                    {"ISCHECKED", "INTEGER DEFAULT 0"},
                    {"DateDelivery", "DATE"},
                    {"DATERETURN", "DATE"}},
                   "Id"};
    addServiceColumns(schedule);
    Table orders{"MAGAZIN_ORDERCLIENTS",
                 {{"Id", "INTEGER NOT NULL"},
                  {"IDSCHEDULE", "INTEGER"},
                  {"IDCUSTOMER", "INTEGER"},
                  {"IDSUBJECT", "INTEGER"},
                  {"QUANTITY", "DOUBLE PRECISION DEFAULT 0"},
                  {"QUANTITYRESERVE", "DOUBLE PRECISION DEFAULT 0"},
                  {"PRIORITY", "INTEGER DEFAULT 0"},
                  {"ISRESTRICTCHANGE", "INTEGER DEFAULT 0"}},
                 "Id"};
    addServiceColumns(orders);
    u.tables = {schedule, orders, {"Label", {{"IDMGN_SCHEDULE", "INTEGER"}}, ""}};
    for (const char* t : {"MAGAZIN_SCHEDULE", "MAGAZIN_ORDERCLIENTS"}) u.generators.push_back({t, t});
    u.indexes.push_back({"MAGAZIN_ORDERCLIENTS_Issue", "MAGAZIN_ORDERCLIENTS", "IDSCHEDULE, IDCUSTOMER", false});
    u.indexes.push_back({"Label_MgnSchedule", "Label", "IDMGN_SCHEDULE", false});
    u.objects.push_back({"exception", "MAGAZIN_RESTRICTED_CHANGE",
                         "CREATE EXCEPTION MAGAZIN_RESTRICTED_CHANGE 'Изменение количества заказа запрещено'"});
    u.objects.push_back({"procedure", "MAGAZIN_GETMOVESBYCUSTOMER", kMovesByCustomer});
    u.objects.push_back({"procedure", "MAGAZIN_CHANGEORDERQUANTITY", kChangeQuantity});
    return u;
}

} // namespace schema
