// The configuration download.
#include "TFormMain.h"

void TFormMain::ButtonDownloadClick() {}
