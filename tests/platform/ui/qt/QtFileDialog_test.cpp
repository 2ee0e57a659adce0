// Runs in the same binary as the presenter tests, which make the QApplication.

#include "platform/ui/qt/QtFileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Returns the first visible file dialog among the top-level windows, or null. Hidden dialogs are
// skipped, so a leftover one is not taken for the open one.
QFileDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

TEST(QtFileDialog, ClassicFiltersBecomeQtFilters) {
    // Descriptions and masks alternate between the bars: each pair becomes one filter with its
    // masks in brackets, semicolons turn into spaces, and double semicolons join the pairs.
    EXPECT_EQ(qt::qtFilterOf("Текст|*.txt;*.csv|Все файлы|*.*"), "Текст (*.txt *.csv);;Все файлы (*.*)");
    EXPECT_EQ(qt::qtFilterOf(""), "");
    // A description that shows its mask already keeps it once.
    EXPECT_EQ(qt::qtFilterOf("Документ PDF (*.pdf)|*.pdf"), "Документ PDF (*.pdf)");
    EXPECT_EQ(qt::qtFilterOf("(*.pdf)|*.pdf"), "(*.pdf)");
}

TEST(QtFileDialog, QtsOwnDialogsSpeakRussian) {
    // The texts are installed before the dialog is built, because its widgets take their labels
    // while they are being created.
    ASSERT_TRUE(qt::installQtRussianTexts());
    QFileDialog dlg(nullptr, "Сохранить отчет");
    // Only Qt's own dialog is made of child widgets, which findChild needs to reach the button
    // box.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dlg.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString("Отмена"));
    EXPECT_EQ(dlg.labelText(QFileDialog::FileName), QString("&Имя файла:"));
}

TEST(QtFileDialog, TheExtraCheckBoxStartsAsAskedAndReportsTheChoice) {
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Сохранить отчет";
    r.initialDir = dir.string();
    r.fileName = (dir / "quaxel-report-test.txt").string();
    r.checkBoxCaption = "Упаковать файл архиватором";
    r.checked = true;
    bool sawBox = false, startedChecked = false;
    QString boxText;
    QTimer::singleShot(50, [&] {
        QFileDialog* d = openDialog();
        if (!d) return;
        if (auto* box = d->findChild<QCheckBox*>("extraCheckBox")) {
            sawBox = true;
            startedChecked = box->isChecked();
            boxText = box->text();
            box->setChecked(false);
        }
        // The accept slot is protected in QFileDialog, so it is invoked by name through the
        // meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    ASSERT_TRUE(qt::showQtFileDialog(r));
    EXPECT_TRUE(sawBox);
    EXPECT_TRUE(startedChecked);
    EXPECT_EQ(boxText, QString("Упаковать файл архиватором"));
    // The request went in ticked and the timer unticked the box, so false here can only come from
    // the choice being written back.
    EXPECT_FALSE(r.checked);
    EXPECT_EQ(std::filesystem::path(r.fileName).filename(), "quaxel-report-test.txt");
}

} // namespace
