// What os_files.cpp and os_files_append.cpp share; no one else's.
#pragma once

#include <string>

#ifdef _WIN32
std::string SystemMessage(unsigned long code);
// Whether the open handle is a plain file (not a link, folder or device; with
// oneName, of one name only); else false with why.
bool PlainFileOrSay(void *handle, const std::string &path, bool oneName, std::string *error);
#else
// An open's failure in words: ELOOP (O_NOFOLLOW met a link) as a refusal.
std::string OpenFailure(const std::string &path, int code);
// As on Windows, for a descriptor opened O_NONBLOCK; clears O_NONBLOCK.
bool PlainFileOrSay(int fd, const std::string &path, bool oneName, std::string *error);
#endif
