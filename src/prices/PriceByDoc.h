#pragma once

// Price-list prices from incoming documents: the recalculation by the
// goods of the listed documents and the markup set from one document.

#include "core/data/Module.h"

#include <string>
#include <vector>

struct Moves;

// DocList: ids separated by "," (a leading "," allowed).
bool RecalcPriceByDoc(const std::string& DocList, int IdShop, const Moves& Move);
// ItemName "itemRecalcPrice2V" asks prices in currency.
bool SetPriceMarkupByDoc(int IdDoc, const Moves& Kind, const std::string& ItemName);

// The regrading register's "Пересчет цен прайса": the markup over the
// regrading's incoming document, the rows filtered by the items' ranges.
void InstallResortPriceMarkup();

// The commands the prices add to the document registers.
std::vector<qx::modules::ReestrCommand> PricesReestrCommands();
