/*
 * Builds the report template designer window and joins its controls to a ReportDesignerModel,
 * which holds the edits, the selection and the undo steps. Input goes to the model, whose
 * OnChanged calls Refresh to fill the controls again from it. The flag refreshing_ keeps handlers
 * from taking those fills for user input. Script text lives in the memo until TakeScriptText hands
 * it over, so CheckScripts, ShowScript and ShowDesign call that first. Saving over the report's
 * own file first compares it with fileBytes_. DesignReportWindow runs the window and frees it.
 */
#include "reports/ReportDesigner.h"

#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/report/ReportDesignerModel.h"
#include "core/report/ReportDataTree.h"
#include "core/report/ReportRender.h"
#include "core/report/ReportScriptPage.h"
#include "reports/ReportExpressionEditor.h"
#include "reports/ReportHighlightEditor.h"
#include "reports/ReportVariablesEditor.h"
#include "trade/core/Shop.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/SourceFormatter.h"
#include "platform/image/Picture.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/TreeView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

using namespace qx::ui;
using namespace qx::report;

namespace fs = std::filesystem;

namespace {

constexpr char kTemplateFilter[] = "Шаблоны отчетов (*.frf)|*.frf;*.fr3|Все файлы|*.*";
// The claims of templates being saved, by their file.
constexpr const char* kTemplateClaims = "REPORT_TEMPLATE";

// Turns the model's decimal colour text into what the inspector shows: "255" gives "#0000FF", and
// kNoColor gives "none". The low 24 bits are printed as one number, so the digits follow the
// layout of Color, and colorFrom reads them back the same way. An empty text stays empty.
std::string colorText(const std::string& value) {
    if (value.empty()) return {};
    const long long c = std::atoll(value.c_str());
    // Tested before the mask below, so that bits above the lower 24 still count in the comparison.
    if (static_cast<Color>(c) == kNoColor) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

// "#RRGGBB", "none" or a decimal number; false for anything else.
bool colorFrom(const std::string& text, Color& out) {
    std::string t = text;
    // Blanks are taken out wherever they stand, so "# 00 FF 00" reads as "#00FF00".
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    if (t == "none" || t == "нет") {
        out = kNoColor;
        return true;
    }
    if (t.size() == 7 && t[0] == '#') {
        char* end = nullptr;
        const unsigned long v = std::strtoul(t.c_str() + 1, &end, 16);
        // strtoul stops at the first character it cannot read: "#12G456" leaves end on the G, and
        // the text is refused with `out` unchanged.
        if (*end) return false;
        out = static_cast<Color>(v);
        return true;
    }
    // Digits alone pass from here, so a sign or a half-typed "#12" is refused. inspectorEdited
    // relies on that to wait while a colour is being typed.
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return false;
    out = static_cast<Color>(std::strtoul(t.c_str(), nullptr, 10));
    return true;
}

// The inspector's row of a property: its kind and its choices.
class InspectorRow : public PropertyGridRow {
public:
    // A copy of the model's description, so the edit handlers know the flags, the choices and
    // whether an editor exists without asking for the property list again.
    TfrPropertyInfo Info;
};

// Page units to screen pixels, rounded to the nearest: 10.5 at zoom 1.5 is 15.75 and gives 16. The
// mouse handlers go the other way by dividing by Zoom.
int pagePixels(double v, double zoom) { return static_cast<int>(std::lround(v * zoom)); }

// The scales the designer offers, in per cent.
constexpr int kDesignerZooms[] = {50, 75, 100, 150, 200};
// Where the page lies in its scroll box: the rulers take the room above and left of it.
constexpr int kDesignerPageAt = 8 + static_cast<int>(ReportDesignerModel::RulerSize) + 2;

} // namespace

// Names the keys the page asks for itself; its OnKeyDown then hands them to the model. The shift
// state plays no part, so Shift+Delete and Ctrl+Insert are claimed like the bare keys.
bool TfrDesignPage::wantsKey(KeyCode key, ShiftState shift) const {
    (void)shift;
    return key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down || key == vk::Delete ||
           key == vk::Escape || key == vk::Insert;
}

// ------------------------------------------------------------------ the window

TfrmReportDesigner::TfrmReportDesigner(Component* owner, TfrReport& report) : Form(owner), report_(report) {
    // The model works on the caller's report by reference, so the report has to outlive this
    // window. DesignReportWindow sees to that by freeing the window before it returns.
    model_ = std::make_unique<ReportDesignerModel>(report_);
    // The file as it was at opening. mayWriteOwnFile compares the disk with these bytes before a
    // save, which is how a change made elsewhere in the meantime is noticed.
    fileBytes_ = ReadWholeFile(report_.FileName);
    setClientSize(1000, 700);
    setKeyPreview(false);

    sbStatus = add<StatusBar>("sbStatus");
    sbStatus->setAlign(Align::Bottom);
    sbStatus->addPanel("", 200);
    sbStatus->addPanel("", 200);
    sbStatus->addPanel("", 400);

    tbPalette = add<ToolBar>("tbPalette");
    tbPalette->setAlign(Align::Top);
    tbPalette->setShowCaptions(true);
    tbPalette->setButtonSize(76, 24);
    // The kinds of objects take as many rows as they need.
    tbPalette->setWrapable(true);

    auto* right = add<Panel>("pnlInspector");
    right->setAlign(Align::Right);
    right->setWidth(300);
    right->setCaption("");
    tvObjects = right->add<TreeView>("tvObjects");
    tvObjects->setAlign(Align::Top);
    tvObjects->setHeight(220);
    tvObjects->OnSelect = [this](Component*, TreeNode* node) {
        // fillTree sets the selected node itself with refreshing_ up; without this test a refresh
        // would send that selection back to the model.
        if (refreshing_ || !node) return;
        // "<page>|<object name>"; a page's own node names no object.
        const std::string data = node->data().toString();
        // "1|Memo3" gives page 1 and the name Memo3, as atoi below stops at the bar.
        const size_t bar = data.find('|');
        const std::string name = bar == std::string::npos ? std::string() : data.substr(bar + 1);
        // The page goes first, because the name is looked up on the model's current page. node is
        // not used from here on, since a refresh on the way clears the tree.
        model_->SetCurrentPage(std::atoi(data.c_str()));
        TfrView* v = name.empty() ? nullptr : model_->Page()->FindObject(name);
        model_->Select(v);
    };
    auto* split = right->add<Splitter>("splInspector");
    split->setAlign(Align::Top);
    // A splitter is made upright; lying between the tree and the grid it is a thin bar.
    split->setHeight(4);
    btnEditor = right->add<Button>("btnEditor");
    btnEditor->setAlign(Align::Bottom);
    btnEditor->setHeight(26);
    btnEditor->setCaption("Редактор свойства...");
    btnEditor->OnClick = [this](Component*) {
        if (PropertyGridRow* row = pgInspector->focusedRow()) model_->RunPropertyEditor(row->name);
    };
    pgInspector = right->add<PropertyGrid>("pgInspector");
    pgInspector->setAlign(Align::Client);
    pgInspector->setRowHeaderWidth(130);
    pgInspector->OnEdited = [this](Component*, PropertyGridRow* row, int) { inspectorEdited(row); };
    pgInspector->OnFocusedRowChanged = [this](Component*, PropertyGridRow* row) {
        auto* r = dynamic_cast<InspectorRow*>(row);
        // On just for a property that brings an editor of its own. fillInspector sets the same
        // state once the rows are filled, as the focused row may be a new one by then.
        btnEditor->setEnabled(r && r->Info.Editor);
    };

    buildDataTree();

    pcPages = add<PageControl>("pcPages");
    pcPages->setAlign(Align::Top);
    pcPages->setHeight(26);
    pcPages->OnChange = [this](Component*) {
        if (refreshing_) return;
        // The tabs follow the report's pages, with the script tab after them: with two pages,
        // indexes 0 and 1 are pages and 2 is the script.
        if (pcPages->activePageIndex() >= report_.PageCount()) {
            ShowScript(scriptObject_);
            return;
        }
        ShowDesign();
        model_->SetCurrentPage(pcPages->activePageIndex());
    };

    sbPage = add<ScrollBox>("sbPage");
    sbPage->setAlign(Align::Client);
    sbPage->setColor(color::Gray);
    imgRulerTop = sbPage->add<Image>("imgRulerTop");
    imgRulerLeft = sbPage->add<Image>("imgRulerLeft");
    imgPage = sbPage->add<TfrDesignPage>("imgPage");
    imgPage->setBounds(kDesignerPageAt, kDesignerPageAt, 100, 100);
    imgPage->OnMouseDown = [this](Component*, MouseButton b, ShiftState s, int x, int y) { pageMouseDown(b, s, x, y); };
    // Mouse positions come in zoomed pixels and the model works in page units: at zoom 2, pixel
    // 300 is 150 on the page. Moves are passed on whether or not a button is down.
    imgPage->OnMouseMove = [this](Component*, ShiftState, int x, int y) { model_->MouseMove(x / Zoom, y / Zoom); };
    imgPage->OnMouseUp = [this](Component*, MouseButton b, ShiftState, int x, int y) {
        if (b == MouseButton::Left) model_->MouseUp(x / Zoom, y / Zoom);
    };
    imgPage->OnDblClick = [this](Component*) {
        auto sel = model_->Selection();
        // With several objects selected a double click has no single target and does nothing.
        if (sel.size() == 1) model_->EditObject(*sel.front());
    };
    imgPage->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // A key the model used is set to 0, so that nothing after this handler acts on it; other
        // keys pass on.
        if (model_->KeyDown(key, shift)) key = 0;
    };
    // Fields of the data tree are dropped on the page.
    // So are the palette's kinds: a kind dragged from its button is placed where it is let go.
    imgPage->OnDragOver = [this](Component*, DragObject& drag, int, int, DragState, bool& accept) {
        // The test here has to accept the same two sources that OnDragDrop handles, or the cursor
        // would promise a drop that does nothing.
        std::string dataset, field;
        const TreeNode* node = TreeView::draggedNode(drag);
        accept = (node && DataTreeFieldOf(*node, dataset, field)) || !paletteKindOf(drag).empty();
    };
    imgPage->OnDragDrop = [this](Component*, DragObject& drag, int x, int y) {
        std::string dataset, field;
        if (const TreeNode* node = TreeView::draggedNode(drag); node && DataTreeFieldOf(*node, dataset, field))
            dropField(dataset, field, x, y);
        else if (const std::string kind = paletteKindOf(drag); !kind.empty())
            dropPaletteKind(kind, x, y);
    };
    buildScriptPage();

    // Refresh touches the menu items, the zoom box and the page pictures, so the controls are
    // built before OnChanged is joined and before the first Refresh at the end of the constructor.
    buildMenus();
    model_->OnChanged = [this] { Refresh(); };
    // The designer object asks for a band kind through this hook. ChooseBandKind leaves the choice
    // in NextBandType, from where it is handed on; a cancelled box returns false with `chosen`
    // untouched.
    model_->Designer().ChooseBandKind = [this](BandType& chosen) {
        if (!ChooseBandKind()) return false;
        chosen = model_->NextBandType;
        return true;
    };
    // The model knows the object and ShowScript wants a name, so the owner is found by the
    // object's address. An object that owns no script matches nothing, and the window stays as it
    // is.
    model_->OnEditEvent = [this](TfrObject& object, int line) {
        for (const ScriptOwner& o : ScriptOwners(report_))
            if (o.Object == &object) ShowScript(o.Name, line, 3);
    };
    // Conditions and memo texts are edited with the data tree beside them
    // and checked before they are taken.
    if (!ExpressionEditor()) ExpressionEditor() = EditReportExpression;
    // Set just when empty, like the hooks around it, so an editor put there earlier stays in use.
    if (!FrameEditor()) FrameEditor() = EditReportFrame;
    if (!HighlightEditor()) HighlightEditor() = EditReportHighlight;
    // The memo of an object is edited in a window of its own (a double
    // click), unless its kind brought an editor of its own.
    if (!ObjectScriptEditor()) {
        // Captures nothing, so it can stay set after this window is gone. The text is edited in a
        // copy, and a cancelled editor returns ahead of BeforeChange, so no change is begun for
        // it.
        ObjectScriptEditor() = [](TfrDesigner& designer, TfrView& object) {
            std::string text = object.MemoText();
            if (!EditReportExpression(designer.Report, text, true, "Текст объекта " + object.Name)) return;
            designer.BeforeChange();
            object.SetMemoText(text);
            designer.AfterChange();
        };
    }
    Refresh();
}

TfrmReportDesigner::~TfrmReportDesigner() = default;

// Fills the main menu and also puts the grid step and zoom controls on tbPalette, so that toolbar
// has to exist by now. Most commands go to methods of the model; the grid switches, the grid step
// and the zoom set plain values and therefore call Refresh themselves.
void TfrmReportDesigner::buildMenus() {
    mmMain = make<MainMenu>("mmMain");
    setMenu(mmMain);
    MenuItem* file = mmMain->add("Файл");
    miNew = file->add("Новый отчет", makeShortCut('N', shift::Ctrl), [this](Component*) { model_->NewReport(); });
    miOpen = file->add("Открыть...", makeShortCut('O', shift::Ctrl), [this](Component*) { OpenFile(); });
    miSave = file->add("Сохранить", makeShortCut('S', shift::Ctrl), [this](Component*) { Save(); });
    miSaveAs = file->add("Сохранить как...", 0, [this](Component*) { SaveAs(); });
    file->addSeparator();
    miNewPage = file->add("Новая страница", 0, [this](Component*) { model_->AddPage(PageType::Report); });
    miNewDialog = file->add("Новая диалоговая форма", 0, [this](Component*) { model_->AddPage(PageType::Dialog); });
    miDeletePage = file->add("Удалить страницу", 0, [this](Component*) { model_->DeletePage(model_->CurrentPage()); });
    // The neighbour's index is not checked here. Refresh greys this item on the first page and its
    // counterpart on the last, which keeps the target within the report's pages.
    miPageLeft = file->add("Переместить страницу влево", 0,
                           [this](Component*) { model_->MovePage(model_->CurrentPage(), model_->CurrentPage() - 1); });
    miPageRight = file->add("Переместить страницу вправо", 0,
                            [this](Component*) { model_->MovePage(model_->CurrentPage(), model_->CurrentPage() + 1); });
    miPageSetup = file->add("Параметры страницы...", 0, [this](Component*) { EditPageSettings(); });
    miVariables = file->add("Переменные отчета...", 0, [this](Component*) { EditVariables(); });
    file->addSeparator();
    miPreview = file->add("Предварительный просмотр", makeShortCut(vk::F4, shift::None), [this](Component*) { Preview(); });
    file->addSeparator();
    miExit = file->add("Выход", 0, [this](Component*) { close(); });

    MenuItem* edit = mmMain->add("Правка");
    miUndo = edit->add("Отменить", makeShortCut('Z', shift::Ctrl), [this](Component*) { model_->Undo(); });
    miRedo = edit->add("Повторить", makeShortCut('Y', shift::Ctrl), [this](Component*) { model_->Redo(); });
    edit->addSeparator();
    // Clipboard keys belong to the control with the focus (the inspector
    // copies text); the page takes them itself.
    miCut = edit->add("Вырезать", 0, [this](Component*) { model_->Cut(); });
    miCopy = edit->add("Копировать", 0, [this](Component*) { model_->Copy(); });
    miPaste = edit->add("Вставить", 0, [this](Component*) { model_->Paste(); });
    miDelete = edit->add("Удалить", 0, [this](Component*) { model_->DeleteSelection(); });
    miSelectAll = edit->add("Выделить все", 0, [this](Component*) { model_->SelectAll(); });
    edit->addSeparator();
    miToFront = edit->add("На передний план", 0, [this](Component*) { model_->BringToFront(); });
    miToBack = edit->add("На задний план", 0, [this](Component*) { model_->SendToBack(); });

    miAlign = mmMain->add("Выравнивание");
    for (auto [caption, how] : {std::pair{"По левому краю", GroupAlign::Lefts},
                                std::pair{"По центру горизонтально", GroupAlign::HorizontalCenters},
                                std::pair{"По правому краю", GroupAlign::Rights},
                                std::pair{"По верхнему краю", GroupAlign::Tops},
                                std::pair{"По центру вертикально", GroupAlign::VerticalCenters},
                                std::pair{"По нижнему краю", GroupAlign::Bottoms},
                                std::pair{"Равные промежутки по горизонтали", GroupAlign::SpaceAcross},
                                std::pair{"Равные промежутки по вертикали", GroupAlign::SpaceDown},
                                std::pair{"Одинаковая ширина", GroupAlign::SameWidth},
                                std::pair{"Одинаковая высота", GroupAlign::SameHeight}}) {
        // A plain copy for the lambda, since structured bindings cannot be captured by name before
        // C++20.
        const GroupAlign a = how;
        miAlign->add(caption, 0, [this, a](Component*) { model_->AlignSelection(a); });
    }

    MenuItem* view = mmMain->add("Вид");
    miShowGrid = view->add("Показывать сетку", 0, [this](Component*) {
        model_->ShowGrid = !model_->ShowGrid;
        Refresh();
    });
    miSnap = view->add("Привязка к сетке", 0, [this](Component*) {
        model_->SnapToGrid = !model_->SnapToGrid;
        Refresh();
    });
    miZoom = view->add("Масштаб");
    for (int percent : kDesignerZooms)
        miZoom->add(std::to_string(percent) + "%", 0, [this, percent](Component*) { SetZoom(percent / 100.0); });

    // Tools that object kinds and importers registered, each one undo step
    // on the current page.
    miTools = mmMain->add("Инструменты");
    for (const TfrTool& tool : frTools()) {
        // The caption is kept instead of a reference to the tool and looked up again at the click,
        // so a tool list that changed in the meantime leaves nothing dangling. Captions have to be
        // distinct for this: of two equal ones the first runs.
        const std::string caption = tool.Caption;
        miTools->add(tool.CaptionText(), 0, [this, caption](Component*) {
            for (const TfrTool& t : frTools())
                if (t.Caption == caption) {
                    model_->RunTool(t);
                    return;
                }
        });
    }
    miTools->setVisible(!frTools().empty());

    edGridStep = tbPalette->add<SpinEdit>("edGridStep");
    edGridStep->setWidth(48);
    edGridStep->setRange(1, 64);
    edGridStep->setValue(static_cast<int64_t>(model_->GridStep));
    edGridStep->setHint("Шаг сетки");
    edGridStep->OnChange = [this](Component*) {
        // Refresh writes GridStep back into this box, and the guard keeps that from coming back as
        // an edit.
        if (refreshing_) return;
        model_->GridStep = static_cast<double>(std::max<int64_t>(1, edGridStep->value()));
        Refresh();
    };

    cmbZoom = tbPalette->add<ComboBox>("cmbZoom");
    cmbZoom->setStyle(ComboBox::Style::DropDownList);
    cmbZoom->setWidth(64);
    cmbZoom->setHint("Масштаб");
    std::vector<std::string> zooms;
    for (int percent : kDesignerZooms) zooms.push_back(std::to_string(percent) + "%");
    cmbZoom->setItems(zooms);
    cmbZoom->OnChange = [this](Component*) {
        const int i = cmbZoom->itemIndex();
        // The index is -1 when the zoom is not one of the listed scales, because Refresh then
        // clears the choice.
        if (refreshing_ || i < 0 || i >= static_cast<int>(std::size(kDesignerZooms))) return;
        SetZoom(kDesignerZooms[i] / 100.0);
    };
}

// Takes a factor, not per cent: 1.5 is 150 %. The range of 0.25 to 4 is wider than the 50 to 200 %
// on offer, so a caller may pass a value of its own, and it keeps Zoom above zero, by which the
// mouse handlers divide.
void TfrmReportDesigner::SetZoom(double zoom) {
    Zoom = std::clamp(zoom, 0.25, 4.0);
    Refresh();
}

namespace {

// Looks the class name up in a fixed table, exact in case, which is built at the first call. A
// kind that is not listed loses a leading "Tfr" or "Tcs", so TfrGauge would read Gauge; a name
// with neither is shown as it is.
std::string PaletteCaption(const std::string& ClassName) {
    // The kinds of objects by the names a person knows them by.
    static const std::map<std::string, std::string> names = {
        {"TfrBandView", "Бэнд"},
        {"TfrMemoView", "Текст"},
        {"TfrPictureView", "Рисунок"},
        {"TfrLineView", "Линия"},
        {"TfrShapeView", "Фигура"},
        {"TfrBarCodeView", "Штрихкод"},
        {"TfrCheckBoxView", "Флажок"},
        {"TfrRichView", "Форматированный текст"},
        {"TfrLabelControl", "Надпись"},
        {"TfrEditControl", "Поле ввода"},
        {"TfrMemoControl", "Многострочное поле"},
        {"TfrButtonControl", "Кнопка"},
        {"TfrCheckBoxControl", "Флажок"},
        {"TfrRadioButtonControl", "Переключатель"},
        {"TfrListBoxControl", "Список"},
        {"TfrComboBoxControl", "Выпадающий список"},
        {"TfrDateEditControl", "Дата"},
        {"TfrDateTimeControl", "Дата и время"},
        {"TcsfrBevel", "Рамка"},
        {"TfrEditNumber", "Число"},
        {"TfrExcel", "Книга Excel"},
        {"TcsExcelExportwGroup", "Экспорт в Excel с группировкой"},
        {"TfrBDETable", "Таблица"},
        {"TfrBDEQuery", "Запрос"},
        {"TfrDBLookupControl", "Список из таблицы"},
        {"TfrBDEQueryCache", "Запрос с изменениями"},
        {"TfrBDBGrid", "Таблица данных"},
        {"TfrCsPanelCode", "Выбор по коду"},
        {"TfrCsPanelFewCode", "Выбор нескольких записей"},
        {"TfrPanelCode", "Выбор по коду (старый)"},
        {"TfrPanelCode2", "Выбор по коду 2"},
        {"TcsfrStringList", "Список строк"},
        {"TcsFrStringList2", "Список строк 2"},
        {"TcsFr_Document", "Документ"},
        {"TcsFrPrModule", "Модуль процедур"},
        {"TfrcsPictureView", "Рисунок (автоформат)"},
        {"TfrCsMimeMemo", "MIME кодировка"},
        {"TfrFillRectView", "Закрашенный прямоугольник"},
        {"TfrDBXQuery", "Запрос к базе"},
        {"TfrDBXQueryCache", "Запрос к базе с изменениями"},
        {"TfrDesCube", "Куб"},
    };
    if (auto it = names.find(ClassName); it != names.end()) return it->second;
    // A kind registered later: its class name without the engine's prefix.
    std::string caption = ClassName;
    for (const char* cut : {"Tfr", "Tcs"})
        if (caption.rfind(cut, 0) == 0) caption = caption.substr(3);
    return caption;
}

} // namespace

// The key joins the page kind with the class names, such as "1|TfrLabelControl|TfrEditControl" for
// a dialog page, and the buttons are made again just when it differs. The chosen tool is not part
// of the key, so choosing one changes the pressed look and does not free the button whose handler
// is running.
void TfrmReportDesigner::buildPalette() {
    std::string key = std::to_string(model_->CurrentPage() < report_.PageCount() &&
                                     report_.Page(model_->CurrentPage()).Type == PageType::Dialog);
    const auto items = model_->Palette();
    for (const PaletteItem& i : items) key += "|" + i.ClassName;
    if (key != paletteFor_) {
        paletteFor_ = key;
        for (ToolButton* b : PaletteButtons) b->free();
        PaletteButtons.clear();
        if (btnPointer) btnPointer->free();
        btnPointer = tbPalette->addButton("btnPointer", "Указатель");
        btnPointer->setStyle(ToolButton::Style::Check);
        btnPointer->OnClick = [this](Component*) { model_->ChooseTool({}); };
        for (size_t n = 0; n < items.size(); ++n) {
            const PaletteItem& item = items[n];
            ToolButton* b = tbPalette->addButton("btnPalette" + std::to_string(n), PaletteCaption(item.ClassName));
            b->setStyle(ToolButton::Style::Check);
            b->setHint(item.Hint);
            b->setShowHint(true);
            b->setTag(static_cast<int64_t>(n));
            // An automatic drag makes the button itself the drag's source, which is what
            // paletteKindOf looks for.
            b->setDragMode(DragMode::Automatic);
            // Copied, because items is a local of this call and the handler runs long after it.
            const std::string cls = item.ClassName;
            b->OnClick = [this, cls](Component*) {
                // The band tool asks which band first.
                if (cls == "TfrBandView" && !ChooseBandKind()) {
                    model_->ChooseTool({});
                    return;
                }
                model_->ChooseTool(cls);
            };
            PaletteButtons.push_back(b);
        }
    }
    // An empty tool name stands for the pointer. The pressed state is set on each call, also when
    // the buttons stay, so a button comes up again once the model has dropped its tool.
    btnPointer->setDown(model_->Tool().empty());
    for (size_t n = 0; n < PaletteButtons.size() && n < items.size(); ++n)
        PaletteButtons[n]->setDown(items[n].ClassName == model_->Tool());
}

// Adds or frees tabs at the end until there is one for each page plus one, then names them anew. A
// tab can change its part on the way: going from two pages to three, the tab at index 2 turns from
// "Код" into "Страница 3" and the new one behind it becomes the script tab.
void TfrmReportDesigner::fillTabs() {
    const int n = report_.PageCount() + 1;  // the script page last
    auto pages = pcPages->pages();
    while (static_cast<int>(pages.size()) > n) {
        pages.back()->free();
        pages.pop_back();
    }
    while (static_cast<int>(pages.size()) < n) pages.push_back(pcPages->addPage("tsPage" + std::to_string(pages.size() + 1), ""));
    pages.back()->setCaption("Код");
    for (int i = 0; i + 1 < n; ++i) {
        const TfrPage& p = report_.Page(i);
        const std::string caption = p.Type == PageType::Dialog ? "Диалог " + std::to_string(i + 1) : "Страница " + std::to_string(i + 1);
        pages[static_cast<size_t>(i)]->setCaption(caption);
    }
    const int active = scriptShown_ ? n - 1 : model_->CurrentPage();
    // Refresh calls this with refreshing_ up, so the change of tab made here is not taken for a
    // click by OnChange.
    if (pcPages->activePageIndex() != active) pcPages->setActivePageIndex(active);
}

void TfrmReportDesigner::buildDataTree() {
    pnlData = add<Panel>("pnlData");
    pnlData->setAlign(Align::Left);
    pnlData->setWidth(220);
    pnlData->setCaption("");
    tvData = pnlData->add<TreeView>("tvData");
    tvData->setAlign(Align::Client);
    // This is what starts the drags that imgPage accepts; the tree itself stays empty until
    // fillDataTree runs.
    tvData->setDragMode(DragMode::Automatic);
    tvData->setHint("Перетащите поле на полосу отчета");
}

// Builds the script side of the window, hidden at first. pnlCode and sbPage both take the client
// area, so one has to be hidden while the other shows; ShowScript and ShowDesign swap them.
void TfrmReportDesigner::buildScriptPage() {
    pnlCode = add<Panel>("pnlCode");
    pnlCode->setAlign(Align::Client);
    pnlCode->setCaption("");
    pnlCode->setVisible(false);
    auto* bar = pnlCode->add<Panel>("pnlScriptBar");
    bar->setAlign(Align::Top);
    bar->setHeight(30);
    bar->setCaption("");
    cmbScriptObject = bar->add<ComboBox>("cmbScriptObject");
    cmbScriptObject->setStyle(ComboBox::Style::DropDownList);
    cmbScriptObject->setBounds(4, 4, 220, 22);
    cmbScriptObject->OnChange = [this](Component*) {
        if (refreshing_) return;
        const int i = cmbScriptObject->itemIndex();
        if (i >= 0 && i < static_cast<int>(cmbScriptObject->items().size())) ShowScript(cmbScriptObject->items()[static_cast<size_t>(i)]);
    };
    // Shows the one event of the chosen owner. There is nothing to choose between, so the box has
    // no handler.
    cmbScriptEvent = bar->add<ComboBox>("cmbScriptEvent");
    cmbScriptEvent->setStyle(ComboBox::Style::DropDownList);
    cmbScriptEvent->setBounds(230, 4, 160, 22);
    bntFormatter = bar->add<Button>("bntFormatter");
    bntFormatter->setCaption("");
    bntFormatter->setGlyph("PP_FORMATTER");
    bntFormatter->setHint("Форматировать текст");
    bntFormatter->setShowHint(true);
    bntFormatter->setBounds(396, 3, 24, 24);
    // The formatter comes with the script editor; without it the button is not offered.
    bntFormatter->setVisible(HasSourceFormatter());
    bntFormatter->OnClick = [this](Component*) { bntFormatterClick(); };
    auto* host = pnlCode->add<Panel>("pnlScriptMemo");
    host->setAlign(Align::Client);
    host->setCaption("");
    memScript = MakeCodeMemo(*host, stPascal);
    memScript->setName("memScript");
}

bool TfrmReportDesigner::ScriptPageShown() const { return scriptShown_; }

// Formats the text in the memo and stores it through TakeScriptText, the same way typed text goes.
// It does nothing for a read-only memo, which is what ShowScript leaves when no object owns a
// script, and a text that comes back unchanged is not set again.
void TfrmReportDesigner::bntFormatterClick() {
    if (!scriptShown_ || memScript->readOnly() || !HasSourceFormatter()) return;
    std::string formatted;
    try {
        formatted = FormatWithSourceFormatter(memScript->text());
    } catch (const std::exception&) {
        // A text the formatter cannot read stays as it is.
        return;
    }
    if (formatted == memScript->text()) return;
    memScript->setText(formatted);
    TakeScriptText();
}

// Fills the object box from the script owners and finds scriptObject_ among them whatever its
// case; if it is not there, both boxes are left without a choice. Items are replaced just when
// they differ from what the box holds.
void TfrmReportDesigner::fillScriptObjects() {
    // The former value is put back at the end instead of false, because this runs inside Refresh,
    // with the flag up, and from ShowScript, where it can be down.
    const bool was = refreshing_;
    refreshing_ = true;
    std::vector<std::string> names;
    int at = -1;
    for (const ScriptOwner& o : ScriptOwners(report_)) {
        if (qx::os::upperRus(o.Name) == qx::os::upperRus(scriptObject_)) at = static_cast<int>(names.size());
        names.push_back(o.Name);
    }
    if (cmbScriptObject->items() != names) cmbScriptObject->setItems(names);
    cmbScriptObject->setItemIndex(at);
    TfrObject* object = at >= 0 ? FindScriptOwner(report_, scriptObject_) : nullptr;
    const std::vector<std::string> events = object ? std::vector<std::string>{ScriptEventOf(*object)} : std::vector<std::string>{};
    if (cmbScriptEvent->items() != events) cmbScriptEvent->setItems(events);
    cmbScriptEvent->setItemIndex(events.empty() ? -1 : 0);
    refreshing_ = was;
}

// Switches the window to the script of the named object. An empty or unknown name falls back to
// the single selected object if it owns a script, else to the first owner; with no owner at all
// the memo is empty and read-only. Line and column count from 1, and smaller values become 1.
void TfrmReportDesigner::ShowScript(const std::string& objectName, int line, int column) {
    // The memo still holds the text of the former scriptObject_, so it is stored before the name
    // and the lines change.
    TakeScriptText();
    // A copy, as the tab handler passes scriptObject_ itself, which is assigned further down.
    std::string name = objectName;
    if (name.empty() || !FindScriptOwner(report_, name)) {
        // The selected object, else the first one with an event.
        const auto sel = model_->Selection();
        name.clear();
        // The first owner fills the empty name, and a later one replaces it if it is the sole
        // selected object.
        for (const ScriptOwner& o : ScriptOwners(report_))
            if (name.empty() || (sel.size() == 1 && o.Object == sel.front())) name = o.Name;
    }
    scriptObject_ = name;
    scriptShown_ = true;
    TfrObject* object = name.empty() ? nullptr : FindScriptOwner(report_, name);
    std::vector<std::string>* lines = object ? ScriptLinesOf(*object) : nullptr;
    memScript->setLines(lines ? *lines : std::vector<std::string>{});
    memScript->setReadOnly(!lines);
    sbPage->setVisible(false);
    pnlCode->setVisible(true);
    fillScriptObjects();
    Refresh();
    // Comes after setLines, since the position refers to the new text.
    SetCodeMemoCaret(*memScript, std::max(1, line), std::max(1, column));
    if (memScript->canFocus()) memScript->setFocus();
}

void TfrmReportDesigner::ShowDesign() {
    // Has to run before the flag drops: with scriptShown_ false TakeScriptText returns at once,
    // and the typed text would not reach the report.
    TakeScriptText();
    scriptShown_ = false;
    pnlCode->setVisible(false);
    sbPage->setVisible(true);
    Refresh();
}

// Moves the memo's text into the object's script as one model change, if the two differ. Trailing
// blank lines are left out of the comparison on both sides, so "begin", "end" and an empty line
// equal "begin" and "end", and no change is made. What is stored has no blank lines at its end
// either. Without a shown script or an owner for it nothing happens.
void TfrmReportDesigner::TakeScriptText() {
    if (!scriptShown_ || scriptObject_.empty()) return;
    TfrObject* object = FindScriptOwner(report_, scriptObject_);
    std::vector<std::string>* lines = object ? ScriptLinesOf(*object) : nullptr;
    if (!lines) return;
    std::vector<std::string> typed = memScript->lines();
    while (!typed.empty() && typed.back().find_first_not_of(" \t\r") == std::string::npos) typed.pop_back();
    std::vector<std::string> had = *lines;
    while (!had.empty() && had.back().find_first_not_of(" \t\r") == std::string::npos) had.pop_back();
    if (typed == had) return;
    model_->Change([&] { *lines = typed; });
}

// The gate in front of saving and previewing. It takes typed text first, so the check sees what is
// on the screen. On an error it shows the message, opens the script at the place found and returns
// false, and the callers stop there.
bool TfrmReportDesigner::CheckScripts() {
    TakeScriptText();
    const ScriptCheck c = CheckReportScripts(report_);
    if (c.Ok) return true;
    ShowError("Ошибка в скрипте объекта " + c.Object + ", строка " + std::to_string(c.Line) + ": " + c.Message);
    ShowScript(c.Object, c.Line, c.Column);
    return false;
}

// The first try is made without leave to add anything. If the model answers NeedsBand the user is
// asked, and a yes repeats the drop at the same page point with the last argument true. Other
// results need no question and end here.
void TfrmReportDesigner::dropField(const std::string& dataset, const std::string& field, int x, int y) {
    const double px = x / Zoom, py = y / Zoom;
    if (model_->DropField(dataset, field, px, py) != ReportDesignerModel::DropResult::NeedsBand) return;
    if (ShowQuest("Поле \"" + field + "\" лежит вне полос. Добавить полосу \"" + BandCaption(BandType::MasterData) +
                  "\" для набора данных " + dataset + "?") == 1)
        model_->DropField(dataset, field, px, py, true);
}

// Finds the dragged button by address and takes the kind at the same index of the model's palette,
// as buildPalette makes the buttons in that order. Another source, the pointer button included,
// gives an empty text, which imgPage reads as no palette drag.
std::string TfrmReportDesigner::paletteKindOf(const DragObject& drag) const {
    const auto at = std::find(PaletteButtons.begin(), PaletteButtons.end(), drag.source());
    if (at == PaletteButtons.end()) return {};
    const auto items = model_->Palette();
    const size_t n = static_cast<size_t>(at - PaletteButtons.begin());
    return n < items.size() ? items[n].ClassName : std::string();
}

// Plays a click with the chosen tool: choose, press and release at one point, so a drop goes
// through the same model calls as a click on the page. Cancelling the band question returns before
// ChooseTool and leaves the current tool as it was.
void TfrmReportDesigner::dropPaletteKind(const std::string& kind, int x, int y) {
    // The band tool asks which band first, as a click on its button does.
    if (kind == "TfrBandView" && !ChooseBandKind()) return;
    imgPage->setFocus();
    model_->ChooseTool(kind);
    model_->MouseDown(x / Zoom, y / Zoom, shift::None);
    model_->MouseUp(x / Zoom, y / Zoom);
}

// Works in two passes: the rows are made again when the page, the selection or the set of
// properties changed, and the values are written in either case. The list compared looks like "0",
// "Memo1", "#Left"; the "#" marks where object names end and property names begin.
void TfrmReportDesigner::fillInspector() {
    // Typing goes on in the row being edited: the rows stay.
    std::vector<std::string> forWhat{std::to_string(model_->CurrentPage())};
    for (TfrView* v : model_->Selection()) forWhat.push_back(v->Name);
    const auto props = model_->Properties();
    for (const TfrPropertyInfo& p : props) forWhat.push_back("#" + p.Name);
    // Kept by name, because clearRows removes the row that was focused.
    const std::string focused = pgInspector->focusedRow() ? pgInspector->focusedRow()->name : std::string();
    if (forWhat != inspectorFor_) {
        inspectorFor_ = forWhat;
        pgInspector->clearRows();
        for (const TfrPropertyInfo& p : props) {
            auto* row = pgInspector->add<InspectorRow>(nullptr);
            row->Info = p;
            row->name = p.Name;
            row->caption = p.Name;
            PropertyEditor e;
            const unsigned kind = p.Kind & ~static_cast<unsigned>(frdtOneObject);
            // The order of the tests matters, as the first that fits decides. MEMO goes by its
            // name ahead of the flags, and a property that fits none of them gets a plain text
            // row.
            if (qx::os::upperLatin(p.Name) == "MEMO") e.kind = PropertyEditorKind::Memo, e.lines = 3;
            else if (kind & frdtBoolean) e.kind = PropertyEditorKind::Check;
            else if (kind & frdtEnum) {
                e.kind = PropertyEditorKind::Lookup;
                for (const auto& [name, value] : p.Choices) {
                    e.items.push_back(name);
                    e.keys.push_back(value);
                }
            } else if (kind & (frdtInteger | frdtSize)) e.kind = PropertyEditorKind::Number;
            else e.kind = PropertyEditorKind::Text;
            row->editors.push_back(std::move(e));
        }
        // A property that the new selection does not have finds no row, and the focus is then not
        // set.
        if (PropertyGridRow* r = pgInspector->findRow(focused)) pgInspector->setFocusedRow(r);
    }
    for (PropertyGridRow* r : pgInspector->rows()) {
        auto* row = dynamic_cast<InspectorRow*>(r);
        if (!row || row->editors.empty()) continue;
        std::string text = model_->PropertyText(row->Info.Name);
        PropertyEditor& e = row->editors.front();
        // A colour arrives as decimal text and is shown in the form that colorFrom reads back.
        if (row->Info.Kind & frdtColor) text = colorText(text);
        else if (e.kind == PropertyEditorKind::Lookup) {
            // A choice is shown by its number; the model may give its name.
            for (const auto& [name, value] : row->Info.Choices)
                if (qx::os::upperLatin(name) == qx::os::upperLatin(text)) text = std::to_string(value);
        }
        // The row being typed in keeps its text; otherwise a number such as "1." would be
        // rewritten in the model's form between two keystrokes.
        if (!(typing_ && pgInspector->focusedRow() == row)) pgInspector->setValue(row, 0, text);
    }
    auto* current = dynamic_cast<InspectorRow*>(pgInspector->focusedRow());
    btnEditor->setEnabled(current && current->Info.Editor);
}

// Turns the text of an edited row into a Variant of the type its property takes and gives it to
// the model. Text that does not read as a value yet is passed over without a message, so typing
// can go on. Values that Refresh writes into the rows are stopped by refreshing_.
void TfrmReportDesigner::inspectorEdited(PropertyGridRow* r) {
    auto* row = dynamic_cast<InspectorRow*>(r);
    if (!row || row->editors.empty() || refreshing_) return;
    const PropertyEditor& e = row->editors.front();
    const std::string& text = e.value;
    Variant value;
    switch (e.kind) {
    case PropertyEditorKind::Check: value = Variant(text == "1"); break;
    case PropertyEditorKind::Lookup:
        if (text.empty()) return;
        // The editor's value is the key of the choice, a number in text form, not the name that is
        // shown.
        value = Variant(static_cast<std::int64_t>(std::atoll(text.c_str())));
        break;
    case PropertyEditorKind::Number: {
        // A number being typed is taken once it reads as one.
        if (text.empty() || text == "-" || text == ".") return;
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (*end) return;
        // Integer properties are rounded to the nearest, 2.6 to 3; the others keep the fraction.
        value = row->Info.Kind & frdtInteger ? Variant(static_cast<std::int64_t>(std::llround(d))) : Variant(d);
        break;
    }
    default:
        if (row->Info.Kind & frdtColor) {
            Color c = 0;
            if (!colorFrom(text, c)) return;
            value = Variant(static_cast<std::int64_t>(c));
        } else {
            value = Variant(text);
        }
    }
    // While this is up, a Refresh set off by SetProperty leaves the text of the focused row alone.
    typing_ = true;
    // The rows can be made again in here, for instance when a new object name changes the list
    // that fillInspector compares. That is why `row` is touched afterwards just for a value that
    // was refused.
    const bool taken = model_->SetProperty(row->Info.Name, value, true);
    typing_ = false;
    // A row that shows what its dialog edits (a font, a frame) takes no typing.
    if (!taken && row->Info.Editor) pgInspector->setValue(row, 0, model_->PropertyText(row->Info.Name));
}

// Builds the tree from a flat list with levels. parents holds the path to the last node, and
// cutting it to the entry's level leaves the parent at its end: for levels 0, 1, 2, 1 the fourth
// entry cuts the path to one node and hangs under the first. Levels have to rise by one at a time,
// as a larger step would put null parents into the path.
void TfrmReportDesigner::fillTree() {
    refreshing_ = true;
    TreeView::UpdateScope scope(*tvObjects);
    tvObjects->clear();
    std::vector<TreeNode*> parents;
    TreeNode* select = nullptr;
    for (const auto& entry : model_->ObjectTree()) {
        parents.resize(static_cast<size_t>(entry.Level));
        TreeNode* parent = entry.Level > 0 && !parents.empty() ? parents.back() : nullptr;
        // The data is the text that OnSelect of tvObjects takes apart: the page, a bar and the
        // object's name, which is empty for a page.
        TreeNode* node = tvObjects->add(parent, entry.Caption,
                                        Variant(std::to_string(entry.Page) + "|" + (entry.Object ? entry.Object->Name : std::string())));
        parents.push_back(node);
        if (entry.Object && entry.Object->Selected && !select) select = node;
    }
    for (TreeNode* n : tvObjects->allNodes()) n->expand();
    // The first selected object found, or no node at all. The flag is still up, so OnSelect does
    // not answer.
    tvObjects->setSelected(select);
    // Lowered outright and not restored, so a caller that needs the flag up has to raise it again,
    // as Refresh does.
    refreshing_ = false;
}

// Compares the dataset count and the model's whole text with those of the last fill. The count
// stands beside the text so that a dataset that comes or goes without changing the text is noticed
// too.
void TfrmReportDesigner::fillDataTree() {
    // Filled again only when the report changed: the tree asks the datasets for their fields.
    const std::string key = std::to_string(ReportDatasetList(report_).size()) + "|" + model_->Text();
    if (key == dataTreeFor_) return;
    dataTreeFor_ = key;
    FillReportDataTree(*tvData, report_);
}

// Places the page and its rulers for the current zoom and, where a screen is there, renders them
// to pictures. The page picture is made anew on each such call, the rulers just when their key
// changes.
void TfrmReportDesigner::drawPage() {
    const TfrPage* p = model_->Page();
    if (!p) return;
    const int w = pagePixels(p->Width, Zoom), h = pagePixels(p->Height, Zoom);
    const int ruler = static_cast<int>(ReportDesignerModel::RulerSize);
    // Set even without a screen, since FormPointOf goes by the position of imgPage.
    imgPage->setBounds(kDesignerPageAt, kDesignerPageAt, w, h);
    // The rulers end 2 pixels short of the page and so begin 8 pixels into the scroll box, because
    // kDesignerPageAt is 8 plus the ruler plus 2.
    imgRulerTop->setBounds(kDesignerPageAt, kDesignerPageAt - ruler - 2, w, ruler);
    imgRulerLeft->setBounds(kDesignerPageAt - ruler - 2, kDesignerPageAt, ruler, h);
    // Only a screen needs the pictures; without one the model is all there is.
    if (!app().presenter()) return;
    const TfrPreparedReport view = model_->DesignView();
    imgPage->setBitmap(std::make_shared<qx::image::Picture>(RenderPageToPicture(view, 0, Zoom)));
    // The rulers change with the page's size, its margins and the zoom only.
    char key[160];
    // Whatever else the rulers come to depend on has to join this key, or the old pictures stay.
    std::snprintf(key, sizeof key, "%g|%g|%g|%g|%g|%g|%g", Zoom, p->Width, p->Height, p->MarginLeft, p->MarginTop,
                  p->MarginRight, p->MarginBottom);
    if (key != rulersFor_) {
        rulersFor_ = key;
        // RulerView gets the zoom itself, so its picture is rendered at scale 1; passing Zoom here
        // as well would apply it twice.
        imgRulerTop->setBitmap(std::make_shared<qx::image::Picture>(RenderPageToPicture(model_->RulerView(true, Zoom), 0, 1)));
        imgRulerLeft->setBitmap(std::make_shared<qx::image::Picture>(RenderPageToPicture(model_->RulerView(false, Zoom), 0, 1)));
    }
}

// Writes the model's state into the controls. A call that comes in while the flag is up returns at
// once, which breaks the circle of control event, model change and refresh. A new control with a
// change handler should be filled while the flag is up and test it in its handler.
void TfrmReportDesigner::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    setCaption(model_->Title());
    fillTabs();
    refreshing_ = false;
    buildPalette();
    refreshing_ = true;
    fillInspector();
    refreshing_ = false;
    fillTree();
    fillDataTree();
    // fillTree has left the flag down, and the grid step and zoom boxes set below have handlers
    // that must not answer.
    refreshing_ = true;
    if (scriptShown_) fillScriptObjects();
    drawPage();
    const bool any = !model_->Selection().empty();
    miUndo->setEnabled(model_->CanUndo());
    miRedo->setEnabled(model_->CanRedo());
    miCut->setEnabled(any);
    miCopy->setEnabled(any);
    miDelete->setEnabled(any);
    miToFront->setEnabled(any);
    miToBack->setEnabled(any);
    miPaste->setEnabled(ReportDesignerModel::ClipboardHasObjects());
    miAlign->setEnabled(model_->Selection().size() > 1);
    // The menu does not offer to delete the one page that is left.
    miDeletePage->setEnabled(report_.PageCount() > 1);
    miPageLeft->setEnabled(model_->CurrentPage() > 0);
    miPageRight->setEnabled(model_->CurrentPage() + 1 < report_.PageCount());
    miShowGrid->setChecked(model_->ShowGrid);
    miSnap->setChecked(model_->SnapToGrid);
    edGridStep->setValue(static_cast<int64_t>(model_->GridStep));
    {
        // Compared in whole per cent, so a small rounding error in the factor does no harm. A zoom
        // off the list, such as 1.25, leaves -1, and neither the box nor the menu marks a scale.
        int at = -1;
        for (size_t i = 0; i < std::size(kDesignerZooms); ++i)
            if (std::lround(Zoom * 100) == kDesignerZooms[i]) at = static_cast<int>(i);
        cmbZoom->setItemIndex(at);
        for (size_t i = 0; i < miZoom->items().size(); ++i) miZoom->items()[i]->setChecked(at == static_cast<int>(i));
    }
    sbStatus->setPanelText(0, model_->Modified() ? "Изменен" : "");
    std::string where;
    if (auto sel = model_->Selection(); sel.size() == 1) {
        char buf[96];
        // Name, position and size in whole page units, such as "Memo1: 10; 20  100 x 18".
        std::snprintf(buf, sizeof buf, "%s: %.0f; %.0f  %.0f x %.0f", sel[0]->Name.c_str(), sel[0]->x, sel[0]->y,
                      sel[0]->dx, sel[0]->dy);
        where = buf;
    } else if (!sel.empty()) {
        where = "Выбрано объектов: " + std::to_string(sel.size());
    }
    sbStatus->setPanelText(1, where);
    sbStatus->setPanelText(2, report_.FileName);
    refreshing_ = false;
}

void TfrmReportDesigner::pageMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    if (button != MouseButton::Left) return;
    // Taking the focus brings the keys that wantsKey names to the page and away from a row being
    // edited in the inspector.
    imgPage->setFocus();
    model_->MouseDown(x / Zoom, y / Zoom, shift);
}

// Page units to a point of the form's client area. It goes by way of the screen, so the place of
// imgPage within its parents is counted in without being worked out here.
Point TfrmReportDesigner::FormPointOf(double x, double y) const {
    const Point screen = imgPage->clientToScreen({pagePixels(x, Zoom), pagePixels(y, Zoom)});
    return screenToClient(screen);
}

// ------------------------------------------------------------------ commands

bool TfrmReportDesigner::writeTo(const std::string& fileName) {
    // A write that fails becomes a message and false, so SaveAs returns before it touches
    // fileBytes_, the file name or the saved mark.
    try {
        WriteWholeFile(fileName, model_->Text());
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

// Warns and lets the save go on; there is no answer for the callers to test. The names come out as
// "Memo1, Memo2".
void TfrmReportDesigner::WarnObjectsOutsideBands() {
    const std::vector<std::string> outside = model_->ObjectsOutsideBands();
    if (outside.empty()) return;
    std::string names;
    for (const std::string& n : outside) names += (names.empty() ? "" : ", ") + n;
    ShowWarning("Объекты вне полос не печатаются: " + names + ". Перенесите их на полосу");
}

// Answers whether the report's own file may be written over: first a claim that holds off other
// workstations saving the same file, then a comparison with the bytes read earlier. In this order
// a save that also asks for the claim cannot slip in between comparison and write. The caller
// keeps Claim until its write is done, as letting go of it gives the file free.
bool TfrmReportDesigner::mayWriteOwnFile(std::shared_ptr<void>& Claim) {
    // Without a business object or a file name no claim is asked for, and the comparison alone
    // decides.
    if (MainShop && !report_.FileName.empty()) {
        std::error_code ec;
        // The resolved path is the claim's key, so a path with ".." in it and the plain one meet
        // in the same claim. If it cannot be resolved, the name is used as it stands.
        const fs::path canonical = fs::weakly_canonical(report_.FileName, ec);
        std::string error;
        try {
            Claim = MainShop->ClaimValue(kTemplateClaims, ec ? report_.FileName : canonical.string(), error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Reached after a refusal and after an exception alike; a text in error takes the place of
        // the standard message.
        if (!Claim) {
            ShowError(error.empty() ? "Шаблон сохраняется на другом рабочем месте. Повторите попытку позже" : error);
            return false;
        }
    }
    if (ReadWholeFile(report_.FileName) != fileBytes_) {
        // Let go before the box: another workstation may save meanwhile.
        Claim.reset();
        ShowError("Шаблон изменен на другом рабочем месте после его открытия. Сохраните его под другим именем");
        return false;
    }
    return true;
}

// Saves through OnSave if the caller gave one, else by SaveAs to the report's own file, which asks
// for a name if there is none. A step that fails returns false before the report is marked as
// saved, and closeQuery then keeps the window open.
bool TfrmReportDesigner::Save() {
    if (!CheckScripts()) return false;
    if (!OnSave) return SaveAs(report_.FileName);
    WarnObjectsOutsideBands();
    // Lives to the end of the method, so the claim covers OnSave and the reading back after it.
    std::shared_ptr<void> claim;
    if (!mayWriteOwnFile(claim)) return false;
    if (!OnSave(model_->Text())) return false;
    // Read back from the disk, not taken from the model, because the next save compares against
    // what the file really holds, and OnSave may write it in a form of its own.
    fileBytes_ = ReadWholeFile(report_.FileName);
    SavedOnce = true;
    model_->MarkSaved();
    return true;
}

// With a name it writes straight to that file, without one it asks; a cancelled dialog returns
// false and leaves the report, its name and OnSave as they were.
bool TfrmReportDesigner::SaveAs(std::string fileName) {
    if (!CheckScripts()) return false;
    WarnObjectsOutsideBands();
    if (fileName.empty()) {
        FileDialogRequest r;
        r.kind = FileDialogRequest::Kind::Save;
        r.title = "Сохранить отчет как";
        r.filter = kTemplateFilter;
        r.defaultExt = "frf";
        r.fileName = report_.FileName;
        if (!runFileDialog(r) || r.fileName.empty()) return false;
        fileName = r.fileName;
    }
    // Its own file is held and checked as a save is; another one the user
    // chose to write over.
    std::shared_ptr<void> claim;
    if (fileName == report_.FileName && !mayWriteOwnFile(claim)) return false;
    if (!writeTo(fileName)) return false;
    fileBytes_ = ReadWholeFile(fileName);
    // From now on the report is that file.
    if (fileName != report_.FileName) {
        report_.FileName = fileName;
        // OnSave belongs to the file the designer was opened with. Once it is dropped, Save goes
        // through SaveAs to the new file.
        OnSave = nullptr;
    }
    SavedOnce = true;
    model_->MarkSaved();
    return true;
}

// Replaces the report being designed by a file. Changes that are not saved are asked about through
// closeQuery, where a No lets the opening go on, while Cancel or a failed save stops it.
bool TfrmReportDesigner::OpenFile(std::string fileName) {
    if (model_->Modified() && !closeQuery()) return false;
    if (fileName.empty()) {
        FileDialogRequest r;
        r.kind = FileDialogRequest::Kind::Open;
        r.title = "Открыть отчет";
        r.filter = kTemplateFilter;
        if (!runFileDialog(r) || r.fileName.empty()) return false;
        fileName = r.fileName;
    }
    std::string text;
    try {
        // A throwaway report reads the file first, so a file it cannot read raises before the
        // model is touched. The model then loads the text that SaveToString makes, whatever form
        // the file had.
        TfrReport probe;
        probe.LoadFromFile(fileName);
        text = probe.SaveToString();
        model_->Load(text, fileName);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    report_.FileName = fileName;
    fileBytes_ = ReadWholeFile(fileName);
    // The former save target does not fit the new file, so Save now writes by SaveAs.
    OnSave = nullptr;
    model_->MarkSaved();
    return true;
}

void TfrmReportDesigner::Preview() {
    // The report runs as it would from its menu item, on a copy, so that
    // nothing a run does reaches the template being designed.
    if (!CheckScripts()) return;
    try {
        std::vector<std::string> unbound;
        // PreviewCopy fills unbound with names, which stand in the status bar after "Без данных:"
        // until the next Refresh puts the file name back there.
        std::unique_ptr<TfrReport> copy = model_->PreviewCopy(&unbound);
        std::string note;
        for (const std::string& name : unbound) note += (note.empty() ? "" : ", ") + name;
        sbStatus->setPanelText(2, note.empty() ? report_.FileName : "Без данных: " + note);
        // If PrepareReport answers false, the preview ends quietly and no window opens.
        if (copy->PrepareReport())
            ShowPreparedReport(copy->Prepared, report_.Title.empty() ? model_->Title() : report_.Title, true);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// Asks for a band kind in a modal box and leaves it in model_->NextBandType, which is also the row
// marked at the next call. The rows are in the order of DesignBandTypes, so a row's number is its
// index in kinds. Cancel returns false and keeps NextBandType.
bool TfrmReportDesigner::ChooseBandKind() {
    auto* f = app().createForm<Form>("frmBandKind");
    // Turns empty if the form is destroyed while the box is open, so the release at the end is
    // skipped for a form that is gone.
    Watch<Form> self(f);
    f->setCaption("Новый бэнд");
    f->setClientSize(300, 380);
    auto* list = f->add<ListBox>("lstBands");
    list->setBounds(8, 8, 284, 324);
    const auto& kinds = DesignBandTypes();
    for (BandType t : kinds) list->addItem(BandCaption(t));
    const auto at = std::find(kinds.begin(), kinds.end(), model_->NextBandType);
    list->setItemIndex(at == kinds.end() ? 0 : static_cast<int>(at - kinds.begin()));
    auto* ok = f->add<Button>("btnOk");
    ok->setCaption("ОК");
    ok->setBounds(112, 344, 85, 25);
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    auto* cancel = f->add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(206, 344, 85, 25);
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    list->OnDblClick = [f](Component*) { f->setModalResult(mr::Ok); };
    f->OnShow = [list](Component*) {
        if (list->canFocus()) list->setFocus();
    };
    const bool chosen = f->showModal() == mr::Ok && list->itemIndex() >= 0;
    if (chosen) model_->NextBandType = kinds[static_cast<size_t>(list->itemIndex())];
    if (self) f->release();
    return chosen;
}

// Shows the current page's settings, lengths in millimetres, and on OK gives them to the model in
// one call. Cancel changes nothing, and without a page no box is shown and the answer is false.
bool TfrmReportDesigner::EditPageSettings() {
    if (!model_->Page()) return false;
    PageSettings s = model_->CurrentPageSettings();
    auto* f = app().createForm<Form>("frmPageSetup");
    Watch<Form> self(f);
    f->setCaption("Параметры страницы");
    f->setClientSize(320, 330);
    int top = 10;
    // Adds a label and a number box as one row and moves top down by 30. Eight rows from 10 on end
    // at 250, where the check box goes. A ninth would push it to 280, into the buttons at 295, so
    // the form has to grow with a new row.
    auto field = [&](const char* name, const char* caption, double mm, int decimals) {
        auto* l = f->add<Label>(std::string("lbl") + name);
        l->setCaption(caption);
        l->setBounds(10, top + 3, 170, 16);
        auto* e = f->add<NumberEdit>(std::string("ed") + name);
        e->setBounds(190, top, 110, 22);
        e->setDecimalPlaces(decimals);
        // Rounded to tenths, which is what the boxes show; a whole number such as the column count
        // passes unchanged.
        e->setValue(std::round(mm * 10) / 10);
        top += 30;
        return e;
    };
    auto* edWidth = field("Width", "Ширина, мм", pixelsToMm(s.Width), 1);
    auto* edHeight = field("Height", "Высота, мм", pixelsToMm(s.Height), 1);
    auto* edLeft = field("Left", "Поле слева, мм", pixelsToMm(s.MarginLeft), 1);
    auto* edTop = field("Top", "Поле сверху, мм", pixelsToMm(s.MarginTop), 1);
    auto* edRight = field("Right", "Поле справа, мм", pixelsToMm(s.MarginRight), 1);
    auto* edBottom = field("Bottom", "Поле снизу, мм", pixelsToMm(s.MarginBottom), 1);
    auto* edColumns = field("Columns", "Колонок", s.Columns, 0);
    auto* edGap = field("ColumnGap", "Между колонками, мм", pixelsToMm(s.ColumnGap), 1);
    auto* chkLandscape = f->add<CheckBox>("chkLandscape");
    chkLandscape->setCaption("Альбомная ориентация");
    chkLandscape->setBounds(10, top, 250, 20);
    chkLandscape->setChecked(s.Landscape);
    auto* ok = f->add<Button>("btnOk");
    ok->setCaption("ОК");
    ok->setBounds(120, 295, 85, 25);
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    auto* cancel = f->add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(215, 295, 85, 25);
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    const bool done = f->showModal() == mr::Ok;
    if (done) {
        s.Width = mmToPixels(edWidth->valueOr0());
        s.Height = mmToPixels(edHeight->valueOr0());
        s.MarginLeft = mmToPixels(edLeft->valueOr0());
        s.MarginTop = mmToPixels(edTop->valueOr0());
        s.MarginRight = mmToPixels(edRight->valueOr0());
        s.MarginBottom = mmToPixels(edBottom->valueOr0());
        // A count, not a length, so it is rounded to a whole number and not converted from
        // millimetres.
        s.Columns = static_cast<int>(std::lround(edColumns->valueOr0()));
        s.ColumnGap = mmToPixels(edGap->valueOr0());
        s.Landscape = chkLandscape->checked();
        model_->ApplyPageSettings(s);
    }
    if (self) f->release();
    return done;
}

// Serves the closing of the window and also OpenFile, before it replaces the report. The buttons
// count from 1 in the order of the text, so 1 is "Да" and 2 is "Нет"; other answers refuse. After
// "Да" the result is that of Save, so a save that fails keeps the window and the changes.
bool TfrmReportDesigner::closeQuery() {
    if (!Form::closeQuery()) return false;
    if (!model_->Modified()) return true;
    switch (AnyDialog("Дизайнер отчетов", "Сохранить изменения в отчете?", "!Да(bkYes),Нет(bkNo),?Отмена(bkCancel)")) {
    case 1: return Save();
    case 2: return true;
    default: return false;
    }
}

// Edits a frame in a modal box. `frame` is written from the controls on OK and stays untouched on
// Cancel, when the function returns false. An empty caption gives the box its standard title.
bool EditReportFrame(Frame& frame, const std::string& caption) {
    auto* f = app().createForm<Form>("frmFrameEditor");
    Watch<Form> self(f);
    f->setCaption(caption.empty() ? "Рамка" : caption);
    f->setClientSize(260, 200);
    // The four arrays run in parallel: index i stands for the same side in sides, names, captions
    // and bits.
    CheckBox* sides[4] = {};
    const char* names[4] = {"chkLeft", "chkTop", "chkRight", "chkBottom"};
    const char* captions[4] = {"Слева", "Сверху", "Справа", "Снизу"};
    const unsigned bits[4] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    for (int i = 0; i < 4; ++i) {
        sides[i] = f->add<CheckBox>(names[i]);
        sides[i]->setCaption(captions[i]);
        // A grid of two by two: index 3 falls into the second column and the second row, at 130;
        // 34.
        sides[i]->setBounds(10 + (i % 2) * 120, 10 + (i / 2) * 24, 110, 20);
        sides[i]->setChecked(frame.sides & bits[i]);
    }
    auto* all = f->add<Button>("btnAll");
    all->setCaption("Все");
    all->setBounds(10, 62, 75, 23);
    // The handler keeps its own copy of the pointers; the check boxes belong to the same form as
    // the button, so they are there when it is clicked.
    all->OnClick = [sides](Component*) {
        for (CheckBox* c : sides) c->setChecked(true);
    };
    auto* none = f->add<Button>("btnNone");
    none->setCaption("Нет");
    none->setBounds(95, 62, 75, 23);
    none->OnClick = [sides](Component*) {
        for (CheckBox* c : sides) c->setChecked(false);
    };
    auto* lblWidth = f->add<Label>("lblWidth");
    lblWidth->setCaption("Толщина");
    lblWidth->setBounds(10, 99, 80, 16);
    auto* edWidth = f->add<NumberEdit>("edWidth");
    edWidth->setBounds(100, 96, 70, 22);
    edWidth->setDecimalPlaces(1);
    edWidth->setValue(frame.width);
    Color chosen = frame.color;
    auto* pnlColor = f->add<Panel>("pnlColor");
    pnlColor->setCaption("");
    pnlColor->setBounds(10, 128, 40, 23);
    pnlColor->setColor(ScreenColorOf(chosen));
    auto* btnColor = f->add<Button>("btnColor");
    btnColor->setCaption("Цвет...");
    btnColor->setBounds(60, 128, 85, 23);
    // chosen is captured by reference, which holds because the box is modal and closes before this
    // function returns. The dialog and the panel take the screen's form of a colour, so the answer
    // is turned back into the report's form before it is kept.
    btnColor->OnClick = [&chosen, pnlColor](Component*) {
        ColorDialogRequest r;
        r.title = "Цвет рамки";
        r.color = ScreenColorOf(chosen);
        if (!runColorDialog(r)) return;
        chosen = ReportColorOf(r.color);
        pnlColor->setColor(r.color);
    };
    auto* ok = f->add<Button>("btnOk");
    ok->setCaption("ОК");
    ok->setBounds(80, 166, 85, 25);
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    auto* cancel = f->add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(170, 166, 85, 25);
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    const bool done = f->showModal() == mr::Ok;
    if (done) {
        // Built again from zero, so a side that was unticked loses its bit: left and top ticked
        // give FrameLeft | FrameTop and nothing else.
        frame.sides = 0;
        for (int i = 0; i < 4; ++i)
            if (sides[i]->checked()) frame.sides |= bits[i];
        // A negative width is taken as 0.
        frame.width = std::max(0.0, edWidth->valueOr0());
        frame.color = chosen;
    }
    if (self) f->release();
    return done;
}

// The editor works on a copy of the dictionary, so a cancelled edit leaves the report as it was.
// On OK the copy is moved in within model_->Change.
bool TfrmReportDesigner::EditVariables() {
    auto variables = report_.Dictionary;
    if (!EditReportVariables(report_, variables)) return false;
    // One undo step; the data tree shows them from now on.
    model_->Change([&] { report_.Dictionary = std::move(variables); });
    return true;
}

// Runs the designer modally over the caller's report. `save` becomes OnSave; with an empty one
// Save writes the report's file itself. The answer tells whether a save went through at least
// once, not whether the last changes were saved.
bool DesignReportWindow(TfrReport& report, std::function<bool(const std::string& text)> save) {
    auto* f = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    Watch<Form> self(f);
    f->OnSave = std::move(save);
    // Freed here and now: the window holds the caller's report, which may
    // go as soon as this returns.
    struct Free {
        Watch<Form>& form;
        // Being a destructor, it runs on an exception from showModal as well as on a normal
        // return.
        ~Free() {
            if (form) form->free();
        }
    } release{self};
    f->showModal();
    // Worked out before release frees the window, as locals are destroyed after the return
    // expression. A window that is already gone gives false instead of being read.
    return self && f->SavedOnce;
}
