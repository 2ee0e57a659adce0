#pragma once

// What the document register asks of the payments: the links of a document
// to payments that are still drafts, removed when the document is deleted.

// Fills the register's links to the payments.
void InstallPaymentsReestrLinks();
