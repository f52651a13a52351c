#include "AppSetup.h"
#include "Application.h"
#include "StartOptions.h"
#include "TFormMain.h"


int main(int argc, char *argv[])
{
    if (const std::optional<int> status = answerInformationOptions(argc, argv))
        return *status;
    Application app(argc, argv);
    setupApplication(app);
    StartOptions options;
    if (const std::optional<int> status = applyStartOptions(QCoreApplication::arguments(), options))
        return *status;
    TFormMain window;
    createEditorDialogs(window);
    window.show();
    return app.exec();
}
