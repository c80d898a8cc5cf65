/*
 * Opens the book at start by making sure the data folder exists, then checking the record file in
 * a loop and acting on its state. Each state either returns read-write, switches the store to
 * read-only with a one-button warning, or asks the user through the message sink. The text
 * builders load translated strings by id and fill their placeholders with numbers and with paths
 * converted to CP1252. A process-wide restore hook, when set, adds a restore choice; after it
 * runs, the loop checks the file again. A damaged file offers opening read-only, repair (only when
 * writable) with a copy named from now, restore, or quit.
 */
#include "store/BookOpening.h"

#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "base/SystemErrorText.h"
#include "store/RecordFileCheck.h"
#include "store/RecordFileRepair.h"
#include "store/VarBase.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace BookOpening {

namespace {

// A function-local static, so the hook exists on first use; it stays empty until setRestoreHook,
// and an empty hook hides the restore button in both questions.
RestoreHook& restoreHook()
{
    static RestoreHook hook;
    return hook;
}

std::string number(uint64_t value)
{
    return std::to_string(value);
}

// Paths arrive as UTF-8 while the message texts are CP1252, so every path put into a message goes
// through this conversion.
std::string path8(const std::string& path)
{
    return utf8ToCp1252(path);
}

// "/data/book.dat" gives "/data", and a bare "book.dat" gives ".", so ensureFolder then works on
// the current directory.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

constexpr unsigned Warning = MessageStyle::Ok | MessageStyle::IconWarning;

// These messages name files by their full paths: they go out as a question with one
// button, whose box is wide enough for a path.
void tell(const std::string& text, unsigned style)
{
    ShowChoice(text, style, {91035}, 0);
}

// It both shows the warning and switches the store to read-only, so each read-only exit of
// openAtStart tells the user exactly once.
Outcome readOnly(CVarBase& store, const std::string& text)
{
    tell(text, Warning);
    store.setReadOnly(true);
    return Outcome::ReadOnly;
}

} // namespace

void setRestoreHook(RestoreHook hook)
{
    restoreHook() = std::move(hook);
}

std::string recordsText(const RecordFileCheck& check)
{
    struct ClassText
    {
        int type;
        int textId;
    };
    // Fixed display order: each listed type that has records gives one part, in this order,
    // whatever order the map yields.
    static constexpr ClassText classes[] = {{18, 91023}, {19, 91024}, {15, 91020},  {17, 91022}, {16, 91021},
                                            {20, 91025}, {21, 91026}, {101, 91027}, {102, 91028}};
    std::vector<std::string> parts;
    uint32_t other = 0;
    // Records of types the check does not know are summed into one trailing part; for example, two
    // unknown types with 3 and 2 records give a single part saying 5.
    for (const auto& [type, count] : check.recordsPerClass()) {
        if (!RecordFileCheck::isKnownType(type))
            other += count;
    }
    for (const ClassText& c : classes) {
        const auto it = check.recordsPerClass().find(c.type);
        if (it != check.recordsPerClass().end())
            parts.push_back(fillText(LoadText(c.textId), {number(it->second)}));
    }
    if (other > 0)
        parts.push_back(fillText(LoadText(91029), {number(other)}));
    // With neither known nor other records, string 91019 alone is returned instead of an empty
    // text.
    if (parts.empty())
        return LoadText(91019);
    std::string text;
    // Parts are joined with ", " and nothing before the first; findingsText joins the same way
    // with <br>, so each finding gets its own line.
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string findingsText(const RecordFileCheck& check)
{
    std::vector<std::string> lines;
    // The finding reports the file's whole length, not the count of trailing bytes.
    if (check.trailingBytes() != 0)
        lines.push_back(fillText(LoadText(91001), {number(check.fileLength())}));
    if (check.headerDamaged())
        lines.push_back(LoadText(91002));
    if (check.damagedBlocks() > 0)
        lines.push_back(fillText(LoadText(91003), {number(check.damagedBlocks()), number(check.firstDamagedBlock())}));
    if (check.badIdRecords() > 0)
        lines.push_back(fillText(LoadText(91004), {number(check.badIdRecords())}));
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "<br>") + line;
    return text;
}

std::string damagedText(const RecordFileCheck& check, const std::string& choices)
{
    return fillText(LoadText(91000), {path8(check.path()), findingsText(check), recordsText(check), choices});
}

std::string programChoicesText(const RecordFileCheck& check, const std::string& copyPath, bool canRestore)
{
    // A writable file gets the paragraph naming the copy's path; otherwise it gets the system text
    // for why writing fails.
    std::string text = check.writable() ? fillText(LoadText(91010), {path8(copyPath)})
                                        : fillText(LoadText(91011), {systemErrorText(check.writeError())});
    if (canRestore)
        text += " " + LoadText(91013);
    return text;
}

std::string cliChoicesText(const std::string& copyPath)
{
    return fillText(LoadText(91012), {path8(copyPath)});
}

std::string repairResultText(const RecordFileRepairResult& result, const RecordFileCheck& after)
{
    // On success the message names the cleared blocks, the records of the re-checked file and the
    // copy; a failure before any copy names only the failing path and error, and a later failure
    // also names the copy.
    if (result.ok)
        return fillText(LoadText(91040), {number(result.blocksCleared), recordsText(after), path8(result.copyPath)});
    if (result.copyPath.empty())
        return fillText(LoadText(91041), {path8(result.errorPath), systemErrorText(result.error)});
    return fillText(LoadText(91042), {path8(result.errorPath), systemErrorText(result.error), path8(result.copyPath)});
}

std::string readOnlyText(const std::string& path, int error)
{
    return fillText(LoadText(91050), {path8(path), systemErrorText(error)});
}

std::string unreadableText(const std::string& path, int error)
{
    return fillText(LoadText(91051), {path8(path), systemErrorText(error)});
}

std::string folderText(const std::string& folder, int error)
{
    return fillText(LoadText(91052), {path8(folder), systemErrorText(error)});
}

std::string cannotCreateText(const std::string& folder, int error)
{
    return fillText(LoadText(91053), {path8(folder), systemErrorText(error)});
}

Outcome openAtStart(CVarBase& store, std::time_t now)
{
    const std::string path = store.GetFileName();
    const std::string folder = folderOf(path);
    // errno is passed as ensureFolder left it.
    if (!ensureFolder(folder))
        return readOnly(store, folderText(folder, errno));
    // Cleared explicitly, so a store left read-only by an earlier pass or call opens writable when
    // the file is fine.
    store.setReadOnly(false);

    // Each restore attempt goes back through a fresh check, so a restored file meets the same
    // states; only an outcome leaves the loop.
    for (;;) {
        const RecordFileCheck check(path);
        const bool canRestore = static_cast<bool>(restoreHook());
        switch (check.state()) {
        // A missing file whose folder can be written opens read-write, since nothing is there to
        // lose.
        case RecordFileCheck::State::Missing:
            if (check.writable())
                return Outcome::ReadWrite;
            return readOnly(store, cannotCreateText(folder, check.writeError()));
        case RecordFileCheck::State::Unreadable:
            return readOnly(store, unreadableText(path, check.readError()));
        case RecordFileCheck::State::Valid:
            if (check.writable())
                return Outcome::ReadWrite;
            return readOnly(store, readOnlyText(path, check.writeError()));
        case RecordFileCheck::State::Empty: {
            if (!check.writable())
                return readOnly(store, readOnlyText(path, check.writeError()));
            // A new book is the default: the file holds nothing that could be lost.
            std::vector<int> buttons = {91033};
            if (canRestore)
                buttons.push_back(91034);
            buttons.push_back(91032);
            const std::string text = fillText(LoadText(91054), {path8(path)});
            const int answer = ShowChoice(text, MessageStyle::IconWarning, buttons, 0);
            // The answer index is mapped back to a button id; any index outside the list, such as
            // -1, counts as 91032, which is always pushed last and ends in Quit.
            const int chosen = answer >= 0 && answer < int(buttons.size()) ? buttons[size_t(answer)] : 91032;
            if (chosen == 91033)
                return Outcome::ReadWrite;
            if (chosen != 91034)
                return Outcome::Quit;
            // The hook's answer is not needed here: either way the file is checked again, and a
            // still-empty file asks once more.
            restoreHook()();
            continue;
        }
        case RecordFileCheck::State::Damaged:
            break;
        }

        // The copy's name comes from now and is built before the question, so the choices
        // paragraph can show it.
        const std::string copyPath = damagedCopyPath(path, now);
        // The button list shrinks when repair or restore is not possible, so positions shift; that
        // is why the answer is mapped through this list rather than read as a fixed index.
        std::vector<int> buttons = {91030};
        if (check.writable())
            buttons.push_back(91031);
        if (canRestore)
            buttons.push_back(91034);
        buttons.push_back(91032);
        // Opening read-only is the default: it changes nothing.
        const int answer = ShowChoice(damagedText(check, programChoicesText(check, copyPath, canRestore)),
                                      MessageStyle::IconWarning, buttons, 0);
        const int chosen = answer >= 0 && answer < int(buttons.size()) ? buttons[size_t(answer)] : 91032;
        switch (chosen) {
        case 91030:
            store.setReadOnly(true);
            return Outcome::ReadOnly;
        case 91031: {
            const RecordFileRepairResult result = RepairRecordFile(path, copyPath);
            // Re-checked after the repair so the result message counts the records of the file as
            // it now is.
            const RecordFileCheck after(path);
            // The engine's index and next id must come from the repaired file.
            store.SetFileName(path);
            if (result.ok) {
                tell(repairResultText(result, after), MessageStyle::Ok | MessageStyle::IconInformation);
                return Outcome::ReadWrite;
            }
            // A failed repair still reloads the file name, then leaves the store read-only with
            // the failure shown.
            return readOnly(store, repairResultText(result, after));
        }
        case 91034: {
            // A backup replaces the file; what could still be read of it is kept beside it.
            const RecordFileRepairResult copy = CopyRecordFileAside(path, copyPath);
            // If the copy cannot be made, the file is untouched, so the loop shows the same
            // question again.
            if (!copy.ok) {
                tell(fillText(LoadText(90001), {path8(copy.errorPath), systemErrorText(copy.error)}), Warning);
                continue;
            }
            // When no backup replaced the book, the damaged file is still in place, so its copy is
            // removed; either way the loop checks the file again.
            if (!restoreHook()())
                std::remove(copy.copyPath.c_str());
            continue;
        }
        default:
            return Outcome::Quit;
        }
    }
}

} // namespace BookOpening
