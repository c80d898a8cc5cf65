/*
 * Parses the leading markers of list cells and turns cell texts into sort keys. listRowKind reads
 * the row marker of a first cell, and parseListCell strips an ordinary cell's style markers in a
 * fixed order. plainListText removes every tag-like marker for display and sorting.
 * makeListSortKey reduces a cell once to a ListSortKey according to its column's sort kind, and
 * compareListSortKeys orders two keys of the same kind. compareListCells does both for a single
 * comparison, using the number, time and date readers above them.
 */
#include "ui/controls/ListRowMarkup.h"

#include <QVector>

namespace {

// Strips the marker only when the text starts with it, so callers test and remove in one step;
// otherwise the text is left untouched.
bool takePrefix(QString& text, QLatin1String marker)
{
    if (!text.startsWith(marker)) {
        return false;
    }
    text.remove(0, marker.size());
    return true;
}

// Reads a whole number from the start like the C library does: blanks, a sign, digits;
// anything else ends it, no digits give 0.
qint64 leadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        // Once the value reaches 2^56, further digits are still consumed but no longer added,
        // which keeps value * 10 inside qint64; "  -12ab" gives -12.
        if (value < (Q_INT64_C(1) << 56)) {
            value = value * 10 + text.at(i).digitValue();
        }
    }
    return negative ? -value : value;
}

// Collects the values of up to limit separate runs of digits, skipping everything between them;
// each run keeps only its first 9 digits so the int cannot overflow. "12.03.2024" with limit 3
// gives 12, 3, 2024.
QVector<int> digitRuns(const QString& text, int limit)
{
    QVector<int> runs;
    int i = 0;
    while (i < text.size() && runs.size() < limit) {
        if (!text.at(i).isDigit()) {
            ++i;
            continue;
        }
        int value = 0;
        int length = 0;
        for (; i < text.size() && text.at(i).isDigit(); ++i, ++length) {
            if (length < 9) {
                value = value * 10 + text.at(i).digitValue();
            }
        }
        runs.append(value);
    }
    return runs;
}

// "hh:mm" anywhere in the text as minutes of the day; -1 without a time.
int readTime(const QString& text)
{
    const int colon = text.indexOf(u':');
    // A colon at position 0 has no hour in front of it and counts as no time.
    if (colon <= 0) {
        return -1;
    }
    int start = colon;
    // Walks back to the first digit of the hour so that the two runs read are hour and minute: "at
    // 9:05" starts at '9', reads 9 and 5 and gives 545.
    while (start > 0 && text.at(start - 1).isDigit()) {
        --start;
    }
    const QVector<int> runs = digitRuns(text.mid(start), 2);
    if (runs.size() < 2) {
        return -1;
    }
    return runs[0] * 60 + runs[1];
}

// Searched by ansiByte: a character found at index i maps to byte 0x80 + i; zero entries match no
// character.
const char16_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Compares as unsigned bytes, so bytes from 0x80 up sort after ASCII; when one array is a prefix
// of the other, the shorter comes first.
int compareBytes(const QByteArray& a, const QByteArray& b)
{
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a.at(i));
        const auto y = static_cast<unsigned char>(b.at(i));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareNumbers(qint64 a, qint64 b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

unsigned char ansiByte(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII and 0xA0..0xFF keep their own value as the byte; every other character must be found
    // in kAnsiHigh.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        return static_cast<unsigned char>(u);
    }
    for (int i = 0; i < 32; ++i) {
        if (kAnsiHigh[i] == u && u != 0) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return '?';
}

ListRowKind listRowKind(const QString& firstCell, QString* rest)
{
    struct Marker
    {
        QLatin1String text;
        ListRowKind kind;
    };
    // Checked in this order and only at the very start of the cell; the first match decides, so
    // "<group><line>" is a group whose rest is "<line>".
    static const Marker markers[] = {{QLatin1String("<group>"), ListRowKind::Group},
                                     {QLatin1String("<subgroup>"), ListRowKind::Subgroup},
                                     {QLatin1String("<line>"), ListRowKind::Line}};
    for (const Marker& marker : markers) {
        if (firstCell.startsWith(marker.text)) {
            if (rest) {
                *rest = firstCell.mid(marker.text.size());
            }
            return marker.kind;
        }
    }
    if (rest) {
        *rest = firstCell;
    }
    return ListRowKind::Normal;
}

ListCellStyle parseListCell(const QString& cell, bool rowHasIcon)
{
    ListCellStyle style;
    QString text = cell;
    // The order of these tests is the order markers must appear in: "<b><red>5" gives bold red
    // "5", but "<red><b>5" gives red with the text "<b>5".
    style.bold = takePrefix(text, QLatin1String("<b>"));
    style.indent = takePrefix(text, QLatin1String("<tab>"));
    if (takePrefix(text, QLatin1String("<green>"))) {
        style.colour = ListCellColour::Green;
    } else if (takePrefix(text, QLatin1String("<red>"))) {
        style.colour = ListCellColour::Red;
    } else if (rowHasIcon && takePrefix(text, QLatin1String("<icon>"))) {
        style.iconCount = static_cast<int>(std::max<qint64>(0, std::min<qint64>(leadingNumber(text), 64)));
        text.clear();
    }
    // Every cell is drawn with a blank in front, so "<proz>" needs no blank of its own.
    if (style.iconCount < 0 && takePrefix(text, QLatin1String("<proz>"))) {
        style.bar = true;
        style.barValue = static_cast<int>(std::clamp<qint64>(leadingNumber(text), -100000, 100000));
        text.clear();
    }
    style.text = text;
    return style;
}

QString plainListText(const QString& cell)
{
    QString text;
    text.reserve(cell.size());
    int i = 0;
    // Drops every "<name>" or "</name>" whose name starts with a letter and has 1 to 10 letters or
    // digits; anything else stays, so "<b>12 <5> a<b" becomes "12 <5> a<b".
    while (i < cell.size()) {
        if (cell.at(i) == u'<') {
            int j = i + 1;
            if (j < cell.size() && cell.at(j) == u'/') {
                ++j;
            }
            const int nameStart = j;
            // A name longer than 10 characters stops the scan before its '>', so that tag stays as
            // text.
            while (j < cell.size() && j - nameStart < 10 && cell.at(j).isLetterOrNumber()) {
                ++j;
            }
            if (j > nameStart && j < cell.size() && cell.at(j) == u'>' && cell.at(nameStart).isLetter()) {
                i = j + 1;
                continue;
            }
        }
        text.append(cell.at(i));
        ++i;
    }
    return text;
}

Date readListDate(const QString& text)
{
    const QVector<int> runs = digitRuns(text, 3);
    if (runs.size() < 3) {
        return {};
    }
    int day = runs[0];
    int month = runs[1];
    int year = runs[2];
    // Counts the first digit run in full, unlike digitRuns, so "2024-03-15" gives 4 and reads year
    // 2024, month 3, day 15.
    const int firstDigits = [&] {
        int i = 0;
        while (i < text.size() && !text.at(i).isDigit()) {
            ++i;
        }
        int n = 0;
        while (i + n < text.size() && text.at(i + n).isDigit()) {
            ++n;
        }
        return n;
    }();
    if (firstDigits == 4) {
        year = runs[0];
        day = runs[2];
    } else if (text.contains(u'/')) {
        month = runs[0];
        day = runs[1];
    }
    if (year < 100) {
        year = Date::completeTwoDigitYear(year);
    }
    // The day is checked only against 1..31, whatever the month.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1 || year > 9999) {
        return {};
    }
    return Date(day, month, year);
}

ListSortKey makeListSortKey(int sortKind, const QString& cell, const ListDateReader& readDate)
{
    ListSortKey key;
    // Markers are removed first, so a bold or coloured cell sorts like its plain text.
    const QString text = plainListText(cell);
    auto dateOf = [&](const QString& t) { return readDate ? readDate(t) : readListDate(t); };
    switch (sortKind) {
    case 0:
        key.bytes.reserve(text.size());
        for (QChar c : text) {
            key.bytes.append(static_cast<char>(ansiByte(c)));
        }
        key.valid = true;
        break;
    case 1:
    case 5: {
        // Both separators are dropped, so "1.234,50" and "1,234.50" both become 123450; the key is
        // valid even without digits and then holds 0.
        QString digits = text;
        digits.remove(u',').remove(u'.');
        key.primary = leadingNumber(digits);
        key.valid = true;
        break;
    }
    case 2:
    case 6:
    case 4: {
        const Date date = dateOf(text);
        key.valid = date.isSet();
        if (key.valid) {
            // Kind 4 ignores the year: month * 100 plus effectiveDay, so March dates of any year
            // sort before April ones.
            key.primary = sortKind == 4 ? date.month * 100 + date.effectiveDay() : date.dayNumber();
        }
        break;
    }
    case 3:
        key.primary = readTime(text);
        key.valid = key.primary >= 0;
        break;
    case 7:
    case 8: {
        // Takes the last run of digits: "Room 12b" skips the trailing 'b' and reads 12. The plain
        // bytes are kept as a tie-breaker for equal numbers.
        int end = text.size();
        while (end > 0 && !text.at(end - 1).isDigit()) {
            --end;
        }
        int start = end;
        while (start > 0 && text.at(start - 1).isDigit()) {
            --start;
        }
        key.primary = start < end ? leadingNumber(text.mid(start, end - start)) : 0;
        key.valid = start < end;
        for (QChar c : text) {
            key.bytes.append(static_cast<char>(ansiByte(c)));
        }
        break;
    }
    case 9:
    case 10: {
        // The part before the first blank is read as a date and the rest as a time, each 0 when
        // unreadable. The key is valid whenever the trimmed text is not empty, so "12.03.2024
        // 9:05" gives that day's number and 545.
        const QString trimmed = text.trimmed();
        const int blank = trimmed.indexOf(u' ');
        const Date date = dateOf(blank < 0 ? trimmed : trimmed.left(blank));
        key.valid = !trimmed.isEmpty();
        key.primary = date.isSet() ? date.dayNumber() : 0;
        key.secondary = blank < 0 ? 0 : std::max(0, readTime(trimmed.mid(blank + 1)));
        break;
    }
    // Unknown kinds leave an invalid key with zero values, which compares equal below.
    default:
        break;
    }
    return key;
}

int compareListSortKeys(int sortKind, const ListSortKey& a, const ListSortKey& b)
{
    switch (sortKind) {
    case 0:
        return compareBytes(a.bytes, b.bytes);
    // Amounts compare by number only, and every amount key is valid.
    case 1:
        return compareNumbers(a.primary, b.primary);
    case 5:
        return -compareNumbers(a.primary, b.primary);
    case 2:
    case 3:
    case 4:
        // A cell without a value comes before every value.
        if (a.valid != b.valid) {
            return a.valid ? 1 : -1;
        }
        return compareNumbers(a.primary, b.primary);
    case 6:
        // Negating the whole result also moves cells without a date to the end.
        return -compareListSortKeys(2, a, b);
    case 7: {
        // Kind 7 ignores valid: a cell without digits holds 0, sorts among the zeros, then by its
        // text.
        const int byNumber = compareNumbers(a.primary, b.primary);
        return byNumber != 0 ? byNumber : compareBytes(a.bytes, b.bytes);
    }
    case 8:
        return -compareListSortKeys(7, a, b);
    case 9:
        // An empty cell comes last.
        if (a.valid != b.valid) {
            return a.valid ? -1 : 1;
        }
        if (a.primary != b.primary) {
            return compareNumbers(a.primary, b.primary);
        }
        return compareNumbers(a.secondary, b.secondary);
    case 10:
        // The negation puts empty cells first and the latest date and time first.
        return -compareListSortKeys(9, a, b);
    default:
        return 0;
    }
}

int compareListCells(int sortKind, const QString& a, const QString& b, const ListDateReader& readDate)
{
    // Builds both keys on every call; for many comparisons build them once with makeListSortKey,
    // as ListRowModel::sort does.
    return compareListSortKeys(sortKind, makeListSortKey(sortKind, a, readDate),
                               makeListSortKey(sortKind, b, readDate));
}
