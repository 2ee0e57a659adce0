#pragma once
// TShopDocChain: documents made from other documents along a chain the
// administrator describes in the user-defined table DocChainList. Each made
// row takes what is left of its source row (the quantity no earlier chain
// document took) and is linked to it in DocChainSource, which is how the
// rest is known and how made documents are found again for deletion.
//
//   TShopDocChain& chains = ...;        // MainShop->ShopDocChain while UseDocChain is on
//   chains.MakeDocs(IdChain, "12,15,");  // asks the chain's parameters, makes, lists failures
//   chains.DeleteDocs(IdChain, "12,");
//
// One made document is one transaction, from its first row to the commit
// after the chain's after-script; the before-script and a making script
// run outside it. The chain's scripts are stored scripts run by id; they
// see the object as "ShopDocChain" and the document being made as its
// Document.

#include <memory>
#include <string>
#include <vector>

class TShop;
class TcsCommonSetting;
class TcsDocument;

class TShopDocChain {
public:
    explicit TShopDocChain(TShop& Shop);
    ~TShopDocChain();
    TShopDocChain(const TShopDocChain&) = delete;
    TShopDocChain& operator=(const TShopDocChain&) = delete;

    // ---- settings (ЦЕПОЧКИ_ДОКУМЕНТОВ) -----------------------------------------------------
    bool UseDocChain = false;
    int dcIdScriptSection = 0;
    void ReadSettings(TcsCommonSetting& Settings);

    // ---- members scripts read and write ------------------------------------------------
    int IdChain = 0;
    // While making: the source document; while deleting: the made document.
    int IdMain = 0;
    int IdMoves = 0, IdCorrOper = 0, IdSection = 0, IdCorrAnalit = 0;
    int IdType1 = 0, IdType2 = 0, IdSpr1 = 0, IdSpr2 = 0;
    // 1: made documents are posted.
    int Status = 0;
    std::string ErrorMessage;
    // Set by a chain script to stop the making; cleared when a run starts.
    bool StopDocument = false;
    // The document of the current run; none outside a run.
    TcsDocument* Document() const { return document_.get(); }

    // ---- definitions ----------------------------------------------------------------------
    // The user-defined tables DocChainList and the parameter form DOCCHAINASK;
    // written again only where they differ.
    bool CreateChainListDefinition();
    bool CreateAskFormDefinition();

    // ---- runs -----------------------------------------------------------------------------
    // One source document: made as a draft and opened for editing; left
    // without saving it is deleted, saved it is posted when the chain says so.
    void MakeDocAndEdit(int Chain, int IdSource);
    // Ids as text, each followed by ",". Failures are shown after the run.
    void MakeDocs(int Chain, const std::string& Ids);
    // Deletes the documents the chain made from the sources (posted ones
    // are un-posted first); the others are still deleted after a failure.
    void DeleteDocs(int Chain, const std::string& Ids);
    // Makes one document from IdMain with the members; its id, 0 when none.
    int MakeDoc();
    // The chain's row and scripts, then its parameters (asked when the
    // chain lists kinds of movement). False: nothing is to be made.
    bool LoadChain(bool Ask);
    bool AskParams();
    void OpenChain();

    // What the last run could not do: one line per source or made document.
    std::vector<std::string> Failures;

private:
    struct ChainRow;
    void addScriptError(const std::string& Text);
    // Runs a stored script without showing its errors; false with the text added.
    bool runScript(int IdScript);
    void linkRow(int IdMade, int IdRow, int IdRowSource);

    TShop& shop_;
    std::unique_ptr<TcsDocument> document_;
    std::unique_ptr<ChainRow> chain_;
    int IdScriptBefore = 0, IdScriptAfter = 0, IdScriptMaking = 0;
};

// Publishes the chain object to scripts as "ShopDocChain".
void RegisterDocChainScriptObject();
