#pragma once
// A command started from the menu bar or a shortcut leaves the focus where it was, so an edit still being
// typed into has not been taken yet. Every read of a form's controls commits such edits first, the way a
// focus change would, so the command sees what the controls show.
class QWidget;

// Commits the typed text of every spin box and numeric edit under root (the value follows the text, and
// the text shows the value as the control would after losing the focus).
void commitPendingEdits(QWidget *root);
