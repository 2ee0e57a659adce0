/*
 * Describes the closing as a process and runs it on a TShopSeasonClosing made for that one run.
 * Stored settings are read first, the caller's parameters are laid over them, and the closing
 * starts only once the settings are accepted. Either refusal leaves as an exception.
 */
#include "closing/SeasonClosingProcess.h"

#include "closing/ShopSeasonClosing.h"

#include <stdexcept>

qx::modules::Process SeasonClosingProcess() {
    using namespace qx::modules;
    return {
        .Name = "SEASONCLOSING",
        .Caption = "Закрытие периода",
        .Params = {{.Name = "NEWDATE", .Caption = "Дата начала нового периода", .Kind = ParamKind::Date,
                    .Required = true, .Positional = true},
                   {.Name = "CHECKONLY", .Caption = "Проверка возможности закрытия", .Kind = ParamKind::Flag},
                   {.Name = "NOTESTSALDO", .Caption = "При тестировании пропустить проверку остатков ТМЦ",
                    .Kind = ParamKind::Flag}},
        .RightCode = kSeasonClosingCode,
        // The run keeps its own record and its own global transaction.
        .Kind = ProcessKind::Own,
        .Help = {"Н-р: quaxel SEASONCLOSING 01.01.2025 /CHECKONLY"},
        .Run =
            [](ProcessContext& C) {
                TShopSeasonClosing closing(C.Shop);
                // The unattended command ends the program by itself.
                closing.EndProgramAfterRealRun = false;
                closing.OnProgressLine = C.Log;
                // Must come before the assignments below, so that the date and flags given by the
                // caller have the last word.
                closing.ReadSetting();
                closing.Entries.NewDate = C.Values.Date("NEWDATE");
                closing.IsCheckOnly = C.Values.Flag("CHECKONLY");
                closing.IsNotTestSaldo = C.Values.Flag("NOTESTSALDO");
                if (!closing.TakeSettingsFromWindow())
                    throw std::runtime_error("Ошибки в настройках закрытия периода:\n" + closing.ErrorListText());
                // The individual errors go to the log line by line, while the exception carries
                // only the verdict, worded differently for a test run and a real one.
                if (!closing.RunClosing(closing.Entries.NewDate)) {
                    for (const std::string& line : closing.ErrorList) C.Log(line);
                    throw std::runtime_error(closing.IsCheckOnly ? "закрыть период нельзя" : "период не закрыт");
                }
            },
    };
}
