/*
 * Checks how a section panel resolves an object type and a section code into ids, a shop and a
 * name. The reference rows go into a test database first, because the panel fills its object list
 * when it is given the database name. Each case then puts the panel in a known state, optionally
 * types a code, sets the type and reads every derived property back.
 */
#include "ui/grids/csAskSectionPanel.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/Schema.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "references/ReferencesSchema.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/TradeCoreSchema.h"

#include <gtest/gtest.h>

using namespace qx::ui;

TEST(AskSectionPanel, ObjectsSectionsAndTheirDefaults) {
    // Type 12 has a default code and type 14 has none. The third type has status -1 and so is
    // missing from the object list, which comes back sorted by name and not by id.
    MainConnectionDatabase base(
        {"INSERT INTO Type_oper (Id, Name, Type_spr, CodeSprDefault, Has_row, Status, IdShop) "
         "VALUES (1, 'Склад', 12, '01', 1, 0, 3)",
         "INSERT INTO Type_oper (Id, Name, Type_spr, CodeSprDefault, Has_row, Status, IdShop) "
         "VALUES (2, 'Магазин', 14, '', 1, 0, 4)",
         "INSERT INTO Type_oper (Id, Name, Type_spr, CodeSprDefault, Has_row, Status, IdShop) "
         "VALUES (3, 'Закрытый', 16, '', 1, -1, 5)",
         "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (50, 12, '01', 'Основной', 0)",
         "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (51, 12, '02', 'Холодный', 0)",
         "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (60, 14, '01', 'Зал', 0)"},
        {schema::coreDataSchema(), schema::tradeCoreSchema(), schema::referencesSchema()});
    app().reset();
    Form* form = app().createForm<Form>("frmAsk");
    auto* p = form->add<TAskSectionPanel>("pnlSection");
    p->SetDatabaseName(MainConnectionName);
    EXPECT_EQ(p->cbObjects->items(), (std::vector<std::string>{"Магазин", "Склад"}));
    struct Case {
        int type;        // set as TypeSection
        const char* typed;  // typed into the picker before leaving the box ("-": nothing)
        int typeAfter, idTypeOper, idSection, idShop;
        const char* code;
        const char* name;
    } cases[] = {
        {12, "-", 12, 1, 50, 3, "01", "Основной"},   // empty code: the default section
        {99, "-", 0, 0, 0, 0, "", ""},               // unknown type: no object, no section
        {14, "-", 14, 2, 0, 0, "", ""},              // no default code: nothing chosen
        {12, "02", 12, 1, 51, 3, "02", "Холодный"},  // a typed code stays
        {14, "77", 14, 2, 0, 0, "", ""},             // a code not found reads empty
    };
    // One panel serves all cases, so the section and the typed code are cleared first; otherwise a
    // choice would carry over into the next case.
    for (const Case& c : cases) {
        p->SectionPanel->ClearClick();
        p->SectionPanel->SetEditCodeText("");
        if (std::string(c.typed) != "-") {
            p->cbObjects->setItemIndex(-1);
            // Picks "Склад" for type 12 and the other entry for type 14. This works only while the
            // list holds exactly these two objects.
            for (size_t i = 0; i < p->cbObjects->items().size(); ++i)
                if ((c.type == 12) == (p->cbObjects->items()[i] == "Склад")) p->cbObjects->setItemIndex(int(i));
            p->BindSectionPanel();
            p->SetCodeSection(c.typed);
        }
        // Set last, so that a code already typed can win: "02" stays and gives section 51, whereas
        // an empty code falls back to the default '01' and section 50.
        p->SetTypeSection(c.type);
        EXPECT_EQ(p->TypeSection(), c.typeAfter) << c.type << c.typed;
        EXPECT_EQ(p->IdTypeOper(), c.idTypeOper) << c.type << c.typed;
        EXPECT_EQ(p->IdSection(), c.idSection) << c.type << c.typed;
        // The shop depends on a section being chosen: type 14 belongs to shop 4 in the table, yet
        // reads 0 because no section was found.
        EXPECT_EQ(p->IdShop(), c.idShop) << c.type << c.typed;
        EXPECT_EQ(p->CodeSection(), c.code) << c.type << c.typed;
        EXPECT_EQ(p->NameSection(), c.name) << c.type << c.typed;
    }
    app().reset();
}
