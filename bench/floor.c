// SPDX-License-Identifier: MIT
/* The kernel's floor: a program with no C library at all. Given no
   argument it only ends; given a program's path it first starts that
   program the way the network's clients do (vfork, execve, wait4) and
   waits for it, so that "floor floor" is two starts at the floor, the
   least a request through a gateway can cost. Built with -nostdlib
   -static. */

#if defined(__x86_64__)
enum { SYS_VFORK = 58, SYS_EXECVE = 59, SYS_EXIT = 60, SYS_WAIT4 = 61 };

static inline __attribute__((always_inline)) long call4(long number, long a, long b, long c, long d)
{
    register long r10 __asm__("r10") = d;
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
    return result;
}

/* The child of vfork runs on this very stack until execve: nothing but
   system calls happen in between, in this one function. */
static long startAndWait(char* path, char** argv, char** envp)
{
    long child = call4(SYS_VFORK, 0, 0, 0, 0);
    if (child == 0) {
        call4(SYS_EXECVE, (long)path, (long)argv, (long)envp, 0);
        call4(SYS_EXIT, 127, 0, 0, 0);
    }
    int status = 0;
    if (child > 0)
        call4(SYS_WAIT4, child, (long)&status, 0, 0);
    return status;
}

__asm__(".text\n.globl _start\n_start:\n\tmov %rsp, %rdi\n\tand $-16, %rsp\n\tcall floorMain\n\thlt\n");
#elif defined(__aarch64__)
enum { SYS_CLONE = 220, SYS_EXECVE = 221, SYS_EXIT = 93, SYS_WAIT4 = 260 };
enum { CLONE_VM = 0x100, CLONE_VFORK = 0x4000, SIGCHLD = 17 };

static inline __attribute__((always_inline)) long call4(long number, long a, long b, long c, long d)
{
    register long x8 __asm__("x8") = number;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    return x0;
}

static long startAndWait(char* path, char** argv, char** envp)
{
    long child = call4(SYS_CLONE, CLONE_VM | CLONE_VFORK | SIGCHLD, 0, 0, 0);
    if (child == 0) {
        call4(SYS_EXECVE, (long)path, (long)argv, (long)envp, 0);
        call4(SYS_EXIT, 127, 0, 0, 0);
    }
    int status = 0;
    if (child > 0)
        call4(SYS_WAIT4, child, (long)&status, 0, 0);
    return status;
}

__asm__(".text\n.globl _start\n_start:\n\tmov x0, sp\n\tbl floorMain\n");
#else
#error "the floor program knows the system calls of x86-64 and AArch64 only"
#endif

/* The stack as the kernel leaves it: the count, the arguments, a null,
   the environment. */
__attribute__((used, noreturn)) void floorMain(long* stack)
{
    long count = stack[0];
    char** arguments = (char**)(stack + 1);
    char** environment = arguments + count + 1;
    long status = 0;
    if (count > 1)
        status = startAndWait(arguments[1], arguments + 1, environment);
    call4(SYS_EXIT, status != 0, 0, 0, 0);
    for (;;)
        ;
}
