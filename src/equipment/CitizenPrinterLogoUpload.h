#pragma once

// TfqxCitizenPrinterLogoUpload: up to five logo pictures for an ESC/POS
// receipt printer, previewed on paper (a raster picture), loaded into the
// printer's non-volatile memory and printed from there. The window works
// through the receipt printer service window's driver.
//
// A picture's width is cut down to a multiple of 8 when it is opened: the
// printer takes eight pixels a byte. A pixel prints when its colour is
// black.

#include "platform/image/Picture.h"
#include "platform/ui/Form.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qx::devices {
class TqxCitizenPrinter;
}
namespace qx::ui {
class Button;
class Image;
class PageControl;
class ProgressBar;
class StatusBar;
class MenuItem;
class PopupMenu;
} // namespace qx::ui

// The picture with its width cut down to a multiple of 8 (the right edge goes).
qx::image::Picture CutLogoToByteWidth(const qx::image::Picture& Picture);
// The writes of a preview on paper: line feed, the raster command's header
// (GS v 0), one write per row from the top, line feed.
std::vector<std::string> LogoPreviewWrites(const qx::image::Picture& Picture);
// The writes that load the pictures into the printer's memory (FS q): line
// feed, per picture its header (the first with the count) and one write per
// column from the left, line feed. Empty without pictures.
std::vector<std::string> LogoUploadWrites(const std::vector<qx::image::Picture>& Pictures);
// Prints pictures 1 to 5 from the printer's memory (FS p).
std::vector<std::string> LogoPrintWrites();

class TfqxCitizenPrinterLogoUpload : public qx::ui::Form {
public:
    explicit TfqxCitizenPrinterLogoUpload(qx::devices::TqxCitizenPrinter& Printer, qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfqxCitizenPrinterLogoUpload"; }

    static constexpr int kPictures = 5;

    qx::ui::Button* btnOpen = nullptr;
    qx::ui::Button* btnPreview = nullptr;
    qx::ui::Button* btnUpload = nullptr;
    qx::ui::Button* btnPrint = nullptr;
    qx::ui::PageControl* cxPageControl1 = nullptr;
    std::array<qx::ui::Image*, kPictures> Images{};
    qx::ui::StatusBar* StatusBar1 = nullptr;
    qx::ui::ProgressBar* pb = nullptr;
    qx::ui::PopupMenu* PopupMenu1 = nullptr;
    qx::ui::MenuItem* N1 = nullptr;  // "Очистить"
    qx::ui::MenuItem* N2 = nullptr;  // "Открыть"
    qx::ui::MenuItem* N3 = nullptr;  // "Предпросмотр на принтере"

    // The pictures of the five pages (empty: none).
    std::array<qx::image::Picture, kPictures> Pictures{};
    int ActiveIndex() const;

    // Loads a picture file into the active page; false when it cannot be read.
    bool LoadPicture(const std::string& FileName);
    void btnOpenClick();
    void btnPreviewClick();
    void btnUploadClick();
    void btnPrintClick();
    void N1Click();
    void PopupMenu1Popup();
    void UpdatePages();
    void ShowSize();

private:
    void setPicture(int index, qx::image::Picture picture);
    void writeAll(const std::vector<std::string>& writes, int progressFrom, int progressCount);
    void setButtonsEnabled(bool on);
    void pageChanged();

    qx::devices::TqxCitizenPrinter& printer_;
    int lastPage_ = 0;
};
