// Reading a bank file's lines into turnovers with a mapping. The reader is the import's last
// line of defence against wrong money: it takes a line only when date, amount and mark read
// cleanly, tells balance and footer lines from turnovers, leaves pending turnovers to a
// later file, and checks the amounts against the balances the file states.

#include "banking/csvimport/CsvImport.h"

#include "banking/BankingText.h"
#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "store/VarBase.h"

#include <algorithm>
#include <climits>
#include <map>

using namespace CsvText;

namespace {

// A record a turnover's texts could never need; beyond it the texts are cut.
constexpr size_t TextLimit = 4000;

// Whether a cents value fits the 32-bit amount and fee fields of an item. ParseCsv casts to
// int32_t only after this test, so a larger value such as 3,000,000,000 cents (above
// 2,147,483,647) is refused rather than wrapped.
bool fitsBook(int64_t cents)
{
    return cents >= INT32_MIN && cents <= INT32_MAX;
}

const std::string& fieldOf(const Record& record, int column)
{
    // A negative column marks an unmapped role. Returning this shared empty string lets callers
    // pass any role's column and treat "" as absent, without a bounds check of their own.
    static const std::string empty;
    return column >= 0 && static_cast<size_t>(column) < record.fields.size() ? record.fields[column] : empty;
}

// Whether a mark text is the given mark: the same word, or a word starting with it ("Soll"
// for "S"). A mere "contains" would find the "d" of debit in "Credit".
bool isMark(const std::string& value, const std::string& mark)
{
    if (mark.empty())
        return false;
    const std::string v = toLowerCp1252(trimmed(value));
    const std::string m = toLowerCp1252(mark);
    // Example: value " Soll " becomes "soll" and mark "S" becomes "s"; the value is longer and
    // starts with the mark, so it matches. "Credit" against mark "D" fails because only the start
    // is compared.
    return v == m || (v.size() > m.size() && v.compare(0, m.size(), m) == 0);
}

// Finds mark as a word of its own in value (lowered), removes it and answers whether it was there.
bool takeMarkWord(std::string& value, const std::string& mark)
{
    if (mark.empty())
        return false;
    const std::string lower = toLowerCp1252(value);
    const std::string m = toLowerCp1252(mark);
    // Bytes from 0xC0 count as letters so that accented letters in the upper Cp1252 range also end
    // a word.
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0xC0; };
    // Every occurrence is tried in turn, so a mark inside a word is passed over. Example:
    // "1.234,50 S" with mark "S" finds the "s" at 9, with a blank before it and the end after it,
    // and erases it.
    for (size_t at = lower.find(m); at != std::string::npos; at = lower.find(m, at + 1)) {
        const bool startOk = at == 0 || !isLetter(lower[at - 1]);
        const bool endOk = at + m.size() >= lower.size() || !isLetter(lower[at + m.size()]);
        if (startOk && endOk) {
            // Only the first whole-word occurrence is removed, at the position found in the
            // lowered copy.
            value.erase(at, m.size());
            return true;
        }
    }
    return false;
}

// A field lowered to letters and digits, umlauts spelled out: how key words are compared.
std::string keyOf(const std::string& field)
{
    return columnKey(field);
}

bool startsWith(const std::string& text, const char* word)
{
    return text.rfind(word, 0) == 0;
}

enum class BalanceKind
{
    None,
    Opening,
    Closing,
    Stated, // a balance without a word for when ("Kontostand", "Saldo")
};

// What a line's short fields say about it being a balance. Long fields are purposes, where
// such words may well stand.
BalanceKind balanceKindOf(const Record& record)
{
    // The opening words are tried before the closing words, and those before the plain ones. The
    // first short field matching any of them decides the line.
    static const char* const opening[] = {"anfangssaldo", "alterkontostand", "altersaldo", "saldoalt",
                                          "startsaldo",   "openingbalance",  "beginsaldo", "saldovortrag"};
    static const char* const closing[] = {"endsaldo",      "neuerkontostand", "neuersaldo", "saldoneu",
                                          "schlusssaldo",  "closingbalance",  "eindsaldo"};
    static const char* const stated[] = {"kontostand", "saldo", "balance", "kontosaldo"};
    static const char* const after[] = {"vom", "am", "per", "zum", "on", "at", "asof"};
    for (const std::string& field : record.fields) {
        // Fields longer than 40 bytes are taken for purposes and never mark a line as a balance.
        if (field.size() > 40)
            continue;
        const std::string key = keyOf(field);
        for (const char* w : opening)
            if (startsWith(key, w))
                return BalanceKind::Opening;
        for (const char* w : closing)
            if (startsWith(key, w))
                return BalanceKind::Closing;
        for (const char* w : stated) {
            if (!startsWith(key, w))
                continue;
            // A plain word counts only if nothing follows it, or only digits, or a word for when.
            // A key such as "kontostandvom3103" matches; "balancedue" does not.
            const std::string rest = key.substr(std::string_view(w).size());
            bool ok = rest.empty() || std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
            for (const char* a : after)
                ok = ok || startsWith(rest, a);
            if (ok)
                return BalanceKind::Stated;
        }
    }
    return BalanceKind::None;
}

// Lines of sums and counts below the turnovers.
bool isSumLine(const Record& record)
{
    // A prefix of any short field suffices. ParseCsv asks this only for lines without a date.
    for (const std::string& field : record.fields) {
        if (field.size() > 40)
            continue;
        const std::string key = keyOf(field);
        if (startsWith(key, "summe") || startsWith(key, "total") || startsWith(key, "gesamt") ||
            startsWith(key, "anzahl") || startsWith(key, "umsatzsumme"))
            return true;
    }
    return false;
}

// A turnover the bank has not booked yet: its status says so, or its date is a placeholder.
bool isPending(const Record& record)
{
    // Unlike the balance test, every field is looked at, long ones too, and the whole key must
    // equal a status word.
    for (const std::string& field : record.fields) {
        const std::string key = keyOf(field);
        if (key == "offen" || key == "vorgemerkt" || key == "pending" || key == "ausstehend" ||
            key == "nichtgebucht" || key == "inbearbeitung" || key == "vorgemerkterumsatz")
            return true;
    }
    return false;
}

// The amount of one line as the mapping reads it: the amount columns, marks and inversion.
struct LineAmount
{
    bool any = false;     // some amount column holds text
    bool valid = false;   // and it reads as an amount
    bool markOk = true;   // the mark column holds one of the marks
    int64_t amount = 0;
    std::string currency;
};

// Each filled source adds to the amount. The Amount column keeps its own sign, Debit is forced
// negative and Credit positive, so Debit "12,50" gives -1250 and Credit "-3,00" gives +300.
// balanceColumnFallback is read only when no amount column held text.
LineAmount readLineAmount(const Record& record, const CsvImportSettings& s, int balanceColumnFallback)
{
    const auto& col = s.columnOfRole;
    const auto mark = static_cast<DecimalMark>(s.decimalMark);
    LineAmount out;
    bool bad = false;
    auto take = [&](const std::string& text, int sign) {
        if (text.empty())
            return;
        out.any = true;
        const CsvText::Amount a = readAmount(text, mark);
        // One unreadable filled field makes the whole line invalid through bad, even when another
        // column read cleanly.
        if (!a.valid) {
            bad = true;
            return;
        }
        out.valid = true;
        const int64_t magnitude = a.cents < 0 ? -a.cents : a.cents;
        out.amount += sign == 0 ? a.cents : sign * magnitude;
        if (out.currency.empty())
            out.currency = a.currency;
    };
    if (col[CsvRole::Amount] >= 0)
        take(fieldOf(record, col[CsvRole::Amount]), 0);
    if (col[CsvRole::Debit] >= 0)
        take(fieldOf(record, col[CsvRole::Debit]), -1);
    if (col[CsvRole::Credit] >= 0)
        take(fieldOf(record, col[CsvRole::Credit]), +1);
    if (col[CsvRole::MarkedAmount] >= 0) {
        std::string value = fieldOf(record, col[CsvRole::MarkedAmount]);
        if (!value.empty()) {
            // The mark words are cut out before the number is read. When both are found, debit
            // wins. Example: "100,00 H" with S/H reads as +10000.
            const bool debit = takeMarkWord(value, s.debitMark);
            const bool credit = takeMarkWord(value, s.creditMark);
            out.any = true;
            const CsvText::Amount a = readAmount(value, mark);
            if (a.valid) {
                out.valid = true;
                const int64_t magnitude = a.cents < 0 ? -a.cents : a.cents;
                out.amount += debit ? -magnitude : (credit ? magnitude : a.cents);
                if (out.currency.empty())
                    out.currency = a.currency;
                // With both marks configured, an amount carrying neither is flagged rather than
                // taken with its bare sign.
                if (!debit && !credit && !s.debitMark.empty() && !s.creditMark.empty())
                    out.markOk = false;
            } else {
                bad = true;
            }
        }
    }
    if (!out.any && balanceColumnFallback >= 0)
        take(fieldOf(record, balanceColumnFallback), 0);
    // Applied after all sources, so an earlier valid column cannot outweigh a bad one.
    if (bad)
        out.valid = false;
    // The mark column overrides any sign so far. An empty or unknown mark flags the line whenever
    // any mark is configured; with no marks configured the line stays accepted.
    if (out.valid && col[CsvRole::Mark] >= 0) {
        const std::string& value = fieldOf(record, col[CsvRole::Mark]);
        if (isMark(value, s.debitMark))
            out.amount = out.amount < 0 ? out.amount : -out.amount;
        else if (isMark(value, s.creditMark))
            out.amount = out.amount < 0 ? -out.amount : out.amount;
        else if (!s.debitMark.empty() || !s.creditMark.empty())
            out.markOk = false;
    }
    // Inversion comes last, after marks have set the sign.
    if (s.invertAmounts)
        out.amount = -out.amount;
    return out;
}

// A one-line excerpt for the list of left-out lines. Non-empty fields are joined with " | " and
// cut at 90 bytes, possibly inside a field, and line breaks and tabs become blanks.
std::string lineText(const Record& record)
{
    std::string out;
    for (const std::string& field : record.fields) {
        if (field.empty())
            continue;
        if (!out.empty())
            out += " | ";
        out += field;
        if (out.size() > 90) {
            out.resize(90);
            out += "...";
            break;
        }
    }
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return out;
}

// Cuts the texts of a turnover that would not fit a record. Answers whether it cut.
bool fitRecord(CBankingItem& item)
{
    // All texts of the item that can grow long; these are the ones cut.
    std::string* texts[] = {&item.m_purpose,         &item.m_counterName, &item.m_counterAccount,
                            &item.m_counterBankCode, &item.m_postingText, &item.m_currency,
                            &item.m_reference,       &item.m_note};
    size_t total = 0;
    for (const std::string* t : texts)
        total += t->size() + 1;
    // A cheap estimate first. Each text counts its size plus one and 256 bytes are kept in
    // reserve, and only a record near the limit is serialized to measure it.
    if (total + 256 < CVarBase::MaxRecordLength)
        return false;
    CVarBuffer buffer(true);
    item.Serialize(buffer);
    if (!buffer.overflowed() && buffer.length() <= CVarBase::MaxRecordLength)
        return false;
    // Each text longer than TextLimit is cut to it. The answer is true once the serialized record
    // was too long, whether or not any text exceeded the limit.
    for (std::string* t : texts)
        if (t->size() > TextLimit)
            t->resize(TextLimit);
    return true;
}

// The account holder among two name columns: a name on most lines.
std::string holderOf(const std::vector<std::pair<std::string, std::string>>& names)
{
    // A name standing as both payee and payer of one line counts once for that line.
    std::map<std::string, size_t> counts;
    for (const auto& [payee, payer] : names) {
        if (!payee.empty())
            ++counts[payee];
        if (!payer.empty() && payer != payee)
            ++counts[payer];
    }
    std::string best;
    size_t bestCount = 0;
    // The map iterates names in ascending order and only a strictly larger count replaces the
    // best, so a tie goes to the name that sorts first.
    for (const auto& [name, count] : counts)
        if (count > bestCount)
            best = name, bestCount = count;
    // The holder must appear on more than half the lines, and there must be at least two lines.
    // Example: 10 lines with "Max" on 6 gives 12 > 10; on 5, 10 > 10 fails and no holder is named.
    return bestCount * 2 > names.size() && names.size() >= 2 ? best : std::string();
}

void checkBalances(CsvParseResult& result, const std::vector<int64_t>& rowBalances, bool haveOpening,
                   int64_t opening, bool haveClosing, int64_t closing)
{
    CsvBalanceCheck& check = result.balanceCheck;
    // The sum of every read row's total(), used by both checks and by the warning texts.
    for (const CsvRow& row : result.rows)
        check.sum += row.item.total();
    // Stated opening and closing balances take precedence over a balance column. With only one of
    // them stated, the column check below is tried instead.
    if (haveOpening && haveClosing) {
        check.checked = true;
        check.opening = opening;
        check.closing = closing;
        check.agrees = opening + check.sum == closing;
        return;
    }
    // A balance column: each line's balance follows from its neighbour's and its amount, in
    // the file's order or the reverse.
    const size_t n = rowBalances.size();
    // The balances must pair one to one with the rows. Fewer than two rows leave the check unset.
    if (n < 2 || n != result.rows.size())
        return;
    auto total = [&](size_t i) { return result.rows[i].item.total(); };
    size_t ascendingWrong = n, descendingWrong = n;
    for (size_t i = 1; i < n && ascendingWrong == n; ++i)
        if (rowBalances[i] - rowBalances[i - 1] != total(i))
            ascendingWrong = i;
    // In reverse order each balance is the next one plus this line's total.
    for (size_t i = 0; i + 1 < n && descendingWrong == n; ++i)
        if (rowBalances[i] - rowBalances[i + 1] != total(i))
            descendingWrong = i;
    check.checked = true;
    // If both directions fit, descending is taken. If neither fits, the dates of the first and
    // last rows decide, and the first mismatch of that direction is reported.
    const bool descending = descendingWrong == n ? true
                            : ascendingWrong == n ? false
                                                  : result.rows.front().item.m_date > result.rows.back().item.m_date;
    if (descending) {
        // The opening balance is the balance before the oldest line. Example: oldest balance 100
        // with total -30 gives 130.
        check.opening = rowBalances[n - 1] - total(n - 1);
        check.closing = rowBalances[0];
    } else {
        check.opening = rowBalances[0] - total(0);
        check.closing = rowBalances[n - 1];
    }
    check.agrees = ascendingWrong == n || descendingWrong == n;
    if (!check.agrees)
        check.firstWrongLine = result.rows[descending ? descendingWrong : ascendingWrong].line;
}

} // namespace

// Pending lines are left out on purpose and count as neither read nor missed.
int CsvParseResult::dataLines() const
{
    int lines = static_cast<int>(rows.size());
    for (const CsvLeftOut& l : leftOut)
        lines += l.reason != CsvLeftOutReason::Pending;
    return lines;
}

bool CsvParseResult::readsNearlyAll() const
{
    const int lines = dataLines();
    const int read = static_cast<int>(rows.size());
    // At most a tenth of the data lines may be left out. Example: 20 lines with 18 read gives 20
    // <= 20; with 17 read, 30 > 20 fails.
    return read > 0 && (lines - read) * 10 <= lines;
}

CsvParseResult ParseCsv(const Decoded& file, const CsvImportSettings& s, const std::string& defaultCurrency)
{
    CsvParseResult result;
    // Without a separator no line can be split, so the result stays empty.
    if (s.separator.empty())
        return result;
    const auto& col = s.columnOfRole;
    const auto order = static_cast<DateOrder>(s.dateFormat);
    const auto mark = static_cast<DecimalMark>(s.decimalMark);
    // Only the first character of the separator setting is used.
    std::vector<Record> records = splitRecords(file.text, s.separator[0]);
    result.rows.reserve(records.size());
    // These point into records, which is not changed afterwards, so they stay valid until the end.
    const Record* lastData = nullptr;
    const Record* firstData = nullptr;
    bool haveOpening = false, haveClosing = false;
    int64_t opening = 0, closing = 0;
    std::vector<int64_t> rowBalances;
    // This starts true only when a balance column is mapped. One unreadable balance cell turns it
    // off, because the indices would no longer pair with the rows.
    bool balancesComplete = col[CsvRole::Balance] >= 0;
    // Filled in the same step as result.rows, so index i belongs to row i.
    std::vector<std::pair<std::string, std::string>> names; // payee and payer columns, per row
    const bool twoNames = s.payerColumn >= 0 && col[CsvRole::Name] >= 0;

    // A balance line's amount: from the mapped columns, else the first field that reads as one.
    auto balanceOf = [&](const Record& record, int64_t& value) {
        // The mapped amount columns come first, with the Balance column as a fallback only when
        // they are empty.
        const LineAmount a = readLineAmount(record, s, col[CsvRole::Balance]);
        if (a.valid) {
            value = a.amount;
            return true;
        }
        for (const std::string& field : record.fields) {
            const CsvText::Amount b = readAmount(field, mark);
            // Only a field with a comma or point is taken, so dates' day numbers or account digits
            // are not read as a balance.
            if (b.valid && !field.empty() && std::any_of(field.begin(), field.end(), [](char c) { return c == ',' || c == '.'; })) {
                value = s.invertAmounts ? -b.cents : b.cents;
                return true;
            }
        }
        return false;
    };
    auto noteBalance = [&](const Record& record, BalanceKind kind) {
        int64_t value = 0;
        // A later line of the same kind overwrites an earlier one. Lines of the Stated kind give
        // no value here.
        if (kind == BalanceKind::Opening && balanceOf(record, value))
            haveOpening = true, opening = value;
        else if (kind == BalanceKind::Closing && balanceOf(record, value))
            haveClosing = true, closing = value;
    };

    for (const Record& record : records) {
        // record.line counts from 1 and firstDataLine from 0. Lines above the data are not counted
        // as skipped.
        if (record.line - 1 < s.firstDataLine) {
            // Account details above the turnovers may state the balances of the period.
            noteBalance(record, balanceKindOf(record));
            continue;
        }
        // A line of two fields or fewer can still state a balance but never becomes a turnover.
        if (record.fields.size() <= 2) {
            noteBalance(record, balanceKindOf(record));
            ++result.skippedLines;
            continue;
        }
        // Balance lines are set apart before the date test, so a dated balance line never becomes
        // a turnover.
        if (const BalanceKind kind = balanceKindOf(record); kind != BalanceKind::None) {
            result.balanceLines.push_back(record.line);
            noteBalance(record, kind);
            continue;
        }
        Date date;
        const bool hasDate = readDate(fieldOf(record, col[CsvRole::Date]), order, date);
        const LineAmount a = readLineAmount(record, s, -1);
        // A status word alone, without a date or an amount, is not enough to list the line as
        // pending.
        if (isPending(record) && (a.valid || hasDate)) {
            result.leftOut.push_back({record.line, CsvLeftOutReason::Pending, lineText(record)});
            continue;
        }
        // A dateless line with no amount text, or a sum line, is dropped silently. A dateless line
        // with an amount is reported instead.
        if (!hasDate && (!a.any || isSumLine(record))) {
            ++result.skippedLines;
            continue;
        }
        if (!hasDate) {
            result.leftOut.push_back({record.line, CsvLeftOutReason::NoDate, lineText(record)});
            continue;
        }
        // The checks run in this order, so each left-out line carries one reason: date, then
        // amount, then mark, then size.
        if (!a.valid) {
            result.leftOut.push_back({record.line, CsvLeftOutReason::NoAmount, lineText(record)});
            continue;
        }
        if (!a.markOk) {
            result.leftOut.push_back({record.line, CsvLeftOutReason::UnknownMark, lineText(record)});
            continue;
        }
        int64_t fee = 0;
        if (col[CsvRole::Fee] >= 0) {
            const CsvText::Amount f = readAmount(fieldOf(record, col[CsvRole::Fee]), mark);
            // An unreadable fee counts as zero instead of leaving the line out. Marks do not
            // change the fee, but inversion does.
            if (f.valid)
                fee = s.invertAmounts ? -f.cents : f.cents;
        }
        // Both parts fit 32 bits here, so their sum cannot overflow int64; only the booked total's
        // range is tested.
        if (!fitsBook(a.amount) || !fitsBook(fee) || !fitsBook(a.amount + fee)) {
            result.tooLargeLines.push_back(record.line);
            result.leftOut.push_back({record.line, CsvLeftOutReason::TooLarge, lineText(record)});
            continue;
        }
        CBankingItem item;
        item.m_kind = BankKind::Csv;
        item.m_date = date;
        item.m_amount = static_cast<int32_t>(a.amount);
        item.m_fee = static_cast<int32_t>(fee);
        // The currency precedence is: fixed currency, then the currency column, then a code inside
        // the amount text, then the caller's default.
        if (s.fixedCurrencyFlag && !s.fixedCurrency.empty())
            item.m_currency = s.fixedCurrency;
        else if (col[CsvRole::Currency] >= 0 && !fieldOf(record, col[CsvRole::Currency]).empty())
            item.m_currency = toUpperCp1252(fieldOf(record, col[CsvRole::Currency]));
        else if (!a.currency.empty())
            item.m_currency = toUpperCp1252(a.currency);
        else
            item.m_currency = defaultCurrency;
        item.m_purpose = CleanBankText(fieldOf(record, col[CsvRole::Purpose]));
        item.m_counterName = CleanBankText(fieldOf(record, col[CsvRole::Name]));
        if (twoNames)
            names.push_back({item.m_counterName, CleanBankText(fieldOf(record, s.payerColumn))});
        item.m_counterAccount = fieldOf(record, col[CsvRole::Account]);
        item.m_counterBankCode = fieldOf(record, col[CsvRole::BankCode]);
        item.m_postingText = CleanBankText(fieldOf(record, col[CsvRole::PostingText]));
        if (balancesComplete) {
            const CsvText::Amount b = readAmount(fieldOf(record, col[CsvRole::Balance]), mark);
            if (b.valid)
                rowBalances.push_back(s.invertAmounts ? -b.cents : b.cents);
            else
                balancesComplete = false;
        }
        result.rows.push_back({std::move(item), record.line, false});
        lastData = &record;
        if (!firstData)
            firstData = &record;
    }

    // Of a payee and a payer column, the counterparty is the one that is not the account
    // holder; where neither is, the payee of a debit and the payer of a credit.
    if (twoNames) {
        // Decided only after all rows are read, since the holder is the name found on most lines.
        const std::string holder = holderOf(names);
        for (size_t i = 0; i < result.rows.size(); ++i) {
            const auto& [payee, payer] = names[i];
            CBankingItem& item = result.rows[i].item;
            std::string name;
            // Example: with holder "Max", payee "Max" and payer "Shop" give "Shop". With no
            // holder, a debit takes the payee and a credit the payer.
            if (!holder.empty() && payee == holder)
                name = payer;
            else if (!holder.empty() && payer == holder)
                name = payee;
            else
                name = item.m_amount < 0 ? payee : payer;
            // If the chosen name is empty, whichever of the two is filled is used.
            item.m_counterName = name.empty() ? (payee.empty() ? payer : payee) : name;
        }
    }
    for (CsvRow& row : result.rows) {
        // Run after the counterparty is settled, since the counter name is one of the texts
        // measured.
        row.shortened = fitRecord(row.item);
        result.shortenedRows += row.shortened;
    }

    // A partial balance column is dropped whole. checkBalances then falls back to stated balances
    // or leaves the check unset.
    if (!balancesComplete)
        rowBalances.clear();
    checkBalances(result, rowBalances, haveOpening, opening, haveClosing, closing);

    if (col[CsvRole::Balance] >= 0 && !result.rows.empty()) {
        // balancePosition 1 takes the balance of the last data line; any other value takes the
        // first.
        const Record* source = s.balancePosition == 1 ? lastData : firstData;
        if (source) {
            const CsvText::Amount a = readAmount(fieldOf(*source, col[CsvRole::Balance]), mark);
            // A Balance column that is mapped but unreadable yields no balance; the closing line
            // below is used only when no Balance column is mapped.
            if (a.valid && fitsBook(a.cents)) {
                result.hasBalance = true;
                result.balance = s.invertAmounts ? -a.cents : a.cents;
                result.balanceCurrency =
                    s.balancePosition == 1 ? result.rows.back().item.m_currency : result.rows.front().item.m_currency;
            }
        }
    } else if (haveClosing && fitsBook(closing) && !result.rows.empty()) {
        result.hasBalance = true;
        result.balance = closing;
        result.balanceCurrency = result.rows.back().item.m_currency;
    }
    return result;
}

std::string LeftOutReasonText(CsvLeftOutReason reason)
{
    // The reason's enum value is added to 99210 to pick its text.
    return LoadText(99210 + static_cast<int>(reason));
}

std::string LeftOutListText(const std::vector<CsvLeftOut>& leftOut, size_t maxLines)
{
    std::string out;
    // At most maxLines entries, joined with <br>, with the line text escaped for markup. Example:
    // 12 entries with maxLines 10 show 10 lines, then one line filled with "2".
    for (size_t i = 0; i < leftOut.size() && i < maxLines; ++i) {
        if (i)
            out += "<br>";
        out += FillText(99215, {std::to_string(leftOut[i].line), LeftOutReasonText(leftOut[i].reason),
                                PlainInMarkup(leftOut[i].text)});
    }
    if (leftOut.size() > maxLines)
        out += "<br>" + FillText(99216, {std::to_string(leftOut.size() - maxLines)});
    return out;
}

std::string MappingDoubtText(const CsvParseResult& parsed)
{
    if (parsed.readsNearlyAll())
        return {};
    // Filled with the rows read and the data lines, so the user sees how much the mapping missed.
    return FillText(99220, {std::to_string(parsed.rows.size()), std::to_string(parsed.dataLines())});
}

std::string BalanceWarningText(const CsvBalanceCheck& check)
{
    if (!check.checked || check.agrees)
        return {};
    auto money = [](int64_t cents) { return FormatAmount(cents); };
    // A positive firstWrongLine comes from the balance-column check, and only the first wrong line
    // is named.
    if (check.firstWrongLine > 0)
        return FillText(99224, {std::to_string(check.firstWrongLine)});
    // For stated balances: opening, closing and sum, then the closing they would imply.
    return FillText(99223, {money(check.opening), money(check.closing), money(check.sum),
                            money(check.opening + check.sum)});
}

std::string BalanceStatusText(const CsvBalanceCheck& check)
{
    if (!check.checked)
        return {};
    if (check.agrees)
        return FillText(99231, {FormatAmount(check.opening), FormatAmount(check.sum), FormatAmount(check.closing)});
    if (check.firstWrongLine > 0)
        return FillText(99235, {std::to_string(check.firstWrongLine)});
    return FillText(99234, {FormatAmount(check.opening), FormatAmount(check.sum),
                            FormatAmount(check.opening + check.sum), FormatAmount(check.closing)});
}
