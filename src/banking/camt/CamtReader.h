#pragma once

#include "base/Date.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CBankingItem;

// Reader of ISO 20022 bank-to-customer cash management documents: camt.052 (account report,
// what FinTS delivers for HKCAZ), camt.053 (statement) and camt.054 (debit/credit
// notification), versions .001.02 to .001.10. Reads UTF-8 XML through expat as a stream;
// texts come out in the book's Windows-1252.
//
// What it refuses, with a message: anything that is not well-formed XML, a document type
// declaration (so no entity is ever declared, expanded or fetched from outside), a root
// element other than a camt Document in one of the namespaces above, and a document without
// any report, statement or notification. An entry it cannot take safely (no date, an amount
// that is not a plain decimal, fractions of a cent, beyond 64 bits or beyond a booking's
// limit of 21.474.836,47) stays in the document marked refused, with a problem naming it;
// it never becomes a turnover.

enum class CamtKind
{
    Unknown = 0,
    Report = 52,       // camt.052: intraday or period account report
    Statement = 53,    // camt.053: end-of-day statement
    Notification = 54, // camt.054: debit/credit notification
};

// One transaction detail (TxDtls) of an entry; a batch entry has several.
struct CamtDetail
{
    bool hasAmount = false;
    int64_t amount = 0; // signed cents as the entry's direction and reversal give it
    std::string currency;
    std::string counterName; // the debtor for credits, the creditor for debits; the ultimate party when given
    std::string counterIban; // or another account id when the account has no IBAN
    std::string counterBic;
    std::string ultimateDebtor;
    std::string ultimateCreditor;
    std::string purpose; // every Ustrd line, joined by "\n"
    std::string creditorReference; // Strd/CdtrRefInf/Ref
    std::string endToEndId;
    std::string mandateId;
    std::string creditorId;
    std::string bankReference; // the detail's AcctSvcrRef
    std::string additionalInfo; // AddtlTxInf
    int transactionCode = 0;    // from a proprietary bank transaction code "XXXX+nnn+..."
};

struct CamtEntry
{
    enum class Status
    {
        Booked,
        Pending,
        Other, // INFO or anything else: not a turnover
    };

    int index = 0; // 1-based position of the entry in the document, for messages
    Date bookingDate; // BookgDt; the value date when the bank gives none (pending entries)
    Date valueDate;
    int64_t amount = 0; // signed cents: negative = money out; a reversal flips the sign
    bool refused = false; // see the reader's comment; `amount` is 0 then
    std::string currency;
    bool reversal = false;
    Status status = Status::Booked;
    std::string bankReference; // AcctSvcrRef of the entry (or its NtryRef)
    std::string bookingText;   // AddtlNtryInf, or the detail's AddtlTxInf
    int transactionCode = 0;   // proprietary bank transaction code "XXXX+nnn+..." -> nnn
    std::vector<CamtDetail> details;
};

struct CamtBalance
{
    std::string type; // OPBD, CLBD, PRCD, ITBD, CLAV, ...
    int64_t amount = 0; // signed cents
    std::string currency;
    Date date;
};

// Something the reader passed over or refused, and where.
struct CamtProblem
{
    int entry = 0; // 1-based entry index; 0 for the document
    std::string text; // English, for logs and the cli; the dialogs show their own texts
};

// One report, statement or notification of a document (a document may carry several).
struct CamtAccountReport
{
    std::string iban; // the account's IBAN, or its other id
    std::string currency;
    std::vector<CamtBalance> balances;
    std::vector<CamtEntry> entries;
};

struct CamtDocument
{
    CamtKind kind = CamtKind::Unknown;
    int version = 0; // 2 to 10
    std::string messageId;
    std::vector<CamtAccountReport> reports;
    std::vector<CamtProblem> problems;

    // All entries of all reports in document order.
    size_t entryCount() const;
};

// Largest amount a turnover holds: a booking's limit, 21.474.836,47.
constexpr int64_t CamtBookingLimit = 2147483647;

// Reads one document. False with a message in `error` (English, saying what and where:
// line and column for XML faults) when the document is not a camt document we read; `out`
// is then cleared. True otherwise; entries refused on their own are marked and listed in
// out.problems.
bool ReadCamt(std::string_view xml, CamtDocument& out, std::string& error);

// Whether the bytes look like a camt document (an XML start whose root names a camt
// namespace); cheap, for telling file kinds apart. ReadCamt decides.
bool LooksLikeCamt(std::string_view data);

// Turns the booked or pending entries of a document into turnover records as the MT940 path
// fills them: date, amount, currency, transaction code, purpose lines, counterparty name,
// account (IBAN) and bank code (BIC), posting text, value date and the references, SEPA
// keywords of the purpose split off as for MT940. An entry whose details all carry amounts
// that add up to the entry becomes one turnover per detail; any other entry one turnover.
// Refused entries and entries of other status are left out (the caller counts them from
// the document). Kind and bank account are left for the caller; pending ones carry the
// pending flag.
std::vector<CBankingItem> CamtTurnovers(const CamtDocument& document);
