#pragma once

// The rules of the calculation model editors: how a model's script is
// stored, which parameter names a model accepts, the length of a number
// field, and the changes that touch several rows at once (deleting and
// copying a model, renumbering and moving its parameters), each of which
// runs in one transaction.
//
//   auto stored = ModelScriptToStore(memoText);      // nullopt: store NULL
//   std::string why = CheckModelParamName(IdModel, IdParam, "Price");
//   if (!DeleteModelCalc(IdModel, Error)) ShowInfo(Error);

#include <optional>
#include <string>

// The script as it is stored: trimmed and wrapped in begin/end when it is
// not so already; nullopt (NULL) when it is empty or the empty template.
std::optional<std::string> ModelScriptToStore(const std::string& Text);

// The reason a parameter name is refused, empty when it is accepted: a
// Latin identifier not starting with a digit, not a system variable and not
// the name of another parameter (IdParam) of the model.
std::string CheckModelParamName(int IdModel, int IdParam, const std::string& Name);

// The length of a number field: its integer part is at most 10 digits.
int CorrectParamNDigit(int NDigit, int NDecimal);

// The number of documents that use the model.
int ModelCalcDocumentCount(int IdModel);

// Deletes the model with its parameters; refused (false, the reason in
// Error) while documents use it.
bool DeleteModelCalc(int IdModel, std::string& Error);

// Copies the model (" (Копия)" after its name) with all its parameters
// under new ids; the new model's id, or 0 (the reason in Error).
int CopyModelCalc(int IdModel, std::string& Error);

// Numbers the model's parameters 1, 2, 3... in their order.
bool RenumberModelParams(int IdModel, std::string& Error);

// Swaps the parameter with the previous one (Up) or the next one,
// renumbering first when the positions are not consecutive. Nothing
// changes for the first parameter moved up or the last moved down.
bool MoveModelParam(int IdModel, int IdParam, bool Up, std::string& Error);

// How many stored values of the parameter the model's documents keep, and
// how many of them the user entered by hand.
struct TModelParamUsage {
    int Total = 0;
    int Manual = 0;
};
TModelParamUsage ModelParamUsage(int IdModel, const std::string& ParamName);

// Stores a model's header: a new one (IdModel 0) under the next id of the
// models' generator, else the row IdModel. The model's id, or 0 (the reason
// in Error).
int SaveModelCalc(int IdModel, const std::string& Name, const std::string& Description,
                  const std::string& UpdateSQLText, const std::optional<std::string>& AutoCalcScript,
                  std::string& Error);

// One parameter of a model as its editor shows it.
struct TModelParamRecord {
    int Id = 0;
    int IdModelCalc = 0;
    int NPosition = 0;
    std::string Name;
    std::string Description;
    int KindParam = 0;
    int NDigit = 0;
    int NDecimal = 0;
    bool Enabled = true;
    bool Visible = true;
    bool DoStore = true;
    std::string Formula;
    std::string ValidValue;
    std::string UpdateSQLText;
};

// Stores a parameter: a new one (Id 0) under the next id of the parameters'
// generator, else the row Id. The name is checked first and the length
// corrected. The parameter's id, or 0 (the reason in Error).
int SaveModelParam(const TModelParamRecord& Param, std::string& Error);

// Deletes one parameter; its stored values stay with the documents.
bool DeleteModelParam(int IdParam, std::string& Error);
