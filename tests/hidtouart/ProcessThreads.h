#pragma once

#include <dirent.h>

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
