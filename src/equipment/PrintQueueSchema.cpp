#include "equipment/PrintQueueSchema.h"

#include "core/data/qxSqlConnection.h"
#include "trade/core/Shop.h"

namespace schema {

namespace {

void addReferenceColumns(Table& t) {
    // The service columns every reference table of the program has.
    t.columns.push_back({"RecordColor", "VARCHAR(20)"});
    t.columns.push_back({"RecordFont", "VARCHAR(20)"});
}

} // namespace

Unit printQueueSchema() {
    Unit u;
    u.name = "equipment";
    Table models{"RESTAURANT_PRINTERMODELS",
                 {{"Id", "INTEGER NOT NULL"},
                  {"Name", "VARCHAR(100)"},
                  {"ISFRREGISTRATOR", "INTEGER DEFAULT 0"},
                  {"KINDFRREGISTRATOR", "INTEGER DEFAULT 0"},
                  {"NumColumns", "INTEGER DEFAULT 0"},
                  {"CommandNormalFont", "INTEGER"},
                  {"CommandBoldFont", "INTEGER"},
                  {"CommandBigFont", "INTEGER"},
                  {"CommandSmallFont", "INTEGER"},
                  {"CommandBeep", "INTEGER"},
                  {"NUMCODEPAGE", "INTEGER"},
                  {"Status", "INTEGER DEFAULT 0"}},
                 "Id"};
    addReferenceColumns(models);
    u.tables.push_back(models);
    Table printers{"RESTAURANT_PRINTERS",
                   {{"Id", "INTEGER NOT NULL"},
                    {"Name", "VARCHAR(100)"},
                    {"IdStation", "INTEGER"},
                    {"Status", "INTEGER DEFAULT 0"},
                    {"KINDINTERFACE", "INTEGER DEFAULT 0"},
                    {"PORT", "INTEGER DEFAULT 1"},
                    {"BAUDRATE", "INTEGER DEFAULT 3"},
                    {"ADDRESS", "VARCHAR(50)"},
                    {"IDModel", "INTEGER"},
                    {"IsNotBeep", "INTEGER DEFAULT 0"},
                    {"IsBellorDrawer", "INTEGER DEFAULT 0"},
                    {"IsVirtual", "INTEGER DEFAULT 0"},
                    {"AdminPass", "VARCHAR(200)"}},
                   "Id"};
    addReferenceColumns(printers);
    u.tables.push_back(printers);
    Table queue{"RESTAURANT_PRINTQUEUE",
                {{"Id", "INTEGER NOT NULL"},
                 {"IdPrinter", "INTEGER"},
                 {"IdMain", "INTEGER"},
                 {"IdUser", "INTEGER"},
                 {"DateBegin", "TIMESTAMP"},
                 {"DateEnd", "TIMESTAMP"},
                 {"Status", "INTEGER DEFAULT 0"},
                 {"SummaKKM", "NUMERIC(15,2)"},
                 {"SummaMoney", "NUMERIC(15,2)"},
                 {"KindCheck", "INTEGER DEFAULT 1"},
                 {"IdDepartment", "INTEGER DEFAULT 1"}},
                "Id"};
    addReferenceColumns(queue);
    u.tables.push_back(queue);
    u.tables.push_back({"RESTAURANT_PRINTQUEUEITEMS",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdPrintQueue", "INTEGER NOT NULL"},
                         {"Command", "INTEGER"},
                         {"Line", "VARCHAR(100)"}},
                        "Id"});
    u.tables.push_back({"RESTAURANT_PRINTQUEUELOGS",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"DateAction", "TIMESTAMP"},
                         {"IdPrinter", "INTEGER"},
                         {"PORT", "INTEGER"},
                         {"IdStation", "INTEGER"},
                         {"MESSAGE", "VARCHAR(250)"},
                         {"RecordColor", "VARCHAR(20)"}},
                        "Id"});
    // The standard models: the fiscal path of the job printer tells them
    // apart by id.
    struct ModelRow {
        int id;
        const char* name;
        int fiscal;
        int columns;
        int codePage;
    };
    static const ModelRow rows[] = {
        {1, "Citizen CT-S300/310", 0, 48, 17},
        {2, "Posiflex Aura 7000II/7700", 0, 42, 17},
        {3, "Штрих Мини ФР-К", 1, 50, 17},
        {4, "ШТРИХ-ФР-К", 1, 36, 17},
        {5, "ШТРИХ-М-ФР-К", 1, 48, 17},
        {6, "Феликс РК", 1, 34, 17},
        {7, "FPrint 02K", 1, 34, 17},
        {8, "FPrint 03K", 1, 34, 17},
        {9, "FPrint 88K", 1, 34, 17},
        {10, "FPrint 5200K", 1, 36, 17},
        {11, "Axiohm A794", 0, 44, 7},
        {12, "ИСКРА ПРИМ-08TK через драйвер Атол", 1, 40, 17},
        {13, "ИСКРА ПРИМ-88TK через драйвер Атол", 1, 40, 17},
        {14, "ИСКРА ПРИМ-07K через драйвер Атол", 1, 40, 17},
        {15, "Чековый принтер 42 символа в строке", 0, 42, 17},
    };
    for (const ModelRow& r : rows) {
        const std::string id = std::to_string(r.id);
        u.seeds.push_back({"printer model " + id, "SELECT COUNT(*) FROM RESTAURANT_PRINTERMODELS WHERE Id = " + id,
                           "INSERT INTO RESTAURANT_PRINTERMODELS (Id, Name, ISFRREGISTRATOR, KINDFRREGISTRATOR, "
                           "NumColumns, CommandNormalFont, CommandBoldFont, CommandBigFont, CommandSmallFont, "
                           "CommandBeep, NUMCODEPAGE, Status) VALUES (" +
                               id + ", '" + r.name + "', " + std::to_string(r.fiscal) + ", 0, " +
                               std::to_string(r.columns) + ", 64, 74, 57, 65, 112, " + std::to_string(r.codePage) +
                               ", 0)"});
    }
    u.generators.push_back({"RESTAURANT_PRINTERMODELS", "RESTAURANT_PRINTERMODELS"});
    u.generators.push_back({"RESTAURANT_PRINTERS", "RESTAURANT_PRINTERS"});
    u.generators.push_back({"RESTAURANT_PRINTQUEUE", "RESTAURANT_PRINTQUEUE"});
    u.generators.push_back({"RESTAURANT_PRINTQUEUEITEMS", "RESTAURANT_PRINTQUEUEITEMS"});
    u.generators.push_back({"RESTAURANT_PRINTQUEUELOGS", "RESTAURANT_PRINTQUEUELOGS"});
    u.indexes.push_back({"RST_PQItems", "RESTAURANT_PRINTQUEUEITEMS", "IdPrintQueue", false});
    u.indexes.push_back({"RST_PQPrinter", "RESTAURANT_PRINTQUEUE", "IdPrinter", false});
    u.indexes.push_back({"RST_PRINTERSSTATION", "RESTAURANT_PRINTERS", "IdStation", false});
    return u;
}

} // namespace schema

void CreatePrintQueueTables(qx::db::Attachment& Attachment) { schema::ensureSchema(Attachment, {schema::printQueueSchema()}); }

void CreatePrintQueueSpr(TShop& Shop) {
    TqxSqlConnection* conn = FindConnection(Shop.DatabaseName());
    if (!conn) throw std::runtime_error("Нет соединения с базой данных " + Shop.DatabaseName());
    CreatePrintQueueTables(conn->Attachment());
}

bool HasPrintQueueTables(qx::db::Attachment& Attachment) {
    qx::db::Transaction tx(Attachment);
    qx::db::Statement st(Attachment,
                         "select count(*) from rdb$relations r where r.rdb$relation_name = 'RESTAURANT_PRINTQUEUEITEMS'");
    qx::db::Cursor c = st.open(tx);
    return c.next() && c[0].asInt64() > 0;
}
