#pragma once

// What the settings of objects of accounting and kinds of movement do alike
// on their own table's rows.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TShop;

// Deletes the marked rows Ids from the last to the first under a progress
// window captioned Caption ("Обработано %D позиций из %D ", one step per
// row); Delete answers the refusal line of a row it could not delete, empty
// when it deleted it. The refusal lines, in the order met.
std::vector<std::string> DeleteMarkedRows(const std::string& Caption, const std::vector<int>& Ids,
                                          const std::function<std::string(int Id)>& Delete);

// Puts the rows Ids (ids above 0) of Table into the section of settings
// IdSettingGroup; false when none is given or the statement fails.
bool SetSettingGroupOfRows(TShop& Shop, std::string_view Table, const std::vector<int>& Ids,
                           std::optional<int> IdSettingGroup);
// Whether a list fits its column of Table; otherwise the warning says why the
// list is not stored. A column of unknown length takes any list.
bool ListFitsColumn(TShop& Shop, std::string_view Table, const std::string& Column, const std::string& Text,
                    std::string& Warning);
