/*
 * Keeps standard bookings both as records in the store and in the master data's standard-booking
 * cache. listForKind and find read only the cache. remember and save write the store and then the
 * cache, while remove writes the store before dropping cache entries.
 */
#include "ledger/StandardBookings.h"

#include "base/MessageSink.h"
#include "store/MasterData.h"
#include "store/StandardBuchung.h"

#include <algorithm>

namespace {
constexpr int DeleteStandardId = 195;
}

std::vector<StandardBookings::Item> StandardBookings::listForKind(int kind)
{
    const MasterData& master = GetMasterData();
    std::vector<Item> items;
    for (const StandardBookingEntry& s : master.standardBookings.entries()) {
        if (s.kind != kind)
            continue;
        const CategoryEntry& category = master.categories.find(s.category);
        items.push_back({s.id, "<b>" + category.name + "\n" + s.note, category.symbol});
    }
    // Every text starts with the same tag, so this orders rows by category name, then note.
    // stable_sort keeps cache order among equal texts.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.text < b.text; });
    return items;
}

uint32_t StandardBookings::find(int kind, uint32_t category, const std::string& note)
{
    for (const StandardBookingEntry& s : GetMasterData().standardBookings.entries()) {
        if (s.kind == kind && s.category == category && s.note == note)
            return s.id;
    }
    // The first exact match in the cache wins; 0 is the answer when none matches.
    return 0;
}

uint32_t StandardBookings::remember(int kind, uint32_t account, uint32_t target, uint32_t category, uint32_t person,
                                    int32_t amount, const std::string& note)
{
    CStandardBuchung record;
    const uint32_t existing = find(kind, category, note);
    // A template found in the cache but no longer readable from the store is added anew rather
    // than overwritten.
    if (existing && !record.Read(existing))
        record.m_id = 0;
    if (!existing)
        record.m_id = 0;
    record.m_kind = kind;
    record.m_account = account;
    // Only kind 3 keeps its target account; every other kind stores 0 there.
    record.m_targetAccount = kind == 3 ? target : 0;
    record.m_category = category;
    record.m_person = person;
    record.m_amount = amount;
    record.m_note = note;
    return save(record) ? record.m_id : 0;
}

bool StandardBookings::save(CStandardBuchung& standard)
{
    const bool ok = standard.m_id ? standard.Write() : standard.Add();
    // The cache is updated only after the store accepted the record, so it never gains one the
    // store refused.
    if (ok)
        GetMasterData().standardBookings.put(standard);
    return ok;
}

bool StandardBookings::removeAsked(const std::vector<uint32_t>& ids)
{
    if (ids.empty())
        return false;
    const unsigned question = MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;
    // The empty case returns above without asking.
    if (ShowMessageId(DeleteStandardId, question) != MessageResult::Ok)
        return false;
    return remove(ids);
}

bool StandardBookings::remove(const std::vector<uint32_t>& ids)
{
    bool all = true;
    for (uint32_t id : ids) {
        CStandardBuchung record;
        if (!record.Read(id)) {
            all = false;
            continue;
        }
        // Deleting marks the record unused and writes it. The cache drops the entry only when that
        // write succeeds, and one failure does not stop the rest.
        record.m_used = 0;
        if (record.Write())
            GetMasterData().standardBookings.remove(id);
        else
            all = false;
    }
    return all;
}
