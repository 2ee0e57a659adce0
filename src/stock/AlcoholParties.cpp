/*
 * Answers the call with a message and returns false, ignoring both arguments.
 */
#include "stock/AlcoholParties.h"

#include "core/data/csDialog.h"

bool ShowAlcoholParties(const std::string& /*FilterText*/, int /*IdDoc*/) {
    ShowInfo("Модуль <Алкогольная декларация> в системе не подключен");
    return false;
}
