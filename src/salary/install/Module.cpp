// The salary installer: the standard references of the personnel and salary
// section, a process offered in the reference designer.

#include "core/data/Module.h"
#include "salary/install/SalarySprCreating.h"

void QuaxelRegisterModule_salary_install() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_install";
    m.Depends = {"salary_windows", "references"};
    m.Processes = {ReferenceSetProcess(SalaryReferenceSet())};
    RegisterModule(std::move(m));
}
