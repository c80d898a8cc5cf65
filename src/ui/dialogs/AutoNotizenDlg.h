#pragma once

#include <QDialog>

class CNewListCtrl3;
class QPushButton;

// "Autovervollständigen": the automatic notes; "Entfernen" takes the selected ones out
// for good, "Alle entfernen" all of them (each after asking).
class CAutoNotizenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAutoNotizenDlg(QWidget* parent = nullptr);
    CNewListCtrl3* list() const { return m_list; }

private:
    void fill();
    void updateButtons();

    CNewListCtrl3* m_list;
    QPushButton* m_remove;
    QPushButton* m_removeAll;
};
