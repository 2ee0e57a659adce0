// Runs in the same binary as the presenter tests, which make the QApplication.

#include "platform/ui/qt/QtDialogs.h"

#include <QApplication>
#include <QFontDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// The font's name, size and weight must come back as picked in the dialog, while the colour set
// before the call must survive it.
TEST(QtDialogs, TheFontDialogGivesTheChosenFont) {
    FontDialogRequest r;
    r.title = "Шрифт таблицы";
    r.font.name = "DejaVu Sans";
    r.font.size = 9;
    r.font.color = color::Red;
    QString seenTitle;
    // The call below waits for the dialog, so the answer is queued first: the timer fires while
    // the dialog is open, looks for it among the visible top-level windows and accepts it.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFontDialog*>(w); d && d->isVisible()) {
                seenTitle = d->windowTitle();
                QFont f("DejaVu Serif", 12);
                f.setBold(true);
                d->setCurrentFont(f);
                d->accept();
            }
    });
    ASSERT_TRUE(qt::showQtFontDialog(r));
    EXPECT_EQ(seenTitle, QString("Шрифт таблицы"));
    EXPECT_EQ(r.font.name, "DejaVu Serif");
    EXPECT_EQ(r.font.size, 12);
    EXPECT_TRUE(r.font.bold);
    EXPECT_EQ(r.font.color, color::Red);  // the colour is the caller's
}

} // namespace
