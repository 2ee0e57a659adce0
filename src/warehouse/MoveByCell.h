#pragma once

// Moves of goods between storage places of a warehouse section: the
// headers in MoveByCell, their rows as pairs of place rows ("-" the place
// left, "+" the place reached) in TempKartByCell while a draft and in
// DocByCell once posted. `TShopMoveByCell` posts and un-posts (each one
// transaction that starts by moving the status, so of two workstations one
// wins), deletes, closes and reopens, and sets a draft's quantities to the
// stock of its places. `TfrmMoveByCellReestr` is the register
// ("Реестр документов перемещения между ячейками").

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <functional>
#include <string>

class TShop;
class TqxDBGrid;
class TqxSqlConnection;
class TShopNavigator;
class TSprPopup;
class TcsStatusBar;
class TfrmDocFields;

class TShopMoveByCell {
public:
    explicit TShopMoveByCell(TShop& Shop) : shop_(Shop) {}

    // Posts a draft (0 -> 1) or un-posts a posted one (1 -> 0); ShownStatus
    // is the status the caller's list shows. The refusal or the error in
    // ErrorText; false then, nothing changed.
    bool ChangeStatus(int IdDoc, int ShownStatus, std::string& ErrorText);
    // Deletes a draft with its rows in both place tables. A document with a
    // register of additional information asks that register's delete script
    // first; its refusal (or "Отказ от удаления записи") in ErrorText.
    bool Delete(int IdDoc, std::string& ErrorText, bool AskScript = true);
    // The delete script of the document's register of additional
    // information (none: allowed); the refusal in ErrorText.
    bool DeleteScriptAllows(int IdDoc, std::string& ErrorText);
    // Closes a posted document (1 -> 2) or reopens a closed one (2 -> 1).
    bool CloseOrReopen(int IdDoc, bool MayClose, bool MayReopen, std::string& ErrorText);
    // Sets the "-" rows of a draft in DocByCell, and their "+" pairs, to the
    // stock of their places, in one transaction: the rows read and changed.
    bool ReduceToStock(int IdDoc, int& Read, int& Changed, std::string& ErrorText);

private:
    TShop& shop_;
};

// The move's header row read and locked in the connection's global
// transaction (the row its posting changes first): raises TStateRefused
// when the move is gone ("Документ был удален с другой рабочей станции") or
// is no draft any more ("Документ изменен на другой рабочей станции"). Every
// write of a draft's header or rows takes it, so that a posting on another
// workstation comes before the write (which is then refused) or after it.
void RequireMoveByCellDraft(TqxSqlConnection& Conn, int IdDoc);

class TqxInsertRecord;

class TfrmMoveByCellReestr : public qx::ui::Form {
public:
    explicit TfrmMoveByCellReestr(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmMoveByCellReestr"; }

    TShop* Shop = nullptr;
    int IdTypeOper = 0;
    std::function<bool(int Key, int Right)> Rights;

    TcsQuery qMove;
    qx::db::DataSource dsMove;
    TShopNavigator* nav = nullptr;
    TqxDBGrid* grd = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    // The marked documents (Space, Ctrl+A, Ctrl+D), shown in the first column.
    TqxInsertRecord* Marks = nullptr;
    qx::ui::MenuItem *itemStatus = nullptr, *itemClose = nullptr, *itemReduce = nullptr, *itemDopInfo = nullptr;
    // The register of additional information of this object's moves
    // (МЕСТА_ХРАНЕНИЯ/IdReestrDopInfo_<object>); 0: none.
    int IdReestrDopInfo = 0;
    // Made on first use, kept with the register window.
    TfrmDocFields* DocFields = nullptr;

    bool HasRight(int Right) const;
    int CurrentId() const;
    void Prepare();
    void RefreshList();
    void itemStatusClick();
    void itemCloseClick();
    void itemReduceClick();
    // The additional information of the current document; true when written.
    bool itemDopInfoClick();
    void navBtnDelete();
    void navBtnInsert();
    void navBtnEdit();
    void PreviewReport(int ReportId);
};

// Opens (or brings forward) the register of an object of accounting.
TfrmMoveByCellReestr* OpenMoveByCellReestr(TShop& Shop, int IdTypeOper);
