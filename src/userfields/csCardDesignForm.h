#pragma once

// The card of one kind of user fields opened in the run-time designer: the
// fields on their pages with design handles, OK and Cancel. Closing it ends
// the design run; OK (after a question) stores the layout.

#include "ui/base/FormKart.h"

#include <string>
#include <string_view>
#include <vector>

#include "userfields/csControlsFromBase.h"

namespace qx::ui {
class ScrollBox;
}
class TcsDesigner;

class TfrmCardDesign : public TFormKart {
public:
    explicit TfrmCardDesign(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCardDesign"; }

    // Builds the card of the kind and starts the design run.
    void Open(std::string_view KindWord, int IdTypeSpr, bool FilterLayout);
    // Ends the design run; with OK the layout is stored when confirmed.
    void Finish(bool Ok);

    // Title of the question whether to keep the layout.
    std::string QuestionCaption = "Настройка полей";

    qx::ui::ScrollBox* FieldsBox = nullptr;
    TcsDesigner* Designer = nullptr;
    TcsControlsFromBase* ControlsFromBase = nullptr;
    std::vector<TUserFieldDefinition> Definitions;
};

// Opens the designer window modally and stores the layout on OK; refused
// with "Дизайнер уже загружен" while another design run is open.
// QuestionCaption titles the closing question (empty: the kind's own
// title, see DesignQuestionCaption).
void ShowCardDesigner(std::string_view KindWord, int IdTypeSpr, bool FilterLayout,
                      std::string_view QuestionCaption = {});
// The closing question's title for a kind of user fields: user-defined
// tables have their own, every other kind the plain one.
std::string DesignQuestionCaption(std::string_view KindWord);
bool CardDesignerOpen();
