/*
 * Wraps every event delivery so an exception from a handler shows an error box and the event
 * counts as not handled.
 */
#include "Application.h"

#include "ModalUi.h"

#include <exception>

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ModalUi::showError(activeWindow(), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ModalUi::showError(activeWindow(), QStringLiteral("Unknown error"));
    }
    return false;
}
