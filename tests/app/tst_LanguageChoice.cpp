// The language and date-format choice: what it offers, what OK stores, and that the
// English language file shipped with the program is found and used.
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/RegistryProfile.h"
#include "base/StringTable.h"
#include "base/TextCodePage.h"
#include "ui/dialogs/UniSpracheWaehlenDlg.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

// Checks the language and date-format dialog, with HOME and XDG_CONFIG_HOME pointing into a
// temporary folder for the whole run.
class TestLanguageChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void offersLanguagesWithoutItalianAndAllFormats();
    void offersOnlyLanguagesWhoseFileIsInstalled();
    void okStoresChoiceAndReportsChange();

private:
    // Lives as long as the test object, so the redirected folders stay valid for every test.
    QTemporaryDir m_home;
};

void TestLanguageChoice::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before any `RegistryProfile` access below.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
    RegistryProfile::program().writeInt(RegistryProfile::KeyLanguage, Language::German);
    RegistryProfile::program().writeInt(RegistryProfile::KeyDateFormat, DateFormat::DayMonthYearDot);
    // Starts from German with the dotted day-month-year format, so each test sees a known
    // selection.
    InitLanguage();
}

void TestLanguageChoice::offersLanguagesWithoutItalianAndAllFormats()
{
    CUniSpracheWaehlenDlg dlg;
    QStringList languages;
    for (int i = 0; i < dlg.languageList()->count(); ++i)
        languages << dlg.languageList()->item(i)->text();
    // Every offered language ships with its file.
    QCOMPARE(languages, (QStringList{"Deutsch", "Nederlands", "English", "Français", "Español", "Polski"}));
    // Language numbers in the same order as the names above; number 5 is the one left out.
    std::vector<int> offered = offeredLanguages();
    QCOMPARE(offered, (std::vector<int>{0, 1, 2, 3, 4, 6}));
    // Six date formats; the last one is the year-first form with dashes.
    QCOMPARE(dlg.dateFormatList()->count(), 6);
    QCOMPARE(dlg.dateFormatList()->item(5)->text(), QString("yyyy-mm-dd"));
    QCOMPARE(dlg.selectedLanguage(), Language::German);
    // The stored dotted day-month-year format comes back as format 0.
    QCOMPARE(dlg.selectedDateFormat(), 0);
}

// Choosing a language without its file used to show German without a word; a language
// is offered once its file is there.
void TestLanguageChoice::offersOnlyLanguagesWhoseFileIsInstalled()
{
    // Empty base folder, so no user-placed language files exist yet.
    QTemporaryDir base;
    QTemporaryDir resources; // shipped with the English file only
    QVERIFY(QDir(resources.path()).mkpath("lang"));
    // Only the English file goes into the substitute resource folder, yet German is still counted.
    // So German needs no file here.
    QVERIFY(QFile::copy(QString::fromStdString(GetResourcePath() + "/lang/lang_kelvor4_com.ini"),
                        resources.path() + "/lang/lang_kelvor4_com.ini"));
    // Kept so the variable can be put back at the end for the remaining tests.
    const QByteArray previousResources = qgetenv("ZALDERO_RESOURCES");
    qputenv("ZALDERO_RESOURCES", resources.path().toUtf8());
    const std::string folder = base.path().toStdString() + "/";
    const std::string previous = GetBaseFolder();
    // The base folder is switched as well and restored from `previous` below.
    SetBaseFolder(folder);
    QCOMPARE(installedLanguages(), (std::vector<int>{Language::German, Language::English}));
    {
        // A French file in the base folder is enough for French to count as installed, although
        // the resources lack it.
        QFile french(QString::fromStdString(folder + "lang_kelvor4_fr.ini"));
        QVERIFY(french.open(QIODevice::WriteOnly));
        french.write("utf8=1\nitem=Buchungen\tÉcritures\n");
    }
    QCOMPARE(installedLanguages(), (std::vector<int>{Language::German, Language::English, Language::French}));
    CUniSpracheWaehlenDlg dlg;
    // The dialog offers exactly the installed languages, in the same order.
    QCOMPARE(dlg.languageList()->count(), 3);
    QCOMPARE(dlg.languageList()->item(2)->text(), QString("Français"));
    SetBaseFolder(previous);
    if (previousResources.isEmpty())
        qunsetenv("ZALDERO_RESOURCES");
    else
        qputenv("ZALDERO_RESOURCES", previousResources);
}

void TestLanguageChoice::okStoresChoiceAndReportsChange()
{
    {
        CUniSpracheWaehlenDlg dlg;
        // Selections are stored only when the dialog is accepted.
        dlg.selectLanguage(Language::English);
        dlg.selectDateFormat(DateFormat::YearMonthDay);
        dlg.accept();
        // True because both language and format differ from the stored German and dotted format.
        QVERIFY(dlg.changed());
    }
    QCOMPARE(RegistryProfile::program().getInt(RegistryProfile::KeyLanguage, -1), Language::English);
    QCOMPARE(RegistryProfile::program().getInt(RegistryProfile::KeyDateFormat, -1), DateFormat::YearMonthDay);
    // Accepting also switches the running language, not only the stored value.
    QCOMPARE(GetLanguage(), Language::English);
    QCOMPARE(QString::fromStdString(cp1252ToUtf8(LoadText(58020))), QString("Choose language"));
    QCOMPARE(QString::fromStdString(cp1252ToUtf8(LoadText(387))), QString("Cash"));

    {
        // A new dialog starts from the stored English, so accepting it unchanged reports no
        // change.
        CUniSpracheWaehlenDlg dlg; // the same choice again changes nothing
        QCOMPARE(dlg.selectedLanguage(), Language::English);
        dlg.accept();
        QVERIFY(!dlg.changed());
    }
    {
        // Polish letters survive: the texts switch to the Polish code page.
        CUniSpracheWaehlenDlg dlg;
        dlg.selectLanguage(Language::Polish);
        dlg.accept();
        QVERIFY(dlg.changed());
    }
    QCOMPARE(GetLanguage(), Language::Polish);
    QCOMPARE(QString::fromStdString(cp1252ToUtf8(LoadText(58020))), QString("Wybierz język"));
    QCOMPARE(QString::fromStdString(cp1252ToUtf8(LoadText(387))), QString("Gotówka"));
    {
        CUniSpracheWaehlenDlg dlg;
        // Returns to German and the dotted format, so the stored settings end as `initTestCase`
        // set them.
        dlg.selectLanguage(Language::German);
        dlg.selectDateFormat(DateFormat::DayMonthYearDot);
        dlg.accept();
        QVERIFY(dlg.changed());
    }
    QCOMPARE(QString::fromStdString(cp1252ToUtf8(LoadText(58020))), QString("Sprache wählen"));
}

QTEST_MAIN(TestLanguageChoice)
#include "tst_LanguageChoice.moc"
