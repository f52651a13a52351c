#include "AppSetup.h"

#include "ModalUi.h"
#include "Utf8.h"

#include <QApplication>
#include <QFont>

void setupApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("cloudcfg"));
    ModalUi::setApplicationTitle(u("云网关配置"));
    QFont font = app.font();
    font.setPointSize(9);
    app.setFont(font);
}
