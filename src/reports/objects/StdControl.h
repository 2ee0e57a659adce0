#pragma once

// TfrStdControl: the base of the program's dialog controls in report
// templates. Each wraps one control of the form model that it makes with no
// owner and keeps on the hidden form "DialogForm" while the report is
// designed, loaded or saved; a running dialog borrows it. What the base
// adds: the control's Color, Enabled and Font (Font.Name, Font.Size,
// Font.Style with 1 italic, 2 bold, 4 underline, 8 strike-out, Font.Color)
// in templates, to the designer and to scripts; SETFOCUS; the methods of a
// list of lines a subclass owns (ITEMS.ADD, LINES.CLEAR ...); and the
// object's script, run by the control's click (or its change, for lookup
// combo boxes and date and time edits) while the report runs.
//
//   class TfrEditControl : public TfrStdControl {
//   public:
//       TfrEditControl() { AttachControl(std::make_unique<TcsTextEdit>()); SetBounds(0, 0, 121, 21); }
//       std::string ClassName() const override { return "TfrEditControl"; }
//       std::unique_ptr<TfrView> Clone() const override { return CloneAs<TfrEditControl>(); }
//   };

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportDialog.h"

namespace qx::ui {
class Control;
}

namespace qx::report {
class TfrDesigner;
}

class TfrStdControl : public qx::report::TfrControl {
public:
    TfrStdControl();
    ~TfrStdControl() override;
    TfrStdControl(const TfrStdControl&) = delete;
    TfrStdControl& operator=(const TfrStdControl&) = delete;

    // The wrapped control.
    qx::ui::Control* Control() const { return control_.get(); }

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    std::string ScriptBase() const override { return "TfrStdControl"; }
    // Put from the palette, a control keeps the size its class gives it.
    bool DesignSize(double& width, double& height) const override {
        if (dx <= 0 || dy <= 0) return false;
        width = dx;
        height = dy;
        return true;
    }

    // The running dialog borrows the control and gives it back.
    qx::ui::Control* CreateControl(qx::ui::Form& form) override;
    void ReleaseControl(qx::ui::Control& control) override;
    bool RunsOwnScript() const override { return true; }

    // Runs the object's script as the report's current object; nothing
    // happens unless the report runs.
    void RunOwnScript();
    // The font editor: the chosen font goes to every selected control of
    // the designer's page that may be modified.
    static void EditFont(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
    // The designer's script editor on one of an object's event scripts:
    // the lines stand in the object's own script while the editor is open.
    static void EditEventLines(qx::report::TfrDesigner& designer, qx::report::TfrView& object,
                               std::vector<std::string>& lines);
    // The control drawn at the object's size for the designer's page (PNG
    // bytes; empty without a screen that draws).
    std::string DesignPicture();

protected:
    // Takes the control a subclass made (with no owner), puts it on the
    // hidden host form and binds its click or change to the object's script.
    void AttachControl(std::unique_ptr<qx::ui::Control> control);
    // Binds another control in place of the wrapped one, which is handed
    // back unbound (still on the host form) for the subclass to keep.
    std::unique_ptr<qx::ui::Control> ReplaceControl(std::unique_ptr<qx::ui::Control> control);
    // The list of lines of that name (upper case: "ITEMS", "LINES") the
    // subclass owns, or nullptr; ListChanged shows a change in the control.
    virtual std::vector<std::string>* Lines(std::string_view upperName);
    virtual void LinesChanged(std::string_view upperName);
    // A copy of the object with a control of its own (the designer's copy).
    template <class T>
    std::unique_ptr<qx::report::TfrView> CloneAs() const {
        auto copy = std::make_unique<T>();
        CopyInto(*copy);
        return copy;
    }
    // Gives another object of the class this object's values.
    void CopyInto(TfrStdControl& target) const;

private:
    std::unique_ptr<qx::ui::Control> control_;
    bool runningScript_ = false;
};
