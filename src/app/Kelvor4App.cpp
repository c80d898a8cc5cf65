#include "app/Kelvor4App.h"
#include "app/GuardedApplication.h"

#include "app/MainFrame.h"
#include "app/SafetyCommands.h"
#include "app/SingleInstance.h"
#include "app/ViewRegistry.h"
#include "banking/BankingBackupFiles.h"
#include "banking/transfer/DataTransfer.h"
#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/RegistryProfile.h"
#include "base/StringTable.h"
#include "ledger/AutoNotes.h"
#include "ledger/FirstSteps.h"
#include "ledger/LedgerSession.h"
#include "ledger/StandingOrderPosting.h"
#include "store/AutoBackup.h"
#include "store/BookOpening.h"
#include "store/FirstRun.h"
#include "store/Interrupted.h"
#include "store/MasterData.h"
#include "store/Password.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"
#include "ui/Accessibility.h"
#include "ui/ColorScheme.h"
#include "ui/CommandIcons.h"
#include "ui/QtTranslations.h"
#include "ui/Theme.h"
#include "ui/UiMessageSink.h"
#include "ui/dialogs/BackupRestoreDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <unistd.h>

Ckelvor4App::Ckelvor4App() = default;
Ckelvor4App::~Ckelvor4App() = default;

Ckelvor4App::Options Ckelvor4App::parseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.contains(QLatin1String("/version"), Qt::CaseInsensitive)) {
            options.version = true;
        } else if (arg == QLatin1String("--quit-after-start")) {
            options.quitAfterStart = true;
        } else if (arg == QLatin1String("--base") && i + 1 < argc) {
            options.base = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.startsWith(QLatin1String("--base="))) {
            options.base = arg.mid(7);
        } else if (!arg.startsWith(QLatin1Char('-')) && arg.endsWith(QLatin1String(".bk3"), Qt::CaseInsensitive)) {
            // Made absolute now: the base folder becomes the working directory.
            options.backupFile = QFileInfo(arg).absoluteFilePath();
        }
    }
    return options;
}

bool Ckelvor4App::prepare(const Options& options)
{
    if (!options.base.isEmpty()) {
        if (!QDir().mkpath(options.base) || !QDir::setCurrent(options.base)) {
            std::fprintf(stderr, "zaldero: cannot use the base folder %s\n", qPrintable(options.base));
            return false;
        }
        SetBaseFolder(QDir::currentPath().toStdString());
    }

    // The user's profile and the language; the profile remembers the base folder.
    RegistryProfile& profile = RegistryProfile::program();
    InitLanguage();
    if (profile.getString(RegistryProfile::KeyPath).empty()) {
        profile.writeString(RegistryProfile::KeyPath, QDir::currentPath().toStdString());
    }
    CommandIcons::setGenericEntries();

    Theme::init();
    CommandIcons::setProgramEntries();
    Accessibility::install();
    return true;
}

int Ckelvor4App::writeVersion()
{
    const std::string version = LoadGermanText(100);
    // The program's own folder stands for the build tree's release folder.
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    QString folder =
        n > 0 ? QFileInfo(QString::fromLocal8Bit(path, static_cast<int>(n))).absolutePath() : QDir::currentPath();
    QFile file(folder + QStringLiteral("/version.htm"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(cp1252ToUtf8(version).c_str());
    }
    std::printf("Version %s\n", cp1252ToUtf8(version).c_str());
    return 0;
}

bool Ckelvor4App::InitInstance(const Options& options)
{
    CVarBase& store = GetGlobalBase();
    int earlierGeneration = 0;
    store.SetFileName(GetBaseFolder() + "daten/kelvor4.vdt");
    registerBankingBackupFiles();
    // The book is checked before anything reads or writes it; damage, a file that cannot
    // be written or a folder that cannot be made is told once, here.
    BookOpening::setRestoreHook(&CBackupRestoreDlg::restoreAtStart);
    // A restore or transfer cut short by a crash is finished or rolled back before the book
    // is read, and the user is told which.
    for (const Interrupted::Notice& notice : Interrupted::recoverAtStart())
        ShowMessage(notice.text, MessageStyle::Ok | (notice.warning ? MessageStyle::IconWarning
                                                                    : MessageStyle::IconInformation));
    switch (BookOpening::openAtStart(store, std::time(nullptr))) {
    case BookOpening::Outcome::Quit:
        m_quitChosen = true;
        return false;
    case BookOpening::Outcome::ReadOnly:
        break;
    case BookOpening::Outcome::ReadWrite:
        if (IsBookEmpty()) {
            earlierGeneration = DataTransfer::transferableGeneration(DataTransfer::currentEnvironment());
            CreateFirstRunRecords(GetLanguage());
        }
        break;
    }
    // The history beside the book: what a crash cut short is taken back before anything
    // reads the book, and the user is told.
    for (const UndoHistory::Notice& notice : openBookHistory()) {
        ShowMessage(notice.text,
                    MessageStyle::Ok | (notice.warning ? MessageStyle::IconWarning : MessageStyle::IconInformation));
    }
    LedgerSession::reset();
    GetMasterData().reload();

    CStammdaten settings;
    SetAmountFormat(AmountFormat{settings.GetKomma(), settings.GetWaehrung()});
    // Standing orders that fell due while the program was closed are booked before any
    // view opens; the completion list then reads their notes too.
    // A book open read-only takes none of them; they are booked at the next writable start.
    if (!store.isReadOnly())
        StandingOrderPosting::postAllDue(Date::today());
    AutoNotes::rebuild();
    CMainFrame::applyFontSize(settings.GetFontSize());

    registerProgramViews();
    m_frame = std::make_unique<CMainFrame>();
    m_frame->setQuitAfterFirstPaint(options.quitAfterStart);
    // Without a window manager "maximised" means nothing; fill the screen ourselves.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m_frame->setGeometry(screen->availableGeometry());
    }
    m_frame->showMaximized();
    // Later starts on this book bring this window to the front.
    m_instance = std::make_unique<SingleInstance>();
    m_instance->listen(SingleInstance::serverName(GetBaseFolder()), [this] {
        if (!m_frame)
            return;
        m_frame->setWindowState((m_frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        m_frame->show();
        m_frame->raise();
        m_frame->activateWindow();
    });
    // A book without bookings greets with its first steps rather than an empty view.
    const int view = FirstSteps::bookHasBookings() ? CMainFrame::viewForLastChild(settings.GetLastChild())
                                                   : CMainFrame::WelcomeView;
    // Until the password is given (and the offered transfer is done) the options page
    // stands in for the last view, so that no data shows.
    const bool passwordSet = Password::IsPasswordSet();
    const bool waitFirst = passwordSet || earlierGeneration != 0;
    if (!m_frame->ShowView(waitFirst ? 0 : view)) {
        m_frame->ShowView(0);
    }
    // The password comes before the transfer offer: replacing the book's settings is for
    // the one who may open it.
    if (passwordSet && !askPasswordAtStart(m_frame.get())) {
        m_quitChosen = true;
        return false;
    }
    if (earlierGeneration != 0 && !offerTransferAtStart(m_frame.get(), earlierGeneration)) {
        m_quitChosen = true;
        return false;
    }
    if (waitFirst && !m_frame->ShowView(view)) {
        m_frame->ShowView(0);
    }
    return true;
}

void Ckelvor4App::offerBackupRestore(const QString& fileName)
{
    if (m_frame && CBackupRestoreDlg::restoreFile(fileName))
        m_frame->closeWithoutStoring();
}

int Ckelvor4App::run(int& argc, char** argv)
{
    const Options options = parseArguments(argc, argv);
    if (!prepare(options)) {
        return 1;
    }
    if (options.version) {
        return writeVersion();
    }
    GuardedApplication app(argc, argv);
    // The desktop's dialogs speak the program's language too.
    QtTranslations::apply(GetLanguage());
    // Before any picture is drawn: the icons take their tints from the look.
    ColorScheme::apply();
    QApplication::setApplicationName(QString::fromLatin1(RegistryProfile::ProgramTitle));
    QApplication::setOrganizationName(QString::fromLatin1(RegistryProfile::CompanyKey));
    QApplication::setWindowIcon(CommandIcons::stripIcon(56));
    // Lets the desktop match the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zaldero.Zaldero"));
    UiMessageSink::install();
    // The book is open in another window already: show that one instead.
    if (SingleInstance::showRunning(SingleInstance::serverName(GetBaseFolder()))) {
        std::fprintf(stderr, "zaldero: the book in %s is open in a running Zaldero; its window was brought to the "
                             "front\n",
                     GetBaseFolder().c_str());
        return 0;
    }
    if (!InitInstance(options)) {
        // Quitting is one of the answers to a damaged book, not a failure.
        return m_quitChosen ? 0 : 1;
    }
    if (!options.backupFile.isEmpty()) {
        const QString file = options.backupFile;
        QTimer::singleShot(0, m_frame.get(), [this, file] { offerBackupRestore(file); });
    }
    const int code = QApplication::exec();
    // After a restore the book on disk is the backup's and nothing may be added to it;
    // a start-up measurement should not pay for a backup either.
    if (m_frame && m_frame->storesOnClose() && !options.quitAfterStart) {
        AutoBackup::runOnExit(Date::today());
    }
    m_instance.reset();
    m_frame.reset();
    return code;
}
