#pragma once

#include <QDialog>

class QCheckBox;

// The hint before a negative amount is booked (dialog "Hinweis"): the text the entry
// model chose (reversed income or expense) and "Diese Hinweis nicht mehr anzeigen".
class CStornoHinweisDlg : public QDialog
{
    Q_OBJECT

public:
    CStornoHinweisDlg(const QString& markup, QWidget* parent = nullptr);
    bool dontShowAgain() const;

private:
    QCheckBox* m_dontShow;
};
