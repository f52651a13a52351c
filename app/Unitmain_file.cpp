// The project file commands: New, Open, Save, Save As.
#include "TFormMain.h"

void TFormMain::NNewClick() {}
void TFormMain::NOpenClick() {}
void TFormMain::NSaveClick() {}
void TFormMain::NSaveasClick() {}
