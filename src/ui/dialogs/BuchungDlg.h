#pragma once

#include "ledger/BookingEntry.h"

#include <QDialog>
#include <memory>

class AmountField;
class CBitmapCombo;
class CCardList;
class CMyTabCtrl;
class DateField;
class LinkButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The booking entry dialog ("Buchen"): kind tabs, date, category, note with completion,
// amount with currency and calculator, person, target account, cheque, the standard
// bookings panel and splitting. The dialog shows what BookingEntry holds and passes each
// input to it; OK runs the model's checks and closes only when they pass. The booking is
// edited in memory; the caller stores it.
//
// Keyboard: Return books (OK) from every field; Ctrl+1/2/3, Ctrl+Tab and Ctrl+Shift+Tab
// choose the kind, and the kind tabs take the focus after the account (arrow keys); F4
// opens the calendar or calculator of the field with the focus (Ctrl+D and Ctrl+R from
// any field); the note completes as you type. Escape or "Schliessen" asks before
// anything typed is thrown away.
class CBuchungDlg : public QDialog, private BookingEntryHost
{
    Q_OBJECT

public:
    CBuchungDlg(CBuchung& booking, QWidget* parent = nullptr);
    ~CBuchungDlg() override;

    BookingEntry& entry() { return *m_entry; }
    // The kind tabs' index + 1.
    void chooseKind(int kind);

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // BookingEntryHost: the small dialogs the entry model asks for.
    bool editNewAccount(CKonto& account) override;
    bool editNewPerson(CPerson& person) override;
    int negativeAmountHint(const std::string& text, bool& dontShowAgain) override;
    bool editCurrency(CWaehrung& currency) override;

    void buildControls();
    void fillAccounts();
    void fillPersons();
    void fillCategories();
    void fillStandardBookings();
    void showBooking();
    void applyKindLook();
    void updateConversion();
    void updateSplitButton();
    void updateChequeControls();
    void takeStandard();
    void deleteStandards();
    void editStandard();
    void chooseCategory();
    void accountChosen();
    void amountLeft();
    void focusControl(EntryControl control);
    // The dialog's keys, whichever field has the focus; true when the key was used.
    bool handleDialogKey(const QKeyEvent* key);
    // Everything the user can change, as one text: what was typed since opening shows as
    // a difference to m_openedState.
    QString fieldState() const;

    CBuchung& m_booking;
    std::unique_ptr<BookingEntry> m_entry;
    bool m_chequeBook = false;
    bool m_filling = false;
    uint32_t m_lastAccount = 0;
    QString m_openedState;

    CBitmapCombo* m_account = nullptr;
    CMyTabCtrl* m_tabs = nullptr;
    QFrame* m_panel = nullptr;
    DateField* m_date = nullptr;
    CBitmapCombo* m_category = nullptr;
    LinkButton* m_chooseCategory = nullptr;
    QComboBox* m_note = nullptr;
    AmountField* m_amount = nullptr;
    LinkButton* m_conversion = nullptr;
    QLabel* m_personLabel = nullptr;
    CBitmapCombo* m_person = nullptr;
    QLabel* m_targetLabel = nullptr;
    CBitmapCombo* m_target = nullptr;
    QCheckBox* m_cheque = nullptr;
    QLabel* m_chequeNumberLabel = nullptr;
    QLineEdit* m_chequeNumber = nullptr;
    QPushButton* m_chequeCleared = nullptr;
    QCheckBox* m_remember = nullptr;
    QWidget* m_standardPanel = nullptr;
    CCardList* m_standards = nullptr;
    QPushButton* m_takeStandard = nullptr;
    QPushButton* m_removeStandard = nullptr;
    QPushButton* m_split = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
