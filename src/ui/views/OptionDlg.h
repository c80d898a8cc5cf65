#pragma once

#include <QWidget>
#include <functional>

class COptionCtrl;
class QLabel;

// The options page (view 0): eleven entries that each open a settings dialog through a
// menu command. An entry whose dialog is not part of the program yet stays visible with
// a grey link and a tooltip that says so.
class COptionDlg : public QWidget
{
    Q_OBJECT

public:
    struct EntrySpec
    {
        int stringId;
        int picture;
        int command;
    };
    // The eleven entries in order.
    static const EntrySpec kEntries[13];

    // `available` answers whether a command has a dialog behind it (all do when empty).
    explicit COptionDlg(QWidget* parent = nullptr, std::function<bool(int)> available = {});

    COptionCtrl* optionList() const { return m_list; }

    // Picture i of the options page's own strip (32 x 32).
    static QIcon picture(int index);

signals:
    void commandRequested(int command);

private:
    COptionCtrl* m_list = nullptr;
};
