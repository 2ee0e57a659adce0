#pragma once

// `TfrmPrintFormEdit`: the card of one row of the report list (ListReports),
// a section or a runnable entry, opened by the print-form set-up window to
// add ("Добавление записи") or edit ("Редактирование записи") it. The card
// only holds the values; the set-up window reads them after OK and writes
// the row.
//
//   card->FillFromRow(query);              // edit mode, base id = row's Id
//   if (card->showModal() == mr::Ok) write(card->FileNameForRow(), ...);

#include "platform/db/DataSet.h"
#include "platform/ui/ListControls.h"
#include "ui/base/FormKart.h"

#include <array>
#include <string>
#include <vector>

class TcsPanelCode;
namespace qx::ui {
class ButtonEdit;
class CheckBox;
class Edit;
class Label;
} // namespace qx::ui

// The kind of a report-list row, in the order of the card's list "Тип".
enum class TReportKind { Section = 0, FastReport2 = 1, DialogForm = 2, Script = 3, PlugIn = 4, FastReport4 = 5 };

// The kind a row has by its TypeReport and FileName.
TReportKind ReportKindOf(int TypeReport, const std::string& FileName);
// The FileName a row is posted with: a report file name without one of the
// template extensions gets ".frf" (not for a plug-in, TypeReport 6).
std::string ReportFileNameToPost(const std::string& FileName, int TypeReport);
// Whether a file name ends in one of the template extensions (.frf, .fr3,
// .fr4; case ignored).
bool IsReportTemplateName(const std::string& Name);
// A row of the report list and the sections above it, from Id upwards by
// Parent. A Parent link to a missing row gives that id unfound and ends the
// chain; a loop of Parent links gives each id once.
struct TReportSection {
    int Id = 0;
    bool Found = false;
    std::string Name;  // trimmed; empty when not found
};
std::vector<TReportSection> ReportSectionChain(int Id);
// The names of the sections above a row, "Отчеты\Склад"; a loop of Parent
// links ends the walk.
std::string ReportParentPath(int Parent);

// The output action list; items outside the kind's range are disabled.
class TReportActionCombo : public qx::ui::ComboBox {
public:
    explicit TReportActionCombo(qx::ui::Component* owner = nullptr) : ComboBox(owner) {}
    std::string className() const override { return "TReportActionCombo"; }
    bool itemEnabled(int index) const override { return index >= first && index <= last; }
    int first = 0, last = 3;
};

// A hot-key field: the key pressed in it (plain, Shift+key or Ctrl+key; any
// other set of modifiers gives the plain key) becomes its text; Backspace
// empties it. Tab and Enter are left to the card.
class THotKeyEdit : public qx::ui::Edit {
public:
    explicit THotKeyEdit(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "THotKeyEdit"; }
    qx::ui::ShortCut shortCut() const { return shortCut_; }
    void setShortCut(qx::ui::ShortCut sc);
    bool wantsKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) const override;
    bool editsWithKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) const override;
    void typeChar(char32_t) override {}
    bool acceptUserText(std::string_view) override { return false; }

protected:
    void defaultKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override { ch = 0; }

private:
    qx::ui::ShortCut shortCut_ = 0;
};

class TfrmPrintFormEdit : public TFormKart {
public:
    enum { ModeAdd = 1, ModeEdit = 2 };
    // The ReportExpr keys, in the order of the option boxes.
    static constexpr std::array<const char*, 5> OptionKeys{"PREVIEWINMODAL", "WRITEDOCACTION", "ISCASHED",
                                                           "ISSHOWPREVIEWAFTERPREPARE", "WRITEPRINTACTION"};

    explicit TfrmPrintFormEdit(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPrintFormEdit"; }

    qx::ui::Edit* edtId = nullptr;
    qx::ui::Edit* edtName = nullptr;
    qx::ui::Edit* edtParent = nullptr;
    qx::ui::ComboBox* cmbType = nullptr;
    qx::ui::ButtonEdit* edtFileName = nullptr;
    qx::ui::Label* lblFileName = nullptr;
    TcsPanelCode* pcUserReportList = nullptr;
    qx::ui::Label* lblUserReportList = nullptr;
    TReportActionCombo* cmbReportType = nullptr;
    THotKeyEdit* cmbHotKey = nullptr;
    qx::ui::CheckBox* chbIsNotVisible = nullptr;
    qx::ui::ComboBox* cmbState = nullptr;
    std::array<qx::ui::CheckBox*, 5> chbOptions{};
    qx::ui::Button *BtnOk = nullptr, *BtnCancel = nullptr;

    int Mode = ModeEdit;
    // The generated id (add) or the row's Id (edit).
    int BaseId = 0;
    // The chosen dialog form or script.
    int ChosenId = 0;

    TReportKind Kind() const;
    void SetKind(TReportKind K);
    int Id() const;

    // Edit mode with the values of the current row of a ListReports query.
    void FillFromRow(const qx::db::DataSet& Row);
    // Add mode with a new id under the section ParentText.
    void PrepareInsert(int NewId, const std::string& ParentText);
    // Run on every change of kind or state: the hide box follows the hot
    // key, the id moves by 1000 between report and section in add mode, and
    // the layout of the kind is applied.
    void ChangeRule();
    void ApplyLayout();
    // The check of OK: a section loses its file name; an id taken by
    // another row keeps the card open.
    bool CheckOk();

    // The values of the row as the card holds them.
    std::string FileNameForRow() const;
    int TypeReportForRow() const;
    std::string ReportExprForRow() const;
    std::string HotKeyForRow() const;
    int IsNotVisibleForRow() const;
    int StatusForRow() const;

    // Tab and Enter stay in the hot-key field and the hide box; the arrows
    // are keys of the hot-key field, not moves between fields.
    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    void chooseFile();
};
