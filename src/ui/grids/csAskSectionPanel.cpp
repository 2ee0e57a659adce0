#include "ui/grids/csAskSectionPanel.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "ui/base/WindowHelpers.h"

#include <algorithm>

using namespace qx::ui;
namespace db = qx::db;

TAskSectionPanel::TAskSectionPanel(Component* owner) : TcsPanel(owner) {
    setHint("Выбор склада/ секции");
    setBounds(left(), top(), ScaleToScreen(520), ScaleToScreen(80));
    Label1 = add<Label>("Label1");
    Label1->setCaption("Склад/ секция");
    cbObjects = add<TqxCombobox>("cbObjects");
    cbObjects->setDropDownRows(20);
    cbObjects->setHint("Объект учета (Alt+стрелка вниз открывает список)");
    cbObjects->OnExit = [this](Component*) { ObjectsExit(); };
    Label2 = add<Label>("Label2");
    Label2->setCaption("");
    SectionPanel = add<TcsPanelCode>("SectionPanel");
    SectionPanel->SetCaption(" ");
    SectionPanel->SetCodeLength(10);
    SectionPanel->setHint("Справочник складов (F2 - вызов справочника)");
    SectionPanel->TableName = "CommonSpr";
    SectionPanel->SetFieldCode("Code");
    SectionPanel->SetFieldName("Name");
    SectionPanel->BeforeButtonClick = [this](Component*) { BindSectionPanel(); };
    layoutRows();
    BindSectionPanel();
}

void TAskSectionPanel::resized() {
    layoutRows();
    TcsPanel::resized();
}

void TAskSectionPanel::layoutRows() {
    if (!Label1 || !cbObjects || !Label2 || !SectionPanel) return;
    // The rows stand 34 pixels apart in a panel of 80, closer in a lower one.
    const int first = height() >= ScaleToScreen(76) ? ScaleToScreen(14) : ScaleToScreen(4);
    const int second = height() >= ScaleToScreen(76) ? ScaleToScreen(48) : ScaleToScreen(32);
    const int left = ScaleToScreen(112), room = std::max(ScaleToScreen(120), width() - left - ScaleToScreen(8));
    Label1->setBounds(ScaleToScreen(20), first, ScaleToScreen(90), ScaleToScreen(16));
    cbObjects->setBounds(left, first, std::min(ScaleToScreen(250), room), ScaleToScreen(21));
    Label2->setBounds(ScaleToScreen(20), second + ScaleToScreen(4), ScaleToScreen(90), ScaleToScreen(16));
    SectionPanel->setBounds(left, second, std::min(ScaleToScreen(400), room), SectionPanel->height());
}

int TAskSectionPanel::selected() const {
    const int i = cbObjects->itemIndex();
    return i >= 0 && i < int(ids_.size()) ? i : -1;
}

void TAskSectionPanel::SetDatabaseName(const std::string& Value) {
    databaseName_ = Value;
    SectionPanel->DatabaseName = Value;
    cbObjects->setItems({});
    typeSpr_.clear();
    ids_.clear();
    codeSprDefault_.clear();
    if (Value.empty()) return;
    try {
        TReadQuery q;
        q.SetDatabaseName(Value);
        q.SetSQL("SELECT * FROM Type_oper WHERE Has_row >= 1 AND Status >= 0\nORDER BY Name");
        std::vector<std::string> names;
        const TSelectedRows rows = q.OpenRows();
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            auto value = [&](const char* name) -> const db::Value& { return rows.Field(r, name); };
            names.push_back(Trim(value("Name").asString()));
            typeSpr_.push_back(int(value("Type_spr").asInt64()));
            ids_.push_back(int(value("Id").asInt64()));
            codeSprDefault_.push_back(TrimRight(value("CodeSprDefault").asString()));
        }
        cbObjects->setItems(names);
        cbObjects->Loaded();
        BindSectionPanel();
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "SetDatabaseName", e.what(), false);
    }
}

void TAskSectionPanel::BindSectionPanel() {
    const int i = selected();
    // The section picker lists the records of the chosen object's reference.
    const int type = i >= 0 ? typeSpr_[i] : 0;
    SectionPanel->InSetup = true;
    SectionPanel->SetFilterText("Id_Type = " + std::to_string(type));
    SectionPanel->InSetup = false;
    if (i < 0 && SectionPanel->IdValue() != 0) SectionPanel->ClearClick();
}

void TAskSectionPanel::ObjectsExit() {
    BindSectionPanel();
    const int i = selected();
    if (i >= 0 && Trim(SectionPanel->CodeText()).empty() && !codeSprDefault_[i].empty())
        SectionPanel->SetCodeText(codeSprDefault_[i]);
}

int TAskSectionPanel::TypeSection() const {
    const int i = selected();
    return i >= 0 ? typeSpr_[i] : 0;
}

void TAskSectionPanel::SetTypeSection(int Value) {
    int found = -1;
    for (size_t i = 0; i < typeSpr_.size(); ++i)
        if (typeSpr_[i] == Value) {
            found = int(i);
            break;
        }
    cbObjects->setItemIndex(found);
    ObjectsExit();
}

int TAskSectionPanel::IdTypeOper() const {
    const int i = selected();
    return i >= 0 ? ids_[i] : 0;
}

int TAskSectionPanel::IdSection() const { return SectionPanel->IdValue(); }

int TAskSectionPanel::IdShop() const {
    const int id = IdSection();
    if (id <= 0 || databaseName_.empty()) return 0;
    const db::Value v = SelectOneValue(databaseName_,
                                       "SELECT Type_Oper.IdShop FROM CommonSpr, Type_oper\n"
                                       "  WHERE CommonSpr.id = :IdSpr AND Type_oper.type_spr = CommonSpr.Id_type\n"
                                       "  AND Type_oper.Has_row >= 1",
                                       {{"IdSpr", db::Value(id)}});
    return v.isNull() ? 0 : int(v.asInt64());
}

std::string TAskSectionPanel::CodeSection() const { return IdSection() > 0 ? SectionPanel->CodeText() : std::string(); }

void TAskSectionPanel::SetCodeSection(const std::string& Value) { SectionPanel->SetCodeText(Value); }

std::string TAskSectionPanel::NameSection() const {
    if (IdSection() <= 0) return std::string();
    return SectionPanel->EditNameText();
}

void TAskSectionPanel::SetFocus() {
    if (cbObjects->canFocus()) cbObjects->setFocus();
}

void TAskSectionPanel::SetIdTypeOper(int Id) {
    const auto it = std::find(ids_.begin(), ids_.end(), Id);
    cbObjects->setItemIndex(it == ids_.end() ? -1 : int(it - ids_.begin()));
    ObjectsExit();
}

void TAskSectionPanel::KeepOnlyObject(int Id) {
    const auto it = std::find(ids_.begin(), ids_.end(), Id);
    if (it == ids_.end()) {
        cbObjects->setItems({});
        typeSpr_.clear();
        ids_.clear();
        codeSprDefault_.clear();
    } else {
        const size_t i = size_t(it - ids_.begin());
        const std::vector<std::string> items = cbObjects->items();
        cbObjects->setItems({i < items.size() ? items[i] : std::string()});
        typeSpr_ = {typeSpr_[i]};
        ids_ = {ids_[i]};
        codeSprDefault_ = {codeSprDefault_[i]};
    }
    cbObjects->setItemIndex(ids_.empty() ? -1 : 0);
    BindSectionPanel();
}

void TAskSectionPanel::KeepOnlyObjects(const std::vector<int>& Ids) {
    if (Ids.empty()) return;
    const std::vector<std::string> items = cbObjects->items();
    std::vector<std::string> names;
    std::vector<int> typeSpr, ids;
    std::vector<std::string> codes;
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (std::find(Ids.begin(), Ids.end(), ids_[i]) == Ids.end()) continue;
        names.push_back(i < items.size() ? items[i] : std::string());
        typeSpr.push_back(typeSpr_[i]);
        ids.push_back(ids_[i]);
        codes.push_back(codeSprDefault_[i]);
    }
    cbObjects->setItems(names);
    typeSpr_ = std::move(typeSpr);
    ids_ = std::move(ids);
    codeSprDefault_ = std::move(codes);
    cbObjects->setItemIndex(-1);
    BindSectionPanel();
}
