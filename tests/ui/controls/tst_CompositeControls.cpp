// The composite controls of the views and the main window: tab strip, option page list,
// navigation group, button bar, income/expense panel, and the theme and picture tables.
#include "base/Amount.h"
#include "ui/CommandIcons.h"
#include "ui/Theme.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/GroupCtrl2.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/OptionPageList.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/views/OptionDlg.h"

#include <QFontMetrics>
#include <QMenu>
#include <QRawFont>
#include <QSignalSpy>
#include <QtTest>

// Each private slot is one QtTest case, run in the order declared. A slot with the suffix _data
// fills a table, and the slot of the same name without it runs once per row, reading the row
// through QFETCH or QTEST.
class TestCompositeControls : public QObject
{
    Q_OBJECT

private slots:
    void tabStripSplitsItsText_data();
    void tabStripSplitsItsText();
    void tabStripLayoutAndClicks();
    void optionListFillsTwoColumns();
    void optionListRejectsShortTextsAndOverflow();
    void optionListLinkNeedsPressAndReleaseOnIt();
    void optionPageDisablesEntriesWithoutDialog();
    void groupListColoursAndHeight();
    void groupListIgnoresDisabledItemsAndHeaders();
    void buttonBarRunsCommandOnlyOnSameButton();
    void buttonBarLayout();
    void buttonBarOverflowOffersHiddenButtons();
    void panelBarLengths_data();
    void panelBarLengths();
    void panelLabelsGroupThousands();
    void commandIconTable();
    void symbolStripShowsTheDefaultRecords_data();
    void symbolStripShowsTheDefaultRecords();
    void picturesAreCrispAtHighPixelRatio();
    void themeTables();
};

// Rows pair a '|'-separated text with the number of tabs it must give. The empty text gives no
// tab, not one empty tab. The last row builds 25 names, "T0" to "T24", but expects 20, so the
// strip keeps twenty tabs.
void TestCompositeControls::tabStripSplitsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("three") << "Einnahme|Ausgabe|Umbuchen" << 3;
    QTest::newRow("no bar") << "Handbuch" << 1;
    QTest::newRow("empty") << "" << 0;
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QString("T%1").arg(i);
    QTest::newRow("more than 20") << many.join('|') << 20;
}

void TestCompositeControls::tabStripSplitsItsText()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    CMyTabCtrl tabs;
    tabs.resize(900, 30);
    tabs.setText(text);
    QCOMPARE(tabs.count(), count);
    // Painting an empty strip draws only the background and must not fail.
    QImage image(tabs.size(), QImage::Format_ARGB32);
    tabs.render(&image);
    // The background colour is compared only for the empty strip. With tabs, the row only requires
    // that render returns.
    if (count == 0) {
        QCOMPARE(image.pixelColor(10, 20), Theme::colour(Theme::TabBackground));
    }
}

void TestCompositeControls::tabStripLayoutAndClicks()
{
    CMyTabCtrl tabs;
    tabs.resize(600, 30);
    tabs.setText("Einnahme|Ausgabe|Umbuchen");
    // The expected geometry assumes the strip lays out its labels in a bold 9-point font of the
    // theme's default face.
    QFont bold(Theme::defaultFace());
    bold.setPointSize(9);
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The first tab starts 16 pixels in. Its width is its label's advance plus 21, since width
    // minus one is compared: a label advancing 56 pixels gives a tab 77 wide.
    QCOMPARE(tabs.tabRect(0).left(), 16);
    QCOMPARE(tabs.tabRect(0).width() - 1, fm.horizontalAdvance("Einnahme") + 20);
    // A QRect's right() is left() + width() - 1, so the second tab starting at the first's right()
    // means neighbouring tabs share one pixel column.
    QCOMPARE(tabs.tabRect(1).left(), tabs.tabRect(0).right());
    QCOMPARE(tabs.tabRect(2).bottom(), tabs.height() - 1); // down to the frame line

    QSignalSpy clicked(&tabs, &CMyTabCtrl::clicked);
    // setText leaves tab 0 selected, so clicking it emits no clicked. The signal comes only from a
    // click that moves the selection, as the click on tab 2 does.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center()); // already selected
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(tabs.selectedIndex(), 2);
    // With three tabs the valid indices are 0 to 2, so 7 leaves the selection at 2.
    tabs.setSelectedIndex(7); // out of range: ignored
    QCOMPARE(tabs.selectedIndex(), 2);
}

void TestCompositeControls::optionListFillsTwoColumns()
{
    COptionDlg page;
    page.resize(900, 700);
    page.show();
    COptionCtrl* list = page.optionList();
    QCOMPARE(list->count(), 13);
    // contentHeight's value is discarded. It is called before any entry rect is read, here and in
    // the tests below.
    list->contentHeight();
    QCOMPARE(list->entry(0).title, QString("Grundeinstellungen"));
    QCOMPARE(list->entry(1).title, QString("Rubriken"));
    int left = 0, right = 0;
    // Entries whose rect starts at x 0 count as the left column. The checks below show a
    // row-by-row order: entries 0 and 1 share top 0, entry 1 lies right of entry 0, and entry 2
    // starts below. So even indices go left and odd ones right, and thirteen entries split 7 to 6.
    for (int i = 0; i < 13; ++i) {
        const QRect r = list->entry(i).rect;
        (r.left() == 0 ? left : right) += 1;
    }
    QCOMPARE(left, 7);
    QCOMPARE(right, 6);
    QCOMPARE(list->entry(0).rect.top(), 0);
    QCOMPARE(list->entry(1).rect.top(), 0);
    QVERIFY(list->entry(1).rect.left() > list->entry(0).rect.right());
    QVERIFY(list->entry(2).rect.top() > list->entry(0).rect.bottom());
    // Entry 9's command 53252 is the one the predicate in optionPageDisablesEntriesWithoutDialog
    // lets through.
    QCOMPARE(list->entry(9).command, 53252);
}

void TestCompositeControls::optionListRejectsShortTextsAndOverflow()
{
    COptionCtrl list;
    // addEntryText returns the new entry's index or -1. A text needs three '|'-separated parts, so
    // "Nur|zwei" and the empty text are refused.
    QCOMPARE(list.addEntryText("Nur|zwei", 1, 100), -1);
    QCOMPARE(list.addEntryText("", 1, 100), -1);
    for (int i = 0; i < COptionCtrl::MaxEntries; ++i) {
        QCOMPARE(list.addEntryText(QString("T%1|D|L").arg(i), 1, 100 + i), i);
    }
    QCOMPARE(list.addEntryText("Eins zu viel|D|L", 1, 999), -1);
    // Once MaxEntries entries are accepted, the next one is refused, and the count of 40 pins
    // MaxEntries at 40.
    QCOMPARE(list.count(), 40);
}

void TestCompositeControls::optionListLinkNeedsPressAndReleaseOnIt()
{
    COptionCtrl list;
    list.resize(700, 400);
    list.addEntryText("A|Beschreibung|Los...", 1, 32784);
    list.addEntryText("B|Beschreibung|Weiter...", 1, 32790);
    list.show();
    list.contentHeight();
    QSignalSpy spy(&list, &COptionCtrl::commandTriggered);
    const QPoint link0 = list.entry(0).linkRect.center();
    const QPoint link1 = list.entry(1).linkRect.center();
    // Press and release on link 0 emit its command once. Pressing on link 0 and releasing on link
    // 1 emits nothing, and so does a click 60 pixels into the title. A point outside the list maps
    // to no link (-1).
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, link0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 32784);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, link0);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, link1);
    QCOMPARE(spy.count(), 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.entry(0).rect.topLeft() + QPoint(60, 2)); // title
    QCOMPARE(spy.count(), 1);
    QCOMPARE(list.linkAt(QPoint(-5, -5)), -1);
}

void TestCompositeControls::optionPageDisablesEntriesWithoutDialog()
{
    // The second argument decides, per command, whether the page may offer it. Only 53252 passes
    // here, so entry 1's link stays silent while entry 9's emits commandRequested with 53252.
    COptionDlg page(nullptr, [](int command) { return command == 53252; });
    page.resize(900, 700);
    page.show();
    COptionCtrl* list = page.optionList();
    list->contentHeight();
    QSignalSpy spy(&page, &COptionDlg::commandRequested);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entry(1).linkRect.center());
    QCOMPARE(spy.count(), 0); // categories: no dialog yet
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entry(9).linkRect.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 53252);
}

// Builds count groups. Each is a header "Gruppe n" with command 0 and one child whose command is
// 40000 plus the group's zero-based index. So fillFromMenu gives two rows per group: the header,
// then its item.
static QVector<MenuNode> groups(int count)
{
    QVector<MenuNode> menu;
    for (int g = 0; g < count; ++g) {
        MenuNode sub{QString("Gruppe %1").arg(g + 1), 0, {}};
        sub.children.push_back(MenuNode{QString("Befehl %1").arg(g), 40000 + g, {}});
        menu.push_back(sub);
    }
    return menu;
}

void TestCompositeControls::groupListColoursAndHeight()
{
    CGroupCtrl2 group;
    group.resize(200, 100);
    group.fillFromMenu(groups(8));
    QCOMPARE(group.rows().size(), 16);
    QVector<int> colours;
    // Headers carry colour -1. Items take colours 1 to 7 by position, and the eighth repeats 7, so
    // the colour index stops at 7.
    for (const CGroupCtrl2::Row& row : group.rows()) {
        if (row.header)
            QCOMPARE(row.colour, -1);
        else
            colours << row.colour;
    }
    QCOMPARE(colours, (QVector<int>{1, 2, 3, 4, 5, 6, 7, 7}));
    // Eight rows of 38 and eight of 28 pixels, plus 2 and 5, give 535; compact rows of 30 and 20
    // give 407. height() matches although the control was resized to 100, so filling sets the
    // control's own height.
    QCOMPARE(group.neededHeight(), 2 + 8 * 38 + 8 * 28 + 5);
    QCOMPARE(group.height(), group.neededHeight());
    group.setCompact(true);
    QCOMPARE(group.neededHeight(), 2 + 8 * 30 + 8 * 20 + 5);

    // Refilling replaces the rows.
    group.fillFromMenu(groups(1));
    // One group after eight leaves 2 rows, not 18.
    QCOMPARE(group.rows().size(), 2);
}

void TestCompositeControls::groupListIgnoresDisabledItemsAndHeaders()
{
    CGroupCtrl2 group;
    group.resize(200, 100);
    group.fillFromMenu(groups(2));
    group.show();
    QSignalSpy spy(&group, &CGroupCtrl2::commandTriggered);
    // updateStates returns true when it changed an item's enabled state, and false when a second
    // call with the same rule changes nothing. The rule disables 40000, the item in row 1.
    QVERIFY(group.updateStates([](int command) { return command != 40000; }));
    QVERIFY(!group.updateStates([](int command) { return command != 40000; }));   // nothing changed
    QTest::mouseClick(&group, Qt::LeftButton, {}, group.rows()[1].rect.center()); // disabled
    QTest::mouseClick(&group, Qt::LeftButton, {}, group.rows()[0].rect.center()); // header
    QCOMPARE(spy.count(), 0);
    // Row 3 is the second group's item, whose command is 40001.
    QTest::mouseClick(&group, Qt::LeftButton, {}, group.rows()[3].rect.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 40001);
}

void TestCompositeControls::buttonBarRunsCommandOnlyOnSameButton()
{
    CButtonBar bar;
    bar.resize(500, 26);
    bar.setText("<b>Neu|Bearbeiten|Löschen");
    bar.setCommand(0, 32804);
    bar.setCommand(1, 32810);
    bar.setCommand(2, 32812);
    bar.setDisabled(2, true);
    bar.show();
    QSignalSpy spy(&bar, &CButtonBar::commandTriggered);
    // Pressing on button 0 and releasing on button 1 emits nothing. After the later click and
    // release, no button stays pressed (-1).
    QTest::mousePress(&bar, Qt::LeftButton, {}, bar.buttonRect(0).center());
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, bar.buttonRect(1).center());
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.buttonRect(2).center()); // disabled
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.buttonRect(1).center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 32810);
    QCOMPARE(bar.pressedButton(), -1);
}

void TestCompositeControls::buttonBarLayout()
{
    CButtonBar bar;
    bar.resize(500, 26);
    QStringList names;
    for (int i = 0; i < 22; ++i)
        names << QString("B%1").arg(i);
    bar.setText(names.join('|'));
    // Twenty-two names give 20 buttons, the same cap as the tab strip.
    QCOMPARE(bar.count(), 20);

    bar.setText("<b>Neu|Mehr");
    // The leading "<b>" marks the button bold and is not part of its text.
    QCOMPARE(bar.buttonText(0), QString("Neu"));
    QMenu menu;
    bar.setMenu(1, &menu);
    QFont bold(Theme::defaultFace());
    bold.setPointSize(9);
    bold.setBold(true);
    QFont normal = bold;
    normal.setBold(false);
    const int a = QFontMetrics(bold).horizontalAdvance('A');
    // The bold "Neu" is its advance plus four advances of 'A'. "Mehr", which has a menu, is
    // measured in the normal font and is 16 pixels wider again. If 'A' advanced 7 pixels and "Neu"
    // 22, the first button would be 50 wide.
    QCOMPARE(bar.buttonRect(0).width(), QFontMetrics(bold).horizontalAdvance("Neu") + 4 * a);
    QCOMPARE(bar.buttonRect(1).width(), QFontMetrics(normal).horizontalAdvance("Mehr") + 4 * a + 16);
    // left() equals the previous right() + 2, so one pixel column stays free between buttons.
    QCOMPARE(bar.buttonRect(1).left(), bar.buttonRect(0).right() + 2);
    bar.setRightAligned(true);
    // Right alignment makes the last button end at the bar's last pixel column, 499 at width 500.
    QCOMPARE(bar.buttonRect(1).right(), bar.width() - 1);
}

// A bar too narrow for its buttons dropped the last ones without a sign; they now sit in
// the menu of a "»" button at its end.
void TestCompositeControls::buttonBarOverflowOffersHiddenButtons()
{
    CButtonBar bar;
    bar.resize(2000, 26);
    bar.setText("Zurück|<b>Neue Buchung|Bearbeiten|Löschen|Suchen|Spalten|Ausgabe|Handbuch|Info");
    for (int i = 0; i < bar.count(); ++i)
        bar.setCommand(i, 1000 + i);
    bar.setDisabled(3, true);
    // At 2000 pixels all nine buttons fit, so nothing is hidden and overflowRect is invalid.
    QVERIFY(bar.hiddenButtons().isEmpty());
    QVERIFY(!bar.overflowRect().isValid());

    // fits is the width that holds buttons 0 to 4 exactly. The "»" button must fit as well, so
    // more than the last four may be hidden. The test asks only that some button is hidden and
    // that button 8 is the last.
    const int fits = bar.buttonRect(4).right() + 1; // five buttons fit exactly
    bar.resize(fits, 26);
    const QVector<int> hidden = bar.hiddenButtons();
    QVERIFY(!hidden.isEmpty());
    QCOMPARE(hidden.back(), 8);
    const QRect more = bar.overflowRect();
    QVERIFY(more.isValid());
    QVERIFY(more.right() <= bar.width() - 1);
    for (int i = 0; i < bar.count(); ++i) {
        if (!hidden.contains(i)) {
            QVERIFY(bar.buttonRect(i).right() < more.left());
        }
    }
    // buttonAt answers the "»" button with CButtonBar::OverflowButton, not a button index.
    QCOMPARE(bar.buttonAt(more.center()), int(CButtonBar::OverflowButton));

    QMenu* menu = bar.overflowMenu();
    // The menu holds one action per hidden button, the last one for button 8, "Info". Triggering
    // it emits 1008, the command set for index 8.
    QCOMPARE(menu->actions().size(), hidden.size());
    QCOMPARE(menu->actions().back()->text(), QString("Info"));
    QSignalSpy spy(&bar, &CButtonBar::commandTriggered);
    menu->actions().back()->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1008);
    bar.setText("A|B"); // a new text fits again
    bar.resize(2000, 26);
    // With the new text and the width back at 2000, nothing is hidden, so the hidden list follows
    // the current text and width.
    QVERIFY(bar.hiddenButtons().isEmpty());
}

void TestCompositeControls::panelBarLengths_data()
{
    // The rows fit lengths scaled against the largest of income, expense and their difference, cut
    // to whole pixels, with 5 when all are zero.
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("expense");
    QTest::addColumn<int>("incomeLength");
    QTest::addColumn<int>("expenseLength");
    QTest::addColumn<int>("balanceLength");
    // width 213: available (213 - 13) / 2 = 100
    QTest::newRow("nothing") << qint64(0) << qint64(0) << 5 << 5 << 5;
    QTest::newRow("income only") << qint64(100000) << qint64(0) << 100 << 5 << 100;
    // Here 100000 is the largest and fills 100; 40000 gives 40, and the difference gives 60.
    QTest::newRow("both") << qint64(100000) << qint64(40000) << 100 << 40 << 60;
    // The expense is largest here, so it fills 100; 20000 gives 20, and the difference 80000 gives
    // 80.
    QTest::newRow("overspent") << qint64(20000) << qint64(100000) << 20 << 100 << 80;
    // The difference, 100000, is largest here, so it fills 100 and each side gets 50.
    QTest::newRow("negative values") << qint64(-50000) << qint64(50000) << 50 << 50 << 100;
    // The list's totals are 64-bit; they were cut to 32 bits on the way to the panel.
    QTest::newRow("past 32 bits") << qint64(6442450941) << qint64(2147483647) << 100 << 33 << 66;
}

void TestCompositeControls::panelBarLengths()
{
    QFETCH(qint64, income);
    QFETCH(qint64, expense);
    // For "past 32 bits", income is three times 2147483647 and the difference twice it. So the
    // expense gets 100/3 = 33 and the balance 200/3 = 66, both cut down.
    const CEAStatCtrl::BarLengths len = CEAStatCtrl::barLengths(213, income, expense);
    QTEST(len.income, "incomeLength");
    QTEST(len.expense, "expenseLength");
    QTEST(len.balance, "balanceLength");

    CEAStatCtrl panel;
    panel.resize(213, 150);
    panel.setBars("Titel", "Untertitel", income, expense);
    QCOMPARE(panel.mode(), CEAStatCtrl::Mode::Bars);
    // income() returns the full 64-bit value, so the panel keeps totals past 32 bits whole.
    QCOMPARE(panel.income(), income);
    QImage image(panel.size(), QImage::Format_ARGB32);
    panel.render(&image); // draws without failing for every case
}

// The panel printed "9740733 EUR"; its whole units are grouped like every amount.
void TestCompositeControls::panelLabelsGroupThousands()
{
    SetAmountFormat(AmountFormat{",", "EUR"});
    // barLabel divides by 100 and drops the remainder: 974073399 shows 9.740.733, and -123456
    // shows -1.234. -50, under one whole unit, shows "0" with no sign. With "," as the decimal
    // mark, thousands are grouped with "."; with "." they are grouped with ",".
    QCOMPARE(CEAStatCtrl::barLabel(974073399, "EUR"), QString("9.740.733 EUR"));
    QCOMPARE(CEAStatCtrl::barLabel(-123456, "EUR"), QString("-1.234 EUR"));
    QCOMPARE(CEAStatCtrl::barLabel(-50, "EUR"), QString("0 EUR"));
    SetAmountFormat(AmountFormat{".", "USD"});
    QCOMPARE(CEAStatCtrl::barLabel(123456789, "USD"), QString("1,234,567 USD"));
    // The amount format is process-wide, so it is reset to keep later tests from seeing USD.
    SetAmountFormat(AmountFormat{});
}

void TestCompositeControls::commandIconTable()
{
    // The table is rebuilt from empty: the generic entries take 8 slots, the program entries map
    // commands to picture indices, and a command with no entry answers -1.
    CommandIcons::clear();
    CommandIcons::setGenericEntries();
    QCOMPARE(CommandIcons::usedSlots(), 8);
    CommandIcons::setProgramEntries();
    QCOMPARE(CommandIcons::iconIndex(53262), 0);
    QCOMPARE(CommandIcons::iconIndex(57664), 19);
    QCOMPARE(CommandIcons::iconIndex(32779), 71);
    QCOMPARE(CommandIcons::iconIndex(32930), 80);
    QCOMPARE(CommandIcons::iconIndex(1), -1);
    // Every command's picture says what it does (copy showed a calendar, paste a funnel).
    const std::pair<uint16_t, char16_t> pictures[] = {
        {32815, 0xf0c5}, // Kopieren: copy
        {32816, 0xf0ea}, // Einfügen: paste
        {32806, 0xf073}, // date button: calendar
        {32796, 0xf073}, // choose period: calendar
        {32808, 0xf1ec}, // calculator
        {32812, 0xf1f8}, // delete: bin
    };
    for (const auto& [command, glyph] : pictures)
        QCOMPARE(int(CommandIcons::stripGlyph(CommandIcons::iconIndex(command))), int(glyph));
    const int used = CommandIcons::usedSlots();
    // Setting a command that already has an entry overwrites its index and uses no new slot.
    QVERIFY(CommandIcons::set(32779, 5)); // replaces, takes no slot
    QCOMPARE(CommandIcons::iconIndex(32779), 5);
    QCOMPARE(CommandIcons::usedSlots(), used);
    // Commands 1, 2, 3 and on are added until all SlotCount slots are used. A command that already
    // has an entry only gets its index overwritten, so the loop runs on until the count reaches
    // SlotCount.
    for (int c = 1; CommandIcons::usedSlots() < CommandIcons::SlotCount; ++c) {
        QVERIFY(CommandIcons::set(static_cast<uint16_t>(c), 1));
    }
    // A full table refuses a new command, which stays at -1, but still accepts a change to an
    // existing one.
    QVERIFY(!CommandIcons::set(65000, 2)); // full: ignored
    QCOMPARE(CommandIcons::iconIndex(65000), -1);
    QVERIFY(CommandIcons::set(32779, 71)); // an existing command still changes
    // The table is rebuilt, so the filler commands are gone before each listed command must yield
    // a picture. QVERIFY2 prints the failing command.
    CommandIcons::clear();
    CommandIcons::setGenericEntries();
    CommandIcons::setProgramEntries();
    for (int command : {32776, 32777, 32801, 32802, 32930, 32800, 32908, 32778, 32779, 53256}) {
        QVERIFY2(!CommandIcons::icon(command).isNull(), qPrintable(QString::number(command)));
    }
}

void TestCompositeControls::symbolStripShowsTheDefaultRecords_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("Ich") << 0 << "person";
    QTest::newRow("Gehalt") << 2 << "salary";
    QTest::newRow("Bank (other languages)") << 5 << "bank building";
    QTest::newRow("Kreditkarte") << 6 << "credit card";
    QTest::newRow("Bar") << 7 << "cash";
    QTest::newRow("Bank") << 9 << "bank";
    QTest::newRow("Sparen") << 12 << "savings";
    QTest::newRow("Tanken") << 13 << "fuel";
    QTest::newRow("Wohnen") << 16 << "home";
    QTest::newRow("Telefon") << 17 << "telephone";
    QTest::newRow("Urlaub") << 18 << "holidays";
    QTest::newRow("Lebensmittel") << 28 << "groceries";
    QTest::newRow("Auto") << 35 << "car";
    QTest::newRow("Umbuchen") << 39 << "transfer";
    QTest::newRow("Kleidung") << 49 << "clothing";
    QTest::newRow("Reparatur") << 53 << "repairs";
    QTest::newRow("GEZ") << 59 << "broadcasting fee";
    QTest::newRow("Strom") << 63 << "electricity";
}

void TestCompositeControls::symbolStripShowsTheDefaultRecords()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    // Besides the name, the symbol's glyph must exist in the icon font, and IconFont::family()
    // must name a font.
    QCOMPARE(SymbolStrip::name(index), name);
    QVERIFY(!IconFont::family().isEmpty());
    QFont font(IconFont::family());
    QVERIFY(QFontMetrics(font).inFontUcs4(SymbolStrip::glyph(index)));
}

void TestCompositeControls::picturesAreCrispAtHighPixelRatio()
{
    // Indices -1 and 64 give null icons. Every index below SymbolStrip::Count has a glyph in the
    // icon font, and every strip picture below StripCount is non-null.
    QVERIFY(SymbolStrip::icon(-1).isNull());
    QVERIFY(SymbolStrip::icon(64).isNull());
    const QFont font(IconFont::family());
    for (int i = 0; i < SymbolStrip::Count; ++i) {
        QVERIFY2(QFontMetrics(font).inFontUcs4(SymbolStrip::glyph(i)), qPrintable(QString::number(i)));
    }
    for (int i = 0; i < CommandIcons::StripCount; ++i) {
        QVERIFY(!CommandIcons::stripIcon(i).isNull());
    }
    // At pixel ratio 2 the picture is drawn at 64 x 64 device pixels, not scaled up.
    const QPixmap pm = SymbolStrip::icon(35).pixmap(QSize(32, 32), 2.0);
    // Asked for 32 x 32 at pixel ratio 2, the pixmap is 64 x 64 device pixels and keeps ratio 2.
    QCOMPARE(pm.size(), QSize(64, 64));
    QCOMPARE(pm.devicePixelRatio(), 2.0);
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            opaque += qAlpha(image.pixel(x, y)) == 255;
        }
    }
    // More than 2048 of the 4096 pixels must be fully opaque.
    QVERIFY(opaque > 64 * 64 / 2); // the tile and the glyph
    // Drawn at 64 pixels rather than a 32-pixel picture blown up: the two differ.
    const QImage blownUp = SymbolStrip::icon(35)
                               .pixmap(QSize(32, 32), 1.0)
                               .toImage()
                               .scaled(64, 64)
                               .convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            differing += image.pixel(x, y) != blownUp.pixel(x, y);
        }
    }
    // The same icon at ratio 1, scaled up to 64 x 64, must differ in more than 100 pixels, which
    // shows the ratio-2 picture is drawn anew.
    QVERIFY(differing > 100);
}

void TestCompositeControls::themeTables()
{
    // Theme::init fills the tables before they are read. Colour indices -1 and 73 and Faint
    // palette entry 8 answer white; resource 17 and setting 6 answer 0.
    Theme::init();
    QCOMPARE(Theme::colour(-1), QColor(Qt::white));
    QCOMPARE(Theme::colour(73), QColor(Qt::white));
    QCOMPARE(Theme::colour(Theme::LinkText), QColor(0, 51, 153));
    QCOMPARE(Theme::colour(Theme::SeparatorLine), QColor(200, 200, 200));
    QCOMPARE(Theme::colour(Theme::TabUnselectedFill), QColor(237, 233, 217));
    QCOMPARE(Theme::colour(Theme::SelectionBackground), QColor(36, 112, 174));
    QCOMPARE(Theme::palette(Theme::Palette::Light, 7), QColor(245, 170, 120));
    QCOMPARE(Theme::palette(Theme::Palette::Pale, 1), QColor(214, 224, 255));
    QCOMPARE(Theme::palette(Theme::Palette::Faint, 4), QColor(255, 234, 234));
    QCOMPARE(Theme::palette(Theme::Palette::Faint, 8), QColor(Qt::white));
    QCOMPARE(Theme::resource(Theme::SymbolStripIcons), 198);
    QCOMPARE(Theme::resource(17), 0);
    QCOMPARE(Theme::setting(Theme::HeadingSize), 110);
    QCOMPARE(Theme::setting(6), 0);
}

QTEST_MAIN(TestCompositeControls)
#include "tst_CompositeControls.moc"
