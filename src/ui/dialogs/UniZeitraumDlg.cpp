/*
 * Edits a Period held by reference, using two date fields, a check box for an open end that
 * follows today, and a link that opens a menu of the last twelve months. Nothing is written to the
 * period until accept runs; both OK and a month chosen from the menu reach it. The month menu is
 * built on first use and kept in m_menu for later clicks. ChoosePeriod runs the dialog modally and
 * reports whether it was confirmed.
 */
#include "ui/dialogs/UniZeitraumDlg.h"

#include "ui/UiText.h"
#include "ui/controls/PickerFields.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Command number of the oldest month in the menu; entry i carries this value plus i.
constexpr int kFirstMonthCommand = 53267;
}

CUniZeitraumDlg::CUniZeitraumDlg(Period& period, QWidget* parent)
    : QDialog(parent), m_period(period), m_from(new DateField(this)), m_to(new DateField(this)),
      m_untilToday(new QCheckBox(uiText("Alles bis heute anzeigen"), this)),
      m_monthLink(new LinkButton(uiText("Monat wählen"), this))
{
    setObjectName(QStringLiteral("periodDialog"));
    setWindowTitle(uiText("Zeitraum wählen"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_from->setObjectName(QStringLiteral("fromField"));
    m_to->setObjectName(QStringLiteral("toField"));
    m_untilToday->setObjectName(QStringLiteral("untilTodayCheckBox"));
    m_monthLink->setObjectName(QStringLiteral("monthLink"));
    form->addRow(uiText("Von:"), m_from);
    form->addRow(uiText("Bis:"), m_to);
    layout->addLayout(form);
    layout->addWidget(m_untilToday);
    layout->addWidget(m_monthLink, 0, Qt::AlignLeft);

    m_from->setDate(period.start());
    m_to->setDate(period.end());
    // The check box is visible only for periods that follow today. It starts checked only when
    // such a period also has an open end.
    m_untilToday->setVisible(period.followsToday());
    m_untilToday->setChecked(period.followsToday() && period.isOpenEnd());
    m_to->setEnabled(!m_untilToday->isChecked());
    // While the box is checked the end date cannot be edited, because accept then marks the end as
    // open.
    connect(m_untilToday, &QCheckBox::toggled, this, [this](bool on) { m_to->setEnabled(!on); });
    connect(m_from, &DateField::datePicked, this, [this] { pickedDate(m_from); });
    connect(m_to, &DateField::datePicked, this, [this] { pickedDate(m_to); });
    // The menu opens just below the link, aligned with its left edge.
    connect(m_monthLink, &QPushButton::clicked, this,
            [this] { monthMenu()->exec(m_monthLink->mapToGlobal(QPoint(0, m_monthLink->height()))); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(uiText("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->addButton(uiText("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CUniZeitraumDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    m_from->edit()->setFocus();
    m_from->edit()->selectAll();
}

void CUniZeitraumDlg::pickedDate(DateField* field)
{
    field->edit()->setFocus();
}

QMenu* CUniZeitraumDlg::monthMenu()
{
    if (m_menu) {
        return m_menu;
    }
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("monthMenu"));
    Date month = Date::today();
    // Starting from the first of the current month and stepping back 11 months gives the first of
    // twelve entries. Example: if today is in month 3, the menu runs from month 4 of last year up
    // to month 3 of this year.
    month.day = 1;
    month.addMonths(-11);
    int lastYear = month.year;
    for (int i = 0; i < 12; ++i, month.addMonths(1)) {
        // A separator goes in where the year changes. Twelve consecutive months span at most two
        // years, so there is at most one separator, and none when the current month is 12.
        if (month.year != lastYear) {
            m_menu->addSeparator();
            lastYear = month.year;
        }
        const QString text =
            fromAnsi(Period::monthName(month.month)) + QStringLiteral(" %1").arg(month.year, 4, 10, QChar(u'0'));
        QAction* action = m_menu->addAction(text);
        action->setData(kFirstMonthCommand + i);
        // Month and year are copied into the lambda because the loop keeps advancing the month.
        const int m = month.month;
        const int y = month.year;
        connect(action, &QAction::triggered, this, [this, m, y] { chooseMonth(m, y); });
    }
    return m_menu;
}

void CUniZeitraumDlg::chooseMonth(int month, int year)
{
    // Covers the whole month, from day 1 to the month's last day. It clears the open end and
    // confirms at once, so the period changes just as it does on OK.
    m_from->setDate(Date(1, month, year));
    m_to->setDate(Date(Date::daysInMonth(month, year), month, year));
    m_untilToday->setChecked(false);
    accept();
}

void CUniZeitraumDlg::accept()
{
    const Date from = m_from->date();
    // An unset start leaves the old start unchanged, whereas the end is always overwritten.
    if (from.isSet()) {
        m_period.setStart(from);
    }
    // A "Bis:" without a day clears the end.
    m_period.setEnd(m_to->date());
    m_period.setOpenEnd(m_untilToday->isChecked());
    QDialog::accept();
}

bool ChoosePeriod(Period& period, QWidget* parent)
{
    CUniZeitraumDlg dialog(period, parent);
    return dialog.exec() == QDialog::Accepted;
}
