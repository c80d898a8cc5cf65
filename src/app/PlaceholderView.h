#pragma once

#include <QWidget>

// Stands in for a view that is not part of the program yet: its name and a plain note.
class CPlaceholderView : public QWidget
{
    Q_OBJECT

public:
    CPlaceholderView(int viewIndex, QWidget* parent = nullptr);
    int viewIndex() const { return m_viewIndex; }

private:
    int m_viewIndex;
};
