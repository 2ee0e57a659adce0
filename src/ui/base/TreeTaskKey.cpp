/*
 * Maps an item to its key by range tests tried in order, the first match winning: Id 150 under
 * parent 5 gives "1", but under parent 2 it gives "2".
 */
#include "ui/base/TreeTaskKey.h"

std::string TreeTaskRightsKey(int Id, int Parent) {
    const bool p = Parent > 3;
    if ((p && Id >= 100 && Id < 200) || (Id >= 1001 && Id <= 1999) || (Id >= 10000 && Id <= 19999) || Id == 313)
        return "1";
    if ((p && Id >= 200 && Id < 300) || (Id >= 2001 && Id <= 2999)) return "2";
    if (p && Id >= 31301 && Id <= 31400) return "1";
    if (p && Id >= 3000 && Id <= 3999) return "1_2";
    if (Id > 30 && Parent >= 1 && Parent <= 3) return std::to_string(Parent);
    if (Parent == 0 && Id == 1) return "1";
    if (Parent == 0 && Id == 2) return "2";
    if (Id == 999) return "";
    return "3";
}
