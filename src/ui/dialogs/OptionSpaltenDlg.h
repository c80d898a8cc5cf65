#pragma once

#include "ledger/BookingColumns.h"

#include <QDialog>

#include <array>

class CBitmapCombo;
class QCheckBox;

// "Spalten einstellen": which columns of the booking list show and their background
// colours. Datum, Betrag and Notiz always show. OK writes ListField0 and ListColor0.
class COptionSpaltenDlg : public QDialog
{
    Q_OBJECT

public:
    COptionSpaltenDlg(BookingColumns& columns, QWidget* parent = nullptr);

    QCheckBox* visibleBox(int column) const { return m_visible[static_cast<size_t>(column)]; }
    CBitmapCombo* colourBox(int column) const { return m_colour[static_cast<size_t>(column)]; }

public slots:
    void accept() override;

private:
    BookingColumns& m_columns;
    std::array<QCheckBox*, BookingColumnCount> m_visible{};
    std::array<CBitmapCombo*, BookingColumnCount> m_colour{};
};
