#pragma once

// The lock a TShop holds: the EditedRecord row stays locked by a write
// transaction of its own on the connection for as long as the lock lives, so
// that the engine frees it when the holder's attachment ends, however it ends.

#include "trade/core/Shop.h"

struct TShop::HeldLock {
    TTransactionDesc Desc;
    int LockId = 0;  // 0: a claim, its row never committed
    uint64_t Generation = 0;
};
