/*
 * Recognises unbooked bank turnovers and books them automatically. RecognizeTurnovers first pairs
 * turnovers with open cheque bookings, using the digits after "CHQ" in the purpose together with
 * the amount. It then marks every other turnover with the id of the first rule, in LoadRules
 * order, that matches it. AutoBook books each recognised turnover by its rule, or completes its
 * cheque booking. Rules are compiled once per run into CompiledRule; its purpose and exclusion
 * expressions are groups joined by "&" of alternatives joined by "|", matched in lower case, with
 * "#" standing for any digit. PrepareRule and StoreRuleDefaults fill a new rule from a turnover
 * and remember its choices as defaults.
 */
#include "banking/Recognition.h"

#include "banking/BankingKonto.h"
#include "banking/BankingText.h"
#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string trimBlanks(const std::string& text)
{
    // Only spaces are trimmed. An all-blank text gives an empty string, which holds later skips.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    // Every separator yields a part, so "a||b" gives "a", "", "b", and an empty text gives one
    // empty part.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return parts;
}

bool digitPatternAt(const std::string& pattern, const std::string& text, size_t start)
{
    // The caller keeps start + pattern.size() within text.size(), so text is never read past its
    // end.
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char t = text[start + i];
        const char p = pattern[i];
        if (p == '#' ? !isDigit(t) : p != t)
            return false;
    }
    return true;
}

// A run of digits read as a number; runs too long for 64 bits compare by their last 18
// digits, which no real cheque number reaches.
long long digitsValue(const std::string& text)
{
    long long value = 0;
    int count = 0;
    for (const char c : text) {
        if (!isDigit(c))
            break;
        // Keeping value below 10^17 before multiplying by ten bounds it below 10^18. Leading zeros
        // vanish, so "0042" and "42" both read 42, and a text that does not start with a digit
        // reads 0.
        value = (value % 100000000000000000LL) * 10 + (c - '0');
        ++count;
    }
    return count ? value : 0;
}

int64_t absolute(int64_t v)
{
    return v < 0 ? -v : v;
}

int effectiveCategoryKind(uint32_t category)
{
    const CategoryList& list = GetMasterData().categories;
    const CategoryEntry& entry = list.find(category);
    // Gives 0 for an unknown category, which kindAndAmount treats like a mixed one.
    return entry.id == 0 ? 0 : list.GetEffectiveKind(entry);
}

bool fits(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

std::string withoutCr(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != '\r')
            out += c;
    return out;
}

// Kind and amount of a booking over value by the category's effective kind: an income
// category books +value as income, an expense category -value as expense, any other the
// absolute value with the kind its sign gives.
void kindAndAmount(int categoryKind, int64_t value, int& kind, int64_t& amount)
{
    // Example: with an expense category, a total of -4550 books 4550, while a refund of +1000
    // books -1000, still as an expense.
    if (categoryKind == 1) {
        kind = BookingKind::Income;
        amount = value;
    } else if (categoryKind == 2) {
        kind = BookingKind::Expense;
        amount = -value;
    } else {
        kind = value < 0 ? BookingKind::Expense : BookingKind::Income;
        amount = absolute(value);
    }
}

bool bookByRule(CBankingItem& item, const CRegel& rule, const std::string& mainCode, std::vector<uint32_t>* ids)
{
    // Book and Transfer use the total. BookWithFee books the amount alone and then the fee as a
    // booking of its own.
    const int64_t total = item.total();
    CBuchung main;
    main.m_date = item.m_date;
    main.m_account = rule.m_account;
    main.m_category = rule.m_category;
    main.m_person = rule.m_person;
    main.m_autoNote = 0;
    const std::string proposed = withoutCr(item.proposedNote());
    // The rule's own note is used when the rule asks for it; otherwise the turnover's proposed
    // note without carriage returns.
    main.m_note = rule.m_useNote ? rule.m_note : proposed;

    int kind = 0;
    int64_t amount = 0;
    const int categoryKind = effectiveCategoryKind(rule.m_category);
    switch (rule.m_method) {
    case RuleMethod::Book:
        kindAndAmount(categoryKind, total, kind, amount);
        break;
    case RuleMethod::BookWithFee:
        // The main booking's kind comes from an income or expense category, and otherwise from the
        // sign of the amount.
        if (categoryKind == 1 || categoryKind == 2)
            kind = categoryKind;
        else
            kind = item.m_amount < 0 ? BookingKind::Expense : BookingKind::Income;
        amount = absolute(item.m_amount);
        break;
    case RuleMethod::Transfer:
        kind = BookingKind::Transfer;
        amount = absolute(total);
        // An incoming total moves money from the transfer account into the rule's account, and an
        // outgoing one moves it the other way.
        if (total > 0) {
            main.m_account = rule.m_transferAccount;
            main.m_targetAccount = rule.m_account;
        } else {
            main.m_account = rule.m_account;
            main.m_targetAccount = rule.m_transferAccount;
        }
        break;
    // Remove and any other method book nothing here, and the caller sees false.
    default:
        return false;
    }
    // Amount plus fee can leave the book's 32-bit range; such a booking is refused rather
    // than wrapped.
    if (!fits(amount))
        return false;
    const bool foreign = !item.m_currency.empty() && !equalsIgnoreCaseCp1252(item.m_currency, mainCode);
    main.m_kind = kind;
    main.m_amount = static_cast<int32_t>(amount);
    // Conversion to the main currency follows the range check, so the booking stores the converted
    // amount.
    if (foreign)
        main.m_amount = GetMasterData().currencies.ConvertAmount(main.m_amount, item.m_currency, mainCode);
    if (!main.Add())
        return false;
    if (ids)
        ids->push_back(main.m_id);
    // Set as soon as the main booking is in, even if the fee booking below fails.
    item.m_bookedCategory = main.m_category;

    // The fee booking is optional. If it does not fit, converts to zero or fails to add, the
    // result is still true.
    if (rule.m_method == RuleMethod::BookWithFee && item.m_fee != 0) {
        CBuchung fee;
        fee.m_date = item.m_date;
        fee.m_account = rule.m_account;
        fee.m_category = rule.m_feeCategory;
        fee.m_person = rule.m_person;
        fee.m_autoNote = 0;
        fee.m_note = rule.m_useFeeNote ? rule.m_feeNote : main.m_note;
        int feeKind = 0;
        int64_t feeAmount = 0;
        kindAndAmount(effectiveCategoryKind(rule.m_feeCategory), item.m_fee, feeKind, feeAmount);
        if (fits(feeAmount)) {
            fee.m_kind = feeKind;
            fee.m_amount = static_cast<int32_t>(feeAmount);
            if (foreign)
                fee.m_amount = GetMasterData().currencies.ConvertAmount(fee.m_amount, item.m_currency, mainCode);
            if (fee.m_amount != 0 && fee.Add() && ids)
                ids->push_back(fee.m_id);
        }
    }
    return true;
}

} // namespace

bool MatchDigitPattern(const std::string& pattern, const std::string& text)
{
    // A pattern longer than the text cannot occur anywhere in it.
    if (pattern.size() > text.size())
        return false;
    for (size_t start = 0; start + pattern.size() <= text.size(); ++start) {
        if (digitPatternAt(pattern, text, start))
            return true;
    }
    return false;
}

CompiledRule::Expression CompiledRule::compile(const std::string& expression)
{
    Expression groups;
    // An empty expression has no groups, so holds returns true for it. The rule records emptiness
    // separately so that it can tell this case apart.
    if (expression.empty())
        return groups;
    for (const std::string& group : split(expression, '&')) {
        std::vector<Alternative> alternatives;
        for (const std::string& alternative : split(group, '|')) {
            Alternative a;
            // Alternatives are trimmed and lowered once here, so only the turnover text needs
            // lowering. Example: "Miete | rent & ####" gives the groups [miete, rent] and [####].
            a.text = toLowerCp1252(trimBlanks(alternative));
            a.hasDigitMark = a.text.find('#') != std::string::npos;
            alternatives.push_back(std::move(a));
        }
        groups.push_back(std::move(alternatives));
    }
    return groups;
}

bool CompiledRule::holds(const Expression& expression, const std::string& lowerText)
{
    // Every group must hold. A group holds when any non-empty alternative occurs as a substring,
    // or, when it contains '#', matches as a digit pattern.
    for (const auto& group : expression) {
        bool held = false;
        for (const Alternative& a : group) {
            // An alternative that is blank after trimming never holds, so a group made only of
            // blanks makes the whole expression fail.
            if (a.text.empty())
                continue;
            if (lowerText.find(a.text) != std::string::npos ||
                (a.hasDigitMark && MatchDigitPattern(a.text, lowerText))) {
                held = true;
                break;
            }
        }
        if (!held)
            return false;
    }
    return true;
}

bool MatchTerms(const std::string& expression, const std::string& text)
{
    // Compiles on every call. CompiledRule keeps compiled expressions for repeated matching.
    return CompiledRule::holdsExpression(expression, toLowerCp1252(text));
}

// Rule texts are lowered and compiled once here, so matching many turnovers redoes none of that
// work.
CompiledRule::CompiledRule(const CRegel& rule)
    : m_id(rule.m_id), m_onlyBankAccount(rule.m_onlyBankAccount != 0), m_bankAccount(rule.m_bankAccount),
      m_scope(rule.m_scope), m_useAmount(rule.m_useAmount != 0), m_absAmount(absolute(rule.m_amount)),
      m_currency(rule.m_currency), m_useCounter(rule.m_useCounter != 0),
      m_counterLower(toLowerCp1252(rule.m_counterText)), m_usePurpose(rule.m_usePurpose != 0),
      m_purposeEmpty(rule.m_purposeExpression.empty()), m_purpose(compile(rule.m_purposeExpression)),
      m_useExclusion(rule.m_useExclusion != 0), m_exclusionEmpty(rule.m_exclusionExpression.empty()),
      m_exclusion(compile(rule.m_exclusionExpression))
{
}

bool CompiledRule::holdsExpression(const std::string& expression, const std::string& lowerText)
{
    return holds(compile(expression), lowerText);
}

bool CompiledRule::matches(const CBankingItem& item, const std::string& counterLower,
                           const std::string& purposeLower) const
{
    // The checks run in order: bank account, then scope by sign (a zero amount passes both
    // scopes), then amount and currency.
    if (m_onlyBankAccount && item.m_bankAccount != m_bankAccount)
        return false;
    if (m_scope == RuleScope::Income && item.m_amount < 0)
        return false;
    if (m_scope == RuleScope::Expense && item.m_amount > 0)
        return false;
    // The rule's amount matches either sign, and its currency must equal the turnover's, ignoring
    // case.
    if (m_useAmount && (absolute(item.m_amount) != m_absAmount || !equalsIgnoreCaseCp1252(item.m_currency, m_currency)))
        return false;
    // An empty counterparty text sets no condition.
    if (m_useCounter && !m_counterLower.empty() && counterLower.find(m_counterLower) == std::string::npos)
        return false;
    // With neither purpose nor exclusion in use, the rule has already matched.
    if (!m_usePurpose && !m_useExclusion)
        return true;
    // A purpose condition that is in use but has an empty expression never matches.
    if (m_usePurpose && (m_purposeEmpty || !holds(m_purpose, purposeLower)))
        return false;
    // The exclusion rejects only when it is non-empty and holds.
    if (m_useExclusion && !m_exclusionEmpty && holds(m_exclusion, purposeLower))
        return false;
    return true;
}

std::string CounterpartyText(const CBankingItem& item)
{
    // Name, account and bank code are joined before JoinedLowerText, so a rule's counterparty text
    // can match across their boundaries.
    return JoinedLowerText(item.m_counterName + item.m_counterAccount + item.m_counterBankCode);
}

bool Matches(const CRegel& rule, const CBankingItem& item)
{
    // Compiles the rule for this one check, whereas RecognizeTurnovers compiles each rule once for
    // all turnovers.
    return CompiledRule(rule).matches(item, CounterpartyText(item), JoinedLowerText(item.m_purpose));
}

std::string ExtractChequeNumber(const std::string& purpose)
{
    std::string text;
    for (const char c : purpose)
        if (c != '\r' && c != '\n')
            text += c;
    // Line breaks are dropped first, so a number split across purpose lines reads whole. Upper
    // case finds "chq" written in any case.
    text = toUpperCp1252(text);
    const size_t at = text.find("CHQ");
    if (at == std::string::npos)
        return {};
    size_t i = at + 3;
    // Skips whatever follows "CHQ" up to the first digit; without a digit the result is empty.
    // Example: "Chq Nr. 00123" gives "00123".
    while (i < text.size() && !isDigit(text[i]))
        ++i;
    size_t end = i;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return text.substr(i, end - i);
}

std::vector<CRegel> LoadRules()
{
    std::vector<CRegel> rules;
    CRegel rule;
    while (rule.Next())
        rules.push_back(rule);
    // Rules the user placed come in their places; the others follow in stored order.
    std::stable_sort(rules.begin(), rules.end(), [](const CRegel& a, const CRegel& b) {
        // Example: stored positions 0, 2, 1, 0 come out as 1, then 2, then the two unplaced rules
        // in stored order.
        const int64_t pa = a.m_position > 0 ? a.m_position : INT64_MAX;
        const int64_t pb = b.m_position > 0 ? b.m_position : INT64_MAX;
        return pa < pb;
    });
    return rules;
}

bool RecognizeTurnovers(uint32_t bankAccount, RecognitionLookups* lookups)
{
    const std::vector<CRegel> rules = LoadRules();
    const bool chequeBook = CStammdaten().GetScheckbuch();
    const CategoryList& categories = GetMasterData().categories;

    struct Cheque
    {
        uint32_t id;
        int64_t amount;
        std::string number;
        bool used = false;
    };
    std::vector<Cheque> cheques;
    // Open cheques are cheque bookings not yet cleared. The lookups get their numbers and category
    // symbols.
    if (chequeBook) {
        CBuchung booking;
        while (booking.Next()) {
            if (booking.m_cheque && !booking.m_chequeCleared) {
                cheques.push_back({booking.m_id, absolute(booking.m_amount), booking.m_chequeNumber});
                if (lookups) {
                    lookups->chequeNumbers[booking.m_id] = booking.m_chequeNumber;
                    const CategoryEntry& category = categories.find(booking.m_category);
                    if (category.id)
                        lookups->chequeSymbols[booking.m_id] = category.symbol;
                }
            }
        }
    }
    // Rule names and symbols are filled even when the function returns early below.
    if (lookups) {
        for (const CRegel& rule : rules) {
            lookups->ruleNames[rule.m_id] = rule.m_name;
            const CategoryEntry& category = categories.find(rule.m_category);
            if (category.id)
                lookups->ruleSymbols[rule.m_id] = category.symbol;
        }
    }
    // With neither rules nor a cheque book, the turnovers are left untouched, including their
    // earlier marks.
    if (rules.empty() && !chequeBook)
        return false;

    std::vector<CBankingItem> items;
    {
        CBankingItem item;
        while (item.Next()) {
            // A pending turnover may still change or vanish: rules leave it alone.
            if (!item.m_booked && !item.m_pending && (bankAccount == 0 || item.m_bankAccount == bankAccount))
                items.push_back(item);
        }
    }

    // The marks go to the store in one batch rather than one locked write each.
    UndoStep step(99669);
    // A batch is opened only when there are turnovers to write.
    std::optional<StoreBatch> batch;
    if (!items.empty())
        batch.emplace();
    bool changed = false;
    if (chequeBook) {
        for (CBankingItem& item : items) {
            const std::string digits = ExtractChequeNumber(item.m_purpose);
            const int64_t amount = absolute(item.m_amount);
            Cheque* found = nullptr;
            // Fewer than three digits are not enough to pick a cheque.
            if (digits.size() >= 3) {
                // The first pass compares numeric values, so leading zeros do not matter: "00123"
                // finds cheque "123".
                const long long number = digitsValue(digits);
                if (number >= 1) {
                    for (Cheque& c : cheques) {
                        if (!c.used && c.amount == amount && digitsValue(c.number) == number) {
                            found = &c;
                            break;
                        }
                    }
                }
                // The second pass looks for the cheque's number anywhere inside the digit run,
                // e.g. cheque "456" inside "9004567".
                if (!found) {
                    for (Cheque& c : cheques) {
                        // An empty cheque number would occur in every digit run.
                        if (!c.used && c.amount == amount && !c.number.empty() &&
                            digits.find(c.number) != std::string::npos) {
                            found = &c;
                            break;
                        }
                    }
                }
            }
            if (found) {
                // Each cheque pairs with at most one turnover per run, and the first such turnover
                // in store order wins.
                found->used = true;
                // The turnover is written only when its mark or cheque id changes.
                if (!item.m_chequeMark || item.m_recognisedBy != found->id) {
                    item.m_chequeMark = 1;
                    item.m_recognisedBy = found->id;
                    item.Write();
                    changed = true;
                }
            } else if (item.m_chequeMark) {
                // A turnover that no longer finds a cheque loses its mark here and goes on to the
                // rule pass.
                item.m_chequeMark = 0;
                item.Write();
                changed = true;
            }
        }
    }

    std::vector<CompiledRule> compiled;
    compiled.reserve(rules.size());
    for (const CRegel& rule : rules)
        compiled.emplace_back(rule);
    for (CBankingItem& item : items) {
        // A cheque-marked turnover keeps its cheque booking id in recognisedBy and skips the
        // rules.
        if (chequeBook && item.m_chequeMark)
            continue;
        const std::string counter = CounterpartyText(item);
        const std::string purpose = JoinedLowerText(item.m_purpose);
        // The id stays 0 when no rule matches, which clears an earlier recognition.
        uint32_t id = 0;
        // Rules are tried in LoadRules order, and the first one that matches wins.
        for (const CompiledRule& rule : compiled) {
            if (rule.matches(item, counter, purpose)) {
                id = rule.id();
                break;
            }
        }
        if (id != item.m_recognisedBy) {
            item.m_recognisedBy = id;
            // Any cheque mark still on a turnover that reaches this pass is cleared together with
            // the new id.
            item.m_chequeMark = 0;
            item.Write();
            changed = true;
        }
    }
    return changed;
}

bool BookByRule(CBankingItem& item, const CRegel& rule, std::vector<uint32_t>* bookingIds)
{
    // Pending turnovers are never booked by rule.
    if (item.m_pending)
        return false;
    return bookByRule(item, rule, CStammdaten().GetWaehrung(), bookingIds);
}

AutoBookResult AutoBook(uint32_t bankAccount)
{
    AutoBookResult result;
    const std::vector<CRegel> rules = LoadRules();
    CStammdaten settings;
    const bool chequeBook = settings.GetScheckbuch();
    const std::string mainCode = settings.GetWaehrung();

    std::vector<CBankingItem> items;
    {
        CBankingItem item;
        while (item.Next()) {
            // Only unbooked, non-pending turnovers that carry a rule id or a cheque booking id are
            // taken.
            if (!item.m_booked && !item.m_pending && item.m_recognisedBy != 0 &&
                (bankAccount == 0 || item.m_bankAccount == bankAccount))
                items.push_back(item);
        }
    }
    UndoStep step(99637);
    std::optional<StoreBatch> batch;
    if (!items.empty())
        batch.emplace();
    for (CBankingItem& item : items) {
        // The cheque booking itself is completed with the turnover's date and cheque number and
        // marked cleared; no new booking is made.
        if (chequeBook && item.m_chequeMark) {
            CBuchung booking;
            if (!booking.Read(item.m_recognisedBy) || !booking.m_cheque)
                continue;
            booking.m_date = item.m_date;
            booking.m_chequeNumber = ExtractChequeNumber(item.m_purpose);
            booking.m_chequeCleared = 1;
            if (!booking.Write())
                continue;
            item.m_booked = 1;
            item.m_bookedCategory = booking.m_category;
            item.Write();
            ++result.count;
            result.turnovers.push_back(item.m_id);
            result.bookings.push_back(booking.m_id);
            continue;
        }
        const auto rule =
            std::find_if(rules.begin(), rules.end(), [&](const CRegel& r) { return r.m_id == item.m_recognisedBy; });
        if (rule == rules.end())
            continue;
        // A Remove rule marks the turnover booked without making any booking.
        if (rule->m_method != RuleMethod::Remove && !bookByRule(item, *rule, mainCode, &result.bookings))
            continue; // not booked (an amount beyond the book's range): it stays new, uncounted
        item.m_booked = 1;
        item.Write();
        ++result.count;
        result.turnovers.push_back(item.m_id);
    }
    return result;
}

std::string AutoBookMessage(const AutoBookResult& result)
{
    // Text 263 is used when nothing was booked; otherwise text 262 is filled with the count.
    if (result.count == 0)
        return LoadText(263);
    return FillText(262, {std::to_string(result.count)});
}

void PrepareRule(CRegel& rule, const CBankingItem* item)
{
    rule.Init();
    CStammdaten settings;
    // The settings' defaults apply with or without a turnover. Without one, the scope covers both
    // signs.
    rule.m_account = settings.GetKontoId();
    rule.m_person = settings.GetPersonId();
    rule.m_transferAccount = settings.GetKonto2Id();
    rule.m_scope = RuleScope::Both;
    if (!item)
        return;
    // A zero amount proposes an income rule.
    rule.m_scope = item->m_amount < 0 ? RuleScope::Expense : RuleScope::Income;
    // The name's lines run together, as the matching reads the counterparty.
    std::string name;
    // Only CR LF pairs are removed, so the name's lines run together; a lone CR or LF stays.
    for (size_t i = 0; i < item->m_counterName.size(); ++i) {
        if (item->m_counterName[i] == '\r' && i + 1 < item->m_counterName.size() &&
            item->m_counterName[i + 1] == '\n') {
            ++i;
            continue;
        }
        name += item->m_counterName[i];
    }
    rule.m_counterText = name;
    // The amount is clamped to the 32-bit field and its sign dropped, since matching compares
    // absolute amounts.
    rule.m_amount = static_cast<int32_t>(std::min<int64_t>(absolute(item->m_amount), INT32_MAX));
    rule.m_bankAccount = item->m_bankAccount;
    // A currency is set only for turnovers not in the main currency.
    if (!item->m_currency.empty() && !equalsIgnoreCaseCp1252(item->m_currency, settings.GetWaehrung()))
        rule.m_currency = item->m_currency;
    std::string purpose;
    for (const char c : item->m_purpose) {
        if (c == '\r')
            continue;
        purpose += c == '\n' ? ' ' : c;
    }
    // After CR is dropped and LF turned into a space, the purpose is cut to its first 54
    // characters.
    rule.m_purposeExpression = purpose.substr(0, 54);
    // A turnover with a fee proposes booking with fee.
    rule.m_method = item->m_fee != 0 ? RuleMethod::BookWithFee : RuleMethod::Book;
    CBankingKonto account;
    // The bank account's booking account, when set, overrides the account from the settings.
    if (account.Read(item->m_bankAccount) && account.m_bookingAccount != 0)
        rule.m_account = account.m_bookingAccount;
}

void StoreRuleDefaults(const CRegel& rule, const CBankingItem* item)
{
    // A Remove rule books nothing, so it leaves no defaults.
    if (rule.m_method == RuleMethod::Remove)
        return;
    CStammdaten settings;
    settings.SetKontoId(rule.m_account);
    if (item) {
        CBankingKonto account;
        // The turnover's bank account remembers the rule's account for later proposals.
        if (account.Read(item->m_bankAccount) && account.m_bookingAccount != rule.m_account) {
            account.m_bookingAccount = rule.m_account;
            account.Write();
        }
    }
    settings.SetPersonId(rule.m_person);
    // The fee category and the transfer account are remembered only for the methods that use them.
    if (rule.m_method == RuleMethod::BookWithFee)
        settings.SetGebGruppeId(rule.m_feeCategory);
    if (rule.m_method == RuleMethod::Transfer)
        settings.SetKonto2Id(rule.m_transferAccount);
}
