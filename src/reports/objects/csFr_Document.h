#pragma once

// TcsFr_Document: a non-visual object of dialog pages through which report
// code creates, fills, checks, saves, posts and deletes documents without a
// script of its own. It wraps one script document object (TcsDocument) and
// offers its totals as properties and its operations as methods.
//
//   Doc1.NewMovesDocument(2);
//   Doc1.SetHeaderValue('CodeSpr1', '10');
//   Doc1.NewDocRow; Doc1.SetCurrentRowValue('Code', '1001'); Doc1.SetCurrentRowValue('Kol', 3);
//   Doc1.SaveCurrentRow; Doc1.SaveDocument; Doc1.ChangeStatus1;
//   ... "[Doc1.AllSumma]" in a memo, "[ErrorMessage]" after CheckDocument ...
//
// Each operation runs in the document service's own transaction: a refusal
// returns false with the reason in the document's ErrorMessage (shown in a
// box while its DoShowMessage is on), and nothing of it stays written.
// CHECKDOCUMENT and CHECKDOCROW also put their text into the report
// variable "ErrorMessage". The template keeps nothing of the document: a
// loaded report has none open until its code sets IdDocument or makes one.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportObjects.h"

class TcsDocument;

namespace qx::reports {

class TcsFr_Document : public qx::report::TfrNonVisualControl {
public:
    TcsFr_Document();
    ~TcsFr_Document() override;
    TcsFr_Document(const TcsFr_Document&) = delete;
    TcsFr_Document& operator=(const TcsFr_Document&) = delete;

    std::string ClassName() const override { return "TcsFr_Document"; }
    // The designer's copy has the object's place and name, no document.
    std::unique_ptr<qx::report::TfrView> Clone() const override;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;

    // The document object, made on first use over the program's business
    // object; nullptr while there is none (a template designed or loaded
    // before the enterprise is open).
    TcsDocument* Document() const;

private:
    mutable std::unique_ptr<TcsDocument> doc_;
};

// The methods report code may call: the upper-case name and the declaration
// report scripts see.
struct DocMethodDecl {
    std::string Upper;
    std::string Declaration;
};
const std::vector<DocMethodDecl>& FrDocumentMethodDeclarations();

} // namespace qx::reports

// The script class TcsFr_Document of report scripts (its properties and
// methods reach the object's own by name).
void RegisterFrDocumentScriptClass();
