/*
 * Checks DialogBuilder, which turns an id, a template text, an optional rectangle and a
 * TemplateKind into a child widget of the dialog it was built for. Each add call names the widget
 * control plus its id and makes it reachable through control(id). It chooses the class from the
 * text's prefix, or from the kind when no recognised prefix is present, and removes the prefix
 * from the shown text. Factories registered for a ControlKind replace the built-in widget until
 * they are reset with nullptr. Translations and the language are global, so the widening slot
 * clears them and sets German again before returning.
 */
#include "base/Language.h"
#include "ui/controls/ButtonBar.h"
#include "ui/DialogBuilder.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/NewHelpCtrl.h"
#include "ui/controls/NewHtmlCtrl.h"
#include "ui/controls/NewTextCtrl.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Template texts become the controls their prefixes name, with the prefix removed and
// the text translated; longer translations widen single-line controls.
class TestDialogBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void prefixesPickControls_data();
    void prefixesPickControls();
    void hyperLabelsAlignAndLink();
    void helpPaneById();
    void factoriesReplaceControls();
    void translationWidensSingleLineControls();
    void screenshot();
};

// Runs once before all slots, so the resource variable and the theme hold for every control built
// later.
void TestDialogBuilder::initTestCase()
{
    qputenv("ZALDERO_RESOURCES", ZALDERO_SOURCE_RESOURCES);
    Theme::init();
}

// Each row gives the template text, the kind passed to add, the expected class name and the text
// the widget should show. In the prefixed rows the prefix alone decides the class, even though
// PushButton is passed every time. The tab and buttonbar rows leave shown empty, and the tab row
// is checked by its tabs instead.
void TestDialogBuilder::prefixesPickControls_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QString>("shown");

    using K = DialogBuilder::TemplateKind;
    const int button = static_cast<int>(K::PushButton);
    QTest::newRow("html") << QByteArray("<html><b>fett</b>") << button << QByteArray("CNewHtmlCtrl")
                          << QStringLiteral("<b>fett</b>");
    QTest::newRow("text") << QByteArray("<TEXT>Betrag:") << button << QByteArray("CNewTextCtrl")
                          << QStringLiteral("Betrag:");
    // <head> is not simply removed: it is replaced by a <big> tag in front of the text, so
    // "<head>Konto" shows "<big>Konto".
    QTest::newRow("head") << QByteArray("<head>Konto") << button << QByteArray("CNewTextCtrl")
                          << QStringLiteral("<big>Konto");
    QTest::newRow("htext") << QByteArray("<htext><link>Monat w\xe4hlen</link>") << button << QByteArray("CHtmlTextCtrl")
                           << QStringLiteral("<link>Monat w\u00e4hlen</link>");
    QTest::newRow("tab") << QByteArray("<tab>Einnahme|Ausgabe|Umbuchen") << button << QByteArray("CMyTabCtrl")
                         << QString();
    QTest::newRow("buttonbar") << QByteArray("<buttonbar>Neu|<b>L\xf6schen") << button << QByteArray("CButtonBar")
                               << QString();
    QTest::newRow("plain button") << QByteArray("&Speichern") << button << QByteArray("QPushButton")
                                  << QStringLiteral("&Speichern");
    QTest::newRow("check box") << QByteArray("Nur mit Budget") << static_cast<int>(K::CheckBox)
                               << QByteArray("QCheckBox") << QStringLiteral("Nur mit Budget");
    // <r> is not a prefix the builder acts on, so it stays in the shown text and the Label kind
    // alone picks CNewTextCtrl.
    QTest::newRow("plain label") << QByteArray("<r>Summe") << static_cast<int>(K::Label) << QByteArray("CNewTextCtrl")
                                 << QStringLiteral("<r>Summe");
}

// Besides class and text, every control must be named control1000, be returned by control(1000)
// and be a direct child of the dialog. The cast chain compares the text through the first listed
// class the widget turns out to be.
void TestDialogBuilder::prefixesPickControls()
{
    QFETCH(QByteArray, text);
    QFETCH(int, kind);
    QFETCH(QByteArray, className);
    QFETCH(QString, shown);

    QWidget dialog;
    DialogBuilder builder(&dialog);
    QWidget* w = builder.add(1000, text.toStdString(), static_cast<DialogBuilder::TemplateKind>(kind));
    QVERIFY(w);
    QCOMPARE(QByteArray(w->metaObject()->className()), className);
    QCOMPARE(w->objectName(), QStringLiteral("control1000"));
    QCOMPARE(builder.control(1000), w);
    QCOMPARE(w->parentWidget(), &dialog);
    if (auto* html = qobject_cast<CNewHtmlCtrl*>(w))
        QCOMPARE(html->text(), shown);
    else if (auto* label = qobject_cast<CHtmlTextCtrl*>(w))
        QCOMPARE(label->text(), shown);
    else if (auto* simple = qobject_cast<CNewTextCtrl*>(w))
        QCOMPARE(simple->text(), shown);
    else if (auto* push = qobject_cast<QAbstractButton*>(w))
        QCOMPARE(push->text(), shown);
    // The '|'-separated parts of the tab row become three tabs, and the third is labelled
    // Umbuchen.
    if (auto* tabs = qobject_cast<CMyTabCtrl*>(w)) {
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(2), QStringLiteral("Umbuchen"));
    }
}

// <btext> gives bottom and <ctext> centre vertical alignment. With <itext>, the sym:5 part is not
// shown as text but yields a non-null icon, leaving "Konten" as the text. The centred label is
// given a size before its link count is read.
void TestDialogBuilder::hyperLabelsAlignAndLink()
{
    QWidget dialog;
    DialogBuilder builder(&dialog);
    auto* bottom = qobject_cast<CHtmlTextCtrl*>(builder.add(1, "<btext>unten"));
    auto* centre = qobject_cast<CHtmlTextCtrl*>(builder.add(2, "<ctext><link>W\xe4hlen...</link>"));
    auto* icon = qobject_cast<CHtmlTextCtrl*>(builder.add(3, "<itext>sym:5Konten"));
    QVERIFY(bottom && centre && icon);
    QCOMPARE(bottom->verticalAlignment(), MarkupVAlign::Bottom);
    QCOMPARE(centre->verticalAlignment(), MarkupVAlign::Center);
    QCOMPARE(icon->text(), QStringLiteral("Konten"));
    QVERIFY(!icon->icon().isNull());
    centre->resize(200, 30);
    QCOMPARE(centre->linkCount(), 1);
}

// With id 49321 and the <help> prefix, the control becomes the builder's help pane, which keeps
// the HTML without the prefix.
void TestDialogBuilder::helpPaneById()
{
    QWidget dialog;
    DialogBuilder builder(&dialog);
    builder.add(49321, "<help><h1>Konto</h1><br><br>Geben Sie den Anfangssaldo an.");
    QVERIFY(builder.helpPane());
    QCOMPARE(builder.helpPane()->text(), QStringLiteral("<h1>Konto</h1><br><br>Geben Sie den Anfangssaldo an."));
}

// registerFactory is static, so a factory holds for every builder until it is registered again
// with nullptr. The factory receives the text with <colwnd> already removed, as "Datum|Betrag"
// shows. After the reset, the same builder's next <colwnd> control is no longer a QLabel, and
// later slots get the built-in control again.
void TestDialogBuilder::factoriesReplaceControls()
{
    DialogBuilder::registerFactory(ControlKind::ColumnHeader, [](const ControlText& text, QWidget* parent) {
        auto* label = new QLabel(QString::fromLatin1(text.text.c_str()), parent);
        return label;
    });
    QWidget dialog;
    DialogBuilder builder(&dialog);
    auto* header = qobject_cast<QLabel*>(builder.add(7, "<colwnd>Datum|Betrag"));
    QVERIFY(header);
    QCOMPARE(header->text(), QStringLiteral("Datum|Betrag"));
    DialogBuilder::registerFactory(ControlKind::ColumnHeader, nullptr);
    QVERIFY(!qobject_cast<QLabel*>(builder.add(8, "<colwnd>x")));
}

// A translation is looked up by the full template text including its prefix, and the prefix is
// removed after translating. A 14-high control widens to the translated text's advance plus one
// '0' advance plus 15. For example, 180 for the text plus 7 for the '0' gives a width of 202 in
// place of 60. The 40-high check box keeps its 60. With German set and translations cleared, the
// 14-high check box also stays at 60.
void TestDialogBuilder::translationWidensSingleLineControls()
{
    clearTranslations();
    addTranslation("Nur mit Budget", Language::English, "Only categories with a budget");
    addTranslation("<text>Konto:", Language::English, "<text>Account of the booking:");
    SetLanguage(Language::English);

    QWidget dialog;
    DialogBuilder builder(&dialog);
    auto* check = qobject_cast<QCheckBox*>(
        builder.add(10, "Nur mit Budget", QRect(10, 10, 60, 14), DialogBuilder::TemplateKind::CheckBox));
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("Only categories with a budget"));
    const QFontMetrics fm(check->font());
    QCOMPARE(check->width(), fm.horizontalAdvance(check->text()) + fm.horizontalAdvance(QLatin1Char('0')) + 15);

    auto* label = qobject_cast<CNewTextCtrl*>(builder.add(11, "<text>Konto:", QRect(10, 30, 40, 14)));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Account of the booking:"));
    QVERIFY(label->width() > 40);

    // A tall control keeps its width.
    auto* tall = builder.add(12, "Nur mit Budget", QRect(10, 50, 60, 40), DialogBuilder::TemplateKind::CheckBox);
    QCOMPARE(tall->width(), 60);

    // Setting German and clearing the translations leaves the global state as other slots expect
    // it.
    SetLanguage(Language::German);
    clearTranslations();
    auto* german = builder.add(13, "Nur mit Budget", QRect(10, 100, 60, 14), DialogBuilder::TemplateKind::CheckBox);
    QCOMPARE(german->width(), 60);
}

void TestDialogBuilder::screenshot()
{
    const QString dir = qEnvironmentVariable("ZALDERO_SHOTS");
    if (dir.isEmpty())
        QSKIP("set ZALDERO_SHOTS to a folder to write screenshots");
    QWidget dialog;
    dialog.resize(520, 300);
    dialog.setAutoFillBackground(true);
    DialogBuilder builder(&dialog);
    builder.add(1000, "<head>Buchung bearbeiten", QRect(10, 10, 300, 28));
    builder.add(1001, "<grayline>1", QRect(10, 40, 330, 4));
    builder.add(1002, "Datum:", QRect(10, 54, 80, 18), DialogBuilder::TemplateKind::Label);
    builder.add(1003, "<text>Betrag:", QRect(10, 78, 80, 18));
    builder.add(1004, "<htext>Der Betrag wird als <b>Ausgabe</b> gebucht. <link>Art \xe4ndern</link>",
                QRect(100, 54, 240, 40));
    builder.add(1005, "<textwnd>1.234,56 EUR", QRect(100, 100, 120, 22));
    builder.add(1006, "<bluewnd>Saldo: 500,00", QRect(230, 100, 110, 22));
    builder.add(1007, "<line>1", QRect(10, 132, 330, 4));
    builder.add(1008, "Nur mit Budget", QRect(10, 142, 200, 18), DialogBuilder::TemplateKind::CheckBox);
    builder.add(1009, "<colored><green>Buchen", QRect(10, 250, 100, 28));
    builder.add(1010, "<colored><red>L\xf6schen", QRect(120, 250, 100, 28));
    builder.add(1011, "Abbrechen", QRect(240, 250, 100, 28));
    builder.add(1012, "<ctext><b>Tipp:</b> Mit <link>Vorlagen</link> geht es schneller.", QRect(10, 170, 330, 40));
    // The help pane takes the right-hand 170 pixels at full height, beside the 330-wide form.
    builder.add(49321,
                "<help><h1>Buchung</h1><br><br>Geben Sie Datum, Betrag und Rubrik an.<br><br><link>Mehr "
                "dazu</link>",
                QRect(350, 0, 170, 300));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QDir().mkpath(dir);
    dialog.grab().save(dir + QStringLiteral("/dialog.png"));
}

QTEST_MAIN(TestDialogBuilder)
#include "tst_DialogBuilder.moc"
