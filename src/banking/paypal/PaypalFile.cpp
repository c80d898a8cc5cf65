/*
 * Turns a PayPal activity export into turnover candidates and imports them into a PayPal account.
 * ReadPaypalFile decodes the bytes and picks the separator from the header line. It then finds
 * each column by any of its known names and turns every usable line into a CBankingItem,
 * collecting the numbers of the lines it refuses. ImportPaypalFile reads the file, reports those
 * refusals and merges the first balance into the account's balance lists. It then passes the
 * candidates to ImportCandidates.
 */
#include "banking/paypal/PaypalFile.h"

#include "banking/BankingText.h"
#include "base/Cp1252.h"
#include "base/MessageSink.h"

#include <array>
#include <climits>

using namespace CsvText;

namespace {

// These values index ColumnNames and the column map of ReadPaypalFile. ColumnCount must stay last,
// as the array size. Uhrzeit must stay last but one, because the missing-column list stops before
// it.
enum Column
{
    Datum,
    Name,
    Art,
    Status,
    Waehrung,
    Brutto,
    Gebuehr,
    VonEmail,
    Transaktionscode,
    Verwendungszweck,
    Zahlungsart,
    Guthaben,
    Auswirkung,
    Uhrzeit,
    ColumnCount
};

// The German name the messages use, then the names of newer German and of English exports,
// in the order they are preferred.
const std::array<std::vector<const char*>, ColumnCount> ColumnNames = {{
    {"Datum", "Date"},
    {"Name"},
    {"Art", "Typ", "Type"},
    {"Status"},
    {"W\xE4hrung", "Currency"},
    {"Brutto", "Gross"},
    {"Geb\xFChr", "Fee"},
    {"Von E-Mail-Adresse", "Absender E-Mail-Adresse", "From Email Address"},
    {"Transaktionscode", "Transaction ID"},
    {"Verwendungszweck", "Betreff", "Subject", "Hinweis", "Note", "Artikelbezeichnung", "Item Title"},
    {"Zahlungsart", "Payment Type"},
    {"Guthaben", "Balance"},
    {"Auswirkung auf Guthaben", "Balance Impact"},
    {"Uhrzeit", "Time"},
}};

// Without these columns the file is refused. The other columns are used when present and read as
// empty otherwise.
constexpr int Required[] = {Datum, Name, Status, Waehrung, Brutto, Transaktionscode, Verwendungszweck};

// What a booking can hold: -2147483648 fits 32 bits but not its negation.
bool fits(int64_t cents)
{
    return cents >= -static_cast<int64_t>(INT32_MAX) && cents <= INT32_MAX;
}

// The order of the dates in the file: the one that reads the most of them; with slashes
// and nothing to tell them apart, month first as PayPal writes English dates.
DateOrder dateOrderOf(const std::vector<std::string>& values)
{
    // For each of the three orders, counts how many values read as a date. One value may count for
    // several orders, for example one whose day and month are both 12 or less.
    int counts[3] = {0, 0, 0};
    bool slashes = false;
    for (const std::string& v : values) {
        Date d;
        for (int o = 0; o < 3; ++o)
            if (readDate(v, static_cast<DateOrder>(o), d))
                ++counts[o];
        slashes = slashes || v.find('/') != std::string::npos;
    }
    int best = 0;
    for (int o = 1; o < 3; ++o)
        if (counts[o] > counts[best])
            best = o;
    // The loop above keeps the lower order on a tie. Only a tie between orders 0 and 2 is settled
    // by the slashes.
    if (best == 0 && slashes && counts[2] == counts[0])
        best = 2;
    return static_cast<DateOrder>(best);
}

} // namespace

PaypalFileResult ReadPaypalFile(std::string_view bytes)
{
    PaypalFileResult result;
    const Decoded file = decode(bytes);
    // Only the first line decides the separator. More semicolons than commas mean ';', and a tie
    // or fewer mean ','.
    const size_t headerEnd = file.text.find('\n');
    const std::string header = file.text.substr(0, headerEnd);
    size_t commas = 0, semicolons = 0;
    for (const char c : header) {
        commas += c == ',';
        semicolons += c == ';';
    }
    const std::vector<Record> records = splitRecords(file.text, semicolons > commas ? ';' : ',');
    if (records.size() < 2) {
        result.messageId = 29127;
        return result;
    }
    std::array<int, ColumnCount> column;
    column.fill(-1);
    const std::vector<std::string>& names = records.front().fields;
    // Candidate names are tried in their listed order, and for each the first matching header
    // field wins. So a preferred name beats an earlier column that carries a fallback name.
    for (int c = 0; c < ColumnCount; ++c) {
        for (const char* candidate : ColumnNames[c]) {
            for (size_t i = 0; i < names.size() && column[c] < 0; ++i)
                if (equalsIgnoreCaseCp1252(trimmed(names[i]), candidate))
                    column[c] = static_cast<int>(i);
            if (column[c] >= 0)
                break;
        }
    }
    bool complete = true;
    for (const int c : Required)
        complete = complete && column[c] >= 0;
    if (!complete) {
        // Lists every column before Uhrzeit that was not found, optional ones included. Each
        // appears under its first name, joined by <br> for the message.
        for (int c = 0; c < Uhrzeit; ++c)
            if (column[c] < 0)
                result.missingColumns +=
                    std::string(result.missingColumns.empty() ? "" : "<br>") + "- " + ColumnNames[c].front();
        result.messageId = 29128;
        return result;
    }

    // Returns an empty string for a column the file lacks or a line too short to reach it, so
    // optional columns need no separate test.
    auto field = [&column](const Record& r, int c) -> std::string {
        return column[c] >= 0 && static_cast<size_t>(column[c]) < r.fields.size() ? r.fields[column[c]] : std::string();
    };
    // The date order is fixed once from all data lines, so an ambiguous line is read like the rest
    // of the file.
    std::vector<std::string> dates;
    for (size_t i = 1; i < records.size(); ++i)
        dates.push_back(field(records[i], Datum));
    const DateOrder order = dateOrderOf(dates);

    bool first = true;
    for (size_t i = 1; i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.fields.size() < 2 || equalsIgnoreCaseCp1252(field(r, Auswirkung), "memo"))
            continue;
        Date date;
        if (!readDate(field(r, Datum), order, date))
            continue;
        // The balance comes only from the first dated line. If that line's balance cell is
        // missing, unreadable or too large, the file yields no balance at all.
        if (first) {
            first = false;
            const Amount balance = readAmount(field(r, Guthaben), DecimalMark::Auto);
            if (balance.valid && fits(balance.cents)) {
                result.hasBalance = true;
                result.balance = static_cast<int32_t>(balance.cents);
                result.balanceCurrency = field(r, Waehrung);
            }
        }
        const std::string grossText = field(r, Brutto);
        const std::string feeText = field(r, Gebuehr);
        const Amount gross = readAmount(grossText, DecimalMark::Auto);
        const Amount fee = readAmount(feeText, DecimalMark::Auto);
        // A fee column that is absent or empty counts as 0. Fee text that is no amount is caught
        // below.
        const int64_t feeCents = fee.valid ? fee.cents : 0;
        // A gross or fee that is there but reads as no amount would become a turnover of 0 or
        // one without its fee: the line is named instead.
        if (!gross.valid || (!fee.valid && !trimmed(feeText).empty())) {
            result.unreadableLines.push_back(r.line);
            continue;
        }
        // The sum must fit as well. A gross of 2147483000 with a fee of 1000 passes each test
        // alone but fails this one.
        if (!fits(gross.cents) || !fits(feeCents) || !fits(gross.cents + feeCents)) {
            result.tooLargeLines.push_back(r.line);
            continue;
        }
        CBankingItem item;
        item.m_kind = BankKind::Paypal;
        item.m_date = date;
        const std::string time = field(r, Uhrzeit);
        // Reads hour and minute from the first five characters, as in 14:05 or 14:05:33. Anything
        // else leaves the item without a time.
        if (time.size() >= 5 && time[2] == ':') {
            const int h = (time[0] - '0') * 10 + (time[1] - '0');
            const int m = (time[3] - '0') * 10 + (time[4] - '0');
            if (h >= 0 && h < 24 && m >= 0 && m < 60)
                item.m_time = Time{h, m};
        }
        item.m_counterName = CleanBankText(field(r, Name));
        const std::string purpose = CleanBankText(field(r, Verwendungszweck));
        // The transaction code is always kept, after a CRLF when there is a purpose text.
        item.m_purpose = purpose.empty() ? field(r, Transaktionscode) : purpose + "\r\n" + field(r, Transaktionscode);
        item.m_amount = static_cast<int32_t>(gross.cents);
        item.m_fee = static_cast<int32_t>(feeCents);
        item.m_postingText = field(r, Art);
        // The item's currency is upper-cased, while the balance currency keeps the file's
        // spelling. ImportPaypalFile compares the two ignoring case.
        item.m_currency = toUpperCp1252(field(r, Waehrung));
        item.m_counterAccount = field(r, VonEmail);
        result.candidates.push_back(std::move(item));
    }
    result.ok = true;
    return result;
}

std::string UnreadableAmountLinesText(const std::vector<int>& lines)
{
    std::string list;
    // Lists at most ten lines. With 12 lines the first ten are listed and then ", ...", and 99501
    // gets the count 12 together with that list.
    for (size_t i = 0; i < lines.size() && i < 10; ++i)
        list += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > 10)
        list += ", ...";
    return FillText(99501, {std::to_string(lines.size()), list});
}

FileImportResult ImportPaypalFile(CBankingKonto& account, const std::string& path, bool quiet)
{
    constexpr unsigned Info = MessageStyle::Ok | MessageStyle::IconInformation;
    constexpr unsigned Warning = MessageStyle::Ok | MessageStyle::IconWarning;
    FileImportResult outcome;
    std::string bytes, error;
    if (!ReadFileBytes(path, bytes, error)) {
        outcome.messageId = 29120;
        outcome.message = FillText(29120, {PlainInMarkup(utf8ToCp1252(path))});
        // The reason is added only when it says more than the path, which the message already
        // names.
        if (error != path) // why: too large, out of memory, the system's reason
            outcome.message += "<br><br>" + PlainInMarkup(error);
        if (!quiet)
            ShowMessage(outcome.message, Warning);
        return outcome;
    }
    PaypalFileResult read = ReadPaypalFile(bytes);
    if (!read.ok) {
        outcome.messageId = read.messageId;
        outcome.message = FillText(read.messageId, {read.missingColumns});
        if (!quiet)
            ShowMessage(outcome.message, Warning);
        return outcome;
    }
    // These warnings come before the import's own message. The lines they name are already missing
    // from the candidates.
    if (!read.tooLargeLines.empty() && !quiet)
        ShowMessage(TooLargeLinesText(read.tooLargeLines), Warning);
    if (!read.unreadableLines.empty() && !quiet)
        ShowMessage(UnreadableAmountLinesText(read.unreadableLines), Warning);
    if (read.hasBalance) {
        bool replaced = false;
        // Walks only as far as both lists reach, and replaces every entry of the same currency,
        // compared ignoring case.
        for (size_t i = 0; i < account.m_balanceCurrencies.size() && i < account.m_balances.size(); ++i)
            if (equalsIgnoreCaseCp1252(account.m_balanceCurrencies[i], read.balanceCurrency)) {
                account.m_balances[i] = read.balance;
                replaced = true;
            }
        if (!replaced) {
            // Pads or trims the currency list to the length of the balance list before appending,
            // so the two stay aligned by index. With 3 balances and 2 currencies, index 2 gets an
            // empty currency and the new pair goes to index 3.
            account.m_balanceCurrencies.resize(account.m_balances.size());
            account.m_balanceCurrencies.push_back(read.balanceCurrency);
            account.m_balances.push_back(read.balance);
        }
    }
    account.m_csv.importPath = path;
    outcome = ImportCandidates(account, std::move(read.candidates));
    // ImportCandidates' result replaces the whole outcome, so the refused line lists are copied in
    // afterwards.
    outcome.tooLargeLines = read.tooLargeLines;
    outcome.unreadableLines = read.unreadableLines;
    if (!quiet)
        ShowMessage(outcome.message, outcome.ok ? Info : Warning);
    return outcome;
}
