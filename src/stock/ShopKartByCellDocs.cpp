// The register's commands on the storage cells of whole documents: the
// revision by compartment and the spreading of a document over cells. The
// cell card index is kept; these two are not part of the program yet, so
// they answer that and change nothing.

#include "stock/ShopKartByCell.h"

namespace {

constexpr const char* kCellDocsMissing = "Модуль <Ревизия по местам хранения> в системе не подключен";

} // namespace

bool TShopKartByCell::MakeCellRevisionDoc(int, int, int, int, int, std::string& ErrorText) {
    ErrorText = kCellDocsMissing;
    return false;
}

bool TShopKartByCell::AssignCellsForDoc(int, bool, std::string& ErrorText) {
    ErrorText = kCellDocsMissing;
    return false;
}
