#pragma once

// TBuhOper: the accounting entries (BuhOper) of documents. Generated
// entries name their document (IdMain); entries written by hand are marked
// IsManual = 1.
//
//   TBuhOper& entries = shop.Service<TBuhOper>();
//   if (!entries.DeleteByDoc(IdDoc, error, true, true, "")) ...   // rolled back by the caller

#include <string>

class TShop;
class TcsCommonSetting;

class TBuhOper {
public:
    explicit TBuhOper(TShop& Shop) : shop_(Shop) {}

    // ГЕНЕРАЦИЯ_ПРОВОДОК/DontEditOperByDoc: the entries of a document are
    // not edited by hand but follow the document.
    bool DontEditOperByDoc = false;
    void ReadSettings(TcsCommonSetting& Settings);

    // Deletes the entries of a document in Id order, each after its check
    // (with Check), skipping the entries made by hand when SkipManual; stops
    // at the first failure (false, the reason in ErrorText). Runs in the
    // global transaction when one is open. Note is not used.
    bool DeleteByDoc(int IdDoc, std::string& ErrorText, bool Check, bool SkipManual, const std::string& Note);
    // Whether every entry of the document may be deleted; every entry may
    // while no entry is closed by a period of the books.
    bool CheckDeleteByDoc(int IdMain, std::string& ErrorText, bool Flag);
    // The number of entries of a document.
    int CountByDoc(int IdMain);

    // The book and the entry mode the entries window of a document opens
    // with, set before ShowDocOpers.
    int IdBuhBook = 0;
    int EntryMode = 0;
    // The entries window ("Проводки") of a document.
    bool ShowDocOpers(int IdDoc);

private:
    TShop& shop_;
};
