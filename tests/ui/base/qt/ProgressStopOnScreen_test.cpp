// A script that never ends runs while the progress window is on screen:
// its "Прервать" button, clicked with the mouse, stops the script; the
// person's other clicks and keys go nowhere meanwhile.

#include "core/data/ScriptTimeLimits.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "ui/base/ProgressFormU.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace ui = qx::ui;

namespace {

// Queues a left press and release at the widget's centre. postEvent takes ownership of the
// heap-allocated events and returns at once, so the click is handled only when an event loop next
// runs. The release carries NoButton because Qt reports the buttons still held after the event.
void postClick(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(w, new QMouseEvent(t, at, global, Qt::LeftButton,
                                                       t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                       Qt::NoModifier));
}

} // namespace

TEST(ProgressStopOnScreen, TheStopButtonStopsAScriptThatNeverEnds) {
    ui::app().reset();
    auto presenter = std::make_unique<ui::qt::QtPresenter>();
    TProgressForm progress;
    progress.ShowStopButton = true;
    progress.Caption = "Выполнение скрипта";
    progress.Show();
    ASSERT_TRUE(progress.Window());
    QWidget* stop = presenter->widgetOf(*progress.Window()->btnStop);
    ASSERT_TRUE(stop);

    qx::script::Script script;
    script.setText("begin while true do begin end; end.");
    ASSERT_TRUE(script.compile());
    // A fallback end for the endless loop: if the click did not stop it, the run would end by
    // time, and the timedOut() check below tells the two ends apart.
    script.setTimeLimit(std::chrono::seconds(20));
    LetPersonStopScript(script);
    // The click must be queued before execute(), which does not return until the script has ended;
    // it is delivered while the script runs.
    postClick(stop);
    script.execute();
    EXPECT_TRUE(script.terminated());
    EXPECT_FALSE(script.timedOut());
    EXPECT_TRUE(progress.Stopped);
    EXPECT_EQ(ScriptStoppedMessage(ScriptHostKind::Stored, script.timedOut()), "Скрипт остановлен пользователем");
    progress.Close();
}
