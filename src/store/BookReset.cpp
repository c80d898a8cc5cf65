#include "store/BookReset.h"

#include "base/MessageSink.h"
#include "store/FirstRun.h"
#include "store/MasterData.h"
#include "store/VarBase.h"

namespace BookReset {

bool ResetBook(int language, CVarBase* store)
{
    CVarBase& base = store ? *store : GetGlobalBase();
    if (base.isReadOnly()) {
        ShowMessageId(93101, MessageStyle::IconWarning);
        return false;
    }
    if (!base.DeleteFile()) {
        ShowMessageId(93101, MessageStyle::IconWarning);
        return false;
    }
    const bool created = CreateFirstRunRecords(language, &base);
    if (&base == &GetGlobalBase())
        GetMasterData().reload();
    return created;
}

} // namespace BookReset
