/*
 * Looks up a command's button data by its enum value and answers from two flags whether a command
 * group may run. The table and the enum are tied by position alone, so a new command needs its row
 * at the same place in both.
 */
#include "ui/grids/NavCommands.h"

#include <iterator>

using Style = qx::ui::ToolButton::Style;
using G = TNavCommandGroup;

namespace {

// In the order of TNavCommand.
const TNavCommandInfo kCommands[] = {
    {"DBT_FIRST", "Первая запись", Style::Button, G::Move, true},
    {"DBT_PRIOR", "Предыдущая запись", Style::Button, G::Move, true},
    {"DBT_NEXT", "Следующая запись", Style::Button, G::Move, true},
    {"DBT_LAST", "Последняя запись", Style::Button, G::Move, true},
    {nullptr, nullptr, Style::Separator, G::None, false},
    {"DBT_INSERT", "Добавить", Style::Button, G::Change, false},
    {"DBT_COPY", "Копировать", Style::Button, G::Change, false},
    {"DBT_DELETE", "Удалить запись", Style::Button, G::Change, false},
    {"DBT_EDIT", "Редактировать", Style::Button, G::Change, false},
    {"DBT_POST", "Сохранить", Style::Button, G::Save, false},
    {"DBT_CANCEL", "Откат изменений", Style::Button, G::Save, false},
    {"DBT_REFRESH", "Обновить данные", Style::Button, G::Browse, false},
    {"DBT_FILTER", "Фильтр", Style::DropDown, G::Browse, false},
    {"DBT_FILTEROFF", "Снять фильтр", Style::Button, G::Browse, false},
    {"DBT_PRINT", "Печать", Style::Button, G::Browse, false},
    {"DBT_PREVIEW", "Отчеты", Style::Button, G::Browse, false},
    {"DBT_FULLWINDOW", "Дополнительная информация", Style::Button, G::Browse, false},
    {"DBT_TREEEXPAND", "Переключение режима отображения данных", Style::DropDown, G::Browse, false},
    {"DBT_EXIT", "Выход", Style::Button, G::Always, false},
    {nullptr, "", Style::Button, G::None, false},
    {"DBT_EXPORTTOEXCELDBGRID", "Экспорт", Style::DropDown, G::Browse, false},
};
// Excel is the last enumerator, value 20, so the table must have 21 rows. Two swapped rows would
// still pass this check.
static_assert(std::size(kCommands) == size_t(TNavCommand::Excel) + 1);

} // namespace

const TNavCommandInfo& NavCommand(TNavCommand Command) { return kCommands[size_t(Command)]; }

// With CanModify and Editing both true, only Save and Always pass; with both false, only Browse
// and Always.
bool NavGroupAllowed(TNavCommandGroup Group, bool CanModify, bool Editing) {
    switch (Group) {
    case G::Change: return CanModify && !Editing;
    case G::Save: return CanModify && Editing;
    case G::Browse: return !Editing;
    case G::Always: return true;
    // The two flags say nothing of the cursor's place, so Move gets false here and its buttons
    // need a test of their own.
    case G::Move:
    case G::None: break;
    }
    return false;
}
