#pragma once

#include "banking/BankingItem.h"
#include "banking/Regel.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Recognition of new turnovers by rules (and by open cheques when the cheque book is on)
// and their automatic booking. Records are read from and written to the global store;
// names and category kinds come from the master-data caches.

// Search expressions: groups separated by "&" must all hold; inside a group, alternatives
// separated by "|" (trimmed, lower-cased) are tried in order, each holding when it occurs in
// the text or, containing "#", when it matches as a digit pattern. An empty expression
// holds; an empty alternative never does. The text is lower-cased here.
bool MatchTerms(const std::string& expression, const std::string& text);
// The pattern at some position of the text, "#" standing for one digit 0 to 9; it never
// reaches past the end of the text.
bool MatchDigitPattern(const std::string& pattern, const std::string& text);
// Whether the rule recognises the turnover (bank account, scope, amount and currency,
// counterparty text, purpose expression, exclusion expression, in that order).
bool Matches(const CRegel& rule, const CBankingItem& item);
// The digits after the first "CHQ" of the purpose (CR and LF removed, upper-cased), after
// skipping what is not a digit; empty without "CHQ" or digits.
std::string ExtractChequeNumber(const std::string& purpose);

// A rule prepared for matching many turnovers: its texts lower-cased and its expressions
// split once.
class CompiledRule
{
public:
    explicit CompiledRule(const CRegel& rule);
    uint32_t id() const { return m_id; }
    // The turnover's texts as the matching compares them (see TurnoverTexts).
    bool matches(const CBankingItem& item, const std::string& counterLower, const std::string& purposeLower) const;
    // MatchTerms on an already lower-cased text.
    static bool holdsExpression(const std::string& expression, const std::string& lowerText);

private:
    struct Alternative
    {
        std::string text;
        bool hasDigitMark = false;
    };
    using Expression = std::vector<std::vector<Alternative>>;
    static Expression compile(const std::string& expression);
    static bool holds(const Expression& expression, const std::string& lowerText);

    uint32_t m_id = 0;
    bool m_onlyBankAccount = false;
    uint32_t m_bankAccount = 0;
    int m_scope = 0;
    bool m_useAmount = false;
    int64_t m_absAmount = 0;
    std::string m_currency;
    bool m_useCounter = false;
    std::string m_counterLower;
    bool m_usePurpose = false;
    bool m_purposeEmpty = true;
    Expression m_purpose;
    bool m_useExclusion = false;
    bool m_exclusionEmpty = true;
    Expression m_exclusion;
};

// The counterparty text (name, account and bank code run together, CR LF removed, lower
// case) and the purpose text (CR LF removed, lower case) of a turnover.
std::string CounterpartyText(const CBankingItem& item);

// What the turnover list needs to show a mark: rule id -> name and category symbol, cheque
// booking id -> cheque number and category symbol.
struct RecognitionLookups
{
    std::map<uint32_t, std::string> ruleNames;
    std::map<uint32_t, int> ruleSymbols;
    std::map<uint32_t, std::string> chequeNumbers;
    std::map<uint32_t, int> chequeSymbols;
};

// Every rule in the order recognition tries them: the places the user gave in the rules
// list, then the rest in stored order.
std::vector<CRegel> LoadRules();

// The recognition pass over the new turnovers of a bank account (0: all): cheque marks when
// the cheque book is on, then the first matching rule in LoadRules order. Answers whether any
// turnover record was written; fills lookups when given.
bool RecognizeTurnovers(uint32_t bankAccount, RecognitionLookups* lookups = nullptr);

// Books a turnover by a rule: the main booking (and for method 1 the fee booking), in the
// main currency. Answers true when the main booking was made; a pending turnover, method 3, a missing booking
// kind or an amount beyond the book's 32-bit cents answer false. The ids of the bookings
// made are appended to bookingIds when given. The turnover's booked category is set in
// item (not written).
bool BookByRule(CBankingItem& item, const CRegel& rule, std::vector<uint32_t>* bookingIds = nullptr);

// The automatic booking of every recognised new turnover of a bank account (0: all).
struct AutoBookResult
{
    int count = 0;                   // turnovers counted as booked
    std::vector<uint32_t> turnovers; // their ids
    std::vector<uint32_t> bookings;  // bookings made or debited cheques
};
AutoBookResult AutoBook(uint32_t bankAccount);
// The message after AutoBook: 263 for none, else 262 with the count.
std::string AutoBookMessage(const AutoBookResult& result);

// A new rule's defaults from the settings and, when given, from a turnover ("Neue Regel aus
// Umsatz"): scope by sign, counterparty name, amount, bank account, foreign currency, the
// purpose's first 54 characters, method 1 when it has a fee, the bank account's booking
// account. No recognition flag is set.
void PrepareRule(CRegel& rule, const CBankingItem* item);
// After the rule dialog's OK (unless method 3): remembers account, person, fee category or
// transfer account as defaults, and the account as the bank account's booking account.
void StoreRuleDefaults(const CRegel& rule, const CBankingItem* item);
