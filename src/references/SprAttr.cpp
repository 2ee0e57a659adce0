/*
 * Builds the query for the entries of one dictionary and carries out the writes on SprAttr:
 * adding, renaming and switching status. ChooseWorkList turns a dialog answer into ids, and
 * ChangeSprAttrStatus takes such a list. Both writers log through TUser::WriteDocAction, with 2
 * for an insert and 1 for an edit. WriteSprAttrEntry tests no right itself, so its caller has to
 * do that first.
 */
#include "references/SprAttr.h"

#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "references/CommonSprList.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <stdexcept>

TSqlCondition SprAttrRowsQuery(int IdTypeSpr, std::string_view SearchText, std::string_view LikeSymbol) {
    TSqlCondition q;
    q.Text = "select * from SprAttr where IdTypeSpr=:IdTypeSpr";
    q.Params.emplace_back("IdTypeSpr", qx::db::Value(IdTypeSpr));
    if (!SearchText.empty()) {
        // Both sides are upper-cased, so case is ignored. The condition and its parameter are
        // added together, so an empty search leaves no unbound :Pattern.
        q.Text += " AND Upper(Name) LIKE :Pattern ESCAPE '\\'";
        q.Params.emplace_back("Pattern", qx::db::Value(CommonSprSearchPattern(UpperCaseRus(SearchText), LikeSymbol)));
    }
    q.Text += " order by Name ";
    return q;
}

std::vector<int> ChooseWorkList(int Current, const std::vector<int>& Marked, int Answer) {
    std::vector<int> ids;
    // With Current 7 and Marked {5, 0, 9}, answer 1 gives {7}, answer 2 gives {5, 9} and any other
    // answer gives an empty list. Without marks the answer is not looked at.
    if (Marked.empty() || Answer == 1) {
        if (Current > 0) ids.push_back(Current);
    } else if (Answer == 2) {
        for (int id : Marked)
            if (id > 0) ids.push_back(id);
    }
    return ids;
}

int ChangeSprAttrStatus(TShop& Shop, TUser& User, const std::vector<int>& Ids) {
    // A status change is a change of the entry: the section's right 4.
    if (!User.HasRight(364, 4)) {
        ShowWarning("Уточните свои права у администратора");
        return 0;
    }
    TqxSqlConnection& conn = Shop.Connection();
    int changed = 0;
    for (int id : Ids) {
        if (id <= 0) continue;
        const qx::db::Value old =
            SelectOneValue(conn.Name(), "SELECT Status FROM SprAttr WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
        // A null status counts as 0, as COALESCE does in the update, so such an entry goes to -1.
        const int oldStatus = old.isNull() ? 0 : static_cast<int>(old.asInt64());
        TcsExecSQLQuery q;
        q.SetDatabaseName(conn.Name());
        q.SetSQL("UPDATE SprAttr SET Status = :New WHERE Id = :Id AND COALESCE(Status, 0) = :Old");
        q.ParamByName("New") = qx::db::Value(oldStatus != 0 ? 0 : -1);
        q.ParamByName("Id") = qx::db::Value(id);
        q.ParamByName("Old") = qx::db::Value(oldStatus);
        // No row is hit when the entry is gone or its status changed after the select; it is then
        // neither logged nor counted.
        if (q.ExecSQL() == 0) continue;
        User.WriteDocAction(0, id, 1, "SprAttr", "", 0);
        ++changed;
    }
    return changed;
}

int WriteSprAttrEntry(TShop& Shop, int Id, int IdTypeSpr, const std::string& Name, int IdParent) {
    TqxSqlConnection& conn = Shop.Connection();
    // Kept apart because Id is overwritten below, while the log still has to tell an insert from
    // an edit.
    const bool isNew = Id <= 0;
    if (isNew) {
        if (!Shop.GenId) throw std::logic_error("WriteSprAttrEntry: no id generator");
        Id = Shop.GenId->NextId("SprAttr");
        ExecStatement(conn.Name(), "INSERT INTO SprAttr (Id, IdTypeSpr, Name, IdParent, Status) VALUES (:Id, :T, :N, :P, 0)",
                      {{"Id", qx::db::Value(Id)}, {"T", qx::db::Value(IdTypeSpr)}, {"N", qx::db::Value(Name)},
                       {"P", qx::db::Value(IdParent)}});
    } else {
        // A rename leaves the dictionary and the parent as stored; IdTypeSpr and IdParent count
        // for new entries only.
        ExecStatement(conn.Name(), "UPDATE SprAttr SET Name = :N WHERE Id = :Id",
                      {{"Id", qx::db::Value(Id)}, {"N", qx::db::Value(Name)}});
    }
    if (Shop.User) Shop.User->WriteDocAction(0, Id, isNew ? 2 : 1, "SprAttr", "", 0);
    return Id;
}
