#include "base/Language.h"
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QtTest>

// The desktop's dialogs follow the program's language: Qt's own texts come from the
// translations installed with Qt, and English goes back to Qt's own words.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogTextsFollowTheLanguage();
};

void TestQtTranslations::fileDialogTextsFollowTheLanguage()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
    const char* context = "QFileDialog";
    const char* source = "File &name:";
    QVERIFY(QtTranslations::apply(Language::German));
    QCOMPARE(QCoreApplication::translate(context, source), QStringLiteral("Datei&name:"));
    QVERIFY(QtTranslations::apply(Language::French));
    QVERIFY(QCoreApplication::translate(context, source) != QString::fromLatin1(source));
    QVERIFY(!QtTranslations::apply(Language::English));
    QCOMPARE(QCoreApplication::translate(context, source), QString::fromLatin1(source));
}

QTEST_MAIN(TestQtTranslations)
#include "tst_QtTranslations.moc"
