/*
 * Formats program texts without printf: readPlaceholder parses one printf-style placeholder,
 * numberText renders a number argument by its flags, and FillText walks the pattern, consuming one
 * argument per placeholder and padding to the width. TextPlaceholders reduces a pattern to the
 * kinds of its placeholders, and placeholdersMatch compares those kinds so FillTranslated and the
 * Load functions fall back to the German pattern when a translation's placeholders differ.
 */
#include "base/TextFill.h"

#include "base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct Placeholder
{
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool blank = false;
    int width = 0;
    // -1 when the placeholder gives no precision.
    int precision = -1;
    char conversion = 0;
    size_t length = 0; // characters of the placeholder, "%" included
};

// Reads the placeholder at pattern[at] == '%'; false when it is none.
bool readPlaceholder(std::string_view pattern, size_t at, Placeholder& ph)
{
    // Flags may come in any order and repeat; "#" is accepted and has no effect.
    size_t i = at + 1;
    for (; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '-')
            ph.left = true;
        else if (c == '0')
            ph.zero = true;
        else if (c == '+')
            ph.plus = true;
        else if (c == ' ')
            ph.blank = true;
        else if (c != '#')
            break;
    }
    for (; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i)
        ph.width = std::min(ph.width * 10 + (pattern[i] - '0'), 1000);
    if (i < pattern.size() && pattern[i] == '.') {
        ph.precision = 0;
        for (++i; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i)
            ph.precision = std::min(ph.precision * 10 + (pattern[i] - '0'), 1000);
    }
    // Length letters are skipped; the argument's own type decides the value.
    while (i < pattern.size() && std::string_view("hlzjtL").find(pattern[i]) != std::string_view::npos)
        ++i;
    if (i >= pattern.size())
        return false;
    const char c = pattern[i];
    if (std::string_view("diuxXcsf%").find(c) == std::string_view::npos)
        return false;
    ph.conversion = c;
    // For "%-5.2f" this is 6.
    ph.length = i + 1 - at;
    return true;
}

char kindOf(char conversion)
{
    if (conversion == 's')
        return 's';
    if (conversion == 'f')
        return 'f';
    return 'd';
}

std::string digitsOf(uint64_t value, int base, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The do-while gives "0" for zero.
    do {
        out.insert(out.begin(), digits[value % static_cast<uint64_t>(base)]);
        value /= static_cast<uint64_t>(base);
    } while (value != 0);
    return out;
}

std::string numberText(const Placeholder& ph, const TextArg& arg)
{
    // A text argument is written as it is, whatever the flags; only FillText's width padding still
    // applies.
    if (arg.isText())
        return arg.text();
    // Only the low byte of the number is written.
    if (ph.conversion == 'c')
        return std::string(1, static_cast<char>(arg.number()));
    std::string sign;
    std::string body;
    if (ph.conversion == 'f') {
        const double value = arg.fraction();
        if (!std::isfinite(value))
            return "0";
        char buffer[64];
        // The format here is our own literal; only the number comes from outside.
        std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(ph.precision < 0 ? 6 : ph.precision, 0, 20),
                      std::fabs(value));
        body = buffer;
        // The minus is kept only when a nonzero digit shows, so -0.001 with "%.2f" gives "0.00".
        if (value < 0 && body.find_first_not_of("0.") != std::string::npos)
            sign = "-";
    } else {
        const int64_t value = arg.number();
        const bool hex = ph.conversion == 'x' || ph.conversion == 'X';
        // Negating through value + 1 keeps INT64_MIN from overflowing; hex takes the
        // two's-complement bits, so -1 with "%x" gives ffffffffffffffff.
        const uint64_t magnitude =
            value < 0 && !hex ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
        body = digitsOf(magnitude, hex ? 16 : 10, ph.conversion == 'X');
        if (value < 0 && !hex)
            sign = "-";
        // Precision is the least number of digits: 7 with "%.3d" gives "007".
        if (ph.precision >= 0 && static_cast<int>(body.size()) < ph.precision)
            body.insert(0, static_cast<size_t>(ph.precision) - body.size(), '0');
    }
    if (sign.empty() && ph.plus)
        sign = "+";
    else if (sign.empty() && ph.blank)
        sign = " ";
    if (ph.zero && !ph.left) {
        // Zeros go between sign and digits: -42 with "%05d" has room 5 - 3 = 2 and gives "-0042".
        const int room = ph.width - static_cast<int>(sign.size() + body.size());
        if (room > 0)
            body.insert(0, static_cast<size_t>(room), '0');
    }
    return sign + body;
}

} // namespace

std::string FillText(std::string_view pattern, std::initializer_list<TextArg> args)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size();) {
        Placeholder ph;
        if (pattern[i] != '%' || !readPlaceholder(pattern, i, ph)) {
            out.push_back(pattern[i]);
            ++i;
            continue;
        }
        i += ph.length;
        if (ph.conversion == '%') {
            out.push_back('%');
            continue;
        }
        std::string piece;
        // With the arguments used up the piece stays empty, but the width below still pads it with
        // blanks.
        if (next != args.end()) {
            if (ph.conversion == 's') {
                // A whole number for "%s" is written in decimal with default flags; precision cuts
                // the text to that many bytes.
                piece = next->isText() ? next->text() : numberText(Placeholder{}, *next);
                if (ph.precision >= 0 && piece.size() > static_cast<size_t>(ph.precision))
                    piece.resize(static_cast<size_t>(ph.precision));
            } else {
                piece = numberText(ph, *next);
            }
            ++next;
        }
        const int pad = ph.width - static_cast<int>(piece.size());
        if (pad > 0 && ph.left)
            piece.append(static_cast<size_t>(pad), ' ');
        else if (pad > 0)
            piece.insert(0, static_cast<size_t>(pad), ' ');
        out += piece;
    }
    return out;
}

bool TextPlaceholders(std::string_view pattern, std::string& kinds)
{
    kinds.clear();
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '%') {
            ++i;
            continue;
        }
        Placeholder ph;
        if (!readPlaceholder(pattern, i, ph))
            return false;
        // A "%%" adds no kind.
        if (ph.conversion != '%')
            kinds.push_back(kindOf(ph.conversion));
        i += ph.length;
    }
    return true;
}

namespace {

bool placeholdersMatch(const std::string& translated, const std::string& german)
{
    // A German text that is itself malformed accepts any well-formed translation; a malformed
    // translation is always rejected.
    std::string want;
    std::string have;
    const bool germanOk = TextPlaceholders(german, want);
    return TextPlaceholders(translated, have) && (!germanOk || have == want);
}

} // namespace

std::string FillTranslated(const std::string& translated, const std::string& german,
                           std::initializer_list<TextArg> args)
{
    return FillText(placeholdersMatch(translated, german) ? translated : german, args);
}

std::string LoadTextFilled(int id, std::initializer_list<TextArg> args)
{
    return FillTranslated(LoadText(id), LoadGermanText(id), args);
}

std::string LoadCheckedText(int id)
{
    const std::string translated = LoadText(id);
    const std::string german = LoadGermanText(id);
    return placeholdersMatch(translated, german) ? translated : german;
}
