#pragma once

// The one picture control of the program: cards' picture fields and the
// script picture functions show, load, scan, paste, edit and save pictures
// through it.
//
// The viewer keeps a picture twice: decoded, for the screen, and as the
// bytes of the file or stream it came from (KeptBytes), so that a picture
// nobody changed is stored byte for byte as it came (no lossy re-encoding,
// transparency kept), and only a changed one is encoded again.
//
// The logic of zoom steps, status texts, thumbnail sizes, the stream
// container and the save dialog's format lines are plain functions below,
// so tests reach them without a window.

#include "platform/image/Picture.h"
#include "platform/image/Resample.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ----------------------------------------------------------- plain logic

// Cursors of the picture: open hand, closed hand, magnifier, zoom in, zoom out.
namespace ViewerCursor {
constexpr int Default = 0, Hand1 = 101, Hand2 = 102, Zoom = 103, ZoomPlus = 104, ZoomMinus = 105;
}

// The resampling of thumbnails, by the names the settings use.
using TThumbInterpolate = qx::image::Interpolation;
constexpr TThumbInterpolate ST_NEAREST = qx::image::Interpolation::Nearest;
constexpr TThumbInterpolate ST_BILINEAR = qx::image::Interpolation::Bilinear;
constexpr TThumbInterpolate ST_BIQUADRATIC = qx::image::Interpolation::Biquadratic;
constexpr TThumbInterpolate ST_BICUBIC = qx::image::Interpolation::Bicubic;
constexpr TThumbInterpolate ST_HERMITE = qx::image::Interpolation::Hermite;

// The zoom after one step in or out from Zoom (1 = 100 %); Zoom itself when
// the step goes nowhere.
double NextZoomStep(double Zoom, bool ZoomIn);

// Format names by the codes pictures were numbered with (0 "GIF" ... 22
// "PCX"), "?" for any other; the code of a format this program reads.
std::string ViewerFormatName(int Code);
int ViewerFormatCode(qx::image::ImageFormat Format);

// Status texts: "12.06 KB" (at most two decimals) or "? KB" for 0 bytes;
// "640 x 480 px"; "24 bit"; "150 %".
std::string ViewerSizeText(std::int64_t Bytes);
std::string ViewerDimensionText(int Width, int Height);
std::string ViewerZoomText(double Zoom);

// The thumbnail of a Width x Height picture within ThumbWidth x ThumbHeight
// (0 = not bounded that way), keeping the proportions; nothing when the
// picture has no size or both bounds are 0.
struct ThumbSize {
    int width = 0, height = 0;
};
std::optional<ThumbSize> ThumbnailSize(int Width, int Height, int ThumbWidth, int ThumbHeight);

// The container some stored pictures are wrapped in: a kind byte (1 BMP,
// 2 any recognised format, 3 ICO, 4 JPEG), the whole length as a signed
// little-endian 32-bit number, then the picture file. False when the
// length does not match the bytes.
struct PictureContainer {
    int kind = 0;
    std::string_view payload;
};
bool ReadPictureContainer(std::string_view Bytes, PictureContainer& Container);
std::string MakePictureContainer(int Kind, std::string_view Payload);

// The save dialog's format lines: the index (from 0) of the first line that
// holds Extension upper-cased without its dot, -1 when none; and the file
// name after choosing line Index: its extension becomes the "." and three
// characters found in the line, or FileName when the name is empty or the
// index is outside the list.
int FindFormatLine(const std::vector<std::string>& Lines, std::string_view Extension);
std::string SaveDialogTypeChange(std::string_view DialogFileName, const std::vector<std::string>& Lines, int Index,
                                 std::string_view FileName);

// The outside picture editor: a shared library named "ImageEditor.dll" in
// the program's own folder, loaded by its absolute path only (never
// searched for), with the operations of ImageEditorPlugin.h.
std::string ImageEditorLibraryPath();
// Another absolute path for the plug-in (tests; installations that keep
// plug-ins elsewhere); empty goes back to the program's folder.
void SetImageEditorLibraryPath(std::string Path);

// ----------------------------------------------------------- the viewer

class TcsFrameImageViewer : public qx::ui::Panel {
public:
    explicit TcsFrameImageViewer(qx::ui::Component* owner = nullptr);
    ~TcsFrameImageViewer() override;
    std::string className() const override { return "TcsFrameImageViewer"; }

    // Controls (names as the form has them).
    qx::ui::ToolBar* dxBarManager1 = nullptr;
    qx::ui::ToolButton *ToolButtonSave = nullptr, *ToolButtonOpen = nullptr, *ToolButtonAcquire = nullptr,
                       *ToolButtonEdit = nullptr, *ToolButtonClear = nullptr, *ToolButtonCopy = nullptr,
                       *ToolButtonPaste = nullptr, *ToolButtonPlus = nullptr, *ToolButtonMinus = nullptr,
                       *ToolButtonZoomMode = nullptr, *ToolButtonScaleToFit = nullptr, *ToolButtonPrint = nullptr,
                       *btnRunScript = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;
    qx::ui::ScrollBox* ScrollBox1 = nullptr;
    qx::ui::Image* mcmImageCtrl = nullptr;
    qx::ui::PopupMenu* PopupMenu1 = nullptr;
    qx::ui::MenuItem *NOpen = nullptr, *NTwain1 = nullptr, *NEdit = nullptr, *NSave = nullptr, *NCopy = nullptr,
                     *NPaste = nullptr, *NPlus = nullptr, *NMinus = nullptr, *NFit = nullptr, *NOrig = nullptr,
                     *NPrint = nullptr, *NRunScript = nullptr;
    qx::ui::PopupMenu* popTwain = nullptr;
    qx::ui::MenuItem *miScan = nullptr, *miSelectSource = nullptr, *dxBarButton1 = nullptr, *dxBarButton2 = nullptr;

    // Published properties.
    qx::ui::NotifyEvent OnPrintImage;  // the owner prints
    qx::ui::NotifyEvent OnRunScript;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    std::string iniDir;
    bool ScaleToFit() const { return scaleToFit_; }
    void SetScaleToFit(bool Value);
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string Value) { fileName_ = std::move(Value); }
    int DefaultQuality = 90;
    bool ThumbMake = false;
    std::string ThumbFileName;
    int ThumbHeight = 0, ThumbWidth = 0;
    TThumbInterpolate ThumbInterpolate = ST_BICUBIC;

    // The bytes the picture came from; empty when there are none.
    std::optional<std::string> KeptBytes;
    // The picture differs from KeptBytes.
    bool Changed = false;
    // SaveToFile encodes instead of writing KeptBytes.
    bool EncodeForFile = true;
    // Set by owners: loading leaves FileName alone.
    bool KeepFileName = false;
    double Zoom = 1.0;
    double ScrollFractionX = 0.5, ScrollFractionY = 0.5;
    int DragStartX = 0, DragStartY = 0;  // 0: no drag
    bool Magnifier = false;
    bool WiderThanBox = false, TallerThanBox = false;
    std::vector<std::string> SaveFormatLines;
    // The cursor over the picture (ViewerCursor).
    int ImageCursor = ViewerCursor::Default;

    // The picture as decoded; null when the viewer is empty. Never changed
    // in place: a new picture is a new object.
    const std::shared_ptr<const qx::image::Picture>& Picture() const { return picture_; }
    bool HasPicture() const { return picture_ && !picture_->empty(); }
    // What the picture records about where it came from: the file's name
    // and size (0 when unknown).
    std::string PictureFileName;
    std::int64_t PictureFileSize = 0;

    void LoadFromFile(const std::string& Name);
    void LoadFromStream(std::string_view Stream);
    void SaveToStream(std::string& Stream);
    // Mode 0 writes as owners expect; mode 1 asks for a format when the
    // name's extension is not the picture's own.
    void SaveToFile(const std::string& Name, int Mode);

    void ResetView();
    void ApplyZoom();
    void UpdateControls();
    void SetMagnifier(bool Value);
    // Writes the picture reduced to the thumbnail bounds; False (and the
    // error shown) when it could not be made.
    bool MakeThumbnail(const std::string& File, TThumbInterpolate Interpolation, int Height, int Width);

    // Keys, forwarded by owners that host the viewer.
    void ViewerKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void ViewerKeyUp(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    // Typed characters: "+", "-", "*" and "/" of the main keyboard act as the keypad's.
    void ViewerKeyPress(char32_t& Key);

    // Mouse over the picture, in the picture control's coordinates.
    enum class MouseButton { Left, Right, Middle };
    void mcmImageCtrlMouseDown(MouseButton Button, qx::ui::ShiftState Shift, int X, int Y);
    void mcmImageCtrlMouseMove(qx::ui::ShiftState Shift, int X, int Y);
    void mcmImageCtrlMouseUp(MouseButton Button, qx::ui::ShiftState Shift, int X, int Y);

    // Button and menu handlers.
    void ToolButtonOpenClick();
    void ToolButtonSaveClick();
    void ToolButtonCopyClick();
    void ToolButtonPasteClick();
    void ToolButtonEditClick();
    void ToolButtonAcquireClick();
    void miSelectSourceClick();
    void ToolButtonClearClick();
    void ToolButtonPlusClick(qx::ui::Component* Sender);
    void NPlusClick(qx::ui::Component* Sender);
    void NFitClick();
    void NOrigClick();
    void ToolButtonScaleToFitClick();
    void ToolButtonZoomModeClick();
    void ToolButtonPrintClick(qx::ui::Component* Sender);
    void btnRunScriptClick();
    void FrameResize();

    // A delivered scan becomes the picture.
    void ImageReady(qx::image::Picture Scanned);

    // Scroll position of the box and the range of its content.
    int ScrollRangeX() const;
    int ScrollRangeY() const;

    // The ini file of the viewer ("ImageViewer.ini" in iniDir).
    std::string IniFileName() const;
    // The folder the open and save dialogs start in, and the choices they remember.
    std::string DialogDir;
    int OpenFilterIndex = 1, SaveFilterIndex = 1, SaveViewStyle = 0, SaveQuality = 90;

    // The readable formats as a dialog filter.
    static std::string OpenFilter();

private:
    void setPicture(std::shared_ptr<const qx::image::Picture> p);
    void setPicture(qx::image::Picture p);
    void clearPicture();
    // Reads and decodes a picture file; False with the error's text when it cannot.
    bool readPictureFile(const std::string& Name, std::string& Bytes, std::string& Error);
    // Decodes bytes as a file or stream picture; False when they are none.
    bool decodeInto(std::string_view Bytes, qx::image::ImageFormat Format);
    std::string nativeExtension() const;
    void iniWrite(std::string_view Key, const std::string& Value);
    void iniWrite(std::string_view Key, int Value);
    // Writes the picture encoded by the file's extension; an error code for
    // "Ошибка записи изображения. Код ошибки: " or 0.
    int encodeToFile(const std::string& Name, int Quality);
    int writeKeptBytes(const std::string& Name);
    // Step 4 of saving: the dialog on Name, then the file.
    void saveWithDialog(const std::string& Name);
    void zoomStep(bool In);
    void scrollBy(int DX, int DY);

    std::shared_ptr<const qx::image::Picture> picture_;
    bool readOnly_ = false;
    bool scaleToFit_ = true;
    std::string fileName_;
    // A keypad key went down: the character it types next is not a second command.
    bool keypadKeyDown_ = false;
    bool dragging_ = false;
};

// The script button of a picture viewer on a card runs the script the common
// settings choose for it, with the viewer reachable by its name. The script
// host installs it; without it the button does nothing.
using TImageViewerScriptRunner = std::function<void(TcsFrameImageViewer& Viewer)>;
TImageViewerScriptRunner& ImageViewerScriptRunner();
