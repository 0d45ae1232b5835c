// The program's entry: sets up the application and its two windows and runs the event
// loop until the main window closes.
#pragma once

#include <string>

#include "ui/application.h"

// The whole entry, in order: initialises the application object, then StartWindows,
// then runs the event loop until the main window closes. Returns the exit code.
int KvzSetup(int& argc, char** argv);

// Shows text in the error box, with the application's title as its caption, before any
// window is made (a command line the program refuses).
void ShowStartError(int& argc, char** argv, const std::string& text);

// The program's identity as the build names it (identity.h).
ui::ProgramIdentity TambletIdentity();

// What the entry does between making the application object and running the event loop:
// sets the title "Tamblet " and the program's icon, creates the main window (shown as
// soon as its FormCreate has recorded StartDir), and creates the settings window hidden
// (its FormCreate reads "setup.ini"; a failure shows the error box over the main window,
// and start-up goes on).
void StartWindows(ui::Application& application);
