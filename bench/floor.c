// SPDX-License-Identifier: MIT
/* The kernel's floor: a program with no C library at all, whose entry
   point only ends the process. Whatever a program costs above this is its
   C library's start and its own work. Built with -nostdlib -static. */
void _start(void)
{
#if defined(__x86_64__)
    __asm__ volatile("mov $60, %eax\n\txor %edi, %edi\n\tsyscall");
#elif defined(__aarch64__)
    __asm__ volatile("mov x8, #93\n\tmov x0, #0\n\tsvc #0");
#else
#error "the floor program knows the exit call of x86-64 and AArch64 only"
#endif
    for (;;)
        ;
}
