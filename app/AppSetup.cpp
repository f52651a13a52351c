#include "AppSetup.h"

#include <QApplication>
#include <QFont>

void setupApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("cloudcfg"));
    // The message boxes' title is ModalUi's own, in the language installed later.
    QFont font = app.font();
    font.setPointSize(9);
    app.setFont(font);
}
