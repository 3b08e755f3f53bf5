#pragma once

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <string>

// Threads of this process, as /proc lists them.
inline int processThreads() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            n += e->d_name[0] != '.';
        }
        closedir(dir);
    }
    return n;
}

// Threads of this process that carry the name (a library's own, not those a sanitizer
// or the toolkit adds).
inline int threadsNamed(const char* name) {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') {
                continue;
            }
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string threadName;
            std::getline(comm, threadName);
            n += threadName == name;
        }
        closedir(dir);
    }
    return n;
}
