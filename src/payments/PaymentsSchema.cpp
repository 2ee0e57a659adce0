#include "payments/PaymentsSchema.h"

namespace schema {

Unit paymentsSchema() {
    Unit u;
    u.name = "payments";
    // Bank payment orders: the payer (one of the bank objects) and the
    // payee with their bank requisites, the sum, three lines of the purpose
    // and the requisites of a tax payment. A paid order names its payment
    // document (IdMain), kept when the order goes back to a draft.
    u.tables.push_back({"PLATBANK",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IDState", "N_INTEGER"},
                         {"BatchNumber", "N_INTEGER"},
                         {"IdPlat", "INTEGER"},
                         {"IdPol", "INTEGER"},
                         {"NumDoc", "VARCHAR(20)"},
                         {"DateDoc", "DATE"},
                         {"KindPlat", "VARCHAR(30)"},
                         {"IdTypePlat", "INTEGER", "0"},
                         {"NamePlat", "VARCHAR(250)"},
                         {"InnPlat", "VARCHAR(20)"},
                         {"KPPPlat", "VARCHAR(20)"},
                         {"BikPlat", "VARCHAR(20)"},
                         {"R_schetPlat", "VARCHAR(30)"},
                         {"K_schetPlat", "VARCHAR(30)"},
                         {"BankPlat", "VARCHAR(250)"},
                         {"IdTypePol", "INTEGER", "0"},
                         {"NameTypePol", "VARCHAR(100)"},
                         {"NamePol", "VARCHAR(250)"},
                         {"InnPol", "VARCHAR(20)"},
                         {"KPPPol", "VARCHAR(20)"},
                         {"BikPol", "VARCHAR(20)"},
                         {"R_schetPol", "VARCHAR(30)"},
                         {"K_schetPol", "VARCHAR(30)"},
                         {"BankPol", "VARCHAR(250)"},
                         {"Summa", "NMONEY"},
                         {"Prim1", "VARCHAR(100)"},
                         {"Prim2", "VARCHAR(100)"},
                         {"Prim3", "VARCHAR(100)"},
                         {"VidOpl", "VARCHAR(10)"},
                         {"NaznPlat", "VARCHAR(10)"},
                         {"KodPlat", "VARCHAR(30)"},
                         {"SrokOpl", "DATE"},
                         {"OcherPlat", "VARCHAR(10)"},
                         {"CodeBK", "VARCHAR(30)"},
                         {"okato", "VARCHAR(20)"},
                         {"CodePlat", "VARCHAR(10)"},
                         {"nalperiod", "VARCHAR(20)"},
                         {"NDocForPlat", "VARCHAR(30)"},
                         {"DateDocForPlat", "DATE"},
                         {"CodeTypePlat", "VARCHAR(10)"},
                         {"CodeStatusPlat", "VARCHAR(10)"},
                         {"Status", "INTEGER", "0"},
                         {"IdMain", "INTEGER", "0"},
                         {"IdParentDoc", "INTEGER", "0"}},
                        "Id"});
    u.generators.push_back({"PLATBANK", "PlatBank"});
    // The settlement accounts of the objects of accounting: the bank
    // requisites the payment orders take when the setting isUseSprAccount
    // asks for them.
    u.tables.push_back({"spraccount",
                        {{"Id", "INTEGER NOT NULL"},
                         {"idTypeOper", "INTEGER"},
                         {"BIK", "VARCHAR(20)"},
                         {"K_ACCOUNT", "VARCHAR(30)"},
                         {"R_ACCOUNT", "VARCHAR(30)"},
                         {"BankName", "VARCHAR(250)"}},
                        "Id"});
    u.indexes.push_back({"spraccount_idTypeOper", "spraccount", "idTypeOper", false});
    return u;
}

} // namespace schema

namespace schema {

Unit paymentLinksSchema() {
    Unit u;
    u.name = "payments";
    // Payment links: which part of a payment (IdPlat) pays which document
    // (IdDoc) for one kind of counterparty (1 supplier, 2 customer, 3 other),
    // in money and in the payment's currency. A link to an order is a
    // prepayment (IsInvoice); one carried over from an order keeps it
    // (IdDocInvoice), one made from a waybill's keeps the waybill
    // (IdDocInvoiceOut); a storno payment's links name the payment they
    // reverse (IdPlatForStorno).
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
                         {"DateDoc", "DATE"},
                         {"IDDOC_TYPEKONTRAGENT3", "INTEGER", "0"},
                         {"CursV", "DOUBLE PRECISION", "0"},
                         {"IdCurrency", "INTEGER", "0"},
                         {"IdPlatForStorno", "INTEGER", "0"}},
                        "Id"});
    u.generators.push_back({"PLATBYDOC", "PlatByDoc"});
    u.indexes.push_back({"PlatByDoc_IdPlat", "PlatByDoc", "IdPlat", false});
    u.indexes.push_back({"PlatByDoc_IdDoc", "PlatByDoc", "IdDoc", false});
    u.indexes.push_back({"PlatByDoc_IdPlatForStorno", "PlatByDoc", "IdPlatForStorno", false});
    // Storno of payments: how much of a payment (IdPlat) a storno payment
    // (IdPlatStorno) takes back.
    u.tables.push_back({"StornoByPlat",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdPlatStorno", "INTEGER NOT NULL"},
                         {"IdPlat", "INTEGER NOT NULL"},
                         {"Summa", "NMONEY"},
                         {"TypeKontragent", "INTEGER DEFAULT 1"}},
                        "Id"});
    u.generators.push_back({"STORNOBYPLAT", "StornoByPlat"});
    u.indexes.push_back({"StornoByPlat_IdPlat", "StornoByPlat", "IdPlat", false});
    u.indexes.push_back({"StornoByPlat_IdPlatStorno", "StornoByPlat", "IdPlatStorno", false});
    // What payments take back of a payment, by kind; kept beside its
    // allocated sums.
    u.tables.push_back({"Main", {{"SummaToStorno1", "NMONEY", "0"}, {"SummaToStorno2", "NMONEY", "0"}}, "Id"});
    // Details of documents shown with them when payments are allocated.
    u.tables.push_back({"Main_AddInfo",
                        {{"Id", "INTEGER NOT NULL"}, {"N_Doc", "VARCHAR(40)"}, {"N_DateDoc", "DATE"}},
                        "Id"});
    // The documents' rows by the document they belong to, under the name
    // statements of the payments name in their plans.
    u.indexes.push_back({"D_IDDOC", "Doc", "IdDoc", false});
    return u;
}

} // namespace schema
