#include "banking/csvimport/CsvImport.h"

#include "banking/BankingText.h"
#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/IniFile.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

using namespace CsvText;

namespace CsvRole {
std::string name(int role)
{
    return LoadText(29900 + role);
}
} // namespace CsvRole

namespace {

constexpr char ProfileFile[] = "csvprofile.ini";
constexpr unsigned InfoStyle = MessageStyle::Ok | MessageStyle::IconInformation;
constexpr unsigned WarningStyle = MessageStyle::Ok | MessageStyle::IconWarning;

bool fitsBook(int64_t cents)
{
    return cents >= INT32_MIN && cents <= INT32_MAX;
}

const std::string& fieldOf(const Record& record, int column)
{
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
    return v == m || (v.size() > m.size() && v.compare(0, m.size(), m) == 0);
}

// Finds mark as a word of its own in value (lowered), removes it and answers whether it was there.
bool takeMarkWord(std::string& value, const std::string& mark)
{
    if (mark.empty())
        return false;
    const std::string lower = toLowerCp1252(value);
    const std::string m = toLowerCp1252(mark);
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0xC0; };
    for (size_t at = lower.find(m); at != std::string::npos; at = lower.find(m, at + 1)) {
        const bool startOk = at == 0 || !isLetter(lower[at - 1]);
        const bool endOk = at + m.size() >= lower.size() || !isLetter(lower[at + m.size()]);
        if (startOk && endOk) {
            value.erase(at, m.size());
            return true;
        }
    }
    return false;
}

struct DupKey
{
    uint32_t date;
    int32_t amount;
    bool operator==(const DupKey&) const = default;
};
struct DupKeyHash
{
    size_t operator()(const DupKey& k) const
    {
        return std::hash<uint64_t>()((uint64_t(k.date) << 32) ^ uint32_t(k.amount));
    }
};

bool sameTexts(const CBankingItem& a, const CBankingItem& b)
{
    return a.m_currency == b.m_currency && a.m_purpose == b.m_purpose && a.m_counterName == b.m_counterName &&
           a.m_postingText == b.m_postingText && a.m_counterBankCode == b.m_counterBankCode &&
           a.m_counterAccount == b.m_counterAccount;
}

std::string separatorName(const std::string& separator)
{
    return separator == "\t" ? "TAB" : separator;
}

std::string separatorFromName(const std::string& name)
{
    return name == "TAB" || name.empty() ? "\t" : name.substr(0, 1);
}

} // namespace

int MissingMappingMessage(const CsvImportSettings& s)
{
    const auto& c = s.columnOfRole;
    const bool amount =
        c[CsvRole::Amount] >= 0 || c[CsvRole::Debit] >= 0 || c[CsvRole::Credit] >= 0 || c[CsvRole::MarkedAmount] >= 0;
    if (!amount || c[CsvRole::Date] < 0 || (c[CsvRole::Name] < 0 && c[CsvRole::Purpose] < 0))
        return 29109;
    if ((c[CsvRole::Mark] >= 0 || c[CsvRole::MarkedAmount] >= 0) && s.debitMark.empty() && s.creditMark.empty())
        return 29110;
    return 0;
}

CsvParseResult ParseCsv(const Decoded& file, const CsvImportSettings& s, const std::string& defaultCurrency)
{
    CsvParseResult result;
    if (s.separator.empty())
        return result;
    const auto& col = s.columnOfRole;
    const auto order = static_cast<DateOrder>(s.dateFormat);
    const auto mark = static_cast<DecimalMark>(s.decimalMark);
    std::vector<Record> records = splitRecords(file.text, s.separator[0]);
    result.rows.reserve(records.size());
    const Record* lastData = nullptr;
    for (const Record& record : records) {
        if (record.line - 1 < s.firstDataLine)
            continue;
        if (record.fields.size() <= 2) {
            ++result.skippedLines;
            continue;
        }
        Date date;
        if (!readDate(fieldOf(record, col[CsvRole::Date]), order, date)) {
            ++result.skippedLines;
            continue;
        }
        CBankingItem item;
        item.m_kind = BankKind::Csv;
        item.m_date = date;
        std::string currencyWord;
        bool hasAmount = false;
        int64_t amount = 0;
        auto take = [&](int role, int sign) {
            const Amount a = readAmount(fieldOf(record, col[role]), mark);
            if (!a.valid)
                return;
            hasAmount = true;
            amount += sign == 0 ? a.cents : sign * (a.cents < 0 ? -a.cents : a.cents);
            if (currencyWord.empty())
                currencyWord = a.currency;
        };
        if (col[CsvRole::Amount] >= 0)
            take(CsvRole::Amount, 0);
        if (col[CsvRole::Debit] >= 0)
            take(CsvRole::Debit, -1);
        if (col[CsvRole::Credit] >= 0)
            take(CsvRole::Credit, +1);
        if (col[CsvRole::MarkedAmount] >= 0) {
            std::string value = fieldOf(record, col[CsvRole::MarkedAmount]);
            const bool debit = takeMarkWord(value, s.debitMark);
            takeMarkWord(value, s.creditMark);
            const Amount a = readAmount(value, mark);
            if (a.valid) {
                hasAmount = true;
                const int64_t magnitude = a.cents < 0 ? -a.cents : a.cents;
                amount += debit ? -magnitude : (s.creditMark.empty() ? a.cents : magnitude);
                if (currencyWord.empty())
                    currencyWord = a.currency;
            }
        }
        if (col[CsvRole::Mark] >= 0) {
            const std::string& value = fieldOf(record, col[CsvRole::Mark]);
            if (isMark(value, s.debitMark))
                amount = amount < 0 ? amount : -amount;
            else if (isMark(value, s.creditMark))
                amount = amount < 0 ? -amount : amount;
        }
        if (!hasAmount) {
            ++result.skippedLines;
            continue;
        }
        int64_t fee = 0;
        if (col[CsvRole::Fee] >= 0) {
            const Amount a = readAmount(fieldOf(record, col[CsvRole::Fee]), mark);
            if (a.valid)
                fee = a.cents;
        }
        if (!fitsBook(amount) || !fitsBook(fee) || !fitsBook(amount + fee)) {
            result.tooLargeLines.push_back(record.line);
            continue;
        }
        item.m_amount = static_cast<int32_t>(amount);
        item.m_fee = static_cast<int32_t>(fee);
        if (s.fixedCurrencyFlag && !s.fixedCurrency.empty())
            item.m_currency = s.fixedCurrency;
        else if (col[CsvRole::Currency] >= 0 && !fieldOf(record, col[CsvRole::Currency]).empty())
            item.m_currency = toUpperCp1252(fieldOf(record, col[CsvRole::Currency]));
        else if (!currencyWord.empty())
            item.m_currency = toUpperCp1252(currencyWord);
        else
            item.m_currency = defaultCurrency;
        item.m_purpose = CleanBankText(fieldOf(record, col[CsvRole::Purpose]));
        item.m_counterName = CleanBankText(fieldOf(record, col[CsvRole::Name]));
        item.m_counterAccount = fieldOf(record, col[CsvRole::Account]);
        item.m_counterBankCode = fieldOf(record, col[CsvRole::BankCode]);
        item.m_postingText = CleanBankText(fieldOf(record, col[CsvRole::PostingText]));
        result.rows.push_back({std::move(item), record.line});
        lastData = &record;
    }
    if (col[CsvRole::Balance] >= 0 && !result.rows.empty()) {
        const Record* source = nullptr;
        if (s.balancePosition == 1) {
            source = lastData;
        } else {
            for (const Record& record : records)
                if (record.line == result.rows.front().line)
                    source = &record;
        }
        if (source) {
            const Amount a = readAmount(fieldOf(*source, col[CsvRole::Balance]), mark);
            if (a.valid && fitsBook(a.cents)) {
                result.hasBalance = true;
                result.balance = a.cents;
                result.balanceCurrency =
                    s.balancePosition == 1 ? result.rows.back().item.m_currency : result.rows.front().item.m_currency;
            }
        }
    }
    return result;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path;
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = path;
        return false;
    }
    bytes = buffer.str();
    return true;
}

FileImportResult ImportCandidates(CBankingKonto& account, std::vector<CBankingItem> candidates)
{
    FileImportResult result;
    result.ok = true;
    if (candidates.empty()) {
        result.messageId = 29121;
        result.message = LoadText(29121);
        return result;
    }
    Date first = candidates.front().m_date;
    Date last = first;
    std::unordered_multimap<DupKey, size_t, DupKeyHash> byKey;
    byKey.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        const CBankingItem& c = candidates[i];
        first = std::min(first, c.m_date);
        last = std::max(last, c.m_date);
        byKey.emplace(DupKey{c.m_date.toDisk(), c.m_amount}, i);
    }

    // One batch for the whole import: the file stays open and locked instead of once per record.
    UndoStep step(99636);
    StoreBatch batch;
    std::vector<bool> dropped(candidates.size(), false);
    // The stored turnovers are taken as the iteration gives them, not copied aside first (a
    // big account holds hundreds of thousands). A rewrite that has to move a record can
    // bring it up again further on: each id counts once.
    std::unordered_set<uint32_t> seen;
    CBankingItem item;
    while (item.Next()) {
        if (item.m_kind != account.m_kind || item.m_bankAccount != account.m_id || !seen.insert(item.m_id).second)
            continue;
        if (item.m_new) {
            item.m_new = 0;
            item.Write();
        }
        if (item.m_date < first || item.m_date > last)
            continue;
        // The multimap hands out equal keys in no fixed order; the first in file order goes.
        size_t best = SIZE_MAX;
        auto [from, to] = byKey.equal_range(DupKey{item.m_date.toDisk(), item.m_amount});
        for (auto it = from; it != to; ++it)
            if (!dropped[it->second] && it->second < best && sameTexts(item, candidates[it->second]))
                best = it->second;
        if (best != SIZE_MAX)
            dropped[best] = true;
    }

    // The added turnovers move to the front of the candidates, which then become the result.
    size_t added = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (dropped[i])
            continue;
        CBankingItem& candidate = candidates[i];
        candidate.m_kind = account.m_kind;
        candidate.m_bankAccount = account.m_id;
        candidate.m_new = 1;
        if (!candidate.Add())
            break; // the store has told the user; what is missing comes with the next import
        account.addCurrency(candidate.m_currency);
        if (added != i)
            candidates[added] = std::move(candidate);
        ++added;
    }
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(added), candidates.end());
    result.added = std::move(candidates);
    account.m_fetchFrom = last;
    account.Write();
    const size_t n = result.added.size();
    result.messageId = n == 0 ? 29122 : n == 1 ? 29123 : 29124;
    result.message = FillText(result.messageId, {std::to_string(n)});
    return result;
}

FileImportResult ImportCsvFile(CBankingKonto& account, const std::string& path, const CsvImportSettings& settings,
                               bool quiet)
{
    FileImportResult result;
    std::string bytes, error;
    if (!ReadFileBytes(path, bytes, error)) {
        result.messageId = 29120;
        result.message = FillText(29120, {PlainInMarkup(utf8ToCp1252(path))});
        if (!quiet)
            ShowMessage(result.message, WarningStyle);
        return result;
    }
    if (const int missing = MissingMappingMessage(settings)) {
        result.messageId = missing;
        result.message = LoadText(missing);
        if (!quiet)
            ShowMessage(result.message, WarningStyle);
        return result;
    }
    const Decoded file = decode(bytes, settings.encoding);
    CsvParseResult parsed = ParseCsv(file, settings, "EUR");
    result.tooLargeLines = parsed.tooLargeLines;
    if (!parsed.tooLargeLines.empty() && !quiet)
        ShowMessage(TooLargeLinesText(parsed.tooLargeLines), WarningStyle);
    account.m_csv.importPath = path;
    if (parsed.hasBalance) {
        account.m_balanceCurrencies = {parsed.balanceCurrency};
        account.m_balances = {static_cast<int32_t>(parsed.balance)};
        account.addCurrency(parsed.balanceCurrency);
    }
    std::vector<CBankingItem> candidates;
    candidates.reserve(parsed.rows.size());
    for (CsvRow& row : parsed.rows)
        candidates.push_back(std::move(row.item));
    FileImportResult imported = ImportCandidates(account, std::move(candidates));
    imported.tooLargeLines = std::move(result.tooLargeLines);
    if (!quiet)
        ShowMessage(imported.message, InfoStyle);
    return imported;
}

std::string TooLargeLinesText(const std::vector<int>& lines)
{
    std::string list;
    for (size_t i = 0; i < lines.size() && i < 10; ++i)
        list += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > 10)
        list += ", ...";
    return FillText(91500, {std::to_string(lines.size()), list});
}

std::string DescribeMapping(const CsvImportSettings& s)
{
    static const char* const roles[] = {"date",    "amount",    "debit",        "credit",  "marked-amount",
                                        "fee",     "currency",  "mark",         "purpose", "name",
                                        "account", "bank-code", "posting-text", "balance"};
    static const char* const orders[] = {"d.m.y", "y-m-d", "m/d/y"};
    static const char* const marks[] = {"auto", "comma", "point", "cents"};
    std::string out = "separator=" + separatorName(s.separator);
    out += " encoding=" + std::string(s.encoding == 1 ? "utf-8" : "windows-1252");
    out += " first-line=" + std::to_string(s.firstDataLine + 1);
    out += " dates=" + std::string(orders[std::clamp(s.dateFormat, 0, 2)]);
    out += " decimal=" + std::string(marks[std::clamp(s.decimalMark, 0, 3)]);
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role)
        if (s.columnOfRole[role] >= 0)
            out += " " + std::string(roles[role]) + "=" + std::to_string(s.columnOfRole[role] + 1);
    if (!s.debitMark.empty() || !s.creditMark.empty())
        out += " marks=" + s.debitMark + "/" + s.creditMark;
    if (s.columnOfRole[CsvRole::Balance] >= 0)
        out += std::string(" balance-at=") + (s.balancePosition == 1 ? "end" : "start");
    return out;
}

bool SaveCsvProfile(const std::string& name, const CsvImportSettings& s, const std::string& headerText)
{
    if (name.empty())
        return false;
    IniFile ini(GetDataPath(ProfileFile));
    bool ok = ini.deleteSection(name);
    ok = ini.WriteProfileString(name, "Trennzeichen", separatorName(s.separator)) && ok;
    ok = ini.WriteProfileInt(name, "ErsteZeile", s.firstDataLine) && ok;
    ok = ini.WriteProfileInt(name, "Spalten", s.columns) && ok;
    ok = ini.WriteProfileInt(name, "Kodierung", s.encoding) && ok;
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role)
        ok = ini.WriteProfileInt(name, "Spalte" + std::to_string(role), s.columnOfRole[role]) && ok;
    ok = ini.WriteProfileInt(name, "Datumsformat", s.dateFormat) && ok;
    ok = ini.WriteProfileInt(name, "Dezimal", s.decimalMark) && ok;
    ok = ini.WriteProfileInt(name, "WaehrungFest", s.fixedCurrencyFlag) && ok;
    ok = ini.WriteProfileString(name, "Waehrung", s.fixedCurrency) && ok;
    ok = ini.WriteProfileInt(name, "SaldoPosition", s.balancePosition) && ok;
    ok = ini.WriteProfileString(name, "SollKennzeichen", s.debitMark) && ok;
    ok = ini.WriteProfileString(name, "HabenKennzeichen", s.creditMark) && ok;
    ok = ini.WriteProfileString(name, "Kopf", headerText) && ok;
    return ok;
}

bool LoadCsvProfile(const std::string& name, CsvImportSettings& s)
{
    IniFile ini(GetDataPath(ProfileFile));
    if (name.empty() || !ini.hasKey(name, "Trennzeichen"))
        return false;
    CsvImportSettings loaded;
    loaded.separator = separatorFromName(ini.GetProfileString(name, "Trennzeichen"));
    loaded.firstDataLine = std::max(0, ini.GetProfileInt(name, "ErsteZeile", 0));
    loaded.columns = ini.GetProfileInt(name, "Spalten", 0);
    loaded.encoding = ini.GetProfileInt(name, "Kodierung", 0) == 1 ? 1 : 0;
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role)
        loaded.columnOfRole[role] = std::max(-1, ini.GetProfileInt(name, "Spalte" + std::to_string(role), -1));
    loaded.dateFormat = std::clamp(ini.GetProfileInt(name, "Datumsformat", 0), 0, 2);
    loaded.decimalMark = std::clamp(ini.GetProfileInt(name, "Dezimal", 0), 0, 3);
    loaded.fixedCurrencyFlag = ini.GetProfileInt(name, "WaehrungFest", 0) ? 1 : 0;
    loaded.fixedCurrency = ini.GetProfileString(name, "Waehrung");
    loaded.balancePosition = ini.GetProfileInt(name, "SaldoPosition", 0) == 1 ? 1 : 0;
    loaded.debitMark = ini.GetProfileString(name, "SollKennzeichen");
    loaded.creditMark = ini.GetProfileString(name, "HabenKennzeichen");
    loaded.importPath = s.importPath;
    loaded.sampleName = s.sampleName;
    s = loaded;
    return true;
}

std::string FindCsvProfileByHeader(const std::string& headerText)
{
    if (headerText.empty())
        return {};
    IniFile ini(GetDataPath(ProfileFile));
    for (const std::string& section : ini.sections())
        if (ini.GetProfileString(section, "Kopf") == headerText)
            return section;
    return {};
}

std::string HeaderKey(const std::vector<std::string>& names)
{
    std::string key;
    for (size_t i = 0; i < names.size(); ++i)
        key += (i ? "|" : "") + names[i];
    return key;
}

CsvRecognition ProposeCsvMapping(const Decoded& file, std::string* profileName)
{
    CsvRecognition recognition = RecognizeCsv(file);
    if (recognition.headerLine < 0)
        return recognition;
    const std::string name = FindCsvProfileByHeader(HeaderKey(recognition.headerNames));
    if (!name.empty() && LoadCsvProfile(name, recognition.settings)) {
        recognition.messageId = MissingMappingMessage(recognition.settings);
        recognition.found = recognition.messageId == 0;
        if (profileName)
            *profileName = name;
    }
    return recognition;
}

std::vector<std::string> CsvProfileNames()
{
    IniFile ini(GetDataPath(ProfileFile));
    return ini.sections();
}
