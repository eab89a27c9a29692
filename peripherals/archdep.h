// The drive directory's host helpers: where the emulated drive's disk lies
// on the host, full paths inside it, and a walk over its entries.
//
// The drive (diskio.cpp) never changes the process's current directory and
// never opens a relative path: every name it uses is joined to the drive
// directory here. The walk keeps one directory stream open between
// ad_find_first_file and the ad_find_next_file that returns 0.
#pragma once

#include <cstddef>

// Longest drive directory path accepted, terminator included.
constexpr int AD_PATH_MAX = 4096;

// Chooses the drive directory. nullptr or "" returns to the default:
// $HOME/zeft, or ./zeft under the working directory when HOME is unset or
// empty. A path too long for AD_PATH_MAX is refused (result 0) and the
// previous choice stays.
int ad_set_drive_dir(const char *dir);

// The drive directory in use. The default is looked up again on every call,
// so a change of HOME takes effect at the next file operation.
const char *ad_get_drive_dir();

// Joins name to the drive directory into out. Result 1, or 0 when the path
// does not fit. The name is taken as it is: checking it is the caller's job.
int ad_drive_path(char *out, size_t size, const char *name);

// Creates the drive directory when it does not exist (its parent must).
// Result 1 when it exists afterwards.
int ad_make_drive_dir();

// Directory walk. A pattern is a file name in which a '*' ends the part that
// must match and a '?' stands for any one character; letters match in either
// case; without a '*' the whole name
// must match. Entries shorter than 4 characters are never taken ("." and
// ".." among them). Entries come in the order the file system gives them;
// a missing or unreadable drive directory has none.
int ad_find_first_file(const char *pattern);
int ad_find_next_file();
// Name of the current entry ("" when the walk is over).
const char *ad_return_current_filename();
// Size of the current entry when it is a regular file the process may read:
// result 1 and *size filled, else 0.
int ad_return_current_filesize(long long *size);
// Ends a walk early and releases the directory stream.
void ad_find_close();

// Whether pattern (as above) matches name.
int ad_name_matches(const char *pattern, const char *name);

// Replaces the file at path with the pieces given, one after the other:
// they go to a new file beside it (created exclusively, never through a
// link), synced, and renamed over path, so that a failure at any point
// leaves the old file as it was. The new file keeps the old one's
// permission bits, or takes mode when there is none. Result 1, or 0 with
// errno telling why and no temporary file left.
struct ad_piece {
    const void *data;
    size_t size;
};
int ad_replace_file(const char *path, const ad_piece *pieces, int count, unsigned mode);
