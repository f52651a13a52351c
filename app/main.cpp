#include "AppSetup.h"
#include "TFormMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setupApplication(app);
    TFormMain window;
    createEditorDialogs(window);
    window.show();
    return app.exec();
}
