#include "userfields/UserFieldsSchema.h"

namespace schema {

Unit userFieldsSchema() {
    Unit u;
    u.name = "userfields";
    u.tables.push_back({"DefineSprFields",
                        {{"ListValues", "BLOB SUB_TYPE 1"},
                         {"ShowInPI", "INTEGER DEFAULT 0"},
                         {"ParentFieldSpr", "VARCHAR(31)"},
                         {"RelationFieldForParent", "VARCHAR(31)"},
                         {"FieldKind", "INTEGER DEFAULT 0"},
                         {"TypeLetter", "INTEGER DEFAULT 0"},
                         {"IsFormula", "INTEGER DEFAULT 0"},
                         {"DefaultValue", "VARCHAR(250)"},
                         {"FieldHint", "VARCHAR(250)"},
                         {"IsVisible", "INTEGER DEFAULT 0"},
                         {"PageNumber", "INTEGER DEFAULT 0"},
                         // Stored places of the field's controls on the card.
                         {"InterfaceValues", "BLOB SUB_TYPE 1"},
                         {"OnChangeScript", "BLOB SUB_TYPE 1"}},
                        "Id"});
    // A pick list names its table and the id and name columns shown.
    u.tables.push_back({"DefineAnySpr", {{"FieldId", "VARCHAR(31)"}, {"FieldName", "VARCHAR(31)"}}, "Id"});
    // Attribute dictionary: short lists of values grouped by IdTypeSpr.
    u.tables.push_back({"SprAttr",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdTypeSpr", "INTEGER"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"SprAttr", "SprAttr"});
    // The card kinds' window values (PAGECOUNT, WIDTH, HEIGHT) and the
    // scripts run at opening, checking, writing and focus changes.
    for (const char* kind : {"DefineSprInAnyTable", "DefineSpr", "ReestrListFields"})
        u.tables.push_back({kind,
                            {{"INTERFACEVALUES", "BLOB SUB_TYPE 1"},
                             {"OnActivateScript", "BLOB SUB_TYPE 1"},
                             {"OnCheckErrorScript", "BLOB SUB_TYPE 1"},
                             {"OnWriteDataScript", "BLOB SUB_TYPE 1"},
                             {"OnChangeFocusScript", "BLOB SUB_TYPE 1"}},
                            "Id"});
    return u;
}

} // namespace schema
