#include "shell/idle_handler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <exception>

namespace {

TIdleHandler& Current()
{
    static TIdleHandler handler;
    return handler;
}

void RunHandlerOnce()
{
    static bool running = false;
    if (running || !Current())
        return;
    running = true;
    try {
        const TIdleHandler handler = Current();  // the handler may install another one
        handler();
    } catch (const std::exception& e) {
        // Handlers guard themselves; this only keeps a stray exception out of the event loop.
        qWarning("idle handler: %s", e.what());
    } catch (...) {
        qWarning("idle handler: unknown exception");
    }
    running = false;
}

}  // namespace

void SetApplicationIdleHandler(TIdleHandler Handler)
{
    static bool hooked = false;
    if (!hooked) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &RunHandlerOnce);
            hooked = true;
        }
    }
    Current() = std::move(Handler);
}

const TIdleHandler& ApplicationIdleHandler()
{
    return Current();
}

void RunApplicationIdleHandler()
{
    RunHandlerOnce();
}
