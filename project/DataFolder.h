#pragma once
// The program's data folder: what it keeps for the user beyond projects (the provisioning record, the
// variable templates). The window and cloudcfg-cli, programs of different names, share it.
#include <QString>

QString programDataFolder();
