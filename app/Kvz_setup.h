// The program's entry: sets up the application and its two windows and runs the event
// loop until the main window closes.
#pragma once

// In order: initialises the application object, sets its title "Tamblet ", creates the
// main window (shown as soon as its FormCreate has recorded StartDir), creates the
// settings window hidden (its FormCreate reads "setup.ini"; a failure shows the error box
// over the main window and start-up goes on), and runs the event loop. Returns the
// program's exit code.
int KvzSetup(int& argc, char** argv);
