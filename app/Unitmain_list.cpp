// The variable list commands: new, edit and delete a variable.
#include "TFormMain.h"

void TFormMain::ButtonNewClick() {}
void TFormMain::ButtonModifyClick() {}
void TFormMain::ButtonDelClick() {}
