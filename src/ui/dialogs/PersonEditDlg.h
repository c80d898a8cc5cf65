#pragma once

#include <QDialog>

class CPerson;
class QLineEdit;
class SymbolField;

// The person dialog: name and symbol. saveOnOk as in CKontoEditDlg.
class CPersonEditDlg : public QDialog
{
    Q_OBJECT

public:
    CPersonEditDlg(CPerson& person, bool saveOnOk, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    CPerson& m_person;
    bool m_saveOnOk;
    QLineEdit* m_name;
    SymbolField* m_symbol;
};
