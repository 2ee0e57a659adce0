// A report script that never ends, prepared while the program's window is
// on screen: Esc stops it, the report says the person stopped it, and no
// other key reaches the window while the script runs.

#include "core/data/ScriptTimeLimits.h"
#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qx::report;
namespace ui = qx::ui;

TEST(ScriptOnScreen, EscStopsAReportScriptThatNeverEnds) {
    ui::app().reset();
    auto presenter = std::make_unique<ui::qt::QtPresenter>();
    auto* form = ui::app().createForm<ui::Form>("frmWaiting");
    form->setKeyPreview(true);
    int keys = 0;
    form->OnKeyDown = [&keys](ui::Component*, ui::KeyCode&, ui::ShiftState) { ++keys; };
    form->show();
    QWidget* window = presenter->widgetOf(*form);
    ASSERT_TRUE(window);

    TfrReport r;
    TfrPage& p = r.AddPage();
    auto* title = p.Add<TfrBandView>("Title");
    title->Type = BandType::ReportTitle;
    title->Script = {"while true do begin end;"};
    for (bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "no Esc");
        // Typed while the script runs: they wait in the queue until the
        // script looks at the screen.
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        if (esc) QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        // Without Esc the limit ends it.
        SetScriptTimeLimit(ScriptHostKind::Report, 1);
        try {
            r.PrepareReport();
            ADD_FAILURE() << "prepared";
        } catch (const ReportError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Ошибка в скрипте объекта Title: " + ScriptStoppedMessage(ScriptHostKind::Report, !esc));
        }
        SetScriptTimeLimit(ScriptHostKind::Report, 60);
        QCoreApplication::processEvents();
        EXPECT_EQ(keys, 0);
    }
    form->close();
}
