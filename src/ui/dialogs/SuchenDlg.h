#pragma once

#include "ledger/SearchCriteria.h"

#include <QDialog>

class CBitmapCombo;
class LinkButton;
class QCheckBox;
class QLineEdit;

// The search dialog ("Suchen"): a text or amount, a category (all, without category, or
// one with or without its subcategories), a kind, a person, an account and a date range.
// It opens on the given criteria and writes them back only on OK, after the checks of a
// search: a ticked period must have a start and an end, and something must restrict.
class CSuchenDlg : public QDialog
{
    Q_OBJECT

public:
    CSuchenDlg(SearchCriteria& criteria, QWidget* parent = nullptr);

    // Opens the dialog on the criteria; answers whether a search was confirmed.
    static bool run(SearchCriteria& criteria, QWidget* parent);

    // The category combo's data for "Ohne Angabe" (bookings without category).
    static constexpr uint WithoutCategoryData = 0xFFFFFFFFu;

public slots:
    void accept() override;

private:
    void categoryChanged();
    void choosePeriod();
    void updatePeriodLink();
    SearchCriteria collect() const;

    SearchCriteria& m_criteria;
    Period m_period;
    QLineEdit* m_text;
    CBitmapCombo* m_category;
    QCheckBox* m_subcategories;
    CBitmapCombo* m_kind;
    CBitmapCombo* m_person;
    CBitmapCombo* m_account;
    QCheckBox* m_usePeriod;
    LinkButton* m_periodLink;
};
