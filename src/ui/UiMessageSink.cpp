/*
 * Passes the core's message and choice requests to CUniBoxDlg. With no application object the call
 * answers at once and shows no box. On the interface thread the box opens directly. From any other
 * thread the call is queued to the application's thread, and the caller waits for the answer.
 */
#include "ui/UiMessageSink.h"

#include "ui/dialogs/UniBoxDlg.h"

#include <QCoreApplication>
#include <QThread>

int UiMessageSink::showMessage(const std::string& text, unsigned style)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return defaultAnswer(style);
    if (QThread::currentThread() == app->thread())
        return CUniBoxDlg::ShowMessage(text, style);
    int answer = defaultAnswer(style);
    // BlockingQueuedConnection holds this thread until the lambda has run, so the references it
    // captures to answer and text stay valid throughout.
    QMetaObject::invokeMethod(
        app, [&answer, &text, style] { answer = CUniBoxDlg::ShowMessage(text, style); }, Qt::BlockingQueuedConnection);
    return answer;
}

int UiMessageSink::showChoice(const std::string& text, unsigned style, const std::vector<int>& buttonTextIds,
                              int defaultIndex)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return defaultIndex;
    if (QThread::currentThread() == app->thread())
        return CUniBoxDlg::ShowChoice(text, style, buttonTextIds, defaultIndex);
    int answer = defaultIndex;
    QMetaObject::invokeMethod(
        app, [&] { answer = CUniBoxDlg::ShowChoice(text, style, buttonTextIds, defaultIndex); },
        Qt::BlockingQueuedConnection);
    return answer;
}

void UiMessageSink::install()
{
    static UiMessageSink sink;
    setMessageSink(&sink);
}
