// libFuzzer target: the amount and date readers against their writers and against a tiny
// reference. Every reader that accepts a plain number ("-123", "45,6", "7.89") must give
// exactly its cents, and refuse it beyond a booking's limit (a 64-bit wrap once made
// "184467440737095517,00" read as 0,84); what the program writes must read back as the same
// amount or day. Crashes are not the only failure here: a silently wrong result aborts too.

#include "banking/csvimport/CsvText.h"
#include "banking/fints/Mt940Parser.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "ledger/QifReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long long Limit = 2147483647;

// The cents of "-?digits([.,]d{1,2})?", or false for any other text; saturates far above
// the limit, so that a result beyond it stays beyond it.
bool referenceCents(const std::string& text, long long& cents, char& mark)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    i += negative;
    long long units = 0;
    const size_t start = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        units = units > 100000000000LL ? units : units * 10 + (text[i] - '0');
    if (i == start)
        return false;
    long long fraction = 0;
    mark = 0;
    if (i < text.size()) {
        mark = text[i];
        if (mark != ',' && mark != '.')
            return false;
        const size_t digits = text.size() - i - 1;
        if (digits < 1 || digits > 2)
            return false;
        for (size_t j = i + 1; j < text.size(); ++j) {
            if (text[j] < '0' || text[j] > '9')
                return false;
            fraction = fraction * 10 + (text[j] - '0');
        }
        if (digits == 1)
            fraction *= 10;
    }
    cents = units * 100 + fraction;
    if (negative)
        cents = -cents;
    return true;
}

bool inRange(long long cents)
{
    return cents >= -Limit && cents <= Limit;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);

    // Plain numbers: every reader agrees with the reference, or refuses.
    long long expected = 0;
    char mark = 0;
    if (referenceCents(text, expected, mark)) {
        Amount typed = 0;
        bool tooLarge = false;
        // A lone separator followed by one or two digits is the decimal mark under either setting.
        if (ReadAmount(text, ",", typed, &tooLarge))
            check(typed == expected);
        else
            check(!inRange(expected) && tooLarge);
        const CsvText::Amount csv = CsvText::readAmount(text, CsvText::DecimalMark::Auto);
        if (csv.valid && inRange(csv.cents))
            check(csv.cents == expected);
        int64_t qif = 0;
        if (QifReader::readAmount(text, qif) && inRange(qif))
            check(qif == expected);
        if (text[0] != '-') {
            int mt940 = 0;
            if (CMt940Parser::ParseAmount(text, mt940))
                check(mt940 == expected);
        }
    }

    // Whatever a reader accepts reads back the same from the program's own form of it.
    Amount typed = 0;
    if (ReadAmount(text, ",", typed)) {
        Amount again = 0;
        check(ReadAmount(FormatAmount(typed, ","), ",", again) && again == typed);
        check(ReadAmount(formatAmountPlain(typed, "."), ".", again) && again == typed);
    }
    int mt940 = 0;
    if (CMt940Parser::ParseAmount(text, mt940)) {
        int again = -1;
        check(CMt940Parser::ParseAmount(formatAmountPlain(mt940, ","), again) && again == mt940);
    }

    // Amounts and days from the bytes: written, then read.
    if (size >= 8) {
        int32_t raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        if (raw > -Limit) {
            for (const char* separator : {",", "."}) {
                Amount back = 0;
                check(ReadAmount(FormatAmount(raw, separator), separator, back) && back == raw);
            }
            const CsvText::Amount csv = CsvText::readAmount(FormatAmount(raw, ","), CsvText::DecimalMark::Comma);
            check(csv.valid && csv.cents == raw);
        }
        const int day = 1 + data[4] % 31;
        const int month = 1 + data[5] % 12;
        const int year = 1900 + (data[6] | data[7] << 8) % 201;
        const Date date(day, month, year);
        const Date shown(std::min(day, Date::daysInMonth(month, year)), month, year);
        for (int format = 0; format < 6; ++format) {
            const Date back = ReadDate(FormatDate(date, format), format);
            check(back.day == shown.day && back.month == shown.month && back.year == shown.year);
        }
    }
    return 0;
}
