// The variable dialogs live in the other files of this folder.
