#pragma once
// The shell's one path limit, its one way of joining a folder and a name, and the two names of a listing
// that are no entry of their own.
//
// Every file the shell reads, enters or starts goes through the ANSI forms of the Windows calls, which take
// at most MAX_PATH bytes: 259 characters and the terminator. A path longer than that would be cut by the
// call to the name of some other file, so it is refused where it is built, here.

// MAX_PATH: the bytes of a path the ANSI file calls accept, terminator included.
constexpr int PathLimit = 260;

// folder + "\" + name into out (capacity bytes, terminator included), with no doubled separator when the
// folder already ends with a backslash (a drive root, or BrowsedFolder after entering a folder). Returns
// the length; -1 and out "" when the folder or the name is empty, when the path would be longer than
// PathLimit - 1 characters, or when it does not fit out. Any thread may call it.
int JoinPath(const char* folder, const char* name, char* out, int capacity);

// "." (the folder itself) and ".." (its parent), which every listing holds beside its entries. Neither has
// letters, so comparing them without regard to case is a plain comparison.
int IsSelfName(const char* name);
int IsParentName(const char* name);
