/*
 * Runs Qt's file and folder dialogs for a FileDialogRequest and writes the person's choice back
 * into that same request. A folder request is answered early by a dialog of its own; open and save
 * requests share the longer path below it. There the filter string first goes through qtFilterOf,
 * and the request's 1-based filterIndex is matched to Qt's filter list before the dialog runs and
 * again after it. Cancelling leaves the request as it was. Loading Qt's Russian texts stands apart
 * and concerns the whole application.
 */
#include "platform/ui/qt/QtFileDialog.h"

#include "platform/ui/qt/QtSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QRegularExpression>
#include <QFontDialog>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <vector>

namespace qx::ui::qt {

std::string qtFilterOf(const std::string& classicFilter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p; (p = classicFilter.find('|', start)) != std::string::npos; start = p + 1)
        parts.push_back(classicFilter.substr(start, p - start));
    parts.push_back(classicFilter.substr(start));
    std::string out;
    // Parts are taken in pairs, so a last description without a mask is dropped: "Text|*.txt|All"
    // gives just "Text (*.txt)".
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (!out.empty()) out += ";;";
        // Descriptions often show their mask already ("PDF (*.pdf)"); Qt
        // reads the mask from the last parentheses, so it is not repeated.
        const std::string shown = "(" + patterns + ")";
        const std::string& text = parts[i];
        if (text.size() >= shown.size() && text.compare(text.size() - shown.size(), shown.size(), shown) == 0)
            out += text;
        else
            out += text + " " + shown;
    }
    return out;
}

bool showQtFileDialog(FileDialogRequest& r) {
    if (r.kind == FileDialogRequest::Kind::Folder) {
        QFileDialog dlg(QApplication::activeWindow(), qs(r.title), qs(r.initialDir));
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, !r.showFiles);
        // The platform's own folder chooser has no switch for making folders.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setOption(QFileDialog::ReadOnly, !r.allowCreateDirs);
        // Comes after the constructor took initialDir, so a folder already named in the request
        // wins as the starting place.
        if (!r.fileName.empty()) dlg.setDirectory(qs(r.fileName));
        if (dlg.exec() != QDialog::Accepted) return false;
        r.fileName = us(dlg.selectedFiles().value(0));
        return !r.fileName.empty();
    }
    bool save = r.kind == FileDialogRequest::Kind::Save;
    QFileDialog dlg(QApplication::activeWindow(), qs(r.title), qs(r.initialDir));
    dlg.setOption(QFileDialog::DontUseNativeDialog, !r.checkBoxCaption.empty());
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles
                    : (save && !r.mustExist) ? QFileDialog::AnyFile
                                             : QFileDialog::ExistingFile);
    QStringList filters;
    if (!r.filter.empty()) {
        filters = qs(qtFilterOf(r.filter)).split(";;");
        dlg.setNameFilters(filters);
        // filterIndex counts from 1; zero or a number past the list leaves the dialog's own
        // initial filter.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
    }
    if (!r.defaultExt.empty()) {
        dlg.setDefaultSuffix(qs(r.defaultExt));
        // A name typed without an extension takes the one of the type
        // chosen, not always the first type's.
        auto follow = [&dlg](const QString& filter) {
            // For "Text (*.txt *.csv)" the star is at 6, the rest from 8 is "txt *.csv)" and the
            // cut at the blank leaves "txt". "All (*.*)" leaves "*", which is no extension, so the
            // suffix set before stays.
            const int star = int(filter.indexOf("*."));
            if (star < 0) return;
            QString ext = filter.mid(star + 2);
            const int end = int(ext.indexOf(QRegularExpression("[ ;)]")));
            if (end >= 0) ext.truncate(end);
            if (!ext.isEmpty() && !ext.contains('*') && !ext.contains('?')) dlg.setDefaultSuffix(ext);
        };
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, follow);
        // The signal is connected after the starting filter was selected, so that filter's
        // extension is applied by hand.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) follow(filters[r.filterIndex - 1]);
    }
    if (!r.fileName.empty()) dlg.selectFile(qs(r.fileName));
    QCheckBox* box = nullptr;
    if (!r.checkBoxCaption.empty()) {
        box = new QCheckBox(qs(r.checkBoxCaption), &dlg);
        box->setObjectName("extraCheckBox");
        box->setChecked(r.checked);
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) grid->addWidget(box, grid->rowCount(), 0, 1, -1);
    }
    if (dlg.exec() != QDialog::Accepted) return false;
    r.fileName = us(dlg.selectedFiles().value(0));
    r.fileNames.clear();
    for (const QString& f : dlg.selectedFiles()) r.fileNames.push_back(us(f));
    // Without filters the list is empty, indexOf gives -1 and filterIndex keeps its value.
    if (int i = int(filters.indexOf(dlg.selectedNameFilter())); i >= 0) r.filterIndex = i + 1;
    if (box) r.checked = box->isChecked();
    return true;
}

bool installQtRussianTexts() {
    static QTranslator* texts = nullptr;
    if (texts) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Russian, QLocale::Russia), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    // Set only once loading has worked, so after a failure the next call tries again.
    texts = t;
    return true;
}

} // namespace qx::ui::qt
