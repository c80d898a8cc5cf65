#pragma once

#include <QDialog>

class AmountField;
class BookingEntry;
class LinkButton;

// The split dialog ("Splitten"): with no split in progress it asks for the total; while
// one is in progress it shows what is left, "Splitten beenden" ends it and Cancel reads
// "Schliessen". OK hands the total to the entry model, which refuses a negative one.
class CSplittenDlg : public QDialog
{
    Q_OBJECT

public:
    CSplittenDlg(BookingEntry& entry, QWidget* parent = nullptr);
    AmountField* amountField() const { return m_amount; }

public slots:
    void accept() override;

private:
    BookingEntry& m_entry;
    AmountField* m_amount;
};
