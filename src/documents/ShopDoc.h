#pragma once

// TShopDoc: the document service of the business object (TShop::ShopDoc).
// It keeps the queries through which other services read one document: its
// header (a row of Main) and its rows (table Doc). The trade core reaches it
// through TShopDocService; InstallDocumentService lets TShop::Documents()
// make one.

#include "trade/core/TradeCoreHooks.h"

#include <memory>

class TShop;
class TcsViewQuery;

class TShopDoc : public TShopDocService {
public:
    explicit TShopDoc(TShop& Shop);
    ~TShopDoc() override;
    TShopDoc(const TShopDoc&) = delete;
    TShopDoc& operator=(const TShopDoc&) = delete;

    // Prepares the queries on the business object's connection.
    void Init();

    // Reopen the header row of the document, and its rows in Id order; the
    // query stays open for the caller.
    TcsViewQuery& OpenHeader(int IdDoc) override;
    TcsViewQuery& OpenRows(int IdDoc) override;

private:
    TShop& shop_;
    std::unique_ptr<TcsViewQuery> header_, rows_;
};

// Installs the document service into the trade core's hooks.
void InstallDocumentService();
