/*
 * Chooses a start folder for saved files and, after a save, asks the user whether to open the file
 * or its folder. The open goes through a test hook when one is set, and to the desktop otherwise.
 */
#include "ui/SavedFiles.h"

#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/UiText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int SavedTextId = 99730;
constexpr int OpenFileTextId = 99731;
constexpr int OpenFolderTextId = 99732;
constexpr int CloseTextId = 99733;

// Set only through setOpenerForTests; while it is null, addresses open through the desktop.
void (*g_opener)(const QString&) = nullptr;

void openLocal(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (g_opener) {
        g_opener(url.toString());
        return;
    }
    QDesktopServices::openUrl(url);
}

} // namespace

namespace SavedFiles {

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

int offerToOpen(const QString& path, QWidget*, int headingId)
{
    const std::string where = toAnsi(QDir::toNativeSeparators(path));
    // With a heading, the path goes on a line of its own below it. Only the first %s is replaced,
    // with the path in native separators.
    std::string text = headingId ? LoadText(headingId) + "<br><br>%s" : LoadText(SavedTextId);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, where);
    const int choice = ShowChoice(text, MessageStyle::IconInformation, {OpenFileTextId, OpenFolderTextId, CloseTextId}, 2);
    if (choice == 0)
        openLocal(path);
    else if (choice == 1)
        openLocal(QFileInfo(path).absolutePath());
    return choice;
}

void setOpenerForTests(void (*opener)(const QString& url))
{
    g_opener = opener;
}

} // namespace SavedFiles
