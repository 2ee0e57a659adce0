#pragma once

// What the text-fits tests share: the checker that finds the texts of a
// window that do not fit their controls, the answerer that checks and
// closes each modal window as it comes, and the start of the program on a
// fresh home (the demo enterprise, then Anna's first login on screen).

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/MainForm.h"
#include "shell/UserPasswordDlg.h"
#include "support/TempDir.h"
#include "ui/base/MessageBoxForms.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace qx::test::fits {

using namespace qx::ui;

// The open and save dialogs are the desktop's own windows, not ours: while
// the menu is walked, an item that asks for a file gets a cancelled dialog.
struct FileDialogsCancelled {
    FileDialogRunner previous = setFileDialogRunner([](FileDialogRequest&) { return false; });
    FileDialogsCancelled() = default;
    FileDialogsCancelled(const FileDialogsCancelled&) = delete;
    FileDialogsCancelled& operator=(const FileDialogsCancelled&) = delete;
    ~FileDialogsCancelled() { setFileDialogRunner(previous); }
};

// The text as drawn: "&&" shows one ampersand, a single one marks the key.
inline QString shownText(QString text) {
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// The names in Latin letters a window shows as they are, where its other
// texts are Russian: each where the windows show it.
inline const std::set<std::string>& latinNamesShown() {
    static const std::set<std::string> names = {
        // The program's name in its title bar, the about window and the
        // splash; its bonus system's windows and the kinds' option for it.
        "Quaxel", "QuaxelBonus",
        // The demo enterprise's own name, which the titles and the login name.
        "Demo",
        // The buttons of the cards and dialogs.
        "Ok",
        // The keys the status bars' hints and the hot keys of the menus name.
        "Ins", "Del", "Esc", "Enter", "Ctrl", "Alt", "Shift", "Space", "Tab",
        // The search by a document's or a record's number in the registers
        // and lists, its input box, the splash's database number, the
        // definitions list of the reference designer and the script settings.
        "Id",
        // The SQL texts: the designer's "SQL - запрос", the calculation
        // models' "SQL" button, "Update SQL текст" page and "Изменить текст SQL".
        "SQL", "Update",
        // The exports of the preview, the lists and their columns ("Экспорт в
        // Excel", "Экспорт в TXT") and the bonus reports' "(OLAP)".
        "Excel", "TXT", "OLAP",
        // The loyalty cards' messages: "Запрет SMS", "Запрет Email", "E-Mail";
        // the report choice's "Ctrl+E: отправить по E-mail".
        "SMS", "Email", "Mail", "mail",
        // The smart-card windows: "смена PIN-кода", "новый PIN:", the
        // equipment page "Считыватель SmartCard", the power unit's "Offline".
        "PIN", "SmartCard", "Offline",
        // The serial ports and their parity in the equipment settings.
        "COM1", "COM2", "COM3", "COM4", "NONE", "MARK", "SPACE", "EVEN", "ODD",
        // The kinds of print forms and of scripts: "Отчет FastReport 2.X",
        // "Скрипт FastScript", "Подгружаемый модуль (Plugin)", "Выполнить
        // метод ExecuteClass", the script languages.
        "FastReport", "FastScript", "Plugin", "ExecuteClass", "PascalScript", "JScript", "BasicScript", "Script",
        // The service window's "Восстановление сводной таблицы приходов (LabelIn)",
        // the print form card's "(в таблице REPORTPRINTACTION)", the menu
        // designer's "Добавить ToolBar", the reference designer's column
        // "TableName".
        "LabelIn", "REPORTPRINTACTION", "ToolBar", "TableName",
        // The script debugger's commands: "Run", "Step", "Stop", "Pause",
        // "Toggle Breakpoint", "Goto Cursor", "Clear All Breakpoints".
        "Run", "Step", "Stop", "Pause", "Toggle", "Breakpoint", "Breakpoints", "Goto", "Cursor", "Clear", "All",
        // The cube's exports: "HTML", "RTF", "XML для MS Office", "XML для
        // Analysis", "Векторный рисунок (SVG)", "Используя OLE".
        "HTML", "RTF", "XML", "MS", "Office", "Analysis", "SVG", "OLE",
        // The field card of the reference designer: the kinds "EMF или WMF
        // Image", "Lookup-поле", "OleObject", "OleObjectFromFile", "URL -
        // ссылка на файл" and the letter cases "UPPER", "lower", "Pretty".
        "EMF", "WMF", "Image", "Lookup", "OleObject", "OleObjectFromFile", "URL", "UPPER", "lower", "Pretty",
        // The equipment's printer page: "Используется очередь печати в среде
        // Linux + Wine + CUPS ", its note on the receipt printers' command
        // set (ESC/POS), the receipt printers' "Номер COM Порта".
        "Linux", "Wine", "CUPS", "ESC", "POS", "COM",
        // The kinds of movement: "Переменная PercentDiscount не перерасчитывает
        // цену в строках", "Регистрировать сторно в CashAction", "Делить
        // документ на несколько по Label.IdOwner (в карточке товара)".
        "PercentDiscount", "CashAction", "Label.IdOwner",
        // ... their price panels "Цена 1 (Doc.Cena)", "Цена 2 (Doc.Cena_R)",
        // "Поле в таблице Label для поиска товара по штриховому коду" and the
        // places "Показывать места хранения из KartByCell" (DocByCell).
        "Doc.Cena", "Doc.Cena_R", "Label", "KartByCell", "DocByCell",
        // The report designer: "Импорт из Word Таблиц ", the object "MIME кодировка".
        "Word", "MIME",
    };
    return names;
}

// The texts that name things of the code by design, their heads: the
// messages of a reference, field or record the program cannot find or use,
// each with the name it could not find.
inline const std::vector<std::string>& namingTextsShown() {
    static const std::vector<std::string> heads = {
        // A designed card whose field's reference is missing or not set.
        "Определите вид справочника для поля <", "Определите справочник для поля <",
        // A list of a designed table whose definition is not made yet.
        "Не найдено определение справочника <",
        // A record that other records refer to, with the referring table and field.
        "Нельзя удалять запись: ",
        // A card's script that asks a control for a property it has not.
        "Свойство <",
        // The price list's new column and the goods prices' field it asks for.
        "Добавлена новая колонка прайса: ",
    };
    return heads;
}

// The titles that end in a separator as they are written: the card index
// ("Картотека <Склады>  (01) - Основной. ") and the payment orders' register,
// whose filter's words follow it, also as the titles of their prints and
// questions, and the import protocol.
inline bool isTitleWithOpenBase(const QString& title) {
    QString t = title;
    if (t.startsWith(QStringLiteral("Просмотр: "))) t = t.mid(10);
    return (t.startsWith(QStringLiteral("Картотека <")) && t.endsWith(QLatin1String(". "))) ||
           t == QStringLiteral("Реестр платежных поручений. ") ||
           // The import protocol: "Импорт из TXT файла: " and the file's name, ". ".
           t.startsWith(QStringLiteral("Импорт из TXT файла: "));
}

// The pages of a designed card without a whole-page field, captioned by
// their number between two blanks on each side ("  2  ").
inline bool isNumberedCardPage(const Form& form, const QString& caption) {
    if (form.className() != "TfrmAnyTableSprKart" && form.className() != "TfrmSprKart") return false;
    static const QRegularExpression numbered(QStringLiteral("^  [0-9]+  $"));
    return numbered.match(caption).hasMatch();
}

// The fields whose values are yes or no, by their names: the built-in
// flags (IsOpen, IsManual, ...) and the "Да/Нет" fields of the designed
// tables, which the walks add.
inline std::set<std::string>& yesNoFieldNames() {
    static std::set<std::string> names;
    return names;
}

class FitChecker {
public:
    explicit FitChecker(qt::QtPresenter& presenter) : presenter_(presenter) {}

    // Checks the window of a form as it stands; notes each text that does
    // not fit, each control that lies beyond its window or under another
    // one, and each text a person cannot read.
    void check(Form& form) {
        QApplication::processEvents();
        QWidget* window = presenter_.widgetOf(form);
        if (!window || !window->isVisible()) return;
        ++windows_;
        checked_.push_back(form.name().empty() ? form.className() : form.name());
        const size_t noted = misfits_.size() + unreadable_.size();
        firstOfItsKind_ = kindsSeen_.insert(form.className()).second;
        russian_ = hasCyrillic(window->windowTitle());
        for (QLabel* l : window->findChildren<QLabel*>())
            if (!russian_ && l->isVisible() && hasCyrillic(l->text())) russian_ = true;
        checkTitle(form, window);
        checkScreenWidth(form, window);
        checkOnScreen(form, window);
        gridsSeen_.clear();
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->window() == window) checkWidget(form, window, w);
        checkOverlaps(form, form);
        checkPlacement(form, form);
        checkMenus(form, form);
        if (form.menu() && &form != app().mainForm()) checkMenuWords(form, form.menu()->items(), "menu");
        checkFocus(form);
        // A picture of each window something was noted in, to look at.
        if (misfits_.size() + unreadable_.size() > noted)
            window->grab().save(QString::fromStdString(std::string(QX_SCREENSHOT_DIR) + "/fits-" +
                                                       std::to_string(windows_) + "-" + form.className() + ".png"));
    }

    const std::vector<std::string>& misfits() const { return misfits_; }
    // The texts a person cannot read as words: a field's own name, a name
    // of the code, English among Russian texts, a caption left empty or
    // half made, a yes or no shown as 0 or 1, a number format shown as it is
    // written; and a question that has no focus.
    const std::vector<std::string>& unreadable() const { return unreadable_; }
    static constexpr int kSmallestScreenWidth = 800;
    // The classes of the windows wider than the smallest screen, with the
    // width each needs.
    const std::map<std::string, int>& wideWindows() const { return wide_; }
    const std::vector<std::string>& checked() const { return checked_; }
    int windows() const { return windows_; }
    // Added to what is noted from now on: when the windows are checked
    // (", reopened at the size it was closed with").
    std::string when;

private:
    // The window as a finding names it: its class and its title.
    static std::string windowOf(const Form& form) {
        QString title = QString::fromStdString(form.caption());
        if (title.size() > 60) title = title.left(57) + QLatin1String("...");
        return form.className() + " [" + title.toStdString() + "]";
    }
    static std::string nameOf(const Control& c) {
        return c.name().empty() ? "<" + c.className() + ">" : c.name();
    }
    std::string nameOf(QWidget* w) const {
        const Control* c = presenter_.controlOf(w);
        return c ? nameOf(*c) : std::string("<") + w->metaObject()->className() + ">";
    }
    void note(Form& form, QWidget* w, const QString& text, const std::string& why) {
        misfit(windowOf(form) + " " + nameOf(w) + " \"" + text.toStdString() + "\": " + why);
    }
    void misfit(const std::string& what) { misfits_.push_back(what + when); }
    void noteUnreadable(Form& form, const std::string& where, const std::string& text, const std::string& why) {
        unreadable_.push_back(windowOf(form) + " " + where + " \"" + text + "\": " + why + when);
    }

    static bool hasCyrillic(const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    }

    // Whether the rectangle (in the widget's coordinates) shows whole
    // inside every parent up to the window, or not at all (a control
    // placed beyond its panel's edge, noted by the placement check); a
    // scrolled area may hide part.
    static bool shownWhole(QWidget* w, QRect r) {
        for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
            if (!p->rect().intersects(r)) return true;
            // The viewport of a scrolled area: the rest is scrolled to.
            if (qobject_cast<QAbstractScrollArea*>(p->parentWidget())) return true;
            if (!p->rect().adjusted(-1, -1, 1, 1).contains(r)) return false;
            r.translate(p->pos());
        }
        return true;
    }

    void checkText(Form& form, QWidget* w, const QString& text, int room, int extra, Qt::Alignment align) {
        checkWords(form, nameOf(w), text);
        const QFontMetrics fm(w->font());
        int need = 0, lines = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            need = std::max(need, fm.horizontalAdvance(line));
            ++lines;
        }
        need += extra;
        if (need > room) {
            note(form, w, text, "needs " + std::to_string(need) + " pixels, has " + std::to_string(room));
            return;
        }
        const int height = std::min(w->height(), lines * fm.height());
        int left = 0;
        if (align & Qt::AlignRight) left = w->width() - need;
        else if (align & Qt::AlignHCenter) left = (w->width() - need) / 2;
        const int top = (align & Qt::AlignTop) ? 0 : (w->height() - height) / 2;
        if (!shownWhole(w, QRect(left, top, need, height)))
            note(form, w, text, "cut by its parent");
        else if (lines * fm.height() > w->height() + 2)
            note(form, w, text, "needs " + std::to_string(lines * fm.height()) + " pixels high, has " +
                                    std::to_string(w->height()));
    }

    // The words of a text a person reads: a name of the code (Latin
    // capitals and underscores, as the database names its fields: CODE,
    // CENAPRICE1, REPORTPRINTACTION), a table's field (Doc.Cena), English
    // where the window speaks Russian, a number format shown instead of
    // being applied ("### ##0.00").
    void checkWords(Form& form, const std::string& where, const QString& text) {
        if (isFormatShown(text)) noteUnreadable(form, where, text.toStdString(), "a number format shown as written");
        for (const std::string& head : namingTextsShown())
            if (text.startsWith(QString::fromStdString(head))) return;
        // An address or a mail box is spelt as it is.
        if (text.contains(QLatin1String("://")) || text.contains(QLatin1Char('@'))) return;
        QString token;
        // A file's path (to the end of the text) is the person's own.
        static const QRegularExpression path(QStringLiteral("(^|\\s)/\\S"));
        const QRegularExpressionMatch at = path.match(text);
        const QString words = at.hasMatch() ? text.left(at.capturedStart()) : text;
        QChar before;  // the character before the token
        auto flush = [&] {
            // A file's extension (Накладная.frf): the file's name.
            if (token.startsWith(QLatin1Char('.')) && !before.isNull() && before.isLetterOrNumber()) token.clear();
            while (token.startsWith(QLatin1Char('.'))) token.remove(0, 1);
            while (token.endsWith(QLatin1Char('.'))) token.chop(1);
            if (!token.isEmpty()) {
                const std::string why = rawWord(token);
                if (!why.empty()) noteUnreadable(form, where, text.toStdString(), why + " \"" + token.toStdString() + "\"");
            }
            token.clear();
        };
        for (QChar c : words) {
            if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char('.')) {
                token += c;
            } else {
                flush();
                before = c;
            }
        }
        flush();
    }
    // Why a word of Latin letters is no word of the window; empty when it is.
    std::string rawWord(const QString& token) const {
        const std::string t = token.toStdString();
        if (latinNamesShown().count(t)) return {};
        static const QRegularExpression field(QStringLiteral("^[A-Z][A-Za-z0-9_]*\\.[A-Z][A-Za-z0-9_]*$"));
        if (field.match(token).hasMatch()) return "a table's field";
        // A file's name (ostatki.frf), a number (3.2): spelt as they are.
        if (token.contains(QLatin1Char('.'))) return {};
        static const QRegularExpression code(QStringLiteral("^[A-Z0-9_]*[A-Z_]{3,}[A-Z0-9_]*$"));
        if (code.match(token).hasMatch()) return "a name of the code";
        static const QRegularExpression english(QStringLiteral("^[A-Za-z]*[a-z][A-Za-z]*[0-9]*$"));
        if (russian_ && token.size() >= 2 && english.match(token).hasMatch()) return "English";
        return {};
    }
    // "### ##0.00", "#,##0": a mask of digits a format was to fill.
    static bool isFormatShown(const QString& text) {
        static const QRegularExpression mask(QStringLiteral("#[# ,]*0"));
        return mask.match(text).hasMatch();
    }

    // The title bar: the window manager draws the title in a bold face
    // beside the window's icon and its buttons (about 28 pixels each). A
    // window manager may draw the minimize and maximize buttons on a window
    // that asks for none (Openbox keeps them on dialogs): all three count.
    void checkTitle(Form& form, QWidget* window) {
        const QString title = window->windowTitle();
        const QString bare = title.trimmed();
        // (A window without a title bar, as the splash, shows none.)
        if (form.borderStyle() != BorderStyle::None &&
            (bare.isEmpty() || bare == QLatin1String("-") ||
             bare.compare(QLatin1String("Quaxel"), Qt::CaseInsensitive) == 0))
            unreadable_.push_back(windowOf(form) + " " + form.name() + " title \"" + title.toStdString() + "\"" + when);
        if (bare.isEmpty()) return;
        checkWords(form, "title", title);
        // A title made of parts, one of them left empty: "Добавление записи. ".
        if (isHalfMade(title) && !isTitleWithOpenBase(title))
            noteUnreadable(form, "title", title.toStdString(), "a part of it is empty");
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int buttons = 3;
        const int need = QFontMetrics(bold).horizontalAdvance(title) + 24 + 28 * buttons + 16;
        if (need > window->width())
            note(form, window, title, "title needs " + std::to_string(need) + " pixels, the window has " +
                                          std::to_string(window->width()));
    }
    // A caption that ends in a separator with nothing after it, or in an
    // empty pair of brackets or quotes.
    static bool isHalfMade(const QString& text) {
        static const QRegularExpression tail(QStringLiteral("([.:,;\\-–—]\\s+|[:,;\\-–—(]|\\(\\s*\\)|\"\\s*\"|«\\s*»)$"));
        return tail.match(text).hasMatch();
    }

    // The smallest screen the program is used on is 800 pixels wide: a
    // window wider than that (with its frame, 4 pixels each side) cannot
    // be seen whole on it. Noted apart from the texts: the walks name the
    // windows still known to be wider.
    void checkScreenWidth(Form& form, QWidget* window) {
        // (At its first size: a person may widen a window beyond it. A
        // window that opens maximized takes the screen, whatever its size.)
        if (when.empty() && firstOfItsKind_ && form.windowState() != WindowState::Maximized &&
            window->width() + 8 > kSmallestScreenWidth)
            wide_[form.className()] = window->width() + 8;
    }
    // The window whole on the screen it opens on: its frame, its buttons
    // and its close box.
    void checkOnScreen(Form& form, QWidget* window) {
        QScreen* s = window->screen();
        if (!s || &form == app().mainForm()) return;
        const QRect avail = s->availableGeometry();
        const QRect frame = window->frameGeometry();
        if (!avail.adjusted(-1, -1, 1, 1).contains(frame))
            misfit(form.className() + " the window at " + std::to_string(frame.left()) + "," +
                               std::to_string(frame.top()) + " " + std::to_string(frame.width()) + "x" +
                               std::to_string(frame.height()) + ": beyond the screen of " +
                               std::to_string(avail.width()) + "x" + std::to_string(avail.height()));
    }

    // The titles of a grid's columns: the title is drawn inside the column
    // (3 pixels each side, and the sort mark beside it); a wrapped title
    // needs room for its widest word. The cells of the row shown (the
    // current one, else the first) fit their columns too, yes and no are
    // shown as a box or a word, and a number as its format gave it.
    void checkGrid(Form& form, DataGrid& grid) {
        if (!gridsSeen_.insert(&grid).second) return;
        const int row = grid.focusedRow() >= 0 ? grid.focusedRow() : (grid.rowCount() > 0 ? 0 : -1);
        for (GridColumn* c : grid.visibleColumns()) {
            if (c->width() <= 0) continue;
            const std::string title = c->title();
            if (grid.showTitles() && !title.empty()) {
                if (looksLikeAFieldName(title))
                    unreadable_.push_back(windowOf(form) + " " + grid.name() + " column \"" + title + "\"" + when);
                else
                    checkWords(form, grid.name() + " column", QString::fromStdString(title));
                int need = 0;
                if (grid.titleWordWrap()) {
                    for (const QString& word : QString::fromStdString(title).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        need = std::max(need, measureGridTextWidth(c->titleFont(), word.toStdString()));
                } else {
                    need = measureGridTextWidth(c->titleFont(), title);
                }
                need += 6 + (c->sortOrder() != SortOrder::None ? 16 : 0);
                if (need > c->width())
                    misfit(windowOf(form) + " " + grid.name() + " column \"" + title + "\": needs " +
                                       std::to_string(need) + " pixels, has " + std::to_string(c->width()));
            }
            if (row < 0 || grid.rowKind(row) != DataGrid::RowKind::Data) continue;
            const GridCell cell = grid.drawCell(row, c->index());
            if (cell.checkBox || !cell.picture.empty() || (cell.imageIndex >= 0 && cell.text.empty())) continue;
            const std::string text = grid.cellText(row, c->index());
            if (text.empty()) continue;
            const std::string where = grid.name() + " column \"" + title + "\"";
            if (isFormatShown(QString::fromStdString(text)))
                noteUnreadable(form, where, text, "a number format shown as written");
            if ((text == "0" || text == "1") && isYesNoField(c->fieldName()))
                noteUnreadable(form, where, text, "a yes or no shown as a number");
            // The text is drawn 2 pixels in from each side of the cell.
            const int need = measureGridTextWidth(cell.style.font, text) + 4;
            if (need > c->width())
                misfit(windowOf(form) + " " + where + " cell \"" + text + "\": needs " +
                                   std::to_string(need) + " pixels, has " + std::to_string(c->width()));
        }
    }
    static bool isYesNoField(std::string name) {
        for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if (yesNoFieldNames().count(name)) return true;
        // IsOpen, IsBalans, IsManual: the flags of the built-in tables.
        return name.size() > 2 && name.compare(0, 2, "IS") == 0 && std::isupper(static_cast<unsigned char>(name[2]));
    }

    // NAMESPR1, CENAPRICE1, LABELCENA_NAME: Latin capitals, digits and
    // underscores only, as the database names its fields.
    static bool looksLikeAFieldName(const std::string& text) {
        if (text.size() < 2) return false;
        bool letter = false;
        for (char c : text) {
            if (c >= 'A' && c <= 'Z') letter = true;
            else if (!(c >= '0' && c <= '9') && c != '_') return false;
        }
        return letter;
    }

    void checkWidget(Form& form, QWidget*, QWidget* w) {
        Control* control = presenter_.controlOf(w);
        if (auto* grid = dynamic_cast<DataGrid*>(control)) checkGrid(form, *grid);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) return;
            if (l->wordWrap()) {
                checkWords(form, nameOf(w), l->text());
                return;
            }
            // With a control to focus, the key's mark is drawn as an underline.
            checkText(form, w, l->buddy() ? shownText(l->text()) : l->text(), l->contentsRect().width(), 0,
                      l->alignment());
            // A label laid over by the next one (the panels of a status bar
            // squeezed into a bar too narrow for them) shows its text cut.
            if (l->parentWidget())
                for (QLabel* other : l->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                    if (other != l && other->isVisible() && !other->text().isEmpty() &&
                        other->x() > l->x() && other->x() < l->geometry().right() - 1 &&
                        other->geometry().intersects(l->geometry()))
                        note(form, w, l->text(), "covered by \"" + other->text().toStdString() + "\"");
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (b->text().isEmpty()) {
                if (b->icon().isNull()) note(form, w, "", "a button with neither a caption nor a picture");
                return;
            }
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            checkText(form, w, shownText(b->text()), b->width(), icon + 6, Qt::AlignCenter);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            if (b->text().isEmpty()) return;
            const int mark = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                             w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
            checkText(form, w, shownText(b->text()), b->width(), mark, Qt::AlignLeft | Qt::AlignVCenter);
        } else if (auto* t = qobject_cast<QToolButton*>(w)) {
            if (t->text().isEmpty() || t->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
            int extra = 4;
            if (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) extra += t->iconSize().width() + 4;
            checkText(form, w, shownText(t->text()), t->width(), extra, Qt::AlignCenter);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) return;
            checkText(form, w, shownText(g->title()), g->width(), 12, Qt::AlignLeft | Qt::AlignTop);
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            const QFontMetrics fm(bar->font());
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i)) continue;
                const QString caption = shownText(bar->tabText(i)).trimmed();
                // A tab named by its number only, or by nothing: the page's
                // own caption was never given.
                bool number = false;
                caption.toInt(&number);
                if ((caption.isEmpty() || number) && !isNumberedCardPage(form, bar->tabText(i)))
                    noteUnreadable(form, nameOf(w) + " tab", bar->tabText(i).toStdString(), "a page without a caption");
                checkWords(form, nameOf(w) + " tab", caption);
                // Tabs beyond the bar's end are reached with its arrows; a
                // tab narrower than its caption shows it cut.
                const QRect r = bar->tabRect(i);
                const int need = fm.horizontalAdvance(shownText(bar->tabText(i))) + 8;
                if ((r.right() >= bar->width() && !bar->usesScrollButtons()) || r.width() < need)
                    note(form, w, bar->tabText(i), "tab " + std::to_string(r.width()) + " pixels at " +
                                                       std::to_string(r.left()) + " in a bar of " +
                                                       std::to_string(bar->width()));
            }
        } else if (auto* menu = qobject_cast<QMenuBar*>(w)) {
            if (menu->sizeHint().width() > menu->width())
                note(form, w, "menu bar", "needs " + std::to_string(menu->sizeHint().width()) + " pixels, has " +
                                              std::to_string(menu->width()));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The items of a list to choose from are words of the window;
            // what a person types into an editable one is his.
            if (!combo->isEditable())
                for (int i = 0; i < combo->count(); ++i) checkWords(form, nameOf(w) + " item", combo->itemText(i));
            if (isFormatShown(combo->currentText()))
                noteUnreadable(form, nameOf(w), combo->currentText().toStdString(), "a number format shown as written");
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (isFormatShown(edit->text()))
                noteUnreadable(form, nameOf(w), edit->text().toStdString(), "a number format shown as written");
            if (control && (edit->text() == QLatin1String("0") || edit->text() == QLatin1String("1")) &&
                control->hasProperty("DataField") && isYesNoField(control->property("DataField").asString()))
                noteUnreadable(form, nameOf(w), edit->text().toStdString(), "a yes or no shown as a number");
        }
    }

    // The captions of the popup menus of a window's controls: words of the
    // window as much as its buttons.
    void checkMenus(Form& form, Control& parent) {
        for (Control* c : parent.children()) {
            if (!c->showing()) continue;
            if (PopupMenu* m = c->popupMenu(); m && menusSeen_.insert(m).second)
                checkMenuWords(form, m->items(), nameOf(*c) + " popup");
            checkMenus(form, *c);
        }
        if (&parent == &form) menusSeen_.clear();
    }
    void checkMenuWords(Form& form, const MenuItem& item, const std::string& where) {
        for (MenuItem* i : item.items()) {
            if (!i->visible() || i->isSeparator()) continue;
            if (i->caption().empty()) noteUnreadable(form, where, "", "an item without a caption");
            checkWords(form, where, shownText(QString::fromStdString(i->caption())));
            checkMenuWords(form, *i, where);
        }
    }

    // A modal window that asks a person something has the focus on one of
    // its controls: Enter answers it, Tab moves on.
    void checkFocus(Form& form) {
        // (A window still being shown gets its focus once it is the active one.)
        if (!form.isModal() || form.activeControl() || app().activeForm() != &form) return;
        std::function<bool(Control&)> focusable = [&](Control& c) {
            for (Control* child : c.children())
                if (child->showing() && child->enabledChain() && (child->canFocus() || focusable(*child))) return true;
            return false;
        };
        if (focusable(form)) noteUnreadable(form, "focus", form.caption(), "no control has the focus");
    }

    // Two controls side by side in one parent that lie over each other (an
    // edit running under the next one's label) at the window's size. A
    // control wholly inside a sibling is a frame drawn around a group of
    // controls (a bevel, a box behind them), not an overlap.
    void checkOverlaps(Form& form, Control& parent) {
        std::vector<Control*> shown;
        for (Control* c : parent.children())
            if (c->visible() && c->width() > 0 && c->height() > 0) shown.push_back(c);
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Rect a = shown[i]->bounds(), b = shown[j]->bounds();
                const int w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
                const int h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
                if (w <= 2 || h <= 2) continue;
                auto inside = [](const Rect& x, const Rect& y) {
                    return x.left >= y.left && x.top >= y.top && x.left + x.width <= y.left + y.width &&
                           x.top + x.height <= y.top + y.height;
                };
                if (inside(a, b) || inside(b, a)) continue;
                misfit(windowOf(form) + " " + shown[i]->name() + " and " + shown[j]->name() +
                                   ": overlap by " + std::to_string(w) + "x" + std::to_string(h) + " pixels");
            }
            checkOverlaps(form, *shown[i]);
        }
    }

    // Every control lies inside its parent, and so inside the window's
    // client area (a scroll box's content is scrolled to), and a control a
    // person clicks or types into is on top where it stands: not under a
    // panel, a frame or a neighbour laid over it.
    void checkPlacement(Form& form, Control& parent) {
        const bool scrolled = dynamic_cast<ScrollBox*>(&parent) != nullptr;
        for (Control* c : parent.children()) {
            if (!c->visible() || c->width() <= 0 || c->height() <= 0) continue;
            // A grid's in-place editor stands over its cell.
            if (dynamic_cast<DataGrid*>(&parent)) continue;
            const Rect r = c->bounds();
            if (!scrolled) {
                const int beyondRight = r.left + r.width - parent.width(), beyondBottom = r.top + r.height - parent.height();
                const int beyond = std::max({-r.left, -r.top, beyondRight, beyondBottom});
                if (beyond > 1) {
                    const bool whole = r.left >= parent.width() || r.top >= parent.height() || r.left + r.width <= 0 ||
                                       r.top + r.height <= 0;
                    misfit(windowOf(form) + " " + nameOf(*c) + " \"" + c->caption() + "\": " +
                                       (whole ? "out of sight beyond the edge of " : "beyond the edge of ") +
                                       (&parent == &form ? std::string("the window") : nameOf(parent)) + " by " +
                                       std::to_string(beyond) + " pixels (at " + std::to_string(r.left) + "," +
                                       std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
                                       std::to_string(r.height) + " in " + std::to_string(parent.width()) + "x" +
                                       std::to_string(parent.height()) + ")");
                    continue;
                }
                checkReachable(form, *c);
            }
            checkPlacement(form, *c);
        }
    }
    void checkReachable(Form& form, Control& c) {
        const bool clicked = c.canHaveFocus() || dynamic_cast<Button*>(&c) || dynamic_cast<ToolButton*>(&c) ||
                             dynamic_cast<CheckBox*>(&c);
        if (!clicked || !c.enabledChain()) return;
        // The middle of the control, in the window's coordinates.
        const Point middle = form.screenToClient(c.clientToScreen({c.width() / 2, c.height() / 2}));
        // Out of its parents' view, it is scrolled to (in a scroll box) or
        // noted as lying beyond their edge.
        for (Control* p = c.parent(); p && p != &form; p = p->parent()) {
            const Point at = p->screenToClient(form.clientToScreen(middle));
            if (at.x < 0 || at.y < 0 || at.x >= p->width() || at.y >= p->height()) return;
        }
        Control* hit = form.controlAt(middle.x, middle.y, true);
        for (Control* h = hit; h; h = h->parent())
            if (h == &c) return;
        // A control of the control's own (the edit of a combo, the button of an edit) is the control.
        if (hit && hit->owner() == &c) return;
        misfit(windowOf(form) + " " + nameOf(c) + " \"" + c.caption() + "\": covered by " +
                           (hit ? nameOf(*hit) : std::string("nothing")));
    }

    qt::QtPresenter& presenter_;
    std::vector<std::string> misfits_, checked_, unreadable_;
    std::set<const DataGrid*> gridsSeen_;
    std::set<const PopupMenu*> menusSeen_;
    std::map<std::string, int> wide_;
    int windows_ = 0;
    bool russian_ = false;
    // The classes of the windows checked: a window shown again later opens
    // at the size it was closed with, not at its first size.
    std::set<std::string> kindsSeen_;
    bool firstOfItsKind_ = false;
};

// A window a person can resize, made as large as the screen lets it, as a
// person does before he closes it: it is to open so the next time.
inline void enlargeToTheScreen(qt::QtPresenter& presenter, Form& form) {
    if (form.borderStyle() != BorderStyle::Sizeable && form.borderStyle() != BorderStyle::SizeToolWin) return;
    QWidget* w = presenter.widgetOf(form);
    if (!w || !w->isVisible() || !w->screen()) return;
    const QRect avail = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    w->setGeometry(QRect(avail.topLeft() + (inner.topLeft() - frame.topLeft()), avail.size() - (frame.size() - inner.size())));
    QApplication::processEvents();
}

// Answers every modal window as it comes (after checking it): Cancel, or
// what the test asks for a window of its own (the login dialog). A popup
// menu a command shows is closed. With enlarge, each window is made as
// large as the screen before it is answered.
class ModalAnswerer {
public:
    ModalAnswerer(FitChecker& checker, qt::QtPresenter* presenter = nullptr) : checker_(checker), presenter_(presenter) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(15);
    }
    std::function<bool(Form&)> special;
    // What is done inside a modal window of a class (by className, or by
    // the form's name for a window made in code) before
    // it is closed: the window it opens in turn is answered the same way.
    // The window is closed with Cancel afterwards unless the step gave it a
    // result of its own.
    std::map<std::string, std::function<void(Form&)>> inside;
    bool enlarge = false;
    // The windows a person could not close by Cancel.
    std::vector<std::string> stuck;

private:
    static bool among(const std::vector<Watch<Form>>& list, const Form* f) {
        return std::any_of(list.begin(), list.end(), [f](const Watch<Form>& w) { return w.get() == f; });
    }
    void tick() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        // A window shown again (a shared form) is new again.
        std::erase_if(seen_, [](const Watch<Form>& w) { return !w || !w->visible(); });
        // Answering one may open or free another.
        std::vector<Watch<Form>> open;
        for (Form* f : app().openForms()) open.emplace_back(f);
        for (const Watch<Form>& each : open) {
            Form* f = each.get();
            if (!f || !f->isModal() || !f->visible()) continue;
            if (!among(seen_, f)) {
                seen_.emplace_back(f);
                checker_.check(*f);
                if (special && special(*f)) continue;
                auto step = inside.find(f->className());
                if (step == inside.end()) step = inside.find(f->name());
                if (step != inside.end()) {
                    busy_.emplace_back(f);
                    QTimer::singleShot(0, [this, w = Watch<Form>(f), run = step->second] {
                        if (w) run(*w.get());
                        if (Form* still = w.get(); still && still->modalResult() == mr::None) {
                            if (enlarge && presenter_) enlargeToTheScreen(*presenter_, *still);
                            if (still->modalResult() == mr::None) still->setModalResult(mr::Cancel);
                        }
                        std::erase_if(busy_, [&](const Watch<Form>& b) { return !b || b.get() == w.get(); });
                    });
                    continue;
                }
            } else if ((special && dynamic_cast<TUserPasswordDlg*>(f)) || among(busy_, f)) {
                continue;
            }
            if (f->modalResult() != mr::None) continue;
            Watch<Form> w(f);
            if (enlarge && presenter_) enlargeToTheScreen(*presenter_, *f);
            if (Form* still = w.get(); still && still->modalResult() == mr::None) {
                still->setModalResult(mr::Cancel);
                // Answered, it closes: shown again (a form kept for the next
                // time), it is a new window, also before a tick saw it hidden.
                // One that stays after many answers cannot be closed.
                if (still->modalResult() == mr::None && ++refusals_[still->className()] == 50)
                    stuck.push_back(still->className() + " \"" + still->caption() + "\": stays open after Cancel");
                std::erase_if(seen_, [still](const Watch<Form>& x) { return x.get() == still; });
            }
        }
    }
    FitChecker& checker_;
    qt::QtPresenter* presenter_;
    QTimer timer_;
    std::map<std::string, int> refusals_;
    // Watched: a form freed and another made at its address is new.
    std::vector<Watch<Form>> seen_, busy_;
};

inline void key(QWidget* w, int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    return all;
}

// Each line once, in the order first met.
inline std::vector<std::string> unique(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& l : lines)
        if (seen.insert(l).second) out.push_back(l);
    return out;
}

// Every window the checker saw passed its checks; each finding is printed
// once with the window, the control and the text.
inline void expectEveryWindowPassed(const FitChecker& checker) {
    EXPECT_TRUE(checker.misfits().empty()) << joined(unique(checker.misfits()));
    EXPECT_TRUE(checker.unreadable().empty()) << joined(unique(checker.unreadable()));
}

// The first start makes the demo, as the check run does; Anna, who has
// every section of the menu and no password yet, is added, and the main
// window shows the menu bar of all sections. Data, when given, goes into
// the enterprise's own tables before the program is closed.
inline void makeDemoWithAnna(const std::filesystem::path& home, const std::vector<std::string>& data = {}) {
    SetLoginDialog(nullptr);
    app().setMode(InteractionMode::Unattended);
    HomeDir = home.string();
    Watch<TfrmMain> first(app().createForm<TfrmMain>("frmMain"));
    first->RunMode = TRunMode::Check;
    app().setMainForm(first.get());
    first->show();
    QApplication::processEvents();
    ASSERT_EQ(first->StartResult, TStartResult::Started) << first->FailureText;
    std::string rights = "3=,";
    for (auto [module, section] : qx::modules::ModuleSections()) rights += std::to_string(section->Code) + ",";
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Users (Id, UserCode, UserName, Status, PassMustChange, UserRight) VALUES (5, "
                            "'ANNA', 'Анна Петрова', 0, 1, :R)",
                            {{"R", qx::db::Value(rights + "\r\n")}}));
    // The menu bar that lists every section (not the pages of a user's own menu).
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = "
                                                "'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'"));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Setting SET DateActual = '01.01.2024', DateFiltrDoc = "
                                                "'01.01.2024', MinDate = '01.01.2023'"));
    for (const std::string& sql : data) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    first->close();
    if (TfrmMain* f = first.get()) f->free();
}

// The menu items whose work is the session itself (logging in again,
// another enterprise, leaving the program): they open no window of their own.
inline bool leavesTheSession(const MenuItem& item) {
    static const std::set<std::string> names = {"itemRegistr", "itemSelectBase", "itemExit"};
    return names.count(item.name()) > 0;
}

inline void leaves(const MenuItem& item, std::vector<MenuItem*>& out) {
    for (MenuItem* i : item.items()) {
        if (!i->visible() || !i->enabled() || i->isSeparator() || leavesTheSession(*i)) continue;
        if (i->count() > 0) leaves(*i, out);
        else out.push_back(i);
    }
}


// The items of the main window's menu bar a person can click (shown,
// enabled, not leaving the session): the items of its submenus, or the top
// item itself when it has none.
inline std::vector<MenuItem*> menuBarLeaves(TfrmMain& main) {
    std::vector<MenuItem*> items;
    for (MenuItem* top : main.mainMenu->items().items()) {
        if (!top->visible() || !top->enabled() || leavesTheSession(*top)) continue;
        if (top->count() > 0) leaves(*top, items);
        else items.push_back(top);
    }
    return items;
}

// A first login on screen (Anna's unless told another user): the code, then
// (the confirmation row shown) the first password twice, key by key. The
// answerer's special hook is taken for the login dialog; ConfirmShown tells
// whether the confirmation row was there.
inline void answerAnnasLogin(qt::QtPresenter& presenter, FitChecker& checker, ModalAnswerer& answerer,
                             bool& confirmShown, const QString& code = "ANNA", const QString& password = "пароль") {
    answerer.special = [&presenter, &checker, &confirmShown, code, password](Form& f) {
        auto* d = dynamic_cast<TUserPasswordDlg*>(&f);
        if (!d) return false;
        Watch<TUserPasswordDlg> dlg(d);
        QTimer::singleShot(0, [&presenter, &checker, &confirmShown, code, password, dlg] {
            auto typeInto = [&](Control* c, const QString& text) {
                QWidget* w = presenter.widgetOf(*c);
                for (QChar ch : text) key(w, 0, QString(ch));
                key(w, Qt::Key_Return);
            };
            if (!dlg) return;
            typeInto(dlg->Code, code);
            if (!dlg) return;
            confirmShown = dlg->PasswordConfirm->visible();
            checker.check(*dlg.get());
            typeInto(dlg->Password, password);
            if (dlg && dlg->PasswordConfirm->visible()) typeInto(dlg->PasswordConfirm, password);
        });
        return true;
    };
}

// Checks each window opened beside the main window and closes it (the modal
// ones are checked by the answerer as they come).
inline void checkAndCloseOpened(FitChecker& checker, Form* mainForm) {
    QApplication::processEvents();
    for (Form* f : app().openForms())
        if (f != mainForm && !f->isModal() && f->visible()) {
            checker.check(*f);
            Watch<Form> wf(f);
            f->close();
            QApplication::processEvents();
            if (Form* still = wf.get(); still && still->visible()) still->free();
        }
}

// Each test on a fresh presenter with the program's windows installed, its
// files in a folder of its own; everything undone afterwards.
class FitTest : public testing::Test {
protected:
    explicit FitTest(const std::string& folder) : dir(folder) {}
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        qx::modules::InstallModuleWindowHooks(true);
    }
    void TearDown() override {
        app().reset();
        afterFormsFreed();
        UninstallMessageBoxForms();
        SetLoginDialog(nullptr);
        presenter.reset();
        SetErrorLogNames("", "");
        SetErrorLogWriter({});
        unsetenv("XDG_CONFIG_HOME");
    }
    // Drops what a test keeps until the forms left over are freed.
    virtual void afterFormsFreed() {}

    qx::test::TempDir dir;
    std::unique_ptr<qt::QtPresenter> presenter;
};

} // namespace qx::test::fits
