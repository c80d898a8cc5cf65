#pragma once

#include "ledger/Period.h"

#include <QDialog>

class DateField;
class QCheckBox;
class QMenu;
class LinkButton;

// The period dialog ("Zeitraum wählen"): "Von:" and "Bis:" with their calendars, "Alles
// bis heute anzeigen" for a period that follows today, and "Monat wählen" with the last
// twelve months. The period changes only on OK (or a month chosen from the menu).
class CUniZeitraumDlg : public QDialog
{
    Q_OBJECT

public:
    CUniZeitraumDlg(Period& period, QWidget* parent = nullptr);

    // The menu of "Monat wählen": eleven months ago up to the current month, a separator
    // between years; each action carries its command (53267..53278) and the month.
    QMenu* monthMenu();
    // Takes over a month as if it had been chosen from the menu.
    void chooseMonth(int month, int year);

public slots:
    void accept() override;

private:
    void pickedDate(DateField* field);

    Period& m_period;
    DateField* m_from;
    DateField* m_to;
    QCheckBox* m_untilToday;
    LinkButton* m_monthLink;
    QMenu* m_menu = nullptr;
};

// Lets the user choose a period; answers whether it was confirmed.
bool ChoosePeriod(Period& period, QWidget* parent);
