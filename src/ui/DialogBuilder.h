#pragma once

#include "output/MarkupPrefixes.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

class CNewHelpCtrl;

// Builds a dialog's controls from the texts of its template, so that dialogs are written
// down with the texts as the string table and the templates hold them:
//
//     DialogBuilder b(this);
//     b.add(1001, "<htext><link>Monat w\xe4hlen</link>");
//     b.add(1002, "<tab>Einnahme|Ausgabe|Umbuchen");
//     b.add(49321, "<help><h1>Konto</h1><br><br>...");
//
// Each text is translated first (Translate); a leading prefix picks the control and is
// removed, the rest becomes the control's text. A text without prefix keeps the kind the
// template gave it (push button, check box, label, ...). Controls get the object name
// "control<id>" and the property "controlId", and are found again by control(id).
//
// Controls of other areas that the builder does not know yet can be supplied through
// registerFactory(); an unknown kind without a factory becomes an empty placeholder.
class DialogBuilder
{
public:
    // What the template says a control is, before its text is looked at.
    enum class TemplateKind
    {
        PushButton,
        CheckBox,
        RadioButton,
        Label,
        GroupBox,
        Edit,
        ComboBox,
    };

    struct Colours
    {
        QColor background = Qt::white;
        QColor text = Qt::black;
    };

    explicit DialogBuilder(QWidget* dialog);

    // Creates the control; with a template rectangle (pixels at 96 dpi) it is also placed,
    // and a single-line control whose translation is longer than its German text widens
    // to fit the translation.
    QWidget* add(int id, const std::string& ansiText, TemplateKind kind = TemplateKind::PushButton);
    QWidget* add(int id, const std::string& ansiText, const QRect& rect, TemplateKind kind = TemplateKind::PushButton);

    QWidget* control(int id) const;
    template <typename T> T* control(int id) const { return qobject_cast<T*>(control(id)); }
    // The help pane (control 49321), when the dialog has one.
    CNewHelpCtrl* helpPane() const;

    void setColours(const Colours& colours) { m_colours = colours; }
    const Colours& colours() const { return m_colours; }

    // Creates a control for a parsed template text (the builder's own choice of widget).
    static QWidget* createControl(int id, const ControlText& text, TemplateKind kind, QWidget* parent,
                                  const Colours& colours);

    using Factory = std::function<QWidget*(const ControlText& text, QWidget* parent)>;
    // Lets another area supply the widget of a prefix kind (replaces the built-in one).
    static void registerFactory(ControlKind kind, Factory factory);

    // The width a translated single-line text needs: the text without the markup words
    // that take no room, plus the width of "0", plus 15 pixels for check boxes and radio
    // buttons. Pixels at the given font.
    static int translatedWidth(const std::string& ansiText, TemplateKind kind, const QFont& font, int dpi);

private:
    QPointer<QWidget> m_dialog;
    QHash<int, QPointer<QWidget>> m_controls;
    Colours m_colours;
};
