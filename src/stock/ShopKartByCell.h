#pragma once

// TShopKartByCell: stock by storage cell (KartByCell), a card per warehouse
// section, goods item and place (compartment, rack, cell).
//
//   TShopKartByCell cells(conn);
//   if (!cells.AddKolTek(IdSection, IdLabel, IdPart, IdStellage, IdCell, 2.5)) ... // rolled back by the caller

#include "core/data/ReadQuery.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TqxSqlConnection;

// What a move requirement of a part came to: the move made (0: none), the
// goods items put on cells, and the message for the user.
struct TPackCellsResult {
    int IdMove = 0;
    int Rows = 0;
    std::string Message;
};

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
    // Makes the card of a place with Kol as its opening and current
    // quantity; false (LastError) when the statement failed, for example
    // because the place has a card already.
    bool InsertCard(int IdSection, int IdPartSection, int IdStellage, int IdCell, int IdLabel, double Kol);
    // KolTek of the card of a place, 0 without one.
    double GetKolTek(int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell);
    // The place's quantity from documents: its opening quantity plus the
    // "+" and less the "-" place rows of posted documents (no orders) and
    // posted moves. Database errors are raised.
    double GetKolTekByDocs(int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell);
    // The card against documents (KolByDocs gets the documents' quantity):
    // whether they agree; with Fix the difference is added and the answer
    // is true (a failed addition raises).
    bool CheckCard(int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell, double& KolByDocs,
                   bool Fix);
    // Every card of the goods item in the section, up to the first that
    // differs (false); with Fix every card is corrected.
    bool CheckCards(int IdSection, int IdLabel, bool Fix);

    // The move requirement that puts the goods lying in a part without a
    // rack (rack 0) whose stock is above 0 and below MinKol onto the free
    // cells of the part's racks: one MoveByCell header with a "+" row into
    // the cell found and a "-" row from rack 0 per goods item. Written in
    // one transaction; a database error rolls it back and is raised.
    TPackCellsResult PackCells(int IdSection, int IdPartSection, int MinKol);
    // The racks of a section (StellageList): adds the numbers From..To of a
    // part that are missing with the kind given; racks there keep their
    // kind. The number of racks added.
    int AddStellageRange(int IdSection, int IdPartSection, int From, int To, int IdStellageKind);

    // Makes a document of the kind from the cell stock of a compartment
    // between two racks, with its rows and cell rows; false with the reason
    // in ErrorText.
    bool MakeCellRevisionDoc(int IdSection, int IdPartSection, int IdMoves, int RackBegin, int RackEnd,
                             std::string& ErrorText);
    // Asks a place (part, rack, cell) in the place card "Места хранения"
    // without its quantity; false when cancelled (all three then 0).
    bool AskCellAddress(int& IdPartSection, int& IdStellage, int& IdCell);
    // Spreads the rows of a saved document over storage cells. A document
    // that is no draft is left as it is, with OnlyForDraftsText as the reason.
    bool AssignCellsForDoc(int IdDoc, bool Reserve, std::string& ErrorText);
    // The places of a section that hold a goods item (stock above 0), each
    // with what the outgoing place reservations of documents other than
    // IdDoc take there: columns IdPartSection, IdStellage, IdCell, KolTek
    // and Reserved, in place order. Read in the connection's transaction once
    // the places are held (UPDATE KartByCell SET KolTek = KolTek), it is the
    // free quantity a reservation commits against: what the document itself
    // takes there is the caller's to subtract.
    TSelectedRows ReservedCellStock(int IdSection, int IdLabel, int IdDoc);
    // Quantities of places closer than this are one.
    static constexpr double QuantityEpsilon = 0.0000001;
    static constexpr const char* OnlyForDraftsText = "Данный режим применим только к документам со статусом <Черновик>";

    // Called with the name of a step of a repair ("card held"); empty in the
    // program, the tests use it to meet the repair half-way.
    std::function<void(std::string_view Step)> StepProbe;

private:
    TqxSqlConnection& conn_;
};
