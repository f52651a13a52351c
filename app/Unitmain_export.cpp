// The cloud variable workbook export.
#include "TFormMain.h"

void TFormMain::NExportClick() {}
