/*
 * Turns search input into a filter for the booking list. SearchCriteria holds one program-wide set
 * of fields. takeText reads a typed text as an amount in cents through readAmount, and description
 * joins the fields that are set into a label. CriteriaSearch copies the criteria once and works
 * out a lower-case needle, whether both amount and note are tried, and the set of categories;
 * matches then tests each booking against these in a fixed order. makeSearch wraps it for the
 * booking list.
 */
#include "ledger/SearchCriteria.h"

#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "ledger/BookingListModel.h"
#include "store/Buchung.h"
#include "store/MasterData.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr int SearchPrefixId = 188;
constexpr int WithoutCategoryId = 276;
constexpr int KindTextBaseId = 4104;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSeparator(char c)
{
    return c == '.' || c == ',';
}

} // namespace

SearchCriteria& SearchCriteria::programWide()
{
    // A function-local static: built on the first call and shared by every caller for the rest of
    // the run.
    static SearchCriteria criteria;
    return criteria;
}

SearchCriteria& SearchCriteria::startProgrammatic()
{
    SearchCriteria& criteria = programWide();
    // Assigning a default object clears every field, so a programmatic search never inherits the
    // dialog's last text or period.
    criteria = SearchCriteria();
    return criteria;
}

bool SearchCriteria::readAmount(const std::string& text, int32_t& cents)
{
    std::string_view rest(text);
    bool negative = false;
    if (!rest.empty() && rest.front() == '-') {
        negative = true;
        rest.remove_prefix(1);
    }
    bool onlyNumberChars = !rest.empty();
    bool anyDigit = false;
    for (char c : rest) {
        if (isDigit(c))
            anyDigit = true;
        else if (!isSeparator(c))
            onlyNumberChars = false;
    }
    // The leading whole number, as atoi reads it.
    size_t leading = 0;
    int64_t leadingValue = 0;
    // Parses the whole number that starts the text and gives up once it passes INT32_MAX; "12abc"
    // yields 12, so it counts as an amount even though it holds letters.
    while (leading < rest.size() && isDigit(rest[leading])) {
        leadingValue = leadingValue * 10 + (rest[leading] - '0');
        if (leadingValue > INT32_MAX)
            return false;
        ++leading;
    }
    // Rejects texts such as "abc" or "0x", which neither start with a nonzero number nor consist
    // only of digits and separators; "0" itself passes and reads 0.
    if (!(onlyNumberChars && anyDigit) && leadingValue == 0)
        return false;

    // In "1.234,56" the separator is ',', the '.' is skipped, units become 1234 and the fraction
    // 56, giving 123456. Without a comma, '.' is the decimal point, so "1.234" reads 123.
    const char separator = rest.find(',') != std::string_view::npos ? ',' : '.';
    const size_t at = rest.find(separator);
    int64_t units = 0;
    for (size_t i = 0; i < rest.size() && i < at; ++i) {
        const char c = rest[i];
        if (isDigit(c))
            units = units * 10 + (c - '0');
        else if (c == '.' && separator == ',')
            continue; // "1.234,56": thousands grouped before the decimal comma
        else
            break;
        // Keeping units at or below INT32_MAX/100 lets units*100 stay in range before the fraction
        // is added.
        if (units > INT32_MAX / 100)
            return false;
    }
    int64_t fraction = 0;
    if (at != std::string_view::npos) {
        int digits = 0;
        for (size_t i = at + 1; i < rest.size() && isDigit(rest[i]) && digits < 2; ++i, ++digits)
            fraction = fraction * 10 + (rest[i] - '0');
        // A single digit counts tenths: "27,2" gives a fraction of 20 and so 2720 cents.
        if (digits == 1)
            fraction *= 10;
    }
    const int64_t value = units * 100 + fraction;
    if (value > INT32_MAX)
        return false;
    // value is at most INT32_MAX here, so its negation also fits in int32_t.
    cents = static_cast<int32_t>(negative ? -value : value);
    return true;
}

bool SearchCriteria::isMixedText(const std::string& text)
{
    int32_t ignored = 0;
    if (!readAmount(text, ignored))
        return false;
    // "12abc" is mixed; "-12,50" is not, because a '-' is allowed only as the first character.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isDigit(c) && !isSeparator(c) && !(c == '-' && i == 0))
            return true;
    }
    return false;
}

void SearchCriteria::takeText(const std::string& typed)
{
    text = typed;
    // Reset first, because readAmount leaves cents untouched when the text is not an amount.
    amount = 0;
    readAmount(typed, amount);
}

bool SearchCriteria::isEmpty() const
{
    // amount is not checked, since it is only ever derived from text.
    return text.empty() && category == 0 && person == 0 && account == 0 && !usePeriod && kind == 0 && !withoutCategory;
}

bool SearchCriteria::periodComplete() const
{
    return period.start().isSet() && (period.end().isSet() || period.isOpenEnd());
}

std::string SearchCriteria::description() const
{
    MasterData& master = GetMasterData();
    std::string joined;
    auto add = [&](const std::string& part) {
        if (part.empty())
            return;
        if (!joined.empty())
            joined += ", ";
        joined += part;
    };
    if (!text.empty())
        add("'" + text + "'");
    if (usePeriod)
        add(period.text());
    if (withoutCategory)
        add(LoadText(WithoutCategoryId));
    else if (category)
        add(master.categories.find(category).name);
    if (account)
        add(master.accounts.find(account).name);
    if (person)
        add(master.persons.find(person).name);
    if (kind == BookingKind::Income || kind == BookingKind::Expense)
        add(LoadText(KindTextBaseId + kind));
    if (!text.empty())
        return LoadText(SearchPrefixId) + " " + joined;
    return joined;
}

CriteriaSearch::CriteriaSearch(const SearchCriteria& criteria) : m_criteria(criteria)
{
    // The note is searched unless the text is a pure amount: "12,50" searches amounts only,
    // "12abc" searches both, and a text that reads as 0 searches notes only.
    if (m_criteria.amount == 0 || SearchCriteria::isMixedText(m_criteria.text))
        m_needle = toLowerCp1252(m_criteria.text);
    m_alsoAmount = m_criteria.amount != 0 && !m_needle.empty();
    if (m_criteria.category) {
        m_categories.insert(m_criteria.category);
        if (m_criteria.withSubcategories) {
            for (const CategoryEntry& entry : GetMasterData().categories.entries()) {
                // Only direct children of the chosen category are added, not deeper descendants.
                if (entry.parent == m_criteria.category)
                    m_categories.insert(entry.id);
            }
        }
    }
    m_description = m_criteria.description();
}

bool CriteriaSearch::matches(const CBuchung& booking) const
{
    const SearchCriteria& c = m_criteria;
    // A transfer also matches when its target account is the searched account.
    if (c.account && booking.m_account != c.account &&
        !(booking.m_kind == BookingKind::Transfer && booking.m_targetAccount == c.account))
        return false;
    if (c.person && booking.m_person != c.person)
        return false;
    if (c.usePeriod && !c.period.contains(booking.m_date))
        return false;
    // The kind is judged by BookingListModel::effectiveKind as seen from the searched account, not
    // from the booking's stored kind.
    if (c.kind && BookingListModel::effectiveKind(booking, c.account) != c.kind)
        return false;
    if (!m_categories.empty() && m_categories.count(booking.m_category) == 0)
        return false;
    // With "without category" the result is decided here, so text and amount are not tested.
    if (c.withoutCategory)
        return booking.m_category == 0;
    if (m_alsoAmount) {
        // "12abc": the amount 12,00, or a note that holds the text.
        return booking.m_amount == c.amount || toLowerCp1252(booking.m_note).find(m_needle) != std::string::npos;
    }
    if (c.amount)
        return booking.m_amount == c.amount;
    if (!m_needle.empty())
        return toLowerCp1252(booking.m_note).find(m_needle) != std::string::npos;
    return true;
}

Date CriteriaSearch::rangeEnd() const
{
    // When no period is used, or it is open-ended, a default-constructed Date is returned.
    if (m_criteria.usePeriod && !m_criteria.period.isOpenEnd())
        return m_criteria.period.end();
    return Date();
}

std::string CriteriaSearch::chartTitle() const
{
    return m_criteria.usePeriod ? m_criteria.period.text() : m_description;
}

std::shared_ptr<BookingSearch> makeSearch(const SearchCriteria& criteria)
{
    return std::make_shared<CriteriaSearch>(criteria);
}
