#pragma once

// What the data layer asks of the form model, answered by the application
// object: a person's request to stop the script the program waits on (Esc,
// a progress window's stop button), and the end of the program. The
// program installs both at start, on screen and unattended alike.

void InstallScriptStopPoll();
void InstallProgramEnd();
