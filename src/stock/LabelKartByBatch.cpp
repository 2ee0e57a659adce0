/*
 * Shows and stores one LabelByBatch record in a card whose input fields are built at run time from
 * the field definitions of a batch list. The list follows from the category of the item chosen in
 * the top panel, so choosing an item of another list rebuilds the fields. FormShow settles the
 * item, draws the fields, then loads values and applies rights; OK checks, stores and closes.
 * InsertMode, ReadId and WriteId steer this: ReadId is the record shown, WriteId the record
 * written, and they differ when a new card is copied from another.
 */
#include "stock/LabelKartByBatch.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "references/AnyTableRecords.h"
#include "trade/core/Shop.h"
#include "ui/base/CardButtons.h"
#include "ui/base/WindowHelpers.h"

#include <algorithm>
#include <set>

using namespace qx::ui;

TfrmLabelKartByBatch::TfrmLabelKartByBatch(Component* owner) : TFormKart(owner) {
    setClientSize(560, 200);
    const TCardButtons buttons = AddCardButtons(*this, false);
    BtnOk1 = buttons.Ok;
    BtnCancel1 = buttons.Cancel;
    // OK closes the card only when the card is stored.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    OkButton = BtnOk1;
    pnlTop = add<Panel>("pnlTop");
    pnlTop->setAlign(Align::Top);
    pnlTop->setHeight(ScaleToScreen(34));
    pnlTop->setBevelOuter(Bevel::None);
    PanelLabel = pnlTop->add<TShopLabelPanelCode>("PanelLabel");
    PanelLabel->SetupForLabel();
    PanelLabel->setBounds(15, 5, pnlTop->width() - 30, ScaleToScreen(24));
    PanelLabel->PrepareQueries();
    PanelLabel->AfterUserSetCode = [this](Component*) { PanelLabelExit(); };
    OnShow = [this](Component*) { FormShow(); };
    // Returns false whatever Controls did with the key, so the handler never reports it as used
    // up.
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        if (Controls) Controls->HandleFormKeyDown(key, shift);
        return false;
    };
}

// Replaces the whole input area: the former controls and definitions are dropped and new ones made
// for BatchList. Values are not loaded here; FormShow does that after the last draw of the
// opening.
void TfrmLabelKartByBatch::drawFields(int BatchList) {
    if (sbFields) sbFields->free();
    if (Controls) Controls->free();
    sbFields = nullptr;
    Controls = nullptr;
    FieldDefs.clear();
    const TSelectedRows list =
        SelectRows(MainConnectionName, "SELECT * FROM BatchList WHERE Id = :Id", {{"Id", qx::db::Value(BatchList)}});
    // Reset first, so a list that has no row cannot inherit the flag of the list drawn before.
    WriteToFile = false;
    if (!list.Empty()) {
        const qx::db::Value& name = list.Field(0, "NAME");
        setCaption(name.isNull() ? std::string() : Trim(name.asString()));
        // The column is looked for by name and its absence counts as off, as do null and values
        // other than 1.
        const int flag = list.IndexOf("WRITETOFILEWHENEDIT");
        WriteToFile = flag >= 0 && !list.Rows[0][size_t(flag)].isNull() && list.Rows[0][size_t(flag)].asInt64() == 1;
    }
    // Definitions with a negative status are left out, so they are neither drawn nor, later,
    // checked or written.
    for (const TUserFieldDefinition& d : ReadFieldDefinitions("LABELBYBATCH", BatchList))
        if (d.Status >= 0) FieldDefs.push_back(d);
    sbFields = add<ScrollBox>("sbFields");
    sbFields->setAlign(Align::Client);
    Controls = make<TcsControlsFromBase>("ControlsFromBase");
    Controls->HostForm = this;
    Controls->DataTableName = "LabelByBatch";
    Controls->IsNewRecord = InsertMode;
    Controls->RecordId = WriteId;
    // A copy source is given just for a new card that reads another record: ReadId 15 with WriteId
    // 20 gives 15, while editing record 15 gives 0.
    Controls->CopySourceId = InsertMode && ReadId > 0 && ReadId != WriteId ? ReadId : 0;
    Controls->FillFormScripts("LABELBYBATCH", BatchList);
    Controls->OnGetValue = [this](const std::string& Name, ::Variant& Value) { GetInterpretatorValue(Name, Value); };
    int height = 0;
    Control* first = nullptr;
    Controls->DrawForm(FieldDefs, sbFields, height, first);
    const int screenHeight = app().screen().height;
    const int wanted = ScaleToScreen(70) + height + pnlTop->height();
    // The window grows with its fields until they alone reach the screen height less 100. At scale
    // 1 with a 34 high panel, 300 of fields give 70 + 300 + 34 = 404; on a screen 1080 high, 1000
    // of fields give 980, and the scroll box holds the rest.
    setHeight(height >= screenHeight - 100 ? screenHeight - 100 : wanted);
    // Centred by the height just set; the lower bound of 0 keeps the top edge on the screen.
    setTop(std::max(0, (screenHeight - this->height()) / 2));
    DrawnBatchList = BatchList;
}

// Runs after the user sets an item and once from FormShow. Without an item the present fields
// stay.
void TfrmLabelKartByBatch::PanelLabelExit() {
    const int item = PanelLabel->IdValue();
    if (item <= 0) return;
    const qx::db::Value list =
        SelectOneValue(MainConnectionName,
                       "SELECT LabelCategory.IdBatchList FROM Label\n"
                       "  LEFT OUTER JOIN LabelCategory ON Label.IdCategory = LabelCategory.Id\n"
                       "WHERE Label.Id = :IdLabel",
                       {{"IdLabel", qx::db::Value(item)}});
    // An item without a category, or a category without a batch list, comes back as null and
    // counts as list 0.
    const int batchList = list.isNull() ? 0 : int(list.asInt64());
    // Fields are rebuilt just when the list differs, so what was typed survives a change to
    // another item of the same list.
    if (batchList != DrawnBatchList) {
        IdBatchList = batchList;
        drawFields(batchList);
    }
}

void TfrmLabelKartByBatch::FormShow() {
    // OK stays off until the values are loaded, so a half-filled card cannot be stored.
    BtnOk1->setEnabled(false);
    PanelLabel->SetEnabled(LabelEnabled);
    if (LabelEnabled) PanelLabel->SetCategories(Categories);
    // The item of an existing card is the card's.
    if (ReadId > 0) {
        const qx::db::Value item = SelectOneValue(MainConnectionName, "SELECT IdLabel FROM LabelByBatch WHERE Id = :Id",
                                                  {{"Id", qx::db::Value(ReadId)}});
        if (!item.isNull()) IdLabel = int(item.asInt64());
    }
    PanelLabel->SetIdValue(IdLabel);
    // Draws the caller's list first; PanelLabelExit then redraws if the item's category names
    // another one. Both come before ReadData, which must fill the controls that remain.
    drawFields(IdBatchList);
    PanelLabelExit();
    TcsViewQuery card;
    card.SetDatabaseName(MainConnectionName);
    card.SetSQL("SELECT LabelByBatch.* FROM LabelByBatch WHERE LabelByBatch.Id = :IdLabelByBatch");
    card.ParamByName("IdLabelByBatch") = qx::db::Value(ReadId);
    card.open();
    // A ReadId of 0 or a record that no longer exists is treated as an empty card: ReadData gets
    // no dataset and the flag for a new one.
    const bool found = ReadId > 0 && !card.isEmpty();
    Controls->ReadData(FieldDefs, found ? &card : nullptr, !found, sbFields);
    card.close();
    Controls->ApplyFieldRights(FieldDefs, sbFields, InsertMode);
    BtnOk1->setEnabled(true);
    try {
        if (LabelEnabled && PanelLabel->CodeEdit()->canFocus()) PanelLabel->CodeEdit()->setFocus();
        else if (Controls->FirstFocusControl && Controls->FirstFocusControl->canFocus())
            Controls->FirstFocusControl->setFocus();
    } catch (const std::exception&) {
        // A control that cannot take the focus yet leaves it where it is.
    }
    // Runs last, when values, rights and focus are already in place.
    Controls->RunActivateScript();
}

// Each early return leaves the modal result unset, so the card stays open with what was entered.
void TfrmLabelKartByBatch::BtnOkClick() {
    if (!Controls) return;
    // CheckData hands back the control at fault, or null when all is well; the focus goes there if
    // it can take it.
    if (Control* bad = Controls->CheckData(FieldDefs, "LabelByBatch", sbFields, WriteId)) {
        if (bad->visible() && bad->canFocus()) bad->setFocus();
        return;
    }
    // The item matters for a new card alone, as the UPDATE below does not write IdLabel.
    if (InsertMode && PanelLabel->IdValue() <= 0) {
        ShowInfo("Не указан ТМЦ");
        return;
    }
    // Runs after the checks and before the values are collected by WriteData.
    Controls->RunWriteDataScript();
    try {
        TRecordStrings values;
        Controls->WriteData(FieldDefs, sbFields, false, false, values);
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        std::set<std::string> columns;
        for (const TCatalogueField& f : CatalogueFields(conn, "LABELBYBATCH")) columns.insert(f.Name);
        // Finds the field type by upper-case name; a name with no definition gets type 0.
        auto typeOf = [&](const std::string& Name) {
            for (const TUserFieldDefinition& d : FieldDefs)
                if (UpperCaseRus(d.FieldName) == Name) return d.FieldType;
            return 0;
        };
        // Only columns the table has reach the statement, by their checked
        // names; the values are bound.
        std::vector<std::string> names;
        std::set<std::string> taken;
        TSqlParamValues params;
        for (const auto& line : values.Lines()) {
            const std::string name = UpperCaseRus(Trim(TRecordStrings::NameOf(line.Text)));
            // Id and IdLabel are left out because the statements below supply them themselves; a
            // second mention of the column would break the INSERT.
            if (!columns.count(name) || name == "ID" || name == "IDLABEL" || name == "STATUS") continue;
            // The first line for a column wins, since a column may be named once in a statement.
            if (!taken.insert(name).second) continue;
            // The parameter number is the size of names before the push below, so P0 belongs to
            // names[0], P1 to names[1]. The statement texts rely on this pairing; skipped lines
            // use up no number.
            params.emplace_back("P" + std::to_string(names.size()),
                                UserFieldColumnValue(typeOf(name), TRecordStrings::ValueOf(line.Text)));
            names.push_back(CheckedFieldName(conn, "LabelByBatch", name));
        }
        params.emplace_back("Id", qx::db::Value(WriteId));
        if (InsertMode) {
            // Taken from the panel, as the user may have chosen another item since the card was
            // shown.
            IdLabel = PanelLabel->IdValue();
            std::string cols = "Id, IdLabel", vals = ":Id, :IdLabel";
            for (size_t i = 0; i < names.size(); ++i) {
                cols += ", " + names[i];
                vals += ", :P" + std::to_string(i);
            }
            params.emplace_back("IdLabel", qx::db::Value(IdLabel));
            ExecStatement(MainConnectionName, "INSERT INTO LabelByBatch (" + cols + ") VALUES (" + vals + ")", params);
        } else if (!names.empty()) {
            // Builds text such as "A = :P0, B = :P1". With no columns to write no UPDATE is run,
            // and the card still closes with OK.
            std::string set;
            for (size_t i = 0; i < names.size(); ++i)
                set += (i ? ", " : "") + names[i] + " = :P" + std::to_string(i);
            ExecStatement(MainConnectionName, "UPDATE LabelByBatch SET " + set + " WHERE Id = :Id", params);
        }
    } catch (const std::exception& e) {
        // Nothing is stored; the card keeps what was entered.
        ShowError(e.what());
        return;
    }
    if (WriteToFile && MainShop) {
        // The record is read back after it was stored, so the file gets the row as the database
        // holds it, including columns this card does not show.
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("SELECT * FROM LabelByBatch WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(WriteId);
        q.open();
        MainShop->WriteRecordToFile(&q, "LabelByBatch", IdBatchList);
    }
    setModalResult(mr::Ok);
}

// Answers scripts that ask for a field of the chosen item: "Form.Label.Code" reads column Code of
// Label. The prefix is compared without regard to case; names with another prefix return at once
// with Value untouched.
void TfrmLabelKartByBatch::GetInterpretatorValue(const std::string& Name, ::Variant& Value) {
    const std::string upper = UpperCaseRus(Name);
    const std::string prefix = "FORM.LABEL.";
    if (upper.rfind(prefix, 0) != 0) return;
    const std::string rest = Name.substr(prefix.size());
    if (!rest.empty() && PanelLabel && PanelLabel->IdValue() > 0) {
        const TSelectedRows item = SelectRows(MainConnectionName, "SELECT * FROM Label WHERE Id = :Id",
                                              {{"Id", qx::db::Value(PanelLabel->IdValue())}});
        // An unknown column falls through to the warning at the end, as do an empty field name and
        // a panel without an item.
        if (!item.Empty() && item.IndexOf(rest) >= 0) {
            const qx::db::Value& v = item.Field(0, rest);
            Value = v.isNull() ? ::Variant::null() : v.is<std::string>() ? ::Variant(Trim(v.asString())) : v;
            return;
        }
    }
    ShowWarning("Поле <Label." + rest + "> не найдено");
}

// Controls sees the key first; the base class gets it just if it is still nonzero afterwards.
void TfrmLabelKartByBatch::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (Controls) Controls->HandleFormKeyUp(key, shift);
    if (key) TFormKart::keyUp(key, shift);
}
