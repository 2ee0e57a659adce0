#pragma once

// TfrmCellProperty ("Формат текста"): the small dialog in which the
// designer of a report sets the format of spreadsheet cells of the grouped
// Excel export: border colour, background, line style and weight, font,
// word wrap and vertical text. It edits a copy of the cell's border record
// and font; the caller takes them back only on OK.
//
//   TCellBorder b = cell.Border; TxlFont f = cell.Font;
//   if (TfrmCellProperty::Execute(b, f)) { cell.Border = b; cell.Font = f; designer.Modified = true; }

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/CellFormat.h"
#include "platform/ui/Form.h"

namespace qx::ui {
class Button;
class CheckBox;
class Image;
class Label;
class Panel;
class ToolButton;
} // namespace qx::ui

namespace qx::image {
struct Picture;
}

class TfrmCellProperty : public qx::ui::Form {
public:
    explicit TfrmCellProperty(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCellProperty"; }
    QX_ANCESTRY(TfrmCellProperty, qx::ui::Form)

    // The records the dialog edits.
    TCellBorder Border;
    TxlFont XlFont;

    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::Button* btnBorderColor = nullptr;
    qx::ui::Image* imgBorderColor = nullptr;
    qx::ui::Label* lblBorderColor = nullptr;
    qx::ui::Button* btnBackColor = nullptr;
    qx::ui::Image* imgBackColor = nullptr;
    qx::ui::Label* lblBackColor = nullptr;
    qx::ui::Button* btnLineStyle = nullptr;
    qx::ui::Label* lblLineStyle = nullptr;
    qx::ui::Button* btnWeight = nullptr;
    qx::ui::Label* lblWeight = nullptr;
    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Button* btnFont = nullptr;
    qx::ui::Image* imgFontColor = nullptr;
    qx::ui::Label* lblFont = nullptr;
    qx::ui::CheckBox* chkWrapText = nullptr;
    qx::ui::CheckBox* chkVertical = nullptr;
    // Hidden until their button opens them; one button each is down.
    qx::ui::Panel* pnlLineStyle = nullptr;
    qx::ui::ToolButton* StyleButtons[8] = {};
    qx::ui::Panel* pnlWeight = nullptr;
    qx::ui::ToolButton* WeightButtons[4] = {};
    // The colour selector under the colour button that opened it: sixteen
    // colours, no colour, and any other colour from the colour dialog.
    qx::ui::Panel* pnlColors = nullptr;
    qx::ui::ToolButton* ColorButtons[16] = {};
    qx::ui::ToolButton* btnNoColor = nullptr;
    qx::ui::ToolButton* btnOtherColor = nullptr;
    static const std::uint32_t kSelectorColors[16];
    qx::ui::Button* btnCancel = nullptr;
    qx::ui::Button* btnOk = nullptr;

    // The line style and weight each button of the panels sets, top to bottom.
    static const TBorderLineStyle kStyleOfButton[8];
    static const TBorderWeight kWeightOfButton[4];

    // Shows the records in the controls (the form's show step).
    void ShowValues();
    // Hides the open panels.
    void CloseOpenParts();
    // Opens the selector under the button, or closes it when it is open there.
    void ColorButtonClick(bool border);
    // The selector's choice goes to the colour of the button that opened it.
    void ColorChosen(std::uint32_t colour);
    void OtherColorClick();
    void LineStyleButtonClick();
    void WeightButtonClick();
    void StyleChosen(int index);
    void WeightChosen(int index);
    void FontButtonClick();
    // OK takes the check boxes into the font record.
    void OkClick();

    // The 32 x 16 swatch of a colour (the no-colour value: the button face
    // with a crossing line).
    static qx::image::Picture Swatch(std::uint32_t colour);

    // Creates the dialog over copies of the records, shows it modally and
    // gives the records back on OK; false on Cancel (the records untouched).
    static bool Execute(TCellBorder& border, TxlFont& font);

private:
    void drawSwatches();
    void markButtons();
    bool selectorForBorder_ = true;
};
