// The program on a damaged book: the one message at start with its choices, the read-only
// mode (data shown, changing commands disabled, no further boxes) and the repair.
#include "AppTestSupport.h"
#include "app/Kelvor4App.h"
#include "app/MainFrame.h"
#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/StringTable.h"
#include "store/Backup.h"
#include "store/BookOpening.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/RecordFileCheck.h"
#include "store/RecordFileRepair.h"
#include "store/VarBase.h"
#include "ui/UiMessageSink.h"
#include "ui/ReadOnlyMode.h"
#include "ui/UiText.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/dialogs/BackupRestoreDlg.h"
#include "ui/dialogs/UniBoxDlg.h"
#include "ui/views/BuchenDlg.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// Records what the core shows once the start is over.
class CountingSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override
    {
        texts.push_back(text);
        return defaultAnswer(style);
    }
    std::vector<std::string> texts;
};

// Answers the next message boxes, one after the other, by pressing the button with the
// next text of `press`; notes each box's text and buttons.
void answerBoxes(QStringList press, QStringList* texts, QList<QStringList>* buttons)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    auto last = std::make_shared<QPointer<CUniBoxDlg>>();
    auto queue = std::make_shared<QStringList>(std::move(press));
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<CUniBoxDlg*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box != last->data()) {
            *last = box;
            *texts << QString::fromStdString(cp1252ToUtf8(CUniBoxDlg::lastText()));
            QStringList labels;
            for (QPushButton* b : box->buttons()) {
                labels << b->text();
            }
            *buttons << labels;
            const QString wanted = queue->isEmpty() ? QString() : queue->takeFirst();
            QPushButton* target = nullptr;
            for (QPushButton* b : box->buttons()) {
                if (b->text() == wanted) {
                    target = b;
                }
            }
            if (target) {
                target->click();
            } else {
                box->reject();
            }
        }
        if (queue->isEmpty() || ++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

class TestDamagedBook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void damagedBookOpensReadOnlyOnRequest();
    void repairChosenInTheBoxMendsTheBook();
    void restoreChosenInTheBoxBringsBackTheBackupAndKeepsTheDamagedFile();

private:
    // A book of the first-run records and 40 bookings of today, its middle overwritten;
    // backed up to backupPath before the damage when one is given.
    void writeDamagedBook(const std::string& backupPath = {});

    PreparedApp m_app;
    std::unique_ptr<Ckelvor4App> m_program;
    QByteArray m_damaged;
    std::string m_path;
};

void TestDamagedBook::initTestCase()
{
    QVERIFY(m_app.prepare());
    SetLanguage(Language::German);
    UiMessageSink::install();
}

void TestDamagedBook::cleanup()
{
    m_program.reset();
    setMessageSink(nullptr);
    UiMessageSink::install();
    GetGlobalBase().setReadOnly(false);
}

void TestDamagedBook::writeDamagedBook(const std::string& backupPath)
{
    m_path = GetBaseFolder() + "daten/kelvor4.vdt";
    QDir(QString::fromStdString(GetBaseFolder() + "daten")).removeRecursively();
    QVERIFY(ensureFolder(GetBaseFolder() + "daten"));
    GetGlobalBase().SetFileName(m_path);
    QVERIFY(CreateFirstRunRecords(0));
    for (int i = 0; i < 40; ++i) {
        CBuchung b;
        b.m_date = Date::today();
        b.m_kind = BookingKind::Expense;
        b.m_account = 29;
        b.m_amount = 1000 + i;
        b.m_note = "Einkauf " + std::to_string(i);
        QVERIFY(b.Add());
    }
    if (!backupPath.empty()) {
        QVERIFY(Backup::WriteBackup(Backup::fileList(), backupPath));
    }
    std::fstream file(m_path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(40 * 256 + 17);
    const std::string noise(2000, '\xA7');
    file.write(noise.data(), std::streamsize(noise.size()));
    file.close();
    QFile f(QString::fromStdString(m_path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_damaged = f.readAll();
}

void TestDamagedBook::damagedBookOpensReadOnlyOnRequest()
{
    writeDamagedBook();
    const RecordFileCheck check(m_path);
    QVERIFY(check.isDamaged());
    const uint32_t intactBookings = check.recordsPerClass().at(CBuchung::TypeCode);
    QVERIFY(intactBookings > 0 && intactBookings < 40);

    QStringList texts;
    QList<QStringList> buttons;
    answerBoxes({uiText("Nur lesend öffnen")}, &texts, &buttons);
    Ckelvor4App::Options options;
    m_program = std::make_unique<Ckelvor4App>();
    QVERIFY(m_program->InitInstance(options));
    CMainFrame* frame = m_program->mainFrame();
    QVERIFY(frame);

    // One box: the file, what is wrong, how much could be read, the three choices.
    QCOMPARE(texts.size(), 1);
    QCOMPARE(buttons.front(),
             (QStringList{"Nur lesend öffnen", "Reparieren", "Sicherung wiederherstellen", "Beenden"}));
    const QString text = texts.front();
    QVERIFY2(text.contains(QString::fromStdString(m_path)), qPrintable(text));
    QVERIFY2(text.contains(QString("%1 Buchungen und Daueraufträge").arg(intactBookings)), qPrintable(text));
    QVERIFY2(text.contains("gehören zu keinem vollständigen Datensatz"), qPrintable(text));
    QVERIFY(GetGlobalBase().isReadOnly());
    QVERIFY(frame->windowTitle().endsWith("(nur lesend)"));

    // Nothing more is shown while the user goes about the program.
    CountingSink sink;
    setMessageSink(&sink);
    QVERIFY(frame->ShowView(1));
    auto* view = qobject_cast<CBuchenDlg*>(frame->currentViewWidget());
    QVERIFY(view);
    // The opening-balance row, then every booking that could be read.
    QCOMPARE(view->model().rowCount(), int(intactBookings) + 1);
    view->list()->selectOnly(1);
    for (int command : {32804, 32810, 32812, 32816, 32784, 32790, 32839}) {
        QVERIFY2(!frame->isCommandEnabled(command), qPrintable(QString::number(command)));
        QVERIFY(frame->handleCommand(command));
        QVERIFY(!QApplication::activeModalWidget());
    }
    // The view's own toolbar buttons and its button bar show them disabled too.
    for (QAction* action : view->actions()) {
        if (action->data().toInt() == 32804 || action->data().toInt() == 32816) {
            QVERIFY(!action->isEnabled());
        }
    }
    auto* bar = view->findChild<CButtonBar*>(QStringLiteral("buttonBar"));
    QVERIFY(bar);
    for (int i : {1, 2, 3}) { // new, edit, delete
        QVERIFY2(bar->isButtonDisabled(i), qPrintable(bar->buttonText(i)));
    }
    QVERIFY(!bar->isButtonDisabled(5)); // columns
    QVERIFY(!view->isCommandEnabled(32804));
    QVERIFY(!view->isCommandEnabled(32812));
    QVERIFY(view->isCommandEnabled(32815)); // copying changes nothing
    for (int command : {32776, 32777, 32800, 32779}) {
        QVERIFY(frame->isCommandEnabled(command));
    }
    // Return and Delete on a row reach the view's own commands.
    QTest::keyClick(view->list(), Qt::Key_Delete);
    QTest::keyClick(view->list(), Qt::Key_Return);
    QVERIFY(!QApplication::activeModalWidget());
    // The other views that change the book: standing orders, budget, online banking.
    for (int viewId : {3, 4, 5}) {
        QVERIFY(frame->ShowView(viewId));
        auto* other = frame->currentViewWidget()->findChild<CButtonBar*>(QStringLiteral("buttonBar"));
        QVERIFY(other);
        int blocked = 0;
        for (int i = 0; i < other->count(); ++i) {
            if (!ReadOnlyMode::changesBook(other->command(i))) {
                continue;
            }
            ++blocked;
            QVERIFY2(other->isButtonDisabled(i), qPrintable(other->buttonText(i)));
            // Keys and menus reach the view's commands without the bar.
            emit other->commandTriggered(other->command(i));
            QVERIFY2(!QApplication::activeModalWidget(), qPrintable(other->buttonText(i)));
        }
        QVERIFY2(blocked >= 3, qPrintable(QString::number(viewId)));
    }
    QVERIFY(frame->ShowView(0));
    QVERIFY(frame->ShowView(1));
    QVERIFY2(sink.texts.empty(), sink.texts.empty() ? "" : sink.texts.front().c_str());

    QFile f(QString::fromStdString(m_path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), m_damaged);
}

void TestDamagedBook::repairChosenInTheBoxMendsTheBook()
{
    writeDamagedBook();
    const RecordFileCheck check(m_path);
    QStringList texts;
    QList<QStringList> buttons;
    answerBoxes({uiText("Reparieren"), uiText("OK")}, &texts, &buttons);
    Ckelvor4App::Options options;
    m_program = std::make_unique<Ckelvor4App>();
    QVERIFY(m_program->InitInstance(options));
    QVERIFY(!GetGlobalBase().isReadOnly());
    QVERIFY(!m_program->mainFrame()->windowTitle().contains("nur lesend"));
    // The question, then the report naming the copy of the damaged file.
    QCOMPARE(texts.size(), 2);
    const QString copy = QString::fromStdString(damagedCopyPath(m_path, 0)).section(".damaged-", 0, 0);
    QVERIFY2(texts[1].contains(copy + ".damaged-"), qPrintable(texts[1]));

    const RecordFileCheck after(m_path);
    QCOMPARE(after.state(), RecordFileCheck::State::Valid);
    QCOMPARE(after.recordsPerClass(), check.recordsPerClass());
    QVERIFY(m_program->mainFrame()->ShowView(1));
    QVERIFY(m_program->mainFrame()->isCommandEnabled(32804));
}

void TestDamagedBook::restoreChosenInTheBoxBringsBackTheBackupAndKeepsTheDamagedFile()
{
    const std::string backup = GetBaseFolder() + "vorher.bk3";
    writeDamagedBook(backup);
    QStringList texts;
    QList<QStringList> buttons;
    // The first answer is a backup that is no backup: nothing changes and the question
    // comes again; then the real one.
    const std::string notABackup = GetBaseFolder() + "kein.bk3";
    std::ofstream(notABackup) << "kein Backup";
    CBackupRestoreDlg::setNextFileName(QString::fromStdString(notABackup));
    CBackupRestoreDlg::setNextFileName(QString::fromStdString(backup));
    answerBoxes({uiText("Sicherung wiederherstellen"), uiText("OK"), uiText("Sicherung wiederherstellen")}, &texts,
                &buttons);
    m_program = std::make_unique<Ckelvor4App>();
    QVERIFY(m_program->InitInstance(Ckelvor4App::Options()));
    CBackupRestoreDlg::clearFileNames();
    QCOMPARE(texts.size(), 3);
    QVERIFY(!GetGlobalBase().isReadOnly());

    const RecordFileCheck after(m_path);
    QCOMPARE(after.state(), RecordFileCheck::State::Valid);
    QCOMPARE(after.recordsPerClass().at(CBuchung::TypeCode), 40u);
    // The damaged file was copied aside unchanged before the backup replaced it, once.
    QStringList copies = QDir(QString::fromStdString(GetBaseFolder() + "daten"))
                             .entryList({QStringLiteral("kelvor4.vdt.damaged-*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QFile copy(QString::fromStdString(GetBaseFolder() + "daten/") + copies.front());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), m_damaged);
}

QTEST_MAIN(TestDamagedBook)
#include "tst_DamagedBook.moc"
