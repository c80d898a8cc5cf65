// libFuzzer target: arbitrary bytes as a backup file restored over a book, the whole way
// (reading, checking, staging, swapping in). A restore that answers false must leave the
// book's files byte for byte as they were; it must never crash or hang.

#include "FuzzSupport.h"
#include "base/Folders.h"
#include "store/Backup.h"
#include "store/FirstRun.h"
#include "store/VarBase.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::QuietSink sink;
    setMessageSink(&sink);
    const std::string folder = fuzzsupport::folder("restore");
    static const std::string book = [&folder] {
        SetBaseFolder(folder + "/book");
        ensureFolder(GetDataPath());
        GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
        GetGlobalBase().DeleteFile();
        CreateFirstRunRecords(0);
        GetGlobalBase().Close();
        return fuzzsupport::readFile(GetDataPath("kelvor4.vdt"));
    }();
    const std::string settings = "[GLOBAL]\r\nKomma=,\r\n";
    GetGlobalBase().Close();
    fuzzsupport::writeFile(GetDataPath("kelvor4.vdt"), reinterpret_cast<const uint8_t*>(book.data()), book.size());
    fuzzsupport::writeFile(GetDataPath("data.ini"), reinterpret_cast<const uint8_t*>(settings.data()),
                           settings.size());
    const std::string backup = folder + "/input.bk3";
    fuzzsupport::writeFile(backup, data, size);
    const bool restored = Backup::RestoreBackup(backup);
    GetGlobalBase().Close();
    if (!restored && (fuzzsupport::readFile(GetDataPath("kelvor4.vdt")) != book ||
                      fuzzsupport::readFile(GetDataPath("data.ini")) != settings))
        std::abort();
    return 0;
}
