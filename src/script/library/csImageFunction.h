#pragma once

// Pictures for scripts: TcsImageCtrl, a picture control that shows its
// picture scaled to fit, which scripts place on their own forms, and the
// members of the program's picture viewer frame (TcsFrameImageViewer).
// TcsImageFunction is the module that registers both with the engine.

#include <string>
#include <string_view>

#include "platform/ui/DisplayControls.h"

namespace qx::script {
class Unit;
}

class TcsImageCtrl : public qx::ui::Image {
public:
    explicit TcsImageCtrl(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsImageCtrl"; }
    QX_ANCESTRY(TcsImageCtrl, qx::ui::Image)

    // 0 with a picture read from the file; 1 and an empty control when the
    // file is missing or holds no picture this program reads.
    int LoadFromFile(const std::string& FileName);
    // 0 with a picture read from the bytes, 1 (and an empty control) when
    // they hold none.
    int LoadFromBytes(std::string_view Bytes);
    bool HasPicture() const { return static_cast<bool>(bitmap()); }
};

// Puts TcsImageFunction into the engine's list of module classes.
void RegisterImageScriptFunctions();

class TcsFrameImageViewer;
// The script button of a card's picture viewer: the script of the common
// setting ИНТЕРФЕЙС/LABELIMAGEVIEVERSCRIPT, run with the viewer named by its
// component name ("csFrameImageViewer" without one); without a script an
// information box says where to choose it.
void RunImageViewerScript(TcsFrameImageViewer& Viewer);
