#include "script/host/ScriptSetting.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/SyntaxMemo.h"
#include "script/host/ScriptExport.h"
#include "script/host/csTreeDbPanel.h"
#include "script/library/csScripter.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/csCommonBitmap.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <variant>

using namespace qx::ui;

namespace {

const char* const kCardCaption = "Описание скрипта";
const char* const kSaveChanges = "Сохранить изменения?";

// The text of a script kept in a file of the workstation, as the card shows
// it; a relative name lies in the program's home folder.
bool readScriptFile(const std::string& FileName, std::string& Text) {
    std::filesystem::path path(qx::os::toNativePath(FileName));
    if (path.is_relative()) path = std::filesystem::path(qx::os::programHomeFolder()) / path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

} // namespace

TfrmScriptSetting::TfrmScriptSetting(Component* owner, TcsScripter& Runner) : TFormKart(owner), runner_(Runner) {
    DatabaseName = Runner.DatabaseName;
    Interpreter.onGetUnit = [this](qx::script::Script& Sender, const std::string& UnitName, std::string& UnitText) {
        return runner_.GetUnit(Sender, UnitName, UnitText);
    };
    setCaption("Настройка скриптов");
    setClientSize(780, 470);
    setPosition(FormPosition::ScreenCenter);
    setKeyPreview(true);
    LoadCommonBitmaps();

    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->setBounds(0, 450, 780, 20);
    StatusBar1->addPanel("F4-Редактировать", 150);
    StatusBar1->addPanel("F9-Редактировать текст скрипта", 260);
    auto* pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setBounds(0, 410, 780, 40);
    SpeedButton1 = pnlBottom->add<Button>("SpeedButton1");
    SpeedButton1->setCaption("Экспорт скриптов");
    SpeedButton1->setBounds(8, 6, 150, 28);
    SpeedButton1->OnClick = [this](Component*) { SpeedButton1Click(); };
    SpeedButton2 = pnlBottom->add<Button>("SpeedButton2");
    SpeedButton2->setCaption("Импорт скриптов");
    SpeedButton2->setBounds(166, 6, 150, 28);
    SpeedButton2->OnClick = [this](Component*) { SpeedButton2Click(); };
    BtnOk = pnlBottom->add<TBtnOk>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(580, 6, 92, 28);
    // The buttons decide themselves whether the window stays.
    BtnOk->setModalResult(mr::None);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel = pnlBottom->add<TBtnCancel>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setBounds(680, 6, 92, 28);
    BtnCancel->setModalResult(mr::None);
    BtnCancel->OnClick = [this](Component*) { BtnCancelClick(); };
    OkButton = BtnOk;

    TreePanel = add<TcsTreeDbPanel>("TreePanel");
    TreePanel->setAlign(Align::Left);
    TreePanel->setBounds(0, 0, 260, 410);
    TreePanel->DatabaseName = DatabaseName;
    TreePanel->TableName = "ListScripts";
    TreePanel->FieldId = "Id";
    TreePanel->FieldParent = "IdParent";
    TreePanel->FieldName = "DESCRIPTION";
    // A click, a new node chosen by keys, and every command of the tree's
    // own tool bar show the card of the node now selected.
    TreePanel->tv->OnClick = [this](Component*) { ShowSelectedCard(); };
    TreePanel->tv->OnSelect = [this](Component*, TreeNode* node) {
        if (!EditMode) ShowScriptCard(node);
    };
    Splitter1 = add<Splitter>("Splitter1");
    Splitter1->setAlign(Align::Left);
    Splitter1->setBounds(260, 0, 4, 410);

    auto* pnlRight = add<Panel>("pnlRight");
    pnlRight->setAlign(Align::Client);
    pnlRight->setBounds(264, 0, 516, 410);
    tbMain = pnlRight->add<ToolBar>("tbMain");
    tbMain->setAlign(Align::Top);
    tbMain->setBounds(0, 0, 516, 26);
    tbMain->setImages(CommonImages);
    tbMain->setHotImages(CommonImagesHot);
    tbMain->setDisabledImages(CommonImagesDisabled);
    auto button = [this](const char* name, const char* image, const char* hint, std::function<void()> run) {
        ToolButton* b = tbMain->addButton(name, "", CommonImageIndex::ByName(image));
        b->setHint(hint);
        b->setShowHint(true);
        b->OnClick = [run = std::move(run)](Component*) { run(); };
        return b;
    };
    btnShowScript = button("btnShowScript", "DBT_FULLWINDOW", "Показать или скрыть описание скрипта",
                           [this] { btnShowScriptClick(); });
    btnShowScript->setStyle(ToolButton::Style::Check);
    btnEditDescription = button("btnEditDescription", "DBT_EDIT", "Редактировать свойства скрипта",
                                [this] { btnEditDescriptionClick(); });
    btnSave = button("btnSave", "DBT_SAVE", "Сохранить", [this] { btnSaveClick(); });
    btnEditScript = button("btnEditScript", "DBT_DESIGN", "Редактировать скрипт", [this] { btnEditScriptClick(); });
    btnCompile = button("btnCompile", "DBT_COMPILE", "Компилировать скрипт", [this] { btnCompileClick(); });
    btnExportClasses = button("btnExportClasses", "DBT_FUNCTION", "Создать XML файл списка всех классов языка",
                              [this] { btnExportClassesClick(); });
    btnSaveToFile = button("btnSaveToFile", "DBT_EXPORTTOEXCELDATASOURCE", "Выгрузить все скрипты в файл",
                           [this] { SpeedButton1Click(); });
    btnImportFromFile = button("btnImportFromFile", "DBT_OPEN", "Импорт скриптов из файла",
                               [this] { SpeedButton2Click(); });

    pgMain = pnlRight->add<PageControl>("pgMain");
    pgMain->setAlign(Align::Client);
    pgMain->setBounds(0, 26, 516, 384);
    tsCard = pgMain->addPage("tsCard", "Карточка скрипта");
    tsText = pgMain->addPage("tsText", "Текст скрипта");
    placeCard();
    memoText = MakeCodeMemo(*tsText, stPascal);
    memoText->setName("memoText");
    memoText->setReadOnly(true);
    if (auto* code = dynamic_cast<TfrSyntaxMemo*>(memoText)) code->SetShowGutter(false);

    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (shift::keys(shift) != shift::None) return;
        if (key == vk::Escape) {
            key = 0;
            close();
        } else if (key == vk::F4) {
            key = 0;
            if (!EditMode && ShowScript) btnEditDescriptionClick();
        } else if (key == vk::F9) {
            key = 0;
            if (!EditMode && ShowScript) btnEditScriptClick();
        }
    };
    OnShow = [this](Component*) {
        TreePanel->Reload();
        btnSave->setEnabled(false);
        btnEditDescription->setEnabled(true);
        if (!ShowScript) {
            btnShowScript->setDown(true);
            SetShowScript(true);
        }
        ShowSelectedCard();
    };
    OnActivate = [this](Component*) {
        // Coming back to the window (a box closed) keeps a card being edited.
        if (!EditMode) ShowSelectedCard();
    };
    // A card being edited is saved or dropped before the window goes.
    OnCloseQuery = [this](Component*, bool& CanClose) {
        if (!EditMode) return;
        BtnCancelClick();
        CanClose = !EditMode;
    };
    OnClose = [](Component*, CloseAction& Action) { Action = CloseAction::Hide; };
    SetEditMode(false);
    SetShowScript(false);
}

TfrmScriptSetting::~TfrmScriptSetting() = default;

void TfrmScriptSetting::placeCard() {
    pnlCard = tsCard->add<Panel>("pnlCard");
    pnlCard->setAlign(Align::Client);
    pnlCard->setBounds(0, 0, 508, 350);
    int top = 10;
    auto label = [this](const char* Caption, int Top, int Left = 8, int Width = 140) {
        auto* l = pnlCard->add<Label>();
        l->setCaption(Caption);
        l->setBounds(Left, Top + 3, Width, 18);
        return l;
    };
    auto edit = [&](const char* Name, const char* Caption, int Width) {
        label(Caption, top);
        auto* e = pnlCard->add<Edit>(Name);
        e->setBounds(150, top, Width, 24);
        top += 30;
        return e;
    };
    edtId = edit("edtId", "Id", 90);
    edtId->setReadOnly(true);
    label("Язык прогр.", top);
    cmbLang = pnlCard->add<ComboBox>("cmbLang");
    cmbLang->setStyle(ComboBox::Style::DropDownList);
    cmbLang->setBounds(150, top, 160, 24);
    cmbLang->setItems({ScriptLanguageNames[0], ScriptLanguageNames[1], ScriptLanguageNames[2], ScriptLanguageNames[3]});
    cmbLang->setItemIndex(0);
    top += 30;
    edtName = edit("edtName", "Имя (англ.)", 240);
    edtDescription = edit("edtDescription", "Описание ", 340);
    chbMenu = pnlCard->add<CheckBox>("chbMenu");
    chbMenu->setCaption("Создавать раздел в дереве прав");
    chbMenu->setBounds(8, top, 260, 22);
    chbMenu->OnClick = [this](Component*) { chbMenuClick(); };
    lblIdTreeTask = label("Id раздела", top, 290, 90);
    edtIdTreeTask = pnlCard->add<Edit>("edtIdTreeTask");
    edtIdTreeTask->setBounds(390, top, 100, 24);
    edtIdTreeTask->setReadOnly(true);
    top += 30;
    edtFileName = edit("edtFileName", "Имя файла", 340);
    auto option = [&](const char* Name, const char* Caption) {
        auto* c = pnlCard->add<CheckBox>(Name);
        c->setCaption(Caption);
        c->setBounds(8, top, 495, 22);
        top += 26;
        return c;
    };
    chbDebugMode = option("chbDebugMode", "Режим отладки (пошаговое выполнение)");
    chbStoreInMemory = option("chbStoreInMemory", "Хранить в оперативной памяти");
    chbExtendedCharset =
        option("chbExtendedCharset", "Разрешено использование национальных символов в идентификаторах");
    chbMenuClick();
}

// ------------------------------------------------------------------ states

void TfrmScriptSetting::SetShowScript(bool Value) {
    ShowScript = Value;
    pgMain->setVisible(Value);
    btnEditDescription->setEnabled(Value && !EditMode);
    btnEditScript->setEnabled(Value && !EditMode);
    btnSave->setEnabled(Value && EditMode);
    if (Value) ShowSelectedCard();
}

void TfrmScriptSetting::SetEditMode(bool Value) {
    EditMode = Value;
    if (Value) EditedId = TcsTreeDbPanel::NodeKey(TreePanel->tv->selected());
    TreePanel->setEnabled(!Value);
    btnEditDescription->setEnabled(!Value && ShowScript);
    btnEditScript->setEnabled(!Value && ShowScript);
    btnShowScript->setEnabled(!Value);
    btnSave->setEnabled(Value);
    BtnOk->setVisible(Value);
    BtnCancel->setVisible(Value);
    pnlCard->setEnabled(Value);
    // The text may be typed on the card being edited as well as in the
    // debugger; a text kept in a file is only shown.
    memoText->setReadOnly(!Value || !Trim(edtFileName->text()).empty());
    // The debugger is there only on a screen that has it.
    btnEditScript->setVisible(static_cast<bool>(ScripterWindows().OpenScript));
}

// ------------------------------------------------------------------ the card

void TfrmScriptSetting::ShowSelectedCard() { ShowScriptCard(TreePanel->tv->selected()); }

void TfrmScriptSetting::ShowScriptCard(TreeNode* Node) {
    if (EditMode) BtnCancelClick();
    if (!Node || !ShowScript) return;
    CurrentId = TcsTreeDbPanel::NodeKey(Node);
    LoadTextUnit();
}

void TfrmScriptSetting::LoadTextUnit() {
    ScriptCard card;
    std::string text;
    if (CurrentId <= 0 || !ReadScriptCard(DatabaseName, CurrentId, card, text)) {
        card = ScriptCard{};
        text.clear();
    }
    Loaded = {card, text};
    edtId->setText(card.Id > 0 ? std::to_string(card.Id) : std::string());
    cmbLang->setItemIndex(card.Lang);
    edtName->setText(card.Name);
    edtDescription->setText(card.Description);
    chbMenu->setChecked(card.IsMenu);
    edtIdTreeTask->setText(card.IdTreeTask ? std::to_string(*card.IdTreeTask) : std::string());
    edtFileName->setText(card.FileName);
    chbDebugMode->setChecked(card.DebugMode);
    chbStoreInMemory->setChecked(card.StoreInMemory);
    chbExtendedCharset->setChecked(card.ExtendedCharset);
    chbMenuClick();
    if (!card.FileName.empty()) {
        text.clear();
        if (!readScriptFile(card.FileName, text)) ShowWarning("Файл \"" + card.FileName + "\" не найден!");
    }
    LoadedText = text;
    memoText->setText(text);
    ResetCodeMemo(*memoText);
}

bool TfrmScriptSetting::CheckNameUnique(const std::string& Name, int Id) {
    if (ScriptNameUnique(DatabaseName, Name, Id)) return true;
    ShowWarning(DuplicateScriptNameText(Trim(Name)));
    return false;
}

void TfrmScriptSetting::chbMenuClick() {
    lblIdTreeTask->setVisible(chbMenu->checked());
    edtIdTreeTask->setVisible(chbMenu->checked());
}

// ------------------------------------------------------------------ commands

void TfrmScriptSetting::btnShowScriptClick() {
    if (EditMode) return;
    SetShowScript(!ShowScript);
    btnShowScript->setDown(ShowScript);
}

void TfrmScriptSetting::btnEditDescriptionClick() {
    if (!EditMode && CurrentId <= 0) return;
    // Edited from the row as it stands now: a text the debugger of this
    // window saved since the card was shown is not taken for another
    // workstation's.
    if (!EditMode) LoadTextUnit();
    SetEditMode(!EditMode);
    pgMain->setActivePage(tsCard);
    if (EditMode) setActiveControl(edtName);
}

bool TfrmScriptSetting::BtnOkClick() {
    if (!EditMode) return false;
    ScriptCard card;
    card.Id = CurrentId;
    card.Name = Trim(edtName->text());
    card.Description = edtDescription->text();
    card.FileName = Trim(edtFileName->text());
    card.Lang = std::max(0, cmbLang->itemIndex());
    card.DebugMode = chbDebugMode->checked();
    card.StoreInMemory = chbStoreInMemory->checked();
    card.ExtendedCharset = chbExtendedCharset->checked();
    card.IsMenu = chbMenu->checked();
    if (card.FileName.empty()) card.Script = memoText->text();
    std::string error;
    // A refused save says why and keeps the card as typed, still editing.
    if (!WriteScriptCard(DatabaseName, card, error, Loaded.Card.Id == card.Id ? &Loaded : nullptr)) {
        ShowError(error);
        return false;
    }
    // What is stored now, for a further save of the card still open.
    card.IdTreeTask = Loaded.Card.IdTreeTask;
    Loaded.Card = card;
    if (card.Script) Loaded.Script = *card.Script;
    const int edited = EditedId;
    SetEditMode(false);
    forgetLoaded(card.Id);
    TreeNode* node = edited > 0 ? TreePanel->tv->findByData(qx::ui::Variant(edited)) : nullptr;
    if (node) node->setText(card.Description);
    else ShowWarning("Ошибка при исправлении названия ветки");
    return true;
}

void TfrmScriptSetting::btnSaveClick() {
    const bool editing = EditMode;
    if (BtnOkClick() && editing) SetEditMode(true);
}

void TfrmScriptSetting::BtnCancelClick() {
    if (!EditMode) return;
    if (AskQuestion(kCardCaption, kSaveChanges)) {
        BtnOkClick();
        return;
    }
    SetEditMode(false);
    ShowSelectedCard();
}

// The runner reads a row kept in memory once: after its card or its code
// changed it is read again.
void TfrmScriptSetting::forgetLoaded(int Id) {
    if (const TcsScript* s = runner_.Scripts.FindById(Id)) runner_.Scripts.Remove(s->Name);
}

void TfrmScriptSetting::btnCompileClick() {
    if (EditMode || CurrentId <= 0) return;
    const std::string name = Trim(edtName->text());
    if (!CheckNameUnique(name, CurrentId)) return;
    if (name.empty()) {
        ShowWarning("Не определено название скрипта.");
        return;
    }
    LoadTextUnit();
    Interpreter.clear();
    Interpreter.setParent(&qx::script::globalUnit());
    Interpreter.setText(memoText->text());
    Interpreter.setSyntaxName(ScriptLanguageNames[std::clamp(cmbLang->itemIndex(), 0, 3)]);
    Interpreter.setExtendedCharset(chbExtendedCharset->checked());
    if (!Interpreter.compile()) {
        const std::string unit = Interpreter.errorUnit().empty() ? UpperCaseRus(name) : Interpreter.errorUnit();
        ShowError("Ошибка при компиляции скрипта " + unit + ": " + Interpreter.errorPos() + ": " +
                  Interpreter.errorMessage());
        return;
    }
    std::ostringstream code;
    Interpreter.saveCompiled(code);
    std::string error;
    if (!WriteScriptCode(DatabaseName, CurrentId, code.str(), error)) {
        ShowError("Ошибка при сохранении откомпилированного кода.\r" + error);
        return;
    }
    forgetLoaded(CurrentId);
}

void TfrmScriptSetting::btnEditScriptClick() {
    if (EditMode || CurrentId <= 0) return;
    if (!CheckNameUnique(edtName->text(), CurrentId)) return;
    LoadTextUnit();
    const std::string name = Trim(edtName->text());
    if (name.empty()) {
        ShowWarning("Не определено имя скрипта.");
        return;
    }
    if (!ScripterWindows().OpenScript || !runner_.ShowDebugger()) {
        ShowWarning(runner_.LastError.empty() ? "Отладчик скриптов открывается только на экране" : runner_.LastError);
        return;
    }
    TcsScript script;
    script.Name = UpperCaseRus(name);
    script.Text = LoadedText;
    script.Id = CurrentId;
    script.ExtendedCharset = chbExtendedCharset->checked();
    script.LangName = ScriptLanguageNames[std::clamp(cmbLang->itemIndex(), 0, 3)];
    ScripterWindows().OpenScript(runner_, script);
}

void TfrmScriptSetting::btnExportClassesClick() {
    auto save = [](std::string& FileName) {
        FileDialogRequest r;
        r.kind = FileDialogRequest::Kind::Save;
        r.title = "Укажите имя файла";
        r.filter = "XML файл (*.xml)|*.XML";
        r.defaultExt = "XML";
        if (!runFileDialog(r)) return false;
        FileName = r.fileName;
        return true;
    };
    auto write = [](const std::string& FileName, const std::string& Text) {
        std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
        out << Text;
        out.close();
        if (!out) ShowError("Невозможно записать в файл " + FileName);
        return static_cast<bool>(out);
    };
    std::string file;
    if (!save(file) || !write(file, UnitListingXml(qx::script::globalUnit()))) return;
    // Then what the window's interpreter holds with the card's text.
    Interpreter.clear();
    Interpreter.setParent(&qx::script::globalUnit());
    Interpreter.setText(memoText->text());
    if (save(file)) write(file, UnitListingXml(Interpreter));
}

void TfrmScriptSetting::SpeedButton1Click() {
    if (EditMode) return;
    std::unique_ptr<TfrmScriptExport, FreeForm> w(app().createForm<TfrmScriptExport>("frmScriptExport"));
    w->DatabaseName = DatabaseName;
    w->showModal();
}

void TfrmScriptSetting::SpeedButton2Click() {
    if (EditMode) return;
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.filter = "XML|*.XML";
    if (!runFileDialog(r) || r.fileName.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(r.fileName, ec)) {
        ShowWarning("Файл не найден");
        return;
    }
    std::vector<ScriptPacketRow> rows;
    try {
        rows = ReadScriptPacket(r.fileName);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    std::unique_ptr<TfrmScriptExport, FreeForm> w(app().createForm<TfrmScriptExport>("frmScriptExport"));
    w->DatabaseName = DatabaseName;
    w->ImportRows = rows;
    if (w->showModal() != mr::Ok) return;
    std::string error;
    if (!ImportScripts(DatabaseName, rows, w->CheckedIds(), error)) {
        ShowError(error);
        return;
    }
    // Scripts the runner keeps in memory are read again.
    for (const ScriptPacketRow& row : rows)
        if (!Trim(row.Name).empty()) runner_.Scripts.Remove(row.Name);
    TreePanel->Reload();
    ShowSelectedCard();
}

// ------------------------------------------------------------------ the window

namespace {

// The runner keeps its settings window; it goes with the runner.
struct SettingsWindowHolder {
    Watch<TfrmScriptSetting> form;
    ~SettingsWindowHolder() {
        if (TfrmScriptSetting* f = form.get()) f->free();
    }
};

} // namespace

TfrmScriptSetting* ShowScriptSettingsWindow(TcsScripter& Runner) {
    auto holder = std::static_pointer_cast<SettingsWindowHolder>(Runner.SettingsForm);
    TfrmScriptSetting* w = holder ? holder->form.get() : nullptr;
    if (!w) {
        w = app().createForm<TfrmScriptSetting>("frmScriptSetting", Runner);
        holder = std::make_shared<SettingsWindowHolder>();
        holder->form = w;
        Runner.SettingsForm = holder;
    }
    w->show();
    w->SetFocus();
    return w;
}

// ------------------------------------------------------------------ class lists

std::string UnitListingXml(const qx::script::Unit& Unit) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("Unit");
    pugi::xml_node classes = root.append_child("Classes");
    for (const auto& cls : Unit.classes()) {
        if (cls->removed) continue;
        pugi::xml_node c = classes.append_child("Class");
        c.append_attribute("Name") = cls->name.c_str();
        if (const qx::script::ClassInfo* a = cls->ancestor()) c.append_attribute("Ancestor") = a->name.c_str();
        for (const auto& ctor : cls->constructors())
            c.append_child("Constructor").append_attribute("Declaration") = ctor->sig.text.c_str();
        for (const auto& [upper, member] : cls->members()) {
            if (const auto* m = std::get_if<std::shared_ptr<qx::script::MethodInfo>>(&member)) {
                if ((*m)->sig.kind == qx::script::Signature::Kind::Constructor) continue;
                c.append_child("Method").append_attribute("Declaration") = (*m)->sig.text.c_str();
            } else if (const auto* p = std::get_if<std::shared_ptr<qx::script::PropertyInfo>>(&member)) {
                pugi::xml_node x = c.append_child("Property");
                x.append_attribute("Name") = (*p)->name.c_str();
                x.append_attribute("Type") = (*p)->type.name.c_str();
                if (!(*p)->writable()) x.append_attribute("ReadOnly") = "True";
            } else if (const auto* e = std::get_if<std::shared_ptr<qx::script::EventInfo>>(&member)) {
                c.append_child("Event").append_attribute("Name") = (*e)->name.c_str();
            }
        }
    }
    pugi::xml_node functions = root.append_child("Functions");
    std::map<std::string, pugi::xml_node> categories;
    for (const auto& f : Unit.functions()) {
        if (f->removed) continue;
        pugi::xml_node& category = categories[f->category];
        if (!category) {
            category = functions.append_child("Category");
            category.append_attribute("Name") = qx::script::categoryCaption(f->category).c_str();
        }
        pugi::xml_node x = category.append_child("Function");
        x.append_attribute("Declaration") = f->sig.text.c_str();
        if (!f->description.empty()) x.append_attribute("Description") = f->description.c_str();
    }
    pugi::xml_node constants = root.append_child("Constants");
    for (const auto& c : Unit.constants())
        if (!c->removed) constants.append_child("Const").append_attribute("Name") = c->name.c_str();
    pugi::xml_node types = root.append_child("Types");
    for (const auto& t : Unit.types())
        if (!t->removed) types.append_child("Type").append_attribute("Name") = t->name.c_str();
    pugi::xml_node variables = root.append_child("Variables");
    for (const auto& v : Unit.variables())
        if (!v->removed) variables.append_child("Variable").append_attribute("Name") = v->name.c_str();
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}
