#pragma once

#include "ledger/MasterDataMaintenance.h"

#include <QDialog>

class CNewListCtrl3;
class QPushButton;

// What the three master-data list dialogs share: a list with "Neu", "Bearbeiten" (also
// Return and double-click) and "Löschen" (also Delete). The subclasses fill the rows
// and run the record dialogs and the deletions of the master-data maintenance.
class CStammdatenListDlg : public QDialog
{
    Q_OBJECT

public:
    CNewListCtrl3* list() const { return m_list; }
    void refresh(uint32_t selectId = 0);

protected:
    CStammdatenListDlg(const QString& title, QWidget* parent);
    std::vector<uint32_t> selectedKeys() const;

    virtual void fill() = 0;
    virtual uint32_t addRecord() = 0;             // answers the new id, 0 for Cancel
    virtual bool editRecord(uint32_t id) = 0;
    virtual bool deleteRecords(const std::vector<uint32_t>& ids) = 0;

    QPushButton* m_newButton;
    QPushButton* m_editButton;
    QPushButton* m_deleteButton;

private:
    CNewListCtrl3* m_list;
};

// "Rubriken": the category tree; deleting a category that bookings use asks for the
// category that takes its place (CErsetzenDlg).
class CGruppenDlg : public CStammdatenListDlg, private MasterDataHost
{
    Q_OBJECT

public:
    explicit CGruppenDlg(QWidget* parent = nullptr);

private:
    void fill() override;
    uint32_t addRecord() override;
    bool editRecord(uint32_t id) override;
    bool deleteRecords(const std::vector<uint32_t>& ids) override;
    bool chooseReplacement(uint32_t categoryId, uint32_t& replacementId) override;
};

// "Konten".
class CKontenDlg : public CStammdatenListDlg
{
    Q_OBJECT

public:
    explicit CKontenDlg(QWidget* parent = nullptr);

private:
    void fill() override;
    uint32_t addRecord() override;
    bool editRecord(uint32_t id) override;
    bool deleteRecords(const std::vector<uint32_t>& ids) override;
};

// "Personen".
class CPersonenDlg : public CStammdatenListDlg
{
    Q_OBJECT

public:
    explicit CPersonenDlg(QWidget* parent = nullptr);

private:
    void fill() override;
    uint32_t addRecord() override;
    bool editRecord(uint32_t id) override;
    bool deleteRecords(const std::vector<uint32_t>& ids) override;
};

class CBitmapCombo;

// The replacement dialog: the category that takes the place of a deleted one in the
// bookings and standard bookings that used it.
class CErsetzenDlg : public QDialog
{
    Q_OBJECT

public:
    CErsetzenDlg(uint32_t categoryId, QWidget* parent = nullptr);
    uint32_t replacement() const;
    CBitmapCombo* chooser() const { return m_chooser; }

private:
    CBitmapCombo* m_chooser;
};
