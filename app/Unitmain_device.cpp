// The serial port and the device commands.
#include "TFormMain.h"

void TFormMain::setupDevice() {}
void TFormMain::teardownDevice() {}
void TFormMain::ComboBoxDownComDropDown() {}
void TFormMain::ComboBoxDownComChange() {}
void TFormMain::ButtonOpenClick() {}
void TFormMain::Timer1Timer() {}
void TFormMain::Button1Click() {}
void TFormMain::Button2Click() {}
void TFormMain::ButtonReadVerClick() {}
void TFormMain::ButtonReadStrongClick() {}
