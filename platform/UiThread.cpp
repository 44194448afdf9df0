/*
 * Queues a call on the Qt application object, so that it runs later through Dispatch even when
 * posted from the UI thread itself.
 */
#include "platform/UiThread.h"

#include "platform/Application.h"

#include <QCoreApplication>

void RunOnUiThread(std::function<void()> call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application, [call = std::move(call)] { Application->Dispatch(call); },
        Qt::QueuedConnection);
}
