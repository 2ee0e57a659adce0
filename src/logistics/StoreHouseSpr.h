#pragma once

// The reference set of warehouse logistics: the kinds of picking orders and
// of receiving orders as user-defined tables over the logistics module's own
// tables, so that they are kept in the generic lists and cards. Offered in
// the designer of user-defined tables while warehouse logistics is on
// (ЛОГИСТИКА/UseStoreHouse); running it again changes nothing that is equal.

class TShop;

// Writes or corrects the definitions and their fields; false when one of
// them could not be written (the others are written all the same).
bool CreateStoreHouseSpr(TShop& Shop);
// Offers the set in the reference designer.
void InstallStoreHouseReferenceSet();
