#pragma once
#include <QApplication>

// The application object. An error that escapes an event handler is shown in the standard error box
// with its own text, and the program goes on with the next event.
class Application : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
