/*
 * Gathers the helpers around a cube grid: colouring its cells, ordering date-like members, two
 * percentage functions and the windows opened beside it. CubeBreakdownLines turns a data cell into
 * lines of text, and SetBreakdownLines puts such lines into a memo. The breakdown window and the
 * settings window each live in a static holder, are made on first use and are then kept for later
 * calls. Settings go from the grid into the window through Fill and come back through Take only
 * after Ok.
 */
#include "analysis/cube/CubeViewerTools.h"

#include "analysis/cube/csCube.h"
#include "core/data/StrProc.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/value/FieldText.h"
#include "ui/base/FormKart.h"

#include <cmath>

namespace ui = qx::ui;
using namespace qx::olap;

// Changes only the look of one cell about to be drawn. The count is appended to Cell.Text, so the
// caller has to supply the plain caption afresh for each drawing, or the counts would pile up.
void CubeGridDrawCell(THierCubeGrid::DrawCellArgs& Cell, bool ShowCount) {
    using Kind = THierCubeGrid::CellKind;
    if (Cell.Kind == Kind::Data) {
        if (Cell.RowIsTotal || Cell.ColIsTotal) Cell.Background = kCubeTotalColor;
        return;
    }
    if (Cell.Kind != Kind::RowHeader && Cell.Kind != Kind::ColumnHeader) return;
    if (Cell.IsGroup) Cell.Font.color = ui::color::Blue;
    // Comes after the group test on purpose of order: a header that is both a group and a total
    // ends up purple, not blue.
    if (Cell.IsTotal) Cell.Font.color = kCubePurple;
    // Only a closed group shows its count. A ChildCount of 5 gives " (4)", and 0 gives " (0)"
    // because the result is held at zero.
    if (ShowCount && Cell.IsGroup && !Cell.IsOpen && !Cell.IsTotal && !Cell.Text.empty())
        Cell.Text += " (" + std::to_string(std::max(0, Cell.ChildCount - 1)) + ")";
}

namespace {

// 1..12 for a month's name, 1..7 for a weekday's from Sunday, 0 for neither.
int nameNumber(const char* const* names, int count, const std::string& caption) {
    for (int i = 0; i < count; ++i)
        if (qx::os::sameTextRus(names[i], caption)) return i + 1;
    return 0;
}

// Compares the bytes of the strings, without any locale rules.
int byText(const std::string& a, const std::string& b) { return a < b ? -1 : a == b ? 0 : 1; }

// Numbered captions after the others, by number; the others by text.
int byNumber(int na, int nb, const std::string& a, const std::string& b) {
    // With January as 1 and March as 3 the result is -1. If just one caption has a number, the
    // next test puts it last, so an empty caption comes before January. Equal numbers, or none on
    // either side, fall through to the text.
    if (na && nb && na != nb) return na < nb ? -1 : 1;
    if (na != nb) return na ? 1 : -1;
    return byText(a, b);
}

} // namespace

// The kind of field is recognised by a part of its name, in any letter case. For other fields the
// result is 0 even when the captions differ, so there it means "no order given here" and not
// "equal".
int CompareCubeMembers(const std::string& FieldName, const std::string& A, const std::string& B) {
    const std::string field = qx::os::upperRus(FieldName);
    if (field.find("MONTH_") != std::string::npos)
        return byNumber(nameNumber(RusLongMonthNames, 12, A), nameNumber(RusLongMonthNames, 12, B), A, B);
    if (field.find("DAYOFWEEK_") != std::string::npos)
        return byNumber(nameNumber(RusLongDayNames, 7, A), nameNumber(RusLongDayNames, 7, B), A, B);
    if (field.find("DAYASSTRING_") != std::string::npos) {
        const auto da = qx::db::parseDateTime(A), db = qx::db::parseDateTime(B);
        // Captions that both read as dates are ordered in time, which text order would miss when
        // the day is written first. Text decides only between equal moments.
        if (da && db) return da->Value < db->Value ? -1 : da->Value > db->Value ? 1 : byText(A, B);
        // A caption that is not a date comes before one that is, in the same way as byNumber puts
        // unnumbered captions first.
        if (da || db) return da ? 1 : -1;
        return byText(A, B);
    }
    return 0;
}

namespace {

std::optional<double> percentOfPrevious(const SubFunctionArgs& a, bool column) {
    // The first column or row has nothing before it, so the result is empty rather than zero.
    if (column ? a.Col <= 0 : a.Row <= 0) return std::nullopt;
    const auto before = column ? a.Value(a.Row, a.Col - 1) : a.Value(a.Row - 1, a.Col);
    const auto own = a.Value(a.Row, a.Col);
    if (!before || !own) return std::nullopt;
    // A previous value within 0.001 of zero gives 0 instead of a division that would blow up.
    if (std::fabs(*before) <= 0.001) return 0.0;
    // The result is already in percent: 250 after 200 gives 125, not 1.25.
    return *own * 100 / *before;
}

} // namespace

std::optional<double> CalcPercentOfPrevColumn(const SubFunctionArgs& Args) { return percentOfPrevious(Args, true); }
std::optional<double> CalcPercentOfPrevRow(const SubFunctionArgs& Args) { return percentOfPrevious(Args, false); }

// Lists a line for each dimension of the cell, then a separating line, the total, the function,
// the derived value and the number. An empty cell keeps its last line, with nothing after the
// colon.
std::vector<std::string> CubeBreakdownLines(const THierCubeGrid& Grid, int DataRow, int DataCol) {
    const CubeLayout& l = Grid.Layout();
    std::vector<std::string> lines;
    // Has to come before Address, as a layout without data or slots has no cell to describe.
    if (!l.Data() || l.SlotCount() == 0) return lines;
    const CellAddress a = l.Address(DataRow, DataCol);
    for (size_t i = 0; i < a.Dimensions.size(); ++i) {
        const std::string& caption = l.Data()->Dimensions[static_cast<size_t>(a.Dimensions[i])].Caption();
        // A negative member index marks a subtotal over that dimension, so there is no member
        // caption to look up.
        lines.push_back(caption + ": " + (a.Members[i] < 0 ? std::string("Подитог") : l.MemberCaption(a.Dimensions[i], a.Members[i])));
    }
    lines.push_back(" ");
    lines.push_back("Итог: " + l.SummarySettings().Items(a.Slot.Summary).Caption());
    // The position is forced into 0..15 before the lookup, so a function numbered 20 would show
    // the name at 15. The derived value below is held to 0..13 in the same way.
    lines.push_back("Функция: " + CubeFunctionNames[static_cast<size_t>(std::clamp(a.Slot.Function, 0, 15))]);
    lines.push_back("Доп. функция: " + CubeSubFunctionNames[static_cast<size_t>(std::clamp(a.Slot.SubFunction, 0, 13))]);
    const qx::db::Value v = l.AggregateValue(DataRow, DataCol);
    lines.push_back("Значение: " + (v.isEmpty() ? std::string() : qx::db::floatText(v.asNumber())));
    return lines;
}

void SetBreakdownLines(ui::Memo& Memo, const std::vector<std::string>& Lines) {
    // Equal lines leave the memo alone, so its scroll position and selection survive repeated
    // calls for the same cell.
    if (Memo.lines() != Lines) Memo.setLines(Lines);
}

// ---- "Расшифровка" -------------------------------------------------------------------

namespace {

// The holder is a static inside a function, so it is set up at the first call and there is one
// window for the whole program.
std::unique_ptr<TfmGridHelper, ui::FreeForm>& helperHolder() {
    static std::unique_ptr<TfmGridHelper, ui::FreeForm> helper;
    return helper;
}

std::unique_ptr<TSettingsFRM, ui::FreeForm>& settingsHolder() {
    static std::unique_ptr<TSettingsFRM, ui::FreeForm> settings;
    return settings;
}

} // namespace

TfmGridHelper::TfmGridHelper(ui::Component* owner) : Form(owner) {
    setName("fmGridHelper");
    setCaption("Расшифровка");
    setBorderStyle(ui::BorderStyle::SizeToolWin);
    setFormStyle(ui::FormStyle::StayOnTop);
    setBounds(0, 0, 320, 200);
    Memo = add<ui::Memo>("Memo");
    Memo->setAlign(ui::Align::Client);
    Memo->setReadOnly(true);
}

// The prompt is put back at every showing, so the lines of a cell looked at earlier do not
// reappear.
void TfmGridHelper::doShow() {
    Memo->setLines({"Переместите курсор в область данных таблицы..."});
    Opacity = 200;
    Form::doShow();
}

// Never creates the window: the result is null until ShowCubeGridHelper has made it, and callers
// have to test for that.
TfmGridHelper* CubeGridHelper() {
    TfmGridHelper* h = helperHolder().get();
    // The application frees every window it knows of between runs; the reference follows.
    return h;
}

// Makes the window once and shows it without waiting for it to close. The holder keeps ownership,
// so the caller must not delete the result.
TfmGridHelper& ShowCubeGridHelper() {
    auto& h = helperHolder();
    if (!h) {
        h.reset(new TfmGridHelper(nullptr));
        h->created();
    }
    h->show();
    return *h;
}

// ---- "Информация" ---------------------------------------------------------------------

void ShowCubeInputData(const TcsCube& Cube) {
    std::unique_ptr<ui::Form, ui::FreeForm> f(new ui::Form(nullptr));
    f->setName("frmCubeInputData");
    f->created();
    // The size is set before the controls are added because their places are worked out from it:
    // with a height of 350 the memo ends at 272 and the button starts at 280.
    f->setBounds(0, 0, 400, 350);
    f->setCaption("Информация");
    f->setBorderStyle(ui::BorderStyle::Dialog);
    f->setPosition(ui::FormPosition::ScreenCenter);
    auto* memo = f->add<ui::Memo>("Memo");
    memo->setBounds(2, 2, f->width() - 10, f->height() - 80);
    memo->setReadOnly(true);
    memo->setText(Cube.CubeDescription.empty() ? std::string("Нет описания для Куба") : Cube.CubeDescription);
    auto* ok = f->add<TBtnOk>("btnOk");
    ok->setBounds((f->width() - ok->width()) / 2, f->height() - 70, ok->width(), ok->height());
    ok->setDefault(true);
    f->showModal();
}

// ---- "Visual Settings" -------------------------------------------------------------------

TSettingsFRM::TSettingsFRM(ui::Component* owner) : Form(owner) {
    setName("SettingsFRM");
    setCaption("Visual Settings");
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::FormPosition::ScreenCenter);
    setBounds(0, 0, 420, 400);
    auto heading = [&](const char* text, int top) {
        auto* l = add<ui::Label>();
        l->setText(text);
        l->setBounds(8, top, 180, 16);
    };
    heading("Цвет", 8);
    auto colourRow = [&](const char* name, const char* caption, int top) {
        auto* l = add<ui::Label>();
        l->setText(caption);
        l->setBounds(16, top + 2, 120, 16);
        auto* p = add<ui::Panel>(name);
        p->setBounds(140, top, 60, 20);
        // The panel pointer is captured by value, since the local variable is gone by the time of
        // a click. The panel's own colour holds the choice until Take reads it.
        p->OnClick = [this, p](ui::Component*) { ColorPanelClick(*p); };
        return p;
    };
    BackgroundColorPanel = colourRow("BackgroundColorPanel", "Фон", 28);
    CaptionColorPanel = colourRow("CaptionColorPanel", "Заголовки", 52);
    DimPanelColorPanel = colourRow("DimPanelColorPanel", "Панели", 76);
    LabelColorPanel = colourRow("LabelColorPanel", "Подписи", 100);
    DataColorPanel = colourRow("DataColorPanel", "Данные", 124);
    LabelSumColorPanel = colourRow("LabelSumColorPanel", "Итоги", 148);
    GridLineColorPanel = colourRow("GridLineColorPanel", "Линии таблицы", 172);
    heading("Шрифт", 8);
    auto fontRow = [&](const char* name, int top) {
        auto* p = add<ui::Panel>(name);
        p->setBounds(220, top, 180, 20);
        p->setText("Text");
        p->OnClick = [this, p](ui::Component*) { FontPanelClick(*p); };
        return p;
    };
    CaptionFontPanel = fontRow("CaptionFontPanel", 28);
    LabelFontPanel = fontRow("LabelFontPanel", 52);
    DataFontPanel = fontRow("DataFontPanel", 76);
    DimPanelFontPanel = fontRow("DimPanelFontPanel", 100);
    auto* style = add<ui::GroupBox>("gbStyle");
    style->setText("Стиль");
    style->setBounds(220, 130, 180, 60);
    rbNormal = style->add<ui::CheckBox>("rbNormal");
    rbNormal->setText("Плоский");
    rbNormal->setBounds(8, 16, 100, 17);
    rbXP = style->add<ui::CheckBox>("rbXP");
    rbXP->setText("XP");
    rbXP->setBounds(8, 36, 100, 17);
    auto* scheme = add<ui::GroupBox>("gbScheme");
    scheme->setText("Цветовая схема");
    scheme->setBounds(220, 196, 180, 60);
    rbHighestIsHot = scheme->add<ui::CheckBox>("rbHighestIsHot");
    rbHighestIsHot->setText("Большее - горячее");
    rbHighestIsHot->setBounds(8, 16, 160, 17);
    rbHighestIsCold = scheme->add<ui::CheckBox>("rbHighestIsCold");
    rbHighestIsCold->setText("Меньшее - горячее");
    rbHighestIsCold->setBounds(8, 36, 160, 17);
    // Each pair is one choice.
    auto pair = [](ui::CheckBox* a, ui::CheckBox* b) {
        // Clearing the other box cannot start a loop: if that raised its click, the handler would
        // find it unchecked and do nothing. Clicking a marked box off leaves both empty, a case
        // that Take handles.
        a->OnClick = [a, b](ui::Component*) { if (a->checked()) b->setChecked(false); };
        b->OnClick = [a, b](ui::Component*) { if (b->checked()) a->setChecked(false); };
    };
    pair(rbNormal, rbXP);
    pair(rbHighestIsHot, rbHighestIsCold);
    WordWrapCB = add<ui::CheckBox>("WordWrapCB");
    WordWrapCB->setText("Перенос слов");
    WordWrapCB->setBounds(16, 204, 180, 17);
    auto* ok = add<ui::Button>("btnOk");
    ok->setText("Ok");
    ok->setModalResult(ui::mr::Ok);
    ok->setBounds(230, 330, 80, 25);
    auto* cancel = add<ui::Button>("btnCancel");
    cancel->setText("Отмена");
    cancel->setModalResult(ui::mr::Cancel);
    cancel->setCancel(true);
    cancel->setBounds(318, 330, 80, 25);
}

void TSettingsFRM::ColorPanelClick(ui::Panel& Panel) {
    ui::ColorDialog dialog;
    dialog.color = Panel.color();
    // Cancel leaves the panel as it was, and even an accepted colour does not reach the grid
    // before Take.
    if (dialog.execute()) Panel.setColor(dialog.color);
}

void TSettingsFRM::FontPanelClick(ui::Panel& Panel) {
    ui::FontDialog dialog;
    dialog.font = Panel.font();
    if (dialog.execute()) Panel.setFont(dialog.font);
}

// Sets every control that Take reads. The window is reused, so a control left out here would still
// show what was entered last time, even if that was cancelled. A new setting needs a line in both
// methods.
void TSettingsFRM::Fill(const THierCubeGrid::VisualSettings& v) {
    rbNormal->setChecked(!v.XPStyle);
    rbXP->setChecked(v.XPStyle);
    rbHighestIsHot->setChecked(v.HighestIsHot);
    rbHighestIsCold->setChecked(!v.HighestIsHot);
    BackgroundColorPanel->setColor(v.Background);
    DimPanelColorPanel->setColor(v.DimPanel);
    CaptionColorPanel->setColor(v.Caption);
    LabelColorPanel->setColor(v.Label);
    DataColorPanel->setColor(v.Data);
    LabelSumColorPanel->setColor(v.LabelSum);
    GridLineColorPanel->setColor(v.GridLine);
    CaptionFontPanel->setFont(v.CaptionFont);
    LabelFontPanel->setFont(v.LabelFont);
    DataFontPanel->setFont(v.DataFont);
    DimPanelFontPanel->setFont(v.DimPanelFont);
    WordWrapCB->setChecked(v.WordWrap);
}

void TSettingsFRM::Take(THierCubeGrid::VisualSettings& v) const {
    // With both boxes of a pair empty neither branch runs, and the setting keeps its earlier
    // value.
    if (rbNormal->checked()) v.XPStyle = false;
    else if (rbXP->checked()) v.XPStyle = true;
    if (rbHighestIsHot->checked()) v.HighestIsHot = true;
    else if (rbHighestIsCold->checked()) v.HighestIsHot = false;
    v.Background = BackgroundColorPanel->color();
    v.DimPanel = DimPanelColorPanel->color();
    v.Caption = CaptionColorPanel->color();
    v.Label = LabelColorPanel->color();
    v.Data = DataColorPanel->color();
    v.LabelSum = LabelSumColorPanel->color();
    v.GridLine = GridLineColorPanel->color();
    v.CaptionFont = CaptionFontPanel->font();
    v.LabelFont = LabelFontPanel->font();
    v.DataFont = DataFontPanel->font();
    v.DimPanelFont = DimPanelFontPanel->font();
    v.WordWrap = WordWrapCB->checked();
}

// Null until EditCubeVisualSettings has run for the first time.
TSettingsFRM* CubeVisualSettingsForm() { return settingsHolder().get(); }

bool EditCubeVisualSettings(THierCubeGrid& Grid) {
    auto& f = settingsHolder();
    if (!f) {
        f.reset(new TSettingsFRM(nullptr));
        f->created();
    }
    // Refilled at each call, because the one window may serve different grids in turn.
    f->Fill(Grid.Visual);
    if (f->showModal() != ui::mr::Ok) return false;
    f->Take(Grid.Visual);
    // Comes after Take so that the grid is told only once the new settings are in place. After
    // Cancel the grid is neither changed nor notified.
    Grid.LayoutChanged();
    return true;
}

bool CubeViewerOnly(const std::string& ProgramPath) {
    // The whole path is searched in upper case, so letter case does not matter and a folder name
    // counts as well as the program's own.
    return qx::os::upperRus(ProgramPath).find("CUBEVIEWER") != std::string::npos;
}

bool CubeViewerOnly() { return CubeViewerOnly(qx::os::executablePath()); }
