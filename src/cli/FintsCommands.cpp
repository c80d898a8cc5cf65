// The FinTS commands of zaldero-cli: a full fetch against a bank's PIN/TAN server (for
// scripting and for trying the client with other banks) and the MT940 parser on a file.
// Both print one tab-separated line per statement entry:
//   kind, date, amount in cents, currency, transaction code, counterparty name, account,
//   bank code, posting text, purpose (lines joined by "|").
// Kind 1 is a balance line, 2 a booked turnover, 3 a pending one (camt statements only).

#include "banking/TurnoverStore.h"
#include "banking/fints/HbciApi.h"
#include "banking/fints/Mt940Parser.h"
#include "base/Cp1252.h"
#include "base/FileLimits.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "cli/CliCommand.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Implements the fints-fetch and parse-mt940 commands. Both validate their arguments, run the bank
// client or the MT940 parser, and print entries through printEntry, so both share the line format
// described in the header. Errors go to standard error through complain, with exit code 2 for
// usage errors and 1 for failures. The fetch reads the PIN from standard input and picks an
// institute directory file. It then prints one balance line followed by either the camt entries or
// the fetched entries.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Prints the command name and message to standard error and returns the given code, so callers can
// return its result directly.
int complain(const char* command, int code, const std::string& message)
{
    std::fprintf(stderr, "zaldero-cli %s: %s\n", command, message.c_str());
    return code;
}

// One output cell: bank text as UTF-8, with nothing that would break the line format.
std::string cell(const std::string& text)
{
    std::string clean;
    clean.reserve(text.size());
    // Tabs and line ends become spaces while the text is still single-byte CP1252, before it is
    // converted to UTF-8.
    for (const char c : text)
        clean += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    return cp1252ToUtf8(clean);
}

std::string purposeCell(const std::string& purpose)
{
    std::string joined;
    // Carriage returns are dropped and line feeds become '|', so a CRLF break yields one
    // separator: "A\r\nB" becomes "A|B".
    for (const char c : purpose)
        if (c != '\r')
            joined += c == '\n' ? '|' : c;
    return cell(joined);
}

std::string dateText(const Date& date)
{
    // The buffer holds three full int values with their dots and the terminator, so snprintf
    // cannot cut the text.
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return text;
}

void printEntry(int kind, const Date& date, int amount, const std::string& currency, int code, const std::string& name,
                const std::string& account, const std::string& bankCode, const std::string& postingText,
                const std::string& purpose)
{
    // Amount and transaction code print as plain integers. Every text field goes through cell, and
    // the purpose goes through purposeCell.
    std::printf("%d\t%s\t%d\t%s\t%d\t%s\t%s\t%s\t%s\t%s\n", kind, dateText(date).c_str(), amount,
                cell(currency).c_str(), code, cell(name).c_str(), cell(account).c_str(), cell(bankCode).c_str(),
                cell(postingText).c_str(), purposeCell(purpose).c_str());
}

bool fileExists(const std::string& path)
{
    // A file counts as existing only when it can be opened for reading.
    return std::ifstream(path).good();
}

int fetchCommand(CliContext& context)
{
    const char* name = "fints-fetch";
    CliArgs args(context.args);
    // version defaults to 300 when --version is absent, while customer, cafile and log stay empty.
    std::string url, blz, account, user, customer, version = "300", from, caFile, logFile;
    const bool hasUrl = args.option("--url", url);
    const bool hasBlz = args.option("--blz", blz);
    const bool hasAccount = args.option("--account", account);
    const bool hasUser = args.option("--user", user);
    args.option("--customer", customer);
    args.option("--version", version);
    const bool hasFrom = args.option("--from", from);
    args.option("--cafile", caFile);
    args.option("--log", logFile);
    // Argument errors, unknown options and stray arguments are checked before the required
    // options, so each yields its own message.
    if (args.hasError())
        return complain(name, ExitUsage, args.error());
    if (!args.unknownOptions().empty())
        return complain(name, ExitUsage, "unknown option " + args.unknownOptions().front());
    if (!args.rest().empty())
        return complain(name, ExitUsage, "unexpected argument \"" + args.rest().front() + "\"");
    if (!hasUrl || !hasBlz || !hasAccount || !hasUser)
        return complain(name, ExitUsage, "--url, --blz, --account and --user are needed");
    // Only 220 and 300 pass this check, so std::stoi below always gets a number.
    if (version != "220" && version != "300")
        return complain(name, ExitUsage, "--version is 220 or 300");

    CHbciKonto konto;
    konto.bankCode = blz;
    konto.accountNumber = account;
    konto.userId = user;
    konto.customerId = customer;
    konto.url = url;
    konto.hbciVersion = std::stoi(version);
    // --from is optional; without it fetchFrom keeps its default.
    if (hasFrom && !ParseHbciDate(from, konto.fetchFrom))
        return complain(name, ExitUsage, "--from needs a date DD.MM.YYYY");
    // The PIN is read only after all arguments passed, so a usage error never consumes standard
    // input.
    if (!readPin(konto.typedPin))
        return complain(name, ExitUsage, "no PIN on standard input");
    if (!ValidateAccount(konto))
        return complain(name, ExitFailure,
                        "the account data are incomplete or wrong (bank code of 8 digits, account number of up to 10 "
                        "digits, a PIN of at least 5 characters)");

    FintsConfig config;
    config.caFile = caFile;
    config.logPath = logFile;
    // An institute directory in the base folder takes precedence over the one shipped with the
    // resources.
    const std::string ownDirectory = context.baseFolder + "/fints_institute.csv";
    config.directoryPath = fileExists(ownDirectory) ? ownDirectory : GetResourcePath() + "/fints_institute.csv";
    CHbciApi api(config);
    CHbciFetchResult result;
    // On failure nothing goes to standard output. The account's messages are converted from CP1252
    // and printed, followed by the transport error when there is one.
    if (!api.FetchTurnovers(konto, result)) {
        std::fprintf(stderr, "zaldero-cli %s: the fetch failed\n", name);
        for (const auto& message : konto.messages)
            std::fprintf(stderr, "%s\n", cp1252ToUtf8(message).c_str());
        if (!api.lastTransportError().empty())
            std::fprintf(stderr, "(%s)\n", api.lastTransportError().c_str());
        return ExitFailure;
    }
    // The balance line comes first and has only three fields: the word balance, the cents and the
    // currency.
    std::printf("balance\t%d\t%s\n", result.balance, cell(konto.currency).c_str());
    if (result.camt) {
        // Statements in camt form: booked turnovers as kind 2, pending ones as kind 3.
        FetchedCamt camt;
        std::string error;
        if (!TurnoverStore::ReadFetchedCamt(result, konto.currency, camt, error))
            return complain(name, ExitFailure, "the bank's camt statements could not be read: " + error);
        // Booked entries are printed first as kind 2, then pending ones as kind 3; the kind is
        // chosen by which list is being walked.
        for (const auto* list : {&camt.booked, &camt.pending}) {
            for (const StatementCandidate& c : *list) {
                const CBankingItem& t = c.item;
                printEntry(list == &camt.booked ? 2 : 3, t.m_date, t.m_amount, t.m_currency, t.m_transactionCode,
                           c.receivedName, t.m_counterAccount, t.m_counterBankCode, t.m_postingText,
                           c.receivedPurpose);
            }
        }
        // Refused camt entries are only counted on standard error; the exit code stays 0.
        if (camt.refused > 0)
            std::fprintf(stderr, "zaldero-cli %s: %d entries of the statements were refused\n", name, camt.refused);
        return 0;
    }
    for (const auto& e : result.entries) {
        // Entries without a date are skipped without a message.
        if (!e.date.isSet())
            continue;
        // An entry without its own currency takes the account's currency.
        printEntry(e.kind, e.date, e.amount, e.currency.empty() ? konto.currency : e.currency, e.transactionCode,
                   e.counterName, e.counterAccount, e.counterBankCode, e.postingText, e.purpose);
    }
    return 0;
}

int parseCommand(CliContext& context)
{
    const char* name = "parse-mt940";
    CliArgs args(context.args);
    // Only unknown options are checked here; the single file must be the one remaining argument.
    if (!args.unknownOptions().empty())
        return complain(name, ExitUsage, "unknown option " + args.unknownOptions().front());
    const auto files = args.rest();
    if (files.size() != 1)
        return complain(name, ExitUsage, "one statement file is needed");
    std::string data, error;
    // The read is bounded by the import-file limits, and any result other than Ok fails with the
    // reader's message.
    if (FileLimits::ReadWholeFile(files[0], FileLimits::ImportFile, data, error) != FileLimits::ReadResult::Ok)
        return complain(name, ExitFailure, plainMessageText(error));
    CMt940Parser parser;
    // A parse that returns 0 is taken as meaning the file held no statement data.
    if (parser.Parse(data) == 0)
        return complain(name, ExitFailure, "no statement data could be read from \"" + files[0] + "\"");
    std::string currency;
    int refused = 0;
    for (const auto& e : parser.entries()) {
        // The currency of the latest balance entry applies to the entries after it, so entries
        // before any balance print an empty currency.
        if (e.kind == CMt940Eintrag::Balance)
            currency = e.currency;
        if (e.kind == CMt940Eintrag::Turnover && (e.unreadable || e.amountTooLarge)) {
            // Named, never printed with a guessed amount or date.
            ++refused;
            std::fprintf(stderr, "%s: line %d: %s\n", name, e.line,
                         e.amountTooLarge ? "the amount is larger than a booking can hold"
                                          : "the turnover's amount or date cannot be read");
            continue;
        }
        if (!e.date.isSet())
            continue;
        // Balance entries print their balance, while all others print their amount.
        const int amount = e.kind == CMt940Eintrag::Balance ? e.balance : e.amount;
        printEntry(e.kind, e.date, amount, currency, e.transactionCode, e.counterName, e.counterAccount,
                   e.counterBankCode, e.postingText, e.purpose);
    }
    // Any refused turnover makes the exit code 1, even though the readable entries were printed.
    return refused > 0 ? ExitFailure : 0;
}

const CliCommand fetch("fints-fetch",
                       "fints-fetch --url URL --blz BLZ --account NR --user ID [--customer ID] [--version 220|300] "
                       "[--from DD.MM.YYYY] [--cafile FILE] [--log FILE]",
                       "fetch balance and turnovers from a FinTS PIN/TAN bank; the PIN is read from standard input",
                       fetchCommand);
const CliCommand parse("parse-mt940", "parse-mt940 FILE", "print the entries of an MT940 statement file", parseCommand);

} // namespace
