#pragma once

// What the document register asks of the bookkeeping: entries of the
// marked documents, the entries window of a document, its typical
// operation and the budget information.

// The budget information dialog of a document ("Информация для бюджета");
// true when data was saved. The dialog is not part of the program yet.
bool ShowBudgetInfo(int IdDoc);

// Fills the register's links to the bookkeeping.
void InstallBookkeepingReestrLinks();
