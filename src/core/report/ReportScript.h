#pragma once

// The report script: each object's and band's script lines run on the
// program's script engine before it prints. The scripts see the report's
// objects by name (Memo1.Memo := ...; Band1.Visible := False), its datasets
// by name with the dataset methods (Open ... ApplyUpdates, FieldByName,
// Fields[...]) and the report script's variables.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/script/Registry.h"

namespace qx::script {
class Script;
}

namespace qx::report {

class TfrReport;
class TfrView;

class ReportScriptHost {
public:
    explicit ReportScriptHost(TfrReport& report);
    ~ReportScriptHost();
    // Runs the view's script; raises ReportError naming the object.
    void Run(TfrView& view);
    // Runs the lines of an object that is no view (a dialog page), kept
    // compiled under Key.
    void RunLines(const void* Key, const std::string& Name, const std::vector<std::string>& Lines);
    // Compiles lines as Run would, without running them: false with the
    // message and the place of the error in the lines (from 1).
    bool Check(const std::vector<std::string>& Lines, std::string& Message, int& Line, int& Column);
    // What a dialog page's script put into ModalResult (0 when nothing);
    // cleared for the next script.
    int TakeModalResult();

private:
    void AddDatasets();
    void AddLibraryFunctions();
    TfrReport& report_;
    qx::script::Unit unit_;
    std::map<const void*, std::unique_ptr<qx::script::Script>> scripts_;
    std::shared_ptr<qx::script::VarInfo> modalResult_;
};

// Registers the report object classes into a unit (TfrView, TfrMemoView,
// TfrBandView, TfrPage ... with their properties).
void RegisterReportClasses(qx::script::Unit& unit);

} // namespace qx::report
