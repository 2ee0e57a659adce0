#pragma once

// What the viewer adds to its pivot grid and the small windows around it:
// colours and member counts of the cells, the order of date-part members,
// the two derived values "% of the previous column and row", the breakdown
// window "Расшифровка" following the mouse, "Информация" with the cube's
// description and "Visual Settings".

#include "analysis/cube/HierCubeGrid.h"
#include "platform/ui/Form.h"

#include <optional>
#include <string>
#include <vector>

namespace qx::ui {
class Memo;
class Panel;
class CheckBox;
}

class TcsCube;

// The background of the cells of totals ($00D6F4F8: red 248, green 244, blue 214).
inline constexpr qx::ui::Color kCubeTotalColor = 0x00D6F4F8;
inline constexpr qx::ui::Color kCubePurple = 0x00800080;

// The viewer's cell look: totals' cells coloured, group labels blue, totals
// purple, and with ShowCount a closed group's label followed by " (n)", n
// its members less one (0 at least).
void CubeGridDrawCell(THierCubeGrid::DrawCellArgs& Cell, bool ShowCount);

// The order of two members of a dimension whose order is custom, by the
// field's date part: months and weekdays (Sunday first) by their Russian
// names in any case, dates "dd.mm.yyyy" by date; a caption that is no month,
// day or date comes before every one that is, then captions by text. A
// strict order: comparing a with b gives the opposite of b with a.
int CompareCubeMembers(const std::string& FieldName, const std::string& A, const std::string& B);

// The derived values 9 and 10: the cell's value in percent of the one a
// column (9) or a row (10) before it; none in the first column or row or
// when either is missing, 0 when the earlier one is within 0.001 of 0.
std::optional<double> CalcPercentOfPrevColumn(const qx::olap::SubFunctionArgs& Args);
std::optional<double> CalcPercentOfPrevRow(const qx::olap::SubFunctionArgs& Args);

// The breakdown of a data cell: per dimension of the grid its caption and
// member ("Подитог" for a total), a blank line, "Итог: ", "Функция: ",
// "Доп. функция: ", "Значение: ".
std::vector<std::string> CubeBreakdownLines(const THierCubeGrid& Grid, int DataRow, int DataCol);
// Puts lines into a memo: changed lines replaced, new ones added, lines past them removed.
void SetBreakdownLines(qx::ui::Memo& Memo, const std::vector<std::string>& Lines);

// "Расшифровка": one window for the whole program, made on first use.
class TfmGridHelper : public qx::ui::Form {
public:
    explicit TfmGridHelper(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfmGridHelper"; }
    qx::ui::Memo* Memo = nullptr;
    // 200 of 255 while shown.
    int Opacity = 255;

protected:
    void doShow() override;
};
// The program's breakdown window; nullptr before the first use.
TfmGridHelper* CubeGridHelper();
TfmGridHelper& ShowCubeGridHelper();

// "Информация": the cube's description, or "Нет описания для Куба".
void ShowCubeInputData(const TcsCube& Cube);

// "Visual Settings": the grid's colours, fonts, style, scheme and word wrap.
class TSettingsFRM : public qx::ui::Form {
public:
    explicit TSettingsFRM(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TSettingsFRM"; }
    qx::ui::Panel* BackgroundColorPanel = nullptr;
    qx::ui::Panel* CaptionColorPanel = nullptr;
    qx::ui::Panel* DimPanelColorPanel = nullptr;
    qx::ui::Panel* LabelColorPanel = nullptr;
    qx::ui::Panel* DataColorPanel = nullptr;
    qx::ui::Panel* LabelSumColorPanel = nullptr;
    qx::ui::Panel* GridLineColorPanel = nullptr;
    qx::ui::Panel* CaptionFontPanel = nullptr;
    qx::ui::Panel* LabelFontPanel = nullptr;
    qx::ui::Panel* DataFontPanel = nullptr;
    qx::ui::Panel* DimPanelFontPanel = nullptr;
    qx::ui::CheckBox* rbNormal = nullptr;
    qx::ui::CheckBox* rbXP = nullptr;
    qx::ui::CheckBox* rbHighestIsHot = nullptr;
    qx::ui::CheckBox* rbHighestIsCold = nullptr;
    qx::ui::CheckBox* WordWrapCB = nullptr;
    void ColorPanelClick(qx::ui::Panel& Panel);
    void FontPanelClick(qx::ui::Panel& Panel);
    void Fill(const THierCubeGrid::VisualSettings& Visual);
    void Take(THierCubeGrid::VisualSettings& Visual) const;
};
// The program's settings dialog, shown modally over the grid's settings; true on OK.
bool EditCubeVisualSettings(THierCubeGrid& Grid);
TSettingsFRM* CubeVisualSettingsForm();

// Whether the program runs as the cube viewer alone (its file's path holds
// "CUBEVIEWER" in any case): the database and schema commands are hidden then.
bool CubeViewerOnly();
bool CubeViewerOnly(const std::string& ProgramPath);
