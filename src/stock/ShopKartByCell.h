#pragma once

// TShopKartByCell: stock by storage cell (KartByCell), a card per warehouse
// section, goods item and place (compartment, rack, cell).
//
//   TShopKartByCell cells(conn);
//   if (!cells.AddKolTek(IdSection, IdLabel, IdPart, IdStellage, IdCell, 2.5)) ... // rolled back by the caller

#include <string>

class TqxSqlConnection;

class TShopKartByCell {
public:
    explicit TShopKartByCell(TqxSqlConnection& Connection) : conn_(Connection) {}

    // Adds Kol to the cell stock, making the card when the place has none.
    // Runs in the connection's global transaction when one is open. Two
    // workstations making the same new card meet at its unique key: the
    // one that loses adds to the card the other made. False on failure, the
    // database's message in LastError.
    bool AddKolTek(int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell, double Kol);
    std::string LastError;

private:
    TqxSqlConnection& conn_;
};
