#pragma once

#include <QComboBox>
#include <QIcon>

// The combo box with icons. An entry's text may carry markers: "<n>" anywhere is
// removed, "<gray>" anywhere greys the text, a leading "<tab>" indents it, a leading
// "<b>" makes it bold, a leading "<line>" makes the entry a separator that cannot be
// chosen. The entry's data is the view's id.
class CBitmapCombo : public QComboBox
{
    Q_OBJECT

public:
    enum Role
    {
        MarkupRole = Qt::UserRole + 20,
    };

    explicit CBitmapCombo(QWidget* parent = nullptr);

    // Appends an entry and answers its index.
    int addEntry(const QString& markup, const QIcon& icon = {}, const QVariant& data = {});
    // Chooses the first entry with this data; answers false (choice unchanged) if none.
    bool selectData(const QVariant& data);
    QVariant currentEntryData() const { return currentData(); }
    // Whether any entry has a picture: then entries without one keep its room, so that
    // an account or subcategory without symbol lines up with the others.
    bool hasPictures() const { return m_hasPictures; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hasPictures = false;
};

// How one entry of the combo draws, shared with other choosers.
struct ComboEntryStyle
{
    bool separator = false;
    bool bold = false;
    bool indent = false;
    bool gray = false;
    QString text;
    static ComboEntryStyle parse(const QString& markup);
};
