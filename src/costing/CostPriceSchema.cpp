#include "costing/CostPriceSchema.h"

namespace schema {

Unit costPriceSchema() {
    Unit u;
    u.name = "cost price";
    // One record per piece of an outgoing row matched against one incoming
    // layer. The database fills the key: the calculation never names it.
    u.tables.push_back({"CalcSum0",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdLabel", "INTEGER"},
                         {"IdDocIn", "INTEGER"},
                         {"IdDocOut", "INTEGER"},
                         {"DateDocOut", "DATE"},
                         {"IdShop", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"},
                         {"DateDocIn", "DATE"},
                         {"CenaIn", "DOUBLE PRECISION DEFAULT 0"},
                         {"CenaOut", "DOUBLE PRECISION DEFAULT 0"},
                         {"IdSection", "INTEGER DEFAULT 0"},
                         {"IdIn", "INTEGER DEFAULT 0"},
                         {"IdRowIn", "INTEGER DEFAULT 0"},
                         {"IdRowOut", "INTEGER DEFAULT 0"},
                         {"IdRowIn0", "INTEGER DEFAULT 0"}},
                        "Id"});
    // The closing balance of a goods item (or of one of its batches) in a
    // group at the end of a calculated period: the next period opens with it.
    u.tables.push_back({"CalcSum1",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdLabel", "INTEGER"},
                         {"IdLabelByBatch", "INTEGER DEFAULT 0"},
                         {"IdShop", "INTEGER"},
                         {"DateCalc", "DATE"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"},
                         {"Summa", "NMONEY"}},
                        "Id"});
    u.generators.push_back({"CALCSUM0", "CalcSum0"});
    u.generators.push_back({"CALCSUM1", "CalcSum1"});
    u.indexes.push_back({"CalcSum0_IdRowIn", "CalcSum0", "IdRowIn", false});
    u.indexes.push_back({"CalcSum0_IdRowOut", "CalcSum0", "IdRowOut", false});
    u.indexes.push_back({"CalcSum0_IdDocOut", "CalcSum0", "IdDocOut", false});
    u.indexes.push_back({"CalcSum0_IdShopDateIn", "CalcSum0", "IdShop, DateDocIn", false});
    u.indexes.push_back({"CalcSum0_IdShopDateOut", "CalcSum0", "IdShop, DateDocOut", false});
    u.indexes.push_back({"CalcSum1_IdShopLabelDate", "CalcSum1", "IdShop, IdLabel, DateCalc", false});
    // The cost of the rows split by batch, the cost items whose sums go into
    // the cost of receipts, and the goods item's standard costing, the write-off
    // section of a bill of materials' component.
    u.tables.push_back({"DocByBatch", {{"CenaSeb", "NMONEY"}, {"SummaSeb", "NMONEY"}}, "Id"});
    u.tables.push_back({"Zatrat", {{"MakeLabelSeb", "INTEGER DEFAULT 0"}}, "Id"});
    u.tables.push_back({"Label", {{"IdStandartCosting", "INTEGER DEFAULT 0"}}, "Id"});
    // The section a component of a bill of materials is written off from (0:
    // the one of the production document).
    u.tables.push_back({"LabelCalculation", {{"IdSection", "INTEGER DEFAULT 0"}}, "Id"});
    return u;
}

// A unit of its own: the generators of a unit are made after its other
// objects, and the triggers name them.
Unit costPriceTriggers() {
    Unit u;
    u.name = "cost price (keys)";
    // The bill of materials' rows are added without a key as well.
    for (const char* t : {"CalcSum0", "CalcSum1", "LabelCalculation"})
        u.objects.push_back({"trigger", std::string(t) + "_ID",
                             std::string("CREATE TRIGGER ") + t + "_ID FOR " + t +
                                 " ACTIVE BEFORE INSERT POSITION 0 AS\n"
                                 "BEGIN\n"
                                 "  IF (NEW.Id IS NULL) THEN NEW.Id = GEN_ID(" +
                                 t + ", 1);\n"
                                 "END"});
    return u;
}

} // namespace schema
