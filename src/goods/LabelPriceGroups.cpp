/*
 * Turns a list of item ids into one SQL condition, which the group update and its log insert share
 * so that both touch the same rows. Join and Clear open the transaction and commit it; setGroup
 * only runs the two statements between. A std::exception ends there as text in LastError and a
 * failure result.
 */
#include "goods/LabelPriceGroups.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "trade/core/Shop.h"
#include "users/User.h"

namespace {

// Drops ids of zero or less: {12, 0, 15} gives "12,15,".
std::string idListText(const std::vector<int>& Ids) {
    std::string list;
    for (int id : Ids)
        if (id > 0) list += std::to_string(id) + ",";
    return list;
}

} // namespace

// Has no transaction of its own: callers must hold one, so that the update and its log rows commit
// together.
bool TLabelPriceGroups::setGroup(const std::vector<int>& Ids, int Group) {
    const TSqlCondition c = SQLWhereFromCommaString(idListText(Ids), "Label.Id");
    if (c.Empty()) return false;
    TSqlParamValues update = c.Params;
    update.push_back({"Group", qx::db::Value(Group)});
    ExecStatement(shop_.DatabaseName(), "UPDATE Label SET IdPriceGroup = :Group WHERE " + c.Text, update);
    TSqlParamValues log = c.Params;
    log.push_back({"IdUser", qx::db::Value(shop_.User ? shop_.User->UserId : 0)});
    log.push_back({"Computer", qx::db::Value(shop_.User ? shop_.User->GetComputerName() : shop_.ComputerName)});
    ExecStatement(shop_.DatabaseName(),
                  "INSERT INTO DocAction (IdDoc, TableName, IdAction, IdUser, ComputerName, Prim, DateAction) "
                  "SELECT Id, 'LABEL', 1, :IdUser, :Computer, 'Изменение ценовой группы', current_timestamp "
                  "FROM Label WHERE " + c.Text,
                  log);
    return true;
}

int TLabelPriceGroups::Join(const std::vector<int>& Ids) {
    LastError.clear();
    try {
        const TSqlCondition c = SQLWhereFromCommaString(idListText(Ids), "Label.Id");
        if (c.Empty()) return 0;
        OwnGlobalTransaction unit(shop_.Connection());
        // MAX is null when none of the items has a group, which makes group 0 below. With groups 3
        // and 7 the result is 7; items of group 3 outside the list stay there.
        const qx::db::Value most = SelectOneValue(
            shop_.DatabaseName(), "SELECT MAX(IdPriceGroup) FROM Label WHERE " + c.Text + " AND IdPriceGroup > 0",
            c.Params);
        int group = most.isEmpty() || most.asInt64() <= 0 ? 0 : static_cast<int>(most.asInt64());
        if (group == 0) {
            // A new number above every group in use (groups made before the
            // counter existed included); the counter only moves forward, and a
            // number drawn by a failed join is a gap.
            group = shop_.GenId->NextId("LabelPriceGroups");
            const int used = static_cast<int>(
                SelectOneValue(shop_.DatabaseName(), "SELECT MAX(IdPriceGroup) FROM Label").asIntOr(0));
            if (group <= used) {
                // A block is drawn; its last number is the new group.
                const int step = used - group + 1;
                // With 5 drawn and 9 in use, step is 5; a block starting at 6 gives 10.
                group = shop_.GenId->GetNextId("LabelPriceGroups", step) + step - 1;
            }
        }
        setGroup(Ids, group);
        unit.commit();
        return group;
    } catch (const std::exception& e) {
        LastError = e.what();
        return 0;
    }
}

bool TLabelPriceGroups::Clear(const std::vector<int>& Ids) {
    LastError.clear();
    try {
        OwnGlobalTransaction unit(shop_.Connection());
        // False with an empty LastError means no usable ids.
        if (!setGroup(Ids, 0)) return false;
        unit.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}
