#pragma once

#include "ledger/MultiEdit.h"

#include <QDialog>

class CBitmapCombo;
class DateField;
class QLabel;

// "Buchungen bearbeiten": sets account, date, category, person and (for transfers) the
// target account of several bookings at once. Fields whose values differ start empty and
// are left alone unless the user fills them.
class CMultiEditDlg : public QDialog
{
    Q_OBJECT

public:
    CMultiEditDlg(const std::vector<uint32_t>& bookingIds, QWidget* parent = nullptr);

    // Whether OK changed any booking.
    bool changed() const { return m_changed; }
    MultiEdit& model() { return m_model; }

public slots:
    void accept() override;

private:
    MultiEdit m_model;
    CBitmapCombo* m_account;
    DateField* m_date;
    CBitmapCombo* m_category;
    CBitmapCombo* m_person;
    CBitmapCombo* m_target;
    bool m_changed = false;
};
