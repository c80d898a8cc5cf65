#include "ledger/AutoNotes.h"

#include "base/MessageSink.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/UniqueStringArray.h"

namespace {

constexpr int RemoveSelectedId = 184;
constexpr int RemoveAllId = 186;

bool ask(int id)
{
    const unsigned question = MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;
    return ShowMessageId(id, question) == MessageResult::Ok;
}

// Clears the notes flag of every flagged booking whose note `drop` selects, writes those
// back, and files the others' notes again. Records are written after the pass, so that
// the iteration never sees a block it has just rewritten.
template <typename Drop> int clearFlags(Drop drop)
{
    CUniqueStringArray& notes = GetMasterData().notes;
    notes.RemoveAll();
    std::vector<uint32_t> ids;
    CBuchung booking;
    while (booking.Next()) {
        if (!booking.m_autoNote)
            continue;
        if (drop(booking.m_note))
            ids.push_back(booking.m_id);
        else
            notes.Add(booking.m_note);
    }
    int written = 0;
    for (uint32_t id : ids) {
        CBuchung record;
        if (!record.Read(id))
            continue;
        record.m_autoNote = 0;
        if (record.Write())
            ++written;
    }
    return written;
}

} // namespace

std::vector<std::string> AutoNotes::notes()
{
    return GetMasterData().notes.texts();
}

void AutoNotes::add(const std::string& note)
{
    GetMasterData().notes.Add(note);
}

void AutoNotes::rebuild()
{
    CUniqueStringArray& notes = GetMasterData().notes;
    notes.RemoveAll();
    CBuchung booking;
    while (booking.Next()) {
        if (booking.m_autoNote)
            notes.Add(booking.m_note);
    }
}

bool AutoNotes::removeAsked(const std::vector<std::string>& texts)
{
    if (texts.empty() || !ask(RemoveSelectedId))
        return false;
    remove(texts);
    return true;
}

bool AutoNotes::removeAllAsked()
{
    if (GetMasterData().notes.GetSize() == 0 || !ask(RemoveAllId))
        return false;
    removeAll();
    return true;
}

int AutoNotes::remove(const std::vector<std::string>& texts)
{
    // The same test as the list's own: equal without regard to case.
    CUniqueStringArray removed;
    for (const std::string& text : texts)
        removed.Add(text);
    return clearFlags([&](const std::string& note) { return removed.Contains(note); });
}

int AutoNotes::removeAll()
{
    return clearFlags([](const std::string&) { return true; });
}
