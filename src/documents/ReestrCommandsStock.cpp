// The register's warehouse orders, and the re-forming of an outgoing
// document's batches that batch commands and document functions share.

#include "documents/ReestrCommands.h"
#include "platform/db/FieldReaders.h"
#include "ui/base/WaitMessage.h"

#include "core/data/AppHooks.h"
#include "core/data/CheckedProcedureName.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "documents/ShopDoc.h"
#include "platform/db/SqlText.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "platform/ui/Application.h"
#include "ui/base/qxInsertRecord.h"

#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

using qx::db::intOf;

namespace {

TcsCommonSetting* stockCommandSettings() { return MainShop ? MainShop->csCommonSetting : nullptr; }

std::string stockSettingText(const char* Section, const char* Name, const char* Default, const char* Caption) {
    std::string v = Default;
    if (TcsCommonSetting* s = stockCommandSettings()) s->ReadString(Section, Name, v, Default, Caption);
    return Trim(v);
}

int stockSettingInt(const char* Section, const char* Name, int Default, const char* Caption) {
    TcsCommonSetting* s = stockCommandSettings();
    return s ? s->ReadInteger(Section, Name, Default, Caption) : Default;
}

int firstIdOf(const std::string& Sql, const TSqlParamValues& Params) {
    const qx::db::Value v = SelectOneValue(MainConnectionName, Sql, Params);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

} // namespace

// ---------------------------------------------------------------------------
// Arguments

std::string TReestrCommands::DocumentList() const {
    std::vector<int> ids;
    if (R.Marks->GetMarkedCount() > 0) {
        for (const std::string& m : R.Marks->Marks())
            if (const int id = std::atoi(m.c_str()); id > 0) ids.push_back(id);
    } else if (R.CurrentId() > 0) {
        ids.push_back(R.CurrentId());
    }
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    return list;
}

namespace {

// The kind the warehouse commands work for: the register's own, or in a
// register of every kind the current document's (whose rights showed the
// command).
const Moves& stockKind(const TfrmReestr& R) { return R.IdMoves > 0 ? R.Move : R.CurrentMove; }

// Of the documents listed, those of the kind the command works for (all of
// them in a register of one kind).
std::string documentsOfKind(const TfrmReestr& R, const std::string& List) {
    if (R.IdMoves > 0 || List.empty()) return List;
    const TSqlCondition ids = SQLWhereFromCommaString(List, "Id", "IdDoc");
    if (ids.Empty()) return {};
    TSqlParamValues params = ids.Params;
    params.emplace_back("IdMoves", qx::db::Value(stockKind(R).Id));
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT Id FROM Main WHERE IdMoves = :IdMoves AND " + ids.Text + " ORDER BY Id", params);
    std::string out;
    for (size_t i = 0; i < rows.Rows.size(); ++i) out += (out.empty() ? "" : ",") + std::to_string(rows.Rows[i][0].asInt64());
    return out;
}

} // namespace

int TReestrCommands::PickingType() const {
    const TSqlParamValues p{{"IdTypeOper", qx::db::Value(R.Oper.Id)}, {"IdMoves", qx::db::Value(stockKind(R).Id)}};
    int type = firstIdOf("select Id from Storehouse_Ordertypes where IdtypeOper = :IdTypeOper and IdMoves = :IdMoves", p);
    if (type > 0) return type;
    try {
        type = firstIdOf("select t.Id from Storehouse_Ordertypes t \n"
                       "left outer join Storehouse_Ordertypemoves m on m.idOrderType = t.id \n"
                       "  where t.IdtypeOper = :IdTypeOper and m.IdMove = :IdMoves",
                       p);
    } catch (const std::exception&) {
        type = 0;
    }
    return type;
}

int TReestrCommands::ReceivingType() const {
    return firstIdOf("select Id from Storehouse_Incomingtypes where IdtypeOper = :IdTypeOper and IdMoves = :IdMoves",
                   {{"IdTypeOper", qx::db::Value(R.Oper.Id)}, {"IdMoves", qx::db::Value(stockKind(R).Id)}});
}

// ---------------------------------------------------------------------------
// Warehouse orders

void TReestrCommands::ExecMakeDocsSQL(const std::string& Sql, const std::vector<std::pair<std::string, int>>& IntParams,
                                      const std::string& ListIdDoc, bool CountResult) {
    TSqlParamValues params;
    for (const auto& [name, value] : IntParams) params.emplace_back(name, qx::db::Value(value));
    params.emplace_back("ListIdDoc", qx::db::Value(ListIdDoc));
    int64_t countDoc = 0;
    try {
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        if (CountResult) {
            countDoc = SelectRows(MainConnectionName, Sql, params).First("CountDoc").asInt64();
        } else {
            ExecStatement(MainConnectionName, Sql, params);
        }
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    if (CountResult) ShowInfo("Cформировано документов: " + std::to_string(countDoc));
    else ShowInfo("Завершено формирование документов");
}

bool TReestrCommands::warehouseHook(bool Picking, int Type, const std::string& List) {
    const int idScript = Picking ? stockSettingInt("ЛОГИСТИКА", "IDSCRIPTMAKEORDERS", 0,
                                              "Скрипт перед формированием распоряжений на сборку")
                                 : stockSettingInt("ЛОГИСТИКА", "IDSCRIPTMAKEINS", 0,
                                              "Скрипт перед формированием распоряжений на приемку");
    if (idScript <= 0 || !MainShop) return true;
    const char* stop = Picking ? "StopMakeOrder" : "StopMakeIn";
    MainShop->SetConst(Picking ? "IdOrderType" : "IdIncomingType", Variant(Type));
    MainShop->SetConst(stop, Variant(false));
    MainShop->SetConst("ListIdDoc", Variant(List));
    MainShop->SetConst("IdReestr", Variant(R.IdReestr));
    MainShop->SetConst("IdMoves", Variant(stockKind(R).Id));
    MainShop->SetConst("ErrorMessage", Variant(std::string()));
    // Scripts read the register under both names.
    ReportVariables().Set("ListIdDoc", Variant(List));
    ReportVariables().Set("IdReestr", Variant(R.IdReestr));
    ReportVariables().Set("IdReest", Variant(R.IdReestr));
    ReportVariables().Set("IdMoves", Variant(stockKind(R).Id));
    std::string errors;
    if (RunScript) RunScript(idScript, errors);
    if (!Trim(errors).empty()) ShowError(errors);
    if (MainShop->GetConst(stop).asBoolOr(false)) {
        const std::string message = MainShop->GetConst("ErrorMessage").asString();
        if (!Trim(message).empty()) ShowError(message);
        return false;
    }
    return true;
}

void TReestrCommands::makeOrders(bool Picking) {
    const Moves& kind = stockKind(R);
    if (!(R.HasRight && R.HasRight(kind.IdRights, Picking ? 25 : 29))) {
        ShowInfo("Уточните свои права у администратора");
        return;
    }
    const std::string list = documentsOfKind(R, DocumentList());
    if (list.empty() || list == "0") return;
    const int type = Picking ? PickingType() : ReceivingType();
    if (type <= 0) {
        ShowError(Picking ? "Не удается определить вид распоряжения на сборку для этого вида движения"
                          : "Не удается определить вид распоряжения на приемку для этого вида движения");
        return;
    }
    if (!warehouseHook(Picking, type, list)) return;
    std::string name;
    if (!Picking)
        name = stockSettingText("ЛОГИСТИКА", "PROCEDURE_MAKEIN", "STOREHOUSE_MAKEINCOMING",
                           "Процедура формирования распоряжений на приемку");
    else if (kind.IsInvoice)
        name = stockSettingText("ЛОГИСТИКА", "PROCEDURE_MAKEORDER", "STOREHOUSE_MAKEORDER",
                           "Процедура формирования распоряжений на сборку по заказам");
    else
        name = stockSettingText("ЛОГИСТИКА", "PROCEDURE_MAKEORDER_BYIN", "STOREHOUSE_MAKEORDER_BYIN",
                           "Процедура формирования распоряжений на сборку по приходу");
    const std::optional<std::string> proc = CheckedProcedureName(name);
    if (!proc) {
        ShowError("Процедура <" + name + "> не найдена в базе данных");
        return;
    }
    ExecMakeDocsSQL("Select * from " + *proc + "(:IdMoves, :IdType, :ListIdDoc)",
                    {{"IdMoves", kind.Id}, {"IdType", type}}, list, true);
}

void TReestrCommands::miMakeStorehouseOrdersClick() { makeOrders(true); }

void TReestrCommands::btnMakeStoreHouseInClick() { makeOrders(false); }

void TReestrCommands::miMakeDocOutByInClick() {
    const Moves& kind = stockKind(R);
    const int rights = R.Move.IdRights > 0 ? R.Move.IdRights : R.CurrentMove.IdRights;
    if (!(R.HasRight && R.HasRight(rights, 25))) {
        ShowInfo("Уточните свои права у администратора");
        return;
    }
    const std::string list = documentsOfKind(R, DocumentList());
    if (list.empty()) return;
    const int type = firstIdOf("select Id from Storehouse_Ordertypes where IdtypeOper = :IdTypeOper and IdMoves = :IdMoves",
                             {{"IdTypeOper", qx::db::Value(R.Oper.Id)}, {"IdMoves", qx::db::Value(kind.Id)}});
    const std::string name = kind.IsInvoice ? "STOREHOUSE_MAKEDOCOUT_BYINV" : "STOREHOUSE_MAKEDOCOUT_BYDOCIN";
    const std::optional<std::string> proc = CheckedProcedureName(name);
    if (!proc) {
        ShowError("Процедура <" + name + "> не найдена в базе данных");
        return;
    }
    ExecMakeDocsSQL("execute procedure " + *proc + "(:IdMoves, :IdType, :ListIdDoc)",
                    {{"IdMoves", kind.Id}, {"IdType", type}}, list, false);
}

// ---------------------------------------------------------------------------
// Batches

namespace {

int batchSchemeSetting() {
    TcsCommonSetting* s = stockCommandSettings();
    return s ? s->ReadInteger("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", 0, "Схема параллельной картотеки") : 0;
}

} // namespace

bool ReformDocOutByBatch(int IdDoc, Moves& Move, int IdReestr, const std::function<bool()>& MayChangeStatus,
                         const std::function<bool(int IdDoc, std::string& Error)>& Split, const std::string& Note,
                         std::string& Error) {
    Error.clear();
    if (!MainShop || IdDoc <= 0) return true;
    const TSelectedRows h = ReadDocHeaderRow(IdDoc);
    if (h.Empty()) return true;
    const int scheme = batchSchemeSetting();
    Opers side1, side2;
    MainShop->ReadOpers(intOf(h.First("IdType1")), side1);
    MainShop->ReadOpers(intOf(h.First("IdType2")), side2);
    const bool go = Move.TypeMove == "-" ||
                    (scheme == 1 && intOf(h.First("IdSpr1")) != intOf(h.First("IdSpr2")) && side2.Has_row == 1) ||
                    (scheme == 2 && intOf(h.First("IdType1")) != intOf(h.First("IdType2")) && side2.Has_row == 1 &&
                     side1.IdShop != side2.IdShop);
    const int status = intOf(h.First("Status"));
    if (!go || status > 1) return true;
    if (status == 0) {
        if (Split && Split(IdDoc, Error)) return true;
        if (Error.empty()) Error = "Ошибка распределения по партиям";
        return false;
    }
    if (!MayChangeStatus || !MayChangeStatus()) {
        Error = "Нет права на изменение статуса документа";
        return false;
    }
    if (!MainShop->LockDoc("Main", IdDoc, false, 1)) {
        Error = "Документ заблокирован";
        return false;
    }
    // Un-posting, the new distribution and posting again are one change: a
    // failure of any step leaves the document posted as it was.
    bool ok = false;
    try {
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        TShopDoc& doc = ShopDocOf(*MainShop);
        doc.ChangeStatus(IdDoc, IdReestr, Move, Note, Error, false);
        if (Error.empty() && !(Split && Split(IdDoc, Error)) && Error.empty())
            Error = "Ошибка распределения по партиям";
        if (Error.empty()) doc.ChangeStatus(IdDoc, IdReestr, Move, Note, Error, false);
        if (Error.empty()) {
            tx.commit();
            ok = true;
        }
    } catch (const std::exception& e) {
        Error = e.what();
    }
    MainShop->UnLockDoc("Main", IdDoc);
    return ok;
}
