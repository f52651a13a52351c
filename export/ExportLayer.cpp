// The cloud sheet and its workbook writer live in the other files of this folder.
