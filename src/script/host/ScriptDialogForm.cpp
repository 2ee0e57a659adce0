#include "script/host/ScriptDialogForm.h"

#include "platform/ui/Component.h"

std::string UniqueFormName(const qx::ui::Component* Owner, std::string_view Base) {
    std::string name(Base);
    if (!Owner) return name;
    for (int n = 1; Owner->findComponent(name); ++n) name = std::string(Base) + "_" + std::to_string(n);
    return name;
}
