#pragma once

#include <string>

// The SEPA keywords German banks write into a purpose (MT940 :86: ?20-?29 and ?60-?63, and
// some camt remittance lines): "EREF+" end-to-end reference, "KREF+" customer reference,
// "MREF+" mandate, "CRED+" creditor id, "DEBT+" originator id, "SVWZ+" the purpose proper,
// "ABWA+" / "ABWE+" ultimate debtor / creditor, "IBAN+" and "BIC+" the counterparty's
// account. A keyword counts at the start of a line or after a blank; its value runs to the
// next keyword, the lines of a structured purpose running on without a separator (banks cut
// them at a fixed width, mid-word).
struct SepaPurpose
{
    bool structured = false; // at least one keyword was found
    std::string purpose;     // SVWZ, after any free text before the first keyword; the
                             // whole text unchanged when not structured
    std::string endToEndId;  // EREF
    std::string customerReference; // KREF
    std::string mandateId;         // MREF
    std::string creditorId;        // CRED
    std::string debtorId;          // DEBT
    std::string ultimateDebtor;    // ABWA
    std::string ultimateCreditor;  // ABWE
    std::string iban;              // IBAN
    std::string bic;               // BIC
};

// Splits purpose lines separated by "\n" or CR LF. Values are trimmed of blanks.
SepaPurpose SplitSepaPurpose(const std::string& text);
