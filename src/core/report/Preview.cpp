/*
 * Shows a prepared report in a window and offers printing, export, saving, mail, search and page
 * setup for it. SetReport copies the pages into the window; page, zoom and search commands change
 * a few fields and then call showPages, which draws one or two pages into images inside a scroll
 * box. Mouse positions go back through ObjectAt to the objects of that copy. Page setup is the
 * exception that needs the source report, because it prepares the pages again. The last zoom and
 * the program's click, hover and close handlers are shared by all windows, and the free functions
 * at the end create the window and decide who frees it.
 */
#include "core/report/Preview.h"
#include "core/data/AppExceptionHandler.h"

#include "core/data/FileUtils.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportExport.h"
#include "core/report/ReportPrint.h"
#include "core/report/ReportRender.h"
#include "platform/image/Picture.h"
#include "platform/os/Folders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Printing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace qx::report {

using namespace qx::ui;

namespace {

// The grey border around the pages.
constexpr int kMargin = 10;
// Scroll distances in pixels of the scroll box, so they stay the same at any zoom.
constexpr int kSmallStep = 10, kLargeStep = 200;
constexpr int kZoomSteps[] = {200, 150, 100, 75, 50, 25, 10};

std::string upper(std::string_view s) { return UpperCaseRus(s); }

// ext must already be in upper case, because only the name is converted here.
bool endsWithUpper(const std::string& name, const std::string& ext) {
    const std::string u = upper(name);
    return u.size() >= ext.size() && u.compare(u.size() - ext.size(), ext.size(), ext) == 0;
}

// ".xlsx" from "*.xlsx"
std::string extensionOfMask(const std::string& mask) {
    // Takes the first extension when a mask lists several: "*.htm;*.html" gives ".htm". A mask
    // without a dot gives an empty text, which callers test before appending it.
    const size_t dot = mask.find('.');
    std::string ext = dot == std::string::npos ? std::string() : mask.substr(dot);
    const size_t semi = ext.find(';');
    return semi == std::string::npos ? ext : ext.substr(0, semi);
}

// A print system that raises an error counts as having no printers, so the window still opens,
// with its print commands disabled.
bool printersExist() {
    try {
        return !CurrentPrintBackend().Printers().empty();
    } catch (...) {
        return false;
    }
}

} // namespace

// One value for the whole program: SetZoom and SetZoomMode write it, and the constructor of the
// next window reads it.
PreviewZoom& LastPreviewZoom() {
    static PreviewZoom zoom;
    return zoom;
}

// Returns a reference to a single function shared by all preview windows, so the program assigns
// it once. It may be empty, and callers test it before the call. The hover and close handlers
// below work the same way.
std::function<void(TfrPreviewForm&, const PreviewObjectEvent&)>& TfrPreviewForm::ObjectClickHandler() {
    static std::function<void(TfrPreviewForm&, const PreviewObjectEvent&)> handler;
    return handler;
}

std::function<Cursor(TfrPreviewForm&, const PreviewObjectEvent&)>& TfrPreviewForm::ObjectHoverHandler() {
    static std::function<Cursor(TfrPreviewForm&, const PreviewObjectEvent&)> handler;
    return handler;
}

std::function<void(TfrPreviewForm&)>& TfrPreviewForm::CloseHandler() {
    static std::function<void(TfrPreviewForm&)> handler;
    return handler;
}

std::function<bool(MailSettings&)>& TfrPreviewForm::MailSettingsProvider() { return qx::report::MailSettingsProvider(); }

TfrPreviewForm::TfrPreviewForm(Component* owner) : Form(owner) {
    setBounds(0, 0, 900, 700);
    setWindowState(WindowState::Maximized);
    setKeyPreview(true);
    setCaption("Просмотр");
    // The zoom has to be set before buildControls, which ends in updateLabels and so reads Zoom()
    // for the captions. The clamp is the same range as in SetZoom.
    zoomMode_ = LastPreviewZoom().Mode;
    zoom_ = std::clamp(LastPreviewZoom().Percent, 10, 200);
    buildControls();
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { FormKeyDown(key, shift); };
    // The commands' keys work wherever the focus is.
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        // The keys are looked up in the popup menu, so a shortcut given to a menu item there needs
        // no second entry in FormKeyDown. This covers F9 and Ctrl+E, for example.
        return pmPreview->dispatchShortCut(makeShortCut(key, shift::keys(shift)));
    };
}

// Builds the menus first, because the zoom button and the scroll box are given them as they are
// made. The pages' scroll box comes after the bars and the outline and takes the space they leave.
// The last two calls need every control to exist, as they set the state of buttons, menu items and
// labels together.
void TfrPreviewForm::buildControls() {
    auto item = [](Menu* m, const std::string& caption, ShortCut sc, std::function<void()> fn) {
        return m->add(caption, sc, [fn = std::move(fn)](Component*) { fn(); });
    };
    // Fills both the zoom button's menu and the page menu, so the two offer the same steps. It
    // returns the three fitting modes, whose items are kept as fields for the page menu alone.
    auto zoomItems = [&](Menu* m) {
        for (int z : kZoomSteps) item(m, std::to_string(z) + "%", 0, [this, z] { SetZoom(z); });
        MenuItem* w = item(m, "По ширине страницы", 0, [this] { SetZoomMode(PreviewZoomMode::PageWidth); });
        MenuItem* p = item(m, "Страница целиком", 0, [this] { SetZoomMode(PreviewZoomMode::WholePage); });
        MenuItem* t = item(m, "Две страницы", 0, [this] { SetZoomMode(PreviewZoomMode::TwoPages); });
        return std::array<MenuItem*, 3>{w, p, t};
    };
    pmZoom = make<PopupMenu>("pmZoom");
    zoomItems(pmZoom);
    pmPreview = make<PopupMenu>("pmPreview");
    miCopyClipboard = item(pmPreview, "Копировать", 0, [this] { miCopyClipboardClick(); });
    pmPreview->items().addSeparator();
    auto modes = zoomItems(pmPreview);
    miPageWidth = modes[0], miWholePage = modes[1], miTwoPages = modes[2];
    pmPreview->items().addSeparator();
    // Editing prepared pages needs the report designer, which the program does not have.
    miEditPage = item(pmPreview, "Редактировать страницу", 0, [] {});
    // These items stay hidden and their handlers do nothing.
    miAddPage = item(pmPreview, "Добавить страницу", 0, [] {});
    miDelPage = item(pmPreview, "Удалить страницу", 0, [] {});
    for (MenuItem* m : {miEditPage, miAddPage, miDelPage}) m->setVisible(false);
    pmPreview->items().addSeparator();
    miPrint = item(pmPreview, "Печать отчет", makeShortCut(vk::F9, shift::None), [this] { PrintBtnClick(); });
    miPrintCurPage = item(pmPreview, "Печатать страницу", makeShortCut(vk::F9, shift::Ctrl),
                          [this] { miPrintCurPageClick(); });
    miPrintAsText = item(pmPreview, "Печатать как текст", makeShortCut(vk::F9, shift::Shift),
                         [this] { miPtintAsTextClick(); });
    miExportToExcel = item(pmPreview, "Экспорт в Excel", makeShortCut('E', shift::Ctrl),
                           [this] { btnExportToExcel1Click(); });
    miExportToTXT = item(pmPreview, "Экспорт в TXT", makeShortCut('T', shift::Ctrl),
                         [this] { btnExportToTxt1Click(); });
    miMailTo = item(pmPreview, "Отправить по почте", makeShortCut('M', shift::Ctrl), [this] { btnSendTo1Click(); });

    tbPreview = add<ToolBar>("tbPreview");
    tbPreview->setAlign(Align::Top);
    tbPreview->setShowCaptions(true);
    tbPreview->setButtonSize(74, 26);
    // A window narrower than its buttons puts the rest on a second row.
    tbPreview->setWrapable(true);
    auto button = [&](const char* name, const char* caption, const char* hint, std::function<void()> fn) {
        ToolButton* b = tbPreview->addButton(name, caption);
        b->setHint(hint);
        b->setShowHint(true);
        b->OnClick = [fn = std::move(fn)](Component*) { fn(); };
        return b;
    };
    btnZoom = button("btnZoom", "100%", "Масштаб", [] {});
    btnZoom->setStyle(ToolButton::Style::DropDown);
    btnZoom->setDropdownMenu(pmZoom);
    btnEdit = button("btnEdit", "Правка", "Редактировать страницу", [] {});
    btnEdit->setVisible(false);
    btnLoad = button("btnLoad", "Открыть", "Открыть готовый отчет", [this] { LoadBtnClick(); });
    btnSave = button("btnSave", "Сохранить", "Сохранить отчет", [this] { SaveBtnClick(); });
    btnExportToExcel = button("btnExportToExcel", "Excel", "Экспорт в Excel", [this] { btnExportToExcel1Click(); });
    btnExportToTxt =
        button("btnExportToTxt", "Текст", "Экспорт в текстовый файл", [this] { btnExportToTxt1Click(); });
    btnSendTo = button("btnSendTo", "Почта", "Отправить файл по почте", [this] { btnSendTo1Click(); });
    // Page setup prepares the report again; the window holds only its pages.
    btnPageSetup = button("btnPageSetup", "Параметры", "Параметры страницы", [this] { PageSetupBtnClick(); });
    // Hidden until enableCommands finds both a source report and the page setup bit among the
    // window's buttons.
    btnPageSetup->setVisible(false);
    btnPrint = button("btnPrint", "Печать", "Печатать отчет", [this] { PrintBtnClick(); });
    btnFind = button("btnFind", "Поиск", "Поиск", [this] { ShowFindBar(); });
    btnFirst = button("btnFirst", "|<", "Первая страница", [this] { SetCurPage(0); });
    btnPrior = button("btnPrior", "<", "Предыдущая страница", [this] { PriorPage(); });
    btnNext = button("btnNext", ">", "Следующая страница", [this] { NextPage(); });
    btnLast = button("btnLast", ">|", "Последняя страница", [this] { SetCurPage(PageCount() - 1); });
    btnHelp = button("btnHelp", "Справка", "Справка", [] {});
    btnHelp->setVisible(false);
    btnExit = button("btnExit", "Закрыть", "Закрыть", [this] { ExitBtnClick(); });

    pnlFind = add<Panel>("pnlFind");
    pnlFind->setAlign(Align::Top);
    pnlFind->setHeight(28);
    pnlFind->setBevelOuter(Bevel::None);
    auto* lblFind = pnlFind->add<Label>("lblFind");
    lblFind->setCaption("Найти:");
    lblFind->setBounds(6, 6, 50, 16);
    edFind = pnlFind->add<Edit>("edFind");
    edFind->setBounds(60, 3, 260, 22);
    pnlFind->setVisible(false);

    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setHeight(22);
    pnlBottom->setBevelOuter(Bevel::None);
    lblPage = pnlBottom->add<Label>("lblPage");
    lblPage->setBounds(6, 3, 160, 16);
    lblZoom = pnlBottom->add<Label>("lblZoom");
    lblZoom->setBounds(180, 3, 80, 16);

    tvOutline = add<TreeView>("tvOutline");
    tvOutline->setAlign(Align::Left);
    tvOutline->setWidth(220);
    tvOutline->setVisible(false);
    // The node's data is the entry's index in prepared_.Outline, stored by fillOutline, so it is
    // valid for the outline loaded last. node can be null when nothing is selected.
    tvOutline->OnSelect = [this](Component*, TreeNode* node) {
        if (node) ShowOutlineEntry(static_cast<int>(node->data().toInt()));
    };

    sbPages = add<ScrollBox>("sbPages");
    sbPages->setAlign(Align::Client);
    sbPages->setColor(color::Gray);
    sbPages->setPopupMenu(pmPreview);
    // The wheel moves the page by the small step a notch, as the arrow keys do.
    sbPages->OnMouseWheel = [this](Component*, ShiftState, int wheelDelta, int, int, bool& handled) {
        // One notch is 120 units, so a delta of 240 gives 2 notches and scrolls up 20 pixels.
        // Smaller deltas from finer wheels would divide to 0, so they count as one full notch in
        // their direction.
        const int notches = wheelDelta / 120 != 0 ? wheelDelta / 120 : (wheelDelta > 0 ? 1 : -1);
        if (wheelDelta != 0) scrollBy(0, -notches * kSmallStep);
        handled = true;
    };
    for (Image** img : {&imgPage1, &imgPage2}) {
        *img = sbPages->add<Image>(img == &imgPage1 ? "imgPage1" : "imgPage2");
        (*img)->setVisible(false);
        (*img)->setPopupMenu(pmPreview);
        // Each handler needs the image it belongs to, because x and y arrive relative to that
        // image. They are moved to the scroll box's coordinates before ObjectAt, which subtracts
        // the same offsets again to find out which page was hit.
        Image* self = *img;
        (*img)->OnMouseDown = [this, self](Component*, MouseButton button, ShiftState, int x, int y) {
            if (button != MouseButton::Left) return;
            const Point o = sbPages->childOrigin();
            int page = 0;
            const PreparedObject* obj = ObjectAt(self->left() + o.x + x, self->top() + o.y + y, &page);
            if (!obj) return;
            // e.obj points into prepared_, so it is valid until the next SetReport replaces the
            // pages. A handler that needs the object later should copy it.
            const PreviewObjectEvent e{page, obj, button};
            if (OnObjectClick) OnObjectClick(e);
            if (ObjectClickHandler()) ObjectClickHandler()(*this, e);
        };
        (*img)->OnMouseMove = [this, self](Component*, ShiftState, int x, int y) {
            const Point o = sbPages->childOrigin();
            int page = 0;
            const PreparedObject* obj = ObjectAt(self->left() + o.x + x, self->top() + o.y + y, &page);
            if (!obj) {
                self->setCursor(cursor::Default);
                return;
            }
            // The object's index follows from its address, as obj points into this same vector.
            // Page and index are remembered instead of the pointer, and LastObject turns them back
            // into an object for the copy command.
            const int index = static_cast<int>(obj - prepared_.Pages[size_t(page)].objects.data());
            // Moves within one object end here, so the hover handlers run when the pointer reaches
            // another object and not on each mouse message.
            if (page == lastObjectPage_ && index == lastObjectIndex_) return;
            lastObjectPage_ = page, lastObjectIndex_ = index;
            const PreviewObjectEvent e{page, obj, MouseButton::Left};
            self->setCursor(ObjectHoverHandler() ? ObjectHoverHandler()(*this, e) : cursor::Default);
            if (OnObjectHover) OnObjectHover(e);
        };
    }
    enableCommands();
    updateLabels();
}

// Copies the pages, so the window does not depend on the caller's report afterwards. The search
// result and the last object are indices into the old pages and must be reset with them. The
// drawing goes through showPages and not SetCurPage, which would return early when page 0 of the
// previous report is already on the screen.
void TfrPreviewForm::SetReport(const TfrPreparedReport& prepared, const std::string& title) {
    prepared_ = prepared;
    title_ = title;
    setCaption("Просмотр: " + title);
    curPage_ = 0;
    foundPage_ = foundObject_ = -1;
    lastObjectPage_ = lastObjectIndex_ = -1;
    fillOutline();
    enableCommands();
    showPages();
}

// open holds the latest node of each level down to the current one. A level deeper than the tree
// allows is pulled up to the next possible one: levels 0, 2, 1 give a root and two children of it,
// since the 2 is cut to 1. Negative levels become roots.
void TfrPreviewForm::fillOutline() {
    tvOutline->clear();
    std::vector<TreeNode*> open;  // the last node of each level
    for (size_t i = 0; i < prepared_.Outline.size(); ++i) {
        const OutlineEntry& e = prepared_.Outline[i];
        const size_t level = std::min(static_cast<size_t>(std::max(0, e.level)), open.size());
        open.resize(level);
        TreeNode* parent = open.empty() ? nullptr : open.back();
        open.push_back(tvOutline->add(parent, e.text, qx::ui::Variant(static_cast<std::int64_t>(i))));
    }
    for (TreeNode* n : tvOutline->allNodes()) n->expand();
    tvOutline->setVisible(!prepared_.Outline.empty());
}

void TfrPreviewForm::ShowOutlineEntry(int index) {
    if (index < 0 || index >= static_cast<int>(prepared_.Outline.size())) return;
    const OutlineEntry& e = prepared_.Outline[size_t(index)];
    SetCurPage(e.page);
    // SetCurPage has to come first, as it scrolls to the top when the page changes. The entry's y
    // is in page units, so it is scaled to the current zoom.
    sbPages->scrollTo(0, static_cast<int>(e.y * scale()));
}

// The caller keeps ownership and must keep the report alive while the window can use it. A report
// the window owned before is freed here, unless it is the very one passed in.
void TfrPreviewForm::SetSourceReport(TfrReport* report) {
    report_ = report;
    if (ownedReport_.get() != report) ownedReport_.reset();
    enableCommands();
}

// The window takes ownership, so the report lives as long as the window or until another source is
// set. report_ is set again straight after the move, because the previously owned report is gone
// by then.
void TfrPreviewForm::SetSourceReport(std::unique_ptr<TfrReport> report) {
    ownedReport_ = std::move(report);
    report_ = ownedReport_.get();
    enableCommands();
}

// buttons is a mask of pb bits. Hiding a button does not disable its keys, so FormKeyDown tests
// the same mask. The page setup button depends on the source report too and is left to
// enableCommands.
void TfrPreviewForm::SetButtons(unsigned buttons) {
    buttons_ = buttons;
    const std::pair<ToolButton*, unsigned> shown[] = {{btnZoom, pbZoom}, {btnLoad, pbLoad}, {btnSave, pbSave},
                                                      {btnPrint, pbPrint}, {btnFind, pbFind}, {btnExit, pbExit}};
    for (const auto& [b, bit] : shown) b->setVisible((buttons & bit) != 0);
    // The program has no help for the window: its button stays hidden.
    enableCommands();
}

void TfrPreviewForm::enableCommands() {
    const bool pages = PageCount() > 0;
    // The printers are asked for only when there are pages, since the answer makes no difference
    // without them.
    const bool printers = pages && printersExist();
    // Page setup needs the report itself: the window prepares it again.
    btnPageSetup->setVisible(report_ != nullptr && (buttons_ & pbPageSetup) != 0);
    btnPageSetup->setEnabled(report_ != nullptr && printers);
    for (ToolButton* b : {btnPrint}) b->setEnabled(printers);
    for (MenuItem* m : {miPrint, miPrintCurPage, miPrintAsText}) m->setEnabled(printers);
    for (ToolButton* b : {btnSave, btnExportToExcel, btnExportToTxt, btnSendTo, btnFind}) b->setEnabled(pages);
    for (MenuItem* m : {miExportToExcel, miExportToTXT, miMailTo}) m->setEnabled(pages);
}

std::string TfrPreviewForm::PageText() const {
    return "Страница " + std::to_string(PageCount() ? curPage_ + 1 : 0) + "/" + std::to_string(PageCount());
}

std::string TfrPreviewForm::ZoomText() const { return std::to_string(Zoom()) + "%"; }

// In the fitting modes the percentage is computed from the size of the scroll box on each call and
// zoom_ is not used. With a client width of 800 and a page 1040 wide, fitting the width gives (800
// - 20) / 1040 = 0.75, so 75%. Rounding down keeps the page inside the area. Two pages need three
// margins: left, middle and right. The result may reach 400, while a zoom picked by the user stops
// at 200.
int TfrPreviewForm::Zoom() const {
    if (zoomMode_ == PreviewZoomMode::Percent || PageCount() == 0) return zoom_;
    const PreparedPage& p = prepared_.Pages[size_t(curPage_)];
    const Rect c = sbPages->clientRect();
    const double byWidth = (c.width - 2.0 * kMargin) / std::max(1.0, p.width);
    const double byHeight = (c.height - 2.0 * kMargin) / std::max(1.0, p.height);
    double k = byWidth;
    if (zoomMode_ == PreviewZoomMode::WholePage) k = std::min(byWidth, byHeight);
    if (zoomMode_ == PreviewZoomMode::TwoPages) k = std::min((c.width - 3.0 * kMargin) / (2 * std::max(1.0, p.width)), byHeight);
    return std::clamp(static_cast<int>(std::floor(k * 100)), 10, 400);
}

double TfrPreviewForm::scale() const { return Zoom() / 100.0; }

// Choosing a percentage leaves the fitting modes, and both values are remembered for the next
// window.
void TfrPreviewForm::SetZoom(int percent) {
    zoom_ = std::clamp(percent, 10, 200);
    zoomMode_ = PreviewZoomMode::Percent;
    LastPreviewZoom() = {zoomMode_, zoom_};
    showPages();
}

void TfrPreviewForm::SetZoomMode(PreviewZoomMode mode) {
    zoomMode_ = mode;
    LastPreviewZoom() = {zoomMode_, zoom_};
    showPages();
}

void TfrPreviewForm::SetCurPage(int page) {
    if (PageCount() == 0) return;
    page = std::clamp(page, 0, PageCount() - 1);
    // Skips drawing a page that is already shown. The visibility test still lets the page be drawn
    // when the number has not changed but nothing is on the screen yet.
    if (page == curPage_ && imgPage1->visible()) return;
    curPage_ = page;
    showPages();
    sbPages->scrollTo(sbPages->scrollX(), 0);
}

void TfrPreviewForm::updateLabels() {
    lblPage->setCaption(PageText());
    lblZoom->setCaption(ZoomText());
    btnZoom->setCaption(ZoomText());
    btnFirst->setEnabled(curPage_ > 0);
    btnPrior->setEnabled(curPage_ > 0);
    btnNext->setEnabled(curPage_ + 1 < PageCount());
    btnLast->setEnabled(curPage_ + 1 < PageCount());
}

// Redraws the visible pages from scratch at the current zoom. It has to be called after any change
// of page, zoom mode or search result, because the images are plain bitmaps and do not follow
// those fields. It ends in updateLabels, so callers need not refresh the captions.
void TfrPreviewForm::showPages() {
    if (PageCount() == 0) {
        imgPage1->setVisible(false);
        imgPage2->setVisible(false);
        updateLabels();
        return;
    }
    const double k = scale();
    const Rect c = sbPages->clientRect();
    auto render = [&](Image* img, int page, int left) {
        auto picture = std::make_shared<qx::image::Picture>(RenderPageToPicture(prepared_, page, k));
        // The object found last is shown inverted.
        if (page == foundPage_ && foundObject_ >= 0 &&
            foundObject_ < static_cast<int>(prepared_.Pages[size_t(page)].objects.size())) {
            const PreparedObject& o = prepared_.Pages[size_t(page)].objects[size_t(foundObject_)];
            // The object's rectangle is scaled and cut to the bitmap, so an object reaching over
            // the page edge does not lead to pixels outside the picture.
            const int x0 = std::clamp(int(o.x * k), 0, picture->width), x1 = std::clamp(int(std::ceil((o.x + o.w) * k)), 0, picture->width);
            const int y0 = std::clamp(int(o.y * k), 0, picture->height), y1 = std::clamp(int(std::ceil((o.y + o.h) * k)), 0, picture->height);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // Inverts the first three bytes of the pixel. This happens in the fresh bitmap
                    // and not in the report, so the next drawing without a found object shows
                    // normal colours.
                    std::uint8_t* px = picture->pixel(x, y);
                    px[0] = 255 - px[0], px[1] = 255 - px[1], px[2] = 255 - px[2];
                }
        }
        // The size is read before the picture is moved into the image, as the pointer is empty
        // after that.
        const int w = picture->width, h = picture->height;
        img->setBitmap(std::move(picture));
        img->setBounds(left, kMargin, w, h);
        img->setVisible(true);
        return w;
    };
    // On the last page the two-page mode shows a single image, since there is no following page.
    const bool two = zoomMode_ == PreviewZoomMode::TwoPages && curPage_ + 1 < PageCount();
    const int w1 = static_cast<int>(std::ceil(prepared_.Pages[size_t(curPage_)].width * k));
    const int w2 = two ? static_cast<int>(std::ceil(prepared_.Pages[size_t(curPage_) + 1].width * k)) : 0;
    const int total = w1 + (two ? kMargin + w2 : 0);
    // Centres the pages when they are narrower than the area, else starts at the margin. For a
    // client width of 1000 and two pages of 400, total is 810, left is 95, and the second page
    // starts at 95 + 400 + 10 = 505.
    const int left = std::max(kMargin, (c.width - total) / 2);
    render(imgPage1, curPage_, left);
    if (two) render(imgPage2, curPage_ + 1, left + w1 + kMargin);
    else imgPage2->setVisible(false);
    updateLabels();
}

void TfrPreviewForm::resized() {
    Form::resized();
    // The test of imgPage1 covers a resize before the pages' images exist. At a fixed percentage
    // the bitmaps do not depend on the window size, so they are not drawn again.
    if (imgPage1 && zoomMode_ != PreviewZoomMode::Percent) showPages();
}

// x and y are in the scroll box's coordinates, with the child origin included. The position is
// taken back to page units by dividing by the zoom, so it can be compared with the objects' own
// rectangles. The result points into prepared_, or is null between objects and outside the pages;
// page is written only on a hit and may be null.
const PreparedObject* TfrPreviewForm::ObjectAt(int x, int y, int* page) const {
    const Point o = sbPages->childOrigin();
    const double k = scale();
    for (Image* img : {imgPage1, imgPage2}) {
        if (!img->visible()) continue;
        const int ix = x - (img->left() + o.x), iy = y - (img->top() + o.y);
        if (ix < 0 || iy < 0 || ix >= img->width() || iy >= img->height()) continue;
        const int p = img == imgPage1 ? curPage_ : curPage_ + 1;
        const double px = ix / k, py = iy / k;
        const auto& objects = prepared_.Pages[size_t(p)].objects;
        // The topmost object (drawn last) wins.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (px >= it->x && px < it->x + std::max(1.0f, it->w) && py >= it->y && py < it->y + std::max(1.0f, it->h)) {
                if (page) *page = p;
                return &*it;
            }
    }
    return nullptr;
}

// Checks both indices against the current pages and gives null when the pointer has not been over
// an object since the last SetReport.
const PreparedObject* TfrPreviewForm::LastObject() const {
    if (lastObjectPage_ < 0 || lastObjectPage_ >= PageCount()) return nullptr;
    const auto& objects = prepared_.Pages[size_t(lastObjectPage_)].objects;
    return lastObjectIndex_ >= 0 && lastObjectIndex_ < static_cast<int>(objects.size())
               ? &objects[size_t(lastObjectIndex_)]
               : nullptr;
}

// ------------------------------------------------------------------ find

void TfrPreviewForm::ShowFindBar() {
    if (PageCount() == 0) return;
    pnlFind->setVisible(true);
    // Offers the previous search text, but keeps whatever is still typed in the box.
    if (edFind->text().empty()) edFind->setText(findText_);
    edFind->setFocus();
}

bool TfrPreviewForm::Find(const std::string& text) {
    // A new text starts a new search at the current page; the same text again goes on to the next
    // match.
    if (text != findText_) foundPage_ = -1, foundObject_ = -1;
    findText_ = text;
    return FindNext();
}

bool TfrPreviewForm::FindNext() {
    if (findText_.empty() || PageCount() == 0) return false;
    const std::string what = upper(findText_);
    // A first search begins at the top of the current page, a repeated one right behind the last
    // match, even when the user has turned to another page in between. The search runs forward to
    // the last page and does not wrap round.
    int page = foundPage_ < 0 ? curPage_ : foundPage_;
    int from = foundPage_ < 0 ? 0 : foundObject_ + 1;
    for (; page < PageCount(); ++page, from = 0) {
        const auto& objects = prepared_.Pages[size_t(page)].objects;
        for (int i = from; i < static_cast<int>(objects.size()); ++i) {
            const PreparedObject& o = objects[size_t(i)];
            if (o.kind != PreparedKind::Memo && o.kind != PreparedKind::RichText) continue;
            if (upper(o.text).find(what) == std::string::npos) continue;
            // The match must be stored before showPages, which inverts exactly this object. When
            // nothing more is found the fields stay as they were, so the previous match remains
            // marked.
            foundPage_ = page, foundObject_ = i;
            curPage_ = page;
            showPages();
            // Brings the object into view.
            const int y = static_cast<int>(o.y * scale());
            const Rect c = sbPages->clientRect();
            if (y < sbPages->scrollY() || y + kMargin > sbPages->scrollY() + c.height)
                sbPages->scrollTo(sbPages->scrollX(), std::max(0, y - c.height / 3));
            // The view has moved only if the object's top was outside it, and then to a third
            // below the upper edge: at a height of 600, an object at y 1500 scrolls to 1300.
            return true;
        }
    }
    ShowInfo("Текст \"" + findText_ + "\" не найден");
    return false;
}

// ------------------------------------------------------------------ keys

bool TfrPreviewForm::dialogKey(KeyCode key, ShiftState shift) {
    const ShiftState m = shift::keys(shift);
    if (activeControl() == edFind) {
        if (key == vk::Return && m == shift::None) {
            Find(edFind->text());
            return true;
        }
        if (key == vk::Escape && m == shift::None) {
            pnlFind->setVisible(false);
            // Takes the focus away from the hidden box; otherwise the test for edFind would still
            // hold and the scroll keys would stay without effect.
            setActiveControl(nullptr);
            return true;
        }
        return Form::dialogKey(key, shift);
    }
    // The arrows, Enter and Esc belong to the page area.
    switch (key) {
    case vk::Left:
    case vk::Right:
    case vk::Up:
    case vk::Down:
    case vk::Return:
    case vk::Escape: return false;
    default: return Form::dialogKey(key, shift);
    }
}

void TfrPreviewForm::scrollBy(int dx, int dy) { sbPages->scrollTo(sbPages->scrollX() + dx, sbPages->scrollY() + dy); }

// Setting key to 0 marks it as used. F3 is tested before the search box check, so it finds the
// next match from there too, while the other keys are left to the box for editing.
void TfrPreviewForm::FormKeyDown(KeyCode& key, ShiftState shift) {
    const ShiftState m = shift::keys(shift);
    const bool ctrl = m == shift::Ctrl, none = m == shift::None;
    if (key == vk::F3 && none) {
        FindNext();
        key = 0;
        return;
    }
    if (activeControl() == edFind) return;
    bool used = true;
    if (none && key == vk::Up) scrollBy(0, -kSmallStep);
    else if (none && key == vk::Down) scrollBy(0, kSmallStep);
    else if (none && key == vk::Left) scrollBy(-kSmallStep, 0);
    else if (none && key == vk::Right) scrollBy(kSmallStep, 0);
    else if (none && key == vk::Prior) scrollBy(0, -kLargeStep);
    else if (none && key == vk::Next) scrollBy(0, kLargeStep);
    else if (ctrl && key == vk::Prior) PriorPage();
    else if (ctrl && key == vk::Next) NextPage();
    else if (ctrl && key == vk::Home) {
        SetCurPage(0);
        // SetCurPage does nothing when the first page is already shown, so the scroll to the top
        // is done here as well.
        sbPages->scrollTo(0, 0);
    } else if (ctrl && key == vk::End) SetCurPage(PageCount() - 1);
    else if (none && key == vk::Escape) ExitBtnClick();
    else if (ctrl && key == 'O') {
        if (buttons_ & pbLoad) LoadBtnClick();
    } else if (ctrl && key == 'S') {
        if (buttons_ & pbSave) SaveBtnClick();
    } else if (ctrl && key == 'P') {
        // The key follows both the button mask and the enabled state, which is off when there are
        // no pages or no printers.
        if (btnPrint->enabled() && (buttons_ & pbPrint)) PrintBtnClick();
    } else if (ctrl && key == 'F') {
        if (buttons_ & pbFind) ShowFindBar();
    }
    else if (none && key == vk::Space) {
    } else used = false;
    if (used) key = 0;
}

// ------------------------------------------------------------------ print

bool PrintWithDialog(const TfrPreparedReport& prepared, const PrintCommand& command) {
    if (prepared.PageCount() == 0 || !printersExist()) return false;
    PrintSettings s;
    s.Title = command.Title.empty() ? "Отчет" : command.Title;
    s.Copies = std::max(1, command.Copies);
    s.Landscape = command.Landscape;
    s.AsText = command.AsText;
    const bool current = command.CurrentPage >= 0;
    if (current) s.CurrentPage = command.CurrentPage;
    if (command.ShowDialog || current) {
        PrintDialogRequest request;
        request.title = s.Title;
        request.setup.copies = s.Copies;
        request.setup.orientation = s.Landscape ? PageSetup::Orientation::Landscape : PageSetup::Orientation::Portrait;
        // Page numbers in the dialog count from 1, CurrentPage from 0: index 2 is offered as pages
        // 3 to 3.
        if (current) request.fromPage = request.toPage = command.CurrentPage + 1;
        if (!runPrintDialog(request)) return false;
        s.Printer = request.setup.printerName;
        s.Copies = std::max(1, request.setup.copies);
        if (request.fromPage > 0) {
            // The range chosen in the dialog replaces the current page, so CurrentPage is cleared.
            // An end before the start is raised to it: from 5 to 0 becomes "5-5".
            s.CurrentPage = -1;
            s.PageRange = std::to_string(request.fromPage) + "-" + std::to_string(std::max(request.fromPage, request.toPage));
        }
        if (!request.setup.outputFile.empty()) {
            // Nobody chose a printer (an unattended run): the pages become a file.
            std::vector<int> pages = SelectPages(s, prepared.PageCount());
            try {
                if (!pages.empty()) RenderToPdf(prepared, request.setup.outputFile, pages.front(), pages.back());
            } catch (const std::exception& e) {
                ShowError(e.what());
                return false;
            }
            return true;
        }
    }
    try {
        PrintReport(prepared, s);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

// OnAfterPrint runs only after a successful print, not after a cancelled dialog or an error. The
// orientation offered is that of the current page, even when the whole report is printed.
bool TfrPreviewForm::printPages(bool current, bool asText) {
    if (PageCount() == 0) return false;
    PrintCommand c;
    c.Title = title_;
    c.ShowDialog = ShowPrintDialog;
    c.Copies = DefaultCopies;
    c.CurrentPage = current ? curPage_ : -1;
    c.Landscape = prepared_.Pages[size_t(curPage_)].landscape;
    c.AsText = asText;
    if (!PrintWithDialog(prepared_, c)) return false;
    if (OnAfterPrint) OnAfterPrint(prepared_);
    return true;
}

// ------------------------------------------------------------------ page setup

bool PaperSizeMm(const std::string& paper, double& widthMm, double& heightMm) {
    struct Size {
        const char* name;
        double w, h;
    };
    static constexpr Size kSizes[] = {{"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210},
                                      {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};
    for (const Size& z : kSizes)
        if (upper(z.name) == upper(paper)) {
            widthMm = z.w, heightMm = z.h;
            return true;
        }
    return false;
}

void ApplyPageSetup(TfrReport& report, const PageSetup& setup) {
    double w = 0, h = 0;
    const bool known = PaperSizeMm(setup.paper, w, h);
    const bool landscape = setup.orientation == PageSetup::Orientation::Landscape;
    for (int i = 0; i < report.PageCount(); ++i) {
        TfrPage& p = report.Page(i);
        // Pages of other types keep their size and margins.
        if (p.Type != PageType::Report) continue;
        if (known) {
            p.Width = mmToPixels(landscape ? h : w);
            p.Height = mmToPixels(landscape ? w : h);
        } else if (landscape != p.Landscape) {
            std::swap(p.Width, p.Height);
        }
        p.Landscape = landscape;
        p.MarginLeft = mmToPixels(setup.marginLeftMm);
        p.MarginTop = mmToPixels(setup.marginTopMm);
        p.MarginRight = mmToPixels(setup.marginRightMm);
        p.MarginBottom = mmToPixels(setup.marginBottomMm);
    }
}

// Offers the settings of the first report page, then applies the answer to each page of that type.
// The window goes on showing its old copy of the pages if the dialog is cancelled or the
// preparation fails, because SetReport comes last.
bool TfrPreviewForm::PageSetupBtnClick() {
    if (!report_) return false;
    TfrPage* first = nullptr;
    for (int i = 0; i < report_->PageCount() && !first; ++i)
        if (report_->Page(i).Type == PageType::Report) first = &report_->Page(i);
    if (!first) return false;
    PageSetup setup;
    setup.orientation = first->Landscape ? PageSetup::Orientation::Landscape : PageSetup::Orientation::Portrait;
    setup.paper.clear();
    for (const char* paper : {"A4", "A3", "A5", "Letter", "Legal"}) {
        double w = 0, h = 0;
        PaperSizeMm(paper, w, h);
        const double pw = first->Landscape ? h : w, ph = first->Landscape ? w : h;
        // Allows for rounding between millimetres and pixels, so a page less than 2 pixels off
        // still counts as that paper. If none fits, the paper name stays empty and is passed so to
        // the dialog.
        if (std::abs(mmToPixels(pw) - first->Width) < 2 && std::abs(mmToPixels(ph) - first->Height) < 2) setup.paper = paper;
    }
    setup.marginLeftMm = pixelsToMm(first->MarginLeft);
    setup.marginTopMm = pixelsToMm(first->MarginTop);
    setup.marginRightMm = pixelsToMm(first->MarginRight);
    setup.marginBottomMm = pixelsToMm(first->MarginBottom);
    if (!runPageSetupDialog(setup)) return false;
    ApplyPageSetup(*report_, setup);
    try {
        if (!report_->PrepareReport()) return false;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    SetReport(report_->Prepared, title_);
    return true;
}

void TfrPreviewForm::PrintBtnClick() { printPages(false, false); }

void TfrPreviewForm::miPrintCurPageClick() {
    // Moves on after a successful print, so repeating the command prints the report page by page.
    if (printPages(true, false) && curPage_ + 1 < PageCount()) NextPage();
}

void TfrPreviewForm::miPtintAsTextClick() { printPages(false, true); }

// ------------------------------------------------------------------ files

std::string TfrPreviewForm::AskExportFileName(const std::string& kind, const std::string& mask) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Укажите имя файла для экспорта";
    r.filter = kind == "TXT"        ? std::string("Текстовый формат (*.txt)|*.TXT")
               : upper(mask) == "*.XLS" ? std::string("Файл MS Excel (*.xls)|*.XLS")
                                        : "Файл MS Excel (" + mask + ")|" + upper(mask);
    r.filterIndex = 1;
    if (!runFileDialog(r) || r.fileName.empty()) return {};
    std::string name = r.fileName;
    const std::string ext = extensionOfMask(mask);
    if (upper(name).find(upper(ext)) == std::string::npos) name += ext;
    // With the error code version a path that cannot be checked counts as not existing, instead of
    // raising an exception.
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) {
        // Declining keeps the file as it is: nothing is exported. The export
        // replaces the file only when the new one is whole.
        if (!AskQuestion("Внимание!", "Файл уже существует. Переписать?")) return {};
    }
    return name;
}

void TfrPreviewForm::exportWith(const std::string& filterName, const std::string& kind,
                                const std::map<std::string, std::string>& options) {
    TfrExportFilter* filter = FindExportFilter(filterName);
    if (!filter) {
        ShowError("Не найден фильтр экспорта " + filterName);
        return;
    }
    // The window's options hold for this export only; what the person
    // chose in the filter's own dialog stays with the filter.
    std::map<std::string, std::optional<std::string>> saved;
    // An absent option is kept as nullopt and not as an empty text, so restore can erase the key
    // again and the filter falls back to its own default.
    for (const auto& [k, v] : options) {
        auto it = filter->Options.find(k);
        saved[k] = it == filter->Options.end() ? std::nullopt : std::optional<std::string>(it->second);
        filter->Options[k] = v;
    }
    auto restore = [&] {
        for (const auto& [k, v] : saved) {
            if (v) filter->Options[k] = *v;
            else filter->Options.erase(k);
        }
    };
    try {
        // The options have to be in place before this call, as ShowOptions is a method of the
        // filter and works from its state. A false result cancels the export.
        if (!filter->ShowOptions()) {
            restore();
            return;
        }
    } catch (...) {
        restore();
        throw;
    }
    const std::string name = AskExportFileName(kind, filter->FileMask);
    if (!name.empty()) {
        try {
            filter->Export(prepared_, name);
        } catch (const std::exception& e) {
            ShowError(std::string("Ошибка при экспорте:\n") + e.what());
        }
    }
    // Put back after a failed export too, since the error has been caught and shown above.
    restore();
    showPages();
}

void TfrPreviewForm::btnExportToExcel1Click() {
    if (PageCount() == 0) return;
    // The spreadsheet filter of the program when there is one (its dialog
    // first, all pages into one sheet unless the person says otherwise),
    // else the engine's.
    if (FindExportFilter("XLS")) exportWith("XLS", "XLS", {{"ShowDialog", "1"}, {"BreakPage", "0"}});
    else exportWith("XLSX", "XLS", {});
}

void TfrPreviewForm::btnExportToTxt1Click() {
    if (PageCount() == 0) return;
    exportWith("TXT", "TXT", {{"OEM", "0"}, {"Frames", "1"}, {"PageBreaks", "0"}});
}

void TfrPreviewForm::SaveBtnClick() {
    if (PageCount() == 0) return;
    std::vector<TfrExportFilter*> filters;
    // This entry has index 1 in the dialog, so filters[i] has index i + 2. The filter named FRP is
    // left out of the list because the entry already stands for that format.
    std::string filter = "Готовый отчет (*.frp)|*.frp";
    for (TfrExportFilter* f : ExportFilters()) {
        if (upper(f->Name) == "FRP") continue;
        filters.push_back(f);
        filter += "|" + f->Description + " (" + f->FileMask + ")|" + f->FileMask;
    }
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Сохранить отчет";
    r.filter = filter;
    r.filterIndex = 1;
    // No default extension for the dialog: it would give a name typed
    // without one ".frp" whatever type was chosen. The chosen type's own is
    // added below.
    if (!runFileDialog(r) || r.fileName.empty()) return;
    std::string name = r.fileName;
    // A name typed with the extension of an export ("Накладная.pdf") is
    // saved in that format, whichever type the dialog still showed.
    if (!endsWithUpper(name, ".FRP"))
        for (size_t i = 0; i < filters.size(); ++i) {
            const std::string ext = extensionOfMask(filters[i]->FileMask);
            if (!ext.empty() && ext != "." && endsWithUpper(name, upper(ext))) {
                r.filterIndex = int(i) + 2;
                break;
            }
        }
    try {
        // The first entry, and an index beyond the list, mean the prepared report's own format.
        if (r.filterIndex <= 1 || r.filterIndex - 2 >= static_cast<int>(filters.size())) {
            if (!endsWithUpper(name, ".FRP")) name += ".frp";
            prepared_.SaveToFile(name);
        } else {
            TfrExportFilter* f = filters[size_t(r.filterIndex - 2)];
            const std::string ext = extensionOfMask(f->FileMask);
            // Another type never keeps the prepared report's extension.
            if (endsWithUpper(name, ".FRP")) name.resize(name.size() - 4);
            if (!ext.empty() && !endsWithUpper(name, upper(ext))) name += ext;
            f->Export(prepared_, name);
        }
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при экспорте:\n") + e.what());
    }
}

void TfrPreviewForm::LoadBtnClick() {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.title = "Открыть готовый отчет";
    r.filter = "Готовый отчет (*.frp)|*.frp";
    r.filterIndex = 1;
    if (!runFileDialog(r) || r.fileName.empty()) return;
    // Read into a local report first, so a file that cannot be read leaves the window with its
    // present pages.
    TfrPreparedReport loaded;
    try {
        loaded.LoadFromFile(r.fileName);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    // Loaded pages come from no report of ours: no page setup for them.
    SetSourceReport(static_cast<TfrReport*>(nullptr));
    SetReport(loaded, std::filesystem::path(r.fileName).stem().string());
}

// ------------------------------------------------------------------ mail

void TfrPreviewForm::btnSendTo1Click() {
    if (PageCount() == 0) return;
    TReportVariables& vars = ReportVariables();
    // A missing variable reads as an empty text, so the tests below need no separate check for it.
    auto var = [&](const char* name) { return vars.Exists(name) ? Trim(vars.Get(name).asString()) : std::string(); };
    std::vector<TfrExportFilter*> filters;
    for (TfrExportFilter* f : ExportFilters())
        if (upper(f->Name) != "FRP") filters.push_back(f);
    // Entry 0 is the prepared report itself, the others the filters in order.
    int format = filters.empty() ? 0 : 1;
    bool pack = true;
    // The variables choose the format without a dialog. The first loop accepts any mask containing
    // the wanted text, with the last such filter winning; the second looks for an exact extension
    // and overrides it. With "XLS" wanted and both "*.XLSX" and "*.XLS" present, the latter is
    // taken. With no match the default format stays.
    if (upper(var("MAIL_SHOWEXPORTDIALOG")) == "NO") {
        const std::string want = upper(var("MAIL_EXPORTTO"));
        format = filters.empty() ? 0 : 1;
        for (size_t i = 0; i < filters.size(); ++i)
            if (!want.empty() && upper(filters[i]->FileMask).find(want) != std::string::npos) format = int(i) + 1;
        // A filter of exactly that extension ("XLS" is no "*.XLSX") comes first.
        for (size_t i = filters.size(); i-- > 0;) {
            const std::string mask = upper(filters[i]->FileMask);
            if (!want.empty() && (mask == want || mask == "*." + want || mask == "*" + want)) format = int(i) + 1;
        }
        // Unattended mail goes as the chosen format itself.
        pack = false;
    } else {
        auto* dlg = app().createForm<Form>("frmMailTo");
        dlg->setCaption("Параметры экспорта");
        dlg->setBounds(0, 0, 360, 320);
        dlg->setPosition(FormPosition::ScreenCenter);
        auto* lbFormats = dlg->add<ListBox>("lbFormats");
        lbFormats->setBounds(8, 8, 336, 220);
        std::vector<std::string> items{"Готовый отчет (*.frp)"};
        for (TfrExportFilter* f : filters) items.push_back(f->Description);
        lbFormats->setItems(items);
        lbFormats->setItemIndex(format);
        auto* chbPack = dlg->add<CheckBox>("chbPack");
        chbPack->setCaption("Упаковать файл архиватором");
        chbPack->setBounds(8, 234, 336, 20);
        chbPack->setChecked(true);
        auto* ok = dlg->add<Button>("btnOk");
        ok->setCaption("OK");
        ok->setBounds(176, 260, 80, 26);
        ok->setModalResult(mr::Ok);
        ok->setDefault(true);
        auto* cancel = dlg->add<Button>("btnCancel");
        cancel->setCaption("Отмена");
        cancel->setBounds(264, 260, 80, 26);
        cancel->setModalResult(mr::Cancel);
        cancel->setCancel(true);
        ModalResult result = mr::Cancel;
        try {
            result = dlg->showModal();
        } catch (...) {
            // The dialog is freed on this path too before the error goes on.
            dlg->free();
            throw;
        }
        // The choices are read before the dialog is freed, as the list and the check box go with
        // it.
        format = lbFormats->itemIndex();
        pack = chbPack->checked();
        dlg->free();
        if (result != mr::Ok || format < 0) return;
    }
    std::string name = var("MAIL_FILENAME");
    if (name.empty()) name = title_;
    std::string clean;
    for (char c : name)
        if (c != ':') clean += c == '.' ? ' ' : c;
    name = Trim(clean);
    if (name.empty()) name = NowFileStamp();
    // The name never leaves the temporary folder.
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    std::string folder = var("TEMPDIR");
    // The program's TEMPDIR is used only if it is an existing folder, else the system's temporary
    // folder.
    if (folder.empty() || !std::filesystem::is_directory(folder)) folder = qx::os::tempFolder();
    TfrExportFilter* filter = format > 0 ? filters[size_t(format - 1)] : FindExportFilter("FRP");
    const std::string ext = format > 0 ? extensionOfMask(filter->FileMask) : ".frp";
    const std::string file = (std::filesystem::path(folder) / (name + ext)).string();
    // Mail goes without the filter's dialog, in one sheet, and nothing is
    // opened on the sender's screen.
    std::map<std::string, std::string> keep;
    if (format > 0) {
        // The whole option set is copied and put back after the export, so these settings do not
        // show up in the user's next export with the same filter.
        keep = filter->Options;
        for (const char* k : {"ShowDialog", "BreakPage", "OpenAfterExport"}) filter->Options[k] = "0";
    }
    try {
        if (format > 0) filter->Export(prepared_, file);
        else prepared_.SaveToFile(file);
    } catch (const std::exception& e) {
        if (format > 0) filter->Options = keep;
        ShowWarning(std::string("Ошибка при экспорте:\n") + e.what());
        return;
    }
    if (format > 0) filter->Options = keep;
    // MAIL_ADDRESS is the recipient; without one the person addresses the
    // message. The send tells its own failure.
    SendFileByMail(var("MAIL_ADDRESS"), file, pack ? "PACK" : "");
    // Errors while removing are ignored through ec, so a file left behind does not interrupt the
    // user.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (pack) std::filesystem::remove(std::filesystem::path(folder) / (name + ".zip"), ec);
}

// ------------------------------------------------------------------ copy, close

void TfrPreviewForm::miCopyClipboardClick() {
    const PreparedObject* o = LastObject();
    if (!o) return;
    std::string plain, markup;
    bool newReport = false;
    std::stringstream in(o->text);
    // Lines beginning with "<" are collected apart from the visible text, and line breaks are not
    // kept. A text with a line starting "<NEWREPORT=", in any case, is copied without its markup.
    // For other objects the markup follows the text: "Итого" and "<a>" give "Итого<a>".
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '<') markup += line;
        else plain += line;
        if (upper(Trim(line)).rfind("<NEWREPORT=", 0) == 0) newReport = true;
    }
    app().setClipboardText(newReport ? plain : plain + markup);
}

void TfrPreviewForm::ExitBtnClick() {
    // A modal window returns its result and is released by the function that showed it; any other
    // one closes and is freed through doClose.
    if (isModal()) setModalResult(mr::Ok);
    else close();
}

void TfrPreviewForm::doClose(CloseAction& action) {
    // Nobody waits for a window that is not modal, so it frees itself. For a modal one the action
    // is left alone, because the caller still uses the form after showModal.
    if (!isModal()) action = CloseAction::Free;
    Form::doClose(action);
    if (CloseHandler()) {
        // What the program does after a preview never keeps it open.
        try {
            CloseHandler()(*this);
        } catch (...) {
            LogSwallowedError("TfrPreviewForm.FormClose");
        }
    }
}

// ------------------------------------------------------------------ showing

TfrPreviewForm* ShowPreparedReport(const TfrPreparedReport& prepared, const std::string& title, bool modal) {
    auto* form = app().createForm<TfrPreviewForm>();
    form->SetReport(prepared, title);
    if (!modal) {
        form->show();
        return form;
    }
    form->showModal();
    form->release();
    return nullptr;
}

// A single function for the whole program, empty until one is assigned.
ListReportPreviewer& ListReportPreview() {
    static ListReportPreviewer previewer;
    return previewer;
}

namespace {
// The report's own choices for its window.
void takeReportOptions(TfrPreviewForm& form, const TfrReport& report,
                       std::function<void(const TfrPreparedReport&)> afterPrint) {
    form.SetButtons(report.PreviewButtons);
    // Zero or less means that the report has no wish, and the remembered zoom applies.
    if (report.InitialZoom > 0) {
        // The report's own zoom is not a choice of the person: the one
        // remembered for the next window stays.
        const PreviewZoom last = LastPreviewZoom();
        form.SetZoomMode(static_cast<PreviewZoomMode>(report.InitialZoom));
        LastPreviewZoom() = last;
    }
    form.OnAfterPrint = std::move(afterPrint);
}
} // namespace

// The report belongs to the caller. A window that is not modal outlives this call and perhaps the
// report too, so it is not given the source and offers no page setup. False means that the
// preparation did not succeed and no window was opened.
bool ShowReport(TfrReport& report, bool modal, std::function<void(const TfrPreparedReport&)> afterPrint) {
    if (!report.PrepareReport()) return false;
    auto* form = app().createForm<TfrPreviewForm>();
    form->SetReport(report.Prepared, report.Title);
    takeReportOptions(*form, report, std::move(afterPrint));
    if (!modal) {
        form->show();
        return true;
    }
    form->SetSourceReport(&report);
    form->showModal();
    form->release();
    return true;
}

bool ShowReport(std::unique_ptr<TfrReport> report, bool modal,
                std::function<void(const TfrPreparedReport&)> afterPrint) {
    if (!report->PrepareReport()) return false;
    auto* form = app().createForm<TfrPreviewForm>();
    form->SetReport(report->Prepared, report->Title);
    takeReportOptions(*form, *report, std::move(afterPrint));
    // The move comes after the last use of report in this function, which is null from here on. As
    // the window now owns the report, page setup works in windows that are not modal as well.
    form->SetSourceReport(std::move(report));
    if (!modal) {
        form->show();
        return true;
    }
    form->showModal();
    form->release();
    return true;
}

} // namespace qx::report
