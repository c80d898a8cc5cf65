// libFuzzer target: arbitrary bytes as a record file, walked and read by several record
// classes, checked and repaired, then written to; the engine, the check and the repair must
// neither crash nor hang nor read out of bounds, reading must not change the file, and a
// repaired file must check clean.

#include "base/MessageSink.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/RecordFileCheck.h"
#include "store/RecordFileRepair.h"
#include "store/VarBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The shape of the online-banking records: lists, scrambled strings and a time.
class FuzzBankRecord : public CVarData
{
public:
    FuzzBankRecord() : CVarData(102) { FuzzBankRecord::Init(); }
    void Init() override
    {
        name.clear();
        secret.clear();
        lines.clear();
        numbers.clear();
        when = Time();
        amount = 0;
    }
    void Serialize(CVarBuffer& buffer) override
    {
        buffer.string(name);
        buffer.scrambledString(secret);
        buffer.stringList(lines);
        buffer.integerList(numbers);
        buffer.time(when);
        buffer.integer(amount);
    }
    std::string name;
    std::string secret;
    std::vector<std::string> lines;
    std::vector<int32_t> numbers;
    Time when;
    int32_t amount = 0;
};

class QuietSink : public MessageSink
{
public:
    int showMessage(const std::string&, unsigned) override { return MessageResult::Ok; }
};

template <class T> size_t walk(size_t& checksum)
{
    T record;
    size_t count = 0;
    while (record.Next()) {
        checksum += record.m_id;
        if (++count > 1000000)
            __builtin_trap(); // more records than blocks: the iteration does not end
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static const std::string path = "/tmp/fuzz_recordfile_" + std::to_string(::getpid()) + ".vdt";
    setMessageSink(&sink);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    CVarBase& base = GetGlobalBase();
    base.SetFileName(path);
    size_t checksum = 0;
    checksum += walk<CBuchung>(checksum);
    checksum += walk<CKonto>(checksum);
    checksum += walk<CGruppen>(checksum);
    checksum += walk<FuzzBankRecord>(checksum);

    for (uint32_t id = 0; id < 12; ++id) {
        CBuchung b;
        FuzzBankRecord r;
        checksum += b.Read(id) ? b.m_note.size() : 0;
        checksum += r.Read(id) ? r.lines.size() + r.secret.size() : 0;
        checksum += r.ReadAt(id) ? r.numbers.size() : 0;
    }

    // Reading never writes.
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        std::vector<uint8_t> now(size + 1);
        const size_t got = std::fread(now.data(), 1, now.size(), in);
        std::fclose(in);
        if (got != size || (size > 0 && std::memcmp(now.data(), data, size) != 0))
            __builtin_trap();
    }

    // The check, and the repair of what it finds: afterwards the file checks clean and
    // still holds every record the check counted.
    const RecordFileCheck check(path);
    checksum += check.recordCount() + check.damagedBlocks();
    if (check.isDamaged()) {
        const std::string copy = path + ".damaged";
        const RecordFileRepairResult repaired = RepairRecordFile(path, copy);
        std::remove(copy.c_str());
        const RecordFileCheck after(path);
        if (!repaired.ok || after.state() != RecordFileCheck::State::Valid ||
            after.recordsPerClass() != check.recordsPerClass())
            __builtin_trap();
        base.SetFileName(path);
    }

    // Writing into a once damaged file: add, grow, shrink and delete, then walk once more.
    CBuchung added;
    added.m_note = "fuzz";
    if (added.Add()) {
        CBuchung back;
        if (!back.Read(added.m_id) || back.m_note != "fuzz")
            __builtin_trap();
        back.m_note.assign(700, 'n');
        back.Write();
        back.m_note = "x";
        back.Write();
        back.m_used = 0;
        back.Write();
        if (back.Read(added.m_id))
            __builtin_trap(); // deleted, yet still there
    }
    checksum += walk<CBuchung>(checksum);
    if (base.IsOpen())
        __builtin_trap(); // an operation kept the file open
    base.DeleteFile();
    return checksum == size_t(-1) ? 1 : 0;
}
