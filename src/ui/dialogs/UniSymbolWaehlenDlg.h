#pragma once

#include <QDialog>

class QListWidget;

// The symbol picker (dialog "Symbol wählen"): the pictures of the symbol strip as large
// icons, one of them chosen. OK without a choice shows message 29077 and stays open.
class CUniSymbolWaehlenDlg : public QDialog
{
    Q_OBJECT

public:
    // symbol: preselected when it is a valid index; -1 or an index beyond the strip
    // selects nothing.
    explicit CUniSymbolWaehlenDlg(int symbol, QWidget* parent = nullptr);

    int chosenSymbol() const { return m_chosen; }
    QListWidget* list() const { return m_list; }

public slots:
    void accept() override;

private:
    QListWidget* m_list;
    int m_chosen = -1;
};

// Lets the user choose a symbol; true (and symbol set) when one was chosen.
bool PickSymbol(int& symbol, QWidget* parent);
