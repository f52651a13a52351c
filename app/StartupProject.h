#pragma once
// The project file named on the command line ("cloudcfg FILE.cloudv2", as a double-click on a project
// file starts the program).
#include <QString>
#include <QStringList>

// The absolute path of the first file argument (arguments as QCoreApplication::arguments(), the program
// first); empty when there is none. Options are ignored.
QString startupProjectPath(const QStringList &arguments);
