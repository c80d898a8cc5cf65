#pragma once

#include "banking/Regel.h"

#include <QDialog>

class CBankingItem;
class CBitmapCombo;
class CHtmlTextCtrl;
class CReorderableList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class AmountField;

// "Buchungsdaten": how a rule books a recognised turnover (method, account, category,
// person, transfer account, fee category, fixed notes). Edits the rule in memory.
class CRegelBuchenDlg : public QDialog
{
    Q_OBJECT

public:
    CRegelBuchenDlg(CRegel& rule, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    void updateVisibility();

    CRegel& m_rule;
    QComboBox* m_method = nullptr;
    CBitmapCombo* m_account = nullptr;
    CBitmapCombo* m_category = nullptr;
    CBitmapCombo* m_person = nullptr;
    QCheckBox* m_useNote = nullptr;
    QLineEdit* m_note = nullptr;
    CBitmapCombo* m_transfer = nullptr;
    CBitmapCombo* m_feeCategory = nullptr;
    QCheckBox* m_useFeeNote = nullptr;
    QLineEdit* m_feeNote = nullptr;
    QWidget* m_bookingPart = nullptr;
    QWidget* m_transferPart = nullptr;
    QWidget* m_feePart = nullptr;
};

// "Umsatz lernen": a rule's name, how it recognises a turnover and, through the summary
// link, how it books it. Edits the rule in memory; OK checks it.
class CRegelEditDlg : public QDialog
{
    Q_OBJECT

public:
    CRegelEditDlg(CRegel& rule, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    void updateSummary();
    void editBooking();
    void collect(CRegel& rule) const;

    CRegel& m_rule;
    CRegel m_booking; // the booking values while the dialog is open
    QLineEdit* m_name = nullptr;
    QComboBox* m_scope = nullptr;
    QCheckBox* m_onlyBank = nullptr;
    CBitmapCombo* m_bank = nullptr;
    QCheckBox* m_useAmount = nullptr;
    AmountField* m_amount = nullptr;
    QCheckBox* m_useCounter = nullptr;
    QLineEdit* m_counter = nullptr;
    QCheckBox* m_usePurpose = nullptr;
    QLineEdit* m_purpose = nullptr;
    QCheckBox* m_useExclusion = nullptr;
    QLineEdit* m_exclusion = nullptr;
    CHtmlTextCtrl* m_summary = nullptr;
};

// "Erkennungsregeln": the rules in the order recognition tries them; "Hinzufügen",
// "Bearbeiten" (and double-click), "Löschen" (and Del); rows are reordered by dragging,
// a dotted line showing where a dragged rule lands.
class CRegelnDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CRegelnDlg(QWidget* parent = nullptr);
    bool changed() const { return m_changed; }
    CReorderableList* list() const { return m_list; }

private:
    void fill(uint32_t selectId = 0);
    void add();
    void edit();
    void remove();

    CReorderableList* m_list = nullptr;
    bool m_changed = false;
};

// "Neue Regel aus Umsatz" (or a new rule without a turnover): the rule dialog with the
// defaults of PrepareRule; on OK the defaults are remembered and flag bit 5 set. The caller
// adds the rule.
bool InitRuleFromTurnover(CRegel& rule, const CBankingItem* item, QWidget* parent);
