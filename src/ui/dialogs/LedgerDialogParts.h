#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces shared by the bookkeeping dialogs.

// OK and Cancel at the bottom of a dialog (objectNames okButton, cancelButton), OK the
// default button. Texts default to "OK" and "Abbrechen". The buttons call the dialog's
// accept() and reject().
QDialogButtonBox* addOkCancel(QDialog* dialog, QBoxLayout* layout, const QString& okText = QString(),
                              const QString& cancelText = QString());
QPushButton* okButtonOf(QDialogButtonBox* box);
QPushButton* cancelButtonOf(QDialogButtonBox* box);
// A label showing a markup text (headings, colours, line breaks), wrapping.
QLabel* makeMarkupLabel(const QString& markup, QWidget* parent);
