// What a screen reader finds in the program: every view of the main window and every dialog
// gives each control the keyboard can reach a name, and the owner-drawn controls read as
// text (list rows and cells, markup texts, chart values, the buttons of a bar).
//
// A dialog added later belongs in the table of dialogs below; when one of its controls has
// no name the test fails with the dialog, the control's object name and its class.
#include "AppTestSupport.h"
#include "app/InfoDlg.h"
#include "app/MainFrame.h"
#include "app/Menus.h"
#include "base/Amount.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "base/RegistryProfile.h"
#include "ledger/BookingColumns.h"
#include "ledger/BookingEntry.h"
#include "ledger/LedgerSession.h"
#include "ledger/Period.h"
#include "ledger/QifImport.h"
#include "ledger/SearchCriteria.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/MasterData.h"
#include "store/Person.h"
#include "store/StandardBuchung.h"
#include "store/VarBase.h"
#include "store/Waehrung.h"
#include "ui/Accessibility.h"
#include "ui/UiText.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/NewTextCtrl.h"
#include "ui/controls/StatCtrl3D.h"
#include "ui/dialogs/AutoNotizenDlg.h"
#include "ui/dialogs/BackupRestoreDlg.h"
#include "ui/dialogs/BankKontenDlg.h"
#include "ui/dialogs/BankingRunDlg.h"
#include "ui/dialogs/BuchungDlg.h"
#include "ui/dialogs/BudgetEditDlg.h"
#include "ui/dialogs/CsvImportDlg.h"
#include "ui/dialogs/DatenUebernahmeDlg.h"
#include "ui/dialogs/DauerEditDlg.h"
#include "ui/dialogs/EinstellungenDlg.h"
#include "ui/dialogs/GruppeEditDlg.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/KennwortDlg.h"
#include "ui/dialogs/KontoEditDlg.h"
#include "ui/dialogs/MultiEditDlg.h"
#include "ui/dialogs/OptionBudgetDlg.h"
#include "ui/dialogs/OptionSpaltenDlg.h"
#include "ui/dialogs/OptionStandardDlg.h"
#include "ui/dialogs/OptionWaehrungDlg.h"
#include "ui/dialogs/PaypalDlg.h"
#include "ui/dialogs/PersonEditDlg.h"
#include "ui/dialogs/QifImportDlg.h"
#include "ui/dialogs/RegelDlgs.h"
#include "ui/dialogs/SplittenDlg.h"
#include "ui/dialogs/StammdatenListDlg.h"
#include "ui/dialogs/StandardEditDlg.h"
#include "ui/dialogs/StornoHinweisDlg.h"
#include "ui/dialogs/SuchenDlg.h"
#include "ui/dialogs/TanDlgs.h"
#include "ui/dialogs/TurnoverDlgs.h"
#include "ui/dialogs/UniBoxDlg.h"
#include "ui/dialogs/UniKalenderDlg.h"
#include "ui/dialogs/UniRechnerDlg.h"
#include "ui/dialogs/UniSpracheWaehlenDlg.h"
#include "ui/dialogs/UniSymbolWaehlenDlg.h"
#include "ui/dialogs/UniZeitraumDlg.h"
#include "ui/dialogs/WaehrungEditDlg.h"
#include "ui/views/OptionDlg.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

using DialogMaker = std::function<QWidget*(QWidget* parent)>;

// The controls below root that take the keyboard focus and have no name for a reader,
// each as "objectName (Class)"; a window without a title counts too.
QStringList unnamedControls(QWidget* root)
{
    QStringList missing;
    // A top-level root without a title is reported first, under its class name.
    if (root->isWindow() && root->windowTitle().trimmed().isEmpty())
        missing << QStringLiteral("window title (%1)").arg(QLatin1String(root->metaObject()->className()));
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Only controls a reader reaches by Tab count. Hidden and disabled widgets, widgets
        // without Tab focus and widgets that pass focus to a proxy are skipped. So are children
        // that live in another window, such as a dialog parented to the frame.
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
            w->window() != root->window())
            continue;
        // Example: a QLineEdit named strayEdit with neither label nor tooltip is reported as
        // "strayEdit (QLineEdit)".
        if (Accessibility::nameOf(w).trimmed().isEmpty())
            missing << QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()));
    }
    return missing;
}

// Lets the naming that follows a show run.
void settle()
{
    // This runs a fixed three passes rather than waiting, so events posted while the first pass is
    // handled are still delivered by the next two.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Adds a booking dated today through CBuchung::Add and returns the id it received. With the amount
// format set in initTestCase, 4590 is expected to read as 45,90 in the list.
uint32_t addBooking(uint32_t account, int kind, int32_t amount, const std::string& note, uint32_t category)
{
    CBuchung b;
    b.m_date = Date::today();
    b.m_kind = kind;
    b.m_account = account;
    b.m_amount = amount;
    b.m_note = note;
    b.m_category = category;
    b.Add();
    return b.m_id;
}

} // namespace

// One prepared application and book serve the whole binary. A fresh main window is made before
// each test function and destroyed after it.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyViewNamesItsControls_data();
    void everyViewNamesItsControls();
    void everyDialogNamesItsControls_data();
    void everyDialogNamesItsControls();
    void aControlWithoutNameIsReported();
    void listExposesRowsAsPlainText();
    void markupTextsReadAsPlainText();
    void chartsReadTheirValues();
    void buttonBarAndTabsExposeTheirButtons();
    void barsAndTabsWorkByKeyboard();
    void shiftF10OpensTheListMenu();
    void everyOptionsEntryIsInTheMenus();

private:
    // Declared before m_frame, so it is destroyed after the frame, and the temporary home and book
    // folders outlive the window that uses them.
    PreparedApp m_app;
    std::unique_ptr<CMainFrame> m_frame;
    // Filled in initTestCase with the first account and the first top-level expense category.
    uint32_t m_account = 0;
    uint32_t m_food = 0;
    // What the dialogs of the table edit; they live as long as the test.
    CBuchung m_booking;
    CBuchung m_order;
    CGruppen m_category;
    CKonto m_konto;
    CPerson m_person;
    CWaehrung m_currency;
    CStandardBuchung m_standard;
    CRegel m_rule;
    CBankingKonto m_bankAccount;
    CBankingKonto m_csvAccount;
    CBankingKonto m_paypalAccount;
    Period m_period;
    SearchCriteria m_criteria;
    BookingColumns m_columns;
    // Made in initTestCase after m_booking is filled, so the splitting dialog starts from that
    // booking.
    std::unique_ptr<BookingEntry> m_entry;
};

void TestAccessibility::initTestCase()
{
    // Preparing comes first because it sets HOME and the configuration folder, which the book and
    // language calls after it depend on.
    QVERIFY(m_app.prepare());
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    // Only an empty book gets the first-run records.
    if (IsBookEmpty())
        QVERIFY(CreateFirstRunRecords(GetLanguage()));
    LedgerSession::reset();
    // The amount format is fixed so the list test can look for 45,90 whatever the language's
    // default would be.
    SetAmountFormat(AmountFormat{",", "EUR"});
    MasterData& master = GetMasterData();
    master.reload();
    QVERIFY(!master.accounts.entries().empty());
    m_account = master.accounts.entries().front().id;
    // m_food is set only while it is still 0, so the first top-level expense category wins.
    for (const CategoryEntry& entry : master.categories.entries()) {
        if (!m_food && entry.parent == 0 && entry.kind == CategoryKind::Expense)
            m_food = entry.id;
    }
    QVERIFY(m_food);
    // These three bookings give the booking list at least the three rows that
    // listExposesRowsAsPlainText requires. One of them has the category and note it looks for.
    addBooking(m_account, BookingKind::Expense, 80000, "Miete", 0);
    addBooking(m_account, BookingKind::Expense, 4590, "Wocheneinkauf", m_food);
    addBooking(m_account, BookingKind::Income, 250000, "Gehalt", 0);

    m_booking.m_date = Date::today();
    m_booking.m_account = m_account;
    // The standing-order dialog gets a copy with the same date and account.
    m_order = m_booking;
    m_category.Read(m_food);
    m_konto.Read(m_account);
    m_bankAccount.m_name = "Girokonto";
    m_csvAccount.m_name = "Kreditkarte";
    m_csvAccount.m_kind = 2;
    m_paypalAccount.m_name = "Paypal";
    m_paypalAccount.m_kind = BankKind::Paypal;
    m_entry = std::make_unique<BookingEntry>(m_booking);
}

void TestAccessibility::init()
{
    // Every test gets a new main window. everyViewNamesItsControls may replace it with one built
    // in another language.
    m_frame = std::make_unique<CMainFrame>();
    m_frame->resize(1200, 900);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void TestAccessibility::cleanup()
{
    m_frame.reset();
}

void TestAccessibility::everyViewNamesItsControls_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("language");
    // Views 0 to 10 and the print preview 101, each in German and in English, make 24 rows.
    for (int language : {Language::German, Language::English}) {
        for (int view : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101})
            QTest::addRow("view %d, language %d", view, language) << view << language;
    }
}

// The whole main window with the view in it: menu bar, navigation, view.
void TestAccessibility::everyViewNamesItsControls()
{
    QFETCH(int, view);
    QFETCH(int, language);
    // The names come from shown texts, so they must be there in every language.
    struct Restore
    {
        ~Restore()
        {
            RegistryProfile::program().writeInt(RegistryProfile::KeyLanguage, Language::German);
            InitLanguage();
        }
    } restore;
    if (language != Language::German) {
        RegistryProfile::program().writeInt(RegistryProfile::KeyLanguage, language);
        QVERIFY(InitLanguage());
        // The frame from init was built in German, so a new frame is needed for its texts, and the
        // names derived from them, to be in the new language.
        m_frame = std::make_unique<CMainFrame>();
        m_frame->resize(1200, 900);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    // An unregistered view number fails here, with a clear cause, rather than inside ShowView.
    QVERIFY(ViewRegistry::hasView(view));
    QVERIFY(m_frame->ShowView(view));
    settle();
    // The whole frame is walked, so the controls of the menu bar and the navigation count along
    // with those of the view.
    const QStringList missing = unnamedControls(m_frame.get());
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("view %1 (%2): no accessible name: %3")
                            .arg(view)
                            .arg(QLatin1String(m_frame->currentViewWidget()->metaObject()->className()),
                                 missing.join(QStringLiteral(", ")))));
}

void TestAccessibility::everyDialogNamesItsControls_data()
{
    QTest::addColumn<DialogMaker>("make");
    // Each row holds a factory, so a dialog is only built when its row runs, with the current
    // frame as its parent.
    auto add = [](const char* name, DialogMaker make) { QTest::newRow(name) << make; };
    // Dialogs that edit a record get the test's fields. initTestCase filled these fields, and they
    // outlive each dialog.
    add("CBuchungDlg", [this](QWidget* p) { return new CBuchungDlg(m_booking, p); });
    add("CDauerEditDlg", [this](QWidget* p) { return new CDauerEditDlg(m_order, p); });
    add("CSplittenDlg", [this](QWidget* p) { return new CSplittenDlg(*m_entry, p); });
    add("CMultiEditDlg", [](QWidget* p) { return new CMultiEditDlg({}, p); });
    add("CStornoHinweisDlg", [](QWidget* p) { return new CStornoHinweisDlg(QStringLiteral("<b>Hinweis"), p); });
    add("CSuchenDlg", [this](QWidget* p) { return new CSuchenDlg(m_criteria, p); });
    add("CUniZeitraumDlg", [this](QWidget* p) { return new CUniZeitraumDlg(m_period, p); });
    add("CBudgetEditDlg", [this](QWidget* p) { return new CBudgetEditDlg(m_category, p); });
    add("COptionBudgetDlg", [](QWidget* p) { return new COptionBudgetDlg(p); });
    add("COptionSpaltenDlg", [this](QWidget* p) { return new COptionSpaltenDlg(m_columns, p); });
    add("COptionStandardDlg", [](QWidget* p) { return new COptionStandardDlg(p); });
    add("CStandardEditDlg", [this](QWidget* p) { return new CStandardEditDlg(m_standard, p); });
    add("CAutoNotizenDlg", [](QWidget* p) { return new CAutoNotizenDlg(p); });
    add("CGruppenDlg", [](QWidget* p) { return new CGruppenDlg(p); });
    add("CKontenDlg", [](QWidget* p) { return new CKontenDlg(p); });
    add("CPersonenDlg", [](QWidget* p) { return new CPersonenDlg(p); });
    add("CGruppeEditDlg", [this](QWidget* p) { return new CGruppeEditDlg(m_category, p); });
    add("CGruppeWaehlenDlg", [this](QWidget* p) { return new CGruppeWaehlenDlg(2, m_food, p); });
    add("CErsetzenDlg", [this](QWidget* p) { return new CErsetzenDlg(m_food, p); });
    add("CKontoEditDlg", [this](QWidget* p) { return new CKontoEditDlg(m_konto, false, p); });
    add("CPersonEditDlg", [this](QWidget* p) { return new CPersonEditDlg(m_person, false, p); });
    add("COptionWaehrungDlg", [](QWidget* p) { return new COptionWaehrungDlg(p); });
    add("CWaehrungEditDlg", [this](QWidget* p) { return new CWaehrungEditDlg(m_currency, false, p); });
    add("CUniKalenderDlg", [](QWidget* p) { return new CUniKalenderDlg(Date::today(), p); });
    add("CUniRechnerDlg", [](QWidget* p) { return new CUniRechnerDlg(p); });
    add("CUniSymbolWaehlenDlg", [](QWidget* p) { return new CUniSymbolWaehlenDlg(3, p); });
    add("CUniSpracheWaehlenDlg", [](QWidget* p) { return new CUniSpracheWaehlenDlg(p); });
    add("CUniBoxDlg", [](QWidget* p) {
        return new CUniBoxDlg("<b>Wirklich l\xf6schen?", MessageStyle::YesNo | MessageStyle::IconQuestion, p);
    });
    add("CBackupRestoreDlg", [](QWidget* p) { return new CBackupRestoreDlg(p); });
    add("CEinstellungenDlg", [](QWidget* p) { return new CEinstellungenDlg(p); });
    add("CKennwortDlg", [](QWidget* p) { return new CKennwortDlg(p); });
    add("CKennwortFestlegenDlg", [](QWidget* p) { return new CKennwortFestlegenDlg(p); });
    add("CZuruecksetzenDlg", [](QWidget* p) { return new CZuruecksetzenDlg(p); });
    add("CDatenUebernahmeDlg",
        [](QWidget* p) { return new CDatenUebernahmeDlg(CDatenUebernahmeDlg::Mode::Command, p); });
    add("CInfoDlg", [](QWidget* p) { return new CInfoDlg(p); });
    add("CQifImportDlg", [](QWidget* p) {
        // The QIF dialog needs an import that has already parsed a file, so a one-transaction bank
        // text is prepared first and the import is moved into the dialog.
        auto import = std::make_unique<QifImport>(QifImport::Options{});
        import->prepare("!Type:Bank\nD01/02/2024\nT-10.00\nPLaden\n^\n", "Giro");
        return new CQifImportDlg(QStringLiteral("giro.qif"), std::move(import), p);
    });
    add("CBankKontenDlg", [](QWidget* p) { return new CBankKontenDlg(p); });
    add("CUniHbciKontoDlg", [this](QWidget* p) { return new CUniHbciKontoDlg(m_bankAccount, p); });
    add("CUniCsvImportDlg", [this](QWidget* p) { return new CUniCsvImportDlg(m_csvAccount, p); });
    add("CUniPaypalDlg", [this](QWidget* p) { return new CUniPaypalDlg(m_paypalAccount, p); });
    add("CUniPaypalZugangDlg",
        [](QWidget* p) { return new CUniPaypalZugangDlg("Paypal", PaypalNvp::Credentials{}, true, p); });
    add("CUniBankingRunDlg", [this](QWidget* p) { return new CUniBankingRunDlg(m_bankAccount, false, p); });
    add("CUniBankingErrorDlg",
        [](QWidget* p) { return new CUniBankingErrorDlg("Girokonto", 9050, "Die Nachricht enth\xe4lt Fehler.", p); });
    add("CUniPinDlg", [](QWidget* p) { return new CUniPinDlg("Girokonto", true, p); });
    add("CUniTanDlg", [](QWidget* p) {
        TanChallenge challenge;
        challenge.text = "Bitte geben Sie die TAN ein.";
        return new CUniTanDlg("Girokonto", challenge, p);
    });
    add("CUniTanMethodDlg", [](QWidget* p) {
        return new CUniTanMethodDlg(
            {TanMethod{921, "pushTAN", false, 0, 0, 0}, TanMethod{942, "mobileTAN", false, 0, 0, 0}}, p);
    });
    add("CRegelnDlg", [](QWidget* p) { return new CRegelnDlg(p); });
    add("CRegelEditDlg", [this](QWidget* p) { return new CRegelEditDlg(m_rule, p); });
    add("CRegelBuchenDlg", [this](QWidget* p) { return new CRegelBuchenDlg(m_rule, p); });
    add("CDetailsDlg", [](QWidget* p) { return new CDetailsDlg({}, p); });
    add("CMultiManuellDlg", [](QWidget* p) { return new CMultiManuellDlg({}, p); });
}

void TestAccessibility::everyDialogNamesItsControls()
{
    QFETCH(DialogMaker, make);
    // The unique_ptr deletes the dialog at the end of the row even though the frame is its parent,
    // because a deleted QWidget first leaves its parent's children.
    std::unique_ptr<QWidget> dialog(make(m_frame.get()));
    QVERIFY(dialog);
    dialog->show();
    settle();
    // Only the dialog's own window is walked, and unnamedControls also requires the dialog to have
    // a window title.
    const QStringList missing = unnamedControls(dialog.get());
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("%1: no accessible name: %2")
                            .arg(QLatin1String(QTest::currentDataTag()), missing.join(QStringLiteral(", ")))));
}

// The check itself: an edit with nothing to name it by is found and reported by its name.
void TestAccessibility::aControlWithoutNameIsReported()
{
    CKontoEditDlg dialog(m_konto, false, m_frame.get());
    dialog.show();
    settle();
    // The dialog is shown to be clean first, so the single entry found after adding the edit can
    // only come from that edit.
    QVERIFY(unnamedControls(&dialog).isEmpty());
    auto* stray = new QLineEdit(&dialog);
    stray->setObjectName(QStringLiteral("strayEdit"));
    stray->show();
    settle();
    QCOMPARE(unnamedControls(&dialog), QStringList{QStringLiteral("strayEdit (QLineEdit)")});
    // What the user sees next to it names it.
    stray->setToolTip(QStringLiteral("Bemerkung"));
    // nameControls runs again over the dialog and takes the tooltip as the name.
    Accessibility::nameControls(&dialog);
    QCOMPARE(Accessibility::nameOf(stray), QStringLiteral("Bemerkung"));
}

// The booking list draws its rows itself; a reader walks them as a table of plain texts.
void TestAccessibility::listExposesRowsAsPlainText()
{
    QVERIFY(m_frame->ShowView(1));
    auto* list = m_frame->currentViewWidget()->findChild<CNewListCtrl3*>();
    QVERIFY(list);
    settle();
    // A list without a label of its own is called as the navigation calls its view.
    QCOMPARE(Accessibility::nameOf(list), Menus::commandLabel(32776).remove(QLatin1Char('&')));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QVERIFY(iface && iface->tableInterface());
    QAccessibleTableInterface* table = iface->tableInterface();
    // The accessible table has as many rows as the list's model.
    QCOMPARE(table->rowCount(), list->model()->rowCount());
    QVERIFY(table->rowCount() >= 3);
    QStringList cells;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (QAccessibleInterface* cell = table->cellAt(r, c))
                cells << cell->text(QAccessible::Name);
        }
    }
    QVERIFY2(cells.contains(QStringLiteral("Wocheneinkauf")), qPrintable(cells.join(QLatin1Char('|'))));
    // The sign depends on how the list shows an expense, so both forms pass.
    QVERIFY(cells.contains(QStringLiteral("-45,90")) || cells.contains(QStringLiteral("45,90")));
    // No cell may keep a markup tag.
    for (const QString& cell : cells)
        QVERIFY2(!cell.contains(QLatin1Char('<')), qPrintable(cell));
}

void TestAccessibility::markupTextsReadAsPlainText()
{
    struct Case
    {
        QWidget* control;
        QString expected;
    };
    // Both controls are parented to the frame and deleted with it in cleanup.
    auto* label = new CNewTextCtrl(m_frame.get());
    label->setText(QStringLiteral("<b>Kontostand"));
    auto* hyper = new CHtmlTextCtrl(m_frame.get());
    // The tags are dropped, but the spaces between them are kept, so three spaces stay between the
    // two parts.
    hyper->setText(QStringLiteral("<h1>Girokonto</h1>   <link>M\u00e4rz 2024</link>"));
    const Case cases[] = {
        {label, QStringLiteral("Kontostand")},
        {hyper, QStringLiteral("Girokonto   M\u00e4rz 2024")},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.control);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), c.expected);
    }
}

void TestAccessibility::chartsReadTheirValues()
{
    C3DStatCtrl pie(m_frame.get());
    // Each share is a value over the sum: 30 of 40 gives 75%, and 10 of 40 gives 25%. The bold tag
    // in the second label is stripped from its name.
    pie.setValues({30.0, 10.0});
    pie.setLabels({QStringLiteral("Lebensmittel"), QStringLiteral("<b>Auto")});
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pie);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Chart);
    QCOMPARE(iface->childCount(), 2);
    QCOMPARE(iface->child(0)->text(QAccessible::Name), QStringLiteral("Lebensmittel: 75%"));
    QCOMPARE(iface->child(1)->text(QAccessible::Name), QStringLiteral("Auto: 25%"));
    QCOMPARE(iface->child(1)->parent(), iface);
    QCOMPARE(iface->indexOfChild(iface->child(1)), 1);
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Lebensmittel: 75%; Auto: 25%"));

    CEAStatCtrl panel(m_frame.get());
    // The third bar is expected to read 165410, which is the income of 250000 less the expense of
    // 84590.
    panel.setBars(QStringLiteral("Girokonto"), QStringLiteral("M\u00e4rz"), 250000, 84590);
    iface = QAccessible::queryAccessibleInterface(&panel);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Girokonto M\u00e4rz"));
    QCOMPARE(iface->childCount(), 3);
    QCOMPARE(iface->child(0)->text(QAccessible::Name),
             idText(418) + QStringLiteral(": ") + CEAStatCtrl::barLabel(250000, panel.currencySymbol()));
    QCOMPARE(iface->child(2)->text(QAccessible::Name),
             idText(336) + QStringLiteral(": ") + CEAStatCtrl::barLabel(165410, panel.currencySymbol()));
}

void TestAccessibility::buttonBarAndTabsExposeTheirButtons()
{
    CButtonBar bar(m_frame.get());
    // The bar's text lists its buttons separated by |, after a leading markup tag, which gives
    // three buttons.
    bar.setText(QStringLiteral("<b>Neu|L\u00f6schen|Drucken"));
    bar.setCommand(0, 32804);
    bar.setCommand(1, 32805);
    bar.setDisabled(1, true);
    bar.setToolTip(1, QStringLiteral("Keine Buchung markiert"));
    bar.resize(400, 30);
    bar.show();
    QSignalSpy commands(&bar, &CButtonBar::commandTriggered);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    QCOMPARE(iface->role(), QAccessible::ToolBar);
    QCOMPARE(iface->childCount(), 3);
    QAccessibleInterface* first = iface->child(0);
    QAccessibleInterface* second = iface->child(1);
    QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Neu"));
    QCOMPARE(first->role(), QAccessible::PushButton);
    QCOMPARE(second->text(QAccessible::Description), QStringLiteral("Keine Buchung markiert"));
    QVERIFY(second->state().disabled);
    // A disabled button offers no action. Pressing it anyway emits nothing, so only the first
    // button's press is counted, with 32804.
    QVERIFY(second->actionInterface()->actionNames().isEmpty());
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), 32804);
    // Hit testing at a button's centre returns that same child interface.
    QCOMPARE(iface->childAt(first->rect().center().x(), first->rect().center().y()), first);

    CMyTabCtrl tabs(m_frame.get());
    tabs.setText(QStringLiteral("Einnahme|Ausgabe|Umbuchen"));
    QSignalSpy clicked(&tabs, &CMyTabCtrl::clicked);
    iface = QAccessible::queryAccessibleInterface(&tabs);
    QCOMPARE(iface->role(), QAccessible::PageTabList);
    QCOMPARE(iface->childCount(), 3);
    QCOMPARE(iface->child(2)->text(QAccessible::Name), QStringLiteral("Umbuchen"));
    // Pressing a tab through its accessible action selects it, emits clicked once, and the tab
    // then reads as checked.
    iface->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(tabs.selectedIndex(), 2);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(iface->child(2)->state().checked);
}

// The bar's commands are nowhere else in the menus: Tab reaches the bar, the arrow keys
// move over its buttons (past disabled ones) and Space presses one.
void TestAccessibility::barsAndTabsWorkByKeyboard()
{
    // A separate titled window, so the Tab order and the active window involve only the edit, the
    // bar and the tabs. Its title later becomes the bar's name.
    QWidget panel(m_frame.get(), Qt::Window);
    panel.setWindowTitle(QStringLiteral("Buchungen"));
    auto* edit = new QLineEdit(&panel);
    auto* bar = new CButtonBar(&panel);
    auto* tabs = new CMyTabCtrl(&panel);
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(edit);
    layout->addWidget(bar);
    layout->addWidget(tabs);
    bar->setText(QStringLiteral("Neu|L\u00f6schen|Drucken"));
    // The three buttons get commands 32804, 32805 and 32806, and the middle one is then disabled.
    for (int i = 0; i < 3; ++i)
        bar->setCommand(i, 32804 + i);
    bar->setDisabled(1, true);
    tabs->setText(QStringLiteral("Einnahme|Ausgabe|Umbuchen"));
    panel.resize(500, 120);
    panel.show();
    QApplication::setActiveWindow(&panel);
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    settle();
    // The window's first focus is not taken by the bar.
    QVERIFY(!bar->hasFocus());
    QSignalSpy commands(bar, &CButtonBar::commandTriggered);

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->keyButton(), 0);
    // Right from button 0 skips the disabled button 1 and lands on 2, so Space emits 32806.
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->keyButton(), 2);
    QCOMPARE(QAccessible::queryAccessibleInterface(bar)->focusChild()->text(QAccessible::Name),
             QStringLiteral("Drucken"));
    QTest::keyClick(bar, Qt::Key_Space);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), 32806);

    // Tab leaves the bar for the tabs. End selects the last tab (index 2), and Left moves back to
    // 1.
    QTest::keyClick(bar, Qt::Key_Tab);
    QTRY_VERIFY(tabs->hasFocus());
    QTest::keyClick(tabs, Qt::Key_End);
    QCOMPARE(tabs->selectedIndex(), 2);
    QTest::keyClick(tabs, Qt::Key_Left);
    QCOMPARE(tabs->selectedIndex(), 1);
    // The bar has no label of its own, so its name comes from the window title.
    QCOMPARE(Accessibility::nameOf(bar), QStringLiteral("Buchungen"));
}

// Shift+F10 opens a list's menu as the Menu key does, under the current row.
void TestAccessibility::shiftF10OpensTheListMenu()
{
    QVERIFY(m_frame->ShowView(1));
    QApplication::setActiveWindow(m_frame.get());
    auto* list = m_frame->currentViewWidget()->findChild<CNewListCtrl3*>();
    QVERIFY(list && list->model()->rowCount() > 0);
    // Row 0 is selected and the list focused, so the menu position can be checked against that
    // row.
    list->selectOnly(0);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QSignalSpy requested(list, &QWidget::customContextMenuRequested);
    bool menuShown = false;
    // The zero-delay timer looks for the active popup once events run after the key press. It
    // records that a menu opened and closes it.
    QTimer::singleShot(0, [&menuShown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(requested.count(), 1);
    // The point must fall in row 0: the rect of its first two cells, widened far to both sides and
    // by 2 pixels up and down. In effect only the vertical position is checked.
    QVERIFY(list->visualRect(list->model()->index(0, 0))
                .united(list->visualRect(list->model()->index(0, 1)))
                .adjusted(-1000, -2, 1000, 2)
                .contains(requested.at(0).at(0).toPoint()));
    QVERIFY(menuShown);
}

// The options page's links are not in the Tab order, so each of its commands must also be
// in the window's menu bar, with a label, to be reachable by keyboard.
void TestAccessibility::everyOptionsEntryIsInTheMenus()
{
    QSet<int> inMenus;
    // Walks submenus recursively. An action counts only when its data() holds a non-zero command
    // and its label is not empty.
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (const QAction* action : actions) {
            if (action->menu())
                collect(action->menu()->actions());
            else if (action->data().toInt() != 0 && !action->text().isEmpty())
                inMenus.insert(action->data().toInt());
        }
    };
    collect(m_frame->menuBar()->actions());
    QStringList missing;
    // Every entry of the options page's table must appear in the menus. Missing entries are listed
    // by command number.
    for (const COptionDlg::EntrySpec& entry : COptionDlg::kEntries) {
        if (!inMenus.contains(entry.command))
            missing << QString::number(entry.command);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the menus: ") + missing.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
