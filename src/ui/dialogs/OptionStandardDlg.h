#pragma once

#include <QDialog>

class CCardList;
class CMyTabCtrl;

// "Standardbuchungen": the standard bookings of one kind (tabs) with "Neu", "Bearbeiten"
// (also double-click and Return) and "Löschen" (also Delete, after asking).
class COptionStandardDlg : public QDialog
{
    Q_OBJECT

public:
    explicit COptionStandardDlg(QWidget* parent = nullptr);
    CCardList* list() const { return m_list; }
    void chooseKind(int kind);

private:
    void fill(uint32_t selectId = 0);
    void addStandard();
    void editStandard();
    void deleteStandards();

    CMyTabCtrl* m_tabs;
    CCardList* m_list;
    int m_kind = 1;
};
