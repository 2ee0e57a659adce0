#pragma once

// `TfrmBuhCloseOperKart` "Закрытие периода бухгалтерии": which books to
// close and the start of their new period. With one book there is nothing
// to choose; with more a check tree lists them, none ticked. OK keeps the
// dialog open until at least one book is chosen and every chosen book
// starts before the new date.
//
//   auto* w = app().createForm<TfrmBuhCloseOperKart>("frmBuhCloseOperKart");
//   if (w->showModal() == mr::Ok) Close(w->BookIds(), w->NewDate(), w->chbWriteToArc->checked());

#include "platform/value/DateTime.h"
#include "ui/base/FormKart.h"

#include <string>
#include <utility>
#include <vector>

class TcsTreeView;
namespace qx::ui {
class CheckBox;
class DateTimeEdit;
class Panel;
}  // namespace qx::ui

class TfrmBuhCloseOperKart : public TFormKart {
public:
    explicit TfrmBuhCloseOperKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmBuhCloseOperKart"; }

    // Reads the books (done when the dialog is shown).
    void ReadBooks();
    // The checks of OK; true when the dialog closed with OK.
    bool OkClick();

    // The chosen books as text: the one book's id, or the ticked ids as a
    // comma list with a comma before and after each id.
    std::string BooksText() const;
    // The chosen books in order.
    std::vector<int> BookIds() const;
    // The date part of "Дата начала нового периода".
    TDateTime NewDate() const;
    void SetNewDate(TDateTime Date);

    qx::ui::Panel* pnlMain = nullptr;
    qx::ui::DateTimeEdit* dtpNewDate = nullptr;
    qx::ui::CheckBox* chbWriteToArc = nullptr;
    TcsTreeView* tvBooks = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;
    // The books: id and name, by name.
    std::vector<std::pair<int, std::string>> Books;
};

// Installs the dialog as the entries object's period closing dialog.
void InstallBuhCloseOperKart();
