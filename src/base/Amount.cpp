#include "base/Amount.h"

#include <cstdio>
#include <limits>
#include <mutex>

namespace {

std::mutex g_formatMutex;
AmountFormat g_format;

// Appends the decimal digits of units with a separator before every group of three from the
// right. Lists format an amount per row, so this writes straight into out.
void appendGroupedDigits(std::string& out, uint64_t units, std::string_view groupSeparator)
{
    char digits[20]; // least significant first
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    for (size_t i = count; i-- > 0;) {
        out += digits[i];
        if (i != 0 && i % 3 == 0)
            out += groupSeparator;
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\xA0'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\xA0'))
        s.remove_suffix(1);
    return s;
}

} // namespace

namespace {
uint64_t magnitudeOf(int64_t value)
{
    // INT64_MIN has no positive counterpart in its own type.
    return value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
}
} // namespace

std::string FormatAmount(int64_t amount, std::string_view decimalSeparator, bool withSymbol, std::string_view symbol)
{
    const int64_t value = amount;
    const uint64_t magnitude = magnitudeOf(value);
    const std::string_view group = decimalSeparator == "," ? std::string_view(".") : std::string_view(",");

    std::string out;
    if (value < 0)
        out += '-';
    appendGroupedDigits(out, magnitude / 100, group);
    out += decimalSeparator;
    const auto cents = static_cast<unsigned>(magnitude % 100);
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
    if (withSymbol) {
        out += ' ';
        out += symbol;
    }
    return out;
}

std::string FormatAmount(int64_t amount, const AmountFormat& format, bool withSymbol)
{
    return FormatAmount(amount, format.decimalSeparator, withSymbol, format.symbol);
}

std::string FormatAmount(int64_t amount)
{
    return FormatAmount(amount, GetAmountFormat(), false);
}

std::string FormatAmountWithSymbol(int64_t amount)
{
    return FormatAmount(amount, GetAmountFormat(), true);
}

std::string formatAmountPlain(int64_t amount, std::string_view decimalSeparator)
{
    const int64_t value = amount;
    const uint64_t magnitude = magnitudeOf(value);
    std::string out = value < 0 ? "-" : "";
    out += std::to_string(magnitude / 100);
    out += decimalSeparator;
    char cents[3];
    std::snprintf(cents, sizeof cents, "%02d", static_cast<int>(magnitude % 100));
    out += cents;
    return out;
}

int64_t ConvertAmountExact(Amount amount, int32_t rate)
{
    if (rate <= 0 || rate == 10000)
        return amount;
    return static_cast<int64_t>(amount) * 10000 / rate; // truncates toward zero
}

Amount ConvertAmount(Amount amount, int32_t rate)
{
    const int64_t converted = ConvertAmountExact(amount, rate);
    if (converted > MaxAmount)
        return MaxAmount;
    if (converted < -static_cast<int64_t>(MaxAmount))
        return -MaxAmount;
    return static_cast<Amount>(converted);
}

bool ReadAmount(std::string_view text, std::string_view decimalSeparator, Amount& out, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
        s = trimBlanks(s);
    }
    if (s.empty())
        return false;

    // Only digits and the two separators may remain, and the number must start and end with
    // a digit or a separator followed by digits (",5" is half a unit).
    size_t commas = 0, dots = 0;
    size_t lastComma = std::string_view::npos, lastDot = std::string_view::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ',') {
            ++commas;
            lastComma = i;
        } else if (c == '.') {
            ++dots;
            lastDot = i;
        } else if (!isDigit(c)) {
            return false;
        }
    }

    // Decide which character (if any) separates the fraction.
    char fractionSep = 0;
    if (commas > 0 && dots > 0) {
        fractionSep = lastComma > lastDot ? ',' : '.';
        if ((fractionSep == ',' ? commas : dots) != 1)
            return false; // "1,234,56.7" style mixtures are not a number
    } else if (commas + dots == 1) {
        const char sep = commas ? ',' : '.';
        const size_t pos = commas ? lastComma : lastDot;
        const size_t after = s.size() - pos - 1;
        const bool settingsGroup = decimalSeparator.size() == 1 && decimalSeparator[0] != sep;
        // "1.234" typed under "," means a thousand and more; "12.5" still reads as 12,50.
        if (!(settingsGroup && after == 3 && pos > 0))
            fractionSep = sep;
    }

    char groupSep = fractionSep == ',' ? '.' : (fractionSep == '.' ? ',' : 0);
    if (fractionSep == 0 && commas + dots > 0) {
        // One separator used several times groups thousands, unless the last part is too
        // short for a group: then it is the fraction ("1.234.56").
        const char sep = commas ? ',' : '.';
        const size_t after = s.size() - s.rfind(sep) - 1;
        if (commas + dots > 1 && after >= 1 && after <= 2)
            fractionSep = sep;
        groupSep = sep;
    }

    std::string units, fraction;
    size_t fractionPos = fractionSep ? s.rfind(fractionSep) : std::string_view::npos;
    const std::string_view whole = s.substr(0, fractionPos);
    if (fractionPos != std::string_view::npos)
        fraction = std::string(s.substr(fractionPos + 1));

    // Grouping: every group after the first has exactly three digits.
    size_t groupLength = 0;
    bool grouped = false;
    for (size_t i = 0; i < whole.size(); ++i) {
        const char c = whole[i];
        if (isDigit(c)) {
            units += c;
            ++groupLength;
            continue;
        }
        if (c == groupSep) {
            if (units.empty() || (grouped && groupLength != 3))
                return false;
            grouped = true;
            groupLength = 0;
            continue;
        }
        return false;
    }
    if (grouped && groupLength != 3)
        return false;

    if (fraction.size() > 2)
        return false;
    if (units.empty() && fraction.empty())
        return false;
    while (fraction.size() < 2)
        fraction += '0';

    int64_t value = 0;
    for (const char c : units) {
        value = value * 10 + (c - '0');
        if (value > 100000000) {
            if (tooLarge)
                *tooLarge = true;
            return false; // far beyond 32-bit cents already
        }
    }
    value = value * 100 + (fraction[0] - '0') * 10 + (fraction[1] - '0');
    if (negative)
        value = -value;
    if (!AmountInRange(value)) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    out = static_cast<Amount>(value);
    return true;
}

bool ReadAmountWithCurrency(std::string_view text, std::string_view decimalSeparator, Amount& out,
                            std::string& currencyCode, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    std::string_view s = trimBlanks(text);
    std::string_view number = s, code;
    // The code follows the last blank; a last part without letters belongs to the number, so
    // "- 5,00" stays a number.
    const size_t blank = s.find_last_of(" \t");
    if (blank != std::string_view::npos) {
        const std::string_view tail = trimBlanks(s.substr(blank + 1));
        bool hasLetter = false;
        for (const char c : tail) {
            if (!isDigit(c) && c != ',' && c != '.' && c != '-' && c != '+')
                hasLetter = true;
        }
        if (hasLetter) {
            number = trimBlanks(s.substr(0, blank));
            code = tail;
        }
    }
    Amount value = 0;
    if (!ReadAmount(number, decimalSeparator, value, tooLarge))
        return false;
    out = value;
    currencyCode = std::string(code);
    return true;
}

void SetAmountFormat(const AmountFormat& format)
{
    std::lock_guard lock(g_formatMutex);
    g_format = format;
}

AmountFormat GetAmountFormat()
{
    std::lock_guard lock(g_formatMutex);
    return g_format;
}
