/*
 * Draws the navigation panel in one of three modes, chosen by the last setter called: income,
 * expense and balance bars, a legend of up to two entries, or wrapped text. Every mode first draws
 * the title and subtitle with drawHeading, whose line height then spaces the bars. barLengths and
 * barLabel are static, so bar sizes and labels can be computed without a widget. A file-wide
 * QPointer holds the panel registered with setNavigationPanel.
 */
#include "ui/controls/EAStatCtrl.h"

#include "base/Amount.h"
#include "base/StringTable.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cstdlib>

namespace {

// A QPointer resets itself when the panel is destroyed, so GetNavigationPanel then returns nullptr
// instead of a dangling pointer.
QPointer<CEAStatCtrl> g_panel;

const QColor kAxis(224, 224, 224);
const QColor kIncome(20, 200, 80);
const QColor kExpense(200, 40, 20);
const QColor kLabel(50, 50, 50);
const QColor kEmptyLabel(100, 100, 100);

QFont faceFont(int points, bool bold)
{
    QFont f(Theme::defaultFace());
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

} // namespace

CEAStatCtrl* GetNavigationPanel()
{
    return g_panel.data();
}

void setNavigationPanel(CEAStatCtrl* panel)
{
    g_panel = panel;
}

CEAStatCtrl::CEAStatCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationPanel"));
    // paintEvent fills the whole rectangle itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CEAStatCtrl::setBars(const QString& title, const QString& subtitle, int64_t income, int64_t expense)
{
    // Switches the mode. Fields of the other modes keep their values but are not drawn.
    m_mode = Mode::Bars;
    m_title = title;
    m_subtitle = subtitle;
    m_income = income;
    m_expense = expense;
    update();
}

void CEAStatCtrl::setLegend(const QString& title, const QString& subtitle, const QColor& colour1, const QString& text1,
                            const QColor& colour2, const QString& text2)
{
    m_mode = Mode::Legend;
    m_title = title;
    m_subtitle = subtitle;
    m_legendColour1 = colour1;
    m_legendText1 = text1;
    m_legendColour2 = colour2;
    m_legendText2 = text2;
    update();
}

void CEAStatCtrl::setTextPanel(const QString& title, const QString& subtitle, const QString& text)
{
    m_mode = Mode::Text;
    m_title = title;
    m_subtitle = subtitle;
    m_text = text;
    update();
}

void CEAStatCtrl::setCurrencySymbol(const QString& symbol)
{
    m_currency = symbol;
    update();
}

CEAStatCtrl::BarLengths CEAStatCtrl::barLengths(int width, int64_t income, int64_t expense)
{
    // All three bars share one scale, the largest absolute value, and use at most half of the
    // width left after 13 pixels. With width 213, income 1000 and expense 400: available is 100,
    // scale is 1000, and the lengths are 100, 40 and 60. Each bar is at least 5 pixels, which is
    // also every length when all values are 0.
    const int64_t balance = income - expense;
    const int64_t scale = std::max({std::llabs(income), std::llabs(expense), std::llabs(balance)});
    const int available = std::max(0, (width - 13) / 2);
    auto length = [&](int64_t value) {
        if (scale == 0) {
            return 5;
        }
        return std::max(5, static_cast<int>(available * std::llabs(value) / scale));
    };
    return {length(income), length(expense), length(balance)};
}

QString CEAStatCtrl::barLabel(int64_t cents, const QString& symbol)
{
    // Whole units, grouped like every other amount of the program ("9.740.733 EUR").
    const AmountFormat format = GetAmountFormat();
    // Cents are cut toward zero to whole units first, so 12345 and 12399 both give 123 units and
    // -12399 gives -123. The formatted decimal part is then cut off at the last decimal separator.
    std::string text = FormatAmount(cents / 100 * 100, format);
    const size_t separator = text.rfind(format.decimalSeparator);
    if (separator != std::string::npos)
        text.resize(separator);
    return QStringLiteral("%1 %2").arg(fromAnsi(text), symbol);
}

QSize CEAStatCtrl::sizeHint() const
{
    return QSize(220, 150);
}

int CEAStatCtrl::drawHeading(QPainter& p, const QRect& r, int& lineHeight) const
{
    const QFont titleFont = faceFont(10, true);
    const QFont subFont = faceFont(9, false);
    p.setPen(Theme::colour(Theme::PanelText));
    p.setFont(titleFont);
    const QFontMetrics tm(titleFont);
    const QRect titleRect(r.left(), r.top(), r.width(), tm.height());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               tm.elidedText(m_title, Qt::ElideRight, r.width()));
    int y = titleRect.bottom() + 1;
    p.setFont(subFont);
    const QFontMetrics sm(subFont);
    int subHeight = m_subtitle.isEmpty() ? 0 : sm.height();
    if (subHeight > 0) {
        p.setPen(Theme::textOnScreen(QColor(90, 90, 90)));
        p.drawText(QRect(r.left(), y, r.width(), subHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   sm.elidedText(m_subtitle, Qt::ElideRight, r.width()));
    }
    // Without a subtitle the line height comes from "ABC" in the subtitle font, so the bars keep
    // their spacing, and the returned bottom lies just under the title.
    lineHeight = subHeight < 5 ? sm.boundingRect(QStringLiteral("ABC")).height() : subHeight;
    return y + subHeight;
}

void CEAStatCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::colour(Theme::PanelBackground));
    // All content keeps a 5-pixel margin.
    const QRect r = rect().adjusted(5, 5, -5, -5);
    int h = 0;
    const int headingBottom = drawHeading(p, r, h);
    const QFont small = faceFont(9, false);
    p.setFont(small);
    const QFontMetrics fm(small);

    if (m_mode == Mode::Bars) {
        // Layout in units of h: the vertical axis runs 5.5 h down from top, and the three bars
        // start at 0.5, 2.5 and 4.5 h, each h tall. The horizontal axis at 3.5 h lies just under
        // the expense bar, above the balance.
        const int top = headingBottom + h / 2;
        p.setPen(Theme::onScreen(kAxis, Theme::Role::Line));
        p.drawLine(r.left() + 2, top, r.left() + 2, top + h * 11 / 2);
        p.drawLine(r.left() + 2, top + h * 7 / 2, r.right(), top + h * 7 / 2);
        const BarLengths len = barLengths(r.width(), m_income, m_expense);
        const int64_t balance = m_income - m_expense;
        struct Bar
        {
            int length;
            QColor colour;
            QString label;
            bool empty;
        };
        // With both totals 0, the income and expense bars show string-table texts in grey, the
        // balance bar has no label, and all bars are 5 pixels long.
        const bool none = m_income == 0 && m_expense == 0;
        const Bar bars[3] = {
            {len.income, kIncome, none ? fromAnsi(LoadText(161)) : barLabel(m_income, m_currency), none},
            {len.expense, kExpense, none ? fromAnsi(LoadText(162)) : barLabel(m_expense, m_currency), none},
            {len.balance, balance >= 0 ? kIncome : kExpense, none ? QString() : barLabel(balance, m_currency), false},
        };
        int y = top + h / 2;
        for (const Bar& bar : bars) {
            p.fillRect(QRect(r.left() + 3, y, bar.length, h), bar.colour);
            p.setPen(Theme::textOnScreen(bar.empty ? kEmptyLabel : kLabel));
            // Labels are right-aligned 12 pixels short of the right margin and drawn over the
            // bars' area.
            p.drawText(QRect(r.left(), y, r.width() - 12, h), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       bar.label);
            y += 2 * h;
        }
        return;
    }

    if (m_mode == Mode::Legend) {
        int y = headingBottom + 4;
        p.setPen(Theme::onScreen(kAxis, Theme::Role::Line));
        p.drawLine(r.left(), y, r.right(), y);
        y += 6;
        // Legend boxes are squares one text line high. The second entry appears only when its text
        // is not empty, two lines further down.
        const int side = fm.height();
        auto entry = [&](const QColor& c, const QString& t) {
            const QRect box(r.left(), y, side, side);
            p.fillRect(box, c);
            p.setPen(Theme::textOnScreen(QColor(60, 60, 60)));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(Theme::textOnScreen(Qt::black));
            p.drawText(QRect(box.right() + 6, y, r.right() - box.right() - 6, side),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(t, Qt::ElideRight, r.right() - box.right() - 6));
        };
        entry(m_legendColour1, m_legendText1);
        if (!m_legendText2.isEmpty()) {
            y += 2 * side;
            entry(m_legendColour2, m_legendText2);
        }
        return;
    }

    // Text panel: the text wraps below the heading; "[...]" marks a button name in the
    // program's texts and is shown as it stands.
    p.setPen(Theme::onScreen(kAxis, Theme::Role::Line));
    p.drawLine(r.left(), headingBottom + 4, r.right(), headingBottom + 4);
    p.setPen(Theme::colour(Theme::PanelText));
    // The text starts 6 pixels under the divider line and wraps at words within the rest of the
    // panel.
    p.drawText(QRect(r.left(), headingBottom + 10, r.width(), r.bottom() - headingBottom - 10),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}
