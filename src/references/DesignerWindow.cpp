/*
 * Implements the window that edits definitions of references, reports, goods categories and
 * document fields, its small dialogs, and the functions that open it. SetKind() adapts one form
 * class to a kind: it points the list query at the kind's table and builds the card from static
 * descriptions. The list's current row drives the layout lines, the field list, the card and the
 * script pages. Editing is a mode that locks the lists; it ends in BtnOk1Click(), which checks
 * scripts before writing, or in BtnCancel1Click(). The flags editing_ and scrolling_ keep reloads
 * from disturbing an edit. IsChanged leads to a registry rebuild on closing.
 */
#include "references/DesignerWindow.h"
#include "references/SprAttrWindow.h"
#include "ui/base/FormLayout.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/HelpContext.h"
#include "references/DesignerExport.h"
#include "references/DesignerCardTest.h"
#include "references/DesignerFieldCard.h"
#include "references/ReferenceSets.h"
#include "references/DesignerFields.h"
#include "references/DesignerVocabulary.h"
#include "references/ShopAnyTableSprInfo.h"
#include "userfields/CardDesignHook.h"
#include "trade/core/Shop.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/Prompts.h"
#include "ui/base/csCalcFormula.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csStatusBar.h"
#include "references/AnyTableList.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "users/UserAdmin.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

using namespace qx::ui;

namespace {

// One control of a card: its column, caption and kind ('i' integer, 'n'
// number, 's' text, 'u' upper-case text, 'c' check box, 'v' inverted check
// box, 'x' fixed list, 'm' memo; the column "PAGECOUNT" is a key of the
// layout lines).
struct CardSpec {
    // Matched to the columns of the query at run time; a column the table lacks leaves its control
    // disabled. The controls are named from it with a prefix, such as edtName or chbIsVirtual, so
    // it has to be unique within one kind.
    const char* Column;
    const char* Caption;
    char Type;
    // Used by type 'x' only. The position in the list is the stored value: for KindCategory 0 is
    // Товары and 2 is ОС и НМА. Items may be appended, but reordering them would change the
    // meaning of saved rows.
    std::vector<std::string> Items = {};
};

// The tables are built on the first call and returned by reference, so the result stays valid for
// later use. Their order is the order of the rows on the card. Kind has to be in upper case, as
// SetKind() stores it; an unknown kind gets the empty list, and so a card without controls.
const std::vector<CardSpec>& cardSpecs(std::string_view Kind) {
    static const std::vector<CardSpec> commonSpr = {
        {"Id", "Код (идентификатор) справочника", 'i'},
        {"Name", "Наименование справочника", 's'},
        {"AutoCodeLength", "Авто - формирование кода длиной: ", 'i'},
        {"PAGECOUNT", "Страниц на форме:", 'i'},
        {"NStartSearch", "Количество букв, с которых начинается инкрементальный поиск", 'i'},
        {"NLocalSearch", "Количество букв для локальной фильтрации в инкрементальном поиске", 'i'},
        {"WriteToFileWhenEdit", "При изменении записей записывать в файл ", 'c'},
        {"AnalitReportForms", "Печатные формы для всех элементов справочника", 's'},
        {"AnalitReportForms1", "Печатные формы для выбранного элемента справочника", 's'},
        {"ReporListInSpr", "Печатные формы в режиме работы \"Аналитические справочники\"", 's'},
    };
    static const std::vector<CardSpec> userReport = {
        {"Id", "Код (идентификатор) отчета", 'i'},
        {"Name", "Наименование отчета", 's'},
        {"IdTreeTask", "ID ветки отчета", 'i'},
        {"PAGECOUNT", "Страниц на форме:", 'i'},
    };
    static const std::vector<CardSpec> main = {
        {"Id", "Код (идентификатор) справочника", 'i'},
        {"Name", "Наименование справочника", 's'},
        {"TypeDoc", "Для каких документов", 'x',
         {"Документ (основной)", "Акт на пересортицу", "Акт переоценки", "Перемещение между ячейками",
          "Распоряжение на изменение цены", "Ревизия", "Платежное поручение"}},
        {"PAGECOUNT", "Страниц на форме:", 'i'},
    };
    static const std::vector<CardSpec> label = {
        {"Id", "Код (идентификатор) категории", 'i'},
        {"Name", "Наименование категории", 's'},
        {"PAGECOUNT", "Страниц на форме:", 'i'},
        {"IsService", "Тип категории", 'x', {"ТМЦ", "Услуги"}},
        {"KindCategory", "Тип ТМЦ", 'x', {"Товары", "Материалы", "ОС и НМА"}},
        {"TypeCenaSeb", "Метод расчета себестоимости", 'x',
         {"ФИФО", "По средним ценам", "По средним ценам партии ТМЦ", "Не рассчитывать себестоимость"}},
        {"IdBatchList", "Вид параллельной картотеки", 'i'},
        {"DefaultNDS", "Ставка НДС ", 'n'},
        {"DefaultNP", "Ставка НП ", 'n'},
        {"DefaultEd", "Единица измерения ", 's'},
        {"DefaultEdLarge", "Ед. изм. пачек ", 's'},
        {"DefaultNacenka", "Средняя наценка", 'n'},
        {"DefaultNacenka1", "Диапазон наценки", 'n'},
        {"DefaultNacenka2", "Диапазон наценки", 'n'},
        {"AutoDiapazonNacenka", "% отклонения нац. от средней", 'n'},
        {"LookNacenka", "Вводить наценку в карточке товара", 'c'},
        {"UseEdLarge", "Вводить единицу измерения Пачки", 'c'},
        {"UseEdNetto", "Вводить единицу измерения Нетто", 'c'},
        {"KolRound", "Количество округлять:", 'x',
         {"До целых", "До десятых", "До сотых", "До тысячных", "До 0.0001", "До 0.00001"}},
        {"IsEdOne", "Штучный товар округлять до целых", 'c'},
        {"IsOnlyLargeInDoc", "В документах движения вводить только количество в целых Пачках", 'c'},
        {"WriteToFileWhenEdit", "При изменении записей записывать в файл ", 'c'},
        {"FullNameFormula", "Формула наименования", 'm'},
        {"NStartSearch", "Количество букв, с которых начинается инкрементальный поиск", 'i'},
        {"NLocalSearch", "Количество букв для локальной фильтрации в инкрементальном поиске", 'i'},
    };
    static const std::vector<CardSpec> batch = {
        {"Id", "Код (идентификатор) справочника", 'i'},
        {"Name", "Наименование справочника", 's'},
        {"FieldName", "Поле \"Наименование\"", 'u'},
        {"PAGECOUNT", "Страниц на форме:", 'i'},
        {"WriteToFileWhenEdit", "При изменении записей записывать в файл ", 'c'},
    };
    static const std::vector<CardSpec> anyTable = {
        {"Id", "Код (идентификатор) справочника", 'i'},
        {"Name", "Наименование справочника", 's'},
        {"TableName", "Название таблицы", 'u'},
        {"AliasName", "Краткое обозначение таблицы (алиас)", 'u'},
        {"FieldCode", "Поле \"Код\" (необязательно)", 'u'},
        {"FieldName", "Поле \"Наименование\"", 'u'},
        {"FilterText", "Условие фильтра", 'u'},
        {"PAGECOUNT", "Страниц на форме:", 'i'},
        {"NStartSearch", "Количество букв, с которых начинается инкрементальный поиск", 'i'},
        {"NLocalSearch", "Количество букв для локальной фильтрации в инкрементальном поиске", 'i'},
        {"ImportDoInsertRecord", "При импорте разрешено добавлять записи", 'c'},
        {"ImportDoUpdateRecord", "При импорте разрешено обновлять записи", 'c'},
        {"IsRestrictAdd", "Запрещено добавлять записи", 'c'},
        {"IsRestrictEdit", "Запрещено редактировать записи", 'c'},
        {"IsRestrictDelete", "Запрещено удалять записи", 'c'},
        {"AskFiltrInReestr", "Запрашивать фильтр при загрузке справочника", 'c'},
        {"WriteToFileWhenEdit", "При изменении записей записывать в файл ", 'c'},
        {"HideInMenu", "Формировать раздел в меню", 'v'},
        {"IsVirtual", "Виртуальный справочник (не требуется создание таблицы)", 'c'},
        {"IdAfterSaveScript", "После сохранения записи справочника выполнить скрипт", 'i'},
        {"IsHideClosed", "Скрывать закрытые записи ", 'c'},
        {"IsStatusAsDocument", "Статус Черновик|Проведен|Закрыт", 'c'},
        {"IsNotSeeForF4", "Непосредственное редактирование справочника (без F4)", 'c'},
        {"ReportForms", "Печатные формы для справочника", 's'},
        {"UsePacketInput", "Использовать пакетный ввод", 'c'},
        {"PIFieldName", "Пакетный ввод на основании справочника", 'u'},
        {"PIUseSpace", "Добавлять записи \"Пробелом\"", 'c'},
        {"PIUseSecondSpace", "При повторном \"Пробеле\" удалять записи", 'c'},
    };
    static const std::vector<CardSpec> none;
    if (Kind == "COMMONSPR") return commonSpr;
    if (Kind == "USERREPORT") return userReport;
    if (Kind == "MAIN") return main;
    if (Kind == "LABEL") return label;
    if (Kind == "LABELBYBATCH") return batch;
    if (Kind == "ANYTABLE") return anyTable;
    return none;
}

// The hints of the card's controls whose captions do not say it all; the
// kind "" stands for every kind.
std::string cardHint(std::string_view Kind, std::string_view Column) {
    // An entry with an empty Kind matches each kind, and the first match wins. A hint for one kind
    // on the same column would therefore have to stand before the general entry.
    static const struct {
        const char* Kind;
        const char* Column;
        const char* Hint;
    } hints[] = {
        {"", "WriteToFileWhenEdit",
         "При изменении записей записывать в файл для быстрого восстановления в случае сбоя сервера"},
        {"COMMONSPR", "AutoCodeLength", "Если необходимо автоматически формировать код, то указать его длину"},
        {"USERREPORT", "Id", "Код (идентификатор) отчета - ID соответствующей ветки в дереве отчетов"},
        {"USERREPORT", "IdTreeTask", "ID ветки отчета. Значение должно быть в диапазоне 501 - 950"},
        {"MAIN", "Id", "Код (идентификатор) реестра"},
        {"LABEL", "IsService",
         // One literal, as the hint reads.
         "Тип категории: ТМЦ/ Услуги (Вести картотеку с остатками/ Нет). Не рекомендуется изменять при наличии документов с ТМЦ этой категории"},
        {"LABEL", "DefaultNDS", "Ставка НДС по умолчанию (при добавлении нового ТМЦ)"},
        {"ANYTABLE", "IsHideClosed", "Если \"Да\" то при входе в справочник будет установлен фильтр (Status >= 0)"},
    };
    for (const auto& h : hints)
        if ((!*h.Kind || Kind == h.Kind) && Column == h.Column) return h.Hint;
    // An empty result means no hint, and buildCard() then leaves the control as it is.
    return {};
}

// "Настройка печатных форм" reduced to what a launch script needs: the
// reports of one branch to choose from.
class TfrmBranchReportChoice : public Form {
public:
    // The query is left closed with its Parent parameter unset; ChooseReportOfBranch() sets the
    // parameter and opens the query before showing the form.
    explicit TfrmBranchReportChoice(Component* owner = nullptr) : Form(owner) {
        setCaption("Настройка печатных форм");
        setClientSize(520, 400);
        query.SetDatabaseName(MainConnectionName);
        query.SetSqlText("SELECT Id, Name FROM ListReports WHERE Parent = :Parent AND Status >= 0 ORDER BY Name");
        source.setDataSet(&query);
        auto* buttons = add<Panel>("pnlButtons");
        buttons->setAlign(Align::Bottom);
        buttons->setBounds(0, 360, 520, 40);
        buttons->setCaption("");
        auto* ok = buttons->add<Button>("btnOk");
        ok->setCaption("Ok");
        ok->setBounds(320, 8, 90, 25);
        ok->setModalResult(mr::Ok);
        auto* cancel = buttons->add<Button>("btnCancel");
        cancel->setCaption("Отмена");
        cancel->setBounds(420, 8, 90, 25);
        cancel->setModalResult(mr::Cancel);
        grid = add<TqxDBGrid>("grdReports");
        grid->setAlign(Align::Client);
        grid->setDataSource(&source);
        grid->setReadOnly(true);
        grid->addColumn("ID", "Код", 60);
        grid->addColumn("NAME", "Наименование", 400);
        grid->SetOnDblClick([this](Component*) { setModalResult(mr::Ok); });
    }
    // Breaks the link between source and query while both still exist, so that neither is reached
    // through it as the members are destroyed one after the other.
    ~TfrmBranchReportChoice() override { source.setDataSet(nullptr); }
    std::string className() const override { return "TfrmBranchReportChoice"; }
    // Gives 0 for a closed query, an empty list or a null id, so the caller has a single value for
    // "nothing chosen". The const_cast only gives access to findField() on a const object; nothing
    // is modified.
    int Current() const {
        if (!query.active() || query.isEmpty()) return 0;
        qx::db::Field* f = const_cast<TcsQuery&>(query).findField("ID");
        return f && !f->isNull() ? int(f->asInteger()) : 0;
    }
    TcsQuery query;
    qx::db::DataSource source;
    TqxDBGrid* grid = nullptr;
};

// The chosen id has to be read before free(), because the query it comes from belongs to the form.
// Cancel, and Ok on an empty list, both give 0, for which InsertReportCall() inserts nothing.
int ChooseReportOfBranch(int IdTreeTask) {
    auto* form = app().createForm<TfrmBranchReportChoice>("");
    form->query.params().set("Parent", qx::db::Value(IdTreeTask));
    form->query.open();
    const int chosen = form->showModal() == mr::Ok ? form->Current() : 0;
    form->free();
    return chosen;
}

} // namespace

// The form only collects a name and writes no file. The caller reads edtFileName after the dialog
// has ended with Ok.
TfrmDefineSprExport::TfrmDefineSprExport(Component* owner) : Form(owner) {
    setCaption("Экспорт настроек");
    setClientSize(460, 110);
    setHelpContext(*this, 2);
    auto* caption = add<Label>("lblFileName");
    caption->setCaption("Имя файла для экспорта");
    caption->setBounds(8, 8, 300, 16);
    edtFileName = add<Edit>("edtFileName");
    edtFileName->setBounds(8, 28, 410, 24);
    edtFileName->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // F2 counts only without Shift, Ctrl or Alt and does the same as the button beside the
        // edit.
        if (Key == vk::F2 && shift::keys(Shift) == shift::None) {
            Key = 0;
            ChooseFile();
        }
    };
    btnChooseFile = add<Button>("btnChooseFile");
    btnChooseFile->setCaption("...");
    btnChooseFile->setHint("Выбрать файл");
    btnChooseFile->setBounds(424, 28, 28, 24);
    btnChooseFile->OnClick = [this](Component*) { ChooseFile(); };
    auto* ok = add<Button>("btnOk");
    ok->setCaption("Ok");
    ok->setBounds(262, 72, 90, 25);
    ok->setModalResult(mr::Ok);
    auto* cancel = add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(362, 72, 90, 25);
    cancel->setModalResult(mr::Cancel);
}

// Starts the dialog from what is already typed: out/spr.sql gives the folder out and the same file
// name, while a name without a folder gives an empty initial folder. Cancelling leaves the edit
// unchanged.
void TfrmDefineSprExport::ChooseFile() {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Имя файла для экспорта";
    r.defaultExt = "SQL";
    r.filter = "SQL|*.SQL";
    const std::string typed = Trim(edtFileName->text());
    if (!typed.empty()) {
        r.fileName = typed;
        r.initialDir = std::filesystem::path(typed).parent_path().string();
    }
    if (runFileDialog(r) && !r.fileName.empty()) edtFileName->setText(r.fileName);
}

namespace {

// The separator goes before each line but the first, so lines A and B give A, CR LF, B with
// nothing after B. An empty list gives an empty string.
std::string joinLines(const std::vector<std::string>& Lines) {
    std::string out;
    for (size_t i = 0; i < Lines.size(); ++i) out += (i ? "\r\n" : "") + Lines[i];
    return out;
}

} // namespace

// Builds the parts shared by all kinds. The two queries stay closed here, as their table and SQL
// depend on the kind; SetKind() completes the window and reads the first rows.
TfrmDefineSpr::TfrmDefineSpr(Component* owner) : TFormKart(owner) {
    setCaption("Настройка справочников");
    setClientSize(1100, 700);
    qSpr.SetDatabaseName(MainConnectionName);
    qSpr.KeyFields = "Id";
    // With both options on, Post() applies and commits the row in one step. BtnOk1Click() counts
    // on this when it reopens the query right after posting.
    qSpr.AutoApplyUpdatesOnPost = true;
    qSpr.AutoCommitUpdatesOnPost = true;
    // Keeps the right side in step with the list. scrolling_ mutes it while the query is reopened,
    // because InitQuery() and navBtnRefresh() call ShowCurrentRow() themselves once the row is
    // settled; editing_ protects values being typed from being overwritten.
    qSpr.afterScroll = [this](qx::db::DataSet&) {
        if (!scrolling_ && !editing_) ShowCurrentRow();
    };
    dsSpr.setDataSet(&qSpr);
    qDefineSprFields.SetDatabaseName(MainConnectionName);
    qDefineSprFields.KeyFields = "Id";
    qDefineSprFields.MainTableName = "DefineSprFields";
    dsDefineSprFields.setDataSet(&qDefineSprFields);

    auto* top = add<Panel>("pnlTop");
    top->setAlign(Align::Top);
    top->setBounds(0, 0, 1100, 34);
    top->setCaption("");
    auto* lblGroup = top->add<Label>("lblSettingGroup");
    lblGroup->setCaption("Фильтр по разделу:");
    lblGroup->setBounds(8, 8, 120, 16);
    cmbSettingGroup = top->add<LookupComboBox>("cmbSettingGroup");
    cmbSettingGroup->setStyle(ComboBox::Style::DropDownList);
    cmbSettingGroup->setKeyField("Id");
    cmbSettingGroup->setListField("Name");
    cmbSettingGroup->setHint("Фильтр по разделу (Del - очистить)");
    cmbSettingGroup->setBounds(130, 4, 220, 24);
    cmbSettingGroup->OnSelect = [this](Component*) { InitQuery(); };
    chbHideClosed = top->add<CheckBox>("chbHideClosed");
    chbHideClosed->setCaption("Скрывать закрытые записи");
    chbHideClosed->setBounds(370, 6, 200, 20);
    chbHideClosed->OnClick = [this](Component*) { InitQuery(); };
    auto* lblSearch = top->add<Label>("lblSearch");
    lblSearch->setCaption("Поиск:");
    lblSearch->setBounds(590, 8, 50, 16);
    edtSearch = top->add<Edit>("edtSearch");
    edtSearch->setBounds(640, 4, 220, 24);
    // Each change of the text reruns the query. ContextSearchExit() depends on this: it puts its
    // text here and does not call InitQuery() itself.
    edtSearch->OnChange = [this](Component*) { InitQuery(); };
    edtContext = top->add<Edit>("edtContextSearch");
    edtContext->setBounds(870, 4, 180, 24);
    edtContext->setVisible(false);
    // The box is hidden until ShowContextSearch() shows it, and its text takes effect when the
    // focus leaves it.
    edtContext->OnExit = [this](Component*) { ContextSearchExit(); };

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    // Two rows: the card's commands, then the reference-wide ones.
    bottom->setBounds(0, 628, 1100, 72);
    bottom->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(900, 8, 90, 25);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(1000, 8, 90, 25);
    BtnCancel1->OnClick = [this](Component*) { BtnCancel1Click(); };
    OkButton = BtnOk1;
    lblDesignerMode = bottom->add<Label>("lblDesignerMode");
    lblDesignerMode->setCaption("Настройка диалоговой формы:");
    lblDesignerMode->setBounds(8, 12, 170, 16);
    cmbDesignerMode = bottom->add<ComboBox>("cmbDesignerMode");
    cmbDesignerMode->setStyle(ComboBox::Style::DropDownList);
    cmbDesignerMode->setHint("Выбор режима для дизайнера");
    cmbDesignerMode->setItems({"редактирования", "фильтра"});
    cmbDesignerMode->setItemIndex(0);
    cmbDesignerMode->setBounds(180, 8, 130, 24);
    btnDesigner = bottom->add<Button>("btnDesigner");
    btnDesigner->setCaption("Дизайнер");
    btnDesigner->setBounds(318, 8, 90, 25);
    btnDesigner->OnClick = [this](Component*) { btnDesignerClick(FilterFormMode()); };
    btnTestForm = bottom->add<Button>("btnTestForm");
    btnTestForm->setCaption("Тест формы");
    btnTestForm->setBounds(416, 8, 90, 25);
    btnTestForm->OnClick = [this](Component*) { btnTestFormClick(); };
    // As wide as their captions are drawn, with the button's frame on each side.
    auto wide = [](Button* b) { return 20 + measureText(b->font(), b->caption()).width; };
    btnSprAttr = bottom->add<Button>("btnSprAttr");
    btnSprAttr->setCaption("Справочники атрибутов");
    btnSprAttr->setBounds(8, 40, wide(btnSprAttr), 25);
    btnSprAttr->OnClick = [](Component*) { ShowSprAttrWindow(); };
    btnCheckStructure = bottom->add<Button>("btnCheckStructure");
    btnCheckStructure->setCaption("Проверка структуры базы");
    // Each button of this row starts 8 pixels after the right edge of the one before, so the order
    // matters: the neighbour's bounds have to be set before they are read here.
    btnCheckStructure->setBounds(btnSprAttr->left() + btnSprAttr->width() + 8, 40, wide(btnCheckStructure), 25);
    // Every definition against the tables of the database, with the report.
    btnCheckStructure->OnClick = [this](Component*) { shop().CheckFieldsSetting(false, true); };
    btnExecSql = bottom->add<Button>("btnExecSql");
    btnExecSql->setCaption("Выполнение SQL ");
    btnExecSql->setBounds(btnCheckStructure->left() + btnCheckStructure->width() + 8, 40, wide(btnExecSql), 25);
    btnExecSql->OnClick = [this](Component*) { itemSqlClick(); };
    btnDefineAnySpr = bottom->add<Button>("btnDefineAnySpr");
    btnDefineAnySpr->setCaption("Представления");
    btnDefineAnySpr->setBounds(btnExecSql->left() + btnExecSql->width() + 8, 40, wide(btnDefineAnySpr), 25);
    btnDefineAnySpr->OnClick = [](Component*) { ShowAnyTableSprList(0, "DEFINEANYSPR"); };
    DBNavigator = bottom->add<TDBNavigator1>("DBNavigator");
    DBNavigator->setBounds(btnDefineAnySpr->left() + btnDefineAnySpr->width() + 16, 40, 420, 25);
    DBNavigator->setShowHint(true);
    DBNavigator->DontLookCanModify = true;
    DBNavigator->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                   NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                                   NavBit(nbRefresh1) | NavBit(nbFilterOff1) | NavBit(nbPrint1) | NavBit(nbPreview1) |
                                   NavBit(nbExit1) | NavBit(nbExcel1));
    DBNavigator->Buttons(nbPreview1)->setImageIndex(17);
    DBNavigator->Buttons(nbPreview1)->setHint("Дизайнер форм");
    // navigated_ is the list that last took the focus, set in ListEnter(). One navigator thus
    // serves both lists: its insert, edit, copy and delete buttons go to the fields when the field
    // list was entered last, and to the definitions otherwise.
    auto onFields = [this] { return navigated_ == grd; };
    DBNavigator->OnBtnInsert = [this, onFields](Component*) {
        if (onFields()) itemFieldInsertClick();
        else navBtnInsert();
    };
    DBNavigator->OnBtnEdit = [this, onFields](Component*) {
        if (onFields()) itemFieldEditClick();
        else navBtnEdit();
    };
    DBNavigator->OnBtnCopy = [this, onFields](Component*) {
        if (onFields()) itemFieldCopyClick();
        else navBtnCopy();
    };
    DBNavigator->OnBtnDelete = [this, onFields](Component*) {
        if (onFields()) itemFieldDeleteClick();
        else navBtnDelete();
    };
    // Not split by list, because re-reading the definitions ends in ShowCurrentRow(), which
    // reopens the field list too.
    DBNavigator->OnBtnRefresh = [this](Component*) { navBtnRefresh(); };
    DBNavigator->OnBtnFilterOff = [this](Component*) { FilterOff(); };
    DBNavigator->OnBtnPreview = [this](Component*) { btnDesignerClick(FilterFormMode()); };
    DBNavigator->OnBtnExit = [this](Component*) { close(); };

    grdSpr = add<TqxDBGrid>("grdSpr");
    grdSpr->setAlign(Align::Left);
    grdSpr->setBounds(0, 34, 420, 626);
    grdSpr->setDataSource(&dsSpr);
    grdSpr->addColumn("Status", "Статус", 24);
    grdSpr->addColumn("Id", "Id", 60);
    grdSpr->addColumn("Name", "Наименование", 260);
    grdSpr->WidenColumnsToTitles();
    // Keeps the marks on definitions, which itemSettingGroupClick() uses to move several of them
    // to a section at once.
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->SetFieldId("Id");
    InsertRecord->Grid = grdSpr;

    SprPopup1 = make<qx::ui::PopupMenu>("SprPopup1");
    SprPopup1->add("Добавить", 0, [this](Component*) { navBtnInsert(); });
    SprPopup1->add("Изменить", 0, [this](Component*) { navBtnEdit(); });
    SprPopup1->add("Копировать", 0, [this](Component*) { navBtnCopy(); });
    SprPopup1->add("Удалить", 0, [this](Component*) { navBtnDelete(); });
    SprPopup1->add("Изменить статус", textToShortCut("Ctrl+Enter"), [this](Component*) { itemStatusClick(); });
    SprPopup1->add("Принадлежность к разделу настроек", 0, [this](Component*) { itemSettingGroupClick(); });
    // The dialog starts from the count in the layout lines of the current definition. The new
    // count is not written directly: itemPageCountClick() takes it through a normal edit and save.
    SprPopup1->add("Установить количество страниц в форме", 0, [this](Component*) {
        double pages = StrToIntSafe(qx::os::valueOfName(DefinitionValues, "PAGECOUNT"));
        if (GetNumberDialog(caption(), "Количество страниц", 3, pages, 0)) itemPageCountClick(int(pages));
    });
    SprPopup1->add("Поиск", textToShortCut("Shift+F7"), [this](Component*) { ShowContextSearch(); });
    SprPopup1->add("Снять фильтр", 0, [this](Component*) { FilterOff(); });
    SprPopup1->add("Экспорт справочника", 0, [this](Component*) { itemExportClick(); });
    SprPopup1->add("Импорт справочника", 0, [this](Component*) { itemImportClick(); });
    SprPopup1->add("Очистить описание координат для формы ввода", 0,
                   [this](Component*) { itemClearPositionsClick(false); });
    SprPopup1->add("Очистить описание координат для формы фильтра", 0,
                   [this](Component*) { itemClearPositionsClick(true); });
    SprPopup1->add("Дизайнер формы фильтра", 0, [this](Component*) { btnDesignerClick(true); });
    grdSpr->setPopupMenu(SprPopup1);
    grdSpr->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::F7 && shift::keys(Shift) == shift::None) {
            ShowContextSearch();
            Key = 0;
        }
    };
    grdSpr->OnEnter = [this](Component*) { ListEnter(grdSpr); };

    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Client);
    pgFields = pgc->addPage("pgFields", "Настройка полей");
    grd = pgFields->add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->setDataSource(&dsDefineSprFields);
    {
        TcsColumn* status = grd->CreateColumn();
        status->SetFieldName("Status");
        status->setTitle("Статус");
        status->SetImageComboBox(2);
        status->setWidth(16);
        // One row per column of the field list. Check marks the flag columns, which are shown as
        // check boxes and not as numbers.
        struct Col {
            const char* Field;
            const char* Title;
            int Width;
            bool Check;
        };
        for (const Col& c : {Col{"Nomer", "Номер", 40, false}, Col{"FieldName", "Имя поля", 120, false},
                             Col{"FieldType", "Тип", 140, false}, Col{"FieldNote", "Подпись", 200, false},
                             Col{"FieldLength", "Длина", 14 * 7, false}, Col{"Is_Always", "Обязательное", 40, true},
                             Col{"ShowInReestr", "Показывать в реестре", 40, true},
                             Col{"isVirtual", "Виртуальное", 40, true},
                             Col{"onChangeScript", "Скрипт на изменение", 120, false},
                             Col{"PageNumber", "Номер страницы", 60, false},
                             Col{"AdditionTableName", "Таблица для хранения значений", 120, false},
                             Col{"ISVISIBLE", "Показывать в карточке", 40, true},
                             Col{"ISUNIQUE", "Уникальное значение", 40, true},
                             Col{"WIDTHINREESTR", "Ширина столбца в реестре", 60, false}}) {
            GridColumn* column = grd->addColumn(c.Field, c.Title, c.Width);
            if (c.Check) column->setCheckBox(true);
        }
        // A script is no order of the list.
        grd->NoSortFields.push_back("onChangeScript");
    }
    // The type shows by its name (the number in the first two characters
    // of the stored type).
    qDefineSprFields.afterOpen = [](qx::db::DataSet& d) {
        // Runs after each open, because openFields() reopens this query for every definition
        // shown. Only the display text is replaced by the type's name, with null shown as empty;
        // other readers of the text still get the stored value.
        if (qx::db::Field* f = d.findField("FieldType"))
            f->setOnGetText([](const qx::db::Field& field, bool displayText) {
                return displayText ? (field.isNull() ? std::string() : FieldTypeName(field.asString()))
                                   : field.asString();
            });
    };
    grd->WidenColumnsToTitles();
    // The menu is kept in a member as well, since ListEnter() shows its shortcuts in the status
    // bar and SetKind() hides one of its items.
    auto* ppp = FieldsPopup = make<qx::ui::PopupMenu>("ppp");
    ppp->add("Добавить", 0, [this](Component*) { itemFieldInsertClick(); });
    ppp->add("Изменить", 0, [this](Component*) { itemFieldEditClick(); });
    ppp->add("Копировать", 0, [this](Component*) { itemFieldCopyClick(); });
    ppp->add("Удалить", 0, [this](Component*) { itemFieldDeleteClick(); });
    grd->OnDblClick = [this](Component*) { itemFieldEditClick(); };
    // SetKind() finds this item by its caption to hide it for reports, so the two texts have to
    // stay equal.
    ppp->add("SQL - запрос", textToShortCut("Ctrl+Q"), [this](Component*) { itemSqlClick(); });
    ppp->add("Справочник атрибутов", textToShortCut("Ctrl+T"),
             [](Component*) { ShowAnyTableSprList(0, "DEFINESPRATTR"); });
    ppp->add("Изменить статус", textToShortCut("Ctrl+Enter"), [this](Component*) { itemFieldStatusClick(); });
    ppp->add("Уменьшить порядковый номер", textToShortCut("Ctrl+Up"), [this](Component*) { itemFieldUpClick(); });
    ppp->add("Увеличить порядковый номер", textToShortCut("Ctrl+Down"), [this](Component*) { itemFieldDownClick(); });
    ppp->add("Очистить описание координат", 0, [this](Component*) {
        const int id = CurrentFieldId();
        if (id <= 0) return;
        try {
            ClearFieldPlaces(shop(), id);
        } catch (const std::exception&) {
            ShowError("Ошибка при очистке описания координат справочника");
        }
    });
    MenuItem* pages = ppp->add("Переместить объекты на страницу");
    // n is captured by value; a reference would be left pointing at a loop variable that is gone
    // when the item is clicked.
    for (int n = 1; n <= 9; ++n)
        pages->add("На страницу " + std::to_string(n), 0, [this, n](Component*) { itemFieldPageClick(n); });
    grd->setPopupMenu(ppp);
    grd->OnEnter = [this](Component*) { ListEnter(grd); };
    FieldsInsertRecord = make<TqxInsertRecord>("FieldsInsertRecord");
    FieldsInsertRecord->SetFieldId("Id");
    FieldsInsertRecord->Grid = grd;
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { FieldsInsertRecord->GridKeyDown(Key, Shift); };
    auto* fieldTools = pgFields->add<Panel>("pnlFieldTools");
    fieldTools->setAlign(Align::Right);
    fieldTools->setBounds(0, 0, 36, 200);
    fieldTools->setCaption("");
    btnFieldUp = fieldTools->add<Button>("btnFieldUp");
    btnFieldUp->setCaption("▲");
    btnFieldUp->setHint("Переместить вверх");
    btnFieldUp->setBounds(4, 8, 28, 28);
    btnFieldUp->OnClick = [this](Component*) { itemFieldUpClick(); };
    btnFieldDown = fieldTools->add<Button>("btnFieldDown");
    btnFieldDown->setCaption("▼");
    btnFieldDown->setHint("Переместить вниз");
    btnFieldDown->setBounds(4, 40, 28, 28);
    btnFieldDown->OnClick = [this](Component*) { itemFieldDownClick(); };
    auto* scriptPanel = pgFields->add<Panel>("pnlOnChangeScript");
    scriptPanel->setAlign(Align::Bottom);
    scriptPanel->setBounds(0, 400, 600, 120);
    scriptPanel->setCaption("");
    memoOnChangeScript = MakeCodeMemo(*scriptPanel);
    memoOnChangeScript->setName("memoOnChangeScript");
    memoOnChangeScript->setAlign(Align::Client);
    // Shows the script of the field under the cursor and stays read only; setEditing() does not
    // open it either.
    memoOnChangeScript->setReadOnly(true);
    auto* splitter = pgFields->add<Splitter>("splOnChangeScript");
    splitter->setAlign(Align::Bottom);
    // A bar to drag above the script, not a band of the page's height.
    splitter->setHeight(4);
    // Assigned once the memo that the handler fills has been created.
    qDefineSprFields.afterScroll = [this](qx::db::DataSet&) { ShowFieldScript(); };
    StatusBar = add<TcsStatusBar>("StatusBar1");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->SourcePopupMenu = SprPopup1;
    // Added before the script pages, so the card's tab stands ahead of them. Its name and caption
    // come from the kind in SetKind().
    pgCard = pgc->addPage("pgCard", "");
    // Makes one page for each entry of DefinitionScripts(), in that order. ScriptPage keeps the
    // address of the entry, so that list has to outlive the window.
    for (const TDefinitionScript& s : DefinitionScripts()) {
        ScriptPage page;
        page.Script = &s;
        page.Page = pgc->addPage(s.Page, s.Caption);
        auto* panel = page.Page->add<Panel>(std::string("pnl") + s.Column);
        panel->setAlign(Align::Client);
        panel->setCaption("");
        page.Memo = MakeCodeMemo(*panel);
        page.Memo->setName(std::string("memo") + s.Column);
        page.Memo->setReadOnly(true);
        ScriptPages.push_back(page);
    }
    // The result of the search is used untested, so DefinitionScripts() must contain an
    // OnSpaceScript entry. The page stays hidden until packet input by Space is switched on;
    // showPacketInput() and ShowCurrentRow() decide that.
    FindScriptPage("OnSpaceScript")->Page->setTabVisible(false);
    // One field card serves the whole life of the window; runFieldCard() fills it anew before each
    // showing.
    FieldsKart = make<TfrmDefineSprFieldsKart>("frmDefineSprFieldsKart");
    keepPlace(*this);
}

// The scroll handler is removed first, so that nothing done to the query from here on can call
// ShowCurrentRow() on a window that is going away. Then both sources let go of their queries while
// these still exist.
TfrmDefineSpr::~TfrmDefineSpr() {
    qSpr.afterScroll = nullptr;
    dsSpr.setDataSet(nullptr);
    dsDefineSprFields.setDataSet(nullptr);
}

// The window's own Shop goes before the global MainShop. With neither set it throws, so a returned
// reference refers to a real object. Code that has to work without a shop, such as LoadLayouts()
// and Filter(), tests the pointers itself.
TShop& TfrmDefineSpr::shop() const {
    TShop* s = Shop ? Shop : MainShop;
    if (!s) throw std::runtime_error("Нет объекта магазина");
    return *s;
}

// Ignores letter case. Null means that the current kind has no such row, which lets the code ask
// for a control like KindCategory whatever the kind is. The pointer leads into CardControls, so it
// must not be kept while buildCard() is still adding to that vector.
TfrmDefineSpr::CardControl* TfrmDefineSpr::Card(std::string_view Column) {
    for (CardControl& c : CardControls)
        if (UpperCaseRus(c.Column) == UpperCaseRus(Column)) return &c;
    return nullptr;
}

// Returns null for a column without a page. ScriptPages is filled in the constructor only, so
// pointers obtained after that stay valid; BtnOk1Click() collects several of them.
TfrmDefineSpr::ScriptPage* TfrmDefineSpr::FindScriptPage(std::string_view Column) {
    for (ScriptPage& p : ScriptPages)
        if (UpperCaseRus(p.Script->Column) == UpperCaseRus(Column)) return &p;
    return nullptr;
}

// A closed query, a missing column and a null all read as an empty string. This lets shared code
// ask for columns that just some kinds have, such as AliasName.
std::string TfrmDefineSpr::fieldText(const char* Name) const {
    qx::db::Field* f = qSpr.active() ? const_cast<TcsQuery&>(qSpr).findField(Name) : nullptr;
    return f && !f->isNull() ? f->asString() : std::string();
}

// The same rule as fieldText(), with 0 as the substitute, so a caller cannot tell a stored 0 from
// a null or from a missing column.
int TfrmDefineSpr::fieldInt(const char* Name) const {
    qx::db::Field* f = qSpr.active() ? const_cast<TcsQuery&>(qSpr).findField(Name) : nullptr;
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// A column that the table lacks is skipped without a message. It is called while the row is being
// inserted or edited, after append() or from beforePost().
void TfrmDefineSpr::setFieldInt(const char* Name, int Value) {
    if (qx::db::Field* f = qSpr.findField(Name)) f->setAsInteger(Value);
}

// 0 means that there is no current definition; the commands take any value not above 0 as a reason
// to do nothing.
int TfrmDefineSpr::CurrentId() const { return fieldInt("Id"); }

// Item 1 of the mode list is фильтра. Reports are excluded by kind as well, because their mode
// list is hidden.
bool TfrmDefineSpr::FilterFormMode() const { return SprKind != "USERREPORT" && cmbDesignerMode->itemIndex() == 1; }

// Returns false when there is no row, an edit is under way or no designer is hooked in. For
// LABELBYBATCH no designer opens, yet the field list is read again and the result is true.
bool TfrmDefineSpr::btnDesignerClick(bool FilterLayout) {
    if (!qSpr.active() || qSpr.isEmpty() || editing_) return false;
    if (grdSpr->canFocus()) grdSpr->setFocus();
    // Remembered before the designer runs, because openFields() below reopens the list and loses
    // the position.
    const int field = CurrentFieldId();
    // The fields of a parallel card index have no card of their own to lay out.
    if (SprKind != "LABELBYBATCH") {
        // The card is laid out as it stands in the database: no unsaved definition.
        if (!CardDesignHook()) {
            ShowWarning("Дизайнер карточки не подключен к программе");
            return false;
        }
        CardDesignHook()(SprKind, CurrentId(), FilterLayout);
    }
    // The design stores the fields' places and order: the list shows them,
    // on the field it stood on.
    openFields();
    if (field > 0) qDefineSprFields.locate("Id", qx::db::Value(field));
    return true;
}

// Meant to run once per window, after the caption is set: it adds a grid column, menu items and
// the card's controls, and a second call would add them again. An unknown kind gets a warning and
// leaves kind_ null, with no card and an unopened list.
void TfrmDefineSpr::SetKind(std::string_view Kind) {
    SprKind = UpperCaseRus(Kind);
    kind_ = FindDesignerKind(SprKind);
    // The title without any filter text. InitQuery() builds each new title from this copy, so
    // filter descriptions do not pile up in it.
    SavedCaption = caption();
    VariableListIdTypeSpr = 0;
    VariableList.clear();
    if (!kind_) {
        ShowWarning("Справочник <" + SprKind + "> не определен");
        pgCard->setTabVisible(false);
        return;
    }
    SprTableName = kind_->Table;
    qSpr.MainTableName = SprTableName;
    setHelpContext(*this, kind_->HelpContext);
    pgCard->setName(kind_->CardPage);
    pgCard->setCaption(kind_->CardCaption);
    // An empty string stands for "no extra column", hence the test of its first character.
    if (*kind_->ExtraColumn) {
        grdSpr->addColumn(kind_->ExtraColumn, kind_->ExtraCaption, kind_->ExtraWidth);
        grdSpr->WidenColumnsToTitles();
    }
    // A report keeps its launch script in the OnWriteDataScript column, so that page gets another
    // caption, while the pages of the delete and register scripts are hidden.
    if (SprKind == "USERREPORT") {
        FindScriptPage("OnWriteDataScript")->Page->setCaption("Скрипт на запуск отчета");
        FindScriptPage("OnDeleteScript")->Page->setTabVisible(false);
        FindScriptPage("OnShowReestrScript")->Page->setTabVisible(false);
        // A report's parameters have no filter form.
        cmbDesignerMode->setItemIndex(0);
        cmbDesignerMode->setVisible(false);
        lblDesignerMode->setVisible(false);
        ScriptPage* launch = FindScriptPage("OnWriteDataScript");
        auto* bar = launch->Page->add<TcsStatusBar>("sbReportCall");
        bar->setAlign(Align::Bottom);
        bar->addPanel("Ctrl+F2 - вставка функции вызова отчетов", 260);
        launch->Memo->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
            // Only Ctrl with F2 passes, with no further modifier. InsertReportCall() refuses a
            // read-only memo, so outside an edit the key inserts nothing.
            if (Key != vk::F2 || shift::keys(Shift) != shift::Ctrl) return;
            Key = 0;
            InsertReportCall();
        };
    }
    // LABELBYBATCH has no test card, but btnTestFormClick() opens the scripts window alone for it,
    // so the button stays.
    btnTestForm->setVisible(FindCardTestMaker(SprKind) != nullptr || SprKind == "LABELBYBATCH");
    // A report's parameters have no physical table.
    btnExecSql->setVisible(SprKind != "USERREPORT");
    if (MenuItem* sql = FieldsPopup->items().find("SQL - запрос")) sql->setVisible(SprKind != "USERREPORT");
    // The reference sets of the modules that apply to this kind.
    for (const TReferenceSetInstaller* set : ReferenceSetInstallersFor(SprKind, shop())) {
        // The handler holds a copy of the name and not a pointer to the installer;
        // itemReferenceSetClick() looks the installer up again at the click.
        const std::string item = set->ItemName;
        SprPopup1->add(set->Caption, 0, [this, item](Component*) { itemReferenceSetClick(item); });
    }
    // The window can work without the table descriptions, so a failure to read them goes to the
    // log and does not stop the opening.
    try {
        shop().GetTableDescriptions(TableDescriptions);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmDefineSpr: ") + e.what());
    }
    // captions and keys run in parallel, entry for entry. Both begin with an empty one: choosing
    // it gives an empty key, which Filter() turns into section 0.
    std::vector<std::string> captions{""};
    std::vector<qx::ui::Variant> keys{qx::ui::Variant()};
    const TSelectedRows groups = SelectRows(MainConnectionName, "Select * from SettingGroup order by Name");
    for (size_t r = 0; r < groups.Rows.size(); ++r) {
        captions.push_back(TrimRight(groups.Field(r, "Name").isNull() ? "" : groups.Field(r, "Name").asString()));
        keys.push_back(qx::ui::Variant(int64_t(groups.Field(r, "Id").asInt64())));
    }
    cmbSettingGroup->setList(std::move(captions), std::move(keys));
    // The order counts from here on. The controls must exist before setEditing() locks them and
    // before InitQuery() loads the first row into them, and the stored grid layout is put in place
    // before the query opens.
    buildCard();
    setEditing(false);
    LoadLayouts();
    InitQuery();
    pgc->setActivePage(pgFields);
    // Makes the definitions the list that the navigator and the status bar serve, without waiting
    // for a focus event.
    ListEnter(grdSpr);
}

// Does nothing without a shop, a user or the UseGridSetting option. SaveLayouts() has the same
// conditions, so layouts are both read and written, or neither.
void TfrmDefineSpr::LoadLayouts() {
    TShop* s = Shop ? Shop : MainShop;
    if (!s || !s->UseGridSetting || !s->User) return;
    // Stored under the window's name, so each kind keeps its own layout.
    grdSpr->LoadUserSetting(s->User->UserId);
    grd->LoadUserSetting(s->User->UserId);
    // Only the user-defined tables have a table name to sort by.
    if (SprKind != "ANYTABLE" && UpperCaseRus(grdSpr->GetSortFieldName()) == "TABLENAME") grdSpr->SetSortFieldName("Name");
}

// Called from the close handler that OpenDefineSpr() installs; an exception from here is logged
// there and does not keep the window open.
void TfrmDefineSpr::SaveLayouts() {
    TShop* s = Shop ? Shop : MainShop;
    if (!s || !s->UseGridSetting || !s->User) return;
    const int profile = s->User->GetUserProfileId(s->User->UserId);
    grdSpr->SaveUserSetting(s->User->UserId, profile);
    grd->SaveUserSetting(s->User->UserId, profile);
}

// Makes List the one that the status bar and the navigator serve. The fields are read again only
// when the focus arrives from the other list; that test needs the old value of navigated_, so the
// assignment has to come after it.
void TfrmDefineSpr::ListEnter(TqxDBGrid* List) {
    StatusBar->SourcePopupMenu = List == grd ? FieldsPopup : SprPopup1;
    StatusBar->ShowShortcuts();
    if (List == grd && navigated_ != grd) {
        // The fields as they stand now.
        try {
            if (qDefineSprFields.active()) RefreshQueryById(qDefineSprFields);
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("TfrmDefineSpr: ") + e.what());
        }
    }
    navigated_ = List;
    DBNavigator->SetDataSource(List == grd ? &dsDefineSprFields : &dsSpr);
    UpdateNavigator();
}

// Works the locks out anew on each call, so it can follow any change of focus or mode; ListEnter()
// and setEditing() call it. The filter button concerns the definitions alone and is therefore
// locked while the field list is the current one.
void TfrmDefineSpr::UpdateNavigator() {
    if (!DBNavigator) return;
    const bool fields = navigated_ == grd;
    // The fields of a register's document part are the system's own.
    const bool fixed = fields && SprKind == "MAIN" && fieldInt("TypeDoc") == 7;
    for (TNavigateBtn1 b : {nbInsert1, nbEdit1, nbCopy1, nbDelete1}) DBNavigator->Buttons(b)->SetLocked(fixed || editing_);
    DBNavigator->Buttons(nbFilterOff1)->SetLocked(fields || editing_);
}

// A closed query, an empty list and a null script all empty the memo, so the script of a field
// shown earlier does not stay on view.
void TfrmDefineSpr::ShowFieldScript() {
    Memo* memo = memoOnChangeScript;
    if (!memo) return;
    std::string text;
    if (qDefineSprFields.active() && !qDefineSprFields.isEmpty())
        if (qx::db::Field* f = qDefineSprFields.findField("OnChangeScript"); f && !f->isNull()) text = f->asString();
    memo->setText(text);
}

void TfrmDefineSpr::ShowContextSearch() {
    if (editing_) return;
    edtContext->setVisible(true);
    if (edtContext->canFocus()) edtContext->setFocus();
}

// Hands the text to the normal search box, whose change handler reruns the query. An empty text
// only hides the box and keeps the current search. A typed bolt becomes *bolt, and *bolt stays as
// it is.
void TfrmDefineSpr::ContextSearchExit() {
    const std::string text = Trim(edtContext->text());
    edtContext->setVisible(false);
    if (text.empty()) return;
    // A leading wildcard makes the incremental search find the text anywhere
    // in the name ("*" is what a typed search knows as the like symbol).
    edtSearch->setText(text.starts_with("*") ? text : "*" + text);
    if (grdSpr->canFocus()) grdSpr->setFocus();
}

// Inserts a call of a chosen report into a report's launch script. For report 12 named Sales the
// text is fr_PreviewReport(12) followed by a comment with the name. It works only while the memo
// is open for editing and returns false in each case where nothing is inserted.
bool TfrmDefineSpr::InsertReportCall() {
    ScriptPage* launch = FindScriptPage("OnWriteDataScript");
    if (SprKind != "USERREPORT" || !launch || launch->Memo->readOnly()) return false;
    // Taken from the row and not from the card's edit. writeCard() moves edits into the row only
    // on Ok, so a branch number typed in this edit session is not yet seen here.
    const int branch = fieldInt("IdTreeTask");
    if (branch == 0) {
        ShowWarning("Не задан код ветки отчета");
        return false;
    }
    const TSelectedRows found =
        SelectRows(MainConnectionName, "SELECT Id FROM ListReports WHERE Id = :IdParent", {{"IdParent", branch}});
    if (found.Empty()) {
        if (!AskQuestion(caption(), "Раздел не найден. Сформировать раздел отчетов?")) return false;
        // The new section takes the branch number itself as its Id, so the lookup above finds it
        // the next time.
        if (!shop().ExecSQL("INSERT INTO ListReports (Id, Parent, Name, Status, TypeReport, IsNotVisible) "
                            "VALUES (:Id, 0, :Name, 0, 0, 0)",
                            {{"Id", qx::db::Value(branch)}, {"Name", qx::db::Value(Trim(fieldText("Name")))}})) {
            ShowError("Ошибка при формировании раздела отчетов");
            return false;
        }
    }
    // ChooseBranchReport, when it is set, takes the place of the built-in dialog. A result not
    // above 0 from either one ends the method without an insertion.
    const int report = ChooseBranchReport ? ChooseBranchReport(branch) : ChooseReportOfBranch(branch);
    if (report <= 0) return false;
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT Name FROM ListReports WHERE Id = :Id", {{"Id", report}});
    const std::string name = r.Empty() || r.Rows[0][0].isNull() ? std::string() : Trim(r.Rows[0][0].asString());
    launch->Memo->insertText("fr_PreviewReport(" + std::to_string(report) + ")  //" + name);
    return true;
}

// Turns the list from cardSpecs() into controls. Each CardControl ends up with exactly one of
// Edit, Check, Combo and Memo set, and the later code chooses its path by which one that is.
// Values are not filled in here; loadCard() does that.
void TfrmDefineSpr::buildCard() {
    // A user-defined table's card has pages of its own: the table, its
    // packet input and the Space script of the packet input.
    Control* host = pgCard;
    ScrollBox* packetBox = nullptr;
    if (SprKind == "ANYTABLE") {
        auto* inner = pgCard->add<PageControl>("pgcAnyTableCard");
        inner->setAlign(Align::Client);
        TabSheet* table = inner->addPage("pgAnyTableSetting", "Настройка справочника");
        TabSheet* packet = inner->addPage("pgAnyTablePacketInput", "Настройка пакетного ввода");
        // Moves the script page from the main page control into the card's own. It remains in
        // ScriptPages, and BtnOk1Click() compares page controls to find out how to bring it to the
        // front.
        if (ScriptPage* space = FindScriptPage("OnSpaceScript")) space->Page->setPageControl(inner);
        inner->setActivePage(table);
        host = table;
        packetBox = packet->add<ScrollBox>("sbCardPacketInput");
        packetBox->setAlign(Align::Client);
    }
    auto* mainBox = host->add<ScrollBox>("sbCard");
    mainBox->setAlign(Align::Client);
    ScrollBox* box = mainBox;
    // The inputs stand right of the longest caption.
    int labelWidth = 300;
    // Check boxes carry their caption themselves and do not count. The column of labels is at
    // least 300 wide; a longest caption of 340 puts the inputs at 8 + 340 + 12 = 360.
    for (const CardSpec& s : cardSpecs(SprKind))
        if (s.Type != 'c' && s.Type != 'v') labelWidth = std::max(labelWidth, measureText(box->font(), s.Caption).width);
    const int inputLeft = 8 + labelWidth + 12;
    // Two running heights, because the rows of a user-defined table are split between two scroll
    // boxes, each filled from its own top.
    int mainY = 8, packetY = 8;
    for (const CardSpec& s : cardSpecs(SprKind)) {
        CardControl c;
        c.Column = s.Column;
        const std::string name = s.Column;
        const bool packet = packetBox && (name == "UsePacketInput" || name == "PIFieldName" || name == "PIUseSpace" ||
                                          name == "PIUseSecondSpace");
        box = packet ? packetBox : mainBox;
        // A reference, so that the step at the end of the loop moves the counter of the box that
        // got the row.
        int& y = packet ? packetY : mainY;
        if (s.Type == 'c' || s.Type == 'v') {
            c.Check = box->add<CheckBox>("chb" + name);
            c.Check->setCaption(s.Caption);
            c.Check->setBounds(8, y, 520, 20);
            c.Inverted = s.Type == 'v';
        } else {
            auto* l = box->add<Label>("lbl" + name);
            l->setCaption(s.Caption);
            l->setBounds(8, y + 4, labelWidth, 16);
            if (s.Type == 'x') {
                auto* combo = box->add<TqxCombobox>("cmb" + name);
                combo->setStyle(ComboBox::Style::DropDownList);
                combo->setItems(s.Items);
                combo->setBounds(inputLeft, y, 300, 24);
                // Only the main document, cell moves and payment orders carry additional fields.
                if (SprKind == "MAIN")
                    for (int i : {1, 2, 4, 5}) combo->SetItemDisabled(i, true);
                c.Combo = combo;
            } else if (s.Type == 'm') {
                // The memo rows are formulas (the goods name formula): the code memo shows them.
                c.Memo = MakeCodeMemo(*box);
                c.Memo->setName("mem" + name);
                c.Memo->setAlign(Align::None);
                c.Memo->setBounds(inputLeft, y, 400, 60);
                // Together with the 28 added for each row this makes 68, enough for a memo 60
                // high.
                y += 40;
            } else {
                c.Edit = box->add<Edit>("edt" + name);
                c.Edit->setBounds(inputLeft, y, s.Type == 'i' || s.Type == 'n' ? 120 : 300, 24);
                c.Numeric = s.Type == 'i' || s.Type == 'n';
                c.UpperCase = s.Type == 'u';
                if (c.UpperCase) c.Edit->setCharCase(CharCase::Upper);
            }
        }
        if (const std::string hint = cardHint(SprKind, name); !hint.empty())
            for (Control* input : std::initializer_list<Control*>{c.Check, c.Combo, c.Edit, c.Memo})
                if (input) {
                    input->setHint(hint);
                    input->setShowHint(true);
                }
        // These two boxes decide which other packet-input rows are visible, so a click on either
        // works the visibility out again.
        if (c.Check && (name == "UsePacketInput" || name == "PIUseSpace"))
            c.Check->OnClick = [this](Component*) { showPacketInput(); };
        // Item 3 of TypeCenaSeb is Не рассчитывать себестоимость. beforePost() sets the same value
        // once more, which covers a service whose combo was left untouched. The handler looks its
        // controls up by name at the time of the event, as the addresses of entries may still
        // change while the card is built.
        if (c.Combo && name == "IsService")
            c.Combo->OnSelect = [this](Component*) {
                // A service keeps no stock: its cost price is not calculated.
                if (editing_ && Card("IsService")->Combo->itemIndex() == 1)
                    if (CardControl* t = Card("TypeCenaSeb")) t->Combo->setItemIndex(3);
            };
        CardControls.push_back(c);
        y += 28;
    }
}

// Fills the controls from the current row. PAGECOUNT is not a column and comes from
// DefinitionValues, so that list has to be up to date before the call, as ShowCurrentRow() sees
// to.
void TfrmDefineSpr::loadCard() {
    for (CardControl& c : CardControls) {
        const bool layout = c.Column == "PAGECOUNT";
        // For a row other than PAGECOUNT a null f means that the query is closed or the table has
        // no such column; the control is then disabled.
        qx::db::Field* f = layout || !qSpr.active() ? nullptr : qSpr.findField(c.Column);
        const bool has = layout || f;
        Control* control = c.Edit ? static_cast<Control*>(c.Edit)
                           : c.Check ? static_cast<Control*>(c.Check)
                           : c.Combo ? static_cast<Control*>(c.Combo)
                                     : static_cast<Control*>(c.Memo);
        control->setEnabled(has);
        std::string value;
        if (layout) value = qx::os::valueOfName(DefinitionValues, "PAGECOUNT");
        else if (f && !f->isNull()) value = f->asString();
        // A numeric edit shows 0 for a null or missing value, in line with writeCard(), which
        // stores an emptied number as 0.
        if (c.Edit) c.Edit->setText(c.Numeric && value.empty() ? "0" : value);
        if (c.Memo) c.Memo->setText(value);
        // Inverted turns the meaning round: HideInMenu is captioned as showing the section in the
        // menu, so a stored 0 is ticked and a stored 1 is not.
        if (c.Check) c.Check->setChecked((StrToIntSafe(value) != 0) != c.Inverted);
        if (c.Combo) c.Combo->setItemIndex(StrToIntSafe(value));
    }
    // setEditing() opens every edit, the Id among them. loadCard() therefore has to run after it,
    // to close the Id again unless the definition is a new one.
    if (CardControl* id = Card("Id")) id->Edit->setReadOnly(!(editing_ && inserting_));
    // KindCategory and IsService both belong to the LABEL card only, so once the first is found
    // the second needs no test. A service has no kind of goods, and the combo is hidden for it.
    if (CardControl* kind = Card("KindCategory")) {
        const bool service = Card("IsService")->Combo->itemIndex() == 1;
        kind->Combo->setVisible(!service);
    }
    // KolRound 0 is До целых, whole numbers already, so the option to round piece goods to whole
    // numbers is open only above 0.
    if (CardControl* one = Card("IsEdOne")) one->Check->setEnabled(one->Check->enabled() && fieldInt("KolRound") > 0);
    showPacketInput();
}

// Reads the boxes and not the stored row, so it reacts to a click before anything is saved. A kind
// without the UsePacketInput box returns at once. With packet input on and Space off, the field
// name and the Space box show, while the second Space box and the script page stay hidden.
void TfrmDefineSpr::showPacketInput() {
    CardControl* use = Card("UsePacketInput");
    if (!use || !use->Check) return;
    // The packet input's settings stand only while it is used, and the
    // second Space only with the first.
    const bool on = use->Check->checked();
    CardControl* field = Card("PIFieldName");
    CardControl* space = Card("PIUseSpace");
    CardControl* second = Card("PIUseSecondSpace");
    if (field && field->Edit) {
        field->Edit->setVisible(on);
        // The label has no member in CardControl and is found by the name that buildCard() gave
        // it, lbl plus the column.
        if (Control* l = find<Control>("lblPIFieldName")) l->setVisible(on);
    }
    if (space && space->Check) space->Check->setVisible(on);
    const bool bySpace = on && space && space->Check && space->Check->checked();
    if (second && second->Check) second->Check->setVisible(bySpace);
    if (ScriptPage* page = FindScriptPage("OnSpaceScript"))
        page->Page->setTabVisible(bySpace && qSpr.active() && qSpr.findField("OnSpaceScript") != nullptr);
}

// Copies the controls into the row without posting it. BtnOk1Click() calls it only after the
// scripts have passed their check, so a refused script leaves the row as it was.
void TfrmDefineSpr::writeCard() {
    for (CardControl& c : CardControls) {
        if (c.Column == "PAGECOUNT") {
            const std::string pages = Trim(c.Edit->text());
            // Goes through a number and back, so that the layout holds plain digits: a 3 typed
            // with blanks around it is stored as 3. The line reaches the row in beforePost(),
            // which joins the whole layout into INTERFACEVALUES.
            qx::os::setNameValue(DefinitionValues, "PAGECOUNT", std::to_string(StrToIntSafe(pages)));
            continue;
        }
        // The id of a definition is fixed once it is saved: other definitions and menus refer to it.
        if (c.Column == "Id" && !inserting_) continue;
        qx::db::Field* f = qSpr.findField(c.Column);
        if (!f) continue;
        if (c.Edit) {
            std::string text = Trim(c.Edit->text());
            if (c.UpperCase) text = UpperCaseRus(text);
            // An empty number is stored as 0, but an empty text as null.
            if (c.Numeric) {
                if (text.empty()) text = "0";
                f->setAsString(text);
            } else if (text.empty()) {
                f->clear();
            } else {
                f->setAsString(text);
            }
        } else if (c.Check) {
            // The reverse of the rule in loadCard(): a ticked inverted box writes 0, a cleared one
            // 1.
            f->setAsInteger((c.Check->checked() != c.Inverted) ? 1 : 0);
        } else if (c.Combo) {
            // With no item selected the index is -1, which is stored as 0, the first item.
            f->setAsInteger(std::max(0, c.Combo->itemIndex()));
        } else if (c.Memo) {
            std::string text = c.Memo->text();
            // Drops the carriage returns, so lines in the stored formula are separated by a line
            // feed alone.
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            text = Trim(text);
            if (text.empty()) f->clear();
            else f->setAsString(text);
        }
    }
    // Space adds records only in packet input, and deletes them only after adding.
    auto check = [this](const char* Column) {
        CardControl* c = Card(Column);
        return c && c->Check && c->Check->checked();
    };
    // Hidden boxes keep their tick, so dependent flags are reset here by rule. With UsePacketInput
    // off and both Space boxes still ticked, both flags are stored as 0; with only PIUseSpace off,
    // PIUseSecondSpace becomes 0.
    if (CardControl* use = Card("UsePacketInput"); use && use->Check) {
        if (qx::db::Field* f = qSpr.findField("PIUseSpace"); f && !check("UsePacketInput")) f->setAsInteger(0);
        if (qx::db::Field* f = qSpr.findField("PIUseSecondSpace");
            f && !(check("UsePacketInput") && check("PIUseSpace")))
            f->setAsInteger(0);
    }
}

// Does nothing during an edit or a save, so typed scripts are not replaced by stored ones.
// navBtnEdit() must therefore call it before it switches the mode. A missing column or a null
// script gives an empty memo.
void TfrmDefineSpr::loadScripts() {
    if (IsSavingScripts || editing_) return;
    for (ScriptPage& p : ScriptPages) {
        qx::db::Field* f = qSpr.active() ? qSpr.findField(p.Script->Column) : nullptr;
        p.Memo->setLines(TextToLines(f && !f->isNull() ? f->asString() : std::string()));
        ResetCodeMemo(*p.Memo);
    }
}

// Takes the state of the filter controls as one value, which serves the query, the window title
// and the section given to a new definition. If the shop has no LikeSymbol, the percent sign is
// used; without a shop the default of the structure stands.
TDesignerFilter TfrmDefineSpr::Filter() const {
    TDesignerFilter f;
    const qx::ui::Variant key = cmbSettingGroup->keyValue();
    f.IdSettingGroup = key.isEmpty() ? 0 : int(key.asIntOr(0));
    f.SearchText = Trim(edtSearch->text());
    f.HideClosed = chbHideClosed->checked();
    f.SearchTableName = SprKind == "ANYTABLE";
    if (TShop* s = Shop ? Shop : MainShop) f.LikeSymbol = s->LikeSymbol.empty() ? "%" : s->LikeSymbol;
    return f;
}

// Rebuilds the list from the filters and tries to stay on the same definition. It refuses to run
// during an edit, because closing the query would lose the unsaved row. If the definition no
// longer passes the filter, the locate finds nothing and the current row is the one that opening
// the query gave.
void TfrmDefineSpr::InitQuery() {
    if (!kind_ || editing_) return;
    const TDesignerFilter filter = Filter();
    const TSqlCondition sql = BuildDesignerQuery(*kind_, filter);
    setCaption(DesignerCaption(SavedCaption, filter, cmbSettingGroup->text()));
    // Read before the query is closed, since afterwards CurrentId() gives 0.
    const int id = qSpr.active() ? CurrentId() : 0;
    scrolling_ = true;
    try {
        qSpr.close();
        qSpr.SetSqlText(sql.Text);
        sql.ApplyTo(qSpr.params());
        qSpr.open();
        if (id > 0) qSpr.locate("Id", qx::db::Value(id));
    } catch (const std::exception& e) {
        // The flag has to be lowered on this way out too; left up, moving through the list would
        // no longer update the card.
        scrolling_ = false;
        ShowError(e.what());
        return;
    }
    scrolling_ = false;
    ShowCurrentRow();
}

// The last call reads the list with all three filters cleared, whichever of the setters above runs
// its own handler.
void TfrmDefineSpr::FilterOff() {
    if (editing_) return;
    edtSearch->setText("");
    cmbSettingGroup->setKeyValue(qx::ui::Variant());
    chbHideClosed->setChecked(false);
    InitQuery();
}

// Fields belong to a definition by the pair TableName and IdTypeSpr. Because the kind is part of
// the pair, a report and a category with the same number do not mix their fields. A failure is
// logged only, since this runs on each move through the list.
void TfrmDefineSpr::openFields() {
    try {
        qDefineSprFields.close();
        qDefineSprFields.SetSqlText(
            "select * from DefineSprFields where TableName = :TableName AND IdTypeSpr = :IdTypeSpr "
            "and ((Status >= :Status) or (Status is null)) order by Nomer");
        qDefineSprFields.params().set("TableName", qx::db::Value(SprKind));
        // With no current definition -1 is bound, so that the list does not go on showing the
        // fields of another one.
        qDefineSprFields.params().set("IdTypeSpr",
            qx::db::Value(qSpr.active() && !qSpr.isEmpty() ? CurrentId() : -1));
        // Closed fields have a negative Status: a limit of 0 hides them, and -1 lets those with
        // Status -1 in. Fields with a null Status show in both cases because of the second
        // condition in the query.
        qDefineSprFields.params().set("Status", qx::db::Value(chbHideClosed->checked() ? 0 : -1));
        qDefineSprFields.open();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmDefineSpr: ") + e.what());
    }
}

// Loads everything that depends on the current row. The layout lines come first because loadCard()
// takes PAGECOUNT from them. Page visibility comes last, since loadCard() also sets the Space page
// by way of showPacketInput().
void TfrmDefineSpr::ShowCurrentRow() {
    if (!qSpr.active()) return;
    DefinitionValues = TextToLines(fieldText("INTERFACEVALUES"));
    if (!editing_) openFields();
    loadCard();
    loadScripts();
    const bool userReport = SprKind == "USERREPORT";
    // For a user-defined table the delete script's page also disappears when the definition is
    // hidden from the menu.
    if (ScriptPage* del = FindScriptPage("OnDeleteScript"))
        del->Page->setTabVisible(!userReport && (SprKind != "ANYTABLE" || fieldInt("HideInMenu") == 0));
    if (ScriptPage* reg = FindScriptPage("OnShowReestrScript"))
        reg->Page->setTabVisible(!userReport && qSpr.findField("OnShowReestrScript") != nullptr);
    if (ScriptPage* space = FindScriptPage("OnSpaceScript"))
        space->Page->setTabVisible(SprKind == "ANYTABLE" && fieldInt("UsePacketInput") != 0 &&
                                   fieldInt("PIUseSpace") != 0 && qSpr.findField("OnSpaceScript") != nullptr);
}

// Switches the window between browsing and editing. Leaving the edit clears inserting_, but
// entering it does not set the flag, so navBtnInsert() and navBtnEdit() set it before they call
// this. Post() and cancel() are left to the callers.
void TfrmDefineSpr::setEditing(bool Editing) {
    editing_ = Editing;
    if (!Editing) inserting_ = false;
    pgFields->setEnabled(!Editing);
    BtnOk1->setVisible(Editing);
    BtnCancel1->setVisible(Editing);
    grdSpr->setEnabled(!Editing);
    grdSpr->setPopupMenu(Editing ? nullptr : SprPopup1);
    for (CardControl& c : CardControls) {
        if (c.Edit) c.Edit->setReadOnly(!Editing);
        if (c.Memo) c.Memo->setReadOnly(!Editing);
        // Boxes and combos are disabled outside an edit, where edits and memos merely become read
        // only. Both also need their column in the table.
        if (c.Check) c.Check->setEnabled(Editing && qSpr.active() && qSpr.findField(c.Column));
        if (c.Combo) c.Combo->setEnabled(Editing && qSpr.active() && qSpr.findField(c.Column));
    }
    for (ScriptPage& p : ScriptPages) p.Memo->setReadOnly(!Editing);
    UpdateNavigator();
}

// Keeps the list for one definition: the same id with a list already built returns at once. Code
// that adds or deletes fields or saves a definition empties the list and resets the id, which
// forces a rebuild on the next call.
void TfrmDefineSpr::FillVariableList(int IdTypeSpr) {
    if (IdTypeSpr == VariableListIdTypeSpr && !VariableList.empty()) return;
    TShop& s = shop();
    if (!ReportVariablesRead) {
        s.FillReportVariableList(ReportVariableCache);
        ReportVariablesRead = true;
    }
    TDefinitionVocabularyInput in;
    in.Kind = SprKind;
    in.IdTypeSpr = IdTypeSpr;
    in.PageCount = StrToIntSafe(qx::os::valueOfName(DefinitionValues, "PAGECOUNT"));
    in.TypeDoc = fieldInt("TypeDoc");
    in.PacketInputBySpace = SprKind == "ANYTABLE" && fieldInt("UsePacketInput") != 0 && fieldInt("PIUseSpace") != 0;
    in.PIFieldName = fieldText("PIFieldName");
    in.ReportVariables = ReportVariableCache;
    // The shop's name for the pack replaces the default first, and a hook, if installed, then
    // receives both captions and may change them, so the hook has the last word.
    in.PackCaption = s.LargeKoefName;
    if (GoodsCaptionsHook()) GoodsCaptionsHook()(s, in.BarCodeCaption, in.PackCaption);
    in.HasRetailMarkup = s.HasShopsKindCena0;
    VariableList = BuildDefinitionVocabulary(s, in);
    VariableListIdTypeSpr = IdTypeSpr;
    // Also puts the list where the formula editor finds it. That list is shared, so it reflects
    // the vocabulary built last.
    FormulaVariablesList() = VariableList;
}

// Reopens the query with the SQL it already has, so the filters stay in force. If the remembered
// definition is gone, the list goes to its first row. It does nothing during an edit, so a save
// has to leave edit mode first.
void TfrmDefineSpr::navBtnRefresh() {
    if (editing_) return;
    const int id = CurrentId();
    scrolling_ = true;
    try {
        qSpr.close();
        qSpr.open();
        if (id <= 0 || !qSpr.locate("Id", qx::db::Value(id))) qSpr.first();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmDefineSpr: ") + e.what());
    }
    scrolling_ = false;
    ShowCurrentRow();
}

void TfrmDefineSpr::navBtnInsert() {
    if (editing_ || !kind_) return;
    VariableList.clear();
    VariableListIdTypeSpr = 0;
    FillVariableList(CurrentId());
    // Without the flag, append() could run the scroll handler and load the card before the new row
    // has its starting values; editing_ is not set yet at this point.
    scrolling_ = true;
    qSpr.append();
    scrolling_ = false;
    // Zeros go in first, then the Id and the Status are set over them.
    NullNumericFieldsToZero(qSpr);
    setFieldInt("Id", shop().GenId->NextId(SprTableName));
    setFieldInt("Status", 0);
    inserting_ = true;
    IsSavingScripts = false;
    OldDefinitionId = 0;
    // A new definition starts without layout lines. This has to precede loadCard(), which would
    // otherwise show the page count of the definition that was current before.
    DefinitionValues.clear();
    setEditing(true);
    loadCard();
    for (ScriptPage& p : ScriptPages) p.Memo->setText("");
    pgc->setActivePage(pgCard);
    if (CardControl* id = Card("Id")) id->Edit->setReadOnly(false);
}

// Loads the pages on both sides of the mode change for a reason: loadScripts() does nothing once
// editing_ is set, while loadCard() has to follow setEditing() to lock the Id again.
void TfrmDefineSpr::navBtnEdit() {
    if (editing_ || !kind_ || CurrentId() <= 0) return;
    FillVariableList(CurrentId());
    // Every page shows the stored values before the row is edited.
    loadCard();
    loadScripts();
    qSpr.edit();
    inserting_ = false;
    IsSavingScripts = false;
    OldDefinitionId = CurrentId();
    DefinitionValues = TextToLines(fieldText("INTERFACEVALUES"));
    setEditing(true);
    loadCard();
    // The field page is disabled during an edit, so the window moves from it to the card; a script
    // page that is already open stays in front.
    if (!pgc->activePage() || pgc->activePage() == pgFields) pgc->setActivePage(pgCard);
}

// Last corrections to the row before Post(). It returns true on each path: a bad alias is cleared
// with a warning and an empty name field is only pointed out, and the save goes on in both cases.
bool TfrmDefineSpr::beforePost() {
    qx::db::Field* values = qSpr.findField("INTERFACEVALUES");
    if (values) {
        // A definition without layout lines stores null and not an empty text.
        if (DefinitionValues.empty()) values->clear();
        else values->setAsString(joinLines(DefinitionValues));
    }
    const TDesignerFilter filter = Filter();
    // A new definition made under a section filter joins that section; otherwise the filter would
    // hide it from the list right after saving.
    if (inserting_ && fieldInt("IdSettingGroup") == 0 && filter.IdSettingGroup > 0)
        setFieldInt("IdSettingGroup", filter.IdSettingGroup);
    // A report needs a branch number above 0. The number found goes into the row, which
    // writeCard() has already filled, and into the edit as well, so that the card shows what is
    // saved.
    if (SprKind == "USERREPORT" && fieldInt("IdTreeTask") <= 0 &&
        AskQuestion("Настройка форм отчетов", "Найти свободную ветку отчета ?")) {
        const int id = GetFreeIdTreeTaskForReport(shop(), 0);
        setFieldInt("IdTreeTask", id);
        if (CardControl* c = Card("IdTreeTask")) c->Edit->setText(std::to_string(id));
    }
    if (SprKind == "ANYTABLE") {
        const std::string alias = UpperCaseRus(Trim(fieldText("AliasName")));
        if (!alias.empty()) {
            // The condition on Id leaves out the definition's own stored row, so saving it again
            // with an unchanged alias does not count as a duplicate.
            const int64_t used =
                SelectOneValue(MainConnectionName,
                               "SELECT Count(*) AS cnt FROM DefineSprInAnyTable WHERE AliasName = :Alias AND Id <> :Id",
                               {{"Alias", qx::db::Value(alias)}, {"Id", qx::db::Value(CurrentId())}})
                    .asInt64();
            bool clear = false;
            if (used > 0) {
                ShowWarning("Заданное название алиаса <" + alias + "> для таблицы <" + fieldText("TableName") +
                            "> не уникально. Введите другое значение");
                clear = true;
            } else {
                // An alias equal to the name of an existing table is turned down too. This is
                // checked only when no other definition uses the alias, so the user sees one
                // warning and not two.
                for (const std::string& t : CatalogueTableNames(shop().Connection(), true))
                    if (UpperCaseRus(Trim(t)) == alias) {
                        ShowWarning("Заданное название алиаса <" + alias + "> пересекается " +
                                    "с названием имеющейся в БД таблицы. Введите другое значение");
                        clear = true;
                        break;
                    }
            }
            if (clear) {
                qSpr.findField("AliasName")->clear();
                if (CardControl* c = Card("AliasName")) c->Edit->setText("");
            }
        }
        if (Trim(fieldText("FieldName")).empty())
            ShowWarning("Параметр <Поле \"Наименование\"> обязателен для заполнения");
    }
    // A service is stored with method 3, whatever the combo shows.
    if (SprKind == "LABEL" && fieldInt("IsService") == 1) setFieldInt("TypeCenaSeb", 3);
    // Stands last, so that numeric columns without a control on the card, and those cleared above,
    // do not go to the database as null.
    NullNumericFieldsToZero(qSpr);
    return true;
}

// Returns true only when the definition has been saved. First the scripts are checked, then the
// card and the scripts go into the row, beforePost() completes it, and Post() writes it. After a
// script error or a failed Post() the window stays in edit mode, so the user can correct the entry
// and press Ok again; itemPageCountClick() cancels the edit instead.
bool TfrmDefineSpr::BtnOk1Click() {
    if (!editing_) return false;
    TabSheet* previous = pgc->activePage();
    IsSavingScripts = true;
    std::vector<ScriptPage*> pages;
    std::vector<std::string> texts;
    for (ScriptPage& p : ScriptPages) {
        // Hidden pages are neither checked nor written, so their stored scripts stay untouched.
        // pages and texts run in parallel, and the index in a reported error counts within them,
        // not within ScriptPages.
        if (!p.Page->tabVisible() || !qSpr.findField(p.Script->Column)) continue;
        pages.push_back(&p);
        texts.push_back(p.Memo->text());
    }
    const std::optional<TScriptCheckError> error = CheckDefinitionScripts(texts, VocabularyNames(VariableList));
    // The memos are filled again from texts, the same strings that are stored below, so the pages
    // show what will be saved.
    for (size_t i = 0; i < pages.size(); ++i) pages[i]->Memo->setLines(TextToLines(texts[i]));
    if (error) {
        ScriptPage* page = pages[error->Index];
        // The Space script stands among the pages of a user-defined table's card.
        if (PageControl* inner = page->Page->pageControl(); inner && inner != pgc) {
            pgc->setActivePage(pgCard);
            inner->setActivePage(page->Page);
        } else {
            pgc->setActivePage(page->Page);
        }
        MarkCodeMemoError(*page->Memo, error->Line, error->Column, error->Message);
        if (page->Memo->canFocus()) page->Memo->setFocus();
        ShowError("Ошибка в скрипте \"" + std::string(page->Script->Caption) + "\": " + error->Message + " (" +
                  std::to_string(error->Line) + ":" + std::to_string(error->Column) + ")");
        return false;
    }
    writeCard();
    for (size_t i = 0; i < pages.size(); ++i) {
        qx::db::Field* f = qSpr.findField(pages[i]->Script->Column);
        // An emptied script is stored as null.
        if (texts[i].empty()) f->clear();
        else f->setAsString(texts[i]);
    }
    beforePost();
    // These values are read while the row is still at hand; further down the query is closed and
    // reopened.
    const int id = CurrentId();
    const std::string name = fieldText("Name");
    const int idTreeTask = fieldInt("IdTreeTask");
    // Has to be read before Post(), which ends the insert state.
    const bool inserted = qSpr.state() == qx::db::DataSetState::Insert;
    try {
        qSpr.Post();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // A new reference or user-defined table is a section of its own: its
    // node of the rights tree is made now, so that it can be used and
    // granted without a rebuild by hand.
    if (inserted && (SprKind == "COMMONSPR" || SprKind == "ANYTABLE")) RebuildRightsTree();
    // A report does not mark references as changed; its node in the rights tree is written
    // instead. By now the definition itself is saved, so a failure here is shown but does not turn
    // the result into false.
    if (SprKind == "USERREPORT") {
        if (idTreeTask > 0) {
            try {
                WriteUserReportTreeNode(shop(), idTreeTask, name);
            } catch (const std::exception& e) {
                ShowError(std::string("Обновление информации в дереве прав: ") + e.what());
            }
        }
    } else {
        IsChanged = true;
    }
    IsSavingScripts = false;
    // Edit mode has to end before navBtnRefresh(), which returns at once while editing_ is set.
    setEditing(false);
    VariableList.clear();
    VariableListIdTypeSpr = 0;
    navBtnRefresh();
    // Goes to the saved row by its id. If the filter now hides it, the first row is taken.
    if (!qSpr.locate("Id", qx::db::Value(id))) qSpr.first();
    ShowCurrentRow();
    if (previous) pgc->setActivePage(previous);
    return true;
}

// The flag around cancel() keeps the row from being shown halfway; ShowCurrentRow() loads it once
// the mode is over. IsSavingScripts is lowered as well, because an Ok that was refused leaves it
// up and loadScripts() would then do nothing.
void TfrmDefineSpr::BtnCancel1Click() {
    if (!editing_) return;
    scrolling_ = true;
    qSpr.cancel();
    scrolling_ = false;
    IsSavingScripts = false;
    setEditing(false);
    ShowCurrentRow();
}

// CopyDefinition() makes the copy directly, without an edit in this window. The list is then read
// again and moved to the new id, and ShowCurrentRow() brings the fields and scripts of the copy.
void TfrmDefineSpr::navBtnCopy() {
    if (editing_ || !kind_ || CurrentId() <= 0) return;
    try {
        const int id = CopyDefinition(shop(), *kind_, CurrentId());
        if (SprKind != "USERREPORT") IsChanged = true;
        navBtnRefresh();
        qSpr.locate("Id", qx::db::Value(id));
        ShowCurrentRow();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// DefinitionDeleteRefusal() is asked first; a reason that is not empty ends the command before the
// user is asked to confirm.
void TfrmDefineSpr::navBtnDelete() {
    const int id = CurrentId();
    if (editing_ || !kind_ || id <= 0) return;
    const std::string reason = DefinitionDeleteRefusal(shop(), *kind_, id);
    if (!reason.empty()) {
        ShowWarning("Нельзя удалять запись: " + reason);
        return;
    }
    const std::string name = Trim(fieldText("Name"));
    if (!AskQuestion(caption(), "Удалить справочник <" + name + "> ?")) return;
    if (SprKind != "USERREPORT") IsChanged = true;
    VariableList.clear();
    VariableListIdTypeSpr = 0;
    // The mark is removed only when the deletion has succeeded. Left in place, it would have
    // itemSettingGroupClick() work on an id that no longer exists.
    if (DeleteDefinition(shop(), *kind_, id, name) && InsertRecord->IsMarked(id)) InsertRecord->UnmarkRecord(id);
    navBtnRefresh();
}

void TfrmDefineSpr::itemStatusClick() {
    if (editing_ || !kind_ || CurrentId() <= 0) return;
    if (ToggleDefinitionStatus(shop(), *kind_, CurrentId())) navBtnRefresh();
}

// Works on the marked definitions, or on the current one when none is marked. Marks that do not
// read as a number above 0 are skipped.
void TfrmDefineSpr::itemSettingGroupClick() {
    if (editing_ || !kind_) return;
    std::vector<int> ids;
    for (const std::string& m : InsertRecord->Marks())
        if (StrToIntSafe(m) > 0) ids.push_back(StrToIntSafe(m));
    if (ids.empty() && CurrentId() > 0) ids.push_back(CurrentId());
    if (ids.empty() || !PickSettingGroup) return;
    // Only an empty optional means that the choice was cancelled; a returned 0 is still a section
    // number to be set.
    const std::optional<int> picked = PickSettingGroup();
    if (!picked) return;
    try {
        SetDefinitionSettingGroup(shop(), *kind_, ids, *picked);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    InsertRecord->UnmarkAll();
    navBtnRefresh();
}

// Takes the way of a normal edit, so that the scripts are checked and beforePost() runs as for any
// save. navBtnEdit() may decline, hence the second test of editing_. If the save is refused the
// edit is cancelled, so the command does not leave the window in edit mode.
void TfrmDefineSpr::itemPageCountClick(int PageCount) {
    if (editing_ || CurrentId() <= 0) return;
    navBtnEdit();
    if (!editing_) return;
    if (CardControl* c = Card("PAGECOUNT")) c->Edit->setText(std::to_string(PageCount));
    if (!BtnOk1Click()) BtnCancel1Click();
}

// The window's name comes from the kind and serves as the key for finding one that is already
// open, so each kind has a window of its own. An unknown kind still opens a window under the
// general name, and SetKind() then shows the warning.
TfrmDefineSpr* OpenDefineSpr(const std::string& Kind, const std::string& MenuCaption) {
    const TDesignerKind* kind = FindDesignerKind(Kind);
    const std::string name = kind ? kind->WindowName : "frmDefineSpr";
    // One closed a moment ago is gone on the next message: a new one opens.
    // One only hidden is shown again.
    if (Form* open = app().findForm(name); open && !open->leaving()) {
        if (auto* designer = dynamic_cast<TfrmDefineSpr*>(open)) {
            if (!designer->visible()) designer->show();
            designer->SetFocus();
            return designer;
        }
    }
    auto* designer = app().createForm<TfrmDefineSpr>(name);
    const std::string k = UpperCaseRus(Kind);
    // Has to come before SetKind(), which keeps this caption as the base of later titles.
    designer->setCaption(k == "LABELBYBATCH" || k == "ANYTABLE" ? MenuCaption : "Настройка полей. " + MenuCaption);
    designer->SetKind(Kind);
    designer->OnClose = [designer](Component*, CloseAction& action) {
        // An edit still open at closing is dropped without a question. This comes first, so the
        // later steps find the window in browse mode.
        if (designer->Editing()) designer->BtnCancel1Click();
        try {
            designer->SaveLayouts();
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("TfrmDefineSpr: ") + e.what());
        }
        // The usage registry of references is rebuilt for definitions that changed.
        if (designer->IsChanged)
            if (TShop* s = designer->Shop ? designer->Shop : MainShop) {
                try {
                    s->RebuildSprConstraints();
                } catch (const std::exception& e) {
                    WriteErrorLog(std::string("TfrmDefineSpr: ") + e.what());
                }
            }
        action = CloseAction::Free;
    };
    designer->setWindowState(WindowState::Maximized);
    designer->show();
    return designer;
}

// Follows the rule of CurrentId(): 0 stands for a closed or empty list or a null id, and the field
// commands then do nothing.
int TfrmDefineSpr::CurrentFieldId() const {
    if (!qDefineSprFields.active() || const_cast<TcsQuery&>(qDefineSprFields).isEmpty()) return 0;
    qx::db::Field* f = const_cast<TcsQuery&>(qDefineSprFields).findField("Id");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// MoveField() changes the order in the database, so the list is read again and the moved field is
// found by its id, as it now stands in another place.
void TfrmDefineSpr::itemFieldUpClick() {
    const int id = CurrentFieldId();
    if (editing_ || id <= 0) return;
    MoveField(shop(), id, true);
    openFields();
    qDefineSprFields.locate("Id", qx::db::Value(id));
}

void TfrmDefineSpr::itemFieldDownClick() {
    const int id = CurrentFieldId();
    if (editing_ || id <= 0) return;
    MoveField(shop(), id, false);
    openFields();
    qDefineSprFields.locate("Id", qx::db::Value(id));
}

void TfrmDefineSpr::itemFieldStatusClick() {
    const int id = CurrentFieldId();
    if (editing_ || id <= 0) return;
    qx::db::Field* status = qDefineSprFields.findField("Status");
    // A negative Status means closed; a null counts as open.
    const bool closed = status && !status->isNull() && status->asInteger() < 0;
    if (shop().SetRecordClosed("DefineSprFields", closed, "виду справочника", id)) {
        openFields();
        qDefineSprFields.locate("Id", qx::db::Value(id));
    }
}

void TfrmDefineSpr::itemFieldPageClick(int PageNumber) {
    if (editing_ || CurrentFieldId() <= 0) return;
    // The menu offers nine pages whatever the definition has. With a PAGECOUNT of 3, the items for
    // pages 4 to 9 do nothing.
    if (PageNumber > StrToIntSafe(qx::os::valueOfName(DefinitionValues, "PAGECOUNT"))) return;
    std::vector<int> ids;
    if (ids.empty()) ids.push_back(CurrentFieldId());
    try {
        SetFieldsPage(shop(), ids, PageNumber);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    openFields();
}

void TfrmDefineSpr::itemClearPositionsClick(bool FilterForm) {
    if (editing_ || CurrentId() <= 0) return;
    try {
        ClearFieldPositions(shop(), SprKind, CurrentId(), FilterForm);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    openFields();
}

// Nothing runs without consent: the question shows the full statement. BuildFieldDdl() may return
// just an explanation, in which case the message is shown and the command ends.
void TfrmDefineSpr::itemSqlClick() {
    if (editing_ || !kind_ || SprKind == "USERREPORT") return;
    TFieldDdl ddl;
    try {
        ddl = BuildFieldDdl(shop(), SprKind, CurrentId(), CurrentFieldId());
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    if (!ddl.Info.empty()) ShowInfo(ddl.Info);
    if (ddl.Statement.empty()) return;
    if (!AskQuestion("Выполнение SQL запроса", ddl.Statement)) return;
    std::string error;
    if (!RunDesignerSql(shop(), ddl.Statement, error)) ShowError(error);
}

bool TfrmDefineSpr::itemExportClick(std::string FileName) {
    if (editing_ || !kind_ || CurrentId() <= 0) return false;
    if (FileName.empty()) {
        // The dialog is reached through a watch and read again after the modal loop, because it
        // may be gone by then. In that case FileName stays empty and the export is not made.
        Watch<TfrmDefineSprExport> dialog(app().createForm<TfrmDefineSprExport>("frmDefineSprExport"));
        const bool ok = dialog->showModal() == mr::Ok;
        if (TfrmDefineSprExport* d = dialog.get()) {
            FileName = Trim(d->edtFileName->text());
            d->free();
        }
        if (!ok || FileName.empty()) return false;
    }
    try {
        // The flag is the reverse of the hide-closed box, so the export follows what the lists are
        // set to show.
        return ExportDefinition(shop(), SprKind, CurrentId(), !chbHideClosed->checked(), FileName);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
}

bool TfrmDefineSpr::itemImportClick(std::string FileName) {
    if (editing_ || !kind_) return false;
    if (FileName.empty()) {
        FileDialogRequest r;
        r.kind = FileDialogRequest::Kind::Open;
        r.defaultExt = "SQL";
        r.filter = "SQL|*.SQL";
        if (!runFileDialog(r) || r.fileName.empty()) return false;
        FileName = r.fileName;
    }
    // IsChanged is set and the list read again only after success; a failed import shows its error
    // and leaves the window as it was.
    const TDefinitionImport result = ImportDefinition(shop(), FileName);
    if (!result.Ok) {
        ShowError("Файл не загружен, в базе ничего не изменено.\r" + result.Error);
        return false;
    }
    if (SprKind != "USERREPORT") IsChanged = true;
    ShowInfo("Всего выполнено запросов: " + std::to_string(result.Statements));
    navBtnRefresh();
    return true;
}

// The common way for adding, editing and copying a field: it hands the card the facts about the
// definition, shows it modally and reads the field list again. Row holds the field's values under
// upper-case column names. Inserting tells the card whether the row is new, and afterwards whether
// the vocabulary has to be rebuilt.
bool TfrmDefineSpr::runFieldCard(std::map<std::string, qx::db::Value> Row, bool Inserting) {
    // Taken before Row is moved into the card further down, after which the map must not be read
    // here.
    const int idField = Row.count("ID") && !Row["ID"].isNull() ? int(Row["ID"].asInt64()) : 0;
    FillVariableList(CurrentId());
    TfrmDefineSprFieldsKart& card = *FieldsKart;
    card.Shop = &shop();
    card.HostKind = SprKind;
    card.DefinitionTable = kind_->Table;
    card.IdTypeSpr = CurrentId();
    const std::string alias = Trim(fieldText("AliasName"));
    // For a user-defined table the prefix is its alias, or the table's name when it has no alias:
    // alias ag gives AG, and an empty alias with table goods gives GOODS. Other kinds use the kind
    // itself.
    card.NamePrefix = SprKind == "ANYTABLE" ? UpperCaseRus(alias.empty() ? Trim(fieldText("TableName")) : alias) : SprKind;
    card.PageCount = StrToIntSafe(qx::os::valueOfName(TextToLines(fieldText("INTERFACEVALUES")), "PAGECOUNT"));
    card.HostTableName = SprKind == "ANYTABLE" ? UpperCaseRus(Trim(fieldText("TableName"))) : std::string();
    card.HostUsesPacketInput = SprKind == "ANYTABLE" && fieldInt("UsePacketInput") == 1;
    card.KnownNames = VocabularyNames(VariableList);
    card.Row = std::move(Row);
    card.Inserting = Inserting;
    // The card is used again and again, so the result of its last showing is cleared, and
    // FormShow() is called by hand once the new values are in place.
    card.setModalResult(mr::None);
    card.FormShow();
    const bool ok = card.showModal() == mr::Ok;
    if (ok && SprKind != "USERREPORT") IsChanged = true;
    if (Inserting) {
        // The next use of the vocabulary takes the new field in.
        VariableList.clear();
        VariableListIdTypeSpr = 0;
    }
    openFields();
    if (idField > 0) qDefineSprFields.locate("Id", qx::db::Value(idField));
    return ok;
}

// The new row is put together in memory and passed to the card. The listed numbers start at 0 so
// that none is null, while ISVISIBLE is 1, so a new field shows in the card unless the user clears
// it.
bool TfrmDefineSpr::itemFieldInsertClick() {
    if (editing_ || !kind_ || CurrentId() <= 0) return false;
    std::map<std::string, qx::db::Value> row;
    for (const char* c : {"NOMER", "FIELDTYPE", "FIELDKIND", "SHOWINREESTR", "WIDTHINREESTR", "IS_ALWAYS", "ISUNIQUE",
                          "ISVIRTUAL", "PAGENUMBER", "TYPELETTER", "ISFORMULA", "SHOWINPI", "SHOWSUMMARY"})
        row[c] = qx::db::Value(0);
    // The id is drawn before the card opens, so the field has its number from the start.
    row["ID"] = qx::db::Value(shop().GenId->NextId("DefineSprFields"));
    row["STATUS"] = qx::db::Value(0);
    row["TABLENAME"] = qx::db::Value(UpperCaseRus(SprKind));
    row["IDTYPESPR"] = qx::db::Value(CurrentId());
    row["ISVISIBLE"] = qx::db::Value(1);
    return runFieldCard(std::move(row), true);
}

bool TfrmDefineSpr::itemFieldEditClick() {
    const int id = CurrentFieldId();
    if (editing_ || !kind_ || id <= 0) return false;
    TfrmDefineSprFieldsKart& card = *FieldsKart;
    card.Shop = &shop();
    if (!card.LoadRow(id)) return false;
    // runFieldCard() takes the map by value, so handing it the card's own Row makes a copy before
    // the card is filled again.
    return runFieldCard(card.Row, false);
}

bool TfrmDefineSpr::itemFieldCopyClick() {
    const int id = CurrentFieldId();
    if (editing_ || !kind_ || id <= 0) return false;
    TfrmDefineSprFieldsKart& card = *FieldsKart;
    card.Shop = &shop();
    if (!card.LoadRow(id)) return false;
    std::map<std::string, qx::db::Value> row = card.Row;
    // Only these three numbers get 0 in place of a null; other empty values of the original stay
    // null in the copy.
    for (auto& [column, value] : row)
        if (value.isNull() && (column == "NOMER" || column == "FIELDTYPE" || column == "PAGENUMBER")) value = qx::db::Value(0);
    row["ID"] = qx::db::Value(shop().GenId->NextId("DefineSprFields"));
    row["STATUS"] = qx::db::Value(0);
    const std::string note = row["FIELDNOTE"].isNull() ? std::string() : row["FIELDNOTE"].asString();
    row["FIELDNOTE"] = qx::db::Value(note + " (Копия)");
    // A copy is the administrator's field, whatever the original was.
    row["FIELDKIND"] = qx::db::Value(0);
    return runFieldCard(std::move(row), true);
}

// A field whose FieldKind is 1 is a system field and is refused with a message before any
// question. The stored vocabulary is dropped at the start, so the next script edit builds it
// again.
bool TfrmDefineSpr::itemFieldDeleteClick() {
    const int id = CurrentFieldId();
    if (editing_ || !kind_ || id <= 0 || CurrentId() <= 0) return false;
    VariableList.clear();
    VariableListIdTypeSpr = 0;
    const TSelectedRows field = SelectRows(shop().Connection().Name(),
                                           "SELECT FieldName, FieldKind FROM DefineSprFields WHERE Id = :Id",
                                           {{"Id", qx::db::Value(id)}});
    if (field.Empty()) return false;
    const std::string name = field.Rows[0][0].isNull() ? std::string() : Trim(field.Rows[0][0].asString());
    if (!field.Rows[0][1].isNull() && field.Rows[0][1].asInt64() == 1) {
        ShowInfo("Поле <" + name + "> " + "является системным и не подлежит удалению");
        return false;
    }
    if (!AskQuestion(caption(), "Удалить запись ?")) return false;
    // The physical column stays: its values may still be wanted.
    if (!shop().ExecSQL("DELETE FROM DefineSprFields WHERE Id = :Id", {{"Id", qx::db::Value(id)}})) return false;
    if (SprKind != "USERREPORT") IsChanged = true;
    openFields();
    return true;
}

bool TfrmDefineSpr::itemReferenceSetClick(const std::string& ItemName) {
    if (editing_ || !kind_) return false;
    for (const TReferenceSetInstaller* set : ReferenceSetInstallersFor(SprKind, shop())) {
        if (set->ItemName != ItemName) continue;
        // Set before the installation, so that one that fails halfway still leads to a rebuild of
        // the registry when the window closes.
        if (set->MarksChanged) IsChanged = true;
        try {
            set->Install(shop());
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        // Both lists again, on the definition that was current.
        navBtnRefresh();
        if (!set->ReloadsFields) return true;
        openFields();
        return true;
    }
    return false;
}

// Opens the scripts window and, for a kind with a maker, a test card beside it. The former pair is
// freed first, so one test runs at a time. LABELBYBATCH gets the scripts window alone and still
// returns true; a maker that yields no card gives false.
bool TfrmDefineSpr::btnTestFormClick() {
    if (editing_ || !kind_ || CurrentId() <= 0) return false;
    const TCardTestMaker* maker = FindCardTestMaker(SprKind);
    // A parallel card index has no card: its scripts window opens alone.
    if (!maker && SprKind != "LABELBYBATCH") return false;
    FillVariableList(CurrentId());
    if (TestCard) TestCard->free();
    TestCard = nullptr;
    if (ScriptTester) ScriptTester->free();
    ScriptTester = make<TfrmEditScript>();
    ScriptTester->Shop = &shop();
    ScriptTester->HostKind = SprKind;
    ScriptTester->DefinitionId = CurrentId();
    // The positions match those of the tester's buttons. The empty entry is button 3, whose script
    // belongs to a single field and has no page in this window, so its hint is set separately
    // below.
    const char* columns[] = {"OnActivateScript", "OnCheckErrorScript", "OnWriteDataScript", "", "OnChangeFocusScript"};
    for (size_t i = 0; i < 5; ++i)
        if (ScriptPage* page = *columns[i] ? FindScriptPage(columns[i]) : nullptr)
            ScriptTester->Buttons[i]->setHint(page->Page->caption());
    ScriptTester->Buttons[3]->setHint("Скрипт на изменение значения");
    ScriptTester->setBounds(200, 50, ScriptTester->width(), ScriptTester->height());
    ScriptTester->show();
    if (!maker) return true;
    const TCardTestCard test = (*maker)(this, CurrentId(), FilterFormMode());
    if (!test.Card) return false;
    TestCard = test.Card;
    ScriptTester->TestCard = test.Card;
    ScriptTester->Builder = test.Builder;
    test.Card->OnClose = [this](Component*, CloseAction& action) {
        // Closing the card ends the test: the scripts window goes with it.
        action = CloseAction::Hide;
        if (ScriptTester) {
            // The link to the card is cleared before the tester closes, so that it does not turn
            // back to a card that is closing itself.
            ScriptTester->TestCard = nullptr;
            try {
                ScriptTester->close();
            } catch (...) {
                // The tester is closed with the designer anyway.
            }
        }
    };
    test.Card->show();
    return true;
}

// Returns null for a code that no kind uses, and the caller then shows a warning.
const TDesignerKind* DesignerKindOfSection(int Code) {
    // A kind's menu item and its help topic share one number.
    for (const TDesignerKind& k : DesignerKinds())
        if (k.HelpContext == Code) return &k;
    return nullptr;
}

void OpenDefineSprSection(const TSectionRequest& Request) {
    const TDesignerKind* kind = DesignerKindOfSection(Request.Code);
    if (!kind) {
        ShowWarning("Справочник с кодом раздела " + std::to_string(Request.Code) + " не определен");
        return;
    }
    std::string caption = Request.Caption;
    // A caption that comes with the request is used as it is. An empty one is replaced by the menu
    // caption of the module section with the same code; the loop does not stop at a match, so the
    // last one counts. With no match it stays empty.
    if (caption.empty())
        for (auto [module, section] : qx::modules::ModuleSections())
            if (section->Code == Request.Code) caption = section->Menu.Caption;
    OpenDefineSpr(kind->Kind, caption);
}
