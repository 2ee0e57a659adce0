#include "documents/DocumentsSchema.h"

namespace schema {

Unit documentsSchema() {
    Unit u;
    u.name = "documents";
    // A header names two analytic records (IdSpr1 the debit side, IdSpr2 the
    // credit side); posted documents (Status above 0) that are no customer
    // orders (IsInvoice 0) move their balances. SummaBack is the money value
    // of the quantities that returns took from the rows.
    u.tables.push_back({"Main",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdSpr1", "INTEGER DEFAULT 0"},
                         {"IdSpr2", "INTEGER DEFAULT 0"},
                         {"Summa", "NUMERIC(15,4) DEFAULT 0"},
                         {"Summa2", "NUMERIC(15,4) DEFAULT 0"},
                         {"SummaV", "NUMERIC(15,4) DEFAULT 0"},
                         {"SummaBack", "NUMERIC(15,4) DEFAULT 0"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IsInvoice", "INTEGER DEFAULT 0"},
                         {"typs", "INTEGER DEFAULT 0"}},
                        "Id"});
    // A row of a return names the row it returns (IdRowBack); KolBack is the
    // quantity that returns took from a row.
    u.tables.push_back({"Doc",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER NOT NULL"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"},
                         {"Summa", "NUMERIC(15,4) DEFAULT 0"},
                         {"IdRowBack", "INTEGER DEFAULT 0"},
                         {"KolBack", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"MAIN", "Main"});
    u.generators.push_back({"DOC", "Doc"});
    u.indexes.push_back({"Main_Spr1", "Main", "IdSpr1", false});
    u.indexes.push_back({"Main_Spr2", "Main", "IdSpr2", false});
    u.indexes.push_back({"Doc_IdDoc", "Doc", "IdDoc", false});
    u.indexes.push_back({"Doc_IdRowBack", "Doc", "IdRowBack", false});
    // The objects of accounting on the debit and credit side of a document,
    // and its kind of movement.
    u.tables.push_back(
        {"Main",
         {{"IdType1", "INTEGER DEFAULT 0"}, {"IdType2", "INTEGER DEFAULT 0"}, {"IdMoves", "INTEGER DEFAULT 0"}},
         "Id"});
    return u;
}

} // namespace schema
