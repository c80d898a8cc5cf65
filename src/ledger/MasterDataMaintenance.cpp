/*
 * Checks and writes master-data records (categories, accounts, persons, currencies) and deletes
 * them after asking through the message sink. Each save rejects a blank name (for a currency, a
 * blank code), adds a record whose id is 0 or rewrites it otherwise, and on success refreshes the
 * matching cache in GetMasterData(). Each deletion creates an UndoStep before its first write,
 * clears the records' used flag through deleteRecord, then rebuilds the cache. Deleting a category
 * or accounts first deals with the bookings that still point at them.
 */
#include "ledger/MasterDataMaintenance.h"

#include "base/Amount.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/StandardBuchung.h"
#include "store/Waehrung.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace {

constexpr int BudgetSetId = 131;
constexpr int BudgetMonthlyId = 132;
constexpr int BudgetRangeId = 133;
constexpr int HasSubcategoriesId = 135;
constexpr int NoNameId = 136;
constexpr int NoParentId = 137;
constexpr int DeleteCategoryId = 138;
constexpr int DeleteCurrenciesId = 142;
constexpr int DeleteAccountsId = 145;
constexpr int DeleteAccountId = 146;
constexpr int AccountInUseId = 147;
constexpr int AccountsInUseId = 148;
constexpr int NoAccountNameId = 151;
constexpr int NoCurrencyCodeId = 153;
constexpr int DeletePersonId = 157;
constexpr int DeletePersonsId = 158;
constexpr int NoPersonNameId = 159;

constexpr unsigned InfoStyle = MessageStyle::Ok | MessageStyle::IconInformation;

// An OK/Cancel question with Cancel as the default button; only an answer of Ok counts as yes.
bool ask(int id)
{
    const unsigned question = MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;
    return ShowMessageId(id, question) == MessageResult::Ok;
}

// The warning before bookings go with a deletion: Return keeps them (Cancel is the
// default), as with every question that deletes data.
bool warn(int id)
{
    const unsigned style = MessageStyle::OkCancel | MessageStyle::IconWarning | MessageStyle::DefaultButton2;
    return ShowMessageId(id, style) == MessageResult::Ok;
}

// Deleting marks the record unused (m_used = 0) and writes it back; a record that cannot be read
// answers false without a write.
template <typename Record> bool deleteRecord(uint32_t id)
{
    Record record;
    if (!record.Read(id))
        return false;
    record.m_used = 0;
    return record.Write();
}

// Only spaces and tabs count as blank; an empty name is blank too, since all_of holds on an empty
// range.
bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

bool MasterDataHost::chooseReplacement(uint32_t, uint32_t&)
{
    return false;
}

// The host is not owned. A null host falls back to m_defaultHost, whose chooseReplacement answers
// false, so deleteCategory then refuses any category in use.
MasterDataMaintenance::MasterDataMaintenance(MasterDataHost* host) : m_host(host ? host : &m_defaultHost) {}

bool MasterDataMaintenance::saveCategory(CGruppen& category)
{
    if (isBlank(category.m_name) && category.m_nameTextId == 0) {
        ShowMessageId(NoNameId, InfoStyle);
        return false;
    }
    CategoryList& list = GetMasterData().categories;
    const bool sub = category.m_kind == CategoryKind::Sub;
    // A parent id that find cannot match yields id 0 and is refused like a missing parent.
    if (sub && (category.m_parent == 0 || list.find(category.m_parent).id == 0)) {
        ShowMessageId(NoParentId, InfoStyle);
        return false;
    }
    if (!sub)
        category.m_parent = 0;
    // Runs after the parent is settled, since budgetOffered judges a subcategory by its parent's
    // kind.
    if (!budgetOffered(category))
        category.m_hasBudget = 0;
    // The list is rebuilt only after a successful write, so a failed save leaves the cache as it
    // was.
    const bool ok = category.m_id ? category.Write() : category.Add();
    if (ok)
        list.rebuild();
    return ok;
}

std::string MasterDataMaintenance::budgetLinkText(bool hasBudget, const std::array<int32_t, 12>& budgets)
{
    if (!hasBudget)
        return LoadText(BudgetSetId);
    // Example: eleven months at 300 and one at 500 give low 300, high 500 and the range text.
    // Twelve equal values pick the monthly text, whose single "%s" ends the loop on the second
    // search.
    const auto [low, high] = std::minmax_element(budgets.begin(), budgets.end());
    std::string text = LoadText(*low == *high ? BudgetMonthlyId : BudgetRangeId);
    for (const int32_t value : {*low, *high}) {
        const size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, FormatAmount(value));
    }
    return text;
}

bool MasterDataMaintenance::budgetOffered(const CGruppen& category)
{
    int kind = category.m_kind;
    // A subcategory takes its parent's kind, so a subcategory under an expense category is offered
    // a budget too.
    if (kind == CategoryKind::Sub)
        kind = GetMasterData().categories.find(category.m_parent).kind;
    return kind == CategoryKind::Expense || kind == CategoryKind::None;
}

bool MasterDataMaintenance::categoryInUse(uint32_t categoryId)
{
    if (!categoryId)
        return false;
    CBuchung booking;
    while (booking.Next()) {
        if (booking.m_category == categoryId) {
            booking.StopIteration();
            return true;
        }
    }
    CStandardBuchung standard;
    while (standard.Next()) {
        if (standard.m_category == categoryId) {
            standard.StopIteration();
            return true;
        }
    }
    return false;
}

int MasterDataMaintenance::replaceCategory(uint32_t oldId, uint32_t newId)
{
    // Collect first, write afterwards: the iteration must not meet blocks it rewrote.
    std::vector<uint32_t> bookings;
    std::vector<uint32_t> standards;
    CBuchung booking;
    while (booking.Next()) {
        if (booking.m_category == oldId)
            bookings.push_back(booking.m_id);
    }
    CStandardBuchung standard;
    while (standard.Next()) {
        if (standard.m_category == oldId)
            standards.push_back(standard.m_id);
    }
    int changed = 0;
    for (uint32_t id : bookings) {
        CBuchung record;
        if (record.Read(id)) {
            record.m_category = newId;
            changed += record.Write() ? 1 : 0;
        }
    }
    // Standard bookings are put into the cache after each successful write, so the cache stays in
    // step with the store; bookings have no cache here.
    StandardBookingCache& cache = GetMasterData().standardBookings;
    for (uint32_t id : standards) {
        CStandardBuchung record;
        if (record.Read(id)) {
            record.m_category = newId;
            if (record.Write()) {
                cache.put(record);
                ++changed;
            }
        }
    }
    return changed;
}

bool MasterDataMaintenance::deleteCategory(uint32_t categoryId)
{
    CategoryList& list = GetMasterData().categories;
    const CategoryEntry& entry = list.find(categoryId);
    if (!entry.id)
        return false;
    if (list.HasSubCategories(entry)) {
        ShowMessageId(HasSubcategoriesId, InfoStyle);
        return false;
    }
    if (!ask(DeleteCategoryId))
        return false;
    // Created after the question and before any write, and lasts until return, so a refusal before
    // this point creates no undo step.
    UndoStep step(StepName{99614, 99615, {}});
    if (categoryInUse(categoryId)) {
        uint32_t replacement = 0;
        // Replacing a category by itself would leave its bookings on a deleted record.
        if (!m_host->chooseReplacement(categoryId, replacement) || replacement == categoryId)
            return false;
        replaceCategory(categoryId, replacement);
    }
    const bool ok = deleteRecord<CGruppen>(categoryId);
    list.rebuild();
    return ok;
}

std::string MasterDataMaintenance::editedName(const std::string& typed, const std::string& storedName,
                                              const std::string& displayName)
{
    // Example: a record with no stored name, displayed as "Food", keeps no name when "Food" is
    // typed back, while "Groceries" is stored. A stored name comes back as typed even when
    // unchanged.
    if (storedName.empty() && typed == displayName)
        return {};
    return typed;
}

bool MasterDataMaintenance::saveAccount(CKonto& account)
{
    if (isBlank(account.m_name) && account.m_nameTextId == 0) {
        ShowMessageId(NoAccountNameId, InfoStyle);
        return false;
    }
    const bool ok = account.m_id ? account.Write() : account.Add();
    if (ok)
        GetMasterData().accounts.put(account);
    return ok;
}

bool MasterDataMaintenance::deleteAccounts(const std::vector<uint32_t>& accountIds)
{
    // The set drops duplicates and id 0, so {4, 4, 0} counts as one account and asks the singular
    // question.
    std::unordered_set<uint32_t> gone(accountIds.begin(), accountIds.end());
    gone.erase(0u);
    if (gone.empty())
        return false;
    const bool several = gone.size() > 1;
    if (!ask(several ? DeleteAccountsId : DeleteAccountId))
        return false;
    UndoStep step(StepName{99614, 99618, {}});

    std::vector<uint32_t> bookings;
    CBuchung booking;
    while (booking.Next()) {
        // The target account only counts for transfers, so a booking of any other kind is not
        // deleted because of its target id.
        const bool target = booking.m_kind == BookingKind::Transfer && gone.count(booking.m_targetAccount);
        if (gone.count(booking.m_account) || target)
            bookings.push_back(booking.m_id);
    }
    if (!bookings.empty()) {
        // Cancelling here returns before any write, so the accounts and their bookings all remain.
        if (!warn(several ? AccountsInUseId : AccountInUseId))
            return false;
        for (uint32_t id : bookings)
            deleteRecord<CBuchung>(id);
    }
    for (uint32_t id : accountIds) {
        if (id)
            deleteRecord<CKonto>(id);
    }
    // When the current account is among the deleted ones, the session switches to 0.
    if (gone.count(LedgerSession::currentAccount()))
        LedgerSession::setCurrentAccount(0);
    GetMasterData().accounts.rebuild();
    return true;
}

bool MasterDataMaintenance::savePerson(CPerson& person)
{
    if (isBlank(person.m_name) && person.m_nameTextId == 0) {
        ShowMessageId(NoPersonNameId, InfoStyle);
        return false;
    }
    const bool ok = person.m_id ? person.Write() : person.Add();
    if (ok)
        GetMasterData().persons.put(person);
    return ok;
}

bool MasterDataMaintenance::deletePersons(const std::vector<uint32_t>& personIds)
{
    // Duplicate ids are not removed, so {7, 7} asks the plural question.
    if (personIds.empty() || !ask(personIds.size() > 1 ? DeletePersonsId : DeletePersonId))
        return false;
    UndoStep step(StepName{99614, 99619, {}});
    for (uint32_t id : personIds)
        deleteRecord<CPerson>(id);
    GetMasterData().persons.rebuild();
    return true;
}

bool MasterDataMaintenance::saveCurrency(CWaehrung& currency)
{
    if (isBlank(currency.m_code)) {
        ShowMessageId(NoCurrencyCodeId, InfoStyle);
        return false;
    }
    const bool ok = currency.m_id ? currency.Write() : currency.Add();
    if (ok)
        GetMasterData().currencies.put(currency);
    return ok;
}

bool MasterDataMaintenance::deleteCurrencies(const std::vector<uint32_t>& currencyIds)
{
    if (currencyIds.empty() || !ask(DeleteCurrenciesId))
        return false;
    UndoStep step(StepName{99614, 99617, {}});
    for (uint32_t id : currencyIds)
        deleteRecord<CWaehrung>(id);
    GetMasterData().currencies.rebuild();
    return true;
}

std::string MasterDataMaintenance::rateText(int32_t rate)
{
    char buffer[64];
    const int64_t value = rate < 0 ? -static_cast<int64_t>(rate) : rate;
    // Four fixed decimals with 10000 as 1: 12500 gives "1,2500" with a comma separator, and -5
    // gives "-0,0005". The magnitude is taken in int64 so the most negative int32 also has one.
    std::snprintf(buffer, sizeof buffer, "%s%lld%s%04lld", rate < 0 ? "-" : "", static_cast<long long>(value / 10000),
                  GetAmountFormat().decimalSeparator.c_str(), static_cast<long long>(value % 10000));
    return buffer;
}

bool MasterDataMaintenance::readRate(const std::string& text, int32_t& rate)
{
    int64_t units = 0;
    int64_t fraction = 0;
    int fractionDigits = 0;
    bool separator = false;
    bool digits = false;
    for (char c : text) {
        if (c == ' ')
            continue;
        if (c == ',' || c == '.') {
            if (separator)
                return false;
            separator = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        digits = true;
        if (separator) {
            // A fifth decimal refuses the text instead of rounding it.
            if (++fractionDigits > 4)
                return false;
            fraction = fraction * 10 + (c - '0');
        } else {
            units = units * 10 + (c - '0');
            // The cap keeps the final value at most 2000009999, below the int32 limit.
            if (units > 200000)
                return false;
        }
    }
    // Pads to four decimals: "1,25" has fraction 25 with two digits, padded to 2500, which gives
    // 12500.
    for (int i = fractionDigits; i < 4; ++i)
        fraction *= 10;
    const int64_t value = units * 10000 + fraction;
    // Refuses text with no digit, such as "" or ",", and any zero rate, such as "0,0000".
    if (!digits || value <= 0)
        return false;
    rate = static_cast<int32_t>(value);
    return true;
}
