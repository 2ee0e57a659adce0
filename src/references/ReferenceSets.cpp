#include "references/ReferenceSets.h"

#include "core/data/StrProc.h"

namespace {

std::vector<TReferenceSetInstaller>& installers() {
    static std::vector<TReferenceSetInstaller> all;
    return all;
}

} // namespace

void RegisterReferenceSetInstaller(TReferenceSetInstaller Installer) {
    for (TReferenceSetInstaller& i : installers())
        if (i.ItemName == Installer.ItemName) {
            i = std::move(Installer);
            return;
        }
    installers().push_back(std::move(Installer));
}

const std::vector<TReferenceSetInstaller>& ReferenceSetInstallers() { return installers(); }

std::vector<const TReferenceSetInstaller*> ReferenceSetInstallersFor(const std::string& Kind, TShop& Shop) {
    std::vector<const TReferenceSetInstaller*> out;
    const bool anyTable = UpperCaseRus(Kind) == "ANYTABLE";
    for (const TReferenceSetInstaller& i : installers()) {
        if (i.AnyTableOnly && !anyTable) continue;
        if (i.Usable && !i.Usable(Shop)) continue;
        out.push_back(&i);
    }
    return out;
}
