#pragma once

#include <QDialog>

class CWaehrung;
class QLabel;
class QLineEdit;

// The currency dialog ("Währung bearbeiten"): code and rate with four decimals, shown as
// "1,00 EUR =" followed by the rate. saveOnOk as in CKontoEditDlg.
class CWaehrungEditDlg : public QDialog
{
    Q_OBJECT

public:
    CWaehrungEditDlg(CWaehrung& currency, bool saveOnOk, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    CWaehrung& m_currency;
    bool m_saveOnOk;
    QLineEdit* m_code;
    QLineEdit* m_rate;
};
