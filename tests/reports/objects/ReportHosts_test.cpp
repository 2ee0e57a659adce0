/*
 * Writes a small two-page report through the export filters, looked up by name, and reads the
 * files back as zip, XML, DBF, RTF and picture data to check what they hold. The suite setup first
 * installs the service hooks of the reports_objects module. The filters keep their Options between
 * exports, so a test that changes one puts it back. Further tests load a template with records of
 * foreign classes, and start a missing template through a design request. That last test has a
 * fixture of its own, with a database and a recorder for message boxes.
 */
#include "reports/objects/ReportHosts.h"
#include "reports/objects/ReportKeptObjects.h"

#include "core/data/CommonSql.h"
#include "core/data/DbfFile.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/data/qxZip.h"
#include "core/report/ReportDesignerModel.h"
#include "core/report/ReportExport.h"
#include "core/report/ReportExportFormats.h"
#include "platform/image/Picture.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "reports/ReportDesigner.h"
#include "reports/csReport.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rp = qx::report;

// Named: the test programs of this folder compile in batches.
namespace report_hosts_test {

// Binary mode keeps carriage returns, zip data and picture data as they are on disk. A file that
// does not exist gives an empty string and no exception, so a search in the result then finds
// nothing.
std::string fileBytes(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The hooks go in once for the suite, while prepared() builds a new report for its caller, so a
// test may add pictures or objects to its own without touching another test.
class ReportHostsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As the program starts: the object module's hooks.
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        // A fatal check, because the loop below dereferences the pointer.
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
    }

    // Two pages: a title with a header row, and a row with a number.
    static rp::TfrPreparedReport prepared() {
        // The report is local and its Prepared part is returned by value, so the pages outlive the
        // report that made them.
        rp::TfrReport r;
        for (int n = 0; n < 2; ++n) {
            rp::TfrPage& p = r.AddPage();
            auto* band = p.Add<rp::TfrBandView>("Title" + std::to_string(n));
            band->Type = rp::BandType::ReportTitle;
            band->SetBounds(0, 0, p.Width, 60);
            // The border on all four sides gives the picture exports something dark to draw, which
            // the pixel check relies on.
            auto memo = [&](const std::string& name, double x, double y, const std::string& text) {
                auto* m = p.Add<rp::TfrMemoView>(name);
                m->SetBounds(x, y, 150, 20);
                m->SetMemoText(text);
                m->FrameStyle.sides = rp::FrameAll;
            };
            // Quotes, an ampersand and angle brackets force the XML and CSV writers to escape, and
            // the Cyrillic letters show a wrong code page. Name and Sum share the top line and
            // Page stands 30 below it, so a page makes two rows and two columns. Over two pages
            // that is the four rows and two fields the table tests count; moving a memo changes
            // those numbers.
            memo("Name" + std::to_string(n), 40, 0, "Сыр \"Российский\" & <молоко>");
            memo("Sum" + std::to_string(n), 200, 0, "12.5");
            memo("Page" + std::to_string(n), 40, 30, "Страница " + std::to_string(n + 1));
        }
        // EXPECT and not ASSERT: the fatal macros of googletest return without a value, which does
        // not compile in a function that returns a report.
        EXPECT_TRUE(r.PrepareReport());
        return r.Prepared;
    }
};

TEST_F(ReportHostsTest, EveryExportOfTheHostsIsAnEngineFilterWithItsStartingOptions) {
    for (const auto* list : {&TfrmReport::Components(), &TfrmxReport::Components()})
        for (const TReportHostComponent& c : *list) {
            // Components that name no filter have nothing to look up.
            if (c.Filter.empty()) continue;
            SCOPED_TRACE(c.Name);
            EXPECT_NE(rp::FindExportFilter(c.Filter), nullptr);
        }
    // The sizes pin both component lists: adding or removing a component means changing the number
    // here as well.
    EXPECT_EQ(TfrmReport::Components().size(), 33u);
    EXPECT_EQ(TfrmxReport::Components().size(), 30u);
    // Option values are compared as strings, numbers included. Other tests rest on some of them:
    // the separator and code page 1251 in the CSV and DBF files, the page breaks in the printer
    // text, and the language in the OpenDocument metadata.
    EXPECT_EQ(rp::FindExportFilter("CSV")->Option("Separator"), ";");
    EXPECT_EQ(rp::FindExportFilter("CSV")->Option("CodePage"), "1251");
    EXPECT_EQ(rp::FindExportFilter("DBF")->Option("CodePage"), "1251");
    EXPECT_EQ(rp::FindExportFilter("PRNTEXT")->Option("PageBreaks"), "1");
    EXPECT_EQ(rp::FindExportFilter("ODS")->Option("Language"), "en");
    EXPECT_EQ(rp::FindExportFilter("GIF")->Option("OverwritePrompt"), "0");
    // The mail export and a new report of the second layer.
    TfrmxReport host;
    EXPECT_EQ(host.MailExport.Port, 25);
    EXPECT_EQ(host.MailExport.TimeoutSeconds, 60);
    EXPECT_TRUE(host.MailShowExportDialog);
    EXPECT_FALSE(host.MailConfirmReading);
    EXPECT_EQ(host.ScriptLanguage, "PascalScript");
    EXPECT_EQ(host.ScriptText, (std::vector<std::string>{"begin", "", "end."}));
    EXPECT_EQ(host.Designer.DefaultFont.size, 10);
    // PreviewButtons is a set of bits, so a single button is tested with a mask and other buttons
    // may be set too.
    EXPECT_TRUE(host.frxReport1.Core().PreviewButtons & rp::pbEdit);
    EXPECT_TRUE(host.frxReport1.Core().PreviewButtons & rp::pbPageSetup);
    rp::TfrxReport fresh;
    host.NewReport(fresh);
    // Fatal, since the lines below read page 0.
    ASSERT_EQ(fresh.PageCount(), 1);
    // 210 by 297 mm is A4 upright. The comparison leaves half a millimetre for rounding.
    EXPECT_NEAR(fresh.Page(0).PaperWidth(), 210, 0.5);
    EXPECT_NEAR(fresh.Page(0).PaperHeight(), 297, 0.5);
    // The margin is kept in pixels and has to be converted before it is compared with 10 mm.
    EXPECT_NEAR(rp::pixelsToMm(fresh.Page(0).Core().MarginLeft), 10, 0.1);
    EXPECT_GE(fresh.Core().ReportType, 10);
}

TEST_F(ReportHostsTest, PagesExportedAsPicturesReadBackWithThePagesSize) {
    qx::test::TempDir dir;
    const rp::TfrPreparedReport r = prepared();
    for (const char* name : {"BMP", "GIF"}) {
        SCOPED_TRACE(name);
        // The filter's name doubles as the extension. The first page takes the file name as given
        // and the second gets a number before the extension: page.BMP, then page_2.BMP.
        const auto file = dir / (std::string("page.") + name);
        rp::FindExportFilter(name)->Export(r, file.string());
        // One file a page.
        const auto second = dir / (std::string("page_2.") + name);
        ASSERT_TRUE(std::filesystem::exists(second));
        const qx::image::Picture pic = qx::image::decodePicture(fileBytes(file));
        // The format is the one the decoder reports for the bytes, so a file with the right
        // extension but other content fails.
        EXPECT_EQ(pic.format, std::string(name) == "BMP" ? qx::image::ImageFormat::Bmp : qx::image::ImageFormat::Gif);
        // Width and height may be up to two pixels off the page's size.
        EXPECT_NEAR(pic.width, r.Pages[0].width, 2);
        EXPECT_NEAR(pic.height, r.Pages[0].height, 2);
        // The frames are drawn: not every pixel is white.
        bool dark = false;
        // A pixel takes four bytes, hence the step of 4, and only its red byte is looked at. The
        // search ends at the first value below 128; a blank page would leave dark false.
        for (size_t i = 0; i < pic.rgba.size() && !dark; i += 4) dark = pic.rgba[i] < 128;
        EXPECT_TRUE(dark);
    }
    // Metafiles go as SVG under an .svg name.
    rp::FindExportFilter("EMF")->Export(r, (dir / "page.emf").string());
    EXPECT_NE(fileBytes(dir / "page.svg").find("<svg"), std::string::npos);
}

TEST_F(ReportHostsTest, SpreadsheetsAndDocumentsHoldTheTexts) {
    qx::test::TempDir dir;
    const rp::TfrPreparedReport r = prepared();
    // OpenDocument: a zip whose first member is the stored mimetype.
    for (const auto& [name, mime] : {std::pair{"ODS", "application/vnd.oasis.opendocument.spreadsheet"},
                                     std::pair{"ODT", "application/vnd.oasis.opendocument.text"}}) {
        SCOPED_TRACE(name);
        const auto file = dir / (std::string("report.") + name);
        rp::FindExportFilter(name)->Export(r, file.string());
        const std::string zip = fileBytes(file);
        // The fixed part of a zip local header is 30 bytes long and the member's name follows it,
        // so bytes 30 to 37 are the eight letters of the first member's name.
        EXPECT_EQ(zip.substr(30, 8), "mimetype");
        const auto members = ReadZipMembers(zip);
        EXPECT_EQ(members.at("mimetype"), mime);
        ASSERT_TRUE(members.count("META-INF/manifest.xml"));
        pugi::xml_document content;
        ASSERT_TRUE(content.load_string(members.at("content.xml").c_str()));
        std::vector<std::string> texts;
        // pugixml keeps prefixes as part of the name, so local-name() is needed to match
        // table-cell under its prefix, while child() takes the full text:p. A cell without a
        // paragraph adds an empty string and does not fail.
        for (const pugi::xpath_node& n : content.select_nodes("//*[local-name()='table-cell']"))
            texts.push_back(n.node().child("text:p").text().as_string());
        // The parser has undone the escapes, so the text must equal the memo's original, quotes
        // and brackets included.
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Сыр \"Российский\" & <молоко>"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Страница 2"), texts.end());
        // The memo held the text 12.5; the cell has to be typed as a number and keep the point as
        // its decimal sign.
        const pugi::xpath_node number = content.select_node("//*[@office:value-type='float']");
        ASSERT_TRUE(number);
        EXPECT_STREQ(number.node().attribute("office:value").as_string(), "12.5");
        pugi::xml_document meta;
        ASSERT_TRUE(meta.load_string(members.at("meta.xml").c_str()));
        EXPECT_STREQ(meta.select_node("//*[local-name()='language']").node().text().as_string(), "en");
    }
    // The XML spreadsheet.
    rp::FindExportFilter("XML")->Export(r, (dir / "report.xml").string());
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file((dir / "report.xml").c_str()));
    // Two rows a page on two pages; an extra row for the gap between the pages would show here.
    EXPECT_EQ(xml.select_nodes("//Row").size(), 4u);
    EXPECT_STREQ(xml.select_node("//Data[@ss:Type='Number']").node().text().as_string(), "12.5");
}

TEST_F(ReportHostsTest, DocumentsCarryThePicturesAsTheHostsAskForThem) {
    qx::test::TempDir dir;
    rp::TfrPreparedReport r = prepared();
    qx::image::Picture logo;
    // Width and height differ so that swapping them would be noticed. The buffer needs 4 * 3 * 4 =
    // 48 bytes, and 255 throughout makes opaque white.
    logo.width = 4, logo.height = 3;
    logo.rgba.assign(4 * 3 * 4, 255);
    // The objects below refer to this picture by index 0, which holds only while prepared() places
    // no picture of its own. It is stored as BMP, yet the exports must deliver PNG.
    r.Pictures.push_back(qx::image::encodePicture(logo, qx::image::ImageFormat::Bmp));
    // The same picture twice on the first page goes into the file once.
    const double o20mm = rp::mmToPixels(20);
    for (float x : {40.f, 240.f}) {
        rp::PreparedObject o;
        o.kind = rp::PreparedKind::Picture;
        o.name = "Logo";
        // The printed size, 20 by 15 mm, is independent of the 4 by 3 pixels of the picture; the
        // checks below look at both.
        o.x = x, o.y = 60, o.w = rp::mmToPixels(20), o.h = rp::mmToPixels(15);
        o.picture = 0;
        r.Pages.at(0).objects.push_back(o);
    }
    for (const char* name : {"ODS", "ODT"}) {
        SCOPED_TRACE(name);
        const auto file = dir / (std::string("logo.") + name);
        rp::FindExportFilter(name)->Export(r, file.string());
        const auto members = ReadZipMembers(fileBytes(file));
        pugi::xml_document content;
        ASSERT_TRUE(content.load_string(members.at("content.xml").c_str()));
        const pugi::xpath_node_set images = content.select_nodes("//*[local-name()='image']");
        ASSERT_EQ(images.size(), 2u);
        const std::string href = images[0].node().attribute("xlink:href").as_string();
        EXPECT_EQ(href, "Pictures/1.png");
        // Both frames must point to the same member, which shows that the picture was stored once
        // and reused.
        EXPECT_EQ(images[1].node().attribute("xlink:href").as_string(), href);
        // The size is an attribute of the element around the image, not of the image itself.
        EXPECT_STREQ(images[0].node().parent().attribute("svg:width").as_string(), "20mm");
        ASSERT_TRUE(members.count(href));
        const qx::image::Picture back = qx::image::decodePicture(members.at(href));
        EXPECT_EQ(back.width, 4);
        EXPECT_EQ(back.height, 3);
        // The search string spans the end of the path and the media type, so it also fixes the
        // order of these two attributes in the manifest.
        EXPECT_NE(members.at("META-INF/manifest.xml").find("\"" + href + "\" manifest:media-type=\"image/png\""),
                  std::string::npos);
    }
    // HTML: the picture a file beside the page, once.
    rp::FindExportFilter("HTML")->Export(r, (dir / "logo.html").string());
    const std::string html = fileBytes(dir / "logo.html");
    EXPECT_NE(html.find("<img src=\"logo.1.png\""), std::string::npos) << html;
    EXPECT_EQ(qx::image::decodePicture(fileBytes(dir / "logo.1.png")).width, 4);
    // A second file would mean that the repeated picture was written twice.
    EXPECT_FALSE(std::filesystem::exists(dir / "logo.2.png"));
    EXPECT_NE(html.find("Сыр"), std::string::npos);
    // RTF: the picture in the document, at its printed size in twips.
    rp::FindExportFilter("RTF")->Export(r, (dir / "logo.rtf").string());
    const std::string rtf = fileBytes(dir / "logo.rtf");
    // At 96 pixels an inch a pixel is 1440 / 96 = 15 twips, so 20 mm, about 75.6 pixels, comes to
    // 1134 after rounding.
    const size_t pict = rtf.find("{\\pict\\pngblip\\picwgoal" + std::to_string(std::lround(o20mm * 15)));
    ASSERT_NE(pict, std::string::npos) << rtf.substr(0, 400);
    // The picture's hex digits start on the line after its control words.
    const size_t hexFrom = rtf.find('\n', pict) + 1;
    std::string png;
    // Two digits make one byte, up to the closing brace. The pairs are taken blindly, so the
    // digits must run without line breaks. The test on i + 1 keeps the last pair inside the
    // string.
    for (size_t i = hexFrom; i + 1 < rtf.size() && rtf[i] != '}'; i += 2) png += char(std::stoi(rtf.substr(i, 2), nullptr, 16));
    EXPECT_EQ(qx::image::decodePicture(png).height, 3);
    // Without the option the engine's filter writes the texts only.
    rp::TfrExportFilter* ods = rp::FindExportFilter("ODS");
    // The value is kept so that it can be put back after the export; otherwise later exports
    // through this filter would lose their pictures.
    const std::string format = ods->Options["PicturesFormat"];
    ods->Options.erase("PicturesFormat");
    ods->Export(r, (dir / "plain.ods").string());
    ods->Options["PicturesFormat"] = format;
    EXPECT_EQ(ReadZipMembers(fileBytes(dir / "plain.ods")).count("Pictures/1.png"), 0u);
}

TEST_F(ReportHostsTest, TablesAndTextsComeInTheWindowsCodePage) {
    qx::test::TempDir dir;
    const rp::TfrPreparedReport r = prepared();
    rp::FindExportFilter("DBF")->Export(r, (dir / "report.dbf").string());
    // The reader is given 866, yet the table must report 1251, so the code page has to come from
    // the file itself.
    const TDbfTable t = ReadDbfFile(dir / "report.dbf", 866);
    EXPECT_EQ(t.CodePage, 1251);
    ASSERT_EQ(t.Records.size(), 4u);
    ASSERT_EQ(t.Fields.size(), 2u);
    EXPECT_EQ(t.Fields[0].Name, "F1");
    // Records run page by page: 0 and 1 belong to the first page, 2 and 3 to the second. The
    // fields follow the columns from left to right, so the number is in the second one.
    EXPECT_EQ(t.Records[0].Values[0], "Сыр \"Российский\" & <молоко>");
    EXPECT_EQ(t.Records[0].Values[1], "12.5");
    EXPECT_EQ(t.Records[3].Values[0], "Страница 2");
    // CSV: ";" and code page 1251.
    rp::FindExportFilter("CSV")->Export(r, (dir / "report.csv").string());
    // Only the field with quotes inside is quoted, and those quotes are doubled. A row with a
    // single text gets no trailing separator. The expected text is UTF-8 in the source and must be
    // converted before the bytes can match.
    EXPECT_EQ(fileBytes(dir / "report.csv"),
              qx::os::utf8ToCp1251("\"Сыр \"\"Российский\"\" & <молоко>\";12.5\r\nСтраница 1\r\n"
                                   "\"Сыр \"\"Российский\"\" & <молоко>\";12.5\r\nСтраница 2\r\n"));
    // Text for printers: a form feed before the second page.
    rp::FindExportFilter("PRNTEXT")->Export(r, (dir / "report.prn").string());
    // Texts on one line are joined by a single space. The form feed stands between the pages only;
    // none follows the last page.
    EXPECT_EQ(fileBytes(dir / "report.prn"),
              qx::os::utf8ToCp1251("Сыр \"Российский\" & <молоко> 12.5\r\nСтраница 1\r\n\f"
                                   "Сыр \"Российский\" & <молоко> 12.5\r\nСтраница 2\r\n"));
    rp::FindExportFilter("SIMPLETEXT")->Export(r, (dir / "simple.txt").string());
    EXPECT_EQ(fileBytes(dir / "simple.txt").find('\f'), std::string::npos);
}

TEST_F(ReportHostsTest, ATemplateWithAnOleAndAChartObjectLoadsPrintsAndKeepsThem) {
    qx::test::TempDir dir;
    // A picture stored with the OLE object.
    const std::string png = qx::image::encodePicture(qx::image::Picture::filled(4, 4, 0xFF0000FF), qx::image::ImageFormat::Png);
    rp::TfrReport made;
    rp::TfrPage& p = made.AddPage();
    auto* band = p.Add<rp::TfrBandView>("Title");
    band->Type = rp::BandType::ReportTitle;
    band->SetBounds(0, 0, p.Width, 100);
    auto* ole = p.Add<rp::TfrPictureView>("Ole1");
    ole->SetBounds(10, 10, 40, 40);
    ole->Picture = png;
    auto* chart = p.Add<rp::TfrMemoView>("Chart1");
    chart->SetBounds(100, 10, 200, 80);
    // The template as another program wrote it: its own class names and
    // records the engine does not know.
    std::string text = made.SaveToString();
    // Changes the first record of the given class, so it relies on the report holding one picture
    // and one memo. The 8 added to the length covers class=" and the closing quote: for
    // TfrPictureView that is 14 + 8 = 22 characters. An extra oleClass attribute goes in with the
    // new name.
    auto replaceClass = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find("class=\"" + from + "\"");
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size() + 8, "class=\"" + to + "\" oleClass=\"Excel.Sheet.8\"");
    };
    replaceClass("TfrPictureView", "TfrOLEView");
    replaceClass("TfrMemoView", "TfrChartView");
    // Looked up after the class changes, since those shift the positions in the text.
    const size_t chartAt = text.find("name=\"Chart1\"");
    ASSERT_NE(chartAt, std::string::npos);
    const size_t close = text.find('>', chartAt);
    const std::string series = "<Series kind=\"bar\">1;2;3</Series>";
    // A self-closing tag has to be opened to take a child: its last two characters give way to the
    // bracket, the series and an end tag. An element that is already open gets the series as its
    // first child.
    if (text[close - 1] == '/') text.replace(close - 1, 2, ">" + series + "</Object>");
    else text.insert(close + 1, series);

    rp::TfrReport loaded;
    loaded.LoadFromString(text, "chart.frf");
    ASSERT_TRUE(loaded.PrepareReport());
    // Starts as false, so the test also fails when Ole1 is not among the printed objects at all.
    bool picture = false;
    for (const auto& o : loaded.Prepared.Pages.at(0).objects) {
        if (o.name == "Ole1") picture = o.kind == rp::PreparedKind::Picture && o.picture >= 0;
        if (o.name == "Chart1") {
            EXPECT_TRUE(o.text.empty());
        }
    }
    EXPECT_TRUE(picture);
    // Saved again, the records keep what they held.
    const std::string saved = loaded.SaveToString();
    EXPECT_NE(saved.find("class=\"TfrOLEView\""), std::string::npos);
    EXPECT_NE(saved.find("class=\"TfrChartView\""), std::string::npos);
    EXPECT_NE(saved.find("oleClass=\"Excel.Sheet.8\""), std::string::npos);
    EXPECT_NE(saved.find("<Series kind=\"bar\">1;2;3</Series>"), std::string::npos);
}

// A report of the second layer whose template is not there yet, as the
// report list's design request starts it.
class NewSecondLayerReportTest : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        const std::string made = qx::test::enterpriseDatabaseFile();
        // Stops with a readable reason before the database is opened from a file that is not
        // there.
        if (!std::filesystem::is_regular_file(made))
            FAIL() << "the empty enterprise database " << made << " was not made (quaxel_database_template)";
        OpenSuiteDatabase("test.fdb", qx::test::FirebirdDatabase::CopyOf{made});
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }
    void SetUp() override {
        qx::ui::app().reset();
        // The handler in force before is kept for TearDown. The new one captures this fixture, so
        // it must be taken out before the fixture is destroyed.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        qx::ui::app().reset();
    }
    qx::test::TempDir dir;
    MessageHandler previous;
    std::vector<std::string> boxes;
};

TEST_F(NewSecondLayerReportTest, ADesignRequestForAMissingTemplateStartsItAsTheSecondLayersDesignerDoes) {
    // Id 52 is the number DesignReport is called with below, and new.fr3 is the name expected in
    // the report directory.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, "
                                                "Status) VALUES (52, 0, 'Новая', 'new.fr3', 10, 0)"));
    // An empty template of the first layer there is not taken for it.
    rp::TfrReport empty;
    // The width of 100 pixels tells this template apart: had it been taken, the check for 210 mm
    // would fail.
    empty.AddPage().Width = 100;
    empty.SaveToFile((dir / "Empty.frf").string());
    TcsReport manager;
    manager.DataBaseName = MainConnectionName;
    manager.SetSysReportPath(dir.path().string());
    manager.OnCheckRight = [](int, bool) { return true; };
    std::vector<std::string> script;
    double width = 0, margin = 0;
    // Must be set up before DesignReport, which shows the designer and returns after it has
    // closed. The values are copied out here because the form's model is at hand only while the
    // form is shown.
    qx::ui::app().responder().whenShown("frmReportDesigner").action([&](qx::ui::Form& f) {
        rp::TfrReport& r = dynamic_cast<TfrmReportDesigner&>(f).Model().Report();
        // With any other number of pages the script stays empty and the sizes zero, so the
        // expectations after the call fail.
        if (r.PageCount() == 1) {
            script = r.Page(0).Script;
            width = rp::pixelsToMm(r.Page(0).Width);
            margin = rp::pixelsToMm(r.Page(0).MarginTop);
        }
        f.setModalResult(qx::ui::mr::Cancel);
    });
    manager.DesignReport(52);
    EXPECT_EQ(script, (std::vector<std::string>{"begin", "", "end."}));
    EXPECT_NEAR(width, 210, 0.5);
    EXPECT_NEAR(margin, 10, 0.1);
    // The new template is on disk although the designer was closed with Cancel.
    EXPECT_TRUE(std::filesystem::exists(dir / "new.fr3"));
    // Fatal, because front() on an empty vector is undefined. Only the first box is compared;
    // later ones may follow.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "Файл " + (dir / "new.fr3").string() + " не найден");
}

} // namespace report_hosts_test
