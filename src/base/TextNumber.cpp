/*
 * Reads the whole number at the start of a text after blanks and tabs, saturating at limit: with
 * limit 1000, "  -12345" gives -1000.
 */
#include "base/TextNumber.h"

long long LeadingNumber(std::string_view text, long long limit)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}
