#include "logistics/LogisticsSchema.h"

#include "logistics/StoreHouseSpr.h"

#include <string>
#include <utility>
#include <vector>

namespace schema {

namespace {

// The generators are made after the procedures, so the procedures draw
// ids through statements resolved when they run.
// The list of document ids ('12,15') walked one id at a time; the body
// sees IdDoc.
constexpr const char* kWalkList =
    "  s = COALESCE(ListIdDoc, '') || ',';\n"
    "  WHILE (CHAR_LENGTH(s) > 0) DO BEGIN\n"
    "    p = POSITION(',' IN s);\n"
    "    IdDoc = NULL;\n"
    "    IF (p > 1) THEN IdDoc = CAST(TRIM(SUBSTRING(s FROM 1 FOR p - 1)) AS INTEGER);\n"
    "    s = SUBSTRING(s FROM p + 1);\n";

// The head of a procedure that walks a list of documents: its parameters,
// its variables (the document's made record in Made) and the walk, whose
// body sees IdDoc.
std::string listProcedureHead(const char* Name, const char* Made, const char* MoreVariables = "",
                              const char* Prologue = "") {
    return std::string("CREATE OR ALTER PROCEDURE ") + Name +
           " (IdMoves INTEGER, IdType INTEGER, ListIdDoc VARCHAR(8000))\n"
           "RETURNS (CountDoc INTEGER) AS\n" + MoreVariables +
           "DECLARE VARIABLE s VARCHAR(8010);\n"
           "DECLARE VARIABLE p INTEGER;\n"
           "DECLARE VARIABLE IdDoc INTEGER;\n"
           "DECLARE VARIABLE " + Made + " INTEGER;\n"
           "DECLARE VARIABLE IdRow INTEGER;\n"
           "DECLARE VARIABLE IdLabel INTEGER;\n"
           "DECLARE VARIABLE IdSection INTEGER;\n"
           "DECLARE VARIABLE Q DOUBLE PRECISION;\n"
           "DECLARE VARIABLE Cena DOUBLE PRECISION;\n"
           "DECLARE VARIABLE NDoc VARCHAR(20);\n"
           "DECLARE VARIABLE IdTypeOper INTEGER;\n"
           "DECLARE VARIABLE IdRowNew INTEGER;\n"
           "BEGIN\n"
           "  CountDoc = 0;\n" + Prologue + kWalkList;
}

// Picking orders from customer orders: one picking order per posted order
// with what its rows have still open, less what unfinished picking orders
// already hold of them.
const std::string kMakeOrder = listProcedureHead("STOREHOUSE_MAKEORDER", "IdOrder") +
    "    IF (IdDoc IS NOT NULL) THEN BEGIN\n"
    "      IdOrder = NULL;\n"
    "      FOR SELECT d.Id, d.IdLabel, d.Cena,\n"
    "          d.Kol - COALESCE(d.KolInvoiceOut, 0) - COALESCE(d.KolNoActual, 0) -\n"
    "          COALESCE((SELECT SUM(r.Quantity) FROM StoreHouse_OrderRows r JOIN StoreHouse_Orders o ON o.Id = r.IdOrder\n"
    "                    WHERE r.IdRowInvoice = d.Id AND COALESCE(o.Status, 0) < 2), 0),\n"
    "          CASE WHEN m.TypeMove = '+' THEN m.IdSpr1 ELSE m.IdSpr2 END,\n"
    "          CASE WHEN m.TypeMove = '+' THEN m.IdType1 ELSE m.IdType2 END, m.NDoc\n"
    "        FROM Doc d JOIN Main m ON m.Id = d.IdDoc\n"
    "        WHERE d.IdDoc = :IdDoc AND m.Status >= 1 AND m.IsInvoice = 1 ORDER BY d.Id\n"
    "        INTO :IdRow, :IdLabel, :Cena, :Q, :IdSection, :IdTypeOper, :NDoc DO\n"
    "      BEGIN\n"
    "        IF (Q > 0.0001) THEN BEGIN\n"
    "          IF (IdOrder IS NULL) THEN BEGIN\n"
    "            EXECUTE STATEMENT 'SELECT GEN_ID(STOREHOUSE_ORDERS, 1) FROM RDB$DATABASE' INTO :IdOrder;\n"
    "            INSERT INTO StoreHouse_Orders (Id, NDoc, DateDoc, Status, IdOrderType, IdTypeOper, IdMove)\n"
    "              VALUES (:IdOrder, :NDoc, CAST('TODAY' AS DATE), 0, :IdType, :IdTypeOper, :IdMoves);\n"
    "            CountDoc = CountDoc + 1;\n"
    "          END\n"
    "          EXECUTE STATEMENT 'SELECT GEN_ID(STOREHOUSE_ORDERROWS, 1) FROM RDB$DATABASE' INTO :IdRowNew;\n"
    "          INSERT INTO StoreHouse_OrderRows (Id, IdOrder, IdDocInvoice, IdRowInvoice, IdSection, IdLabel, Price,\n"
    "            Kol, Quantity, QuantityOrder)\n"
    "            VALUES (:IdRowNew, :IdOrder, :IdDoc, :IdRow, :IdSection, :IdLabel, :Cena,\n"
    "            :Q, :Q, :Q);\n"
    "        END\n"
    "      END\n"
    "    END\n"
    "  END\n"
    "  SUSPEND;\n"
    "END";

// Picking orders from incoming documents (goods passed on as they arrive):
// the rows of each posted document not picked yet.
const std::string kMakeOrderByIn = listProcedureHead("STOREHOUSE_MAKEORDER_BYIN", "IdOrder") +
    "    IF (IdDoc IS NOT NULL) THEN BEGIN\n"
    "      IdOrder = NULL;\n"
    "      FOR SELECT d.Id, d.IdLabel, d.Cena, d.Kol, m.IdSpr1, m.IdType1, m.NDoc\n"
    "        FROM Doc d JOIN Main m ON m.Id = d.IdDoc\n"
    "        WHERE d.IdDoc = :IdDoc AND m.Status >= 1\n"
    "          AND NOT EXISTS (SELECT 1 FROM StoreHouse_OrderRows r WHERE r.IdInRow = d.Id)\n"
    "        ORDER BY d.Id\n"
    "        INTO :IdRow, :IdLabel, :Cena, :Q, :IdSection, :IdTypeOper, :NDoc DO\n"
    "      BEGIN\n"
    "        IF (Q > 0.0001) THEN BEGIN\n"
    "          IF (IdOrder IS NULL) THEN BEGIN\n"
    "            EXECUTE STATEMENT 'SELECT GEN_ID(STOREHOUSE_ORDERS, 1) FROM RDB$DATABASE' INTO :IdOrder;\n"
    "            INSERT INTO StoreHouse_Orders (Id, NDoc, DateDoc, Status, IdOrderType, IdTypeOper, IdMove)\n"
    "              VALUES (:IdOrder, :NDoc, CAST('TODAY' AS DATE), 0, :IdType, :IdTypeOper, :IdMoves);\n"
    "            CountDoc = CountDoc + 1;\n"
    "          END\n"
    "          EXECUTE STATEMENT 'SELECT GEN_ID(STOREHOUSE_ORDERROWS, 1) FROM RDB$DATABASE' INTO :IdRowNew;\n"
    "          INSERT INTO StoreHouse_OrderRows (Id, IdOrder, IdDocInvoice, IdRowInvoice, IdInRow, IdSection, IdLabel,\n"
    "            Price, Kol, Quantity, QuantityOrder)\n"
    "            VALUES (:IdRowNew, :IdOrder, 0, 0, :IdRow, :IdSection, :IdLabel, :Cena,\n"
    "            :Q, :Q, :Q);\n"
    "        END\n"
    "      END\n"
    "    END\n"
    "  END\n"
    "  SUSPEND;\n"
    "END";

// Receiving orders: the rows of each posted document (or supplier order)
// not in a receiving order yet.
const std::string kMakeIncoming = listProcedureHead("STOREHOUSE_MAKEINCOMING", "IdIncoming") +
    "    IF (IdDoc IS NOT NULL) THEN BEGIN\n"
    "      IdIncoming = NULL;\n"
    "      FOR SELECT d.Id, d.IdLabel, d.Cena, d.Kol, m.IdSpr1, m.IdType1, m.NDoc\n"
    "        FROM Doc d JOIN Main m ON m.Id = d.IdDoc\n"
    "        WHERE d.IdDoc = :IdDoc AND m.Status >= 1\n"
    "          AND NOT EXISTS (SELECT 1 FROM StoreHouse_IncomingRows r WHERE r.IdRowInvoice = d.Id)\n"
    "        ORDER BY d.Id\n"
    "        INTO :IdRow, :IdLabel, :Cena, :Q, :IdSection, :IdTypeOper, :NDoc DO\n"
    "      BEGIN\n"
    "        IF (Q > 0.0001) THEN BEGIN\n"
    "          IF (IdIncoming IS NULL) THEN BEGIN\n"
    "            EXECUTE STATEMENT 'SELECT GEN_ID(STOREHOUSE_INCOMINGS, 1) FROM RDB$DATABASE' INTO :IdIncoming;\n"
    "            INSERT INTO StoreHouse_Incomings (Id, NDoc, DateDoc, Status, IdIncomingType, IdTypeOper, IdMove)\n"
    "              VALUES (:IdIncoming, :NDoc, CAST('TODAY' AS DATE), 0, :IdType, :IdTypeOper, :IdMoves);\n"
    "            CountDoc = CountDoc + 1;\n"
    "          END\n"
    "          EXECUTE STATEMENT 'SELECT GEN_ID(STOREHOUSE_INCOMINGROWS, 1) FROM RDB$DATABASE' INTO :IdRowNew;\n"
    "          INSERT INTO StoreHouse_IncomingRows (Id, IdIncoming, IdDocInvoice, IdRowInvoice, IdSection, IdLabel,\n"
    "            Price, Quantity)\n"
    "            VALUES (:IdRowNew, :IdIncoming, :IdDoc, :IdRow, :IdSection, :IdLabel,\n"
    "            :Cena, :Q);\n"
    "        END\n"
    "      END\n"
    "    END\n"
    "  END\n"
    "  SUSPEND;\n"
    "END";

// Shipping documents are made in the kind of movement the picking type
// names (IdMovesOut); a type without one is refused before anything is
// made, so that the command never reports documents it did not make.
constexpr const char* kShippingHead =
    "DECLARE VARIABLE IdMovesOut INTEGER;\n"
    "DECLARE VARIABLE TypeMoveOut VARCHAR(5);\n"
    "DECLARE VARIABLE IdType1 INTEGER;\n"
    "DECLARE VARIABLE IdSpr1 INTEGER;\n"
    "DECLARE VARIABLE IdType2 INTEGER;\n"
    "DECLARE VARIABLE IdSpr2 INTEGER;\n"
    "DECLARE VARIABLE IdOrderDoc INTEGER;\n"
    "DECLARE VARIABLE IdMadeFor INTEGER;\n"
    "DECLARE VARIABLE IdCurOrder INTEGER;\n";

constexpr const char* kShippingKind =
    "  IdMovesOut = NULL;\n"
    "  SELECT t.IdMovesOut, mv.TypeMove FROM STOREHOUSE_ORDERTYPES t JOIN Moves mv ON mv.Id = t.IdMovesOut\n"
    "    WHERE t.Id = :IdType INTO :IdMovesOut, :TypeMoveOut;\n"
    "  IF (IdMovesOut IS NULL) THEN EXCEPTION STOREHOUSE_NO_SHIPPING_KIND;\n";

// What an order row has still open for shipping: what is neither shipped
// nor cancelled, less what draft shipping documents already hold of it.
constexpr const char* kOrderRowOpen =
    "o.Kol - COALESCE(o.KolInvoiceOut, 0) - COALESCE(o.KolNoActual, 0) -\n"
    "          COALESCE((SELECT SUM(x.Kol) FROM Doc x JOIN Main xm ON xm.Id = x.IdDoc\n"
    "                    WHERE x.IdRowInvoice = o.Id AND xm.Status = 0 AND COALESCE(xm.IsInvoice, 0) = 0), 0)";

// A new draft shipping document (its header; the totals follow the rows).
constexpr const char* kNewShippingDoc =
    "            EXECUTE STATEMENT 'SELECT GEN_ID(MAIN, 1) FROM RDB$DATABASE' INTO :IdShipping;\n"
    "            INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status,\n"
    "              IsInvoice, IdParentDoc, Summa, CountRow)\n"
    "              VALUES (:IdShipping, CAST('TODAY' AS DATE), :NDoc, :IdType1, :IdSpr1, :IdType2, :IdSpr2,\n"
    "              :IdMovesOut, :TypeMoveOut, 0, 0, :IdMadeFor, 0, 0);\n"
    "            CountDoc = CountDoc + 1;\n";

// A row of the shipping document, linked to the order row it ships.
constexpr const char* kNewShippingRow =
    "          EXECUTE STATEMENT 'SELECT GEN_ID(DOC, 1) FROM RDB$DATABASE' INTO :IdRowNew;\n"
    "          INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, IdDocInvoice, IdRowInvoice)\n"
    "            VALUES (:IdRowNew, :IdShipping, :IdLabel, :Q, :Cena, ROUND(:Q * :Cena, 2), :IdOrderDoc, :IdRow);\n";

constexpr const char* kShippingTotals =
    "UPDATE Main SET Summa = COALESCE((SELECT SUM(Summa) FROM Doc WHERE IdDoc = Main.Id), 0),\n"
    "        CountRow = (SELECT COUNT(*) FROM Doc WHERE IdDoc = Main.Id)\n";

// Shipping documents from customer orders: one draft per posted order with
// what its rows have still open, in the order's sides.
const std::string kMakeDocOutByInv =
    listProcedureHead("STOREHOUSE_MAKEDOCOUT_BYINV", "IdShipping", kShippingHead, kShippingKind) +
    "    IF (IdDoc IS NOT NULL) THEN BEGIN\n"
    "      IdShipping = NULL;\n"
    "      FOR SELECT o.Id, o.IdDoc, o.IdLabel, o.Cena, " + kOrderRowOpen + ",\n"
    "          m.IdType1, m.IdSpr1, m.IdType2, m.IdSpr2, m.NDoc, m.Id\n"
    "        FROM Doc o JOIN Main m ON m.Id = o.IdDoc\n"
    "        WHERE o.IdDoc = :IdDoc AND m.Status >= 1 AND m.IsInvoice = 1 ORDER BY o.Id\n"
    "        INTO :IdRow, :IdOrderDoc, :IdLabel, :Cena, :Q, :IdType1, :IdSpr1, :IdType2, :IdSpr2, :NDoc,\n"
    "          :IdMadeFor DO\n"
    "      BEGIN\n"
    "        IF (Q > 0.0001) THEN BEGIN\n"
    "          IF (IdShipping IS NULL) THEN BEGIN\n" + kNewShippingDoc +
    "          END\n" + kNewShippingRow +
    "        END\n"
    "      END\n"
    "      IF (IdShipping IS NOT NULL) THEN\n"
    "        " + kShippingTotals + "        WHERE Id = :IdShipping;\n"
    "    END\n"
    "  END\n"
    "END";

// Shipping documents from incoming documents (goods received against
// customer orders are passed on as they arrive): for each posted incoming
// document, one draft per customer order its rows were received for, from
// the section that received them to the order's customer, as much as the
// row brought and the order row still has open. A document already passed
// on in this kind is left alone.
const std::string kMakeDocOutByDocIn =
    listProcedureHead("STOREHOUSE_MAKEDOCOUT_BYDOCIN", "IdShipping", kShippingHead, kShippingKind) +
    "    IF (IdDoc IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Main s WHERE s.IdParentDoc = :IdDoc\n"
    "        AND s.IdMoves = :IdMovesOut)) THEN BEGIN\n"
    "      IdShipping = NULL;\n"
    "      IdMadeFor = IdDoc;\n"
    "      FOR SELECT o.Id, o.IdDoc, d.IdLabel, o.Cena, MINVALUE(d.Kol, " + kOrderRowOpen + "),\n"
    "          om.IdType1, om.IdSpr1, m.IdType1, m.IdSpr1, m.NDoc\n"
    "        FROM Doc d JOIN Main m ON m.Id = d.IdDoc\n"
    "          JOIN Doc o ON o.Id = d.IdRowInvoice JOIN Main om ON om.Id = o.IdDoc\n"
    "        WHERE d.IdDoc = :IdDoc AND m.Status >= 1 AND m.TypeMove = '+'\n"
    "          AND om.IsInvoice = 1 AND om.Status >= 1 AND om.TypeMove = '-'\n"
    "        ORDER BY o.IdDoc, d.Id\n"
    "        INTO :IdRow, :IdOrderDoc, :IdLabel, :Cena, :Q, :IdType1, :IdSpr1, :IdType2, :IdSpr2, :NDoc DO\n"
    "      BEGIN\n"
    "        IF (Q > 0.0001) THEN BEGIN\n"
    "          IF (IdShipping IS NULL OR IdCurOrder IS DISTINCT FROM IdOrderDoc) THEN BEGIN\n" + kNewShippingDoc +
    "            IdCurOrder = IdOrderDoc;\n"
    "          END\n" + kNewShippingRow +
    "        END\n"
    "      END\n"
    "      " + kShippingTotals + "      WHERE IdParentDoc = :IdDoc AND IdMoves = :IdMovesOut AND Status = 0;\n"
    "    END\n"
    "  END\n"
    "END";

// The warehouse orders' further columns and the receiving orders, with the
// procedures that make both from documents (the names the ЛОГИСТИКА
// settings give by default).
void addWarehouseOrderBuilders(Unit& u) {
    for (Table& t : u.tables) {
        if (t.name == "StoreHouse_Orders")
            for (const char* c : {"IdOrderType", "IdTypeOper", "IdMove"}) t.columns.push_back({c, "INTEGER"});
        if (t.name == "StoreHouse_Orders") t.columns.push_back({"Prim", "VARCHAR(250)"});
        if (t.name == "StoreHouse_OrderRows") {
            t.columns.push_back({"IdSection", "INTEGER"});
            t.columns.push_back({"Price", "NUMERIC(15,4) DEFAULT 0"});
            for (const char* c : {"Quantity", "QuantityFact", "QuantityOrder", "QuantityOut"})
                t.columns.push_back({c, "DOUBLE PRECISION DEFAULT 0"});
            t.columns.push_back({"IdInRow", "INTEGER"});
        }
    }
    u.tables.push_back({"StoreHouse_Incomings",
                        {{"Id", "INTEGER NOT NULL"},
                         {"NDoc", "VARCHAR(20)"},
                         {"DateDoc", "DATE"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IdIncomingType", "INTEGER"},
                         {"IdTypeOper", "INTEGER"},
                         {"IdMove", "INTEGER"},
                         {"Prim", "VARCHAR(250)"}},
                        "Id"});
    u.tables.push_back({"StoreHouse_IncomingRows",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdIncoming", "INTEGER"},
                         {"IdDocInvoice", "INTEGER"},
                         {"IdRowInvoice", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"Price", "NUMERIC(15,4) DEFAULT 0"},
                         {"Quantity", "DOUBLE PRECISION DEFAULT 0"},
                         {"QuantityFact", "DOUBLE PRECISION DEFAULT 0"},
                         {"IdInRow", "INTEGER"}},
                        "Id"});
    u.indexes.push_back({"StoreHouse_IncomingRows_Row", "StoreHouse_IncomingRows", "IdRowInvoice", false});
    u.indexes.push_back({"StoreHouse_OrderRows_Row", "StoreHouse_OrderRows", "IdRowInvoice", false});
    for (const char* t : {"StoreHouse_Incomings", "StoreHouse_IncomingRows"}) u.generators.push_back({t, t});
    u.objects.push_back({"procedure", "STOREHOUSE_MAKEORDER", kMakeOrder});
    u.objects.push_back({"procedure", "STOREHOUSE_MAKEORDER_BYIN", kMakeOrderByIn});
    u.objects.push_back({"procedure", "STOREHOUSE_MAKEINCOMING", kMakeIncoming});
    for (Table& t : u.tables)
        if (t.name == "STOREHOUSE_ORDERTYPES") t.columns.push_back({"IdMovesOut", "INTEGER"});
    u.objects.push_back({"exception", "STOREHOUSE_NO_SHIPPING_KIND",
                         "CREATE EXCEPTION STOREHOUSE_NO_SHIPPING_KIND 'Для вида распоряжения на сборку не указан "
                         "вид движения накладных на отгрузку'"});
    u.objects.push_back({"procedure", "STOREHOUSE_MAKEDOCOUT_BYINV", kMakeDocOutByInv});
    u.objects.push_back({"procedure", "STOREHOUSE_MAKEDOCOUT_BYDOCIN", kMakeDocOutByDocIn});
}

// Documents from a finished warehouse order: one draft per source document
// of its rows, in the order kind's document kind, from the actual
// quantities; each order row made gets the row of the new document in
// IDCHILDROW (a row made before keeps its document). Mode is kept for the
// callers' contract.
std::string makeDocProcedure(const char* Name, const char* Header, const char* Rows, const char* HeaderKey,
                             const char* KindColumn, const char* KindTable, const char* KindMoves,
                             const char* NoKindException) {
    return std::string("CREATE OR ALTER PROCEDURE ") + Name + " (IdOrder INTEGER, Mode INTEGER)\n"
        "RETURNS (CountDoc INTEGER) AS\n"
        "DECLARE VARIABLE IdType INTEGER;\n"
        "DECLARE VARIABLE IdMovesOut INTEGER;\n"
        "DECLARE VARIABLE TypeMoveOut VARCHAR(5);\n"
        "DECLARE VARIABLE IdRow INTEGER;\n"
        "DECLARE VARIABLE IdSource INTEGER;\n"
        "DECLARE VARIABLE IdSourceRow INTEGER;\n"
        "DECLARE VARIABLE IdCur INTEGER;\n"
        "DECLARE VARIABLE IdLabel INTEGER;\n"
        "DECLARE VARIABLE Q DOUBLE PRECISION;\n"
        "DECLARE VARIABLE Cena NUMERIC(15,4);\n"
        "DECLARE VARIABLE IdType1 INTEGER;\n"
        "DECLARE VARIABLE IdSpr1 INTEGER;\n"
        "DECLARE VARIABLE IdType2 INTEGER;\n"
        "DECLARE VARIABLE IdSpr2 INTEGER;\n"
        "DECLARE VARIABLE NDoc VARCHAR(20);\n"
        "DECLARE VARIABLE IdMade INTEGER;\n"
        "DECLARE VARIABLE IdRowNew INTEGER;\n"
        "BEGIN\n"
        "  CountDoc = 0;\n"
        "  SELECT " + KindColumn + " FROM " + Header + " WHERE Id = :IdOrder INTO :IdType;\n"
        "  IdMovesOut = NULL;\n"
        "  SELECT t." + KindMoves + ", mv.TypeMove FROM " + KindTable + " t JOIN Moves mv ON mv.Id = t." + KindMoves + "\n"
        "    WHERE t.Id = :IdType INTO :IdMovesOut, :TypeMoveOut;\n"
        "  IF (EXISTS (SELECT 1 FROM " + Rows + " r WHERE r." + HeaderKey + " = :IdOrder AND r.QuantityFact > 0.0001\n"
        "      AND COALESCE(r.IdChildRow, 0) = 0) AND IdMovesOut IS NULL) THEN EXCEPTION " + NoKindException + ";\n"
        "  IdMade = NULL;\n"
        "  IdCur = NULL;\n"
        "  FOR SELECT r.Id, COALESCE(r.IdDocInvoice, 0), r.IdRowInvoice, r.IdLabel, r.QuantityFact, COALESCE(r.Price, 0),\n"
        "      m.IdType1, m.IdSpr1, m.IdType2, m.IdSpr2, m.NDoc\n"
        "    FROM " + Rows + " r LEFT JOIN Main m ON m.Id = r.IdDocInvoice\n"
        "    WHERE r." + HeaderKey + " = :IdOrder AND r.QuantityFact > 0.0001 AND COALESCE(r.IdChildRow, 0) = 0\n"
        "    ORDER BY 2, r.Id\n"
        "    INTO :IdRow, :IdSource, :IdSourceRow, :IdLabel, :Q, :Cena, :IdType1, :IdSpr1, :IdType2, :IdSpr2, :NDoc DO\n"
        "  BEGIN\n"
        "    IF (IdMade IS NULL OR IdCur IS DISTINCT FROM IdSource) THEN BEGIN\n"
        "      EXECUTE STATEMENT 'SELECT GEN_ID(MAIN, 1) FROM RDB$DATABASE' INTO :IdMade;\n"
        "      INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status,\n"
        "        IsInvoice, IdParentDoc, Summa, CountRow)\n"
        "        VALUES (:IdMade, CAST('TODAY' AS DATE), :NDoc, :IdType1, :IdSpr1, :IdType2, :IdSpr2,\n"
        "        :IdMovesOut, :TypeMoveOut, 0, 0, NULLIF(:IdSource, 0), 0, 0);\n"
        "      CountDoc = CountDoc + 1;\n"
        "      IdCur = IdSource;\n"
        "    END\n"
        "    EXECUTE STATEMENT 'SELECT GEN_ID(DOC, 1) FROM RDB$DATABASE' INTO :IdRowNew;\n"
        "    INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, IdDocInvoice, IdRowInvoice)\n"
        "      VALUES (:IdRowNew, :IdMade, :IdLabel, :Q, :Cena, ROUND(:Q * :Cena, 2), NULLIF(:IdSource, 0), :IdSourceRow);\n"
        "    UPDATE " + Rows + " SET IdChildRow = :IdRowNew WHERE Id = :IdRow;\n"
        "    UPDATE Main SET Summa = COALESCE((SELECT SUM(Summa) FROM Doc WHERE IdDoc = Main.Id), 0),\n"
        "      CountRow = (SELECT COUNT(*) FROM Doc WHERE IdDoc = Main.Id) WHERE Id = :IdMade;\n"
        "  END\n"
        "  SUSPEND;\n"
        "END";
}

// The parts of the warehouse orders (one picker, one box count, one state
// each), the columns their forms and lists show, the states of a part and
// the procedures that make documents from a finished order.
void addWarehouseOrderParts(Unit& u) {
    const std::vector<Column> standard = {
        {"IdOwner", "INTEGER"}, {"IdInOwner", "INTEGER"}, {"RecordColor", "VARCHAR(20)"}, {"RecordFont", "VARCHAR(20)"}};
    auto add = [&](const char* Name, std::vector<Column> Columns) {
        for (Table& t : u.tables)
            if (t.name == Name) {
                for (Column& c : Columns) t.columns.push_back(std::move(c));
                for (const Column& c : standard) t.columns.push_back(c);
            }
    };
    add("STOREHOUSE_ORDERTYPES", {{"IdMakeType", "INTEGER DEFAULT 0"},
                                  {"IsUseOrderParts", "INTEGER DEFAULT 0"},
                                  {"IsThrough", "INTEGER DEFAULT 0"}});
    // The receiving kind's columns after Status are read by the procedures;
    // IdMovesIn is the kind of the documents made from its orders.
    add("STOREHOUSE_INCOMINGTYPES", {{"IdMakeType", "INTEGER DEFAULT 0"},
                                     {"IsUseOrderParts", "INTEGER DEFAULT 0"},
                                     {"IsThrough", "INTEGER DEFAULT 0"},
                                     {"NRowInParts", "INTEGER"},
                                     {"IsMakeNoActualInvoice", "INTEGER"},
                                     {"IdSectionForDefectDoc", "INTEGER"},
                                     {"IsMakeDefectDoc", "INTEGER"},
                                     {"IdMovesForDefectDoc", "INTEGER"},
                                     {"IdMovesIn", "INTEGER"}});
    add("StoreHouse_Orders", {{"WasPrintedDocs", "INTEGER DEFAULT 0"},
                              {"IdManager", "INTEGER"},
                              {"IdSupervisor", "INTEGER"},
                              {"IdRoad", "INTEGER"},
                              {"QuantityPack", "INTEGER DEFAULT 0"}});
    add("StoreHouse_Incomings", {{"IdManager", "INTEGER"}, {"IdSupervisor", "INTEGER"}, {"QuantityPack", "INTEGER DEFAULT 0"}});
    add("StoreHouse_OrderRows", {{"IdOrderPart", "INTEGER"},
                                 {"IsMakeDocMove", "INTEGER DEFAULT 0"},
                                 {"QuantityNotFind", "DOUBLE PRECISION DEFAULT 0"},
                                 {"QuantityDefect", "DOUBLE PRECISION DEFAULT 0"},
                                 {"QuantityCancel", "DOUBLE PRECISION DEFAULT 0"},
                                 {"IdCustomer", "INTEGER"},
                                 {"IdSubject", "INTEGER"},
                                 {"IdChildRow", "INTEGER"},
                                 {"IdMgn_OrderClient", "INTEGER"},
                                 {"Status", "INTEGER DEFAULT 0"}});
    add("StoreHouse_IncomingRows", {{"IdIncomingPart", "INTEGER"},
                                    {"QuantityDefect", "DOUBLE PRECISION DEFAULT 0"},
                                    {"QuantityIn", "DOUBLE PRECISION DEFAULT 0"},
                                    {"IdSupplier", "INTEGER"},
                                    {"IdSubject", "INTEGER"},
                                    {"IdChildRow", "INTEGER"},
                                    {"Status", "INTEGER DEFAULT 0"}});
    for (const auto& [table, key] : {std::pair{"StoreHouse_OrderParts", "IdOrder"},
                                     std::pair{"StoreHouse_IncomingParts", "IdIncoming"}}) {
        u.tables.push_back({table,
                            {{"Id", "INTEGER NOT NULL"},
                             {key, "INTEGER"},
                             {"NDoc", "VARCHAR(10)"},
                             {"IsCheckit", "INTEGER DEFAULT 0"},
                             {"IdWorker", "INTEGER"},
                             {"IdSupervisor", "INTEGER"},
                             {"IdDocState", "INTEGER DEFAULT 0"},
                             {"DateCreate", "TIMESTAMP"},
                             {"DateBegin", "TIMESTAMP"},
                             {"DateEnd", "TIMESTAMP"},
                             {"QuantityPack", "INTEGER DEFAULT 0"},
                             {"IdUserCheckit", "INTEGER"},
                             {"Status", "INTEGER DEFAULT 0"}},
                            "Id"});
        add(table, {});
        u.generators.push_back({table, table});
        u.indexes.push_back({std::string(table) + "_Head", table, key, false});
    }
    u.indexes.push_back({"StoreHouse_OrderRows_Order", "StoreHouse_OrderRows", "IdOrder", false});
    u.indexes.push_back({"StoreHouse_IncomingRows_Head", "StoreHouse_IncomingRows", "IdIncoming", false});
    // The states a part goes through; the reference set writes its rows.
    u.tables.push_back({"STOREHOUSE_DOCSTATES", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(60)"}}, "Id"});
    u.generators.push_back({"STOREHOUSE_DOCSTATES", "STOREHOUSE_DOCSTATES"});
    u.objects.push_back({"exception", "STOREHOUSE_NO_RECEIVING_KIND",
                         "CREATE EXCEPTION STOREHOUSE_NO_RECEIVING_KIND 'Для вида распоряжения на приемку не указан "
                         "вид движения приходных накладных'"});
    u.objects.push_back({"procedure", "STOREHOUSE_MAKEDOC",
                         makeDocProcedure("STOREHOUSE_MAKEDOC", "StoreHouse_Orders", "StoreHouse_OrderRows", "IdOrder",
                                          "IdOrderType", "STOREHOUSE_ORDERTYPES", "IdMovesOut",
                                          "STOREHOUSE_NO_SHIPPING_KIND")});
    u.objects.push_back({"procedure", "STOREHOUSE_MAKEDOCIN",
                         makeDocProcedure("STOREHOUSE_MAKEDOCIN", "StoreHouse_Incomings", "StoreHouse_IncomingRows",
                                          "IdIncoming", "IdIncomingType", "STOREHOUSE_INCOMINGTYPES", "IdMovesIn",
                                          "STOREHOUSE_NO_RECEIVING_KIND")});
}

} // namespace

Unit logisticsSchema() {
    Unit u;
    u.name = "logistics";
    // Types of picking and receiving orders, and kinds of contracts. RightInfo
    // holds the slots of their nodes in the rights tree (name=slot lines).
    for (const char* t : {"STOREHOUSE_ORDERTYPES", "STOREHOUSE_INCOMINGTYPES"})
        u.tables.push_back({t,
                            {{"Id", "INTEGER NOT NULL"},
                             {"Name", "VARCHAR(100)"},
                             {"Status", "INTEGER DEFAULT 0"},
                             {"RightInfo", "BLOB SUB_TYPE 1"}},
                            "Id"});
    u.tables.push_back({"ContractsVid",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IsAppCenaInput", "INTEGER DEFAULT 0"},
                         {"RightInfo", "BLOB SUB_TYPE 1"}},
                        "Id"});
    for (const char* t : {"STOREHOUSE_ORDERTYPES", "STOREHOUSE_INCOMINGTYPES", "ContractsVid"})
        u.generators.push_back({t, t});
    // The tables of the data-collection terminals' application; the program
    // keeps only their definitions.
    for (schema::Table& t : TerminalSchemaTables()) {
        u.generators.push_back({t.name, t.name});
        u.tables.push_back(std::move(t));
    }
    // A user holds a role once; a role has any number of users, and a user
    // any number of roles.
    u.indexes.push_back({"StoreHouse_UserByGroups_Pair", "STOREHOUSE_USERBYGROUPS", "IDUSER, IDGROUP", true});
    // The object of accounting and the kind of movement whose documents a
    // type of warehouse order serves; a picking type may serve further kinds
    // (STOREHOUSE_ORDERTYPEMOVES).
    for (Table& t : u.tables)
        if (t.name == "STOREHOUSE_ORDERTYPES" || t.name == "STOREHOUSE_INCOMINGTYPES") {
            t.columns.push_back({"IdTypeOper", "INTEGER"});
            t.columns.push_back({"IdMoves", "INTEGER"});
        }
    u.tables.push_back({"STOREHOUSE_ORDERTYPEMOVES",
                        {{"Id", "INTEGER NOT NULL"}, {"IdOrderType", "INTEGER"}, {"IdMove", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"STOREHOUSE_ORDERTYPEMOVES", "STOREHOUSE_ORDERTYPEMOVES"});
    // Picking orders made from customer orders: a picking order is
    // unfinished while its status is below 2.
    u.tables.push_back({"StoreHouse_Orders",
                        {{"Id", "INTEGER NOT NULL"},
                         {"NDoc", "VARCHAR(20)"},
                         {"DateDoc", "DATE"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.tables.push_back({"StoreHouse_OrderRows",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdOrder", "INTEGER"},
                         {"IdDocInvoice", "INTEGER"},
                         {"IdRowInvoice", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.indexes.push_back({"StoreHouse_OrderRows_Invoice", "StoreHouse_OrderRows", "IdDocInvoice", false});
    for (const char* t : {"StoreHouse_Orders", "StoreHouse_OrderRows"}) u.generators.push_back({t, t});
    addWarehouseOrderBuilders(u);
    addWarehouseOrderParts(u);
    return u;
}

} // namespace schema
