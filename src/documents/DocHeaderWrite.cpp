#include "documents/DocHeaderWrite.h"

#include "core/data/ShopTransaction.h"
#include "core/data/qxQuery.h"
#include "documents/ShopDocPost.h"
#include "platform/db/ClientDataSet.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

bool WriteDocHeader(TqxQuery& Header, std::string& Error) {
    Error.clear();
    if (Header.state() == qx::db::DataSetState::Edit || Header.state() == qx::db::DataSetState::Insert)
        Header.post();
    if (!Header.hasChanges()) return true;
    TqxSqlConnection* conn = Header.GetConnection();
    if (!conn) {
        Error = "Нет соединения с базой данных";
        return false;
    }
    // The update is keyed on the status it was read with: a row posted
    // meanwhile is not found, and nothing is written.
    const std::string keys = Header.KeyFields;
    Header.KeyFields = "Id;Status";
    try {
        OwnGlobalTransaction tx(*conn);
        Header.ApplyUpdates();
        tx.commit();
    } catch (const qx::db::ApplyUpdatesError& e) {
        Header.KeyFields = keys;
        Error = e.error().rowsAffected == 0 ? std::string(kDocStatusChangedElsewhere) : std::string(e.what());
        return false;
    }
    Header.KeyFields = keys;
    Header.mergeChangeLog();
    return true;
}

int DocRegisterRightsId(const Moves& Move, const Opers& Type1, const Opers& Type2, int* RegisterSide) {
    int side = 1, rights = 0;
    if (Move.IdRights >= 1) {
        rights = Move.IdRights;
        side = Move.TypeMove != "+" ? 2 : 1;
    } else if (Type1.ShowInReestr && Type1.IdRights > 0 && Type1.Make2Reestr) {
        rights = Type1.IdRights;
    } else if (Type1.ShowInReestr && Type1.IdRights1 > 0 && Type1.Make2Reestr && !Type1.NameReestr1.empty()) {
        rights = Type1.IdRights1;
    } else if (Type2.ShowInReestr && Type2.IdRights > 0 && Type2.Make2Reestr) {
        rights = Type2.IdRights;
        side = 2;
    } else if (Type2.ShowInReestr && Type2.IdRights2 > 0 && Type2.Make2Reestr && !Type2.NameReestr2.empty()) {
        rights = Type2.IdRights2;
        side = 2;
    }
    if (RegisterSide) *RegisterSide = side;
    return rights;
}
