// SPDX-License-Identifier: MIT
/* The floor: a statically linked C program that does nothing. */
int main(void)
{
    return 0;
}
