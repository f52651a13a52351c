#pragma once
class QApplication;
class TFormMain;

// Application title and font, shared by the program and the window tests.
void setupApplication(QApplication &app);
// Creates FormNew and FormModify for the window (after the window, as at start-up).
void createEditorDialogs(TFormMain &window);
