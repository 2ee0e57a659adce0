#pragma once

// What the card index asks of the storage cells: the cell card of an item
// put into a place with its stock.

// Installs the storage-cell part of the card index's hooks.
void InstallKartByCellHooks();
