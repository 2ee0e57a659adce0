#pragma once

// The storage-cell and batch stages of the card index's stock check of
// listed goods (or of one document's place and batch rows), installed as the
// trade core's hook by the stock module.

#include <string>
#include <vector>

class TShop;

void CheckStockStages(TShop& Shop, const std::vector<int>& Goods, int IdDoc, const std::vector<int>& Sections,
                      const std::string& ProtocolFile, int& ErrorCount);
