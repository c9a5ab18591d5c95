// What the executable leaves behind as the process ends, written so that a failure is always
// reported and nothing good is lost: files named on the command line and standard output.
// Only the executable's top includes this.
#pragma once

#include <cstddef>
#include <string>

// For a process that writes its outputs and runs nothing (--compare), before the first: a closed
// pipe is a failed write, reported as a run's is, not an end by SIGPIPE; and a signal or console
// event that ends the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT; Ctrl+C, a console closed) removes
// the new file of a replace in progress before it ends the process as it would have. (A run
// gets both from its host's signal handling.)
void prepare_outputs_alone();

// Writes `size` bytes from `data` to the file `path`. A regular file, or a name not yet taken, is
// written to a new file in the same folder, flushed to disk and renamed over `path` only once
// complete, so that on any failure the file that was there stays exactly as it was. Anything else
// (a FIFO, a device) is written directly. Returns an empty string on
// success, otherwise the reason in the system's words.
std::string write_output_file(const char* path, const void* data, std::size_t size);

// Whether `path` names standard output's own file: "-", the system's names for it (/dev/stdout,
// /dev/fd/1), or the very file standard output goes to (a null device excepted, as writing to it
// directly or through standard output comes to the same). Such an output is written through
// standard output, in order with the rest, as a file opened again by its name would be truncated
// and written over from its start.
bool names_standard_output(const char* path);

// Whether the two names lead to one file, existing or to be made (a null device excepted).
bool name_one_file(const char* first, const char* second);

// From now on standard output takes bytes as they are, before a file goes there: Windows writes a
// line feed as CR LF otherwise. Nothing to do on POSIX.
void set_standard_output_binary();

// Writes to standard output, remembering the first failure instead of reporting it.
void write_standard_output(const void* data, std::size_t size);

// Flushes and closes standard output. Returns false after any write, flush or close failure,
// having written "morvel7: write error: REASON" on standard error.
bool finish_standard_output();
