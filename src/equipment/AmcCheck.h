#pragma once

// Receipts of saved documents on AMC-100 and AMC-200 registers: the three
// arrays of a receipt filled from a document (`PrepareAmcCheck`) and the
// sale and return roads. What the receipt service reads from its settings
// comes in as TAmcCheckSettings; writing the register's numbers back into
// the document (or the error) is the caller's, through WriteBack.

#include "core/data/Currency.h"
#include "equipment/AmcRegister.h"

#include <functional>
#include <string>
#include <vector>

struct TAmcCheckSettings {
    int KindKKM = 1;  // 1 AMC-100, 2 AMC-200
    std::vector<std::string> TitleText, FootText, TitleTextB, FootTextB;
    int CountTitleRow = 0, CountFootRow = 0, CountTitleRowB = 0, CountFootRowB = 0;
    // The text column of Label that names the goods on the receipt.
    std::string FieldLabelName = "FullName";
    int PrintLabelName = 1;
    int PrintKolInCheck = 1;
    // Above 0: the payment dialog asks what the customer hands over (cash
    // sales only).
    int AskChangeMode = 0;
};

// The arrays hold ten title and footer lines: larger counts are cut to ten
// with a warning in the log.
void LimitAmcLineCounts(TAmcCheckSettings& Settings, std::vector<std::string>& Warnings);

// The most rows a receipt may hold (0: no limit): AMC-100 by PrintLabelName
// 0 40, 1 26, 2 13, 3 7, else 0; AMC-200 40.
int AmcMaxRowsInCheck(const TAmcCheckSettings& Settings);

struct TAmcCheck {
    std::vector<TAmcLine> Titles, Footers;
    std::vector<TAmcRow> Rows;
    Currency Sum;
};

// Fills the receipt of the document for KindCheck (1 cash sale, 3 other
// sale, 2 return). False with the box "Количество покупок в документе
// превышает предельно допустимое: N" when it has too many rows; a
// FieldLabelName that is no text column of Label raises, naming the setting.
bool PrepareAmcCheck(std::string_view DatabaseName, int IdDoc, int KindCheck, const TAmcCheckSettings& Settings,
                     TAmcCheck& Check);

// What a receipt leaves for the document: printed or not, the register's
// numbers and the text the document keeps.
using TAmcWriteBack =
    std::function<void(int IdDoc, bool Printed, const TAmcNumbers& Numbers, const std::string& Text)>;
// The payment dialog of a cash sale: the money handed over, or -1 when
// cancelled.
using TAmcAskReceived = std::function<double(int IdDoc, Currency Sum)>;

// The sale receipt of a document (KindCheck 1 cash, 3 otherwise) and the
// return receipt; true when printed.
bool AmcPrintCheckByDoc(std::string_view DatabaseName, int IdDoc, int KindCheck, const TAmcCheckSettings& Settings,
                        const TAmcAskReceived& AskReceived, const TAmcWriteBack& WriteBack);
bool AmcPrintReturnCheckByDoc(std::string_view DatabaseName, int IdDoc, const TAmcCheckSettings& Settings,
                              const TAmcWriteBack& WriteBack);
