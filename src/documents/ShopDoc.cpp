#include "documents/ShopDoc.h"

#include "core/data/CommonSql.h"
#include "core/data/csViewQuery.h"
#include "trade/core/Shop.h"

TShopDoc::TShopDoc(TShop& Shop) : shop_(Shop) {}

TShopDoc::~TShopDoc() = default;

void TShopDoc::Init() {
    header_ = std::make_unique<TcsViewQuery>();
    header_->SetSQLConnection(&shop_.Connection());
    header_->SetSQL("SELECT * FROM Main WHERE Id = :IdDoc");
    rows_ = std::make_unique<TcsViewQuery>();
    rows_->SetSQLConnection(&shop_.Connection());
    rows_->SetSQL("SELECT * FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id");
}

TcsViewQuery& TShopDoc::OpenHeader(int IdDoc) {
    if (!header_) Init();
    OpenByParam(header_.get(), "IdDoc", Variant(IdDoc));
    return *header_;
}

TcsViewQuery& TShopDoc::OpenRows(int IdDoc) {
    if (!rows_) Init();
    OpenByParam(rows_.get(), "IdDoc", Variant(IdDoc));
    return *rows_;
}

void InstallDocumentService() {
    TradeCoreHooks().MakeDocuments = [](TShop& Shop) -> std::unique_ptr<TShopDocService> {
        auto doc = std::make_unique<TShopDoc>(Shop);
        doc->Init();
        return doc;
    };
}
