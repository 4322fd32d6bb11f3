#include "uLastErrorBox.h"

#include "uComPort.h"
#include "uUiMailbox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// One report in flight: the receive thread waits on it, the user-interface thread finishes it.
struct TShown
{
    std::mutex Lock; // guards Done
    std::condition_variable Changed;
    bool Done = false;
};

constexpr auto PollStop = std::chrono::milliseconds(10);

} // namespace

void InstallLastErrorBox(std::function<void(const QString &)> show)
{
    if (!show)
        show = [](const QString &text) {
            QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
        };
    QCoreApplication *owner = QCoreApplication::instance();
    // Lives on the application object's thread; the box is shown from there.
    TUiMailbox *mailbox = owner ? new TUiMailbox(owner) : nullptr;
    TComPort::SetLastErrorHandler([show, mailbox](int code, const std::function<bool()> &stopping) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        auto shown = std::make_shared<TShown>();
        const QString text = QStringLiteral("LastError:") + QString::number(code);
        if (QThread::currentThread() == app->thread()) {
            show(text); // nothing to hand over
            return;
        }
        // The box runs on the application object's thread; the state is shared so a report
        // abandoned by a stopping thread can still finish safely.
        if (!mailbox)
            return;
        mailbox->Post([show, shown, text] {
            show(text);
            std::lock_guard<std::mutex> lock(shown->Lock);
            shown->Done = true;
            shown->Changed.notify_all();
        });
        std::unique_lock<std::mutex> lock(shown->Lock);
        while (!shown->Done && !stopping())
            shown->Changed.wait_for(lock, PollStop);
    });
}
