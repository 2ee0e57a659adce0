/*
 * Loads logos into tabbed pages and sends them to a Citizen printer: as a preview, as an upload
 * into its memory, or as a request to print what is stored there. A file is decoded, cut to a
 * width divisible by 8 and kept in Pictures by setPicture, which also refreshes the image, the
 * tabs and the size text. The free functions turn pictures into lists of byte strings without
 * touching the device, and writeAll sends them. The upload takes pictures from the first page on
 * without a gap, and the tabs are shown to match.
 */
#include "equipment/CitizenPrinterLogoUpload.h"

#include "core/data/csDialog.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menus.h"

#include <filesystem>
#include <memory>

using namespace qx::ui;
using qx::image::Picture;

namespace {

// A dot is printed for exact black alone: a pixel of 1, 1, 1 already counts as white. The fourth
// byte, alpha, is not looked at.
bool logoPixelBlack(const Picture& p, int x, int y) {
    const uint8_t* px = p.pixel(x, y);
    return px[0] == 0 && px[1] == 0 && px[2] == 0;
}

// The low byte goes first: 300 is 0x012C and leaves as 2C 01. Two bytes hold 0 to 65535, and
// higher bits are dropped.
void putLowHigh(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

const std::string kLogoLineFeed = "\n";

} // namespace

// Drops the columns on the right beyond the last multiple of 8, so a width of 100 becomes 96. A
// width below 8 leaves a picture of 0 by 0.
Picture CutLogoToByteWidth(const Picture& Source) {
    const int width = Source.width - Source.width % 8;
    if (width == Source.width || Source.empty()) return Source;
    Picture out;
    out.width = width;
    out.height = width > 0 ? Source.height : 0;
    out.format = Source.format;
    out.bitCount = Source.bitCount;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(Source.pixel(0, y), static_cast<size_t>(width) * 4, out.pixel(0, y));
    return out;
}

// Goes by rows: a line feed, the header, one write per row and a closing line feed, which makes
// height + 3 writes. The progress numbers in btnPreviewClick rely on this layout.
std::vector<std::string> LogoPreviewWrites(const Picture& Picture) {
    std::vector<std::string> writes{kLogoLineFeed};
    const int bytesPerRow = Picture.width / 8;
    // The length is given because the last byte is zero; without it the string would end after
    // three bytes.
    std::string header("\x1d\x76\x30\x00", 4);
    putLowHigh(header, bytesPerRow);
    putLowHigh(header, Picture.height);
    writes.push_back(header);
    for (int y = 0; y < Picture.height; ++y) {
        std::string row(static_cast<size_t>(bytesPerRow), '\0');
        // The leftmost pixel takes the highest bit: x = 10 falls into byte 1 as 0x80 >> 2, which
        // is 0x20.
        for (int x = 0; x < bytesPerRow * 8; ++x)
            if (logoPixelBlack(Picture, x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        writes.push_back(row);
    }
    writes.push_back(kLogoLineFeed);
    return writes;
}

// Goes by columns, unlike the preview. The picture count, a single byte, is sent once in front of
// the first picture's sizes; the later headers carry sizes alone.
std::vector<std::string> LogoUploadWrites(const std::vector<Picture>& Pictures) {
    if (Pictures.empty()) return {};
    std::vector<std::string> writes{kLogoLineFeed};
    for (size_t i = 0; i < Pictures.size(); ++i) {
        const Picture& p = Pictures[i];
        std::string header;
        if (i == 0) {
            header = "\x1c\x71";
            header += static_cast<char>(Pictures.size());
        }
        // Whole bytes of height count: 100 rows give 12 bytes, that is rows 0 to 95.
        const int columnBytes = p.height / 8;
        putLowHigh(header, p.width / 8);
        putLowHigh(header, columnBytes);
        writes.push_back(header);
        for (int x = 0; x < p.width / 8 * 8; ++x) {
            std::string column(static_cast<size_t>(columnBytes), '\0');
            for (int y = 0; y < columnBytes * 8; ++y)
                if (logoPixelBlack(p, x, y)) column[static_cast<size_t>(y / 8)] |= static_cast<char>(0x80 >> (y % 8));
            writes.push_back(column);
        }
    }
    writes.push_back(kLogoLineFeed);
    return writes;
}

// Asks for numbers 1 to 5 whatever the window holds, since the pictures come from the printer's
// memory. The braces keep the closing zero byte in the string.
std::vector<std::string> LogoPrintWrites() {
    std::vector<std::string> writes;
    for (int i = 1; i <= 5; ++i) {
        writes.push_back(kLogoLineFeed);
        writes.push_back(std::string{'\x1c', '\x70', static_cast<char>(i), '\0'});
        writes.push_back(kLogoLineFeed);
    }
    return writes;
}

TfqxCitizenPrinterLogoUpload::TfqxCitizenPrinterLogoUpload(qx::devices::TqxCitizenPrinter& Printer, Component* owner)
    : Form(owner), printer_(Printer) {
    setName("fqxCitizenPrinterLogoUpload");
    setCaption("Загрузка логотипа (ширина изображения будет уменьшена до кратной 8 пикселям)");
    setClientSize(640, 420);
    setPosition(FormPosition::ScreenCenter);
    const struct {
        Button** button;
        const char* name;
        const char* caption;
        int width;
        void (TfqxCitizenPrinterLogoUpload::*handler)();
    } buttons[] = {
        {&btnOpen, "btnOpen", "Открыть", 90, &TfqxCitizenPrinterLogoUpload::btnOpenClick},
        {&btnPreview, "btnPreview", "Предпросмотр на принтере", 180, &TfqxCitizenPrinterLogoUpload::btnPreviewClick},
        {&btnUpload, "btnUpload", "Загрузить в память принтера", 190, &TfqxCitizenPrinterLogoUpload::btnUploadClick},
        {&btnPrint, "btnPrint", "Распечатать из памяти", 160, &TfqxCitizenPrinterLogoUpload::btnPrintClick},
    };
    int left = 4;
    // Places the buttons in a row with gaps of 4: the first starts at 4 and is 90 wide, so the
    // second starts at 98.
    for (const auto& b : buttons) {
        *b.button = add<Button>(b.name);
        (*b.button)->setCaption(b.caption);
        (*b.button)->setBounds(left, 4, b.width, 26);
        (*b.button)->OnClick = [this, h = b.handler](Component*) { (this->*h)(); };
        left += b.width + 4;
    }
    PopupMenu1 = make<PopupMenu>("PopupMenu1");
    N2 = PopupMenu1->add("Открыть", 0, [this](Component*) { btnOpenClick(); });
    N2->setName("N2");
    N3 = PopupMenu1->add("Предпросмотр на принтере", 0, [this](Component*) { btnPreviewClick(); });
    N3->setName("N3");
    N1 = PopupMenu1->add("Очистить", 0, [this](Component*) { N1Click(); });
    N1->setName("N1");
    PopupMenu1->OnPopup = [this](Component*) { PopupMenu1Popup(); };
    cxPageControl1 = add<PageControl>("cxPageControl1");
    cxPageControl1->setBounds(4, 34, 632, 350);
    cxPageControl1->setPopupMenu(PopupMenu1);
    for (int i = 0; i < kPictures; ++i) {
        TabSheet* page = cxPageControl1->addPage("tsImage" + std::to_string(i + 1),
                                                 "Изображение № " + std::to_string(i + 1));
        Images[static_cast<size_t>(i)] = page->add<Image>("Image" + std::to_string(i + 1));
        Images[static_cast<size_t>(i)]->setBounds(4, 4, 600, 300);
    }
    // Attached after the pages are added, so adding them cannot run pageChanged, which needs the
    // status bar created below.
    cxPageControl1->OnChange = [this](Component*) { pageChanged(); };
    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setBounds(0, 392, 440, 24);
    StatusBar1->addPanel({}, 200);
    pb = add<ProgressBar>("pb");
    pb->setBounds(444, 394, 192, 20);
    UpdatePages();
    cxPageControl1->setActivePageIndex(0);
    ShowSize();
}

// No active page counts as the first, so the result never indexes the arrays with a negative
// number.
int TfqxCitizenPrinterLogoUpload::ActiveIndex() const {
    const int i = cxPageControl1->activePageIndex();
    return i < 0 ? 0 : i;
}

void TfqxCitizenPrinterLogoUpload::ShowSize() {
    const Picture& p = Pictures[static_cast<size_t>(ActiveIndex())];
    StatusBar1->setPanelText(0, p.empty() ? "Нет" : std::to_string(p.width) + " x " + std::to_string(p.height));
}

// Page i is offered once picture i - 1 is loaded, and the first page is left alone. With just the
// first picture loaded, the first two tabs are visible.
void TfqxCitizenPrinterLogoUpload::UpdatePages() {
    const auto pages = cxPageControl1->pages();
    for (int i = 1; i < kPictures; ++i) pages[static_cast<size_t>(i)]->setTabVisible(!Pictures[static_cast<size_t>(i - 1)].empty());
}

void TfqxCitizenPrinterLogoUpload::pageChanged() {
    const int now = ActiveIndex();
    // A page after an empty one has nothing to add to: back to where we were.
    if (now > 0 && Pictures[static_cast<size_t>(now - 1)].empty()) {
        cxPageControl1->setActivePageIndex(lastPage_);
        return;
    }
    // Remembered for accepted pages alone, so the step back above leads to a page that had passed
    // the test.
    lastPage_ = now;
    ShowSize();
}

// Changes to Pictures go through here, so that image, tabs and size text stay in step with it.
void TfqxCitizenPrinterLogoUpload::setPicture(int index, Picture picture) {
    Pictures[static_cast<size_t>(index)] = std::move(picture);
    const Picture& p = Pictures[static_cast<size_t>(index)];
    Image* image = Images[static_cast<size_t>(index)];
    if (p.empty()) {
        image->setBitmap(nullptr);
    } else {
        // The control gets its own shared copy, independent of the entry in Pictures, and takes
        // the picture's size.
        image->setBitmap(std::make_shared<const Picture>(p));
        image->setBounds(image->left(), image->top(), p.width, p.height);
    }
    UpdatePages();
    ShowSize();
}

// On false the page keeps its old picture. A path that is not a regular file is refused silently,
// while a file that cannot be decoded is reported.
bool TfqxCitizenPrinterLogoUpload::LoadPicture(const std::string& FileName) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return false;
    Picture picture;
    try {
        picture = qx::image::decodePicture(qx::image::readFileBytes(FileName));
    } catch (const qx::image::ImageError& e) {
        ShowError(e.what());
        return false;
    }
    setPicture(ActiveIndex(), CutLogoToByteWidth(picture));
    return true;
}

void TfqxCitizenPrinterLogoUpload::btnOpenClick() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.filter = "Изображения|*.bmp;*.png;*.jpg;*.jpeg|Все файлы|*.*";
    if (runFileDialog(request)) LoadPicture(request.fileName);
}

void TfqxCitizenPrinterLogoUpload::N1Click() { setPicture(ActiveIndex(), Picture{}); }

void TfqxCitizenPrinterLogoUpload::PopupMenu1Popup() {
    const bool loaded = !Pictures[static_cast<size_t>(ActiveIndex())].empty();
    // The first page's picture can be replaced but not cleared from this menu, as the following
    // pages build on it.
    N1->setEnabled(loaded && ActiveIndex() > 0);
    N3->setEnabled(loaded);
}

void TfqxCitizenPrinterLogoUpload::setButtonsEnabled(bool on) {
    btnPreview->setEnabled(on);
    btnUpload->setEnabled(on);
    btnPrint->setEnabled(on);
}

// progressFrom is the number of leading writes left out of the bar, and progressCount its full
// length. For a preview 100 high, starting from 2, write 2 sets the bar to 1 and write 101 to 100;
// the closing line feed, write 102, would give 101 and is skipped.
void TfqxCitizenPrinterLogoUpload::writeAll(const std::vector<std::string>& writes, int progressFrom, int progressCount) {
    setButtonsEnabled(false);
    pb->setMin(0);
    // At least 1, so that the bar's range is not empty.
    pb->setMax(progressCount > 0 ? progressCount : 1);
    pb->setPosition(0);
    for (size_t i = 0; i < writes.size(); ++i) {
        printer_.Write(writes[i]);
        const int done = static_cast<int>(i) - progressFrom + 1;
        if (done > 0 && done <= progressCount) pb->setPosition(done);
    }
    setButtonsEnabled(true);
}

void TfqxCitizenPrinterLogoUpload::btnPreviewClick() {
    const Picture& p = Pictures[static_cast<size_t>(ActiveIndex())];
    if (p.empty()) return;
    writeAll(LogoPreviewWrites(p), 2, p.height);
}

void TfqxCitizenPrinterLogoUpload::btnUploadClick() {
    std::vector<Picture> leading;
    // Stops at the first gap: with pages 1, 2 and 4 filled, pictures 1 and 2 are sent.
    for (const Picture& p : Pictures) {
        if (p.empty()) break;
        leading.push_back(p);
    }
    if (leading.empty()) {
        ShowMessageCaption("Задайте изображение", "Нечего загружать", 1);
        return;
    }
    const auto writes = LogoUploadWrites(leading);
    // The opening and closing line feeds are not counted, hence the start at 1 and the size less
    // 2.
    writeAll(writes, 1, static_cast<int>(writes.size()) - 2);
}

void TfqxCitizenPrinterLogoUpload::btnPrintClick() {
    const auto writes = LogoPrintWrites();
    // Five numbers with three writes each make 15 steps, and here the line feeds count too.
    writeAll(writes, 0, static_cast<int>(writes.size()));
}
