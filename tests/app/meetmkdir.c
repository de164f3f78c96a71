/* Preloaded into the programs of a two-window test: the first folder that a
 * process makes directly below ORV_MEET_MKDIR (the sessions folder) waits,
 * up to a minute, until another process has come to make one there
 * too. Both have then chosen their session number before either folder
 * exists: the moment two windows can take one number. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int others_waiting(const char* meet)
{
    int n = 0;
    DIR* d = opendir(meet);
    if (!d)
        return 0;
    for (struct dirent* e; (e = readdir(d));)
        n += e->d_name[0] != '.';
    closedir(d);
    return n - 1;
}

__attribute__((visibility("default"))) int mkdir(const char* path, mode_t mode)
{
    static int (*real)(const char*, mode_t);
    static int met;
    if (!real)
        real = (int (*)(const char*, mode_t))dlsym(RTLD_NEXT, "mkdir");
    const char* folder = getenv("ORV_MEET_MKDIR");
    const char* meet = getenv("ORV_MEET_FOLDER");
    if (!met && folder && meet) {
        const size_t n = strlen(folder);
        if (strncmp(path, folder, n) == 0 && path[n] == '/' && !strchr(path + n + 1, '/')) {
            met = 1;
            char mark[4096];
            snprintf(mark, sizeof mark, "%s/%d", meet, (int)getpid());
            fclose(fopen(mark, "w"));
            for (int i = 0; i < 6000 && others_waiting(meet) < 1; ++i)
                usleep(10000);
        }
    }
    return real(path, mode);
}
