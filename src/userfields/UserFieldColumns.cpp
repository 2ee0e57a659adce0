/*
 * Turns the field definitions of a table kind into grid columns. One query supplies the fields in
 * display order, and the loop appends a column for each that the grid lacks, recording a number
 * format beside it where needed.
 */
#include "userfields/UserFieldColumns.h"
#include "core/data/MainConnectionName.h"

#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/UserFieldsInfo.h"

void MakeUserFieldColumns(const std::string& TableName, int IdTypeSpr, TqxDBGrid& Grid,
                          std::vector<std::string>& DisplayFormats) {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    // Virtual fields and those with a negative Status get no column; Id settles the order when
    // Nomer is equal.
    q.SetSqlText("SELECT FieldName, FieldNote, WidthInReestr, FieldType, FieldLength FROM DefineSprFields "
                 "WHERE Upper(TableName) = :TableName AND IdTypeSpr = :IdTypeSpr AND ShowInReestr = 1 "
                 "AND (IsVirtual IS NULL OR IsVirtual = 0) AND Status >= 0 ORDER BY Nomer, Id");
    q.ParamByName("TableName")->set(UpperCaseRus(TableName));
    q.ParamByName("IdTypeSpr")->set(IdTypeSpr);
    q.open();
    if (q.isEmpty()) {
        ShowInfo("Внимание!!! Необходимо определить поля для текущего справочника");
        return;
    }
    for (q.first(); !q.eof(); q.next()) {
        const std::string field = Trim(q.fieldByName("FieldName").asString());
        // Columns already in the grid keep their settings, so a repeated call adds no duplicates.
        if (field.empty() || Grid.ColumnByField(field)) continue;
        TcsColumn* c = Grid.CreateColumn();
        c->setFieldName(field);
        c->setTitle(q.fieldByName("FieldNote").asString());
        const int width = int(q.fieldByName("WidthInReestr").asInteger());
        // A width of 80 is kept, while 0 or a negative one becomes 150.
        c->setWidth(width > 0 ? width : 150);
        c->setTitleAlignment(qx::ui::Alignment::Center);
        if (q.fieldByName("FieldType").asInteger() == 3)
            qx::os::setNameValue(DisplayFormats, field, NumberFormatFromLength(q.fieldByName("FieldLength").asString()));
    }
}
