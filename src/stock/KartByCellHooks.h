#pragma once

// What the card index asks of the storage cells: the cells of an item, the
// place dialog, the rack list, the part dialog and the move requirement of
// a part, and the cell card of an item put into a place with its stock.

// Installs the storage-cell part of the card index's hooks.
void InstallKartByCellHooks();
// Whether the user may change opening cell stock and racks from a card index
// of that rights code (its right 1).
bool MayEditCellStock(int IdRights);

// МЕСТА_ХРАНЕНИЯ/MIN_KOL_LABEL: goods lying without a rack below this
// quantity are put onto cells; 0 without the program's settings.
int MinKolLabelSetting();

// МЕСТА_ХРАНЕНИЯ/IsCellInSpr: places are cells of the reference SprCells
// instead of part, rack and cell; off without the program's settings.
bool IsCellInSprSetting();
