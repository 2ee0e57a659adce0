/*
 * Edits one row of the report list in a dialog card and converts between the row's stored columns
 * and the card's controls. FillFromRow or PrepareInsert comes first and sets Mode and BaseId, on
 * which the id rules in ChangeRule and CheckOk depend. The selected kind then drives the form:
 * ApplyLayout shows the fields that belong to it and limits the output actions. After CheckOk
 * accepts the input, the functions ending in ForRow give the column values. Kind is not stored by
 * itself but derived by ReportKindOf from the type number and the file name, so the writing
 * functions must keep to the forms it recognizes.
 */
#include "reports/PrintFormEdit.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "reports/PrintFormSetting.h"
#include "reports/csReport.h"
#include "ui/grids/csPanelCode.h"

#include <algorithm>
#include <map>

using namespace qx::ui;

namespace {

// FileNameForRow writes these prefixes and ReportKindOf recognizes them, so changing the text
// would leave rows already stored with it unrecognized. With ChosenId 12 a script is stored as
// "Скрипт (Id=12)".
constexpr const char* kDialogPrefix = "Диалоговая форма (Id=";
constexpr const char* kScriptPrefix = "Скрипт (Id=";
// Parent links followed at most when the chain of sections is walked.
constexpr int kMaxParentSteps = 1000;

// Whether Text begins with Prefix, Latin letters compared without regard to case.
bool beginsWithLatinNoCase(const std::string& Text, const std::string& Prefix) {
    if (Text.size() < Prefix.size()) return false;
    for (size_t i = 0; i < Prefix.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(Text[i]), b = static_cast<unsigned char>(Prefix[i]);
        // Bytes from 0x80 up are compared exactly, so the Cyrillic part must match in letter case,
        // while "(ID=" is accepted for "(Id=".
        if (a < 0x80 && b < 0x80) {
            a = static_cast<unsigned char>(std::toupper(a));
            b = static_cast<unsigned char>(std::toupper(b));
        }
        if (a != b) return false;
    }
    return true;
}

} // namespace

// The order of tests decides. A type of 10 or more wins even with an empty file name, then an
// empty name means a section whatever the type, then the prefixes are tried, and only then does
// type 6 mean a plug-in. So (10, "") is FastReport4, (6, "") is Section, (6, "TMyClass") is PlugIn
// and (2, "a.frf") is FastReport2.
TReportKind ReportKindOf(int TypeReport, const std::string& FileName) {
    const std::string file = Trim(FileName);
    if (TypeReport >= 10) return TReportKind::FastReport4;
    if (file.empty()) return TReportKind::Section;
    if (beginsWithLatinNoCase(file, kDialogPrefix)) return TReportKind::DialogForm;
    if (beginsWithLatinNoCase(file, kScriptPrefix)) return TReportKind::Script;
    if (TypeReport == 6) return TReportKind::PlugIn;
    return TReportKind::FastReport2;
}

// Type 6 holds a class name and gets no extension. Otherwise "Sales" becomes "Sales.frf" and
// "Sales.txt" becomes "Sales.txt.frf", while "Sales.fr3" and an empty name come back unchanged.
std::string ReportFileNameToPost(const std::string& FileName, int TypeReport) {
    if (TypeReport == 6) return FileName;
    const std::string file = Trim(FileName);
    if (file.empty()) return FileName;
    if (IsReportTemplateName(file)) return FileName;
    return file + ".frf";
}

bool IsReportTemplateName(const std::string& Name) {
    // A name shorter than four characters is compared whole and cannot match, since the extensions
    // with their dot are four long.
    const std::string ext = UpperCaseRus(Name.size() >= 4 ? Name.substr(Name.size() - 4) : Name);
    return ext == ".FRF" || ext == ".FR3" || ext == ".FR4";
}

// Walks from the given row up through its parents, so the first entry is Id itself and the topmost
// section comes last. With row 7 under 3 and 3 without a parent, the result is 7, 3. The walk ends
// at a parent that is null or not positive, at a missing row, at a loop, or when the step limit is
// reached.
std::vector<TReportSection> ReportSectionChain(int Id) {
    std::vector<TReportSection> chain;
    int current = Id;
    for (int step = 0; step <= kMaxParentSteps; ++step) {
        const TSelectedRows rows =
            SelectRows(MainConnectionName, "Select name,parent from listReports where id=:Id", {{"Id", qx::db::Value(current)}});
        if (rows.Rows.empty()) {
            // A broken link is kept as a last entry with Found false, so a caller can tell it from
            // a chain that ended at a root.
            chain.push_back({current, false, {}});
            break;
        }
        const auto& row = rows.Rows[0];
        chain.push_back({current, true, row[0].isNull() ? std::string() : Trim(row[0].asString())});
        const int up = row[1].isNull() ? 0 : int(row[1].asInt64());
        // A row met twice is a loop of Parent links.
        if (up <= 0 || std::any_of(chain.begin(), chain.end(), [up](const TReportSection& s) { return s.Id == up; }))
            break;
        current = up;
    }
    return chain;
}

std::string ReportParentPath(int Parent) {
    const std::vector<TReportSection> chain = ReportSectionChain(Parent);
    std::string path;
    // The chain runs upward, so names are put in front: "Sales" followed by its parent "Reports"
    // gives "Reports\Sales". A missing row ends the path, and if Parent itself is missing the path
    // is empty.
    for (size_t i = 0; i < chain.size() && chain[i].Found; ++i) path = i == 0 ? chain[i].Name : chain[i].Name + "\\" + path;
    return path;
}

// ------------------------------------------------------------------ hot-key field

THotKeyEdit::THotKeyEdit(Component* owner) : Edit(owner) { setAutoSelect(false); }

void THotKeyEdit::setShortCut(ShortCut sc) {
    // The value is stored before the text is set and the change is announced, so a handler that
    // reads shortCut() sees the new key.
    shortCut_ = sc;
    setText(shortCutToText(sc));
    change();
}

// Tab and Return are excluded here, in editsWithKey and in defaultKeyDown alike, so neither can be
// recorded as a hot key.
bool THotKeyEdit::wantsKey(KeyCode key, ShiftState) const { return key != vk::Tab && key != vk::Return; }

bool THotKeyEdit::editsWithKey(KeyCode key, ShiftState) const { return key != vk::Tab && key != vk::Return; }

void THotKeyEdit::defaultKeyDown(KeyCode& key, ShiftState shift) {
    // Modifier keys pressed alone arrive here as well and are passed over, so holding Ctrl records
    // nothing until a second key comes.
    if (key == vk::Tab || key == vk::Return || key == vk::Shift || key == vk::Control || key == vk::Menu || key == 0)
        return;
    if (readOnly() || !enabled()) return;
    const ShiftState m = shift::keys(shift);
    if (key == vk::Back && m == shift::None) {
        setShortCut(0);
    } else {
        // A modifier is kept when it is exactly Shift or exactly Ctrl. Ctrl+F5 stays Ctrl+F5, but
        // Ctrl+Shift+F5 and Alt+F5 are both recorded as plain F5.
        setShortCut(makeShortCut(key, m == shift::Shift || m == shift::Ctrl ? m : shift::None));
    }
    // Zero marks the key as used up, so it is not handled again as ordinary input.
    key = 0;
}

// ------------------------------------------------------------------ card

TfrmPrintFormEdit::TfrmPrintFormEdit(Component* owner) : TFormKart(owner) {
    setCaption("Редактирование записи");
    setClientSize(520, 405);
    setPosition(FormPosition::ScreenCenter);
    setBorderStyle(BorderStyle::Dialog);

    // The label helper captures y by reference, so a label lands on the current row, and y must be
    // advanced before the next row is built.
    int y = 10;
    auto label = [&](const char* name, const char* caption) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->setBounds(10, y + 3, 120, 16);
        return l;
    };
    label("lblId", "Код");
    edtId = add<Edit>("edtId");
    edtId->setBounds(140, y, 110, 21);
    edtId->setMaxLength(10);
    edtId->setHint("Уникальный код (Id) ");
    edtId->OnKeyPress = [](Component*, char32_t& ch) {
        // Control characters below 32 pass so that Backspace keeps working. Other characters must
        // be digits, which also rules out a minus sign.
        if (ch >= 32 && (ch < '0' || ch > '9')) ch = 0;
    };
    y += 28;
    label("lblName", "Наименование");
    edtName = add<Edit>("edtName");
    edtName->setBounds(140, y, 370, 21);
    edtName->setMaxLength(250);
    edtName->setHint("Видимое в программе наименование");
    y += 28;
    label("lblParent", "Расположение");
    edtParent = add<Edit>("edtParent");
    edtParent->setBounds(140, y, 370, 21);
    edtParent->setReadOnly(true);
    edtParent->setTabStop(false);
    edtParent->setHint("Название родительского раздела");
    y += 28;
    label("lblType", "Тип");
    cmbType = add<ComboBox>("cmbType");
    cmbType->setStyle(ComboBox::Style::DropDownList);
    cmbType->setBounds(140, y, 370, 21);
    // The order must follow the numeric values of TReportKind, because Kind and SetKind cast
    // between the item index and the enum.
    cmbType->setItems({"Раздел ", "Отчет FastReport 2.X", "Диалоговая форма отчета", "Скрипт FastScript",
                       "Подгружаемый модуль (Plugin)", "Отчет FastReport 4.X"});
    cmbType->OnChange = [this](Component*) { ChangeRule(); };
    y += 28;
    lblFileName = label("lblFileName", "Имя файла");
    edtFileName = add<ButtonEdit>("edtFileName");
    edtFileName->setBounds(140, y, 370, 21);
    edtFileName->setMaxLength(250);
    edtFileName->setHint("Имя файла отчета");
    edtFileName->OnButtonClick = [this](Component*, int) { chooseFile(); };
    // This pair takes the same row of the form as the file name field, and ApplyLayout shows at
    // most one of the two.
    lblUserReportList = label("lblUserReportList", "Имя формы");
    pcUserReportList = add<TcsPanelCode>("pcUserReportList");
    pcUserReportList->setBounds(140, y, 370, 23);
    pcUserReportList->DatabaseName = MainConnectionName;
    pcUserReportList->SetFieldId("Id");
    pcUserReportList->setHint("   F2 - вызов справочника");
    // The choice is kept in ChosenId because ApplyLayout sets the panel from it and FileNameForRow
    // writes it into the row.
    pcUserReportList->AfterUserSetCode = [this](Component*) { ChosenId = pcUserReportList->IdValue(); };
    y += 30;
    label("lblReportType", "Вывод");
    cmbReportType = add<TReportActionCombo>("cmbReportType");
    cmbReportType->setStyle(ComboBox::Style::DropDownList);
    cmbReportType->setBounds(140, y, 370, 21);
    cmbReportType->setHint("Метод выполнения отчета");
    // The item index is the number stored in TypeReport, with 10 added for FastReport 4, so items
    // must not be reordered. Items 0 to 3 are free choices, and 4 to 6 belong to one kind each.
    cmbReportType->setItems({"Показать на экране", "Отправить на печать", "Сохранить в файл",
                             "Выполнить команды, после построения отчета", "Вызвать диалог", "Выполнить скрипт",
                             "Выполнить метод ExecuteClass "});
    y += 28;
    label("lblHotKey", "Горячая клавиша");
    cmbHotKey = add<THotKeyEdit>("cmbHotKey");
    cmbHotKey->setBounds(140, y, 150, 21);
    cmbHotKey->OnChange = [this](Component*) { chbIsNotVisible->setEnabled(cmbHotKey->shortCut() != 0); };
    cmbHotKey->OnExit = [this](Component*) { chbIsNotVisible->setEnabled(cmbHotKey->shortCut() != 0); };
    chbIsNotVisible = add<CheckBox>("chbIsNotVisible");
    chbIsNotVisible->setCaption("Скрывать в диалоге выбора отчетов");
    chbIsNotVisible->setBounds(300, y + 2, 215, 17);
    y += 28;
    label("lblState", "Состояние");
    cmbState = add<ComboBox>("cmbState");
    cmbState->setStyle(ComboBox::Style::DropDownList);
    cmbState->setBounds(140, y, 200, 21);
    cmbState->setItems({"Используется", "Не используется"});
    cmbState->OnChange = [this](Component*) { ChangeRule(); };
    y += 32;
    // The order of the captions is tied to OptionKeys, which names the options by the same index,
    // and to the indexes 2 and 3 tested in ApplyLayout.
    const std::array<const char*, 5> captions{
        "Показывать отчет в модальной форме", "Записывать печать отчета в историю изменения документа",
        "Кэшировать шаблон отчета в памяти",
        "Показывать форму просмотра отчета (Preview) только после его подготовки",
        "Сохранять распечатанный отчет в базе данных (в таблице REPORTPRINTACTION)"};
    for (size_t i = 0; i < chbOptions.size(); ++i) {
        chbOptions[i] = add<CheckBox>("chbOption" + std::to_string(i + 1));
        chbOptions[i]->setCaption(captions[i]);
        chbOptions[i]->setBounds(10, y, 500, 17);
        y += 22;
    }

    BtnOk = add<TBtnOk>("BtnOk");
    BtnOk->setBounds(320, y + 12, 90, 25);
    BtnOk->OnClick = [this](Component*) {
        // Clearing the modal result keeps the card open when the input is refused.
        if (!CheckOk()) setModalResult(mr::None);
    };
    BtnCancel = add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(420, y + 12, 90, 25);
    BtnCancel->setCancel(true);
    OkButton = BtnOk;

    // Tab and Enter neither leave the hot-key field nor the hide box: the
    // field would otherwise be left before a key could be given.
    OnDialogKey = [this](Component*, KeyCode key, ShiftState) {
        const Control* a = activeControl();
        return (key == vk::Tab || key == vk::Return) && (a == cmbHotKey || a == chbIsNotVisible);
    };
    // Mode has to be set by FillFromRow or PrepareInsert before the form is shown, since the
    // caption is chosen from it here.
    OnShow = [this](Component*) {
        setCaption(Mode == ModeEdit ? "Редактирование записи" : "Добавление записи");
        chbIsNotVisible->setEnabled(cmbHotKey->shortCut() != 0);
        ApplyLayout();
        if (edtName->canFocus()) edtName->setFocus();
    };

    // The initial selections are made after the controls exist, because ApplyLayout touches the
    // file field, the panel, the action list and the option boxes.
    cmbType->setItemIndex(int(TReportKind::FastReport2));
    cmbReportType->setItemIndex(0);
    cmbState->setItemIndex(0);
    ApplyLayout();
}

void TfrmPrintFormEdit::keyDown(KeyCode& key, ShiftState shift) {
    const Control* a = activeControl();
    const ShiftState m = shift::keys(shift);
    // Tab and Return are swallowed on these two controls unless Ctrl alone is held with them.
    if ((a == cmbHotKey || a == chbIsNotVisible) && (key == vk::Tab || key == vk::Return) && m != shift::Ctrl) {
        key = 0;
        return;
    }
    // Other keys typed into the hot-key field are kept from the form's own key handling, so they
    // can be recorded instead of triggering a form command. Combinations with Ctrl alone still go
    // to the form.
    if (a == cmbHotKey && m != shift::Ctrl) return;
    TFormKart::keyDown(key, shift);
}

TReportKind TfrmPrintFormEdit::Kind() const {
    const int i = cmbType->itemIndex();
    // An index outside the list, such as -1 for no selection, counts as FastReport2.
    return i >= 0 && i <= 5 ? TReportKind(i) : TReportKind::FastReport2;
}

void TfrmPrintFormEdit::SetKind(TReportKind K) { cmbType->setItemIndex(int(K)); }

int TfrmPrintFormEdit::Id() const { return StrToIntSafe(Trim(edtId->text())); }

// Brings the controls in line with the selected kind. It can be called repeatedly, and needs to be
// after the kind or ChosenId is changed in code.
void TfrmPrintFormEdit::ApplyLayout() {
    const TReportKind kind = Kind();
    const bool fileField = kind == TReportKind::FastReport2 || kind == TReportKind::FastReport4 || kind == TReportKind::PlugIn;
    lblFileName->setVisible(fileField);
    edtFileName->setVisible(fileField);
    lblFileName->setCaption(kind == TReportKind::PlugIn ? "Имя Класса" : "Имя файла");
    // A plug-in is named by its class, so the button that opens the file picker is hidden for it.
    edtFileName->setButtonVisible(0, kind != TReportKind::PlugIn);

    const bool panel = kind == TReportKind::DialogForm || kind == TReportKind::Script;
    lblUserReportList->setVisible(panel);
    pcUserReportList->setVisible(panel);
    if (panel) {
        const bool script = kind == TReportKind::Script;
        lblUserReportList->setCaption(script ? "Имя скрипта" : "Имя формы");
        const std::string table = script ? "ListScripts" : "USERREPORTLIST";
        // The lookup is set up again only when the table changes, that is, on a switch between
        // scripts and dialog forms. The id below is set on each pass, because ChosenId may have
        // changed while the table did not.
        if (pcUserReportList->TableName != table) {
            pcUserReportList->TableName = table;
            pcUserReportList->SetFieldCode("Name");
            pcUserReportList->SetFieldName(script ? "DESCRIPTION" : "Name");
            pcUserReportList->SetFilterText(script ? "Name <> ''" : "");
            if (script) pcUserReportList->SetCodeLength(30);
            pcUserReportList->PrepareQueries();
        }
        pcUserReportList->SetIdValue(ChosenId);
    }

    // A value of -1 leaves the action to the user. Any other value is the action this kind
    // demands, and the list is disabled on it.
    int fixed = -1;
    switch (kind) {
    case TReportKind::Section: fixed = 0; break;
    case TReportKind::DialogForm: fixed = 4; break;
    case TReportKind::Script: fixed = 5; break;
    case TReportKind::PlugIn: fixed = 6; break;
    default: break;
    }
    // The range is set before the index. A section is fixed at 0, which lies inside the ordinary
    // range 0 to 3, so it needs no range of its own.
    if (fixed > 3) {
        cmbReportType->first = cmbReportType->last = fixed;
    } else {
        cmbReportType->first = 0;
        cmbReportType->last = 3;
    }
    if (fixed >= 0) cmbReportType->setItemIndex(fixed);
    else if (cmbReportType->itemIndex() < 0 || cmbReportType->itemIndex() > 3) cmbReportType->setItemIndex(0);
    cmbReportType->setEnabled(fixed < 0);

    // FastReport 4 shows the full set of options, FastReport 2 hides the one at index 3, and the
    // other kinds keep just index 2. Hiding a box does not clear it, and ReportExprForRow still
    // writes its state.
    for (size_t i = 0; i < chbOptions.size(); ++i) {
        bool shown = true;
        if (kind == TReportKind::FastReport2) shown = i != 3;
        else if (kind != TReportKind::FastReport4) shown = i == 2;
        chbOptions[i]->setVisible(shown);
    }
}

void TfrmPrintFormEdit::ChangeRule() {
    chbIsNotVisible->setEnabled(cmbHotKey->shortCut() != 0);
    // In add mode a report gets an id 1000 above the generated one, so that
    // it stays above the sections made from the same generator.
    if (Mode == ModeAdd && Kind() != TReportKind::Section) {
        // The id moves only while it still equals the generated one, so a number typed by the user
        // stays. With BaseId 50 a report gets 1050, and switching to a section brings back 50.
        if (Id() == BaseId) edtId->setText(std::to_string(BaseId + 1000));
    } else if (Id() == BaseId + 1000) {
        edtId->setText(std::to_string(BaseId));
    }
    ApplyLayout();
}

void TfrmPrintFormEdit::FillFromRow(const qx::db::DataSet& Row) {
    const std::string file = Trim(qx::db::textOf(Row, "FileName"));
    if (file.empty()) {
        SetKind(TReportKind::FastReport2);
        ApplyLayout();
    }
    Mode = ModeEdit;
    const std::string expr = qx::db::textOf(Row, "ReportExpr");
    const std::map<std::string, std::string> options = TcsReport::ReportExprOptions(expr);
    for (size_t i = 0; i < chbOptions.size(); ++i) {
        const auto it = options.find(OptionKeys[i]);
        // An option missing from the stored text, or with a value other than "TRUE", leaves its
        // box unchecked.
        chbOptions[i]->setChecked(it != options.end() && it->second == "TRUE");
    }
    cmbHotKey->setShortCut(textToShortCut(Trim(qx::db::textOf(Row, "HotKey"))));
    const int id = qx::db::intOf(Row, "Id");
    edtId->setText(std::to_string(id));
    edtName->setText(Trim(qx::db::textOf(Row, "Name")));
    edtFileName->setText(file);
    chbIsNotVisible->setChecked(qx::db::intOf(Row, "IsNotVisible") == 1);
    const std::string status = Trim(qx::db::textOf(Row, "Status"));
    // An empty status or "0" selects the first item and "-1" the second. Other values leave the
    // list without a selection.
    cmbState->setItemIndex(status.empty() || status == "0" ? 0 : status == "-1" ? 1 : -1);
    edtParent->setText(ReportParentPath(qx::db::intOf(Row, "Parent")));
    // CheckOk compares against this id to see whether the user has changed it.
    BaseId = id;

    const int type = qx::db::intOf(Row, "TypeReport");
    const TReportKind kind = ReportKindOf(type, file);
    SetKind(kind);
    // FastReport 4 stores its action with 10 added, so type 12 selects item 2. A plug-in is
    // skipped because ApplyLayout fixes its action at 6.
    if (kind == TReportKind::FastReport4) cmbReportType->setItemIndex(type - 10);
    else if (kind != TReportKind::PlugIn) cmbReportType->setItemIndex(type);
    // ChosenId must be known before ChangeRule, which goes through ApplyLayout to show it in the
    // panel.
    if (kind == TReportKind::DialogForm || kind == TReportKind::Script) ChosenId = TcsReport::IdOfFileName(file);
    ChangeRule();
}

// Controls not set here, such as the name, the file name and the option boxes, keep what they
// held. With NewId 50 the card shows 50, and the next ChangeRule for a report kind, for example
// after a change of type or state, raises it to 1050.
void TfrmPrintFormEdit::PrepareInsert(int NewId, const std::string& ParentText) {
    Mode = ModeAdd;
    cmbHotKey->setShortCut(0);
    chbIsNotVisible->setChecked(false);
    edtId->setText(std::to_string(NewId));
    SetKind(TReportKind::FastReport2);
    cmbState->setItemIndex(0);
    edtParent->setText(ParentText);
    // The rule runs before the base id is the new one, so the card opens
    // with the generated id itself.
    ChangeRule();
    BaseId = NewId;
}

bool TfrmPrintFormEdit::CheckOk() {
    if (Kind() == TReportKind::Section) {
        // A section is recognized by its empty file name, so text left over from another kind is
        // removed.
        edtFileName->setText("");
        SetKind(TReportKind::Section);
    }
    if (Id() <= 0) {
        ShowError("Введите код записи");
        return false;
    }
    // An edited row whose id is unchanged would find itself in the table, so the lookup runs only
    // for a new row or a changed id.
    if (Mode == ModeAdd || Id() != BaseId) {
        const qx::db::Value count = SelectOneValue(MainConnectionName, "Select count(*) as cnt from ListReports where id = :Id",
                                                   {{"Id", qx::db::Value(Id())}});
        if (!count.isNull() && count.asInt64() > 0) {
            ShowError("Запись с таким кодом уже существует. Введите новое значение.");
            if (edtId->canFocus()) edtId->setFocus();
            return false;
        }
    }
    return true;
}

// The inverse of ReportKindOf for the file name: the prefixed text names a dialog form or a
// script, and an empty text a section. The remaining kinds give the field's text untrimmed.
std::string TfrmPrintFormEdit::FileNameForRow() const {
    switch (Kind()) {
    case TReportKind::DialogForm: return std::string(kDialogPrefix) + std::to_string(ChosenId) + ")";
    case TReportKind::Script: return std::string(kScriptPrefix) + std::to_string(ChosenId) + ")";
    case TReportKind::Section: return {};
    default: return edtFileName->text();
    }
}

int TfrmPrintFormEdit::TypeReportForRow() const {
    if (Kind() == TReportKind::Section) return 0;
    // With nothing selected the index is -1, which becomes 0 here. For dialog forms, scripts and
    // plug-ins the index is the one ApplyLayout fixed, so a plug-in yields the 6 that ReportKindOf
    // looks for.
    const int action = std::max(0, cmbReportType->itemIndex());
    return Kind() == TReportKind::FastReport4 ? action + 10 : action;
}

// Writes one KEY=TRUE or KEY=FALSE line per option, including the unchecked ones, in the form
// FillFromRow reads back through ReportExprOptions.
std::string TfrmPrintFormEdit::ReportExprForRow() const {
    std::string out;
    for (size_t i = 0; i < chbOptions.size(); ++i)
        out += std::string(OptionKeys[i]) + "=" + (chbOptions[i]->checked() ? "TRUE" : "FALSE") + "\r\n";
    return out;
}

std::string TfrmPrintFormEdit::HotKeyForRow() const { return shortCutToText(cmbHotKey->shortCut()); }

// Without a hot key the report could not be reached once hidden from the choice dialog, so a
// checked box counts for nothing then and 0 is stored.
int TfrmPrintFormEdit::IsNotVisibleForRow() const { return cmbHotKey->shortCut() != 0 && chbIsNotVisible->checked() ? 1 : 0; }

int TfrmPrintFormEdit::StatusForRow() const { return cmbState->itemIndex() == 1 ? -1 : 0; }

void TfrmPrintFormEdit::chooseFile() {
    auto* picker = app().createForm<TfrmReportsSelect>("frmReportsSelect");
    picker->MultiSelect = false;
    const bool ok = picker->showModal() == mr::Ok && !picker->Files.empty();
    // The file name is copied out before the picker is freed, and front() is reached only when the
    // list is known not to be empty.
    const std::string file = ok ? picker->Files.front() : std::string();
    picker->free();
    if (!ok) return;
    edtFileName->setText(file);
    // A name is proposed from the file only when the field is blank, so one already typed is not
    // overwritten.
    if (Trim(edtName->text()).empty()) edtName->setText(ReportNameOfFile(file));
}
