#include "stock/ShopKartByCell.h"

#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"

#include <chrono>
#include <stdexcept>
#include <thread>

bool TShopKartByCell::AddKolTek(int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell,
                                double Kol) {
    LastError.clear();
    // One statement adds to the card or makes it. A card made meanwhile by
    // another workstation breaks the unique key of the insert; the
    // statement is undone alone and the next attempt finds the card once
    // that workstation has committed it. A card that another workstation is
    // changing at that moment is a lock conflict. Either way the statement
    // is tried again after a pause that grows with each attempt: at once, it
    // would meet the other transaction still open every time.
    constexpr int kAttempts = 20;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            TcsViewQuery q;
            q.SetSQLConnection(&conn_);
            q.SetSQL("MERGE INTO KartByCell k\n"
                     "USING (SELECT CAST(:IdSection AS INTEGER) AS IdSection, CAST(:IdLabel AS INTEGER) AS IdLabel,\n"
                     "  CAST(:IdPartSection AS INTEGER) AS IdPartSection, CAST(:IdStellage AS INTEGER) AS IdStellage,\n"
                     "  CAST(:IdCell AS INTEGER) AS IdCell, CAST(:Kol AS DOUBLE PRECISION) AS Kol FROM rdb$database) s\n"
                     "ON k.IdSection = s.IdSection AND k.IdLabel = s.IdLabel AND k.IdPartSection = s.IdPartSection\n"
                     "  AND k.IdStellage = s.IdStellage AND k.IdCell = s.IdCell\n"
                     "WHEN MATCHED THEN UPDATE SET KolTek = k.KolTek + s.Kol\n"
                     "WHEN NOT MATCHED THEN INSERT (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek)\n"
                     "  VALUES (GEN_ID(KartByCell, 1), s.IdSection, s.IdLabel, s.IdPartSection, s.IdStellage, s.IdCell,\n"
                     "  s.Kol)");
            q.ParamByName("IdSection") = IdSection;
            q.ParamByName("IdLabel") = IdLabel;
            q.ParamByName("IdPartSection") = IdPartSection;
            q.ParamByName("IdStellage") = IdStellage;
            q.ParamByName("IdCell") = IdCell;
            q.ParamByName("Kol") = Kol;
            q.ExecSQL();
            return true;
        } catch (const std::exception& e) {
            LastError = e.what();
            const bool keyConflict = LastError.find("PRIMARY or UNIQUE KEY") != std::string::npos ||
                                     LastError.find("attempt to store duplicate value") != std::string::npos;
            const bool lockConflict = LastError.find("lock conflict") != std::string::npos ||
                                      LastError.find("deadlock") != std::string::npos ||
                                      LastError.find("update conflicts") != std::string::npos;
            if (!keyConflict && !lockConflict) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(keyConflict ? 5 * attempt : 20 * attempt));
        }
    }
    return false;
}
