/*
 * Resets the given store, or the global one, by refusing when read-only, deleting the record file
 * under an undo pause, and writing the first-run records. Only the global store pauses its history
 * and reloads master data.
 */
#include "store/BookReset.h"

#include "base/MessageSink.h"
#include "store/FirstRun.h"
#include "store/MasterData.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

namespace BookReset {

bool ResetBook(int language, CVarBase* store)
{
    CVarBase& base = store ? *store : GetGlobalBase();
    if (base.isReadOnly()) {
        ShowMessageId(93101, MessageStyle::IconWarning);
        return false;
    }
    // The new book's first records are no step: its history starts empty.
    const UndoPause pause(&base == &GetGlobalBase());
    if (!base.DeleteFile()) {
        ShowMessageId(93101, MessageStyle::IconWarning);
        return false;
    }
    const bool created = CreateFirstRunRecords(language, &base);
    // The master-data reload runs even when creating the records failed.
    if (&base == &GetGlobalBase())
        GetMasterData().reload();
    return created;
}

} // namespace BookReset
