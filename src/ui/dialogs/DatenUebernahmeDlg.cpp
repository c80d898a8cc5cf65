/*
 * Implements the data-transfer dialog. The constructor builds the generation choice and the folder
 * row, and fills the folder list with candidate folders that hold old data for the chosen
 * generation; the list is filled again whenever the generation changes. start() checks the folder,
 * locks the inputs and hands the transfer to a worker thread that shares m_control and m_result
 * with the dialog. poll(), driven by a 100 ms timer, mirrors the worker's range and position in
 * the progress bar and, once m_workerDone is set, joins the worker and either reopens the inputs
 * or closes the dialog. reject() and the destructor set the stop flag and join, so no worker
 * outlives the dialog.
 */
#include "ui/dialogs/DatenUebernahmeDlg.h"

#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ui/UiText.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "store/UndoHistory.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace {

// Pause handed to the worker; start() copies it into m_control, so changing it later does not
// affect a transfer already running.
int s_pauseMs = 500;
// One-shot answer for the next browse(); it is cleared once used, and an empty string leaves the
// folder unchanged just as a cancelled file dialog would.
std::optional<QString> s_nextFolder;

QString fromFileSystem(const std::string& path)
{
    // Paths from DataTransfer are raw file-system bytes, so they are decoded with Qt's file-name
    // codec rather than taken as UTF-8.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The choice's text: the title and description of a "title|description" string.
QString versionText(int stringId, const QString& folder)
{
    // Only the first '|' splits the text: everything after it, further bars included, becomes the
    // description.
    const QString text = idText(stringId);
    const QString title = text.section(QLatin1Char('|'), 0, 0);
    QString description =
        plainText(text.section(QLatin1Char('|'), 1).replace(QStringLiteral("<br>"), QStringLiteral(" ")));
    // Every "%s" in the description is replaced by the folder in native separators; for an empty
    // folder the placeholder simply disappears.
    description.replace(QStringLiteral("%s"), QDir::toNativeSeparators(folder));
    return title + QStringLiteral("\n") + description;
}

} // namespace

void CDatenUebernahmeDlg::setPauseMs(int ms)
{
    s_pauseMs = ms;
}

void CDatenUebernahmeDlg::setNextFolder(const QString& folder)
{
    s_nextFolder = folder;
}

CDatenUebernahmeDlg::CDatenUebernahmeDlg(Mode mode, QWidget* parent, int generation)
    : QDialog(parent), m_mode(mode), m_version1(new QRadioButton(this)), m_version23(new QRadioButton(this)),
      m_folder(new QComboBox(this)), m_browse(new QPushButton(uiText("Durchsuchen..."), this)),
      m_start(new QPushButton(uiText("Starten"), this)),
      m_runningLabel(new QLabel(uiText("Daten werden übernommen.  Moment bitte..."), this)),
      m_progress(new QProgressBar(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("transferDialog"));
    setWindowTitle(uiText("Daten übernehmen"));
    auto* layout = new QVBoxLayout(this);

    const DataTransfer::Environment environment = DataTransfer::currentEnvironment();
    const QString found1 = fromFileSystem(DataTransfer::findOldFolder(DataTransfer::Generation1, environment));
    const QString found23 = fromFileSystem(DataTransfer::findOldFolder(DataTransfer::Generation23, environment));
    m_version23->setObjectName(QStringLiteral("version23Radio"));
    // The text id depends only on whether a folder of this generation was found, so the
    // description can show that folder or do without it.
    m_version23->setText(versionText(found23.isEmpty() ? 310 : 308, found23));
    m_version1->setObjectName(QStringLiteral("version1Radio"));
    m_version1->setText(versionText(found1.isEmpty() ? 309 : 307, found1));
    (generation == DataTransfer::Generation1 ? m_version1 : m_version23)->setChecked(true);
    layout->addWidget(m_version23);
    layout->addWidget(m_version1);
    layout->addSpacing(8);

    layout->addWidget(new QLabel(uiText("Bitte wählen Sie den Installationspfad:"), this));
    auto* folderRow = new QHBoxLayout;
    m_folder->setObjectName(QStringLiteral("folderComboBox"));
    m_folder->setProperty("controlId", 1216);
    m_folder->setEditable(true);
    m_folder->setMinimumWidth(460);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    layout->addLayout(folderRow);
    layout->addSpacing(8);

    m_runningLabel->setObjectName(QStringLiteral("runningLabel"));
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setProperty("controlId", 1217);
    // The range set here holds only until the first poll(), which replaces it with the worker's
    // own range.
    m_progress->setRange(0, 800);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_runningLabel->setVisible(false);
    // The note is shown only when the undo history reports one; otherwise no label is added.
    const std::string undoNote = GetUndoHistory().irreversibleNote();
    if (!undoNote.empty()) {
        auto* note = new QLabel(markupToHtml(undoNote), this);
        note->setObjectName(QStringLiteral("undoNoteLabel"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(m_runningLabel);
    layout->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_start->setDefault(true);
    auto* cancel = new QPushButton(uiText("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_start);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_start, &QPushButton::clicked, this, &CDatenUebernahmeDlg::start);
    connect(cancel, &QPushButton::clicked, this, &CDatenUebernahmeDlg::reject);
    connect(m_browse, &QPushButton::clicked, this, &CDatenUebernahmeDlg::browse);
    // The two radios are exclusive, so switching in either direction toggles m_version1, and this
    // single connection refills the folders for both.
    connect(m_version1, &QRadioButton::toggled, this, &CDatenUebernahmeDlg::fillFolders);
    connect(m_timer, &QTimer::timeout, this, &CDatenUebernahmeDlg::poll);
    // Fills the folder list for the generation checked just above; signals are connected first,
    // but fillFolders is called directly here.
    fillFolders();
}

CDatenUebernahmeDlg::~CDatenUebernahmeDlg()
{
    // Never let the worker outlive the objects it was given.
    if (m_worker) {
        // The stop flag is set before joining so that the worker ends at its next record instead
        // of finishing the whole transfer first.
        m_control.stop.store(true);
        m_worker->join();
    }
}

int CDatenUebernahmeDlg::generation() const
{
    return m_version1->isChecked() ? DataTransfer::Generation1 : DataTransfer::Generation23;
}

void CDatenUebernahmeDlg::fillFolders()
{
    m_folder->clear();
    const DataTransfer::Environment environment = DataTransfer::currentEnvironment();
    // Lists only candidates where old data of the current generation is present; other folders can
    // still be typed or browsed.
    for (const std::string& candidate : DataTransfer::candidateFolders(generation(), environment)) {
        if (DataTransfer::hasOldData(candidate, generation()))
            m_folder->addItem(QDir::toNativeSeparators(fromFileSystem(candidate)));
    }
}

void CDatenUebernahmeDlg::browse()
{
    QString chosen;
    if (s_nextFolder) {
        chosen = *s_nextFolder;
        s_nextFolder.reset();
    } else {
        // The dialog opens at the folder already typed, or at the home directory when the field is
        // empty.
        chosen = QFileDialog::getExistingDirectory(this, uiText("Bitte wählen Sie den Installationspfad:"),
                                                   m_folder->currentText().isEmpty() ? QDir::homePath()
                                                                                     : m_folder->currentText());
    }
    if (!chosen.isEmpty())
        m_folder->setCurrentText(QDir::toNativeSeparators(chosen));
}

void CDatenUebernahmeDlg::start()
{
    if (m_worker)
        return; // running: "Starten" does nothing more
    // The typed folder is trimmed, converted back to forward slashes, encoded to file-system bytes
    // and given a trailing slash before it is checked.
    const std::string folder = DataTransfer::withSlash(
        QFile::encodeName(QDir::fromNativeSeparators(m_folder->currentText().trimmed())).toStdString());
    const int chosen = generation();
    // A folder without old data of the chosen generation is refused before anything starts, and
    // the focus returns to the folder field.
    if (!DataTransfer::hasOldData(folder, chosen)) {
        ShowMessageId(314, MessageStyle::IconWarning);
        m_folder->setFocus();
        return;
    }
    // Only in Command mode does the user have to confirm; the second button is the default, so
    // pressing Enter does not start the transfer.
    if (m_mode == Mode::Command && ShowMessageId(311, MessageStyle::YesNo | MessageStyle::IconWarning |
                                                          MessageStyle::DefaultButton2) != MessageResult::Yes)
        return;
    // The control and the done flag are reset on every start, because a previous attempt that
    // ended as NotStarted may have left them set.
    m_control.stop.store(false);
    m_control.pauseMs = s_pauseMs;
    // A stop rolls back only in Command mode; in Startup mode whatever was carried over is kept.
    m_control.rollbackOnStop = m_mode == Mode::Command;
    m_workerDone.store(false);
    // Marked as run now and cleared again in poll() if the worker reports NotStarted.
    m_ran = true;
    m_start->setEnabled(false);
    m_browse->setEnabled(false);
    m_folder->setEnabled(false);
    m_version1->setEnabled(false);
    m_version23->setEnabled(false);
    m_runningLabel->setVisible(true);
    // The lambda captures the folder and generation by value; it writes m_result before setting
    // m_workerDone, and poll() reads the result only after seeing the flag.
    m_worker = std::make_unique<std::thread>([this, folder, chosen] {
        m_result = DataTransfer::run(folder, chosen, m_control);
        m_workerDone.store(true);
    });
    m_timer->start(100);
}

void CDatenUebernahmeDlg::poll()
{
    // The range is set before the value so that a position beyond the old range is not clipped.
    m_progress->setRange(0, m_control.range.load());
    m_progress->setValue(m_control.position.load());
    if (!m_workerDone.load())
        return;
    m_timer->stop();
    m_worker->join();
    m_worker.reset();
    // NotStarted means nothing was changed, so the dialog stays open with every input unlocked
    // again; any other outcome closes the dialog as accepted.
    if (m_result.outcome == DataTransfer::Result::Outcome::NotStarted) {
        // Nothing changed (an unreadable generation, no safety backup): say why and let
        // the user choose again.
        m_ran = false;
        std::string text = LoadText(93104);
        // Only the first "%s" in the loaded text is replaced with the worker's message.
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, m_result.message);
        ShowMessage(text, MessageStyle::IconWarning);
        m_start->setEnabled(true);
        m_browse->setEnabled(true);
        m_folder->setEnabled(true);
        m_version1->setEnabled(true);
        m_version23->setEnabled(true);
        m_runningLabel->setVisible(false);
        m_progress->setValue(0);
        return;
    }
    QDialog::accept();
}

void CDatenUebernahmeDlg::reject()
{
    if (m_worker) {
        // The worker looks at the request after each record it read; wait for it, so that
        // nothing of the transfer runs on after the dialog.
        m_control.stop.store(true);
        // The timer is stopped before the worker is reset so that poll() cannot run against a
        // worker that no longer exists.
        m_timer->stop();
        m_worker->join();
        m_worker.reset();
    }
    QDialog::reject();
}
