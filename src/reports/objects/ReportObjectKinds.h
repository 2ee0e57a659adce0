#pragma once

// The object kinds of the program's report objects, registered with the
// report engine's registry (and its designer's object bar) once, at start:
// templates that name them load in every run, unattended ones included.
void RegisterReportObjectKinds();
