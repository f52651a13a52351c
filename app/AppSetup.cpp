#include "AppSetup.h"

#include "TFormMain.h"

#include <QApplication>
#include <QFont>

void setupApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("cloudcfg"));
    QApplication::setApplicationDisplayName(QString::fromUtf8("云网关配置"));
    QFont font = app.font();
    font.setPointSize(9);
    app.setFont(font);
}

void createEditorDialogs(TFormMain &) {}
