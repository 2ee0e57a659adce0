/*
 * Runs a picture viewer panel that loads, shows, zooms, edits and saves one picture. Whatever the
 * source (file, stream, clipboard, scanner or external editor), a new picture goes through
 * setPicture, then ResetView and UpdateControls, which refreshes the buttons and status bar and
 * lays the picture out through ApplyZoom. Beside the decoded picture the viewer may keep the bytes
 * it came from; Changed and EncodeForFile decide whether saving writes those bytes or encodes
 * anew. The scanner, the editor library and the last save folder are shared by all viewers of the
 * program.
 */
#include "ui/base/UnitFrameViewer.h"
#include "platform/os/TextCase.h"

#include "core/data/NumberText.h"
#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/image/Scanner.h"
#include "platform/os/FileReplace.h"
#include "platform/os/Folders.h"
#include "platform/os/Library.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "ui/base/FormKart.h"
#include "ui/base/ImageEditorPlugin.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csFileDialog.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace qx::ui;
namespace img = qx::image;
namespace fs = std::filesystem;

namespace {

// Zoom steps in percent. They must stay in ascending order with at least two entries, since
// NextZoomStep searches upward and reads the last but one.
constexpr std::array<int, 23> kZoomSteps = {1,   2,   3,   5,    7,    10,   15,   20,   30,   50,   70,  100,
                                            150, 200, 300, 500, 700, 1000, 2000, 3000, 5000, 7000, 10000};

// A format's code is its position here, and ViewerFormatCode returns these positions as literals,
// so inserting or reordering names would make the status bar and the extension check of SaveToFile
// name the wrong format.
constexpr const char* kFormatNames[23] = {"GIF",  "CGM", "CRI", "DICOM", "CUT", "FPX", "IMG", "JPG",
                                          "KDS",  "PCD", "PICT", "PSP",  "PBM", "PGM", "PNG", "PPM",
                                          "SGI",  "TIFF", "TARGA", "ICO", "BMP", "DIB", "PCX"};

// Error codes of "Ошибка записи изображения. Код ошибки: ".
constexpr int kErrorFormat = 1;  // the file's extension names no format that can be written
constexpr int kErrorWrite = 2;   // the file could not be written

// The lines of the save dialog for a changed picture: the formats the
// program writes, each naming its extension upper-cased and "(*.ext)".
const std::vector<std::string>& writableFormatLines() {
    // FindFormatLine looks for the upper-cased extension in these texts and SaveDialogTypeChange
    // takes the dot and the three characters after it, so a new line must spell its extension in
    // capitals and have a three-letter mask.
    static const std::vector<std::string> lines = {
        "JPG - JPEG (*.jpg)",
        "BMP - Windows Bitmap (*.bmp)",
        "PNG - Portable Network Graphics (*.png)",
    };
    return lines;
}

// Builds the dialog's "text|mask" pairs, taking the mask from between the brackets: "BMP - Windows
// Bitmap (*.bmp)" adds "BMP - Windows Bitmap (*.bmp)|*.bmp". A line without "(*" gets the mask
// "*.*".
std::string filterOfLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        const auto open = line.find("(*");
        const auto close = line.find(')', open);
        const std::string mask = open == std::string::npos ? "*.*" : line.substr(open + 1, close - open - 1);
        if (!out.empty()) out += '|';
        out += line + '|' + mask;
    }
    return out;
}

// Program-wide state of every viewer.
struct SharedState {
    std::unique_ptr<img::Scanner> scanner;
    // Handle of the loaded editor library. The editor object below runs on its code, so it has to
    // be released before the handle is closed.
    void* editorLibrary = nullptr;
    QxImageEditor* editor = nullptr;
    std::string editorPath;
    std::string lastSaveFolder;
};

SharedState& shared() {
    static SharedState s;
    return s;
}

// One default set of decoding limits, applied alike to files, streams, clipboard, scans and the
// editor's result.
const img::DecodeLimits& limits() {
    static const img::DecodeLimits l;
    return l;
}

} // namespace

// ----------------------------------------------------------- plain logic

double NextZoomStep(double Zoom, bool ZoomIn) {
    // Works in whole percent, where Zoom 1 is 100 %. Exactly on a step it moves to the neighbour:
    // 1.0 goes to 1.5 or 0.7. Between steps, 0.85 goes in to 1.0. At 1 % or below zooming out
    // changes nothing, and from 10000 % up zooming in changes nothing.
    const long p = std::lround(Zoom * 100);
    if (p < kZoomSteps.front()) return ZoomIn ? kZoomSteps.front() / 100.0 : Zoom;
    if (p >= kZoomSteps.back()) return ZoomIn ? Zoom : kZoomSteps[kZoomSteps.size() - 2] / 100.0;
    std::size_t k = 0;
    while (k + 1 < kZoomSteps.size() && kZoomSteps[k + 1] <= p) ++k;
    if (ZoomIn) return kZoomSteps[k + 1] / 100.0;
    return k == 0 ? Zoom : kZoomSteps[k - 1] / 100.0;
}

std::string ViewerFormatName(int Code) {
    return Code >= 0 && Code < int(std::size(kFormatNames)) ? kFormatNames[Code] : "?";
}

int ViewerFormatCode(img::ImageFormat Format) {
    switch (Format) {
    case img::ImageFormat::Gif: return 0;
    case img::ImageFormat::Jpeg: return 7;
    case img::ImageFormat::Png: return 14;
    case img::ImageFormat::Tiff: return 17;
    case img::ImageFormat::Ico: return 19;
    case img::ImageFormat::Bmp: return 20;
    case img::ImageFormat::Unknown: break;
    }
    return -1;
}

std::string ViewerSizeText(std::int64_t Bytes) {
    if (Bytes <= 0) return "? KB";
    // Dividing by 10.24 gives hundredths of a KB, which are rounded and scaled back: 1536 bytes
    // give 150, shown as 1.5.
    const double kb = double(std::llround(double(Bytes) / 10.24)) / 100;
    return FloatToText(kb) + " KB";
}

std::string ViewerDimensionText(int Width, int Height) {
    return std::to_string(Width) + " x " + std::to_string(Height) + " px";
}

std::string ViewerZoomText(double Zoom) { return std::to_string(std::lround(Zoom * 100)) + " %"; }

// Scales a picture to the largest size inside the box with its proportions kept: 1000 x 500 in 100
// x 100 has factors 0.1 and 0.2, takes 0.1 and gives 100 x 50. A box side of zero or less is
// unbounded, so width 200 alone gives 200 x 100. Smaller pictures are enlarged too. No result
// means an empty picture or no box at all.
std::optional<ThumbSize> ThumbnailSize(int Width, int Height, int ThumbWidth, int ThumbHeight) {
    if (Width <= 0 || Height <= 0 || (ThumbWidth <= 0 && ThumbHeight <= 0)) return std::nullopt;
    std::optional<double> fx, fy;
    if (ThumbWidth > 0) fx = double(ThumbWidth) / Width;
    if (ThumbHeight > 0) fy = double(ThumbHeight) / Height;
    if (!fx) fx = fy;
    if (!fy) fy = fx;
    const double f = std::min(*fx, *fy);
    return ThumbSize{std::max(1, int(std::lround(Width * f))), std::max(1, int(std::lround(Height * f)))};
}

// A container is one kind byte, four bytes of total length and the payload, so ten payload bytes
// carry the length 15. Anything whose length differs from the real size is refused with Container
// untouched. The payload is a view into Bytes and is valid only as long as they are.
bool ReadPictureContainer(std::string_view Bytes, PictureContainer& Container) {
    if (Bytes.size() < 5) return false;
    std::int32_t length = 0;
    std::memcpy(&length, Bytes.data() + 1, 4);  // little-endian on every machine we build for
    if (length < 5 || std::size_t(length) != Bytes.size()) return false;
    Container.kind = std::uint8_t(Bytes[0]);
    Container.payload = Bytes.substr(5);
    return true;
}

std::string MakePictureContainer(int Kind, std::string_view Payload) {
    std::string out(1, char(Kind));
    const std::int32_t length = std::int32_t(Payload.size() + 5);
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(Payload);
    return out;
}

int FindFormatLine(const std::vector<std::string>& Lines, std::string_view Extension) {
    std::string ext(Extension);
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (ext.empty()) return -1;
    ext = qx::os::upperLatin(ext);
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].find(ext) != std::string::npos) return int(i);
    return -1;
}

// Index counts from zero, unlike the dialog's FilterIndex. The new extension is the dot and three
// characters of the line's mask: "photo.txt" with the BMP line becomes "photo.bmp". An empty name
// or an index outside Lines gives FileName back.
std::string SaveDialogTypeChange(std::string_view DialogFileName, const std::vector<std::string>& Lines, int Index,
                                 std::string_view FileName) {
    if (DialogFileName.empty() || Index < 0 || Index >= int(Lines.size())) return std::string(FileName);
    const std::string& line = Lines[std::size_t(Index)];
    const auto dot = line.find('.');
    if (dot == std::string::npos) return std::string(DialogFileName);
    return qx::os::changeExtension(DialogFileName, line.substr(dot, 4));
}

std::string ImageEditorLibraryPath() {
    if (!shared().editorPath.empty()) return shared().editorPath;
    return qx::os::joinPath(qx::os::folderOf(qx::os::executablePath()), QX_IMAGE_EDITOR_LIBRARY);
}

void SetImageEditorLibraryPath(std::string Path) { shared().editorPath = std::move(Path); }

// ----------------------------------------------------------- the viewer

TcsFrameImageViewer::TcsFrameImageViewer(Component* owner) : Panel(owner) {
    setBevelOuter(Bevel::None);
    setBounds(0, 0, 450, 330);
    setTabStop(false);

    dxBarManager1 = add<ToolBar>("dxBarManager1");
    dxBarManager1->setAlign(Align::Top);
    dxBarManager1->setHeight(30);
    if (CommonImages) {
        dxBarManager1->setImages(CommonImages);
        dxBarManager1->setDisabledImages(CommonImagesDisabled);
        dxBarManager1->setHotImages(CommonImagesHot);
    }
    auto button = [&](const char* name, const char* hint, int image, NotifyEvent click) {
        ToolButton* b = dxBarManager1->addButton(name, "", image);
        b->setHint(hint);
        b->setShowHint(true);
        b->OnClick = std::move(click);
        return b;
    };
    using namespace CommonImageIndex;
    ToolButtonOpen = button("ToolButtonOpen", "Загрузить изображение", DBT_OPEN, [this](Component*) { ToolButtonOpenClick(); });
    ToolButtonSave = button("ToolButtonSave", "Сохранить", DBT_SAVE, [this](Component*) { ToolButtonSaveClick(); });
    ToolButtonAcquire = button("ToolButtonAcquire", "Получить изображение с TWAIN сканера", Scan,
                               [this](Component*) { ToolButtonAcquireClick(); });
    ToolButtonEdit = button("ToolButtonEdit", "Открыть в редакторе", DBT_EDIT, [this](Component*) { ToolButtonEditClick(); });
    ToolButtonClear = button("ToolButtonClear", "Удалить", DBT_CLEAR, [this](Component*) { ToolButtonClearClick(); });
    ToolButtonCopy = button("ToolButtonCopy", "Копировать в буфер", DBT_COPY, [this](Component*) { ToolButtonCopyClick(); });
    ToolButtonPaste = button("ToolButtonPaste", "Вставить из буфера", DBT_PASTE, [this](Component*) { ToolButtonPasteClick(); });
    // Plus and minus share one handler, which tells them apart by the sender, so the sender has to
    // be passed on here.
    ToolButtonPlus = button("ToolButtonPlus", "Увеличить", DBT_ZOOM_IN, [this](Component* s) { ToolButtonPlusClick(s); });
    ToolButtonMinus = button("ToolButtonMinus", "Уменьшить", DBT_ZOOM_OUT, [this](Component* s) { ToolButtonPlusClick(s); });
    ToolButtonZoomMode = button("ToolButtonZoomMode", "Лупа", DBT_ZOOM, [this](Component*) { ToolButtonZoomModeClick(); });
    ToolButtonScaleToFit = button("ToolButtonScaleToFit", "Вписать изображение в окно", SIZEBYIMAGE,
                                  [this](Component*) { ToolButtonScaleToFitClick(); });
    ToolButtonPrint = button("ToolButtonPrint", "Печать", DBT_PRINT, [this](Component* s) { ToolButtonPrintClick(s); });
    btnRunScript = button("btnRunScript", "Выполнить скрипт", DBT_RUN, [this](Component*) { btnRunScriptClick(); });
    ToolButtonZoomMode->setStyle(ToolButton::Style::Check);
    ToolButtonScaleToFit->setStyle(ToolButton::Style::Check);

    // The scanner's drop-down on the tool bar, and the same commands as a popup.
    auto* barPopup = make<PopupMenu>("dxBarPopupMenu1");
    dxBarButton1 = barPopup->add("Сканировать", 0, [this](Component*) { ToolButtonAcquireClick(); });
    dxBarButton1->setName("dxBarButton1");
    dxBarButton2 = barPopup->add("Выбрать источник", 0, [this](Component*) { miSelectSourceClick(); });
    dxBarButton2->setName("dxBarButton2");
    ToolButtonAcquire->setStyle(ToolButton::Style::DropDown);
    ToolButtonAcquire->setDropdownMenu(barPopup);
    popTwain = make<PopupMenu>("popTwain");
    miScan = popTwain->add("Сканировать", 0, [this](Component*) { ToolButtonAcquireClick(); });
    miScan->setName("miScan");
    miSelectSource = popTwain->add("Выбрать источник ", 0, [this](Component*) { miSelectSourceClick(); });
    miSelectSource->setName("miSelectSource");

    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->setHeight(20);
    // UpdateControls writes these six panels by number: format, dimensions, bit depth, file size,
    // zoom and file name. The zoom text in panel 4 comes from ApplyZoom.
    for (int w : {50, 100, 50, 80, 60, 200}) StatusBar1->addPanel({}, w);

    ScrollBox1 = add<ScrollBox>("ScrollBox1");
    ScrollBox1->setAlign(Align::Client);
    ScrollBox1->setColor(color::Gray);
    ScrollBox1->OnResize = [this](Component*) { FrameResize(); };
    mcmImageCtrl = ScrollBox1->add<Image>("mcmImageCtrl");
    mcmImageCtrl->setStretch(true);

    PopupMenu1 = make<PopupMenu>("PopupMenu1");
    auto item = [&](const char* name, const char* caption, NotifyEvent click) {
        MenuItem* m = PopupMenu1->add(caption, 0, std::move(click));
        m->setName(name);
        return m;
    };
    NOpen = item("NOpen", "Открыть", [this](Component*) { ToolButtonOpenClick(); });
    NTwain1 = item("NTwain1", "Сканировать", [this](Component*) { ToolButtonAcquireClick(); });
    NEdit = item("NEdit", "Редактор", [this](Component*) { ToolButtonEditClick(); });
    NSave = item("NSave", "Сохранить", [this](Component*) { ToolButtonSaveClick(); });
    PopupMenu1->items().addSeparator();
    NCopy = item("NCopy", "Копировать", [this](Component*) { ToolButtonCopyClick(); });
    NPaste = item("NPaste", "Вставить", [this](Component*) { ToolButtonPasteClick(); });
    PopupMenu1->items().addSeparator();
    NPlus = item("NPlus", "Увеличить", [this](Component* s) { NPlusClick(s); });
    NMinus = item("NMinus", "Уменьшить", [this](Component* s) { NPlusClick(s); });
    PopupMenu1->items().addSeparator();
    NFit = item("NFit", "Вписать в окно", [this](Component*) { NFitClick(); });
    NOrig = item("NOrig", "Оригинальный размер", [this](Component*) { NOrigClick(); });
    NPrint = item("NPrint", "Печать", [this](Component* s) { ToolButtonPrintClick(s); });
    NRunScript = item("NRunScript", "Выполнить скрипт", [this](Component*) { btnRunScriptClick(); });
    ScrollBox1->setPopupMenu(PopupMenu1);

    SaveQuality = DefaultQuality;
    // Must be set before the settings are read, because IniFileName is built from it; a folder
    // already given is kept.
    if (iniDir.empty()) iniDir = qx::os::programHomeFolder();
    try {
        qx::os::IniFile ini(IniFileName());
        if (ini.SectionExists("Main")) {
            DialogDir = ini.ReadString("Main", "Dir", DialogDir);
            OpenFilterIndex = ini.ReadInteger("Main", "OpenFilterIndex", OpenFilterIndex);
            SaveViewStyle = ini.ReadInteger("Main", "SaveViewStyle", SaveViewStyle);
            SaveQuality = ini.ReadInteger("Main", "SaveQuality", DefaultQuality);
            scaleToFit_ = ini.ReadBool("Main", "ScaleToFit", true);
        }
    } catch (const std::exception&) {
        // A damaged settings file leaves the defaults.
    }
    ToolButtonScaleToFit->setDown(scaleToFit_);
    setAlign(Align::Client);
    // Comes last because it touches the buttons, menu items, panels and image control created
    // above.
    UpdateControls();
}

// Gives up the shared scanner and editor when any viewer goes, not just the last one; a remaining
// viewer creates them again on its next command.
TcsFrameImageViewer::~TcsFrameImageViewer() {
    SharedState& s = shared();
    if (s.editorLibrary) {
        // The editor object runs on code inside the library, so the library is closed only once
        // Release has returned 0. After a failed release both stay, and the destruction of a later
        // viewer tries again.
        if (s.editor) {
            if (s.editor->ops && s.editor->ops->Release && s.editor->ops->Release(s.editor) == 0) s.editor = nullptr;
            else ShowError("Ошибка освобождения памяти ImageEditor.dll. Используйте новую версию dll.");
        }
        if (!s.editor) {
            dlclose(s.editorLibrary);
            s.editorLibrary = nullptr;
        }
    }
    iniWrite("ScaleToFit", scaleToFit_ ? -1 : 0);
    s.scanner.reset();
}

std::string TcsFrameImageViewer::IniFileName() const { return qx::os::joinPath(iniDir, "ImageViewer.ini"); }

std::string TcsFrameImageViewer::OpenFilter() {
    return "Все изображения|*.bmp;*.dib;*.jpg;*.jpeg;*.jpe;*.png;*.gif;*.ico;*.cur;*.tif;*.tiff"
           "|BMP - Windows Bitmap|*.bmp;*.dib|JPG - JPEG|*.jpg;*.jpeg;*.jpe|PNG - Portable Network Graphics|*.png"
           "|GIF - Graphics Interchange Format|*.gif|ICO - Windows Icon|*.ico;*.cur|TIFF - Tagged Image File|*.tif;*.tiff";
}

void TcsFrameImageViewer::iniWrite(std::string_view Key, const std::string& Value) {
    try {
        qx::os::IniFile ini(IniFileName());
        ini.WriteString("Main", Key, Value);
    } catch (const std::exception&) {
        // The viewer's preferences are not worth failing a picture operation for.
    }
}

void TcsFrameImageViewer::iniWrite(std::string_view Key, int Value) { iniWrite(Key, std::to_string(Value)); }

// --------------------------------------------------------- picture state

void TcsFrameImageViewer::setPicture(std::shared_ptr<const img::Picture> p) {
    picture_ = std::move(p);
    mcmImageCtrl->setBitmap(picture_);
}

void TcsFrameImageViewer::setPicture(img::Picture p) {
    setPicture(std::make_shared<const img::Picture>(std::move(p)));
}

// Forgets the picture, its file name and its size, but not KeptBytes, Changed or fileName_;
// callers settle those themselves.
void TcsFrameImageViewer::clearPicture() {
    setPicture(std::shared_ptr<const img::Picture>());
    PictureFileName.clear();
    PictureFileSize = 0;
}

// Unknown as the format lets the decoder find it out. Decoding comes before setPicture, so bad
// bytes leave the picture and size as they were.
bool TcsFrameImageViewer::decodeInto(std::string_view Bytes, img::ImageFormat Format) {
    try {
        img::Picture p = Format == img::ImageFormat::Unknown ? img::decodePicture(Bytes, limits())
                                                             : img::decodePicture(Bytes, Format, limits());
        setPicture(std::move(p));
        PictureFileSize = std::int64_t(Bytes.size());
        return true;
    } catch (const img::ImageError&) {
        return false;
    }
}

// Bytes may already be filled when decoding fails, so callers use them only after true. Error then
// holds the reason, and the shown picture is replaced only on success.
bool TcsFrameImageViewer::readPictureFile(const std::string& Name, std::string& Bytes, std::string& Error) {
    try {
        Bytes = img::readFileBytes(Name);
        setPicture(img::decodePicture(Bytes, limits()));
        PictureFileName = Name;
        PictureFileSize = std::int64_t(Bytes.size());
        return true;
    } catch (const img::ImageError& e) {
        Error = e.what();
        return false;
    }
}

// Returns zoom, scrolling and magnifier to their start values, but also sets Changed, so a loader
// that wants its original bytes written back must clear Changed after this call, not before. The
// picture is laid out again only by the UpdateControls that follows.
void TcsFrameImageViewer::ResetView() {
    Changed = true;
    Zoom = 1;
    ScrollFractionX = ScrollFractionY = 0.5;
    DragStartX = DragStartY = 0;
    dragging_ = false;
    Magnifier = false;
    ToolButtonZoomMode->setDown(false);
    WiderThanBox = TallerThanBox = false;
}

// Drops the old picture first, so a failed load leaves the viewer empty. A missing file does so
// without a message, because error is filled only by a failed read. fileName_ takes Name either
// way unless KeepFileName holds it.
void TcsFrameImageViewer::LoadFromFile(const std::string& Name) {
    clearPicture();
    std::string bytes, error;
    const bool loaded = fs::exists(Name) && readPictureFile(Name, bytes, error);
    ResetView();
    if (loaded) {
        KeptBytes = std::move(bytes);
        EncodeForFile = false;
        ResetView();
        // Nothing has changed since the load: saving writes the file's own bytes.
        Changed = false;
    } else {
        KeptBytes.reset();
    }
    if (!KeepFileName) fileName_ = Name;
    UpdateControls();
    if (!error.empty()) ShowError(error);
}

// Accepts an empty stream, a bare picture file or a container. The bare file is tried first; only
// if it is not recognised or does not decode is the container header looked for. A stream that is
// neither empties the viewer with a message.
void TcsFrameImageViewer::LoadFromStream(std::string_view Stream) {
    if (Stream.empty()) {
        clearPicture();
        KeptBytes.reset();
        ResetView();
        UpdateControls();
        return;
    }
    clearPicture();
    bool loaded = false;
    if (img::detectFormat(Stream) != img::ImageFormat::Unknown && decodeInto(Stream, img::ImageFormat::Unknown)) {
        KeptBytes = std::string(Stream);
        EncodeForFile = false;
        loaded = true;
    } else {
        PictureContainer c;
        if (!ReadPictureContainer(Stream, c)) {
            ShowError("Ошибка чтения изображения из потока.");
            ResetView();
            KeptBytes.reset();
            UpdateControls();
            return;
        }
        // Indexed by the container's kind. Kind 2 is left Unknown, so its payload is detected by
        // content; index 0 only makes the kinds line up and is excluded below.
        static const img::ImageFormat kinds[5] = {img::ImageFormat::Unknown, img::ImageFormat::Bmp,
                                                  img::ImageFormat::Unknown, img::ImageFormat::Ico,
                                                  img::ImageFormat::Jpeg};
        if (c.kind >= 1 && c.kind <= 4 && decodeInto(c.payload, kinds[c.kind])) {
            // Only the payload is kept, so a later SaveToStream writes the plain picture without
            // the container's header.
            KeptBytes = std::string(c.payload);
            loaded = true;
        } else {
            KeptBytes.reset();
        }
    }
    ResetView();
    // Must follow ResetView, which has set Changed. A failed container load leaves it set, and
    // with no picture SaveToStream then yields an empty stream.
    if (loaded) Changed = false;
    UpdateControls();
}

// An unchanged picture goes out byte for byte as it was kept. A changed one is encoded as JPEG
// whatever its format, and the result is kept, so a second save gives the same bytes without
// another encoding. An encoding error leaves Changed set.
void TcsFrameImageViewer::SaveToStream(std::string& Stream) {
    Stream.clear();
    if (!Changed) {
        if (KeptBytes) Stream = *KeptBytes;
        return;
    }
    if (!HasPicture()) return;
    Stream = img::encodePicture(*picture_, img::ImageFormat::Jpeg, DefaultQuality);
    KeptBytes = Stream;
    Changed = false;
}

// The caller must have a picture. The format comes from the name alone, and encoding finishes
// before replaceFile is called, so a failed encoding does not touch the file. Returns 0 or one of
// the kError codes.
int TcsFrameImageViewer::encodeToFile(const std::string& Name, int Quality) {
    const img::ImageFormat f = img::formatByExtension(Name);
    if (!img::canWrite(f)) return kErrorFormat;
    try {
        qx::os::replaceFile(Name, img::encodePicture(*picture_, f, Quality));
    } catch (const std::exception&) {
        return kErrorWrite;
    }
    return 0;
}

int TcsFrameImageViewer::writeKeptBytes(const std::string& Name) {
    try {
        qx::os::replaceFile(Name, KeptBytes ? *KeptBytes : std::string());
    } catch (const std::exception&) {
        return kErrorWrite;
    }
    return 0;
}

// Brings the file Name in line with the viewer; an empty viewer removes the file there. Mode 1
// writes the kept bytes when the extension matches the picture's format and otherwise asks through
// the save dialog; another mode encodes or writes the kept bytes without asking.
void TcsFrameImageViewer::SaveToFile(const std::string& Name, int Mode) {
    const std::string folder = qx::os::folderOf(Name);
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder)) ShowError("Каталог \"" + folder + "\" не найден");
    }
    // Height comes before width in this call, while ThumbnailSize takes width first.
    if (ThumbMake) MakeThumbnail(ThumbFileName, ThumbInterpolate, ThumbHeight, ThumbWidth);
    if (Name.empty()) {
        ShowError("Невозможно сохранить файл. Не указано имя файла.");
        return;
    }
    if (!HasPicture()) {
        std::error_code ec;
        if (fs::exists(Name)) fs::remove(Name, ec);
        return;
    }
    int code = 0;
    if (Mode == 1) {
        const std::string own = "." + ViewerFormatName(ViewerFormatCode(picture_->format));
        // Compared without case against the format's name, so a JPEG matches ".JPG", while ".jpeg"
        // goes to the dialog.
        if (qx::os::lowerLatin(qx::os::extension(Name)) != qx::os::lowerLatin(own)) {
            saveWithDialog(Name);
            return;
        }
        code = writeKeptBytes(Name);
    } else if (EncodeForFile || !KeptBytes) {
        // A picture without the bytes it came from can only be encoded.
        code = encodeToFile(Name, DefaultQuality);
    } else {
        code = writeKeptBytes(Name);
    }
    if (code) ShowError("Ошибка записи изображения. Код ошибки: " + std::to_string(code));
}

std::string TcsFrameImageViewer::nativeExtension() const {
    std::string ext = qx::os::lowerLatin(qx::os::extension(PictureFileName));
    // The format name in status panel 0 stands in, so UpdateControls must have run for the current
    // picture: "PNG" there gives ".png".
    if (ext.empty()) ext = "." + qx::os::lowerLatin(StatusBar1->panels()[0].text);
    return ext;
}

void TcsFrameImageViewer::ToolButtonSaveClick() { saveWithDialog(fileName_); }

// Asks for a name and writes the picture. A changed picture is offered the writable formats and
// encoded; an unchanged one gets a single line with its own extension and is written from its kept
// bytes. Saving here leaves Changed and fileName_ as they are.
void TcsFrameImageViewer::saveWithDialog(const std::string& Name) {
    if (!HasPicture()) return;
    const std::string ext = nativeExtension();
    TcsSaveDialog dlg;
    if (Changed) {
        SaveFormatLines = writableFormatLines();
        dlg.FilterIndex = SaveFilterIndex;
        if (const int line = FindFormatLine(SaveFormatLines, qx::os::extension(fileName_)); line >= 0)
            dlg.FilterIndex = line + 1;
        dlg.DefaultExt = ".jpg";
    } else {
        SaveFormatLines = {"Родной формат (*" + ext + ")"};
    }
    dlg.Filter = filterOfLines(SaveFormatLines);
    dlg.InitialDir = shared().lastSaveFolder;
    dlg.FileName = Name;
    if (!dlg.Execute()) return;
    std::string target = dlg.FileName;
    shared().lastSaveFolder = qx::os::folderOf(target);
    // DefaultExt was set above only for a changed picture, so it doubles as the choice between
    // encoding and copying bytes.
    const bool encode = !dlg.DefaultExt.empty();
    if (encode) {
        // A name the person gave a writable extension keeps it; otherwise the
        // chosen format's extension is put on.
        if (!img::canWrite(img::formatByExtension(target)))
            target = SaveDialogTypeChange(target, SaveFormatLines, dlg.FilterIndex - 1, fileName_);
    } else {
        target = qx::os::changeExtension(target, ext);
    }
    // Asked only now because the extension may just have changed, and the question has to name the
    // file that will really be written. Only answer 1 goes on.
    if (fs::exists(target) &&
        AnyDialog("Внимание!", "Файл \"" + target + "\" уже существует. Перезаписать?", "Да(bkYes),!Нет(bkNo)") != 1)
        return;
    iniWrite("Dir", shared().lastSaveFolder);
    int code = 0;
    if (encode) {
        code = encodeToFile(target, SaveQuality);
        SaveFilterIndex = dlg.FilterIndex;
        iniWrite("SaveFilterIndex", SaveFilterIndex);
        iniWrite("SaveQuality", SaveQuality);
        iniWrite("SaveViewStyle", SaveViewStyle);
    } else {
        code = writeKeptBytes(target);
    }
    if (code) ShowError("Ошибка записи изображения. Код ошибки: " + std::to_string(code));
}

// True only when the file was written. No picture or no usable box returns false silently; a
// scaling, format or write failure is shown first.
bool TcsFrameImageViewer::MakeThumbnail(const std::string& File, TThumbInterpolate Interpolation, int Height,
                                        int Width) {
    if (!HasPicture()) return false;
    const auto size = ThumbnailSize(picture_->width, picture_->height, Width, Height);
    if (!size) return false;
    try {
        const img::Picture thumb = img::resample(*picture_, size->width, size->height, Interpolation);
        img::ImageFormat f = img::formatByExtension(File);
        if (!img::canWrite(f)) throw img::ImageError("Pictures cannot be written as \"" + qx::os::extension(File) + "\"");
        qx::os::replaceFile(File, img::encodePicture(thumb, f, DefaultQuality));
        return true;
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при изменении размера изображения: ") + e.what());
        return false;
    }
}

// ------------------------------------------------------------------ view

int TcsFrameImageViewer::ScrollRangeX() const {
    // At least as wide as the visible box, so the range minus the box width does not go below
    // zero.
    return std::max(ScrollBox1->clientRect().width, mcmImageCtrl->right());
}

int TcsFrameImageViewer::ScrollRangeY() const {
    return std::max(ScrollBox1->clientRect().height, mcmImageCtrl->bottom());
}

// Places the image control for the current picture, box and mode. In fit mode it derives Zoom from
// the box; otherwise it keeps Zoom and restores the scroll position from fractions between 0 and
// 1. A drag is ended because its start point belongs to the old layout.
void TcsFrameImageViewer::ApplyZoom() {
    DragStartX = DragStartY = 0;
    dragging_ = false;
    const Rect box = ScrollBox1->clientRect();
    const int cw = box.width, ch = box.height;
    if (!HasPicture()) {
        mcmImageCtrl->setBounds(0, 0, cw, ch);
        ScrollBox1->scrollTo(0, 0);
        return;
    }
    const int pw = picture_->width, ph = picture_->height;
    // 800 x 600 in a 400 x 400 box has factors 0.5 and 0.67, so Zoom is 0.5 and the picture
    // becomes 400 x 300 with 50 free pixels above and below.
    if (scaleToFit_) {
        // The picture scaled into the box, centred; Zoom is that scale.
        Zoom = std::min(double(cw) / pw, double(ch) / ph);
        // A box with no area would give zero; 1 keeps later zoom steps usable.
        if (Zoom <= 0) Zoom = 1;
        const int w = std::max(1, int(std::lround(pw * Zoom))), h = std::max(1, int(std::lround(ph * Zoom)));
        mcmImageCtrl->setBounds((cw - w) / 2, (ch - h) / 2, w, h);
        ScrollBox1->scrollTo(0, 0);
        WiderThanBox = TallerThanBox = false;
    } else {
        const int w = std::max(1, int(std::lround(pw * Zoom))), h = std::max(1, int(std::lround(ph * Zoom)));
        if (w <= cw && h <= ch) {
            mcmImageCtrl->setBounds((cw - w) / 2, (ch - h) / 2, w, h);
            ScrollFractionX = ScrollFractionY = 0.5;
            WiderThanBox = TallerThanBox = false;
        } else {
            // Read before setBounds, because the range follows the control's old size. A 400 wide
            // box over an 800 wide picture scrolled to 200 gives 200 / 400 = 0.5; at width 1200
            // this scrolls to 800 * 0.5 = 400, so the same middle stays in view. If the picture
            // did not overflow before, the fractions set elsewhere are used.
            if (WiderThanBox && ScrollRangeX() > cw) ScrollFractionX = double(ScrollBox1->scrollX()) / (ScrollRangeX() - cw);
            if (TallerThanBox && ScrollRangeY() > ch) ScrollFractionY = double(ScrollBox1->scrollY()) / (ScrollRangeY() - ch);
            const int left = w < cw ? int(std::lround((cw - w + 16) / 2.0)) : 0;
            const int top = h < ch ? int(std::lround((ch - h + 16) / 2.0)) : 0;
            mcmImageCtrl->setBounds(left, top, w, h);
            WiderThanBox = w > cw;
            TallerThanBox = h > ch;
            if (!Magnifier) ImageCursor = ViewerCursor::Hand1;
        }
        ScrollBox1->scrollTo(int(std::lround((ScrollRangeX() - cw) * ScrollFractionX)),
                             int(std::lround((ScrollRangeY() - ch) * ScrollFractionY)));
    }
    StatusBar1->setPanelText(4, ViewerZoomText(Zoom));
}

void TcsFrameImageViewer::SetScaleToFit(bool Value) {
    scaleToFit_ = Value;
    ToolButtonScaleToFit->setDown(Value);
    // Leaving fit mode thus shows the original size; in fit mode ApplyZoom replaces the value at
    // once when there is a picture.
    Zoom = 1;
    ApplyZoom();
}

void TcsFrameImageViewer::SetReadOnly(bool Value) {
    readOnly_ = Value;
    UpdateControls();
}

void TcsFrameImageViewer::SetMagnifier(bool Value) {
    Magnifier = Value;
    ToolButtonZoomMode->setDown(Value);
    if (Value) {
        ImageCursor = ViewerCursor::ZoomPlus;
        return;
    }
    const bool exceeds = HasPicture() && (picture_->width * Zoom > ScrollBox1->clientRect().width ||
                                          picture_->height * Zoom > ScrollBox1->clientRect().height);
    // The cursor is also state: mcmImageCtrlMouseDown starts no drag while it is Default, so a
    // picture that fits the box is not dragged once the magnifier is off.
    ImageCursor = exceeds ? ViewerCursor::Hand2 : ViewerCursor::Default;
}

// Unlike SetScaleToFit(false) this keeps the fitted scale as the starting point: a picture fitted
// at 37 % goes in to 50 %.
void TcsFrameImageViewer::zoomStep(bool In) {
    if (scaleToFit_) {
        // Out of fit mode at the scale the picture has now.
        scaleToFit_ = false;
        ToolButtonScaleToFit->setDown(false);
    }
    Zoom = NextZoomStep(Zoom, In);
    ApplyZoom();
}

void TcsFrameImageViewer::scrollBy(int DX, int DY) {
    const Rect box = ScrollBox1->clientRect();
    const int x = std::clamp(ScrollBox1->scrollX() + DX, 0, std::max(0, ScrollRangeX() - box.width));
    const int y = std::clamp(ScrollBox1->scrollY() + DY, 0, std::max(0, ScrollRangeY() - box.height));
    ScrollBox1->scrollTo(x, y);
}

// Brings buttons, menu and status bar in line with the read-only flag and the picture, then lays
// the picture out. Commands that replace or remove the picture depend on the flag, those that use
// it on there being one, and menu items paired with a button copy its state.
void TcsFrameImageViewer::UpdateControls() {
    const bool edit = !readOnly_;
    for (ToolButton* b : {ToolButtonOpen, ToolButtonPaste, ToolButtonEdit, ToolButtonAcquire, ToolButtonClear})
        b->setEnabled(edit);
    const bool has = HasPicture();
    for (ToolButton* b : {ToolButtonSave, ToolButtonCopy, ToolButtonScaleToFit, ToolButtonPrint, ToolButtonPlus,
                          ToolButtonMinus, ToolButtonZoomMode})
        b->setEnabled(has);
    NOrig->setEnabled(has);
    NEdit->setEnabled(ToolButtonEdit->enabled());
    NTwain1->setEnabled(ToolButtonAcquire->enabled());
    NPaste->setEnabled(ToolButtonPaste->enabled());
    NOpen->setEnabled(ToolButtonOpen->enabled());
    NSave->setEnabled(ToolButtonSave->enabled());
    NCopy->setEnabled(ToolButtonCopy->enabled());
    NFit->setEnabled(ToolButtonScaleToFit->enabled());
    NPrint->setEnabled(ToolButtonPrint->enabled());
    NPlus->setEnabled(ToolButtonPlus->enabled());
    NMinus->setEnabled(ToolButtonMinus->enabled());
    if (has) {
        const img::Picture& p = *picture_;
        // A bitmap without a known file size gets its raw pixel size: 100 x 50 at 24 bits is 15000
        // bytes. The cast comes first so that the product is computed in 64 bits.
        if (p.format == img::ImageFormat::Bmp && PictureFileSize == 0)
            PictureFileSize = std::int64_t(p.width) * p.height * p.bitCount / 8;
        StatusBar1->setPanelText(0, ViewerFormatName(ViewerFormatCode(p.format)));
        StatusBar1->setPanelText(1, ViewerDimensionText(p.width, p.height));
        StatusBar1->setPanelText(2, std::to_string(p.bitCount) + " bit");
        StatusBar1->setPanelText(3, ViewerSizeText(PictureFileSize));
        StatusBar1->setPanelText(5, fileName_);
    } else {
        for (int i = 0; i < 6; ++i) StatusBar1->setPanelText(i, "");
    }
    ApplyZoom();
}

// ------------------------------------------------------------- commands

void TcsFrameImageViewer::ToolButtonOpenClick() {
    // The disabled button is not enough: ViewerKeyDown calls this method directly for Ctrl+O.
    if (readOnly_) return;
    TcsOpenDialog dlg;
    dlg.Filter = OpenFilter();
    dlg.FilterIndex = OpenFilterIndex;
    dlg.InitialDir = fileName_.empty() ? DialogDir : qx::os::folderOf(fileName_);
    if (dlg.Execute()) {
        const std::string chosen = dlg.FileName;
        std::string bytes, error;
        clearPicture();
        const bool loaded = readPictureFile(chosen, bytes, error);
        // Unlike LoadFromFile, a picture chosen here is encoded again when SaveToFile runs without
        // Mode 1. SaveToStream still returns the file's own bytes, as Changed is cleared below.
        EncodeForFile = true;
        ResetView();
        if (loaded) {
            KeptBytes = std::move(bytes);
            Changed = false;
            if (!KeepFileName) fileName_ = chosen;
        } else {
            KeptBytes.reset();
        }
        DialogDir = qx::os::folderOf(chosen);
        OpenFilterIndex = dlg.FilterIndex;
        iniWrite("Dir", DialogDir);
        iniWrite("OpenFilterIndex", OpenFilterIndex);
        if (!error.empty()) {
            UpdateControls();
            ShowError(error);
            return;
        }
    }
    UpdateControls();
}

void TcsFrameImageViewer::ToolButtonCopyClick() {
    if (!HasPicture()) return;
    setClipboardPicture(img::encodeDib(*picture_));
}

void TcsFrameImageViewer::ToolButtonPasteClick() {
    if (readOnly_) return;
    if (const auto dib = clipboardPicture()) {
        try {
            // Decoded before clearPicture, so unreadable clipboard data leaves the present picture
            // alone.
            img::Picture p = img::decodeDib(*dib, limits());
            p.format = img::ImageFormat::Bmp;
            const std::int64_t size = std::int64_t(p.width) * p.height * p.bitCount / 8;
            clearPicture();
            setPicture(std::move(p));
            PictureFileSize = size;
            EncodeForFile = true;
            KeptBytes.reset();
            ResetView();
        } catch (const img::ImageError& e) {
            ShowError(e.what());
        }
    }
    UpdateControls();
}

void TcsFrameImageViewer::ToolButtonEditClick() {
    if (readOnly_) return;
    SharedState& s = shared();
    try {
        // Library and editor object are made at the first use and reused by every viewer; after a
        // failure the next click tries again.
        if (!s.editorLibrary) {
            const std::string path = ImageEditorLibraryPath();
            // Only the program's own file (a name alone would let the loader
            // search), and only one nobody else could have replaced.
            std::string why;
            s.editorLibrary = qx::os::loadSafeLibrary(qx::os::toNativePath(path), why);
            if (!s.editorLibrary) WriteErrorLog("Редактор изображений не загружен: " + why);
            if (!s.editorLibrary) {
                ShowError("Не найдена DLL редактора \"ImageEditor.dll\".");
                return;
            }
        }
        if (!s.editor) {
            auto create = reinterpret_cast<QxCreateImageEditor>(dlsym(s.editorLibrary, QX_IMAGE_EDITOR_ENTRY));
            s.editor = create ? create() : nullptr;
            if (!s.editor || !s.editor->ops || !s.editor->ops->Edit || !s.editor->ops->Result || !s.editor->ops->Release) {
                s.editor = nullptr;
                ShowError("В DLL не найдена требуемая функция.");
                return;
            }
        }
        // The editor gets a copy: what it does to it is not the viewer's picture.
        std::vector<std::uint8_t> copy = HasPicture() ? picture_->rgba : std::vector<std::uint8_t>();
        QxEditorPicture in{HasPicture() ? picture_->width : 0, HasPicture() ? picture_->height : 0,
                           copy.empty() ? nullptr : copy.data()};
        if (s.editor->ops->Edit(s.editor, &in) != 0) throw img::ImageError("the editor failed");
        const QxEditorPicture* out = s.editor->ops->Result(s.editor);
        if (out && out->width > 0 && out->height > 0 && out->rgba) {
            limits().check(out->width, out->height);
            img::Picture p;
            p.width = out->width;
            p.height = out->height;
            // The pixels belong to the editor and are copied at four bytes each: 100 x 50 takes
            // 20000. Widening to size_t comes before the multiplication so that a large picture
            // does not overflow int.
            p.rgba.assign(out->rgba, out->rgba + std::size_t(out->width) * out->height * 4);
            p.format = HasPicture() ? picture_->format : img::ImageFormat::Bmp;
            p.bitCount = 32;
            const std::string name = PictureFileName;
            clearPicture();
            setPicture(std::move(p));
            // clearPicture has wiped the name, which nativeExtension looks at first in the next
            // save.
            PictureFileName = name;
            EncodeForFile = true;
            KeptBytes.reset();
            ResetView();
            UpdateControls();
        }
    } catch (const std::exception&) {
        ShowError("Ошибка подключения редактора изображений.");
    }
}

void TcsFrameImageViewer::ToolButtonAcquireClick() {
    if (readOnly_) return;
    SharedState& s = shared();
    try {
        if (!s.scanner) s.scanner = std::make_unique<img::Scanner>();
        ImageReady(s.scanner->scan({}, {}, limits()));
    } catch (const img::ImageError& e) {
        ShowError(e.what());
    }
}

void TcsFrameImageViewer::miSelectSourceClick() {
    SharedState& s = shared();
    try {
        if (!s.scanner) s.scanner = std::make_unique<img::Scanner>();
        const auto sources = s.scanner->sources();
        auto form = makeForm<TFormKart>();
        form->setCaption("Выбрать источник");
        form->setBorderStyle(BorderStyle::Dialog);
        form->setPosition(FormPosition::ScreenCenter);
        form->setClientSize(360, 240);
        auto* bottom = form->add<Panel>("pnlButtons");
        bottom->setAlign(Align::Bottom);
        bottom->setHeight(40);
        bottom->setBevelOuter(Bevel::None);
        auto* list = form->add<ListBox>("lbSources");
        list->setAlign(Align::Client);
        for (const auto& src : sources) list->addItem(src.title());
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i].name == s.scanner->selectedSource()) list->setItemIndex(int(i));
        if (list->itemIndex() < 0 && !sources.empty()) list->setItemIndex(0);
        auto* ok = bottom->add<TBtnOk>("BtnOk1");
        ok->setBounds(360 - 2 * 90, 8, 82, 25);
        auto* cancel = bottom->add<TBtnCancel>("BtnCancel1");
        cancel->setBounds(360 - 90, 8, 82, 25);
        if (form->showModal() == mr::Ok && list->itemIndex() >= 0 && list->itemIndex() < int(sources.size()))
            s.scanner->selectSource(sources[std::size_t(list->itemIndex())].name);
    } catch (const img::ImageError& e) {
        ShowError(e.what());
    }
}

// Takes over a scanned picture. With Changed set by ResetView and no kept bytes, a later save has
// to encode it.
void TcsFrameImageViewer::ImageReady(img::Picture Scanned) {
    clearPicture();
    setPicture(std::move(Scanned));
    EncodeForFile = true;
    KeptBytes.reset();
    ResetView();
    UpdateControls();
}

void TcsFrameImageViewer::ToolButtonClearClick() {
    if (readOnly_) return;
    // Sets Changed, which is cleared again below: with neither kept bytes nor a change,
    // SaveToStream gives an empty stream. fileName_ stays.
    ResetView();
    EncodeForFile = true;
    clearPicture();
    KeptBytes.reset();
    Changed = false;
    UpdateControls();
}

void TcsFrameImageViewer::ToolButtonPlusClick(Component* Sender) {
    // Serves both zoom buttons; a sender other than the plus button, or none, zooms out.
    zoomStep(Sender && sameName(Sender->name(), "ToolButtonPlus"));
}

void TcsFrameImageViewer::NPlusClick(Component* Sender) { zoomStep(Sender && Sender == NPlus); }

void TcsFrameImageViewer::NFitClick() { SetScaleToFit(true); }

void TcsFrameImageViewer::NOrigClick() { SetScaleToFit(false); }

void TcsFrameImageViewer::ToolButtonScaleToFitClick() { SetScaleToFit(!scaleToFit_); }

void TcsFrameImageViewer::ToolButtonZoomModeClick() { SetMagnifier(!Magnifier); }

void TcsFrameImageViewer::ToolButtonPrintClick(Component* Sender) {
    if (OnPrintImage) OnPrintImage(Sender);
}

void TcsFrameImageViewer::btnRunScriptClick() {
    if (OnRunScript) OnRunScript(this);
}

void TcsFrameImageViewer::FrameResize() { ApplyZoom(); }

// ------------------------------------------------------------ keyboard

void TcsFrameImageViewer::ViewerKeyDown(KeyCode& Key, ShiftState Shift) {
    const ShiftState keys = shift::keys(Shift);
    // Cleared at every key, so that a mark left by a key without a following ViewerKeyPress cannot
    // swallow a later character.
    keypadKeyDown_ = false;
    switch (Key) {
    // These four act here and leave a mark, because the same press also arrives in ViewerKeyPress
    // as a character and would otherwise act twice.
    case vk::Add: keypadKeyDown_ = true; zoomStep(true); break;
    case vk::Subtract: keypadKeyDown_ = true; zoomStep(false); break;
    case vk::Multiply: keypadKeyDown_ = true; SetScaleToFit(true); break;
    case vk::Divide: keypadKeyDown_ = true; SetScaleToFit(false); break;
    case vk::Left: case 100: scrollBy(-10, 0); break;
    case vk::Right: case 102: scrollBy(10, 0); break;
    case vk::Down: case 101: case 98: scrollBy(0, 10); break;
    case vk::Up: case 104: scrollBy(0, -10); break;
    case vk::F4: ToolButtonEditClick(); break;
    default:
        if (keys == shift::Ctrl) {
            switch (Key) {
            case 'C': ToolButtonCopyClick(); break;
            case 'O': ToolButtonOpenClick(); break;
            case 'P': ToolButtonPrintClick(ToolButtonPrint); break;
            case 'S': ToolButtonSaveClick(); break;
            case 'T': ToolButtonAcquireClick(); break;
            case 'V': ToolButtonPasteClick(); break;
            default: break;
            }
        }
        break;
    }
    // Shows what a left click would do: with a modifier held mcmImageCtrlMouseDown zooms out.
    if (Magnifier) ImageCursor = keys ? ViewerCursor::ZoomMinus : ViewerCursor::ZoomPlus;
}

void TcsFrameImageViewer::ViewerKeyPress(char32_t& Key) {
    // The keypad's keys also type these characters: they have acted already.
    if (std::exchange(keypadKeyDown_, false)) return;
    switch (Key) {
    case '+': zoomStep(true); break;
    case '-': zoomStep(false); break;
    case '*': SetScaleToFit(true); break;
    case '/': SetScaleToFit(false); break;
    default: break;
    }
}

void TcsFrameImageViewer::ViewerKeyUp(KeyCode&, ShiftState Shift) {
    if (Magnifier && !shift::keys(Shift)) ImageCursor = ViewerCursor::ZoomPlus;
}

// --------------------------------------------------------------- mouse

void TcsFrameImageViewer::mcmImageCtrlMouseDown(MouseButton Button, ShiftState Shift, int X, int Y) {
    if (!Magnifier) {
        if (ImageCursor == ViewerCursor::Default) return;
        ImageCursor = ViewerCursor::Hand2;
        DragStartX = X;
        DragStartY = Y;
        dragging_ = true;
        return;
    }
    const ShiftState keys = shift::keys(Shift);
    // A left click at x 600 on an 800 wide image gives the fraction 0.75. Clearing the two flags
    // keeps ApplyZoom from replacing it with one computed from the scroll position.
    if (Button == MouseButton::Left && keys == 0) {
        // Zoom in around the clicked point.
        ScrollFractionX = mcmImageCtrl->width() > 0 ? double(X) / mcmImageCtrl->width() : 0.5;
        ScrollFractionY = mcmImageCtrl->height() > 0 ? double(Y) / mcmImageCtrl->height() : 0.5;
        ScrollFractionX = std::clamp(ScrollFractionX, 0.0, 1.0);
        ScrollFractionY = std::clamp(ScrollFractionY, 0.0, 1.0);
        WiderThanBox = TallerThanBox = false;
        ScrollBox1->scrollTo(0, 0);
        zoomStep(true);
    } else if (Button == MouseButton::Right && keys == 0) {
        // The popup menu's button.
    } else {
        // Reached with a modifier held or with a button other than left and right.
        zoomStep(false);
    }
}

void TcsFrameImageViewer::mcmImageCtrlMouseMove(ShiftState, int X, int Y) {
    // The coordinates are relative to the image, which moves along with the scroll. Thus 10 pixels
    // to the right scroll by -10 and bring X back to DragStartX, so the start point needs no
    // update.
    if (dragging_) scrollBy(DragStartX - X, DragStartY - Y);
}

void TcsFrameImageViewer::mcmImageCtrlMouseUp(MouseButton, ShiftState, int X, int Y) {
    if (!dragging_) return;
    scrollBy(DragStartX - X, DragStartY - Y);
    dragging_ = false;
    DragStartX = DragStartY = 0;
    ImageCursor = ViewerCursor::Hand1;
}

// Returns a reference to the one program-wide runner, created at the first call, so assigning
// through it changes the runner for every user.
TImageViewerScriptRunner& ImageViewerScriptRunner() {
    static TImageViewerScriptRunner runner;
    return runner;
}
