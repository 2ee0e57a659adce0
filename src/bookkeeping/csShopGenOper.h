#pragma once

// TcsShopGenOper: the generation of accounting entries from documents by
// the typical operations of their objects of accounting, with its settings
// (section ГЕНЕРАЦИЯ_ПРОВОДОК) and the documents' bookkeeping state
// (Main.BuhState).
//
//   TcsShopGenOper& gen = shop.Service<TcsShopGenOper>();
//   if (gen.AutoGenOperByDoc) gen.GenOper({IdDoc}, error);

#include "platform/value/DateTime.h"

#include <string>
#include <vector>
#include "core/data/Module.h"

class TShop;
class TcsCommonSetting;

class TcsShopGenOper {
public:
    explicit TcsShopGenOper(TShop& Shop) : shop_(Shop) {}

    // Entries are generated as documents change.
    bool AutoGenOperByDoc = false;
    // The least status of a document whose entries are generated: 0 draft,
    // 1 posted, 2 closed.
    int MinStatusForGenOper = 1;
    void ReadSettings(TcsCommonSetting& Settings);

    // Generates the entries of the documents by the typical operations; no
    // typical operation generates anything yet, so the result is true and
    // nothing is written.
    bool GenOper(const std::vector<int>& IdDocs, std::string& ErrorText);
    // Sets the bookkeeping state of a document (and its date) when it
    // differs; false with the message in ErrorText.
    bool SetBuhState(int BuhState, int IdDoc, std::string& ErrorText);

    // The typical operation of an account pair valid on a date: its id, or
    // 0 with the reason in Explanation; LetManual above 0 when it allows
    // entries by hand for a document.
    int FindTypicalOper(const std::string& DebitCode, const std::string& CreditCode, TDateTime Date, int& LetManual,
                        std::string& Explanation);

private:
    TShop& shop_;
};

// Installs the bookkeeping's part of document posting, reopening and
// deletion into the document service.
void InstallBookkeepingDocumentLinks();
// The bookkeeping's steps of posting a document and of taking it back to
// draft.
std::vector<qx::modules::DocumentStep> BookkeepingDocumentSteps();
