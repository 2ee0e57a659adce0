#pragma once

// `TcsDesigner`: the administrator arranges the user fields of a card with
// the mouse while the program runs. Every field control of the card is
// hidden behind a design handle (`TcsSprDesignControl`, a picture of the
// control) that is selected, dragged, moved and widened with the keys,
// aligned with a small tool window and ordered for the Tab key. The real
// controls only move when the run ends (`EndDesign`); the card then stores
// the places (`TcsControlsFromBase::SaveLayout`) with the tab order of
// `TabOrderList`. The designer itself never writes to the database.
//
//   TcsDesigner designer;
//   designer.CardForm = form; designer.FieldsBox = scrollBox;   // the card's
//   card->DesignMode = true; card->Designer = &designer;        // before DrawForm
//   card->DrawForm(defs, scrollBox, h, first);
//   designer.BeginDesign();
//   ...                                                         // mouse, keys, tool window
//   designer.EndDesign();                                       // also after Cancel

#include "platform/ui/Component.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "platform/value/Keys.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qx::ui {
class Button;
class CardPageControl;
class ListBox;
class ScrollBox;
class StatusBar;
class TabSheet;
} // namespace qx::ui

// The design handle of one control: its picture, normal or with the marks
// of a selected handle.
class TcsSprDesignControl : public qx::ui::Image {
public:
    explicit TcsSprDesignControl(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsSprDesignControl"; }
    QX_ANCESTRY(TcsSprDesignControl, qx::ui::Image)

    qx::ui::Watch<qx::ui::Control> DesignedControl;
    bool Selected() const { return selected_; }
    void SetSelected(bool Value);
    std::string NormalPicture, SelectedPicture;

private:
    bool selected_ = false;
};

// The picture of a selected handle: the control's picture (PNG bytes) with
// black marks at its corners and the middles of its upper and lower edges.
// An empty or unreadable picture stays as it is.
std::string SelectionMarkedPicture(const std::string& Picture);
// The background of a page under design (PNG bytes): light grey with a
// black dot every four pixels, 1600 x 1200.
const std::string& DesignGridPicture();

class TcsDesigner : public qx::ui::Component {
public:
    explicit TcsDesigner(qx::ui::Component* owner = nullptr);
    ~TcsDesigner() override;
    std::string className() const override { return "TcsDesigner"; }

    // Set by the caller before BeginDesign: the card form, the scroll box
    // holding the page control of its user fields, and optionally the
    // card's status bar (three panels: place, mouse point, field).
    qx::ui::Form* CardForm = nullptr;
    qx::ui::ScrollBox* FieldsBox = nullptr;
    qx::ui::StatusBar* StatusBar = nullptr;

    // The names of the controls that get handles; the card builder fills it.
    std::vector<std::string> DesignNames;
    // Tab order: "PPPOOO" (page from 0 and order in the page, three digits
    // each) -> field name, kept sorted by the key.
    std::vector<std::pair<std::string, std::string>> TabOrderList;

    void BeginDesign();
    // Puts every control where its handle is and makes it visible again;
    // nothing when no run was started.
    void EndDesign();
    bool Designing() const { return designing_; }
    bool Ready() const { return ready_; }

    const std::vector<TcsSprDesignControl*>& Handles() const { return handles_; }
    TcsSprDesignControl* HandleOf(std::string_view ControlName) const;
    const std::vector<TcsSprDesignControl*>& Selection() const { return selection_; }
    void Select(TcsSprDesignControl* Handle, bool Add = false);
    void ClearSelection();

    // A fresh picture of the handle's control, at the handle's place.
    void RefreshHandle(TcsSprDesignControl* Handle);
    // Moves the selection; a direction is skipped when it would take the
    // leftmost (topmost) handle below 0.
    void MoveSelection(int Dx, int Dy);
    // Widens (narrows) the control of the one selected handle.
    void ResizeSelected(int Dw);
    // Ctrl+arrows move, Shift+Left/Right change the width; true when used.
    bool DialogKey(qx::ui::KeyCode Key, qx::ui::ShiftState Shift);

    // The tool window's operations on two or more selected handles.
    void AlignTops();
    void AlignBottoms();
    void AlignLefts();
    void AlignRights();
    // The field names of a page in their Tab order, and setting that order.
    std::vector<std::string> PageTabOrder(int PageIndex) const;
    void SetPageTabOrder(int PageIndex, const std::vector<std::string>& Fields);
    // Orders a page by the lower edges of its controls, then their left edges.
    void AutoTabOrder(int PageIndex);
    // The tab-order dialog for the active page.
    void ShowTabOrderDialog();

    // The tool window (created by BeginDesign, freed by EndDesign).
    qx::ui::Form* AlignWindow() const { return alignWindow_.get(); }

    // Mouse on a handle or on the background of a page (container, scroll box).
    void MouseDown(qx::ui::Component* Sender, qx::ui::MouseButton Button, qx::ui::ShiftState Shift, int X, int Y);
    void MouseMove(qx::ui::Component* Sender, qx::ui::ShiftState Shift, int X, int Y);
    void MouseUp(qx::ui::Component* Sender, qx::ui::MouseButton Button, qx::ui::ShiftState Shift, int X, int Y);

private:
    qx::ui::CardPageControl* pageControl() const;
    qx::ui::Control* contentPanel(qx::ui::TabSheet* Page) const;
    TcsSprDesignControl* makeHandle(qx::ui::Control* C);
    void capture(TcsSprDesignControl* Handle);
    void prepareStatusBar();
    void showPlace(TcsSprDesignControl* Handle, int X, int Y);
    void updateAlignButtons();
    void sortTabOrder();

    std::vector<TcsSprDesignControl*> handles_;
    std::vector<TcsSprDesignControl*> selection_;
    // The grid pictures laid behind the fields of each page.
    std::vector<qx::ui::Watch<qx::ui::Image>> grids_;
    qx::ui::Watch<qx::ui::Form> alignWindow_;
    std::function<bool(qx::ui::KeyCode, qx::ui::ShiftState)> previousShortCut_;
    bool dragging_ = false, resizing_ = false, ready_ = false, designing_ = false;
    int pressX_ = 0, pressY_ = 0, pressWidth_ = 0;
};

// The tab-order dialog: the fields of one page, moved up and down.
class TfrmTabOrder : public qx::ui::Form {
public:
    explicit TfrmTabOrder(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmTabOrder"; }
    qx::ui::ListBox* ListField = nullptr;
    qx::ui::Button *btnUp = nullptr, *btnDown = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;
    void btnUpClick();
    void btnDownClick();
};
