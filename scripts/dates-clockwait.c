// Preloaded by scripts/dates beside libfaketime. libfaketime 0.9.10 shifts the clocks a program
// reads and the deadlines of pthread_cond_timedwait, but not those of pthread_cond_clockwait,
// which C++'s std::condition_variable calls for its steady and system clocks (Qt Test's time
// limit of a function waits so). Such a deadline is read on the false clock and handed to the
// kernel, which counts it on the real one: a run dated ahead waits the offset longer (Qt Test's
// limit never ends a hung function), a run dated back does not wait at all. Here the deadline is
// moved to the real clock by what was left of it on the false one.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef int (*ClockWait)(pthread_cond_t *, pthread_mutex_t *, clockid_t, const struct timespec *);

int pthread_cond_clockwait(pthread_cond_t *cond, pthread_mutex_t *mutex, clockid_t clock, const struct timespec *deadline)
{
    static ClockWait real;
    if (!real)
        real = (ClockWait)dlsym(RTLD_NEXT, "pthread_cond_clockwait");
    struct timespec shown, actual;
    // The false clock through libfaketime's clock_gettime, the real one from the kernel itself.
    if (deadline == NULL || clock_gettime(clock, &shown) != 0 || syscall(SYS_clock_gettime, clock, &actual) != 0)
        return real(cond, mutex, clock, deadline);
    long long left = (long long)(deadline->tv_sec - shown.tv_sec) * 1000000000LL + (deadline->tv_nsec - shown.tv_nsec);
    if (left < 0)
        left = 0;
    const long long end = (long long)actual.tv_nsec + left % 1000000000LL;
    struct timespec moved;
    moved.tv_sec = actual.tv_sec + (time_t)(left / 1000000000LL) + (time_t)(end / 1000000000LL);
    moved.tv_nsec = (long)(end % 1000000000LL);
    return real(cond, mutex, clock, &moved);
}
