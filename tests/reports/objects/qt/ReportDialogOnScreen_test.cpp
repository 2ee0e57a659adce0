// A report dialog page with every one of the program's dialog controls,
// shown through the Qt presenter on the offscreen platform and saved as a
// picture.

#include "core/data/Module.h"
#include "core/report/Report.h"
#include "core/report/ReportDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"
#include "reports/objects/ReportControls.h"
#include "ui/base/csCommonBitmap.h"

#include <QPushButton>

#include <filesystem>
#include <gtest/gtest.h>

#include "support/QtTestEnvironment.h"

namespace rp = qx::report;
using qx::ui::app;

namespace {

namespace rc = qx::reports;

// Initialised before main, so the environment is registered before any test runs. GoogleTest takes
// ownership of the object.
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("reports_objects_qt_tests"));

// Puts the controls on a dialog page, creates their form controls by hand in the way a running
// report does, and then checks the Qt widgets, their stacking and a saved picture. The report
// object is never built here.
TEST(ReportDialogOnScreen, ADialogWithEveryControlIsShownAndSaved) {
    app().reset();
    LoadCommonBitmaps();
    const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
    ASSERT_NE(m, nullptr);
    for (const auto& h : m->ServiceHooks) h.Install();
    for (const auto& h : m->WindowHooks) h.Install();
    // Created before the form, whose widgets are looked up through it, and destroyed last, after
    // the form is gone.
    auto presenter = std::make_unique<qx::ui::qt::QtPresenter>();

    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    d.Caption = "Параметры печати";
    d.Width = 420;
    d.Height = 330;
    // Creates a control by its registered class name, hands it to the page and returns a plain
    // pointer that stays valid while the page holds the object.
    auto add = [&](const char* className, const char* name, double x, double y) {
        auto made = rp::ObjectRegistry::Instance().Create(className);
        auto* c = dynamic_cast<TfrStdControl*>(made.get());
        EXPECT_NE(c, nullptr) << className;
        // made and c point to one object. Ownership passes to the unique_ptr built on the next
        // line; without release() both would delete it.
        made.release();
        d.Add(std::unique_ptr<rp::TfrView>(c));
        c->Name = name;
        c->x = x;
        c->y = y;
        return c;
    };
    auto* bevel = static_cast<rc::TcsfrBevel*>(add("TcsfrBevel", "bvlFrame", 0, 0));
    bevel->PlaceOn(d, 5, 5);
    bevel->SetProperty("Style", Variant(std::int64_t{0}));
    add("TfrLabelControl", "lblWho", 15, 15)->SetProperty("Caption", Variant(std::string("Доверенность выдана")));
    add("TfrEditControl", "edtWho", 150, 12)->SetProperty("Text", Variant(std::string("Иванову И.И.")));
    auto* when = add("TfrDateTimeControl", "dtWhen", 150, 40);
    when->SetProperty("Date", Variant(std::string("14.12.2026")));
    auto* places = add("TfrEditNumber", "edPlaces", 260, 40);
    places->SetProperty("Value", Variant(std::int64_t{12}));
    auto* store = add("TfrComboBoxControl", "cbStore", 170, 68);
    for (const char* item : {"Основной склад;1", "Розница;2"}) {
        std::vector<Variant> args{Variant(std::string(item))};
        Variant result;
        store->CallMethod("ITEMS.ADD", args, result);
    }
    store->SetProperty("Style", Variant(std::int64_t{3}));
    // Set after the items were added, so that index 0 has an item to select.
    store->SetProperty("ItemIndex", Variant(std::int64_t{0}));
    add("TfrDateEditControl", "deFrom", 15, 68)->SetProperty("Date", Variant(std::string("01.12.2026")));
    auto* list = add("TfrListBoxControl", "lbKinds", 15, 100);
    for (const char* item : {"Товар", "Тара", "Услуга"}) {
        std::vector<Variant> args{Variant(std::string(item))};
        Variant result;
        list->CallMethod("ITEMS.ADD", args, result);
    }
    add("TfrMemoControl", "mmNote", 150, 100)->SetProperty("Text", Variant(std::string("Примечание")));
    auto* all = add("TfrCheckBoxControl", "chkAll", 15, 215);
    all->SetProperty("Caption", Variant(std::string("Все склады")));
    all->SetProperty("Checked", Variant(true));
    // The form model's radio button is a group of one: it needs a group's height.
    auto* copy = add("TfrRadioButtonControl", "rbCopy", 150, 200);
    copy->SetProperty("Caption", Variant(std::string("Копия")));
    copy->SetProperty("Checked", Variant(true));
    copy->dy = 45;
    add("TfrButtonControl", "btnOk", 220, 280)->SetProperty("ModalResult", Variant(std::int64_t{1}));
    add("TfrButtonControl", "btnCancel", 310, 280)->SetProperty("ModalResult", Variant(std::int64_t{2}));
    // A line put on the page last, over the labels and edits' row.
    auto* line = static_cast<rc::TcsfrBevel*>(add("TcsfrBevel", "bvlLine", 5, 8));
    line->SetProperty("Shape", Variant(std::int64_t{2}));
    // From its corner at 5, 8 the line covers x 5 to 415 and y 8 to 38, which takes in the label
    // at 15, 15 and the edit at 150, 12. The stacking check below needs this overlap.
    line->dx = 410;
    line->dy = 30;

    // As the running report places the page's controls on its dialog form.
    qx::ui::Form* form = rp::DialogFormMaker().Make("frDialogForm");
    form->setCaption(d.Caption);
    form->setClientSize(int(d.Width), int(d.Height));
    std::vector<std::pair<TfrStdControl*, qx::ui::Control*>> placed;
    for (const auto& v : d.Objects()) {
        // The cast holds because add() puts only TfrStdControl objects on the page.
        auto* object = static_cast<TfrStdControl*>(v.get());
        qx::ui::Control* c = object->CreateControl(*form);
        c->setBounds(int(object->x), int(object->y), int(object->dx), int(object->dy));
        c->setVisible(true);
        // Keeps each object with its control, in page order, for the widget check and for the
        // release at the end.
        placed.push_back({object, c});
    }
    form->show();
    auto* ok = static_cast<rc::TfrButtonControl*>(r.FindObject("btnOk"));
    // qobject_cast gives null if the widget is of another class, so the assertion checks the kind
    // of widget as well as its presence.
    auto* pb = qobject_cast<QPushButton*>(presenter->widgetOf(ok->button()));
    ASSERT_TRUE(pb);
    // The test gives this button a ModalResult but no caption, so the text must come from the
    // object itself.
    EXPECT_EQ(pb->text(), QString("OK"));
    for (const auto& [object, c] : placed) EXPECT_TRUE(presenter->widgetOf(*c)) << object->Name;
    // A bevel lies under the controls beside it, whichever came first, and
    // lets the mouse through to them.
    QWidget* lineWidget = presenter->widgetOf(line->bevel());
    QWidget* who = presenter->widgetOf(*static_cast<TfrStdControl*>(r.FindObject("edtWho"))->Control());
    // Positions among siblings can be compared only under one parent, and the null checks must
    // come before the parent is asked for.
    ASSERT_TRUE(lineWidget && who && lineWidget->parentWidget() == who->parentWidget());
    EXPECT_TRUE(lineWidget->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QObjectList& stack = lineWidget->parentWidget()->children();
    // Qt paints sibling widgets in the order of the children list, so a lower index lies further
    // down. The line was created after the edit, and creation order alone would have put it on
    // top.
    EXPECT_LT(stack.indexOf(lineWidget), stack.indexOf(who));

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "reports_objects_dialog.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    // A size above 1000 bytes rules out a nearly empty file; what the picture shows is not
    // compared.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);

    // The report lives until the end of the test, longer than the form. Each object therefore lets
    // go of its control while that control still exists, before app().reset().
    for (const auto& [object, c] : placed) object->ReleaseControl(*c);
    app().reset();
    presenter.reset();
}

} // namespace
