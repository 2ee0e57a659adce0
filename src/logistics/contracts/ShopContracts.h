#pragma once

// The contracts module object: contracts with counterparties, their kinds,
// their appendices (agreed prices) and the goods rows of an appendix, kept
// as user-defined tables. It writes their definitions on the designer's
// command, opens the registers of contracts and of appendices, moves an
// appendix between "Не активный" and "Активный" (an active appendix's goods
// and prices become the contract's rows, which the documents of the
// contract read), and deletes contracts and appendices with their rows.
// It is there only while the contracts are switched on
// (ДОГОВОРА/UseContracts):
//
//   if (TShopContracts* c = ShopContracts(*MainShop)) c->ShowContracts(0, 0, 0, 0, 338);

#include "core/data/ReadQuery.h"
#include "trade/core/ContractLocks.h"

#include <functional>
#include <string>
#include <vector>

class TqxSqlConnection;
class TShop;
class TcsCommonSetting;
class TfrmAnyTableSprList;

class TShopContracts {
public:
    explicit TShopContracts(TShop& Shop);

    // The objects of accounting allowed for contracts (a comma list of ids).
    std::string Contracts_TOList;
    void ReadSettings(TcsCommonSetting& Settings);

    // The designer's command: the pick list of objects of accounting, the
    // kinds' table, the general tables and the tables of every kind. Running
    // it again rewrites only what differs and adds the kinds made since.
    void MakeSystemSpr();
    // The view of objects of accounting and the kinds' table; the view's id.
    int MakeContractsVid();
    // The contracts' table of one kind (0: the general one) and, with
    // appendices, the appendices' tables of that kind.
    void MakeContractsTables(int Kind, const std::string& KindName, int IdView, int IdKindsDefinition, bool WithApps,
                             const std::string& CounterpartCaption);

    // The registers, modeless; null when nothing opened.
    TfrmAnyTableSprList* ShowContracts(int Kind, int IdFirm, int IdTypeSpr, int IdSpr, int RightCode);
    TfrmAnyTableSprList* ShowContractApps(int IdContract, int Kind, int IdFirm, int IdSpr, int RightCode);

    // Status changes of an appendix: the contract's rows, the status (from
    // the expected old one) and the action log in one transaction. False
    // with the reason, nothing changed.
    bool ActivateContractApp(int IdApp, std::string& ErrorText);
    bool DeactivateContractApp(int IdApp, std::string& ErrorText);
    // Runs the procedure that makes (IdActivate) or removes (IdDeactivate)
    // the contract's rows of an appendix, in the caller's transaction;
    // raises on failure.
    void ExecChangeStatusContractsApp(int IdContract, int IdActivate, int IdDeactivate);

    // Deletes a contract (only without appendices) with its rows, or an
    // inactive appendix with its goods rows, in one transaction. False with
    // the reason (empty when the user said no).
    bool DeleteContract(int IdContract, bool Ask, std::string& ErrorText);
    bool DeleteContractApp(int IdApp, bool Ask, std::string& ErrorText);

    // The handlers the registers get.
    void ChangeAppStatusClick(TfrmAnyTableSprList& List);
    void EditAppClick(TfrmAnyTableSprList& List);
    void DeleteAppClick(TfrmAnyTableSprList& List);
    void DeleteContractClick(TfrmAnyTableSprList& List);
    void ShowAppsClick(TfrmAnyTableSprList& List);

    // The errors of the last status change of several appendices (shown in
    // the memo window "Ошибки при изменении статуса документов").
    std::vector<std::string> LastStatusErrors;

private:
    TShop& shop_;
    bool changeStatus(int IdApp, bool Activate, std::string& ErrorText);
    // What deleting a contract or an appendix touches: the table, its rows'
    // table with the key that points back, and the texts shown.
    // Hold locks, in the deletion's transaction, the rows whose state allows
    // it and raises (TStateRefused) when they no longer do.
    struct RowsDeletion {
        std::string Table, RowsTable, RowsKey, Refusal, QuestionCaption, Question;
        std::function<void(TqxSqlConnection& Conn)> Hold;
    };
    bool deleteWithRows(const RowsDeletion& What, int Id, bool Ask, std::string& ErrorText);
};

// The module object while the contracts are on, else null (and none kept).
TShopContracts* ShopContracts(TShop& Shop);

// The card scripts written with the definitions (A to F), for the tests of
// their behaviour.
std::vector<std::string> ContractsKindActivationScript();
std::vector<std::string> ContractActivationScript(int Kind);
std::vector<std::string> ContractFocusScript();
std::vector<std::string> ContractAppActivationScript();
std::vector<std::string> ContractKindChangeScript();
std::vector<std::string> ContractTypeOperChangeScript();

// The designer's command, offered while the contracts are on.
void InstallContractsReferenceSet();
