#pragma once

// The editor of one formatted text (a help page, a note): a tool bar with
// the file, undo, font and paragraph commands, a ruler with the paragraph's
// indents, and the text. Shown modally; OK means the caller takes the text.

#include "platform/ui/RichEdit.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TfrmRichEdit : public TFormKart {
public:
    explicit TfrmRichEdit(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmRichEdit"; }
    QX_ANCESTRY(TfrmRichEdit, TFormKart)

    qx::ui::ToolBar* ToolBar1 = nullptr;
    qx::ui::ToolButton *OpenButton = nullptr, *SaveButton = nullptr, *UndoButton = nullptr, *BoldButton = nullptr,
                       *ItalicButton = nullptr, *UnderlineButton = nullptr, *LeftAlign = nullptr,
                       *CenterAlign = nullptr, *RightAlign = nullptr, *BulletsButton = nullptr,
                       *FontButton = nullptr, *OkButton1 = nullptr, *CancelButton1 = nullptr;
    qx::ui::ComboBox* FontName = nullptr;
    qx::ui::ComboBox* FontSize = nullptr;
    qx::ui::Panel* Ruler = nullptr;
    qx::ui::Label *FirstInd = nullptr, *LeftInd = nullptr, *RightInd = nullptr;
    qx::ui::RichEdit* Editor = nullptr;

    // The sizes offered in the size box.
    static const std::vector<int>& FontSizes();
    // The file filter of the editor's dialogs.
    static const char* const FileFilter;

    // The buttons and boxes follow the formatting at the caret.
    void SelectionChange();
    void FileOpen();
    void FileSave();
    void SetAlignment(qx::ui::Alignment a);
    void ChooseFont();

    // The ruler: marker positions in pixels for the paragraph's indents (in
    // points), and the indents a dropped marker gives.
    struct RulerPositions {
        int first = 0, left = 0, right = 0;
    };
    static RulerPositions MarkerPositions(const qx::ui::ParaFormat& p, int rulerWidth);
    // Indents from the markers' left edges and width.
    static int FirstIndentFrom(int markerLeft, int markerWidth);
    static int LeftIndentFrom(int markerLeft, int markerWidth, int firstIndent);
    static int RightIndentFrom(int markerLeft, int markerWidth, int rulerWidth);
    // Places the markers for the caret's paragraph.
    void SetupRuler();
    // A marker dropped at its current place sets its indent.
    void MarkerDropped(qx::ui::Label* Marker);

private:
    bool updating_ = false;
    // The marker being dragged and where the pointer took it.
    qx::ui::Label* dragged_ = nullptr;
    int dragOffset_ = 0;
};
