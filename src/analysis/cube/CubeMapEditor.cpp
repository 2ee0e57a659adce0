/*
 * Runs the form that edits a cube's dimension map: a tree of six groups whose child nodes stand
 * for fields, beside panels of properties. A field node carries just an id, and its description
 * lives in descr_ under that id. Choosing a node writes the controls back to the previous one,
 * current_, and then loads them from the new one, so edits reach a description only through
 * storeNodeProperties. Dragging copies a field into a group or reorders it. Loading and saving
 * convert the five groups of placed fields from and to schema text; the free fields come from
 * DataSet and are not saved.
 */
#include "analysis/cube/CubeMapEditor.h"

#include "analysis/olap/CubeSchema.h"
#include "platform/db/DataSet.h"
#include "platform/os/TextCase.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csFileDialog.h"

#include <fstream>
#include <sstream>

namespace ui = qx::ui;
using namespace qx::olap;

// A field YEAR shown as "Год" gives: Год {Field:"YEAR"; Integer}. TreeClick searches this text for
// the type and the closing brace, so a change of the format must be made there too.
std::string DescrNodeCaption(const TcsDescrNode& Node) {
    return Node.FieldDisplayName + " {Field:\"" + Node.FieldName + "\"; " + Node.FieldType + "}";
}

std::vector<std::string> FillDefaultAttributes(const std::string& Attributes) { return SchemaAttributeNames(Attributes); }

// ---- TframeCheckList ----------------------------------------------------------------

TframeCheckList::TframeCheckList(ui::Component* owner) : Panel(owner) {
    setBevelOuter(ui::Bevel::None);
    ToolBar = add<ui::ToolBar>("ToolBar");
    ToolBar->setAlign(ui::Align::Top);
    SelectAllBtn = ToolBar->addButton("SelectAllBtn", "Выделить все");
    DeselectAllBtn = ToolBar->addButton("DeselectAllBtn", "Снять выделение");
    ToolBar->addSeparator();
    OkBtn = ToolBar->addButton("OkBtn", "Ok");
    CancelBtn = ToolBar->addButton("CancelBtn", "Отмена");
    chkL = add<ui::TreeView>("chkL");
    chkL->setAlign(ui::Align::Client);
    chkL->setCheckBoxes(true);
}

void TframeCheckList::Clear() { chkL->clear(); }

// Items are added at the root level, where AttrPickerOk collects them.
void TframeCheckList::Add(const std::string& Text, bool Checked) {
    ui::TreeNode* n = chkL->add(nullptr, Text);
    n->setCheckState(Checked ? ui::CheckState::Checked : ui::CheckState::Unchecked);
}

// ---- TfrmCubeMapEditor ------------------------------------------------------------------

namespace {

const char* const kXmlFilter = "*.xml|*.xml";

// Only the label is placed here, 3 pixels lower than the row's control so that their texts line
// up; the caller adds the control at the same top.
ui::Panel* propertyRow(ui::Panel* panel, int top, const char* caption) {
    auto* l = panel->add<ui::Label>();
    l->setText(caption);
    l->setBounds(8, top + 3, 110, 16);
    return panel;
}

} // namespace

TfrmCubeMapEditor::TfrmCubeMapEditor(ui::Component* owner) : Form(owner) {
    setName("frmCubeMapEditor");
    setCaption("Dimension Map Editor");
    setBounds(0, 0, 640, 420);
    setPosition(ui::FormPosition::ScreenCenter);
    setKeyPreview(true);
    LoadCommonBitmaps();

    StatusBar = add<ui::StatusBar>("StatusBar");
    StatusBar->addPanel("F4-Изменить видимое название", 180);
    StatusBar->addPanel("Del-Удалить", 80);
    StatusBar->addPanel("", 50);

    auto* bottom = add<ui::Panel>("pnButtons");
    bottom->setAlign(ui::Align::Bottom);
    bottom->setHeight(36);
    bottom->setBevelOuter(ui::Bevel::None);
    btnOk = bottom->add<ui::Button>("btnOk");
    btnOk->setText("Ok");
    btnOk->setModalResult(ui::mr::Ok);
    btnOk->setBounds(440, 6, 85, 25);
    btnCancel = bottom->add<ui::Button>("btnCancel");
    btnCancel->setText("Отмена");
    btnCancel->setModalResult(ui::mr::Cancel);
    // Escape presses this button, which is why the name editor below has to swallow that key.
    btnCancel->setCancel(true);
    btnCancel->setBounds(532, 6, 85, 25);

    ToolBar = add<ui::ToolBar>("ToolBar");
    ToolBar->setAlign(ui::Align::Top);
    tbLoadMap = ToolBar->addButton("tbLoadMap", "Load", CommonImageIndex::DBT_OPEN);
    tbLoadMap->setHint("Load ");
    tbLoadMap->OnClick = [this](ui::Component*) { LoadMapFile(); };
    btnSaveMap = ToolBar->addButton("btnSaveMap", "Save", CommonImageIndex::DBT_SAVE);
    btnSaveMap->OnClick = [this](ui::Component*) { SaveMapFile(); };
    tbNewComposite = ToolBar->addButton("tbNewComposite", "Composite");
    tbNewComposite->setHint("Create composite dimension");
    tbNewComposite->setEnabled(false);

    // The properties of the node chosen, on the right.
    auto* right = add<ui::Panel>("pnRight");
    right->setAlign(ui::Align::Right);
    right->setWidth(300);
    right->setBevelOuter(ui::Bevel::None);
    pnItemProp = right->add<ui::Panel>("pnItemProp");
    pnItemProp->setAlign(ui::Align::Top);
    pnItemProp->setHeight(22);

    DimensionPanel = right->add<ui::Panel>("DimensionPanel");
    DimensionPanel->setAlign(ui::Align::Client);
    DimensionPanel->setBevelOuter(ui::Bevel::None);
    const std::string clear = "DBT_CLEAR";
    // An editable combo can hold a field name that is not in its list; the others take only a
    // listed item. selectText depends on this difference.
    auto combo = [&](ui::Panel* p, const char* name, int top, const char* caption, bool editable) {
        propertyRow(p, top, caption);
        auto* c = p->add<ui::ComboBox>(name);
        c->setBounds(120, top, 140, 21);
        c->setStyle(editable ? ui::ComboBox::Style::DropDown : ui::ComboBox::Style::DropDownList);
        return c;
    };
    auto clearButton = [&](ui::Panel* p, const char* name, int top, ui::ComboBox* target) {
        auto* b = p->add<ui::Button>(name);
        b->setBounds(264, top, 21, 21);
        b->setGlyph(clear);
        // The text is cleared besides the index because an editable combo may hold typed text with
        // no item chosen. The button keeps a plain pointer to its combo; both belong to the same
        // panel.
        b->OnClick = [target](ui::Component*) {
            target->setItemIndex(-1);
            target->setText("");
        };
        return b;
    };
    TACombo = combo(DimensionPanel, "TACombo", 8, "Total appearance:", false);
    // The position in this list is the number kept in TotalAppearance: 0, 1 or 2, and -1 for no
    // choice. Reordering the items would change the meaning of saved maps.
    TACombo->setItems({"First", "Last", "Invisible"});
    DataSetCombo = combo(DimensionPanel, "DataSetCombo", 34, "Dimension table:", false);
    DeleteDatasetBTN = clearButton(DimensionPanel, "DeleteDatasetBTN", 34, DataSetCombo);
    DataSetCombo->OnChange = [this](ui::Component*) { DataSetComboChange(); };
    IDCombo = combo(DimensionPanel, "IDCombo", 60, "ID Field", true);
    DeleteIDBTN = clearButton(DimensionPanel, "DeleteIDBTN", 60, IDCombo);
    ParentIDCombo = combo(DimensionPanel, "ParentIDCombo", 86, "ParentID Field", true);
    DeleteParentIDBTN = clearButton(DimensionPanel, "DeleteParentIDBTN", 86, ParentIDCombo);
    propertyRow(DimensionPanel, 112, "Attributes");
    AttrEdit = DimensionPanel->add<ui::Edit>("AttrEdit");
    AttrEdit->setBounds(120, 112, 140, 21);
    AttrSelectBTN = DimensionPanel->add<ui::Button>("AttrSelectBTN");
    AttrSelectBTN->setText("...");
    AttrSelectBTN->setBounds(264, 112, 21, 21);
    AttrSelectBTN->OnClick = [this](ui::Component*) { ShowAttrPicker(); };
    DefaultAttrCombo = combo(DimensionPanel, "DefaultAttrCombo", 138, "Default attribute", false);
    SortCombo = combo(DimensionPanel, "SortCombo", 164, "Default sorting:", false);
    // As above, the position is the stored DefaultSorting, so DropNode's 1 is "By name ascending"
    // and its 3 is "Custom".
    SortCombo->setItems({"By database order", "By name ascending", "By name descending", "Custom"});
    TransformGroupBox = DimensionPanel->add<ui::GroupBox>("TransformGroupBox");
    TransformGroupBox->setBounds(8, 192, 280, 110);
    TransformGroupBox->setVisible(false);
    EnableTransformationCB = TransformGroupBox->add<ui::CheckBox>("EnableTransformationCB");
    EnableTransformationCB->setText("Enable range transformation");
    EnableTransformationCB->setBounds(8, 16, 250, 17);
    auto* memberCount = TransformGroupBox->add<ui::Label>();
    memberCount->setText("Member Count");
    memberCount->setBounds(8, 40, 100, 16);
    scMemberCountEdit = TransformGroupBox->add<ui::SpinEdit>("scMemberCountEdit");
    scMemberCountEdit->setBounds(120, 38, 80, 21);
    EqualDensityRB = TransformGroupBox->add<ui::CheckBox>("EqualDensityRB");
    EqualDensityRB->setText("\"Equal density of distribution\" method");
    EqualDensityRB->setBounds(8, 64, 260, 17);
    EqualDensityRB->setChecked(true);
    EqualRangeRB = TransformGroupBox->add<ui::CheckBox>("EqualRangeRB");
    EqualRangeRB->setText("\"Equal range of distribution\" method");
    EqualRangeRB->setBounds(8, 86, 260, 17);
    // The two are one choice.
    EqualDensityRB->OnClick = [this](ui::Component*) {
        EqualDensityRB->setChecked(true);
        EqualRangeRB->setChecked(false);
    };
    EqualRangeRB->OnClick = [this](ui::Component*) {
        EqualRangeRB->setChecked(true);
        EqualDensityRB->setChecked(false);
    };

    DimComponentPanel = right->add<ui::Panel>("DimComponentPanel");
    DimComponentPanel->setAlign(ui::Align::Client);
    DimComponentPanel->setBevelOuter(ui::Bevel::None);
    dcDataSetCombo = combo(DimComponentPanel, "dcDataSetCombo", 8, "Dimension table:", false);
    dcDeleteDataSetBTN = clearButton(DimComponentPanel, "dcDeleteDataSetBTN", 8, dcDataSetCombo);
    dcDataSetCombo->OnChange = [this](ui::Component*) { dcDataSetComboChange(); };
    dcIDCombo = combo(DimComponentPanel, "dcIDCombo", 34, "ID Field", false);
    dcDeleteIDBTN = clearButton(DimComponentPanel, "dcDeleteIDBTN", 34, dcIDCombo);
    dcNameCombo = combo(DimComponentPanel, "dcNameCombo", 60, "Name Field", true);
    dcDeleteNameBTN = clearButton(DimComponentPanel, "dcDeleteNameBTN", 60, dcNameCombo);
    propertyRow(DimComponentPanel, 86, "Format string");
    dcFormatStringEdit = DimComponentPanel->add<ui::Edit>("dcFormatStringEdit");
    dcFormatStringEdit->setBounds(120, 86, 140, 21);

    NoPropPanel = right->add<ui::Panel>("NoPropPanel");
    NoPropPanel->setAlign(ui::Align::Client);
    NoPropPanel->setText("No properties available for this item");

    Tree = add<ui::TreeView>("Tree");
    Tree->setAlign(ui::Align::Client);
    Tree->setDragMode(ui::DragMode::Automatic);
    Tree->setHint("Move with mouse to another tree area...");
    // The order is part of the data: a root's position becomes its image index, and DropNode
    // copies that index into TypeNode. Rows are 0, columns 1, filter 2, totals 3, key fields 4 and
    // free fields 5, so a group inserted in the middle would shift the numbers in saved maps.
    const std::pair<ui::TreeNode**, const char*> roots[] = {{&RowsNode, "Строки"},   {&ColsNode, "Столбцы"},
                                                            {&PagesNode, "Фильтр"},  {&TotalsNode, "Итоги"},
                                                            {&KeysNode, "Ключевые поля"}, {&FreeNode, "Свободные поля"}};
    int image = 0;
    for (auto [node, caption] : roots) {
        *node = Tree->add(nullptr, caption);
        (*node)->setImageIndex(image);
        (*node)->setSelectedIndex(image++);
    }
    Tree->OnSelect = [this](ui::Component*, ui::TreeNode*) { TreeClick(); };
    // Any node of a tree is accepted while it hovers; DropNode decides at the drop what may really
    // be done.
    Tree->OnDragOver = [](ui::Component*, ui::DragObject& drag, int, int, ui::DragState, bool& accept) {
        accept = ui::TreeView::draggedNode(drag) != nullptr;
    };
    Tree->OnDragDrop = [this](ui::Component*, ui::DragObject& drag, int x, int y) {
        DropNode(ui::TreeView::draggedNode(drag), Tree->nodeAt(x, y));
    };
    popTree = make<ui::PopupMenu>("popTree");
    miChangeDisplayname = popTree->add("Change Display name", ui::makeShortCut(ui::vk::F4, ui::shift::None),
                                       [this](ui::Component*) { ChangeDisplayName(); });
    miDeleteItem = popTree->add("Delete Item", ui::makeShortCut(ui::vk::Delete, ui::shift::None),
                                [this](ui::Component*) { DeleteItem(); });
    miCreateComposite = popTree->add("Create Composite dimension");
    miCreateComposite->setEnabled(false);
    Tree->setPopupMenu(popTree);

    LabelEdit = add<ui::Edit>("LabelEdit");
    LabelEdit->setVisible(false);
    LabelEdit->OnKeyDown = [this](ui::Component*, ui::KeyCode& key, ui::ShiftState) {
        // Return accepts the name and Escape drops it. The key is set to 0 so that it goes no
        // further: Escape would otherwise reach the form's Cancel button.
        if (key == ui::vk::Return || key == ui::vk::Escape) {
            finishLabelEdit(key == ui::vk::Return);
            key = 0;
        }
    };
    setActiveControl(Tree);
}

TfrmCubeMapEditor::~TfrmCubeMapEditor() = default;

// The three panels fill the same area, so exactly the one passed is left visible.
void TfrmCubeMapEditor::setPanel(ui::Panel* panel, const std::string& caption) {
    for (ui::Panel* p : {DimensionPanel, DimComponentPanel, NoPropPanel}) p->setVisible(p == panel);
    pnItemProp->setText(caption);
}

// LookupTables must be filled before the form is shown. Both combos list its names in its own
// order, which lets tableAt take a combo's item index as the index of the table.
void TfrmCubeMapEditor::doShow() {
    setPanel(NoPropPanel, "");
    std::vector<std::string> names;
    for (const auto& [name, ds] : LookupTables) names.push_back(name);
    DataSetCombo->setItems(names);
    dcDataSetCombo->setItems(names);
    Form::doShow();
}

// Gives nullptr for a null node, for a group root, which has no id, and for an id no longer in
// descr_. Callers use that to tell fields from groups. The description is held by a unique_ptr, so
// the pointer stays good until removeNode erases the entry.
TcsDescrNode* TfrmCubeMapEditor::Descr(const ui::TreeNode* Node) const {
    if (!Node || !Node->data().asInt()) return nullptr;
    auto it = descr_.find(static_cast<int>(*Node->data().asInt()));
    return it == descr_.end() ? nullptr : it->second.get();
}

// Climbs to the root above the node; a root is its own group, and nullptr gives nullptr.
ui::TreeNode* TfrmCubeMapEditor::GroupOf(ui::TreeNode* Node) const {
    while (Node && Node->parent()) Node = Node->parent();
    return Node;
}

ui::TreeNode* TfrmCubeMapEditor::addNode(ui::TreeNode* parent, TcsDescrNode descr, ui::TreeNode* before) {
    const int id = nextId_++;
    // The caption and the image are taken first because the description is moved away in the next
    // step.
    const std::string caption = DescrNodeCaption(descr);
    const int image = descr.TypeNode;
    descr_.emplace(id, std::make_unique<TcsDescrNode>(std::move(descr)));
    ui::TreeNode* n = Tree->add(parent, caption, Variant(id));
    n->setImageIndex(image);
    n->setSelectedIndex(image);
    // The tree adds at the end of the group; with `before` given, the node is then moved in front
    // of it.
    if (before) n->moveTo(before, ui::NodeAttach::Insert);
    return n;
}

// Field nodes have to be removed through here, so that the node, its description and current_ go
// together. current_ is cleared first: left alone, it would point to a destroyed node and the next
// storeNodeProperties would read it.
void TfrmCubeMapEditor::removeNode(ui::TreeNode* node) {
    if (node == current_) current_ = nullptr;
    if (const auto* id = node->data().asInt()) descr_.erase(static_cast<int>(*id));
    Tree->remove(node);
}

void TfrmCubeMapEditor::clearChildren(ui::TreeNode* group) {
    while (group->count() > 0) removeNode(group->child(group->count() - 1));
}

void TfrmCubeMapEditor::FillFreeFields() {
    // The old list is cleared even when there is no DataSet, so no fields of an earlier one
    // remain.
    clearChildren(FreeNode);
    if (!DataSet) return;
    std::vector<qx::db::FieldDef> defs;
    // A data set that already has fields is read as it is and is neither opened nor closed.
    if (DataSet->fieldCount() > 0) {
        for (int i = 0; i < DataSet->fieldCount(); ++i) {
            qx::db::FieldDef d = DataSet->field(i).def();
            defs.push_back(d);
        }
    } else {
        // An unopened query tells its fields by its definitions.
        try {
            if (DataSet->fieldDefs().empty()) {
                DataSet->open();
                DataSet->close();
            }
        } catch (const std::exception&) {
            // The list of free fields stays empty: nothing else can be offered.
        }
        defs = DataSet->fieldDefs();
    }
    for (const auto& d : defs) {
        // Blob fields are not offered for the map.
        if (qx::db::isBlobType(d.type)) continue;
        TcsDescrNode n;
        // 5 is the image index of the free fields' root.
        n.TypeNode = 5;
        // The label comes from the field object if there is one; a data set known only by its
        // definitions shows the plain name.
        const qx::db::Field* f = DataSet->findField(d.name);
        n.FieldDisplayName = f ? f->displayLabel() : d.name;
        n.FieldName = d.name;
        n.FieldType = std::string(SchemaFieldTypeName(d.type));
        addNode(FreeNode, std::move(n));
    }
}

// Replaces the placed fields with those of the schema and leaves the free fields as they are. The
// descriptions are copied member by member, and SaveMapText holds the reverse copy: a new property
// has to be added in both, or it is lost on the way.
void TfrmCubeMapEditor::LoadMapText(const std::string& Text) {
    for (ui::TreeNode* g : {RowsNode, ColsNode, PagesNode, TotalsNode, KeysNode}) clearChildren(g);
    current_ = nullptr;
    const DimensionSchema s = ReadDimensionSchema(Text);
    const std::pair<const std::vector<DimensionSchemaItem>*, ui::TreeNode*> groups[] = {
        {&s.ColItems, ColsNode}, {&s.RowItems, RowsNode}, {&s.PageItems, PagesNode}, {&s.TotalItems, TotalsNode},
        {&s.KeyItems, KeysNode}};
    // Holds back the tree's updates until the function returns, as many nodes may be added.
    ui::TreeView::UpdateScope update(*Tree);
    for (const auto& [items, group] : groups)
        for (const auto& it : *items) {
            TcsDescrNode n;
            n.TypeNode = it.TypeNode;
            n.FieldName = it.FieldName;
            n.FieldDisplayName = it.FieldDisplayName;
            n.FieldType = it.FieldType;
            n.TotalAppearance = it.TotalAppearance;
            n.DefaultSorting = it.DefaultSorting;
            n.DimensionTable = it.DimensionTable;
            n.IdField = it.IdField;
            n.ParentIdField = it.ParentIdField;
            n.Attributes = it.Attributes;
            n.DefaultAttribute = it.DefaultAttribute;
            n.EnableRangeTransformation = it.EnableRangeTransformation;
            n.MemberCount = it.MemberCount;
            n.TypeRangeTransformation = it.TypeRangeTransformation;
            n.FormatString = it.FormatString;
            addNode(group, std::move(n));
        }
}

void TfrmCubeMapEditor::SaveMapText(std::string& Text) {
    // The latest edits may still be only in the controls; without this step the chosen node would
    // be saved with its old properties.
    if (current_) storeNodeProperties();
    DimensionSchema s;
    const std::pair<ui::TreeNode*, std::vector<DimensionSchemaItem>*> groups[] = {
        {ColsNode, &s.ColItems}, {RowsNode, &s.RowItems}, {PagesNode, &s.PageItems}, {TotalsNode, &s.TotalItems},
        {KeysNode, &s.KeyItems}};
    for (const auto& [group, items] : groups)
        for (int i = 0; i < group->count(); ++i) {
            const TcsDescrNode* n = Descr(group->child(i));
            if (!n) continue;
            DimensionSchemaItem it;
            it.FieldName = n->FieldName;
            it.FieldDisplayName = n->FieldDisplayName;
            it.FieldType = n->FieldType;
            it.TypeNode = n->TypeNode;
            it.TotalAppearance = n->TotalAppearance;
            it.DefaultSorting = n->DefaultSorting;
            it.DimensionTable = n->DimensionTable;
            it.IdField = n->IdField;
            it.ParentIdField = n->ParentIdField;
            it.Attributes = n->Attributes;
            it.DefaultAttribute = n->DefaultAttribute;
            it.EnableRangeTransformation = n->EnableRangeTransformation;
            it.MemberCount = n->MemberCount;
            it.TypeRangeTransformation = n->TypeRangeTransformation;
            it.FormatString = n->FormatString;
            items->push_back(std::move(it));
        }
    Text = WriteDimensionSchema(s);
}

void TfrmCubeMapEditor::TreeClick() {
    ui::TreeNode* node = Tree->selected();
    if (!node) return;
    // Only the direct parent is looked at. For a group root it is null, which matches none of the
    // groups and leads to the empty panel.
    ui::TreeNode* group = node->parent();
    if (group == RowsNode || group == ColsNode || group == PagesNode) setPanel(DimensionPanel, "Dimension");
    else if (group == TotalsNode) setPanel(DimComponentPanel, "Summary");
    else if (group == KeysNode) setPanel(NoPropPanel, "Key Fields");
    else if (group == FreeNode) setPanel(NoPropPanel, "Fact Table Fields");
    else setPanel(NoPropPanel, "");
    const std::string& text = node->text();
    // Ranges apply to numbers, so the box depends on the type at the end of the caption: a node
    // ending in "; Float}" shows it, one ending in "; String}" does not. The box sits on
    // DimensionPanel and is seen only together with it.
    TransformGroupBox->setVisible(text.find("; Integer}") != std::string::npos || text.find("; Float}") != std::string::npos ||
                                  text.find("; BCD}") != std::string::npos);
    // The store must come before the show: showNodeProperties overwrites the same controls, and
    // the edits of the previous node would be gone.
    if (current_) storeNodeProperties();
    // Roots and free fields have no editable properties, so current_ stays null for them and
    // nothing is written back later.
    if (Descr(node) && group != FreeNode && group) showNodeProperties(node);
}

// An index of -1, which a combo has with nothing chosen, gives nullptr, as does one past the end.
qx::db::DataSet* TfrmCubeMapEditor::tableAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= LookupTables.size()) return nullptr;
    return LookupTables[static_cast<size_t>(index)].second;
}

void TfrmCubeMapEditor::fillFieldCombos(ui::ComboBox* tables, ui::ComboBox* a, ui::ComboBox* b) {
    // Cleared before the table is looked up, so with no table chosen the fields of the former one
    // are not offered.
    a->clearItems();
    b->clearItems();
    qx::db::DataSet* ds = tableAt(tables->itemIndex());
    if (!ds) return;
    // Opening the table is a way to learn its fields. An active one is left alone, since the
    // close() that follows would shut it for whoever has it open.
    if (ds->fieldDefs().empty() && !ds->active()) {
        try {
            ds->open();
            ds->close();
        } catch (const std::exception&) {
            return;  // a table that cannot tell its fields offers none
        }
    }
    for (const auto& d : ds->fieldDefs()) {
        a->addItem(d.name);
        b->addItem(d.name);
    }
}

void TfrmCubeMapEditor::DataSetComboChange() { fillFieldCombos(DataSetCombo, IDCombo, ParentIDCombo); }
void TfrmCubeMapEditor::dcDataSetComboChange() { fillFieldCombos(dcDataSetCombo, dcIDCombo, dcNameCombo); }

namespace {

// When the text is not in the list, the index becomes -1 and the style decides: for "CODE" with no
// such item, IDCombo, a DropDown, still shows "CODE", while dcIDCombo, a DropDownList, is blank.
void selectText(ui::ComboBox* c, const std::string& text) {
    c->setItemIndex(c->indexOf(text));
    c->setText(c->itemIndex() >= 0 || c->style() == ui::ComboBox::Style::DropDown ? text : std::string());
}

} // namespace

void TfrmCubeMapEditor::showNodeProperties(ui::TreeNode* node) {
    current_ = node;
    TcsDescrNode& d = *Descr(node);
    // 3 is a node of the totals group, which has its own set of controls; the rest use those of
    // DimensionPanel. storeNodeProperties must branch in the same way.
    if (d.TypeNode == 3) {
        // The table goes first: its fields fill the two field combos, and only then can the field
        // names be found in them.
        selectText(dcDataSetCombo, d.DimensionTable);
        dcDataSetComboChange();
        selectText(dcIDCombo, d.IdField);
        selectText(dcNameCombo, d.DefaultAttribute);
        dcFormatStringEdit->setText(d.FormatString);
        return;
    }
    // A number outside the list selects nothing: 2 shows "Invisible", 3 shows an empty combo.
    TACombo->setItemIndex(d.TotalAppearance >= 0 && d.TotalAppearance < 3 ? d.TotalAppearance : -1);
    SortCombo->setItemIndex(d.DefaultSorting >= 0 && d.DefaultSorting < 4 ? d.DefaultSorting : -1);
    selectText(DataSetCombo, d.DimensionTable);
    DataSetComboChange();
    selectText(IDCombo, d.IdField);
    ParentIDCombo->setText(d.ParentIdField);
    AttrEdit->setText(d.Attributes);
    // The default attribute can be chosen only from the node's own attributes, so the list is
    // rebuilt from them before the selection.
    DefaultAttrCombo->setItems(FillDefaultAttributes(d.Attributes));
    selectText(DefaultAttrCombo, d.DefaultAttribute);
    EnableTransformationCB->setChecked(d.EnableRangeTransformation);
    scMemberCountEdit->setText(std::to_string(d.MemberCount));
    if (d.TypeRangeTransformation == 0) {
        EqualDensityRB->setChecked(true);
        EqualRangeRB->setChecked(false);
    } else if (d.TypeRangeTransformation == 1) {
        EqualDensityRB->setChecked(false);
        EqualRangeRB->setChecked(true);
    }
}

// Writes the controls into the description of current_ and forgets the node; only
// showNodeProperties ties the controls to a node again. With current_ null it changes nothing.
void TfrmCubeMapEditor::storeNodeProperties() {
    TcsDescrNode* d = Descr(current_);
    current_ = nullptr;
    if (!d) return;
    if (d->TypeNode == 3) {
        d->DimensionTable = dcDataSetCombo->text();
        d->IdField = dcIDCombo->text();
        d->DefaultAttribute = dcNameCombo->text();
        d->FormatString = dcFormatStringEdit->text();
        return;
    }
    d->TotalAppearance = TACombo->itemIndex();
    d->DefaultSorting = SortCombo->itemIndex();
    d->DimensionTable = DataSetCombo->text();
    d->IdField = IDCombo->text();
    d->ParentIdField = ParentIDCombo->text();
    d->Attributes = AttrEdit->text();
    d->DefaultAttribute = DefaultAttrCombo->text();
    d->EnableRangeTransformation = EnableTransformationCB->checked();
    const std::string count = scMemberCountEdit->text();
    int value = 0;
    try {
        size_t used = 0;
        value = std::stoi(count, &used);
        // The whole text has to be a number: "12" gives 12, while for "12x" only two of three
        // characters are used and the result is 1. Empty text or a number too large for int throws
        // and also ends as 1.
        if (used != count.size()) value = 1;
    } catch (const std::exception&) {
        value = 1;  // no number: one range
    }
    d->MemberCount = value;
    d->TypeRangeTransformation = EqualDensityRB->checked() ? 0 : 1;
}

// Drops on empty space and on the node itself are ignored. A field not yet placed is copied into
// the target's group, and the dragged node stays where it was, so the free fields remain a full
// list to drag from.
void TfrmCubeMapEditor::DropNode(ui::TreeNode* Dragged, ui::TreeNode* Target) {
    if (!Dragged || !Target || Dragged == Target) return;
    // The group roots themselves cannot be dragged.
    if (!Descr(Dragged) && !Dragged->parent()) return;
    // A field is placed once: a drop selects its placed node, and only moves
    // the dragged one within its own group.
    if (const TcsDescrNode* dragged = Descr(Dragged)) {
        ui::TreeNode* used = nullptr;
        // Fields are compared by FieldName, since the display name can be edited. Free nodes are
        // passed over, otherwise each free field would find itself and count as placed.
        for (ui::TreeNode* n : Tree->allNodes()) {
            const TcsDescrNode* d = Descr(n);
            if (d && GroupOf(n) != FreeNode && d->FieldName == dragged->FieldName) {
                used = n;
                break;
            }
        }
        if (used) {
            Tree->setSelected(used);
            // A drop on a sibling puts the dragged node before it; a drop on its own group's root
            // moves it to the end. Any other target leaves the nodes in place.
            if (Target->parent() == Dragged->parent()) Dragged->moveTo(Target, ui::NodeAttach::Insert);
            else if (Target == Dragged->parent()) Dragged->moveTo(Target, ui::NodeAttach::AddChild);
            return;
        }
    }
    const TcsDescrNode* from = Descr(Dragged);
    if (!from) return;
    // A field node has the image of its group, so the right type results whether the drop hits the
    // root or one of its fields: on the totals it is 3.
    const int image = Target->imageIndex();
    TcsDescrNode n;
    n.TypeNode = image;
    n.FieldDisplayName = from->FieldDisplayName;
    n.FieldName = from->FieldName;
    n.FieldType = from->FieldType;
    n.TotalAppearance = 1;
    // The name is compared in upper case, so "Month_Sale" matches "MONTH_" and gets sorting 3. By
    // name, April would stand before January.
    const std::string upper = qx::os::upperRus(n.FieldName);
    n.DefaultSorting = upper.find("MONTH_") != std::string::npos || upper.find("DAYOFWEEK_") != std::string::npos ||
                               upper.find("DAYASSTRING_") != std::string::npos
                           ? 3
                           : 1;
    // Dropped on a field, the new node goes before it; dropped on a root, it becomes the last
    // child.
    ui::TreeNode* made = Target->parent() ? addNode(Target->parent(), std::move(n), Target) : addNode(Target, std::move(n));
    if (!Target->expanded()) Target->expand();
    Tree->setSelected(made);
}

void TfrmCubeMapEditor::ChangeDisplayName() {
    ui::TreeNode* node = Tree->selected();
    if (!node) return;
    TcsDescrNode* d = Descr(node);
    if (!d) return;
    // Delete Item has the Del shortcut, and while the name is edited that key belongs to the text.
    // finishLabelEdit enables the item again, so each end of editing must go through it.
    miDeleteItem->setEnabled(false);
    // The editor offers and takes the display name alone.
    editing_ = node;
    LabelEdit->setText(d->FieldDisplayName);
    LabelEdit->setBounds(Tree->left() + 40, Tree->top() + 4, 200, 21);
    LabelEdit->setVisible(true);
    setActiveControl(LabelEdit);
    LabelEdit->selectAll();
}

// Ends the editing for both keys. Only with `accept` is the name taken over, but the caption is
// built anew in either case.
void TfrmCubeMapEditor::finishLabelEdit(bool accept) {
    ui::TreeNode* node = editing_;
    // Cleared at once, so that a repeated call finds no node and changes nothing.
    editing_ = nullptr;
    LabelEdit->setVisible(false);
    miDeleteItem->setEnabled(true);
    setActiveControl(Tree);
    // The node may have left the tree while the editor was open. contains() is asked before Descr,
    // which would read the node.
    if (!node || !Tree->contains(node)) return;
    TcsDescrNode* d = Descr(node);
    if (!d) return;
    if (accept) d->FieldDisplayName = LabelEdit->text();
    node->setText(DescrNodeCaption(*d));
}

void TfrmCubeMapEditor::DeleteItem() {
    ui::TreeNode* node = Tree->selected();
    // The panels' pending edits of the current node are dropped.
    current_ = nullptr;
    // Roots and free fields cannot be deleted. A deleted field can be placed again, because its
    // free node was never taken away and DropNode no longer finds a placed one.
    if (!node || !Descr(node) || GroupOf(node) == FreeNode) return;
    removeNode(node);
}

void TfrmCubeMapEditor::ShowAttrPicker() {
    // The list is made at the first use and kept; later calls only empty it, so the handlers are
    // connected once.
    if (!AttrPicker) {
        AttrPicker = DimensionPanel->add<TframeCheckList>("AttrPicker");
        AttrPicker->OkBtn->OnClick = [this](ui::Component*) { AttrPickerOk(); };
        AttrPicker->CancelBtn->OnClick = [this](ui::Component*) { AttrPickerCancel(); };
    } else {
        AttrPicker->Clear();
    }
    // The list hangs under the edit and reaches to the right edge of the "..." button: with the
    // edit at 120 and the button ending at 264 + 21 = 285 it is 165 wide.
    AttrPicker->setBounds(AttrEdit->left(), AttrEdit->top() + AttrEdit->height(),
                          AttrSelectBTN->left() + AttrSelectBTN->width() - AttrEdit->left(), 200);
    if (qx::db::DataSet* ds = tableAt(DataSetCombo->itemIndex())) {
        if (ds->fieldDefs().empty() && !ds->active()) {
            try {
                ds->open();
                ds->close();
            } catch (const std::exception&) {
                // A table that cannot tell its fields offers none to pick.
            }
        }
        // With a comma on both sides only whole names match: for "GRID,NAME," the list is
        // ",GRID,NAME,", where ",NAME," is found and ",ID," is not.
        const std::string list = "," + AttrEdit->text();
        for (const auto& d : ds->fieldDefs()) AttrPicker->Add(d.name, list.find("," + d.name + ",") != std::string::npos);
    }
    // These buttons stay off while the list is open, so it cannot be opened a second time or its
    // table be cleared by them. AttrPickerCancel turns the same four on again.
    for (ui::Button* b : {DeleteDatasetBTN, DeleteIDBTN, DeleteParentIDBTN, AttrSelectBTN}) b->setEnabled(false);
    AttrPicker->setVisible(true);
}

void TfrmCubeMapEditor::AttrPickerOk() {
    std::string text;
    std::vector<std::string> names;
    for (int i = 0; i < AttrPicker->chkL->rootCount(); ++i) {
        ui::TreeNode* n = AttrPicker->chkL->root(i);
        if (n->checkState() != ui::CheckState::Checked) continue;
        // Every name is followed by a comma, the last one too: two ticked fields give
        // "CODE,NAME,". The comma at the end is what ShowAttrPicker needs to recognise the last
        // name next time.
        text += n->text() + ",";
        names.push_back(n->text());
    }
    AttrEdit->setText(text);
    DefaultAttrCombo->setItems(names);
    // Hiding the list and enabling the buttons is the same for Ok and Cancel; the choice is
    // already in the controls by now.
    AttrPickerCancel();
}

void TfrmCubeMapEditor::AttrPickerCancel() {
    AttrPicker->setVisible(false);
    for (ui::Button* b : {DeleteDatasetBTN, DeleteIDBTN, DeleteParentIDBTN, AttrSelectBTN}) b->setEnabled(true);
}

void TfrmCubeMapEditor::LoadMapFile() {
    TcsOpenDialog d;
    d.Filter = kXmlFilter;
    if (!d.Execute()) return;
    // Binary mode hands the bytes to the schema reader unchanged, without converting line ends.
    std::ifstream in(d.FileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    LoadMapText(text.str());
}

void TfrmCubeMapEditor::SaveMapFile() {
    TcsSaveDialog d;
    d.Filter = kXmlFilter;
    if (!d.Execute()) return;
    std::string text;
    // The text is finished before the file is opened, because opening it for writing empties it.
    SaveMapText(text);
    std::ofstream out(d.FileName, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("Не удалось записать файл " + d.FileName);
}
