// The register's commands on the batches of whole documents. Stock by batch
// keeps its card index and the batch side of posting; choosing and
// distributing the batches of a document by hand is not part of the
// program yet, so these answer that and change nothing.

#include "stock/ShopKartByBatch.h"

namespace {

constexpr const char* kBatchDocsMissing = "Модуль <Распределение по партиям> в системе не подключен";

bool notConnected(std::string& ErrorText) {
    ErrorText = kBatchDocsMissing;
    return false;
}

} // namespace

bool TShopKartByBatch::ReadDocBatches(int, std::vector<std::string>& List, std::string& ErrorText) {
    List.clear();
    return notConnected(ErrorText);
}

bool TShopKartByBatch::AssignBatchesForDocIn(const qx::db::DataSet&, const qx::db::DataSet&,
                                             const std::vector<std::string>&, const std::vector<std::string>&, int, int,
                                             int, std::string& ErrorText) {
    return notConnected(ErrorText);
}

bool TShopKartByBatch::AssignBatchesForDocOut(int, bool, std::string& ErrorText) { return notConnected(ErrorText); }

bool TShopKartByBatch::AutoPickBatchesForDocIn(int, std::string& ErrorText) { return notConnected(ErrorText); }

bool TShopKartByBatch::ShowAssignDocByBatch(int, int, std::string& ErrorText) { return notConnected(ErrorText); }
