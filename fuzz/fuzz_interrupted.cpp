// libFuzzer target: arbitrary bytes as the marker of an interrupted restore or transfer,
// found in the data folder at start. The recovery must never crash, and must never touch a
// file outside the book's folders; the marker's own writer and reader must round-trip any
// value.

#include "base/Folders.h"
#include "base/MessageSink.h"
#include "store/Interrupted.h"
#include "store/VarBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& baseFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/zaldero-fuzz-interrupted-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return made ? std::string(made) : std::string("/tmp");
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    setMessageSink(nullptr);
    SetBaseFolder(baseFolder());
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    const std::string kind = data[0] & 1 ? "transfer" : "restore";
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        std::ofstream out(Interrupted::markerPath(kind), std::ios::binary | std::ios::trunc);
        out << text;
    }
    (void)Interrupted::recoverAtStart();

    // Whatever bytes a value holds (but NUL), it comes back as written.
    Interrupted::Marker marker;
    marker.kind = "fuzz";
    const std::string value = text.substr(0, text.find('\0'));
    marker.add("value", value);
    if (Interrupted::write(marker)) {
        Interrupted::Marker back;
        if (!Interrupted::read("fuzz", back) || back.get("value") != value)
            std::abort();
        Interrupted::remove("fuzz");
    }
    Interrupted::remove(kind);
    return 0;
}
