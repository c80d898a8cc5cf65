/*
 * Fills the master-data caches from the record files and keeps single entries current. Each
 * rebuild clears its list and walks the records of one type with Next(), copying the fields that
 * are shown. Each put(record) turns one record into an entry and then replaces or appends it by
 * id. CurrencyCache also converts typed amounts into the main currency and creates an unknown
 * currency on the way. GetMasterData hands out one instance shared for the whole run.
 */
#include "store/MasterData.h"

#include "base/Amount.h"
#include "base/Cp1252.h"
#include "store/Konto.h"
#include "store/Person.h"
#include "store/StandardBuchung.h"
#include "store/Waehrung.h"

void AccountCache::put(const CKonto& record)
{
    // The entry stores the display name as it reads at the time of this put or rebuild, not the
    // text id.
    put(AccountEntry{record.m_id, record.m_symbol, record.GetDisplayName(), record.m_openingBalance});
}

void AccountCache::rebuild()
{
    m_entries.clear();
    CKonto record;
    while (record.Next())
        m_entries.push_back(
            AccountEntry{record.m_id, record.m_symbol, record.GetDisplayName(), record.m_openingBalance});
}

void PersonCache::put(const CPerson& record)
{
    put(PersonEntry{record.m_id, record.m_symbol, record.GetDisplayName()});
}

void PersonCache::rebuild()
{
    m_entries.clear();
    CPerson record;
    while (record.Next())
        m_entries.push_back(PersonEntry{record.m_id, record.m_symbol, record.GetDisplayName()});
}

static StandardBookingEntry standardEntry(const CStandardBuchung& record)
{
    return StandardBookingEntry{record.m_id,      record.m_note,          record.m_kind,
                                record.m_account, record.m_targetAccount, record.m_category,
                                record.m_person,  record.m_amount};
}

void StandardBookingCache::put(const CStandardBuchung& record)
{
    put(standardEntry(record));
}

void StandardBookingCache::rebuild()
{
    m_entries.clear();
    CStandardBuchung record;
    while (record.Next())
        m_entries.push_back(standardEntry(record));
}

void CurrencyCache::put(const CWaehrung& record)
{
    put(CurrencyEntry{record.m_id, record.m_code, record.m_rate});
}

void CurrencyCache::rebuild()
{
    m_entries.clear();
    CWaehrung record;
    while (record.Next())
        m_entries.push_back(CurrencyEntry{record.m_id, record.m_code, record.m_rate});
}

const CurrencyEntry& CurrencyCache::findCode(const std::string& code) const
{
    // When no code matches, a reference to a static entry with id 0 is returned; callers test id,
    // as ConvertAmount does.
    static const CurrencyEntry empty{};
    for (const CurrencyEntry& entry : m_entries) {
        if (equalsIgnoreCaseCp1252(entry.code, code))
            return entry;
    }
    return empty;
}

int32_t CurrencyCache::ConvertAmount(int32_t amount, const std::string& code, const std::string& mainSymbol,
                                     CVarBase* store)
{
    if (code.empty() || equalsIgnoreCaseCp1252(code, mainSymbol))
        return amount;
    const CurrencyEntry& known = findCode(code);
    // The file-scope ::ConvertAmount applies the stored rate, not this member function.
    if (known.id != 0)
        return ::ConvertAmount(amount, known.rate);
    CWaehrung created;
    // The code is stored upper-cased, so "usd" becomes "USD"; findCode ignores case, so a later
    // "Usd" finds it.
    created.m_code = toUpperCp1252(code);
    created.m_rate = CWaehrung::UnitRate;
    // A failed Add has shown the file error already; the amount stays unconverted
    // either way, since a new currency starts at rate 1.
    if (created.Add(store))
        put(created);
    return amount;
}

void MasterData::reload()
{
    categories.rebuild();
    currencies.rebuild();
    accounts.rebuild();
    persons.rebuild();
    standardBookings.rebuild();
}

MasterData& GetMasterData()
{
    // Built on the first call; every later call returns the same object.
    static MasterData data;
    return data;
}
