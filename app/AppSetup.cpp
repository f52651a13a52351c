#include "AppSetup.h"

#include "ModalUi.h"

#include <QApplication>
#include <QFont>

void setupApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("cloudcfg"));
    ModalUi::setApplicationTitle(QString::fromUtf8("云网关配置"));
    QFont font = app.font();
    font.setPointSize(9);
    app.setFont(font);
}
