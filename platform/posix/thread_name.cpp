// Thread names on the POSIX systems: each names a thread in its own words; macOS names only the
// calling one. Only Linux is built and run here: the branches of macOS and the BSDs are
// untested. (The Windows twin is platform/windows/thread_name.cpp.)
#include <pthread.h>
#if defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__DragonFly__)  // untested
#include <pthread_np.h>
#endif

#include "platform/system.h"

void name_this_thread(const char* name) {
#if defined(__APPLE__)  // untested
    pthread_setname_np(name);
#elif defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__DragonFly__)  // untested
    pthread_set_name_np(pthread_self(), name);
#elif defined(__NetBSD__)                                                     // untested
    pthread_setname_np(pthread_self(), "%s", const_cast<char*>(name));
#else
    pthread_setname_np(pthread_self(), name);
#endif
}
