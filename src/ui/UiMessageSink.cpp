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
    QMetaObject::invokeMethod(
        app, [&answer, &text, style] { answer = CUniBoxDlg::ShowMessage(text, style); }, Qt::BlockingQueuedConnection);
    return answer;
}

void UiMessageSink::install()
{
    static UiMessageSink sink;
    setMessageSink(&sink);
}
