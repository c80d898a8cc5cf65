#pragma once

#include "output/MarkupPrefixes.h"

#include <QDialog>
#include <QVector>
#include <deque>
#include <string>
#include <vector>

class CNewHtmlCtrl;
class QPushButton;

// The program's message box: a markup text in a rich text view next to the style's icon,
// and the style's buttons right-aligned in a grey band at the bottom. It grows with its
// text (by at most 300 pixels; beyond that the text scrolls) and answers the usual
// message-box result codes (MessageSink.h).
//
// Tests answer boxes without showing them: setNextAnswer() queues answers, and each
// ShowMessage() takes the next one instead of opening the dialog.
class CUniBoxDlg : public QDialog
{
    Q_OBJECT

public:
    // Sizes at 96 dpi.
    static constexpr int BoxWidth = 440;
    static constexpr int ViewTop = 16;
    static constexpr int ViewLeft = 12;
    static constexpr int ViewHeight = 64;
    static constexpr int MinTextHeight = 40;
    static constexpr int MaxGrowth = 200;
    static constexpr int CappedGrowth = 300;
    static constexpr int BandHeight = 45;
    static constexpr int ButtonGap = 10;
    static constexpr int ButtonHeight = 26;
    static constexpr int ButtonMinWidth = 90;
    // A question with buttons of its own carries a longer text: its box starts wider.
    static constexpr int ChoiceBoxWidth = 600;

    CUniBoxDlg(const std::string& ansiText, unsigned style, QWidget* parent = nullptr);
    // A box with the given buttons (results, texts, default, Escape) and width at 96 dpi.
    CUniBoxDlg(const std::string& ansiText, const MessageBoxLayout& layout, int boxWidth, QWidget* parent = nullptr);

    // Shows the box modally and answers the result code of the pressed button.
    static int ShowMessage(const std::string& ansiText, unsigned style, QWidget* parent = nullptr);
    // The string-table text with this id, translated.
    static int ShowMessageId(int stringId, unsigned style, QWidget* parent = nullptr);
    // A question with one button per string-table text, left to right; answers the index of
    // the button pressed, Escape the last. The style gives the icon. Test answers (the
    // index) come from the same queue as ShowMessage's.
    static int ShowChoice(const std::string& ansiText, unsigned style, const std::vector<int>& buttonTextIds,
                          int defaultIndex, QWidget* parent = nullptr);

    // Test seam: the next ShowMessage answers this without showing anything.
    static void setNextAnswer(int answer);
    static void clearAnswers();
    // What the last answered or shown box was asked to show.
    static std::string lastText();
    static unsigned lastStyle();

    CNewHtmlCtrl* view() const { return m_view; }
    // The visible buttons, left to right, and the one with the focus by default.
    QVector<QPushButton*> buttons() const { return m_buttons; }
    QPushButton* defaultButton() const;
    int growth() const { return m_growth; }
    int escapeResult() const { return m_layout.escapeResult; }

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildButtons();

    MessageBoxLayout m_layout;
    CNewHtmlCtrl* m_view = nullptr;
    QVector<QPushButton*> m_buttons;
    int m_growth = 0;
    int m_bandTop = 0;

    static std::deque<int> s_answers;
    static std::string s_lastText;
    static unsigned s_lastStyle;
};
