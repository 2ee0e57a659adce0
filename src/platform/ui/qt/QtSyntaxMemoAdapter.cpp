/*
 * Draws a code memo with QPainter in a custom widget and keeps a child scroll bar in step with it.
 * The adapter's sync() leads to follow(), which copies line count and scroll place to the bar and
 * asks for a repaint; the bar and the wheel go the other way through SetTopLine() and
 * ScrollByWheel(). Painting works in character cells from CellMetrics(): lines and columns count
 * from 1, while TopLine() and LeftColumn() tell how many are scrolled away. paint() lays
 * background, text, gutter marks, bottom bar, caret and completion list over each other in that
 * order.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/SyntaxMemo.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// The code memo on screen. The model holds the text, the highlight map, the
// caret, the selection and the scroll offsets; the widget only draws them
// and hands the wheel and its scroll bar back. Keys and clicks reach the
// model through the presenter like those of any control, and the model
// places the caret with the same character cell the widget draws with.

namespace qx::ui::qt {

namespace {

QColor colorOf(Color c, QColor fallback) {
    QColor q = toQColor(c);
    return q.isValid() ? q : fallback;
}

// The face of the gutter digits and of the message bar.
QFont barFont(int size) {
    Font f;
    f.size = size;
    f.bold = true;
    return toQFont(f);
}

class SyntaxMemoWidget : public QWidget {
public:
    SyntaxMemoWidget(QWidget* parent, TfrSyntaxMemo* memo, QtPresenter* presenter)
        : QWidget(parent), memo_(memo), presenter_(presenter) {
        setFocusPolicy(Qt::StrongFocus);
        // Qt no longer clears the background before a paint, so paint() has to fill the whole
        // widget first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        bar_ = new QScrollBar(Qt::Vertical, this);
        bar_->setObjectName("memoScrollBar");
        // The scroll bar never keeps the focus: the memo does.
        bar_->setFocusPolicy(Qt::NoFocus);
        markNative(bar_);
        QObject::connect(bar_, &QScrollBar::valueChanged, [this](int v) {
            TfrSyntaxMemo* m = memo_.get();
            // Acts only on the person's scrolling: changes made by follow() or during a presenter
            // sync are the model's own values coming back.
            if (!m || presenter_->syncing() || syncingBar_) return;
            guarded([&] { m->SetTopLine(v); });
        });
    }

    // Follows the model: the scroll bar's range and place, then a repaint.
    void follow() {
        TfrSyntaxMemo* m = memo_.get();
        if (!m) return;
        const int lines = m->LineCount(), window = m->WindowLines();
        // setRange() and setValue() can emit valueChanged; the flag keeps that from reaching
        // SetTopLine().
        syncingBar_ = true;
        // 100 lines in a window of 30 give a range up to 70. With the top line at 80 the range
        // grows to 80, or setValue() would clamp and the bar would disagree with the model; 10
        // lines at the top give 0.
        bar_->setRange(0, std::max(0, std::max(lines - window, m->TopLine())));
        bar_->setSingleStep(1);
        bar_->setPageStep(window);
        bar_->setValue(m->TopLine());
        syncingBar_ = false;
        const int w = bar_->sizeHint().width();
        // The model leaves the bar's width out of the text's columns.
        if (m->ScrollBarWidth() != w) m->SetScrollBarWidth(w);
        bar_->setGeometry(width() - w, 0, w, std::max(0, height() - m->FooterHeight()));
        bar_->setVisible(lines > window);
        update();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        follow();
    }
    // The model has had the mouse (the presenter): it goes no further up.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    // The right button opened the memo's own menu already: the window's menu
    // must not follow. A menu assigned to the memo is shown here (unless the
    // presenter shows it, having seen it when the widget was made).
    void contextMenuEvent(QContextMenuEvent* e) override {
        e->accept();
        TfrSyntaxMemo* m = memo_.get();
        if (!m || !m->popupMenu()) return;
        const QPoint at = e->globalPos();
        guarded([&] { m->popupMenu()->popup(at.x(), at.y()); });
    }
    void wheelEvent(QWheelEvent* e) override {
        // The model's handlers had the wheel first (the presenter); unused, it scrolls the text.
        if (TfrSyntaxMemo* m = memo_.get()) guarded([&] { m->ScrollByWheel(e->angleDelta().y()); });
        // Accepted even with no memo, so a scrolling parent does not move as well.
        e->accept();
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        // The caret is drawn only with the focus, so gaining it needs a repaint.
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        TfrSyntaxMemo* m = memo_.get();
        if (!m) return;
        paint(p, *m);
    }

private:
    // The order matters: the message bar covers the lowest text rows, and the completion list
    // covers whatever lies under it. The caret comes after the lines, whose runs fill their own
    // background.
    void paint(QPainter& p, TfrSyntaxMemo& m) {
        const QColor face = colorOf(color::BtnFace, palette().color(QPalette::Window));
        const QColor light = palette().color(QPalette::Light);
        const QColor base = colorOf(m.color(), Qt::white);
        const int W = width(), H = height();
        const int gutter = m.GutterWidth(), footer = m.FooterHeight();
        p.fillRect(rect(), base);
        if (gutter > 0) {
            p.fillRect(QRect(0, 0, gutter - 2, H - footer), face);
            p.setPen(light);
            p.drawLine(gutter - 4, 0, gutter - 4, H - footer);
        }
        if (footer > 0) {
            p.fillRect(QRect(0, H - footer, W, footer), face);
            p.setPen(light);
            p.drawLine(0, H - footer, W, H - footer);
        }
        const MemoCellMetrics cell = m.CellMetrics();
        paintLines(p, m, cell, base);
        paintBookmarks(p, m, cell);
        paintGlyphs(p, m, cell);
        paintBottom(p, m, face);
        if (hasFocus()) {
            // The caret: two pixels wide, one character high.
            const TextPos c = m.CaretPos();
            // Column 6 with 2 columns scrolled away, cells 8 wide and a gutter of 30 gives (6 - 2
            // - 1) * 8 + 30 = 54. A caret scrolled out to the left falls short of the gutter's
            // edge and is not drawn.
            const int x = (c.Column - m.LeftColumn() - 1) * cell.Width + gutter;
            const int y = (c.Line - m.TopLine() - 1) * cell.Height;
            if (x >= gutter && y >= 0 && y < H - footer)
                p.fillRect(QRect(x, y, 2, cell.Height), colorOf(m.TextAttr().color, Qt::black));
        }
        paintCompletion(p, m, cell);
    }

    // The glyphs of the debugger's lines, 14 pixels into the gutter: a dot
    // for a line with code, an arrow for the current line, a red disc for a
    // breakpoint (grey with a cross where the line has no code).
    void paintGlyphs(QPainter& p, TfrSyntaxMemo& m, MemoCellMetrics cell) {
        if (m.GutterWidth() == 0 || !m.OnGutterGlyph) return;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const int size = std::min(10, cell.Height - 2);
        for (int row = 0; row <= m.WindowLines(); ++row) {
            const int line = m.TopLine() + row + 1;
            if (line > m.LineCount()) break;
            const int glyph = m.GutterGlyph(line);
            if (glyph < 0) continue;
            const QRect box(14, row * cell.Height + (cell.Height - size) / 2, size, size);
            const QColor red = colorOf(color::Red, Qt::red), grey = colorOf(color::Gray, Qt::gray);
            auto arrow = [&](const QColor& fill) {
                const QPoint pts[3] = {box.topLeft() + QPoint(1, 0), box.bottomLeft() + QPoint(1, 0),
                                       QPoint(box.right(), box.center().y())};
                p.setPen(Qt::black);
                p.setBrush(fill);
                p.drawPolygon(pts, 3);
            };
            // 0 is a line with code, 1 the current line, 2 the current line with a breakpoint, so
            // the arrow lies over the disc, and 3 a breakpoint alone; any higher number is the
            // crossed grey disc. Negative numbers were skipped above.
            switch (glyph) {
            case 0:
                p.setPen(Qt::NoPen);
                p.setBrush(colorOf(color::Blue, Qt::blue));
                p.drawEllipse(box.center(), 2, 2);
                break;
            case 1: arrow(colorOf(color::Green, Qt::darkGreen)); break;
            case 2:
                p.setPen(Qt::NoPen);
                p.setBrush(red);
                p.drawEllipse(box);
                arrow(colorOf(color::Green, Qt::darkGreen));
                break;
            case 3:
                p.setPen(Qt::black);
                p.setBrush(red);
                p.drawEllipse(box);
                break;
            default:
                p.setPen(Qt::black);
                p.setBrush(grey);
                p.drawEllipse(box);
                p.drawLine(box.topLeft() + QPoint(2, 2), box.bottomRight() - QPoint(2, 2));
                p.drawLine(box.topRight() + QPoint(-2, 2), box.bottomLeft() + QPoint(2, -2));
                break;
            }
        }
        p.restore();
    }

    // The completion list under the caret: the matching items, the chosen
    // one highlighted.
    void paintCompletion(QPainter& p, TfrSyntaxMemo& m, MemoCellMetrics cell) {
        if (!m.CompletionShown()) return;
        const std::vector<int> matches = m.CompletionMatches();
        // Must come before the clamps below, whose upper bound would be -1 and so under the lower
        // one.
        if (matches.empty()) return;
        constexpr int kRows = 8;
        const int chosen = std::clamp(m.CompletionIndex(), 0, int(matches.size()) - 1);
        // Scrolls just far enough to keep the chosen item in the last row: of 20 matches with 12
        // chosen, first is 12 - 8 + 1 = 5 and matches 5 to 12 show; with 3 chosen it is 0.
        const int first = std::clamp(chosen - kRows + 1, 0, std::max(0, int(matches.size()) - kRows));
        const int rows = std::min(kRows, int(matches.size()));
        const TextPos c = m.CaretPos();
        const QFont f = toQFont(m.TextAttr());
        const QFontMetrics fm(f);
        int width = 120;
        for (int i = first; i < first + rows; ++i)
            width = std::max(width, fm.horizontalAdvance(qs(m.CompletionItems()[size_t(matches[size_t(i)])])) + 8);
        width = std::min(width, std::max(120, this->width() - 8));
        int x = m.GutterWidth() + (c.Column - m.LeftColumn() - 1) * cell.Width;
        // No 1 is taken off here, unlike for the caret, so the list starts one row under it.
        int y = (c.Line - m.TopLine()) * cell.Height;
        x = std::clamp(x, 0, std::max(0, this->width() - width));
        const QRect box(x, y, width, rows * cell.Height + 2);
        p.save();
        p.fillRect(box, palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setFont(f);
        for (int i = 0; i < rows; ++i) {
            const QRect r(x + 1, y + 1 + i * cell.Height, width - 2, cell.Height);
            const bool selected = first + i == chosen;
            if (selected) p.fillRect(r, palette().color(QPalette::Highlight));
            p.setPen(selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
            p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       qs(m.CompletionItems()[size_t(matches[size_t(first + i)])]));
        }
        p.restore();
    }

    // A font draws runs as one text when every character takes the cell's
    // width; any other face puts each character at its own column.
    static bool fixedPitch(const QFont& f, int cellWidth) {
        // The width must equal the cell, not just be the same for both letters: a face 9 wide in
        // cells of 8, drawn as one text, would be 10 pixels off after 10 characters.
        const QFontMetrics fm(f);
        return fm.horizontalAdvance(QLatin1Char('i')) == cellWidth && fm.horizontalAdvance(QLatin1Char('W')) == cellWidth;
    }

    void paintLines(QPainter& p, TfrSyntaxMemo& m, MemoCellMetrics cell, const QColor& base) {
        const int gutter = m.GutterWidth();
        const int rows = m.WindowLines() + 1, columns = m.WindowColumns() + 1;
        const int left = m.LeftColumn();
        // The anchor may lie behind the end when the selection was made backwards. The range is
        // half open: from column 5 to 8 on one line, 5, 6 and 7 are marked.
        const TextPos a = std::min(m.SelAnchor(), m.SelEnd()), b = std::max(m.SelAnchor(), m.SelEnd());
        const bool anySelection = m.HasSelection();
        const QColor blockBack = colorOf(m.BlockColor(), palette().color(QPalette::Highlight));
        const QColor blockText = colorOf(m.BlockFontColor(), palette().color(QPalette::HighlightedText));
        const auto brackets = m.MatchingBrackets();
        const QColor bracketText = colorOf(m.BracketColor(), Qt::red);
        p.save();
        // Keeps a cut last row off the footer and overhanging glyphs off the gutter. The restore()
        // at the end must undo it before the bookmarks are drawn, as they lie in the gutter.
        p.setClipRect(QRect(gutter, 0, std::max(0, width() - gutter), height() - m.FooterHeight()));
        for (int row = 0; row < rows; ++row) {
            const int line = m.TopLine() + row + 1;
            if (line > m.LineCount()) break;
            // Code points, not UTF-8 bytes, so that one index is one column. The highlight map is
            // indexed by the same columns, and at() throws when it has no entry for this line.
            const std::u32string chars = toCodePoints(m.Line(line));
            const std::string& map = m.HighlightMap().at(size_t(line - 1));
            const int y = row * cell.Height;
            Color specialText = color::None, specialBack = color::None;
            const bool special = m.SpecialLineColors(line, specialText, specialBack);
            const QColor lineBack = special ? colorOf(specialBack, base) : base;
            auto bracketAt = [&](int col) {
                const TextPos pos{line, col};
                return brackets && (brackets->first == pos || brackets->second == pos);
            };
            // Past the end of the map plain text is assumed, as the loop below goes on to the
            // window's right edge to paint the background and the selection there.
            auto attrAt = [&](int col) { return col <= int(map.size()) ? map[size_t(col - 1)] : hl::Text; };
            auto selectedAt = [&](int col) {
                const TextPos pos{line, col};
                return anySelection && a <= pos && pos < b;
            };
            // Runs of characters with the same attribute and selection mark.
            int start = left + 1;
            // With f(x) in one attribute and its brackets matched, the runs are f, (, x and ),
            // then the padding, since the bracket mark is part of what must agree. end starts one
            // past start, so each round moves on at least one column.
            while (start <= left + columns) {
                const char attr = attrAt(start);
                const bool selected = selectedAt(start);
                int end = start + 1;
                const bool bracket = bracketAt(start);
                while (end <= left + columns && attrAt(end) == attr && selectedAt(end) == selected &&
                       bracketAt(end) == bracket)
                    ++end;
                QString text;
                for (int col = start; col < end; ++col)
                    text += col <= int(chars.size()) ? QString::fromUcs4(&chars[size_t(col - 1)], 1) : QStringLiteral(" ");
                const Font f = m.AttrFont(attr);
                const QFont qf = toQFont(f);
                const int x = gutter + (start - left - 1) * cell.Width;
                const QRect box(x, y, (end - start) * cell.Width, cell.Height);
                p.fillRect(box, selected ? blockBack : lineBack);
                p.setFont(qf);
                const QColor textColor = special ? colorOf(specialText, Qt::white)
                                                 : colorOf(f.color, palette().color(QPalette::Text));
                // Selection wins over a matched bracket, and that over the colour of the line or
                // attribute.
                p.setPen(selected ? blockText : bracket ? bracketText : textColor);
                const int baseline = y + QFontMetrics(qf).ascent();
                if (fixedPitch(qf, cell.Width)) {
                    p.drawText(QPoint(x, baseline), text);
                } else {
                    // Split by code point, as a character outside the basic plane takes two QChars
                    // but one cell.
                    const QList<uint> codes = text.toUcs4();
                    for (int i = 0; i < codes.size(); ++i) {
                        const char32_t code = char32_t(codes[i]);
                        p.drawText(QPoint(x + i * cell.Width, baseline), QString::fromUcs4(&code, 1));
                    }
                }
                start = end;
            }
        }
        p.restore();
    }

    void paintBookmarks(QPainter& p, TfrSyntaxMemo& m, MemoCellMetrics cell) {
        if (m.GutterWidth() == 0) return;
        p.setFont(barFont(7));
        for (int index = 0; index < 10; ++index) {
            const int line = m.Bookmark(index);
            if (line <= 0 || line <= m.TopLine() || line > m.TopLine() + m.WindowLines() + 1) continue;
            // 11 is the square plus its shadow: a cell 16 high puts it 2 down. The shadow ends at
            // x 13, just before the glyphs at 14, so a line can show both.
            const int y = (line - m.TopLine() - 1) * cell.Height + std::max(0, (cell.Height - 11) / 2);
            const QRect square(3, y, 10, 10);
            p.fillRect(square.translated(1, 1), Qt::black);
            p.fillRect(square, colorOf(color::Green, Qt::darkGreen));
            p.setPen(Qt::white);
            p.drawText(square, Qt::AlignCenter, QString::number(index));
        }
    }

    void paintBottom(QPainter& p, TfrSyntaxMemo& m, const QColor& face) {
        const int W = width(), H = height();
        // The found text takes the bottom whether or not there is a footer, and hides the caret's
        // line and column while it is set.
        if (!m.FoundText().empty()) {
            const QFont f = barFont(8);
            const int h = QFontMetrics(f).height() + 6;
            p.fillRect(QRect(0, H - h, W, h), colorOf(color::Maroon, Qt::darkRed));
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRect(6, H - h, W - 6, h), Qt::AlignLeft | Qt::AlignVCenter, qs(m.FoundText()));
        } else if (m.FooterHeight() > 0) {
            const int footer = m.FooterHeight();
            // Starts one pixel down to spare the light line that paint() drew.
            p.fillRect(QRect(0, H - footer + 1, W, footer - 1), face);
            QFont f = barFont(8);
            f.setBold(false);
            p.setFont(f);
            p.setPen(Qt::black);
            const TextPos c = m.CaretPos();
            p.drawText(QRect(m.GutterWidth() + 4, H - footer, W, footer), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(c.Line) + QStringLiteral(" : ") + QString::number(c.Column) +
                           QStringLiteral("    "));
        }
    }

    // Read anew by each handler that needs the memo, which gives up when it is null; no bare
    // pointer to the memo is kept between events.
    Watch<TfrSyntaxMemo> memo_;
    QtPresenter* presenter_;
    QScrollBar* bar_ = nullptr;
    // Needed beside the presenter's own counter because resizeEvent() can run follow() outside a
    // presenter sync.
    bool syncingBar_ = false;
};

// Code shown on screen without a font of its own takes the desktop's
// fixed-pitch face, when the desktop names one that really is fixed-pitch.
void useDesktopCodeFont() {
    // A static initialiser, so the desktop is asked once, when the first memo is made. QFontInfo
    // describes the face really found, not the one requested; when that is not fixed-pitch the
    // code font name stays as it was.
    static const bool done = [] {
        const QFontInfo fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        if (fixed.fixedPitch() && !fixed.family().isEmpty()) SetCodeFontName(fixed.family().toStdString());
        return true;
    }();
    (void)done;
}

class SyntaxMemoAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        useDesktopCodeFont();
        return new SyntaxMemoWidget(parent, static_cast<TfrSyntaxMemo*>(&c), &presenter);
    }
    // The kind of change is not looked at: follow() rereads the scroll state from the model, and
    // the repaint it asks for reads the rest.
    bool sync(Control&, QWidget* w, Change, QtPresenter&) const override {
        static_cast<SyntaxMemoWidget*>(w)->follow();
        return true;
    }
    bool followsLookAndFeel() const override { return true; }
};

} // namespace

QX_QT_ADAPTERS(QtSyntaxMemoAdapter) {
    registry.add<TfrSyntaxMemo>("TfrSyntaxMemo", std::make_unique<SyntaxMemoAdapter>());
}

} // namespace qx::ui::qt
