#pragma once

#include <QString>
#include <QWidget>

class CMyTabCtrl;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The manual view (view 9): the manual as PDF pages on the first tab and the update notes
// on the second. The chosen tab and the position in the manual are kept for the run and
// restored when the view is shown again.
class CHandbuchDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CHandbuchDlg(QWidget* parent = nullptr);
    ~CHandbuchDlg() override;

    // "manual/manual_<code>.pdf" for the language code, falling back to "manual_de.pdf";
    // looked for in the base folder, then among the shipped resources. Empty if none exists.
    static QString manualPath(const QString& languageCode);
    static QString updateNotesPath(const QString& languageCode);
    // "Handbuch als PDF öffnen": hands the manual to the desktop's PDF program. Tells the
    // user (message box) when the manual is missing or no program opens PDF files, and
    // then answers false.
    static bool openManualPdf(const QString& languageCode, QWidget* parent = nullptr);

    int currentTab() const;
    void setCurrentTab(int index);
    int pageCount() const { return m_pageCount; }

    // Forgets the remembered tab and position (tests).
    static void resetRemembered();

private:
    void loadManual();
    void loadUpdateNotes();
    void showTab(int index);

    CMyTabCtrl* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_pdfArea = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    int m_pageCount = 0;
};
