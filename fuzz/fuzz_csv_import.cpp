// libFuzzer target: the bank CSV recognition and reading on arbitrary bytes, with the
// proposed mapping and with mappings that point anywhere.

#include "banking/csvimport/CsvImport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CsvText::Decoded file = CsvText::decode(bytes);
    const CsvRecognition recognition = RecognizeCsv(file);
    size_t sum = recognition.headerNames.size();
    CsvParseResult parsed = ParseCsv(file, recognition.settings, "EUR");
    for (const CsvRow& row : parsed.rows)
        sum += row.item.m_purpose.size() + static_cast<size_t>(row.item.m_amount & 1);
    // A mapping taken from the first bytes: every role on some column, any date and decimal form.
    CsvImportSettings odd;
    odd.separator = size > 0 ? std::string(1, bytes[0]) : ";";
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role)
        odd.columnOfRole[role] = size > size_t(role + 1) ? static_cast<int8_t>(data[role + 1]) % 8 : -1;
    odd.dateFormat = size > 16 ? data[16] % 3 : 0;
    odd.decimalMark = size > 17 ? data[17] % 4 : 0;
    odd.debitMark = "S";
    odd.creditMark = "H";
    odd.balancePosition = size > 18 ? data[18] % 2 : 0;
    odd.invertAmounts = size > 19 ? data[19] & 1 : 0;
    odd.payerColumn = size > 20 ? static_cast<int8_t>(data[20]) % 8 : -1;
    parsed = ParseCsv(file, odd, "EUR");
    for (const CsvRow& row : parsed.rows)
        sum += row.item.m_counterName.size();
    // What the reader says about the lines must hold together: lines in file order, each
    // line either read or left out, and a proposal that stands reads nearly every line.
    int previous = 0;
    for (const CsvLeftOut& l : parsed.leftOut) {
        if (l.line <= previous)
            __builtin_trap();
        previous = l.line;
        sum += LeftOutListText({l}).size();
    }
    sum += BalanceWarningText(parsed.balanceCheck).size() + BalanceStatusText(parsed.balanceCheck).size();
    if (recognition.found && !ParseCsv(file, recognition.settings, "EUR").readsNearlyAll())
        __builtin_trap();
    for (const std::string& field : {std::string(bytes, 0, 40)}) {
        for (int mark = 0; mark < 4; ++mark)
            sum += CsvText::readAmount(field, static_cast<CsvText::DecimalMark>(mark)).valid;
        Date d;
        for (int order = 0; order < 3; ++order)
            sum += CsvText::readDate(field, static_cast<CsvText::DateOrder>(order), d);
    }
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
