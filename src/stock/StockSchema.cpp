#include "stock/StockSchema.h"

namespace schema {

Unit stockSchema() {
    Unit u;
    u.name = "stock";
    // A batch card of a goods item; its other fields are user fields of the
    // batch field list of the item's category.
    u.tables.push_back({"LabelByBatch", {{"Id", "INTEGER NOT NULL"}, {"IdLabel", "INTEGER"}}, "Id"});
    u.generators.push_back({"LABELBYBATCH", "LabelByBatch"});
    u.indexes.push_back({"LabelByBatch_Label", "LabelByBatch", "IdLabel", false});
    // A batch field list; FieldName is the field that names a batch of it.
    u.tables.push_back({"BatchList", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"FieldName", "VARCHAR(31)"}},
                        "Id"});
    // Stock by storage cell: a card per section, goods item and place
    // (compartment, rack, cell); one card per place, kept by the unique key
    // so that two workstations adding to a new place make one card.
    u.tables.push_back({"KartByCell",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdSection", "INTEGER NOT NULL"},
                         {"IdLabel", "INTEGER NOT NULL"},
                         {"IdPartSection", "INTEGER DEFAULT 0 NOT NULL"},
                         {"IdStellage", "INTEGER DEFAULT 0 NOT NULL"},
                         {"IdCell", "INTEGER DEFAULT 0 NOT NULL"},
                         {"KolTek", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"KARTBYCELL", "KartByCell"});
    u.indexes.push_back({"KartByCell_Place", "KartByCell", "IdSection, IdLabel, IdPartSection, IdStellage, IdCell", true});
    // The rows of a document split by storage cell.
    u.tables.push_back({"DocByCell",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER"},
                         {"IdRowDoc", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"TypeMove", "VARCHAR(1)"},
                         {"IdLabel", "INTEGER"},
                         {"IdPartSection", "INTEGER DEFAULT 0"},
                         {"IdStellage", "INTEGER DEFAULT 0"},
                         {"IdCell", "INTEGER DEFAULT 0"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"DOCBYCELL", "DocByCell"});
    u.indexes.push_back({"DocByCell_IdDoc", "DocByCell", "IdDoc", false});
    // The rows of a document split by batch; a row of a return names the
    // batch row it returns (IdRowBack), and KolBack is what returns took.
    u.tables.push_back({"DocByBatch",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER"},
                         {"IdRow", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"IdLabelByBatch", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"},
                         {"IdRowBack", "INTEGER DEFAULT 0"},
                         {"KolBack", "DOUBLE PRECISION DEFAULT 0"},
                         // The document row, the side (group and section) and
                         // whether the row is the batch card of a receipt.
                         {"IdRowDoc", "INTEGER"},
                         {"IsDocIn", "INTEGER DEFAULT 0"},
                         {"IdShop", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"IdDocBack", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"DOCBYBATCH", "DocByBatch"});
    u.indexes.push_back({"DocByBatch_IdDoc", "DocByBatch", "IdDoc", false});
    // The row look of a batch in lists.
    u.tables.push_back({"LabelByBatch", {{"RecordFont", "VARCHAR(40)"}, {"RecordColor", "INTEGER"}}, ""});
    // A closed batch card has a negative Status.
    u.tables.push_back({"LabelByBatch", {{"Status", "INTEGER DEFAULT 0"}}, ""});
    // The headers of moves between storage cells; their additional fields
    // (document-field definitions of TypeDoc 3) are columns of this table.
    u.tables.push_back({"MoveByCell",
                        {{"Id", "INTEGER NOT NULL"},
                         {"DateDoc", "DATE"},
                         {"NDoc", "VARCHAR(20)"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    // Rows of stocktaking sheets: the counted quantity of an item on a sheet
    // (IdRev) by a commission (IdRevKom).
    u.tables.push_back({"Revision_R",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdRev", "INTEGER"},
                         {"IdRevKom", "INTEGER DEFAULT 0"},
                         {"IdLabel", "INTEGER"},
                         {"InputKol", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"REVISION_R", "Revision_R"});
    u.indexes.push_back({"Revision_R_IdLabel", "Revision_R", "IdLabel", false});
    // The opening quantity of a cell card, entered by hand.
    u.tables.push_back({"KartByCell", {{"Kol0", "DOUBLE PRECISION DEFAULT 0"}}, "Id"});
    // Rows of a move between cells name their move and its row.
    u.tables.push_back({"DocByCell", {{"IdDocMove", "INTEGER"}, {"IdRowDocMove", "INTEGER"}}, "Id"});
    u.tables.push_back({"MoveByCell", {{"Prim", "VARCHAR(100)"}, {"IdSection", "INTEGER"}}, "Id"});
    u.generators.push_back({"MOVEBYCELL", "MoveByCell"});
    // Rack kinds and the racks of a section; a rack is its section, part
    // and number, one row each.
    u.tables.push_back({"StellageKind",
                        {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"CellCount", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"STELLAGEKIND", "StellageKind"});
    u.tables.push_back({"StellageList",
                        {{"IdSection", "INTEGER NOT NULL"},
                         {"IdPartSection", "INTEGER NOT NULL"},
                         {"IdStellage", "INTEGER NOT NULL"},
                         {"IdStellageKind", "INTEGER"}},
                        ""});
    u.indexes.push_back({"StellageList_Rack", "StellageList", "IdSection, IdPartSection, IdStellage", true});
    // Places described by a reference (МЕСТА_ХРАНЕНИЯ/IsCellInSpr): a cell of
    // one section, or of every section when IdSection is 0.
    u.tables.push_back({"SprCells",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Code", "VARCHAR(20)"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IdSection", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"SPRCELLS", "SprCells"});
    return u;
}

} // namespace schema

namespace schema {

Unit stockReservesSchema() {
    Unit u;
    u.name = "stock";
    // Stock by batch: a row per batch card and storage key (section and
    // group of objects of accounting, 0 where the scheme keeps stock without
    // them), with its current quantity and the reserve of open orders; one
    // row per key, also when two workstations post the first stock of a
    // batch at once.
    u.tables.push_back({"KartByBatch",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdLabelByBatch", "INTEGER NOT NULL"},
                         {"IdSection", "INTEGER NOT NULL"},
                         {"IdShop", "INTEGER DEFAULT 0"},
                         {"IdLabel", "INTEGER"},
                         {"Kol0", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolTek", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolInvoice", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"KARTBYBATCH", "KartByBatch"});
    // Stock rows written before the group was part of the key hold it as
    // 0, and the key of card and section alone goes.
    u.seeds.push_back({"KartByBatch group in the key",
                       "SELECT COUNT(*) FROM rdb$database WHERE NOT EXISTS (SELECT 1 FROM KartByBatch WHERE IdShop IS NULL)",
                       "UPDATE KartByBatch SET IdShop = 0 WHERE IdShop IS NULL"});
    u.seeds.push_back({"KartByBatch old key",
                       "SELECT COUNT(*) FROM rdb$database WHERE NOT EXISTS (SELECT 1 FROM rdb$indices WHERE "
                       "rdb$index_name = 'KARTBYBATCH_PLACE')",
                       "DROP INDEX KartByBatch_Place"});
    u.indexes.push_back({"KartByBatch_Key", "KartByBatch", "IdLabelByBatch, IdSection, IdShop", true});
    u.indexes.push_back({"KartByBatch_Label", "KartByBatch", "IdLabel, IdSection", false});
    // Draft reservations of a workstation: which document and machine hold
    // them, whether the document is open in a form, and the order they ship.
    u.tables.push_back({"TempKart",
                        {{"IdDoc", "INTEGER DEFAULT 0"},
                         {"IdMachine", "VARCHAR(100)"},
                         {"DocIsOpen", "INTEGER DEFAULT 0"},
                         {"IdDocInvoice", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.indexes.push_back({"TempKart_IdDoc", "TempKart", "IdDoc", false});
    // The same by batch and by storage cell.
    u.tables.push_back({"TempKartByBatch",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdMachine", "VARCHAR(100)"},
                         {"IdDoc", "INTEGER"},
                         {"IdRowDoc", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"IdShop", "INTEGER DEFAULT 0"},
                         {"IdLabel", "INTEGER"},
                         {"IdLabelByBatch", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"},
                         {"DocIsOpen", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"TEMPKARTBYBATCH", "TempKartByBatch"});
    u.indexes.push_back({"TempKartByBatch_IdDoc", "TempKartByBatch", "IdDoc", false});
    u.indexes.push_back({"TempKartByBatch_Batch", "TempKartByBatch", "IdLabelByBatch, IdSection", false});
    u.indexes.push_back({"TempKart_IdRow", "TempKart", "IdRow", false});
    u.tables.push_back({"TempKartByCell",
                        {{"Id", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"IdDoc", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"IdRowDoc", "INTEGER"},
                         {"IdPartSection", "INTEGER DEFAULT 0"},
                         {"IdStellage", "INTEGER DEFAULT 0"},
                         {"IdCell", "INTEGER DEFAULT 0"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"}},
                        ""});
    u.indexes.push_back({"TempKartByCell_IdDoc", "TempKartByCell", "IdDoc", false});
    // Batch rows know their section and group, and orders keep the shipped
    // and closed quantities per batch row.
    u.tables.push_back({"DocByBatch",
                        {{"IdRowDoc", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"IdShop", "INTEGER"},
                         {"KolInvoiceOut", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolNoActual", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    // Reserves of goods items in sections kept apart from the orders (the
    // order reserve of the card index counts them too).
    u.tables.push_back({"KARTRESERVES",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IDSECTION", "INTEGER NOT NULL"},
                         {"IDLABEL", "INTEGER NOT NULL"},
                         {"Quantity", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"KARTRESERVES", "KARTRESERVES"});
    // Whether a place reservation takes goods out of the place ("-", also
    // when empty: drafts reserve only what they take) or brings them in;
    // only the first kind makes a place's stock less free.
    u.tables.push_back({"TempKartByCell", {{"TypeMove", "VARCHAR(1)"}}, ""});
    return u;
}

} // namespace schema

namespace schema {

Unit stockProceduresSchema() {
    Unit u;
    u.name = "stock";
    // The server form of posting batch rows: Koef times the document's batch
    // rows of one storage key to the stock of that key, a closed card a row
    // uses opened again; the same as the client's row-by-row path. Raises
    // the database's error when a statement fails.
    u.objects.push_back({"procedure", "UPDATEKOLTEKINKARTBYBATCH",
                         "CREATE PROCEDURE UPDATEKOLTEKINKARTBYBATCH (IDDOC INTEGER, IDSHOP INTEGER, IDSECTION INTEGER, "
                         "KOEF INTEGER)\n"
                         "AS\n"
                         "DECLARE VARIABLE IDLABEL INTEGER;\n"
                         "DECLARE VARIABLE IDCARD INTEGER;\n"
                         "DECLARE VARIABLE KOL DOUBLE PRECISION;\n"
                         "BEGIN\n"
                         "  FOR SELECT IdLabel, IdLabelByBatch, Kol FROM DocByBatch\n"
                         "      WHERE IdDoc = :IDDOC AND IdLabelByBatch > 0 AND COALESCE(IdSection, 0) = :IDSECTION\n"
                         "        AND COALESCE(IdShop, 0) = :IDSHOP\n"
                         "      ORDER BY Id INTO :IDLABEL, :IDCARD, :KOL DO\n"
                         "  BEGIN\n"
                         "    UPDATE LabelByBatch SET Status = 0 WHERE Id = :IDCARD AND Status < 0;\n"
                         "    UPDATE KartByBatch SET KolTek = COALESCE(KolTek, 0) + :KOL * :KOEF\n"
                         "      WHERE IdLabelByBatch = :IDCARD AND IdSection = :IDSECTION AND IdShop = :IDSHOP;\n"
                         "    IF (ROW_COUNT = 0) THEN\n"
                         "      INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, Kol0, KolTek, "
                         "KolInvoice)\n"
                         "      VALUES (GEN_ID(KARTBYBATCH, 1), :IDCARD, :IDSECTION, :IDSHOP, :IDLABEL, 0, :KOL * :KOEF, 0);\n"
                         "  END\n"
                         "END"});
    return u;
}

} // namespace schema
