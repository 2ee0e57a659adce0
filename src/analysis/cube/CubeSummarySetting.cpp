/*
 * Runs the window where the user marks which functions and derived values each total of a cube
 * shows, and turns those marks into a schema text and back. A tree node carries just an integer
 * id; the data behind it sits in items_ under that id, while the marks are read from the nodes
 * themselves. Selecting a node passes through tvClick, which saves the edits of the node being
 * left before it fills the panel for the new one. GetSummaryXML and OkClick flush current_ first
 * for the same reason. The name prompt and the formula editor are modal helpers opened from here.
 */
#include "analysis/cube/CubeSummarySetting.h"

#include "analysis/cube/csCube.h"
#include "analysis/olap/CubeSchema.h"
#include "analysis/olap/DimensionMap.h"
#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/value/FieldText.h"
#include "ui/base/csCommonBitmap.h"
#include "platform/os/TextCase.h"
#include "ui/base/csFileDialog.h"

#include <fstream>
#include <sstream>

namespace ui = qx::ui;
using namespace qx::olap;

// Positions 1 and 2, and any number outside 0..10, end in the default "0". Nothing is rejected, so
// a newly added position shows whole numbers until it gets a case here. The mask is only a
// starting value: the format panel and LoadSummaryFile can both replace it.
std::string DefaultSubFunctionFormat(int Position) {
    switch (Position) {
    case 0:
    case 7:
    case 8:
        return "#,##0";
    case 3:
    case 4:
    case 9:
    case 10:
        return "0.0%";
    case 5:
    case 6:
        return "0.00";
    default:
        return "0";
    }
}

// After the plain "0.00" come two runs of six masks that differ in the thousands separator, a
// comma in the first and a space in the second. The list is not closed: tvClick adds a mask that
// is missing from it.
std::vector<std::string> SummaryFormatMasks() {
    // The currency symbol of the Russian locale.
    const std::string currency = "р.";
    return {"0.00",     "#,##0.00", "#,##0", "#,###", "#,##0.00" + currency, "#,##0" + currency, "#,##0 кг",
            "# ##0.00", "# ##0",    "# ###", "# ##0.00" + currency, "# ##0" + currency, "# ##0 кг"};
}

// The sample has nine digits before the point and five after it, so both grouping and rounding
// become visible.
std::string SummaryFormatExample(const std::string& Mask) { return qx::db::formatNumber(Mask, 123456789.12345); }

// ---- the prompt ---------------------------------------------------------------------

namespace {

// The buttons only set the modal result. AskNewName reads edName after showModal has returned, so
// the form has to stay alive until then.
class TfrmGetNewName : public ui::Form {
public:
    explicit TfrmGetNewName(ui::Component* owner) : Form(owner) {
        setName("frmGetNewName");
        setCaption("Введите текст");
        setBounds(0, 0, 320, 110);
        setBorderStyle(ui::BorderStyle::Dialog);
        setPosition(ui::FormPosition::ScreenCenter);
        edName = add<ui::Edit>("edName");
        edName->setBounds(8, 12, 296, 21);
        auto* ok = add<ui::Button>("btnOk");
        ok->setText("Ok");
        ok->setModalResult(ui::mr::Ok);
        ok->setDefault(true);
        ok->setBounds(136, 46, 80, 25);
        auto* cancel = add<ui::Button>("btnCancel");
        cancel->setText("Отмена");
        cancel->setModalResult(ui::mr::Cancel);
        cancel->setCancel(true);
        cancel->setBounds(224, 46, 80, 25);
        setActiveControl(edName);
    }
    ui::Edit* edName = nullptr;
};

// The eleven pictures of the summary tree, drawn: a square of its own colour each.
std::string summaryPicture(int i) {
    // The index i is not checked, so it must stay within 0..10. This table, kSummaryPictures and
    // the loop in the constructor that fills the image list share the count of eleven and have to
    // change together.
    static const unsigned char colours[11][3] = {{32, 96, 192}, {192, 96, 32}, {32, 160, 64},  {200, 40, 40},
                                                 {150, 40, 200}, {40, 150, 200}, {200, 150, 40}, {100, 100, 100},
                                                 {20, 120, 120}, {160, 60, 110}, {90, 140, 30}};
    // The zeros make each pixel transparent at the start; the two-pixel margin that the loops skip
    // stays that way.
    std::vector<unsigned char> rgba(16 * 16 * 4, 0);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            // Four bytes per pixel, row after row: the first pixel drawn, x = 2 and y = 2, starts
            // at byte (2 * 16 + 2) * 4 = 136.
            unsigned char* p = &rgba[static_cast<size_t>((y * 16 + x) * 4)];
            // The square covers 2..13 both ways, so this outer ring is black and leaves a coloured
            // core of 10 by 10 pixels.
            const bool edge = x == 2 || y == 2 || x == 13 || y == 13;
            p[0] = edge ? 0 : colours[i][0];
            p[1] = edge ? 0 : colours[i][1];
            p[2] = edge ? 0 : colours[i][2];
            p[3] = 255;
        }
    return EncodePng(16, 16, rgba);
}

// The order is fixed by the arithmetic in addItem: 0 is a total, 1 a calculated total, 2 a
// function and also the first derived value, and 3..10 the derived values from position 1 on.
// Swapping names here changes the pictures in the tree without any error.
const char* const kSummaryPictures[11] = {"SUMMARIES",         "CALCULATOR",        "AGGREGATIONS",    "SUB_RANKBYROW",
                                          "SUB_RANKBYCOL",     "SUB_PERCBYROW",     "SUB_PERCBYCOL",   "SUB_COMPAREBYROW",
                                          "SUB_COMPAREBYCOL",  "SUB_CUMULATROW",    "SUB_CUMULATCOL"};

const char* const kSummaryXmlFilter = "*.xml|*.xml";

} // namespace

// An empty result stands for Cancel and also for Ok on an empty field, so a caller can only treat
// it as "no answer".
std::string AskNewName(const std::string& Caption, const std::string& Text) {
    std::unique_ptr<TfrmGetNewName, ui::FreeForm> f(new TfrmGetNewName(nullptr));
    f->created();
    if (!Caption.empty()) f->setCaption(Caption);
    f->edName->setText(Text);
    f->edName->selectAll();
    return f->showModal() == ui::mr::Ok ? f->edName->text() : std::string();
}

// ---- the summary settings ---------------------------------------------------------------

TfrmCubeSummarySetting::TfrmCubeSummarySetting(ui::Component* owner, std::vector<std::string> Functions)
    : Form(owner), functions_(std::move(Functions)) {
    // An empty list means the standard functions alone.
    if (functions_.empty())
        for (int i = 0; i < kStandardFunctionCount; ++i) functions_.push_back(CubeFunctionNames[static_cast<size_t>(i)]);
    // The leading positions get the standard names whatever the caller passed there, so the
    // caller's own names count only from kStandardFunctionCount on. A shorter list is not
    // extended: three names passed in leave three functions per total.
    for (int i = 0; i < kStandardFunctionCount && i < static_cast<int>(functions_.size()); ++i)
        functions_[static_cast<size_t>(i)] = CubeFunctionNames[static_cast<size_t>(i)];
    setName("frmCubeSummarySetting");
    setCaption("Настройки итогов");
    setBounds(0, 0, 620, 440);
    setPosition(ui::FormPosition::ScreenCenter);
    LoadCommonBitmaps();

    auto* bottom = add<ui::Panel>("pnButtons");
    bottom->setAlign(ui::Align::Bottom);
    bottom->setHeight(36);
    bottom->setBevelOuter(ui::Bevel::None);
    btnOk = bottom->add<ui::Button>("btnOk");
    btnOk->setText("Ok");
    btnOk->setBounds(420, 6, 85, 25);
    // Unlike Cancel, this button has no modal result of its own: OkClick must save the open edits
    // before the window closes.
    btnOk->OnClick = [this](ui::Component*) { OkClick(); };
    btnCancel = bottom->add<ui::Button>("btnCancel");
    btnCancel->setText("Отмена");
    btnCancel->setModalResult(ui::mr::Cancel);
    btnCancel->setCancel(true);
    btnCancel->setBounds(512, 6, 85, 25);

    Pages = add<ui::PageControl>("Pages");
    Pages->setAlign(ui::Align::Client);
    ui::TabSheet* summaryPage = Pages->addPage("tsSummary", "Summary settings");
    ui::TabSheet* functionPage = Pages->addPage("tsFunctions", "Function settings");

    ToolBar = summaryPage->add<ui::ToolBar>("ToolBar");
    ToolBar->setAlign(ui::Align::Top);
    btnAddSummary = ToolBar->addButton("btnAddSummary", "Add total", CommonImageIndex::DBT_INSERT);
    btnAddSummary->OnClick = [this](ui::Component*) { AddCalculatedSummary(); };
    btnRemoveSummary = ToolBar->addButton("btnRemoveSummary", "Remove total", CommonImageIndex::DBT_DELETE);
    btnRemoveSummary->setEnabled(false);
    btnRemoveSummary->OnClick = [this](ui::Component*) { RemoveSummary(); };
    btnLoad = ToolBar->addButton("btnLoad", "Load", CommonImageIndex::DBT_OPEN);
    btnLoad->OnClick = [this](ui::Component*) { LoadFile(); };
    btnSave = ToolBar->addButton("btnSave", "Save", CommonImageIndex::DBT_SAVE);
    btnSave->OnClick = [this](ui::Component*) { SaveFile(); };

    auto* props = summaryPage->add<ui::GroupBox>("gbItemProperties");
    props->setText("Item properties");
    props->setAlign(ui::Align::Right);
    props->setWidth(260);
    // FormulaPanel, FormatPanel and NoPropPanel all fill the same group box, so only one may be
    // visible at a time. Switch them through showPanel, which hides the other two.
    FormulaPanel = props->add<ui::Panel>("FormulaPanel");
    FormulaPanel->setAlign(ui::Align::Client);
    auto* formulaLabel = FormulaPanel->add<ui::Label>();
    formulaLabel->setText("User formula:");
    formulaLabel->setBounds(8, 8, 200, 16);
    edFormula = FormulaPanel->add<ui::Edit>("edFormula");
    // The user cannot type here; a formula is changed through EditFormula, which also stores it in
    // the item at once.
    edFormula->setReadOnly(true);
    edFormula->setBounds(8, 28, 236, 21);
    btnFormula = FormulaPanel->add<ui::Button>("btnFormula");
    btnFormula->setText("Edit formula");
    btnFormula->setBounds(8, 56, 120, 25);
    btnFormula->OnClick = [this](ui::Component*) { EditFormula(); };
    FormatPanel = props->add<ui::Panel>("FormatPanel");
    FormatPanel->setAlign(ui::Align::Client);
    auto* maskLabel = FormatPanel->add<ui::Label>();
    maskLabel->setText("Format mask:");
    maskLabel->setBounds(8, 8, 200, 16);
    cmbFormat = FormatPanel->add<ui::ComboBox>("cmbFormat");
    cmbFormat->setStyle(ui::ComboBox::Style::DropDown);
    cmbFormat->setBounds(8, 28, 236, 21);
    cmbFormat->setItems(SummaryFormatMasks());
    cmbFormat->OnChange = [this](ui::Component*) { cmbFormatChange(); };
    auto* exampleLabel = FormatPanel->add<ui::Label>();
    exampleLabel->setText("Format example:");
    exampleLabel->setBounds(8, 58, 200, 16);
    lbExample = FormatPanel->add<ui::Label>("lbExample");
    lbExample->setBounds(8, 78, 236, 16);
    NoPropPanel = props->add<ui::Panel>("NoPropPanel");
    NoPropPanel->setAlign(ui::Align::Client);
    NoPropPanel->setText("No properties avaliable for this item");

    tv = summaryPage->add<ui::TreeView>("tv");
    tv->setAlign(ui::Align::Client);
    tv->setCheckBoxes(true);
    auto* images = make<ui::ImageList>("ImageList");
    // Taken before the pictures are added, so it is the index of the first one, and addItem can
    // count its offsets from it.
    ImageBase = images->count();
    for (int i = 0; i < 11; ++i) images->add(kSummaryPictures[i], summaryPicture(i));
    tv->setImages(images);
    tv->OnSelect = [this](ui::Component*, ui::TreeNode*) { tvClick(); };
    tv->OnCheck = [this](ui::Component*, ui::TreeNode* node) { CheckNode(node); };

    FunctionList = functionPage->add<ui::TreeView>("FunctionList");
    FunctionList->setAlign(ui::Align::Left);
    FunctionList->setWidth(260);
    FunctionList->setCheckBoxes(true);
    auto* nameCaption = functionPage->add<ui::Label>();
    nameCaption->setText("Display name:");
    nameCaption->setBounds(272, 8, 200, 16);
    lbDisplayName = functionPage->add<ui::Label>("lbDisplayName");
    lbDisplayName->setBounds(272, 28, 300, 16);
    auto* typeCaption = functionPage->add<ui::Label>();
    typeCaption->setText("TFunction type value:");
    typeCaption->setBounds(272, 52, 200, 16);
    lbTypeValue = functionPage->add<ui::Label>("lbTypeValue");
    lbTypeValue->setBounds(272, 72, 300, 16);
    for (int i = 0; i < kStandardFunctionCount; ++i) {
        // The node's data is the function's position, which the select handler below casts to
        // TFunction. The order of CubeFunctionNames therefore has to match the values of that
        // enumeration.
        ui::TreeNode* n = FunctionList->add(nullptr, CubeFunctionNames[static_cast<size_t>(i)], Variant(i));
        n->setCheckState(ui::CheckState::Checked);
    }
    FunctionList->OnSelect = [this](ui::Component*, ui::TreeNode* n) {
        // asInt gives a pointer, so this tests whether a number is present, not whether it is
        // zero: the function at position 0 passes on to the normal path. With no node at all the
        // labels keep their text.
        if (!n || !n->data().asInt()) {
            if (n) {
                lbDisplayName->setText(n->text());
                lbTypeValue->setText(std::string(FunctionTypeName(TFunction::stSum)));
            }
            return;
        }
        lbDisplayName->setText(n->text());
        lbTypeValue->setText(std::string(FunctionTypeName(static_cast<TFunction>(*n->data().asInt()))));
    };
    showPanel(NoPropPanel);
    Pages->setActivePageIndex(0);
    setActiveControl(tv);
}

TfrmCubeSummarySetting::~TfrmCubeSummarySetting() = default;

void TfrmCubeSummarySetting::showPanel(ui::Panel* panel) {
    for (ui::Panel* p : {FormulaPanel, FormatPanel, NoPropPanel}) p->setVisible(p == panel);
}

// Gives null for a null node, a node without an integer and an id that is not in the map, so a
// selection can be passed in unchecked. A node that is passed must still exist, because its data
// is read. The result belongs to items_ and is valid until its entry is erased.
TcsCubeSummaryInfo* TfrmCubeSummarySetting::Item(const ui::TreeNode* Node) const {
    if (!Node || !Node->data().asInt()) return nullptr;
    auto it = items_.find(static_cast<int>(*Node->data().asInt()));
    return it == items_.end() ? nullptr : it->second.get();
}

// Makes the item and its node as a pair joined by a new id. Ids are not used again, even after the
// tree is cleared, so an outdated id finds nothing instead of a different item.
ui::TreeNode* TfrmCubeSummarySetting::addItem(ui::TreeNode* parent, TcsCubeSummaryInfo item, bool checked) {
    const int id = nextId_++;
    // Copied now because the item is moved into the map before the node is made.
    const std::string caption = item.FieldDisplayName;
    int image = ImageBase;
    // Derived value 3 gets ImageBase + 5, which is SUB_PERCBYROW. Position 9 would give ImageBase
    // + 11, past the last picture, so from position 8 on they all share ImageBase + 10.
    if (item.TypeNode == 0) image = ImageBase + (item.IsCalculated ? 1 : 0);
    else if (item.TypeNode == 1) image = ImageBase + 2;
    else image = std::min(ImageBase + item.index + 2, ImageBase + 10);
    item.IsVisible = checked;
    items_.emplace(id, std::make_unique<TcsCubeSummaryInfo>(std::move(item)));
    ui::TreeNode* n = tv->add(parent, caption, Variant(id));
    n->setImageIndex(image);
    n->setSelectedIndex(image);
    // While this is set CheckNode returns at once, so marking a new node cannot alter the marks of
    // a parent whose children are still being added. The flag is cleared afterwards, not restored,
    // so a caller cannot hold it across this call.
    checking_ = true;
    n->setCheckState(checked ? ui::CheckState::Checked : ui::CheckState::Unchecked);
    checking_ = false;
    return n;
}

// Adds one function with its whole set of derived values. The first derived value is marked even
// if the function is not; when the user marks the function later, CheckNode finds a marked child
// and leaves the others alone.
void TfrmCubeSummarySetting::addFunctionNodes(ui::TreeNode* total, int function, const std::string& caption, bool checked) {
    TcsCubeSummaryInfo f;
    f.TypeNode = 1;
    f.index = function;
    f.FieldName = caption;
    f.FieldDisplayName = caption;
    ui::TreeNode* fn = addItem(total, f, checked);
    for (int k = 0; k < kSchemaSubFunctionCount; ++k) {
        TcsCubeSummaryInfo s;
        s.TypeNode = 2;
        s.index = k;
        s.FieldName = CubeSubFunctionNames[static_cast<size_t>(k)];
        s.FieldDisplayName = s.FieldName;
        s.FormatString = DefaultSubFunctionFormat(k);
        addItem(fn, s, k == 0);
    }
}

// Only the first function of a new total starts marked. Functions are added in the order of
// functions_, so a child's index is the function's position, which the saved schema relies on.
void TfrmCubeSummarySetting::AddSummaryNode(const std::string& FieldName, const std::string& DisplayName) {
    ui::TreeView::UpdateScope update(*tv);
    TcsCubeSummaryInfo t;
    t.FieldName = FieldName;
    t.FieldDisplayName = DisplayName.empty() ? FieldName : DisplayName;
    ui::TreeNode* total = addItem(nullptr, t, true);
    for (size_t i = 0; i < functions_.size(); ++i) addFunctionNodes(total, static_cast<int>(i), functions_[i], i == 0);
}

// A text that is not empty wins, and Map is then not looked at; with neither, the tree ends up
// empty. Only the names are taken over, and the marks start from the defaults of AddSummaryNode.
void TfrmCubeSummarySetting::LoadFromMap(const std::string& MapText, const TDimSums* Map) {
    tv->clear();
    items_.clear();
    // The old nodes are gone, and storeNodeProperties would read through this pointer at the next
    // selection.
    current_ = nullptr;
    if (!MapText.empty()) {
        for (const auto& it : ReadDimensionSchema(MapText).TotalItems) AddSummaryNode(it.FieldName, it.FieldDisplayName);
    } else if (Map) {
        for (const auto& e : *Map)
            if (e->IsSummary()) AddSummaryNode(e->FieldName, e->DisplayName);
    }
}

// Copies the editors into the item of current_. This is right only while the editors still show
// that node, so it has to run before they are refilled. The item's type decides which editor is
// read, since the hidden ones may hold values of other nodes.
void TfrmCubeSummarySetting::storeNodeProperties() {
    TcsCubeSummaryInfo* item = Item(current_);
    if (!item) return;
    item->IsVisible = current_->checkState() == ui::CheckState::Checked;
    if (item->TypeNode == 2) item->FormatString = cmbFormat->text();
    if (item->TypeNode == 0 && item->IsCalculated) item->Formula = edFormula->text();
}

void TfrmCubeSummarySetting::tvClick() {
    // Must come before current_ moves on and the editors are refilled, or the mask or formula last
    // entered would be lost.
    if (current_) storeNodeProperties();
    ui::TreeNode* node = tv->selected();
    current_ = node;
    TcsCubeSummaryInfo* item = Item(node);
    if (!item) {
        showPanel(NoPropPanel);
        btnRemoveSummary->setEnabled(false);
        return;
    }
    switch (item->TypeNode) {
    case 2: {
        showPanel(FormatPanel);
        // Masks such as "0" of position 1 and "0.0%" of position 3 are not among those offered at
        // first, so they are added when first met; otherwise there would be no index to select.
        if (cmbFormat->indexOf(item->FormatString) < 0) cmbFormat->addItem(item->FormatString);
        cmbFormat->setItemIndex(cmbFormat->indexOf(item->FormatString));
        cmbFormat->setText(item->FormatString);
        // Called directly so that the example fits the mask whether or not setting the text from
        // code raises OnChange.
        cmbFormatChange();
        btnRemoveSummary->setEnabled(false);
        break;
    }
    case 1:
        showPanel(NoPropPanel);
        btnRemoveSummary->setEnabled(false);
        break;
    default:
        if (item->IsCalculated) {
            showPanel(FormulaPanel);
            edFormula->setText(item->Formula);
            btnRemoveSummary->setEnabled(true);
        } else {
            showPanel(NoPropPanel);
            edFormula->setText("");
        }
    }
}

void TfrmCubeSummarySetting::cmbFormatChange() { lbExample->setText(SummaryFormatExample(cmbFormat->text())); }

// Brings the other marks in line after one has changed, first upwards and then downwards. Marking
// a total with no marked function also marks its first function and that function's first derived
// value. Unmarking a node leaves the marks below it, so marking it again brings back the earlier
// choice.
void TfrmCubeSummarySetting::CheckNode(ui::TreeNode* Node) {
    if (checking_ || !Node) return;
    checking_ = true;
    auto marked = [](const ui::TreeNode* n) { return n->checkState() == ui::CheckState::Checked; };
    // A parent is marked exactly when one of its children is, up to the total.
    for (ui::TreeNode* p = Node->parent(); p; p = p->parent()) {
        // The walk goes on to the root because each result feeds the next: unmarking the only
        // marked derived value clears its function, and that may clear the total.
        bool any = false;
        for (int i = 0; i < p->count(); ++i) any = any || marked(p->child(i));
        p->setCheckState(any ? ui::CheckState::Checked : ui::CheckState::Unchecked);
    }
    // A node just marked whose children are all unmarked marks its first child.
    if (marked(Node) && Node->count() > 0) {
        bool any = false;
        for (int i = 0; i < Node->count(); ++i) any = any || marked(Node->child(i));
        if (!any) {
            // Two steps down are enough, as the tree has three levels: total, function and derived
            // value.
            Node->child(0)->setCheckState(ui::CheckState::Checked);
            if (Node->child(0)->count() > 0) Node->child(0)->child(0)->setCheckState(ui::CheckState::Checked);
        }
    }
    checking_ = false;
}

void TfrmCubeSummarySetting::AddCalculatedSummary() {
    const std::string name = AskNewName("", "NewSummary");
    // Leaving the offered name unchanged counts as no answer, just like Cancel.
    if (name.empty() || name == "NewSummary") return;
    ui::TreeView::UpdateScope update(*tv);
    TcsCubeSummaryInfo t;
    t.FieldName = name;
    t.FieldDisplayName = name;
    t.IsCalculated = true;
    t.Formula = "0";
    ui::TreeNode* total = addItem(nullptr, t, true);
    // A calculated total has a single function at position 0, and LoadSummaryFile builds the same
    // shape.
    addFunctionNodes(total, 0, functions_.empty() ? CubeFunctionNames[0] : functions_[0], true);
}

void TfrmCubeSummarySetting::RemoveSummary() {
    ui::TreeNode* node = tv->selected();
    TcsCubeSummaryInfo* item = Item(node);
    // Functions, derived values and the cube's own totals are refused here, whatever state the
    // button is in.
    if (!item || item->TypeNode != 0 || !item->IsCalculated) return;
    // The items go first, while the nodes still exist to give their ids. The stack reaches the
    // functions and derived values below the total, whose entries would otherwise stay in items_.
    std::vector<ui::TreeNode*> stack{node};
    while (!stack.empty()) {
        ui::TreeNode* n = stack.back();
        stack.pop_back();
        if (const auto* id = n->data().asInt()) items_.erase(static_cast<int>(*id));
        for (int i = 0; i < n->count(); ++i) stack.push_back(n->child(i));
    }
    // Cleared before the node is removed, so that a selection event raised by the removal finds
    // nothing to store through a dead node.
    current_ = nullptr;
    tv->remove(node);
    btnRemoveSummary->setEnabled(false);
}

void TfrmCubeSummarySetting::EditFormula() {
    std::unique_ptr<TfrmCubeFormulaEditor, ui::FreeForm> editor(new TfrmCubeFormulaEditor(nullptr));
    editor->created();
    // Both trees use one image list, so the image indexes copied below mean the same pictures.
    editor->tv->setImages(tv->images());
    for (int i = 0; i < tv->rootCount(); ++i) {
        ui::TreeNode* total = tv->root(i);
        const TcsCubeSummaryInfo* t = Item(total);
        // The list offers only totals that are not calculated, each with its functions; derived
        // values are not added.
        if (!t || t->IsCalculated) continue;
        ui::TreeNode* r = editor->tv->add(nullptr, t->FieldDisplayName);
        r->setImageIndex(total->imageIndex());
        for (int j = 0; j < total->count(); ++j) {
            ui::TreeNode* f = editor->tv->add(r, total->child(j)->text());
            f->setImageIndex(total->child(j)->imageIndex());
        }
    }
    editor->mmFormula->setText(edFormula->text());
    editor->mmFormula->selectAll();
    if (editor->showModal() == ui::mr::Ok) {
        edFormula->setText(editor->mmFormula->text());
        // Writes the accepted formula into the item of current_ without waiting for the selection
        // to change. After Cancel neither the field nor the item is touched.
        storeNodeProperties();
    }
}

// The marks come from the nodes and not from the items' IsVisible, because CheckNode changes nodes
// without updating their items. Functions and derived values are written without names: their
// place in the list identifies them, and LoadSummaryFile reads them back by place.
std::string TfrmCubeSummarySetting::GetSummaryXML() {
    if (current_) storeNodeProperties();
    SummarySchema s;
    auto marked = [](const ui::TreeNode* n) { return n->checkState() == ui::CheckState::Checked; };
    for (int i = 0; i < tv->rootCount(); ++i) {
        ui::TreeNode* total = tv->root(i);
        const TcsCubeSummaryInfo* t = Item(total);
        if (!t) continue;
        SummarySchemaItem item;
        item.FieldName = t->FieldName;
        item.FieldDisplayName = t->FieldDisplayName;
        item.IsCalculated = t->IsCalculated;
        item.IsVisible = marked(total);
        item.Formula = t->Formula;
        for (int j = 0; j < total->count(); ++j) {
            ui::TreeNode* fn = total->child(j);
            SummarySchemaFunction f;
            f.IsVisible = marked(fn);
            for (int k = 0; k < fn->count(); ++k) {
                const TcsCubeSummaryInfo* sub = Item(fn->child(k));
                // A node without an item still gets an entry, with an empty mask, so that the
                // positions after it do not shift.
                f.SubFunctions.push_back({sub ? sub->FormatString : std::string(), marked(fn->child(k))});
            }
            item.Functions.push_back(std::move(f));
        }
        s.Items.push_back(std::move(item));
    }
    return WriteSummarySchema(s);
}

bool TfrmCubeSummarySetting::LoadSummaryFile(const std::string& Text) {
    const SchemaElement root = ParseSchemaXml(Text);
    const SchemaElement* items = root.Child("SummaryItems");
    // Tested before anything is cleared, so a refused text leaves the tree as it was. The spelling
    // "Symmary" belongs to the format: changing it here would refuse files that are accepted now.
    if (!qx::os::sameTextLatin(root.Name, "csCubeSymmarySetting") || !items) return false;
    // Every mark of the file is taken, also under functions marked invisible:
    // the tree shows what was saved.
    auto mark = [](const SchemaElement& e) { return SchemaBoolean(e.Attribute("IsVisible")).value_or(false); };
    tv->clear();
    items_.clear();
    current_ = nullptr;
    ui::TreeView::UpdateScope update(*tv);
    for (const auto& e : items->Children) {
        TcsCubeSummaryInfo t;
        t.FieldName = e.Attribute("FieldName");
        t.FieldDisplayName = e.Attribute("FieldDisplayName");
        t.IsCalculated = SchemaBoolean(e.Attribute("IsCalculated")).value_or(false);
        if (t.IsCalculated) t.Formula = e.Attribute("Formula");
        ui::TreeNode* total = addItem(nullptr, t, mark(e));
        // The number of functions comes from this window and not from the file. A function missing
        // in the file is added unmarked with default derived values, and surplus elements are
        // ignored.
        const size_t count = t.IsCalculated ? 1 : functions_.size();
        for (size_t j = 0; j < count; ++j) {
            const SchemaElement* fe = j < e.Children.size() ? &e.Children[j] : nullptr;
            addFunctionNodes(total, static_cast<int>(j), functions_.empty() ? std::string() : functions_[std::min(j, functions_.size() - 1)],
                             fe && mark(*fe));
            if (!fe) continue;
            ui::TreeNode* fn = total->child(static_cast<int>(j));
            for (int k = 0; k < fn->count() && static_cast<size_t>(k) < fe->Children.size(); ++k) {
                const SchemaElement& se = fe->Children[static_cast<size_t>(k)];
                // The flag keeps CheckNode out; otherwise a marked derived value could mark a
                // function that the file has as invisible.
                checking_ = true;
                fn->child(k)->setCheckState(mark(se) ? ui::CheckState::Checked : ui::CheckState::Unchecked);
                checking_ = false;
                // Without the attribute the default mask from addFunctionNodes stays; an attribute
                // that is present but empty does replace it.
                if (se.HasAttribute("FormatString")) Item(fn->child(k))->FormatString = se.Attribute("FormatString");
            }
        }
    }
    return true;
}

void TfrmCubeSummarySetting::LoadFile() {
    TcsOpenDialog d;
    d.Filter = kSummaryXmlFilter;
    if (!d.Execute()) return;
    std::ifstream in(d.FileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    LoadSummaryFile(text.str());
}

void TfrmCubeSummarySetting::SaveFile() {
    TcsSaveDialog d;
    d.Filter = kSummaryXmlFilter;
    if (!d.Execute()) return;
    std::ofstream out(d.FileName, std::ios::binary);
    out << GetSummaryXML();
    // A failed opening leaves the stream in a failed state and the output above does nothing, so
    // this test reports that case too.
    if (!out) throw std::runtime_error("Не удалось записать файл " + d.FileName);
}

void TfrmCubeSummarySetting::OkClick() {
    if (current_) storeNodeProperties();
    setModalResult(ui::mr::Ok);
}

// ---- the formula editor ----------------------------------------------------------------

TfrmCubeFormulaEditor::TfrmCubeFormulaEditor(ui::Component* owner) : Form(owner) {
    setName("frmCubeFormulaEditor");
    setCaption("Редактор формул");
    setBounds(0, 0, 520, 360);
    setPosition(ui::FormPosition::ScreenCenter);
    auto* bottom = add<ui::Panel>("pnButtons");
    bottom->setAlign(ui::Align::Bottom);
    bottom->setHeight(36);
    bottom->setBevelOuter(ui::Bevel::None);
    btnOk = bottom->add<ui::Button>("btnOk");
    btnOk->setText("Ok");
    // Ok only ends the modal loop; EditFormula then reads mmFormula and does the storing.
    btnOk->setModalResult(ui::mr::Ok);
    btnOk->setBounds(320, 6, 85, 25);
    btnCancel = bottom->add<ui::Button>("btnCancel");
    btnCancel->setText("Отмена");
    btnCancel->setModalResult(ui::mr::Cancel);
    btnCancel->setCancel(true);
    btnCancel->setBounds(412, 6, 85, 25);
    tv = add<ui::TreeView>("tv");
    tv->setAlign(ui::Align::Left);
    tv->setWidth(200);
    tv->OnDblClick = [this](ui::Component*) { tvDblClick(); };
    mmFormula = add<ui::Memo>("mmFormula");
    mmFormula->setAlign(ui::Align::Client);
    setActiveControl(mmFormula);
}

void TfrmCubeFormulaEditor::tvDblClick() {
    ui::TreeNode* n = tv->selected();
    if (!n) return;
    // A top node Sales gives "Sales", and its child Sum gives "Sales"."Sum". EditFormula fills
    // just these two levels, so looking at one parent is enough.
    const std::string text = n->parent() ? "\"" + n->parent()->text() + "\".\"" + n->text() + "\"" : "\"" + n->text() + "\"";
    mmFormula->insertText(text);
}
