/*
 * Looks up a register's name by using its model number as the index into one fixed list, so the
 * order of entries matters.
 */
#include "equipment/KKMModelNames.h"

const std::vector<std::string>& KKMModelNames() {
    static const std::vector<std::string> v{"", " ", " ", "Феликс,FPrint (Атол)", "Штрих (Штрих-М)", "СП101ФР-К",
                                            "ИСКРА ПРИМ через драйвер Атол"};
    return v;
}

std::string KKMModelName(int Model) {
    const std::vector<std::string>& v = KKMModelNames();
    // Models 2, 7 and -1 all give an empty name; the range is checked before the cast.
    return Model >= 3 && Model < int(v.size()) ? v[size_t(Model)] : std::string();
}
