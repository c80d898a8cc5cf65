/*
 * Lets a bank account take its turnovers from a CSV export: it checks that a column mapping is
 * complete, reads the file whole within a size limit, parses it with the mapping and asks the
 * user's consent before writing. ImportCsvFile then stores any balance on the account and passes
 * the rows to ImportCandidates. ImportCandidates walks the stored turnovers once in a single store
 * batch, clears their new flag, cancels candidates they duplicate and adds the rest. Mappings are
 * kept as named sections of an ini file, found again by the file's joined column names.
 */
#include "banking/csvimport/CsvImport.h"

#include "banking/BankingText.h"
#include "base/Cp1252.h"
#include "base/FileLimits.h"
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
    // Role 13 (Balance), for example, names itself with string 29913.
    return LoadText(29900 + role);
}
} // namespace CsvRole

namespace {

constexpr char ProfileFile[] = "csvprofile.ini";
constexpr unsigned InfoStyle = MessageStyle::Ok | MessageStyle::IconInformation;
constexpr unsigned WarningStyle = MessageStyle::Ok | MessageStyle::IconWarning;

// The match key for duplicates: the date in its disk form and the amount in cents; the remaining
// fields are compared by sameTexts.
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
        // The amount is cast to uint32_t before widening, so a negative amount such as -500 fills
        // only the low 32 bits and never sign-extends into the date half.
        return std::hash<uint64_t>()((uint64_t(k.date) << 32) ^ uint32_t(k.amount));
    }
};

// Kind and bank account are not compared here because ImportCandidates only looks at stored
// turnovers of the importing account.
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

// An empty name also means tab, and a longer name keeps only its first character: ";;" reads back
// as ";".
std::string separatorFromName(const std::string& name)
{
    return name == "TAB" || name.empty() ? "\t" : name.substr(0, 1);
}

} // namespace

// The 29109 test comes first, so a mapping with no amount column that also has marks and no mark
// texts reports 29109. For 29110, one of the two mark texts is enough.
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

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error)
{
    // Bounded: a bank file is never this large, and an endless one must not take all memory.
    if (FileLimits::ReadWholeFile(path, FileLimits::ImportFile, bytes, error) == FileLimits::ReadResult::Ok)
        return true;
    // When the limit's message does not mention the path, the message is replaced by the bare
    // path.
    if (error.find(path) == std::string::npos)
        error = path;
    return false;
}

FileImportResult ImportCandidates(CBankingKonto& account, std::vector<CBankingItem> candidates)
{
    FileImportResult result;
    if (candidates.empty()) {
        // A file that yields no turnover at all is not a successful import of nothing.
        result.messageId = 29121;
        result.message = LoadText(29121);
        return result;
    }
    // From here on the import counts as done unless a write fails; the loop below also fixes the
    // candidates' date range and indexes them by key.
    result.ok = true;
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
    // Every stored turnover of every account is visited; the seen set keeps a record that a
    // rewrite moved from being handled twice.
    while (item.Next()) {
        if (item.m_kind != account.m_kind || item.m_bankAccount != account.m_id || !seen.insert(item.m_id).second)
            continue;
        // The new flag is cleared before the date test, so stored turnovers outside the file's
        // range lose it as well.
        if (item.m_new) {
            item.m_new = 0;
            item.Write();
        }
        // Only stored turnovers between the earliest and latest candidate date can match a
        // candidate.
        if (item.m_date < first || item.m_date > last)
            continue;
        // The multimap hands out equal keys in no fixed order; the first in file order goes.
        size_t best = SIZE_MAX;
        // Each stored turnover cancels at most one candidate. With two identical candidates at
        // indexes 3 and 7 and one identical stored turnover, index 3 is dropped and index 7 is
        // added.
        auto [from, to] = byKey.equal_range(DupKey{item.m_date.toDisk(), item.m_amount});
        for (auto it = from; it != to; ++it)
            if (!dropped[it->second] && it->second < best && sameTexts(item, candidates[it->second]))
                best = it->second;
        if (best != SIZE_MAX)
            dropped[best] = true;
    }

    // The added turnovers move to the front of the candidates, which then become the result.
    size_t added = 0;
    // The number meant to be added, which the failure message sets beside what was written.
    size_t wanted = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
        wanted += !dropped[i];
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (dropped[i])
            continue;
        CBankingItem& candidate = candidates[i];
        candidate.m_kind = account.m_kind;
        candidate.m_bankAccount = account.m_id;
        candidate.m_new = 1;
        // After a refused Add, the loop stops and the erase below removes the refused candidate
        // and all later ones, so result.added holds only what was written.
        if (!candidate.Add()) {
            // The store has told the user why. What is missing comes with the next import of
            // the file (the duplicate test skips what is there), so the fetch-from date stays.
            result.ok = false;
            result.writeFailed = true;
            break;
        }
        account.addCurrency(candidate.m_currency);
        // Compacts in place: written candidates move down over dropped ones, keeping file order.
        if (added != i)
            candidates[added] = std::move(candidate);
        ++added;
    }
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(added), candidates.end());
    result.added = std::move(candidates);
    // The fetch-from date moves to the last file date only when every wanted turnover was written.
    if (!result.writeFailed)
        account.m_fetchFrom = last;
    // The account is written even after a failed Add, so the currencies and balance of what was
    // written are kept.
    if (!account.Write()) {
        result.ok = false;
        result.writeFailed = true;
    }
    const size_t n = result.added.size();
    if (result.writeFailed) {
        result.messageId = 99227;
        result.message = FillText(99227, {std::to_string(n), std::to_string(wanted)});
        return result;
    }
    // 29122 when every candidate was already stored, 29123 for one, 29124 for more.
    result.messageId = n == 0 ? 29122 : n == 1 ? 29123 : 29124;
    result.message = FillText(result.messageId, {std::to_string(n)});
    return result;
}

FileImportResult ImportCsvFile(CBankingKonto& account, const std::string& path, const CsvImportSettings& settings,
                               bool quiet)
{
    CsvImportOptions options;
    options.quiet = quiet;
    // When not quiet, both consents stay Ask, so the user is asked.
    if (quiet) {
        options.leaveOut = CsvConsent::Yes;
        options.balanceMismatch = CsvConsent::Yes;
    }
    return ImportCsvFile(account, path, settings, options);
}

namespace {

bool consented(CsvConsent consent, const CsvImportOptions& options, const std::string& question)
{
    // With Ask and quiet, nothing is shown and the result is false, so the import is refused. The
    // question's default button is the second one.
    if (consent == CsvConsent::Ask && !options.quiet)
        return ShowMessage(question, MessageStyle::YesNo | MessageStyle::IconQuestion | MessageStyle::DefaultButton2) ==
               MessageResult::Yes;
    return consent == CsvConsent::Yes;
}

} // namespace

// The single-line form (99253) leaves out the count. At most 12 lines are listed, and the last
// value is the number of turnovers that would be imported.
std::string LeaveOutQuestionText(const CsvParseResult& parsed)
{
    // Pending turnovers come with a later file; the question is about lines that could not be read.
    std::vector<CsvLeftOut> listed;
    for (const CsvLeftOut& l : parsed.leftOut)
        if (l.reason != CsvLeftOutReason::Pending)
            listed.push_back(l);
    if (listed.size() == 1)
        return FillText(99253, {LeftOutListText(listed, 12), std::to_string(parsed.rows.size())});
    return FillText(99222, {std::to_string(listed.size()), LeftOutListText(listed, 12),
                            std::to_string(parsed.rows.size())});
}

FileImportResult ImportCsvFile(CBankingKonto& account, const std::string& path, const CsvImportSettings& settings,
                               const CsvImportOptions& options)
{
    FileImportResult result;
    // Returns a copy of result, which by then may already carry the parse details copied below.
    auto refuse = [&](int id, std::string message) {
        result.messageId = id;
        result.message = std::move(message);
        if (!options.quiet)
            ShowMessage(result.message, WarningStyle);
        return result;
    };
    std::string bytes, error;
    if (!ReadFileBytes(path, bytes, error))
        return refuse(29120, FillText(29120, {PlainInMarkup(utf8ToCp1252(path))}));
    if (const int missing = MissingMappingMessage(settings))
        return refuse(missing, LoadText(missing));
    const Decoded file = decode(bytes, settings.encoding);
    // "EUR" is the currency for rows whose mapping gives none.
    CsvParseResult parsed = ParseCsv(file, settings, "EUR");
    result.tooLargeLines = parsed.tooLargeLines;
    result.leftOut = parsed.leftOut;
    result.shortenedRows = parsed.shortenedRows;
    if (parsed.rows.empty()) {
        FileImportResult none = refuse(29121, LoadText(29121));
        return none;
    }
    // Everything the user has to agree to is asked before anything is written.
    const bool unreadLines = parsed.dataLines() > static_cast<int>(parsed.rows.size());
    if (unreadLines && !consented(options.leaveOut, options, LeaveOutQuestionText(parsed)))
        return refuse(99225, LoadText(99225));
    const std::string balance = BalanceWarningText(parsed.balanceCheck);
    // The balance question is asked only when the file states balances that disagree; a refusal
    // carries the warning text itself under id 99225.
    if (!balance.empty() &&
        !consented(options.balanceMismatch, options, balance + LoadText(99226)))
        return refuse(99225, balance);

    // These changes are only made in memory; ImportCandidates writes the account record. A stated
    // balance replaces all earlier balances with this one currency.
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
    // ImportCandidates knows nothing of parsing, so the file's line details are moved into its
    // result.
    imported.tooLargeLines = std::move(result.tooLargeLines);
    imported.leftOut = std::move(result.leftOut);
    imported.shortenedRows = result.shortenedRows;
    if (!options.quiet)
        ShowMessage(imported.message, imported.ok ? InfoStyle : WarningStyle);
    return imported;
}

// Names at most ten lines. With 12 lines the list is the first ten followed by ", ...", and the
// count says 12.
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
    // The 14 names follow the CsvRole order, because the loop below indexes this table by role.
    static const char* const roles[] = {"date",    "amount",    "debit",        "credit",  "marked-amount",
                                        "fee",     "currency",  "mark",         "purpose", "name",
                                        "account", "bank-code", "posting-text", "balance"};
    static const char* const orders[] = {"d.m.y", "y-m-d", "m/d/y"};
    static const char* const marks[] = {"auto", "comma", "point", "cents"};
    std::string out = "separator=" + separatorName(s.separator);
    out += " encoding=" + std::string(s.encoding == 1 ? "utf-8" : "windows-1252");
    out += " first-line=" + std::to_string(s.firstDataLine + 1);
    // Clamping keeps an out-of-range stored value from indexing past these tables; columns and the
    // first line are shown 1-based.
    out += " dates=" + std::string(orders[std::clamp(s.dateFormat, 0, 2)]);
    out += " decimal=" + std::string(marks[std::clamp(s.decimalMark, 0, 3)]);
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role)
        if (s.columnOfRole[role] >= 0)
            out += " " + std::string(roles[role]) + "=" + std::to_string(s.columnOfRole[role] + 1);
    if (!s.debitMark.empty() || !s.creditMark.empty())
        out += " marks=" + s.debitMark + "/" + s.creditMark;
    if (s.payerColumn >= 0)
        out += " payer=" + std::to_string(s.payerColumn + 1);
    if (s.columnOfRole[CsvRole::Balance] >= 0)
        out += std::string(" balance-at=") + (s.balancePosition == 1 ? "end" : "start");
    if (s.invertAmounts)
        out += " invert";
    return out;
}

// The section is deleted first so that no key of an earlier profile under this name survives.
// Every write is attempted even after one fails, and ok reports whether all of them succeeded.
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
    ok = ini.WriteProfileInt(name, "Umkehren", s.invertAmounts) && ok;
    ok = ini.WriteProfileInt(name, "SpalteZahler", s.payerColumn) && ok;
    ok = ini.WriteProfileString(name, "Kopf", headerText) && ok;
    return ok;
}

// A section counts as a profile only when it has a separator key. Stored values are clamped to
// their ranges, the caller's import path and sample name are kept, and s is left untouched on
// failure.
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
    loaded.invertAmounts = ini.GetProfileInt(name, "Umkehren", 0) ? 1 : 0;
    loaded.payerColumn = std::max(-1, ini.GetProfileInt(name, "SpalteZahler", -1));
    loaded.importPath = s.importPath;
    loaded.sampleName = s.sampleName;
    s = loaded;
    return true;
}

// Returns the first section, in the ini file's order, whose stored header matches exactly. An
// empty header never matches.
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

// {"Datum", "Betrag"} becomes "Datum|Betrag", the form SaveCsvProfile is given as headerText.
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
    // A file without column names gets no profile lookup.
    if (recognition.headerLine < 0)
        return recognition;
    const std::string name = FindCsvProfileByHeader(HeaderKey(recognition.headerNames));
    if (!name.empty() && LoadCsvProfile(name, recognition.settings)) {
        recognition.messageId = MissingMappingMessage(recognition.settings);
        // A kept profile is held to the same test as a guess: it must read nearly every line.
        if (recognition.messageId == 0 && !ParseCsv(file, recognition.settings, "EUR").readsNearlyAll())
            recognition.messageId = 99221;
        // A matching profile overrides the guess, including its found verdict; profileName is set
        // even when the profile fails its tests.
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

std::string MappingSummary(const CsvImportSettings& s)
{
    // "No mapping yet" (99244) is returned only when the date column is missing; any other
    // incomplete mapping still lists its columns.
    if (MissingMappingMessage(s) == 29109 && s.columnOfRole[CsvRole::Date] < 0)
        return LoadText(99244);
    std::string out;
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role) {
        if (s.columnOfRole[role] < 0)
            continue;
        if (!out.empty())
            out += "<br>";
        out += FillText(99246, {CsvRole::name(role), std::to_string(s.columnOfRole[role] + 1)});
    }
    if (s.payerColumn >= 0)
        out += "<br>" + FillText(99246, {LoadText(99230), std::to_string(s.payerColumn + 1)});
    if (s.invertAmounts)
        out += "<br>" + LoadText(99251);
    return out;
}
