#include "AppSetup.h"

#include "ModalUi.h"
#include "TFormMain.h"
#include "Unitmodify.h"
#include "Unitnew.h"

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

void createEditorDialogs(TFormMain &window)
{
    // Parented to the window: centred over it, and gone with it.
    window.FormNew = new TFormNew(window.State, &window);
    window.FormModify = new TFormModify(window.State, &window);
}
