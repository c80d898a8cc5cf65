#pragma once

#include <QDialog>

class CBitmapCombo;
class CNewListCtrl3;
class QLineEdit;

// "Währungen": the main currency's code and decimal separator, and the foreign
// currencies with their rates (added, edited and deleted at once; the main settings are
// written on OK).
class COptionWaehrungDlg : public QDialog
{
    Q_OBJECT

public:
    explicit COptionWaehrungDlg(QWidget* parent = nullptr);
    CNewListCtrl3* list() const { return m_list; }

public slots:
    void accept() override;

private:
    void fill(uint32_t selectId = 0);
    void addCurrency();
    void editCurrency();
    void deleteCurrencies();

    QLineEdit* m_code;
    CBitmapCombo* m_separator;
    CNewListCtrl3* m_list;
};
