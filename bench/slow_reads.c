/* A stand-in for a slow source (a network file, a disk that stalls), for bench/video_bench.py: preloaded
 * into Wine (LD_PRELOAD), it makes every read of a file whose path holds $SLOW_READS_MATCH wait 30 seconds
 * once the read reaches past the file's first 4 KiB, so that the shell's look at a file's head passes and
 * the media stack's read of the clip hangs. Built freestanding (no C library of the target's word size is
 * needed: this machine's compilers have no 32-bit libc), with the kernel's calls made directly.
 *
 *   gcc -m32 -O2 -fPIC -shared -nostdlib -ffreestanding -fno-stack-protector slow_reads.c -o slow_reads32.so
 *   gcc -O2 -fPIC -shared -nostdlib -ffreestanding -fno-stack-protector slow_reads.c -o slow_reads64.so
 */
typedef long ssize;
typedef unsigned long size;
typedef long long offset64;

#if defined(__i386__)
#define SYS_READ 3
#define SYS_LSEEK 19
#define SYS_READLINK 85
#define SYS_NANOSLEEP 162
#define SYS_PREAD64 180
static long call5(long n, long a, long b, long c, long d, long e) {
  long result;
  /* ebx is the PIC register: saved and restored around the call. */
  __asm__ volatile("push %%ebx\n\tmov %2, %%ebx\n\tint $0x80\n\tpop %%ebx"
                   : "=a"(result)
                   : "0"(n), "r"(a), "c"(b), "d"(c), "S"(d), "D"(e)
                   : "memory");
  return result;
}
#else
#define SYS_READ 0
#define SYS_LSEEK 8
#define SYS_READLINK 89
#define SYS_NANOSLEEP 35
#define SYS_PREAD64 17
static long call5(long n, long a, long b, long c, long d, long e) {
  long result;
  register long r10 __asm__("r10") = d;
  register long r8 __asm__("r8") = e;
  __asm__ volatile("syscall" : "=a"(result) : "0"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
                   : "rcx", "r11", "memory");
  return result;
}
#endif

extern char** environ __attribute__((weak));

static const char* match(void) {
  static const char name[] = "SLOW_READS_MATCH=";
  if (!&environ || !environ) return 0;
  for (char** entry = environ; *entry; entry++) {
    int k = 0;
    while (name[k] && (*entry)[k] == name[k]) k++;
    if (!name[k]) return *entry + k;
  }
  return 0;
}

static int holds(const char* text, const char* part) {
  for (; *text; text++) {
    int k = 0;
    while (part[k] && text[k] == part[k]) k++;
    if (!part[k]) return 1;
  }
  return 0;
}

static int is_slow(int fd) {
  const char* wanted = match();
  if (!wanted || !*wanted) return 0;
  char link[32] = "/proc/self/fd/";
  int at = 14;
  char digits[12];
  int count = 0;
  unsigned value = (unsigned)fd;
  do digits[count++] = (char)('0' + value % 10); while ((value /= 10) && count < 11);
  while (count) link[at++] = digits[--count];
  link[at] = 0;
  char path[512];
  long length = call5(SYS_READLINK, (long)link, (long)path, sizeof path - 1, 0, 0);
  if (length <= 0) return 0;
  path[length] = 0;
  return holds(path, wanted);
}

static void wait_if_slow(int fd, offset64 end) {
  if (end <= 4096 || !is_slow(fd)) return;
  long pause[2] = {30, 0};
  call5(SYS_NANOSLEEP, (long)pause, 0, 0, 0, 0);
}

ssize read(int fd, void* buffer, size count) {
  wait_if_slow(fd, call5(SYS_LSEEK, fd, 0, 1 /* SEEK_CUR */, 0, 0) + (offset64)count);
  return call5(SYS_READ, fd, (long)buffer, (long)count, 0, 0);
}

ssize pread64(int fd, void* buffer, size count, offset64 at) {
  wait_if_slow(fd, at + (offset64)count);
#if defined(__i386__)
  return call5(SYS_PREAD64, fd, (long)buffer, (long)count, (long)(at & 0xFFFFFFFF), (long)(at >> 32));
#else
  return call5(SYS_PREAD64, fd, (long)buffer, (long)count, (long)at, 0);
#endif
}

ssize pread(int fd, void* buffer, size count, long at) { return pread64(fd, buffer, count, at); }
