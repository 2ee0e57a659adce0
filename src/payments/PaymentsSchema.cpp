#include "payments/PaymentsSchema.h"

namespace schema {

Unit paymentsSchema() {
    Unit u;
    u.name = "payments";
    u.tables.push_back({"PLATBANK",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IDState", "N_INTEGER"},
                         {"BatchNumber", "N_INTEGER"},
                         // The payer and the receiver, analytic records.
                         {"IdPlat", "INTEGER"},
                         {"IdPol", "INTEGER"}},
                        "Id"});
    return u;
}

} // namespace schema

namespace schema {

Unit paymentLinksSchema() {
    Unit u;
    u.name = "payments";
    // Payments allocated to documents: the paying document (IdPlat), the
    // paid one (IdDoc), the counterparty kind (1 or 2) and the sums; a link
    // to an order keeps the order (IdDocInvoice) and, once carried over, the
    // document that shipped it (IdDocInvoiceOut).
    u.tables.push_back({"PlatByDoc",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdPlat", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER NOT NULL"},
                         {"TypeKontragent", "INTEGER DEFAULT 1"},
                         {"Summa", "NMONEY"},
                         {"SummaV", "NMONEY"},
                         {"IsInvoice", "INTEGER DEFAULT 0"},
                         {"IdDocInvoice", "INTEGER DEFAULT 0"},
                         {"IdDocInvoiceOut", "INTEGER DEFAULT 0"},
                         {"DatePlat", "DATE"},
                         // The paid document's date, carried over on each of its saves.
                         {"DateDoc", "DATE"}},
                        "Id"});
    u.generators.push_back({"PLATBYDOC", "PlatByDoc"});
    u.indexes.push_back({"PlatByDoc_IdPlat", "PlatByDoc", "IdPlat", false});
    u.indexes.push_back({"PlatByDoc_IdDoc", "PlatByDoc", "IdDoc", false});
    // Storno of payments: the payment (IdPlat) that a storno payment
    // (IdPlatStorno) takes back.
    u.tables.push_back({"StornoByPlat",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdPlat", "INTEGER NOT NULL"},
                         {"IdPlatStorno", "INTEGER NOT NULL"},
                         {"TypeKontragent", "INTEGER DEFAULT 1"},
                         {"Summa", "NMONEY"},
                         {"SummaV", "NMONEY"}},
                        "Id"});
    u.generators.push_back({"STORNOBYPLAT", "StornoByPlat"});
    u.indexes.push_back({"StornoByPlat_IdPlat", "StornoByPlat", "IdPlat", false});
    u.indexes.push_back({"StornoByPlat_IdPlatStorno", "StornoByPlat", "IdPlatStorno", false});
    return u;
}

} // namespace schema
