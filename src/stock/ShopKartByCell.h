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

    // Makes a document of the kind from the cell stock of a compartment
    // between two racks, with its rows and cell rows; false with the reason
    // in ErrorText.
    bool MakeCellRevisionDoc(int IdSection, int IdPartSection, int IdMoves, int RackBegin, int RackEnd,
                             std::string& ErrorText);
    // Spreads the rows of a saved document over storage cells.
    bool AssignCellsForDoc(int IdDoc, bool Reserve, std::string& ErrorText);

private:
    TqxSqlConnection& conn_;
};
