/*
 * Builds the window in code, fills it when shown and checks the input on OK. The caller's choice
 * of visible controls steers the rest: a hidden picker is neither prepared in FormShow nor checked
 * in BtnOk1Click. Controls must therefore be hidden before the window is shown. Values kept
 * between shows travel through the report variables, written on OK and read back at the next show.
 */
#include "ui/grids/ReplaceNameInSetting.h"

#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "core/data/ReportVariables.h"
#include "ui/grids/csPanelCode.h"

using namespace qx::ui;

TfrmReplaceNameInSetting::TfrmReplaceNameInSetting(Component* owner) : TFormKart(owner) {
    setCaption("Замена фрагментов наименования в настройках");
    setClientSize(520, 400);
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    SetShowHintBar(true);
    int top = 12;
    // The row captions are named Label1..Label7 so that a caller hides an
    // unused row whole: its label with its edit or picker.
    int labels = 0;
    // Numbers follow the order of creation: the edits get Label1 to Label3, and pnlFirm gets
    // Label5. A row put in between renames the labels after it, and callers that hide labels by
    // name would hit the wrong ones.
    auto row = [&](const char* caption) {
        auto* l = add<Label>("Label" + std::to_string(++labels));
        l->setCaption(caption);
        l->setBounds(12, top + 4, 240, 16);
    };
    // The helpers share top, so the order of calls is the layout. Edits start at 12, 42 and 72,
    // check boxes at 102, pickers at 198, and the last picker ends at 312, above the button panel
    // at 360. Hidden rows leave their gap.
    auto edit = [&](const char* name, const char* caption) {
        row(caption);
        auto* e = add<TcsTextEdit>(name);
        e->setBounds(260, top, 248, 24);
        e->setHint(caption);
        top += 30;
        return e;
    };
    edtName1 = edit("edtName1", "Фрагмент наименования");
    edtName2 = edit("edtName2", "менять на ...");
    edtCode = edit("edtCode", "Последние цифры кода менять на :");
    auto check = [&](const char* name, const char* caption) {
        auto* c = add<CheckBox>(name);
        c->setCaption(caption);
        c->setBounds(12, top, 400, 20);
        top += 24;
        return c;
    };
    chbInMoves = check("chbInMoves", "Обрабатывать виды движения");
    chbInTypeOper = check("chbInTypeOper", "Обрабатывать объекты учета");
    chbInMenu = check("chbInMenu", "Обрабатывать меню");
    chbWriteOnlyInSuccess = check("chbWriteOnlyInSuccess", "Запись только в случае успеха");
    // Every picker needs a code field to look typed codes up; the groups of
    // objects and the books have no code column of their own, their number is it.
    auto picker = [&](const char* name, const char* table, const char* code, const char* filter,
                      const char* caption) {
        row(caption);
        auto* p = add<TcsPanelCode>(name);
        p->setBounds(260, top, 248, 24);
        p->TableName = table;
        p->SetFieldCode(code);
        p->SetFieldName("NAME");
        if (*filter) p->SetFilterText(filter);
        p->setHint(caption);
        top += 30;
        return p;
    };
    pnlBuhBooks = picker("pnlBuhBooks", "BuhBooks", "Id", "", "Книги бухгалтерских проводок");
    // For a visible picker FormShow replaces this filter with one built from IdTypeSprOfOwners.
    pnlFirm = picker("pnlFirm", "CommonSpr", "Code", "Status >= 0 and Id_Type=-999", "Субъекты хозяйствования");
    pnlTypeOper = picker("pnlTypeOper", "Type_oper", "Code", "Status >= 0 and Has_Row=1", "Объекты учета ТМЦ");
    pnlShops = picker("pnlShops", "Shops", "Id", "", "Группа объектов учета ТМЦ");

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 360, 520, 40);
    bottom->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(330, 8, 80, 25);
    BtnOk1->setDefault(true);
    // No modal result of its own: OK closes only through the checks.
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(420, 8, 80, 25);
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmReplaceNameInSetting::FormShow() {
    edtName1->setText(ReportVariables().Get("rnis_Name1").toString());
    edtName2->setText(ReportVariables().Get("rnis_Name2").toString());
    if (pnlTypeOper->visible()) {
        pnlTypeOper->InitLookupQueries(true);
        pnlTypeOper->ClearClick();
    }
    if (pnlFirm->visible()) {
        // The filter is built at show time because the caller may change IdTypeSprOfOwners after
        // construction; with the default 12 it ends in "Id_Type=12". It is set before the lookup
        // queries are prepared and the stored owner is chosen.
        pnlFirm->SetFilterText("Status >= 0 and Id_Type=" + std::to_string(IdTypeSprOfOwners));
        pnlFirm->InitLookupQueries(true);
        pnlFirm->SetIdValue(StrToIntSafe(ReportVariables().Get("rnis_IdFirm").toString()));
    }
    setActiveControl(edtName1);
}

void TfrmReplaceNameInSetting::BtnOk1Click() {
    // The fragments are stored before any check, so they are offered again even if OK is refused
    // and the window is then cancelled.
    ReportVariables().Set("rnis_Name1", ::Variant(edtName1->text()));
    ReportVariables().Set("rnis_Name2", ::Variant(edtName2->text()));
    // A refusal sets no modal result, so the window stays open. Each caller returns at once, and
    // the user sees one warning at a time.
    auto refuse = [&](const char* text, Control* focus) {
        ShowWarning(text);
        if (focus) setActiveControl(focus);
    };
    const bool firm = pnlFirm->visible();
    // chbWriteOnlyInSuccess does not count here, as it names no place to replace in.
    if (!chbInMenu->checked() && !chbInMoves->checked() && !chbInTypeOper->checked())
        return refuse("Не указан ни один из режимов замены", nullptr);
    // With the owner picker shown, both fragments may be empty. Otherwise only a truly empty text
    // is refused: a single blank passes, while edtCode below must have something other than
    // blanks.
    if (edtName1->text().empty() && !firm) return refuse("Укажите фрагмент наименования", edtName1);
    if (edtName2->text().empty() && !firm) return refuse("Укажите фрагмент наименования", edtName2);
    if (edtCode->visible() && edtCode->text().find_first_not_of(' ') == std::string::npos)
        return refuse("Укажите последние цифры кода", edtCode);
    if (pnlTypeOper->visible() && pnlTypeOper->IdValue() <= 0) return refuse("Укажите объект учета ТМЦ", pnlTypeOper);
    if (pnlShops->visible() && pnlShops->IdValue() <= 0) return refuse("Укажите объект учета ТМЦ", pnlShops);
    if (firm) {
        if (pnlFirm->IdValue() <= 0) return refuse("Выберите код организации из справочника", pnlFirm);
        // The owner is stored only after its check, so a refused choice does not overwrite the one
        // kept from before.
        ReportVariables().Set("rnis_IdFirm", ::Variant(pnlFirm->IdValue()));
    }
    setModalResult(mr::Ok);
}
