/*
 * Wraps QFileDialog for saving and opening, with a shared queue of answers that, while it is not
 * empty, is used in order instead of showing a window. Both functions first record what they
 * propose, so lastProposal() reports it whether or not a queued answer was used.
 */
#include "ui/dialogs/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {

QStringList& queuedNames()
{
    // Function-local statics, created on first use and shared by every caller.
    static QStringList names;
    return names;
}

QString& proposal()
{
    static QString path;
    return path;
}

} // namespace

namespace FileDialog {

QString getSaveFileName(QWidget* parent, const QString& title, const QString& proposedPath, const QString& filter,
                        const QString& defaultSuffix)
{
    proposal() = proposedPath;
    // A queued empty name comes back empty, the same as Cancel. A queued name without a suffix
    // gets defaultSuffix: "report" with "pdf" becomes "report.pdf".
    if (!queuedNames().isEmpty()) {
        QString name = queuedNames().takeFirst();
        if (!name.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(name).suffix().isEmpty()) {
            name += QLatin1Char('.') + defaultSuffix;
        }
        return name;
    }
    QFileDialog dialog(parent, title, proposedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Clearing DontConfirmOverwrite keeps the replace question on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString getOpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                        bool details)
{
    proposal() = folder;
    // Queued names for opening are returned as given, with no suffix added.
    if (!queuedNames().isEmpty())
        return queuedNames().takeFirst();
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (details) {
        dialog.setViewMode(QFileDialog::Detail);
        // Room for the date column, which tells one backup from the next.
        dialog.resize(820, 480);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void setNextFileName(const QString& path)
{
    queuedNames().append(path);
}

void clearNextFileNames()
{
    queuedNames().clear();
}

bool hasNextFileName()
{
    return !queuedNames().isEmpty();
}

QString lastProposal()
{
    return proposal();
}

} // namespace FileDialog
