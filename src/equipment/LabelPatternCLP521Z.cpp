#include "equipment/LabelPatternCLP521Z.h"

#include "core/data/StrProc.h"
#include "core/report/PreparedReport.h"
#include "core/report/ReportRender.h"
#include "platform/image/Picture.h"

namespace {

// The designed forms' outer sizes less their frames and captions.
constexpr int kFormFrameWidth = 8, kFormFrameHeight = 30;

TfLabelPattern makeLabelPattern1() {
    TfLabelPattern f;
    f.Name = "fLabelPattern_1";
    f.ClientWidth = 395 - kFormFrameWidth;
    f.ClientHeight = 264 - kFormFrameHeight;
    f.Labels = {{{8, 3, 353, 18, 16, false, true},
                 {8, 24, 361, 72, 19},
                 {232, 97, 137, 21, 19},
                 {234, 156, 135, 20, 16},
                 {232, 120, 137, 36, 32, true, true},
                 {234, 177, 135, 18, 16}}};
    f.BarCode = {8, 100, 217, 119};
    return f;
}

TfLabelPattern makeLabelPattern2() {
    TfLabelPattern f;
    f.Name = "fLabelPattern_2";
    f.ClientWidth = 332 - kFormFrameWidth;
    f.ClientHeight = 177 - kFormFrameHeight;
    f.Labels = {{{4, 4, 309, 13, 8, false, true},
                 {4, 20, 309, 29, 9},
                 {224, 52, 85, 13, 9},
                 {228, 108, 77, 14, 11},
                 {228, 76, 81, 31, 13, true, true},
                 {228, 122, 77, 14, 11}}};
    f.BarCode = {4, 52, 197, 77};
    return f;
}

} // namespace

const TPatternCLP521Z& LabelPattern1() {
    static const TfLabelPattern form = makeLabelPattern1();
    static const TPatternCLP521Z pattern{{}, TqxCitizenCLP521Z::EAN13, {}, &form};
    return pattern;
}

const TPatternCLP521Z& LabelPattern2() {
    static const TfLabelPattern form = makeLabelPattern2();
    static const TPatternCLP521Z pattern{{}, TqxCitizenCLP521Z::EAN13, {}, &form};
    return pattern;
}

int LabelBarCodeKind(std::string_view BarCode) {
    return Utf8Length(Trim(BarCode)) == 13 ? TqxCitizenCLP521Z::EAN13 : TqxCitizenCLP521Z::Codabar;
}

LabelBitmap RenderLabelPattern(const TPatternCLP521Z& Pattern) {
    if (!Pattern.Form) return {};
    const TfLabelPattern& f = *Pattern.Form;
    qx::report::TfrPreparedReport report;
    qx::report::PreparedPage page;
    page.width = f.ClientWidth;
    page.height = f.ClientHeight;
    for (size_t i = 0; i < f.Labels.size(); ++i) {
        const std::string& text = Pattern.Texts[i].empty() ? f.Captions[i] : Pattern.Texts[i];
        if (text.empty()) continue;
        const TLabelPatternItem& l = f.Labels[i];
        qx::report::PreparedStyle style;
        style.font.name = "Arial";
        // Heights are pixels of a 96 dpi screen; the renderer takes points.
        style.font.size = l.FontHeight * 72.0 / 96.0;
        style.align = l.CenterHorizontally ? qx::report::HAlign::Center : qx::report::HAlign::Left;
        style.valign = l.CenterVertically ? qx::report::VAlign::Center : qx::report::VAlign::Top;
        style.wordWrap = true;
        style.gap = 0;
        qx::report::PreparedObject o;
        o.kind = qx::report::PreparedKind::Memo;
        o.name = "Label" + std::to_string(i + 1);
        o.text = text;
        o.x = float(l.Left);
        o.y = float(l.Top);
        o.w = float(l.Width);
        o.h = float(l.Height);
        o.style = report.StyleIndex(style);
        page.objects.push_back(o);
    }
    report.Pages.push_back(page);
    const qx::image::Picture picture = qx::report::RenderPageToPicture(report, 0, 1.0);
    LabelBitmap bitmap(f.ClientWidth, f.ClientHeight);
    for (int y = 0; y < f.ClientHeight && y < picture.height; ++y)
        for (int x = 0; x < f.ClientWidth && x < picture.width; ++x) {
            const uint8_t* p = picture.pixel(x, y);
            // Smoothed glyph edges are grey: the dark half prints.
            if (int(p[0]) + int(p[1]) + int(p[2]) < 3 * 128) bitmap.SetBlack(x, y);
        }
    return bitmap;
}

void PrintLabelPattern(TqxCitizenCLP521Z& Printer, const TPatternCLP521Z& Pattern) {
    if (Pattern.Form) {
        const TfLabelPattern& f = *Pattern.Form;
        Printer.BarCodeKind = Pattern.BarCodeKind;
        Printer.BarCodeText = Pattern.BarCodeText;
        Printer.BarCodeX = f.BarCode.Left;
        Printer.BarCodeY = f.BarCode.Top;
        Printer.ModuleWidth = 2;
        const std::string& c = f.BarCodeCaption;
        if (c.find("90") != std::string::npos) {
            Printer.BarCodeRotation = 1;
            Printer.BarCodeHeight = f.BarCode.Width;
        } else if (c.find("180") != std::string::npos) {
            Printer.BarCodeRotation = 2;
            Printer.BarCodeHeight = f.BarCode.Height;
        } else if (c.find("270") != std::string::npos) {
            Printer.BarCodeRotation = 3;
            Printer.BarCodeHeight = f.BarCode.Width;
        } else {
            Printer.BarCodeRotation = 0;
            Printer.BarCodeHeight = f.BarCode.Height;
        }
        // A refused bar code stops the label before anything is rendered or sent.
        std::string why;
        if (!Printer.BarCodeText.empty() && !TqxCitizenCLP521Z::CheckBarCode(Printer.BarCodeKind, Printer.BarCodeText, why))
            throw qx::devices::DeviceError("Этикетка не напечатана. " + why);
        Printer.AddImage(RenderLabelPattern(Pattern));
    }
    Printer.Print();
}
