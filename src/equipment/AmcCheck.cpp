/*
 * Turns a saved document into an AMC receipt and prints it. PrepareAmcCheck reads the goods lines
 * from Doc and Label, brings names and prices into the register's row format and totals them. The
 * sale and return functions then check that there is something to print, call the register and
 * hand the outcome to WriteBack. They need the library loaded beforehand. A refusal before
 * printing returns false without WriteBack, while a failed print calls it with Printed false.
 */
#include "equipment/AmcCheck.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"

#include <stdexcept>

void LimitAmcLineCounts(TAmcCheckSettings& Settings, std::vector<std::string>& Warnings) {
    // The pointers lead into Settings, so the loop below corrects the caller's fields in place.
    const std::pair<const char*, int*> counts[] = {{"CountTitleRow", &Settings.CountTitleRow},
                                                   {"CountFootRow", &Settings.CountFootRow},
                                                   {"CountTitleRowB", &Settings.CountTitleRowB},
                                                   {"CountFootRowB", &Settings.CountFootRowB}};
    for (const auto& [name, count] : counts)
        if (*count > 10) {
            // The text is built before the cut so that it names the configured value: 12 is
            // reported as 12 and then becomes 10.
            Warnings.push_back(std::string(name) + " = " + std::to_string(*count) +
                               ": на чеке ККМ АМС не больше 10 строк, взято 10");
            *count = 10;
        }
}

// PrepareAmcCheck takes 0 as no limit, so an unknown register or label mode passes there
// unchecked.
int AmcMaxRowsInCheck(const TAmcCheckSettings& Settings) {
    if (Settings.KindKKM == 2) return 40;
    if (Settings.KindKKM != 1) return 0;
    switch (Settings.PrintLabelName) {
    case 0: return 40;
    case 1: return 26;
    case 2: return 13;
    case 3: return 7;
    default: return 0;
    }
}

namespace {

// Count decides how many lines come out, not the size of Text: a count of 3 with one text gives
// that text and two empty lines. The bound of 10 also holds for settings that never went through
// LimitAmcLineCounts.
std::vector<TAmcLine> amcLines(const std::vector<std::string>& Text, int Count) {
    std::vector<TAmcLine> lines;
    for (int i = 0; i < Count && i < 10; ++i) lines.push_back(AmcLine(size_t(i) < Text.size() ? Text[size_t(i)] : ""));
    return lines;
}

// The name column checked against the catalogue: a text column of Label.
std::string labelNameColumn(std::string_view DatabaseName, const std::string& Field) {
    TqxSqlConnection& c = ConnectionByName(DatabaseName);
    const std::string wanted = UpperCaseRus(Trim(Field.empty() ? std::string("FullName") : Field));
    // The name is joined into the SQL text, where a column cannot be a parameter, so only a name
    // found in the catalogue gets through.
    for (const TCatalogueField& f : CatalogueFields(c, "LABEL"))
        if (f.Name == wanted && f.CharLength > 0) return CheckedFieldName(c, "LABEL", f.Name);
    throw std::invalid_argument("Настройка FieldLabelName (\"" + Field +
                                "\") не называет текстовое поле таблицы Label: чек не печатается");
}

} // namespace

bool PrepareAmcCheck(std::string_view DatabaseName, int IdDoc, int KindCheck, const TAmcCheckSettings& Settings,
                     TAmcCheck& Check) {
    Check = {};
    if (KindCheck == 2) {
        Check.Titles = amcLines(Settings.TitleTextB, Settings.CountTitleRowB);
        Check.Footers = amcLines(Settings.FootTextB, Settings.CountFootRowB);
    } else {
        Check.Titles = amcLines(Settings.TitleText, Settings.CountTitleRow);
        Check.Footers = amcLines(Settings.FootText, Settings.CountFootRow);
    }
    const std::string name = "Label." + labelNameColumn(DatabaseName, Settings.FieldLabelName);
    // The outer join keeps lines whose goods have no Label record; their name comes back null and
    // prints as empty text. Lines with a zero price or quantity stay out, which the division by
    // Kol below relies on.
    const TSelectedRows rows = SelectRows(
        DatabaseName,
        "SELECT Doc.Id, Doc.IdDoc, Doc.IdLabel, Doc.Kol, Doc.Cena, Doc.Summa, Doc.NP, Doc.NDS, Doc.NOtdel,\n"
        "\t\tDoc.SummaNDS, Doc.SummaNP, " +
            name +
            " AS LabelName\nFROM Doc LEFT OUTER JOIN Label ON Doc.IdLabel = Label.Id\n"
            "WHERE Doc.IdDoc = :IdDoc AND Doc.Cena > 0.00001 AND Doc.Kol > 0.00001\nORDER BY " +
            name,
        {{"IdDoc", qx::db::Value(IdDoc)}});
    // The check comes before any row is built, so a refused document leaves Check with titles and
    // footers but no rows and a zero Sum.
    const int limit = AmcMaxRowsInCheck(Settings);
    if (limit > 0 && int(rows.Rows.size()) > limit) {
        ShowInfo("Количество покупок в документе превышает предельно допустимое: " + std::to_string(limit));
        return false;
    }
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const qx::db::Value& labelName = rows.Field(i, "LABELNAME");
        const std::string text = Trim(labelName.isNull() ? std::string() : labelName.asString());
        std::array<std::string, 3> parts;
        // Part k starts at character 17 * k + 1, that is 1, 18 or 35, and is padded to the full
        // 17.
        auto piece = [&](int k) { return PadRightStr(SubStr(text, 17 * k + 1, 17), 17, " "); };
        if (Settings.PrintLabelName == 1) {
            parts[0] = piece(0);
        } else if (Settings.PrintLabelName == 2) {
            // A name of 20 characters fills part 0 with 17 and part 1 with the other 3 and
            // padding; part 2 stays empty. Anything past 51 characters is dropped.
            const int length = Utf8Length(text);
            for (int k = 0; k < 3 && 17 * k < length; ++k) parts[size_t(k)] = piece(k);
        }
        const Currency summa = Currency::fromRaw(rows.Field(i, "SUMMA").asScaled4());
        const double kol = rows.Field(i, "KOL").asNumber();
        const qx::db::Value& otdel = rows.Field(i, "NOTDEL");
        double price = 0, quantity = 1;
        // A line of 4 pieces for 100 goes out as price 100, quantity 1 when quantities are not
        // printed, and as price 25, quantity 4 when they are.
        if (Settings.PrintKolInCheck <= 0) {
            price = RoundMoney(summa).toDouble();
        } else {
            price = RoundMoney(summa.toDouble() / kol).toDouble();
            quantity = kol;
        }
        Check.Rows.push_back(AmcRow(parts, price, quantity, otdel.isNull() ? 0 : int(otdel.asInt64())));
        // The total adds the rounded line sums from the document, not price times quantity, so it
        // is the same in both modes.
        Check.Sum = Check.Sum + RoundMoney(summa);
    }
    return true;
}

namespace {

// Pads to four digits: 7 becomes 0007, while 12345 stays as it is.
std::string numbered(int N) {
    std::string s = std::to_string(N);
    return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

} // namespace

bool AmcPrintCheckByDoc(std::string_view DatabaseName, int IdDoc, int KindCheck, const TAmcCheckSettings& Settings,
                        const TAmcAskReceived& AskReceived, const TAmcWriteBack& WriteBack) {
    TAmcCheck check;
    // The receipt is prepared first, so the box about too many rows appears even when no library
    // is loaded.
    if (!PrepareAmcCheck(DatabaseName, IdDoc, KindCheck, Settings, check) || !Amc().Library) return false;
    if (check.Rows.empty()) return false;
    double received = check.Sum.toDouble();
    // Only a cash sale asks what the customer hands over.
    if (Settings.AskChangeMode > 0 && KindCheck == 1 && AskReceived) received = AskReceived(IdDoc, check.Sum);
    // A cancelled payment dialog gives -1 and ends here, as does a zero total; nothing is printed
    // or written back.
    if (received <= 0) return false;
    TAmcNumbers numbers;
    // Read before printing, because the register's sale number is that of the coming receipt;
    // after a successful print it would already name the next one.
    AmcGetNumbers(numbers);
    const int result = KindCheck == 1 ? AmcPrintCashSale(check.Titles, check.Rows, check.Footers, received)
                                      : AmcPrintNonCashSale(check.Titles, check.Rows, check.Footers);
    if (result > 0) {
        if (WriteBack)
            WriteBack(IdDoc, true, numbers,
                      "ККМ " + std::to_string(numbers.KkmNumber) + ", N КЛ " + numbered(numbers.KlNumber) +
                          ", N пок " + numbered(numbers.SaleNumber));
        return true;
    }
    // A receipt the user cancelled also comes here, since the printing functions return 0 for it
    // too.
    const int code = AmcGetErrorCode();
    const std::string text = AmcErrorText(code);
    ShowError("Ошибка при печати чека: " + std::to_string(code) + "  " + text);
    if (WriteBack)
        WriteBack(IdDoc, false, TAmcNumbers{}, "Ошибка при выводе чека на ККМ: " + std::to_string(code) + "  " + text);
    return false;
}

bool AmcPrintReturnCheckByDoc(std::string_view DatabaseName, int IdDoc, const TAmcCheckSettings& Settings,
                              const TAmcWriteBack& WriteBack) {
    TAmcCheck check;
    // Kind 2 selects the second set of titles and footers, TitleTextB and FootTextB.
    if (!PrepareAmcCheck(DatabaseName, IdDoc, 2, Settings, check) || !Amc().Library) return false;
    if (check.Rows.empty() || check.Sum <= Currency()) return false;
    TAmcNumbers numbers;
    AmcGetNumbers(numbers);
    if (AmcPrintReturn(check.Titles, check.Rows, check.Footers) > 0) {
        if (WriteBack) WriteBack(IdDoc, true, numbers, "Возврат");
        return true;
    }
    const int code = AmcGetErrorCode();
    const std::string text = AmcErrorText(code);
    ShowInfo("Ошибка при печати возвратного чека: " + std::to_string(code) + "  " + text);
    if (WriteBack)
        WriteBack(IdDoc, false, TAmcNumbers{},
                  "Ошибка при выводе возвратного чека на ККМ: " + std::to_string(code) + " " + text);
    return false;
}
