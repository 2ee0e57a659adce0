#pragma once

// The bottom panel of a record card of 560 pixels: "Редактировать" at the
// left when the card can be switched to editing, "Ok" and "Отмена" at the
// right (Cancel closes the card). The card sets the buttons' handlers.

#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

struct TCardButtons {
    qx::ui::Button* Edit = nullptr;  // null without the edit button
    qx::ui::Button* Ok = nullptr;
    qx::ui::Button* Cancel = nullptr;
};

TCardButtons AddCardButtons(qx::ui::Form& Card, bool WithEdit);
