/*
 * Cuts a longer name to 15 bytes, since pthread_setname_np refuses more.
 */
#include "services/thread_name.h"

#include <pthread.h>

#include <cstring>

void nameThisThread(const char* name)
{
    char kept[16] {};
    std::strncpy(kept, name, sizeof kept - 1);
    pthread_setname_np(pthread_self(), kept);
}
