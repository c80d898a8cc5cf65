// libFuzzer target: arbitrary bytes as the data of an earlier generation. The input is
// split into an old record file and the three text lists; the transfer must carry over
// what it can read, or fail and roll back, and never crash, hang or write outside the
// book.

#include "banking/transfer/DataTransfer.h"
#include "banking/transfer/OldTextLists.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "store/FirstRun.h"
#include "store/VarBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class QuietSink : public MessageSink
{
public:
    int showMessage(const std::string&, unsigned style) override { return defaultAnswer(style); }
};

const std::string& folder()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-fuzz-old-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return path;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    setMessageSink(&sink);
    const std::string old = folder() + "/old/";
    std::filesystem::create_directories(old + "daten");
    // Four parts: the first two bytes give the lists' share of the input.
    const size_t split = size >= 2 ? (size_t(data[0]) | size_t(data[1]) << 8) % (size + 1) : 0;
    const uint8_t* rest = size >= 2 ? data + 2 : data;
    const size_t restSize = size >= 2 ? size - 2 : 0;
    const size_t lists = std::min(split, restSize);
    const size_t third = lists / 3;
    writeFile(old + "daten/gruppen.txt", rest, third);
    writeFile(old + "daten/personen.txt", rest + third, third);
    writeFile(old + "daten/konten.txt", rest + 2 * third, lists - 2 * third);
    writeFile(old + "daten/kelvor.vdt", rest + lists, restSize - lists);

    SetBaseFolder(folder() + "/book");
    ensureFolder(GetDataPath());
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    GetGlobalBase().DeleteFile();
    CreateFirstRunRecords(0);
    DataTransfer::Control control;
    control.takeBackup = false;
    const DataTransfer::Result result = DataTransfer::run(old, DataTransfer::Generation23, control);
    if (result.outcome == DataTransfer::Result::Outcome::Completed &&
        (result.counts.categories > OldTextLists::MaxCategories || result.counts.persons > OldTextLists::MaxPersons ||
         result.counts.accounts > OldTextLists::MaxAccounts))
        std::abort();
    return 0;
}
