#pragma once

// Conversions that never raise, the one rounding of money, display formats of
// amounts and dates, and amounts of money in Russian words.
//
// Rounding is exact decimal rounding of the value a double stands for (see
// roundedDecimalText): 0.125 is a true half and rounds as one, whatever its
// binary form.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/Variant.h"

// Program-wide rounding methods, read once at start-up from the settings
// "ОСНОВНАЯ_НАСТРОЙКА" / "ROUND_METHOD" and "KKMROUND_METHOD".
//   RoundMethod: 0 "Банковское (к ближайшему четному)" rounds halves to even
//                (0.125 -> 0.12, 0.375 -> 0.38), and with no decimals an
//                exact half toward zero (2.5 -> 2, 3.5 -> 3, -2.5 -> -2);
//                1 "Бухгалтерское (в большую по модулю сторону)" rounds halves
//                away from zero (2.5 -> 3, 0.125 -> 0.13), and with decimals
//                also a remainder above 0.45 of the last kept unit
//                (0.1246 -> 0.13).
//   ReceiptRoundMethod: 0 "Единый алгоритм" (as RoundMethod), 1 "По третьему
//                знаку после запятой (как в ККМ)": only the third decimal decides.
inline std::int16_t RoundMethod = 0;
inline std::int16_t ReceiptRoundMethod = 0;

// The two settings as the start-up code reads them (item index = value, default 0).
inline constexpr std::string_view RoundMethodSection = "ОСНОВНАЯ_НАСТРОЙКА";
inline constexpr std::string_view RoundMethodKey = "ROUND_METHOD";
inline constexpr std::string_view RoundMethodChoices =
    "Банковское (к ближайшему четному);Бухгалтерское (в большую по модулю сторону)";
inline constexpr std::string_view RoundMethodCaption = "Метод округления";
inline constexpr std::string_view ReceiptRoundMethodKey = "KKMROUND_METHOD";
inline constexpr std::string_view ReceiptRoundMethodChoices =
    "Единый алгоритм;По третьему знаку после запятой (как в ККМ)";
inline constexpr std::string_view ReceiptRoundMethodCaption = "Метод округления для расчета суммы строки чека";

// Rounding. RoundToDigits with Digits below 0 rounds to tens, hundreds, ...
// by the same method. Amounts beyond the money range raise std::overflow_error.
double RoundToDigits(int Digits, double X);
// An SQL aggregate of money (a SUM over doubles: dialect 1 and the local
// tables keep money as a double) rounded to the four decimals money has, as
// the program shows and compares it: a sum of doubles drifts (1,000 rows of
// 0.07 give 69.99999999999966). A value beyond money's range stays as it is.
double RoundSqlMoney(double Sum);
Currency RoundMoney(double X);
Currency RoundMoney(Currency X);
Currency RoundMoney4(double X);
Currency RoundReceiptSum(double X);

// Money and numbers as text. FormatMoney groups every three integer digits
// with a space and shows two decimals: "1 234 567.50", "-0.50".
std::string FormatMoney(Currency Value);
std::string FormatMoneyOrEmpty(Currency Value);
std::string MoneyToStr(Currency Value);
Currency StrToMoney(std::string_view S);
double StrToFloatSafe(std::string_view S);
int StrToIntSafe(std::string_view S);
std::string IntToStrSafe(std::int64_t N);
std::string FloatToSqlStr(double X);
std::string DecimalDisplayFormat(int Digits);
bool StrToBoolRus(std::string_view S);
int BoolToInt(bool B);

// Dates. The empty date is 30.12.1899 (value 0) and shows as an empty text.
TDateTime StrToDateSafe(std::string_view S);
TDateTime StrToDateTimeSafe(std::string_view S);
TDateTime DateOnly(TDateTime X);
std::int16_t YearOfDate(TDateTime X);
std::int16_t MonthOfDate(TDateTime X);
std::string DateToStrOrEmpty(TDateTime Date);
std::string DateTimeToStrOrEmpty(TDateTime DateTime);
bool DateInPeriod(TDateTime Date, TDateTime DateFrom, TDateTime DateTo);

// Variants.
bool VarIsEmptyOrNull(const Variant& V);
bool VarIsEmptyDate(const Variant& V);
bool VarToBoolSafe(const Variant& V);
// Default for Null or unassigned; a value that cannot be converted raises EConvertError.
std::int64_t VarToIntDef(const Variant& V, std::int64_t Default);
std::int64_t VarToIntSafe(const Variant& V);
double VarToFloatSafe(const Variant& V);
TDateTime VarToDateSafe(const Variant& V);

// Amounts in words, for any 64-bit amount. Negative values are written with
// "минус" in front. Kopecks are rounded half to even; 99.5 kopecks and more
// make the next rouble.
std::string NumberInWords(std::int64_t N);
std::string MoneyInWords(Currency Value);
