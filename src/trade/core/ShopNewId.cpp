#include "trade/core/ShopNewId.h"

#include "core/data/GenId.h"
#include "trade/core/Shop.h"

#include <stdexcept>

int GetNewId(std::string_view TableName, TShop* Shop) {
    TShop* shop = Shop ? Shop : MainShop;
    if (!shop) throw std::runtime_error("Нет объекта учета для нового идентификатора");
    return shop->idGenerator().NextId(TableName);
}
