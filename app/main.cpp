#include "AppSetup.h"
#include "Application.h"
#include "TFormMain.h"

#include <memory>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setupApplication(app);
    // The program's one project: the window and its dialogs work on it.
    auto state = std::make_unique<ProjectState>();
    TFormMain window(*state);
    createEditorDialogs(window);
    window.show();
    return app.exec();
}
