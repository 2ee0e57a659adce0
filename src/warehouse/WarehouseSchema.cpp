#include "warehouse/WarehouseSchema.h"

namespace schema {

Unit revisionSchema() {
    Unit u;
    u.name = "warehouse";
    // A revision: the section counted on a date, the kinds of movement and
    // objects of accounting its surplus and shortage documents get, and the
    // price it is counted at. New revisions are partial, priced by column 1.
    u.tables.push_back({"Revision",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdSection", "INTEGER DEFAULT 0"},
                         {"DateDoc", "DATE"},
                         {"NDoc", "VARCHAR(20)"},
                         {"Prim", "VARCHAR(250)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IsPartial", "INTEGER DEFAULT 1"},
                         {"LabelGrups", "VARCHAR(1000)"},
                         {"IdShop", "INTEGER DEFAULT 0"},
                         {"NPrice", "INTEGER DEFAULT 1"},
                         {"IdMovesIn", "INTEGER DEFAULT 0"},
                         {"IdMovesOut", "INTEGER DEFAULT 0"},
                         {"IdTypeOperIn", "INTEGER DEFAULT 0"},
                         {"IdTypeOperOut", "INTEGER DEFAULT 0"},
                         {"IsKartByCell", "INTEGER DEFAULT 0"},
                         {"SummaReal", "NMONEY"},
                         {"IdInOwner", "INTEGER DEFAULT 0"},
                         {"IdOwnerDoc", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"REVISION", "Revision"});
    u.indexes.push_back({"Revision_IdSection", "Revision", "IdSection", false});
    // The counted rows; the stock unit made the table with its first columns.
    u.tables.push_back({"Revision_R",
                        {{"EdLabel", "VARCHAR(20)"},
                         {"CodeLabel", "VARCHAR(40)"},
                         {"BarCodeLabel", "VARCHAR(40)"},
                         {"NameLabel", "VARCHAR(250)"},
                         {"NameLabel_IND", "VARCHAR(250)"},
                         {"InputKolLarge", "DOUBLE PRECISION DEFAULT 0"},
                         {"InputKolNetto", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolReal", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolTek", "DOUBLE PRECISION DEFAULT 0"},
                         {"CenaReal", "NMONEY"},
                         {"SummaReal", "NMONEY"},
                         {"CenaTek", "NMONEY"},
                         {"IdPartSection", "INTEGER DEFAULT 0"},
                         {"IdStellage", "INTEGER DEFAULT 0"},
                         {"IdCell", "INTEGER DEFAULT 0"},
                         // Weight counted with a tare, and prepared items
                         // broken into their products at closing.
                         {"DOCALCTARE", "INTEGER DEFAULT 0"},
                         {"IDTARE", "INTEGER DEFAULT 0"},
                         {"WEIGHTWTARE", "DOUBLE PRECISION DEFAULT 0"},
                         {"DOCALCPRODUCT", "INTEGER DEFAULT 0"}},
                        ""});
    u.indexes.push_back({"Revision_R_IdRev", "Revision_R", "IdRev, IdLabel", false});
    // The commissions of a section and the goods categories each counts.
    u.tables.push_back({"RevKomissionSprList",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdSection", "INTEGER DEFAULT 0"},
                         {"NAME", "VARCHAR(100)"},
                         {"LabelGrups", "VARCHAR(1000)"}},
                        "Id"});
    u.generators.push_back({"REVKOMISSIONSPRLIST", "RevKomissionSprList"});
    // The older per-commission setting of goods categories; its rows go with
    // their commission.
    u.tables.push_back({"RevKomSet",
                        {{"Id", "INTEGER NOT NULL"}, {"IdRevKom", "INTEGER DEFAULT 0"}, {"IdLabelCategory", "INTEGER"}},
                        "Id"});
    u.indexes.push_back({"RevKomSet_IdRevKom", "RevKomSet", "IdRevKom", false});
    // The tares counted weight is taken less of: every field its reference
    // describes and its card script writes.
    u.tables.push_back({"REVISION_TARES",
                        {{"Id", "INTEGER NOT NULL"},
                         {"CODE", "VARCHAR(20)"},
                         {"NAME", "VARCHAR(100)"},
                         {"WEIGHT", "NMONEY"},
                         {"WEIGHTBRUTTO", "NMONEY"},
                         {"WEIGHTNETTO", "NMONEY"},
                         {"VOLUME", "NMONEY"},
                         {"DENSITY", "NMONEY"},
                         {"IdOwner", "INTEGER DEFAULT 0"},
                         {"IdInOwner", "INTEGER DEFAULT 0"},
                         {"RecordColor", "VARCHAR(20)"},
                         {"RecordFont", "VARCHAR(20)"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"REVISION_TARES", "REVISION_TARES"});
    // The rows of a draft move between storage places: which move and move
    // row they belong to and the workstation that wrote them.
    u.tables.push_back({"TempKartByCell",
                        {{"IdMachine", "VARCHAR(100)"}, {"IdDocMove", "INTEGER"}, {"IdRowDocMove", "INTEGER"}},
                        ""});
    u.indexes.push_back({"TempKartByCell_IdDocMove", "TempKartByCell", "IdDocMove", false});
    u.indexes.push_back({"DocByCell_IdDocMove", "DocByCell", "IdDocMove", false});
    // The register of additional information whose fields a move carries.
    u.tables.push_back({"MoveByCell", {{"IdReestrFields", "INTEGER DEFAULT 0"}}, ""});
    return u;
}

} // namespace schema
