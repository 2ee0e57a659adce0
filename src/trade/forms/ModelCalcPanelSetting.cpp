#include "trade/forms/ModelCalcPanelSetting.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "platform/os/NameValue.h"
#include "platform/ui/DisplayControls.h"
#include "ui/grids/csListIdGrid.h"

#include <string>

using namespace qx::ui;

// ---- the bindings ------------------------------------------------------------------------------

void TModelCalcBindings::Load(std::string_view Stored) {
    lines_.clear();
    std::string line;
    auto flush = [&] {
        std::string t = Trim(line);
        line.clear();
        const qx::os::NameValue nv = qx::os::splitNameValue(t);
        if (!nv.hasEquals) return;
        const int id = StrToIntSafe(Trim(nv.name));
        if (id == 0 || Has(id)) return;
        lines_.push_back(t);
    };
    for (char c : Stored) {
        if (c == '.' || c == ';' || c == '\r' || c == '\n')
            flush();
        else
            line += c;
    }
    flush();
}

std::string TModelCalcBindings::Text() const {
    std::string text;
    for (const std::string& l : lines_) {
        const qx::os::NameValue nv = qx::os::splitNameValue(l);
        if (!nv.hasEquals || Trim(nv.value).empty()) continue;
        text += l + ";";
    }
    return text.empty() ? " " : text;
}

int TModelCalcBindings::find(int Id) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The name of a line is a number: " 7 =" is the line of 7.
        const qx::os::NameValue nv = qx::os::splitNameValue(lines_[i]);
        if (nv.hasEquals && StrToIntSafe(Trim(nv.name)) == Id) return int(i);
    }
    return -1;
}

bool TModelCalcBindings::Has(int Id) const { return find(Id) >= 0; }

void TModelCalcBindings::Ensure(int Id) {
    if (!Has(Id)) lines_.push_back(std::to_string(Id) + "=");
}

TModelCalcBinding TModelCalcBindings::Read(int Id) const {
    TModelCalcBinding b;
    const int i = find(Id);
    if (i < 0) return b;
    const std::string value = Trim(qx::os::valueOf(lines_[size_t(i)]));
    const size_t comma = value.find(',');
    if (comma == std::string::npos || comma == 0) return b;
    b.IdModel = StrToIntSafe(Trim(value.substr(0, comma)));
    b.Mode = StrToIntSafe(Trim(value.substr(comma + 1)));
    return b;
}

void TModelCalcBindings::Store(int Id, int IdModel, int Mode) {
    const int i = find(Id);
    if (IdModel == 0) {
        if (i >= 0) lines_.erase(lines_.begin() + i);
        return;
    }
    const std::string line = std::to_string(Id) + "=" + std::to_string(IdModel) + "," + std::to_string(Mode);
    if (i >= 0)
        lines_[size_t(i)] = line;
    else
        lines_.push_back(line);
}

// ---- the panel -----------------------------------------------------------------------------------

TModelCalcPanelSetting::TModelCalcPanelSetting(Component* owner) : TcsPanel(owner) {
    setCaption("");
    setBounds(0, 0, 400, 260);
    CorrOperGrid = add<TcsListIdGrid>("CorrOperGrid");
    CorrOperGrid->TableName = "Type_oper";
    CorrOperGrid->FieldId = "Id";
    CorrOperGrid->FieldName = "Name";
    CorrOperGrid->FieldCode = "Code";
    CorrOperGrid->DefaultOrder = "Code";
    CorrOperGrid->UseListWindow = true;
    CorrOperGrid->setAlign(Align::Top);
    CorrOperGrid->setBounds(0, 0, 400, 191);
    lblModel = add<Label>("lblModel");
    lblModel->setCaption("Модель калькуляции");
    lblModel->setBounds(4, 196, 150, 16);
    cmbModelCalc = add<LookupComboBox>("cmbModelCalc");
    cmbModelCalc->setStyle(ComboBox::Style::DropDownList);
    cmbModelCalc->setKeyField("id");
    cmbModelCalc->setListField("name");
    cmbModelCalc->setBounds(4, 214, 190, 24);
    cmbButtonMode = add<ComboBox>("cmbButtonMode");
    cmbButtonMode->setStyle(ComboBox::Style::DropDownList);
    cmbButtonMode->setItems({"Не показывать", "<Обходить> кнопку", "Фокусировать на кнопке",
                             "Первоначально фокусировать на кнопке"});
    cmbButtonMode->setBounds(200, 214, 190, 24);
    hookGrid();
}

TModelCalcPanelSetting::~TModelCalcPanelSetting() {
    if (CorrOperGrid) {
        CorrOperGrid->Query().afterScroll = nullptr;
        CorrOperGrid->Query().beforeScroll = nullptr;
    }
}

void TModelCalcPanelSetting::hookGrid() {
    CorrOperGrid->Query().afterScroll = [this](qx::db::DataSet&) { ShowBinding(); };
    CorrOperGrid->Query().beforeScroll = [this](qx::db::DataSet&) { StoreBinding(); };
}

void TModelCalcPanelSetting::OpenModelList() {
    if (!modelList_) {
        modelList_ = std::make_unique<TcsQuery>();
        modelList_->SetDatabaseName(MainConnectionName);
        modelList_->SetSqlText("SELECT * FROM ModelCalc ORDER BY Name");
    }
    modelList_->close();
    modelList_->open();
    std::vector<std::string> captions;
    std::vector<Variant> keys;
    for (modelList_->first(); !modelList_->eof(); modelList_->next()) {
        captions.push_back((*modelList_)["Name"].asString());
        keys.push_back(Variant(int64_t((*modelList_)["Id"].asInteger())));
    }
    const Variant kept = cmbModelCalc->keyValue();
    cmbModelCalc->setList(std::move(captions), std::move(keys));
    cmbModelCalc->setKeyValue(kept);
}

void TModelCalcPanelSetting::Load(std::string_view ModelsCalc, std::string_view CorrOper) {
    Bindings.Load(ModelsCalc);
    CorrOperGrid->SetListId(std::string(CorrOper));
    ShowBinding();
}

int TModelCalcPanelSetting::currentId() const {
    TcsQuery& q = CorrOperGrid->Query();
    if (!q.active() || q.isEmpty()) return 0;
    qx::db::Field* f = q.findField("Id");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

void TModelCalcPanelSetting::ShowBinding() {
    const int id = currentId();
    if (id == 0) {
        cmbModelCalc->setKeyValue(Variant());
        cmbButtonMode->setItemIndex(-1);
        return;
    }
    Bindings.Ensure(id);
    const TModelCalcBinding b = Bindings.Read(id);
    cmbModelCalc->setKeyValue(b.IdModel ? Variant(int64_t(b.IdModel)) : Variant());
    cmbButtonMode->setItemIndex(b.Mode);
}

void TModelCalcPanelSetting::StoreBinding() {
    const int id = currentId();
    if (id == 0) return;
    Bindings.Ensure(id);
    const Variant key = cmbModelCalc->keyValue();
    const int model = key.isEmpty() ? 0 : int(key.asIntOr(0));
    Bindings.Store(id, model, cmbButtonMode->itemIndex());
}

std::string TModelCalcPanelSetting::GetModelsCalcText() {
    StoreBinding();
    return Bindings.Text();
}

void TModelCalcPanelSetting::SetEditing(bool Editing) {
    cmbModelCalc->setEnabled(Editing);
    cmbButtonMode->setEnabled(Editing);
    CorrOperGrid->ListIdReadOnly = !Editing;
}
