#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class CBitmapCombo;
class QCheckBox;

// "Umsatz anzeigen": the details of the selected turnover(s), with "Manuell buchen" (OK)
// and "Schliessen".
class CDetailsDlg : public QDialog
{
    Q_OBJECT

public:
    CDetailsDlg(const std::vector<uint32_t>& ids, QWidget* parent = nullptr);
};

// "Buchen": several new turnovers booked at once with one account, category and person;
// the note made of the payer and/or the first purpose line.
class CMultiManuellDlg : public QDialog
{
    Q_OBJECT

public:
    CMultiManuellDlg(const std::vector<uint32_t>& ids, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    std::vector<uint32_t> m_ids;
    CBitmapCombo* m_account = nullptr;
    CBitmapCombo* m_category = nullptr;
    CBitmapCombo* m_person = nullptr;
    QCheckBox* m_name = nullptr;
    QCheckBox* m_purpose = nullptr;
};
