/*
 * Feeds one scanned code to TShop::DoScanerBarCode for each row of a table of targets: a form that
 * takes codes itself, a plain edit, a data-bound editor, two kinds of code panel, a form with just
 * a label, and no form. Each row builds its own shop and data set, and a form where it needs one,
 * between two application resets; the local Unit table is filled once and shared. The row's name
 * selects the controls and a closure that reads back what arrived. InitEquipment has to precede
 * the scan, and the test checks that it made the shop the scanner's handler.
 */
#include "core/data/Module.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "trade/core/Shop.h"
#include "ui/base/FormKart.h"
#include "support/TempDir.h"
#include "ui/grids/PanelCode.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

class ReceiverForm : public Form, public IBarCodeEvent {
public:
    using Form::Form;
    void BarCodeEvent(std::string& BarCode) override { received = BarCode; }
    // The initial dash tells a call that never came from one that brought an empty code.
    std::string received = "-";
};

struct Routing {
    const char* name;
    const char* scanned;
    const char* code;      // what the variable holds afterwards
    const char* received;  // what reached the receiver, editor, field or panel
    bool enterSent;        // the focus moved on to the next field
};

} // namespace

TEST(ShopScaner, ScannedCodesGoToTheActiveFormOrItsControl) {
    qx::modules::InstallModuleServiceHooks();
    // The digits 2512345012345 occur twice: with the receiver they are cut to 2512345, with no
    // form they come back whole, so the shortening does not follow from the code alone.
    const Routing cases[] = {
        {"receiver", "2512345012345", "2512345", "2512345", false},
        {"plain edit", "4600000000017", "4600000000017", "4600000000017", true},
        {"data editor", "4600000000024", "4600000000024", "4600000000024", false},
        {"code panel", "105", "105", "105", false},
        {"local code panel", "4600000000048", "4600000000048", "Штука", false},  // looked up in its table
        {"no editors", "4600000000031", "4600000000031", "", false},
        {"no form", "2512345012345", "2512345012345", "", false},
    };
    // The local table of the older code panel.
    qx::test::TempDir dir{"quaxel-scaner"};
    // Declared after dir, so the database is destroyed before the temporary directory that holds
    // it.
    db::LocalDatabase local(dir.path() / "DBTEMP");
    local.execSql("CREATE TABLE Unit (Id INTEGER PRIMARY KEY, Code VARCHAR(13), Name VARCHAR(30))");
    TcsTable units(local, "Unit");
    units.open();
    units.appendRecord({db::Value(1), db::Value("4600000000048"), db::Value("Штука")});
    units.close();
    for (const Routing& c : cases) {
        app().reset();
        TShop shop;
        TcsBarCode rules;
        shop.csBarCode = &rules;
        db::ClientDataSet ds;
        ds.addFieldDef("CODE", db::FieldType::String, 20);
        ds.createDataSet();
        ds.append();
        // The posted empty row gives the data editor a current record to write CODE into.
        ds.post();
        db::DataSource source;
        source.setDataSet(&ds);

        std::string kind = c.name;
        std::function<std::string()> reached = [] { return std::string(); };
        Control* first = nullptr;
        Form* form = nullptr;
        if (kind == "receiver") {
            auto* f = app().createForm<ReceiverForm>();
            reached = [f] { return f->received; };
            form = f;
        } else if (kind != "no form") {
            form = app().createForm<TFormKart>();
            if (kind == "plain edit") {
                auto* e = form->add<Edit>("edtCode");
                reached = [e] { return e->text(); };
                first = e;
            } else if (kind == "data editor") {
                auto* e = form->add<DBEdit>("dbeCode");
                e->setDataSource(&source);
                e->setDataField("CODE");
                reached = [&ds] { return ds["CODE"].asString(); };
                first = e;
            } else if (kind == "code panel") {
                auto* p = form->add<TcsPanelCode>("pcLabel");
                reached = [p] { return p->CodeText(); };
                first = p->CodeEdit();
            } else if (kind == "local code panel") {
                auto* p = form->add<TPanelCode>("pcUnit");
                p->SetTable(&units);
                p->SetFieldCode("Code");
                p->SetFieldName("Name");
                reached = [p] { return p->NameEdit()->text(); };
                first = p->CodeEdit();
            } else {
                form->add<Label>("lblText");
            }
            // A second field gives the focus somewhere to go, without which enterSent could not be
            // observed.
            form->add<Edit>("edtNext");
        }
        if (form) {
            form->show();
            if (first) form->setActiveControl(first);
        }
        std::string code = c.scanned;
        shop.InitEquipment();
        ASSERT_EQ(shop.Devices->Scaner->HandlerObject(), &shop);
        shop.DoScanerBarCode(code);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(reached(), c.received) << c.name;
        if (form && first) {
            EXPECT_EQ(form->activeControl() != first, c.enterSent) << c.name;
        }
        // Reset while source and ds still exist, because the data editor was given the address of
        // source.
        app().reset();
    }
}
