#pragma once

// The enterprise's bar-code conventions: what a scanned code is (weight
// code with its weight, local code, EAN-13, EAN-8, short code) and which
// code the goods are looked up by.
//
//   TcsBarCode bc;
//   bc.Parse("2512345012345");   // Code "2512345", Weight 1.234, Kind 2

#include <functional>
#include <string>
#include <vector>

class TcsCommonSetting;
class TGenId;

class TcsBarCode {
public:
    // Settings (section "ШТРИХКОД"), with their defaults.
    std::string PrefLocal = "20";
    int LengthEAN13 = 13;
    int LengthEAN8 = 8;
    std::string PrefWeight = "25";
    std::string PrefWeight2;
    std::string PrefWeight3;
    int LenShortCode = 5;
    // Discount-card prefixes and suffixes, paired by position.
    std::vector<std::string> DiscountPrefics, DiscountSuffics;

    // Reads the settings, creating each with its default and caption when
    // missing.
    void ReadSettings(TcsCommonSetting& Settings);

    // Result of the last Parse.
    std::string Code;
    int Kind = 5;  // 0 EAN-13, 1 EAN-8, 2 weight code, 3 local, 4 short, 5 other
    bool IsWeightCode = false;
    double Weight = 0;

    void Parse(const std::string& Text);
    // Empty for a blank text; else the code to look goods up by.
    std::string GetSearchCode(const std::string& Text);

    // The EAN check digit of the trimmed code as one character: Kind 0 from
    // the first 12 characters (EAN-13), Kind 1 from the first 7 (EAN-8); a
    // character that is not a digit counts 0. Empty for other kinds.
    static std::string CalcCheckDigit(const std::string& Code, int Kind);
    // What is wrong with a code whose check digit does not hold, for the
    // message that refuses it: the digit the code ends with and the one it
    // needs (EAN-13, EAN-8), and how to have it written.
    std::string CheckDigitAdvice(const std::string& Code) const;
    // A code of EAN-13 or EAN-8 length ends with its check digit; codes of
    // other lengths are valid.
    bool IsValidCheckDigit(const std::string& Code) const;
    // The ids of the code generators; the business object sets it.
    TGenId* GenId = nullptr;
    // A new code from the generators: 3 a local EAN-13 ("barcode_Local"
    // after PrefLocal, with its check digit), 2 a weight goods code
    // ("barcode_Weight" after PrefWeight, 7 characters), 4 a short code
    // ("barcode_Short", LenShortCode characters). Empty for other kinds or
    // without a generator source.
    std::string NewBarCode(int Kind);

    // Whether the code is a discount card's: it starts with one of the
    // prefixes (in list order) and, where the suffix list has an entry at
    // the same place, ends with that suffix. The card number (the code
    // without them) goes to OnRunDiscountScript first. Never raises.
    bool IsDiscountCardCode(const std::string& Code);
    // The same test without the script: the card number, or nothing.
    bool DiscountCardNumber(const std::string& Code, std::string& Number) const;
    // The hook of a discount script; it may change the number.
    std::function<void(std::string& CardNumber)> OnRunDiscountScript;
};
