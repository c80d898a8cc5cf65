#pragma once

#include "base/Date.h"

#include <QDialog>
#include <memory>

class AmountField;
class BookingEntry;
class CBitmapCombo;
class CBuchung;
class CMyTabCtrl;
class DateField;
class LinkButton;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// The standing-order dialog ("Dauerauftrag"): kind tabs, account, category, note, amount,
// person, target account for transfers, the next date, the interval and the end date.
// Choosers, kind colours, the category's default note and the amount input behave as in
// booking entry (BookingEntry does that work); OK runs the standing-order checks of
// StandingOrderListModel and closes only when they pass. The order is edited in memory;
// the caller stores and posts it.
class CDauerEditDlg : public QDialog
{
    Q_OBJECT

public:
    CDauerEditDlg(CBuchung& order, QWidget* parent = nullptr);
    ~CDauerEditDlg() override;

    void chooseKind(int kind);

public slots:
    void accept() override;

private:
    void buildControls();
    void fillChoosers();
    void fillCategories();
    void showOrder();
    void applyKindLook();
    void takeFields();
    void chooseCategory();
    void amountLeft();

    CBuchung& m_order;
    // The dates as stored: a field that still shows one gives it back with its day.
    Date m_storedNext;
    Date m_storedEnd;
    std::unique_ptr<BookingEntry> m_entry;
    bool m_filling = false;

    CMyTabCtrl* m_tabs = nullptr;
    QFrame* m_panel = nullptr;
    CBitmapCombo* m_account = nullptr;
    CBitmapCombo* m_category = nullptr;
    LinkButton* m_chooseCategory = nullptr;
    QComboBox* m_note = nullptr;
    AmountField* m_amount = nullptr;
    CBitmapCombo* m_person = nullptr;
    QLabel* m_targetLabel = nullptr;
    CBitmapCombo* m_target = nullptr;
    DateField* m_next = nullptr;
    QComboBox* m_interval = nullptr;
    DateField* m_end = nullptr;
    QPushButton* m_ok = nullptr;
};
