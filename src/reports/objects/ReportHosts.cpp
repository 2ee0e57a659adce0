/*
 * Sets up the two host forms, lists their components and turns the export rows into options on the
 * engine's filters. The component tables are plain data: RegisterReportHostExports walks both,
 * looks up the filter each row names and copies the row's options into it. The same function first
 * creates the filters that are not there yet, and installs a handler that passes new second-layer
 * reports through TfrmxReport::NewReport. Filters are shared between the layers and between rows,
 * so the order of the rows decides which value stays when two of them set the same option.
 */
#include "reports/objects/ReportHosts.h"

#include "core/report/ReportExport.h"
#include "core/report/ReportExportFormats.h"

#include <algorithm>

namespace {

using Options = std::map<std::string, std::string>;

// What every export of the second layer starts with.
Options reportHostsCommon(Options own) {
    // emplace leaves a key that is already present alone, so an export that lists one of these
    // three itself keeps its own value. The map is taken by value, which lets the function extend
    // it and hand it back.
    own.emplace("ShowProgress", "1");
    own.emplace("UseFileCache", "1");
    own.emplace("OverwritePrompt", "0");
    return own;
}

} // namespace

TfrmReport::TfrmReport() { frReport1.PreviewButtons = qx::report::kDefaultPreviewButtons; }

// The list is built on the first call and lasts until the program ends, so callers may keep the
// reference. Several rows can lead to one filter: frHTMExport1, frHTML2Export1, frHTMLTableExport1
// and PsfrHTMLExport1 all name HTML. The rows of this layer carry no options, so they change
// nothing when the filters are set up.
const std::vector<TReportHostComponent>& TfrmReport::Components() {
    static const std::vector<TReportHostComponent> list = {
        {"frReport1", "TfrReport", "", {}},
        {"frCompositeReport1", "TfrCompositeReport", "", {}},
        {"frDataStorage1", "TfrDataStorage", "", {}},
        {"frBDEComponents1", "TfrBDEComponents", "", {}},
        {"frChartObject1", "TfrChartObject", "", {}},
        {"frBarCodeObject1", "TfrBarCodeObject", "", {}},
        {"frCheckBoxObject1", "TfrCheckBoxObject", "", {}},
        {"frOLEObject1", "TfrOLEObject", "", {}},
        {"frShapeObject1", "TfrShapeObject", "", {}},
        {"frRichObject1", "TfrRichObject", "", {}},
        {"frRoundRectObject1", "TfrRoundRectObject", "", {}},
        // The program's own spreadsheet writer takes this name once it registers itself.
        {"frXLSExport1", "TfrXLSExport", "XLSX", {}},
        {"frOLEExcelExport1", "TfrOLEExcelExport", "XLSX", {}},
        {"frXMLExcelExport1", "TfrXMLExcelExport", "XML", {}},
        {"frHTMExport1", "TfrHTMExport", "HTML", {}},
        {"frHTML2Export1", "TfrHTML2Export", "HTML", {}},
        {"frHTMLTableExport1", "TfrHTMLTableExport", "HTML", {}},
        {"frRTFExport1", "TfrRTFExport", "RTF", {}},
        {"frRtfAdvExport1", "TfrRtfAdvExport", "RTF", {}},
        {"frTextExport1", "TfrTextExport", "TXT", {}},
        {"frTextAdvExport", "TfrTextAdvExport", "TXT", {}},
        {"frCSVExport1", "TfrCSVExport", "CSV", {}},
        {"frBMPExport1", "TfrBMPExport", "BMP", {}},
        {"frJPEGExport1", "TfrJPEGExport", "JPEG", {}},
        {"frTIFFExport1", "TfrTIFFExport", "TIFF", {}},
        {"PsfrHTMLExport1", "TPsfrHTMLExport", "HTML", {}},
        {"PsfrPDFExport1", "TPsfrPDFExport", "PDF", {}},
        {"PsfrRTFExport1", "TPsfrRTFExport", "RTF", {}},
        {"PsfrBMPExport1", "TPsfrBMPExport", "BMP", {}},
        {"PsfrGIFExport1", "TPsfrGIFExport", "GIF", {}},
        {"PsfrJPEGExport1", "TPsfrJPEGExport", "JPEG", {}},
        {"PsfrEMFExport1", "TPsfrEMFExport", "EMF", {}},
        {"PsfrWMFExport1", "TPsfrWMFExport", "WMF", {}},
    };
    return list;
}

// ScriptText and the preview buttons set here are what NewReport later copies into a report. Paper
// size and margins are not set here; they come from the initialisers of TfrxDesignerDefaults.
TfrmxReport::TfrmxReport() {
    using namespace qx::report;
    frxReport1.Core().PreviewButtons =
        pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit | pbPageSetup | pbEdit;
    ScriptText = {"begin", "", "end."};
    // The whole font is reset first and its size and colour follow; in the other order the reset
    // would wipe them out.
    Designer.DefaultFont = Font{};  // the report's sans face ("Arial" through fontconfig)
    Designer.DefaultFont.size = 10;
    Designer.DefaultFont.color = kBlack;
    // The port and the time-out also stand as text in the frxMailExport1 row of Components(). That
    // row names no filter, so nothing here carries one to the other, and a change has to be made
    // in both places.
    MailExport.Port = 25;
    MailExport.TimeoutSeconds = 60;
}

// Works on the report passed in; the host's own frxReport1 is only read, for its preview buttons.
void TfrmxReport::NewReport(qx::report::TfrxReport& report) {
    // Clearing has to come before AddPage, or the new page would go with the old content.
    report.Core().Clear();
    qx::report::TfrxPage page = report.AddPage();
    page.SetPaperSize(Designer.PaperWidthMm, Designer.PaperHeightMm);
    // The one margin value serves all four sides: with the defaults, 210 by 297 mm less 10 mm at
    // each edge leaves 190 by 277 mm to print on.
    page.SetMargins(Designer.MarginMm, Designer.MarginMm, Designer.MarginMm, Designer.MarginMm);
    // The report's script goes with its first page, where the template keeps scripts.
    page.Core().Script = ScriptText;
    report.Core().PreviewButtons = frxReport1.Core().PreviewButtons;
}

// Rows wrapped in reportHostsCommon hold three more options than they show: frxPDFExport1 lists
// ten and ends with thirteen. Options on a row without a filter, such as frxDotMatrixExport1 or
// frxBDEComponents1, are only recorded here, since the registration skips such rows. frxXLSExport1
// and frxBIFFExport1 both name XLSX, so a key given by both must agree or the later row may win;
// Pictures is "1" in each.
const std::vector<TReportHostComponent>& TfrmxReport::Components() {
    static const std::vector<TReportHostComponent> list = {
        {"frxUserDataSet1", "TfrxUserDataSet", "", {}},
        {"frxBarCodeObject1", "TfrxBarCodeObject", "", {}},
        {"frxOLEObject1", "TfrxOLEObject", "", {}},
        {"frxRichObject1", "TfrxRichObject", "", {}},
        {"frxCrossObject1", "TfrxCrossObject", "", {}},
        {"frxCheckBoxObject1", "TfrxCheckBoxObject", "", {}},
        {"frxGradientObject1", "TfrxGradientObject", "", {}},
        {"frxChartObject1", "TfrxChartObject", "", {}},
        {"frxDialogControls1", "TfrxDialogControls", "", {}},
        {"frxCrypt1", "TfrxCrypt", "", {}},
        {"frxDBXComponents1", "TfrxDBXComponents", "", {}},
        {"frxBDEComponents1", "TfrxBDEComponents", "", {{"Session", "Default"}}},
        {"frxPDFExport1", "TfrxPDFExport", "PDF",
         reportHostsCommon({{"Outline", "0"}, {"Background", "0"}, {"HTMLTags", "1"}, {"ShowToolbar", "1"},
                            {"ShowMenubar", "1"}, {"ShowWindowUI", "1"}, {"AllowPrint", "1"}, {"AllowModify", "1"},
                            {"AllowCopy", "1"}, {"AllowAnnotate", "1"}})},
        {"frxHTMLExport1", "TfrxHTMLExport", "HTML",
         reportHostsCommon({{"FixedWidth", "1"}, {"PicturesFormat", "PNG"}, {"EmptyLines", "1"}, {"Centered", "0"},
                            {"Background", "0"}})},
        {"frxXLSExport1", "TfrxXLSExport", "XLSX",
         reportHostsCommon({{"Pictures", "1"}, {"Background", "1"}, {"FastExport", "1"}, {"PageBreaks", "1"},
                            {"EmptyLines", "1"}})},
        {"frxXMLExport1", "TfrxXMLExport", "XML",
         reportHostsCommon({{"Split", "0"}, {"Background", "1"}, {"EmptyLines", "1"}})},
        {"frxRTFExport1", "TfrxRTFExport", "RTF",
         reportHostsCommon({{"PicturesFormat", "PNG"}, {"Wysiwyg", "1"}, {"HeaderFooterAsText", "1"}})},
        {"frxBMPExport1", "TfrxBMPExport", "BMP", reportHostsCommon({})},
        {"frxJPEGExport1", "TfrxJPEGExport", "JPEG", reportHostsCommon({})},
        {"frxTIFFExport1", "TfrxTIFFExport", "TIFF", reportHostsCommon({})},
        {"frxGIFExport1", "TfrxGIFExport", "GIF", reportHostsCommon({})},
        {"frxSimpleTextExport1", "TfrxSimpleTextExport", "SIMPLETEXT",
         reportHostsCommon({{"Frames", "0"}, {"EmptyLines", "0"}, {"DeleteEmptyColumns", "1"}, {"CodePage", "1251"}})},
        {"frxCSVExport1", "TfrxCSVExport", "CSV",
         reportHostsCommon({{"Separator", ";"}, {"CodePage", "1251"}, {"SystemCharacters", "0"}, {"ForceQuotes", "0"}})},
        {"frxTXTExport1", "TfrxTXTExport", "PRNTEXT",
         reportHostsCommon({{"PageBreaks", "1"}, {"Frames", "0"}, {"PseudoGraphics", "0"}, {"CodePage", "1251"},
                            {"PrinterDialog", "1"}, {"UseSavedProps", "1"}})},
        {"frxDotMatrixExport1", "TfrxDotMatrixExport", "", {{"UseSavedProps", "1"}}},
        {"frxMailExport1", "TfrxMailExport", "",
         {{"ShowExportDialog", "1"}, {"SmtpPort", "25"}, {"UseIniFile", "1"}, {"TimeOut", "60"}, {"ConfirmReading", "0"}}},
        {"frxODSExport1", "TfrxODSExport", "ODS", reportHostsCommon({{"PicturesFormat", "PNG"}, {"Language", "en"}})},
        {"frxODTExport1", "TfrxODTExport", "ODT", reportHostsCommon({{"PicturesFormat", "PNG"}, {"Language", "en"}})},
        {"frxBIFFExport1", "TfrxBIFFExport", "XLSX", reportHostsCommon({{"FitPages", "1"}, {"Pictures", "1"}})},
        {"frxDBFExport1", "TfrxDBFExport", "DBF", reportHostsCommon({{"CodePage", "1251"}})},
    };
    return list;
}

void RegisterReportHostExports() {
    // New reports of the second layer, wherever they are started, start as its host's designer does.
    qx::report::frxSetNewReportHandler([](qx::report::TfrxReport& report) {
        // A fresh host is made for each new report and dropped afterwards, so the report starts
        // from the constructor's defaults and not from changes made to some other host.
        TfrmxReport host;
        host.NewReport(report);
    });
    using namespace qx::report;
    const auto& made = MadeExportFilterNames();
    // This pass must come before the one over the components, which can only give options to
    // filters it finds. A name that already has a filter is skipped, so a repeated call does not
    // put a second one beside it.
    for (const std::string& name : made)
        if (!FindExportFilter(name)) RegisterExportFilter(MakeExportFilter(name));
    // The filters the hosts bring start with the hosts' options; the
    // engine's own keep theirs, which other windows of the program rely on,
    // and take only the pictures' format, which none of those sets.
    for (const auto* list : {&TfrmReport::Components(), &TfrmxReport::Components()})
        for (const TReportHostComponent& c : *list) {
            // Null covers two cases that are both passed over quietly: a component that is not an
            // export, and an export whose filter is not registered.
            TfrExportFilter* f = c.Filter.empty() ? nullptr : FindExportFilter(c.Filter);
            if (!f) continue;
            // The test asks whether the name is in the list, not whether this call created the
            // filter. A filter of a listed name that was registered earlier therefore takes the
            // full set of options too.
            const bool hosts = std::find(made.begin(), made.end(), c.Filter) != made.end();
            // For a listed filter each value overwrites what is there, so calling this again puts
            // the hosts' values back over later changes. For any other filter the row of
            // frxRTFExport1, say, would add PicturesFormat = PNG if that key is absent and leave
            // Wysiwyg out.
            for (const auto& [k, v] : c.Options)
                if (hosts || (k == "PicturesFormat" && !f->Options.count(k))) f->Options[k] = v;
        }
}
