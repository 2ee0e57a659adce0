#include "documents/DocFormLinks.h"

#include <iterator>
#include <vector>

TDocFormLinks& DocFormLinks() {
    static TDocFormLinks links;
    return links;
}

namespace {

std::vector<TOpenDocForm*>& openForms() {
    static std::vector<TOpenDocForm*> forms;
    return forms;
}

} // namespace

TOpenDocForm* CurrentOpenDocForm() { return openForms().empty() ? nullptr : openForms().back(); }

TOpenDocFormScope::TOpenDocFormScope(TOpenDocForm& Form) : form_(&Form) { openForms().push_back(form_); }

TOpenDocFormScope::~TOpenDocFormScope() {
    auto& forms = openForms();
    // Scopes end in reverse order; one that ends out of turn takes only itself.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it == form_) {
            forms.erase(std::next(it).base());
            break;
        }
}
