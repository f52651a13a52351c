#pragma once
class QApplication;

// Application name and font, shared by the program and the window tests.
void setupApplication(QApplication &app);
