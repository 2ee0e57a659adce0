#pragma once

// The item commands of the card index that need no screen: deleting an
// empty stock card (goods or batch), the analogs of an item, and putting
// items into storage cells in one go. The window asks and shows; these run
// the statements and tell what happened.

#include "core/data/MainConnectionName.h"

#include <functional>
#include <string>
#include <vector>

class TShop;

enum class TKartDeleteResult { Refused, Cancelled, Deleted, Failed };

// Deletes the stock card of a goods item in a section when its opening and
// current stock are zero. Refused (with the box that says why) for a service
// with an opening quantity and for goods whose stock rounds to something; asks
// "Удалить карточку <name>"; the statement itself checks the stock again, so a
// card that got stock meanwhile stays ("Ошибка при удалении записи из
// картотеки").
TKartDeleteResult DeleteKartCard(TShop& Shop, int IdLabel, int IdSection, const std::string& FullName);
// The same for the card of a batch in a section (table KartByBatch).
TKartDeleteResult DeleteKartByBatchCard(const std::string& DatabaseName, int IdLabelByBatch, int IdSection);

// The analogs of an item (labelanalog rows of the parent), in stored order.
std::vector<int> LabelAnalogs(const std::string& DatabaseName, int IdLabel);

// Puts each item that has no cell card in the section yet into the given
// cell with its current stock. Unmark is called for every item that is done
// with: put into the cell, or without stock. Items that already had cell
// cards, and those whose card could not be added, stay marked. Progress gets
// the position of each item counted from 0.
void KartByCellPacket(const std::string& DatabaseName, int IdSection, const std::vector<int>& Items, int Part,
                      int Stellage, int Cell, const std::function<void(int IdLabel)>& Unmark,
                      const std::function<void(int Position)>& Progress = {});
