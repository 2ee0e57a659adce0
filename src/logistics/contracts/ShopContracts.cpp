#include "logistics/contracts/ShopContracts.h"

#include "core/data/AppHooks.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "references/AnyTableList.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/qxInsertRecord.h"
#include "users/User.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

const char* const kNoRights = "Уточните свои права у администратора";

qx::db::Value idValue(int Id) { return qx::db::Value(Id); }

using qx::db::intOf;

std::string textOf(const qx::db::Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

std::string dateOf(const qx::db::Value& V) {
    return V.isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", V.asDateTime());
}

// The ids of a comma list that are integers; anything else in it is left out.
std::vector<int> idsOf(const std::string& List) {
    std::vector<int> ids;
    std::istringstream in(List);
    for (std::string item; std::getline(in, item, ',');) {
        const std::string t = Trim(item);
        if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) ids.push_back(std::atoi(t.c_str()));
    }
    return ids;
}

std::string joinIds(const std::vector<int>& Ids) {
    std::string s;
    for (int id : Ids) s += (s.empty() ? "" : ",") + std::to_string(id);
    return s;
}

std::string joinWith(const std::vector<std::string>& Parts, const std::string& Separator) {
    std::string s;
    for (const std::string& p : Parts) s += (s.empty() ? "" : Separator) + p;
    return s;
}

int definitionByAlias(const std::string& Alias) {
    const qx::db::Value v = SelectOneValue(
        MainConnectionName,
        "select first 1 Id from DefineSprInAnyTable where Upper(AliasName) = :Alias or Upper(TableName) = :Alias order by Id",
        {{"Alias", qx::db::Value(UpperCaseRus(Alias))}});
    return intOf(v);
}

std::string nameOf(const char* Table, int Id) {
    return textOf(SelectOneValue(MainConnectionName, std::string("select Name from ") + Table + " where Id = :Id",
                                 {{"Id", idValue(Id)}}));
}

int isAppCenaInput(int Kind) {
    return intOf(SelectOneValue(MainConnectionName, "select IsAppCenaInput from ContractsVid where Id = :Id",
                                {{"Id", idValue(Kind)}}));
}

void showList(TfrmAnyTableSprList* List) {
    AnyTableSprListWindow = List;
    List->show();
}

} // namespace

TShopContracts::TShopContracts(TShop& Shop) : shop_(Shop) {}

void TShopContracts::ReadSettings(TcsCommonSetting& Settings) {
    Settings.ReadTableSet("ДОГОВОРА", "Contracts_TOList", Contracts_TOList,
                          "TableName=Type_oper;FieldId=Id;FieldName=Name;FieldCode=Name;DefaultOrder=Name;"
                          "FilterText=Status>=0 and Type_Spr>0",
                          "", "Допустимые объекты учета");
}

TShopContracts* ShopContracts(TShop& Shop) {
    if (!Shop.UseContracts) {
        Shop.Services.Attach<TShopContracts>(nullptr);
        Shop.ShopContracts = nullptr;
        return nullptr;
    }
    Shop.ShopContracts = &Shop.Service<TShopContracts>();
    return Shop.ShopContracts;
}

TfrmAnyTableSprList* TShopContracts::ShowContracts(int Kind, int IdFirm, int IdTypeSpr, int IdSpr, int RightCode) {
    // A counterparty's register: the kinds its reference may have.
    if (IdSpr > 0 && Kind <= 0) {
        std::string objects = "select Id from Type_oper where Type_spr = :T and Status >= 0";
        const std::vector<int> allowed = idsOf(Contracts_TOList);
        if (!allowed.empty()) objects += " and Id in (" + joinIds(allowed) + ")";
        const TSelectedRows types = SelectRows(MainConnectionName, objects, {{"T", idValue(IdTypeSpr)}});
        std::vector<std::string> likes;
        for (size_t i = 0; i < types.Rows.size(); ++i) {
            const std::string id = std::to_string(intOf(types.Field(i, "ID")));
            likes.push_back("TypeOperList like '" + id + ",%' or TypeOperList like '%," + id +
                            "' or TypeOperList like '%," + id + ",%' or TypeOperList = '" + id + "'");
        }
        TSelectedRows kinds;
        if (!likes.empty())
            kinds = SelectRows(MainConnectionName,
                               "select Id from ContractsVid where Status >= 0 and (" + joinWith(likes, " or ") + ")");
        if (kinds.Empty()) {
            ShowInfo("Для данного аналитического справочника не определены виды договоров");
            return nullptr;
        }
        if (kinds.Rows.size() == 1) Kind = intOf(kinds.Field(0, "ID"));
    }
    const std::string alias = Kind > 0 ? "CON_" + std::to_string(Kind) : "CON";
    const int def = definitionByAlias(alias);
    TfrmAnyTableSprList* list = NewAnyTableSprList(def, RightCode);
    TAnyTableListModel& m = list->Model;
    std::vector<std::string> filter;
    if (IdSpr > 0) filter.push_back(alias + ".IdSpr=" + std::to_string(IdSpr));
    if (Kind > 0) filter.push_back(alias + ".IdContractsVid=" + std::to_string(Kind));
    if (IdFirm > 0) filter.push_back(alias + ".IdFirm=" + std::to_string(IdFirm));
    m.SystemFilterText = joinWith(filter, " and ");
    m.CaptionOverride = "Реестр договоров. ";
    m.HideStatus = true;
    m.Params = {"IdTypeSpr=" + std::to_string(IdTypeSpr), "IdSpr=" + std::to_string(IdSpr),
                "IdContractsVid=" + std::to_string(Kind), "IdFirm=" + std::to_string(IdFirm)};
    TAnyTableListExtension& x = list->Extension;
    x.ViewCaption = "Просмотр договора";
    if (Kind <= 0 || isAppCenaInput(Kind) == 1)
        x.Commands.push_back({.Name = "itemShowApps",
                              .Caption = "Приложения к договору",
                              .ShortCut = "Ctrl+P",
                              .Position = 3,
                              .BarButton = true,
                              .Hint = "Приложения к договору (Ctrl+P)",
                              .Run = [this](TfrmAnyTableSprList& L) { ShowAppsClick(L); }});
    x.Delete = [this](TfrmAnyTableSprList& L) { DeleteContractClick(L); };
    list->InitList();
    if (!list->Ready()) {
        list->free();
        return nullptr;
    }
    showList(list);
    return list;
}

TfrmAnyTableSprList* TShopContracts::ShowContractApps(int IdContract, int Kind, int IdFirm, int IdSpr, int RightCode) {
    // A kind without appendices has no register of them. Without a kind
    // (the menu, the reference list) every appendix is listed, narrowed by
    // what was given.
    if (Kind > 0 && isAppCenaInput(Kind) != 1) return nullptr;
    const int def = Kind > 0 ? definitionByAlias("CAPP_" + std::to_string(Kind)) : definitionByAlias("CAPP");
    const std::string alias = Kind > 0 ? "CAPP_" + std::to_string(Kind) : "CAPP";
    TfrmAnyTableSprList* list = NewAnyTableSprList(def, RightCode);
    TAnyTableListModel& m = list->Model;
    std::string caption = "Реестр приложений к договорам ";
    if (IdContract > 0) {
        m.SystemFilterText = alias + ".IdContract=" + std::to_string(IdContract);
        caption += textOf(SelectOneValue(MainConnectionName,
                                         "select 'по договору № ' || Trim(NDoc) from Contracts where Id = :Id",
                                         {{"Id", idValue(IdContract)}}));
    } else {
        std::vector<std::string> on;
        if (IdFirm > 0) {
            on.push_back("c.IdFirm=" + std::to_string(IdFirm));
            caption += " " + nameOf("CommonSpr", IdFirm);
        }
        if (Kind > 0) {
            on.push_back("c.IdContractsVid=" + std::to_string(Kind));
            caption += " вида " + nameOf("ContractsVid", Kind);
        }
        if (IdSpr > 0) {
            on.push_back("c.IdSpr=" + std::to_string(IdSpr));
            caption += ". " + nameOf("CommonSpr", IdSpr);
        }
        if (!on.empty())
            m.SystemFilterText =
                alias + ".IdContract in (select c.Id from Contracts c where " + joinWith(on, " and ") + ")";
    }
    m.CaptionOverride = caption;
    m.HideStatus = true;
    m.Params = {"IdSpr=" + std::to_string(IdSpr), "IdContract=" + std::to_string(IdContract),
                "IdContractsVid=" + std::to_string(Kind), "IdFirm=" + std::to_string(IdFirm)};
    TAnyTableListExtension& x = list->Extension;
    x.ViewCaption = "Просмотр приложения к договору";
    x.Status = [this](TfrmAnyTableSprList& L) { ChangeAppStatusClick(L); };
    x.StatusRights = {.AnyOf = {4}};
    x.Delete = [this](TfrmAnyTableSprList& L) { DeleteAppClick(L); };
    x.Edit = [this](TfrmAnyTableSprList& L) { EditAppClick(L); };
    list->InitList();
    if (!list->Ready()) {
        list->free();
        return nullptr;
    }
    showList(list);
    return list;
}

void TShopContracts::ShowAppsClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0) return;
    const TSelectedRows c =
        SelectRows(MainConnectionName, "select IdContractsVid, IdSpr from Contracts where Id = :Id", {{"Id", idValue(id)}});
    if (c.Empty()) return;
    ShowContractApps(id, intOf(c.Field(0, "IDCONTRACTSVID")), 0, intOf(c.Field(0, "IDSPR")), 339);
}

void TShopContracts::ExecChangeStatusContractsApp(int IdContract, int IdActivate, int IdDeactivate) {
    const bool activate = IdActivate > 0;
    ExecStatement(MainConnectionName, "execute procedure CHANGESTATUSCONTRACTSAPP(:IdContract, :IdApp, :Mode)",
                  {{"IdContract", idValue(IdContract)},
                   {"IdApp", idValue(activate ? IdActivate : IdDeactivate)},
                   {"Mode", idValue(activate ? 1 : 0)}});
}

// The procedure, the status and the log stand or fall together: an appendix
// never shows "Активный" without its goods in the contract's rows.
bool TShopContracts::changeStatus(int IdApp, bool Activate, std::string& ErrorText) {
    ErrorText.clear();
    const std::string missing = "Приложение к договору (IdContractApp=" + std::to_string(IdApp) + ") не найдено";
    if (IdApp <= 0) {
        ErrorText = missing;
        return false;
    }
    try {
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        OwnGlobalTransaction tx(conn);
        // The status as it stands under the rows' locks, not as a list
        // showed it: an appendix deleted or changed on another workstation
        // meanwhile is left as that one left it.
        const TSelectedRows app = HoldContractApp(conn, IdApp);
        if (app.Empty()) {
            ErrorText = missing;
            return false;
        }
        const int from = Activate ? 0 : 1;
        if (intOf(app.Field(0, "STATUS")) != from) {
            ErrorText = Activate ? "Приложение к договору должно быть в статусе \"Неактивный\""
                                 : "Приложение к договору должно быть в статусе \"Активный\"";
            return false;
        }
        const int contract = intOf(app.Field(0, "IDCONTRACT"));
        ExecStatement(MainConnectionName, "update ContractsApp set Status = :New where Id = :Id",
                      {{"New", idValue(Activate ? 1 : 0)}, {"Id", idValue(IdApp)}});
        ExecChangeStatusContractsApp(contract, Activate ? IdApp : 0, Activate ? 0 : IdApp);
        if (shop_.User) shop_.User->WriteDocAction(98, IdApp, Activate ? 18 : 17, "ContractsApp", "", 0);
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    return true;
}

bool TShopContracts::ActivateContractApp(int IdApp, std::string& ErrorText) { return changeStatus(IdApp, true, ErrorText); }

bool TShopContracts::DeactivateContractApp(int IdApp, std::string& ErrorText) {
    return changeStatus(IdApp, false, ErrorText);
}

void TShopContracts::ChangeAppStatusClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0) return;
    struct Refresh {
        TfrmAnyTableSprList& L;
        ~Refresh() { L.navBtnRefresh(); }
    } refresh{List};
    const int status = intOf(SelectOneValue(MainConnectionName, "select Status from ContractsApp where Id = :Id",
                                            {{"Id", idValue(id)}}));
    bool activate = false;
    if (status == 0) {
        activate = true;
        if (!List.Model.HasRight(4) && !List.Model.HasRight(18)) {
            ShowInfo(kNoRights);
            return;
        }
    } else if (status == 1) {
        if (!List.Model.HasRight(4) && !List.Model.HasRight(17)) {
            ShowInfo(kNoRights);
            return;
        }
    } else {
        ShowInfo("Для изменения статуса, документ должен быть <Черновиком> или <Чистовиком>");
        return;
    }
    const std::vector<int> work =
        List.ChooseWorkList(activate ? "Изменение статуса на <Чистовик>" : "Изменение статуса на <Черновик>");
    if (work.empty()) return;
    LastStatusErrors.clear();
    std::unique_ptr<TProgressForm> progress;
    if (work.size() > 1) {
        progress = std::make_unique<TProgressForm>();
        progress->Caption = "Изменение статуса приложения к договору";
        progress->ShowTime = true;
        progress->SetMaxValue(int(work.size()));
        progress->Show();
    }
    int done = 0;
    for (auto it = work.rbegin(); it != work.rend(); ++it) {
        std::string error;
        const bool ok = activate ? ActivateContractApp(*it, error) : DeactivateContractApp(*it, error);
        if (ok) {
            if (List.InsertRecord->IsMarked(*it)) List.InsertRecord->UnmarkRecord(*it);
        } else {
            LastStatusErrors.push_back(activate ? ": " + error : error);
        }
        if (progress) progress->SetPosition(++done);
    }
    progress.reset();
    if (!LastStatusErrors.empty()) ShowInfoMemo(LastStatusErrors, "Ошибки при изменении статуса документов");
}

void TShopContracts::EditAppClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0) return;
    if (!List.Model.HasRight(3)) {
        ShowInfo(kNoRights);
        return;
    }
    const int status = intOf(SelectOneValue(MainConnectionName, "select Status from ContractsApp where Id = :Id",
                                            {{"Id", idValue(id)}}));
    if (status != 0) {
        ShowInfo("Приложение к договору должно быть в статусе <Черновик>");
        return;
    }
    List.navBtnEdit();
}

namespace {

// A deleted record leaves the list where it stood.
void removeRow(TfrmAnyTableSprList& List, int Id) {
    if (List.InsertRecord->IsMarked(Id)) List.InsertRecord->UnmarkRecord(Id);
    if (List.CurrentId() == Id) List.qSpr.deleteRecord();
}

} // namespace

void TShopContracts::DeleteAppClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0) return;
    if (!List.Model.HasRight(3)) {
        ShowInfo(kNoRights);
        return;
    }
    std::string error;
    if (DeleteContractApp(id, true, error)) removeRow(List, id);
    else if (!error.empty()) ShowError(error);
}

void TShopContracts::DeleteContractClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0) return;
    if (!List.Model.HasRight(3)) {
        ShowInfo(kNoRights);
        return;
    }
    std::string error;
    if (DeleteContract(id, true, error)) removeRow(List, id);
    else if (!error.empty()) ShowError(error);
}

// A contract and an appendix go the same way: references from elsewhere
// refuse it (its own rows do not count), the user is asked, then its rows and
// itself go in one transaction with the action logged.
bool TShopContracts::deleteWithRows(const RowsDeletion& What, int Id, bool Ask, std::string& ErrorText) {
    std::string upper = What.RowsTable + "," + What.RowsKey;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::vector<std::string> skip = {upper};
    std::string refusal;
    if (!shop_.Relation().CanDeleteExcept(What.Table, Id, skip, refusal, 0)) {
        ErrorText = refusal.empty() ? What.Refusal : refusal;
        return false;
    }
    if (Ask && !AskQuestion(What.QuestionCaption, What.Question)) return false;
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    OwnGlobalTransaction tx(conn);
    What.Hold(conn);
    const TSqlParamValues p{{"Id", idValue(Id)}};
    ExecStatement(MainConnectionName, "delete from " + What.RowsTable + " where " + What.RowsKey + " = :Id", p);
    ExecStatement(MainConnectionName, "delete from " + What.Table + " where Id = :Id", p);
    if (shop_.User) shop_.User->WriteDocAction(98, Id, 3, What.Table, "", 0);
    tx.commit();
    return true;
}

bool TShopContracts::DeleteContract(int IdContract, bool Ask, std::string& ErrorText) {
    ErrorText.clear();
    try {
        const TSelectedRows c = SelectRows(MainConnectionName, "select * from Contracts where Id = :IdContract",
                                           {{"IdContract", idValue(IdContract)}});
        if (c.Empty() || intOf(c.Field(0, "ID")) != IdContract) {
            ErrorText = "Договор (IdContract=" + std::to_string(IdContract) + ") не найден";
            return false;
        }
        // Counted before the question, and again under the contract's lock,
        // which an appendix's save takes: one added on another workstation
        // while the question was open is not left without its contract.
        const auto refuseApps = [IdContract] {
            const int apps = intOf(SelectOneValue(MainConnectionName,
                                                  "select Count(*) as cnt from ContractsApp where IdContract = :IdContract",
                                                  {{"IdContract", idValue(IdContract)}}));
            return apps > 0 ? "По договору найдено " + std::to_string(apps) + " приложений. Удаление отменено"
                            : std::string();
        };
        ErrorText = refuseApps();
        if (!ErrorText.empty()) return false;
        const std::string missing = "Договор (IdContract=" + std::to_string(IdContract) + ") не найден";
        const RowsDeletion what{"Contracts", "ContractsRow", "IdContract", "Запрещено удалять договор",
                                "Удаление договора",
                                "Удалять договор № " + textOf(c.Field(0, "NDOC")) + " от " +
                                    dateOf(c.Field(0, "DATEDOC")) + "?",
                                [&](TqxSqlConnection& Conn) {
                                    if (HoldContract(Conn, IdContract).Empty()) throw TStateRefused(missing);
                                    if (const std::string refusal = refuseApps(); !refusal.empty())
                                        throw TStateRefused(refusal);
                                }};
        return deleteWithRows(what, IdContract, Ask, ErrorText);
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    return true;
}

bool TShopContracts::DeleteContractApp(int IdApp, bool Ask, std::string& ErrorText) {
    ErrorText.clear();
    try {
        const TSelectedRows a = SelectRows(MainConnectionName, "select * from ContractsApp where Id = :IdContractApp",
                                           {{"IdContractApp", idValue(IdApp)}});
        const std::string missing = "Приложение к договору (IdContractApp=" + std::to_string(IdApp) + ") не найдено";
        const std::string active = "Для удаление приложение к договору должно быть в статусе <Не активно>";
        if (a.Empty()) {
            ErrorText = missing;
            return false;
        }
        if (intOf(a.Field(0, "STATUS")) != 0) {
            ErrorText = active;
            return false;
        }
        const TSelectedRows c = SelectRows(MainConnectionName, "select * from Contracts where Id = :IdContract",
                                           {{"IdContract", idValue(intOf(a.Field(0, "IDCONTRACT")))}});
        const RowsDeletion what{"ContractsApp", "ContractsAppRow", "IdContractsApp",
                                "Запрещено удалять приложение к договору ", "Удаление приложения к договору",
                                "Удалять приложение к договору № " +
                                    (c.Empty() ? std::string() : textOf(c.Field(0, "NDOC"))) + " от " +
                                    (c.Empty() ? std::string() : dateOf(c.Field(0, "DATEDOC"))) + "?",
                                // Inactive still when it goes: one activated on
                                // another workstation while the question was
                                // open keeps its goods in the contract's rows.
                                [&](TqxSqlConnection& Conn) {
                                    const TSelectedRows held = HoldContractApp(Conn, IdApp);
                                    if (held.Empty()) throw TStateRefused(missing);
                                    if (intOf(held.Field(0, "STATUS")) != 0) throw TStateRefused(active);
                                }};
        return deleteWithRows(what, IdApp, Ask, ErrorText);
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    return true;
}
