#pragma once

// Budget information of a document: `TqxBudgetForm`, the frame that edits
// the budget rows of one document (BUD_OPER) as cards, one row at a time,
// with the navigator over the rows and the total under them; the document
// form shows it on its page "Бюджетирование", and `TfrmBudget` "Информация
// для бюджета" shows it for a document of the register.
//
// The rows stay in the frame's change log until the host applies them; an
// apply writes every change in one transaction, and a refused apply keeps
// the rows as typed, with the reason shown.
//
//   auto* f = parent->add<TqxBudgetForm>("qxBudgetForm");
//   f->SetDocument(IdDoc, Date, Summa);   // the document's rows, a first row
//   ...                                   // when there is none and a sum
//   f->ApplyChanges();                    // after the document was saved

#include "core/data/Currency.h"
#include "core/data/csDBQuery.h"
#include "documents/forms/DocFormPlugIns.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/value/DateTime.h"

#include <string>
#include <vector>

class TShopNavigator;
namespace qx::ui {
class Button;
class Label;
class PropertyGrid;
class PropertyGridRow;
}  // namespace qx::ui

class TqxBudgetForm : public qx::ui::Panel, public TDocBudgetFrame {
public:
    explicit TqxBudgetForm(qx::ui::Component* owner = nullptr);
    ~TqxBudgetForm() override;
    std::string className() const override { return "TqxBudgetForm"; }

    // The document, given by the host before the rows are opened.
    int IdDoc = 0;
    TDateTime DateDoc;
    Currency SummaDoc;

    // Opens the rows of the document (nothing for an id not above 0). A
    // document without rows gets one row with the whole sum when its sum
    // is positive, or always with FirstRowAlways.
    void OpenDoc(int IdMain, bool FirstRowAlways = false);
    // A new row: the remainder of the document's sum, its date and the
    // latest budget period with status 1.
    void AppendRow();
    // A new row with the current row's values.
    void CopyRow();
    // True when every row names its period, article, division and owner.
    // Otherwise the first incomplete row is put into edit with the focus on
    // the first field missing (at once false while a row is being edited).
    bool CheckRows();
    // Writes the pending changes in one transaction and closes the rows;
    // false (the error shown, the rows kept as they are) when refused.
    bool ApplyChanges();
    // Drops the pending changes and closes the rows.
    void CancelChanges();
    bool HasChanges() const;

    // The sum of the rows, and whether it differs from the document's sum
    // (to the kopeck): the total is then shown in red.
    Currency Total() const;
    bool TotalDiffers() const;

    // TDocBudgetFrame: the document form's page.
    void SetDocument(int IdDoc, double Date, Currency Summa) override;
    void AfterSave(bool Saved) override;

    TcsQuery qRows;
    qx::db::DataSource dsRows;
    TShopNavigator* Navigator = nullptr;
    // The card of the current row.
    qx::ui::PropertyGrid* Cards = nullptr;
    qx::ui::Label* lblSumma = nullptr;
    qx::ui::Label* lblTotal = nullptr;
    // The frame's own OK and Cancel (hidden on the document form).
    qx::ui::Panel* pnlButtons = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    // The card's rows.
    qx::ui::PropertyGridRow* rowBudget = nullptr;
    qx::ui::PropertyGridRow* rowArticle = nullptr;
    qx::ui::PropertyGridRow* rowDevision = nullptr;
    qx::ui::PropertyGridRow* rowOwner = nullptr;
    qx::ui::PropertyGridRow* rowDescription = nullptr;
    qx::ui::PropertyGridRow* rowSumma = nullptr;

private:
    void openLists();
    void showCard();
    void showTotal();
    void cardEdited(qx::ui::PropertyGridRow* Row);
    void newRow(const std::vector<std::pair<std::string, qx::db::Value>>& Values);
    qx::ui::PropertyGridRow* rowOfField(const std::string& Field) const;
    bool showing_ = false;
};

// "Информация для бюджета": the frame over a document of the register.
class TfrmBudget : public qx::ui::Form {
public:
    explicit TfrmBudget(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmBudget"; }
    TqxBudgetForm* Frame = nullptr;
    // OK: the rows checked ("Заполните обязательные поля") and applied; the
    // form closes only when both succeed.
    void OkClick();
    void CancelClick();
};

// The modal form for a document; true when the user confirmed with OK and
// the rows were written. "Не найден документ" for a document that is gone.
bool ShowBudgetForm(int IdDoc);

// Installs the frame into the document form and the form into the register.
void InstallBudgetWindows();
