/*
 * Lets the user save a table as a CSV file. The table's kind decides the layout, and the layout
 * decides the file filter in the save dialog. The dialog suggests either the given name or the
 * kind's default name inside the documents folder. Once a path is chosen, the file is written at
 * once. A failure is reported as a file error; on success the user is offered to open the file.
 */
#include "ui/CsvExportSupport.h"

#include "base/FileError.h"
#include "base/MessageSink.h"
#include "ui/SavedFiles.h"
#include "ui/UiText.h"
#include "ui/dialogs/FileDialog.h"

#include <QDir>

namespace {

constexpr int CreatedTextId = 168;
constexpr int CsvFilesTextId = 169;
constexpr int TextAndCsvFilesTextId = 176;
constexpr int AllFilesTextId = 29081;

} // namespace

namespace CsvExportSupport {

bool exportTable(QWidget* parent, const CsvTable& table, CsvExportKind kind, const QString& proposedName)
{
    const CsvLayout layout = csvLayoutOf(kind);
    // The quoted layout offers .csv and .txt together plus an all-files entry, while every other
    // layout offers only .csv.
    const QString filter = layout == CsvLayout::Quoted
                               ? idText(TextAndCsvFilesTextId) + QStringLiteral(" (*.csv *.txt);;") +
                                     idText(AllFilesTextId) + QStringLiteral(" (*)")
                               : idText(CsvFilesTextId) + QStringLiteral(" (*.csv)");
    const QString name = proposedName.isEmpty() ? fromAnsi(csvDefaultFileName(kind)) : proposedName;
    const QString chosen = FileDialog::getSaveFileName(parent, uiText("CSV-Export"),
                                                       QDir(SavedFiles::documentsFolder()).filePath(name), filter,
                                                       QStringLiteral("csv"));
    // An empty answer from the dialog writes nothing, shows no message and counts as no export.
    if (chosen.isEmpty()) {
        return false;
    }
    // The chosen path is turned into native separators before the extension check, and this same
    // string is used for writing, for the error message and for the offer to open.
    const std::string path = csvWithExtension(QDir::toNativeSeparators(chosen).toStdString());
    int error = 0;
    // On failure writeCsvFile leaves its error code in error, which ShowFileError turns into a
    // message naming the path.
    if (!writeCsvFile(path, table, layout, error)) {
        ShowFileError(error, path);
        return false;
    }
    SavedFiles::offerToOpen(QString::fromStdString(path), parent, CreatedTextId);
    return true;
}

} // namespace CsvExportSupport
