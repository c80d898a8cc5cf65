#pragma once

#include "store/VarData.h"

#include <cstdint>
#include <string>

// How a rule books a recognised turnover.
namespace RuleMethod {
constexpr int Book = 0;        // one booking over amount plus fee
constexpr int BookWithFee = 1; // the amount, and the fee as a second booking
constexpr int Transfer = 2;    // a transfer between the rule's two accounts
constexpr int Remove = 3;      // no booking; the turnover is only marked booked
} // namespace RuleMethod

// Which turnovers a rule applies to by their sign.
namespace RuleScope {
constexpr int Both = 0;
constexpr int Income = 1;
constexpr int Expense = 2;
} // namespace RuleScope

// A recognition rule (type code 21): how a turnover is recognised (bank account, sign,
// amount, counterparty text, purpose expressions) and how a recognised turnover is booked.
// Fields in serialization order; new fields may only be appended.
class CRegel : public CVarData
{
public:
    static constexpr int TypeCode = 21;

    CRegel();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    std::string m_name;
    uint32_t m_bankAccount = 0; // CBankingKonto id (with m_onlyBankAccount)
    std::string m_purposeExpression;
    std::string m_counterText;
    std::string m_exclusionExpression;
    int32_t m_amount = 0; // cents, compared without sign
    std::string m_currency;

    // Recognition flags (8 flags, one byte).
    int m_onlyBankAccount = 0; // bit 0
    int m_usePurpose = 0;      // bit 1
    int m_useCounter = 0;      // bit 2
    int m_useAmount = 0;       // bit 3
    int m_useExclusion = 0;    // bit 4
    int m_confirmed = 0;       // bit 5: set whenever the rule dialog is confirmed; never read
    int m_reservedFlags[2] = {};

    int32_t m_scope = RuleScope::Both;
    int32_t m_method = RuleMethod::Book;
    int32_t m_reserved = 0;
    uint32_t m_account = 0;         // CKonto of the booking (method 2: the bank side)
    uint32_t m_transferAccount = 0; // method 2: the other CKonto
    uint32_t m_category = 0;
    uint32_t m_feeCategory = 0; // method 1
    uint32_t m_person = 0;
    std::string m_note;
    std::string m_feeNote;

    // Note flags (8 flags, one byte).
    int m_useNote = 0;    // bit 0
    int m_useFeeNote = 0; // bit 1
    int m_reservedNoteFlags[6] = {};

    // The place the user gave the rule in the rules list (1, 2, ...); 0 = never moved,
    // which keeps it after the placed rules in stored order. Appended after the fields
    // above, so rules of older books read as 0.
    int32_t m_position = 0;
};
