#include "AppSetup.h"
#include "Application.h"
#include "TFormMain.h"


int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setupApplication(app);
    TFormMain window;
    createEditorDialogs(window);
    window.show();
    return app.exec();
}
