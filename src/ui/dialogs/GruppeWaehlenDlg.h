#pragma once

#include <QDialog>

#include <cstdint>

class CNewListCtrl3;

// The category chooser ("Rubrik wählen"): the categories of one kind in tree order,
// main categories bold, subcategories indented. New categories can be added and
// existing ones edited from here; the caller learns the chosen id and whether the
// categories changed (so its own chooser is refilled).
class CGruppeWaehlenDlg : public QDialog
{
    Q_OBJECT

public:
    CGruppeWaehlenDlg(int kind, uint32_t currentId, QWidget* parent = nullptr);

    uint32_t chosenId() const { return m_chosen; }
    bool categoriesChanged() const { return m_changed; }
    CNewListCtrl3* list() const { return m_list; }

public slots:
    void accept() override;
    void addCategory();
    void editCategory();

private:
    void fill(uint32_t selectId);

    int m_kind;
    CNewListCtrl3* m_list;
    uint32_t m_chosen = 0;
    bool m_changed = false;
};

// Images of the symbol strip at list size, for the lists that show symbols.
QVector<QPixmap> smallSymbolImages();
