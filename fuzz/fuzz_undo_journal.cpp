// libFuzzer target: arbitrary bytes as the undo journal beside a small book. The reader must
// neither crash nor read out of bounds; what it reads, written again frame by frame, must
// read back the same (so a silently wrong history shows); and opening the history on the
// bytes (which takes back an unfinished step on the book) must leave a journal that reads
// back whole and without an unfinished step.

#include "base/MessageSink.h"
#include "store/Buchung.h"
#include "store/ChangeJournal.h"
#include "store/UndoHistory.h"
#include "store/VarBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds journal bytes from what the reader gave: the header, then for each step its begin frame,
// its image frames and a commit mark, then undo marks. Each undo mark pair is an UndoBegin and an
// UndoDone.
std::vector<uint8_t> written(const JournalContents& c)
{
    std::vector<uint8_t> bytes = ChangeJournal::header();
    auto add = [&](const std::vector<uint8_t>& f) { bytes.insert(bytes.end(), f.begin(), f.end()); };
    for (const JournalStep& s : c.steps) {
        add(ChangeJournal::beginFrame(s.number, s.time, s.single, s.name));
        // A missing before or after image goes in as nullptr, so it stays apart from an empty one.
        for (const RecordImage& i : s.images)
            ChangeJournal::appendImageFrame(bytes, s.number, i.typeCode, i.id, i.hasBefore ? i.before.data() : nullptr,
                                            i.before.size(), i.hasAfter ? i.after.data() : nullptr, i.after.size());
        add(ChangeJournal::markFrame(ChangeJournal::FrameKind::Commit, s.number));
    }
    // Undo marks go from the newest step back and stop at the first step not undone. With steps 1,
    // 2 and 3 where 2 and 3 are undone, marks follow for 3, then 2, and none for 1.
    for (auto it = c.steps.rbegin(); it != c.steps.rend() && it->undone; ++it) {
        add(ChangeJournal::markFrame(ChangeJournal::FrameKind::UndoBegin, it->number));
        add(ChangeJournal::markFrame(ChangeJournal::FrameKind::UndoDone, it->number));
    }
    return bytes;
}

// Compares the read contents a with the reread contents b step by step. The reread argument need
// only begin with the original one. Each reread image must be exactly as long as
// ChangeJournal::trimmedLength gives for the original.
bool same(const JournalContents& a, const JournalContents& b)
{
    if (a.steps.size() != b.steps.size())
        return false;
    for (size_t i = 0; i < a.steps.size(); ++i) {
        const JournalStep& x = a.steps[i];
        const JournalStep& y = b.steps[i];
        if (x.number != y.number || x.time != y.time || x.undone != y.undone || x.single != y.single ||
            x.name.textId != y.name.textId || x.name.argTextId != y.name.argTextId ||
            x.name.arg != y.name.arg.substr(0, x.name.arg.size()) || x.images.size() != y.images.size())
            return false;
        for (size_t k = 0; k < x.images.size(); ++k) {
            const RecordImage& p = x.images[k];
            const RecordImage& q = y.images[k];
            if (p.typeCode != q.typeCode || p.id != q.id || p.hasBefore != q.hasBefore || p.hasAfter != q.hasAfter ||
                ChangeJournal::trimmedLength(p.before.data(), p.before.size()) != q.before.size() ||
                ChangeJournal::trimmedLength(p.after.data(), p.after.size()) != q.after.size())
                return false;
        }
    }
    return true;
}

// A temporary folder made once for the process and reused for every input; /tmp is used if mkdtemp
// fails.
std::string folder()
{
    static std::string dir = [] {
        char pattern[] = "/tmp/fuzz-undo-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setMessageSink(nullptr);
    const JournalContents c = ChangeJournal::parseJournal(data, size);
    // The valid part may not reach past the input, and a pending step must begin inside it.
    if (c.validEnd > size || (c.pending != PendingKind::None && c.pendingOffset >= c.validEnd))
        std::abort();
    const std::vector<uint8_t> again = written(c);
    const JournalContents d = ChangeJournal::parseJournal(again.data(), again.size());
    // Bytes that are no journal must rewrite to one without steps. A journal must reread as the
    // same steps, with nothing pending and valid up to its last byte.
    if (!c.isJournal ? !d.steps.empty() : !same(c, d) || d.pending != PendingKind::None || d.validEnd != again.size())
        std::abort();

    // The whole history on these bytes, beside a book of a few records.
    const std::string dir = folder();
    CVarBase& base = GetGlobalBase();
    // Each input gets a new book of three bookings, with amounts 0, 100 and 200.
    base.SetFileName(dir + "/kelvor4.vdt");
    base.DeleteFile();
    for (int i = 0; i < 3; ++i) {
        CBuchung b;
        b.m_amount = 100 * i;
        b.Add();
    }
    const std::string path = dir + "/kelvor4.jnl";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // A ".damaged" copy from an earlier input is removed so none carries over.
    std::remove((path + ".damaged").c_str());
    UndoHistory& history = GetUndoHistory();
    std::vector<UndoHistory::Notice> notices;
    // Only a history that opens is stepped back and forward and closed. The journal then left on
    // disk must read as a journal with nothing pending, valid to its end.
    if (history.open(path, notices)) {
        history.undo();
        history.redo();
        history.close();
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const JournalContents e = ChangeJournal::parseJournal(after.data(), after.size());
        if (!e.isJournal || e.pending != PendingKind::None || e.validEnd != after.size())
            std::abort();
    }
    base.SetFileName("daten.vdt");
    return 0;
}
