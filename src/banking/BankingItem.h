#pragma once

#include "store/VarData.h"

#include <cstdint>
#include <string>

// One bank turnover taken from a bank account (type code 102). Fields in serialization
// order; new fields may only be appended. A turnover is *new* while m_booked is clear and
// *booked* once it is set (booked completely, or removed from the new list).
class CBankingItem : public CVarData
{
public:
    static constexpr int TypeCode = 102;

    CBankingItem();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    // Amount plus fee in 64 bits (both are 32-bit cents; their sum need not fit).
    int64_t total() const { return int64_t(m_amount) + m_fee; }
    // The purpose up to its first line break, CR removed.
    std::string firstPurposeLine() const;
    // The purpose's line i (0-based) of its CR LF or LF separated lines; empty past the end.
    std::string purposeLine(int index) const;
    // The note a booking made from this turnover proposes: counterparty name, a blank when
    // the name is not empty, and the first purpose line.
    std::string proposedNote() const;
    // Whether the recognition marked it (by a rule, or by a cheque with m_chequeMark).
    bool isRecognised() const { return m_recognisedBy != 0; }

    int32_t m_kind = 0;         // kind of the bank account it came from
    uint32_t m_bankAccount = 0; // CBankingKonto id
    Date m_date;                // booking date
    Time m_time;                // PayPal only
    int32_t m_amount = 0;       // signed cents; negative = money out
    int32_t m_fee = 0;          // cents (PayPal)
    std::string m_currency;     // of amount and fee
    int32_t m_transactionCode = 0;
    std::string m_purpose; // lines joined by CR LF once cleaned
    std::string m_counterName;
    std::string m_counterAccount; // PayPal: the counterparty's e-mail address
    std::string m_counterBankCode;
    std::string m_postingText;
    std::string m_reference; // source-specific (PayPal, CSV); empty for HBCI

    // State flags (16 flags, two bytes on disk).
    int m_new = 0;            // flag 0: arrived with the latest fetch of its account
    int m_reservedA[3] = {};  // flags 1 to 3, kept when rewriting
    int m_uncleanedTexts = 0; // flag 4: purpose and name stored as received
    int m_booked = 0;         // flag 5
    int m_chequeMark = 0;     // flag 6: m_recognisedBy names a cheque booking, not a rule
    // flag 7: reported by the bank as not yet booked (vorgemerkt). Shown apart, never booked
    // by rules, replaced as a set by every statement that reports pending turnovers.
    int m_pending = 0;
    int m_reservedB[8] = {};  // flags 8 to 15, kept when rewriting

    uint32_t m_recognisedBy = 0;   // rule id, or booking id with m_chequeMark
    uint32_t m_bookedCategory = 0; // category of the first booking made from it
    std::string m_note;
    int32_t m_bookedSum = 0; // cents booked from it so far

    // Appended later; older records read them empty.
    Date m_valueDate;
    std::string m_bankReference;     // the bank's own reference of the entry
    std::string m_endToEndId;        // SEPA EREF
    std::string m_customerReference; // SEPA KREF, or the creditor's structured reference
    std::string m_mandateId;         // SEPA MREF
    std::string m_creditorId;        // SEPA CRED
    std::string m_debtorId;          // SEPA DEBT
    std::string m_ultimateDebtor;    // SEPA ABWA
    std::string m_ultimateCreditor;  // SEPA ABWE
};

// The text cleaning of fetched purpose and name texts: lines end at "\n" ("\r" dropped);
// runs of blanks become one blank; lines are trimmed; empty lines are dropped; the lines
// are joined with CR LF.
std::string CleanBankText(const std::string& text);
// The text with every CR LF pair removed (lines run together), lower-cased.
std::string JoinedLowerText(const std::string& text);
