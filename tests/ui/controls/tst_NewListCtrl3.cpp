/*
 * Tests the list building blocks: marker parsing for row kinds, list cells, combo entries and
 * cards; ListRowModel sorting for each column sort kind, driven by data rows; and the
 * CNewListCtrl3 view's header sorting, selection, keys and painting. The helpers build single rows
 * and read one model column back, so most sort checks compare plain string lists. Columns are set
 * before rows, and the view tests show the widget and wait for exposure before clicking, scrolling
 * or grabbing pixels.
 */
#include "ui/controls/CardList.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/ListRowMarkup.h"
#include "ui/controls/ListRowModel.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/Theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

// The standard list: what the leading markers make of rows and cells, every sort kind,
// the item model under the model tester, a long list, and how the rows look.
class TestNewListCtrl3 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowKinds_data();
    void rowKinds();
    void cellMarkers();
    void sortKinds_data();
    void sortKinds();
    void sortIsStableAndFollowsHeaderClicks();
    void modelUnderTester();
    void longListKeepsFixedRows();
    void keysAndSelection();
    void comboAndCardMarkers();
    void rowsAsDrawn();
};

namespace {

QStringList column(const ListRowModel& model, int col)
{
    // Reads column col of every row in current order; value() gives an empty string for rows with
    // fewer cells, so short rows do not fail.
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.listRow(r).cells.value(col);
    return texts;
}

ListRow row(const QStringList& cells, quint32 key = 0, int image = -1)
{
    // A key of 0 and an image of -1 are the defaults used for rows that do not need them below.
    ListRow r;
    r.cells = cells;
    r.key = key;
    r.image = image;
    return r;
}

QPixmap square(const QColor& colour)
{
    // A solid 16x16 colour, so an icon's pixels can be counted by colour: three icons give 3 × 16
    // = 48.
    QPixmap p(16, 16);
    p.fill(colour);
    return p;
}

} // namespace

void TestNewListCtrl3::initTestCase()
{
    Theme::init();
}

void TestNewListCtrl3::rowKinds_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rest");
    QTest::newRow("group") << "<group>Wohnen" << int(ListRowKind::Group) << "Wohnen";
    QTest::newRow("subgroup") << "<subgroup>Miete" << int(ListRowKind::Subgroup) << "Miete";
    QTest::newRow("line") << "<line>" << int(ListRowKind::Line) << "";
    QTest::newRow("plain") << "01.03.2024" << int(ListRowKind::Normal) << "01.03.2024";
    // A marker sets the kind only at the very start of the cell. rest is the text after the marker
    // is removed, and a normal cell comes back unchanged.
    QTest::newRow("marker later is plain") << "x<group>" << int(ListRowKind::Normal) << "x<group>";
}

void TestNewListCtrl3::rowKinds()
{
    QFETCH(QString, cell);
    QFETCH(int, kind);
    QFETCH(QString, rest);
    QString got;
    // listRowKind returns the kind and writes the remaining text through the pointer.
    QCOMPARE(int(listRowKind(cell, &got)), kind);
    QCOMPARE(got, rest);
}

void TestNewListCtrl3::cellMarkers()
{
    // Markers come off in their order and combine.
    ListCellStyle s = parseListCell(QStringLiteral("<b><tab><red>-12,50"), false);
    QVERIFY(s.bold);
    QVERIFY(s.indent);
    QCOMPARE(s.colour, ListCellColour::Red);
    QCOMPARE(s.text, QStringLiteral("-12,50"));

    // Out of order, the later marker stays text.
    s = parseListCell(QStringLiteral("<red><b>x"), false);
    QCOMPARE(s.colour, ListCellColour::Red);
    QVERIFY(!s.bold);
    QCOMPARE(s.text, QStringLiteral("<b>x"));

    // "<icon>" repeats the row's icon, but only on a row that has one.
    s = parseListCell(QStringLiteral("<icon>3"), true);
    // The number after <icon> is the repeat count. Without a row icon the count is -1 and the
    // marker stays in the text.
    QCOMPARE(s.iconCount, 3);
    s = parseListCell(QStringLiteral("<icon>3"), false);
    QCOMPARE(s.iconCount, -1);
    QCOMPARE(s.text, QStringLiteral("<icon>3"));

    // A bar needs no blank of its own.
    s = parseListCell(QStringLiteral("<proz>-40"), false);
    QVERIFY(s.bar);
    // The value may be negative; its magnitude becomes the bar's fill in percent, as rowsAsDrawn
    // shows with a 40 % red bar.
    QCOMPARE(s.barValue, -40);

    // Only leading markers are stripped; a lone < that starts no marker is kept as text.
    QCOMPARE(plainListText(QStringLiteral("<gray>1.234,56")), QStringLiteral("1.234,56"));
    QCOMPARE(plainListText(QStringLiteral("a < b")), QStringLiteral("a < b"));
}

void TestNewListCtrl3::sortKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("sorted");
    // Kind 0 orders by bytes: the capital B comes before a, and Ä comes after every ASCII letter.
    QTest::newRow("text bytes") << 0 << QStringList{"b", "a", "\u00c4", "B"} << QStringList{"B", "a", "b", "\u00c4"};
    QTest::newRow("euro sign sorts as 0x80")
        << 0 << QStringList{"\u00e4", "\u20ac", "z"} << QStringList{"z", "\u20ac", "\u00e4"};
    // Amounts skip leading colour markers and read a comma as the decimal point and a dot as the
    // thousands separator, giving -5 < 3 < 20 < 1000.
    QTest::newRow("amounts") << 1 << QStringList{"1.000,00", "<red>-5,00", "20,00", "<gray>3,00"}
                             << QStringList{"<red>-5,00", "<gray>3,00", "20,00", "1.000,00"};
    // Dates are day.month.year, compared by year first; an empty cell sorts before every date.
    QTest::newRow("dates, none first") << 2 << QStringList{"02.01.2024", "", "31.12.2023", "15.03.2024"}
                                       << QStringList{"", "31.12.2023", "02.01.2024", "15.03.2024"};
    QTest::newRow("times") << 3 << QStringList{"12:05", "9:30", "23:00"} << QStringList{"9:30", "12:05", "23:00"};
    // Kind 4 ignores the year: 01.01, then 28.02, then 15.03.
    QTest::newRow("month and day") << 4 << QStringList{"15.03.2020", "01.01.2024", "28.02.1999"}
                                   << QStringList{"01.01.2024", "28.02.1999", "15.03.2020"};
    QTest::newRow("amounts descending") << 5 << QStringList{"1,00", "3,00", "2,00"}
                                        << QStringList{"3,00", "2,00", "1,00"};
    QTest::newRow("dates descending, none last") << 6 << QStringList{"", "01.01.2024", "01.02.2024"}
                                                 << QStringList{"01.02.2024", "01.01.2024", ""};
    // The trailing digits compare as numbers after the leading text, so Konto 9 comes before Konto
    // 10.
    QTest::newRow("trailing number") << 7 << QStringList{"Konto 10", "Konto 9", "Abc 9"}
                                     << QStringList{"Abc 9", "Konto 9", "Konto 10"};
    QTest::newRow("trailing number descending") << 8 << QStringList{"a1", "a3", "a2"}
                                                << QStringList{"a3", "a2", "a1"};
    QTest::newRow("date and time, empty last")
        << 9 << QStringList{"", "02.01.2024 08:00", "01.01.2024 23:59", "02.01.2024 07:59"}
        << QStringList{"01.01.2024 23:59", "02.01.2024 07:59", "02.01.2024 08:00", ""};
    QTest::newRow("date and time descending, empty first")
        << 10 << QStringList{"01.01.2024 10:00", "", "01.01.2024 11:00"}
        << QStringList{"", "01.01.2024 11:00", "01.01.2024 10:00"};
    // An unknown kind leaves the rows in their original order.
    QTest::newRow("unknown kind keeps order") << 42 << QStringList{"c", "a", "b"} << QStringList{"c", "a", "b"};
}

void TestNewListCtrl3::sortKinds()
{
    QFETCH(int, kind);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, sorted);
    ListRowModel model;
    // Each column is given as title, alignment and sort kind.
    model.setColumns({{QStringLiteral("A"), Qt::AlignLeft, kind}});
    QVector<ListRow> rows;
    for (const QString& c : cells)
        rows.append(row({c}));
    model.setRows(rows);
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(column(model, 0), sorted);
}

void TestNewListCtrl3::sortIsStableAndFollowsHeaderClicks()
{
    CNewListCtrl3 list;
    list.resize(400, 300);
    list.setColumns({{QStringLiteral("Datum"), Qt::AlignLeft, 2}, {QStringLiteral("Betrag"), Qt::AlignRight, 1}},
                    {50, 50});
    list.rowModel()->setRows({row({"01.03.2024", "5,00"}, 1), row({"01.03.2024", "1,00"}, 2),
                              row({"02.03.2024", "5,00"}, 3), row({"01.03.2024", "5,00"}, 4)});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Before any sort, row number 3 holds key 4.
    list.selectOnly(3);

    // Equal amounts keep their order (1, 3, 4), in both directions.
    list.sortRows(1, Qt::AscendingOrder);
    QCOMPARE(list.rowKey(0), 2u);
    QCOMPARE(list.rowKey(1), 1u);
    QCOMPARE(list.rowKey(2), 3u);
    QCOMPARE(list.rowKey(3), 4u);
    // Descending puts the three 5,00 rows first, still as keys 1, 3 and 4, with the 1,00 row last.
    list.sortRows(1, Qt::DescendingOrder);
    QCOMPARE(list.rowKey(0), 1u);
    QCOMPARE(list.rowKey(3), 2u);
    // The selected row went along.
    QCOMPARE(list.rowKey(list.selectedRowNumbers().value(0)), 4u);

    // A click on the header sorts ascending, a second click descending.
    QHeaderView* header = list.horizontalHeader();
    // Ten pixels into the Datum section, halfway down, in header viewport coordinates, hits column
    // 0.
    const QPoint datum(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, datum);
    // Ascending by date puts 02.03 (key 3) last; the second click reverses the order and moves it
    // to the front.
    QCOMPARE(list.rowKey(3), 3u);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, datum);
    QCOMPARE(list.rowKey(0), 3u);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestNewListCtrl3::modelUnderTester()
{
    ListRowModel model;
    // The tester checks index consistency and change signals around every change below, and
    // reports any breach as a QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns({{QStringLiteral("A"), Qt::AlignLeft, 0}, {QStringLiteral("B"), Qt::AlignRight, 1}});
    model.setCheckable(true);
    model.setRows({row({"b", "2"}, 1), row({"a", "1"}, 2)});
    model.insertListRow(1, row({"<group>G"}, 3));
    // Position 99 lies beyond the end, and the row is appended as the fourth row, index 3.
    model.insertListRow(99, row({"c", "3"}, 4));
    model.setCellText(0, 1, QStringLiteral("<red>-2"));
    QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The display role shows the text without its marker, while RawTextRole keeps the marked text.
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("-2"));
    QCOMPARE(model.index(0, 1).data(ListRowModel::RawTextRole).toString(), QStringLiteral("<red>-2"));
    QCOMPARE(model.index(1, 0).data(ListRowModel::RowKindRole).toInt(), int(ListRowKind::Group));
    // A persistent index follows key 4's row through the sort.
    QPersistentModelIndex tracked = model.index(3, 1);
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(tracked.data(ListRowModel::KeyRole).toUInt(), 4u);
    model.removeListRow(0);
    QCOMPARE(model.rowCount(), 3);
    // Sorted by column B, key 4 with the largest value, 3, ends up last.
    QCOMPARE(model.findKey(4), model.rowCount() - 1);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestNewListCtrl3::longListKeepsFixedRows()
{
    CNewListCtrl3 list;
    list.resize(600, 400);
    list.setColumns({{QStringLiteral("Datum"), Qt::AlignLeft, 2}, {QStringLiteral("Notiz"), Qt::AlignLeft, 0}});
    QVector<ListRow> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        rows.append(row({QStringLiteral("%1.03.2024").arg(1 + i % 28, 2, 10, QChar(u'0')), QString::number(i)},
                        static_cast<quint32>(i + 1)));
    list.rowModel()->setRows(std::move(rows));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Fixed heights: the view never asks the rows for their size.
    QCOMPARE(list.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    list.scrollToBottom();
    // After scrolling to the bottom, the row just above the viewport's lower edge is the last row.
    QCOMPARE(list.rowAt(list.viewport()->height() - 2), 99999);
    list.sortRows(0, Qt::AscendingOrder);
    QCOMPARE(list.rowModel()->listRow(0).cells.at(0), QStringLiteral("01.03.2024"));
    // After sorting, the first row holds the first of the 28 dates and the last row holds the
    // last.
    QCOMPARE(list.rowModel()->listRow(99999).cells.at(0), QStringLiteral("28.03.2024"));
}

void TestNewListCtrl3::keysAndSelection()
{
    CNewListCtrl3 list;
    list.setColumns({{QStringLiteral("A"), Qt::AlignLeft, 0}});
    list.rowModel()->setRows({row({"a"}, 10), row({"b"}, 20), row({"c"}, 30)});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy activated(&list, &CNewListCtrl3::rowActivated);
    QSignalSpy deleted(&list, &CNewListCtrl3::deletePressed);
    QSignalSpy count(&list, &CNewListCtrl3::selectionCountChanged);
    list.selectOnly(1);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    // rowActivated carries the row number, here the selected row 1.
    QCOMPARE(activated.at(0).at(0).toInt(), 1);
    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(list.selectedRowNumbers(), (QVector<int>{1, 2}));
    // Shift+Down extends the selection from row 1 to row 2, and selectionCountChanged reports the
    // new count.
    QCOMPARE(count.last().at(0).toInt(), 2);
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(deleted.count(), 1);
    const QRect first = list.visualRect(list.model()->index(0, 0));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, first.center());
    // A double click on the first row activates row 0.
    QCOMPARE(activated.last().at(0).toInt(), 0);
}

void TestNewListCtrl3::comboAndCardMarkers()
{
    ComboEntryStyle s = ComboEntryStyle::parse(QStringLiteral("<tab><b>Miete<n>"));
    QVERIFY(s.indent);
    QVERIFY(s.bold);
    // The trailing <n> is removed too, which leaves only Miete.
    QCOMPARE(s.text, QStringLiteral("Miete"));
    s = ComboEntryStyle::parse(QStringLiteral("<gray>Neues Konto anlegen..."));
    QVERIFY(s.gray);
    QVERIFY(ComboEntryStyle::parse(QStringLiteral("<line>")).separator);

    CBitmapCombo combo;
    combo.addEntry(QStringLiteral("<b>Wohnen"), {}, 1u);
    combo.addEntry(QStringLiteral("<line>"), {}, 0u);
    combo.addEntry(QStringLiteral("<tab>Miete"), {}, 2u);
    QCOMPARE(combo.itemText(0), QStringLiteral("Wohnen"));
    // The separator entry is disabled, so it cannot be chosen.
    QVERIFY(!(combo.model()->flags(combo.model()->index(1, 0)) & Qt::ItemIsEnabled));
    QVERIFY(combo.selectData(2u));
    QCOMPARE(combo.currentIndex(), 2);
    // selectData finds an entry by its data value, selects it, and returns false when no entry
    // matches.
    QVERIFY(!combo.selectData(7u));

    CCardList cards;
    cards.setRows({{QStringLiteral("<b>Miete\nWohnung"), {}, 5}, {QStringLiteral("<x>Alt\nweg"), {}, 6}});
    QCOMPARE(cards.rowCount(), 2);
    cards.selectRow(1);
    // Card rows are given as text, image and key; selecting row 1 reports its key, 6.
    QCOMPARE(cards.selectedKeys(), (QVector<quint32>{6}));
}

void TestNewListCtrl3::rowsAsDrawn()
{
    CNewListCtrl3 list;
    list.resize(480, 200);
    list.setColumns({{QStringLiteral("Rubrik"), Qt::AlignLeft, 0},
                     {QStringLiteral("Betrag"), Qt::AlignRight, 1},
                     {QStringLiteral("Anteil"), Qt::AlignLeft, 0}},
                    {40, 30, 30});
    list.setImages({square(QColor(200, 120, 0))});
    list.rowModel()->setRows({row({"<group>Wohnen"}, 1, 0), row({"<tab>Miete", "<red>-750,00", "<proz>-40"}, 2, 0),
                              row({"<line>"}, 3), row({"<b>Summe", "<green>1.250,00", "<proz>80"}, 4),
                              row({"Sterne", "<icon>3", ""}, 5, 0)});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QImage image = list.viewport()->grab().toImage();
    // Written to the temporary folder so the drawn rows can be inspected after a run.
    image.save(QDir::tempPath() + QStringLiteral("/zaldero-list-rows.png"));

    // The group band runs across every column in the group colour.
    const QRect group = list.visualRect(list.model()->index(0, 2));
    // Column 2 of the group row is sampled to show that the band extends past the first column.
    QCOMPARE(image.pixelColor(group.right() - 3, group.center().y()), Theme::colour(Theme::GroupRowBackground));
    // The red bar fills 40 % of its cell from the left edge.
    const QRect bar = list.visualRect(list.model()->index(1, 2));
    QCOMPARE(image.pixelColor(bar.left() + 2, bar.center().y()), QColor(224, 80, 80));
    // Three pixels past the 40 % point the cell is white again; for example, a 144-wide cell ends
    // the bar at about x 57.
    QCOMPARE(image.pixelColor(bar.left() + bar.width() * 40 / 100 + 3, bar.center().y()), QColor(Qt::white));
    // Three icons side by side on the row with an icon.
    const QRect icons = list.visualRect(list.model()->index(4, 1));
    int orange = 0;
    for (int x = icons.left(); x < icons.right(); ++x) {
        if (image.pixelColor(x, icons.center().y()) == QColor(200, 120, 0))
            ++orange;
    }
    QCOMPARE(orange, 48);

    // Row colouring by key: key 4 takes the pale palette's green, the others stay white.
    list.setRowColouring([](quint32 key) { return key == 4 ? int(Theme::Green) : -1; }, true);
    list.clearSelection();
    const QImage coloured = list.viewport()->grab().toImage();
    const QRect sum = list.visualRect(list.model()->index(3, 0));
    QCOMPARE(coloured.pixelColor(sum.right() - 2, sum.top() + 2), Theme::palette(Theme::Palette::Pale, Theme::Green));
    const QRect miete = list.visualRect(list.model()->index(1, 0));
    QCOMPARE(coloured.pixelColor(miete.right() - 2, miete.top() + 2), QColor(Qt::white));
}

QTEST_MAIN(TestNewListCtrl3)
#include "tst_NewListCtrl3.moc"
