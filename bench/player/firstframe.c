// Preloaded into the player by measure.sh: writes to $FF_OUT the milliseconds from $FF_T0
// (nanoseconds since the epoch, taken just before exec) to the first presented frame.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static int done;
static void note(void)
{
    if (done) return;
    done = 1;
    const char* t0 = getenv("FF_T0");
    const char* out = getenv("FF_OUT");
    if (!t0 || !out) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    double now = ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    double start = atof(t0) / 1e6;
    FILE* f = fopen(out, "w");
    if (f) { fprintf(f, "%.1f\n", now - start); fclose(f); }
}
void SDL_RenderPresent(void* r)
{
    static void (*real)(void*);
    if (!real) real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(r);
    note();
}
int SDL_UpdateWindowSurface(void* w)
{
    static int (*real)(void*);
    if (!real) real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int rc = real(w);
    note();
    return rc;
}
int SDL_UpdateWindowSurfaceRects(void* w, const void* rects, int n)
{
    static int (*real)(void*, const void*, int);
    if (!real) real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int rc = real(w, rects, n);
    note();
    return rc;
}
