#pragma once

// SIGTERM, SIGINT and SIGHUP (which a desktop session sends at logout, often a millisecond after
// SIGTERM) turned into a readable file descriptor (the self-pipe trick), so that the event loop can
// close the window the normal way instead of the process dying mid-write at logout. Every later one,
// during the shutdown too, only writes to the pipe again. A SIGHUP ignored at start (nohup) stays
// ignored, and SIGPIPE is ignored from here on: a write to a pipe whose reader has gone fails instead.
// Returns the read end of the pipe, or -1 on failure. One pipe per process: a signal handler can only
// reach process-wide state.
int InstallTerminationPipe();
// Reads and discards what the handler wrote; returns the last signal number seen (0 when none).
int DrainTerminationPipe(int fd);
// Whether a termination signal arrived since the pipe was installed; start-up steps check it between
// their boxes and stop, and a signal before the settings are read ends the program at once.
bool TerminationRequested();
