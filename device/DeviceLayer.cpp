// The device layer: serial port, AT exchange and download plan live in the other files of this folder.
