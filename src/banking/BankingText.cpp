/*
 * Fills printf-like patterns with strings that are already formatted, and prepares amounts and
 * plain text for markup. FillText loads a string by id and hands it to FillPattern, which never
 * formats a number itself.
 */
#include "banking/BankingText.h"

#include "base/Amount.h"
#include "base/StringTable.h"

#include <climits>
#include <vector>

std::string FillPattern(const std::string& pattern, std::initializer_list<std::string> args)
{
    std::vector<std::string> list(args);
    size_t next = 0;
    std::string out;
    out.reserve(pattern.size() + 32);
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A '%' at the very end of the pattern is copied as it is.
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        size_t j = i + 1;
        if (pattern[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // Flags and widths are skipped: "%02d" takes its argument as it stands.
        while (j < pattern.size() &&
               (pattern[j] == '0' || pattern[j] == '-' || (pattern[j] >= '1' && pattern[j] <= '9')))
            ++j;
        while (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'h'))
            ++j;
        // s, d, u and i each take the next argument in order. A specifier with no argument left
        // writes nothing, and extra arguments are ignored: "%s of %d" with {"3"} gives "3 of ".
        if (j < pattern.size() && (pattern[j] == 's' || pattern[j] == 'd' || pattern[j] == 'u' || pattern[j] == 'i')) {
            if (next < list.size())
                out += list[next];
            ++next;
            i = j;
            continue;
        }
        // For an unknown conversion only the '%' is copied and the scan goes on after it, so "%5f"
        // comes out unchanged.
        out += pattern[i];
    }
    return out;
}

std::string FillText(int id, std::initializer_list<std::string> args)
{
    return FillPattern(LoadText(id), args);
}

std::string AmountWithCurrency(int64_t cents, const std::string& currency)
{
    // The cents are held to the int range first, so a 64-bit total too large for an Amount shows
    // as the largest or smallest one instead of wrapping.
    const Amount clamped = static_cast<Amount>(cents > INT_MAX ? INT_MAX : (cents < INT_MIN ? INT_MIN : cents));
    std::string text = FormatAmount(clamped);
    if (!currency.empty())
        text += " " + currency;
    return text;
}

std::string PlainInMarkup(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '<')
            c = '\x8b';
    return out;
}
