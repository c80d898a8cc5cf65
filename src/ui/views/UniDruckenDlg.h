#pragma once

#include <QWidget>
#include <string>

class CNewDCPreview;
class PrintDocument;
class QLabel;
class QStackedWidget;
class QToolButton;

// The print preview (view 101): the pages a printing view laid out, one at a time, upright
// or across, whole or zoomed to the width, and the three ways out: printing, saving as a PDF
// file and mailing the PDF through the user's own mail program.
//
// The two documents it shows are process-wide: the printing view resets and fills both
// (upright and across) and names them before the preview opens; they stay until the next
// print. An empty landscape document leaves the landscape command disabled.
class CUniDruckenDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CUniDruckenDlg(QWidget* parent = nullptr);

    // The document laid out upright (false) or across (true).
    static PrintDocument& document(bool landscape);
    // Name of the files and mails made from the documents (without ".pdf"; may be empty).
    static void setDocumentName(const std::string& name);
    static const std::string& documentName();
    // The next preview opens on the document across the page (when it holds anything).
    static void setOpensAcross(bool across);

    Q_INVOKABLE bool handleCommand(int command);
    Q_INVOKABLE bool isCommandEnabled(int command) const;

    bool isLandscape() const { return m_landscape; }
    bool isZoomed() const;
    int page() const { return m_page; }
    // The document shown (upright or across).
    const PrintDocument& shownDocument() const;
    CNewDCPreview* preview() const;

    // Pages from 0; out of range is clamped.
    void showPage(int page);

    // Asks where to save the shown document as a PDF file and writes it.
    bool savePdf();
    // Saves a document as a PDF file named after documentName(), asked for in the folder of
    // the last PDF or in the user's documents folder; offers to open it afterwards.
    static bool savePdfOf(const PrintDocument& document, QWidget* parent);

signals:
    void commandRequested(int command);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildActions();
    void updateStates();
    void toggleLandscape();
    void toggleZoom();
    void print();
    void mailPdf();

    QLabel* m_pageLabel = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QStackedWidget* m_stack = nullptr;
    CNewDCPreview* m_portrait = nullptr;
    CNewDCPreview* m_landscapePreview = nullptr;
    bool m_landscape = false;
    int m_page = 0;
};
