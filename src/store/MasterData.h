#pragma once

#include "store/CategoryList.h"
#include "store/UniqueStringArray.h"

#include <cstdint>
#include <string>
#include <vector>

class CVarBase;
class CKonto;
class CPerson;
class CWaehrung;
class CStandardBuchung;

struct AccountEntry
{
    uint32_t id = 0;
    int symbol = -1;
    std::string name; // display name
    int32_t openingBalance = 0;
};

struct PersonEntry
{
    uint32_t id = 0;
    int symbol = -1;
    std::string name; // display name
};

struct CurrencyEntry
{
    uint32_t id = 0;
    std::string code;
    int32_t rate = 0;
};

struct StandardBookingEntry
{
    uint32_t id = 0;
    std::string note;
    int kind = 0;
    uint32_t account = 0;
    uint32_t targetAccount = 0;
    uint32_t category = 0;
    uint32_t person = 0;
    int32_t amount = 0;
};

// A master-data list in file order, looked up by id; an id that is not there yields an
// empty entry (id 0, symbol -1, empty texts, zeros). The maintenance dialogs keep it
// current with put/remove after writing the record.
template <typename Entry> class RecordCache
{
public:
    const std::vector<Entry>& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    int indexOf(uint32_t id) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].id == id)
                return static_cast<int>(i);
        }
        return -1;
    }
    const Entry& find(uint32_t id) const
    {
        static const Entry empty{};
        const int i = id ? indexOf(id) : -1;
        return i < 0 ? empty : m_entries[static_cast<size_t>(i)];
    }
    // Replaces the entry with the same id or appends it.
    void put(const Entry& entry)
    {
        const int i = indexOf(entry.id);
        if (i < 0)
            m_entries.push_back(entry);
        else
            m_entries[static_cast<size_t>(i)] = entry;
    }
    void remove(uint32_t id)
    {
        const int i = indexOf(id);
        if (i >= 0)
            m_entries.erase(m_entries.begin() + i);
    }

protected:
    std::vector<Entry> m_entries;
};

class AccountCache : public RecordCache<AccountEntry>
{
public:
    // Refills the list from the book's file, in file order.
    void rebuild();
    void put(const CKonto& record);
    using RecordCache::put;
};

class PersonCache : public RecordCache<PersonEntry>
{
public:
    void rebuild();
    void put(const CPerson& record);
    using RecordCache::put;
};

class StandardBookingCache : public RecordCache<StandardBookingEntry>
{
public:
    void rebuild();
    void put(const CStandardBuchung& record);
    using RecordCache::put;
};

class CurrencyCache : public RecordCache<CurrencyEntry>
{
public:
    void rebuild();
    void put(const CWaehrung& record);
    using RecordCache::put;

    // The currency with this code, compared without regard to case; empty entry if none.
    const CurrencyEntry& findCode(const std::string& code) const;

    // An amount typed in the currency `code` in the main currency. An empty code or the
    // main currency's own symbol leaves the amount as it is. A code with no currency yet
    // creates one (upper-cased, rate 10000) in the store and in this list; its amount
    // stays unchanged until the user sets a rate.
    int32_t ConvertAmount(int32_t amount, const std::string& code, const std::string& mainSymbol,
                          CVarBase* store = nullptr);
};

// The program's master-data caches and the completion list, kept for the whole run.
struct MasterData
{
    CategoryList categories;
    CurrencyCache currencies;
    AccountCache accounts;
    PersonCache persons;
    StandardBookingCache standardBookings;
    CUniqueStringArray notes;

    // Rebuilds categories, currencies, accounts, persons and standard bookings (in that
    // order, as at start). The completion list is filled by whoever reads the bookings.
    void reload();
};

MasterData& GetMasterData();
