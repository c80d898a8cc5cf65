// libFuzzer target: arbitrary bytes as the journal that an interrupted posting of standing
// orders leaves next to the book. Finishing it must never crash or hang, must post no date
// twice (a monthly order due since 1.1.2030 has three dates up to 1.3.2030), and a journal
// it reports finished is gone.

#include "FuzzSupport.h"
#include "base/Folders.h"
#include "ledger/StandingOrderPosting.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/VarBase.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::QuietSink sink;
    setMessageSink(&sink);
    static const std::string book = [] {
        SetBaseFolder(fuzzsupport::folder("journal"));
        ensureFolder(GetDataPath());
        GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
        GetGlobalBase().DeleteFile();
        CreateFirstRunRecords(0);
        CBuchung order;
        order.m_standingOrder = 1;
        order.m_amount = 100;
        order.m_interval = 3; // monthly
        order.m_date = Date(1, 1, 2030);
        order.m_nextDue = Date(1, 1, 2030);
        if (!order.Add())
            std::abort();
        GetGlobalBase().Close();
        return fuzzsupport::readFile(GetDataPath("kelvor4.vdt"));
    }();
    // Every input starts from the same book.
    GetGlobalBase().Close();
    fuzzsupport::writeFile(GetDataPath("kelvor4.vdt"), reinterpret_cast<const uint8_t*>(book.data()), book.size());
    fuzzsupport::writeFile(StandingOrderPosting::journalPath(), data, size);
    std::vector<uint32_t> booked;
    const bool finished = StandingOrderPosting::finishInterrupted(Date(1, 3, 2030), &booked);
    GetGlobalBase().Close();
    std::error_code error;
    if (finished && std::filesystem::exists(StandingOrderPosting::journalPath(), error))
        std::abort();
    if (booked.size() > 3)
        std::abort();
    return 0;
}
