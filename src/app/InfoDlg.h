#pragma once

#include <QDialog>

// The information dialog: program name, version and the notices of the parts it ships.
class CInfoDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CInfoDlg(QWidget* parent = nullptr);

    // "4.08" for the version number 408 in string 100.
    static QString versionText();
};
