#pragma once

// Packet input of user-defined tables over goods: the goods settings the list
// shows by, the goods operations of its navigator and the scanner, put behind
// the list's hooks at the goods module's registration.
void InstallPacketInputGoods();

// The goods picker of user-field cards: made by the goods module, with its
// list options for card scripts and the values packet input hands on.
void InstallUserFieldGoodsPicker();
